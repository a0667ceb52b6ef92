// The deadlines of maintenance contracts on a real main database: the invoicing row and its
// next date, the renewal proposal, the ordinary visits of head plants and their operations
// (month ends, leap years, weekends, weeks begun in December), reruns, rows the user owns, the
// batch and a failing write.
#include <gtest/gtest.h>

#include "core/util/DatePeriodi.h"
#include "schema/defaults/RecordPredefiniti.h"
#include "jobs/ScadenzeManutenzione.h"
#include "jobs/ServiziManutenzioni.h"
#include "platform/dataset/MemTable.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

// One step of a series that has already started.
struct CasoPasso {
  const char* periodo;
  int k;
  // The start of the step, the visit date expected after it and the latest date expected with it.
  // The last two differ in how they treat weekends, so neither can be worked out from the other.
  QDate da, attesa, massima;
};

class Passo : public ::testing::TestWithParam<CasoPasso> {};

// Runs a single step from the case's date and checks the three values it changes: date, latest
// date and counter.
TEST_P(Passo, DataSuccessiva) {
  const CasoPasso& c = GetParam();
  PassoVisita p;
  p.data = c.da;
  // With primo false the step adds the period to the date given, instead of looking for the first
  // date of the series.
  p.primo = false;
  p.n = 4;
  ProssimaDataVisita({c.periodo, c.k, 10}, QDate(c.da.year(), 1, 1), p);
  EXPECT_EQ(p.data, c.attesa);
  EXPECT_EQ(p.massima, c.massima);
  // The counter starts at 4 and goes on to 5, even when the step crosses into a new year, as from
  // 30 November 2024 to 28 February 2025. A yearly step instead restarts it at 1. The QString is
  // needed to compare the text: == on two char pointers would compare addresses.
  EXPECT_EQ(p.n, QString(c.periodo) == "ANNO" ? 1 : 5);
}

// The latest date follows the unit. MESE gives the last day of the month reached and ANNO 31
// December. SETT gives the Saturday that closes the interval: from Monday 20 January 2025 with k =
// 2 it is 1 February, 12 days later. PA, EI and INV give 15 days after the unshifted day: 21 March
// 2027 is a Sunday, so the visit goes back to Friday 19th, but the latest date is 21 March plus
// 15, 5 April.
INSTANTIATE_TEST_SUITE_P(
    Casi, Passo,
    ::testing::Values(
        // The day is clamped to the month: 31 January gives the end of February.
        CasoPasso{"MESE", 1, {2025, 1, 31}, {2025, 2, 28}, {2025, 2, 28}},
        CasoPasso{"MESE", 1, {2024, 1, 31}, {2024, 2, 29}, {2024, 2, 29}},
        CasoPasso{"MESE", 1, {2025, 1, 29}, {2025, 2, 28}, {2025, 2, 28}},
        CasoPasso{"MESE", 1, {2025, 5, 31}, {2025, 6, 30}, {2025, 6, 30}},
        CasoPasso{"MESE", 3, {2024, 11, 30}, {2025, 2, 28}, {2025, 2, 28}},
        // Sunday 31 August goes back to Friday 29th; the latest date is not shifted.
        CasoPasso{"MESE", 1, {2025, 7, 31}, {2025, 8, 29}, {2025, 8, 31}},
        // A yearly step from 29 February lands on 28 February.
        CasoPasso{"ANNO", 1, {2024, 2, 29}, {2025, 2, 28}, {2025, 12, 31}},
        CasoPasso{"ANNO", 2, {2024, 2, 29}, {2026, 2, 27}, {2026, 12, 31}},
        CasoPasso{"SETT", 1, {2024, 12, 30}, {2025, 1, 6}, {2025, 1, 11}},
        CasoPasso{"SETT", 2, {2025, 1, 6}, {2025, 1, 20}, {2025, 2, 1}},
        CasoPasso{"PA", 1, {2026, 3, 20}, {2026, 9, 23}, {2026, 10, 8}},
        CasoPasso{"PA", 1, {2026, 9, 23}, {2027, 3, 19}, {2027, 4, 5}},
        CasoPasso{"EI", 1, {2025, 6, 23}, {2025, 12, 23}, {2026, 1, 7}},
        CasoPasso{"INV", 1, {2025, 12, 23}, {2026, 12, 23}, {2027, 1, 7}}));

// Three ways to have no next date: a zero third value, an unknown unit and a step of zero units.
// Each must give the end date of the series; a step of zero that returned the same date would
// never move a series forward.
TEST(Passo, SenzaProgrammazioneOUnitaIgnotaFinisceLaSerie) {
  for (const Frequenza& f : {Frequenza{"MESE", 1, 0}, Frequenza{"XYZ", 1, 10},
                             Frequenza{"MESE", 0, 120}}) {
    PassoVisita p;
    p.data = QDate(2025, 3, 3);
    p.primo = false;
    ProssimaDataVisita(f, QDate(2025, 1, 1), p);
    EXPECT_EQ(p.data, FineSerieVisite()) << f.periodo.toStdString();
  }
}

// Customer 1 (address 2) with contract 10 on head plant 100 (sub-plant 101).
class Scadenze : public ::testing::Test {
 protected:
  // Runs before each test, so every test can use the same ids again. The ASSERT stops the set-up
  // at once if the default records can't be written, since codes such as "2-1M" would then have no
  // frequency to refer to.
  void SetUp() override {
    // The frequencies and urgency levels the program's first start writes.
    ASSERT_TRUE(DoRecordPredefiniti(p.db()));
    InserisciSoggetto(p, 1, "Rossi");
    // Subject 2 is the address that Contratto and Impianto give to customer 1; any other customer
    // is used as its own address.
    InserisciSoggetto(p, 2, "Rossi sede", 1);
  }
  // Writes an active contract ('A'). The default for ultima is a null of type date, which is
  // stored as NULL and stands for a contract never invoiced. PROXFATT is left out of the insert,
  // so a test that reads it sees what the database holds without the generator.
  void Contratto(qint64 id, QDate inizio, QDate fine, const QString& frequenza = "1-1A",
                 QVariant ultima = QVariant(QMetaType(QMetaType::QDate)),
                 const QString& rinnovo = "TACITO", int preavviso = 30, qint64 cliente = 1) {
    p.sql("insert into CONTRATTI (PROGRESSIVO, STATO, CODICE, LIVELLO, DATA_INIZIO, DATA_FINE, "
          "CLIENTE, INDIRIZZO, FREQUENZA_FATT, ULT_FATT, TIPORINNOVO, GG_PREAVVISO_RINNOVO) "
          "values (?, 'A', ?, '1', ?, ?, ?, ?, ?, ?, ?, ?)",
          {id, "C" + QString::number(id), inizio, fine, cliente, cliente == 1 ? 2 : cliente,
           frequenza, ultima, rinnovo, preavviso});
  }
  // Passing the same id twice makes a head plant, with parent 0 and level 0. Otherwise the plant
  // is a level 1 child of capo, and CAPOFILAID ties it to that head.
  void Impianto(qint64 id, qint64 capo, const QString& frequenza, double durata = 1,
                qint64 cliente = 1) {
    p.sql("insert into IMPIANTI (ID, PARENTID, CAPOFILAID, LIVELLO, CODICESTR, MATRICOLA, "
          "DESCRIZIONE, CLIENTE, INDIRIZZO, FREQUENZA, DURATA) values (?, ?, ?, ?, ?, ?, ?, ?, "
          "?, ?, ?)",
          {id, id == capo ? 0 : capo, capo, id == capo ? 0 : 1, "IMP" + QString::number(id),
           "M" + QString::number(id), "Caldaia " + QString::number(id), cliente,
           cliente == 1 ? 2 : cliente, frequenza, durata});
  }
  // An operation has its own frequency and duration, apart from those of its plant, so it produces
  // a series of its own. Only the ordinary type yields visits.
  void Operazione(qint64 id, qint64 impianto, const QString& frequenza,
                  const QString& tipo = "ORDINARIA", double durata = 0.5) {
    p.sql("insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, DESCRIZIONE, FREQUENZA, DURATA, "
          "ORD_STRAORD) values (?, ?, ?, ?, ?, ?)",
          {id, impianto, "Pulizia " + QString::number(id), frequenza, durata, tipo});
  }
  // Tests link just the head plant: sub-plants and their operations are reached through it.
  void Collega(qint64 contratto, qint64 impianto) {
    p.sql("insert into CONTRATTI_IMPIANTI (ID_CONTRATTO, ID_IMPIANTO) values (?, ?)",
          {contratto, impianto});
  }
  // "n/year date max" of the category's rows of the contract (visits of the source given).
  QStringList Righe(qint64 contratto, const QString& categ = "M", qint64 impianto = -1,
                    qint64 operazione = -1) {
    // Rows come back in date order, with the id to settle equal dates, so tests can compare whole
    // lists.
    QStringList r;
    QSqlQuery q(p.db());
    q.prepare("select PERIODO, PERIODO_ANNO, DATA_PREVISTA, DATA_MAX, ID_IMPIANTO, ID_OPERAZIONE "
              "from SCADMANUT where ID_CONTRATTO = ? and CATEG_SCAD = ? order by DATA_PREVISTA, "
              "ID");
    q.addBindValue(contratto);
    q.addBindValue(categ);
    EXPECT_TRUE(q.exec());
    while (q.next()) {
      // A negative value turns a filter off, while 0 is a real value: operation 0 selects the
      // visits of the plant itself, as opposed to those of one of its operations.
      if (impianto >= 0 && q.value(4).toLongLong() != impianto) continue;
      if (operazione >= 0 && q.value(5).toLongLong() != operazione) continue;
      r << QString("%1/%2 %3 %4")
               .arg(q.value(0).toInt())
               .arg(q.value(1).toInt())
               .arg(q.value(2).toDate().toString(Qt::ISODate), q.value(3).toDate().toString(Qt::ISODate));
    }
    return r;
  }
  // The condition is joined to the query as it stands; the default one counts the rows of all
  // contracts and categories.
  int Conta(const QString& dove = "1 = 1") {
    return p.valore("select count(*) from SCADMANUT where " + dove).toInt();
  }
  // Must stay declared before g: members are built in the order of declaration, and g takes its
  // database from p.
  ProgrammaDM p;
  ScadenzeManutenzione g{p.db()};
};

// Each step starts from the shifted date, so the day drifts. Saturday 1 January can't go back to
// Friday without leaving the month, so it moves on to Monday 3rd, and February and March keep the
// 3rd. Sunday 3 April goes back to Friday 1st, and from then on the 1st is the base: Sunday 1 May
// becomes Monday 2nd.
TEST_F(Scadenze, MensileDaSabatoPrimoPortaIlGiornoSpostatoAvanti) {
  Contratto(10, {2022, 1, 1}, {2022, 12, 31});
  Impianto(100, 100, "2-1M", 1.5);
  Collega(10, 100);
  g.GeneraScadenzeImpianto(10, 100, -1, -1, -1);
  EXPECT_EQ(Righe(10),
            QStringList({"1/2022 2022-01-03 2022-01-31", "2/2022 2022-02-03 2022-02-28",
                         "3/2022 2022-03-03 2022-03-31", "4/2022 2022-04-01 2022-04-30",
                         "5/2022 2022-05-02 2022-05-31", "6/2022 2022-06-02 2022-06-30",
                         "7/2022 2022-07-01 2022-07-31", "8/2022 2022-08-01 2022-08-31",
                         "9/2022 2022-09-01 2022-09-30", "10/2022 2022-10-03 2022-10-31",
                         "11/2022 2022-11-03 2022-11-30", "12/2022 2022-12-02 2022-12-31"}));
  // The other columns of the first visit: head plant, customer and address are copied onto the
  // row, the state is 'I' and the assignment is empty, which is how a generated row that nobody
  // has touched looks.
  QSqlQuery q(p.db());
  ASSERT_TRUE(q.exec("select ID_CAPOIMPIANTO, ID_OPERAZIONE, ID_CLIENTE, ID_INDIRIZZO, STATO, "
                     "CATEGDESCR_SCAD, DESCRIZIONE, URGENZA, DURATA_PREV, ID_INCARICO from "
                     "SCADMANUT where PERIODO = 1"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toLongLong(), 100);
  EXPECT_EQ(q.value(1).toLongLong(), 0);
  EXPECT_EQ(q.value(2).toLongLong(), 1);
  EXPECT_EQ(q.value(3).toLongLong(), 2);
  EXPECT_EQ(q.value(4).toString().trimmed(), "I");
  EXPECT_EQ(q.value(5).toString(), "MANUTENZIONE ORDINARIA");
  EXPECT_EQ(q.value(6).toString(), "MANUTENZIONE ORDINARIA (GENERALE)");
  EXPECT_EQ(q.value(7).toString(), "00");
  EXPECT_DOUBLE_EQ(q.value(8).toDouble(), 1.5);
  EXPECT_EQ(q.value(9).toString(), "");
}

// The contract covers less than four months of 2026, yet both seasonal visits and all the weeks of
// the year are expected.
TEST_F(Scadenze, StagioniSettimaneEOperazioniDiSottoimpianti) {
  // Whole calendar years whatever the contract's days; the sub-plant's operation counts, the
  // extraordinary one, the one without frequency and the unknown code do not.
  Contratto(10, {2026, 3, 10}, {2026, 6, 30});
  Impianto(100, 100, "2-1PA");
  Impianto(101, 100, "");
  Operazione(500, 101, "2-1S");
  Operazione(501, 101, "2-1M", "STRAORDINARIA");
  Operazione(502, 100, "");
  Operazione(503, 100, "9-9ZZ");
  Operazione(504, 100, "0-1A");
  Collega(10, 100);
  g.GeneraScadenzeImpianto(10, 100, -1, -1, -1);
  // 21 March 2026 is a Saturday: Friday 20th, the latest date from the unshifted day.
  EXPECT_EQ(Righe(10, "M", 100, 0),
            QStringList({"1/2026 2026-03-20 2026-04-05", "2/2026 2026-09-23 2026-10-08"}));
  // The first week of 2026 starts on Monday 29 December 2025: that visit is of 2025.
  const QStringList settimane = Righe(10, "M", 101, 500);
  // An ASSERT, because the lines below index the list and would read outside it if it were empty.
  // From 29 December 2025, 52 steps of 7 days lead to 28 December 2026, so there are 53 visits.
  ASSERT_EQ(settimane.size(), 53);
  EXPECT_EQ(settimane.first(), "1/2025 2025-12-29 2026-01-03");
  EXPECT_EQ(settimane[1], "2/2026 2026-01-05 2026-01-10");
  EXPECT_EQ(settimane.last(), "53/2026 2026-12-28 2027-01-02");
  // 2 seasonal visits and 53 weekly ones: the total shows that none of the other four operations
  // wrote a row.
  EXPECT_EQ(Conta(), 55);
}

// Each plant lacks one condition: 100 has a monthly frequency but no link to the contract, 200 has
// the link but a frequency that schedules nothing.
TEST_F(Scadenze, SenzaCollegamentoOSenzaProgrammazioneNessunaVisita) {
  Contratto(10, {2025, 1, 1}, {2025, 12, 31});
  Impianto(100, 100, "2-1M");
  Impianto(200, 200, "0-1A");
  Collega(10, 200);
  g.GeneraScadenzeImpianto(10, 100, -1, -1, -1);
  g.GeneraScadenzeImpianto(10, 200, -1, -1, -1);
  EXPECT_EQ(Conta(), 0);
}

// A visit is rewritten only while its state is 'I' and it has no assignment. Either a value in
// ID_INCARICO or state 'M' is enough to keep the row as it is, and its number still counts as
// taken, so no second row is added for it.
TEST_F(Scadenze, RigenerareNonDuplicaENonToccaLeRigheDellUtente) {
  Contratto(10, {2025, 1, 1}, {2025, 12, 31});
  Impianto(100, 100, "2-3M", 2);
  Collega(10, 100);
  g.GeneraScadenzeImpianto(10, 100, -1, -1, -1);
  ASSERT_EQ(Conta(), 4);
  // Visit 2 assigned to the planner, visit 3 saved from the card, visit 4 still generated.
  p.sql("update SCADMANUT set ID_INCARICO = 'K1', DATA_PREVISTA = '2025-04-15' where PERIODO = 2");
  p.sql("update SCADMANUT set STATO = 'M', DATA_PREVISTA = '2025-07-20' where PERIODO = 3");
  p.sql("update SCADMANUT set DATA_PREVISTA = '2025-10-20' where PERIODO = 4");
  p.sql("update IMPIANTI set DURATA = 3 where ID = 100");
  g.GeneraScadenzeImpianto(10, 100, -1, -1, -1);
  EXPECT_EQ(Conta(), 4);
  EXPECT_EQ(Righe(10), QStringList({"1/2025 2025-01-01 2025-01-31", "2/2025 2025-04-15 2025-04-30",
                                    "3/2025 2025-07-20 2025-07-31", "4/2025 2025-10-01 2025-10-31"}));
  // The new duration reaches visits 1 and 4 only; the two rows owned by the user keep 2.
  EXPECT_EQ(Conta("DURATA_PREV = 3"), 2);
  EXPECT_EQ(p.valore("select ID_INCARICO from SCADMANUT where PERIODO = 2").toString(), "K1");
  // Only one occurrence asked: the others stay as they are.
  p.sql("update SCADMANUT set DATA_PREVISTA = '2025-01-09' where PERIODO = 1");
  p.sql("update SCADMANUT set DATA_PREVISTA = '2025-10-09' where PERIODO = 4");
  // The last argument limits the run to one occurrence, where -1 means all of them. Visit 1 could
  // be rewritten too, but keeps 9 January because only number 4 was asked for.
  g.GeneraScadenzeImpianto(10, 100, -1, -1, 4);
  EXPECT_EQ(Righe(10).first(), "1/2025 2025-01-09 2025-01-31");
  EXPECT_EQ(Righe(10).last(), "4/2025 2025-10-01 2025-10-31");
}

struct CasoFattura {
  // Becomes the ending of the test's name, so it must be unique and made of letters, digits or
  // underscores, as GoogleTest requires.
  const char* nome;
  const char* frequenza;
  QDate ultima;  // invalid: never invoiced
  QDate fine;
  QDate attesa;  // invalid: cleared
};

// Scadenze already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Fatturazione : public Scadenze, public ::testing::WithParamInterface<CasoFattura> {};

// The contract is both stored in the database and held in a record like the one a card edits. The
// generator must write the next date into the record and the matching invoicing row into
// SCADMANUT.
TEST_P(Fatturazione, ProssimaFatturaEScadenza) {
  const CasoFattura& c = GetParam();
  Contratto(10, {2024, 3, 5}, c.fine, c.frequenza,
            c.ultima.isValid() ? QVariant(c.ultima) : QVariant(QMetaType(QMetaType::QDate)));
  MemTable record;
  record.AggiungiCampo("PROGRESSIVO", TipoDato::Intero64);
  for (const char* d : {"ULT_FATT", "PROXFATT", "DATA_INIZIO", "DATA_FINE"})
    record.AggiungiCampo(d, TipoDato::Data);
  for (const char* t : {"FREQUENZA_FATT"}) record.AggiungiCampo(t, TipoDato::Testo, 50);
  record.AggiungiCampo("CLIENTE", TipoDato::Intero64);
  record.AggiungiCampo("INDIRIZZO", TipoDato::Intero64);
  ASSERT_TRUE(record.Open());
  ASSERT_TRUE(record.Append());
  record.SetValue("PROGRESSIVO", 10);
  record.SetValue("ULT_FATT", c.ultima.isValid() ? QVariant(c.ultima) : QVariant());
  // A date that no case expects, so the check fails if the generator leaves the field alone. In
  // the cases with no next invoice the field must be emptied, and an empty value reads back as an
  // invalid date, equal to the case's {}.
  record.SetValue("PROXFATT", QDate(2000, 1, 1));
  record.SetValue("DATA_INIZIO", QDate(2024, 3, 5));
  record.SetValue("DATA_FINE", c.fine);
  record.SetValue("FREQUENZA_FATT", c.frequenza);
  record.SetValue("CLIENTE", 1);
  record.SetValue("INDIRIZZO", 2);
  ASSERT_TRUE(record.Post());
  g.GeneraScadenzeFatturazioneContratti(&record, 10);
  // The record is left in edit mode for the card to post.
  EXPECT_EQ(record.State(), StatoDataSet::Modifica);
  EXPECT_EQ(record.Value("PROXFATT").toDate(), c.attesa);
  // An invoicing row is numbered by the month of its date, not by a counter, and its latest date
  // is the end of that month: 15 March 2026 gives "3/2026 2026-03-15 2026-03-31".
  if (c.attesa.isValid()) {
    EXPECT_EQ(Righe(10, "F"),
              QStringList(QString("%1/%2 %3 %4")
                              .arg(c.attesa.month())
                              .arg(c.attesa.year())
                              .arg(c.attesa.toString(Qt::ISODate),
                                   UltimoGiornoMese(c.attesa).toString(Qt::ISODate))));
  } else {
    EXPECT_EQ(Conta(), 0);
  }
}

// A contract never invoiced starts from its first day; otherwise the period is added to the last
// invoice, with the day clamped to the month. Unlike visits, invoices stay on weekends: 15 March
// and 31 May 2026 are both Sundays. In OltreLaFine the next date, 15 March 2026, falls after the
// end of the contract, 31 January, so there is none.
INSTANTIATE_TEST_SUITE_P(
    Casi, Fatturazione,
    ::testing::Values(
        CasoFattura{"MaiFatturato", "1-3M", {}, {2026, 12, 31}, {2024, 3, 5}},
        CasoFattura{"Trimestrale31Gennaio", "1-3M", {2025, 1, 31}, {2026, 12, 31}, {2025, 4, 30}},
        CasoFattura{"Semestrale", "1-6M", {2025, 9, 15}, {2026, 12, 31}, {2026, 3, 15}},
        CasoFattura{"Mensile30Gennaio", "1-1M", {2025, 1, 30}, {2026, 12, 31}, {2025, 2, 28}},
        CasoFattura{"Annuale29Febbraio", "1-1A", {2024, 2, 29}, {2026, 12, 31}, {2025, 2, 28}},
        CasoFattura{"Biennale", "1-2A", {2024, 5, 31}, {2026, 12, 31}, {2026, 5, 31}},
        CasoFattura{"OltreLaFine", "1-6M", {2025, 9, 15}, {2026, 1, 31}, {}},
        CasoFattura{"NessunaProgrammazione", "0-1A", {2025, 1, 10}, {2026, 12, 31}, {}},
        CasoFattura{"SenzaFrequenza", "", {2025, 1, 10}, {2026, 12, 31}, {}},
        CasoFattura{"FrequenzaIgnota", "7-7Q", {2025, 1, 10}, {2026, 12, 31}, {}}),
    [](const auto& i) { return std::string(i.param.nome); });

// A contract has one invoicing row, which moves from date to date. State 'M' doesn't hold it
// still, as it does for visits and renewals.
TEST_F(Scadenze, LaRigaDiFatturazioneSiSpostaELaDataFinaleNonLaTocca) {
  Contratto(10, {2024, 3, 5}, {2025, 6, 30}, "1-3M");
  g.GeneraScadenzeFatturazioneContratti(nullptr, 10);
  EXPECT_EQ(Righe(10, "F"), QStringList({"3/2024 2024-03-05 2024-03-31"}));
  // Read by itself, the contract keeps its stored date: only the row moves.
  p.sql("update SCADMANUT set STATO = 'M' where CATEG_SCAD = 'F'");
  p.sql("update CONTRATTI set ULT_FATT = '2025-01-31' where PROGRESSIVO = 10");
  g.GeneraScadenzeFatturazioneContratti(nullptr, 10);
  EXPECT_EQ(Righe(10, "F"), QStringList({"4/2025 2025-04-30 2025-04-30"}));
  // With no record passed, the computed date, 30 April 2025, goes to the SCADMANUT row only.
  EXPECT_EQ(p.valore("select PROXFATT from CONTRATTI").toDate(), QDate(2000, 1, 1));
  // Three months on is 30 July 2025, past the contract's end on 30 June. There is no new date to
  // write, and the existing row is neither moved nor deleted.
  p.sql("update CONTRATTI set ULT_FATT = '2025-04-30' where PROGRESSIVO = 10");
  g.GeneraScadenzeFatturazioneContratti(nullptr, 10);
  EXPECT_EQ(Righe(10, "F"), QStringList({"4/2025 2025-04-30 2025-04-30"}));
}

// The proposal is dated the days of notice before the end: 31 December less 60 days is 1 November,
// a Saturday, with no weekend shift. Its latest date is four days before the end.
TEST_F(Scadenze, RinnovoSoloSeNonTacitoENonRiscrittoDopoLaModifica) {
  Contratto(10, {2025, 1, 1}, {2025, 12, 31}, "1-1A", QVariant(QMetaType(QMetaType::QDate)),
            "TACITO");
  Contratto(11, {2025, 1, 1}, {2025, 12, 31}, "1-1A", QVariant(QMetaType(QMetaType::QDate)),
            "ESPLICITO", 60);
  g.GeneraScadenzeRinnovoContratti(10);
  g.GeneraScadenzeRinnovoContratti(11);
  EXPECT_TRUE(Righe(10, "R").isEmpty());
  EXPECT_EQ(Righe(11, "R"), QStringList({"1/2025 2025-11-01 2025-12-27"}));
  p.sql("update SCADMANUT set STATO = 'M' where CATEG_SCAD = 'R'");
  p.sql("update CONTRATTI set DATA_FINE = '2025-12-20' where PROGRESSIVO = 11");
  // Recalculated from the new end, 20 December, the row would move to 21 October; state 'M' keeps
  // it where it was.
  g.GeneraScadenzeRinnovoContratti(11);
  EXPECT_EQ(Righe(11, "R"), QStringList({"1/2025 2025-11-01 2025-12-27"}));
}

// Dates are relative to today because the batch takes only contracts that haven't ended. The end
// is a year ahead, so the contracts span two calendar years, and a visit every six months gives 2
// in each: 4 visits a contract.
TEST_F(Scadenze, IlRicalcoloPassaOgniContrattoAttivoUnaVolta) {
  const QDate fine = QDate::currentDate().addYears(1);
  const QDate inizio(QDate::currentDate().year(), 1, 1);
  Contratto(10, inizio, fine, "1-3M");
  Contratto(11, inizio, fine, "1-3M");
  Contratto(12, inizio, QDate::currentDate().addDays(-1), "1-3M");  // ended
  Impianto(100, 100, "2-6M");
  Impianto(110, 110, "2-6M");
  Collega(10, 100);
  Collega(11, 110);
  Collega(12, 110);
  IManutenzioniDM& m = p.dm().servizio<IManutenzioniDM>();
  EXPECT_EQ(m.CalcolaScadenzeManutenzione(0, 0, 0), 2);
  const int anni = fine.year() - inizio.year() + 1;
  EXPECT_EQ(Conta("CATEG_SCAD = 'M' and ID_CONTRATTO = 10"), 2 * anni);
  EXPECT_EQ(Conta("CATEG_SCAD = 'M' and ID_CONTRATTO = 11"), 2 * anni);
  EXPECT_EQ(Conta("ID_CONTRATTO = 12"), 0);
  EXPECT_EQ(Conta("CATEG_SCAD = 'F'"), 2);
  // One progress window serves the whole batch: its title is set when it opens on the first
  // contract, and its text then moves on to the second.
  ASSERT_EQ(p.interazione.avanzamenti.size(), 1);
  const auto& a = *p.interazione.avanzamenti[0];
  EXPECT_EQ(a.richiesta.titolo, "Elaborazione contratti (1 di 2)");
  EXPECT_TRUE(a.richiesta.annullabile);
  EXPECT_EQ(a.posizione, 2);
  EXPECT_EQ(a.testi.value(0), "Elaborazione contratti (2 di 2)");
  // A second run changes nothing; one restricted to a customer without contracts does nothing.
  EXPECT_EQ(m.CalcolaScadenzeManutenzione(0, 0, 0), 2);
  // Two contracts with 2 * anni visits each, plus one invoicing row each.
  EXPECT_EQ(Conta(), 4 * anni + 2);
  EXPECT_EQ(m.CalcolaScadenzeManutenzione(0, 2, 0), 0);
  EXPECT_EQ(m.CalcolaScadenzeManutenzione(11, 0, 0), 1);
  // Cancelled at once: no contract.
  p.interazione.annullaAllaPosizione = 0;
  EXPECT_EQ(m.CalcolaScadenzeManutenzione(0, 0, 0), 0);
}

TEST_F(Scadenze, UnErroreDelDatabaseAnnullaLeRigheDelContratto) {
  Contratto(10, {2025, 1, 1}, {2025, 12, 31}, "1-3M");
  Impianto(100, 100, "2-1M");
  Collega(10, 100);
  // The trigger refuses the seventh monthly visit, when the earlier ones have already been
  // inserted. The invoicing row is numbered by its month, January here, so it doesn't set the
  // trigger off.
  p.sql("create exception VISITA_RIFIUTATA 'visita rifiutata'");
  p.sql("create trigger SCADMANUT_RIFIUTA for SCADMANUT active before insert position 5 as "
        "begin if (new.PERIODO = 7) then exception VISITA_RIFIUTATA; end");
  try {
    p.dm().servizio<IManutenzioniDM>().GeneraScadenzeContratto(nullptr, 10);
    // Without this the test would pass if no exception were thrown.
    ADD_FAILURE() << "no error";
  } catch (const ErroreDati& e) {
    EXPECT_TRUE(e.testo().contains("visita rifiutata")) << e.testo().toStdString();
  }
  // Counts every category: neither the first six visits nor the invoicing row may remain.
  EXPECT_EQ(Conta(), 0);
}

// Contract 10 has only four visits a year, so it never reaches number 7 and completes; contract
// 11, monthly, fails there. The error still reaches the caller, but the rows of the contract
// already finished stay.
TEST_F(Scadenze, NelRicalcoloUnErroreAnnullaSoloIlContrattoCheFallisce) {
  const QDate inizio(QDate::currentDate().year(), 1, 1), fine = inizio.addYears(1).addDays(-1);
  Contratto(10, inizio, fine, "1-3M");
  Contratto(11, inizio, fine, "1-3M");
  Impianto(100, 100, "2-3M");
  Impianto(110, 110, "2-1M");
  Collega(10, 100);
  Collega(11, 110);
  p.sql("create exception VISITA_RIFIUTATA 'visita rifiutata'");
  p.sql("create trigger SCADMANUT_RIFIUTA for SCADMANUT active before insert position 5 as "
        "begin if (new.PERIODO = 7) then exception VISITA_RIFIUTATA; end");
  EXPECT_THROW(p.dm().servizio<IManutenzioniDM>().CalcolaScadenzeManutenzione(0, 0, 0),
               ErroreDati);
  // Four visits and the invoicing row.
  EXPECT_EQ(Conta("ID_CONTRATTO = 10"), 5);
  EXPECT_EQ(Conta("ID_CONTRATTO = 11"), 0);
}

}  // namespace
