#pragma once
// The SMTP server of the e-mail tests (data/server_smtp.py under Debian's python3) and the
// certificates it is given, made by openssl for each test.
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orv::test {

// A self-signed certificate for 127.0.0.1 and localhost, with its key.
struct Certificato {
  QString cert, chiave;
};
Certificato CreaCertificato(const QString& cartella, const QString& nome);

class ServerSmtp {
 public:
  enum Modo { Chiaro, Tls, StartTls };
  ServerSmtp(Modo modo, const Certificato& certificato = {},
             const QString& utente = QStringLiteral("mittente"),
             const QString& password = QStringLiteral("segreta"));
  ~ServerSmtp();
  int porta() const { return porta_; }
  // The messages received so far: the raw message and its envelope.
  int ricevuti() const;
  QByteArray messaggio(int n) const;
  QJsonObject busta(int n) const;

 private:
  QTemporaryDir cartella_;
  QProcess processo_;
  int porta_ = 0;
};

}  // namespace orv::test
