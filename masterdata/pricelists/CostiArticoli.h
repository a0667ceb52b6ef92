/*
 * Declares the ICostiArticoli implementation, which works through a TDM_RK supplied by its creator
 * and has no other data member.
 */
#pragma once
// Item costs from what the firm paid: the rows of purchase documents.
#include "core/datamodule/ServiziPrezzi.h"

namespace orv {

class TDM_RK;

class CostiArticoli : public ICostiArticoli {
 public:
  // explicit, so a TDM_RK is not turned silently into a CostiArticoli where one is expected.
  explicit CostiArticoli(TDM_RK& dm) : dm_(dm) {}
  void AggiornaArticoliDaDoc(qint64 documento) override;
  void AggiornaArticoloDaUltimoDoc(qint64 articolo, const QString& arr1, int arr2) override;
  bool GetUltimoPrezzoCostoArticolo(const QString& tipoflag, qint64 progressivo_documento,
                                    qint64 articolo, qint64 clifor, int listino,
                                    const QDate& data_rif, const QDate& data_rif2, double& pn,
                                    double& cn) override;
  bool GetInfoConnessioni(DataSet& Conne, qint64 id_conne, const QString& listino,
                          InfoConnessioni& info) override;
  int AggiornaPrezzoArticoloDaConnessioni(DataSet& Art, DataSet* Conne, qint64 id_conne,
                                          const QString& listino, int scegli_conne,
                                          int quando) override;

 private:
  // Held by reference, not owned: the TDM_RK must outlive this object, and the reference cannot be
  // pointed at another one later.
  TDM_RK& dm_;
};

}  // namespace orv
