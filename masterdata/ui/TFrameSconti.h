#pragma once
// The discounts frame of the frame host (kinds 160-162): the rows of SCONTI edited in memory on
// the page "MODALITA' INSERIMENTO", their pivot on "MODALITA' VISUALIZZAZIONE PIVOT", and the
// bar that locks, cancels and saves. The rules are Sconti's.
#include <QWidget>

#include "core/ui/TWRicarichi_RK.h"
#include "masterdata/prices/Sconti.h"

class QMenu;
class QTabWidget;
class QTableView;
class QToolButton;

namespace orv {

class ColonneDataSet;

class TFrameSconti : public QWidget, public IFrameModifiche {
  Q_OBJECT
 public:
  explicit TFrameSconti(TDM_RK& dm, QWidget* parent = nullptr);

  Sconti& sconti() { return sconti_; }
  void InitFrame(const QString& catmerc, const QString& famsco);

  QTableView* GrigliaSconti() const { return griglia_; }
  QTableView* GPivot() const { return pivot_; }
  QTabWidget* RaccoglitorePagine() const { return pagine_; }
  QToolButton* BloccaSblocca() const { return blocca_; }
  QToolButton* BSalva() const { return salva_; }
  QToolButton* BAnnulla() const { return annulla_; }
  // The grid's popup as it shows for the current row (nullptr while locked).
  QMenu* PopSconti();
  QMenu* PopSconti2() const { return menuPivot_; }

  bool ModifichePendenti() const override { return sconti_.ModifichePendenti(); }
  bool SalvaModifiche() override;
  void AnnullaModifiche() override;

 private:
  void Aggiorna();
  void Comando(const QString& caption);

  TDM_RK& dm_;
  Sconti sconti_;
  PivotSconti modelloPivot_;
  ColonneDataSet* modello_ = nullptr;
  QTabWidget* pagine_ = nullptr;
  QTableView* griglia_ = nullptr;
  QTableView* pivot_ = nullptr;
  QToolButton *blocca_ = nullptr, *salva_ = nullptr, *annulla_ = nullptr;
  QMenu* menu_ = nullptr;
  QMenu* menuPivot_ = nullptr;
};

void RegistraFrameSconti(TDM_RK& dm);

}  // namespace orv
