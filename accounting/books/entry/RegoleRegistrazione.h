#pragma once
// The rules of the entry windows, without the windows: the single registration's proposed row,
// totals and save checks, the VAT document's sides and rows, the guided entry's lines and "T"
// sums, the deferred-VAT reversal, the routing by causal facts and the journal maintenance.
// The windows and the headless switches share them; rows go into the data module's cached
// registration (TUnaReg, LocFatt) and reach the database only through CopiaDaLocale.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "accounting/core/TDM.h"

namespace orv {
class DataSet;
}

namespace orv::contabilita {

// Debit and credit totals of the cached rows, each amount rounded to the cent (half to even).
struct TotaliRegistrazione {
  double dare = 0;
  double avere = 0;
  bool pareggio() const;
  // Debit minus credit: what the next row proposes on the other side.
  double differenza() const;
};
TotaliRegistrazione CalcolaTotali(const DataSet& righe);

// What the navigator hands to the entry windows.
struct TestaRegistrazione {
  qint64 Registrazione = 0;
  QDate Dataregistrazione;
  QString Anno;
  int Causale = 0;
  int CodiceRegistro = 0;
  QDate DataDoc;
  QString NDoc, NProt;
  QString Valuta = QStringLiteral("EUR");
  bool IVA_MP = false;
};

// A refusal: the message to show and the box to put the focus on.
struct Rifiuto {
  QString messaggio;
  QString campo;
};

// ---- Single registration (TWSingolaReg) ----
class SingolaRegistrazione {
 public:
  SingolaRegistrazione(TDM& dm, TestaRegistrazione& testa) : dm_(dm), t_(testa) {}
  // The first row of a new registration, numbered by GetUltimaReg; false when it cannot be
  // appended ("Errore nell'apertura della registrazione!" is the window's to show).
  bool PrimaRiga();
  // "&Nuova riga": a row after the last one proposing the difference of the totals.
  bool NuovaRiga();
  // The save checks of the row in hand, in order; nullopt when it may be posted.
  std::optional<Rifiuto> ControllaRiga() const;
  // An existing registration that does not balance opens with a new row proposing the rest.
  bool ApriEsistente();

 private:
  void intestaRiga(qint64 nreg, int nriga);
  TDM& dm_;
  TestaRegistrazione& t_;
};

// ---- VAT document (TFFattura) ----
struct TestaDocumento {
  QString conto, partitaIva, codiceFiscale, ragioneSociale;
  QDate dataDoc;  // invalid: the box was left blank
  QString numeroDoc, numeroProt;
};

struct RigaIva {
  QString codiceIva;
  double imponibile = 0;
  std::optional<double> ivaPerc, iva, nondedPerc;  // absent: as the code and the amount give
};

class DocumentoIva {
 public:
  DocumentoIva(TDM& dm, TestaRegistrazione& testa) : dm_(dm), t_(testa) {}
  // A new document: the first row prepared in TUnaReg with the next number of the year.
  bool ApriNuovo();
  // An existing document (its rows in TUnaReg): the boxes' values; nullopt when no row carries
  // a document total (the window then closes at once, Registrazione 0).
  std::optional<TestaDocumento> ApriEsistente();
  // A VAT line appended to LocFatt as the grid enters it; false with the row refused.
  bool AggiungiRiga(const RigaIva& riga, QString* errore = nullptr);
  // Boxes left blank take the chart row found by VAT number or fiscal code, then by account.
  void CompletaDaPartitaIva(TestaDocumento& d);
  void CompletaDaConto(TestaDocumento& d);
  // "Inserimento / modifica " and the causal's description in upper case.
  QString Titolo() const;
  // A receipts book (TIPO "C") books on the setting Conti/Corrispettivi under the causal's
  // description in upper case: the boxes take them (`sostituisci`), or only where blank.
  // False for any other book.
  bool ProponiCorrispettivi(TestaDocumento& d, bool sostituisci) const;
  // "OK": checks, the duplicate test (before any row is written) and the two rows.
  std::optional<Rifiuto> Conferma(const TestaDocumento& d);
  double T() const { return T_; }
  double K() const { return K_; }

 private:
  TDM& dm_;
  TestaRegistrazione& t_;
  bool nuovo_ = true;
  QString vecchioConto_;
  double T_ = 0, K_ = 0;
};

// ---- Guided entry (TFWizard) ----
struct RigaGuidata {
  QString CSP, Descr;
  QVariant Dare, Avere;  // null: the cell holds nothing
  bool DareRO = false, AvereRO = false;
  QString FLAG;
};

// Which picker a guided line needs: TFSelContoPatrimoniale, TFSelContoEconomico, TFSelPart.
enum class Selettore { Patrimoniale, Economico, Partitario };
// The picker: the account code chosen, nullopt when cancelled. `base` is the account whose
// sub-ledgers are offered (TFSelPart).
using ScegliConto = std::function<std::optional<QString>(Selettore, const QString& base)>;

class ScritturaGuidata {
 public:
  ScritturaGuidata(TDM& dm, TestaRegistrazione& testa) : dm_(dm), t_(testa) {}
  // The lines of the causal (or of a simplified causal, through the pickers), each account
  // with sub-ledgers replaced by one of them; false when a required picker gave nothing.
  bool Prepara(const ScegliConto& scegli, const std::function<void(const QString&)>& avvisa);
  QList<RigaGuidata>& Righe() { return righe_; }
  // Sets a cell (when not read-only) and recomputes the "T" lines.
  bool ImpostaImporto(int riga, bool dare, const QVariant& valore);
  void RicalcolaTotali();
  // "Fine": the registration's rows in TUnaReg; false when a row was refused.
  bool Fine(const QString& descrizione);

 private:
  TDM& dm_;
  TestaRegistrazione& t_;
  QList<RigaGuidata> righe_;
  bool semplificata_ = false;
};

// ---- Deferred-VAT reversal (ScritturaStornoIVASospesa) ----
// The amount is asked through the interaction ("IVA Sospesa", "Importo"). Throws ErroreDatabase
// with "Conto IVA … non configurato." when a setting names no account. `Reg` negative: a new
// number is taken and returned in it. False: cancelled, 0, or a row refused (then no row of
// the reversal stays in the cache).
bool ScritturaStornoIVASospesa(TDM& dm, double pIVASospesa, const QDate& DataReg,
                               const QDate& DataDoc, const QString& NDoc, const QString& NProt,
                               const QString& Valuta, qint64& Reg);

// ---- Causal choice (TFTipoRegistro) and routing ----
// The protocol proposed for the causal's VAT book in `anno`; empty when the causal has none.
QString ProtocolloProposto(TDM& dm, int causale, int anno);
// The protocol a posting stores, taken inside the posting's open transaction: the book's row is
// written first, so a desk taking one of the same book at the same moment waits for this
// transaction's end and then gets an update conflict (EConflitto) instead of the same number.
QString ProtocolloRiservato(TDM& dm, int causale, int anno);
// Runs `registra` in a transaction of its own on the accounting database and commits it when it
// answers true. A conflict with a desk posting at the same moment rolls all of it back and runs
// it again on a fresh snapshot (three attempts in all). False: refused by `registra` or by the
// commit (the engine's words in `errore`), nothing kept. Any other error of the engine, or a
// third conflict, is thrown as ErroreDatabase after the rollback.
bool RegistraInTransazione(TDM& dm, const std::function<bool()>& registra, QString* errore);
enum class Percorso { DocumentoIva, Guidata, Storno, Singola };
Percorso PercorsoPerCausale(TDM& dm, int causale);

// ---- Journal maintenance (the navigator) ----
// Delete and zero of the registration of a journal row; the questions go through the
// interaction. EsitoAzione.messaggio holds the refusal or the database's words.
EsitoAzione CancellaRegistrazioneDaGiornale(TDM& dm, qint64 NReg, const QDate& Data);
EsitoAzione AzzeraRegistrazione(TDM& dm, qint64 NReg, const QDate& Data);
// Whether a change of the registration is refused ("… stampata sul bollato.").
std::optional<QString> ModificaRifiutata(TDM& dm, qint64 NReg, const QDate& Data);
// "Ricerca data": the MASTER_ID of the first journal row on or after the day (up to `fine`),
// in the order DATA, NREG, NRIGA; invalid when none.
QVariant PrimaRigaDalGiorno(TDM& dm, const QDate& giorno, const QDate& fine);
bool Consenso();
bool ConsensoBollato();

}  // namespace orv::contabilita
