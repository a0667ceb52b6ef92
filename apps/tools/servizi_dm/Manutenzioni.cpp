/*
 * Turns the arguments of the maintenance and job-total commands into calls on the services, the
 * planner, the visit card and the totals, and their outcome into JSON. ControllaManutenzioni tests
 * the arguments without a database and discards what it parsed; EseguiManutenzioni parses them
 * again and does the work. Arguments that do not fit are thrown as ArgomentiErrati, while a row
 * not found or a refused action returns none with the reason in `errore`. The check must come
 * first, because the run indexes the parameters directly and treats a command it does not match as
 * scadenze-ricalcola.
 */
#include "apps/tools/servizi_dm/Manutenzioni.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlRecord>

#include "apps/tools/strumento/Json.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "jobs/PlannerManutenzioni.h"
#include "jobs/QueryDati.h"
#include "jobs/SchedaVisita.h"
#include "jobs/ServiziManutenzioni.h"
#include "jobs/TotaliCommessa.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::servizi_dm {

const char UsoManutenzioni[] =
    "  scadenze-contratto <id>\n"
    "  scadenze-ricalcola [--contratto ID] [--cliente ID] [--impianto ID]\n"
    "  planner-assegna <DATA_PREVISTA> <ID_CLIENTE> <ID_INDIRIZZO> <ID_CAPOIMPIANTO> "
    "<ID_IMPIANTO> <tecnico> <aaaa-mm-ggThh:mm>\n"
    "  planner-elimina <DBKEY>\n"
    "  visita <id+id...|NUOVOTICKET> '[[campo, valore]...]'\n"
    "  totali-commessa '<JSON>'\n"
    "  confronto-commessa '<JSON>'\n";

namespace {

namespace st = orv::strumento;

// Each name needs a branch in both ControllaManutenzioni and EseguiManutenzioni. One added only
// here would pass the check untested and run as the batch recomputation.
const QStringList kComandi = {"scadenze-contratto", "scadenze-ricalcola", "planner-assegna",
                              "planner-elimina",    "visita",             "totali-commessa",
                              "confronto-commessa"};

// Used both to read the planner's time and to print STARTTIME and ENDTIME, so a printed time can
// be passed back as an argument.
constexpr char FormatoOra[] = "yyyy-MM-ddTHH:mm";

// `cosa` names the argument in the message: 2024-02-30 given for DATA_PREVISTA is no calendar day
// and throws "DATA_PREVISTA non valida: 2024-02-30".
QDate Data(const QString& testo, const char* cosa) {
  const QDate d = QDate::fromString(testo, Qt::ISODate);
  if (!d.isValid())
    throw ArgomentiErrati{QString::fromLatin1(cosa) + QStringLiteral(" non valida: ") + testo};
  return d;
}

// The text must match the format exactly: 2024-03-05T09:30 is taken, while 2024-03-05T09:30:00 is
// refused for its seconds.
QDateTime Ora(const QString& testo) {
  const QDateTime t = QDateTime::fromString(testo, QLatin1String(FormatoOra));
  if (!t.isValid()) throw ArgomentiErrati{QStringLiteral("ora non valida: ") + testo};
  return t;
}

// The job totals' filter from its JSON keys.
FiltroTotali Filtro(const QString& testo) {
  const QJsonDocument d = Documento(testo);
  if (!d.isObject()) throw ArgomentiErrati{QStringLiteral("serve un oggetto JSON")};
  // The accepted keys are a closed list, so a misspelt one is refused instead of silently leaving
  // its filter unset.
  static const QStringList chiavi = {"commessa", "sottocommesse", "periodo", "anno",
                                     "fino_al",  "tipi",          "commenti"};
  FiltroTotali f;
  const QJsonObject o = d.object();
  for (auto it = o.begin(); it != o.end(); ++it)
    if (!chiavi.contains(it.key())) throw ArgomentiErrati{QStringLiteral("chiave sconosciuta: ") + it.key()};
  const QJsonValue commessa = o.value("commessa");
  // The job may be written as a number or as text: 1234 and "1234" both give "1234". A missing key
  // gives an empty string.
  f.commessa = commessa.isDouble() ? QString::number(commessa.toInteger()) : commessa.toString();
  f.sottocommesse = o.value("sottocommesse").toBool();
  // Assigned only when the key is there, so that without it the period keeps the default of
  // FiltroTotali.
  if (o.contains("periodo")) f.periodo = o.value("periodo").toString();
  const QJsonValue anno = o.value("anno");
  f.anno = anno.isDouble() ? QString::number(anno.toInteger()) : anno.toString();
  f.finoAl = o.value("fino_al").toBool();
  for (const QJsonValue& t : o.value("tipi").toArray()) f.tipi << t.toString();
  // The key says to include comments and the field to exclude them, hence the negation: without
  // "commenti" they are excluded.
  f.escludiCommenti = !o.value("commenti").toBool();
  return f;
}

// The card's editors by field; the others take the value as it is.
void ImpostaVisita(SchedaVisita& s, const QString& campo, const QJsonValue& v) {
  // Evaluated only in the branches that need a number; a quoted one such as "12" is refused, not
  // converted.
  const auto intero = [&] {
    if (!v.isDouble()) throw ArgomentiErrati{campo + QStringLiteral(" vuole un numero")};
    return v.toInteger();
  };
  if (campo == QLatin1String("URGENZA")) return s.ImpostaUrgenza(v.toString());
  if (campo == QLatin1String("ORE")) return s.ImpostaOre(static_cast<int>(intero()));
  if (campo == QLatin1String("MINUTI")) return s.ImpostaMinuti(static_cast<int>(intero()));
  if (campo == QLatin1String("CATEGDESCR_SCAD")) return s.ImpostaCategoria(v.toString());
  if (campo == QLatin1String("ID_CLIENTE"))
    return intero() > 0 ? s.ImpostaSoggetto(intero()) : s.SvuotaCliente();
  if (campo == QLatin1String("ID_INDIRIZZO")) return s.ImpostaDestinazione(intero());
  if (campo == QLatin1String("ID_IMPIANTO"))
    return intero() > 0 ? s.ImpostaImpianto(intero()) : s.SvuotaImpianto();
  // These fields have no setter of their own here. Dates are parsed first, so the card receives a
  // QDate and bad text throws before anything is set.
  static const QStringList date = {"DATA_TICKET", "DATA_PREVISTA", "DATA_MAX"};
  static const QStringList testi = {"NOTE", "COD_TICKET", "DESCRIZIONE"};
  if (date.contains(campo)) return s.ImpostaCampo(campo, Data(v.toString(), "data"));
  if (testi.contains(campo)) return s.ImpostaCampo(campo, v.toString());
  if (campo == QLatin1String("ID_CONTRATTO")) return s.ImpostaCampo(campo, intero());
  // Field names are tested only here, while the command runs; the throw comes before Salva is
  // reached.
  throw ArgomentiErrati{QStringLiteral("campo sconosciuto: ") + campo};
}

QJsonObject AppuntamentoJson(const Appuntamento& a) {
  return {{"DBKEY", a.dbkey},
          {"STARTTIME", a.inizio.toString(QLatin1String(FormatoOra))},
          {"ENDTIME", a.fine.toString(QLatin1String(FormatoOra))},
          {"DATA_MAX", a.dataMax.isValid() ? QJsonValue(a.dataMax.toString(Qt::ISODate))
                                           : QJsonValue(QJsonValue::Null)},
          {"ICONA_TICKET", a.iconaTicket},
          {"ICONA_URGENTE", a.iconaUrgente}};
}

// The contract's SCADMANUT rows with every column the generators write.
QJsonArray RigheContratto(const QSqlDatabase& db, qint64 contratto) {
  // ID closes the ordering so that rows equal on all the other keys still come out in the same
  // order at every run.
  QueryDati q(db,
              "select ID, ID_CONTRATTO, ID_IMPIANTO, ID_CAPOIMPIANTO, ID_OPERAZIONE, ID_CLIENTE, "
              "ID_INDIRIZZO, ID_INCARICO, STATO, CATEG_SCAD, CATEGDESCR_SCAD, DESCRIZIONE, "
              "URGENZA, PERIODO, PERIODO_ANNO, DATA_PREVISTA, DATA_MAX, DURATA_PREV from "
              "SCADMANUT where ID_CONTRATTO = ? order by CATEG_SCAD, ID_IMPIANTO, ID_OPERAZIONE, "
              "PERIODO_ANNO, PERIODO, ID",
              {contratto});
  const QSqlRecord r = q.query().record();
  QJsonArray a;
  while (q.next()) {
    QJsonObject o;
    for (int i = 0; i < r.count(); ++i) {
      QVariant v = q.value(i);
      // Made a double whatever numeric type the driver returns, so the column is always handed on
      // in one form.
      if (r.fieldName(i) == QLatin1String("DURATA_PREV")) v = v.toDouble();
      o.insert(r.fieldName(i), ValoreONull(v));
    }
    a.append(o);
  }
  return a;
}

}  // namespace

bool ComandoManutenzioni(const QString& comando) { return kComandi.contains(comando); }

void ControllaManutenzioni(const QString& c, const QStringList& p, const OpzioniManutenzioni& o) {
  // The three options are refused with any other command, so that nobody believes a filter was
  // applied where it would have been ignored.
  if ((o.conContratto || o.conCliente || o.conImpianto) && c != QLatin1String("scadenze-ricalcola"))
    throw ArgomentiErrati{
        QStringLiteral("--contratto, --cliente e --impianto valgono solo per scadenze-ricalcola")};
  if (c == QLatin1String("scadenze-contratto")) {
    Quanti(c, p, 1, 1);
    Id(p[0], "contratto");
  } else if (c == QLatin1String("planner-assegna")) {
    Quanti(c, p, 7, 7);
    Data(p[0], "DATA_PREVISTA");
    // Parameters 1 to 4 are the customer, the address, the head plant and the plant. The
    // technician, p[5], is not tested here because resolving it takes a query on RISORSE.
    for (int i = 1; i <= 4; ++i) Id(p[i], "id");
    Ora(p[6]);
  } else if (c == QLatin1String("planner-elimina")) {
    Quanti(c, p, 1, 1);
  } else if (c == QLatin1String("visita")) {
    Quanti(c, p, 2, 2);
    const QJsonDocument d = Documento(p[1]);
    if (!d.isArray()) throw ArgomentiErrati{QStringLiteral("serve un elenco [[campo, valore]...]")};
    // Only the shape of each pair is tested here; whether the field exists and the value suits it
    // is left to ImpostaVisita.
    for (const QJsonValue& coppia : d.array())
      if (!coppia.isArray() || coppia.toArray().size() != 2 || !coppia.toArray()[0].isString())
        throw ArgomentiErrati{QStringLiteral("ogni elemento è [campo, valore]")};
  } else if (c == QLatin1String("totali-commessa") || c == QLatin1String("confronto-commessa")) {
    Quanti(c, p, 1, 1);
    // Called only for what it throws; the filter is built again when the command runs.
    Filtro(p[0]);
  } else if (c == QLatin1String("scadenze-ricalcola")) {
    Quanti(c, p, 0, 0);
    if (o.conContratto) Id(o.contratto, "contratto");
    if (o.conCliente) Id(o.cliente, "cliente");
    if (o.conImpianto) Id(o.impianto, "impianto");
  }
}

std::optional<QJsonObject> EseguiManutenzioni(TDM_RK& dm, const QString& c, const QStringList& p,
                                              const OpzioniManutenzioni& o, QString& errore) {
  const QSqlDatabase& db = dm.Connessione;
  IManutenzioniDM& m = dm.servizio<IManutenzioniDM>();
  if (c == QLatin1String("scadenze-contratto")) {
    const qint64 id = Id(p[0], "contratto");
    QueryDataSet q(db);
    q.SetSQL(QStringLiteral("select * from CONTRATTI where PROGRESSIVO = :P0"));
    q.SetParametro(QStringLiteral("P0"), id);
    if (!q.Open()) throw ErroreDati(q.UltimoErrore());
    if (q.IsEmpty()) {
      errore = QStringLiteral("Contratto non trovato: ") + p[0];
      return std::nullopt;
    }
    // The generators work on an in-memory copy of the contract's row. The structure must be copied
    // before the table is opened and filled.
    MemTable contratto;
    contratto.CopiaStruttura(q);
    contratto.Open();
    CopiaDataSet(contratto, q, QStringLiteral("NOGAUGE"), false);
    contratto.First();
    // "Button1", then "Salva": the card's before-post regenerates the invoicing row from the
    // record, which is then written with its PROXFATT.
    m.GeneraScadenzeContratto(&contratto, id);
    // PROXFATT is read from the record only after the generator has run on it, and the row and the
    // update share one transaction.
    InTransazione(db, [&] {
      m.GeneraScadenzeFatturazioneContratti(&contratto, id);
      EseguiDati(db, "update CONTRATTI set PROXFATT = ? where PROGRESSIVO = ?",
                 {contratto.Value(QStringLiteral("PROXFATT")), id});
    });
    if (!contratto.Post()) throw ErroreDati(contratto.UltimoErrore());
    // Read back from the table, so the answer shows what is stored and not what the in-memory
    // record holds.
    QueryDati letto(db, "select PROXFATT from CONTRATTI where PROGRESSIVO = ?", {id});
    const QVariant prossima = letto.next() ? letto.value(0) : QVariant();
    return QJsonObject{{"PROXFATT", ValoreONull(prossima)}, {"righe", RigheContratto(db, id)}};
  }
  if (c == QLatin1String("planner-assegna")) {
    PlannerManutenzioni planner(db);
    qint64 risorsa = 0;
    {
      // Text that parses as a number is looked up as ID, anything else as CODICE: "12" seeks the
      // resource with ID 12, "T1" the one with code T1. A code made only of digits is therefore
      // taken as an ID.
      bool numero = false;
      const qint64 n = p[5].toLongLong(&numero);
      QueryDati q(db, numero ? "select ID from RISORSE where ID = ?" : "select ID from RISORSE where CODICE = ?",
                  {numero ? QVariant(n) : QVariant(p[5])});
      if (!q.next()) {
        errore = QStringLiteral("Risorsa non trovata: ") + p[5];
        return std::nullopt;
      }
      risorsa = q.value(0).toLongLong();
    }
    // The list as the frame fills it by default, grouped by head plant unless a sub-plant is
    // named, over every date.
    const qint64 impianto = Id(p[4], "ID_IMPIANTO");
    FiltroDaProgrammare f;
    f.accorpa = impianto == 0;
    MemTable lista;
    PlannerManutenzioni::StrutturaDaProgrammare(lista);
    planner.DaProgrammare(f, lista);
    // All five keys must match one row of the list. Assegna then receives the list and not the
    // keys, so this search has to succeed before it is called.
    if (!lista.Locate(QStringLiteral("DATA_PREVISTA;ID_CLIENTE;ID_INDIRIZZO;ID_CAPOIMPIANTO;ID_IMPIANTO"),
                      QVariantList{Data(p[0], "DATA_PREVISTA"), Id(p[1], "ID_CLIENTE"),
                                   Id(p[2], "ID_INDIRIZZO"), Id(p[3], "ID_CAPOIMPIANTO"), impianto})) {
      errore = QStringLiteral("Nessun gruppo da programmare con questi dati.");
      return std::nullopt;
    }
    const EsitoAssegnazione e = planner.Assegna(lista, risorsa, Ora(p[6]));
    // The appointment and the visits in the outcome are used only once `fatta` is known to be
    // true.
    if (!e.fatta) {
      errore = QStringLiteral("Cella occupata: nessun impegno creato.");
      return std::nullopt;
    }
    QJsonObject o = AppuntamentoJson(e.appuntamento);
    QJsonArray visite;
    for (const qint64 id : e.visite) visite.append(id);
    o.insert("visite", visite);
    return o;
  }
  if (c == QLatin1String("planner-elimina")) {
    // Elimina gives no result to test, so an unknown key is caught here and reported instead of
    // being answered as deleted.
    QueryDati q(db, "select DBKEY from PLANNERMANUT where DBKEY = ?", {p[0]});
    if (!q.next()) {
      errore = QStringLiteral("Impegno non trovato: ") + p[0];
      return std::nullopt;
    }
    PlannerManutenzioni(db).Elimina(p[0]);
    return QJsonObject{{"eliminato", p[0]}};
  }
  if (c == QLatin1String("visita")) {
    SchedaVisita s(db);
    // NUOVOTICKET becomes an empty key list; otherwise the joined ids go to the card as written.
    s.Carica(p[0] == QLatin1String("NUOVOTICKET") ? QString() : p[0]);
    // The pairs are applied in the order given, so with a repeated field the later one is set
    // last. Nothing is saved until all have been accepted.
    for (const QJsonValue& coppia : Documento(p[1]).array())
      ImpostaVisita(s, coppia.toArray()[0].toString(), coppia.toArray()[1]);
    if (!s.Salva(&errore)) return std::nullopt;
    // The ids are collected after the save, since a new ticket has none on the command line. A
    // second card then loads them, 12 and 15 as "12+15", so the answer comes from the stored rows.
    QStringList ids;
    MemTable& righe = s.Righe();
    for (int r = 0; r < righe.RecordCount(); ++r)
      ids << QString::number(righe.ValoreRiga(r, righe.FindField(QStringLiteral("ID"))).toLongLong());
    SchedaVisita salvata(db);
    salvata.Carica(ids.join(u'+'));
    QJsonArray a;
    MemTable& lette = salvata.Righe();
    for (int r = 0; r < lette.RecordCount(); ++r) {
      QJsonObject o;
      for (int k = 0; k < lette.FieldCount(); ++k) {
        // These fields are left out of the answer, so ORE and MINUTI can be set by a pair yet do
        // not come back under those names.
        const QString& nome = lette.Field(k).Nome;
        if (nome == QLatin1String("ORE") || nome == QLatin1String("MINUTI") ||
            nome == QLatin1String("HHMMSTR") || nome.startsWith(QLatin1String("GIORNI_")))
          continue;
        o.insert(nome, ValoreONull(lette.ValoreRiga(r, k)));
      }
      a.append(o);
    }
    return QJsonObject{{"righe", a}};
  }
  if (c == QLatin1String("totali-commessa") || c == QLatin1String("confronto-commessa")) {
    TotaliCommessa t(db, dm.CampoTotalizzazioni);
    // Each command gives the table its own structure before filling it; the two are not
    // interchangeable.
    MemTable righe;
    const FiltroTotali f = Filtro(p[0]);
    if (c == QLatin1String("totali-commessa")) {
      TotaliCommessa::StrutturaDettaglio(righe);
      t.Dettaglio(f, righe, dm.interazione());
    } else {
      TotaliCommessa::StrutturaConfronto(righe);
      t.Confronto(f, righe, dm.interazione());
    }
    return QJsonObject{{"righe", st::RigheJson(righe)}};
  }
  // scadenze-ricalcola
  const qint64 contratto = o.conContratto ? Id(o.contratto, "contratto") : 0;
  // An option that was not given is passed as 0; with no options all three are 0.
  const qint64 cliente = o.conCliente ? Id(o.cliente, "cliente") : 0;
  const qint64 impianto = o.conImpianto ? Id(o.impianto, "impianto") : 0;
  return QJsonObject{{"contratti", m.CalcolaScadenzeManutenzione(contratto, cliente, impianto)}};
}

}  // namespace orv::servizi_dm
