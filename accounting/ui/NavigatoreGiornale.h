#pragma once
// The journal grid's navigator on the main window: delete and zero of the current row's
// registration, the grid's print, and "Ricerca data" with its "Vai al giorno" dialog. The
// rules are the entry engine's (accounting/books/entry).
#include <QDialog>
#include <QHash>
#include <functional>

#include "accounting/books/entry/RegoleRegistrazione.h"

class QDateEdit;

namespace orv::contabilita {

class TFLudrafin;

// "Vai al giorno": one date box showing today each time it opens.
class TFPosDay : public QDialog {
  Q_OBJECT
 public:
  explicit TFPosDay(QWidget* parent = nullptr);
  QDateEdit* Data;

 protected:
  void showEvent(QShowEvent* e) override;
};

class TFTipoRegistro;
class TWSingolaReg;

// The navigator's state on the main window: the entry windows by route (the VAT document and
// the guided entry register themselves here, keyed by Percorso), and the way the causal choice
// and the single registration window are shown (tests script them).
class NavigatoreGiornale : public QObject {
  Q_OBJECT
 public:
  explicit NavigatoreGiornale(TFLudrafin& f);

  // An entry window that prepares the rows in TUnaReg; false: cancelled.
  using FinestraInserimento = std::function<bool(TestaRegistrazione&)>;
  QHash<int, FinestraInserimento> Finestre;
  std::function<int(TFTipoRegistro&)> MostraScelta;
  std::function<int(TWSingolaReg&)> MostraSingola;

  void NuovaRegistrazione();
  void ModificaRegistrazione();

 private:
  // The single registration window until the store takes its rows or the user gives up; a
  // refused store shows the database's words and reopens the window with the rows.
  void registraConFinestra(TestaRegistrazione t, bool nuova);
  TFLudrafin& f_;
};

// Adds the navigator's actions ("actNuovaRegistrazione", "actModificaRegistrazione", "actCancellaRegistrazione", "actAzzeraRegistrazione",
// "actStampaGriglia") and gives "actRicercaData" its handler. `giorno`: the day dialog, for
// tests to answer; none shows TFPosDay.
void RegistraNavigatoreGiornale(TFLudrafin& f);
void RicercaData(TFLudrafin& f, const QDate& giorno);

}  // namespace orv::contabilita
