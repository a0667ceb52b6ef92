#pragma once
// "Finestra  di configurazione conversione codici articolo" (code 190, "WTabelleConversioni"):
// the two list combos and the query button, the grid of the prefix conversions with its popup,
// and the save and cancel buttons shown while changes are pending. The rules are
// TabelleConversione's.
#include <QWidget>

#include "masterdata/pricelists/TabelleConversione.h"

class QComboBox;
class QMenu;
class QTableView;
class QToolButton;

namespace orv {

class ColonneDataSet;

class TWTabelleConversione : public QWidget {
  Q_OBJECT
 public:
  static constexpr char Caption[] = "Finestra  di configurazione conversione codici articolo";
  explicit TWTabelleConversione(TDM_RK& dm, QWidget* parent = nullptr);

  TabelleConversione& tabelle() { return tabelle_; }
  QComboBox* CB1() const { return cb1_; }
  QComboBox* CB2() const { return cb2_; }
  QToolButton* BQuery() const { return query_; }
  QToolButton* BSalva() const { return salva_; }
  QToolButton* BAnnulla() const { return annulla_; }
  QTableView* GView() const { return griglia_; }
  QMenu* Menu() const { return menu_; }
  // The popup's entry of that caption.
  bool Comando(const QString& caption);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Aggiorna();

  TDM_RK& dm_;
  TabelleConversione tabelle_;
  ColonneDataSet* modello_ = nullptr;
  QComboBox *cb1_ = nullptr, *cb2_ = nullptr;
  QToolButton *query_ = nullptr, *salva_ = nullptr, *annulla_ = nullptr, *esporta_ = nullptr;
  QTableView* griglia_ = nullptr;
  QMenu* menu_ = nullptr;
};

void RegistraTabelleConversione(TDM_RK& dm);

}  // namespace orv
