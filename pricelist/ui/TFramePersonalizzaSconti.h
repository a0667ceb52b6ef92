#pragma once
// TFramePersonalizzaSconti: the rules of one discount sheet, a grid and a detail page with the
// buttons that add, save, cancel, delete and reload rules or empty the sheet. "DEFAULT" is only
// shown; a temporary sheet ("__") also shows its discounts and the list's own ("Da Listino").
// The rules are the engine's (RegoleSchedaSconto); the host is the sheets window or a plain one.
#include <QHash>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace orv {

class DataSetModel;
class RegoleSchedaSconto;
class TDMPexoral;

class TFramePersonalizzaSconti : public QWidget {
  Q_OBJECT
 public:
  TFramePersonalizzaSconti(TDMPexoral& dm, const QString& idScheda, QWidget* parent = nullptr);
  ~TFramePersonalizzaSconti() override;

  QString IDSCHEDA() const;
  void InitFrame();
  // Posts a rule being edited (cancelled when refused); the caller's transaction is the host's.
  void FinalizeFrame(int modo);
  void BRefrescia2Click();
  void BNuova2Click();
  bool Bsalva2Click();
  void BAnnulla2Click();
  void BCancella2Click();
  void BCancellaTutto2Click();
  void Rinominascheda1Click();
  void EsportaGriglia();
  // "Calcola" of a group (tag 0 base, 1 extra, 2 markups).
  void Calcola(int tag);
  // An article XML dropped on the grid.
  int AccettatoreDragDrop(const QString& testo);
  RegoleSchedaSconto& Regole() { return *regole_; }
  QTableView* GrigliaSco() const { return griglia_; }
  QTabWidget* PaginaPrinc() const { return pagine_; }
  void ImpostaScontiListino(const QHash<QString, QString>& sconti);

  // What the host does when the sheet lost its last rule or was emptied.
  std::function<void()> SchedaSvuotata;
  // Hosted by the sheets window in its single-sheet modal use.
  bool Modale = false;
  // The name of a file the grid is exported to (the save dialog by default).
  std::function<QString()> FileEsportazione;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void statoPulsanti();
  void daRiga();
  void aRiga();
  void sigle();
  void livelli();
  TDMPexoral& dm_;
  std::unique_ptr<RegoleSchedaSconto> regole_;
  DataSetModel* modello_ = nullptr;
  QTabWidget* pagine_ = nullptr;
  QTableView* griglia_ = nullptr;
  QWidget* gruppoSalva_ = nullptr;
  QWidget* gruppoModifica_ = nullptr;
  QWidget* gruppoRefrescia_ = nullptr;
  QPushButton* bCancella_ = nullptr;
  QMenu* popup_ = nullptr;
  QComboBox *cbListino_ = nullptr, *cbSigla_ = nullptr, *cbFamSco_ = nullptr, *cbFamStat_ = nullptr;
  QLineEdit* edArt_ = nullptr;
  std::array<QLineEdit*, 5> sc_{}, sce_{}, ric_{};
  QLineEdit *scAcc_ = nullptr, *sceAcc_ = nullptr, *ricAcc_ = nullptr;
  QCheckBox *substBase_ = nullptr, *substExtra_ = nullptr;
  QLineEdit *przBloccato_ = nullptr, *costoBloccato_ = nullptr, *npzBloccato_ = nullptr;
  bool caricando_ = false;
};

}  // namespace orv
