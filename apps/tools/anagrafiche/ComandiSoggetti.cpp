/*
 * Runs two JSON commands, one on a single subject card and one on a filtered subject list, and
 * writes what they end up holding to the output object. Both check the whole "azioni" array first,
 * so a malformed action ends the run with ArgomentiErrati before anything is carried out. The
 * actions then run in order on one card or list, each on the state left by those before it. A
 * refused action does not stop the run: its false takes its place in "esiti" and the next one
 * follows. The exception is a list search with a malformed "quali", which ends the command.
 */
#include "apps/tools/anagrafiche/ComandiSoggetti.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/services/CondizioniParticolari.h"
#include "masterdata/subjects/ElencoSoggetti.h"
#include "masterdata/subjects/SchedaSoggetto.h"
#include "platform/IstruzioniFb.h"

namespace orv::strumento {

// The header's extern declarations give these lists external linkage; a const at namespace scope
// would otherwise be local to this file.
const QStringList kChiaviSoggetto = {"carica", "nuovo", "rs",     "indi",     "cap",     "citta",
                                     "prov",   "telef", "utente", "azioni",   "risposte", "dialoghi"};
const QStringList kChiaviSoggetti = {"quali",  "cantieri", "cerca",   "utente",
                                     "azioni", "risposte", "dialoghi"};

namespace {

// AzioneSoggettoValida falls back on this list for names that have no payload rule of their own.
const QStringList kAzioniSoggetto = {"sblocca", "campi",     "esci",       "salva",   "annulla",
                                     "pagina",  "indirizzo", "condizioni", "tabella", "mastrino"};
const QStringList kAzioniSoggetti = {"cerca",  "spunta", "comando", "valore_al_volo",
                                     "cancella", "scegli", "importa"};
// These must stay the same names LeggiQuali reads below: a filter added only there would be
// refused as unknown.
const QStringList kQuali = {"clienti", "fornitori", "corrieri", "agenti", "liquidatori", "cancellati"};

// A QJsonDocument holds only an array or an object, so the value is wrapped in an array and the
// message shows the extra brackets: [{"salva":true}].
QString Compatto(const QJsonValue& v) {
  return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

bool AzioneSoggettoValida(const QString& nome, const QJsonValue& a) {
  const QJsonObject o = a.toObject();
  if (nome == "campi") return a.isObject();
  if (nome == "esci") return a.isString();
  if (nome == "pagina" || nome == "mastrino") return a.isDouble();
  // Both parts are optional, but a command must be a number from 0 to 3 and the fields an object.
  if (nome == "indirizzo")
    return a.isObject() && (!o.contains("comando") || (o.value("comando").isDouble() && o.value("comando").toInt() >= 0 &&
                                                       o.value("comando").toInt() <= 3)) &&
           (!o.contains("campi") || o.value("campi").isObject());
  // The list name must resolve before the cast to Lista: && stops at a negative index, so Comandi
  // is not asked about a list that does not exist.
  if (nome == "condizioni")
    return a.isObject() && CondizioniParticolari::ListaDaNome(o.value("lista").toString()) >= 0 &&
           (!o.contains("comando") ||
            CondizioniParticolari::Comandi(static_cast<CondizioniParticolari::Lista>(
                                               CondizioniParticolari::ListaDaNome(o.value("lista").toString())))
                .contains(o.value("comando").toString())) &&
           (!o.contains("campi") || o.value("campi").isObject());
  if (nome == "tabella") return a.isArray() && a.toArray().size() == 2 && a.toArray().at(0).isDouble();
  // "sblocca", "salva" and "annulla" pass on their name alone, whatever their value. The empty
  // name, given to an action without exactly one key, is not in the list and fails.
  return kAzioniSoggetto.contains(nome);
}

// Sets each field even after one is refused, because the call stands before the && with the
// running result. The fields go in sorted by key, as QJsonObject keeps them, not in the order of
// the request.
bool Campi(const QJsonObject& campi, const std::function<bool(const QString&, const QVariant&)>& imposta) {
  bool tutti = true;
  for (auto it = campi.begin(); it != campi.end(); ++it) {
    // Texts go in as typed (numbers and dates read as Italians write them).
    tutti = imposta(it.key(), it.value().toVariant()) && tutti;
  }
  return tutti;
}

// Counts on AzioneSoggettoValida having accepted the action, so payloads are converted here
// without further checks.
bool EseguiSoggetto(SchedaSoggetto& s, const QString& nome, const QJsonValue& a) {
  const QJsonObject o = a.toObject();
  if (nome == "sblocca") return s.BloccaSblocca();
  if (nome == "campi")
    return Campi(o, [&s](const QString& c, const QVariant& v) {
      // The JSON type picks the route: "12" in quotes goes through Digita, a bare 12 through
      // ImpostaCampo.
      return v.typeId() == QMetaType::QString ? s.Digita(c, v.toString()) : s.ImpostaCampo(c, v);
    });
  if (nome == "esci") {
    s.Esci(a.toString());
    return true;
  }
  if (nome == "salva") return s.Salva();
  if (nome == "annulla") return s.Annulla();
  if (nome == "pagina") {
    const int tag = a.toInt();
    if (!s.PuoEntrarePagina(tag)) return false;
    // Page 4 is the conditions page; the "condizioni" action below passes the same
    // PuoEntrarePagina check before opening it.
    if (tag == 4) s.ApriCondizioni();
    return true;
  }
  if (nome == "indirizzo") {
    // Without a command the step counts as done, so fields can be sent alone; a refused command
    // leaves the fields unwritten.
    bool ok = !o.contains("comando") || s.ComandoIndirizzo(o.value("comando").toInt());
    if (ok && o.contains("campi"))
      ok = Campi(o.value("campi").toObject(), [&s](const QString& c, const QVariant& v) {
        return v.typeId() == QMetaType::QString ? s.DigitaIndirizzo(c, v.toString()) : s.ImpostaCampoIndirizzo(c, v);
      });
    return ok;
  }
  if (nome == "condizioni") {
    if (!s.PuoEntrarePagina(4)) return false;
    CondizioniParticolari& c = s.ApriCondizioni();
    const auto l = static_cast<CondizioniParticolari::Lista>(CondizioniParticolari::ListaDaNome(o.value("lista").toString()));
    bool ok = true;
    // Drop, command and fields run in this fixed order, whatever the order in the request, and
    // each only if the one before succeeded.
    if (o.contains("trascina")) ok = c.Rilascia(l, o.value("trascina").toString());
    if (ok && o.contains("comando")) ok = c.Comando(l, o.value("comando").toString());
    if (ok && o.contains("campi")) {
      ok = Campi(o.value("campi").toObject(),
                 [&c, l](const QString& k, const QVariant& v) { return c.ImpostaCampo(l, k, v); });
      // The list is posted even when a field was refused, since Posta stands before the &&; the
      // action still reports false in that case.
      ok = c.Posta(l) && ok;
    }
    return ok;
  }
  if (nome == "tabella") return s.SceltaDaTabella(a[0].toInt(), a[1].toVariant());
  if (nome == "mastrino") return s.Mastrino(a.toInt());
  return false;
}

}  // namespace

int ComandoSoggetto(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  for (const QJsonValue& v : r.value("azioni").toArray()) {
    const QString nome = v.toObject().size() == 1 ? v.toObject().begin().key() : QString();
    if (!AzioneSoggettoValida(nome, v.toObject().begin().value())) {
      motivo = "azione non valida: " + Compatto(v);
      return ArgomentiErrati;
    }
  }
  // Equal answers mean both keys are there or neither is; exactly one must be given.
  if (r.contains("carica") == r.contains("nuovo")) {
    motivo = QStringLiteral("Serve \"carica\" (id) oppure \"nuovo\" (tipo).");
    return ArgomentiErrati;
  }
  const qint64 id = r.value("carica").toInteger();
  QString tipo;
  if (r.contains("nuovo")) {
    tipo = r.value("nuovo").toString().trimmed().toUpper();
    if (LetteraTipoSoggetto(tipo).isEmpty()) {
      motivo = "Tipo di soggetto sconosciuto: " + tipo;
      return ArgomentiErrati;
    }
  } else {
    // The type of a stored subject comes from its row, so the request cannot state a different
    // one.
    QVariant t;
    PrimoValore(dm.Connessione, QStringLiteral("select TIPOSOGG from SOGGETTI where PROGRESSIVO = ?"), {id}, &t);
    tipo = NomeTipoSoggetto(t.toString());
  }
  SchedaSoggetto s(dm, r.contains("carica") ? id : 0, tipo);
  // These go in before Mostra, so the card already has them when it is shown.
  s.rs = r.value("rs").toString();
  s.indi = r.value("indi").toString();
  s.cap = r.value("cap").toString();
  s.citta = r.value("citta").toString();
  s.prov = r.value("prov").toString();
  s.telef = r.value("telef").toString();
  // An id that is missing, not an integer, zero or negative is refused before Mostra is called.
  if ((r.contains("carica") && id <= 0) || !s.Mostra()) {
    motivo = QStringLiteral("Soggetto %1 non trovato.").arg(id);
    return Rifiutato;
  }
  QJsonArray esiti;
  for (const QJsonValue& a : r.value("azioni").toArray()) {
    const auto it = a.toObject().begin();
    esiti << EseguiSoggetto(s, it.key(), it.value());
  }
  u.insert("esiti", esiti);
  u.insert("soggetto", RecordJson(s.Record()));
  u.insert("caption", s.Caption());
  u.insert("evidenziati", QJsonArray::fromStringList(s.Evidenziati()));
  u.insert("indirizzi", RigheJson(s.Indirizzi()));
  // The conditions as the card holds them, or as stored for a saved subject.
  std::unique_ptr<CondizioniParticolari> lette;
  // A null pointer means the card holds no conditions, so a stored subject's are read into
  // `lette`, which must live until the rows are written below. The card is asked for its number
  // because `id` stays 0 for a "nuovo" whatever its actions did.
  CondizioniParticolari* c = s.Condizioni();
  if (!c && s.Soggetto() > 0) {
    lette = std::make_unique<CondizioniParticolari>(dm);
    lette->InitFrame(s.Soggetto(), 0);
    c = lette.get();
  }
  QJsonObject condizioni;
  // The position of each name is cast to Lista, so the order must follow that enum. Without
  // conditions the three keys are still written, as empty arrays.
  const char* const nomi[] = {"fissi", "automatici", "testi"};
  for (int l = 0; l < 3; ++l)
    condizioni.insert(QLatin1String(nomi[l]),
                      c ? RigheJson(c->Tabella(static_cast<CondizioniParticolari::Lista>(l))) : QJsonArray());
  u.insert("condizioni", condizioni);
  return Fatto;
}

namespace {

// A missing "quali" leaves the filters alone, while null is refused as not an object. An object
// replaces all six: {"clienti":true} turns the other five off.
bool LeggiQuali(const QJsonValue& v, ElencoSoggetti& e, QString& motivo) {
  if (v.isUndefined()) return true;
  if (!v.isObject()) {
    motivo = QStringLiteral("\"quali\" vuole un oggetto.");
    return false;
  }
  const QJsonObject o = v.toObject();
  // Names are checked before any filter is touched, so a refused object changes nothing.
  for (const QString& k : o.keys())
    if (!kQuali.contains(k)) {
      motivo = "Tipo sconosciuto in \"quali\": " + k;
      return false;
    }
  FiltriSoggetti& f = e.filtri;
  f.clienti = o.value("clienti").toBool(false);
  f.fornitori = o.value("fornitori").toBool(false);
  f.corrieri = o.value("corrieri").toBool(false);
  f.agenti = o.value("agenti").toBool(false);
  f.liquidatori = o.value("liquidatori").toBool(false);
  f.cancellati = o.value("cancellati").toBool(false);
  return true;
}

bool AzioneSoggettiValida(const QString& nome, const QJsonValue& a) {
  if (nome == "cerca") return a.isString() || a.isObject();
  if (nome == "spunta") return a.isArray();
  // The first element picks the command, 1 to 7; the elements after it are not checked here.
  if (nome == "comando") return a.isArray() && !a.toArray().isEmpty() && a.toArray().at(0).toInt() >= 1 &&
                                a.toArray().at(0).toInt() <= 7;
  if (nome == "valore_al_volo") return a.isArray() && a.toArray().size() == 2;
  if (nome == "cancella" || nome == "scegli") return a.isDouble();
  if (nome == "importa") return a.isString();
  return false;
}

bool EseguiSoggetti(ElencoSoggetti& e, const QString& nome, const QJsonValue& a, QString& motivo) {
  const QJsonArray v = a.toArray();
  // Called at the moment a command needs the ids, so they follow what earlier actions left in the
  // table.
  const auto mostrati = [&e] {
    QList<qint64> ids;
    MemTable& t = e.TMemSoggetti();
    for (int k = 0; k < t.RecordCount(); ++k) ids << t.ValoreRiga(k, t.FindField("PROGRESSIVO")).toLongLong();
    return ids;
  };
  if (nome == "cerca") {
    if (a.isString()) {
      e.filtri.cerca = a.toString();
    } else {
      // A key left out keeps its earlier filter: {"quali":{"agenti":true}} searches again with the
      // same text.
      const QJsonObject o = a.toObject();
      if (o.contains("quali") && !LeggiQuali(o.value("quali"), e, motivo)) return false;
      if (o.contains("cerca")) e.filtri.cerca = o.value("cerca").toString();
    }
    return e.BQueryClick();
  }
  if (nome == "spunta") {
    bool tutti = true;
    // Spunta stands before the &&, so the remaining ids are still ticked after one is refused.
    for (const QJsonValue& id : v) tutti = e.Spunta(id.toInteger(), true) && tutti;
    return tutti;
  }
  if (nome == "comando") {
    const int algoritmo = v.at(0).toInt();
    // A missing element reads as 0, so [7] equals [7,0] and calls AgganciaRubrica, while [7,1]
    // calls SincronizzaContatti.
    const int tag = v.at(1).toInt();
    switch (algoritmo) {
      case 1: return e.ImpostaZona(tag, mostrati());
      case 2: return e.ImpostaAgente(v.at(1).toInteger(), mostrati());
      case 3: return e.CreaPartitari() > 0;
      case 4: return e.ControlloMassivo();
      case 5: return !e.InviaComunicazione().isEmpty();
      case 6: return tag == 0 ? !e.CaricaInformativa().isEmpty() : e.Privacy(tag, v.at(2).toString());
      case 7: return tag == 0 ? e.AgganciaRubrica() : e.SincronizzaContatti(mostrati());
    }
    return false;
  }
  if (nome == "valore_al_volo") return e.ValoreAlVolo(v.at(0).toString(), v.at(1).toInteger());
  if (nome == "cancella") return e.Cancella(a.toInteger());
  if (nome == "scegli") return e.Scegli(a.toInteger()) == 6;
  // The search runs again only after a successful import, and the action needs both to succeed.
  if (nome == "importa") return e.ImportaFoglio({a.toString()}) && e.BQueryClick();
  return false;
}

}  // namespace

int ComandoSoggetti(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  for (const QJsonValue& v : r.value("azioni").toArray()) {
    const QString nome = v.toObject().size() == 1 ? v.toObject().begin().key() : QString();
    if (!AzioneSoggettiValida(nome, v.toObject().begin().value())) {
      motivo = "azione non valida: " + Compatto(v);
      return ArgomentiErrati;
    }
  }
  ElencoSoggetti e(dm, r.value("cantieri").toBool());
  if (!LeggiQuali(r.value("quali"), e, motivo)) return ArgomentiErrati;
  e.filtri.cerca = r.value("cerca").toString();
  // This first search fills the list the actions work on; its result is not part of "esiti".
  e.BQueryClick();
  QJsonArray esiti;
  for (const QJsonValue& a : r.value("azioni").toArray()) {
    const auto it = a.toObject().begin();
    QString errato;
    esiti << EseguiSoggetti(e, it.key(), it.value(), errato);
    // Only a malformed "quali" inside a "cerca" sets this text. Actions before it have already
    // run, but the output object is left unfilled.
    if (!errato.isEmpty()) {
      motivo = errato;
      return ArgomentiErrati;
    }
  }
  u.insert("esiti", esiti);
  u.insert("righe", RigheJson(e.TMemSoggetti()));
  u.insert("indirizzi", RigheJson(e.TMemIndi()));
  const qint64 corrente =
      e.TMemSoggetti().RecordCount() > 0 ? e.TMemSoggetti().Value("PROGRESSIVO").toLongLong() : 0;
  const QString xml = corrente > 0 ? e.TestoTrascinamento(corrente) : QString();
  // "xml" is null when the list is empty or the current subject gives no text.
  u.insert("xml", xml.isEmpty() ? QJsonValue() : QJsonValue(xml));
  u.insert("risultato_modale", InJson(dm.RisultatoModale));
  return Fatto;
}

}  // namespace orv::strumento
