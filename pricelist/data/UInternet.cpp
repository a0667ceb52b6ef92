#include "pricelist/data/UInternet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "core/util/Scaricamento.h"
#include "platform/Percorsi.h"
#include "platform/Zip.h"

namespace orv {
namespace {

QString conSchema(const QString& indirizzo) {
  const QString a = indirizzo.trimmed();
  return a.contains(QLatin1String("://")) ? a : QStringLiteral("http://") + a;
}

// Moves every file of `da` into `a`, keeping subfolders; an existing file is replaced.
bool sposta(const QString& da, const QString& a) {
  const QDir origine(da);
  QDirIterator it(da, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString destinazione = QDir(a).filePath(origine.relativeFilePath(file));
    if (!QDir().mkpath(QFileInfo(destinazione).absolutePath())) return false;
    if (QFileInfo::exists(destinazione) && !QFile::remove(destinazione)) return false;
    if (!QFile::rename(file, destinazione) && !QFile::copy(file, destinazione)) return false;
  }
  return true;
}

}  // namespace

bool CheckUrl(const QString& indirizzo) {
  const int stato = StatoHttp(conSchema(indirizzo), QStringLiteral("InetURL:/1.0"));
  return stato == 200 || stato == 302;
}

bool DownloadFile(const QString& indirizzo, const QString& destinazione, Avanzamento* avanzamento) {
  const QString url = conSchema(indirizzo);
  return CheckUrl(url) && ScaricaFile(url, destinazione, avanzamento);
}

bool DownloadListino(const QString& indirizzo, const QString& cartella,
                     const std::function<bool(const QString& archivio)>& verifica,
                     Avanzamento* avanzamento) {
  const QString nome = MyExtractFileName(QUrl(conSchema(indirizzo)).path());
  if (nome.isEmpty()) return false;
  QTemporaryDir scarico(QDir(cartellaTemporanea()).filePath(QStringLiteral("orv_listino_XXXXXX")));
  if (!scarico.isValid()) return false;
  const QString archivio = scarico.filePath(nome);
  if (!DownloadFile(indirizzo, archivio, avanzamento)) return false;
  if (verifica && !verifica(archivio)) return false;
  if (!assicuraCartella(cartella)) return false;
  // Unpacked beside the destination (the same file system), moved in once complete.
  QTemporaryDir aparte(QDir(cartella).filePath(QStringLiteral(".estrazione_XXXXXX")));
  if (!aparte.isValid()) return false;
  if (!estraiZip(archivio, aparte.path())) return false;
  return sposta(aparte.path(), cartella);
}

QString GetCachedFileFromURL(const QString&) { return {}; }

bool IsGlobalOffline() { return false; }

void SetGlobalOffline(bool) {}

qint64 SumDir(const QString& cartella) {
  qint64 totale = 0;
  QDirIterator it(cartella, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    totale += it.fileInfo().size();
  }
  return totale;
}

QString MyExtractFileName(const QString& percorso) {
  const qsizetype posizione = std::max(percorso.lastIndexOf('\\'), percorso.lastIndexOf('/'));
  return percorso.mid(posizione + 1);
}

}  // namespace orv
