#pragma once
// The reorder proposals: the managed stock items below their minimum, their open customer and
// supplier order rows with the proposals placed among them by delivery date, the quantities and
// suppliers the user assigns, and one supplier order ("OAF") per supplier made through the
// documents' own windows.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "core/datamodule/RegistroServizi.h"
#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

// A supplier order being made, as the documents make it: a new document window of kind "OAF"
// whose card saves it. Registered by the documents at start-up.
class IOrdiniFornitore {
 public:
  virtual ~IOrdiniFornitore() = default;
  // Opens the window of a new order for the holder and goods destination, then sets the head
  // fields given; false when it could not be started.
  virtual bool NuovoOrdine(qint64 fornitore, qint64 destinazione, const QVariantMap& testa) = 0;
  // Inserts the item with the quantity in the order started last; its delivery date set.
  virtual bool AggiungiRiga(qint64 articolo, double qta, const QDate& consegna) = 0;
  // Presses the card's "Salva": false when refused (the card said why and stays open).
  virtual bool SalvaOrdine() = 0;
  // Of the order started last: its id once saved (0 before) and its rows.
  virtual qint64 Progressivo() const = 0;
  virtual int Righe() const = 0;
};
template <>
struct Servizio<IOrdiniFornitore> : Facoltativo {
  static constexpr char nome[] = "IOrdiniFornitore";
  // Absent: no orders can be made.
  static std::unique_ptr<IOrdiniFornitore> predefinito(TDM_RK&) { return nullptr; }
};

// One order made by "CREA ORDINI A FORNITORE".
struct OrdineCreato {
  qint64 fornitore = 0;
  qint64 progressivo = 0;  // 0 when its save was refused
  int righe = 0;
};

class Riordini {
 public:
  explicit Riordini(TDM_RK& dm);

  MemTable& TOrd() { return *ord_; }

  // "Ricalcola riordini": the rows from scratch. A cancel keeps the proposals made so far.
  void BCalcolaRiordiniClick();
  // On the current row, when it is a proposal: 1 the whole quantity, 2 none, 3 toggled.
  bool RiordinaRiga(int cosa);
  // "Seleziona tutto": RiordinaRiga 1 on every row, the current one kept.
  void SelezionaTutto();
  bool ZeroSelezioni();
  int NoFornitore();
  // "Assegna fornitore": on the ticked rows without a supplier (`tutte` false) or on all the
  // ticked rows, the supplier the picker gives. A picker closed without a choice changes
  // nothing. False when nothing was assigned.
  bool AssegnaFornitore(bool tutte);
  // "CREA ORDINI A FORNITORE": one order per supplier of the ticked proposals.
  QList<OrdineCreato> CreaOrdini();

  // The select of one item's open order rows (its id the one parameter).
  static QString SqlRigheAperte();

  static constexpr char Proposta[] = "___";
  static constexpr char RiprScorta[] = "RIPR. SCORTA";

 private:
  void Struttura();
  void AggiungiProposta(const QSqlQuery& articolo, const QString& numero, const QDate& data, double qta);
  bool InScrittura() const;
  TDM_RK& dm_;
  std::unique_ptr<MemTable> ord_;
  int progr_ = 0;
};

}  // namespace orv
