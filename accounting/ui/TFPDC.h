#pragma once
// The chart of accounts window ("Piano dei CONTI"), in browse or picker mode, its three detail
// dialogs and the three account pickers. The rules are PianoDeiConti's.
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QList>

#include "accounting/books/accounts/PianoDeiConti.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv::contabilita {

class TDM;

// The dialog of one chart row; the three levels are its subclasses.
class TADettaglioPdc : public QDialog {
  Q_OBJECT
 public:
  QString Conto, SottoConto, Partitario, Descr, CEPP, Eccedenza, OldEccedenza, PartitaIva, CodiceFiscale;

  QLineEdit* Codice;  // the dialog's own code: read-only on an edit
  QLineEdit* EDescr;
  QComboBox *GruppoD, *GruppoA;
  QButtonGroup* Scelta = nullptr;  // "Tipo" of an account, "Eccedenza" of a sub-account
  QHash<QString, QLineEdit*> Altri;  // further sub-ledger columns, by column name
  QLineEdit *EPartitaIva = nullptr, *ECodiceFiscale = nullptr;

  // "OK": the row stored, or the level's message with the dialog open.
  void BitBtn1Click();

 protected:
  TADettaglioPdc(TDM& dm, int livello, const QString& titolo, QWidget* parent);
  void showEvent(QShowEvent* e) override;
  // F12 in a group list clears the choice.
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QString& proprio();
  TDM& dm_;
  int livello_;
  bool nuovo_ = true;
  DatiConto dati_;
};

class TADettConto : public TADettaglioPdc {
  Q_OBJECT
 public:
  explicit TADettConto(TDM& dm, QWidget* parent = nullptr);
};
class TADettSottoConto : public TADettaglioPdc {
  Q_OBJECT
 public:
  explicit TADettSottoConto(TDM& dm, QWidget* parent = nullptr);
};
class TADettPartitario : public TADettaglioPdc {
  Q_OBJECT
 public:
  explicit TADettPartitario(TDM& dm, QWidget* parent = nullptr);
};

class TFPDC : public QDialog {
  Q_OBJECT
 public:
  TFPDC(TDM& dm, QString cartellaImpostazioni = {}, QWidget* parent = nullptr);

  bool Modal = false;
  QString Conto, SottoConto, Partitario, CSP, Descr, PartitaIva, CodiceFiscale, Ricerca;

  QLineEdit* ComboEdit1;
  QListWidget* ListBox1;
  QTreeWidget* TreeView1;
  QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6, *cxButton1;

  QString ExtractData(const QString& csp, const QString& Field) const;
  void Carica(QTreeWidgetItem* item);  // a branch, on double-click
  void BitBtn1Click();                 // Nuovo
  void BitBtn2Click();                 // Modifica
  void BitBtn3Click();                 // Cancella
  void BitBtn4Click();                 // OK (picker)
  void BitBtn5Click();                 // Stampa
  void BitBtn6Click();                 // Partite aperte
  void cxButton1Click();               // Movimentati
  void Cerca();
  void Posiziona(int riga);
  // The dialogs are made through this, so that tests can fill them before they show.
  std::function<int(TADettaglioPdc&)> MostraDettaglio;

  const NodoPdc* Nodo(QTreeWidgetItem* item) const;
  QTreeWidgetItem* Trova(QTreeWidgetItem* padre, const QString& testo) const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QTreeWidgetItem* aggiungi(QTreeWidgetItem* padre, const NodoPdc& n);
  void togliFigli(QTreeWidgetItem* item);
  TDM& dm_;
  PianoDeiConti pdc_;
  QString cartellaImpostazioni_;
  QHash<QTreeWidgetItem*, NodoPdc> nodi_;
};

// TFSelPart, TFSelContoPatrimoniale, TFSelContoEconomico: one list, incremental search.
class TFSelConto : public QDialog {
  Q_OBJECT
 public:
  QString CSP, Descr;
  QString Chiave;
  QTableWidget* Griglia;
  QPushButton *PanelCodice, *PanelDescr, *OK;
  QLabel* LConto = nullptr;

  void OrdinaPer(bool perCodice);
  void TastoPremuto(const QString& carattere);
  void BitBtn1Click();
  // Chiave is emptied when more than a second passed since the last key.
  void Azzera();
  QElapsedTimer UltimaDigit;

 protected:
  TFSelConto(TDM& dm, int tipo, QWidget* parent);
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void riempi();
  TDM& dm_;
  int tipo_;  // 0 sub-ledgers, 1 balance sheet, 2 income statement
  bool perCodice_ = true;
  QList<std::pair<QString, QString>> righe_;
};

class TFSelPart : public TFSelConto {
  Q_OBJECT
 public:
  explicit TFSelPart(TDM& dm, QWidget* parent = nullptr) : TFSelConto(dm, 0, parent) {}
};
class TFSelContoPatrimoniale : public TFSelConto {
  Q_OBJECT
 public:
  explicit TFSelContoPatrimoniale(TDM& dm, QWidget* parent = nullptr) : TFSelConto(dm, 1, parent) {}
};
class TFSelContoEconomico : public TFSelConto {
  Q_OBJECT
 public:
  explicit TFSelContoEconomico(TDM& dm, QWidget* parent = nullptr) : TFSelConto(dm, 2, parent) {}
};

}  // namespace orv::contabilita
