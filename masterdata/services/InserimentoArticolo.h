#pragma once
// An item put into a document's rows by its id: a row filled from the item and the head (price
// list, VAT, agent, stock movement, account, translated description), or the quantity added to
// the row of the same item. The document's own row events price the row when it is posted.
#include "core/datamodule/ServiziAnagrafiche.h"

namespace orv {

class TDM_RK;

// The row kind of an item's goods group: "O" labour, "U" vehicles, "P" expenses, "G" sundries,
// else "A"; only the group's text before its first "." counts.
QString TipoRigaDaGruppo(const QString& gruppomerc);

class InserimentoArticolo : public IInserimentoArticoli {
 public:
  explicit InserimentoArticolo(TDM_RK& dm) : dm_(dm) {}
  // Database errors throw ErroreDati; an item that does not exist changes nothing. An item
  // whose PRZQTA is 0 counts its costs per single piece.
  void InseArticoloPerCodice(qint64 articolo, DataSet& Testa, DataSet& Dett, double Qta,
                             bool ChiediSeDistinta, bool Appendi, bool AutoPost,
                             bool Edita_se_presente) override;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
