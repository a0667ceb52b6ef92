/*
 * Exercises the in-memory dataset from field definition to bulk loading. Fields are added first,
 * then the table is opened, and rows go in through Append, SetValue and Post; the tests read them
 * back by cursor, by row index or by SQL on the table's own connection. Separate groups cover
 * value conversion by field type, filters and ordering, events around a post, local SQL commands
 * and the lookup of fields by name.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

#include "platform/dataset/MemTable.h"

namespace {

using namespace orv;

// Rows of a small table: ID, CODICE, PREZZO, DATA, CANCELLATO.
void Riempi(MemTable& t, const QVector<std::tuple<int, QString, double, QString>>& righe) {
  // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on with
  // the rows added so far.
  for (const auto& [id, codice, prezzo, canc] : righe) {
    ASSERT_TRUE(t.Append());
    t.SetValue("ID", id);
    t.SetValue("CODICE", codice);
    t.SetValue("PREZZO", prezzo);
    t.SetValue("CANCELLATO", canc);
    ASSERT_TRUE(t.Post()) << t.UltimoErrore().toStdString();
  }
}

class MemTableDati : public ::testing::Test {
 protected:
  void SetUp() override {
    t.AggiungiCampo("ID", TipoDato::Intero);
    t.AggiungiCampo("CODICE", TipoDato::Testo, 20);
    t.AggiungiCampo("PREZZO", TipoDato::Decimale, 15, 5);
    t.AggiungiCampo("CANCELLATO", TipoDato::Testo, 1);
    ASSERT_TRUE(t.Open());
  }
  // Walks the visible rows in cursor order, so it shows filter and index at work. It moves the
  // cursor and leaves it past the last row, which is why Eof() is true after a call.
  QList<int> Ids() {
    QList<int> out;
    for (bool r = t.First(); r; r = t.Next()) out << t.Value("ID").toInt();
    return out;
  }
  MemTable t;
};

// The value written and the one expected back, which differ where the field's type converts:
// 0x100000007 is 2^32 + 7, and an Intero field gives back 7; the number 12 in a text field comes
// back as the string "12".
struct CasoValore {
  const char* nome;
  TipoDato tipo;
  QVariant scritto;
  QVariant letto;
};
void PrintTo(const CasoValore& c, std::ostream* os) { *os << c.nome; }

class ValoreCampo : public ::testing::TestWithParam<CasoValore> {};

TEST_P(ValoreCampo, TornaComeScrittoNelTipoDelCampo) {
  const CasoValore& c = GetParam();
  MemTable t;
  t.AggiungiCampo("V", c.tipo);
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(t.Append());
  t.SetValue("v", c.scritto);
  ASSERT_TRUE(t.Post());
  // Read back from the stored row, not from the record buffer.
  t.Close();
  // Closing has discarded the first row, so the same value is written again into the reopened
  // table; Refresh then makes the reads below come from storage.
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(t.Append());
  t.SetValue("V", c.scritto);
  ASSERT_TRUE(t.Post());
  t.Refresh();
  ASSERT_TRUE(t.First());
  EXPECT_EQ(t.Value("V"), c.letto);
  EXPECT_EQ(t.ValoreRiga(0, 0), c.letto);
}

INSTANTIATE_TEST_SUITE_P(
    Tipi, ValoreCampo,
    ::testing::Values(
        CasoValore{"Intero", TipoDato::Intero, 42, 42},
        CasoValore{"Intero64InIntero", TipoDato::Intero, QVariant(qint64(0x100000007LL)), 7},
        CasoValore{"Intero64", TipoDato::Intero64, QVariant(qint64(5000000000LL)),
                   QVariant(qint64(5000000000LL))},
        CasoValore{"PrezzoCinqueDecimali", TipoDato::Decimale, 1.23457, 1.23457},
        CasoValore{"TestoDaNumero", TipoDato::Testo, 12, QString("12")},
        CasoValore{"Data", TipoDato::Data, QDate(2024, 2, 29), QDate(2024, 2, 29)},
        CasoValore{"DataOra", TipoDato::DataOra, QDateTime(QDate(2024, 3, 1), QTime(8, 30, 15, 250)),
                   QDateTime(QDate(2024, 3, 1), QTime(8, 30, 15, 250))},
        CasoValore{"Booleano", TipoDato::Booleano, true, true},
        CasoValore{"Nullo", TipoDato::Testo, QVariant(), QVariant()}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(MemTableDati, ModificaAnnullaCancellaENavigazione) {
  Riempi(t, {{1, "A", 1.0, "N"}, {2, "B", 2.0, "N"}, {3, "C", 3.0, "N"}});
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(Ids(), QList<int>({1, 2, 3}));
  EXPECT_TRUE(t.Eof());

  ASSERT_TRUE(t.Locate("CODICE", "B"));
  // Positions count from zero: ID 2 is the second row, hence 1.
  EXPECT_EQ(t.RecNo(), 1);
  ASSERT_TRUE(t.Edit());
  t.SetValue("CODICE", "BB");
  t.Cancel();
  EXPECT_EQ(t.Value("CODICE").toString(), "B");
  EXPECT_FALSE(t.SetValue("CODICE", "X")) << "browsing state refuses writes";

  ASSERT_TRUE(t.Edit());
  t.SetValue("CODICE", "BB");
  ASSERT_TRUE(t.Post());
  // Row 1, field 1: the CODICE of the second row, read by position without moving the cursor.
  EXPECT_EQ(t.ValoreRiga(1, 1).toString(), "BB");

  ASSERT_TRUE(t.Delete());
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.Value("ID").toInt(), 3) << "the cursor moves to the following row";
  EXPECT_EQ(Ids(), QList<int>({1, 3}));
  EXPECT_FALSE(t.Locate("CODICE", "BB"));
}

TEST_F(MemTableDati, ChiusuraScartaLeRighe) {
  Riempi(t, {{1, "A", 1.0, "N"}});
  t.Close();
  EXPECT_FALSE(t.Active());
  ASSERT_TRUE(t.Open());
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Bof());
}

TEST_F(MemTableDati, FiltroEOrdineIndice) {
  Riempi(t, {{1, "C", 1.0, "N"}, {2, "A", 2.0, "S"}, {3, "B", 3.0, "N"}, {4, "A", 0.5, "s"}});
  // The second field decides between equal values of the first: both "A" rows come first, 0.5 (ID
  // 4) ahead of 2.0 (ID 2), then "B" and "C".
  t.SetIndexFieldNames("CODICE;PREZZO");
  EXPECT_EQ(Ids(), QList<int>({4, 2, 3, 1}));
  // Drops ID 2 alone, the one row with an upper-case S.
  t.SetFilter("CANCELLATO<>'S'");
  t.SetFiltered(true);
  EXPECT_EQ(Ids(), QList<int>({4, 3, 1})) << "lower-case s is not the flag";
  // A row posted while filtered and ordered takes its place at once.
  ASSERT_TRUE(t.Append());
  t.SetValue("ID", 5);
  // "AA" sorts after "A" and before "B", so ID 5 lands between IDs 4 and 3.
  t.SetValue("CODICE", "AA");
  t.SetValue("CANCELLATO", "N");
  ASSERT_TRUE(t.Post());
  EXPECT_EQ(t.Value("ID").toInt(), 5);
  EXPECT_EQ(Ids(), QList<int>({4, 5, 3, 1}));
  t.SetFiltered(false);
  // Four rows from the start plus the one just posted: the row hidden by the filter was never
  // removed.
  EXPECT_EQ(t.RecordCount(), 5);
}

TEST_F(MemTableDati, LocateSuPiuCampiESegnalibri) {
  Riempi(t, {{1, "A", 1.5, "N"}, {2, "A", 2.5, "N"}, {3, "B", 2.5, "N"}});
  // Values are matched to the field names in the same order, and all must agree: ID 1 has the code
  // but not the price, ID 3 the price but not the code.
  ASSERT_TRUE(t.Locate("CODICE;PREZZO", QVariantList{"A", 2.5}));
  EXPECT_EQ(t.Value("ID").toInt(), 2);
  const auto segno = t.GetBookmark();
  t.Last();
  EXPECT_EQ(t.Value("ID").toInt(), 3);
  ASSERT_TRUE(t.GotoBookmark(segno));
  EXPECT_EQ(t.Value("ID").toInt(), 2);
  EXPECT_FALSE(t.Locate("CODICE", "a")) << "exact comparison";
  EXPECT_FALSE(t.Locate("MANCANTE", 1));
  // Each row has "N" in CANCELLATO, so the second field has to pick the row.
  EXPECT_TRUE(t.Locate("CANCELLATO;ID", QVariantList{"N", 3}));
}

TEST(MemTableEventi, PrimaDelPostPuoRifiutareEDefaultDaNuovoRecord) {
  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  t.AggiungiCampo("QTA", TipoDato::Reale);
  t.AggiungiCampo("PREZZO", TipoDato::Reale);
  t.AggiungiCampo("TOTALE", TipoDato::Reale, 0, 0, true);
  int scroll = 0;
  t.OnNewRecord = [](DataSet& d) { d.SetValue("QTA", 1); };
  // Returning false refuses the post. The record then stays in insertion with its values, so it
  // can be corrected and posted again, as the test does with PREZZO.
  t.BeforePost = [](DataSet& d) { return d.Value("PREZZO").toDouble() >= 0; };
  t.OnCalcFields = [](DataSet& d) {
    d.SetValue("TOTALE", d.Value("QTA").toDouble() * d.Value("PREZZO").toDouble());
  };
  t.AfterScroll = [&](DataSet&) { ++scroll; };
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(t.Append());
  EXPECT_EQ(t.Value("QTA").toInt(), 1);
  t.SetValue("PREZZO", -2);
  EXPECT_FALSE(t.Post());
  EXPECT_EQ(t.State(), StatoDataSet::Inserimento);
  t.SetValue("PREZZO", 2.5);
  t.SetValue("QTA", 4);
  ASSERT_TRUE(t.Post());
  EXPECT_DOUBLE_EQ(t.Value("TOTALE").toDouble(), 10.0);
  // Cleared so that only the move made by First() is counted; the single row is already the
  // current one, yet the event still fires once.
  scroll = 0;
  t.First();
  EXPECT_EQ(scroll, 1);
  EXPECT_DOUBLE_EQ(t.Value("TOTALE").toDouble(), 10.0);
}

TEST(MemTableEventi, ComandoLocaleConEventiPostaOgniRigaCambiata) {
  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  t.AggiungiCampo("IMPORTO", TipoDato::Reale);
  t.AggiungiCampo("SUBTOTALE", TipoDato::Reale);
  ASSERT_TRUE(t.Open());
  for (int i = 1; i <= 4; ++i) {
    t.Append();
    t.SetValue("ID", i);
    t.SetValue("IMPORTO", i * 10.0);
    t.Post();
  }
  QList<int> postati;
  // Attached after the four rows are in, so the list collects only the rows the command posts.
  // What the handler writes into SUBTOTALE is stored with the same post.
  t.BeforePost = [&](DataSet& d) {
    postati << d.Value("ID").toInt();
    d.SetValue("SUBTOTALE", d.Value("IMPORTO").toDouble() / 2);
    return true;
  };
  // The list fills :P0 and :P1 in order, and the final true asks for a post with events on each
  // changed row. IDs 3 and 4 match; for ID 4, 40 becomes 41.00001 and its half 20.500005.
  ASSERT_TRUE(t.EseguiComandoLocale("Update DATASET set IMPORTO=IMPORTO+:P0 where ID>:P1",
                                    {1.00001, 2}, true));
  EXPECT_EQ(postati, QList<int>({3, 4}));
  ASSERT_TRUE(t.Locate("ID", 4));
  EXPECT_DOUBLE_EQ(t.Value("IMPORTO").toDouble(), 41.00001);
  EXPECT_DOUBLE_EQ(t.Value("SUBTOTALE").toDouble(), 20.500005);
  postati.clear();
  // With false the rows are changed without going through BeforePost, so the list stays empty.
  ASSERT_TRUE(t.EseguiComandoLocale("Update DATASET set IMPORTO=0", {}, false));
  EXPECT_TRUE(postati.isEmpty());
  EXPECT_FALSE(t.EseguiComandoLocale("Update NONCE set X=1", {}, false));
}

TEST(MemTableMassa, AggiungiRigheInUnBlocco) {
  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  t.AggiungiCampo("CODICE", TipoDato::Testo);
  ASSERT_TRUE(t.Open());
  QVector<QVector<QVariant>> righe;
  // Values follow the order in which the fields were added: ID, then CODICE.
  for (int i = 0; i < 20000; ++i) righe.push_back({i, QStringLiteral("C%1").arg(i)});
  ASSERT_TRUE(t.AggiungiRighe(righe));
  EXPECT_EQ(t.RecordCount(), 20000);
  ASSERT_TRUE(t.Locate("CODICE", "C19999"));
  EXPECT_EQ(t.Value("ID").toInt(), 19999);
  // The rows live in an SQL table named DATASET, reachable through the dataset's own connection.
  // IDs 10000 to 19999 make 10000 rows.
  QSqlQuery q(t.Connessione());
  ASSERT_TRUE(q.exec("select count(*) from DATASET where ID >= 10000"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 10000);
}

}  // namespace

namespace {

// Fields found by name whatever the case (a long s is an s; a second equal name is refused),
// none for a name that only looks alike; the same after the fields changed.
struct CasoNome {
  const char* nome;
  int indice;
};

class CampoPerNome : public ::testing::TestWithParam<CasoNome> {};

TEST_P(CampoPerNome, TrovatoSenzaBadareAlleMaiuscole) {
  MemTable t;
  // "Codice" and "CODICE" are the same name once case is ignored, and the earlier one, at index 1,
  // answers for both.
  for (const char* n : {"ID", "Codice", "codice_2", "PREZZO", "ſconto", "CODICE"})
    t.AggiungiCampo(n, TipoDato::Testo);
  const CasoNome& c = GetParam();
  EXPECT_EQ(t.FindField(c.nome), c.indice);
  MemTable copia;
  copia.CopiaStruttura(t);
  EXPECT_EQ(copia.FindField(c.nome), c.indice);
  // Other fields, as many: the names are those of the new ones.
  MemTable altra;
  for (const char* n : {"A", "B", "C", "D", "E", "F"}) altra.AggiungiCampo(n, TipoDato::Testo);
  copia.CopiaStruttura(altra);
  // No name among the cases is a single letter, so each must now be missing; an index left over
  // from the earlier structure would show here.
  EXPECT_EQ(copia.FindField(c.nome), -1);
  EXPECT_EQ(copia.FindField("e"), 4);
  copia.PulisciCampi();
  EXPECT_EQ(copia.FindField("A"), -1);
}

INSTANTIATE_TEST_SUITE_P(Casi, CampoPerNome,
                         ::testing::Values(CasoNome{"ID", 0}, CasoNome{"id", 0},
                                           CasoNome{"CODICE", 1}, CasoNome{"codice", 1},
                                           CasoNome{"Codice_2", 2}, CasoNome{"prezzo", 3},
                                           CasoNome{"SCONTO", 4}, CasoNome{"sconto", 4},
                                           CasoNome{"PREZZ0", -1}, CasoNome{"", -1},
                                           CasoNome{"CODICE_", -1}));

}  // namespace
