// orv_pagamenti: the payments engine of one deadline and the payments list, without windows.
//
//   orv_pagamenti [--cartella-programma DIR] <OVRK.FDB> proposta <id_scadenza>
//     the new payment as the engine proposes it after the insert; nothing is written
//   orv_pagamenti ... registra <id_scadenza> '<JSON>'
//     one payment in the headless order (deadline, Popola, append, the fields of the JSON,
//     post): PRP, DESCR1..DESCR3, DATAPAGRISC (yyyy-mm-dd or dd/mm/yyyy), IMPORTO and SPESE
//     (numbers, or texts as typed: "-1.000,00"), MODOPAG, CCINTERESSATO, PAGCONRIBA
//   orv_pagamenti ... elenco '<JSON>'
//     {"documento":id} the payments of one document; otherwise "dal", "al" (dates) and
//     "importo_da", "importo_a" as the list's filters; an array of records by field name
//   orv_pagamenti ... scadenze '<JSON>'   the deadlines list and one of its commands
//   orv_pagamenti ... distinta '<JSON>'   a RiBa batch: nuova, cancella, stampa, incassa, elenco
//   orv_pagamenti ... flusso <CODICEUNICO> <file> [--accorpato]   the batch's bank file
//     (keys and outputs in apps/tools/pagamenti/Scadenze.h)
//   orv_pagamenti ... prima-nota '<JSON>'     the cash first note and one of its commands
//   orv_pagamenti ... contabilizza '<JSON>'   first-note rows transferred to the accounting
//     (keys and outputs in apps/tools/pagamenti/PrimaNota.h)
//
// JSON on stdout, dates yyyy-mm-dd, date-times ISO 8601. Exit 0 done, 1 refused (reason on stderr, nothing
// written), 2 bad arguments.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "apps/tools/pagamenti/PrimaNota.h"
#include "apps/tools/pagamenti/Scadenze.h"
#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/ModuloStrumento.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "finance/pagamenti/ElencoPagRisc.h"
#include "finance/pagamenti/InsePagRisc.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace {

using orv::strumento::Errato;
using orv::strumento::Esito;
using orv::strumento::InJson;
using orv::strumento::Rifiuto;
using orv::strumento::RecordJson;

// Only a JSON string can hold a date here: a number, a null or a boolean gives nullopt, just like
// a text LeggiData cannot read, and the callers turn both into the same "Data non leggibile"
// refusal.
std::optional<QDate> Data(const QJsonValue& v) {
  return v.isString() ? orv::strumento::LeggiData(v.toString()) : std::nullopt;
}

// A JSON number is taken as it is. A text is trimmed and goes through the engine's own
// FiltraImporto before leggiNumero, so it is read as an amount typed into a field. Other JSON
// types give nullopt.
std::optional<double> Importo(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  if (!v.isString()) return std::nullopt;
  return orv::leggiNumero(orv::InsePagRisc::FiltraImporto(v.toString().trimmed()));
}

// The deadline as the caller's record: a memory copy the engine may rewrite.
Esito CaricaScadenza(orv::TDM_RK& dm, qint64 id, orv::MemTable& scadenza) {
  orv::QueryDataSet q(dm.Connessione);
  q.SetSQL(QStringLiteral("select * from SCADENZE where PROGRESSIVO=:P0"));
  q.SetParametro(QStringLiteral("P0"), id);
  if (!q.Open()) return Rifiuto(q.UltimoErrore());
  // A failed query and a missing row are told apart: the first reports the database's error, the
  // second names the id. Callers test e.codice and stop on either.
  if (q.IsEmpty()) return Rifiuto(QStringLiteral("La scadenza %1 non esiste.").arg(id));
  // The structure is copied before Open because the table takes its columns from the query. It is
  // also what lets the loop below pair source and target by index alone.
  scadenza.CopiaStruttura(q);
  scadenza.Open();
  scadenza.Append();
  for (int i = 0; i < q.FieldCount(); ++i) scadenza.SetValue(i, q.Value(i));
  scadenza.Post();
  return {};
}

// Runs the engine up to the pending insert and no further. TScadenzaLocal must be set before
// Popola, and Popola must run before Append, which makes the proposed row. The MemTable is
// declared before the engine, so it outlives the pointer the engine holds.
Esito Proposta(orv::TDM_RK& dm, qint64 id, QJsonObject& uscita) {
  orv::MemTable scadenza;
  if (Esito e = CaricaScadenza(dm, id, scadenza); e.codice) return e;
  orv::InsePagRisc motore(dm);
  motore.TScadenzaLocal = &scadenza;
  motore.Popola();
  motore.T.Append();
  uscita.insert("pagamento", RecordJson(motore.T));
  // The record is already in the JSON at this point. Cancel drops the pending row, so Posta is
  // never reached.
  motore.T.Cancel();
  return {};
}

// Works in two halves. The JSON is first turned into typed pairs, then the deadline is loaded and
// the engine appends, fills and posts. Each check before Posta returns early, so a refused request
// leaves no payment behind.
Esito Registra(orv::TDM_RK& dm, orv::InterazioneRegistrata& interazione, qint64 id,
               const QJsonObject& campi, QJsonObject& uscita) {
  // These two lists, with DATAPAGRISC below, are the only fields a caller may set. Names are
  // compared in upper case, so "importo" works like "IMPORTO", while error messages quote the key
  // as it was written.
  static const QStringList testi = {"PRP", "DESCR1", "DESCR2", "DESCR3", "MODOPAG",
                                    "CCINTERESSATO", "PAGCONRIBA"};
  static const QStringList numeri = {"IMPORTO", "SPESE"};
  // Every value read before anything is written.
  QList<QPair<QString, QVariant>> valori;
  for (auto it = campi.begin(); it != campi.end(); ++it) {
    const QString nome = it.key().toUpper();
    if (testi.contains(nome)) {
      // A null is accepted and stored as an empty text, which lets the caller blank a field the
      // engine proposes. A number or a boolean is an error, not converted.
      if (!it.value().isString() && !it.value().isNull())
        return Errato(QStringLiteral("%1: atteso un testo.").arg(it.key()));
      valori.append({nome, it.value().toString()});
    } else if (numeri.contains(nome)) {
      const std::optional<double> v = Importo(it.value());
      if (!v) return Rifiuto(QStringLiteral("Importo non leggibile in %1: %2")
                                 .arg(it.key(), it.value().toVariant().toString()));
      valori.append({nome, *v});
    } else if (nome == QLatin1String("DATAPAGRISC")) {
      const std::optional<QDate> d = Data(it.value());
      if (!d) return Rifiuto(QStringLiteral("Data non leggibile in %1: %2")
                                 .arg(it.key(), it.value().toVariant().toString()));
      valori.append({nome, *d});
    } else {
      return Errato(QStringLiteral("Campo non impostabile: %1").arg(it.key()));
    }
  }
  // The deadline is read only after the whole JSON has been accepted, so an unknown field or
  // unreadable amount is reported without a query.
  orv::MemTable scadenza;
  if (Esito e = CaricaScadenza(dm, id, scadenza); e.codice) return e;
  orv::InsePagRisc motore(dm);
  motore.TScadenzaLocal = &scadenza;
  motore.Popola();
  // Operazioni() is asked after Popola, once the engine has the deadline. A PRP outside that list
  // is refused before the insert starts. With no PRP in the JSON the loop checks nothing and the
  // engine's proposal stands.
  for (const auto& [nome, valore] : valori) {
    if (nome != QLatin1String("PRP")) continue;
    bool ammessa = false;
    for (const auto& op : motore.Operazioni()) ammessa = ammessa || op.first == valore.toString();
    if (!ammessa)
      return Rifiuto(QStringLiteral("Operazione %1 non ammessa sulla scadenza.").arg(valore.toString()));
  }
  // Append comes first so that the caller's values overwrite the proposed ones; fields missing
  // from the JSON keep the proposal. QJsonObject iterates by key, not in typed order:
  // {"PRP":…,"IMPORTO":…} sets IMPORTO before PRP.
  motore.T.Append();
  for (const auto& [nome, valore] : valori) motore.T.SetValue(nome, valore);
  if (!motore.Posta()) return Rifiuto(motore.UltimoErrore());
  motore.PreparaQuery();  // the row as the database keeps it, with its triggers' values
  uscita.insert("pagamento", RecordJson(motore.T));
  // These two values come from the memory copy the engine works on through TScadenzaLocal, not
  // from a new query on SCADENZE.
  QJsonObject s;
  s.insert("TOTPAGATO", InJson(scadenza.Value("TOTPAGATO")));
  s.insert("STATOPAG", scadenza.Value("STATOPAG").toString().trimmed());
  uscita.insert("scadenza", s);
  // Read from the row PreparaQuery has just reloaded. A null converts to 0, so a payment without
  // such a deadline prints "scadenza_ritenuta": null, as does an id whose row cannot be read.
  const qint64 ritenuta = motore.T.Value("NEWSCADENZARITENUTA").toLongLong();
  QJsonValue r = QJsonValue::Null;
  if (ritenuta > 0) {
    orv::QueryDataSet q(dm.Connessione);
    q.SetSQL(QStringLiteral("select * from SCADENZE where PROGRESSIVO=:P0"));
    q.SetParametro(QStringLiteral("P0"), ritenuta);
    if (q.Open() && !q.IsEmpty()) r = RecordJson(q);
  }
  uscita.insert("scadenza_ritenuta", r);
  QJsonArray messaggi;
  for (const QString& t : interazione.testi()) messaggi << t;
  uscita.insert("messaggi", messaggi);
  return {};
}

// Builds the filters key by key, stopping at the first unknown or unreadable one, then runs one
// search. documento stays 0 unless the key is given.
Esito Elenco(orv::TDM_RK& dm, const QJsonObject& richiesta, QJsonArray& uscita) {
  qint64 documento = 0;
  orv::FiltriPagRisc filtri;
  // The wide range lets one bound be given alone. With {"dal":"2024-03-01"} perData becomes true
  // and al stays 9999-12-31; with neither bound perData stays false.
  filtri.perData = false;
  filtri.dal = QDate(1900, 1, 1);
  filtri.al = QDate(9999, 12, 31);
  for (auto it = richiesta.begin(); it != richiesta.end(); ++it) {
    const QString k = it.key();
    if (k == QLatin1String("documento")) {
      if (!it.value().isDouble() || it.value().toDouble() <= 0)
        return Errato(QStringLiteral("documento: atteso un identificativo positivo."));
      documento = static_cast<qint64>(it.value().toDouble());
    } else if (k == QLatin1String("dal") || k == QLatin1String("al")) {
      const std::optional<QDate> d = Data(it.value());
      if (!d) return Rifiuto(QStringLiteral("Data non leggibile in %1: %2")
                                 .arg(k, it.value().toVariant().toString()));
      (k == QLatin1String("dal") ? filtri.dal : filtri.al) = *d;
      filtri.perData = true;
    } else if (k == QLatin1String("importo_da") || k == QLatin1String("importo_a")) {
      // The filters hold amounts as text. A JSON number is written out with numeroSql, while a
      // text is handed over exactly as the caller wrote it.
      const QString t = it.value().isDouble() ? orv::numeroSql(it.value().toDouble())
                                              : it.value().toString();
      (k == QLatin1String("importo_da") ? filtri.importoDa : filtri.importoA) = t;
    } else {
      return Errato(QStringLiteral("Chiave sconosciuta: %1").arg(k));
    }
  }
  orv::MemTable righe;
  QString errore;
  if (!orv::CercaPagRisc(dm.Connessione, documento, filtri, righe, &errore))
    return Rifiuto(errore);
  // Both the result of the move and Eof are tested, so an empty search adds nothing and the
  // command prints an empty array.
  for (bool r = righe.First(); r && !righe.Eof(); r = righe.Next()) uscita << RecordJson(righe);
  return {};
}

}  // namespace

// Arguments are checked in full before the database engine is prepared. The chosen command then
// fills esito and uscita, and only the end of main decides between printing the JSON and refusing.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orv_pagamenti"));
  namespace s = orv::strumento;
  s::Strumento strumento(
      QStringLiteral("orv_pagamenti"),
      QStringLiteral(
          "uso: orv_pagamenti [--cartella-programma DIR] <OVRK.FDB> proposta <id_scadenza>\n"
          "     orv_pagamenti [--cartella-programma DIR] <OVRK.FDB> registra <id_scadenza> <JSON>\n"
          "     orv_pagamenti [--cartella-programma DIR] <OVRK.FDB> elenco <JSON>\n"
          "     orv_pagamenti [--cartella-programma DIR] <OVRK.FDB> scadenze <JSON>\n"
          "     orv_pagamenti [--cartella-programma DIR] <OVRK.FDB> distinta <JSON>\n"
          "     orv_pagamenti [--cartella-programma DIR] <OVRK.FDB> flusso <CODICEUNICO> <file> "
          "[--accorpato]\n"
          "     orv_pagamenti [--cartella-programma DIR] <OVRK.FDB> prima-nota <JSON>\n"
          "     orv_pagamenti [--cartella-programma DIR] <OVRK.FDB> contabilizza <JSON>"),
      s::TutteLeComuni,
      {{QStringLiteral("accorpato"), QString(),
        QStringLiteral("flusso: un effetto per giorno, cliente e banca del cliente")}});
  if (const auto fine = strumento.Leggi(app.arguments().mid(1))) return *fine;
  const QStringList a = strumento.Posizionali();
  // value(1) gives an empty text when the command is missing, so such a call matches no command
  // below and ends in Sbagliato.
  const QString comando = a.value(1);
  qint64 id = 0;
  QJsonObject json;
  // Stores the id in the captured variable as a side effect of the check. "12a", 0 and negative
  // numbers are rejected.
  auto leggiId = [&](const QString& testo) {
    bool ok = false;
    id = testo.toLongLong(&ok);
    return ok && id > 0;
  };
  // Only an object is accepted: '[1]' is valid JSON but still fails here. json is left untouched
  // on failure.
  auto leggiJson = [&](const QString& testo) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(testo.toUtf8(), &e);
    if (e.error != QJsonParseError::NoError || !d.isObject()) return false;
    json = d.object();
    return true;
  };
  // The order inside each && matters: the count is tested before at(2) or at(3) is read, and the
  // helpers that fill id and json run last. A new command needs a line here and a branch below.
  const bool valido =
      (comando == QLatin1String("proposta") && a.size() == 3 && leggiId(a.at(2))) ||
      (comando == QLatin1String("registra") && a.size() == 4 && leggiId(a.at(2)) &&
       leggiJson(a.at(3))) ||
      (comando == QLatin1String("elenco") && a.size() == 3 && leggiJson(a.at(2))) ||
      ((comando == QLatin1String("scadenze") || comando == QLatin1String("distinta") ||
        comando == QLatin1String("prima-nota") || comando == QLatin1String("contabilizza")) &&
       a.size() == 3 && leggiJson(a.at(2))) ||
      (comando == QLatin1String("flusso") && a.size() == 4 && !a.at(2).trimmed().isEmpty() &&
       !a.at(3).trimmed().isEmpty());
  if (!valido) return strumento.Sbagliato();

  orv::preparaFirebirdEmbedded(qEnvironmentVariable("FIREBIRD"));
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_pagamenti"));
  // The same object receives the messages in place of windows and is passed to the module and the
  // commands, so Registra can return the texts recorded in it.
  orv::InterazioneRegistrata interazione;
  orv::InterazioneTemporanea nessunaFinestra(interazione);
  Esito esito;
  QJsonDocument uscita;
  {
    // The module lives only in this block and is destroyed before anything is printed. esito and
    // uscita are declared outside it so that they survive.
    s::ModuloStrumento modulo(strumento, a.at(0), interazione);
    orv::TDM_RK& dm = modulo.dm();
    if (!modulo.Aperto()) {
      esito = Rifiuto(modulo.Errore());
    } else {
      if (comando == QLatin1String("prima-nota") || comando == QLatin1String("contabilizza")) {
        namespace p = orv::pagamenti;
        // As after the program's login: the accounting database beside the main one.
        dm.AfterCheckRegistrazioni();
        QJsonObject o;
        // These functions return the exit code and write the reason straight into esito.motivo.
        // The object is stored even on failure, but the test on esito.codice below keeps it from
        // being printed.
        esito.codice = comando == QLatin1String("prima-nota")
                           ? p::PrimaNota(dm, interazione, json, o, esito.motivo)
                           : p::Contabilizza(dm, interazione, json, o, esito.motivo);
        uscita.setObject(o);
      } else if (comando == QLatin1String("scadenze") || comando == QLatin1String("distinta") ||
                 comando == QLatin1String("flusso")) {
        namespace p = orv::pagamenti;
        QJsonObject o;
        esito.codice =
            comando == QLatin1String("scadenze") ? p::Scadenze(dm, interazione, json, o, esito.motivo)
            : comando == QLatin1String("distinta")
                ? p::Distinta(dm, interazione, json, o, esito.motivo)
                : p::Flusso(dm, a.at(2), a.at(3), strumento.Impostata(QStringLiteral("accorpato")), o,
                            esito.motivo);
        uscita.setObject(o);
      } else if (comando == QLatin1String("elenco")) {
        // The one command whose result is an array; QJsonDocument holds either form, so the final
        // print is shared.
        QJsonArray righe;
        esito = Elenco(dm, json, righe);
        uscita.setArray(righe);
      } else {
        // Only proposta and registra can reach this branch, because valido has already turned away
        // every other name.
        QJsonObject o;
        esito = comando == QLatin1String("proposta") ? Proposta(dm, id, o)
                                                     : Registra(dm, interazione, id, json, o);
        uscita.setObject(o);
      }
    }
  }
  if (esito.codice != 0) return s::Rifiuta(esito.motivo, esito.codice);
  s::ScriviJson(uscita, true);
  return 0;
}
