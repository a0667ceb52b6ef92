#pragma once
// What the document readers share: the lines of a file, the files of a kind, numbers with
// their defaults and the fields of a fixed-width line.
#include <QString>
#include <QStringList>
#include <QStringView>

#include "einvoice/LettoriDocumenti.h"
#include "platform/RecordFissi.h"

namespace orv::lettori {

// The file's lines (decoded as UTF-8 when valid, else Windows-1252; `utf8` always UTF-8),
// without line ends; a last empty line is no line. Throws ErroreLettura when it cannot be read.
QStringList Righe(const QString& file, bool utf8 = false);
// The files whose extension, upper-cased, is one of `estensioni` (".TXT"); all with none.
QStringList ConEstensione(const QStringList& file, const QStringList& estensioni);
QString NomeFile(const QString& percorso);

// A whole number (signed 32 bits) or the default; a decimal number in the Italian format or
// the default.
int Intero(QStringView testo, int predefinito);
double Reale(QStringView testo, double predefinito);

// A layout of fixed-width lines and the fields a reader takes from it, found once by name.
class Tracciato {
 public:
  explicit Tracciato(QList<CampoFisso> campi);
  const TracciatoFisso& fisso() const { return t_; }
  int indice(const char* nome) const;
  // Trimmed; what remains of it on a short line.
  QString Testo(QStringView riga, int campo) const { return t_.valore(riga, campo).toString(); }
  QStringView Vista(QStringView riga, int campo) const { return t_.valore(riga, campo); }
  // As it stands on the line, blanks kept.
  QString Grezzo(QStringView riga, int campo) const;

 private:
  TracciatoFisso t_;
};

// The date of a "yyyymmdd" field, or the reading stops.
QDate DataMEF(const QString& testo, const QString& file, int riga);

[[noreturn]] void Ferma(const QString& file, int riga, const QString& motivo);

}  // namespace orv::lettori
