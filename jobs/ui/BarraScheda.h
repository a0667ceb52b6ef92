#pragma once
// What the plant and contract cards share: the bar ("Salva", "Annulla", "Blocca/Sblocca scheda"
// and, at the right, "Info aggiuntive" with the page menu) above the stack of pages, the bar's
// state while the record is edited, the pages made the first time they are chosen, and the close
// refused while the card is edited.
#include <QString>
#include <QStringList>
#include <functional>

class QCloseEvent;
class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace orv {

class TDM_RK;

struct BarraScheda {
  QPushButton* salva = nullptr;
  QPushButton* annulla = nullptr;
  QPushButton* blocca = nullptr;
  QMenu* menuPagine = nullptr;
  QStackedWidget* pagine = nullptr;
};

// The bar at the top of `lay` and the stack below it, taking the height; the page menu lists
// `voci` (code 1 the first), each choice calling `mostra` with its code.
BarraScheda CostruisciBarraScheda(QWidget* scheda, QVBoxLayout* lay, const QStringList& voci,
                                  const std::function<void(int)>& mostra);
// "Salva" and "Annulla" while the record is edited, else the lock button with its state.
void AggiornaBarraScheda(const BarraScheda& b, bool modifica, bool bloccata);
// A page of the menu, added to the stack: named "PAGINA_" + the first five characters of its
// caption (only 0-9, A-Z, "_"), the caption above what `contenuto` makes on it (none: nothing).
QWidget* NuovaPaginaScheda(QStackedWidget* pagine, const QString& caption,
                           const std::function<QWidget*(QWidget* pagina)>& contenuto);
// The history page's placeholder.
QWidget* PaginaStorico(QWidget* pagina);
// A card being edited refuses to close with the visit card's message
// (MsgSchedaSalvaAnnulla); true when it was refused.
bool ChiusuraRifiutata(TDM_RK& dm, bool modifica, QCloseEvent* e);

}  // namespace orv
