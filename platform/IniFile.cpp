/*
 * Keeps a text of sections and keys as a flat list of lines and searches that list afresh on each
 * read or edit, so no index needs to be kept in step. A lookup finds the section's range of lines
 * first, then the key inside it. The object starts with no lines until carica() or caricaTesto()
 * fills it, and edits stay in memory until salva() writes the whole list.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

#include "platform/Codifica.h"
#include "platform/Segreti.h"

namespace orv {
namespace {

bool eIntestazione(const QString& riga, QString* nome = nullptr) {
  const QString t = riga.trimmed();
  if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']')) return false;
  if (nome) *nome = t.mid(1, t.size() - 2).trimmed();
  return true;
}

// Splits "key=value"; false for lines without '=' and comments.
bool dividiRiga(const QString& riga, QString* chiave, QString* valore) {
  const QString t = riga.trimmed();
  // Only a leading ';' makes a comment; one further along the line belongs to the value.
  if (t.isEmpty() || t.startsWith(';')) return false;
  const int uguale = t.indexOf('=');
  // Index 0 would mean an empty key, refused like a missing '='. "a=b=c" gives the key "a" and the
  // value "b=c".
  if (uguale <= 0) return false;
  *chiave = t.left(uguale).trimmed();
  *valore = t.mid(uguale + 1).trimmed();
  return true;
}

// A key naming a password (Password, SMTP_Password ...) or the secrets' key, with a value.
bool conSegreti(const QStringList& righe) {
  for (const QString& r : righe) {
    QString chiave, valore;
    // A password key left empty holds no secret, so it doesn't restrict the file by itself.
    if (!dividiRiga(r, &chiave, &valore) || valore.isEmpty()) continue;
    if (chiave.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
        chiave.compare(QLatin1String(ChiaveSegreti), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

}  // namespace

IniFile::IniFile(QString percorso) : percorso_(std::move(percorso)) {}

bool IniFile::carica() {
  righe_.clear();
  QFile f(percorso_);
  esiste_ = f.open(QIODevice::ReadOnly);
  if (!esiste_) return false;
  caricaTesto(decodificaTesto(f.readAll()));
  return true;
}

void IniFile::caricaTesto(const QString& testo) {
  QString t = testo;
  // Pairs go first: with the lone '\r' replaced before them, each "\r\n" would become two line
  // breaks.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace('\r', '\n');
  righe_ = t.split('\n');
  // "a=1\n" splits into "a=1" and an empty piece. Since testo() ends each line with '\n', keeping
  // that piece would add a blank line at every load and save.
  if (!righe_.isEmpty() && righe_.last().isEmpty()) righe_.removeLast();
}

QString IniFile::testo() const {
  QString out;
  for (const QString& r : righe_) out += r + '\n';
  return out;
}

IniFile::Posizione IniFile::trovaSezione(const QString& sezione) const {
  Posizione pos;
  for (int i = 0; i < righe_.size(); ++i) {
    QString nome;
    if (!eIntestazione(righe_[i], &nome)) continue;
    if (pos.inizio >= 0) {
      pos.fine = i;
      return pos;
    }
    if (nome.compare(sezione.trimmed(), Qt::CaseInsensitive) == 0) pos.inizio = i;
  }
  if (pos.inizio >= 0) pos.fine = righe_.size();
  return pos;
}

int IniFile::trovaChiave(const Posizione& pos, const QString& chiave) const {
  if (pos.inizio < 0) return -1;
  QString k, v;
  for (int i = pos.inizio + 1; i < pos.fine; ++i)
    if (dividiRiga(righe_[i], &k, &v) && k.compare(chiave.trimmed(), Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

std::optional<QString> IniFile::valore(const QString& sezione, const QString& chiave) const {
  const int i = trovaChiave(trovaSezione(sezione), chiave);
  if (i < 0) return std::nullopt;
  QString k, v;
  dividiRiga(righe_[i], &k, &v);
  return v;
}

QString IniFile::valore(const QString& sezione, const QString& chiave,
                        const QString& predefinito) const {
  return valore(sezione, chiave).value_or(predefinito);
}

bool IniFile::haSezione(const QString& sezione) const { return trovaSezione(sezione).inizio >= 0; }

QStringList IniFile::sezioni() const {
  QStringList out;
  QString nome;
  for (const QString& r : righe_)
    if (eIntestazione(r, &nome)) out << nome;
  return out;
}

QStringList IniFile::righeSezione(const QString& sezione) const {
  QStringList out;
  const Posizione pos = trovaSezione(sezione);
  if (pos.inizio < 0) return out;
  QString k, v;
  for (int i = pos.inizio + 1; i < pos.fine; ++i)
    if (dividiRiga(righe_[i], &k, &v)) out << k + '=' + v;
  return out;
}

QStringList IniFile::chiavi(const QString& sezione) const {
  QStringList out;
  // The first '=' is the right cut, since a key can't contain one.
  for (const QString& r : righeSezione(sezione)) out << r.left(r.indexOf('='));
  return out;
}

void IniFile::impostaValore(const QString& sezione, const QString& chiave, const QString& valore) {
  const QString riga = chiave.trimmed() + '=' + valore;
  Posizione pos = trovaSezione(sezione);
  if (pos.inizio < 0) {
    righe_ << '[' + sezione.trimmed() + ']' << riga;
    return;
  }
  const int i = trovaChiave(pos, chiave);
  if (i >= 0) {
    righe_[i] = riga;
    return;
  }
  // After the section's last non-blank line, so a blank separator stays below it.
  int dove = pos.fine;
  while (dove > pos.inizio + 1 && righe_[dove - 1].trimmed().isEmpty()) --dove;
  // With the header at 0, a key at 1, a blank at 2 and the next header at 3, the new line goes in
  // at 2. The loop stops just below the header, so a section of blanks only still gets the key
  // inside it.
  righe_.insert(dove, riga);
}

void IniFile::rimuoviChiave(const QString& sezione, const QString& chiave) {
  const int i = trovaChiave(trovaSezione(sezione), chiave);
  if (i >= 0) righe_.removeAt(i);
}

void IniFile::rimuoviSezione(const QString& sezione) {
  const Posizione pos = trovaSezione(sezione);
  if (pos.inizio < 0) return;
  righe_.erase(righe_.begin() + pos.inizio, righe_.begin() + pos.fine);
}

void IniFile::impostaSezione(const QString& sezione, const QStringList& righe) {
  Posizione pos = trovaSezione(sezione);
  if (pos.inizio < 0) {
    righe_ << '[' + sezione.trimmed() + ']';
    righe_ << righe;
    return;
  }
  // The header line stays as written, while comments and blanks below it go with the old keys.
  // Erasing after inizio leaves that index valid for the insertions.
  righe_.erase(righe_.begin() + pos.inizio + 1, righe_.begin() + pos.fine);
  for (int i = 0; i < righe.size(); ++i) righe_.insert(pos.inizio + 1 + i, righe[i]);
}

bool IniFile::salva() const {
  QSaveFile f(percorso_);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // A file holding a password or a key is for its owner only (every user could read it).
  if (conSegreti(righe_) && fchmod(f.handle(), S_IRUSR | S_IWUSR) != 0) {
    f.cancelWriting();
    return false;
  }
  // The mode is narrowed before this write, so secrets don't go into a file that others can still
  // open.
  const QByteArray dati = testo().toUtf8();
  if (f.write(dati) != dati.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace orv
