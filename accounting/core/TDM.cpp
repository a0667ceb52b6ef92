/*
 * Opens the accounting connection, brings its structure up to date, loads and saves the settings
 * text, computes account totals and runs backup and restore through gbak. AfterCreate is the
 * start-up path: connect, upgrade, then read the settings. The methods share one named connection,
 * the parameters read by ConnettiDB, and motivo_, where backup and restore leave the reason of a
 * failure for the message shown to the user. Restore proves the backup in a separate database,
 * closes the live connection, replaces the database and reopens it. Whatever closes the connection
 * calls ChiudiLetture or RilasciaGiornale first, so that no prepared read outlives it.
 */
#include "accounting/core/TDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>
#include <QUuid>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/Restructure.h"
#include "accounting/core/Totali.h"
#include "core/config/Configurazione.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/ConnessioneFb.h"
#include "platform/FbClient.h"
#include "platform/IstruzioniFb.h"
#include "platform/Gbak.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

namespace {

// MATCHING (ID) makes one statement serve both cases: the first save inserts the row, later ones
// overwrite it.
constexpr char kSqlSalvaIni[] =
    "update or insert into Ini (ID, INI) VALUES (:pID, :pINI) MATCHING (ID)";

// The totals TOTALIZZA left in PDC, read on the transaction that computed them.
std::function<void(const QSqlDatabase&)> leggiTotali(TotaliConti& totali) {
  // The lambda holds totali by reference, so it may run only while the caller's hash is alive, as
  // it is during TotalizzaELeggi. A retry may run it again; insert replaces the figures of an
  // account already present instead of adding to them.
  return [&totali](const QSqlDatabase& db) {
    QSqlQuery q = ApriContabile(db, "SELECT CSP, TOTDARE, TOTAVERE FROM PDC");
    while (q.next())
      totali.insert(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble()});
  };
}

}  // namespace

// Registers the connection without opening it; that is left to ConnettiDB. The random part of the
// name lets several TDM objects live in one process without taking over each other's connection,
// since Qt replaces a connection registered again under the same name.
TDM::TDM(const QString& cartellaProgramma, QObject* parent)
    : QObject(parent),
      cartella_(cartellaProgramma.isEmpty() ? orv::cartellaProgramma() : cartellaProgramma),
      nomeConnessione_("ludrafin_" + QUuid::createUuid().toString(QUuid::Id128)) {
  // The default range is the whole current calendar year, both ends included.
  const int anno = QDate::currentDate().year();
  DaData = QDate(anno, 1, 1);
  AData = QDate(anno, 12, 31);
  // Each row gives source, target, CAMBIOM, CAMBIOD and PRECISIONE. The fixed rate of 1936.27 lire
  // to the euro stands in CAMBIOD for LIT to EUR and in CAMBIOM for EUR to LIT. Precision follows
  // the target: 0 decimals for lire, 2 for euro. The same-currency rows keep rate 1, so such a
  // pair is found like the others.
  valute_ = {{"LIT", "LIT", 1, 1, 0},
             {"LIT", "EUR", 1, 1936.27, 2},
             {"EUR", "EUR", 1, 1, 2},
             {"EUR", "LIT", 1936.27, 1, 0}};
  QSqlDatabase::addDatabase("QIBASE", nomeConnessione_);
  // The search on the PATH comes first; the fixed path is a fallback whose existence is not tested
  // here.
  Gbak = QStandardPaths::findExecutable("gbak");
  if (Gbak.isEmpty()) Gbak = QStringLiteral("/usr/bin/gbak");
}

// The order matters: the journal's datasets go first, then the settings are saved while the
// connection is still open, then it closes. An ErroreDatabase is caught because an exception
// leaving a destructor would end the program.
TDM::~TDM() {
  RilasciaGiornale();
  {
    // The inner block destroys this handle before removeDatabase, which Qt requires: a connection
    // still referenced by a QSqlDatabase object is reported as in use and its queries stop
    // working.
    QSqlDatabase db = Conn();
    if (db.isOpen()) {
      try {
        SaveIniFile();
      } catch (const ErroreDatabase&) {
        // Nothing more can be done at the end of the run: the settings stay as last saved.
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(nomeConnessione_);
}

// The false argument stops Qt from opening a closed connection as a side effect, so Connesso can
// ask for the state without changing it. The returned object is a handle to the same shared
// connection, not a new one.
QSqlDatabase TDM::Conn() const { return QSqlDatabase::database(nomeConnessione_, false); }

bool TDM::Connesso() const { return Conn().isOpen(); }

QString TDM::FileConfigurazione() const { return trovaFile(cartella_, cfg::FileConfigurazione); }

// Also serves to reconnect. A missing configuration file returns before anything is touched, so a
// connection already open stays open; past that test the old one is closed, even if the new
// parameters then cannot be read. In both cases motivoConnessione_ stays empty, and it is filled
// only when the engine refuses the connection.
bool TDM::ConnettiDB(const QString& file_conf) {
  motivoConnessione_.clear();
  if (!QFileInfo::exists(file_conf)) return false;
  QSqlDatabase db = Conn();
  ChiudiLetture();
  if (db.isOpen()) db.close();
  if (!LeggiParametriLudrafin(file_conf, &parametri_)) return false;
  const FbEsito e = ApriConnessioneLudrafin(db, parametri_);
  motivoConnessione_ = e.ok ? QString() : e.messaggio;
  return e.ok && db.isOpen();
}

void TDM::AfterCreate() {
  // The engine's words, when there are any, follow the general message after a carriage return,
  // the line separator used in the messages of this class.
  if (!ConnettiDB(FileConfigurazione())) {
    const QString messaggio = QStringLiteral("Impossibile aprire il database LUDRAFIN.");
    throw ErroreAvvio((motivoConnessione_.isEmpty() ? messaggio
                                                    : messaggio + '\r' + motivoConnessione_)
                          .toStdString());
  }
  // The structure before the settings: they live in one of its tables, which a file made by
  // another program may still lack.
  Restructure();
  LoadIniFile();
}

void TDM::Restructure() {
  // Statements kept prepared would hold the tables the upgrade alters.
  ChiudiLetture();
  // The namespace is spelled out because inside TDM the bare name Restructure means this method,
  // not the upgrade class. What Esegui throws passes on to the caller, while a step that failed
  // without throwing is read from errore() and only warned about, so start-up continues.
  contabilita::Restructure r(Conn(), cartella_);
  r.Esegui();
  erroreAggiornamento_ = r.errore();
  if (!erroreAggiornamento_.isEmpty())
    InterazioneAttiva().Avviso(QStringLiteral("Aggiornamento del database non completato: "
                                              "sarà ripetuto al prossimo avvio.\r") +
                               erroreAggiornamento_);
}

// Replaces the whole text held in memory, so changes written since the last SaveIniFile are lost.
// A NULL gives empty settings, and reads then return their defaults.
void TDM::LoadIniFile() {
  const QVariant v = ValoreContabile(Conn(), "SELECT INI FROM INI WHERE ID = 1");
  ini_.impostaTesto(v.isNull() ? QString() : v.toString());
}

void TDM::SaveIniFile() {
  QSqlQuery q(Conn());
  if (!q.prepare(kSqlSalvaIni)) throw ErroreDatabase(TestoErrore(q.lastError()));
  q.bindValue(":pID", 1);
  q.bindValue(":pINI", ini_.testo());
  if (!q.exec()) throw ErroreDatabase(TestoErrore(q.lastError()));
}

QString TDM::ReadStringIniFile(const QString& sezione, const QString& chiave,
                               const QString& predefinito) const {
  return ini_.leggi(sezione, chiave, predefinito);
}

// Changes the text in memory only; it reaches the database with the next SaveIniFile, at the
// latest the one in the destructor if the connection is open.
void TDM::WriteStringIniFile(const QString& sezione, const QString& chiave, const QString& valore) {
  ini_.scrivi(sezione, chiave, valore);
}

void TDM::ExecSql(const QString& sql, const QVariantList& valori) {
  EseguiContabile(Conn(), sql, valori);
}

QSqlQuery TDM::OpenSql(const QString& sql, const QVariantList& valori) {
  return ApriContabile(Conn(), sql, valori);
}

// Makes at most three attempts, numbered 0 to 2, each in a new transaction. Since leggi can run
// once per attempt, it must bear being repeated. A failed commit is turned into ErroreDatabase so
// that it goes through the same retry test as a failed statement.
void TDM::TotalizzaELeggi(int tipo, const QString& daData, const QString& aData,
                          const std::function<void(const QSqlDatabase&)>& leggi) {
  QSqlDatabase db = Conn();
  for (int tentativo = 0;; ++tentativo) {
    // Inside the caller's transaction, that one holds both steps.
    TransazioneFb transazione(db);
    try {
      EseguiContabile(db, "EXECUTE PROCEDURE TOTALIZZA(?, ?, ?)", {tipo, daData, aData});
      if (leggi) leggi(db);
      if (QString motivo; !transazione.conferma(&motivo)) throw ErroreDatabase(motivo);
      return;
    } catch (const ErroreDatabase& e) {
      // When the transaction belongs to the caller, the error goes straight up: rolling back or
      // repeating here would touch work that the caller started and must decide about.
      if (!transazione.propria()) throw;
      transazione.annulla();
      // Another desk totalled at the same moment: once it has finished, ours runs again.
      if (tentativo >= 2 || !EConflitto(e.testo())) throw;
    }
  }
}

TotaliConti TDM::_Totalizza(int Tipo, const QDate& _DaData, const QDate& _AData) {
  TotaliConti totali;
  TotalizzaELeggi(Tipo, TestoDataTotalizza(_DaData), TestoDataTotalizza(_AData),
                  leggiTotali(totali));
  return totali;
}

TotaliConti TDM::Totalizza(const QString& EAnno, const QString& EM1, const QString& EM2) {
  const auto [da, a] = PeriodoTotalizza(EAnno, EM1, EM2);
  TotaliConti totali;
  TotalizzaELeggi(0, da, a, leggiTotali(totali));
  return totali;
}

// A year other than 0 in Anno takes precedence over the typed EAnno; 0 falls back to it. The
// months always come from EM1 and EM2. This variant passes type 1 to TOTALIZZA where Totalizza
// passes 0.
TotaliConti TDM::Totalizza1(int Anno, const QString& EAnno, const QString& EM1, const QString& EM2) {
  const auto [da, a] = PeriodoTotalizza(Anno == 0 ? EAnno : QString::number(Anno), EM1, EM2);
  TotaliConti totali;
  TotalizzaELeggi(1, da, a, leggiTotali(totali));
  return totali;
}

// Puts a 14-digit time stamp, year first, in place of the extension: /dati/LUDRAFIN.FDB becomes
// /dati/LUDRAFIN- followed by the digits and .gbak. For one database path the alphabetical order
// of the names is therefore their order in time, which UltimoBackup relies on.
QString TDM::NomeFileBackup(const QDateTime& quando) const {
  QString db = parametri_.valore(cfg::Database);
  const int sep = std::max(db.lastIndexOf('/'), db.lastIndexOf('\\'));
  const int punto = db.lastIndexOf('.');
  // A dot counts as the start of an extension only after the last separator: in /dati.v2/LUDRAFIN
  // the dot belongs to the folder and nothing is cut. With neither dot nor separator both
  // positions are -1 and the name also stays whole.
  if (punto > sep) db.truncate(punto);
  return db + '-' + quando.toString("yyyyMMddhhmmss") + ".gbak";
}

// Common path to gbak for backup and restore. It overwrites motivo_ only on failure, so callers
// that add text do so after the call. gbakDopoSegnale_ is set on every run, successful or not, and
// tells a stop by signal from a fault of the backup file.
bool TDM::eseguiGbak(const QStringList& argomenti) {
  RichiestaGbak r;
  r.argomenti = argomenti;
  const QString utente = parametri_.valore(cfg::UserName);
  r.utente = utente.isEmpty() ? QString::fromLatin1(cfg::UtenteAmministratore) : utente;
  r.password = parametri_.valore(cfg::Password);
  r.server = DestinazioneDa(parametri_).server();
  r.programma = Gbak;
  const EsitoGbak e = EseguiGbak(r);
  gbakDopoSegnale_ = e.segnaleDurante || e.motivo == EsitoGbak::Motivo::Interrotto;
  if (!e.ok) motivo_ = e.errore;
  return e.ok;
}

namespace {

// What every accounting archive holds from its first start on.
constexpr const char* kTabelleContabili[] = {"VERSIONE", "REGISTRAZIONI", "FATT", "PDC",
                                             "IVA", "TUTTECAUSALI", "CAUSALE"};

constexpr char kDatabaseIntatto[] = "Il database attuale non è stato modificato.";

}  // namespace

// Opens the restored database on a temporary connection and checks in order that it opens, is
// online, has the expected tables and holds a version of at least 1. Missing tables or no version
// mark the backup as foreign (backupEstraneo_); other failures mark it unreadable. The two flags
// lead to different messages, and Restore clears both before it starts.
bool TDM::ripristinatoContabile(const QString& file) {
  DestinazioneDb d = DestinazioneDa(parametri_);
  d.percorso = file;
  if (d.utente.isEmpty()) d.utente = QString::fromLatin1(cfg::UtenteAmministratore);
  const QString nome = QStringLiteral("verifica_ripristino_") + QUuid::createUuid().toString(QUuid::Id128);
  QString perche;
  {
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
    const FbEsito aperto = ApriConnessione(c, d);
    QVariant v;
    QString errore;
    if (!aperto.ok) {
      perche = QStringLiteral("Il database ripristinato non si apre: ") + aperto.messaggio;
    } else if (!PrimoValore(c, "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE", {}, &v, &errore)) {
      perche = errore;
    } else if (v.toInt() != 0) {
      // gbak brings the database online as its very last step.
      perche = QStringLiteral("Il ripristino non è arrivato alla fine: il database ripristinato "
                              "non è in linea.");
    } else {
      QStringList mancanti;
      for (const char* t : kTabelleContabili) {
        QVariant n;
        // A failed read stops the loop with its own reason, so an incomplete list of missing
        // tables is not taken as proof that the backup is foreign.
        if (!PrimoValore(c, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?",
                         {QString::fromLatin1(t)}, &n, &errore)) {
          perche = errore;
          break;
        }
        if (n.toInt() == 0) mancanti << QString::fromLatin1(t);
      }
      if (perche.isEmpty() && !mancanti.isEmpty()) {
        backupEstraneo_ = true;
        perche = QStringLiteral("Il salvataggio non è di un archivio della contabilità: mancano "
                                "le tabelle %1.")
                     .arg(mancanti.join(QStringLiteral(", ")));
      } else if (perche.isEmpty()) {
        QVariant versione;
        if (!PrimoValore(c, "SELECT MAX(VERSIONE) FROM VERSIONE", {}, &versione, &errore)) {
          perche = errore;
        } else if (versione.isNull() || versione.toInt() < 1) {
          backupEstraneo_ = true;
          perche = QStringLiteral("Il salvataggio non è di un archivio della contabilità: la "
                                  "tabella VERSIONE non ha la versione dell'archivio.");
        }
      }
    }
    // Closing, and leaving the block that holds c and its query results, comes before
    // removeDatabase; it also frees the file, which the caller is about to rename or delete.
    c.close();
  }
  QSqlDatabase::removeDatabase(nome);
  if (perche.isEmpty()) return true;
  if (!backupEstraneo_) backupIlleggibile_ = true;
  motivo_ = perche;
  return false;
}

// Has effects besides its answer: when a stop was requested it sets ripristinoInterrotto_ and
// overwrites motivo_. It is called at the last points where giving up still leaves the current
// database untouched.
bool TDM::interrottoPrimaDiSostituire() {
  if (!ArrestoSuSegnale::Richiesto()) return false;
  ripristinoInterrotto_ = true;
  motivo_ = QStringLiteral("Ripristino %1.").arg(ArrestoSuSegnale::Descrizione());
  return true;
}

bool TDM::Backup() {
  motivo_.clear();
  if (!Connesso()) {
    motivo_ = QStringLiteral("Il database non è aperto.");
    return false;
  }
  ultimoFileBackup_ = NomeFileBackup(QDateTime::currentDateTime());
  // The name must fit BACKUP.NOME, or the file could never be found again.
  if (ultimoFileBackup_.size() > LunghezzaNomeBackup) {
    motivo_ = QStringLiteral("Il percorso del salvataggio supera i %1 caratteri: %2")
                  .arg(LunghezzaNomeBackup)
                  .arg(ultimoFileBackup_);
    return false;
  }
  const bool locale = DestinazioneDa(parametri_).embedded;
  // Remembers whether a file of that name was there before gbak ran, so that the clean-up after a
  // failure removes only a file this run created. On a server the path is not on this machine and
  // nothing is deleted.
  const bool cera = locale && QFileInfo::exists(ultimoFileBackup_);
  if (!eseguiGbak({"-b", parametri_.valore(cfg::Database), ultimoFileBackup_})) {
    // A half-written copy must never pass for a backup.
    if (locale && !cera) QFile::remove(ultimoFileBackup_);
    return false;
  }
  // Only a finished backup is recorded, so a restore never picks a broken file.
  try {
    ExecSql("INSERT INTO BACKUP (NOME) VALUES (?)", {ultimoFileBackup_});
  } catch (const ErroreDatabase& e) {
    motivo_ = e.testo();
    return false;
  }
  return true;
}

QString TDM::UltimoBackup() const {
  if (!Connesso()) return QString();
  const bool locale = DestinazioneDa(parametri_).embedded;
  try {
    // Descending names put the latest time stamp first. Blank names and, for a local database,
    // files no longer on disk are skipped, so an older backup can be the answer. A failed query
    // gives the same empty result as having no backup.
    QSqlQuery q = ApriContabile(Conn(), "SELECT NOME FROM BACKUP ORDER BY NOME DESC");
    while (q.next()) {
      const QString nome = q.value(0).toString().trimmed();
      if (nome.isEmpty()) continue;
      // A server's files cannot be looked at from here; the restore itself tells.
      if (!locale || QFileInfo(nome).isFile()) return nome;
    }
  } catch (const ErroreDatabase&) {
  }
  return QString();
}

// Leaves out this connection and the engine's own attachments, so 0 means that nobody else is
// connected. A failed count gives nullopt, which callers treat as a refusal and not as 0.
std::optional<int> TDM::altreConnessioni() {
  try {
    return ValoreContabile(Conn(),
                           "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                           "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")
        .toInt();
  } catch (const ErroreDatabase& e) {
    motivo_ = QStringLiteral("Impossibile sapere se altri programmi usano il database: ") + e.testo();
    return std::nullopt;
  }
}

// Success means that the connection is open. If only the settings cannot be read, the ones already
// in memory stay in use and the result is still true.
bool TDM::riapri() {
  QSqlDatabase db = Conn();
  if (!ApriConnessioneLudrafin(db, parametri_).ok) return false;
  try {
    LoadIniFile();
  } catch (const ErroreDatabase&) {
  }
  return true;
}

// On a server the files are the server's: the restore goes to the new name first, which proves
// the backup complete and of an accounting archive; only then is the database replaced from
// it, and the new file dropped. A signal meanwhile lets the server's work end (it would go on
// without us), then stops before the database is touched, or says that the restore is done.
bool TDM::ripristinaSuServer(const QString& backup, const QString& database, const QString& nuovo) {
  const DestinazioneDb d = DestinazioneDa(parametri_);
  DestinazioneDb copia = d;
  copia.percorso = nuovo;
  const QString utente = d.utente.isEmpty() ? QString::fromLatin1(cfg::UtenteAmministratore) : d.utente;
  auto lasciaIntatto = [&] {
    // The trial database lies on the server's disk, so it is dropped through the client library
    // with the server's credentials; QFile would look on this machine.
    FbClient::cancellaDatabase(copia.nomeCompleto(), utente, d.password);
    motivo_ += '\r' + QString::fromUtf8(kDatabaseIntatto);
    return false;
  };
  // The -rep switch lets gbak overwrite a trial database left by an earlier run, which cannot be
  // deleted from here as a local file.
  if (!eseguiGbak({"-rep", backup, nuovo})) {
    if (gbakDopoSegnale_ && interrottoPrimaDiSostituire()) return lasciaIntatto();
    backupIlleggibile_ = true;
    // The path is the server's own: say so, the desk's disk plays no part.
    motivo_ = QStringLiteral("Il file %1 è cercato sul server %2.\r").arg(backup, d.server()) + motivo_;
    return lasciaIntatto();
  }
  // The check comes first and short-circuits, so a bad backup keeps its own reason even if a
  // signal arrived as well.
  if (!ripristinatoContabile(nuovo) || interrottoPrimaDiSostituire()) return lasciaIntatto();
  if (Connesso()) {
    const std::optional<int> altre = altreConnessioni();
    // An unknown count refuses the restore too, and then motivo_ already holds the reason given by
    // altreConnessioni.
    if (!altre || *altre > 0) {
      if (altre) motivo_ = QStringLiteral("Altri programmi sono collegati al database.");
      FbClient::cancellaDatabase(copia.nomeCompleto(), utente, d.password);
      return false;
    }
  }
  ChiudiLetture();
  Conn().close();
  // From here the database itself is overwritten by a second run from the same backup. If that run
  // or its check fails, the trial database is kept on purpose and its path is told, since it is
  // the complete copy already proved good.
  if (!eseguiGbak({"-rep", backup, database}) || !ripristinatoContabile(database)) {
    motivo_ += QStringLiteral("\rIl ripristino completo resta in %1.").arg(nuovo);
    riapri();
    return false;
  }
  FbClient::cancellaDatabase(copia.nomeCompleto(), utente, d.password);
  return riapri();
}

bool TDM::Restore(const QString& NameDataBase) {
  motivo_.clear();
  backupIlleggibile_ = false;
  backupEstraneo_ = false;
  ripristinoInterrotto_ = false;
  if (NameDataBase.trimmed().isEmpty()) return false;
  const QString database = parametri_.valore(cfg::Database);
  const bool locale = DestinazioneDa(parametri_).embedded;
  if (locale && !QFileInfo(NameDataBase).isFile()) {
    motivo_ = QStringLiteral("Il file %1 non esiste.").arg(NameDataBase);
    return false;
  }
  // With no open connection the others cannot be counted and the answer is yes. Otherwise exactly
  // 0 others are needed; a failed count answers no.
  auto libero = [this] {
    if (!Connesso()) return true;
    const std::optional<int> altre = altreConnessioni();
    if (altre && *altre > 0) motivo_ = QStringLiteral("Altri programmi sono collegati al database.");
    return altre && *altre == 0;
  };
  if (!libero()) return false;

  // The backup goes to a file of its own first: the database is swapped only for a complete one.
  const QString nuovo = database + ".ripristino";
  if (!locale) return ripristinaSuServer(NameDataBase, database, nuovo);
  const QString precedente = database + ".precedente";
  // gbak -c refuses to write over an existing database, so a leftover from an interrupted run has
  // to go first.
  QFile::remove(nuovo);
  auto lasciaIntatto = [&] {
    QFile::remove(nuovo);
    motivo_ += '\r' + QString::fromUtf8(kDatabaseIntatto);
    return false;
  };
  if (!eseguiGbak({"-c", NameDataBase, nuovo})) {
    if (!(gbakDopoSegnale_ && interrottoPrimaDiSostituire())) backupIlleggibile_ = true;
    return lasciaIntatto();
  }
  if (!ripristinatoContabile(nuovo) || interrottoPrimaDiSostituire()) return lasciaIntatto();
  // Asked a second time because the restore and its check can take long, and another program may
  // have connected meanwhile.
  if (!libero()) {
    QFile::remove(nuovo);
    return false;
  }
  ChiudiLetture();
  Conn().close();
  // QFile::rename does not overwrite, so an old .precedente file would block the move that
  // follows.
  QFile::remove(precedente);
  // A database file that does not exist counts as moved, which lets a restore bring back a lost
  // file. Otherwise the current file is set aside rather than deleted, so that both failure paths
  // below can put it back.
  const bool spostato = !QFileInfo::exists(database) || QFile::rename(database, precedente);
  if (!spostato || !QFile::rename(nuovo, database)) {
    motivo_ = QStringLiteral("Impossibile sostituire il file %1.").arg(database);
    if (spostato && QFileInfo::exists(precedente)) QFile::rename(precedente, database);
    QFile::remove(nuovo);
    riapri();
    return false;
  }
  if (!riapri()) {
    motivo_ = QStringLiteral("Il database ripristinato non si apre: torna quello di prima.");
    QFile::remove(database);
    QFile::rename(precedente, database);
    riapri();
    return false;
  }
  // The previous database is given up only now that the restored one has been opened through the
  // normal connection.
  QFile::remove(precedente);
  return true;
}

EsitoAzione TDM::SalvataggioArchivi() {
  if (Backup()) return {true, QStringLiteral("Operazione di BACKUP terminata correttamente.")};
  return {false, QStringLiteral("Impossibile eseguire il BACKUP del database.") +
                     (motivo_.isEmpty() ? QString() : "\r" + motivo_)};
}

EsitoAzione TDM::RipristinoDa(const QString& file) {
  const bool ok = Restore(file);
  // Emitted on failure as well, because Restore may have closed the connection and reopened it
  // before failing, which leaves the journal's datasets to be loaded again.
  emit ConnessioneRiaperta();
  if (ok) return {true, QStringLiteral("Operazione di RIPRISTINO terminata correttamente.")};
  const QString motivo = motivo_.isEmpty() ? QString() : "\r" + motivo_;
  // The flags are tested from the most specific cause to the least. With none set, the failure
  // came from the other checks or from the replacement, hence the wording about a database in use.
  if (ripristinoInterrotto_)
    return {false, QStringLiteral("Impossibile ripristinare il database.") + motivo};
  if (backupEstraneo_)
    return {false, QStringLiteral("Impossibile ripristinare il database. Il file di BACKUP non "
                                  "contiene l'archivio della contabilità.") + motivo};
  if (backupIlleggibile_)
    return {false, QStringLiteral("Impossibile ripristinare il database. Il file di BACKUP non è "
                                  "leggibile.") + motivo};
  return {false, QStringLiteral("Impossibile ripristinare il database. Potrebbe essere in uso.") +
                     motivo};
}

EsitoAzione TDM::RipristinoArchivi(const std::function<bool(const QString&)>& conferma) {
  const QString nome = UltimoBackup();
  if (nome.isEmpty())
    return {false, QStringLiteral("Impossibile ripristinare il database. BACKUP non esistente.")};
  // A server's backup is a path of the server's: the whole of it is named, with the server.
  const QString quale = SuServer() ? QStringLiteral("%1 (sul server %2)")
                                         .arg(nome, DestinazioneDa(parametri_).server())
                                   : QFileInfo(nome).fileName();
  // Without a conferma function the restore goes ahead unasked. A refusal returns an empty
  // message, so the menu shows nothing.
  if (conferma && !conferma(QStringLiteral("Ripristinare il database dal salvataggio %1?\n"
                                           "I dati attuali saranno sostituiti.")
                                .arg(quale)))
    return {false, QString()};
  return RipristinoDa(nome);
}

}  // namespace orv::contabilita
