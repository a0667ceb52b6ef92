// The subject card and the subject list on screen (offscreen), driven as a user does: typing
// into the boxes, clicking the buttons and the toolbar, choosing pages, double-clicking rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRadioButton>
#include <QTimer>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "core/ui/FinestreDM_RK.h"
#include "core/ui/TWDialogs_RK.h"
#include "core/ui/TWImportaXLSToTable.h"
#include "platform/Excel.h"
#include "platform/IniFile.h"
#include "documents/RegistraDocumenti.h"
#include "jobs/ServiziVari.h"
#include "masterdata/services/CondizioniParticolari.h"
#include "masterdata/ui/RegistroPagineArticolo.h"
#include "masterdata/ui/TFrameCondizioniParticolariCliente_RK.h"
#include "masterdata/ui/TWArticolo_RK.h"
#include "masterdata/ui/TWSoggetti_RK.h"
#include "masterdata/ui/TWSoggetto_RK.h"
#include "tests/masterdata/SupportoSoggetti.h"

namespace {

using orv::TWSoggetti_RK;
using orv::TWSoggetto_RK;

// Fixture for driving the subject card and the subject list through their real widgets. A test
// seeds rows through the inherited helpers, opens a window with Apri or Elenco, works it with
// Digita, Clic and AlProssimoModale, then checks both the widgets and the stored rows. The windows
// are plain heap objects without a parent, so those a test leaves open are deleted by the
// destructor.
class FinestraSoggetto : public orv::test::SuSoggetti {
 protected:
  ~FinestraSoggetto() override {
    // Guarded pointers, because deleting one window may take another in the list with it. The
    // guard then turns null, and deleting null does nothing.
    QList<QPointer<QWidget>> aperte;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TWSoggetto_RK*>(w) || qobject_cast<TWSoggetti_RK*>(w)) aperte << w;
    // This body runs before the base fixture is torn down, so the windows go while the inherited
    // state they were built on still exists.
    for (const QPointer<QWidget>& w : aperte) delete w.data();
  }
  // An id of 0 opens a blank card for a new subject, and `tipo` then gives its kind. The returned
  // pointer may dangle after a test deletes the window.
  TWSoggetto_RK* Apri(qint64 id, const QString& tipo = "CLIENTE") {
    auto* w = new TWSoggetto_RK(dm, id, tipo);
    w->show();
    return w;
  }
  // Replaces the whole content key by key, so the editor's own handling of input, such as turning
  // it to upper case, takes part. An ASSERT in a helper leaves just the helper: the test itself
  // carries on.
  void Digita(QLineEdit* e, const QString& testo) {
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, testo);
    // Keystrokes alone do not raise editingFinished, which Qt sends on Enter or loss of focus. It
    // is emitted by hand so that handlers tied to the end of editing run before the next check.
    emit e->editingFinished();
  }
  // The list shown with the real dialogs and the grid-settings folder of the test.
  TWSoggetti_RK* Elenco() {
    // The folder must be set before the list is built, since the list picks up its stored layout
    // and place on opening. A second call in the same test uses the same folder and so finds the
    // files left by the first window.
    dm.Cartella_Griglie = QDir(dir.path()).filePath("Griglie");
    dm.registra<orv::IFinestreDM>(std::make_unique<orv::FinestreDM_RK>(dm));
    auto* w = new TWSoggetti_RK(dm, false);
    w->show();
    return w;
  }
  QString FileGriglie(const QString& nome) const { return QDir(dm.Cartella_Griglie).filePath(nome); }
  // Runs `azione` on the modal window that the next step opens.
  template <class W>
  void AlProssimoModale(std::function<void(W&)> azione) {
    // Call this before the step that opens the dialog. That step blocks in the dialog's own event
    // loop, and the zero timer fires inside it; queued afterwards, it would come too late. The
    // action is captured by copy because it runs after this helper has returned.
    QTimer::singleShot(0, [azione] {
      auto* d = qobject_cast<W*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      azione(*d);
    });
  }
  void Clic(QPushButton* b) {
    ASSERT_NE(b, nullptr);
    // Qt drops clicks on a disabled widget without a word, so the state is checked first. Tests
    // also rely on this as a check that a button is available at that point.
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->text().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }
};

TEST_F(FinestraSoggetto, NuovoCorriereSalvatoDallaScheda) {
  TWSoggetto_RK* w = Apri(0, "CORRIERE");
  EXPECT_EQ(w->windowTitle(), "Nuovo CORRIERE");
  // A new card opens ready for editing: save is shown and the lock button is hidden. Saving swaps
  // the two, as the end of the test checks.
  EXPECT_TRUE(w->BSalva()->isVisible());
  EXPECT_FALSE(w->BloccaSblocca()->isVisible());
  EXPECT_TRUE(w->Pannello("DATI ANAGRAFICI")->isChecked());
  EXPECT_FALSE(w->Pannello("CONDIZIONI STANDARD")->isChecked());
  Digita(w->Editor("RAGSOC"), "trasporti veloci");
  EXPECT_EQ(w->Editor("RAGSOC")->text(), "TRASPORTI VELOCI");
  Clic(w->BSalva());
  const qint64 id = w->scheda().Soggetto();
  ASSERT_GT(id, 0);
  // The card is opened with the word CORRIERE, but the row holds the one-letter code R.
  EXPECT_EQ(Colonna(id, "TIPOSOGG").toString(), "R");
  EXPECT_EQ(w->windowTitle(), QString("CORRIERE:  (%1)  -  TRASPORTI VELOCI").arg(id));
  EXPECT_TRUE(w->BloccaSblocca()->isVisible());
  EXPECT_FALSE(w->BSalva()->isVisible());
}

TEST_F(FinestraSoggetto, AgenteSenzaProvvigioneEvidenziato) {
  const qint64 agente = Soggetto("A", "AGENTE ROSSI");
  TWSoggetto_RK* w = Apri(0);
  Digita(w->Editor("RAGSOC"), "CLIENTE");
  QComboBox* c = w->Elenco("AGENTE");
  ASSERT_NE(c, nullptr);
  // A checkable group box disables its children while unchecked, so the panel is opened before the
  // combo box is given keys.
  w->Pannello("AGENTE && ZONA")->setChecked(true);
  const int i = c->findData(agente);
  // Rules out both a missing agent (-1) and the first entry (0), so at least one key press is
  // needed to reach it.
  ASSERT_GT(i, 0);
  c->setFocus();
  // One Down key for each row between the current entry and the agent: from 0 to 2, for example,
  // takes two presses. Moving by keys sends the change through the widget's signals to the record.
  for (int k = c->currentIndex(); k < i; ++k) QTest::keyClick(c, Qt::Key_Down);
  EXPECT_EQ(w->scheda().Record().Value("AGENTE").toLongLong(), agente);
  // Collapsed on purpose, so that finding it open after the refused save shows that the save
  // expanded it.
  w->Pannello("AGENTE && ZONA")->setChecked(false);
  Clic(w->BSalva());
  // The refusal comes without a message box: the missing commission is marked on its field, and
  // the subject id stays 0 because nothing was inserted.
  EXPECT_TRUE(Messaggi().isEmpty());
  EXPECT_TRUE(w->Editor("PROVVBASE")->property("evidenziato").toBool());
  EXPECT_TRUE(w->Pannello("AGENTE && ZONA")->isChecked()) << "the agent panel expands";
  EXPECT_EQ(w->scheda().Soggetto(), 0);
  // Filling in the field clears the mark at once, before the next save, which then goes through.
  Digita(w->Editor("PROVVBASE"), "5");
  EXPECT_FALSE(w->Editor("PROVVBASE")->property("evidenziato").toBool());
  Clic(w->BSalva());
  EXPECT_GT(w->scheda().Soggetto(), 0);
}

TEST_F(FinestraSoggetto, IndirizzoNonSalvatoImpedisceLaChiusura) {
  const qint64 id = Soggetto("C", "BIANCHI", 0, "PAG", {"P1"});
  TWSoggetto_RK* w = Apri(id);
  // Tells a refused close from one that destroyed the window: the guard would turn null if the
  // card were deleted.
  QPointer<TWSoggetto_RK> guardia(w);
  EXPECT_TRUE(w->Editor("RAGSOC")->isReadOnly()) << "an existing subject opens locked";
  w->RaccoglitorePagine()->setCurrentIndex(1);
  // The address buttons follow the card's lock, so the same button can be clicked once the card is
  // unlocked.
  EXPECT_FALSE(w->BIndirizzo(0)->isEnabled());
  Clic(w->BloccaSblocca());
  Clic(w->BIndirizzo(0));
  // The address form has no editor for PAG, yet the saved address row is expected to hold P1
  // further down. That value can come only from the main subject, which was seeded with it.
  EXPECT_EQ(w->EditorIndirizzo("PAG"), nullptr);
  EXPECT_TRUE(w->scheda().IndirizzoInModifica());
  Digita(w->EditorIndirizzo("INDIRIZZO"), "via nuova 3");
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(guardia);
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgSchedaSalvaAnnulla});
  // No page change while the address is edited.
  w->RaccoglitorePagine()->setCurrentIndex(0);
  EXPECT_EQ(w->RaccoglitorePagine()->currentIndex(), 1);
  // The card's own save button also stores the address being edited, as a row whose IDPADRE is the
  // subject's id. With nothing left pending, the card then agrees to close.
  Clic(w->BSalva());
  EXPECT_EQ(Sql("select trim(INDIRIZZO) from SOGGETTI where IDPADRE=?", {id}).toString(), "VIA NUOVA 3");
  EXPECT_EQ(Sql("select trim(PAG) from SOGGETTI where IDPADRE=?", {id}).toString(), "P1");
  EXPECT_EQ(w->GridIndirizzi()->model()->rowCount(), 1);
  EXPECT_TRUE(w->close());
}

TEST_F(FinestraSoggetto, PagineUnaVoltaSolaEFermeInModifica) {
  int create = 0;
  // The page builder is registered before the card asks for the page. It receives the parent
  // widget, the page name and the parameters, the first of which is the subject's type code, and
  // returns the frame to show.
  orv::RegistroPagineArticolo::di(dm).registra(
      orv::PaginaScadenzeSoggetto, [&create](QWidget* pagina, const QString& nome, const QVariantList& p) -> QWidget* {
        ++create;
        EXPECT_EQ(nome, "FrameScadenzeCli");
        EXPECT_EQ(p.value(0).toString().trimmed(), "C");
        auto* f = new QWidget(pagina);
        f->setObjectName(nome);
        return f;
      });
  const qint64 id = Soggetto("C", "PAGINE");
  TWSoggetto_RK* w = Apri(id);
  // The count before the click is also the index of the tab to be added: with two tabs at first,
  // the new one gets index 2.
  const int prima = w->RaccoglitorePagine()->count();
  w->SceltaPaginaClick(12);
  // Asking again for an open page must reuse it: the tab count grows by one and the builder runs
  // once.
  w->SceltaPaginaClick(12);
  EXPECT_EQ(w->RaccoglitorePagine()->count(), prima + 1);
  EXPECT_EQ(w->RaccoglitorePagine()->tabText(prima), "SCADENZE");
  EXPECT_EQ(create, 1);
  ASSERT_NE(w->Frame(12), nullptr);
  // A page nobody registered stays empty.
  w->SceltaPaginaClick(8);
  EXPECT_EQ(w->Frame(8), nullptr);
  // While the subject is edited the entries do nothing and other tabs are refused.
  w->RaccoglitorePagine()->setCurrentIndex(0);
  Clic(w->BloccaSblocca());
  // Unlocking alone does not start an edit that holds the pages still; a changed field does. The
  // conditions test below opens page 4 on a card that is unlocked but unchanged.
  Digita(w->Editor("TELEF"), "123");
  ASSERT_TRUE(w->scheda().SoggettoInModifica());
  w->SceltaPaginaClick(4);
  EXPECT_EQ(w->Pagina(4), nullptr);
  w->RaccoglitorePagine()->setCurrentIndex(prima);
  EXPECT_EQ(w->RaccoglitorePagine()->currentIndex(), 0);
  Clic(w->BAnnulla());
}

TEST_F(FinestraSoggetto, PaginaCondizioniSalvataConOgniSalva) {
  const qint64 id = Soggetto("C", "CONDIZIONI");
  TWSoggetto_RK* w = Apri(id);
  Clic(w->BloccaSblocca());
  // The card is unlocked before the page is opened, and the menu entry for a new row is expected
  // to be enabled there.
  w->SceltaPaginaClick(4);
  ASSERT_NE(w->FCondizioni(), nullptr);
  orv::CondizioniParticolari* c = w->FCondizioni()->condizioni();
  QMenu* m = w->FCondizioni()->Menu(orv::CondizioniParticolari::Testi);
  QAction* nuova = nullptr;
  for (QAction* a : m->actions())
    if (a->text() == "Inserisci una nuova voce") nuova = a;
  ASSERT_NE(nuova, nullptr);
  ASSERT_TRUE(nuova->isEnabled());
  nuova->trigger();
  c->ImpostaCampo(orv::CondizioniParticolari::Testi, "COMUNICAZIONE", "Ritirare il vuoto");
  c->ImpostaCampo(orv::CondizioniParticolari::Testi, "DAL", "10/05/2024");
  // The end date is set before the start date on purpose: from 10 May to 1 May. The stored AL is
  // expected to be 10 May, so the end is raised to the start instead of the row being refused.
  c->ImpostaCampo(orv::CondizioniParticolari::Testi, "AL", "01/05/2024");
  c->Posta(orv::CondizioniParticolari::Testi);
  EXPECT_TRUE(w->BSalva()->isVisible()) << "a change of the conditions is a change of the card";
  // One click on the card's save also writes the conditions page, which is why the row can be read
  // from FORZAVOCI straight away.
  Clic(w->BSalva());
  EXPECT_EQ(Sql("select AL from FORZAVOCI where CLIFOR=?", {id}).toDate(), QDate(2024, 5, 10));
  EXPECT_EQ(w->FCondizioni()->Griglia(orv::CondizioniParticolari::Testi)->model()->rowCount(), 1);
}

// The sheets come from the price-list library (its stand-in offers DEFAULT and PROMO) through
// the documents' chooser, shown as the real choice dialog.
TEST_F(FinestraSoggetto, SchedaScontoDalPulsanteDellaScheda) {
  orv::RegistraServiziSoggetto(dm);
  dm.registra<orv::IFinestreDM>(std::make_unique<orv::FinestreDM_RK>(dm));
  // The library is looked up in the program folder, so the built one is linked there before the
  // chooser needs it. QFile::link fails if the name is already taken, and the assertion then stops
  // the test.
  ASSERT_TRUE(QFile::link(QDir(QStringLiteral(ORV_BIN_DIR "/../tests/bridges")).filePath("libTarvessa.so"),
                          QDir(dm.Cartella_Programma).filePath("libTarvessa.so")));
  const qint64 id = Soggetto("C", "SCONTATO");
  TWSoggetto_RK* w = Apri(id);
  Clic(w->BloccaSblocca());
  // The sheet buttons sit in this panel, and Clic demands a button that is visible and enabled.
  w->Pannello("ACCORDI COMMERCIALI")->setChecked(true);
  QStringList offerte;
  // Picks `scheda` in the dialog and confirms; an empty one closes it without a choice.
  const auto scegli = [&](const QString& scheda) {
    // Queued before the click on the sheet button, which does not return until the dialog closes.
    // The offered names are collected anew on each run, so `offerte` reflects the latest dialog.
    QTimer::singleShot(0, [&offerte, scheda] {
      auto* d = qobject_cast<orv::TWDialogs_RK*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->windowTitle(), "Scelta scheda sconto");
      offerte.clear();
      for (QRadioButton* r : d->findChildren<QRadioButton*>()) {
        offerte << r->text();
        // On its mark: a radio button answers only over its mark and its text.
        if (r->text() == scheda) QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
      }
      QTest::mouseClick(scheda.isEmpty() ? d->BAnnulla() : d->BConferma(), Qt::LeftButton);
    });
    Clic(w->BSchedaSconto(0));
  };
  QLineEdit* campo = w->Editor("RIFSCHEDASCONTO");
  scegli(QString());
  EXPECT_EQ(offerte, QStringList({"DEFAULT", "PROMO"}));
  EXPECT_EQ(campo->text(), "");
  EXPECT_TRUE(w->scheda().Record().Value("RIFSCHEDASCONTO").toString().isEmpty());
  scegli("PROMO");
  EXPECT_EQ(campo->text(), "PROMO");
  Clic(w->BSalva());
  EXPECT_EQ(Colonna(id, "RIFSCHEDASCONTO").toString(), "PROMO");
  // Cancelled now, the stored sheet stays; "Azzera" clears it.
  scegli(QString());
  EXPECT_EQ(campo->text(), "PROMO");
  // Button 0 opens the chooser and button 1 clears the field without a dialog. No new unlock is
  // needed after the save: Clic would fail on a disabled button.
  Clic(w->BSchedaSconto(1));
  EXPECT_EQ(campo->text(), "");
  Clic(w->BSalva());
  EXPECT_EQ(Colonna(id, "RIFSCHEDASCONTO").toString(), "");
}

TEST_F(FinestraSoggetto, ApriSchedaClienteRitrovataPerNome) {
  dm.registra<orv::IServiziVariDM>(std::make_unique<orv::ServiziVari>(dm));
  orv::RegistraSchedeArticoli(dm);
  const qint64 id = Soggetto("F", "FORNITORE UNO");
  dm.ApriSchedaCliente(id);
  // The second call for the same id must bring back the open card, so one card window is expected
  // in all. The object name carries the id, which keeps cards of different subjects apart.
  dm.ApriSchedaCliente(id);
  QList<TWSoggetto_RK*> schede;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<TWSoggetto_RK*>(w)) schede << s;
  ASSERT_EQ(schede.size(), 1);
  EXPECT_EQ(schede.first()->objectName(), QString("Visualizza_Soggetto_%1").arg(id));
  // The caller passes just the id; the word FORNITORE in the title comes from the stored type F.
  EXPECT_EQ(schede.first()->windowTitle(), QString("FORNITORE:  (%1)  -  FORNITORE UNO").arg(id));
}

TEST_F(FinestraSoggetto, ElencoCercaECancellati) {
  const qint64 a = Soggetto("C", "ALFA SRL");
  const qint64 b = Soggetto("F", "BETA SPA", 0, "TELEF", {"0423 555"});
  const qint64 cancellato = Soggetto("C", "GAMMA");
  // A deleted subject stays in the table with CANCELLATO set to S. The list therefore opens with
  // two of the three rows.
  Esegui("update SOGGETTI set CANCELLATO='S' where PROGRESSIVO=?", {cancellato});
  auto* w = new TWSoggetti_RK(dm, false);
  w->show();
  EXPECT_EQ(w->windowTitle(), "Finestra di gestione anagrafica clienti/fornitori");
  QTableView* g = w->GView();
  EXPECT_EQ(g->model()->rowCount(), 2);
  // Typing in the grid goes into the search box, Enter runs the query.
  g->setFocus();
  QTest::keyClicks(g, "be");
  EXPECT_EQ(w->EdCerca()->text(), "BE");
  // The keys are sent to the grid, yet they edit the search text: BE loses its last letter, gets
  // it back, and Enter then leaves BETA SPA alone in the list.
  QTest::keyClick(g, Qt::Key_Backspace);
  EXPECT_EQ(w->EdCerca()->text(), "B");
  QTest::keyClicks(g, "e");
  QTest::keyClick(g, Qt::Key_Return);
  ASSERT_EQ(g->model()->rowCount(), 1);
  EXPECT_EQ(w->IdCorrente(), b);
  // Without clearing the box, the next query would still filter on BE and could not return all
  // three rows.
  w->EdCerca()->clear();
  QTest::mouseClick(w->Casella("CANCELLATI"), Qt::LeftButton);
  QTest::mouseClick(w->BQuery(), Qt::LeftButton);
  EXPECT_EQ(g->model()->rowCount(), 3);
  Q_UNUSED(a);
}

// Looks up an entry of the "Aspetto griglia" submenu by its exact caption and returns null if
// there is none. Callers trigger the result directly, so captions here must match the menu.
QAction* VoceAspetto(TWSoggetti_RK* w, const QString& caption) {
  for (QAction* a : w->PopupGriglia()->actions())
    if (a->menu() && a->text() == "Aspetto griglia")
      for (QAction* b : a->menu()->actions())
        if (b->text() == caption) return b;
  return nullptr;
}

TEST_F(FinestraSoggetto, ElencoAspettoGrigliaEPosizione) {
  Soggetto("C", "ALFA SRL");
  TWSoggetti_RK* w = Elenco();
  const int fax = 15;
  // Ties the fixed index to its header, so that a change in the column order stops the test here
  // instead of hiding some other column.
  ASSERT_EQ(w->GView()->model()->headerData(fax, Qt::Horizontal).toString(), "Fax");
  w->GView()->setColumnHidden(fax, true);
  VoceAspetto(w, "Imposta come visualizzazione predefinita")->trigger();
  ASSERT_TRUE(QFileInfo::exists(FileGriglie("_IMPO_SOGGETTI_PREDEFINITA.txt")));
  // The default layout is applied when a list opens, so a fresh window is needed to see it.
  delete w;
  w = Elenco();
  EXPECT_TRUE(w->GView()->isColumnHidden(fax)) << "the list opens with its default layout";

  // A named layout saved, the column shown again, then the layout loaded back.
  AlProssimoModale<orv::TWDialogs_RK>([](orv::TWDialogs_RK& d) {
    EXPECT_EQ(d.windowTitle(), "Nome configurazione");
    QLineEdit* nome = d.findChild<QLineEdit*>();
    ASSERT_NE(nome, nullptr);
    nome->selectAll();
    // Typed in lower case, the name reaches the file name as MIA, and the load dialog offers it
    // under that same spelling.
    QTest::keyClicks(nome, "mia");
    QTest::mouseClick(d.BConferma(), Qt::LeftButton);
  });
  VoceAspetto(w, "Salva impostazione delle colonne")->trigger();
  EXPECT_TRUE(QFileInfo::exists(FileGriglie("_IMPO_SOGGETTI_MIA.txt")));
  // Shown again first, so that a hidden column after loading can come only from the saved layout.
  w->GView()->setColumnHidden(fax, false);
  AlProssimoModale<orv::TWDialogs_RK>([](orv::TWDialogs_RK& d) {
    EXPECT_EQ(d.windowTitle(), "Scelta impostazione");
    for (QRadioButton* r : d.findChildren<QRadioButton*>())
      if (r->text() == "MIA") QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
    QTest::mouseClick(d.BConferma(), Qt::LeftButton);
  });
  VoceAspetto(w, "Carica impostazione delle colonne")->trigger();
  EXPECT_TRUE(w->GView()->isColumnHidden(fax));
  VoceAspetto(w, "Reset visualizzazione predefinita")->trigger();
  EXPECT_FALSE(QFileInfo::exists(FileGriglie("_IMPO_SOGGETTI_PREDEFINITA.txt")));

  // The title-bar commands store and forget the window's place.
  w->move(120, 60);
  w->resize(1200, 640);
  EXPECT_EQ(w->AzioneMemorizza()->text(), "Memorizza posizione");
  w->AzioneMemorizza()->trigger();
  orv::IniFile ini(FileGriglie("_POS_SOGGETTI.txt"));
  ASSERT_TRUE(ini.carica());
  // Read in the order top, left, height, width: move(120, 60) gives L=120 and T=60, and
  // resize(1200, 640) gives W=1200 and H=640.
  EXPECT_EQ(QStringList({ini.valore("POSIZIONE", "T", ""), ini.valore("POSIZIONE", "L", ""),
                         ini.valore("POSIZIONE", "H", ""), ini.valore("POSIZIONE", "W", "")}),
            QStringList({"60", "120", "640", "1200"}));
  delete w;
  w = Elenco();
  EXPECT_EQ(w->size(), QSize(1200, 640)) << "a new list takes the stored place";
  EXPECT_EQ(w->AzioneAnnullaPosizione()->text(), "Annulla memorizzazione della posizione");
  w->AzioneAnnullaPosizione()->trigger();
  EXPECT_FALSE(QFileInfo::exists(FileGriglie("_POS_SOGGETTI.txt")));
}

TEST_F(FinestraSoggetto, ElencoDoppioClicSulloStatoApreLImportazioneGuidata) {
  orv::CartellaExcel x;
  x.nuova("Foglio1");
  // Rows, columns and sheets count from 1. Row 1 holds the database column name and row 2 the
  // value to import.
  x.foglio(1).impostaCella(1, 1, "RAGSOC");
  x.foglio(1).impostaCella(2, 1, "NUOVO DA FOGLIO");
  const QString foglio = QDir(dir.path()).filePath("soggetti.xlsx");
  ASSERT_TRUE(x.salva(foglio));
  TWSoggetti_RK* w = Elenco();
  const auto importazioni = [] {
    QList<orv::TWImportaXLSToTable*> l;
    // Hidden windows are left out, so the count covers just the import windows a user would see.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* i = qobject_cast<orv::TWImportaXLSToTable*>(t); i && i->isVisible()) l << i;
    return l;
  };
  // Closing the file dialog opens nothing.
  AlProssimoModale<QFileDialog>([](QFileDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Seleziona file in formato .xls)");
    d.reject();
  });
  QTest::mouseDClick(w->Stato(), Qt::LeftButton);
  EXPECT_TRUE(importazioni().isEmpty());
  AlProssimoModale<QFileDialog>([foglio](QFileDialog& d) {
    d.selectFile(foglio);
    // QFileDialog redeclares accept() as protected, while in QDialog it is public. The cast makes
    // the call compile, and being virtual it still runs the file dialog's version.
    static_cast<QDialog&>(d).accept();  // "Apri"
  });
  QTest::mouseDClick(w->Stato(), Qt::LeftButton);
  const auto aperte = importazioni();
  ASSERT_EQ(aperte.size(), 1);
  EXPECT_EQ(aperte.first()->Tabella, "SOGGETTI");
  EXPECT_EQ(aperte.first()->NomeFile, foglio);
  EXPECT_EQ(aperte.first()->windowTitle(), "Importazione guidata da tabella XLS");
  EXPECT_FALSE(aperte.first()->isModal());
  // Deleted by hand because the fixture's destructor collects cards and lists, not import windows.
  delete aperte.first();
}

TEST_F(FinestraSoggetto, SelettoreSuSoggettoConDueIndirizzi) {
  const qint64 s = Soggetto("C", "ROSSI", 0, "PAG", {"P1"});
  // Both addresses are child rows of ROSSI and carry no PAG of their own. The picker still shows a
  // single row, since addresses are not listed as subjects.
  Soggetto("C", "ROSSI", s, "INDIRIZZO, PROV", {"VIA UNO", "PD"});
  const qint64 due = Soggetto("C", "ROSSI", s, "INDIRIZZO, PROV", {"VIA DUE", "VR"});
  auto* w = new TWSoggetti_RK(dm, true);
  w->show();
  EXPECT_FALSE(w->Pulsante("Nuovo")->isVisible()) << "a picker has no toolbar";
  QTableView* g = w->GView();
  ASSERT_EQ(g->model()->rowCount(), 1);
  // The scripted answer must be in place before the double click, which asks at once. Three
  // entries are offered for one subject with two addresses, and answer 2 must lead to the VIA DUE
  // row.
  dialoghi->risposte = {{1, QVariantList{2}}};
  const QModelIndex cella = g->model()->index(0, 6);
  // visualRect gives viewport coordinates, so the mouse events are sent to the viewport and not to
  // the view itself.
  const QPoint p = g->visualRect(cella).center();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
  ASSERT_EQ(dialoghi->chiesti.size(), 1);
  EXPECT_EQ(dialoghi->chiesti.first().lista_input.toStringList().size(), 3);
  EXPECT_EQ(w->result(), 6);
  const QString xml = dm.RisultatoModale.toString();
  EXPECT_TRUE(xml.contains(QString("<PROGRESSIVO>%1</PROGRESSIVO>").arg(due)));
  // The result mixes two rows: PROGRESSIVO is that of the chosen address, while PAG comes from the
  // main subject.
  EXPECT_TRUE(xml.contains("<PAG>P1</PAG>"));
}

}  // namespace

namespace {

// A card deleted while shown with the focus in its notes (the program's end with cards open):
// the focus leaves the notes inside QWidget's destructor, when the card's members are gone.
TEST_F(FinestraSoggetto, CancellataMentreMostrataColFuocoNelleNote) {
  TWSoggetto_RK* w = Apri(0);
  Digita(w->Editor("RAGSOC"), "rossi");
  // The window is activated and the events processed so that the notes really hold the focus.
  // Otherwise no focus would leave them during the delete, and the case would not be exercised.
  w->activateWindow();
  auto* note = w->findChild<QPlainTextEdit*>("NOTE");
  ASSERT_NE(note, nullptr);
  note->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(note, "da richiamare");
  // Deleted directly, since close() may be refused while there are unsaved changes. Processing
  // events afterwards delivers whatever was still queued when the card went.
  delete w;
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

}  // namespace
