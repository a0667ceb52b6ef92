// orv_pagamenti's deadlines, batch and bank-file commands run as a program: their output, what
// they write, the dialogs' answers by name and the exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/support/Strumento.h"
#include "tests/support/TestSupport.h"
#include "tests/support/schema/StrutturaCorrente.h"

namespace {

using Esito = orv::test::EsitoStrumento;

// Each test works on its own copy of the current database, holding one internal bank and three
// open deadlines of the same subject. No accounting database is set up here.
class StrumentoScadenze : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so a missing program shows as
    // skipped tests and not as a row of failures.
    if (!QFile::exists(programma)) GTEST_SKIP() << "build orv_pagamenti first";
    // Must come before the inserts, because sql() opens whatever path archivio holds.
    archivio = orv::test::copiaDatabaseCorrente(dir.path());
    sql("insert into BAPP (CODICE, ABI, CAB, IBAN, BANCA, INTERNO, CASSA) values ('BANCA1', '03069', "
        "'09606', 'IT60X0542811101000000123456', 'BANCA UNO', 'S', 'N')");
    // Each arg() call replaces every occurrence of the lowest marker left, so %1 can be used
    // several times. For i = 2 the row is due on 2024-03-12 for 200 with number F2; the three
    // together come to 600.
    for (int i = 1; i <= 3; ++i)
      sql(QString("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, DATA, RIFSOGG, RAGSOC, PIVA, CFISC, "
                  "DESC1, IMPORTO, TOTPAGATO, STATOPAG, MODOPAG, BANCA_INTERNA, PAGCONRIBA, "
                  "SOLLECITO, FISSATA, ACCORPA, NUMDOC) values (%1, 'A', '2024-03-%2', 9, 'ROSSI SRL', "
                  "'01234567890', '', 'Rata %1', %3, 0, 'N', 'banca', 'BANCA1', 'R', 0, 'N', 0, 'F%1')")
              .arg(i)
              .arg(10 + i)
              .arg(100 * i));
  }
  // The archive path always goes first, followed by the command and its arguments. The user folder
  // lies inside the temporary one and disappears with it.
  Esito esegui(const QStringList& argomenti) {
    return orv::test::eseguiStrumento(programma, QStringList{archivio} + argomenti,
                                      {.utente = dir.filePath("utente")});
  }
  // Reads the file from the test's side, so a check sees what the tool's process has committed and
  // not what it merely printed.
  QVariant sql(const QString& testo) { return orv::test::sqlSuFile(archivio, testo); }

  const QString programma = QStringLiteral(ORV_BIN_DIR) + "/orv_pagamenti";
  QTemporaryDir dir;
  QString archivio;
};

TEST_F(StrumentoScadenze, ElencoFiltriETotali) {
  Esito e = esegui({"scadenze", R"({"dal":"2024-03-12","al":"2024-03-31","importo_da":"250"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonArray righe = e.json.value("righe").toArray();
  ASSERT_EQ(righe.size(), 1);
  EXPECT_EQ(righe[0].toObject().value("PROGRESSIVO").toInt(), 2);
  EXPECT_EQ(righe[0].toObject().value("DATA").toString(), "2024-03-12");
  EXPECT_EQ(e.json.value("totali").toObject().value("SALDOFIN").toDouble(), 200.0);
  EXPECT_EQ(e.json.value("totali").toObject().value("SEGNOFIN").toInt(), 1);
  e = esegui({"scadenze", R"({"attive":false,"passive":false})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_TRUE(e.json.value("righe").toArray().isEmpty());
  // With both kinds switched off nothing is listed, and the sign is -1 and not 0; a balance of 200
  // above gives 1.
  EXPECT_EQ(e.json.value("totali").toObject().value("SEGNOFIN").toInt(), -1);
}

// The steps build on one another: create the batch, fill it, print it, export it, collect it, list
// it. Each is a separate run of the program, so everything passed on goes through the database,
// and reordering them breaks the later checks.
TEST_F(StrumentoScadenze, DistintaIncludiStampaFlussoIncassa) {
  Esito e = esegui({"distinta", R"({"comando":"nuova","data":"2024-03-01","DATAPRES":"2024-03-02",
                     "CCINTERESSATO":"BANCA1","CCINCASSO":"BANCA1"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  // No code was given, so one is made from the date and a counter: 2024-03-01 becomes
  // 20240301_001. The next run asks for that same code and must be refused.
  EXPECT_EQ(e.json.value("distinta").toObject().value("CODICEUNICO").toString(), "20240301_001");
  e = esegui({"distinta", R"({"comando":"nuova","data":"2024-03-01","CODICEUNICO":"20240301_001"})"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("Codice NON valido o già presente.")) << e.errori.toStdString();
  e = esegui({"scadenze", R"({"seleziona":[1,2],"risposte":[100],
                     "comando":{"nome":"includi","distinta":"20240301_001"}})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  // The exit code alone does not prove that the command acted, since a cancelled dialog also ends
  // with 0; eseguito tells the two apart.
  EXPECT_TRUE(e.json.value("esito").toObject().value("eseguito").toBool())
      << QJsonDocument(e.json).toJson().toStdString();
  // The deadlines start with R in PAGCONRIBA. Joining a batch replaces it with the batch code,
  // which is how its members are found.
  EXPECT_EQ(sql("select count(*) from SCADENZE where PAGCONRIBA='20240301_001'").toInt(), 2);
  e = esegui({"distinta", R"({"comando":"stampa","codice":"20240301_001"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json.value("righe").toArray().size(), 9);
  EXPECT_EQ(e.json.value("testa").toObject().value("C11").toString(), "di 1");
  const QString file = dir.filePath("flusso.txt");
  e = esegui({"flusso", "20240301_001", file});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json.value("effetti").toInt(), 2);
  EXPECT_EQ(e.json.value("record").toInt(), 16);
  EXPECT_EQ(e.json.value("avvisi").toArray().size(), 1);  // no SIA code
  // Sixteen records of 122 bytes make 1952, so a single record one byte too long or too short is
  // enough to fail.
  EXPECT_EQ(QFileInfo(file).size(), 16 * 122);
  // The name is given without an extension and the tool adds .txt. The two deadlines share a
  // subject but have different due dates, and remain two effects even with this option.
  e = esegui({"flusso", "20240301_001", dir.filePath("b"), "--accorpato"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json.value("effetti").toInt(), 2);
  EXPECT_EQ(e.json.value("file").toString(), dir.filePath("b.txt"));
  e = esegui({"distinta", R"({"comando":"incassa","codice":"20240301_001"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_TRUE(e.json.value("incassata").toBool());
  // Only the two deadlines in the batch become T; the third was never included and keeps its
  // state.
  EXPECT_EQ(sql("select count(*) from SCADENZE where STATOPAG='T'").toInt(), 2);
  e = esegui({"distinta", R"({"comando":"elenco","dal":"2024-01-01"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  ASSERT_EQ(e.json.value("distinte").toArray().size(), 1);
  // The batch total is the sum of its members, 100 + 200.
  EXPECT_EQ(e.json.value("distinte").toArray()[0].toObject().value("TOTALEIMPORTI").toDouble(), 300.0);
}

TEST_F(StrumentoScadenze, AccorpatoConLeRisposteDeiDialoghi) {
  // A cancelled dialog: nothing written.
  Esito e = esegui({"scadenze", R"({"seleziona":[1,2,3],"comando":{"nome":"accorpato","spese":null}})"});
  // A null answer stands for the cancelled dialog. That is a normal outcome, so the code is 0 and
  // only eseguito being false shows that nothing was done.
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_FALSE(e.json.value("esito").toObject().value("eseguito").toBool());
  EXPECT_EQ(sql("select count(*) from PAGRISC").toInt(), 0);
  // The amount is text with a decimal comma, as a user would type it, and is less than the 600
  // owed.
  e = esegui({"scadenze", R"({"seleziona":[1,2,3],"comando":{"nome":"accorpato","data":"2024-03-20",
                     "importo":"500,00","conto":"BANCA1","descrizione":"Incasso"}})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_TRUE(e.json.value("esito").toObject().value("eseguito").toBool())
      << QJsonDocument(e.json).toJson().toStdString();
  // The 500 is used up in deadline order: 100 settles the first, 200 the second, and the 200 left
  // pays part of the 300 of the third. The ordered inner select fixes the order of the list, and
  // the cast drops the decimals so that it can be compared as text.
  EXPECT_EQ(sql("select list(cast(IMPORTO as integer), ',') from (select IMPORTO from PAGRISC order by RIFSCADENZE)")
                .toString(),
            "100,200,200");
  // The three payments share one value here, which ties them together as a single collection.
  EXPECT_EQ(sql("select count(distinct NEWSCADENZARITENUTA) from PAGRISC").toInt(), 1);
  EXPECT_EQ(sql("select min(DESCR1) from PAGRISC").toString().trimmed(), "Incasso");
}

TEST_F(StrumentoScadenze, CodiciDiUscita) {
  struct Caso {
    QStringList argomenti;
    int codice;
  };
  // Code 2 is for a request that cannot be understood: broken JSON, an unknown key or command, a
  // missing argument. Code 1 is for one that is understood but cannot be carried out, such as an
  // unknown row or batch. An unreadable date counts as 1 in these commands.
  const Caso casi[] = {
      {{"scadenze", "{"}, 2},
      {{"scadenze", R"({"sconosciuta":1})"}, 2},
      {{"scadenze", R"({"comando":"vola"})"}, 2},
      {{"scadenze", R"({"comando":{"nome":"sollecito","numero":7}})"}, 2},
      {{"scadenze", R"({"dal":"31/31/2024"})"}, 1},
      {{"scadenze", R"({"seleziona":[999]})"}, 1},
      {{"scadenze", R"({"comando":{"nome":"pagate","data":"ieri"}})"}, 1},
      {{"distinta", R"({"comando":"stampa","codice":"19990101_001"})"}, 1},
      {{"distinta", R"({"comando":"vola"})"}, 2},
      {{"flusso", "19990101_001", "x.txt"}, 1},
      {{"flusso", "19990101_001"}, 2},
  };
  for (const Caso& c : casi) {
    const Esito e = esegui(c.argomenti);
    EXPECT_EQ(e.codice, c.codice) << c.argomenti.join(' ').toStdString() << "\n" << e.errori.toStdString();
  }
  // None of the failed runs may leave a payment behind, not even pagate, which would write them if
  // its date were readable.
  EXPECT_EQ(sql("select count(*) from PAGRISC").toInt(), 0);
}

}  // namespace
