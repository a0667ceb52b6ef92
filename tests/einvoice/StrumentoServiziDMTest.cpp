// The headless tool of the data module's services, run as reviewers and scripts run it on a
// program folder holding the current main database.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/IniFile.h"
#include "tests/support/pricelist/ListiniSupport.h"
#include "tests/support/schema/StrutturaCorrente.h"
#include "tests/support/Strumento.h"
#include "tests/support/TestSupport.h"

namespace {

using Esito = orv::test::EsitoStrumento;

// Each test gets a temporary program folder of its own, with a Local configuration and a fresh
// copy of the current database, so rows left by one test never reach another. The tool runs on
// that folder through esegui, and sql looks into the same databases between two runs.
class Strumento : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so returning before prepara
    // does no harm even though cartella_ is still empty.
    if (!QFile::exists(programma)) GTEST_SKIP() << "build orv_servizi_dm first";
    prepara(dir.path());
  }
  void prepara(const QString& cartella) {
    cartella_ = cartella;
    // The configuration is written only when the folder has none, so a folder prepared beforehand
    // keeps its own; the database copy below is made on every call.
    if (!QFile::exists(QDir(cartella).filePath("CFGDB.txt"))) {
      orv::IniFile ini(QDir(cartella).filePath("CFGDB.txt"));
      ini.impostaValore("Generale", "Protocol", "Local");
      ASSERT_TRUE(ini.salva());
    }
    QDir(cartella).mkpath("Archivio");
    orv::test::copiaDatabaseCorrente(QDir(cartella).filePath("Archivio"));
  }
  Esito esegui(const QStringList& argomenti) {
    // The folder goes in front of every argument list, so the tests' lists begin with the command
    // or with an option. An empty list therefore still passes the folder, and no command.
    return orv::test::eseguiStrumento(programma, QStringList{cartella_} + argomenti,
                                      {.utente = QDir(cartella_).filePath("utente")});
  }
  QString file(const QString& nome, const QByteArray& contenuto) {
    const QString p = QDir(cartella_).filePath(nome);
    // The QFile is closed when the function returns, so the content is on disk before the tool is
    // started with the returned path.
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
    return p;
  }
  // A statement on one of the folder's databases while the tool is not running.
  QVariant sql(const QString& database, const QString& testo, const QVariantList& valori = {}) {
    return orv::test::sqlSuFile(QDir(cartella_).filePath("Archivio/" + database), testo, valori);
  }

  const QString programma = QStringLiteral(ORV_BIN_DIR) + "/orv_servizi_dm";
  QTemporaryDir dir;
  QString cartella_;
};

// Rebuilds the expected HASH_FK independently of the tool: the upper-case hexadecimal MD5 of the
// content compressed by zlib at level 1, not of the plain file. Another level would give other
// bytes and so another hash.
QString Md5Zlib1(const QByteArray& dati) {
  // compressBound gives the worst-case size for the buffer; compress2 then overwrites n with the
  // length really written.
  uLongf n = compressBound(static_cast<uLong>(dati.size()));
  QByteArray out(static_cast<qsizetype>(n), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n,
            reinterpret_cast<const Bytef*>(dati.constData()), static_cast<uLong>(dati.size()), 1);
  // The unused tail must be cut off before hashing, or its zero bytes would enter the MD5.
  out.resize(static_cast<qsizetype>(n));
  return QString::fromLatin1(QCryptographicHash::hash(out, QCryptographicHash::Md5).toHex().toUpper());
}

// Attaches one file twice to the same record: the versions go 1.0 and 2.0 while both rows share
// one hash and one stored content. Then it checks the two failing exit codes: 1 when the operation
// itself fails, 2 when the command line is malformed.
TEST_F(Strumento, AllegaDueVolteLoStessoFileEGliArgomentiSbagliati) {
  const QByteArray contenuto = QByteArray("%PDF schema ").repeated(5000);
  const QString schema = file("schema.pdf", contenuto);
  const Esito primo = esegui({"allega", "IMPIANTI", "7", schema});
  ASSERT_EQ(primo.codice, 0) << primo.errori.toStdString();
  const Esito secondo = esegui({"allega", "IMPIANTI", "7", schema});
  ASSERT_EQ(secondo.codice, 0) << secondo.errori.toStdString();
  EXPECT_EQ(primo.json["VER"].toString(), "1.0");
  EXPECT_EQ(secondo.json["VER"].toString(), "2.0");
  EXPECT_EQ(primo.json["HASH_FK"].toString(), Md5Zlib1(contenuto));
  EXPECT_EQ(secondo.json["HASH_FK"], primo.json["HASH_FK"]);
  EXPECT_EQ(primo.json["ESTENSIONE"].toString(), "PDF");
  EXPECT_EQ(sql("DOCEXT.FDB", "select count(*) from DOCS").toInt(), 1);
  // Removing the first version must leave the content, because the second row still refers to it;
  // the row in DOCS goes only with the last row that uses it.
  sql("DOCEXT.FDB", "delete from IMPIANTI where ID = ?", {primo.json["ID"].toInteger()});
  EXPECT_EQ(sql("DOCEXT.FDB", "select count(*) from DOCS").toInt(), 1);
  sql("DOCEXT.FDB", "delete from IMPIANTI where ID = ?", {secondo.json["ID"].toInteger()});
  EXPECT_EQ(sql("DOCEXT.FDB", "select count(*) from DOCS").toInt(), 0);

  // The extension is stored in upper case and cut to five characters, so "backup" becomes "BACKU".
  // The cover options are accepted here, with allega.
  const Esito backup =
      esegui({"allega", "IMPIANTI", "7", file("archive.backup", "b"), "--origine", "COPERTINA",
              "--copertina"});
  ASSERT_EQ(backup.codice, 0) << backup.errori.toStdString();
  EXPECT_EQ(backup.json["ESTENSIONE"].toString(), "BACKU");
  EXPECT_EQ(backup.json["VER"].toString(), "1.0");

  // A missing source file and a table name that is not a plain name are both failures of the
  // operation, hence code 1 rather than 2.
  const Esito manca = esegui({"allega", "IMPIANTI", "7", cartella_ + "/manca.pdf"});
  EXPECT_EQ(manca.codice, 1);
  EXPECT_TRUE(manca.errori.contains("Impossibile memorizzare il documento allegato."));
  EXPECT_EQ(esegui({"allega", "IMPIANTI;DROP", "7", schema}).codice, 1);
  // One entry for each way of getting the command line wrong: no command, a number that is not
  // one, too few digits for a check digit, an answer outside the accepted ones, an unknown option,
  // an option that belongs to another command, and an unknown command. The arguments are streamed
  // so that a failure tells which entry it was.
  for (const QStringList& sbagliati :
       {QStringList{}, QStringList{"allega", "IMPIANTI", "sette", schema},
        QStringList{"testo-float", "abc"}, QStringList{"ean13", "calcola", "123"},
        QStringList{"blocca", "5", "--risposta", "forse"}, QStringList{"blocca", "5", "--zzz"},
        QStringList{"blocca", "5", "--copertina"}, QStringList{"ignoto"}})
    EXPECT_EQ(esegui(sbagliati).codice, 2) << sbagliati.join(' ').toStdString();
}

// Runs the smaller services one after another on one folder. The groups use different tables, but
// within a group the order matters, since each step works on the rows the previous one left.
TEST_F(Strumento, ServiziPiccoliPagamentiEBlocchi) {
  Esito e = esegui({"ean13", "crea", "123"});
  // The short number is filled up to twelve digits behind an 8. Weighted 1 and 3 in turn from the
  // left, the digits give 8 + 1x3 + 2x1 + 3x3 = 22, so the check digit is 8.
  EXPECT_EQ(e.json, QJsonObject({{"codice", "800000000123"}, {"cifra", "8"}, {"esito", true}}));
  // The check digit of this code is right (20 + 3 x 23 = 89, so 1), yet with the extra argument X
  // the answer is false. A negative answer is still a completed run, so the exit code stays 0.
  e = esegui({"ean13", "controlla", "4006381333931", "X"});
  EXPECT_EQ(e.codice, 0);
  EXPECT_FALSE(e.json["esito"].toBool());
  // The leading minus must be taken as part of the number and not as an option. Input has a
  // decimal point, output a comma, and the number of decimals depends on the value.
  EXPECT_EQ(esegui({"testo-float", "-3.14159"}).json["testo"].toString(), "-3,14");
  EXPECT_EQ(esegui({"testo-float", "12.125"}).json["testo"].toString(), "12,125");

  // The template is registered under its upper-case file name, and the download below finds it
  // with another casing.
  e = esegui({"template-registra", file("modulo.html", "<b>x</b>")});
  EXPECT_EQ(e.json, QJsonObject({{"MODULOSTAMPA", "MODULO.HTML"}, {"TABELLA", "2"}}));
  e = esegui({"template-scarica", "Modulo.html"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  QFile estratto(e.json["file"].toString());
  ASSERT_TRUE(estratto.open(QIODevice::ReadOnly));
  EXPECT_EQ(estratto.readAll(), "<b>x</b>");
  EXPECT_EQ(esegui({"template-scarica", "nessuno.html"}).codice, 1);

  // Anna's lock makes Bruno's plain request fail; with the answer "si" he takes it over, and the
  // option may stand before the command. After his unlock no row is left, so the takeover did not
  // leave Anna's lock behind.
  EXPECT_TRUE(esegui({"blocca", "5", "--utente", "anna"}).json["esito"].toBool());
  EXPECT_FALSE(esegui({"blocca", "5", "--utente", "bruno"}).json["esito"].toBool());
  EXPECT_TRUE(esegui({"--risposta", "si", "blocca", "5", "--utente", "bruno"}).json["esito"].toBool());
  EXPECT_TRUE(esegui({"sblocca", "5", "--utente", "bruno"}).json["esito"].toBool());
  EXPECT_EQ(sql("OVRK.FDB", "select count(*) from DOCAPERTI").toInt(), 0);

  // A deadline of 100 paid by 40 and 60, with a PN row tied to payment 12 through RIFDOC.
  sql("OVRK.FDB", "insert into SCADENZE (PROGRESSIVO, IMPORTO) values (1, 100)");
  sql("OVRK.FDB", "insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, IMPORTO, PRP) values "
                  "(11, 1, 1, 40, 'R')");
  sql("OVRK.FDB", "insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, IMPORTO, PRP) values "
                  "(12, 1, 2, 60, 'R')");
  sql("OVRK.FDB", "insert into PN (PROGRESSIVO, TIPODOC, RIFDOC, RIFCONTABILITA) values "
                  "(5, 'PA', 12, '0')");
  e = esegui({"totali-scadenza", "1"});
  EXPECT_EQ(e.json, QJsonObject({{"TOTPAGATO", 100}, {"STATOPAG", "T"}}));
  // Deleting payment 12 takes 60 off the total, 100 - 60 = 40, so the state falls from T to P, and
  // the linked PN row goes with it. Repeating the deletion fails because the payment no longer
  // exists.
  e = esegui({"cancella-pagamento", "12"});
  EXPECT_EQ(e.json, QJsonObject({{"TOTPAGATO", 40}, {"STATOPAG", "P"}}));
  EXPECT_EQ(sql("OVRK.FDB", "select count(*) from PN").toInt(), 0);
  EXPECT_EQ(esegui({"cancella-pagamento", "12"}).codice, 1);
  EXPECT_EQ(esegui({"totali-scadenza", "77"}).codice, 1);

  sql("OVRK.FDB", "insert into TIPODOCEM (CODICE, TIPOSUCOMMESSA, FLAG_SYS) values ('FTX', "
                  "'FATTURAZIONE', 'VEN')");
  sql("OVRK.FDB", "insert into TIPODOCEM (CODICE, TIPOSUCOMMESSA, FLAG_SYS) values ('NCX', "
                  "'FATTURAZIONE', 'RVE')");
  sql("OVRK.FDB", "insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, IVA, DI_DAL, DI_AL, "
                  "DI_NROPERAZIONI, DI_IMPORTO) values (40, 'C', 'C', 'N8I', '2024-01-01', "
                  "'2024-12-31', 5, 10000)");
  int doc = 0;
  // The two FTX documents add up and the NCX one, flagged RVE, is taken off: 6000 + 5000 - 2000 =
  // 9000, under the limit of 10000. Without the subtraction the total would pass the limit and
  // "fuori" would be true. The operations count the same way, 2 - 1 = 1.
  for (const auto& [tipo, importo] : QList<std::pair<const char*, int>>{
           {"FTX", 6000}, {"FTX", 5000}, {"NCX", 2000}})
    sql("OVRK.FDB", "insert into DOCT (PROGRESSIVO, TIPODOC, FILIDESTDOC, DATAEMISS, CODIVA1, "
                    "IMPO1) values (?, ?, 40, '2024-03-01', 'N8I', ?)",
        {++doc, tipo, importo});
  e = esegui({"plafond", "40"});
  EXPECT_EQ(e.json, QJsonObject({{"fuori", false}, {"DI_PROGR_OP", 1}, {"DI_PROGR_IMP", 9000}}));
}

// A plain TEST, because the price-list support brings its own program folder in place of the
// fixture's. The same link is asked for twice, with 4 and then 3, and only the second replaces the
// article's barcode.
TEST(StrumentoListini, IlBarcodeDelListinoSovrascriveQuelloEsistente) {
  const QString programma = QStringLiteral(ORV_BIN_DIR) + "/orv_servizi_dm";
  if (!QFile::exists(programma)) GTEST_SKIP() << "build orv_servizi_dm first";
  orv::test::CartellaListini cartella;
  {
    // The data module lives only inside this block, so it is released before the tool starts on
    // the same folder.
    std::unique_ptr<orv::TDMPexoral> listini = cartella.avvia();
    ASSERT_TRUE(listini->CreaTabellaListino("SONEPAR"));
    orv::test::InserisciArticoli(listini->Connessione(), "SONEPAR",
                                 {{"ABB", "123", "INTERRUTTORE", "8012345678901", "", ""}});
  }
  QDir(cartella.cartella()).mkpath("Archivio");
  const QString ovrk =
      orv::test::copiaDatabaseCorrente(QDir(cartella.cartella()).filePath("Archivio"));
  {
    QSqlDatabase db = orv::test::apriDatabase(ovrk, "strumento_listini");
    orv::test::eseguiSql(db, "insert into ARTICOLI (PROGRESSIVO, CODART, CODICEEAN13) values "
                             "(9, 'X', '1111111111111')");
    // CODICELIS is the first two fields of the price-list article joined together; this is how the
    // link leads to the row holding the other barcode.
    orv::test::eseguiSql(db, "insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, CODICELIS) "
                             "values (0, 9, 'SONEPAR', 'ABB123')");
  }
  // Qt wants every QSqlDatabase copy of a connection gone before its name is removed; the block
  // above ends the life of db for that reason.
  QSqlDatabase::removeDatabase("strumento_listini");
  auto esegui = [&](const QStringList& argomenti) {
    const Esito e = orv::test::eseguiStrumento(
        programma, QStringList{cartella.cartella()} + argomenti,
        {.utente = QDir(cartella.cartella()).filePath("utente"), .attesa = 300000});
    // EXPECT and not ASSERT: the fatal form needs a function returning void, while this lambda
    // returns the JSON.
    EXPECT_EQ(e.codice, 0) << e.errori.toStdString();
    return e.json;
  };
  // This run must come first: it expects the article's original barcode, which the run with 3
  // overwrites.
  EXPECT_EQ(esegui({"connessioni", "9", "SONEPAR", "4"}),
            QJsonObject({{"risultato", 0}, {"CODICEEAN13", "1111111111111"}}));
  EXPECT_EQ(esegui({"connessioni", "9", "SONEPAR", "3"}),
            QJsonObject({{"risultato", 1}, {"CODICEEAN13", "8012345678901"}}));
}

}  // namespace
