// The tables, keys, generators and indexes of the current structure, and the triggers that
// the table steps define themselves.
#include <QSqlQuery>

#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// Base of the fixtures and plain tests below: SetUp calls apriCorrente() before each test body, so
// the bodies can use db at once. A derived fixture that overrides SetUp has to call this one
// first.
class Struttura : public DatabaseSchema {
 protected:
  void SetUp() override { apriCorrente(); }
};

// One table and the number of columns it must have. The table name also becomes the suffix of the
// test name, so it has to be unique among the cases.
struct CasoConteggio {
  const char* tabella;
  int campi;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failure prints the raw bytes of the struct, pointer included, instead of
// the table name.
void PrintTo(const CasoConteggio& c, std::ostream* os) { *os << c.tabella; }

class ConteggioCampi : public Struttura, public ::testing::WithParamInterface<CasoConteggio> {};

TEST_P(ConteggioCampi, NumeroDiCampi) {
  // The count catches a column added or lost, not one renamed or moved; order and domains are
  // compared by OgniTabellaHaICampiNellOrdineEDominioDescritti.
  EXPECT_EQ(campiTabella(db, GetParam().tabella).size(), GetParam().campi);
}

INSTANTIATE_TEST_SUITE_P(Casi, ConteggioCampi,
                         ::testing::Values(CasoConteggio{"DOCD", 47}, CasoConteggio{"DOCPA", 14},
                                           CasoConteggio{"DOCT", 121},
                                           CasoConteggio{"PAGAMENTI", 32},
                                           CasoConteggio{"PARAMETRI", 49},
                                           CasoConteggio{"TRACCIATI", 3}),
                         [](const auto& info) { return std::string(info.param.tabella); });

// Joins the five groups of table descriptions into one list, 19 + 3 + 15 + 12 + 14 = 63 tables.
// Both tests that walk the descriptions start from here, so a new group that is not appended here
// is checked by neither.
QList<Tabella> tutteLeTabelle() {
  QList<Tabella> t;
  t << TabelleDaAlberoArticoliADocAperti() << TabelleDocumenti() << TabelleDaForzaVociARicarichi()
    << TabelleDaScadenzeATraduzioni() << TabelleManutenzioni();
  return t;
}

// Positional inserts of other subsystems rely on the order, the defaults on the domains.
TEST_F(Struttura, OgniTabellaHaICampiNellOrdineEDominioDescritti) {
  const QList<Tabella> tabelle = tutteLeTabelle();
  // The loop below would pass without checking anything on an empty list, so the size of each
  // group is pinned first. Adding or removing a table description means changing its number here.
  EXPECT_EQ(TabelleDaAlberoArticoliADocAperti().size(), 19);
  EXPECT_EQ(TabelleDocumenti().size(), 3);
  EXPECT_EQ(TabelleDaForzaVociARicarichi().size(), 15);
  EXPECT_EQ(TabelleDaScadenzeATraduzioni().size(), 12);
  EXPECT_EQ(TabelleManutenzioni().size(), 14);
  for (const Tabella& t : tabelle) {
    QStringList attesi, trovati;
    // Each column is flattened to one text of name, domain and NN when it refuses NULL. A nullable
    // column ends in a blank on both sides, so expected and found texts stay comparable and a
    // mismatch prints readable lists.
    for (const CampoTabella& c : t.campi)
      attesi << QStringLiteral("%1 %2 %3").arg(c.nome, c.dominio, c.nonNullo ? "NN" : "");
    QSqlQuery q(db);
    // The system tables hold names in padded CHAR columns, hence the TRIM. The order by field
    // position is what makes the list comparison a check of column order; without it the server
    // could return the rows in another sequence.
    q.prepare("SELECT TRIM(RDB$FIELD_NAME), TRIM(RDB$FIELD_SOURCE), RDB$NULL_FLAG "
              "FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION");
    q.addBindValue(QString(t.nome));
    ASSERT_TRUE(q.exec());
    // The null flag is 1 for a NOT NULL column and is normally NULL otherwise, which toInt() turns
    // into 0, so only 1 gives NN. A table absent from the database yields no rows and fails the
    // comparison against its described columns.
    while (q.next())
      trovati << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(),
                                               q.value(2).toInt() == 1 ? "NN" : "");
    EXPECT_EQ(trovati, attesi) << t.nome;
  }
}

// Walks the objects described for each table and looks each one up in the system tables with a
// query suited to its kind. Messages carry the object or table name, because one test covers them
// all.
TEST_F(Struttura, ChiaviGeneratoriEIndici) {
  for (const Tabella& t : tutteLeTabelle()) {
    for (const OggettoTabella& o : t.oggetti) {
      switch (o.tipo) {
        // Primary keys and unique constraints are both backed by an index whose segments name the
        // columns, so they share one query and differ only in the constraint type that is bound.
        case OggettoTabella::ChiavePrimaria:
        case OggettoTabella::VincoloUnico: {
          QSqlQuery q(db);
          q.prepare("SELECT LIST(TRIM(S.RDB$FIELD_NAME), ',') FROM RDB$RELATION_CONSTRAINTS C "
                    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                    "WHERE C.RDB$CONSTRAINT_NAME = ? AND C.RDB$CONSTRAINT_TYPE = ? "
                    "AND C.RDB$RELATION_NAME = ?");
          q.addBindValue(QString(o.nome));
          q.addBindValue(o.tipo == OggettoTabella::ChiavePrimaria ? "PRIMARY KEY" : "UNIQUE");
          q.addBindValue(QString(t.nome));
          ASSERT_TRUE(q.exec() && q.next());
          EXPECT_EQ(q.value(0).toString().split(',').size(), QString(o.campi).split(',').size())
              << o.nome;
          break;
        }
        // One described generator stands for three database objects named after the table. For
        // DOCT these are the generator GEN_DOCT_ID, the procedure SP_GEN_DOCT_ID and the trigger
        // DOCT_BI, and the trigger must also belong to that table.
        case OggettoTabella::Generatore:
          EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?",
                           {QStringLiteral("GEN_%1_ID").arg(t.nome)}).toInt(), 1) << t.nome;
          EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?",
                           {QStringLiteral("SP_GEN_%1_ID").arg(t.nome)}).toInt(), 1) << t.nome;
          EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ? "
                               "AND RDB$RELATION_NAME = ?",
                           {QStringLiteral("%1_BI").arg(t.nome), QString(t.nome)}).toInt(), 1)
              << t.nome;
          break;
        case OggettoTabella::Indice:
        // Whether a step creates the index outright or only when it is missing, the result must be
        // the same: exactly one index of that name on the table. The unique flag may be NULL for
        // an ordinary index, so COALESCE reads it as 0.
        case OggettoTabella::IndiceSeManca:
          EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ? "
                               "AND RDB$RELATION_NAME = ? AND COALESCE(RDB$UNIQUE_FLAG, 0) = 0",
                           {QString(o.nome), QString(t.nome)}).toInt(), 1) << o.nome;
          break;
      }
    }
  }
  // These indexes are looked up by name alone, without tying them to a table as the loop above
  // does.
  for (const char* nome : {"BCODE_IDX_ART", "BCODE_IDX_COD", "PAGRISC_IDX_RIFSCADENZE",
                           "PAGRISC_IDX_PAGCONRIBA", "RIBAT_IDX_CODICEUNICO",
                           "SCADENZE_IDX_PAGCONRIBA", "OI_IDX_CHIAVE_IA"})
    EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?",
                     {QString(nome)}).toInt(), 1) << nome;
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM PARAMETRI").toInt(), 0);
}

// Takes a key through the procedure first, as a caller reserving one would, then inserts one row
// with key 0 and one with NULL. Both must get new keys above the reserved one, otherwise a
// reserved key could collide with a row inserted meanwhile.
TEST_F(Struttura, ChiaveDaGeneratoreMaiRiusata) {
  const qint64 prenotata = valore(db, "SELECT ID FROM SP_GEN_DOCT_ID").toLongLong();
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO DOCT (PROGRESSIVO) VALUES (0)"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO DOCT (PROGRESSIVO) VALUES (NULL)"));
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("SELECT PROGRESSIVO FROM DOCT ORDER BY PROGRESSIVO"));
  QList<qint64> chiavi;
  while (q.next()) chiavi << q.value(0).toLongLong();
  ASSERT_EQ(chiavi.size(), 2);
  // The keys are read in ascending order, so this covers both rows. Had the insert kept its
  // literal 0, chiavi[0] would be 0 and fail here.
  EXPECT_GT(chiavi[0], prenotata);
  EXPECT_GT(chiavi[1], chiavi[0]);
}

// --- Triggers of the subjects, deadlines, discounts and document types ---

struct CasoSoggetto {
  const char* nome;
  const char* colonne;  // inserted besides PROGRESSIVO
  const char* valori;
  const char* controllo;  // column read back
  // A null QVariant asks for NULL in the column; any other value is compared as text after
  // trimming.
  QVariant atteso;
};
void PrintTo(const CasoSoggetto& c, std::ostream* os) { *os << c.nome; }

class InserimentoSoggetto : public Struttura,
                            public ::testing::WithParamInterface<CasoSoggetto> {};

TEST_P(InserimentoSoggetto, Normalizzato) {
  const CasoSoggetto& c = GetParam();
  // Column names cannot be bound as parameters, so names and SQL literals are put into the text.
  // The fixed key 125 is what the expected identifiers end with.
  ASSERT_TRUE(eseguiSql(db, QStringLiteral("INSERT INTO SOGGETTI (PROGRESSIVO, %1) VALUES (125, %2)")
                                .arg(c.colonne, c.valori)));
  const QVariant v =
      valore(db, QStringLiteral("SELECT %1 FROM SOGGETTI WHERE PROGRESSIVO = 125").arg(c.controllo));
  if (c.atteso.isNull())
    EXPECT_TRUE(v.isNull());
  else
    EXPECT_EQ(v.toString().trimmed(), c.atteso.toString());
}

// An empty or AUTOMATICO identifier is built from the name: upper case, only plain letters here,
// at most 10 characters, then an underscore and the key. 'Alfa & Beta S.r.l.' leaves ALFABETASRL,
// cut to ALFABETASR, giving ALFABETASR_125. An identifier given by hand is kept.
INSTANTIATE_TEST_SUITE_P(
    Casi, InserimentoSoggetto,
    ::testing::Values(
        CasoSoggetto{"IdentificativoVuoto", "RAGSOC, IDENTIFICATIVO", "'Alfa & Beta S.r.l.', ''",
                     "IDENTIFICATIVO", "ALFABETASR_125"},
        CasoSoggetto{"IdentificativoAutomatico", "RAGSOC, IDENTIFICATIVO", "'Qualità srl', 'AUTOMATICO'",
                     "IDENTIFICATIVO", "QUALITSRL_125"},
        CasoSoggetto{"IdentificativoDato", "RAGSOC, IDENTIFICATIVO", "'Alfa', 'ALFA01'",
                     "IDENTIFICATIVO", "ALFA01"},
        CasoSoggetto{"ClienteListinoLettera", "TIPOSOGG, LISTINO", "'C', 'A'", "LISTINO", "1"},
        CasoSoggetto{"FornitoreListinoNullo", "TIPOSOGG, LISTINO", "'F', NULL", "LISTINO", "0"},
        CasoSoggetto{"ClienteListinoTre", "TIPOSOGG, LISTINO", "'C', '3'", "LISTINO", "3"},
        CasoSoggetto{"PrivacyNulla", "PRIVACY, CANCELLATO", "NULL, 'S'", "PRIVACY", "N"},
        CasoSoggetto{"CancellatoTenuto", "PRIVACY, CANCELLATO", "NULL, 'S'", "CANCELLATO", "S"},
        CasoSoggetto{"SospivaNonValida", "SOSPIVA", "'X'", "SOSPIVA", "N"},
        CasoSoggetto{"TipoIndirizzo", "TIPOINDIRIZZO", "NULL", "TIPOINDIRIZZO", "SEDE"},
        CasoSoggetto{"PadreNullo", "IDPADRE", "NULL", "IDPADRE", "0"},
        CasoSoggetto{"ZonaNulla", "ZONA", "NULL", "ZONA", ""},
        CasoSoggetto{"CapoSenzaDestinazione", "IDPADRE, DESTPREDEF", "0, 'S'", "DESTPREDEF", "N"},
        CasoSoggetto{"IndirizzoDestinazione", "IDPADRE, DESTPREDEF", "7, 'S'", "DESTPREDEF", "S"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Rows 2 and 3 are addresses of head 1, while row 4 has another parent and shows that a change of
// the head does not spread beyond its own addresses.
TEST_F(Struttura, ModificaCapoPassaAgliIndirizzi) {
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO SOGGETTI (PROGRESSIVO, RAGSOC, PAG, NOTE) VALUES (1, 'Capo', 'R30', 'n')"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO SOGGETTI (PROGRESSIVO, IDPADRE, RAGSOC, NOTE, DESTPREDEF) VALUES (2, 1, 'Dest A', 'a', 'S')"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO SOGGETTI (PROGRESSIVO, IDPADRE, RAGSOC, NOTE, DESTPREDEF) VALUES (3, 1, 'Dest B', 'b', 'S')"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO SOGGETTI (PROGRESSIVO, IDPADRE, RAGSOC) VALUES (4, 9, 'Altro')"));
  // Inserting a second default destination leaves both marked.
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM SOGGETTI WHERE IDPADRE = 1 AND DESTPREDEF = 'S'").toInt(), 2);

  // The head's PAG and RAGSOC reach both addresses, but NOTE stays their own. The name is copied
  // although this update does not set it: row 2 goes from 'Dest A' to 'Capo'.
  ASSERT_TRUE(eseguiSql(db, "UPDATE SOGGETTI SET PAG = 'B60', NOTE = 'nuova' WHERE PROGRESSIVO = 1"));
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM SOGGETTI WHERE IDPADRE = 1 AND PAG = 'B60'").toInt(), 2);
  EXPECT_EQ(valore(db, "SELECT RAGSOC FROM SOGGETTI WHERE PROGRESSIVO = 2").toString(), "Capo");
  EXPECT_EQ(valore(db, "SELECT CAST(NOTE AS VARCHAR(20)) FROM SOGGETTI WHERE PROGRESSIVO = 2").toString(), "a");
  EXPECT_EQ(valore(db, "SELECT PAG FROM SOGGETTI WHERE PROGRESSIVO = 4").toString().trimmed(), "");

  // On update, unlike on insert, marking one address as default takes the mark from the other
  // address of the same head.
  ASSERT_TRUE(eseguiSql(db, "UPDATE SOGGETTI SET DESTPREDEF = 'S' WHERE PROGRESSIVO = 3"));
  EXPECT_EQ(valore(db, "SELECT DESTPREDEF FROM SOGGETTI WHERE PROGRESSIVO = 2").toString().trimmed(), "N");
  EXPECT_EQ(valore(db, "SELECT DESTPREDEF FROM SOGGETTI WHERE PROGRESSIVO = 3").toString().trimmed(), "S");
}

struct CasoScadenza {
  const char* nome;
  const char* provvigione;
  const char* maturate;
  // A negative number stands for NULL, since an int cannot hold it; the test writes the SQL word
  // in that case.
  int flagPrima;
  int atteso;
};
void PrintTo(const CasoScadenza& c, std::ostream* os) { *os << c.nome; }

class LiquidazioneScadenza : public Struttura,
                             public ::testing::WithParamInterface<CasoScadenza> {};

// The trigger compares the matured amount with the commission: equal gives 2, more gives 100, and
// less keeps the flag that was given, or reads 0 when none was. So 40 of 100 with flag 7 stays 7,
// and two NULL amounts count as equal.
TEST_P(LiquidazioneScadenza, Flag) {
  const CasoScadenza& c = GetParam();
  ASSERT_TRUE(eseguiSql(db, QStringLiteral("INSERT INTO SCADENZE (PROGRESSIVO, PROVVIGIONE, "
                                           "SPETTANZEMATURATE, FLAG_LIQUIDAZIONE) VALUES (5, %1, %2, %3)")
                                .arg(c.provvigione, c.maturate)
                                .arg(c.flagPrima < 0 ? QString("NULL") : QString::number(c.flagPrima))));
  EXPECT_EQ(valore(db, "SELECT FLAG_LIQUIDAZIONE FROM SCADENZE WHERE PROGRESSIVO = 5").toInt(), c.atteso);
}

INSTANTIATE_TEST_SUITE_P(Casi, LiquidazioneScadenza,
                         ::testing::Values(CasoScadenza{"Pari", "100", "100", -1, 2},
                                           CasoScadenza{"Oltre", "100", "120", -1, 100},
                                           CasoScadenza{"InCorsoNuova", "100", "40", -1, 0},
                                           CasoScadenza{"InCorsoTiene", "100", "40", 7, 7},
                                           CasoScadenza{"NulliPari", "NULL", "NULL", -1, 2}),
                         [](const auto& info) { return std::string(info.param.nome); });

// An empty text and a NULL in the two category columns both become *, so a discount row has one
// single spelling for no restriction. The key 0 is replaced by a generated one.
TEST_F(Struttura, ScontiJollyEZeri) {
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO SCONTI (PROGRESSIVO, CATMERC_CLI, FAMSCO_ART, SC1) VALUES (0, '', NULL, NULL)"));
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("SELECT PROGRESSIVO, CATMERC_CLI, FAMSCO_ART, SC1, SC2, SC3 FROM SCONTI"));
  ASSERT_TRUE(q.next());
  EXPECT_GT(q.value(0).toLongLong(), 0);
  EXPECT_EQ(q.value(1).toString(), "*");
  EXPECT_EQ(q.value(2).toString(), "*");
  EXPECT_EQ(q.value(3).toDouble(), 0.0);
  EXPECT_EQ(q.value(5).toDouble(), 0.0);
}

// A type without its own numbering takes its code as numbering; one that names another series, as
// NC does with FT, keeps it.
TEST_F(Struttura, TipoDocumentoCodiceFissoENumerazione) {
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO TIPODOCEM (CODICE) VALUES ('FT')"));
  EXPECT_EQ(valore(db, "SELECT NUMERAZIONE FROM TIPODOCEM").toString().trimmed(), "FT");
  // The statement succeeds but the code stays FT: the change is dropped silently rather than
  // refused, so a caller gets no error from trying to rename a type.
  ASSERT_TRUE(eseguiSql(db, "UPDATE TIPODOCEM SET CODICE = 'FV' WHERE CODICE = 'FT'"));
  EXPECT_EQ(valore(db, "SELECT CODICE FROM TIPODOCEM").toString().trimmed(), "FT");
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO TIPODOCEM (CODICE, NUMERAZIONE) VALUES ('NC', 'FT')"));
  EXPECT_EQ(valore(db, "SELECT NUMERAZIONE FROM TIPODOCEM WHERE CODICE = 'NC'").toString().trimmed(), "FT");
}

struct CasoSigla {
  const char* testo;  // nullptr = null
  // Upper limit on the length of the result, not a width: 'ab' with 10 gives AB without padding,
  // and 'ABCDEF' with 3 gives ABC.
  int lunghezza;
  const char* attesa;
};
void PrintTo(const CasoSigla& c, std::ostream* os) {
  *os << (c.testo ? c.testo : "NULL") << "/" << c.lunghezza;
}

class Sigla : public Struttura, public ::testing::WithParamInterface<CasoSigla> {};

TEST_P(Sigla, Epstringa) {
  const CasoSigla& c = GetParam();
  // The null is given a string type, so the driver binds a text NULL rather than a value without a
  // type.
  const QVariant testo = c.testo ? QVariant(QString::fromUtf8(c.testo)) : QVariant(QMetaType(QMetaType::QString));
  EXPECT_EQ(valore(db, "SELECT OUT_STRINGA FROM EPSTRINGA(?, ?)", {testo, c.lunghezza}).toString(),
            QString::fromUtf8(c.attesa));
}

// Letters are upper-cased, while blanks, punctuation and accented letters are dropped, not
// replaced. The underscore is kept: 'a_b-c' gives A_BC.
INSTANTIATE_TEST_SUITE_P(Casi, Sigla,
                         ::testing::Values(CasoSigla{"Alfa & Beta S.r.l.", 10, "ALFABETASR"},
                                           CasoSigla{"Qualità srl", 10, "QUALITSRL"},
                                           CasoSigla{"ab", 10, "AB"},
                                           CasoSigla{"ABCDEF", 3, "ABC"},
                                           CasoSigla{"a_b-c", 10, "A_BC"},
                                           CasoSigla{nullptr, 10, ""}));

}  // namespace
}  // namespace orv::test
