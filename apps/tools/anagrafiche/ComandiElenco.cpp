/*
 * Runs three commands described by a JSON request: work on the item list, the inventory of a date,
 * and the import of a sheet. Each one refuses malformed actions or arguments with ArgomentiErrati
 * and a reason in motivo before any action runs, so a request is never left half done because of a
 * typing error. The actions then run in order on one object, each seeing what the earlier ones
 * left, and their outcomes go to "esiti" in the same order. The output rows are read last, so they
 * show the state after the whole request.
 */
#include "apps/tools/anagrafiche/ComandiElenco.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/items/ElencoArticoli.h"
#include "masterdata/pricelists/ImportaAnagrafiche.h"
#include "masterdata/prices/Inventario.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"

namespace orv::strumento {

// These lists are const, which would keep them private to this file: the extern declarations in
// the header included above are what lets other files link to them.
const QStringList kChiaviArticoli = {"filtri", "cerca",    "modo",     "limite",
                                     "utente", "azioni",   "risposte", "dialoghi"};
const QStringList kChiaviInventario = {"data", "utente", "azioni", "risposte", "dialoghi"};
const QStringList kChiaviImportaAnagrafica = {"tipo", "file", "utente", "risposte", "dialoghi"};

namespace {

// A new filter needs both an entry here and its reading in LeggiRicerca: without the entry the
// request is refused, without the reading the filter is accepted and has no effect.
const QStringList kFiltri = {"solo_gestiti", "giacenza_positiva", "sottoscorta", "gruppo",
                             "cod1",         "cod2",              "movimentati", "posizione1",
                             "posizione2",   "famsco",            "descrizione", "descrizione_or"};
// ControllaAzione starts from this list, then checks the value by name. "rimuovi_selezioni" and
// "trascina_fuori" have no such check, so they accept any value.
const QStringList kAzioniArticoli = {"cerca",  "spunta",  "quantita",     "selezione",
                                     "rimuovi_selezioni", "trascina_fuori", "scegli",
                                     "trascina", "collocazione", "gruppo", "importa", "comando"};
const QStringList kAzioniInventario = {"consolida", "elimina_consolidato", "carica_giacenze",
                                       "elimina",   "trascina",            "esporta", "importa"};

// The value is wrapped in an array because a JSON document needs an array or object at its root;
// the messages therefore show brackets, as in [{"scegli":"x"}].
QString Compatto(const QJsonValue& v) {
  return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

// Tries yyyy-mm-dd first and the Italian reader only when that fails. Text that neither
// understands comes back as an invalid date, so callers must test isValid().
QDate LeggiData(const QJsonValue& v) {
  const QString t = v.toString().trimmed();
  QDate d = QDate::fromString(t, Qt::ISODate);
  if (!d.isValid())
    if (const auto i = leggiData(t)) d = *i;
  return d;
}

// The request's filters, search text, mode and limit over what the list holds; false with the
// reason on a key or value not of the contract.
bool LeggiRicerca(const QJsonObject& o, FiltriArticoli& f, int* limite, QString& motivo) {
  // Unknown keys stop the reading before f is touched. A wrong value further down may leave f
  // partly updated, so after false the caller must not search with it.
  for (const QString& k : o.keys())
    if (!QStringList{"filtri", "cerca", "modo", "limite"}.contains(k)) {
      motivo = "Chiave sconosciuta: " + k;
      return false;
    }
  const QJsonObject fi = o.value("filtri").toObject();
  for (const QString& k : fi.keys())
    if (!kFiltri.contains(k)) {
      motivo = "Filtro sconosciuto: " + k;
      return false;
    }
  // Only the filters named in the request are written. On a list already in use the others keep
  // their values, so a second search narrows or changes the first one instead of starting afresh.
  if (fi.contains("solo_gestiti")) f.soloGestiti = fi.value("solo_gestiti").toBool();
  if (fi.contains("giacenza_positiva")) f.giacenzaPositiva = fi.value("giacenza_positiva").toBool();
  if (fi.contains("sottoscorta")) f.sottoscorta = fi.value("sottoscorta").toBool();
  // A blank text switches the group filter off, which is how a later search removes it.
  if (fi.contains("gruppo")) {
    f.testoGruppo = fi.value("gruppo").toString();
    f.gruppo = !f.testoGruppo.trimmed().isEmpty();
  }
  // Either key rewrites both halves: {"cod1":"AB"} alone gives cod1 true, cod2 false and the text
  // "AB.", clearing a second code set before. The dot is there even when one half is empty.
  if (fi.contains("cod1") || fi.contains("cod2")) {
    f.cod1 = !fi.value("cod1").toString().isEmpty();
    f.cod2 = !fi.value("cod2").toString().isEmpty();
    f.testoCodice = fi.value("cod1").toString() + QLatin1Char('.') + fi.value("cod2").toString();
  }
  // Reading at(0) and at(1) before the size is checked does no harm: beyond the end they give an
  // undefined value, hence an invalid date, and the test below refuses the request.
  if (fi.contains("movimentati")) {
    const QJsonArray a = fi.value("movimentati").toArray();
    f.movimentati = a.size() == 2;
    f.dal = LeggiData(a.at(0));
    f.al = LeggiData(a.at(1));
    if (!f.movimentati || !f.dal.isValid() || !f.al.isValid()) {
      motivo = QStringLiteral("\"movimentati\" vuole [dal, al].");
      return false;
    }
  }
  if (fi.contains("posizione1")) f.posizione1 = fi.value("posizione1").toString();
  if (fi.contains("posizione2")) f.posizione2 = fi.value("posizione2").toString();
  if (fi.contains("famsco")) f.famsco = fi.value("famsco").toString();
  if (fi.contains("descrizione")) {
    f.testoDescrizione = fi.value("descrizione").toString();
    f.descrizione = !f.testoDescrizione.trimmed().isEmpty();
  }
  if (fi.contains("descrizione_or")) f.descrizioneOr = fi.value("descrizione_or").toBool();
  // Passing through QVariant lets a number serve as search text: 123 becomes "123", where
  // toString() on the JSON value would give an empty text.
  if (o.contains("cerca")) f.cerca = o.value("cerca").toVariant().toString();
  if (o.contains("modo")) {
    const QJsonValue m = o.value("modo");
    if (m.isString() && m.toString() == QLatin1String("ovunque")) {
      f.ovunque = true;
    } else if (m.isDouble() && m.toInt() >= 0 && m.toInt() <= 5) {
      // A numbered mode must also clear ovunque, or a list that last searched everywhere would go
      // on doing so.
      f.ovunque = false;
      f.modo = m.toInt();
    } else {
      motivo = QStringLiteral("\"modo\" vuole 0-5 o \"ovunque\".");
      return false;
    }
  }
  // The pointer is null when the request is only being checked. A limit that is not a number
  // counts as 100; a missing one leaves the caller's own default.
  if (limite && o.contains("limite")) *limite = o.value("limite").toInt(100);
  return true;
}

// Judges one action without running it. Esegui relies on this check and reads the values without
// testing them again.
bool ControllaAzione(const QJsonValue& v, QString& motivo) {
  if (!v.isObject() || v.toObject().size() != 1) {
    motivo = QStringLiteral("Ogni azione è un oggetto di una chiave.");
    return false;
  }
  const QString nome = v.toObject().begin().key();
  const QJsonValue a = v.toObject().begin().value();
  // A value that is not an array gives an empty list here, so the size tests below refuse it too.
  const QJsonArray l = a.toArray();
  bool ok = kAzioniArticoli.contains(nome);
  // A trial reading into throwaway filters, to find a wrong key or value before the real list is
  // touched.
  if (nome == "cerca") {
    FiltriArticoli f;
    if (!a.isObject() || !LeggiRicerca(a.toObject(), f, nullptr, motivo)) {
      // LeggiRicerca has already given its reason when it was the one to refuse; only a value that
      // is not an object still lacks a message.
      if (motivo.isEmpty()) motivo = QStringLiteral("\"cerca\" vuole un oggetto.");
      return false;
    }
  }
  if (nome == "spunta") ok = a.isArray();
  if (nome == "quantita") ok = l.size() == 2 && l.at(0).isDouble() && l.at(1).isDouble();
  if (nome == "selezione") ok = QList<int>{201, 202, 203}.contains(a.toInt());
  if (nome == "scegli") ok = a.isDouble();
  if (nome == "trascina" || nome == "importa") ok = a.isString();
  if (nome == "collocazione") ok = l.size() == 3;
  if (nome == "gruppo") ok = l.size() == 2;
  // Only the handler's name is required. The two numbers after it may be left out, and Esegui then
  // passes 0 for them.
  if (nome == "comando")
    ok = !l.isEmpty() && ElencoArticoli::Handler().contains(l.at(0).toString());
  if (!ok) motivo = "azione non valida: " + Compatto(v);
  return ok;
}

// Runs one action already accepted by ControllaAzione and answers whether it succeeded; xml is
// written by "trascina_fuori" alone.
bool Esegui(ElencoArticoli& e, const QString& nome, const QJsonValue& a, QString& xml) {
  const QJsonArray l = a.toArray();
  if (nome == "cerca") {
    // The reason and result of this reading are ignored because the same object passed the check
    // before. The limit is -1 unless given, not the 100 of the opening search, and the search
    // everywhere takes none.
    QString motivo;
    int limite = -1;
    LeggiRicerca(a.toObject(), e.filtri, &limite, motivo);
    return e.filtri.ovunque ? e.EseguiQueryArticoliOmni() : e.EseguiQueryArticoli(limite);
  }
  if (nome == "spunta") {
    bool tutti = true;
    // Spunta stands left of && so that it runs for every id even after a failure: with [1, 2, 3]
    // and 2 refused, 3 is still ticked and the answer is false.
    for (const QJsonValue& id : l) tutti = e.Spunta(id.toInteger(), true) && tutti;
    return tutti;
  }
  if (nome == "quantita") return e.ImpostaQuantita(l.at(0).toInteger(), l.at(1).toDouble());
  if (nome == "selezione") {
    e.Selezionatutto1Click(a.toInt());
    return true;
  }
  if (nome == "rimuovi_selezioni") {
    e.Rimuoviselezioni1Click();
    return true;
  }
  if (nome == "trascina_fuori") {
    // Without a numeric id the text is that of the list's current row. Each such action overwrites
    // xml, so the output carries the last one's.
    const qint64 id = a.isDouble() ? a.toInteger()
                                   : e.TMemArt().Value(QStringLiteral("PROGRESSIVO")).toLongLong();
    xml = e.TestoTrascinamento(id);
    return !xml.isEmpty();
  }
  if (nome == "scegli") return e.Scegli(a.toInteger()) == 6;
  if (nome == "trascina") return e.AccettatoreDragDrop(a.toString());
  if (nome == "collocazione")
    return e.AccettatoreCollocazioneDrop(l.at(0).toString(), l.at(1).toString(), l.at(2).toString());
  if (nome == "gruppo") return e.AccettatoreGruppoMercDrop(l.at(0).toString(), l.at(1).toString());
  if (nome == "importa") return e.AccettaArticoliXLSDrop({a.toString()});
  if (nome == "comando")
    return e.Comando(l.at(0).toString(), l.at(1).toInt(), l.at(2).toInteger());
  return false;
}

}  // namespace

// All the actions are checked before the list is created: a wrong third action means the first two
// do not run either.
int ComandoArticoli(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  for (const QJsonValue& a : r.value("azioni").toArray())
    if (!ControllaAzione(a, motivo)) return ArgomentiErrati;
  ElencoArticoli e(dm);
  // Only the search keys are copied, because LeggiRicerca would refuse "utente" or "azioni" as
  // unknown.
  QJsonObject ricerca;
  for (const char* k : {"filtri", "cerca", "modo", "limite"})
    if (r.contains(QLatin1String(k))) ricerca.insert(QLatin1String(k), r.value(QLatin1String(k)));
  int limite = 100;
  if (!LeggiRicerca(ricerca, e.filtri, &limite, motivo)) return ArgomentiErrati;
  // As the window opens: the first rows by the filters (or by the search everywhere).
  if (e.filtri.ovunque)
    e.EseguiQueryArticoliOmni();
  else
    e.EseguiQueryArticoli(limite);
  QJsonArray esiti;
  QString xml;
  for (const QJsonValue& a : r.value("azioni").toArray()) {
    const auto it = a.toObject().begin();
    esiti << Esegui(e, it.key(), it.value(), xml);
  }
  // A failed action shows only as false in this list: the later ones still run and the command
  // still ends with Fatto.
  u.insert("esiti", esiti);
  u.insert("righe", RigheJson(e.TMemArt()));
  u.insert("selezioni", RigheJson(e.TMemSelezioni()));
  u.insert("xml", xml.isEmpty() ? QJsonValue() : QJsonValue(xml));
  u.insert("risultato_modale", InJson(dm.RisultatoModale));
  return Fatto;
}

int ComandoInventario(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  const QDate data = LeggiData(r.value("data"));
  if (!data.isValid()) {
    motivo = QStringLiteral("\"data\" è richiesta (yyyy-mm-dd).");
    return ArgomentiErrati;
  }
  for (const QJsonValue& v : r.value("azioni").toArray()) {
    const QString nome = v.toObject().size() == 1 ? v.toObject().begin().key() : QString();
    const QJsonValue a = v.toObject().begin().value();
    // An entry without exactly one key has an empty name here, which is not in the list, so it is
    // refused below.
    bool ok = kAzioniInventario.contains(nome);
    if (nome == "elimina")
      ok = QStringList{"nulle", "negative", "gruppo", "tutto"}.contains(a.toString());
    if (nome == "trascina" || nome == "esporta" || nome == "importa") ok = a.isString();
    if (!ok) {
      motivo = "azione non valida: " + Compatto(v);
      return ArgomentiErrati;
    }
  }
  Inventario inv(dm);
  // The inventory is worked out for the date before the actions, which all work on this result.
  inv.Calcola(data);
  QJsonArray esiti;
  for (const QJsonValue& v : r.value("azioni").toArray()) {
    const QString nome = v.toObject().begin().key();
    const QJsonValue a = v.toObject().begin().value();
    bool ok = false;
    if (nome == "consolida") {
      ok = inv.ConsolidaClick();
    } else if (nome == "elimina_consolidato") {
      bool chiudi = false;
      ok = inv.DeconsolidaClick(chiudi);
    } else if (nome == "carica_giacenze") {
      ok = inv.CaricaGiacenze();
    } else if (nome == "elimina") {
      ok = inv.Elimina(a.toString());
    } else if (nome == "trascina") {
      ok = inv.AccettatoreDrag(a.toString()) > 0;
    } else if (nome == "esporta") {
      QString errore;
      ok = inv.Esporta(a.toString(), &errore);
      // The reason for a failed export goes out as a message of the data module, not in motivo,
      // since the command carries on with the next action.
      if (!ok) dm.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    } else if (nome == "importa") {
      ok = inv.Importa(a.toString());
    }
    esiti << ok;
  }
  u.insert("esiti", esiti);
  u.insert("anno", inv.anno);
  u.insert("consolidabile", inv.consolidabile);
  u.insert("deconsolidabile", inv.deconsolidabile);
  u.insert("titolo", inv.Titolo());
  u.insert("righe", RigheJson(inv.TInventario()));
  return Fatto;
}

int ComandoImportaAnagrafica(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  const QString tipo = r.value("tipo").toString();
  const QString file = r.value("file").toString();
  if (!QStringList{"articoli", "collocazioni", "soggetti"}.contains(tipo) || file.isEmpty()) {
    motivo = QStringLiteral("\"tipo\" vuole articoli, collocazioni o soggetti, \"file\" il foglio.");
    return ArgomentiErrati;
  }
  // The last branch needs no test of its own: the check above let only three values through, so
  // what is left is "soggetti".
  const EsitoImportazione e = tipo == QLatin1String("articoli") ? ImportaAnagraficaArticoli(dm, file)
                              : tipo == QLatin1String("collocazioni") ? ImportaCollocazioni(dm, file)
                                                                      : ImportaAnagraficaSoggetti(dm, file);
  // Rows and errors are written before the outcome is decided, so a refused import reports them
  // too.
  u.insert("righe", e.righe);
  u.insert("errori", QJsonArray::fromStringList(e.errori));
  // Only an import of no rows is refused. With 3 rows in and 2 errors the command ends with Fatto,
  // and the errors are found in "errori" alone.
  if (e.righe == 0) {
    motivo = e.eseguita ? QStringLiteral("Nessuna riga importata.")
                        : QStringLiteral("Foglio non leggibile o importazione non confermata: ") + file;
    return Rifiutato;
  }
  return Fatto;
}

}  // namespace orv::strumento
