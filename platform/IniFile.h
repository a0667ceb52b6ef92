#pragma once
// Files of sections and keys in the suite's own format (CFGDB.txt, SKINCONFIG.txt, grid layouts):
//  - "[Name]" opens a section; "key=value" sets a key, split at the first '=';
//  - sections and keys are compared without regard to case, blanks around them are dropped;
//  - a missing key gives the reader's default, a key with an empty value gives "";
//  - writing replaces a key in place and keeps every other line as it was.
// Read as UTF-8 when valid, else as Windows-1252; written as UTF-8, atomically.
#include <QString>
#include <QStringList>
#include <optional>

namespace orv {

class IniFile {
 public:
  explicit IniFile(QString percorso);

  // Reads the file; false (and an empty content) when it does not exist or cannot be read.
  bool carica();
  // The same format held in a text instead of a file (e.g. a settings row of a table).
  void caricaTesto(const QString& testo);
  QString testo() const;
  bool esiste() const { return esiste_; }
  const QString& percorso() const { return percorso_; }

  std::optional<QString> valore(const QString& sezione, const QString& chiave) const;
  QString valore(const QString& sezione, const QString& chiave, const QString& predefinito) const;
  bool haSezione(const QString& sezione) const;
  QStringList sezioni() const;
  // Every "key=value" line of a section, as written (key and value trimmed).
  QStringList righeSezione(const QString& sezione) const;
  QStringList chiavi(const QString& sezione) const;

  void impostaValore(const QString& sezione, const QString& chiave, const QString& valore);
  void rimuoviChiave(const QString& sezione, const QString& chiave);
  void rimuoviSezione(const QString& sezione);
  // Replaces a whole section's lines ("key=value" each), creating it when missing.
  void impostaSezione(const QString& sezione, const QStringList& righe);

  // Writes the file (creating it, not its folder); false on any error, the old file untouched.
  bool salva() const;

 private:
  struct Posizione {
    int inizio = -1;  // header line index
    int fine = -1;    // one past the section's last line
  };
  Posizione trovaSezione(const QString& sezione) const;
  int trovaChiave(const Posizione& pos, const QString& chiave) const;

  QString percorso_;
  QStringList righe_;
  bool esiste_ = false;
};

}  // namespace orv
