// Items made from price-list articles on a copy of the current main database: found by link
// or composite code or created with their costs, VAT category and goods group, the tree path,
// and the links asked for every list.
#include <gtest/gtest.h>

#include "core/datamodule/ServiziDM.h"
#include "masterdata/prices/RegistraPrezzi.h"
#include "tests/masterdata/SupportoAnagrafiche.h"

namespace {

// The links the item services are asked for: item, list, starting list and prefix.
class LegamiChiesti : public orv::IConnessioniArticolo {
 public:
  // One entry per call, in call order, as item:list:operation:start, where the start joins list
  // and prefix with a bar, for example "40:MEF:0:SONEPAR|ABB".
  QStringList chiamate;
  // Records the request and returns 0 without touching the database, so the tests check which
  // links are asked for and not how they are made.
  int ProcessaConnessioniArticolo(qint64 articolo, const QString& listino, int operazione,
                                  bool, const QString& partenza) override {
    chiamate << QStringLiteral("%1:%2:%3:%4").arg(articolo).arg(listino).arg(operazione).arg(partenza);
    return 0;
  }
};

// Builds one article from its fields, in the order given. Values are not escaped, so they must not
// contain characters such as < or &.
QString Riga(const QList<std::pair<QString, QString>>& campi) {
  QString t = "<RIGA>";
  for (const auto& [k, v] : campi) t += "<" + k + ">" + v + "</" + k + ">";
  return t + "</RIGA>";
}

QString Testo(const QStringList& righe) {
  return "<ARTICOLI><RIGHE>" + righe.join("") + "</RIGHE></ARTICOLI>";
}

// Gives the tests a data module whose link service is the recorder above, with settings that do
// not depend on the archive.
class DaXML : public orv::test::SuDatabase {
 protected:
  void SetUp() override {
    orv::RegistraServiziPrezzi(dm);
    auto l = std::make_unique<LegamiChiesti>();
    // Taken before the move, which leaves l empty. The data module owns the recorder from then on
    // and legami only looks at it.
    legami = l.get();
    dm.registra<orv::IConnessioniArticolo>(std::move(l));
    // The empty entry between the two separators is deliberate test data: it must lead to no link
    // request.
    dm.GrossistiAttivi = "MEF;;SONEPAR";
    dm.FlagAggioCosti = "S";
    dm.FlagAggioPrezzi = "N";
    // The archive is a copy with rows of its own; without them the results depend on the XML and
    // the settings made here.
    Esegui("delete from RICARICHI");
  }
  // A column name cannot be a bound parameter, so it is joined into the statement; the item number
  // is bound.
  QVariant campo(const QString& c, qint64 id) {
    return Sql("select " + c + " from ARTICOLI where PROGRESSIVO=?", {id});
  }
  // Counts the nodes with this complete code: 1 means present once, and more would show that a
  // repeated import doubled the branch.
  int nodi(const QString& codice) {
    return Sql("select count(*) from ALBEROARTICOLI where TIPO_FAMART='N' and CODICECOMPLETO=?",
               {codice})
        .toInt();
  }
  LegamiChiesti* legami = nullptr;
};

TEST_F(DaXML, NuovoArticoloConGruppoEAlbero) {
  // Starts with an entry of its own to show that the call appends to the list and keeps what was
  // there.
  QStringList L{"7"};
  // Some fields are chosen for their edge cases: a list name with a dot, a lead time that is not a
  // number, a net price without a net-net one. The closing -1 means that no cost is imposed.
  dm.InserisciArticoliDaXML(
      Testo({Riga({{"SIGLA", "ABB"}, {"SIGLACODICE", "ABB123"}, {"CODICE2", "X9"},
                   {"LISTINO_PROVENIENZA", "ELETTRO.SUD"}, {"DESCRIZIONE", "INTERRUTTORE"},
                   {"UM", "PZ"}, {"NPEZZI", "10"}, {"PRZPUBBLICO", "100"}, {"SC1", "30"},
                   {"PRZNETTOBASE", "70"}, {"LEADTIME", "x"}, {"COD_FAMSCO", "F1"},
                   {"DATADECOR", "01/02/2025"}})}),
      true, L, -1);
  ASSERT_EQ(L.size(), 2);
  EXPECT_EQ(L[0], "7");
  const qint64 id = L[1].toLongLong();
  // The family is ART, the prefix becomes the category, and SIGLACODICE the code.
  EXPECT_EQ(campo("CODCOMPOSTO", id).toString(), "ART.ABB.ABB123");
  EXPECT_EQ(campo("CODFORNITORE", id).toString(), "X9");
  // The dot of ELETTRO.SUD is dropped, because dots separate the levels of a group code; kept, it
  // would make a third level.
  EXPECT_EQ(campo("GRUPPOMERC", id).toString(), "ARTICOLI.ELETTROSUD");
  EXPECT_EQ(campo("PRZQTA", id).toInt(), 10);
  EXPECT_DOUBLE_EQ(campo("COSTOLORDO", id).toDouble(), 100);
  EXPECT_DOUBLE_EQ(campo("COSTONETTO", id).toDouble(), 70);
  EXPECT_DOUBLE_EQ(campo("COSTONETTISSIMO", id).toDouble(), 70);  // net-net missing
  EXPECT_DOUBLE_EQ(campo("SCONTOF1", id).toDouble(), 30);
  // The lead time "x" cannot be read as a number, and 1 is stored.
  EXPECT_EQ(campo("GGRIORD", id).toInt(), 1);
  EXPECT_EQ(campo("FAMSCO", id).toString(), "F1");
  // The date is read day first: 01/02/2025 is the first of February.
  EXPECT_EQ(campo("DATAULTPREZZO", id).toDate(), QDate(2025, 2, 1));
  EXPECT_EQ(campo("AGG_COSTI_CON_DOC", id).toString().trimmed(), "S");
  EXPECT_EQ(campo("AGGDALISTINO", id).toString().trimmed(), "S");
  EXPECT_EQ(nodi("ARTICOLI"), 1);
  EXPECT_EQ(nodi("ARTICOLI.ELETTROSUD"), 1);
  // The article's own list is asked first, then the active wholesalers in their order. The
  // starting point stays the original list and prefix in all three calls.
  EXPECT_EQ(legami->chiamate,
            (QStringList{L[1] + ":ELETTRO.SUD:0:ELETTRO.SUD|ABB", L[1] + ":MEF:0:ELETTRO.SUD|ABB",
                         L[1] + ":SONEPAR:0:ELETTRO.SUD|ABB"}));
  // The same article again, twice: the same item, nothing added to the tree.
  QStringList M;
  dm.InserisciArticoliDaXML(Testo({Riga({{"SIGLA", "ABB"}, {"SIGLACODICE", "ABB123"},
                                         {"LISTINO_PROVENIENZA", "ELETTRO.SUD"}}),
                                   Riga({{"SIGLA", "ABB"}, {"SIGLACODICE", "ABB123"},
                                         {"LISTINO_PROVENIENZA", "ELETTRO.SUD"}})}),
                            true, M, -1);
  // One entry per row and not per item: two rows of the same article give the same number twice.
  EXPECT_EQ(M, (QStringList{L[1], L[1]}));
  EXPECT_EQ(nodi("ARTICOLI.ELETTROSUD"), 1);
}

TEST_F(DaXML, CollegatoORigaSenzaCodice) {
  // X.Y.Z shares nothing with the code ABB9, so only the link inserted next can lead to this item.
  Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, COSTOLORDO) "
         "values (40, 'X', 'Y', 'Z', 'GIA', 5)");
  Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, SIGLALIS, CODICELIS) values "
         "(0, 40, 'SONEPAR', 'ABB', 'ABB9')");
  QStringList L;
  legami->chiamate.clear();
  // The first row has no SIGLACODICE and is passed over without an entry in L; the second one
  // reaches item 40 through its link.
  dm.InserisciArticoliDaXML(Testo({Riga({{"SIGLA", "ABB"}, {"LISTINO_PROVENIENZA", "SONEPAR"}}),
                                   Riga({{"SIGLA", "ABB"}, {"SIGLACODICE", "ABB9"},
                                         {"LISTINO_PROVENIENZA", "SONEPAR"},
                                         {"PRZPUBBLICO", "99"}})}),
                            true, L, -1);
  EXPECT_EQ(L, QStringList{"40"});
  // An item that is found keeps its costs: it stays at 5 although the row says 99.
  EXPECT_DOUBLE_EQ(campo("COSTOLORDO", 40).toDouble(), 5);
  // The accepted row asks for its own list and the two active ones. SONEPAR is both, and the count
  // is still three.
  EXPECT_EQ(legami->chiamate.size(), 3);
}

// The price fields of one article and the costs the created item must have.
struct CasoCosti {
  const char* nome;
  QList<std::pair<QString, QString>> campi;
  // A cost given by the caller that takes the place of the net price; -1 for none.
  double imposto;
  double lordo, netto, nettissimo, scontof1, scontoe1;
};

// Each case uses the same code ABB1 and needs an archive where that item does not exist yet,
// because a found item would keep its old costs.
class CostiNuovi : public DaXML, public ::testing::WithParamInterface<CasoCosti> {};

TEST_P(CostiNuovi, RegoleDeiCosti) {
  // A copy, since the fields that identify the article are added to it.
  auto campi = GetParam().campi;
  campi << std::pair<QString, QString>{"SIGLA", "ABB"}
        << std::pair<QString, QString>{"SIGLACODICE", "ABB1"}
        << std::pair<QString, QString>{"LISTINO_PROVENIENZA", "SONEPAR"};
  QStringList L;
  dm.InserisciArticoliDaXML(Testo({Riga(campi)}), true, L, GetParam().imposto);
  ASSERT_EQ(L.size(), 1);
  const qint64 id = L[0].toLongLong();
  EXPECT_NEAR(campo("COSTOLORDO", id).toDouble(), GetParam().lordo, 1e-9);
  EXPECT_NEAR(campo("COSTONETTO", id).toDouble(), GetParam().netto, 1e-9);
  EXPECT_NEAR(campo("COSTONETTISSIMO", id).toDouble(), GetParam().nettissimo, 1e-9);
  // A discount must agree with the stored costs: an imposed 8 on a list price of 10 gives (10 - 8)
  // / 10, that is 20, in place of the 5 in the row.
  EXPECT_NEAR(campo("SCONTOF1", id).toDouble(), GetParam().scontof1, 1e-9);
  EXPECT_NEAR(campo("SCONTOE1", id).toDouble(), GetParam().scontoe1, 1e-9);
}

// A missing net price takes the list price, 10, and the discount of 5 is kept but not applied. A
// higher price lifts the ones above it: net 12 over list 10 makes the list 12, and net-net 11 over
// net 10 makes the net 11 while the list stays 20. Lifting clears the discount between the two
// prices. An imposed 12 over a list of 10 makes all three costs 12.
INSTANTIATE_TEST_SUITE_P(
    DaXML, CostiNuovi,
    ::testing::Values(
        CasoCosti{"NettoMancante", {{"PRZPUBBLICO", "10"}, {"SC1", "5"}}, -1, 10, 10, 10, 5, 0},
        CasoCosti{"NettoSopraListino",
                  {{"PRZPUBBLICO", "10"}, {"SC1", "5"}, {"PRZNETTOBASE", "12"}},
                  -1, 12, 12, 12, 0, 0},
        CasoCosti{"NettissimoSopraNetto",
                  {{"PRZPUBBLICO", "20"}, {"PRZNETTOBASE", "10"}, {"SCE1", "5"},
                   {"PRZNETTISSIMO", "11"}},
                  -1, 20, 11, 11, 0, 0},
        CasoCosti{"CostoImposto", {{"PRZPUBBLICO", "10"}, {"SC1", "5"}, {"SCE1", "3"}}, 8, 10, 8,
                  8, 20, 0},
        CasoCosti{"CostoImpostoSopraListino", {{"PRZPUBBLICO", "10"}}, 12, 12, 12, 12, 0, 0}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(DaXML, AliquotaDelMef) {
  // Read from the archive, whose default VAT code the test does not fix; trimmed because the
  // column may come padded with spaces.
  const QString predefinita = Sql("select CODICE from ALIVA where PREDEF='S'").toString().trimmed();
  QStringList L;
  dm.InserisciArticoliDaXML(Testo({Riga({{"SIGLA", "MEF"}, {"SIGLACODICE", "MEF1"},
                                         {"LISTINO_PROVENIENZA", "MEF"}, {"FILLER", "10"}}),
                                   Riga({{"SIGLA", "MEF"}, {"SIGLACODICE", "MEF2"},
                                         {"LISTINO_PROVENIENZA", "MEF"}, {"FILLER", "4"}})}),
                            true, L, -1);
  ASSERT_EQ(L.size(), 2);
  // FILLER carries the rate for this list: "10" becomes the three-character code "010", while "4"
  // ends in the default category.
  EXPECT_EQ(campo("CATIVA", L[0].toLongLong()).toString().trimmed(), "010");
  EXPECT_EQ(campo("CATIVA", L[1].toLongLong()).toString().trimmed(), predefinita);
}

TEST_F(DaXML, TestoIllegibileNonToccaL) {
  QStringList L{"1"};
  // Text that breaks off, text with another root, and a valid one without rows: none of them may
  // add to L or ask for links.
  for (const QString& t : {QString("<ARTICOLI><RIGHE"), QString("<SOGGETTI><RIGHE><RIGA><SIGLACODICE>A"
                                                              "</SIGLACODICE></RIGA></RIGHE></SOGGETTI>"),
                           QString("<ARTICOLI><RIGHE/></ARTICOLI>")})
    dm.InserisciArticoliDaXML(t, true, L, -1);
  EXPECT_EQ(L, QStringList{"1"});
  EXPECT_TRUE(legami->chiamate.isEmpty());
}

TEST_F(DaXML, ElectrocodEDescrizioni) {
  // The order matters: EC goes to the root, and each later node hangs under the highest ID of the
  // EC branch, the one just inserted, which gives EC, AB, C, D one below the other.
  for (const char* d : {"EC", "AB", "C", "D"}) {
    const QString padre = Sql("select max(ID) from ALBEROARTICOLI where TIPO_FAMART='N' and "
                              "CODICECOMPLETO like 'EC%'").toString();
    // CODICECOMPLETO is not written here, yet the query of the next pass searches by it: the
    // database fills it in.
    Esegui("insert into ALBEROARTICOLI (ID, PARENTID, DESCRIZIONE, TIPO_FAMART) values (0, ?, ?, 'N')",
           {QString(d) == "EC" ? QVariant(0) : QVariant(padre.toLongLong()), d});
  }
  // Spaces are trimmed, then the code is split into its first two characters and single ones after
  // that: AB, C, D, below EC.
  EXPECT_EQ(dm.ElaboraElectrocod(" ABCD ", "G"), "EC.AB.C.D");
  // No node E lies under C, and the fallback replaces the whole code, not just its last level. A
  // code shorter than two characters gives the fallback as well.
  EXPECT_EQ(dm.ElaboraElectrocod("ABCE", "G"), "G");
  EXPECT_EQ(dm.ElaboraElectrocod("A", "G"), "G");
  // Each level found adds its description and a carriage return; X does not exist and adds
  // nothing.
  EXPECT_EQ(dm.GetDescrizioneGruppoMerc("EC.AB.X"), "EC\rAB\r");
  EXPECT_EQ(dm.GetDescrizioneGruppoMerc(""), "");
}

}  // namespace
