/*
 * Builds the stored procedures that copy a plant, installs them in two databases and starts the
 * copy from C++. Two generated procedures duplicate attachment rows in the documents database.
 * CLONA_IMPIANTO, in the main one, copies a plant and calls itself for the parts, reaching the
 * other two through an external connection the server opens. RicreaClonaImpianto must have
 * installed all of them before ClonaImpianto is called. ClonaImpianto turns the open documents
 * connection into a location and credentials, passes them as parameters and returns the new key
 * once the transaction is committed.
 */
#include "schema/procedures/ClonaImpianto.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "core/util/Query.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {

namespace {

// Both attachment tables have the same columns, so one template serves them. The table name is
// pasted into the text because static PSQL takes no parameter for an identifier; pass literals
// only. In the copied rows only ID, written as 0, and PROPRIETARIO differ from the source. An
// owner without attachments inserts nothing and is not an error.
IstruzioneSQL clonaDocumenti(const char* procedura, const char* tabella) {
  const QString t = QString::fromLatin1(tabella);
  return {{QStringLiteral("create or alter procedure %1 (").arg(QLatin1String(procedura)),
           "  OLD_PROPRIETARIO bigint,",
           "  NEW_PROPRIETARIO bigint)",
           "as",
           "begin",
           "  insert into " + t + " (ID, PROPRIETARIO, DESCRIZIONE_DOC, NOME_ORIGINALE, HASH_FK,",
           "      ESTENSIONE, STAMPA1, STAMPA2, STAMPA3, STAMPA4, DATA_INSE, VER, IS_COPERTINA)",
           "    select 0, :NEW_PROPRIETARIO, DESCRIZIONE_DOC, NOME_ORIGINALE, HASH_FK,",
           "      ESTENSIONE, STAMPA1, STAMPA2, STAMPA3, STAMPA4, DATA_INSE, VER, IS_COPERTINA",
           "    from " + t + " where PROPRIETARIO = :OLD_PROPRIETARIO;",
           "end"}};
}

// A failure is added to the list and reported as false, without throwing, so the caller decides
// whether to go on. The message names the statement, not the server's reason.
bool esegui(const QSqlDatabase& db, const IstruzioneSQL& istruzione, QStringList* errori) {
  if (EseguiSQL(istruzione.testo(), db)) return true;
  if (errori) *errori << "Errore: " + istruzione.primaRiga();
  return false;
}

}  // namespace

const QList<IstruzioneSQL>& ProcedureClonaDocumenti() {
  // CLONA_IMPIANTO calls these two by name inside EXECUTE STATEMENT strings, which the server
  // resolves only when they run. A name changed here and not there still installs, and fails at
  // the first copy that has a documents database.
  static const QList<IstruzioneSQL> istruzioni = {
      clonaDocumenti("CLONA_DOC_IMPIANTI", "IMPIANTI"),
      clonaDocumenti("CLONA_DOC_OPERAZIONI", "OPERAZIONI"),
  };
  return istruzioni;
}

// The walk up from SU_IMPIANTO refuses a copy placed under the plant itself or one of its
// parts, which would otherwise copy its own copy. A missing source fails instead of giving
// back the key of a plant that was never written.
const QList<IstruzioneSQL>& ProcedureClonaImpianto() {
  // The exception comes first because the procedure's body names it. In the walk, with part 8
  // under plant 5, copying 5 under 8 goes from 8 to 5, meets the source and raises. The limit of
  // 10000 steps ends the walk if the PARENTID links form a loop. A head copy is its own
  // CAPOFILAID; a copy under another plant takes CAPOFILAID, client and address from that plant's
  // row, overriding the parameters.
  static const QList<IstruzioneSQL> istruzioni = {
      {{"create or alter exception E_CLONA_IMPIANTO 'Clonazione dell''impianto non ammessa'"}},
      {{"create or alter procedure CLONA_IMPIANTO (",
        "  ID_DA_CLONARE CHIAVE_INT,",
        "  SU_IMPIANTO CHIAVE_INT,",
        "  SU_CLIENTE CHIAVE_INT,",
        "  SU_INDIRIZZO CHIAVE_INT,",
        "  CON_FIGLI SI_NO,",
        "  AMMETTI_DUPLICATI SI_NO,",
        "  NEW_SETTORE STR_50,",
        "  DB_DOCUMENTI varchar(1000) = null,",
        "  UTENTE_DOCUMENTI varchar(63) = null,",
        "  PASSWORD_DOCUMENTI varchar(255) = null)",
        "returns (",
        "  NUOVO_ID CHIAVE_INT)",
        "as",
        "declare variable NUOVO_CAPOFILA bigint;",
        "declare variable FIGLIO bigint;",
        "declare variable VALORE_PERSO bigint;",
        "declare variable OP_DA_CLONARE bigint;",
        "declare variable OP_CLONATA bigint;",
        "declare variable CORRENTE bigint;",
        "declare variable PADRE bigint;",
        "declare variable PASSI integer;",
        "declare variable CON_DOCUMENTI integer;",
        "begin",
        "  if (not exists(select 1 from IMPIANTI where ID = :ID_DA_CLONARE)) then",
        "    exception E_CLONA_IMPIANTO 'Impianto da clonare inesistente';",
        "  CORRENTE = coalesce(SU_IMPIANTO, 0);",
        "  PASSI = 0;",
        "  while (CORRENTE > 0 and PASSI < 10000) do",
        "  begin",
        "    if (CORRENTE = ID_DA_CLONARE) then",
        "      exception E_CLONA_IMPIANTO",
        "        'Impossibile clonare un impianto sotto se stesso o sotto una sua parte';",
        "    PADRE = null;",
        "    select PARENTID from IMPIANTI where ID = :CORRENTE into :PADRE;",
        "    CORRENTE = coalesce(PADRE, 0);",
        "    PASSI = PASSI + 1;",
        "  end",
        "  CON_DOCUMENTI = 0;",
        "  if (DB_DOCUMENTI is not null and DB_DOCUMENTI <> '') then CON_DOCUMENTI = 1;",
        "  NUOVO_ID = gen_id(GEN_IMPIANTI_ID, 1);",
        "  NUOVO_CAPOFILA = NUOVO_ID;",
        "  if (SU_IMPIANTO > 0) then",
        "    select CAPOFILAID, CLIENTE, INDIRIZZO from IMPIANTI where ID = :SU_IMPIANTO",
        "      into :NUOVO_CAPOFILA, :SU_CLIENTE, :SU_INDIRIZZO;",
        "  else",
        "    SU_IMPIANTO = 0;",
        "  insert into IMPIANTI (ID, PARENTID, CAPOFILAID, LIVELLO, TIPOLOGIA, SETTORE, MATRICOLA,",
        "      CODICESTR, CODICESTRPARENT, BARCODE, DESCRIZIONE, NOTE, CODICECOMPLETO,",
        "      CODICECOMPLETO2, CLIENTE, INDIRIZZO, FREQUENZA, CODICETIPO, CLONEDI, VISIBILE, UM,",
        "      QTA, DATAULT, RIF_SCADMANUT)",
        "    select :NUOVO_ID, :SU_IMPIANTO, :NUOVO_CAPOFILA, 0, TIPOLOGIA,",
        "      case when coalesce(:NEW_SETTORE, '') <> '' then :NEW_SETTORE else SETTORE end,",
        "      '', 'AUTOMATICO', '', '', DESCRIZIONE, NOTE, '', '', :SU_CLIENTE, :SU_INDIRIZZO,",
        "      FREQUENZA, CODICETIPO, :ID_DA_CLONARE, 'S', UM, QTA, date '2000-01-01', 0",
        "    from IMPIANTI where ID = :ID_DA_CLONARE;",
        "  insert into CARATT_IMPIANTO (ID, ID_IMP_APP, ORDINAMENTO, DESCRIZIONE, MIS_RANGE_NULLA,",
        "      UM, VALOREDA, VALOREA, VALORESTR)",
        "    select gen_id(GEN_CARATT_IMPIANTO_ID, 1), :NUOVO_ID, ORDINAMENTO, DESCRIZIONE,",
        "      MIS_RANGE_NULLA, UM, VALOREDA, VALOREA, VALORESTR",
        "    from CARATT_IMPIANTO where ID_IMP_APP = :ID_DA_CLONARE order by ID;",
        "  if (CON_DOCUMENTI = 1) then",
        "    execute statement ('execute procedure CLONA_DOC_IMPIANTI(?, ?)')",
        "      (ID_DA_CLONARE, NUOVO_ID)",
        "      on external DB_DOCUMENTI as user coalesce(UTENTE_DOCUMENTI, 'SYSDBA')",
        "      password coalesce(PASSWORD_DOCUMENTI, '');",
        "  for select PROGRESSIVO from OPERAZIONI_IMPIANTI where ID_IA = :ID_DA_CLONARE",
        "      order by PROGRESSIVO into :OP_DA_CLONARE do",
        "  begin",
        "    OP_CLONATA = gen_id(GEN_OPERAZIONI_IMPIANTI_ID, 1);",
        "    insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, ID_CAPOFILA_IA, DESCRIZIONE,",
        "        DESCRIZIONE2, FREQUENZA, DURATA, ORDINAMENTO, IMPORTO, DATAULT, ORD_STRAORD,",
        "        RIF_SCADMANUT)",
        "      select :OP_CLONATA, :NUOVO_ID, :NUOVO_CAPOFILA, DESCRIZIONE, DESCRIZIONE2,",
        "        FREQUENZA, DURATA, ORDINAMENTO, IMPORTO, date '2000-01-01', ORD_STRAORD, 0",
        "      from OPERAZIONI_IMPIANTI where PROGRESSIVO = :OP_DA_CLONARE;",
        "    if (CON_DOCUMENTI = 1) then",
        "      execute statement ('execute procedure CLONA_DOC_OPERAZIONI(?, ?)')",
        "        (OP_DA_CLONARE, OP_CLONATA)",
        "        on external DB_DOCUMENTI as user coalesce(UTENTE_DOCUMENTI, 'SYSDBA')",
        "        password coalesce(PASSWORD_DOCUMENTI, '');",
        "  end",
        "  if (CON_FIGLI = 'S') then",
        "    for select ID from IMPIANTI where PARENTID = :ID_DA_CLONARE and ID <> :NUOVO_ID",
        "        order by ID into :FIGLIO do",
        "      execute procedure CLONA_IMPIANTO(:FIGLIO, :NUOVO_ID, 0, 0, :CON_FIGLI,",
        "        :AMMETTI_DUPLICATI, :NEW_SETTORE, :DB_DOCUMENTI, :UTENTE_DOCUMENTI,",
        "        :PASSWORD_DOCUMENTI)",
        "        returning_values :VALORE_PERSO;",
        "end"}},
  };
  // The new plant's row is inserted before the recursion, because each part reads its head, client
  // and address from it; that is why the recursive call can pass 0 for both. Copying 5 with its
  // part 8 as a head plant might give 100 (head 100) and then 101 (parent 100, head 100).
  // Characteristics, operations and attachments are copied at each level, and a non-empty
  // NEW_SETTORE applies to the parts too. A null or empty DB_DOCUMENTI skips the attachments.
  return istruzioni;
}

void RicreaClonaImpianto(QSqlDatabase Connessione, QSqlDatabase ConnessioneDoc,
                         QStringList* errori) {
  // Returning here leaves `errori` untouched, so an empty list does not prove that the procedures
  // were written.
  if (!Connessione.isOpen() || !ConnessioneDoc.isOpen()) return;
  // One failed statement does not stop the following ones. The two databases are altered
  // separately, so one may be updated while the other keeps its old text.
  for (const IstruzioneSQL& i : ProcedureClonaDocumenti()) esegui(ConnessioneDoc, i, errori);
  for (const IstruzioneSQL& i : ProcedureClonaImpianto()) esegui(Connessione, i, errori);
}

// The string is opened by the main database's server, not by this program, so host and path must
// make sense from that machine. Host srv, port 3051 and path /d/doc.fdb give srv/3051:/d/doc.fdb;
// without a positive port the result is srv:/d/doc.fdb.
DatabaseEsterno DatiDatabaseEsterno(const QSqlDatabase& ConnessioneDoc) {
  DatabaseEsterno d;
  const QString host = ConnessioneDoc.hostName().trimmed();
  const QString percorso = ConnessioneDoc.databaseName().trimmed();
  if (host.isEmpty())
    d.database = percorso;
  else if (ConnessioneDoc.port() > 0)
    d.database = QStringLiteral("%1/%2:%3").arg(host).arg(ConnessioneDoc.port()).arg(percorso);
  else
    d.database = host + ':' + percorso;
  d.utente = ConnessioneDoc.userName().trimmed();
  // Not trimmed like the other values, since blanks can belong to a password.
  d.password = ConnessioneDoc.password();
  return d;
}

qint64 ClonaImpianto(QSqlDatabase Connessione, const QSqlDatabase& ConnessioneDoc,
                     const RichiestaClonazione& r, QString* errore) {
  // Gives each failure the same prefix and the 0 that callers test for; `errore` may be null.
  auto fallisci = [&](const QString& motivo) -> qint64 {
    if (errore) *errore = QStringLiteral("Impossibile clonare l'impianto: ") + motivo;
    return 0;
  };
  if (!Connessione.isOpen()) return fallisci(QStringLiteral("archivio non connesso"));
  // A closed documents connection is not an error: the plant is copied without attachments. Even
  // when open, it runs nothing here; only its settings are read.
  const bool conDocumenti = ConnessioneDoc.isOpen();
  const DatabaseEsterno esterno =
      conDocumenti ? DatiDatabaseEsterno(ConnessioneDoc) : DatabaseEsterno{};
  TransazioneFb transazione(Connessione);
  if (!transazione.aperta()) return fallisci(transazione.errore());
  qint64 nuovo = 0;
  {
    // The inner block destroys the query before the commit below, so no statement is still open on
    // the connection by then.
    QSqlQuery q(Connessione);
    const bool pronto = q.prepare(QStringLiteral(
        "EXECUTE PROCEDURE CLONA_IMPIANTO(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (pronto) {
      // Binding is positional: the order must follow the parameter list of CLONA_IMPIANTO exactly,
      // and the number of values must match the ten markers.
      q.addBindValue(r.idDaClonare);
      q.addBindValue(r.suImpianto);
      q.addBindValue(r.suCliente);
      q.addBindValue(r.suIndirizzo);
      q.addBindValue(QString(r.conFigli ? "S" : "N"));
      q.addBindValue(QString(r.ammettiDuplicati ? "S" : "N"));
      q.addBindValue(r.nuovoSettore);
      // The typed null makes the procedure skip the attachments; the same condition governs the
      // three values, so they are either all given or all null.
      q.addBindValue(conDocumenti ? QVariant(esterno.database) : QVariant(QMetaType(QMetaType::QString)));
      q.addBindValue(conDocumenti ? QVariant(esterno.utente) : QVariant(QMetaType(QMetaType::QString)));
      q.addBindValue(conDocumenti ? QVariant(esterno.password) : QVariant(QMetaType(QMetaType::QString)));
    }
    if (!pronto || !q.exec() || !q.next()) {
      // The error text is read before finish() and the rollback, which could replace or clear it.
      const QString motivo = TestoErrore(q.lastError());
      q.finish();
      transazione.annulla();
      return fallisci(motivo);
    }
    nuovo = q.value(0).toLongLong();
  }
  // The key is returned only after a successful commit; a failed one gives 0 although the
  // procedure had already produced a key.
  QString motivo;
  if (!transazione.conferma(&motivo)) return fallisci(motivo);
  return nuovo;
}

}  // namespace orv
