/*
 * Drives the order fulfilment list from a JSON request: it filters the order rows, assigns
 * quantities to them and then runs at most one command. The commands ask their questions through
 * dialogs, so the answers are prepared from the request and registered in the data module before
 * the list is opened. Creating documents works on the assignments made just before, while the
 * other commands work on the one row named in the request. The rows are output after the command.
 */
#include "apps/tools/documento/Evasione.h"

#include <QJsonArray>

#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/RichiestaScheda.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "finance/evasione/EvasioneOrdini.h"
#include "platform/Interazione.h"

namespace orv::documento {

namespace {
constexpr int Ok = 0, Rifiutato = 1, Errato = 2;

QString Testo(const QJsonValue& v) { return v.isDouble() ? QString::number(v.toInteger()) : v.toString(); }
}  // namespace

int Evasione(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& r, QJsonObject& uscita,
             QString& motivo) {
  static const QStringList chiavi = {"parametri", "tipi",   "evasi",  "inevasi", "parziali", "periodo1", "anno1",
                                     "periodo2",  "anno2",  "utente", "assegna", "comando",  "risposte"};
  for (const QString& k : r.keys())
    if (!chiavi.contains(k)) {
      motivo = QStringLiteral("Chiave sconosciuta: ") + k;
      return Errato;
    }
  // Only the object form is accepted: a plain string gives an empty name, which the check below
  // refuses.
  const QJsonObject cmd = r.value("comando").toObject();
  const QString nome = cmd.value("nome").toString();
  static const QStringList comandi = {"crea", "forza", "per-quantita", "consegna", "annotazione", "trasforma"};
  if (r.contains("comando") && !comandi.contains(nome)) {
    motivo = QStringLiteral("Comando sconosciuto: ") + nome;
    return Errato;
  }
  for (const QJsonValue& v : r.value("risposte").toArray()) interazione.risposte << v.toInt();
  if (r.contains("utente")) strumento::ImpostaUtente(dm, r.value("utente").toString());
  // The choice dialogs a command asks, answered from the request in the order it asks them.
  auto dialoghi = std::make_unique<strumento::DialoghiDaRichiesta>();
  // Queues a dialog closed with code 1 and one value. The queue must follow the order in which the
  // command opens its dialogs.
  const auto risposta = [&](const QVariant& v) { dialoghi->risposte << qMakePair(1, QVariant(QVariantList{v})); };
  // Without "riferimento" the dialog is answered with code 2 and no value.
  const auto riferimento = [&] {
    if (cmd.contains("riferimento")) risposta(cmd.value("riferimento").toString());
    else dialoghi->risposte << qMakePair(2, QVariant());
  };
  if (nome == "per-quantita") {
    // This dialog takes two values, the first left empty and the second the quantity; the
    // reference dialog comes after it.
    dialoghi->risposte << qMakePair(1, QVariant(QVariantList{QString(), cmd.value("qta").toDouble()}));
    riferimento();
  } else if (nome == "forza") {
    riferimento();
  } else if (nome == "consegna") {
    // The date is checked while the answers are prepared, so an unreadable one is refused before
    // the list is read.
    const QDate d = QDate::fromString(cmd.value("data").toString(), Qt::ISODate);
    if (!d.isValid()) {
      motivo = QStringLiteral("Data non leggibile: \"%1\".").arg(cmd.value("data").toString());
      return Errato;
    }
    risposta(d);
  } else if (nome == "annotazione") {
    risposta(cmd.value("testo").toString());
  } else if (nome == "trasforma") {
    risposta(cmd.value("tipo").toString());
  }
  // The move leaves dialoghi null, so the two lambdas above must not be called after this line.
  dm.registra<IFinestreDM>(std::move(dialoghi));
  if (ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm))
    servizi->setFabbricaFinestre([&dm](const QString& n, qint64 id) {
      return std::unique_ptr<IFinestraDocumento>(CreaSchedaDocumento(dm, n, id));
    });

  EvasioneOrdini e(dm);
  QVariantList parametri;
  for (const QJsonValue& v : r.value("parametri").toArray()) parametri << Testo(v);
  if (!e.Inizializza(parametri, &motivo)) return Rifiutato;
  if (r.contains("tipi")) {
    QStringList tipi;
    for (const QJsonValue& v : r.value("tipi").toArray()) tipi << v.toString().trimmed();
    // The list replaces the ticks as a whole: a type not named is unticked, an empty list unticks
    // them all, and an unknown code has no effect.
    for (TipoOrdine& t : e.tipi) t.spuntato = tipi.contains(t.codice);
  }
  // The filters change only when their key is present; otherwise they keep the values they had
  // after Inizializza.
  if (r.contains("evasi")) e.evasi = r.value("evasi").toBool();
  if (r.contains("inevasi")) e.inevasi = r.value("inevasi").toBool();
  if (r.contains("parziali")) e.parziali = r.value("parziali").toBool();
  if (r.contains("periodo1")) e.periodo1 = r.value("periodo1").toString();
  if (r.contains("anno1")) e.anno1 = Testo(r.value("anno1"));
  if (r.contains("periodo2")) e.periodo2 = r.value("periodo2").toString();
  if (r.contains("anno2")) e.anno2 = Testo(r.value("anno2"));
  if (!e.Query(&motivo)) return Rifiutato;
  for (const QJsonValue& v : r.value("assegna").toArray()) {
    const QJsonObject a = v.toObject();
    if (!e.PosizionaSu(a.value("riga").toInteger())) {
      motivo = QStringLiteral("Riga d'ordine %1 non presente nell'elenco.").arg(a.value("riga").toInteger());
      return Rifiutato;
    }
    // "qta" wins when both keys are given. With neither, cosa reads as 0 and is refused.
    if (a.contains("qta")) {
      e.Assegna(a.value("qta").toDouble());
    } else {
      const int cosa = a.value("cosa").toInt();
      if (cosa < 1 || cosa > 3) {
        motivo = QStringLiteral("\"cosa\" vale 1, 2 o 3.");
        return Errato;
      }
      e.RiordinaRiga(cosa);
    }
  }
  QJsonArray documenti;
  QString errore;
  bool fatto = true;
  if (nome == "crea") {
    // indexOf gives -1 for a type not on offer. Type and splitting are set before CreaAbilitato is
    // asked, and its caption serves as the reason for a refusal.
    if (cmd.contains("tipo")) e.tipoScelto = e.tipiDest.indexOf(cmd.value("tipo").toString().trimmed());
    if (cmd.contains("separa_commesse")) e.separaCommesse = cmd.value("separa_commesse").toBool();
    if (!e.CreaAbilitato()) {
      motivo = e.CaptionCrea();
      return Rifiutato;
    }
    const EsitoDerivati d = e.CreaDocumenti();
    for (qint64 id : d.documenti) documenti << id;
    // The summary is kept as the error only when a document was not saved; if all were saved it is
    // cleared.
    errore = d.Riepilogo();
    fatto = d.nonSalvati == 0;
    if (fatto) errore.clear();
  } else if (!nome.isEmpty()) {
    // The remaining commands act on the current row, so the row must be found first; a missing
    // "riga" reads as 0.
    if (!e.PosizionaSu(cmd.value("riga").toInteger())) {
      motivo = QStringLiteral("Riga d'ordine %1 non presente nell'elenco.").arg(cmd.value("riga").toInteger());
      return Rifiutato;
    }
    if (nome == "forza") fatto = e.Forza(&errore);
    if (nome == "per-quantita") fatto = e.PerQuantita(&errore);
    if (nome == "consegna") fatto = e.SpostaConsegna(&errore);
    if (nome == "annotazione") fatto = e.Annotazione(&errore);
    if (nome == "trasforma") fatto = e.TrasformaOrdine(&errore);
  }
  QJsonArray messaggi;
  for (const QString& t : interazione.testi()) messaggi << t;
  if (!fatto) {
    // A refusal still outputs the messages, but neither the rows nor the ids of documents already
    // created.
    motivo = errore.isEmpty() ? QStringLiteral("Comando \"%1\" non eseguito.").arg(nome) : errore;
    uscita.insert("messaggi", messaggi);
    return Rifiutato;
  }
  uscita.insert("righe", strumento::RigheJson(e.TOrd));
  uscita.insert("documenti", documenti);
  uscita.insert("messaggi", messaggi);
  return Ok;
}

}  // namespace orv::documento
