#pragma once
// The price policy of the items as the main data module offers it: the markup scheme of an
// item and its eight sale prices, and the queries that read a price-list article and the
// discount-sheet rule that applies to it straight from the price-list database. The master
// data implement them and register them at start-up.
#include <QDate>
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <array>
#include <memory>

#include "core/datamodule/RegistroServizi.h"

namespace orv {

class Avanzamento;
class DataSet;
class MemTable;
class QueryDataSet;

// The eight sale prices of an item, level 1 in element 0.
using array8prezzi = std::array<double, 8>;

class IRicarichi {
 public:
  virtual ~IRicarichi() = default;
  // The ID of the markup scheme of the current record of `Articolo` (0: none).
  virtual qint64 GetSchedaRicarichi(qint64 cliente, qint64 cantiere, const DataSet& Articolo) = 0;
  // Prices the current record (held in edit or insert state by the caller, who posts it).
  // Throws ErroreDati when the scheme cannot be read or the record lacks a field.
  virtual void RiCalcolaPrezzo(DataSet& DS_Articolo, qint64 cliente, qint64 cantiere,
                               bool usa_scheda, bool solo_ottieni_prezzi, array8prezzi& prezzi,
                               qint64 forzascheda, double prezzo_bloccato, int decimali) = 0;
};
template <>
struct Servizio<IRicarichi> : Facoltativo {
  static constexpr char nome[] = "IRicarichi";
  // Absent: no markup scheme (0); pricing an item throws.
  static std::unique_ptr<IRicarichi> predefinito(TDM_RK& dm);
};

class IQueryPexoral {
 public:
  virtual ~IQueryPexoral() = default;
  // An unopened query over the list's 27 tables for the article `codice` (SIGLACODICE).
  virtual std::unique_ptr<QueryDataSet> PreparaQueryArticoliSuPexoral(const QString& listino,
                                                                       const QString& codice) = 0;
  // An unopened query whose first row is the rule of sheet `scheda` that applies to the
  // current article of `QArticoloListino`; PRIORITA 10 on that row: no rule applies.
  virtual std::unique_ptr<QueryDataSet> PreparaQuerySchedeScontoSuPexoral(
      const QString& listino, const QString& scheda, const DataSet& QArticoloListino) = 0;
};
template <>
struct Servizio<IQueryPexoral> : Facoltativo {
  static constexpr char nome[] = "IQueryPexoral";
  // Absent: no query (null).
  static std::unique_ptr<IQueryPexoral> predefinito(TDM_RK& dm);
};

// The current prices of an item's price-list links, position by position (positions 0..n for
// n links considered; those left over stay invalid), with the cheapest and dearest unit list
// price and the average unit prices.
struct InfoConnessioni {
  QVariantList id_conn, pl, pn, pni, npezzi;
  std::array<QVariantList, 5> sc, sce;
  int minimo = -1, massimo = -1;
  double pl_medio = 0, pn_medio = 0, pni_medio = 0;
};

// Item costs from purchase documents and from the item's price-list links. Database failures
// throw ErroreDati; items already posted stay posted.
class ICostiArticoli {
 public:
  virtual ~ICostiArticoli() = default;
  // After a purchase document is saved: the items of its rows that follow the documents.
  virtual void AggiornaArticoliDaDoc(qint64 documento) = 0;
  // One item from its latest purchase, costs rounded with arr1 (mode) and arr2 (decimals).
  virtual void AggiornaArticoloDaUltimoDoc(qint64 articolo, const QString& arr1, int arr2) = 0;
  // The last net price and unit cost of the item in documents of the family `tipoflag`; true
  // when a row was found, else the item's own cost and sale price of level `listino`.
  virtual bool GetUltimoPrezzoCostoArticolo(const QString& tipoflag, qint64 progressivo_documento,
                                            qint64 articolo, qint64 clifor, int listino,
                                            const QDate& data_rif, const QDate& data_rif2,
                                            double& pn, double& cn) = 0;
  // `Conne` (the item's links) filtered on the link `id_conne` or on the list of its current
  // row when asked; every link found in its list gets its ULTDATA rewritten. True when a link
  // has a list price.
  virtual bool GetInfoConnessioni(DataSet& Conne, qint64 id_conne, const QString& listino,
                                  InfoConnessioni& info) = 0;
  // The item's costs from its dearest (1), cheapest (2) or average (3) link when `quando`
  // allows (1 list cost lower, 2 higher, 3 always); 0 when no link has a price, else 1.
  // `Conne` null: the item's links are read here.
  virtual int AggiornaPrezzoArticoloDaConnessioni(DataSet& Art, DataSet* Conne, qint64 id_conne,
                                                  const QString& listino, int scegli_conne,
                                                  int quando) = 0;
};
template <>
struct Servizio<ICostiArticoli> : Obbligatorio {
  static constexpr char nome[] = "ICostiArticoli";
};

// Items kept in step with the articles of their price lists. Database failures throw
// ErroreDati; items already posted stay posted.
class ISincronizzaListini {
 public:
  virtual ~ISincronizzaListini() = default;
  // `PB` (or none): its maximum, position and text follow the run; its cancel stops it after
  // the current link.
  virtual void SincronizzaListino(const QString& listino, const QString& sigla, int quando,
                                  int qualedata, const QDate& dataforzata,
                                  bool moltiplicatore_a_1, const QString& arro_costi,
                                  int arro_costi_ndec, bool ricalcola_prezzi,
                                  const QString& arro_prezzi, int arro_prezzi_ndec,
                                  int prezzolis_from_metel, const QString& scheda_sconto,
                                  qint64 articolo, Avanzamento* PB) = 0;
};
template <>
struct Servizio<ISincronizzaListini> : Obbligatorio {
  static constexpr char nome[] = "ISincronizzaListini";
};

// Items made from the articles of a price list (an article text of one or more rows).
class IArticoliDaXML {
 public:
  virtual ~IArticoliDaXML() = default;
  // For every row with a SIGLACODICE the item linked to the article, or with its composite
  // code, or a new one; its id appended to `L`. imponi_costo_netto -1: no imposed cost.
  // Throws ErroreDati on a database failure (the items already posted stay, in `L`).
  virtual int InserisciArticoliDaXML(const QString& xml, bool crea_connessione, QStringList& L,
                                     double imponi_costo_netto) = 0;
  // The tree code of an ElectroCod classification when that node exists, else `gm`.
  virtual QString ElaboraElectrocod(const QString& ec, const QString& gm) = 0;
  // The descriptions of the levels of a goods-group code, one per line ("\r").
  virtual QString GetDescrizioneGruppoMerc(const QString& codicegm) = 0;
};
template <>
struct Servizio<IArticoliDaXML> : Obbligatorio {
  static constexpr char nome[] = "IArticoliDaXML";
};

// The manual update of many items' costs and prices.
class IAggiornamentoManuale {
 public:
  virtual ~IAggiornamentoManuale() = default;
  // Asks the options ("Ricalcolo manuale dei prezzi") and updates the chosen items of the item
  // list's table `T` (PROGRESSIVO, SELEZIONATO), each item on its own.
  virtual void AggiornamentoManualeArticoli(MemTable& T) = 0;
  // One item: cosa 0 costs, 1 prices, 2 both; politica 0 unlink, 1 relink; tipoarr 0 none,
  // 1 up, 2 down, 3 nearest. Throws ErroreDati when the item cannot be read or written.
  virtual void RicalcolaCostiPrezziArticolo(qint64 progr, int cosa, int politica, int tipoarr,
                                            int ncifre, bool is_percentuale, double v) = 0;
};
template <>
struct Servizio<IAggiornamentoManuale> : Facoltativo {
  static constexpr char nome[] = "IAggiornamentoManuale";
  // Absent: the manual update does nothing; recomputing one item throws.
  static std::unique_ptr<IAggiornamentoManuale> predefinito(TDM_RK& dm);
};

}  // namespace orv
