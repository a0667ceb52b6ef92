#include "platform/TraduzioniQt.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "platform/Percorsi.h"

namespace orv {

QString CaricaTraduzioniQt(QCoreApplication& app) {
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
