/*
 * Edits the causals of TUTTECAUSALI and their account lines in CAUSALE through two in-memory
 * lists. Carica fills the lists; the editing methods then work on memory alone and note the
 * MASTER_ID of stored rows that are removed. Salva turns that state into SQL, deleting by id,
 * inserting where the id is null and updating elsewhere, and then reloads. Lines are tied to their
 * causal by its number, not by its id, so renumbering or deleting a causal must touch both lists.
 * The constant tables at the end list document types and special accounts.
 */
#include "accounting/books/entry/Causali.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "accounting/core/ErroreDatabase.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

namespace {

// Blanks around a value are cut so that comparisons with "S", "A" or "T" also work on fixed-width
// columns, which Firebird pads.
QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// An unset flag counts as "N": NULL and "  " both give "N", while "s " gives "S". The tests on ro,
// iva and tipomov rely on this upper-case form.
QString flag(const QVariant& v) { return testo(v).isEmpty() ? QStringLiteral("N") : testo(v).toUpper(); }
// The way back to the database: a blank text is bound as NULL, so a line's side without an account
// is stored as no value, and " ab " becomes "AB".
QVariant oNullo(const QString& t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed().toUpper()); }

const QString kSolaLettura = QStringLiteral("Causale di sola lettura: non si può modificare né cancellare.");

}  // namespace

// Drops unsaved edits, pending deletions included: ids left in those lists would be deleted by the
// next Salva.
void EditoreCausali::Carica() {
  causali_.clear();
  righe_.clear();
  causaliTolte_.clear();
  righeTolte_.clear();
  modificato_ = false;
  QSqlQuery q = ApriContabile(dm_.Conn(),
                              "SELECT MASTER_ID, CAUSALE, DESCR, IVA, SOSPESA, TIPOMOV, SEMPLIFICATA, "
                              "REVERSE, LIBROIVA, SEGNO, TIPODOCPA, R_O FROM TUTTECAUSALI ORDER BY CAUSALE");
  while (q.next()) {
    CausaleContabile c;
    c.masterId = q.value(0);
    // Both numbers start equal; Modifica later changes causale and leaves numeroLetto as read.
    c.causale = c.numeroLetto = q.value(1).toInt();
    c.descr = testo(q.value(2));
    c.iva = flag(q.value(3));
    c.sospesa = flag(q.value(4));
    c.tipomov = flag(q.value(5));
    c.semplificata = flag(q.value(6));
    c.reverse = flag(q.value(7));
    // NULL is kept apart from 0, since toInt() alone would give 0 for both; Salva binds the null
    // back unchanged.
    c.libroIva = q.value(8).isNull() ? QVariant() : QVariant(q.value(8).toInt());
    c.segno = q.value(9).isNull() ? QVariant() : QVariant(q.value(9).toInt());
    c.tipoDocPa = testo(q.value(10));
    c.ro = flag(q.value(11));
    causali_ << c;
  }
  QSqlQuery r = ApriContabile(dm_.Conn(), "SELECT MASTER_ID, CAUSALE, DARE, AVERE, FLAG FROM CAUSALE ORDER BY MASTER_ID");
  while (r.next())
    righe_ << RigaCausale{r.value(0), r.value(1).toInt(), testo(r.value(2)), testo(r.value(3)), testo(r.value(4))};
}

QList<int> EditoreCausali::RigheDi(int causale) const {
  QList<int> indici;
  for (int i = 0; i < righe_.size(); ++i)
    if (righe_[i].causale == causale) indici << i;
  return indici;
}

// With -1 as tranne no entry is left out, as a new causal needs; Modifica passes the entry's own
// index, so that keeping its number is no clash.
bool EditoreCausali::numeroUsato(int causale, int tranne) const {
  for (int i = 0; i < causali_.size(); ++i)
    if (i != tranne && causali_[i].causale == causale) return true;
  return false;
}

std::optional<QString> EditoreCausali::Aggiungi(const CausaleContabile& c) {
  if (c.causale < 0 || c.causale > 99) return QStringLiteral("Il numero della causale va da 0 a 99.");
  if (numeroUsato(c.causale, -1)) return QStringLiteral("Causale già presente.");
  CausaleContabile n = c;
  // The caller may pass a copy of a stored causal: clearing the id makes Salva insert a new row
  // instead of updating the one copied.
  n.masterId = QVariant();
  n.numeroLetto = c.causale;
  // An "S" copied from a read-only causal would make Salva skip the new one.
  n.ro = "N";
  causali_ << n;
  // Repeats the ORDER BY of Carica. Entries move, so an index held from before the call may now
  // mean another causal.
  std::sort(causali_.begin(), causali_.end(),
            [](const CausaleContabile& a, const CausaleContabile& b) { return a.causale < b.causale; });
  modificato_ = true;
  return std::nullopt;
}

std::optional<QString> EditoreCausali::Modifica(int indice, const CausaleContabile& c) {
  if (indice < 0 || indice >= causali_.size()) return QStringLiteral("Causale non trovata.");
  CausaleContabile& v = causali_[indice];
  if (v.ro == QLatin1String("S")) return kSolaLettura;
  if (c.causale < 0 || c.causale > 99) return QStringLiteral("Il numero della causale va da 0 a 99.");
  if (numeroUsato(c.causale, indice)) return QStringLiteral("Causale già presente.");
  // These are taken before v = c overwrites them: the old number finds the lines, while the id and
  // the number read belong to the stored row, whatever c carries.
  const int vecchio = v.causale;
  const QVariant id = v.masterId;
  const int letto = v.numeroLetto;
  v = c;
  v.masterId = id;
  v.numeroLetto = letto;
  v.ro = "N";
  // The lines follow their causal's number.
  for (RigaCausale& r : righe_)
    if (r.causale == vecchio) r.causale = c.causale;
  // The list is not sorted again, so indice still names this causal; one renumbered from 20 to 5
  // keeps its place until Carica.
  modificato_ = true;
  return std::nullopt;
}

std::optional<QString> EditoreCausali::Cancella(int indice) {
  if (indice < 0 || indice >= causali_.size()) return QStringLiteral("Causale non trovata.");
  if (causali_[indice].ro == QLatin1String("S")) return kSolaLettura;
  const int numero = causali_[indice].causale;
  // A causal added since the last load has no row in the table, so removing it from the list is
  // enough.
  if (!causali_[indice].masterId.isNull()) causaliTolte_ << causali_[indice].masterId;
  causali_.removeAt(indice);
  // Goes from the end because CancellaRiga moves later lines down. Going upward with matches at 3
  // and 4, removing 3 would bring the second match to 3 while the loop went on to 4.
  for (int i = static_cast<int>(righe_.size()) - 1; i >= 0; --i)
    if (righe_[i].causale == numero) CancellaRiga(i);
  modificato_ = true;
  return std::nullopt;
}

// One failed condition is enough: causal 50 with iva, sospesa and tipomov at "N" qualifies, with
// tipomov "C" it does not, and number 0 is out whatever its flags. The comparisons are
// case-sensitive and expect the upper-case flags Carica produces.
bool EditoreCausali::DettaglioDisponibile(const CausaleContabile& c) {
  return c.causale > 0 && c.iva != QLatin1String("S") && c.sospesa != QLatin1String("S") &&
         c.tipomov != QLatin1String("A") && c.tipomov != QLatin1String("C");
}

// Does not check that the causal exists or passes DettaglioDisponibile; that is up to the caller.
// The null id makes Salva insert the line.
int EditoreCausali::AggiungiRiga(int causale) {
  righe_ << RigaCausale{QVariant(), causale, {}, {}, "+"};
  modificato_ = true;
  return static_cast<int>(righe_.size()) - 1;
}

// Takes an index into righe_, not a position in the result of RigheDi. An index out of range is
// ignored and leaves modificato_ as it was.
void EditoreCausali::CancellaRiga(int riga) {
  if (riga < 0 || riga >= righe_.size()) return;
  if (!righe_[riga].masterId.isNull()) righeTolte_ << righe_[riga].masterId;
  righe_.removeAt(riga);
  modificato_ = true;
}

// Whatever is not "T" falls back to "+": " t " gives "T", while "x" or an empty text gives "+".
void EditoreCausali::ImpostaFlag(int riga, const QString& f) {
  if (riga < 0 || riga >= righe_.size()) return;
  righe_[riga].flag = f.trimmed().toUpper() == QLatin1String("T") ? "T" : "+";
  modificato_ = true;
}

// An empty text, unlike nullopt, is a choice and clears both sides. With dare true and "ab1", a
// line holding "C2" in avere ends with "AB1" in dare and an empty avere.
void EditoreCausali::ScegliConto(int riga, bool dare, const std::optional<QString>& csp) {
  if (!csp || riga < 0 || riga >= righe_.size()) return;
  RigaCausale& r = righe_[riga];
  (dare ? r.dare : r.avere) = csp->trimmed().toUpper();
  (dare ? r.avere : r.dare).clear();
  modificato_ = true;
}

// A failed query yields an empty description instead of an exception, so showing a line does not
// depend on the lookup.
QString EditoreCausali::Descrizione(const QString& csp) const {
  if (csp.trimmed().isEmpty()) return {};
  try {
    return testo(ValoreContabile(dm_.Conn(), "SELECT DESCR FROM PDC WHERE CSP = ?", {csp.trimmed()}));
  } catch (const ErroreDatabase&) {
    return {};
  }
}

// The lists are only read until the commit succeeds, so after a refusal the pending edits and
// deletions are still there for another try.
std::optional<QString> EditoreCausali::Salva() {
  QSqlDatabase db = dm_.Conn();
  TransazioneFb transazione(db);
  if (!transazione.aperta()) return transazione.errore();
  try {
    for (const QVariant& id : righeTolte_) EseguiContabile(db, "DELETE FROM CAUSALE WHERE MASTER_ID = ?", {id});
    for (const RigaCausale& r : righe_) {
      // The values follow the placeholders of both statements; the UPDATE has a fifth one, the id,
      // appended at the end.
      const QVariantList valori{r.causale, oNullo(r.dare), oNullo(r.avere), r.flag};
      if (r.masterId.isNull())
        EseguiContabile(db, "INSERT INTO CAUSALE (MASTER_ID, CAUSALE, DARE, AVERE, FLAG) "
                            "VALUES (GEN_ID(GEN_MASTER_ID, 1), ?, ?, ?, ?)",
                        valori);
      else
        EseguiContabile(db, "UPDATE CAUSALE SET CAUSALE = ?, DARE = ?, AVERE = ?, FLAG = ? WHERE MASTER_ID = ?",
                        valori + QVariantList{r.masterId});
    }
    // Deletions precede the inserts, so a number freed by one causal can go to a new one in the
    // same save without both rows being in the table together.
    for (const QVariant& id : causaliTolte_) EseguiContabile(db, "DELETE FROM TUTTECAUSALI WHERE MASTER_ID = ?", {id});
    for (const CausaleContabile& c : causali_) {
      if (c.ro == QLatin1String("S")) continue;  // never changed here
      // left(4) keeps the code of a TipiDocumentoPA entry: "TD04 - Nota di credito" is stored as
      // "TD04", an empty text as NULL.
      const QVariantList valori{c.causale, c.descr.trimmed(), c.iva, c.sospesa, c.tipomov, c.semplificata,
                                c.reverse, c.libroIva, c.segno, oNullo(c.tipoDocPa.left(4))};
      if (c.masterId.isNull())
        EseguiContabile(db, "INSERT INTO TUTTECAUSALI (CAUSALE, DESCR, IVA, SOSPESA, TIPOMOV, SEMPLIFICATA, "
                            "REVERSE, LIBROIVA, SEGNO, TIPODOCPA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        valori);
      else
        EseguiContabile(db, "UPDATE TUTTECAUSALI SET CAUSALE = ?, DESCR = ?, IVA = ?, SOSPESA = ?, TIPOMOV = ?, "
                            "SEMPLIFICATA = ?, REVERSE = ?, LIBROIVA = ?, SEGNO = ?, TIPODOCPA = ? WHERE MASTER_ID = ?",
                        valori + QVariantList{c.masterId});
    }
    // A failed commit is thrown so that it leaves by the same way as a failed statement: rollback,
    // then the reason returned.
    if (QString motivo; !transazione.conferma(&motivo)) throw ErroreDatabase(motivo);
  } catch (const ErroreDatabase& e) {
    transazione.annulla();
    return e.testo();
  }
  // Gives the new rows their ids and empties the deletion lists. Without it a second Salva would
  // find null ids and insert the same rows again.
  Carica();
  return std::nullopt;
}

// The first four characters of an entry are the code Salva stores, so a new entry must begin with
// them. The two adjacent literals of TD20 form a single entry; a comma between them would split
// it.
const QStringList& TipiDocumentoPA() {
  static const QStringList tipi{
      "TD01 - Fattura",
      "TD02 - Acconto / anticipo su fattura",
      "TD03 - Acconto / anticipo su parcella",
      "TD04 - Nota di credito",
      "TD05 - Nota di debito",
      "TD06 - Parcella",
      "TD07 - Fattura semplificata (obsoleto)",
      "TD08 - Nota di credito semplificata (obsoleto)",
      "TD10 - Fattura di acquisto intracomunitario beni (obsoleto)",
      "TD11 - Fattura di acquisto intracomunitario servizi (obsoleto)",
      "TD16 - Integrazione fattura reverse charge interno",
      "TD17 - Integrazione/autofattura per acquisto servizi dall'estero",
      "TD18 - Integrazione per acquisto di beni intracomunitari",
      "TD19 - Integrazione/autofattura per acquisto di beni ex art.17 c.2 DPR 633/72",
      "TD20 - Autofattura per regolarizzazione e integrazione delle fatture (ex art.6 c.8 d.lgs. 471/97  o  "
      "art.46 c.5 D.L. 331/93)",
      "TD21 - Autofattura per splafonamento",
      "TD22 - Estrazione beni da Deposito IVA",
      "TD23 - Estrazione beni da Deposito IVA con versamento dell'IVA",
      "TD24 - Fattura differita di cui all'art. 21, comma 4, lett. a)",
      "TD25 - Fattura differita di cui all'art. 21, comma 4, terzo periodo lett. b)",
      "TD26 - Cessione di beni ammortizzabili e per passaggi interni (ex art.36 DPR 633/72)",
      "TD27 - Fattura per autoconsumo o per cessioni gratuite senza rivalsa"};
  return tipi;
}

// Built at the first call and then shared, so the reference stays good for later callers. Entries
// of one gruppo stand together and repeat its text exactly, blanks included.
const QList<ContoSpeciale>& ContiSpeciali() {
  static const QList<ContoSpeciale> conti{
      {" Conti di VENDITA ", "Crediti V/CLIENTI", "Conti", "Crediti_Clienti"},
      {" Conti di VENDITA ", "IVA C/VENDITA", "Conti", "Iva_Vendite"},
      {" Conti di VENDITA ", "CORRISPETTIVI", "Conti", "Corrispettivi"},
      {" Conti di VENDITA ", "IVA ESIG. DIFF.", "Conti", "Iva_Differita"},
      {" Conti di VENDITA ", "RIMBORSI SPESE VENDITA", "Conti", "Rimborsi_Spese_Vendita"},
      {" Conti di VENDITA ", "SPESE DOC. VENDITA", "Conti", "Spese_Documentate_Vendita"},
      {" Conti di ACQUISTO ", "Debiti V/FORNITORI", "Conti", "Debiti_Fornitori"},
      {" Conti di ACQUISTO ", "IVA C/ACQUISTO", "Conti", "Iva_Acquisti"},
      {" Conti di ACQUISTO ", "RIMBORSI SPESE ACQUISTI", "Conti", "Rimborsi_Spese_Acquisti"},
      {" Conti di ACQUISTO ", "SPESE DOC. ACQUISTI", "Conti", "Spese_Documentate_Acquisti"},
      {" Erario ", "ERARIO C/IVA", "Conti", "Erario_IVA"},
      {" Erario ", "RITENUTA SUBITA", "Conti", "Ritenuta_Subita"},
      {" Erario ", "RITENUTA DA VERSARE", "Conti", "Ritenuta_Da_Versare"},
      {" Conti di CHIUSURA E APERTURA ", "STATO PATRIMONIALE INIZIALE", "Conti", "Stato_Patrimoniale_Iniziale"},
      {" Conti di CHIUSURA E APERTURA ", "STATO PATRIMONIALE FINALE", "Conti", "Stato_Patrimoniale_Finale"},
      {" Conti di CHIUSURA E APERTURA ", "PROFITTI E PERDITE", "Conti", "Profitti_Perdite"},
      {" Conti di CHIUSURA E APERTURA ", "UTILE D'ESERCIZIO", "Conti", "Utile"},
      {" Conti di CHIUSURA E APERTURA ", "PERDITA D'ESERCIZIO", "Conti", "Perdita"},
      {" Conti di pagamento  ", "CASSA", "Conti", "Cassa"},
      {" Conti di pagamento  ", "EFFETTI ATTIVI", "Conti", "Effetti_Attivi"},
      {" Conti di pagamento  ", "BANCA DEFAULT", "Conti", "Banca_Default"},
      {" Insoluti ", "EFFETTI INSOLUTI", "Conti", "Effetti_Insoluti"},
      {" Insoluti ", "SPESE PER INSOLUTI", "Conti", "Spese_Per_Insoluti"},
      {" Insoluti ", "RIMBORSO SPESE INSOLUTI", "Conti", "Rimborso_Spese_Insoluti"},
      {" Conti di ASSESTAMENTO ", "RISCONTI ATTIVI", "Conti", "Risconti_Attivi"},
      {" Conti di ASSESTAMENTO ", "RISCONTI PASSIVI", "Conti", "Risconti_Passivi"},
      {" Conti TRANSITORI reverse charge ", "Patrimoniale TRANSITORIO", "Conti", "Patrimoniale_Transitorio"},
      {" Conti TRANSITORI reverse charge ", "Economico TRANSITORIO", "Conti", "Economico_Transitorio"},
  };
  return conti;
}

}  // namespace orv::contabilita
