/*
 * Builds period texts, sums and counts movements and splits account codes, working on its
 * arguments alone. Totale and Conteggio share one row filter, so they select the same rows for the
 * same arguments. The work-table routine relies on DividiCSP for both of its columns.
 */
#include "accounting/core/Totali.h"

#include "accounting/core/Util.h"

namespace orv::contabilita {

QString TestoDataTotalizza(const QDate& data) {
  return QStringLiteral("%1/%2/%3").arg(data.year()).arg(data.month()).arg(data.day());
}

std::pair<QString, QString> PeriodoTotalizza(const QString& anno, const QString& mese1,
                                             const QString& mese2) {
  // The fields are trimmed only to count the days; the texts returned keep them as typed. "2023",
  // "1", "2" gives "2023/1/01" and "2023/2/28". A month that is not a number from 1 to 12 ends in
  // "/0".
  const int giorni = Util::GiorniNelMese(anno.trimmed().toInt(), mese2.trimmed().toInt());
  return {anno + '/' + mese1 + QStringLiteral("/01"), anno + '/' + mese2 + '/' + QString::number(giorni)};
}

namespace {
// Rows with an invalid date are left out whatever the filter says.
template <typename F>
void perOgniQualificata(const QList<MovimentoTotale>& righe, const QStringList& filtro,
                        const QDate& fino, F&& f) {
  for (const MovimentoTotale& r : righe)
    if (filtro.contains(r.TIPO, Qt::CaseSensitive) && r.DATA.isValid() && r.DATA <= fino) f(r);
}
}  // namespace

double Totale(const QList<MovimentoTotale>& righe, const QStringList& Filtro, const QDate& UntilDate) {
  double somma = 0;
  perOgniQualificata(righe, Filtro, UntilDate, [&somma](const MovimentoTotale& r) {
    // Each row is rounded to cents before it is added, so three rows of 0.004 give 0 and not 0.01.
    somma += static_cast<double>(Util::ArrotondaIntero((r._DARE - r._AVERE) * 100.0)) / 100.0;
  });
  return somma;
}

int Conteggio(const QList<MovimentoTotale>& righe, const QStringList& Filtro, const QDate& UntilDate) {
  int n = 0;
  perOgniQualificata(righe, Filtro, UntilDate, [&n](const MovimentoTotale&) { ++n; });
  return n;
}

PartiConto DividiCSP(const QString& csp) {
  PartiConto p;
  const int primo = csp.indexOf('-');
  // Without a "-" the whole text is the account and the other two parts stay empty.
  if (primo < 0) {
    p.conto = csp;
    return p;
  }
  p.conto = csp.left(primo);
  const QString resto = csp.mid(primo + 1);
  const int secondo = resto.indexOf('-');
  if (secondo < 0) {
    p.sottoconto = resto;
  } else {
    p.sottoconto = resto.left(secondo);
    p.partitario = resto.mid(secondo + 1);
  }
  return p;
}

// The two full codes are the source: the six parts are overwritten at each call, and an empty code
// empties its three parts.
void StampaBilancioBeforePost(RigaStampaBilancio& riga) {
  const PartiConto d = DividiCSP(riga.CSPDare);
  riga.ContoDare = d.conto;
  riga.SottoContoDare = d.sottoconto;
  riga.PartitarioDare = d.partitario;
  const PartiConto a = DividiCSP(riga.CSPAvere);
  riga.ContoAvere = a.conto;
  riga.SottoContoAvere = a.sottoconto;
  riga.PartitarioAvere = a.partitario;
}

std::pair<double, double> DividiImportoMovimento(const QString& tipo, double importo) {
  if (tipo == QLatin1String("0") || tipo == QLatin1String("3")) return {importo, 0.0};
  if (tipo == QLatin1String("1") || tipo == QLatin1String("2") || tipo == QLatin1String("4") ||
      tipo == QLatin1String("5"))
    return {0.0, importo};
  // A kind outside "0" to "5" counts on neither side, so its amount does not reach the totals.
  return {0.0, 0.0};
}

}  // namespace orv::contabilita
