/*
 * Writes the year-end registrations: closing with optional reopening, transfer of revenues and
 * costs to profit and loss, and deferral of amounts that belong to later years. A command line or
 * another caller enters through EseguiProceduraAnnuale, which asks its questions, warns of an
 * earlier run and starts one procedure. Each procedure checks the special accounts it needs, works
 * out the balances, and writes its lines inside inTransazione, which turns a failure into a
 * rollback and a message. The registrations are collected line by line and reported in the result
 * after their transaction has been confirmed.
 */
#include "accounting/books/yearend/Chiusure.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <cstdio>
#include <optional>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/InterazioneSi.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Totali.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

namespace {

// A missing rate pair, already told by the conversion.
struct CambioMancante {};

QString testo(const QVariant& v) { return v.toString().trimmed(); }

struct ContoTotale {
  ContoRiga conto;
  double dare = 0, avere = 0;
};

// The accounts of one kind that the year-end closes, with the year's totals, in the order of
// their codes; and which sub-accounts have sub-ledgers (those are closed through them).
struct PianoAnnuale {
  // Holds sub-accounts and sub-ledgers of the requested kind; main accounts are not in the list.
  QList<ContoTotale> conti;
  QSet<QString> conPartitari;  // CONTO + "-" + SOTTOCONTO

  bool HaPartitari(const ContoRiga& c) const { return conPartitari.contains(c.conto + '-' + c.sottoconto); }
  // A sub-account with sub-ledgers is never closed itself.
  bool DaChiudere(const ContoRiga& c) const { return !c.partitario.isEmpty() || !HaPartitari(c); }
};

// The kind is read from the main account, so a first query maps each main account to it, and the
// lower levels are then filtered through that map.
PianoAnnuale leggiPiano(const QSqlDatabase& db, const QString& cepp) {
  QHash<QString, QString> tipi;
  QSqlQuery primo = ApriContabile(db,
                                  "SELECT CONTO, CEPP FROM PDC WHERE COALESCE(TRIM(SOTTOCONTO), '') = '' "
                                  "AND COALESCE(TRIM(PARTITARIO), '') = ''");
  while (primo.next()) tipi.insert(testo(primo.value(0)), testo(primo.value(1)));
  PianoAnnuale p;
  QSqlQuery q = ApriContabile(db,
                              "SELECT CONTO, SOTTOCONTO, PARTITARIO, CSP, TOTDARE, TOTAVERE FROM PDC "
                              "WHERE COALESCE(TRIM(SOTTOCONTO), '') <> '' "
                              "ORDER BY CONTO, SOTTOCONTO, PARTITARIO");
  while (q.next()) {
    ContoTotale t;
    // The braces follow the order code, account, sub-account, sub-ledger, which differs from the
    // order of the SELECT.
    t.conto = {testo(q.value(3)), testo(q.value(0)), testo(q.value(1)), testo(q.value(2))};
    // Recorded from each sub-ledger met. A sub-account comes before its sub-ledgers in this order,
    // so DaChiudere gives the right answer only after the whole chart has been read.
    if (!t.conto.partitario.isEmpty()) p.conPartitari.insert(t.conto.conto + '-' + t.conto.sottoconto);
    if (tipi.value(t.conto.conto) != cepp) continue;
    t.dare = q.value(4).toDouble();
    t.avere = q.value(5).toDouble();
    p.conti.append(t);
  }
  return p;
}

// A special account of section "Conti" as the chart has it; nullopt when it is not set or not
// in the chart.
std::optional<ContoRiga> contoSpeciale(TDM& dm, const char* chiave) {
  // The setting is trimmed and looked up in the chart first, so a blank or outdated code becomes
  // nullopt and the caller can refuse with a message.
  const QString csp = dm.ReadStringIniFile("Conti", QString::fromLatin1(chiave), QString()).trimmed();
  if (csp.isEmpty()) return std::nullopt;
  if (!ValoreContabile(dm.Conn(), "SELECT 1 FROM PDC WHERE CSP = ?", {csp}).isValid()) return std::nullopt;
  return ContoDelPiano(dm.Conn(), csp);
}

EsitoAnnuale rifiuto(const QString& motivo) {
  EsitoAnnuale e;
  e.errore = motivo;
  return e;
}

double converti(TDM& dm, const QString& da, const QString& a, double importo) {
  const std::optional<double> v = dm.InValuta(da, a, importo, QStringLiteral("V"), 1);
  // The exception leaves the running work and makes inTransazione roll back, so no registration is
  // left half converted.
  if (!v) throw CambioMancante{};
  return *v;
}

// The year's totals (kind 0 or 1) read into the chart of that kind, on the open transaction.
PianoAnnuale totaliAnno(TDM& dm, int tipo, int anno, const QString& cepp) {
  PianoAnnuale p;
  // The plan is filled inside the callback, while the year's totals are there to be read; the
  // range is the whole calendar year.
  dm.TotalizzaELeggi(tipo, TestoDataTotalizza(QDate(anno, 1, 1)), TestoDataTotalizza(QDate(anno, 12, 31)),
                     [&](const QSqlDatabase& db) { p = leggiPiano(db, cepp); });
  return p;
}

// A number for a new registration of the year; a failure ends the procedure.
qint64 nuovoNumero(TDM& dm, int anno) {
  const qint64 n = dm.GetUltimaReg(anno);
  // Zero or a negative number means that none was obtained; the exception undoes the lines written
  // so far in the same transaction.
  if (n <= 0) throw ErroreDatabase(QStringLiteral("Numero di registrazione non disponibile per l'anno %1.").arg(anno));
  return n;
}

// One unit of work: the transaction is confirmed only when `lavoro` ends normally.
template <typename F>
bool inTransazione(TDM& dm, EsitoAnnuale& esito, F&& lavoro) {
  // Returns true after a confirmed transaction; otherwise `esito.errore` holds the reason. The
  // caller sets `ok`, because a procedure may use more than one transaction.
  TransazioneFb transazione(dm.Conn());
  if (!transazione.aperta()) {
    esito.errore = transazione.errore();
    return false;
  }
  try {
    lavoro();
    // A failed confirmation is thrown as an error so that it passes through the same rollback as a
    // failure in the work.
    if (QString motivo; !transazione.conferma(&motivo)) throw ErroreDatabase(motivo);
    return true;
  } catch (const ErroreDatabase& e) {
    esito.errore = e.testo();
  } catch (const CambioMancante&) {
    esito.errore = QStringLiteral("Tasso di conversione non trovato.");
  }
  transazione.annulla();
  return false;
}

void aggiungiSeScritta(EsitoAnnuale& e, const RegistrazioneScritta& r) {
  // A registration can be prepared and then receive no lines, for example when the result is zero;
  // it is not reported.
  if (!r.righe.isEmpty()) e.registrazioni.append(r);
}

}  // namespace

// 2001 is still in lire and 2002 in euro, so closing 2001 with a reopening is the case in which
// the two currencies differ.
QString ValutaAnno(int anno) { return anno > 2001 ? QStringLiteral("EUR") : QStringLiteral("LIT"); }

// Looks for the causali that the procedure writes, on the dates it would use, and describes the
// first one found; an empty text means no earlier run.
QString AvvisoRipetizione(TDM& dm, ProceduraAnnuale procedura, int anno) {
  QList<int> causali;
  switch (procedura) {
    case ProceduraAnnuale::Chiusura: causali = {99, 96}; break;
    case ProceduraAnnuale::Epilogo: causali = {98, 95}; break;
    case ProceduraAnnuale::Risconti: causali = {97}; break;
  }
  for (int causale : causali) {
    // The reopening is dated 1 January of the year after.
    const bool riapertura = causale == 96;
    // For 2023 the reopening is sought on 1 January 2024 alone, the others from 1 January to 31
    // December 2023.
    const QDate da = riapertura ? QDate(anno + 1, 1, 1) : QDate(anno, 1, 1);
    const QDate a = riapertura ? QDate(anno + 1, 1, 1) : QDate(anno, 12, 31);
    QSqlQuery q = ApriContabile(dm.Conn(),
                                "SELECT FIRST 1 NREG, DATA FROM REGISTRAZIONI WHERE CAUSALE = ? "
                                "AND DATA BETWEEN ? AND ? ORDER BY DATA, NREG",
                                {causale, da, a});
    if (q.next())
      return QStringLiteral("Esiste già una registrazione con causale %1 (n. %2 del %3).\r"
                            "Vuoi eseguire comunque la procedura?")
          .arg(causale)
          .arg(q.value(0).toLongLong())
          .arg(formatoData(q.value(1).toDate()));
  }
  return {};
}

// Closes the balance sheet accounts against the final balance account and, if asked, opens them
// again on the next day. Both registrations share one transaction, so they are written together or
// not at all.
EsitoAnnuale ChiusuraRiaperturaConti(TDM& dm, int anno, bool riapertura) {
  const QString valuta = ValutaAnno(anno), valutaDopo = ValutaAnno(anno + 1);
  const std::optional<ContoRiga> finale = contoSpeciale(dm, "Stato_Patrimoniale_Finale");
  const std::optional<ContoRiga> iniziale = contoSpeciale(dm, "Stato_Patrimoniale_Iniziale");
  // The initial balance account is required just for a reopening; a closing alone can run without
  // it.
  if (!finale || (riapertura && !iniziale)) return rifiuto(QString::fromLatin1(MessaggioConfigurazioneConti));
  const QDate apertura(anno + 1, 1, 1);
  // The reopening has the fixed number 1 on 1 January, so an existing registration with that
  // number and date stops the procedure before anything is written.
  if (riapertura && ValoreContabile(dm.Conn(), "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE NREG = 1 AND DATA = ?",
                                    {apertura})
                        .isValid())
    return rifiuto(QStringLiteral("La registrazione n. 1 del %1 esiste già: riapertura non eseguita.")
                       .arg(formatoData(apertura)));
  EsitoAnnuale esito;
  // The number stays 0 until the transaction is open, when the next one of the year is taken.
  RegistrazioneScritta chiusura{0, QDate(anno, 12, 31), 99, {}};
  RegistrazioneScritta riaperta{1, apertura, 96, {}};
  esito.ok = inTransazione(dm, esito, [&] {
    // The totals are read before the first line is written, since the closing is dated inside the
    // year being totalled.
    const PianoAnnuale piano = totaliAnno(dm, 0, anno, QStringLiteral("P"));
    chiusura.nreg = nuovoNumero(dm, anno);
    ScriviRigaChiusura scriviChiusura(dm.Conn(), chiusura, valuta);
    ScriviRigaChiusura scriviRiapertura(dm.Conn(), riaperta, valutaDopo);
    // Two passes over the same list: debit balances first, then credit balances. The sign of the
    // balance decides the pass, not the nature of the account.
    for (const bool attivita : {true, false}) {
      auto barra = InterazioneAttiva().ApriAvanzamento({QStringLiteral("Scrittura di CHIUSURA"), 0});
      if (barra) barra->ImpostaTesto(attivita ? QStringLiteral("Calcolo attività") : QStringLiteral("Calcolo passività"));
      double somma = 0;
      bool letto = false;
      for (const ContoTotale& t : piano.conti) {
        const double saldo = attivita ? t.dare - t.avere : t.avere - t.dare;
        // A zero balance is skipped in both passes, and any other balance is positive in just one
        // of them.
        if (saldo <= 0) continue;
        letto = true;
        // A sub-account with sub-ledgers is closed through them; adding it as well would count its
        // balance twice in `somma`.
        if (!piano.DaChiudere(t.conto)) continue;
        somma += saldo;
        // The line takes the side opposite the balance: an asset with a debit balance of 500 gets
        // 500 in credit, and the final balance account receives 500 in debit as part of the total.
        if (attivita)
          scriviChiusura(t.conto, QStringLiteral("chiusura del conto"), 0, saldo);
        else
          scriviChiusura(t.conto, QStringLiteral("chiusura del conto"), saldo, 0);
        if (riapertura) {
          // The reopening puts the balance back on its own side, in the currency of the following
          // year.
          const double c = converti(dm, valuta, valutaDopo, saldo);
          if (attivita)
            scriviRiapertura(t.conto, QStringLiteral("apertura del conto"), c, 0);
          else
            scriviRiapertura(t.conto, QStringLiteral("apertura del conto"), 0, c);
        }
      }
      // Without balances of this sign there is no total line either.
      if (!letto) continue;
      if (attivita)
        scriviChiusura(*finale, QStringLiteral("totale attività"), somma, 0);
      else
        scriviChiusura(*finale, QStringLiteral("totale passività"), 0, somma);
      if (riapertura) {
        const double c = converti(dm, valuta, valutaDopo, somma);
        if (attivita)
          scriviRiapertura(*iniziale, QStringLiteral("totale attività iniziale"), 0, c);
        else
          scriviRiapertura(*iniziale, QStringLiteral("totale passività"), c, 0);
      }
    }
  });
  // After a rollback the collected lines no longer exist in the database, so they are reported
  // just on success.
  if (esito.ok) {
    aggiungiSeScritta(esito, chiusura);
    aggiungiSeScritta(esito, riaperta);
  }
  return esito;
}

// Transfers revenues and costs to the profit and loss account in one registration and its result
// to the profit or loss account in another, both in the same transaction.
EsitoAnnuale ScrittureEpilogo(TDM& dm, int anno) {
  const QString valuta = ValutaAnno(anno);
  const std::optional<ContoRiga> pp = contoSpeciale(dm, "Profitti_Perdite");
  if (!pp) return rifiuto(QString::fromLatin1(MessaggioConfigurazioneConti));
  // These two may be missing at this point; which one is needed depends on the result, known after
  // the totals are read.
  const std::optional<ContoRiga> utile = contoSpeciale(dm, "Utile");
  const std::optional<ContoRiga> perdita = contoSpeciale(dm, "Perdita");
  EsitoAnnuale esito;
  const QDate fine(anno, 12, 31);
  RegistrazioneScritta epilogo{0, fine, 98, {}}, risultato{0, fine, 95, {}};
  esito.ok = inTransazione(dm, esito, [&] {
    const PianoAnnuale piano = totaliAnno(dm, 1, anno, QStringLiteral("E"));
    // The result's account is checked before anything is written.
    double ricavi = 0, costi = 0;
    // Uses the same selection as the writing loop below, so the result computed here matches the
    // lines that will be written.
    for (const ContoTotale& t : piano.conti) {
      if (!piano.DaChiudere(t.conto)) continue;
      if (t.avere > t.dare) ricavi += t.avere - t.dare;
      if (t.dare > t.avere) costi += t.dare - t.avere;
    }
    // Revenues of 1000 against costs of 800 need the profit account, the reverse needs the loss
    // account, and a result of zero cents needs neither. The exception ends the transaction with
    // no line written.
    if (Centesimi(ricavi - costi) != 0 && !(ricavi >= costi ? utile : perdita))
      throw ErroreDatabase(QString::fromLatin1(MessaggioConfigurazioneConti));
    epilogo.nreg = nuovoNumero(dm, anno);
    ScriviRigaChiusura scrivi(dm.Conn(), epilogo, valuta);
    // Revenues first, then costs: a revenue with a credit balance of 1000 is emptied with 1000 in
    // debit, and the same total goes in credit to profit and loss.
    for (const bool ricavo : {true, false}) {
      auto barra = InterazioneAttiva().ApriAvanzamento({QStringLiteral("Scrittura EPILOGO"), 0});
      if (barra) barra->ImpostaTesto(ricavo ? QStringLiteral("Calcolo dei ricavi") : QStringLiteral("Calcolo dei costi"));
      double somma = 0;
      bool letto = false;
      for (const ContoTotale& t : piano.conti) {
        const double saldo = ricavo ? t.avere - t.dare : t.dare - t.avere;
        if (saldo <= 0) continue;
        letto = true;
        if (!piano.DaChiudere(t.conto)) continue;
        somma += saldo;
        if (ricavo)
          scrivi(t.conto, QStringLiteral("epilogo in P.P."), saldo, 0);
        else
          scrivi(t.conto, QStringLiteral("epilogo in P.P."), 0, saldo);
      }
      // A year without revenues, or without costs, gets no total line for that side.
      if (!letto) continue;
      if (ricavo)
        scrivi(*pp, QStringLiteral("totale ricavi"), 0, somma);
      else
        scrivi(*pp, QStringLiteral("totale costi"), somma, 0);
    }
    risultato.nreg = nuovoNumero(dm, anno);
    ScriviRigaChiusura scriviRisultato(dm.Conn(), risultato, valuta);
    const QString descr = QStringLiteral("risultato economico esercizio");
    if (ricavi >= costi) {
      // A plain return counts as a normal end for inTransazione, so the transfer is still
      // confirmed; the second registration has no lines and is not reported.
      if (Centesimi(ricavi - costi) == 0) return;
      // With revenues of 1000 and costs of 800, profit and loss stands at 200 in credit; 200 in
      // debit empties it and the profit account takes 200 in credit.
      scriviRisultato(*pp, descr, ricavi - costi, 0);
      scriviRisultato(*utile, descr, 0, ricavi - costi);
    } else {
      scriviRisultato(*perdita, descr, costi - ricavi, 0);
      scriviRisultato(*pp, descr, 0, costi - ricavi);
    }
  });
  if (esito.ok) {
    aggiungiSeScritta(esito, epilogo);
    aggiungiSeScritta(esito, risultato);
  }
  return esito;
}

// Finds the rows whose period runs past 31 December and works out the part that belongs to the
// days after it. It writes nothing, and discarded rows are described in `scartate` if the caller
// passes a list.
QList<RigaRisconto> RigheRisconti(TDM& dm, int anno, bool perConto, QStringList* scartate) {
  const QDate fine(anno, 12, 31);
  const bool protocollo =
      dm.ReadStringIniFile("Conti", "Protocollo_Automatico", "N").trimmed().compare("S", Qt::CaseInsensitive) == 0;
  // The registration and row numbers at the end make the order fixed even when dates and protocol
  // are equal. The text is made of literals, so it can be joined to the query.
  const QString ordine = QString(perConto ? "R.CONTOSOTTOCONTO, " : "") +
                         (protocollo ? "R.DATA, R.NPROT" : "R.DATA, R.NFATTTEMP, R.IVAREG") + ", R.NREG, R.NRIGA";
  // There is no lower limit on the registration date, so a row of an earlier year is included as
  // long as its period ends after this one. The customer or supplier name is taken from any row of
  // the same invoice that has it.
  QSqlQuery q = ApriContabile(
      dm.Conn(),
      "SELECT R.NREG, R.NRIGA, R.DATA, R.CONTOSOTTOCONTO, R.CONTO, R.SOTTOCONTO, R.PARTITARIO, R.DARE, "
      "R.AVERE, R.DATAINIZIO, R.DATAFINE, R.DFATT, R.NFATT, R.VALUTA, "
      "(SELECT FIRST 1 X.RAGSOC FROM REGISTRAZIONI X WHERE X.NREG = R.NREG AND X.DFATT = R.DFATT "
      " AND X.NFATT = R.NFATT AND COALESCE(TRIM(X.RAGSOC), '') <> ''), "
      "(SELECT FIRST 1 P.DESCR FROM PDC P WHERE P.CSP = R.CONTOSOTTOCONTO) "
      "FROM REGISTRAZIONI R WHERE R.DATAFINE > ? AND R.DATA <= ? ORDER BY " + ordine,
      {fine, fine});
  QList<RigaRisconto> righe;
  while (q.next()) {
    RigaRisconto r;
    r.nreg = q.value(0).toLongLong();
    r.nriga = q.value(1).toInt();
    r.data = q.value(2).toDate();
    r.csp = testo(q.value(3));
    r.conto = testo(q.value(4));
    r.sottoconto = testo(q.value(5));
    r.partitario = testo(q.value(6));
    r.dare = q.value(7).toDouble();
    r.avere = q.value(8).toDouble();
    r.inizio = q.value(9).toDate();
    r.fine = q.value(10).toDate();
    r.dfatt = q.value(11).toDate();
    r.nfatt = testo(q.value(12));
    r.valuta = testo(q.value(13));
    r.ragsoc = testo(q.value(14));
    r.descrConto = testo(q.value(15));
    // Without a beginning, or ending before it, the row has no period to share.
    if (!r.inizio.isValid() || r.fine < r.inizio) {
      // Without a list the row is dropped silently.
      if (scartate)
        scartate->append(QStringLiteral("Registrazione n. %1 del %2, riga %3 (%4): periodo di competenza non valido.")
                             .arg(r.nreg)
                             .arg(formatoData(r.data))
                             .arg(r.nriga)
                             .arg(r.csp));
      continue;
    }
    // Counts from the day after 31 December to the end day included; the query admits later end
    // days only, so the difference is already positive.
    r.giorni = static_cast<int>(std::abs(fine.daysTo(r.fine)));
    const double durata = static_cast<double>(r.inizio.daysTo(r.fine) + 1);
    // The period counts both its ends. For 1 October 2023 to 31 March 2024 it is 183 days, 91 of
    // them after the year's end, so a debit of 1830 gives 910. A credit row gives a negative
    // share.
    r.quota = static_cast<double>(Util::InCentesimi((r.dare - r.avere) * r.giorni / durata)) / 100.0;
    righe.append(r);
  }
  return righe;
}

// Adds the shares up by account, then writes one registration for the positive sums and one for
// the negative ones, each in its own transaction.
EsitoAnnuale ScriviRisconti(TDM& dm, int anno, bool semplificata) {
  const QString valuta = ValutaAnno(anno);
  const QDate fine(anno, 12, 31);
  EsitoAnnuale esito;
  // The work table: one amount per account, in the order the accounts are met.
  QList<std::pair<ContoRiga, double>> perConto;
  // Maps an account code to its position in `perConto`, which keeps the order of first appearance;
  // elements are not removed, so the positions stay valid.
  QHash<QString, int> indice;
  try {
    for (const RigaRisconto& r : RigheRisconti(dm, anno, false, &esito.avvisi)) {
      const auto it = indice.constFind(r.csp);
      if (it != indice.cend()) {
        // Shares of opposite sign offset each other within an account: 910 and -300 leave 610,
        // which counts as positive.
        perConto[*it].second += r.quota;
      } else {
        indice.insert(r.csp, static_cast<int>(perConto.size()));
        perConto.append({ContoRiga{r.csp, r.conto, r.sottoconto, r.partitario}, r.quota});
      }
    }
  } catch (const ErroreDatabase& e) {
    return rifiuto(e.testo());
  }
  double attivi = 0, passivi = 0;
  for (const auto& [conto, importo] : perConto) {
    if (importo > 0) attivi += importo;
    if (importo < 0) passivi += -importo;
  }
  const std::optional<ContoRiga> ra = contoSpeciale(dm, "Risconti_Attivi");
  const std::optional<ContoRiga> rp = contoSpeciale(dm, "Risconti_Passivi");
  // An account is required just for the side that has an amount, and both are checked before the
  // first transaction so that a missing one leaves nothing written.
  if ((attivi != 0 && !ra) || (passivi != 0 && !rp)) {
    EsitoAnnuale e = rifiuto(QString::fromLatin1(MessaggioConfigurazioneConti));
    // The refusal is a new result, so the notes on discarded rows are carried over to reach the
    // user.
    e.avvisi = esito.avvisi;
    return e;
  }
  // Starts as a success: a year with nothing to defer ends well with no registrations.
  esito.ok = true;
  for (const bool attivo : {true, false}) {
    const double somma = attivo ? attivi : passivi;
    if (somma == 0) continue;
    // The ordinary form uses causale 97 on both sides; the simplified one writes the entry as an
    // invoice, with 1 for the positive side and 3 for the negative one.
    const int causale = semplificata ? (attivo ? 1 : 3) : 97;
    const QString descr = semplificata ? (attivo ? QStringLiteral("Fattura di vendita") : QStringLiteral("Fattura di acquisto"))
                                       : (attivo ? QStringLiteral("Risconti attivi") : QStringLiteral("Risconti passivi"));
    RegistrazioneScritta reg{0, fine, causale, {}};
    const bool scritta = inTransazione(dm, esito, [&] {
      reg.nreg = nuovoNumero(dm, anno);
      // These extra columns are handed to the writer itself, while `prima` below goes with a
      // single call, that of the opposite account.
      ScriviRigaChiusura scrivi(dm.Conn(), reg, valuta,
                                {{"LIBROIVA", dm.GetLibroIva(causale)},
                                 {"DFATT", fine},
                                 {"NFATT", QStringLiteral("SN")}});
      QVariantMap prima;
      if (semplificata)
        prima = {{"RAGSOC", attivo ? QStringLiteral("RISCONTI ATTIVI") : QStringLiteral("RISCONTI PASSIVI")},
                 {"FATTURA", QStringLiteral("S")},
                 {"TFATT", somma}};
      // The first line takes the whole sum, and the loop at the end divides it among the accounts
      // on the other side, so debit and credit are equal.
      if (attivo)
        scrivi(*ra, descr, somma, 0, prima);
      else
        scrivi(*rp, descr, 0, somma, prima);
      // The invoice row is written in the same transaction as the registration it refers to, with
      // the whole sum as taxable amount and no VAT.
      if (semplificata)
        EseguiContabile(dm.Conn(),
                        "INSERT INTO FATT (NREG, ANNOREG, CODIVA, VALUTA, IVA_PERC, IMPONIBILE, IVA, NONDED_PERC) "
                        "VALUES (?, ?, 'FCI', ?, 0, ?, 0, 0)",
                        {reg.nreg, QString::number(anno), valuta, somma});
      for (const auto& [conto, importo] : perConto) {
        // A sum of 610 on a cost account goes in credit here against 610 in debit on the deferral
        // account; negative sums are written with their sign turned.
        if (attivo && importo > 0) scrivi(conto, descr, 0, importo);
        if (!attivo && importo < 0) scrivi(conto, descr, -importo, 0);
      }
    });
    if (scritta)
      aggiungiSeScritta(esito, reg);
    else
      esito.ok = false;  // the other registration stays as written
  }
  return esito;
}

// Asks in a fixed order: confirmation, the option of the procedure, then whether to repeat one
// already done. Nothing is written before the last answer.
EsitoAnnuale EseguiProceduraAnnuale(TDM& dm, ProceduraAnnuale procedura, int anno,
                                    const RisposteAnnuali& risposte) {
  // A question without a function to answer it counts as a no, so a missing confirmation cancels
  // the procedure.
  auto chiedi = [](const std::function<bool(const QString&)>& f, const QString& t) { return f && f(t); };
  EsitoAnnuale annullata;
  annullata.annullata = true;
  const QString domanda = procedura == ProceduraAnnuale::Chiusura
                              ? QStringLiteral("Vuoi veramente eseguire la chiusura di esercizio?")
                          : procedura == ProceduraAnnuale::Epilogo
                              ? QStringLiteral("Vuoi veramente eseguire la scrittura di epilogo?")
                              : QStringLiteral("Vuoi veramente eseguire la scrittura dei risconti?");
  if (!chiedi(risposte.conferma, domanda)) return annullata;
  // One variable serves two meanings, reopening for the closing and simplified accounting for the
  // deferrals; the transfer to profit and loss has no second question.
  bool seconda = false;
  if (procedura == ProceduraAnnuale::Chiusura)
    seconda = chiedi(risposte.seconda, QStringLiteral("Vuoi eseguire anche la riapertura?"));
  else if (procedura == ProceduraAnnuale::Risconti)
    seconda = chiedi(risposte.seconda, QStringLiteral("Contabilità semplificata?"));
  try {
    const QString avviso = AvvisoRipetizione(dm, procedura, anno);
    if (!avviso.isEmpty() && !chiedi(risposte.ripeti, avviso)) {
      // The warning is returned as the error too, so a caller that cannot ask still learns why
      // nothing was done.
      annullata.errore = avviso;
      return annullata;
    }
  } catch (const ErroreDatabase& e) {
    return rifiuto(e.testo());
  }
  switch (procedura) {
    case ProceduraAnnuale::Chiusura: return ChiusuraRiaperturaConti(dm, anno, seconda);
    case ProceduraAnnuale::Epilogo: return ScrittureEpilogo(dm, anno);
    case ProceduraAnnuale::Risconti: return ScriviRisconti(dm, anno, seconda);
  }
  // Reached just by a value outside the three procedures.
  return annullata;
}

namespace {

void stampaJson(const QJsonObject& j) {
  // One compact line on standard output, flushed at once; notes and usage messages go to standard
  // error, so the output can be read as JSON.
  std::printf("%s\n", QJsonDocument(j).toJson(QJsonDocument::Compact).constData());
  std::fflush(stdout);
}

void errore(const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); }

}  // namespace

// Returns 0 when the procedure succeeds, 1 when it fails or is cancelled, and 2 for a wrong
// command line, which is found before the folder is opened.
int EseguiChiusuraDaRiga(const QStringList& argomenti) {
  QStringList posizionali;
  QString anno;
  bool riapertura = false, semplificata = false, ripeti = false;
  for (int i = 0; i < argomenti.size(); ++i) {
    const QString& a = argomenti[i];
    if (a == QLatin1String("--anno")) {
      if (i + 1 >= argomenti.size()) {
        errore("Manca il valore di --anno");
        return 2;
      }
      // The index moves past the value so that it is not taken as a positional argument; if the
      // option is repeated, the last value stands.
      anno = argomenti[++i];
    } else if (a == QLatin1String("--riapertura")) {
      riapertura = true;
    } else if (a == QLatin1String("--semplificata")) {
      semplificata = true;
    } else if (a == QLatin1String("--ripeti")) {
      ripeti = true;
    } else if (a.startsWith(QLatin1String("--"))) {
      errore("Opzione sconosciuta: " + a);
      return 2;
    } else {
      posizionali << a;
    }
  }
  const QHash<QString, ProceduraAnnuale> procedure{{"chiusura", ProceduraAnnuale::Chiusura},
                                                   {"epilogo", ProceduraAnnuale::Epilogo},
                                                   {"risconti", ProceduraAnnuale::Risconti}};
  PeriodoScelto periodo;
  // Needs exactly the folder and the procedure. Each option is refused with a procedure that does
  // not use it, which is what allows a single answer to stand for both further down.
  if (posizionali.size() != 2 || !procedure.contains(posizionali[1]) || !Periodo::DaArgomenti(anno, {}, &periodo) ||
      (riapertura && posizionali[1] != QLatin1String("chiusura")) ||
      (semplificata && posizionali[1] != QLatin1String("risconti"))) {
    errore("Uso: LudrafinRK --chiusura <cartella> chiusura|epilogo|risconti [--anno AAAA] "
           "[--riapertura] [--semplificata] [--ripeti]");
    return 2;
  }
  InterazioneSi io;
  // Messages from the interaction go to standard error as well, away from the JSON line.
  io.eco = [](const QString& t) { errore(t); };
  // Declared before the data module so that it is in force for its whole life and is removed after
  // it.
  const InterazioneTemporanea senzaSchermo(io);
  try {
    TDM dm(QDir(posizionali[0]).absolutePath());
    dm.AfterCreate();
    dm.Periodo = periodo;
    RisposteAnnuali r;
    // Giving the command is the confirmation, so this answer is fixed.
    r.conferma = [](const QString&) { return true; };
    r.seconda = [&](const QString&) { return riapertura || semplificata; };
    // Without --ripeti an earlier run makes the procedure stop, and its warning becomes the error
    // printed below.
    r.ripeti = [&](const QString&) { return ripeti; };
    const EsitoAnnuale e = EseguiProceduraAnnuale(dm, procedure.value(posizionali[1]), Periodo::Anno(periodo), r);
    // Printed before the outcome is tested, so discarded rows are known after a failure too.
    for (const QString& a : e.avvisi) errore(a);
    if (!e.ok) {
      stampaJson({{"errore", e.errore}});
      return 1;
    }
    stampaJson({{"registrazioni", RegistrazioniJson(e.registrazioni)}});
    return 0;
  } catch (const std::exception& ex) {
    stampaJson({{"errore", QString::fromUtf8(ex.what())}});
    return 1;
  }
}

}  // namespace orv::contabilita
