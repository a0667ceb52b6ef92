#pragma once
// Zip archives (downloaded price lists, code tables, backups) through QuaZip.
#include <QString>
#include <QStringList>

namespace orv {

// Bytes an archive may expand to unless told otherwise: a bigger one is taken for damaged or
// hostile and nothing of it is written.
inline constexpr qint64 LimiteEstrazioneZip = 2LL * 1024 * 1024 * 1024;

struct OpzioniEstrazione {
  // Every entry goes straight into the folder under its own file name: the folders inside the
  // archive are not kept (the last entry of a name wins).
  bool piatta = false;
  qint64 limiteByte = LimiteEstrazioneZip;
};

// Extracts every entry into `cartella` (created when missing). The whole archive is refused, and
// nothing is extracted, when an entry's path would leave the folder (absolute, or with ".."),
// an entry is a symbolic link, or the entries add up to more than the limit. False, with the
// reason, when the archive is refused or cannot be read or a file cannot be written; a file is
// replaced only by its complete copy.
bool estraiZip(const QString& archivio, const QString& cartella, QString* errore = nullptr,
               QStringList* estratti = nullptr, const OpzioniEstrazione& opzioni = {});

// Writes `file` (paths) into a new archive under their base names; false on any error.
bool creaZip(const QString& archivio, const QStringList& file, QString* errore = nullptr);

}  // namespace orv
