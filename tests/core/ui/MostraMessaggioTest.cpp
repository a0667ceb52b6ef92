/*
 * Checks the modal message dialog through the number MostraMessaggio returns, 100 plus the index
 * of the pressed button, and through what the dialog looked like while open. The call blocks until
 * it is answered, so the tests go through rispondendo, which arms a polling timer before making
 * the call. The timer's slot then runs inside the dialog's own event loop, where it can act on the
 * dialog, copy its state into a Visto and click a button. The expectations on that copy run after
 * the call has returned.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "core/ui/MostraMessaggio.h"

namespace {

using namespace orv;

// What the test saw of the dialog while it was open.
struct Visto {
  QStringList didascalie;
  bool icona = false;
  int larghezza = 0;
  QWidget* parent = nullptr;
  QString titolo;
  QString testo;
  bool sempreSopra = false;
};

// Runs `chiamata` (which opens a message) and, once the dialog is shown, notes what it shows,
// runs `prima` on it, and clicks the button `indice` with the mouse.
int rispondendo(int indice, const std::function<int()>& chiamata, Visto* visto = nullptr,
                const std::function<void(TWMessaggio*)>& prima = {}) {
  QTimer guarda;
  guarda.setInterval(5);
  // Capturing the locals by reference is sound because chiamata blocks, so this frame outlives the
  // slot's last run.
  QObject::connect(&guarda, &QTimer::timeout, [&] {
    TWMessaggio* m = MessaggioAperto();
    // The dialog can be registered before it is on screen; polling goes on until it is visible, so
    // that size and flags are read from a shown window.
    if (!m || !m->isVisible()) return;
    // Stopped before anything else, since prima may process events and a second tick would enter
    // this slot again.
    guarda.stop();
    if (prima) prima(m);
    if (visto) {
      for (QPushButton* b : m->pulsanti()) visto->didascalie << b->text();
      visto->icona = m->haIcona();
      visto->larghezza = m->width();
      visto->parent = m->parentWidget();
      visto->titolo = m->windowTitle();
      visto->testo = m->testo();
      visto->sempreSopra = m->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    }
    // An index of -1 means no click: the first comparison fails and m is not touched. The test
    // whose prima deletes the dialog's parent depends on that, and on passing no Visto, because m
    // may be gone by now.
    if (indice >= 0 && indice < m->pulsanti().size())
      QTest::mouseClick(m->pulsanti().at(indice), Qt::LeftButton);
  });
  // A dialog left without an answer must not hang the run.
  QTimer scadenza;
  scadenza.setSingleShot(true);
  QObject::connect(&scadenza, &QTimer::timeout, [] {
    // After ten seconds the failure is recorded and button 0 is pressed, so the blocked call
    // returns and the remaining tests can run.
    if (TWMessaggio* m = MessaggioAperto()) {
      ADD_FAILURE() << "il messaggio e' rimasto senza risposta";
      m->premi(0);
    }
  });
  scadenza.start(10000);
  // Both timers must be running before chiamata, because nothing after that call executes until
  // the dialog closes.
  guarda.start();
  return chiamata();
}

struct CasoPulsanti {
  const char* lista;
  int premuto;
  int atteso;
  QStringList didascalie;
};

void PrintTo(const CasoPulsanti& c, std::ostream* os) {
  *os << '"' << c.lista << "\" premuto " << c.premuto;
}

class Pulsanti : public ::testing::TestWithParam<CasoPulsanti> {};

TEST_P(Pulsanti, RispostaCentoPiuIndiceDelPulsantePremuto) {
  const CasoPulsanti& c = GetParam();
  Visto visto;
  const int r = rispondendo(
      c.premuto, [&] { return MostraMessaggio("Confermi?", TMDomanda, QString::fromUtf8(c.lista)); },
      &visto);
  EXPECT_EQ(r, c.atteso);
  EXPECT_EQ(visto.didascalie, c.didascalie);
}

// Empty captions count except after a trailing separator: "Sì;;No" has three buttons, so No is
// index 2 and returns 102, while "No;" has one. Equal captions are told apart by position, so the
// second Ok gives 101, and spaces around a caption are kept.
INSTANTIATE_TEST_SUITE_P(
    Messaggio, Pulsanti,
    ::testing::Values(
        CasoPulsanti{"Sì;No", 0, 100, {"Sì", "No"}},
        CasoPulsanti{"Sì;No", 1, 101, {"Sì", "No"}},
        CasoPulsanti{"Ok", 0, 100, {"Ok"}},
        CasoPulsanti{"No;", 0, 100, {"No"}},
        CasoPulsanti{"Sì;;No", 2, 102, {"Sì", "", "No"}},
        CasoPulsanti{"Sì;No;Annulla", 2, 102, {"Sì", "No", "Annulla"}},
        CasoPulsanti{"Sì;No;Visualizza PN;Visualizza Ludrafin", 3, 103,
                     {"Sì", "No", "Visualizza PN", "Visualizza Ludrafin"}},
        CasoPulsanti{"Ok;Ok", 1, 101, {"Ok", "Ok"}},
        CasoPulsanti{" Sì ; No", 1, 101, {" Sì ", " No"}}));

struct CasoTipo {
  int tipo;
  bool icona;
};

void PrintTo(const CasoTipo& c, std::ostream* os) { *os << "tipo " << c.tipo; }

class Tipi : public ::testing::TestWithParam<CasoTipo> {};

TEST_P(Tipi, SoloIQuattroTipiNotiMostranoUnIcona) {
  Visto visto;
  const int r =
      rispondendo(0, [] { return MostraMessaggio("Fatto", GetParam().tipo, "Ok"); }, &visto);
  EXPECT_EQ(r, 100);
  EXPECT_EQ(visto.icona, GetParam().icona);
  // Even a one-word message is at least 500 pixels wide.
  EXPECT_GE(visto.larghezza, LarghezzaMinimaMessaggio);
}

// Types outside the known set, such as 7 and -1, still open a working dialog that answers 100,
// just without an icon.
INSTANTIATE_TEST_SUITE_P(Messaggio, Tipi,
                         ::testing::Values(CasoTipo{TMAvviso, true}, CasoTipo{TMErrore, true},
                                           CasoTipo{TMInformazione, true},
                                           CasoTipo{TMDomanda, true}, CasoTipo{TMNessuno, false},
                                           CasoTipo{7, false}, CasoTipo{-1, false}));

TEST(Messaggio, TitoloVuotoTieneQuelloDellApplicazioneEIlTestoVaACapo) {
  QGuiApplication::setApplicationDisplayName("Orvilant_RK");
  Visto visto;
  // A lone "\r" and the pair "\r\n" each become a single "\n", so three lines result with no blank
  // one between them.
  rispondendo(0, [] { return MostraMessaggio("Prima riga.\rSeconda\r\nTerza", TMAvviso, "Ok"); },
              &visto);
  EXPECT_EQ(visto.titolo, "Orvilant_RK");
  EXPECT_EQ(visto.testo, "Prima riga.\nSeconda\nTerza");

  Visto conTitolo;
  rispondendo(0, [] { return MostraMessaggio("x", TMAvviso, "Ok", nullptr, "Attenzione"); },
              &conTitolo);
  EXPECT_EQ(conTitolo.titolo, "Attenzione");
}

TEST(Messaggio, AppartieneAllaFormOAllaFinestraPrincipale) {
  QMainWindow principale;
  principale.show();
  QDialog form;
  auto* cornice = new QWidget(&form);  // a frame inside a form is not a form
  new QVBoxLayout(&form);
  form.layout()->addWidget(cornice);
  form.show();
  // A plain QObject is not a widget and cannot be a parent window, so the message falls back to
  // the main window.
  QObject moduloDati;

  Visto daForm, daCornice, daModulo, senza;
  rispondendo(0, [&] { return MostraMessaggio("a", TMAvviso, "Ok", &form); }, &daForm);
  rispondendo(0, [&] { return MostraMessaggio("a", TMAvviso, "Ok", cornice); }, &daCornice);
  rispondendo(0, [&] { return MostraMessaggio("a", TMAvviso, "Ok", &moduloDati); }, &daModulo);
  rispondendo(0, [&] { return MostraMessaggio("a", TMAvviso, "Ok"); }, &senza);
  EXPECT_EQ(daForm.parent, &form);
  EXPECT_EQ(daCornice.parent, &principale);
  EXPECT_EQ(daModulo.parent, &principale);
  EXPECT_EQ(senza.parent, &principale);
}

TEST(Messaggio, EscEChiusuraNonSonoUnaRisposta) {
  bool ancoraAperto = false;
  // Button 1 is clicked after the escape attempts, so 101 shows that the result comes from No and
  // not from Esc or the close request.
  const int r = rispondendo(
      1, [] { return MostraMessaggio("Eliminare il documento?", TMDomanda, "Sì;No"); }, nullptr,
      [&](TWMessaggio* m) {
        QTest::keyClick(m, Qt::Key_Escape);
        m->close();
        // Pending events are delivered first, so that a close still waiting in the queue would
        // show up in the check below.
        QCoreApplication::processEvents();
        ancoraAperto = m->isVisible() && MessaggioAperto() == m;
      });
  EXPECT_TRUE(ancoraAperto);
  EXPECT_EQ(r, 101);
}

TEST(Messaggio, InvioPremeIlPrimoPulsante) {
  // No mouse click follows (-1), so the 100 can come only from the Return key.
  const int r = rispondendo(
      -1, [] { return MostraMessaggio("Procedo?", TMDomanda, "Sì;No"); }, nullptr,
      [](TWMessaggio* m) { QTest::keyClick(m->pulsanti().first(), Qt::Key_Return); });
  EXPECT_EQ(r, 100);
}

TEST(Messaggio, SopraUnaFinestraSempreInPrimoPiano) {
  QWidget inPrimoPiano(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  inPrimoPiano.show();
  Visto visto;
  rispondendo(0, [] { return MostraMessaggio("a", TMInformazione, "Ok"); }, &visto);
  EXPECT_TRUE(visto.sempreSopra);
  // Once the topmost window is hidden, the next message must drop the flag: it depends on what is
  // visible at the moment of the call.
  inPrimoPiano.hide();
  Visto dopo;
  rispondendo(0, [] { return MostraMessaggio("a", TMInformazione, "Ok"); }, &dopo);
  EXPECT_FALSE(dopo.sempreSopra);
}

TEST(Messaggio, LaFormCheSparisceDuranteLaDomandaNonFaCadere) {
  // Allocated on the heap because the slot deletes it while the message is still open.
  auto* form = new QDialog;
  form->show();
  const int r = rispondendo(
      -1, [&] { return MostraMessaggio("a", TMAvviso, "Ok", form); }, nullptr,
      [&](TWMessaggio*) { delete form; });
  // Destroying the parent ends the wait with a value that stands for no button, and the
  // open-message pointer must be null again rather than left dangling.
  EXPECT_EQ(r, NessunPulsante);
  EXPECT_EQ(MessaggioAperto(), nullptr);
}

}  // namespace
