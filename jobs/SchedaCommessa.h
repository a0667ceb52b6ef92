#pragma once
// The job card's rules without the card: a new job's defaults (the next root code of the year,
// what a sub-job inherits, what a root job takes from its customer), the checks that keep
// "Salva" disabled, the save by key and the reload, close and reopen, the counters.
#include <QDate>
#include <QString>
#include <QVector>

#include "jobs/DatiCommesse.h"

namespace orv {

class TDM_RK;

// The CANTIERI columns the card writes, in table order.
const QStringList& ColonneCantieri();

// The largest code, as an integer, of the root jobs opened in `anno` whose code has no letter
// and none of . / " ' ° @ - #, plus 1; 1 when there is none or one does not read as an
// integer. Throws ErroreDati.
int ProssimoCodiceRadice(const QSqlDatabase& db, int anno);

// "Salva" stays disabled for a code that is empty or holds "." and for an empty description.
bool CodiceValido(const QString& codice);
// The reason a job cannot be saved, empty when it can.
QString MotivoNonSalvabile(const RigaCommessa& riga);

class SchedaCommessa {
 public:
  explicit SchedaCommessa(TDM_RK& dm);

  // The job with its customer's and final customer's address rows, site manager and
  // delivery-term descriptions; empty when there is no such job. Throws ErroreDati.
  RigaCommessa Leggi(qint64 id) const;
  // A new job's row: below `padre` (0: a root job of `cliente`). Throws ErroreDati.
  RigaCommessa Nuova(qint64 padre, qint64 cliente) const;
  // Writes the row by its ID (a new id for 0) and answers it reloaded; refused (empty row and
  // `motivo`) when MotivoNonSalvabile says so. Throws ErroreDati.
  RigaCommessa Salva(const RigaCommessa& riga, QString* motivo) const;
  // "Chiudi la commessa/sottocommessa": "C" dated today; "Apri/Riapri la commessa": "A", the
  // date kept. This job only. Throws ErroreDati.
  void ChiudiRiapri(qint64 id, bool chiudi) const;
  // "Ricalcola": the job's own code (and its descendants' with `sottocommesse`) recounted, then
  // the six sums of those codes within the period. Throws ErroreDati.
  QVector<int> Contatori(const QString& codice2, bool sottocommesse, const QString& periodo,
                         const QString& anno) const;

 private:
  TDM_RK& dm_;
};

inline constexpr char MsgSalvaPrima[] =
    "E' necessario salvare la scheda per poter inserire documenti collegati alla commessa.";

}  // namespace orv
