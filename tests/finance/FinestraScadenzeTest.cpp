// The deadlines list in its host (code 42) and as the document card's page, driven through its
// widgets offscreen on a real main database: the filters and the totals' colour, the batch
// form, the selection and the pop-up's commands with scripted answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "core/ui/TWRicarichi_RK.h"
#include "documents/RegistraDocumenti.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/ui/FinestreDocumenti.h"
#include "finance/ui/TFramePagRisc.h"
#include "finance/ui/TFrameScadenze_RK.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/finance/SupportoScadenze.h"

namespace {

using orv::TFrameScadenze_RK;
using orv::test::BaseScadenze;

// The choice dialog answered from a list: (result, value) in order; none left: cancelled.
struct DialoghiScritti : orv::IFinestreDM {
  // Answers waiting to be given, taken from the front one per dialog. A test fills the list just
  // before the command that asks.
  QList<QVariant> valori;
  QStringList chiesti;
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override { return false; }
  // Records the caption even when the dialog ends up cancelled, so a test can check what was
  // asked. With a value queued it returns 1 and hands back a list holding that single value; with
  // none left it returns 2 and leaves risultato untouched.
  int Dialogs(const orv::RichiestaDialogs& r, QVariant& risultato) override {
    chiesti << r.capt;
    if (valori.isEmpty()) return 2;
    risultato = QVariantList{valori.takeFirst()};
    return 1;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
};

// Sets up the database, the scripted choice dialog and one bank account, then opens the list
// through its host as the program does. Deadlines have to be inserted before apri(), because the
// tests read the rows straight after it without pressing search.
class FinestraScadenze : public ::testing::Test, public BaseScadenze {
 protected:
  FinestraScadenze() {
    auto d = std::make_unique<DialoghiScritti>();
    // The raw pointer is kept before the move: the registry then owns the object, and the tests
    // still need to reach its answers and captions.
    dialoghi = d.get();
    p.dm().registra<orv::IFinestreDM>(std::move(d));
    orv::RegistraFinestreFinanza(p.dm());
    conto("BANCA1", "03069", "09606", "IT60X0542811101000000123456", true, "BANCA UNO");
    const QDate oggi = QDate::currentDate();
    // Test dates hang on the first of the current month, because the list opens on the current
    // month: a fixed date would drop out of it as time passes.
    inizio = QDate(oggi.year(), oggi.month(), 1);
  }
  TFrameScadenze_RK* apri() {
    host = new orv::TWRicarichi_RK(p.dm());
    // The fixture deletes the host itself, so closing the window must not delete it as well.
    host->setAttribute(Qt::WA_DeleteOnClose, false);
    host->InitFrameRicarichi(42, QVariant());
    host->show();
    auto* f = qobject_cast<TFrameScadenze_RK*>(host->frame());
    EXPECT_NE(f, nullptr);
    return f;
  }
  ~FinestraScadenze() override {
    // This body runs before the base classes are destroyed, so the window goes while the fixture
    // behind it still exists. Deleting is harmless when apri() was not called, as host is then
    // null.
    delete host;
    QApplication::processEvents();
  }
  // The check box of the row of `id`, toggled by the keyboard as a user does.
  void spunta(TFrameScadenze_RK* f, qint64 id) {
    // VaiA makes the row current, and the RecNo() read below depends on that. A failed ASSERT here
    // leaves only this helper, not the calling test.
    ASSERT_TRUE(f->VaiA(id));
    QTreeView* v = f->griglia()->vista();
    const int c = f->scadenzario().TScad.FindField("SELEZIONATO");
    // RecNo() is a row of the model, while the view may be sorted or filtered; indiceVista
    // translates between the two before the cell gets the focus.
    v->setCurrentIndex(f->griglia()->indiceVista(f->griglia()->model()->index(f->scadenzario().TScad.RecNo(), c)));
    QTest::keyClick(v, Qt::Key_Space);
  }

  DialoghiScritti* dialoghi = nullptr;
  orv::TWRicarichi_RK* host = nullptr;
  QDate inizio;
};

TEST_F(FinestraScadenze, FiltriTotaliEColore) {
  scadenza({.id = 1, .importo = 50, .data = inizio});
  scadenza({.id = 2, .importo = 150, .data = inizio});
  scadenza({.id = 3, .tipo = "P", .importo = 80, .data = inizio});
  scadenza({.id = 4, .importo = 70, .data = inizio.addMonths(1)});
  TFrameScadenze_RK* f = apri();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(orv::TWRicarichi_RK::NomeComponente(42, QVariant()), "WScadenzario_Dinamico");
  EXPECT_TRUE(f->panelRiba()->isVisible());
  // The deadline dated one month later is left out, so three of the four remain.
  EXPECT_EQ(f->scadenzario().TScad.RecordCount(), 3);
  // Active minus passive: 50 + 150 - 80 = 120, a positive balance and therefore green.
  EXPECT_EQ(f->totalone()->text(), "120,00");
  EXPECT_TRUE(f->totalone()->styleSheet().contains("green"));
  EXPECT_EQ(f->totale("TOTATTIVE")->text(), "200,00");
  EXPECT_EQ(f->totale("TOTRA")->text(), "0,00");

  QTest::mouseClick(f->attive(), Qt::LeftButton);
  QTest::mouseClick(f->passive(), Qt::LeftButton);
  QTest::mouseClick(f->bottoneCerca(), Qt::LeftButton);
  EXPECT_EQ(f->griglia()->righeVisibili(), 0);
  EXPECT_EQ(f->totalone()->text(), "0,00");
  // With neither kind chosen nothing is listed, and a balance of exactly zero takes the negative
  // sign and the red colour.
  EXPECT_EQ(f->totalone()->property("SEGNOFIN").toInt(), -1);
  EXPECT_TRUE(f->totalone()->styleSheet().contains("red"));

  QTest::mouseClick(f->attive(), Qt::LeftButton);
  QTest::mouseClick(f->passive(), Qt::LeftButton);
  // The amount typed here works as an upper limit: 50 and 80 stay and 150 goes. The balance is 50
  // - 80 = -30, shown without its sign, which only SEGNOFIN and the colour carry.
  QTest::keyClicks(f->impo1(), "100");
  QTest::mouseClick(f->bottoneCerca(), Qt::LeftButton);
  EXPECT_EQ(f->griglia()->righeVisibili(), 2);
  EXPECT_EQ(f->totalone()->text(), "30,00");
  EXPECT_EQ(f->totalone()->property("SEGNOFIN").toInt(), -1);

  // The grid's own filter: the totals of what it shows, and the question before a search.
  f->impo1()->clear();
  QTest::mouseClick(f->bottoneCerca(), Qt::LeftButton);
  // No search follows: the totals must change as soon as the grid's filter does.
  f->griglia()->setFiltroValori(f->scadenzario().TScad.FindField("TIPOSCAD"), {"P"});
  EXPECT_EQ(f->totale("TOTPASSIVE")->text(), "80,00");
  EXPECT_EQ(f->totale("TOTATTIVE")->text(), "0,00");
  // The answer is queued before the click, since the question comes up during the search. It
  // accepts the clearing, so the two active rows hidden by the filter return.
  p.interazione.risposte = {100};
  QTest::mouseClick(f->bottoneCerca(), Qt::LeftButton);
  EXPECT_TRUE(p.interazione.testi().last().startsWith("Rilevati filtri sulla griglia."));
  EXPECT_EQ(f->griglia()->righeVisibili(), 3);
}

TEST_F(FinestraScadenze, DistintaDalMenuEInclusione) {
  scadenza({.id = 1, .importo = 50, .data = inizio});
  scadenza({.id = 2, .importo = 150, .data = inizio.addDays(1)});
  TFrameScadenze_RK* f = apri();
  ASSERT_NE(f, nullptr);
  // "Nuova distinta": the form proposes today's first free code; the accounts are picked.
  QString proposto;
  // The command below does not return until the form is closed, so the form has to be filled from
  // inside its own event loop. The timer must be set before the trigger, and proposto is captured
  // by reference to be read afterwards.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    proposto = d->findChild<QLineEdit*>("CODICEUNICO")->text();
    d->findChild<QComboBox*>("CCINTERESSATO")->setCurrentText("BANCA1");
    d->findChild<QComboBox*>("CCINCASSO")->setCurrentText("BANCA1");
    QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  f->voceRiba("Nuova distinta")->trigger();
  const QString codice = QDate::currentDate().toString("yyyyMMdd") + "_001";
  EXPECT_EQ(proposto, codice);
  EXPECT_EQ(p.valore("select count(*) from RIBAT where CODICEUNICO=?", {codice}).toInt(), 1);
  EXPECT_EQ(f->grigliaRiba()->righeVisibili(), 1);

  // No deadline ticked: the command counts the current one; then two ticked.
  spunta(f, 1);
  spunta(f, 2);
  EXPECT_EQ(f->scadenzario().Selezionati(), (QList<qint64>{1, 2}));
  // The menu is not popped up here, so the step that decides which entries show is called directly
  // before their visibility is read.
  f->PreparaMenu();
  EXPECT_TRUE(f->voce("Registra pagamento/riscossione accorpata")->isVisible());
  p.interazione.risposte = {100};
  f->voce("Includi nella distinta le scadenze selezionate")->trigger();
  EXPECT_TRUE(p.interazione.messaggi.last().testo.startsWith("Attenzione, le scadenze nr. 2 selezionate"));
  EXPECT_EQ(p.valore("select count(*) from SCADENZE where PAGCONRIBA=?", {codice}).toInt(), 2);
  // The batch's total follows the inclusion at once: 50 + 150 = 200.
  EXPECT_EQ(f->scadenzario().riba.TRiba.Value("TOTALEIMPORTI").toDouble(), 200.0);

  // "Imposta come pagate" with the date dialog answered.
  dialoghi->valori = {QDate(2024, 5, 2)};
  p.interazione.risposte = {100};
  f->voce("Imposta come pagate")->trigger();
  EXPECT_EQ(dialoghi->chiesti.last(), "Data: ");
  // One payment row is written for each ticked deadline, both with the date given in the dialog.
  EXPECT_EQ(p.valore("select count(*) from PAGRISC where DATAPAGRISC='2024-05-02'").toInt(), 2);
  EXPECT_EQ(f->totalone()->text(), "0,00");
  // A cancelled dialog writes nothing.
  p.interazione.risposte = {100};
  // The only date queued was used by the previous command, so this dialog finds no answer and
  // comes back as cancelled.
  f->voce("Registra insoluto")->trigger();
  EXPECT_EQ(p.valore("select count(*) from PAGRISC where IMPORTO<0").toInt(), 0);
}

TEST_F(FinestraScadenze, PaginaDellaSchedaDocumento) {
  // Dated far outside the current month on purpose: it can appear only if the page does not limit
  // the dates.
  scadenza({.id = 1, .importo = 50, .data = QDate(2011, 1, 1)});
  scadenza({.id = 2, .importo = 150, .data = inizio});
  p.sql("update SCADENZE set RIFDOC=77 where PROGRESSIVO=1");
  // Stands in for the document's header, from which the page takes the document number. Being
  // declared before pagina, it is destroyed after it.
  orv::MemTable testa;
  testa.AggiungiCampo("PROGRESSIVO", orv::TipoDato::Intero64);
  testa.Open();
  testa.Append();
  testa.SetValue("PROGRESSIVO", 77);
  testa.Post();
  QWidget pagina;
  QWidget* w = orv::RegistroFrame::di(p.dm()).creaPagina(
      "FrameScadenzeDoc", pagina, QVariantList{QVariant::fromValue<QObject*>(&testa), QVariant()});
  auto* f = qobject_cast<TFrameScadenze_RK*>(w);
  ASSERT_NE(f, nullptr);
  pagina.show();
  EXPECT_EQ(f->objectName(), "FrameScadenzeDoc");
  EXPECT_FALSE(f->filtroDate()->isChecked());
  EXPECT_EQ(f->dataDal()->date(), QDate(2000, 1, 1));
  EXPECT_EQ(f->dataAl()->date(), QDate(2100, 1, 1));
  EXPECT_FALSE(f->panelRiba()->isVisible());
  EXPECT_FALSE(f->voce("Seleziona tutto")->isVisible());
  EXPECT_TRUE(f->voce("Fissa scadenze")->isVisible());
  EXPECT_FALSE(f->menuGriglia()->actions().contains(nullptr));
  // Deadline 2 falls in the current month but is not tied to document 77, so the link alone
  // decides what is listed.
  ASSERT_EQ(f->scadenzario().TScad.RecordCount(), 1);
  EXPECT_EQ(f->scadenzario().Corrente(), 1);
  p.interazione.risposte = {100};
  f->voce("Fissa scadenze")->trigger();
  EXPECT_EQ(p.valore("select trim(FISSATA) from SCADENZE where PROGRESSIVO=1").toString(), "S");
}


// The same page reached through the real document window, so the document services and windows are
// registered beside the finance ones from the constructor.
TEST_F(FinestraScadenze, LaSchedaDiUnaFatturaMostraLeSueScadenze) {
  orv::RegistraServiziDocumenti(p.dm());
  orv::RegistraFinestreDocumenti(p.dm());
  p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, TIPOSUCOMMESSA, ESCLUDI, NUMERAZIONE, "
        "CANCELLATO) values ('ZFV', 'Fattura', 'VEN', 'FATTURAZIONE', 'N', 'ZFV', 'N')");
  p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATAEMISS, DATACREAZ, NUMERO, RAGSOC1) "
        "values (31, 'ZFV', 'VEN', '2024-02-01', '2024-02-01', 31, 'ROSSI SRL')");
  scadenza({.id = 1, .importo = 60, .data = QDate(2024, 3, 1)});
  scadenza({.id = 2, .importo = 40, .data = QDate(2024, 4, 1)});
  // Left without a document: had the page listed by period instead, this one would show and the
  // two of 2024 would not.
  scadenza({.id = 3, .importo = 99, .data = inizio});
  p.sql("update SCADENZE set RIFDOC=31 where PROGRESSIVO in (1, 2)");
  p.dm().VisualizzaDocumento(31);
  QWidget* scheda = nullptr;
  // The call above hands back no window, so it is looked up by its object name, which ends with
  // the document's number.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "VisualizzaDocumento_31") scheda = w;
  ASSERT_NE(scheda, nullptr);
  auto* pagine = scheda->findChild<QTabWidget*>("Paginatore");
  ASSERT_NE(pagine, nullptr);
  pagine->setCurrentIndex(orv::PagScadenze);
  QApplication::processEvents();
  auto* f = scheda->findChild<TFrameScadenze_RK*>("FrameScadenzeDoc");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->scadenzario().TScad.RecordCount(), 2);
  // Only the invoice's own deadlines count: 60 + 40 = 100, without the 99.
  EXPECT_EQ(f->totale("TOTATTIVE")->text(), "100,00");
  EXPECT_FALSE(f->panelRiba()->isVisible());
  // This window is not the fixture's host, so the test closes it itself and lets the pending
  // events run before the fixture is torn down.
  scheda->close();
  QApplication::processEvents();
}

}  // namespace
