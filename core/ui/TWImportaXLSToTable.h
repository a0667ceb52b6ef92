#pragma once
// "Importazione guidata da tabella XLS": the rules of a sheet import shown beside the sheet;
// ImportazioneFoglio builds, keeps and runs them. Modeless, freed when closed.
#include <QDialog>

#include "core/amministrazione/ImportazioneFoglio.h"
#include "platform/Excel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orv {

class TDM_RK;

class TWImportaXLSToTable : public QDialog {
  Q_OBJECT
 public:
  explicit TWImportaXLSToTable(TDM_RK& dm, QWidget* parent = nullptr);

  QString Tabella;
  QString NomeFile;
  QString FileConfigurazione;
  bool Configurazione_Modificata = false;

  bool CaricaDati();
  void SalvaConfigurazione(const QString& nf);
  bool CaricaConfigurazione(const QString& nf);
  void ApplicaCampiFasulli();
  // The run; its outcome is told to the user as well.
  EsitoImportazioneFoglio Importa();

  ConfigurazioneFoglio& configurazione() { return configurazione_; }
  QTableWidget* regole() const { return griglia_; }
  QCheckBox* azzera() const { return azzera_; }
  QLineEdit* chiavi() const { return chiavi_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void mostraRegole();
  void leggiRegole();

  TDM_RK& dm_;
  CartellaExcel foglio_;
  ConfigurazioneFoglio configurazione_;
  QTableWidget* griglia_ = nullptr;
  QCheckBox* azzera_ = nullptr;
  QLineEdit* chiavi_ = nullptr;
  QPushButton* importa_ = nullptr;
  bool caricamento_ = false;
  bool mostrata_ = false;
};

}  // namespace orv
