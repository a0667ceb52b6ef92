/*
 * Turns a JSON request into calls on a BrogliaccioPN and its tables back into JSON, for the rows
 * and commands of the first note and for their transfer to accounting. The request's shape is
 * checked before the first query, then the ids are looked up in the queried rows, and only then is
 * anything changed; the fields of a row are the exception, checked while they are written into the
 * open edit. Badly formed requests end in Errato, while unknown ids and changes the engine turns
 * down end in Rifiutato, both with the reason in motivo. The InterazioneRegistrata carries the
 * answers in before the engine runs and the messages out afterwards.
 */
#include "apps/tools/pagamenti/PrimaNota.h"

#include <QJsonArray>

#include "apps/tools/pagamenti/Comune.h"
#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "finance/primanota/BrogliaccioPN.h"

namespace orv::pagamenti {
namespace {

// The kinds of the request: codes, or the filter's labels for the kinds they stand for.
bool LeggiTipi(const QJsonValue& v, QStringList& tipi, QString& motivo) {
  // Absent or null leaves the list untouched, so the engine keeps the kinds it started with.
  if (v.isUndefined() || v.isNull()) return true;
  if (!v.isString()) {
    motivo = QStringLiteral("\"tipi\" deve essere un testo.");
    return false;
  }
  static const QStringList codici{"DE", "DR", "RB", "IN", "PA", "PAC", "RAC", "IS", "MA"};
  // Empty parts are skipped, so "de;;pa" gives DE and PA and an empty text adds nothing. Kinds
  // read before an unknown one stay in the list, which does no harm as the caller then gives up.
  for (const QString& t : v.toString().split(u';', Qt::SkipEmptyParts)) {
    const QString voce = t.trimmed().toUpper();
    if (codici.contains(voce)) {
      tipi << voce;
      continue;
    }
    bool trovata = false;
    // The search goes on after a match, so a label found in several entries adds the kinds of all
    // of them. The request may use any case, but it is compared in capitals.
    for (const BrogliaccioPN::VoceTipo& vt : BrogliaccioPN::VociTipo())
      if (vt.etichetta == voce) {
        tipi << vt.tipi;
        trovata = true;
      }
    if (!trovata) {
      motivo = QStringLiteral("Tipo sconosciuto: ") + t;
      return false;
    }
  }
  return true;
}

// Adds to the answers already queued in io, in the order given, because the questions use them up
// in turn.
bool LeggiRisposte(const QJsonValue& v, InterazioneRegistrata& io, QString& motivo) {
  if (v.isUndefined() || v.isNull()) return true;
  if (!v.isArray()) {
    motivo = QStringLiteral("\"risposte\" deve essere un elenco di numeri.");
    return false;
  }
  for (const QJsonValue& r : v.toArray()) {
    if (!r.isDouble()) {
      motivo = QStringLiteral("\"risposte\" deve essere un elenco di numeri.");
      return false;
    }
    io.risposte << r.toInt();
  }
  return true;
}

// The fields of a new or changed row, each by its kind; false on a field not listed or a value
// of the wrong kind.
bool ImpostaCampi(DataSet& t, const QJsonObject& campi, QString& motivo) {
  static const QStringList testi{"OP1", "OP2", "OP3", "CCINTERESSATO", "RAGSOC"};
  static const QStringList importi{"IMPONIBILE", "TOTIVA", "ALTRIIMPORTI", "RITACC",
                                   "CASSAE",     "CASSAU", "PFC"};
  // The row must already be open for editing. Fields set before a failing one stay in the record,
  // so on false the caller has to cancel the edit. Keys are matched in capitals, so "op1" and
  // "OP1" name the same field.
  for (auto it = campi.begin(); it != campi.end(); ++it) {
    const QString c = it.key().toUpper();
    const QJsonValue v = it.value();
    bool ok = true;
    if (c == QLatin1String("DATA")) {
      // A value that is not text counts as an unreadable date, and the has_value test then keeps
      // the empty optional from being dereferenced.
      const auto d = v.isString() ? strumento::LeggiData(v.toString()) : std::nullopt;
      ok = d.has_value() && t.SetValue(c, *d);
    } else if (testi.contains(c)) {
      ok = v.isString() && t.SetValue(c, v.toString());
    } else if (importi.contains(c)) {
      ok = v.isDouble() && t.SetValue(c, v.toDouble());
    } else if (c == QLatin1String("RIFSOGG")) {
      // Read as a 64-bit integer, apart from the amounts, so that a large id is not cut.
      ok = v.isDouble() && t.SetValue(c, v.toInteger());
    } else {
      motivo = QStringLiteral("Campo non ammesso: ") + it.key();
      return false;
    }
    // Covers both a JSON value of the wrong kind and a value that SetValue turns down.
    if (!ok) {
      motivo = QStringLiteral("Valore non valido per ") + it.key();
      return false;
    }
  }
  return true;
}

// The successful ends of PrimaNota all pass here, so a plain listing and a command answer with the
// same three keys.
void Uscita(BrogliaccioPN& pn, InterazioneRegistrata& io, QJsonObject& uscita) {
  uscita.insert("righe", strumento::RigheJson(pn.TPN));
  pn.TestataPN.First();
  uscita.insert("testata", strumento::RecordJson(pn.TestataPN));
  uscita.insert("messaggi", Messaggi(io));
}

}  // namespace

int PrimaNota(TDM_RK& dm, InterazioneRegistrata& io, const QJsonObject& r, QJsonObject& uscita,
              QString& motivo) {
  if (!ControllaChiavi(r, {"periodo", "anno", "tipi", "solo_cassa", "comando", "risposte"}, motivo))
    return Errato;
  BrogliaccioPN pn(dm);
  // The default applies only when the value is not text: an absent "periodo" keeps the engine's
  // own period, while "" replaces it.
  pn.Periodo = r.value("periodo").toString(pn.Periodo);
  // The year may come as a number or as text: 2024 and "2024" both give "2024".
  pn.Anno = r.value("anno").isDouble() ? QString::number(r.value("anno").toInt())
                                       : r.value("anno").toString(pn.Anno);
  pn.SoloCassa = r.value("solo_cassa").toBool(false);
  if (!LeggiTipi(r.value("tipi"), pn.Tipi, motivo) || !LeggiRisposte(r.value("risposte"), io, motivo))
    return Errato;
  QJsonObject cmd;
  // A bare name is shorthand: "ricrea" becomes {"nome": "ricrea"}, and the rest handles one form
  // only.
  if (r.value("comando").isObject()) cmd = r.value("comando").toObject();
  else if (r.value("comando").isString()) cmd.insert("nome", r.value("comando"));
  else if (r.contains("comando")) {
    motivo = QStringLiteral("\"comando\" deve essere un nome o un oggetto.");
    return Errato;
  }
  const QString nome = cmd.value("nome").toString();
  // An object without "nome" is refused here, so an empty nome further down can only mean that no
  // command was given.
  if (r.contains("comando") &&
      !QStringList{"nuova", "modifica", "cancella", "blocca", "ricrea"}.contains(nome)) {
    motivo = QStringLiteral("Comando sconosciuto: ") + nome;
    return Errato;
  }
  if (!ControllaChiavi(cmd, {"nome", "id", "campi"}, motivo)) return Errato;
  if (cmd.contains("campi") && !cmd.value("campi").isObject()) {
    motivo = QStringLiteral("\"campi\" deve essere un oggetto.");
    return Errato;
  }
  QString errore;
  if (!pn.Query(&errore)) {
    motivo = errore;
    return Rifiutato;
  }
  if (nome.isEmpty()) {
    Uscita(pn, io, uscita);
    return Ok;
  }
  // Needs no row, so it comes before the id lookup.
  if (nome == QLatin1String("ricrea")) {
    pn.Ricrea();
    Uscita(pn, io, uscita);
    return Ok;
  }
  if (nome != QLatin1String("nuova")) {
    // A missing or non-numeric id reads as 0 and is refused without a search. Locate looks in the
    // rows just queried, so an id outside the requested filters is not found; a match becomes the
    // current row, on which the commands below work.
    const qint64 id = cmd.value("id").toInteger();
    if (id <= 0 || !pn.TPN.Locate(QStringLiteral("PROGRESSIVO"), id)) {
      motivo = QStringLiteral("Riga di prima nota non trovata: %1").arg(cmd.value("id").toVariant().toString());
      return Rifiutato;
    }
  }
  if (nome == QLatin1String("nuova") || nome == QLatin1String("modifica")) {
    // Asked before the edit is opened, so a refusal leaves nothing to cancel.
    if (nome == QLatin1String("modifica") && !pn.Menu().modifica) {
      motivo = QStringLiteral("Scrittura bloccata o già contabilizzata: non modificabile.");
      return Rifiutato;
    }
    // Opens the edit that ends below in Post or Cancel. Without "campi" nothing is overwritten and
    // the row is posted as the engine prepared it.
    if (!(nome == QLatin1String("nuova") ? pn.Nuova() : pn.Modifica())) {
      motivo = pn.TPN.UltimoErrore();
      return Rifiutato;
    }
    if (!ImpostaCampi(pn.TPN, cmd.value("campi").toObject(), motivo)) {
      pn.TPN.Cancel();
      return Errato;
    }
    if (!pn.TPN.Post()) {
      // The error is read before Cancel, so it is the one left by the failed Post.
      motivo = pn.TPN.UltimoErrore();
      pn.TPN.Cancel();
      return Rifiutato;
    }
  } else if (nome == QLatin1String("cancella")) {
    pn.Cancella();
  } else {
    pn.BloccaSblocca();
  }
  // Same filters as before: a changed row that no longer matches them drops out of the answer.
  pn.Query();
  Uscita(pn, io, uscita);
  return Ok;
}

int Contabilizza(TDM_RK& dm, InterazioneRegistrata& io, const QJsonObject& r, QJsonObject& uscita,
                 QString& motivo) {
  if (!ControllaChiavi(r, {"righe", "corrente", "risposte", "conti", "causale"}, motivo)) return Errato;
  // Exactly one of the two keys must be there: with both or with neither the two contains() are
  // equal and the request is refused.
  if (r.contains("righe") == r.contains("corrente") ||
      (r.contains("righe") && !r.value("righe").isArray()) ||
      (r.contains("corrente") && !r.value("corrente").isDouble())) {
    motivo = QStringLiteral("Indicare \"righe\" (un elenco di id) oppure \"corrente\" (un id).");
    return Errato;
  }
  QList<qint64> ids;
  for (const QJsonValue& v : r.value("righe").toArray()) {
    if (!v.isDouble()) {
      motivo = QStringLiteral("\"righe\" deve essere un elenco di id.");
      return Errato;
    }
    ids << v.toInteger();
  }
  QStringList conti;
  for (const QJsonValue& v : r.value("conti").toArray()) conti << v.toString();
  if (!LeggiRisposte(r.value("risposte"), io, motivo)) return Errato;
  if (r.contains("causale") && !r.value("causale").isDouble()) {
    motivo = QStringLiteral("\"causale\" deve essere un numero.");
    return Errato;
  }
  // Every stored row, so that any id can be found.
  BrogliaccioPN pn(dm);
  pn.Periodo.clear();
  pn.Anno.clear();
  QString errore;
  if (!pn.Query(&errore)) {
    motivo = errore;
    return Rifiutato;
  }
  // An empty "righe" passes the checks above but leaves ids empty, so the list becomes {0} and the
  // loop below refuses it.
  const QList<qint64> tutte = ids.isEmpty() ? QList<qint64>{r.value("corrente").toInteger()} : ids;
  // All ids are checked before the first one is selected, so one unknown id stops the request with
  // nothing transferred.
  for (qint64 id : tutte)
    if (id <= 0 || !pn.TPN.Locate(QStringLiteral("PROGRESSIVO"), id)) {
      motivo = QStringLiteral("Riga di prima nota non trovata: %1").arg(id);
      return Rifiutato;
    }
  // Takes the codes from the front: with ["A", "B"] the first question gets A, the second B and a
  // third an empty text. The list is held by reference and must outlive the transfer.
  pn.Registrazioni().ScegliConto = [&conti](const QString&) {
    return conti.isEmpty() ? QString() : conti.takeFirst().trimmed();
  };
  const bool conCausale = r.contains("causale");
  const int causale = r.value("causale").toInt();
  // The result is a position in voci, not the causal itself. The closing bracket is part of the
  // match, so 1 finds "1) ..." but not "12) ...".
  pn.Registrazioni().ScegliCausale = [&](const QStringList& voci, int) {
    if (!conCausale) return -1;
    for (int i = 0; i < voci.size(); ++i)
      if (voci[i].startsWith(QString::number(causale) + u')')) return i;
    return -1;
  };
  QJsonArray registrazioni;
  // Has to be set before the transfer starts, since the results are gathered only through this
  // call.
  pn.DopoContabilizza = [&registrazioni](qint64 id, int risultato, const QString& xml) {
    registrazioni.append(QJsonObject{{"prima_nota", id},
                                     {"risultato", risultato},
                                     {"xml", xml.isEmpty() ? QJsonValue() : QJsonValue(xml)}});
  };
  // Seleziona works on the current row, hence the Locate before it. With "corrente" ids is empty
  // and no row is selected.
  for (qint64 id : ids) {
    pn.TPN.Locate(QStringLiteral("PROGRESSIVO"), id);
    pn.Seleziona(0);
  }
  // The loop above leaves the last row current, so the cursor goes back to the first id before the
  // transfer.
  pn.TPN.Locate(QStringLiteral("PROGRESSIVO"), tutte.first());
  pn.TrasferimentoAutomatico();
  QJsonArray righe;
  // Read back after the transfer, in the order of the request; an id given twice is reported
  // twice.
  for (qint64 id : tutte) {
    pn.TPN.Locate(QStringLiteral("PROGRESSIVO"), id);
    QJsonObject o;
    for (const char* c : {"PROGRESSIVO", "TIPODOC", "VALIDATO", "RIFCONTABILITA"})
      o.insert(QLatin1String(c), strumento::InJson(pn.TPN.Value(QLatin1String(c))));
    righe.append(o);
  }
  uscita.insert("righe", righe);
  uscita.insert("registrazioni", registrazioni);
  uscita.insert("messaggi", Messaggi(io));
  return Ok;
}

}  // namespace orv::pagamenti
