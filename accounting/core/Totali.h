#pragma once
// Account-total helpers that need no database: the period texts passed to TOTALIZZA, the sums
// over fixed-asset movements and the split of a full account code.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace orv::contabilita {

// year/month/day, each number without leading zeros ("2023/3/5").
QString TestoDataTotalizza(const QDate& data);
// The range of Totalizza and Totalizza1 from the main window's year and month fields, taken as
// typed: year/first month/"01" and year/last month/days of that month.
std::pair<QString, QString> PeriodoTotalizza(const QString& anno, const QString& mese1,
                                             const QString& mese2);

// One row of a movements dataset as Totale and Conteggio read it.
struct MovimentoTotale {
  QString TIPO;
  QDate DATA;
  double _DARE = 0;
  double _AVERE = 0;
};
// Rows whose TIPO is one of the filter texts (exactly) and dated up to UntilDate included.
double Totale(const QList<MovimentoTotale>& righe, const QStringList& Filtro, const QDate& UntilDate);
int Conteggio(const QList<MovimentoTotale>& righe, const QStringList& Filtro, const QDate& UntilDate);

struct PartiConto {
  QString conto, sottoconto, partitario;
};
// "1001-0002-C-7" gives 1001, 0002, C-7: the sub-ledger keeps any further "-".
PartiConto DividiCSP(const QString& csp);

// One row of the two-column work table StampaBilancio.
struct RigaStampaBilancio {
  QString ContoDare, SottoContoDare, PartitarioDare, CSPDare, DescrizioneDare;
  double ImportoDare = 0;
  QString ContoAvere, SottoContoAvere, PartitarioAvere, CSPAvere, DescrizioneAvere;
  double ImportoAvere = 0;
};
void StampaBilancioBeforePost(RigaStampaBilancio& riga);

// A fixed-asset movement's amount as (increase, decrease) by its kind.
std::pair<double, double> DividiImportoMovimento(const QString& tipo, double importo);

}  // namespace orv::contabilita
