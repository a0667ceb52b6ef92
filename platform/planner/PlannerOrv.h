#pragma once
// A planner of appointments laid out by day and resource: a column per day and resource (days
// with resources inside, or resources with days inside), a row per unit of time between the
// first and last hour shown. Appointments are moved and resized with the mouse; anything
// dragged from outside may be dropped on a cell, and the planner says which cell it was.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QMenu;
class QMimeData;

namespace orv {

struct ElementoPlanner {
  QString chiave;      // the appointment's key
  QDateTime inizio, fine;
  qint64 risorsa = 0;  // the resource's index
  QString titolo, corpo, suggerimento;
  QList<int> icone;    // 1 urgent, 5 ticket, others an outcome
};

struct RisorsaPlanner {
  qint64 indice = 0;  // what the elements' `risorsa` holds
  QString nome;
};

// A cell: its day, resource index and start time.
struct CellaPlanner {
  bool valida = false;
  QDate giorno;
  qint64 risorsa = 0;
  QTime ora;
  QDateTime inizio() const { return QDateTime(giorno, ora); }
};

class PlannerOrv : public QWidget {
  Q_OBJECT
 public:
  explicit PlannerOrv(QWidget* parent = nullptr);

  void setPrimoGiorno(const QDate& d);
  QDate primoGiorno() const { return primo_; }
  void setGiorni(int n);  // 1 to 7
  int giorni() const { return giorni_; }
  void setRisorse(const QList<RisorsaPlanner>& r);
  const QList<RisorsaPlanner>& risorse() const { return risorse_; }
  // false: days with resources inside; true: resources with days inside.
  void setRisorseFuori(bool fuori);
  bool risorseFuori() const { return risorseFuori_; }
  void setUnita(int minuti);  // minutes per row
  int unita() const { return unita_; }
  void setOre(int prima, int ultima);  // rows from `prima`:00 to `ultima`:59
  void setLarghezzaPosizione(int larghezza);  // 0: the columns share the width
  void setElementi(const QList<ElementoPlanner>& e);
  const QList<ElementoPlanner>& elementi() const { return elementi_; }
  // The menu shown on an appointment's right click (not owned).
  void setMenuElemento(QMenu* menu);

  QString selezionato() const { return selezionato_; }
  void seleziona(const QString& chiave);
  const ElementoPlanner* elemento(const QString& chiave) const;

  // Geometry, for the user's pointer and for tests: the cell under a point, a cell's
  // rectangle, an appointment's rectangle (empty when not shown).
  CellaPlanner cellaIn(const QPoint& p) const;
  QRect rettangoloCella(const QDate& giorno, qint64 risorsa, const QTime& ora) const;
  QRect rettangoloElemento(const QString& chiave) const;
  // The appointment covering the cell, if any.
  QString elementoInCella(const CellaPlanner& c) const;
  int altezzaRiga() const { return altezzaRiga_; }

 signals:
  void precedente();
  void successivo();
  void elementoDoppioClic(const QString& chiave);
  void elementoSpostato(const QString& chiave, qint64 risorsa, const QDateTime& inizio);
  void elementoRidimensionato(const QString& chiave, const QDateTime& fine);
  // A drop from outside; `occupata` when an appointment covers the cell.
  void rilascio(const CellaPlanner& cella, bool occupata, const QMimeData* dati);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool event(QEvent* e) override;
  QSize sizeHint() const override;

 private:
  int colonne() const { return giorni_ * qMax(1, int(risorse_.size())); }
  int larghezzaColonna() const;
  QRect areaDati() const;
  // The column of a day and resource position, and back.
  int colonna(int giorno, int posizione) const;
  void daColonna(int colonna, int& giorno, int& posizione) const;
  int posizioneRisorsa(qint64 indice) const;
  int righe() const;
  QString elementoIn(const QPoint& p, bool* bordo = nullptr) const;

  QDate primo_ = QDate::currentDate();
  int giorni_ = 5, unita_ = 60, primaOra_ = 7, ultimaOra_ = 23, larghezza_ = 0;
  bool risorseFuori_ = false;
  QList<RisorsaPlanner> risorse_;
  QList<ElementoPlanner> elementi_;
  QString selezionato_;
  QPointer<QMenu> menu_;
  int altezzaRiga_ = 22, testata_ = 40, margine_ = 52;
  enum class Trascina { Niente, Sposta, Ridimensiona } trascina_ = Trascina::Niente;
  QPoint premuto_;
  QRect frecciaIndietro_, frecciaAvanti_;
};

}  // namespace orv
