/*
 * Keeps a job's tasks in line with the list in TASKS_ELENCO and moves them between the states NR,
 * NO, OK and ER. Loading first adds the rows the job lacks, then reads the whole list back. What a
 * state permits is decided in MenuTask alone: Cambia asks it again with the row's stored state and
 * note, so a change that the menu wouldn't offer is refused with a reason. Notes are written
 * separately, but a non-blank one prevents the task from being disabled.
 */
#include "jobs/TodoCommessa.h"

#include <QSqlDatabase>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "jobs/QueryDati.h"

namespace orv {

// The icon numbers are more than decoration: Cambia reads them to tell which of its two meanings
// entry A or B has. Changing one here without changing Cambia would make the matching action
// unavailable.
VociTask MenuTask(const QString& stato, const QString& nota, bool bloccata) {
  VociTask v;
  const QString eseguito = QStringLiteral("Imposta come \"ESEGUITO\"");
  // In NR only entry B is enabled; A keeps its caption but can't be used until the task is
  // enabled.
  if (stato == QLatin1String("NR")) {
    v.captionA = eseguito;
    v.iconaA = 228;
    v.captionB = QStringLiteral("Abilita task");
    v.iconaB = 28;
    v.abilitaB = true;
  } else {
    // "ER" has no arrangement of its own: it offers what "NO" does, "IN ERRORE" aside.
    const bool fatto = stato == QLatin1String("OK");
    v.captionA = fatto ? QStringLiteral("Imposta come \"NON ESEGUITO\"") : eseguito;
    v.iconaA = fatto ? 227 : 228;
    v.abilitaA = v.abilitaC = true;
    v.abilitaD = stato != QLatin1String("ER");
    v.iconaB = 30;
    // A note of blanks only counts as no note.
    v.abilitaB = nota.trimmed().isEmpty();
    v.captionB = QStringLiteral("Disabilita task") +
                 (v.abilitaB ? QString() : QStringLiteral(" (impossibile - vedi NOTE)"));
  }
  if (bloccata) v.abilitaA = v.abilitaB = v.abilitaC = v.abilitaD = false;
  return v;
}

TodoCommessa::TodoCommessa(TDM_RK& dm) : dm_(dm) {}

QList<TaskDiCommessa> TodoCommessa::Carica(qint64 commessa) const {
  QList<TaskDiCommessa> righe;
  if (commessa == 0) return righe;
  const QSqlDatabase& db = dm_.Connessione;
  InTransazione(db, [&] {
    // The missing tasks are collected in a block of their own, so the reading query is closed
    // before the inserts begin.
    QList<qint64> mancanti;
    {
      QueryDati q(db,
                  "select TE.ID from TASKS_ELENCO TE where TE.OGGETTO = 1 and not exists (select 1 "
                  "from TASKS_COMMESSA TC where TC.RIF_TASK = TE.ID and TC.RIF_COMMESSA = ?) "
                  "order by TE.ORDINE",
                  {commessa});
      while (q.next()) mancanti << q.value(0).toLongLong();
    }
    for (qint64 task : mancanti) {
      // The id is drawn before the insert because the bar code is built from it.
      const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_TASKS_COMMESSA_ID"), db);
      if (id <= 0) throw ErroreDati(QStringLiteral("Impossibile ottenere un nuovo id di task."));
      // The check digit in `cifra` is appended to the code; when EAN13Valido refuses, the column
      // gets a typed null instead of a partial code.
      QString codice = QString::number(id), cifra;
      const QVariant barre = dm_.EAN13Valido(codice, cifra, QStringLiteral("crea"))
                                 ? QVariant(codice + cifra)
                                 : QVariant(QMetaType(QMetaType::QString));
      EseguiDati(db,
                 "insert into TASKS_COMMESSA (ID, RIF_TASK, RIF_COMMESSA, STATO, NOTA_STATO, CHI, "
                 "CODICEBARRE) values (?, ?, ?, 'NR', '', '', ?)",
                 {id, task, commessa, barre});
    }
  });
  QueryDati q(db,
              "select TC.ID, TC.RIF_TASK, TE.DESCRIZIONE, TC.STATO, TC.NOTA_STATO, TC.CHI, "
              "TC.CODICEBARRE, TC.QUANDO from TASKS_COMMESSA TC join TASKS_ELENCO TE on TE.ID = "
              "TC.RIF_TASK where TC.RIF_COMMESSA = ? and TE.OGGETTO = 1 order by TE.ORDINE, TE.ID",
              {commessa});
  while (q.next()) {
    TaskDiCommessa t;
    t.id = q.value(0).toLongLong();
    t.rif_task = q.value(1).toLongLong();
    t.descrizione = q.value(2).toString().trimmed();
    t.stato = q.value(3).toString().trimmed();
    // An empty state reads as NR, here and in Cambia, so the list and the permitted actions agree.
    if (t.stato.isEmpty()) t.stato = QStringLiteral("NR");
    t.nota = q.value(4).toString();
    t.chi = q.value(5).toString().trimmed();
    t.codicebarre = q.value(6).toString().trimmed();
    t.quando = q.value(7).toDate();
    righe << t;
  }
  return righe;
}

bool TodoCommessa::Cambia(qint64 riga, AzioneTask azione, QString* motivo) const {
  const QSqlDatabase& db = dm_.Connessione;
  QString stato, nota;
  {
    QueryDati q(db, "select STATO, NOTA_STATO from TASKS_COMMESSA where ID = ?", {riga});
    if (!q.next()) {
      if (motivo) *motivo = QStringLiteral("Task non trovato: ") + QString::number(riga);
      return false;
    }
    stato = q.value(0).toString().trimmed();
    if (stato.isEmpty()) stato = QStringLiteral("NR");
    nota = q.value(1).toString();
  }
  // The lock flag is passed as false: this test covers only state and note.
  const VociTask v = MenuTask(stato, nota, false);
  QString nuovo;
  bool offerta = false;
  // Paired actions share one menu entry, so the icon must match too. For a task in OK, entry A is
  // enabled with icon 227: NonEseguito passes, while Eseguito, which needs 228, is refused.
  switch (azione) {
    case AzioneTask::Abilita:
      offerta = v.abilitaB && v.iconaB == 28;
      nuovo = QStringLiteral("NO");
      break;
    case AzioneTask::Disabilita:
      offerta = v.abilitaB && v.iconaB == 30;
      nuovo = QStringLiteral("NR");
      break;
    case AzioneTask::Eseguito:
      offerta = v.abilitaA && v.iconaA == 228;
      nuovo = QStringLiteral("OK");
      break;
    case AzioneTask::NonEseguito:
      offerta = v.abilitaA && v.iconaA == 227;
      nuovo = QStringLiteral("NO");
      break;
    case AzioneTask::Errore:
      offerta = v.abilitaD;
      nuovo = QStringLiteral("ER");
      break;
  }
  if (!offerta) {
    // When a note is what blocks Disabilita, the reason is the menu caption itself, which points
    // to the notes.
    if (motivo)
      *motivo = azione == AzioneTask::Disabilita && !v.abilitaB && stato != QLatin1String("NR")
                    ? v.captionB
                    : QStringLiteral("Operazione non disponibile per il task nello stato ") +
                          stato + '.';
    return false;
  }
  // With no logged user this stays null, and the coalesce in the update keeps the name already in
  // CHI.
  QVariant chi(QMetaType(QMetaType::QString));
  if (!dm_.QUtente.isEmpty()) chi = dm_.QUtente.value(0).toString();
  EseguiDati(db,
             "update TASKS_COMMESSA set STATO = ?, QUANDO = cast('TODAY' as DATA_STD), CHI = "
             "coalesce(?, CHI) where ID = ?",
             {nuovo, chi, riga});
  return true;
}

void TodoCommessa::Nota(qint64 riga, const QString& testo) const {
  EseguiDati(dm_.Connessione, "update TASKS_COMMESSA set NOTA_STATO = ? where ID = ?",
             {testo, riga});
}

}  // namespace orv
