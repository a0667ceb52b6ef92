/*
 * Computes depreciation, sales and partial sales of fixed assets from their rows in
 * MOVIMENTI_CESPITI, for callers and for a command line. No running balance is kept here: figure()
 * sums the movements up to a date, QuotaDaFigure turns the sums into an instalment and
 * scriviMovimento inserts the result. The operations run inside inTransazione, which commits the
 * whole or reports an error with empty lists. CalcoloAmmortamenti gathers and checks the
 * instalments of the year before it writes movements and journal rows together.
 * EseguiCespitiDaRiga checks its arguments before it opens the database.
 */
#include "accounting/books/assets/Cespiti.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/InterazioneSi.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

namespace {

// Kind 1 makes up the fund: the instalments, and the reversal that a sale writes.
const QStringList kFondo{"1"};
// Kind 0 raises the value, 2 and 4 lower it. Kind 3, the gain or loss, is in neither list, so it
// moves neither value nor fund.
const QStringList kValore{"0", "2", "4"};
// A cutoff that takes in the whole history of an asset.
const QDate kSempre(9999, 12, 31);

// The column name goes into the SQL text, so it must be a constant of the code and not input; only
// the code of the asset is bound.
double colonna(TDM& dm, qint64 cespite, const char* campo) {
  const QVariant v = ValoreContabile(dm.Conn(),
                                     QStringLiteral("SELECT %1 FROM CESPITI WHERE CODICE = ?").arg(QLatin1String(campo)),
                                     {cespite});
  return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// The figures of an asset at a date from its movements.
struct Figure {
  // F is negative once instalments exist, so V + F is what is left to depreciate: 1000 and -400
  // leave 600. n comes from the fund rows and tells QuotaDaFigure when the last period is reached.
  double V = 0, F = 0;
  int n = 0;
};
Figure figure(const QList<MovimentoCespite>& m, const QDate& fino) {
  const QList<MovimentoTotale> t = PerTotali(m);
  return {Totale(t, kValore, fino), Totale(t, kFondo, fino), Conteggio(t, kFondo, fino)};
}

// An asset's row as the run reads it.
struct Cespite {
  qint64 codice = 0;
  QString descrizione, categoria;
  int periodi = 0;
  double ordinario = 0, primoAnno = 0, indeducibile = 0;
};

// Throws on an unknown code. Within inTransazione that undoes the operation and puts this text in
// the result.
Cespite leggiCespite(TDM& dm, qint64 codice) {
  QSqlQuery q = ApriContabile(dm.Conn(),
                              "SELECT CODICE, DESCRIZIONE, CATEGORIA, PERIODI, ORDINARIO, PRIMO_ANNO, "
                              "INDEDUCIBILE FROM CESPITI WHERE CODICE = ?",
                              {codice});
  if (!q.next()) throw ErroreDatabase(QStringLiteral("Cespite %1 inesistente.").arg(codice));
  return {q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
          q.value(3).toInt(),      q.value(4).toDouble(),           q.value(5).toDouble(),
          q.value(6).toDouble()};
}

// Inserts one movement and tells what was written.
QVariantMap scriviMovimento(TDM& dm, qint64 cespite, const QDate& data, const QString& tipo, const QString& descr,
                            double importo, const QVariantMap& altri = {}) {
  // The keys are column names and enter the SQL text as they are; the values are bound.
  QVariantMap m{{"CESPITE_ID", cespite}, {"DATA", data}, {"DESCRIZIONE", descr}, {"IMPORTO", importo}, {"TIPO", tipo}};
  m.insert(altri);
  QStringList segnaposto;
  // One placeholder per entry. keys() and values() of a map come in the same key order, which
  // keeps each value under its own column.
  for (int i = 0; i < m.size(); ++i) segnaposto << "?";
  EseguiContabile(dm.Conn(),
                  "INSERT INTO MOVIMENTI_CESPITI (" + m.keys().join(", ") + ") VALUES (" + segnaposto.join(", ") + ")",
                  m.values());
  return m;
}

// Work can fail in two ways: by setting esito.errore, for a refusal with its own text, or by
// throwing ErroreDatabase. Both roll back. Work that returns without an error is committed, even
// when it wrote nothing.
template <typename F>
EsitoCespiti inTransazione(TDM& dm, F&& lavoro) {
  EsitoCespiti esito;
  TransazioneFb transazione(dm.Conn());
  if (!transazione.aperta()) {
    esito.errore = transazione.errore();
    return esito;
  }
  try {
    lavoro(esito);
    if (!esito.errore.isEmpty()) {
      transazione.annulla();
      // The rows listed so far have just been undone, so the result must not show them.
      esito.movimenti.clear();
      esito.registrazioni.clear();
      return esito;
    }
    // A failed commit is thrown to reach the same rollback and cleanup as a failed statement.
    if (QString motivo; !transazione.conferma(&motivo)) throw ErroreDatabase(motivo);
    esito.ok = true;
  } catch (const ErroreDatabase& e) {
    transazione.annulla();
    esito.movimenti.clear();
    esito.registrazioni.clear();
    esito.errore = e.testo();
  }
  return esito;
}

// The rows of a sale after its first one, in their order.
void scriviChiusuraVendita(TDM& dm, EsitoCespiti& e, qint64 cespite, const QDate& data, double storno, double g,
                           double k) {
  // Amounts equal to zero get no row. The storno carries the negative fund as a kind 1 amount,
  // which cancels the positive instalments before it.
  if (storno != 0)
    e.movimenti << scriviMovimento(dm, cespite, data, "1", QStringLiteral("Storno fondo ammortamento"), storno);
  if (g != 0)
    e.movimenti << scriviMovimento(dm, cespite, data, "3",
                                   g >= 0 ? QStringLiteral("Plusvalenza") : QStringLiteral("Minusvalenza"), g);
  if (k != 0) e.movimenti << scriviMovimento(dm, cespite, data, "2", QStringLiteral("Chiusura cespite"), k);
}

}  // namespace

QList<MovimentoTotale> PerTotali(const QList<MovimentoCespite>& movimenti) {
  QList<MovimentoTotale> t;
  t.reserve(movimenti.size());
  for (const MovimentoCespite& m : movimenti) {
    const auto [dare, avere] = DividiImportoMovimento(m.tipo, m.importo);
    t.append({m.tipo, m.data, dare, avere});
  }
  return t;
}

// MASTER_ID settles the order within one day, where a sale puts several rows. DataAmmortamento
// depends on this order.
QList<MovimentoCespite> MovimentiCespite(TDM& dm, qint64 cespite) {
  QSqlQuery q = ApriContabile(dm.Conn(),
                              "SELECT MASTER_ID, CESPITE_ID, DATA, DESCRIZIONE, TIPO, IMPORTO, AMMORTAMENTO, "
                              "PERIODI, AMM_IND, QUOTA_IND, COSTO_STORICO FROM MOVIMENTI_CESPITI "
                              "WHERE CESPITE_ID = ? ORDER BY DATA, MASTER_ID",
                              {cespite});
  QList<MovimentoCespite> m;
  while (q.next())
    m.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDate(), q.value(3).toString(),
              q.value(4).toString().trimmed(), q.value(5).toDouble(), q.value(6), q.value(7), q.value(8),
              q.value(9), q.value(10)});
  return m;
}

double ArrotondaAliquota(double importo, double aliquota) {
  // The rate is a percentage, so amount × rate is already in cents: 1000 at 20 gives 20000, that
  // is 200.00. The first rounding, to four decimals, removes binary noise, so that a product such
  // as 10.10 × 5 = 50.5 is seen as an exact half before it becomes a whole number of cents.
  return static_cast<double>(Util::ArrotondaIntero(std::round(importo * aliquota * 1e4) / 1e4)) / 100.0;
}

double QuotaDaFigure(double V, double F, int periodi, int n, double aliquota) {
  const double residuo = Centesimi(V + F);
  if (periodi != 0) {
    // The last period takes the residual to absorb the rounding: 1000 over 3 periods gives 333.33,
    // 333.33 and then 333.34.
    const double rata = periodi - n == 1 ? residuo : Centesimi(V / periodi);
    // The cap keeps the fund from passing the value. With a residual of zero or less the result is
    // not positive, so callers that write test V + F first.
    return std::min(rata, residuo);
  }
  // With 1000 of value, 900 in the fund and a rate of 20, the 200.00 computed is cut to the 100.00
  // left.
  return std::min(ArrotondaAliquota(V, aliquota), residuo);
}

int GetPeriodi(TDM& dm, qint64 cespite) { return static_cast<int>(colonna(dm, cespite, "PERIODI")); }
double GetAlAmm(TDM& dm, qint64 cespite) { return colonna(dm, cespite, "ORDINARIO"); }
double GetAlAmm1Anno(TDM& dm, qint64 cespite) { return colonna(dm, cespite, "PRIMO_ANNO"); }
double GetAliquotaInd(TDM& dm, qint64 cespite) { return colonna(dm, cespite, "INDEDUCIBILE"); }

double GetFondo(TDM& dm, qint64 cespite, const QDate& UntilDate) {
  return Totale(PerTotali(MovimentiCespite(dm, cespite)), kFondo, UntilDate);
}

double GetImporto(TDM& dm, qint64 cespite, const QDate& UntilDate) {
  return Totale(PerTotali(MovimentiCespite(dm, cespite)), kValore, UntilDate);
}

double GetAliquota(TDM& dm, qint64 cespite, const QDate& UntilDate) {
  return GetFondo(dm, cespite, UntilDate) != 0 ? GetAlAmm(dm, cespite) : GetAlAmm1Anno(dm, cespite);
}

// The rate and the periods come from the caller and not from the asset's row, so other values can
// be tried; only value, fund and count are read from the movements.
double GetQuotaAmmortamento(TDM& dm, qint64 cespite, double Aliquota, int Periodi, const QDate& UntilDate) {
  const Figure f = figure(MovimentiCespite(dm, cespite), UntilDate);
  return QuotaDaFigure(f.V, f.F, Periodi, f.n, Aliquota);
}

QDate DataAmmortamento(const QList<MovimentoCespite>& movimenti, const QStringList& Filtro, const QDate& UntilDate) {
  QDate ultima;
  // Keeps the last match and not the greatest date, so the list must be sorted by date, as
  // MovimentiCespite returns it.
  for (const MovimentoCespite& m : movimenti)
    if (Filtro.contains(m.tipo) && m.data.isValid() && m.data <= UntilDate) ultima = m.data;
  // A last instalment on 31/12/2022 proposes 31/12/2023.
  if (ultima.isValid()) return QDate(ultima.year() + 1, 12, 31);
  // With no match the last movement of whatever kind sets the year, even past UntilDate: a
  // purchase of 10/05/2023 proposes 31/12/2023.
  const int anno = movimenti.isEmpty() || !movimenti.last().data.isValid() ? 1899 : movimenti.last().data.year();
  return QDate(anno, 12, 31);
}

qint64 NuovoCodiceCespite(TDM& dm) {
  return ValoreContabile(dm.Conn(), "EXECUTE PROCEDURE SP_GEN_CESPITI_ID").toLongLong();
}

EsitoCespiti AmmortamentoCespite(TDM& dm, qint64 cespite, const QDate& data) {
  return inTransazione(dm, [&](EsitoCespiti& e) {
    const Cespite c = leggiCespite(dm, cespite);
    const QList<MovimentoCespite> m = MovimentiCespite(dm, cespite);
    const Figure f = figure(m, data);
    // The rate looks at the fund over all dates, later than the instalment too; a total of zero,
    // as after a full reversal, selects the first-year rate.
    const double aliquota = Totale(PerTotali(m), kFondo, kSempre) != 0 ? c.ordinario : c.primoAnno;
    const double quota = QuotaDaFigure(f.V, f.F, c.periodi, f.n, aliquota);
    // Returning here leaves no error, so the caller gets ok with an empty list of movements.
    if (!(f.V + f.F > 0)) return;
    QVariantMap altri{{"AMM_IND", c.indeducibile}, {"QUOTA_IND", ArrotondaAliquota(quota, c.indeducibile)}};
    // The column filled tells which rule was used: the register prints "1/n" when PERIODI is not
    // 0, otherwise the rate in AMMORTAMENTO.
    if (c.periodi != 0)
      altri.insert("PERIODI", c.periodi);
    else
      altri.insert("AMMORTAMENTO", aliquota);
    e.movimenti << scriviMovimento(dm, cespite, data, "1",
                                   QStringLiteral("Ammortamento anno %1").arg(data.year()), quota, altri);
  });
}

EsitoCespiti CessioneCespite(TDM& dm, qint64 cespite, const QDate& data, double prezzo) {
  return inTransazione(dm, [&](EsitoCespiti& e) {
    // Called for its check alone: it throws when the asset does not exist.
    leggiCespite(dm, cespite);
    const Figure f = figure(MovimentiCespite(dm, cespite), data);
    // The gain is the price less the residual. With value 1000, fund -400 and price 700, g is 700
    // - 600 = 100.
    const double g = Centesimi(prezzo - (f.V + f.F));
    // What the price leaves of the value: 1000 - 700 = 300. The kind 4 row takes off 700 and the
    // kind 2 row 300, so the value ends at zero. A price above the value makes this negative, and
    // the sum still comes out right.
    const double k = Centesimi(f.V - prezzo);
    // COSTO_STORICO keeps the full value, which the register takes off in place of the price.
    e.movimenti << scriviMovimento(dm, cespite, data, "4", QStringLiteral("Cessione bene"), prezzo,
                                   {{"COSTO_STORICO", f.V}});
    scriviChiusuraVendita(dm, e, cespite, data, f.F, g, k);
  });
}

EsitoCespiti CessioneParzialeCespite(TDM& dm, qint64 cespite, const QDate& data, double costo, double prezzo) {
  return inTransazione(dm, [&](EsitoCespiti& e) {
    leggiCespite(dm, cespite);
    // The shares are taken from the figures at the end of the year before, so movements of the
    // sale's own year do not enter them.
    const QDate fine(data.year() - 1, 12, 31);
    const Figure f = figure(MovimentiCespite(dm, cespite), fine);
    // The share of the fund is the cost's share of the value: with no value there is none.
    if (Centesimi(f.V) == 0) {
      e.errore = QStringLiteral("Il valore del cespite al %1 è zero: cessione parziale non eseguita.")
                     .arg(formatoData(fine));
      return;
    }
    // With value 1000, fund -400 and cost 500, the share of the fund is -200. At a price of 350
    // the gain is 350 - 300 = 50 and the closing 500 - 350 = 150, so 350 + 150 takes exactly the
    // cost off the value.
    const double s = Centesimi(costo * f.F / f.V);
    const double c = Centesimi(costo);
    const double g = Centesimi(prezzo - (c + s));
    const double k = Centesimi(c - prezzo);
    e.movimenti << scriviMovimento(dm, cespite, data, "4", QStringLiteral("Cessione bene"), prezzo,
                                   {{"COSTO_STORICO", costo}});
    scriviChiusuraVendita(dm, e, cespite, data, s, g, k);
  });
}

namespace {

// One asset's instalment of the run, with its category's accounts.
struct QuotaRun {
  Cespite cespite;
  double quota = 0, aliquota = 0, quotaInd = 0;
  QString contoAmm, contoFondo;
};

// Any kind 1 row of the year counts, a manual instalment included, so running a year again skips
// what is already done. Reversals of a sale are also kind 1 and are told apart by their
// description alone: changing the text "Storno fondo ammortamento" would affect this test.
// COALESCE lets a row with a null description count.
bool ammortamentoGiaCalcolato(TDM& dm, qint64 cespite, int anno) {
  return ValoreContabile(dm.Conn(),
                         "SELECT FIRST 1 1 FROM MOVIMENTI_CESPITI WHERE CESPITE_ID = ? AND TIPO = '1' "
                         "AND DATA BETWEEN ? AND ? AND UPPER(COALESCE(DESCRIZIONE, '')) NOT CONTAINING 'STORNO'",
                         {cespite, QDate(anno, 1, 1), QDate(anno, 12, 31)})
      .isValid();
}

// True also for an asset with no movements up to the end of the year, where both sums are zero.
bool cespiteAzzerato(const QList<MovimentoCespite>& m, int anno) {
  double acquisti = 0, diminuzioni = 0;
  for (const MovimentoCespite& r : m) {
    if (!r.data.isValid() || r.data > QDate(anno, 12, 31)) continue;
    if (r.tipo == QLatin1String("0")) acquisti += r.importo;
    if (r.tipo == QLatin1String("2") || r.tipo == QLatin1String("4")) diminuzioni += r.importo;
  }
  // Each sum is rounded before the subtraction, so equal cents give an exact zero: a purchase of
  // 1000 against 700 of sale and 300 of closing.
  return Centesimi(acquisti) - Centesimi(diminuzioni) == 0;
}

}  // namespace

EsitoCespiti CalcoloAmmortamenti(TDM& dm, int anno) {
  const QDate fine(anno, 12, 31);
  const QString valuta = anno > 2001 ? QStringLiteral("EUR") : QStringLiteral("LIT");
  return inTransazione(dm, [&](EsitoCespiti& e) {
    QList<QuotaRun> quote;
    QStringList mancanti;
    const QString ammInd = dm.ReadStringIniFile("Cespiti", "Amm_Ind", QString()).trimmed();
    // The left join keeps assets whose category has no row in PDC; they must reach the check below
    // and be reported, not drop out of the run. The order by category puts assets with the same
    // fund account next to each other for the grouping.
    QSqlQuery q = ApriContabile(dm.Conn(),
                                "SELECT C.CODICE, C.DESCRIZIONE, C.CATEGORIA, C.PERIODI, C.ORDINARIO, C.PRIMO_ANNO, "
                                "C.INDEDUCIBILE, P.CONTO_AMMORTAMENTO, P.CONTO_FONDO_AMMORTAMENTO FROM CESPITI C "
                                "LEFT JOIN PDC P ON P.CSP = C.CATEGORIA "
                                "WHERE C.SOSPENDI_CALCOLO IS NULL OR C.SOSPENDI_CALCOLO = 'N' "
                                "ORDER BY C.CATEGORIA, C.CODICE");
    while (q.next()) {
      QuotaRun r;
      r.cespite = {q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                   q.value(3).toInt(),      q.value(4).toDouble(),           q.value(5).toDouble(),
                   q.value(6).toDouble()};
      r.contoAmm = q.value(7).toString().trimmed();
      r.contoFondo = q.value(8).toString().trimmed();
      const Cespite& c = r.cespite;
      if (ammortamentoGiaCalcolato(dm, c.codice, anno)) continue;
      const QList<MovimentoCespite> m = MovimentiCespite(dm, c.codice);
      if (cespiteAzzerato(m, anno)) continue;
      const Figure f = figure(m, fine);
      r.aliquota = Totale(PerTotali(m), kFondo, kSempre) != 0 ? c.ordinario : c.primoAnno;
      r.quota = QuotaDaFigure(f.V, f.F, c.periodi, f.n, r.aliquota);
      // Assets with nothing left, or whose rate gives zero, are passed over before the account
      // check, so they cannot block the run.
      if (!(f.V + f.F > 0) || !(r.quota > 0)) continue;
      r.quotaInd = ArrotondaAliquota(r.quota, c.indeducibile);
      const QString nome = QStringLiteral("Cespite %1 - %2").arg(c.codice).arg(c.descrizione);
      // The problems are collected and not thrown at the first one, so the user gets the full list
      // at once. "Amm_Ind" is required only when an asset has a non-deductible part.
      if (r.contoAmm.isEmpty() || r.contoFondo.isEmpty())
        mancanti << nome + QStringLiteral(": la categoria %1 non ha i conti di ammortamento.").arg(c.categoria);
      else if (r.quotaInd != 0 && ammInd.isEmpty())
        mancanti << nome + QStringLiteral(": manca il conto AMMORTAMENTO INDEDUC. (\"Amm_Ind\").");
      quote.append(r);
    }
    // Checked before anything is written: a run is whole or nothing.
    if (!mancanti.isEmpty()) {
      e.errore = QStringLiteral("Calcolo ammortamenti non eseguito:\r") + mancanti.join('\r');
      return;
    }
    const QVariantMap comuni{{"LIBROIVA", dm.GetLibroIva(0)}, {"DFATT", fine}, {"NFATT", QStringLiteral("SN")}};
    std::unique_ptr<ScriviRigaChiusura> scrivi;
    QString fondo;
    double totale = 0, totaleInd = 0;
    // Closes the registration with its two total rows. With instalments of 200 (40 non-deductible)
    // and 100, the asset rows carry 160 and 100, "Amm_Ind" 40, and the fund 300 on the other side,
    // so the two sides match.
    auto chiudiGruppo = [&] {
      if (!scrivi) return;
      const QVariant d = ValoreContabile(dm.Conn(), "SELECT DESCR FROM PDC WHERE CSP = ?", {fondo});
      const QString descr = Util::CapitalizzaParole(d.toString().trimmed());
      (*scrivi)(ContoDelPiano(dm.Conn(), ammInd), descr, totaleInd, 0);
      (*scrivi)(ContoDelPiano(dm.Conn(), fondo), descr, 0, totale);
      scrivi.reset();
    };
    for (const QuotaRun& r : quote) {
      QVariantMap altri{{"AMM_IND", r.cespite.indeducibile}, {"QUOTA_IND", r.quotaInd}};
      if (r.cespite.periodi != 0)
        altri.insert("PERIODI", r.cespite.periodi);
      else
        altri.insert("AMMORTAMENTO", r.aliquota);
      e.movimenti << scriviMovimento(dm, r.cespite.codice, fine, "1", QStringLiteral("Ammortamento anno %1").arg(anno),
                                     r.quota, altri);
      // A new registration starts when the fund account changes from one asset to the next, so
      // neighbouring categories with the same fund share one.
      if (!scrivi || r.contoFondo != fondo) {
        // Must come before the totals and `fondo` are reset, since it writes those of the old
        // group. It also drops the old writer before the append below, which may move the list's
        // elements.
        chiudiGruppo();
        const qint64 nreg = dm.GetUltimaReg(anno);
        // Throwing here also undoes the movements and registrations already written by this run.
        if (nreg <= 0) throw ErroreDatabase(QStringLiteral("Numero di registrazione non disponibile per l'anno %1.").arg(anno));
        e.registrazioni.append({nreg, fine, 0, {}});
        scrivi = std::make_unique<ScriviRigaChiusura>(dm.Conn(), e.registrazioni.last(), valuta, comuni);
        fondo = r.contoFondo;
        totale = totaleInd = 0;
      }
      totale += r.quota;
      totaleInd += r.quotaInd;
      (*scrivi)(ContoDelPiano(dm.Conn(), r.contoAmm), QStringLiteral("Amm.to ") + r.cespite.descrizione,
                r.quota - r.quotaInd, 0);
    }
    // The loop closes a group only when the next one begins, so the last is closed here. With no
    // instalments there is no writer and nothing happens.
    chiudiGruppo();
  });
}

namespace {

void stampaJson(const QJsonObject& j) {
  std::printf("%s\n", QJsonDocument(j).toJson(QJsonDocument::Compact).constData());
  std::fflush(stdout);
}

// Dates become ISO text and strings stay text; the rest, codes included, is written as a JSON
// number.
QJsonObject movimentoJson(const QVariantMap& m) {
  QJsonObject o;
  for (auto it = m.cbegin(); it != m.cend(); ++it) {
    const QVariant& v = it.value();
    if (v.metaType().id() == QMetaType::QDate)
      o.insert(it.key().toLower(), v.toDate().toString("yyyy-MM-dd"));
    else if (v.metaType().id() == QMetaType::QString)
      o.insert(it.key().toLower(), v.toString());
    else
      o.insert(it.key().toLower(), v.toDouble());
  }
  return o;
}

int uso() {
  std::fprintf(stderr,
               "Uso: LudrafinRK --cespiti <cartella> quota <CODICE> <aaaa-mm-gg> | ammortamento <CODICE> "
               "[<aaaa-mm-gg>] | cessione <CODICE> <aaaa-mm-gg> <prezzo> | cessione-parziale <CODICE> "
               "<aaaa-mm-gg> <costo> <prezzo> | ammortamenti [--anno AAAA]\n");
  return 2;
}

}  // namespace

int EseguiCespitiDaRiga(const QStringList& argomenti) {
  QStringList p;
  QString anno;
  // --anno and its value may stand anywhere; the other arguments keep their order as folder,
  // command and operands.
  for (int i = 0; i < argomenti.size(); ++i) {
    if (argomenti[i] == QLatin1String("--anno")) {
      if (i + 1 >= argomenti.size()) return uso();
      anno = argomenti[++i];
    } else {
      p << argomenti[i];
    }
  }
  PeriodoScelto periodo;
  if (p.size() < 2 || !Periodo::DaArgomenti(anno, {}, &periodo)) return uso();
  const QString comando = p[1];
  const QStringList a = p.mid(2);
  bool ok = true;
  // This reader and the next record a bad or absent operand in `ok`. They run once as a check
  // before the database is opened and again to obtain the values.
  auto data = [&](int i) {
    const QDate d = i < a.size() ? QDate::fromString(a[i], "yyyy-MM-dd") : QDate();
    if (!d.isValid()) ok = false;
    return d;
  };
  auto importo = [&](int i) {
    const std::optional<double> v = i < a.size() ? leggiNumero(a[i]) : std::nullopt;
    if (!v) ok = false;
    return v.value_or(0);
  };
  qint64 codice = 0;
  if (comando != QLatin1String("ammortamenti")) {
    codice = a.isEmpty() ? 0 : a[0].toLongLong(&ok);
    if (codice <= 0) ok = false;
  }
  // Operands each command takes; -1 stands for one or two, since the date of "ammortamento" may be
  // left out.
  const QHash<QString, int> arieta{{"quota", 2}, {"ammortamento", -1}, {"cessione", 3},
                                   {"cessione-parziale", 4}, {"ammortamenti", 0}};
  if (!arieta.contains(comando)) return uso();
  const int n = arieta.value(comando);
  if (n >= 0 ? a.size() != n : (a.size() < 1 || a.size() > 2)) return uso();
  if (comando == QLatin1String("quota") || comando == QLatin1String("cessione") ||
      comando == QLatin1String("cessione-parziale") || (comando == QLatin1String("ammortamento") && a.size() == 2))
    data(1);
  if (comando == QLatin1String("cessione")) importo(2);
  if (comando == QLatin1String("cessione-parziale")) {
    importo(2);
    importo(3);
  }
  if (!ok) return uso();
  InterazioneSi io;
  // Messages go to stderr, so that stdout holds just the JSON for the calling program.
  io.eco = [](const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); };
  const InterazioneTemporanea senzaSchermo(io);
  try {
    TDM dm(QDir(p[0]).absolutePath());
    dm.AfterCreate();
    dm.Periodo = periodo;
    // Needed because the getters read a missing asset as zeros, and "quota" would answer with
    // figures for it.
    if (comando != QLatin1String("ammortamenti") &&
        !ValoreContabile(dm.Conn(), "SELECT 1 FROM CESPITI WHERE CODICE = ?", {codice}).isValid()) {
      stampaJson({{"errore", QStringLiteral("Cespite %1 inesistente.").arg(codice)}});
      return 1;
    }
    // Reads only: no movement is written by this command.
    if (comando == QLatin1String("quota")) {
      const QDate d = data(1);
      const double aliquota = GetAliquota(dm, codice, d);
      const int periodi = GetPeriodi(dm, codice);
      stampaJson({{"aliquota", aliquota},
                  {"periodi", periodi},
                  {"quota", GetQuotaAmmortamento(dm, codice, aliquota, periodi, d)},
                  {"data_proposta",
                   DataAmmortamento(MovimentiCespite(dm, codice), kFondo, kSempre).toString("yyyy-MM-dd")}});
      return 0;
    }
    EsitoCespiti e;
    if (comando == QLatin1String("ammortamento"))
      e = AmmortamentoCespite(dm, codice,
                              a.size() == 2 ? data(1) : DataAmmortamento(MovimentiCespite(dm, codice), kFondo, kSempre));
    else if (comando == QLatin1String("cessione"))
      e = CessioneCespite(dm, codice, data(1), importo(2));
    else if (comando == QLatin1String("cessione-parziale"))
      e = CessioneParzialeCespite(dm, codice, data(1), importo(2), importo(3));
    else
      e = CalcoloAmmortamenti(dm, Periodo::Anno(periodo));
    if (!e.ok) {
      stampaJson({{"errore", e.errore}});
      return 1;
    }
    QJsonArray movimenti;
    for (const QVariantMap& m : e.movimenti) movimenti.append(movimentoJson(m));
    stampaJson({{"movimenti", movimenti}, {"registrazioni", RegistrazioniJson(e.registrazioni)}});
    return 0;
  } catch (const std::exception& ex) {
    // Errors raised outside inTransazione, such as in the getters, end here with the same JSON
    // form and exit code 1.
    stampaJson({{"errore", QString::fromUtf8(ex.what())}});
    return 1;
  }
}

}  // namespace orv::contabilita
