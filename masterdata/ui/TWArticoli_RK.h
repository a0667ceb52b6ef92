#pragma once
// "Finestra di gestione anagrafica articoli": the item list. Its rules are ElencoArticoli's;
// the window binds the item grid and the selections grid to its two tables, shows the load's
// progress, paints the stock colours and icons, and hands drags, drops and menu commands on.
// Opened from the menu (kind 20, "WArticoli_Da_Menu"; kind 21 clears its selections) or as the
// modal item picker ("Tabella_Articoli_Modale", closed with 6).
#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <memory>

#include "masterdata/items/ElencoArticoli.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolBox;

namespace orv {

class ColonneDataSet;
class TDM_RK;
class TFrameAlberoArticoli_RK;

class TWArticoli_RK : public QDialog {
  Q_OBJECT
 public:
  static constexpr char Caption[] = "Finestra di gestione anagrafica articoli";
  static constexpr char NomeMenu[] = "WArticoli_Da_Menu";
  static constexpr char NomeModale[] = "Tabella_Articoli_Modale";

  TWArticoli_RK(TDM_RK& dm, bool modale, QWidget* parent = nullptr);
  ~TWArticoli_RK() override;

  ElencoArticoli& elenco() { return *elenco_; }
  QTableView* GView() const { return gview_; }
  QTableView* GView2() const { return gview2_; }
  QLineEdit* EdCerca() const { return edCerca_; }
  QPushButton* BQuery() const { return bQuery_; }
  QMenu* PopupGriglia() const { return popup_; }
  QMenuBar* BarraMenu() const { return barra_; }
  QToolBox* Classificazioni() const { return classificazioni_; }
  QLabel* AreaImporta() const { return areaImporta_; }
  QComboBox* EdPosizione1() const { return pos1_; }
  QLineEdit* EdGruppo() const { return edGruppo_; }
  QGroupBox* PSelezioni() const { return pSelezioni_; }
  // The image of the query button: 39 idle, 37 while a load runs.
  int ImmagineQuery() const { return immagineQuery_; }

  // Reads the panel into the filters; the search box shown trimmed when asked.
  void LeggiFiltri(bool mostraRipulito = true);
  // The query button.
  void BQueryClick();
  // The ids the item grid shows, in order.
  QList<qint64> Mostrati() const;
  // The focused item's id, 0 when none.
  qint64 IdCorrente() const;
  // A menu command by its handler and number on the focused item (the menu entries call it).
  bool Comando(const QString& handler, int numero);
  // "Inventario": the date asked, then the year's inventory window.
  QWidget* Inventario1Click();
  // "Esporta videata su file .xls" to a file (the save dialog gives it).
  bool EsportaVideata(const QString& file);
  // The picker's "espandi": the classification bar open and "Solo gruppo merceol." ticked.
  void EspandiNavigatore();
  // The title-bar entries "Memorizza posizione" (1025) and "Annulla memorizzazione della
  // posizione" (1026).
  bool WMSysCommand(int comando);

  // The dialog that asks the export's file; replaceable in tests.
  std::function<QString()> sceltaFileEsportazione;
  // Starts the drag of a text from a grid (a copy); replaceable in tests, where no drag can run.
  std::function<void(QWidget* da, const QString& testo)> avviaTrascinamento;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void CostruisciFiltri(QWidget* p);
  void CostruisciMenu();
  void ClassificazioneArticoliPanelActivate(int pannello);
  void AggiornaSelezioni();
  void Progresso(int copiate, int totale);
  void Caricato();
  void Mostra(const QString& messaggio);

  TDM_RK& dm_;
  bool modale_;
  std::unique_ptr<ElencoArticoli> elenco_;
  ColonneDataSet* modello_ = nullptr;
  ColonneDataSet* modello2_ = nullptr;
  QTableView* gview_ = nullptr;
  QTableView* gview2_ = nullptr;
  QLineEdit* edCerca_ = nullptr;
  QList<QRadioButton*> modi_;
  QRadioButton* ovunque_ = nullptr;
  QPushButton* bQuery_ = nullptr;
  QPushButton* bAnnulla_ = nullptr;
  QCheckBox *soloGestiti_ = nullptr, *giacenza_ = nullptr, *sottoscorta_ = nullptr,
            *gruppo_ = nullptr, *cod1_ = nullptr, *cod2_ = nullptr, *movimentati_ = nullptr,
            *descrizione_ = nullptr;
  QLineEdit *edGruppo_ = nullptr, *edCodice_ = nullptr, *edDescrizione_ = nullptr;
  QDateEdit *dal_ = nullptr, *al_ = nullptr;
  QComboBox *pos1_ = nullptr, *pos2_ = nullptr, *famsco_ = nullptr;
  QRadioButton* descrOr_ = nullptr;
  QToolBox* classificazioni_ = nullptr;
  QGroupBox* barraAlberi_ = nullptr;
  QPointer<TFrameAlberoArticoli_RK> alberi_[2];
  QGroupBox* pSelezioni_ = nullptr;
  QLabel* etichetta_ = nullptr;
  QProgressBar* barraCarico_ = nullptr;
  QWidget* stato_ = nullptr;
  QLabel* areaImporta_ = nullptr;
  QList<QPushButton*> toolbar_;
  QMenuBar* barra_ = nullptr;
  QMenu* popup_ = nullptr;
  QMenu* menuPrezzi_ = nullptr;
  QMenu* menuStampe_ = nullptr;
  QAction* voceGestito_ = nullptr;
  int immagineQuery_ = 39;
  bool typeAhead_ = true;
  QPoint inizioTrascina_;
  qint64 idTrascina_ = 0;
};

// Kinds 20 and 21 with the window opener, the item card's and the inventory's frames.
void RegistraElencoArticoli(TDM_RK& dm);

}  // namespace orv
