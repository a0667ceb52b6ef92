#pragma once
// "Importazione documenti": a wholesaler's document files, or the received e-invoices (coding
// 100), listed with what was already imported, ticked and handed back (modal) or imported
// (coding 100). A thin window over ImportazioneDocumenti.
#include <QDialog>

#include "einvoice/ImportazioneDocumenti.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;

namespace orv {

class GrigliaOrv;
class TDM_RK;

class TWPrincImpoDoc : public QDialog {
  Q_OBJECT
 public:
  static constexpr int Si = 6, No = 7;

  explicit TWPrincImpoDoc(TDM_RK& dm, QWidget* parent = nullptr);
  ~TWPrincImpoDoc() override;

  // The coding's source; its result as ImportazioneDocumenti::InitGrossista.
  QString InitGrossista(const QString& codifica);
  ImportazioneDocumenti& motore() { return motore_; }

  // The read button.
  void BQueryClick();
  // The import button: closes with Yes, or imports the ticked received invoices (coding 100).
  void BImportaClick();

  GrigliaOrv* grigliaDocumenti() const { return documenti_; }
  GrigliaOrv* grigliaRighe() const { return righe_; }
  QMenu* menu() const { return menu_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void DoFormShow();
  void ModoFatture();
  void AggiornaBottone();
  void AggiornaRighe();
  void ApplicaFiltro();
  void SceltaCartella();
  void Esporta();
  void Importato(bool forza);

  TDM_RK& dm_;
  ImportazioneDocumenti motore_;
  bool FattoFormShow = false;
  QComboBox *CBTipoDoc = nullptr, *CBPeriodo = nullptr, *CBAnno = nullptr;
  QCheckBox *CKImportati = nullptr, *CKDaImportare = nullptr;
  QLineEdit* EdNumero = nullptr;
  QPushButton *BQuery = nullptr, *BImporta = nullptr, *BEsci = nullptr;
  QGroupBox *opzioni_ = nullptr, *opzioniFatture_ = nullptr;
  QLineEdit *EdCartella = nullptr, *EdTestate = nullptr, *EdDettagli = nullptr;
  QCheckBox *CKUsaDataEmiss = nullptr, *CKNoDettagli = nullptr;
  GrigliaOrv *documenti_ = nullptr, *righe_ = nullptr;
  QSortFilterProxyModel* righeDocumento_ = nullptr;
  QMenu* menu_ = nullptr;
};

// Registers the window as the import window SelezionaDocumentiDaImportare opens.
void RegistraFinestraImportaDoc(TDM_RK& dm);

}  // namespace orv
