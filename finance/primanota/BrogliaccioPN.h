#pragma once
// The cash first note (PN) as its frame works on it: the rows of a period in a memory table with
// an opening balance, the cash totals and a closing balance (ids -1 to -3, never stored), the
// row events that write each real row to PN by its key, the commands of the frame's pop-up menu
// and the transfer of rows to the accounting program, one registration per row. No windows:
// questions go through the interaction, the causal and the chart picker through the postings.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "finance/contabilita/RegistrazioniKQ.h"
#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;
class TransazioneFb;

class BrogliaccioPN {
 public:
  // Tags of TPN: filling, a selection command; 0 otherwise.
  static constexpr int TagRiempimento = 1;
  static constexpr int TagSelezione = 999;
  // Ids of the balance rows.
  static constexpr qint64 IdSaldoIniziale = -1, IdTotali = -2, IdSaldoFinale = -3;

  explicit BrogliaccioPN(TDM_RK& dm);

  // The kind filter: its labels in order, each with the kinds it stands for.
  struct VoceTipo {
    QString etichetta;
    QStringList tipi;
  };
  static const QList<VoceTipo>& VociTipo();
  // The posting states and their icons (positions of the 16 x 16 list).
  static int IconaStato(const QString& validato);
  // The own accounts (BAPP, INTERNO 'S', not deleted) by code, each with its picture: 95 cash,
  // 134 bank. Empty when they cannot be read.
  QHash<QString, int> ContiPropri() const;

  // Filters: the period's text ("TUTTO L'ANNO", "MARZO", "1° TRIMESTRE", empty), the year, the
  // kinds chosen (empty: every kind) and only the rows that move cash.
  QString Periodo, Anno;
  QStringList Tipi;
  bool SoloCassa = false;

  // The period's first and last day.
  QDate Dal() const;
  QDate Al() const;

  // Runs the query of the filters into TPN with the balance rows; false with the engine's
  // words when it fails (TPN as far as it was filled).
  bool Query(QString* errore = nullptr);

  MemTable TPN, TestataPN, DettaglioPN;

  // The pop-up menu's commands on the current row. Nuova leaves TPN inserting a manual row
  // (its fields are then set and posted); Modifica edits a real row.
  bool Nuova();
  bool Modifica();
  // Asks first for a locked or transferred row; true when deleted.
  bool Cancella();
  // 'N' becomes 'S' with "FORZATA", anything else 'N' with no registration.
  bool BloccaSblocca();
  // The period's rows made again from their sources (under 127 days); then the query again.
  bool Ricrea();
  // The print copy of TPN (DettaglioPN, DESCRIZIONE the three texts on their lines) and the
  // print chooser with "StGiornalePN.rtm"; refused when the grid has filters of its own.
  bool Stampa(bool grigliaFiltrata);
  // 1 select all, 2 deselect all, 3 invert; 0 the current row.
  void Seleziona(int quale);

  struct StatoMenu {
    bool modifica = false, cancella = false, blocca = false, stampa = false;
    bool apriScrittura = false, posizionati = false, trasferimento = false;
  };
  StatoMenu Menu() const;

  // "Lancia trasferimento automatico": the selected rows not yet transferred, or the current one.
  void TrasferimentoAutomatico();
  // Posts the current row by its kind; `tutto` lets a manual row go through the bridge's own
  // registration windows. The number posted (> 0), else 0 or less.
  int Contabilizza(bool tutto);
  // "Apri scrittura" and "Posizionati sulla scrittura".
  void ApriScrittura();
  void Posizionati();

  RegistrazioniKQ& Registrazioni() { return kq_; }
  // Told after each row's posting: the row, the posting's result and the text handed to the
  // bridge (empty when none was).
  std::function<void(qint64 id, int risultato, const QString& xml)> DopoContabilizza;

 private:
  void creaTabelle();
  void eventi();
  bool rigaReale() const;
  void aggiungiSaldi();
  // The row's mark written to PN in the posting's transaction and confirmed, then mirrored in
  // TPN.
  void segna(int nreg, TransazioneFb& transazione);

  TDM_RK& dm_;
  RegistrazioniKQ kq_;
  // Within one transfer the main database's VAT rates reach the accounting module once.
  bool aliquoteInviate_ = false;
};

}  // namespace orv
