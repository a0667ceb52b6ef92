#pragma once
// The cash first note's list frame ("FramePN"), shown by the frame host under code 80: the
// period, year, kind and cash filters, the grid of the period's rows with the balance rows, and
// the pop-up menu of row commands, grid layouts, print, export and the transfer to the
// accounting program. The rules are the first note's engine (BrogliaccioPN).
#include <QWidget>

#include "finance/primanota/BrogliaccioPN.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;

namespace orv {

class GrigliaOrv;
class ModelloTitoli;
class TDM_RK;

class TFramePN_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TFramePN_RK(TDM_RK& dm, QWidget* parent = nullptr);

  // The combos filled, the current period chosen, the layout restored, the query run.
  void InitFrame();
  // The query of the filters shown (asking first to clear the grid's own filters).
  void BQueryClick();
  // The pop-up menu's commands by Tag: 0 new, 1 change, 2 delete, 4 lock/unlock, 5 print,
  // 6 recreate the period's rows.
  void Nuovadistinta1Click(int tag);
  void EsportasufoglioExcel1Click(const QString& file = QString());

  BrogliaccioPN& motore() { return pn_; }
  GrigliaOrv* griglia() const { return griglia_; }
  QComboBox* CBPeriodo() const { return periodo_; }
  QComboBox* CBAnno() const { return anno_; }
  QToolButton* cxTipiDoc() const { return tipi_; }
  QCheckBox* cbSoloCassa() const { return soloCassa_; }
  QPushButton* BQuery() const { return query_; }
  // The grid's pop-up menu, its entries made ready for the current row.
  QMenu* PopPN();
  // Places TPN on the grid's row (of the model) as a click does.
  void VaiARiga(int riga);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void filtriNelMotore();
  void aggiornaTestoTipi();
  void ricarica();
  // The columns hidden and placed as the list shows them.
  void colonne();

  TDM_RK& dm_;
  BrogliaccioPN pn_;
  QComboBox* periodo_ = nullptr;
  QComboBox* anno_ = nullptr;
  QToolButton* tipi_ = nullptr;
  QMenu* menuTipi_ = nullptr;
  QCheckBox* soloCassa_ = nullptr;
  QPushButton* query_ = nullptr;
  GrigliaOrv* griglia_ = nullptr;
  ModelloTitoli* modello_ = nullptr;
  QMenu* pop_ = nullptr;
  QAction *modifica_ = nullptr, *cancella_ = nullptr, *blocca_ = nullptr, *stampa_ = nullptr,
          *apri_ = nullptr, *posizionati_ = nullptr, *trasferisci_ = nullptr;
};

// Registers the frame under code 80 with the frame host.
void RegistraFramePN(TDM_RK& dm);

}  // namespace orv
