#pragma once
// "Inserimento/Modifica registrazione": the rows of one registration in the data module's
// cached set, typed and checked before the caller stores them. The rules are
// SingolaRegistrazione's.
#include <QDialog>
#include <functional>
#include <optional>

#include "accounting/books/entry/RegoleRegistrazione.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orv::contabilita {

class TDM;

class TWSingolaReg : public QDialog {
  Q_OBJECT
 public:
  explicit TWSingolaReg(TDM& dm, QWidget* parent = nullptr);

  TestaRegistrazione Testa;  // Registrazione, Dataregistrazione, Anno, Causale, ... as set by the caller
  bool PanelEnter = false;

  QPushButton *BN, *BM, *BC, *BS, *BA;
  QTableWidget* Griglia;
  QLineEdit *ENReg, *EData, *ERiga, *EConto, *EDescrizione, *EDare, *EAvere, *EDataInizio, *EDataFine;
  QLabel *TotDare, *TotAvere;
  // The account picker: the code chosen for the box's text, nullopt when cancelled.
  std::function<std::optional<QString>(const QString&)> ScegliConto;

  TotaliRegistrazione CalcolaTotali() const;
  void BNClick();
  void BMClick();
  void BCClick();
  void BSClick();
  void BAClick();
  // Leaving the last box of a row: saves it and offers another one.
  void Panel16Enter();
  void ContoClick();

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void mostra();
  void caricaEditor();
  // Writes the boxes into the row; when one holds no value of its field's type, nothing is
  // written and the refusal names it.
  std::optional<Rifiuto> scriviEditor();
  void statoCambiato();
  TDM& dm_;
  bool chiudendo_ = false;
};

}  // namespace orv::contabilita
