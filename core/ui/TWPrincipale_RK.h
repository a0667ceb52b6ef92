#pragma once
// The main program's main window: a small borderless bar at one edge of the screen with a dock
// of ten items, six of which open menus of commands. Management windows open through the main
// data module's window opener by window-kind code; commands that belong to the administration
// and import procedures are bound by their owners with ImpostaComando.
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>

class QAction;
class QFrame;
class QMenu;
class QTimer;
class QToolButton;

namespace orv {

class TDM_RK;
class TDMSkin;

// The caption label; in the right-edge position it is drawn turned by 90 degrees.
class EtichettaMenu : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  void setRuotata(bool r);
  bool ruotata() const { return ruotata_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool ruotata_ = false;
};

class TWPrincipale_RK : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr char Caption[] = "Menù principale Orvilant_RK";
  // The class name a second copy of the program asks to bring the bar forward.
  static constexpr char ClasseFinestra[] = "TWPrincipale_RK";
  static constexpr int LarghezzaBarra = 570;
  static constexpr int AltezzaStriscia = 34;
  static constexpr int LarghezzaStriscia = 18;
  static constexpr int AltezzaProvvisoria = 200;
  static constexpr int SpessoreDock = 95;
  static constexpr int DistanzaDock = 40;  // dock's offset from the bar's edge
  static constexpr int NumeroElementiDock = 10;
  // Word by which the accounting program knows the main program started it.
  static constexpr char ParolaAvvioContabilita[] = "ORVILRK";
  static constexpr char ProgrammaContabilita[] = "LudrafinRK";
  static constexpr char RigaProduttore[] = "Gestionale Orvilant";

  TWPrincipale_RK(TDM_RK& dm, TDMSkin& skin, QWidget* parent = nullptr);
  ~TWPrincipale_RK() override;

  // Work area and full screen used for placement; by default the primary screen's.
  void setSchermo(const QRect& areaLavoro, const QRect& schermo);
  QRect areaLavoro() const;
  QRect schermo() const;

  // Timer1's tick: places the bar by the menu position and writes POSIZIONE_MENU.
  void Posiziona();
  // Double click on the caption: next position (0 -> 1 -> 2 -> 0), placed again.
  void CambiaPosizione();
  void DockItemClick(int indice);
  // The screen point where the menu of a dock item opens.
  QPoint PosizionePopup(int indice) const;
  // Height the menu will take on screen; 0 for a menu without entries.
  static int AltezzaMenu(const QMenu* menu);
  QMenu* menuDock(int indice) const;

  void PM1Popup();
  void PM2Popup();
  void PMManutPopup();
  // User rights and optional entries, as done when the bar is shown.
  void ApplicaRestrizioni();
  void SbloccaAmministratore();
  void ApriImpiantiTipici(QAction* voce);
  void AvviaContabilita();
  void MostraInformazioni();

  // Binds an entry (by its caption) to the procedure that carries it out; the procedure gets
  // the entry (its data() is the entry's Tag where the menu has one).
  using Comando = std::function<void(QAction* voce)>;
  void ImpostaComando(const QString& caption, Comando azione);
  // The entry with this caption in any of the bar's menus (nullptr when none).
  QAction* voce(const QString& caption) const;
  QToolButton* elementoDock(int indice) const;
  bool primaAttivazioneFatta() const { return attivato_; }

  // --- what the bar calls outside itself (replaceable for tests) -----------------------------
  // Answers whether the administrator logged in.
  std::function<bool()> chiediAmministratore;
  std::function<int(const QString& eseguibile)> contaProcessi;
  std::function<bool(const QString& programma, const QStringList& argomenti,
                     const QString& cartella)> avviaProgramma;
  // Sends the VAT rates to the accounting program before it starts (accounting bridge).
  std::function<void()> inviaAliquoteContabilita;
  // Opens a new visit request ("NUOVOTICKET").
  std::function<void(const QString& chiave)> apriScadManut;
  // Closing the bar ends the message loop (off in tests).
  bool TerminaAllaChiusura = true;

  QMenu* PM1;
  QMenu* PM2;
  QMenu* PMDoc;
  QMenu* PM3;
  QMenu* PMManut;
  QMenu* PopAssistenza;
  QMenu* MenuUtilita;
  QMenu* MenuConfiguratoreTipici;
  QAction* VoceSblocca;
  QAction* VoceDropManutenzioni;
  QAction* VoceForzaRicostruzione;
  QAction* VoceRapportini;
  QAction* SeparatoreRapportini;
  QWidget* AdvSmoothDock1;
  QFrame* PScritta;
  EtichettaMenu* LabelMenuPrincipale;
  QTimer* Timer1;

 signals:
  // An entry of the administration or import procedures was chosen (also when none is bound).
  void comandoRichiesto(const QString& caption);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void creaMenu();
  void creaDock();
  QAction* apre(QMenu* menu, const QString& caption, int quale, const QVariant& parametri);
  QAction* comando(QMenu* menu, const QString& caption, const QVariant& tag = QVariant());
  void disponiDock(bool verticale);
  QString azienda() const;

  TDM_RK& dm_;
  TDMSkin& skin_;
  QRect areaLavoro_, schermo_;
  QHash<QString, Comando> comandi_;
  QList<QToolButton*> elementi_;
  bool attivato_ = false;
};

}  // namespace orv
