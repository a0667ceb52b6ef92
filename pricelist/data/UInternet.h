#pragma once
// The small Internet routines of the price-list library and its importer: an address check, a
// download of one file and a download of a zip archive unpacked into a folder. The system's URL
// cache and offline state have no counterpart here: their routines are kept as no-ops.
#include <QString>
#include <functional>

namespace orv {

class Avanzamento;

// "http://" is added when the address has no scheme; true when the server answers 200 or 302.
bool CheckUrl(const QString& indirizzo);
// The address checked, then downloaded anew into the file; true when it was.
bool DownloadFile(const QString& indirizzo, const QString& destinazione,
                  Avanzamento* avanzamento = nullptr);
// Downloads the zip archive named by the address's last path element (into a temporary folder),
// then, when `verifica` (given the archive's path) does not refuse it, unpacks every file into
// `cartella` (created when missing), overwriting. The archive is deleted in any case. The
// entries are unpacked aside first and moved in only once all are out, so a refused or damaged
// archive leaves the folder as it was; an entry that would leave the folder refuses the archive.
bool DownloadListino(const QString& indirizzo, const QString& cartella,
                     const std::function<bool(const QString& archivio)>& verifica = {},
                     Avanzamento* avanzamento = nullptr);

QString GetCachedFileFromURL(const QString& indirizzo);  // always empty: no system URL cache
bool IsGlobalOffline();                                   // always false
void SetGlobalOffline(bool offline);                      // nothing to switch
// Bytes of the files of the folder and its subfolders.
qint64 SumDir(const QString& cartella);
// The last element of a path or address ("\" or "/" separated).
QString MyExtractFileName(const QString& percorso);

}  // namespace orv
