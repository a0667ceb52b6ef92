#pragma once
// The document card on screen: it only shows the state of its rules (SchedaDocumento) and
// hands them the user's clicks and typing.
#include <QWidget>

#include "documents/card/SchedaDocumento.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace orv {

class DataSetModel;

class TWDocumento_RK : public QWidget, public VistaScheda {
  Q_OBJECT
 public:
  explicit TWDocumento_RK(SchedaDocumento& scheda, QWidget* parent = nullptr);
  ~TWDocumento_RK() override;

  // VistaScheda
  void Mostra() override;
  void Aggiorna() override;
  void Chiudi() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  SchedaDocumento& scheda_;
  QLabel* progressivo_ = nullptr;
  QLabel* etichettaNumero_ = nullptr;
  QLineEdit* EdNumero = nullptr;
  QLineEdit* EdSuffisso = nullptr;
  QLabel* etichettaData_ = nullptr;
  QLabel* etichettaSecondaData_ = nullptr;
  QGroupBox* intestatario_ = nullptr;
  QTabWidget* Paginatore = nullptr;
  QTableView* GrigliaDocumento = nullptr;
  DataSetModel* modelloRighe_ = nullptr;
  QLabel* LabelSelezionate = nullptr;
  QPushButton* BSalva = nullptr;
  QPushButton* BAnnulla = nullptr;
  QPushButton* BloccaSblocca = nullptr;
  QPushButton* BStampa = nullptr;
  QPushButton* BExportXLS = nullptr;
  QList<QFrame*> fuoriFido_;
  bool chiusuraDaRegole_ = false;
};

// The documents' windows for the lifecycle's factory: each card's rules with this window.
void RegistraSchedeDocumento(TDM_RK& dm);

}  // namespace orv
