#pragma once
// The price-list library's general routines that its data module calls: rows of a query or of
// a local query into a memory table, a memory table into an Excel file, one record copied into
// another dataset, local SQL over a memory table, a price changed by a percentage. Each is the
// library's own name for a shared helper of core/ and platform/, with the library's options.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "platform/IstruzioniFb.h"

namespace orv {

class Avanzamento;
class DataSet;
class Interazione;
class MemTable;

struct OpzioniQueryToMemTable {
  bool svuota = true;             // empty the table first
  bool copiaStruttura = false;    // take the query's fields (the table must be closed then)
  bool ultimaRiga = false;        // the last row current afterwards, else the first
  bool senzaAvanzamento = false;  // no "Trasferimento in corso..." even above 100 rows
};

// Copies every row of the query into the table (same-named fields, each row posted, so that its
// BeforePost runs). False, with the reason, when the query or a post fails; the rows posted
// before stay.
bool QueryToMemTable(const QString& sql, const QSqlDatabase& db, MemTable& tabella,
                     const ValoriSql& valori, Interazione& interazione,
                     const OpzioniQueryToMemTable& opzioni = {}, QString* errore = nullptr);

// Writes the table's visible rows to `file` (.xlsx, whatever the name says): row 1 the field
// names in capitals. An empty name means "Esportazione_<date and time>.xlsx" in `cartella`.
// Shows the file when someone can see it, else says "File creato: " and its name. Answers the
// file written, empty on failure.
QString MemTableToXLS(const DataSet& tabella, const QString& file, const QString& cartella,
                      Interazione& interazione);

// The source's current record into the target: appended unless the target is being edited,
// same-named fields copied, NRIGA set when `numeroRiga` is not 0, posted when asked, the source
// row deleted when asked.
bool SpostaRecord(DataSet& destinazione, DataSet& origine, bool posta = false, int numeroRiga = 0,
                  bool cancellaOrigine = false);

// Local SQL over the table (DATASET), parameters :P1, :P2 ... from `parametri` in order. With
// `esegui` the statement changes rows (no row events) and the answer is empty; otherwise the
// fields of its first row. `ok` tells a failure from an empty answer.
QVariantList EseguiQueryLocale(MemTable& tabella, const QString& sql, const QVariantList& parametri,
                               bool esegui, bool* ok = nullptr);

// A price increased ("+") or decreased (any other sign) by a percentage, rounded as RoundMio.
double CalcPrezzoVariato(const QString& segno, int decimali, const QString& modo, double prezzo,
                         double percentuale);

// A progress of the library: a caption, a maximum of at least 1, a cancel button or not.
std::unique_ptr<Avanzamento> ApriGauge(Interazione& interazione, const QString& titolo,
                                       int massimo, bool annullabile);

}  // namespace orv
