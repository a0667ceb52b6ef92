#pragma once
// The windows of the tax communications and the VAT checks: the quarterly settlement window and
// its module frames over the windowless model, the interval dialogs and the list window of the
// invoice-data and cross-border communications, and the main menu's handlers.
#include <QDialog>
#include <QHash>
#include <memory>

#include "accounting/books/tax/DatiFattura.h"
#include "accounting/books/tax/LiquidazioneTrimestrale.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace orv {
class DataSetModel;
class GrigliaOrv;
}  // namespace orv

namespace orv::contabilita {

class TDM;
class TFLudrafin;

// One VP module.
class TFrameLiquidazionePeriodicaTrimestrale : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameLiquidazionePeriodicaTrimestrale(QWidget* parent = nullptr);
  QLabel* lblPeriodo;
  QCheckBox *edtSubfornitura, *edtOperazioniStraordinarie;
  QComboBox *edtEventiEccezionali, *edtMetodo;
  QHash<QString, QLineEdit*> Importi;  // by XML element name
};

class TFLiquidazionePeriodicaTrimestrale : public QDialog {
  Q_OBJECT
 public:
  TFLiquidazionePeriodicaTrimestrale(TDM& dm, LiquidazioneTrimestrale& modello, QWidget* parent = nullptr);

  QTabWidget* Pagine;
  QLineEdit *edtAnnoImposta, *edtCodiceFiscale, *edtPartitaIVA, *edtPIVAControllante, *edtUltimoMese;
  QCheckBox* edtLiquidazioneGruppo;
  QLineEdit* edtCFDichiarante;
  QComboBox* edtCodiceCaricaDichiarante;
  QLineEdit* edtCodiceFiscaleSocieta;
  QCheckBox* edtFirmaDichiarazione;
  QLineEdit *edtFirma1, *edtCFIntermediario;
  QDateEdit* edtDataImpegno;
  QCheckBox* edtFirmaIntermediario;
  QLineEdit* edtFirma2;
  QRadioButton *edtImpegnoPresentazione1, *edtImpegnoPresentazione2;
  QPushButton *OK, *Annulla;
  TFrameLiquidazionePeriodicaTrimestrale* Frame[3];

  // "OK": the codes and the schema checked (the window stays open on a refusal), the settings
  // stored, the communication written; its path, or empty.
  void BitBtn1Click();
  const QString& FileScritto() const { return fileScritto_; }

 private:
  void leggiFrontespizio();
  void rinfresca();
  TDM& dm_;
  LiquidazioneTrimestrale& l_;
  QString fileScritto_;
  bool rinfrescando_ = false;
};

// "Scelta intervallo" of the invoice-data and cross-border communications.
class TFIntSpesometro2017 : public QDialog {
  Q_OBJECT
 public:
  TFIntSpesometro2017(Comunicazione c, const QString& anno, const QDate& oggi, QWidget* parent = nullptr);
  QComboBox* ComboBox1;
  QPushButton *OK, *Annulla;
};

class TFSpesometro2017 : public QDialog {
  Q_OBJECT
 public:
  TFSpesometro2017(TDM& dm, Comunicazione c, const PeriodoScelto& p, int Intervallo, QWidget* parent = nullptr);
  ~TFSpesometro2017() override;

  ElencoDatiFattura& Dati() { return *dati_; }
  GrigliaOrv* Griglia;
  QPushButton *BtnXML, *BtnCancel, *BtnSalva, *BtnApri, *BtnEspandi, *BtnCollassa;
  QPushButton *BtnImporta, *BtnInserisci, *BtnCancella;

  void BitBtn1Click();   // XML
  void cxButton1Click(); // Salva
  void cxButton2Click(); // Apri
  void Importa();        // "Importa dalla contabilità"
  void CancellaRiga();
  void ScegliConto();    // the account picker of the current row
  void Modificapartitario1Click();
  // The list row under the grid's current cell (-1: none).
  int RigaCorrente() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void mostra();
  TDM& dm_;
  std::unique_ptr<ElencoDatiFattura> dati_;
  std::unique_ptr<DataSetModel> modello_;
  class Vista;
  Vista* vista_;
  bool aperta_ = false;
};

// "Modello IVP18", "Spesometro 2017", "Esterometro 2020" (each enabled by its year) and the
// three VAT checks of "Servizi".
void RegistraComunicazioni(TFLudrafin& f);

}  // namespace orv::contabilita
