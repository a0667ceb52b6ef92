#include "platform/ConnessioneFb.h"

#include <QFileInfo>
#include <QSqlError>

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

QString DestinazioneDb::server() const {
  if (embedded || host.isEmpty()) return {};
  return porta > 0 ? host + '/' + QString::number(porta) : host;
}

QString DestinazioneDb::nomeCompleto() const {
  const QString s = server();
  return s.isEmpty() ? percorso : s + ':' + percorso;
}

bool ProtocolloEmbedded(const QString& protocollo) {
  const QString p = protocollo.trimmed();
  return p.isEmpty() || p.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0;
}

DestinazioneDb DestinazioneDa(const ParametriDb& parametri) {
  DestinazioneDb d;
  d.embedded = ProtocolloEmbedded(parametri.valore(chiavidb::Protocol));
  d.percorso = parametri.valore(chiavidb::Database);
  d.utente = parametri.valore(chiavidb::UserName);
  d.password = parametri.valore(chiavidb::Password);
  d.creaDatabase = parametri.valore(chiavidb::CreateDatabase).compare("True", Qt::CaseInsensitive) == 0;
  if (!d.embedded) {
    const QString server = parametri.valore(chiavidb::Server);
    const int barra = server.indexOf('/');
    d.host = (barra < 0 ? server : server.left(barra)).trimmed();
    if (barra >= 0) {
      bool ok = false;
      const int porta = server.mid(barra + 1).trimmed().toInt(&ok);
      if (ok && porta > 0 && porta < 65536) d.porta = porta;
    }
    // A server protocol with no server at all still opens the file locally.
    if (d.host.isEmpty()) {
      d.embedded = true;
      d.porta = -1;
    }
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

// --- opening -----------------------------------------------------------------------------------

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
  FbEsito creazione;
  creazione.ok = true;
  if (d.creaDatabase && !(d.embedded && QFileInfo::exists(d.percorso)))
    creazione = FbClient::creaDatabase(d.nomeCompleto(), d.utente, d.password);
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
  // Still no file after a refused creation: the creation's words say why.
  if (!creazione.ok && e.tipo == FbEsito::Tipo::FileAssente) e.messaggio = creazione.messaggio;
  return e;
}

}  // namespace orv
