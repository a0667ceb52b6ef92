/*
 * Prints the trial balance and the two-column statements from the totals of the chart of accounts.
 * Both load the chart into memory as a flat list and tell the levels apart by which parts of the
 * code are blank. The trial balance writes that list directly, while CreaBilancio first assigns
 * each balance to the left or right side, lets one Colonna per side turn its entries into
 * 65-character lines, and then joins the two columns around a bar. Entries carry debit minus
 * credit, and the sign is turned for the right column when it is shown.
 */
#include "accounting/books/yearend/Bilanci.h"
#include "accounting/books/yearend/ScritturaAnnuale.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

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
using Util::Replica;
using Util::Spazi;

namespace {

QString testo(const QVariant& v) { return v.toString().trimmed(); }

struct RigaPdc {
  // The fields follow the order of the braces in leggiPdc, so a new one has to be placed in both.
  QString conto, sottoconto, partitario, csp, cepp, eccedenza, descr, valuta;
  double dare = 0, avere = 0;
  // Levels are read from the blank parts: with codes such as 10, 10-01 and 10-01-001, the first
  // passes this test, the second passes the next one, and the sub-ledger passes neither.
  bool livello1() const { return sottoconto.isEmpty() && partitario.isEmpty(); }
  bool sottoContoSolo() const { return !sottoconto.isEmpty() && partitario.isEmpty(); }
};

// `eccedenza` is a column name placed in the SQL text, so it has to be a literal of the code:
// ECCEDENZA is the rule of the chart, ECCEDENZA1 the one worked out by totaliBilancio. The codes
// are trimmed so that null or padded columns compare as blank.
QList<RigaPdc> leggiPdc(const QSqlDatabase& db, const char* eccedenza) {
  QSqlQuery q = ApriContabile(db, QStringLiteral("SELECT CONTO, SOTTOCONTO, PARTITARIO, CSP, CEPP, %1, DESCR, "
                                                 "VALUTA, TOTDARE, TOTAVERE FROM PDC ORDER BY CSP")
                                      .arg(QLatin1String(eccedenza)));
  QList<RigaPdc> r;
  while (q.next())
    r.append({testo(q.value(0)), testo(q.value(1)), testo(q.value(2)), testo(q.value(3)), testo(q.value(4)),
              testo(q.value(5)), q.value(6).toString().trimmed(), testo(q.value(7)), q.value(8).toDouble(),
              q.value(9).toDouble()});
  return r;
}

// Any currency other than LIT, a blank one included, gets two decimals.
int decimaliDi(const QString& valuta) { return valuta == QLatin1String("LIT") ? 0 : 2; }
QString importo(double v, int decimali) { return FormatoImporto(v, decimali); }

// One currency serves the whole statement, chosen by the last day of the period; if that day
// cannot be worked out, the statement is in lire.
ValutaLibro valutaBilancio(const PeriodoScelto& p) {
  const std::optional<QDate> fine = Periodo::CalcolaFineMese(p);
  if (fine && TDM::IfEuro(QDate(Periodo::AnnoEuro, 1, 1), *fine)) return {QStringLiteral("EUR"), QStringLiteral("V"), 2};
  return {QStringLiteral("LIT"), QStringLiteral("V"), 0};
}

}  // namespace

QString TitoloConPeriodo(const StampaTesto& s, const PeriodoScelto& p, const QString& titolo) {
  QString riga = Centra(titolo, 131);
  // The page number is the one `s` holds at the moment of the call, so the line must be built
  // again for each page.
  riga = Util::SovrapponiADestra(riga, "Pagina " + PadSinistra(QString::number(s.NumeroPagina), 4));
  return Util::SovrapponiASinistra(riga, "Periodo : " + p.EM1 + "/" + p.EAnno + " - " + p.EM2 + "/" + p.EAnno);
}

void StampaBilancioVerifica(TDM& dm, StampaTesto& s, bool Analitico) {
  const PeriodoScelto p = dm.Periodo;
  QString titolo = QStringLiteral("BILANCIO DI VERIFICA");
  // Reads `titolo` when it runs, so the title changed for the sub-ledger section also reaches the
  // headings of its later pages.
  auto testa = [&] {
    s.Writeln(Replica("=", 131));
    s.Writeln(TitoloConPeriodo(s, p, titolo));
    s.Writeln(Replica("=", 131));
    s.Writeln(Replica("-", 131));
    s.Writeln("|" + PadDestra("CONTO", 20) + " " + PadDestra("T", 1) + " " + PadDestra("NOME DEL CONTO", 57) + " " +
              PadDestra("VAL", 3) + " " + PadSinistra("DARE", 14) + " " + PadSinistra("AVERE", 14) + " " +
              PadSinistra("SALDO", 14) + "|");
    s.Writeln(Replica("-", 131));
  };
  // Meant to run after each written line: at the end of a page it closes the page and repeats the
  // headings.
  auto controllo = [&] {
    if (s.ControlloFinePagina()) {
      s.StampaMargineInferiore();
      testa();
    }
  };
  int decimali = 2;
  // Takes `decimali` as it is at the call, so it must be set before a row is formatted. The result
  // is 45 characters long and follows 86 others, which makes the 131 of the line.
  auto importi = [&](double dare, double avere) {
    return PadSinistra(importo(dare, decimali), 14) + " " + PadSinistra(importo(avere, decimali), 14) + " " +
           PadSinistra(importo(dare - avere, decimali), 14) + " ";
  };
  s.NuovaStampa();
  s.StampaIntestazioni();
  testa();
  QList<RigaPdc> pdc;
  {
    const auto [da, a] = PeriodoTotalizza(p.EAnno, p.EM1, p.EM2);
    // The rows are copied into `pdc` inside the callback; from there on the print works on the
    // list and not on the database.
    dm.TotalizzaELeggi(0, da, a, [&](const QSqlDatabase& db) { pdc = leggiPdc(db, "ECCEDENZA"); });
  }
  // Rows with the same account and sub-account keep the CSP order of the query, since the sort is
  // stable.
  std::stable_sort(pdc.begin(), pdc.end(), [](const RigaPdc& x, const RigaPdc& y) {
    return std::tie(x.conto, x.sottoconto) < std::tie(y.conto, y.sottoconto);
  });
  double totDare = 0, totAvere = 0;
  const auto primi = std::count_if(pdc.cbegin(), pdc.cend(), [](const RigaPdc& r) { return r.livello1(); });
  auto barra = InterazioneAttiva().ApriAvanzamento({QStringLiteral("Stampa BILANCIO DI VERIFICA"), static_cast<int>(primi)});
  if (barra) barra->ImpostaTesto(QStringLiteral("Elaborazione ..."));
  for (const RigaPdc& l1 : pdc) {
    if (!l1.livello1()) continue;
    if (barra) barra->Avanza();
    // The grand totals add main accounts alone. Their rows must already hold the sum of their
    // group, and adding the lower levels too would count the same amounts again.
    totDare += l1.dare;
    totAvere += l1.avere;
    auto rigaConto = [&](const RigaPdc& r) {
      decimali = decimaliDi(r.valuta);
      // The T column shows the kind of the main account, also on the rows of its sub-accounts.
      s.Writeln(" " + PadDestra(r.csp, 20) + " " + PadDestra(l1.cepp, 1) + " " + PadDestra(r.descr, 57) + " " +
                PadDestra(r.valuta, 3) + " " + importi(r.dare, r.avere));
    };
    if (!Analitico) {
      rigaConto(l1);
    } else {
      // The analytic form lists the sub-accounts and then the main account as their total;
      // sub-ledgers are left for the second section.
      for (const RigaPdc& r : pdc)
        if (r.conto == l1.conto && r.sottoContoSolo()) {
          rigaConto(r);
          controllo();
        }
      s.Writeln(Spazi(131 - 49) + Replica("-", 49));
      controllo();
      s.Writeln(" " + PadDestra("TOTALE RAGGRUPPAMENTO", 23) + PadDestra(l1.descr, 57) + " " + PadDestra(l1.valuta, 3) +
                " " + importi(l1.dare, l1.avere));
      controllo();
      s.Writeln();
    }
    controllo();
  }
  barra.reset();
  s.Writeln(Replica("-", 131));
  controllo();
  const QString totali = importi(totDare, totAvere);
  s.Writeln(Spazi(131 - static_cast<int>(totali.size())) + totali);
  controllo();
  s.Writeln(Replica("-", 131));
  controllo();
  s.ChiudiPaginaVuoto();
  // The synthetic form ends here; what follows is the list of sub-ledgers on pages of its own.
  if (!Analitico) return;
  titolo = QStringLiteral("BILANCIO DI VERIFICA (PARTITARI)");
  s.StampaIntestazioni();
  testa();
  QList<RigaPdc> partitari;
  for (const RigaPdc& r : pdc)
    if (!r.sottoconto.isEmpty() && !r.partitario.isEmpty()) partitari.append(r);
  // The list was reordered by account and sub-account above, so the order by full code is restored
  // here.
  std::stable_sort(partitari.begin(), partitari.end(), [](const RigaPdc& x, const RigaPdc& y) { return x.csp < y.csp; });
  for (const RigaPdc& r : partitari) {
    decimali = decimaliDi(r.valuta);
    // The three blanks stand for the T column and its separators, which keeps descriptions and
    // amounts under the headings.
    s.Writeln(" " + PadDestra(r.csp, 20) + "   " + PadDestra(r.descr, 57) + " " + PadDestra(r.valuta, 3) + " " +
              importi(r.dare, r.avere));
    controllo();
  }
  s.ChiudiPaginaVuoto();
}

QString TitoloBilancio(const QString& EP) {
  return EP == QLatin1String("P") ? QStringLiteral("SITUAZIONE PATRIMONIALE") : QStringLiteral("SITUAZIONE ECONOMICA");
}

QString TemplateBilancio(const QString& EP) {
  return EP == QLatin1String("P") ? QStringLiteral("Template situazione patrimoniale.xlsx")
                                  : QStringLiteral("Template situazione economica.xlsx");
}

// The table is closed before its fields are redefined. The names end in Dare or Avere, and
// CreaBilancio builds the same names when it fills the rows, so both must change together.
void InitStampaBilancio(MemTable& Stampa) {
  Stampa.Close();
  Stampa.PulisciCampi();
  for (const char* lato : {"Dare", "Avere"}) {
    const QString l = QString::fromLatin1(lato);
    Stampa.AggiungiCampo("CSP_" + l, TipoDato::Testo, 25);
    Stampa.AggiungiCampo("Descrizione_" + l, TipoDato::Testo, 46);
    for (int i = 1; i <= 3; ++i) Stampa.AggiungiCampo(QStringLiteral("Importo%1_").arg(i) + l, TipoDato::Reale);
  }
  Stampa.Open();
}

namespace {

// `importo` is debit minus credit in the account's own currency: 300 debit and 500 credit give
// -200, whichever column the entry goes to.
struct Voce {
  QString csp, descr, valuta;
  double importo = 0;
};

// One line of a column and what it gives to `Stampa` (none for a subtotal's follow-up line).
struct RigaColonna {
  QString testo;  // 65 characters
  bool riga = true;
  QString csp, descr;
  // The three places are the steps of the indentation: sub-ledgers, then sub-accounts, then
  // account totals. Without subtotals the third one is used. A place left invalid stays unset in
  // the table.
  QVariant importo[3];
};

class Colonna {
 public:
  // Options, currency and descriptions are kept as references, so they must outlive the column.
  // Right-hand amounts have their sign turned, so that a credit balance of -200 is shown as 200.
  Colonna(TDM& dm, const OpzioniBilancio& o, const ValutaLibro& valuta, const QHash<QString, QString>& descrizioni,
          bool destra)
      : dm_(dm), o_(o), valuta_(valuta), descrizioni_(descrizioni), segno_(destra ? -1 : 1) {
    // Codes are ignored when subtotals are off, because the plain layout has no room reserved for
    // them.
    codici_ = o.Subtotali && o.Codici;
    // Each layout adds up to 65 characters: 46+1+3+1+14 without subtotals and 40+1+3+1+20 with
    // them; codes split the 40 into 10+1+29.
    larghezza_ = !o.Subtotali ? 46 : codici_ ? 29 : 40;
  }

  QList<RigaColonna> righe;
  double totale = 0;

  // Writes the entries in one pass and closes a group when the code changes, so entries of the
  // same account must be adjacent. In analytic form, 10-01-001 with 100, 10-01-002 with 50 and
  // 10-02 with 30 give the subtotal 150 after the second row and 180 for account 10 at the end.
  void Scrivi(const QList<Voce>& voci) {
    QString primoA, primoS;
    bool precedente = false, gruppoConPartitario = false;
    double subConto = 0, subSotto = 0;
    for (const Voce& v : voci) {
      const PartiConto parti = DividiCSP(v.csp);
      if (o_.Subtotali) {
        const bool nuovoSotto = !precedente || parti.conto != primoA || parti.sottoconto != primoS;
        if (o_.Analitico && nuovoSotto) {
          // The sub-account is closed before its account, and just when it was listed by
          // sub-ledgers; a sub-account shown on a single row would otherwise be repeated as its
          // own subtotal.
          if (precedente && gruppoConPartitario) subtotale(primoA, primoA + '-' + primoS, subSotto, true);
          subSotto = 0;
          // The first entry decides for the whole group, as CreaBilancio adds either the
          // sub-ledgers or the sub-account itself.
          gruppoConPartitario = !parti.partitario.isEmpty();
        }
        if (precedente && parti.conto != primoA) {
          subtotale(primoA, primoA, subConto, false);
          subConto = 0;
        }
      }
      // The row shows the amount in the account's currency, while the sums use the amount
      // converted to the currency of the statement.
      const double convertito = InValutaLibro(dm_, v.valuta, valuta_, v.importo, QStringLiteral("V"));
      const QString cifra = PadSinistra(importo(segno_ * v.importo, decimaliDi(v.valuta)), 14);
      RigaColonna r;
      r.csp = codici_ ? ultimaParte(v.csp) : QString();
      r.descr = v.descr;
      const QString codice = codici_ ? PadDestra(ultimaParte(v.csp), 10) + " " : QString();
      if (o_.Subtotali && !parti.partitario.isEmpty()) {
        // The blanks after the amount place it one step left of the sub-account amounts and two
        // steps left of the account totals; the row stays 65 long.
        r.testo = codice + PadDestra(v.descr, larghezza_) + " " + PadDestra(v.valuta, 3) + " " + cifra + Spazi(6);
        r.importo[0] = segno_ * v.importo;
      } else if (o_.Subtotali) {
        r.testo = codice + PadDestra(v.descr, larghezza_) + " " + PadDestra(v.valuta, 3) + " " + Spazi(3) + cifra + Spazi(3);
        r.importo[1] = segno_ * v.importo;
      } else {
        r.testo = PadDestra(v.descr, 46) + " " + PadDestra(v.valuta, 3) + " " + cifra;
        r.importo[2] = segno_ * v.importo;
      }
      righe.append(r);
      // The sums keep debit minus credit without the sign of the column, which is why CreaBilancio
      // negates the total of the right side.
      totale += convertito;
      subConto += convertito;
      subSotto += convertito;
      primoA = parti.conto;
      primoS = parti.sottoconto;
      precedente = true;
    }
    // The last group has no following entry to close it, so it is closed here; an empty list
    // writes nothing.
    if (o_.Subtotali && precedente) {
      if (o_.Analitico && gruppoConPartitario) subtotale(primoA, primoA + '-' + primoS, subSotto, true);
      subtotale(primoA, primoA, subConto, false);
    }
  }

 private:
  static QString ultimaParte(const QString& csp) {
    // 10-01-001 gives 001; a code without a hyphen is returned whole.
    const int i = csp.lastIndexOf('-');
    return i < 0 ? csp : csp.mid(i + 1);
  }

  // `conto` is the code shown and `chiave` the one used to find the description, which stays blank
  // if the chart has none. `valore` comes unsigned by column and is turned here.
  void subtotale(const QString& conto, const QString& chiave, double valore, bool sottoconto) {
    RigaColonna r;
    const QString codice = codici_ ? PadDestra(conto, 10) + " " : QString();
    r.csp = codici_ ? conto : QString();
    r.descr = descrizioni_.value(chiave);
    const QString cifra = PadSinistra(importo(segno_ * valore, valuta_.decimali), 14);
    r.testo = codice + PadSinistra(r.descr, larghezza_) + " " + valuta_.valuta + " " +
              (sottoconto ? Spazi(3) + cifra + Spazi(3) : Spazi(6) + cifra);
    r.importo[sottoconto ? 1 : 2] = segno_ * valore;
    righe.append(r);
    // The blank line separates the groups on paper; `riga` set to false keeps it out of the table.
    RigaColonna vuota;
    vuota.testo = Spazi(65);
    vuota.riga = false;
    righe.append(vuota);
  }

  TDM& dm_;
  const OpzioniBilancio& o_;
  const ValutaLibro& valuta_;
  const QHash<QString, QString>& descrizioni_;
  int segno_;
  bool codici_ = false;
  int larghezza_ = 46;
};

// The totals of the chart, and for the comparative statement the differences against the
// comparison year, read on a transaction that is rolled back: the work columns stay untouched.
QList<RigaPdc> totaliBilancio(TDM& dm, const OpzioniBilancio& o) {
  const PeriodoScelto p = dm.Periodo;
  auto totalizza = [&](int anno, const std::function<void(const QSqlDatabase&)>& leggi) {
    // Year 0 stands for the selected year; the months are the same for both years, so like periods
    // are compared.
    const auto [da, a] = PeriodoTotalizza(anno == 0 ? p.EAnno : QString::number(anno), p.EM1, p.EM2);
    dm.TotalizzaELeggi(1, da, a, leggi);
  };
  QList<RigaPdc> pdc;
  if (o.Analisi == 0) {
    totalizza(0, [&](const QSqlDatabase& db) { pdc = leggiPdc(db, "ECCEDENZA"); });
    return pdc;
  }
  const QSqlDatabase db = dm.Conn();
  TransazioneFb transazione(db);
  if (!transazione.aperta()) throw ErroreDatabase(transazione.errore());
  // No reader is passed: the totals have to remain in the chart for the updates that follow.
  totalizza(0, {});
  // The side is fixed from the selected year before its totals are overwritten. A D or A of the
  // chart is kept, otherwise the larger total decides, and equal totals go by their sign. Accounts
  // with both totals at zero stay NULL for the second round. The last update saves the totals in
  // the spare columns.
  for (const char* sql :
       {"update PDC set ECCEDENZA1=NULL where 1=1",
        "update PDC set ECCEDENZA1=ECCEDENZA where (ECCEDENZA='D' or ECCEDENZA='A')",
        "update PDC set ECCEDENZA1='D' where TOTDARE>TOTAVERE and (ECCEDENZA1 IS NULL)",
        "update PDC set ECCEDENZA1='D' where TOTDARE=TOTAVERE AND TOTDARE>0 and (ECCEDENZA1 IS NULL)",
        "update PDC set ECCEDENZA1='A' where TOTDARE<TOTAVERE and (ECCEDENZA1 IS NULL)",
        "update PDC set ECCEDENZA1='A' where TOTDARE=TOTAVERE AND TOTDARE<0 and (ECCEDENZA1 IS NULL)",
        "update PDC set TOTDARE1 = TOTDARE, TOTAVERE1 = TOTAVERE where 1=1"})
    EseguiContabile(db, QString::fromLatin1(sql));
  // This overwrites TOTDARE and TOTAVERE, so it must come after the copy. With 2023 selected, an
  // Analisi of -1 totals 2022.
  totalizza(Periodo::Anno(p) + o.Analisi, {});
  // Accounts still without a side take that of the comparison year, or V. A debit of 500 against
  // 700 a year earlier becomes -200 and stays on the left, because its side was decided before the
  // subtraction.
  for (const char* sql : {"update PDC set ECCEDENZA1='D' where (TOTDARE>TOTAVERE) and (ECCEDENZA1 IS NULL)",
                          "update PDC set ECCEDENZA1='A' where (TOTDARE<TOTAVERE) and (ECCEDENZA1 IS NULL)",
                          "update PDC set ECCEDENZA1='V' where (ECCEDENZA1 IS NULL)",
                          "update PDC set TOTDARE = TOTDARE1 - TOTDARE, TOTAVERE = TOTAVERE1 - TOTAVERE"})
    EseguiContabile(db, QString::fromLatin1(sql));
  pdc = leggiPdc(db, "ECCEDENZA1");
  // Rolled back after the rows are in memory; a confirmation here would leave the differences in
  // the chart.
  transazione.annulla();
  return pdc;
}

}  // namespace

void CreaBilancio(TDM& dm, StampaTesto& s, const OpzioniBilancio& o, MemTable* Stampa) {
  const PeriodoScelto p = dm.Periodo;
  const ValutaLibro valuta = valutaBilancio(p);
  const bool patrimoniale = o.EP == QLatin1String("P");
  if (Stampa) InitStampaBilancio(*Stampa);
  s.NuovaStampa();
  const QList<RigaPdc> pdc = totaliBilancio(dm, o);
  // Sides: "D" left, "A" right, "V" or blank by the balance; any other rule leaves the account out.
  QList<Voce> sinistra, destra;
  // Puts one account in a column. The rule is passed apart from the row because sub-ledgers follow
  // the rule of their sub-account.
  auto aggiungi = [&](const RigaPdc& r, const QString& regola, const RigaPdc& conti) {
    bool sx = false, dx = false;
    if (regola.isEmpty() || regola == QLatin1String("V")) {
      // A zero balance falls to the right here, but the comparison of the two totals further down
      // leaves it out.
      sx = conti.dare - conti.avere > 0;
      dx = !sx;
    }
    if (regola == QLatin1String("D")) sx = true, dx = false;
    if (regola == QLatin1String("A")) dx = true, sx = false;
    if (!sx && !dx) return;
    // An account without a currency is treated as being in that of the statement.
    const QString v = r.valuta.isEmpty() ? valuta.valuta : r.valuta;
    auto arrotonda = [&](double x) {
      const std::optional<double> a = dm.InValuta(v, v, x, QStringLiteral("V"), 1);
      if (!a) throw RifiutoStampa(QStringLiteral("Tasso di conversione non trovato."), true);
      return *a;
    };
    // Both totals go through the same conversion before they are compared, so an account whose
    // results are equal gets no row.
    if (arrotonda(r.dare) == arrotonda(r.avere)) return;
    (sx ? sinistra : destra).append({r.csp, r.descr, r.valuta, r.dare - r.avere});
  };
  const QString tipo = patrimoniale ? QStringLiteral("P") : QStringLiteral("E");
  auto barra = InterazioneAttiva().ApriAvanzamento(
      {QStringLiteral("Creazione BILANCIO"),
       static_cast<int>(std::count_if(pdc.cbegin(), pdc.cend(),
                                      [&](const RigaPdc& r) { return r.livello1() && r.cepp == tipo; }))});
  if (barra) barra->ImpostaTesto(QStringLiteral("Elaborazione ..."));
  for (const RigaPdc& l1 : pdc) {
    if (!l1.livello1() || l1.cepp != tipo) continue;
    if (barra) barra->Avanza();
    for (const RigaPdc& sc : pdc) {
      if (sc.conto != l1.conto || !sc.sottoContoSolo()) continue;
      QList<const RigaPdc*> partitari;
      // The pointers refer to elements of `pdc`, which is const and stays in place while they are
      // used.
      if (o.Analitico)
        for (const RigaPdc& r : pdc)
          if (r.conto == sc.conto && r.sottoconto == sc.sottoconto && !r.partitario.isEmpty()) partitari.append(&r);
      if (!partitari.isEmpty()) {
        // A balanced sub-account is left out whole, even if its sub-ledgers are open: 100 debit on
        // one and 100 credit on another print neither.
        if (sc.dare == sc.avere) continue;
        // Under a blank or V rule each sub-ledger goes by its own balance, so one sub-account can
        // appear in both columns.
        for (const RigaPdc* l : partitari) aggiungi(*l, sc.eccedenza, *l);
      } else {
        aggiungi(sc, sc.eccedenza, sc);
      }
    }
  }
  barra.reset();
  QHash<QString, QString> descrizioni;
  // Subtotals look up accounts and sub-accounts by code, so sub-ledgers are not needed in the map.
  if (o.Subtotali)
    for (const RigaPdc& r : pdc)
      if (r.partitario.isEmpty()) descrizioni.insert(r.csp, r.descr);
  Colonna sx(dm, o, valuta, descrizioni, false), dx(dm, o, valuta, descrizioni, true);
  sx.Scrivi(sinistra);
  dx.Scrivi(destra);

  const QString titolo = TitoloBilancio(o.EP);
  auto testa = [&] {
    s.StampaIntestazioni();
    s.Writeln(TitoloConPeriodo(s, p, titolo));
    s.Writeln(Replica("=", 131));
    s.Writeln(Centra(patrimoniale ? "ATTIVITA" : "COSTI", 65) + "|" + Centra(patrimoniale ? "PASSIVITA" : "RICAVI", 65));
    s.Writeln(Replica("=", 131));
  };
  testa();
  QStringList linee;
  for (const RigaColonna& r : sx.righe) linee << r.testo + "|";
  for (int k = 0; k < dx.righe.size(); ++k) {
    // A longer right column continues beside a blank left half; `k` grows by one, so a single
    // added line is enough.
    if (k >= linee.size()) linee << Spazi(65) + "|";
    linee[k] += dx.righe[k].testo;
  }
  // Each side is packed without its spacer lines before the pairing, so a table row need not match
  // a printed line.
  if (Stampa) {
    QList<const RigaColonna*> rs, rd;
    for (const RigaColonna& r : sx.righe)
      if (r.riga) rs << &r;
    for (const RigaColonna& r : dx.righe)
      if (r.riga) rd << &r;
    for (int k = 0; k < std::max(rs.size(), rd.size()); ++k) {
      Stampa->Append();
      for (const auto& [lato, righe] : {std::pair{QStringLiteral("Dare"), &rs}, std::pair{QStringLiteral("Avere"), &rd}}) {
        // The shorter side leaves its fields of this row unset.
        if (k >= righe->size()) continue;
        const RigaColonna& r = *righe->at(k);
        Stampa->SetValue("CSP_" + lato, r.csp);
        Stampa->SetValue("Descrizione_" + lato, r.descr);
        for (int i = 0; i < 3; ++i)
          if (r.importo[i].isValid()) Stampa->SetValue(QStringLiteral("Importo%1_").arg(i + 1) + lato, r.importo[i]);
      }
      Stampa->Post();
    }
  }
  for (const QString& l : linee) {
    s.Writeln(l);
    if (s.ControlloFinePagina()) {
      s.StampaMargineInferiore();
      testa();
    }
  }
  // The closing block is six lines long, from the first dashes to the final rule; the figure must
  // follow if lines are added, or the block may be split between pages.
  if (s.ControlloFinePaginaMeno(6)) {
    s.ChiudiPaginaVuoto();
    testa();
  }
  // The right total is negative when credits prevail, so it is negated to compare both sides as
  // positive figures.
  const double D = sx.totale, A = -dx.totale;
  auto meta = [&](const QString& etichetta, double v) {
    return PadDestra(etichetta, 46) + " " + valuta.valuta + " " + PadSinistra(importo(v, valuta.decimali), 14);
  };
  const QString trattini = Spazi(51) + Replica("-", 14);
  // The balancing amount goes under the smaller side, and on the left if they are equal. A balance
  // sheet with D 1000 and A 1200 prints 1000 and a negative result of 200 on the left, then 1200
  // under both columns.
  const bool aSinistra = A >= D;
  auto unaMeta = [&](const QString& t) { s.Writeln(aSinistra ? t + "|" : Spazi(65) + "|" + t); };
  unaMeta(trattini);
  if (patrimoniale) {
    if (aSinistra) {
      unaMeta(meta("TOTALE", D));
      unaMeta(meta("SALDO ECONOMICO NEGATIVO", A - D));
    } else {
      unaMeta(meta("TOTALE", A));
      unaMeta(meta("SALDO ECONOMICO POSITIVO", D - A));
    }
  } else if (aSinistra) {
    unaMeta(meta("TOTALE COSTI", D));
    unaMeta(meta("SALDO ECONOMICO POSITIVO", A - D));
  } else {
    unaMeta(meta("TOTALE RICAVI", A));
    unaMeta(meta("SALDO ECONOMICO NEGATIVO", D - A));
  }
  s.Writeln(trattini + "|" + trattini);
  s.Writeln(meta("TOTALE", std::max(D, A)) + "|" + meta("TOTALE", std::max(D, A)));
  s.Writeln(Replica("=", 131));
  s.ChiudiPaginaVuoto();
}

}  // namespace orv::contabilita
