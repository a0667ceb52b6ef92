/*
 * Forwards task-style messages to the core's message routine and measures the desktop's panels as
 * the difference between the primary screen's full and available areas.
 */
#include "pricelist/ui/UFunzioniUtiliFinestre.h"

#include <QGuiApplication>
#include <QScreen>

#include "core/ui/MostraMessaggio.h"

namespace orv {

int MessaggioTaskDialog(const QString& contenuto, int tipo, const QString& pulsanti,
                        const QString& titolo, QObject* owner) {
  return MostraMessaggio(contenuto, tipo, pulsanti, owner, titolo);
}

int AltezzaBarraApplicazioni() {
  const QScreen* s = QGuiApplication::primaryScreen();
  // A height of 1080 with 1040 available gives 40.
  return s ? s->geometry().height() - s->availableGeometry().height() : 0;
}

int LarghezzaBarraApplicazioni() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() - s->availableGeometry().width() : 0;
}

}  // namespace orv
