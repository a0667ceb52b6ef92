#pragma once
// The order fulfilment frame (window code 43, the subject's and the item's order pages): the
// filter panel, the grid of order rows with the assignment typed in "Assegnata" or toggled on
// the tick, their colours and icons, the popup of row commands, and the creation of the
// fulfilling documents. The rules are the engine's (finance/evasione).
#include <QWidget>

#include "finance/evasione/EvasioneOrdini.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QMenu;
class QPushButton;

namespace orv {

class GrigliaOrv;
class TDM_RK;

class TFrameEvasioneOrdini_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameEvasioneOrdini_RK(TDM_RK& dm, QWidget* parent = nullptr);
  ~TFrameEvasioneOrdini_RK() override;

  // The only entry point: the array; runs the query before it returns.
  void InitFrame(const QVariant& parametri);
  void BQueryClick();
  void BCreaDocumentiClick();

  EvasioneOrdini& evasione() { return ev_; }
  GrigliaOrv* griglia() const { return griglia_; }
  QMenu* popup() const { return popup_; }
  QPushButton* bottoneCrea() const { return crea_; }
  // Hidden: recomputes the availability of the current row's item.
  QPushButton* button1() const { return button1_; }
  QComboBox* tipoScelto() const { return tipo_; }
  QListWidget* listaDoc() const { return lista_; }
  // The popup as it opens on the current row.
  void PreparaMenu();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void AggiornaBottone();
  bool VaiA(const QModelIndex& cellaVista);
  void Esito(bool fatto, const QString& errore);

  TDM_RK& dm_;
  EvasioneOrdini ev_;
  QListWidget* lista_ = nullptr;
  QCheckBox *evasi_ = nullptr, *inevasi_ = nullptr, *parziali_ = nullptr, *separa_ = nullptr;
  QComboBox *periodo1_ = nullptr, *anno1_ = nullptr, *periodo2_ = nullptr, *anno2_ = nullptr;
  QComboBox* tipo_ = nullptr;
  QPushButton* crea_ = nullptr;
  QPushButton* button1_ = nullptr;
  GrigliaOrv* griglia_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* perQuantita_ = nullptr;
  int rifiutateViste_ = 0;
};

void RegistraFinestreEvasione(TDM_RK& dm);

}  // namespace orv
