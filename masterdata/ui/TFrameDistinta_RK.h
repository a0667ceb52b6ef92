#pragma once
// The item card's bill-of-materials page: the kit's costs and prices shown read-only, the
// components grid (items dropped from the item list, its popup commands) and the flag that
// rolls the kit up from them. The rules are DistintaArticolo's.
#include <QWidget>

#include "masterdata/items/DistintaArticolo.h"

class QCheckBox;
class QLabel;
class QMenu;
class QTableView;

namespace orv {

class ColonneDataSet;

inline constexpr char CaptionFlagDistinta[] = "RICALCOLA COSTI/PREZZI SULL'ARTICOLO PRIMARIO";

class TFrameDistinta_RK : public QWidget {
  Q_OBJECT
 public:
  TFrameDistinta_RK(TDM_RK& dm, DataSet& kit, std::function<void()> ricarica,
                    QWidget* parent = nullptr);
  void SetEditabile(bool e);
  void InitFrame();

  DistintaArticolo& regole() { return regole_; }
  QTableView* Griglia() const { return griglia_; }
  QCheckBox* Flag() const { return flag_; }
  QMenu* Menu() const { return menu_; }
  // The kit's figures read again.
  void AggiornaKit();

 private:
  DataSet& kit_;
  DistintaArticolo regole_;
  ColonneDataSet* modello_ = nullptr;
  QTableView* griglia_ = nullptr;
  QCheckBox* flag_ = nullptr;
  QMenu* menu_ = nullptr;
  QLabel* costi_ = nullptr;
  QLabel* prezzi_ = nullptr;
};

}  // namespace orv
