/*
 * Builds the texts and bytes that tell the library's window about an import and sends them through
 * CanaleProgramma or InviaMessaggioInt. A progress text is made by TestoAvanzamento and passed to
 * InviaAvanzamento, which wraps it with BloccoCopyData.
 */
#include "importer/MessaggiMolvrade.h"

#include <cmath>

#include "platform/CanaleProgramma.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

// So 2.5 gives 2 and 3.5 gives 4.
qint64 InteroAvanzamento(double valore) {
  // nearbyint follows the default rounding mode: to nearest, ties to even.
  return static_cast<qint64>(std::nearbyint(valore));
}

QString EtichettaAvanzamento(double massimo, double posizione, const QString& eti) {
  if (eti == QLatin1String(EtichettaFinalizzazione)) return eti;
  return QStringLiteral("%1 di %2").arg(InteroAvanzamento(posizione)).arg(InteroAvanzamento(massimo));
}

QString TestoAvanzamento(const QString& gruppo, double massimo, double posizione,
                         const QString& eti) {
  // With group "G", maximum 10, position 3 and an empty label the text is "G+3+10+3 di 10".
  return QStringLiteral("%1+%2+%3+%4")
      .arg(gruppo)
      .arg(InteroAvanzamento(posizione))
      .arg(InteroAvanzamento(massimo))
      .arg(EtichettaAvanzamento(massimo, posizione, eti));
}

QByteArray BloccoCopyData(const QString& testo) {
  QByteArray dati;
  dati.reserve((testo.size() + 1) * 2);
  for (QChar c : testo) {
    const char16_t u = c.unicode();
    // The low byte goes first by arithmetic, whatever the byte order of the machine.
    dati.append(char(u & 0xFF));
    dati.append(char(u >> 8));
  }
  dati.append(2, '\0');
  return dati;
}

bool InviaAvanzamento(const QString& testo) {
  return CanaleProgramma::invia(QString::fromLatin1(ClasseFinestraListini), TipoCopyData,
                                BloccoCopyData(testo));
}

// A reply of 0 is what counts as success here.
bool InviaAvvioImportazione() {
  return InviaMessaggioInt(QString::fromLatin1(ClasseFinestraListini), ComandoAvvioImportazione,
                           1) == 0;
}

}  // namespace orv
