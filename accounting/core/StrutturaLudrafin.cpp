/*
 * Creates and completes the Firebird structure of the accounting database. The SQL is kept as
 * text: triggers, domains, sequences, tables and procedures. CompletaStrutturaBase walks it in
 * dependency order and creates what the catalogue doesn't show; procedures and triggers that
 * already exist stay as they are, so a changed text here doesn't reach them by this path.
 * CreaDatabase makes the file, opens a temporary connection, takes the structure lock and runs
 * that completion. Refused statements travel as ErroreDatabase until CreaDatabase turns them into
 * false and a text.
 */
#include "accounting/core/StrutturaLudrafin.h"

#include <QUuid>

#include "accounting/core/ErroreDatabase.h"
#include "core/util/AllineaStruttura.h"
#include "core/util/OggettiDB.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/CatalogoFb.h"
#include "platform/ConnessioneFb.h"
#include "platform/FbClient.h"

namespace orv::contabilita::StrutturaLudrafin {

// Runs after the delete, so the deleted row no longer counts in the EXISTS tests. FATT lines go
// once no row with FATTURA = 'S' is left for the same number and date; they are matched on the
// year as text, so 31/03/2024 looks for '2024'. Rows naming the deleted row go next, and those
// naming the registration go with its last row. These deletes fire the trigger again, so chains of
// references are followed.
QString TriggerRegistrazioniAD0() {
  return QStringLiteral(R"(CREATE OR ALTER TRIGGER REGISTRAZIONI_AD0 FOR REGISTRAZIONI
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM REGISTRAZIONI R
                 WHERE R.NREG = OLD.NREG AND R.DATA = OLD.DATA AND R.FATTURA = 'S')) THEN
    DELETE FROM FATT F
    WHERE F.NREG = OLD.NREG AND F.ANNOREG = LPAD(EXTRACT(YEAR FROM OLD.DATA), 4, '0');
  DELETE FROM REGISTRAZIONI R WHERE R.MASTER_ID_REF = OLD.MASTER_ID;
  IF (NOT EXISTS(SELECT 1 FROM REGISTRAZIONI R WHERE R.NREG = OLD.NREG AND R.DATA = OLD.DATA)) THEN
    DELETE FROM REGISTRAZIONI R WHERE R.DATA_REF = OLD.DATA AND R.NREG_REF = OLD.NREG;
END)");
}

// Rows of the same registration, and a row naming itself, are never "derived" rows: following
// them would re-enter the trigger without end.
QString TriggerRegistrazioniAU0() {
  // Rows naming NEW through MASTER_ID_REF get its DARE minus AVERE times COEFF_REF, a null
  // coefficient counting as 1: 100 in DARE with -1 gives A = -100, hence DARE 0 and AVERE 100. If
  // there are none, rows naming the registration by number and date share out the balance of its
  // rows with FATTURA 'N' or null, by the same formula. BASE is summed once, on the first such
  // row. TFATT changes just on 'S' rows that already had one.
  return QStringLiteral(R"(CREATE OR ALTER TRIGGER REGISTRAZIONI_AU0 FOR REGISTRAZIONI
ACTIVE AFTER INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE A SOLDI;
DECLARE VARIABLE BASE SOLDI;
DECLARE VARIABLE MID BIGINT;
DECLARE VARIABLE C PERCENTUALI;
DECLARE VARIABLE F CHAR(1);
DECLARE VARIABLE T SOLDI;
DECLARE VARIABLE SPECCHI INTEGER;
BEGIN
  SPECCHI = 0;
  FOR SELECT R.MASTER_ID, R.COEFF_REF, R.FATTURA, R.TFATT FROM REGISTRAZIONI R
      WHERE R.MASTER_ID_REF = NEW.MASTER_ID AND R.MASTER_ID <> NEW.MASTER_ID
      INTO :MID, :C, :F, :T DO
  BEGIN
    SPECCHI = SPECCHI + 1;
    A = (COALESCE(NEW.DARE, 0) - COALESCE(NEW.AVERE, 0)) * COALESCE(:C, 1);
    UPDATE REGISTRAZIONI R SET
      R.TFATT = IIF(:F = 'S' AND :T IS NOT NULL, ABS(:A), R.TFATT),
      R.DARE = IIF(:A > 0, :A, 0),
      R.AVERE = IIF(:A < 0, -:A, 0)
    WHERE R.MASTER_ID = :MID;
  END
  IF (SPECCHI = 0) THEN
  BEGIN
    BASE = NULL;
    FOR SELECT R.MASTER_ID, R.COEFF_REF, R.FATTURA, R.TFATT FROM REGISTRAZIONI R
        WHERE R.NREG_REF = NEW.NREG AND R.DATA_REF = NEW.DATA AND R.MASTER_ID_REF IS NULL
          AND (R.NREG IS DISTINCT FROM NEW.NREG OR R.DATA IS DISTINCT FROM NEW.DATA)
        INTO :MID, :C, :F, :T DO
    BEGIN
      IF (BASE IS NULL) THEN
        SELECT COALESCE(SUM(ROUND(COALESCE(S.DARE, 0), 2) - ROUND(COALESCE(S.AVERE, 0), 2)), 0)
        FROM REGISTRAZIONI S
        WHERE S.NREG = NEW.NREG AND S.DATA = NEW.DATA AND (S.FATTURA = 'N' OR S.FATTURA IS NULL)
        INTO :BASE;
      A = COALESCE(:C, 1) * BASE;
      UPDATE REGISTRAZIONI R SET
        R.TFATT = IIF(:F = 'S' AND :T IS NOT NULL, ABS(:A), R.TFATT),
        R.DARE = IIF(:A > 0, :A, 0),
        R.AVERE = IIF(:A < 0, -:A, 0)
      WHERE R.MASTER_ID = :MID;
    END
  END
END)");
}

// One grouped pass over the range's rows, ordered by account, sub-account and full code: each
// sub-ledger row gets its own sums, and each sub-account and account row the sums of the
// groups under it as they end (a correlated sum per chart row read the journal once per row).
// Account rows carry all their sub-accounts, sub-account rows their sub-ledgers.
QString ProceduraTotalizza() {
  // C0 and S0 hold the open group, SD and SA its sub-account sums, CD and CA its account sums; a
  // change of key writes and resets them, which depends on the ORDER BY. With 100 on 10/01 and 50
  // on 10/02, the second row writes 100 to 10/01, and the block after the loop writes 50 to 10/02
  // and 150 to 10. The first UPDATE zeroes the whole chart, so accounts without movements end at
  // 0; RET counts those rows.
  return QStringLiteral(R"(CREATE OR ALTER PROCEDURE TOTALIZZA (TIPO INTEGER, DADATA CHAR(10), ADATA CHAR(10))
RETURNS (RET INTEGER)
AS
DECLARE VARIABLE D1 DATE;
DECLARE VARIABLE D2 DATE;
DECLARE VARIABLE C VARCHAR(4);
DECLARE VARIABLE S VARCHAR(4);
DECLARE VARIABLE K VARCHAR(25);
DECLARE VARIABLE TD NUMERIC(18,5);
DECLARE VARIABLE TA NUMERIC(18,5);
DECLARE VARIABLE C0 VARCHAR(4);
DECLARE VARIABLE S0 VARCHAR(4);
DECLARE VARIABLE CD NUMERIC(18,5);
DECLARE VARIABLE CA NUMERIC(18,5);
DECLARE VARIABLE SD NUMERIC(18,5);
DECLARE VARIABLE SA NUMERIC(18,5);
DECLARE VARIABLE PRIMA SMALLINT;
BEGIN
  D1 = CAST(TRIM(DADATA) AS DATE);
  D2 = CAST(TRIM(ADATA) AS DATE);
  UPDATE PDC P SET P.TOTDARE = 0, P.TOTAVERE = 0;
  RET = ROW_COUNT;
  PRIMA = 1;
  CD = 0; CA = 0; SD = 0; SA = 0;
  FOR SELECT R.CONTO, R.SOTTOCONTO, R.CONTOSOTTOCONTO, COALESCE(SUM(R.DARE), 0), COALESCE(SUM(R.AVERE), 0)
      FROM REGISTRAZIONI R
      WHERE R.DATA BETWEEN :D1 AND :D2 AND R.CONTO IS NOT NULL
      GROUP BY R.CONTO, R.SOTTOCONTO, R.CONTOSOTTOCONTO
      ORDER BY R.CONTO, R.SOTTOCONTO, R.CONTOSOTTOCONTO
      INTO :C, :S, :K, :TD, :TA DO
  BEGIN
    IF (PRIMA = 0 AND (C <> C0 OR S IS DISTINCT FROM S0)) THEN
    BEGIN
      IF (S0 IS NOT NULL) THEN
        UPDATE PDC P SET P.TOTDARE = :SD, P.TOTAVERE = :SA
        WHERE P.CONTO = :C0 AND P.SOTTOCONTO = :S0 AND COALESCE(TRIM(P.SOTTOCONTO), '') <> ''
          AND COALESCE(TRIM(P.PARTITARIO), '') = '';
      SD = 0; SA = 0;
    END
    IF (PRIMA = 0 AND C <> C0) THEN
    BEGIN
      UPDATE PDC P SET P.TOTDARE = :CD, P.TOTAVERE = :CA
      WHERE P.CONTO = :C0 AND COALESCE(TRIM(P.SOTTOCONTO), '') = '';
      CD = 0; CA = 0;
    END
    PRIMA = 0;
    C0 = C;
    S0 = S;
    CD = CD + TD; CA = CA + TA;
    SD = SD + TD; SA = SA + TA;
    IF (K IS NOT NULL) THEN
      UPDATE PDC P SET P.TOTDARE = :TD, P.TOTAVERE = :TA
      WHERE P.CSP = :K AND COALESCE(TRIM(P.PARTITARIO), '') <> '';
  END
  IF (PRIMA = 0) THEN
  BEGIN
    IF (S0 IS NOT NULL) THEN
      UPDATE PDC P SET P.TOTDARE = :SD, P.TOTAVERE = :SA
      WHERE P.CONTO = :C0 AND P.SOTTOCONTO = :S0 AND COALESCE(TRIM(P.SOTTOCONTO), '') <> ''
        AND COALESCE(TRIM(P.PARTITARIO), '') = '';
    UPDATE PDC P SET P.TOTDARE = :CD, P.TOTAVERE = :CA
    WHERE P.CONTO = :C0 AND COALESCE(TRIM(P.SOTTOCONTO), '') = '';
  END
END)");
}

namespace {

using C = CampoTabella;

// The catalogue is asked for nome and sql creates it; the two must name the same object, or an
// existing one would be created again and refused.
struct Oggetto {
  const char* nome;
  const char* sql;
};

// Needed before the tables, whose columns use SOLDI and PERCENTUALI. With two decimals in
// PERCENTUALI, a COEFF_REF of 0.333 is kept as 0.33, while SOLDI keeps five.
const Oggetto kDomini[] = {
    {"PERCENTUALI", "CREATE DOMAIN PERCENTUALI AS NUMERIC(6,2)"},
    {"SOLDI", "CREATE DOMAIN SOLDI AS NUMERIC(18,5)"},
    {"T_YESNO",
     "CREATE DOMAIN T_YESNO AS CHAR(1) DEFAULT 'N' CHECK ((VALUE IS NULL) OR (VALUE IN ('N','S')))"},
};

const char* const kGeneratori[] = {"GEN_MASTER_ID", "GEN_REGISTRAZIONI_CODICE"};

// Built on the first call and kept for the life of the program. MASTER_ID is NOT NULL without a
// default: where a BEFORE INSERT trigger below fills it, an insert may leave it out, as Firebird
// checks the constraint after those triggers have run.
const QList<Tabella>& tabelleBase() {
  static const QList<Tabella> tabelle{
      {"REGISTRAZIONI",
       {C::colonna("MASTER_ID", "BIGINT NOT NULL"), C::colonna("CODICE", "INTEGER NOT NULL"),
        C::colonna("IVAREG", "INTEGER"), C::colonna("NREGBOL", "INTEGER"),
        C::colonna("NREG", "INTEGER"), C::colonna("NRIGA", "SMALLINT"), C::colonna("DATA", "DATE"),
        C::colonna("CONTOSOTTOCONTO", "VARCHAR(25)"), C::colonna("CONTO", "CHAR(4)"),
        C::colonna("SOTTOCONTO", "CHAR(4)"), C::colonna("PARTITARIO", "VARCHAR(10)"),
        C::colonna("DESCRIZIONE", "VARCHAR(100)"), C::colonna("CAUSALE", "SMALLINT"),
        C::colonna("LIBROIVA", "SMALLINT"), C::colonna("FATTURA", "CHAR(1)"),
        C::colonna("CODICEINT", "VARCHAR(21)"), C::colonna("RAGSOC", "VARCHAR(50)"),
        C::colonna("PARTITAIVA", "VARCHAR(16)"), C::colonna("CODICEFISCALE", "VARCHAR(16)"),
        C::colonna("DFATT", "DATE"), C::colonna("NFATT", "VARCHAR(20)"),
        C::colonna("NFATTTEMP", "VARCHAR(20)"), C::colonna("NPROT", "VARCHAR(5)"),
        C::colonna("VALUTA", "CHAR(3)"), C::colonna("TFATT", "SOLDI"), C::colonna("DARE", "SOLDI"),
        C::colonna("AVERE", "SOLDI"), C::colonna("DATAINIZIO", "DATE"),
        C::colonna("DATAFINE", "DATE"), C::colonna("DATA_REF", "DATE"),
        C::colonna("NREG_REF", "INTEGER"), C::colonna("MASTER_ID_REF", "BIGINT"),
        C::colonna("COEFF_REF", "PERCENTUALI"), C::colonna("R_O", "CHAR(1)")},
       {{OggettoTabella::ChiavePrimaria, "PK_REGISTRAZIONI", "MASTER_ID", ""},
        {OggettoTabella::IndiceSeManca, "REGISTRAZIONI_DATA", "DATA, NREG", ""},
        {OggettoTabella::IndiceSeManca, "REGISTRAZIONI_CSP", "CONTOSOTTOCONTO", ""},
        {OggettoTabella::IndiceSeManca, "REGISTRAZIONI_CONTO", "CONTO, SOTTOCONTO", ""},
        {OggettoTabella::IndiceSeManca, "REGISTRAZIONI_REF", "MASTER_ID_REF", ""},
        {OggettoTabella::IndiceSeManca, "REGISTRAZIONI_NREG_REF", "NREG_REF, DATA_REF", ""},
        // A VAT book's rows of a period, and its highest register number, without reading the
        // other books' rows.
        {OggettoTabella::IndiceSeManca, "REGISTRAZIONI_LIBRO", "LIBROIVA, DATA", ""},
        {OggettoTabella::IndiceSeManca, "REGISTRAZIONI_LIBRO_IVAREG", "LIBROIVA, IVAREG", ""}}},
      {"FATT",
       {C::colonna("MASTER_ID", "BIGINT NOT NULL"), C::colonna("NREG", "INTEGER"),
        C::colonna("ANNOREG", "CHAR(4)"), C::colonna("CODIVA", "CHAR(4)"),
        C::colonna("IVA_PERC", "PERCENTUALI"), C::colonna("VALUTA", "CHAR(3)"),
        C::colonna("IMPONIBILE", "SOLDI"), C::colonna("IVA", "SOLDI"),
        C::colonna("NONDED_PERC", "PERCENTUALI")},
       {{OggettoTabella::ChiavePrimaria, "PK_FATT", "MASTER_ID", ""},
        {OggettoTabella::IndiceSeManca, "FATT_NREG", "NREG, ANNOREG", ""}}},
      {"PDC",
       {C::colonna("MASTER_ID", "BIGINT NOT NULL"), C::colonna("CONTO", "VARCHAR(4)"),
        C::colonna("SOTTOCONTO", "VARCHAR(4)"), C::colonna("PARTITARIO", "VARCHAR(10)"),
        C::colonna("CSP", "VARCHAR(25)"), C::colonna("CEPP", "CHAR(1)"),
        C::colonna("ECCEDENZA", "CHAR(1)"), C::colonna("DESCR", "VARCHAR(100)"),
        C::colonna("PARTITAIVA", "VARCHAR(16)"), C::colonna("CODICEFISCALE", "VARCHAR(16)"),
        C::colonna("VALUTA", "VARCHAR(3)"), C::colonna("GRUPPOD", "VARCHAR(12)"),
        C::colonna("GRUPPOA", "VARCHAR(12)"), C::colonna("PROVINCIA", "CHAR(2)"),
        C::colonna("TIPOLOGIA", "SMALLINT"), C::colonna("SETTORE", "SMALLINT"),
        C::colonna("APPLICAZIONE", "SMALLINT"), C::colonna("TOTDARE", "SOLDI"),
        C::colonna("TOTAVERE", "SOLDI"), C::colonna("TOTDARE1", "SOLDI"),
        C::colonna("TOTAVERE1", "SOLDI"), C::colonna("ECCEDENZA1", "CHAR(1)")},
       {{OggettoTabella::ChiavePrimaria, "PK_PDC", "MASTER_ID", ""},
        {OggettoTabella::IndiceSeManca, "PDC_CSP", "CSP", ""}}},
      {"IVA",
       {C::colonna("CODICEIVA", "CHAR(4) NOT NULL"), C::colonna("DESCRIZION", "VARCHAR(40)"),
        C::colonna("DESCBREVE", "VARCHAR(10)"), C::colonna("IVA", "PERCENTUALI"),
        C::colonna("DEDUZIONE", "PERCENTUALI"), C::colonna("ACCORPA", "CHAR(1)"),
        C::colonna("FCI", "CHAR(1)")},
       {{OggettoTabella::ChiavePrimaria, "PK_IVA", "CODICEIVA", ""}}},
      {"TUTTECAUSALI",
       {C::colonna("MASTER_ID", "BIGINT NOT NULL"), C::colonna("CAUSALE", "SMALLINT"),
        C::colonna("DESCR", "VARCHAR(100)")},
       {{OggettoTabella::ChiavePrimaria, "PK_TUTTECAUSALI", "MASTER_ID", ""}}},
      {"CAUSALE",
       {C::colonna("MASTER_ID", "BIGINT NOT NULL"), C::colonna("CAUSALE", "INTEGER"),
        C::colonna("DARE", "VARCHAR(25)"), C::colonna("AVERE", "VARCHAR(25)"),
        C::colonna("FLAG", "CHAR(1)")},
       {{OggettoTabella::ChiavePrimaria, "PK_CAUSALE", "MASTER_ID", ""}}},
      {"GRUPPI",
       {C::colonna("GRUPPO", "VARCHAR(12)"), C::colonna("CODICEINT", "VARCHAR(12)"),
        C::colonna("DESCRIZIONE", "VARCHAR(100)"), C::colonna("CONTO", "CHAR(1)")},
       {}},
      {"INI",
       {C::colonna("ID", "INTEGER NOT NULL"),
        C::colonna("INI", "BLOB SUB_TYPE 1 SEGMENT SIZE 80")},
       {{OggettoTabella::ChiavePrimaria, "PK_INI", "ID", ""}}},
  };
  return tabelle;
}

// They return through an output parameter without SUSPEND, so they are run with EXECUTE PROCEDURE,
// as the triggers do. Sequences stand outside transactions: a rolled-back insert leaves a gap and
// its number isn't given again.
const Oggetto kProcedure[] = {
    {"GET_MASTER_ID", R"(CREATE PROCEDURE GET_MASTER_ID RETURNS (RET BIGINT)
AS
BEGIN
  RET = GEN_ID(GEN_MASTER_ID, 1);
END)"},
    // Unique across years, hence unique within each year.
    {"GET_REGISTRAZIONI_CODICE", R"(CREATE PROCEDURE GET_REGISTRAZIONI_CODICE RETURNS (CODICE INTEGER)
AS
BEGIN
  CODICE = GEN_ID(GEN_REGISTRAZIONI_CODICE, 1);
END)"},
};

// The insert triggers fill a key just when it is null, so a supplied key is kept. Plain CREATE
// fails if the trigger exists, hence the catalogue check before these texts are run.
QList<std::pair<QString, QString>> triggerBase() {
  // PDC_BIU0 recomputes CSP at each insert and update, overriding a supplied value. Blank parts
  // are skipped with their dash: 10, 01 and 00012 give 10-01-00012, and without the middle part
  // 10-00012. TOTALIZZA compares this text with CONTOSOTTOCONTO, so the two must be composed
  // alike.
  return {
      {"REGISTRAZIONI_BI", R"(CREATE TRIGGER REGISTRAZIONI_BI FOR REGISTRAZIONI ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.MASTER_ID IS NULL) THEN EXECUTE PROCEDURE GET_MASTER_ID RETURNING_VALUES NEW.MASTER_ID;
  IF (NEW.CODICE IS NULL) THEN EXECUTE PROCEDURE GET_REGISTRAZIONI_CODICE RETURNING_VALUES NEW.CODICE;
END)"},
      {"FATT_BI", R"(CREATE TRIGGER FATT_BI FOR FATT ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.MASTER_ID IS NULL) THEN EXECUTE PROCEDURE GET_MASTER_ID RETURNING_VALUES NEW.MASTER_ID;
END)"},
      {"TUTTECAUSALI_BI", R"(CREATE TRIGGER TUTTECAUSALI_BI FOR TUTTECAUSALI ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.MASTER_ID IS NULL) THEN EXECUTE PROCEDURE GET_MASTER_ID RETURNING_VALUES NEW.MASTER_ID;
END)"},
      {"PDC_BIU0", R"(CREATE TRIGGER PDC_BIU0 FOR PDC ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE S VARCHAR(25);
BEGIN
  IF (NEW.MASTER_ID IS NULL) THEN EXECUTE PROCEDURE GET_MASTER_ID RETURNING_VALUES NEW.MASTER_ID;
  S = COALESCE(TRIM(NEW.CONTO), '');
  IF (COALESCE(TRIM(NEW.SOTTOCONTO), '') <> '') THEN
    S = IIF(S = '', '', S || '-') || TRIM(NEW.SOTTOCONTO);
  IF (COALESCE(TRIM(NEW.PARTITARIO), '') <> '') THEN
    S = IIF(S = '', '', S || '-') || TRIM(NEW.PARTITARIO);
  NEW.CSP = S;
END)"},
      {"REGISTRAZIONI_AU0", TriggerRegistrazioniAU0()},
      {"REGISTRAZIONI_AD0", TriggerRegistrazioniAD0()},
  };
}

[[noreturn]] void rifiutata(const EsitoIstruzione& e) {
  throw ErroreDatabase(e.messaggio.isEmpty() ? e.RigaErrore() : e.messaggio);
}

void esegui(const QSqlDatabase& db, const QString& sql) {
  if (const EsitoIstruzione e = EseguiDDL(db, sql); !e) rifiutata(e);
}

// The catalogue question is an argument and so has already run when Riuscita is read. Without this
// check a failed query could pass for a missing object and lead to a CREATE.
template <typename T>
T letto(const CatalogoFb& c, T valore) {
  if (!c.Riuscita()) throw ErroreDatabase(c.Errore());
  return valore;
}

}  // namespace

// Taken from triggerBase itself, so the names can't drift from what is created.
QStringList TriggerBase() {
  QStringList nomi;
  for (const auto& [nome, sql] : triggerBase()) nomi << nome;
  return nomi;
}

// The order matters: domains before the tables that use them, sequences before the procedures that
// draw on them, tables before TOTALIZZA and the triggers, and GET_MASTER_ID before the triggers
// that execute it, since Firebird resolves these names when it compiles a body. A second run skips
// what the catalogue already shows.
void CompletaStrutturaBase(const QSqlDatabase& db) {
  CatalogoFb c(db);
  for (const Oggetto& d : kDomini)
    if (!letto(c, c.EsisteDominio(QString::fromLatin1(d.nome)))) esegui(db, QString::fromUtf8(d.sql));
  for (const char* g : kGeneratori)
    if (!letto(c, c.EsisteGeneratore(QString::fromLatin1(g))))
      esegui(db, QStringLiteral("CREATE SEQUENCE ") + QString::fromLatin1(g));
  // A returned entry is treated as a refused statement; the first becomes the exception and the
  // rest aren't reported.
  const QList<EsitoIstruzione> tabelle = AllineaStruttura(db, tabelleBase());
  if (!tabelle.isEmpty()) rifiutata(tabelle.first());
  for (const Oggetto& p : kProcedure)
    if (!letto(c, c.EsisteProcedura(QString::fromLatin1(p.nome)))) esegui(db, QString::fromUtf8(p.sql));
  if (!letto(c, c.EsisteProcedura(QStringLiteral("TOTALIZZA")))) esegui(db, ProceduraTotalizza());
  for (const auto& [nome, sql] : triggerBase())
    if (!letto(c, c.EsisteTrigger(nome))) esegui(db, sql);
}

bool CreaDatabase(const QString& percorso, const QString& utente, const QString& password,
                  QString* errore) {
  DestinazioneDb d;
  d.percorso = percorso;
  d.utente = utente;
  d.password = password;
  return CreaDatabase(d, errore);
}

// Returns false with the text in errore, which may be null. A file that already exists is accepted
// and completed, so an interrupted creation can be repeated.
bool CreaDatabase(const DestinazioneDb& destinazione, QString* errore) {
  auto fallito = [errore](const QString& testo) {
    if (errore) *errore = testo;
    return false;
  };
  DestinazioneDb d = destinazione;
  d.creaDatabase = false;
  // The qualification picks the platform's function, not the overloads of this namespace.
  const FbEsito e = orv::CreaDatabase(d);
  if (!e.ok && e.tipo != FbEsito::Tipo::FileEsistente) return fallito(e.messaggio);
  // Connection names are shared by the whole process and addDatabase replaces one of the same
  // name; the UUID keeps this temporary connection apart.
  const QString nome = "ludrafin_crea_" + QUuid::createUuid().toString(QUuid::Id128);
  bool ok = true;
  {
    // The enclosing block destroys this handle before removeDatabase runs, since Qt wants no
    // handle left on a connection being removed.
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", nome);
    const FbEsito aperta = ApriConnessione(db, d);
    if (!aperta.ok) {
      ok = fallito(aperta.messaggio);
    } else {
      // Held while the structure is completed, and destroyed before db.close() because it lives in
      // this branch. If it isn't obtained within AttesaBloccoStrutturaMs, the completion is
      // skipped and the result is false.
      BloccoStruttura blocco(db);
      if (!blocco.acquisisci(AttesaBloccoStrutturaMs)) {
        ok = fallito(blocco.errore());
      } else {
        // Caught here so that the close and removeDatabase below still run.
        try {
          CompletaStrutturaBase(db);
        } catch (const ErroreDatabase& err) {
          ok = fallito(err.testo());
        }
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(nome);
  return ok;
}

}  // namespace orv::contabilita::StrutturaLudrafin
