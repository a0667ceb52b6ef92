#pragma once
// The first note (PN) kept in step with its sources: one row per sale or purchase document,
// RiBa presentation, payment or collection, RiBa collection, unpaid RiBa and grouped
// withholding payment. A row validated or already sent to the accounting is never changed.
#include <QDate>
#include <QString>

#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/ServiziDM.h"

namespace orv {

class TDM_RK;

class PrimaNota : public IOperazioniPrimaNota, public IImportaPrimaNota {
 public:
  // The captions of ImportaPN's seven steps, by source kind (1 to 7).
  static QString CaptionPasso(int tipo);

  explicit PrimaNota(TDM_RK& dm) : dm_(dm) {}

  // tipo 1..7 (the source kinds), D1 on the source record, operazione 1 create or refresh, 2
  // delete (with valuta_solo_se_cancellabili only tell); nreg > 0 marks a new or refreshed
  // document row as created with that accounting registration. Throws ErroreDati.
  int OperazioneSuPN(int tipo, const DataSet& D1, int operazione, bool valuta_solo_se_cancellabili,
                     qint64 nreg) override;
  // With sql_specifico: its rows refreshed as kind cosa_specifico, or, when it finds none, the
  // row id_pn_specifico deleted while it is neither validated nor sent. Otherwise the seven
  // source queries of the period, each with a cancellable progress. One transaction (the
  // caller's when one is open); throws ErroreDati, nothing kept, on a database error.
  void ImportaPN(const QDate& dal, const QDate& al, int cosa_specifico,
                 const QString& sql_specifico, qint64 id_pn_specifico) override;
  void ImportaPNConValori(const QDate& dal, const QDate& al, int cosa_specifico,
                          const QString& sql_specifico, qint64 id_pn_specifico,
                          const QVariantList& valori) override;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
