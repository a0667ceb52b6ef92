#pragma once
// Rows of an Excel sheet into one table of the main database, by rules set per field: which
// sheet column, or which expression over columns, fills the field, and which default applies
// when no rule gives a value. The rules table, its configuration files, the small rule
// language and the run; the window (TWImportaXLSToTable) only shows and edits them.
//
// The whole run is one transaction: emptying the table, every batch of rows and the restart
// of the subjects' generator. A row the database refuses rolls everything back and is named by
// its sheet row, so a failed import leaves the table as it was.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace orv {

class CartellaExcel;
class FoglioExcel;
class Interazione;

inline constexpr char MsgTabellaNonImpostata[] =
    "Tabella di destinazione NON impostata.\rImpossibile procedere.";
inline constexpr char RadiceConfigurazioneFoglio[] = "CONFXLS";
inline constexpr int RigheLottoFoglio = 100;
inline constexpr int CampiMassimiFoglio = 100;

// One row of the rules table TMemRegole.
struct RegolaFoglio {
  QString NOMECAMPO;
  int TIPO = 0;      // RDB$FIELD_TYPE
  QString TIPO2;     // "intero", "numerico", "date/time", "stringa", "boolean", "blob"
  QString REGOLA;    // a sheet column number or an expression
  QString VALDEF;    // the default value
  QString OK = QStringLiteral("N");  // "S" when the row has a rule or a default
  int SCALA = 0;     // the field's scale: negative for a fixed-point decimal

  // OK as every post sets it.
  void AggiornaOk();
};

// What a configuration file carries besides the rules, and the rules.
struct ConfigurazioneFoglio {
  QList<RegolaFoglio> regole;
  bool azzera = false;   // "Azzera tabella originale"
  QString campiChiave;   // "CAMPI CHIAVE:", names separated by ";"
};

// The type class of a field: by the type code, and "numerico" for a scaled whole-number
// storage (a NUMERIC or DECIMAL field), so that its decimals are kept.
QString ClasseTipoCampo(int tipo, int scala = 0);
// The proposed default from the field's DEFAULT clause (as written after DEFAULT): digits and
// capital letters (for numbers also "." and "-"), "BLANK" for a text left empty.
QString DefaultDaClausola(const QString& clausola, const QString& classe);
// The drop-down choices of a rule row of that class.
QStringList ModelliRegola(const QString& classe);
QStringList DefaultProposti(const QString& classe);

// A sheet column dropped onto a rule: "(col," becomes "(" + column + ","; otherwise the column
// is appended after "+"; an empty rule becomes the column.
QString RegolaConColonna(const QString& regola, int colonna);
// A field dropped onto the key list, after ";" when the list is not empty.
QString AggiungiCampoChiave(const QString& chiavi, const QString& campo);
// A typed configuration name as stored: capitals, only 0-9, A-Z and "_".
QString NomeConfigurazioneFoglio(const QString& digitato);
// Configurazioni/<nome>.txt under the per-user folder (created when missing).
QString CartellaConfigurazioniFoglio(const QString& cartellaUtente);
QString FileConfigurazioneFoglio(const QString& cartellaUtente, const QString& nome);
// "CFG_" + the table's name.
QString NomeConfigurazionePredefinita(const QString& tabella);

// Writes the rules (with the two options in every row) as the configuration XML, replacing
// the file only once complete.
bool SalvaConfigurazioneFoglio(const QString& file, const ConfigurazioneFoglio& configurazione,
                               QString* errore = nullptr);
enum class EsitoCaricamento { Caricata, Vuota, Illeggibile };
// Reads a configuration file. Vuota: an empty file, the rules stay as they are; Illeggibile: a
// missing file, or one without any RIGA under CONFXLS.
EsitoCaricamento CaricaConfigurazioneFoglio(const QString& file, ConfigurazioneFoglio& letta);

// The rules of a table from the database's catalogue and the active sheet's header row: one
// per field in position order, the rule the matching column, the default from the field's
// clause or the fixed ones of SOGGETTI and BAPP. Nothing when the name is not a valid
// identifier or the table has no fields.
std::optional<QList<RegolaFoglio>> RegoleDaTabella(const QSqlDatabase& db, const QString& tabella,
                                                   const CartellaExcel& foglio);

// The text of a cell as a rule reads it: numbers with a point and no thousands, dates
// dd/mm/yyyy, empty for an empty cell.
QString TestoCellaFoglio(const QVariant& cella);

// Evaluates a rule against one sheet row (column -> cell), for the window's checks and the run.
// Numbers: nothing when the expression fails; texts: always a text.
std::optional<double> ValutaRegolaNumerica(const QString& regola,
                                           const std::function<QVariant(int colonna)>& cella);
QString ValutaRegolaTesto(const QString& regola,
                          const std::function<QVariant(int colonna)>& cella);

struct EsitoImportazioneFoglio {
  bool ok = false;
  int righe = 0;     // data rows written
  int lotti = 0;     // batches of up to 100 rows
  int rigaFoglio = 0;  // the sheet row the database refused (0: none)
  QString errore;    // the Italian reason when not ok
};

class ImportazioneFoglio {
 public:
  ImportazioneFoglio(const QSqlDatabase& db, Interazione& interazione);

  // Writes every data row (2 to the last) of the sheet into the table with one prepared
  // "update or insert", in batches of 100 rows, all in one transaction.
  EsitoImportazioneFoglio Importa(const QString& tabella, const FoglioExcel& foglio,
                                  const ConfigurazioneFoglio& configurazione);

  // The statement the run prepares (for the window and the tests); empty when the rules name
  // no field or a name that is not a field of the table.
  QString Istruzione(const QString& tabella, const ConfigurazioneFoglio& configurazione,
                     QString* errore = nullptr) const;

 private:
  QSqlDatabase db_;
  Interazione& interazione_;
};

}  // namespace orv
