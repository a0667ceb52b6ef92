// orv_servizi_dm's plant and contract commands run as reviewers run them: their JSON, their
// exit codes and the refusals they name.
#include <gtest/gtest.h>

#include "tests/jobs/CartellaStrumento.h"

namespace {

using orv::test::EsitoStrumento;

// Template 10 > 11, customer 5 with head plant 30 and contract 100.
class StrumentoImpianti : public orv::test::CartellaStrumento {
 protected:
  // Both generators are moved to 1000, far above the ids written by hand here, so rows created by
  // the tool cannot collide with them. The templates have customer 0, and plant 30 is stored as
  // not visible.
  void SetUp() override {
    CartellaStrumento::SetUp();
    // An assertion that fails in the base only leaves the base function, so the inserts must be
    // held back here.
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* s :
         {"insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (5, 'Rossi', 'C')",
          "insert into IMPIANTI (ID, PARENTID, CLIENTE, INDIRIZZO, SETTORE) values (10, 0, 0, 0, "
          "'ELETTRICO')",
          "insert into IMPIANTI (ID, PARENTID, CLIENTE, INDIRIZZO, SETTORE) values (11, 10, 0, 0, "
          "'ELETTRICO')",
          "insert into IMPIANTI (ID, PARENTID, CLIENTE, INDIRIZZO, SETTORE, VISIBILE) values (30, "
          "0, 5, 5, 'ELETTRICO', 'N')",
          "insert into CONTRATTI (PROGRESSIVO, CODICE, CLIENTE, INDIRIZZO, DATA_FINE) values (100, "
          "'M1', 5, 5, '2030-12-31')",
          "set generator GEN_IMPIANTI_ID to 1000", "set generator GEN_CONTRATTI_ID to 1000"})
      sql(s);
  }
  // The ids keep the order of the rows in the reply, so comparing the lists also checks the
  // sorting.
  static QList<qint64> Ids(const EsitoStrumento& e) {
    QList<qint64> l;
    for (const QJsonValue& v : e.json.value("righe").toArray())
      l << v.toObject().value("ID").toInteger();
    return l;
  }
};

// An unknown JSON field counts as a wrong argument and gives 2, while a missing required field,
// tried further down with contratto-salva, is a refusal and gives 1.
TEST_F(StrumentoImpianti, ArgomentiSbagliati) {
  for (const QStringList& sbagliati : {
           QStringList{"impianti"}, QStringList{"impianti", "ALTRO"},
           QStringList{"impianti", "CLIENTE"}, QStringList{"impianti", "TIPICI", "--figli"},
           QStringList{"impianto-clona", "10", "5"}, QStringList{"impianto-salva", "[]"},
           QStringList{"impianto-salva", "{\"PIPPO\":1}"},
           QStringList{"impianto-trascina", "10", "IMPIANTO", "30"},
           QStringList{"impianto-trascina", "10", "CLIENTE", "5", "--comando", "sposta"},
           QStringList{"contratto-salva", "{\"NIENTE\":1}"}, QStringList{"contratti", "CLIENTE"}})
    EXPECT_EQ(esegui(sbagliati).codice, 2) << sbagliati.join(' ').toStdString();
}

// The steps build on each other: the template tree is listed, then copied onto the customer's
// plant, then linked to the contract. Templates serve as sources throughout and are not handed
// over themselves.
TEST_F(StrumentoImpianti, AlberoTrascinamentoECollegamento) {
  EsitoStrumento e = esegui({"impianti", "TIPICI", "ELETTRICO"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(Ids(e), (QList<qint64>{10, 11}));
  const QJsonObject riga = e.json.value("righe").toArray()[1].toObject();
  // QJsonObject returns its keys sorted, so this checks which columns are present and not the
  // order in which the tool wrote them.
  EXPECT_EQ(riga.keys(), QStringList({"CAPOFILAID", "CLIENTE", "CLONEDI", "CODICECOMPLETO",
                                      "CODICESTR", "CONTA_CONTRATTI", "CONTA_OPERAZ",
                                      "CONTA_OPERAZ2", "DOC_COLLEGATI", "ID", "INDIRIZZO",
                                      "LIVELLO", "PARENTID", "VISIBILE"}));
  // Each level is the prefix followed by the id padded to ten digits, so 11 under 10 gives both
  // parts joined by a dot.
  EXPECT_EQ(riga.value("CODICECOMPLETO").toString(), "TIPICO_0000000010.TIPICO_0000000011");
  EXPECT_TRUE(Ids(esegui({"impianti", "CLIENTE", "5"})).isEmpty());  // 30 is hidden
  EXPECT_EQ(Ids(esegui({"impianti", "CLIENTE", "5", "--nascosti"})), QList<qint64>{30});

  e = esegui({"impianto-trascina", "10", "CLIENTE", "5", "--su", "30"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  // The code of the copy contains the customer and its own generated id, so the expected text can
  // only be built from the id in the reply.
  const qint64 copia = e.json.value("ID").toInteger();
  EXPECT_EQ(sql("select CODICESTR from IMPIANTI where ID = ?", {copia}).toString(),
            QStringLiteral("IMP_5_%1").arg(copia));

  e = esegui({"impianto-associa", "100", "10"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  // Linking template 10 attaches a different plant to the contract, so the returned id must not be
  // 10.
  EXPECT_NE(e.json.value("collegato").toInteger(), 10);
  // Template 11 sits below 10 and is not a head element, which is the reason for the refusal.
  e = esegui({"impianto-associa", "100", "11"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("E' possibile associare al contratto solo l'elemento capofila "
                                "dell'impianto."))
      << e.errori.toStdString();
}

TEST_F(StrumentoImpianti, SchedeDiImpiantoOperazioniEContratto) {
  // With id 0 the card creates a new element. The sector is not in the request and comes from
  // parent 10, and the level is 1 because the element lies directly under a head.
  EsitoStrumento e = esegui(
      {"impianto-salva", R"({"id":0,"padre":10,"tipo":"APPARECCHIO","DESCRIZIONE":"Sonda",)"
                         R"("caratteristiche":[{"DESCRIZIONE":"Portata","MIS_RANGE_NULLA":"R",)"
                         R"("UM":"l","VALOREDA":12.5}]})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json.value("SETTORE").toString(), "ELETTRICO");
  EXPECT_EQ(e.json.value("LIVELLO").toInt(), 1);
  // Only the lower value of the range was given, so 12,50 appears at both ends.
  EXPECT_EQ(e.json.value("caratteristiche").toArray()[0].toObject().value("CALCOLATO").toString(),
            "da: l 12,50 a: l 12,50");

  // Saving the same operation twice adds two rows, numbered 10 and 20. The loop leaves the second
  // reply in e, and that reply lists both.
  for (int i = 0; i < 2; ++i) {
    e = esegui({"operazione-salva", "10", R"({"DESCRIZIONE":"controllo","DURATA":1.5})"});
    ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  }
  QList<int> numeri;
  for (const QJsonValue& v : e.json.value("righe").toArray())
    numeri << v.toObject().value("ORDINAMENTO").toInt();
  EXPECT_EQ(numeri, (QList<int>{10, 20}));
  // Plant 30 had no operations, so the two rows in the reply are those brought over from 10.
  e = esegui({"operazioni-trascina", "10", "30"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json.value("righe").toArray().size(), 2);

  // Each of the first two attempts leaves out one required field, and the error names the field
  // that is missing. The third gives both and passes.
  e = esegui({"contratto-salva", R"({"cliente":5,"CODICE":"M2"})"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("DATA_FINE")) << e.errori.toStdString();
  e = esegui({"contratto-salva", R"({"cliente":5,"DATA_FINE":"2031-06-30"})"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("CODICE")) << e.errori.toStdString();
  e = esegui({"contratto-salva", R"({"cliente":5,"CODICE":"M2","DATA_FINE":"2031-06-30"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonObject c = e.json.value("contratto").toObject();
  EXPECT_EQ(c.value("DATA_FINE").toString(), "2031-06-30");
  // The renewal type was not in the request, so this is the value a new contract starts with.
  EXPECT_EQ(c.value("TIPORINNOVO").toString(), "TACITO");
  EXPECT_EQ(e.json.value("impianti").toArray().size(), 0);
  // Customer 5 also owns contract 100 with code M1, so a single row proves that the search text
  // narrows the list.
  e = esegui({"contratti", "CLIENTE", "5", "--cerca", "M2"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  ASSERT_EQ(e.json.value("righe").toArray().size(), 1);
  EXPECT_EQ(e.json.value("righe").toArray()[0].toObject().value("CODICE").toString(), "M2");
}

}  // namespace
