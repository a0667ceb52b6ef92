// Downloads of the price-list data module against a server on 127.0.0.1: a file only from a
// good reply, the importer's package only when its signature verifies, the Metel brands kept
// as the user set them.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <memory>

#include "platform/Zip.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/pricelist/ListiniSupport.h"
#include "tests/support/ServerHttpLocale.h"
#include "tests/support/XlsxAMano.h"

namespace {

using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ServerHttpLocale;
using orv::test::ValoreSql;

// A missing file and an empty one both give an empty array, so tests that care about the
// difference also check that the file exists.
QByteArray leggi(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing empties a file that is already there. A short write counts as a failure.
bool scrivi(const QString& file, const QByteArray& dati) {
  QFile f(file);
  return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

// The folder's files with their bytes, to tell whether anything changed.
QMap<QString, QByteArray> contenuto(const QString& cartella) {
  // Keys are paths relative to the folder, so two snapshots can be compared with ==. Hidden files
  // and subfolders are included, so a leftover partial download would show up as well.
  QMap<QString, QByteArray> r;
  QDirIterator it(cartella, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    r.insert(QDir(cartella).relativeFilePath(f), leggi(f));
  }
  return r;
}

// An Ed25519 key pair made for the test: the public half as PEM, signatures of any bytes.
class Chiave {
 public:
  // Key generation returns null on failure. The constructor does not report it; scriviPubblica()
  // does, by returning false.
  Chiave() : chiave_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}
  bool scriviPubblica(const QString& file) const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!chiave_ || !bio || PEM_write_bio_PUBKEY(bio.get(), chiave_.get()) != 1) return false;
    char* dati = nullptr;
    // The pointer obtained here belongs to the BIO, so the bytes are copied into a QByteArray
    // before the BIO is freed on return.
    const long n = BIO_get_mem_data(bio.get(), &dati);
    return scrivi(file, QByteArray(dati, int(n)));
  }
  QByteArray firma(const QByteArray& dati) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t n = 0;
    const auto* d = reinterpret_cast<const unsigned char*>(dati.constData());
    // Ed25519 does its own hashing, so no digest is named and the data must go in with one
    // EVP_DigestSign call, not in pieces. The first call, with a null buffer, only asks for the
    // length.
    if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, chiave_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &n, d, size_t(dati.size())) != 1)
      return {};
    QByteArray r(qsizetype(n), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(r.data()), &n, d,
                       size_t(dati.size())) != 1)
      return {};
    // On the second call n goes in as the room available and comes back as the bytes written, so
    // the array is trimmed to it.
    r.resize(qsizetype(n));
    return r;
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chiave_;
};

class ScaricamentiListini : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm);
    // Other programs of this computer (an importer the suite runs) are no concern here.
    dm->ImportatoreInEsecuzione = [this] { return importatoreAttivo; };
  }
  QString percorso(const QString& nome) const { return QDir(cartella.cartella()).filePath(nome); }
  // A zip of the files given (name, bytes), made in a folder of its own.
  QByteArray zip(const QList<std::pair<QString, QByteArray>>& file) {
    // The counter gives each archive its own folder, so two calls in one test cannot mix their
    // files.
    const QString dir = percorso("fatti_" + QString::number(++zip_));
    QDir().mkpath(dir);
    QStringList nomi;
    for (const auto& [nome, dati] : file) {
      EXPECT_TRUE(scrivi(QDir(dir).filePath(nome), dati));
      nomi << QDir(dir).filePath(nome);
    }
    const QString archivio = QDir(dir).filePath("a.zip");
    EXPECT_TRUE(orv::creaZip(archivio, nomi));
    const QByteArray r = leggi(archivio);
    // The folder goes once the archive has been read into memory, so nothing of it turns up in a
    // contenuto() snapshot.
    QDir(dir).removeRecursively();
    return r;
  }
  CartellaListini cartella;
  // Initialised from cartella, which therefore has to be declared above it.
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
  ServerHttpLocale server;
  bool importatoreAttivo = false;
  int zip_ = 0;
};

// One server reply and whether it must leave a file. With codice 0 the path is not published at
// all.
struct CasoRisposta {
  const char* nome;
  int codice;  // 0: nothing published
  bool scaricato;
};
void PrintTo(const CasoRisposta& c, std::ostream* os) { *os << c.nome; }
class RisposteServer : public ScaricamentiListini,
                       public ::testing::WithParamInterface<CasoRisposta> {};

TEST_P(RisposteServer, UnFileSoloDaUnaRispostaBuona) {
  const CasoRisposta& c = GetParam();
  if (c.codice) server.pubblicaRisposta("/f.txt", c.codice, "contenuto");
  const QString destinazione = percorso("f.txt");
  ASSERT_TRUE(scrivi(destinazione, "vecchio"));  // a download always starts from nothing
  EXPECT_EQ(dm->DoDownload(server.url("/f.txt"), destinazione), c.scaricato);
  // The old file must be gone after a failed download too, so that nobody takes stale content for
  // a new one.
  EXPECT_EQ(QFile::exists(destinazione), c.scaricato);
  if (c.scaricato) {
    EXPECT_EQ(leggi(destinazione), "contenuto");
  }
}

INSTANTIATE_TEST_SUITE_P(Listini, RisposteServer,
                         ::testing::Values(CasoRisposta{"Risposta200", 200, true},
                                           CasoRisposta{"NonTrovato404", 404, false},
                                           CasoRisposta{"NonModificato304", 304, false},
                                           CasoRisposta{"ErroreDelServer500", 500, false},
                                           CasoRisposta{"NienteDiPubblicato", 0, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ScaricamentiListini, NessunServerNessunFile) {
  // A server is started just to get an address with a real port, then destroyed. The address has
  // to be taken before the reset; after it nothing answers there and the connection itself fails,
  // unlike the error replies above.
  std::unique_ptr<ServerHttpLocale> spento = std::make_unique<ServerHttpLocale>();
  const QString url = spento->url("/f.txt");
  spento.reset();
  EXPECT_FALSE(dm->DoDownload(url, percorso("f.txt")));
  EXPECT_FALSE(QFile::exists(percorso("f.txt")));
}

// A progress bar target: its maximum and position as the download moves them.
struct Barra : orv::BersaglioScaricamento {
  void TestoBarra(const QString& t) override { testo = t; }
  void MassimoBarra(qint64 m) override { massimo = m; }
  void PosizioneBarra(qint64 p) override { posizione = p; }
  qint64 Massimo() const override { return massimo; }
  QString testo;
  // Both start at -1, a value no download sets, so a call that never came cannot be mistaken for a
  // position of 0.
  qint64 massimo = -1, posizione = -1;
};

TEST_F(ScaricamentiListini, LaBarraArrivaInFondo) {
  // The maximum must be the size of the body in bytes, and the last position must reach it
  // exactly.
  server.pubblica("/grande.bin", QByteArray(300000, 'x'));
  Barra barra;
  EXPECT_TRUE(dm->DoDownload(server.url("/grande.bin"), percorso("grande.bin"), &barra, 0, "Download..."));
  EXPECT_EQ(barra.testo, "Download...");
  EXPECT_EQ(barra.massimo, 300000);
  EXPECT_EQ(barra.posizione, 300000);
  EXPECT_EQ(QFileInfo(percorso("grande.bin")).size(), 300000);
}

TEST_F(ScaricamentiListini, IlPacchettoSiApreSoloConLaFirmaGiusta) {
  // altra is a valid key too, but its public half is never given to the module, so its signatures
  // are well formed and still must be refused.
  Chiave chiave, altra;
  ASSERT_TRUE(chiave.scriviPubblica(percorso("molvrade.pem")));
  // Only the file name is set, while the key was written in the module's folder: the name is
  // resolved from there.
  dm->ChiavePubblica_Molvrade = "molvrade.pem";
  dm->Pacchetto_Molvrade = server.url("/pacchetto/Molvrade.zip");
  const QByteArray pacchetto = zip({{"Molvrade", "programma nuovo"}, {"leggimi.txt", "note"}});
  server.pubblica("/pacchetto/Molvrade.zip", pacchetto);

  // Signed by another key, or not signed at all: nothing of it reaches the folder.
  const QMap<QString, QByteArray> prima = contenuto(cartella.cartella());
  server.pubblica("/pacchetto/Molvrade.zip.sig", altra.firma(pacchetto));
  EXPECT_EQ(dm->ScaricaMolvrade(), "ERR");
  EXPECT_EQ(contenuto(cartella.cartella()), prima);
  // Publishing on the same path replaces the previous reply, so the signature is now missing and
  // no longer wrong.
  server.pubblicaRisposta("/pacchetto/Molvrade.zip.sig", 404, "");
  EXPECT_EQ(dm->ScaricaMolvrade(), "ERR");
  EXPECT_EQ(contenuto(cartella.cartella()), prima);
  // The right signature of other bytes is no signature either.
  server.pubblica("/pacchetto/Molvrade.zip.sig", chiave.firma(pacchetto + "x"));
  EXPECT_EQ(dm->ScaricaMolvrade(), "ERR");
  EXPECT_EQ(contenuto(cartella.cartella()), prima);

  // The package has been the same all along. That it is now accepted shows that the refusals above
  // came from the signature and not from the archive or its address.
  server.pubblica("/pacchetto/Molvrade.zip.sig", chiave.firma(pacchetto));
  EXPECT_EQ(dm->ScaricaMolvrade(), "OK");
  EXPECT_EQ(leggi(percorso("Molvrade")), "programma nuovo");
  EXPECT_EQ(leggi(percorso("leggimi.txt")), "note");
}

TEST_F(ScaricamentiListini, IlPacchettoSenzaImpostazioniOConLImportatoreAttivoNonSiScarica) {
  // Without a package address the answer is ERR. With the importer running the result is a
  // different one, so a caller can tell the two apart.
  dm->Pacchetto_Molvrade.clear();
  EXPECT_EQ(dm->ScaricaMolvrade(), "ERR");
  dm->Pacchetto_Molvrade = server.url("/pacchetto/Molvrade.zip");
  dm->ChiavePubblica_Molvrade = "molvrade.pem";
  importatoreAttivo = true;
  EXPECT_EQ(dm->ScaricaMolvrade(), "");
  // The one count covers both attempts: each must stop before it contacts the server.
  EXPECT_EQ(server.richieste(), 0);
}

// The brand list as the Metel site publishes it: a workbook named .xls in a zip.
QByteArray foglioMarche(const QString& cartella, const QString& ragioneSociale) {
  // The file exists only long enough to be read back. zip() writes its own copy under the name
  // that the archive must contain.
  const QString file = QDir(cartella).filePath("Aziende_Met.xls");
  // The text sits in the cells as inline strings, so the workbook needs no shared string table.
  // The BTI row has no third cell, so a brand without a list number is covered too.
  const QByteArray righe =
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>SIGLA</t></is></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>RAGSOC</t></is></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>NLISTINO</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>FAE</t></is></c>"
      "<c r=\"B2\" t=\"inlineStr\"><is><t>" + ragioneSociale.toUtf8() + "</t></is></c>"
      "<c r=\"C2\" t=\"inlineStr\"><is><t>L1</t></is></c></row>"
      "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>BTI</t></is></c>"
      "<c r=\"B3\" t=\"inlineStr\"><is><t>BTICINO</t></is></c></row>";
  EXPECT_TRUE(orv::test::scriviXlsx(file, {{"Foglio1", righe}}));
  const QByteArray dati = leggi(file);
  QFile::remove(file);
  return dati;
}

TEST_F(ScaricamentiListini, LeMarcheMetelTengonoLeSceltePerDueVolte) {
  dm->Metel_Ver2 = server.url("/metel/");
  // The download works in a folder of its own below the test's, away from the system's temporary
  // folder.
  dm->CartellaTemporanea = percorso("tmp");
  server.pubblica("/metel/aziendemetelzip.zip",
                  zip({{"Aziende_Met.xls", foglioMarche(cartella.cartella(), "FAEG SPA")}}));
  ASSERT_EQ(dm->ScaricaMarcheMetel(), 0);
  QSqlDatabase db = dm->Connessione();
  EXPECT_EQ(ValoreSql(db, "select count(*) from AZIENDEMETEL").toInt(), 2);
  // Stands in for the user's choices, written straight to the table: FAE is switched on with a
  // last download date, BTI is left as it was loaded.
  EseguiSql(db, "update AZIENDEMETEL set ATTIVATA=1, DATAULTDWL='2024-03-05' where SIGLA='FAE'");

  // The second list has the same brands with a new company name for FAE. The checks below want the
  // name replaced, the user's two columns kept, and still two rows, so a brand is matched by SIGLA
  // and not added again.
  server.pubblica("/metel/aziendemetelzip.zip",
                  zip({{"Aziende_Met.xls", foglioMarche(cartella.cartella(), "FAEG ITALIA SPA")}}));
  ASSERT_EQ(dm->ScaricaMarcheMetel(), 0);
  EXPECT_EQ(ValoreSql(db, "select count(*) from AZIENDEMETEL").toInt(), 2);
  // Trimmed so that trailing blanks in the column do not matter.
  EXPECT_EQ(ValoreSql(db, "select RAGSOC from AZIENDEMETEL where SIGLA='FAE'").toString().trimmed(),
            "FAEG ITALIA SPA");
  EXPECT_EQ(ValoreSql(db, "select ATTIVATA from AZIENDEMETEL where SIGLA='FAE'").toInt(), 1);
  EXPECT_EQ(ValoreSql(db, "select DATAULTDWL from AZIENDEMETEL where SIGLA='FAE'").toDate(),
            QDate(2024, 3, 5));
  EXPECT_EQ(ValoreSql(db, "select ATTIVATA from AZIENDEMETEL where SIGLA='BTI'").toInt(), 0);

  // No list on the server: the download's code, the table as it was.
  server.pubblicaRisposta("/metel/aziendemetelzip.zip", 404, "");
  // Each failure has its own code, 107 when the archive cannot be downloaded and 109 when it does
  // not contain the list, and 0 is kept for success.
  EXPECT_EQ(dm->ScaricaMarcheMetel(), 107);
  EXPECT_EQ(ValoreSql(db, "select count(*) from AZIENDEMETEL").toInt(), 2);
  // An archive without the list.
  server.pubblica("/metel/aziendemetelzip.zip", zip({{"altro.txt", "x"}}));
  EXPECT_EQ(dm->ScaricaMarcheMetel(), 109);
}

}  // namespace
