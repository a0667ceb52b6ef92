#pragma once
// The importer's main window: the logo (a drop target for another file), the preview of the
// identified list with its five editable texts, and the progress strip of the import. The flow
// itself is ImportazioneMolvrade's; the window shows it and hands it the user's edits.
#include <QTimer>
#include <QWidget>

#include "importer/ImportazioneMolvrade.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orv {

class TWMolvrade : public QWidget, public VistaMolvrade {
  Q_OBJECT
 public:
  // The class name a second copy asks to come forward.
  static constexpr char ClasseFinestra[] = "TWMolvrade";

  explicit TWMolvrade(ImportazioneMolvrade& importazione, QWidget* parent = nullptr);
  ~TWMolvrade() override;

  // 1 start, 2 preview, 3 import.
  void VisualizzaElementi(int stato);
  int Stato() const { return stato_; }
  void Anteprima(int cosa);
  void CloseAnteprima();
  // A drop on the logo: the first file or folder only.
  void AcceptFiles(const QStringList& nomi);
  void BImportaClick();
  void BAnnullaClick();
  // 0, or 1 when an import failed (the program's exit code).
  int CodiceUscita() const { return codiceUscita_; }
  const EsitoImportazione& UltimoEsito() const { return esito_; }
  // What a finished import tells the user before the window closes.
  static QString TestoEsito(const EsitoImportazione& e);

  // VistaMolvrade
  void Importazione() override;
  void Avanzamento(int massimo, int posizione, const QString& etichetta) override;

  QLabel* Immagine1 = nullptr;
  QWidget* PannelloAnteprima = nullptr;
  QGroupBox* GAnteprima = nullptr;
  QLineEdit *EdFormato = nullptr, *EdGruppo = nullptr, *EdSigla = nullptr, *EdRs = nullptr,
            *EdData = nullptr;
  QWidget* PAvanzamento = nullptr;
  QProgressBar* PB = nullptr;
  QPushButton *BImporta = nullptr, *BAnnulla = nullptr;
  QTimer Timer1;

 protected:
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* oggetto, QEvent* evento) override;

 private:
  void FormShow();
  void Timer1Timer();
  void mostraAnteprima();
  void importa(int cosa);

  ImportazioneMolvrade& imp_;
  bool mostrata_ = false;
  int stato_ = 0;
  int tagTimer_ = 0;
  int codiceUscita_ = 0;
  EsitoImportazione esito_;
};

}  // namespace orv
