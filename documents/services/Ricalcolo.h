#pragma once
// Prices and costs of a document's rows brought up to date at once: the open document's
// selected rows from a sale list, at cost, from the last sale or purchase (the rows' pop-up
// menu), or a stored document's costs straight in the database (the document list). Rows with
// a fixed price and rows without an item are never touched.
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

namespace orv {

class TDM_RK;
class TDMDocumento_RK;

struct EsitoRicalcolo {
  // False when nothing was done: a price list out of 0 to 11, no open document, or a date
  // question not confirmed (`errore` empty then).
  bool eseguito = false;
  int elaborate = 0;    // selected rows
  int modificate = 0;   // rows recalculated
  int daAnagrafica = 0; // lists 9 to 11: of those, priced from the item card
  QString messaggio;    // the summary shown
  QString errore;
};

class RicalcoloDocumento {
 public:
  explicit RicalcoloDocumento(TDM_RK& dm) : dm_(dm) {}

  // listino 1-8 the item's sale list, 0 its purchase cost, 9 the last price to the holder,
  // 10 the last purchase cost, 11 (with solocosti) only the cost of the last purchase. The
  // rows stay in the document's tables (its next save stores them); the header's totals wait
  // for its next post. An item whose price quantity is 0 or missing counts its prices per piece.
  EsitoRicalcolo RicalcolaDocumento(TDMDocumento_RK& DBDoc, int listino, bool solocosti);

  // The unit costs of the stored document's rows: tipo_ricalcolo 0 from the item card, 1 from
  // the last purchase (in the range asked when chiedi_data, else from 1 January 2000 to the
  // document's date). Only rows whose cost changes are written, all in one transaction. False,
  // nothing written, for an unknown document, a tipo_ricalcolo other than 0 and 1, a date
  // question not confirmed, or a database error (reason in `errore`).
  bool RicalcolaCostiDocumentoOffLine(bool chiedi_data, qint64 IDDocumento, int tipo_ricalcolo,
                                      QString* errore = nullptr);

  // The summary of a recalculation, as RicalcolaDocumento shows it.
  static QString TestoEsito(int elaborate, int modificate, std::optional<int> daAnagrafica);
  // The start the date question proposes: the end of the month 370 days before the last day
  // of `oggi`'s year.
  static QDate InizioProposto(const QDate& oggi);

 private:
  // The two date questions; nothing when either is not confirmed.
  std::optional<std::pair<QDate, QDate>> ChiediPeriodo(const QDate& fine_proposta);

  TDM_RK& dm_;
};

}  // namespace orv
