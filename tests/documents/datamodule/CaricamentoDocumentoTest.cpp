// The document data module's tables and the loading of a stored document: margins, caches,
// lookups, e-invoice sections, closing.
#include <gtest/gtest.h>

#include "platform/dataset/QueryDataSet.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// A stored document (id 50) of item rows: (item, TOTPARZ, TOTCOSTO, CALCOLALO, CODIVAART).
struct RigaSalvata {
  int articolo;
  double totale, costo;
  const char* calcola;
  const char* iva;
};

// Writes straight to the tables, so a test sees only what loading makes of them. Rows are numbered
// 10, 20 and so on in list order. FILIDESTDOC is fixed at 3, so a test that needs a customer must
// insert SOGGETTI row 3.
void Salva(Ambiente& a, const QList<RigaSalvata>& righe, const QString& commessa = QString()) {
  a.Esegui(
      "insert into DOCT (PROGRESSIVO, TIPODOC, FILIDESTDOC, COMMESSA, DATAEMISS) values "
      "(50, 'FAT', 3, ?, DATE '2024-05-02')",
      {commessa});
  int n = 10;
  for (const RigaSalvata& r : righe) {
    // Quantity is fixed at 1, which lets the same figure serve as price and row total, and
    // likewise as unit cost and total cost.
    a.Esegui(
        "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, ARTICOLO, QTA, PREZZO, TOTPARZ, "
        "COSTONETTOUNIT, TOTCOSTO, CALCOLALO, CODIVAART, PRZFISSO) values "
        "(0, 50, ?, ?, 1, ?, ?, ?, ?, ?, ?, 'N')",
        {n, r.articolo, r.totale, r.totale, r.costo, r.costo, r.calcola, r.iva});
    n += 10;
  }
}

struct CasoMargini {
  const char* nome;
  QList<RigaSalvata> righe;
  // The margin is a percentage of the costs, not of the revenues, and is 0 when the costs are 0.
  double ricavi, costi, margine;
};
// Shows the case by its name in gtest's output instead of a dump of its bytes.
void PrintTo(const CasoMargini& c, std::ostream* os) { *os << c.nome; }

class MarginiAlCaricamento : public ::testing::TestWithParam<CasoMargini> {
 protected:
  Ambiente a{true};
};

TEST_P(MarginiAlCaricamento, SoloRigheContateNonCancellateConIva) {
  Salva(a, GetParam().righe);
  ASSERT_TRUE(a.doc().CaricaDocumento(50)) << a.doc().UltimoErrore().toStdString();
  EXPECT_DOUBLE_EQ(a.testa().Value("_TOTRICAVI").toDouble(), GetParam().ricavi);
  EXPECT_DOUBLE_EQ(a.testa().Value("_TOTCOSTI").toDouble(), GetParam().costi);
  EXPECT_DOUBLE_EQ(a.testa().Value("_MARGINE_PERC").toDouble(), GetParam().margine);
}

// In the first case one row has CALCOLALO N and the other has no VAT code, so neither counts. In
// the last, revenues are 100 + 20 = 120 and costs 80 + 20 = 100, so the margin is 20 / 100 = 20%;
// measured on revenues it would be about 16.7%.
INSTANTIATE_TEST_SUITE_P(
    Casi, MarginiAlCaricamento,
    ::testing::Values(
        CasoMargini{"NessunaRigaContata", {{0, 100, 50, "N", "022"}, {0, 10, 5, "S", ""}}, 0, 0, 0},
        CasoMargini{"RicaviSenzaCosti", {{0, 100, 0, "S", "022"}}, 100, 0, 0},
        CasoMargini{
            "DueAliquote", {{0, 100, 80, "S", "022"}, {0, 20, 20, "S", "010"}}, 120, 100, 20}));

TEST_F(DocumentoSuDatabase, CaricareDueVolteLasciaUnaVoceCachePerArticolo) {
  a.Esegui(
      "insert into ARTICOLI (PROGRESSIVO, CODART, DESCR3, LOTTOMIN) values (5, 'A5', 'alt', 3)");
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART) values (6, 'A6')");
  a.Esegui("insert into CANTIERI (ID, CODICESTR) values (1, 'C-01')");
  Salva(a, {{5, 1, 0, "S", "022"}, {5, 2, 0, "S", "022"}, {6, 3, 0, "S", "022"}}, "1");
  // The second pass shows that a reload replaces the caches instead of adding to them: rows for
  // items 5, 5 and 6 must still give one entry each for 5 and 6, and a single job.
  for (int volta = 0; volta < 2; ++volta) {
    ASSERT_TRUE(a.doc().CaricaDocumento(50));
    MemTable& cache = *a.doc().Tabella("TArticoliSuDocumento");
    QList<qint64> articoli;
    for (bool r = cache.First(); r; r = cache.Next())
      articoli << cache.Value("PROGRESSIVO").toLongLong();
    // The order of the cache is not part of the check, so the ids are sorted before comparing.
    std::sort(articoli.begin(), articoli.end());
    EXPECT_EQ(articoli, QList<qint64>({5, 6}));
    EXPECT_EQ(a.doc().Tabella("TMemCommesse")->RecordCount(), 1);
  }
  EXPECT_EQ(a.testa().Value("_COMMESSA").toString(), "C-01");
  EXPECT_EQ(a.DiRiga(10, "ARTICOLO").toLongLong(), 5);
  // The underscore fields are read from the current row, so the cursor has to be put on row 10
  // first. Its item is 5, whose code, alternative description and minimum lot were inserted above.
  ASSERT_TRUE(a.righe().Locate("NRIGA", 10));
  EXPECT_EQ(a.righe().Value("_CODBREVE").toString(), "A5");
  EXPECT_EQ(a.righe().Value("_DESCRALTERNATIVA").toString(), "alt");
  EXPECT_DOUBLE_EQ(a.righe().Value("_LOTTOMIN").toDouble(), 3);
  EXPECT_DOUBLE_EQ(a.righe().Value("_IVAPERC").toDouble(), 22);
  // Both tables must come out of a load with Tag back at 0; on the e-invoice table a leftover
  // value would select a section.
  EXPECT_EQ(a.righe().Tag, 0);
  EXPECT_EQ(a.doc().TMemFPA()->Tag, 0);
}

// Job 99 has no CANTIERI row. The load must still succeed, with the job's code left blank.
TEST_F(DocumentoSuDatabase, UnaCommessaSenzaCantiereLasciaLaCacheVuota) {
  Salva(a, {}, "99");
  ASSERT_TRUE(a.doc().CaricaDocumento(50));
  EXPECT_EQ(a.doc().Tabella("TMemCommesse")->RecordCount(), 0);
  EXPECT_TRUE(a.testa().Value("_COMMESSA").toString().isEmpty());
}

TEST_F(DocumentoSuDatabase, UnDocumentoMancanteCaricaTabelleVuote) {
  // An unknown id is not an error: the load returns true with open, empty tables, so a caller has
  // to look at the header's RecordCount to learn that nothing was found.
  EXPECT_TRUE(a.doc().CaricaDocumento(777));
  EXPECT_EQ(a.testa().RecordCount(), 0);
  EXPECT_EQ(a.righe().RecordCount(), 0);
  EXPECT_TRUE(a.testa().Active());
}

// The category comes from subject 3, the one Salva writes as the header's FILIDESTDOC.
TEST_F(DocumentoSuDatabase, CategoriaDelTitolareECondizioniParticolari) {
  a.Esegui(
      "insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, CATMERC) values (3, 'C', 'Rossi', "
      "'EDILI')");
  Salva(a, {});
  a.RegistraServizi();
  ASSERT_TRUE(a.doc().CaricaDocumento(50));
  EXPECT_EQ(a.doc().CATMERC_CLI, "EDILI");
  EXPECT_TRUE(a.doc().Has_Articoli_A_Prezzo_Bloccato);
}

TEST_F(DocumentoSuDatabase, ICorrieriDellaTestaSonoTuttiQuelloDiCORR) {
  a.Esegui(
      "insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, INDIRIZZO, CAP, CITTA, PROV) "
      "values (21, 'R', 'Veloce', 'Via Po 1', '10100', 'Torino', 'TO')");
  a.Esegui(
      "insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, INDIRIZZO, CAP, CITTA, PROV) "
      "values (22, 'R', 'Lento', 'Via Dora 2', '20100', 'Milano', 'MI')");
  a.Esegui(
      "insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, CANCELLATO) "
      "values (23, 'R', 'Chiuso', 'S')");
  // CORR points at the second carrier, so a lookup that merely took the first row would show
  // Veloce and fail.
  a.Nuovo({{"CORR", 22}, {"PAG", "B37"}, {"TIPODOC", "FAT"}, {"CAUSALE", "VEN"}});
  ASSERT_TRUE(a.testa().Post());
  const MemTable& t = a.testa();
  EXPECT_EQ(t.Value("_CORRIERE").toString(), "Lento");
  EXPECT_EQ(t.Value("_INDIRIZZOCORRIERE").toString(), "Via Dora 2");
  EXPECT_EQ(t.Value("_CAPCORRIERE").toString(), "20100");
  EXPECT_EQ(t.Value("_CITTACORRIERE").toString(), "Milano");
  EXPECT_EQ(t.Value("_PROVCORRIERE").toString(), "MI");
  EXPECT_EQ(t.Value("_Pagamento").toString(), "BONIFICO A 30/60/90GG F.M.D.F.");
  EXPECT_EQ(t.Value("_DESCRTIPODOC").toString(), "FATTURA");
  EXPECT_EQ(t.Value("_Causale").toString(), "VENDITA");
  EXPECT_EQ(t.Value("LookMovMagCausale").toString(), "scarico");
  // Three carriers were inserted, but 23 is cancelled and stays out of the lookup table.
  EXPECT_EQ(a.doc().Tabella("TLookCorrieri")->RecordCount(), 2);
}

// The head's lookups answer from the table as it is now: edited in place or read again.
TEST_F(DocumentoSuDatabase, LaTestaVedeLaTabellaDiRicercaComeOra) {
  a.Nuovo({{"PAG", "B37"}, {"TIPODOC", "FAT"}});
  ASSERT_TRUE(a.testa().Post());
  EXPECT_EQ(a.testa().Value("_Pagamento").toString(), "BONIFICO A 30/60/90GG F.M.D.F.");
  MemTable& pagamenti = *a.doc().Tabella("TLookPag");
  ASSERT_TRUE(pagamenti.Locate("CODICE", "B37"));
  ASSERT_TRUE(pagamenti.Edit());
  pagamenti.SetValue("DESCR", "BONIFICO 30GG");
  ASSERT_TRUE(pagamenti.Post());
  // Nothing is changed between Edit and Post: the pair only makes the header work out its lookup
  // fields again.
  ASSERT_TRUE(a.testa().Edit());
  ASSERT_TRUE(a.testa().Post());
  EXPECT_EQ(a.testa().Value("_Pagamento").toString(), "BONIFICO 30GG");
  a.Esegui("update PAGAMENTI set DESCR='BONIFICO 60GG' where CODICE='B37'");
  // The update above went to the database alone; the table in memory keeps 30GG until
  // InitTabelle(7) reads the payments again.
  a.doc().InitTabelle(7);
  ASSERT_TRUE(a.testa().Edit());
  ASSERT_TRUE(a.testa().Post());
  EXPECT_EQ(a.testa().Value("_Pagamento").toString(), "BONIFICO 60GG");
}

// A caller loading many documents in one snapshot keeps the lookup tables the first load read;
// the next snapshot reads them again, and without the request every load does.
TEST_F(DocumentoSuDatabase, LeTabelleDiRicercaTenuteFinoAllaProssimaIstantanea) {
  Salva(a, {});
  a.Esegui("update DOCT set PAG='B37' where PROGRESSIVO=50");
  // Changes the description in the database, reloads, and returns what the header then shows.
  // Getting the argument back means the lookup table was read again; getting an older text means
  // it was kept.
  const auto pagamento = [this](const char* descrizione) {
    a.Esegui("update PAGAMENTI set DESCR=? where CODICE='B37'", {descrizione});
    EXPECT_TRUE(a.doc().CaricaDocumento(50));
    return a.testa().Value("_Pagamento").toString().toStdString();
  };
  a.doc().TieniRicerche(true);
  EXPECT_EQ(pagamento("UNO"), "UNO");
  EXPECT_EQ(pagamento("DUE"), "UNO");
  // Asking again while already keeping starts a new snapshot: the next load drops the kept UNO and
  // reads TRE.
  a.doc().TieniRicerche(true);
  EXPECT_EQ(pagamento("TRE"), "TRE");
  a.doc().TieniRicerche(false);
  EXPECT_EQ(pagamento("QUATTRO"), "QUATTRO");
  EXPECT_EQ(pagamento("CINQUE"), "CINQUE");
}

TEST_F(DocumentoSuDatabase, LeTabelleDiRicercaTengonoSoloLeVociNonCancellate) {
  a.Esegui("update ALIVA set CANCELLATO='S' where CODICE='004'");
  a.doc().InitTabelle(2);
  MemTable& iva = *a.doc().Tabella("TLookIVA");
  EXPECT_FALSE(iva.Locate("CODICE", "004"));
  EXPECT_TRUE(iva.Locate("CODICE", "022"));
  const int righe = iva.RecordCount();
  // Numbers 14 and -2 must be harmless: the VAT table keeps its rows and no progress is reported.
  a.doc().InitTabelle(14);
  a.doc().InitTabelle(-2);
  EXPECT_EQ(iva.RecordCount(), righe);
  EXPECT_TRUE(a.interazione().avanzamenti.isEmpty());
}

// XXX has no entry among the document types and must answer false, like a type that does not ask
// for the date.
TEST_F(DocumentoSuDatabase, DataObbligatoriaDalTipoDocumento) {
  a.Esegui("update TIPODOCEM set DATAOBBLIGATORIA='S' where CODICE='VER'");
  for (const auto& [tipo, attesa] : {std::pair{"VER", true}, {"FAT", false}, {"XXX", false}}) {
    // The header is closed so that each turn starts a new document rather than adding to the
    // previous one.
    a.testa().Close();
    a.Nuovo({{"TIPODOC", tipo}});
    EXPECT_EQ(a.doc().GetDataObbligatoria(), attesa) << tipo;
  }
}

struct CasoSezione {
  int tag;
  // Differs from tag only for 0, which turns into 10 when a row is appended.
  int tagDopo;
  const char* sezione;
};
void PrintTo(const CasoSezione& c, std::ostream* os) { *os << "Tag" << c.tag; }

class SezioniFPA : public ::testing::TestWithParam<CasoSezione> {
 protected:
  Ambiente a{false};
};

TEST_P(SezioniFPA, IlTagDaLaSezione) {
  a.Nuovo({{"PROGRESSIVO", 8}});
  // Posting takes the header out of editing, so the Modifica state checked below can only come
  // from the append to the e-invoice table.
  ASSERT_TRUE(a.testa().Post());
  MemTable& fpa = *a.doc().TMemFPA();
  a.doc().ImpostaTagFPA(GetParam().tag);
  ASSERT_TRUE(fpa.Append());
  EXPECT_EQ(a.testa().State(), StatoDataSet::Modifica);
  ASSERT_TRUE(fpa.Post());
  EXPECT_EQ(fpa.Tag, GetParam().tagDopo);
  EXPECT_EQ(fpa.Value("SEZIONE").toString(), GetParam().sezione);
  // The new row is tied to its header by the header's PROGRESSIVO, set to 8 above.
  EXPECT_EQ(fpa.Value("RIFTESTA").toLongLong(), 8);
  EXPECT_EQ(fpa.Value("CANCELLATO").toString(), "N");
}

// Tag 20 has no section: the row is still accepted, with SEZIONE empty and the tag unchanged.
INSTANTIATE_TEST_SUITE_P(Sezioni, SezioniFPA,
                         ::testing::Values(CasoSezione{0, 10, "2.1.2"},
                                           CasoSezione{13, 13, "2.1.5"},
                                           CasoSezione{15, 15, "2.1.8"},
                                           CasoSezione{16, 16, "2.1.7"}, CasoSezione{20, 20, ""}));

TEST_F(DocumentoInMemoria, IlFiltroDelleSezioniSegueIlTag) {
  MemTable& fpa = *a.doc().TMemFPA();
  ASSERT_TRUE(fpa.Open());
  for (int tag : {10, 15, 15, 16}) {
    a.doc().ImpostaTagFPA(tag);
    ASSERT_TRUE(fpa.Append());
    ASSERT_TRUE(fpa.Post());
  }
  // The filter is switched on once, after the rows are in; from then on changing the tag is enough
  // to change what is visible. Tag 15 shows two of the four rows, and tag 0 shows them all.
  fpa.SetFiltered(true);
  a.doc().ImpostaTagFPA(15);
  EXPECT_EQ(fpa.RecordCount(), 2);
  a.doc().ImpostaTagFPA(0);
  EXPECT_EQ(fpa.RecordCount(), 4);
}

TEST_F(DocumentoSuDatabase, ChiudereETogliereLeTabelleUnaVolta) {
  a.Nuovo({{"TIPODOC", "FAT"}});
  // Opened by hand so that the check after the first close proves CloseAllTabelle(false) leaves
  // this table alone.
  ASSERT_TRUE(a.doc().TMemDett2()->Open());
  a.doc().CloseAllTabelle(false);
  EXPECT_FALSE(a.testa().Active());
  EXPECT_FALSE(a.doc().Tabella("TLookIVA")->Active());
  EXPECT_TRUE(a.doc().TMemDett2()->Active());
  // With true the tables are removed, not just closed, so pointers taken earlier must not be used
  // again and Tabella returns null. TMemDett2 and TMemFPA are exceptions and remain.
  a.doc().CloseAllTabelle(true);
  for (const char* n :
       {"TMemTesta", "TMemDett", "TArticoliSuDocumento", "TLookPag", "TMemTipiDocumento"})
    EXPECT_EQ(a.doc().Tabella(n), nullptr) << n;
  EXPECT_EQ(a.doc().QLookBancheCli(), nullptr);
  EXPECT_NE(a.doc().TMemDett2(), nullptr);
  EXPECT_NE(a.doc().TMemFPA(), nullptr);
  // A repeated call must cope with tables that are already gone.
  a.doc().CloseAllTabelle(true);
}

}  // namespace
