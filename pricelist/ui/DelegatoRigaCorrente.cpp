/*
 * Marks a view's current row in bold and hides the selection colours. RigaCorrenteInGrassetto
 * installs the delegate, evens out the palette and ties changes of the current index to a repaint.
 * The delegate remembers no row: it asks the view each time a cell is styled.
 */
#include "pricelist/ui/DelegatoRigaCorrente.h"

#include <QAbstractItemView>
#include <QPalette>

namespace orv {

DelegatoRigaCorrente::DelegatoRigaCorrente(QAbstractItemView* vista)
    : QStyledItemDelegate(vista), vista_(vista) {}

bool DelegatoRigaCorrente::Corrente(const QModelIndex& indice) const {
  const QModelIndex c = vista_->currentIndex();
  // Row numbers repeat under each parent in a tree, so the parent is compared too; the column is
  // left out, which makes the whole row match.
  return c.isValid() && c.row() == indice.row() && c.parent() == indice.parent();
}

void DelegatoRigaCorrente::initStyleOption(QStyleOptionViewItem* opzione,
                                           const QModelIndex& indice) const {
  QStyledItemDelegate::initStyleOption(opzione, indice);
  opzione->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  // Set after the base call, which may replace the font with the model's own.
  if (Corrente(indice)) opzione->font.setBold(true);
}

void SeguiRigaCorrente(QAbstractItemView* vista) {
  // The unique connection keeps repeated calls from piling up repaints.
  if (QItemSelectionModel* s = vista->selectionModel())
    QObject::connect(s, &QItemSelectionModel::currentChanged, vista->viewport(),
                     qOverload<>(&QWidget::update), Qt::UniqueConnection);
}

void SenzaColoriSelezione(QAbstractItemView* vista) {
  QPalette p = vista->palette();
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Highlight, p.color(g, QPalette::Base));
    p.setColor(g, QPalette::HighlightedText, p.color(g, QPalette::Text));
  }
  vista->setPalette(p);
}

void RigaCorrenteInGrassetto(QAbstractItemView* vista, DelegatoRigaCorrente* delegato) {
  vista->setItemDelegate(delegato ? delegato : new DelegatoRigaCorrente(vista));
  SenzaColoriSelezione(vista);
  SeguiRigaCorrente(vista);
}

}  // namespace orv
