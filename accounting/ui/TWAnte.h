#pragma once
// Text print preview and print settings. The preview shows the lines of a print in fixed pitch
// (the zoom is the point size) and sends them to a needle printer as raw bytes, to a printer
// driver, to a PDF or a text file, or into an Excel template. It frees itself when closed.
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "accounting/books/print/StampaTesto.h"

class QCheckBox;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTextEdit;

namespace orv {
class DataSet;
}

namespace orv::contabilita {

class TWAnte : public QWidget {
  Q_OBJECT
 public:
  // `cartellaImpostazioni`: where Ludrafin_Griglia.ini lives; `cartellaProgramma`: where bare
  // template names are found.
  TWAnte(QString cartellaImpostazioni, QString cartellaProgramma, QWidget* parent = nullptr);
  ~TWAnte() override;

  StampaTesto& Stampa() { return stampa_; }
  // The print's memory tables for the Excel export (not owned).
  void ImpostaTabelle(DataSet* righe, DataSet* testa);

  // Shows the lines; the preview then runs on its own.
  void Mostra();
  void ImpostaZoom(int punti);
  int Zoom() const;
  QTextEdit* testo() const { return testo_; }
  QPushButton* pulsanteExcel() const { return excel_; }

  // The lines a print dialog's choice asks for (all, or a page range).
  QStringList RigheScelte(const QPrinter& stampante) const;
  // "Stampante AD aghi" and "Altre stampanti" after the dialog; false with the reason.
  bool StampaAghi(const QPrinter& stampante, QString* errore = nullptr);
  bool StampaDriver(QPrinter& stampante);
  void ExcelTemplate();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  QString fileImpostazioni() const;
  void leggiPosizione();
  void scriviPosizione() const;
  void dialogoStampa(bool aghi);

  QString cartellaImpostazioni_, cartellaProgramma_;
  StampaTesto stampa_;
  QPointer<DataSet> righe_, testa_;
  QTextEdit* testo_;
  QSpinBox* zoom_;
  QPushButton* excel_;
};

class TFImpStampa : public QDialog {
  Q_OBJECT
 public:
  TFImpStampa(TDM& dm, TWAnte* WAnte, QWidget* parent = nullptr);

  TWAnte* WAnte;
  QSpinBox *P1, *P2, *P3, *P4, *P5;
  QCheckBox *P6, *P7, *P8, *P9, *Subtotali, *ContoSottoConto;

  // Copies the controls into the preview and the settings (memory only).
  void Conferma();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TDM& dm_;
};

}  // namespace orv::contabilita
