#pragma once
// The bill of materials of a kit (the kit page of the item card): components dropped from the
// item list, the popup commands on a row, the flag that makes the kit's costs and prices follow
// its components, and the roll-up itself (AggiornaPrezziCostiDistinta).
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>

#include "platform/dataset/QueryDataSet.h"

namespace orv {

class Interazione;
class TDM_RK;

inline constexpr char MsgSchedaBloccataDistinta[] = "Scheda bloccata";

// Rolls the kit up from its components: `cosa` 1 the three costs (discounts worked back), 2 the
// eight prices. Throws ErroreDati when the kit cannot be read or written.
void AggiornaPrezziCostiDistinta(const QSqlDatabase& db, qint64 articolo, int cosa);

class DistintaArticolo : public QObject {
  Q_OBJECT
 public:
  // `kit`: the card's item record (its PROGRESSIVO read); `ricarica` reloads it after a roll-up.
  DistintaArticolo(TDM_RK& dm, DataSet& kit, std::function<void()> ricarica,
                   QObject* parent = nullptr);

  void InitFrame();
  void SetEditabile(bool e) { editabile_ = e && !solaLettura_; }
  bool Editabile() const { return editabile_; }
  bool SolaLettura() const { return solaLettura_; }
  bool Flag() const { return flag_; }
  QueryDataSet& Lista() { return lista_; }

  // A drag text of items dropped on the grid; false when refused or ignored.
  bool Drop(const QString& testo);
  // The flag check box clicked.
  bool ImpostaFlag(bool attivo);
  // A popup command by caption on the component `art2`; false when it did nothing.
  bool Comando(const QString& caption, qint64 art2);
  void RicalcolaPrezziCosti();
  void Aggiorna();

 private:
  Interazione& interazione() const;
  qint64 Kit() const;
  void ScriviFlag();
  void DopoComando();

  TDM_RK& dm_;
  DataSet& kit_;
  std::function<void()> ricarica_;
  QueryDataSet lista_;
  bool editabile_ = false;
  bool solaLettura_ = false;
  bool flag_ = true;
};

}  // namespace orv
