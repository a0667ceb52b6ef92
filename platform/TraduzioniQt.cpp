#include "platform/TraduzioniQt.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "platform/FormatoItaliano.h"
#include "platform/Percorsi.h"

namespace orv {

namespace {

// The Italian short date format has a two-digit year: a date or date-time editor that kept the
// locale's format gets four digits when it is first polished. Editors are reached by their
// class name and property, so the engine's layer needs no widget.
class AnnoQuattroCifre : public QObject {
 public:
  static constexpr const char* kNome = "orvAnnoQuattroCifre";
  explicit AnnoQuattroCifre(QObject* parent) : QObject(parent) {
    setObjectName(QLatin1String(kNome));
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Polish && o->inherits("QDateTimeEdit")) {
      QString formato = o->property("displayFormat").toString();
      if (formato.contains(QLatin1String("yy")) && !formato.contains(QLatin1String("yyyy"))) {
        formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        o->setProperty("displayFormat", formato);
      }
    }
    return false;
  }
};

}  // namespace

QString CaricaTraduzioniQt(QCoreApplication& app) {
  QLocale italiano = localeItaliano();
  italiano.setNumberOptions(QLocale::OmitGroupSeparator);
  QLocale::setDefault(italiano);
  if (!app.findChild<QObject*>(QLatin1String(AnnoQuattroCifre::kNome), Qt::FindDirectChildrenOnly))
    app.installEventFilter(new AnnoQuattroCifre(&app));  // the application owns it

  const QString nome = QStringLiteral("qtbase_it");
  // A copy beside the programs wins, so an installation can ship its own.
  const QStringList cartelle = {QDir(cartellaProgramma()).filePath(QStringLiteral("translations")),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  for (const QString& cartella : cartelle) {
    auto traduttore = std::make_unique<QTranslator>(&app);  // the application owns it
    if (!traduttore->load(nome, cartella)) continue;
    const QString file = traduttore->filePath();
    QCoreApplication::installTranslator(traduttore.release());
    return file;
  }
  return {};
}

}  // namespace orv
