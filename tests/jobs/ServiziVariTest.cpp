// The small services: the sectors read once, the card names handed to the card factory, the
// EAN-13 check digit and the contacts XML reader.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "jobs/ServiziVari.h"
#include "platform/dataset/MemTable.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using orv::test::ProgrammaDM;

// The rows go in with ORDINE 30, 20, 10 and the first one read back has 10, so the table is sorted
// by ORDINE and not by insertion.
TEST(Settori, SiLeggonoUnaVoltaSola) {
  ProgrammaDM p;
  const QString inserisci = "insert into SETTORI_OGGETTI (SETTORE, OGGETTO, ORDINE, ICONA, "
                            "ICONA2, TAGMENU) values (?, ?, ?, 1, 1, 1)";
  p.sql(inserisci, {"TERMOIDRAULICO", "IMPIANTO", 30});
  p.sql(inserisci, {"ELETTRICO", "APPARECCHIO", 20});
  p.sql(inserisci, {"ELETTRICO", "IMPIANTO", 10});
  ASSERT_TRUE(p.dm().CaricaSettori());
  // The reference is taken after the first load and used again after the second, so it relies on
  // the data module keeping the same table object.
  orv::MemTable& settori = *p.dm().TMemSettori();
  ASSERT_EQ(settori.RecordCount(), 3);
  settori.First();
  EXPECT_EQ(settori.Value("OGGETTO").toString(), "IMPIANTO");
  EXPECT_EQ(settori.Value("ORDINE").toInt(), 10);
  // This fourth row is in the database before the second call. CaricaSettori still returns true
  // but leaves the three rows it already holds, so a sector added while the program runs does not
  // appear.
  p.sql(inserisci, {"MECCANICO", "IMPIANTO", 60});
  ASSERT_TRUE(p.dm().CaricaSettori());
  EXPECT_EQ(settori.RecordCount(), 3);
}

// A card factory that opens nothing: each request becomes one text of name, id and last argument,
// so a test can compare the requests and their order as plain strings.
class SchedeFinte : public orv::ISchedeAnagrafiche {
 public:
  void SchedaArticolo(const QString& nome, qint64 articolo, qint64 clone_di) override {
    aperte << QStringLiteral("%1 %2 %3").arg(nome).arg(articolo).arg(clone_di);
  }
  void SchedaSoggetto(const QString& nome, qint64 soggetto, const QString& tipo) override {
    aperte << QStringLiteral("%1 %2 %3").arg(nome).arg(soggetto).arg(tipo);
  }
  QStringList aperte;
};

// Existing articles and customers get a fixed name built from their id, which lets a second
// request find the open card. Clones and new articles get a name ending in digits that the test
// cannot foresee.
TEST(Schede, NomiDelleSchedeDiArticoliESoggetti) {
  ProgrammaDM p;
  p.dm().VisualizzaSchedaArticolo(25, 0, true);  // no factory yet: nothing opens, nothing fails
  auto finte = std::make_unique<SchedeFinte>();
  // Ownership passes to the data module at the move below, so the raw pointer is taken first. It
  // stays usable only while the module keeps the factory.
  SchedeFinte* viste = finte.get();
  p.dm().registra<orv::ISchedeAnagrafiche>(std::move(finte));
  p.dm().VisualizzaSchedaArticolo(25, 0, false);
  p.dm().VisualizzaSchedaArticolo(25, 0, true);
  p.dm().VisualizzaSchedaArticolo(25, 9, false);
  // Article 0 with nothing to clone asks for a new card, while the call above, with 9 as the third
  // value, asks for a clone whose name carries the id 25 and whose request passes on both numbers.
  p.dm().VisualizzaSchedaArticolo(0, 0, false);
  ASSERT_EQ(viste->aperte.size(), 4);
  EXPECT_EQ(viste->aperte[0], "Visualizza_Articolo_25 25 0");
  EXPECT_EQ(viste->aperte[1], viste->aperte[0]);  // the same card is brought forward
  // The digits after the prefix vary from run to run, so the name is matched by pattern. The
  // anchors still pin the prefix and the two ids after it.
  EXPECT_TRUE(QRegularExpression("^Articolo_clone25_\\d+ 25 9$").match(viste->aperte[2]).hasMatch());
  EXPECT_TRUE(QRegularExpression("^Nuovo_Articolo_\\d+ 0 0$").match(viste->aperte[3]).hasMatch());

  viste->aperte.clear();
  // Five known types map to a word. "X" is unknown but still opens a card with an empty type,
  // while customer 7 with a null type opens none.
  const QList<std::pair<qint64, QVariant>> soggetti = {
      {1, "C"}, {2, "F"}, {3, "R"}, {4, "A"}, {5, "L"}, {6, "X"}, {7, QVariant()}};
  for (const auto& [id, tipo] : soggetti)
    p.sql("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (?, 'S', ?)", {id, tipo});
  // The loop runs to 8, one past the last inserted customer, so it also covers an id that is not
  // in the table: no card is requested for it.
  for (qint64 id = 1; id <= 8; ++id) p.dm().ApriSchedaCliente(id);
  // With no plant 3 in the database this call adds nothing to the list compared below.
  p.dm().ApriSchedaImpianto(3);
  EXPECT_EQ(viste->aperte, QStringList({"Visualizza_Soggetto_1 1 CLIENTE",
                                        "Visualizza_Soggetto_2 2 FORNITORE",
                                        "Visualizza_Soggetto_3 3 CORRIERE",
                                        "Visualizza_Soggetto_4 4 AGENTE",
                                        "Visualizza_Soggetto_5 5 LIQUIDATORE",
                                        "Visualizza_Soggetto_6 6 "}));
}

// EAN13Valido can change both of its first two arguments, so a case holds the code and digit
// before the call and what they must be after it, besides the result.
struct CasoEan {
  const char* codice;
  const char* cifra;
  const char* operazione;
  bool esito;
  const char* codiceDopo;
  const char* cifraDopo;
};
// gtest finds this overload by argument lookup and uses it to print the parameter. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const CasoEan& c, std::ostream* os) {
  *os << c.operazione << " " << c.codice << " " << c.cifra;
}
class Ean13 : public ::testing::TestWithParam<CasoEan> {};
TEST_P(Ean13, CifraDiControllo) {
  const CasoEan& c = GetParam();
  QString s = c.codice, d = c.cifra;
  EXPECT_EQ(orv::EAN13Valido(s, d, c.operazione), c.esito);
  EXPECT_EQ(s, c.codiceDopo);
  EXPECT_EQ(d, c.cifraDopo);
}
// "crea" pads a short code to twelve characters with a leading 8 and zeros, then computes the
// digit. For 800000000123 the odd positions sum to 10 and the even ones to 4, so 10 + 3 * 4 = 22
// and the digit is 8. A thirteenth character stays in the code but does not enter the sum. Padding
// comes before the check for digits: "12-4" fails yet is left padded, with its digit still empty.
INSTANTIATE_TEST_SUITE_P(
    Casi, Ean13,
    ::testing::Values(CasoEan{"123", "", "crea", true, "800000000123", "8"},
                      CasoEan{"8012345678901", "", "crea", true, "8012345678901", "7"},
                      CasoEan{"4006381333931", "1", "controlla", true, "4006381333931", "1"},
                      CasoEan{"400638133393", "1", "controlla", true, "400638133393", "1"},
                      CasoEan{"400638133393", "2", "controlla", false, "400638133393", "2"},
                      CasoEan{"400638133393", "X", "controlla", false, "400638133393", "X"},
                      CasoEan{"400638133393", "1", "verifica", true, "400638133393", "1"},
                      CasoEan{"40063813339A", "", "crea", false, "40063813339A", ""},
                      CasoEan{"12-4", "", "crea", false, "8000000012-4", ""},
                      CasoEan{"345", "", "crea", true, "800000000345", "4"}));

// The expected values concern the first row only, and a case lists just the columns that matter to
// it. The source name in quale decides which XML elements are taken over.
struct CasoContatti {
  const char* nome;
  const char* quale;
  const char* xml;
  int righe;
  QList<std::pair<const char*, const char*>> valori;  // first row
};
void PrintTo(const CasoContatti& c, std::ostream* os) { *os << c.nome; }
class Contatti : public ::testing::TestWithParam<CasoContatti> {};
// The shape is checked before the row count, so empty and malformed input must also give an open
// table with its 35 columns, never a null pointer.
TEST_P(Contatti, TabellaApertaConLeColonneFisse) {
  const CasoContatti& c = GetParam();
  const std::unique_ptr<orv::MemTable> t = orv::FromXMLContattiToMemTable(c.quale, c.xml);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->Active());
  EXPECT_EQ(t->FieldCount(), 35);
  EXPECT_EQ(t->Field(0).Nome, "TITLE");
  EXPECT_EQ(t->Field(34).Nome, "LAST_UPD");
  EXPECT_EQ(t->RecordCount(), c.righe);
  // With no rows there is no current record whose values could be read.
  if (c.righe == 0) return;
  t->First();
  for (const auto& [campo, valore] : c.valori)
    EXPECT_EQ(t->Value(campo).toString(), valore) << campo;
}
// Two cases share this text under different source names, so the columns that differ between them
// come from quale and not from the input.
const char kDueContatti[] =
    "<CONTATTI><RIGHE><RIGA><ID>c1</ID><FULLNAME>Anna Bianchi</FULLNAME><EMAIL1>a@b.it</EMAIL1>"
    "<FIRSTNAME>Anna</FIRSTNAME><CAP>20100</CAP></RIGA><RIGA><ID>c2</ID></RIGA></RIGHE></CONTATTI>";
// SOGGETTI leaves the name columns empty although the XML fills them, and GRUPPI drops the notes.
// A CAP of twelve characters becomes empty instead of being cut, and the rest of its row survives.
// Rows completed before a syntax error are kept, the broken one is not. RIGHE may lie deeper in
// the tree, but as the root element it yields no rows.
INSTANTIATE_TEST_SUITE_P(
    Casi, Contatti,
    ::testing::Values(
        CasoContatti{"ContattoSenzaEmail2", "CONTATTI", kDueContatti, 2,
                     {{"ID", "c1"}, {"FULLNAME", "Anna Bianchi"}, {"EMAIL2", ""},
                      {"FIRSTNAME", "Anna"}}},
        CasoContatti{"SoggettiSenzaNome", "SOGGETTI", kDueContatti, 2,
                     {{"ID", "c1"}, {"EMAIL1", "a@b.it"}, {"CAP", "20100"}, {"FIRSTNAME", ""},
                      {"FULLNAME", ""}}},
        CasoContatti{"GruppiSoloId", "GRUPPI",
                     "<GRUPPI><RIGHE><RIGA><ID>g1</ID><SUMMARY>Clienti</SUMMARY>"
                     "<NOTES>n</NOTES></RIGA></RIGHE></GRUPPI>",
                     1, {{"ID", "g1"}, {"NOTES", ""}}},
        CasoContatti{"RigheAnnidate", "CONTATTI",
                     "<X><Y><RIGHE><RIGA><CAP>123456789012</CAP><PROV>MI</PROV></RIGA>"
                     "</RIGHE></Y></X>",
                     1, {{"CAP", ""}, {"PROV", "MI"}}},
        CasoContatti{"Vuoto", "CONTATTI", "", 0, {}},
        CasoContatti{"Malformato", "CONTATTI", "<CONTATTI><RIGHE><RIGA><ID>x</RIG", 0, {}},
        CasoContatti{"ErroreDopoUnaRiga", "CONTATTI",
                     "<C><RIGHE><RIGA><ID>primo</ID></RIGA><RIGA><ID>secondo</I></RIGA></RIGHE>",
                     1, {{"ID", "primo"}}},
        CasoContatti{"SenzaRighe", "CONTATTI", "<RIGHE><RIGA><ID>radice</ID></RIGA></RIGHE>", 0,
                     {}}));

}  // namespace
