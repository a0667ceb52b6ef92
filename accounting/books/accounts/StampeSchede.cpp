// The ledger cards as named prints of "LudrafinRK --stampa".
#include "accounting/books/accounts/SchedeConto.h"
#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/print/StampeNominate.h"
#include "accounting/books/print/ValutaStampa.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Totali.h"
#include "platform/Interazione.h"

namespace orv::contabilita {

namespace {

// Writes both dates or neither: on failure `da` and `a` keep their values and the message is set
// if the caller wants one.
bool periodo(const ContestoStampa& c, QDate* da, QDate* a, QString* errore) {
  const std::optional<QDate> inizio = Periodo::CalcolaInizioMese(c.periodo);
  const std::optional<QDate> fine = Periodo::CalcolaFineMese(c.periodo);
  if (!inizio || !fine) {
    if (errore) *errore = QStringLiteral("Periodo non valido.");
    return false;
  }
  *da = *inizio;
  *a = *fine;
  return true;
}

}  // namespace

bool StampaMastri(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  // A missing parameter counts as N. Any other value than S or N is refused before printing
  // starts.
  const QString m = c.parametri.value("movimentati", "N");
  if (m != QLatin1String("S") && m != QLatin1String("N")) {
    if (errore) *errore = QStringLiteral("Uso: mastri [movimentati=S|N]");
    return false;
  }
  QDate da, a;
  if (!periodo(c, &da, &a, errore)) return false;
  return StampaORifiuto(errore, [&] {
    s.NuovaStampa();
    s.StampaIntestazioni();
    const QList<ContoScheda> conti = ContiConSottoconto(*c.dm);
    std::unique_ptr<Avanzamento> barra;
    // A bar is opened only for the run limited to moved accounts; otherwise the pointer stays
    // null, which Serie accepts.
    if (m == QLatin1String("S")) {
      barra = InterazioneAttiva().ApriAvanzamento(
          {QStringLiteral("Elaborazione piano dei conti"), static_cast<int>(conti.size())});
      if (barra) barra->ImpostaTesto(QStringLiteral("Stampa conti movimentati"));
    }
    // No memory tables and no callback are passed, so this run produces only text. StampaP8
    // decides whether the cards have the running balance column.
    SchedeConto(*c.dm, s).Serie(conti, da, a, s.StampaP8, m == QLatin1String("S"), {}, barra.get());
    s.ChiudiPaginaVuoto();
    return true;
  });
}

bool StampaScheda(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  const QString csp = c.parametri.value("conto").trimmed();
  const PartiConto parti = DividiCSP(csp);
  // A bare CONTO is not enough, since a card needs at least a sub-account; the sub-ledger is
  // optional and selects the kind of card below.
  if (parti.sottoconto.isEmpty()) {
    if (errore) *errore = QStringLiteral("Uso: scheda conto=<CONTO-SOTTOCONTO[-PARTITARIO]>");
    return false;
  }
  QDate da, a;
  if (!periodo(c, &da, &a, errore)) return false;
  return StampaORifiuto(errore, [&] {
    const QVariant descr = ValoreContabile(c.dm->Conn(), "SELECT DESCR FROM PDC WHERE CSP = ?", {csp});
    // Thrown before NuovaStampa, so an unknown account does not start a print.
    if (!descr.isValid()) throw RifiutoStampa("Conto inesistente: " + csp);
    s.NuovaStampa();
    SchedeConto schede(*c.dm, s);
    const ContoScheda conto{parti.conto, parti.sottoconto, parti.partitario, descr.toString()};
    // Required by the print methods; the closing totals are not used here.
    double dare = 0, avere = 0;
    if (parti.partitario.isEmpty())
      schede.StampaSottoConto(conto, da, a, dare, avere, s.StampaP8);
    else
      schede.StampaPartitario(conto, da, a, dare, avere, s.StampaP8);
    s.ChiudiPaginaVuoto();
    return true;
  });
}

bool StampaPartiteAperteNominata(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  const PartiConto parti = DividiCSP(c.parametri.value("conto").trimmed());
  // Exactly two parts are accepted: the print lists the sub-ledgers below a sub-account, so a code
  // that already names one is refused.
  if (parti.sottoconto.isEmpty() || !parti.partitario.isEmpty()) {
    if (errore) *errore = QStringLiteral("Uso: partite-aperte conto=<CONTO-SOTTOCONTO>");
    return false;
  }
  return StampaORifiuto(errore, [&] {
    // The months come from dm.Periodo, not from the context's own period, which is why no dates
    // are worked out here.
    StampaPartiteAperte(*c.dm, s, parti.conto, parti.sottoconto);
    return true;
  });
}

}  // namespace orv::contabilita
