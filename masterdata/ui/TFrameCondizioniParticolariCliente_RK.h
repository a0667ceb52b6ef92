#pragma once
// The special conditions of a customer or job on screen: the three lists of
// CondizioniParticolari in their panels, each grid a drop target (blocked and automatic items)
// with its pop-up menu of commands, expired and deleted rows in yellow on red. The subject card
// hands in the conditions it saves; the job card lets the frame own its own.
#include <QWidget>
#include <array>
#include <memory>

#include "masterdata/services/CondizioniParticolari.h"

class QMenu;
class QTableView;

namespace orv {

class ColonneDataSet;
class TDM_RK;

class TFrameCondizioniParticolariCliente_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameCondizioniParticolariCliente_RK(TDM_RK& dm, QWidget* parent = nullptr);
  ~TFrameCondizioniParticolariCliente_RK() override;

  // The frame's own conditions of the customer (job 0) or of the job.
  void InitFrame(qint64 cliente, qint64 cantiere);
  // The conditions a card holds (already initialised).
  void InitFrame(CondizioniParticolari& condizioni);
  bool Salva(QString* errore = nullptr);

  CondizioniParticolari* condizioni() const { return c_; }
  QTableView* Griglia(CondizioniParticolari::Lista l) const { return griglie_[l]; }
  // The pop-up menu of a list, its entries enabled as now.
  QMenu* Menu(CondizioniParticolari::Lista l);

 private:
  void Costruisci();

  TDM_RK& dm_;
  std::unique_ptr<CondizioniParticolari> propria_;
  CondizioniParticolari* c_ = nullptr;
  std::array<QTableView*, 3> griglie_{};
  std::array<ColonneDataSet*, 3> modelli_{};
  std::array<QMenu*, 3> menu_{};
};

}  // namespace orv
