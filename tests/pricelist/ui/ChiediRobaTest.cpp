// The data module's small question, shown by the library's interaction and driven on the
// offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "pricelist/data/UDMPexoral.h"
#include "pricelist/ui/TWChiediRoba.h"

namespace {

// Acts on the dialog once it is shown, then presses one of its two buttons.
void quandoAperto(std::function<void(QWidget*)> azione, const char* pulsante) {
  // A zero-delay timer fires only once an event loop turns, here the one the modal dialog runs, so
  // this is queued before the blocking call. Both values are captured by copy because the helper
  // has returned by the time the lambda runs.
  QTimer::singleShot(0, [azione, pulsante] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    azione(d);
    auto* b = d->findChild<QPushButton*>(pulsante);
    ASSERT_NE(b, nullptr);
    b->click();
  });
}

// The number in tipo selects the editor: 3 gives a combo box filled from a list, 2 a line edit, 1
// a date edit. Each action finds it under the same object name, "editor".
struct CasoDomanda {
  const char* nome;
  int tipo;
  QVariant iniziale;
  std::function<void(QWidget*)> azione;
  const char* pulsante;
  bool esito;
  QVariant atteso;  // the result value afterwards
};
// GoogleTest finds this by argument-dependent lookup and prints the case name when a test fails.
void PrintTo(const CasoDomanda& c, std::ostream* os) { *os << c.nome; }
class ChiediRoba : public ::testing::TestWithParam<CasoDomanda> {};

TEST_P(ChiediRoba, RispostaLettaSoloConConferma) {
  const CasoDomanda& c = GetParam();
  // A marker value: after "Annulla" it must still be here, which proves that the result is written
  // only on confirmation.
  QVariant risultato(QStringLiteral("prima"));
  orv::InterazioneListini interazione;
  orv::TDMPexoral dm;
  dm.setInterazione(&interazione);
  // Has to precede the call below, which does not return until a button is pressed.
  quandoAperto(c.azione, c.pulsante);
  EXPECT_EQ(dm.ChiediRoba("Seleziona nr. listino", "Listino da mantenere:", c.tipo, c.iniziale,
                          risultato),
            c.esito);
  EXPECT_EQ(risultato, c.atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Listini, ChiediRoba,
    ::testing::Values(
        CasoDomanda{"SceltaMostraLaPrimaEConferma", 3, QVariantList{"L1", "L2"},
                    [](QWidget* d) {
                      auto* c = d->findChild<QComboBox*>("editor");
                      ASSERT_NE(c, nullptr);
                      EXPECT_EQ(c->currentText(), "L1");
                      EXPECT_EQ(c->count(), 2);
                      EXPECT_EQ(c->width(), 240);
                    },
                    "Conferma", true, QVariant(QStringLiteral("L1"))},
        CasoDomanda{"AnnullaLasciaIlValore", 3, QVariantList{"L1", "L2"}, [](QWidget*) {},
                    "Annulla", false, QVariant(QStringLiteral("prima"))},
        CasoDomanda{"TestoScritto", 2, QVariant(1),
                    [](QWidget* d) {
                      auto* e = d->findChild<QLineEdit*>("editor");
                      ASSERT_NE(e, nullptr);
                      EXPECT_EQ(e->text(), "");  // 1 means no initial text
                      // The leading zeros must survive, so the answer has to stay text.
                      e->setText("0042");
                    },
                    "Conferma", true, QVariant(QStringLiteral("0042"))},
        CasoDomanda{"DataScelta", 1, QVariant(QDate(2024, 2, 29)),
                    [](QWidget* d) {
                      auto* e = d->findChild<QDateEdit*>("editor");
                      ASSERT_NE(e, nullptr);
                      EXPECT_EQ(e->date(), QDate(2024, 2, 29));
                      // Moved off the initial 29 February so that the expected result cannot come
                      // from the starting value.
                      e->setDate(QDate(2025, 3, 1));
                    },
                    "Conferma", true, QVariant(QDate(2025, 3, 1))}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
