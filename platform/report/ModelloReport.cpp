/*
 * Cuts a template into head, detail and foot, turns typed values into Italian text and fills the
 * {{...}} marks. The three steps are independent: the substitution asks a callback for each name,
 * and the callback decides where the value comes from and whether it is escaped.
 */
#include "platform/report/ModelloReport.h"

#include <QDateTime>
#include <QFile>

#include "platform/FormatoItaliano.h"

namespace orv {

ModelloReport ModelloReport::DaTesto(const QString& testo) {
  ModelloReport m;
  const QString inizio = QString::fromLatin1(InizioBandaDettaglio);
  const QString fine = QString::fromLatin1(FineBandaDettaglio);
  const qsizetype a = testo.indexOf(inizio, 0, Qt::CaseInsensitive);
  if (a < 0) {
    m.BandaTesta = testo;
    return m;
  }
  m.ConDettaglio = true;
  m.BandaTesta = testo.left(a);
  const qsizetype corpo = a + inizio.size();
  // The search starts after the opening mark, so a closing mark standing earlier stays in the head
  // as text.
  const qsizetype b = testo.indexOf(fine, corpo, Qt::CaseInsensitive);
  if (b < 0) {
    // An unclosed band runs to the end: there is no foot.
    m.BandaDettaglio = testo.mid(corpo);
    return m;
  }
  m.BandaDettaglio = testo.mid(corpo, b - corpo);
  m.BandaPiede = testo.mid(b + fine.size());
  return m;
}

std::optional<ModelloReport> ModelloReport::DaFile(const QString& percorso, QString* errore) {
  QFile f(percorso);
  if (!f.open(QIODevice::ReadOnly)) {
    // `errore` is written only on failure; on success it keeps what it held.
    if (errore) *errore = f.errorString();
    return std::nullopt;
  }
  return DaTesto(QString::fromUtf8(f.readAll()));
}

QString TestoValoreReport(const QVariant& valore, TipoDato tipo, int decimali) {
  // Tested first because converting a null number would print 0 instead of nothing.
  if (!valore.isValid() || valore.isNull()) return {};
  switch (tipo) {
    case TipoDato::Intero:
    case TipoDato::Intero64:
      return QString::number(valore.toLongLong());
    case TipoDato::Decimale:
      return formatoNumero(valore.toDouble(), decimali);
    case TipoDato::Reale:
      // A floating column declares no decimals: money-like two.
      return formatoNumero(valore.toDouble(), decimali > 0 ? decimali : 2);
    case TipoDato::Data:
      return formatoData(valore.toDate());
    case TipoDato::DataOra: {
      const QDateTime d = valore.toDateTime();
      // A time of exactly midnight is taken as no time given, and the date is printed alone.
      return d.time() == QTime(0, 0) ? formatoData(d.date()) : formatoDataOra(d);
    }
    case TipoDato::Ora:
      return valore.toTime().toString(QStringLiteral("hh:mm:ss"));
    case TipoDato::Booleano:
      return valore.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case TipoDato::Blob:
      return {};
    default:
      break;
  }
  // A value with no field behind it: by its own type.
  switch (valore.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return formatoNumero(valore.toDouble(), decimali > 0 ? decimali : 2);
    case QMetaType::QDate:
      return formatoData(valore.toDate());
    case QMetaType::QDateTime:
      // Goes round once more to share the midnight rule; the DataOra case returns, so the
      // recursion stops there.
      return TestoValoreReport(valore, TipoDato::DataOra, 0);
    case QMetaType::QByteArray:
      return {};
    default:
      return valore.toString();
  }
}

// Copies text and values in one pass. In "A{{ X }}B" the callback gets "X" and the scan resumes at
// "B", so marks inside a returned value are not expanded.
QString SostituisciSegnaposti(const QString& testo,
                              const std::function<QString(const QString& campo)>& valore) {
  QString out;
  out.reserve(testo.size());
  qsizetype da = 0;
  while (true) {
    const qsizetype a = testo.indexOf(QLatin1String("{{"), da);
    if (a < 0) break;
    const qsizetype b = testo.indexOf(QLatin1String("}}"), a + 2);
    // A mark that is never closed is left in the output as it stands, by the final append.
    if (b < 0) break;
    out += QStringView(testo).mid(da, a - da);
    out += valore(testo.mid(a + 2, b - a - 2).trimmed());
    da = b + 2;
  }
  out += QStringView(testo).mid(da);
  return out;
}

}  // namespace orv
