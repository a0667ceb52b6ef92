// Deleting a stored document with everything hanging from it, in one transaction, and the rule
// of the deadlines that may go.
#include <QSqlError>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Query.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/lifecycle/CollegamentiDocumenti.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

// Anything paid, even less than a euro, or any payment row keeps a deadline: deleting it would
// lose the payment.
bool CicloDocumento::CancellaScadenze(const QString& dove, qint64 id, bool soloSeCancellabili) {
  // `dove` goes into the SQL text as a column name and cannot be bound, so it must be a fixed name
  // from the code, as PROGRESSIVO and RIFDOC are here; only the id is a parameter.
  const QSqlDatabase db = dm_.Connessione;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // Counts the deadlines that must stay, not those that may go, so one failing condition on one
  // row is enough to block. A TOTPAGATO of 0.004 still passes as zero, while 0.40 keeps the
  // deadline.
  if (!q.prepare("select count(*) from SCADENZE S where S." + dove +
                 "=? and not (S.STATOPAG='N' and coalesce(trim(S.PAGCONRIBA), '') in ('R', 'B', "
                 "'D', 'S', 'N', '') and coalesce(S.SOLLECITO, 0)=0 and coalesce(S.ACCORPA, "
                 "0)=0 and abs(coalesce(S.TOTPAGATO, 0))<0.005 and S.FISSATA='N' and not exists "
                 "(select 1 from PAGRISC P where P.RIFSCADENZE=S.PROGRESSIVO))"))
    return false;
  q.bindValue(0, id);
  // A failed read gives the same false as a deadline that must stay, so on an error nothing is
  // deleted.
  if (!q.exec() || !q.next()) return false;
  // No matching deadline also counts 0, so a document without deadlines passes the check.
  const bool cancellabili = q.value(0).toInt() == 0;
  q.finish();
  // With soloSeCancellabili the answer is the check itself and nothing is written. Without it, a
  // deadline that must stay ends here with false, and only a count of 0 reaches the delete.
  if (soloSeCancellabili || !cancellabili) return soloSeCancellabili && cancellabili;
  return EseguiControllato(db, "Delete from SCADENZE where " + dove + "=?", {id});
}

bool CicloDocumento::CancellaScadenzaSingola(qint64 id_scadenza, bool valuta_solo_se_cancellabile) {
  return CancellaScadenze(QStringLiteral("PROGRESSIVO"), id_scadenza, valuta_solo_se_cancellabile);
}

// All or nothing for the document: with three instalments of which one has a PAGRISC row, the
// count is 1 and none of the three is deleted.
bool CicloDocumento::CancellaScadenzeDocumento(qint64 id_documento,
                                               bool valuta_solo_se_cancellabili) {
  return CancellaScadenze(QStringLiteral("RIFDOC"), id_documento, valuta_solo_se_cancellabili);
}

bool CicloDocumento::CancellaDocumento(qint64 p, bool chiedi, QString* errore) {
  QSqlDatabase db = dm_.Connessione;
  Interazione& io = interazione(nullptr);
  // Every refusal leaves through here: the text goes to `errore` when the caller gave one, and to
  // the screen only when `mostra` is true.
  const auto rifiuta = [&](const QString& testo, bool mostra) {
    if (mostra) io.Messaggio(testo, TMAvviso, QStringLiteral("Ok"));
    if (errore) *errore = testo;
    return false;
  };
  // 1-2.
  QueryDataSet doc(db);
  doc.SetSQL(QStringLiteral("select * from DOCT where PROGRESSIVO=:P0"));
  doc.SetParametro("P0", p);
  if (!doc.Open()) return rifiuta(doc.UltimoErrore(), false);
  if (doc.RecordCount() == 0) return rifiuta(QStringLiteral("Documento %1 non trovato.").arg(p), false);
  // Kept in a variable because the credit check on the holder runs after the head has been
  // deleted.
  const qint64 titolare = doc.Value("FILIDESTDOC").toLongLong();
  const QString f = doc.Value("TIPODOC_FLAG").toString().trimmed();
  // 1 for the VEN and RVE flags, 2 for ACQ and RAC, 0 for the others; 0 skips both first-note
  // calls below, and REGPN "N" forces it.
  int tipo = (f == "VEN" || f == "RVE") ? 1 : (f == "ACQ" || f == "RAC") ? 2 : 0;
  if (doc.Value("REGPN").toString().trimmed() == QLatin1String("N")) tipo = 0;
  const bool scadenze = doc.Value("CREASCAD").toString().trimmed() == QLatin1String("S");
  // 3.
  try {
    // Asked before the question and outside the transaction, with `true` as fourth argument; the
    // same call with `false` comes later inside it. A result other than 0 refuses in both places.
    if (tipo != 0 && dm_.OperazioneSuPN(tipo, doc, 2, true, 0) != 0)
      return rifiuta(QStringLiteral("Impossibile cancellare il documento. \rSono presenti "
                                    "registrazioni in PN che NON possono essere "
                                    "cancellate/ricreate in automatico perché già "
                                    "validate/contabilizzate.\rPer poter cancellare il documento "
                                    "è necessario agire manualmente sulla PN."),
                     true);
  } catch (const ErroreDati& x) {
    return rifiuta(x.testo(), false);
  }
  // 4.
  if (scadenze && !CancellaScadenzeDocumento(p, true))
    return rifiuta(QStringLiteral("Impossibile cancellare il documento. \rSono presenti scadenze "
                                  "che NON possono essere cancellate/ricreate in automatico "
                                  "perché già pagate/incassate/presentate.\rPer poter cancellare "
                                  "il documento è necessario agire manualmente sullo "
                                  "scadenzario."),
                   true);
  // 5. "No" deletes nothing and says so.
  if (chiedi && io.Messaggio(QStringLiteral("Si è certi di voler cancellare il documento "
                                            "selezionato?\rAttenzione, la cancellazione è "
                                            "definitiva."),
                             TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return rifiuta(QStringLiteral("Cancellazione annullata."), false);
  // 7-9. All of it, or nothing.
  TransazioneFb transazione(db);
  QString e;
  bool ok = true;
  try {
    if (tipo != 0 && dm_.OperazioneSuPN(tipo, doc, 2, false, 0) != 0) {
      ok = false;
      e = QStringLiteral("Scritture di PN non cancellate.");
    }
  } catch (const ErroreDati& x) {
    ok = false;
    e = x.testo();
  }
  // The deadlines are counted again before the delete, so a payment recorded while the question
  // was on screen makes this fail and the whole deletion is rolled back.
  if (ok && scadenze && !CancellaScadenzeDocumento(p, false)) {
    ok = false;
    e = QStringLiteral("Scadenze non cancellate.");
  }
  // 6. Out of the links of the documents it came from.
  ok = ok && RimuoviCollegamentiDocumenti(db, doc.Value("TIPODOC").toString().trimmed() + "_" +
                                                  QString::number(p),
                                          0, &e);
  // The rows tied to the head by RIFTESTA go before the head itself. The && chain stops at the
  // first failure, so `e` keeps that reason and the commit is reached only when every delete
  // succeeded.
  ok = ok && EseguiControllato(db, QStringLiteral("Delete from DOCPA where RIFTESTA=?"), {p}, &e) &&
       EseguiControllato(db, QStringLiteral("Delete from DOCD where RIFTESTA=?"), {p}, &e) &&
       EseguiControllato(db, QStringLiteral("Delete from DOCT where PROGRESSIVO=?"), {p}, &e) &&
       transazione.conferma(&e);
  // A refused commit also lands here, with its reason in `e`.
  if (!ok) {
    transazione.annulla();
    return rifiuta(e, false);
  }
  // 10.
  try {
    // Runs after the commit, so an error here can no longer undo the deletion and the result stays
    // true.
    if (titolare > 0) dm_.FuoriPlafond(titolare);
  } catch (const ErroreDati&) {
    // The letter-of-intent service is optional here: the deletion stands.
  }
  return true;
}

}  // namespace orv
