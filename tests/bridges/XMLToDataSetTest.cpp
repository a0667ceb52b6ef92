// The reader of the accounting bridge's dataset XML: types, the number and date rules, CDATA
// values, and the errors that leave the target table as it was.
#include <gtest/gtest.h>

#include "core/bindings/XMLToDataSet.h"
#include "platform/dataset/MemTable.h"
#include "tests/bridges/SupportoPonti.h"

namespace orv::test {
namespace {

// The count of fielddefs is fixed at 9 whatever `campi` holds, so these tests also show that the
// reader does not rely on it. `quante` takes the marker left over by the first arg(), so the two
// texts must not contain a percent sign followed by a digit.
QString dataset(const QString& campi, const QString& righe, int quante = 1) {
  return QStringLiteral(
             "<DLL_KQ><SQL><fielddefs count=\"9\">%1</fielddefs>"
             "<recorddata count=\"%3\">%2</recorddata></SQL></DLL_KQ>")
      .arg(campi, righe)
      .arg(quante);
}

// The value travels as Base64 and the size counts the decoded bytes. It is passed separately from
// the bytes so that a test can state a wrong one.
QString cdata(const QByteArray& byte, int dimensione) {
  return QStringLiteral("<v name=\"T\" size=\"%1\"><![CDATA[%2]]></v>")
      .arg(dimensione)
      .arg(QString::fromLatin1(byte.toBase64()));
}

struct CasoNumero {
  const char* testo;
  double atteso;
};

class RegolaNumero : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(RegolaNumero, Legge) {
  const auto v = NumeroDaTestoXML(QString::fromUtf8(GetParam().testo));
  // Stops before the value is dereferenced, which would be undefined on an empty optional.
  ASSERT_TRUE(v.has_value()) << GetParam().testo;
  EXPECT_DOUBLE_EQ(*v, GetParam().atteso);
}

// With both separators present the last one is the decimal mark: 8.765,25 and 8,765.25 are the
// same number. A single separator is decimal, a repeated one separates thousands, as in 1.234.567.
// Outer blanks are dropped and a blank text is 0.
INSTANTIATE_TEST_SUITE_P(
    Casi, RegolaNumero,
    ::testing::Values(CasoNumero{"8.765,25", 8765.25}, CasoNumero{"8765,25", 8765.25},
                      CasoNumero{"8765.25", 8765.25}, CasoNumero{"8,765.25", 8765.25},
                      CasoNumero{" 1.234.567 ", 1234567}, CasoNumero{"-0,5", -0.5},
                      CasoNumero{"", 0}, CasoNumero{"  ", 0}));

TEST(RegolaNumero, UnTestoNonNumericoNonSiLegge) {
  // "inf" matters because common number parsers accept it, and "12a" because a parser that stops
  // at the first bad character would read 12.
  for (const char* t : {"abc", "12a", "inf", "1,2,3.4.5x"}) EXPECT_FALSE(NumeroDaTestoXML(t)) << t;
}

struct CasoData {
  const char* testo;
  QDateTime attesa;  // invalid: not readable
};

class RegolaData : public ::testing::TestWithParam<CasoData> {};

TEST_P(RegolaData, Legge) {
  const auto v = DataOraDaTestoXML(QString::fromUtf8(GetParam().testo));
  // An invalid expected date stands for "must be refused", so one table of cases covers both
  // outcomes.
  if (!GetParam().attesa.isValid()) {
    EXPECT_FALSE(v.has_value()) << GetParam().testo;
    return;
  }
  ASSERT_TRUE(v.has_value()) << GetParam().testo;
  EXPECT_EQ(*v, GetParam().attesa);
}

// A missing time is midnight and missing seconds are 0; a third colon introduces milliseconds, so
// :250 is 250 ms. The refused cases are another order of day and year, a day that does not exist
// and an hour beyond 23.
INSTANTIATE_TEST_SUITE_P(
    Casi, RegolaData,
    ::testing::Values(
        CasoData{"2021-03-15 10:20:30", QDateTime(QDate(2021, 3, 15), QTime(10, 20, 30))},
        CasoData{"2021-03-15", QDateTime(QDate(2021, 3, 15), QTime(0, 0))},
        CasoData{"2021-03-15 10:20:30:250", QDateTime(QDate(2021, 3, 15), QTime(10, 20, 30, 250))},
        CasoData{"2021-03-15T10:20", QDateTime(QDate(2021, 3, 15), QTime(10, 20))},
        CasoData{"15/03/2021", QDateTime()}, CasoData{"2021-02-30", QDateTime()},
        CasoData{"2021-03-15 25:00:00", QDateTime()}));

class LetturaDataSet : public ::testing::Test {
 protected:
  MemTable t;
  // A table with a row, to see that a failed reading leaves it alone.
  void SetUp() override {
    t.AggiungiCampo("VECCHIO", TipoDato::Testo, 10);
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.AggiungiRighe({{QStringLiteral("resta")}}));
  }
  // Checks field, name, row count and value together, since a reader that failed halfway could
  // have changed any one of them and left the others.
  void intatta() {
    ASSERT_EQ(t.FieldCount(), 1);
    EXPECT_EQ(t.Field(0).Nome, QStringLiteral("VECCHIO"));
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.ValoreRiga(0, 0), QVariant(QStringLiteral("resta")));
  }
  // Gives the message of a refused document, or an empty string when the reading succeeds. Other
  // exception types are not caught and fail the test by themselves. The structure flag is true, so
  // a successful reading would replace the fields of the table.
  QString errore(const QString& xml) {
    try {
      XMLToDataSet(xml, QStringLiteral("SQL"), true, t);
    } catch (const ErroreXMLToDataSet& e) {
      return e.testo();
    }
    return QString();
  }
};

TEST_F(LetturaDataSet, TipiRegoleEValoriCData) {
  const QString xml = dataset(
      "<f name=\"A\" datatype=\"float\"/><f name=\"D\" datatype=\"datetime\"/>"
      "<f name=\"G\" datatype=\"date\"/><f name=\"T\" datatype=\"memo\"/>"
      "<f name=\"N\" datatype=\"integer\"/><f name=\"S\" datatype=\"string\" fieldsize=\"30\" "
      "readonly=\"true\" displaylabel=\"Descrizione\"/><f name=\"X\" datatype=\"adt\"/>"
      "<f name=\"Z\" datatype=\"boh\"/>",
      "<r><v name=\"A\" value=\"8.765,25\"/><v name=\"D\" value=\"2021-03-15 10:20:30\"/>"
      "<v name=\"G\" value=\"2021-03-15\"/>" +
          cdata("riga 1\nriga \"2\"", 15) +
          "<v name=\"N\" value=\"42\"/><v name=\"S\" value=\"a &amp;quot;b&amp;quot;\"/></r>"
          "<r><v name=\"A\" value=\"\"/><v name=\"N\" size=\"-1\"><![CDATA[]]></v>"
          "<v name=\"T\" size=\"0\"><![CDATA[]]></v></r>",
      2);
  const QVector<DefinizioneCampoXML> campi = XMLToDataSet(xml, QStringLiteral("SQL"), true, t);
  // The definitions returned are eight, one for each element, but the table gets six fields: "adt"
  // and the unrecognised "boh" are described without being created.
  ASSERT_EQ(campi.size(), 8);
  EXPECT_FALSE(campi[6].creaCampo);
  EXPECT_EQ(campi[7].tipo, QStringLiteral("unknown"));
  EXPECT_TRUE(campi[5].solaLettura);
  EXPECT_EQ(campi[5].etichetta, QStringLiteral("Descrizione"));
  ASSERT_EQ(t.FieldCount(), 6);
  ASSERT_EQ(t.RecordCount(), 2);
  t.First();
  EXPECT_DOUBLE_EQ(t.Value("A").toDouble(), 8765.25);
  EXPECT_EQ(t.Value("D").toDateTime(), QDateTime(QDate(2021, 3, 15), QTime(10, 20, 30)));
  EXPECT_EQ(t.Value("G").toDate(), QDate(2021, 3, 15));
  EXPECT_EQ(t.Value("T").toString(), QStringLiteral("riga 1\nriga \"2\""));
  EXPECT_EQ(t.Value("N").toInt(), 42);
  // The quotes are escaped twice in the document: the XML parser turns &amp;quot; into &quot; and
  // the reader then turns that into a quote.
  EXPECT_EQ(t.Value("S").toString(), QStringLiteral("a \"b\""));
  t.Next();
  // Three kinds of empty value: an empty number is 0, size -1 is null, and size 0 is an empty
  // string that is not null.
  EXPECT_DOUBLE_EQ(t.Value("A").toDouble(), 0.0);
  EXPECT_TRUE(t.Value("N").isNull());
  EXPECT_EQ(t.Value("T").toString(), QString());
  EXPECT_FALSE(t.Value("T").isNull());
}

// The read-only mark of the XML stays in the definitions returned and does not lock the memory
// table, so the row can be edited and posted.
TEST_F(LetturaDataSet, LeRigheLetteSiModificano) {
  XMLToDataSet(dataset("<f name=\"S\" datatype=\"string\" readonly=\"true\"/>",
                       "<r><v name=\"S\" value=\"x\"/></r>"),
               QStringLiteral("SQL"), true, t);
  ASSERT_TRUE(t.First());
  ASSERT_TRUE(t.Edit());
  ASSERT_TRUE(t.SetValue("S", QStringLiteral("y")));
  ASSERT_TRUE(t.Post());
  EXPECT_EQ(t.Value("S").toString(), QStringLiteral("y"));
}

// With the structure flag false the existing fields stay. "vecchio" finds VECCHIO regardless of
// case, ALTRO has no field and is dropped without an error, and the new row takes the place of the
// old one.
TEST_F(LetturaDataSet, SenzaStrutturaRiempieICampiDellaTabellaPerNome) {
  XMLToDataSet(
      dataset("<f name=\"ALTRO\" datatype=\"string\"/><f name=\"vecchio\" datatype=\"string\"/>",
              "<r><v name=\"ALTRO\" value=\"no\"/><v name=\"vecchio\" value=\"nuovo\"/></r>"),
      QStringLiteral("SQL"), false, t);
  ASSERT_EQ(t.FieldCount(), 1);
  ASSERT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.ValoreRiga(0, 0), QVariant(QStringLiteral("nuovo")));
}

struct CasoErrore {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits.
  const char* nome;
  QString xml;
  QString atteso;  // the message, or its beginning
};

// The parameter comes through WithParamInterface because LetturaDataSet already derives from Test;
// TestWithParam would bring in that base a second time.
class ErroriDataSet : public LetturaDataSet, public ::testing::WithParamInterface<CasoErrore> {};

TEST_P(ErroriDataSet, FermanoLaLetturaESenzaToccareLaTabella) {
  // Only the beginning of the message is compared, which leaves room for details after it.
  EXPECT_TRUE(errore(GetParam().xml).startsWith(GetParam().atteso))
      << errore(GetParam().xml).toStdString();
  intatta();
}

// The first case declares 5 bytes but carries 4. The others cover a value with neither text nor
// size, unreadable numbers and dates, a value for an undefined field, a missing dataset element
// and broken XML. Several fail only inside a row, after valid field definitions, so the table must
// not be touched until the rows have been read.
INSTANTIATE_TEST_SUITE_P(
    Casi, ErroriDataSet,
    ::testing::Values(CasoErrore{"CDataCorto",
                                 dataset("<f name=\"T\" datatype=\"string\"/>",
                                         "<r>" + cdata("abcd", 5) + "</r>"),
                                 "Dimensione CDATA non corretta"},
                      CasoErrore{
                          "SenzaValoreNeDimensione",
                          dataset("<f name=\"T\" datatype=\"string\"/>", "<r><v name=\"T\"/></r>"),
                          "Parametri non corretti"},
                      CasoErrore{"NumeroDiLettere",
                                 dataset("<f name=\"PREZZO\" datatype=\"float\"/>",
                                         "<r><v name=\"PREZZO\" value=\"abc\"/></r>"),
                                 "Valore numerico non valido nel campo \"PREZZO\""},
                      CasoErrore{"DataIllegibile",
                                 dataset("<f name=\"D\" datatype=\"date\"/>",
                                         "<r><v name=\"D\" value=\"15/03/2021\"/></r>"),
                                 "Data non valida nel campo \"D\""},
                      CasoErrore{"CampoNonDefinito",
                                 dataset("<f name=\"A\" datatype=\"string\"/>",
                                         "<r><v name=\"B\" value=\"x\"/></r>"),
                                 "Campo \"B\" non definito"},
                      CasoErrore{"ElementoMancante", QStringLiteral("<DLL_KQ><Altro/></DLL_KQ>"),
                                 "Elemento \"SQL\" non trovato"},
                      CasoErrore{"XmlRotto", QStringLiteral("<DLL_KQ><SQL><fielddefs>"),
                                 "Risposta XML non leggibile"}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace orv::test
