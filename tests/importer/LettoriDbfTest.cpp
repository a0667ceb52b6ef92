// The dBase price lists, MEF (format 4: a folder of tab00.DBF and MAMG0.DBF) and Marini
// Pandolfi's P_ARTI.DBF (13), on tables written by the tests and loaded by the one loader into a
// copy of a started price-list database; broken or missing tables refused with the group left
// as it was.
#include <gtest/gtest.h>

#include <QDir>

#include "importer/CaricatoreListino.h"
#include "importer/UIdentificaListini.h"
#include "tests/importer/LettoriGrossisti.h"
#include "tests/support/ScriviDbf.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::CampoDbf;

// Short names for the two format codes, so that the table of cases below stays readable.
constexpr int MEF = orv::formato::Mef, P13 = orv::formato::CometPartiDbf;

// Fifteen fields, matched by position with the fifteen values mef() returns: adding, removing or
// moving one here means doing the same there.
const QList<CampoDbf> kMamg0 = {
    {"AA_COD", 'C', 12},     {"AA_MARCA", 'C', 6},    {"AA_CODFOR", 'C', 20}, {"AA_EAN", 'C', 13},
    {"AA_DES", 'C', 40},     {"AA_UM", 'C', 3},       {"AA_PZ", 'N', 8, 2},   {"AA_PRZ", 'N', 12, 3},
    {"AA_PRZ1", 'N', 12, 3}, {"AA_SCONTO1", 'N', 6, 2}, {"AA_SCONTO2", 'N', 6, 2}, {"AA_SCONTO3", 'N', 6, 2},
    {"AA_DATA1", 'D', 8},    {"WOFMSC", 'C', 10},     {"WOFMST", 'C', 10}};

// The defaults are a fully priced article: 100 less 30% is 70, and less a further 10% is 63, the
// two net prices the cases expect. Brand BTI001 and code A1 are stored under SIGLACODICE BTIA1.
struct ArticoloMef {
  QVariant marca = "BTI001", codice = "A1", ean = "8001234567890", pz = 1.0, prz = 100.0, prz1 = 60.0,
           sc1 = 30.0, sc2 = 10.0, sc3 = 0.0;
};
QVariantList mef(const ArticoloMef& a) {
  // AA_COD gets a prefix of its own, so that the CODICE2 case can tell it from AA_CODFOR: for A1
  // it expects M-A1.
  return {"M-" + a.codice.toString(), a.marca, a.codice, a.ean, "Interruttore", "PZ", a.pz, a.prz, a.prz1,
          a.sc1, a.sc2, a.sc3, QDate(2024, 2, 20), "FS1", "ST1"};
}
// Applies f to a fresh default article, so a case states just what it changes and no change
// reaches another case.
ArticoloMef conMef(const std::function<void(ArticoloMef&)>& f) {
  ArticoloMef a;
  f(a);
  return a;
}

const QList<CampoDbf> kParti = {
    {"a_artfor", 'C', 23}, {"a_nomfor", 'C', 30}, {"a_desart", 'C', 40}, {"LVF0GA", 'N', 12, 3},
    {"VEB0GA", 'N', 12, 3}, {"Nettissimo", 'N', 12, 3}, {"a_moltipv", 'N', 8, 2}, {"DAB0GA", 'N', 8, 0},
    {"MET1GA", 'C', 18}, {"MET2GA", 'C', 18}, {"a_cod_pand", 'C', 9}};

// The three prices step down by round discounts: from 100 to 80 is 20%, from 80 to 72 is 10%. The
// date is a number, with year, month and day run together, because its field is numeric.
struct ArticoloParti {
  QVariant articolo = "COMX100", listino = 100.0, netto = 80.0, nettissimo = 72.0, pezzi = 1.0, data = 20240315.0;
};
QVariantList parti(const ArticoloParti& a) {
  // Eleven values in the order of kParti.
  return {a.articolo, "Comet Srl", " Cavo  ", a.listino, a.netto, a.nettissimo, a.pezzi, a.data, "F1", "S1", "P123"};
}
ArticoloParti conParti(const std::function<void(ArticoloParti&)>& f) {
  ArticoloParti a;
  f(a);
  return a;
}

// The broken-file cases are lambdas outside the class that receive the fixture by reference, so
// file() is made public here along with the two table writers.
class LettoriDbf : public orv::test::LettoriGrossisti {
 public:
  using LettoriGrossisti::file;
  // The MEF folder: the brands, then the articles.
  QString cartellaMef(const QList<QVariantList>& articoli, bool conMarche = true) {
    const QString c = lavoro.filePath("in/MEF");
    QDir().mkpath(c);
    // Leaving the brands out only skips the writing: a tab00.DBF from an earlier call in the same
    // test would stay in the folder.
    if (conMarche) {
      // BTI is listed twice under different names; MefPrimaMarca expects the first, Bticino.
      EXPECT_TRUE(orv::test::scriviDbf(QDir(c).filePath("tab00.DBF"), {{"ID", 'C', 4}, {"MARCA", 'C', 3}, {"NOME", 'C', 30}},
                                       {{"1", "BTI", "Bticino"}, {"2", "BTI", "Altro nome"}, {"3", "ABB", "Abb Spa"}}));
    }
    EXPECT_TRUE(orv::test::scriviDbf(QDir(c).filePath("MAMG0.DBF"), kMamg0, articoli));
    // MEF is loaded from the folder, not from one of its tables.
    return c;
  }
  QString tabellaParti(const QList<QVariantList>& articoli) {
    const QString f = lavoro.filePath("in/P_ARTI.DBF");
    EXPECT_TRUE(orv::test::scriviDbf(f, kParti, articoli));
    return f;
  }
};

struct CasoDbf {
  const char* nome;
  int codice;
  // The table's one record, laid out for kMamg0 or for kParti according to codice.
  QVariantList record;
  const char* siglacodice;
  const char* colonna;
  // Its QVariant type chooses the comparison: 30.0 is checked as a number, 1 as text.
  QVariant atteso;
};
// GoogleTest finds this overload through the parameter's namespace and prints the case name
// instead of the object's raw bytes.
void PrintTo(const CasoDbf& c, std::ostream* os) { *os << c.nome; }
class CampiDbf : public LettoriDbf, public ::testing::WithParamInterface<CasoDbf> {};

TEST_P(CampiDbf, ComeLiScriveIlGrossista) {
  const CasoDbf& c = GetParam();
  // Whatever is not MEF is written as P_ARTI.DBF; a case for a third format would need its own
  // branch.
  const QString f = c.codice == MEF ? cartellaMef({c.record}) : tabellaParti({c.record});
  const orv::EsitoCaricamento e = carica(c.codice, f, "LISDBF");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  const QVariant v = valore("LISDBF", c.siglacodice, c.colonna);
  // An invalid value means that no row has this SIGLACODICE, which would otherwise look like a
  // wrong figure.
  ASSERT_TRUE(v.isValid()) << "nessuna riga " << c.siglacodice;
  orv::test::ConfrontaValore(v, c.atteso, 1e-6);
}

// Extra discounts combine by multiplying: 10 and 10 leave 0.9 x 0.9 = 0.81, hence 19, while 10 and
// -10 leave 0.9 x 1.1 = 0.99, hence 1. Zero pieces become 1, and 2.5 become 2. A P_ARTI date with
// day 0 or month 13, or a date of 0, gives way to 5 March 2024, the `oggi` set by contesto().
INSTANTIATE_TEST_SUITE_P(
    Casi, CampiDbf,
    ::testing::Values(
        // MEF: the base discount, the two extra ones combined, the trigger's net prices.
        CasoDbf{"MefSconto", MEF, mef({}), "BTIA1", "SCACC", 30.0},
        CasoDbf{"MefExtra", MEF, mef({}), "BTIA1", "SCEACC", 10.0},
        CasoDbf{"MefNettoBase", MEF, mef({}), "BTIA1", "PRZNETTOBASE", 70.0},
        CasoDbf{"MefNettissimo", MEF, mef({}), "BTIA1", "PRZNETTISSIMO", 63.0},
        CasoDbf{"MefSenzaExtra", MEF, mef(conMef([](ArticoloMef& a) { a.sc2 = 0.0; })), "BTIA1", "PRZNETTISSIMO", 70.0},
        CasoDbf{"MefExtraComposti", MEF, mef(conMef([](ArticoloMef& a) { a.sc3 = 10.0; })), "BTIA1", "SCE1", 19.0},
        CasoDbf{"MefExtraOpposti", MEF, mef(conMef([](ArticoloMef& a) { a.sc3 = -10.0; })), "BTIA1", "SCE1", 1.0},
        CasoDbf{"MefPezziZero", MEF, mef(conMef([](ArticoloMef& a) { a.pz = 0.0; })), "BTIA1", "NPEZZI", 1},
        CasoDbf{"MefPezziMeta", MEF, mef(conMef([](ArticoloMef& a) { a.pz = 2.5; })), "BTIA1", "NPEZZI", 2},
        CasoDbf{"MefEanZeri", MEF, mef(conMef([](ArticoloMef& a) { a.ean = "0000000000000"; })), "BTIA1", "EAN", ""},
        CasoDbf{"MefEan", MEF, mef({}), "BTIA1", "EAN", "8001234567890"},
        CasoDbf{"MefPrimaMarca", MEF, mef({}), "BTIA1", "PRODUTTORE", "Bticino"},
        CasoDbf{"MefData", MEF, mef({}), "BTIA1", "ULTAGGIORNAMENTO", QDate(2024, 2, 20)},
        CasoDbf{"MefCodice2", MEF, mef({}), "BTIA1", "CODICE2", "M-A1"},
        CasoDbf{"MefFamiglia", MEF, mef({}), "BTIA1", "COD_FAMSCO", "FS1"},
        // P_ARTI.DBF: the discounts between the three prices, pieces, the date as a number.
        CasoDbf{"PartiSconto", P13, parti({}), "COMX100", "SC1", 20.0},
        CasoDbf{"PartiExtra", P13, parti({}), "COMX100", "SCE1", 10.0},
        CasoDbf{"PartiNettissimo", P13, parti({}), "COMX100", "PRZNETTISSIMO", 72.0},
        CasoDbf{"PartiPezziZero", P13, parti(conParti([](ArticoloParti& a) { a.pezzi = 0.0; })), "COMX100", "NPEZZI", 1},
        CasoDbf{"PartiData", P13, parti({}), "COMX100", "DATAVAR", QDate(2024, 3, 15)},
        CasoDbf{"PartiDataZero", P13, parti(conParti([](ArticoloParti& a) { a.data = 0.0; })), "COMX100", "ULTAGGIORNAMENTO", QDate(2024, 3, 5)},
        // Seven digits read as the text they print: year, month, then a one-digit day.
        CasoDbf{"PartiDataSetteCifre", P13, parti(conParti([](ArticoloParti& a) { a.data = 2024031.0; })), "COMX100", "DATAVAR", QDate(2024, 3, 1)},
        CasoDbf{"PartiDataGiornoZero", P13, parti(conParti([](ArticoloParti& a) { a.data = 20240300.0; })), "COMX100", "DATAVAR", QDate(2024, 3, 5)},
        CasoDbf{"PartiDataMeseTredici", P13, parti(conParti([](ArticoloParti& a) { a.data = 20241301.0; })), "COMX100", "DATAVAR", QDate(2024, 3, 5)},
        CasoDbf{"PartiDescrizione", P13, parti({}), "COMX100", "DESCRIZIONE", "Cavo"},
        CasoDbf{"PartiProduttore", P13, parti({}), "COMX100", "PRODUTTORE", "Comet Srl"},
        CasoDbf{"PartiCodice2", P13, parti({}), "COMX100", "CODICE2", "P123"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(LettoriDbf, MefSenzaMarcheEMarcaVuotaSaltata) {
  // No brand table is written, and the second article's brand starts with a blank: that article is
  // left out, while the first loads with an empty maker and the load reports one notice.
  const orv::EsitoCaricamento e =
      carica(MEF, cartellaMef({mef({}), mef(conMef([](ArticoloMef& a) { a.marca = " X"; a.codice = "B"; }))}, false), "LISDBF");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte("LISDBF"), 1);
  EXPECT_EQ(valore("LISDBF", "BTIA1", "PRODUTTORE").toString(), "");
  EXPECT_EQ(e.avvisi.size(), 1);
}

struct CasoGuastoDbf {
  const char* nome;
  int codice;
  // A function and not a path, because the working folder exists only once the test runs and the
  // broken files must be written after the good load.
  std::function<QString(LettoriDbf&)> file;
  const char* messaggio;
};
void PrintTo(const CasoGuastoDbf& c, std::ostream* os) { *os << c.nome; }
class GuastiDbf : public LettoriDbf, public ::testing::WithParamInterface<CasoGuastoDbf> {};

TEST_P(GuastiDbf, NienteToccato) {
  const CasoGuastoDbf& c = GetParam();
  // Gives the group one known article, OLD, so that a refused load has something to lose.
  ASSERT_TRUE(carica(MEF, cartellaMef({mef(conMef([](ArticoloMef& a) { a.codice = "OLD"; }))}), "LISDBF").ok);
  const QString prima = catalogo("LISDBF");
  const orv::EsitoCaricamento e = carica(c.codice, c.file(*this), "LISDBF");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.messaggio.toStdString(), c.messaggio);
  // Counting the rows as well as comparing the catalogue shows that OLD is still the group's one
  // article.
  EXPECT_EQ(tutte("LISDBF"), 1);
  EXPECT_EQ(catalogo("LISDBF"), prima);
}

QString tronca(const QString& f, int byte) {
  QFile file(f);
  // ReadWrite opens the file with its content kept, so resize() only drops the last bytes; `byte`
  // must not exceed the file's size.
  file.open(QIODevice::ReadWrite);
  file.resize(file.size() - byte);
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Casi, GuastiDbf,
    ::testing::Values(
        CasoGuastoDbf{"MefSenzaArticoli", MEF,
                      [](LettoriDbf& t) {
                        const QString c = t.cartellaMef({mef({})});
                        // The good load left a MAMG0.DBF in this same folder, so it has to be
                        // removed, not just left unwritten.
                        QFile::remove(QDir(c).filePath("MAMG0.DBF"));
                        return c;
                      },
                      "File del listino non trovato."},
        CasoGuastoDbf{"MefTroncato", MEF,
                      [](LettoriDbf& t) {
                        const QString c = t.cartellaMef({mef({}), mef({})});
                        // Each record takes 173 bytes, the fields' 172 and the deletion mark, so
                        // losing 40 cuts into the second while the header still declares 2.
                        tronca(QDir(c).filePath("MAMG0.DBF"), 40);
                        return c;
                      },
                      "Impossibile leggere la tabella dBase MAMG0.DBF: l'intestazione dichiara 2 record, il file ne contiene meno."},
        CasoGuastoDbf{"PartiNonDbf", P13, [](LettoriDbf& t) { return t.file({"CODICE;PREZZO;DESCRIZIONE", "A;1;interruttore bipolare"}, "P_ARTI.DBF"); },
                      "Impossibile leggere la tabella dBase P_ARTI.DBF: non è una tabella dBase."},
        CasoGuastoDbf{"PartiMancante", P13, [](LettoriDbf& t) { return t.file({"x"}, "ALTRO.DBF"); },
                      "File del listino non trovato."}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
