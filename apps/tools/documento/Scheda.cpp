/*
 * Drives a document card from a JSON request, as a user would at the screen, and prints the state
 * it ends in. Each action is checked by ControllaAzione before the document is opened or created;
 * Esegui then runs them in order on the one card, so each starts from what the earlier ones left.
 * Answers to questions and dialogs are queued beforehand, and what was asked is printed with the
 * result. A refused action does not stop the run: it is recorded as false in "esiti".
 */
#include "apps/tools/documento/Scheda.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <array>

#include "apps/tools/documento/Ciclo.h"
#include "apps/tools/documento/OperazioniRiga.h"
#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/RichiestaScheda.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/output/ImportaXLS.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::documento {

namespace {

using strumento::Esito;

const QStringList kChiavi = {"carica", "tipo",   "causale",  "cliente", "id_cli",  "destinatario",
                             "id_cli2", "commessa", "utente", "azioni",  "risposte", "dialoghi"};
// Each name here needs its branch in Esegui, which answers false for a name it does not know.
// Arguments that must have a certain shape are tested in ControllaAzione.
const QStringList kAzioni = {"sblocca",         "testa",          "riga",
                             "clicca_selezione", "trascina",       "trascina_file",
                             "digita",          "accorpa",        "comando",
                             "manodopera",      "scheda_sconto",  "recupera_info",
                             "segnala_barcode", "assegna_barcode", "salva",
                             "annulla",         "chiudi"};

// The files of a trascina_file action: one name or a list of them.
QStringList File(const QJsonValue& v) {
  if (v.isString()) return {v.toString()};
  QStringList file;
  for (const QJsonValue& f : v.toArray()) file << f.toString();
  return file;
}

// One kind's four choices; false when it is not four whole numbers.
bool Opzioni(const QJsonValue& v, TDMDocumento_RK::OpzioniAccorpa& o) {
  // On false `o` may be partly filled, so it must not be used.
  const QJsonArray a = v.toArray();
  if (!v.isArray() || a.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (!a.at(i).isDouble()) return false;
    o[i] = a.at(i).toInt();
  }
  return true;
}

// Tells a malformed action from a well-formed one and changes nothing. The card is needed because
// the fields of "testa" and "riga" are checked against its own tables.
Esito ControllaAzione(SchedaDocumento& scheda, const QJsonValue& v) {
  if (!v.isObject() || v.toObject().size() != 1)
    return strumento::Errato(QStringLiteral("Ogni azione è un oggetto di una chiave."));
  const QString nome = v.toObject().begin().key();
  const QJsonValue arg = v.toObject().begin().value();
  if (!kAzioni.contains(nome)) return strumento::Errato("azione sconosciuta: " + nome);
  if (nome == "testa") {
    if (!arg.isObject()) return strumento::Errato(QStringLiteral("\"testa\" vuole un oggetto."));
    return ControllaCampi(*scheda.DBDoc().TMemTesta(), arg.toObject(), {});
  }
  if (nome == "riga") return ControllaRiga(*scheda.DBDoc().TMemDett(), arg);
  if (nome == "trascina" && !arg.isString())
    return strumento::Errato(QStringLiteral("\"trascina\" vuole il testo trascinato."));
  if (nome == "trascina_file") {
    // A single name passes with the first test alone: toArray() of a string is empty, so the loop
    // has nothing to check.
    bool ok = arg.isString() || arg.isArray();
    for (const QJsonValue& f : arg.toArray()) ok = ok && f.isString();
    if (!ok)
      return strumento::Errato(QStringLiteral("\"trascina_file\" vuole un file o un elenco di file."));
  }
  if (nome == "clicca_selezione" && !arg.isArray())
    return strumento::Errato(QStringLiteral("\"clicca_selezione\" vuole un elenco di NRIGA."));
  if (nome == "comando" && (!arg.isDouble() || !SchedaDocumento::ComandoNoto(arg.toInt())))
    return strumento::Errato("azione sconosciuta: comando " +
                             QString::fromUtf8(QJsonDocument(QJsonArray{arg}).toJson(
                                 QJsonDocument::Compact)));
  // The popup commands whose menu items carry no Tag of their own (a labour item's Tag is its
  // id, the discount sheet's 1 and 2 are taken by other items).
  if (nome == "manodopera" && !(arg.isDouble() && arg.toInteger() > 0))
    return strumento::Errato(QStringLiteral("\"manodopera\" vuole l'id dell'articolo di manodopera."));
  // toInt() gives 0 for anything that is not a number, so text is refused by the same test.
  if (nome == "scheda_sconto" && arg.toInt() != 1 && arg.toInt() != 2)
    return strumento::Errato(
        QStringLiteral("\"scheda_sconto\" vuole 1 (imponi) o 2 (rimuovi)."));
  if (nome == "accorpa") {
    // Only the shape matters here: the four kinds overwrite one another in `o`, which is then
    // dropped. Esegui reads them again into separate arrays.
    TDMDocumento_RK::OpzioniAccorpa o{};
    const QJsonArray a = arg.toArray();
    bool ok = arg.isArray() && a.size() == 4;
    for (const QJsonValue& k : a) ok = ok && Opzioni(k, o);
    if (!ok)
      return strumento::Errato(
          QStringLiteral("\"accorpa\" vuole [art, mano, auto, gen], ciascuno di 4 numeri."));
  }
  // The size is tested before the elements are read; both must be text, even when the text typed
  // is a number.
  if (nome == "digita" && (!arg.isArray() || arg.toArray().size() != 2 ||
                           !arg.toArray().at(0).isString() || !arg.toArray().at(1).isString()))
    return strumento::Errato(QStringLiteral("\"digita\" vuole [campo, testo]."));
  return {};
}

// Runs one action that ControllaAzione has accepted and returns whether the card took it. `n` is
// used only to number a row in its refusal.
bool Esegui(TDM_RK& dm, SchedaDocumento& scheda, const QString& nome, const QJsonValue& arg,
            int n) {
  MemTable& testa = *scheda.DBDoc().TMemTesta();
  if (nome == "sblocca") return scheda.BloccaSblocca();
  if (nome == "testa") {
    // A locked card's editors do not take what is typed.
    if (!scheda.Modificabile() && !scheda.TestaInModifica()) return false;
    // Edit is called only if the head is not already open, so several "testa" actions add to the
    // same pending change. Nothing is posted here.
    if (!scheda.TestaInModifica() && !testa.Edit()) return false;
    ImpostaCampi(testa, arg.toObject(), {});
    return true;
  }
  if (nome == "riga") {
    // A locked card still accepts the row if its rows are already being edited, the same rule as
    // for the head.
    if (!scheda.Modificabile() && !scheda.RigheInModifica()) return false;
    const Esito e = EseguiRiga(dm, scheda.DBDoc(), arg.toObject(), n);
    // The action can only answer true or false, so the reason is handed to the card's interaction
    // as a message.
    if (e.codice) scheda.interazione().Messaggio(e.motivo, TMAvviso, QStringLiteral("Ok"));
    return e.codice == 0;
  }
  if (nome == "clicca_selezione") {
    bool tutte = true;
    // The click comes before `&& tutte` so that it happens even after a failure: with [2, 99, 3]
    // and no row 99, row 3 is still clicked and the answer is false.
    for (const QJsonValue& r : arg.toArray()) tutte = scheda.CliccaSelezione(r.toInt()) && tutte;
    return tutte;
  }
  if (nome == "trascina") return scheda.Trascina(arg.toString());
  if (nome == "trascina_file") return scheda.TrascinaFile(File(arg));
  if (nome == "digita")
    return scheda.Digita(arg.toArray().at(0).toString(), arg.toArray().at(1).toString());
  if (nome == "accorpa") {
    std::array<TDMDocumento_RK::OpzioniAccorpa, 4> o{};
    // The result of Opzioni can be ignored because the shape was already checked.
    for (int i = 0; i < 4; ++i) Opzioni(arg.toArray().at(i), o[i]);
    return scheda.Accorpa(o[0], o[1], o[2], o[3]);
  }
  if (nome == "comando") return scheda.VocePopupClick(arg.toInt());
  if (nome == "manodopera") return scheda.Manodopera(arg.toInteger());
  if (nome == "scheda_sconto") return scheda.ImponiSchedaSconto(arg.toInt());
  if (nome == "recupera_info") return scheda.RecuperaInfoOrdini();
  if (nome == "segnala_barcode") return scheda.SegnalaBarcodeAssenti();
  if (nome == "assegna_barcode") return scheda.AssegnaBarcodeAssenti();
  if (nome == "salva") return scheda.BSalva2Click(CmdSalva);
  if (nome == "annulla") return scheda.BSalva2Click(CmdAnnulla);
  if (nome == "chiudi") {
    // A card that may not close stays open, and the actions after this one still run on it.
    if (!scheda.PuoChiudere()) return false;
    scheda.Chiudi();
    return true;
  }
  return false;
}

}  // namespace

int Scheda(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& r,
           QJsonObject& uscita, QString& motivo) {
  for (const QString& k : r.keys())
    if (!kChiavi.contains(k)) {
      motivo = "Chiave sconosciuta: " + k;
      return strumento::ArgomentiErrati;
    }
  // A missing "azioni" is allowed and means no actions: the card is opened and printed as it is.
  if (!r.value("azioni").isUndefined() && !r.value("azioni").isArray()) {
    motivo = QStringLiteral("\"azioni\" deve essere un elenco.");
    return strumento::ArgomentiErrati;
  }
  auto dialoghi = std::make_unique<strumento::DialoghiDaRichiesta>();
  if (!strumento::LeggiDialoghi(r.value("dialoghi"), *dialoghi)) {
    motivo = QStringLiteral("Ogni dialogo è [esito, risultato].");
    return strumento::ArgomentiErrati;
  }
  // Ownership passes to the datamodule on the next line. This plain pointer is kept to read, at
  // the end, which dialogs were asked for, so the registered object must stay in place until then.
  strumento::DialoghiDaRichiesta* chiesti = dialoghi.get();
  dm.registra<IFinestreDM>(std::move(dialoghi));
  // Queued before the card exists, so they are ready for questions asked from its opening onwards.
  for (const QJsonValue& v : r.value("risposte").toArray()) interazione.risposte << v.toInt();
  if (r.contains("utente")) strumento::ImpostaUtente(dm, r.value("utente").toString());

  // A missing "carica" gives 0 and so the name of a new document; 125 gives
  // "VisualizzaDocumento_125".
  const qint64 id = r.value("carica").toInteger();
  const QString nome = id > 0 ? "VisualizzaDocumento_" + QString::number(id)
                              : QStringLiteral("NuovoDocumento_1");
  // It holds the interaction a new document's module is given: it outlives the card.
  const strumenti::EstensioneRighe nuovo = strumenti::ComandoSalva(dm, interazione);
  // Created before the actions are checked because the check reads the fields of its tables. It is
  // shown only later.
  std::unique_ptr<SchedaDocumento> scheda = CreaSchedaDocumento(dm, nome, id);
  scheda->setImportatoreXLS(&ImportaCorpoXLS);
  // The malformed request is told before anything is done.
  for (const QJsonValue& a : r.value("azioni").toArray())
    if (const Esito e = ControllaAzione(*scheda, a); e.codice) {
      motivo = e.motivo;
      return e.codice;
    }
  if (r.contains("carica")) {
    scheda->Mostra();
    // An unknown id is noticed only now, by the head being empty after the card has loaded.
    if (scheda->DBDoc().TMemTesta()->RecordCount() == 0) {
      motivo = QStringLiteral("Documento %1 non trovato.").arg(id);
      return strumento::Rifiutato;
    }
  } else {
    // A new document is prepared and filled from the request before the card is shown; an existing
    // one is loaded by showing it.
    nuovo.prepara(scheda->DBDoc());
    if (const Esito e = nuovo.nuovo(scheda->DBDoc(), r); e.codice) {
      motivo = e.motivo;
      return e.codice;
    }
    scheda->Mostra();
  }
  QJsonArray esiti;
  int n = 0;
  for (const QJsonValue& a : r.value("azioni").toArray()) {
    // The action's object outlives the reading of its only key.
    const QJsonObject azione = a.toObject();
    // `n` counts all the actions, not just the rows: if the third action is the first "riga" and
    // its Post fails, the message speaks of "Riga 3".
    esiti << Esegui(dm, *scheda, azione.begin().key(), azione.begin().value(), ++n);
  }
  SchedaDocumento& s = *scheda;
  MemTable& testa = *s.DBDoc().TMemTesta();
  MemTable& righe = *s.DBDoc().TMemDett();
  // A new head not yet posted is shown as typed.
  const bool conTesta = testa.Active() && (testa.RecordCount() > 0 || s.TestaInModifica());
  uscita.insert("testa", conTesta ? strumento::RecordJson(testa) : QJsonObject());
  QJsonArray elenco;
  // Walking the rows moves the table's cursor, which is harmless here because the actions are
  // over.
  if (righe.Active())
    for (bool ok = righe.First(); ok; ok = righe.Next()) elenco << strumento::RecordJson(righe);
  uscita.insert("righe", elenco);
  QJsonArray messaggi;
  for (const QString& t : interazione.testi()) messaggi << t;
  uscita.insert("messaggi", messaggi);
  uscita.insert("dialoghi", chiesti->chiesti);
  uscita.insert("esiti", esiti);
  // Read before the final Chiudi below, so "chiusa" tells what the actions did and not that the
  // run is ending.
  uscita.insert("scheda", QJsonObject{{"Progressivo", s.Progressivo()},
                                      {"modificabile", s.Modificabile()},
                                      {"pannelli_fuori_fido", s.PannelliFuoriFido()},
                                      {"ImportaDa", QJsonArray::fromStringList(s.ImportaDa)},
                                      {"selezione", s.TestoSelezione()},
                                      {"chiusa", s.Chiusa()}});
  // The run ends as the program would: no lock of this user is left behind.
  s.Chiudi();
  // The exit code is Fatto even when some actions were refused; the caller has to look at "esiti".
  return strumento::Fatto;
}

}  // namespace orv::documento
