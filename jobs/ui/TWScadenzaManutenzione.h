#pragma once
// The visit card: one or more SCADMANUT rows (a visit, a deadline, or a request registered by
// hand) with the customer and destination, contract, plant, request data and notes; with
// several rows the grid "DETTAGLIO RIFERIMENTI" lists them and the customer, contract and plant
// panels are disabled. The rules are SchedaVisita's.
#include <QWidget>
#include <memory>

#include "jobs/SchedaVisita.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace orv {

class DataSetModel;
class TDM_RK;

class TWScadenzaManutenzione : public QWidget {
  Q_OBJECT
 public:
  TWScadenzaManutenzione(TDM_RK& dm, const QString& id_scadmanut, const QString& id_planner,
                         QWidget* parent = nullptr);
  ~TWScadenzaManutenzione() override;

  // The card under the window key brought forward, or a new one made and shown.
  static TWScadenzaManutenzione* Apri(TDM_RK& dm, const QString& ids, const QString& planner,
                                      const QString& chiave);

  QString _id_scadmanut, _id_planner;
  SchedaVisita& Scheda() { return scheda_; }
  bool BSalvaClick();
  void BAnnullaClick();
  void BloccaSbloccaClick();
  void ScegliCliente();
  void ScegliImpianto();

  QLineEdit* Cliente() const { return cliente_; }
  QComboBox* Destinazione() const { return destinazione_; }
  QComboBox* Contratto() const { return contratto_; }
  QLineEdit* Impianto() const { return impianto_; }
  QComboBox* Urgenza() const { return urgenza_; }
  QComboBox* Categoria() const { return categoria_; }
  QSpinBox* Ore() const { return ore_; }
  QSpinBox* Minuti() const { return minuti_; }
  QDateEdit* DataPrevista() const { return prevista_; }
  QDateEdit* DataMax() const { return massima_; }
  QPlainTextEdit* Note() const { return note_; }
  QPushButton* Salva() const { return salva_; }
  QPushButton* Annulla() const { return annulla_; }
  QPushButton* Blocca() const { return blocca_; }
  QTableView* Dettaglio() const { return griglia_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Mostra();
  void Aggiorna();
  void StatoPulsanti();
  bool Attivo() const;  // editors act while editing or with automatic editing on
  void RiempiElenchi();

  TDM_RK& dm_;
  SchedaVisita scheda_;
  bool caricando_ = false, automatica_ = true;
  QLineEdit* cliente_ = nullptr;
  QComboBox* destinazione_ = nullptr;
  QComboBox* contratto_ = nullptr;
  QLineEdit* impianto_ = nullptr;
  QLineEdit* codTicket_ = nullptr;
  QDateEdit* dataTicket_ = nullptr;
  QDateEdit* prevista_ = nullptr;
  QDateEdit* massima_ = nullptr;
  QComboBox* urgenza_ = nullptr;
  QComboBox* categoria_ = nullptr;
  QSpinBox* ore_ = nullptr;
  QSpinBox* minuti_ = nullptr;
  QLineEdit* descrizione_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QPushButton* salva_ = nullptr;
  QPushButton* annulla_ = nullptr;
  QPushButton* blocca_ = nullptr;
  QGroupBox* pannelloCliente_ = nullptr;
  QGroupBox* pannelloGriglia_ = nullptr;
  QTableView* griglia_ = nullptr;
  DataSetModel* modello_ = nullptr;
};

}  // namespace orv
