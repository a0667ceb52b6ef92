#pragma once
// What the plant, contract and job windows share: a card brought forward by its window name, a
// command whose database error is shown, the progress of a list being filled, the views whose
// drags and drops their frame handles, a text drag started from a view and the header's menu of
// the columns the user may show or hide.
#include <QApplication>
#include <QAbstractItemView>
#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"

namespace orv {

// The open card of that class and name, shown and raised; none when there is none.
template <class W>
W* PortaAvanti(const QString& nome) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<W*>(w); s && s->objectName() == nome) {
      s->show();
      s->raise();
      s->activateWindow();
      return s;
    }
  return nullptr;
}

// What a list frame answers for the drags and drops of its view.
class TrascinamentiFrame {
 public:
  virtual ~TrascinamentiFrame() = default;
  // Starts the drag of what the view has current or marked; nothing when there is none.
  virtual void IniziaTrascinamento(QAbstractItemView& vista) = 0;
  // Whether what is dragged over the view may be dropped on it.
  virtual bool AccettaSopra(const QMimeData& dati) const = 0;
  // A drop at that point of the viewport; false when it was refused.
  virtual bool Rilascia(const QMimeData& dati, const QPoint& punto) = 0;
};

// A list view (tree or table) whose drags and drops its frame handles; it drags, takes its menu
// from the frame and is not edited in place.
template <class Vista>
class VistaTrascinabile : public Vista {
 public:
  VistaTrascinabile(QWidget* parent, TrascinamentiFrame& frame, const QString& nome)
      : Vista(parent), frame_(frame) {
    this->setObjectName(nome);
    this->setDragEnabled(true);
    this->setDragDropMode(QAbstractItemView::DragDrop);
    this->setEditTriggers(QAbstractItemView::NoEditTriggers);
    this->setContextMenuPolicy(Qt::CustomContextMenu);
  }

 protected:
  void startDrag(Qt::DropActions) override { frame_.IniziaTrascinamento(*this); }
  void dragEnterEvent(QDragEnterEvent* e) override { dragMoveEvent(e); }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (frame_.AccettaSopra(*e->mimeData())) e->acceptProposedAction();
    else e->ignore();
  }
  void dropEvent(QDropEvent* e) override {
    if (frame_.Rilascia(*e->mimeData(), e->position().toPoint())) e->acceptProposedAction();
    else e->ignore();
  }

 private:
  TrascinamentiFrame& frame_;
};

// The card of that name brought forward, else made with `argomenti`, named, captioned and shown.
template <class W, class... A>
W* ApriScheda(const QString& nome, const QString& titolo, A&&... argomenti) {
  if (auto* aperta = PortaAvanti<W>(nome)) return aperta;
  auto* s = new W(std::forward<A>(argomenti)...);  // a card frees itself when closed
  s->setObjectName(nome);
  s->setWindowTitle(titolo);
  s->show();
  return s;
}

// Runs the command; a database error reaches the user as the standard error message.
inline void EseguiOMostra(TDM_RK& dm, const std::function<void()>& lavoro) {
  try {
    lavoro();
  } catch (const std::exception& e) {
    dm.interazione().Messaggio(QString::fromUtf8(e.what()), TMErrore, QStringLiteral("Ok"));
  }
}

// The progress window of a list being filled: that many rows, no cancel button.
inline std::unique_ptr<Avanzamento> AvanzamentoCaricamento(TDM_RK& dm, const QString& titolo,
                                                           qsizetype righe) {
  RichiestaAvanzamento r;
  r.titolo = titolo;
  r.massimo = int(righe);
  return dm.interazione().ApriAvanzamento(r);
}

// A copy drag of the text from `sorgente`; nothing without a text.
inline void TrascinaTesto(QWidget* sorgente, const QString& testo) {
  if (testo.isEmpty()) return;
  auto* dati = new QMimeData;
  dati->setText(testo);
  auto* drag = new QDrag(sorgente);
  drag->setMimeData(dati);
  drag->exec(Qt::CopyAction);
}

// The right click on the header lists, ticked when shown, the columns for which `scelta` is
// true; a choice shows or hides that column through `mostra` (column, shown).
inline void SceltaColonne(QHeaderView* intestazione, std::function<bool(int)> scelta,
                          std::function<void(int, bool)> mostra) {
  intestazione->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(intestazione, &QWidget::customContextMenuRequested, intestazione,
                   [intestazione, scelta = std::move(scelta), mostra = std::move(mostra)](const QPoint& p) {
                     auto* menu = new QMenu(intestazione);
                     menu->setObjectName(QStringLiteral("MenuColonne"));
                     menu->setAttribute(Qt::WA_DeleteOnClose);
                     const QAbstractItemModel* m = intestazione->model();
                     for (int i = 0; m && i < m->columnCount(); ++i) {
                       if (!scelta(i)) continue;
                       QAction* a = menu->addAction(m->headerData(i, Qt::Horizontal).toString());
                       a->setCheckable(true);
                       a->setChecked(!intestazione->isSectionHidden(i));
                       QObject::connect(a, &QAction::toggled, intestazione, [mostra, i](bool on) { mostra(i, on); });
                     }
                     if (menu->isEmpty()) {
                       delete menu;
                       return;
                     }
                     menu->popup(intestazione->mapToGlobal(p));
                   });
}

}  // namespace orv
