#pragma once
// What a drop on the document list does, given the dropped text and the target: on the grid a
// received workbook becomes a new quote, documents dropped on a row's state icon are linked to
// it both ways; on the job picture documents move to the list's job, and a job sheet ("MOLA")
// is noted on the job with its file stored as the job's attachment. The Qt drop events only
// call these.
#include <QDate>
#include <QList>
#include <QString>

namespace orv {

class DataSet;
class ElencoDocumenti;
class IFinestraDocumento;

inline constexpr char kPrefissoFileRicevuti[] = "FILERICEVUTI_OV";

struct EsitoRilascio {
  bool fatto = false;
  // The new quote's window (shown), for a received workbook.
  IFinestraDocumento* finestra = nullptr;
  // Ids whose links changed.
  QList<qint64> collegati;
};

// On the grid: `colonna` the field of the target cell (the state icon is "ICONA"), `riga` the
// TDoc row under the point (-1 none). Unknown kinds, other columns or a missing file do nothing.
EsitoRilascio RilasciaSuElenco(ElencoDocumenti& elenco, const QString& testo, const QString& colonna, int riga,
                               QString* errore = nullptr);
// On the job picture: `commessa` the hosting job card's record (may be null: a job sheet then
// does nothing).
EsitoRilascio RilasciaSuCommessa(ElencoDocumenti& elenco, const QString& testo, DataSet* commessa,
                                 QString* errore = nullptr);
// The note a job sheet adds to the job, dated `oggi`.
QString NotaSchedaMola(const QString& testo, const QDate& oggi);

}  // namespace orv
