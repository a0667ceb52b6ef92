/*
 * Runs the commands on plants, their operations and their contracts. ControllaImpianti first
 * matches options, counts, ids and mode words to the command; EseguiImpianti relies on that when
 * it indexes parameters and reads modes. The saving commands share one pattern: load or prepare a
 * record, lay the given JSON fields over it, save it and print it. Bad input throws
 * ArgomentiErrati, a refusal returns no value with the reason in errore, and an operations command
 * on an unknown plant throws ErroreDati.
 */
#include "apps/tools/servizi_dm/Impianti.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlRecord>
#include <cmath>

#include "apps/tools/strumento/Json.h"
#include "core/datamodule/TDM_RK.h"
#include "jobs/AlberoImpianti.h"
#include "jobs/Contratti.h"
#include "jobs/OperazioniImpianto.h"
#include "jobs/QueryDati.h"
#include "jobs/SchedaImpianto.h"
#include "jobs/ServiziImpianti.h"
#include "platform/Interazione.h"

namespace orv::servizi_dm {

const char UsoImpianti[] =
    "  impianti <TIPICI|CLIENTE|IMPIANTO|CONTRATTO|TUTTICLIENTI> [<valore>] [--cerca T] "
    "[--nascosti]\n"
    "  impianto-salva '<JSON>'\n"
    "  impianto-clona <id> 1|2|3|4 [--cliente ID]\n"
    "  impianto-trascina <id> <TIPICI|CLIENTE|CONTRATTO> <valore> [--su ID] [--comando "
    "singolo|sottovoci|sposta]\n"
    "  impianto-associa <contratto> <impianto>\n"
    "  operazioni <impianto> [--figli]\n"
    "  operazione-salva <impianto> '<JSON>'\n"
    "  operazioni-trascina <da-impianto> <a-impianto> [<id>...]\n"
    "  contratto-salva '<JSON>'\n"
    "  contratti <TIPICI|CLIENTE|IMPIANTO|TUTTICLIENTI> [<valore>] [--cerca T]\n";

namespace {

namespace st = orv::strumento;

// EseguiImpianti handles as contratti whatever name it has not matched before its end, so a name
// added here needs its own branch there.
const QStringList kComandi = {"impianti",         "impianto-salva",    "impianto-clona",
                              "impianto-trascina", "impianto-associa", "operazioni",
                              "operazione-salva", "operazioni-trascina", "contratto-salva",
                              "contratti"};

// The fields a plant card edits.
const QStringList& CampiScheda() {
  // It serves twice in impianto-salva: as part of the accepted keys and as the list of fields
  // copied into the record. Adding a name here is enough to make that field writable.
  static const QStringList c = {"TIPOLOGIA", "SETTORE",   "MATRICOLA", "CODICESTR", "BARCODE",
                                "DESCRIZIONE", "NOTE",    "INDIRIZZO", "FREQUENZA", "CODICETIPO",
                                "VISIBILE",  "UM",        "QTA",       "DURATA"};
  return c;
}
const QStringList& CampiCaratteristica() {
  // ID is accepted so that a characteristic can be found, but it is not copied over the stored
  // one.
  static const QStringList c = {"ID",       "ORDINAMENTO", "DESCRIZIONE", "MIS_RANGE_NULLA", "UM",
                                "VALOREDA", "VALOREA",     "VALORESTR",   "SELEZIONATO",     "CANCELLATO"};
  return c;
}
const QStringList& CampiOperazione() {
  // PROGRESSIVO picks the operation to change and is not itself written.
  static const QStringList c = {"PROGRESSIVO", "DESCRIZIONE", "DESCRIZIONE2", "FREQUENZA",
                                "DURATA",      "ORDINAMENTO", "IMPORTO",      "DATAULT",
                                "ORD_STRAORD", "SELEZIONATO"};
  return c;
}
const QStringList& DateContratto() {
  // Fields named here are parsed as ISO dates by contratto-salva. A date column missing from the
  // list would be passed on as plain text.
  static const QStringList c = {"DATA_INIZIO", "DATA_FINE", "ULT_FATT", "PROXFATT"};
  return c;
}

const QStringList& CampiAlbero() {
  // Restricts the rows of the tree to these columns. A column that a row does not have is left out
  // of the answer, not printed as null.
  static const QStringList c = {"ID",        "PARENTID", "CAPOFILAID",    "LIVELLO",
                                "CODICESTR", "CODICECOMPLETO", "CLIENTE", "INDIRIZZO",
                                "VISIBILE",  "CLONEDI",  "DOC_COLLEGATI", "CONTA_OPERAZ",
                                "CONTA_OPERAZ2", "CONTA_CONTRATTI"};
  return c;
}

// The comparison is case-sensitive: where NOTE is allowed, "note" is refused. This keeps the
// lower-case control keys, such as "id" or "cliente", apart from column names.
void SoloChiavi(const QJsonObject& o, const QStringList& ammesse) {
  for (auto it = o.begin(); it != o.end(); ++it)
    if (!ammesse.contains(it.key()))
      throw ArgomentiErrati{QStringLiteral("chiave sconosciuta: ") + it.key()};
}

// A JSON value as the database takes it; "yyyy-mm-dd" texts of date fields as dates.
QVariant DaJson(const QJsonValue& v, bool data) {
  // Null becomes an empty variant, which is how a caller clears a field.
  if (v.isNull() || v.isUndefined()) return {};
  if (data) {
    const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
    // An empty text is refused here too, so a date is cleared with null and not with "".
    if (!d.isValid()) throw ArgomentiErrati{QStringLiteral("data non valida: ") + v.toString()};
    return d;
  }
  if (v.isDouble()) {
    const double x = v.toDouble();
    // JSON has one kind of number, so whole values are turned back into integers: 12 is passed on
    // as an integer, 12.5 stays a double.
    if (x == static_cast<double>(static_cast<qint64>(x))) return static_cast<qint64>(x);
    return x;
  }
  // Booleans become the S and N texts that flag fields such as SELEZIONATO hold.
  if (v.isBool()) return v.toBool() ? QStringLiteral("S") : QStringLiteral("N");
  return v.toString();
}

// The scaled decimals of the database without the noise of binary reals.
QJsonValue Valore(const QVariant& v) {
  // Rounds to six decimals: a stored 0.30000000000000004 is printed as 0.3. A null double skips
  // this and is printed as null.
  if (v.typeId() == QMetaType::Double && !v.isNull()) return std::round(v.toDouble() * 1e6) / 1e6;
  return ValoreONull(v);
}

// Walks the fields of the record; an empty soloCampi means no restriction.
QJsonObject Json(const QVariantMap& r, const QStringList& soloCampi = {}) {
  QJsonObject o;
  for (auto it = r.begin(); it != r.end(); ++it)
    if (soloCampi.isEmpty() || soloCampi.contains(it.key())) o.insert(it.key(), Valore(it.value()));
  return o;
}

template <class Righe>
QJsonArray Elenco(const Righe& righe, const QStringList& soloCampi = {}) {
  QJsonArray a;
  for (const auto& r : righe) a.append(Json(r, soloCampi));
  return a;
}

// The page a drop or a tree command works on.
PaginaAlberoImpianti Pagina(const QString& parola, const QString& valore) {
  // The mode decides how the value is read: a sector text for Tipici, ignored for TuttiClienti, a
  // numeric id for the others. Besides building the page it validates, throwing on an unknown word
  // or a value that is not a number.
  const auto c = ContestoDaParola(parola);
  if (!c) throw ArgomentiErrati{QStringLiteral("modo sconosciuto: ") + parola};
  PaginaAlberoImpianti p;
  p.contesto = *c;
  if (*c == ContestoImpianti::Tipici)
    p.settore = valore;
  else if (*c != ContestoImpianti::TuttiClienti)
    p.idContesto = Id(valore, "valore");
  return p;
}

ParametriOperazioni ParametriDi(TDM_RK& dm, qint64 impianto) {
  QueryDati q(dm.Connessione,
              "select ID, CAPOFILAID, CLIENTE, CODICECOMPLETO2, FREQUENZA from IMPIANTI where ID = ?",
              {impianto});
  // Throws instead of filling errore, so the operations commands stop here before loading or
  // writing anything.
  if (!q.next()) throw ErroreDati(QStringLiteral("Impianto non trovato: ") + QString::number(impianto));
  ParametriOperazioni p;
  p.impianto = impianto;
  p.capofila = q.value(1).toLongLong();
  p.apri = true;
  // A null CLIENTE reads as 0, so a plant without a customer counts as standard in both cases.
  p.standard = q.value(2).toLongLong() == 0;
  p.chiave = q.value(3).toString();
  p.frequenza = q.value(4).toString();
  return p;
}

// No value means the option was not given; a word that is not one of the three throws, so the two
// cases stay distinct.
std::optional<ComandoTrascina> ComandoDi(const OpzioniImpianti& o) {
  if (!o.conComando) return std::nullopt;
  if (o.comando == QLatin1String("singolo")) return ComandoTrascina::Singolo;
  if (o.comando == QLatin1String("sottovoci")) return ComandoTrascina::ConSottovoci;
  if (o.comando == QLatin1String("sposta")) return ComandoTrascina::Sposta;
  throw ArgomentiErrati{QStringLiteral("--comando vuole singolo, sottovoci o sposta")};
}

}  // namespace

bool ComandoImpianti(const QString& comando) { return kComandi.contains(comando); }

void ControllaImpianti(const QString& c, const QStringList& p, const OpzioniImpianti& o) {
  // Accepts an option that is absent or whose command is in the list. For example --su with
  // impianto-clona throws "--su non vale per impianto-clona".
  const auto solo = [&](bool data, const char* opzione, std::initializer_list<const char*> comandi) {
    if (!data) return;
    for (const char* k : comandi)
      if (c == QLatin1String(k)) return;
    throw ArgomentiErrati{QStringLiteral("--%1 non vale per %2").arg(QLatin1String(opzione), c)};
  };
  solo(o.conCerca, "cerca", {"impianti", "contratti"});
  solo(o.nascosti, "nascosti", {"impianti"});
  solo(o.conCliente, "cliente", {"impianto-clona"});
  solo(o.conSu, "su", {"impianto-trascina"});
  solo(o.conComando, "comando", {"impianto-trascina"});
  solo(o.figli, "figli", {"operazioni"});
  if (c == QLatin1String("impianti")) {
    Quanti(c, p, 1, 2);
    const auto m = ContestoDaParola(p[0]);
    if (!m) throw ArgomentiErrati{QStringLiteral("modo sconosciuto: ") + p[0]};
    // The sector is optional for TIPICI and TUTTICLIENTI needs no value. The other modes need an
    // id, so the count is narrowed from one or two to exactly two before p[1] is read.
    if (*m != ContestoImpianti::Tipici && *m != ContestoImpianti::TuttiClienti) {
      Quanti(c, p, 2, 2);
      Id(p[1], "valore");
    }
  } else if (c == QLatin1String("impianto-salva") || c == QLatin1String("contratto-salva")) {
    // The keys are left to EseguiImpianti, because those of a contract depend on the columns of
    // the table and need the database.
    Quanti(c, p, 1, 1);
    Oggetto(p[0]);
  } else if (c == QLatin1String("impianto-clona")) {
    Quanti(c, p, 2, 2);
    Id(p[0], "impianto");
    const qint64 k = Id(p[1], "comando");
    if (k < 1 || k > 4) throw ArgomentiErrati{QStringLiteral("il comando di clonazione è 1, 2, 3 o 4")};
    if (o.conCliente) Id(o.cliente, "cliente");
  } else if (c == QLatin1String("impianto-trascina")) {
    Quanti(c, p, 3, 3);
    Id(p[0], "impianto");
    const PaginaAlberoImpianti pagina = Pagina(p[1], p[2]);
    if (pagina.contesto == ContestoImpianti::Impianto ||
        pagina.contesto == ContestoImpianti::TuttiClienti)
      throw ArgomentiErrati{QStringLiteral("si trascina su TIPICI, CLIENTE o CONTRATTO")};
    if (o.conSu) Id(o.su, "su");
    // Called for its exception on an unknown word; the result is not needed yet.
    ComandoDi(o);
    if (o.conComando && pagina.contesto != ContestoImpianti::Tipici)
      throw ArgomentiErrati{QStringLiteral("--comando vale solo per TIPICI")};
  } else if (c == QLatin1String("impianto-associa")) {
    Quanti(c, p, 2, 2);
    Id(p[0], "contratto");
    Id(p[1], "impianto");
  } else if (c == QLatin1String("operazioni")) {
    Quanti(c, p, 1, 1);
    Id(p[0], "impianto");
  } else if (c == QLatin1String("operazione-salva")) {
    Quanti(c, p, 2, 2);
    Id(p[0], "impianto");
    SoloChiavi(Oggetto(p[1]), CampiOperazione());
  } else if (c == QLatin1String("operazioni-trascina")) {
    // Two plants, then as many operation ids as wanted.
    Quanti(c, p, 2, -1);
    for (const QString& x : p) Id(x, "id");
  } else if (c == QLatin1String("contratti")) {
    Quanti(c, p, 1, 2);
    const auto m = ContestoContrattiDaParola(p[0]);
    if (!m) throw ArgomentiErrati{QStringLiteral("modo sconosciuto: ") + p[0]};
    if (*m == ContestoContratti::Cliente || *m == ContestoContratti::Impianto) {
      Quanti(c, p, 2, 2);
      Id(p[1], "valore");
    }
  }
}

std::optional<QJsonObject> EseguiImpianti(TDM_RK& dm, const QString& c, const QStringList& p,
                                          const OpzioniImpianti& o, QString& errore) {
  AlberoImpianti albero(dm);
  if (c == QLatin1String("impianti")) {
    // value(1) gives an empty text when the value was left out, which Pagina accepts for the modes
    // that do not need an id.
    const PaginaAlberoImpianti pagina = Pagina(p[0], p.value(1));
    QVector<RigaImpianto> righe = albero.Interroga(pagina, o.cerca);
    if (!o.nascosti) righe = AlberoImpianti::SoloVisibili(righe);
    return QJsonObject{{"righe", Elenco(righe, CampiAlbero())}};
  }
  if (c == QLatin1String("impianto-salva")) {
    const QJsonObject j = Oggetto(p[0]);
    QStringList ammesse = CampiScheda();
    // These keys are not copied as fields: they say which plant to open or where to create it, and
    // carry the characteristics.
    ammesse << "id" << "padre" << "cliente" << "settore" << "tipo" << "caratteristiche";
    SoloChiavi(j, ammesse);
    IngressiImpianto in;
    in.idimpianto = j.value("id").toInteger();
    in.idimpiantopadre = j.value("padre").toInteger();
    in.idcliente = j.value("cliente").toInteger();
    // No customer means a type plant. toInteger reads JSON numbers, so an id written as text
    // counts as 0.
    in.is_tipo = in.idcliente == 0;
    in.settore = j.value("settore").toString();
    in.tipo = j.value("tipo").toString();
    SchedaImpianto scheda(dm, in);
    RecordImpianto r;
    QVector<Caratteristica> car;
    if (in.idimpianto > 0) {
      r = scheda.Carica(in.idimpianto);
      if (r.isEmpty()) {
        errore = QStringLiteral("Impianto non trovato: ") + QString::number(in.idimpianto);
        return std::nullopt;
      }
      // The stored characteristics are loaded in full, so those the JSON does not mention reach
      // Salva unchanged.
      car = scheda.Caratteristiche(in.idimpianto);
    } else {
      r = scheda.NuovoElemento();
    }
    // Fields absent from the JSON keep the loaded or proposed value; a field given as null is
    // cleared.
    for (const QString& f : CampiScheda())
      if (j.contains(f)) r.insert(f, DaJson(j.value(f), false));
    for (const QJsonValue& v : j.value("caratteristiche").toArray()) {
      const QJsonObject cj = v.toObject();
      SoloChiavi(cj, CampiCaratteristica());
      const qint64 idc = cj.value("ID").toInteger();
      int i = -1;
      // Without a positive ID the loop does not run and i stays -1, which leads to a new
      // characteristic. An ID that is not among those of this plant ends the same way.
      for (int k = 0; idc > 0 && k < car.size(); ++k)
        if (car[k].value(QStringLiteral("ID")).toLongLong() == idc) i = k;
      if (i < 0) {
        // The next position is worked out before the new row joins the list. The keys copied below
        // may still replace it and the two flags.
        Caratteristica nuova{{"ID", 0}, {"ID_IMP_APP", 0}, {"SELEZIONATO", "N"},
                             {"CANCELLATO", "N"}, {"ORDINAMENTO", ProssimoOrdinamento(car)}};
        car << nuova;
        i = static_cast<int>(car.size()) - 1;
      }
      for (auto it = cj.begin(); it != cj.end(); ++it)
        if (it.key() != QLatin1String("ID")) car[i].insert(it.key(), DaJson(it.value(), false));
    }
    scheda.Salva(r, car);
    // Prints the objects handed to Salva, not a fresh reading from the database.
    QJsonObject uscita = Json(r);
    uscita.insert("caratteristiche", Elenco(car));
    return uscita;
  }
  if (c == QLatin1String("impianto-clona")) {
    // Without --cliente the page keeps its default context.
    PaginaAlberoImpianti pagina;
    if (o.conCliente) {
      pagina.contesto = ContestoImpianti::Cliente;
      pagina.idContesto = Id(o.cliente, "cliente");
    }
    return QJsonObject{{"ID", albero.Clona(static_cast<int>(Id(p[1], "comando")), Id(p[0], "impianto"),
                                           pagina)}};
  }
  if (c == QLatin1String("impianto-trascina")) {
    const PaginaAlberoImpianti pagina = Pagina(p[1], p[2]);
    // 0 stands for no target plant, and an empty command for no --comando.
    const qint64 id = albero.Trascina(Id(p[0], "impianto"), pagina,
                                      o.conSu ? Id(o.su, "su") : 0, ComandoDi(o));
    return QJsonObject{{"ID", id}};
  }
  if (c == QLatin1String("impianto-associa")) {
    const qint64 collegato = dm.servizio<IImpiantiDM>().AssociaImpiantoAContratto(
        Id(p[0], "contratto"), Id(p[1], "impianto"));
    // A return of 0 means the link was refused, and the message gives the rule about the group's
    // head plant.
    if (collegato == 0) {
      errore = QString::fromUtf8(MsgSoloCapofila);
      return std::nullopt;
    }
    return QJsonObject{{"collegato", collegato}};
  }
  if (c == QLatin1String("operazioni") || c == QLatin1String("operazione-salva") ||
      c == QLatin1String("operazioni-trascina")) {
    // The plant whose operations are changed and printed at the end. For a drag it is the second
    // argument, since the first is the source.
    const qint64 impianto = Id(c == QLatin1String("operazioni-trascina") ? p[1] : p[0], "impianto");
    OperazioniImpianto operazioni(dm, ParametriDi(dm, impianto));
    if (c == QLatin1String("operazione-salva")) {
      const QJsonObject j = Oggetto(p[1]);
      const QVector<RigaOperazione> elenco = operazioni.CaricaElenco(false);
      RigaOperazione riga;
      const qint64 id = j.value("PROGRESSIVO").toInteger();
      for (const RigaOperazione& r : elenco)
        if (id > 0 && r.value(QStringLiteral("PROGRESSIVO")).toLongLong() == id) riga = r;
      // A positive PROGRESSIVO must belong to this plant. Without one, a new row is prepared and
      // the given keys are laid over it.
      if (id > 0 && riga.isEmpty()) {
        errore = QStringLiteral("Operazione non trovata: ") + QString::number(id);
        return std::nullopt;
      }
      if (riga.isEmpty()) riga = operazioni.NuovaRiga(elenco);
      for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != QLatin1String("PROGRESSIVO"))
          riga.insert(it.key(), DaJson(it.value(), it.key() == QLatin1String("DATAULT")));
      operazioni.Salva(riga);
    } else if (c == QLatin1String("operazioni-trascina")) {
      OperazioniImpianto origine(dm, ParametriDi(dm, Id(p[0], "impianto")));
      QVector<RigaOperazione> scelte;
      const QVector<RigaOperazione> tutte = origine.CaricaElenco(false);
      // With no ids all the operations are taken; otherwise those whose number matches one of the
      // texts. "operazioni-trascina 10 20 5 7" copies operations 5 and 7 of plant 10 to plant 20.
      for (const RigaOperazione& r : tutte)
        if (p.size() == 2 ||
            p.mid(2).contains(QString::number(r.value(QStringLiteral("PROGRESSIVO")).toLongLong())))
          scelte << r;
      operazioni.CopiaTrascinate(origine.TestoTrascinamento(scelte));
    }
    // Loads the list again after any change, so the answer shows what is stored. The flag for
    // --figli has effect for operazioni alone.
    return QJsonObject{
        {"righe", Elenco(operazioni.CaricaElenco(o.figli && c == QLatin1String("operazioni")))}};
  }
  if (c == QLatin1String("contratto-salva")) {
    const QJsonObject j = Oggetto(p[0]);
    QStringList campi;
    {
      // The condition matches no row: the query is run for the column names, so a column added to
      // CONTRATTI is accepted without touching this code. PROGRESSIVO is left out, which keeps
      // callers from setting the key.
      QueryDati q(dm.Connessione, "select * from CONTRATTI where 1 = 0");
      const QSqlRecord rec = q.query().record();
      for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i) != QLatin1String("PROGRESSIVO")) campi << rec.fieldName(i);
    }
    SoloChiavi(j, campi + QStringList{"id", "clone_di", "cliente", "tipico"});
    IngressiContratto in;
    in.id_contratto = j.value("id").toInteger();
    in.clone_di = j.value("clone_di").toInteger();
    // The one "cliente" value fills both the customer and the address.
    in.id_cliente = in.id_indirizzo = j.value("cliente").toInteger();
    in.tipico = j.value("tipico").toBool();
    SchedaContratto scheda(dm, in);
    RecordContratto r = scheda.Prepara();
    // An empty record means the contract to open or to clone was not found; the message names the
    // clone's source when one was given.
    if (r.isEmpty()) {
      errore = QStringLiteral("Contratto non trovato: ") +
               QString::number(in.clone_di > 0 ? in.clone_di : in.id_contratto);
      return std::nullopt;
    }
    for (const QString& f : campi)
      if (j.contains(f)) {
        // The code of a saved contract is passed over without an error, so a caller can send back
        // a whole record it has read.
        if (f == QLatin1String("CODICE") && r.value(QStringLiteral("PROGRESSIVO")).toLongLong() > 0)
          continue;  // a saved contract's code is read-only
        r.insert(f, DaJson(j.value(f), DateContratto().contains(f)));
      }
    // Tested after the given fields are in place, so they count towards the required ones, and
    // before Salva writes anything.
    if (const auto manca = scheda.CampoMancante(r)) {
      errore = QStringLiteral("Campo obbligatorio mancante: ") + *manca;
      return std::nullopt;
    }
    const EsitoContratto esito = scheda.Salva(r);
    if (!esito.erroreAllegati.isEmpty()) {
      errore = QString::fromUtf8(MsgAllegatiNonCopiati) + u'\n' + esito.erroreAllegati;
      return std::nullopt;
    }
    return QJsonObject{{"contratto", Json(r)},
                       {"impianti", Ids(esito.impianti)},
                       {"allegati", Ids(esito.allegati)}};
  }
  // contratti
  const ContestoContratti modo = *ContestoContrattiDaParola(p[0]);
  // Tipici and TuttiClienti get 0 even when a value was typed. The mode itself is read without a
  // test because ControllaImpianti has already refused unknown words.
  const qint64 valore = p.size() > 1 && modo != ContestoContratti::Tipici &&
                                modo != ContestoContratti::TuttiClienti
                            ? Id(p[1], "valore")
                            : 0;
  return QJsonObject{{"righe", Elenco(ElencoContratti(dm, modo, valore, o.cerca))}};
}

}  // namespace orv::servizi_dm
