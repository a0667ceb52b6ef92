#pragma once
// TFrameElencoListini: one navigator panel's list of installed price lists, grouped by group.
// The search bar filters the SIGLE, a tick marks them for exports, a double click opens a SIGLA
// in its group's search page, a dropped file or folder starts the importer, and the command
// menu reaches the maintenance, exports, publication, discount sheets and Metel activation. The
// rules are the engine's (pricelist/data/ElencoListini.h); this frame shows them.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QMenu;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace orv {

class ElencoListini;
class TDMPexoral;

class TFrameElencoListini : public QWidget {
  Q_OBJECT
 public:
  TFrameElencoListini(TDMPexoral& dm, QWidget* parent = nullptr);
  ~TFrameElencoListini() override;

  void InitListini(int tipo, const QString& gruppo, const QString& sigla);
  void CaricaElenco();
  // Reload keeping the current SIGLA (the update windows call it).
  void Refreshelenco1Click();
  void M_AggiornaElencoClick();
  void Importa(const QString& nf);
  // The command menu as it is on opening (visibility, captions, sheet submenus).
  QMenu* PopElencoListini() const { return pop_; }
  QMenu* AdvPopupMenu1() const { return popGriglia_; }
  void PopElencoListiniPopup();
  QTreeView* Griglia() const { return griglia_; }
  QLineEdit* EdCercaLis() const { return edCerca_; }
  ElencoListini& Elenco() { return *elenco_; }
  // Moves the grid's current row to a group's SIGLA.
  bool SelezionaRiga(const QString& gruppo, const QString& sigla);

  // What the frame hands to others: the SIGLA opened in its group's page; the update commands
  // (the updates' windows; unset: "not available"); the folder of an export; a group's page
  // closed; a sheet's window opened.
  std::function<void(const QString& gruppo, const QString& sigla)> Interroga;
  std::function<void(TFrameElencoListini& frame, int tag)> AggiornaListini;
  std::function<QString()> ScegliCartella;
  std::function<void(const QString& gruppo)> ChiudiPagina;
  std::function<void(const QString& scheda)> ApriSchedaSconto;
  std::function<void()> AttivazioneSelettiva;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void costruisciModello();
  void costruisciMenu();
  void sincronizzaCorrente();
  void aggiornamento(int tag);
  void esporta(int tag);
  void pubblica(int tag);

  TDMPexoral& dm_;
  std::unique_ptr<ElencoListini> elenco_;
  QLineEdit* edCerca_ = nullptr;
  QToolButton* bSubMenu_ = nullptr;
  QTreeView* griglia_ = nullptr;
  QStandardItemModel* modello_ = nullptr;
  QMenu* pop_ = nullptr;
  QMenu* popGriglia_ = nullptr;
  bool caricando_ = false;
};

// Logo of a group row (0 to 13) and the caption drawn beside it, by the row's text.
struct LogoGruppo {
  int logo;
  QString didascalia;
  int sinistra;
};
LogoGruppo LogoDelGruppo(const QString& gruppo);

}  // namespace orv
