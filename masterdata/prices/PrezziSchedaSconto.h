#pragma once
// An item priced as its linked price-list article with one of the firm's discount sheets, and
// the two queries on the price-list database that find an article and the sheet rule for it.
#include <QString>
#include <QStringList>

#include "core/datamodule/ServiziDocumenti.h"
#include "core/datamodule/ServiziPrezzi.h"

namespace orv {

class DataSet;
class TDM_RK;

class PrezziSchedaSconto : public IPrezziArticoli {
 public:
  explicit PrezziSchedaSconto(TDM_RK& dm) : dm_(dm) {}
  void GetArticoloPrezzatoConSchedaSconto(qint64 articolo, const QString& listino,
                                          const QString& codice2, const QString& scheda_sconto,
                                          MemTable& TMemoArticolo) override;

  // The five sheet discounts merged into the five fields `prefisso`1..5 of the current record:
  // the record's own discounts above 0 first (unless `sostituisci` is "S"), then the sheet's,
  // or the sheet's in one cascade when they would not fit.
  static void FondiSconti(DataSet& d, const QString& prefisso, const QList<double>& sconti,
                          const QString& sostituisci);

 private:
  TDM_RK& dm_;
};

class QueryPexoral : public IQueryPexoral {
 public:
  explicit QueryPexoral(TDM_RK& dm) : dm_(dm) {}
  std::unique_ptr<QueryDataSet> PreparaQueryArticoliSuPexoral(const QString& listino,
                                                              const QString& codice) override;
  std::unique_ptr<QueryDataSet> PreparaQuerySchedeScontoSuPexoral(
      const QString& listino, const QString& scheda, const DataSet& QArticoloListino) override;

  // The 27 partition tables of a list ("LISTINI_METEL" is stored as "MET"); empty when the
  // name cannot be a table name.
  static QStringList TabelleListino(const QString& listino);

 private:
  TDM_RK& dm_;
};

}  // namespace orv
