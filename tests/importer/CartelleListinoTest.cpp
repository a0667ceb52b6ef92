// The workbook readers, the Cambielli workbook (format 501) and the price schedule (800), on
// workbooks written by the suite's own writer and loaded by the one loader into a copy of a
// started price-list database: columns found by their headers, the row filters, the price rules,
// the schedule's own group, and broken workbooks refused with nothing written.
#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QSqlQuery>

#include "importer/CaricatoreListino.h"
#include "importer/UIdentificaListini.h"
#include "platform/Excel.h"
#include "tests/importer/LettoriGrossisti.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::LettoriGrossisti;
using orv::test::ValoreSql;
using Righe = QList<QVariantList>;

// Short names for the two format codes handed to carica, so the tables below stay readable.
constexpr int C2 = orv::formato::Cambielli2, PZ = orv::formato::Prezziario;

// Fixture for both workbook formats. It adds only the writing of the workbook; loading it and
// reading back rows, counts and the catalogue entry (carica, valore, tutte, catalogo) come from
// LettoriGrossisti.
class CartelleListino : public LettoriGrossisti {
 public:
  // A workbook of the sheets given (name, rows from row 1), written as .xlsx whatever its name.
  QString cartella(const QString& nome, const QList<std::pair<QString, Righe>>& fogli) {
    orv::CartellaExcel c;
    // value(0) yields an empty pair for an empty list, so the name is then empty instead of the
    // access going out of range.
    c.nuova(fogli.value(0).first);
    // The first sheet already exists after nuova, so only the later ones are inserted. Sheets
    // count from 1 in the workbook and from 0 in the list: fogli[1] becomes sheet 2.
    for (int f = 0; f < fogli.size(); ++f) {
      if (f > 0) c.inserisciFoglio(f + 1).rinomina(fogli[f].first);
      // Rows and columns shift from 0 to 1 as well, so second[2][0] lands in row 3, column 1. A
      // null value writes no cell, which is how the price schedule leaves its optional columns
      // empty; an empty row {} still keeps its place, so the rows after it do not move up.
      for (int r = 0; r < fogli[f].second.size(); ++r)
        for (int k = 0; k < fogli[f].second[r].size(); ++k)
          if (!fogli[f].second[r][k].isNull()) c.foglio(f + 1).impostaCella(r + 1, k + 1, fogli[f].second[r][k]);
    }
    const QString p = QDir(lavoro.filePath("in")).filePath(nome);
    QString errore;
    // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function returning void
    // and this one returns the path.
    EXPECT_TRUE(c.salva(p, &errore)) << errore.toStdString();
    return p;
  }
  using LettoriGrossisti::file;
};

// --- Cambielli workbook ---------------------------------------------------------------------

const QVariantList kTestataC2 = {"CDLIN", "titolo", "CATCOD", "DESFOR", "ARTICA", "ARTIFO", "DESCRIZ", "UM",
                                 "PREZZO1", "PREZZO2", "CDFOR", "DESLIN", "DESLIS", "STATO"};

// The defaults describe a row that passes the filters: a title of three parts, a category, an
// article code, an empty state, and prices 12.5 and 10.0, which give a discount of (12.5 - 10) /
// 12.5 = 20 percent. Changing a default changes the expected values of the cases that rely on it.
struct RigaC2 {
  QVariant titolo = "LUCE - ABC - ABC LIGHTING SPA", catcod = "ABC", desfor = "FORNITORE SRL", artica = "A1";
  QVariant prezzo1 = 12.5, prezzo2 = 10.0, stato = "";
};
// The values follow kTestataC2 by position, so a header added or moved there must be added or
// moved here too. ARTIFO is built from the article code: A1 gives F-A1, the value the Codice2 case
// expects.
QVariantList rigaC2(const RigaC2& r) {
  return {"L01", r.titolo, r.catcod, r.desfor, r.artica, "F-" + r.artica.toString(), "Lampada", "PZ",
          r.prezzo1, r.prezzo2, "CF1", "Linea uno", "Listino luce", r.stato};
}
// Starts from the default row and lets the caller change a few fields, so a case spells out just
// what makes it different.
RigaC2 conC2(const std::function<void(RigaC2&)>& f) {
  RigaC2 r;
  f(r);
  return r;
}

// One row and one column to check after loading it. The key siglacodice is the brand followed
// directly by the article code, as in ABC + A1 = ABCA1, and must already reflect the brand the
// case expects.
struct CasoC2 {
  const char* nome;
  RigaC2 riga;
  const char* siglacodice;
  const char* colonna;
  QVariant atteso;
};
// gtest finds this by argument lookup and prints the case's name on failure; without it the
// parameter would appear as raw bytes.
void PrintTo(const CasoC2& c, std::ostream* os) { *os << c.nome; }
class CampiCambielli2 : public CartelleListino, public ::testing::WithParamInterface<CasoC2> {};

// Loads a workbook of the header and one row, then reads one column back. The row is checked to
// exist first, so a wrong brand or code is reported as a missing row and not as a wrong value.
TEST_P(CampiCambielli2, ComeLiScriveIlGrossista) {
  const CasoC2& c = GetParam();
  const orv::EsitoCaricamento e = carica(C2, cartella("CAMB.XLS", {{"Foglio1", {kTestataC2, rigaC2(c.riga)}}}), "CAMBIELLI");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  const QVariant v = valore("CAMBIELLI", c.siglacodice, c.colonna);
  ASSERT_TRUE(v.isValid()) << "nessuna riga " << c.siglacodice;
  orv::test::ConfrontaValore(v, c.atteso);
}

// A {} in the row's place is the default row. The producer is the third part of a three-part
// title; with one part or four it falls back to DESFOR. Category 999 takes its brand from the
// supplier: XYZ COMPONENTS gives G_XYZ. A lone list price is also the net, with discount 0, and a
// text in PREZZO1 leaves the net 7 to serve as list. A net above the list is not clamped: (10 -
// 12) / 10 gives -20.
INSTANTIATE_TEST_SUITE_P(
    Casi, CampiCambielli2,
    ::testing::Values(
        CasoC2{"ProduttoreDalTitolo", {}, "ABCA1", "PRODUTTORE", "ABC LIGHTING SPA"},
        CasoC2{"TitoloSenzaTrattini", conC2([](RigaC2& r) { r.titolo = "LUCE"; }), "ABCA1", "PRODUTTORE", "FORNITORE SRL"},
        CasoC2{"TitoloQuattroParti", conC2([](RigaC2& r) { r.titolo = "A - B - C - D"; }), "ABCA1", "PRODUTTORE", "FORNITORE SRL"},
        CasoC2{"Categoria999", conC2([](RigaC2& r) { r.catcod = "999"; r.desfor = "XYZ COMPONENTS"; }), "G_XYZA1", "SIGLA", "G_XYZ"},
        CasoC2{"CategoriaMinuscola", conC2([](RigaC2& r) { r.catcod = "abc"; }), "abcA1", "SIGLA", "abc"},
        CasoC2{"SoloListino", conC2([](RigaC2& r) { r.prezzo1 = 10.0; r.prezzo2 = QVariant(); }), "ABCA1", "PRZNETTISSIMO", 10.0},
        CasoC2{"SoloListinoSconto", conC2([](RigaC2& r) { r.prezzo1 = 10.0; r.prezzo2 = QVariant(); }), "ABCA1", "SC1", 0.0},
        CasoC2{"SoloNetto", conC2([](RigaC2& r) { r.prezzo1 = "n.d."; r.prezzo2 = 7.0; }), "ABCA1", "PRZPUBBLICO", 7.0},
        CasoC2{"Sconto20", {}, "ABCA1", "SC1", 20.0},
        CasoC2{"NettoSopra", conC2([](RigaC2& r) { r.prezzo1 = 10.0; r.prezzo2 = 12.0; }), "ABCA1", "SC1", -20.0},
        CasoC2{"StatoMinuscoloPassa", conC2([](RigaC2& r) { r.stato = "g"; }), "ABCA1", "STATO", "g"},
        CasoC2{"Kit", {}, "ABCA1", "KIT", "N"},
        CasoC2{"Famiglia", {}, "ABCA1", "FAMSCO", "FORNITORE SRL"},
        CasoC2{"Linea", {}, "ABCA1", "COD_FAMSTAT", "L01"},
        CasoC2{"Categorie", {}, "ABCA1", "CATEGORIE_MERC", "Listino luce"},
        CasoC2{"Codice2", {}, "ABCA1", "CODICE2", "F-A1"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Mixes two rows that must be written with ten that must not. Rows expected to be dropped carry
// recognisable article codes, and one that slipped through would raise the count checked below.
TEST_F(CartelleListino, Cambielli2FiltriDelleRighe) {
  Righe righe = {kTestataC2};
  righe << rigaC2({});
  // A title that is empty, or that starts with a dash once leading blanks are passed over, drops
  // the row.
  for (const char* titolo : {"-", "   - luce", ""}) righe << rigaC2(conC2([&](RigaC2& r) { r.titolo = titolo; r.artica = "T"; }));
  righe << rigaC2(conC2([](RigaC2& r) { r.titolo = "   "; r.artica = "BLANK"; }));  // blanks pass the first test
  // Capital G, N, Q and Y in STATO drop the row. The comparison minds the case: the
  // StatoMinuscoloPassa case above shows a small g being loaded.
  for (const char* stato : {"G", "N", "Q", "Y"}) righe << rigaC2(conC2([&](RigaC2& r) { r.stato = stato; r.artica = stato; }));
  // With both prices at zero the row is dropped, whereas the cases above show that one usable
  // price is enough.
  righe << rigaC2(conC2([](RigaC2& r) { r.prezzo1 = 0.0; r.prezzo2 = 0.0; r.artica = "ZERO"; }));
  righe << rigaC2(conC2([](RigaC2& r) { r.artica = ""; }));
  const orv::EsitoCaricamento e = carica(C2, cartella("CAMB.XLSX", {{"Foglio1", righe}}), "CAMBIELLI");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte("CAMBIELLI"), 2);
  EXPECT_TRUE(valore("CAMBIELLI", "ABCBLANK", "CODICE").isValid());
  // The sheet has 12 rows: the header, the good one, three titles, the blank title, four states,
  // the zero prices and the empty code. Two are written, so 10 are skipped.
  EXPECT_EQ(e.righeSaltate, righe.size() - 2);  // the header row too
  // The whole catalogue entry is compared as one joined string, so a change in one of its fields
  // fails here.
  EXPECT_EQ(catalogo("CAMBIELLI").toStdString(), "ABC|FORNITORE SRL|FILE|MOLVRADE.EXE|2024-03-05|ICO");
}

// Loads a good row first, so that the final count of zero shows two things: the second load found
// no article code to write, and it still replaced the group's old content. A header that is not
// found is no error for this format.
TEST_F(CartelleListino, Cambielli2IntestazioneConSpazioNonTrovataESostituisce) {
  ASSERT_TRUE(carica(C2, cartella("CAMB.XLS", {{"F", {kTestataC2, rigaC2(conC2([](RigaC2& r) { r.artica = "OLD"; }))}}}), "CAMBIELLI").ok);
  QVariantList testata = kTestataC2;
  // Index 4 is ARTICA in kTestataC2; the trailing blank alone keeps it from matching.
  testata[4] = "ARTICA ";
  const orv::EsitoCaricamento e = carica(C2, cartella("CAMB.XLS", {{"F", {testata, rigaC2({})}}}), "CAMBIELLI");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte("CAMBIELLI"), 0);
}

// A failed load must leave the earlier content as it was, unlike the successful but empty load of
// the test above. Both a missing path and a plain text named .XLSX are tried.
TEST_F(CartelleListino, Cambielli2SenzaFileNienteToccato) {
  ASSERT_TRUE(carica(C2, cartella("CAMB.XLS", {{"F", {kTestataC2, rigaC2({})}}}), "CAMBIELLI").ok);
  // Taken after the good load and before the failing ones, since it is the state they must
  // preserve.
  const QString prima = catalogo("CAMBIELLI");
  for (const QString& f : {QDir(lavoro.filePath("in")).filePath("MANCA.XLSX"), file({"non una cartella"}, "ROTTA.XLSX")}) {
    const orv::EsitoCaricamento e = carica(C2, f, "CAMBIELLI");
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(e.messaggio.isEmpty());
    EXPECT_EQ(tutte("CAMBIELLI"), 1);
    EXPECT_EQ(catalogo("CAMBIELLI"), prima);
  }
  // The exact text is fixed for the missing file; for the unreadable workbook the loop above asks
  // just for a message that is not empty.
  EXPECT_EQ(carica(C2, QDir(lavoro.filePath("in")).filePath("MANCA.XLSX"), "CAMBIELLI").messaggio.toStdString(),
            "File del listino non trovato.");
}

// --- price schedule -------------------------------------------------------------------------

// Row 3 the headers, row 4 unread, the group in row 5 beside the first article.
Righe prezziario(const QVariantList& testata, const QList<QVariantList>& articoli, const QVariant& gruppo = "PREZZ1") {
  // Four rows come before the articles, so the first article lands in row 5, where the group is
  // read. Adding or removing a row here would move the headers away from row 3.
  Righe r = {{"Prezziario regionale"}, {}, testata, {"(note)"}};
  for (int i = 0; i < articoli.size(); ++i) {
    QVariantList a = articoli[i];
    // The articles are given without column 1. The group goes in front of the first one and a null
    // in front of the others, so only row 5 has a value in that column.
    a.prepend(i == 0 ? gruppo : QVariant());
    r << a;
  }
  return r;
}
// Eleven headers: the group's column, then the ten values articolo gives in the same order. The
// lower-case sigla and mixed-case Codlis must still be found.
const QVariantList kTestataPZ = {"LIV_0_DESCR", "sigla", "Codlis", "PRZLIS", "SCONTOB", "SCONTOE", "PRZNETTO",
                                 "DESCRIZIONE", "DATAULTAGG", "PRODUTTORE", "METEL"};
QVariantList articolo(const QString& codice, QVariant l, QVariant sb = {}, QVariant se = {}, QVariant n = {},
                      QVariant data = QDate(2024, 1, 10), QVariant produttore = {}) {
  // Ten values, starting from the second column of kTestataPZ. Arguments left out are null, so
  // their cells are not written at all, which is different from a zero. The last value derives
  // from the code: A gives META.
  return {"BTI", codice, l, sb, se, n, "Interruttore " + codice, data, produttore, "MET" + codice};
}

// The article as written in the sheet, then the five numbers expected in PRZPUBBLICO, SC1, SCE1,
// PRZNETTOBASE and PRZNETTISSIMO, in that order.
struct CasoPZ {
  const char* nome;
  QVariantList articolo;
  double listino, sc1, sce1, base, netto;
};
void PrintTo(const CasoPZ& c, std::ostream* os) { *os << c.nome; }
class PrezziPrezziario : public CartelleListino, public ::testing::WithParamInterface<CasoPZ> {};

// The rows are looked up in PREZZ1, the group written in the sheet, although the load is asked for
// PREZZIARIO.
TEST_P(PrezziPrezziario, RegoleDeiPrezzi) {
  const CasoPZ& c = GetParam();
  const orv::EsitoCaricamento e =
      carica(PZ, cartella("PREZZIARIO.XLS", {{"LIBRERIA", prezziario(kTestataPZ, {c.articolo})}}), "PREZZIARIO");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // Index 1 is the article code, because articolo puts the brand BTI at index 0.
  const QString sc = c.articolo[1].toString();
  EXPECT_NEAR(valore("PREZZ1", "BTI" + sc, "PRZPUBBLICO").toDouble(), c.listino, 1e-9);
  EXPECT_NEAR(valore("PREZZ1", "BTI" + sc, "SC1").toDouble(), c.sc1, 1e-9);
  EXPECT_NEAR(valore("PREZZ1", "BTI" + sc, "SCE1").toDouble(), c.sce1, 1e-9);
  // The nets are computed from rounded percentages, hence a wider tolerance than for the list
  // price and the discounts.
  EXPECT_NEAR(valore("PREZZ1", "BTI" + sc, "PRZNETTOBASE").toDouble(), c.base, 1e-4);
  EXPECT_NEAR(valore("PREZZ1", "BTI" + sc, "PRZNETTISSIMO").toDouble(), c.netto, 1e-4);
}

// Two discounts apply in turn: 100 less 10 percent is 90, less 5 percent is 85.5. A net below the
// list replaces the sheet's discount, so 100 and 80 give 20 and not 10; a net equal to the list is
// passed over and the 10 percent holds. A net alone becomes the list price. For 3 and 1 the
// discount is 66.666 rounded to 66.67, and the net comes back as 3 - 2.0001 = 0.9999. A net that
// is text counts as absent.
INSTANTIATE_TEST_SUITE_P(
    Casi, PrezziPrezziario,
    ::testing::Values(
        CasoPZ{"ScontoBase", articolo("A", 100.0, 20.0), 100, 20, 0, 80, 80},
        CasoPZ{"SoloNetto75", articolo("A", 100.0, {}, {}, 75.0), 100, 25, 0, 75, 75},
        CasoPZ{"DueSconti", articolo("A", 100.0, 10.0, 5.0), 100, 10, 5, 90, 85.5},
        CasoPZ{"NettoVinceSulloSconto", articolo("A", 100.0, 10.0, {}, 80.0), 100, 20, 0, 80, 80},
        CasoPZ{"SoloNetto", articolo("A", {}, {}, {}, 50.0), 50, 0, 0, 50, 50},
        CasoPZ{"NettoUgualeListino", articolo("A", 100.0, 10.0, {}, 100.0), 100, 10, 0, 90, 90},
        // The stored net is the list less SCACC percent, not exactly 1.
        CasoPZ{"TreUno", articolo("A", 3.0, {}, {}, 1.0), 3, 66.67, 0, 3 - 3 * 0.6667, 3 - 3 * 0.6667},
        CasoPZ{"NettoTestoNonNumero", articolo("A", 100.0, 20.0, {}, "n.d."), 100, 20, 0, 80, 80}),
    [](const auto& info) { return std::string(info.param.nome); });

// Unlike the Cambielli workbook, this format merges: the first load writes A and B, the second
// updates A, adds C and leaves B alone. The group therefore ends with three rows, A at 35, B still
// at 20 and C.
TEST_F(CartelleListino, PrezziarioNelGruppoDelFoglioUnisceEConserva) {
  const QVariantList testata = kTestataPZ;
  ASSERT_TRUE(carica(PZ, cartella("PREZZIARIO.XLS", {{"LIBRERIA", prezziario(testata, {articolo("A", 10.0), articolo("B", 20.0)})}}),
                     "PREZZIARIO").ok);
  // Another sheet first, the name in another case; A repriced twice (the later row wins), C new.
  const orv::EsitoCaricamento e = carica(
      PZ,
      cartella("PREZZIARIO.XLS", {{"Note", {{"x"}}},
                                  {"Libreria", prezziario(testata, {articolo("A", 30.0), articolo("C", 40.0, {}, {}, {},
                                                                                                  QDate(1999, 12, 31), "Bticino Spa"),
                                                                    articolo("A", 35.0)})}}),
      "PREZZIARIO");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte("PREZZ1"), 3);
  // No catalogue entry may appear under the name passed to the load, because the group comes from
  // the sheet.
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select count(*) from ELENCOLIS where GRUPPO = 'PREZZIARIO'").toInt(), 0);
  EXPECT_DOUBLE_EQ(valore("PREZZ1", "BTIA", "PRZPUBBLICO").toDouble(), 35.0);
  EXPECT_DOUBLE_EQ(valore("PREZZ1", "BTIB", "PRZPUBBLICO").toDouble(), 20.0);
  // The date 31/12/1999 given for C is not kept: the row gets 5 March 2024 instead, while A keeps
  // the 10 January 2024 of its sheet.
  EXPECT_EQ(valore("PREZZ1", "BTIC", "ULTAGGIORNAMENTO").toDate(), QDate(2024, 3, 5));
  EXPECT_EQ(valore("PREZZ1", "BTIA", "ULTAGGIORNAMENTO").toDate(), QDate(2024, 1, 10));
  // A producer in the sheet is stored in capitals; when the cell is empty, as for A, the brand BTI
  // takes its place.
  EXPECT_EQ(valore("PREZZ1", "BTIC", "PRODUTTORE").toString(), "BTICINO SPA");
  EXPECT_EQ(valore("PREZZ1", "BTIA", "PRODUTTORE").toString(), "BTI");
  EXPECT_EQ(valore("PREZZ1", "BTIA", "CODICE2").toString(), "META");
  EXPECT_EQ(valore("PREZZ1", "BTIA", "DESCRIZIONE").toString(), "INTERRUTTORE A");
  // Loading the group twice must update its catalogue entry, not add a second one.
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select count(*) from ELENCOLIS where GRUPPO = 'PREZZ1'").toInt(), 1);
}

// CODLIS stands in column 4 of 4. A search that stopped one column early would miss the code, and
// the row BTIZ9 could not be found.
TEST_F(CartelleListino, PrezziarioLeggeAncheLUltimaColonna) {
  // CODLIS in the last column the sheet holds.
  const Righe righe = {{}, {}, {"LIV_0_DESCR", "SIGLA", "PRZLIS", "CODLIS"}, {}, {"PREZZ1", "BTI", 5.0, "Z9"}};
  const orv::EsitoCaricamento e = carica(PZ, cartella("PREZZIARIO.XLS", {{"LIBRERIA", righe}}), "PREZZIARIO");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_DOUBLE_EQ(valore("PREZZ1", "BTIZ9", "PRZPUBBLICO").toDouble(), 5.0);
}

// The data module keeps where each header was found: the column as text, "0" for a header no
// column has, one record that the next run replaces; headers compared without case, not trimmed.
TEST_F(CartelleListino, PrezziarioMappaDelleColonneNelModuloDati) {
  // Reads seven of the header fields from the module's current record as text; it is called again
  // after the second load to see what changed.
  auto mappa = [this] {
    QMap<QString, QString> m;
    for (const char* c : {"LIV_0_DESCR", "SIGLA", "CODLIS", "PRZLIS", "SCONTOB", "LIV_1", "VARIE1"})
      m.insert(c, dm.TMemIDXImportXLS.Value(c).toString());
    return m;
  };
  // Header and article line up by position: sigla in column 2 holds XXX and SIGLA in column 7
  // holds BTI, so the key of the stored row tells which of the two was used. The price 9.0 sits
  // under a header that starts with a blank.
  const Righe prima = {{}, {}, {"LIV_0_DESCR", "sigla", "Codlis", " PRZLIS", "VARIE1", "SCONTOB", "SIGLA"},
                       {}, {"PREZZ1", "XXX", "A1", 9.0, "v", 5.0, "BTI"}};
  ASSERT_TRUE(carica(PZ, cartella("PREZZIARIO.XLS", {{"LIBRERIA", prima}}), "PREZZIARIO").ok);
  // The map is read from the current record, so there must be exactly one before its values mean
  // anything.
  ASSERT_EQ(dm.TMemIDXImportXLS.RecordCount(), 1);
  EXPECT_EQ(mappa(), (QMap<QString, QString>{{"LIV_0_DESCR", "1"}, {"SIGLA", "7"}, {"CODLIS", "3"}, {"PRZLIS", "0"},
                                             {"SCONTOB", "6"}, {"LIV_1", "0"}, {"VARIE1", "5"}}));
  // The later SIGLA column is the one read; the blank-led price header is none.
  EXPECT_DOUBLE_EQ(valore("PREZZ1", "BTIA1", "PRZPUBBLICO").toDouble(), 0.0);
  EXPECT_EQ(tutte("PREZZ1"), 1);

  // The same headers in another order and fewer of them. SCONTOB and VARIE1, found at 6 and 5
  // before, must go back to 0, or a later read would use columns of the previous workbook. The
  // group is now in column 3 and is still found through its header.
  const Righe seconda = {{}, {}, {"SIGLA", "CODLIS", "LIV_0_DESCR", "PRZLIS"}, {}, {"BTI", "A2", "PREZZ1", 4.0}};
  ASSERT_TRUE(carica(PZ, cartella("PREZZIARIO.XLS", {{"LIBRERIA", seconda}}), "PREZZIARIO").ok);
  ASSERT_EQ(dm.TMemIDXImportXLS.RecordCount(), 1);
  EXPECT_EQ(mappa(), (QMap<QString, QString>{{"LIV_0_DESCR", "3"}, {"SIGLA", "1"}, {"CODLIS", "2"}, {"PRZLIS", "4"},
                                             {"SCONTOB", "0"}, {"LIV_1", "0"}, {"VARIE1", "0"}}));
  EXPECT_DOUBLE_EQ(valore("PREZZ1", "BTIA2", "PRZPUBBLICO").toDouble(), 4.0);
}

// A case gives the whole workbook, since the fault may lie in a sheet's name, its headers or its
// group, and the exact message the user must get.
struct CasoGuastoPZ {
  const char* nome;
  QList<std::pair<QString, Righe>> fogli;
  const char* messaggio;
};
void PrintTo(const CasoGuastoPZ& c, std::ostream* os) { *os << c.nome; }
class GuastiPrezziario : public CartelleListino, public ::testing::WithParamInterface<CasoGuastoPZ> {};

// Loads one good article first. After the refused workbook the group must still hold that single
// row and the same catalogue entry, which shows the checks come before the writing.
TEST_P(GuastiPrezziario, NienteScrittoEIlMotivo) {
  const CasoGuastoPZ& c = GetParam();
  ASSERT_TRUE(carica(PZ, cartella("PREZZIARIO.XLS", {{"LIBRERIA", prezziario(kTestataPZ, {articolo("OLD", 1.0)})}}), "PREZZIARIO").ok);
  const QString prima = catalogo("PREZZ1");
  const orv::EsitoCaricamento e = carica(PZ, cartella("PREZZIARIO.XLS", c.fogli), "PREZZIARIO");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.messaggio.toStdString(), c.messaggio);
  EXPECT_EQ(tutte("PREZZ1"), 1);
  EXPECT_EQ(catalogo("PREZZ1"), prima);
}

// Without a readable SIGLA or CODLIS the complaint is about row 3; with both present but no
// LIV_0_DESCR it is about the group. Prezzi 2024 fails on its blank. The name listini_metel is
// refused although written small, and the message shows it in capitals. The messages are compared
// to the character, including the \r and the accented letter.
INSTANTIATE_TEST_SUITE_P(
    Casi, GuastiPrezziario,
    ::testing::Values(
        CasoGuastoPZ{"SenzaLibreria", {{"LISTINO", prezziario(kTestataPZ, {articolo("A", 1.0)})}},
                     "La cartella Excel non ha il foglio LIBRERIA."},
        CasoGuastoPZ{"DueIntestazioni", {{"LIBRERIA", prezziario({"LIV_0_DESCR", "SIGLA", "CODICE LISTINO"}, {{"BTI", "A"}})}},
                     "Il foglio LIBRERIA non ha le intestazioni delle colonne nella riga 3."},
        CasoGuastoPZ{"IntestazioneConSpazio", {{"LIBRERIA", prezziario({"LIV_0_DESCR", " SIGLA", "CODLIS"}, {{"BTI", "A"}})}},
                     "Il foglio LIBRERIA non ha le intestazioni delle colonne nella riga 3."},
        CasoGuastoPZ{"SenzaGruppo", {{"LIBRERIA", prezziario({"TEMPO", "SIGLA", "CODLIS"}, {{"BTI", "A"}})}},
                     "Il foglio LIBRERIA non dice il gruppo del listino (colonna LIV_0_DESCR, riga 5)."},
        CasoGuastoPZ{"GruppoConSpazi", {{"LIBRERIA", prezziario(kTestataPZ, {articolo("A", 1.0)}, "Prezzi 2024")}},
                     "Nome del listino non valido: \"Prezzi 2024\".\rSono ammessi da 1 a 15 caratteri: lettere, cifre "
                     "e \"_\", iniziando con una lettera."},
        CasoGuastoPZ{"GruppoMetel", {{"LIBRERIA", prezziario(kTestataPZ, {articolo("A", 1.0)}, "listini_metel")}},
                     "Il gruppo LISTINI_METEL è riservato ai listini Metel."}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
