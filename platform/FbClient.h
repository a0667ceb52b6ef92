#pragma once
// What Qt's QIBASE driver cannot do: create a database and tell apart why an attach failed.
// Both go through the same libfbclient, hence the same (embedded) engine as QIBASE.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

namespace orv {

// Points the Firebird client at a configuration folder of ours, before the first connection:
// embedded engine in Classic mode, so that several programs can open one database file.
// The folder gets firebird.conf plus links to the installed engine's plugins and messages.
// Without an argument the folder is "firebird" beside the program. Returns the folder, or an
// empty text when it cannot be prepared.
QString preparaFirebirdEmbedded(const QString& cartella = QString());

// Page buffers of each attachment of a process doing bulk work. The engine's own 256 make a load
// across many indexed tables write a page back to the disk for almost every row, and on a
// database with forced writes each such write waits for the disk. In Classic mode every
// attachment has a cache of its own, taken as pages are read: up to 64 MB at 16 KB pages.
inline constexpr int PagineCacheCarichi = 4096;
// As preparaFirebirdEmbedded, for the programs that load price lists or rebuild their indexes:
// their own root ("firebird-carichi" beside the program when none is given), whose attachments
// get PagineCacheCarichi page buffers. The interactive programs keep the small cache, which
// their many attachments would otherwise multiply; forced writes stay as the file has them.
QString preparaFirebirdCarichi(const QString& cartella = QString());

struct FbEsito {
  // FileEsistente: a creation found the database already there (another program made it).
  // Bloccato: an embedded attach got no answer in time (the engine waits on a lock of its lock
  // folder, held by a process stopped or killed inside the engine).
  enum class Tipo { Nessuno, Rete, Login, FileAssente, FileNonValido, Altro, FileEsistente, Bloccato };
  bool ok = false;
  Tipo tipo = Tipo::Nessuno;
  long codiceIsc = 0;  // first gds code of the status vector
  int sqlcode = 0;
  QString messaggio;   // the engine's text, for logs meant for the administrator only
};

class FbClient {
 public:
  // Names as the client library takes them: "path" opens the file in-process; "host:path" or
  // "host/port:path" goes to a server (see DestinazioneDb). The file is created right under its
  // name: the suite's databases are made by CreaDatabase (ConnessioneFb.h), which puts a new
  // file in place only once it is complete.
  static FbEsito creaDatabase(const QString& nome, const QString& utente, const QString& password,
                              int dimensionePagina = 16384);
  // attesaS > 0: a server that has not answered within so many seconds counts as unreachable.
  static FbEsito provaConnessione(const QString& nome, const QString& utente,
                                  const QString& password, int attesaS = 0);
  // As provaConnessione, on a thread of its own: not answered within attesaS seconds, it is given
  // up as Bloccato. That thread may stay waiting in the engine for good, so from then on the
  // process ends without the client library's own cleanup, which would wait for it.
  static FbEsito provaConnessioneEntro(const QString& nome, const QString& utente,
                                       const QString& password, int attesaS);
  // Drops the database (nobody else may be attached): how a file on a server goes.
  static FbEsito cancellaDatabase(const QString& nome, const QString& utente,
                                  const QString& password);

  // The client library closes every attachment of the process on SIGTERM and SIGINT, through
  // its own handler: from this call on it leaves them open, the program ending by itself (see
  // ArrestoSuSegnale). Other shutdowns (the end of the process) go on as before.
  static void lasciaSegnaliAlProgramma();

  // Asks the engine about the connection's attachment without a transaction (one round trip to
  // a server): not ok, with the engine's words, when the attachment no longer works.
  static FbEsito verificaAttacco(const QSqlDatabase& db);
  // The same on the client library's handle of the attachment, taken on the connection's own
  // thread (attaccoDi) and usable from another one: the client serialises calls on one
  // attachment, so a check that never gets its answer can wait apart from the program.
  using Attacco = unsigned int;
  static Attacco attaccoDi(const QSqlDatabase& db);
  static FbEsito verificaAttacco(Attacco attacco);

  // Whether the connection is an open attachment of this client library (QIBASE).
  static bool attaccoFirebird(const QSqlDatabase& db);
  // One statement without values on the connection's own attachment, in a new transaction of
  // ours committed at once: a refused statement or commit is rolled back, nothing stays open.
  // The connection must have no transaction of the driver's open (see EseguiControllato).
  static FbEsito eseguiInTransazioneNuova(const QSqlDatabase& db, const QString& sql);
  // Several such statements in one transaction and one commit: all of them or none.
  static FbEsito eseguiInTransazioneNuova(const QSqlDatabase& db, const QStringList& sql);
};

// A lock between processes on one database: a row of a small table held by an update in a
// transaction of its own, on an attachment of its own. A second holder fails at once (prova) or
// retries until the first one commits or ends (acquisisci). The table must exist.
class BloccoRiga {
 public:
  // nomeDatabase as the client library takes it ("path" or "host:path"); the row is the one of
  // `tabella` whose `campo` holds `chiave` (all three written by the program, never by users).
  BloccoRiga(QString nomeDatabase, QString utente, QString password, QString tabella,
             QString campo, QString chiave);
  ~BloccoRiga();
  BloccoRiga(const BloccoRiga&) = delete;
  BloccoRiga& operator=(const BloccoRiga&) = delete;

  // Waits up to attesaMs (processing pending events) for the lock; true when held. Only a row
  // held by another transaction is waited for: any other failure (no table, no database) ends
  // the wait at once, with its reason in ultimoErrore().
  bool acquisisci(int attesaMs);
  // One attempt only.
  bool prova();
  void rilascia();
  bool attivo() const { return tr_ != 0; }
  QString ultimoErrore() const { return errore_; }

 private:
  bool collega();

  QString nome_, utente_, password_, tabella_, campo_, chiave_;
  QString errore_;
  bool conflitto_ = false;  // the last attempt met another holder
  unsigned int db_ = 0;  // isc handles (FB_API_HANDLE)
  unsigned int tr_ = 0;
};

// Reads on a connection's own attachment in a read-only, read-committed transaction of its own,
// started at the first read and kept until chiudi(): each read sees what is committed at that
// moment, as a statement in a transaction of its own would, without a transaction started and
// committed per statement (each costs a page written to disk). Such a transaction holds back
// neither other desks nor garbage collection, however long it stays open. Statements are
// prepared at their first use and kept until rilasciaIstruzioni() or chiudi(). Uncommitted writes
// of the connection's own transaction are not seen. chiudi() must come before the connection is
// closed or reopened.
class LettoreFb {
 public:
  explicit LettoreFb(QSqlDatabase db);
  ~LettoreFb();
  LettoreFb(const LettoreFb&) = delete;
  LettoreFb& operator=(const LettoreFb&) = delete;

  // The first row of a SELECT or the outputs of an EXECUTE PROCEDURE (values in order to its "?"
  // marks) in `riga`, empty when there is no row; CHAR values without their padding. False with
  // the engine's words in `errore`.
  bool primaRiga(const QString& sql, const QVariantList& valori, QVariantList* riga,
                 QString* errore = nullptr);
  // Up to `massimo` rows of a SELECT (-1 every row), as primaRiga reads the first.
  bool righe(const QString& sql, const QVariantList& valori, int massimo,
             QList<QVariantList>* righe, QString* errore = nullptr);
  // Frees the statements (which keep the tables they read in use), not the transaction.
  void rilasciaIstruzioni();
  // Ends the transaction and frees the statements.
  void chiudi();

 private:
  struct Istruzione;
  bool avvia(QString* errore);
  QSqlDatabase db_;
  unsigned int att_ = 0;  // isc handles (FB_API_HANDLE)
  unsigned int tr_ = 0;
  std::vector<std::unique_ptr<Istruzione>> istruzioni_;
};

// Forced writes of a database file, kept in its header (copies of the file keep them too). On,
// every commit waits for its pages to reach the disk; off suits only throwaway files (tests,
// benchmarks), which a crash may leave corrupt.
FbEsito ImpostaScrittureForzate(const QString& nome, const QString& utente,
                                const QString& password, bool forzate);

}  // namespace orv
