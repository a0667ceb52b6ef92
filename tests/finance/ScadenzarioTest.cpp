// The deadlines list's engine on a real main database: filters and totals, the reload's cursor,
// the user's filter, the batch commands on deadlines, cumulative payments, unpaid effects,
// marking paid and rounding, reminders and the cash-flow table.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "finance/scadenze/Scadenzario.h"
#include "platform/Excel.h"
#include "tests/finance/SupportoScadenze.h"

namespace {

using orv::Scadenzario;
using orv::test::BaseScadenze;
using orv::test::DatiScadenza;

// The dialogs' answers: a value given, or nothing (cancelled).
struct Risposte : orv::DomandeScadenze {
  // The default differs from the fixture's today, 10 March 2024, so a stored date tells whether
  // the command took the dialog's answer or its own idea of today. Resetting it stands for a
  // cancelled dialog.
  std::optional<QDate> data = QDate(2024, 3, 20);
  // Left empty, these two accept whatever the command proposes; they cannot express a cancelled
  // dialog, since the methods below fall back to the proposal.
  std::optional<QString> descrizione, conto;
  // The two amounts behave differently when empty: importo accepts the proposed amount, while
  // spese cancels the dialog.
  std::optional<double> importo, spese = 0.0;
  // Captions in the order the questions came, so a test can check the sequence as well as the
  // answers.
  QStringList chieste;
  QString descrizioneProposta;
  // Stays at -1 until Importo is called, which keeps "never asked" apart from a proposal of zero.
  double importoProposto = -1;

  // Ignores the proposed date and returns the field as it is; an empty field reaches the command
  // as a cancellation.
  std::optional<QDate> Data(const QString& c, const QDate&) override {
    chieste << c;
    return data;
  }
  // Keeps the proposal before answering, so a test can check the suggested text even when it
  // overrides the answer.
  std::optional<QString> Descrizione(const QString& c, const QString& p) override {
    chieste << c;
    descrizioneProposta = p;
    return descrizione ? descrizione : std::optional<QString>(p);
  }
  std::optional<QString> Conto(const QString& c, const QStringList&, const QStringList&,
                               const QString& p) override {
    chieste << c;
    return conto ? conto : std::optional<QString>(p);
  }
  // The proposal is stored whichever amount is returned: with importo at 500 and a proposal of
  // 600, the command gets 500 and the test can still check 600.
  std::optional<double> Importo(const QString& c, double p) override {
    chieste << c;
    importoProposto = p;
    return importo ? importo : std::optional<double>(p);
  }
  std::optional<double> Spese(const QString& c, double) override {
    chieste << c;
    return spese;
  }
};

// Joins the database helpers of BaseScadenze with the engine under test. Being a base class,
// BaseScadenze is built before the member s and destroyed after it, so the data module that s
// receives from p outlives it.
class ScadenzarioTest : public ::testing::Test, public BaseScadenze {
 protected:
  // Today is fixed on both the list and its batch panel, so nothing depends on the day the tests
  // run; the reminder letter's "10 Marzo 2024" comes from here. The two accounts inserted next are
  // the ones the later tests expect in payments and in the cash-flow rows.
  ScadenzarioTest() : s(p.dm()) {
    s.oggi = QDate(2024, 3, 10);
    s.riba.oggi = s.oggi;
    s.riba.DataDalRiba = QDate(2024, 1, 1);
    s.Inizializza(0, "", 0, true);
    conto("BANCA1", "03069", "09606", "IT60X0542811101000000123456", true, "BANCA UNO");
    conto("CASSA", "", "", "", true, "CASSA");
    p.sql("update BAPP set CASSA='S' where CODICE='CASSA'");
  }
  // Rows written by SQL reach the list through this reload, so tests call it after inserting or
  // deleting. The ASSERT leaves just this helper: after a failed load the calling test carries on
  // and its own checks fail too.
  void carica() {
    QString e;
    ASSERT_TRUE(s.PreparaQuery(&e)) << e.toStdString();
  }
  // Returns trimmed text, so padded character columns compare cleanly and counts are checked as
  // strings such as "2".
  QString val(const QString& sql, const QVariantList& v = {}) {
    return p.valore(sql, v).toString().trimmed();
  }
  // One string per payment, as amount, PRP, description and account, for example
  // "100.00|A||BANCA1" when the description is empty. Ordering by PROGRESSIVO puts the newest
  // payment last, which the tests rely on when they read last() or check that a reversal precedes
  // a collection.
  QStringList pagamenti(qint64 id) {
    QStringList r;
    QSqlQuery q(p.db());
    q.prepare("select IMPORTO, PRP, trim(DESCR1), trim(CCINTERESSATO), NEWSCADENZARITENUTA from "
              "PAGRISC where RIFSCADENZE=? order by PROGRESSIVO");
    q.addBindValue(id);
    q.exec();
    while (q.next())
      r << QStringList{QString::number(q.value(0).toDouble(), 'f', 2), q.value(1).toString().trimmed(), q.value(2).toString(),
                       q.value(3).toString()}
               .join('|');
    return r;
  }
  // Paid total, payment state and batch column in one string, such as "50.00|P|20240301_001". The
  // joining is done in SQL, where a null operand makes the whole result null, so one null column
  // would give an empty string here.
  QString stato(qint64 id) {
    return val("select TOTPAGATO || '|' || trim(STATOPAG) || '|' || trim(PAGCONRIBA) from SCADENZE "
               "where PROGRESSIVO=?",
               {id});
  }
  // Records a payment straight in the table, bypassing the commands under test, with a fixed date
  // and account BANCA1. A negative or excessive amount is not checked, which lets a test overpay a
  // deadline on purpose.
  void paga(qint64 id, double importo, const QString& prp = "R", const QString& riba = "") {
    p.sql("insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, PRP, DATAPAGRISC, IMPORTO, "
          "PAGCONRIBA, CCINTERESSATO) values (gen_id(GEN_PAGRISC_ID, 1), ?, 0, ?, '2024-03-01', ?, ?, 'BANCA1')",
          {id, prp, importo, riba});
    // Brings the deadline in line with its payments: after 50 paid on a deadline of 200, stato
    // gives 50.00 and P. The commands under test look at that state, so the insert alone would not
    // be enough setup.
    p.dm().CalcolaTotaliSuScadenza(id, nullptr);
  }

  Scadenzario s;
};

// Deadlines 1 and 2 are receivable, 3 is payable with 30 of its 80 already paid, so it weighs 50
// in the balance, and 4 falls in April, outside the period in force when perData is set.
TEST_F(ScadenzarioTest, FiltriTotaliESegno) {
  scadenza({.id = 1, .importo = 50});
  scadenza({.id = 2, .importo = 150});
  scadenza({.id = 3, .tipo = "P", .importo = 80, .pagato = 30, .stato = "P"});
  scadenza({.id = 4, .importo = 70, .data = QDate(2024, 4, 2)});
  // The balance is expected without its sign, which segno carries: 50 owed is saldo 50 with segno
  // -1. A zero balance also has segno -1.
  struct Caso {
    bool attive, passive, perData;
    const char *da, *a;
    int righe;
    double saldo;
    int segno;
  };
  // The first case gives 50 + 150 - 50 = 150. An empty limit beside a filled one counts as zero
  // and reversed limits are swapped, so "100" with nothing means 0 to 100 and finds the 50 and the
  // 80, balance 0. From "200" to "60" it finds 150 and 80, balance 100: the full amount is
  // compared, not the residual 50. "abc" sets no limit. Without the period, the receivables add up
  // to 50 + 150 + 70 = 270.
  const Caso casi[] = {
      {true, true, true, "", "", 3, 150, 1},       {false, false, true, "", "", 0, 0, -1},
      {true, true, true, "100", "", 2, 0, -1},     {true, true, true, "", "100", 2, 0, -1},
      {true, true, true, "200", "60", 2, 100, 1},  {true, false, false, "", "", 3, 270, 1},
      {false, true, true, "abc", "", 1, 50, -1},
  };
  for (const Caso& c : casi) {
    s.filtri.attive = c.attive;
    s.filtri.passive = c.passive;
    s.filtri.perData = c.perData;
    s.filtri.importoDa = c.da;
    s.filtri.importoA = c.a;
    carica();
    const orv::TotaliScadenze t = s.CalcolaTotali();
    EXPECT_EQ(s.TScad.RecordCount(), c.righe) << c.da << "-" << c.a << " " << c.attive << c.passive;
    EXPECT_DOUBLE_EQ(t.SALDOFIN, c.saldo) << c.da << "-" << c.a;
    EXPECT_EQ(t.SEGNOFIN, c.segno) << c.da << "-" << c.a;
    // The in-memory totals table must carry the same sign as the returned structure, as both come
    // from the one calculation.
    EXPECT_EQ(s.TMemTotali.Value("SEGNOFIN").toInt(), c.segno);
    EXPECT_DOUBLE_EQ(t.TOTRA + t.TOTRP, 0.0);
  }
}

// Covers the three outcomes of a reload: the current deadline is still there and is found again,
// it has gone and the next one takes its place, or it was the last and the cursor falls back to
// the one before. The dates rise with the ids, so "next" means the same by date and by id.
TEST_F(ScadenzarioTest, LaRicaricaTornaSullaStessaScadenza) {
  for (int i = 1; i <= 4; ++i) scadenza({.id = i, .data = QDate(2024, 3, i)});
  carica();
  ASSERT_TRUE(s.PosizionaSu(2));
  carica();
  EXPECT_EQ(s.Corrente(), 2);
  // Deleting behind the list's back leaves its loaded rows untouched; the reload is what discovers
  // that deadline 2 is gone and moves on to 3.
  p.sql("delete from SCADENZE where PROGRESSIVO=2");
  carica();
  EXPECT_EQ(s.Corrente(), 3);
  ASSERT_TRUE(s.PosizionaSu(4));
  // Deadline 4 is the last row, so there is no following one and the expected position is 3 again,
  // this time reached backwards.
  p.sql("delete from SCADENZE where PROGRESSIVO=4");
  carica();
  EXPECT_EQ(s.Corrente(), 3);
}

// The user's filter is a piece of SQL condition added to the list's query, with S as the alias of
// the deadlines. Of 50 and 150 the first condition keeps just the 150.
TEST_F(ScadenzarioTest, FiltroUtenteControllato) {
  scadenza({.id = 1, .importo = 50});
  scadenza({.id = 2, .importo = 150});
  // The user's record is replaced by one holding this single field, so no other setting of the
  // user takes part.
  p.dm().QUtente = QSqlRecord();
  QSqlField f("FILTRO_SCA", QMetaType(QMetaType::QString));
  f.setValue("S.IMPORTO>100");
  p.dm().QUtente.append(f);
  carica();
  EXPECT_EQ(s.TScad.RecordCount(), 1);
  // A condition carrying a second statement must make PreparaQuery fail with a message naming the
  // field. The count afterwards proves that the delete did not run: both deadlines are still
  // there.
  p.dm().QUtente.setValue("FILTRO_SCA", "1=1; delete from SCADENZE");
  QString e;
  EXPECT_FALSE(s.PreparaQuery(&e));
  EXPECT_TRUE(e.contains("FILTRO_SCA")) << e.toStdString();
  EXPECT_EQ(val("select count(*) from SCADENZE"), "2");
}

// Fissa picks its action by number: 1 puts deadlines in the panel's current batch, while 2, 3 and
// 4 write R, D and B in the same column. The four deadlines are one that qualifies and three that
// must be refused, each for its own reason.
TEST_F(ScadenzarioTest, IncludereInDistintaRifiutaPassivePagateOGiaInDistinta) {
  distinta("20240301_001", "BANCA1", 5);
  distinta("20240301_002", "BANCA1", 6);
  scadenza({.id = 1});
  scadenza({.id = 2, .tipo = "P"});
  scadenza({.id = 3, .pagato = 100, .stato = "T"});
  scadenza({.id = 4, .pagconriba = "20240301_002"});
  carica();
  // No batch in the panel.
  s.Seleziona(QList<qint64>{1});
  EXPECT_FALSE(s.Fissa(1));
  EXPECT_EQ(p.interazione.testi().last(), QString::fromUtf8(orv::MsgNessunaDistinta));
  ASSERT_TRUE(s.riba.PreparaQueryRiba());
  ASSERT_TRUE(s.riba.PosizionaSu("20240301_001"));
  // One unsuitable deadline stops the whole command. Deadline 1 would qualify, yet the count below
  // stays 0 because nothing is written when any of the selected ones is refused.
  s.Seleziona(QList<qint64>{1, 2, 3, 4});
  EXPECT_FALSE(s.Fissa(1));
  const QString m = p.interazione.testi().last();
  EXPECT_TRUE(m.contains("scadenza passiva") && m.contains("già pagata") &&
              m.contains("già nella distinta \"20240301_002\""))
      << m.toStdString();
  // The message must list refused deadlines alone: a line for deadline 1 would end in a colon with
  // no reason after it.
  EXPECT_FALSE(m.contains("Rata 1 (ROSSI SRL) del 15/03/2024: \r")) << m.toStdString();
  EXPECT_EQ(val("select count(*) from SCADENZE where PAGCONRIBA='20240301_001'"), "0");
  s.Seleziona(QList<qint64>{1});
  // The scripted answers are button codes: 100 goes ahead and 101, used further down, declines.
  // They are queued before the call because the command asks while it runs.
  p.interazione.risposte = {100};
  ASSERT_TRUE(s.Fissa(1));
  EXPECT_EQ(p.interazione.messaggi.last().testo,
            "Attenzione, le scadenze nr. 1 selezionate verranno associate alla distinta Ri.Ba.: "
            "\r\"20240301_001\"\rSi desidera procedere?");
  // Entering a batch also copies the batch's bank to the deadline, so both columns change
  // together.
  EXPECT_EQ(val("select trim(PAGCONRIBA) || '|' || trim(BANCA_INTERNA) from SCADENZE where PROGRESSIVO=1"),
            "20240301_001|BANCA1");
  // There is no reload between the command and these checks: the list row and the batch total must
  // already be up to date, 100 being the amount of the one deadline included.
  ASSERT_TRUE(s.PosizionaSu(1));
  EXPECT_EQ(s.TScad.Value("PAGCONRIBA").toString(), "20240301_001");
  EXPECT_DOUBLE_EQ(s.riba.TRiba.Value("TOTALEIMPORTI").toDouble(), 100.0);
  // The other modes, with nothing selected, act on the current deadline.
  struct Caso {
    int tag;
    const char* atteso;
  };
  for (const Caso c : {Caso{2, "R"}, {3, "D"}, {4, "B"}}) {
    // With a plain number Seleziona takes a mode, not an id: 0 selects all the rows and 1 clears
    // the selection. The pair therefore ends with nothing selected, whatever was selected before.
    s.Seleziona(0);
    s.Seleziona(1);
    // Deadline 2 is the payable one that the batch refused above; these modes accept it, and each
    // round overwrites the value left by the previous one.
    ASSERT_TRUE(s.PosizionaSu(2));
    p.interazione.risposte = {100};
    ASSERT_TRUE(s.Fissa(c.tag));
    EXPECT_TRUE(p.interazione.messaggi.last().testo.contains("Attenzione, le nr. 1 scadenze"));
    EXPECT_EQ(val("select trim(PAGCONRIBA) from SCADENZE where PROGRESSIVO=2"), c.atteso);
  }
  // A declined question must leave FISSATA at N and make the command return false.
  p.interazione.risposte = {101};
  EXPECT_FALSE(s.Fissa(0));
  EXPECT_EQ(val("select FISSATA from SCADENZE where PROGRESSIVO=2"), "N");
}

// A batch of more deadlines than one statement of the list's copy takes: every row, in the
// database and in the list, reaches the batch; a deadline the list does not show stays out.
TEST_F(ScadenzarioTest, DistintaDiMoltiEffettiLiPortaTutti) {
  distinta("20240301_001", "BANCA1", 5);
  constexpr int n = 1201;
  // Dates cycle through 1 to 28 March, so the 29th deadline is on 1 March again and all of them
  // stay inside the list's period.
  for (int k = 0; k < n; ++k) scadenza({.data = QDate(2024, 3, 1).addDays(k % 28)});
  // Dated 15 May, so it is in the table but not in the list; the record count checked next
  // confirms that it was left out.
  const qint64 fuori = scadenza({.data = QDate(2024, 5, 15)});
  carica();
  ASSERT_EQ(s.TScad.RecordCount(), n);
  ASSERT_TRUE(s.riba.PreparaQueryRiba());
  ASSERT_TRUE(s.riba.PosizionaSu("20240301_001"));
  s.Seleziona(0);
  p.interazione.risposte = {100};
  ASSERT_TRUE(s.Fissa(1));
  EXPECT_EQ(val("select count(*) from SCADENZE where PAGCONRIBA='20240301_001' and BANCA_INTERNA='BANCA1'"),
            QString::number(n));
  // The untouched state of a new deadline: nothing paid, N, and R in the batch column.
  EXPECT_EQ(stato(fuori), "0.00|N|R");
  int nellaLista = 0;
  // Reads the list's own rows by number, since the count made in the database would not reveal a
  // row that the list failed to update.
  for (int r = 0; r < s.TScad.RecordCount(); ++r)
    nellaLista += s.TScad.ValoreRiga(r, s.TScad.FindField("PAGCONRIBA")).toString() == "20240301_001" &&
                  s.TScad.ValoreRiga(r, s.TScad.FindField("BANCA_INTERNA")).toString() == "BANCA1";
  EXPECT_EQ(nellaLista, n);
  // The panel total has to cover the whole batch: 1201 deadlines of 100 make 120100.
  EXPECT_DOUBLE_EQ(s.riba.TRiba.Value("TOTALEIMPORTI").toDouble(), 100.0 * n);
}

// A selection by ids over more rows than one statement of the list's copy takes: exactly the
// ids listed end up selected (any earlier selection cleared, an id the list does not show left
// out), and the list stays on its current deadline with its tag as it was.
TEST_F(ScadenzarioTest, SelezionePerIdSuMolteScadenze) {
  constexpr int n = 1201;
  QList<qint64> tutte;
  for (int k = 0; k < n; ++k) tutte << scadenza({.data = QDate(2024, 3, 1).addDays(k % 28)});
  carica();
  ASSERT_EQ(s.TScad.RecordCount(), n);
  QList<qint64> alterne, ultime;
  // Even positions from 0 to 1200, so 601 ids scattered over the list; the next loop takes
  // positions 601 to 1200, a solid block of 600.
  for (int k = 0; k < n; k += 2) alterne << tutte[k];
  for (int k = n - 600; k < n; ++k) ultime << tutte[k];
  // Far above the last id inserted, so it matches no deadline in the list or in the table.
  const qint64 assente = tutte.last() + 1000;
  struct Caso {
    const char* nome;
    QList<qint64> ids, attese;
  };
  const Caso casi[] = {
      {"every other one", alterne, alterne},
      {"the last 600 and one the list does not show", ultime + QList<qint64>{assente}, ultime},
      {"none", {}, {}},
  };
  // Starting with everything selected makes each case prove that unlisted rows are cleared; the
  // empty list must then leave nothing selected.
  s.Seleziona(0);
  ASSERT_TRUE(s.PosizionaSu(tutte[700]));
  const int tag = s.TScad.Tag;
  for (const Caso& c : casi) {
    s.Seleziona(c.ids);
    QList<qint64> selezionate = s.Selezionati(), attese = c.attese;
    // Both sides are sorted because ids follow insertion while the dates repeat every 28 rows, so
    // the list may return the selection in another order.
    std::sort(selezionate.begin(), selezionate.end());
    std::sort(attese.begin(), attese.end());
    EXPECT_EQ(selezionate, attese) << c.nome;
    EXPECT_EQ(s.Corrente(), tutte[700]) << c.nome;
    EXPECT_EQ(s.TScad.Tag, tag) << c.nome;
  }
}

// Deadline 1 is unpaid and gets collected for 100 on the batch's collection account. Deadline 2
// already has 50 of its 200, so it is skipped, reported in saltate and left exactly as it was.
TEST_F(ScadenzarioTest, IncassaLaDistintaSaltandoLeScadenzeConPagamenti) {
  distinta("20240301_001", "BANCA1", 5, QDate(2024, 3, 1), "BANCA1");
  scadenza({.id = 1, .pagconriba = "20240301_001"});
  scadenza({.id = 2, .importo = 200, .pagconriba = "20240301_001"});
  paga(2, 50, "R", "20240301_001");
  carica();
  ASSERT_TRUE(s.riba.PreparaQueryRiba());
  QList<qint64> saltate;
  p.interazione.risposte = {100};
  ASSERT_TRUE(s.IncassaDistintaCorrente(&saltate));
  EXPECT_EQ(saltate, QList<qint64>{2});
  EXPECT_TRUE(p.interazione.testi().last().contains("Non incassate perché hanno già un pagamento"));
  EXPECT_EQ(stato(1), "100.00|T|20240301_001");
  EXPECT_EQ(pagamenti(1), QStringList{"100.00|R|Riscossione RiBa \"20240301_001\"|BANCA1"});
  EXPECT_EQ(stato(2), "50.00|P|20240301_001");
  // Without a collection account nothing is asked.
  p.sql("update RIBAT set CCINCASSO=null");
  // The panel is loaded again so that the account just cleared by SQL is seen as missing. No
  // answer is queued for the refusal that follows.
  ASSERT_TRUE(s.riba.PreparaQueryRiba());
  EXPECT_FALSE(s.IncassaDistintaCorrente());
  EXPECT_EQ(p.interazione.testi().last(), QString::fromUtf8(orv::MsgContoIncassoMancante));
}

// The total entered is shared out in date order, each deadline taking at most its own amount. With
// 500 over 100, 200 and 300, the first two are filled and the last gets the remaining 200.
TEST_F(ScadenzarioTest, AccorpatoQuoteInOrdineEUnGruppo) {
  struct Caso {
    double totale;
    QStringList attesi;
  };
  const Caso casi[] = {{600, {"100.00", "200.00", "300.00"}}, {500, {"100.00", "200.00", "200.00"}}};
  qint64 base = 10;
  // A row already using group number -7. The first new group must go below it, hence the limit of
  // -8 checked later, and the final count of 3 is this number plus one for each of the two cases.
  p.sql("insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, PRP, IMPORTO, NEWSCADENZARITENUTA) "
        "values (9999, 1, 0, 'R', 0, -7)");
  for (const Caso& c : casi) {
    QList<qint64> ids;
    for (int i = 1; i <= 3; ++i)
      ids << scadenza({.id = base + i, .importo = 100.0 * i, .data = QDate(2024, 3, i),
                       .numdoc = QString("FAT %1").arg(i), .modopag = i == 2 ? "banca" : "cassa"});
    // The first case uses ids 11 to 13 and the second 21 to 23, so the earlier, already paid
    // deadlines cannot clash with the new ones.
    base += 10;
    carica();
    s.Seleziona(ids);
    ASSERT_TRUE(s.AccorpatoOfferto());
    Risposte r;
    r.importo = c.totale;
    ASSERT_TRUE(s.Accorpato(r, ids)) << p.interazione.testi().join('|').toStdString();
    EXPECT_EQ(r.descrizioneProposta, "Incasso accorpato ");
    // The proposal is the sum of the selected amounts, 100 + 200 + 300, in both cases; the answer
    // of 500 replaces it only afterwards.
    EXPECT_DOUBLE_EQ(r.importoProposto, 600.0);
    QStringList importi;
    QSet<qint64> gruppi;
    for (qint64 id : ids) {
      QSqlQuery q(p.db());
      q.prepare("select IMPORTO, NEWSCADENZARITENUTA, MODOPAG, DESCR2 from PAGRISC where RIFSCADENZE=?");
      q.addBindValue(id);
      ASSERT_TRUE(q.exec());
      ASSERT_TRUE(q.next());
      importi << QString::number(q.value(0).toDouble(), 'f', 2);
      gruppi << q.value(1).toLongLong();
      // Each payment names all the documents of the group, not just its own, so any one of them
      // leads to the others.
      EXPECT_EQ(q.value(3).toString().trimmed(), "Rif. FAT 1  FAT 2  FAT 3");
    }
    EXPECT_EQ(importi, c.attesi);
    ASSERT_EQ(gruppi.size(), 1);
    EXPECT_LE(*gruppi.begin(), -8);
    EXPECT_EQ(r.chieste, (QStringList{"Data operazione: ", "Descr. operazione", "Conto appoggio",
                                      "Importo totale (escl. spese) ", "Spese"}));
  }
  // Two groups never share a number.
  EXPECT_EQ(val("select count(distinct NEWSCADENZARITENUTA) from PAGRISC where NEWSCADENZARITENUTA<0"), "3");
}

// A customer and a supplier that belong to the same company can be settled together. 1000 to
// receive less 400 to pay proposes 600, and being positive it is described as a collection; both
// deadlines are still closed for their full amounts.
TEST_F(ScadenzarioTest, AccorpatoClienteEFornitoreDellaStessaDitta) {
  const qint64 a = scadenza({.importo = 1000, .soggetto = 9});
  const qint64 f = scadenza({.tipo = "P", .importo = 400, .soggetto = 10});
  carica();
  s.Seleziona(QList<qint64>{a, f});
  ASSERT_TRUE(s.AccorpatoOfferto());
  Risposte r;
  r.conto = "BANCA1";
  ASSERT_TRUE(s.Accorpato(r));
  EXPECT_EQ(r.descrizioneProposta, "Incasso accorpato ");
  EXPECT_DOUBLE_EQ(r.importoProposto, 600.0);
  EXPECT_EQ(stato(a), "1000.00|T|R");
  EXPECT_EQ(stato(f), "400.00|T|R");
  // A single group number ties the receipt to the payment although they belong to different
  // subjects.
  EXPECT_EQ(val("select count(distinct NEWSCADENZARITENUTA) from PAGRISC where RIFSCADENZE in (?, ?)", {a, f}), "1");
  EXPECT_EQ(val("select trim(MODOPAG) from PAGRISC where RIFSCADENZE=?", {f}), "banca");
  // A cancelled dialog writes nothing.
  const qint64 b = scadenza({.importo = 10});
  const qint64 c = scadenza({.importo = 20});
  carica();
  s.Seleziona(QList<qint64>{b, c});
  Risposte annulla;
  // Expenses are the last question, so this cancels after all the others were answered, the latest
  // moment at which nothing may yet have been written.
  annulla.spese.reset();
  EXPECT_FALSE(s.Accorpato(annulla));
  EXPECT_EQ(val("select count(*) from PAGRISC where RIFSCADENZE in (?, ?)", {b, c}), "0");
}

// Deadline ok was collected through a batch, while d was paid without one. Only the first can be
// turned into an unpaid effect; for d the command fails and leaves its single payment alone.
TEST_F(ScadenzarioTest, InsolutoSoloSuEffettiIncassatiDaDistinta) {
  distinta("20240301_001", "BANCA1", 5);
  const qint64 ok = scadenza({.pagconriba = "20240301_001"});
  paga(ok, 100, "R", "20240301_001");
  const qint64 d = scadenza({.pagconriba = "D"});
  paga(d, 100);
  carica();
  s.Seleziona(QList<qint64>{d});
  p.interazione.risposte = {100};
  Risposte r;
  EXPECT_FALSE(s.Insoluto(r));
  EXPECT_EQ(p.interazione.testi().last(), QString::fromUtf8(orv::MsgInsolutiNonRegistrati));
  EXPECT_EQ(stato(d), "100.00|T|D");
  EXPECT_EQ(pagamenti(d).size(), 1);
  s.Seleziona(QList<qint64>{ok});
  p.interazione.risposte = {100};
  r.spese = 7.5;
  ASSERT_TRUE(s.Insoluto(r)) << p.interazione.testi().join('|').toStdString();
  // The reversal of -100 brings the paid total back to 0. The deadline leaves the batch and gets
  // B, whereas the reversal row keeps the batch number, and the batch itself is flagged as having
  // an unpaid effect.
  EXPECT_EQ(stato(ok), "0.00|I|B");
  EXPECT_EQ(pagamenti(ok).last(), "-100.00|R|INSOLUTO su RiBa \"20240301_001\"|CASSA");
  EXPECT_EQ(val("select SPESE || '|' || trim(PAGCONRIBA) from PAGRISC where IMPORTO<0 and RIFSCADENZE=?", {ok}),
            "7.50|20240301_001");
  EXPECT_EQ(val("select INSOLUTA from RIBAT where PROGRESSIVO=5"), "S");
  ASSERT_TRUE(s.PosizionaSu(ok));
  EXPECT_EQ(s.TScad.Value("STATOPAG").toString(), "I");
  carica();
  ASSERT_TRUE(s.PosizionaSu(ok));
  EXPECT_EQ(s.TScad.Value("CONTAINSO").toInt(), 1);
}

// The rounding row brings the paid total to the exact amount. The accounts are looked up first, so
// with neither configured the command stops and its message names both.
TEST_F(ScadenzarioTest, ArrotondamentiSuiContiDellAzienda) {
  Risposte r;
  const qint64 a = scadenza({.importo = 100});
  carica();
  ASSERT_TRUE(s.PosizionaSu(a));
  EXPECT_FALSE(s.Arrotondamenti(r));
  EXPECT_EQ(p.interazione.testi().last(),
            "Impossibile procedere:\rNessuno conto di \"Arrotondamenti Attivi\" configurato.\r"
            "Nessuno conto di \"Arrotondamenti Passivi\" configurato.Configurare i conti da menù "
            "\"Tabelle/Conti correnti aziendali\"");
  // The last argument sets the account's kind, A for active and P for passive roundings; these are
  // the two the refusal above reported.
  conto("ARRA", "", "", "", true, "ARROT. ATTIVI", "A");
  conto("ARRP", "", "", "", true, "ARROT. PASSIVI", "P");
  // Four differences from 100: 99.98 is short by 0.02 and goes to the passive account, 100.05 is
  // over and takes -0.05 on the active one, an exact 100 gets no row, and the payable paid 99.50
  // gains 0.50 on the active account.
  paga(a, 99.98);
  const qint64 b = scadenza({.importo = 100});
  paga(b, 100.05);
  const qint64 c = scadenza({.importo = 100});
  paga(c, 100);
  const qint64 f = scadenza({.tipo = "P", .importo = 100});
  paga(f, 99.5, "P");
  carica();
  s.Seleziona(QList<qint64>{a, b, c, f});
  p.interazione.risposte = {100};
  ASSERT_TRUE(s.Arrotondamenti(r)) << p.interazione.testi().join('|').toStdString();
  EXPECT_EQ(pagamenti(a).last(), "0.02|R|ARROTONDAMENTO PASSIVO|ARRP");
  EXPECT_EQ(stato(a), "100.00|T|R");
  EXPECT_EQ(pagamenti(b).last(), "-0.05|P|ARROTONDAMENTO ATTIVO|ARRA");
  EXPECT_EQ(pagamenti(c).size(), 1);
  EXPECT_EQ(pagamenti(f).last(), "0.50|P|ARROTONDAMENTO ATTIVO|ARRA");
  ASSERT_TRUE(s.PosizionaSu(a));
  EXPECT_EQ(s.TScad.Value("STATOPAG").toString(), "T");
}

// Deadline a holds an advance of 100 on 300. It is first reversed with -100 and then the full 300
// is collected, so the total is 100 - 100 + 300 = 300 rather than 400.
TEST_F(ScadenzarioTest, ImpostaPagateStornaPrimaGliAnticipi) {
  distinta("20240301_001", "BANCA1", 5, QDate(2024, 3, 1), "CASSA");
  const qint64 a = scadenza({.importo = 300, .pagconriba = "20240301_001"});
  paga(a, 100, "A");
  // Set after paga, because the recalculation inside it writes the state too and would replace an
  // A set earlier.
  p.sql("update SCADENZE set STATOPAG='A' where PROGRESSIVO=?", {a});
  const qint64 b = scadenza({.importo = 40});
  carica();
  s.Seleziona(QList<qint64>{a, b});
  p.interazione.risposte = {100};
  Risposte r;
  ASSERT_TRUE(s.Pagate(r)) << p.interazione.testi().join('|').toStdString();
  // The collection goes to CASSA, the batch's collection account, while the reversal stays on
  // BANCA1, where the advance was recorded.
  EXPECT_EQ(pagamenti(a), (QStringList{"100.00|A||BANCA1", "-100.00|A|Storno anticipo|BANCA1",
                                       "300.00|R|Riscossione RiBa \"20240301_001\"|CASSA"}));
  EXPECT_EQ(stato(a), "300.00|T|20240301_001");
  EXPECT_EQ(stato(b), "40.00|T|R");
  EXPECT_EQ(val("select DATAPAGRISC from PAGRISC where RIFSCADENZE=?", {b}), "2024-03-20");
  // "No" writes nothing.
  const qint64 c = scadenza({.importo = 40});
  carica();
  s.Seleziona(QList<qint64>{c});
  p.interazione.risposte = {101};
  EXPECT_FALSE(s.Pagate(r));
  EXPECT_TRUE(pagamenti(c).isEmpty());
}

// The number passed is the reminder level: it picks the template and is stored on the deadlines,
// but just for those whose letter was written. Level 0 resets the stored level and writes no
// letter.
TEST_F(ScadenzarioTest, SollecitiSoloPerLeLettereScritte) {
  QTemporaryDir dir;
  QList<qint64> ids;
  for (int i = 0; i < 3; ++i) ids << scadenza({.importo = 1234.5, .ragsoc = QString("CLIENTE %1").arg(i)});
  carica();
  s.Seleziona(ids);
  // No template: no letter, no counter.
  Scadenzario::EsitoSolleciti e;
  EXPECT_FALSE(s.Sollecito(2, dir.path(), &e));
  EXPECT_EQ(e.senzaLettera, ids);
  EXPECT_EQ(val("select sum(SOLLECITO) from SCADENZE"), "0");
  EXPECT_TRUE(p.interazione.testi().last().contains("Modello \"sollecito2.rtf\" non trovato."));
  // Doubled braces mark the fields to fill in, inside the single braces of the RTF group. The
  // stored file has a prefix that the error message above leaves out.
  p.file("_template_sollecito2.rtf", "{\\rtf1 {{Data}} - {{RagSoc}} - {{Oggetto}} - {{Importo}}}");
  ASSERT_TRUE(s.Sollecito(2, dir.path(), &e)) << p.interazione.testi().join('|').toStdString();
  ASSERT_EQ(e.lettere.size(), 3);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
  QFile f(e.lettere.first());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString testo = QString::fromLatin1(f.readAll());
  // Amounts are written the Italian way, so 1234.5 becomes 1.234,50.
  EXPECT_TRUE(testo.contains("Euro 1.234,50")) << testo.toStdString();
  EXPECT_TRUE(testo.contains("Oggetto: Riferimento scadenza del 15/03/2024 Rata 1")) << testo.toStdString();
  EXPECT_TRUE(testo.contains("10 Marzo 2024")) << testo.toStdString();
  EXPECT_EQ(val("select count(*) from SCADENZE where SOLLECITO=2"), "3");
  ASSERT_TRUE(s.Sollecito(0, dir.path(), &e));
  EXPECT_EQ(val("select sum(SOLLECITO) from SCADENZE"), "0");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
  // Clears the selection. Unlike Fissa, the reminder does not fall back to the current deadline
  // and refuses instead.
  s.Seleziona(1);
  EXPECT_FALSE(s.Sollecito(1, dir.path()));
  EXPECT_EQ(p.interazione.testi().last(), QString::fromUtf8(orv::MsgNessunaScadenzaSelezionata));
}

// The February deadlines form the opening balance, 500 on BANCA1 and -120 on CASSA. The paid March
// deadline gives two rows that cancel out, -300 and 300, and the April one stays out, so the
// sheet's total is 500 - 120 = 380.
TEST_F(ScadenzarioTest, GraficoDiMarzoConIlSaldoIniziale) {
  scadenza({.importo = 500, .data = QDate(2024, 2, 10), .banca_interna = "BANCA1"});
  scadenza({.tipo = "P", .importo = 120, .data = QDate(2024, 2, 12), .banca_interna = "CASSA"});
  const qint64 m = scadenza({.importo = 300, .data = QDate(2024, 3, 5), .banca_interna = "BANCA1"});
  paga(m, 300);
  scadenza({.importo = 999, .data = QDate(2024, 4, 5), .banca_interna = "BANCA1"});
  s.filtri.dal = QDate(2024, 3, 1);
  s.filtri.al = QDate(2024, 3, 31);
  QTemporaryDir dir;
  const QString file = dir.filePath("GraficoScadenze.xls");
  QString e;
  ASSERT_TRUE(s.Grafico(true, file, &e)) << e.toStdString();
  QStringList righe;
  for (bool r = s.TGrafico.First(); r && !s.TGrafico.Eof(); r = s.TGrafico.Next())
    righe << QStringList{s.TGrafico.Value("ETICHETTA").toString(), s.TGrafico.Value("CONTO").toString(),
                         QString::number(s.TGrafico.Value("SALDORIGA").toDouble())}
                 .join('|');
  EXPECT_EQ(righe, (QStringList{"00 - SALDO|BANCA1|500", "00 - SALDO|CASSA|-120", "2024-03|BANCA1|-300",
                                "2024-03|BANCA1|300"}));
  ASSERT_TRUE(s.TGrafico.First());
  // The opening balance is dated the day before the period starts, which in 2024 is 29 February.
  EXPECT_EQ(s.TGrafico.Value("OPERAZIONE").toString(), "SALDO AL: 29/02/2024");
  orv::CartellaExcel x;
  // The path asked for ends in .xls, but the workbook is found under the same name with .xlsx.
  ASSERT_TRUE(x.apri(dir.filePath("GraficoScadenze.xlsx"), &e)) << e.toStdString();
  EXPECT_EQ(x.numeroFogli(), 2);
  EXPECT_EQ(x.foglio(1).cella(2, 1).toString(), "00 - SALDO");
  EXPECT_DOUBLE_EQ(x.foglio(1).cella(3, 4).toDouble(), 380.0);
  // Without the opening balance: a zero row per own account.
  ASSERT_TRUE(s.QueryGrafico(false, s.filtri.al, s.filtri.dal));
  EXPECT_EQ(s.TGrafico.RecordCount(), 4);
  // Without the date filter there is no period to draw, so the command reports the interval as
  // invalid.
  s.filtri.perData = false;
  EXPECT_FALSE(s.Grafico(true, file, &e));
  EXPECT_EQ(e, QString::fromUtf8(orv::MsgIntervalloNonValido));
}

// Any payment blocks the deletion, even a partial one such as 5 on 20. The free deadline goes
// after a yes, and the list drops its row without a reload.
TEST_F(ScadenzarioTest, CancellaSoloLaScadenzaLibera) {
  const qint64 a = scadenza({.importo = 10});
  const qint64 b = scadenza({.importo = 20});
  paga(b, 5);
  carica();
  ASSERT_TRUE(s.PosizionaSu(b));
  EXPECT_FALSE(s.Cancella());
  EXPECT_EQ(p.interazione.testi().last(),
            "Impossibile cancellare una scadenza cui sono collegati pagamenti e ricevute bancarie");
  ASSERT_TRUE(s.PosizionaSu(a));
  p.interazione.risposte = {100};
  ASSERT_TRUE(s.Cancella());
  EXPECT_EQ(val("select count(*) from SCADENZE where PROGRESSIVO=?", {a}), "0");
  EXPECT_EQ(s.TScad.RecordCount(), 1);
}

}  // namespace
