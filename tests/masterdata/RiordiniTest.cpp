// The reorder proposals on a real archive: which items are short, the proposals placed among
// their open order rows by delivery date, the quantities ticked, the supplier assigned by the
// picker, and the supplier orders made and saved through the documents' own windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/ui/ApriFinestre.h"
#include "core/ui/MostraMessaggio.h"
#include "core/ui/TWRicarichi_RK.h"
#include "documents/RegistraDocumenti.h"
#include "einvoice/PreventivoXQ5.h"
#include "masterdata/prices/Riordini.h"
#include "masterdata/ui/RegistraPoliticaPrezzi.h"
#include "masterdata/ui/TFrameRiordini_RK.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace orv::test {
namespace {

// Scorta sets the totals of an item and Ordine adds the single rows. The tests keep the two in
// agreement by hand, for example QTAODC 7 for open rows of 4 and 3.
class SuRiordini : public SuArticoli {
 protected:
  // The archive a first start leaves: the document kinds and causals are there.
  SuRiordini() {
    // The connection opened by the base class is closed first, because a new database name takes
    // effect only at the next open. The check is EXPECT since the fatal ASSERT macros cannot be
    // used in a constructor.
    dm.Connessione.close();
    dm.Connessione.setDatabaseName(copiaDatabaseCorrente(dir.path(), "ARCHIVIO.FDB", Modello::Archivio));
    EXPECT_TRUE(dm.Connessione.open());
  }
  void SetUp() override {
    // Only this test's items count.
    Esegui("update ARTICOLI set GESTITO = 'N'");
  }
  qint64 Fornitore(const QString& nome) {
    // The id is drawn from the table's generator, so it cannot collide with subjects created later
    // through the same generator.
    const qint64 id = Sql("select gen_id(GEN_SOGGETTI_ID, 1) from RDB$DATABASE").toLongLong();
    Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (?, ?, 'F')", {id, nome});
    return id;
  }
  qint64 Scorta(const QString& cod, double giac, double scmin, double oaf, double odc, qint64 fornitore = 0) {
    // GESTITO 'S' makes the item count again, after SetUp has switched off the existing ones. A
    // fornitore of 0 leaves it without a supplier.
    return Articolo("ART", "X", cod,
                    "DESCRIZIONE, GIAC, SCMIN, QTAOAF, QTAODC, FILIFORNITORE, COSTONETTISSIMO, PRZQTA, "
                    "GESTITO, INVENT",
                    {"articolo " + cod, giac, scmin, oaf, odc, fornitore, 10, 0, "S", "S"});
  }
  // An order of that kind with one row of the item.
  void Ordine(const QString& tipo, const QString& numero, qint64 articolo, double qta, double evasa,
              const QString& consegna) {
    // Numbers start at 7001, and each test has its own fixture, so they restart with it.
    ++documento_;
    // One block, so that the bulkload variable is set in the same transaction as the two inserts:
    // USER_TRANSACTION variables last no longer than that. R exists only to receive the result of
    // the call. The document number, %1, is used three times: as key of the header, as RIFTESTA
    // and in the row's text.
    Esegui(QStringLiteral(
               "execute block as declare variable R integer; begin R = "
               "rdb$set_context('USER_TRANSACTION', 'bulkload', '1'); insert into DOCT (PROGRESSIVO, "
               "TIPODOC, NUMERAZIONE, DATAEMISS) values (%1, '%2', '%3', date '2024-01-10'); insert into "
               "DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, DESCRIZIONE, QTA, QTAEVASA, "
               "FIXEVASA, DATACONSEGNA) values (gen_id(GEN_DOCD_ID, 1), %1, 10, 'A', %4, 'riga', %5, %6, "
               "'N', date '%7'); end")
               .arg(documento_)
               .arg(tipo, numero)
               .arg(articolo)
               .arg(qta)
               .arg(evasa)
               .arg(consegna));
  }
  // The proposals as "item|number|date|qty".
  static QStringList Proposte(MemTable& t) {
    // The scan moves the current row and leaves it at the end: a test that needs a given row must
    // locate it again afterwards.
    QStringList l;
    for (bool ok = t.First(); ok && !t.Eof(); ok = t.Next())
      if (t.Value("TIPODOC").toString() == QLatin1String(Riordini::Proposta))
        l << QStringLiteral("%1|%2|%3|%4")
                 .arg(t.Value("CODCOMPOSTO").toString(), t.Value("NUMERAZIONE").toString(),
                      t.Value("DATACONSEGNA").toDate().toString(Qt::ISODate))
                 .arg(t.Value("QTA").toDouble());
    return l;
  }
  int documento_ = 7000;
};

TEST_F(SuRiordini, ProposteComeLeCalcolaIlFabbisogno) {
  const QString oggi = QDate::currentDate().toString(Qt::ISODate);
  Scorta("SOTTO", 2, 5, 0, 0);       // 3 to restore the stock, today
  Scorta("COPERTO", 10, 0, 8, 15);   // 10 + 8 - 15 = 3: not short
  // Nothing in stock and a minimum of 2: the first order date asks for 4 + 2 = 6 and carries both
  // labels, the second only for its own 3.
  const qint64 e = Scorta("ESEMPIO", 0, 2, 0, 7);
  Ordine("ODC", "C/1", e, 4, 0, "2024-03-01");
  Ordine("ODC", "C/2", e, 3, 0, "2024-03-08");
  // Two orders due on the same day become one proposal, 2 + 3 = 5, with both numbers in its label.
  const qint64 d = Scorta("STESSADATA", 0, 0, 0, 5);
  Ordine("ODC", "D/1", d, 2, 0, "2024-04-01");
  Ordine("ODC", "D/2", d, 3, 0, "2024-04-01");
  // The supplier's 4 arrive on 1 May and the customer's 5 - 1 = 4 leave on 2 May. Stock is back to
  // 0, one below the minimum, so 1 is proposed on that second date with the stock label alone.
  const qint64 f = Scorta("FORNITO", 0, 1, 4, 4);  // short by its minimum only
  Ordine("OAF", "F/1", f, 4, 0, "2024-05-01");
  Ordine("ODC", "F/2", f, 5, 1, "2024-05-02");  // 4 still due: covered by the supplier
  Ordine("ODC", "F/3", f, 2, 2, "2024-05-03");  // delivered: not open
  Riordini r(dm);
  r.BCalcolaRiordiniClick();
  EXPECT_EQ(Proposte(r.TOrd()).join("\n").toStdString(), (QStringList{"ART.X.SOTTO|RIPR. SCORTA|" + oggi + "|3",
                                             "ART.X.ESEMPIO|C/1 | RIPR. SCORTA|2024-03-01|6",
                                             "ART.X.ESEMPIO|C/2|2024-03-08|3",
                                             "ART.X.STESSADATA|D/1 | D/2|2024-04-01|5",
                                             "ART.X.FORNITO|RIPR. SCORTA|2024-05-02|1"})
                                                .join("\n")
                                                .toStdString());
  // The open rows are shown among them.
  EXPECT_EQ(r.TOrd().RecordCount(), 5 + 6);
  // One progress is opened, and its maximum counts the four short items: COPERTO is not among
  // them.
  ASSERT_EQ(interazione.avanzamenti.size(), 1);
  EXPECT_EQ(interazione.avanzamenti[0]->richiesta.titolo, "Calcolo riordini in corso...");
  EXPECT_EQ(interazione.avanzamenti[0]->richiesta.massimo, 4);
}

// RiordinaRiga acts on the current row, hence a Locate before each first call. On a customer order
// row it returns false and selects nothing.
TEST_F(SuRiordini, RiordinaSoloSulleProposte) {
  const qint64 e = Scorta("A", 0, 0, 0, 2);
  Ordine("ODC", "C/1", e, 2, 0, "2024-03-01");
  Riordini r(dm);
  r.BCalcolaRiordiniClick();
  MemTable& t = r.TOrd();
  ASSERT_TRUE(t.Locate("TIPODOC", "ODC"));
  EXPECT_FALSE(r.RiordinaRiga(1));
  EXPECT_TRUE(r.ZeroSelezioni());
  ASSERT_TRUE(t.Locate("TIPODOC", Riordini::Proposta));
  // On a proposal it assigns the full quantity, 2, and ticks the row. The same call repeated takes
  // both back, so it works as a switch.
  ASSERT_TRUE(r.RiordinaRiga(3));
  EXPECT_EQ(t.Value("_QTAASSEGNATA").toDouble(), 2);
  EXPECT_EQ(t.Value("_SELEZIONATO").toString(), "S");
  EXPECT_FALSE(r.ZeroSelezioni());
  EXPECT_EQ(r.NoFornitore(), 1);
  ASSERT_TRUE(r.RiordinaRiga(3));
  EXPECT_EQ(t.Value("_QTAASSEGNATA").toDouble(), 0);
  EXPECT_TRUE(r.ZeroSelezioni());
  // Selecting everything still gives 1 row without supplier: the customer order row, shown in the
  // same table, is not ticked.
  r.SelezionaTutto();
  EXPECT_EQ(r.NoFornitore(), 1);
  EXPECT_EQ(t.Value("TIPODOC").toString(), Riordini::Proposta) << "the current row is kept";
}

// The argument tells whether a supplier already present may be replaced: false fills only the
// empty ones, true changes every ticked row. With nothing ticked the call stops with a message.
TEST_F(SuRiordini, FornitoreDalSelettoreESceltaMancataNonCambiaNulla) {
  const qint64 uno = Fornitore("UNO SRL");
  const qint64 due = Fornitore("DUE SPA");
  Scorta("A", 0, 1, 0, 0, uno);
  Scorta("B", 0, 1, 0, 0);
  Riordini r(dm);
  r.BCalcolaRiordiniClick();
  MemTable& t = r.TOrd();
  EXPECT_FALSE(r.AssegnaFornitore(false));
  EXPECT_EQ(interazione.testi(), QStringList{"Nessuna voce selezionata."});
  r.SelezionaTutto();
  // A chosen id of 0 stands for the picker closed. Overwriting is allowed in the next call, so
  // only the missing choice can explain why A keeps its supplier.
  dm.registra<ISelezioneSoggetti>(std::make_unique<SoggettoScelto>(dm, 0));  // closed, no choice
  EXPECT_FALSE(r.AssegnaFornitore(true));
  ASSERT_TRUE(t.Locate("CODCOMPOSTO", "ART.X.A"));
  EXPECT_EQ(t.Value("FILIDESTDOC").toLongLong(), uno);
  EXPECT_EQ(t.Value("RAGSOC1").toString(), "UNO SRL");
  // Registering the interface again replaces the previous picker, which would go on giving 0.
  dm.registra<ISelezioneSoggetti>(std::make_unique<SoggettoScelto>(dm, due));
  ASSERT_TRUE(r.AssegnaFornitore(false));  // only where unset
  ASSERT_TRUE(t.Locate("CODCOMPOSTO", "ART.X.A"));
  EXPECT_EQ(t.Value("FILIDESTDOC").toLongLong(), uno);
  ASSERT_TRUE(t.Locate("CODCOMPOSTO", "ART.X.B"));
  EXPECT_EQ(t.Value("FILIDESTDOC").toLongLong(), due);
  // The choice fills the goods recipient as well as the document one, together with the name in
  // RAGSOC2.
  EXPECT_EQ(t.Value("FILIDESTMERCE").toLongLong(), due);
  EXPECT_EQ(t.Value("RAGSOC2").toString(), "DUE SPA");
  ASSERT_TRUE(r.AssegnaFornitore(true));
  ASSERT_TRUE(t.Locate("CODCOMPOSTO", "ART.X.A"));
  EXPECT_EQ(t.Value("FILIDESTDOC").toLongLong(), due);
}

TEST_F(SuRiordini, UnOrdinePerFornitoreSalvatoSaltandoIRigheSenzaFornitore) {
  RegistraServiziDocumenti(dm);
  // The company's own data are set because they are expected in RAGSOC2 and CITTA2 of the saved
  // orders.
  Esegui("update PARAMETRI set RAGSOC = 'LA DITTA', CITTA = 'UDINE'");
  const qint64 uno = Fornitore("UNO SRL");
  const qint64 due = Fornitore("DUE SPA");
  const qint64 a = Scorta("A", 0, 2, 0, 0, uno);
  const qint64 b = Scorta("B", 0, 3, 0, 0, due);
  const qint64 c = Scorta("C", 0, 4, 0, 0, uno);
  Scorta("SENZA", 0, 1, 0, 0);
  Riordini r(dm);
  // Before the computation there are no proposals, and the result is an empty list.
  EXPECT_TRUE(r.CreaOrdini().isEmpty());
  r.BCalcolaRiordiniClick();
  r.SelezionaTutto();
  // Cleared so that the first message found below is the one about the skipped row.
  interazione.messaggi.clear();
  const QList<OrdineCreato> fatti = r.CreaOrdini();
  ASSERT_EQ(interazione.testi().value(0),
            "Verranno automaticamente saltate 1 voci selezionate in quanto nessun fornitore risulta "
            "assegnato per il riodine.");
  // Rows are grouped by supplier, not by position: A and C go into one order although B lies
  // between them, and SENZA into none. The check is fatal because both entries are indexed below.
  ASSERT_EQ(fatti.size(), 2) << interazione.testi().join("\n").toStdString();
  EXPECT_EQ(fatti[0].fornitore, uno);
  EXPECT_EQ(fatti[0].righe, 2);
  EXPECT_EQ(fatti[1].fornitore, due);
  EXPECT_EQ(fatti[1].righe, 1);
  for (const OrdineCreato& o : fatti) {
    // A progressivo above 0 shows that the order was saved, and the queries below need it as their
    // key.
    ASSERT_GT(o.progressivo, 0) << interazione.testi().join("\n").toStdString();
    EXPECT_EQ(Sql("select TIPODOC || '|' || FILIDESTDOC || '|' || RAGSOC2 || '|' || CITTA2 || '|' || "
                  "trim(LISTINO) from DOCT where PROGRESSIVO = ?",
                  {o.progressivo})
                  .toString()
                  .toStdString(),
              QStringLiteral("OAF|%1|LA DITTA|UDINE|0").arg(o.fornitore).toStdString());
  }
  const QString oggi = QDate::currentDate().toString(Qt::ISODate);
  // Each row takes the quantity that was short, 2 for A and 4 for C, with today as delivery date
  // because they only restore stock.
  EXPECT_EQ(Sql("select list(ARTICOLO || ':' || QTA || ':' || DATACONSEGNA, ',') from "
                "(select ARTICOLO, QTA, DATACONSEGNA from DOCD where RIFTESTA = ? order by ARTICOLO)",
                {fatti[0].progressivo})
                .toString(),
            QStringLiteral("%1:2.00:%3,%2:4.00:%3").arg(a).arg(c).arg(oggi));
  EXPECT_EQ(Sql("select ARTICOLO from DOCD where RIFTESTA = ?", {fatti[1].progressivo}).toLongLong(), b);
}

TEST_F(SuRiordini, FinestraSpuntaECreaGliOrdini) {
  RegistraServiziDocumenti(dm);
  RegistraPoliticaPrezzi(dm);
  // The grid settings go to the test's own directory.
  dm.Cartella_Griglie = QDir(dir.path()).filePath("griglie");
  const qint64 uno = Fornitore("UNO SRL");
  Scorta("A", 1, 4, 0, 0, uno);
  Scorta("B", 0, 2, 0, 0, uno);
  // The computation is confirmed first.
  auto* t = new QTimer();
  // The confirmation has to be answered while the calls below are still running, so a timer
  // started beforehand looks for it every 5 ms.
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, [t] {
    if (TWMessaggio* m = MessaggioAperto()) {
      // Stopped before the button is pressed, so that it cannot press twice. The timer has no
      // parent and is inside its own signal, hence deleteLater rather than delete.
      t->stop();
      t->deleteLater();
      m->premi(0);
    }
  });
  t->start();
  // A QPointer turns null if the window is destroyed elsewhere, which makes the final delete
  // harmless.
  QPointer<QWidget> host = ApriFinestre::di(dm).OperazioneSuFinestra(44);
  ASSERT_NE(host, nullptr);
  host->show();
  EXPECT_EQ(host->windowTitle(), "Creazione automatica ordini a fornitore");
  auto* f = host->findChild<TFrameRiordini_RK*>();
  ASSERT_NE(f, nullptr);
  QTableView* g = f->GrigliaDocumenti();
  // Two rows, because there are no orders to show beside the proposals. In the checks below column
  // 0 is the tick, 3 the number and 15 the quantity to reorder.
  ASSERT_EQ(g->model()->rowCount(), 2);
  EXPECT_EQ(g->model()->headerData(15, Qt::Horizontal).toString(), "Riordina");
  EXPECT_EQ(g->model()->index(0, 3).data().toString(), "RIPR. SCORTA");
  // A click on the tick of the first proposal orders its quantity; the other is typed.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(g->model()->index(0, 0)).center());
  EXPECT_EQ(g->model()->index(0, 0).data().toString(), "S");
  // The click assigns the shortage, 4 - 1 = 3, shown with a decimal comma.
  EXPECT_EQ(g->model()->index(0, 15).data().toString(), "3,00");
  // Typing a quantity ticks the row by itself, and the number may exceed the shortage: 7 where 2
  // were missing.
  ASSERT_TRUE(g->model()->setData(g->model()->index(1, 15), 7.0));
  EXPECT_EQ(g->model()->index(1, 0).data().toString(), "S");
  QTest::mouseClick(f->BCreaOrdini(), Qt::LeftButton);
  ASSERT_EQ(f->Ordini().size(), 1) << interazione.testi().join("\n").toStdString();
  EXPECT_EQ(f->Ordini()[0].righe, 2);
  ASSERT_GT(f->Ordini()[0].progressivo, 0);
  // The order holds the assigned quantities, 3 + 7 = 10, not the computed shortages, which would
  // give 5.
  EXPECT_DOUBLE_EQ(Sql("select sum(QTA) from DOCD where RIFTESTA = ?", {f->Ordini()[0].progressivo}).toDouble(), 10);
  delete host.data();
}

}  // namespace
}  // namespace orv::test
