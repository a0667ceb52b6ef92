// "Stampa risconti": the year's deferrals row by row, prepaid costs then deferred income, with
// the account subtotals when asked.
#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/yearend/Bilanci.h"
#include "accounting/books/yearend/Chiusure.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"

namespace orv::contabilita {

using Util::PadDestra;
using Util::PadSinistra;
using Util::Replica;
using Util::Spazi;

// Both sections are drawn from one list, read once, with the sign of `quota` choosing the section.
// Passing `subtotali` on as `perConto` matters: the subtotals close on a change of account, so
// rows not grouped by account would split one account into several subtotals.
void StampaRisconti(TDM& dm, StampaTesto& s, bool subtotali) {
  const PeriodoScelto p = dm.Periodo;
  const int anno = Periodo::Anno(p);
  s.NuovaStampa();
  s.StampaIntestazioni();
  const QList<RigaRisconto> righe = RigheRisconti(dm, anno, subtotali, nullptr);
  if (righe.isEmpty()) return;
  QString titolo;
  // Reads `titolo` when called, so the title must be set before each section and page breaks
  // repeat the current one.
  auto testa = [&] {
    s.Writeln(Replica("=", 131));
    s.Writeln(TitoloConPeriodo(s, p, titolo));
    s.Writeln(Replica("=", 131));
    s.Writeln(Replica("-", 131));
    s.Writeln("|" + PadDestra("DATA REG.", 10) + " " + PadDestra("DATA FATT.", 10) + " " + PadDestra("N. FATT.", 20) + " " +
              PadDestra("RAGIONE SOCIALE", 28) + " " + PadDestra("IMP. FATT.", 14) + " " + PadDestra("DATA INIZIO", 10) +
              " " + PadDestra("DATA FINE", 10) + " " + PadDestra("GG.", 5) + " " + PadSinistra("RISCONTO", 14) + "|");
    s.Writeln(Replica("-", 131));
  };
  auto controllo = [&] {
    if (s.ControlloFinePagina()) {
      s.StampaMargineInferiore();
      testa();
    }
  };
  // `cifra` sees the current value by reference: subtotals and totals take the decimals of the
  // last row printed before them.
  int decimali = 2;
  auto cifra = [&](double v) { return PadSinistra(FormatoImporto(v, decimali), 14); };
  // These 22 characters cover the two date columns, so the subtotal box starts at the invoice
  // number; its 71-wide description spans the columns up to GG. and keeps the line at 131.
  const QString vuoti = " " + Spazi(10) + " " + Spazi(10);
  for (const bool attivi : {true, false}) {
    titolo = attivi ? QStringLiteral("RISCONTI ATTIVI") : QStringLiteral("RISCONTI PASSIVI");
    testa();
    double totale = 0, totaleConto = 0;
    QString conto, descrConto;
    bool primo = true;
    // Prints `totaleConto` but leaves the reset to the caller. The block takes five lines when
    // another account follows, the number asked of the page check, and four after the last one,
    // which needs no opening rule.
    auto chiudiConto = [&](bool ultimo) {
      if (s.ControlloFinePaginaMeno(5)) {
        s.ChiudiPaginaVuoto();
        testa();
      }
      s.Writeln(Replica("-", 131));
      s.Writeln(vuoti + "|" + PadDestra(conto, 20) + "|" + PadDestra(descrConto, 71) + "|" + cifra(totaleConto) + "|");
      s.Writeln(vuoti + "=" + Replica("=", 20) + "=" + Replica("=", 71) + "=" + Replica("=", 14) + "=");
      s.Writeln();
      if (!ultimo) {
        s.Writeln(Replica("-", 131));
        controllo();
      }
    };
    for (const RigaRisconto& r : righe) {
      // A quota of 300 prints under RISCONTI ATTIVI, one of -300 prints as 300 under RISCONTI
      // PASSIVI, and a zero in neither. Skipping comes before the account check, so an account
      // with no rows on this side gets no subtotal here.
      const double quota = attivi ? r.quota : -r.quota;
      if (!(quota > 0)) continue;
      // `conto` still holds the previous row's account; `primo` prevents an empty subtotal ahead
      // of the section's first row.
      if (subtotali && !primo && r.csp != conto) {
        chiudiConto(false);
        totaleConto = 0;
      }
      decimali = r.valuta == QLatin1String("LIT") ? 0 : 2;
      s.Writeln("|" + PadDestra(formatoData(r.data), 10) + "|" + PadDestra(formatoData(r.dfatt), 10) + "|" +
                PadDestra(r.nfatt, 20) + "|" + PadDestra(r.ragsoc, 28) + "|" +
                cifra(attivi ? r.dare - r.avere : r.avere - r.dare) + "|" + PadDestra(formatoData(r.inizio), 10) + "|" +
                PadDestra(formatoData(r.fine), 10) + "|" + PadSinistra(QString::number(r.giorni), 5) + "|" + cifra(quota) +
                "|");
      controllo();
      totale += quota;
      totaleConto += quota;
      conto = r.csp;
      descrConto = r.descrConto;
      primo = false;
    }
    // No change of account follows the last row, so its subtotal is closed here, unless the
    // section had no rows. The section total below is printed even then, as zero.
    if (subtotali && !primo) {
      controllo();
      chiudiConto(true);
    }
    s.Writeln(Replica("-", 131));
    const QString spazi = " " + Spazi(10) + " " + Spazi(10) + " " + Spazi(20) + " " + Spazi(28) + " " + Spazi(14) + " " +
                          Spazi(10) + " " + Spazi(10) + " " + Spazi(5);
    s.Writeln(spazi + "|" + cifra(totale) + "|");
    s.Writeln(spazi + "=" + Replica("=", 14) + "=");
    s.ChiudiPaginaAsterisco();
  }
}

}  // namespace orv::contabilita
