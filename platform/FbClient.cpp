/*
 * Works with the Firebird client library directly, beside the connections Qt opens through it. The
 * two preparation functions write a configuration folder and point the process at it through the
 * FIREBIRD variable, so they must run before the first attach. Failures reported by the engine
 * pass through one translator, which turns the status vector into an FbEsito. The row lock opens
 * an attachment of its own and holds the lock for as long as its transaction stays open. The
 * reader borrows the attachment of an open Qt connection instead, adding only a transaction and a
 * set of prepared statements that it must end itself.
 */
#include "platform/FbClient.h"

#include <ibase.h>
#include <iberror.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTime>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <unistd.h>

#include "platform/ArrestoSuSegnale.h"
#include "platform/ConnessioneFb.h"

namespace orv {
namespace {

// The environment variable wins and is taken without checking the folder. Otherwise the first
// candidate holding a "plugins" entry is chosen, and the compiled-in root is the answer when none
// has one.
QString radiceFirebird() {
  const QString env = qEnvironmentVariable("ORV_FIREBIRD_ROOT");
  if (!env.isEmpty()) return env;
  for (const char* c : {ORV_FIREBIRD_ROOT, "/usr/lib/firebird/3.0", "/opt/firebird"})
    if (QFileInfo::exists(QString::fromLatin1(c) + "/plugins")) return QString::fromLatin1(c);
  return QString::fromLatin1(ORV_FIREBIRD_ROOT);
}

// Must be called before the same status vector goes to another client call, which would overwrite
// it. The category depends on the first gds code alone, except for I/O errors, which need the
// message text as well; sqlcode is only passed on.
FbEsito esitoDa(const ISC_STATUS* st) {
  FbEsito e;
  e.ok = false;
  e.codiceIsc = st[1];
  e.sqlcode = isc_sqlcode(st);
  char buf[1024];
  // fb_interpret moves this pointer on by one message at each call and returns 0 at the end.
  // Walking a copy leaves st at its start for the switch below.
  const ISC_STATUS* p = st;
  QStringList righe;
  while (fb_interpret(buf, sizeof buf, &p) > 0) righe << QString::fromUtf8(buf);
  e.messaggio = righe.join('\n');
  switch (st[1]) {
    case isc_network_error:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_unavailable:
    case isc_connect_reject:  // also a server that took the connection and never answered
    case isc_conn_lost:
    case isc_lost_db_connection:
    case isc_att_shutdown:
    case isc_shutdown:
      e.tipo = FbEsito::Tipo::Rete;
      break;
    case isc_login:
    case isc_no_priv:
      e.tipo = FbEsito::Tipo::Login;
      break;
    case isc_io_error:
      // "No such file or directory" comes as an I/O error whose OS code is ENOENT; a server's
      // creation over an existing file as one whose code is EEXIST.
      if (e.messaggio.contains("No such file", Qt::CaseInsensitive))
        e.tipo = FbEsito::Tipo::FileAssente;
      else if (e.messaggio.contains("File exists", Qt::CaseInsensitive))
        e.tipo = FbEsito::Tipo::FileEsistente;
      else
        e.tipo = FbEsito::Tipo::Altro;
      break;
    case isc_bad_db_format:
    case isc_wrong_ods:
    case isc_badodsver:
      e.tipo = FbEsito::Tipo::FileNonValido;
      break;
    default:
      e.tipo = FbEsito::Tipo::Altro;
  }
  return e;
}

// Attaches as the user, with UTF8 as the connection's character set; a server that does not
// answer within attesaS seconds (0: the client's own limit) fails as unreachable.
FbEsito attacca(const QString& nome, const QString& utente, const QString& password,
                isc_db_handle* db, int attesaS = 0) {
  // A parameter buffer is a version byte followed by clauses of tag, one-byte length and value.
  // "UTF8", for example, becomes the tag, 4 and its four letters.
  std::vector<char> dpb{isc_dpb_version1};
  auto aggiungi = [&dpb](char tag, const QByteArray& v) {
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(v.size()));
    dpb.insert(dpb.end(), v.begin(), v.end());
  };
  aggiungi(isc_dpb_user_name, utente.toUtf8());
  aggiungi(isc_dpb_password, password.toUtf8());
  aggiungi(isc_dpb_lc_ctype, "UTF8");
  if (attesaS > 0) {
    const quint32 secondi = static_cast<quint32>(attesaS);
    dpb.push_back(isc_dpb_connect_timeout);
    dpb.push_back(4);
    // The number goes least significant byte first, whatever the machine's own order: 300 seconds
    // (0x12C) become 2c 01 00 00.
    for (int i = 0; i < 4; ++i) dpb.push_back(static_cast<char>((secondi >> (8 * i)) & 0xff));
  }
  const QByteArray n = nome.toUtf8();
  ISC_STATUS_ARRAY st{};
  if (isc_attach_database(st, static_cast<short>(n.size()), n.constData(), db,
                          static_cast<short>(dpb.size()), dpb.data())) {
    *db = 0;
    return esitoDa(st);
  }
  FbEsito e;
  e.ok = true;
  return e;
}

// Builds an SQL string literal, quotes included, doubling each quote inside: L'Aquila becomes
// 'L''Aquila'. Needed because the statements built here carry their values in the text, without
// parameters.
QByteArray quotato(const QString& s) {
  QString q = s;
  q.replace('\'', "''");
  return "'" + q.toUtf8() + "'";
}

}  // namespace

namespace {

// Returns an empty text at the first failure to create the folder or write its configuration. The
// environment variable is set last, so after such a failure the process still has the value it had
// before.
QString preparaRadice(const QString& cartella, const char* nomePredefinito, QByteArray voluto) {
  // A server that takes the connection and never answers is given up after the suite's waiting
  // time, whatever opens it (without it the client waits 180 s).
  voluto += "ConnectionTimeout = " + QByteArray::number(AttesaConnessionePredefinita) + "\n";
  const QString dir = cartella.isEmpty()
                          ? QDir(QCoreApplication::applicationDirPath()).filePath(nomePredefinito)
                          : cartella;
  if (!QDir().mkpath(dir)) return {};
  const QString conf = QDir(dir).filePath("firebird.conf");
  QFile esistente(conf);
  // The configuration is rewritten only when its bytes differ, so programs starting on an already
  // prepared folder leave it alone. QSaveFile puts the new text in place at commit, and another
  // program starting meanwhile does not read half a file.
  if (!esistente.open(QIODevice::ReadOnly) || esistente.readAll() != voluto) {
    esistente.close();
    QSaveFile f(conf);
    if (!f.open(QIODevice::WriteOnly) || f.write(voluto) != voluto.size() || !f.commit())
      return {};
  }
  const QString radice = radiceFirebird();
  for (const char* nome : {"plugins", "intl", "firebird.msg", "plugins.conf", "fbtrace.conf"}) {
    const QString dest = QDir(dir).filePath(nome);
    const QString src = QDir(radice).filePath(nome);
    // A link already pointing at the chosen installation is kept. One pointing elsewhere, for
    // instance after the root has changed, is removed and made again, but only if the new source
    // exists.
    if (QFileInfo(dest).isSymLink() && QFileInfo(dest).symLinkTarget() == src) continue;
    if (!QFileInfo::exists(src)) continue;
    QFile::remove(dest);
    QFile::link(src, dest);
  }
  // Holds for the whole process: if both preparation functions are called, the last one decides
  // the folder.
  qputenv("FIREBIRD", QFile::encodeName(dir));
  return dir;
}

}  // namespace

QString preparaFirebirdEmbedded(const QString& cartella) {
  return preparaRadice(cartella, "firebird",
                       "# Written by the suite: several programs share one database file.\n"
                       "ServerMode = Classic\n");
}

QString preparaFirebirdCarichi(const QString& cartella) {
  return preparaRadice(cartella, "firebird-carichi",
                       "# Written by the suite: several programs share one database file; the bulk\n"
                       "# loads of this root get a page cache that fits a load.\n"
                       "ServerMode = Classic\n"
                       "DefaultDbCachePages = " +
                           QByteArray::number(PagineCacheCarichi) + "\n");
}

FbEsito FbClient::creaDatabase(const QString& nome, const QString& utente,
                               const QString& password, int dimensionePagina) {
  ISC_STATUS_ARRAY st{};
  // Both handles start at zero because CREATE DATABASE runs with no attachment. The statement
  // itself fills db with an attachment to the new database, which is why a detach follows.
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  const QByteArray sql = "CREATE DATABASE " + quotato(nome) + " USER " + quotato(utente) +
                         " PASSWORD " + quotato(password) + " PAGE_SIZE " +
                         QByteArray::number(dimensionePagina) + " DEFAULT CHARACTER SET UTF8";
  if (isc_dsql_execute_immediate(st, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
    return esitoDa(st);
  isc_detach_database(st, &db);
  FbEsito e;
  e.ok = true;
  return e;
}

FbEsito FbClient::provaConnessione(const QString& nome, const QString& utente,
                                   const QString& password, int attesaS) {
  isc_db_handle db = 0;
  const FbEsito e = attacca(nome, utente, password, &db, attesaS);
  if (e.ok) {
    ISC_STATUS_ARRAY st{};
    isc_detach_database(st, &db);
  }
  return e;
}

namespace {

// The end of a process with an attach stuck in the engine: the client library's own cleanup,
// which runs after this, shuts the engine down and would wait for that attach for ever.
void finisciSenzaAttendereIlMotore(int codice, void*) {
  // _exit skips the flushing of the stdio buffers as well as the remaining exit handlers, so
  // pending output must be written out here.
  std::fflush(nullptr);
  _exit(codice);
}

}  // namespace

// The attach itself gets no time limit; only the caller's wait has one. A late result is written
// to the shared state and nobody reads it, and the state is freed when the last of the two sides
// lets go of it.
FbEsito FbClient::provaConnessioneEntro(const QString& nome, const QString& utente,
                                       const QString& password, int attesaS) {
  // Shared with the thread, which may outlive this call.
  struct Stato {
    std::mutex m;
    std::condition_variable cv;
    bool finito = false;
    FbEsito esito;
  };
  auto stato = std::make_shared<Stato>();
  // The texts are captured by value, since the caller's references may be gone while the thread is
  // still attaching.
  std::thread([stato, nome, utente, password] {
    const FbEsito e = provaConnessione(nome, utente, password);
    const std::lock_guard<std::mutex> l(stato->m);
    stato->esito = e;
    stato->finito = true;
    stato->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> l(stato->m);
  // The predicate is tested before waiting too, so an answer that came before this line is not
  // missed, and a spurious wake-up does not end the wait.
  if (stato->cv.wait_for(l, std::chrono::seconds(attesaS), [&] { return stato->finito; }))
    return stato->esito;
  static std::once_flag unaVolta;
  // Exit handlers run in reverse order of registration, so one added this late runs ahead of those
  // already there. on_exit is used because it hands over the exit code, which the handler passes
  // on unchanged. However many attempts time out, it is registered once.
  std::call_once(unaVolta, [] { on_exit(finisciSenzaAttendereIlMotore, nullptr); });
  FbEsito e;
  e.tipo = FbEsito::Tipo::Bloccato;
  e.messaggio = QStringLiteral("nessuna risposta del motore entro %1 secondi").arg(attesaS);
  return e;
}

namespace {

// Asked before the client library shuts down: a non-zero answer keeps it from doing so.
int rifiutaArrestoDaSegnale(const int motivo, const int, void*) {
  return motivo == fb_shutrsn_signal ? 1 : 0;
}

}  // namespace

void FbClient::lasciaSegnaliAlProgramma() {
  ISC_STATUS_ARRAY st{};
  fb_shutdown_callback(st, rifiutaArrestoDaSegnale, fb_shut_confirmation, nullptr);
}

FbEsito FbClient::cancellaDatabase(const QString& nome, const QString& utente,
                                   const QString& password) {
  isc_db_handle db = 0;
  FbEsito e = attacca(nome, utente, password, &db);
  if (!e.ok) return e;
  ISC_STATUS_ARRAY st{};
  // A successful drop ends the attachment too, so there is nothing left to detach. After a refused
  // one the attachment is still open and has to be closed here; the reason is read first.
  if (isc_drop_database(st, &db)) {
    e = esitoDa(st);
    ISC_STATUS_ARRAY st2{};
    isc_detach_database(st2, &db);
  }
  return e;
}

// The header does not include ibase.h and keeps the handles as unsigned int, while the code here
// passes their addresses to the client as isc handles. The sizes must therefore agree.
static_assert(sizeof(isc_db_handle) == sizeof(unsigned int));

BloccoRiga::BloccoRiga(QString nomeDatabase, QString utente, QString password, QString tabella,
                       QString campo, QString chiave)
    : nome_(std::move(nomeDatabase)),
      utente_(std::move(utente)),
      password_(std::move(password)),
      tabella_(std::move(tabella)),
      campo_(std::move(campo)),
      chiave_(std::move(chiave)) {}

// The transaction goes first: the engine refuses to detach while one is open on the attachment.
BloccoRiga::~BloccoRiga() {
  rilascia();
  if (db_) {
    ISC_STATUS_ARRAY st;
    isc_detach_database(st, &db_);
  }
}

// The attachment is made once and reused by later attempts. On failure db_ stays 0, which
// acquisisci takes as a reason to stop instead of retrying.
bool BloccoRiga::collega() {
  if (db_) return true;
  const FbEsito e = attacca(nome_, utente_, password_, &db_);
  if (!e.ok) errore_ = e.messaggio;
  return e.ok;
}

// Holding the lock means leaving tr_ open after the update, so success returns without a commit.
// Calling it while already holding returns true and does nothing. errore_ is not cleared on
// success: after a few retries it may still hold the text of an earlier conflict, so attivo() is
// what tells whether the lock is held.
bool BloccoRiga::prova() {
  if (tr_) return true;
  // Cleared before the attach, so that a conflict from an earlier attempt cannot make acquisisci
  // retry a failure of another kind.
  conflitto_ = false;
  if (!collega()) return false;
  // No wait: a row held by another copy fails at once, and we retry on our own schedule.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_nowait};
  ISC_STATUS_ARRAY st;
  if (isc_start_transaction(st, &tr_, 1, &db_, static_cast<unsigned short>(sizeof tpb), tpb)) {
    errore_ = esitoDa(st).messaggio;
    tr_ = 0;
    return false;
  }
  // Creates the row if it is missing, so the table may start empty. With table BLOCCHI, field
  // CHIAVE and key X the text is UPDATE OR INSERT INTO BLOCCHI (CHIAVE) VALUES ('X') MATCHING
  // (CHIAVE). Only the key is quoted; the two names go in as they are.
  const QByteArray sql = "UPDATE OR INSERT INTO " + tabella_.toUtf8() + " (" + campo_.toUtf8() +
                         ") VALUES (" + quotato(chiave_) + ") MATCHING (" + campo_.toUtf8() + ")";
  if (isc_dsql_execute_immediate(st, &db_, &tr_, 0, sql.constData(), SQL_DIALECT_V6, nullptr)) {
    const FbEsito e = esitoDa(st);
    errore_ = e.messaggio;
    // Another holder: its update, or its row not yet committed under the key.
    conflitto_ = e.codiceIsc == isc_lock_conflict || e.codiceIsc == isc_deadlock ||
                 e.codiceIsc == isc_update_conflict || e.codiceIsc == isc_unique_key_violation ||
                 e.codiceIsc == isc_no_dup;
    ISC_STATUS_ARRAY st2;
    // tr_ must return to 0 after a refused update, because a non-zero value is what prova and
    // attivo() read as the lock being held.
    isc_rollback_transaction(st2, &tr_);
    tr_ = 0;
    return false;
  }
  return true;
}

// At least one attempt is made, even with a wait of 0, since the deadline is looked at only after
// a failure.
bool BloccoRiga::acquisisci(int attesaMs) {
  QDeadlineTimer scadenza(attesaMs);
  while (!prova()) {
    // A program asked to end stops waiting.
    if (!db_ || !conflitto_ || scadenza.hasExpired() || ArrestoSuSegnale::Richiesto()) return false;
    // Event handlers run here while the caller is still inside this method, so they must cope with
    // a lock not yet obtained. With the pause below, a round takes from about 100 to 150 ms when
    // the handlers are quick.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(100);
  }
  return true;
}

// Harmless when nothing is held. The attachment stays open, so a later attempt does not have to
// connect again.
void BloccoRiga::rilascia() {
  if (!tr_) return;
  ISC_STATUS_ARRAY st;
  // Rolled back: the row itself carries nothing, only the hold mattered.
  isc_rollback_transaction(st, &tr_);
  tr_ = 0;
}

// Guards the casts of the driver's handle in the other methods: they read the variant's bytes as
// an isc_db_handle, which holds only for these two types. A closed connection gives an invalid
// variant, hence false.
bool FbClient::attaccoFirebird(const QSqlDatabase& db) {
  const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
  return h.isValid() &&
         (h.typeId() == QMetaType::UInt || qstrcmp(h.typeName(), "isc_db_handle") == 0);
}

FbEsito FbClient::verificaAttacco(const QSqlDatabase& db) {
  if (!attaccoFirebird(db)) {
    FbEsito e;
    e.tipo = FbEsito::Tipo::Altro;
    e.messaggio = QStringLiteral("connessione Firebird non aperta");
    return e;
  }
  return verificaAttacco(attaccoDi(db));
}

// Returns 0, which is no valid handle, when the connection is not an open Firebird one. Otherwise
// the number is copied out, so the result does not depend on the variant.
FbClient::Attacco FbClient::attaccoDi(const QSqlDatabase& db) {
  if (!attaccoFirebird(db)) return 0;
  const QVariant h = db.driver()->handle();
  return *static_cast<const isc_db_handle*>(h.constData());
}

FbEsito FbClient::verificaAttacco(Attacco attacco) {
  FbEsito e;
  isc_db_handle att = attacco;
  // The attachment number is a small thing to ask for, and the reply is not even read: only
  // whether the call succeeds matters.
  const char voce[] = {isc_info_attachment_id, isc_info_end};
  char risposta[64];
  ISC_STATUS_ARRAY st{};
  if (isc_database_info(st, &att, sizeof voce, voce, sizeof risposta, risposta)) return esitoDa(st);
  e.ok = true;
  return e;
}

FbEsito FbClient::eseguiInTransazioneNuova(const QSqlDatabase& db, const QString& sql) {
  return eseguiInTransazioneNuova(db, QStringList{sql});
}

// Stops at the first failure, leaving its cause in st for esitoDa. With statements A, B and C, a
// refused B means C is not run and A is undone by the rollback. An empty list commits an empty
// transaction and succeeds.
FbEsito FbClient::eseguiInTransazioneNuova(const QSqlDatabase& db, const QStringList& sql) {
  if (!attaccoFirebird(db)) {
    FbEsito e;
    e.tipo = FbEsito::Tipo::Altro;
    e.messaggio = QStringLiteral("connessione Firebird non aperta");
    return e;
  }
  const QVariant h = db.driver()->handle();
  isc_db_handle att = *static_cast<const isc_db_handle*>(h.constData());
  isc_tr_handle tr = 0;
  ISC_STATUS_ARRAY st{};
  // No parameter buffer is given, so the transaction has the engine's default settings.
  bool eseguite = !isc_start_transaction(st, &tr, 1, &att, 0, nullptr);
  for (qsizetype i = 0; eseguite && i < sql.size(); ++i) {
    const QByteArray testo = sql[i].toUtf8();
    eseguite = !isc_dsql_execute_immediate(st, &att, &tr, 0, testo.constData(), SQL_DIALECT_V6, nullptr);
  }
  if (eseguite && !isc_commit_transaction(st, &tr)) {
    FbEsito e;
    e.ok = true;
    return e;
  }
  const FbEsito e = esitoDa(st);
  ISC_STATUS_ARRAY st2{};
  // tr is still 0 if the start itself failed; after a refused statement or commit it is set and
  // must be closed.
  if (tr) isc_rollback_transaction(st2, &tr);
  return e;
}

FbEsito ImpostaScrittureForzate(const QString& nome, const QString& utente,
                                const QString& password, bool forzate) {
  std::vector<char> dpb{isc_dpb_version1};
  auto aggiungi = [&dpb](char tag, const QByteArray& v) {
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(v.size()));
    dpb.insert(dpb.end(), v.begin(), v.end());
  };
  aggiungi(isc_dpb_user_name, utente.toUtf8());
  aggiungi(isc_dpb_password, password.toUtf8());
  // The setting travels as a one-byte clause of the attach and takes effect with it, so there is
  // no statement to run and the detach can follow at once.
  aggiungi(isc_dpb_force_write, QByteArray(1, forzate ? 1 : 0));
  ISC_STATUS_ARRAY st{};
  isc_db_handle db = 0;
  const QByteArray n = nome.toUtf8();
  if (isc_attach_database(st, static_cast<short>(n.size()), n.constData(), &db,
                          static_cast<short>(dpb.size()), dpb.data()))
    return esitoDa(st);
  isc_detach_database(st, &db);
  FbEsito e;
  e.ok = true;
  return e;
}

}  // namespace orv

namespace orv {

namespace {

// An XSQLDA of `n` variables, in storage aligned for it.
struct Descrittore {
  std::vector<std::max_align_t> memoria;
  XSQLDA* da = nullptr;
  void dimensiona(int n) {
    // Rounds the byte count up to whole units: with 16-byte units, 100 bytes need (100 + 15) / 16
    // = 7 of them. The content is zeroed, so any earlier description is lost and must be asked for
    // again.
    memoria.assign((XSQLDA_LENGTH(n) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), {});
    da = reinterpret_cast<XSQLDA*>(memoria.data());
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
  }
};

constexpr short kUtf8 = 4;  // the connection's character set, for texts bound by us

// Turns one fetched column into a QVariant, an invalid one for NULL. The lowest bit of sqltype
// only says that a null indicator is present, so it is masked off before comparing types. Values
// are copied out with memcpy because the buffers are plain char storage.
QVariant valoreDa(const XSQLVAR& v) {
  if ((v.sqltype & 1) && *v.sqlind < 0) return {};
  const char* p = v.sqldata;
  auto scalato = [&](qint64 n) -> QVariant {
    if (v.sqlscale == 0) return n;
    // Scales are negative powers of ten: a stored 12345 with sqlscale -2 becomes 123.45. Scaled
    // numbers are returned as double, the others as integers.
    return static_cast<double>(n) / std::pow(10.0, -v.sqlscale);
  };
  switch (v.sqltype & ~1) {
    case SQL_VARYING: {
      short n;
      std::memcpy(&n, p, sizeof n);
      // For text columns the subtype is the character set, and 1 is OCTETS: such bytes are not
      // text and are returned undecoded.
      if (v.sqlsubtype == 1) return QByteArray(p + 2, n);
      return QString::fromUtf8(p + 2, n);
    }
    case SQL_TEXT: {
      if (v.sqlsubtype == 1) return QByteArray(p, v.sqllen);
      QString t = QString::fromUtf8(p, v.sqllen);
      // CHAR values arrive padded with blanks to the full length. Blanks that belonged to the end
      // of the value cannot be told from the padding and go too.
      qsizetype fine = t.size();
      while (fine > 0 && t[fine - 1] == ' ') --fine;
      t.truncate(fine);
      return t;
    }
    case SQL_SHORT: {
      ISC_SHORT n;
      std::memcpy(&n, p, sizeof n);
      return v.sqlscale == 0 ? QVariant(int(n)) : scalato(n);
    }
    case SQL_LONG: {
      ISC_LONG n;
      std::memcpy(&n, p, sizeof n);
      return v.sqlscale == 0 ? QVariant(int(n)) : scalato(n);
    }
    case SQL_INT64: {
      ISC_INT64 n;
      std::memcpy(&n, p, sizeof n);
      return scalato(n);
    }
    case SQL_FLOAT: {
      float f;
      std::memcpy(&f, p, sizeof f);
      return double(f);
    }
    case SQL_DOUBLE: {
      double d;
      std::memcpy(&d, p, sizeof d);
      return d;
    }
    case SQL_TYPE_DATE: {
      ISC_DATE d;
      std::memcpy(&d, p, sizeof d);
      tm t{};
      isc_decode_sql_date(&d, &t);
      // tm counts years from 1900 and months from 0, while QDate expects the full year and January
      // as 1.
      return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    }
    case SQL_TYPE_TIME: {
      ISC_TIME o;
      std::memcpy(&o, p, sizeof o);
      // The engine counts time in tenths of a millisecond: one hour is 36000000 units, hence
      // 3600000 ms.
      return QTime::fromMSecsSinceStartOfDay(static_cast<int>(o / 10));
    }
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP s;
      std::memcpy(&s, p, sizeof s);
      tm t{};
      isc_decode_sql_date(&s.timestamp_date, &t);
      return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                       QTime::fromMSecsSinceStartOfDay(static_cast<int>(s.timestamp_time / 10)));
    }
    case SQL_BOOLEAN:
      return *p != 0;
    default:
      return QVariant();
  }
}

// Must list the same types as the cases of valoreDa. One added only here would be read as an
// invalid QVariant, indistinguishable from a NULL.
bool tipoLetto(const XSQLVAR& v) {
  switch (v.sqltype & ~1) {
    case SQL_VARYING: case SQL_TEXT: case SQL_SHORT: case SQL_LONG: case SQL_INT64: case SQL_FLOAT:
    case SQL_DOUBLE: case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TIMESTAMP: case SQL_BOOLEAN:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A statement kept for reuse, found again by its exact text. The output descriptor points into
// dati and nulli, so these must not be resized once the pointers have been set.
struct LettoreFb::Istruzione {
  QString sql;
  isc_stmt_handle stmt = 0;
  bool procedura = false;
  Descrittore in, out;
  std::vector<std::vector<char>> dati;  // the outputs' buffers
  std::vector<short> nulli;
};

LettoreFb::LettoreFb(QSqlDatabase db) : db_(std::move(db)) {}

LettoreFb::~LettoreFb() { chiudi(); }

void LettoreFb::rilasciaIstruzioni() {
  ISC_STATUS_ARRAY st{};
  for (auto& i : istruzioni_)
    if (i->stmt) isc_dsql_free_statement(st, &i->stmt, DSQL_drop);
  istruzioni_.clear();
}

// May be called at any moment, also twice. The attachment is only forgotten, not detached, because
// it belongs to the Qt connection.
void LettoreFb::chiudi() {
  rilasciaIstruzioni();
  ISC_STATUS_ARRAY st{};
  if (tr_ && isc_commit_transaction(st, &tr_)) isc_rollback_transaction(st, &tr_);
  tr_ = 0;
  att_ = 0;
}

bool LettoreFb::avvia(QString* errore) {
  if (!FbClient::attaccoFirebird(db_)) {
    chiudi();
    if (errore) *errore = QStringLiteral("connessione Firebird non aperta");
    return false;
  }
  const QVariant h = db_.driver()->handle();
  const isc_db_handle att = *static_cast<const isc_db_handle*>(h.constData());
  // A different handle means the connection was reopened: the transaction and statements of the
  // old attachment are of no use on the new one, so everything starts again.
  if (tr_ && att == att_) return true;
  chiudi();
  att_ = att;
  // Read only and read committed: nothing to mark at its end, and every read sees the latest
  // commits, so keeping it open hinders neither other desks nor garbage collection.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_nowait};
  ISC_STATUS_ARRAY st{};
  if (isc_start_transaction(st, &tr_, 1, &att_, static_cast<unsigned short>(sizeof tpb), tpb)) {
    if (errore) *errore = esitoDa(st).messaggio;
    tr_ = 0;
    att_ = 0;
    return false;
  }
  return true;
}

// Finding no row is a success: it returns true with an empty list, so the caller must look at
// both.
bool LettoreFb::primaRiga(const QString& sql, const QVariantList& valori, QVariantList* riga,
                          QString* errore) {
  QList<QVariantList> righe;
  const bool letta = this->righe(sql, valori, 1, &righe, errore);
  *riga = righe.isEmpty() ? QVariantList() : righe.constFirst();
  return letta;
}

// The first use of a text prepares it and binds its output buffers; later uses go straight to the
// values. Any rows already in the result are discarded at the start, also when the read then
// fails.
bool LettoreFb::righe(const QString& sql, const QVariantList& valori, int massimo,
                      QList<QVariantList>* righe, QString* errore) {
  righe->clear();
  if (!avvia(errore)) return false;
  ISC_STATUS_ARRAY st{};
  auto fallita = [&] {
    // The text must be taken before chiudi, whose client calls may change what the failure left
    // behind. After it i is dangling, so callers of this lambda return at once.
    if (errore) *errore = esitoDa(st).messaggio;
    // Whatever went wrong, the next read starts afresh.
    chiudi();
    return false;
  };
  Istruzione* i = nullptr;
  for (auto& c : istruzioni_)
    if (c->sql == sql) i = c.get();
  if (!i) {
    auto nuova = std::make_unique<Istruzione>();
    nuova->sql = sql;
    const QByteArray testo = sql.toUtf8();
    // Eight variables are a first guess. A query with 12 columns comes back with sqld 12 and sqln
    // 8, so the descriptor is enlarged and described again below; the same goes for the input
    // marks.
    nuova->out.dimensiona(8);
    if (isc_dsql_allocate_statement(st, &att_, &nuova->stmt)) return fallita();
    i = nuova.get();
    // Stored before it is prepared, so that a failure in the next steps finds the handle in the
    // list and chiudi frees it.
    istruzioni_.push_back(std::move(nuova));
    if (isc_dsql_prepare(st, &tr_, &i->stmt, 0, testo.constData(), SQL_DIALECT_V6, i->out.da))
      return fallita();
    if (i->out.da->sqld > i->out.da->sqln) {
      i->out.dimensiona(i->out.da->sqld);
      if (isc_dsql_describe(st, &i->stmt, SQL_DIALECT_V6, i->out.da)) return fallita();
    }
    i->in.dimensiona(8);
    if (isc_dsql_describe_bind(st, &i->stmt, SQL_DIALECT_V6, i->in.da)) return fallita();
    if (i->in.da->sqld > i->in.da->sqln) {
      i->in.dimensiona(i->in.da->sqld);
      if (isc_dsql_describe_bind(st, &i->stmt, SQL_DIALECT_V6, i->in.da)) return fallita();
    }
    const char voce = isc_info_sql_stmt_type;
    char risposta[16] = {};
    if (isc_dsql_sql_info(st, &i->stmt, 1, &voce, sizeof risposta, risposta)) return fallita();
    if (risposta[0] == isc_info_sql_stmt_type) {
      // The reply is the item's tag, a two-byte length and then the value: with length 4, the
      // statement type is in bytes 3 to 6.
      const short n = static_cast<short>(isc_vax_integer(risposta + 1, 2));
      i->procedura = isc_vax_integer(risposta + 3, n) == isc_info_sql_stmt_exec_procedure;
    }
    const int nOut = i->out.da->sqld;
    i->dati.resize(nOut);
    i->nulli.assign(nOut, 0);
    for (int k = 0; k < nOut; ++k) {
      XSQLVAR& v = i->out.da->sqlvar[k];
      if (!tipoLetto(v)) {
        if (errore) *errore = QStringLiteral("tipo di colonna non gestito nella lettura");
        // The half-bound statement is already in the list; left there, the next call with the same
        // text would find it and run it with missing buffers.
        chiudi();
        return false;
      }
      // The two extra bytes hold the length that precedes a VARYING value: 40 bytes of text need a
      // buffer of 42.
      i->dati[k].assign(static_cast<size_t>(v.sqllen) + 2, 0);
      v.sqldata = i->dati[k].data();
      // Asks for a null indicator even on columns described as not null, so that sqlind is there
      // for every output.
      v.sqltype |= 1;
      v.sqlind = &i->nulli[k];
    }
  }
  XSQLDA* in = i->in.da;
  // Checked before anything is executed, so the prepared statement and the transaction stay good
  // for the next call.
  if (valori.size() != in->sqld) {
    if (errore) *errore = QStringLiteral("numero di valori diverso dai segnaposto");
    return false;
  }
  // Every value in its own type: the engine converts it to the mark's.
  std::vector<std::vector<char>> dati(static_cast<size_t>(in->sqld));
  std::vector<short> nulli(static_cast<size_t>(in->sqld), 0);
  for (int k = 0; k < in->sqld; ++k) {
    XSQLVAR& v = in->sqlvar[k];
    const QVariant& x = valori[k];
    std::vector<char>& b = dati[k];
    auto copia = [&b](const void* p, size_t n) {
      b.resize(n);
      std::memcpy(b.data(), p, n);
    };
    v.sqlind = &nulli[k];
    // The value is sent unscaled, and the scale described for the mark must not remain. For a
    // NUMERIC(9,2) mark, 7 would otherwise be read with scale -2 as 0.07.
    v.sqlscale = 0;
    const bool testuale = (v.sqltype & ~1) == SQL_TEXT || (v.sqltype & ~1) == SQL_VARYING;
    // This field is a character set for texts and a subtype for numbers. On a descriptor whose
    // type is not text it is cleared here, then set to UTF8 if a text or a null is sent instead.
    if (!testuale) v.sqlsubtype = 0;
    if (x.isNull()) {
      // A null still needs a valid type and buffer: it goes as a text of length zero, two bytes of
      // length and nothing else, with the indicator at -1.
      nulli[k] = -1;
      if (!testuale) v.sqlsubtype = kUtf8;
      v.sqltype = SQL_VARYING | 1;
      v.sqllen = 0;
      b.assign(2, 0);
    } else {
      switch (x.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: {
          const ISC_INT64 n = x.toLongLong();
          v.sqltype = SQL_INT64 | 1;
          v.sqllen = sizeof n;
          copia(&n, sizeof n);
          break;
        }
        case QMetaType::Double: case QMetaType::Float: {
          const double d = x.toDouble();
          v.sqltype = SQL_DOUBLE | 1;
          v.sqllen = sizeof d;
          copia(&d, sizeof d);
          break;
        }
        case QMetaType::QDate: {
          const QDate g = x.toDate();
          tm t{};
          t.tm_year = g.year() - 1900;
          t.tm_mon = g.month() - 1;
          t.tm_mday = g.day();
          ISC_DATE d;
          isc_encode_sql_date(&t, &d);
          v.sqltype = SQL_TYPE_DATE | 1;
          v.sqllen = sizeof d;
          copia(&d, sizeof d);
          break;
        }
        default: {
          // Types not listed above go as text for the engine to convert; a bool, for instance, as
          // "true" or "false". sqllen counts the bytes without the length prefix: "perché" is 7
          // bytes in UTF-8, so sqllen is 7 and the buffer 9.
          const QByteArray t = x.toString().toUtf8();
          const short n = static_cast<short>(t.size());
          if (!testuale) v.sqlsubtype = kUtf8;
          v.sqltype = SQL_VARYING | 1;
          v.sqllen = n;
          b.resize(2 + static_cast<size_t>(n));
          std::memcpy(b.data(), &n, 2);
          std::memcpy(b.data() + 2, t.constData(), static_cast<size_t>(n));
          break;
        }
      }
    }
    // Points into a buffer local to this call, so the input pointers are stale once it returns.
    // That is why each call binds all its marks again, also on a statement already prepared.
    v.sqldata = b.data();
  }
  XSQLDA* out = i->out.da->sqld > 0 ? i->out.da : nullptr;
  auto riga = [&] {
    QVariantList r;
    for (int k = 0; out && k < out->sqld; ++k) r.append(valoreDa(out->sqlvar[k]));
    righe->append(r);
  };
  if (i->procedura) {
    // EXECUTE PROCEDURE opens no cursor: its outputs arrive with the execution itself, as one row.
    // massimo plays no part, and a procedure without outputs gives one empty row.
    if (isc_dsql_execute2(st, &tr_, &i->stmt, SQL_DIALECT_V6, in, out)) return fallita();
    riga();
    return true;
  }
  if (isc_dsql_execute(st, &tr_, &i->stmt, SQL_DIALECT_V6, in)) return fallita();
  // 100 is the code of a fetch that finds no more rows. Starting from it, a loop that never
  // fetches, because there are no columns or massimo is 0, counts as a normal end and not as a
  // failure.
  ISC_STATUS r = 100;
  // The limit is tested before the fetch, so no row beyond massimo is read and thrown away.
  while (out && (massimo < 0 || righe->size() < massimo) &&
         (r = isc_dsql_fetch(st, &i->stmt, SQL_DIALECT_V6, out)) == 0)
    riga();
  if (r != 0 && r != 100) return fallita();
  ISC_STATUS_ARRAY chiusura{};
  // Closes only the cursor and keeps the statement prepared. A cursor left open, as when massimo
  // stops the loop early, would make the next execution of this statement fail.
  if (out) isc_dsql_free_statement(chiusura, &i->stmt, DSQL_close);
  return true;
}

}  // namespace orv
