/*
 * Loads and stores fixed assets, their movements and the chart accounts linked to them. Reads run
 * their query directly and return plain lists, while each write passes its SQL to inTransazione,
 * which commits it or rolls it back and hands the message to the caller. In saves of assets and
 * movements an identifier of zero or less means a new row, anything above an update. The asset
 * categories are not a table of their own: they are chart rows found through parent accounts named
 * in the ini settings, and saving them changes only their three linked accounts.
 */
#include "accounting/books/assets/AnagraficaCespiti.h"

#include <QSqlQuery>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

namespace {

// An invalid variant becomes a null of type double, so an amount left out is bound as NULL, while
// a real zero is stored as zero.
QVariant nulloSeVuoto(const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType::fromType<double>()); }

// Runs `lavoro` between opening and commit. The work reports failure by throwing ErroreDatabase,
// which rolls back, fills `errore` if given and returns false; any other exception type passes
// through to the caller.
template <typename F>
bool inTransazione(TDM& dm, QString* errore, F&& lavoro) {
  // Declared outside the try block so that the handler can still roll it back.
  TransazioneFb t(dm.Conn());
  try {
    if (!t.aperta()) throw ErroreDatabase(t.errore());
    lavoro();
    // A failed commit is turned into the same exception as a failed statement, so both take the
    // one rollback and message path.
    if (QString motivo; !t.conferma(&motivo)) throw ErroreDatabase(motivo);
    return true;
  } catch (const ErroreDatabase& e) {
    t.annulla();
    if (errore) *errore = e.testo();
  }
  return false;
}

}  // namespace

QList<SchedaCespite> ElencoCespiti(TDM& dm) {
  QSqlQuery q = ApriContabile(dm.Conn(),
                              "SELECT CODICE, DESCRIZIONE, CATEGORIA, PERIODI, ORDINARIO, ANTICIPATO, PRIMO_ANNO, "
                              "INDEDUCIBILE, AMMORTAMENTO_IN_CONTO, SOSPENDI_CALCOLO, VALORE_CONTABILE, "
                              "FONDO_AMMORTAMENTI, RESIDUO, IMPORTO_CESSIONE, MINUS_PLUSVALENZA FROM CESPITI "
                              "ORDER BY CODICE");
  QList<SchedaCespite> l;
  while (q.next()) {
    SchedaCespite c;
    // Values are read by position, 0 to 14; a column added to or moved in the SELECT needs the
    // matching index changed here.
    c.CODICE = q.value(0).toLongLong();
    c.DESCRIZIONE = q.value(1).toString();
    c.CATEGORIA = q.value(2).toString().trimmed();
    c.PERIODI = q.value(3).toInt();
    c.ORDINARIO = q.value(4).toDouble();
    c.ANTICIPATO = q.value(5).toDouble();
    c.PRIMO_ANNO = q.value(6).toDouble();
    c.INDEDUCIBILE = q.value(7).toDouble();
    // Anything other than exactly "S", null included, becomes "N", so the flag holds one of two
    // values.
    c.AMMORTAMENTO_IN_CONTO = q.value(8).toString() == QLatin1String("S") ? "S" : "N";
    c.SOSPENDI_CALCOLO = q.value(9).toString() == QLatin1String("S") ? "S" : "N";
    // This and the next four amounts are only read: SalvaCespite does not write them back.
    c.VALORE_CONTABILE = q.value(10).toDouble();
    c.FONDO_AMMORTAMENTI = q.value(11).toDouble();
    c.RESIDUO = q.value(12).toDouble();
    c.IMPORTO_CESSIONE = q.value(13).toDouble();
    c.MINUS_PLUSVALENZA = q.value(14).toDouble();
    l.append(c);
  }
  return l;
}

bool SalvaCespite(TDM& dm, SchedaCespite& c, QString* errore) {
  // The work is done on a copy, and `c` receives the new code only after the commit. After a
  // failed insert it still has its old code, so saving again inserts instead of updating a row
  // that was never stored.
  SchedaCespite nuova = c;
  const bool ok = inTransazione(dm, errore, [&] {
    // Both statements list these nine values in the same order with CODICE last, so one list
    // serves both. Upper case is applied only to what is stored; the caller's record keeps the
    // text as typed.
    const QVariantList valori{nuova.DESCRIZIONE.toUpper(), nuova.CATEGORIA.toUpper(), nuova.PERIODI, nuova.ORDINARIO,
                              nuova.ANTICIPATO, nuova.PRIMO_ANNO, nuova.INDEDUCIBILE, nuova.AMMORTAMENTO_IN_CONTO,
                              nuova.SOSPENDI_CALCOLO};
    if (nuova.CODICE <= 0) {
      // The new code is obtained inside the transaction that inserts the row.
      nuova.CODICE = NuovoCodiceCespite(dm);
      EseguiContabile(dm.Conn(),
                      "INSERT INTO CESPITI (DESCRIZIONE, CATEGORIA, PERIODI, ORDINARIO, ANTICIPATO, PRIMO_ANNO, "
                      "INDEDUCIBILE, AMMORTAMENTO_IN_CONTO, SOSPENDI_CALCOLO, CODICE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      valori + QVariantList{nuova.CODICE});
    } else {
      EseguiContabile(dm.Conn(),
                      "UPDATE CESPITI SET DESCRIZIONE = ?, CATEGORIA = ?, PERIODI = ?, ORDINARIO = ?, ANTICIPATO = ?, "
                      "PRIMO_ANNO = ?, INDEDUCIBILE = ?, AMMORTAMENTO_IN_CONTO = ?, SOSPENDI_CALCOLO = ? WHERE CODICE = ?",
                      valori + QVariantList{nuova.CODICE});
    }
  });
  if (ok) c = nuova;
  return ok;
}

bool EliminaCespite(TDM& dm, qint64 codice, QString* errore) {
  return inTransazione(dm, errore, [&] { EseguiContabile(dm.Conn(), "DELETE FROM CESPITI WHERE CODICE = ?", {codice}); });
}

// MASTER_ID is not among the inserted columns, so the database has to supply it; `m` is const and
// the caller does not get the new key back.
bool SalvaMovimento(TDM& dm, const MovimentoCespite& m, QString* errore) {
  return inTransazione(dm, errore, [&] {
    // The last five values are optional and may be stored as NULL; the first five are bound as
    // they are.
    const QVariantList valori{m.cespite, m.data, m.descrizione, m.tipo, m.importo, nulloSeVuoto(m.ammortamento),
                              nulloSeVuoto(m.periodi), nulloSeVuoto(m.ammInd), nulloSeVuoto(m.quotaInd),
                              nulloSeVuoto(m.costoStorico)};
    if (m.masterId <= 0)
      EseguiContabile(dm.Conn(),
                      "INSERT INTO MOVIMENTI_CESPITI (CESPITE_ID, DATA, DESCRIZIONE, TIPO, IMPORTO, AMMORTAMENTO, "
                      "PERIODI, AMM_IND, QUOTA_IND, COSTO_STORICO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      valori);
    else
      EseguiContabile(dm.Conn(),
                      "UPDATE MOVIMENTI_CESPITI SET CESPITE_ID = ?, DATA = ?, DESCRIZIONE = ?, TIPO = ?, IMPORTO = ?, "
                      "AMMORTAMENTO = ?, PERIODI = ?, AMM_IND = ?, QUOTA_IND = ?, COSTO_STORICO = ? WHERE MASTER_ID = ?",
                      valori + QVariantList{m.masterId});
  });
}

bool EliminaMovimento(TDM& dm, qint64 masterId, QString* errore) {
  return inTransazione(dm, errore,
                       [&] { EseguiContabile(dm.Conn(), "DELETE FROM MOVIMENTI_CESPITI WHERE MASTER_ID = ?", {masterId}); });
}

// The digit that opens each text equals its position in the list, so the order must be kept. The
// list is built once and the returned reference stays valid for the run of the program.
const QStringList& TipiMovimento() {
  static const QStringList t{"0 - Acquisto / Incremento", "1 - Ammortamento", "2 - Decremento / Svalutazione",
                             "3 - Plusvalenza / Minusvalenza", "4 - Cessione", "5 - Chiusura cespite"};
  return t;
}

QList<CategoriaCespite> CategorieCespiti(TDM& dm) {
  QVariantList padri;
  for (const char* k : {"Immateriali", "Materiali", "Finanziari"}) {
    // A missing or blank setting is left out, so it adds no empty account to the search.
    const QString v = dm.ReadStringIniFile("Cespiti", QString::fromLatin1(k), QString()).trimmed();
    if (!v.isEmpty()) padri << v;
  }
  QList<CategoriaCespite> l;
  // Without this exit the query would contain "IN ()", which is not valid SQL.
  if (padri.isEmpty()) return l;
  QStringList segnaposto;
  // One placeholder per parent, so two accounts give "?, ?". Only question marks are joined into
  // the SQL text; the accounts themselves are bound.
  for (int i = 0; i < padri.size(); ++i) segnaposto << "?";
  // The condition on SOTTOCONTO drops the parent rows themselves and keeps the sub-accounts and
  // sub-ledgers below them.
  QSqlQuery q = ApriContabile(dm.Conn(),
                              "SELECT MASTER_ID, CONTO, CSP, DESCR, CONTO_AMMORTAMENTO, CONTO_FONDO_AMMORTAMENTO, "
                              "CONTO_FONDO_SVALUTAZIONE FROM PDC WHERE CONTO IN (" + segnaposto.join(", ") +
                                  ") AND COALESCE(TRIM(SOTTOCONTO), '') <> '' ORDER BY CSP",
                              padri);
  while (q.next())
    l.append({q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
              q.value(3).toString(), q.value(4).toString().trimmed(), q.value(5).toString().trimmed(),
              q.value(6).toString().trimmed()});
  return l;
}

bool SalvaCategorie(TDM& dm, const QList<CategoriaCespite>& categorie, QString* errore) {
  // All rows share one transaction: if the third update fails, the first two are undone as well.
  return inTransazione(dm, errore, [&] {
    for (const CategoriaCespite& c : categorie)
      EseguiContabile(dm.Conn(),
                      "UPDATE PDC SET CONTO_AMMORTAMENTO = ?, CONTO_FONDO_AMMORTAMENTO = ?, CONTO_FONDO_SVALUTAZIONE = ? "
                      "WHERE MASTER_ID = ?",
                      {c.CONTO_AMMORTAMENTO.toUpper(), c.CONTO_FONDO_AMMORTAMENTO.toUpper(),
                       c.CONTO_FONDO_SVALUTAZIONE.toUpper(), c.MASTER_ID});
  });
}

// Pairs a setting name with its caption. The first three names are the ones CategorieCespiti looks
// up in the "Cespiti" section, so renaming one here means renaming it there.
const QList<std::pair<QString, QString>>& ContiCespiti() {
  static const QList<std::pair<QString, QString>> c{{"Immateriali", "Conto cespiti IMMATERIALI"},
                                                    {"Materiali", "Conto cespiti MATERIALI"},
                                                    {"Finanziari", "Conto cespiti FINANZIARI"},
                                                    {"Minusvalenza", "Conto MINUSVALENZA"},
                                                    {"Plusvalenza", "Conto PLUSVALENZA"},
                                                    {"Amm_Ind", "Conto AMMORTAMENTO INDEUC."}};
  return c;
}

}  // namespace orv::contabilita
