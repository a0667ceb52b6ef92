#pragma once
// Internet routines of the price-list library and of the importer: checking an address,
// downloading a file, fetching and unpacking a zipped list. Synchronous; none shows anything.
// There is no system-wide URL cache or offline switch here: the cache lookup finds nothing and
// the offline state is always "online".
#include <QString>

namespace orv {

// The folder without one trailing separator, one "/", the name without one leading separator.
QString SumDir(const QString& cartella, const QString& nome);
// The part after the last of the delimiters ("\\:" and "/" when none are given).
QString MyExtractFileName(const QString& percorso, const QString& delimitatori = QString());
// False: no cache of downloads is kept, so none holds the address.
bool GetCachedFileFromURL(const QString& url, QString& file);
bool IsGlobalOffline();
void SetGlobalOffline(bool offline);

// The address as it is asked for: a scheme given is kept, none gets "https://".
QString IndirizzoCompleto(const QString& url);
// The address answers 200 or 302 (redirects are not followed, certificates verified).
bool CheckUrl(const QString& url);
// Downloads the address into the file: true only when the file was written whole. A failed
// download leaves no file (an old one stays as it was).
bool DownloadFile(const QString& url, const QString& destinazione);
// Extracts every entry of the archive straight into the folder (the archive's own folders are
// not kept), overwriting; deletes the archive afterwards when asked and the extraction
// succeeded. False when the archive is refused or unreadable or a file cannot be written.
bool Dezippa(const QString& archivio, const QString& cartella, bool cancella);
// Downloads the zip the address names (its last part, which must be a plain file name) into the
// program's folder, extracts it as Dezippa does into `cartella` (created when missing) and
// deletes it. True
// only when all of that succeeded.
bool DownloadListino(const QString& url, const QString& cartella,
                     const QString& cartellaProgramma = QString());

}  // namespace orv
