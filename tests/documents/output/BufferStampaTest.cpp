// The print buffers of a stored document: head values as ready texts, the rows chosen and
// formatted by the print options.
#include <gtest/gtest.h>

#include "documents/output/BufferStampa.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv::test;
using orv::OpzioniStampaDocumento;

// Checks the two tables that the print preparation fills from a stored invoice: TStampaT with one
// row of head texts and TStampaD with the rows to print. The fixture inserts the invoice by SQL,
// Prepara loads it, builds the tables and returns TStampaD, and T and Colonna read the cells back
// as strings. A test that needs more stored data inserts it before the load, because the
// preparation is given the document in memory. The delivery text has its own parameterized suite,
// which needs no database.
struct CasoConsegna {
  const char* nome;
  QVariant data;
  const char* atteso;
};
// GoogleTest finds this overload through the struct's namespace and prints the case name in
// failures instead of the raw bytes of the struct.
void PrintTo(const CasoConsegna& c, std::ostream* os) { *os << c.nome; }

class TestoConsegna : public ::testing::TestWithParam<CasoConsegna> {};

TEST_P(TestoConsegna, MarcatoriDelDuemila) {
  // The orv:: qualifier is needed: inside the test body the bare name means the fixture class, not
  // the function under test.
  EXPECT_EQ(orv::TestoConsegna(GetParam().data), QString::fromUtf8(GetParam().atteso));
}

// The first days of 2000 act as markers: the 2nd, 3rd and 4th of January each give a fixed phrase,
// while the 1st and the day before give an empty text. An ordinary date comes out as day, month
// and two-digit year. The trailing blank in "appena disp. " is part of the expected text.
INSTANTIATE_TEST_SUITE_P(
    Casi, TestoConsegna,
    ::testing::Values(CasoConsegna{"Vuota", QVariant(), ""},
                      CasoConsegna{"Prima", QDate(1999, 12, 31), ""},
                      CasoConsegna{"PrimoGennaio", QDate(2000, 1, 1), ""},
                      CasoConsegna{"DisponibileSubito", QDate(2000, 1, 2), "disp. imm."},
                      CasoConsegna{"AppenaDisponibile", QDate(2000, 1, 3), "appena disp. "},
                      CasoConsegna{"Pronta", QDate(2000, 1, 4), "pronta cons."},
                      CasoConsegna{"Data", QDate(2024, 3, 5), "05/03/24"}));

// A stored invoice with four rows: an item with EAN-13, an item without, a row without item
// and the collection expenses; two VAT slots, the second without code.
class BufferDocumento : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, CODICEEAN13, GIAC) values "
             "(5, 'A5', '8001234567895', 12.5)");
    // This item leaves stock and EAN null, so the row tests can tell an item without values
    // ("0,00" in C17) from a row without item (blank).
    a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART) values (6, 'A6')");
    // The amounts agree with the rows below: 2 x 10 plus 1 x 80 makes the 100 of the first slot,
    // and the 5 of the second equals the collection expenses.
    a.Esegui(
        "insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, SUFFISSO, DATAEMISS, PROTOCOLLO, "
        "CODIVA1, DESCIVA1, IMPO1, ALIVA1, IVA1, CODIVA2, DESCIVA2, IMPO2, ALIVA2, IVA2, "
        "TRASP, SOSPIVA, SEGUEF, NOTE) values (50, 'FAT', 12, '/A', DATE '2024-03-05', "
        "'12  -  RIPET.', '022', 'IVA 22%', 100, 22, 22, '', 'senza codice', 5, 10, 0.5, "
        "'VET', 'N', 'S', 'nota')");
    Riga(10, 5, "Cavo", 2, 10, "S", "S", QDate(2000, 1, 2), "L1", "S9");
    Riga(20, 6, "Tubo", 1, 80, "S", "S", QDate(2024, 6, 1), "", "");
    Riga(30, 0, "Manodopera varia", 0, 0, "S", "S", QVariant(), "", "");
    Riga(40, 0, "SPESE INCASSO", 1, 5, "S", "S", QVariant(), "", "");
    Riga(50, 0, "nascosta", 1, 1, "S", "N", QVariant(), "", "");
  }
  // The row number also serves as the primary key, so it must be unique in the table. Net price
  // equals price and the row total is quantity by price, 2 x 10 = 20 for row 10.
  void Riga(int nriga, int articolo, const char* descr, double qta, double prezzo,
            const char* calcola, const char* stampa, const QVariant& consegna, const char* lotto,
            const char* serie) {
    a.Esegui(
        "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, ARTICOLO, DESCRIZIONE, UM, QTA, PREZZO, "
        "PREZZONETTO, TOTPARZ, CALCOLALO, STAMPALO, NASCONDIPREZZI, CODIVAART, DATACONSEGNA, "
        "LOTTO, NSERIE) values (?, 50, ?, ?, ?, 'PZ', ?, ?, ?, ?, ?, ?, 'N', '022', ?, ?, ?)",
        {nriga, nriga, articolo, descr, qta, prezzo, prezzo, qta * prezzo, calcola, stampa,
         consegna, lotto, serie});
  }
  // Each call loads the document again, so changes made in memory before it are lost; data for a
  // test must already be in the database. The load is checked with EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  orv::MemTable& Prepara(const OpzioniStampaDocumento& o) {
    EXPECT_TRUE(a.doc().CaricaDocumento(50)) << a.doc().UltimoErrore().toStdString();
    orv::PreparaStampaDocumento(a.doc(), a.db(), o);
    return *a.doc().Tabella("TStampaD");
  }
  orv::MemTable& T() { return *a.doc().Tabella("TStampaT"); }
  QStringList Colonna(orv::MemTable& d, const char* campo) {
    QStringList v;
    for (int r = 0; r < d.RecordCount(); ++r)
      v << d.ValoreRiga(r, d.FindField(QString::fromLatin1(campo))).toString();
    return v;
  }
};

TEST_F(BufferDocumento, TestaComeTestiPronti) {
  Prepara({});
  ASSERT_EQ(T().RecordCount(), 1);
  EXPECT_EQ(T().Value("C0").toString(), "50");
  EXPECT_EQ(T().Value("C3").toString(), "FATTURA");
  EXPECT_EQ(T().Value("C4").toString(), "12/A");
  EXPECT_EQ(T().Value("C7").toString(), "05/03/2024");
  EXPECT_EQ(T().Value("C8").toString(), "12");
  EXPECT_EQ(T().Value("C21").toString(), "X");
  EXPECT_EQ(T().Value("C22").toString(), "");
  // A carrier without address leaves no "()".
  EXPECT_EQ(T().Value("C28").toString(), "");
  EXPECT_EQ(T().Value("C40").toString(), "100,00");
  EXPECT_EQ(T().Value("C42").toString(), "22,00");
  // The slot without code prints no amounts.
  EXPECT_EQ(T().Value("C44").toString(), "senza codice");
  EXPECT_EQ(T().Value("C45").toString(), "");
  EXPECT_EQ(T().Value("C67").toString(), "105,00");
  EXPECT_EQ(T().Value("C71").toString(), "Spett.le");
  EXPECT_EQ(T().Value("C77").toString(), "Dest. merce");
  EXPECT_EQ(T().Value("C130").toString(), "X");
  EXPECT_EQ(T().Value("C145").toString(), QString::fromUtf8("I.V.A. ad esigibilità immediata."));
  EXPECT_EQ(T().Value("C150").toString(), "TOTALE DOCUMENTO");
  EXPECT_EQ(T().Value("M1").toString(), "nota");
  // The taxable amounts of both slots, 100 plus 5: the slot without code still counts here
  // although its own cells are blank.
  EXPECT_EQ(T().Value("C67NO_SP").toString(), "105,00");
  EXPECT_EQ(T().Value("TOTMERCI").toString(), "105,00");
}

TEST_F(BufferDocumento, SetteScadenzeNeStampanoSei) {
  for (int i = 1; i <= 7; ++i)
    a.Esegui("insert into SCADENZE (PROGRESSIVO, RIFDOC, DATA, IMPORTO) values (?, 50, ?, ?)",
             {i, QDate(2024, i, 10), 1000.5 * i});
  // The deadlines go in before this call, which loads them. Deadline i fills the cells C(130+2i)
  // and C(131+2i), so the sixth is at C142 and C143 with 6 x 1000.5 = 6003, and a seventh would
  // run into C144.
  Prepara({});
  EXPECT_EQ(T().Value("C132").toString(), "10/01/2024");
  EXPECT_EQ(T().Value("C133").toString(), "EURO 1.000,50");
  EXPECT_EQ(T().Value("C142").toString(), "10/06/2024");
  EXPECT_EQ(T().Value("C143").toString(), "EURO 6.003,00");
  // C144 is the taxable plus transport, not a seventh deadline.
  EXPECT_EQ(T().Value("C144").toString(), "105,00");
}

TEST_F(BufferDocumento, RigheStampateEPrezzi) {
  orv::MemTable& d = Prepara({});
  // The row with STAMPALO "N" is left out.
  EXPECT_EQ(Colonna(d, "C2"), QStringList({"10", "20", "30", "40"}));
  // Row 30 has quantity and price 0, which print as blanks rather than "0,00".
  EXPECT_EQ(Colonna(d, "C8"), QStringList({"2,00", "1,00", "", "1,00"}));
  EXPECT_EQ(Colonna(d, "C9"), QStringList({"10,00", "80,00", "", "5,00"}));
  EXPECT_EQ(Colonna(d, "C14"), QStringList({"disp. imm.", "01/06/24", "", ""}));
  // Row 10 shows the stock of its item, row 20 an item whose stock is null, and the last two rows
  // have no item at all.
  EXPECT_EQ(Colonna(d, "C17"), QStringList({"12,50", "0,00", "", ""}));
  // Lot and serial number are joined by a colon, and a row with neither gets no lone colon.
  EXPECT_EQ(Colonna(d, "C22"), QStringList({"L1:S9", "", "", ""}));
  EXPECT_EQ(Colonna(d, "CBARCODE"), QStringList({"8001234567895", "", "", ""}));
}

TEST_F(BufferDocumento, LottoESerieNellaDescrizione) {
  OpzioniStampaDocumento o;
  o.nserie = true;
  orv::MemTable& d = Prepara(o);
  // With this option the lot and serial text follows the description after a carriage return, the
  // line break used inside the cell.
  EXPECT_EQ(Colonna(d, "C19").first(), "Cavo\rL1:S9");
}

TEST_F(BufferDocumento, ModalitaBarcodeSoloRigheConEan) {
  OpzioniStampaDocumento o;
  o.barcode = true;
  orv::MemTable& d = Prepara(o);
  // Row 20 has an item but no EAN, rows 30 and 40 have no item: none of them is printed in this
  // mode.
  EXPECT_EQ(Colonna(d, "C2"), QStringList({"10"}));
}

TEST_F(BufferDocumento, SpeseIncassoSulPiede) {
  OpzioniStampaDocumento o;
  o.spese_a_piede = true;
  orv::MemTable& d = Prepara(o);
  EXPECT_EQ(Colonna(d, "C2"), QStringList({"10", "20", "30"}));
  // The 5 of row 40 moves from the rows to the foot. It is taken out of C67NO_SP, 105 - 5 = 100,
  // while TOTMERCI below keeps it.
  EXPECT_EQ(T().Value("C147").toString(), "5,00");
  EXPECT_EQ(T().Value("C67NO_SP").toString(), "100,00");
  EXPECT_EQ(T().Value("TOTMERCI").toString(), "105,00");
}

TEST_F(BufferDocumento, SenzaPrezziISubtotaliTengonoIlTotale) {
  a.Esegui("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, DESCRIZIONE, TOTPARZ, "
           "STAMPALO, NASCONDIPREZZI) values (60, 50, 60, 'S', 'SUBTOTALE', 105, 'S', 'N')");
  // Loaded here and not through Prepara, which would load the document again and drop the total
  // set in memory by the next statement.
  ASSERT_TRUE(a.doc().CaricaDocumento(50));
  // The subtotal as the rows' events leave it in memory.
  ASSERT_TRUE(a.doc().TMemDett()->EseguiComandoLocale(
      "update DATASET set TOTPARZ = 105 where NRIGA = 60", {}, false));
  OpzioniStampaDocumento o;
  o.prezzi = false;
  orv::PreparaStampaDocumento(a.doc(), a.db(), o);
  orv::MemTable& d = *a.doc().Tabella("TStampaD");
  // Hiding prices blanks the row totals of the four ordinary rows but keeps that of the subtotal,
  // the fifth one.
  EXPECT_EQ(Colonna(d, "C12"), QStringList({"", "", "", "", "105,00"}));
  EXPECT_EQ(Colonna(d, "C9"), QStringList({"", "", "", "", ""}));
  EXPECT_EQ(Colonna(d, "C13"), QStringList({"", "", "", "", ""}));
  EXPECT_EQ(T().Value("TOTMERCI").toString(), "");
}

// Built on the base fixture, so the four-row invoice is not there and the document has a head
// alone.
TEST_F(DocumentoSuDatabase, DocumentoSenzaRigheHaLaSuaTesta) {
  a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, DATAEMISS, CODIVA1, IMPO1, CODIVA2, IMPO2) "
           "values (7, 'DDT', DATE '2024-01-02', '022', 40, '010', 2.5)");
  ASSERT_TRUE(a.doc().CaricaDocumento(7));
  orv::PreparaStampaDocumento(a.doc(), a.db(), {});
  EXPECT_EQ(a.doc().Tabella("TStampaT")->RecordCount(), 1);
  EXPECT_EQ(a.doc().Tabella("TStampaD")->RecordCount(), 0);
  // 40 plus 2.5 from the two VAT slots: with no rows to add up, the total can come from the head
  // alone.
  EXPECT_EQ(a.doc().Tabella("TStampaT")->Value("C67NO_SP").toString().toStdString(), "42,50");
  EXPECT_EQ(a.doc().Tabella("TStampaT")->Value("C71").toString(), "Cessionario");
}

}  // namespace
