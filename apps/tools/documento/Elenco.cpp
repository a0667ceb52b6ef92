/*
 * Drives the document list and the commission settlement from a JSON request, taking the place of
 * a user at the window. Both entry points first check the keys and the command name, then queue
 * the answers to later questions, load the user, fill the filters and run the query. Only then are
 * rows marked, since ids are checked against what the query listed, and at most one command runs.
 * The rows are written to the output last, so they show the state after the command.
 */
#include "apps/tools/documento/Elenco.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QSqlRecord>

#include "apps/tools/strumento/Json.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "finance/derivati/DocumentiDerivati.h"
#include "finance/derivati/RilascioElenco.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "finance/provvigioni/LiqProvv.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"

namespace orv::documento {
namespace {

constexpr int Ok = 0, Rifiutato = 1, Errato = 2;

// Lets a request write an id or a year as number or text. The number goes through toInteger
// because QString::number on a double would turn 1234567 into "1.23457e+06". A missing or null
// value gives an empty string.
QString Testo(const QJsonValue& v) {
  if (v.isDouble()) return QString::number(v.toInteger());
  return v.toString();
}

QJsonArray Messaggi(const InterazioneRegistrata& i) {
  QJsonArray m;
  for (const QString& t : i.testi()) m << t;
  return m;
}

// The CASTRONE row of the user as the login leaves it.
bool Utente(TDM_RK& dm, const QString& utente, QString& motivo) {
  QSqlQuery q(dm.Connessione);
  if (!ApriControllato(q, QStringLiteral("Select * from CASTRONE where UTENTE=?"), {utente}, &motivo))
    return false;
  if (!q.next()) {
    motivo = QStringLiteral("Utente \"%1\" inesistente.").arg(utente);
    return false;
  }
  // The record is taken while q stands on the row, so it carries the field values and not just the
  // field names.
  dm.QUtente = q.record();
  return true;
}

// Joins the failures into one text: (12, "a ") and (15, "b") give "12: a\r15: b". No failures give
// an empty string, which the callers store in errore and so read as success.
QString Falliti(const QList<QPair<qint64, QString>>& f) {
  QStringList r;
  for (const auto& [id, m] : f) r << QStringLiteral("%1: %2").arg(id).arg(m.trimmed());
  return r.join(QStringLiteral("\r"));
}

}  // namespace

int Elenco(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& r,
           QJsonObject& uscita, QString& motivo) {
  // A misspelt key is refused rather than silently ignored. The arguments of the commands are
  // listed too, because a command given by name takes them from the top level: a new argument must
  // be added here to work in that form. The keys inside a comando object are not checked.
  static const QStringList chiavi = {
      "parametri", "tipi",   "periodo",  "anno",     "progressivo", "numero_dal", "numero_al",
      "codice",    "colonne", "utente",  "seleziona", "corrente",   "comando",    "risposte",
      // the arguments of a command given by name
      "modo", "pdf", "stato", "documento", "tutti", "da", "tag", "password", "data", "agente",
      "provvigione", "file", "codifica", "tipo", "causale", "opzioni", "valore", "testo", "colonna",
      "riga"};
  for (const QString& k : r.keys())
    if (!chiavi.contains(k)) {
      motivo = QStringLiteral("Chiave sconosciuta: ") + k;
      return Errato;
    }
  if (r.contains("parametri") && !r.value("parametri").isArray()) {
    motivo = QStringLiteral("\"parametri\" deve essere un elenco di nove elementi.");
    return Errato;
  }
  QJsonObject cmd;
  // With the name form the whole request becomes the command object, so both forms are read alike
  // below. A key with two uses is then shared: utente both loads the user and is the user passed
  // to ForzaStato.
  if (r.value("comando").isString()) {
    cmd = r;
    cmd.insert("nome", r.value("comando"));
  } else if (r.value("comando").isObject()) {
    cmd = r.value("comando").toObject();
  } else if (r.contains("comando")) {
    motivo = QStringLiteral("\"comando\" deve essere un nome o un oggetto.");
    return Errato;
  }
  // Without comando the name stays empty, no branch below matches and the request just lists the
  // documents. An object lacking "nome" also gives an empty name, but the next check refuses it
  // because the key comando is present.
  const QString nome = cmd.value("nome").toString();
  static const QStringList comandi = {
      "buste", "stato-offerta", "scollega", "spalma-provvigioni", "ricalcola-costi", "forza-stato",
      "stato-ordine", "liquidazioni-al", "controllo-numerazione", "assegna-agente", "esporta",
      "documenti-esterni", "deriva", "trasforma", "verbale", "flag-fatturazione", "rilascia",
      "rilascia-commessa"};
  if (r.contains("comando") && !comandi.contains(nome)) {
    motivo = QStringLiteral("Comando sconosciuto: ") + nome;
    return Errato;
  }
  // Queued before the list is opened, so that a question asked at any later step finds its answer.
  for (const QJsonValue& v : r.value("risposte").toArray()) interazione.risposte << v.toInt();
  if (r.contains("utente") && !Utente(dm, r.value("utente").toString(), motivo)) return Rifiutato;

  ElencoDocumenti e(dm);
  QVariantList parametri;
  // Numbers become text and a short list is filled up to nine elements: [5] becomes "5" followed
  // by eight null strings.
  for (const QJsonValue& v : r.value("parametri").toArray()) parametri << Testo(v);
  while (parametri.size() < 9) parametri << QString();
  if (!e.Inizializza(parametri, &motivo)) return Rifiutato;
  if (r.contains("tipi")) {
    const QString t = r.value("tipi").toString().trimmed();
    for (const QString& c : t.split(';', Qt::SkipEmptyParts)) {
      if (c == "TUTTI" || c == "NESSUNO") continue;
      bool trovato = false;
      // Headings of the type list do not count as types, so naming one is refused like an unknown
      // code. The check is done here because the result of Applica is not looked at.
      for (const VoceTipo& v : e.tipi.Voci()) trovato = trovato || (!v.intestazione && v.codice == c.trimmed());
      if (!trovato) {
        motivo = QStringLiteral("Tipo di documento \"%1\" inesistente.").arg(c.trimmed());
        return Rifiutato;
      }
    }
    e.tipi.Applica(t);
    // The filter takes the text back from the type list once the choice is applied, not the
    // request's own wording.
    e.filtri.tipi = e.tipi.Testo();
  }
  if (r.contains("periodo")) e.filtri.periodo = r.value("periodo").toString();
  if (r.contains("anno")) e.filtri.anno = Testo(r.value("anno"));
  // Unlike periodo and anno, which keep their value when the key is absent, these four are always
  // overwritten: an absent key leaves them empty.
  e.filtri.progressivo = Testo(r.value("progressivo"));
  e.filtri.numeroDal = Testo(r.value("numero_dal"));
  e.filtri.numeroAl = Testo(r.value("numero_al"));
  e.filtri.codice = r.value("codice").toString();
  for (const QJsonValue& c : r.value("colonne").toArray()) e.filtri.colonne << c.toString().toUpper();
  // This command acts through the query, so its date must be set before Query runs. It has no
  // branch in the chain further down, where eseguito simply stays true.
  if (nome == "liquidazioni-al") {
    const QDate d = QDate::fromString(cmd.value("data").toString(), Qt::ISODate);
    if (!d.isValid()) {
      motivo = QStringLiteral("Data non leggibile: \"%1\".").arg(cmd.value("data").toString());
      return Rifiutato;
    }
    e.LiquidazioniAl(d);
  }
  if (!e.Query(&motivo)) return Rifiutato;
  QList<qint64> sel;
  for (const QJsonValue& v : r.value("seleziona").toArray()) {
    const qint64 id = v.toInteger();
    // PosizionaSu serves as the test that the id is listed, and it moves the current row. The
    // ticks are set only after the loop, when all the ids have been found.
    if (!e.PosizionaSu(id)) {
      motivo = QStringLiteral("Documento %1 non presente nell'elenco.").arg(id);
      return Rifiutato;
    }
    sel << id;
  }
  if (!sel.isEmpty()) e.Seleziona(sel);
  // Must follow the selection, whose checks move the current row. The commands that work on the
  // current document depend on this position; without the key it is the first row.
  if (r.contains("corrente")) {
    if (!e.PosizionaSu(r.value("corrente").toInteger())) {
      motivo = QStringLiteral("Documento %1 non presente nell'elenco.").arg(r.value("corrente").toInteger());
      return Rifiutato;
    }
  } else {
    e.TDoc.First();
  }

  QJsonObject esito;
  // A command that touches neither variable counts as done. errore decides the exit code, eseguito
  // only what is reported in esito.
  bool eseguito = true;
  QString errore;
  // The new documents' windows are the card's rules without a screen, so that their save
  // links the sources as the window's does.
  if (ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm))
    servizi->setFabbricaFinestre([&dm](const QString& n, qint64 id) {
      return std::unique_ptr<IFinestraDocumento>(CreaSchedaDocumento(dm, n, id));
    });
  DocumentiDerivati derivati(e);
  // Turns a list of ids into a JSON array for esito.
  const auto ids = [](const QList<qint64>& l) {
    QJsonArray a;
    for (qint64 id : l) a << id;
    return a;
  };
  if (nome == "deriva") {
    const QString tipo = cmd.value("tipo").toString().trimmed();
    OpzioniDerivati o(dm);
    o.movimento = -1;
    if (!derivati.Prepara(tipo, o)) {
      motivo = QStringLiteral("Nessun documento selezionato.");
      return Rifiutato;
    }
    o.Mostra();
    // The type goes in first, then the causale, then the controls in opzioni, so an entry there
    // can replace either of the first two. QJsonObject iterates by sorted key, so the order
    // written in the request does not count. A refused type or causale exits with 1, a refused
    // control with 2.
    if (!ImpostaOpzioneDerivati(o, QStringLiteral("cxTipoDoc"), tipo, &motivo)) return Rifiutato;
    if (cmd.contains("causale") && !ImpostaOpzioneDerivati(o, QStringLiteral("cxCausale"), cmd.value("causale").toString(), &motivo))
      return Rifiutato;
    const QJsonObject opzioni = cmd.value("opzioni").toObject();
    for (auto k = opzioni.begin(); k != opzioni.end(); ++k)
      if (!ImpostaOpzioneDerivati(o, k.key(), k.value().toVariant(), &motivo)) return Errato;
    const EsitoDerivati d = derivati.Crea(tipo, o);
    esito.insert("documenti", ids(d.documenti));
    esito.insert("riepilogo", d.Riepilogo());
    // A document left unsaved sets "eseguito" to false but leaves errore empty: the exit code is
    // still 0 and the caller must look at esito, where riepilogo and the saved ids are.
    eseguito = d.nonSalvati == 0;
  } else if (nome == "trasforma") {
    QStringList rifiutati;
    esito.insert("trasformati", ids(derivati.Trasforma(e.Selezionati(), cmd.value("tipo").toString().trimmed(), &rifiutati, &errore)));
    esito.insert("rifiutati", QJsonArray::fromStringList(rifiutati));
  } else if (nome == "verbale") {
    esito.insert("trasformati", ids(derivati.Verbale()));
  } else if (nome == "flag-fatturazione") {
    const QString v = Testo(cmd.value("valore"));
    if (v != "S" && v != "N" && v != "31") {
      motivo = QStringLiteral("\"valore\" vale \"S\", \"N\" o \"31\".");
      return Errato;
    }
    // The second argument tells whether any document is ticked.
    esito.insert("impostati", ids(derivati.FlagFatturazione(v, !e.Selezionati().isEmpty())));
  } else if (nome == "rilascia") {
    int riga = -1;
    // The request gives a document id, while RilasciaSuElenco takes a record position. An absent
    // key or an id not in the list leaves -1, and a found one also becomes the current row.
    if (cmd.contains("riga") && e.PosizionaSu(cmd.value("riga").toInteger())) riga = e.TDoc.RecNo();
    const EsitoRilascio x = RilasciaSuElenco(e, cmd.value("testo").toString(), cmd.value("colonna").toString(), riga, &errore);
    esito.insert("fatto", x.fatto);
    esito.insert("collegati", ids(x.collegati));
  } else if (nome == "rilascia-commessa") {
    const EsitoRilascio x = RilasciaSuCommessa(e, cmd.value("testo").toString(), nullptr, &errore);
    esito.insert("fatto", x.fatto);
    esito.insert("collegati", ids(x.collegati));
  } else if (nome == "buste") {
    // An absent modo means 2, while a number outside 2 to 4 is refused.
    const int modo = cmd.value("modo").toInt(2);
    if (modo < 2 || modo > 4) {
      motivo = QStringLiteral("\"modo\" vale 2, 3 o 4.");
      return Errato;
    }
    QJsonArray b;
    for (const Busta& x : e.Buste(modo))
      b << QJsonObject{{"CODICECLIENTE", x.cliente}, {"RIFERIMENTO", x.riferimento},
                       {"RAGSOC", x.ragsoc}, {"INDIRIZZO", x.indirizzo}, {"CITTAPROV", x.cittaprov},
                       {"CAP", x.cap}};
    esito.insert("buste", b);
    // With no envelopes no PDF is written and the command still counts as done, with an empty
    // "buste".
    if (cmd.contains("pdf") && !b.isEmpty())
      eseguito = e.StampaBustePdf(cmd.value("pdf").toString(), &errore);
  } else if (nome == "stato-offerta") {
    static const QHash<int, QString> caption = {
        {29, "In carico"}, {30, "Valutazione in corso"}, {28, "Approvata"}, {27, "Rifiutata"}};
    // An absent stato reads as 0, which has no caption and is refused before the list is touched.
    const int stato = cmd.value("stato").toInt();
    if (!caption.contains(stato)) {
      motivo = QStringLiteral("\"stato\" vale da 27 a 30.");
      return Errato;
    }
    eseguito = e.StatoOfferta(stato, caption.value(stato), &errore);
  } else if (nome == "scollega") {
    const qint64 d = cmd.value("documento").toInteger();
    eseguito = e.Scollega(d, QStringLiteral("(%1)").arg(d), &errore);
    // Gives a reason when Scollega fails silently on an absent or non-positive id. With a valid id
    // and no message errore stays empty, so the result is "eseguito" false with exit code 0.
    if (!eseguito && errore.isEmpty() && d <= 0) errore = QStringLiteral("Documento da scollegare non indicato.");
  } else if (nome == "spalma-provvigioni") {
    // This local list hides the ids lambda above within the branch. Without "tutti" only the
    // current document is worked on.
    const QList<qint64> ids = cmd.value("tutti").toBool() ? e.DocumentiAVideo() : QList<qint64>{e.Corrente()};
    errore = Falliti(e.SpalmaProvvigioni(ids));
  } else if (nome == "ricalcola-costi") {
    // An absent "da" means "anagrafica", passed on as 0; "ultimo-acquisto" is passed as 1.
    const QString da = cmd.value("da").toString("anagrafica");
    if (da != "anagrafica" && da != "ultimo-acquisto") {
      motivo = QStringLiteral("\"da\" vale \"anagrafica\" o \"ultimo-acquisto\".");
      return Errato;
    }
    errore = Falliti(e.RicalcolaCosti(da == "anagrafica" ? 0 : 1));
  } else if (nome == "forza-stato") {
    // The default is -1 because 0 is a valid tag: a forgotten tag must be refused, not taken as 0.
    const int tag = cmd.value("tag").toInt(-1);
    if (tag < 0 || tag > 3) {
      motivo = QStringLiteral("\"tag\" vale da 0 a 3.");
      return Errato;
    }
    eseguito = e.ForzaStato(tag, cmd.value("utente").toString(), cmd.value("password").toString(), &errore);
  } else if (nome == "stato-ordine") {
    const QString s = e.StatoOrdine(&errore);
    esito.insert("stato", s);
    // An empty state is the only sign that the command did not go through, so it sets the flag
    // even when no error text came back.
    eseguito = !s.isEmpty();
  } else if (nome == "controllo-numerazione") {
    QStringList righe;
    eseguito = e.ControllaNumerazione(righe, &errore);
    esito.insert("righe", QJsonArray::fromStringList(righe));
  } else if (nome == "assegna-agente") {
    // Read once, so that the assignment and the spreading after it work on the same document even
    // if the current row moves in between.
    const qint64 documento = e.Corrente();
    // -1 stands for a rate not given, which keeps it apart from an explicit 0.
    const double provv = cmd.contains("provvigione") ? cmd.value("provvigione").toDouble() : -1;
    eseguito = e.AssegnaProvvigione(documento, cmd.value("agente").toInteger(), provv, &errore);
    // The spreading runs also when the user declined, as the menu does.
    if (errore.isEmpty()) errore = Falliti(e.SpalmaProvvigioni({documento}));
  } else if (nome == "esporta") {
    if (cmd.value("file").toString().isEmpty()) {
      motivo = QStringLiteral("\"file\" mancante.");
      return Errato;
    }
    eseguito = e.Esporta(cmd.value("file").toString(), &errore);
  } else if (nome == "documenti-esterni") {
    QList<qint64> creati;
    eseguito = e.DocumentiEsterni(cmd.value("codifica").toInt(), cmd.value("tipo").toString(),
                                  cmd.value("causale").toString(), &creati, &errore);
    QJsonArray c;
    for (qint64 id : creati) c << id;
    esito.insert("creati", c);
  }
  if (!nome.isEmpty()) {
    esito.insert("comando", nome);
    // Both conditions are needed: the branches that use Falliti report failures only through
    // errore and leave eseguito true.
    esito.insert("eseguito", eseguito && errore.isEmpty());
  }
  // On an error only the messages are output; esito, with whatever the branch had put in it, is
  // dropped and the reason goes to motivo.
  if (!errore.isEmpty()) {
    motivo = errore;
    uscita.insert("messaggi", Messaggi(interazione));
    return Rifiutato;
  }
  uscita.insert("righe", strumento::RigheJson(e.TDoc));
  uscita.insert("esito", esito);
  uscita.insert("messaggi", Messaggi(interazione));
  return Ok;
}

// Works like Elenco, but on two tables, and accepts comando only as an object. Each command
// belongs to one table, and seleziona is looked up in that table alone.
int Liquidazione(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& r,
                 QJsonObject& uscita, QString& motivo) {
  static const QStringList chiavi = {"periodo", "anno", "agente", "tipi", "solo_non_liquidati",
                                     "comando", "utente", "risposte"};
  for (const QString& k : r.keys())
    if (!chiavi.contains(k)) {
      motivo = QStringLiteral("Chiave sconosciuta: ") + k;
      return Errato;
    }
  const QJsonObject cmd = r.value("comando").toObject();
  const QString nome = cmd.value("nome").toString();
  static const QStringList superiori = {"assegna-agente", "assegna-provvigione"};
  static const QStringList inferiori = {"riassegna-agente", "riassegna-provvigione", "liquidate",
                                        "non-liquidate", "filtra"};
  if (r.contains("comando") && (!r.value("comando").isObject() ||
                                (!superiori.contains(nome) && !inferiori.contains(nome)))) {
    motivo = QStringLiteral("Comando sconosciuto: ") + nome;
    return Errato;
  }
  // The table follows from the command; "tabella" in the request is only a cross-check. Without a
  // command the value is not used.
  const QString tabella = superiori.contains(nome) ? "non_assegnate" : "assegnate";
  if (cmd.contains("tabella") && cmd.value("tabella").toString() != tabella) {
    motivo = QStringLiteral("Il comando \"%1\" vale sulla tabella \"%2\".").arg(nome, tabella);
    return Errato;
  }
  for (const QJsonValue& v : r.value("risposte").toArray()) interazione.risposte << v.toInt();
  if (r.contains("utente") && !Utente(dm, r.value("utente").toString(), motivo)) return Rifiutato;
  LiqProvv l(dm);
  // Must come before the check on agente, which looks in the idAgenti it loads.
  if (!l.CaricaAgenti(&motivo)) return Rifiutato;
  FiltriLiqProvv f;
  if (r.contains("periodo")) f.periodo = r.value("periodo").toString();
  if (r.contains("anno")) f.anno = Testo(r.value("anno"));
  if (r.contains("tipi")) f.tipi = r.value("tipi").toString();
  f.soloNonLiquidati = r.value("solo_non_liquidati").toBool();
  f.agente = r.value("agente").toInteger();
  // Agent 0, which an absent key also gives, skips the check.
  if (f.agente != 0 && !l.idAgenti.contains(f.agente)) {
    motivo = QStringLiteral("Agente %1 inesistente.").arg(f.agente);
    return Rifiutato;
  }
  if (!l.DoQuery(f, &motivo)) return Rifiutato;
  if (!nome.isEmpty()) {
    // A reference, so the marks land on the table that the commands of l work on.
    MemTable& t = tabella == "non_assegnate" ? l.T_NA : l.T_A;
    QList<qint64> ids;
    for (const QJsonValue& v : cmd.value("seleziona").toArray()) {
      if (!t.Locate("ID", v.toInteger())) {
        motivo = QStringLiteral("Gruppo %1 non presente in \"%2\".").arg(v.toInteger()).arg(tabella);
        return Rifiutato;
      }
      ids << v.toInteger();
    }
    LiqProvv::Seleziona(t, ids);
    const QJsonValue valore = cmd.value("valore");
    QString errore;
    bool fatto = true;
    // The name matches one of these lines at most, and fatto stays true for "filtra", which
    // returns no result. A missing valore reads as 0.
    if (nome == "assegna-agente") fatto = l.AssegnaAgente(valore.toInteger(), &errore);
    if (nome == "assegna-provvigione") fatto = l.AssegnaProvvigione(valore.toDouble(), &errore);
    if (nome == "riassegna-agente") fatto = l.RiassegnaAgente(valore.toInteger(), &errore);
    if (nome == "riassegna-provvigione") fatto = l.RiassegnaProvvigione(valore.toDouble(), &errore);
    if (nome == "liquidate") {
      // A text valore becomes the label as it is; anything else gives today's date, for example
      // "05/03/2024". "non-liquidate" uses the same call with the label "N".
      const QString etichetta = valore.isString() ? valore.toString()
                                                  : QDate::currentDate().toString("dd/MM/yyyy");
      fatto = l.ImpostaLiquidazione(etichetta, &errore);
    }
    if (nome == "non-liquidate") fatto = l.ImpostaLiquidazione(QStringLiteral("N"), &errore);
    if (nome == "filtra") l.FiltraSuperiore(valore.toInteger());
    if (!fatto && errore.isEmpty()) errore = QStringLiteral("Operazione non eseguita.");
    // Unlike in Elenco, a false result here always ends with exit code 1, with a general reason
    // when the command gave none.
    if (!fatto) {
      motivo = errore;
      return Rifiutato;
    }
  }
  // Both tables are output whichever one the command worked on.
  uscita.insert("non_assegnate", strumento::RigheJson(l.T_NA));
  uscita.insert("assegnate", strumento::RigheJson(l.T_A));
  uscita.insert("messaggi", Messaggi(interazione));
  return Ok;
}

}  // namespace orv::documento
