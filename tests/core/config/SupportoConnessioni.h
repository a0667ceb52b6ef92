#pragma once
// Helpers of the connection tests: a real Firebird server on 127.0.0.1 with its own
// configuration and security database, a closed port, and a catcher of message dialogs.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

namespace orv::test {

class ServerFirebird {
 public:
  static constexpr char Eseguibile[] = "/usr/sbin/firebird";
  static bool installato();

  ServerFirebird();
  ~ServerFirebird();
  // Writes the server's own firebird.conf and security database (SYSDBA with password()),
  // starts it on a free port of 127.0.0.1 and waits until it answers. The reason on failure.
  bool avvia(QString* errore);
  void ferma();

  int porta() const { return porta_; }
  QString server() const { return QStringLiteral("127.0.0.1/") + QString::number(porta_); }
  QString password() const { return password_; }
  // Folder where the server's databases can go.
  QString cartellaDati() const { return dati_.path(); }

 private:
  QTemporaryDir conf_, dati_;
  QProcess processo_;
  int porta_ = 0;
  QString password_;
};

// A port of 127.0.0.1 on which nothing listens.
int PortaChiusa();

// Presses the first button of every message dialog that opens while it lives, noting texts and
// titles in order.
class RaccoltaMessaggi {
 public:
  RaccoltaMessaggi();
  QStringList testi;
  QStringList titoli;

 private:
  QTimer timer_;
};

}  // namespace orv::test
