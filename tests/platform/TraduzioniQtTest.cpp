// Qt's standard texts read in Italian once the programs' start-up has loaded the translations,
// and its widgets show dates and numbers in the Italian form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <functional>
#include <memory>

#include "tests/support/ItalianoQt.h"

namespace {

using orv::test::ItalianoQt;

// The ItalianoQt object is built before the button box, and stays alive for the whole test, so the
// labels are made with the translations in place.
TEST(TraduzioniQt, PulsantiStandardInItaliano) {
  const ItalianoQt traduzioni;
  // Without the translation file the labels below would fail for an unrelated reason, so the test
  // stops here.
  ASSERT_FALSE(traduzioni.file.isEmpty()) << "qtbase_it.qm not found (qt6-translations-l10n)";
  QDialogButtonBox pulsanti(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                            QDialogButtonBox::No);
  EXPECT_EQ(pulsanti.button(QDialogButtonBox::Cancel)->text(), "Annulla");
  // The ampersand marks the keyboard shortcut and is not part of the word; it is removed from the
  // copy that text() returns.
  EXPECT_EQ(pulsanti.button(QDialogButtonBox::Yes)->text().remove('&'), "Sì");
  EXPECT_EQ(pulsanti.button(QDialogButtonBox::No)->text().remove('&'), "No");
}

// Each editor as a window builds it, then shown: the text the user reads.
struct CasoEditore {
  const char* nome;
  // A function and not a widget, so that the widget is created inside the test body, after the
  // ItalianoQt object.
  std::function<std::unique_ptr<QWidget>()> crea;
  const char* testo;
};
class EditoriInItaliano : public ::testing::TestWithParam<CasoEditore> {};
TEST_P(EditoriInItaliano, MostranoIlFormatoItaliano) {
  const ItalianoQt italiano;
  const std::unique_ptr<QWidget> w = GetParam().crea();
  w->show();
  QString testo;
  // QDateEdit is a QDateTimeEdit, which is itself a QAbstractSpinBox: a date editor passes both
  // casts, and the second one reads the text only if the first left it empty.
  if (auto* d = qobject_cast<QDateTimeEdit*>(w.get())) testo = d->text();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w.get()); s && testo.isEmpty()) testo = s->text();
  EXPECT_EQ(testo.toStdString(), GetParam().testo);
}
INSTANTIATE_TEST_SUITE_P(
    Casi, EditoriInItaliano,
    ::testing::Values(
        CasoEditore{"Data", [] { return std::make_unique<QDateEdit>(QDate(2026, 12, 28)); },
                    "28/12/2026"},
        CasoEditore{"DataOra",
                    [] {
                      return std::make_unique<QDateTimeEdit>(
                          QDateTime(QDate(2026, 1, 5), QTime(9, 7)));
                    },
                    "05/01/2026 09:07"},
        // A format of the window's own is left as it is.
        CasoEditore{"FormatoProprio",
                    [] {
                      auto d = std::make_unique<QDateEdit>(QDate(2026, 12, 28));
                      d->setDisplayFormat("MM/yyyy");
                      return d;
                    },
                    "12/2026"},
        CasoEditore{"Decimale",
                    [] {
                      auto s = std::make_unique<QDoubleSpinBox>();
                      // The range comes before the value, since a QDoubleSpinBox stops at 99.99 by
                      // default and would clamp 1234.5. Its default two decimals give the final
                      // zero of "1234,50".
                      s->setRange(0, 1e6);
                      s->setValue(1234.5);
                      return s;
                    },
                    "1234,50"},
        CasoEditore{"Intero",
                    [] {
                      auto s = std::make_unique<QSpinBox>();
                      // The default maximum of a QSpinBox is 99, so 2026 would be clamped without
                      // this range.
                      s->setRange(0, 9999);
                      s->setValue(2026);
                      return s;
                    },
                    "2026"}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
