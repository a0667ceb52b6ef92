#pragma once
// "Dettaglio pagamenti/riscossioni per scadenza": the payments of one deadline over the
// payments engine. The grid's pop-up inserts, edits and deletes; save and cancel post or
// cancel the row; a negative amount is drawn red with yellow text.
#include <QWidget>
#include <memory>

#include "finance/pagamenti/InsePagRisc.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace orv {

class DataSetModel;
class GrigliaOrv;
class TDM_RK;

class TWInsePagRisc : public QWidget {
  Q_OBJECT
 public:
  static constexpr char CaptionDesign[] = "Dettaglio pagamenti/riscossioni per scadenza";

  explicit TWInsePagRisc(TDM_RK& dm, QWidget* parent = nullptr);
  ~TWInsePagRisc() override;

  InsePagRisc& motore() { return *motore_; }
  // The caller's deadline record (not owned), before the window is shown.
  void setScadenza(DataSet* scadenza) { motore_->TScadenzaLocal = scadenza; }
  void Popola();
  void ApriTesta();  // the deadline head panel, collapsed at first

  // The pop-up's commands, by the menu entries' tags.
  void Inserisci();
  void Modifica();
  void Cancella();
  void ApriDocumentoCollegato();
  // Save and cancel: the detail editors into the row, then the post; false when refused (the
  // reason was shown and the row stays in edit).
  bool Salva();
  void Annulla();

  GrigliaOrv* griglia() const { return griglia_; }
  QMenu* menu() const { return menu_; }
  QLineEdit* editorImporto() const { return importo_; }
  QDateEdit* editorData() const { return data_; }
  QComboBox* editorConto() const { return conto_; }
  QPushButton* bottoneSalva() const { return salva_; }
  QPushButton* bottoneAnnulla() const { return annulla_; }
  QGroupBox* testa() const { return testa_; }

  // The cell colours of an amount: red with yellow text below 0, none otherwise.
  static bool ImportoInRosso(const QVariant& valore);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void Aggiorna();  // editors from the current row; buttons by the state
  bool InModifica() const;

  TDM_RK& dm_;
  std::unique_ptr<InsePagRisc> motore_;
  bool popolato_ = false;
  GrigliaOrv* griglia_ = nullptr;
  DataSetModel* modello_ = nullptr;
  QMenu* menu_ = nullptr;
  QDateEdit* data_ = nullptr;
  QLineEdit* descr_[3] = {};
  QLineEdit* importo_ = nullptr;
  QLineEdit* spese_ = nullptr;
  QComboBox* conto_ = nullptr;
  QButtonGroup* operazione_ = nullptr;
  QWidget* operazioni_ = nullptr;
  QLabel* provvigione_ = nullptr;
  QLabel* liquidazione_ = nullptr;
  QGroupBox* testa_ = nullptr;
  QLabel* testaTesto_ = nullptr;
  QPushButton* salva_ = nullptr;
  QPushButton* annulla_ = nullptr;
};

}  // namespace orv
