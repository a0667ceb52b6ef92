/*
 * Packs a registration number and its date into a fixed-position message, unpacks it, and delivers
 * it over the suite's program channel. Encoder and decoder share one layout, the number in the
 * first 18 characters and the date after them, so a change to one must be made in the other.
 */
#include "accounting/core/MessaggioRegistrazione.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "accounting/core/Util.h"
#include "platform/CanaleProgramma.h"
#include "platform/FormatoItaliano.h"

namespace orv::contabilita {

QByteArray CodificaMessaggioRegistrazione(qint64 NReg, const QDate& Data) {
  // Number 42 becomes sixteen zeros and "42", followed by the date.
  QByteArray b = (Util::ZeriSinistra(QString::number(NReg), 18) + formatoData(Data)).toLatin1();
  b.append('\0');
  return b;
}

MessaggioRegistrazione DecodificaMessaggioRegistrazione(const QByteArray& dati) {
  QByteArray testo = dati;
  // Text after the first zero byte is ignored, and a message without one is read whole.
  const int zero = testo.indexOf('\0');
  if (zero >= 0) testo.truncate(zero);
  const QString t = QString::fromLatin1(testo);
  MessaggioRegistrazione m;
  // Spaces around the number and a sign are accepted. At most 18 characters are examined, so the
  // digits always fit a qint64.
  static const QRegularExpression intero(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
  const QString numero = t.left(18);
  bool ok = intero.match(numero).hasMatch();
  if (ok) m.NReg = numero.trimmed().toLongLong(&ok);
  m.numeroValido = ok;
  const std::optional<QDate> d = leggiData(t.mid(18).trimmed());
  // A missing or unreadable date does not reject the message; numeroValido speaks for the number
  // alone.
  m.Data = d && d->isValid() ? *d : QDate::currentDate();
  return m;
}

bool InviaMessaggioRegistrazione(qint64 NReg, const QDate& Data, const QString& classe) {
  const QByteArray dati = CodificaMessaggioRegistrazione(NReg, Data);
  if (!classe.trimmed().isEmpty())
    return CanaleProgramma::invia(classe.trimmed(), CanaleProgramma::KindRegistrazione, dati);
  // Any class: the windows listening in the user's folder, in name order.
  const QFileInfo socket(CanaleProgramma::nomeSocket(QStringLiteral("x")));
  const QString prefisso = socket.fileName().chopped(1);
  // QDir::System is needed because Qt lists sockets among the system entries and not the plain
  // files.
  for (const QString& nome : QDir(socket.absolutePath()).entryList(QDir::System | QDir::Files,
                                                                   QDir::Name)) {
    if (!nome.startsWith(prefisso) || nome.endsWith(QLatin1String(".lock"))) continue;
    // A window that does not take the message is passed over and the next one is tried.
    if (CanaleProgramma::invia(nome.mid(prefisso.size()), CanaleProgramma::KindRegistrazione, dati))
      return true;
  }
  return false;
}

}  // namespace orv::contabilita
