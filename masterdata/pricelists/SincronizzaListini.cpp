/*
 * Refreshes the purchase side of stored items from the price-list articles they are linked to, one
 * link at a time. For a link, control passes from the article lookup to the discount-sheet rule,
 * the item load and the date test, and then through costs, dates, sheet discounts and the optional
 * sale price recalculation to a write or a cancel. The item's record is the shared state: later
 * steps read back what earlier ones stored in it, so their order matters. A query that cannot be
 * opened throws ErroreDati and ends the whole walk, while an article that is not found exactly
 * once only skips its link.
 */
#include "masterdata/pricelists/SincronizzaListini.h"

#include <QSqlError>
#include <cmath>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "masterdata/pricelists/ArticoloInModifica.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// The article `codice` of list `listino` when exactly one row has it; null otherwise. Throws
// when the price-list database cannot be read.
std::unique_ptr<QueryDataSet> ArticoloUnico(TDM_RK& dm, const QString& listino,
                                            const QString& codice) {
  std::unique_ptr<QueryDataSet> q = dm.PreparaQueryArticoliSuPexoral(listino, codice);
  // Throwing here keeps the null return for one meaning only: the code does not identify a single
  // article.
  if (!q) throw ErroreDati(QStringLiteral("Servizio non disponibile in questa installazione."));
  if (!q->Open())
    throw ErroreDati(q->UltimoErrore().isEmpty() ? TestoErrore(dm.ConneListini.lastError())
                                                 : q->UltimoErrore());
  // No row and several rows are treated alike, so an ambiguous code never supplies costs.
  if (q->RecordCount() != 1) return nullptr;
  q->First();
  return q;
}

// The discount-sheet row that applies to one link. The defaults mean no rule, and a zero
// costoBloccato means that no cost is locked. The arrays count from 0 while the columns SC1 to SC5
// and SCE1 to SCE5 count from 1.
struct Regola {
  bool applica = false;
  double costoBloccato = 0, prezzoBloccato = 0;
  int pezziBloccati = 0;
  QString etichetta, sostBase, sostExtra;
  double sc[5]{}, sce[5]{};
};

// A rounded cost; false when it is no finite number.
bool Costo(double& v, const QString& modo, int decimali) {
  // Mode "n" skips the rounding but not the finite test below, so an infinite or NaN cost is still
  // reported and set to 0.
  if (modo != QLatin1String("n")) RoundMio(v, decimali, modo);
  if (std::isfinite(v)) return true;
  v = 0;
  return false;
}

// Builds numbered column names: Nome("SC", 3) gives "SC3".
QString Nome(const char* prefisso, int i) { return QLatin1String(prefisso) + QString::number(i); }

}  // namespace

// An empty listino or sigla, or an articolo of 0 or less, leaves that filter out. With quando
// equal to 1 the price dates are ignored; other values go through the date test. PB may be null,
// and then nothing is shown and the run cannot be cancelled.
void SincronizzaListini::SincronizzaListino(
    const QString& listino, const QString& sigla, int quando, int qualedata,
    const QDate& dataforzata, bool moltiplicatore_a_1, const QString& arro_costi,
    int arro_costi_ndec, bool ricalcola_prezzi, const QString& arro_prezzi, int arro_prezzi_ndec,
    int prezzolis_from_metel, const QString& scheda_sconto, qint64 articolo, Avanzamento* PB) {
  Q_UNUSED(arro_prezzi);  // the sale prices round by the markup rule
  QueryDataSet legami(dm_.Connessione);
  QString sql = QStringLiteral(
      "select C.*, A.PROGRESSIVO from CONNESSIONI C join ARTICOLI A on "
      "A.PROGRESSIVO=C.PROGRESSIVOART where A.AGGDALISTINO='S'");
  if (!listino.isEmpty()) {
    sql += QStringLiteral(" and C.LISTINO=:P0");
    legami.SetParametro(QStringLiteral("P0"), listino);
  }
  if (!sigla.isEmpty()) {
    sql += QStringLiteral(" and C.SIGLALIS=:P1");
    legami.SetParametro(QStringLiteral("P1"), sigla);
  }
  if (articolo > 0) {
    sql += QStringLiteral(" and A.PROGRESSIVO=:P2");
    legami.SetParametro(QStringLiteral("P2"), articolo);
  }
  // The links of one item come together in ULTDATA order. When several of them pass the date test,
  // the last one handled overwrites the costs set by those before it.
  legami.SetSQL(sql + QStringLiteral(" order by C.PROGRESSIVOART, C.ULTDATA, C.ID"));
  if (!legami.Open()) throw ErroreDati(legami.UltimoErrore());
  const int totale = legami.RecordCount();
  if (PB) {
    PB->ImpostaMassimo(totale);
    PB->ImpostaPosizione(0);
  }
  // SchedaNessuna makes the sheet query find no row, so the priority below stays 0 and no rule
  // applies.
  const QString scheda = scheda_sconto.isEmpty() || scheda_sconto == QLatin1String("DEFAULT")
                             ? QString::fromLatin1(SchedaNessuna)
                             : scheda_sconto;
  int elaborati = 1;
  ArticoloInModifica voce(dm_.Connessione);
  // Cancelling is tested between links, so an item already begun is completed first.
  for (bool r = legami.First(); r && !(PB && PB->Annullato()); r = legami.Next()) {
    const QString listinoLegame = legami.Value("LISTINO").toString();
    if (auto art = ArticoloUnico(dm_, listinoLegame, legami.Value("CODICELIS").toString())) {
      // 2. The sheet rule, chosen with the argument's list or, for all lists, the link's own.
      Regola regola;
      {
        auto q = dm_.PreparaQuerySchedeScontoSuPexoral(
            listino.isEmpty() ? listinoLegame : listino, scheda, *art);
        if (!q || !q->Open())
          throw ErroreDati(q ? q->UltimoErrore() : QStringLiteral("Servizio non disponibile."));
        // Only the first row counts. A missing row, a priority of 0 or less, and priority 10 all
        // leave the rule off; priority 5, for example, turns it on.
        const int priorita = q->First() ? q->Value("PRIORITA").toInt() : 0;
        if (priorita != 10 && priorita > 0) {
          regola.applica = true;
          regola.costoBloccato = q->Value("COSTOBLOCCATO").toDouble();
          regola.pezziBloccati = q->Value("NPZBLOCCATO").toInt();
          regola.prezzoBloccato = q->Value("PRZBLOCCATO").toDouble();
          // Label stored in ULT_SCHEDA: sheet 4 with row 12 gives "4-12-" followed by today's
          // date.
          regola.etichetta = q->Value("IDSCHEDA").toString() + QLatin1Char('-') +
                             q->Value("ID").toString() + QLatin1Char('-') +
                             formatoData(QDate::currentDate());
          regola.sostBase = q->Value("SUBSTBASE").toString().trimmed();
          regola.sostExtra = q->Value("SUBSTEXTRA").toString().trimmed();
          for (int i = 0; i < 5; ++i) {
            regola.sc[i] = q->Value(Nome("SC", i + 1)).toDouble();
            regola.sce[i] = q->Value(Nome("SCE", i + 1)).toDouble();
          }
        }
      }
      // 3. The item, when its price date is not later than the article's.
      const QDate dataArticolo = art->Value("ULTAGGIORNAMENTO").toDate();
      if (voce.Carica(legami.Value("PROGRESSIVOART").toLongLong(),
                      QStringLiteral("AGGDALISTINO='S'"))) {
        DataSet& a = voce.Record();
        const QDate dataArt = a.Value("DATAULTPREZZO").toDate();
        // Equal dates still update, and so does an item without a valid date. An article without a
        // valid date does not update an item that has one, unless quando is 1.
        const bool aggiorna =
            quando == 1 || !dataArt.isValid() || (dataArticolo.isValid() && dataArt <= dataArticolo);
        if (aggiorna) {
          a.Edit();
          // 4. Pieces and costs.
          int pezzi = art->Value("NPEZZI").toInt();
          // Zero pieces count as one, which keeps the division below defined.
          if (pezzi == 0) pezzi = 1;
          // With 250 for 100 pieces, moltiplicatore_a_1 stores a cost of 2.5 at quantity 1;
          // without it the item keeps 250 at quantity 100.
          const double d = moltiplicatore_a_1 ? pezzi : 1;
          a.SetValue("PRZQTA", moltiplicatore_a_1 ? 1 : pezzi);
          bool arrotondati = true;
          for (const auto& [campo, colonna] :
               {std::pair{"COSTOLORDO", "PRZPUBBLICO"}, std::pair{"COSTONETTO", "PRZNETTOBASE"},
                std::pair{"COSTONETTISSIMO", "PRZNETTISSIMO"}}) {
            double v = art->Value(QLatin1String(colonna)).toDouble() / d;
            // Costo stands first in the condition so that it runs for each of the three costs even
            // after one has failed.
            arrotondati = Costo(v, arro_costi, arro_costi_ndec) && arrotondati;
            a.SetValue(QLatin1String(campo), v);
          }
          for (int i = 1; i <= 5; ++i) {
            a.SetValue(Nome("SCONTOF", i), art->Value(Nome("SC", i)).toDouble());
            a.SetValue(Nome("SCONTOE", i), art->Value(Nome("SCE", i)).toDouble());
          }
          // 5. Dates and options.
          if (qualedata == 1) a.SetValue("DATAULTPREZZO", dataArticolo);
          else if (qualedata == 2) a.SetValue("DATAULTPREZZO", dataforzata);
          // Takes gross cost and price quantity from the Metel list instead. The code is looked up
          // in the item's first Metel link by ID, then CODFORNITORE, then CODART. If it does not
          // match exactly one article, the values already set stay.
          if (prezzolis_from_metel == 1) {
            QueryDataSet metel(dm_.Connessione);
            metel.SetSQL(QStringLiteral("select CODICELIS from CONNESSIONI where "
                                        "PROGRESSIVOART=:P0 and LISTINO='LISTINI_METEL' order by ID"));
            metel.SetParametro(QStringLiteral("P0"), a.Value("PROGRESSIVO"));
            if (!metel.Open()) throw ErroreDati(metel.UltimoErrore());
            QString codice = metel.First() ? metel.Value("CODICELIS").toString() : QString();
            if (codice.isEmpty()) codice = a.Value("CODFORNITORE").toString();
            if (codice.isEmpty()) codice = a.Value("CODART").toString();
            if (auto m = ArticoloUnico(dm_, QStringLiteral("LISTINI_METEL"), codice)) {
              int np = m->Value("NPEZZI").toInt();
              const double pl = m->Value("PRZPUBBLICO").toDouble();
              if (moltiplicatore_a_1) {
                double v = pl / (np == 0 ? 1 : np);
                RoundMio(v, 3, QStringLiteral("V"));
                a.SetValue("PRZQTA", 1);
                a.SetValue("COSTOLORDO", v);
              } else {
                a.SetValue("PRZQTA", np == 0 ? 1 : np);
                a.SetValue("COSTOLORDO", pl);
              }
            }
          }
          if (!regola.applica) {
            // Clears the label, so that the item does not go on naming a sheet from an earlier
            // run.
            a.SetValue("ULT_SCHEDA", QVariant());
          } else {
            for (int i = 1; i <= 5; ++i) {
              const double f = a.Value(Nome("SCONTOF", i)).toDouble();
              const double e = a.Value(Nome("SCONTOE", i)).toDouble();
              // "S" puts the sheet's discount in place of the article's; otherwise the two are
              // combined position by position. The extra discounts follow the same choice through
              // their own flag.
              a.SetValue(Nome("SCONTOF", i), regola.sostBase == QLatin1String("S")
                                                 ? regola.sc[i - 1]
                                                 : ComponiDueSconti(f, regola.sc[i - 1]));
              a.SetValue(Nome("SCONTOE", i), regola.sostExtra == QLatin1String("S")
                                                 ? regola.sce[i - 1]
                                                 : ComponiDueSconti(e, regola.sce[i - 1]));
            }
            // Read back from the record because the Metel step may have replaced the article's
            // gross cost.
            double lordo = a.Value("COSTOLORDO").toDouble();
            if (regola.costoBloccato != 0) {
              // Brings the gross cost to the locked number of pieces: 200 for 100 pieces with 50
              // locked becomes 200 * 50 / 100 = 100 at quantity 50. A current quantity of 0 is
              // taken as 1.
              if (regola.pezziBloccati > 0) {
                int q = a.Value("PRZQTA").toInt();
                lordo = lordo * regola.pezziBloccati / (q == 0 ? 1 : q);
                RoundMio(lordo, 5, QStringLiteral("V"));
                a.SetValue("PRZQTA", regola.pezziBloccati);
                a.SetValue("COSTOLORDO", lordo);
              }
              a.SetValue("COSTONETTO", regola.costoBloccato);
              a.SetValue("COSTONETTISSIMO", regola.costoBloccato);
              // With a locked cost the separate discounts no longer explain the net, so all ten
              // are cleared before SCONTOF1 receives the single one derived from gross and locked
              // cost. Clearing afterwards would erase it.
              for (int i = 1; i <= 5; ++i) {
                a.SetValue(Nome("SCONTOF", i), 0.0);
                a.SetValue(Nome("SCONTOE", i), 0.0);
              }
              a.SetValue("SCONTOF1", ScontoPercentuale(lordo, regola.costoBloccato));
            } else {
              double sf[5], se[5];
              for (int i = 0; i < 5; ++i) {
                sf[i] = a.Value(Nome("SCONTOF", i + 1)).toDouble();
                se[i] = a.Value(Nome("SCONTOE", i + 1)).toDouble();
              }
              const double f = ScontoComposto(sf[0], sf[1], sf[2], sf[3], sf[4], 0);
              const double e = ScontoComposto(se[0], se[1], se[2], se[3], se[4], 0);
              // A gross of 100 with composed discounts of 50 and 10 gives a net of 50 and then 45.
              // Rounding comes after both steps, so the second starts from the unrounded net.
              double netto = f == 0 ? lordo : lordo * (100 - f) / 100;
              double nettissimo = e == 0 ? netto : netto * (100 - e) / 100;
              for (double* v : {&lordo, &netto, &nettissimo}) RoundMio(*v, 5, QStringLiteral("V"));
              a.SetValue("COSTOLORDO", lordo);
              a.SetValue("COSTONETTO", netto);
              a.SetValue("COSTONETTISSIMO", nettissimo);
            }
            a.SetValue("ULT_SCHEDA", regola.etichetta);
          }
          if (ricalcola_prezzi) {
            array8prezzi prezzi{};
            // Must follow the cost steps, since it is handed the record with the new costs in it.
            // The locked sale price is passed only when a rule applies, otherwise 0.
            dm_.RiCalcolaPrezzo(a, 0, 0, a.Value("SCOLLEGA").toString().trimmed() != QLatin1String("S"),
                                false, prezzi, 0, regola.applica ? regola.prezzoBloccato : 0,
                                arro_prezzi_ndec);
          }
          // 6. Each item by itself; a cost that could not be rounded leaves it as it was.
          if (arrotondati) voce.Scrivi();
          else a.Cancel();
        }
      }
      ++elaborati;
    }
    if (PB) {
      PB->Avanza();
      PB->ImpostaTesto(QStringLiteral("Elaborati: %1 di %2").arg(elaborati).arg(totale));
    }
  }
  // After a cancel the bar stays where it stopped.
  if (PB && !PB->Annullato()) PB->ImpostaPosizione(PB->Massimo());
}

}  // namespace orv
