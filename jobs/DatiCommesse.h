#pragma once
// The job model every job window shares: the display code, which jobs and documents belong to
// a job tree, the tree's query with its counters and task states, its filter, the job states
// and the changes the tree makes (state, deletion, state definitions). The code rules
// themselves are the database's triggers; nothing here recomputes them.
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QSqlDatabase>
#include <QVector>

namespace orv {

class Interazione;

// One job as the tree holds it, by field name.
using RigaCommessa = QVariantMap;

// The trimmed code padded on the left to 10 characters, "/" and the opening year; empty
// without an opening date.
QString Codice2(const QString& codicestr, const QDate& dataape);

// CANTIERI rows of the job `id` and its descendants ("5" never matches 50 or 15). The id is
// an integer the program holds, so it stands in the text.
QString CondizioneAlbero(qint64 id, const QString& alias = QString());
// DOCT rows of the job key and of its sub-jobs: COMMESSA = key or begins with key + ".".
// Bound values: the key, then the key + ".%".
inline constexpr char CondizioneDocumentiAlbero[] = "(COMMESSA = ? or COMMESSA like ?)";

// The six counters, in the tree's order, and their display labels.
const QStringList& ColonneContatori();

struct TaskDefinito {
  qint64 id = 0;
  int ordine = 0;
  QString descrizione;
};

struct StatoCommessa {
  QString codice, descrizione;
  int simbolo = 0, ordine = 0;
};

// The "VISUALIZZA SOLO SE (DOC. ASSOCIATI)" boxes: "CON FATTURE" … "SENZA PREVENT.".
const QStringList& FiltriDocumenti();

struct FiltroCommesse {
  qint64 soggetto = 0;        // jobs whose customer or final customer it is; 0: all
  QString padre;              // CODICECOMPLETO2 of the parent: only its descendants
  QStringList stati;          // ticked state codes; none: every state
  QString periodo, anno;      // "CONTA DOC. NEL PER.:"; an empty year counts every row
  QString cerca;              // "CODICE (%LIKE%):"
  QStringList documenti;      // ticked boxes of FiltriDocumenti
  QMap<qint64, QStringList> task;  // task id -> ticked short codes ("OK", "NO", "ER", "NR")
};

class DatiCommesse {
 public:
  explicit DatiCommesse(const QSqlDatabase& db);

  // TASKS_ELENCO rows of jobs (OGGETTO 1) by ORDINE.
  QList<TaskDefinito> Task() const;
  // STATICOMMESSA by ORDINE.
  QList<StatoCommessa> Stati() const;

  // The tree's rows (query, then filter) in tree order: a parent before its children, siblings
  // by customer name then id; a job whose parent is not among the rows stands at the top. Each
  // row has the tree's fields, CODICE2, the counters and "NTASK_"/"NOTANTASK_" + task id.
  // Throws ErroreDati.
  QVector<RigaCommessa> Interroga(const FiltroCommesse& filtro) const;
  // The tree's main statement (jobs with their address rows, site manager and agent), without
  // the selection.
  static QString Selezione();
  // The counters per job key (within MESE from, to and ANNO when `nelPeriodo`) and the jobs'
  // task rows, read beside it and matched in memory.
  static QString SelezioneContatori(bool nelPeriodo);
  static QString SelezioneTask();
  // The filter of the loaded rows (search text, document boxes, task boxes).
  static bool Passa(const RigaCommessa& riga, const FiltroCommesse& filtro,
                    const QList<TaskDefinito>& task);
  // Parents before children, siblings by RAGSOC1 then ID.
  static QVector<RigaCommessa> OrdineAlbero(QVector<RigaCommessa> righe);

  // The state of the job and of its descendants that are not closed, dated today, in one
  // conditional update; the ids it changed. Throws ErroreDati.
  QList<qint64> ImpostaStato(qint64 id, const QString& codice) const;

  // Deletes the job; false with the message when it has documents or sub-jobs (its task
  // rows stay). Throws ErroreDati on a database error.
  bool Elimina(qint64 id, QString* messaggio) const;

  // A new state, or the one with that code overwritten after the question "Conflitto
  // codifica" (answered "No": nothing). True when written. Throws ErroreDati.
  bool DefinisciStato(const StatoCommessa& stato, Interazione& io) const;
  // The state found by its symbol takes the four values. Throws ErroreDati.
  bool ModificaStato(int simbolo, const StatoCommessa& stato) const;
  // The proposed order of a new state (largest + 10) and the symbols in use.
  int OrdineProposto() const;
  QList<int> SimboliUsati() const;

 private:
  QSqlDatabase db_;
};

// Messages of the tree.
inline constexpr char MsgConDocumenti[] =
    "Impossibile cancellare una commessa con documenti collegati.";
inline constexpr char MsgConSottocommesse[] =
    "Impossibile cancellare una commessa con sottocommesse collegati.";
inline constexpr char MsgNessunaCommessa[] = "E' necessario selezionare una commessa commessa.";

}  // namespace orv
