#pragma once
// The stock movements frame (window codes 100 and 101, the customer's and the item's cards, the
// price history of a document row): the filter panel, the grid of movement lines, the pivot of
// the lines with its totals and the chart of the pivot. The rules are the engine's
// (finance/movimenti).
#include <QPointer>
#include <QWidget>

#include "finance/movimenti/MovimentiMagazzino.h"
#include "platform/dataset/TabellaPivot.h"

class QCheckBox;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace orv {

class GrigliaOrv;
class TDM_RK;
class TDMDocumento_RK;

class TFrameMovMag_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameMovMag_RK(TDM_RK& dm, QWidget* parent = nullptr);
  ~TFrameMovMag_RK() override;

  // The document data module (the price history) or none, and the five parameters.
  void InitFrame(TDMDocumento_RK* DBDoc, const QVariant& parametri);
  void BQueryClick();
  // The pivot of the chosen fields, and its chart.
  void InitGrigliaPivot();
  void AggiornaPivot();
  // The chart's kind, by its "Aspetto" entry (0 columns ... 7 pie).
  void TipoGrafico(int tipo);

  MovimentiMagazzino& movimenti() { return m_; }
  GrigliaOrv* griglia() const { return griglia_; }
  QTabWidget* pagine() const { return pagine_; }
  QListWidget* campiRighe() const { return righe_; }
  QListWidget* campiColonne() const { return colonne_; }
  QComboBox* campoDati() const { return dati_; }
  QTableView* vistaPivot() const { return vistaPivot_; }
  ModelloTabellaPivot* modelloPivot() const { return modelloPivot_; }
  QChartView* grafico() const { return grafico_; }
  QMenu* menuPivot() const { return menuPivot_; }
  QMenu* menuGrafico() const { return menuGrafico_; }
  QLabel* caption() const { return caption_; }
  int tipoGrafico() const { return tipoGrafico_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Grafico();
  void DoppioClic(const QModelIndex& i);

  TDM_RK& dm_;
  MovimentiMagazzino m_;
  TDMDocumento_RK* doc_ = nullptr;
  QLabel* caption_ = nullptr;
  QLabel* etichettaPeriodo_ = nullptr;
  QComboBox *periodo_ = nullptr, *anno_ = nullptr;
  QDateEdit *dal_ = nullptr, *al_ = nullptr;
  QCheckBox* nonCodificati_ = nullptr;
  QWidget* stato_ = nullptr;
  QProgressBar* barra_ = nullptr;
  bool annulla_ = false;
  QTabWidget* pagine_ = nullptr;
  GrigliaOrv* griglia_ = nullptr;
  QListWidget *righe_ = nullptr, *colonne_ = nullptr;
  QComboBox* dati_ = nullptr;
  QTableView* vistaPivot_ = nullptr;
  ModelloTabellaPivot* modelloPivot_ = nullptr;
  QChartView* grafico_ = nullptr;
  QMenu* menuPivot_ = nullptr;
  QMenu* menuGrafico_ = nullptr;
  QList<QAction*> totali_;
  int tipoGrafico_ = 7;
};

void RegistraFinestreMovimenti(TDM_RK& dm);

}  // namespace orv
