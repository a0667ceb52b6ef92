#pragma once
// Default records of the main database: the vocabulary that windows, documents and reports
// look up by code. Rows are written only when their key is missing, except the sectors and
// frequencies, which are set back to their defaults. Everything is written in one
// transaction, so a failed run leaves nothing half done; a marker row written in the same
// transaction tells the next start whether the records are complete.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orv {

struct GruppoPredefinito {
  enum Modo {
    Parametri,           // the company row, only when PARAMETRI is empty
    RadiciAlbero,        // colonne: DESCRIZIONE, IMMAGINE; kind "N"
    InserisciSeMancante, // key = first column
    RicaricoBase,        // present when a scheme for every item, customer and job exists
    AggiornaOInserisci,  // update or insert matching `chiavi`
    Frequenze,           // as AggiornaOInserisci; a rejected row is skipped
  };
  Modo modo;
  QString tabella;
  QStringList colonne;
  QList<QVariantList> righe;
  QStringList chiavi;
};

// The groups in the order they are written.
const QList<GruppoPredefinito>& GruppiPredefiniti();

// The default e-mail text of the company row.
QString MessaggioInvioPredefinito();

// Writes the missing default records in one transaction and marks them complete. False (with
// Italian messages in `errori`) when a row was rejected: nothing is then kept. Rejected
// frequencies are reported in `errori` but do not stop the others.
bool DoRecordPredefiniti(QSqlDatabase db, QStringList* errori = nullptr);

// True when the default records have not been completed for this structure version (never
// written, or the last attempt failed): the start-up then runs DoRecordPredefiniti again.
bool RecordPredefinitiDaCompletare(QSqlDatabase db);

// Table holding the marker row.
inline constexpr const char* TabellaRecordPredefiniti = "RECORDPREDEFINITI";

}  // namespace orv
