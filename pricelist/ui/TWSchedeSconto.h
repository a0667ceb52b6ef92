#pragma once
// TWSchedeSconto "Schede sconto": one tab per discount sheet with a check box that makes it
// active for the basket, a last tab that creates a sheet, the rules frame of the selected tab
// below, and the two buttons that prepare a sheet's workbook and import one back. Opened
// modeless from the catalogue, or modal on one sheet made on the fly, whose rules the caller
// keeps unless the window ends with "No".
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace orv {

class MemTable;
class TDMPexoral;
class TFramePersonalizzaSconti;

class TWSchedeSconto : public QDialog {
  Q_OBJECT
 public:
  explicit TWSchedeSconto(TDMPexoral& dm, QWidget* parent = nullptr);
  ~TWSchedeSconto() override;

  bool PerformOnShow = true;
  bool CreaLinguetta(const QString& nome);
  // The selected tab's frame rebuilt (the old one finalized with saving first).
  void PaginaPrincChange();
  // The last tab clicked: a new sheet asked, checked and added.
  void PaginaPrincTabClick();
  // The tab's box: the sheet active or not.
  void PaginaPrincTabCheckBoxClick(int indice, bool spuntata);
  void B1Click();
  // "Reimporta": the file chosen, its rules imported, its tab selected.
  void B2Click();
  QString ImportaDaXLS(const QString& nf);
  QTabBar* PaginaPrinc() const { return tabs_; }
  TFramePersonalizzaSconti* FFF() const { return fff_; }
  QString CodiceScheda(int indice) const;
  int IndiceScheda(const QString& codice) const;
  QToolButton* BottoneB1() const { return b1_; }
  QToolButton* BottoneB2() const { return b2_; }
  QWidget* BarraMenu() const { return barra_; }

  // The code of a new sheet asked (a text box by default); empty: cancelled.
  std::function<QString()> Chiedi;
  // The workbook to import (the open dialog by default).
  std::function<QString()> ScegliFile;

  // The modal use on a sheet made on the fly: the data module's hook. False when it ended
  // with "No" (the caller then drops the rules).
  static bool SchedaAlVolo(TDMPexoral& dm, const QString& scheda, const QHash<QString, QString>& scontiListino,
                           QWidget* parent);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void caricaSchede();
  void tabVuota();
  TDMPexoral& dm_;
  QWidget* barra_ = nullptr;
  QToolButton* b1_ = nullptr;
  QToolButton* b2_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QVBoxLayout* area_ = nullptr;
  QPointer<TFramePersonalizzaSconti> fff_;
  QHash<QString, QString> scontiListino_;
  bool mostrata_ = false;
  bool cambiando_ = false;
  int esitoChiusura_ = -1;
};

}  // namespace orv
