// orv_anagrafiche run as a program on the price-policy commands: their JSON, what they write
// and their exit codes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>

#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace orv::test {
namespace {

// Each test seeds the fixture's database, starts the tool as a child process with one command and
// one JSON request, and checks the exit code, the printed JSON and the rows left in the database.
// The actions of a request run in order, and `esiti` holds one outcome for each, so a refused
// action shows as false while the run still exits 0. Only what reaches the database passes from
// one launch to the next. The fixture's connection is closed while the tool runs and reopened
// afterwards, so SQL checks can follow a launch directly.
struct Uscita {
  int codice = -1;
  QJsonObject json;
  QString errori;
};

class StrumentoPrezzi : public SuArticoli {
 protected:
  // Runs one command to its end and gathers the result. The checks are EXPECT, not ASSERT, because
  // gtest's fatal assertions work only in functions returning void.
  Uscita Lancia(const QString& comando, const QJsonObject& richiesta) {
    const QString database = dm.Connessione.databaseName();
    dm.Connessione.close();  // the tool opens the file itself
    QProcess p;
    p.start(QDir(ORV_BIN_DIR).filePath("orv_anagrafiche"),
            {database, comando, QString::fromUtf8(QJsonDocument(richiesta).toJson())});
    EXPECT_TRUE(p.waitForStarted());
    EXPECT_TRUE(p.waitForFinished(120000));
    Uscita u;
    // An exit code means something only after a normal exit; a crash becomes -1, which matches
    // none of the codes the tests expect.
    u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Output that is not a JSON object becomes an empty object, so later lookups yield undefined
    // values and fail their own checks instead of crashing.
    u.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    u.errori = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(dm.Connessione.open());
    return u;
  }
};

// Edits made without `salva` stay in the tool's memory, edits need `sblocca` first, and a fresh
// process has to unlock again.
TEST_F(StrumentoPrezzi, Sconti) {
  Esegui("insert into SCONTI (PROGRESSIVO, CATMERC_CLI, FAMSCO_ART, TIPODOC_FLAG, SC1) values (0, 'C1', 'F1', 'VEN', 10)");
  // The first insertion comes before `sblocca` on purpose. `imposta_sconto` names only discount 2;
  // its value, 5, comes from the prepared answer in `dialoghi`, since nobody is there to fill in a
  // dialog.
  Uscita u = Lancia("sconti", QJsonObject{
      {"catmerc", "C1"},
      {"azioni", QJsonArray{QJsonObject{{"inserisci", QJsonObject{{"SC1", 1}}}},
                            QJsonObject{{"sblocca", true}},
                            QJsonObject{{"inserisci", QJsonObject{{"FAMSCO_ART", "F2"}, {"SC1", 2}}}},
                            QJsonObject{{"seleziona_per", QJsonArray{"CATMERC_CLI", "C1"}}},
                            QJsonObject{{"imposta_sconto", 2}}}},
      {"dialoghi", QJsonArray{QJsonArray{1, 5}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // Only the insertion tried before unlocking fails, and it does not stop the actions after it.
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{false, true, true, true, true}));
  EXPECT_TRUE(u.json["modificato"].toBool());
  EXPECT_TRUE(u.json["modificabile"].toBool());
  const QJsonArray righe = u.json["righe"].toArray();
  // The seeded F1 row plus the new F2 row; the refused insertion left nothing behind.
  ASSERT_EQ(righe.size(), 2);
  // The insertion of F2 gave no CATMERC_CLI, yet both listed rows belong to the `catmerc` of the
  // request.
  EXPECT_EQ(righe[1].toObject()["CATMERC_CLI"].toString(), "C1");
  EXPECT_EQ(righe[1].toObject()["SC2"].toDouble(), 5);
  EXPECT_EQ(Sql("select count(*) from SCONTI").toInt(), 1) << "nothing saved";

  u = Lancia("sconti", QJsonObject{
      {"azioni", QJsonArray{QJsonObject{{"sblocca", true}},
                            QJsonObject{{"inserisci", QJsonObject{{"CATMERC_CLI", "C3"}}}},
                            QJsonObject{{"salva", true}}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // `salva` clears the pending state that the first launch ended with.
  EXPECT_FALSE(u.json["modificato"].toBool());
  // FAMSCO_ART was left out of the insertion and is stored as "*".
  EXPECT_EQ(Sql("select FAMSCO_ART from SCONTI where CATMERC_CLI = 'C3'").toString(), "*");

  // With neither `sblocca` nor a `dialoghi` answer this action ends the run with code 2, not with
  // a false in `esiti`.
  u = Lancia("sconti", QJsonObject{{"azioni", QJsonArray{QJsonObject{{"imposta_sconto", 4}}}}});
  EXPECT_EQ(u.codice, 2);
}

TEST_F(StrumentoPrezzi, Ricarichi) {
  // Any scheme already in the database would spoil the count of one below and could price the
  // article instead.
  Esegui("delete from RICARICHI");
  // All three costs are 10, so the expected price is the same whichever of them the markup is
  // applied to. FAMSCO matches the scheme inserted next.
  const qint64 a = Articolo("F", "C", "T1", "FAMSCO, COSTOLORDO, COSTONETTO, COSTONETTISSIMO, PRZQTA",
                            {"ABC", 10, 10, 10, 1});
  Uscita u = Lancia("ricarichi", QJsonObject{
      {"azioni", QJsonArray{QJsonObject{{"inserisci", QJsonObject{{"FAMSCO", "ABC"}, {"RIC1", 30}}}}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonArray schemi = u.json["schemi"].toArray();
  ASSERT_EQ(schemi.size(), 1);
  // The request gave no ID, so the tool assigned one. The next launch finds the scheme by it,
  // which shows that this insertion was stored without a `salva`.
  const qint64 id = schemi[0].toObject()["ID"].toInteger();
  EXPECT_GT(id, 0);
  // PARTIDA was not in the request either; "L" is the value filled in.
  EXPECT_EQ(schemi[0].toObject()["PARTIDA"].toString(), "L");
  // The order matters: the recomputation must see the changed markup, and the scheme must still
  // exist when it runs.
  u = Lancia("ricarichi", QJsonObject{
      {"azioni", QJsonArray{QJsonObject{{"modifica", QJsonArray{id, QJsonObject{{"RIC1", 40}}}}},
                            QJsonObject{{"ricalcola", QJsonArray{id, "corrente"}}},
                            QJsonObject{{"cancella", id}}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{true, true, true}));
  // One number for the single `ricalcola`: the one article it repriced.
  EXPECT_EQ(u.json["ricalcolati"].toArray(), QJsonArray{1});
  EXPECT_EQ(u.json["schemi"].toArray(), QJsonArray());
  // 10 plus 40 % is 14; 13 would mean the old markup of 30 was used. The price outlives the
  // deleted scheme.
  EXPECT_DOUBLE_EQ(Sql("select PV1 from ARTICOLI where PROGRESSIVO = ?", {a}).toDouble(), 14);
  // A customer's schemes are listed but never recomputed.
  Esegui("insert into RICARICHI (ID, CLIENTE, CANTIERE, FAMIGLIA, PARTIDA, RIC1) values (77, 5, 0, '*', 'L', 1)");
  u = Lancia("ricarichi", QJsonObject{{"cliente", 5},
                                      {"azioni", QJsonArray{QJsonObject{{"ricalcola", QJsonArray{77, "tutti"}}}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // Refusing to recompute is an outcome, so the run still exits 0.
  EXPECT_EQ(u.json["esiti"].toArray(), QJsonArray{false});
  EXPECT_EQ(u.json["schemi"].toArray().size(), 1);
  // "x" is not a mode like "corrente" or "tutti", and a malformed action ends with code 2.
  EXPECT_EQ(Lancia("ricarichi", QJsonObject{{"azioni", QJsonArray{QJsonObject{{"ricalcola", QJsonArray{1, "x"}}}}}}).codice, 2);
}

TEST_F(StrumentoPrezzi, Riordini) {
  // Moves the fixture to a copy made from the Archivio model. The name can only take effect on a
  // closed connection, and Lancia reads it from there, so the tool gets this copy too.
  dm.Connessione.close();
  dm.Connessione.setDatabaseName(copiaDatabaseCorrente(dir.path(), "ARCHIVIO.FDB", Modello::Archivio));
  ASSERT_TRUE(dm.Connessione.open());
  // Takes the model's own articles out of play, so that only the two created below are proposed.
  Esegui("update ARTICOLI set GESTITO = 'N'");
  Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (900, 'UNO SRL', 'F')");
  // Both articles have no stock and a minimum above zero, so both are proposed. Only B has a
  // supplier, 900.
  Articolo("ART", "X", "A", "GIAC, SCMIN, QTAOAF, QTAODC, GESTITO, INVENT", {0, 2, 0, 0, "S", "S"});
  Articolo("ART", "X", "B", "GIAC, SCMIN, QTAOAF, QTAODC, GESTITO, INVENT, FILIFORNITORE", {0, 3, 0, 0, "S", "S", 900});
  // The first `crea_ordini` runs with nothing selected, and the null supplier stands for a choice
  // not made; both must fail without ending the run.
  Uscita u = Lancia("riordini", QJsonObject{{"azioni", QJsonArray{QJsonObject{{"crea_ordini", true}},
                                                                  QJsonObject{{"seleziona_tutto", true}},
                                                                  QJsonObject{{"assegna_fornitore", QJsonArray{0, QJsonValue()}}},
                                                                  QJsonObject{{"crea_ordini", true}}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{false, true, false, true}));
  const QJsonArray messaggi = u.json["messaggi"].toArray();
  ASSERT_GE(messaggi.size(), 2);
  EXPECT_EQ(messaggi[0].toString(), "Nessuna voce selezionata.");
  const QJsonArray ordini = u.json["ordini"].toArray();
  // Two rows were selected but only B has a supplier, so there is one order, for 900, with one
  // row.
  ASSERT_EQ(ordini.size(), 1);
  EXPECT_EQ(ordini[0].toObject()["FILIDESTDOC"].toInteger(), 900);
  EXPECT_EQ(ordini[0].toObject()["righe"].toInt(), 1);
  EXPECT_GT(ordini[0].toObject()["Progressivo"].toInteger(), 0);
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 2);
  EXPECT_EQ(righe[0].toObject()["TIPODOC"].toString(), "___");
  // The supplier from the picker; then one proposal unticked again.
  u = Lancia("riordini", QJsonObject{{"azioni", QJsonArray{QJsonObject{{"seleziona_tutto", true}},
                                                           QJsonObject{{"assegna_fornitore", QJsonArray{1, 900}}}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // Article A has no supplier of its own, so a 900 on its row can only come from
  // `assegna_fornitore`.
  for (const QJsonValue& r : u.json["righe"].toArray())
    EXPECT_EQ(r.toObject()["FILIDESTDOC"].toInteger(), 900);
  // A row is named by the _PROGR a fresh computation gives it.
  u = Lancia("riordini", QJsonObject{});
  const int progr = u.json["righe"].toArray()[0].toObject()["_PROGR"].toInt();
  // Nothing changes the data between the two launches, so the number read from the first still
  // names the same row here.
  u = Lancia("riordini", QJsonObject{{"azioni", QJsonArray{QJsonObject{{"riordina", QJsonArray{progr, 1}}}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["esiti"].toArray(), QJsonArray{true});
  // The second value must be one the action accepts: 1 was accepted above, 4 ends with code 2.
  EXPECT_EQ(Lancia("riordini", QJsonObject{{"azioni", QJsonArray{QJsonObject{{"riordina", QJsonArray{1, 4}}}}}}).codice, 2);
}

TEST_F(StrumentoPrezzi, ConversioniEMef) {
  // The tool opens the price-list database named by the folder's configuration: this one.
  QFile cfg(QDir(dir.path()).filePath("CFGDB.txt"));
  ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
  cfg.write("[GENERALE]\nProtocol=Local\n[LISTINI]\nDatabase=" + cartella.database().toUtf8() + "\n");
  cfg.close();
  // The MEF tables must exist before GetNomeTabella's table can take the row inserted below.
  ASSERT_TRUE(listini->CreaTabellaListino("MEF"));
  // ABB is listed under both groups, which gives the conversion from SON to REX exactly one pair
  // to find.
  EseguiSql(dm.ConneListini, "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE) values ('SON', 'ABB', 'ABB SPA')");
  EseguiSql(dm.ConneListini, "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE) values ('REX', 'ABB', 'ABB')");
  // FILLER carries the old code OLD1, the only thing tying this row to the article created below.
  EseguiSql(dm.ConneListini, QStringLiteral("insert into %1 (SIGLACODICE, SIGLA, CODICE, FILLER) values "
                                            "('ABBN1', 'ABB', 'ABBN1', 'OLD1')")
                                 .arg(listini->GetNomeTabella("MEF", "ABB")));
  const qint64 a = Articolo("ART", "V", "OLD1");
  dm.ConneListini.close();
  // Does the work of Lancia, but puts `--cartella-programma` before the database so that the tool
  // reads the CFGDB.txt written above.
  const auto lancia = [&](const QString& comando, const QJsonObject& r) {
    const QString database = dm.Connessione.databaseName();
    dm.Connessione.close();
    QProcess p;
    p.start(QDir(ORV_BIN_DIR).filePath("orv_anagrafiche"),
            {"--cartella-programma", dir.path(), database, comando, QString::fromUtf8(QJsonDocument(r).toJson())});
    EXPECT_TRUE(p.waitForFinished(120000));
    Uscita u;
    u.codice = p.exitCode();
    u.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    u.errori = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(dm.Connessione.open());
    return u;
  };
  Uscita u = lancia("conversioni", QJsonObject{{"da", "SON"}, {"a", "REX"},
                                               {"azioni", QJsonArray{QJsonObject{{"query", true}},
                                                                     QJsonObject{{"carica_sigle", true}},
                                                                     QJsonObject{{"abbina", true}},
                                                                     QJsonObject{{"salva", true}}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{true, true, true, true}));
  EXPECT_FALSE(u.json["modificato"].toBool());
  ASSERT_EQ(u.json["righe"].toArray().size(), 1);
  EXPECT_EQ(u.json["righe"].toArray()[0].toObject()["ASIGLA"].toString(), "ABB");
  // The pair reached the table through `salva`, the last of the four actions.
  EXPECT_EQ(Sql("select count(*) from TABCONVERSIONI").toInt(), 1);
  // Equal origin and destination give a message and exit code 0, not a usage error.
  u = lancia("conversioni", QJsonObject{{"da", "SON"}, {"a", "SON"}, {"azioni", QJsonArray{QJsonObject{{"query", true}}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["messaggi"].toArray()[0].toString(),
            "E' necessario impostare LISTINO DI ORIGINE e LISTINO DI DESTINAZIONE diversi.");
  u = lancia("mef", QJsonObject{});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // OLD1 is found in the FILLER of the ABB row, so ART.V.OLD1 becomes ART.ABB.ABBN1: the sigla and
  // code change, the first part stays.
  EXPECT_EQ(u.json["spostati"].toInt(), 1);
  EXPECT_EQ(Sql("select CODCOMPOSTO from ARTICOLI where PROGRESSIVO = ?", {a}).toString(), "ART.ABB.ABBN1");
}

}  // namespace
}  // namespace orv::test
