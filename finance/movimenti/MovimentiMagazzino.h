#pragma once
// Stock movement statistics (window codes 100 and 101, the customer's and the item's cards, the
// price history of a document row): the document rows that move goods, one line each with its
// item, document, customer, prices, costs and commission, the consolidated inventory of an item
// as its opening line, and the state of each line's document. Every value reaches the statement
// bound; the user's FILTRO_MOV is accepted only as one boolean expression.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "finance/elenco/ElencoDocumenti.h"
#include "platform/dataset/MemTable.h"

namespace orv {

class Avanzamento;
class TDM_RK;
class TDMDocumento_RK;

// The set-up array: customer, item, origin row, customer name, item code (ids 0: none).
struct ParametriMovimenti {
  qint64 cliente = 0, articolo = 0, provenienza = 0;
  QString rs_cliente, cod_articolo;
  static ParametriMovimenti DaVariant(const QVariant& parametri);
};

// The state text of a movement's document from its category, follow-up value and derived
// documents.
QString StatoMovimento(const QString& categoria, const QString& seguef, const QString& docdest);
// The icon number of a document's state text (the document list's and the movements') and of a
// movement ("carico" 78 ...); -1 none.
int IconaStatoMovimento(const QString& stato);
int IconaMovimento(const QString& movmag);

class MovimentiMagazzino {
 public:
  explicit MovimentiMagazzino(TDM_RK& dm);

  TDM_RK& dm() const { return dm_; }
  ParametriMovimenti parametri;
  QString periodo = QStringLiteral("TUTTO L'ANNO");
  QString anno;
  // The two date editors instead of the period boxes.
  bool conDate = false;
  QDate dal, al;
  bool nonCodificati = false;
  // A job column shown: the query joins the jobs and the lines split the job code.
  bool colonneCommessa = false;
  MemTable TMemMov;

  // The fields the pivot does not offer.
  static const QStringList& NascostiPivot();
  // "FILTRO MOVIMENTI" with the item and the customer given.
  QString CaptionFiltro() const;
  void Inizializza(const QVariant& parametri);
  bool Istruzione(IstruzioneElenco& istruzione, QString* errore = nullptr) const;
  // Counts, then copies the lines (the progress told every 50 and asked for a stop); then an
  // item's consolidated inventory. False with the reason; the lines copied before a stop stay.
  bool Query(QString* errore = nullptr, Avanzamento* barra = nullptr);

  // The price history's double click: the document's current row takes the line's item (when
  // another), price and discounts. False when the line is none or no row is current.
  bool PrezzoInRiga(TDMDocumento_RK& doc);

 private:
  bool Regola(DataSet& d);
  TDM_RK& dm_;
};

}  // namespace orv
