// The catalogue probes on a small database holding one object of each kind.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <functional>

#include "platform/CatalogoFb.h"
#include "platform/IstruzioniFb.h"
#include "tests/support/DatabaseVuotoTest.h"

namespace {

using namespace orv;

// The expected strings of the cases below are tied to this schema. Another column on ARTICOLI, or
// another trigger on it, changes several answers at once.
class Catalogo : public test::DatabaseVuotoTest {
 protected:
  // The base class goes first because the statements run on db_. A failed ASSERT in the base SetUp
  // returns only from that function, so without the HasFatalFailure check the loop would go on
  // with a database that was not set up.
  void SetUp() override {
    DatabaseVuotoTest::SetUp();
    if (HasFatalFailure()) return;
    // The order counts: the domain exists before the table that uses it, and the table before its
    // constraint, index, view, triggers and procedure. Firebird stores unquoted names in upper
    // case, so only the quoted "minuscola" keeps its lower case, which is what the name lookup
    // without regard to case needs.
    for (const char* s : {
             "CREATE DOMAIN CODICE AS VARCHAR(20) DEFAULT ''",
             "CREATE TABLE ARTICOLI (ID BIGINT NOT NULL, CODICE CODICE, NOTE VARCHAR(40) DEFAULT 'x', "
             "CONSTRAINT PK_ARTICOLI PRIMARY KEY (ID))",
             "ALTER TABLE ARTICOLI ADD CONSTRAINT UNQ_ARTICOLI UNIQUE (CODICE)",
             "CREATE INDEX ARTICOLI_NOTE ON ARTICOLI (NOTE)",
             "CREATE TABLE \"minuscola\" (A INTEGER)",
             "CREATE VIEW VISTA_ARTICOLI AS SELECT ID, CODICE FROM ARTICOLI",
             "CREATE GENERATOR GEN_ARTICOLI_ID",
             "CREATE TRIGGER ARTICOLI_BI FOR ARTICOLI ACTIVE BEFORE INSERT POSITION 0 AS BEGIN END",
             "CREATE TRIGGER ARTICOLI_AU FOR ARTICOLI INACTIVE AFTER UPDATE POSITION 0 AS BEGIN END",
             "CREATE PROCEDURE USA_ARTICOLI RETURNS (N INTEGER) AS BEGIN "
             "SELECT COUNT(*) FROM ARTICOLI INTO :N; SUSPEND; END",
         })
      ASSERT_TRUE(EseguiControllato(db_, s)) << s;
  }
};

// One question to the catalogue and its answer. The question flattens a flag, a list or an
// optional record into a string, so that a single test body can compare them all.
struct CasoSonda {
  const char* nome;
  std::function<QString(CatalogoFb&)> chiedi;
  const char* atteso;
};
// Lets GoogleTest show the case by name in its messages instead of dumping the bytes of the
// structure.
void PrintTo(const CasoSonda& c, std::ostream* os) { *os << c.nome; }

// Answers joined without a separator read in order: "sino" means the first object was found and
// the second was not.
QString sino(bool b) { return b ? "si" : "no"; }

// Catalogo already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Sonda : public Catalogo, public ::testing::WithParamInterface<CasoSonda> {};

// A failed read also answers "not found", so a case that expects "no" proves something only
// together with the Riuscita check on the same object.
TEST_P(Sonda, RispondeComeIlCatalogo) {
  CatalogoFb c(db_);
  EXPECT_EQ(GetParam().chiedi(c), GetParam().atteso);
  EXPECT_TRUE(c.Riuscita()) << c.Errore().toStdString();
}

// Each case is a test of its own, so SetUp builds the schema again for each one. The trigger list
// is expected in name order: ARTICOLI_AU comes first although ARTICOLI_BI is created before it.
INSTANTIATE_TEST_SUITE_P(
    Oggetti, Sonda,
    ::testing::Values(
        CasoSonda{"Tabella", [](CatalogoFb& c) { return sino(c.EsisteTabella("ARTICOLI")); }, "si"},
        CasoSonda{"VistaNonETabella",
                  [](CatalogoFb& c) { return sino(c.EsisteTabella("VISTA_ARTICOLI")); }, "no"},
        CasoSonda{"TabellaDiSistemaNo",
                  [](CatalogoFb& c) { return sino(c.EsisteTabella("RDB$RELATIONS")); }, "no"},
        CasoSonda{"NomeComeScritto",
                  [](CatalogoFb& c) { return sino(c.EsisteTabella("articoli")); }, "no"},
        CasoSonda{"Colonne",
                  [](CatalogoFb& c) { return c.ColonneTabella("ARTICOLI").join(','); },
                  "ID,CODICE,NOTE"},
        CasoSonda{"ColonneDellaVistaNo",
                  [](CatalogoFb& c) { return QString::number(c.ContaColonne("VISTA_ARTICOLI")); },
                  "0"},
        CasoSonda{"ContaColonne",
                  [](CatalogoFb& c) { return QString::number(c.ContaColonne("ARTICOLI")); }, "3"},
        CasoSonda{"NomeSenzaMaiuscole",
                  [](CatalogoFb& c) { return c.NomeTabella("MINUSCOLA") + '/' + c.NomeTabella("Articoli"); },
                  "minuscola/ARTICOLI"},
        CasoSonda{"CampoConDominio",
                  [](CatalogoFb& c) {
                    // The column declares no default of its own, so the one expected here is
                    // inherited from the domain. It is compared as source text, quotes included
                    // and without the word DEFAULT.
                    const auto f = c.Campo("ARTICOLI", "CODICE");
                    return f ? f->dominio + ' ' + sino(f->nonNullo) + ' ' + f->predefinito : "-";
                  },
                  "CODICE no ''"},
        CasoSonda{"CampoNonNulloConPredefinitoProprio",
                  [](CatalogoFb& c) {
                    // A missing ID gives "no" and a missing NOTE gives "-", so neither optional is
                    // read when empty.
                    const auto id = c.Campo("ARTICOLI", "ID");
                    const auto note = c.Campo("ARTICOLI", "NOTE");
                    return sino(id && id->nonNullo) + ' ' + (note ? note->predefinito : "-");
                  },
                  "si 'x'"},
        CasoSonda{"CampoMancante",
                  [](CatalogoFb& c) { return sino(c.Campo("ARTICOLI", "PREZZO").has_value()); },
                  "no"},
        CasoSonda{"Dominio",
                  [](CatalogoFb& c) {
                    // 37 is the type code Firebird keeps in its system tables for VARCHAR, and 20
                    // is the length declared for the domain.
                    const auto d = c.Dominio("CODICE");
                    return d ? QStringLiteral("%1 %2").arg(d->tipo).arg(d->lunghezza) : "-";
                  },
                  "37 20"},
        CasoSonda{"IndiceConLaSuaTabella",
                  [](CatalogoFb& c) {
                    // A plain CREATE INDEX gives an index that is not unique and is active, hence
                    // "no" and then "si".
                    const auto i = c.Indice("ARTICOLI_NOTE");
                    return i ? i->tabella + ' ' + sino(i->unico) + ' ' + sino(i->attivo) : "-";
                  },
                  "ARTICOLI no si"},
        CasoSonda{"Vincoli",
                  [](CatalogoFb& c) {
                    // Covers a constraint declared inside CREATE TABLE and one added later by
                    // ALTER TABLE. The last part asks for a name that was never created.
                    const auto pk = c.Vincolo("PK_ARTICOLI");
                    const auto u = c.Vincolo("UNQ_ARTICOLI");
                    return (pk ? pk->tipo : "-") + '/' + (u ? u->tabella + ' ' + u->tipo : "-") +
                           '/' + sino(c.EsisteVincolo("PK_MANCA"));
                  },
                  "PRIMARY KEY/ARTICOLI UNIQUE/no"},
        CasoSonda{"Generatore",
                  [](CatalogoFb& c) {
                    return sino(c.EsisteGeneratore("GEN_ARTICOLI_ID")) +
                           sino(c.EsisteGeneratore("GEN_MANCA"));
                  },
                  "sino"},
        CasoSonda{"TriggerEStato",
                  [](CatalogoFb& c) {
                    // ARTICOLI_AU is created INACTIVE: it must be found and reported as switched
                    // off, which gives "no", while a trigger not found would give "-".
                    const auto bi = c.Trigger("ARTICOLI_BI");
                    const auto au = c.Trigger("ARTICOLI_AU");
                    return (bi ? bi->tabella + ' ' + sino(bi->attivo) : "-") + '/' +
                           (au ? sino(au->attivo) : "-");
                  },
                  "ARTICOLI si/no"},
        CasoSonda{"TriggerDellaTabellaSenzaQuelliDelMotore",
                  [](CatalogoFb& c) { return c.TriggerDellaTabella("ARTICOLI").join(','); },
                  "ARTICOLI_AU,ARTICOLI_BI"},
        CasoSonda{"Procedura",
                  [](CatalogoFb& c) {
                    return sino(c.EsisteProcedura("USA_ARTICOLI")) + sino(c.EsisteProcedura("X"));
                  },
                  "sino"},
        CasoSonda{"DipendentiDallaTabella",
                  [](CatalogoFb& c) {
                    // Only the procedure, whose body selects from ARTICOLI, is expected. The two
                    // triggers belong to the table but have empty bodies, and the part before the
                    // slash stays empty.
                    const DipendentiCatalogo d = c.Dipendenti({"ARTICOLI"});
                    return d.trigger.join(',') + '/' + d.procedure.join(',');
                  },
                  "/USA_ARTICOLI"},
        CasoSonda{"FotografiaInUnaLettura",
                  [](CatalogoFb& c) {
                    // Expected "3 1 0 1 1": three columns, ID not null, the view absent from the
                    // tables, the constraint and the index both present, the generator present. A
                    // missing table or column yields a default value through value(), so it shows
                    // up as a wrong digit.
                    const auto f = c.Fotografia();
                    // Both returns must have the same type, because the lambda's return type is
                    // deduced from them; a bare "-" would not compile.
                    if (!f) return QStringLiteral("-");
                    return QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(f->tabelle.value("ARTICOLI").size())
                        .arg(int(f->tabelle.value("ARTICOLI").value("ID").nonNullo))
                        .arg(int(f->tabelle.contains("VISTA_ARTICOLI")))
                        .arg(int(f->vincoli.contains("UNQ_ARTICOLI") &&
                                 f->indici.contains("ARTICOLI_NOTE")))
                        .arg(int(f->generatori.contains("GEN_ARTICOLI_ID")));
                  },
                  "3 1 0 1 1"}),
    [](const auto& info) { return std::string(info.param.nome); });

// A read that fails answers "not found" and says why, so that a caller can tell the two apart.
TEST_F(Catalogo, LetturaFallitaRispondeNonTrovatoEDiceIlPerche) {
  // Copies of a QSqlDatabase share one connection, so closing this one closes db_ as well.
  QSqlDatabase chiuso = db_;
  chiuso.close();
  CatalogoFb c(chiuso);
  EXPECT_FALSE(c.EsisteTabella("ARTICOLI"));
  EXPECT_FALSE(c.Riuscita());
  EXPECT_FALSE(c.Errore().isEmpty());
  // A probe that returns an optional must fail in the same way as one that returns a flag: empty
  // result, Riuscita false.
  EXPECT_FALSE(c.Campo("ARTICOLI", "ID").has_value());
  EXPECT_FALSE(c.Riuscita());
  EXPECT_FALSE(c.Fotografia().has_value());
  // Reopens the shared connection with the parameters it already holds. The same CatalogoFb must
  // then work again, which shows that Riuscita describes the latest read and that an earlier
  // failure does not stick.
  ASSERT_TRUE(chiuso.open());
  EXPECT_TRUE(c.EsisteTabella("ARTICOLI"));
  EXPECT_TRUE(c.Riuscita());
}

}  // namespace
