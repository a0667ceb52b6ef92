/*
 * Applies a change typed by the user, a percentage or an amount, to the costs and sale prices of
 * many items. AggiornamentoManualeArticoli asks for the choices through the finestra_ callback,
 * collects the item keys and passes them one by one to RicalcolaCostiPrezziArticolo. That method
 * loads an item, changes its figures, derives the markups again with VariazioneSuBase and writes
 * it. Progress, cancelling and errors are handled between items, so a stop leaves the remaining
 * ones untouched.
 */
#include "masterdata/prices/AggiornamentoManuale.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "masterdata/pricelists/ArticoloInModifica.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// Reads the first column of a query already executed. If its execution failed, the list is simply
// empty.
QList<qint64> Progressivi(QSqlQuery& q) {
  QList<qint64> v;
  while (q.next()) v << q.value(0).toLongLong();
  return v;
}

}  // namespace

// The percentage by which a price exceeds its base: 125 on 100 gives 25, and 80 on 100 gives -20.
// A base of 0 or less has no meaningful markup and gives 0.
double AggiornamentoManuale::VariazioneSuBase(double prezzo, double base) {
  if (prezzo == base || base <= 0) return 0;
  double v = prezzo * 100.0 / base;
  if (!std::isfinite(v)) return 0;
  RoundMio(v, 2, QStringLiteral("V"));
  return v - 100.0;
}

void AggiornamentoManuale::AggiornamentoManualeArticoli(MemTable& T) {
  if (!finestra_) return;
  QSqlQuery conta(T.Connessione());
  // A count that cannot be read is shown as 0.
  auto numero = [&](const QString& sql) {
    return conta.exec(sql) && conta.next() ? conta.value(0).toInt() : 0;
  };
  const int selezionati =
      numero(QStringLiteral("select count(PROGRESSIVO) as TOTRIGHE from DATASET where SELEZIONATO='S'"));
  const int righe = numero(QStringLiteral("select count(PROGRESSIVO) as TOTRIGHE from DATASET"));
  const QStringList quanti{
      QStringLiteral("Aggiorna solo gli articoli selezionati (%1)").arg(selezionati),
      QStringLiteral("Aggiorna solo gli articoli a video (%1)").arg(righe),
      QStringLiteral("Aggiorna tutti gli articoli di magazzino")};
  SceltaRicalcoloManuale scelta;
  // Proposes the ticked items, or the items on screen when none is ticked.
  scelta.quanti = selezionati == 0 ? 1 : 0;
  if (!finestra_(quanti, scelta) || !scelta.Completa()) return;

  // All keys are read before the first update, so changes to the items cannot disturb the list
  // being walked.
  QList<qint64> articoli;
  if (scelta.quanti == 2) {
    QSqlQuery q(dm_.Connessione);
    if (!q.exec(QStringLiteral("Select PROGRESSIVO from ARTICOLI order by PROGRESSIVO")))
      throw ErroreDati(TestoErrore(q.lastError()));
    articoli = Progressivi(q);
  } else {
    QSqlQuery q(T.Connessione());
    q.exec(scelta.quanti == 0
               ? QStringLiteral("Select PROGRESSIVO from DATASET where SELEZIONATO='S'")
               : QStringLiteral("Select PROGRESSIVO from DATASET"));
    articoli = Progressivi(q);
  }
  auto barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Aggiornamento articoli..."), static_cast<int>(articoli.size()), true});
  for (qint64 progr : articoli) {
    if (barra && barra->Annullato()) break;
    try {
      RicalcolaCostiPrezziArticolo(progr, scelta.cosa, scelta.politica, scelta.tipoarr,
                                   scelta.ncifre, scelta.is_percentuale, scelta.valore);
    } catch (const ErroreDati& e) {
      // Stops with the error; the items before it keep their changes.
      dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
      break;
    }
    if (barra) barra->Avanza();
    // Lets the window handle its events between items, so that a click on cancel is seen at the
    // next turn of the loop.
    QCoreApplication::processEvents();
  }
}

// With cosa at 0 the costs change, at 1 the sale prices, at 2 both. An item that cannot be loaded
// is skipped without a message.
void AggiornamentoManuale::RicalcolaCostiPrezziArticolo(qint64 progr, int cosa, int politica,
                                                        int tipoarr, int ncifre,
                                                        bool is_percentuale, double v) {
  static const char* const modi[] = {"n", "e", "d", "v"};
  // A rounding type outside 0 to 3 falls back to "v", and "n" leaves the figures unrounded.
  const QString modo = QLatin1String(tipoarr >= 0 && tipoarr <= 3 ? modi[tipoarr] : "v");
  const int decimali = ncifre < 0 ? 0 : ncifre;
  auto arrotonda = [&](double& x) {
    if (modo != QLatin1String("n")) RoundMio(x, decimali, modo);
  };
  ArticoloInModifica voce(dm_.Connessione);
  if (!voce.Carica(progr)) return;
  DataSet& a = voce.Record();
  a.Edit();
  double L = a.Value("COSTOLORDO").toDouble(), N = a.Value("COSTONETTO").toDouble(),
         I = a.Value("COSTONETTISSIMO").toDouble();
  double f[5], e[5], pv[8], ric[8];
  for (int i = 0; i < 5; ++i) {
    f[i] = a.Value(QStringLiteral("SCONTOF%1").arg(i + 1)).toDouble();
    e[i] = a.Value(QStringLiteral("SCONTOE%1").arg(i + 1)).toDouble();
  }
  for (int i = 0; i < 8; ++i) {
    pv[i] = a.Value(QStringLiteral("PV%1").arg(i + 1)).toDouble();
    ric[i] = a.Value(QStringLiteral("RICARICO%1").arg(i + 1)).toDouble();
  }
  if (cosa == 0 || cosa == 2) {
    if (is_percentuale) {
      if (v > 0) L = L * (100 + v) / 100;
    } else {
      L += v;
    }
    // Each cost is rounded before the next is derived from it. Without rounding, a gross of 100
    // raised by 10 percent gives 110, a composed discount of 50 brings the net to 55, and a
    // further 10 brings the last cost to 49.5.
    arrotonda(L);
    N = (100 - ScontoComposto(f[0], f[1], f[2], f[3], f[4], 0)) * L / 100;
    arrotonda(N);
    I = (100 - ScontoComposto(e[0], e[1], e[2], e[3], e[4], 0)) * N / 100;
    arrotonda(I);
    // Stored already here because the recalculation below receives the record, not the local
    // variables.
    a.SetValue("COSTOLORDO", L);
    a.SetValue("COSTONETTO", N);
    a.SetValue("COSTONETTISSIMO", I);
  }
  if (cosa == 2 && is_percentuale) {
    array8prezzi prezzi{};
    dm_.RiCalcolaPrezzo(a, 0, 0, false, true, prezzi, 0, 0, decimali);
    for (int i = 0; i < 8; ++i) pv[i] = prezzi[i];
  } else if (cosa == 2) {
    for (double& p : pv) p += v;
  } else if (cosa == 1) {
    for (double& p : pv) {
      if (is_percentuale) {
        if (v != 0) p = p * (100 + v) / 100;
      } else {
        p += v;
      }
      arrotonda(p);
    }
  }
  // Markups against the base the item's letter names, at the stored price quantity; with
  // another letter they stay as read.
  const QString partida = a.Value("PARTIDA").toString().trimmed();
  if (partida == QLatin1String("L") || partida == QLatin1String("N") ||
      partida == QLatin1String("I")) {
    const double base = partida == QLatin1String("L") ? L : partida == QLatin1String("N") ? N : I;
    for (int i = 0; i < 8; ++i) ric[i] = VariazioneSuBase(pv[i], base);
  }
  // Other values of politica leave SCOLLEGA as stored. The sale prices of an item marked "S" are
  // treated differently when a list synchronisation recalculates them.
  if (politica == 0) a.SetValue("SCOLLEGA", "S");
  else if (politica == 1) a.SetValue("SCOLLEGA", "N");
  a.SetValue("COSTOLORDO", L);
  a.SetValue("COSTONETTO", N);
  a.SetValue("COSTONETTISSIMO", I);
  for (int i = 0; i < 8; ++i) {
    RoundMio(ric[i], 2, QStringLiteral("V"));
    a.SetValue(QStringLiteral("RICARICO%1").arg(i + 1), ric[i]);
    a.SetValue(QStringLiteral("PV%1").arg(i + 1), pv[i]);
  }
  voce.Scrivi();
}

}  // namespace orv
