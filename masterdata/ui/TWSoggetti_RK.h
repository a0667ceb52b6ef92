#pragma once
// "Finestra di gestione anagrafica clienti/fornitori": the subject list. Its rules are
// ElencoSoggetti's; the window binds the subject grid and the address grid to its tables,
// draws deleted rows and kinds, and hands typing, clicks, drops and menu commands on. Opened
// from the menu (kind 30, "WSoggetti_Da_Menu"; kind 31 in job mode, "WCantieri_Da_Menu") or as
// the modal subject picker ("Tabella_Soggetti_Modale", closed with 6, cancelled with 7).
#include <QDialog>
#include <QPoint>
#include <QVariant>
#include <memory>

#include "masterdata/subjects/ElencoSoggetti.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace orv {

class ColonneDataSet;
class TDM_RK;

class TWSoggetti_RK : public QDialog {
  Q_OBJECT
 public:
  static constexpr char Caption[] = "Finestra di gestione anagrafica clienti/fornitori";
  static constexpr char NomeMenu[] = "WSoggetti_Da_Menu";
  static constexpr char NomeCantieri[] = "WCantieri_Da_Menu";
  static constexpr int MemorizzaPosizione = 1025;
  static constexpr int AnnullaPosizione = 1026;

  TWSoggetti_RK(TDM_RK& dm, bool modale, bool cantieri = false, QWidget* parent = nullptr);
  ~TWSoggetti_RK() override;

  ElencoSoggetti& elenco() { return *elenco_; }
  QTableView* GView() const { return gview_; }
  QTableView* GViewIndirizzi() const { return gviewIndirizzi_; }
  QLineEdit* EdCerca() const { return edCerca_; }
  QPushButton* BQuery() const { return bQuery_; }
  QCheckBox* Casella(const QString& caption) const;
  QPushButton* Pulsante(const QString& caption) const;
  // "Comandi avanzati", its entries built as it opens.
  QMenu* ComandiAvanzati() {
    CostruisciComandi();
    return comandi_;
  }
  QMenu* PopupGriglia() const { return popup_; }
  QLabel* Stato() const { return stato_; }
  QLabel* AreaImporta() const { return areaImporta_; }

  // The six boxes from the picker's kinds (customers, suppliers, carriers, agents, liquidators,
  // deleted).
  void SettaChi(bool clienti, bool fornitori, bool cancellati, bool liquidatori, bool agenti,
                bool corrieri);
  void LeggiFiltri();
  void BQueryClick();
  QList<qint64> Mostrati() const;
  qint64 IdCorrente() const;
  // The toolbar: 0 "Nuovo", 1 "Visualizza/Modifica", 2 "Cancella".
  void B0Click(int tag);
  // The title-bar commands: 1025 stores the window's position and size, 1026 deletes them.
  bool WMSysCommand(int comando);
  QAction* AzioneMemorizza() const { return memorizza_; }
  QAction* AzioneAnnullaPosizione() const { return annullaPosizione_; }
  // The status panel's double click: a sheet chosen and the guided import opened on SOGGETTI.
  void ImportazioneGuidata();
  // The file dialogs of the exports; replaceable in tests.
  std::function<QString(const QString& predefinito, const QString& estensione)> sceltaFile;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void CostruisciMenu();
  // The grid's menu (selections, value on the fly) and "Comandi avanzati", as they open.
  void CostruisciPopup();
  void CostruisciComandi();
  void AggiornaIndirizzi();
  void Caricato();
  void DoppioClic(const QModelIndex& i);

  TDM_RK& dm_;
  bool modale_;
  std::unique_ptr<ElencoSoggetti> elenco_;
  ColonneDataSet* modello_ = nullptr;
  ColonneDataSet* modelloIndirizzi_ = nullptr;
  std::unique_ptr<MemTable> indirizziMostrati_;
  QTableView* gview_ = nullptr;
  QTableView* gviewIndirizzi_ = nullptr;
  QLineEdit* edCerca_ = nullptr;
  QPushButton* bQuery_ = nullptr;
  QList<QCheckBox*> caselle_;
  QList<QPushButton*> toolbar_;
  QWidget* barra_ = nullptr;
  QMenu* comandi_ = nullptr;
  QMenu* popup_ = nullptr;
  QLabel* stato_ = nullptr;
  QLabel* areaImporta_ = nullptr;
  QAction* memorizza_ = nullptr;
  QAction* annullaPosizione_ = nullptr;
  QString colonnaCliccata_;
  bool mostrata_ = false;
  QPoint inizioTrascina_;
  qint64 idTrascina_ = 0;
};

// Kinds 30 and 31 with the window opener.
void RegistraElencoSoggetti(TDM_RK& dm);
// The subject card as the opener of the data module's subject cards (ApriSchedaCliente).
QWidget* ApriSchedaSoggetto(TDM_RK& dm, const QString& nome, qint64 soggetto, const QString& tipo);

}  // namespace orv
