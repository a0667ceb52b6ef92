#pragma once
// The causals editor ("Causali") and the special-accounts configuration ("Configurazione
// CONTI"). The rules are EditoreCausali's and ContiSpeciali's.
#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

#include "accounting/books/entry/Causali.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace orv::contabilita {

class TDM;

// The account picker the windows open: the code chosen, nullopt when cancelled.
using SceltaContoPdc = std::function<std::optional<QString>(const QString& ricerca)>;
// The chart-of-accounts window as picker.
SceltaContoPdc PickerPianoDeiConti(TDM& dm, QWidget* padre);

class TFCausali : public QDialog {
  Q_OBJECT
 public:
  explicit TFCausali(TDM& dm, QWidget* parent = nullptr);

  QTabWidget* Pagine;
  QTableWidget *Lista, *Dettaglio;
  QPushButton *NuovaCausale, *CancellaCausale, *NuovaRiga, *CancellaRiga, *ContoDare, *ContoAvere, *BitBtn1;
  SceltaContoPdc ScegliConto;

  EditoreCausali& Editore() { return editore_; }
  // The list's row `riga` changed by the user: the causal takes the cells.
  void LeggiRiga(int riga);
  void BitBtn1Click();
  void ScegliLato(bool dare);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void mostraLista();
  void mostraDettaglio();
  int causaleCorrente() const;
  TDM& dm_;
  EditoreCausali editore_;
  bool riempiendo_ = false;
};

class TFConfigConti : public QDialog {
  Q_OBJECT
 public:
  explicit TFConfigConti(TDM& dm, QWidget* parent = nullptr);

  QHash<QString, QLineEdit*> Campi;  // by settings key
  QLineEdit* IvaDefault;
  QCheckBox* ProtocolloAutomatico;
  SceltaContoPdc ScegliConto;

  // "OK": every field into the memory settings (the caller saves them).
  void BitBtn1Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TDM& dm_;
};

}  // namespace orv::contabilita
