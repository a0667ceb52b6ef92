// The tax communications' windows offscreen on a real database, from the main menu: the enable
// rules by year, the settlement window's carries as the user types, its file, the invoice-data
// list with its row check and files, and a VAT check in the preview.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "accounting/ui/Comunicazioni.h"
#include "accounting/ui/StampeLibri.h"
#include "accounting/ui/TFLudrafin.h"
#include "accounting/ui/TWAnte.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/accounting/books/LibriContabili.h"
#include "tests/support/CopioneModale.h"

namespace orv::contabilita {
namespace {

using test::Fattura;
using test::SulModale;


// Drives the communication windows with simulated clicks and keys, starting from actions of the
// main window. Since a modal dialog holds up the call that opens it, a test registers its handler
// with SulModale before triggering the action, and nests a second handler for the dialog that the
// first one opens. The fixture supplies a prepared database, a temporary documents folder and a
// recorder of messages. Tests then judge the outcome by the fields, the files left in that folder
// and the recorded texts.
void clicca(QWidget* w, const QString& testo) {
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == testo && b->isVisible()) {
      QTest::mouseClick(b, Qt::LeftButton);
      return;
    }
  ADD_FAILURE() << "no button " << testo.toStdString();
}

// Types over a field's text and confirms it with Enter.
void scrivi(QLineEdit* e, const QString& testo) {
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, testo);
  QTest::keyClick(e, Qt::Key_Return);
}

class FinestreComunicazioni : public ::testing::Test {
 protected:
  // The folders are redirected before the data module and the windows exist, so that files land
  // where documenti() looks.
  void SetUp() override {
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("LUDRAFIN_DOCUMENTS", QDir(cartelle.path()).filePath("Documenti").toUtf8());
    qputenv("LUDRAFIN_COMMON_DOCUMENTS", QDir(cartelle.path()).filePath("Comuni").toUtf8());
    cartella = test::CartellaLudrafin::Aggiornata();
    dm = cartella->apriTDM();
    test::PreparaLibri(*dm);
    // This code reappears in the file names the tests expect, such as IT01234567890_LI_20242.xml.
    dm->WriteStringIniFile("Default", "CodiceFiscale", "01234567890");
    dm->WriteStringIniFile("Default", "PartitaIVA", "01234567890");
    dm->SaveIniFile();
  }
  // Windows go before the data module they refer to: first the previews, which are top-level
  // windows the fixture does not own, then the main window. The data module is checked because
  // SetUp may have stopped before creating it.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TWAnte*>(w)) delete w;
    finestra.reset();
    if (dm) dm->RilasciaGiornale();
    qunsetenv("LUDRAFIN_DOCUMENTS");
    qunsetenv("LUDRAFIN_COMMON_DOCUMENTS");
  }
  // The fixture owns the returned window; a second call in the same test would destroy it and
  // leave the earlier reference dangling.
  TFLudrafin& apri(int anno) {
    finestra = std::make_unique<TFLudrafin>(*dm, impostazioni.path());
    RegistraFinestreContabili(*finestra);
    finestra->show();
    finestra->EAnno->setValue(anno);
    finestra->actAggiornaPD();
    return *finestra;
  }
  QString documenti() const { return QDir(cartelle.path()).filePath("Documenti"); }
  // Searches everything recorded since the test began, so it tells that a text was said, not when.
  bool detto(const QString& parte) const {
    for (const auto& m : io.messaggi)
      if (m.testo.contains(parte)) return true;
    return false;
  }

  // Members are destroyed in reverse order: the main window goes before the data module it uses,
  // the recorder outlives the object that refers to it, and the temporary folders go last.
  QTemporaryDir runtime, impostazioni, cartelle;
  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TFLudrafin> finestra;
};

TEST_F(FinestreComunicazioni, VociAbilitatePerAnno) {
  TFLudrafin& f = apri(2016);
  struct Caso {
    int anno;
    bool ivp18, spesometro, esterometro;
  };
  // The first two actions open from 2017. The third is still disabled in 2018, despite the year in
  // its name, and opens in 2019.
  for (const Caso& c : {Caso{2016, false, false, false}, Caso{2017, true, true, false}, Caso{2018, true, true, false},
                        Caso{2019, true, true, true}}) {
    f.EAnno->setValue(c.anno);
    EXPECT_EQ(f.azione("actLiquidazionePeriodicaTrimestrale")->isEnabled(), c.ivp18) << c.anno;
    EXPECT_EQ(f.azione("actSpesometro2017")->isEnabled(), c.spesometro) << c.anno;
    EXPECT_EQ(f.azione("actEsterometro2018")->isEnabled(), c.esterometro) << c.anno;
  }
  for (const char* a : {"actControlloConguitaIVA", "actControlloRegistrazioniDoppie",
                        "actControlloRegistrazioniNonChiuse"})
    EXPECT_TRUE(f.azione(a)->isEnabled()) << a;
}

TEST_F(FinestreComunicazioni, Ivp18MensileDalMenuRiportaMentreSiScriveEScriveIlFile) {
  // April has only a purchase with 55 of VAT, so it closes with a credit of 55 that May must show
  // as carried over.
  Fattura(*dm, 2, QDate(2024, 4, 10), 3, "F1", {{"22", 22, 250, 55}}, "Fornitore");
  TFLudrafin& f = apri(2024);
  // A failed ASSERT inside a handler leaves only that handler, so this flag tells the test body
  // whether the second window was really reached.
  bool vista = false;
  SulModale([&](QWidget* w) {
    auto* intervallo = qobject_cast<TFIntLiqPerIVA*>(w);
    ASSERT_NE(intervallo, nullptr) << w->metaObject()->className();
    // Clicks near the left edge, where the button's indicator is drawn, since the middle of a wide
    // button may lie outside its clickable area.
    QTest::mouseClick(intervallo->Mensile, Qt::LeftButton, {}, QPoint(6, intervallo->Mensile->height() / 2));
    // The second entry is the quarter from April to June, as the first month's label confirms
    // below.
    intervallo->ComboBox1->setCurrentIndex(1);
    SulModale([&](QWidget* w2) {
      auto* l = qobject_cast<TFLiquidazionePeriodicaTrimestrale*>(w2);
      ASSERT_NE(l, nullptr) << w2->metaObject()->className();
      vista = true;
      // Page 0 holds the declarant and pages 1 to 3 the months, so the monthly choice needs page 3
      // visible for June.
      EXPECT_TRUE(l->Pagine->isTabVisible(3));
      EXPECT_EQ(l->Frame[0]->lblPeriodo->text(), "Aprile");
      EXPECT_EQ(l->Frame[1]->Importi["CreditoPeriodoPrecedente"]->text(), "55,00") << "April's credit in May";
      EXPECT_TRUE(l->Frame[0]->Importi["ImportoDaVersare"]->isReadOnly());
      // April's VAT typed up to a small debt: May shows it as VP7 while the user types.
      l->Pagine->setCurrentIndex(1);
      // 75 due less 55 deductible turns April's credit into a debt of 20, which replaces the
      // carried credit in May.
      scrivi(l->Frame[0]->Importi["IvaEsigibile"], "75,00");
      EXPECT_EQ(l->Frame[1]->Importi["DebitoPrecedente"]->text(), "20,00");
      EXPECT_EQ(l->Frame[1]->Importi["CreditoPeriodoPrecedente"]->text(), "0,00");
      EXPECT_EQ(l->Frame[2]->Importi["DebitoPrecedente"]->text(), "20,00") << "and May's, with nothing else, in June";
      // VP7 above 25,82 is refused by the field.
      l->Pagine->setCurrentIndex(2);
      scrivi(l->Frame[1]->Importi["DebitoPrecedente"], "30,00");
      // The refused 30,00 does not stay in the field: it returns to the 20,00 carried from April.
      EXPECT_EQ(l->Frame[1]->Importi["DebitoPrecedente"]->text(), "20,00");
      l->Pagine->setCurrentIndex(0);
      scrivi(l->edtCFDichiarante, "RSSMRA80A01F205X");
      // The role is needed for the file to be accepted; the next test omits it and is refused.
      l->edtCodiceCaricaDichiarante->setCurrentIndex(1);
      clicca(l, "OK");
    });
    clicca(intervallo, "OK");
  });
  f.azione("actLiquidazionePeriodicaTrimestrale")->trigger();
  ASSERT_TRUE(vista);
  const QString file = QDir(documenti()).filePath("IT01234567890_LI_20242.xml");
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_TRUE(detto("Comunicazione scritta nel file " + file));
  // Read again from disk, so the check proves that the declarant was saved and not merely kept in
  // memory.
  dm->LoadIniFile();
  EXPECT_EQ(dm->ReadStringIniFile("LiquidazionePeriodicaTrimestrale", "CFDichiarante", ""), "RSSMRA80A01F205X");
}

TEST_F(FinestreComunicazioni, Ivp18RifiutatoResta) {
  TFLudrafin& f = apri(2024);
  bool rifiutata = false;
  SulModale([&](QWidget* w) {
    SulModale([&](QWidget* w2) {
      auto* l = qobject_cast<TFLiquidazionePeriodicaTrimestrale*>(w2);
      ASSERT_NE(l, nullptr);
      scrivi(l->edtCFDichiarante, "RSSMRA80A01F205X");  // no role: the schema refuses it
      clicca(l, "OK");
      // Evaluated right after OK: a refusal must leave the window open with no file name set.
      rifiutata = l->isVisible() && l->FileScritto().isEmpty();
      // Closes the window that the refusal left open; otherwise the trigger below would not
      // return.
      clicca(l, "Cancel");
    });
    clicca(w, "OK");
  });
  f.azione("actLiquidazionePeriodicaTrimestrale")->trigger();
  EXPECT_TRUE(rifiutata);
  EXPECT_TRUE(detto("File non conforme allo schema IVP18: "));
  EXPECT_TRUE(QDir(documenti()).entryList(QDir::Files).isEmpty());
}

TEST_F(FinestreComunicazioni, SpesometroDalMenuBloccaLeRigheConProblemiPoiScrive) {
  // The customer receives complete details while the supplier gets only a VAT number, so just one
  // of the two invoices has a problem.
  EseguiContabile(dm->Conn(), "UPDATE PDC SET PARTITAIVA = '07654321098', SEDE_INDIRIZZO = 'Via Roma', "
                              "SEDE_COMUNE = 'Milano', PROVINCIA = 'MI', SEDE_NAZIONE = 'IT' WHERE CSP = '1001-0001'");
  EseguiContabile(dm->Conn(), "UPDATE PDC SET PARTITAIVA = '09876543210' WHERE CSP = '3001-0001'");  // no address
  Fattura(*dm, 2, QDate(2019, 1, 10), 1, "1", {{"22", 22, 100, 22}});
  Fattura(*dm, 3, QDate(2019, 1, 12), 3, "F1", {{"22", 22, 100, 22}}, "Fornitore");
  TFLudrafin& f = apri(2019);
  bool vista = false;
  SulModale([&](QWidget* w) {
    auto* intervallo = qobject_cast<TFIntSpesometro2017*>(w);
    ASSERT_NE(intervallo, nullptr) << w->metaObject()->className();
    EXPECT_EQ(intervallo->ComboBox1->count(), 4);
    intervallo->ComboBox1->setCurrentIndex(0);
    SulModale([&](QWidget* w2) {
      auto* s = qobject_cast<TFSpesometro2017*>(w2);
      ASSERT_NE(s, nullptr) << w2->metaObject()->className();
      vista = true;
      EXPECT_EQ(s->windowTitle(), "Spesometro 2017");
      MemTable& e = s->Dati().Elenco();
      ASSERT_EQ(e.RecordCount(), 2);
      // One faulty row blocks the whole export, including the valid issued invoice.
      clicca(s, "XML");
      EXPECT_TRUE(detto("Impossibile continuare perchè ci sono dei problemi sui dati."));
      EXPECT_TRUE(QDir(documenti()).entryList(QDir::Files).isEmpty());
      // The received invoice's row goes, as the navigator deletes it.
      ASSERT_TRUE(e.Locate("TIPO", "DTR"));
      // The record number serves as the row in the grid's model, and indiceVista converts that
      // index into the one the view uses. The delete button then acts on the current row.
      const QModelIndex cella = s->Griglia->indiceVista(s->Griglia->model()->index(e.RecNo(), 1));
      s->Griglia->vista()->setCurrentIndex(cella);
      clicca(s, "Cancella riga registrazione");
      EXPECT_EQ(e.RecordCount(), 1);
      clicca(s, "XML");
      clicca(s, "Cancel");
    });
    clicca(intervallo, "OK");
  });
  f.azione("actSpesometro2017")->trigger();
  ASSERT_TRUE(vista);
  // With the received row deleted only the file of issued invoices is written; the empty side is
  // reported by a message instead.
  EXPECT_EQ(QDir(documenti()).entryList(QDir::Files), QStringList{"IT01234567890_DF_1901E.xml"});
  EXPECT_TRUE(detto("Nessuna fattura ricevuta nel periodo"));
}

TEST_F(FinestreComunicazioni, ControlloNonChiuseInAnteprima) {
  // The number 2 and the date 1 March given here are the ones the report must quote.
  test::Giroconto(*dm, 2, QDate(2024, 3, 1), 0, "1101-0001", "4001-0001", 10.005);
  TFLudrafin& f = apri(2024);
  SulModale([](QWidget* w) { clicca(w, "OK"); });  // the print settings
  f.azione("actControlloRegistrazioniNonChiuse")->trigger();
  TWAnte* a = nullptr;
  // The preview stays open after the trigger returns, so it is looked up among the top-level
  // windows rather than through a modal handler. TearDown deletes it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TWAnte*>(w); t && t->isVisible()) a = t;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->windowTitle(), "Stampa CONTROLLO REGISTRAZIONI IVA NON CHIUSE");
  EXPECT_TRUE(a->Stampa().Righe().join('\n').contains("Incongruenza sulla registrazione 2 del 01/03/2024"));
}

}  // namespace
}  // namespace orv::contabilita
