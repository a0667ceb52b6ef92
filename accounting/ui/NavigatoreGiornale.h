#pragma once
// The journal grid's navigator on the main window: delete and zero of the current row's
// registration, the grid's print, and "Ricerca data" with its "Vai al giorno" dialog. The
// rules are the entry engine's (accounting/books/entry).
#include <QDialog>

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

// Adds the navigator's actions ("actCancellaRegistrazione", "actAzzeraRegistrazione",
// "actStampaGriglia") and gives "actRicercaData" its handler. `giorno`: the day dialog, for
// tests to answer; none shows TFPosDay.
void RegistraNavigatoreGiornale(TFLudrafin& f);
void RicercaData(TFLudrafin& f, const QDate& giorno);

}  // namespace orv::contabilita
