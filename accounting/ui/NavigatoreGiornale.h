#pragma once
// The journal grid's navigator on the main window: delete and zero of the current row's
// registration, the grid's print, and "Ricerca data" with its "Vai al giorno" dialog. The
// rules are the entry engine's (accounting/books/entry).
#include <QDate>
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

// An entry window that prepares the rows in TUnaReg; false: cancelled.
using FinestraInserimento = std::function<bool(TestaRegistrazione&)>;
// How the single registration window is shown (exec, or a test's script).
using MostraSingolaReg = std::function<int(TWSingolaReg&)>;

// What the entry windows stored: the registration's number (0: nothing) and date.
struct RegistrazioneSalvata {
  qint64 nreg = 0;
  QDate data;
};

// The VAT document and the guided entry, keyed by Percorso, shown modally over `padre`.
QHash<int, FinestraInserimento> FinestreInserimento(TDM& dm, QWidget* padre);
// A new registration of head `t` (date and causal chosen) along route `p`: its entry window,
// then the single registration window until the store takes the rows or the user gives up.
// The database's refusals are shown through the interaction.
RegistrazioneSalvata InserisciRegistrazione(TDM& dm, TestaRegistrazione t, Percorso p,
                                            const QHash<int, FinestraInserimento>& finestre,
                                            QWidget* padre, const MostraSingolaReg& mostra);
// The change of a stored registration from one of its journal lines (`campo` reads the line's
// fields: NREG, DATA, CAUSALE, LIBROIVA, DFATT, NFATT, NPROT, VALUTA, IVA_MP, NREG_REF,
// DATA_REF, DARE, AVERE).
RegistrazioneSalvata ModificaRegistrazione(TDM& dm, const std::function<QVariant(const char*)>& campo,
                                           QWidget* padre, const MostraSingolaReg& mostra);

// The navigator's state on the main window: the entry windows by route (the VAT document and
// the guided entry register themselves here, keyed by Percorso), and the way the causal choice
// and the single registration window are shown (tests script them).
class NavigatoreGiornale : public QObject {
  Q_OBJECT
 public:
  explicit NavigatoreGiornale(TFLudrafin& f);

  QHash<int, FinestraInserimento> Finestre;
  std::function<int(TFTipoRegistro&)> MostraScelta;
  MostraSingolaReg MostraSingola;

  void NuovaRegistrazione();
  void ModificaRegistrazione();

 private:
  TFLudrafin& f_;
};

// Adds the navigator's actions ("actNuovaRegistrazione", "actModificaRegistrazione", "actCancellaRegistrazione", "actAzzeraRegistrazione",
// "actStampaGriglia") and gives "actRicercaData" its handler. `giorno`: the day dialog, for
// tests to answer; none shows TFPosDay.
void RegistraNavigatoreGiornale(TFLudrafin& f);
void RicercaData(TFLudrafin& f, const QDate& giorno);

}  // namespace orv::contabilita
