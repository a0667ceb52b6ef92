// Naming, creation, completion and switching of the partition tables; the fixed tables.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "pricelist/data/DatabaseIniziale.h"
#include "pricelist/data/StrutturaListino.h"
#include "platform/Interazione.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::QueryListino;
using orv::TDMPexoral;
using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::FotografiaStruttura;
using orv::test::ValoreSql;

// Checks how price lists are split into partition tables and kept in shape, on a real Firebird
// database that CartellaListini starts for the tests needing one. A list such as EDIL becomes 27
// tables, EDIL_0 and EDIL_A to EDIL_Z, and the tests read columns, indices, triggers and
// constraints from the RDB$ system tables instead of relying on the module's answer alone. Many
// tests damage the structure with EseguiSql, call the upkeep and look at the repair.
// FotografiaStruttura taken before and after a repeated call shows that a structure already in
// order is left as it was. The last tests start wholesaler editions, which have other tables and
// another trigger.
struct CasoNome {
  const char* gruppo;
  const char* sigla;
  const char* tabella;
};
void PrintTo(const CasoNome& c, std::ostream* os) {
  *os << c.gruppo << "/" << c.sigla << " -> " << c.tabella;
}
// The function under test is static, so these cases need no database.
class NomeTabella : public ::testing::TestWithParam<CasoNome> {};

TEST_P(NomeTabella, DalPrimoCarattereDellaSigla) {
  const CasoNome& c = GetParam();
  EXPECT_EQ(TDMPexoral::GetNomeTabella(c.gruppo, QString::fromUtf8(c.sigla)), c.tabella);
}

// The first character picks the partition: abc goes to A, while 3M, #X and an accented letter go
// to 0. An empty code has no table. Both Metel names lead to MET_, where a digit goes to 0 but #
// has no table. The accented literal is split in two because the b after it would be read as one
// more hexadecimal digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Listini, NomeTabella,
    ::testing::Values(CasoNome{"EDIL", "abc", "EDIL_A"}, CasoNome{"EDIL", "3M", "EDIL_0"},
                      CasoNome{"EDIL", "#X", "EDIL_0"}, CasoNome{"EDIL", "zeta", "EDIL_Z"},
                      CasoNome{"EDIL", "\xc3\xa0" "b", "EDIL_0"},  // only a..z are upper-cased
                      CasoNome{"EDIL", "", ""}, CasoNome{"LISTINI_METEL", "ABB", "MET_A"},
                      CasoNome{"MET", "ABB", "MET_A"}, CasoNome{"MET", "9AB", "MET_0"},
                      CasoNome{"LISTINI_METEL", "#AB", ""}, CasoNome{"MET", "", ""}),
    [](const auto& info) { return "caso" + std::to_string(info.index); });

struct CasoGruppo {
  const char* dato;
  const char* atteso;  // "" = refused
};
void PrintTo(const CasoGruppo& c, std::ostream* os) { *os << "'" << c.dato << "'"; }
// A table name cannot be bound as a query parameter, so the group name has to be checked before it
// becomes part of a statement.
class NomeGruppo : public ::testing::TestWithParam<CasoGruppo> {};

TEST_P(NomeGruppo, SoloPrefissiSicuri) {
  QString errore;
  const QString g = orv::listino::NormalizzaGruppo(GetParam().dato, &errore);
  EXPECT_EQ(g, GetParam().atteso);
  // Name and message exclude each other: a refusal must explain itself, and an accepted name must
  // leave the message empty.
  EXPECT_EQ(errore.isEmpty(), !g.isEmpty());
}

// The length limit lies between the fourth and fifth cases: 15 characters pass and 16 are refused.
// The first character must be a letter, so 1EDIL and _X fail while IDRO_2 passes. Lower case is
// raised, not refused.
INSTANTIATE_TEST_SUITE_P(
    Listini, NomeGruppo,
    ::testing::Values(CasoGruppo{"edil", "EDIL"}, CasoGruppo{"MET", "MET"},
                      CasoGruppo{"LISTINI_METEL", "LISTINI_METEL"},
                      CasoGruppo{"A23456789012345", "A23456789012345"},
                      CasoGruppo{"A234567890123456", ""}, CasoGruppo{"1EDIL", ""},
                      CasoGruppo{"EDIL; DROP TABLE X", ""}, CasoGruppo{"ED\"IL", ""},
                      CasoGruppo{"", ""}, CasoGruppo{"_X", ""}, CasoGruppo{"IDRO_2", "IDRO_2"}),
    [](const auto& info) { return "caso" + std::to_string(info.index); });

// The model is a list of ALTER TABLE statements with a placeholder for the table name. Its order
// is that of the columns, so the first, the last and one in between are pinned down. simplified()
// makes the comparison ignore how the template is spaced.
TEST(StrutturaListino, ModelloDiCinquantaduecolonne) {
  const QStringList campi = orv::listino::CampiListino();
  ASSERT_EQ(campi.size(), 52);
  EXPECT_EQ(campi.first().simplified(), "ALTER TABLE ##NOME_TABELLA## ADD SIGLACODICE STRINGA50 NOT NULL");
  EXPECT_EQ(campi.last().simplified(), "ALTER TABLE ##NOME_TABELLA## ADD FILLER STRINGA50");
  EXPECT_EQ(campi[40].simplified(), "ALTER TABLE ##NOME_TABELLA## ADD IMMAGINI INTERO_STD");
}

struct CasoAccorpa {
  // May hold fewer than eight discounts; the test fills the rest with zeros.
  std::vector<double> sconti;
  double atteso;
};
class Accorpa : public ::testing::TestWithParam<CasoAccorpa> {};
void PrintTo(const CasoAccorpa& c, std::ostream* os) {
  for (double s : c.sconti) *os << s << "+";
}

// The database procedure and the C++ fold give the same single discount.
TEST_P(Accorpa, ProceduraDelDatabaseECalcoloConcordano) {
  CartellaListini cartella;
  auto dm = cartella.avvia();
  std::vector<double> s = GetParam().sconti;
  // The procedure takes exactly eight arguments. A zero discount changes nothing in the chain, so
  // padding keeps the expected value.
  s.resize(8, 0);
  QSqlQuery q(dm->Connessione());
  ASSERT_TRUE(q.prepare("execute procedure ACCORPA8S(?, ?, ?, ?, ?, ?, ?, ?)"));
  for (double v : s) q.addBindValue(v);
  ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  ASSERT_TRUE(q.next());
  EXPECT_NEAR(q.value(0).toDouble(), GetParam().atteso, 1e-9);
  EXPECT_NEAR(orv::Accorpa({s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]}), GetParam().atteso,
              1e-9);
}

// Discounts apply one after the other, not as a sum. With 50 and 10, 100 falls to 50 and then to
// 45, so the single discount is 55. With 10 and 5 it falls to 90 and 85.5, giving 14.5. After a
// 100 nothing is left for the 20 to reduce. The last case uses all eight places.
INSTANTIATE_TEST_SUITE_P(Listini, Accorpa,
                         ::testing::Values(CasoAccorpa{{}, 0}, CasoAccorpa{{50, 10}, 55},
                                           CasoAccorpa{{10, 5}, 14.5}, CasoAccorpa{{100, 20}, 100},
                                           CasoAccorpa{{10, 10, 10, 10, 10, 10, 10, 10},
                                                       100 - 100 * std::pow(0.9, 8)}),
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

class TabelleListino : public ::testing::Test {
 protected:
  // Must stay declared before dm: members are built in this order, so dm's initialiser can use the
  // folder, and destroyed in reverse, so the module goes before the folder does.
  CartellaListini cartella;
  std::unique_ptr<TDMPexoral> dm = cartella.avvia();
  QSqlDatabase& db() { return dm->Connessione(); }
  // Reads a single number. A null value becomes 0 through toInt, so an expected 0 does not tell an
  // empty answer from a counted zero.
  int conta(const QString& sql, const QVariantList& v = {}) { return ValoreSql(db(), sql, v).toInt(); }
};

TEST_F(TabelleListino, CreaEdilSenzaChiaveConNoveIndiciETrigger_PoiNullaDiNuovo) {
  ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
  for (const QString& l : orv::listino::Lettere()) {
    const QString t = "EDIL_" + l;
    // 52 is the number of columns in the model that CampiListino returns. The variable is set
    // afresh for every table.
    int c = 52;
    EXPECT_TRUE(dm->EsisteTabella(t, c));
    // A list outside Metel has no primary key, which is what lets it hold two rows with the same
    // code.
    EXPECT_EQ(conta("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = ? "
                    "and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
                    {t}),
              0);
    // Nine indices per partition; the switching test below counts on the same figure, 27 times 9.
    EXPECT_EQ(conta("select count(*) from RDB$INDICES where RDB$RELATION_NAME = ?", {t}), 9);
    // The trigger must exist and also be active: an inactive one would leave new rows without
    // folded discounts.
    EXPECT_EQ(conta("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = ? and "
                    "RDB$TRIGGER_INACTIVE = 0",
                    {t + "_CFIELDS"}),
              1);
  }
  // One index is also looked up by its full name, since a count alone would not notice a wrong
  // name.
  EXPECT_EQ(conta("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'EDIL_Q_CFAMSCO' and "
                  "RDB$RELATION_NAME = 'EDIL_Q'"),
            1);
  // Creating a list that is already there succeeds and alters nothing.
  const QString prima = FotografiaStruttura(db());
  EXPECT_TRUE(dm->CreaTabellaListino("EDIL"));
  EXPECT_EQ(FotografiaStruttura(db()), prima);
}

// The trigger folds the discounts and computes the net prices (general edition).
TEST_F(TabelleListino, IlTriggerCalcolaScontiAccorpatiEPrezziNetti) {
  ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
  // MET_B is not created here: the general edition starts with the Metel tables in place. The same
  // trigger result is expected in a Metel table and in an ordinary one.
  for (const char* t : {"MET_B", "EDIL_0"}) {
    // SC1 and SC2, 50 and 10, fold to 55 and bring 100 down to 45, the base net price. The extra
    // discount SCE1 then takes 10% of that 45, leaving 40.5 as the lowest price.
    EseguiSql(db(), QString("insert into %1 (SIGLACODICE, SIGLA, PRZPUBBLICO, SC1, SC2, SCE1) "
                            "values ('X1', 'B', 100, 50, 10, 10)")
                        .arg(t));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QString("select SCACC, PRZNETTOBASE, SCEACC, PRZNETTISSIMO from %1").arg(t)));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 55) << t;
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 45) << t;
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 10) << t;
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 40.5) << t;
  }
  // The Metel key refuses a second row with the same code; other lists take it.
  QSqlQuery dup(db());
  EXPECT_FALSE(dup.exec("insert into MET_B (SIGLACODICE, SIGLA) values ('X1', 'B')"));
  EXPECT_TRUE(dup.exec("insert into EDIL_0 (SIGLACODICE, SIGLA) values ('X1', 'B')"));
}

TEST_F(TabelleListino, CompletaUnaTabellaACuiMancanoLeUltimeColonne) {
  ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
  // FILLER and DATADECOR are the last two columns of the model, so every partition goes from 52
  // columns to 50.
  for (const QString& l : orv::listino::Lettere()) {
    EseguiSql(db(), QString("alter table EDIL_%1 drop FILLER").arg(l));
    EseguiSql(db(), QString("alter table EDIL_%1 drop DATADECOR").arg(l));
  }
  // EAN of an old list had a type of its own.
  EseguiSql(db(), "alter table EDIL_C alter EAN type VARCHAR(50)");
  ASSERT_TRUE(dm->AdeguaTabellaListino("EDIL")) << dm->UltimoErrore().toStdString();
  QSqlQuery q(db());
  // Names in the system tables are padded with blanks to a fixed width, hence the trim before
  // comparing.
  ASSERT_TRUE(q.exec("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where "
                     "RDB$RELATION_NAME = 'EDIL_C' order by RDB$FIELD_POSITION"));
  QStringList colonne;
  while (q.next()) colonne << q.value(0).toString();
  ASSERT_EQ(colonne.size(), 52);
  // The two columns come back at positions 50 and 51 in the model's order, DATADECOR before
  // FILLER.
  EXPECT_EQ(colonne.mid(50), (QStringList{"DATADECOR", "FILLER"}));
  // A column's field source is the name of its domain. One declared as a plain VARCHAR(50) has a
  // domain generated by the database, so finding STRINGA50 here proves that the type was really
  // changed back.
  EXPECT_EQ(ValoreSql(db(), "select trim(RDB$FIELD_SOURCE) from RDB$RELATION_FIELDS where "
                            "RDB$RELATION_NAME = 'EDIL_C' and RDB$FIELD_NAME = 'EAN'")
                .toString(),
            "STRINGA50");
  const QString prima = FotografiaStruttura(db());
  // A second upkeep of a completed list has nothing to do.
  EXPECT_TRUE(dm->AdeguaTabellaListino("EDIL"));
  EXPECT_EQ(FotografiaStruttura(db()), prima);
}

// The missing columns must be found by name. Counting would mislead: EDIL_B has 51 columns, and
// adding just the model's last one would try to create a second FILLER while DATADECOR stayed
// missing.
TEST_F(TabelleListino, CompletaPerNomeAncheSeMancaUnaColonnaInMezzo) {
  ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
  EseguiSql(db(), "alter table EDIL_B drop DATADECOR");  // FILLER stays last
  EseguiSql(db(), "alter table EDIL_C drop FAMSTAT");
  EseguiSql(db(), "alter table EDIL_0 drop FILLER");  // the first table tells a list is old
  ASSERT_TRUE(dm->AdeguaTabellaListino("EDIL")) << dm->UltimoErrore().toStdString();
  for (const char* t : {"EDIL_0", "EDIL_B", "EDIL_C"}) {
    int c = 52;
    EXPECT_TRUE(dm->EsisteTabella(t, c)) << t << " " << c;
  }
}

TEST_F(TabelleListino, AdeguaRifaUnaPartizioneMancanteECreaBarcodeMef) {
  ASSERT_TRUE(dm->CreaTabellaListino("MEF"));
  EseguiSql(db(), "drop table MEF_K");
  // The first table is made incomplete as well, so that the list counts as old and the missing
  // MEF_K gets noticed.
  EseguiSql(db(), "alter table MEF_0 drop FILLER");
  // The group is given in lower case and still has to reach the MEF tables.
  ASSERT_TRUE(dm->AdeguaTabellaListino("mef")) << dm->UltimoErrore().toStdString();
  int c = 52;
  EXPECT_TRUE(dm->EsisteTabella("MEF_K", c));
  // The barcode table of this list has four columns, so the expected count changes before the
  // call.
  c = 4;
  EXPECT_TRUE(dm->EsisteTabella("BARCODE_MEF", c));
  EXPECT_EQ(conta("select count(*) from RDB$INDICES where RDB$RELATION_NAME = 'BARCODE_MEF'"), 4);
}

// For a list that does not exist yet the upkeep acts as creation; EDIL needed a separate call only
// because its tests start from a complete list.
TEST_F(TabelleListino, AdeguaCreaUnListinoCheNonEsiste) {
  ASSERT_TRUE(dm->AdeguaTabellaListino("NUOVO"));
  int c = 52;
  EXPECT_TRUE(dm->EsisteTabella("NUOVO_Z", c));
}

TEST_F(TabelleListino, IlGruppoMetelUsaSempreIlPrefissoMet) {
  // The Metel tables exist from the start, so creating and completing them under the long group
  // name must leave the structure untouched.
  const QString prima = FotografiaStruttura(db());
  EXPECT_TRUE(dm->CreaTabellaListino("LISTINI_METEL"));
  EXPECT_TRUE(dm->AdeguaTabellaListino("LISTINI_METEL"));
  EXPECT_EQ(FotografiaStruttura(db()), prima);
  // No table may take the group's own name as its prefix: that would split the Metel data over two
  // sets of tables.
  EXPECT_EQ(conta("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME starting with "
                  "'LISTINI_METEL'"),
            0);
  QueryListino q;
  // Builds the text of a search without running it, as aperta still being false shows. ABB1 begins
  // with A, so the query goes to MET_A, and the code is passed twice as a bound value instead of
  // being written into the text.
  ASSERT_TRUE(dm->TestoRicerca(q, "LISTINI_METEL", "ABB1", "", false, false));
  EXPECT_TRUE(q.sql.contains(" from MET_A where ")) << q.sql.toStdString();
  EXPECT_EQ(q.valori, (QVariantList{"ABB1", "ABB1"}));
  EXPECT_FALSE(q.aperta);
}

// The checks come before any statement: creation, upkeep and drop all refuse, and the structure
// afterwards is the same as before.
TEST_F(TabelleListino, NomiNonValidiNonToccanoIlDatabase) {
  const QString prima = FotografiaStruttura(db());
  EXPECT_FALSE(dm->CreaTabellaListino("X (A INT); --"));
  EXPECT_TRUE(dm->UltimoErrore().contains("Nome del listino non valido"));
  EXPECT_FALSE(dm->AdeguaTabellaListino("1ABC"));
  EXPECT_FALSE(dm->DropTabellaListino("A B"));
  EXPECT_EQ(FotografiaStruttura(db()), prima);
}

// Records what the module reports instead of drawing it. Annullato stays false, so the work is not
// interrupted through this bar.
class BarraFinta : public orv::Avanzamento {
 public:
  void ImpostaMassimo(int m) override { massimo = m; }
  int Massimo() const override { return massimo; }
  void ImpostaPosizione(int p) override {
    pos = p;
    ++passi;
  }
  int Posizione() const override { return pos; }
  void ImpostaTesto(const QString& t) override { testo = t; }
  bool Annullato() const override { return false; }
  void Chiudi() override {}
  // Starting at -1 tells a value that was not set from a real 0.
  int massimo = -1, pos = -1, passi = 0;
  QString testo;
};

TEST_F(TabelleListino, DisattivaERiattivaTriggerEIndici) {
  ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
  BarraFinta barra;
  EXPECT_TRUE(dm->AttivaDisattivaIndiciTriggerListino("EDIL", false, &barra));
  // Positions count from zero, so 27 tables give a maximum of 26, and the bar must end exactly
  // there.
  EXPECT_EQ(barra.massimo, 26);
  EXPECT_EQ(barra.testo, "Indicizzazione...");
  EXPECT_EQ(barra.pos, 26);
  // In STARTING WITH the underscore is an ordinary character, unlike in LIKE, so EDIL_ needs no
  // escape here.
  EXPECT_EQ(conta("select count(*) from RDB$INDICES where RDB$RELATION_NAME starting with 'EDIL_' "
                  "and RDB$INDEX_INACTIVE = 1"),
            27 * 9);
  // Each partition's own trigger and its word-index trigger.
  EXPECT_EQ(conta("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'EDIL_' "
                  "and trim(RDB$TRIGGER_NAME) not like '%\\_PAROLE' escape '\\' and RDB$TRIGGER_INACTIVE = 1"),
            27);
  // In LIKE an underscore stands for any character, so it is escaped; the doubled backslash of the
  // C++ text is a single one in SQL. Without trim, the blanks after the name would keep the
  // pattern from matching at its end.
  EXPECT_EQ(conta("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'EDIL_' "
                  "and trim(RDB$TRIGGER_NAME) like '%\\_PAROLE' escape '\\' and RDB$TRIGGER_INACTIVE = 1"),
            27);
  // Without the trigger the net prices stay as loaded.
  EseguiSql(db(), "insert into EDIL_A (SIGLACODICE, SIGLA, PRZPUBBLICO, SC1, PRZNETTOBASE) "
                  "values ('A1', 'A', 100, 50, 7)");
  // An active trigger would have turned 100 less 50% into 50; the loaded 7 shows that it did not
  // run.
  EXPECT_DOUBLE_EQ(ValoreSql(db(), "select PRZNETTOBASE from EDIL_A").toDouble(), 7);
  // The progress bar is optional: the same call works with a null pointer.
  EXPECT_TRUE(dm->AttivaDisattivaIndiciTriggerListino("EDIL", true, nullptr));
  EXPECT_EQ(conta("select count(*) from RDB$INDICES where RDB$RELATION_NAME starting with 'EDIL_' "
                  "and RDB$INDEX_INACTIVE = 1"),
            0);
  // Reactivation covers the partitions' own triggers and the word-index ones together, so one
  // count over both kinds must be zero.
  EXPECT_EQ(conta("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'EDIL_' "
                  "and RDB$TRIGGER_INACTIVE = 1"),
            0);
}

// A refused switch and a group that is no table name are told, not passed off as done; the
// other tables are still switched.
TEST_F(TabelleListino, DisattivaRiferisceIFallimenti) {
  EXPECT_FALSE(dm->AttivaDisattivaIndiciTriggerListino("X Y", false));
  EXPECT_TRUE(dm->UltimoErrore().contains("Nome del listino non valido"));
  ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
  // With one trigger gone, its switch must fail while the other 26 partitions go through. The call
  // returns false and the error names the trigger.
  EseguiSql(db(), "drop trigger EDIL_C_CFIELDS");
  EXPECT_FALSE(dm->AttivaDisattivaIndiciTriggerListino("EDIL", false));
  EXPECT_TRUE(dm->UltimoErrore().contains("EDIL_C_CFIELDS")) << dm->UltimoErrore().toStdString();
  // The partitions' own triggers but the dropped one (their word-index triggers apart).
  EXPECT_EQ(conta("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'EDIL_' "
                  "and trim(RDB$TRIGGER_NAME) not like '%\\_PAROLE' escape '\\' and RDB$TRIGGER_INACTIVE = 1"),
            26);
}

TEST_F(TabelleListino, DropTogliLeVentisetteTabelle) {
  ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
  EseguiSql(db(), "drop table EDIL_M");  // one already gone: the others still go
  // A partition that is already missing does not count as a failure, so the answer is still true.
  EXPECT_TRUE(dm->DropTabellaListino("EDIL"));
  EXPECT_EQ(conta("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME starting with 'EDIL_'"), 0);
}

// --- fixed tables -----------------------------------------------------------------------

struct CasoCampo {
  const char* nome;
  const char* preparazione;  // run before the call ("" none)
  const char* tabella;
  const char* campo;
  const char* dominio;
  bool nn;
  // What the call answers: 0 when the column already fits, 1 when it was altered, 2 when the table
  // was created and 3 when the column was added.
  int esito;
  // The domain the column must have afterwards, as the system tables name it.
  const char* sorgenteDopo;
  // 1 when the column must refuse nulls, 0 when it accepts them.
  int nullFlagDopo;
};
void PrintTo(const CasoCampo& c, std::ostream* os) { *os << c.nome; }
// TestWithParam already derives from ::testing::Test and so does the fixture, so joining them
// would give two Test bases. WithParamInterface adds only the parameter.
class AdeguaCampo : public TabelleListino, public ::testing::WithParamInterface<CasoCampo> {};

TEST_P(AdeguaCampo, PortaLaColonnaAlDominioEAlVincoloVoluti) {
  const CasoCampo& c = GetParam();
  if (*c.preparazione) EseguiSql(db(), c.preparazione);
  EXPECT_EQ(TDMPexoral::AdeguaTabellaCampo(db(), c.tabella, c.campo, c.dominio, c.nn), c.esito);
  QSqlQuery q(db());
  // The null flag is itself null on a column that accepts nulls, so coalesce makes it a plain 0.
  q.prepare("select trim(RDB$FIELD_SOURCE), coalesce(RDB$NULL_FLAG, 0) from RDB$RELATION_FIELDS "
            "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?");
  // Unquoted names are stored in upper case, so the lookup has to use that form.
  q.addBindValue(QString(c.tabella).toUpper());
  q.addBindValue(QString(c.campo).toUpper());
  ASSERT_TRUE(q.exec());
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), c.sorgenteDopo);
  EXPECT_EQ(q.value(1).toInt(), c.nullFlagDopo);
  // Repeating the call must answer 0: the first one has left nothing to adjust.
  EXPECT_EQ(TDMPexoral::AdeguaTabellaCampo(db(), c.tabella, c.campo, c.dominio, c.nn), 0);
}

// DominioDiverso has the right length, 25, but not the domain, and still counts as a change.
// DominioPiuLargo widens a column from STRINGA10 to STRINGA25. DiventaNonNullo keeps the domain
// and changes only the null rule. The last two ask for a column and a table that are not there.
INSTANTIATE_TEST_SUITE_P(
    Listini, AdeguaCampo,
    ::testing::Values(
        CasoCampo{"NienteDaFare", "", "CONFIG_D", "FORMATO", "STRINGA25", false, 0, "STRINGA25", 0},
        CasoCampo{"DominioDiverso", "alter table CONFIG_D alter FORMATO type VARCHAR(25)",
                  "CONFIG_D", "FORMATO", "STRINGA25", false, 1, "STRINGA25", 0},
        CasoCampo{"DominioPiuLargo", "create table VECCHIA (FORMATO STRINGA10)", "VECCHIA",
                  "FORMATO", "STRINGA25", false, 1, "STRINGA25", 0},
        CasoCampo{"DiventaNonNullo", "alter table ELENCOLIS alter DENOMINAZIONE type STRINGA50",
                  "ELENCOLIS", "DENOMINAZIONE", "STRINGA50", true, 1, "STRINGA50", 1},
        CasoCampo{"ColonnaAggiunta", "", "ELENCOLIS", "NUOVA", "STRINGA5", false, 3, "STRINGA5", 0},
        CasoCampo{"TabellaCreata", "", "NUOVATAB", "PRIMA", "INTERO_STD", true, 2, "INTERO_STD", 1}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(TabelleListino, LaPercorrenzaRifaChiaviEColonneTolte) {
  // Every statement removes another kind of thing: a key, a null rule, a column and a unique
  // constraint. The key has to go before the null rule, because a primary key column may not
  // accept nulls; the repair needs the opposite order.
  EseguiSql(db(), "alter table ELENCOLIS drop constraint PK_ELENCOLIS");
  EseguiSql(db(), "alter table ELENCOLIS alter GRUPPO drop not null");
  EseguiSql(db(), "alter table AZIENDEMETEL drop URL");
  EseguiSql(db(), "alter table SCHEDESCONTO drop constraint UNQ1_SCHEDESCONTO");
  EXPECT_FALSE(dm->EsisteUniqueOnSchedeSconto());
  dm->CreaModificaTabelleConfigurazione();
  EXPECT_EQ(conta("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = "
                  "'PK_ELENCOLIS'"),
            1);
  EXPECT_EQ(conta("select coalesce(RDB$NULL_FLAG, 0) from RDB$RELATION_FIELDS where "
                  "RDB$RELATION_NAME = 'ELENCOLIS' and RDB$FIELD_NAME = 'GRUPPO'"),
            1);
  int c = 16;
  EXPECT_TRUE(dm->EsisteTabella("AZIENDEMETEL", c));
  EXPECT_TRUE(dm->EsisteUniqueOnSchedeSconto());
  const QString prima = FotografiaStruttura(db());
  // The second pass must find nothing left to repair, so it can be run again on a sound database.
  dm->CreaModificaTabelleConfigurazione();
  EXPECT_EQ(FotografiaStruttura(db()), prima);
}

// USER is a reserved word: made as a quoted name, also on a database that lacked it.
TEST_F(TabelleListino, LeImpostazioniDiImportazioneHannoTutteLeColonne) {
  int c = 12;
  EXPECT_TRUE(dm->EsisteTabella("CONFIG_T", c)) << c;
  // The quotes are needed because the name is a reserved word; without them the statement would
  // not parse.
  EseguiSql(db(), "alter table CONFIG_T drop \"USER\"");
  dm->CreaModificaTabelleConfigurazione();
  c = 12;
  EXPECT_TRUE(dm->EsisteTabella("CONFIG_T", c)) << c;
  // Descending position with first 1 gives the last column: the restored USER is added at the end.
  EXPECT_EQ(ValoreSql(db(), "select first 1 trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where "
                           "RDB$RELATION_NAME = 'CONFIG_T' order by RDB$FIELD_POSITION desc")
                .toString(),
            "USER");
  // The upkeep's outcome is read through its error text, which must be empty after the repair.
  EXPECT_TRUE(dm->UltimoErrore().isEmpty()) << dm->UltimoErrore().toStdString();
}

TEST_F(TabelleListino, LeRegoleDelleSchedePrendonoIlProprioID) {
  EseguiSql(db(), "insert into SCHEDESCONTO (ID, IDSCHEDA, LISTINO) values (0, 'S1', 'EDIL')");
  EseguiSql(db(), "insert into SCHEDESCONTO (ID, IDSCHEDA, LISTINO, SIGLA) values (0, 'S1', 'EDIL', 'A')");
  // Both rows were sent with ID 0, so two different positive values show that the database
  // numbered them itself.
  EXPECT_EQ(conta("select count(distinct ID) from SCHEDESCONTO where ID > 0"), 2);
  // The unique constraint holds on the rule's keys.
  QSqlQuery q(db());
  // The same text is run twice. As the ID is assigned anew, the second refusal can only come from
  // the rule's own keys, all of which are filled in.
  const char* regola =
      "insert into SCHEDESCONTO (ID, IDSCHEDA, LISTINO, SIGLA, FAMSCO, FAMSTAT, ARTICOLO) values "
      "(0, 'S1', 'EDIL', 'A', 'F', 'G', 'X')";
  EXPECT_TRUE(q.exec(regola));
  EXPECT_FALSE(q.exec(regola));
}

// --- wholesaler editions ------------------------------------------------------------------

TEST(EdizioneGrossista, TabelleAziendeEScontiConTriggerEVista) {
  // The name passed here selects the edition, and it also forms the names of that edition's tables
  // and view.
  CartellaListini cartella("Dravoni");
  auto dm = cartella.avvia();
  QSqlDatabase& db = dm->Connessione();
  int c = -1;
  EXPECT_FALSE(dm->EsisteTabella("MET_0", c));  // no Metel tables in a wholesaler edition
  c = 16;
  EXPECT_TRUE(dm->EsisteTabella("TABSCODRAVONI", c)) << c;  // APPLY_EXTRA added by the upkeep
  // Only the codes and two discounts are given, so the other columns read below must be filled in
  // by the database.
  EseguiSql(db, "insert into TABSCODRAVONI (CODFOR, CODSCO, SC1, SC2) values ('F1', 'A', 10, 5)");
  EseguiSql(db, "insert into TABSCODRAVONI (CODFOR, CODSCO, SC1) values ('F1', 'SYS', 1)");
  EseguiSql(db, "insert into AZIENDEDRAVONI (SIGLA1, SIGLA2, SIGLA3, RAGSOC) values ('a', 'b', 'F1', 'Rossi')");
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("select SCACC, MOLT, PREZZO, TIPO, SC3, DATAULT from TABSCODRAVONI where CODSCO = 'A'"));
  ASSERT_TRUE(q.next());
  // 10 and 5 in a chain: 100 falls to 90 and then to 85.5, a single discount of 14.5.
  EXPECT_NEAR(q.value(0).toDouble(), 14.5, 1e-9);
  EXPECT_EQ(q.value(1).toInt(), 1);
  EXPECT_EQ(q.value(2).toDouble(), 0);
  EXPECT_EQ(q.value(3).toInt(), 0);
  EXPECT_EQ(q.value(4).toDouble(), 0);
  EXPECT_EQ(q.value(5).toDate(), QDate::currentDate());
  ASSERT_TRUE(q.exec("select ATTIVA, ULTAGG, QUANDO from AZIENDEDRAVONI"));
  ASSERT_TRUE(q.next());
  // The company row was inserted without these columns either: it starts as not active, with a
  // last update in 2000 and today's date in QUANDO.
  EXPECT_EQ(q.value(0).toString(), "N");
  EXPECT_EQ(q.value(1).toDate(), QDate(2000, 1, 1));
  EXPECT_EQ(q.value(2).toDate(), QDate::currentDate());
  ASSERT_TRUE(q.exec("select RAGSOC, CODSCO from ELENCOSCONTIDRAVONI"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "Rossi");
  EXPECT_EQ(q.value(1).toString(), "A");
  // F1 has two discount rows but the view shows one: the row with code SYS is left out.
  EXPECT_FALSE(q.next());
  // Its prepared statement would keep the view in use and its drop below refused.
  q = QSqlQuery();
  const QString prima = FotografiaStruttura(db);
  // Both calls run on objects that already exist and must leave the structure alone.
  EXPECT_TRUE(dm->CreaTabellaAziendeGrossista("Dravoni"));
  EXPECT_TRUE(dm->CreaTabellaScontiGrossista("Dravoni"));
  EXPECT_EQ(FotografiaStruttura(db), prima);
  EXPECT_FALSE(dm->CreaTabellaScontiGrossista("X Y"));
  // A table where the view should be: the view cannot be made, and the call says so.
  EseguiSql(db, "drop view ELENCOSCONTIDRAVONI");
  EseguiSql(db, "create table ELENCOSCONTIDRAVONI (X integer)");
  EXPECT_FALSE(dm->CreaTabellaScontiGrossista("Dravoni"));
  EXPECT_FALSE(dm->UltimoErrore().isEmpty());
}

TEST(EdizioneGrossista, IlTriggerDelListinoLasciaINettiCaricati) {
  CartellaListini cartella("Halveno");
  auto dm = cartella.avvia();
  ASSERT_TRUE(dm->CreaTabellaListino("HAL"));
  // From these figures the general edition would compute a net of 50. Here the loaded 30 must
  // survive, while the discounts are still folded into SCACC.
  EseguiSql(dm->Connessione(), "insert into HAL_A (SIGLACODICE, SIGLA, PRZPUBBLICO, SC1, PRZNETTOBASE) "
                               "values ('A1', 'A', 100, 50, 30)");
  QSqlQuery q(dm->Connessione());
  ASSERT_TRUE(q.exec("select SCACC, PRZNETTOBASE from HAL_A"));
  ASSERT_TRUE(q.next());
  EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 50);
  EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 30);
}

}  // namespace
