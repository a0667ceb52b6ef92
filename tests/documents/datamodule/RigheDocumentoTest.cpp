// Rows of a document: numbers, defaults and normalisation, subtotals, kits, the second rows
// table, the display of prices and the minimum lot.
#include <gtest/gtest.h>

#include <QDate>
#include <functional>

#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// Quantity is fixed at 1, so the price passed in is also the amount of the row. The second
// argument goes into CALCOLALO, which decides whether a subtotal counts the row: "S" is counted,
// "N" is left out.
Campi Importo(double totale, const char* calcola = "S") {
  return {{"QTA", 1}, {"PREZZO", totale}, {"CALCOLALO", calcola}};
}

// A row without a number takes the last number plus ten. After 35 that gives 45, with no rounding
// to a multiple of ten, and -2 behaves here like a missing number and gives 55.
TEST_F(DocumentoInMemoria, NumeriDiRigaDaDieciInDieciEDopoLUltima) {
  a.Nuovo({{"TIPODOC", "OFF"}});
  ASSERT_TRUE(a.Riga({}));
  EXPECT_EQ(a.NumeriRiga(), QList<int>({10}));
  ASSERT_TRUE(a.Riga({{"NRIGA", 20}}));
  ASSERT_TRUE(a.Riga({{"NRIGA", 35}}));
  ASSERT_TRUE(a.Riga({}));
  ASSERT_TRUE(a.Riga({{"NRIGA", -2}}));
  EXPECT_EQ(a.NumeriRiga(), QList<int>({10, 20, 35, 45, 55}));
  // A new row may take none of the numbers; an edited row keeps its own.
  ASSERT_TRUE(a.righe().Append());
  // The appended row is still unposted, so the list holds only the numbers of the five posted
  // rows. The list of possible parents has the same numbers and ends with an extra 0.
  EXPECT_EQ(a.doc().RigheNonValide(), QStringList({"10", "20", "35", "45", "55"}));
  EXPECT_EQ(a.doc().PadriValidi(), QStringList({"10", "20", "35", "45", "55", "0"}));
  a.righe().Cancel();
  ASSERT_TRUE(a.righe().Locate("NRIGA", 35));
  ASSERT_TRUE(a.righe().Edit());
  // While row 35 is being edited its own number drops out of the list, so keeping it does not
  // count as a clash.
  EXPECT_EQ(a.doc().RigheNonValide(), QStringList({"10", "20", "45", "55"}));
  a.righe().Cancel();
}

// With the services registered, -1 asks for the number just below the first row: the rows start at
// 10, so the new one gets 9.
TEST_F(DocumentoInMemoria, MenoUnoPrendeIlNumeroLiberoPrimaDellaPrimaRiga) {
  a.RegistraServizi();
  a.Nuovo({{"TIPODOC", "OFF"}});
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "prima"}}));
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "seconda"}}));
  ASSERT_TRUE(a.Riga({{"NRIGA", -1}, {"DESCRIZIONE", "in testa"}}));
  EXPECT_EQ(a.NumeriRiga(), QList<int>({9, 10, 20}));
  EXPECT_EQ(a.DiRiga(9, "DESCRIZIONE").toString(), "in testa");
  // The cursor follows the posted row to its place.
  EXPECT_EQ(a.righe().Value("NRIGA").toInt(), 9);
}

// Without RegistraServizi the request for -1 falls back to the usual next number, here 10 + 10 =
// 20.
TEST_F(DocumentoInMemoria, MenoUnoSenzaIServiziVaInFondoMaiSullaPrimaRiga) {
  a.Nuovo({{"TIPODOC", "OFF"}});
  ASSERT_TRUE(a.Riga({}));
  ASSERT_TRUE(a.Riga({{"NRIGA", -1}}));
  EXPECT_EQ(a.NumeriRiga(), QList<int>({10, 20}));
}

// A new row's number comes from the rows as they are now, not as they were when the document
// was opened or last grew: after a deletion, a renumbering or a move, the next row still follows
// the last row and -1 still goes before the first.
struct CasoNumeroDopoModifica {
  const char* nome;
  // Runs on a document that already holds rows 10, 20 and 30, before the new row is asked for.
  std::function<void(MemTable&)> modifica;
  int nriga;  // the number asked for the new row: 0 the next, -1 before the first
  QList<int> attesi;
};
void PrintTo(const CasoNumeroDopoModifica& c, std::ostream* os) { *os << c.nome; }

// TestWithParam is the base here, so the fixture owns its own Ambiente instead of taking one from
// DocumentoInMemoria. GoogleTest builds a fresh fixture for each case, so no rows carry over from
// one case to the next.
class NumeroDopoModifica : public ::testing::TestWithParam<CasoNumeroDopoModifica> {
 protected:
  Ambiente a{false};
};

TEST_P(NumeroDopoModifica, LaNuovaRigaSegueLeRigheAttuali) {
  const CasoNumeroDopoModifica& c = GetParam();
  // Needed by the case that asks for -1: without the services the new row would go to the end, as
  // the test above shows.
  a.RegistraServizi();
  a.Nuovo({{"TIPODOC", "OFF"}});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(a.Riga({}));
  // The cases are written against these three numbers, so the test stops here if the starting rows
  // differ.
  ASSERT_EQ(a.NumeriRiga(), QList<int>({10, 20, 30}));
  c.modifica(a.righe());
  // For 0 the field is left out altogether, so the row is numbered by default rather than given an
  // explicit 0.
  ASSERT_TRUE(a.Riga(c.nriga == 0 ? Campi{} : Campi{{"NRIGA", c.nriga}}));
  EXPECT_EQ(a.NumeriRiga(), c.attesi);
}

// Renumbers a row through a normal edit and post. The function returns void because the ASSERT
// macros need it. A failed ASSERT leaves only this function, and the calling test carries on to
// its own checks.
void Sposta(MemTable& r, int da, int a) {
  ASSERT_TRUE(r.Locate("NRIGA", da));
  ASSERT_TRUE(r.Edit());
  r.SetValue("NRIGA", a);
  ASSERT_TRUE(r.Post());
}

void Cancella(MemTable& r, int nriga) {
  ASSERT_TRUE(r.Locate("NRIGA", nriga));
  ASSERT_TRUE(r.Delete());
}

// The expected numbers follow from the rows left after the change. Moving 30 to 15 makes 20 the
// last row, so the next is 30. Moving 10 to 50 gives 60. Deleting 10 makes 20 the first, so -1
// gives 19. With no rows left, numbering starts again at 10.
INSTANTIATE_TEST_SUITE_P(
    Modifiche, NumeroDopoModifica,
    ::testing::Values(
        CasoNumeroDopoModifica{"UltimaCancellata", [](MemTable& r) { Cancella(r, 30); }, 0,
                               {10, 20, 30}},
        CasoNumeroDopoModifica{"UltimaSpostataIndietro", [](MemTable& r) { Sposta(r, 30, 15); },
                               0, {10, 15, 20, 30}},
        CasoNumeroDopoModifica{"PrimaSpostataInFondo", [](MemTable& r) { Sposta(r, 10, 50); }, 0,
                               {20, 30, 50, 60}},
        CasoNumeroDopoModifica{"UnaModificataSenzaCambiarNumero",
                               [](MemTable& r) {
                                 // An edit that leaves NRIGA alone must not disturb the numbering:
                                 // the last row is still 30 and the next one is 40.
                                 ASSERT_TRUE(r.Locate("NRIGA", 20));
                                 ASSERT_TRUE(r.Edit());
                                 r.SetValue("DESCRIZIONE", "altra");
                                 ASSERT_TRUE(r.Post());
                               },
                               0, {10, 20, 30, 40}},
        CasoNumeroDopoModifica{"PrimaCancellataPoiInTesta", [](MemTable& r) { Cancella(r, 10); },
                               -1, {19, 20, 30}},
        CasoNumeroDopoModifica{"TutteCancellate",
                               [](MemTable& r) {
                                 // Cancella locates each row by its number, so the loop does not
                                 // depend on where the cursor lands after a deletion.
                                 for (int n : {10, 20, 30}) Cancella(r, n);
                               },
                               0, {10}}));

// The values are read while the row is still being inserted, so they come from Append and not from
// the normalisation done by Post. Several change name on the way from head to row: PROVVBASE fills
// PROVV, COMPETENZA fills ANNO, FORZAIVA fills CODIVAART and CONTROPARTITA fills CONTABILITA.
TEST_F(DocumentoInMemoria, UnaRigaNuovaPrendeIValoriDellaTesta) {
  a.Nuovo({{"TIPODOC", "FAT"},
           {"MOVMAG", "scarico"},
           {"AGE", 7},
           {"PROVVBASE", 3.5},
           {"COMPETENZA", 2024},
           {"FORZAIVA", "N15"},
           {"CONTROPARTITA", "58.01"}});
  ASSERT_TRUE(a.righe().Append());
  const MemTable& r = a.righe();
  EXPECT_EQ(r.Value("NRIGA").toInt(), 10);
  EXPECT_EQ(r.Value("UM").toString(), "NR");
  EXPECT_EQ(r.Value("MAG").toString(), "PRI");
  EXPECT_EQ(r.Value("MOVMAG").toString(), "scarico");
  EXPECT_EQ(r.Value("AGE").toLongLong(), 7);
  EXPECT_DOUBLE_EQ(r.Value("PROVV").toDouble(), 3.5);
  EXPECT_EQ(r.Value("ANNO").toInt(), 2024);
  EXPECT_EQ(r.Value("LTIPODOC").toString(), "FAT");
  EXPECT_EQ(r.Value("CODIVAART").toString(), "N15");
  EXPECT_EQ(r.Value("CONTABILITA").toString(), "58.01");
  EXPECT_EQ(r.Value("DATACONSEGNA").toDate(), QDate::currentDate());
  // The checks in these loops share one line of code, so the field name is streamed in to tell
  // which one failed.
  for (const char* f : {"CALCOLALO", "STAMPALO"}) EXPECT_EQ(r.Value(f).toString(), "S") << f;
  for (const char* f : {"NASCONDIPREZZI", "PRZFISSO", "FIXEVASA", "SELEZIONATO", "FORZATA", "ODC"})
    EXPECT_EQ(r.Value(f).toString(), "N") << f;
}

// The two strings are the marks expected in the row's ODC and OAF fields, and the flag says
// whether a missing delivery date is filled with tomorrow.
struct CasoTipo {
  const char* tipo;
  const char* odc;
  const char* oaf;
  bool consegnaDomani;
};
void PrintTo(const CasoTipo& c, std::ostream* os) { *os << c.tipo; }

class NormalizzazionePerTipo : public ::testing::TestWithParam<CasoTipo> {
 protected:
  Ambiente a{false};
};

// The fields are spoiled after Append and read after Post, so what the test sees is the work of
// the normalisation at post.
TEST_P(NormalizzazionePerTipo, OrdiniSegnatiEConsegnaDomani) {
  const CasoTipo& c = GetParam();
  a.Nuovo({{"TIPODOC", c.tipo}});
  ASSERT_TRUE(a.righe().Append());
  // Append had set today's date, so it has to be emptied first. An order then gets tomorrow's
  // date, while an offer keeps the date null.
  a.righe().SetValue("DATACONSEGNA", QVariant());
  a.righe().SetValue("SELEZIONATO", "S");
  // "X" is neither "S" nor "N" and ends as "N", while the empty STAMPALO ends as "S": the fallback
  // depends on the field.
  a.righe().SetValue("CANCELLATO", "X");
  a.righe().SetValue("STAMPALO", "");
  // 120 characters exceed the 100 that _IDXDESCR keeps, which shows that the index text is cut.
  a.righe().SetValue("DESCRIZIONE", QString(120, 'd'));
  ASSERT_TRUE(a.righe().Post());
  EXPECT_EQ(a.DiRiga(10, "ODC").toString(), c.odc);
  EXPECT_EQ(a.DiRiga(10, "OAF").toString(), c.oaf);
  EXPECT_EQ(a.righe().Value("DATACONSEGNA").toDate(),
            c.consegnaDomani ? QDate::currentDate().addDays(1) : QDate());
  EXPECT_EQ(a.righe().Value("SELEZIONATO").toString(), "N");
  EXPECT_EQ(a.righe().Value("CANCELLATO").toString(), "N");
  EXPECT_EQ(a.righe().Value("STAMPALO").toString(), "S");
  EXPECT_EQ(a.righe().Value("_IDXDESCR").toString().size(), 100);
}

INSTANTIATE_TEST_SUITE_P(Tipi, NormalizzazionePerTipo,
                         ::testing::Values(CasoTipo{"OFF", "", "", false},
                                           CasoTipo{"ODC", "S", "", true},
                                           CasoTipo{"OAF", "", "S", true}));

TEST_F(DocumentoInMemoria, UnaRigaModificataPerdeLaSelezioneEMetteLaTestaInModifica) {
  a.Nuovo({{"TIPODOC", "OFF"}});
  ASSERT_TRUE(a.testa().Post());
  ASSERT_TRUE(a.Riga({}));
  // The head is posted again once the row is in, so that it starts from Consultazione. Without
  // that, finding it in Modifica below would prove nothing.
  ASSERT_TRUE(a.testa().Post());
  ASSERT_EQ(a.testa().State(), StatoDataSet::Consultazione);
  // The selection is set with a statement over the table. An edit followed by a post would not do,
  // because Post puts SELEZIONATO back to "N", which is what the end of the test checks.
  EseguiSQLSuDataSet(a.righe(), "update DATASET set SELEZIONATO='S'", 1, 1, false);
  ASSERT_TRUE(a.righe().Edit());
  // The head changes state as soon as the row enters edit, before anything is posted.
  EXPECT_EQ(a.testa().State(), StatoDataSet::Modifica);
  ASSERT_TRUE(a.righe().Post());
  EXPECT_EQ(a.DiRiga(10, "SELEZIONATO").toString(), "N");
}

struct CasoRiferimento {
  const char* descrizione;
  bool riferimento;
};
void PrintTo(const CasoRiferimento& c, std::ostream* os) { *os << c.descrizione; }

class RigheDiRiferimento : public ::testing::TestWithParam<CasoRiferimento> {
 protected:
  Ambiente a{false};
};

// Has_RigheRiferimento belongs to the document and not to one row, so each case uses a new
// document with a single row.
TEST_P(RigheDiRiferimento, SoloITrePrefissiInMaiuscolo) {
  a.Nuovo({{"TIPODOC", "FAT"}});
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", GetParam().descrizione}}));
  EXPECT_EQ(a.doc().Has_RigheRiferimento, GetParam().riferimento);
}

// The comparison ignores case, as "riferimento ordine" and "Rif.to DDT 12" both match. "RIF.
// ordine" starts with the same three letters but then follows none of the accepted prefixes, and
// "Ri" is shorter than all of them.
INSTANTIATE_TEST_SUITE_P(Prefissi, RigheDiRiferimento,
                         ::testing::Values(CasoRiferimento{"Rif.to DDT 12", true},
                                           CasoRiferimento{"riferimento ordine", true},
                                           CasoRiferimento{"Rifer. offerta", true},
                                           CasoRiferimento{"RIF. ordine", false},
                                           CasoRiferimento{"Ri", false}));

// Row 20 is not counted, so the first subtotal is 100 + 25 = 125. The second one starts after row
// 40 and sums only row 50, which gives 10 and not 135.
TEST_F(DocumentoInMemoria, IlSubtotaleSommaLeRigheContateDalSubtotalePrecedente) {
  a.Nuovo({{"TIPODOC", "OFF"}});
  ASSERT_TRUE(a.Riga(Importo(100)));
  ASSERT_TRUE(a.Riga(Importo(50, "N")));
  ASSERT_TRUE(a.Riga(Importo(25)));
  // The 10 percent discount is there to be dropped: the subtotal must stay at 125 and not become
  // 112.5.
  ASSERT_TRUE(a.Riga({{"TIPORIGA", "S"}, {"DESCRIZIONE", "SUBTOTALE"}, {"SCONTO1", 10}}));
  ASSERT_TRUE(a.Riga(Importo(10)));
  ASSERT_TRUE(a.Riga({{"TIPORIGA", "S"}, {"DESCRIZIONE", "SUBTOTALE"}}));
  EXPECT_EQ(a.NumeriRiga(), QList<int>({10, 20, 30, 40, 50, 60}));
  EXPECT_DOUBLE_EQ(a.DiRiga(40, "TOTPARZ").toDouble(), 125.0);
  EXPECT_DOUBLE_EQ(a.DiRiga(40, "PREZZO").toDouble(), 125.0);
  EXPECT_DOUBLE_EQ(a.DiRiga(40, "QTA").toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(a.DiRiga(40, "SCONTO1").toDouble(), 0.0);
  // A subtotal repeats amounts already present in the rows above it, so it is marked as not
  // counted itself.
  EXPECT_EQ(a.DiRiga(40, "CALCOLALO").toString(), "N");
  EXPECT_DOUBLE_EQ(a.DiRiga(60, "TOTPARZ").toDouble(), 10.0);
  // Its own post ran again: the text of its discounts was rebuilt without them.
  EXPECT_TRUE(a.DiRiga(40, "_SCONTI").toString().isEmpty());
}

// Either the parent of a kit counts or its components do, never both, otherwise the same goods
// would be added twice. Row 10 counts at first, so row 20 ends as "N" although it was posted
// without asking for that.
TEST_F(DocumentoInMemoria, InUnKitContaUnSoloLivello) {
  a.Nuovo({{"TIPODOC", "OFF"}});
  ASSERT_TRUE(a.Riga(Importo(0)));
  ASSERT_TRUE(a.Riga({{"RIGAPADRE", 10}, {"QTA", 2}, {"PREZZO", 5}}));
  ASSERT_TRUE(a.Riga({{"RIGAPADRE", 10}, {"QTA", 1}, {"PREZZO", 7}, {"CALCOLALO", "N"}}));
  EXPECT_EQ(a.DiRiga(20, "CALCOLALO").toString(), "N");
  EXPECT_EQ(a.DiRiga(30, "CALCOLALO").toString(), "N");
  ASSERT_TRUE(a.righe().Locate("NRIGA", 10));
  ASSERT_TRUE(a.righe().Edit());
  // Posting the parent rewrites its components. Once row 10 stops counting, both turn to "S",
  // including row 30, which had been posted with an explicit "N".
  a.righe().SetValue("CALCOLALO", "N");
  ASSERT_TRUE(a.righe().Post());
  EXPECT_EQ(a.DiRiga(20, "CALCOLALO").toString(), "S");
  EXPECT_EQ(a.DiRiga(30, "CALCOLALO").toString(), "S");
  // Rows 20 and 30 are components already and are not offered as parents, which keeps a kit to one
  // level.
  EXPECT_EQ(a.doc().PadriValidi(), QStringList({"10", "0"}));
}

// The parent takes the sum of its components: 3 x 1.111 + 2 = 5.333, kept as 5.33, and for the
// cost 3 x 0.5555 + 1 = 2.6665, kept as 2.67. The sum stands for the whole kit, so the parent's
// quantity goes from 3 to 1.
TEST_F(DocumentoInMemoria, UnComponenteRiprezzaIlPadreContatoNonFisso) {
  ServiziDiProva* servizi = a.RegistraServizi();
  a.Nuovo({{"TIPODOC", "OFF"}});
  ASSERT_TRUE(a.Riga({{"QTA", 3}, {"PREZZO", 99}}));
  // PRZFISSO "S" shields this row: its component priced 4 leaves it at 100.
  ASSERT_TRUE(a.Riga({{"QTA", 1}, {"PREZZO", 100}, {"PRZFISSO", "S"}}));
  ASSERT_TRUE(
      a.Riga({{"RIGAPADRE", 10}, {"QTA", 3}, {"PREZZO", 1.111}, {"COSTONETTOUNIT", 0.5555}}));
  ASSERT_TRUE(a.Riga({{"RIGAPADRE", 10}, {"QTA", 1}, {"PREZZO", 2}, {"COSTONETTOUNIT", 1}}));
  ASSERT_TRUE(a.Riga({{"RIGAPADRE", 20}, {"QTA", 1}, {"PREZZO", 4}}));
  // There is one entry for each component posted under row 10 and none for the one under the
  // fixed-price row 20.
  EXPECT_EQ(servizi->padri, QList<int>({10, 10}));
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "TOTPARZ").toDouble(), 5.33);
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "PREZZO").toDouble(), 5.33);
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "QTA").toDouble(), 1);
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "TOTCOSTO").toDouble(), 2.67);
  EXPECT_DOUBLE_EQ(a.DiRiga(20, "TOTPARZ").toDouble(), 100);
}

// The repricing of the parent depends on the registered services. Without them row 10 stays at 99
// instead of taking the 2 of its component.
TEST_F(DocumentoInMemoria, SenzaIServiziIlPadreTieneIlSuoPrezzo) {
  a.Nuovo({{"TIPODOC", "OFF"}});
  ASSERT_TRUE(a.Riga({{"QTA", 1}, {"PREZZO", 99}}));
  ASSERT_TRUE(a.Riga({{"RIGAPADRE", 10}, {"QTA", 1}, {"PREZZO", 2}}));
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "TOTPARZ").toDouble(), 99);
}

// This table counts in twenties: the two rows without a number take 20 and 40. Then -1 takes 19,
// just before the first, and -2 takes 50, ten past the last.
TEST_F(DocumentoInMemoria, SecondaTabellaNumeraDiVentiEScriveIlPrezzoLordo) {
  a.RegistraServizi();
  MemTable& t = *a.doc().TMemDett2();
  ASSERT_TRUE(t.Open());
  for (const QVariant& n : {QVariant(), QVariant(), QVariant(-1), QVariant(-2)}) {
    ASSERT_TRUE(t.Append());
    t.SetValue("NRIGA", n);
    t.SetValue("PREZZO", 1234.5);
    t.SetValue("SCONTO2", 3);
    ASSERT_TRUE(t.Post());
  }
  QList<int> numeri;
  for (bool r = t.First(); r; r = t.Next()) numeri << t.Value("NRIGA").toInt();
  // Sorting means the test fixes which numbers are given, not the order in which the table holds
  // the rows.
  std::sort(numeri.begin(), numeri.end());
  EXPECT_EQ(numeri, QList<int>({19, 20, 40, 50}));
  // All four rows have the same price and discount, so it does not matter on which one the loop
  // left the cursor. The gross price is written with four decimals even when fewer would do.
  EXPECT_EQ(t.Value("_PREZZOLORDO_STR").toString(), "1.234,5000");
  EXPECT_EQ(t.Value("_SCONTI").toString(), "3,00%");
}

// The two texts differ only in the thousands separator, which is present for display and absent
// while editing.
struct CasoTestoPrezzo {
  QVariant valore;
  const char* mostrato;
  const char* modifica;
};
void PrintTo(const CasoTestoPrezzo& c, std::ostream* os) { *os << c.mostrato; }

class TestoDelPrezzo : public ::testing::TestWithParam<CasoTestoPrezzo> {
 protected:
  Ambiente a{false};
};

TEST_P(TestoDelPrezzo, DaDueACinqueDecimaliSecondoLeCifre) {
  a.Nuovo({});
  ASSERT_TRUE(a.righe().Append());
  a.righe().SetValue("PREZZO", GetParam().valore);
  const int campo = a.righe().FindField("PREZZO");
  QString testo;
  // The last argument selects the text: true for display, false for editing.
  a.doc().TMemDettPREZZOGetText(a.righe(), campo, testo, true);
  EXPECT_EQ(testo, GetParam().mostrato);
  a.doc().TMemDettPREZZOGetText(a.righe(), campo, testo, false);
  EXPECT_EQ(testo, GetParam().modifica);
}

INSTANTIATE_TEST_SUITE_P(Valori, TestoDelPrezzo,
                         ::testing::Values(CasoTestoPrezzo{1234.5, "1.234,50", "1234,50"},
                                           CasoTestoPrezzo{12.34568, "12,34568", "12,34568"},
                                           CasoTestoPrezzo{2.125, "2,125", "2,125"},
                                           CasoTestoPrezzo{0.1234, "0,1234", "0,1234"},
                                           CasoTestoPrezzo{-3.14159, "-3,14", "-3,14"},
                                           CasoTestoPrezzo{0.0, "0,00", "0,00"},
                                           CasoTestoPrezzo{QVariant(), "0,00", "0,00"}));

TEST_F(DocumentoSuDatabase, UnaRigaRifiutataRestaInInserimentoENonEntra) {
  a.Nuovo({{"TIPODOC", "OFF"}});
  // Posted while the database is still open, so the count of 1 further down can only mean that the
  // refused row did not enter.
  ASSERT_TRUE(a.Riga({}));
  a.db().close();  // the item's links cannot be read
  ASSERT_TRUE(a.righe().Append());
  a.righe().SetValue("ARTICOLO", 5);
  EXPECT_FALSE(a.righe().Post());
  // A refused Post leaves the row in insertion, so what was typed is not lost, and the reason is
  // kept in UltimoErrore.
  EXPECT_EQ(a.righe().State(), StatoDataSet::Inserimento);
  EXPECT_EQ(a.righe().RecordCount(), 1);
  EXPECT_FALSE(a.doc().UltimoErrore().isEmpty());
}

// The minimum lot of the item is 10. Quantity 0 is not held against it and 12 satisfies it, so the
// saved document passes for both types. Changing 12 to 5 falls below the lot, which matters only
// for OAF.
TEST_F(DocumentoSuDatabase, LottoMinimoSoloSuOrdineAFornitoreConQuantita) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, LOTTOMIN) values (5, 'A5', 10)");
  for (const char* tipo : {"OAF", "ODC"}) {
    a.Nuovo({{"TIPODOC", tipo}, {"TIPODOC_FLAG", "ACQ"}, {"DATAEMISS", QDate(2024, 5, 2)}});
    ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}, {"QTA", 0}}));
    ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}, {"QTA", 12}}));
    ASSERT_GT(a.doc().SalvaDocumento(), 0) << a.doc().UltimoErrore().toStdString();
    EXPECT_FALSE(a.doc().LottoMinimoNonRispettato()) << tipo;
    ASSERT_TRUE(a.righe().Locate("NRIGA", 20));
    ASSERT_TRUE(a.righe().Edit());
    a.righe().SetValue("QTA", 5);
    // The row is still in edit here, so the check has to see the quantity of 5 before it is
    // posted.
    EXPECT_EQ(a.doc().LottoMinimoNonRispettato(), QString(tipo) == "OAF") << tipo;
    // Both tables are closed with the edit still pending, so the next type starts from a new
    // document.
    a.testa().Close();
    a.righe().Close();
  }
  // The check reports through its return value alone: neither type has produced a message for the
  // user.
  EXPECT_EQ(a.interazione().testi(), QStringList());
}

}  // namespace
