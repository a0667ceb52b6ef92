// The markup frame's rules on a real archive: a new scheme's defaults, the write of each posted
// scheme, the delete after the question, and the recompute of the item prices (which items,
// which scheme, when it does nothing, what a cancel keeps).
#include <gtest/gtest.h>

#include "masterdata/prices/SchemiRicarichi.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace orv::test {
namespace {

// Drives SchemiRicarichi from the archive and back: schemes and items go in by SQL, InitFrame
// loads the schemes, a method acts on the current row of TVoci, and fresh queries read the
// outcome. The order counts, since a scheme has to be in RICARICHI before InitFrame and made
// current with Su before Cancella or Ricalcola(true). Questions and progress end in the shared
// interazione, whose scripted answer is set just before the call that asks: 100 is Sì, 101 is No.
class SuSchemi : public SuArticoli {
 protected:
  // Schemes brought by the copied database would alter the row counts and could win over the
  // test's own when an item looks for its best scheme.
  void SetUp() override { Esegui("delete from RICARICHI"); }
  // A general or owned scheme on FAMIGLIA/FAMSCO with the first markup; its ID.
  qint64 Schema(const QString& famiglia, const QString& famsco, double ric1, qint64 cliente = 0,
                qint64 cantiere = 0) {
    // Drawn before the insert, so that the same number can be bound into the row and handed back
    // for Su.
    const qint64 id = Sql("select gen_id(GEN_RICARICHI_ID, 1) from RDB$DATABASE").toLongLong();
    Esegui("insert into RICARICHI (ID, CLIENTE, CANTIERE, FAMIGLIA, CATEGORIA, FAMSCO, FAMSTAT, "
           "GRUPPOMERC, PARTIDA, RIC1, IMPORTODA, IMPORTOA, CANEXCEED, RICMIN) values "
           "(?, ?, ?, ?, '*', ?, '*', '*', 'L', ?, 0, 10000000, 'S', 0)",
           {id, cliente, cantiere, famiglia, famsco, ric1});
    return id;
  }
  // The three costs are equal, so the expected price is this cost plus the markup whichever cost
  // the recompute starts from: 10 with 50% gives 15. PV1 goes in as 0, but the tests read it again
  // before recomputing instead of counting on that 0.
  qint64 Voce(const QString& fam, const QString& famsco, double lordo, const QString& cod) {
    return Articolo(fam, "C", cod, "FAMSCO, COSTOLORDO, COSTONETTO, COSTONETTISSIMO, PRZQTA, PV1",
                    {famsco, lordo, lordo, lordo, 1, 0});
  }
  double PV1(qint64 articolo) {
    return Sql("select PV1 from ARTICOLI where PROGRESSIVO = ?", {articolo}).toDouble();
  }
  // False when InitFrame did not load the scheme, which is why the tests assert it before acting
  // on the current row.
  bool Su(SchemiRicarichi& s, qint64 id) { return s.TVoci().Locate("ID", id); }
};

TEST_F(SuSchemi, NuovoSchemaConIValoriPredefinitiScrittoAlPost) {
  SchemiRicarichi s(dm);
  s.InitFrame(0, 0, 0);
  EXPECT_EQ(s.famiglie.value(0), "*");
  ASSERT_TRUE(s.Inserisci());
  MemTable& t = s.TVoci();
  const struct {
    const char* campo;
    QVariant valore;
  } attesi[] = {{"ID", 0},          {"CLIENTE", 0},     {"CANTIERE", 0},      {"FAMIGLIA", "*"},
                {"CATEGORIA", "*"}, {"FAMSCO", "*"},    {"FAMSTAT", "*"},     {"GRUPPOMERC", "*"},
                {"PARTIDA", "L"},   {"RIC1", 0},        {"RIC8", 0},          {"IMPORTODA", 0},
                {"IMPORTOA", 10000000}, {"CANEXCEED", "S"}, {"RICMIN", 0}};
  for (const auto& a : attesi) {
    const QVariant v = t.Value(QLatin1String(a.campo));
    // The expected ints are compared as doubles because the field may hold another numeric type;
    // the other values are compared as text.
    if (a.valore.typeId() == QMetaType::Int)
      EXPECT_DOUBLE_EQ(v.toDouble(), a.valore.toDouble()) << a.campo;
    else
      EXPECT_EQ(v.toString(), a.valore.toString()) << a.campo;
  }
  ASSERT_TRUE(s.ImpostaCampi({{"RIC2", 12.5}}));
  // An unknown field is refused without spoiling the edit: the RIC2 set just before is still there
  // for Salva.
  EXPECT_FALSE(s.ImpostaCampi({{"NONCE", 1}}));
  ASSERT_TRUE(s.Salva());
  // The row in memory started with ID 0 and takes its real number from the save.
  const qint64 id = t.Value("ID").toLongLong();
  EXPECT_GT(id, 0);
  // Joined as text, the columns show their stored scale as well: 12.5 reads 12.50.
  EXPECT_EQ(Sql("select RIC2 || '|' || PARTIDA || '|' || IMPORTOA from RICARICHI where ID = ?", {id}).toString(),
            "12.50|L|10000000.00000");
  // A change is written at once too.
  ASSERT_TRUE(s.Modifica());
  ASSERT_TRUE(s.ImpostaCampi({{"FAMSCO", "ABC"}}));
  ASSERT_TRUE(s.Salva());
  EXPECT_EQ(Sql("select FAMSCO from RICARICHI where ID = ?", {id}).toString(), "ABC");
  // Still one row, so the second Salva updated the scheme under its ID and did not insert another.
  EXPECT_EQ(Sql("select count(*) from RICARICHI").toInt(), 1);
}

TEST_F(SuSchemi, ScritturaRifiutataTieneLoSchemaInModifica) {
  Esegui("create exception RICARICO_RIFIUTATO 'ricarico rifiutato'");
  // Only RIC1 = 99 is refused, so the same row can fail first and pass once it holds 9.
  Esegui("create trigger RICARICHI_NO for RICARICHI before insert or update as begin "
         "if (new.RIC1 = 99) then exception RICARICO_RIFIUTATO; end");
  SchemiRicarichi s(dm);
  s.InitFrame(0, 0, 0);
  ASSERT_TRUE(s.Inserisci());
  ASSERT_TRUE(s.ImpostaCampi({{"RIC1", 99}}));
  EXPECT_FALSE(s.Salva());
  EXPECT_TRUE(s.InScrittura());
  // With the ID still 0 the scheme counts as new, and the next Salva inserts it.
  EXPECT_EQ(s.TVoci().Value("ID").toLongLong(), 0);
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_TRUE(interazione.messaggi[0].testo.contains("ricarico rifiutato"));
  ASSERT_TRUE(s.ImpostaCampi({{"RIC1", 9}}));
  ASSERT_TRUE(s.Salva());
  EXPECT_EQ(Sql("select count(*) from RICARICHI where RIC1 = 9").toInt(), 1);
}

TEST_F(SuSchemi, CancellaDopoLaDomanda) {
  const qint64 id = Schema("*", "*", 10);
  SchemiRicarichi s(dm);
  s.InitFrame(0, 0, 0);
  ASSERT_TRUE(Su(s, id));
  interazione.risposte = {101};  // No
  EXPECT_FALSE(s.Cancella());
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_EQ(interazione.messaggi[0].testo, "Procedo con la cancellazione della condizione particolare selezionata?");
  EXPECT_EQ(interazione.messaggi[0].pulsanti, (QStringList{"Sì", "No"}));
  EXPECT_EQ(Sql("select count(*) from RICARICHI").toInt(), 1);
  EXPECT_EQ(s.TVoci().RecordCount(), 1);
  interazione.risposte = {100};
  ASSERT_TRUE(s.Cancella());
  EXPECT_EQ(Sql("select count(*) from RICARICHI").toInt(), 0);
  EXPECT_EQ(s.TVoci().RecordCount(), 0);
}

TEST_F(SuSchemi, RicalcoloDelloSchemaCorrenteSoloSuiSuoiArticoli) {
  const qint64 abc = Schema("*", "ABC", 50);
  const qint64 piuPreciso = Schema("F2", "ABC", 20);
  const qint64 a = Voce("F1", "ABC", 10, "A");
  const qint64 b = Voce("F1", "XYZ", 10, "B");
  const qint64 c = Voce("F2", "ABC", 10, "C");  // its best scheme is the other one
  Esegui("update ARTICOLI set PRZQTA = 0 where PROGRESSIVO = ?", {b});  // no division by zero
  const double pb = PV1(b), pc = PV1(c);  // as the items' own markups priced them
  SchemiRicarichi s(dm);
  s.InitFrame(0, 0, 0);
  ASSERT_TRUE(Su(s, abc));
  // Two items have FAMSCO ABC, A and C, which accounts for the 2. Only A changes price, 10 + 50% =
  // 15; C is passed over because the scheme on F2 fits it better.
  EXPECT_EQ(s.Ricalcola(true), 2);
  EXPECT_DOUBLE_EQ(PV1(a), 15);
  EXPECT_DOUBLE_EQ(PV1(b), pb);
  EXPECT_DOUBLE_EQ(PV1(c), pc) << "forced scheme: the item's own is another";
  ASSERT_EQ(interazione.avanzamenti.size(), 1);
  EXPECT_EQ(interazione.avanzamenti[0]->richiesta.titolo, "Ricalcolo in corso...");
  EXPECT_TRUE(interazione.avanzamenti[0]->richiesta.annullabile);
  ASSERT_TRUE(Su(s, piuPreciso));
  // False takes in the whole archive and gives each item its own best scheme, not the current one:
  // C gets 20%, 10 to 12, while A stays at 15 although the F2 scheme is selected.
  EXPECT_EQ(s.Ricalcola(false), Sql("select count(*) from ARTICOLI").toInt());
  EXPECT_DOUBLE_EQ(PV1(c), 12);
  EXPECT_DOUBLE_EQ(PV1(a), 15);
}

TEST_F(SuSchemi, RicalcoloAnnullatoTieneGliArticoliFatti) {
  Schema("*", "*", 100);
  const qint64 a = Voce("F", "S", 10, "A");
  const qint64 b = Voce("F", "S", 10, "B");
  // The scheme matches any item, so others left in the archive would make it uncertain which one
  // comes first.
  Esegui("delete from ARTICOLI where PROGRESSIVO not in (?, ?)", {a, b});
  const double pb = PV1(b);
  SchemiRicarichi s(dm);
  s.InitFrame(0, 0, 0);
  interazione.annullaAllaPosizione = 1;
  // One item is done when the cancel arrives: A has 10 + 100% = 20 and keeps it, B is not touched.
  EXPECT_EQ(s.Ricalcola(true), 1);
  EXPECT_DOUBLE_EQ(PV1(a), 20);
  EXPECT_DOUBLE_EQ(PV1(b), pb);
}

// A case in which both modes of Ricalcola must do nothing. With nuovo the only scheme is an
// unsaved row, with vuoto there is none, and with both false a saved scheme of the given owner is
// put in.
struct CasoNulla {
  const char* nome;
  qint64 cliente, cantiere;  // owner of the scheme and of the frame
  bool nuovo;                // a scheme inserted, not saved
  bool vuoto;                // no scheme at all
};

class RicalcoloNulla : public SuSchemi, public ::testing::WithParamInterface<CasoNulla> {};

TEST_P(RicalcoloNulla, NessunArticoloCambia) {
  const CasoNulla& k = GetParam();
  const qint64 a = Voce("F", "S", 10, "A");
  const double prima = PV1(a);
  if (!k.vuoto && !k.nuovo) Schema("*", "*", 50, k.cliente, k.cantiere);
  SchemiRicarichi s(dm);
  s.InitFrame(k.cliente, k.cantiere, 0);
  if (k.nuovo) {
    ASSERT_TRUE(s.Inserisci());
  }
  // RecordCount leaves out the row still being inserted, hence the 1 added for nuovo: 0 + 1 = 1
  // there, 1 + 0 = 1 for an owned scheme, 0 for the empty grid.
  ASSERT_EQ(s.TVoci().RecordCount() + (k.nuovo ? 1 : 0), k.vuoto ? 0 : 1);
  EXPECT_EQ(s.Ricalcola(true), 0);
  EXPECT_EQ(s.Ricalcola(false), 0);
  EXPECT_DOUBLE_EQ(PV1(a), prima);
  // No progress window was opened, so the recompute gave up before starting on the items.
  EXPECT_TRUE(interazione.avanzamenti.isEmpty());
}

// The last argument names each test after nome, which must therefore be unique and made of
// characters valid in a test name.
INSTANTIATE_TEST_SUITE_P(SchemiRicarichi, RicalcoloNulla,
                         ::testing::Values(CasoNulla{"NonSalvato", 0, 0, true, false},
                                           CasoNulla{"DiUnCliente", 7, 0, false, false},
                                           CasoNulla{"DiUnCantiere", 0, 9, false, false},
                                           CasoNulla{"GrigliaVuota", 0, 0, false, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace orv::test
