/*
 * Starts a Python SMTP server as a child process and reads what it received from a temporary
 * folder shared with it. The child reports its port on standard output, and the constructor waits
 * for that line, so the port is ready for use afterwards. Messages and envelopes are looked up by
 * number as files, with no further exchange with the process.
 */
#include "tests/support/ServerSmtp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "tests/support/TestSupport.h"

namespace orv::test {

// The address is also listed as a subject alternative name, where TLS clients look when they
// verify the host. The key is left unencrypted, so no passphrase is needed to load it. A failure
// of openssl fails the test, but the two paths are returned all the same.
Certificato CreaCertificato(const QString& cartella, const QString& nome) {
  Certificato c{QDir(cartella).filePath(nome + ".pem"), QDir(cartella).filePath(nome + ".key")};
  QProcess p;
  p.start(QStringLiteral("openssl"),
          {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
           "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
           "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", c.chiave, "-out", c.cert});
  EXPECT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0)
      << p.readAllStandardError().toStdString();
  return c;
}

ServerSmtp::ServerSmtp(Modo modo, const Certificato& certificato, const QString& utente,
                       const QString& password) {
  QStringList argomenti{
      QDir(QStringLiteral(ORV_SUPPORTO_DATA)).filePath(QStringLiteral("server_smtp.py")),
      QStringLiteral("--modo"),
      modo == Chiaro ? QStringLiteral("chiaro")
      : modo == Tls  ? QStringLiteral("tls")
                     : QStringLiteral("starttls"),
      QStringLiteral("--cartella"),
      cartella_.path(),
      QStringLiteral("--utente"),
      utente,
      QStringLiteral("--password"),
      password};
  if (modo != Chiaro)
    argomenti << QStringLiteral("--cert") << certificato.cert << QStringLiteral("--key")
              << certificato.chiave;
  // Errors go to the test's own error stream, which keeps them out of the port line read below.
  processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  processo_.start(QStringLiteral("/usr/bin/python3"), argomenti);
  EXPECT_TRUE(processo_.waitForStarted(10000));
  // The line may come in pieces, so reading goes on to the line feed, or until 20 seconds pass
  // without output. "PORTA 2525" gives 2525 from position 6 on; no output leaves the port at 0.
  QByteArray riga;
  while (!riga.contains('\n') && processo_.waitForReadyRead(20000)) riga += processo_.readAll();
  EXPECT_TRUE(riga.startsWith("PORTA ")) << riga.toStdString();
  porta_ = riga.mid(6).trimmed().toInt();
}

ServerSmtp::~ServerSmtp() {
  // The child sees the end of its input and has five seconds to leave by itself before it is
  // killed.
  processo_.closeWriteChannel();
  if (!processo_.waitForFinished(5000)) {
    processo_.kill();
    processo_.waitForFinished(2000);
  }
}

int ServerSmtp::ricevuti() const {
  return static_cast<int>(QDir(cartella_.path()).entryList({"*.json"}, QDir::Files).size());
}

QByteArray ServerSmtp::messaggio(int n) const {
  // Numbers are padded to three digits, so 7 reads 007.eml. A file that is not there gives an
  // empty array.
  QFile f(QDir(cartella_.path()).filePath(QStringLiteral("%1.eml").arg(n, 3, 10, QChar(u'0'))));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject ServerSmtp::busta(int n) const {
  QFile f(QDir(cartella_.path()).filePath(QStringLiteral("%1.json").arg(n, 3, 10, QChar(u'0'))));
  // A missing file or invalid JSON gives an empty object.
  return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                     : QJsonObject();
}

}  // namespace orv::test
