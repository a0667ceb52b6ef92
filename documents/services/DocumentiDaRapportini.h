#pragma once
// A technician's work report from outside the program turned into a new document: the head
// from the report, the rows in a fixed order (items, price-list articles, free materials,
// wholesalers' picks, labour items, technicians, hours, work type), then the totals. The
// document window comes back unsaved and not shown; the caller decides what to do with it.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/dataset/DataSet.h"

namespace orv {

class IFinestraDocumento;
class MemTable;
class TDM_RK;

// The columns of the report's tables, as their makers fill them.
struct ColonnaRapportino {
  const char* nome;
  TipoDato tipo;
};
struct ColonneRapportino {
  static const QList<ColonnaRapportino> Testa, Articoli, Tecnici, Materiali, Grossista;
};
// An open, empty memory table of those columns; null, with the reason, when it does not open.
std::unique_ptr<MemTable> TabellaRapportino(const QList<ColonnaRapportino>& colonne,
                                            QString* motivo = nullptr);

// The picks from one wholesaler's list: its rows (_SELEZIONATO, DESCRIZIONE, _QTASEL, UM,
// IMPORTO, SC1, SC2, CODICE) and its strings: line 1 the price-list name written into the
// rows' reference, line 2 the markup.
struct PrelieviGrossista {
  DataSet* tabella = nullptr;  // null: no picks from this wholesaler
  QStringList stringhe;
};

// The report as its caller fills it; every table but the head may be null.
struct RapportinoEsterno {
  // Current record: ID_CLIENTE, CODCOMMESSA, DATA, OPE, TIPODOCDEST, CAUSDOCDEST, CODICE,
  // TIPOLAVORO, ALLEGATI, ORE, ORESTRA, OREFES, ORENOT, OREVIA, ORETRA.
  DataSet* TMem = nullptr;
  DataSet* TArt = nullptr;       // PROGRESSIVO, _QTASEL, GRUPPOMERC
  DataSet* TTecnici = nullptr;   // SELEZIONATO, TIPO, CODART, STD, STR, PROGRESSIVO
  DataSet* TArtManu = nullptr;   // DESCRIZIONE, QTA, UM, PREZZOUNIT
  PrelieviGrossista Halveno, Dravoni, MEF, MAZZI, COMET;
  QString iva;                   // the VAT code of every row
  QString da_listini;            // drag text of price-list articles (root ARTICOLI), or empty
  QString _TIPO_DESCRIZIONE_MANO;  // option digits of the labour rows' descriptions
};

// The wholesaler's price of a pick: the cost with the markup as a percentage on top, rounded
// up to the cent (markup 0: the cost itself).
double PrezzoDaRicarico(double costo, double ricarico);

// The new document's window, held by the document services under a new-document name. Throws
// ErroreDati when the document cannot be built (no type, an item that does not exist, a row or
// the totals refused, a database failure); the half-built window is freed first.
IFinestraDocumento& CreaDocumentoOV_DaEsterni2(TDM_RK& dm, const RapportinoEsterno& r);

}  // namespace orv
