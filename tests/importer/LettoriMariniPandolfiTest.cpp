// The Marini Pandolfi text forms (formats 1, 10, 12 and 17) loaded by the one loader into a copy
// of a started price-list database: each layout's figures over generated lines, the loading
// modes, and broken or missing files refused with the group left as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include "importer/CaricatoreListino.h"
#include "importer/ImportaMariniPandolfi.h"
#include "importer/UIdentificaListini.h"
#include "tests/importer/LettoriGrossisti.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::LettoriGrossisti;
using Valori = QHash<QString, QString>;

// Fills a row from field names and values through the layout under test, so the tests need no
// column offsets to build a valid line. A failed write is only an EXPECT, because ASSERT cannot be
// used in a function that returns a value. The test is then marked failed with the reason, and an
// empty row comes back instead of an empty optional being read.
QByteArray riga(const orv::TracciatoFisso& t, const Valori& v) {
  QString errore;
  const auto r = t.scrivi(v, &errore);
  EXPECT_TRUE(r.has_value()) << errore.toStdString();
  return r.value_or(QByteArray());
}

// Overwrites bytes in place from a column counted from 1, so 109 starts at index 108. As many
// bytes go out as come in, so the fields that follow keep their columns; the text must therefore
// be padded to the field width, as in "1,5   ". It works on raw bytes, which lets a case put in
// letters, signs or single code page bytes. The row is taken by value, so the caller's copy is
// untouched.
QByteArray conCampo(QByteArray r, int inizio, const QByteArray& testo) {
  r.replace(inizio - 1, testo.size(), testo);
  return r;
}

// Format 1: price in hundred-thousandths, pieces in hundredths, date as year, month, day.
QByteArray mp1(const QString& sigla, const QString& codice, const QString& prezzo = "1234500",
               const QString& pezzi = "000100", const QDate& data = QDate(2024, 3, 3)) {
  // The default price "1234500" stands for 12.345 and the pieces "000100" for 1. Lead time, unit
  // and families are given in lower case on purpose: the cases expect them back in capitals.
  return riga(orv::ImportaListinoMP::Tracciato(),
              {{"SIGLA", sigla}, {"CODICE", codice}, {"EAN", "8001234567890"}, {"DESCRIZIONE", "Presa " + codice},
               {"LEADTIME", "a"}, {"PRZPUBBLICO", prezzo}, {"NPEZZI", pezzi}, {"VALUTA", "EUR"}, {"UM", "pz"},
               {"ANNO", QString::number(data.year())}, {"MESE", QString::number(data.month())},
               {"GIORNO", QString::number(data.day())}, {"FAMSCO", "fam1"}, {"FAMSTAT", "stat1"},
               {"CODICE2", "W" + codice}});
}

const QByteArray kTestata = "LISTINO MARINI PANDOLFI                 20240301";

// Formats 10 and 12: Italian numbers, the date as the regional format writes it.
QByteArray mp2(const QString& sigla, const QString& codice, const QString& listino, const QString& netto = "",
               const QString& nettissimo = "", const QString& pezzi = "1", const QString& data = "15/03/2024") {
  // One builder serves both formats because they share the layout; only the file around the rows
  // differs. An empty net or nettissimo means the price is missing, which is different from
  // passing a zero.
  return riga(orv::ImportaListinoMP2::Tracciato(),
              {{"CODICE2", "W" + codice}, {"SIGLA", sigla}, {"CODICE", codice}, {"DESCRIZIONE", "cavo " + codice},
               {"PRODUTTORE", "bticino"}, {"UM", "mt"}, {"DATA", data}, {"NPEZZI", pezzi},
               {"NETTISSIMO", nettissimo}, {"PRZPUBBLICO", listino}, {"NETTO", netto}, {"FAMSCO", "f1"},
               {"FAMSTAT", "s1"}});
}

// Format 17: list and net in hundred-thousandths, the date yyyymmdd.
QByteArray mp4(const QString& sigla, const QString& codice, const QString& listino, const QString& netto = "0",
               const QString& data = "20240315") {
  // The net price defaults to "0", which the cases treat as no net price: a list price of
  // "2500000" alone gives 25.0 for both the list and the nettissimo, with a discount of 0.
  return riga(orv::ImportaListinoMP4::Tracciato(),
              {{"CODICE2", "W" + codice}, {"SIGLA", sigla}, {"CODICE", codice}, {"DESCRIZIONE", "tubo " + codice},
               {"DATA", data}, {"PRZPUBBLICO", listino}, {"NETTO", netto}, {"UM", "pz"},
               {"PRODUTTORE", "Comet"}, {"FAMSCO", "f2"}, {"FAMSTAT", "s2"}});
}

// These must stay compile-time constants, since listino uses them as case labels.
constexpr int F1 = orv::formato::CometMP, F10 = orv::formato::CometTxtSch, F12 = orv::formato::CometParti,
              F17 = orv::formato::Comet;

// The using declarations sit in the public part so that the lambdas of the failure cases, which
// are not members and hold only a reference to the fixture, can call file and zip.
class MariniPandolfi : public LettoriGrossisti {
 public:
  using LettoriGrossisti::file;
  using LettoriGrossisti::zip;
  // The file of a format holding the lines (format 1 with its heading and brand file).
  QString listino(int codice, const QList<QByteArray>& righe, const QByteArray& marche = "ABC  comet srl\r\n") {
    // Each row ends with CR LF, the last one included. Format 12 does not use this text and hands
    // its rows to file as a list.
    const QByteArray testo = righe.join("\r\n") + "\r\n";
    // The member names matter as much as the content: the failure cases show that an archive or
    // file under other names is refused. Format 17 is the default branch, so a new format needs
    // its own case here or it gets the format 17 archive.
    switch (codice) {
      case F1: return zip({{"FORNITORIMP.TXT", marche}, {"LISTINOMP.TXT", kTestata + "\r\n" + testo}}, "COMET.ZIP");
      case F10: return zip({{"LISTINO.TXT", testo}, {"LISTINO.SCH", "x\r\n"}}, "COMET10.ZIP");
      case F12: return file(righe, "P_ARTI.TXT");
      default: return zip({{"CL1.TXT", testo}}, "CL1.zip");
    }
  }
};

// One row, one column to read back and the value expected there. The row is found by siglacodice,
// brand and code joined in capitals: "bti" and "c1" are looked up as "BTIC1". The name becomes
// part of the test name, so it must be unique and made of letters, digits or underscores.
struct CasoMP {
  const char* nome;
  int codice;
  QByteArray riga;
  const char* siglacodice;
  const char* colonna;
  QVariant atteso;
};
// GoogleTest finds this by argument type and prints the case name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const CasoMP& c, std::ostream* os) { *os << c.nome; }
class CampiMariniPandolfi : public MariniPandolfi, public ::testing::WithParamInterface<CasoMP> {};

// Each case loads a file of a single row into the group COMET and checks one column, so a failure
// points to one rule of one format.
TEST_P(CampiMariniPandolfi, ComeLiScriveIlGrossista) {
  const CasoMP& c = GetParam();
  const orv::EsitoCaricamento e = carica(c.codice, listino(c.codice, {c.riga}), "COMET");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  const QVariant v = valore("COMET", c.siglacodice, c.colonna);
  // Tells a row that was not stored, or was stored under another key, from one with a wrong
  // figure.
  ASSERT_TRUE(v.isValid()) << "nessuna riga " << c.siglacodice;
  orv::test::ConfrontaValore(v, c.atteso);
}

// Pieces of 1.5 and 2.5 both become 2, while 3.5 becomes 4. The price 1234500.5 is 12.345005,
// stored as 12.34501. List 100, net 80 and nettissimo 72 give discounts of 20 and then 10 percent,
// the second taken on 80. With 10 pieces a net of 8 becomes 80, again 20 percent off 100. Writing
// "0231" at column 138 makes the date 31 February; the cases with an unusable date still load and
// expect 5 March 2024. The byte DF becomes two letters, yet the price after it must still read
// 1.0.
INSTANTIATE_TEST_SUITE_P(
    Casi, CampiMariniPandolfi,
    ::testing::Values(
        // Format 1: five implied decimals, pieces rounded half to even, the maker of the brand file.
        CasoMP{"Mp1Prezzo", F1, mp1("ABC", "X1"), "ABCX1", "PRZPUBBLICO", 12.345},
        // The price as C writes it: a sign, a point or an exponent read as before (stored to five
        // decimals).
        CasoMP{"Mp1PrezzoNegativo", F1, conCampo(mp1("ABC", "X1"), 109, "   -1234500"), "ABCX1", "PRZPUBBLICO", -12.345},
        CasoMP{"Mp1PrezzoPiu", F1, conCampo(mp1("ABC", "X1"), 109, "   +1234500"), "ABCX1", "PRZPUBBLICO", 12.345},
        CasoMP{"Mp1PrezzoPunto", F1, conCampo(mp1("ABC", "X1"), 109, "  1234500.5"), "ABCX1", "PRZPUBBLICO", 12.34501},
        CasoMP{"Mp1PrezzoEsponente", F1, conCampo(mp1("ABC", "X1"), 109, "   1.2345e6"), "ABCX1", "PRZPUBBLICO", 12.345},
        CasoMP{"Mp1NettoUgualeListino", F1, mp1("ABC", "X1"), "ABCX1", "PRZNETTISSIMO", 12.345},
        CasoMP{"Mp1Pezzi150", F1, mp1("ABC", "X1", "1234500", "000150"), "ABCX1", "NPEZZI", 2},
        CasoMP{"Mp1Pezzi250", F1, mp1("ABC", "X1", "1234500", "000250"), "ABCX1", "NPEZZI", 2},
        CasoMP{"Mp1Pezzi350", F1, mp1("ABC", "X1", "1234500", "000350"), "ABCX1", "NPEZZI", 4},
        CasoMP{"Mp1Produttore", F1, mp1("ABC", "X1"), "ABCX1", "PRODUTTORE", "COMET SRL"},
        CasoMP{"Mp1SenzaMarca", F1, mp1("XYZ", "X1"), "XYZX1", "PRODUTTORE", ""},
        CasoMP{"Mp1Testo", F1, mp1("ABC", "x1"), "ABCX1", "UM", "PZ"},
        CasoMP{"Mp1Valuta", F1, mp1("ABC", "X1"), "ABCX1", "VALUTA", "EUR"},
        CasoMP{"Mp1Leadtime", F1, mp1("ABC", "X1"), "ABCX1", "LEADTIME", "A"},
        CasoMP{"Mp1Ean", F1, mp1("ABC", "X1"), "ABCX1", "EAN", "8001234567890"},
        CasoMP{"Mp1Famiglia", F1, mp1("ABC", "X1"), "ABCX1", "COD_FAMSCO", "FAM1"},
        CasoMP{"Mp1Codice2", F1, mp1("ABC", "X1"), "ABCX1", "CODICE2", "WX1"},
        CasoMP{"Mp1DataNonValida", F1, conCampo(mp1("ABC", "X1"), 138, "02" "31"), "ABCX1", "ULTAGGIORNAMENTO", QDate(2024, 3, 5)},
        // Formats 10 and 12: net prices per pack, the discounts between the three prices.
        CasoMP{"Mp2SoloListino", F10, mp2("BTI", "C1", "100,00"), "BTIC1", "PRZNETTISSIMO", 100.0},
        CasoMP{"Mp2SoloListinoSconto", F10, mp2("BTI", "C1", "100,00"), "BTIC1", "SCACC", 0.0},
        CasoMP{"Mp2Sconto", F10, mp2("BTI", "C1", "100,00", "80,00", "72,00"), "BTIC1", "SC1", 20.0},
        CasoMP{"Mp2ScontoExtra", F10, mp2("BTI", "C1", "100,00", "80,00", "72,00"), "BTIC1", "SCEACC", 10.0},
        CasoMP{"Mp2Nettissimo", F10, mp2("BTI", "C1", "100,00", "80,00", "72,00"), "BTIC1", "PRZNETTISSIMO", 72.0},
        CasoMP{"Mp2PezziNetto", F12, mp2("BTI", "C1", "100,00", "8,00", "", "10"), "BTIC1", "PRZNETTOBASE", 80.0},
        CasoMP{"Mp2PezziSconto", F12, mp2("BTI", "C1", "100,00", "8,00", "", "10"), "BTIC1", "SC1", 20.0},
        CasoMP{"Mp2PezziNonNumero", F12, conCampo(mp2("BTI", "C1", "100,00"), 225, "abc"), "BTIC1", "NPEZZI", 1},
        CasoMP{"Mp2SoloNettissimo", F12, mp2("BTI", "C1", "", "", "50,00"), "BTIC1", "PRZPUBBLICO", 50.0},
        CasoMP{"Mp2Data", F10, mp2("BTI", "C1", "1,00"), "BTIC1", "DATAVAR", QDate(2024, 3, 15)},
        CasoMP{"Mp2DataNonData", F10, mp2("BTI", "C1", "1,00", "", "", "1", "xx/03/2024"), "BTIC1", "ULTAGGIORNAMENTO", QDate(2024, 3, 5)},
        CasoMP{"Mp2Maiuscolo", F10, mp2("bti", "c1", "1,00"), "BTIC1", "PRODUTTORE", "BTICINO"},
        // A letter beyond ASCII in a list of the regional code page: upper-cased too, the columns kept.
        CasoMP{"Mp2MaiuscoloAccentato", F12, conCampo(mp2("bti", "c1", "1,00"), 28, "\xe8"), "BTIC1", "DESCRIZIONE",
               QString::fromUtf8("C\u00c8VO C1")},
        CasoMP{"Mp2AccentatoPrezzo", F12, conCampo(mp2("bti", "c1", "1,00"), 28, "\xe8"), "BTIC1", "PRZPUBBLICO", 1.0},
        CasoMP{"Mp2EsseDoppia", F12, conCampo(mp2("bti", "c1", "1,00"), 28, "\xdf"), "BTIC1", "DESCRIZIONE",
               QString::fromUtf8("CSSVO C1")},
        // Format 17: five implied decimals, the net price standing for a missing one.
        CasoMP{"Mp4Listino", F17, mp4("COM", "T1", "2500000"), "COMT1", "PRZPUBBLICO", 25.0},
        CasoMP{"Mp4NettoZero", F17, mp4("COM", "T1", "2500000"), "COMT1", "PRZNETTISSIMO", 25.0},
        CasoMP{"Mp4NettoZeroSconto", F17, mp4("COM", "T1", "2500000"), "COMT1", "SC1", 0.0},
        CasoMP{"Mp4Sconto", F17, mp4("COM", "T1", "2500000", "2000000"), "COMT1", "SC1", 20.0},
        CasoMP{"Mp4Pezzi", F17, mp4("COM", "T1", "2500000"), "COMT1", "NPEZZI", 1},
        CasoMP{"Mp4OltreIntero", F17, conCampo(mp4("COM", "T1", "0", "100000"), 88, "99999999999"), "COMT1", "PRZPUBBLICO", 0.0},
        CasoMP{"Mp4Maiuscolo", F17, mp4("com", "t1", "100000"), "COMT1", "DESCRIZIONE", "TUBO T1"},
        CasoMP{"Mp4MaiuscoloAccentato", F17, conCampo(mp4("com", "t1", "100000"), 31, "\xe8"), "COMT1", "DESCRIZIONE",
               QString::fromUtf8("T\u00c8BO T1")},
        CasoMP{"Mp4AccentatoPrezzo", F17, conCampo(mp4("com", "t1", "100000"), 31, "\xe8"), "COMT1", "PRZPUBBLICO", 1.0},
        // A letter that grows when upper-cased leaves the fields after it where they stand.
        CasoMP{"Mp4EsseDoppiaPrezzo", F17, conCampo(mp4("com", "t1", "100000"), 31, "\xdf"), "COMT1", "PRZPUBBLICO", 1.0},
        CasoMP{"Mp4Data", F17, mp4("COM", "T1", "100000"), "COMT1", "DATADECOR", QDate(2024, 3, 15)},
        CasoMP{"Mp4DataNonValida", F17, mp4("COM", "T1", "100000", "0", "20241399"), "COMT1", "ULTAGGIORNAMENTO", QDate(2024, 3, 5)}),
    [](const auto& info) { return std::string(info.param.nome); });

// DATAVAR carries the latest date met so far, so it depends on the order of the rows, while
// ULTAGGIORNAMENTO keeps the row's own date. The dates go 3 March, back to 1 February, then on to
// 5 April to tell the two apart.
TEST_F(MariniPandolfi, Mp1DataDellaListaLaPiuRecenteFinoAllaRiga) {
  const orv::EsitoCaricamento e =
      carica(F1, listino(F1, {mp1("ABC", "A", "100000", "000100", QDate(2024, 3, 3)),
                              mp1("ABC", "B", "100000", "000100", QDate(2024, 2, 1)),
                              mp1("ABC", "C", "100000", "000100", QDate(2024, 4, 5))}),
             "COMET");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(e.righeScritte, 3);  // the heading is not an article
  EXPECT_EQ(valore("COMET", "ABCA", "DATAVAR").toDate(), QDate(2024, 3, 3));
  // Row B is dated 1 February but keeps 3 March from row A: an older row does not pull the date
  // back, and the April date of row C does not reach rows already passed.
  EXPECT_EQ(valore("COMET", "ABCB", "DATAVAR").toDate(), QDate(2024, 3, 3));
  EXPECT_EQ(valore("COMET", "ABCB", "ULTAGGIORNAMENTO").toDate(), QDate(2024, 2, 1));
  EXPECT_EQ(valore("COMET", "ABCC", "DATADECOR").toDate(), QDate(2024, 4, 5));
  // The catalogue entry ends up with the latest date of the whole list, 5 April, and with the
  // maker name from the brand file in capitals.
  EXPECT_EQ(catalogo("COMET").toStdString(), "ABC|COMET SRL|FILE|MOLVRADE.EXE|2024-04-05|ICO");
}

// Two different rules in one file: a '#' drops just its own row, while a blank row ends the
// reading.
TEST_F(MariniPandolfi, CancellettoSaltaERigaVuotaFerma) {
  for (int codice : {F10, F12, F17}) {
    const QByteArray buona = codice == F17 ? mp4("COM", "A", "100000") : mp2("COM", "A", "1,00");
    const QByteArray altra = codice == F17 ? mp4("COM", "C", "100000") : mp2("COM", "C", "1,00");
    QByteArray saltata = codice == F17 ? mp4("COM", "B", "100000") : mp2("COM", "B", "1,00");
    // The mark goes in the tenth byte, the same position for the three formats.
    saltata[9] = '#';
    // The order carries the test: the marked row stands before the blank one and a good row after
    // it. The blank row is made of spaces, so it is not an empty line.
    const orv::EsitoCaricamento e = carica(codice, listino(codice, {buona, saltata, "   ", altra}), "COMET");
    ASSERT_TRUE(e.ok) << codice << e.messaggio.toStdString();
    // One row means both rules held. Had the blank row only been skipped, COMC would be there too
    // and the count would be 2.
    EXPECT_EQ(tutte("COMET"), 1) << codice;
    EXPECT_TRUE(valore("COMET", "COMA", "CODICE").isValid()) << codice;
  }
}

// A second format 17 load merges into the group: A goes from 1.00 to 3.00, B is absent from the
// new file and stays at 2.00, and C is added, which makes 3 rows. Format 12 behaves the other way
// and replaces the group.
TEST_F(MariniPandolfi, Mp4AggiornaEConservaGliAltri) {
  ASSERT_TRUE(carica(F17, listino(F17, {mp4("COM", "A", "100000"), mp4("COM", "B", "200000")}), "COMET").ok);
  const orv::EsitoCaricamento e = carica(F17, listino(F17, {mp4("COM", "A", "300000"), mp4("COM", "C", "400000")}), "COMET");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte("COMET"), 3);
  EXPECT_DOUBLE_EQ(valore("COMET", "COMA", "PRZPUBBLICO").toDouble(), 3.0);
  EXPECT_DOUBLE_EQ(valore("COMET", "COMB", "PRZPUBBLICO").toDouble(), 2.0);
}

TEST_F(MariniPandolfi, SostituisceIlGruppoEILottoAlmenoUno) {
  ASSERT_TRUE(carica(F12, listino(F12, {mp2("COM", "OLD", "1,00")}), "COMET").ok);
  const QString f = listino(F12, {mp2("COM", "NEW", "1,00")});
  // The reader is built directly, outside the loader, because the batch size is asked of the
  // reader itself. It is opened first, so that the size is worked out on the actual file.
  orv::ImportaListinoMP2 lettore(contesto(f, "COMET"), true);
  ASSERT_TRUE(lettore.Apri()) << lettore.Errore().toStdString();
  // A list of one row is the smallest case and must still give a batch of 1, not 0.
  EXPECT_EQ(lettore.Lotto(), 1);
  ASSERT_TRUE(carica(F12, f, "COMET").ok);
  // The count alone could also mean that the new row was refused; together with the missing COMOLD
  // it shows that the old row was replaced.
  EXPECT_EQ(tutte("COMET"), 1);
  EXPECT_FALSE(valore("COMET", "COMOLD", "CODICE").isValid());
}

// A broken or missing file: refused before any table, the group as it was.
struct CasoGuastoMP {
  const char* nome;
  int codice;
  // A function and not a ready path: the parameters are created when the tests are registered,
  // before any fixture exists, and the files need a live one to be written.
  std::function<QString(MariniPandolfi&)> file;
  // Compared in full, line number included. The accented letter is matched as UTF-8, which is what
  // toStdString gives, so this source must stay in UTF-8.
  const char* messaggio;
};
// Prints the case name, as for CasoMP.
void PrintTo(const CasoGuastoMP& c, std::ostream* os) { *os << c.nome; }
class GuastiMP : public MariniPandolfi, public ::testing::WithParamInterface<CasoGuastoMP> {};

// Loads a good list, takes the catalogue entry as it stands, tries the broken file and checks that
// rows and entry did not change.
TEST_P(GuastiMP, NienteScrittoEIlMotivo) {
  const CasoGuastoMP& c = GetParam();
  // The starting row is loaded with format 17 whatever format the case uses. Without it the group
  // would be empty and a load that wiped it before failing would go unnoticed.
  ASSERT_TRUE(carica(F17, listino(F17, {mp4("COM", "OLD", "100000")}), "COMET").ok);
  const QString prima = catalogo("COMET");
  const orv::EsitoCaricamento e = carica(c.codice, c.file(*this), "COMET");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.messaggio.toStdString(), c.messaggio);
  EXPECT_EQ(tutte("COMET"), 1);
  // Needed beside the count, since one row could also be a new one that had taken the place of the
  // old.
  EXPECT_TRUE(valore("COMET", "COMOLD", "CODICE").isValid());
  EXPECT_EQ(catalogo("COMET"), prima);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, GuastiMP,
    ::testing::Values(
        CasoGuastoMP{"PartiMancante", F12, [](MariniPandolfi& t) { return t.file({"x"}, "ALTRO.TXT"); },
                     "File del listino non trovato."},
        CasoGuastoMP{"ZipSenzaListinoMP", F1, [](MariniPandolfi& t) { return t.zip({{"ALTRO.TXT", "x\r\n"}}, "COMET.ZIP"); },
                     "File del listino non trovato."},
        CasoGuastoMP{"ZipSenzaIno", F10, [](MariniPandolfi& t) { return t.zip({{"LISTA.TXT", "x\r\n"}}, "COMET10.ZIP"); },
                     "File del listino non trovato."},
        CasoGuastoMP{"Mp1PrezzoNonNumero", F1,
                     [](MariniPandolfi& t) { return t.listino(F1, {mp1("ABC", "A"), conCampo(mp1("ABC", "B"), 109, "12x45678901")}); },
                     "Riga 3 del file LISTINOMP.TXT: il prezzo di listino non è un numero"},
        CasoGuastoMP{"Mp1PezziNonNumero", F1,
                     [](MariniPandolfi& t) { return t.listino(F1, {conCampo(mp1("ABC", "B"), 120, "1,5   ")}); },
                     "Riga 2 del file LISTINOMP.TXT: il numero di pezzi non è un numero intero"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
