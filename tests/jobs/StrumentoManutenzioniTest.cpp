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
  // The rows are chosen so that the deadlines can be worked out by hand: one contract over exactly
  // one calendar year, one plant that is its own head, one operation with half the plant's rhythm.
  // CONTRATTI_IMPIANTI ties the plant to the contract.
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

// The two commands do not share their form: scadenze-contratto wants the number as a plain
// argument and takes no customer filter, scadenze-ricalcola wants it after its option. A
// well-formed number with no contract behind it gives 1 instead of 2.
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

// The whole calculation is checked on one contract: next invoice, visits of the plant, visits of
// its operation and the renewal notice, in that order. A second run then shows that regenerating
// is repeatable.
TEST_F(StrumentoManutenzioni, ScadenzeDelContrattoComeLaSchedaLeSalva) {
  const EsitoStrumento e = esegui({"scadenze-contratto", "10"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  // Three months after 31 January would be 31 April, a day that does not exist, so the date falls
  // back to the 30th. It is also saved on the contract, as the next check shows.
  EXPECT_EQ(e.json.value("PROXFATT").toString(), "2025-04-30");
  EXPECT_EQ(sql("select PROXFATT from CONTRATTI where PROGRESSIVO = 10").toDate(),
            QDate(2025, 4, 30));
  const QJsonArray righe = e.json.value("righe").toArray();
  // F, then four visits of the plant, then two of its operation, then R.
  ASSERT_EQ(righe.size(), 8);
  // Each row is flattened to category, operation and the two dates, so a single comparison checks
  // the content and order of the list and a failure prints both lists in full.
  QStringList visti;
  for (const QJsonValue& v : righe) {
    const QJsonObject o = v.toObject();
    visti << o.value("CATEG_SCAD").toString() + " " + QString::number(o.value("ID_OPERAZIONE").toInt()) +
                 " " + o.value("DATA_PREVISTA").toString() + " " + o.value("DATA_MAX").toString();
  }
  // A plant visit every three months falls in January, April, July and October, the operation
  // every six in January and July. Each visit runs from the first to the last day of its month.
  // The renewal row starts 30 days before 31 December, so on 1 December.
  EXPECT_EQ(visti, QStringList({"F 0 2025-04-30 2025-04-30", "M 0 2025-01-01 2025-01-31",
                                "M 0 2025-04-01 2025-04-30", "M 0 2025-07-01 2025-07-31",
                                "M 0 2025-10-01 2025-10-31", "M 500 2025-01-01 2025-01-31",
                                "M 500 2025-07-01 2025-07-31", "R 0 2025-12-01 2025-12-27"}));
  // Index 5 follows the invoice and the four plant visits, so it is the January visit of operation
  // 500. Its duration of 0.5 is that of the operation and not the plant's 2 hours, and PERIODO 1
  // is the month.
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
  // Whole rows are compared, ids included, so deleting them and inserting them again under new ids
  // would fail here.
  EXPECT_EQ(di_nuovo.json.value("righe").toArray(), righe);
}

TEST_F(StrumentoManutenzioni, RicalcoloDeiContrattiAttivi) {
  // Contract 10 ended before today: the batch takes only contracts still running.
  sql("update CONTRATTI set DATA_FINE = ? where PROGRESSIVO = 10", {QDate::currentDate().addYears(1)});
  // Without options the batch covers the running contracts, and the reply holds just how many it
  // handled. After the update above that is contract 10 alone.
  EsitoStrumento e = esegui({"scadenze-ricalcola"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json, QJsonObject({{"contratti", 1}}));
  EXPECT_GT(sql("select count(*) from SCADMANUT where CATEG_SCAD = 'M'").toInt(), 0);
  // A filter that matches no contract is not an error: the batch still answers, with a count of
  // zero.
  e = esegui({"scadenze-ricalcola", "--cliente", "2"});
  EXPECT_EQ(e.json, QJsonObject({{"contratti", 0}}));
  e = esegui({"scadenze-ricalcola", "--contratto", "10", "--impianto", "100"});
  EXPECT_EQ(e.json, QJsonObject({{"contratti", 1}}));
}

// The planner works on groups of visits and not on single ones. Assigning creates one appointment
// and marks every visit of the group with its key, and deleting the appointment undoes both.
TEST_F(StrumentoManutenzioni, AssegnazioneEliminazioneDalPlanner) {
  sql("insert into RISORSE (ID, CODICE, GESTITA) values (7, 'MARIO', 'S')");
  // The visits are on plants 100 and 101 but share the head plant, the customer, the address and
  // the planned date, and this puts them in one group.
  for (const auto& [id, impianto, ore] :
       QList<std::tuple<int, int, double>>{{1, 100, 1.5}, {2, 101, 0.75}})
    sql("insert into SCADMANUT (ID, ID_CONTRATTO, ID_IMPIANTO, ID_CAPOIMPIANTO, ID_CLIENTE, "
        "ID_INDIRIZZO, DATA_PREVISTA, DATA_MAX, DURATA_PREV, STATO, CATEG_SCAD, CATEGDESCR_SCAD) "
        "values (?, 10, ?, 100, 1, 1, '2025-05-20', '2025-05-31', ?, 'I', 'M', "
        "'MANUTENZIONE ORDINARIA')",
        {id, impianto, ore});
  // The first case lacks the start time, the other two give a date or a time that is not in ISO
  // form.
  for (const QStringList& sbagliati :
       {QStringList{"planner-assegna", "2025-05-20", "1", "1", "100", "0", "MARIO"},
        QStringList{"planner-assegna", "20/05/2025", "1", "1", "100", "0", "MARIO", "2025-05-19T09:00"},
        QStringList{"planner-assegna", "2025-05-20", "1", "1", "100", "0", "MARIO", "19/05 9:00"}})
    EXPECT_EQ(esegui(sbagliati).codice, 2) << sbagliati.join(' ').toStdString();
  // These opening arguments identify the group and are reused below, so the later calls differ
  // only in the resource and the start.
  const QStringList gruppo{"planner-assegna", "2025-05-20", "1", "1", "100", "0"};
  // The form is right but no resource has this code, hence 1 and not 2.
  EXPECT_EQ(esegui(gruppo + QStringList{"NESSUNO", "2025-05-19T09:00"}).codice, 1);
  const EsitoStrumento e = esegui(gruppo + QStringList{"MARIO", "2025-05-19T09:00"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json.value("STARTTIME").toString(), "2025-05-19T09:00");
  // The end is the start plus the durations of the whole group: 1.5 + 0.75 = 2.25 hours, so 09:00
  // becomes 11:15.
  EXPECT_EQ(e.json.value("ENDTIME").toString(), "2025-05-19T11:15");
  EXPECT_EQ(e.json.value("DATA_MAX").toString(), "2025-05-31");
  EXPECT_EQ(e.json.value("ICONA_TICKET").toInt(), 0);
  EXPECT_EQ(e.json.value("ICONA_URGENTE").toInt(), 0);
  EXPECT_EQ(e.json.value("visite").toArray(), QJsonArray({1, 2}));
  // The key is generated by the tool, so it is read from the reply. Both visits must carry it in
  // ID_INCARICO, and it is also what planner-elimina expects.
  const QString dbkey = e.json.value("DBKEY").toString();
  EXPECT_EQ(sql("select count(*) from SCADMANUT where ID_INCARICO = ?", {dbkey}).toInt(), 2);
  // The group is assigned: no second appointment.
  EXPECT_EQ(esegui(gruppo + QStringList{"7", "2025-05-19T14:00"}).codice, 1);
  EXPECT_EQ(esegui({"planner-elimina", "{NIENTE}"}).codice, 1);
  const EsitoStrumento via = esegui({"planner-elimina", dbkey});
  ASSERT_EQ(via.codice, 0) << via.errori.toStdString();
  // The visits survive the deletion and become free again, with an empty text in ID_INCARICO. A
  // null would not be matched by this condition.
  EXPECT_EQ(sql("select count(*) from SCADMANUT where ID_INCARICO = ''").toInt(), 2);
  EXPECT_EQ(sql("select count(*) from PLANNERMANUT").toInt(), 0);
}

// The card receives its fields as a list of name and value pairs, applied in order, and some of
// them set others. Starting from nothing it already fills in a complete ticket.
TEST_F(StrumentoManutenzioni, SchedaDellaVisita) {
  // An object in place of the list, an unknown field, a text where a number belongs and a missing
  // list are all wrong arguments.
  for (const QStringList& sbagliati :
       {QStringList{"visita", "NUOVOTICKET", "{}"}, QStringList{"visita", "NUOVOTICKET", "[[\"ZZZ\", 1]]"},
        QStringList{"visita", "NUOVOTICKET", "[[\"ORE\", \"due\"]]"}, QStringList{"visita", "NUOVOTICKET"}})
    EXPECT_EQ(esegui(sbagliati).codice, 2) << sbagliati.join(' ').toStdString();
  // An empty list is valid and shows the defaults: both dates are today and the category is "T".
  EsitoStrumento e = esegui({"visita", "NUOVOTICKET", "[]"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  QJsonArray righe = e.json.value("righe").toArray();
  ASSERT_EQ(righe.size(), 1);
  const QString oggi = QDate::currentDate().toString(Qt::ISODate);
  QJsonObject r = righe[0].toObject();
  EXPECT_EQ(r.value("DATA_PREVISTA").toString(), oggi);
  EXPECT_EQ(r.value("DATA_MAX").toString(), oggi);
  EXPECT_EQ(r.value("PERIODO").toInt(), 1);
  EXPECT_EQ(r.value("STATO").toString(), "M");
  EXPECT_EQ(r.value("CATEG_SCAD").toString(), "T");
  // A list of pairs can repeat a field, which a JSON object could not do reliably. MINUTI is given
  // twice and the last value replaces the first.
  e = esegui({"visita", "NUOVOTICKET",
              R"([["ID_CLIENTE", 1], ["DATA_PREVISTA", "2025-06-10"], ["URGENZA", "03"],
                  ["ORE", 1], ["MINUTI", 45], ["MINUTI", 60], ["NOTE", "Perdita d'acqua"],
                  ["CATEGDESCR_SCAD", "MANUTENZIONE STRAORDINARIA"]])"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  r = e.json.value("righe").toArray()[0].toObject();
  EXPECT_EQ(r.value("ID_CLIENTE").toInt(), 1);
  EXPECT_EQ(r.value("DATA_MAX").toString(), "2025-06-15");  // "03": 5 days
  // One hour and 60 minutes make 2 hours. Had the earlier 45 been added too, the result would be
  // 2.75.
  EXPECT_DOUBLE_EQ(r.value("DURATA_PREV").toDouble(), 2);
  EXPECT_EQ(r.value("NOTE").toString(), "Perdita d'acqua");
  // The category code follows from the description set in the last pair, which turns the initial
  // "T" into "S". The year below follows from the planned date in the same way.
  EXPECT_EQ(r.value("CATEG_SCAD").toString(), "S");
  EXPECT_EQ(r.value("PERIODO_ANNO").toInt(), 2025);
}

// Both commands read the same two documents but treat the year differently: the totals leave out
// the offer of 2024, the comparison needs it as the quantity to measure the work against.
TEST_F(StrumentoManutenzioni, TotaliEConfrontoDellaCommessa) {
  // The offer has 5 hours and is dated 2024, the work report has 7 hours and is dated 2025.
  // Different years and quantities make it clear in each result which document was counted.
  for (const char* s :
       {"insert into CANTIERI (ID, PARENTID, CODICESTR, STATO, COMMITTENTE, DESCRIZIONE) values "
        "(12, 0, '12', 'A', 1, 'Villa')",
        "insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA, FLAG_SYS, DACOMMESSA) values "
        "('OFF', 'Offerta', 'PREVENTIVAZIONE', 'VEN', 'S')",
        "insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA, FLAG_SYS, DACOMMESSA) values "
        "('VER', 'Rapportino', 'LAVORO', 'BUO', 'S')",
        "insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, DATAEMISS, COMMESSA, CAUSALE) values (1, "
        "'OFF', 1, '2024-12-01', '12', 'VEN')",
        "insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, DATAEMISS, COMMESSA, CAUSALE) values (2, "
        "'VER', 2, '2025-02-01', '12', 'VER')",
        "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, QTA, UM, TOTPARZ, "
        "TOTCOSTO, CALCOLALO, STAMPALO, MOVMAG) values (1, 1, 1, 'O', 0, 5, 'H', 150, 100, 'S', "
        "'S', 'nessuno')",
        "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, QTA, UM, TOTPARZ, "
        "TOTCOSTO, CALCOLALO, STAMPALO, MOVMAG) values (2, 2, 1, 'O', 0, 7, 'H', 210, 140, 'S', "
        "'S', 'nessuno')"})
    sql(s);
  // An unknown filter name is rejected and not ignored, so a mistyped filter cannot pass for a
  // wider search.
  EXPECT_EQ(esegui({"totali-commessa", R"({"commessa":"12","colore":"rosso"})"}).codice, 2);
  EsitoStrumento e = esegui({"totali-commessa", R"({"commessa":"12","anno":"2025"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  QJsonArray righe = e.json.value("righe").toArray();
  // The one row left is that of the work report, because the year 2025 excludes the offer.
  ASSERT_EQ(righe.size(), 1);
  EXPECT_EQ(righe[0].toObject().value("DOCUMENTO").toString(), "Rapportino NR. 2 DEL 01/02/2025");
  EXPECT_DOUBLE_EQ(righe[0].toObject().value("QTA").toDouble(), 7);
  // A quote row with no stock movement and a sale causal is none of the four variants.
  e = esegui({"totali-commessa", R"({"commessa":"12","anno":"","tipi":["OFF"]})"});
  EXPECT_EQ(e.json.value("righe").toArray().size(), 0);
  // The year is empty here too, which means no limit on the year, so only the type filter decides.
  e = esegui({"totali-commessa", R"({"commessa":"12","anno":"","tipi":["VER"]})"});
  EXPECT_EQ(e.json.value("righe").toArray().size(), 1);
  e = esegui({"confronto-commessa", R"({"commessa":"12","anno":"2025"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  righe = e.json.value("righe").toArray();
  ASSERT_EQ(righe.size(), 1);
  const QJsonObject r = righe[0].toObject();
  EXPECT_EQ(r.value("GRUPPOMERC").toString(), "MANODOPERA");
  // Although the year is 2025, the offer of December 2024 is still counted, and its 5 hours stand
  // beside the 7 worked. The work exceeds the offer by 2 hours, and the row is marked as EXTRA.
  EXPECT_DOUBLE_EQ(r.value("TOTALEQTA_OFF").toDouble(), 5);
  EXPECT_DOUBLE_EQ(r.value("TOTALEQTA_VER").toDouble(), 7);
  EXPECT_EQ(r.value("EXTRA").toString(), "S");
}

}  // namespace
