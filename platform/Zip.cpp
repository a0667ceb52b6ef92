#include "platform/Zip.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace orv {
namespace {

bool fallito(QString* errore, const QString& testo) {
  if (errore) *errore = testo;
  return false;
}

}  // namespace

bool estraiZip(const QString& archivio, const QString& cartella, QString* errore,
               QStringList* estratti) {
  QuaZip zip(archivio);
  if (!zip.open(QuaZip::mdUnzip))
    return fallito(errore, QStringLiteral("Archivio zip non leggibile: %1").arg(archivio));
  const QStringList nomi = zip.getFileNameList();
  const QDir dest(cartella);
  const QString radice = QDir::cleanPath(dest.absolutePath()) + '/';
  for (const QString& n : nomi) {
    const QString pieno = QDir::cleanPath(dest.absoluteFilePath(n));
    if (QDir::isAbsolutePath(n) || n.contains("..") || !(pieno + '/').startsWith(radice))
      return fallito(errore, QStringLiteral("Percorso non valido nell'archivio: %1").arg(n));
  }
  if (!QDir().mkpath(cartella))
    return fallito(errore, QStringLiteral("Impossibile creare cartella: %1").arg(cartella));
  for (bool ok = zip.goToFirstFile(); ok; ok = zip.goToNextFile()) {
    const QString nome = zip.getCurrentFileName();
    const QString pieno = QDir::cleanPath(dest.absoluteFilePath(nome));
    if (nome.endsWith('/')) {
      QDir().mkpath(pieno);
      continue;
    }
    QDir().mkpath(QFileInfo(pieno).absolutePath());
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
      return fallito(errore, QStringLiteral("Voce non leggibile: %1").arg(nome));
    QSaveFile out(pieno);
    if (!out.open(QIODevice::WriteOnly))
      return fallito(errore, QStringLiteral("Impossibile scrivere il file: %1").arg(pieno));
    const QByteArray dati = in.readAll();
    const bool letto = in.getZipError() == UNZ_OK;
    in.close();
    if (!letto || out.write(dati) != dati.size() || !out.commit())
      return fallito(errore, QStringLiteral("Estrazione non riuscita: %1").arg(nome));
    if (estratti) *estratti << pieno;
  }
  return true;
}

bool creaZip(const QString& archivio, const QStringList& file, QString* errore) {
  QuaZip zip(archivio);
  if (!zip.open(QuaZip::mdCreate))
    return fallito(errore, QStringLiteral("Impossibile creare l'archivio: %1").arg(archivio));
  for (const QString& f : file) {
    QFile in(f);
    if (!in.open(QIODevice::ReadOnly))
      return fallito(errore, QStringLiteral("File non leggibile: %1").arg(f));
    QuaZipFile out(&zip);
    if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(QFileInfo(f).fileName(), f)))
      return fallito(errore, QStringLiteral("Impossibile aggiungere: %1").arg(f));
    const QByteArray dati = in.readAll();
    if (out.write(dati) != dati.size())
      return fallito(errore, QStringLiteral("Impossibile aggiungere: %1").arg(f));
    out.close();
  }
  zip.close();
  return zip.getZipError() == 0;
}

}  // namespace orv
