#pragma once
// The visit schedule without its windows: the groups of deadlines still to schedule, the
// technicians, the planner's appointments, the assignment of a group to a technician and a
// time, the deletion of appointments and groups, and the frame's settings file.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace orv {

class DataSet;
class MemTable;

// The frame's settings (IMPO_SCAD_MANUT.txt, section "Generale").
struct ImpostazioniScadManut {
  int zoom = 3, giorni = 5, vista = 0, intervallo = 60;
  static QString File(const QString& cartellaTemporaneaLocale);  // the folder made when missing
  static ImpostazioniScadManut Leggi(const QString& file);
  static void Scrivi(const QString& file, const char* chiave, int valore);
};

// The "N. GIORNI" editor: 3 or 4 becomes 1, 2 becomes 5.
int GiorniMostrati(int valore);

// The filter of the host: 0 none, 1 contract, 2 head plant, 3 customer, 4 sub-plant.
struct ContestoScadenze {
  int tipo = 0;
  qint64 id = 0;
};

struct FiltroDaProgrammare {
  ContestoScadenze contesto;
  QString periodo, anno;
  QString cerca;              // terms joined by "+"
  bool accorpa = true;        // "ACCORPA PER CODICE IMPIANTO PRINCIPALE"
  bool separaTicket = true;   // "SEPARA RICHIESTE CON TICKET"
  QDate oggi = QDate::currentDate();
};

struct Appuntamento {
  QString dbkey;
  QDateTime inizio, fine;
  QDate dataMax;
  qint64 risorsa = 0;  // the technician's RISORSE.ID
  QString noteLocal, noteSm;
  int iconaUrgente = 0, iconaEsito = 0, iconaTicket = 0;
};

struct EsitoAssegnazione {
  bool fatta = false;
  Appuntamento appuntamento;
  QList<qint64> visite;
};

// The appointment's caption as the planner shows it, and its hint.
QString TitoloAppuntamento(const Appuntamento& a);
QString SuggerimentoAppuntamento(const Appuntamento& a);

class PlannerManutenzioni {
 public:
  explicit PlannerManutenzioni(const QSqlDatabase& db);

  // TMemToDo's columns, and the groups of unassigned deadlines refilled into it, most overdue
  // first. Throws ErroreDati.
  static void StrutturaDaProgrammare(MemTable& t);
  void DaProgrammare(const FiltroDaProgrammare& f, MemTable& t);
  // The ids of the group at the list's current row, joined by "+" (FromEventoToListaScadManut).
  QString VisiteDelGruppo(const DataSet& riga) const;

  // TMemRisorse's columns and rows; only the managed ones unless `tutte`.
  static void StrutturaRisorse(MemTable& t);
  void CaricaRisorse(MemTable& t, bool tutte);
  // Numbers the shown technicians 1, 2, 3 … in list order (others -1); how many.
  static int ContaRisorseSelezionate(MemTable& t);
  // The technician's row written by ID (a new one takes the next id first).
  void ScriviRisorsa(DataSet& riga);

  // The appointments starting from `dal` to 30 days later, filtered as the host is.
  QList<Appuntamento> Appuntamenti(const QDate& dal, const ContestoScadenze& filtro, bool filtrato);
  // The appointment holding the technician's time `quando`, if any.
  bool Occupata(qint64 risorsa, const QDateTime& quando);

  // The list row's group dropped on the technician at `inizio`: one appointment as long as its
  // visits (30 minutes when they say 0) and the visits assigned to it, in one transaction. An
  // occupied time or a group without visits does nothing. The row leaves the list (which is not
  // read again).
  EsitoAssegnazione Assegna(DataSet& riga, qint64 risorsa, const QDateTime& inizio);
  // An appointment moved to another technician or time, keeping its length.
  void Sposta(const QString& dbkey, qint64 risorsa, const QDateTime& inizio);
  // An appointment's end moved (the frame's resize).
  void Ridimensiona(const QString& dbkey, const QDateTime& fine);
  // "Elimina e riprogramma": the appointment goes, its visits return to the list.
  void Elimina(const QString& dbkey);
  // "Cancella": the group's deadline rows deleted, in one transaction; how many.
  int CancellaGruppo(const DataSet& riga);

 private:
  QList<qint64> IdsDelGruppo(const DataSet& riga) const;
  QSqlDatabase db_;
};

inline constexpr char DomandaCancellaGruppo[] =
    "Si è certi di voler cancellare l'evento selezionato?\rN.B.: Qualora l'evento fosse stato "
    "creato in automatico da contratto di manutenzione, questo potrebbe essere nuovamente "
    "ricreato dagli automatismi del software.";
inline constexpr char DomandaRicalcolo[] =
    "Questa procedura ricalcola le scadenze amministrative e di manutenzione ordinaria legate a "
    "contratti in essere. \rNon verranno prese in esame scadenze già assegnate al planner "
    "oppure modificate dall'utente (assegnate note, etc...).\rL'operazione potrebbe durare "
    "alcuni minuti.\rSi desidera procedere?";

}  // namespace orv
