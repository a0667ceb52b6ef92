#pragma once
// TWMainListini "Gestore listini": the price-list library's one window. A navigator of the
// groups by kind on the left, the pager with the basket page and one search page per opened
// group on the right, the menu bar with "Sconti e Ricarichi utente" on top and the import
// progress panel at the bottom. It answers the host's commands by name (GoFunction), the
// channel messages sent to TWMainListini (queries and the importer's progress) and its two
// window-menu commands that store or forget its position for the host.
#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QTabWidget;
class QToolBox;
class QToolBar;
class QToolButton;

namespace orv {

class CanaleProgramma;
class ComandiListini;
class PaginaSelezionati;
class TDMPexoral;
class TFrameElencoListini;
class TFrameRicercaSuListino;
class TWSchedeSconto;

// A command that failed: the call ends with it (the host sees a failed call).
class ErroreComandoListini : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window's place from its four position values (-1: the default) on a screen and its work
// area: by default a strip 230 high across the bottom, above a horizontal task bar.
QRect GeometriaPosiziona(const QRect& schermo, const QRect& areaLavoro, int top, int left,
                         int height, int width);

// The navigator's collapsible bar: a caption button and the panels below it.
class BarraNavigatore : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool collapsed READ Collapsed WRITE SetCollapsed)
 public:
  explicit BarraNavigatore(QWidget* parent = nullptr);
  bool Collapsed() const { return collapsed_; }
  void SetCollapsed(bool c);
  QToolBox* Pannelli() const { return pannelli_; }

 signals:
  void collassoCambiato(bool collapsed);

 private:
  bool collapsed_ = false;
  QToolButton* titolo_;
  QToolBox* pannelli_;
};

class TWMainListini : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr char Classe[] = "TWMainListini";
  // Commands of the free window's menu.
  static constexpr int ComandoMemorizza = 100;
  static constexpr int ComandoAnnulla = 101;

  // `libera`: a top-level window with the two position commands; otherwise a child of `parent`
  // without a frame.
  TWMainListini(TDMPexoral& dm, bool libera, QWidget* parent = nullptr);
  ~TWMainListini() override;

  // The host's commands by name (case does not matter); the new Result, `Result` itself for the
  // commands that leave it untouched. A command whose failure reaches the caller throws
  // ErroreComandoListini.
  Q_INVOKABLE QVariant GoFunction(const QString& NameFunction, const QVariant& Params,
                                  const QVariant& Result);
  // The window-menu command of that caption; false when there is none.
  Q_INVOKABLE bool EseguiMenu(const QString& caption);

  // The group's page, made when missing, with the code searched; null for an empty group.
  TFrameRicercaSuListino* Interroga(const QString& listino, const QString& codice);
  // The same, then the result written to a file: "OK", "ERR" or empty.
  QString Estrai(const QString& listino, const QString& codice, const QString& nomefile,
                 const QString& tipo);
  TFrameRicercaSuListino* Frame(const QString& gruppo) const;
  PaginaSelezionati* Selezionati() const { return selezionati_; }
  ComandiListini& Comandi() { return *comandi_; }
  QTabWidget* PaginaPrinc() const { return paginaPrinc_; }
  BarraNavigatore* NavigatoreListini() const { return navigatore_; }

  void Posiziona();
  void SettaNumeroSelezionati();
  // A copy-data message (kind 74): a query "group|code" or the importer's progress.
  void WMCopyData(const QByteArray& dati);
  // Commands 100 and 101 of the window menu.
  void WMSysCommand(int comando);
  QString FilePosizione() const;

  bool MenuVisibile = true;
  int __Top = -1, __Left = -1, __Height = -1, __Width = -1;
  bool CloseDisabled = false;
  bool SelezionatiVisualizzabili = true;
  QString Listino_di_Default;
  // Whether the importer is running: closing is refused meanwhile.
  bool ImportatoreInEsecuzione() const;
  // The navigator's list frame of a kind (0, 1, 2, 4).
  TFrameElencoListini* ElencoListini(int tipo) const;
  // "Sconti e Ricarichi utente": the discount sheets window, modeless, once.
  void ApriSchedeSconto();
  TWSchedeSconto* SchedeSconto() const;
  // A sheet's own window from a list frame, shown again when it exists.
  void VisualizzaSchedaSconto(TFrameElencoListini& frame, const QString& scheda);
  // The list frames' download commands; unset, the updates' windows open (ApriAggiornamento).
  std::function<void(TFrameElencoListini& frame, int tag)> AggiornaListini;
  // A frame's update command: 100 the Metel brands, 1, 10, 20 the outside party's lists.
  void ApriAggiornamento(TFrameElencoListini& frame, int tag);
  // "Aggiorna i listini" of the wholesaler edition.
  void ApriAggiornaDravoni();
  // Frees the window whatever its close lock says (DESTROYLISTINI).
  void ChiudiComunque();

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void formActivate();
  void creaComponenti(bool libera);
  void caricaGruppi();
  void setMenuVisibile(bool visibile);
  void ascoltaCanale();
  QString cartellaGriglie() const;

  TDMPexoral& dm_;
  std::unique_ptr<ComandiListini> comandi_;
  std::unique_ptr<CanaleProgramma> canale_;
  BarraNavigatore* navigatore_ = nullptr;
  QTabWidget* paginaPrinc_ = nullptr;
  PaginaSelezionati* selezionati_ = nullptr;
  QWidget* pmenu_ = nullptr;
  QToolBar* barraMenu_ = nullptr;
  QWidget* advPanel2_ = nullptr;
  QLabel* cxLabel1_ = nullptr;
  QProgressBar* cxProgressBar1_ = nullptr;
  QLineEdit* altezzaBarra_ = nullptr;
  QList<QAction*> vociMenu_;
  QPointer<QWidget> schedeSconto_;
  bool chiusuraForzata_ = false;
  bool attivata_ = false;
};

}  // namespace orv
