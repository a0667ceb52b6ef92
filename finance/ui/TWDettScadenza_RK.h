#pragma once
// The deadline card: one SCADENZE row shown for editing, or a new manual deadline, over the
// card's engine. "Salva ed esci" posts the row, which is written by key.
#include <QWidget>

#include "finance/scadenze/DettScadenza.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace orv {

class TDM_RK;

class TWDettScadenza_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TWDettScadenza_RK(TDM_RK& dm, QWidget* parent = nullptr);

  DettScadenza& scheda() { return scheda_; }
  // FormShow: the row loaded or made, the editors filled; false when the deadline is unknown.
  bool Mostra();
  // "Salva ed esci": the editors into the row, then its post; false when refused (the reason
  // shown, the card stays open).
  bool SalvaEdEsci();

  QCheckBox* attiva() const { return attiva_; }
  QCheckBox* passiva() const { return passiva_; }
  QLineEdit* importo() const { return importo_; }
  QLineEdit* descrizione() const { return desc_[0]; }
  QComboBox* modalita() const { return modo_; }
  QComboBox* riba() const { return riba_; }
  QPushButton* bottoneSalva() const { return salva_; }

 private:
  void AdeguaCB();
  void Riempi();

  TDM_RK& dm_;
  DettScadenza scheda_;
  QCheckBox* attiva_ = nullptr;
  QCheckBox* passiva_ = nullptr;
  QCheckBox* fissata_ = nullptr;
  QComboBox* riba_ = nullptr;
  QComboBox* modo_ = nullptr;
  QDateEdit* creazione_ = nullptr;
  QDateEdit* data_ = nullptr;
  QLineEdit* desc_[3] = {};
  QLineEdit* importo_ = nullptr;
  QLineEdit* ritenuta_ = nullptr;
  QLineEdit* ragsoc_ = nullptr;
  QPushButton* salva_ = nullptr;
};

}  // namespace orv
