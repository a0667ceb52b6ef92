#pragma once
// "Impostazioni di stampa (selezione multipla di documenti)": the options, printer, copies and
// the dating of never-printed documents for a selection printed or e-mailed in one go; the
// rules are AnteprimaStampaMultipla's. Modal; it frees its document data module when it goes.
#include <QDialog>
#include <QHash>
#include <QList>
#include <memory>

#include "core/stampa/AnteprimaStampaMultipla.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv {

class CampiLegati;
class IDocumentoDM;
class TDM_RK;

class TWAnteprimaStampaMultipla_RK : public QDialog {
  Q_OBJECT
 public:
  TWAnteprimaStampaMultipla_RK(TDM_RK& dm, std::unique_ptr<IDocumentoDM> DBDoc,
                               QStringList Lista_A, QWidget* parent = nullptr);
  ~TWAnteprimaStampaMultipla_RK() override;

  AnteprimaStampaMultipla& regole() { return *regole_; }
  // The tool bar's button of that number (0, 2, 3, 4).
  QPushButton* pulsante(int numero) const { return pulsanti_.value(numero); }
  QRadioButton* OpzioneImpostaData() const { return impostaData_; }
  QRadioButton* OpzioneDataCreazione() const { return dataCreazione_; }
  QDateEdit* CampoData() const { return data_; }
  QComboBox* ListaStampanti() const { return stampanti_; }
  QLineEdit* CampoCopie() const { return copie_; }

  void Premi(int numero);

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  std::unique_ptr<AnteprimaStampaMultipla> regole_;
  CampiLegati* legami_ = nullptr;
  QWidget* barra_ = nullptr;
  QHash<int, QPushButton*> pulsanti_;
  QList<QPushButton*> ordineBarra_;
  QRadioButton* impostaData_ = nullptr;
  QRadioButton* dataCreazione_ = nullptr;
  QDateEdit* data_ = nullptr;
  QComboBox* stampanti_ = nullptr;
  QLineEdit* copie_ = nullptr;
};

}  // namespace orv
