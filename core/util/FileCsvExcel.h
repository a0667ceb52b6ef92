#pragma once
// File routines of the main program: file and folder choices with their defaults, CSV and
// Excel exports of tables, an Excel sheet read into a table, CSV line splitting, fixed-width
// bank-record fields, and small folder, text-file and connection helpers.
// None shows a message: failures come back as false, an empty text or a negative code.
#include <QHostAddress>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QNetworkInformation>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/Excel.h"
#include "platform/dataset/DataSet.h"

class QAbstractItemModel;

namespace orv {

// A path written with "\" (as stored by a Windows desk) in the form used here.
QString PercorsoLocale(const QString& percorso);

// ---- file and folder choices --------------------------------------------------------------

// What the save dialog is opened with; built apart from the dialog so it can be checked.
struct ProposteFileDestinazione {
  QString cartella;
  QString nomeFile;  // without folder, extension included
  QString titolo;
  QString filtro;    // empty: no filter
};
// An empty name becomes "NUOVO"; with `pulisciNome` it keeps only 0-9, A-Z, "_" and "~";
// the extension is appended (".xls" as ".xlsx", the form Excel files are written in); an empty
// folder becomes the desktop.
ProposteFileDestinazione PreparaFileDestinazione(const QString& nomeDefault, const QString& cartella,
                                                 const QString& estensione,
                                                 const QString& descrizioneFiltro, bool pulisciNome,
                                                 const QString& titolo);
// After confirmation: the extension is added when the chosen name has none, and with
// `cancellaEsistente` an existing file is deleted. Empty when `scelto` is empty or the old file
// cannot be deleted.
QString CompletaFileDestinazione(const QString& scelto, const QString& estensione,
                                 bool cancellaEsistente);

struct ProposteFileOrigine {
  QString cartella;
  QString nomeFile;
  QString filtro;
};
ProposteFileOrigine PreparaFileOrigine(const QString& cartella, const QString& fileDefault,
                                       const QString& maschera, const QString& descrizioneFiltro);
// A mask "*.xls" also shows .xlsx files. With `deveEsistere` a path that does not exist counts
// as no choice.
QString CompletaFileOrigine(const QString& scelto, bool deveEsistere);


// "DESKTOP" the desktop, "APPDATA" the user's application-data folder, anything else the desktop.
QString GetCartellaSpeciale(const QString& nome);

// Deletes the folder with everything in it, without asking. False for an empty path or a root,
// which no caller means to wipe.
bool CancellaCartella(const QString& cartella);

// The names (no path) of the files matching `percorsoConJolly` ("dir/*.txt"), hidden files
// included, folders left out, compared without regard to case.
void ElencoFile(const QString& percorsoConJolly, QStringList& lista);

// Writes the text (UTF-8) replacing the file; the folder is created when missing.
bool SalvaTestoSuFile(const QString& testo, const QString& nomeFile);

// Whether the computer is online, as the system reports it (see the rule below).
bool InternetConnesso();

// The rule of InternetConnesso on given facts: a reachability the system knows decides (only
// Online is online); when it is unknown, an interface that is up and running and not the
// loopback, holding a global address that is not link-local, means online.
struct InterfacciaRete {
  bool attiva = false;  // up and running
  bool loopback = false;
  QList<QHostAddress> indirizzi;
};
bool InternetConnessoDa(QNetworkInformation::Reachability raggiungibilita,
                        const QList<InterfacciaRete>& interfacce);

// ---- CSV -------------------------------------------------------------------------------

// The CSV text of one value whose field has type `tipo` (a null value still carries its type):
// texts and dates quoted, inner quotes doubled; integers plain (empty when null); booleans
// "True"/"False"; decimals with 5 digits after the Italian comma; others empty.
QString ValoreToCSV(const QVariant& valore, QMetaType tipo);

// One exported table: column names with types and rows in that column order. The dataset
// adapters fill it; the CSV writer needs nothing else.
struct TabellaEsportazione {
  QStringList colonne;
  QList<QMetaType> tipi;
  QList<QVariantList> righe;
};

// The rows of a table shown through a model (a dataset's grid model, a QSqlQueryModel): column
// names and types from the SQL record when the model has one, otherwise from the horizontal
// headers and the values themselves.
TabellaEsportazione TabellaDaModello(const QAbstractItemModel& modello);

// The CSV text of field `campo` in row `riga` of the model; empty for a missing field or row.
QString CampoToCSV(const QAbstractItemModel& modello, int riga, const QString& campo);

// The CSV export of the listed fields of both tables (`seconda` may be null); true on success.
bool EsportaCSV(const QAbstractItemModel& prima, const QAbstractItemModel* seconda,
                const QStringList& campi, const QString& nomeFile);

// The CSV file of the listed fields: a header of the names in capitals and quotes, then the rows
// of the first table and of the second; ";" between values, CR LF at the end of each line.
// A listed field missing from a table gives empty values. Written atomically.
bool ScriviCSV(const TabellaEsportazione& prima, const TabellaEsportazione& seconda,
               const QStringList& campi, const QString& nomeFile);

// Fields of a line: see the implementation notes. `qualificatore` may be empty.
void DividiRigaCSV(QStringList& lista, const QString& riga, const QString& separatore,
                   const QString& qualificatore);
// The text from `posizione` (from 1) to the next separator (or the end); `posizione` moves
// past that separator.
void EstraiCampoDaPos(const QString& riga, const QString& separatore, int& posizione,
                      QString& campo);
// Positions (from 1; 0 when absent) of the first and second occurrence; the second is searched
// after the end of the first.
void PrimaESecondaPosizione(const QString& testo, const QString& cercato, int& prima, int& seconda);

// ---- fixed-width bank fields ----------------------------------------------------------------

// Appends value trimmed, cut to last - first + 1 characters, padded by blanks (kind "a") or
// zeros (any other kind), left ("s") or right ("d") aligned; any other alignment appends
// nothing. Accented letters are transliterated to ASCII. The record keeps at most 120 characters.
void AggiungiCampoFisso(int primaColonna, int ultimaColonna, const QString& valore,
                        const QString& allineamento, const QString& tipo, QString& record);
inline constexpr int kLunghezzaRecordBanca = 120;

// Two decimals, digits only: 9876.5 gives "987650", -1.5 gives "-150".
QString ImportoSoloCifre(double importo);


// ---- Excel -----------------------------------------------------------------------------

// Opens an Excel workbook (.xlsx or .xls, recognised by content) and selects `numeroFoglio`
// (sheet 1 when 0 or missing).
bool ApriFileExcel(const QString& nomeFile, CartellaExcel& excel, int numeroFoglio);
// The column (from 1) of the active sheet whose row-1 cell in capitals equals `intestazione`;
// the last one when several match; -1 when none.
int TrovaColonnaExcel(const CartellaExcel& excel, const QString& intestazione);

// Puts `tabella` into `excel` as the first sheet: a sheet inserted in front of an open workbook,
// or the only sheet of a new one; named "Dati" unless a sheet already has that name.
// Row 1 holds the column names in capitals, the rows follow with their own types.
void ScriviFoglioDati(CartellaExcel& excel, const TabellaEsportazione& tabella);

// ---- the same routines on datasets ---------------------------------------------------------

// The data fields of a dataset (calculated and lookup fields left out), with their types, and
// its visible rows; the cursor does not move.
TabellaEsportazione TabellaDaDataSet(const DataSet& dataset);
QMetaType TipoCampoQt(TipoDato tipo);

// The CSV text of one field of the current record; empty for a missing field or no record.
QString CampoToCSV(const DataSet& dataset, const QString& campo);
// `seconda` may be null; a closed dataset adds no rows.
bool EsportaCSV(const DataSet& prima, const DataSet* seconda, const QStringList& campi,
                const QString& nomeFile);
// Closes and reopens the dataset (a memory table comes back empty), then appends one record per
// sheet row from 2 to the last, field i from column i + 1; a cell its field cannot hold is left
// out, a record the dataset refuses to post is dropped. 0, -1 (no file), -2 (not a workbook),
// -3 (the dataset does not reopen).
int ImportaExcelInDataSet(const QString& nomeFile, int numeroFoglio, CartellaExcel& excel,
                          DataSet& destinazione);

// Writes the table as the first sheet of `nomeFile` (kept sheets of an existing workbook follow).
// A name ending in ".xls" is written as ".xlsx" under the same base name.
bool EsportaExcelSuFile(const TabellaEsportazione& tabella, const QString& nomeFile,
                        QString* errore = nullptr);

// The name an Excel file we write actually gets: ".xls" becomes ".xlsx".
QString NomeFileExcelScritto(const QString& nomeFile);

// Replaces the rows of `destinazione` (an in-memory table's model) with sheet rows 2 to the
// last: column i + 1 into column i; a cell its column cannot hold is left out. 0 on success,
// -1 when the file does not exist, -2 when it cannot be opened as a workbook.
int ImportaExcelInDataSet(const QString& nomeFile, int numeroFoglio, CartellaExcel& excel,
                          QAbstractItemModel& destinazione);

}  // namespace orv
