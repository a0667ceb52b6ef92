#pragma once
// Zip archives (downloaded price lists, code tables, backups) through QuaZip.
#include <QString>
#include <QStringList>

namespace orv {

// Extracts every entry into `cartella` (created when missing). Entries whose path would leave
// the folder (absolute, or with "..") are refused and nothing is extracted. False, with the
// reason, when the archive cannot be read or a file cannot be written.
bool estraiZip(const QString& archivio, const QString& cartella, QString* errore = nullptr,
               QStringList* estratti = nullptr);

// Writes `file` (paths) into a new archive under their base names; false on any error.
bool creaZip(const QString& archivio, const QStringList& file, QString* errore = nullptr);

}  // namespace orv
