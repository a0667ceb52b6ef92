// Downloads of brand files from a local server and the extraction of their archives.
#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "importer/UDMMolvrade.h"
#include "pricelist/data/UInternet.h"
#include "tests/support/ServerHttpLocale.h"

namespace {

using orv::TDMMolvrade;

struct Voce {
  QString nome;
  QByteArray dati;
  // Left at 0, the entry keeps the attributes QuaZip gives it. The link case passes 0120777, the
  // mode of a symbolic link, whose data is then the link's target.
  quint32 attributi = 0;  // Unix mode in the upper 16 bits when not 0
};

// Builds the archive on disk and returns its bytes. The inner block matters: the zip's central
// directory is written by close(), so the file is read back only after that.
QByteArray archivio(const QList<Voce>& voci) {
  QTemporaryDir dir;
  const QString p = dir.filePath("a.zip");
  {
    QuaZip zip(p);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const Voce& v : voci) {
      QuaZipNewInfo info(v.nome);
      if (v.attributi) info.externalAttr = v.attributi << 16;
      QuaZipFile f(&zip);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly, info));
      f.write(v.dati);
      f.close();
    }
    zip.close();
  }
  QFile f(p);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Every file under the folder, relative to it.
QStringList contenuto(const QString& cartella) {
  QStringList out;
  QDir d(cartella);
  for (const QFileInfo& i : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
    // Folders appear only through the files inside them, so an empty folder leaves no trace in the
    // result, and an expected empty list means "no files", not "no folders".
    if (i.isDir())
      for (const QString& s : contenuto(i.filePath())) out << i.fileName() + '/' + s;
    else
      out << i.fileName();
  }
  // Directory order is not fixed across levels; sorting lets the tests compare with a literal
  // list.
  out.sort();
  return out;
}

class Scaricamenti : public ::testing::Test {
 protected:
  // Replaces the connection check, so that downloads from the local server do not depend on the
  // machine being online.
  void SetUp() override { dm.VerificaConnessione = [] { return true; }; }
  QString percorso(const QString& nome) const { return dir.filePath(nome); }
  QTemporaryDir dir;
  // Must stay declared after dir, whose path it takes while being constructed.
  TDMMolvrade dm{dir.path()};
  orv::test::ServerHttpLocale server;
};

// The destination starts with older content, so a download that appended or skipped would be
// noticed. The failed request then targets the same path, and even the good file from the first
// download must be gone.
TEST_F(Scaricamenti, ScaricaSostituisceIlFileEUn404NonLasciaNulla) {
  server.pubblica("/marche_abc.zip", "contenuto");
  const QString destinazione = percorso("marche_abc.zip");
  QFile vecchio(destinazione);
  ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
  vecchio.write("vecchio");
  vecchio.close();
  EXPECT_TRUE(dm.DoDownload(server.url("/marche_abc.zip"), destinazione));
  QFile f(destinazione);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "contenuto");
  f.close();
  EXPECT_FALSE(dm.DoDownload(server.url("/manca.zip"), destinazione));
  EXPECT_FALSE(QFile::exists(destinazione));
  EXPECT_EQ(contenuto(dir.path()), QStringList{});
}

TEST_F(Scaricamenti, SenzaConnessioneNessunaRichiesta) {
  server.pubblica("/x.zip", "x");
  dm.VerificaConnessione = [] { return false; };
  EXPECT_FALSE(dm.DoDownload(server.url("/x.zip"), percorso("x.zip")));
  // Zero requests shows that the check comes before any contact with the server, not just that the
  // result is false.
  EXPECT_EQ(server.richieste(), 0);
}

TEST_F(Scaricamenti, EstraeInPianoECancellaLArchivio) {
  QFile zip(percorso("marche.zip"));
  ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
  // Covers a nested file, one at the root and a bare folder entry: a/b/x.txt must come out as
  // x.txt, and a/ must produce no file.
  zip.write(archivio({{"a/b/x.txt", "x"}, {"y.xls", "y"}, {"a/", ""}}));
  zip.close();
  // Neither fuori nor marche exists yet, so the extraction has to create both levels.
  const QString cartella = percorso("fuori/marche");
  EXPECT_TRUE(dm.EstraiTutto(zip.fileName(), cartella, true));
  EXPECT_EQ(contenuto(cartella), (QStringList{"x.txt", "y.xls"}));
  EXPECT_FALSE(QFile::exists(zip.fileName()));
}

struct CasoArchivio {
  const char* nome;
  QList<Voce> voci;
  qint64 limite;
};
void PrintTo(const CasoArchivio& c, std::ostream* os) { *os << c.nome; }
class ArchivioRifiutato : public Scaricamenti, public ::testing::WithParamInterface<CasoArchivio> {};

// Nothing is written, in the folder or beside it, and the archive stays.
TEST_P(ArchivioRifiutato, NienteScrittoEFalso) {
  const QString cartella = percorso("dentro");
  QFile zip(percorso("dentro.zip"));
  ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
  zip.write(archivio(GetParam().voci));
  zip.close();
  // Set before extracting, in bytes of unpacked data. Two entries of 600 bytes each fit under 1000
  // alone, but their total of 1200 does not.
  dm.LimiteArchivi = GetParam().limite;
  EXPECT_FALSE(dm.EstraiTutto(zip.fileName(), cartella, true));
  EXPECT_FALSE(dm.UltimoErrore().isEmpty());
  EXPECT_EQ(contenuto(dir.path()), QStringList{"dentro.zip"});
  // This path lies outside the temporary folder, where contenuto cannot see it.
  EXPECT_FALSE(QFile::exists("/tmp/orv_assoluto_nonscritto.txt"));
}

// In the first three cases a harmless entry precedes the refused one, so an extraction that wrote
// files as it went would leave buono.txt behind.
INSTANTIATE_TEST_SUITE_P(
    Importatore, ArchivioRifiutato,
    ::testing::Values(
        CasoArchivio{"RisaleConPuntiPunti", {{"buono.txt", "b"}, {"../evil.txt", "e"}}, orv::LimiteEstrazioneZip},
        CasoArchivio{"NomeAssoluto", {{"buono.txt", "b"}, {"/tmp/orv_assoluto_nonscritto.txt", "e"}},
                     orv::LimiteEstrazioneZip},
        CasoArchivio{"Collegamento", {{"buono.txt", "b"}, {"link", "/etc/passwd", 0120777}},
                     orv::LimiteEstrazioneZip},
        CasoArchivio{"OltreIlLimite", {{"uno.txt", QByteArray(600, 'a')}, {"due.txt", QByteArray(600, 'b')}}, 1000}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(DimensioneMassima, DallImpostazione) {
  QTemporaryDir dir;
  QFile cfg(dir.filePath("CFGDB.txt"));
  ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
  cfg.write("[Listini]\nDimensione_Massima_Zip=1000\nFile_Internet_Con_Marche_Metel=https://esempio.invalid/metel/\n");
  // Closing flushes the text to disk before the constructor below reads it.
  cfg.close();
  TDMMolvrade dm(dir.path());
  EXPECT_EQ(dm.LimiteArchivi, 1000);
  EXPECT_EQ(dm.File_Internet_Con_Marche_Metel, "https://esempio.invalid/metel/");
  // A key missing from the file gives an empty text, while a missing file, as in vuota, leaves the
  // default limit.
  EXPECT_EQ(dm.File_Internet_Con_Marche_Grossisti, "");
  QTemporaryDir vuota;
  EXPECT_EQ(TDMMolvrade(vuota.path()).LimiteArchivi, orv::LimiteEstrazioneZip);
}

TEST_F(Scaricamenti, InternetControllaScaricaEDezippa) {
  server.pubblica("/listini/mef.zip", archivio({{"mef/mef.dbf", "dbf"}}));
  // A given scheme is kept; none gets https, which the local server does not speak.
  EXPECT_EQ(orv::IndirizzoCompleto("esempio.it/a"), "https://esempio.it/a");
  EXPECT_EQ(orv::IndirizzoCompleto("http://esempio.it/a"), "http://esempio.it/a");
  EXPECT_TRUE(orv::CheckUrl(server.url("/listini/mef.zip")));
  EXPECT_FALSE(orv::CheckUrl(server.url("/listini/manca.zip")));
  // With no scheme the address becomes https on port 1, so the check must return false rather than
  // hang or throw.
  EXPECT_FALSE(orv::CheckUrl("127.0.0.1:1/listini/mef.zip"));
  EXPECT_FALSE(orv::DownloadFile(server.url("/manca.zip"), percorso("manca.zip")));
  EXPECT_FALSE(QFile::exists(percorso("manca.zip")));
  const QString programma = percorso("programma");
  QDir().mkpath(programma);
  EXPECT_TRUE(orv::DownloadListino(server.url("/listini/mef.zip"), percorso("lis"), programma));
  EXPECT_EQ(contenuto(percorso("lis")), QStringList{"mef.dbf"});
  // The program folder is passed to DownloadListino but must hold no file afterwards, the
  // downloaded archive included.
  EXPECT_EQ(contenuto(programma), QStringList{});
  EXPECT_FALSE(orv::DownloadListino(server.url("/listini/manca.zip"), percorso("lis2"), programma));
  // The last part of the address is "..", which cannot serve as a file name.
  EXPECT_FALSE(orv::DownloadListino(server.url("/listini/.."), percorso("lis3"), programma));
  EXPECT_EQ(orv::SumDir("/a/", "/b.zip"), "/a/b.zip");
  EXPECT_EQ(orv::MyExtractFileName("c:\\x\\y.zip"), "y.zip");
}

}  // namespace
