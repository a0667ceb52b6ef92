// The inventory on a real archive: the computation from the consolidated year and the
// movements, the consolidation in one transaction, the frame's commands and the workbook
// round trip; then the sheet imports of items, locations and subjects.
#include <gtest/gtest.h>

#include "masterdata/pricelists/ImportaAnagrafiche.h"
#include "masterdata/prices/Inventario.h"
#include "platform/Excel.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace orv::test {
namespace {

// Fixture that adds to the item archive the means to store a year's closing stock, to write small
// workbooks and to read the inventory table by item.
class SuInventario : public SuArticoli {
 protected:

  // Stores a closing stock directly in the table, without going through the consolidation, so that
  // a test can choose the starting year and figures by itself.
  void Consolidato(int anno, qint64 articolo, double rimanenza, double valore) {
    Esegui("insert into INV_CONSOLIDATO (ANNO, ARTICOLO, RIMANENZA, VAL_RIMANENZA) values (?, ?, ?, ?)",
           {anno, articolo, rimanenza, valore});
  }
  // A workbook of header and rows in the test folder; its path.
  QString Foglio(const QString& nome, const QList<QVariantList>& righe) {
    // Sheet cells count from 1, so the header is row 1 and the first data row is row 2; the row
    // numbers in the import errors follow this. An invalid QVariant leaves its cell unwritten, and
    // an empty list leaves a whole blank row.
    CartellaExcel c;
    c.nuova("Foglio1");
    for (int r = 0; r < righe.size(); ++r)
      for (int k = 0; k < righe[r].size(); ++k)
        if (righe[r][k].isValid()) c.foglio(1).impostaCella(r + 1, k + 1, righe[r][k]);
    const QString f = QDir(dir.path()).filePath(nome);
    EXPECT_TRUE(c.salva(f));
    return f;
  }
  // Leaves the table on the item's row, so a test may go on reading other fields with Value
  // straight after. If the item is missing the expectation fails, but the value of whatever row is
  // current is still returned.
  double Campo(MemTable& t, qint64 articolo, const char* campo) {
    EXPECT_TRUE(t.Locate("ARTICOLO", articolo)) << articolo;
    return t.Value(QLatin1String(campo)).toDouble();
  }
  // Turns each row into one text of all its fields and sorts the texts, so that two tables can be
  // compared whatever the order of their rows.
  static QStringList RigheTabella(MemTable& t) {
    QStringList l;
    for (bool ok = t.First(); ok; ok = t.Next()) {
      QStringList r;
      for (int k = 0; k < t.FieldCount(); ++k) r << t.Value(k).toString();
      l << r.join('|');
    }
    l.sort();
    return l;
  }
};

TEST_F(SuInventario, CasiDelCalcolo) {
  // Item a starts from 10 pieces worth 50, loads 10 for 70 and unloads 5, which leaves 15. The
  // average is taken on opening stock and loads, (50 + 70) / 20 = 6, so the stock is worth 90; the
  // unload's own amount of 40 plays no part.
  const qint64 a = Articolo("F", "C", "A1", "DESCRIZIONE, GRUPPOMERC", {"vite", "FERRAMENTA"});
  const qint64 b = Articolo("F", "C", "B1");
  Esegui("insert into COLLOCAZIONI (ARTICOLO, POSIZIONE1, POSIZIONE2) values (?, 'S', '3')", {a});
  Consolidato(2023, a, 10, 50);
  Movimento(a, "2024-02-01", "CARICO", 10, 70);
  // The mixed case is deliberate test data: the movement must count as an unload just like
  // SCARICO, or the stock of a would not come to 15.
  Movimento(a, "2024-03-01", "Scarico", 5, 40);
  Movimento(b, "2024-03-01", "SCARICO", 3, 30);
  Movimento(a, "2025-01-02", "CARICO", 100, 100);  // after the date
  Inventario inv(dm);
  // The year before, 2023, is consolidated, so the computation starts from it without a message.
  // 31 December of a year not yet consolidated is what makes the result open to consolidation.
  inv.Calcola({2024, 12, 31});
  EXPECT_TRUE(Messaggi().isEmpty()) << Messaggi().join("|").toStdString();
  EXPECT_TRUE(inv.consolidabile);
  EXPECT_EQ(inv.Titolo(), "Inventario non consolidato anno: 2024");
  MemTable& t = inv.TInventario();
  EXPECT_EQ(Campo(t, a, "RIMANENZA"), 15);
  EXPECT_EQ(Campo(t, a, "VAL_MEDIO_UNIT"), 6);
  EXPECT_EQ(Campo(t, a, "VAL_RIMANENZA"), 90);
  EXPECT_EQ(t.Value("GRUPPOMERC").toString(), "FERRAMENTA");
  // Campo has just placed the table on item a, so this and the group above are read from its row.
  EXPECT_EQ(t.Value("POSIZIONE1").toString(), "S");
  // Only unloads: negative stock valued 0.
  EXPECT_EQ(Campo(t, b, "RIMANENZA"), -3);
  EXPECT_EQ(Campo(t, b, "VAL_MEDIO_UNIT"), 0);
  EXPECT_EQ(Campo(t, b, "VAL_RIMANENZA"), 0);
  // Any other day is not a year-end.
  inv.Calcola({2024, 6, 30});
  EXPECT_FALSE(inv.consolidabile);
  EXPECT_EQ(inv.Titolo(), "Inventario al: 30/06/2024");
}

TEST_F(SuInventario, DalLUltimoConsolidato) {
  const qint64 a = Articolo("F", "C", "A1");
  Consolidato(2022, a, 2, 20);
  Movimento(a, "2022-12-20", "CARICO", 50, 50);  // inside the consolidated year
  Movimento(a, "2023-01-01", "CARICO", 3, 30);
  // A purchase dated in December but created in January counts in January.
  Movimento(a, "2023-12-30", "CARICO", 4, 40, "ACQ", "2024-01-05");
  Inventario inv(dm);
  // Neither 2023 nor 2024 is consolidated, so the start is 2022 and the user is told. The stock is
  // 2 + 3 + 4 = 9; the 50 pieces of December 2022 are already inside the closing figure and must
  // not be added again.
  inv.Calcola({2024, 12, 31});
  ASSERT_EQ(Messaggi().size(), 1);
  EXPECT_TRUE(Messaggi()[0].contains("relativo all'anno 2022.")) << Messaggi()[0].toStdString();
  EXPECT_EQ(Campo(inv.TInventario(), a, "RIMANENZA"), 9);
  interazione.messaggi.clear();
  // At the end of 2023 the purchase created on 5 January 2024 is still left out, which gives 2 + 3
  // = 5 in place of 9.
  inv.Calcola({2023, 12, 31});
  EXPECT_EQ(Campo(inv.TInventario(), a, "RIMANENZA"), 5);
}

TEST_F(SuInventario, ConsolidaERicarica) {
  const qint64 a = Articolo("F", "C", "A1"), b = Articolo("F", "C", "B1");
  Movimento(a, "2024-02-01", "CARICO", 4, 40);
  Movimento(b, "2024-02-01", "SCARICO", 1, 10);
  Inventario inv(dm);
  inv.Calcola({2024, 12, 31});
  // The location is edited in the computed table, not in COLLOCAZIONI; consolidating is what
  // carries it to the archive, as the query on POSIZIONE1 checks.
  inv.TInventario().Locate("ARTICOLO", a);
  inv.TInventario().Edit();
  inv.TInventario().SetValue("POSIZIONE1", "P9");
  inv.TInventario().Post();
  // Answers are queued before the command that asks for them: 100 accepts the question, while 101
  // is a refusal.
  interazione.risposte = {100};
  ASSERT_TRUE(inv.ConsolidaClick());
  // Two items are in the table but one row is stored: b has a stock of -1 and is left out of the
  // consolidated year.
  EXPECT_EQ(Sql("select count(*) from INV_CONSOLIDATO where ANNO=2024").toInt(), 1);
  EXPECT_EQ(Sql("select RIMANENZA from INV_CONSOLIDATO where ARTICOLO=?", {a}).toDouble(), 4);
  EXPECT_EQ(Sql("select POSIZIONE1 from COLLOCAZIONI where ARTICOLO=?", {a}).toString(), "P9");
  interazione.messaggi.clear();
  // Computing a year that is already consolidated shows its stored rows, so b is absent here, and
  // the two flags change places.
  inv.Calcola({2024, 12, 31});
  EXPECT_TRUE(inv.deconsolidabile);
  EXPECT_FALSE(inv.consolidabile);
  EXPECT_EQ(inv.Titolo(), "Inventario CONSOLIDATO anno: 2024");
  EXPECT_EQ(inv.TInventario().RecordCount(), 1);
  // Removed, then computed again.
  interazione.risposte = {100, 100};
  // Starts as true so that the false checked below can come from the command alone.
  bool chiudi = true;
  ASSERT_TRUE(inv.DeconsolidaClick(chiudi));
  EXPECT_FALSE(chiudi);
  EXPECT_EQ(Sql("select count(*) from INV_CONSOLIDATO").toInt(), 0);
  EXPECT_TRUE(inv.consolidabile);
  // With the stored year gone the table is built from the movements again, and b with its negative
  // stock is back.
  EXPECT_EQ(inv.TInventario().RecordCount(), 2);
}

// A row the archive refuses: neither the year's rows nor any location are stored, and the
// table shows what it showed.
TEST_F(SuInventario, ConsolidaRifiutataNonScriveNulla) {
  const qint64 a = Articolo("F", "C", "A1"), b = Articolo("F", "C", "B1");
  Movimento(a, "2024-02-01", "CARICO", 4, 40);
  Movimento(b, "2024-02-01", "CARICO", 2, 40);
  Inventario inv(dm);
  inv.Calcola({2024, 12, 31});
  MemTable& t = inv.TInventario();
  // Row a is valid and carries a changed location, so there is something that would be written if
  // the consolidation did not undo the whole set when b is refused.
  t.Locate("ARTICOLO", a);
  t.Edit();
  t.SetValue("POSIZIONE1", "P1");
  t.Post();
  t.Locate("ARTICOLO", b);
  t.Edit();
  t.SetValue("DESCRIZIONE", QString(140, 'x'));  // longer than the stored column
  t.Post();
  interazione.risposte = {100};
  EXPECT_FALSE(inv.ConsolidaClick());
  EXPECT_EQ(Sql("select count(*) from INV_CONSOLIDATO").toInt(), 0);
  EXPECT_EQ(Sql("select count(*) from COLLOCAZIONI where ARTICOLO=?", {a}).toInt(), 0);
  EXPECT_EQ(t.RecordCount(), 2);
  // The total loaded is still there, so the table holds the computed rows and was not emptied or
  // replaced by the failed attempt. The year can still be consolidated.
  EXPECT_EQ(Campo(t, a, "TOT_QTA_CAR"), 4);
  EXPECT_TRUE(inv.consolidabile);
}

TEST_F(SuInventario, EsportaEImportaDanLeStesseRighe) {
  const qint64 a = Articolo("F", "C", "A1", "GRUPPOMERC", {"G1"});
  const qint64 b = Articolo("F", "C", "B1");
  Movimento(a, "2024-02-01", "CARICO", 4, 42);
  // 3 pieces for 10 give an average without a finite decimal form, which tests that the workbook
  // carries the figures through without changing them.
  Movimento(b, "2024-02-01", "CARICO", 3, 10);
  Inventario inv(dm);
  inv.Calcola({2024, 12, 31});
  const QString f = QDir(dir.path()).filePath("inv.xlsx");
  ASSERT_TRUE(inv.Esporta(f));
  // Taken before the rows are deleted, as it is the reference for what the import must rebuild.
  const auto prima = RigheTabella(inv.TInventario());
  interazione.risposte = {100};
  ASSERT_TRUE(inv.Elimina("tutto"));
  EXPECT_EQ(inv.TInventario().RecordCount(), 0);
  ASSERT_TRUE(inv.Importa(f));
  EXPECT_EQ(RigheTabella(inv.TInventario()), prima);
  // An unreadable workbook or another extension change nothing.
  QFile rotto(QDir(dir.path()).filePath("rotto.xlsx"));
  ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
  rotto.write("non un foglio");
  rotto.close();
  EXPECT_FALSE(inv.Importa(rotto.fileName()));
  EXPECT_FALSE(inv.Importa(QDir(dir.path()).filePath("inv.csv")));
  EXPECT_EQ(inv.TInventario().RecordCount(), 2);
}

TEST_F(SuInventario, ImportaPerCodice) {
  const qint64 a = Articolo("F", "C", "A1", "COSTONETTISSIMO, PRZQTA", {10, 3});
  Articolo("D", "D", "D1");
  Articolo("D", "D", "D2");
  // Gives two items the same compound code, so that DOPPIO in the sheet does not point to one
  // item.
  Esegui("update ARTICOLI set CODCOMPOSTO='DOPPIO' where CODART in ('D1', 'D2')");
  const QString f = Foglio("inv.xlsx", {{"codcomposto", "RIMANENZA"},
                                        {"F.C.A1", 2.0},
                                        {"DOPPIO", 5.0},
                                        {"NESSUNO", 1.0}});
  Inventario inv(dm);
  // The header is matched whatever its case. A code borne by two items and one borne by none are
  // both skipped, and the import still succeeds with the one row it could resolve.
  ASSERT_TRUE(inv.Importa(f));
  ASSERT_EQ(inv.TInventario().RecordCount(), 1);
  // The sheet has no value column, so the unit value comes from the item's net cost, 10 / 3. The
  // stock value is rounded after the product: 2 x 3.3333 gives 6.667, while rounding the unit
  // value first would give 6.666.
  EXPECT_NEAR(Campo(inv.TInventario(), a, "VAL_MEDIO_UNIT"), 10.0 / 3, 1e-9);
  EXPECT_EQ(Campo(inv.TInventario(), a, "VAL_RIMANENZA"), 6.667);
}

TEST_F(SuInventario, TrascinaCaricaEdElimina) {
  const qint64 a = Articolo("F", "C", "A1", "INVENT, GIAC, COSTONETTISSIMO, PRZQTA, GRUPPOMERC",
                            {"S", 4, 20, 2, QString(40, 'G')});
  const qint64 b = Articolo("F", "C", "B1", "INVENT, GIAC", {"S", 0});
  Inventario inv(dm);
  // Both items are marked for the inventory, but b has no stock and is left out. The value of a is
  // 4 x 20 / 2 = 40, the net cost divided by the pieces it refers to.
  ASSERT_TRUE(inv.CaricaGiacenze());
  ASSERT_EQ(inv.TInventario().RecordCount(), 1);
  EXPECT_EQ(Campo(inv.TInventario(), a, "VAL_RIMANENZA"), 40);
  EXPECT_TRUE(interazione.avanzamenti.isEmpty());  // ten items or fewer
  // Item a is offered with other figures to show that a row already present is not counted again.
  // For b, a picked quantity of 0 becomes 1 and the decimal comma of 2,5 is understood, so its
  // value is 2.5.
  const QString xml = "<ARTICOLI_OV><RIGHE><RIGA><PROGRESSIVO>" + QString::number(a) +
                      "</PROGRESSIVO><_QTASEL>3</_QTASEL><COSTONETTISSIMO>9</COSTONETTISSIMO></RIGA><RIGA>"
                      "<PROGRESSIVO>" + QString::number(b) +
                      "</PROGRESSIVO><_QTASEL>0</_QTASEL><COSTONETTISSIMO>2,5</COSTONETTISSIMO>"
                      "</RIGA></RIGHE></ARTICOLI_OV>";
  EXPECT_EQ(inv.AccettatoreDrag(xml), 1);  // a is there already
  EXPECT_EQ(Campo(inv.TInventario(), b, "RIMANENZA"), 1);
  EXPECT_EQ(Campo(inv.TInventario(), b, "VAL_RIMANENZA"), 2.5);
  EXPECT_EQ(inv.AccettatoreDrag("<ARTICOLI><RIGHE/></ARTICOLI>"), 0);
  // The group's question shows 30 characters and deletes by the whole group.
  inv.TInventario().Locate("ARTICOLO", a);
  interazione.risposte = {100};
  ASSERT_TRUE(inv.Elimina("gruppo"));
  EXPECT_EQ(interazione.messaggi.last().testo,
            "Eliminare dall'inventario articoli del gruppo \"" + QString(30, 'G') + "\"");
  // The row left is b, which has no group.
  EXPECT_EQ(inv.TInventario().RecordCount(), 1);
}

// --- sheet imports --------------------------------------------------------------------------

TEST_F(SuInventario, ImportaArticoliChiaviEGeneratore) {
  Articolo("F", "C", "ESISTE");
  // The row without a key stands before the one with key 3, so a key drawn for it could collide
  // with a key met further down. The blank row is passed over and not counted, hence three rows.
  const QString f = Foglio("art.xlsx", {{"PROGRESSIVO", "descrizione", "CODART", "UM"},
                                        {500.0, "con chiave", "K500", "PZ"},
                                        {QVariant(), "senza chiave", "K0", "PZ"},
                                        {},
                                        {3.0, "chiave tre", "K3", "MT"}});
  interazione.risposte = {100};
  const EsitoImportazione e = ImportaAnagraficaArticoli(dm, f);
  EXPECT_EQ(e.righe, 3) << e.errori.join("|").toStdString();
  EXPECT_EQ(Sql("select DESCRIZIONE from ARTICOLI where PROGRESSIVO=500").toString(), "con chiave");
  const qint64 nuovo = Sql("select PROGRESSIVO from ARTICOLI where CODART='K0'").toLongLong();
  // The generated key must avoid the keys given anywhere in the sheet, not just those of the rows
  // already imported.
  EXPECT_NE(nuovo, 3);
  EXPECT_NE(nuovo, 500);
  EXPECT_EQ(Sql("select DESCRIZIONE from ARTICOLI where PROGRESSIVO=3").toString(), "chiave tre");
  // The next new item comes after the imported keys.
  EXPECT_GT(Sql("select gen_id(GEN_ARTICOLI_ID, 1) from RDB$DATABASE").toLongLong(), 500);
}

TEST_F(SuInventario, ImportaArticoliRigaRifiutataNonScriveNulla) {
  // The unit of measure in the last row is too long for its column. The items are imported as a
  // whole, so the valid row OK1 must vanish with it.
  const QString f = Foglio("art.xlsx", {{"CODART", "UM"}, {"OK1", "PZ"}, {"KO", "TROPPOLUNGA"}});
  interazione.risposte = {100};
  const EsitoImportazione e = ImportaAnagraficaArticoli(dm, f);
  EXPECT_EQ(e.righe, 0);
  ASSERT_EQ(e.errori.size(), 1);
  // The row reported is the one in the sheet, header included: the second item is in row 3.
  EXPECT_TRUE(e.errori[0].startsWith("Errore riscontrato a riga: 3\r")) << e.errori[0].toStdString();
  EXPECT_EQ(Sql("select count(*) from ARTICOLI where CODART='OK1'").toInt(), 0);
  // "No" to the question, or a file that is no workbook: nothing.
  interazione.risposte = {101};
  EXPECT_FALSE(ImportaAnagraficaArticoli(dm, f).eseguita);
  EXPECT_FALSE(ImportaAnagraficaArticoli(dm, QDir(dir.path()).filePath("manca.xls")).eseguita);
}

TEST_F(SuInventario, ImportaCollocazioni) {
  const qint64 a = Articolo("F", "C", "A1"), b = Articolo("F", "C", "B1");
  // Excel holds numbers as doubles, so the keys are written as such. A location given as 7.0 must
  // be stored as the text 7, and POSIZIONE2, which the sheet lacks, is filled with NC.
  const QString f = Foglio("col.xlsx", {{"PROGRESSIVO", "POSIZIONE1"}, {double(a), "S1"}, {double(b), 7.0}});
  interazione.risposte = {100};
  EXPECT_EQ(ImportaCollocazioni(dm, f).righe, 2);
  EXPECT_EQ(Sql("select POSIZIONE2 from COLLOCAZIONI where ARTICOLO=?", {a}).toString(), "NC");
  EXPECT_EQ(Sql("select POSIZIONE1 from COLLOCAZIONI where ARTICOLO=?", {b}).toString(), "7");
}

TEST_F(SuInventario, ImportaSoggettiRigaPerRiga) {
  // The highest key before the import, 0 on an empty table, so that subjects already stored under
  // the same names are not counted below.
  const qint64 esistente = Sql("select coalesce(max(PROGRESSIVO), 0) from SOGGETTI").toLongLong();
  const QString f = Foglio("sog.xlsx", {{"RAGSOC", "CAP"},
                                        {"Rossi srl", "35100"},
                                        {"Bianchi", "123456789012345678901234567890"},
                                        {"Verdi", "20100"}});
  interazione.risposte = {100};
  const EsitoImportazione e = ImportaAnagraficaSoggetti(dm, f);
  // Unlike the items, each subject stands alone: the overlong postal code in sheet row 3 is
  // refused and reported, while the rows before and after it are kept.
  EXPECT_EQ(e.righe, 2);
  ASSERT_EQ(e.errori.size(), 1);
  EXPECT_TRUE(e.errori[0].startsWith("Errore riscontrato a riga: 3\r"));
  EXPECT_EQ(Sql("select count(*) from SOGGETTI where RAGSOC in ('Rossi srl', 'Verdi') and PROGRESSIVO>?",
                {esistente}).toInt(), 2);
}

}  // namespace
}  // namespace orv::test
