#pragma once
// What the fixed-width text readers share: the list file prepared in its working folder and
// found there, read line by line whatever its size, a blank line ending the reading, a last line
// cut before its prices refused, and the field conversions of the wholesalers' layouts.
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <memory>
#include <optional>

#include "core/util/PercorsiProcessi.h"
#include "importer/LettoreListino.h"
#include "platform/RecordFissi.h"

namespace orv {

// The lines of a text file, streamed: a byte-order mark chooses UTF-8 or UTF-16 (either byte
// order); without one each line is UTF-8 when valid, else Windows-1252. CR LF ends a line.
class LineeTesto {
 public:
  explicit LineeTesto(const QString& file);
  bool isOpen() const { return errore_.isEmpty(); }
  // Why the file cannot be read (empty when it can): missing, or UTF-16 cut inside a character.
  QString Errore() const { return errore_; }
  bool Eof() const;
  void ReadLn(QString& riga);
  bool UltimaRigaChiusa() const { return testo_ ? testo_->UltimaRigaChiusa() : chiusa_; }

  // The lines of the file, counted without holding it (0 when it cannot be read).
  static int Conta(const QString& file);

 private:
  void riempi();

  std::unique_ptr<TTextStream> testo_;  // without a UTF-16 mark
  QFile file_;
  QStringDecoder decoder_;
  QString buffer_;
  qsizetype inizio_ = 0;
  bool fine_ = false, chiusa_ = false;
  QString errore_;
};

// The conversions of the layouts' fields (a view as TracciatoFisso::valore gives it, trimmed).
namespace campo {
// Upper case, never null (an empty text is stored as such, not as NULL).
QString Testo(QStringView v);
// As it is, never null.
QString Caso(QStringView v);
// A whole number, or none (one beyond 32 bits is none).
std::optional<int> Intero(QStringView v);
std::optional<qint64> Intero64(QStringView v);
// A number as C writes it ("12", "-3.5", "1e3"), or none.
std::optional<double> Numero(QStringView v);
// An Italian number ("12,50"; digits only too), 0 when it is not one.
double Decimale(QStringView v);
// The field as the line holds it, not trimmed; what remains of it past the end of a short line.
QStringView Grezzo(const TracciatoFisso& t, QStringView riga, int indice);
}  // namespace campo

class LettoreTestoListino : public LettoreListino {
 public:
  using LettoreListino::LettoreListino;

  int Totale() const override { return totale_; }
  int RigaFile() const override { return riga_; }
  // The list file found once Apri ran.
  QString FileListino() const { return file_; }

 protected:
  // The file prepared (PreparaFile) into the working folder `cartella` and the first one listed
  // there whose name contains `nome` with the extension `estensione` (any file when both are
  // empty), opened. False, with `senzaFile` ("File del listino non trovato." when empty) or why
  // it cannot be read.
  bool ApriListino(const QString& cartella, const QString& nome = {}, const QString& estensione = {},
                   const QString& senzaFile = {});
  // The next line into `linea`: Riga with it, Fine after the last, Saltata for the blank line
  // that ends the reading (the user is told when lines follow it), Errore for a last line
  // without its end that stops before `fineUltimoPrezzo`.
  Esito Prossima(QString& linea, const TracciatoFisso& t, int fineUltimoPrezzo);

  QString file_, nome_;
  std::unique_ptr<LineeTesto> testo_;
  QString linea_;  // the line read last, its room kept for the next
  int totale_ = 0;
  int riga_ = 0;
  bool finito_ = false;
};

}  // namespace orv
