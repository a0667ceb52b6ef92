// orv_servizi_dm's job commands run as reviewers run them, on a program folder holding the
// current main database: the JSON they print, their exit codes and what they leave written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "tests/jobs/CartellaStrumento.h"

namespace {

using Esito = orv::test::EsitoStrumento;

// Each test starts from the same small set of jobs, runs the tool through esegui and looks at
// three things: the exit code, the JSON and, through sql, what is in the database. Code 0 means
// done, 1 a well-formed request that was refused, 2 arguments that could not be accepted.
class StrumentoCommesse : public orv::test::CartellaStrumento {
 protected:
  void SetUp() override {
    CartellaStrumento::SetUp();
    // A fatal assertion or a skip inside the base SetUp only returns from that function, so it has
    // to be asked for here. Otherwise the inserts would run without a prepared folder.
    if (IsSkipped() || HasFatalFailure()) return;
    // Customers 1 and 2 have different price lists, so a new job shows whose list it took. Row 3
    // is an address of customer 2. Only the states A and F exist, which makes any other code
    // unknown.
    for (const char* s :
         {"insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG, LISTINO) values (1, 'Rossi', 'C', '2')",
          "insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG, LISTINO) values (2, 'Verdi', 'C', '5')",
          "insert into SOGGETTI (PROGRESSIVO, IDPADRE, RAGSOC, TIPOSOGG) values (3, 2, 'Verdi 2', 'C')",
          "insert into STATICOMMESSA (CODICE, DESCRIZIONE, SIMBOLO, ORDINE) values ('A', 'APERTA', 19, 10)",
          "insert into STATICOMMESSA (CODICE, DESCRIZIONE, SIMBOLO, ORDINE) values ('F', 'DA FATTURARE', 1, 20)",
          "insert into TASKS_ELENCO (ID, ORDINE, OGGETTO, DESCRIZIONE) values (4, 10, 1, 'Collaudo')"})
      sql(s);
    // Job 6 is a sub-job of 5, so operations that go down the tree have somewhere to go. Job 50 is
    // unrelated but its code starts with the same digit, which would expose a match on the
    // beginning of a code.
    for (const auto& [id, padre, codice] :
         QList<std::tuple<int, int, const char*>>{{5, 0, "5"}, {6, 5, "A"}, {50, 0, "50"}})
      sql("insert into CANTIERI (ID, PARENTID, CODICESTR, STATO, COMMITTENTE, INDIRIZZOCOMMITTENTE, "
          "CLIENTEFINALE, INDIRIZZOCLIENTE, DATAAPE, DESCRIZIONE) values (?, ?, ?, 'A', 1, 1, 1, 1, "
          "'2024-02-01', 'Lavori')",
          {id, padre, codice});
  }
  // Without a key the array holds bare numbers, with one it holds objects and that field is read.
  // An element that is not a number becomes 0, so it shows up as a wrong id instead of being
  // skipped.
  static QList<qint64> Ids(const QJsonArray& a, const char* chiave = nullptr) {
    QList<qint64> ids;
    for (const QJsonValue& v : a)
      ids << (chiave ? v.toObject().value(chiave).toInteger() : v.toInteger());
    return ids;
  }
};

// These requests fail on their form: an extra or missing argument, text where an id belongs, an
// option of another command, broken JSON or an unknown field.
TEST_F(StrumentoCommesse, ArgomentiSbagliati) {
  for (const QStringList& sbagliati :
       {QStringList{"commesse", "extra"}, QStringList{"commessa-stato", "cinque", "F"},
        QStringList{"commessa-stato", "5", "F", "--su", "6"},
        QStringList{"commessa-elimina", "5", "--stati", "A"},
        QStringList{"commessa-nuova", "{rotto"}, QStringList{"commessa-nuova", "{\"ZZZ\":1}"},
        QStringList{"commessa-task", "5", "4"}, QStringList{"commessa-task", "5", "4", "chiudi"},
        QStringList{"commessa-task", "5", "4", "nota"},
        QStringList{"commessa-intestatario", "5", "3", "3"},
        QStringList{"manodopera", "{\"righe\":[{\"tecnico\":1,\"minuti\":3}]}"}})
    EXPECT_EQ(esegui(sbagliati).codice, 2) << sbagliati.join(' ').toStdString();
}

TEST_F(StrumentoCommesse, NuovaStatoElimina) {
  // The card's refusals: nothing written.
  for (const char* rifiutata : {R"({"cliente":2,"CODICESTR":"A.1","DESCRIZIONE":"Villa"})",
                                R"({"cliente":2,"DESCRIZIONE":" "})", R"({"DESCRIZIONE":"Villa"})"}) {
    // The three cases are a code with a dot, the character that separates the levels in
    // CODICECOMPLETO, a description made of one blank, and a job without a customer or a parent.
    const Esito e = esegui({"commessa-nuova", rifiutata});
    EXPECT_EQ(e.codice, 1) << rifiutata;
    EXPECT_FALSE(e.errori.isEmpty());
  }
  // Three is the number of jobs inserted by SetUp, so none of the refused cards left a row behind.
  EXPECT_EQ(sql("select count(*) from CANTIERI").toInt(), 3);

  Esito e = esegui({"commessa-nuova", R"({"cliente":2,"DESCRIZIONE":"Villa","DATAPREV":"2025-05-06"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  // No code was given, so the tool assigned one. The price list "5" is that of customer 2, and the
  // closing date of a job just opened comes back as a fixed date and not as null.
  EXPECT_EQ(e.json["CODICESTR"].toString(), "1");
  EXPECT_EQ(e.json["LISTINO"].toString(), "5");
  EXPECT_EQ(e.json["COMMITTENTE"].toInteger(), 2);
  EXPECT_EQ(e.json["STATO"].toString(), "A");
  EXPECT_EQ(e.json["DATACHIU"].toString(), "2000-01-01");
  EXPECT_EQ(e.json["FATTURAZIONE"].toInt(), 0);
  const qint64 nuova = e.json["ID"].toInteger();
  // The sub-job names only its parent, whose id was generated in the previous run and has to be
  // read from that reply.
  e = esegui({"commessa-nuova", QStringLiteral(R"({"padre":%1,"CODICESTR":"B","DESCRIZIONE":"Bagno"})").arg(nuova)});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  // There are two paths: CODICECOMPLETO joins the codes ("1.B"), CODICECOMPLETO2 joins the ids.
  // Documents refer to a job by the path of ids, as '5.6' in CambioIntestatario shows.
  EXPECT_EQ(e.json["CODICECOMPLETO"].toString(), "1.B");
  EXPECT_EQ(e.json["CODICECOMPLETO2"].toString(),
            QString::number(nuova) + "." + QString::number(e.json["ID"].toInteger()));
  // The address was not in the request: it comes from the parent job, which belongs to customer 2.
  EXPECT_EQ(e.json["INDIRIZZOCLIENTE"].toInteger(), 2);

  e = esegui({"commessa-stato", "5", "F"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  // The new state goes down to the sub-job as well, and the reply lists the parent first. A state
  // missing from STATICOMMESSA is refused with code 1, since the arguments themselves are well
  // formed.
  EXPECT_EQ(Ids(e.json["aggiornate"].toArray()), (QList<qint64>{5, 6}));
  EXPECT_EQ(esegui({"commessa-stato", "5", "Q"}).codice, 1);

  e = esegui({"commesse", "--stati", "F"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonArray righe = e.json["righe"].toArray();
  EXPECT_EQ(Ids(righe, "ID"), (QList<qint64>{5, 6}));
  // The code is right-aligned to ten characters, nine blanks and "A", followed by the year of the
  // opening date, 2024-02-01.
  EXPECT_EQ(righe[1].toObject()["CODICE2"].toString(), "         A/2024");
  EXPECT_EQ(righe[1].toObject().keys().size(), 15);
  EXPECT_EQ(Ids(esegui({"commesse", "--cerca", "50"}).json["righe"].toArray(), "ID"),
            (QList<qint64>{50}));

  // Job 5 still has sub-job 6, so it cannot go. Children have to be deleted before their parent.
  e = esegui({"commessa-elimina", "5"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("Impossibile cancellare una commessa con sottocommesse collegati."));
  // The document is tied to job 50 and blocks only that one: job 6 is deleted right after, job 50
  // is refused.
  sql("insert into DOCT (PROGRESSIVO, TIPODOC, COMMESSA) values (1, 'XX', '50')");
  e = esegui({"commessa-elimina", "6"});
  EXPECT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(esegui({"commessa-elimina", "50"}).codice, 1);
}

// Copying takes the whole branch and reports old and new ids. Task steps follow an order: a task
// must be enabled before it can be marked as done, and once it has a note it can no longer be
// disabled.
TEST_F(StrumentoCommesse, CopiaETask) {
  Esito e = esegui({"commessa-copia", "5", "2"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonArray mappa = e.json["mappa"].toArray();
  ASSERT_EQ(mappa.size(), 2);
  EXPECT_EQ(mappa[1].toObject()["OLD_ID"].toInteger(), 6);
  // All the jobs of SetUp belong to customer 1, so two rows for customer 2 can only be the copies
  // of 5 and 6.
  EXPECT_EQ(sql("select count(*) from CANTIERI where COMMITTENTE = 2").toInt(), 2);
  EXPECT_EQ(esegui({"commessa-copia", "6", "0"}).codice, 1);

  e = esegui({"commessa-task", "5"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  QJsonObject t = e.json["task"].toArray()[0].toObject();
  // The task is listed from TASKS_ELENCO even though the job has no row for it yet. That condition
  // is reported as "NR", and enabling turns it into "NO".
  EXPECT_EQ(t["STATO"].toString(), "NR");
  EXPECT_EQ(t["CODICEBARRE"].toString().size(), 13);
  e = esegui({"commessa-task", "5", "4", "eseguito"});
  EXPECT_EQ(e.codice, 1);  // not enabled yet
  // The user option stands before the command, and its value ends up in CHI together with today's
  // date in QUANDO.
  e = esegui({"--utente", "MARIO", "commessa-task", "5", "4", "abilita"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  t = e.json["task"].toArray()[0].toObject();
  EXPECT_EQ(t["STATO"].toString(), "NO");
  EXPECT_EQ(t["CHI"].toString(), "MARIO");
  EXPECT_EQ(t["QUANDO"].toString(), QDate::currentDate().toString(Qt::ISODate));
  e = esegui({"commessa-task", "5", "4", "nota", "Manca il DiCo"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  e = esegui({"commessa-task", "5", "4", "disabilita"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("Disabilita task (impossibile - vedi NOTE)"));
  // Enabling and adding the note work on the same row, so the whole sequence leaves one row and
  // not one per step.
  EXPECT_EQ(sql("select count(*) from TASKS_COMMESSA").toInt(), 1);
}

// The last argument, 3, is an address whose parent is customer 2. A confirmed change therefore
// writes 2 as the customer and 3 as the address, on job 5, on its sub-job and on the document tied
// to the sub-job.
TEST_F(StrumentoCommesse, CambioIntestatario) {
  sql("insert into TIPODOCEM (CODICE, TIPOSUCOMMESSA) values ('BOL', 'BOLLETTAZIONE')");
  // The document points to job 6 by its path of ids, parent included, so finding it takes the path
  // and not the bare id.
  sql("insert into DOCT (PROGRESSIVO, TIPODOC, COMMESSA, FILIDESTDOC) values (10, 'BOL', '5.6', 1)");
  // The wrong confirmation: nothing changes.
  Esito e = esegui({"--risposta", "si", "commessa-intestatario", "5", "1", "3"}, "velko\nsbagliata\n");
  EXPECT_EQ(e.codice, 1);
  EXPECT_EQ(sql("select count(*) from CANTIERI where COMMITTENTE = 2").toInt(), 0);
  // The same command goes ahead once the second line repeats the first. The reply lists the
  // changed jobs and documents separately.
  e = esegui({"--risposta", "si", "commessa-intestatario", "5", "1", "3"}, "velko\nvelko\n");
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(Ids(e.json["commesse"].toArray()), (QList<qint64>{5, 6}));
  EXPECT_EQ(Ids(e.json["documenti"].toArray()), (QList<qint64>{10}));
  EXPECT_EQ(sql("select FILIDESTDOC from DOCT where PROGRESSIVO = 10").toInt(), 2);
  EXPECT_EQ(sql("select INDIRIZZOCOMMITTENTE from CANTIERI where ID = 6").toInt(), 3);
  // Even with the right confirmation the command is refused when it is given the sub-job instead
  // of the head job.
  EXPECT_EQ(esegui({"--risposta", "si", "commessa-intestatario", "6", "1", "3"}, "velko\nvelko\n")
                .codice,
            1);
}

// Rows of hours are first turned into a queue, then into documents of the chosen type. Without a
// type the tool stops before writing anything.
TEST_F(StrumentoCommesse, Manodopera) {
  sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA) values ('VER', 'Verbale', 'LAVORO')");
  sql("insert into ARTICOLI (PROGRESSIVO, CODART, FAMART, DESCRIZIONE, CATART, GESTITO, UM) "
      "values (501, 'ROSSI', 'TEC', 'Ore Rossi', 'STD', 'S', 'H')");
  // The fragment has no outer braces, so both calls below can wrap it, one without and one with
  // the type. The rows give hours in two notations, a pair of numbers and "2:30", and the second
  // row has no date.
  const QString righe =
      R"("righe":[{"tecnico":501,"commessa":6,"data":"2024-03-15","buono":"10","ore_minuti":[1,20]},)"
      R"({"tecnico":501,"commessa":6,"buono":"11","ore":"2:30"}])";
  Esito e = esegui({"manodopera", "{" + righe + "}"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("Selezionare il tipo di documento di destinazione."));
  EXPECT_EQ(sql("select count(*) from DOCT").toInt(), 0);
  e = esegui({"manodopera", R"({"tipo":"VER",)" + righe + "}"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonArray coda = e.json["coda"].toArray();
  ASSERT_EQ(coda.size(), 2);
  EXPECT_EQ(coda[0].toObject()["ORESTRING"].toString(), "01:20");
  // One hour and twenty minutes is 1 + 20/60 = 1.333, kept with two decimals as 1.33.
  EXPECT_DOUBLE_EQ(coda[0].toObject()["OREFLOAT"].toDouble(), 1.33);
  // The second row takes over the date of the one before it.
  EXPECT_EQ(coda[1].toObject()["DATASTRINGA"].toString(), "15/03/2024");
  EXPECT_DOUBLE_EQ(coda[1].toObject()["OREFLOAT"].toDouble(), 2.5);
  const QJsonArray documenti = e.json["documenti"].toArray();
  // The two rows carry different slip numbers, 10 and 11, and give two documents. Each document
  // takes the slip number as its own numbering.
  ASSERT_EQ(documenti.size(), 2);
  EXPECT_EQ(documenti[0].toObject()["CODICE"].toString(), "10");
  EXPECT_EQ(documenti[0].toObject()["NUMERAZIONE"].toString(), "10");
  EXPECT_EQ(documenti[1].toObject()["NUMERAZIONE"].toString(), "11");
  EXPECT_EQ(documenti[0].toObject()["DATAEMISS"].toString(), "2024-03-15");
  EXPECT_DOUBLE_EQ(documenti[1].toObject()["righe"].toArray()[0].toObject()["QTA"].toDouble(), 2.5);
}

}  // namespace
