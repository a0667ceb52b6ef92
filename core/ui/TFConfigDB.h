#pragma once
// Connection-settings window "Configurazione DB": edits one connection section of CFGDB.txt,
// tests it against the server, creates the database and backs it up. Shown on its own by
// ConnettiDatabase when nothing else worked, or embedded in the configuration parameters window.
#include <QDialog>
#include <QSqlDatabase>
#include <QString>

#include "core/config/Connessioni.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv {

class TFConfigDB : public QDialog {
  Q_OBJECT
 public:
  // `cartellaProgramma` empty: the real program folder (default database, Archivio/).
  explicit TFConfigDB(QWidget* parent = nullptr, const QString& cartellaProgramma = QString());
  ~TFConfigDB() override;

  // Fills the fields from the section (falling back to Generale, then to fixed values), tests
  // them silently and enables saving only when the test worked.
  void PreShow(bool embedded, const QString& fileConfigurazione, const QString& sezione,
               const QString& fileDefault, const QString& nomeDriver);
  // Tries the window's settings on the server; the test connection is closed again before
  // returning. Not silent: failures are explained in a box titled "Connessione al server DB".
  bool Prova(bool silenzioso, bool crea);
  // gbak backup of the database `connessione` is set up for; tells the user how it went.
  bool Do_Backup(const QSqlDatabase& connessione);
  // The window's own test connection (set up by the last Prova).
  QSqlDatabase connessioneTest() const;

  // The button actions, callable as if clicked.
  void Test();
  void Salva();
  void Aggancia();
  void Crea();
  void Backup();

  QLineEdit* EdUtente() const { return edUtente_; }
  QLineEdit* EdPassword() const { return edPassword_; }
  QLineEdit* EdServer() const { return edServer_; }
  QLineEdit* EdIstanza() const { return edIstanza_; }
  QLineEdit* EdDatabase() const { return edDatabase_; }
  QPushButton* BtnTest() const { return btnTest_; }
  QPushButton* BtnSalva() const { return btnSalva_; }
  QPushButton* BtnEsci() const { return btnEsci_; }
  QPushButton* BtnBackup() const { return btnBackup_; }
  QToolButton* BtnAggancia() const { return btnAggancia_; }
  QToolButton* BtnCrea() const { return btnCrea_; }
  bool embedded() const { return embedded_; }

 private:
  ParametriDb parametriFinestra(bool crea) const;
  // "TCPIP" for a server; an embedded section keeps its own value ("Local" or empty).
  QString protocolloFinestra() const;
  int messaggio(const QString& testo, int tipo, const QString& titolo = QString());

  QString cartellaProgramma_;
  QString fileConfigurazione_, sezione_, fileDefault_, nomeDriver_, protocollo_;
  bool embedded_ = false;
  QString nomeConnessione_;

  QLineEdit* edUtente_ = nullptr;
  QLineEdit* edPassword_ = nullptr;
  QLineEdit* edServer_ = nullptr;
  QLineEdit* edIstanza_ = nullptr;
  QLineEdit* edDatabase_ = nullptr;
  QToolButton* btnAggancia_ = nullptr;
  QToolButton* btnCrea_ = nullptr;
  QPushButton* btnTest_ = nullptr;
  QPushButton* btnSalva_ = nullptr;
  QPushButton* btnEsci_ = nullptr;
  QPushButton* btnBackup_ = nullptr;
};

// The window as the connection routine's last resort: modal, on the section, freed when closed.
void MostraImpostazioniConnessione(const QString& cartellaProgramma,
                                   const QString& fileConfigurazione, const QString& sezione,
                                   const QString& fileDefault);


}  // namespace orv
