#pragma once
// The inventory frame of the frame host (kind 45, "WInventario_Dinamico_" + year): the rows
// computed at a date, with the menu of its commands, item drops and workbook files dropped on
// the grid. The rules are Inventario's.
#include <QWidget>
#include <functional>
#include <memory>

#include "masterdata/prices/Inventario.h"

class QMenu;
class QTableView;

namespace orv {

class ColonneDataSet;
class TDM_RK;

class TFrameInventario_RK : public QWidget {
  Q_OBJECT
 public:
  TFrameInventario_RK(TDM_RK& dm, QWidget* parent = nullptr);

  Inventario& inventario() { return inv_; }
  QTableView* Griglia() const { return griglia_; }
  QMenu* Menu() const { return menu_; }
  // [consolidabile, deconsolidabile, anno, data]: kept, and the host's title set.
  void InitFrame(const QVariantList& parametri);
  // The menu's command of that caption (its entries call it); false when it did nothing.
  bool Comando(const QString& caption);
  // The files asked of the user; replaceable in tests.
  std::function<QString()> sceltaFileEsportazione;
  std::function<QString()> sceltaFileImportazione;

 private:
  void Titolo();
  void PreparaMenu();

  TDM_RK& dm_;
  Inventario inv_;
  ColonneDataSet* modello_ = nullptr;
  QTableView* griglia_ = nullptr;
  QMenu* menu_ = nullptr;
};

// The frame of kind 45: computed at the date of its parameters when made.
void RegistraFrameInventario(TDM_RK& dm);

}  // namespace orv
