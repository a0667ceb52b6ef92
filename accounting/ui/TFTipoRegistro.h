#pragma once
// "Scelta CAUSALE": the date, document and causal of a new registration.
#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace orv::contabilita {

class TDM;

class TFTipoRegistro : public QDialog {
  Q_OBJECT
 public:
  explicit TFTipoRegistro(TDM& dm, QWidget* parent = nullptr);

  int Causale = 0;
  QDate DataRegistrazione;

  QDateEdit* EData;
  QLineEdit *EDataDoc, *ENumDoc, *ENumProt;
  QRadioButton *Lire, *Euro;
  QComboBox* ECausale;
  QCheckBox* IvaMesePrecedente;

  // The document date typed (dd/mm/yyyy); invalid when blank.
  QDate DataDocumento() const;
  QString Valuta() const;
  void CausaleCambiata();
  void BitBtn1Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  int causaleScelta() const;
  TDM& dm_;
};

}  // namespace orv::contabilita
