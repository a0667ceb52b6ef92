#pragma once
// The layout of the generic imports, a workbook (format 1000) or a fixed-width text (2000) that
// no wholesaler's reader knows: for each of the 27 fields of a price-list row a setting (a sheet
// column, or a start-length position of the line, or a constant in double quotes) and a default
// used when the setting gives nothing; the text layout adds reading formats for its numbers and
// its date. The rules the two layout windows apply (what typing does, the colours, whether the
// import may start) live here, without a widget, and so do the stored form and the readings of
// numbers and dates.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace orv {

enum class TipoTracciato { XLS, TXT };

class TracciatoImportazione {
 public:
  explicit TracciatoImportazione(TipoTracciato tipo = TipoTracciato::XLS);

  TipoTracciato Tipo() const { return tipo_; }
  // The 27 settings in the layout's order (the two kinds order the last ones differently).
  static const QStringList& Impostazioni(TipoTracciato tipo);
  // Every field in table order: settings, defaults ("_V"), FORMATO, GRUPPO, DENOMINAZIONE and,
  // for the text layout, the six reading formats.
  static const QStringList& Campi(TipoTracciato tipo);
  static QString Predefinito(const QString& impostazione) { return impostazione + QStringLiteral("_V"); }
  // The reading format of a number or date setting of the text layout; empty for the others.
  static QString FormatoDi(const QString& impostazione);
  static const QStringList& FormatiNumero();  // "N1" ... "."
  static const QStringList& FormatiData();    // "AAMMGG" ... "A.M.G"

  bool HaCampo(const QString& campo) const;
  QString Valore(const QString& campo) const { return valori_.value(campo); }
  // False for a field the layout has not.
  bool Imposta(const QString& campo, const QString& valore);

  // --- the layouts a window opens with ----------------------------------------------------
  // The workbook's: FORMATO "XLS", GRUPPO "LISTINI_XLS", and every field named by a heading of
  // row 1 (any case) set to that column.
  static TracciatoImportazione DaIntestazioni(const QStringList& intestazioni);
  // The text layout's default, a Metel-like line.
  static TracciatoImportazione TestoPredefinito();
  // "Azzera configurazione": GRUPPO and DENOMINAZIONE kept, the defaults and formats of a new
  // text layout, no settings.
  void Azzera();

  // --- typing -----------------------------------------------------------------------------
  static QString Avviso();
  struct Digitato {
    QString valore;
    bool avviso = false;  // the warning is due: the text was put in double quotes
  };
  // What a text typed into a setting or default edit becomes on leaving it: a column number in a
  // setting (workbook) or a start-length position (text) stays, a quoted text stays, anything
  // else is put in quotes after the warning. Other fields take the text as it is.
  Digitato Digita(const QString& campo, const QString& testo) const;
  // What every post does first (text layout: a field holding exactly 0-0 is emptied).
  void Registra();

  // --- colours and button -----------------------------------------------------------------
  enum class Colore { Bianco, Giallo, Rosso };
  // The colour of a setting or default edit.
  Colore ColoreDi(const QString& campo) const;
  QStringList Rossi() const;   // the edits in red, in table order
  QStringList Gialli() const;  // the edits in yellow
  // The settings that keep the workbook import off (SIGLA, CODICE, DESCRIZIONE without setting
  // nor default; the three prices when none has a setting).
  QStringList Mancanti() const;
  // Workbook: no edit red. Text: always.
  bool ImportaAbilitato() const;

  // --- stored form ------------------------------------------------------------------------
  // The memory table as comma-separated text: a header of field names, then the row; values in
  // double quotes, a double quote, a percent sign or a line end escaped as % and two hex digits.
  QByteArray Salva() const;
  // A layout read back; none, with the reason, when the text is not a layout of this kind.
  static std::optional<TracciatoImportazione> Leggi(const QByteArray& testo, TipoTracciato tipo,
                                                    QString* errore = nullptr);

  // --- readings ---------------------------------------------------------------------------
  // The text between the first and the last character of a quoted value.
  static QString Interno(const QString& valore);
  // A whole number, or none.
  static std::optional<qint64> Intero(const QString& testo);
  // A sheet column: a whole number above 0.
  static std::optional<int> Colonna(const QString& impostazione);
  struct DalAl {
    int dal = 1, lunghezza = 0;
    bool valido = false;
  };
  // A start-length position ("33-43": from character 33, 43 characters).
  static DalAl EstraiDalAl(const QString& impostazione);
  // A number in one of the reading formats ("N2" implied decimals, ".," "1.234,5" ...); none
  // when it is not one. A leading sign applies to the whole value.
  static std::optional<double> MioStrToFloat(const QString& testo, const QString& formato);
  // The prices of a row from the list, net and net-net read and the two combined discounts:
  // missing prices filled from the lower ones, then each net price the one above less its
  // discount (the one above itself when the discount is 0).
  static void RegolePrezzi(double& listino, double& netto, double& nettissimo, double sconto, double extra);
  // A date in one of the reading formats ("AAAAMMGG", "G/M/A" ...); none when it makes none.
  static std::optional<QDate> MioStrToData(const QString& testo, const QString& formato);

 private:
  TipoTracciato tipo_;
  QHash<QString, QString> valori_;
};

}  // namespace orv
