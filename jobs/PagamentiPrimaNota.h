#pragma once
// Payments and collections recorded against deadlines (PAGRISC against SCADENZE) and the cash
// first-note rows (PN) they produce.
#include <QString>

#include "core/datamodule/ServiziDM.h"

namespace orv {

class TDM_RK;

// STATOPAG of a deadline from its movements: `totale` their sum, `nAccorpati` the movements of
// kind "A", `nAltri` those of the other kinds, `nNegativiAltri` the negative ones among these.
QString StatoPagamento(double totale, double importo, int nAccorpati, int nAltri,
                       int nNegativiAltri);

// The first-note rows a grouped payment's remaining movements make, for the first-note import.
QString QueryPrimaNotaAccorpata(qint64 newscadenzainritenuta);

class PagamentiPrimaNota : public IPagamentiPrimaNota {
 public:
  explicit PagamentiPrimaNota(TDM_RK& dm);

  void GetPN_From_Pagamento(const QString& pagrisc, const QDate& datapagrisc, qint64 id_pagamento,
                            qint64 newscadenzainritenuta, const QString& codiceriba,
                            qint64& id_pn, QString& rifcontabilita, int& tipo) override;
  // Every step in one transaction of the main connection: any error rolls it all back and is
  // thrown; the caller's rows change only once the database did.
  int CancellaPagamento(qint64 id_pagamento, qint64 id_scadenza, qint64 newscadenzainritenuta,
                        const QString& pagconriba_pagrisc, DataSet* DatasetLocalScadenze,
                        DataSet* DatasetLocalPagRisc) override;
  void CalcolaTotaliSuScadenza(qint64 id_scadenza, DataSet* DatasetLocalScadenze) override;
  void ApriContabilitaSuScrittura(qint64 id) override;
  void ApriScadenzeAccorpate(qint64 id_accorpamento) override;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
