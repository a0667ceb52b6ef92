// The wholesalers' text readers on lines typed column by column from each format's layout table
// (tests/importer/data/), not written by the layouts under test: every field of a line read back
// from the row the loader stored. Every field ends on a character that is not blank and is
// followed by one that is not blank either (unread columns hold '#'; where one field cannot do
// both, a second line holds it the other way round), so that a field whose start or width is off
// by one column stores another value, or no row.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "importer/ImportaAngaisa.h"
#include "importer/ImportaCambielli.h"
#include "importer/ImportaElettroVeneta.h"
#include "importer/ImportaGrossistiTesto.h"
#include "importer/ImportaMarchiol.h"
#include "tests/importer/LettoriGrossisti.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::test::EseguiSql;

// One stored column and its value; a text is compared trimmed, a number within a millionth.
struct Colonna {
  // Handed to valore unchanged, so it has to be the exact name of a column in the group's tables.
  const char* nome;
  // The type held here picks the comparison made in the test: an int or a double is compared as a
  // number, a QDate as a date, and what remains as text. A quantity is therefore written 12 and
  // not "12", and a text carries no outer blanks, because only the stored side is trimmed.
  QVariant atteso;
};
// A row of the group by its SIGLACODICE; with no columns, a line that must store no row.
struct RigaAttesa {
  // In these cases the key is SIGLA followed directly by CODICE: AB12 and CU-22X1-CURVA90 give
  // AB12CU-22X1-CURVA90. If either of the two is read one column off, the key changes too, and the
  // failure shows up as a missing row rather than as a wrong value.
  const char* siglacodice;
  // Columns left out are not compared, which lets a second line list just what it adds, such as
  // its barcode and price. Emptying the list does not relax the check: it turns the row into one
  // that must be absent.
  QList<Colonna> colonne;
};
using Tracciato = const orv::TracciatoFisso& (*)();

// One input file with the reader it goes through and what must come out. The test body is shared,
// so a difference between formats belongs in these fields; the two exceptions are the branches on
// formato, for Cambielli's archive and Marchiol's maker.
struct CasoLetterale {
  // Becomes the suffix of the test's name through the lambda that closes the instantiation, so it
  // must be unique and made of letters and digits: GoogleTest refuses blanks, dashes and
  // duplicates.
  const char* nome;
  // Selects the reader in carica, and in the test decides how the input is prepared before
  // loading.
  int formato;
  const char* file;  // in tests/importer/data
  // Prefix of the tables that receive the rows, one for each letter, as in SONEPAR_ plus the
  // letter. codici joins it into SQL text, so it must be a plain identifier.
  const char* gruppo;
  // Kept as functions, so that a layout is asked for when its case runs and not while the list of
  // cases is being built. The two Angaisa formats name two each, because the header record that
  // supplies the date and currency has a layout separate from the article's.
  QList<Tracciato> tracciati;
  // The number of rows the loader reports as written, which is not the length of righe: AngaisaAN7
  // lists three keys but expects 1, since two of them must have stored nothing.
  int scritte;
  QList<RigaAttesa> righe;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoLetterale. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const CasoLetterale& c, std::ostream* os) { *os << c.nome; }

// The database module dm, the working folder lavoro and the helpers zip, carica and valore come
// from the base fixture. The parameter is added through WithParamInterface because the base is
// already a fixture; TestWithParam would bring in a second testing::Test.
class RigheLetterali : public orv::test::LettoriGrossisti,
                       public ::testing::WithParamInterface<CasoLetterale> {
 protected:
  // The SIGLACODICE of every row of the group, to tell what a line that stored no row gave.
  QStringList codici(const QString& gruppo) {
    QStringList tutti;
    // A group's rows are spread over one table per letter, so listing them takes one query for
    // each; the result comes out grouped by letter, with no order set inside a table.
    for (const QString& l : orv::listino::Lettere()) {
      QSqlQuery q(dm.Connessione());
      // A table name cannot be a bound parameter, hence the concatenation. The check is EXPECT
      // because ASSERT needs a function returning void; after a failed query next() returns false
      // and the loop moves on to the following letter.
      EXPECT_TRUE(q.exec("select SIGLACODICE from " + gruppo + "_" + l));
      while (q.next()) tutti << q.value(0).toString();
    }
    return tutti;
  }
};

// Checks the layouts, prepares the input the way the format expects it, loads it once and then
// compares the stored rows with the expected ones. Steps that later ones depend on use ASSERT and
// end the case; the comparisons use EXPECT, so a single run reports all the columns that are off,
// which helps to tell a shifted field from an isolated one.
TEST_P(RigheLetterali, OgniCampoAlSuoPosto) {
  const CasoLetterale& c = GetParam();
  // A field past the record's end or over its neighbour is a wrong layout too.
  for (const Tracciato t : c.tracciati) EXPECT_TRUE(t().valido()) << t().errore().toStdString();

  // Opened here for both branches below: Cambielli reads its bytes into an archive, the others
  // copy the file.
  QFile dati(orv::test::datiTest(c.file));
  ASSERT_TRUE(dati.open(QIODevice::ReadOnly)) << dati.fileName().toStdString();
  QString percorso;
  // This reader is given a zip, so the text is packed as the single entry LISTINO01.TXT and the
  // path passed on is that of the archive.
  if (c.formato == orv::formato::Cambielli) {
    percorso = zip({{"LISTINO01.TXT", dati.readAll()}}, "LISTINOCA.ZIP");  // as it arrives
  } else {
    // The loader works on a copy in the working folder, which keeps the test data out of its
    // reach. The name is preserved, extension included, so that it receives Listino.an6 or
    // LISELE.TXT as written in the case.
    percorso = QDir(lavoro.filePath("in")).filePath(c.file);
    // QFile::copy closes the source before copying, so the earlier open does no harm. It neither
    // creates the folder nor overwrites a file: "in" must already exist and hold nothing of that
    // name.
    ASSERT_TRUE(dati.copy(percorso));
  }
  // Has to come before the load, because the first line's PRODUTTORE is expected as QUADRIVOLT
  // SRL, a name found nowhere but in this row. The second line's brand, ZQW, gets no name here and
  // is expected back as the maker itself. Matching on SIGLA lets the statement run again without
  // adding a duplicate.
  if (c.formato == orv::formato::Marchiol)  // the maker of the first line's Metel brand
    EseguiSql(dm.Connessione(),
              "update or insert into AZIENDEMETEL (SIGLA, RAGSOC) values ('QXV', 'QUADRIVOLT SRL') "
              "matching (SIGLA)");
  const orv::EsitoCaricamento e = carica(c.formato, percorso, c.gruppo);
  // Fatal, since after a failed load each comparison below would fail as well and bury the
  // loader's own message.
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // Catches what the loop over righe cannot see, such as an extra row stored under a key that no
  // case names. It is not fatal, so the rows are still compared when the count is wrong.
  EXPECT_EQ(e.righeScritte, c.scritte);

  for (const RigaAttesa& r : c.righe) {
    // Adds the key to each failure reported inside this iteration; the messages below give the
    // column name alone, and two rows can share it.
    SCOPED_TRACE(r.siglacodice);
    if (r.colonne.isEmpty()) {
      // An invalid QVariant is how valore tells that no row has this key. SIGLACODICE is the
      // column asked for because it is the key itself, filled in whenever the row exists.
      EXPECT_FALSE(valore(c.gruppo, r.siglacodice, "SIGLACODICE").isValid());
      continue;
    }
    // Stops the case at the first missing row. The message lists the keys the group does hold, and
    // a key cut short or shifted there usually points to the field at fault; codici is queried on
    // failure only, because GoogleTest does not evaluate the streamed text when the assertion
    // holds.
    ASSERT_TRUE(valore(c.gruppo, r.siglacodice, "SIGLACODICE").isValid())
        << "nessuna riga; il gruppo ha " << codici(c.gruppo).join(", ").toStdString();
    for (const Colonna& col : r.colonne) {
      // Each column is fetched by a call of its own, using the same key that was just found to
      // exist.
      const QVariant v = valore(c.gruppo, r.siglacodice, col.nome);
      // The tolerance is tight enough to see rounding. ElettroVeneta's 120.25 less 10.75, 15.25,
      // 12.15 and 11.05 per cent is 71.0756328, and the expected 71.07563 is 0.0000028 away, so a
      // net price stored without rounding to five decimals would fail. In the text branch an
      // expected "" is met by NULL as well as by an empty text, as for Fabbi's EAN.
      if (col.atteso.typeId() == QMetaType::Double || col.atteso.typeId() == QMetaType::Int)
        EXPECT_NEAR(v.toDouble(), col.atteso.toDouble(), 1e-6) << col.nome;
      else if (col.atteso.typeId() == QMetaType::QDate)
        EXPECT_EQ(v.toDate().toString(Qt::ISODate).toStdString(),
                  col.atteso.toDate().toString(Qt::ISODate).toStdString())
            << col.nome;
      else
        EXPECT_EQ(v.toString().trimmed().toStdString(), col.atteso.toString().toStdString()) << col.nome;
    }
  }
}

// Three different days, so that a date taken from the wrong source shows. Cambielli expects kOggi;
// ElettroVeneta, Sonepar and Fabbi expect kDecorrenza; the Angaisa formats, Lelettrica and
// Marchiol expect kDataListino, which is read from their own records. Changing kDataListino means
// changing the data files with it.
const QDate kDecorrenza(2024, 3, 1), kOggi(2024, 3, 5), kDataListino(2023, 11, 28);

// The column numbers beside the values start from 1 and include both ends. Prices are brought to
// the stored quantity. Marchiol's first line has 12.5 for 5 pieces, which is 25 for 10, and a net
// 20 for 10, hence SC1 20. AngaisaAN6's first line has 10 divided by 2.50, which is 4; its second
// has 1.2345 for 50 pieces, 0.02469 each, which the quantity below one then lowers to 0.01235.
// AngaisaAN7 multiplies instead: 123.45 by 0.5 is 61.725.
INSTANTIATE_TEST_SUITE_P(
    Formati, RigheLetterali,
    ::testing::Values(
        // Text kept in its case; prices in whole units and hundredths; SIGLA from the maker's name.
        CasoLetterale{"Cambielli", orv::formato::Cambielli, "Cambielli.txt", "CAMBIELLI",
                      {&orv::ImportaCambielli::Tracciato}, 1,
                      {{"AB12CU-22X1-CURVA90",
                        {{"COD_FAMSCO", "F7"},                                          // 1-2
                         {"FAMSCO", "Curve e raccordi in rame a saldare FF-MF"},        // 3-42
                         {"CODICE", "CU-22X1-CURVA90"},                                 // 43-57
                         {"UM", "PZ"},                                                  // 176-177
                         {"PRZNETTOBASE", 9.6},                                         // 178-194, 196-197
                         {"SIGLA", "AB12"},                                             // 242-246
                         {"PRODUTTORE", "AB-12 Valvole e Raccordi Italia SpA"},         // 242-276
                         {"DESCRIZIONE", "Curva 90 gradi in rame FF 22mm a saldare"},   // 277-316
                         {"PRZPUBBLICO", 12.8},                                         // 317-333, 335-336
                         {"SC1", 25.0},
                         {"CATEGORIE_MERC", "Raccorderia per impianti idrici"},         // 340-379
                         {"COD_FAMSTAT", "R22"},                                        // 380-382
                         {"FAMSTAT", "Raccordi in rame per impianti idraulici."},       // 383-422
                         {"STATO", "A"},                                                // 424
                         {"CODICE2", "W004711"},                                        // 425-431
                         {"NPEZZI", 1},
                         {"ULTAGGIORNAMENTO", kOggi}}}}},
        // Decimal commas; the second line's list price is 0, so its net price takes its place.
        CasoLetterale{"ElettroVeneta", orv::formato::ElettroVeneta, "ElettroVeneta.txt", "ELETTROVENETA",
                      {&orv::ImportaElettroVeneta::Tracciato}, 2,
                      {{"VELTAVL-14653.01-BIAN",
                        {{"DESCRIZIONE", "PLACCA 3 MODULI TECNOPOLIMERO BIANCO LUCIDO"},  // 14-58
                         {"CODICE", "VL-14653.01-BIAN"},                                  // 59-74
                         {"SIGLA", "VELTA"},                                              // 84-88
                         {"UM", "PZ"},                                                    // 90-91
                         {"PRZPUBBLICO", 120.25},                                         // 107-121
                         {"SC1", 10.75},                                                  // 122-126
                         {"SC2", 15.25},                                                   // 127-131
                         {"SC3", 12.15},                                                   // 132-136
                         {"SC4", 11.05},                                                   // 137-141
                         {"SCACC", 40.8934446610937},
                         {"PRZNETTOBASE", 71.07563},
                         {"EAN", "8012345678905"},                                        // 157-169
                         {"CODICE2", "EV-0099887766"},                                    // 172-190
                         {"PRODUTTORE", "VELTA ELETTROTECNICHE SPA"},                     // 191-215
                         {"NPEZZI", 12},                                                  // 243-247
                         {"ULTAGGIORNAMENTO", kDecorrenza}}},
                       {"VELTAVL-14001.16-GRIG",
                        {{"UM", "NR"},
                         {"PRZPUBBLICO", 12.55},                                          // 142-156
                         {"SC1", 0.0}, {"SC2", 0.0}, {"SC3", 0.0}, {"SC4", 0.0},
                         {"PRZNETTOBASE", 12.55},
                         {"EAN", "8012345678912"},
                         {"NPEZZI", 1}}}}},
        // The header's date and currency; four implied decimals; the second line's quantity below
        // one scales its price, and its price basis is blank (the state letter follows it).
        CasoLetterale{"AngaisaAN6", orv::formato::Angaisa, "Listino.an6", "SULVANE_XQ5",
                      {&orv::ImportaAngaisa::TracciatoTestata, &orv::ImportaAngaisa::Tracciato}, 2,
                      {{"IDRNVS-2000-DN20-PN",
                        {{"SIGLA", "IDRN"},                                               // 2-5
                         {"PRODUTTORE", "IDRAULICA NORD VALVOLE E RACCORDI S"},           // 14-48
                         {"EAN", "8023456789012"},                                        // 61-73
                         {"CODICE", "VS-2000-DN20-PN"},                                   // 74-88
                         {"CODICE2", "IDRNVS-2000-DN20-PN"},
                         {"DESCRIZIONE", "VALVOLA A SFERA A PASSAGGIO TOTALE DN 20 PN 16 IN OTTONE "
                                         "NICHELATO CON LEVA ROSSA E FILETTI FEMMINA."},  // 89-188
                         {"COD_FAMSTAT", "IDR-VALVOLE-SFERA1"},                           // 189-206
                         {"FAMSTAT", "IDR-VALVOLE-SFERA1"},
                         {"CATEGORIE_MERC", "IDR-VALVOLE-SFERA1"},
                         {"UM", "PZ"},                                                    // 209-211
                         {"PRZPUBBLICO", 4.0},  // 225-239: 10, by 215-224 (2,50) as 322 asks
                         {"PRZNETTOBASE", 4.0},
                         {"NPEZZI", 3},                                                   // 250-256
                         {"COD_FAMSCO", "SC-VALV-2023"},                                  // 300-311
                         {"FAMSCO", "SC-VALV-2023"},
                         {"VALUTA", "EUR"},                                               // 164-172
                         {"ULTAGGIORNAMENTO", kDataListino}}},                            // 106-113
                       {"IDRNVS-2000-DN25-PN",
                        {{"EAN", "8023456789029"},
                         {"PRZPUBBLICO", 0.01235},  // 1,2345 for 50 pieces
                         {"NPEZZI", 50},
                         {"DATADECOR", kDataListino}}}}},
        // The article sold by its own unit; the two package records are not loaded.
        CasoLetterale{"AngaisaAN7", orv::formato::AngaisaAN7, "Listino.an7", "SULVANE_XQ5E",
                      {&orv::ImportaAngaisaAN7::TracciatoTestata, &orv::ImportaAngaisaAN7::Tracciato}, 1,
                      {{"CALK-2024-CALDAIA",
                        {{"CODICE2", "P001K-2024-CALDAIA"},                               // 2-5
                         {"SIGLA", "CAL"},                                                // 34-36
                         {"CODICE", "K-2024-CALDAIA"},                                    // 37-86
                         {"EAN", "8034567890123"},                                        // 87-99
                         {"DESCRIZIONE", "CALDAIA MURALE A CONDENSAZIONE 24 KW A METANO CON KIT "
                                         "SCARICO FUMI COASSIALE E SONDA ESTERNA INCLUSA"},  // 500-599
                         {"UM", "SET"},                                                   // 800-805
                         {"NPEZZI", 12},                                                  // 806-815
                         {"PRZPUBBLICO", 61.725},  // 826-840 (123,45) by 850-856 (0,5)
                         {"COD_FAMSTAT", "CAL-MUR-CONDENS-24"},                           // 1017-1034
                         {"FAMSTAT", "CAL-MUR-CONDENS-24 CALDAIE MURALI A CONDENSAZIONE."},  // 1017-1066
                         {"CATEGORIE_MERC", "CAL-MUR-CONDENS-24 CALDAIE MURALI A CONDENSAZIONE."},
                         {"COD_FAMSCO", "SC-CALDAIE-2024-A1"},                            // 1083-1100
                         {"FAMSCO", "SC-CALDAIE-2024-A1"},
                         {"PRODUTTORE", "CALDAIE SUD"},
                         {"VALUTA", "EUR"},                                               // 164-172
                         {"ULTAGGIORNAMENTO", kDataListino}}},                            // 90-97
                       {"CALK-2024-PACCO", {}},   // its unit article code (450-499) is another
                       {"CALK-2024-TUBO", {}}}},  // its article code (37-86) is another
        // Prices in hundredths; two lines for the barcode written to the left and to the right.
        CasoLetterale{"Sonepar", orv::formato::Sonepar, "Sonepar.txt", "SONEPAR",
                      {&orv::ImportaMazzi::Tracciato}, 2,
                      {{"ABBS2C-H6R-C16-0001",
                        {{"DESCRIZIONE", "INTERRUTTORE MAGNETOTERMICO 1PN 16A"},          // 16-50
                         {"PRZPUBBLICO", 456.8},                                          // 51-62
                         {"SC1", 25.0},                                                   // 64-75
                         {"PRZNETTOBASE", 342.6},
                         {"UM", "PZ"},                                                    // 76-77
                         {"NPEZZI", 10},                                                  // 78-83
                         {"COD_FAMSTAT", "STAT-MAGNETOTERM-1"},                           // 84-101
                         {"COD_FAMSCO", "SCO-MODULARI-2024A"},                            // 102-119
                         {"EAN", "8012345678936"},                                        // 120-137
                         {"SIGLA", "ABB"},                                                // 138-140
                         {"CODICE", "S2C-H6R-C16-0001"},                                  // 141-156
                         {"CODICE2", ""},
                         {"ULTAGGIORNAMENTO", kDecorrenza}}},
                       {"ABBS2C-H6R-C20-0002", {{"EAN", "8012345678950"}}}}},
        CasoLetterale{"Fabbi", orv::formato::Fabbi, "Fabbi.txt", "FABBI", {&orv::ImportaFabbi::Tracciato}, 1,
                      {{"GWSGW10101-BIANCO-16A-X",
                        {{"SIGLA", "GWS"},                                                      // 1-3
                         {"CODICE", "GW10101-BIANCO-16A-X"},                                    // 4-23
                         {"CODICE2", "GWSGW10101-BIANCO-16A-X"},
                         {"DESCRIZIONE", "PRESA BIPASSO 16A CON TERRA LATERALE SERIE CIVILE"},  // 25-74
                         {"COD_FAMSCO", "FAM-PRESE-16"},                                        // 77-88
                         {"COD_FAMSTAT", "FAM-PRESE-16"},
                         {"UM", "PZ"},                                                          // 90-92
                         {"NPEZZI", 12},                                                        // 96-99
                         {"PRZPUBBLICO", 10.48},                                                // 101-114
                         {"SC1", 25.0},                                                         // 116-129
                         {"PRZNETTOBASE", 7.86},
                         {"EAN", ""},
                         {"ULTAGGIORNAMENTO", kDecorrenza}}}}},
        // Prices with a decimal point; the list date from the line.
        CasoLetterale{"Lelettrica", orv::formato::Lelettrica, "LISELE.TXT", "LELETTRICA",
                      {&orv::ImportaLelettrica::Tracciato}, 1,
                      {{"LGRLG-4141-SCHUKO-BIANC",
                        {{"CODICE2", "LE-000123456-PRESA-SCHU"},                                // 1-23
                         {"DESCRIZIONE", "PRESA SCHUKO 16A BIANCA CON ALVEOLI PROTETTI 2P+T."},  // 24-73
                         {"CODICE", "LG-4141-SCHUKO-BIANC"},                                    // 77-96
                         {"SIGLA", "LGR"},                                                      // 97-99
                         {"PRODUTTORE", "LGR"},
                         {"COD_FAMSCO", "SCO-PRESE1"},                                          // 100-109
                         {"COD_FAMSTAT", "STA-CIVILE"},                                         // 110-119
                         {"EAN", "8012345678943"},                                              // 120-132
                         {"UM", "PZ"},                                                          // 133-134
                         {"PRZPUBBLICO", 40.04},                                                // 135-148
                         {"SC1", 25.0},                                                         // 197-210
                         {"PRZNETTOBASE", 30.03},
                         {"NPEZZI", 1},
                         {"ULTAGGIORNAMENTO", kDataListino}}}}},                                // 219-226
        // The list price of 5 pieces and the net one of 10 brought to 10; the states; the Metel
        // brand and the barcode written to the left on the first line, to the right on the second.
        CasoLetterale{"Marchiol", orv::formato::Marchiol, "Marchiol.txt", "MARCHIOL",
                      {&orv::ImportaMarchiol::Tracciato}, 2,
                      {{"BTCBT-AM5001-16A-BIANCO-01",
                        {{"CODICE2", "QXVMA0000012345678B"},                                    // 195-198, 1-16
                         {"P1STR", "EXTRA-01"},                                                 // 18-25
                         {"DESCRIZIONE", "INTERRUTTORE UNIPOLARE 16A SERIE CIVILE BIA"},        // 34-76
                         {"CODICE", "BT-AM5001-16A-BIANCO-01"},                                 // 81-103
                         {"ULTAGGIORNAMENTO", kDataListino},                                    // 105-110
                         {"PRZPUBBLICO", 25.0},   // 112-125 (12,5) for 127-132 (5 pieces)
                         {"NPEZZI", 10},          // 160-165
                         {"UM", "PZ"},                                                          // 134-135
                         {"STATO", "ESAURIM. (Z3)"},                                            // 138-139
                         {"SIGLA", "BTC"},                                                      // 141-143
                         {"SC1", 20.0},           // 145-158 (20 for 10 pieces)
                         {"PRZNETTOBASE", 20.0},
                         {"EAN", "8001234567890"},                                              // 173-193
                         {"PRODUTTORE", "QUADRIVOLT SRL"}}},
                       {"BTCBT-AM5003-16A-BIANCO-02",
                        {{"CODICE2", "ZQWMA0000012345679C"},
                         {"P1STR", "EXTRA-02"},
                         {"PRZPUBBLICO", 12.5},
                         {"NPEZZI", 1},
                         {"STATO", "ORDINABILE"},                                               // 200
                         {"SC1", 20.0},
                         {"PRZNETTOBASE", 10.0},
                         {"EAN", "8001234567883"},
                         {"PRODUTTORE", "ZQW"}}}}}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
