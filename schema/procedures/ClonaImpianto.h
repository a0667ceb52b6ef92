#pragma once
// Copy of a plant with its characteristics, operations, attachments and (on request) parts.
// The copy is made by CLONA_IMPIANTO in the main database; the attachments are copied in the
// external-documents database by CLONA_DOC_IMPIANTI and CLONA_DOC_OPERAZIONI, which
// CLONA_IMPIANTO reaches with the location and credentials it receives as parameters: no
// credential is ever written into a procedure's text.
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "schema/Tracciato.h"

namespace orv {

// CLONA_DOC_IMPIANTI and CLONA_DOC_OPERAZIONI, for the external-documents database.
const QList<IstruzioneSQL>& ProcedureClonaDocumenti();
// The exception and CLONA_IMPIANTO, for the main database.
const QList<IstruzioneSQL>& ProcedureClonaImpianto();

// Creates or replaces the three procedures; nothing happens when either connection is closed.
// Statements that fail leave the previous version in place and are returned in `errori`.
void RicreaClonaImpianto(QSqlDatabase Connessione, QSqlDatabase ConnessioneDoc,
                         QStringList* errori = nullptr);

// How the server reaches the external-documents database: "host:path" (or the plain path of
// an embedded file), user name and password, as the connection has them.
struct DatabaseEsterno {
  QString database;
  QString utente;
  QString password;
};
DatabaseEsterno DatiDatabaseEsterno(const QSqlDatabase& ConnessioneDoc);

struct RichiestaClonazione {
  qint64 idDaClonare = 0;
  qint64 suImpianto = 0;   // 0 = the copy is a head plant
  qint64 suCliente = 0;    // ignored when suImpianto > 0
  qint64 suIndirizzo = 0;  // ignored when suImpianto > 0
  bool conFigli = false;
  bool ammettiDuplicati = false;
  QString nuovoSettore;  // empty = every copy keeps its source's sector
};

// Runs CLONA_IMPIANTO in one transaction of `Connessione`; the attachments are copied when
// `ConnessioneDoc` is open. Returns the new plant's key, or 0 with an Italian message.
qint64 ClonaImpianto(QSqlDatabase Connessione, const QSqlDatabase& ConnessioneDoc,
                     const RichiestaClonazione& richiesta, QString* errore = nullptr);

}  // namespace orv
