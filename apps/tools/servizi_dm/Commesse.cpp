/*
 * Runs the job commands of the tool in two steps. ControllaCommesse looks at the shape of the
 * arguments without the database; EseguiCommesse then picks the branch by name, calls the job
 * services and builds the JSON answer. The second indexes the parameters without testing how many
 * there are, so the first must have accepted them. Wrong input throws ArgomentiErrati, while a
 * refusal that depends on the data returns no value and puts its reason in errore.
 */
#include "apps/tools/servizi_dm/Commesse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QTextStream>

#include "apps/tools/strumento/Json.h"
#include "core/datamodule/Login.h"
#include "core/datamodule/TDM_RK.h"
#include "jobs/CambioIntestatario.h"
#include "jobs/CopiaCommesse.h"
#include "jobs/DatiCommesse.h"
#include "jobs/ManodoperaBatch.h"
#include "jobs/QueryDati.h"
#include "jobs/SchedaCommessa.h"
#include "jobs/ServiziCommesse.h"
#include "jobs/TodoCommessa.h"
#include "platform/dataset/MemTable.h"

namespace orv::servizi_dm {

const char UsoCommesse[] =
    "  commesse [--soggetto ID] [--padre CODICECOMPLETO2] [--cerca T] [--stati A,F] "
    "[--periodo P --anno A]\n"
    "  commessa-nuova '<JSON>'\n"
    "  commessa-stato <id> <codice>\n"
    "  commessa-elimina <id>\n"
    "  commessa-copia <id> <soggetto> [--su ID]\n"
    "  commessa-task <id> [<RIF_TASK> abilita|disabilita|eseguito|non-eseguito|errore|nota "
    "TESTO]\n"
    "  commessa-intestatario <id> 1|2 <indirizzo> (utente e password di conferma su due righe "
    "dello standard input)\n"
    "  manodopera '<JSON>'\n";

namespace {

namespace st = orv::strumento;

// A name added here also needs a branch in ControllaCommesse and in EseguiCommesse. Without the
// second it would run as manodopera, which is the code reached when no other name matches.
const QStringList kComandi = {"commesse",         "commessa-nuova", "commessa-stato",
                              "commessa-elimina", "commessa-copia", "commessa-task",
                              "commessa-intestatario", "manodopera"};

// Built once, at the first call, with the counter columns after the fixed ones. The list and the
// answer to a new job share it, so a column added here shows up in both.
const QStringList& ChiaviAlbero() {
  static const QStringList c = [] {
    QStringList k = {"ID",         "PARENTID",   "LIVELLO", "CODICESTR", "CODICECOMPLETO",
                     "CODICECOMPLETO2", "CODICE2", "STATO",  "DATACHIU"};
    return k + ColonneContatori();
  }();
  return c;
}

// Walks the wanted keys rather than the row, so a column with an empty value is printed as null
// instead of being left out.
QJsonObject Riga(const RigaCommessa& r, const QStringList& chiavi) {
  QJsonObject o;
  for (const QString& k : chiavi) o.insert(k, ValoreONull(r.value(k)));
  return o;
}

// ControllaCommesse lets no other word through, and the choice of AzioneTask in EseguiCommesse
// depends on that.
const QStringList kAzioniTask = {"abilita", "disabilita", "eseguito", "non-eseguito", "errore",
                                 "nota"};

QJsonObject TaskJson(const QList<TaskDiCommessa>& righe) {
  QJsonArray a;
  for (const TaskDiCommessa& t : righe)
    a.append(QJsonObject{{"ID", t.id},
                         {"RIF_TASK", t.rif_task},
                         {"STATO", t.stato},
                         {"QUANDO", ValoreONull(t.quando)},
                         {"CHI", ValoreONull(t.chi)},
                         {"CODICEBARRE", ValoreONull(t.codicebarre)},
                         {"NOTA_STATO", ValoreONull(t.nota)}});
  return {{"task", a}};
}

// A typed value of a CANTIERI field: dates as yyyy-mm-dd.
QVariant Digitato(const QString& campo, const QJsonValue& v) {
  // The DATA prefix of the column name is what makes a value a date, as with DATAAPE or DATACHIU.
  // Null or an empty text becomes a null value that still has the date type, which is how a date
  // is cleared.
  if (campo.startsWith(QLatin1String("DATA"))) {
    if (v.isNull() || v.toString().isEmpty()) return QVariant(QMetaType(QMetaType::QDate));
    // A date that is not in the calendar is refused as well: 2023-02-30 gives an invalid QDate and
    // throws.
    const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
    if (!d.isValid()) throw ArgomentiErrati{QStringLiteral("data non valida per ") + campo};
    return d;
  }
  return v.toVariant();
}

}  // namespace

bool ComandoCommesse(const QString& comando) { return kComandi.contains(comando); }

// Covers counts, numeric ids, option and command pairs, and JSON syntax. Whether a job, state or
// task exists is left to EseguiCommesse, and so are the keys inside the JSON.
void ControllaCommesse(const QString& c, const QStringList& p, const OpzioniCommesse& o) {
  const bool filtri = o.conSoggetto || o.conPadre || o.conCerca || o.conStati || o.conPeriodo ||
                      o.conAnno;
  if (filtri && c != QLatin1String("commesse"))
    throw ArgomentiErrati{
        QStringLiteral("--soggetto, --padre, --cerca, --stati, --periodo e --anno valgono solo "
                       "per commesse")};
  if (o.conSu && c != QLatin1String("commessa-copia"))
    throw ArgomentiErrati{QStringLiteral("--su vale solo per commessa-copia")};
  if (c == QLatin1String("commesse")) {
    Quanti(c, p, 0, 0);
    if (o.conSoggetto) Id(o.soggetto, "soggetto");
  } else if (c == QLatin1String("commessa-nuova") || c == QLatin1String("manodopera")) {
    Quanti(c, p, 1, 1);
    Oggetto(p[0]);
  } else if (c == QLatin1String("commessa-stato")) {
    Quanti(c, p, 2, 2);
    Id(p[0], "id");
  } else if (c == QLatin1String("commessa-elimina")) {
    Quanti(c, p, 1, 1);
    Id(p[0], "id");
  } else if (c == QLatin1String("commessa-copia")) {
    Quanti(c, p, 2, 2);
    Id(p[0], "id");
    Id(p[1], "soggetto");
    if (o.conSu) Id(o.su, "su");
  } else if (c == QLatin1String("commessa-task")) {
    Quanti(c, p, 1, 4);
    Id(p[0], "id");
    // One argument lists the tasks and three or four change one. Two would name a task without
    // saying what to do with it.
    if (p.size() == 2) throw ArgomentiErrati{QStringLiteral("manca l'operazione del task")};
    if (p.size() > 2) {
      Id(p[1], "RIF_TASK");
      if (!kAzioniTask.contains(p[2]))
        throw ArgomentiErrati{QStringLiteral("operazione sconosciuta: ") + p[2]};
      // Both sides must agree: nota with three arguments lacks its text (true against false), and
      // eseguito with four has one too many (false against true). Either way the command is
      // refused.
      if ((p[2] == QLatin1String("nota")) != (p.size() == 4))
        throw ArgomentiErrati{QStringLiteral("il testo va solo con nota")};
    }
  } else if (c == QLatin1String("commessa-intestatario")) {
    Quanti(c, p, 3, 3);
    Id(p[0], "id");
    if (p[1] != QLatin1String("1") && p[1] != QLatin1String("2"))
      throw ArgomentiErrati{QStringLiteral("il tipo vuole 1 o 2")};
    Id(p[2], "indirizzo");
  }
}

// Call it after ControllaCommesse has accepted the same arguments. The Id calls here convert texts
// already found numeric.
std::optional<QJsonObject> EseguiCommesse(TDM_RK& dm, const QString& c, const QStringList& p,
                                          const OpzioniCommesse& o, QString& errore) {
  const QSqlDatabase& db = dm.Connessione;
  DatiCommesse dati(db);
  if (c == QLatin1String("commesse")) {
    FiltroCommesse f;
    if (o.conSoggetto) f.soggetto = Id(o.soggetto, "soggetto");
    f.padre = o.padre;
    f.cerca = o.cerca;
    // Empty parts are dropped, so "A,,F" filters on A and F and a trailing comma adds no empty
    // state.
    if (o.conStati) f.stati = o.stati.split(',', Qt::SkipEmptyParts);
    f.periodo = o.periodo;
    f.anno = o.anno;
    QJsonArray righe;
    for (const RigaCommessa& r : dati.Interroga(f)) righe.append(Riga(r, ChiaviAlbero()));
    return QJsonObject{{"righe", righe}};
  }
  if (c == QLatin1String("commessa-nuova")) {
    const QJsonObject j = Oggetto(p[0]);
    // Going through QVariant accepts the id as a number or as a numeric text; a missing key gives
    // 0, which counts as not given below.
    const qint64 padre = j.value("padre").toVariant().toLongLong();
    const qint64 cliente = j.value("cliente").toVariant().toLongLong();
    // All keys are tested before the card is prepared, so an unknown field stops the command with
    // nothing saved. ID is a CANTIERI column but is refused, since the caller may not choose it.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != QLatin1String("padre") && it.key() != QLatin1String("cliente") &&
          (!ColonneCantieri().contains(it.key()) || it.key() == QLatin1String("ID")))
        throw ArgomentiErrati{QStringLiteral("campo sconosciuto: ") + it.key()};
    if (padre <= 0 && cliente <= 0) {
      errore = QStringLiteral("Nessun committente per la nuova commessa.");
      return std::nullopt;
    }
    SchedaCommessa scheda(dm);
    RigaCommessa r = scheda.Nuova(padre, cliente);
    // The typed fields go over the row that Nuova prepared, so they win over its proposals. Fields
    // absent from the JSON keep what Nuova put there.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (ColonneCantieri().contains(it.key())) r[it.key()] = Digitato(it.key(), it.value());
    const RigaCommessa salvata = scheda.Salva(r, &errore);
    // An empty row is how Salva reports a failure; the reason is already in errore.
    if (salvata.isEmpty()) return std::nullopt;
    RigaCommessa conContatori = salvata;
    // The counters are asked for with the code of the saved row. They come back as bare numbers
    // and are paired with ColonneContatori by position, so both must keep the same order.
    const QVector<int> n =
        scheda.Contatori(salvata.value("CODICECOMPLETO2").toString(), false, QString(), QString());
    for (int i = 0; i < n.size(); ++i) conContatori[ColonneContatori()[i]] = n[i];
    return Riga(conContatori, ChiaviAlbero() + QStringList{"COMMITTENTE", "INDIRIZZOCOMMITTENTE",
                                                           "CLIENTEFINALE", "INDIRIZZOCLIENTE",
                                                           "LISTINO", "DATAAPE", "NOTE"});
  }
  if (c == QLatin1String("commessa-stato")) {
    const qint64 id = Id(p[0], "id");
    const QString codice = p[1].trimmed();
    bool esiste = false;
    // The code is compared after trimming and must equal one of the known states, so a mistyped
    // state is refused before any job is written.
    for (const StatoCommessa& s : dati.Stati()) esiste = esiste || s.codice == codice;
    if (!esiste) {
      errore = QStringLiteral("Stato inesistente: ") + codice;
      return std::nullopt;
    }
    // An empty row means there is no such job. The test comes before ImpostaStato so that an
    // unknown id gives a reason instead of an empty list of updates.
    if (SchedaCommessa(dm).Leggi(id).isEmpty()) {
      errore = QString::fromUtf8(MsgNessunaCommessa);
      return std::nullopt;
    }
    return QJsonObject{{"aggiornate", Ids(dati.ImpostaStato(id, codice))}};
  }
  if (c == QLatin1String("commessa-elimina")) {
    const qint64 id = Id(p[0], "id");
    if (!dati.Elimina(id, &errore)) return std::nullopt;
    return QJsonObject{{"eliminata", id}};
  }
  if (c == QLatin1String("commessa-copia")) {
    const qint64 soggetto = Id(p[1], "soggetto");
    const RigaCommessa r = SchedaCommessa(dm).Leggi(Id(p[0], "id"));
    if (r.isEmpty()) {
      errore = QString::fromUtf8(MsgNessunaCommessa);
      return std::nullopt;
    }
    // ControllaCommesse accepts any number as the subject, so zero and negative ones are stopped
    // here, before the copy starts.
    if (soggetto <= 0) {
      errore = QStringLiteral("Trascinamento ignorato: l'albero di destinazione non ha un soggetto.");
      return std::nullopt;
    }
    // As the drag does: the row's drag text, dropped on the subject's tree.
    QMimeData trascinati;
    // The job travels as text in a local QMimeData: XMLCommessa writes it and AccettaDropCommesse
    // reads it back, with no clipboard between them. A change to that text format must suit both.
    trascinati.setText(XMLCommessa(r, QString::fromLatin1(DragAlberoCommesse), dm.interazione()));
    QJsonArray mappa;
    // Without --su the last argument is 0, meaning no target job. The answer pairs the old id with
    // the new one for each job copied.
    for (const CopiaCommessa& m : AccettaDropCommesse(dm, trascinati, soggetto,
                                                      o.conSu ? Id(o.su, "su") : 0))
      mappa.append(QJsonObject{{"OLD_ID", m.OLD_ID}, {"NEW_ID", m.NEW_ID}});
    return QJsonObject{{"mappa", mappa}};
  }
  if (c == QLatin1String("commessa-task")) {
    const qint64 id = Id(p[0], "id");
    if (SchedaCommessa(dm).Leggi(id).isEmpty()) {
      errore = QString::fromUtf8(MsgNessunaCommessa);
      return std::nullopt;
    }
    TodoCommessa todo(dm);
    // The tasks are loaded even when one is to be changed: the user names it by RIF_TASK, while
    // Nota and Cambia want the id of its row, which is found in this list.
    QList<TaskDiCommessa> righe = todo.Carica(id);
    if (p.size() > 2) {
      const qint64 rif = Id(p[1], "RIF_TASK");
      const auto t = std::find_if(righe.begin(), righe.end(),
                                  [rif](const TaskDiCommessa& x) { return x.rif_task == rif; });
      if (t == righe.end()) {
        errore = QStringLiteral("Task non definito: ") + p[1];
        return std::nullopt;
      }
      const QString& azione = p[2];
      if (azione == QLatin1String("nota")) {
        // Cambia judges by itself whether a change is allowed and fills errore. For a note the
        // same kind of rule is asked of MenuTask here, before writing.
        if (!MenuTask(t->stato, t->nota, false).abilitaC) {
          errore = QStringLiteral("Nota non disponibile per un task non abilitato.");
          return std::nullopt;
        }
        todo.Nota(t->id, p[3]);
      } else {
        // The last case stands for errore by elimination, since nota was handled above and unknown
        // words were refused earlier. A new action needs its own case, or it would be recorded as
        // an error.
        const AzioneTask a = azione == QLatin1String("abilita")       ? AzioneTask::Abilita
                             : azione == QLatin1String("disabilita")  ? AzioneTask::Disabilita
                             : azione == QLatin1String("eseguito")    ? AzioneTask::Eseguito
                             : azione == QLatin1String("non-eseguito") ? AzioneTask::NonEseguito
                                                                       : AzioneTask::Errore;
        if (!todo.Cambia(t->id, a, &errore)) return std::nullopt;
      }
      // Reads the tasks again so that the answer shows the stored state. The iterator t points
      // into the old list and must not be used after this.
      righe = todo.Carica(id);
    }
    return TaskJson(righe);
  }
  if (c == QLatin1String("commessa-intestatario")) {
    // User and password come from standard input, user first, so they do not appear among the
    // arguments of the process.
    QTextStream in(stdin);
    const QString utente = in.readLine();
    const QString password = in.readLine();
    const qint64 nuovo = Id(p[2], "indirizzo");
    const ServizioLogin login(db, dm.FILE_CONFIGURAZIONE);
    // The confirmation and the new address are passed as functions, for CambiaIntestatarioCommessa
    // to call when it needs them. The first captures login, utente and password by reference, so
    // these must live until the call returns.
    const EsitoCambioIntestatario e = CambiaIntestatarioCommessa(
        dm, Id(p[0], "id"), p[1].toInt(),
        [&] { return login.verificaConferma(utente, password); }, [nuovo] { return nuovo; });
    // Success needs both the executed flag and an empty reason.
    if (!e.eseguito || !e.motivo.isEmpty()) {
      errore = e.motivo;
      return std::nullopt;
    }
    return QJsonObject{{"commesse", Ids(e.commesse)}, {"documenti", Ids(e.documenti)}};
  }
  // manodopera
  const QJsonObject j = Oggetto(p[0]);
  // A misspelt key is refused rather than ignored, as an ignored "righe" would look like an empty
  // request.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != QLatin1String("tipo") && it.key() != QLatin1String("righe"))
      throw ArgomentiErrati{QStringLiteral("campo sconosciuto: ") + it.key()};
  ICommesseDM& servizi = dm.servizio<ICommesseDM>();
  CodaManodopera& coda = servizi.CodaManodoperaBatch();
  // This is a reference to the queue's own table, so the edits below change the rows that
  // CreaDocumenti will work on.
  MemTable& t = coda.Coda();
  for (const QJsonValue& v : j.value("righe").toArray()) {
    const QJsonObject r = v.toObject();
    // Rows are tested one at a time, so earlier ones may already be queued when a bad key throws.
    // CreaDocumenti is reached only after the whole loop has passed.
    for (auto it = r.begin(); it != r.end(); ++it)
      if (!QStringList{"tecnico", "commessa", "data", "buono", "ore", "ore_minuti"}.contains(it.key()))
        throw ArgomentiErrati{QStringLiteral("campo sconosciuto nella riga: ") + it.key()};
    if (!servizi.InserisciManodoperaBatch(r.value("tecnico").toVariant().toLongLong(),
                                          r.value("commessa").toVariant().toLongLong())) {
      errore = coda.UltimoErrore();
      return std::nullopt;
    }
    // What the user then types in the row.
    if (r.contains("data") || r.contains("buono") || r.contains("ore")) {
      // Edit works on the current row of the table, so this relies on the insertion above leaving
      // the new row current.
      t.Edit();
      if (r.contains("data")) t.SetValue("DATA", Digitato(QStringLiteral("DATA"), r.value("data")));
      if (r.contains("buono")) t.SetValue("NRBUONO", r.value("buono").toVariant().toString());
      if (r.contains("ore")) t.SetValue("ORESTRING", r.value("ore").toString());
      // When the row is rejected, Cancel ends the edit before leaving, so the queue's table does
      // not stay in edit state.
      if (!t.Post()) {
        t.Cancel();
        errore = coda.UltimoErrore();
        return std::nullopt;
      }
    }
    if (r.contains("ore_minuti")) {
      // Hours and minutes as two numbers: [2, 30] calls ImpostaOre(2, 30), and [2] calls
      // ImpostaOre(2, 0) because a missing element reads as 0. It comes after the Post, so it is
      // applied second when "ore" is given too.
      const QJsonArray om = r.value("ore_minuti").toArray();
      coda.ImpostaOre(om.at(0).toInt(), om.at(1).toInt());
    }
  }
  const EsitoManodopera e = coda.CreaDocumenti(j.value("tipo").toString());
  QJsonArray documenti;
  for (const DocumentoManodopera& d : e.documenti) {
    // Without a positive PROGRESSIVO there is no document to look up.
    if (d.progressivo <= 0) continue;
    QJsonObject o;
    {
      // The inner block ends the heading's query before the one on the document's rows opens.
      QueryDati q(db, "select PROGRESSIVO, CODICE, NUMERAZIONE, DATAEMISS from DOCT where "
                      "PROGRESSIVO = ?",
                  {d.progressivo});
      if (!q.next()) continue;
      o = {{"PROGRESSIVO", q.value(0).toLongLong()},
           {"CODICE", ValoreONull(q.value(1).toString().trimmed())},
           {"NUMERAZIONE", ValoreONull(q.value(2).toString().trimmed())},
           {"DATAEMISS", ValoreONull(q.value(3))}};
    }
    QJsonArray righe;
    QueryDati q(db, "select ARTICOLO, QTA from DOCD where RIFTESTA = ? order by NRIGA",
                {d.progressivo});
    while (q.next())
      righe.append(QJsonObject{{"ARTICOLO", q.value(0).toLongLong()}, {"QTA", q.value(1).toDouble()}});
    o.insert("righe", righe);
    documenti.append(o);
  }
  if (!e.motivo.isEmpty()) {
    errore = e.motivo;
    return std::nullopt;
  }
  // The table is read after CreaDocumenti, so "coda" shows the queue as that call left it.
  return QJsonObject{{"coda", st::RigheJson(t)}, {"documenti", documenti}};
}

}  // namespace orv::servizi_dm
