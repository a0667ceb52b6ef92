// The list panel's maintenance commands: articles, SIGLE and whole lists deleted, Metel brands
// stopped. Each command's writes go in one transaction; the partitions' indexes and trigger are
// off only around the deletes and back on however the command ends.
#include <QSqlQuery>

#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "pricelist/data/ElencoListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {

namespace {

// Not plain ASCII, so CancellaArticoli reads it through QString::fromUtf8 before adding it to the
// question.
constexpr char kIrreversibile[] = "L'operazione è irreversibile.";

// The partitions' indexes and trigger off for a scope; on again when it ends, whatever the way.
class IndiciSpenti {
 public:
  // Switching off reports no progress; only switching back on in the destructor is given the bar.
  // The bar is held as a bare pointer, so it must outlive this object: cancella opens it in the
  // outer scope for that reason.
  IndiciSpenti(TDMPexoral& dm, const QString& prefisso, Avanzamento* barra)
      : dm_(dm), prefisso_(prefisso), barra_(barra) {
    dm_.AttivaDisattivaIndiciTriggerListino(prefisso_, false, nullptr);
  }
  ~IndiciSpenti() { dm_.AttivaDisattivaIndiciTriggerListino(prefisso_, true, barra_); }
  // A copy would switch the indexes on again at the end of its own life, possibly while the
  // deletes are still running.
  IndiciSpenti(const IndiciSpenti&) = delete;
  IndiciSpenti& operator=(const IndiciSpenti&) = delete;

 private:
  TDMPexoral& dm_;
  QString prefisso_;
  Avanzamento* barra_;
};

}  // namespace

// Turns the position of a panel command into the operation code that CancellaArticoli and cancella
// switch on: tag 1 gives 6 (by date), tag 5 gives 4 (whole list). A tag outside 0..6 gives 0,
// which CancellaArticoli refuses in its default case.
int ElencoListini::TipoCancellazione(int tag) {
  static constexpr int tipi[] = {1, 6, 7, 2, 3, 4, 8};
  return tag >= 0 && tag < 7 ? tipi[tag] : 0;
}

bool ElencoListini::chiedi(const QString& testo) {
  return dm_.interazione().Messaggio(testo, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante;
}

// List numbers found for one SIGLA, offered as choices for operations 7 and 8. They are read from
// the one partition GetNomeTabella picks for the sigla. An unknown group, a missing table or a
// failed query gives an empty list, and null numbers are left out.
QStringList ElencoListini::NumeriListino(const QString& gruppo, const QString& sigla) {
  QStringList numeri;
  const QString g = listino::NormalizzaGruppo(gruppo);
  const QString tabella = g.isEmpty() ? QString() : GetNomeTabella(g, sigla);
  if (tabella.isEmpty()) return numeri;
  QSqlQuery q(dm_.Connessione());
  q.setForwardOnly(true);
  if (ApriControllato(q, QStringLiteral("Select distinct NLISTINO from %1 where SIGLA=?").arg(tabella),
                      {sigla}))
    while (q.next())
      if (!q.value(0).isNull()) numeri << q.value(0).toString();
  return numeri;
}

// Gathers what the operation needs from the user, then hands over to cancella, which does the
// writing. False with an empty errore_ means the user gave up or the code is unknown; a failure of
// the deletes leaves its text there, and CancellaPerSigla relies on that difference to decide
// whether to show a message.
bool ElencoListini::CancellaArticoli(int tipo, const QString& sigla, const QString& gruppo,
                                     bool chiediconferma, int* cancellati) {
  if (cancellati) *cancellati = 0;
  errore_.clear();
  QString prima;
  switch (tipo) {
    case 1:
      prima = QStringLiteral("Si cancellare gli articoli \"%1\" dal listino selezionato?").arg(sigla);
      break;
    case 2: prima = QStringLiteral("Si cancellare gli articoli dal listino selezionato?"); break;
    case 3:
      prima = QStringLiteral("Si cancellare gli articoli e disattivare la sigla \"%1\" dal listino "
                             "selezionato?")
                  .arg(sigla);
      break;
    case 4: prima = QStringLiteral("Si eliminare definitivamente il listino selezionato?"); break;
    case 6:
    case 7:
    case 8: break;
    default: return false;
  }
  // The extra operand of the delete: a date for 6, a list number for 7 and 8, unset for the
  // others.
  QVariant valore;
  if (tipo == 6) {
    if (!dm_.ChiediRoba(QStringLiteral("Seleziona data"), QStringLiteral("Data"), 1,
                        QDate(2010, 1, 1), valore) ||
        !valore.toDate().isValid())
      return false;
    // Reduced to a plain date, so that ULTAGGIORNAMENTO is compared with a day and not with
    // whatever type the dialog returned.
    valore = valore.toDate();
  } else if (tipo == 7 || tipo == 8) {
    const QStringList numeri = NumeriListino(gruppo, sigla);
    if (!dm_.ChiediRoba(tipo == 7 ? QStringLiteral("Seleziona nr. listino")
                                  : QStringLiteral("Listino da mantenere:"),
                        QStringLiteral("Listino"), 3, numeri, valore))
      return false;
    valore = valore.toString();
  }
  // Only 1 to 4 ask for confirmation, and only when the caller wants it. For 6, 7 and 8 the dialog
  // above is the point where the user can stop, and `chiediconferma` has no effect on it.
  if (tipo <= 4 && chiediconferma &&
      !chiedi(prima + '\r' + gruppo + '\r' + QString::fromUtf8(kIrreversibile)))
    return false;
  return cancella(tipo, sigla, gruppo, valore, cancellati);
}

// Runs the deletes in one transaction with the partitions' indexes off. The group is normalised
// first, because the table names and the upper(...) comparisons below are built on that form.
bool ElencoListini::cancella(int tipo, const QString& sigla, const QString& gruppoDato,
                             const QVariant& valore, int* cancellati) {
  const QString gruppo = listino::NormalizzaGruppo(gruppoDato, &errore_);
  if (gruppo.isEmpty()) return false;
  const QString prefisso = listino::PrefissoGruppo(gruppo);
  RichiestaAvanzamento richiesta;
  richiesta.titolo = QStringLiteral("Cancellazione...");
  richiesta.massimo = 27;
  const std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(richiesta);
  if (!dm_.CreaTabellaListino(prefisso)) {
    errore_ = dm_.UltimoErrore();
    return false;
  }
  // Rows deleted so far; esegui adds to it after each statement.
  int totale = 0;
  {
    // Declared before the transaction, so it is destroyed after it: on every exit, early returns
    // included, the transaction ends first and the indexes come back on afterwards. Swapping the
    // two declarations would reverse that.
    const IndiciSpenti spenti(dm_, prefisso, barra.get());
    if (barra) barra->Avanza();
    QSqlDatabase db = dm_.Connessione();
    TransazioneFb transazione(db);
    if (!transazione.aperta()) {
      errore_ = transazione.errore();
      return false;
    }
    // Binds the values in order, runs one statement and adds its rows to `totale`. On failure it
    // leaves the engine's text in errore_ and returns false, which stops the steps that follow.
    auto esegui = [&](const QString& sql, const QVariantList& valori) {
      QSqlQuery q(db);
      if (!q.prepare(sql)) {
        errore_ = TestoErrore(q.lastError());
        return false;
      }
      for (const QVariant& v : valori) q.addBindValue(v);
      if (!q.exec()) {
        errore_ = TestoErrore(q.lastError());
        return false;
      }
      // numRowsAffected gives -1 when the count cannot be told; taken as 0 so it does not lower
      // the total.
      totale += std::max(0, q.numRowsAffected());
      return true;
    };
    bool ok = true;
    const QString tabella = GetNomeTabella(gruppo, sigla);
    switch (tipo) {
      case 1:
      case 3: ok = esegui(QStringLiteral("Delete from %1 where SIGLA=?").arg(tabella), {sigla}); break;
      case 2:
      case 4:
        // These two ignore the sigla and empty every partition. The inner break leaves only the
        // loop, with `ok` already false, so the first refusal stops the remaining letters.
        for (const QString& l : listino::Lettere()) {
          if (!(ok = esegui(QStringLiteral("Delete from %1_%2").arg(prefisso, l), {}))) break;
          if (barra) barra->Avanza();
        }
        break;
      case 6:
        // The chosen day is included: with 1 January 2010, a row updated that same day goes too. A
        // row with a null date does not satisfy the comparison and stays.
        ok = esegui(QStringLiteral("Delete from %1 where SIGLA=? and ULTAGGIORNAMENTO<=?").arg(tabella),
                    {sigla, valore});
        break;
      case 7:
        // Rows with a null list number do not match here and stay, unlike in operation 8.
        ok = esegui(QStringLiteral("Delete from %1 where SIGLA=? and NLISTINO=?").arg(tabella),
                    {sigla, valore});
        break;
      case 8:
        // A row without a list number is not of the list kept.
        ok = esegui(QStringLiteral("Delete from %1 where SIGLA=? and coalesce(NLISTINO,'')<>?").arg(tabella),
                    {sigla, valore});
        break;
      default: ok = false;
    }
    // The registry deletes below also go through esegui and would swell the count. With 120
    // articles, one ELENCOLIS row and one AZIENDEMETEL row `totale` reaches 122; putting this
    // value back reports 120.
    const int articoli = totale;
    // The registry follows in the same transaction.
    if (ok && tipo == 3) {
      ok = esegui(QStringLiteral("Delete from ELENCOLIS where SIGLA=? and upper(GRUPPO)=?"),
                  {sigla, gruppo});
      if (ok && gruppo == QLatin1String(listino::Metel))
        ok = esegui(QStringLiteral("Delete from AZIENDEMETEL where SIGLA=?"), {sigla});
    }
    // A whole list also takes its registry rows, discount rules and configuration rows with it.
    // Each pair names a table and the column holding the group, compared in upper case with the
    // normalised name.
    if (ok && tipo == 4)
      for (const auto& [tabellaDi, colonna] :
           {std::pair{"ELENCOLIS", "GRUPPO"}, std::pair{"SCHEDESCONTO", "LISTINO"},
            std::pair{"CONFIG_D", "GRUPPO_CFG_D"}, std::pair{"CONFIG_T", "GRUPPO_CFG"}})
        if (!(ok = esegui(QStringLiteral("Delete from %1 where upper(%2)=?").arg(tabellaDi, colonna),
                          {gruppo})))
          break;
    totale = articoli;
    if (!ok) {
      transazione.annulla();
      return false;
    }
    if (QString motivo; !transazione.conferma(&motivo)) {
      errore_ = motivo;
      return false;
    }
  }
  if (cancellati) *cancellati = totale;
  // Dropping the tables waits until the transaction is confirmed and the indexes are back on,
  // since both work on those tables. The page showing the group is closed first. The rows are
  // already gone by then, so a refused drop does not change the result and only leaves its text in
  // errore_.
  if (tipo == 4) {
    if (ChiudiPagina) ChiudiPagina(gruppo);
    if (!dm_.DropTabellaListino(prefisso)) errore_ = dm_.UltimoErrore();
  }
  if (barra) barra->Chiudi();
  return true;
}

// Runs a panel command on the current row of TLis. Sigla and group are copied before anything is
// deleted, because the row they come from may disappear.
bool ElencoListini::CancellaPerSigla(int tag, int* cancellati) {
  if (!TLis.Active() || TLis.IsEmpty()) return false;
  const QString s = Sigla(), g = Gruppo();
  if (s.isEmpty() || g.isEmpty()) return false;
  const int tipo = TipoCancellazione(tag);
  bool fatto = false;
  {
    const Attesa attesa(dm_.interazione());
    fatto = CancellaArticoli(tipo, s, g, true, cancellati);
  }
  // The database row is already deleted, so removing the current row is enough to bring TLis in
  // line. A whole list can cover many rows, hence the full reload for operation 4.
  if (fatto && tipo == 3) TLis.Delete();
  if (tipo == 4) CaricaElenco();
  if (!fatto && !errore_.isEmpty()) dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("OK"));
  return fatto;
}

// Stops one brand without touching its articles: the ELENCOLIS row goes, while the AZIENDEMETEL
// row stays with ATTIVATA at 0. Operation 3 of cancella deletes both the articles and the brand
// row instead.
bool ElencoListini::DisattivaSigla() {
  const QString s = Sigla(), g = Gruppo();
  if (s.isEmpty()) return false;
  if (!chiedi(QStringLiteral("Il listino relativo alla sigla selezionata (%1) non sarà più gestito.\r"
                             "Si desidera procedere con la disattivazione?")
                  .arg(s)))
    return false;
  const Attesa attesa(dm_.interazione());
  QSqlDatabase db = dm_.Connessione();
  TransazioneFb transazione(db);
  // The chain stops at the first failure, so the confirmation is reached only when both writes
  // went through.
  const bool ok =
      transazione.aperta() &&
      EseguiControllato(db, QStringLiteral("Delete from ELENCOLIS where SIGLA=? and GRUPPO=?"), {s, g},
                        &errore_) &&
      EseguiControllato(db, QStringLiteral("Update AZIENDEMETEL set ATTIVATA=0 where SIGLA=?"), {s},
                        &errore_) &&
      transazione.conferma(&errore_);
  if (!ok) {
    // When the transaction did not open, no statement has run to fill errore_, so the text comes
    // from the transaction.
    if (errore_.isEmpty()) errore_ = transazione.errore();
    dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("OK"));
    return false;
  }
  TLis.Delete();
  return true;
}

// Same two writes as DisattivaSigla, for every brand of the Metel group at once; the articles stay
// in the partitions. `disattivate` receives the number of ELENCOLIS rows removed.
bool ElencoListini::DisattivaTutte(int* disattivate) {
  if (disattivate) *disattivate = 0;
  if (!chiedi(QStringLiteral("Questa procedura disattiva sulla macchina tutti i listini METEL "
                             "installati.\rSi desidera proseguire?")))
    return false;
  QSqlDatabase db = dm_.Connessione();
  TransazioneFb transazione(db);
  QSqlQuery q(db);
  bool ok = transazione.aperta() &&
            q.exec(QStringLiteral("Delete from ELENCOLIS where GRUPPO='LISTINI_METEL'"));
  if (ok && disattivate) *disattivate = std::max(0, q.numRowsAffected());
  // The query has an error of its own only if the transaction opened and it was run; otherwise the
  // transaction's text is taken below.
  if (!ok && transazione.aperta()) errore_ = TestoErrore(q.lastError());
  ok = ok && EseguiControllato(db, QStringLiteral("Update AZIENDEMETEL set ATTIVATA=0"), {}, &errore_) &&
       transazione.conferma(&errore_);
  if (!ok) {
    if (errore_.isEmpty()) errore_ = transazione.errore();
    dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("OK"));
    return false;
  }
  // Many rows may have gone, so the list is read again instead of removing them one by one.
  CaricaElenco();
  return true;
}

}  // namespace orv
