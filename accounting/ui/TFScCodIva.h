#pragma once
// The card of one VAT code ("Scheda Codice Iva"), on the current row of the list's query, and
// the company header window.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace orv {
class DataSet;
}

namespace orv::contabilita {

class TDM;
struct IntestazioneDitta;

class TFScCodIva : public QDialog {
  Q_OBJECT
 public:
  explicit TFScCodIva(DataSet& riga, QWidget* parent = nullptr);

  QLineEdit *CODICEIVA, *DESCRIZION, *DESCBREVE;
  QDoubleSpinBox *IVA, *DEDUZIONE;
  QCheckBox *ACCORPA, *FCI;
  QComboBox *NATURAPA, *ESIG;

  // "OK": the row takes the controls and is posted; "&Annulla" cancels the edit.
  void Conferma();
  void Annulla();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  DataSet& riga_;
};

class TFIntestazione : public QDialog {
  Q_OBJECT
 public:
  // `campi`: the main window's fields, changed on OK only.
  TFIntestazione(TDM& dm, IntestazioneDitta& campi, QWidget* parent = nullptr);

  QLineEdit *Ragione, *Indirizzo, *CAP, *Citta, *Provincia, *PartitaIVA, *CodiceFiscale;
  void BitBtn1Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TDM& dm_;
  IntestazioneDitta& campi_;
};

}  // namespace orv::contabilita
