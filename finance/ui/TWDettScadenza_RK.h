#pragma once
// The deadline card: one SCADENZE row shown for editing, or a new manual deadline, over the
// card's engine. The subject, the two banks and the liquidator are picked with the data
// module's shared lookups. "Salva ed esci" posts the row, which is written by key.
#include <QWidget>

#include "finance/scadenze/DettScadenza.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace orv {

class TDBButtonEdit;
class TDM_RK;

class TWDettScadenza_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TWDettScadenza_RK(TDM_RK& dm, QWidget* parent = nullptr);

  DettScadenza& scheda() { return scheda_; }
  // FormShow: the row loaded or made, the editors filled; false when the deadline is unknown.
  bool Mostra();
  // "Salva ed esci": the editors into the row, then its post; false when refused (the reason
  // shown, the card stays open).
  bool SalvaEdEsci();

  QCheckBox* attiva() const { return attiva_; }
  QCheckBox* passiva() const { return passiva_; }
  // "STATO PAGAMENTO": &NO, &PARZ., &INSOL., &TOT., &ANT. (STATOPAG N, P, I, T, A), read-only.
  QCheckBox* statoPagamento(int i) const { return stato_[i]; }
  QLineEdit* importo() const { return importo_; }
  QLineEdit* descrizione() const { return desc_[0]; }
  QComboBox* modalita() const { return modo_; }
  QComboBox* riba() const { return riba_; }
  QPushButton* bottoneSalva() const { return salva_; }
  // The lookups: F9 or the first button picks, the second clears.
  TDBButtonEdit* codiceSoggetto() const { return soggetto_; }
  TDBButtonEdit* bancaCliente() const { return bancaCli_; }
  TDBButtonEdit* bancaInterna() const { return bancaInterna_; }
  TDBButtonEdit* liquidatore() const { return liquidatore_; }
  QLineEdit* ragioneSociale() const { return ragsoc_; }
  QLineEdit* capCittaProv() const { return citta_; }

 private:
  void AdeguaCB();
  // "Salva ed esci" only while the row is new or being edited.
  void AggiornaSalva();
  void Modificata();
  void Riempi();
  void MostraSoggetto();
  void TastoSoggetto(TDBButtonEdit& e, int& Key, Qt::KeyboardModifiers Shift);
  // Hands a box's keys and buttons to the shared lookup with these destination columns.
  void CollegaRicerca(TDBButtonEdit* e, const QVariant& campi_dest);

  TDM_RK& dm_;
  DettScadenza scheda_;
  QCheckBox* attiva_ = nullptr;
  QCheckBox* passiva_ = nullptr;
  QCheckBox* stato_[5] = {};
  QCheckBox* fissata_ = nullptr;
  bool modificata_ = false;
  QComboBox* riba_ = nullptr;
  QComboBox* modo_ = nullptr;
  QDateEdit* creazione_ = nullptr;
  QDateEdit* data_ = nullptr;
  QLineEdit* desc_[3] = {};
  QLineEdit* importo_ = nullptr;
  QLineEdit* ritenuta_ = nullptr;
  QLineEdit* ragsoc_ = nullptr;
  QLineEdit* indirizzo_ = nullptr;
  QLineEdit* citta_ = nullptr;
  QLineEdit* piva_ = nullptr;
  QLineEdit* cfisc_ = nullptr;
  TDBButtonEdit* soggetto_ = nullptr;
  TDBButtonEdit* bancaCli_ = nullptr;
  TDBButtonEdit* bancaInterna_ = nullptr;
  TDBButtonEdit* liquidatore_ = nullptr;
  QPushButton* salva_ = nullptr;
};

}  // namespace orv
