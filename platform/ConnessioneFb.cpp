#include "platform/ConnessioneFb.h"

#include "platform/BlocchiMotore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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
  bool numero = false;
  const int attesa = parametri.valore(chiavidb::AttesaConnessione).toInt(&numero);
  if (numero && attesa > 0) d.attesaConnessioneS = attesa;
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

// --- creation ----------------------------------------------------------------------------------

namespace {

// ".<file>.<host>.<pid>.nuovo" beside the file: the host and process tell a later creation
// whether its maker is gone.
QString prefissoTemporaneo(const QFileInfo& file) {
  QString host = QHostInfo::localHostName();
  host.replace('.', '_');
  return '.' + file.fileName() + '.' + host + '.';
}

// Files of creations cut short by a process of this host that no longer runs.
void rimuoviAvanzi(const QFileInfo& file) {
  const QString prefisso = prefissoTemporaneo(file);
  const QDir cartella = file.absoluteDir();
  const QStringList trovati =
      cartella.entryList({prefisso + "*.nuovo"}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& nome : trovati) {
    bool ok = false;
    const qint64 pid = nome.mid(prefisso.size()).section('.', 0, 0).toLongLong(&ok);
    if (!ok || pid <= 0 || pid == qint64(getpid())) continue;
    if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    QFile::remove(cartella.filePath(nome));
  }
}

// The engine must see the file complete: it opens, and with its character set.
FbEsito verificaCreato(const DestinazioneDb& d) {
  FbEsito e;
  const QString nome = "orv_verifica_" + QUuid::createUuid().toString(QUuid::Id128);
  {
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
    ImpostaConnessione(c, d);
    if (!c.open()) {
      e = FbClient::provaConnessione(d.nomeCompleto(), d.utente, d.password);
      e.ok = false;
      if (e.messaggio.isEmpty()) e.messaggio = c.lastError().text();
    } else {
      QSqlQuery q(c);
      if (q.exec(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE")) && q.next() &&
          q.value(0).toString().trimmed() == QLatin1String("UTF8")) {
        e.ok = true;
      } else {
        e.tipo = FbEsito::Tipo::FileNonValido;
        e.messaggio = q.lastError().isValid()
                          ? q.lastError().text()
                          : QStringLiteral("il database creato non ha il set di caratteri UTF8");
      }
      q = QSqlQuery();
      c.close();
    }
  }
  QSqlDatabase::removeDatabase(nome);
  return e;
}

// Renames without ever replacing: false with EEXIST when the destination is there.
bool rinominaSenzaSostituire(const QByteArray& da, const QByteArray& a) {
  if (renameat2(AT_FDCWD, da.constData(), AT_FDCWD, a.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails as well on an existing name.
  if (link(da.constData(), a.constData()) == 0) {
    unlink(da.constData());
    return true;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
  if (access(a.constData(), F_OK) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(da.constData(), a.constData()) == 0;
}

void sincronizzaCartella(const QString& cartella) {
  const int fd = open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

FbEsito esistente(const QString& percorso) {
  FbEsito e;
  e.tipo = FbEsito::Tipo::FileEsistente;
  e.messaggio = QStringLiteral("Il database %1 esiste già.").arg(percorso);
  return e;
}

// A server makes the file under its own name. Of two desks creating one database at once, the
// later one is refused while the first one's creation runs ("object DATABASE is in use"): it
// waits for that file to open, and opens it as one made by another program.
FbEsito creaSuServer(const DestinazioneDb& d, int dimensionePagina) {
  const FbEsito e = FbClient::creaDatabase(d.nomeCompleto(), d.utente, d.password, dimensionePagina);
  if (e.ok || e.tipo != FbEsito::Tipo::Altro) return e;
  const QDeadlineTimer scadenza(AttesaCreazioneAltruiMs);
  do {
    const FbEsito prova =
        FbClient::provaConnessione(d.nomeCompleto(), d.utente, d.password, d.attesaConnessioneS);
    if (prova.ok) return esistente(d.percorso);
    if (prova.tipo == FbEsito::Tipo::Login || prova.tipo == FbEsito::Tipo::Rete) return prova;
    QThread::msleep(200);
  } while (!scadenza.hasExpired());
  return e;
}

}  // namespace

FbEsito CreaDatabase(const DestinazioneDb& d, int dimensionePagina) {
  if (!d.embedded) return creaSuServer(d, dimensionePagina);
  const QFileInfo file(d.percorso);
  if (file.exists()) return esistente(d.percorso);
  if (!file.absoluteDir().exists()) {
    FbEsito e;
    e.tipo = FbEsito::Tipo::FileAssente;
    e.messaggio = QStringLiteral("La cartella %1 non esiste.").arg(file.absolutePath());
    return e;
  }
  rimuoviAvanzi(file);
  DestinazioneDb temporanea = d;
  temporanea.percorso = file.absoluteDir().filePath(prefissoTemporaneo(file) +
                                                    QString::number(getpid()) + ".nuovo");
  QFile::remove(temporanea.percorso);
  FbEsito e = FbClient::creaDatabase(temporanea.percorso, d.utente, d.password, dimensionePagina);
  if (e.ok) e = verificaCreato(temporanea);
  if (!e.ok) {
    QFile::remove(temporanea.percorso);
    return e;
  }
  if (!rinominaSenzaSostituire(QFile::encodeName(temporanea.percorso),
                               QFile::encodeName(file.absoluteFilePath()))) {
    const int errore = errno;
    QFile::remove(temporanea.percorso);
    if (errore == EEXIST) return esistente(d.percorso);
    FbEsito r;
    r.tipo = FbEsito::Tipo::Altro;
    r.messaggio = QStringLiteral("Impossibile mettere al suo posto il database %1: %2")
                      .arg(d.percorso, QString::fromLocal8Bit(strerror(errore)));
    return r;
  }
  sincronizzaCartella(file.absolutePath());
  return e;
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

namespace {

FbEsito apriConnessioneUnaVolta(QSqlDatabase& connessione, const DestinazioneDb& d);

enum class SetCaratteri { Utf8, NoneVuoto, NoneConDati, AltriCollegati };

// A database without UTF8 as its default (a server's creation cut short sets it last) is told
// apart by whether any table of its own holds a row; the lock tables' rows are no data.
SetCaratteri setCaratteri(const QSqlDatabase& c, QString* tabellaConDati) {
  QSqlQuery q(c);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT TRIM(COALESCE(RDB$CHARACTER_SET_NAME, 'NONE')) FROM "
                             "RDB$DATABASE")) ||
      !q.next() || q.value(0).toString() != QLatin1String("NONE"))
    return SetCaratteri::Utf8;
  QStringList tabelle;
  if (q.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                            "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL")))
    while (q.next()) tabelle << q.value(0).toString();
  for (const QString& t : tabelle) {
    if (t.endsWith(QLatin1String("_BLOCCO"))) continue;
    QString nome = t;
    nome.replace('"', QLatin1String("\"\""));
    // A table that cannot be read counts as one holding data: nothing is dropped on a guess.
    if (!q.exec(QStringLiteral("SELECT FIRST 1 1 FROM \"%1\"").arg(nome)) || q.next()) {
      *tabellaConDati = t;
      return SetCaratteri::NoneConDati;
    }
  }
  if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                             "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")) ||
      !q.next() || q.value(0).toInt() > 0)
    return SetCaratteri::AltriCollegati;
  return SetCaratteri::NoneVuoto;
}

FbEsito setCaratteriNone(const QString& percorso, const QString& perche) {
  FbEsito e;
  e.tipo = FbEsito::Tipo::FileNonValido;
  e.messaggio = QStringLiteral("Il database %1 non ha il set di caratteri UTF8 (ha NONE) %2: "
                               "non viene usato né modificato.")
                    .arg(percorso, perche);
  return e;
}

}  // namespace

FbEsito ApriConnessione(QSqlDatabase& connessione, const DestinazioneDb& d) {
  // Opened with UTF8 as its default character set. An empty database without it is made again
  // (once: another desk may be making it, and is waited for); one holding data is refused.
  const QDeadlineTimer altrui(AttesaCreazioneAltruiMs);
  bool rifatto = false;
  for (;;) {
    FbEsito e = apriConnessioneUnaVolta(connessione, d);
    if (!e.ok) return e;
    QString tabella;
    const SetCaratteri sc = setCaratteri(connessione, &tabella);
    if (sc == SetCaratteri::Utf8) return e;
    connessione.close();
    if (sc == SetCaratteri::NoneConDati)
      return setCaratteriNone(d.percorso,
                              QStringLiteral("e contiene dati (tabella %1)").arg(tabella));
    if (rifatto || (sc == SetCaratteri::AltriCollegati && altrui.hasExpired()))
      return setCaratteriNone(d.percorso, QStringLiteral("e altri programmi lo stanno usando"));
    if (sc == SetCaratteri::AltriCollegati) {
      QThread::msleep(200);
      continue;
    }
    const FbEsito via = FbClient::cancellaDatabase(d.nomeCompleto(), d.utente, d.password);
    if (!via.ok) return setCaratteriNone(d.percorso, QStringLiteral("e non si cancella: ") + via.messaggio);
    rifatto = true;
    const FbEsito creato = CreaDatabase(d);
    if (!creato.ok && creato.tipo != FbEsito::Tipo::FileEsistente) return creato;
  }
}

namespace {

// An embedded attach waits for ever on a mutex of the lock folder's shared memory held by a
// process stopped or killed inside the engine: one attach of ours goes first, bounded in time.
// When nobody else uses the folder its holder is dead: its files are cleared once and the
// attach tried again (an attach of this process already waiting on them may not recover).
FbEsito attaccoEmbeddedEntro(const DestinazioneDb& d) {
  FbEsito e = FbClient::provaConnessioneEntro(d.percorso, d.utente, d.password, d.attesaConnessioneS);
  if (e.tipo != FbEsito::Tipo::Bloccato) return e;
  const QString cartella = CartellaBlocchiMotore();
  QStringList altri = UtilizzatoriCartellaBlocchi(cartella);
  bool rimossi = false;
  if (altri.isEmpty()) {
    const QStringList tolti = RimuoviBlocchiAbbandonati(cartella);
    if (!tolti.isEmpty()) {
      rimossi = true;
      std::fprintf(stderr,
                   "Il motore non rispondeva all'apertura di %s e nessun altro programma usava la "
                   "cartella dei blocchi %s: cancellati i file rimasti (%s), nuovo tentativo.\n",
                   qPrintable(d.percorso), qPrintable(cartella), qPrintable(tolti.join(", ")));
      std::fflush(stderr);
      e = FbClient::provaConnessioneEntro(d.percorso, d.utente, d.password, d.attesaConnessioneS);
      if (e.tipo != FbEsito::Tipo::Bloccato) return e;
      altri = UtilizzatoriCartellaBlocchi(cartella);
    }
  }
  QString testo = QStringLiteral("Il database %1 non ha risposto entro %2 secondi: il motore "
                                 "aspetta un blocco della cartella %3, tenuto da un programma "
                                 "fermo o terminato mentre la usava. ")
                      .arg(d.percorso)
                      .arg(d.attesaConnessioneS)
                      .arg(cartella);
  if (!altri.isEmpty())
    testo += QStringLiteral("La usano i processi %1: chiuderli (se non rispondono, terminarli) "
                            "e riprovare.")
                 .arg(altri.join(", "));
  else if (rimossi)
    testo += QStringLiteral("Nessun altro programma la usa e i file rimasti sono stati "
                            "cancellati: chiudere questo programma e riavviarlo.");
  else
    testo += QStringLiteral("Nessun altro programma la usa: chiudere questo programma, "
                            "cancellare i file della cartella e riavviarlo.");
  e.messaggio = testo;
  return e;
}

FbEsito apriConnessioneUnaVolta(QSqlDatabase& connessione, const DestinazioneDb& d) {
  if (connessione.isOpen()) connessione.close();
  ImpostaConnessione(connessione, d);
  FbEsito creazione;
  creazione.ok = true;
  if (!d.embedded) {
    // One attach of ours first, bounded in time: a refused login is tried once (a server holds
    // back repeated failures), a missing or hung server ends in its own words, and the opening
    // proper below is not left waiting on it.
    FbEsito prova = FbClient::provaConnessione(d.nomeCompleto(), d.utente, d.password,
                                               d.attesaConnessioneS);
    if (!prova.ok && !(d.creaDatabase && prova.tipo == FbEsito::Tipo::FileAssente)) return prova;
    if (!prova.ok) {
      creazione = CreaDatabase(d);
      // Made meanwhile by another desk: opened like any existing database.
      if (creazione.tipo == FbEsito::Tipo::FileEsistente) creazione.ok = true;
      if (!creazione.ok) return creazione;
    }
  } else if (d.creaDatabase && !QFileInfo::exists(d.percorso)) {
    // The engine refuses to create over an existing file anyway; checking first keeps a local
    // file that is not a database out of harm's way without relying on it.
    creazione = CreaDatabase(d);
    if (creazione.tipo == FbEsito::Tipo::FileEsistente) creazione.ok = true;
  }
  if (d.embedded) {
    // Any other failure is the opening's own, classified below.
    const FbEsito libero = attaccoEmbeddedEntro(d);
    if (libero.tipo == FbEsito::Tipo::Bloccato) return libero;
  }
  FbEsito e;
  if (connessione.open()) {
    e.ok = true;
    return e;
  }
  // QIBASE gives only the SQLCODE: ask the client library why.
  e = FbClient::provaConnessione(d.nomeCompleto(), d.utente, d.password, d.attesaConnessioneS);
  if (e.ok) {
    e.ok = false;
    e.tipo = FbEsito::Tipo::Altro;
    e.messaggio = connessione.lastError().text();
  }
  // Still no file after a refused creation: the creation's words say why.
  if (!creazione.ok && e.tipo == FbEsito::Tipo::FileAssente) e.messaggio = creazione.messaggio;
  return e;
}

}  // namespace

}  // namespace orv
