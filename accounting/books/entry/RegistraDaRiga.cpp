/*
 * Runs accounting registrations from the command line, without a window: one entry point records a
 * registration described in JSON, the other resets or deletes an existing one. Standard output
 * carries one line of JSON, the result (exit 0) or an "errore" (exit 1), while malformed input
 * goes to the error stream with exit 2. To record, the causal picks a path, a VAT document, a
 * guided entry, a reversal or a free registration; apart from the reversal, which ends by itself,
 * the paths go on to the single registration window, which adds the rows of "righe". The
 * registration is then confirmed and read back from the database for the answer.
 */
#include "accounting/books/entry/RegistraDaRiga.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <cstdio>

#include "accounting/books/entry/RegoleRegistrazione.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/InterazioneSi.h"
#include "accounting/core/Periodo.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/Codifica.h"
#include "platform/dataset/DataSetInCache.h"

namespace orv::contabilita {

namespace {

// Compact form keeps the answer on one line, so a calling program can read it as a line; the flush
// hands it over at once even when the output is a pipe.
void stampaJson(const QJsonObject& j) {
  std::printf("%s\n", QJsonDocument(j).toJson(QJsonDocument::Compact).constData());
  std::fflush(stdout);
}

// For requests that are well formed but refused by the accounting rules or the database; bad input
// throws ErroreIngresso instead.
int rifiuto(const QString& testo) {
  stampaJson({{"errore", testo}});
  return 1;
}

// Bad input: the reason on the error stream, exit 2.
struct ErroreIngresso {
  QString motivo;
};

// An absent or null key gives an invalid QDate, which callers test with isValid(), unless the date
// is mandatory. A present value must be a real date: "2024-02-30", an empty text and a number are
// all refused.
QDate data(const QJsonObject& o, const char* chiave, bool obbligatoria = false) {
  const QJsonValue v = o.value(chiave);
  if (v.isUndefined() || v.isNull()) {
    if (obbligatoria) throw ErroreIngresso{QStringLiteral("Manca \"%1\".").arg(chiave)};
    return {};
  }
  const QDate d = QDate::fromString(v.toString(), "yyyy-MM-dd");
  if (!v.isString() || !d.isValid())
    throw ErroreIngresso{QStringLiteral("\"%1\" non è una data aaaa-mm-gg.").arg(chiave)};
  return d;
}

QString stringa(const QJsonObject& o, const char* chiave) {
  const QJsonValue v = o.value(chiave);
  if (v.isUndefined() || v.isNull()) return {};
  if (v.isString()) return v.toString();
  // A number is accepted for codes written without quotes. Fifteen digits keep 12345678901 as it
  // is, where the default six would give "1.23457e+10".
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
  throw ErroreIngresso{QStringLiteral("\"%1\" non è un testo.").arg(chiave)};
}

// nullopt means "not given" and stays distinct from 0, which lets later steps tell a missing
// amount from a zero one. A quoted "12" is refused.
std::optional<double> numero(const QJsonObject& o, const char* chiave) {
  const QJsonValue v = o.value(chiave);
  if (v.isUndefined() || v.isNull()) return std::nullopt;
  if (!v.isDouble()) throw ErroreIngresso{QStringLiteral("\"%1\" non è un numero.").arg(chiave)};
  return v.toDouble();
}

// A misspelt key stops the run instead of being ignored, which would record an entry lacking that
// value. dove follows the word directly, so it brings its own leading blank, as in " in righe".
void soloChiavi(const QJsonObject& o, const QStringList& ammesse, const QString& dove) {
  for (const QString& k : o.keys())
    if (!ammesse.contains(k)) throw ErroreIngresso{QStringLiteral("Chiave sconosciuta%1: \"%2\".").arg(dove, k)};
}

QJsonArray array(const QJsonObject& o, const char* chiave) {
  const QJsonValue v = o.value(chiave);
  if (v.isUndefined() || v.isNull()) return {};
  if (!v.isArray()) throw ErroreIngresso{QStringLiteral("\"%1\" non è un elenco.").arg(chiave)};
  return v.toArray();
}

QJsonObject oggetto(const QJsonValue& v, const QString& dove) {
  if (!v.isObject()) throw ErroreIngresso{dove + QStringLiteral(" non è un oggetto.")};
  return v.toObject();
}

// Maps a column to JSON by its type: NULL stays null, dates become yyyy-MM-dd, and other types
// that convert to double become numbers. Strings are kept out of that conversion because an
// account code such as "0101" would turn into 101.
QJsonValue valoreSql(const QVariant& v) {
  if (v.isNull()) return QJsonValue::Null;
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return v.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
      return v.toLongLong();
    case QMetaType::QDate:
      return v.toDate().toString("yyyy-MM-dd");
    default:
      if (v.canConvert<double>() && v.typeId() != QMetaType::QString) return v.toDouble();
      return v.toString().trimmed();
  }
}

// The registration as stored.
QJsonObject registrazioneScritta(TDM& dm, qint64 nreg, const QDate& d) {
  // Read from the tables rather than from memory, so the answer shows what was stored. The casts
  // to DOUBLE PRECISION make the amounts arrive as doubles and leave as JSON numbers.
  QJsonArray righe;
  QSqlQuery q = ApriContabile(dm.Conn(),
                              "SELECT NRIGA, CONTOSOTTOCONTO, DESCRIZIONE, CAST(DARE AS DOUBLE PRECISION), "
                              "CAST(AVERE AS DOUBLE PRECISION), CAST(TFATT AS DOUBLE PRECISION), "
                              "FATTURA, NFATT, NPROT FROM REGISTRAZIONI WHERE NREG = ? AND DATA = ? "
                              "ORDER BY NRIGA",
                              {nreg, d});
  // Paired with the SELECT columns by position; a column added or moved there needs the same
  // change here and in the loop's count.
  const char* nomi[] = {"nriga", "conto", "descrizione", "dare", "avere", "tfatt", "fattura", "nfatt", "nprot"};
  while (q.next()) {
    QJsonObject r;
    for (int i = 0; i < 9; ++i) r.insert(nomi[i], valoreSql(q.value(i)));
    righe.append(r);
  }
  QJsonArray iva;
  // VAT lines are found by number and year, not by full date: registration 12 of 2024-03-05 is
  // looked up as 12 and 2024.
  QSqlQuery f = ApriContabile(dm.Conn(),
                              "SELECT CODIVA, CAST(IMPONIBILE AS DOUBLE PRECISION), "
                              "CAST(IVA_PERC AS DOUBLE PRECISION), CAST(IVA AS DOUBLE PRECISION), "
                              "CAST(NONDED_PERC AS DOUBLE PRECISION) FROM FATT WHERE NREG = ? "
                              "AND ANNOREG = ? ORDER BY MASTER_ID",
                              {nreg, Periodo::EstraiAnno(d)});
  const char* nomiIva[] = {"codice_iva", "imponibile", "iva_perc", "iva", "nonded_perc"};
  while (f.next()) {
    QJsonObject r;
    for (int i = 0; i < 5; ++i) r.insert(nomiIva[i], valoreSql(f.value(i)));
    iva.append(r);
  }
  return {{"nreg", nreg}, {"data", d.toString("yyyy-MM-dd")}, {"righe", righe}, {"righe_iva", iva}};
}

// What the engines told last: the message a refused step showed.
QString ultimoDetto(const InterazioneRegistrata& io, qsizetype da, const QString& altrimenti) {
  // Goes back from the newest message to da, the count taken before the step, so older messages
  // are not reported as its reason. Those with two or more buttons are questions and are passed
  // over: with da 3 and messages 3 (OK) and 4 (Sì, No), the text of 3 is returned.
  for (qsizetype i = io.messaggi.size() - 1; i >= da; --i)
    if (io.messaggi[i].pulsanti.size() <= 1) return io.messaggi[i].testo;
  return altrimenti;
}

// Returns 0 once the registration is confirmed and printed, or 1 with the reason printed; input of
// the wrong shape leaves as ErroreIngresso.
int registra(TDM& dm, InterazioneSi& io, const QJsonObject& j) {
  soloChiavi(j,
             {"data", "causale", "valuta", "data_documento", "numero_documento", "protocollo",
              "iva_mese_precedente", "controparte", "righe_iva", "descrizione", "importi", "conti",
              "importo", "righe"},
             QString());
  TestaRegistrazione t;
  t.Dataregistrazione = data(j, "data", true);
  t.Anno = Periodo::EstraiAnno(t.Dataregistrazione);
  // An absent or null causal counts as 0, which also skips the date check below.
  const QJsonValue c = j.value("causale");
  if (!c.isUndefined() && !c.isNull() && !c.isDouble()) throw ErroreIngresso{"\"causale\" non è un numero."};
  const int causale = c.toInt(0);
  t.Valuta = stringa(j, "valuta").toUpper();
  // The default follows the registration date: 2001-12-31 gives LIT, 2002-01-01 gives EUR.
  if (t.Valuta.isEmpty()) t.Valuta = t.Dataregistrazione < QDate(2002, 1, 1) ? "LIT" : "EUR";
  if (t.Valuta != "EUR" && t.Valuta != "LIT") throw ErroreIngresso{"\"valuta\" è EUR o LIT."};
  t.DataDoc = data(j, "data_documento");
  t.NDoc = stringa(j, "numero_documento").toUpper();
  t.NProt = stringa(j, "protocollo").toUpper();
  t.IVA_MP = j.value("iva_mese_precedente").toBool(false);
  // Taken early so that a "righe" that is not a list is refused before any registration is opened.
  const QJsonArray righe = array(j, "righe");

  // The causal choice: its date admission and, with automatic numbering, the protocol.
  if (causale != 0 && dm.RegIsPossible(t.Dataregistrazione, causale) != 0)
    return rifiuto("Impossibile effettuare la registrazione in questa data.");
  // The key's presence is what counts: "protocollo" given as null or "" still prevents the
  // automatic number.
  if (!j.contains("protocollo") &&
      dm.ReadStringIniFile("Conti", "Protocollo_Automatico", "N") == QLatin1String("S"))
    t.NProt = ProtocolloProposto(dm, causale, t.Dataregistrazione.year());

  const qsizetype detti = io.messaggi.size();
  dm.CopiaALocale(0, t.Dataregistrazione);
  // The paths below and the single registration window share this dataset; its row count and state
  // later decide how that window opens.
  DataSetInCache& reg = dm.TUnaReg();
  t.Causale = causale;
  t.CodiceRegistro = dm.GetLibroIva(causale);
  const Percorso percorso = PercorsoPerCausale(dm, causale);
  // The causal passed to the final confirmation; the free registration sets it to 0.
  int causaleFinestra = causale;
  if (percorso == Percorso::DocumentoIva) {
    DocumentoIva doc(dm, t);
    if (!doc.ApriNuovo()) return rifiuto("Errore nell'apertura della registrazione!");
    // A missing "controparte" becomes an empty object, leaving its fields blank for the completion
    // steps; an explicit null is refused.
    const QJsonObject cp = oggetto(j.value("controparte").isUndefined() ? QJsonObject() : j.value("controparte"),
                                   "\"controparte\"");
    soloChiavi(cp, {"conto", "partita_iva", "codice_fiscale", "ragione_sociale"}, " in controparte");
    TestaDocumento d{stringa(cp, "conto").toUpper(), stringa(cp, "partita_iva").toUpper(),
                     stringa(cp, "codice_fiscale").toUpper(), stringa(cp, "ragione_sociale").toUpper(),
                     t.DataDoc, t.NDoc, t.NProt};
    for (const QJsonValue& v : array(j, "righe_iva")) {
      const QJsonObject ri = oggetto(v, "Una riga IVA");
      soloChiavi(ri, {"codice_iva", "imponibile", "iva_perc", "iva", "nonded_perc"}, " in righe_iva");
      // A missing taxable amount counts as 0, while percentage, tax and non-deductible share stay
      // "not given", so AggiungiRiga can tell them from zeros.
      RigaIva riga{stringa(ri, "codice_iva").toUpper(), numero(ri, "imponibile").value_or(0.0),
                   numero(ri, "iva_perc"), numero(ri, "iva"), numero(ri, "nonded_perc")};
      QString errore;
      if (!doc.AggiungiRiga(riga, &errore)) return rifiuto(errore);
    }
    // As the window opens: a receipts book proposes its account and name.
    doc.ProponiCorrispettivi(d, false);
    // The boxes' exits: by VAT number or fiscal code, then by account.
    doc.CompletaDaPartitaIva(d);
    doc.CompletaDaConto(d);
    if (const std::optional<Rifiuto> r = doc.Conferma(d)) return rifiuto(r->messaggio);
    // The completion steps and Conferma work on d, so its date and numbers are copied back to t,
    // which the single registration window receives.
    t.DataDoc = d.dataDoc;
    t.NDoc = d.numeroDoc;
    t.NProt = d.numeroProt;
  } else if (percorso == Percorso::Guidata) {
    ScritturaGuidata g(dm, t);
    // The codes answer the account choices in the order Prepara asks for them, one per question,
    // so their order in the JSON matters.
    QList<QString> conti;
    for (const QJsonValue& v : array(j, "conti")) {
      if (!v.isString()) throw ErroreIngresso{"\"conti\" è un elenco di codici."};
      conti << v.toString().trimmed().toUpper();
    }
    bool mancaConto = false;
    auto scegli = [&](Selettore s, const QString&) -> std::optional<QString> {
      if (!conti.isEmpty()) return conti.takeFirst();
      mancaConto = true;
      // No screen to ask on: a sub-ledger that cannot be chosen ends the entry.
      return s == Selettore::Partitario ? std::optional<QString>(QString()) : std::nullopt;
    };
    if (!g.Prepara(scegli, [](const QString& m) {
          InterazioneAttiva().Messaggio(m, TMAvviso, QStringLiteral("OK"));
        }))
      return rifiuto(ultimoDetto(io, detti, "Selezionare il partitario."));
    // Running out of codes is a refusal only if no row came out of it; rows already prepared are
    // kept and the entry goes on.
    if (mancaConto && g.Righe().isEmpty()) return rifiuto("Nessun conto scelto.");
    const QJsonArray importi = array(j, "importi");
    // Amounts pair with the prepared rows by position, and null leaves a row as it is: [100, null,
    // 22] sets rows 0 and 2. Amounts beyond the last row are not used.
    for (int i = 0; i < importi.size() && i < g.Righe().size(); ++i) {
      if (importi[i].isNull()) continue;
      if (!importi[i].isDouble()) throw ErroreIngresso{"\"importi\" è un elenco di numeri."};
      const RigaGuidata& r = g.Righe()[i];
      // The JSON does not say which side an amount is for; the row's DareRO decides it.
      g.ImpostaImporto(i, !r.DareRO, importi[i].toDouble());
    }
    if (!g.Fine(stringa(j, "descrizione")))
      return rifiuto(ultimoDetto(io, detti, "La registrazione non è stata memorizzata correttamente."));
  } else if (percorso == Percorso::Storno) {
    const std::optional<double> importo = numero(j, "importo");
    // The reversal has no amount parameter, so the amount is placed among the interaction's values
    // before the call, as text, with "0" when none is given.
    io.valori = {importo ? QVariant(Util::NumeroToStr(*importo, false)) : QVariant(QStringLiteral("0"))};
    qint64 n = -1;
    try {
      if (!ScritturaStornoIVASospesa(dm, 0, t.Dataregistrazione, t.DataDoc, t.NDoc, t.NProt,
                                     t.Valuta, n))
        return rifiuto(ultimoDetto(io, detti, "Storno non registrato."));
    } catch (const ErroreDatabase& e) {
      return rifiuto(e.testo());
    }
    QString errore;
    // The reversal is confirmed under the number it returned in n and ends here, without passing
    // through the single registration window.
    if (!dm.ConfermaRegistrazione(n, t.Dataregistrazione, causale, &errore)) return rifiuto(errore);
    stampaJson(registrazioneScritta(dm, n, t.Dataregistrazione));
    return 0;
  } else {
    // The free registration carries no causal of its own.
    t.Causale = 0;
    t.CodiceRegistro = 0;
    causaleFinestra = 0;
  }

  // The single registration window.
  SingolaRegistrazione sr(dm, t);
  // An empty dataset that is not inserting needs its first row opened; rows left by a document or
  // guided entry, or a row being inserted, are taken up as they are.
  if (reg.RecordCount() == 0 && reg.State() != StatoDataSet::Inserimento) {
    if (!sr.PrimaRiga()) return rifiuto("Errore nell'apertura della registrazione!");
  } else if (!sr.ApriEsistente()) {
    return rifiuto("Errore nell'apertura della registrazione!");
  }
  for (const QJsonValue& v : righe) {
    const QJsonObject r = oggetto(v, "Una riga");
    soloChiavi(r, {"conto", "descrizione", "dare", "avere", "data_inizio", "data_fine"}, " in righe");
    // A row already being inserted, such as one just opened by the window, is filled before a new
    // one is asked for; after a Post the next round opens its own.
    if (reg.State() != StatoDataSet::Inserimento && !sr.NuovaRiga())
      return rifiuto("La registrazione non è stata memorizzata correttamente.");
    reg.SetValue("CONTOSOTTOCONTO", stringa(r, "conto").trimmed().toUpper());
    // Without the key, the description already in the row stays; with null it is emptied.
    if (r.contains("descrizione")) reg.SetValue("DESCRIZIONE", stringa(r, "descrizione"));
    const std::optional<double> dare = numero(r, "dare"), avere = numero(r, "avere");
    // Giving one side sets both, so an amount proposed on the other does not survive: {"dare":
    // 100} leaves AVERE null. With neither given, the row keeps the amounts it has.
    if (dare || avere) {
      reg.SetValue("DARE", dare ? QVariant(*dare) : QVariant());
      reg.SetValue("AVERE", avere ? QVariant(*avere) : QVariant());
    }
    if (const QDate di = data(r, "data_inizio"); di.isValid()) reg.SetValue("DATAINIZIO", di);
    if (const QDate df = data(r, "data_fine"); df.isValid()) reg.SetValue("DATAFINE", df);
    if (const std::optional<Rifiuto> k = sr.ControllaRiga()) return rifiuto(k->messaggio);
    // Counted again for this row, so that a failed Post reports its own message and not one from
    // an earlier row.
    const qsizetype prima = io.messaggi.size();
    if (!reg.Post())
      return rifiuto(ultimoDetto(io, prima, "La registrazione non è stata memorizzata correttamente."));
  }
  // A proposed row nobody filled is dropped as "&Annulla" drops it.
  if (reg.State() == StatoDataSet::Inserimento) reg.Cancel();
  if (reg.RecordCount() == 0) return rifiuto("Nessuna riga da registrare.");
  // Debit 122 against credit 100 and 22 balances. Otherwise the warning and the question are put
  // to the active interaction, and the run goes on to the confirmation.
  if (!CalcolaTotali(reg).pareggio()) {
    InterazioneAttiva().Messaggio("Attenzione. Scritture non a pareggio.", TMAvviso, "OK");
    InterazioneAttiva().Messaggio("Confermi l'uscita dall'operazione?", TMDomanda, "Sì;No");
  }
  // The cursor is on the last row touched; NREG is read from the first one before confirming.
  reg.First();
  const qint64 nreg = reg.Value("NREG").toLongLong();
  QString errore;
  if (!dm.ConfermaRegistrazione(nreg, t.Dataregistrazione, causaleFinestra, &errore)) return rifiuto(errore);
  stampaJson(registrazioneScritta(dm, nreg, t.Dataregistrazione));
  return 0;
}

int uso(const char* testo) {
  std::fprintf(stderr, "%s\n", testo);
  return 2;
}

}  // namespace

// The second argument is JSON if its first non-blank character is "{", otherwise the path of a
// file holding it.
int EseguiRegistraDaRiga(const QStringList& argomenti) {
  if (argomenti.size() != 2) return uso("Uso: LudrafinRK --registra <cartella> <JSON|file>");
  QByteArray testo = argomenti[1].toUtf8();
  if (!argomenti[1].trimmed().startsWith('{')) {
    QFile f(argomenti[1]);
    if (!f.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "Impossibile leggere %s\n", argomenti[1].toUtf8().constData());
      return 2;
    }
    testo = f.readAll();
  }
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(testo, &pe);
  // One test covers both cases: text that does not parse gives a null document, and a top-level
  // array is not an object.
  if (!doc.isObject()) {
    std::fprintf(stderr, "JSON non valido: %s\n", pe.errorString().toUtf8().constData());
    return 2;
  }
  InterazioneSi io;
  // Messages go to the error stream, so that standard output holds nothing but the JSON answer.
  io.eco = [](const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); };
  // Declared after io and so destroyed before it: the interaction outlives its use as the active
  // one.
  const InterazioneTemporanea senzaSchermo(io);
  try {
    TDM dm(QDir(argomenti[0]).absolutePath());
    dm.AfterCreate();
    const int esito = registra(dm, io, doc.object());
    // Reached both when the registration succeeded and when registra returned a refusal.
    dm.RilasciaGiornale();
    return esito;
  } catch (const ErroreIngresso& e) {
    // ErroreIngresso is a plain struct, so the std::exception handler below would not catch it.
    std::fprintf(stderr, "%s\n", e.motivo.toUtf8().constData());
    return 2;
  } catch (const std::exception& e) {
    return rifiuto(QString::fromUtf8(e.what()));
  }
}

int EseguiManutenzioneDaRiga(bool azzera, const QStringList& argomenti) {
  bool ok = false;
  // With a wrong number of arguments ok stays false, so the check below covers the count, a number
  // such as "12x" and an impossible date with the same usage text.
  const qint64 nreg = argomenti.size() == 3 ? argomenti[1].toLongLong(&ok) : 0;
  const QDate d = argomenti.size() == 3 ? QDate::fromString(argomenti[2], "yyyy-MM-dd") : QDate();
  if (!ok || !d.isValid())
    return uso(azzera ? "Uso: LudrafinRK --azzera <cartella> <NREG> <aaaa-mm-gg>"
                      : "Uso: LudrafinRK --cancella <cartella> <NREG> <aaaa-mm-gg>");
  InterazioneSi io;
  const InterazioneTemporanea senzaSchermo(io);
  try {
    TDM dm(QDir(argomenti[0]).absolutePath());
    dm.AfterCreate();
    const EsitoAzione e = azzera ? AzzeraRegistrazione(dm, nreg, d) : CancellaRegistrazioneDaGiornale(dm, nreg, d);
    // The journal is released before the outcome is looked at, so a refusal releases it too.
    dm.RilasciaGiornale();
    if (!e.ok) return rifiuto(e.messaggio);
    stampaJson({{"ok", true}});
    return 0;
  } catch (const std::exception& e) {
    return rifiuto(QString::fromUtf8(e.what()));
  }
}

}  // namespace orv::contabilita
