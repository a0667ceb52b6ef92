#pragma once
// A real Firebird server on 127.0.0.1 with its own configuration and security database, and a
// closed port: the tests that run one body on embedded Firebird and on a server use them.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>

#include "platform/ConnessioneFb.h"

namespace orv::test {

class ServerFirebird {
 public:
  static constexpr char Eseguibile[] = "/usr/sbin/firebird";
  static bool installato();

  // Without a password SYSDBA gets a random one. The embedded tests' own ("masterkey") lets one
  // test body open the same names (apriDatabase, the locks) embedded and through nome().
  explicit ServerFirebird(QString password = {});
  ~ServerFirebird();
  // Writes the server's own firebird.conf and security database (SYSDBA with password()),
  // starts it on a free port of 127.0.0.1 and waits until it answers. The reason on failure.
  bool avvia(QString* errore);
  void ferma();

  int porta() const { return porta_; }
  // The server's process, for the tests that stop it (SIGSTOP) and let it go on (SIGCONT).
  qint64 pid() const { return processo_.processId(); }
  QString server() const { return QStringLiteral("127.0.0.1/") + QString::number(porta_); }
  QString password() const { return password_; }
  // Folder where the server's databases can go.
  QString cartellaDati() const { return dati_.path(); }
  // The client library's name of a file of ours reached through this server ("host/port:path"):
  // the server runs as the test's user, so it opens the test's own temporary files.
  QString nome(const QString& percorso) const { return server() + ':' + percorso; }
  // A database of the server's data folder, as SYSDBA.
  DestinazioneDb destinazione(const QString& file) const;
  // The [Generale] lines of a CFGDB.txt whose databases go to this server.
  QByteArray generale() const;

 private:
  QTemporaryDir conf_, dati_;
  QProcess processo_;
  int porta_ = 0;
  QString password_;
};

// One private server for every case of a test suite: a fixture keeps it as a static member,
// starts it in SetUpTestSuite and stops it in TearDownTestSuite. It starts only where Firebird's
// server is installed, and keeps its reason when it does not.
class ServerDiSuite {
 public:
  ServerDiSuite() = default;
  explicit ServerDiSuite(QString password) : password_(std::move(password)) {}
  void avvia();
  void ferma() { server_.reset(); }
  ServerFirebird* get() const { return server_.get(); }
  ServerFirebird* operator->() const { return server_.get(); }
  explicit operator bool() const { return bool(server_); }
  const QString& errore() const { return errore_; }

 private:
  QString password_, errore_;
  std::unique_ptr<ServerFirebird> server_;
};

// In the SetUp of a case that needs the suite's server: skipped where no server is installed,
// a failure when it did not start.
#define ORV_SERVER_RICHIESTO(suite)                                                      \
  do {                                                                                   \
    if (!::orv::test::ServerFirebird::installato())                                      \
      GTEST_SKIP() << "/usr/sbin/firebird missing";                                      \
    ASSERT_TRUE(suite) << (suite).errore().toStdString();                                \
  } while (0)

// A port of 127.0.0.1 on which nothing listens.
int PortaChiusa();

// A QIBASE connection named `nome` on the destination, opened (a test failure when it does not).
QSqlDatabase apriDestinazione(const DestinazioneDb& destinazione, const QString& nome);

// The catalogue's print of the database (tables, fields, procedures, triggers, indexes ...),
// read on a connection named `nome`; empty when it does not open.
QStringList impronta(const DestinazioneDb& destinazione, const QString& nome);
// The lines only one side has, marked - (reference) and + (found); empty when they agree.
std::string differenze(const QStringList& trovate, const QStringList& riferimento);

}  // namespace orv::test
