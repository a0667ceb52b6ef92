/*
 * Fetches a zipped list over HTTP and unpacks it into a folder. DownloadListino works out the
 * archive's name, DownloadFile probes the address with CheckUrl before the transfer, and Dezippa
 * extracts the result. A step that fails answers false and the next one is not started. The path
 * helpers only handle text, and the cache and offline functions give constant answers, so the
 * calls share no state here.
 */
#include "pricelist/data/UInternet.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "core/util/Scaricamento.h"
#include "platform/Percorsi.h"
#include "platform/Zip.h"

namespace orv {

// "C:/dati/" and "/a.zip" give "C:/dati/a.zip". One separator is cut from each side at most, so
// "a//" and "b" give "a//b".
QString SumDir(const QString& cartella, const QString& nome) {
  QString a = cartella;
  if (a.endsWith(u'/') || a.endsWith(u'\\')) a.chop(1);
  QString b = nome;
  if (b.startsWith(u'/') || b.startsWith(u'\\')) b.remove(0, 1);
  return a + u'/' + b;
}

QString MyExtractFileName(const QString& percorso, const QString& delimitatori) {
  const QString d = delimitatori.isEmpty() ? QStringLiteral("\\:/") : delimitatori;
  // With no delimiter found, -1 makes mid(0) return the whole text.
  qsizetype ultimo = -1;
  for (const QChar c : d) ultimo = std::max(ultimo, percorso.lastIndexOf(c));
  return percorso.mid(ultimo + 1);
}

bool GetCachedFileFromURL(const QString&, QString& file) {
  file.clear();
  return false;
}

bool IsGlobalOffline() { return false; }

void SetGlobalOffline(bool) {}

QString IndirizzoCompleto(const QString& url) {
  static const QRegularExpression schema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  const QString u = url.trimmed();
  // The pattern needs "://", so "host:8080/x" counts as having no scheme and gets the prefix.
  return schema.match(u).hasMatch() ? u : QStringLiteral("https://") + u;
}

bool CheckUrl(const QString& url) {
  const int stato = StatoHttp(IndirizzoCompleto(url));
  return stato == 200 || stato == 302;
}

bool DownloadFile(const QString& url, const QString& destinazione) {
  if (!CheckUrl(url)) return false;
  return ScaricaFile(IndirizzoCompleto(url), destinazione);
}

bool Dezippa(const QString& archivio, const QString& cartella, bool cancella) {
  OpzioniEstrazione opzioni;
  opzioni.piatta = true;
  if (!estraiZip(archivio, cartella, nullptr, nullptr, opzioni)) return false;
  if (cancella) QFile::remove(archivio);
  return true;
}

bool DownloadListino(const QString& url, const QString& cartella,
                     const QString& cartellaProgrammaData) {
  // The name comes from outside: a plain file name or nothing is written.
  QString nome = url.section(u'/', -1);
  nome = nome.section(u'?', 0, 0).section(u'#', 0, 0);
  if (nome.isEmpty() || nome == u"." || nome == u".." || nome.contains(u'\\')) return false;
  const QString programma =
      cartellaProgrammaData.isEmpty() ? cartellaProgramma() : cartellaProgrammaData;
  const QString archivio = QDir(programma).filePath(nome);
  if (!DownloadFile(url, archivio)) return false;
  // Created only once the archive has arrived, so a failed download leaves no empty folder.
  if (!assicuraCartella(cartella)) {
    QFile::remove(archivio);
    return false;
  }
  const bool ok = Dezippa(archivio, cartella, true);
  QFile::remove(archivio);  // also when the extraction failed: it is nobody's file
  return ok;
}

}  // namespace orv
