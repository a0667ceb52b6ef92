#pragma once
// Order fulfilment (window code 43, the subject's and the item's order pages): the rows of open
// orders with the stock still available for each, the quantity assigned to deliver row by row,
// the fulfilling documents made from the assigned rows through the document windows' save, and
// the commands on single order rows. Every value reaches the statements bound; the user's
// FILTRO_RIEPORD is accepted only as one boolean expression.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "finance/derivati/DocumentiDerivati.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

// The array of InitFrame, each element read as text (unreadable: 0 or empty).
struct ParametriEvasione {
  qint64 soggetto = 0;
  qint64 articolo = 0;
  qint64 documento = 0;
  QString layout = QStringLiteral("EVA_ORD");
  static ParametriEvasione DaVariant(const QVariant& parametri);
};

// An entry of "Tipo documento" (ListaDoc).
struct TipoOrdine {
  QString descrizione, codice;
  bool spuntato = false;
};

// The colours of a cell: none, or fill and text.
struct ColoreCella {
  enum Fondo { Nessuno, Rosso, Verde, Giallo } fondo = Nessuno;
  bool testoGiallo = false;  // yellow text (else black)
};

class EvasioneOrdini {
 public:
  explicit EvasioneOrdini(TDM_RK& dm);

  TDM_RK& dm() const { return dm_; }
  ParametriEvasione parametri;
  QList<TipoOrdine> tipi;
  bool evasi = true, inevasi = true, parziali = true;
  QString periodo1 = QStringLiteral("TUTTO L'ANNO"), anno1, periodo2 = QStringLiteral("TUTTO L'ANNO"), anno2;
  // Target types (DISIMPEGNA='S'), by description; the chosen one, -1 none.
  QStringList tipiDest, descrDest;
  int tipoScelto = -1;
  bool separaCommesse = true;
  // One row per order row; its BeforePost is the row rule, its AfterPost the availability.
  MemTable TOrd;
  // Assignments refused on annotated rows so far (the window beeps when it grows).
  int rifiutate = 0;

  // The array read, the type lists filled, the quick type chosen (GENERALE/QUICKEVASIONE,
  // "DDT" by default); the query is the caller's next step.
  bool Inizializza(const QVariant& parametri, QString* errore = nullptr);
  // The statement of the list for the current filters; false with the reason.
  bool Istruzione(IstruzioneElenco& istruzione, QString* errore = nullptr) const;
  // The supporting indexes ensured, TOrd emptied and filled; false with the reason.
  bool Query(QString* errore = nullptr);

  // Every row of the item shows its stock minus what the list assigns to it.
  void CalcolaDisponibilita(qint64 articolo);
  // The same for the current row's item (the hidden button); nothing without a row.
  void CalcolaDisponibilitaRigaCorrente();
  // The current row: 1 assigns the proposal, 2 clears, 3 toggles.
  void RiordinaRiga(int cosa);
  // A quantity typed in "Assegnata" and Enter.
  bool Assegna(double qta);
  bool PosizionaSu(qint64 rigaOrdine);

  // The colours of "Dispon." and "Assegnata" of the current row; the state icon's number.
  ColoreCella ColoreDisponibile() const { return ColoreDisponibileRiga(TOrd.RecNo()); }
  ColoreCella ColoreAssegnata() const { return ColoreAssegnataRiga(TOrd.RecNo()); }
  int IconaStato() const { return IconaStatoRiga(TOrd.RecNo()); }
  // The same of any row of TOrd, as the grid draws them.
  ColoreCella ColoreDisponibileRiga(int riga) const;
  ColoreCella ColoreAssegnataRiga(int riga) const;
  int IconaStatoRiga(int riga) const;

  // The create button: enabled and its caption.
  bool CreaAbilitato() const;
  QString CaptionCrea() const;
  // Documents of the chosen type from the assigned rows, each saved by its window; then every
  // assignment cleared, except on the rows whose document was not saved.
  EsitoDerivati CreaDocumenti();
  // The reference row's text of an order head; empty when it cannot be read.
  QString TestoRiferimento(qint64 progrTesta) const;

  // --- commands on the current row (false: cancelled, refused or nothing to do) ----------------
  bool Forza(QString* errore = nullptr);
  bool PerQuantita(QString* errore = nullptr);
  bool SpostaConsegna(QString* errore = nullptr);
  bool Annotazione(QString* errore = nullptr);
  bool TrasformaOrdine(QString* errore = nullptr);
  // "Imposta evasione per quantità" offered only on ODT rows.
  bool PerQuantitaVisibile() const;

 private:
  bool RigaCorrente() const;
  bool RegolaRiga(DataSet& d);

  TDM_RK& dm_;
};

}  // namespace orv
