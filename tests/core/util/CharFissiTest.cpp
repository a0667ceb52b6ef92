/*
 * Reads one small table through several routines and checks that fixed-width text loses its
 * padding while variable-width text keeps its own blanks. The fixture creates the table in an
 * empty database. Each routine is wrapped in a function from connection and column name to a list
 * of texts, so a single parameterised test can compare them all. Further tests cover saving rows
 * back, where a padded flag would no longer equal "S", local query results and blobs.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <functional>

#include "core/util/CopiaDataSet.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/Query.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "tests/support/DatabaseVuotoTest.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;

// Firebird pads CHAR values to the column's width in bytes (CHAR(1) 'S' is "S   " under UTF8).
// Every reader must hand CHAR values back without the pad, and VARCHAR values untouched.
class CharFissi : public test::DatabaseVuotoTest {
 protected:
  void SetUp() override {
    DatabaseVuotoTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function; without this check the
    // statements below would run on a connection that may not be ready.
    if (HasFatalFailure()) return;
    // FLAG takes its CHAR type through a domain and SIGLA directly, so both ways of declaring a
    // column are read.
    ASSERT_TRUE(EseguiSQL("create domain FLAG_CHAR as char(1) default ''", db_));
    ASSERT_TRUE(EseguiSQL("create table FLAGS (ID integer not null primary key, FLAG FLAG_CHAR, "
                          "SIGLA char(3), NOTE varchar(5), CANCELLATO char(1))",
                          db_));
    ASSERT_TRUE(EseguiSQL("insert into FLAGS values (1, 'S', 'ab', 'x  ', 'N')", db_));
    // The accented letter takes two bytes in UTF-8, so a pad measured in bytes does not match one
    // counted in characters.
    ASSERT_TRUE(EseguiSQL("insert into FLAGS values (2, 'N', 'à', ' y', 'S')", db_));
    // An empty CHAR comes back as nothing but padding and must be read as an empty text. The
    // lower-case flag is there for the deletion test.
    ASSERT_TRUE(EseguiSQL("insert into FLAGS values (3, '', '', '', 's')", db_));
  }
};

using Lettore = std::function<QStringList(const QSqlDatabase&, const QString& colonna)>;

// The order by ID fixes the position of each value, because the tests compare lists element by
// element.
QString Select(const QString& colonna) {
  return "select " + colonna + " from FLAGS order by ID";
}

// One reader per routine that hands values of a database result to its caller.
struct CasoLettore {
  const char* nome;
  Lettore leggi;
  // When true, the expected list is cut to its first element.
  bool soloPrima;  // the routine gives the first row only
};
void PrintTo(const CasoLettore& c, std::ostream* os) { *os << c.nome; }

// A routine added here is checked on all three columns with no other change. Where a wrapper
// detects a failure it returns the list as it stands, still empty, which cannot equal the expected
// values and so fails the test.
const CasoLettore Lettori[] = {
    {"QueryDataSet",
     [](const QSqlDatabase& db, const QString& c) {
       QueryDataSet q(db);
       q.SetSQL(Select(c));
       QStringList out;
       if (!q.Open()) return out;
       for (q.First(); !q.Eof(); q.Next()) out << q.Value(c).toString();
       return out;
     },
     false},
    {"ListaDaSQL",
     [](const QSqlDatabase& db, const QString& c) {
       QStringList out;
       ListaDaSQL(db, Select(c), c, out);
       return out;
     },
     false},
    {"CaricaListaDaSQL",
     [](const QSqlDatabase& db, const QString& c) {
       QStringList out;
       QString corrente;
       CaricaListaDaSQL(Select(c), db, out, true, false, c, corrente);
       return out;
     },
     false},
    {"ConcatenaCampoSQL",
     [](const QSqlDatabase& db, const QString& c) {
       // Only the last row's value is empty, so every value keeps its place in the text.
       return ConcatenaCampoSQL(Select(c), c, "|", db).split('|');
     },
     false},
    {"TrasferisciQueryInDataSet",
     [](const QSqlDatabase& db, const QString& c) {
       MemTable t;
       t.AggiungiCampo(c, TipoDato::Testo, 10);
       QStringList out;
       if (!t.Open()) return out;
       // A limit of -1 copies every row, and a null progress object goes with the caption that
       // asks for no window.
       if (TrasferisciQueryInDataSet(Select(c), db, t, "FIRST", 1, 1, "NESSUNA_BARRA", nullptr,
                                     -1) != QLatin1String("OK"))
         return out;
       for (t.First(); !t.Eof(); t.Next()) out << t.Value(c).toString();
       return out;
     },
     false},
    {"LeggiValoreSQL",
     [](const QSqlDatabase& db, const QString& c) {
       int righe = 0;
       QVariant v;
       // The empty list on failure is distinct from a list holding one empty text, which would be
       // a valid reading.
       if (!LeggiValoreSQL(Select(c), 1, 1, db, c, righe, v)) return QStringList();
       return QStringList{v.toString()};
     },
     true},
    {"SelectValore",
     [](const QSqlDatabase& db, const QString& c) {
       return QStringList{SelectValore(Select(c), db).toString()};
     },
     true},
    {"TabellaDaModello",  // what the CSV and Excel exports of a query model write
     [](const QSqlDatabase& db, const QString& c) {
       QSqlQueryModel m;
       m.setQuery(Select(c), db);
       QStringList out;
       for (const QVariantList& riga : TabellaDaModello(m).righe) out << riga.value(0).toString();
       return out;
     },
     false},
    {"CampoToCSVModello",
     [](const QSqlDatabase& db, const QString& c) {
       QSqlQueryModel m;
       m.setQuery(Select(c), db);
       QStringList out;
       // rowCount gives the rows the model has fetched so far; three rows fit in its first batch,
       // so no fetchMore is needed.
       for (int r = 0; r < m.rowCount(); ++r) {
         const QString t = CampoToCSV(m, r, c);  // a quoted text
         // Drops the opening and closing quote: a quoted S has three characters and leaves S, and
         // a quoted empty text leaves an empty one.
         out << t.mid(1, t.size() - 2);
       }
       return out;
     },
     false},
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in that base a second time.
class LettoreChar : public CharFissi, public ::testing::WithParamInterface<CasoLettore> {};

TEST_P(LettoreChar, CharSenzaRiempimentoVarcharComeScritto) {
  const CasoLettore& l = GetParam();
  const struct {
    const char* colonna;
    QStringList attesi;
  } colonne[] = {
      {"FLAG", {"S", "N", ""}},
      {"SIGLA", {"ab", QString::fromUtf8("à"), ""}},
      {"NOTE", {"x  ", " y", ""}},
  };
  for (const auto& c : colonne) {
    // Adds the column's name to a failure message, since one test covers three columns.
    SCOPED_TRACE(c.colonna);
    const QStringList attesi = l.soloPrima ? c.attesi.mid(0, 1) : c.attesi;
    EXPECT_EQ(l.leggi(db_, c.colonna), attesi);
  }
}

INSTANTIATE_TEST_SUITE_P(Routine, LettoreChar, ::testing::ValuesIn(Lettori),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CharFissi, FlagLettoDalDatabaseCancellaSoloLaRigaConS) {
  // Rows loaded from the table and saved back: only the exact "S" deletes, "s" is written.
  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  t.AggiungiCampo("SIGLA", TipoDato::Testo, 3);
  t.AggiungiCampo("CANCELLATO", TipoDato::Testo, 1);
  ASSERT_TRUE(t.Open());
  // The values pass through the transfer routine first, so the flag compared at the save is what
  // that routine delivered. A padded "S" would not match and row 2 would survive.
  ASSERT_EQ(TrasferisciQueryInDataSet("select ID, SIGLA, CANCELLATO from FLAGS", db_, t, "FIRST", 1,
                                      1, "NESSUNA_BARRA", nullptr, -1),
            "OK");
  ASSERT_EQ(t.RecordCount(), 3);
  QString errore;
  ASSERT_TRUE(SalvaDataSetSuDB(t, "FLAGS", db_, {"ID"}, &errore)) << errore.toStdString();
  QStringList righe;
  QSqlQuery q(db_);
  // This query reads through the driver directly, so the padding has to be trimmed in SQL to
  // compare plain texts.
  ASSERT_TRUE(q.exec("select ID, trim(SIGLA), trim(CANCELLATO) from FLAGS order by ID"));
  while (q.next())
    righe << q.value(0).toString() + ":" + q.value(1).toString() + ":" + q.value(2).toString();
  EXPECT_EQ(righe, QStringList({"1:ab:N", "3::s"}));
}

TEST_F(CharFissi, RisultatiLocaliNonToccati) {
  // Local SQL results are not Firebird's: their trailing blanks are data.
  MemTable t;
  t.AggiungiCampo("COD", TipoDato::Testo, 5);
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(t.Append());
  t.SetValue("COD", "ab  ");
  ASSERT_TRUE(t.Post());
  QStringList lista;
  // The query runs on the in-memory table, which it names DATASET, and the two blanks after ab
  // must survive.
  ASSERT_TRUE(ListaDaSQLSuDataSet(t, "select COD from DATASET", "COD", lista));
  EXPECT_EQ(lista, QStringList({"ab  "}));
}

}  // namespace

namespace {

using namespace orv;

TEST_F(CharFissi, BlobDiTestoLettoComeMemoBinarioComeByte) {
  ASSERT_TRUE(EseguiSQL("create table NOTE_ART (ID integer, NOTE blob sub_type 1, FOTO blob sub_type 0)",
                        db_));
  // Both contents end in blanks, which shows that neither kind of blob is trimmed. Sub-type 1 is
  // Firebird's text blob and 0 its binary one.
  ASSERT_TRUE(EseguiSQL("insert into NOTE_ART values (:P0, :P1, :P2)", db_,
                        QVariantList{1, QString::fromUtf8("perché  "), QByteArray("\x01\x02 ", 3)},
                        QVariantList{TipoParametro::Intero, TipoParametro::Testo, 0}));
  QueryDataSet q(db_);
  q.SetSQL("select NOTE, FOTO from NOTE_ART");
  ASSERT_TRUE(q.Open()) << q.UltimoErrore().toStdString();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Field(0).Tipo, TipoDato::Memo);
  EXPECT_EQ(TipoCampo(q, 0), 2);
  // Checks the type held by the variant itself: toString alone would also convert a byte array and
  // hide a text blob delivered as bytes.
  EXPECT_EQ(q.Value("NOTE").metaType().id(), QMetaType::QString);
  EXPECT_EQ(q.Value("NOTE").toString(), QString::fromUtf8("perché  "));
  EXPECT_EQ(q.Field(1).Tipo, TipoDato::Blob);
  EXPECT_EQ(q.Value("FOTO").toByteArray(), QByteArray("\x01\x02 ", 3));
}

}  // namespace
