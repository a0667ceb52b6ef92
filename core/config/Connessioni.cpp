#include "core/config/Connessioni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QStandardPaths>

#include "core/config/Configurazione.h"
#include "core/util/PercorsiProcessi.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"

namespace orv {

// --- parameters ------------------------------------------------------------------------------

ParametriDb::ParametriDb(const QStringList& righe) {
  for (const QString& r : righe) aggiungiRiga(r);
}

int ParametriDb::posizione(const QString& chiave) const {
  const QString k = chiave.trimmed();
  for (int i = 0; i < righe_.size(); ++i)
    if (righe_[i].section('=', 0, 0).trimmed().compare(k, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString ParametriDb::valore(const QString& chiave) const {
  const int i = posizione(chiave);
  if (i < 0) return {};
  const QString& r = righe_[i];
  const int uguale = r.indexOf('=');
  return uguale < 0 ? QString() : r.mid(uguale + 1).trimmed();
}

void ParametriDb::imposta(const QString& chiave, const QString& valore) {
  const QString riga = chiave.trimmed() + '=' + valore;
  const int i = posizione(chiave);
  if (i < 0)
    righe_ << riga;
  else
    righe_[i] = riga;
}

void ParametriDb::rimuovi(const QString& chiave) {
  for (int i = posizione(chiave); i >= 0; i = posizione(chiave)) righe_.removeAt(i);
}

void ParametriDb::aggiungiRiga(const QString& riga) {
  const int uguale = riga.indexOf('=');
  if (uguale < 0)
    righe_ << riga.trimmed() + '=';
  else
    righe_ << riga.left(uguale).trimmed() + '=' + riga.mid(uguale + 1).trimmed();
}

// --- destination -------------------------------------------------------------------------------

namespace {

// The server as the Firebird client names it: "host" or "host/port".
QString nomeServer(const DestinazioneDb& d) {
  return d.porta > 0 ? d.host + '/' + QString::number(d.porta) : d.host;
}

}  // namespace

QString DestinazioneDb::nomeCompleto() const {
  return FbClient::nomeConnessione(nomeServer(*this), percorso, embedded || host.isEmpty());
}

bool ProtocolloEmbedded(const QString& protocollo) {
  const QString p = protocollo.trimmed();
  return p.isEmpty() || p.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0;
}

DestinazioneDb DestinazioneDa(const ParametriDb& parametri) {
  DestinazioneDb d;
  d.embedded = ProtocolloEmbedded(parametri.valore(cfg::Protocol));
  d.percorso = parametri.valore(cfg::Database);
  d.utente = parametri.valore(cfg::UserName);
  d.password = parametri.valore(cfg::Password);
  d.creaDatabase =
      parametri.valore(QStringLiteral("CreateDatabase")).compare("True", Qt::CaseInsensitive) == 0;
  if (!d.embedded) {
    const QString server = parametri.valore(cfg::Server);
    const int barra = server.indexOf('/');
    d.host = (barra < 0 ? server : server.left(barra)).trimmed();
    if (barra >= 0) {
      bool ok = false;
      const int porta = server.mid(barra + 1).trimmed().toInt(&ok);
      if (ok && porta > 0 && porta < 65536) d.porta = porta;
    }
    // A server protocol with no server at all still opens the file locally.
    if (d.host.isEmpty()) d.embedded = true;
  }
  return d;
}

DestinazioneDb DestinazioneDa(const QSqlDatabase& connessione) {
  DestinazioneDb d;
  d.host = connessione.hostName();
  d.embedded = d.host.isEmpty();
  d.porta = d.embedded ? -1 : connessione.port();
  d.percorso = connessione.databaseName();
  d.utente = connessione.userName();
  d.password = connessione.password();
  return d;
}

void ImpostaConnessione(QSqlDatabase& connessione, const DestinazioneDb& d) {
  connessione.setDatabaseName(d.percorso);
  connessione.setHostName(d.embedded ? QString() : d.host);
  connessione.setPort(d.embedded ? -1 : d.porta);
  connessione.setUserName(d.utente);
  connessione.setPassword(d.password);
  connessione.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
}

FbEsito ApriConnessione(QSqlDatabase& connessione, const DestinazioneDb& d) {
  if (connessione.isOpen()) connessione.close();
  ImpostaConnessione(connessione, d);
  // The engine refuses to create over an existing file anyway; checking first keeps a local
  // file that is not a database out of harm's way without relying on it.
  if (d.creaDatabase && !(d.embedded && QFileInfo::exists(d.percorso)))
    FbClient::creaDatabase(d.nomeCompleto(), d.utente, d.password);
  FbEsito e;
  if (connessione.open()) {
    e.ok = true;
    return e;
  }
  // QIBASE gives only the SQLCODE: ask the client library why.
  e = FbClient::provaConnessione(d.nomeCompleto(), d.utente, d.password);
  if (e.ok) {
    e.ok = false;
    e.tipo = FbEsito::Tipo::Altro;
    e.messaggio = connessione.lastError().text();
  }
  return e;
}

// --- ConnettiDatabase ----------------------------------------------------------------------------

namespace {

QString cartellaDi(const AmbienteConnessione& a) {
  return a.cartellaProgramma.isEmpty() ? cartellaProgramma() : a.cartellaProgramma;
}

int chiedi(const AmbienteConnessione& a, const QString& testo, int tipo, const QString& pulsanti) {
  if (a.messaggio) return a.messaggio(testo, tipo, pulsanti);
  return InterazioneAttiva().Messaggio(testo, tipo, pulsanti);
}

void scriviDefaultGenerale(const QString& file) {
  for (const auto& [chiave, valore] : cfg::DefaultConnessione)
    if (IniLeggiValore(file, cfg::Generale, chiave, QString()).isEmpty())
      IniScriviValore(file, cfg::Generale, chiave, valore);  // a read-only file: go on
}

struct StatoChiamata {
  int contatore = 0;
  QString setup;  // empty until a missing server was first seen in this call
};

// Thrown only for what ends the call (the setup program could not run).
void tentativo(QSqlDatabase& c, const ParametriDb& parametri, StatoChiamata& s,
               const AmbienteConnessione& a) {
  ++s.contatore;
  DestinazioneDb d = DestinazioneDa(parametri);
  const FbEsito e = ApriConnessione(c, d);
  if (a.dopoTentativo) a.dopoTentativo(s.contatore, e);
  if (e.ok) return;
  bool ancora = false;
  switch (e.tipo) {
    case FbEsito::Tipo::Rete:
      if (s.setup.isEmpty()) {
        s.setup = trovaFile(cartellaDi(a), IsWindows64() ? SetupFirebird64 : SetupFirebird32);
        if (QFileInfo(s.setup).isFile()) {
          const QString domanda = QStringLiteral("Il server database non è installato sulla macchina: \"") +
                                  parametri.valore(cfg::Server) + QStringLiteral("\".\r") +
                                  QStringLiteral("Vuoi installare il server database in locale?");
          if (chiedi(a, domanda, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante) {
            EseguiProcessoEAttendi('"' + s.setup + QStringLiteral("\" /VERYSILENT"));
            chiedi(a, QStringLiteral("Il server database è ora installato."), TMInformazione,
                   QStringLiteral("Ok"));
          }
          ancora = true;
        }
      }
      break;
    case FbEsito::Tipo::Login:
      break;
    default:  // a missing file and the like: try creating it, then plainly once more
      d.creaDatabase = true;
      ApriConnessione(c, d);
      if (!c.isOpen()) {
        d.creaDatabase = false;
        ApriConnessione(c, d);
      }
      ancora = !c.isOpen();
  }
  if (!c.isOpen() && ancora && s.contatore < TentativiPerChiamata)
    tentativo(c, parametri, s, a);
}

// False when no window could be shown.
bool mostraFinestraImpostazioni(const AmbienteConnessione& a, const QString& file,
                                const QString& sezione, const QString& fileDefault) {
  if (!a.mostraImpostazioni) return false;
  a.mostraImpostazioni(file, sezione, fileDefault);
  return true;
}

}  // namespace

ParametriDb CaricaParametriConnessione(const QString& file, const QString& fileDefault,
                                       const QString& sezioneBase, const QString& sezione,
                                       const AmbienteConnessione& ambiente, bool* sezioneNuova) {
  const QString cartella = cartellaDi(ambiente);
  scriviDefaultGenerale(file);
  QDir().mkpath(QDir(cartella).filePath(CartellaArchivio));

  QStringList righe;
  IniLeggiSezione(file, sezione, righe);
  const bool nuova = righe.isEmpty();
  if (nuova) {
    const QString database =
        sezioneBase.isEmpty()
            ? QDir(QDir(cartella).filePath(CartellaArchivio)).filePath(fileDefault)
            : PercorsoPadre(IniLeggiValore(file, sezioneBase, cfg::Database, QString())) +
                  fileDefault;
    IniScriviValore(file, sezione, cfg::Database, database);
    IniLeggiSezione(file, sezione, righe);
    if (righe.isEmpty()) righe << QString::fromLatin1(cfg::Database) + '=' + database;
  }
  if (sezioneNuova) *sezioneNuova = nuova;

  ParametriDb p(righe);
  const QString ripieghi[][2] = {{cfg::UserName, cfg::UtenteAmministratore},
                                 {cfg::Password, cfg::PasswordAmministratore},
                                 {cfg::Protocol, QStringLiteral("TCPIP")},
                                 {cfg::Server, QString()},
                                 {cfg::DriverID, QStringLiteral("IB")}};
  for (const auto& [chiave, ripiego] : ripieghi) {
    if (!p.valore(chiave).isEmpty()) continue;
    const QString fallback =
        IniLeggiValore(file, cfg::Generale, chiave,
                       chiave == QLatin1String(cfg::Server) ? PrimoIndirizzoIp() : ripiego);
    if (fallback.isEmpty())
      p.rimuovi(chiave);
    else
      p.imposta(chiave, fallback);
  }
  if (nuova) p.imposta(QStringLiteral("CreateDatabase"), QStringLiteral("True"));
  return p;
}

bool ConnettiDatabase(QSqlDatabase& connessione, const QString& fileConfigurazione,
                      bool soloLettura, const QString& fileDefault, const QString& sezioneBase,
                      const QString& sezione, const AmbienteConnessione& ambiente) {
  Q_UNUSED(soloLettura);
  try {
    if (!connessione.isValid()) return false;
    StatoChiamata stato;
    auto carica = [&] {
      if (connessione.isOpen()) connessione.close();
      return CaricaParametriConnessione(fileConfigurazione, fileDefault, sezioneBase, sezione,
                                        ambiente);
    };
    tentativo(connessione, carica(), stato, ambiente);
    if (connessione.isOpen()) return true;
    if (!mostraFinestraImpostazioni(ambiente, fileConfigurazione, sezione, fileDefault))
      return false;
    tentativo(connessione, carica(), stato, ambiente);
    return connessione.isOpen();
  } catch (...) {
    return false;
  }
}

QString PrimoIndirizzoIp() {
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
  return {};
}

// --- backup ------------------------------------------------------------------------------------

QString NomeFileBackup(const QString& database, const QDateTime& quando, const QString& cartella) {
  const int separatore = qMax(database.lastIndexOf('/'), database.lastIndexOf('\\'));
  const int punto = database.lastIndexOf('.');
  const QString senzaEstensione = punto > separatore ? database.left(punto) : database;
  const QString coda = '-' + quando.toString(QStringLiteral("yyyyMMddHHmmss")) +
                       QStringLiteral(".gbak");
  if (cartella.isEmpty()) return senzaEstensione + coda;
  return QDir(cartella).filePath(senzaEstensione.mid(separatore + 1) + coda);
}

EsitoBackup BackupDatabase(const DestinazioneDb& d, const QString& cartella,
                           const QDateTime& quando) {
  EsitoBackup r;
  r.file = NomeFileBackup(d.percorso, quando, cartella);
  QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
  if (gbak.isEmpty() && QFileInfo::exists(QStringLiteral("/usr/bin/gbak")))
    gbak = QStringLiteral("/usr/bin/gbak");
  if (gbak.isEmpty()) {
    r.errore = QStringLiteral("gbak non trovato");
    return r;
  }
  QStringList argomenti{QStringLiteral("-b"), QStringLiteral("-user"), d.utente};
  if (!d.embedded && !d.host.isEmpty())
    argomenti << QStringLiteral("-se") << nomeServer(d) + QStringLiteral(":service_mgr");
  argomenti << d.percorso << r.file;
  const bool cerano = QFileInfo::exists(r.file);
  QProcess p;
  // Only this user can read a process's environment; anyone can read its command line.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ISC_USER"), d.utente);
  env.insert(QStringLiteral("ISC_PASSWORD"), d.password);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(gbak, argomenti);
  if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) {
    r.errore = p.errorString();
    return r;
  }
  r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!r.ok) {
    r.errore = QString::fromLocal8Bit(p.readAll()).trimmed();
    // A half-written copy must not pass for a backup later.
    if (!cerano && QFileInfo::exists(r.file)) QFile::remove(r.file);
  }
  return r;
}

EsitoBackup BackupDatabase(const QSqlDatabase& connessione, const QString& cartella,
                           const QDateTime& quando) {
  return BackupDatabase(DestinazioneDa(connessione), cartella, quando);
}

}  // namespace orv
