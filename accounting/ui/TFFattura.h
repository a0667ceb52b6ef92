#pragma once
// "Inserimento / Modifica DOCUMENTO IVA" and "Scrittura con CAUSALE": the VAT document and the
// guided entry, which prepare a new registration's rows for the single registration window.
// The rules are DocumentoIva's and ScritturaGuidata's.
#include <QDialog>
#include <functional>
#include <optional>

#include "accounting/books/entry/RegoleRegistrazione.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace orv::contabilita {

class TDM;

class TFFattura : public QDialog {
  Q_OBJECT
 public:
  TFFattura(TDM& dm, TestaRegistrazione& testa, QWidget* parent = nullptr);

  QLabel* Intestazione;
  QLineEdit *EPartitaIva, *ECodiceFiscale, *ERagioneSociale, *EConto, *EDataDoc, *ENumDoc, *ENumProt;
  QTableWidget* Righe;  // Imponibile, Operazione IVA, % IVA, IVA, % Non ded.
  QPushButton *NuovaRiga, *CancellaRiga;
  std::function<std::optional<QString>(const QString&)> ScegliConto;

  void AggiungiRigaIva();
  void Edit1Exit();  // VAT number or fiscal code left
  void Edit2Exit();  // account left
  void Edit2PropertiesButtonClick();
  void BitBtn1Click();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TestaDocumento testaDocumento() const;
  void mostraTesta(const TestaDocumento& d);
  TDM& dm_;
  TestaRegistrazione& t_;
  DocumentoIva doc_;
};

class TFWizard : public QDialog {
  Q_OBJECT
 public:
  TFWizard(TDM& dm, TestaRegistrazione& testa, QWidget* parent = nullptr);

  int Pagina = 1;
  QLineEdit* Descrizione;
  QTableWidget* Griglia;  // Conto, Dare, Avere
  QPushButton *Annulla, *Indietro, *Avanti, *Fine;
  ScegliConto Scegli;  // the pickers; by default TFSelContoPatrimoniale, TFSelContoEconomico, TFSelPart

  // Prepares the lines (pickers, sub-ledgers); false when a required account was not chosen.
  bool Prepara();
  void SettaBottoni();
  void ImpostaCella(int riga, int colonna, const QString& testo);
  void FineClick();
  ScritturaGuidata& Scrittura() { return scrittura_; }

 private:
  void mostra();
  TDM& dm_;
  TestaRegistrazione& t_;
  ScritturaGuidata scrittura_;
  QStackedWidget* pagine_;
  bool riempiendo_ = false;
};

}  // namespace orv::contabilita
