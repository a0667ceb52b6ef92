/*
 * Runs a private Firebird server out of a temporary folder and gives tests the means to connect to
 * it and compare databases. Starting it goes in a fixed order: engine links, a port,
 * firebird.conf, the security database made by isql-fb, then the server process, polled until it
 * accepts a connection. The port and password settled on the way feed the destinations and
 * configuration text handed out later. The free functions open a destination, read its catalogue
 * as lines and list the differences.
 */
#include "tests/support/ServerFirebird.h"

#include "platform/CatalogoFb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>


namespace orv::test {

namespace {

// The first folder with a plugins entry wins; an empty result makes avvia() fail before it writes
// anything.
QString radiceFirebird() {
  for (const char* c : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/firebird/3.0"})
    if (QFileInfo::exists(QString::fromLatin1(c) + "/plugins")) return QString::fromLatin1(c);
  return {};
}

bool scrivi(const QString& file, const QByteArray& testo) {
  QFile f(file);
  return f.open(QIODevice::WriteOnly) && f.write(testo) == testo.size();
}

}  // namespace

bool ServerFirebird::installato() { return QFileInfo(QString::fromLatin1(Eseguibile)).isExecutable(); }

// A generated password is "Pw" plus ten hexadecimal digits, twelve characters in all.
ServerFirebird::ServerFirebird(QString password)
    : password_(password.isEmpty()
                    ? QStringLiteral("Pw") + QUuid::createUuid().toString(QUuid::Id128).left(10)
                    : std::move(password)) {}

ServerFirebird::~ServerFirebird() { ferma(); }

// Each failing step returns false with its reason, which is dropped when errore is null.
bool ServerFirebird::avvia(QString* errore) {
  auto fallisci = [errore](const QString& perche) {
    if (errore) *errore = perche;
    return false;
  };
  if (!conf_.isValid() || !dati_.isValid()) return fallisci("cartelle temporanee");
  const QString radice = radiceFirebird();
  if (radice.isEmpty()) return fallisci("motore Firebird non trovato");
  const QDir c(conf_.path());
  // FIREBIRD will point at this folder instead of the installed one, so the engine's own files
  // have to be reachable from here. Names the installation lacks are passed over.
  for (const char* nome : {"plugins", "intl", "firebird.msg", "plugins.conf"})
    if (QFileInfo::exists(radice + '/' + nome)) QFile::link(radice + '/' + nome, c.filePath(nome));
  c.mkpath("lock");
  c.mkpath("tmp");
  {
    // Port 0 lets the system choose one. The listener closes at the end of this block, since the
    // server could not bind the port while it was still held.
    QTcpServer libero;
    if (!libero.listen(QHostAddress::LocalHost, 0)) return fallisci("nessuna porta libera");
    porta_ = libero.serverPort();
  }
  const QString sicurezza = c.filePath("security3.fdb");
  const QByteArray conf = "RemoteServicePort = " + QByteArray::number(porta_) +
                          "\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = " +
                          QFile::encodeName(sicurezza) + "\nServerMode = Super\n";
  // This must be on disk before isql-fb runs, because both it and the server read their
  // configuration from here.
  if (!scrivi(c.filePath("firebird.conf"), conf)) return fallisci("firebird.conf");

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FIREBIRD", conf_.path());
  env.insert("FIREBIRD_LOCK", c.filePath("lock"));
  env.insert("FIREBIRD_TMP", c.filePath("tmp"));
  // Firebird clients take default credentials from these two variables, so the caller's own must
  // not reach the child processes.
  env.remove("ISC_USER");
  env.remove("ISC_PASSWORD");

  // The security database, through the embedded engine of the server's own configuration.
  const QString isql = QStandardPaths::findExecutable("isql-fb");
  if (isql.isEmpty()) return fallisci("isql-fb (firebird3.0-utils) non trovato");
  const QString script = c.filePath("sicurezza.sql");
  if (!scrivi(script, "CREATE DATABASE '" + QFile::encodeName(sicurezza) +
                          "';\nCREATE USER SYSDBA PASSWORD '" + password_.toUtf8() +
                          "' USING PLUGIN Srp;\nCOMMIT;\n"))
    return fallisci("script");
  QProcess crea;
  crea.setProcessEnvironment(env);
  crea.setProcessChannelMode(QProcess::MergedChannels);
  crea.start(isql, {"-q", "-user", "SYSDBA", "-i", script});
  // A tool that cannot start or overruns 30 seconds fails here as well; its merged output becomes
  // part of the reason.
  if (!crea.waitForFinished(30000) || crea.exitCode() != 0)
    return fallisci("database di sicurezza: " + QString::fromLocal8Bit(crea.readAll()));
  // The script contains the password in plain text and has served its purpose.
  QFile::remove(script);

  processo_.setProcessEnvironment(env);
  processo_.setProcessChannelMode(QProcess::MergedChannels);
  processo_.start(QString::fromLatin1(Eseguibile), {});
  if (!processo_.waitForStarted(10000)) return fallisci("avvio del server");
  // A started process may not be listening yet, hence the polling. With connections refused at
  // once, 200 rounds of 50 ms take about 10 seconds; if each attempt also uses its full 100 ms,
  // about 30.
  for (int i = 0; i < 200; ++i) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(porta_));
    if (s.waitForConnected(100)) return true;
    if (processo_.state() == QProcess::NotRunning)
      return fallisci("il server è terminato: " + QString::fromLocal8Bit(processo_.readAll()));
    QThread::msleep(50);
  }
  return fallisci("il server non risponde");
}

// Does nothing when the process is not running, so a test may call it before the destructor does.
// A server suspended with SIGSTOP cannot act on the terminate request, and the kill after 10
// seconds ends that one too.
void ServerFirebird::ferma() {
  if (processo_.state() == QProcess::NotRunning) return;
  processo_.terminate();
  if (!processo_.waitForFinished(10000)) {
    processo_.kill();
    processo_.waitForFinished(5000);
  }
}

DestinazioneDb ServerFirebird::destinazione(const QString& file) const {
  DestinazioneDb d;
  d.embedded = false;
  d.host = QStringLiteral("127.0.0.1");
  d.porta = porta_;
  // A relative name lands in the data folder; QDir leaves an absolute path as it is.
  d.percorso = QDir(dati_.path()).filePath(file);
  d.utente = QStringLiteral("SYSDBA");
  d.password = password_;
  return d;
}

QByteArray ServerFirebird::generale() const {
  return "[Generale]\nProtocol=TCPIP\nServer=" + server().toUtf8() +
         "\nUser_Name=SYSDBA\nPassword=" + password_.toUtf8() + "\n";
}

// The connection stays registered under its name even when opening fails, so the caller has to
// drop its copies and then call removeDatabase.
QSqlDatabase apriDestinazione(const DestinazioneDb& destinazione, const QString& nome) {
  QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
  const FbEsito e = ApriConnessione(c, destinazione);
  EXPECT_TRUE(e.ok) << e.messaggio.toStdString();
  return c;
}

int PortaChiusa() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  // The number is read while the port is still bound; the system picked it as free.
  return s.serverPort();  // closed again when s goes away
}

// The inner block destroys the connection object before removeDatabase, which would otherwise find
// the connection still in use.
QStringList impronta(const DestinazioneDb& d, const QString& nome) {
  QStringList righe;
  {
    QSqlDatabase c = test::apriDestinazione(d, nome);
    if (c.isOpen()) righe = CatalogoFb(c).Impronta();
    c.close();
  }
  QSqlDatabase::removeDatabase(nome);
  return righe;
}

// The lines only one side has, marked - (reference) and + (found); empty when they agree.
std::string differenze(const QStringList& trovate, const QStringList& riferimento) {
  // Lines are compared by presence only, so order and repetitions do not count. Reference A, B
  // against found B, C gives "- A" and then "+ C".
  QString d;
  for (const QString& r : riferimento)
    if (!trovate.contains(r)) d += "- " + r + '\n';
  for (const QString& r : trovate)
    if (!riferimento.contains(r)) d += "+ " + r + '\n';
  return d.toStdString();
}

}  // namespace orv::test
