// The main data module's download and unzip services against a server on this computer: the
// automatic target, failed requests, the grid-cell progress, the emptied default folder, damaged
// and hostile archives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "einvoice/ScaricamentiDM.h"
#include "platform/Interazione.h"
#include "platform/Zip.h"
#include "tests/support/ServerHttpLocale.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace orv::test {
namespace {

// The bytes are read into the return value before the locals go: z closes first, then d deletes
// its folder with the file in it. A failed write is recorded as a test failure but does not stop
// the caller.
QByteArray Zip(const QList<VoceZip>& voci) {
  QTemporaryDir d;
  const QString f = d.filePath("a.zip");
  EXPECT_TRUE(scriviVociZip(f, voci));
  QFile z(f);
  z.open(QIODevice::ReadOnly);
  return z.readAll();
}

// Default target of DoUnzip and DoUnzip2 when no folder is given.
QString CartellaDDTMEF() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath("OV/DDTMEF");
}

// Keeps the order of the list, so comparing its result also checks the order in which a service
// returns its files.
QStringList Nomi(const QStringList& pieni) {
  QStringList n;
  for (const QString& p : pieni) n << QFileInfo(p).fileName();
  return n;
}

class ScaricamentiDMTest : public ::testing::Test {
 protected:
  // Must stay declared before s, which is built from p.dm(); members are destroyed in reverse
  // order, so s also goes before the data module it was given.
  ProgrammaDM p;
  ServerHttpLocale server;
  ScaricamentiDM s{p.dm()};
  QTemporaryDir lavoro;
};

TEST_F(ScaricamentiDMTest, SenzaDestinazioneInUnaNuovaCartellaTempConIlNomeDellIndirizzo) {
  server.pubblica("/downloads/Varie/TabFPA.zip", Zip({{"TabelleFPA.txt", "codici"}}));
  const QString temp =
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("OV/Temp");
  // An empty destination asks for the automatic target. The same address is fetched twice to show
  // that the second download gets a folder of its own instead of overwriting the first.
  const QString primo = s.DoDownload(server.url("/downloads/Varie/TabFPA.zip"), QString());
  const QString secondo = s.DoDownload(server.url("/downloads/Varie/TabFPA.zip"), QString());
  EXPECT_EQ(QFileInfo(primo).fileName(), "TabFPA.zip");
  // The inner step drops the file name, the outer one the per-download folder, which leaves
  // OV/Temp.
  EXPECT_EQ(QFileInfo(QFileInfo(primo).absolutePath()).absolutePath(), QDir(temp).absolutePath());
  EXPECT_TRUE(QFile::exists(primo));
  EXPECT_NE(QFileInfo(primo).absolutePath(), QFileInfo(secondo).absolutePath());
}

TEST_F(ScaricamentiDMTest, RichiestaFallitaDaERRSenzaFile) {
  server.pubblicaRisposta("/vietato.zip", 403, "no");
  struct Caso {
    const char* nome;
    QString url;
  };
  // Two cases answer with an HTTP error status; the third gets no answer at all, as nothing is
  // expected to listen on port 1.
  const Caso casi[] = {{"404", server.url("/manca.zip")},
                       {"403", server.url("/vietato.zip")},
                       {"nessun server", "http://127.0.0.1:1/x.zip"}};
  for (const Caso& c : casi) {
    const QString dest = lavoro.filePath("x.zip");
    EXPECT_EQ(s.DoDownload(c.url, dest), "ERR") << c.nome;
    EXPECT_FALSE(QFile::exists(dest)) << c.nome;
    // Starts with an old entry, so an empty list afterwards proves that the service clears it on
    // failure too.
    QStringList L{"vecchio"};
    EXPECT_FALSE(s.DoDownload_and_Unzip(c.url, dest, nullptr, -1, QString(), 0, 0, L)) << c.nome;
    EXPECT_TRUE(L.isEmpty()) << c.nome;
  }
  // Checked after both services have failed on the three addresses: a failed request is told by
  // the return value, not by a message to the user.
  EXPECT_TRUE(p.interazione.messaggi.isEmpty());
}

TEST_F(ScaricamentiDMTest, SenzaInternetSoloQuestoComputer) {
  server.pubblica("/f.txt", "ciao");
  // Replaces the connection check with one that says offline. A server on this computer must still
  // be reached.
  s.InternetDisponibile = [] { return false; };
  EXPECT_NE(s.DoDownload(server.url("/f.txt"), lavoro.filePath("f.txt")), "ERR");
  // This address belongs to a range reserved for documentation, so the test does not depend on a
  // real host.
  EXPECT_EQ(s.DoDownload("http://192.0.2.1/f.txt", lavoro.filePath("g.txt")), "ERR");
}

TEST_F(ScaricamentiDMTest, CellaDellaGrigliaDaZeroAllaDimensione) {
  server.pubblica("/dati.bin", QByteArray(2000, 'x'));
  QList<qint64> visti;
  BersaglioDownload cella;
  cella.cella = [&](int r, int c, qint64 v) {
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 4);
    visti << v;
  };
  // Kind 1 reports to a grid cell; 3 and 4 are the row and column the callback must get back
  // unchanged.
  EXPECT_NE(s.DoDownload(server.url("/dati.bin"), lavoro.filePath("d.bin"), &cella, 1, QString(), 3, 4),
            "ERR");
  // Stops here on fewer than two values: first() and last() need a list that is not empty, and
  // start and end must be separate reports.
  ASSERT_GE(visti.size(), 2);
  EXPECT_EQ(visti.first(), 0);
  EXPECT_EQ(visti.last(), 2000);
  // The scale changes at the end: the values between are percentages from 0 to 100, while the last
  // one is the size in bytes, here 2000. The loop therefore leaves out both ends.
  for (int i = 1; i + 1 < visti.size(); ++i) EXPECT_TRUE(visti.at(i) >= 0 && visti.at(i) <= 100);
}

TEST_F(ScaricamentiDMTest, ScaricaEDecomprimeNellaCartellaDellArchivio) {
  server.pubblica("/LAVORAZIONI.zip", Zip({{"LAVORAZIONI.xlsx", "foglio"}, {"leggimi.txt", "t"}}));
  QStringList L;
  // The folder sotto does not exist yet, so the download has to create it.
  const QString dest = lavoro.filePath("sotto/LAVORAZIONI.zip");
  EXPECT_TRUE(s.DoDownload_and_Unzip(server.url("/LAVORAZIONI.zip"), dest, nullptr, -1, QString(), 0,
                                     0, L));
  EXPECT_EQ(Nomi(L), (QStringList{"LAVORAZIONI.xlsx", "leggimi.txt"}));
  // The archive is deleted once its content is out; a damaged one is kept, as
  // ArchivioDanneggiatoResta checks.
  EXPECT_FALSE(QFile::exists(dest));
}

TEST_F(ScaricamentiDMTest, ArchivioDanneggiatoResta) {
  // Begins with the signature of a zip entry, so looking at the first four bytes is not enough to
  // find the damage. The space after \x04 also ends the hex escape.
  server.pubblica("/rotto.zip", "PK\x03\x04 non un archivio");
  QStringList L;
  const QString dest = lavoro.filePath("rotto.zip");
  EXPECT_FALSE(s.DoDownload_and_Unzip(server.url("/rotto.zip"), dest, nullptr, -1, QString(), 0, 0, L));
  EXPECT_TRUE(L.isEmpty());
  EXPECT_TRUE(QFile::exists(dest));
  // Read before DoUnzip runs on the same file, so the list holds just what DoDownload_and_Unzip
  // told.
  EXPECT_EQ(p.interazione.testi(), QStringList{"Errore decompressione file zip."});
  EXPECT_TRUE(s.DoUnzip(dest, lavoro.filePath("dest")).isEmpty());
}

TEST_F(ScaricamentiDMTest, DueVolteNellaCartellaPredefinitaRestaSoloLaSeconda) {
  const QString a = lavoro.filePath("a.zip"), b = lavoro.filePath("b.zip");
  ASSERT_TRUE(scriviVociZip(a, {{"uno.txt", "1"}, {"due.txt", "2"}}));
  ASSERT_TRUE(scriviVociZip(b, {{"tre.txt", "3"}}));
  // The names come back in alphabetical order, not in the archive's, where uno.txt was written
  // first.
  EXPECT_EQ(Nomi(s.DoUnzip(a)), (QStringList{"due.txt", "uno.txt"}));
  const QStringList seconda = s.DoUnzip2(b);
  EXPECT_EQ(Nomi(seconda), QStringList{"tre.txt"});
  EXPECT_EQ(QFileInfo(seconda.value(0)).absolutePath(), QDir(CartellaDDTMEF()).absolutePath());
}

// Entries that would land outside the target folder are left out and told, for every service.
TEST_F(ScaricamentiDMTest, VociFuoriDallaCartellaSaltateEDette) {
  // From dentro/cartella, ../fuori.txt leads to dentro/fuori.txt. The third entry goes down into
  // sub and up twice, so it leads to dentro/fuori2.txt although it does not start with two dots.
  const QByteArray ostile =
      Zip({{"buono.txt", "b"}, {"../fuori.txt", "x"}, {"sub/../../fuori2.txt", "x"}, {"/assoluto.txt", "x"}});
  server.pubblica("/ostile.zip", ostile);
  const QString archivio = lavoro.filePath("ostile.zip");
  {
    QFile f(archivio);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ostile);
  }
  // Two levels deep, so that an entry climbing one level would still land inside the temporary
  // folder, where the test can look for it.
  const QString dest = lavoro.filePath("dentro/cartella");
  struct Caso {
    const char* nome;
    std::function<QStringList()> esegui;
  };
  const Caso casi[] = {
      {"DoUnzip", [&] { return s.DoUnzip(archivio, dest); }},
      {"DoUnzip2", [&] { return s.DoUnzip2(archivio, dest); }},
      {"DoDownload_and_Unzip", [&] {
         // This service unpacks beside the downloaded archive, so o.zip is placed in dest to give
         // the three cases the same target.
         QStringList L;
         EXPECT_TRUE(s.DoDownload_and_Unzip(server.url("/ostile.zip"), dest + "/o.zip", nullptr, -1,
                                            QString(), 0, 0, L));
         return L;
       }}};
  for (const Caso& c : casi) {
    // Each service starts with no messages and an empty target; otherwise a file or message left
    // by the previous case could decide the result of this one.
    p.interazione.messaggi.clear();
    QDir(lavoro.filePath("dentro")).removeRecursively();
    QDir().mkpath(dest);
    EXPECT_EQ(Nomi(c.esegui()), QStringList{"buono.txt"}) << c.nome;
    EXPECT_FALSE(QFile::exists(lavoro.filePath("dentro/fuori.txt"))) << c.nome;
    EXPECT_FALSE(QFile::exists(lavoro.filePath("dentro/fuori2.txt"))) << c.nome;
    EXPECT_FALSE(QFile::exists("/assoluto.txt")) << c.nome;
    // One message covers the skipped entries together, rather than one for each.
    ASSERT_EQ(p.interazione.messaggi.size(), 1) << c.nome;
    EXPECT_TRUE(p.interazione.messaggi.at(0).testo.contains("../fuori.txt")) << c.nome;
    EXPECT_TRUE(p.interazione.messaggi.at(0).testo.contains("/assoluto.txt")) << c.nome;
  }
}

// A bar (kind 0) or a status bar (kind 2): its text, then 0 up to the size.
class BarraVista : public Avanzamento {
 public:
  void ImpostaMassimo(int m) override { massimo = m; }
  int Massimo() const override { return massimo; }
  void ImpostaPosizione(int p) override { posizioni << p; }
  // Answers 0 before the first report, since last() needs a list that is not empty.
  int Posizione() const override { return posizioni.isEmpty() ? 0 : posizioni.last(); }
  void ImpostaTesto(const QString& t) override { testi << t; }
  bool Annullato() const override { return false; }
  void Chiudi() override {}
  int massimo = 0;
  QList<int> posizioni;
  QStringList testi;
};

TEST_F(ScaricamentiDMTest, BarraEBarraDiStato) {
  server.pubblica("/dati.bin", QByteArray(3000, 'x'));
  struct Caso {
    int tipo;
    const char* didascalia;
    QStringList testi;
  };
  // With kind 0 the caption is not shown as given: Listino becomes the fixed text, and an empty
  // caption stays empty. Kind 2 shows its caption unchanged.
  const Caso casi[] = {{0, "Listino", {"Download profilo cliente..."}},
                       {0, "", {""}},
                       {2, "Scarico TabFPA", {"Scarico TabFPA"}}};
  for (const Caso& c : casi) {
    BarraVista barra;
    BersaglioDownload b;
    b.avanzamento = &barra;
    EXPECT_NE(s.DoDownload(server.url("/dati.bin"), lavoro.filePath("d.bin"), &b, c.tipo,
                           QString::fromLatin1(c.didascalia)),
              "ERR");
    EXPECT_EQ(barra.testi, c.testi) << c.tipo;
    ASSERT_FALSE(barra.posizioni.isEmpty());
    EXPECT_EQ(barra.posizioni.first(), 0) << c.tipo;
    // A bar counts in bytes, with the size as its maximum; the grid cell gets percentages on the
    // way.
    EXPECT_EQ(barra.massimo, 3000) << c.tipo;
    EXPECT_EQ(barra.posizioni.last(), 3000) << c.tipo;
  }
}

}  // namespace
}  // namespace orv::test
