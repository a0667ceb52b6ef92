/*
 * Prints a widget through Qt's print preview, choosing between two forms. A view with a model
 * becomes an HTML table held in a text document; other widgets are grabbed as a picture when the
 * preview asks for its pages. The choice is made once, before the dialog opens, and a null
 * document is what selects the picture.
 */
#include "accounting/ui/StampaComponenti.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QPrinter>
#include <QTextDocument>
#include <QTreeView>

#include "platform/griglia/GrigliaOrv.h"
#include "platform/report/MotoreReport.h"
#include "platform/report/StampaFissa.h"

namespace orv::contabilita {

namespace {

// The model and the columns in the order the user sees them.
bool colonneVisibili(QWidget* w, const QAbstractItemModel** modello, QList<int>* colonne) {
  if (auto* g = qobject_cast<GrigliaOrv*>(w)) {
    if (!g->model()) return false;
    *modello = g->model();
    // Columns are collected in display order as model indexes, and hidden ones are dropped.
    for (int c : g->ordineColonne())
      if (g->colonnaVisibile(c)) *colonne << c;
    return true;
  }
  auto* v = qobject_cast<QAbstractItemView*>(w);
  if (!v || !v->model()) return false;
  *modello = v->model();
  QHeaderView* h = nullptr;
  // Only a tree view supplies a header here; other item views print all their columns in model
  // order. With a header, if the user dragged column 2 to the front, logicalIndex(0) is 2 and that
  // column is printed first.
  if (auto* t = qobject_cast<QTreeView*>(v)) h = t->header();
  for (int i = 0; i < v->model()->columnCount(); ++i) {
    const int c = h ? h->logicalIndex(i) : i;
    if (!h || !h->isSectionHidden(c)) *colonne << c;
  }
  return true;
}

}  // namespace

std::unique_ptr<QTextDocument> DocumentoComponente(QWidget* componente, const QString& titolo) {
  const QAbstractItemModel* modello = nullptr;
  QList<int> colonne;
  if (!componente || !colonneVisibili(componente, &modello, &colonne)) return nullptr;
  auto documento = std::make_unique<QTextDocument>();
  documento->setHtml(HtmlTabella(*modello, titolo, colonne));
  return documento;
}

void StampaComponenti(QWidget* componente, const QString& titolo) {
  if (!componente) return;
  // Held as a shared_ptr because the paint handler captures it by value, and Qt may call that
  // handler again each time the preview is regenerated.
  std::shared_ptr<QTextDocument> documento = DocumentoComponente(componente, titolo);
  QPrinter stampante;
  stampante.setDocName(titolo);
  QPrintPreviewDialog anteprima(&stampante, componente->window());
  anteprima.setWindowTitle(titolo);
  QObject::connect(&anteprima, &QPrintPreviewDialog::paintRequested, &anteprima,
                   [documento, componente](QPrinter* p) {
                     if (documento) {
                       StampaReport(*documento, *p);
                       return;
                     }
                     // Not a grid: its picture, scaled to fit the page.
                     const QPixmap immagine = componente->grab();
                     QPainter pittore(p);
                     const QRect pagina = pittore.viewport();
                     // A 2000x1000 picture on a 1000x1400 page becomes 1000x500, placed at the top
                     // left. Smaller pictures are enlarged by the same rule.
                     const QSize misura = immagine.size().scaled(pagina.size(), Qt::KeepAspectRatio);
                     pittore.drawPixmap(QRect(pagina.topLeft(), misura), immagine);
                   });
  // A window of most of the screen, the page fitted to its width: readable at once, whatever
  // the window manager does with a maximise request.
  if (QScreen* schermo = componente->screen()) {
    const QRect area = schermo->availableGeometry();
    anteprima.resize(area.width() * 4 / 5, area.height() * 4 / 5);
    // The move uses the new size, so it must follow the resize.
    anteprima.move(area.center() - anteprima.rect().center());
  }
  if (auto* pagina = anteprima.findChild<QPrintPreviewWidget*>()) {
    pagina->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // Queued, so the fit is applied again after the paint handler has returned and not while the
    // pages are being drawn.
    QObject::connect(&anteprima, &QPrintPreviewDialog::paintRequested, pagina,
                     [pagina] { pagina->setZoomMode(QPrintPreviewWidget::FitToWidth); },
                     Qt::QueuedConnection);
  }
  anteprima.exec();
}

}  // namespace orv::contabilita
