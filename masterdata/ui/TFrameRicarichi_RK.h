#pragma once
// The markup frame of the frame host (kind 41, "FrameRicarichi"): the schemes in a grid, the
// editing panel of the current one and the popup that inserts, edits, deletes and recomputes
// prices. The rules are SchemiRicarichi's.
#include <QWidget>

#include "masterdata/prices/SchemiRicarichi.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace orv {

class ColonneDataSet;

class TFrameRicarichi_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameRicarichi_RK(TDM_RK& dm, QWidget* parent = nullptr);

  SchemiRicarichi& schemi() { return schemi_; }
  void InitFrame(qint64 cliente, qint64 cantiere, int listino);

  QTableView* Griglia() const { return griglia_; }
  QMenu* Menu() const { return menu_; }
  QComboBox* CBFamArt() const { return famArt_; }
  QComboBox* CBFamSco() const { return famSco_; }
  QDoubleSpinBox* Ricarico(int n) const { return ric_[n - 1]; }
  QToolButton* BSalva() const { return salva_; }
  QToolButton* BAnnulla() const { return annulla_; }
  // The popup's entry of that caption; false when it did nothing.
  bool Comando(const QString& caption);

 private:
  void Mostra();
  void Aggiorna();

  TDM_RK& dm_;
  SchemiRicarichi schemi_;
  ColonneDataSet* modello_ = nullptr;
  QTableView* griglia_ = nullptr;
  QMenu* menu_ = nullptr;
  QWidget* pannello_ = nullptr;
  QComboBox *famArt_ = nullptr, *catArt_ = nullptr, *famSco_ = nullptr, *famStat_ = nullptr;
  QLineEdit* gruppo_ = nullptr;
  QRadioButton* partida_[3] = {};
  QGroupBox* boxRic_[8] = {};
  QDoubleSpinBox* ric_[8] = {};
  QCheckBox* eccedi_ = nullptr;
  QDoubleSpinBox *ricMin_ = nullptr, *da_ = nullptr, *a_ = nullptr;
  QToolButton *salva_ = nullptr, *annulla_ = nullptr;
};

void RegistraFrameRicarichi(TDM_RK& dm);

}  // namespace orv
