#pragma once
// The reorder frame of the frame host (kind 44, "FrameRiordini"): the open order rows of the
// short items with the proposals among them, the "Riordina" column the user fills, the popup
// and the button that makes the supplier orders. The rules are Riordini's.
#include <QWidget>

#include "masterdata/prices/Riordini.h"

class QMenu;
class QPushButton;
class QTableView;

namespace orv {

class ColonneDataSet;

class TFrameRiordini_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameRiordini_RK(TDM_RK& dm, QWidget* parent = nullptr);

  Riordini& riordini() { return riordini_; }
  // Applies the look and runs the computation.
  void InitFrame();

  QTableView* GrigliaDocumenti() const { return griglia_; }
  QMenu* Menu() const { return menu_; }
  QPushButton* BCreaOrdini() const { return crea_; }
  // The popup's entry of that caption (the two supplier entries by their own captions).
  bool Comando(const QString& caption);
  // The orders the last "CREA ORDINI A FORNITORE" made.
  const QList<OrdineCreato>& Ordini() const { return ordini_; }

 private:
  TDM_RK& dm_;
  Riordini riordini_;
  ColonneDataSet* modello_ = nullptr;
  QTableView* griglia_ = nullptr;
  QMenu* menu_ = nullptr;
  QPushButton* crea_ = nullptr;
  QList<OrdineCreato> ordini_;
};

void RegistraFrameRiordini(TDM_RK& dm);

}  // namespace orv
