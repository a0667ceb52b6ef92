/*
 * Runs the commands on due dates, on the bank-bill slips and on their flow file, turning JSON into
 * engine calls and the engine's tables into JSON. Scadenze goes through a fixed chain: filters,
 * query, selection, current row, command, totals, where a step relies on the ones before it.
 * Distinta works on the slips held by a Scadenzario's riba member, and Flusso only wraps
 * CreaFlussoRiba. What a dialog would ask comes from two places: values through RisposteJson,
 * buttons through the queue in the InterazioneRegistrata. Unknown keys and commands end in Errato,
 * unreadable dates and amounts in Rifiutato.
 */
#include "apps/tools/pagamenti/Scadenze.h"
#include "apps/tools/pagamenti/Comune.h"

#include <QDir>
#include <QJsonArray>
#include <QSqlQuery>

#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "finance/pagamenti/InsePagRisc.h"
#include "finance/scadenze/FlussoRiba.h"
#include "finance/scadenze/Scadenzario.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"

namespace orv::pagamenti {
namespace {

// A JSON number is taken as it is, and text goes through the filter and the parser used for
// amounts. Null, booleans, lists and objects give no value, which callers treat as unreadable.
std::optional<double> Numero(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  if (!v.isString()) return std::nullopt;
  return leggiNumero(InsePagRisc::FiltraImporto(v.toString().trimmed()));
}

// Fixed notation keeps large numbers out of exponent form, where the default would write 1000000
// as 1e+06. An absent value gives an empty text, so a missing "importo_da" leaves that filter
// empty.
QString Testo(const QJsonValue& v) {
  return v.isDouble() ? QString::number(v.toDouble(), 'f', -1) : v.toString();
}

// The dialogs' answers of a command: given, the proposal (absent) or cancelled (null). The
// values are read before the command runs, so an unreadable one refuses it with nothing done.
class RisposteJson : public DomandeScadenze {
 public:
  // Null is skipped here and leaves the member empty, which the methods below return as a
  // cancelled dialog. When several values are unreadable, errore keeps the last one found.
  explicit RisposteJson(const QJsonObject& c) : c_(c) {
    if (c.contains("data") && !c.value("data").isNull()) {
      data_ = strumento::LeggiData(c.value("data").toString());
      if (!data_) errore = QStringLiteral("Data non leggibile: \"%1\".").arg(Testo(c.value("data")));
    }
    for (const char* k : {"importo", "spese"}) {
      if (!c.contains(k) || c.value(k).isNull()) continue;
      const auto n = Numero(c.value(k));
      if (!n) errore = QStringLiteral("Importo non leggibile in %1: \"%2\".").arg(k, Testo(c.value(k)));
      (QLatin1String(k) == QLatin1String("importo") ? importo_ : spese_) = n;
    }
  }
  // Has to be checked before the object is handed to a command: an unreadable date also leaves
  // data_ empty and would otherwise pass for a cancelled dialog.
  QString errore;

  std::optional<QDate> Data(const QString&, const QDate& p) override {
    // Three cases in two lines: without the key the proposal stands, with null data_ is empty and
    // the dialog counts as cancelled, otherwise the given date is the answer. Importo and Spese
    // work the same way.
    if (!c_.contains("data")) return p;
    return data_;
  }
  std::optional<QString> Descrizione(const QString&, const QString& p) override {
    if (!c_.contains("descrizione")) return p;
    if (c_.value("descrizione").isNull()) return std::nullopt;
    return c_.value("descrizione").toString();
  }
  std::optional<QString> Conto(const QString&, const QStringList& codici, const QStringList&,
                               const QString& p) override {
    if (!c_.contains("conto")) return p;
    if (c_.value("conto").isNull()) return std::nullopt;
    const QString v = c_.value("conto").toString();
    // The radio dialog offers the own accounts only.
    if (!codici.contains(v)) return std::nullopt;
    return v;
  }
  std::optional<double> Importo(const QString&, double p) override {
    if (!c_.contains("importo")) return p;
    return importo_;
  }
  std::optional<double> Spese(const QString&, double p) override {
    if (!c_.contains("spese")) return p;
    return spese_;
  }

 private:
  QJsonObject c_;
  std::optional<QDate> data_;
  std::optional<double> importo_, spese_;
};

// Makes the named user the current one by putting the CASTRONE row into dm.QUtente. The record is
// a copy, so it stays valid after the query is gone, and on failure the previous user is left in
// place.
bool Utente(TDM_RK& dm, const QString& utente, QString& motivo) {
  QSqlQuery q(dm.Connessione);
  if (!ApriControllato(q, QStringLiteral("Select * from CASTRONE where UTENTE=?"), {utente}, &motivo))
    return false;
  if (!q.next()) {
    motivo = QStringLiteral("Utente \"%1\" inesistente.").arg(utente);
    return false;
  }
  dm.QUtente = q.record();
  return true;
}

}  // namespace

// A command that was not carried out can still end in Ok: exit codes other than that are for
// requests that could not be run, while the command's own outcome is in "esito".
int Scadenze(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& r,
             QJsonObject& uscita, QString& motivo) {
  static const QStringList chiavi = {"attive", "passive", "dal", "al", "importo_da", "importo_a",
                                     "soggetto", "documento", "utente", "seleziona", "corrente",
                                     "risposte", "comando"};
  if (!ControllaChiavi(r, chiavi, motivo)) return Errato;
  QJsonObject cmd;
  if (r.value("comando").isString())
    cmd.insert("nome", r.value("comando"));
  else if (r.value("comando").isObject())
    cmd = r.value("comando").toObject();
  else if (r.contains("comando")) {
    motivo = QStringLiteral("\"comando\" deve essere un nome o un oggetto.");
    return Errato;
  }
  const QString nome = cmd.value("nome").toString();
  static const QStringList comandi = {"fissa",   "includi",     "predisponi-riba", "rimessa-diretta",
                                      "bonifico", "accorpato",  "insoluto",        "pagate",
                                      "arrotondamenti", "sollecito", "grafico",    "cancella",
                                      "stampa"};
  // A command object without "nome" is refused too, since the empty name is not in the list.
  if (r.contains("comando") && !comandi.contains(nome)) {
    motivo = QStringLiteral("Comando sconosciuto: ") + nome;
    return Errato;
  }
  if (!ControllaChiavi(cmd,
                       {"nome", "distinta", "data", "descrizione", "conto", "importo", "spese",
                        "numero", "cartella", "saldo"},
                       motivo))
    return Errato;
  RisposteJson risposte(cmd);
  if (!risposte.errore.isEmpty()) {
    motivo = risposte.errore;
    return Rifiutato;
  }
  // Queued before the engine is created, so the answers are ready for its first question.
  for (const QJsonValue& v : r.value("risposte").toArray()) interazione.risposte << v.toInt();
  // Comes before the Scadenzario is built on dm, so the engine works with this user from the
  // start. Without the key dm keeps the user it had.
  if (r.contains("utente") && !Utente(dm, r.value("utente").toString(), motivo)) return Rifiutato;

  Scadenzario s(dm);
  // An absent "soggetto" or "documento" is passed as 0.
  s.Inizializza(r.value("soggetto").toInteger(), QString(), r.value("documento").toInteger(), false);
  s.filtri.attive = r.value("attive").toBool(true);
  s.filtri.passive = r.value("passive").toBool(true);
  s.filtri.importoDa = Testo(r.value("importo_da"));
  s.filtri.importoA = Testo(r.value("importo_a"));
  // One bound is enough to filter by date, as the other stays at its wide limit: "dal" 2024-03-01
  // alone gives 2024-03-01 to 2999-12-31. With neither key the date filter is not touched.
  if (r.contains("dal") || r.contains("al")) {
    s.filtri.perData = true;
    s.filtri.dal = QDate(1900, 1, 1);
    s.filtri.al = QDate(2999, 12, 31);
    for (const char* k : {"dal", "al"}) {
      if (!r.contains(k)) continue;
      const auto d = strumento::LeggiData(r.value(k).toString());
      if (!d) {
        motivo = QStringLiteral("Data non leggibile in %1: \"%2\".").arg(k, Testo(r.value(k)));
        return Rifiutato;
      }
      (QLatin1String(k) == QLatin1String("dal") ? s.filtri.dal : s.filtri.al) = *d;
    }
  }
  // The filters must all be set by now, as the selection and the current row below are searched in
  // the result of this query.
  if (!s.PreparaQuery(&motivo)) return Rifiutato;
  QList<qint64> sel;
  // The ids are all looked up first and selected together afterwards, so an id the filters left
  // out refuses the request before any row is selected.
  for (const QJsonValue& v : r.value("seleziona").toArray()) {
    if (!s.PosizionaSu(v.toInteger())) {
      motivo = QStringLiteral("Scadenza %1 non presente nell'elenco.").arg(v.toInteger());
      return Rifiutato;
    }
    sel << v.toInteger();
  }
  if (!sel.isEmpty()) s.Seleziona(sel);
  // The lookups above moved the cursor. Going back to the first row makes it the current one when
  // "corrente" is absent.
  s.TScad.First();
  if (r.contains("corrente") && !s.PosizionaSu(r.value("corrente").toInteger())) {
    motivo = QStringLiteral("Scadenza %1 non presente nell'elenco.").arg(r.value("corrente").toInteger());
    return Rifiutato;
  }

  QJsonObject esito;
  bool eseguito = true;
  QString errore;
  if (nome == "fissa" || nome == "includi" || nome == "predisponi-riba" ||
      nome == "rimessa-diretta" || nome == "bonifico") {
    // The position in this list is the number Fissa receives, from 0 for fissa to 4 for bonifico,
    // so the order must not change.
    const int tag = QStringList{"fissa", "includi", "predisponi-riba", "rimessa-diretta", "bonifico"}
                        .indexOf(nome);
    // Only includi, tag 1, adds to an existing slip, which has to be current in s.riba before
    // Fissa runs. The early start date lets old slips be found as well.
    if (tag == 1 && cmd.contains("distinta")) {
      s.riba.DataDalRiba = QDate(1900, 1, 1);
      if (!s.riba.PreparaQueryRiba(&motivo)) return Rifiutato;
      if (!s.riba.PosizionaSu(cmd.value("distinta").toString())) {
        motivo = QStringLiteral("La distinta \"%1\" non esiste.").arg(cmd.value("distinta").toString());
        return Rifiutato;
      }
    }
    eseguito = s.Fissa(tag);
  } else if (nome == "accorpato") {
    eseguito = s.Accorpato(risposte);
  } else if (nome == "insoluto") {
    eseguito = s.Insoluto(risposte);
  } else if (nome == "pagate") {
    eseguito = s.Pagate(risposte);
  } else if (nome == "arrotondamenti") {
    eseguito = s.Arrotondamenti(risposte);
  } else if (nome == "sollecito") {
    // Without "numero" the value is 1; 0 and 3 are the limits still accepted.
    const int k = cmd.value("numero").toInt(1);
    if (k < 0 || k > 3) {
      motivo = QStringLiteral("\"numero\" vale da 0 a 3.");
      return Errato;
    }
    Scadenzario::EsitoSolleciti e;
    eseguito = s.Sollecito(k, cmd.value("cartella").toString(), &e);
    // Both lists are filled in even when the command reports failure, so the caller sees how far
    // it got.
    QJsonArray lettere, senza;
    for (const QString& l : e.lettere) lettere << l;
    for (qint64 id : e.senzaLettera) senza << id;
    esito.insert("lettere", lettere);
    esito.insert("senza_lettera", senza);
  } else if (nome == "grafico") {
    // Checked here because the file path is built from it; an empty folder would give a bare file
    // name relative to the working directory.
    const QString cartella = cmd.value("cartella").toString();
    if (cartella.isEmpty()) {
      motivo = QStringLiteral("\"cartella\" indica dove scrivere il grafico.");
      return Errato;
    }
    const QString file = QDir(cartella).filePath(QStringLiteral("GraficoScadenze.xlsx"));
    eseguito = s.Grafico(cmd.value("saldo").toBool(true), file, &errore);
    // The path is reported only when the chart succeeded, while the table behind it is returned in
    // both cases.
    if (eseguito) esito.insert("file", file);
    esito.insert("grafico", strumento::RigheJson(s.TGrafico));
  } else if (nome == "cancella") {
    eseguito = s.Cancella();
  } else if (nome == "stampa") {
    eseguito = s.PreparaStampa({}, &errore);
    esito.insert("stampa", strumento::RigheJson(s.TStampaScad));
  }
  // Without a command "esito" stays an empty object. A true result alongside an error text still
  // counts as not carried out.
  if (r.contains("comando")) {
    esito.insert("eseguito", eseguito && errore.isEmpty());
    if (!errore.isEmpty()) esito.insert("errore", errore);
  }
  // Computed after the command, so the totals belong to the rows as it left them.
  s.CalcolaTotali();
  uscita.insert("righe", strumento::RigheJson(s.TScad));
  uscita.insert("totali", strumento::RecordJson(s.TMemTotali));
  uscita.insert("esito", esito);
  uscita.insert("messaggi", Messaggi(interazione));
  return Ok;
}

int Distinta(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& r,
             QJsonObject& uscita, QString& motivo) {
  const QString nome = r.value("comando").toString();
  static const QStringList campi = {"CODICEUNICO", "DATAPRES", "TIPORIBA", "CCINTERESSATO",
                                    "CCINCASSO", "SPESE"};
  // The field names serve twice, as allowed keys here and as the fields copied for nuova. A new
  // text field needs adding only to campi; a date or an amount also needs its own conversion in
  // that loop.
  QStringList ammesse = {"comando", "codice", "reimposta", "dal", "data"};
  ammesse << campi;
  if (!ControllaChiavi(r, ammesse, motivo)) return Errato;
  if (!QStringList{"nuova", "cancella", "stampa", "incassa", "elenco"}.contains(nome)) {
    motivo = QStringLiteral("Comando sconosciuto: ") + nome;
    return Errato;
  }
  Scadenzario s(dm);
  DistinteRiba& d = s.riba;
  // The default start takes in old slips, and "dal" narrows it. Both dates have to be set before
  // the query below.
  d.DataDalRiba = QDate(1900, 1, 1);
  for (const char* k : {"dal", "data"}) {
    if (!r.contains(k)) continue;
    const auto v = strumento::LeggiData(r.value(k).toString());
    if (!v) {
      motivo = QStringLiteral("Data non leggibile in %1: \"%2\".").arg(k, Testo(r.value(k)));
      return Rifiutato;
    }
    (QLatin1String(k) == QLatin1String("dal") ? d.DataDalRiba : d.oggi) = *v;
  }
  if (!d.PreparaQueryRiba(&motivo)) return Rifiutato;
  const QString codice = r.value("codice").toString();
  // The slip found becomes the current one, on which cancella and incassa work. Nuova and elenco
  // need none, so the search is skipped for them.
  if (nome != "nuova" && nome != "elenco" && !d.PosizionaSu(codice)) {
    motivo = QStringLiteral("La distinta \"%1\" non esiste.").arg(codice);
    return Rifiutato;
  }
  if (nome == "nuova") {
    if (!d.Nuova()) {
      motivo = d.TRiba.UltimoErrore();
      return Rifiutato;
    }
    // Fields are set in the order of campi, not of the request, and absent ones keep what Nuova
    // put there.
    for (const QString& c : campi) {
      if (!r.contains(c)) continue;
      // Text is the general case; the date and the amount are replaced below by typed values.
      QVariant v = Testo(r.value(c));
      if (c == "DATAPRES") {
        const auto dt = strumento::LeggiData(r.value(c).toString());
        if (!dt) {
          motivo = QStringLiteral("Data non leggibile in %1: \"%2\".").arg(c, Testo(r.value(c)));
          return Rifiutato;
        }
        v = *dt;
      } else if (c == "SPESE") {
        const auto n = Numero(r.value(c));
        if (!n) {
          motivo = QStringLiteral("Importo non leggibile in %1: \"%2\".").arg(c, Testo(r.value(c)));
          return Rifiutato;
        }
        v = *n;
      }
      d.TRiba.SetValue(c, v);
    }
    if (!d.Salva()) {
      // The reason is taken from the last message said. If none was said the index is -1, for
      // which value() returns an empty text instead of failing.
      motivo = interazione.testi().value(interazione.testi().size() - 1);
      return Rifiutato;
    }
    uscita.insert("distinta", strumento::RecordJson(d.TRiba));
  } else if (nome == "cancella") {
    // Replaces the queue with two answers, used in order: the first button, then the first or
    // second button according to "reimposta". With 100 as the first button, true gives 100, 100
    // and false gives 100, 101.
    interazione.risposte = {PrimoPulsante, r.value("reimposta").toBool() ? PrimoPulsante : PrimoPulsante + 1};
    uscita.insert("cancellata", d.Cancella());
  } else if (nome == "stampa") {
    if (!d.PreparaStampa(codice, &motivo)) return Rifiutato;
    // The header is read as a single record, so its table is put on the first row beforehand.
    d.TStampaT.First();
    uscita.insert("testa", strumento::RecordJson(d.TStampaT));
    uscita.insert("righe", strumento::RigheJson(d.TStampaD));
  } else if (nome == "incassa") {
    // One answer only, the first button; the request itself stands for the confirmation. The ids
    // the engine puts in saltate are returned under the same key.
    interazione.risposte = {PrimoPulsante};
    QList<qint64> saltate;
    uscita.insert("incassata", s.IncassaDistintaCorrente(&saltate));
    QJsonArray a;
    for (qint64 id : saltate) a << id;
    uscita.insert("saltate", a);
  } else {
    // Can only be elenco, since other names were refused at the top.
    uscita.insert("distinte", strumento::RigheJson(d.TRiba));
  }
  uscita.insert("messaggi", Messaggi(interazione));
  return Ok;
}

// Takes no InterazioneRegistrata, so the notes come from the result's avvisi and there is no
// "messaggi" key. On failure uscita is left as it was and motivo holds the error.
int Flusso(TDM_RK& dm, const QString& codice, const QString& file, bool accorpato,
           QJsonObject& uscita, QString& motivo) {
  const EsitoFlusso e = CreaFlussoRiba(dm.Connessione, codice, file, accorpato);
  if (!e.scritto) {
    motivo = e.errore;
    return Rifiutato;
  }
  // The path is the one reported by the result, not the argument passed in.
  uscita.insert("file", e.file);
  uscita.insert("effetti", e.effetti);
  uscita.insert("record", e.record);
  QJsonArray a;
  for (const QString& t : e.avvisi) a << t;
  uscita.insert("avvisi", a);
  return Ok;
}

}  // namespace orv::pagamenti
