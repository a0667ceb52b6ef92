/*
 * Draws a grid of appointments from lists its owner supplies and turns mouse gestures into
 * signals. Setters store their values and request a repaint; paintEvent and the hit tests then
 * derive columns, rows and rectangles from the same geometry helpers, so what is drawn and what is
 * clicked agree. A press chooses the selection and the drag mode, and the release reads both to
 * emit a move or a resize. The gestures leave the appointment list untouched: a change shows once
 * the owner passes a new list to setElementi.
 */
#include "platform/planner/PlannerOrv.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace orv {

namespace {

const QLocale& Italiano() {
  static const QLocale l(QLocale::Italian, QLocale::Italy);
  return l;
}

// "DDD dd/mm": the short weekday and the day.
QString Intestazione(const QDate& d) {
  return Italiano().toString(d, QStringLiteral("ddd dd/MM"));
}

}  // namespace

PlannerOrv::PlannerOrv(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  // Without tracking, Qt sends move events only while a button is held, and the resize cursor
  // could not appear on a plain hover.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(300, 200);
}

void PlannerOrv::setPrimoGiorno(const QDate& d) {
  primo_ = d;
  update();
}

void PlannerOrv::setGiorni(int n) {
  // At least one day, because daColonna divides by giorni_.
  giorni_ = qBound(1, n, 7);
  update();
}

void PlannerOrv::setRisorse(const QList<RisorsaPlanner>& r) {
  risorse_ = r;
  update();
}

void PlannerOrv::setRisorseFuori(bool fuori) {
  risorseFuori_ = fuori;
  update();
}

void PlannerOrv::setUnita(int minuti) {
  // Anything but 30 becomes 60, so unita_ is never zero as a divisor and an hour always splits
  // into whole rows.
  unita_ = minuti == 30 ? 30 : 60;
  update();
}

void PlannerOrv::setOre(int prima, int ultima) {
  primaOra_ = qBound(0, prima, 23);
  // The last hour is clamped against the first one just stored, so righe() is never below one
  // hour: setOre(20, 8) shows hour 20 alone.
  ultimaOra_ = qBound(primaOra_, ultima, 23);
  update();
}

void PlannerOrv::setLarghezzaPosizione(int larghezza) {
  larghezza_ = qMax(0, larghezza);
  updateGeometry();
  update();
}

void PlannerOrv::setElementi(const QList<ElementoPlanner>& e) {
  elementi_ = e;
  // The selection survives a reload when its key is still in the new list, which is why the list
  // is assigned first.
  if (!elemento(selezionato_)) selezionato_.clear();
  update();
}

void PlannerOrv::setMenuElemento(QMenu* menu) { menu_ = menu; }

void PlannerOrv::seleziona(const QString& chiave) {
  selezionato_ = elemento(chiave) ? chiave : QString();
  update();
}

// Linear search by key. The pointer refers into elementi_, so it must not be kept across a call to
// setElementi.
const ElementoPlanner* PlannerOrv::elemento(const QString& chiave) const {
  for (const ElementoPlanner& e : elementi_)
    if (e.chiave == chiave) return &e;
  return nullptr;
}

// Both end hours are shown in full, hence the + 1: 7 to 23 gives 17 rows of 60 minutes or 34 of
// 30.
int PlannerOrv::righe() const { return (ultimaOra_ - primaOra_ + 1) * 60 / unita_; }

QRect PlannerOrv::areaDati() const {
  return QRect(margine_, testata_, width() - margine_, righe() * altezzaRiga_);
}

int PlannerOrv::larghezzaColonna() const {
  if (larghezza_ > 0) return larghezza_;
  // Integer division can leave a few pixels unused at the right: at width 800 with 5 columns, 748
  // / 5 is 149 and 3 pixels remain. cellaIn rejects points there by its column check.
  return qMax(20, (width() - margine_) / qMax(1, colonne()));
}

int PlannerOrv::colonna(int giorno, int posizione) const {
  const int n = qMax(1, int(risorse_.size()));
  // With 5 days and 3 resources, day 1 and position 2 fall in column 1 * 3 + 2 = 5 when days are
  // outside, and in 2 * 5 + 1 = 11 when resources are.
  return risorseFuori_ ? posizione * giorni_ + giorno : giorno * n + posizione;
}

// Exact inverse of colonna(), so the two must change together: with 5 days and resources outside,
// column 11 gives position 11 / 5 = 2 and day 11 % 5 = 1.
void PlannerOrv::daColonna(int c, int& giorno, int& posizione) const {
  const int n = qMax(1, int(risorse_.size()));
  if (risorseFuori_) {
    posizione = c / giorni_;
    giorno = c % giorni_;
  } else {
    giorno = c / n;
    posizione = c % n;
  }
}

int PlannerOrv::posizioneRisorsa(qint64 indice) const {
  for (int i = 0; i < risorse_.size(); ++i)
    if (risorse_[i].indice == indice) return i;
  return -1;
}

CellaPlanner PlannerOrv::cellaIn(const QPoint& p) const {
  CellaPlanner c;
  const QRect a = areaDati();
  // colonne() still counts one column per day when there are no resources, so the empty list must
  // be refused here, before risorse_ is indexed below.
  if (!a.contains(p) || risorse_.isEmpty()) return c;
  const int col = (p.x() - margine_) / larghezzaColonna();
  const int riga = (p.y() - testata_) / altezzaRiga_;
  if (col < 0 || col >= colonne() || riga < 0 || riga >= righe()) return c;
  int giorno = 0, posizione = 0;
  daColonna(col, giorno, posizione);
  c.valida = true;
  c.giorno = primo_.addDays(giorno);
  c.risorsa = risorse_[posizione].indice;
  // With 30-minute rows from 7:00, row 3 starts 90 minutes later, at 08:30.
  c.ora = QTime(primaOra_, 0).addSecs(riga * unita_ * 60);
  return c;
}

QRect PlannerOrv::rettangoloCella(const QDate& giorno, qint64 risorsa, const QTime& ora) const {
  const int g = static_cast<int>(primo_.daysTo(giorno));
  const int pos = posizioneRisorsa(risorsa);
  if (g < 0 || g >= giorni_ || pos < 0) return {};
  // A time inside a row maps to that row: 08:45 with hourly rows from 7:00 is 105 / 60, row 1.
  const int riga = (ora.hour() * 60 + ora.minute() - primaOra_ * 60) / unita_;
  if (riga < 0 || riga >= righe()) return {};
  return QRect(margine_ + colonna(g, pos) * larghezzaColonna(), testata_ + riga * altezzaRiga_,
               larghezzaColonna(), altezzaRiga_);
}

QRect PlannerOrv::rettangoloElemento(const QString& chiave) const {
  const ElementoPlanner* e = elemento(chiave);
  if (!e) return {};
  const int g = static_cast<int>(primo_.daysTo(e->inizio.date()));
  const int pos = posizioneRisorsa(e->risorsa);
  if (g < 0 || g >= giorni_ || pos < 0) return {};
  // Appointments are placed by the minute, not snapped to rows. With 22-pixel hourly rows from
  // 7:00, 09:15 is 135 minutes down, 49 pixels below the heads.
  const double perMinuto = double(altezzaRiga_) / unita_;
  const int da = e->inizio.time().hour() * 60 + e->inizio.time().minute() - primaOra_ * 60;
  // Half a row is the least height, so that a very short appointment can still be seen and
  // grabbed: 10 minutes in an hourly grid is drawn as 30.
  const int minuti = qMax<qint64>(unita_ / 2, e->inizio.secsTo(e->fine) / 60);
  const int y = testata_ + qMax(0, int(da * perMinuto));
  const int h = qMax(altezzaRiga_ / 2, int(minuti * perMinuto));
  return QRect(margine_ + colonna(g, pos) * larghezzaColonna() + 2, y, larghezzaColonna() - 4, h);
}

QString PlannerOrv::elementoInCella(const CellaPlanner& c) const {
  if (!c.valida) return {};
  const QDateTime t = c.inizio();
  for (const ElementoPlanner& e : elementi_)
    if (e.risorsa == c.risorsa && e.inizio <= t && t < e.fine) return e.chiave;
  return {};
}

// Searches backwards because paintEvent draws forwards: where appointments overlap, the one drawn
// last lies on top and must win the click. `bordo` is written only on a hit, so callers set it to
// false beforehand.
QString PlannerOrv::elementoIn(const QPoint& p, bool* bordo) const {
  for (auto it = elementi_.crbegin(); it != elementi_.crend(); ++it) {
    const QRect r = rettangoloElemento(it->chiave);
    if (r.contains(p)) {
      // The last five pixel rows of the rectangle count as the resize edge.
      if (bordo) *bordo = p.y() >= r.bottom() - 4;
      return it->chiave;
    }
  }
  return {};
}

QSize PlannerOrv::sizeHint() const {
  const int w = larghezza_ > 0 ? margine_ + colonne() * larghezza_ : 800;
  return QSize(w, testata_ + righe() * altezzaRiga_ + 1);
}

void PlannerOrv::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const int lc = larghezzaColonna();
  const QRect a = areaDati();
  // Heads: the outer item on the first line, the inner one on the second.
  p.fillRect(QRect(0, 0, width(), testata_), palette().button());
  // mousePressEvent tests these same rectangles, so moving an arrow here moves its clickable area
  // too.
  frecciaIndietro_ = QRect(4, 4, 20, 16);
  frecciaAvanti_ = QRect(28, 4, 20, 16);
  p.drawText(frecciaIndietro_, Qt::AlignCenter, QStringLiteral("◀"));
  p.drawText(frecciaAvanti_, Qt::AlignCenter, QStringLiteral("▶"));
  for (int c = 0; c < colonne(); ++c) {
    int g = 0, pos = 0;
    daColonna(c, g, pos);
    const QString giorno = Intestazione(primo_.addDays(g));
    const QString risorsa = risorse_.isEmpty() ? QString() : risorse_[pos].nome;
    const QRect r(margine_ + c * lc, 0, lc, testata_);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(r.adjusted(2, 2, -2, -testata_ / 2), Qt::AlignCenter,
               risorseFuori_ ? risorsa : giorno);
    p.drawText(r.adjusted(2, testata_ / 2, -2, -2), Qt::AlignCenter,
               risorseFuori_ ? giorno : risorsa);
  }
  // Rows with their times on the left.
  for (int r = 0; r < righe(); ++r) {
    const int y = testata_ + r * altezzaRiga_;
    const QTime ora = QTime(primaOra_, 0).addSecs(r * unita_ * 60);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(margine_, y, a.right(), y);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRect(0, y, margine_ - 4, altezzaRiga_), Qt::AlignRight | Qt::AlignVCenter,
               ora.toString(QStringLiteral("HH:mm")));
  }
  // One line more than there are columns, to close the right side of the last one.
  for (int c = 0; c <= colonne(); ++c) {
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(margine_ + c * lc, testata_, margine_ + c * lc, a.bottom());
  }
  // Appointments, with their icons: "!" urgent, "T" ticket.
  for (const ElementoPlanner& e : elementi_) {
    const QRect r = rettangoloElemento(e.chiave);
    // Empty when the day or the resource is not among those shown.
    if (r.isEmpty()) continue;
    const bool sel = e.chiave == selezionato_;
    p.setPen(sel ? palette().color(QPalette::Highlight) : QColor(70, 90, 140));
    p.setBrush(sel ? QColor(255, 240, 180) : QColor(210, 225, 250));
    p.drawRoundedRect(r, 3, 3);
    QString icone;
    if (e.icone.contains(1)) icone += QStringLiteral("! ");
    if (e.icone.contains(5)) icone += QStringLiteral("T ");
    p.setPen(palette().color(QPalette::Text));
    p.drawText(r.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               icone + e.titolo);
  }
}

void PlannerOrv::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    if (frecciaIndietro_.contains(p)) {
      emit precedente();
      return;
    }
    if (frecciaAvanti_.contains(p)) {
      emit successivo();
      return;
    }
  }
  bool bordo = false;
  const QString k = elementoIn(p, &bordo);
  // Any button selects, and a press on empty space clears the selection, but only the left button
  // can start a drag.
  seleziona(k);
  premuto_ = p;
  trascina_ = k.isEmpty() || e->button() != Qt::LeftButton
                  ? Trascina::Niente
                  : (bordo ? Trascina::Ridimensiona : Trascina::Sposta);
}

void PlannerOrv::mouseMoveEvent(QMouseEvent* e) {
  bool bordo = false;
  const QString k = elementoIn(e->position().toPoint(), &bordo);
  setCursor(!k.isEmpty() && bordo ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void PlannerOrv::mouseReleaseEvent(QMouseEvent* e) {
  const Trascina t = trascina_;
  // Reset before the checks below, so that each early return also ends the drag.
  trascina_ = Trascina::Niente;
  const QPoint p = e->position().toPoint();
  // Less than 4 pixels of total travel is a click, not a drag: 2 across and 1 down emits nothing.
  if (t == Trascina::Niente || selezionato_.isEmpty() ||
      (p - premuto_).manhattanLength() < 4)
    return;
  const CellaPlanner c = cellaIn(p);
  if (!c.valida) return;
  if (t == Trascina::Sposta) {
    // The new start is that of the cell under the pointer, wherever in the appointment it was
    // grabbed.
    emit elementoSpostato(selezionato_, c.risorsa, c.inizio());
  } else if (const ElementoPlanner* el = elemento(selezionato_)) {
    // The row under the pointer is included: released on the 10:00 cell of an hourly grid, the
    // appointment ends at 11:00. Being a QDateTime, the end rolls over to the next day after the
    // 23:00 row.
    const QDateTime fine = c.inizio().addSecs(unita_ * 60);
    if (fine > el->inizio) emit elementoRidimensionato(selezionato_, fine);
  }
}

void PlannerOrv::mouseDoubleClickEvent(QMouseEvent* e) {
  const QString k = elementoIn(e->position().toPoint());
  if (!k.isEmpty()) emit elementoDoppioClic(k);
}

void PlannerOrv::contextMenuEvent(QContextMenuEvent* e) {
  const QString k = elementoIn(e->pos());
  // Selected before the menu opens, so its actions can ask selezionato() which appointment they
  // concern.
  seleziona(k);
  if (menu_) menu_->popup(e->globalPos());
}

void PlannerOrv::dragEnterEvent(QDragEnterEvent* e) { e->acceptProposedAction(); }

void PlannerOrv::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }

void PlannerOrv::dropEvent(QDropEvent* e) {
  const CellaPlanner c = cellaIn(e->position().toPoint());
  e->acceptProposedAction();
  if (!c.valida) return;
  // The mime data belongs to the drag, so a receiver must read it while the signal is being
  // delivered.
  emit rilascio(c, !elementoInCella(c).isEmpty(), e->mimeData());
}

bool PlannerOrv::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* h = static_cast<QHelpEvent*>(e);
    // Off any appointment the key is empty, the lookup yields null and a tip still showing is
    // hidden.
    const ElementoPlanner* el = elemento(elementoIn(h->pos()));
    if (el)
      QToolTip::showText(h->globalPos(), QString(el->suggerimento).replace(u'\r', u'\n'), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(e);
}

}  // namespace orv
