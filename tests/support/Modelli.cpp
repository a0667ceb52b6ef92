/*
 * Decides whether a prebuilt template database is recent enough to reuse, and gives a test its own
 * copy to change. An empty path from the first step tells the caller that there is no usable
 * template.
 */
#include "tests/support/Modelli.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tests/support/TestSupport.h"

namespace orv::test {

QString modelloDellaFixture(const QString& nome, const QString& strumento) {
#if defined(ORV_MODELLI_DIR) && defined(ORV_BIN_DIR)
  const QFileInfo modello(QDir(QStringLiteral(ORV_MODELLI_DIR)).filePath(nome));
  if (!modello.exists()) return {};
  // Built before the tool or this program were: made by an older structure.
  for (const QString& programma :
       {QDir(QStringLiteral(ORV_BIN_DIR)).filePath(strumento),
        QCoreApplication::applicationFilePath()}) {
    const QFileInfo p(programma);
    // A missing tool counts as stale too, and equal times count as current.
    if (!p.exists() || p.lastModified() > modello.lastModified()) return {};
  }
  return modello.absoluteFilePath();
#else
  Q_UNUSED(nome);
  Q_UNUSED(strumento);
  return {};
#endif
}

QString copiaModello(const QString& modello, const QString& cartella, const QString& nome) {
  const QString destinazione = QDir(cartella).filePath(nome);
  // QFile::copy never overwrites, so an older file of that name must go first.
  QFile::remove(destinazione);
  EXPECT_TRUE(QFile::copy(modello, destinazione)) << modello.toStdString();
  // The copy takes over the template's permissions, which may be read-only.
  QFile::setPermissions(destinazione, QFile::ReadOwner | QFile::WriteOwner);
  scrittureAsincrone(destinazione);
  return destinazione;
}

}  // namespace orv::test
