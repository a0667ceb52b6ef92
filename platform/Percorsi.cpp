/*
 * Locates the program, user, desktop and temporary folders and handles paths that may use either
 * separator or a different letter case. The user and desktop folders are created on request, but
 * their path comes back even when that fails.
 */
#include "platform/Percorsi.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <algorithm>

namespace orv {

QString cartellaProgramma() { return QCoreApplication::applicationDirPath(); }

QString cartellaUtente() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString c = QDir(base).filePath(QStringLiteral("OV"));
  assicuraCartella(c);
  return c;
}

QString cartellaDesktop() {
  QString c = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (c.isEmpty()) c = QDir::home().filePath(QStringLiteral("Desktop"));
  assicuraCartella(c);
  return c;
}

QString cartellaTemporanea() { return QDir::tempPath(); }

bool assicuraCartella(const QString& cartella) {
  return !cartella.isEmpty() && QDir().mkpath(cartella);
}

QString trovaFile(const QString& cartella, const QString& nome) {
  const QDir dir(cartella);
  // The exact spelling wins over another that differs only in case.
  if (dir.exists(nome)) return dir.filePath(nome);
  const QStringList tutti = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& n : tutti)
    if (n.compare(nome, Qt::CaseInsensitive) == 0) return dir.filePath(n);
  return dir.filePath(nome);
}

QString SostituisciNomeFile(const QString& percorso, const QString& vecchio, const QString& nuovo) {
  // The folder may be written with either separator (a section written on a Windows desk).
  const qsizetype taglio = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\')) + 1;
  // A path ending in a separator has an empty file name, which an empty `vecchio` would match.
  if (vecchio.isEmpty() || percorso.mid(taglio).compare(vecchio, Qt::CaseInsensitive) != 0)
    return percorso;
  return percorso.left(taglio) + nuovo;
}

QString unisciPercorso(const QString& a, const QString& b) {
  QString bb = b;
  bb.replace('\\', '/');
  // Joining an empty first part would put '/' in front and make a relative path absolute.
  if (a.isEmpty()) return QDir::cleanPath(bb);
  QString aa = a;
  aa.replace('\\', '/');
  return QDir::cleanPath(aa + '/' + bb);
}

}  // namespace orv
