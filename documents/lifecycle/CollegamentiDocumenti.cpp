/*
 * Keeps the links from a document to those made from it, in DEST_TESTA: a row per origin, whose
 * DESTINAZIONE_T lists entries of type, underscore and id, each closed by a bar, as in
 * "FT_12|BO_7|". Adding and removing both read the row under lock, change the list in memory and
 * write the whole text back in one transaction. Adding retries with a fresh transaction when
 * refused, while removing tries once and reports the failure. A list left empty loses its row, and
 * the next addition inserts it again. Extraction only reads, turning such a text into ids and, on
 * request, descriptions.
 */
#include "documents/lifecycle/CollegamentiDocumenti.h"

#include <QSqlQuery>
#include <QThread>

#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {

namespace {

// The closing bar leaves an empty last piece, which is dropped: "FT_12|BO_7|" gives two entries,
// and an empty text gives none.
QStringList Voci(const QString& testo) {
  QStringList voci;
  for (const QString& pezzo : testo.split(u'|'))
    if (!pezzo.trimmed().isEmpty()) voci << pezzo.trimmed();
  return voci;
}

// The bar after the last entry too is needed: the removal searches for the entry followed by a bar
// and would miss a last one without it.
QString Testo(const QStringList& voci) {
  QString t;
  for (const QString& v : voci) t += v + u'|';
  return t;
}

bool Fallisce(QString* errore, const QString& testo) {
  if (errore) *errore = testo;
  return false;
}

// One try of the locked read-modify-write; false with the engine's reason when it is refused
// (another desk holding or having just changed the row included).
bool AggiungiUnaVolta(const QSqlDatabase& db, qint64 origine, const QString& voce,
                      QString& motivo) {
  // TransazioneFb takes a connection it can change; a copy of QSqlDatabase still refers to the
  // same connection.
  QSqlDatabase c = db;
  TransazioneFb transazione(c);
  if (!transazione.aperta()) {
    motivo = transazione.errore();
    return false;
  }
  const auto annulla = [&transazione] {
    transazione.annulla();
    return false;
  };
  QSqlQuery q(c);
  // WITH LOCK holds the row until the transaction ends, so two desks adding to the same origin
  // cannot overwrite each other's entry.
  if (!ApriControllato(q,
                       QStringLiteral("SELECT DESTINAZIONE_T FROM DEST_TESTA WHERE ORIGINE_T = ? "
                                      "WITH LOCK"),
                       {origine}, &motivo))
    return annulla();
  // Decides between UPDATE and INSERT; the text alone would not do, since a row with a null list
  // also reads as empty.
  const bool esiste = q.next();
  const QString attuale = esiste ? q.value(0).toString() : QString();
  q.finish();
  QStringList voci = Voci(attuale);
  // An entry already present is not written twice; the transaction still closes with a commit and
  // the call succeeds.
  if (!voci.contains(voce)) {
    voci << voce;
    const bool ok =
        esiste ? EseguiControllato(c,
                                   QStringLiteral("UPDATE DEST_TESTA SET DESTINAZIONE_T = ? WHERE "
                                                  "ORIGINE_T = ?"),
                                   {Testo(voci), origine}, &motivo)
               : EseguiControllato(c,
                                   QStringLiteral("INSERT INTO DEST_TESTA (ORIGINE_T, "
                                                  "DESTINAZIONE_T) VALUES (?, ?)"),
                                   {origine, Testo(voci)}, &motivo);
    if (!ok) return annulla();
  }
  return transazione.conferma(&motivo);
}

}  // namespace

bool AggiungiDestinazione(const QSqlDatabase& db, qint64 origine, qint64 destinazione,
                          const QString& destinazione_tipo, QString* errore) {
  const QString voce = destinazione_tipo.trimmed() + u'_' + QString::number(destinazione);
  QString motivo;
  // A desk that met another's lock or change reads the row again; a refusal that stays is
  // reported.
  for (int tentativo = 0; tentativo < 20; ++tentativo) {
    if (AggiungiUnaVolta(db, origine, voce, motivo)) return true;
    // The wait grows from 20 to 210 ms, so twenty refusals block the calling thread for about 2.3
    // seconds. Any failure is retried, not only a lock, and the last reason is the one reported.
    QThread::msleep(20 + 10 * tentativo);
  }
  return Fallisce(errore, motivo);
}

void EstraiDestinazione(const QSqlDatabase& db, const QString& stringa_origine,
                        QStringList& destinazione, QStringList* listadoc) {
  destinazione.clear();
  for (const QString& pezzo : stringa_origine.split(u'|')) {
    const QStringList parti = pezzo.split(u'_');
    // The empty piece after the last bar has a single part and is skipped; "FT_12" gives "12".
    if (parti.size() >= 2) destinazione << parti.at(1);
  }
  // `listadoc` gets one text per id in the same order, so the two lists can be matched by index.
  if (!listadoc) return;
  listadoc->clear();
  for (const QString& id : destinazione) {
    bool ok = false;
    // An id that is not a whole number is looked up as 0. When no document is found the text is
    // still added, with only the id filled in.
    const qint64 progressivo = id.trimmed().toLongLong(&ok);
    QSqlQuery q(db);
    QString descr, numero, data;
    if (ApriControllato(q,
                        QStringLiteral("SELECT E.DESCRIZIONE, T.NUMERAZIONE, T.DATAEMISS FROM "
                                       "DOCT T LEFT JOIN TIPODOCEM E ON E.CODICE = T.TIPODOC "
                                       "WHERE T.PROGRESSIVO = ?"),
                        {ok ? progressivo : 0}) &&
        q.next()) {
      descr = q.value(0).toString().trimmed();
      numero = q.value(1).toString().trimmed();
      data = q.value(2).isNull() ? QString() : formatoData(q.value(2).toDate());
    }
    *listadoc << descr + QStringLiteral(" nr. ") + numero + QStringLiteral(" del ") + data +
                     QStringLiteral(" (") + id + u')';
  }
}

bool RimuoviCollegamentiDocumenti(const QSqlDatabase& db, const QString& estrai, qint64 dadove,
                                  QString* errore) {
  QSqlDatabase c = db;
  TransazioneFb transazione(c);
  const auto annulla = [&](const QString& motivo) {
    transazione.annulla();
    return Fallisce(errore, motivo);
  };
  QString motivo;
  QSqlQuery q(c);
  // The bar closes the search, so "FT_12" does not match "FT_123|". The underscore is escaped
  // below because LIKE would take it for any character.
  const QString cerca = QStringLiteral("%") + estrai + QStringLiteral("|%");
  // A positive `dadove` limits the removal to that origin; otherwise every origin listing the
  // entry is changed, as the deletion of a document needs.
  const bool letta =
      dadove > 0
          ? ApriControllato(q,
                            QStringLiteral("SELECT ORIGINE_T, DESTINAZIONE_T FROM DEST_TESTA "
                                           "WHERE DESTINAZIONE_T LIKE ? ESCAPE '\\' AND "
                                           "ORIGINE_T = ? WITH LOCK"),
                            {QString(cerca).replace(QStringLiteral("_"), QStringLiteral("\\_")),
                             dadove},
                            &motivo)
          : ApriControllato(q,
                            QStringLiteral("SELECT ORIGINE_T, DESTINAZIONE_T FROM DEST_TESTA "
                                           "WHERE DESTINAZIONE_T LIKE ? ESCAPE '\\' WITH LOCK"),
                            {QString(cerca).replace(QStringLiteral("_"), QStringLiteral("\\_"))},
                            &motivo);
  if (!letta) return annulla(motivo);
  QList<QPair<qint64, QString>> righe;
  while (q.next()) righe << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
  // The rows are all in memory by now, so the query can be closed before the updates use the same
  // connection.
  q.finish();
  for (const auto& [origine, testo] : righe) {
    QStringList voci = Voci(testo);
    // LIKE may also bring in a longer entry ending the same way, such as "XFT_12"; this exact
    // comparison leaves it in place.
    voci.removeAll(estrai.trimmed());
    if (!EseguiControllato(c,
                           QStringLiteral("UPDATE DEST_TESTA SET DESTINAZIONE_T = ? WHERE "
                                          "ORIGINE_T = ?"),
                           {Testo(voci), origine}, &motivo))
      return annulla(motivo);
  }
  // A row whose only entry was "FT_12|" is now empty and goes; the statement covers the whole
  // table, not just the rows changed above.
  if (!EseguiControllato(c,
                         QStringLiteral("DELETE FROM DEST_TESTA WHERE DESTINAZIONE_T IS NULL OR "
                                        "DESTINAZIONE_T = ''"),
                         {}, &motivo))
    return annulla(motivo);
  if (!transazione.conferma(&motivo)) return annulla(motivo);
  return true;
}

}  // namespace orv
