// The windows of the official books offscreen on a real database: the VAT interval windows, a
// final register from the main menu, the clearing dialogs and the chart's open items, driven
// with keys and clicks, answers scripted through the interaction seam.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "accounting/ui/StampeLibri.h"
#include "accounting/ui/TFLudrafin.h"
#include "accounting/ui/TFPDC.h"
#include "accounting/ui/TWAnte.h"
#include "platform/Interazione.h"
#include "tests/accounting/books/LibriContabili.h"
#include "tests/support/CopioneModale.h"

namespace orv::contabilita {
namespace {

using test::Fattura;
using test::SulModale;


// A click on a check box's or radio button's mark (the middle of a stretched one is blank).
void spunta(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// Presses OK on the print settings dialog handed in by SulModale. It returns void because
// ASSERT_NE can be used only in such a function; on a different window the check ends this
// function alone and prints the class found.
void confermaImpostazioni(QWidget* w) {
  auto* imp = qobject_cast<TFImpStampa*>(w);
  ASSERT_NE(imp, nullptr) << w->metaObject()->className();
  for (QPushButton* b : imp->findChildren<QPushButton*>())
    if (b->text() == "OK") QTest::mouseClick(b, Qt::LeftButton);
}

// Searches the top-level windows for a preview and passes over hidden ones. Null means that no
// preview is open, which one test expects. The pointer is not owned by the caller: TearDown
// deletes the previews.
TWAnte* anteprimaAperta() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* a = qobject_cast<TWAnte*>(w); a && a->isVisible()) return a;
  return nullptr;
}

// Base for the tests on the official books: a prepared database with the whole of 2024 as period.
// SetUp does not open the main window, since some tests build a dialog straight on dm and others
// must write postings and settings before the window loads; the latter call apri.
class FinestreLibri : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    cartella = test::CartellaLudrafin::Aggiornata();
    dm = cartella->apriTDM();
    test::PreparaLibri(*dm);
    dm->Periodo = {"2024", "1", "12"};
  }
  void TearDown() override {
    // A preview left open by one test would be found by anteprimaAperta in the next.
    // topLevelWidgets returns its list by value, so deleting windows inside the loop does not
    // upset the iteration.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TWAnte*>(w)) delete w;
    finestra.reset();
    if (dm) dm->RilasciaGiornale();
  }
  // Opens the main window on 2024 and keeps it in finestra; the reference is valid until TearDown.
  // Postings that a test needs on screen have to be written before this call, as actAggiornaPD
  // loads the journal here.
  TFLudrafin& apri() {
    finestra = std::make_unique<TFLudrafin>(*dm, impostazioni.path());
    RegistraFinestreContabili(*finestra);
    finestra->show();
    finestra->EAnno->setValue(2024);
    finestra->actAggiornaPD();
    return *finestra;
  }
  QVariant valore(const QString& sql) { return ValoreContabile(dm->Conn(), sql); }

  QTemporaryDir runtime, impostazioni;
  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TFLudrafin> finestra;
};

TEST_F(FinestreLibri, SceltaIntervalloDelRegistro) {
  TFIntIVA w(*dm, impostazioni.path());
  // The stored page: the settings dialog must later propose 8 - 1 = 7 in P5, and the preview must
  // carry the same number.
  w.UltimaPaginaBollato = 8;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Scelta intervallo");
  EXPECT_EQ(w.ComboBox1->currentText(), "01) I trimestre");
  EXPECT_FALSE(w.RxCredito->isEnabled());
  EXPECT_FALSE(w.RxSpeedButton1->isEnabled());
  spunta(w.Mensile);
  EXPECT_EQ(w.ComboBox1->count(), 12);
  EXPECT_EQ(w.ComboBox1->itemText(11), "12) Dicembre");
  EXPECT_EQ(w.ComboBox1->currentText(), "01) I trimestre") << "the text stays until an item is picked";
  spunta(w.Liquidazione);
  EXPECT_TRUE(w.RxCredito->isEnabled());
  EXPECT_TRUE(w.RxSpeedButton1->isEnabled());
  w.RxCredito->clear();
  QTest::keyClicks(w.RxCredito, "12.5");
  EXPECT_EQ(w.RxCredito->text(), "12,5") << "the point types the decimal comma";

  // The proposal: the debit balance of the settlement account up to the month.
  test::Giroconto(*dm, 2, QDate(2024, 1, 20), 97, "2001-0004", "1101-0001", 75.5);
  // Index 1 is February in the monthly list, while the posting is dated 20 January: the 75,50 is
  // found because the balance also takes in the months before the chosen one.
  w.ComboBox1->setCurrentIndex(1);
  QTest::mouseClick(w.RxSpeedButton1, Qt::LeftButton);
  EXPECT_EQ(w.RxCredito->text(), "75,50");
  // With a blank interval the button asks for one and leaves 75,50 in the box, which is why
  // Credito still holds 75.5 after OK.
  w.ComboBox1->setEditText(" ");
  QTest::mouseClick(w.RxSpeedButton1, Qt::LeftButton);
  ASSERT_FALSE(io.messaggi.isEmpty());
  EXPECT_EQ(io.messaggi.last().testo, "Scegliere l'intervallo prima.");

  // OK: the preview with its settings, the book's page before the stored one.
  SulModale([](QWidget* m) {
    auto* imp = qobject_cast<TFImpStampa*>(m);
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->P5->value(), 7);
    confermaImpostazioni(m);
  });
  // The click opens the settings dialog and comes back after it is closed, so the function that
  // answers it had to be given to SulModale beforehand.
  QTest::mouseClick(w.OK, Qt::LeftButton);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  ASSERT_NE(w.WAnte, nullptr);
  EXPECT_EQ(w.WAnte->Stampa().StampaP5, 7);
  EXPECT_DOUBLE_EQ(w.Credito, 75.5);
  delete w.WAnte;
}

TEST_F(FinestreLibri, ImpostazioniAnnullateNessunaAnteprima) {
  TFIntIVA w(*dm, impostazioni.path());
  w.show();
  SulModale([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
  QTest::mouseClick(w.OK, Qt::LeftButton);
  EXPECT_EQ(w.result(), QDialog::Rejected);
  EXPECT_EQ(w.WAnte, nullptr);
}

TEST_F(FinestreLibri, IntervalloDellaComunicazione) {
  TFIntLiqPerIVA w(*dm);
  w.show();
  EXPECT_TRUE(w.RxCredito->isEnabled());
  spunta(w.Mensile);
  EXPECT_EQ(w.ComboBox1->count(), 4) << "the four quarters whatever the type";
  // Points the settlement account at a number that the chart does not have; the 3,00 put in the
  // box next would expose a proposal of 0.
  dm->WriteStringIniFile("Conti", "Erario_IVA", "9999-0001");
  w.RxCredito->setText("3,00");
  w.ComboBox1->setCurrentIndex(2);
  QTest::mouseClick(w.RxSpeedButton1, Qt::LeftButton);
  EXPECT_EQ(w.RxCredito->text(), "3,00") << "an account missing from the chart leaves the value";
  EXPECT_TRUE(io.messaggi.isEmpty());
  QTest::mouseClick(w.OK, Qt::LeftButton);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(w.Credito, 3);
}

TEST_F(FinestreLibri, RegistroBollatoDalMenu) {
  Fattura(*dm, 2, QDate(2024, 2, 10), 1, "7", {{"22", 22, 100, 22}}, "Alfa");
  Fattura(*dm, 3, QDate(2024, 2, 11), 1, "8", {{"22", 22, 200, 44}}, "Beta");
  dm->WriteStringIniFile("Stampe", "Pagina_LibroIVA_10", "12");
  TFLudrafin& f = apri();
  io.risposte = {PrimoPulsante};  // "Stai eseguendo una procedura che prevede la stampa del bollato."
  SulModale([](QWidget* m) {
    auto* w = qobject_cast<TFIntIVA*>(m);
    ASSERT_NE(w, nullptr);
    spunta(w->Mensile);
    w->ComboBox1->setCurrentIndex(1);
    // A second dialog opens from inside the first, so its function is handed over here, within the
    // outer one, just before the OK that opens it.
    SulModale([](QWidget* imp) { confermaImpostazioni(imp); });
    QTest::mouseClick(w->OK, Qt::LeftButton);
  });
  f.vociLibriIva(true)[0]->trigger();
  TWAnte* a = anteprimaAperta();
  ASSERT_NE(a, nullptr) << io.testi().join(" | ").toStdString();
  EXPECT_EQ(a->windowTitle(), "Libro IVA");
  EXPECT_TRUE(a->testo()->toPlainText().contains("Registro IVA Vendite del mese di Febbraio Anno 2024"));
  EXPECT_TRUE(a->testo()->toPlainText().contains("Pagina    12"));
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE IVAREG IS NOT NULL").toInt(), 6);
  EXPECT_EQ(valore("SELECT MAX(NPROT) FROM REGISTRAZIONI").toString(), "00002");
  // Reloads the settings so that the page compared below is the one saved, not a value still in
  // memory. The print began at page 12 and stores the preview's own page counter for the next one.
  dm->LoadIniFile();
  EXPECT_EQ(dm->ReadStringIniFile("Stampe", "Pagina_LibroIVA_10", ""), QString::number(a->Stampa().NumeroPagina));
}

TEST_F(FinestreLibri, RegistroConIntervalloNonNumerico) {
  Fattura(*dm, 2, QDate(2024, 2, 10), 1, "7", {{"22", 22, 100, 22}});
  TFLudrafin& f = apri();
  SulModale([](QWidget* m) {
    auto* w = qobject_cast<TFIntIVA*>(m);
    ASSERT_NE(w, nullptr);
    w->ComboBox1->setEditText("");
    QTest::keyClicks(w->ComboBox1->lineEdit(), "xx");
    SulModale([](QWidget* imp) { confermaImpostazioni(imp); });
    QTest::mouseClick(w->OK, Qt::LeftButton);
  });
  f.vociLibriIva(false)[0]->trigger();
  EXPECT_EQ(anteprimaAperta(), nullptr);
  // The whole list is compared: unlike the entry taken from vociLibriIva(true), this one asks no
  // question first. The interval window lets "xx" through; the text is turned down after OK, and
  // no preview appears.
  EXPECT_EQ(io.testi(), QStringList{"Tipo intervallo non valido."});
}

struct CasoCancellazione {
  const char* nome;
  QList<int> risposte;  // Consenso's two questions, then the dialog's own
  const char* dal;
  int n;
  int restano;  // marked rows left
  const char* detto;  // last message, nullptr: none
};
class Cancellazioni : public FinestreLibri, public ::testing::WithParamInterface<CasoCancellazione> {};

TEST_P(Cancellazioni, BollatoDelGiornale) {
  const CasoCancellazione& c = GetParam();
  for (int i = 0; i < 4; ++i) test::Giroconto(*dm, 2 + i, QDate(2024, 1, 10 + i), 97, "1101-0001", "1001-0001", 1);
  // Registrations 2 to 5 have two rows apiece: the first row gets 2*2 + 1 - 4 = 1 and the last 2*5
  // + 2 - 4 = 8, without gaps. Clearing from number 5 therefore takes 5, 6, 7 and 8 and leaves 4
  // marked rows.
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET NREGBOL = 2 * NREG + NRIGA - 4");  // 1 to 8
  TFLudrafin& f = apri();
  io.risposte = c.risposte;
  bool aperta = false;
  SulModale([&](QWidget* m) {
    auto* w = qobject_cast<TADeleteBollatoGiornale*>(m);
    ASSERT_NE(w, nullptr);
    aperta = true;
    EXPECT_EQ(w->windowTitle(), "Eliminazione bollato GIORNALE");
    EXPECT_EQ(w->DateEdit1->text(), "01/01/2024");
    EXPECT_EQ(w->DateEdit2->text(), "31/12/2024");
    w->DateEdit1->clear();
    // The date is typed as text, not set as a date value, so that a day such as 31/02/2024 can
    // reach the dialog's own check.
    QTest::keyClicks(w->DateEdit1, c.dal);
    w->RxSpinEdit1->setValue(c.n);
    QTest::mouseClick(w->OK, Qt::LeftButton);
    // A refusal keeps the dialog open; without this reject the modal run, and with it the trigger
    // below, would not end.
    if (w->isVisible()) w->reject();
  });
  f.azione("actEliminazioneBollatoGIORNALE")->trigger();
  // The dialog must appear unless the second question was answered No. Three answers mean that it
  // was reached; NoAlConsenso has two, the second being PrimoPulsante + 1, so false is expected.
  // The default given to value() makes a missing second answer count as No.
  EXPECT_EQ(aperta, c.risposte.size() > 2 || c.risposte.value(1, PrimoPulsante + 1) == PrimoPulsante);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE NREGBOL IS NOT NULL").toInt(), c.restano);
  if (c.detto) {
    EXPECT_EQ(io.messaggi.last().testo, c.detto);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tabella, Cancellazioni,
    ::testing::Values(
        CasoCancellazione{"DalNumero", {PrimoPulsante, PrimoPulsante, PrimoPulsante}, "01/01/2024", 5, 4,
                          "Righe aggiornate: 4"},
        CasoCancellazione{"DataNonValida", {PrimoPulsante, PrimoPulsante, PrimoPulsante}, "31/02/2024", 0, 8,
                          "Data non valida: 31/02/2024"},
        CasoCancellazione{"NoAllaConferma", {PrimoPulsante, PrimoPulsante, PrimoPulsante + 1}, "01/01/2024", 0, 8,
                          nullptr},
        CasoCancellazione{"NoAlConsenso", {PrimoPulsante, PrimoPulsante + 1}, "01/01/2024", 0, 8, nullptr}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(FinestreLibri, PartiteAperteDelPiano) {
  test::Giroconto(*dm, 2, QDate(2024, 2, 1), 97, "1001-0002-C1", "4001-0001", 100);
  test::Giroconto(*dm, 3, QDate(2024, 3, 1), 97, "1101-0001", "1001-0002-C1", 40);
  TFPDC pdc(*dm, impostazioni.path());
  pdc.show();
  QTreeWidgetItem* gruppo = pdc.Trova(nullptr, "STATO PATRIMONIALE");
  ASSERT_NE(gruppo, nullptr);
  // The tree fills its branches on demand: Trova searches the children already there, so Carica
  // has to run on one level before the next is looked for.
  pdc.Carica(gruppo);
  QTreeWidgetItem* conto = pdc.Trova(gruppo, "[1001] Clienti");
  ASSERT_NE(conto, nullptr) << "children: " << gruppo->childCount();
  pdc.Carica(conto);
  QTreeWidgetItem* sottoconto = pdc.Trova(conto, "[1001-0002] Clienti diversi");
  ASSERT_NE(sottoconto, nullptr);
  pdc.TreeView1->setCurrentItem(conto);
  EXPECT_FALSE(pdc.BitBtn6->isEnabled());
  pdc.TreeView1->setCurrentItem(sottoconto);
  ASSERT_TRUE(pdc.BitBtn6->isEnabled());
  SulModale(confermaImpostazioni);
  QTest::mouseClick(pdc.BitBtn6, Qt::LeftButton);
  TWAnte* a = anteprimaAperta();
  ASSERT_NE(a, nullptr) << io.testi().join(" | ").toStdString();
  EXPECT_EQ(a->windowTitle(), "STAMPA PARTITE APERTE");
  const QString testo = a->testo()->toPlainText();
  EXPECT_TRUE(testo.contains("Periodo : 1/2024 - 12/2024"));
  // C1 was debited 100 and credited 40, so 60 is still open and the customer is listed; no posting
  // touches C2.
  EXPECT_TRUE(testo.contains("1001-0002-C1")) << testo.toStdString();
  EXPECT_FALSE(testo.contains("1001-0002-C2"));
  a->close();
}

// A year-end print from the menu fills its preview through the shared routine, under its caption.
TEST_F(FinestreLibri, StampaDiFineAnnoInAnteprima) {
  test::Giroconto(*dm, 2, QDate(2024, 2, 1), 97, "1101-0001", "4001-0001", 100);
  TFLudrafin& f = apri();
  QAction* verifica = f.findChild<QAction*>("actBilancioVerificaSintetico");
  ASSERT_NE(verifica, nullptr);
  SulModale(confermaImpostazioni);
  verifica->trigger();
  TWAnte* a = anteprimaAperta();
  ASSERT_NE(a, nullptr) << io.testi().join(" | ").toStdString();
  EXPECT_EQ(a->windowTitle(), "Bilancio di VERIFICA");
  // The layout is not tested here, just that the print put some text in the preview; the empty
  // message list below shows that no error was told on the way.
  EXPECT_FALSE(a->testo()->toPlainText().trimmed().isEmpty());
  EXPECT_TRUE(io.messaggi.isEmpty()) << io.testi().join(" | ").toStdString();
}

}  // namespace
}  // namespace orv::contabilita
