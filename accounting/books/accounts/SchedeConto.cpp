/*
 * Prints ledger cards and the open items list as 131-column text and, when memory tables are
 * given, adds the same data to them row by row. A card starts from a ContoScheda, which the
 * helpers turn into an SQL condition and its bound codes; scheda() then sums what precedes the
 * period, prints the lines with running totals and closes with the balance. Serie walks chart rows
 * and decides which of them get a card. StampaPartiteAperte takes its figures from totals computed
 * on the chart instead of from single entries. Tables passed in must already carry the fields set
 * up by the matching Init function, because rows are filled by field name.
 */
#include "accounting/books/accounts/SchedeConto.h"

#include <QSqlQuery>
#include <cmath>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/print/ValutaStampa.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Totali.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"

namespace orv::contabilita {

using Util::Centra;
using Util::PadDestra;
using Util::PadSinistra;
using Util::Spazi;

namespace {

QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The test against zero also catches negative zero and replaces it with plain 0.0, so a balance
// that cancels out cannot print with a minus sign.
QString importo(double v, int decimali) { return formatoNumero(v == 0 ? 0.0 : v, decimali, true); }

// Only LIT prints without decimals; any other code, an empty one included, gets two.
int decimaliDi(const QString& valuta) { return valuta.trimmed() == QLatin1String("LIT") ? 0 : 2; }

// The cards' print currency: that of the last day of the end month.
ValutaLibro valutaStampa(const PeriodoScelto& p) {
  const std::optional<QDate> fine = Periodo::CalcolaFineMese(p);
  // When the end month cannot be computed, the test fails and the print falls back to lire.
  if (fine && TDM::IfEuro(QDate(Periodo::AnnoEuro, 1, 1), *fine))
    return {QStringLiteral("EUR"), QStringLiteral("V"), 2};
  return {QStringLiteral("LIT"), QStringLiteral("V"), 0};
}

// The tolerance is relative to the larger amount: for totals around 1,000,000 it is 0.000001. Two
// zeros are equal, while a zero never equals a nonzero amount.
bool uguali(double a, double b) {
  return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

// A null table makes this a no-op, so the printing code can call it without checking whether
// tables were supplied.
void nuovaRiga(MemTable* t, const QList<std::pair<const char*, QVariant>>& campi) {
  if (!t) return;
  t->Append();
  for (const auto& [nome, valore] : campi) t->SetValue(QString::fromLatin1(nome), valore);
  t->Post();
}

// The selection of a card: exactly the sub-ledger, or the sub-account and its sub-ledgers.
QString selezione(bool partitario) {
  // The number of placeholders, one or two, must match the number of values codiciSelezione
  // returns for the same flag.
  return partitario ? QStringLiteral("R.CONTOSOTTOCONTO = ?")
                    : QStringLiteral("(R.CONTOSOTTOCONTO = ? OR R.CONTOSOTTOCONTO STARTING WITH ?)");
}

// Conto 10 with sottoconto 005 gives "10-005" and "10-005-". The trailing dash in the second
// value, used as a prefix, keeps account 10-0051 out of the card of 10-005. Callers append their
// dates after these codes, in the order of the placeholders.
QVariantList codiciSelezione(const ContoScheda& c, bool partitario) {
  const QString sc = c.conto + '-' + c.sottoconto;
  if (partitario) return {sc + '-' + c.partitario};
  return {sc, sc + '-'};
}

}  // namespace

void InitStampa(MemTable& Stampa, MemTable& MasterStampa) {
  // Both tables are closed and stripped of their old fields first, and reopened only when the new
  // definitions are complete.
  for (MemTable* t : {&Stampa, &MasterStampa}) {
    t->Close();
    t->PulisciCampi();
  }
  MasterStampa.AggiungiCampo("ID", TipoDato::Intero);
  MasterStampa.AggiungiCampo("Riga1", TipoDato::Testo, 255);
  MasterStampa.AggiungiCampo("Riga2", TipoDato::Testo, 255);
  // Repeats the ID of the card's MasterStampa row, which is how a line is traced back to its
  // heading.
  Stampa.AggiungiCampo("ID", TipoDato::Intero);
  Stampa.AggiungiCampo("Data", TipoDato::Testo, 10);
  Stampa.AggiungiCampo("NREG", TipoDato::Intero);
  Stampa.AggiungiCampo("Descrizione", TipoDato::Testo, 100);
  Stampa.AggiungiCampo("Contropartite", TipoDato::Testo, 25);
  Stampa.AggiungiCampo("NFattura", TipoDato::Testo, 20);
  Stampa.AggiungiCampo("V", TipoDato::Testo, 1);
  Stampa.AggiungiCampo("Dare", TipoDato::Reale);
  Stampa.AggiungiCampo("Avere", TipoDato::Reale);
  Stampa.AggiungiCampo("Saldo", TipoDato::Reale);
  Stampa.Open();
  MasterStampa.Open();
}

void InitStampaPartiteAperte(MemTable& Stampa) {
  Stampa.Close();
  Stampa.PulisciCampi();
  Stampa.AggiungiCampo("Conto", TipoDato::Testo, 25);
  Stampa.AggiungiCampo("Descrizione", TipoDato::Testo, 100);
  Stampa.AggiungiCampo("Dare", TipoDato::Reale);
  Stampa.AggiungiCampo("Avere", TipoDato::Reale);
  Stampa.AggiungiCampo("Saldo", TipoDato::Reale);
  Stampa.Open();
}

SchedeConto::SchedeConto(TDM& dm, StampaTesto& s, MemTable* Stampa, MemTable* MasterStampa)
    : dm_(dm), s_(s), stampa_(Stampa), master_(MasterStampa) {}

void SchedeConto::StampaPartitario(const ContoScheda& c, const QDate& DaData, const QDate& AData,
                                   double& TotDare, double& TotAvere, bool Saldi) {
  scheda(c, true, DaData, AData, TotDare, TotAvere, Saldi);
}

void SchedeConto::StampaSottoConto(const ContoScheda& c, const QDate& DaData, const QDate& AData,
                                   double& TotDare, double& TotAvere, bool Saldi) {
  scheda(c, false, DaData, AData, TotDare, TotAvere, Saldi);
}

// Shared body of both card kinds; `partitario` changes only the selection and the first heading
// line. DaData and AData pick the lines, while the print currency and the start of the opening
// balance come from dm_.Periodo, so the two must describe the same period.
void SchedeConto::scheda(const ContoScheda& c, bool partitario, const QDate& DaData, const QDate& AData,
                         double& TotDare, double& TotAvere, bool Saldi) {
  // The totals accumulate from zero whatever the caller passed in.
  TotDare = TotAvere = 0;
  const ValutaLibro valuta = valutaStampa(dm_.Periodo);
  const int dStampa = valuta.decimali;
  // The balance column needs 15 characters, 14 digits plus a bar, and these widths give them up:
  // 10+45+20 is 75, 8+40+12 is 60. Both layouts therefore stay 131 wide, and changing one width
  // means adjusting another.
  const int larghezzaData = Saldi ? 8 : 10, larghezzaDescr = Saldi ? 40 : 45, larghezzaFatt = Saldi ? 12 : 20;
  const QVariantList codici = codiciSelezione(c, partitario);
  const QString dove = selezione(partitario);
  // A period starting in January has nothing before it in the year, so it needs no opening
  // balance.
  const bool riporto = Periodo::MeseInizio(dm_.Periodo) != 1;
  auto converti = [&](const QString& da, double v) {
    return InValutaLibro(dm_, da, valuta, v, QStringLiteral("V"));
  };

  // The range stops before DaData because the main query includes that day; using <= here would
  // count its lines twice. Each amount is converted before it is added, since lines may be in
  // different currencies.
  if (riporto) {
    QSqlQuery q = ApriContabile(dm_.Conn(),
                                "SELECT R.VALUTA, R.DARE, R.AVERE FROM REGISTRAZIONI R WHERE " + dove +
                                    " AND R.DATA >= ? AND R.DATA < ?",
                                codici + QVariantList{Periodo::CalcolaInizioAnno(dm_.Periodo), DaData});
    while (q.next()) {
      TotDare += converti(testo(q.value(0)), q.value(1).toDouble());
      TotAvere += converti(testo(q.value(0)), q.value(2).toDouble());
    }
  }

  const QString riga1 = "CONTO : " + c.conto + "   SOTTOCONTO : " + c.sottoconto + "   " +
                        (partitario ? "PARTITARIO : " + c.partitario + "   " : QString()) + "PERIODO : " +
                        formatoData(DaData) + " - " + formatoData(AData) + "   ";
  const QString riga2 = "DESCRIZIONE : " + c.descr;
  // Taken before the heading row is appended, so the first card gets 1 and the next 2. Without a
  // master table the number stays 0 and goes unused unless a line table was given.
  const int idScheda = master_ ? master_->RecordCount() + 1 : 0;
  nuovaRiga(master_, {{"ID", idScheda}, {"Riga1", riga1}, {"Riga2", riga2}});

  auto intestazione = [&] {
    s_.StampaIntestazioni();
    s_.Writeln(QString(131, '='));
    s_.Writeln(Util::SovrapponiADestra(PadDestra(riga1, 131),
                                       "Pagina " + PadSinistra(QString::number(s_.NumeroPagina), 4)));
    s_.Writeln(riga2);
    s_.Writeln(QString(131, '='));
    QString t = "|" + Centra("DATA", larghezzaData) + "|N° REG.|" + Centra("DESCRIZIONE", larghezzaDescr) + "|" +
                Centra("CONTROPARTITE", 20) + "|" + Centra("N° FATTURA", larghezzaFatt) + "|V|" +
                Centra("D/A", 20) + "|";
    if (Saldi) t += Centra("Saldo", 14) + "|";
    s_.Writeln(t);
    s_.Writeln(QString(131, '-'));
  };
  // Called after a line is written: on a full page it closes the page with the bottom margin and
  // repeats the card's heading on the next one.
  auto paginaPiena = [&] {
    if (!s_.ControlloFinePagina()) return;
    s_.StampaMargineInferiore();
    intestazione();
  };

  // The subquery picks one counterpart: the first row, by NRIGA, with the same number and date but
  // a different account. An entry with several counterparts shows just that one, and an entry with
  // none leaves the column blank. Lines are ordered by NREG, although the number printed is
  // NREGBOL.
  QSqlQuery q = ApriContabile(
      dm_.Conn(),
      "SELECT R.DATA, R.NREGBOL, R.DESCRIZIONE, R.NFATT, R.VALUTA, R.DARE, R.AVERE, "
      "(SELECT FIRST 1 O.CONTOSOTTOCONTO FROM REGISTRAZIONI O WHERE O.NREG = R.NREG AND O.DATA = R.DATA "
      "AND O.CONTOSOTTOCONTO <> R.CONTOSOTTOCONTO ORDER BY O.NRIGA) "
      "FROM REGISTRAZIONI R WHERE " +
          dove + " AND R.DATA >= ? AND R.DATA <= ? ORDER BY R.DATA, R.NREG, R.NRIGA",
      codici + QVariantList{DaData, AData});
  intestazione();

  const QString lettera = valuta.valuta.left(1);
  if (riporto) {
    // An opening that balances prints no "Riporto" line, and clearing both totals drops any tiny
    // rounding difference instead of carrying it through the card.
    if (uguali(TotDare, TotAvere)) {
      TotDare = TotAvere = 0;
    } else {
      QString l = "|" + Spazi(larghezzaData) + "|" + Spazi(7) + "|" + PadDestra("Riporto ...", larghezzaDescr) + "|" +
                  Spazi(20) + "|" + Spazi(larghezzaFatt) + "|" + lettera;
      // With the balance column the opening appears there, signed; without it, the positive
      // difference goes on the debit or the credit side of the D/A column.
      if (Saldi)
        l += "|" + Spazi(20) + "|" + PadSinistra(importo(TotDare - TotAvere, dStampa), 14) + "|";
      else if (TotDare > TotAvere)
        l += "|" + PadSinistra(importo(TotDare - TotAvere, dStampa), 14) + Spazi(6) + "|";
      else
        l += "|" + Spazi(6) + PadSinistra(importo(TotAvere - TotDare, dStampa), 14) + "|";
      // Only the net opening is carried on. With 500 debit and 300 credit the totals become 200
      // and 0; with 300 and 500 they become 0 and 200. The closing totals thus hold the net
      // opening plus the period's movements, not the gross figures of the year.
      if (TotDare > TotAvere) {
        TotDare -= TotAvere;
        TotAvere = 0;
      } else {
        TotAvere -= TotDare;
        TotDare = 0;
      }
      // Saldo is positive for a debit opening and negative for a credit one, the same sign the
      // following lines get from TotDare - TotAvere.
      nuovaRiga(stampa_, {{"ID", idScheda}, {"Descrizione", QStringLiteral("Riporto ...")},
                          {"Saldo", TotDare != 0 ? TotDare : -TotAvere}});
      s_.Writeln(l);
    }
  }

  while (q.next()) {
    const QDate data = q.value(0).toDate();
    const QVariant nregbol = q.value(1);
    const QString descr = testo(q.value(2));
    const QString nfatt = testo(q.value(3));
    const QString v = testo(q.value(4));
    const double dare = q.value(5).toDouble(), avere = q.value(6).toDouble();
    const QString contro = testo(q.value(7));
    // The running totals use converted amounts, whereas the line itself keeps the entry's own
    // currency. In the table, too, Dare and Avere are in the currency named by V and Saldo is in
    // the print currency.
    TotDare += converti(v, dare);
    TotAvere += converti(v, avere);
    const double saldo = TotDare - TotAvere;
    nuovaRiga(stampa_, {{"ID", idScheda},
                        {"Data", formatoData(data)},
                        {"NREG", nregbol},
                        {"Descrizione", descr},
                        {"Contropartite", contro},
                        {"NFattura", nfatt},
                        {"V", v},
                        {"Dare", dare},
                        {"Avere", avere},
                        {"Saldo", saldo}});
    const int d = decimaliDi(v);
    // Both forms are 20 wide: a debit sits at the left edge, a credit is pushed six characters to
    // the right. A debit of practically zero selects the credit side.
    const QString lato = std::fabs(dare) <= 1e-12 ? Spazi(6) + PadSinistra(importo(avere, d), 14)
                                                  : PadSinistra(importo(dare, d), 14) + Spazi(6);
    // A number longer than the column keeps its leading characters, so the bars after it stay
    // aligned.
    const QString fattura = nfatt.size() > larghezzaFatt ? nfatt.left(larghezzaFatt) : PadSinistra(nfatt, larghezzaFatt);
    // The two-digit year, as in 05/03/24, is what fits the 8-character date column used beside the
    // balance.
    QString l = "|" + PadDestra(Saldi ? data.toString("dd/MM/yy") : formatoData(data), larghezzaData) + "|" +
                PadSinistra(nregbol.isNull() ? QString() : QString::number(nregbol.toInt()), 7) + "|" +
                PadDestra(descr, larghezzaDescr) + "|" + PadDestra(contro, 20) + "|" + fattura + "|" +
                PadDestra(v.left(1), 1) + "|" + lato + "|";
    if (Saldi) l += PadSinistra(importo(saldo, dStampa), 14) + "|";
    s_.Writeln(l);
    paginaPiena();
  }

  // With the balance column on, 15 trailing blanks shift the closing lines left so that the
  // amounts fall under D/A.
  auto chiusura = [&](const QString& t) {
    s_.Writeln(Util::SovrapponiADestra(Spazi(131), Saldi ? t + Spazi(15) : t));
    paginaPiena();
  };
  s_.Writeln(QString(131, '-'));
  paginaPiena();
  const QString& cur = valuta.valuta;
  chiusura("Totale DARE in " + cur + " |" + PadSinistra(importo(TotDare, dStampa), 14) + Spazi(6) + "|");
  // A balance line follows the larger total only; when the totals are equal neither balance is
  // printed.
  if (TotDare > TotAvere)
    chiusura("Saldo DARE in " + cur + " |" + PadSinistra(importo(TotDare - TotAvere, dStampa), 14) + Spazi(6) + "|");
  chiusura("Totale AVERE in " + cur + " |" + Spazi(6) + PadSinistra(importo(TotAvere, dStampa), 14) + "|");
  if (TotAvere > TotDare)
    chiusura("Saldo AVERE in " + cur + " |" + Spazi(6) + PadSinistra(importo(TotAvere - TotDare, dStampa), 14) + "|");
  // The rule is 22 wide, the 20 of the D/A column plus its two bars. It ends at column 131, or at
  // 116 when the balance column takes the last 15.
  s_.Writeln(Saldi ? Spazi(94) + QString(22, '-') : Spazi(109) + QString(22, '-'));
}

// Remembers the answer for the last pair asked, which saves a query per row when rows of one
// sub-account follow each other. The separator keeps pairs such as 1/23 and 12/3 apart, and
// because the key always contains it, the first call never matches the empty initial value.
bool SchedeConto::HaPartitari(const QString& conto, const QString& sottoconto) {
  const QString coppia = conto + '\x1f' + sottoconto;
  if (coppia == coppiaChiesta_) return haPartitari_;
  coppiaChiesta_ = coppia;
  haPartitari_ = ValoreContabile(dm_.Conn(),
                                 "SELECT FIRST 1 1 FROM PDC WHERE CONTO = ? AND SOTTOCONTO = ? AND "
                                 "PARTITARIO IS NOT NULL AND TRIM(PARTITARIO) <> ''",
                                 {conto, sottoconto})
                     .isValid();
  return haPartitari_;
}

// Uses the same selection as the sub-account card, so movements on sub-ledgers count too. Only the
// given dates are searched: an account with nothing but an opening balance is not reported as
// moved.
bool SchedeConto::SottoContoMovimentato(const QString& conto, const QString& sottoconto, const QDate& da,
                                        const QDate& a) {
  return ValoreContabile(dm_.Conn(),
                         "SELECT FIRST 1 1 FROM REGISTRAZIONI R WHERE " + selezione(false) +
                             " AND R.DATA >= ? AND R.DATA <= ?",
                         codiciSelezione({conto, sottoconto, {}, {}}, false) + QVariantList{da, a})
      .isValid();
}

bool SchedeConto::PartitarioMovimentato(const ContoScheda& c, const QDate& da, const QDate& a) {
  return ValoreContabile(dm_.Conn(),
                         "SELECT FIRST 1 1 FROM REGISTRAZIONI R WHERE " + selezione(true) +
                             " AND R.DATA >= ? AND R.DATA <= ?",
                         codiciSelezione(c, true) + QVariantList{da, a})
      .isValid();
}

void SchedeConto::Serie(const QList<ContoScheda>& righe, const QDate& DaData, const QDate& AData, bool Saldi,
                        bool movimentati, const std::function<void(bool)>& dopo, Avanzamento* barra) {
  TransazioneFb lettura(dm_.Conn());  // the whole run reads one view, with one commit
  for (const ContoScheda& c : righe) {
    // Fresh totals for each card; they are required by the print methods and discarded here.
    double dare = 0, avere = 0;
    // The tests run from cheap to costly: the search for movements is made only when `movimentati`
    // asks for it and the row could get a card at all.
    if (c.partitario.isEmpty()) {
      // A sub-account with sub-ledgers gets its sub-ledgers' cards, not one of its own.
      if (!c.sottoconto.isEmpty() && !HaPartitari(c.conto, c.sottoconto) &&
          (!movimentati || SottoContoMovimentato(c.conto, c.sottoconto, DaData, AData))) {
        StampaSottoConto(c, DaData, AData, dare, avere, Saldi);
        if (dopo) dopo(true);
      }
    } else if (!movimentati || PartitarioMovimentato(c, DaData, AData)) {
      StampaPartitario(c, DaData, AData, dare, avere, Saldi);
      if (dopo) dopo(false);
    }
    // Skipped rows advance the bar as well, so it reaches its end when it was opened with the
    // number of rows.
    if (barra) barra->Avanza();
  }
  // Reached only when the whole run succeeds; an exception from a card leaves the loop before this
  // commit.
  lettura.conferma();
}

namespace {

// Columns are read by position, so each query must select CONTO, SOTTOCONTO, PARTITARIO and DESCR
// in this order. A null PARTITARIO becomes an empty string, which Serie takes as a sub-account
// row.
QList<ContoScheda> contiDa(QSqlQuery q) {
  QList<ContoScheda> r;
  while (q.next()) r << ContoScheda{testo(q.value(0)), testo(q.value(1)), testo(q.value(2)), testo(q.value(3))};
  return r;
}

}  // namespace

// The ordering keeps the rows of a sub-account together, which lets the one-entry memory of
// HaPartitari work.
QList<ContoScheda> ContiConSottoconto(TDM& dm) {
  return contiDa(ApriContabile(dm.Conn(),
                               "SELECT CONTO, SOTTOCONTO, PARTITARIO, DESCR FROM PDC WHERE SOTTOCONTO IS NOT NULL "
                               "AND TRIM(SOTTOCONTO) <> '' ORDER BY CONTO, SOTTOCONTO, PARTITARIO"));
}

QList<ContoScheda> ContiDelSottoconto(TDM& dm, const QString& conto, const QString& sottoconto) {
  return contiDa(ApriContabile(dm.Conn(),
                               "SELECT CONTO, SOTTOCONTO, PARTITARIO, DESCR FROM PDC WHERE CONTO = ? AND "
                               "SOTTOCONTO = ? ORDER BY CONTO, SOTTOCONTO, PARTITARIO",
                               {conto, sottoconto}));
}

// Collects the sub-ledgers' totals into a list, then prints those whose debit and credit differ.
// Each row is shown in its own currency and decimals, while the final totals are in the print
// currency, so the columns need not add up by eye when currencies are mixed.
void StampaPartiteAperte(TDM& dm, StampaTesto& s, const QString& CConto, const QString& CSottoConto,
                         MemTable* Stampa) {
  const ValutaLibro valuta = valutaStampa(dm.Periodo);
  const PeriodoScelto& p = dm.Periodo;
  double totDare = 0, totAvere = 0;
  auto intestazione = [&] {
    s.StampaIntestazioni();
    QString l = Util::SovrapponiADestra(Centra("STAMPA PARTITE APERTE", 131),
                                        "Pagina " + PadSinistra(QString::number(s.NumeroPagina), 4));
    l = Util::SovrapponiASinistra(l, "Periodo : " + p.EM1.trimmed() + "/" + p.EAnno.trimmed() + " - " +
                                         p.EM2.trimmed() + "/" + p.EAnno.trimmed());
    s.Writeln(l);
    s.Writeln(QString(131, '='));
    s.Writeln(PadDestra("Conto", 25) + " " + PadDestra("Descrizione", 56) + " " + PadDestra("Val", 3) + " " +
              PadSinistra("Dare", 14) + " " + PadSinistra("Avere", 14) + " " + PadSinistra("Saldo", 14));
    s.Writeln(QString(131, '='));
  };
  s.NuovaStampa();
  intestazione();
  struct Riga {
    QString csp, descr, valuta;
    double dare, avere;
  };
  QList<Riga> righe;
  const auto [da, a] = PeriodoTotalizza(p.EAnno, p.EM1, p.EM2);
  // The totals are read in the transaction that computed them.
  dm.TotalizzaELeggi(1, da, a, [&](const QSqlDatabase& db) {
    // The final dash limits the prefix to sub-ledgers: 12-3- matches 12-3-1 but neither 12-3
    // itself nor 12-30-1. Rows are copied out here so that printing happens after the callback has
    // finished.
    QSqlQuery q = ApriContabile(db,
                                "SELECT CSP, DESCR, VALUTA, TOTDARE, TOTAVERE FROM PDC WHERE CSP STARTING WITH ? "
                                "ORDER BY CSP",
                                {CConto + '-' + CSottoConto + '-'});
    while (q.next())
      righe << Riga{testo(q.value(0)), testo(q.value(1)), testo(q.value(2)), q.value(3).toDouble(),
                    q.value(4).toDouble()};
  });
  // The bar may be null, hence the checks. Its length counts all rows read, including those that
  // turn out to balance.
  std::unique_ptr<Avanzamento> barra = InterazioneAttiva().ApriAvanzamento(
      {QStringLiteral("Creazione STAMPA PARTITE APERTE"), static_cast<int>(righe.size())});
  if (barra) barra->ImpostaTesto(QStringLiteral("Elaborazione ..."));
  for (const Riga& r : righe) {
    const int d = decimaliDi(r.valuta);
    // Passing through whole cents makes the exact comparison below reliable: two totals with the
    // same number of cents yield the identical double, whatever noise the sums carried.
    const double dare = static_cast<double>(Util::InCentesimi(r.dare)) / 100;
    const double avere = static_cast<double>(Util::InCentesimi(r.avere)) / 100;
    // Advanced before the skip below, so that balanced rows are counted as well.
    if (barra) barra->Avanza();
    if (dare == avere) continue;
    // Sub-ledgers kept in another currency add in the print's.
    totDare += InValutaLibro(dm, r.valuta, valuta, dare, QStringLiteral("V"));
    totAvere += InValutaLibro(dm, r.valuta, valuta, avere, QStringLiteral("V"));
    s.Writeln(PadDestra(r.csp, 25) + " " + PadDestra(r.descr, 56) + " " + PadDestra(r.valuta, 3) + " " +
              PadSinistra(importo(dare, d), 14) + " " + PadSinistra(importo(avere, d), 14) + " " +
              PadSinistra(importo(dare - avere, d), 14));
    nuovaRiga(Stampa, {{"Conto", r.csp}, {"Descrizione", r.descr}, {"Dare", dare}, {"Avere", avere},
                       {"Saldo", dare - avere}});
    if (s.ControlloFinePagina()) {
      s.StampaMargineInferiore();
      intestazione();
    }
  }
  if (barra) barra->Chiudi();
  const int d = valuta.decimali;
  // 86 is the width of the text columns with their gaps: 25+1+56+1+3. Three amounts of 1+14 bring
  // the line to 131.
  s.Writeln(Spazi(86) + " " + QString(14, '-') + " " + QString(14, '-') + " " + QString(14, '-'));
  s.Writeln(PadSinistra("TOTALE", 86) + " " + PadSinistra(importo(totDare, d), 14) + " " +
            PadSinistra(importo(totAvere, d), 14) + " " + PadSinistra(importo(totDare - totAvere, d), 14));
  s.Writeln(QString(131, '='));
  s.ChiudiPaginaVuoto();
}

}  // namespace orv::contabilita
