/*
 * Turns the deadlines of SCADMANUT into technicians' appointments in PLANNERMANUT. DaProgrammare
 * fills an in-memory list with one row per group of unassigned deadlines, and the actions on a row
 * find the deadlines behind it again through IdsDelGruppo. Assegna stores the appointment and
 * writes its DBKEY into their ID_INCARICO, the link Appuntamenti joins on and the reason they drop
 * out of the next list. Both in-memory tables need their structure method called before rows are
 * loaded by position. Writes that touch several rows go through InTransazione.
 */
#include "jobs/PlannerManutenzioni.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <cmath>

#include "core/config/Configurazione.h"
#include "core/datamodule/ServiziDM.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/DatePeriodi.h"
#include "jobs/QueryDati.h"
#include "jobs/ScadenzeManutenzione.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// A null variant gives an empty string, so callers compare or store the result without a null
// test.
QString Testo(const QVariant& v) { return v.toString().trimmed(); }

constexpr char Sezione[] = "Generale";

}  // namespace

QString ImpostazioniScadManut::File(const QString& cartella) {
  const QString dir = QDir(cartella).filePath(QStringLiteral("Configurazioni"));
  QDir().mkpath(dir);
  return QDir(dir).filePath(QStringLiteral("IMPO_SCAD_MANUT.txt"));
}

ImpostazioniScadManut ImpostazioniScadManut::Leggi(const QString& file) {
  // The default is also the result when the stored text is not a whole number: "Zoom=abc" gives 3.
  const auto intero = [&](const char* chiave, int predefinito) {
    bool ok = false;
    const int n = IniLeggiValore(file, QLatin1String(Sezione), QLatin1String(chiave),
                                 QString::number(predefinito))
                      .toInt(&ok);
    return ok ? n : predefinito;
  };
  ImpostazioniScadManut i;
  i.zoom = intero("Zoom", 3);
  i.giorni = intero("NGiorni", 5);
  i.vista = intero("Vista", 0);
  i.intervallo = intero("Intervallo", 60);
  return i;
}

void ImpostazioniScadManut::Scrivi(const QString& file, const char* chiave, int valore) {
  IniScriviValore(file, QLatin1String(Sezione), QLatin1String(chiave), QString::number(valore));
}

int GiorniMostrati(int valore) {
  if (valore == 3 || valore == 4) return 1;
  if (valore == 2) return 5;
  return valore;
}

QString TitoloAppuntamento(const Appuntamento& a) { return a.noteLocal.left(50); }

QString SuggerimentoAppuntamento(const Appuntamento& a) {
  if (!a.noteSm.trimmed().isEmpty())
    return a.noteLocal + QStringLiteral("\r---\r") + a.noteSm;
  return a.noteLocal + u'\r' + a.noteSm;
}

PlannerManutenzioni::PlannerManutenzioni(const QSqlDatabase& db) : db_(db) {}

// The 21 columns stand in the order of DaProgrammare's select list, because its rows are plain
// value lists filled by position. Adding or moving one here means changing that select and the
// loop's count of 21 as well.
void PlannerManutenzioni::StrutturaDaProgrammare(MemTable& t) {
  t.Close();
  for (const char* c : {"ID_CONTRATTO", "ID_CLIENTE", "ID_INDIRIZZO", "ID_CAPOIMPIANTO",
                        "ID_IMPIANTO"})
    t.AggiungiCampo(QLatin1String(c), TipoDato::Intero64);
  t.AggiungiCampo(QStringLiteral("DATA_PREVISTA"), TipoDato::Data);
  t.AggiungiCampo(QStringLiteral("DATA_MAX"), TipoDato::Data);
  t.AggiungiCampo(QStringLiteral("GIORNI_RIMANENTI"), TipoDato::Intero);
  t.AggiungiCampo(QStringLiteral("GIORNI_RIMANENTI2"), TipoDato::Intero);
  t.AggiungiCampo(QStringLiteral("STATO"), TipoDato::Testo, 15);
  t.AggiungiCampo(QStringLiteral("NOTE"), TipoDato::Memo);
  for (const char* c : {"RAGSOC", "TIPOINDIRIZZO", "CI1", "MATR1", "DESCR1", "CI2", "MATR2",
                        "DESCR2", "CATEGDESCR_SCAD", "COD_TICKET"})
    t.AggiungiCampo(QLatin1String(c), TipoDato::Testo, 250);
  t.Open();
}

// Joins two forms of one select with union: the deadlines that are not invoicing, and those with
// CATEG_SCAD 'F', which show the contract's code in place of the plant's description. Grouping
// comes from the removal of duplicates alone: a column replaced by a constant no longer tells rows
// apart, so deadlines that differ only there become one row.
void PlannerManutenzioni::DaProgrammare(const FiltroDaProgrammare& f, MemTable& t) {
  QDate d1, d2;
  DatePeriodo(f.periodo, f.anno, d1, d2);
  // The contract separates rows only when the host filters on one; otherwise deadlines of two
  // contracts can share a row, with ID_CONTRATTO 0.
  const QString contratto =
      f.contesto.tipo == 1 ? QStringLiteral("S.ID_CONTRATTO") : QStringLiteral("0");
  const QString impianto = f.accorpa ? QStringLiteral("0") : QStringLiteral("S.ID_IMPIANTO");
  const QString separate = f.separaTicket
                               ? QStringLiteral("cast(S.NOTE as varchar(4000)), S.CATEGDESCR_SCAD, "
                                                "S.COD_TICKET")
                               : QStringLiteral("cast('' as varchar(4000)), cast('' as "
                                                "varchar(100)), cast('' as varchar(50))");
  const QString sotto = f.accorpa ? QStringLiteral("cast('' as varchar(250)), cast('' as "
                                                   "varchar(50)), cast('' as varchar(250))")
                                  : QStringLiteral("P2.CODICESTR, P2.MATRICOLA, P2.DESCRIZIONE");
  // Binding is by position, so each value is appended as its placeholder is written. Both halves
  // of the union add the same values in the same order, so it does not matter which is built
  // first.
  QVariantList valori;
  const auto select = [&](bool fatture) {
    QString s = QStringLiteral(
                    "select distinct %1, S.ID_CLIENTE, S.ID_INDIRIZZO, S.ID_CAPOIMPIANTO, %2, "
                    "S.DATA_PREVISTA, S.DATA_MAX, cast(? as date) - S.DATA_PREVISTA, cast(? as "
                    "date) - S.DATA_MAX, cast('' as varchar(15)), %3, C.RAGSOC, I.TIPOINDIRIZZO, "
                    "P.CODICESTR, P.MATRICOLA, %4, %5 from SCADMANUT S "
                    "left join SOGGETTI C on C.PROGRESSIVO = S.ID_CLIENTE "
                    "left join SOGGETTI I on I.PROGRESSIVO = S.ID_INDIRIZZO "
                    "left join IMPIANTI P on P.ID = S.ID_CAPOIMPIANTO "
                    "left join IMPIANTI P2 on P2.ID = S.ID_IMPIANTO "
                    "left join CONTRATTI K on K.PROGRESSIVO = S.ID_CONTRATTO "
                    "where (S.ID_INCARICO = '' or S.ID_INCARICO is null) and ")
                    .arg(contratto, impianto,
                         QStringLiteral("%1").arg(separate.section(u',', 0, 0)),
                         fatture ? QStringLiteral("cast('FATTURAZ. CONTRATTO \"' || "
                                                  "coalesce(trim(K.CODICE), '') || '\"' as "
                                                  "varchar(250))")
                                 : QStringLiteral("cast(P.DESCRIZIONE as varchar(250))"),
                         sotto + u',' + separate.section(u',', 1));
    // The day counts are today minus the date: on 10 March a planned date of 1 March gives 9.
    // Positive means overdue, which the descending sort on columns 8 and 9 relies on.
    valori << f.oggi << f.oggi;
    s += fatture ? QStringLiteral("S.CATEG_SCAD = 'F'") : QStringLiteral("coalesce(S.CATEG_SCAD, '') <> 'F'");
    // Overdue deadlines are listed whatever period is chosen; the period adds those planned inside
    // it, both ends included.
    s += QStringLiteral(" and ((S.DATA_PREVISTA between ? and ?) or cast(? as date) - "
                        "S.DATA_PREVISTA > 0)");
    valori << d1 << d2 << f.oggi;
    switch (f.contesto.tipo) {
      case 1: s += QStringLiteral(" and S.ID_CONTRATTO = ?"); valori << f.contesto.id; break;
      case 2: s += QStringLiteral(" and S.ID_CAPOIMPIANTO = ?"); valori << f.contesto.id; break;
      case 3: s += QStringLiteral(" and P.CLIENTE = ?"); valori << f.contesto.id; break;
      case 4: s += QStringLiteral(" and %1 = ?").arg(impianto); valori << f.contesto.id; break;
      default: break;
    }
    // Each term must match at least one of the three columns, and "A+B" needs both terms to match.
    // Blank terms are dropped, so "A+ +" searches for A alone.
    for (const QString& termine : f.cerca.split(u'+', Qt::SkipEmptyParts)) {
      if (termine.trimmed().isEmpty()) continue;
      s += QStringLiteral(" and (S.COD_TICKET containing ? or P.MATRICOLA containing ? or "
                          "P.CODICESTR containing ?)");
      valori << termine.trimmed() << termine.trimmed() << termine.trimmed();
    }
    return s;
  };
  const QString sql = select(false) + QStringLiteral(" union ") + select(true) +
                      QStringLiteral(" order by 8 desc, 9 desc");
  // The rows are collected before the table is emptied, so a query that fails to open leaves the
  // old list in place.
  QVector<QVector<QVariant>> righe;
  {
    QueryDati q(db_, sql, valori);
    while (q.next()) {
      QVector<QVariant> r;
      for (int i = 0; i < 21; ++i) {
        QVariant v = q.value(i);
        if (v.typeId() == QMetaType::QString) v = Testo(v);
        r << v;
      }
      // The columns' order: CATEGDESCR_SCAD and COD_TICKET after the sub-plant's texts.
      righe << r;
    }
  }
  t.EmptyTable();
  t.AggiungiRighe(righe);
  t.First();
}

// Rebuilds the group from the row's own fields, not from stored ids, so those fields must stay as
// DaProgrammare loaded them.
QList<qint64> PlannerManutenzioni::IdsDelGruppo(const DataSet& riga) const {
  QString sql = QStringLiteral(
      "select ID from SCADMANUT where DATA_PREVISTA = ? and ID_CLIENTE = ? and ID_INDIRIZZO = ? "
      "and ID_CAPOIMPIANTO = ?");
  QVariantList valori{riga.Value(QStringLiteral("DATA_PREVISTA")),
                      riga.Value(QStringLiteral("ID_CLIENTE")).toLongLong(),
                      riga.Value(QStringLiteral("ID_INDIRIZZO")).toLongLong(),
                      riga.Value(QStringLiteral("ID_CAPOIMPIANTO")).toLongLong()};
  const qint64 impianto = riga.Value(QStringLiteral("ID_IMPIANTO")).toLongLong();
  // A row grouped by head plant carries 0 here; the condition is then left out and the deadlines
  // of all its sub-plants are taken.
  if (impianto != 0) {
    sql += QStringLiteral(" and ID_IMPIANTO = ?");
    valori << impianto;
  }
  QList<qint64> ids;
  QueryDati q(db_, sql + QStringLiteral(" order by ID"), valori);
  while (q.next()) ids << q.value(0).toLongLong();
  return ids;
}

QString PlannerManutenzioni::VisiteDelGruppo(const DataSet& riga) const {
  if (!riga.Active() || riga.IsEmpty()) return {};
  QStringList t;
  for (const qint64 id : IdsDelGruppo(riga)) t << QString::number(id);
  return t.join(u'+');
}

void PlannerManutenzioni::StrutturaRisorse(MemTable& t) {
  t.Close();
  t.AggiungiCampo(QStringLiteral("ID"), TipoDato::Intero64);
  t.AggiungiCampo(QStringLiteral("ID_ARTICOLO"), TipoDato::Intero64);
  for (const char* c : {"CODICE", "DESCRIZIONE", "PWD"})
    t.AggiungiCampo(QLatin1String(c), TipoDato::Testo, 50);
  t.AggiungiCampo(QStringLiteral("PARAMETRI"), TipoDato::Memo);
  t.AggiungiCampo(QStringLiteral("SELEZIONATO"), TipoDato::Testo, 1);
  t.AggiungiCampo(QStringLiteral("ID_RISORSA"), TipoDato::Intero);
  t.AggiungiCampo(QStringLiteral("GESTITA"), TipoDato::Testo, 1);
  t.Open();
}

// Each technician starts as shown, with ID_RISORSA -1 until ContaRisorseSelezionate numbers the
// rows. A null GESTITA counts as managed both in the where clause and in the loaded value.
void PlannerManutenzioni::CaricaRisorse(MemTable& t, bool tutte) {
  QueryDati q(db_, tutte ? QStringLiteral("select ID, ID_ARTICOLO, CODICE, DESCRIZIONE, PWD, "
                                          "PARAMETRI, GESTITA from RISORSE order by CODICE")
                         : QStringLiteral("select ID, ID_ARTICOLO, CODICE, DESCRIZIONE, PWD, "
                                          "PARAMETRI, GESTITA from RISORSE where ((GESTITA='S') "
                                          "or (GESTITA is null)) order by CODICE"));
  QVector<QVector<QVariant>> righe;
  while (q.next()) {
    const QString gestita = Testo(q.value(6));
    righe << QVector<QVariant>{q.value(0).toLongLong(), q.value(1).toLongLong(), Testo(q.value(2)),
                               Testo(q.value(3)), Testo(q.value(4)), q.value(5), QStringLiteral("S"), -1,
                               gestita == QLatin1String("N") ? gestita : QStringLiteral("S")};
  }
  t.EmptyTable();
  t.AggiungiRighe(righe);
  t.First();
}

// Flags S, N, S give 1, -1, 2 and a result of 2. The numbers are stored in the rows, so a change
// of selection or order needs a new call. The cursor and Tag are put back at the end.
int PlannerManutenzioni::ContaRisorseSelezionate(MemTable& t) {
  if (!t.Active() || t.IsEmpty()) return 0;
  const int posizione = t.RecNo();
  int n = 0;
  // Local updates: nothing is written back meanwhile.
  const int tag = t.Tag;
  t.Tag = 1;
  for (bool r = t.First(); r; r = t.Next()) {
    const bool mostrata = Testo(t.Value(QStringLiteral("SELEZIONATO"))) == QLatin1String("S");
    t.Edit();
    t.SetValue(QStringLiteral("ID_RISORSA"), mostrata ? ++n : -1);
    t.Post();
  }
  t.Tag = tag;
  t.MoveTo(posizione);
  return n;
}

// The id is captured by reference, so one taken from the generator inside the transaction is still
// known after the commit. If the transaction throws, the row in memory keeps its old id.
void PlannerManutenzioni::ScriviRisorsa(DataSet& riga) {
  qint64 id = riga.Value(QStringLiteral("ID")).toLongLong();
  InTransazione(db_, [&] {
    if (id <= 0) {
      id = GetNuovoID(QStringLiteral("SP_GEN_RISORSE_ID"), db_);
      if (id <= 0) throw ErroreDati(QStringLiteral("Impossibile ottenere un nuovo id di risorsa."));
    }
    const QVariantList valori{riga.Value(QStringLiteral("ID_ARTICOLO")).toLongLong(),
                              Testo(riga.Value(QStringLiteral("CODICE"))),
                              Testo(riga.Value(QStringLiteral("DESCRIZIONE"))),
                              Testo(riga.Value(QStringLiteral("PWD"))),
                              riga.Value(QStringLiteral("PARAMETRI")).toString(),
                              Testo(riga.Value(QStringLiteral("GESTITA"))), id};
    // Matching on ID lets one statement serve both cases: a known id is updated, a new one
    // inserted.
    EseguiDati(db_,
               "update or insert into RISORSE (ID_ARTICOLO, CODICE, DESCRIZIONE, PWD, PARAMETRI, "
               "GESTITA, ID) values (?, ?, ?, ?, ?, ?, ?) matching (ID)",
               valori);
  });
  if (riga.Value(QStringLiteral("ID")).toLongLong() != id) {
    // The id made for a new row goes back into it.
    const int tag = riga.Tag;
    riga.Tag = 1;
    if (riga.State() == StatoDataSet::Consultazione) riga.Edit();
    riga.SetValue(QStringLiteral("ID"), id);
    // Post also ends an edit the caller had already begun, with whatever else was pending in the
    // row.
    riga.Post();
    riga.Tag = tag;
  }
}

namespace {

// Reads by position, so the order must follow ColonneAppuntamento. Null icons become 0 and a null
// DATA_MAX an invalid date.
Appuntamento DaRiga(QueryDati& q) {
  Appuntamento a;
  a.dbkey = Testo(q.value(0));
  a.inizio = q.value(1).toDateTime();
  a.fine = q.value(2).toDateTime();
  a.dataMax = q.value(3).toDate();
  a.risorsa = q.value(4).toLongLong();
  a.noteLocal = q.value(5).toString();
  a.noteSm = q.value(6).toString();
  a.iconaUrgente = q.value(7).toInt();
  a.iconaEsito = q.value(8).toInt();
  a.iconaTicket = q.value(9).toInt();
  return a;
}

constexpr char ColonneAppuntamento[] =
    "P.DBKEY, P.STARTTIME, P.ENDTIME, P.DATA_MAX, P.ID_RISORSA, P.NOTE_LOCAL, P.NOTE_SM, "
    "P.ICONA_URGENTE, P.ICONA_ESITO, P.ICONA_TICKET";

}  // namespace

QList<Appuntamento> PlannerManutenzioni::Appuntamenti(const QDate& dal,
                                                      const ContestoScadenze& filtro,
                                                      bool filtrato) {
  QString sql = QStringLiteral("select distinct ") + QLatin1String(ColonneAppuntamento) +
                QStringLiteral(" from PLANNERMANUT P");
  QVariantList valori;
  // For types 1 to 4 the join alone drops appointments without visits, even when `filtrato` is
  // false. It also yields one row per visit, which the distinct folds back into one per
  // appointment.
  const bool conVisite = filtro.tipo >= 1 && filtro.tipo <= 4;
  if (conVisite) sql += QStringLiteral(" join SCADMANUT S on S.ID_INCARICO = P.DBKEY");
  sql += QStringLiteral(" where P.STARTTIME between ? and ?");
  // Both limits are midnights: from 1 March the last start taken is 31 March at 00:00.
  valori << QDateTime(dal, QTime(0, 0)) << QDateTime(dal.addDays(30), QTime(0, 0));
  if (conVisite && filtrato) {
    switch (filtro.tipo) {
      case 1: sql += QStringLiteral(" and S.ID_CONTRATTO = ?"); break;
      case 2: sql += QStringLiteral(" and S.ID_CAPOIMPIANTO = ?"); break;
      case 4: sql += QStringLiteral(" and S.ID_IMPIANTO = ?"); break;
      // Type 3 binds the id twice, for customer and address; the second value is added after the
      // switch, as for the other types.
      default:
        sql += QStringLiteral(" and (S.ID_CLIENTE = ? or S.ID_INDIRIZZO = ?)");
        valori << filtro.id;
    }
    valori << filtro.id;
  }
  QList<Appuntamento> a;
  QueryDati q(db_, sql + QStringLiteral(" order by 2, 1"), valori);
  while (q.next()) a << DaRiga(q);
  return a;
}

// The end is exclusive: an appointment from 9:00 to 10:00 holds 9:59 but not 10:00, so another can
// follow it directly. One instant is tested, not a length of time.
bool PlannerManutenzioni::Occupata(qint64 risorsa, const QDateTime& quando) {
  QueryDati q(db_,
              "select first 1 DBKEY from PLANNERMANUT where ID_RISORSA = ? and STARTTIME <= ? and "
              "ENDTIME > ?",
              {risorsa, quando, quando});
  return q.next();
}

// The early returns leave `fatta` false with nothing written. The row is deleted from the list
// only after the commit, so a database error while storing leaves the list as it was.
EsitoAssegnazione PlannerManutenzioni::Assegna(DataSet& riga, qint64 risorsa,
                                               const QDateTime& inizio) {
  EsitoAssegnazione e;
  if (!riga.Active() || riga.IsEmpty() || Occupata(risorsa, inizio)) return e;
  const QList<qint64> ids = IdsDelGruppo(riga);
  double ore = 0;
  QDate dataMax;
  for (const qint64 id : ids) {
    QueryDati q(db_, "select DURATA_PREV, DATA_MAX from SCADMANUT where ID = ?", {id});
    if (!q.next()) continue;
    ore += q.value(0).toDouble();
    dataMax = q.value(1).toDate();
  }
  if (ids.isEmpty()) return e;
  if (ore == 0) ore = 0.5;
  int h = 0, m = 0;
  // Visits of 1 and 0.5 hours add up to 1.5, split into 1 hour and 30 minutes: the end falls 5400
  // seconds after the start.
  OreDecimaliToOreMinuti(ore, h, m);
  Appuntamento& a = e.appuntamento;
  // Made here and not by the database, so the insert and the updates of the visits share the key
  // without reading it back.
  a.dbkey = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  a.inizio = inizio;
  a.fine = inizio.addSecs(h * 3600 + m * 60);
  a.dataMax = dataMax;
  a.risorsa = risorsa;
  a.noteLocal = Testo(riga.Value(QStringLiteral("RAGSOC"))) + u'\r' +
                Testo(riga.Value(QStringLiteral("TIPOINDIRIZZO")));
  a.noteSm = riga.Value(QStringLiteral("NOTE")).toString();
  a.iconaTicket =
      Testo(riga.Value(QStringLiteral("CATEGDESCR_SCAD"))) != QLatin1String(CategoriaOrdinaria);
  InTransazione(db_, [&] {
    EseguiDati(db_,
               "insert into PLANNERMANUT (DBKEY, STARTTIME, ENDTIME, DATA_MAX, ID_RISORSA, "
               "NOTE_LOCAL, NOTE_SM, ICONA_TICKET) values (?, ?, ?, ?, ?, ?, ?, ?)",
               {a.dbkey, a.inizio, a.fine, dataMax.isValid() ? QVariant(dataMax) : QVariant(),
                risorsa, a.noteLocal, a.noteSm, a.iconaTicket});
    for (const qint64 id : ids)
      if (id > 0) EseguiDati(db_, "update SCADMANUT set ID_INCARICO = ? where ID = ?", {a.dbkey, id});
  });
  // The insert does not set ICONA_URGENTE, so the value the database holds is read back for the
  // returned appointment.
  QueryDati q(db_, "select ICONA_URGENTE from PLANNERMANUT where DBKEY = ?", {a.dbkey});
  if (q.next()) a.iconaUrgente = q.value(0).toInt();
  e.fatta = true;
  e.visite = ids;
  riga.Delete();
  return e;
}

// The length comes from the stored times, not from the caller: 9:00 to 10:30 moved to 14:00 ends
// at 15:30. An unknown key changes nothing.
void PlannerManutenzioni::Sposta(const QString& dbkey, qint64 risorsa, const QDateTime& inizio) {
  QueryDati q(db_, "select STARTTIME, ENDTIME from PLANNERMANUT where DBKEY = ?", {dbkey});
  if (!q.next()) return;
  const qint64 durata = q.value(0).toDateTime().secsTo(q.value(1).toDateTime());
  EseguiDati(db_, "update PLANNERMANUT set STARTTIME = ?, ENDTIME = ?, ID_RISORSA = ? where DBKEY = ?",
             {inizio, inizio.addSecs(durata), risorsa, dbkey});
}

// The condition on STARTTIME keeps the end after the start: an end at or before it matches no row,
// and the call does nothing without an error.
void PlannerManutenzioni::Ridimensiona(const QString& dbkey, const QDateTime& fine) {
  EseguiDati(db_, "update PLANNERMANUT set ENDTIME = ? where DBKEY = ? and STARTTIME < ?",
             {fine, dbkey, fine});
}

void PlannerManutenzioni::Elimina(const QString& dbkey) {
  EseguiDati(db_, "delete from PLANNERMANUT where DBKEY = ?", {dbkey});
}

// The result counts the ids found before the transaction opens, so a group already gone gives 0.
int PlannerManutenzioni::CancellaGruppo(const DataSet& riga) {
  const QList<qint64> ids = IdsDelGruppo(riga);
  InTransazione(db_, [&] {
    for (const qint64 id : ids) EseguiDati(db_, "delete from SCADMANUT where ID = ?", {id});
  });
  return static_cast<int>(ids.size());
}

}  // namespace orv
