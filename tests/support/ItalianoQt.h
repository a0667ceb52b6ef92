#pragma once
// The programs' start-up of Qt in Italian for one test (translations, the Italian locale, the
// date editors' four-digit years), given back at the end so that the other tests of the process
// keep Qt's defaults.
#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include "platform/TraduzioniQt.h"

namespace orv::test {

struct ItalianoQt {
  QLocale prima;  // the default locale before
  QString file = CaricaTraduzioniQt(*QCoreApplication::instance());
  ItalianoQt() = default;
  ItalianoQt(const ItalianoQt&) = delete;
  ItalianoQt& operator=(const ItalianoQt&) = delete;
  ~ItalianoQt() {
    QCoreApplication* app = QCoreApplication::instance();
    for (QTranslator* t : app->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
    delete app->findChild<QObject*>(QStringLiteral("orvAnnoQuattroCifre"),
                                    Qt::FindDirectChildrenOnly);
    QLocale::setDefault(prima);
  }
};

}  // namespace orv::test
