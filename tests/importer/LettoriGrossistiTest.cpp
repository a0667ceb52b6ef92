// The wholesalers' fixed-width readers (Cambielli, ANGAISA AN6 and AN7, Sonepar, Fabbi,
// L'Elettrica, Marchiol) loaded by the one loader into a copy of a started price-list database:
// each layout's figures over generated lines, the group rules of each format, and broken files
// refused whole with the group left as it was.
#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <functional>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "importer/CaricatoreListino.h"
#include "importer/ImportaAngaisa.h"
#include "importer/ImportaCambielli.h"
#include "importer/ImportaGrossistiTesto.h"
#include "importer/ImportaMarchiol.h"
#include "importer/LoghiGrossisti.h"
#include "importer/UDMMolvrade.h"
#include "importer/UIdentificaListini.h"
#include "platform/Excel.h"
#include "pricelist/data/StrutturaListino.h"
#include "tests/importer/LettoriGrossisti.h"
#include "tests/support/pricelist/ListiniSupport.h"
#include "tests/support/ServerHttpLocale.h"

namespace {

using orv::test::EseguiSql;
using orv::test::ValoreSql;
using Valori = QHash<QString, QString>;
using orv::test::LettoriGrossisti;

// Lays the values out by the reader's own layout, so tests name fields instead of counting
// columns. A value the layout refuses fails the test with its message and gives an empty line.
QByteArray riga(const orv::TracciatoFisso& t, const Valori& v) {
  QString errore;
  const auto r = t.scrivi(v, &errore);
  EXPECT_TRUE(r.has_value()) << errore.toStdString();
  return r.value_or(QByteArray());
}

// Prices are passed in two parts, whole units and hundredths: "1234" and "5" mean 1234.05, "1234"
// and "50" mean 1234.50. The net price defaults to 0, for which the cases expect the list price as
// the net one.
QByteArray cambielli(const QString& produttore, const QString& codice, const QString& listino,
                     const QString& listinoCent, const QString& netto = "0", const QString& nettoCent = "0") {
  return riga(orv::ImportaCambielli::Tracciato(),
              {{"CODICE", codice}, {"UM", "PZ"}, {"NETTO", netto}, {"NETTO_CENTESIMI", nettoCent},
               {"PRODUTTORE", produttore}, {"DESCRIZIONE", "Tubo " + codice}, {"PRZPUBBLICO", listino},
               {"PRZPUBBLICO_CENTESIMI", listinoCent}, {"CODICE2", "W" + codice}});
}

// The header's date becomes the articles' ULTAGGIORNAMENTO and the catalogue's date, and EURO is
// stored as EUR. Tests vary the year and month to tell one list from the next.
QByteArray an6Testata(const QString& anno, const QString& mese = "03", const QString& giorno = "01") {
  return riga(orv::ImportaAngaisa::TracciatoTestata(),
              {{"TIPO", "T"}, {"ANNO", anno}, {"MESE", mese}, {"GIORNO", giorno}, {"VALUTA", "EURO"}});
}

// The price has four implied decimals and the quantity two, so "12345" is 1.2345 and the default
// "100" is one piece. The divisor counts only when `base` is filled in, and it has two decimals as
// well: "100000" with "X" and "250" is 10 / 2.5 = 4. With `base` blank the default divisor 0 does
// no harm.
QByteArray an6(const QString& sigla, const QString& codice, const QString& prezzo,
               const QString& quantita = "100", const QString& base = "", const QString& divisore = "0") {
  return riga(orv::ImportaAngaisa::Tracciato(),
              {{"TIPO", "R"}, {"SIGLA", sigla}, {"PRODUTTORE", "Idraulica Nord"}, {"CODICE", codice},
               {"DESCRIZIONE", "valvola " + codice}, {"UM", "PZ"}, {"DIVISORE", divisore},
               {"PREZZO", prezzo}, {"QUANTITA", quantita}, {"BASE", base}});
}

// A fixed date, 15 April 2024, different from both dates in contesto(), so that a catalogue row
// dated 2024-04-15 can only have taken it from here.
QByteArray an7Testata() {
  return riga(orv::ImportaAngaisaAN7::TracciatoTestata(),
              {{"TIPO", "T"}, {"ANNO", "2024"}, {"MESE", "04"}, {"GIORNO", "15"}});
}

// "100000" is 10. A quantity of "50" is half a piece and doubles the price to 20, stored for 1
// piece. The factor has three implied decimals: "500" halves the price to 5, and "0" leaves it at
// 10. The brand CAL and the code make SIGLACODICE CALK1, while P001 goes in front of the code in
// CODICE2.
QByteArray an7(const QString& codice, const QString& prezzo, const QString& quantita = "100",
               const QString& fattore = "", const QString& unita = "", const QString& umAlt = "") {
  return riga(orv::ImportaAngaisaAN7::Tracciato(),
              {{"TIPO", "R"}, {"PRODUTTORE", "P001"}, {"SIGLA", "CAL"}, {"CODICE", codice},
               {"CODICE_UNITA", unita}, {"DESCRIZIONE", "caldaia"}, {"UM", "PZ"}, {"UM_ALTERNATIVA", umAlt},
               {"QUANTITA", quantita}, {"PREZZO", prezzo}, {"FATTORE", fattore}});
}

// Prices are in hundredths: "45678" is 456.78. A net price left blank counts as 0 and is stored as
// such, with a discount of 100; this differs from Cambielli, where a net price of 0 falls back to
// the list price.
QByteArray sonepar(const QString& sigla, const QString& codice, const QString& listino,
                   const QString& netto = "") {
  return riga(orv::ImportaMazzi::Tracciato(),
              {{"DESCRIZIONE", "cavo"}, {"PRZPUBBLICO", listino}, {"NETTO", netto}, {"UM", "MT"},
               {"NPEZZI", "10"}, {"SIGLA", sigla}, {"CODICE", codice}});
}

// Prices not checked by the writer: Sonepar's digits past the 32 bits, blanks.
QByteArray conCampo(QByteArray r, int inizio, const QByteArray& testo) {
  // `inizio` counts columns from 1, as the layouts do, while QByteArray counts from 0. The text
  // replaces as many bytes as it has, so the fields after it stay in their columns; it must fit
  // inside the line.
  r.replace(inizio - 1, testo.size(), testo);
  return r;
}

// Prices are written with a decimal comma, "12,50", and not as digits with implied decimals. The
// brand is given its own argument because a reload is tested across two brands.
QByteArray fabbi(const QString& sigla, const QString& codice, const QString& listino, const QString& netto) {
  return riga(orv::ImportaFabbi::Tracciato(),
              {{"SIGLA", sigla}, {"CODICE", codice}, {"DESCRIZIONE", "lampada"}, {"FAMIGLIA", "F12"},
               {"UM", "PZ"}, {"NPEZZI", "2"}, {"PRZPUBBLICO", listino}, {"NETTO", netto}});
}

// Prices carry a decimal point, and the date is passed as text in year, month, day order, so that
// a case can leave it blank or make it invalid.
QByteArray lelettrica(const QString& codice, const QString& listino, const QString& netto,
                      const QString& data) {
  return riga(orv::ImportaLelettrica::Tracciato(),
              {{"CODICE2", "LE" + codice}, {"DESCRIZIONE", "presa"}, {"CODICE", codice}, {"SIGLA", "BTI"},
               {"UM", "PZ"}, {"PRZPUBBLICO", listino}, {"NETTO", netto}, {"DATA", data}});
}

struct Marchiol {
  // With five implied decimals these are a list price of 12.50 and a net price of 10.00, each for
  // one piece, hence the discount of 20 in MarchiolSconto.
  QString listino = "1250000", pezzi = "1", netto = "1000000", pezziNetto = "1";
  // The Metel code has three letters here, so CODICE2 starts with BTI; with two letters the cases
  // expect the brand BTC in its place.
  QString stato, ordinabile, ean = "8001234567890", metel = "BTI", giorno = "15", mese = "03", anno = "24";
  QString sigla = "BTC", codice = "A100";
};
QByteArray marchiol(const Marchiol& m) {
  QByteArray r = riga(orv::ImportaMarchiol::Tracciato(),
                      {{"ARTICOLO", "M" + m.codice}, {"P1STR", "extra"}, {"DESCRIZIONE", "interruttore"},
                       {"CODICE", m.codice}, {"GIORNO", m.giorno}, {"MESE", m.mese}, {"ANNO", m.anno},
                       {"PRZPUBBLICO", m.listino}, {"PEZZI", m.pezzi}, {"UM", "PZ"}, {"STATO", m.stato},
                       {"SIGLA", m.sigla}, {"NETTO", m.netto}, {"PEZZI_NETTO", m.pezziNetto},
                       {"EAN", m.ean}, {"METEL", m.metel}, {"ORDINABILE", m.ordinabile}});
  // The separators are put in after the layout has placed the fields, at columns counted from 1.
  // The line must reach at least column 140.
  for (int p : {17, 77, 140}) r[p - 1] = '|';
  return r;
}

// --- one table per layout: a line, the column, the value stored -----------------------------

struct CasoCampo {
  const char* nome;
  // Picks the reader, and in the test also the file name, the header line and whether the text
  // goes into an archive.
  int codice;
  const char* gruppo;
  // The article line alone; the test puts the header in front where the format has one.
  QByteArray riga;
  const char* siglacodice;
  const char* colonna;
  QVariant atteso;
};
// Keeps a failing case readable in the test report, which would otherwise show the parameter's
// bytes.
void PrintTo(const CasoCampo& c, std::ostream* os) { *os << c.nome; }

class CampiLettori : public LettoriGrossisti, public ::testing::WithParamInterface<CasoCampo> {};

// Sonepar, Fabbi and Marchiol share the default name; the other formats each get a name with their
// own extension or stem.
QString nomeFile(int codice) {
  switch (codice) {
    case orv::formato::Cambielli: return "LISTINOCA.ZIP";
    case orv::formato::Angaisa: return "LISTINO.AN6";
    case orv::formato::AngaisaAN7: return "LISTINO.AN7";
    case orv::formato::Lelettrica: return "LISELE.TXT";
    default: return "LISTINO.TXT";
  }
}

TEST_P(CampiLettori, ComeLiScriveIlGrossista) {
  const CasoCampo& c = GetParam();
  QList<QByteArray> righe;
  // The two ANGAISA formats take their date from a header, which has to come before the articles.
  if (c.codice == orv::formato::Angaisa) righe << an6Testata("2024");
  if (c.codice == orv::formato::AngaisaAN7) righe << an7Testata();
  righe << c.riga;
  // Cambielli's list is loaded from a text file inside an archive, the others here from the plain
  // file.
  const QString f = c.codice == orv::formato::Cambielli
                        ? zip({{"LISTINO01.TXT", righe.join("\r\n") + "\r\n"}}, nomeFile(c.codice))
                        : file(righe, nomeFile(c.codice));
  const orv::EsitoCaricamento e = carica(c.codice, f, c.gruppo);
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  const QVariant v = valore(c.gruppo, c.siglacodice, c.colonna);
  // Checked before the value, because an invalid QVariant would convert to 0 or to an empty text
  // and could match a case that expects just that.
  ASSERT_TRUE(v.isValid()) << "nessuna riga " << c.siglacodice;
  // As with the dBase cases, the type written in the table chooses the comparison: 10.0 is checked
  // as a number, 10 as text.
  if (c.atteso.typeId() == QMetaType::Double)
    EXPECT_NEAR(v.toDouble(), c.atteso.toDouble(), 1e-9);
  else if (c.atteso.typeId() == QMetaType::QDate)
    EXPECT_EQ(v.toDate(), c.atteso.toDate());
  else
    EXPECT_EQ(v.toString().trimmed(), c.atteso.toString());
}

// One or two letters per format, to keep each case on a line.
constexpr int C = orv::formato::Cambielli, A6 = orv::formato::Angaisa, A7 = orv::formato::AngaisaAN7,
              S = orv::formato::Sonepar, F = orv::formato::Fabbi, L = orv::formato::Lelettrica,
              M = orv::formato::Marchiol;

// Changes a copy of the default article, so each Marchiol case shows only the fields it is about.
Marchiol conM(std::function<void(Marchiol&)> f) {
  Marchiol m;
  f(m);
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    Casi, CampiLettori,
    ::testing::Values(
        // Cambielli: whole units and hundredths, the brand's letters and digits, a 0 price.
        CasoCampo{"CambielliCentesimi5", C, "CAMBIELLI", cambielli("AB-12 SPA", "X1", "1234", "5"), "AB12X1", "PRZPUBBLICO", 1234.05},
        CasoCampo{"CambielliCentesimi50", C, "CAMBIELLI", cambielli("AB-12 SPA", "X1", "1234", "50"), "AB12X1", "PRZPUBBLICO", 1234.5},
        CasoCampo{"CambielliListinoZero", C, "CAMBIELLI", cambielli("ABC", "X1", "0", "0", "8", "50"), "ABCX1", "PRZPUBBLICO", 8.5},
        CasoCampo{"CambielliListinoZeroSconto", C, "CAMBIELLI", cambielli("ABC", "X1", "0", "0", "8", "50"), "ABCX1", "SC1", 0.0},
        CasoCampo{"CambielliNettoZero", C, "CAMBIELLI", cambielli("ABC", "X1", "10", "0"), "ABCX1", "PRZNETTOBASE", 10.0},
        CasoCampo{"CambielliSconto25", C, "CAMBIELLI", cambielli("ABC", "X1", "10", "0", "7", "50"), "ABCX1", "SCACC", 25.0},
        CasoCampo{"CambielliNettoSopra", C, "CAMBIELLI", cambielli("ABC", "X1", "10", "0", "11", "0"), "ABCX1", "SC1", -10.0},
        CasoCampo{"CambielliCodiceVuoto", C, "CAMBIELLI", cambielli("ABC", "", "10", "0"), "ABC", "PRODUTTORE", "ABC"},
        CasoCampo{"CambielliKit", C, "CAMBIELLI", cambielli("ABC", "X1", "10", "0"), "ABCX1", "KIT", "N"},
        // ANGAISA AN6: four implied decimals, the quantity's hundredths, the price basis.
        CasoCampo{"An6Prezzo", A6, "SULVANE_XQ5", an6("IDN ", "V1", "12345"), "IDN V1", "PRZPUBBLICO", 1.2345},
        // 0.012345 read; the price columns keep five decimals.
        CasoCampo{"An6QuantitaSottoUno", A6, "SULVANE_XQ5", an6("IDN ", "V1", "12345", "50"), "IDN V1", "PRZPUBBLICO", 0.01235},
        CasoCampo{"An6QuantitaSottoUnoPezzi", A6, "SULVANE_XQ5", an6("IDN ", "V1", "12345", "50"), "IDN V1", "NPEZZI", 50},
        CasoCampo{"An6BasePrezzo", A6, "SULVANE_XQ5", an6("IDN ", "V1", "100000", "100", "X", "250"), "IDN V1", "PRZPUBBLICO", 4.0},
        CasoCampo{"An6QuantitaZeroUnPezzo", A6, "SULVANE_XQ5", an6("IDN ", "V1", "100000", "0"), "IDN V1", "NPEZZI", 1},
        CasoCampo{"An6MetaAlPari", A6, "SULVANE_XQ5", an6("IDN ", "V1", "100000", "250"), "IDN V1", "NPEZZI", 2},
        CasoCampo{"An6MetaAlPariSu", A6, "SULVANE_XQ5", an6("IDN ", "V1", "100000", "350"), "IDN V1", "NPEZZI", 4},
        CasoCampo{"An6Data", A6, "SULVANE_XQ5", an6("IDN ", "V1", "100000"), "IDN V1", "ULTAGGIORNAMENTO", QDate(2024, 3, 1)},
        CasoCampo{"An6Valuta", A6, "SULVANE_XQ5", an6("IDN ", "V1", "100000"), "IDN V1", "VALUTA", "EUR"},
        CasoCampo{"An6Codice2", A6, "SULVANE_XQ5", an6("IDN ", "V1", "100000"), "IDN V1", "CODICE2", "IDN V1"},
        // AN7: a quantity below one raises the price, the conversion factor scales it.
        CasoCampo{"An7QuantitaMezza", A7, "SULVANE_XQ5E", an7("K1", "100000", "50"), "CALK1", "PRZPUBBLICO", 20.0},
        CasoCampo{"An7QuantitaMezzaPezzi", A7, "SULVANE_XQ5E", an7("K1", "100000", "50"), "CALK1", "NPEZZI", 1},
        CasoCampo{"An7FattoreZeroUno", A7, "SULVANE_XQ5E", an7("K1", "100000", "100", "0"), "CALK1", "PRZPUBBLICO", 10.0},
        CasoCampo{"An7FattoreMeta", A7, "SULVANE_XQ5E", an7("K1", "100000", "100", "500"), "CALK1", "PRZPUBBLICO", 5.0},
        CasoCampo{"An7Produttore", A7, "SULVANE_XQ5E", an7("K1", "100000"), "CALK1", "PRODUTTORE", "CALDAIE SUD"},
        CasoCampo{"An7Codice2", A7, "SULVANE_XQ5E", an7("K1", "100000"), "CALK1", "CODICE2", "P001K1"},
        CasoCampo{"An7UnitaUguale", A7, "SULVANE_XQ5E", an7("K1", "100000", "100", "", "K1", "PZ"), "CALK1", "UM", "PZ"},
        // Sonepar: hundredths in 32 bits.
        CasoCampo{"SoneparCentesimi", S, "SONEPAR", sonepar("ABB", "S1", "45678"), "ABBS1", "PRZPUBBLICO", 456.78},
        CasoCampo{"SoneparNettoVuoto", S, "SONEPAR", sonepar("ABB", "S1", "45678"), "ABBS1", "PRZNETTOBASE", 0.0},
        CasoCampo{"SoneparNettoZeroSconto100", S, "SONEPAR", sonepar("ABB", "S1", "45678"), "ABBS1", "SC1", 100.0},
        CasoCampo{"SoneparListinoZeroNetto", S, "SONEPAR", sonepar("ABB", "S1", "0", "850"), "ABBS1", "PRZNETTISSIMO", 8.5},
        CasoCampo{"SoneparOltre32Bit", S, "SONEPAR", sonepar("ABB", "S1", "2147483648", "1000"), "ABBS1", "PRZPUBBLICO", 10.0},
        CasoCampo{"SoneparTreUno", S, "SONEPAR", sonepar("ABB", "S1", "300", "100"), "ABBS1", "SC1", 66.67},
        CasoCampo{"SoneparNettoSopra", S, "SONEPAR", sonepar("ABB", "S1", "1000", "1100"), "ABBS1", "SC1", -10.0},
        CasoCampo{"SoneparPezzi", S, "SONEPAR", sonepar("ABB", "S1", "1000"), "ABBS1", "NPEZZI", 10},
        // Fabbi: Italian numbers, CODICE2 and the one family.
        CasoCampo{"FabbiCodice2", F, "FABBI", fabbi("GEW", "F1", "12,50", "10,00"), "GEWF1", "CODICE2", "GEWF1"},
        CasoCampo{"FabbiFamiglia", F, "FABBI", fabbi("GEW", "F1", "12,50", "10,00"), "GEWF1", "COD_FAMSTAT", "F12"},
        CasoCampo{"FabbiSconto", F, "FABBI", fabbi("GEW", "F1", "12,50", "10,00"), "GEWF1", "SC1", 20.0},
        CasoCampo{"FabbiListinoZero", F, "FABBI", fabbi("GEW", "F1", "0", "8,50"), "GEWF1", "PRZPUBBLICO", 8.5},
        // L'Elettrica: a decimal point whatever the machine's settings.
        CasoCampo{"LelettricaPunto", L, "LELETTRICA", lelettrica("E1", "5678.50", "5678.50", "20240315"), "BTIE1", "PRZPUBBLICO", 5678.5},
        CasoCampo{"LelettricaProduttore", L, "LELETTRICA", lelettrica("E1", "1.00", "1.00", "20240315"), "BTIE1", "PRODUTTORE", "BTI"},
        // Marchiol: five implied decimals, the package rules, the states, the Metel brand.
        CasoCampo{"MarchiolSconto", M, "MARCHIOL", marchiol({}), "BTCA100", "SC1", 20.0},
        CasoCampo{"MarchiolPezziNetto", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.netto = "10000000"; m.pezziNetto = "10"; })), "BTCA100", "PRZPUBBLICO", 125.0},
        CasoCampo{"MarchiolPezziNettoN", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.netto = "10000000"; m.pezziNetto = "10"; })), "BTCA100", "NPEZZI", 10},
        CasoCampo{"MarchiolPezziListino", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.listino = "12500000"; m.pezzi = "10"; })), "BTCA100", "PRZNETTOBASE", 100.0},
        CasoCampo{"MarchiolNettoSopra", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.listino = "1000000"; m.netto = "1100000"; })), "BTCA100", "PRZNETTISSIMO", 11.0},
        CasoCampo{"MarchiolNettoSopraSconto", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.listino = "1000000"; m.netto = "1100000"; })), "BTCA100", "SC1", -10.0},
        CasoCampo{"MarchiolPezziZero", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.pezzi = "0"; m.pezziNetto = "0"; })), "BTCA100", "NPEZZI", 1},
        CasoCampo{"MarchiolData2099", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.giorno = "31"; m.mese = "12"; m.anno = "99"; })), "BTCA100", "ULTAGGIORNAMENTO", QDate(2099, 12, 31)},
        CasoCampo{"MarchiolDataNonValida", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.giorno = "31"; m.mese = "02"; })), "BTCA100", "ULTAGGIORNAMENTO", QDate(2024, 3, 5)},
        CasoCampo{"MarchiolStatoZ3", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.stato = "Z3"; })), "BTCA100", "STATO", "ESAURIM. (Z3)"},
        CasoCampo{"MarchiolStatoZ5", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.stato = "Z5"; })), "BTCA100", "STATO", "Z5"},
        CasoCampo{"MarchiolOrdinabile", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.ordinabile = "N"; })), "BTCA100", "STATO", "ORDINABILE"},
        CasoCampo{"MarchiolGestito", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.ordinabile = "S"; })), "BTCA100", "STATO", "GESTITO"},
        CasoCampo{"MarchiolEan14", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.ean = "80012345678901"; })), "BTCA100", "EAN", ""},
        CasoCampo{"MarchiolEan13", M, "MARCHIOL", marchiol({}), "BTCA100", "EAN", "8001234567890"},
        CasoCampo{"MarchiolMetel2", M, "MARCHIOL", marchiol(conM([](Marchiol& m) { m.metel = "BT"; })), "BTCA100", "CODICE2", "BTCMA100"},
        CasoCampo{"MarchiolMetel3", M, "MARCHIOL", marchiol({}), "BTCA100", "CODICE2", "BTIMA100"},
        CasoCampo{"MarchiolPezziSpazioDopo", M, "MARCHIOL", conCampo(marchiol(conM([](Marchiol& m) { m.netto = "10000000"; m.pezziNetto = "10"; })), 160, "10    "), "BTCA100", "NPEZZI", 1}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- Cambielli ------------------------------------------------------------------------------

TEST_F(LettoriGrossisti, CambielliLottoDiUnVentesimoAlmenoUno) {
  QList<QByteArray> righe;
  // Forty-five lines, so that a twentieth is 2.25 and shows the rounding down to 2; ten lines
  // would give 0, which is raised to 1.
  for (int i = 0; i < 45; ++i) righe << cambielli("ABC", QString("X%1").arg(i), "10", "0");
  for (const auto& [n, lotto] : {std::pair{45, 2}, std::pair{10, 1}}) {
    const QString f = zip({{"LISTINO.TXT", righe.mid(0, n).join("\r\n") + "\r\n"}}, "LISTINOCA.ZIP");
    // The reader is opened directly and not through carica(), because Lotto() belongs to the
    // reader and is not in the load's result.
    orv::ImportaCambielli lettore(contesto(f, "CAMBIELLI"));
    ASSERT_TRUE(lettore.Apri()) << lettore.Errore().toStdString();
    EXPECT_EQ(lettore.Lotto(), lotto) << n;
  }
  // Loads the archive the last pass of the loop left under this name, the one with 10 lines, which
  // is why 10 rows are expected.
  const orv::EsitoCaricamento e = carica(C, QDir(lavoro.filePath("in")).filePath("LISTINOCA.ZIP"), "CAMBIELLI");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(e.righeScritte, 10);
  // These lines carry no date, so the catalogue shows `oggi`, 5 March, and not the 1 March of
  // `decorrenza`.
  EXPECT_EQ(catalogo("CAMBIELLI").toStdString(), "ABC|ABC|FILE|MOLVRADE.EXE|2024-03-05|ICO");
}

TEST_F(LettoriGrossisti, CambielliSenzaListinoNienteToccato) {
  // Puts one article in the group first; the refused loads that follow must leave both that row
  // and its catalogue entry.
  ASSERT_TRUE(carica(C, zip({{"LISTINO.TXT", cambielli("ABC", "OLD", "1", "0") + "\r\n"}}, "LISTINOCA.ZIP"), "CAMBIELLI").ok);
  for (const QString& f : {zip({{"ALTRO.TXT", "x\r\n"}}, "LISTINOCA.ZIP"), zip({{"LISTINO.CSV", "x\r\n"}}, "LISTINOCA.ZIP"),
                           QDir(lavoro.filePath("in")).filePath("MANCA.ZIP")}) {
    const orv::EsitoCaricamento e = carica(C, f, "CAMBIELLI");
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.messaggio.toStdString(), "File del listino non trovato.");
    EXPECT_EQ(tutte("CAMBIELLI"), 1);
    // The whole catalogue row is compared, icon and date included, so a load that got as far as
    // rewriting it would show.
    EXPECT_EQ(catalogo("CAMBIELLI").toStdString(), "ABC|ABC|FILE|MOLVRADE.EXE|2024-03-05|ICO");
  }
}

TEST_F(LettoriGrossisti, CambielliSiglaDiSoliSegniSaltataRigaVuotaFerma) {
  // Four lines in one file: a brand of dashes only, which leaves no letter or digit to build a
  // code from, a good article, a line of blanks, and another good article behind it.
  const orv::EsitoCaricamento e = carica(
      C, zip({{"LISTINO.TXT", cambielli("-----", "X1", "1", "0") + "\r\n" + cambielli("ABC", "X2", "1", "0") +
                                  "\r\n  \r\n" + cambielli("ABC", "X3", "1", "0") + "\r\n"}},
             "LISTINOCA.ZIP"),
      "CAMBIELLI");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // Only X2 is stored: X1 has no usable brand, and X3 comes after the blank line, where reading
  // ends.
  EXPECT_EQ(tutte("CAMBIELLI"), 1);
  EXPECT_EQ(e.righeSaltate, 2);
}

// --- ANGAISA --------------------------------------------------------------------------------

TEST_F(LettoriGrossisti, An6RicaricatoAggiornaEConservaGliArticoliTolti) {
  const QString f1 = file({an6Testata("2024"), an6("IDN ", "V1", "10000"), an6("IDN ", "V2", "20000")}, "LISTINO.AN6");
  orv::EsitoCaricamento e = carica(A6, f1, "SULVANE_XQ5");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // The maker's name comes from the article lines and is stored in capitals, and the date is the
  // header's.
  EXPECT_EQ(catalogo("SULVANE_XQ5").toStdString(), "IDN|IDRAULICA NORD|FILE|MOLVRADE.EXE|2024-03-01|ICO");
  // The icon is compared byte for byte with the small logo number 9, beyond the presence that
  // catalogo() reports.
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select first 1 ICO from ELENCOLIS where GRUPPO = 'SULVANE_XQ5'").toByteArray(),
            orv::LogoPiccoloBmp(9));
  // The next list: V1 repriced, V2 dropped, V3 new; the working folder gone at the end.
  const QString f2 = file({an6Testata("2024", "06"), an6("IDN ", "V1", "30000"), an6("IDN ", "V3", "40000")}, "LISTINO.AN6");
  // Both lists have the same file name; that is possible because the first was loaded before the
  // second was written over it.
  e = carica(A6, f2, "SULVANE_XQ5");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // Two articles in each list with V1 in common make three rows, so V1 was updated and not added
  // again.
  EXPECT_EQ(tutte("SULVANE_XQ5"), 3);
  EXPECT_DOUBLE_EQ(valore("SULVANE_XQ5", "IDN V1", "PRZPUBBLICO").toDouble(), 3.0);
  // V2 is not in the second list and keeps its old price, 2; an AN6 load does not clear the group
  // first.
  EXPECT_DOUBLE_EQ(valore("SULVANE_XQ5", "IDN V2", "PRZPUBBLICO").toDouble(), 2.0);
  EXPECT_EQ(catalogo("SULVANE_XQ5").toStdString(), "IDN|IDRAULICA NORD|FILE|MOLVRADE.EXE|2024-06-01|ICO");
  // The reader's own subfolder under the temporary folder must not outlive the load.
  EXPECT_FALSE(QFileInfo::exists(QDir(dm.CartellaTemporanea).filePath("ANGA")));
}

TEST_F(LettoriGrossisti, An6DataPortataTraIFileDellArchivioEUltimoVince) {
  // Two lists in one archive: the first has a header, the second starts straight with articles,
  // and V1 is in both.
  const QString f = zip({{"A.AN6", an6Testata("2023", "05", "20") + "\r\n" + an6("IDN ", "V1", "10000") + "\r\n"},
                         {"B.AN6", an6("IDN ", "V1", "50000") + "\r\n" + an6("IDN ", "V2", "10000") + "\r\n"}},
                        "ANGAISA.ZIP");
  const orv::EsitoCaricamento e = carica(A6, f, "SULVANE_XQ5");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // Three article lines but two rows: V1 is stored once, with the price of the later file, 5 and
  // not 1.
  EXPECT_EQ(tutte("SULVANE_XQ5"), 2);
  EXPECT_DOUBLE_EQ(valore("SULVANE_XQ5", "IDN V1", "PRZPUBBLICO").toDouble(), 5.0);
  // V2 is only in the file without a header, so this date, 20 May 2023, was carried over from the
  // file before it.
  EXPECT_EQ(valore("SULVANE_XQ5", "IDN V2", "ULTAGGIORNAMENTO").toDate(), QDate(2023, 5, 20));
  // The currency is its file's own header's: none in the second file.
  EXPECT_EQ(valore("SULVANE_XQ5", "IDN V2", "VALUTA").toString(), "");
}

struct CasoGuastoAn6 {
  const char* nome;
  QByteArray terza;
  const char* messaggio;
};
void PrintTo(const CasoGuastoAn6& c, std::ostream* os) { *os << c.nome; }
// A fixture of its own, so that these cases run only through the test for broken lines.
class GuastoAn6 : public LettoriGrossisti, public ::testing::WithParamInterface<CasoGuastoAn6> {};

TEST_P(GuastoAn6, FermaConLaRigaEIlGruppoComEra) {
  // The good list has another file name, so the name in the error message can only be that of the
  // broken one.
  ASSERT_TRUE(carica(A6, file({an6Testata("2024"), an6("IDN ", "OLD", "10000")}, "VECCHIO.AN6"), "SULVANE_XQ5").ok);
  // Taken after the good load and before the broken one; the two catalogues must match as text.
  const QString prima = catalogo("SULVANE_XQ5");
  // More than a batch after the broken line: none of it is read.
  QList<QByteArray> righe{an6Testata("2025"), an6("IDN ", "V1", "10000"), GetParam().terza};
  // With 600 good lines behind the broken one, a load that went past it would store rows and the
  // count below would no longer be 1.
  for (int i = 0; i < 600; ++i) righe << an6("IDN ", QString("N%1").arg(i), "10000");
  const orv::EsitoCaricamento e = carica(A6, file(righe, "LISTINO.AN6"), "SULVANE_XQ5");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.messaggio.toStdString(), GetParam().messaggio);
  // The one row left is OLD: V1, a good line ahead of the broken one, must not stay behind either.
  EXPECT_EQ(tutte("SULVANE_XQ5"), 1);
  EXPECT_EQ(catalogo("SULVANE_XQ5"), prima);
}

// A divisor of 0 is refused only when the price basis is filled in; the other AN6 lines here have
// the same 0 with a blank basis and load. The non-numeric values are written over the finished
// line with conCampo(), at columns 215, 225 and 250, padded with blanks that the messages leave
// out.
INSTANTIATE_TEST_SUITE_P(
    Casi, GuastoAn6,
    ::testing::Values(
        CasoGuastoAn6{"DivisoreZero", an6("IDN ", "V2", "10000", "100", "X", "0"),
                      "Riga 3 del file LISTINO.AN6: divisore del prezzo 0 con la base del prezzo indicata"},
        CasoGuastoAn6{"DivisoreNonIntero", conCampo(an6("IDN ", "V2", "10000", "100", "X", "1"), 215, "     2,5  "),
                      "Riga 3 del file LISTINO.AN6: divisore del prezzo \"2,5\" non è un numero"},
        CasoGuastoAn6{"QuantitaNonIntera", conCampo(an6("IDN ", "V2", "10000"), 250, "   1x0 "),
                      "Riga 3 del file LISTINO.AN6: quantità \"1x0\" non è un numero"},
        CasoGuastoAn6{"PrezzoNonNumero", conCampo(an6("IDN ", "V2", "10000"), 225, "       12A4567 "),
                      "Riga 3 del file LISTINO.AN6: prezzo \"12A4567\" non è un numero"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(LettoriGrossisti, An6SenzaArticoliNessunaRigaDiCatalogo) {
  // A header with no articles is a successful load, not an error, but no brand was seen and so the
  // catalogue gets no row.
  const orv::EsitoCaricamento e = carica(A6, file({an6Testata("2024")}, "LISTINO.AN6"), "SULVANE_XQ5");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(catalogo("SULVANE_XQ5"), "");
}

TEST_F(LettoriGrossisti, An7FiltroUnitaECodiceLungoScartato) {
  // Of the four articles only K1 is stored. K2 has a unit code other than its own code, and K3 an
  // alternative unit other than PZ; An7UnitaUguale shows that equal ones pass. The last code, 30
  // letters, is too long.
  const orv::EsitoCaricamento e =
      carica(A7,
             file({an7Testata(), an7("K1", "100000"), an7("K2", "100000", "100", "", "ALTRO"),
                   an7("K3", "100000", "100", "", "", "CF"), an7(QString(30, 'L'), "100000")},
                  "LISTINO.AN7"),
             "SULVANE_XQ5E");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(e.righeScritte, 1);
  // Only the overlong code counts as discarded; K2 and K3 are filtered out without being counted
  // here.
  EXPECT_EQ(e.righeScartate, 1);
  EXPECT_EQ(tutte("SULVANE_XQ5E"), 1);
  EXPECT_EQ(catalogo("SULVANE_XQ5E").toStdString(), "IDN|CALDAIE SUD|FILE|MOLVRADE.EXE|2024-04-15|ICO");
}

// --- Sonepar, Fabbi, L'Elettrica --------------------------------------------------------------

TEST_F(LettoriGrossisti, SoneparTieneLeMarcheAssentiEProduttoriDalFileMarche) {
  // Builds the brand file the reader downloads: headings in row 1 and one brand in row 2, with
  // cells counted from 1. BTI is left out so that a brand without a name can be checked as well.
  orv::CartellaExcel marche;
  marche.nuova("Marche");
  marche.foglioAttivo()->impostaCella(1, 1, QString("SIGLA"));
  marche.foglioAttivo()->impostaCella(1, 2, QString("DENOMINAZIONE"));
  marche.foglioAttivo()->impostaCella(2, 1, QString("ABB"));
  marche.foglioAttivo()->impostaCella(2, 2, QString("ABB ITALIA SPA"));
  QTemporaryDir tmp;
  ASSERT_TRUE(marche.salva(tmp.filePath("marche_SONEPAR.xls")));
  // The workbook is saved and read back, because the archive needs its bytes.
  QFile xls(tmp.filePath("marche_SONEPAR.xls"));
  ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
  const QString archivio = zip({{"marche_SONEPAR.xls", xls.readAll()}}, "marche_SONEPAR.zip");
  QFile a(archivio);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  orv::test::ServerHttpLocale server;
  // The path is the base address set below plus the archive's name; the two have to agree for the
  // download to find it.
  server.pubblica("/marche/marche_SONEPAR.zip", a.readAll());
  dm.File_Internet_Con_Marche_Grossisti = server.url("/marche/");

  // The first list has two brands and the second only ABB, which separates replacing a brand from
  // replacing the group.
  ASSERT_TRUE(carica(S, file({sonepar("ABB", "OLD", "100"), sonepar("BTI", "B1", "100")}, "SON1.TXT"), "SONEPAR").ok);
  const orv::EsitoCaricamento e = carica(S, file({sonepar("ABB", "NEW", "100"), sonepar("ABB", "NEW", "100")}, "SON2.TXT"), "SONEPAR");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // ABB is in the new list, so its old article goes; BTI is not, so its article stays.
  EXPECT_FALSE(valore("SONEPAR", "ABBOLD", "CODICE").isValid());
  EXPECT_TRUE(valore("SONEPAR", "BTIB1", "CODICE").isValid());
  // The same article twice in one list gives two rows: Sonepar lines are added and not merged by
  // code, unlike AN6.
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select count(*) from SONEPAR_A where SIGLACODICE = 'ABBNEW'").toInt(), 2);
  EXPECT_EQ(valore("SONEPAR", "ABBNEW", "PRODUTTORE").toString(), "ABB ITALIA SPA");
  // BTI is missing from the brand file, so its maker stays empty, and so does its name in the
  // catalogue row below.
  EXPECT_EQ(valore("SONEPAR", "BTIB1", "PRODUTTORE").toString(), "");
  EXPECT_EQ(catalogo("SONEPAR").toStdString(),
            "ABB|ABB ITALIA SPA|FILE|MOLVRADE.EXE|2024-03-01|ICO; BTI||FILE|MOLVRADE.EXE|2024-03-01|ICO");

  // No brand file to be had: the makers stay empty and the load goes on.
  server.pubblicaRisposta("/marche/marche_SONEPAR.zip", 404, {});
  const orv::EsitoCaricamento senza = carica(S, file({sonepar("ABB", "NEW", "100")}, "SON3.TXT"), "SONEPAR");
  ASSERT_TRUE(senza.ok) << senza.messaggio.toStdString();
  // The ABB rows were replaced once more, this time without a name; the one from the earlier
  // download is not kept.
  EXPECT_EQ(valore("SONEPAR", "ABBNEW", "PRODUTTORE").toString(), "");
}

TEST_F(LettoriGrossisti, SoneparMarcaTolteSoloConLeSueNuoveRighe) {
  // The row that must come back after the failed load below.
  ASSERT_TRUE(carica(S, file({sonepar("ABB", "OLD", "100")}, "SON1.TXT"), "SONEPAR").ok);
  // The brand's old rows are deleted at its first new line; the load then fails on a cut line.
  const orv::EsitoCaricamento e =
      carica(S, file({sonepar("ABB", "NEW", "100"), sonepar("BTI", "B1", "100").left(60)}, "SON2.TXT", false), "SONEPAR");
  EXPECT_FALSE(e.ok);
  // Only the start of the message is compared: it gives the line, the file and the length the line
  // was cut to.
  EXPECT_TRUE(e.messaggio.startsWith("Riga 2 del file SON2.TXT: riga troncata a 60 caratteri")) << e.messaggio.toStdString();
  EXPECT_TRUE(valore("SONEPAR", "ABBOLD", "CODICE").isValid());
  EXPECT_FALSE(valore("SONEPAR", "ABBNEW", "CODICE").isValid());
}

TEST_F(LettoriGrossisti, FabbiELelettricaSostituisconoIlGruppo) {
  // Two brands at first and one in the next list: a single row left means that VIM went too,
  // although the new list does not mention it. Sonepar would have kept it.
  ASSERT_TRUE(carica(F, file({fabbi("GEW", "OLD", "1", "1"), fabbi("VIM", "V1", "1", "1")}, "F1.TXT"), "FABBI").ok);
  ASSERT_TRUE(carica(F, file({fabbi("GEW", "NEW", "1", "1")}, "F2.TXT"), "FABBI").ok);
  EXPECT_EQ(tutte("FABBI"), 1);
  ASSERT_TRUE(carica(L, file({lelettrica("OLD", "1.00", "1.00", "20240315")}, "LISELE.TXT"), "LELETTRICA").ok);
  ASSERT_TRUE(carica(L, file({lelettrica("NEW", "1.00", "1.00", "20240315")}, "LISELE.TXT"), "LELETTRICA").ok);
  EXPECT_EQ(tutte("LELETTRICA"), 1);
  // The date is the one on the article line, 15 March, and the brand's code also serves as its
  // name.
  EXPECT_EQ(catalogo("LELETTRICA").toStdString(), "BTI|BTI|FILE|MOLVRADE.EXE|2024-03-15|ICO");
}

struct CasoData {
  const char* nome;
  // The date text of the first and of the second line; blank means that the line has none.
  const char* prima;
  const char* seconda;
  // What each line must store, which is not always the date written on it.
  QDate primaRiga, secondaRiga;
};
void PrintTo(const CasoData& c, std::ostream* os) { *os << c.nome; }
class DataLelettrica : public LettoriGrossisti, public ::testing::WithParamInterface<CasoData> {};

TEST_P(DataLelettrica, DallaPrimaRigaCheNeDaUna) {
  const CasoData& c = GetParam();
  // Both lines are in one file, because the date found on one line can serve for those after it.
  const orv::EsitoCaricamento e =
      carica(L, file({lelettrica("E1", "1.00", "1.00", c.prima), lelettrica("E2", "1.00", "1.00", c.seconda)}, "LISELE.TXT"),
             "LELETTRICA");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(valore("LELETTRICA", "BTIE1", "ULTAGGIORNAMENTO").toDate(), c.primaRiga);
  EXPECT_EQ(valore("LELETTRICA", "BTIE2", "ULTAGGIORNAMENTO").toDate(), c.secondaRiga);
}

// A date carries forward and never back: with 15 March on the first line, a blank second line gets
// it too, but a blank first line is stored with 1 January 2000 even though the second has 1 March.
// Month 13 is not taken as a date, and that line is stored with 1 March 2024.
INSTANTIATE_TEST_SUITE_P(
    Casi, DataLelettrica,
    ::testing::Values(CasoData{"PrimaRiga", "20240315", "", {2024, 3, 15}, {2024, 3, 15}},
                      CasoData{"SecondaRiga", "", "20240301", {2000, 1, 1}, {2024, 3, 1}},
                      CasoData{"MeseTredici", "20241301", "20240301", {2024, 3, 1}, {2024, 3, 1}}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- Marchiol -------------------------------------------------------------------------------

TEST_F(LettoriGrossisti, MarchiolUtf16ConBomLeStesseRigheEProduttoreMetel) {
  // Gives the BTI code a known maker; `matching (SIGLA)` makes the statement work whether or not
  // the row already exists.
  EseguiSql(dm.Connessione(), "update or insert into AZIENDEMETEL (SIGLA, RAGSOC) values ('BTI', 'BTICINO SPA') matching (SIGLA)");
  // The second article has a two-letter Metel code, so its maker falls back to the brand, BTC.
  const QList<QByteArray> righe{marchiol({}), marchiol(conM([](Marchiol& m) { m.codice = "B200"; m.metel = "XY"; }))};
  // The same lines go in twice, as single bytes and as UTF-16, and must give the same rows.
  for (const auto& [nome, dati] :
       {std::pair<QString, QByteArray>{"ANSI.TXT", righe.join("\r\n") + "\r\n"},
        {"UTF16.TXT", [&] {
           const QString testo = QString::fromLatin1(righe.join("\r\n") + "\r\n");
           // The byte order mark for little-endian UTF-16. The text after it is copied straight
           // from memory, two bytes per character, so the two agree on a little-endian machine.
           QByteArray b("\xFF\xFE", 2);
           b.append(reinterpret_cast<const char*>(testo.utf16()), testo.size() * 2);
           return b;
         }()}}) {
    // Written here and not with file(), which would add line ends of single bytes to the UTF-16
    // text.
    QFile f(QDir(lavoro.filePath("in")).filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dati);
    // Closed before the load so that every byte is on disk when the reader opens the file.
    f.close();
    const orv::EsitoCaricamento e = carica(M, f.fileName(), "MARCHIOL");
    ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
    EXPECT_EQ(e.righeScritte, 2) << nome.toStdString();
    EXPECT_EQ(valore("MARCHIOL", "BTCA100", "PRODUTTORE").toString(), "BTICINO SPA");
    EXPECT_EQ(valore("MARCHIOL", "BTCB200", "PRODUTTORE").toString(), "BTC");
    // Written as "extra" by marchiol(): the reader stores this field in capitals.
    EXPECT_EQ(valore("MARCHIOL", "BTCA100", "P1STR").toString(), "EXTRA");
  }
  // One catalogue row per brand, whichever of its makers it names.
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select count(*) from ELENCOLIS where GRUPPO = 'MARCHIOL' and SIGLA = 'BTC' and ICO is not null").toInt(), 1);

  // Half a character at the end: refused before anything is touched.
  QFile dispari(QDir(lavoro.filePath("in")).filePath("DISPARI.TXT"));
  ASSERT_TRUE(dispari.open(QIODevice::WriteOnly));
  // Five bytes: the mark, one whole character, A and a zero, and a lone B. The length is given
  // because the text contains a zero, and the literal is split so that the A is not read as part
  // of the hexadecimal escape.
  dispari.write(QByteArray("\xFF\xFE" "A\0B", 5));
  dispari.close();
  const orv::EsitoCaricamento e = carica(M, dispari.fileName(), "MARCHIOL");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.messaggio.toStdString(), "Il file DISPARI.TXT è in UTF-16 ma ha un numero dispari di byte: è troncato.");
  // The two articles of the earlier loads are still there. It also shows that the UTF-16 load had
  // not added a second copy of them.
  EXPECT_EQ(tutte("MARCHIOL"), 2);
}

}  // namespace
