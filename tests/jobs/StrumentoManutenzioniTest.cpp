// orv_servizi_dm's maintenance commands run as reviewers run them: a contract's deadlines as its
// card regenerates and saves them, the batch, and their exit codes.
#include <gtest/gtest.h>

#include "tests/jobs/CartellaStrumento.h"

namespace {

using orv::test::EsitoStrumento;

// Customer 1 with contract 10 (quarterly invoicing, last invoice 31 January 2025) on head plant
// 100 ("2-3M", 2 hours) with one ordinary "2-6M" operation.
class StrumentoManutenzioni : public orv::test::CartellaStrumento {
 protected:
  void SetUp() override {
    CartellaStrumento::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* s :
         {"insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (1, 'Rossi', 'C')",
          "insert into CONTRATTI (PROGRESSIVO, STATO, CODICE, DATA_INIZIO, DATA_FINE, CLIENTE, "
          "INDIRIZZO, FREQUENZA_FATT, ULT_FATT, TIPORINNOVO, GG_PREAVVISO_RINNOVO) values (10, "
          "'A', 'C10', '2025-01-01', '2025-12-31', 1, 1, '1-3M', '2025-01-31', 'DISDETTA', 30)",
          "insert into IMPIANTI (ID, CAPOFILAID, CODICESTR, CLIENTE, INDIRIZZO, FREQUENZA, DURATA) "
          "values (100, 100, 'CALD', 1, 1, '2-3M', 2)",
          "insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, DESCRIZIONE, FREQUENZA, DURATA, "
          "ORD_STRAORD) values (500, 100, 'Analisi fumi', '2-6M', 0.5, 'ORDINARIA')",
          "insert into CONTRATTI_IMPIANTI (ID_CONTRATTO, ID_IMPIANTO) values (10, 100)"})
      sql(s);
  }
};

TEST_F(StrumentoManutenzioni, ArgomentiSbagliati) {
  for (const QStringList& sbagliati :
       {QStringList{"scadenze-contratto"}, QStringList{"scadenze-contratto", "dieci"},
        QStringList{"scadenze-contratto", "10", "--cliente", "1"},
        QStringList{"scadenze-ricalcola", "10"}, QStringList{"scadenze-ricalcola", "--contratto", "x"}})
    EXPECT_EQ(esegui(sbagliati).codice, 2) << sbagliati.join(' ').toStdString();
  const EsitoStrumento e = esegui({"scadenze-contratto", "77"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("Contratto non trovato: 77")) << e.errori.toStdString();
}

TEST_F(StrumentoManutenzioni, ScadenzeDelContrattoComeLaSchedaLeSalva) {
  const EsitoStrumento e = esegui({"scadenze-contratto", "10"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json.value("PROXFATT").toString(), "2025-04-30");
  EXPECT_EQ(sql("select PROXFATT from CONTRATTI where PROGRESSIVO = 10").toDate(),
            QDate(2025, 4, 30));
  const QJsonArray righe = e.json.value("righe").toArray();
  // F, then four visits of the plant, then two of its operation, then R.
  ASSERT_EQ(righe.size(), 8);
  QStringList visti;
  for (const QJsonValue& v : righe) {
    const QJsonObject o = v.toObject();
    visti << o.value("CATEG_SCAD").toString() + " " + QString::number(o.value("ID_OPERAZIONE").toInt()) +
                 " " + o.value("DATA_PREVISTA").toString() + " " + o.value("DATA_MAX").toString();
  }
  EXPECT_EQ(visti, QStringList({"F 0 2025-04-30 2025-04-30", "M 0 2025-01-01 2025-01-31",
                                "M 0 2025-04-01 2025-04-30", "M 0 2025-07-01 2025-07-31",
                                "M 0 2025-10-01 2025-10-31", "M 500 2025-01-01 2025-01-31",
                                "M 500 2025-07-01 2025-07-31", "R 0 2025-12-01 2025-12-27"}));
  const QJsonObject visita = righe[5].toObject();
  for (const char* k : {"ID", "ID_CONTRATTO", "ID_IMPIANTO", "ID_CAPOIMPIANTO", "ID_OPERAZIONE",
                        "ID_CLIENTE", "ID_INDIRIZZO", "STATO", "CATEG_SCAD", "CATEGDESCR_SCAD",
                        "DESCRIZIONE", "URGENZA", "PERIODO", "PERIODO_ANNO", "DATA_PREVISTA",
                        "DATA_MAX", "DURATA_PREV"})
    EXPECT_TRUE(visita.contains(k)) << k;
  EXPECT_EQ(visita.value("DESCRIZIONE").toString(), "Analisi fumi");
  EXPECT_DOUBLE_EQ(visita.value("DURATA_PREV").toDouble(), 0.5);
  EXPECT_EQ(visita.value("PERIODO").toInt(), 1);
  // Again: the same rows, rewritten in place.
  const EsitoStrumento di_nuovo = esegui({"scadenze-contratto", "10"});
  ASSERT_EQ(di_nuovo.codice, 0);
  EXPECT_EQ(di_nuovo.json.value("righe").toArray(), righe);
}

TEST_F(StrumentoManutenzioni, RicalcoloDeiContrattiAttivi) {
  // Contract 10 ended before today: the batch takes only contracts still running.
  sql("update CONTRATTI set DATA_FINE = ? where PROGRESSIVO = 10", {QDate::currentDate().addYears(1)});
  EsitoStrumento e = esegui({"scadenze-ricalcola"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json, QJsonObject({{"contratti", 1}}));
  EXPECT_GT(sql("select count(*) from SCADMANUT where CATEG_SCAD = 'M'").toInt(), 0);
  e = esegui({"scadenze-ricalcola", "--cliente", "2"});
  EXPECT_EQ(e.json, QJsonObject({{"contratti", 0}}));
  e = esegui({"scadenze-ricalcola", "--contratto", "10", "--impianto", "100"});
  EXPECT_EQ(e.json, QJsonObject({{"contratti", 1}}));
}

}  // namespace
