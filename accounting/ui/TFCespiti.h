#pragma once
// The fixed-asset windows: the asset list, the asset detail dialog, the movements of one asset
// with its operations, the category accounts and the accounts of section "Cespiti". The rules
// and the writes are accounting/books/assets'.
#include <QDialog>
#include <QHash>

#include "accounting/books/assets/AnagraficaCespiti.h"
#include "accounting/ui/TFCausali.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace orv::contabilita {

class TDM;

class TADettaglioCespite : public QDialog {
  Q_OBJECT
 public:
  TADettaglioCespite(TDM& dm, SchedaCespite cespite, QWidget* parent = nullptr);

  QLineEdit *Codice, *Descrizione;
  QComboBox* Categoria;
  QSpinBox* Periodi;
  QDoubleSpinBox *Ordinario, *Anticipato, *PrimoAnno, *Indeducibile;
  QCheckBox *AmmortamentoInConto, *SospendiCalcolo;
  QPushButton *OK, *Annulla;
  const SchedaCespite& Cespite() const { return cespite_; }

  // "OK": the row saved, or the error told and the dialog kept open.
  void OKClick();

 protected:
  void reject() override;

 private:
  SchedaCespite letta() const;
  TDM& dm_;
  SchedaCespite cespite_;
};

class TFAnagraficaMovimentiCespiti : public QDialog {
  Q_OBJECT
 public:
  TFAnagraficaMovimentiCespiti(TDM& dm, qint64 Cespite_ID, QString Cespite_DESCR, QWidget* parent = nullptr);

  QLabel* Intestazione;
  QTableWidget* Griglia;
  QWidget* Dettaglio;
  QDateEdit* Data;
  QComboBox* Tipo;
  QLineEdit* Descrizione;
  QLabel* EtichettaAliquota;
  QDoubleSpinBox *Aliquota, *CostoStorico, *Importo, *ImportoIndeducibile;
  QPushButton *Nuovo, *Modifica, *Elimina, *Ammortamento, *CessioneParziale, *Cessione, *Stampa, *OK;

  QString CartellaImpostazioni;  // of the card's preview
  bool InModifica() const { return inModifica_; }
  void AmmortamentoClick();
  void CessioneClick();
  void CessioneParzialeClick();
  void StampaClick();
  void OKClick();
  // The kind chosen in the detail panel.
  void TipoChange();
  void Ricarica();
  const QList<MovimentoCespite>& Movimenti() const { return movimenti_; }

 protected:
  void reject() override;

 private:
  void apriDettaglio(bool nuovo);
  void statoPulsanti();
  void mostraEsito(const EsitoCespiti& e);
  TDM& dm_;
  qint64 cespite_;
  QString descr_;
  QList<MovimentoCespite> movimenti_;
  bool inModifica_ = false;
  qint64 inModificaId_ = 0;
};

class TFAnagraficaCespiti : public QDialog {
  Q_OBJECT
 public:
  explicit TFAnagraficaCespiti(TDM& dm, QWidget* parent = nullptr);

  QTableWidget* Griglia;
  QLabel* Contatore;
  QPushButton *Nuovo, *Modifica, *Elimina, *Aggiorna, *OK;
  QString CartellaImpostazioni;

  void Ricarica();
  // A double click: the movements of the current asset.
  void ApriMovimenti();
  void Dettaglio(bool nuovo);
  qint64 CodiceCorrente() const;

 private:
  TDM& dm_;
  QList<SchedaCespite> cespiti_;
};

class TFConfigurazioneCategorie : public QDialog {
  Q_OBJECT
 public:
  explicit TFConfigurazioneCategorie(TDM& dm, QWidget* parent = nullptr);

  QTableWidget* Griglia;
  QPushButton *Scegli, *OK;
  SceltaContoPdc ScegliConto;

  // The picker on the focused account cell (also F12).
  void ScegliClick();
  void OKClick();

 protected:
  void reject() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TDM& dm_;
  QList<CategoriaCespite> categorie_;
  bool modificata_ = false;
};

class TFConfigurazioneContiSottoconti : public QDialog {
  Q_OBJECT
 public:
  explicit TFConfigurazioneContiSottoconti(TDM& dm, QWidget* parent = nullptr);

  QHash<QString, QLineEdit*> Campi;  // by settings key
  SceltaContoPdc ScegliConto;
  void OKClick();

 private:
  TDM& dm_;
};

// "Anagrafica cespiti", "Configurazioni Conti-Sottoconti", "Configurazione categorie".
class TFLudrafin;
void RegistraFinestreCespiti(TFLudrafin& f);

}  // namespace orv::contabilita
