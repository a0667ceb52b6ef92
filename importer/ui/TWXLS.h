#pragma once
// "Importazione foglio Excel": the first rows of the workbook in a grid, its sheets in tabs, and
// the layout of the generic workbook import. A sheet column dragged onto an edit becomes that
// field's setting.
#include <memory>

#include "importer/CelleXLS.h"
#include "importer/ui/FinestraTracciato.h"

class QTabBar;
class QTableWidget;

namespace orv {

class TWXLS : public FinestraTracciato {
  Q_OBJECT
 public:
  // The MIME type of a dragged sheet column: its number.
  static constexpr char TipoColonna[] = "application/x-orvilant-colonna-foglio";

  TWXLS(TDMMolvrade& dm, const QString& nomeFile, QWidget* parent = nullptr);
  ~TWXLS() override;

  QTableWidget* Griglia00 = nullptr;
  QTabBar* Tabs00 = nullptr;
  // The sheet column being dragged, -1 when none.
  int DragFrom = -1;
  // The fixed row and column and the cells' sizes, at the window's scale.
  void ResizeGrid();

 protected:
  bool eventFilter(QObject* oggetto, QEvent* evento) override;
  void DopoRegistrazione() override;
  void AdattaAllaScala() override;

 private:
  void FormShow();
  // Sheet `nfoglio`'s first rows (those the preview kept) into the grid.
  void FillGrid(int nfoglio);
  std::unique_ptr<CartellaXLS> Xls00;
  QPoint inizioTrascinamento_;
};

}  // namespace orv
