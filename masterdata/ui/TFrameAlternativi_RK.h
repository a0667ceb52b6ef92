#pragma once
// The item card's page of alternative and complementary items: two grids taking items dropped
// from the item list, each with its popup commands. The rules are AlternativiArticolo's.
#include <QWidget>

#include "masterdata/items/AlternativiArticolo.h"

class QMenu;
class QTableView;

namespace orv {

class ColonneDataSet;

class TFrameAlternativi_RK : public QWidget {
  Q_OBJECT
 public:
  TFrameAlternativi_RK(TDM_RK& dm, DataSet& articolo, QWidget* parent = nullptr);
  void InitFrame();

  AlternativiArticolo& regole() { return regole_; }
  // 'A' alternatives, 'C' complementary items.
  QTableView* Griglia(QChar tipo) const { return tipo == u'C' ? complementari_ : alternativi_; }

 private:
  QTableView* NuovaLista(QChar tipo, const QString& titolo, QLayout* lay);

  AlternativiArticolo regole_;
  QTableView* alternativi_ = nullptr;
  QTableView* complementari_ = nullptr;
};

}  // namespace orv
