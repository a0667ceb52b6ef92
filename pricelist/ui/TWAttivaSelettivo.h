#pragma once
// TWAttivaSelettivo "Attivazione sigle/marchi trattati": the Metel brands not yet dealt in,
// grouped by the initial of their name, a search box, ticks, and the button that activates the
// ticked ones into the catalogue. The rules are the engine's (ElencoListini.h, attivazione).
#include <QDialog>

#include "platform/dataset/MemTable.h"

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace orv {

class TDMPexoral;

class TWAttivaSelettivo : public QDialog {
  Q_OBJECT
 public:
  explicit TWAttivaSelettivo(TDMPexoral& dm, QWidget* parent = nullptr);
  void Prepara();
  void Filtra(bool on);
  // "Attiva sigle/marchi selezionati": the brands activated.
  int B1Click();
  QTreeView* EleLis() const { return eleLis_; }
  QLineEdit* Filtro3() const { return filtro3_; }
  QPushButton* B1() const { return b1_; }
  MemTable T;

 private:
  void costruisci();
  TDMPexoral& dm_;
  QTreeView* eleLis_ = nullptr;
  QStandardItemModel* modello_ = nullptr;
  QLineEdit* filtro3_ = nullptr;
  QPushButton* b1_ = nullptr;
  bool caricando_ = false;
};

}  // namespace orv
