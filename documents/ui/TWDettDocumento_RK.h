#pragma once
// The row detail window: one row of the card's rows table edited field by field, modal. It
// only shows DettaglioRiga and hands it the user's typing and clicks.
#include <QDialog>
#include <QMap>
#include <memory>

#include "documents/card/DettaglioRiga.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orv {

class TDM_RK;
class TDMDocumento_RK;

class TWDettDocumento_RK : public QDialog {
  Q_OBJECT
 public:
  TWDettDocumento_RK(TDM_RK& dm, QWidget* parent = nullptr);
  ~TWDettDocumento_RK() override;

  // InitDettaglio: bound to the card's data module and its current row; `modificabile` is
  // the card's rows' AutoEdit.
  void InitDettaglio(TDMDocumento_RK& DBDoc, bool modificabile);
  DettaglioRiga* regole() const { return regole_.get(); }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* oggetto, QEvent* evento) override;
  void reject() override;

 private:
  void Aggiorna();
  void Segna(const QString& editor, bool errore);
  void Salva();
  // The account editor with its three buttons.
  QWidget* PulsantiConto(QLineEdit* editor);

  TDM_RK& dm_;
  std::unique_ptr<DettaglioRiga> regole_;
  QMap<QString, QLineEdit*> editori_;
  QPlainTextEdit* descrizione_ = nullptr;
  QMap<QString, QCheckBox*> flag_;
  QPushButton* BSalva2 = nullptr;
  QPushButton* BTraduzione = nullptr;
  QWidget* evasa_ = nullptr;
  QGroupBox* PStorico = nullptr;
  QWidget* storico_ = nullptr;
  // The history frame, made on the first opening of the panel.
  QWidget* FMovMag = nullptr;
};

}  // namespace orv
