/*
 * Runs JSON commands on mark-up schemes, reorders, code conversions, the passage of codes and
 * discounts. The four that take actions share one path: a `valida` function judges every action
 * through AzioniValide, then the working object is opened and Esegui passes the actions one by one
 * to a second function. The two functions must be kept in step, because the second often handles
 * the last accepted name without testing it: a name added only to `valida` would run that last
 * case. The tables are copied to the output at the end, after all the actions.
 */
#include "apps/tools/anagrafiche/ComandiPrezzi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "einvoice/PreventivoXQ5.h"
#include "masterdata/pricelists/PassaggioCodiciMef.h"
#include "masterdata/pricelists/TabelleConversione.h"
#include "masterdata/prices/Riordini.h"
#include "masterdata/prices/SchemiRicarichi.h"
#include "masterdata/prices/Sconti.h"

namespace orv::strumento {

const QStringList kChiaviRicarichi = {"cliente", "cantiere", "listino", "utente",
                                      "azioni",  "risposte", "dialoghi"};
const QStringList kChiaviRiordini = {"utente", "azioni", "risposte", "dialoghi"};
const QStringList kChiaviConversioni = {"da", "a", "utente", "azioni", "risposte", "dialoghi"};
const QStringList kChiaviMef = {"utente", "risposte", "dialoghi"};
const QStringList kChiaviSconti = {"catmerc", "famsco", "utente", "azioni", "risposte", "dialoghi"};

namespace {

// Each action one key; `valida` says whether its value suits it. The message of the first
// wrong one.
bool AzioniValide(const QJsonObject& r, const std::function<bool(const QString&, const QJsonValue&)>& valida,
                  QString& motivo) {
  for (const QJsonValue& v : r.value("azioni").toArray()) {
    const QString nome = v.toObject().size() == 1 ? v.toObject().begin().key() : QString();
    // The empty name is tested first so that `valida` and begin() are not reached for an entry
    // with no keys; an entry with two keys is refused the same way.
    if (nome.isEmpty() || !valida(nome, v.toObject().begin().value())) {
      motivo = "azione non valida: " +
               QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
      return false;
    }
  }
  return true;
}

// Runs every action in order; `esiti` gets what each answered.
void Esegui(const QJsonObject& r, QJsonObject& u,
            const std::function<bool(const QString&, const QJsonValue&)>& esegui) {
  // Relies on AzioniValide having passed: each entry is taken to have one key. A false answer is
  // recorded and does not stop the actions after it.
  QJsonArray esiti;
  for (const QJsonValue& v : r.value("azioni").toArray())
    esiti << esegui(v.toObject().begin().key(), v.toObject().begin().value());
  u.insert("esiti", esiti);
}

}  // namespace

int ComandoRicarichi(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  const auto valida = [](const QString& n, const QJsonValue& a) {
    if (n == "inserisci") return a.isObject();
    if (n == "modifica") return a.isArray() && a.toArray().size() == 2 && a[1].isObject();
    if (n == "cancella") return a.isDouble();
    if (n == "ricalcola")
      return a.isArray() && a.toArray().size() == 2 &&
             QStringList{"corrente", "tutti"}.contains(a[1].toString());
    return false;
  };
  if (!AzioniValide(r, valida, motivo)) return ArgomentiErrati;
  SchemiRicarichi s(dm);
  s.InitFrame(r.value("cliente").toInteger(), r.value("cantiere").toInteger(), r.value("listino").toInt());
  QJsonArray ricalcolati;
  Esegui(r, u, [&s, &ricalcolati](const QString& n, const QJsonValue& a) {
    // Moves the table to the row with that id. The steps that follow act on the current row, so
    // this must come first in each chain, and an unknown id ends the chain there.
    const auto su = [&s](const QJsonValue& id) { return s.TVoci().Locate("ID", id.toInteger()); };
    // The chain stops at the first step that fails, so Salva is not reached when a field is
    // refused.
    if (n == "inserisci")
      return s.Inserisci() && s.ImpostaCampi(a.toObject().toVariantMap()) && s.Salva();
    if (n == "modifica")
      return su(a[0]) && s.Modifica() && s.ImpostaCampi(a[1].toObject().toVariantMap()) && s.Salva();
    if (n == "cancella") return su(a) && s.Cancella();
    // Only "ricalcola" gets here. [12, "corrente"] passes true and [12, "tutti"] false; an unknown
    // id counts as 0, so "ricalcolati" has one number for each such action.
    const int fatti = su(a[0]) ? s.Ricalcola(a[1].toString() == "corrente") : 0;
    ricalcolati << fatti;
    return fatti > 0;
  });
  u.insert("ricalcolati", ricalcolati);
  u.insert("schemi", RigheJson(s.TVoci()));
  return Fatto;
}

int ComandoRiordini(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  const auto valida = [](const QString& n, const QJsonValue& a) {
    if (n == "riordina") return a.isArray() && a.toArray().size() == 2 && a[1].toInt() >= 1 && a[1].toInt() <= 3;
    if (n == "assegna_fornitore")
      return a.isArray() && a.toArray().size() == 2 && (a[0].toInt() == 0 || a[0].toInt() == 1) &&
             (a[1].isNull() || a[1].isDouble());
    return QStringList{"seleziona_tutto", "crea_ordini"}.contains(n);
  };
  if (!AzioniValide(r, valida, motivo)) return ArgomentiErrati;
  Riordini s(dm);
  // Fills the table of reorders first: "riordina" looks up its rows there by _PROGR.
  s.BCalcolaRiordiniClick();
  QJsonArray ordini;
  Esegui(r, u, [&](const QString& n, const QJsonValue& a) {
    MemTable& t = s.TOrd();
    if (n == "riordina") return t.Locate("_PROGR", a[0].toInt()) && s.RiordinaRiga(a[1].toInt());
    if (n == "seleziona_tutto") {
      s.SelezionaTutto();
      return true;
    }
    // The picker has to be registered before AssegnaFornitore, which asks it for the subject. A
    // null in the request becomes 0, the closed picker.
    if (n == "assegna_fornitore") {
      // The picker answers with that subject, or is closed without a choice (null).
      dm.registra<ISelezioneSoggetti>(std::make_unique<SoggettoScelto>(dm, a[1].toInteger()));
      return s.AssegnaFornitore(a[0].toInt() == 1);
    }
    // What remains is "crea_ordini". It succeeds if at least one order came out, and repeated
    // actions add to the same "ordini" list.
    const QList<OrdineCreato> fatti = s.CreaOrdini();
    for (const OrdineCreato& o : fatti)
      ordini << QJsonObject{{"FILIDESTDOC", o.fornitore}, {"Progressivo", o.progressivo}, {"righe", o.righe}};
    return !fatti.isEmpty();
  });
  u.insert("righe", RigheJson(s.TOrd()));
  u.insert("ordini", ordini);
  return Fatto;
}

int ComandoConversioni(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  const auto valida = [](const QString& n, const QJsonValue& a) {
    if (n == "inserisci") return a.isObject();
    if (n == "cancella_recupera") return a.isDouble();
    if (n == "abbina") return a.isBool() || a.isString();
    return QStringList{"query", "carica_sigle", "salva", "annulla"}.contains(n);
  };
  if (!AzioniValide(r, valida, motivo)) return ArgomentiErrati;
  TabelleConversione c(dm);
  // Opened after the actions are checked, so a malformed request is reported as such even when the
  // price-list database is unreachable; that failure is a Rifiutato, not a wrong argument.
  if (!c.Apri()) {
    motivo = QStringLiteral("Impossibile connettersi al database dei listini.");
    return Rifiutato;
  }
  c.CB1 = r.value("da").toString(QStringLiteral("*"));
  c.CB2 = r.value("a").toString(QStringLiteral("*"));
  Esegui(r, u, [&c](const QString& n, const QJsonValue& a) {
    MemTable& t = c.TMemConve();
    if (n == "query") return c.Query();
    if (n == "carica_sigle") return c.CaricaSigle() > 0;
    // A text is handed on as it is, while true and false alike mean no text. Success means at
    // least one match.
    if (n == "abbina") return c.TentaAbbinamento(a.isString() ? a.toString() : QString()) > 0;
    if (n == "inserisci") return c.Inserisci(a.toObject().toVariantMap());
    // The table may not be open yet if no earlier action filled it, so Active() is tested before
    // the row is looked up.
    if (n == "cancella_recupera")
      return t.Active() && t.Locate("_ID_TEMPORANEO", a.toInt()) && c.CancellaRecupera();
    if (n == "salva") return c.Salva();
    c.Annulla();
    return true;
  });
  // Rows are read only from an open table; otherwise the output still has "righe", as an empty
  // list.
  u.insert("righe", c.TMemConve().Active() ? RigheJson(c.TMemConve()) : QJsonArray());
  u.insert("modificato", c.Modificato);
  return Fatto;
}

int ComandoMef(TDM_RK& dm, const QJsonObject&, QJsonObject& u, QString& motivo) {
  const PassaggioCodiciMef::Esito e = PassaggioCodiciMef(dm).Esegui();
  // The counts are written before the two refusals below, so the output has them even when the run
  // fails.
  u.insert("spostati", e.spostati);
  u.insert("collegati_ad_altri", e.collegatiAltri);
  if (!e.listini) {
    motivo = QStringLiteral("Impossibile connettersi al database dei listini: nessun articolo modificato.");
    return Rifiutato;
  }
  if (!e.errore.isEmpty()) {
    motivo = e.errore;
    return Rifiutato;
  }
  return Fatto;
}

int ComandoSconti(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  const auto valida = [](const QString& n, const QJsonValue& a) {
    if (n == "inserisci") return a.isObject();
    if (n == "seleziona_per") return a.isArray() && a.toArray().size() == 2 && a[0].isString();
    if (n == "imposta_sconto") return a.toInt() >= 1 && a.toInt() <= 3;
    return QStringList{"sblocca", "elimina_selezionati", "salva", "annulla", "aggiorna"}.contains(n);
  };
  if (!AzioniValide(r, valida, motivo)) return ArgomentiErrati;
  Sconti s(dm);
  s.InitFrame(r.value("catmerc").toString(), r.value("famsco").toString());
  Esegui(r, u, [&s](const QString& n, const QJsonValue& a) {
    if (n == "sblocca") return s.BloccaSblocca();
    // No save follows here, unlike the insertion in ComandoRicarichi: that is left to a separate
    // "salva" action.
    if (n == "inserisci") return s.Inserisci() && s.ImpostaCampi(a.toObject().toVariantMap());
    // The selection itself gives no answer, so success is judged by whether rows are selected
    // afterwards.
    if (n == "seleziona_per") {
      s.SelezionaRigaXCampo(a[0].toString(), a[1].toVariant());
      return s.Selezionati() > 0;
    }
    if (n == "elimina_selezionati") return s.EliminaSelezionati();
    if (n == "imposta_sconto") return s.ImpostaSconto(a.toInt());
    if (n == "salva") return s.BSalvaClick();
    if (n == "annulla") {
      s.BAnnullaClick();
      return true;
    }
    // Only "aggiorna" is left at this point.
    return s.Ricarica();
  });
  u.insert("righe", RigheJson(s.TMemSconti()));
  u.insert("modificato", s.Modificato);
  u.insert("modificabile", s.Sbloccato());
  return Fatto;
}

}  // namespace orv::strumento
