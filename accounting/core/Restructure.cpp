/*
 * Upgrades a Firebird accounting database in four phases, run in order under one structure lock.
 * The first reads the stored version into v_, which then keeps that starting value for the whole
 * run and selects steps in the later phases. The second creates what the catalogue does not show
 * yet, the third changes columns, triggers and procedures in a single transaction, and the fourth
 * migrates data in one transaction per version. The fourth starts only if the third has committed,
 * because its data needs the new columns and widths. Errors travel as ErroreDatabase: the first
 * two phases let them out, the last two keep their text, except that a stop request leaves the
 * fourth as an exception.
 */
#include "accounting/core/Restructure.h"

#include <QFile>
#include <QSqlError>
#include <array>
#include <optional>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/StrutturaLudrafin.h"
#include "core/util/AllineaStruttura.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/CatalogoFb.h"
#include "platform/IstruzioniFb.h"
#include "platform/Codifica.h"
#include "platform/Percorsi.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

namespace {

// Quotes a name for use in a statement, doubling inner quotes: A"B becomes "A""B". Firebird
// compares quoted names case by case, so the name must be spelled exactly as the catalogue holds
// it.
QString identificatore(const QString& nome) {
  QString n = nome;
  n.replace('"', QLatin1String("\"\""));
  return '"' + n + '"';
}

// A null that still carries the integer type, for the two SMALLINT columns LIBROIVA and SEGNO.
QVariant nulloIntero() { return QVariant(QMetaType::fromType<int>()); }

// One row of TUTTECAUSALI as the program ships it. An empty optional is stored as NULL, while a
// null tipoDocPa leaves its column out of the statement altogether.
struct CausaleDefault {
  int causale;
  const char* descr;
  const char* iva;
  std::optional<int> libroIva;
  std::optional<int> segno;
  const char* sospesa;
  const char* tipoMov;
  const char* semplificata;
  const char* reverse;
  const char* tipoDocPa;  // nullptr: not written
};

// Position and code agree only up to 14: index 15 holds code 95. The step to version 35 picks rows
// 13 and 14 by position, so a row inserted before them would shift what it writes. The size must
// match the number of rows, since an array with spare places would end in zeroed entries that
// count as code 0.
const std::array<CausaleDefault, 20> kCausali{{
    {0, "Nessuna", "N", {}, {}, "N", "N", "N", "N", nullptr},
    {1, "Fattura di VENDITA", "S", 10, 1, "N", "N", "N", "N", "TD01"},
    {2, "Corrispettivi", "S", 20, 1, "N", "N", "N", "N", nullptr},
    {3, "Fattura di ACQUISTO", "S", 30, 1, "N", "N", "N", "N", "TD01"},
    {4, "Nota di CREDITO FORNITORE", "S", 30, -1, "N", "N", "N", "N", "TD04"},
    {5, "Nota di CREDITO CLIENTE", "S", 10, -1, "N", "N", "N", "N", "TD04"},
    {6, "Fattura IVA DIFFERITA", "S", 10, 1, "S", "N", "N", "N", "TD01"},
    {7, "Storno IVA DIFFERITA", "N", {}, {}, "S", "N", "N", "N", nullptr},
    {8, "Ricavo CONT. SEMPL.", "S", 10, 1, "N", "N", "S", "N", nullptr},
    {9, "Costo CONT. SEMPL.", "S", 30, 1, "N", "N", "S", "N", nullptr},
    {10, "Fattura di VENDITA PA", "S", 40, 1, "N", "N", "N", "N", "TD01"},
    {11, "Nota di CREDITO CLIENTE PA", "S", 40, -1, "N", "N", "N", "N", "TD04"},
    {12, "Acquisto REVERSE CHARGE", "S", 30, 1, "N", "N", "N", "S", "TD01"},
    {13, "Acquisto intra UE beni", "S", 30, 1, "N", "N", "N", "S", "TD10"},
    {14, "Acquisto intra UE servizi", "S", 30, 1, "N", "N", "N", "S", "TD11"},
    {95, "Risultato ECONOMICO", "N", {}, {}, "N", "C", "N", "N", nullptr},
    {96, "Scrittura di APERTURA", "N", {}, {}, "N", "A", "N", "N", nullptr},
    {97, "Scrittura di ASSESTAMENTO", "N", {}, {}, "N", "N", "N", "N", nullptr},
    {98, "Scrittura di EPILOGO", "N", {}, {}, "N", "C", "N", "N", nullptr},
    {99, "Scrittura di CHIUSURA", "N", {}, {}, "N", "C", "N", "N", nullptr},
}};

// The document type is a parameter of its own so that a later step can store another value than
// the table's without changing the table: code 13 is TD10 there but is written as TD18 by the step
// to version 35.
void scriviCausale(const QSqlDatabase& db, const CausaleDefault& c, const char* tipoDocPa) {
  // Columns, placeholders and values are three parallel lists: a column added to one must be added
  // to the others at the same place.
  QString colonne = "CAUSALE, DESCR, IVA, LIBROIVA, SEGNO, SOSPESA, TIPOMOV, SEMPLIFICATA, "
                    "REVERSE, R_O";
  QString segnaposto = "?, ?, ?, ?, ?, ?, ?, ?, ?, ?";
  QVariantList valori{c.causale,
                      QString::fromUtf8(c.descr),
                      QString::fromLatin1(c.iva),
                      c.libroIva ? QVariant(*c.libroIva) : nulloIntero(),
                      c.segno ? QVariant(*c.segno) : nulloIntero(),
                      QString::fromLatin1(c.sospesa),
                      QString::fromLatin1(c.tipoMov),
                      QString::fromLatin1(c.semplificata),
                      QString::fromLatin1(c.reverse),
                      QStringLiteral("S")};
  // Leaving the column out, rather than writing NULL, lets an existing row keep the TIPODOCPA it
  // already has.
  if (tipoDocPa) {
    colonne += ", TIPODOCPA";
    segnaposto += ", ?";
    valori << QString::fromLatin1(tipoDocPa);
  }
  // Matching on the code makes the write repeatable. A row already there has its listed columns
  // overwritten, descriptions and flags included, while COMPLETA is not listed and keeps its text.
  EseguiContabile(db,
                  "UPDATE OR INSERT INTO TUTTECAUSALI (" + colonne + ") VALUES (" + segnaposto +
                      ") MATCHING (CAUSALE)",
                  valori);
}

// Example: with 57 as the year's highest NREG, MINIMO is 57; Firebird 3 starts the generator at
// 57, later engines at 58, and both hand out 58. A year without entries gives MINIMO 1 and first
// number 2. Once the generator exists MINIMO stays 1 and the table is not searched. A malformed
// year leaves NREG at -1. If the creation failed for some reason other than another desk, the
// GEN_ID statement raises the error.
QString sqlGetUltimaReg() {
  // The year's generator is born already set (one DDL statement in its own transaction), so a
  // desk that finds it created by another never draws from it before it is set. A generator
  // started at n hands out n + 1 next on Firebird 3 and n from Firebird 4 on: the start allows
  // for the engine. The loop keeps the rule whatever the engine: a year's first number is 2.
  return QStringLiteral(R"(CREATE OR ALTER PROCEDURE GETULTIMAREG (ANNO CHAR(4) NOT NULL)
RETURNS (NREG BIGINT)
AS
DECLARE VARIABLE NOME VARCHAR(31);
DECLARE VARIABLE MINIMO BIGINT;
DECLARE VARIABLE INIZIO BIGINT;
BEGIN
  NREG = -1;
  -- The year becomes part of an object name: only four digits are accepted.
  IF (ANNO NOT SIMILAR TO '[0-9]{4}') THEN EXIT;
  NOME = 'GEN_REG_' || ANNO;
  MINIMO = 1;
  IF (NOT EXISTS(SELECT 1 FROM RDB$GENERATORS G WHERE G.RDB$GENERATOR_NAME = :NOME)) THEN
  BEGIN
    SELECT COALESCE(MAX(R.NREG), 1) FROM REGISTRAZIONI R
    WHERE R.DATA BETWEEN CAST(:ANNO || '-01-01' AS DATE) AND CAST(:ANNO || '-12-31' AS DATE)
    INTO :MINIMO;
    INIZIO = MINIMO;
    IF (CAST(SUBSTRING(RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM 1 FOR 1) AS INTEGER) >= 4)
    THEN INIZIO = MINIMO + 1;
    BEGIN
      IN AUTONOMOUS TRANSACTION DO
        EXECUTE STATEMENT 'CREATE SEQUENCE ' || NOME || ' START WITH ' || INIZIO;
      WHEN ANY DO
      BEGIN
        -- Another desk created the year's generator meanwhile: it was born set.
      END
    END
  END
  NREG = MINIMO;
  WHILE (NREG <= MINIMO) DO
    EXECUTE STATEMENT 'SELECT GEN_ID(' || NOME || ', 1) FROM RDB$DATABASE' INTO :NREG;
END)");
}

// The order matters: procedures and exceptions come before the triggers that name them. CREATE OR
// ALTER lets every upgrade run the list again. In REGISTRAZIONI_BIU0 the account 12-34-567 gives
// CONTO 12, SOTTOCONTO 34 and PARTITARIO 567; an empty part leaves its column alone. With IVA_MP
// set, DATA 15 March 2024 gives DATA_IVA 29 February 2024, and a January date gives 31 December of
// the year before. LAST_DAY_OF_MONTH tests only the days after its reference, so the trigger
// passes the first of the month.
QStringList sqlFaseC10() {
  return {
      R"(CREATE OR ALTER PROCEDURE PROC_JUST_BOLL (NREG INTEGER, ANNOREG CHAR(4))
RETURNS (RESULT BIGINT)
AS
BEGIN
  RESULT = NULL;
  IF (ANNOREG IS NULL OR ANNOREG NOT SIMILAR TO '[0-9]{4}') THEN EXIT;
  SELECT FIRST 1 R.MASTER_ID FROM REGISTRAZIONI R
  WHERE R.NREG = :NREG
    AND R.DATA BETWEEN CAST(:ANNOREG || '-01-01' AS DATE) AND CAST(:ANNOREG || '-12-31' AS DATE)
    AND (R.IVAREG IS NOT NULL OR R.NREGBOL IS NOT NULL)
  INTO :RESULT;
END)",
      R"(CREATE OR ALTER PROCEDURE LAST_DAY_OF_MONTH (REFERENCE_DATE DATE)
RETURNS (LAST_DAY DATE)
AS
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE D DATE;
BEGIN
  LAST_DAY = NULL;
  IF (REFERENCE_DATE IS NULL) THEN EXIT;
  I = 1;
  WHILE (I <= 33) DO
  BEGIN
    D = DATEADD(I DAY TO REFERENCE_DATE);
    IF (EXTRACT(MONTH FROM D) = EXTRACT(MONTH FROM REFERENCE_DATE)) THEN LAST_DAY = D;
    I = I + 1;
  END
END)",
      sqlGetUltimaReg(),
      StrutturaLudrafin::ProceduraTotalizza(),
      "CREATE OR ALTER EXCEPTION JUST_BOLL 'Scrittura già bollata.'",
      R"(CREATE OR ALTER TRIGGER FATT_BD0 FOR FATT ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE R BIGINT;
BEGIN
  EXECUTE PROCEDURE PROC_JUST_BOLL(OLD.NREG, OLD.ANNOREG) RETURNING_VALUES :R;
  IF (R IS NOT NULL) THEN EXCEPTION JUST_BOLL;
END)",
      R"(CREATE OR ALTER PROCEDURE PROC_CANDELETEPDC (CSP VARCHAR(25) NOT NULL)
RETURNS (RESULT BIGINT)
AS
BEGIN
  RESULT = NULL;
  SELECT FIRST 1 R.MASTER_ID FROM REGISTRAZIONI R WHERE R.CONTOSOTTOCONTO = :CSP INTO :RESULT;
END)",
      "CREATE OR ALTER EXCEPTION CANDELETEPDC 'Impossibile cancellare una voce PDC già usata.'",
      R"(CREATE OR ALTER TRIGGER PDC_BD0 FOR PDC ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE R BIGINT;
BEGIN
  IF (OLD.CSP IS NOT NULL) THEN
  BEGIN
    EXECUTE PROCEDURE PROC_CANDELETEPDC(OLD.CSP) RETURNING_VALUES :R;
    IF (R IS NOT NULL) THEN EXCEPTION CANDELETEPDC;
  END
END)",
      R"(CREATE OR ALTER TRIGGER REGISTRAZIONI_BIU0 FOR REGISTRAZIONI
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE S VARCHAR(25);
DECLARE VARIABLE P1 VARCHAR(25);
DECLARE VARIABLE P2 VARCHAR(25);
DECLARE VARIABLE P3 VARCHAR(25);
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE M INTEGER;
DECLARE VARIABLE Y INTEGER;
BEGIN
  IF (NEW.NFATT IS NULL) THEN NEW.NFATTTEMP = NULL;
  ELSE NEW.NFATTTEMP = LPAD(NEW.NFATT, 25, ' ');
  S = COALESCE(NEW.CONTOSOTTOCONTO, '');
  P1 = S;
  P2 = '';
  P3 = '';
  I = POSITION('-' IN S);
  IF (I > 0) THEN
  BEGIN
    P1 = SUBSTRING(S FROM 1 FOR I - 1);
    S = SUBSTRING(S FROM I + 1);
    I = POSITION('-' IN S);
    IF (I > 0) THEN
    BEGIN
      P2 = SUBSTRING(S FROM 1 FOR I - 1);
      P3 = SUBSTRING(S FROM I + 1);
    END
    ELSE P2 = S;
  END
  IF (P1 <> '') THEN NEW.CONTO = P1;
  IF (P2 <> '') THEN NEW.SOTTOCONTO = P2;
  IF (P3 <> '') THEN NEW.PARTITARIO = P3;
  IF (NEW.IVA_MP IS NOT NULL AND NEW.IVA_MP <> 'N' AND NEW.DATA IS NOT NULL) THEN
  BEGIN
    M = EXTRACT(MONTH FROM NEW.DATA) - 1;
    Y = EXTRACT(YEAR FROM NEW.DATA);
    IF (M = 0) THEN
    BEGIN
      M = 12;
      Y = Y - 1;
    END
    EXECUTE PROCEDURE LAST_DAY_OF_MONTH(CAST(Y || '-' || M || '-1' AS DATE))
      RETURNING_VALUES NEW.DATA_IVA;
  END
  ELSE NEW.DATA_IVA = NULL;
END)",
  };
}

}  // namespace

// QSqlDatabase is a handle: the copy kept here works on the caller's connection, not on a new one.
Restructure::Restructure(QSqlDatabase db, QString cartellaProgramma)
    : db_(std::move(db)), cartella_(std::move(cartellaProgramma)) {}

namespace {

// Firebird stores names written without quotes in upper case, so " fatt " must be looked up as
// FATT. An object created under a quoted lower-case name is not found this way.
QString nomeCatalogo(const QString& nome) { return nome.trimmed().toUpper(); }

// `passo` in a transaction of its own on the connection, committed when it ends well.
void inTransazione(QSqlDatabase db, const std::function<void()>& passo) {
  // When passo throws, the scope is left before conferma is reached, so the step's work is not
  // committed and the caller receives the original error.
  TransazioneFb transazione(db);
  if (!transazione.aperta()) throw ErroreDatabase(transazione.errore());
  passo();
  if (QString motivo; !transazione.conferma(&motivo)) throw ErroreDatabase(motivo);
}

// A catalogue read that failed is the database's error, as for every other statement here.
template <typename T>
T risposta(const CatalogoFb& c, T valore) {
  // The read has already run when this test is made, because it is evaluated as an argument of the
  // call. Without the test a failed read would pass for "not there" and the upgrade would try to
  // create an object that exists.
  if (!c.Riuscita()) throw ErroreDatabase(c.Errore());
  return valore;
}

}  // namespace

bool Restructure::TabellaPresente(const QString& tabella) const {
  CatalogoFb c(db_);
  return risposta(c, c.EsisteTabella(nomeCatalogo(tabella)));
}

// Firebird index names are unique in the whole database, so the index is looked up by name alone
// and its table compared afterwards. This also finds named primary key, unique and foreign key
// constraints, whose index takes the constraint's name; faseB and faseC rely on that.
bool Restructure::IndicePresente(const QString& tabella, const QString& indice) const {
  CatalogoFb c(db_);
  const std::optional<IndiceCatalogo> i = risposta(c, c.Indice(nomeCatalogo(indice)));
  return i && i->tabella == nomeCatalogo(tabella);
}

bool Restructure::ProceduraPresente(const QString& procedura) const {
  CatalogoFb c(db_);
  return risposta(c, c.EsisteProcedura(nomeCatalogo(procedura)));
}

// Trigger names too are unique in the whole database: one of the same name on another table
// answers false here.
bool Restructure::TriggerPresente(const QString& tabella, const QString& trigger) const {
  CatalogoFb c(db_);
  const std::optional<TriggerCatalogo> t = risposta(c, c.Trigger(nomeCatalogo(trigger)));
  return t && t->tabella == nomeCatalogo(tabella);
}

bool Restructure::CampoPresente(const QString& tabella, const QString& campo) const {
  CatalogoFb c(db_);
  return risposta(c, c.Campo(nomeCatalogo(tabella), nomeCatalogo(campo))).has_value();
}

// Empty when the column does not exist. A column declared with a plain type has a domain made by
// the engine, whose name starts with RDB$; faseC tells the two kinds apart by that prefix.
QString Restructure::DominioDelCampo(const QString& tabella, const QString& campo) const {
  CatalogoFb c(db_);
  const std::optional<CampoCatalogo> f =
      risposta(c, c.Campo(nomeCatalogo(tabella), nomeCatalogo(campo)));
  return f ? f->dominio : QString();
}

bool Restructure::DominioPresente(const QString& dominio) const {
  CatalogoFb c(db_);
  return risposta(c, c.EsisteDominio(nomeCatalogo(dominio)));
}

// The column types carry their DEFAULT and CHECK clauses: each is added as written when missing,
// never retyped. Inside the upgrade's transaction the columns join it.
void Restructure::aggiungiCampi(const char* tabella, const QList<CampoNuovo>& campi) const {
  Tabella t{tabella, {}, {}};
  for (const auto& [nome, tipo] : campi) t.campi << CampoTabella::colonna(nome, tipo);
  // Columns already present count as no error, which is why the same column may be asked for in
  // more than one phase, as MASTER_ID_REF of FATT is.
  const QList<EsitoIstruzione> errori = AllineaStruttura(db_, {t});
  if (errori.isEmpty()) return;
  // Only the first failure is reported, with the statement's error line standing in when the
  // engine gave no message.
  const EsitoIstruzione& e = errori.first();
  throw ErroreDatabase(e.messaggio.isEmpty() ? e.RigaErrore() : e.messaggio);
}

// The names are read before the first ALTER. A failing ALTER throws at once and leaves the
// triggers after it as they were, so a caller must expect a table with some on and some off.
void Restructure::AttivaTriggerTabella(const QString& tabella, bool attivo) const {
  CatalogoFb c(db_);
  const QStringList nomi = risposta(c, c.TriggerDellaTabella(nomeCatalogo(tabella), true));
  for (const QString& n : nomi)
    EseguiContabile(db_, "ALTER TRIGGER " + identificatore(n) + (attivo ? " ACTIVE" : " INACTIVE"));
}

// A trigger added to the upgrade needs its name here as well, or nothing turns it on again after
// an interrupted run. The names must be in upper case, since they reach the catalogue as written.
QStringList Restructure::TriggerDellaStruttura() {
  return StrutturaLudrafin::TriggerBase() +
         QStringList{"LOG_TABLE_BI0", "CESPITI_BI", "MOVIMENTI_CESPITI_BI", "FATT_AU0",
                     "FATT_BD0", "PDC_BD0", "REGISTRAZIONI_BIU0"};
}

// Triggers not created yet are skipped, so this can also run after a failure in an early phase.
// One of these triggers switched off by hand is turned on again at the next run.
void Restructure::AttivaTriggerDellaStruttura() const {
  CatalogoFb c(db_);
  for (const QString& nome : TriggerDellaStruttura()) {
    const std::optional<TriggerCatalogo> t = risposta(c, c.Trigger(nome));
    if (t && !t->attivo) EseguiContabile(db_, "ALTER TRIGGER " + identificatore(nome) + " ACTIVE");
  }
}

// Called only between steps, with no transaction of the upgrade open, so a stop request does not
// cut a step in half.
void Restructure::fermaSeRichiesto() const {
  if (ArrestoSuSegnale::Richiesto())
    throw ErroreDatabase(
        QStringLiteral("Aggiornamento del database %1.").arg(ArrestoSuSegnale::Descrizione()));
}

void Restructure::scriviVersione(int versione) {
  // A table left without its row (a creation cut short) gets it here.
  QSqlQuery q(db_);
  // Moves the version only forward: a stored 30 becomes 33 when 33 is asked for, while a stored 36
  // stays.
  QString errore;
  if (!ApriControllato(q, "UPDATE VERSIONE SET VERSIONE = ? WHERE VERSIONE IS NULL OR VERSIONE < ?",
                       {versione, versione}, &errore))
    throw ErroreDatabase(errore);
  // No row changed has two possible causes: the stored version is already equal or higher, or the
  // table is empty. The count below tells them apart, and only the empty table gets a new row.
  if (q.numRowsAffected() > 0) return;
  const QVariant righe = ValoreContabile(db_, "SELECT COUNT(*) FROM VERSIONE");
  if (righe.toInt() == 0) EseguiContabile(db_, "INSERT INTO VERSIONE (VERSIONE) VALUES (?)", {versione});
}

// The version is written after the work and inside the same transaction, so an exception from
// passo leaves the old version stored. An empty function is allowed and stores just the version.
void Restructure::passoConVersione(int versione, const std::function<void()>& passo) {
  fermaSeRichiesto();
  inTransazione(db_, [&] {
    if (passo) passo();
    scriviVersione(versione);
  });
}

void Restructure::Esegui() {
  // The results of an earlier run are cleared first, so the same object can run again without
  // showing an old error.
  transazioneOk_ = false;
  erroreTransazione_.clear();
  erroreUltimaFase_.clear();
  errore_.clear();
  v_ = 0;
  // Declared before triggerAttivi and therefore destroyed after it: on a failing run the triggers
  // are turned on again while the lock object still exists.
  StrutturaLudrafin::BloccoStruttura blocco(db_);
  if (!blocco.acquisisci(StrutturaLudrafin::AttesaBloccoStrutturaMs))
    throw ErroreDatabase(blocco.errore());
  // However the run ends, no trigger of the structure stays off.
  struct TriggerAttivi {
    const Restructure& r;
    bool fatto = false;
    // Nothing may escape from here: a destructor that throws, above all while another exception is
    // travelling, ends the program.
    ~TriggerAttivi() {
      if (fatto) return;
      try {
        r.AttivaTriggerDellaStruttura();
      } catch (const ErroreDatabase&) {
        // The run is failing already; the next one checks them again.
      }
    }
  } triggerAttivi{*this};

  // Must come first: faseB uses the domains PERCENTUALI, T_YESNO and SOLDI without creating them.
  StrutturaLudrafin::CompletaStrutturaBase(db_);
  faseA();
  // A database at the current version, or at a higher one, stops here after faseA. Below it faseB
  // and faseC run whatever the version, and check the catalogue or v_ where a repeat would fail.
  if (v_ < VersioneStrutturaLudrafin) {
    fermaSeRichiesto();
    faseB();
    fermaSeRichiesto();
    if (faseC()) faseD();
  }
  // Set before the call below, so that if that call fails its error reaches the caller and the
  // destructor does not try a second time.
  triggerAttivi.fatto = true;
  AttivaTriggerDellaStruttura();
}

// Every run: the tables the phases below rely on, the version stored.
void Restructure::faseA() {
  if (!TabellaPresente("BACKUP")) {
    EseguiContabile(db_, QStringLiteral("CREATE TABLE BACKUP (NOME VARCHAR(%1))").arg(LunghezzaNomeBackup));
  } else {
    // Whole paths: a database made with a shorter column gets the current width.
    const QString dominio = DominioDelCampo("BACKUP", "NOME");
    CatalogoFb c(db_);
    const std::optional<DominioCatalogo> tipo = risposta(c, c.Dominio(dominio));
    // Type 37 is the one faseC also writes as VARCHAR. A width of 255 would grow to 1024, while
    // 1024 or more is left alone, since Firebird refuses to shorten a column.
    if (tipo && tipo->tipo == 37 && tipo->lunghezza < LunghezzaNomeBackup)
      EseguiContabile(db_, QStringLiteral("ALTER TABLE BACKUP ALTER NOME TYPE VARCHAR(%1)")
                               .arg(LunghezzaNomeBackup));
  }
  if (TabellaPresente("VERSIONE")) {
    QSqlQuery q = ApriContabile(db_, "SELECT * FROM VERSIONE");
    // An empty table and a NULL version both give 0, just as a missing table does, and 0 makes
    // every step of faseD run.
    v_ = q.next() ? q.value("VERSIONE").toInt() : 0;
  } else {
    // Its row comes with the first version reached.
    EseguiContabile(db_, "CREATE TABLE VERSIONE (VERSIONE INTEGER)");
    v_ = 0;
  }
}

// Tables come before their constraints and triggers, and the two domains before faseC, which gives
// them to columns of REGISTRAZIONI. No single transaction covers the phase: what was created
// before a failure stays, so each object needs its own test.
void Restructure::faseB() {
  if (!DominioPresente("NUMDOC")) EseguiContabile(db_, "CREATE DOMAIN NUMDOC AS VARCHAR(25)");
  if (!DominioPresente("D_CODICEINT"))
    EseguiContabile(db_, "CREATE DOMAIN D_CODICEINT AS VARCHAR(31)");
  if (!TabellaPresente("CESPITI"))
    EseguiContabile(db_, R"(CREATE TABLE CESPITI (
      CODICE BIGINT NOT NULL, DESCRIZIONE VARCHAR(100), CATEGORIA VARCHAR(25) NOT NULL,
      PERIODI SMALLINT, ORDINARIO PERCENTUALI, ANTICIPATO PERCENTUALI, INDEDUCIBILE PERCENTUALI,
      PRIMO_ANNO PERCENTUALI, AMMORTAMENTO_IN_CONTO T_YESNO, SOSPENDI_CALCOLO T_YESNO,
      VALORE_CONTABILE SOLDI, FONDO_AMMORTAMENTI SOLDI, RESIDUO SOLDI, IMPORTO_CESSIONE SOLDI,
      MINUS_PLUSVALENZA SOLDI))");
  if (!TabellaPresente("MOVIMENTI_CESPITI"))
    EseguiContabile(db_, R"(CREATE TABLE MOVIMENTI_CESPITI (
      MASTER_ID BIGINT NOT NULL, CESPITE_ID BIGINT, DATA DATE, DESCRIZIONE VARCHAR(100),
      IMPORTO SOLDI, AMMORTAMENTO PERCENTUALI, PERIODI SMALLINT, AMM_IND PERCENTUALI,
      COSTO_STORICO SOLDI, QUOTA_IND SOLDI, TIPO CHAR(1)))");
  // Each object on its own: a run cut short between them leaves the rest to the next one.
  if (!TabellaPresente("LIBRIIVA"))
    EseguiContabile(db_, "CREATE TABLE LIBRIIVA (ID SMALLINT, DESCR VARCHAR(100), TIPO CHAR(1) "
                         "CHECK ((TIPO IS NULL) OR (TIPO IN ('A','V','C'))))");
  if (!IndicePresente("LIBRIIVA", "UNQ1_LIBRIIVA"))
    EseguiContabile(db_, "ALTER TABLE LIBRIIVA ADD CONSTRAINT UNQ1_LIBRIIVA UNIQUE (ID)");
  // The books come with the table; an upgrade finding it empty was cut short before them.
  if (ValoreContabile(db_, "SELECT COUNT(*) FROM LIBRIIVA").toInt() == 0) {
    // The numbers are the ones LIBROIVA of the default causals refers to: code 1 goes to book 10,
    // code 3 to book 30.
    const QList<std::tuple<int, const char*, const char*>> libri{
        {10, "IVA Vendite", "V"},    {20, "Corrispettivi", "C"}, {30, "IVA Acquisti", "A"},
        {40, "IVA Vendite PA", "V"}, {50, "IVA Vendite RC", "V"}};
    // The rows go in together or not at all: an empty table is the only sign that they are
    // missing, so a part of them would stop the rest from ever being added.
    inTransazione(db_, [&] {
      for (const auto& [id, descr, tipo] : libri)
        EseguiContabile(db_, "INSERT INTO LIBRIIVA (ID, DESCR, TIPO) VALUES (?, ?, ?)",
                        {id, QString::fromUtf8(descr), QString::fromLatin1(tipo)});
    });
  }
  if (TabellaPresente("LOG_TABLE"))
    EseguiContabile(db_, "DELETE FROM LOG_TABLE WHERE DATA < DATEADD(-30 DAY TO CURRENT_TIMESTAMP)");
  else
    EseguiContabile(db_, "CREATE TABLE LOG_TABLE (DATA TIMESTAMP, ID BIGINT, TABELLA VARCHAR(50), "
                         "AZIONE CHAR(1), USERNAME VARCHAR(50))");
  // USERNAME is filled only together with DATA: a row that brings its own date keeps the user name
  // it was given, even a null one.
  if (!TriggerPresente("LOG_TABLE", "LOG_TABLE_BI0"))
    EseguiContabile(db_, R"(CREATE TRIGGER LOG_TABLE_BI0 FOR LOG_TABLE ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.DATA IS NULL) THEN
  BEGIN
    NEW.DATA = CURRENT_TIMESTAMP;
    NEW.USERNAME = CURRENT_USER;
  END
END)");
  // The primary key must exist before the foreign key of MOVIMENTI_CESPITI below can refer to it.
  if (!IndicePresente("CESPITI", "PK_CESPITI"))
    EseguiContabile(db_, "ALTER TABLE CESPITI ADD CONSTRAINT PK_CESPITI PRIMARY KEY (CODICE)");
  if (!IndicePresente("MOVIMENTI_CESPITI", "PK_MOVIMENTI_CESPITI"))
    EseguiContabile(db_, "ALTER TABLE MOVIMENTI_CESPITI ADD CONSTRAINT PK_MOVIMENTI_CESPITI "
                         "PRIMARY KEY (MASTER_ID)");
  if (!IndicePresente("MOVIMENTI_CESPITI", "FK_MOVIMENTI_CESPITI_1"))
    EseguiContabile(db_, "ALTER TABLE MOVIMENTI_CESPITI ADD CONSTRAINT FK_MOVIMENTI_CESPITI_1 "
                         "FOREIGN KEY (CESPITE_ID) REFERENCES CESPITI (CODICE) ON DELETE CASCADE");
  // Fails, and ends the run with an exception, if the table already holds one code twice. Once in
  // place, the MATCHING clause of scriviCausale can find one row at most.
  if (!IndicePresente("TUTTECAUSALI", "UNQ1_TUTTECAUSALI"))
    EseguiContabile(db_, "ALTER TABLE TUTTECAUSALI ADD CONSTRAINT UNQ1_TUTTECAUSALI UNIQUE (CAUSALE)");
  // The highest code plus one gave two desks the same code and a deleted asset's code again: the
  // codes come from a generator, passing over those given before it existed.
  if (!ValoreContabile(db_, "SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_CESPITI_ID'").isValid())
    EseguiContabile(db_, "CREATE SEQUENCE GEN_CESPITI_ID");
  // The source text is tested and not just the name, because a procedure of this name may exist
  // with another body. With codes 1 to 3 already in CESPITI a new generator draws 1, 2 and 3,
  // finds them taken and returns 4.
  if (!ValoreContabile(db_, "SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SP_GEN_CESPITI_ID' "
                            "AND RDB$PROCEDURE_SOURCE CONTAINING 'GEN_ID(GEN_CESPITI_ID'")
           .isValid())
    EseguiContabile(db_, R"(CREATE OR ALTER PROCEDURE SP_GEN_CESPITI_ID RETURNS (ID INTEGER)
AS
BEGIN
  ID = GEN_ID(GEN_CESPITI_ID, 1);
  WHILE (EXISTS(SELECT 1 FROM CESPITI C WHERE C.CODICE = :ID)) DO ID = GEN_ID(GEN_CESPITI_ID, 1);
END)");
  // Asked first so that the same grant is not repeated at every upgrade.
  if (!ValoreContabile(db_, "SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = "
                            "'SP_GEN_CESPITI_ID' AND RDB$USER = 'SYSDBA' AND RDB$PRIVILEGE = 'X'")
           .isValid())
    EseguiContabile(db_, "GRANT EXECUTE ON PROCEDURE SP_GEN_CESPITI_ID TO SYSDBA");
  // Only a missing code is drawn from the generator; a code given by the insert is kept.
  if (!TriggerPresente("CESPITI", "CESPITI_BI"))
    EseguiContabile(db_, R"(CREATE TRIGGER CESPITI_BI FOR CESPITI ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODICE IS NULL) THEN EXECUTE PROCEDURE SP_GEN_CESPITI_ID RETURNING_VALUES NEW.CODICE;
END)");
  if (!TriggerPresente("MOVIMENTI_CESPITI", "MOVIMENTI_CESPITI_BI"))
    EseguiContabile(db_, R"(CREATE TRIGGER MOVIMENTI_CESPITI_BI FOR MOVIMENTI_CESPITI
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.MASTER_ID IS NULL) THEN NEW.MASTER_ID = GEN_ID(GEN_MASTER_ID, 1);
END)");
  // Carries a changed line over to its mirrors: with COEFF_REF -1, amounts of 100 and 22 become
  // -100 and -22 on the mirror, and a null coefficient counts as 1. The mirror's own update fires
  // the trigger again, so mirrors of a mirror follow too.
  if (!TriggerPresente("FATT", "FATT_AU0")) {
    // The trigger reads the mirror columns, which the transaction below would add only later:
    // without them here its creation fails and no start-up could ever finish the upgrade.
    aggiungiCampi("FATT", {{"MASTER_ID_REF", "BIGINT"}, {"COEFF_REF", "PERCENTUALI"}});
    // A line naming itself as its own mirror is left alone: following it would never end.
    EseguiContabile(db_, R"(CREATE TRIGGER FATT_AU0 FOR FATT ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
  UPDATE FATT F SET
    F.IMPONIBILE = COALESCE(F.COEFF_REF, 1) * NEW.IMPONIBILE,
    F.IVA = COALESCE(F.COEFF_REF, 1) * NEW.IVA
  WHERE F.MASTER_ID_REF = NEW.MASTER_ID AND F.MASTER_ID <> NEW.MASTER_ID;
END)");
  }
  const QList<CampoNuovo> colonnePdc{
      {"CONTO_AMMORTAMENTO", "VARCHAR(25)"}, {"CONTO_FONDO_AMMORTAMENTO", "VARCHAR(25)"},
      {"CONTO_FONDO_SVALUTAZIONE", "VARCHAR(25)"}, {"IDPAESE", "CHAR(2)"},
      {"SEDE_INDIRIZZO", "VARCHAR(60)"}, {"SEDE_CIVICO", "VARCHAR(8)"},
      {"SEDE_CAP", "VARCHAR(5)"}, {"SEDE_COMUNE", "VARCHAR(60)"}, {"SEDE_NAZIONE", "CHAR(2)"},
      {"SO_INDIRIZZO", "VARCHAR(60)"}, {"SO_CIVICO", "VARCHAR(8)"}, {"SO_CAP", "VARCHAR(5)"},
      {"SO_COMUNE", "VARCHAR(60)"}, {"SO_PROVINCIA", "CHAR(2)"}, {"SO_NAZIONE", "CHAR(2)"},
      {"RF_IDPAESE", "CHAR(2)"}, {"RF_IDCODICE", "VARCHAR(28)"},
      {"RF_DENOMINAZIONE", "VARCHAR(80)"}};
  aggiungiCampi("PDC", colonnePdc);
  // A table created above has these columns already; the call serves databases whose table was
  // there before with fewer columns.
  aggiungiCampi("CESPITI", {{"INDEDUCIBILE", "PERCENTUALI"}, {"PERIODI", "SMALLINT"}});
  aggiungiCampi("MOVIMENTI_CESPITI", {{"COSTO_STORICO", "SOLDI"}, {"AMM_IND", "PERCENTUALI"},
                                      {"QUOTA_IND", "SOLDI"}, {"PERIODI", "SMALLINT"}});
}

// Returns true only after the commit. A database error does not leave as an exception: it is kept
// as text, the transaction is undone and faseD is not run, so the stored version does not move.
bool Restructure::faseC() {
  TransazioneFb transazione(db_);
  if (!transazione.aperta()) {
    erroreTransazione_ = transazione.errore();
    errore_ = erroreTransazione_;
    return false;
  }
  try {
    if (CampoPresente("IVA", "NATURAPA")) {
      const QString dominio = DominioDelCampo("IVA", "NATURAPA");
      CatalogoFb c(db_);
      const std::optional<DominioCatalogo> tipoDominio = risposta(c, c.Dominio(dominio));
      // A column that already holds four characters or more is left alone.
      if (tipoDominio && tipoDominio->lunghezza < 4) {
        // The column keeps its kind, CHAR or VARCHAR, and only the length changes. A domain made
        // by the engine is widened through its column, a named one through the domain itself,
        // which widens every other column using it.
        const QString tipo = tipoDominio->tipo == 37 ? "VARCHAR(4)" : "CHAR(4)";
        // A widening keeps the stored values; a shorter length would be refused by the engine.
        if (dominio.startsWith(QLatin1String("RDB$")))
          EseguiContabile(db_, "ALTER TABLE IVA ALTER NATURAPA TYPE " + tipo);
        else
          EseguiContabile(db_, "ALTER DOMAIN " + identificatore(dominio) + " TYPE " + tipo);
      }
    } else {
      EseguiContabile(db_, "ALTER TABLE IVA ADD NATURAPA CHAR(4)");
    }
    aggiungiCampi("IVA", {{"ESIG", "CHAR(1)"}});
    aggiungiCampi("FATT",
                  {{"ESIG", "CHAR(1)"}, {"MASTER_ID_REF", "BIGINT"}, {"COEFF_REF", "PERCENTUALI"}});
    // Has to precede faseD: scriviCausale names these columns in its statement and would fail
    // without them.
    aggiungiCampi(
        "TUTTECAUSALI",
        {{"IVA", "T_YESNO DEFAULT 'N'"},
         {"LIBROIVA", "SMALLINT"},
         {"SEGNO", "SMALLINT DEFAULT 1"},
         {"SOSPESA", "T_YESNO DEFAULT 'N'"},
         {"TIPOMOV", "CHAR(1) DEFAULT 'N' CHECK ((TIPOMOV IS NULL) OR (TIPOMOV IN ('A','N','C')))"},
         {"SEMPLIFICATA", "T_YESNO DEFAULT 'N'"},
         {"REVERSE", "T_YESNO DEFAULT 'N'"},
         {"R_O", "T_YESNO DEFAULT 'N'"},
         {"TIPODOCPA", "CHAR(4)"},
         {"COMPLETA", "BLOB SUB_TYPE 1 SEGMENT SIZE 80"}});
    // Needed before the statements of sqlFaseC10, whose trigger on REGISTRAZIONI reads IVA_MP and
    // writes DATA_IVA.
    aggiungiCampi("REGISTRAZIONI", {{"FORCE_TFATT", "T_YESNO DEFAULT 'N'"},
                                    {"IVA_MP", "T_YESNO DEFAULT 'N'"},
                                    {"DATA_IVA", "DATE"}});
    // Deleting a line deletes its mirrors with it. The column MASTER_ID_REF has to exist by now,
    // hence the place after aggiungiCampi.
    if (!IndicePresente("FATT", "FK_FATT_DEL_REF"))
      EseguiContabile(db_, "ALTER TABLE FATT ADD CONSTRAINT FK_FATT_DEL_REF FOREIGN KEY "
                           "(MASTER_ID_REF) REFERENCES FATT (MASTER_ID) ON DELETE CASCADE");
    // Drop and creation share the transaction, so a failure further on brings the old trigger
    // back. A database without the old trigger, or already at version 4, is left as it is.
    if (TriggerPresente("REGISTRAZIONI", "REGISTRAZIONI_BD0") && v_ < 4) {
      EseguiContabile(db_, "DROP TRIGGER REGISTRAZIONI_BD0");
      EseguiContabile(db_, StrutturaLudrafin::TriggerRegistrazioniAD0());
    }
    if (TriggerPresente("REGISTRAZIONI", "REGISTRAZIONI_AU0") && v_ < 10) {
      EseguiContabile(db_, "DROP TRIGGER REGISTRAZIONI_AU0");
      EseguiContabile(db_, StrutturaLudrafin::TriggerRegistrazioniAU0());
    }
    // Makes room for the step to version 33: NFATTTEMP is padded to 25 characters, the width of
    // NUMDOC, and CODICEINT grows to 31, the width of D_CODICEINT.
    if (v_ < 33) {
      EseguiContabile(db_, "ALTER TABLE REGISTRAZIONI ALTER NFATT TYPE NUMDOC");
      EseguiContabile(db_, "ALTER TABLE REGISTRAZIONI ALTER NFATTTEMP TYPE NUMDOC");
      EseguiContabile(db_, "ALTER TABLE REGISTRAZIONI ALTER CODICEINT TYPE D_CODICEINT");
    }
    for (const QString& sql : sqlFaseC10()) EseguiContabile(db_, sql);
    // The version moves only with the data steps below, each in the transaction of its data.
    if (QString motivo; !transazione.conferma(&motivo)) throw ErroreDatabase(motivo);
    // Set after the commit has succeeded, since this flag is also the return value that lets faseD
    // start.
    transazioneOk_ = true;
  } catch (const ErroreDatabase& e) {
    erroreTransazione_ = e.testo();
    errore_ = erroreTransazione_;
    transazione.annulla();
  }
  return transazioneOk_;
}

// Steps run in rising order, each committing its own version. If the step to 33 fails on a new
// database, 30 stays stored and the next run resumes from 33. transazioneOk_ remains true in that
// case, because faseC did commit.
void Restructure::faseD() {
  try {
    if (v_ < 30)
      passoConVersione(30, [this] {
        for (const CausaleDefault& c : kCausali) scriviCausale(db_, c, c.tipoDocPa);
        // The table above defines only codes 10 to 14 of this range; for another number the UPDATE
        // changes nothing unless the database has a causal with that code.
        for (int n = 10; n <= 19; ++n) {
          const QString nome = QStringLiteral("TUTTECAUSALI_%1_COMPLETA.TXT").arg(n);
          QFile f(trovaFile(cartella_, nome));
          // A file that cannot be opened is not an error: COMPLETA keeps its value and the version
          // still moves to 30. A file supplied afterwards is therefore not loaded by a later run.
          if (!f.open(QIODevice::ReadOnly)) continue;
          EseguiContabile(db_, "UPDATE TUTTECAUSALI SET COMPLETA = ? WHERE CAUSALE = ?",
                          {decodificaTesto(f.readAll()), n});
        }
      });
    if (v_ < 33) {
      // Asked before the triggers go off, so that a stop request does not switch them off for
      // nothing.
      fermaSeRichiesto();
      // The journal's triggers would rewrite the rows being migrated: off for the migration,
      // on again however it ends (and checked again at every run).
      struct TriggerSpenti {
        const Restructure& r;
        // If this throws halfway, the object was never complete and its destructor does not run.
        // The triggers already off are then turned on by the check that ends Esegui.
        explicit TriggerSpenti(const Restructure& restructure) : r(restructure) {
          r.AttivaTriggerTabella("REGISTRAZIONI", false);
        }
        // Runs after the migration's transaction has ended, whether it was committed or not,
        // because that transaction lives inside passoConVersione.
        ~TriggerSpenti() {
          try {
            r.AttivaTriggerTabella("REGISTRAZIONI", true);
          } catch (const ErroreDatabase&) {
            // Left to the check at the end of the run.
          }
        }
      } spenti(*this);
      passoConVersione(33, [this] {
        // Writes what REGISTRAZIONI_BIU0 would have written, as that trigger is off: invoice
        // number 12 becomes 23 blanks followed by 12, so that text order follows numeric order. In
        // the second statement a code of 21 characters grows to 31 (6, 10 blanks, 15), and the
        // length test keeps codes already that wide from being shifted again.
        EseguiContabile(db_, "UPDATE REGISTRAZIONI SET NFATTTEMP = LPAD(NFATT, 25, ' ') "
                             "WHERE NFATT IS NOT NULL");
        // Internal codes of the old width (6 + 15): the number moves right by ten places.
        EseguiContabile(db_, "UPDATE REGISTRAZIONI SET CODICEINT = SUBSTRING(CODICEINT FROM 1 FOR 6) "
                             "|| '          ' || SUBSTRING(CODICEINT FROM 7 FOR 21) "
                             "WHERE CODICEINT IS NOT NULL AND CHAR_LENGTH(CODICEINT) <= 21");
      });
    }
    // On a new database this follows the step to version 30 and replaces the TD10 and TD11 written
    // there. The whole row is written again, not just the document type.
    if (v_ < 35)
      passoConVersione(35, [this] {
        scriviCausale(db_, kCausali[13], "TD18");
        scriviCausale(db_, kCausali[14], "TD17");
      });
    // Stores the current version and does nothing else. It has to stay last: a step placed after
    // it would be skipped for good if the run ended between the two.
    passoConVersione(VersioneStrutturaLudrafin, {});
  } catch (const ErroreDatabase& e) {
    // A stop request must reach the caller of Esegui as an exception; any other error ends the
    // phase quietly and is read through errore().
    if (ArrestoSuSegnale::Richiesto()) throw;
    erroreUltimaFase_ = e.testo();
    errore_ = erroreUltimaFase_;
  }
}

}  // namespace orv::contabilita
