#pragma once
// What the plant and contract windows share: a card brought forward by its window name, a
// command whose database error is shown, a text drag started from a view and the header's
// menu of the columns the user may show or hide.
#include <QApplication>
#include <QAction>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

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
