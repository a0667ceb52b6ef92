#pragma once
// Zip archives (downloaded price lists, code tables, backups) through QuaZip.
#include <QString>
#include <QByteArray>
#include <QList>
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
  // False for a working copy that goes with its folder: each file is still put in place whole,
  // but not flushed to disk first (a price list of hundreds of megabytes waits on it for nothing).
  bool durevole = true;
  // Set: an entry whose path would leave the folder (absolute, with "..") or that is a symbolic
  // link is left out and its stored name added here; the other entries are extracted. Unset:
  // such an entry refuses the whole archive.
  QStringList* saltate = nullptr;
};

// Extracts every entry into `cartella` (created when missing). The whole archive is refused, and
// nothing is extracted, when an entry's path would leave the folder (absolute, or with ".."),
// an entry is a symbolic link (unless `saltate` is given), or the entries add up to more than
// the limit. False, with the
// reason, when the archive is refused or cannot be read or a file cannot be written; a file is
// replaced only by its complete copy.
bool estraiZip(const QString& archivio, const QString& cartella, QString* errore = nullptr,
               QStringList* estratti = nullptr, const OpzioniEstrazione& opzioni = {});

// The stored names of the archive's entries, in archive order, appended to `nomi`. False, with
// the names read until then, when the archive cannot be opened or its directory read.
bool elencoZip(const QString& archivio, QStringList& nomi, QString* errore = nullptr);
// Writes `file` (paths) into a new archive under their base names; false on any error.
bool creaZip(const QString& archivio, const QStringList& file, QString* errore = nullptr);

// An archive held in memory: its entries in order, by stored name (folders kept), with their
// bytes. Reading refuses an archive that expands beyond `limiteByte`.
struct VoceZip {
  QString nome;
  QByteArray dati;
};
bool leggiVociZip(const QString& archivio, QList<VoceZip>& voci, QString* errore = nullptr,
                  qint64 limiteByte = LimiteEstrazioneZip);
// Writes the entries as a new archive, replacing `archivio` only once it is complete.
bool scriviVociZip(const QString& archivio, const QList<VoceZip>& voci, QString* errore = nullptr);

}  // namespace orv
