#pragma once
// Maintenance contracts without their windows: the card's record (defaults of a new contract,
// a copy, the display fields, the default payment), the save rules (code and end date required,
// the invoicing deadline regenerated, a copy's plants and files copied by the creating save),
// "Button1"'s regeneration, and the contract list by mode with its search and state checklist.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace orv {

class TDM_RK;

using RecordContratto = QVariantMap;

struct IngressiContratto {
  qint64 id_contratto = 0, clone_di = 0, id_cliente = 0, id_indirizzo = 0;
  bool tipico = false;
};

// What a save made.
struct EsitoContratto {
  qint64 progressivo = 0;
  QList<qint64> impianti;  // new head plants copied from the source contract
  QList<qint64> allegati;  // new attachment rows copied from the source contract
  QString erroreAllegati;  // why the files were not copied (the contract is saved)
};

inline constexpr char MsgAllegatiNonCopiati[] =
    "Impossibile copiare i documenti allegati del contratto di origine.";

class SchedaContratto {
 public:
  SchedaContratto(TDM_RK& dm, const IngressiContratto& ingressi);

  // The record the card shows: a new contract's defaults, a copy of `clone_di` (no id, no
  // code, no PROXFATT, the card's customer) or the stored one, with the display fields. Throws
  // ErroreDati; an empty record when the contract is missing.
  RecordContratto Prepara() const;
  // The customer and destination display fields from INDIRIZZO and CLIENTE.
  void CampiIndirizzo(RecordContratto& r) const;

  // The field that stops a save ("CODICE", "DATA_FINE"), none when it may be saved.
  std::optional<QString> CampoMancante(const RecordContratto& r) const;
  // Saves the record: a new id from SP_GEN_CONTRATTI_ID, the invoicing deadline regenerated
  // from it, the row written; the first save of a customer's copy also copies the source's head
  // plants onto the customer (same transaction) and then its files (one transaction of the
  // store). Throws ErroreDati with nothing of the failed part kept; a refused record is not
  // written (CampoMancante first).
  EsitoContratto Salva(RecordContratto& r);
  // "Button1": invoicing, renewal and every linked plant's visits.
  void RigeneraScadenze(RecordContratto& r) const;

  const IngressiContratto& ingressi() const { return in_; }
  // True once the card's record was first saved.
  bool salvato() const { return salvato_; }

 private:
  // The source contract's attachment rows copied to the new one, in one transaction of the
  // store; the new ids. Throws ErroreDati.
  QList<qint64> CopiaAllegati(qint64 nuovo);

  TDM_RK& dm_;
  IngressiContratto in_;
  bool salvato_ = false;
};

// The contract list's modes.
enum class ContestoContratti { Tipici = 0, Cliente = 1, Impianto = 2, TuttiClienti = 3 };
std::optional<ContestoContratti> ContestoContrattiDaParola(const QString& parola);

using RigaContratto = QVariantMap;

// The list's rows (distinct contracts) by mode and search, with the frequency text, customer
// name, destination kind and DOC_COLLEGATI. Throws ErroreDati.
QVector<RigaContratto> ElencoContratti(TDM_RK& dm, ContestoContratti modo, qint64 valore,
                                       const QString& cerca);

// The state checklist: "TUTTI", "NESSUNO", then the distinct states of the list.
QStringList VociStati(const QVector<RigaContratto>& righe);
// Ticking or unticking entry `voce`: the ticks that follow.
QList<bool> SpuntaStato(const QStringList& voci, QList<bool> spunte, int voce);
// The checklist's text: the ticked states joined by ", ", "TUTTI" when none is ticked.
QString TestoStati(const QStringList& voci, const QList<bool>& spunte);

// The card a list command opens: window name, caption and inputs.
struct CartaContratto {
  QString nome, titolo;
  IngressiContratto ingressi;
};
// code 3 new, 4 clone of the row, 5 show the row; `cliente` the list's customer (mode 1).
std::optional<CartaContratto> CartaDaComando(int codice, ContestoContratti modo, qint64 cliente,
                                             const RigaContratto* riga);
// A "CONTRATTI" drag text dropped on a customer's list: the clone card of its first contract.
std::optional<CartaContratto> CartaDaTrascinamento(TDM_RK& dm, const QString& xml, qint64 cliente);

}  // namespace orv
