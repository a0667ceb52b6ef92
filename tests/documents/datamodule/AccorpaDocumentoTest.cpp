// Merging a document's rows, on a real database: the cases of each mode, the order of the new
// rows, and what happens to the old ones.
#include <gtest/gtest.h>

#include "documents/RegistraDocumenti.h"
#include "masterdata/prices/RegistraPrezzi.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;
using Opz = TDMDocumento_RK::OpzioniAccorpa;

// A live row after the merge, as the document shows it.
struct Riga {
  QString descrizione, um;
  double qta, totale;
  // Compares the doubles exactly, which works here because the expected quantities and totals are
  // small whole numbers.
  bool operator==(const Riga&) const = default;
};
// gtest finds this by argument lookup and prints a failed list as readable rows, such as
// Tubo|NR|5|50, instead of raw bytes.
void PrintTo(const Riga& r, std::ostream* os) {
  *os << r.descrizione.toStdString() << "|" << r.um.toStdString() << "|" << r.qta << "|"
      << r.totale;
}

struct CasoAccorpa {
  // Used as the suffix of the test's name, so it must be unique in the list and hold only letters,
  // digits or underscores.
  const char* nome;
  QList<Campi> righe;
  // Passed to AccorpaDocumento as its first, second and fourth arguments; the third stays all
  // zeros in these cases.
  Opz art, mano, gen;
  QList<Riga> attese;
};

class Accorpa : public DocumentoSuDatabase, public ::testing::WithParamInterface<CasoAccorpa> {
 protected:
  void SetUp() override {
    RegistraServiziAnagrafiche(a.dm());
    RegistraServiziDocumenti(a.dm());
    RegistraServiziPrezzi(a.dm());
    a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values (5, 'A5', 'Tubo')");
    a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values (6, 'A6', 'Cavo')");
    a.Nuovo({{"TIPODOC", "FAT"}, {"TIPODOC_FLAG", "VEN"}});
  }
  // Sorting on NRIGA makes the result follow the document's row order rather than insertion order.
  // The index stays set afterwards, and the test body relies on that when it reads the row
  // numbers.
  QList<Riga> Vive() {
    QList<Riga> v;
    MemTable& r = a.righe();
    r.SetIndexFieldNames("NRIGA");
    for (bool ok = r.First(); ok; ok = r.Next())
      if (r.Value("CANCELLATO").toString() != "S")
        v << Riga{r.Value("DESCRIZIONE").toString(), r.Value("UM").toString(),
                  r.Value("QTA").toDouble(), r.Value("TOTPARZ").toDouble()};
    return v;
  }
};

// Gives no total: the document works it out from quantity and price, so Tubo(2, 10) is expected to
// show 20.
const Campi Tubo(double qta, double prezzo) {
  return {{"ARTICOLO", 5}, {"TIPORIGA", "A"}, {"DESCRIZIONE", "Tubo"}, {"UM", "NR"},
          {"QTA", qta},    {"PREZZO", prezzo}, {"CODIVAART", "022"}};
}
// A total of zero gives quantity 0 and price 0, a row of text alone; any other total becomes one
// piece at that price, so Nota("Trasferta", 20) is 1 x 20.
const Campi Nota(const char* testo, double totale = 0) {
  return {{"ARTICOLO", 0}, {"TIPORIGA", "G"},     {"DESCRIZIONE", testo}, {"UM", "NR"},
          {"QTA", totale ? 1 : 0}, {"PREZZO", totale}, {"CODIVAART", "022"}};
}
const Campi Ore(double qta) {
  return {{"ARTICOLO", 6}, {"TIPORIGA", "O"}, {"DESCRIZIONE", "Ore"}, {"UM", "H"},
          {"QTA", qta},    {"PREZZO", 30},    {"CODIVAART", "022"}};
}

TEST_P(Accorpa, ComeLeRegoleDelleOpzioni) {
  const CasoAccorpa& k = GetParam();
  for (const Campi& r : k.righe) ASSERT_TRUE(a.Riga(r));
  ASSERT_TRUE(a.doc().AccorpaDocumento(k.art, k.mano, {0, 0, 0, 0}, k.gen))
      << a.doc().UltimoErrore().toStdString();
  EXPECT_EQ(Vive(), k.attese);
  // The new rows are numbered 10, 20 ... in their order.
  QList<int> numeri;
  for (bool ok = a.righe().First(); ok; ok = a.righe().Next())
    numeri << a.righe().Value("NRIGA").toInt();
  // value(i) gives 0 past the end, so a missing row fails the comparison instead of reading out of
  // range.
  for (int i = 0; i < k.attese.size(); ++i) EXPECT_EQ(numeri.value(i), (i + 1) * 10);
}
// With {0, 1, 0, 0} for the items, equal prices add up (2 + 3 = 5 pieces, 50) while 10 and 12 stay
// apart. With {0, 3, 0, 0} they become one AC row of quantity 1 and total 2 x 10 + 3 x 12 = 56,
// the descriptions joined by a carriage return. For the general rows, {0, 1, 0, 0} moves the
// references ahead of the item although they were entered after it, and {0, 2, 0, 0} moves the
// expenses behind the hours.
INSTANTIATE_TEST_SUITE_P(
    Casi, Accorpa,
    ::testing::Values(
        CasoAccorpa{"StessoPrezzoSiSomma", {Tubo(2, 10), Tubo(3, 10)}, {0, 1, 0, 0}, {}, {},
                    {{"Tubo", "NR", 5, 50}}},
        CasoAccorpa{"PrezziDiversiRestanoDue", {Tubo(2, 10), Tubo(3, 12)}, {0, 1, 0, 0}, {}, {},
                    {{"Tubo", "NR", 2, 20}, {"Tubo", "NR", 3, 36}}},
        CasoAccorpa{"ACorpoUnaSolaRigaAC", {Tubo(2, 10), Tubo(3, 12)}, {0, 3, 0, 0}, {}, {},
                    {{"Tubo\rTubo", "AC", 1, 56}}},
        CasoAccorpa{"IlSubtotaleSparisce",
                    {Tubo(2, 10),
                     {{"TIPORIGA", "S"}, {"DESCRIZIONE", "Subtotale"}, {"QTA", 0}}},
                    {0, 1, 0, 0}, {}, {}, {{"Tubo", "NR", 2, 20}}},
        CasoAccorpa{"QuantitaZeroNonImportata", {Tubo(2, 10), Nota("Consegna al mattino")},
                    {0, 0, 0, 0}, {}, {2, 0, 0, 0}, {{"Tubo", "NR", 2, 20}}},
        CasoAccorpa{"RiferimentiInTestaUnaRiga",
                    {Tubo(2, 10), Nota("Rif.to DDT 1"), Nota("Rif.to DDT 2")}, {0, 0, 0, 0}, {},
                    {0, 1, 0, 0},
                    {{"Rif.to DDT 1\rRif.to DDT 2", "AC", 0, 0}, {"Tubo", "NR", 2, 20}}},
        CasoAccorpa{"DueVarieInTestaRestanoUnCorpo",
                    {Nota("Trasferta", 20), Nota("Trasferta", 30)}, {}, {}, {0, 1, 0, 0},
                    {{"Trasferta\rTrasferta", "AC", 1, 50}}},
        CasoAccorpa{"SpeseInCoda", {Nota("SPESE DI INCASSO", 3), Tubo(2, 10), Ore(1)},
                    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 2, 0, 0},
                    {{"Tubo", "NR", 2, 20}, {"Ore", "H", 1, 30}, {"SPESE DI INCASSO", "AC", 1, 3}}},
        CasoAccorpa{"RigaCalcolataNoScartata",
                    {Tubo(2, 10), Campi{{"CALCOLALO", "N"}} + Tubo(3, 12)}, {0, 0, 3, 0}, {}, {},
                    {{"Tubo", "NR", 2, 20}}}),
    [](const auto& i) { return std::string(i.param.nome); });

// PROGRESSIVO tells the two kinds of row apart: 71 marks a row already stored, which must survive
// as cancelled so that the deletion can reach the database; the other has none and can simply go.
TEST_F(DocumentoSuDatabase, AccorpareTieneLeRigheSalvateComeCancellateEScartaLeNuove) {
  RegistraServiziAnagrafiche(a.dm());
  RegistraServiziDocumenti(a.dm());
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values (5, 'A5', 'Tubo')");
  a.Nuovo({{"TIPODOC", "FAT"}});
  ASSERT_TRUE(a.Riga(Campi{{"PROGRESSIVO", 71}} + Tubo(2, 10)));
  ASSERT_TRUE(a.Riga(Tubo(3, 10)));
  ASSERT_TRUE(a.doc().AccorpaDocumento({0, 1, 0, 0}, {}, {}, {}));
  // The cancelled row 71 and the merged row; the unsaved row of 3 pieces is gone.
  EXPECT_EQ(a.righe().RecordCount(), 2);
  ASSERT_TRUE(a.righe().Locate("PROGRESSIVO", 71));
  EXPECT_EQ(a.righe().Value("CANCELLATO").toString(), "S");
  // Cancelled rows are numbered after the live ones: the single merged row takes 10, so this one
  // moves from 10 to 20.
  EXPECT_EQ(a.righe().Value("NRIGA").toInt(), 10 + 10);
  ASSERT_TRUE(a.righe().Locate("NRIGA", 10));
  EXPECT_EQ(a.righe().Value("PROGRESSIVO").toLongLong(), 0);
  EXPECT_DOUBLE_EQ(a.righe().Value("QTA").toDouble(), 5);
}

TEST_F(DocumentoSuDatabase, UnAccorpamentoFallitoLasciaLeRigheComEranoAncheQuelleNuove) {
  RegistraServiziAnagrafiche(a.dm());
  RegistraServiziDocumenti(a.dm());
  // The item's group is IDR.TUB while the tree entry below is for IDR, so the merge target is set
  // on the parent group, not on the item's own.
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, GRUPPOMERC) values "
           "(5, 'A5', 'Tubo', 'IDR.TUB')");
  // The group merges into an item that does not exist: the merge cannot be made.
  a.Esegui("insert into ALBEROARTICOLI (ID, TIPO_FAMART, CODICESTR2, ACCORPAINTO) values "
           "(90003, 'N', 'IDR', 999)");
  a.Nuovo({{"TIPODOC", "FAT"}});
  ASSERT_TRUE(a.Riga(Campi{{"PROGRESSIVO", 71}} + Tubo(2, 10)));
  ASSERT_TRUE(a.Riga(Tubo(3, 10)));
  EXPECT_FALSE(a.doc().AccorpaDocumento({0, 2, 0, 0}, {}, {}, {}));
  EXPECT_FALSE(a.doc().UltimoErrore().isEmpty());
  // Both original rows are back under their own numbers: the unsaved one still at 20 without an
  // id, the stored one at 10 and not left marked as cancelled.
  EXPECT_EQ(a.NumeriRiga(), QList<int>({10, 20}));
  EXPECT_EQ(a.DiRiga(20, "PROGRESSIVO").toLongLong(), 0);
  EXPECT_EQ(a.DiRiga(10, "CANCELLATO").toString(), "N");
}

}  // namespace
