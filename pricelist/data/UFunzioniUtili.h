#pragma once
// The price-list library's utility routines (the importer calls them too): price and discount
// figures on the library's rounding, dates, token splitting, the connection of a database from
// CFGDB.txt, query and memory-table helpers on the platform datasets, Excel and text exports,
// program messages. The routines the application core already has (text streams, date parts,
// zero filling, point decimals, replace-all, character filters, freeing a query, deleting a
// folder, counting processes, the Internet state, INI files, the discount cascade, the progress
// window) are called from core/util, not repeated here. The dialogs are in pricelist/ui.
// Failures come back as the result and are shown only where a routine says so.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace orv {

class Avanzamento;
class DataSet;
class Interazione;
class MemTable;

// --- prices, discounts and rounding ---------------------------------------------------------

// Modes "d" down, "e" up, "v" nearest with halves away from zero (exact lower-case texts; any
// other mode only drops a fraction under 1e-7). Negative decimals round to tens, hundreds...
// The scaled value goes back through a multiplication by 10^-decimali.
void RoundMioListini(double& valore, int decimali, const QString& modo);
// parte * 100 / totale to 2 decimals; 100 when it cannot be computed (totale 0).
double Percentuale(double parte, double totale);
// How far r lies from c, in percent to 2 decimals; 0 when equal or not computable.
double Scostamento(double c, double r);
// The discount of cnetto against clordo, in percent to 2 decimals; 0 when not computable.
double CalcSconto(double clordo, double cnetto);
// The price raised ("+" exactly) or lowered (any other sign) by `variazione` percent, rounded.
double CalcPrezzoVariato(double oldprezzo, const QString& segno, double variazione, int decimali,
                         const QString& tipo);

// --- dates ----------------------------------------------------------------------------------

// The date of "dd/mm/yyyy" made of the parts (day 0 counts as 1, years below 2000 get 2000
// added); month 0 is December of the same year, a month m above 12 is month m mod 12 (12 when
// 0) of the year plus m div 12. Invalid when the parts make no date.
QDate ComponiData(int giorno, int mese, int anno);
// "yyyy-mm-dd".
QString DataInFormatoISO(const QDate& data);

// --- strings --------------------------------------------------------------------------------

// Cuts the part before the first `c` off `s` (both trimmed); no `c`: all of `s`. A text that is
// only the delimiter leaves nothing; a leading delimiter gives an empty first token.
void EstraiStringaChar(QString& s, QChar c, QString& token);
// Every token EstraiStringaChar cuts, in order (two delimiters in a row give an empty one; a
// trailing delimiter gives none).
bool EstraiStringaCharToStringList(QString s, QChar c, QStringList& lista);
// Only the digits 0 to 9 (an empty text too).
bool SoloCaratteriAmmessi(const QString& s);

// --- configuration and connection -------------------------------------------------------------

// Opens `connessione` (QIBASE) on the database of section `sezione` of the configuration file:
// `file_conf`, or a file of that name in the program's folder (empty: the running program's);
// false without touching the connection when neither exists. Missing or empty keys come from
// Generale, then from the defaults (the administrator user and the password setting, TCPIP,
// localhost); the engine is embedded when the effective Protocol is empty or Local. When the
// two names differ, the database's file name `nome_file_1` becomes `nome_file_2` in the same
// folder. With `crea_db` a missing file is created (page size 16384, UTF8) when its folder
// exists; an existing file that does not open is never replaced. Never throws.
bool ConnettiDB(QSqlDatabase& connessione, const QString& file_conf, const QString& sezione,
                const QString& nome_file_1, const QString& nome_file_2, bool crea_db,
                const QString& cartellaProgramma = QString());
// Writes a connection section (the administrator user, the password setting's default, the
// driver and, when given, the database), erasing the old one first when asked. Nothing for an
// empty section; errors are ignored.
void ScriviSezioneConnessione(const QString& file, const QString& sezione,
                              const QString& database, bool cancella);

// --- queries and memory tables -------------------------------------------------------------------
// CreaQuery and LiberaQuery are core/util/Query's.

// Runs one statement; without a transaction of the caller's it gets one of its own, committed
// and checked (the one-transaction flag is kept for the callers' sake: the statement always
// ends committed or rolled back).
bool EseguiQuery(const QString& sql, const QSqlDatabase& db, bool transazionePropria = true);
// The row count and the named field of the first row.
bool LeggiValoreQuery(const QString& sql, const QSqlDatabase& db, const QString& campo,
                      QVariant& valore, int& righe);
// Copies field `posizione` of the target's current row from the source's field of that name:
// calculated fields are left alone, and so are OLD* fields unless `trasf_old`, LOOK* fields
// unless `trasf_look`.
void TrasfCampo(DataSet& destinazione, const DataSet& origine, int posizione, bool trasf_look,
                bool trasf_old);
// Appends a row (unless one is being edited) and copies every field with TrasfCampo; NRIGA set
// when `nriga` is not 0; posted when `do_autopost`; the source row deleted when asked.
bool SpostaRecord(DataSet& destinazione, DataSet& origine, bool cancellaOrigine, bool trasf_old,
                  bool trasf_look, bool do_autopost, int nriga);

struct OpzioniCopia {
  bool svuota = false;          // empty the table first
  bool trasfStruttura = false;  // give it the query's fields first
  bool vaiPrimo = false, vaiUltimo = false, vaiPrimoCopiato = false;
  bool senzaAvanzamento = false;  // no progress window
  QString* etichetta = nullptr;   // receives `testoEtichetta` when both are given
  QString testoEtichetta;
  Avanzamento* barra = nullptr;
  QVariantList parametri;  // bound as :P0, :P1 ... in order
};
// Copies the query's rows into the memory table; above 100 rows a progress window "Trasferimento
// in corso..." unless refused, and the bar when given.
bool QueryToMemTable(const QString& sql, const QSqlDatabase& db, MemTable& tabella,
                     const OpzioniCopia& opzioni = {}, Interazione* interazione = nullptr);
// Appends every row of the source, from its first.
void DataSetToMemTable(MemTable& destinazione, DataSet& origine, bool trasf_look, bool trasf_old,
                       Avanzamento* barra = nullptr, bool finestra = false,
                       const QString& caption = QString(), Interazione* interazione = nullptr);
// The field's text of every row; with `primaVuota` an empty entry first and rows of empty text
// skipped.
bool CaricaListaDaQuery(const QString& sql, const QSqlDatabase& db, QStringList& lista,
                        const QString& campo, bool primaVuota, bool pulisci);
// A new, open memory table with the source's fields (calculated ones become data fields), the
// rows copied when asked.
std::unique_ptr<MemTable> ClonaMemTable(MemTable& origine, bool copiaRighe);
// Replaces the target's rows with the result of local SQL over the source; errors ignored.
void QueryLocaleToMemTable(MemTable& origine, MemTable& destinazione, const QString& sql);
// Local SQL over the table as DATASET, parameters "P0", "P1"... by position. With `campi` (the
// names of the fields wanted) a select whose first row's values replace the names; else a
// statement run, through the table's posting events when `eventi`.
bool EseguiQueryLocale(MemTable& dataset, const QString& sql, const QVariant& valori,
                       const QVariant& tipi, QVariant& campi, bool eventi);

// --- exports ----------------------------------------------------------------------------------

// Writes the table's data fields to an Excel workbook (.xlsx, whatever the name says) in the
// folder (an empty or missing one becomes the desktop, written back), as `nomeFile` or
// "ESPORTATO.XLS": row 1 the field names in capitals, then the rows. Then the file is opened
// (`apri`) or "File creato: " and its name is said; a failed save says "Esportazione non
// riuscita." and leaves an existing file as it was. True when written.
bool MemTableToXLS(MemTable& tabella, QString& cartella, bool apri, const QString& nomeFile,
                   Interazione* interazione = nullptr);
// Writes the dataset to a text file: "TXT" fixed-width columns, any other kind delimited cells
// each ended by the delimiter, text cells inside the qualifier (doubled within values). With
// `soloStandard` just the standard price-list columns. Windows-1252, CR LF; replaced only by a
// complete file. The cursor stays where it was.
bool EsportaDataSetTesto(DataSet& dataset, const QString& file, const QString& tipo,
                         const QString& delimitatore, const QString& qualificatore,
                         bool soloStandard);

// --- files and messages -----------------------------------------------------------------------

// A shell folder by CSIDL number: 0 the desktop, 26 the application data; empty for others.
QString GetSpecialFolder(int csidl);
// The names of the files matching "folder/mask", hidden ones included, folders left out.
void FaiLD(const QString& percorsoConMaschera, QStringList& lista);
// Extracts every entry, folders kept, overwriting; false when the archive is refused or a file
// cannot be written (then nothing, or only whole files, written).
bool EstraiTutto(const QString& archivio, const QString& cartella);
// Sends message "command" with `valore` to the program window listening as `classeFinestra`
// (kind 1024 + command, the value as decimal text): 0 when it took it, 1 when nobody listens.
int InviaMessaggioInt(const QString& classeFinestra, int comando, qint64 valore);
// Sends message `numero` with the value 1 to every program window listening on this desktop and
// waits for each; the number of windows that took it. Number 0 is the null message, which no
// window acts on, so nothing is sent: kind 0 is a registration for the accounting program.
int InviaMessaggioATutti(quint32 numero);

}  // namespace orv
