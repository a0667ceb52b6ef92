#pragma once
// Generic list of one table: maintenance (new, edit, delete through a card) or pick mode, with
// a filter row and sorting that rebuild the SELECT, and the incremental search window.
#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <QTimer>
#include <functional>
#include <memory>

#include "accounting/core/ListaTabella.h"

class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

namespace orv {
class DataSet;
class DataSetInCache;
class DataSetModel;
}  // namespace orv

namespace orv::contabilita {

class TFSearch;

class TFListaTab : public QDialog, public ImpostazioniLista {
  Q_OBJECT
 public:
  explicit TFListaTab(QWidget* parent = nullptr);
  ~TFListaTab() override;

  QSqlDatabase Connection;
  // The card that edits the current (new or changed) row of the list's query; its dialog
  // result is returned.
  std::function<int(DataSet&)> FormTabella;
  // Runs once the query is open (the VAT codes' display formats).
  std::function<void(DataSet&)> AfterOpen;

  QString Ordinamento;
  QList<Uguaglianza> FilterText;
  QVariantList ValueResult;

  DataSetInCache& Query() const { return *query_; }
  QTableView* griglia() const { return griglia_; }
  QLineEdit* cellaFiltro(int colonna) const { return filtri_.value(colonna); }
  TFSearch* ricercaAperta() const { return FSearch_; }

  QString MakeQuery(const QString& _Filtro = {}) const;
  void QueryRefresh();
  QString QueryProssimoCodice(const QString& Campo, const QString& Tabella, const QString& Filtro);

  void Inseriscinuovorecord1Click();
  void Modificarecord1Click();
  void Cancellarecord1Click();
  void BitBtn1Click();
  // The grid's filter row changed: conditions rebuilt from its cells.
  void DBGrid1DataControllerFilterBeforeChange();
  void DBGrid1DataControllerSortingChanged(int colonna, Qt::SortOrder ordine);
  // A character typed on the grid; `modale` false leaves the search window open (tests).
  void DBGrid1KeyPress(const QString& carattere, bool modale = true);
  // What OK in the search window does with its text.
  void ApplicaRicerca(const QString& t);

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool apri();
  bool salva();

  std::unique_ptr<DataSetInCache> query_;
  std::unique_ptr<DataSetModel> modello_;
  QTableView* griglia_;
  QList<QLineEdit*> filtri_;
  QWidget* rigaFiltri_;
  QPushButton *nuovo_, *modifica_, *elimina_, *stampa_, *ok_, *esci_;
  QStatusBar* stato_;
  QTimer ritardoFiltro_;
  TFSearch* FSearch_ = nullptr;
};

class TFSearch : public QDialog {
  Q_OBJECT
 public:
  explicit TFSearch(QWidget* parent = nullptr);

  QSqlDatabase Tabella;
  QString TableName, Field1, Field2;
  QList<Uguaglianza> Fixed1, Fixed2;
  bool NotFirst = false;
  bool IsChar = true;
  bool IsUppercase = false;
  QLineEdit* EditSearch;
  QPushButton *BOk, *BCancel;

  void EditSearchKeyDown(int tasto, const QString& testoTasto);
  void EditSearchChange();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace orv::contabilita
