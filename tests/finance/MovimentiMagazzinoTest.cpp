// Stock movement statistics on a real main database: the lines of an item, a customer or an
// order row, the consolidated inventory as an item's opening line, the free-text rows, the
// group levels, the state of each line's document, and the pivot over the lines.
#include <gtest/gtest.h>

#include "finance/movimenti/MovimentiMagazzino.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/dataset/TabellaPivot.h"
#include "tests/finance/SupportoDerivati.h"

namespace {

using namespace orv;
using orv::test::SupportoDerivati;

// Checks stock movement lines from their stored rows to the figures shown. The first test covers
// the function that turns a document's category, its SEGUEF code and its linked documents into a
// state text. The others share a fixture with two delivery notes and two years of consolidated
// inventory: Inizializza sets the filter, Query fills TMemMov, and the lines are then read, summed
// by the pivot or copied into an open document row. Public members such as anno and nonCodificati
// are changed between Inizializza and Query.
TEST(StatoMovimento, TabellaDeiCasi) {
  struct Caso {
    const char* categoria;
    const char* seguef;
    const char* docdest;
    const char* stato;
  };
  // The linked documents come as type_number entries, each closed by a bar, and the type decides
  // the text. For a BOLLETTAZIONE with S, FAT_4| gives FATTURATO while ODC_4| gives the general
  // linked text. With V, a DDT entry gives RIENTRATO even when a FAT entry stands beside it. A
  // LAVORO with an unknown code such as x still takes its state from the links.
  const QList<Caso> casi = {
      {"BOLLETTAZIONE", "S", "", "SEGUE FATTURA"},
      {"BOLLETTAZIONE", "S", "ODC_4|", "DOC. COLLEGATO/I"},
      {"BOLLETTAZIONE", "S", "FAT_4|", "FATTURATO"},
      {"BOLLETTAZIONE", "V", "", "IN VISIONE/PROVA"},
      {"BOLLETTAZIONE", "V", "ODC_4|", "RIENTRATO/FATTURATO"},
      {"BOLLETTAZIONE", "V", "FAT_4|DDT_5|", "RIENTRATO"},
      {"BOLLETTAZIONE", "31", "", "FATTURATO (FORZATO)"},
      {"LAVORO", "", "DDT_4|FAT_5|", "BOLLETTATO E FATTURATO"},
      {"LAVORO", "0", "DDT_4|", "BOLLETTATO"},
      {"LAVORO", "x", "FAT_4|", "FATTURATO"},
      {"LAVORO", "21", "", "APPROVATO DA TECNICO"},
      {"PREVENTIVAZIONE", "", "", "OFFERTA PRESA IN CARICO"},
      {"PREVENTIVAZIONE", "27", "", "OFFERTA RIFIUTATA"},
      {"ORDINE", "", "", "INEVASO"},
      {"ORDINE", "43", "", "PARZ.EVASO"},
      {"ORDINE", "41", "DDT_4|", "DOC. COLLEGATO/I"},
      {"ALTRO", "", "GEN_4|", "DOC. COLLEGATO/I"},
      {"ALTRO", "", "", ""},
  };
  // EXPECT lets the loop go on after a failure, so the three inputs are printed to tell which case
  // went wrong.
  for (const Caso& c : casi)
    EXPECT_EQ(StatoMovimento(c.categoria, c.seguef, c.docdest), c.stato) << c.categoria << " " << c.seguef << " "
                                                                         << c.docdest;
  EXPECT_EQ(IconaStatoMovimento("INEVASO"), 202);
  EXPECT_EQ(IconaMovimento("scarico"), 77);
}

class Movimenti : public SupportoDerivati {
 protected:
  Movimenti() {
    p.sql("insert into ARTICOLI (PROGRESSIVO, CODART, CODCOMPOSTO, DESCRIZIONE, GIAC, GRUPPOMERC) values "
          "(1, 'A1', 'A1', 'Cavo', 10, 'ELE.CAVI.RAME.FLEX')");
    // The first document is dated in the current year because a fresh filter leaves older lines
    // out; the one from 2019 appears when the period is ignored or cleared.
    const int anno = QDate::currentDate().year();
    documento(101, "DDT", QDate(anno, 2, 1), {{"FILIDESTDOC", 500}, {"NUMERAZIONE", "1"}, {"SEGUEF", "S"}});
    riga(1011, 101, 10, "A", "Cavo", 4, 2, {{"ARTICOLO", 1}, {"MOVMAG", "scarico"}});
    riga(1012, 101, 20, "G", "Posa", 1, 30, {{"MOVMAG", "nessuno"}});
    // An old delivery fulfilling order row 9001.
    documento(102, "DDT", QDate(2019, 5, 1), {{"FILIDESTDOC", 501}, {"NUMERAZIONE", "2"}});
    riga(1021, 102, 10, "A", "Cavo", 3, 2, {{"ARTICOLO", 1}, {"PROVENIENZA", 9001}});
    // Two years with different quantities, 5 and 7, show which inventory is taken as the opening
    // line. The value follows the quantity: 7 * 1.5 = 10.5.
    for (const auto& [a, rimanenza] : QList<QPair<int, double>>{{anno - 3, 5}, {anno - 2, 7}})
      p.sql("insert into INV_CONSOLIDATO (ANNO, ARTICOLO, RIMANENZA, VAL_MEDIO_UNIT, VAL_RIMANENZA) values "
            "(?, 1, ?, 1.5, ?)",
            {a, rimanenza, rimanenza * 1.5});
  }
  // Kept in table order, without sorting, because the position of the inventory line is part of
  // what is checked. The cursor is left at the end, so callers move it before they read fields.
  QStringList righe(MovimentiMagazzino& m) {
    QStringList r;
    for (bool x = m.TMemMov.First(); x; x = m.TMemMov.Next())
      r << m.TMemMov.Value("TIPODOC").toString() + "/" + m.TMemMov.Value("PROGR_RIGA").toString();
    return r;
  }
};

TEST_F(Movimenti, ArticoloConInventarioConsolidatoInFondo) {
  MovimentiMagazzino m(p.dm());
  // The five values are, in order, the customer, the item, the originating order row, the
  // customer's name and the item's code; "0" or an empty text leaves that filter out.
  m.Inizializza(QVariantList{"0", "1", "0", "", "A1"});
  EXPECT_EQ(m.CaptionFiltro(), "FILTRO MOVIMENTI (Articolo: A1)");
  QString errore;
  ASSERT_TRUE(m.Query(&errore)) << errore.toStdString();
  // Row 1021 has the same item but dates from 2019, so it is absent. The inventory line has no
  // document row behind it and shows 0 as its row id.
  EXPECT_EQ(righe(m), (QStringList{"DDT/1011", "INV/0"}));
  ASSERT_TRUE(m.TMemMov.Last());
  const int anno = QDate::currentDate().year() - 2;
  // The more recent of the two inventories is used, two years back, and it is dated on the last
  // day of its year.
  EXPECT_EQ(m.TMemMov.Value("DATA_EMISSIONE").toDate(), QDate(anno, 12, 31));
  EXPECT_DOUBLE_EQ(m.TMemMov.Value("QTA").toDouble(), 7);
  EXPECT_DOUBLE_EQ(m.TMemMov.Value("TOTRIGA_VENDITA").toDouble(), 10.5);
  EXPECT_EQ(m.TMemMov.Value("MOVMAG").toString(), "carico");
  ASSERT_TRUE(m.TMemMov.First());
  // The group code is split at its dots, one level per field: in ELE.CAVI.RAME.FLEX the third is
  // RAME.
  EXPECT_EQ(m.TMemMov.Value("GRUPPOMERC_3").toString(), "RAME");
  // ICONA holds the state text, not a number: this delivery note has SEGUEF S and no linked
  // document.
  EXPECT_EQ(m.TMemMov.Value("ICONA").toString(), "SEGUE FATTURA");
}

TEST_F(Movimenti, ProvenienzaIgnoraIlPeriodoENonCodificati) {
  MovimentiMagazzino m(p.dm());
  m.Inizializza(QVariantList{"0", "0", "9001", "", ""});
  ASSERT_TRUE(m.Query());
  // The row is found although it is from 2019 and the year filter was not cleared.
  EXPECT_EQ(righe(m), QStringList{"DDT/1021"});
  MovimentiMagazzino c(p.dm());
  c.Inizializza(QVariantList{"500", "0", "0", "ROSSI SPA", ""});
  ASSERT_TRUE(c.Query());
  // Row 1012 of the same document has no item, so it stays out until nonCodificati is set.
  EXPECT_EQ(righe(c), QStringList{"DDT/1011"});
  c.nonCodificati = true;
  ASSERT_TRUE(c.Query());
  EXPECT_EQ(righe(c), (QStringList{"DDT/1011", "DDT/1012"}));
  // The user's filter is one boolean expression: it cannot close the conditions before it.
  for (const char* filtro : {"1=1) or (1=1", "1=1; delete from DOCD"}) {
    utente("FILTRO_MOV", filtro);
    QString errore;
    EXPECT_FALSE(c.Query(&errore)) << filtro;
    EXPECT_TRUE(errore.contains("FILTRO_MOV"));
  }
  utente("FILTRO_MOV", "DOCD.QTA > 1");
  ASSERT_TRUE(c.Query());
  // nonCodificati is still on, so it is the quantity that drops row 1012: 1 is not above 1, while
  // row 1011 has 4.
  EXPECT_EQ(righe(c), QStringList{"DDT/1011"});
}

TEST_F(Movimenti, PivotSommaPerRigheEColonne) {
  MovimentiMagazzino m(p.dm());
  m.Inizializza(QVariantList{"0", "0", "0", "", ""});
  // An empty year lifts the period, which brings in the 2019 row worth 3 * 2 = 6.
  m.anno = "";
  m.nonCodificati = true;
  ASSERT_TRUE(m.Query());
  TabellaPivot pv;
  pv.campiRighe = {"RAGSOC_CLI"};
  pv.campiColonne = {"MOVMAG"};
  pv.campoDati = "TOTRIGA_VENDITA";
  QString errore;
  ASSERT_TRUE(pv.Calcola(m.TMemMov, &errore)) << errore.toStdString();
  // A row stored without a movement takes the column's default.
  EXPECT_EQ(pv.colonne, (QStringList{"nessuno", "scarico"}));
  // The three terms are rows 1011 (4 * 2), 1012 (1 * 30) and 1021 (3 * 2).
  EXPECT_DOUBLE_EQ(pv.totale, 8 + 30 + 6);
  ModelloTabellaPivot modello;
  modello.Imposta(pv);
  // One column for the row field, two for the movements and one for the row total; without totals
  // three remain.
  EXPECT_EQ(modello.columnCount(), 4);
  EXPECT_EQ(modello.index(modello.rowCount() - 1, 3).data().toString(), "44,00");
  // Column 1 is the first movement, nessuno: 30 + 6. The grand total above adds the 8 of scarico.
  EXPECT_EQ(modello.index(0, 1).data().toString(), "36,00");
  modello.ImpostaTotali(false, false, false, false);
  EXPECT_EQ(modello.columnCount(), 3);
  pv.campoDati = "NESSUNO";
  EXPECT_FALSE(pv.Calcola(m.TMemMov));
}

// The price history of a document row: a double click copies the line's price and discounts
// into the row being edited; the opening inventory line (no row id) copies nothing.
TEST_F(Movimenti, StoricoPrezziNellaRigaAperta) {
  // The three values agree with each other: 2.5 less 10% is 2.25.
  p.sql("update DOCD set SCONTO1=10, PREZZO=2.5, PREZZONETTO=2.25 where PROGRESSIVO=1011");
  TDMDocumento_RK doc(p.dm());
  ASSERT_TRUE(CicloDocumento(p.dm()).NuovoDocumento(doc, "DDT", "", "VEN", "500", "", "", "", ""));
  // A reference to the document's own detail table, so what PrezzoInRiga writes through doc is
  // read back through r.
  MemTable& r = *doc.TMemDett();
  ASSERT_TRUE(r.Append());
  r.SetValue("ARTICOLO", 1);
  r.SetValue("DESCRIZIONE", "Cavo");
  r.SetValue("QTA", 3);
  ASSERT_TRUE(r.Post()) << r.UltimoErrore().toStdString();
  MovimentiMagazzino m(p.dm());
  m.Inizializza(QVariantList{"500", "1", "0", "ROSSI SPA", "A1"});
  ASSERT_TRUE(m.Query());
  // PrezzoInRiga works on the current line of TMemMov, so the cursor must be placed first.
  ASSERT_TRUE(m.TMemMov.Locate("PROGR_RIGA", 1011));
  EXPECT_TRUE(m.PrezzoInRiga(doc));
  EXPECT_DOUBLE_EQ(r.Value("PREZZO").toDouble(), 2.5);
  EXPECT_DOUBLE_EQ(r.Value("SCONTO1").toDouble(), 10);
  EXPECT_DOUBLE_EQ(r.Value("PREZZONETTO").toDouble(), 2.25);
  ASSERT_TRUE(m.TMemMov.Locate("TIPODOC", "INV"));
  EXPECT_FALSE(m.PrezzoInRiga(doc));
}

}  // namespace
