#pragma once
// The chart of accounts without its windows: the tree's nodes and branches, the search, the
// detail dialogs' store, the deletion, the picker's choice, the pickers' lists and the whole-chart
// print. TFPDC, the TADett dialogs, the TFSel pickers and the headless print share them.
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "accounting/core/TDM.h"

namespace orv::contabilita {

class StampaTesto;
struct ContestoStampa;

// A node of the tree: 0 root, 1 kind group, 2 account, 3 sub-account, 4 sub-ledger.
struct NodoPdc {
  int livello = 0;
  QString tipo;  // CEPP: "P" or "E"
  QString conto, sottoconto, partitario, descr, partitaIva, codiceFiscale;
  QString Testo() const;
  QString CSP() const;
};

// One row of the chart as the detail dialogs edit it; `altri` holds the further columns of a
// sub-ledger (addresses, permanent establishment, fiscal representative) by column name.
struct DatiConto {
  QString conto, sottoconto, partitario, descr, cepp, eccedenza, gruppoD, gruppoA;
  QString partitaIva, codiceFiscale;
  QMap<QString, QString> altri;
};

// The further sub-ledger columns the dialog shows, with their widths.
const QList<std::pair<QString, int>>& ColonnePartitario();

struct SceltaConto {
  QString Conto, SottoConto, Partitario, CSP, Descr, PartitaIva, CodiceFiscale;
};

class PianoDeiConti {
 public:
  explicit PianoDeiConti(TDM& dm) : dm_(dm) {}

  // The root and the two kind groups.
  static QList<NodoPdc> NodiIniziali();
  // The children of a node, sorted by text; none for the root and a sub-ledger.
  QList<NodoPdc> Figli(const NodoPdc& nodo) const;
  // The text of column `Field` of the row whose CSP is `CSP`; empty when none.
  QString ExtractData(const QString& CSP, const QString& Field) const;
  // Rows whose CSP or DESCR contain the text (a parameter): the list's lines.
  QStringList Cerca(const QString& testo) const;
  // The nodes from the kind group down to the line's own account, for positioning the tree.
  QList<NodoPdc> PercorsoDi(const QString& rigaRicerca) const;

  // The dialog's row: read for an edit (nullopt when it does not exist).
  std::optional<DatiConto> Leggi(int livello, const QString& conto, const QString& sottoconto,
                                 const QString& partitario, const QString& cepp) const;
  // The dialog's OK: a new row, or the row of those codes changed (codes cannot change). The
  // refusal names the duplicate code or carries the database's words.
  std::optional<QString> Salva(int livello, DatiConto& dati, bool nuovo);
  // "Vuoi aggiornare le eccedenze a tutti i partitari?" on Yes.
  void AggiornaEccedenze(const QString& conto, const QString& sottoconto, const QString& eccedenza);
  // "Cancella": the question, then everything below the node in one transaction. Refused by
  // the database: nothing deleted and its words in the message.
  EsitoAzione Cancella(const NodoPdc& nodo);
  // The picker's choice of a node; nullopt for "Non posso selezionare questa voce.".
  static SceltaConto Scelta(const NodoPdc& nodo);

  // The pickers' lists (CSP, DESCR): the sub-ledgers of an account or sub-account, matching
  // its code exactly or followed by "-"; every row of a kind ("P" or "E").
  QList<std::pair<QString, QString>> Partitari(const QString& csp) const;
  QList<std::pair<QString, QString>> ContiDiTipo(const QString& cepp) const;

 private:
  TDM& dm_;
};

// The incremental search of the pickers: the first row whose code (or description) is not
// less than the key, in that order; -1 on an empty list.
int PosizioneChiave(const QList<std::pair<QString, QString>>& righe, const QString& chiave,
                    bool perCodice);

// "piano-dei-conti": the whole-chart print.
bool StampaPianoDeiConti(StampaTesto& s, const ContestoStampa& c, QString* errore);

}  // namespace orv::contabilita
