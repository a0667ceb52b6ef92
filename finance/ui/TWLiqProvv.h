#pragma once
// "Liquidazione provvigioni" (window code 90): the filters, the two grids of commission groups
// ("PROVVIGIONI NON ASSEGNATE" above, "PROVVIGIONI ASSEGNATE" below), their menus and counters,
// over the settlement engine (finance/provvigioni).
#include <QWidget>
#include <memory>

#include "finance/provvigioni/LiqProvv.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace orv {

class GrigliaOrv;
class ModelloTitoli;
class SelettoreTipi;
class TDM_RK;

class TWLiqProvv : public QWidget {
  Q_OBJECT
 public:
  explicit TWLiqProvv(TDM_RK& dm, QWidget* parent = nullptr);
  ~TWLiqProvv() override;

  LiqProvv& motore() { return motore_; }
  // The search button: DoQuery, then both counters.
  void Cerca();
  GrigliaOrv* grigliaSuperiore() const { return su_; }
  GrigliaOrv* grigliaInferiore() const { return giu_; }
  QMenu* menuSuperiore() const { return menuSu_; }
  QMenu* menuInferiore() const { return menuGiu_; }
  QLabel* contatoreSuperiore() const { return contaSu_; }
  QLabel* contatoreInferiore() const { return contaGiu_; }
  QComboBox* periodo() const { return periodo_; }
  QComboBox* anno() const { return anno_; }
  QComboBox* agente() const { return agente_; }
  // An entry of either menu by its caption path ("Riassegna agente/Nessun agente").
  QAction* voce(QMenu* menu, const QString& percorso) const;

 private:
  void CostruisciMenu();
  void Conta();
  void Esito(bool ok, const QString& errore);
  double ChiediProvvigione(bool* ok);
  qint64 DocumentoCorrente(GrigliaOrv* g, MemTable& t) const;

  TDM_RK& dm_;
  LiqProvv motore_;
  std::unique_ptr<SelettoreTipi> tipi_;
  QComboBox* periodo_ = nullptr;
  QComboBox* anno_ = nullptr;
  QComboBox* agente_ = nullptr;
  QToolButton* bTipi_ = nullptr;
  QPushButton* cerca_ = nullptr;
  QPushButton* stampa_ = nullptr;
  GrigliaOrv* su_ = nullptr;
  GrigliaOrv* giu_ = nullptr;
  ModelloTitoli* modelloSu_ = nullptr;
  ModelloTitoli* modelloGiu_ = nullptr;
  QMenu* menuSu_ = nullptr;
  QMenu* menuGiu_ = nullptr;
  QLabel* contaSu_ = nullptr;
  QLabel* contaGiu_ = nullptr;
  QWidget* pannelloSu_ = nullptr;
};

}  // namespace orv
