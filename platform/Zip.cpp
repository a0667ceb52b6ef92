/*
 * Lists, extracts and builds zip archives with QuaZip, either against a folder on disk or as
 * entries held in memory. Extraction makes two passes over the archive: the first turns stored
 * names into destination paths and refuses what is not admitted, the second unpacks each entry in
 * pieces to the path found at the same position. A small writer class holds each extracted file
 * until its bytes have passed the checks, then puts it in place. Failures return false and, in
 * nearly every case, leave an Italian message for the caller.
 */
#include "platform/Zip.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace orv {
namespace {

// Returns false so that a caller can set the message and leave in one statement; a null `errore`
// just drops the text.
bool fallito(QString* errore, const QString& testo) {
  if (errore) *errore = testo;
  return false;
}

// Where an entry is written: a QSaveFile when it must reach the disk, otherwise a partial file
// beside it renamed into place; either way the old file is replaced only by a complete one.
class FileEstratto {
 public:
  // Exactly one of the two devices is created here, and the other methods choose their path by
  // testing `salvato_`.
  FileEstratto(const QString& percorso, bool durevole) : percorso_(percorso) {
    if (durevole) {
      salvato_ = std::make_unique<QSaveFile>(percorso);
    } else {
      parziale_ = std::make_unique<QFile>(percorso + QStringLiteral(".parziale"));
    }
  }
  // Leaving the scope without conferma() discards the new file, so an early return needs no
  // cleanup of its own.
  ~FileEstratto() { annulla(); }
  bool apri() { return dispositivo().open(QIODevice::WriteOnly | QIODevice::Truncate); }
  bool scrivi(const char* dati, qint64 n) { return dispositivo().write(dati, n) == n; }
  void annulla() {
    if (salvato_) {
      if (salvato_->isOpen()) salvato_->cancelWriting();
    } else if (parziale_ && parziale_->exists()) {
      parziale_->close();
      parziale_->remove();
    }
  }
  // On the partial-file path this may succeed only once: it gives up the device that the other
  // methods use.
  bool conferma() {
    if (salvato_) return salvato_->commit();
    // Closing flushes QFile's buffer, so a full disk may show up only now; the error is read after
    // it and before the old file is touched.
    parziale_->close();
    if (parziale_->error() != QFileDevice::NoError) return false;
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    QFile::remove(percorso_);
    if (!parziale_->rename(percorso_)) return false;
    // After the rename the QFile carries the final name: if it were kept, the destructor's
    // annulla() would find that file and delete it.
    parziale_.reset();
    return true;
  }

 private:
  QFileDevice& dispositivo() {
    return salvato_ ? static_cast<QFileDevice&>(*salvato_) : static_cast<QFileDevice&>(*parziale_);
  }
  QString percorso_;
  std::unique_ptr<QSaveFile> salvato_;
  std::unique_ptr<QFile> parziale_;
};

}  // namespace

bool elencoZip(const QString& archivio, QStringList& nomi, QString* errore) {
  QuaZip zip(archivio);
  if (!zip.open(QuaZip::mdUnzip))
    return fallito(errore, QStringLiteral("Archivio zip non leggibile: %1").arg(archivio));
  bool ok = zip.goToFirstFile();
  for (; ok; ok = zip.goToNextFile()) nomi << zip.getCurrentFileName();
  // The end of the directory answers UNZ_END_OF_LIST_OF_FILE; anything else is damage.
  if (zip.getZipError() != UNZ_OK && zip.getZipError() != UNZ_END_OF_LIST_OF_FILE)
    return fallito(errore, QStringLiteral("Archivio zip danneggiato: %1").arg(archivio));
  return true;
}

bool estraiZip(const QString& archivio, const QString& cartella, QString* errore,
               QStringList* estratti, const OpzioniEstrazione& opzioni) {
  QuaZip zip(archivio);
  if (!zip.open(QuaZip::mdUnzip))
    return fallito(errore, QStringLiteral("Archivio zip non leggibile: %1").arg(archivio));
  const QDir dest(cartella);
  // The closing slash keeps a sibling folder from matching as a prefix: with "/tmp/out/", the path
  // "/tmp/out2/x" does not pass.
  const QString radice = QDir::cleanPath(dest.absolutePath()) + '/';
  // Where each entry goes, all checked before anything is written.
  QStringList destinazioni;
  qint64 totale = 0;
  for (const QuaZipFileInfo64& info : zip.getFileInfoList64()) {
    const QString& n = info.name;
    // These tests look at the text alone, whatever the platform: on Linux "C:x" is not absolute
    // for QDir, hence the check for a colon in second place. Two dots anywhere count, so
    // "a..b.txt" is treated as outside too.
    const bool fuori = QDir::isAbsolutePath(n) || n.startsWith('\\') || n.contains("..") ||
                       (n.size() > 1 && n.at(1) == u':');
    if ((fuori || info.isSymbolicLink()) && opzioni.saltate) {
      *opzioni.saltate << n;
      // An empty path holds the entry's place, because the second pass finds destinations by
      // position.
      destinazioni << QString();
      continue;
    }
    if (fuori)
      return fallito(errore, QStringLiteral("Percorso non valido nell'archivio: %1").arg(n));
    if (info.isSymbolicLink())
      return fallito(errore, QStringLiteral("Collegamento non ammesso nell'archivio: %1").arg(n));
    totale += qint64(info.uncompressedSize);
    // The entry's own size is compared unsigned: a declared 2^64-1 becomes -1 as qint64 and would
    // lower the total instead of exceeding the limit.
    if (info.uncompressedSize > quint64(opzioni.limiteByte) || totale > opzioni.limiteByte)
      return fallito(errore, QStringLiteral("Archivio troppo grande: %1").arg(archivio));
    QString pieno;
    if (!n.endsWith('/')) {
      // Both separators are cut when flat: "a/b\c.txt" gives "b\c.txt", then "c.txt". A name
      // ending in a backslash gives an empty one, refused below.
      const QString nome = opzioni.piatta ? n.section('/', -1).section('\\', -1) : n;
      pieno = QDir::cleanPath(dest.absoluteFilePath(nome));
      // The last test catches a name such as ".", which resolves to the destination folder itself
      // and cannot be written as a file.
      if (nome.isEmpty() || !(pieno + '/').startsWith(radice) || pieno + '/' == radice) {
        if (!opzioni.saltate)
          return fallito(errore, QStringLiteral("Percorso non valido nell'archivio: %1").arg(n));
        *opzioni.saltate << n;
        pieno.clear();
      }
    } else if (!opzioni.piatta) {
      pieno = QDir::cleanPath(dest.absoluteFilePath(n));
      if (!(pieno + '/').startsWith(radice))
        return fallito(errore, QStringLiteral("Percorso non valido nell'archivio: %1").arg(n));
    }
    destinazioni << pieno;
  }
  if (!QDir().mkpath(cartella))
    return fallito(errore, QStringLiteral("Impossibile creare cartella: %1").arg(cartella));
  qint64 scritti = 0;
  int indice = 0;
  // The index advances in the loop header, so the `continue` branches keep it in step with the
  // first pass.
  for (bool ok = zip.goToFirstFile(); ok; ok = zip.goToNextFile(), ++indice) {
    const QString nome = zip.getCurrentFileName();
    const QString pieno = destinazioni.value(indice);
    // An empty path on a file entry means it was left out earlier. Folder entries go on to the
    // next test, since a flat extraction leaves their paths empty as well.
    if (pieno.isEmpty() && opzioni.saltate && !nome.endsWith('/')) continue;
    if (nome.endsWith('/')) {
      if (!pieno.isEmpty()) QDir().mkpath(pieno);
      continue;
    }
    // An archive may hold "a/b.txt" without an entry for "a/", so the parent folder is made here.
    QDir().mkpath(QFileInfo(pieno).absolutePath());
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
      return fallito(errore, QStringLiteral("Voce non leggibile: %1").arg(nome));
    FileEstratto out(pieno, opzioni.durevole);
    if (!out.apri())
      return fallito(errore, QStringLiteral("Impossibile scrivere il file: %1").arg(pieno));
    // In pieces, counted: the sizes an archive declares are not to be trusted.
    char blocco[65536];
    bool buono = true;
    for (;;) {
      const qint64 n = in.read(blocco, sizeof blocco);
      if (n < 0) {
        buono = false;
        break;
      }
      if (n == 0) break;
      // The count runs across all entries, not per file. Files already confirmed stay on disk when
      // a later entry fails.
      scritti += n;
      if (scritti > opzioni.limiteByte) {
        out.annulla();
        return fallito(errore, QStringLiteral("Archivio troppo grande: %1").arg(archivio));
      }
      if (!out.scrivi(blocco, n)) {
        buono = false;
        break;
      }
    }
    buono = buono && in.getZipError() == UNZ_OK;
    in.close();
    // The checksum is compared when the entry is closed, so the error is read again here, before
    // conferma() replaces the old file.
    buono = buono && in.getZipError() == UNZ_OK;
    if (!buono) out.annulla();
    if (!buono || !out.conferma())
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
    // An archive takes one open entry at a time, so this one is closed before the next file's
    // turn.
    out.close();
  }
  // Closing writes the archive's central directory; the result is known only afterwards.
  zip.close();
  return zip.getZipError() == 0;
}

bool leggiVociZip(const QString& archivio, QList<VoceZip>& voci, QString* errore,
                  qint64 limiteByte) {
  QuaZip zip(archivio);
  if (!zip.open(QuaZip::mdUnzip))
    return fallito(errore, QStringLiteral("Archivio zip non leggibile: %1").arg(archivio));
  qint64 totale = 0;
  for (bool ok = zip.goToFirstFile(); ok; ok = zip.goToNextFile()) {
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
      return fallito(errore, QStringLiteral("Archivio zip danneggiato: %1").arg(archivio));
    VoceZip v{zip.getCurrentFileName(), f.readAll()};
    f.close();
    // Counts the bytes really unpacked, not the declared sizes; a total equal to the limit still
    // passes. Entries appended before a failure remain in `voci`.
    totale += v.dati.size();
    if (totale > limiteByte)
      return fallito(errore, QStringLiteral("Archivio zip troppo grande: %1").arg(archivio));
    voci << std::move(v);
  }
  if (zip.getZipError() != UNZ_OK && zip.getZipError() != UNZ_END_OF_LIST_OF_FILE)
    return fallito(errore, QStringLiteral("Archivio zip danneggiato: %1").arg(archivio));
  return true;
}

bool scriviVociZip(const QString& archivio, const QList<VoceZip>& voci, QString* errore) {
  // Beside the target, so the final rename stays within one folder; a leftover of an earlier run
  // is removed first.
  const QString provvisorio = archivio + QStringLiteral(".tmp~");
  QFile::remove(provvisorio);
  {
    QuaZip zip(provvisorio);
    if (!zip.open(QuaZip::mdCreate))
      return fallito(errore, QStringLiteral("Impossibile creare l'archivio: %1").arg(archivio));
    for (const VoceZip& v : voci) {
      QuaZipFile out(&zip);
      if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(v.nome)) ||
          out.write(v.dati) != v.dati.size()) {
        out.close();
        zip.close();
        QFile::remove(provvisorio);
        return fallito(errore, QStringLiteral("Impossibile aggiungere: %1").arg(v.nome));
      }
      out.close();
    }
    // Closed and checked while the old archive is still untouched: a failure up to here costs only
    // the temporary file.
    zip.close();
    if (zip.getZipError() != 0) {
      QFile::remove(provvisorio);
      return fallito(errore, QStringLiteral("Impossibile scrivere l'archivio: %1").arg(archivio));
    }
  }
  QFile::remove(archivio);
  if (!QFile::rename(provvisorio, archivio)) {
    QFile::remove(provvisorio);
    return fallito(errore, QStringLiteral("Impossibile scrivere l'archivio: %1").arg(archivio));
  }
  return true;
}

}  // namespace orv
