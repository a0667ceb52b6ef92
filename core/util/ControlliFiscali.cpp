/*
 * Checks the two Italian tax identifiers by recomputing their check character, and gathers helpers
 * for keys, user identity, base 36 and attachments. The checks run from cheap to costly (empty,
 * length, characters, checksum) and stop at the first refusal through one shared exit. The
 * identity helpers fall back on one another, from the system account to the environment and then
 * to the address, so a caller gets some text. Failures come back as values: a message, -1, an
 * empty text or false.
 */
#include "core/util/ControlliFiscali.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <pwd.h>
#include <unistd.h>

#include "core/util/PercorsiProcessi.h"

namespace orv {
namespace {

// Stores the text and answers true only when it is empty, so a check can return its message and
// its verdict in one statement.
bool esito(QString& messaggio, const char* testo) {
  messaggio = QString::fromLatin1(testo);
  return messaggio.isEmpty();
}

bool cifra(QChar c) { return c >= u'0' && c <= u'9'; }
bool lettera(QChar c) { return c >= u'A' && c <= u'Z'; }

// Odd-position values of the fiscal code's check-character rule, for A..Z (digits 0..9 take
// the values of A..J).
constexpr int kDispari[26] = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                              20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};

// Digits and letters both count from 0, so '1' and 'B' give 1. The character must already have
// passed cifra or lettera, because the result indexes kDispari.
int posizioneAlfabetica(QChar c) {
  return cifra(c) ? c.unicode() - u'0' : c.unicode() - u'A';
}

}  // namespace

bool ControllaPartitaIVA(const QString& testo, QString& messaggio) {
  const QString p = testo.toUpper().trimmed();
  if (p.isEmpty()) return esito(messaggio, "");
  if (p.size() != 11) return esito(messaggio, kErrLunghezza);
  for (QChar c : p)
    if (!cifra(c)) return esito(messaggio, kErrCaratteri);
  // Every second digit is doubled and brought back under 10 by taking 9 away: 7 gives 14, then 5.
  // For 12345678903 the plain digits make 25 and the doubled ones 22; the sum 47 asks for check
  // digit 3.
  int somma = 0;
  for (int i = 0; i < 10; ++i) {
    const int d = p[i].unicode() - u'0';
    if (i % 2 == 0) {
      somma += d;
    } else {
      const int doppio = 2 * d;
      somma += doppio > 9 ? doppio - 9 : doppio;
    }
  }
  // The outer remainder matters when the sum ends in 0: 10 - 0 would give 10, which is no digit,
  // and becomes 0.
  const int controllo = (10 - somma % 10) % 10;
  if (controllo != p[10].unicode() - u'0') return esito(messaggio, kErrControllo);
  return esito(messaggio, "");
}

bool ControllaCodiceFiscale(const QString& testo, QString& messaggio) {
  const QString t = testo.trimmed();
  if (t.isEmpty()) return esito(messaggio, "");
  if (t.size() != 16) return esito(messaggio, kErrLunghezza);
  const QString c = t.toUpper();
  // Must come before the sum: any other character would index kDispari outside its 26 values.
  for (QChar ch : c)
    if (!cifra(ch) && !lettera(ch)) return esito(messaggio, kErrCaratteri);
  int somma = 0;
  for (int i = 0; i < 15; ++i) {
    const int v = posizioneAlfabetica(c[i]);
    somma += (i % 2 == 0) ? kDispari[v] : v;  // i even = odd position counted from 1
  }
  if (c[15] != QChar(u'A' + somma % 26)) return esito(messaggio, kErrControllo);
  return esito(messaggio, "");
}

qint64 GetNuovoID(const QString& nomeProcedura, const QSqlDatabase& db) {
  // The name goes into the statement text, so only a plain identifier is accepted.
  static const QRegularExpression identificatore(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
  if (!identificatore.match(nomeProcedura).hasMatch() || !db.isOpen()) return -1;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("Select * from ") + nomeProcedura) || !q.next()) return -1;
  bool ok = false;
  const qint64 id = q.value(0).toLongLong(&ok);
  return ok ? id : -1;
}

namespace {

QString nomeUtenteSistema() {
  // The effective user of the process comes first; the environment, which can be set freely, is
  // read only when the system has no name for it.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
    return QString::fromLocal8Bit(pw->pw_name);
  const QString env = qEnvironmentVariable("USER");
  return env.isEmpty() ? qEnvironmentVariable("LOGNAME") : env;
}

}  // namespace

QString GetUtenteWindows() {
  const QString n = nomeUtenteSistema();
  return n.isEmpty() ? QStringLiteral("Unknown") : n;
}

QString GetIdUtente() {
  const QString nome = nomeUtenteSistema();
  if (!nome.isEmpty())
    return FiltraCaratteri(nome.toUpper(),
                           QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_ -"));
  const QString ip = GetIndirizzoIP();
  return ip.isEmpty() ? QStringLiteral("SCONOSCIUTO") : ip;
}

QString GetIndirizzoIP() {
  const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
  for (const QHostAddress& a : info.addresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
  return QStringLiteral("127.0.0.1");
}

QString IntToBase36(qint64 n) {
  if (n < 0) return {};
  static const char cifre[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  QString out;
  // Digits come out from the least significant, hence the prepend: 71 gives Z, then 1, so "1Z".
  // Testing at the end lets 0 produce "0" instead of an empty text.
  do {
    out.prepend(QChar(cifre[n % 36]));
    n /= 36;
  } while (n > 0);
  return out;
}

QString RimuoviCaratteriControllo(const QString& testo) {
  if (!testo.contains(u'\r') && !testo.contains(u'\n')) return testo;
  QString out;
  out.reserve(testo.size());
  for (QChar c : testo)
    if (c.unicode() > 32) out.append(c);
  return out;
}

bool Base64ToFile(const QString& base64, const QString& nomeFile) {
  // The old file goes before the text is decoded, so after a malformed text neither the old
  // content nor a new one is there.
  if (QFile::exists(nomeFile) && !QFile::remove(nomeFile)) return false;
  if (QFile::exists(nomeFile)) return false;
  const QString testo = RimuoviCaratteriControllo(base64.trimmed());
  if (testo.isEmpty()) return false;
  // Decoding is strict and refuses characters outside the alphabet instead of skipping them, so
  // the line breaks of a wrapped text have to be gone by now.
  const auto decodifica = QByteArray::fromBase64Encoding(
      testo.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decodifica) return false;
  return ScriviFileAtomico(nomeFile, *decodifica) && QFile::exists(nomeFile);
}

}  // namespace orv
