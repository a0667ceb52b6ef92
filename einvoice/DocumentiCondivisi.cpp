/*
 * Guards the editing of documents with rows of DOCAPERTI and rewrites the party data copied into a
 * DOCT row. A caller takes the lock through TryLockDocumento before editing and gives it back
 * through the same method; it binds only callers who ask for it. CambiaIntestatarioDocumento does
 * not look at the lock: it reads the new party from SOGGETTI and writes its values in a single
 * update. Database errors become a result in the lock, but reach the caller from the change of
 * holder.
 */
#include "einvoice/DocumentiCondivisi.h"

#include <QDateTime>
#include <QSqlRecord>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "jobs/QueryDati.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"

namespace orv {

DocumentiCondivisi::DocumentiCondivisi(TDM_RK& dm) : dm_(dm) {}

// The same name must come out when a lock is taken and when it is given back, since the delete
// matches on it.
QString DocumentiCondivisi::UtenteCorrente() const {
  const QString utente = dm_.QUtente.value(QStringLiteral("UTENTE")).toString().trimmed();
  return utente.isEmpty() ? GetIdUtente() : utente;
}

bool DocumentiCondivisi::TryLockDocumento(qint64 doc, bool do_lock) {
  if (doc == 0) return true;  // a document not saved yet
  const QSqlDatabase& db = dm_.Connessione;
  const QString codice = QString::number(doc);
  const QString utente = UtenteCorrente();
  if (!do_lock) {
    try {
      EseguiDati(db, "delete from DOCAPERTI where CODICE = ? and UTENTE = ?", {codice, utente});
    } catch (const ErroreDati&) {
      // Giving back never fails for the caller: a row left behind is asked about next time.
    }
    return true;
  }
  try {
    QString chi;
    QDateTime quando;
    bool bloccato = false;
    {
      // A row counts as a lock whoever wrote it, the current user included, so one left by an
      // earlier session also leads to the question. With several rows the oldest is the one named.
      QueryDati q(db, "select UTENTE, QUANDO from DOCAPERTI where CODICE = ? order by QUANDO",
                  {codice});
      if (q.next()) {
        bloccato = true;
        chi = q.value(0).toString();
        quando = q.value(1).toDateTime();
      }
    }
    // Built before the question, so after a takeover QUANDO holds the moment of the attempt, not
    // of the answer.
    const QVariantList riga = {codice, utente, QDateTime::currentDateTime()};
    const QString inserisci =
        QStringLiteral("insert into DOCAPERTI (CODICE, UTENTE, QUANDO) values (?, ?, ?)");
    if (!bloccato) {
      EseguiDati(db, inserisci, riga);
      return true;
    }
    const int r = dm_.interazione().Messaggio(
        QStringLiteral("Documento bloccato da:\r") + chi + QStringLiteral(" dal: ") +
            formatoDataOra(quando) + QStringLiteral("\r") +
            QStringLiteral("Si desidera comunque sbloccare il documento?") +
            QStringLiteral("\r") +
            QStringLiteral("In tal caso sarà applicata solo l'ultima registrazione."),
        TMDomanda, QStringLiteral("Sì;No"));
    if (r != PrimoPulsante) return false;
    // Taken over whole or not at all: never a document left without its new lock.
    InTransazione(db, [&] {
      EseguiDati(db, "delete from DOCAPERTI where CODICE = ?", {codice});
      EseguiDati(db, inserisci, riga);
    });
    return true;
  } catch (const ErroreDati&) {
    return false;
  }
}

// Type 1 rewrites the holder together with the trade terms, type 2 only the goods destination.
// old_intestatario is not compared with the stored holder: it serves only the text added to the
// notes.
void DocumentiCondivisi::CambiaIntestatarioDocumento(
    int tipo, qint64 old_intestatario, qint64 new_intestatario, qint64 id_documento,
    const QString& resa, const QString& cons, const QString& imba, const QString& pag,
    const QString& banca, const QString& banca_interna) {
  if (tipo != 1 && tipo != 2) return;
  const QSqlDatabase& db = dm_.Connessione;
  QSqlRecord nuovo;
  {
    QueryDati q(db,
                "select PROGRESSIVO, IDPADRE, RAGSOC, INDIRIZZO, CAP, CITTA, PROV, NAZIONE, PIVA, "
                "CFISC, IDENTIFICATIVO, PARTITARIO, RESA, CONS, IMBA, PAG, BANCA, BANCA_INTERNA "
                "from SOGGETTI where PROGRESSIVO = ?",
                {new_intestatario});
    int righe = 0;
    while (q.next()) {
      if (righe++ == 0) {
        nuovo = q.query().record();
        for (int i = 0; i < nuovo.count(); ++i) nuovo.setValue(i, q.value(i));
      }
    }
    if (righe != 1) return;  // a missing new holder changes nothing
  }
  auto v = [&nuovo](const char* campo) { return nuovo.value(QLatin1String(campo)).toString(); };
  // A term given by the caller wins; an empty one comes from the new holder, so an empty pag takes
  // the PAG of the SOGGETTI row.
  auto oPropria = [&v](const QString& data, const char* campo) {
    return data.isEmpty() ? v(campo) : data;
  };
  // An extra address belongs to its customer: the document is made out to the main subject.
  const qint64 principale = nuovo.value("IDPADRE").toLongLong() != 0
                                ? nuovo.value("IDPADRE").toLongLong()
                                : nuovo.value("PROGRESSIVO").toLongLong();
  // These texts come from the chosen row even when the identifier goes to its parent: with
  // PROGRESSIVO 57 and IDPADRE 12 the document gets holder 12 and the address of 57.
  const QVariantList indirizzo = {v("RAGSOC"), v("INDIRIZZO"), v("CAP"),  v("CITTA"),
                                  v("PROV"),   v("NAZIONE"),   v("PIVA"), v("CFISC"),
                                  v("IDENTIFICATIVO")};
  if (tipo == 1) {
    QVariantList valori = {principale};
    valori << indirizzo;
    valori << v("PARTITARIO") << oPropria(resa, "RESA") << oPropria(cons, "CONS")
           << oPropria(imba, "IMBA") << oPropria(pag, "PAG") << oPropria(banca, "BANCA")
           << oPropria(banca_interna, "BANCA_INTERNA")
           << QStringLiteral("\r\nCambio intestatario da: %1 a %2")
                  .arg(old_intestatario)
                  .arg(new_intestatario)
           << id_documento;
    // Placeholders are positional, so the columns must keep the order of valori. Without coalesce
    // a null NOTE would make the whole joined text null; the cast gives the parameter a type
    // inside the concatenation.
    EseguiDati(db,
               "update DOCT set FILIDESTDOC = ?, RAGSOC1 = ?, INDIRIZZO1 = ?, CAP1 = ?, "
               "CITTA1 = ?, PROV1 = ?, NAZIONE1 = ?, PIVA1 = ?, CFISC1 = ?, ID_CLI = ?, "
               "CONTO = ?, RESA = ?, CONS = ?, IMBA = ?, PAG = ?, BANCA = ?, BANCA_INTERNA = ?, "
               "NOTE = coalesce(NOTE, '') || cast(? as varchar(200)) where PROGRESSIVO = ?",
               valori);
  } else {
    QVariantList valori = {principale};
    valori << indirizzo << id_documento;
    EseguiDati(db,
               "update DOCT set FILIDESTMERCE = ?, RAGSOC2 = ?, INDIRIZZO2 = ?, CAP2 = ?, "
               "CITTA2 = ?, PROV2 = ?, NAZIONE2 = ?, PIVA2 = ?, CFISC2 = ?, ID_CLI2 = ? "
               "where PROGRESSIVO = ?",
               valori);
  }
}

}  // namespace orv
