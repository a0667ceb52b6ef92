/*
 * Moves a root job and its whole tree to another customer or final customer, then on request the
 * documents tied to it. Refusals and questions come first, and nothing is written until the chosen
 * address row has been resolved to a subject. The writes run in two separate transactions: the
 * jobs, then, after a further question, the documents. The result follows that split: eseguito is
 * set once the jobs are committed, so a later refusal or failure on the documents leaves it true.
 */
#include "jobs/CambioIntestatario.h"

#include <QSqlDatabase>

#include "core/datamodule/TDM_RK.h"
#include "jobs/QueryDati.h"
#include "platform/Interazione.h"

namespace orv {

// The change is made on a tree from its root, so a sub-job is refused; an id of 0 or less stands
// for a job that is not stored.
bool CambioIntestatarioPossibile(qint64 id, int livello) { return id > 0 && livello == 0; }

EsitoCambioIntestatario CambiaIntestatarioCommessa(TDM_RK& dm, qint64 commessa, int tipo,
                                                  const std::function<bool()>& conferma,
                                                  const std::function<qint64()>& scegli) {
  EsitoCambioIntestatario e;
  const QSqlDatabase& db = dm.Connessione;
  Interazione& io = dm.interazione();
  if (tipo != 1 && tipo != 2) {
    e.motivo = QStringLiteral("Tipo di cambio non valido.");
    return e;
  }
  // These literals are what gets pasted into the SQL as column names, which is why tipo is checked
  // first; ids and codes are bound as values.
  const char* campoSoggetto = tipo == 1 ? "COMMITTENTE" : "CLIENTEFINALE";
  const char* campoIndirizzo = tipo == 1 ? "INDIRIZZOCOMMITTENTE" : "INDIRIZZOCLIENTE";
  qint64 vecchioSoggetto = 0, vecchioIndirizzo = 0;
  int livello = -1;
  QString resa, cons, imba;
  {
    QueryDati q(db,
                QStringLiteral("select LIVELLO, %1, %2, RESA, CONS, IMBA from CANTIERI where ID = ?")
                    .arg(QLatin1String(campoSoggetto), QLatin1String(campoIndirizzo)),
                {commessa});
    if (q.next()) {
      livello = q.value(0).toInt();
      vecchioSoggetto = q.value(1).toLongLong();
      vecchioIndirizzo = q.value(2).toLongLong();
      resa = q.value(3).toString().trimmed();
      cons = q.value(4).toString().trimmed();
      imba = q.value(5).toString().trimmed();
    }
  }
  // A livello still at -1 means the select found no row. The id is then passed as 0, so a job that
  // does not exist is refused like an unsaved one.
  if (!CambioIntestatarioPossibile(livello < 0 ? 0 : commessa, livello)) {
    e.motivo = QStringLiteral("Il cambio è possibile solo su una commessa principale salvata.");
    return e;
  }
  // 1-2.
  const QString cosa = tipo == 1 ? QStringLiteral("COMMITTENTE") : QStringLiteral("CLIENTE FINALE");
  if (io.Messaggio(QStringLiteral("Il cambio di ") + cosa +
                       QStringLiteral(
                           " è una procedura irreversibile.\rQuesta operazione risulta "
                           "estremamente rischiosa e cambierà le impostazioni anche a tutte le "
                           "sottocommesse.\rProprio per questo motivo è necessario confermare "
                           "tramite inserimento di utente e password generici:\rSi è certi di "
                           "voler procedere?"),
                   TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante) {
    e.motivo = QStringLiteral("Cambio annullato.");
    return e;
  }
  // An empty callback is tested before the call, which would otherwise throw; no callback counts
  // as not confirmed.
  if (!conferma || !conferma()) {
    e.motivo = QStringLiteral("Utente e password di conferma non accettati.");
    return e;
  }
  // 4.
  const qint64 nuovo = scegli ? scegli() : 0;
  // A nonzero IDPADRE names the subject the address row belongs to; zero or null means the row is
  // itself the subject. Row 57 with IDPADRE 12 gives 12, row 12 without a parent gives 12. A row
  // that is not found leaves 0, which ends the run below.
  qint64 soggetto = 0;
  if (nuovo > 0) {
    QueryDati q(db, "select IDPADRE from SOGGETTI where PROGRESSIVO = ?", {nuovo});
    if (q.next()) soggetto = q.value(0).toLongLong() != 0 ? q.value(0).toLongLong() : nuovo;
  }
  if (soggetto == 0) {
    e.motivo = QStringLiteral("Nessun soggetto scelto.");
    return e;
  }
  // 5. The job tree as a whole or not at all.
  const QString j = QString::number(commessa);
  // Exact code or code plus a dot: for job 12 the values are "12" and "12.%", which take in 12.40
  // but not 120. The same pair later selects the documents by COMMESSA.
  const QVariantList albero = {j, j + QStringLiteral(".%")};
  const QString doveAlbero = QStringLiteral("(CODICECOMPLETO2 = ? or CODICECOMPLETO2 like ?)");
  try {
    InTransazione(db, [&] {
      QueryDati q(db, QStringLiteral("select ID from CANTIERI where ") + doveAlbero +
                          QStringLiteral(" order by ID"),
                  albero);
      while (q.next()) e.commesse << q.value(0).toLongLong();
      // Values bind by position: the new one for the set clause, then the two of the tree
      // condition.
      EseguiDati(db,
                 QStringLiteral("update CANTIERI set %1 = ? where ").arg(QLatin1String(campoIndirizzo)) +
                     doveAlbero,
                 QVariantList{nuovo} + albero);
      EseguiDati(db,
                 QStringLiteral("update CANTIERI set %1 = ? where ").arg(QLatin1String(campoSoggetto)) +
                     doveAlbero,
                 QVariantList{soggetto} + albero);
    });
  } catch (const ErroreDati& x) {
    // The ids were gathered inside the block that has just been rolled back, so they must not be
    // reported as changed.
    e.commesse.clear();
    e.motivo = x.testo();
    io.Messaggio(x.testo(), TMErrore, QStringLiteral("Ok"));
    return e;
  }
  e.eseguito = true;
  // 7-8.
  if (io.Messaggio(QStringLiteral("Si desidera procedere con l'adeguamento in cascata dei "
                                  "documenti associati alla commessa?"),
                   TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return e;
  try {
    bool inviati = false;
    {
      QueryDati q(db,
                  "select first 1 1 from DOCT where (COMMESSA = ? or COMMESSA like ?) and "
                  "FEL_SERIALE > 0",
                  albero);
      inviati = q.next();
    }
    if (inviati) {
      io.Messaggio(QStringLiteral("Sono associati alla commessa documenti inviati/ricevuti da "
                                  "fatturazione elettronica.Per questo motivo è ALTAMENTE "
                                  "SCONSIGLIATO procedere."),
                   TMAvviso, QStringLiteral("Ok"));
      if (io.Messaggio(QStringLiteral("Si è ASSOLUTAMENTE CERTI di procedere comunque?"),
                       TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
        return e;
    }
    // 9. Holder (or goods destination) the old subject or its old address row; a type with a
    // job kind other than invoicing; never "FAT".
    const QString campoDoc = tipo == 1 ? QStringLiteral("FILIDESTDOC") : QStringLiteral("FILIDESTMERCE");
    QList<qint64> documenti;
    {
      // The ids are collected before the loop starts, because the loop changes the holder this
      // query filters on. A document type without a TIPODOCEM row gives null, which coalesce turns
      // into an empty text, so its documents are left out.
      QueryDati q(db,
                  QStringLiteral("select T.PROGRESSIVO from DOCT T left join TIPODOCEM D on "
                                 "T.TIPODOC = D.CODICE where (T.COMMESSA = ? or T.COMMESSA like "
                                 "?) and (T.%1 = ? or T.%1 = ?) and "
                                 "trim(coalesce(D.TIPOSUCOMMESSA, '')) not in ('', "
                                 "'FATTURAZIONE') and T.TIPODOC <> 'FAT' order by T.PROGRESSIVO")
                      .arg(campoDoc),
                  albero + QVariantList{vecchioIndirizzo, vecchioSoggetto});
      while (q.next()) documenti << q.value(0).toLongLong();
    }
    // 10.
    RichiestaAvanzamento richiesta;
    richiesta.titolo = QStringLiteral("Elaborazione documenti...");
    richiesta.massimo = documenti.size();
    const std::unique_ptr<Avanzamento> barra = io.ApriAvanzamento(richiesta);
    // One transaction for the whole list: an error on one document undoes those already moved, but
    // not the jobs.
    InTransazione(db, [&] {
      for (qint64 d : documenti) {
        // The chosen address row is passed here, not its subject. RESA, CONS and IMBA are those
        // read from the root job and are the same for every document.
        dm.CambiaIntestatarioDocumento(tipo, vecchioSoggetto, nuovo, d, resa, cons, imba,
                                       QString(), QString(), QString());
        if (barra) barra->Avanza();
      }
    });
    if (barra) barra->Chiudi();
    // Filled after the commit, so on an error the list stays empty while motivo holds the text.
    e.documenti = documenti;
  } catch (const ErroreDati& x) {
    e.motivo = x.testo();
    io.Messaggio(x.testo(), TMErrore, QStringLiteral("Ok"));
  }
  return e;
}

}  // namespace orv
