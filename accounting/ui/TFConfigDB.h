#pragma once
// Configuration window of the accounting database ("Configurazione DB"): fields, "Test",
// "Conferma" and "Annulla" over ConfigDB.
#include <QDialog>

#include "accounting/core/ConnessioneLudrafin.h"
#include "core/ui/InterazioneFinestre.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv::contabilita {

class TFConfigDB : public QDialog {
  Q_OBJECT
 public:
  TFConfigDB(const QString& cartellaProgramma, const QString& fileConf, QWidget* parent = nullptr);

  ConfigDB& config() { return config_; }
  int TestOk() const { return config_.TestOk; }
  bool CanClose() const { return canClose_; }

  // Messages and questions go through here (the message dialog by default), so tests can answer.
  Interazione* interazione;

  QLineEdit* editDatabase() const { return database_; }
  QLineEdit* editUtente() const { return utente_; }
  QLineEdit* editPassword() const { return password_; }
  QLineEdit* editServer() const { return server_; }
  QLineEdit* editIstanza() const { return istanza_; }
  QPushButton* pulsanteTest() const { return test_; }
  QPushButton* pulsanteConferma() const { return conferma_; }
  QPushButton* pulsanteAnnulla() const { return annulla_; }

  // The test with messages; true when it passed.
  bool GoTestGui();
  // "Test": the test, and "Connessione ai database riuscita." when it passed.
  void Test();
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void campiAConfig();
  void configACampi();

  ConfigDB config_;
  InterazioneFinestre finestre_{this};
  bool canClose_ = false;
  QLineEdit* database_;
  QToolButton* sfoglia_;
  QLineEdit* utente_;
  QLineEdit* password_;
  QLineEdit* server_;
  QLineEdit* istanza_;
  QPushButton* test_;
  QPushButton* conferma_;
  QPushButton* annulla_;
};

// Start-up check: 0 when the program may go on. With a CFGDB.txt whose silent test passes the
// window is not shown; otherwise it is shown modally (through `mostra`, exec by default) and its
// last test result is the answer. A passed test saves section Ludrafin.
int ConfigDB_OK(const QString& cartellaProgramma,
                const std::function<void(TFConfigDB&)>& mostra = {});

}  // namespace orv::contabilita
