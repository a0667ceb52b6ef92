// orv_documento's salva, totali and cancella, and eight of them saving at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <memory>
#include <set>
#include <vector>

#include "tests/support/core/SupportoConnessioni.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv::test;

// What one run of the program left behind. The defaults describe a run that gave nothing usable:
// code -1 and an empty object, whose missing fields read as 0, false or empty text.
struct Uscita {
  int codice = -1;
  QJsonObject json;
  QString errori;
};

// Starts the program and returns without waiting, so a caller can have several running together.
// The database path goes first, before options and command. The caller owns the process and reads
// its outcome through Attendi.
std::unique_ptr<QProcess> Avvia(const QString& database, const QStringList& argomenti) {
  auto p = std::make_unique<QProcess>();
  p->start(QDir(ORV_BIN_DIR).filePath("orv_documento"), QStringList{database} + argomenti);
  return p;
}

// Waits up to three minutes, since a save may have to queue behind others. The check is an EXPECT,
// so after a timeout the function still returns an Uscita for the caller to judge.
Uscita Attendi(QProcess& p) {
  EXPECT_TRUE(p.waitForFinished(180000));
  Uscita u;
  // An exit code means nothing after a crash, so a crash becomes -1, which none of the tests
  // expects.
  u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  // Output that is not a JSON object gives an empty object instead of an error; tests therefore
  // check codice before they trust the fields.
  u.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  u.errori = QString::fromUtf8(p.readAllStandardError());
  return u;
}

Uscita Esegui(Ambiente& a, const QStringList& argomenti) {
  auto p = Avvia(a.percorsoDatabase(), argomenti);
  return Attendi(*p);
}

// One line, 2 x 50.275 = 100.55. The tests expect tax of 22.12 (22% is 22.121, rounded) and a
// total of 122.67. Changing quantity, price or code here means changing those figures too.
const char* kFattura = R"({"tipo": "FAT", "testa": {"DATAEMISS": "2024-05-02", "REGPN": "N"},
  "righe": [{"DESCRIZIONE": "Cavo", "QTA": 2, "PREZZO": 50.275, "CODIVAART": "022"}],
  "numera": {}})";

TEST_F(DocumentoSuDatabase, StrumentoSalvaStampaIlDocumentoSalvatoENumerato) {
  const Uscita u = Esegui(a, {"salva", kFattura});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject t = u.json["testa"].toObject();
  const qint64 id = t["PROGRESSIVO"].toInteger();
  EXPECT_GT(id, 0);
  EXPECT_EQ(t["NUMERO"].toInt(), 1);
  EXPECT_EQ(t["NUMERAZIONE"].toString(), "1");
  // The year comes from DATAEMISS, 2024-05-02, and not from the day the test runs.
  EXPECT_EQ(t["COMPETENZA"].toInt(), 2024);
  EXPECT_DOUBLE_EQ(t["IMPO1"].toDouble(), 100.55);
  EXPECT_DOUBLE_EQ(t["IVA1"].toDouble(), 22.12);
  EXPECT_DOUBLE_EQ(t["TOTALEIVATO"].toDouble(), 122.67);
  // The printed lines must already carry the key given to the head during this save.
  EXPECT_EQ(u.json["righe"].toArray().at(0).toObject()["RIFTESTA"].toInteger(), id);
  EXPECT_TRUE(u.json["messaggi"].isArray());
  // Read on the fixture's own connection, so the row must have been committed by the other process
  // and not merely printed by it.
  EXPECT_EQ(a.Sql("select NUMERO from DOCT where PROGRESSIVO=?", {id}).toInt(), 1);
  // Loaded and saved again: the same document, the same number.
  const Uscita v = Esegui(a, {"salva", QStringLiteral(R"({"carica": %1, "testa": {"NOTE": "x"},
                                                         "numera": {}})")
                                           .arg(id)});
  ASSERT_EQ(v.codice, 0) << v.errori.toStdString();
  EXPECT_EQ(v.json["testa"].toObject()["NUMERO"].toInt(), 1);
  // Counts still at one show that the second save updated the head and its line in place, even
  // though the request asked for "numera" again.
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 1);
  EXPECT_EQ(a.Sql("select count(*) from DOCD").toInt(), 1);
}

// The same request as for a save, "numera" included, but here the amounts are worked out while the
// head keeps key 0 and DOCT stays empty.
TEST_F(DocumentoSuDatabase, StrumentoTotaliNonScriveNulla) {
  const Uscita u = Esegui(a, {"totali", kFattura});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_DOUBLE_EQ(u.json["testa"].toObject()["TOTIVA"].toDouble(), 22.12);
  EXPECT_EQ(u.json["testa"].toObject()["PROGRESSIVO"].toInteger(), 0);
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
}

TEST_F(DocumentoSuDatabase, StrumentoCancella) {
  const Uscita s = Esegui(a, {"salva", kFattura});
  ASSERT_EQ(s.codice, 0) << s.errori.toStdString();
  const QString id = QString::number(s.json["testa"].toObject()["PROGRESSIVO"].toInteger());
  const Uscita u = Esegui(a, {"cancella", id});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_TRUE(u.json["cancellato"].toBool());
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
  // The second deletion finds no such document and ends with 1, the code for a well-formed request
  // that is refused.
  EXPECT_EQ(Esegui(a, {"cancella", id}).codice, 1);
}

// One refused request. Code 2 goes with an argument that cannot be read: broken JSON, an unknown
// key, a key that is not a number. Code 1 goes with a readable request that the data or the
// document's rules turn down.
struct CasoRifiuto {
  const char* nome;
  const char* comando;
  const char* argomento;
  int codice;
  const char* messaggio;  // in "messaggi", when the refusal told one
};
// Joins the database fixture to the table of cases, so GetParam and the member a are both at hand
// and one case cannot leave rows for the next.
class CicloStrumentoRifiuta : public DocumentoSuDatabase,
                         public ::testing::WithParamInterface<CasoRifiuto> {};
TEST_P(CicloStrumentoRifiuta, NienteCambiaEIlCodiceLoDice) {
  const CasoRifiuto& k = GetParam();
  const Uscita u = Esegui(a, {k.comando, QString::fromUtf8(k.argomento)});
  EXPECT_EQ(u.codice, k.codice) << u.errori.toStdString();
  // An empty messaggio means the case makes no claim about messages; only the code and the
  // untouched table are checked.
  if (*k.messaggio)
    EXPECT_TRUE(u.json["messaggi"].toArray().contains(QString::fromUtf8(k.messaggio)))
        << QJsonDocument(u.json).toJson().toStdString();
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
}
// The name function uses nome as the test's suffix, so names must be unique and made of letters,
// digits or underscores. CinqueAliquote needs five different codes: a repeated one would bring it
// down to the four allowed.
INSTANTIATE_TEST_SUITE_P(
    Casi, CicloStrumentoRifiuta,
    ::testing::Values(
        CasoRifiuto{"JsonRotto", "salva", "{\"tipo\": ", 2, ""},
        CasoRifiuto{"ChiaveSconosciuta", "salva", R"({"tipo": "FAT", "boh": 1})", 2, ""},
        CasoRifiuto{"ProgressivoNonNumero", "cancella", "dieci", 2, ""},
        CasoRifiuto{"TipoSconosciuto", "salva", R"({"tipo": "ZZZ"})", 1, ""},
        CasoRifiuto{"CausaleSconosciuta", "salva", R"({"tipo": "FAT", "causale": "ZZZ"})", 1,
                    ""},
        CasoRifiuto{"IntestatarioSconosciuto", "salva", R"({"tipo": "FAT", "cliente": "999"})",
                    1, ""},
        CasoRifiuto{"SenzaRighe", "salva", R"({"tipo": "FAT"})", 1,
                    "Nessuna riga di dettaglio presente nel documento.\rImpossibile salvare."},
        CasoRifiuto{"CinqueAliquote", "salva",
                    R"({"tipo": "FAT", "righe": [
                      {"QTA": 1, "PREZZO": 1, "CODIVAART": "022"},
                      {"QTA": 1, "PREZZO": 1, "CODIVAART": "02S"},
                      {"QTA": 1, "PREZZO": 1, "CODIVAART": "010"},
                      {"QTA": 1, "PREZZO": 1, "CODIVAART": "004"},
                      {"QTA": 1, "PREZZO": 1, "CODIVAART": "N15"}]})",
                    1, "Il documento contiene più di 4 aliquote IVA."},
        CasoRifiuto{"DocumentoAssente", "cancella", "77", 1, ""}),
    [](const auto& i) { return std::string(i.param.nome); });

// Eight programs saving at once on one database, three times: every save succeeds and the
// numbers they print are 1..24, each once.
void OttoInsieme(const QString& database, const QStringList& opzioni) {
  constexpr int kProcessi = 8, kGiri = 3;
  // A set drops repeats, so 24 different values with lowest 1 and highest 24 can only be 1 to 24
  // without gaps. A save that printed no number would put in 0 and break the lowest-value check.
  std::set<int> numeri;
  for (int giro = 0; giro < kGiri; ++giro) {
    // The round's eight processes are started before the first is waited for; waiting inside the
    // starting loop would run them one after another and test no contention.
    std::vector<std::unique_ptr<QProcess>> insieme;
    for (int k = 0; k < kProcessi; ++k)
      insieme.push_back(Avvia(database, opzioni + QStringList{"salva", kFattura}));
    for (auto& p : insieme) {
      const Uscita u = Attendi(*p);
      EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
      numeri.insert(u.json["testa"].toObject()["NUMERO"].toInt());
    }
  }
  // An ASSERT, because begin and rbegin below may not be dereferenced on an empty set. It leaves
  // only this function, and the calling test goes on.
  ASSERT_EQ(numeri.size(), size_t(kProcessi * kGiri));
  EXPECT_EQ(*numeri.begin(), 1);
  EXPECT_EQ(*numeri.rbegin(), kProcessi * kGiri);
}

TEST_F(DocumentoSuDatabase, OttoSalvataggiInsiemeNumeriUniciSenzaBuchi) {
  OttoInsieme(a.percorsoDatabase(), {});
  // The printed numbers were checked in OttoInsieme; these counts check that the rows stored agree
  // with them, one head and one line for each of 3 x 8 saves.
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 24);
  EXPECT_EQ(a.Sql("select count(distinct NUMERO) from DOCT").toInt(), 24);
  EXPECT_EQ(a.Sql("select count(*) from DOCD").toInt(), 24);
}

// The same contention, with the programs connecting through a server instead of opening the file
// by path alone. Without the server installed the test is skipped, not failed.
TEST_F(DocumentoSuDatabase, OttoSalvataggiInsiemeSuUnServerLocale) {
  if (!ServerFirebird::installato())
    GTEST_SKIP() << "/usr/sbin/firebird (firebird3.0-server) non installato";
  ServerFirebird server;
  QString errore;
  ASSERT_TRUE(server.avvia(&errore)) << errore.toStdString();
  // The fixture's connection is closed first, so that the file is not copied while this process
  // holds it open.
  a.db().close();
  const QString database = QDir(server.cartellaDati()).filePath("OVRK.FDB");
  ASSERT_TRUE(QFile::copy(a.percorsoDatabase(), database));
  // The options land between the database path and the command, the order OttoInsieme builds.
  OttoInsieme(database, {"--server", server.server(), "--password", server.password()});
}

}  // namespace

namespace {

using namespace orv::test;

TEST_F(DocumentoSuDatabase, StrumentoUnPromemoriaNonPrevistoSiRichiudeESiRipropone) {
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (70, 'Rossi')");
  // The reminder is tied to subject 70 through CLIFOR, and its dates run from 2000 to 2999 so that
  // it is in force whatever day the test runs.
  a.Esegui("insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, ARTICOLO, TIPODOC, DAL, AL, DOVE, "
           "COMUNICAZIONE) values (1, 70, 0, 'T', 0, '*', '2000-01-01', '2999-12-31', 'V', "
           "'Telefonare prima')");
  a.db().close();
  // No lines are given: "totali" accepts a document that "salva" would refuse for having none.
  const Uscita u = Esegui(a, {"totali", R"({"tipo": "FAT", "cliente": "70"})"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_TRUE(u.json["messaggi"].toArray().contains(QStringLiteral("Telefonare prima")));
  EXPECT_EQ(u.json["testa"].toObject()["FILIDESTDOC"].toInteger(), 70);
  ASSERT_TRUE(a.db().open());
  // The end date is unchanged, so showing the reminder did not expire it and it will come up
  // again. The connection had to be reopened to read this.
  EXPECT_EQ(a.Sql("select AL from FORZAVOCI where ID=1").toDate(), QDate(2999, 12, 31));
}

}  // namespace
