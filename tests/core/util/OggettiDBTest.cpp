/*
 * Builds and alters a Firebird schema through the routines under test, then judges the outcome by
 * reading the RDB$ system tables and by inserting real rows. The OggettiDB fixture wraps the
 * inherited db_ connection in small query helpers, and the parameterised suites that touch the
 * database derive from it to share them. Tests whose fields name a standard domain run CreaDomini
 * first, because a field can only refer to a domain that exists. Later tests look at what comes
 * back from a refused statement and at the catalogue snapshot that a caller may pass through
 * several routines in turn.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>

#include "core/util/OggettiDB.h"
#include "core/util/Query.h"
#include "platform/CatalogoFb.h"
#include "tests/support/DatabaseVuotoTest.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;

class OggettiDB : public test::DatabaseVuotoTest {
 protected:
  // Reads the first column of the first row. A failed query and an empty result both give an
  // invalid QVariant, and its isNull() is true just as for a stored null.
  QVariant valore(const QString& sql) {
    QSqlQuery q(db_);
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0);
  }
  // toInt() makes 0 of an invalid or null value, so an object that is not in the catalogue reads
  // as 0 here.
  int conta(const QString& sql) { return valore(sql).toInt(); }
  // Tells whether the engine accepted the statement; the tests that expect a refusal rely on this.
  // The query is local, so its statement is released before the next one runs.
  bool esegui(const QString& sql) {
    QSqlQuery q(db_);
    return q.exec(sql);
  }
  // Domain of a field and its null flag, as the system tables hold them.
  QString dominioDi(const QString& tabella, const QString& campo) {
    // The system tables keep names in blank-padded CHAR columns, hence the trim on the result. The
    // comparison ignores that padding but not the case, so callers pass names in upper case.
    return valore(QStringLiteral("select trim(RDB$FIELD_SOURCE) from RDB$RELATION_FIELDS where "
                                 "RDB$RELATION_NAME = '%1' and RDB$FIELD_NAME = '%2'")
                      .arg(tabella, campo))
        .toString();
  }
  bool nonNullo(const QString& tabella, const QString& campo) {
    // The flag is null, not 0, for a field that was never declared NOT NULL, so coalesce is
    // needed. It belongs to the field itself: a NOT NULL held by the domain would not show here.
    return valore(QStringLiteral("select coalesce(RDB$NULL_FLAG, 0) from RDB$RELATION_FIELDS where "
                                 "RDB$RELATION_NAME = '%1' and RDB$FIELD_NAME = '%2'")
                      .arg(tabella, campo))
               .toInt() == 1;
  }
  QStringList campiDi(const QString& tabella) {
    QStringList out;
    // Ordering by position lets the tests check the sequence in which fields were added as well as
    // their names. An unknown table gives an empty list.
    QSqlQuery q(db_);
    q.exec(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where "
                          "RDB$RELATION_NAME = '%1' order by RDB$FIELD_POSITION")
               .arg(tabella));
    while (q.next()) out << q.value(0).toString();
    return out;
  }

};

// These names feed the IN list of the count queries. A domain that CreaDomini makes but that is
// not listed here goes uncounted, and a new entry changes the 24 expected below.
const char* const NomiDomini[] = {
    "BARCODE13", "CHIAVE_INT", "INTERO_STD",  "NUMERI_15_2", "NUMERI_15_5",   "DATA_STD",
    "DATA_TIME_STD", "FLAG_CHAR", "SI_NO",    "CHIAVE_STR3", "CHIAVE_STR5",   "STR_5",
    "STR_15",    "STR_25",     "STR_50",      "STR_70",      "STR_100",       "STR_250",
    "STR_INF",   "PARTITARIO_DOM", "IBAN_DOM", "MOVMAG_TYPE", "FOTO",         "MYBLOB"};

QString elencoDomini() {
  QStringList nomi;
  for (const char* n : NomiDomini) nomi << QStringLiteral("'%1'").arg(QLatin1String(n));
  return nomi.join(',');
}

TEST_F(OggettiDB, CreaDominiDueVolteLascia24DominiERiallineaSoloITipi) {
  // A domain left narrower by an older version: it is widened and keeps its own default.
  ASSERT_TRUE(esegui("CREATE DOMAIN STR_70 AS VARCHAR(40) DEFAULT 'x'"));
  const QString contaSql =
      "select count(*) from RDB$FIELDS where trim(RDB$FIELD_NAME) in (" + elencoDomini() + ")";
  // The first round meets STR_70 already there and the other 23 names missing; the second finds
  // them all. Both must end with the same catalogue, which shows that CreaDomini can be run again
  // on a database it has already set up.
  for (int giro = 1; giro <= 2; ++giro) {
    SCOPED_TRACE(giro);
    ASSERT_TRUE(CreaDomini(db_));
    EXPECT_EQ(conta(contaSql), 24);
    EXPECT_EQ(conta("select RDB$CHARACTER_LENGTH from RDB$FIELDS where RDB$FIELD_NAME='STR_70'"), 70);
    // The default's source is a text blob, cast so that it reads as a plain string. Firebird
    // stores it with its keyword, so the expected text is DEFAULT 'x' and not just 'x'.
    EXPECT_EQ(valore("select cast(RDB$DEFAULT_SOURCE as varchar(50)) from RDB$FIELDS where "
                     "RDB$FIELD_NAME='STR_70'")
                  .toString()
                  .trimmed(),
              "DEFAULT 'x'");
    // Sub-type 1 is a text blob; 0 would be a binary one.
    EXPECT_EQ(conta("select RDB$FIELD_SUB_TYPE from RDB$FIELDS where RDB$FIELD_NAME='STR_INF'"), 1);
  }
}

struct CasoDominio {
  const char* nome;
  // Firebird's codes: 8 is INTEGER, 14 CHAR, 16 a 64-bit integer, 35 TIMESTAMP, 37 VARCHAR and 261
  // BLOB. A NUMERIC(15,n) is stored as a scaled 64-bit integer, so NUMERI_15_5 shows 16 as well.
  int tipo;       // RDB$FIELD_TYPE
  int lunghezza;  // RDB$CHARACTER_LENGTH, 0 when not text
  // Firebird keeps the scale as a negative power of ten: five decimals are -5.
  int scala;
  const char* predefinito;  // as inserted into a table that names no value; nullptr: null
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it
// the struct would be printed as raw bytes.
void PrintTo(const CasoDominio& c, std::ostream* os) { *os << c.nome; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one OggettiDB already has.
class DominioStandard : public OggettiDB, public ::testing::WithParamInterface<CasoDominio> {};

TEST_P(DominioStandard, HaTipoEPredefinito) {
  const CasoDominio& c = GetParam();
  ASSERT_TRUE(CreaDomini(db_));
  const QString n = QLatin1String(c.nome);
  EXPECT_EQ(conta("select RDB$FIELD_TYPE from RDB$FIELDS where RDB$FIELD_NAME='" + n + "'"), c.tipo);
  if (c.lunghezza) {
    EXPECT_EQ(conta("select RDB$CHARACTER_LENGTH from RDB$FIELDS where RDB$FIELD_NAME='" + n + "'"),
              c.lunghezza);
  }
  EXPECT_EQ(conta("select coalesce(RDB$FIELD_SCALE,0) from RDB$FIELDS where RDB$FIELD_NAME='" + n + "'"),
            c.scala);
  // The default as a new row receives it.
  ASSERT_TRUE(esegui("CREATE TABLE T_DOM (ID INTEGER, V " + n + ")"));
  // V is left out on purpose: the engine applies a domain default only to a column the insert does
  // not name, while an explicit NULL would be stored as null.
  ASSERT_TRUE(esegui("INSERT INTO T_DOM (ID) VALUES (1)"));
  // CHAR values come back padded to full length. BARCODE13 defaults to empty text and is read as
  // 13 blanks, which trimmed() below brings back to "".
  const QVariant v = valore("select V from T_DOM");
  if (c.predefinito == nullptr)
    EXPECT_TRUE(v.isNull());
  else
    EXPECT_EQ(v.toString().trimmed(), QString::fromUtf8(c.predefinito));
}

INSTANTIATE_TEST_SUITE_P(
    Domini, DominioStandard,
    ::testing::Values(CasoDominio{"BARCODE13", 14, 13, 0, ""}, CasoDominio{"CHIAVE_INT", 16, 0, 0, "0"},
                      CasoDominio{"INTERO_STD", 8, 0, 0, nullptr},
                      CasoDominio{"NUMERI_15_5", 16, 0, -5, "0"},
                      CasoDominio{"DATA_TIME_STD", 35, 0, 0, nullptr},
                      CasoDominio{"SI_NO", 14, 1, 0, "S"}, CasoDominio{"STR_250", 37, 250, 0, ""},
                      CasoDominio{"IBAN_DOM", 37, 27, 0, ""},
                      CasoDominio{"MOVMAG_TYPE", 14, 7, 0, "nessuno"},
                      CasoDominio{"STR_INF", 261, 0, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(OggettiDB, SoloStr15CreaUnDominio) {
  // With true as second argument only STR_15 is made. The count over the whole list must be 1, so
  // none of the other 23 slipped in. Asking for "str_15" also shows that EsisteDominio ignores
  // case.
  ASSERT_TRUE(CreaDomini(db_, true));
  EXPECT_TRUE(EsisteDominio(db_, "str_15"));
  EXPECT_FALSE(EsisteDominio(db_, "STR_5"));
  EXPECT_EQ(conta("select count(*) from RDB$FIELDS where trim(RDB$FIELD_NAME) in (" +
                  elencoDomini() + ")"),
            1);
}

TEST_F(OggettiDB, CreaDominioRifiutaNomiETipiNonValidi) {
  // Name, type and default are each given a stray semicolon in turn, so each argument must be
  // checked by itself. DOM_OK is then created with good arguments, which proves that the earlier
  // refusals came from the bad text and not from the name.
  EXPECT_FALSE(CreaDominio(db_, "X; DROP TABLE T", "INTEGER", ""));
  EXPECT_FALSE(CreaDominio(db_, "DOM_OK", "INTEGER; DROP TABLE T", ""));
  EXPECT_FALSE(CreaDominio(db_, "DOM_OK", "INTEGER", "0; DROP TABLE T"));
  EXPECT_FALSE(EsisteDominio(db_, "DOM_OK"));
  EXPECT_TRUE(CreaDominio(db_, "dom_ok", "INTEGER", "0"));
  EXPECT_TRUE(EsisteDominio(db_, "DOM_OK"));
}

TEST_F(OggettiDB, AdeguaCampoCreaLaTabellaPoiAggiungeICampiInOrdine) {
  ASSERT_TRUE(CreaDomini(db_));
  // The name is trimmed and put in upper case, so "  articoli " and ARTICOLI are one table. As
  // Firebird has no table without columns, the missing table is created with this first field.
  AdeguaCampo(db_, "  articoli ", "codart", "str_25", false);
  EXPECT_EQ(campiDi("ARTICOLI"), QStringList({"CODART"}));
  AdeguaCampo(db_, "ARTICOLI", "DESCRIZIONE", "STR_100", false);
  AdeguaCampo(db_, "ARTICOLI", "ID", "CHIAVE_INT", true);
  EXPECT_EQ(campiDi("ARTICOLI"), QStringList({"CODART", "DESCRIZIONE", "ID"}));
  EXPECT_EQ(dominioDi("ARTICOLI", "CODART"), "STR_25");
  EXPECT_TRUE(nonNullo("ARTICOLI", "ID"));
  EXPECT_FALSE(nonNullo("ARTICOLI", "CODART"));
  // Asking again changes nothing.
  AdeguaCampo(db_, "ARTICOLI", "CODART", "STR_25", false);
  EXPECT_EQ(campiDi("ARTICOLI").size(), 3);
}

TEST_F(OggettiDB, AdeguaCampoSpostaDominioEImpostaNonNulloSenzaTornareIndietro) {
  ASSERT_TRUE(CreaDomini(db_));
  AdeguaCampo(db_, "ARTICOLI", "CODART", "STR_25", false);
  AdeguaCampo(db_, "ARTICOLI", "NOTE", "STR_50", false);
  // A row must exist before the domain changes, so that the test can show the move from STR_50 to
  // STR_250 keeps the stored text.
  ASSERT_TRUE(esegui("INSERT INTO ARTICOLI (CODART, NOTE) VALUES ('A1', 'nota')"));
  AdeguaCampo(db_, "ARTICOLI", "NOTE", "STR_250", false);
  EXPECT_EQ(dominioDi("ARTICOLI", "NOTE"), "STR_250");
  EXPECT_EQ(valore("select NOTE from ARTICOLI").toString(), "nota");
  // The only row has 'A1' in CODART, so no null stands in the way of the flag.
  AdeguaCampo(db_, "ARTICOLI", "CODART", "STR_25", true);
  EXPECT_TRUE(nonNullo("ARTICOLI", "CODART"));
  // Passing false means "not required", not "remove it": the field stays NOT NULL, and the refused
  // insert below confirms that the engine still enforces it.
  AdeguaCampo(db_, "ARTICOLI", "CODART", "STR_25", false);
  EXPECT_TRUE(nonNullo("ARTICOLI", "CODART"));
  EXPECT_FALSE(esegui("INSERT INTO ARTICOLI (CODART) VALUES (NULL)"));
}

TEST_F(OggettiDB, AdeguaCampoIgnoraIdentificatoriNonValidi) {
  ASSERT_TRUE(CreaDomini(db_));
  // The double quote would close a quoted identifier early, and the next call tries to pass a
  // second column in the field name. In both cases not even the table may appear, so the count of
  // non-system relations stays 0.
  AdeguaCampo(db_, "ART\" (X INTEGER); --", "CODART", "STR_25", false);
  AdeguaCampo(db_, "ARTICOLI", "CODART STR_25, Y", "STR_25", false);
  EXPECT_EQ(conta("select count(*) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG,0)=0"), 0);
}

struct CasoIndice {
  const char* tabella;
  const char* campi;
  // Takes the place of the table name at the start of the index name; when empty the table name is
  // used. The pattern is prefix, _IDX_, then the fields joined by underscores.
  const char* prefisso;
  bool unico;
  const char* atteso;
};

void PrintTo(const CasoIndice& c, std::ostream* os) { *os << c.atteso; }

class Indice : public OggettiDB, public ::testing::WithParamInterface<CasoIndice> {};

TEST_P(Indice, NomeEUnicitaComeChiesto) {
  const CasoIndice& c = GetParam();
  ASSERT_TRUE(CreaDomini(db_));
  // Both ';' and ',' separate fields, so "a;b" yields a and b. The fields must exist before an
  // index can be made on them.
  for (const QString& campo : QString(c.campi).replace(';', ',').split(','))
    AdeguaCampo(db_, c.tabella, campo, "CHIAVE_INT", false);
  CreaIndice(db_, c.tabella, c.campi, c.unico, c.prefisso);
  const QString nome = QLatin1String(c.atteso);
  EXPECT_EQ(conta("select count(*) from RDB$INDICES where RDB$INDEX_NAME='" + nome + "'"), 1);
  EXPECT_EQ(conta("select coalesce(RDB$UNIQUE_FLAG,0) from RDB$INDICES where RDB$INDEX_NAME='" +
                  nome + "'"),
            c.unico ? 1 : 0);
  // A second call finds it and does nothing.
  CreaIndice(db_, c.tabella, c.campi, c.unico, c.prefisso);
  // Counted by table rather than by index name, so a second index made under some other name would
  // be noticed too.
  EXPECT_EQ(conta("select count(*) from RDB$INDICES where RDB$RELATION_NAME='" +
                  QString(c.tabella).toUpper() + "'"),
            1);
}

// "a;b" and "A,B" lead to the same T_IDX_A_B. GoogleTest needs distinct test names, so the
// position of the case is used instead of the expected index name.
INSTANTIATE_TEST_SUITE_P(
    Nomi, Indice,
    ::testing::Values(CasoIndice{"PAGRISC", "RIFSCADENZE", "", false, "PAGRISC_IDX_RIFSCADENZE"},
                      CasoIndice{"OPERAZIONI_IMPIANTI", "CHIAVE_IA", "OI", false, "OI_IDX_CHIAVE_IA"},
                      CasoIndice{"T", "a;b", "", true, "T_IDX_A_B"},
                      CasoIndice{"T", "A,B", "", false, "T_IDX_A_B"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(OggettiDB, ChiavePrimariaEsistenteNonCambia) {
  ASSERT_TRUE(CreaDomini(db_));
  AdeguaCampo(db_, "DOCT", "ID", "CHIAVE_INT", true);
  AdeguaCampo(db_, "DOCT", "ANNO", "INTERO_STD", true);
  CreaChiavePrimaria(db_, "DOCT", "PK_DOCT", "ID");
  // Same constraint name, other fields: the existing key wins. Its index must still have a single
  // segment, that is ID alone.
  CreaChiavePrimaria(db_, "DOCT", "PK_DOCT", "ID,ANNO");
  EXPECT_EQ(conta("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME='PK_DOCT'"), 1);
  EXPECT_EQ(conta("select count(*) from RDB$INDEX_SEGMENTS s join RDB$RELATION_CONSTRAINTS c on "
                  "c.RDB$INDEX_NAME = s.RDB$INDEX_NAME where c.RDB$CONSTRAINT_NAME='PK_DOCT'"),
            1);
  ASSERT_TRUE(esegui("INSERT INTO DOCT (ID, ANNO) VALUES (1, 2020)"));
  // The year differs but ID repeats. A key on ID,ANNO would take the pair (1, 2021); a key on ID
  // alone refuses it.
  EXPECT_FALSE(esegui("INSERT INTO DOCT (ID, ANNO) VALUES (1, 2021)"));
}

TEST_F(OggettiDB, GeneratoreDaLeChiaviETieneIlValoreQuandoRidefinito) {
  ASSERT_TRUE(CreaDomini(db_));
  AdeguaCampo(db_, "CLIENTI", "ID", "CHIAVE_INT", true);
  AdeguaCampo(db_, "CLIENTI", "NOME", "STR_50", false);
  CreaGeneratore(db_, "clienti", "id");
  // An ID of 0 counts as "no key given": the trigger replaces it with the generator's first value,
  // 1.
  ASSERT_TRUE(esegui("INSERT INTO CLIENTI (ID, NOME) VALUES (0, 'a')"));
  EXPECT_EQ(valore("select ID from CLIENTI where NOME='a'").toLongLong(), 1);
  // Selecting from the procedure draws from the same generator, so it returns 2 and uses that
  // number up.
  EXPECT_EQ(valore("select ID from SP_GEN_CLIENTI_ID").toLongLong(), 2);
  ASSERT_TRUE(esegui("SET GENERATOR GEN_CLIENTI_ID TO 100"));
  // Defining the generator again must not reset it. It was set to 100, so the next insert gets
  // 101; a restart would hand out keys already in use.
  CreaGeneratore(db_, "CLIENTI", "ID");
  ASSERT_TRUE(esegui("INSERT INTO CLIENTI (NOME) VALUES ('b')"));
  EXPECT_EQ(valore("select ID from CLIENTI where NOME='b'").toLongLong(), 101);
  // A key supplied by the caller is kept, and 7 is not replaced by the next generated number.
  ASSERT_TRUE(esegui("INSERT INTO CLIENTI (ID, NOME) VALUES (7, 'c')"));
  EXPECT_EQ(valore("select ID from CLIENTI where NOME='c'").toLongLong(), 7);
  EXPECT_EQ(conta("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME='CLIENTI_BI' and "
                  "RDB$TRIGGER_INACTIVE = 0"),
            1);
}

}  // namespace

namespace {

using namespace orv;

TEST_F(OggettiDB, NonNulloSuCampoConRigheNulleUsaIlPredefinito) {
  ASSERT_TRUE(CreaDomini(db_));
  AdeguaCampo(db_, "CAUSALI", "CODICE", "STR_15", false);
  AdeguaCampo(db_, "CAUSALI", "ATTIVA", "SI_NO", false);
  AdeguaCampo(db_, "CAUSALI", "NUMERO", "INTERO_STD", false);
  // The NULLs are written explicitly, since leaving ATTIVA out would let the domain default fill
  // it and no null row would be there to test.
  ASSERT_TRUE(esegui("INSERT INTO CAUSALI (CODICE, ATTIVA, NUMERO) VALUES ('A', NULL, NULL)"));
  ASSERT_TRUE(esegui("INSERT INTO CAUSALI (CODICE, ATTIVA, NUMERO) VALUES ('B', 'N', 2)"));
  // Nulls already stored are filled from the domain's default before the field becomes NOT NULL.
  // SI_NO defaults to 'S', so row A turns from null to S, while row B keeps its N.
  AdeguaCampo(db_, "CAUSALI", "ATTIVA", "SI_NO", true);
  EXPECT_TRUE(nonNullo("CAUSALI", "ATTIVA"));
  EXPECT_EQ(valore("select trim(ATTIVA) from CAUSALI where CODICE='A'").toString(), "S");
  EXPECT_EQ(valore("select trim(ATTIVA) from CAUSALI where CODICE='B'").toString(), "N");
  // No default to fill the nulls with: the rows stay as they are and the field nullable.
  AdeguaCampo(db_, "CAUSALI", "NUMERO", "INTERO_STD", true);
  EXPECT_FALSE(nonNullo("CAUSALI", "NUMERO"));
  EXPECT_TRUE(valore("select NUMERO from CAUSALI where CODICE='A'").isNull());
}

}  // namespace

namespace {

using namespace orv;

struct CasoRiga {
  const char* primaRiga;
  const char* messaggio;
  const char* atteso;
};
void PrintTo(const CasoRiga& c, std::ostream* os) { *os << c.atteso; }

// Only text is formatted here, so the suite needs no database and does not use the fixture.
class RigaDiErrore : public ::testing::TestWithParam<CasoRiga> {};

TEST_P(RigaDiErrore, UnaRigaConIlMessaggioTraParentesi) {
  EXPECT_EQ(RigaErrore(GetParam().primaRiga, GetParam().messaggio), GetParam().atteso);
}

// An empty message adds no brackets. Line breaks become " - ": the \n and the \r\n each give one
// separator, and the closing \r gives none. The doubled dash in "update - -ALTER" is that
// separator followed by the dash with which the message's own line begins.
INSTANTIATE_TEST_SUITE_P(
    Formati, RigaDiErrore,
    ::testing::Values(CasoRiga{"DROP TABLE X", "", "Errore: DROP TABLE X"},
                      CasoRiga{"DROP TABLE X", "rifiutata", "Errore: DROP TABLE X [rifiutata]"},
                      CasoRiga{"ALTER TABLE T ADD F D",
                               "unsuccessful metadata update\n-ALTER TABLE T failed\r\n-in uso\r",
                               "Errore: ALTER TABLE T ADD F D [unsuccessful metadata update - "
                               "-ALTER TABLE T failed - -in uso]"}));

TEST(EsitoIstruzione, LaRigaEDellaPrimaRigaNonVuotaDellIstruzione) {
  // The text opens with an empty line, which is skipped, and whatever follows the CREATE line is
  // left out of the error row. A failed outcome converts to false and a default-constructed one to
  // true, so callers can test the result directly.
  const EsitoIstruzione e =
      EsitoIstruzione::Fallita("\nCREATE OR ALTER TRIGGER T_BI FOR T\nAS\nBEGIN END", "no");
  EXPECT_EQ(e.RigaErrore(), "Errore: CREATE OR ALTER TRIGGER T_BI FOR T [no]");
  EXPECT_FALSE(e);
  EXPECT_TRUE(EsitoIstruzione{});
}

// A statement the database refuses comes back with its text and the engine's own reason, and
// the routine leaves the database as it was.
struct CasoRifiutato {
  const char* nome;
  // The bar is the separator because a procedure body holds semicolons of its own.
  const char* preparazione;  // statements separated by "|"
  // Takes the connection as an argument because the cases are built before any fixture, and so any
  // db_, exists.
  std::function<EsitoIstruzione(const QSqlDatabase&)> esegui;
  const char* istruzione;    // the answered statement starts with it
  const char* nelMessaggio;  // and the engine's message holds it
};
void PrintTo(const CasoRifiutato& c, std::ostream* os) { *os << c.nome; }

class Rifiutato : public OggettiDB, public ::testing::WithParamInterface<CasoRifiutato> {};

TEST_P(Rifiutato, RispondeIstruzioneEMessaggioDelMotore) {
  const CasoRifiutato& c = GetParam();
  ASSERT_TRUE(CreaDomini(db_));
  // SkipEmptyParts lets an empty preparation run nothing. A statement that fails here stops the
  // test, so that a broken setup is not taken for the refusal under test.
  for (const QString& s : QString(c.preparazione).split('|', Qt::SkipEmptyParts))
    ASSERT_TRUE(EseguiSQL(s, db_)) << s.toStdString();
  const EsitoIstruzione e = c.esegui(db_);
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.istruzione.startsWith(c.istruzione)) << e.istruzione.toStdString();
  EXPECT_TRUE(e.messaggio.contains(c.nelMessaggio)) << e.messaggio.toStdString();
  EXPECT_TRUE(e.RigaErrore().startsWith("Errore: " + QString(c.istruzione))) << e.RigaErrore().toStdString();
}

// The three cases with doubled values insert 'a' twice, so primary key, unique constraint and
// unique index each meet a duplicate. P_T reads from T, which makes the engine refuse to drop the
// table because of dependencies. NomeNonValido differs from the rest: the reason is the routine's
// own "nome non valido", and the statement holds only the kind of object and the name as given.
INSTANTIATE_TEST_SUITE_P(
    Routine, Rifiutato,
    ::testing::Values(
        CasoRifiutato{"CampoSuDominioMancante", "CREATE TABLE T (A INTEGER)",
                      [](const QSqlDatabase& db) { return AdeguaCampo(db, "T", "B", "NON_ESISTE", false); },
                      "ALTER TABLE \"T\" ADD \"B\" NON_ESISTE", "NON_ESISTE"},
        CasoRifiutato{"TipoIncompatibile",
                      "CREATE TABLE T (A STR_15)|INSERT INTO T (A) VALUES ('testo')",
                      [](const QSqlDatabase& db) { return AdeguaCampo(db, "T", "A", "DATA_STD", false); },
                      "ALTER TABLE \"T\" ALTER \"A\" TYPE DATA_STD", "ALTER TABLE T"},
        CasoRifiutato{"ChiaveSuValoriDoppi",
                      "CREATE TABLE T (A STR_15 NOT NULL)|INSERT INTO T (A) VALUES ('a')|"
                      "INSERT INTO T (A) VALUES ('a')",
                      [](const QSqlDatabase& db) { return CreaChiavePrimaria(db, "T", "PK_T", "A"); },
                      "ALTER TABLE \"T\" ADD CONSTRAINT \"PK_T\" PRIMARY KEY (\"A\")", "PK_T"},
        CasoRifiutato{"UnicoSuValoriDoppi",
                      "CREATE TABLE T (A STR_15)|INSERT INTO T (A) VALUES ('a')|"
                      "INSERT INTO T (A) VALUES ('a')",
                      [](const QSqlDatabase& db) { return CreaVincoloUnico(db, "T", "UNQ_T", "A"); },
                      "ALTER TABLE \"T\" ADD CONSTRAINT \"UNQ_T\" UNIQUE (\"A\")", "UNQ_T"},
        CasoRifiutato{"IndiceUnicoSuValoriDoppi",
                      "CREATE TABLE T (A STR_15)|INSERT INTO T (A) VALUES ('a')|"
                      "INSERT INTO T (A) VALUES ('a')",
                      [](const QSqlDatabase& db) { return CreaIndice(db, "T", "A", true); },
                      "CREATE UNIQUE INDEX \"T_IDX_A\"", "T_IDX_A"},
        CasoRifiutato{"TabellaUsataDaUnaProcedura",
                      "CREATE TABLE T (A INTEGER)|CREATE PROCEDURE P_T RETURNS (N INTEGER) AS "
                      "BEGIN SELECT COUNT(*) FROM T INTO :N; SUSPEND; END",
                      [](const QSqlDatabase& db) { return CancellaTabella(db, "t"); },
                      "DROP TABLE \"T\"", "dependencies"},
        CasoRifiutato{"NomeNonValido", "",
                      [](const QSqlDatabase& db) { return CreaGeneratore(db, "T; --", "ID"); },
                      "GENERATOR T; --", "nome non valido"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(OggettiDB, ColonnaTipizzataAggiuntaUnaVoltaEMaiRitipizzata) {
  ASSERT_TRUE(esegui("CREATE TABLE T (A INTEGER)"));
  EXPECT_TRUE(AggiungiColonna(db_, "t", "b", "CHAR(1) DEFAULT 'N' CHECK ((B IS NULL) OR (B IN ('S', 'N')))"));
  // Answers success although B exists with another type, and leaves it alone. The refused 'X'
  // below proves that the first definition, with its CHECK, is still in force.
  EXPECT_TRUE(AggiungiColonna(db_, "T", "B", "VARCHAR(40)"));
  EXPECT_EQ(campiDi("T"), QStringList({"A", "B"}));
  ASSERT_TRUE(esegui("INSERT INTO T (A) VALUES (1)"));
  EXPECT_EQ(valore("select trim(B) from T").toString(), "N");
  EXPECT_FALSE(esegui("INSERT INTO T (A, B) VALUES (2, 'X')"));
  // The type is free text, with quotes, commas and parentheses accepted as in the CHECK above, but
  // a semicolon makes the call fail and no column is added.
  EXPECT_FALSE(AggiungiColonna(db_, "T", "C", "INTEGER; DROP TABLE T"));
  EXPECT_EQ(campiDi("T"), QStringList({"A", "B"}));
}

TEST_F(OggettiDB, CancellazioniDiTriggerProcedureETabelle) {
  ASSERT_TRUE(CreaDomini(db_));
  for (const char* s : {"CREATE TABLE T (A INTEGER)", "CREATE TABLE U (B INTEGER)",
                        "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN END",
                        "CREATE TRIGGER U_AI FOR U AFTER INSERT AS BEGIN INSERT INTO T (A) VALUES (1); END",
                        "CREATE PROCEDURE P_U RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM U INTO :N; "
                        "SUSPEND; END",
                        // A caller of P_U that sorts after it: P_U goes only on the second round.
                        "CREATE PROCEDURE P_Z RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM U "
                        "INTO :N; SELECT N FROM P_U INTO :N; SUSPEND; END"})
    ASSERT_TRUE(esegui(s)) << s;
  // An empty answer means success. Only T_BI goes here: U_AI writes into T but belongs to U, so it
  // is left for the next call.
  EXPECT_TRUE(CancellaTriggerDellaTabella(db_, "T").isEmpty());
  EXPECT_EQ(conta("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME = 'T'"), 0);
  // The trigger of another table that writes into T and the procedures over U, callers first.
  EXPECT_TRUE(CancellaDipendenti(db_, {"T", "U"}).isEmpty());
  EXPECT_EQ(conta("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'U_AI'"), 0);
  EXPECT_EQ(conta("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME in ('P_U', 'P_Z')"), 0);
  EXPECT_TRUE(CancellaProcedura(db_, "p_u"));  // already gone: nothing to do
  // The name is trimmed and put in upper case. Dropping U again right after also succeeds, since a
  // table that is already gone is the state asked for.
  EXPECT_TRUE(CancellaTabella(db_, " u "));
  EXPECT_TRUE(CancellaTabella(db_, "U"));
  EXPECT_EQ(conta("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'U'"), 0);
}

// With the caller's snapshot the routines look things up there, not in the catalogue, and note
// in it what they made, so that the next routine finds it.
TEST_F(OggettiDB, ConLaFotografiaCercanoLiENotanoCioCheFanno) {
  ASSERT_TRUE(CreaDomini(db_));
  // Starts empty and is handed to every routine in turn; each adds its own objects.
  FotografiaCatalogo foto;
  // A table the snapshot does not know: made with its first field, the second then added.
  ASSERT_TRUE(AdeguaCampo(db_, "FOTO_T", "ID", "CHIAVE_INT", true, NulliPresenti::Lascia, &foto));
  ASSERT_TRUE(AdeguaCampo(db_, "FOTO_T", "NOME", "STR_50", false, NulliPresenti::Lascia, &foto));
  EXPECT_EQ(campiDi("FOTO_T"), QStringList({"ID", "NOME"}));
  ASSERT_TRUE(AggiungiColonna(db_, "FOTO_T", "N", "INTEGER DEFAULT 0", &foto));
  // ID came with the table, NOME and N were added after it, and all three must be noted, whichever
  // routine made them.
  EXPECT_EQ(foto.tabelle.value("FOTO_T").keys().size(), 3);
  EXPECT_EQ(foto.tabelle.value("FOTO_T").value("ID").dominio, "CHIAVE_INT");
  EXPECT_TRUE(foto.tabelle.value("FOTO_T").value("ID").nonNullo);
  ASSERT_TRUE(CreaChiavePrimaria(db_, "FOTO_T", "PK_FOTO_T", "ID", &foto));
  ASSERT_TRUE(CreaIndice(db_, "FOTO_T", "NOME", false, QString(), &foto));
  ASSERT_TRUE(CreaGeneratore(db_, "FOTO_T", "ID", &foto));
  EXPECT_TRUE(foto.vincoli.contains("PK_FOTO_T"));
  EXPECT_TRUE(foto.indici.contains("FOTO_T_IDX_NOME"));
  EXPECT_TRUE(foto.generatori.contains("GEN_FOTO_T_ID"));
  ASSERT_TRUE(CreaTabella(db_, "FOTO_U", {{"ID", "CHIAVE_INT", true}}, &foto));
  EXPECT_TRUE(foto.tabelle.value("FOTO_U").contains("ID"));

  // What the snapshot holds counts as there: nothing is read, nothing made.
  FotografiaCatalogo finta;
  // This snapshot claims a field, a constraint and an index that the database does not have. The
  // routines answer true and create none of them, so a snapshot has to match the database before
  // it is passed.
  finta.tabelle["FOTO_T"]["ALTRO"] = CampoCatalogo{"STR_50", false, QString()};
  finta.vincoli.insert("UQ_FOTO_T");
  finta.indici.insert("FOTO_T_IDX_ID");
  EXPECT_TRUE(AdeguaCampo(db_, "FOTO_T", "ALTRO", "STR_50", false, NulliPresenti::Lascia, &finta));
  EXPECT_TRUE(CreaVincoloUnico(db_, "FOTO_T", "UQ_FOTO_T", "NOME", &finta));
  EXPECT_TRUE(CreaIndice(db_, "FOTO_T", "ID", false, QString(), &finta));
  EXPECT_FALSE(campiDi("FOTO_T").contains("ALTRO"));
  EXPECT_EQ(conta("select count(*) from RDB$RELATION_CONSTRAINTS where "
                  "RDB$CONSTRAINT_NAME = 'UQ_FOTO_T'"),
            0);
  EXPECT_EQ(conta("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'FOTO_T_IDX_ID'"), 0);
}

}  // namespace
