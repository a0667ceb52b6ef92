// Items priced as their linked price-list article with a discount sheet, and the queries that
// find an article and its sheet rule on a real price-list database.
#include <gtest/gtest.h>

#include <QDate>
#include <QXmlStreamWriter>

#include "masterdata/prices/PrezziSchedaSconto.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "tests/masterdata/SupportoPrezzi.h"

namespace {

using orv::MemTable;
using orv::test::EseguiSql;

// An article text of one row: the article's fields, and the sheet's when given.
QString Testo(const QList<std::pair<QString, QString>>& campi,
              const QList<std::pair<QString, QString>>& scheda = {}) {
  // The writer escapes the values and keeps the fields in the order given. The text is well formed
  // by construction, so tests of broken XML must supply their own string.
  QString t;
  QXmlStreamWriter w(&t);
  w.writeStartElement("ARTICOLI");
  w.writeStartElement("RIGHE");
  w.writeStartElement("RIGA");
  for (const auto& [k, v] : campi) w.writeTextElement(k, v);
  // Without sheet fields the SCHEDE element is left out altogether rather than written empty.
  if (!scheda.isEmpty()) {
    w.writeStartElement("SCHEDE");
    w.writeStartElement("SCHEDA");
    for (const auto& [k, v] : scheda) w.writeTextElement(k, v);
    w.writeEndElement();
    w.writeEndElement();
  }
  // Closes RIGA, RIGHE and ARTICOLI; the sheet's two elements were closed above, only if they had
  // been opened.
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndElement();
  return t;
}

// Prices item 7 through its link to SONEPAR article ABB123. The article text comes from `fonte`,
// where a test registers it under "list|code", so no price-list tables are needed here.
class SuScheda : public orv::test::SuPrezzi {
 protected:
  void SetUp() override {
    Esegui("delete from RICARICHI");
    // One general scheme: 50 % on the net-net cost, never above list.
    Esegui("insert into RICARICHI (ID, CLIENTE, CANTIERE, FAMIGLIA, CATEGORIA, FAMSCO, FAMSTAT, "
           "GRUPPOMERC, PARTIDA, RIC1, RIC2, RIC3, RIC4, RIC5, RIC6, RIC7, RIC8, IMPORTODA, "
           "IMPORTOA, CANEXCEED, RICMIN) values (1, 0, 0, '*', '*', '*', '*', '*', 'I', 50, 50, "
           "50, 50, 50, 50, 50, 50, 0, 10000000, 'N', 0)");
    // Cost 3 and price 4 differ from what the article texts lead to, so a test can tell an item
    // left as read from a repriced one.
    Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, PRZQTA, COSTOLORDO, SCONTOF1, "
           "SCONTOF2, COSTONETTO, COSTONETTISSIMO, PV1) values (7, 'ART7', 'ARTICOLO', 1, 3, 0, 0, "
           "3, 3, 4)");
    Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, SIGLALIS, CODICELIS) values "
           "(0, 7, 'SONEPAR', 'ABB', 'ABB123')");
  }
  // Returns the table held by `dm`, which the next call fills again, so values must be read before
  // pricing once more. With `codice2` empty the first link to the list is used.
  MemTable& priced(const QString& scheda = "S1", const QString& codice2 = QString()) {
    dm.GetArticoloPrezzatoConSchedaSconto(7, "SONEPAR", codice2, scheda);
    return dm.TMemoArticolo();
  }
  // Reads the five numbered fields of one prefix, such as SCONTOF1 to SCONTOF5, from the last
  // priced item.
  QList<double> sconti(const char* prefisso) {
    QList<double> v;
    for (int i = 1; i <= 5; ++i) v << dm.TMemoArticolo().Value(prefisso + QString::number(i)).toDouble();
    return v;
  }
  // The key must match the link inserted in SetUp; a second call replaces the text.
  void articolo(const QList<std::pair<QString, QString>>& campi,
                const QList<std::pair<QString, QString>>& scheda = {}) {
    fonte->testi.insert("SONEPAR|ABB123", Testo(campi, scheda));
  }
};

// A blocked cost below the list price is expressed as one discount on the list, and it overrides
// the article's own discounts.
TEST_F(SuScheda, CostoBloccatoSottoIlListino) {
  articolo({{"PRZPUBBLICO", "10"}, {"SC1", "30"}, {"PRZNETTOBASE", "7"}, {"SCE1", "5"},
            {"PRZNETTISSIMO", "6.65"}},
           {{"DENOMINAZ_SCHEDA", "S1"}, {"LISTINO", "SONEPAR"}, {"COSTOBLOCCATO", "8"},
            {"ID", "12"}});
  MemTable& m = priced();
  ASSERT_EQ(m.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(m.Value("COSTOLORDO").toDouble(), 10);
  // From 10 down to 8 is 20 %. The article's SC1 of 30 and SCE1 of 5 are gone, since keeping them
  // would bring the cost below the blocked 8.
  EXPECT_EQ(sconti("SCONTOF"), (QList<double>{20, 0, 0, 0, 0}));
  EXPECT_EQ(sconti("SCONTOE"), (QList<double>{0, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(m.Value("COSTONETTO").toDouble(), 8);
  EXPECT_DOUBLE_EQ(m.Value("COSTONETTISSIMO").toDouble(), 8);
  // The scheme's 50 % on 8 is 12, above the list: the list price.
  EXPECT_DOUBLE_EQ(m.Value("PV1").toDouble(), 10);
  EXPECT_EQ(m.Value("ID_PROGR_SCHEDA").toLongLong(), 12);
  // The text joins the rule's list, the sheet, the list again with the rule's ID, and today's
  // date.
  EXPECT_EQ(m.Value("ULT_SCHEDA").toString(),
            "SONEPAR S1  SONEPAR|12  (" + orv::formatoData(QDate::currentDate()) + ")");
  // The source was asked once, for the sheet named in the call.
  EXPECT_EQ(fonte->schede, QStringList{"S1"});
  // Nothing was written to the database.
  EXPECT_DOUBLE_EQ(Sql("select COSTOLORDO from ARTICOLI where PROGRESSIVO=7").toDouble(), 3);
}

// With a blocked cost above the list price a discount would have to be negative, so the list cost
// itself rises from 10 to 12 and the discount is 0.
TEST_F(SuScheda, CostoBloccatoSopraIlListino) {
  articolo({{"PRZPUBBLICO", "10"}, {"PRZNETTOBASE", "10"}, {"PRZNETTISSIMO", "10"}},
           {{"DENOMINAZ_SCHEDA", "S1"}, {"COSTOBLOCCATO", "12"}, {"ID", "0"}});
  MemTable& m = priced();
  EXPECT_DOUBLE_EQ(m.Value("COSTOLORDO").toDouble(), 12);
  EXPECT_DOUBLE_EQ(m.Value("SCONTOF1").toDouble(), 0);
  // An ID of 0 counts as no rule: the field stays null, and the text below loses its ID part as
  // well as the list, which the sheet did not give.
  EXPECT_TRUE(m.Value("ID_PROGR_SCHEDA").isNull());
  EXPECT_EQ(m.Value("ULT_SCHEDA").toString(),
            "S1  (" + orv::formatoData(QDate::currentDate()) + ")");
}

// `propri` are the article's discounts, `scheda` those of the sheet, `sostituisci` the SUBSTBASE
// flag, and `attesi` the five SCONTOF values after merging.
struct CasoFusione {
  const char* nome;
  QList<double> propri, scheda;
  const char* sostituisci;
  QList<double> attesi;
};

class Fusione : public SuScheda, public ::testing::WithParamInterface<CasoFusione> {};

// NEWBASE is 80 in each case, so the net cost is 80 however the discounts merge; only the discount
// fields tell the cases apart.
TEST_P(Fusione, ScontiDellaScheda) {
  const CasoFusione& c = GetParam();
  QList<std::pair<QString, QString>> campi{{"PRZPUBBLICO", "100"}, {"PRZNETTOBASE", "85.5"},
                                           {"PRZNETTISSIMO", "85.5"}};
  QList<std::pair<QString, QString>> scheda{{"DENOMINAZ_SCHEDA", "S1"}, {"NEWBASE", "80"},
                                            {"SUBSTBASE", c.sostituisci}};
  // Discounts beyond the end of a list get no element at all, which differs from sending zeros.
  for (int i = 0; i < c.propri.size(); ++i)
    campi << std::pair{QStringLiteral("SC%1").arg(i + 1), QString::number(c.propri[i])};
  for (int i = 0; i < c.scheda.size(); ++i)
    scheda << std::pair{QStringLiteral("SC%1").arg(i + 1), QString::number(c.scheda[i])};
  articolo(campi, scheda);
  MemTable& m = priced();
  EXPECT_DOUBLE_EQ(m.Value("COSTONETTO").toDouble(), 80);
  const QList<double> v = sconti("SCONTOF");
  ASSERT_EQ(v.size(), c.attesi.size());
  // The tolerance is for the cascaded case, whose 19 is computed in floating point.
  for (int i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.attesi[i], 1e-9) << i;
}

// With "N" the sheet's discounts go into the free places after the article's, and with "S" they
// take the place of all of them. When five are already there, the sheet's 7 is dropped. When only
// one place is left, 10 and 10 are folded into it: 1 - 0.9 * 0.9 = 0.19, hence 19. A sheet without
// discounts leaves the article's 10 alone.
INSTANTIATE_TEST_SUITE_P(
    PrezziScheda, Fusione,
    ::testing::Values(
        CasoFusione{"InCoda", {10, 5}, {3, 2}, "N", {10, 5, 3, 2, 0}},
        CasoFusione{"Sostituiti", {10, 5}, {3, 2}, "S", {3, 2, 0, 0, 0}},
        CasoFusione{"PienoScartaLaScheda", {10, 5, 4, 3, 2}, {7}, "N", {10, 5, 4, 3, 2}},
        CasoFusione{"TroppiInCascata", {10, 5, 4, 3}, {10, 10}, "N", {10, 5, 4, 3, 19}},
        CasoFusione{"SostituzioneVuota", {10}, {}, "", {10, 0, 0, 0, 0}}),
    [](const auto& i) { return std::string(i.param.nome); });

// `testo` is the raw text, so a case can hold something that Testo could not produce.
struct CasoIllegibile {
  const char* nome;
  QString testo;
};

class ArticoloIllegibile : public SuScheda,
                           public ::testing::WithParamInterface<CasoIllegibile> {};

// An article that cannot be read must leave the item loaded with its stored cost 3 and price 4,
// and with no trace of the sheet.
TEST_P(ArticoloIllegibile, LArticoloRestaComeLetto) {
  fonte->testi.insert("SONEPAR|ABB123", GetParam().testo);
  MemTable& m = priced();
  ASSERT_EQ(m.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(m.Value("COSTOLORDO").toDouble(), 3);
  EXPECT_DOUBLE_EQ(m.Value("PV1").toDouble(), 4);
  EXPECT_TRUE(m.Value("ULT_SCHEDA").toString().isEmpty());
}

// One bad number rejects the whole article, even though PRZNETTOBASE is readable. The other cases
// are XML cut short, valid XML under another root, and a list without a row.
INSTANTIATE_TEST_SUITE_P(
    PrezziScheda, ArticoloIllegibile,
    ::testing::Values(
        CasoIllegibile{"NonUnNumero", Testo({{"PRZPUBBLICO", "dieci"}, {"PRZNETTOBASE", "5"}})},
        CasoIllegibile{"NonXML", "<ARTICOLI><RIGHE"},
        CasoIllegibile{"AltraRadice", "<SOGGETTI><RIGHE><RIGA><PRZPUBBLICO>9</PRZPUBBLICO></RIGA>"
                                      "</RIGHE></SOGGETTI>"},
        CasoIllegibile{"SenzaRighe", "<ARTICOLI><RIGHE/></ARTICOLI>"}),
    [](const auto& i) { return std::string(i.param.nome); });

// Unlike a bad number in the article, a bad one in the sheet costs only that value.
TEST_F(SuScheda, ValoreDiSchedaIllegibilePrendeIlPredefinito) {
  articolo({{"PRZPUBBLICO", "10"}, {"PRZNETTOBASE", "10"}, {"SCE1", "0"}, {"SCE2", "0"},
            {"PRZNETTISSIMO", "9"}},
           {{"DENOMINAZ_SCHEDA", "S1"}, {"NEWBASE", "otto"}, {"NEWNETTISSIMO", "8"},
            {"SCE1", "x"}, {"SCE2", "4"}});
  MemTable& m = priced();
  // "otto" is ignored, so PRZNETTOBASE stands, while the readable NEWNETTISSIMO of 8 replaces the
  // article's 9.
  EXPECT_DOUBLE_EQ(m.Value("COSTONETTO").toDouble(), 10);
  EXPECT_DOUBLE_EQ(m.Value("COSTONETTISSIMO").toDouble(), 8);
  // The article's zeros occupy no place and the sheet's "x" counts as nothing, so the 4 sent as
  // SCE2 lands in the first field.
  EXPECT_EQ(sconti("SCONTOE"), (QList<double>{4, 0, 0, 0, 0}));
}

// Which link is followed, and what is left in the table when the item, its link or the article
// text is missing.
TEST_F(SuScheda, CollegamentiScelti) {
  Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, SIGLALIS, CODICELIS) values "
         "(0, 7, 'SONEPAR', 'ABB', 'ABB999')");
  // The prices 11 and 22 identify the link that was followed.
  fonte->testi.insert("SONEPAR|ABB123", Testo({{"PRZPUBBLICO", "11"}}));
  fonte->testi.insert("SONEPAR|ABB999", Testo({{"PRZPUBBLICO", "22"}}));
  EXPECT_DOUBLE_EQ(priced().Value("COSTOLORDO").toDouble(), 11);  // the first link
  EXPECT_DOUBLE_EQ(priced("S1", "ABB999").Value("COSTOLORDO").toDouble(), 22);
  // No link to the list, no item, no article: the item as read, or nothing.
  dm.GetArticoloPrezzatoConSchedaSconto(7, "ALTRO", QString(), "S1");
  EXPECT_DOUBLE_EQ(dm.TMemoArticolo().Value("COSTOLORDO").toDouble(), 3);
  dm.GetArticoloPrezzatoConSchedaSconto(8, "SONEPAR", QString(), "S1");
  // Item 8 does not exist. The empty table also shows that item 7 from the call before was cleared
  // out.
  EXPECT_EQ(dm.TMemoArticolo().RecordCount(), 0);
  // The link is still there but its article can no longer be found, so the stored cost comes back.
  fonte->testi.clear();
  EXPECT_DOUBLE_EQ(priced().Value("COSTOLORDO").toDouble(), 3);
}

// --- the queries on the price-list database --------------------------------------------------

class QueryListini : public orv::test::SuPrezzi {
 protected:
  // Creates two real price lists. Only ABB123 gets families, so ZZZ9 can serve as the article that
  // family rules do not fit.
  void SetUp() override {
    for (const char* l : {"SONEPAR", "MET"}) ASSERT_TRUE(listini->CreaTabellaListino(l));
    orv::test::InserisciArticoli(listini->Connessione(), "SONEPAR",
                                 {{"ABB", "123", "INTERRUTTORE", "", "", "", 0},
                                  {"ZZZ", "9", "PLACCA", "", "", "", 0}});
    orv::test::InserisciArticoli(listini->Connessione(), "MET", {{"KKK", "1", "CAVO", "", "", "", 0}});
    // A list is spread over several tables. Updating each of them avoids having to know which one
    // holds ABB123; the others match no row.
    for (const QString& t : orv::QueryPexoral::TabelleListino("SONEPAR"))
      EseguiSql(listini->Connessione(),
                "update " + t + " set COD_FAMSCO='F1', COD_FAMSTAT='T1' where SIGLACODICE='ABB123'");
  }
  // The rule that applies to the article, as "PRIORITA:SC1".
  QString regola(const QString& scheda, const QString& codice = "ABB123") {
    // The article must be open before the sheet query is prepared, because its current row
    // supplies the values the rules are matched against.
    auto a = dm.PreparaQueryArticoliSuPexoral("SONEPAR", codice);
    EXPECT_TRUE(a && a->Open());
    EXPECT_EQ(a->RecordCount(), 1);
    auto r = dm.PreparaQuerySchedeScontoSuPexoral("SONEPAR", scheda, *a);
    EXPECT_TRUE(r->Open()) << r->UltimoErrore().toStdString();
    if (r->RecordCount() == 0) return "nessuna";
    // The query puts the winning rule first, so the first row is enough.
    return r->Value("PRIORITA").toString() + ":" + r->Value("SC1").toString();
  }
  // An empty selector means the rule does not narrow by that field. Callers set `sc1` to the
  // priority they expect, so regola's answer shows which rule won.
  void inserisci(const QString& scheda, const QString& listino, const QString& sigla,
                 const QString& famsco, const QString& famstat, const QString& articolo,
                 double sc1) {
    EseguiSql(listini->Connessione(),
              "insert into SCHEDESCONTO (IDSCHEDA, LISTINO, SIGLA, FAMSCO, FAMSTAT, ARTICOLO, SC1) "
              "values (?, ?, ?, ?, ?, ?, ?)",
              {scheda, listino, sigla, famsco, famstat, articolo, sc1});
  }
};

// Articles are found by sigla and code joined, ZZZ and 9, whichever table of the list they are in.
TEST_F(QueryListini, ArticoloNelleVentisetteTabelle) {
  auto q = dm.PreparaQueryArticoliSuPexoral("SONEPAR", "ZZZ9");
  ASSERT_TRUE(q->Open()) << q->UltimoErrore().toStdString();
  ASSERT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->Value("DESCRIZIONE").toString(), "PLACCA");
  // LISTINI_METEL is the name under which the MET tables are read.
  auto m = dm.PreparaQueryArticoliSuPexoral("LISTINI_METEL", "KKK1");
  ASSERT_TRUE(m->Open()) << m->UltimoErrore().toStdString();
  EXPECT_EQ(m->RecordCount(), 1);
  // A list name that cannot be a table finds nothing, and injects nothing.
  auto x = dm.PreparaQueryArticoliSuPexoral("SONEPAR_0 where 1=1 --", "ZZZ9");
  // The query still opens and has no rows, so callers need no special case for a bad name.
  ASSERT_TRUE(x->Open());
  EXPECT_EQ(x->RecordCount(), 0);
  // Index 26 is the twenty-seventh table; `value` gives an empty string if the list were shorter.
  EXPECT_EQ(orv::QueryPexoral::TabelleListino("LISTINI_METEL").value(26), "MET_Z");
}

// Rules are added from the widest to the narrowest and none is removed, so each new one has to
// beat all those before it. A lower PRIORITA wins.
TEST_F(QueryListini, PrioritaDelleRegole) {
  inserisci("ALTRA", "", "", "", "", "", 1);  // another sheet: only the sentinel
  EXPECT_EQ(regola("S1"), "10:1");
  // No selector is filled in, so this rule covers whatever the sheet is applied to.
  inserisci("S1", "", "", "", "", "", 6);
  EXPECT_EQ(regola("S1"), "6:6");
  inserisci("S1", "SONEPAR", "", "", "", "", 5);
  EXPECT_EQ(regola("S1"), "5:5");
  inserisci("S1", "SONEPAR", "ABB", "", "", "", 4);
  EXPECT_EQ(regola("S1"), "4:4");
  inserisci("S1", "SONEPAR", "ABB", "F1", "", "", 3);
  EXPECT_EQ(regola("S1"), "3:3");
  inserisci("S1", "SONEPAR", "ABB", "F1", "T1", "", 2);
  EXPECT_EQ(regola("S1"), "2:2");
  // A rule naming the article beats the one matching sigla and both families, though it gives none
  // of those itself.
  inserisci("S1", "SONEPAR", "", "", "", "ABB123", 1);
  EXPECT_EQ(regola("S1"), "1:1");
  // The article without families: only the sigla's rule of the list.
  EXPECT_EQ(regola("S1", "ZZZ9"), "5:5");
  // Values that look like SQL are only values.
  EXPECT_EQ(regola("S1' or '1'='1"), "10:1");
}

}  // namespace
