// Qt's standard texts read in Italian once the programs' start-up has loaded the translations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include "platform/TraduzioniQt.h"

namespace {

// The translators go again at the end, so the other tests keep Qt's own texts.
struct ConTraduzioni {
  QString file = orv::CaricaTraduzioniQt(*QCoreApplication::instance());
  ~ConTraduzioni() {
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }
};

TEST(TraduzioniQt, PulsantiStandardInItaliano) {
  const ConTraduzioni traduzioni;
  ASSERT_FALSE(traduzioni.file.isEmpty()) << "qtbase_it.qm not found (qt6-translations-l10n)";
  QDialogButtonBox pulsanti(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                            QDialogButtonBox::No);
  EXPECT_EQ(pulsanti.button(QDialogButtonBox::Cancel)->text(), "Annulla");
  EXPECT_EQ(pulsanti.button(QDialogButtonBox::Yes)->text().remove('&'), "Sì");
  EXPECT_EQ(pulsanti.button(QDialogButtonBox::No)->text().remove('&'), "No");
}

}  // namespace
