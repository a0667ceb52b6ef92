/*
 * Builds and drives the frame shared by the cards: a bar of buttons over a stack of pages. The
 * stack starts empty; choosing a menu entry only calls back with a code, and a page joins the
 * stack through the page builder. The caller keeps the returned pointers and passes them back
 * whenever the editing or lock state changes.
 */
#include "jobs/ui/BarraScheda.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "jobs/AlberoImpianti.h"
#include "jobs/SchedaVisita.h"
#include "platform/Interazione.h"

namespace orv {

BarraScheda CostruisciBarraScheda(QWidget* scheda, QVBoxLayout* lay, const QStringList& voci,
                                  const std::function<void(int)>& mostra) {
  BarraScheda b;
  auto* barra = new QHBoxLayout;
  b.salva = new QPushButton(QStringLiteral("Salva"), scheda);
  b.annulla = new QPushButton(QStringLiteral("Annulla"), scheda);
  b.blocca = new QPushButton(QStringLiteral("Blocca/Sblocca scheda"), scheda);
  auto* info = new QToolButton(scheda);
  info->setText(QStringLiteral("Info aggiuntive"));
  info->setPopupMode(QToolButton::InstantPopup);
  b.menuPagine = new QMenu(info);
  info->setMenu(b.menuPagine);
  for (QPushButton* p : {b.salva, b.annulla, b.blocca}) barra->addWidget(p);
  barra->addStretch();
  barra->addWidget(info);
  lay->addLayout(barra);
  b.pagine = new QStackedWidget(scheda);
  lay->addWidget(b.pagine, 1);
  for (int i = 0; i < voci.size(); ++i) {
    // Codes follow the order of `voci`, not stack positions: a page's index there depends on when
    // it was added.
    const int codice = i + 1;
    QAction* a = b.menuPagine->addAction(voci[i]);
    a->setData(codice);
    // `mostra` is captured by value because the click comes after this function returns; with
    // `scheda` as context, the connection ends with the card.
    QObject::connect(a, &QAction::triggered, scheda, [mostra, codice] { mostra(codice); });
  }
  return b;
}

void AggiornaBarraScheda(const BarraScheda& b, bool modifica, bool bloccata) {
  b.salva->setVisible(modifica);
  b.annulla->setVisible(modifica);
  b.blocca->setVisible(!modifica);
  // Set even while the button is hidden, so the text is already right when editing ends.
  b.blocca->setText(bloccata ? QStringLiteral("Sblocca scheda") : QStringLiteral("Blocca scheda"));
}

QWidget* NuovaPaginaScheda(QStackedWidget* pagine, const QString& caption,
                           const std::function<QWidget*(QWidget* pagina)>& contenuto) {
  auto* pagina = new QWidget(pagine);
  // Captions sharing their first five characters get the same object name.
  pagina->setObjectName(QStringLiteral("PAGINA_") + NomeFinestraImpianti(caption.left(5)));
  auto* l = new QVBoxLayout(pagina);
  l->addWidget(new QLabel(caption, pagina));
  if (QWidget* c = contenuto(pagina)) l->addWidget(c, 1);
  pagine->addWidget(pagina);
  return pagina;
}

QWidget* PaginaStorico(QWidget* pagina) {
  auto* f = new QLabel(QStringLiteral("storico impianto"), pagina);
  f->setObjectName(QStringLiteral("FrameStorico"));
  return f;
}

// Accepts or ignores the event itself, so a caller needs the result only to skip its own closing
// work.
bool ChiusuraRifiutata(TDM_RK& dm, bool modifica, QCloseEvent* e) {
  if (!modifica) {
    e->accept();
    return false;
  }
  dm.interazione().Messaggio(QString::fromUtf8(MsgSchedaSalvaAnnulla), TMInformazione,
                             QStringLiteral("Ok"));
  e->ignore();
  return true;
}

}  // namespace orv
