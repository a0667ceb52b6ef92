#pragma once
// "Amministrazione tabelle": one page of the small lookup tables at a time, its rows in the
// shared grid model; the rules and the writes are TabelleAmministrate's. Opened by the menu
// (codes 0 to 10) or modally as a picker, whose double click leaves the code in
// RisultatoModale.
#include <QDialog>
#include <memory>

#include "core/amministrazione/TabelleAmministrate.h"

class QMenu;
class QTableView;

namespace orv {

class DataSetModel;
class TDM_RK;

class TWTabelle_RK : public QDialog {
  Q_OBJECT
 public:
  TWTabelle_RK(TDM_RK& dm, int quale, QWidget* parent = nullptr);
  ~TWTabelle_RK() override;

  int Quale = -1;
  TabelleAmministrate& tabelle() { return *tabelle_; }
  QTableView* griglia() const { return griglia_; }
  QMenu* menuGriglia() const { return menu_; }

  // The pop-up commands.
  void Nuovo();
  void Modifica();
  void Cancella();
  void AlternaCancellati();
  void ImpostaPredefinito();
  // A double click on a row of a modal picker.
  void Scegli(int riga);
  // A file dropped on the customers' banks: one existing .XLS/.XLSX opens the sheet import.
  bool FileLasciato(const QStringList& file);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  TDM_RK& dm_;
  std::unique_ptr<TabelleAmministrate> tabelle_;
  DataSetModel* modello_ = nullptr;
  QTableView* griglia_ = nullptr;
  QMenu* menu_ = nullptr;
};

}  // namespace orv
