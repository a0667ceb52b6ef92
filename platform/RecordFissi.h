#pragma once
// Fixed-width records (bank files, wholesalers' files): a layout declared once as a table of
// fields, used alike by the writers and the readers, so that no caller counts columns by hand.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace orv {

// Alphanumeric fields are filled with blanks, numeric ones (whole numbers) with zeros; decimal
// ones hold an Italian number ("12,50") and are filled with blanks.
enum class TipoCampoFisso { Alfanumerico, Numerico, Decimale };
enum class AllineamentoCampo { Sinistra, Destra };

struct CampoFisso {
  QString nome;
  int inizio = 1;     // first column, from 1
  int lunghezza = 0;  // width in characters
  TipoCampoFisso tipo = TipoCampoFisso::Alfanumerico;
  AllineamentoCampo allineamento = AllineamentoCampo::Sinistra;
  int fine() const { return inizio + lunghezza - 1; }
};

// One value padded to `larghezza`. With `taglia` an overlong value keeps its first characters,
// otherwise it gives no result: a cut amount or IBAN would be a wrong record, not a short one.
std::optional<QString> formattaCampoFisso(const QString& valore, int larghezza,
                                          TipoCampoFisso tipo, AllineamentoCampo allineamento,
                                          bool taglia = false);

class TracciatoFisso {
 public:
  // The fields must lie inside the record and must not overlap; order is free.
  TracciatoFisso(QList<CampoFisso> campi, int lunghezzaRecord);

  bool valido() const { return errore_.isEmpty(); }
  QString errore() const { return errore_; }
  int lunghezzaRecord() const { return lunghezza_; }
  const QList<CampoFisso>& campi() const { return campi_; }

  // A record of exactly lunghezzaRecord() ASCII characters: accented letters transliterated,
  // columns between fields and missing values blank (zeros for a numeric field). An unknown
  // name, an overlong value or a numeric field holding other than digits (and a leading '-')
  // gives no record and the reason in `errore`.
  std::optional<QByteArray> scrivi(const QHash<QString, QString>& valori,
                                   QString* errore = nullptr) const;
  // The same with the values by position in campi() (one missing is empty): a writer of many
  // records looks each name up once.
  std::optional<QByteArray> scriviPerPosizione(const QList<QString>& valori, QString* errore = nullptr) const;

  // The fields of one line, trimmed. Lines may lack trailing blanks (missing columns read as
  // empty); a line longer than the record is not of this layout.
  std::optional<QHash<QString, QString>> leggi(const QString& riga,
                                               QString* errore = nullptr) const;

  // For readers of many lines: the position of a field in campi() (-1 when there is none of
  // that name), and its text in a line, trimmed, without copying; what remains of it when the
  // line is short (empty when nothing does).
  int indice(const QString& nome) const;
  QStringView valore(QStringView riga, int indice) const;

 private:
  QList<CampoFisso> campi_;
  int lunghezza_;
  QString errore_;
};

}  // namespace orv
