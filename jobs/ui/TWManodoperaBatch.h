#pragma once
// "Creazione documenti di sola mandopera": the queue of technicians' hours picked in the job
// tree, its hours panel, the destination type and "CREA DOCUMENTI". One window at a time,
// named "WManodoperaBatch"; the queue is CodaManodopera's and goes with the window.
#include <QWidget>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableView;

namespace orv {

class CodaManodopera;
class DataSetModel;
class TDM_RK;

class TWManodoperaBatch : public QWidget {
  Q_OBJECT
 public:
  explicit TWManodoperaBatch(TDM_RK& dm, QWidget* parent = nullptr);
  ~TWManodoperaBatch() override;

  // The window named "WManodoperaBatch" shown or brought forward, made when missing.
  static TWManodoperaBatch* Mostra(TDM_RK& dm);

  // The hours panel of the current row: its values shown; closed, written to the row.
  void GViewORESTRINGPropertiesInitPopup();
  void GViewORESTRINGPropertiesCloseUp();
  void AdvGlowButton1Click(int ore);  // "8" and "0"
  void Cancella1Click();
  void Rimuovitutto1Click();
  void BCreaDocumentiClick();

  QTableView* Griglia() const { return griglia_; }
  QComboBox* Tipo() const { return tipo_; }
  QSpinBox* Ore() const { return ore_; }
  QSpinBox* Minuti() const { return minuti_; }
  QPushButton* BCreaDocumenti() const { return crea_; }
  QMenu* MenuGriglia() const { return menu_; }
  QLabel* Piede() const { return piede_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void AggiornaPiede();

  TDM_RK& dm_;
  CodaManodopera& coda_;
  bool mostrata_ = false;
  int oreLette_ = 0, minutiLetti_ = 0;
  DataSetModel* modello_ = nullptr;
  QTableView* griglia_ = nullptr;
  QComboBox* tipo_ = nullptr;
  QSpinBox* ore_ = nullptr;
  QSpinBox* minuti_ = nullptr;
  QPushButton* crea_ = nullptr;
  QMenu* menu_ = nullptr;
  QLabel* piede_ = nullptr;
};

// Registers the job windows: the tree under codes 110 and 111, the batch labour window.
void RegistraFinestreCommesse(TDM_RK& dm);

}  // namespace orv
