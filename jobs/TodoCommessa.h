#pragma once
// A job's to-do list: its task rows, made the first time the list is shown (with the EAN-13 of
// the row id), the task menu's entries by state, and the state changes and notes, each dated
// today with the user who made it.
#include <QDate>
#include <QList>
#include <QString>

class QSqlDatabase;

namespace orv {

class TDM_RK;

struct TaskDiCommessa {
  qint64 id = 0, rif_task = 0;
  QString descrizione, stato, nota, chi, codicebarre;
  QDate quando;
};

// What the task menu offers for a row: entry A (ESEGUITO / NON ESEGUITO), B (enable or
// disable), C (note), D ("IN ERRORE").
struct VociTask {
  QString captionA, captionB;
  int iconaA = 0, iconaB = 0;
  bool abilitaA = false, abilitaB = false, abilitaC = false, abilitaD = false;
};
VociTask MenuTask(const QString& stato, const QString& nota, bool bloccata);

// The actions of the menu, as the tool names them.
enum class AzioneTask { Abilita, Disabilita, Eseguito, NonEseguito, Errore };

class TodoCommessa {
 public:
  explicit TodoCommessa(TDM_RK& dm);

  // The job's rows by task order, the missing ones made in state "NR" (in one transaction).
  // Nothing for job 0. Throws ErroreDati.
  QList<TaskDiCommessa> Carica(qint64 commessa) const;
  // The action on the row, when the menu offers it (otherwise false and `motivo`); QUANDO
  // today, CHI the logged user. Throws ErroreDati.
  bool Cambia(qint64 riga, AzioneTask azione, QString* motivo) const;
  // The note; state, date and user stay. Throws ErroreDati.
  void Nota(qint64 riga, const QString& testo) const;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
