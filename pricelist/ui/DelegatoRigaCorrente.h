#pragma once
// The catalogue's grids mark the current row in bold and never show the selection colours: the
// row keeps its own background (a red cell stays red).
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace orv {

class DelegatoRigaCorrente : public QStyledItemDelegate {
 public:
  explicit DelegatoRigaCorrente(QAbstractItemView* vista);

 protected:
  void initStyleOption(QStyleOptionViewItem* opzione, const QModelIndex& indice) const override;
  bool Corrente(const QModelIndex& indice) const;
  QAbstractItemView* vista() const { return vista_; }

 private:
  QAbstractItemView* vista_;
};

// Installs the delegate (or `delegato`, one of its kind) on the view, which has its model, and
// draws the rows again as the current one moves: both rows change, not just the two cells.
void RigaCorrenteInGrassetto(QAbstractItemView* vista, DelegatoRigaCorrente* delegato = nullptr);
// The redrawing alone, for a view given a new model (and so a new selection model).
void SeguiRigaCorrente(QAbstractItemView* vista);
// The view paints the selected row's panel before any delegate: with the highlight colours those
// of the rows, it shows none.
void SenzaColoriSelezione(QAbstractItemView* vista);

}  // namespace orv
