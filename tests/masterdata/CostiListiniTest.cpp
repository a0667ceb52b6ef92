// Item costs from purchase documents and from the articles of their price lists, on real main
// and price-list databases.
#include <gtest/gtest.h>

#include <QDate>

#include "platform/FormatoItaliano.h"
#include "platform/dataset/DataSetInCache.h"
#include "platform/Interazione.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/masterdata/SupportoPrezzi.h"

namespace {

using orv::test::EseguiSql;

// Fixture for the cost tests. Each test runs with one markup rule and one purchase document type,
// then adds its own articles and documents.
class Costi : public orv::test::SuPrezzi {
 protected:
  void SetUp() override {
    // The table is emptied first so that the rule below is the only one. It has '*' in its family
    // and category columns and 100 in RIC1 to RIC8, so a recomputed sale price is twice the cost:
    // 30 gives 60, 9.62 gives 19.24.
    Esegui("delete from RICARICHI");
    Esegui("insert into RICARICHI (ID, CLIENTE, CANTIERE, FAMIGLIA, CATEGORIA, FAMSCO, FAMSTAT, "
           "GRUPPOMERC, PARTIDA, RIC1, RIC2, RIC3, RIC4, RIC5, RIC6, RIC7, RIC8, IMPORTODA, "
           "IMPORTOA, CANEXCEED, RICMIN) values (1, 0, 0, '*', '*', '*', '*', '*', 'I', 100, 100, "
           "100, 100, 100, 100, 100, 100, 0, 10000000, 'S', 0)");
    // ZAC is the type documento() writes. Its FLAG_SYS, 'ACQ', is the value UltimoPrezzoECosto
    // searches by.
    Esegui("insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, TIPOSUCOMMESSA) values "
           "('ZAC', 'ACQUISTO DI PROVA', 'ACQ', 'ACQUISTO')");
  }
  // The starting values all differ (costs 50, 40, 30, prices 7 and 9), so a check can tell which
  // column was kept or used as a source. `costi` and `prezzi` are the flags for updates from
  // documents, `altro` the one for updates from price lists. An empty `data` stores a null date.
  void articolo(qint64 id, const QString& costi, const QString& prezzi, const QString& data,
                const QString& altro = "N") {
    Esegui(QStringLiteral("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, PRZQTA, "
                          "COSTOLORDO, COSTONETTO, COSTONETTISSIMO, PV1, PV3, AGG_COSTI_CON_DOC, "
                          "AGG_PREZZI_CON_DOC, AGGDALISTINO, DATAULTPREZZO, SCOLLEGA) values (?, ?, "
                          "'ARTICOLO', 1, 50, 40, 30, 7, 9, ?, ?, ?, ?, 'N')"),
           {id, QStringLiteral("ART%1").arg(id), costi, prezzi, altro,
            data.isEmpty() ? QVariant() : QVariant(QDate::fromString(data, Qt::ISODate))});
  }
  // Writes a header and its single row, quantity 1, so the row total equals the net price.
  // QString::number keeps six significant digits of a double, so a longer price would be stored
  // rounded.
  void documento(qint64 id, const QString& data, qint64 articolo, double prezzo, double sconto1,
                 double netto, double costo = 0) {
    // The context variable lives in the transaction, so it is set in the same block as the inserts
    // and before them. R only receives the function's result.
    Esegui("execute block as declare variable R integer; begin R = "
           "rdb$set_context('USER_TRANSACTION', 'bulkload', '1'); insert into DOCT (PROGRESSIVO, "
           "TIPODOC, FILIDESTDOC, DATAEMISS) values (" +
           QString::number(id) + ", 'ZAC', 5, date '" + data +
           "'); insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, QTA, PREZZO, "
           "SCONTO1, PREZZONETTO, COSTONETTOUNIT, TOTPARZ) values (gen_id(GEN_DOCD_ID, 1), " +
           QString::number(id) + ", 10, 'A', " + QString::number(articolo) + ", 1, " +
           QString::number(prezzo) + ", " + QString::number(sconto1) + ", " +
           QString::number(netto) + ", " + QString::number(costo) + ", " + QString::number(netto) +
           "); end");
  }
  // A null column reads as 0 here; use testo() where null and zero must be told apart. The column
  // name is joined into the text because SQL takes no parameter there.
  double valore(const QString& campo, qint64 id) {
    return Sql("select " + campo + " from ARTICOLI where PROGRESSIVO=?", {id}).toDouble();
  }
  QVariant testo(const QString& campo, qint64 id) {
    return Sql("select " + campo + " from ARTICOLI where PROGRESSIVO=?", {id});
  }
};

// One document with three articles, one for each combination: costs only, prices only, and both
// flags but a later price date.
TEST_F(Costi, DaUnDocumentoDAcquisto) {
  articolo(1, "S", "N", "2024-01-01");
  articolo(2, "N", "S", "2024-01-01");
  articolo(3, "S", "S", "2025-06-01");  // priced after the document: left alone
  documento(100, "2025-03-05", 1, 100, 10, 90);
  // documento() would write a second header, so rows 20 and 30 are added to document 100 by hand.
  // They must be there before the update call, which takes the whole document.
  Esegui("execute block as declare variable R integer; begin R = "
         "rdb$set_context('USER_TRANSACTION', 'bulkload', '1'); insert into DOCD (PROGRESSIVO, "
         "RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, QTA, PREZZO, SCONTO1, PREZZONETTO) values "
         "(gen_id(GEN_DOCD_ID, 1), 100, 20, 'A', 2, 1, 100, 10, 90); insert into DOCD "
         "(PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, QTA, PREZZO, SCONTO1, PREZZONETTO) "
         "values (gen_id(GEN_DOCD_ID, 1), 100, 30, 'A', 3, 1, 100, 10, 90); end");
  dm.AggiornaArticoliDaDoc(100);
  EXPECT_NEAR(valore("COSTOLORDO", 1), 100, 1e-9);
  EXPECT_NEAR(valore("SCONTOF1", 1), 10, 1e-9);
  // 100 less 10 % is 90. The row was stored with COSTONETTOUNIT 0, and that zero must not end up
  // as the cost.
  EXPECT_NEAR(valore("COSTONETTO", 1), 90, 1e-9);
  EXPECT_NEAR(valore("COSTONETTISSIMO", 1), 90, 1e-9);
  EXPECT_NEAR(valore("SCONTOE1", 1), 0, 1e-9);
  EXPECT_NEAR(valore("PV1", 1), 7, 1e-9);  // no price flag
  EXPECT_EQ(testo("DATAULTPREZZO", 1).toDate(), QDate(2025, 3, 5));
  // Prices only: the date and the scheme's prices (100 % on its own net-net 30), costs kept.
  EXPECT_EQ(testo("DATAULTPREZZO", 2).toDate(), QDate(2025, 3, 5));
  EXPECT_NEAR(valore("COSTOLORDO", 2), 50, 1e-9);
  EXPECT_NEAR(valore("PV1", 2), 60, 1e-9);
  EXPECT_NEAR(valore("COSTOLORDO", 3), 50, 1e-9);
  EXPECT_EQ(testo("DATAULTPREZZO", 3).toDate(), QDate(2025, 6, 1));
  // One progress bar serves the whole document, not one for each article.
  ASSERT_EQ(interazione.avanzamenti.size(), 1);
  EXPECT_EQ(interazione.avanzamenti[0]->richiesta.titolo,
            "Aggiornamento prezzi anagrafica articoli...");
}

// Article 1 has both flags off, article 2 both on with two purchases, of which the later must win.
TEST_F(Costi, DallUltimoAcquisto) {
  articolo(1, "N", "N", "2024-01-01");
  articolo(2, "S", "S", "2024-01-01");
  documento(100, "2025-03-05", 1, 100, 10, 90);
  documento(101, "2025-01-05", 2, 10, 0, 10);
  documento(102, "2025-02-05", 2, 10.126, 5, 9.6197);
  dm.AggiornaArticoloDaUltimoDoc(1, "E", 2);
  // With both flags off the date becomes today's, while the document's own date goes into
  // ULT_SCHEDA and the costs stay at 50.
  EXPECT_EQ(testo("DATAULTPREZZO", 1).toDate(), QDate::currentDate());
  EXPECT_EQ(testo("ULT_SCHEDA", 1).toString(), "ACQUISTO-05/03/2025");
  EXPECT_NEAR(valore("COSTOLORDO", 1), 50, 1e-9);
  dm.AggiornaArticoloDaUltimoDoc(2, "E", 2);
  // Document 102 of February is taken, not 101 of January; with both flags on the article gets the
  // document's date.
  EXPECT_EQ(testo("DATAULTPREZZO", 2).toDate(), QDate(2025, 2, 5));
  // Amounts are stored with two decimals: 10.126 becomes 10.13 and 9.6197 becomes 9.62.
  EXPECT_NEAR(valore("COSTOLORDO", 2), 10.13, 1e-9);
  EXPECT_NEAR(valore("COSTONETTISSIMO", 2), 9.62, 1e-9);
  EXPECT_NEAR(valore("SCONTOF1", 2), 5, 1e-9);
  // Twice the rounded cost 9.62. The unrounded 19.2394 would fail at this tolerance.
  EXPECT_NEAR(valore("PV1", 2), 19.24, 1e-9);
}

// Follows the search through three outcomes: the latest row, an earlier row when the latest
// document is left out, and the article's own values when no row matches.
TEST_F(Costi, UltimoPrezzoECosto) {
  articolo(1, "N", "N", "2024-01-01");
  documento(100, "2025-01-05", 1, 10, 0, 10, 8);
  documento(101, "2025-03-05", 1, 12, 0, 12, 0);
  double pn = 0, cn = 0;
  // The March row wins. Its unit cost is 0, so the cost falls back to the net price, 12.
  EXPECT_TRUE(dm.GetUltimoPrezzoCostoArticolo("ACQ", 0, 1, 0, 0, QDate(2025, 1, 1),
                                              QDate(2025, 12, 31), pn, cn));
  EXPECT_DOUBLE_EQ(pn, 12);
  EXPECT_DOUBLE_EQ(cn, 12);
  // Passing 101 leaves that document out, so document 100 answers with its stored cost of 8. The 5
  // matches the FILIDESTDOC that documento() writes.
  EXPECT_TRUE(dm.GetUltimoPrezzoCostoArticolo("ACQ", 101, 1, 5, 0, QDate(2025, 1, 1),
                                              QDate(2025, 12, 31), pn, cn));
  EXPECT_DOUBLE_EQ(cn, 8);
  // No document has 6 as FILIDESTDOC, so the result is false, yet both outputs are filled from the
  // article: net-net cost 30 and, for price list 3, PV3, which is 9.
  EXPECT_FALSE(dm.GetUltimoPrezzoCostoArticolo("ACQ", 0, 1, 6, 3, QDate(2025, 1, 1),
                                               QDate(2025, 12, 31), pn, cn));
  EXPECT_DOUBLE_EQ(cn, 30);
  EXPECT_DOUBLE_EQ(pn, 9);
}

// --- synchronisation with the price lists ----------------------------------------------------

// A progress bar that asks to stop after `passi` steps.
class BarraProva : public orv::Avanzamento {
 public:
  explicit BarraProva(int passi) : passi_(passi) {}
  void ImpostaMassimo(int m) override { massimo_ = m; }
  int Massimo() const override { return massimo_; }
  void ImpostaPosizione(int p) override { posizione_ = p; }
  int Posizione() const override { return posizione_; }
  void ImpostaTesto(const QString& t) override { testo = t; }
  // Worked out from the position, so the stop request appears as soon as the caller has moved the
  // bar `passi` steps: with 1 it is false at 0 and true at 1.
  bool Annullato() const override { return posizione_ >= passi_; }
  void Chiudi() override {}
  QString testo;

 private:
  int passi_, massimo_ = 0, posizione_ = 0;
};

// Adds a SONEPAR price list with two articles, each linked to an item of the main database. ABB1
// is sold in tens and ABB2 singly, which lets the tests separate pack prices from piece prices.
class Sincronizza : public Costi {
 protected:
  void SetUp() override {
    // The base set-up comes first because the expected sale prices rest on its 100 % markup rule.
    Costi::SetUp();
    // The list's table must exist before articles go into it; a failure here ends the set-up.
    ASSERT_TRUE(listini->CreaTabellaListino("SONEPAR"));
    orv::test::InserisciArticoli(listini->Connessione(), "SONEPAR",
                                 {{"ABB", "1", "UNO", "", "", "", 0}, {"ABB", "2", "DUE", "", "", "", 0}});
    // The list's own rule works the nets out of the discounts: 25 less 10 % is 22.5, less
    // 20 % is 18.
    prezzo("ABB1", 10, 25, 10, 20, 22.5, 18);
    prezzo("ABB2", 1, 1.2, 0, 0, 1.2, 1.2);
    // The document flags are off and only the price-list flag is on, so cost changes in these
    // tests do not depend on the document flags.
    articolo(1, "N", "N", "2024-01-01", "S");
    articolo(2, "N", "N", "2024-01-01", "S");
    collega(1, "ABB1");
    collega(2, "ABB2");
  }
  // Prices an article already in the list: the first three letters of the code choose the table,
  // and SIGLACODICE is those letters plus the code, as in ABB1. An update for an unknown code
  // would change nothing and raise no error.
  void prezzo(const QString& codice, int pezzi, double pubblico, double sc1, double sce1,
              double netto, double nettissimo, const QString& data = "2025-02-01") {
    EseguiSql(listini->Connessione(),
              "update " + orv::TDMPexoral::GetNomeTabella("SONEPAR", codice.left(3)) +
                  " set NPEZZI=?, PRZPUBBLICO=?, SC1=?, SCE1=?, PRZNETTOBASE=?, PRZNETTISSIMO=?, "
                  "ULTAGGIORNAMENTO=? where SIGLACODICE=?",
              {pezzi, pubblico, sc1, sce1, netto, nettissimo,
               QDate::fromString(data, Qt::ISODate), codice});
  }
  void collega(qint64 id, const QString& codice) {
    Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, SIGLALIS, CODICELIS) values "
           "(0, ?, 'SONEPAR', 'ABB', ?)",
           {id, codice});
  }
  // Adds a discount rule for one article. `sost` 'S' makes the rule's discount replace the
  // article's own and 'N' adds it in cascade; a `bloccato` above zero fixes the net cost, for
  // `pezzi` pieces when that is given.
  void regola(const QString& scheda, const QString& articolo, double sc1, const QString& sost,
              double bloccato = 0, int pezzi = 0) {
    EseguiSql(listini->Connessione(),
              "insert into SCHEDESCONTO (IDSCHEDA, LISTINO, ARTICOLO, SC1, SUBSTBASE, "
              "COSTOBLOCCATO, NPZBLOCCATO, PRZBLOCCATO) values (?, 'SONEPAR', ?, ?, ?, ?, ?, 0)",
              {scheda, articolo, sc1, sost, bloccato, pezzi});
  }
  // Holds the arguments that stay the same in these tests. `a1` asks for costs per single piece,
  // `quando` says which items may be rewritten, and an empty `listino` means all lists.
  void sincronizza(const QString& listino, const QString& scheda, bool a1, int quando = 1,
                   qint64 articolo = 0, orv::Avanzamento* pb = nullptr) {
    dm.SincronizzaListino(listino, "", quando, 1, QDate(), a1, "V", 3, true, "V", 5, 0, scheda,
                          articolo, pb);
  }
};

// The same pack read both ways. Per piece, 25 for 10 gives 2.5 and the net-net 18 gives 1.8; as a
// pack, quantity 10 and cost 25 are kept.
TEST_F(Sincronizza, PezziECosti) {
  sincronizza("SONEPAR", "", true);
  EXPECT_NEAR(valore("PRZQTA", 1), 1, 1e-9);
  EXPECT_NEAR(valore("COSTOLORDO", 1), 2.5, 1e-9);
  EXPECT_NEAR(valore("COSTONETTISSIMO", 1), 1.8, 1e-9);
  EXPECT_NEAR(valore("SCONTOF1", 1), 10, 1e-9);
  // The date is the list's own update date, not the day of the run.
  EXPECT_EQ(testo("DATAULTPREZZO", 1).toDate(), QDate(2025, 2, 1));
  EXPECT_NEAR(valore("PV1", 1), 3.6, 1e-9);  // the scheme's 100 % on the net-net cost per piece
  // After the first pass the item's date equals the list's, and with `quando` at 1 it is still
  // rewritten. The scheme DEFAULT leaves no trace in ULT_SCHEDA.
  sincronizza("SONEPAR", "DEFAULT", false);
  EXPECT_NEAR(valore("PRZQTA", 1), 10, 1e-9);
  EXPECT_NEAR(valore("COSTOLORDO", 1), 25, 1e-9);
  EXPECT_TRUE(testo("ULT_SCHEDA", 1).isNull() || testo("ULT_SCHEDA", 1).toString().isEmpty());
}

// With `quando` at 2, item 1, dated May, is newer than the list's February price and keeps its 50.
// Item 2, dated 2024, is updated.
TEST_F(Sincronizza, DataPiuRecenteNonToccata) {
  Esegui("update ARTICOLI set DATAULTPREZZO=date '2025-05-01' where PROGRESSIVO=1");
  sincronizza("SONEPAR", "", false, 2);
  EXPECT_NEAR(valore("COSTOLORDO", 1), 50, 1e-9);
  EXPECT_NEAR(valore("COSTOLORDO", 2), 1.2, 1e-9);
}

// One discount rule and the item it should produce: the fields up to `perPezzo` are input, the
// last four are the expected columns.
struct CasoRegola {
  const char* nome;
  const char* articolo;
  double sc1;
  const char* sostituisci;
  double bloccato;
  int pezzi;
  bool perPezzo;
  double qta, lordo, scontof1, netto;
};

class RegoleSincronizzazione : public Sincronizza,
                               public ::testing::WithParamInterface<CasoRegola> {};

TEST_P(RegoleSincronizzazione, CostiDallaRegola) {
  const CasoRegola& c = GetParam();
  regola("S1", c.articolo, c.sc1, c.sostituisci, c.bloccato, c.pezzi);
  sincronizza("SONEPAR", "S1", c.perPezzo);
  // Only the codes ABB1 and ABB2 fit here; any other would be checked against item 2.
  const qint64 id = QString(c.articolo) == "ABB1" ? 1 : 2;
  EXPECT_NEAR(valore("PRZQTA", id), c.qta, 1e-9);
  EXPECT_NEAR(valore("COSTOLORDO", id), c.lordo, 1e-9);
  EXPECT_NEAR(valore("SCONTOF1", id), c.scontof1, 1e-9);
  EXPECT_NEAR(valore("COSTONETTO", id), c.netto, 1e-9);
  EXPECT_TRUE(testo("ULT_SCHEDA", id).toString().startsWith("S1-"));
}

// In cascade, 25 x 0.90 x 0.95 is 21.375, a single discount of 14.5 %; replaced, 25 less 5 % is
// 23.75. A fixed cost of 20 against 25 is turned back into a 20 % discount. In the last case 8
// covers ten pieces, so the list price 1.2 is scaled to 12, the discount is 4 / 12 or 33.33 %, and
// the quantity is 10 although single pieces were asked for.
INSTANTIATE_TEST_SUITE_P(
    Sincronizza, RegoleSincronizzazione,
    ::testing::Values(
        // The article's 10 % and the rule's 5 % in cascade.
        CasoRegola{"ScontiInCascata", "ABB1", 5, "N", 0, 0, false, 10, 25, 14.5, 21.375},
        CasoRegola{"ScontiSostituiti", "ABB1", 5, "S", 0, 0, false, 10, 25, 5, 23.75},
        CasoRegola{"CostoBloccato", "ABB1", 0, "N", 20, 0, false, 10, 25, 20, 20},
        CasoRegola{"CostoBloccatoPerDieciPezzi", "ABB2", 0, "N", 8, 10, true, 10, 12, 33.33, 8}),
    [](const auto& i) { return std::string(i.param.nome); });

// With no list named, the rule is matched through the list stored in the item's link. Without the
// rule the discount would be the article's own 10.
TEST_F(Sincronizza, TuttiIListiniScelgonoLaRegolaColListinoDelCollegamento) {
  regola("S1", "ABB1", 5, "S");
  sincronizza("", "S1", false);
  EXPECT_NEAR(valore("SCONTOF1", 1), 5, 1e-9);
}

// The bar asks to stop after one step: item 1 is updated and stays so, item 2 keeps its 50. The
// text already counts the second item while the position is still 1.
TEST_F(Sincronizza, AnnullataSiFermaEConservaIlFatto) {
  BarraProva barra(1);
  sincronizza("SONEPAR", "", true, 1, 0, &barra);
  EXPECT_NEAR(valore("COSTOLORDO", 1), 2.5, 1e-9);
  EXPECT_NEAR(valore("COSTOLORDO", 2), 50, 1e-9);  // never reached
  EXPECT_EQ(barra.Massimo(), 2);
  EXPECT_EQ(barra.Posizione(), 1);
  EXPECT_EQ(barra.testo, "Elaborati: 2 di 2");
}

TEST_F(Sincronizza, ListiniIrraggiungibiliFallisconoConIlLoroErrore) {
  // Qt applies a new database name only when the connection is opened, so it is closed first. The
  // file does not exist, and the failure must surface as ErroreDati with the items unchanged.
  dm.ConneListini.close();
  dm.ConneListini.setDatabaseName(QDir(dir.path()).filePath("NESSUNO.FDB"));
  EXPECT_THROW(sincronizza("SONEPAR", "", true), orv::ErroreDati);
  EXPECT_NEAR(valore("COSTOLORDO", 1), 50, 1e-9);
}

}  // namespace

// --- costs from the item's price-list links ---------------------------------------------------

namespace {

// Builds a price-list answer with one row. SC1 is 5 whatever the prices are, so a discount of 5 on
// the item was copied, not worked out: 100 to 90 would give 10.
QString Articolo(const QString& pubblico, const QString& pezzi, const QString& netto,
                 const QString& data = QString()) {
  return "<ARTICOLI><RIGHE><RIGA><PRZPUBBLICO>" + pubblico + "</PRZPUBBLICO><NPEZZI>" + pezzi +
         "</NPEZZI><PRZNETTOBASE>" + netto + "</PRZNETTOBASE><PRZNETTISSIMO>" + netto +
         "</PRZNETTISSIMO><SC1>5</SC1><ULTAGGIORNAMENTO>" + data +
         "</ULTAGGIORNAMENTO></RIGA></RIGHE></ARTICOLI>";
}

// Tests one item whose links lead to answers held in `fonte`, so no price-list tables are needed.
class DaiCollegamenti : public Costi {
 protected:
  void SetUp() override {
    Costi::SetUp();
    articolo(1, "N", "N", "2024-01-01");
  }
  void collega(const QString& listino, const QString& codice, const QString& testo) {
    Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, SIGLALIS, CODICELIS, MARCA) "
           "values (0, 1, ?, 'X', ?, 'M')",
           {listino, codice});
    // The key is list and code joined by a bar. With an empty text the link exists but `fonte`
    // gets no entry for it.
    if (!testo.isEmpty()) fonte->testi.insert(listino + "|" + codice, testo);
  }
  // The order fixes the positions the tests rely on. MARCA is the same everywhere, so rows go by
  // list and then by code.
  std::unique_ptr<orv::DataSetInCache> legami() {
    auto d = std::make_unique<orv::DataSetInCache>(dm.Connessione);
    d->Tabella = "CONNESSIONI";
    d->Chiave = "ID";
    d->SetSQL("select * from CONNESSIONI where PROGRESSIVOART=1 order by LISTINO, MARCA, CODICELIS");
    EXPECT_TRUE(d->Carica());
    return d;
  }
  // Reads the item afresh, so each update starts from what the previous one stored.
  std::unique_ptr<orv::DataSetInCache> voce() {
    auto d = std::make_unique<orv::DataSetInCache>(dm.Connessione);
    d->Tabella = "ARTICOLI";
    d->Chiave = "PROGRESSIVO";
    d->SetSQL("select * from ARTICOLI where PROGRESSIVO=1");
    EXPECT_TRUE(d->Carica());
    d->First();
    return d;
  }
};

// Links are compared by price per piece: A is 100 / 10, so 10, and B is 12. A is therefore the
// cheapest despite its higher pack price.
TEST_F(DaiCollegamenti, PiuCaroPiuEconomicoEMedia) {
  collega("A", "A1", Articolo("100", "10", "90", "2025-02-01"));
  collega("B", "B1", Articolo("12", "1", "12"));
  collega("C", "C1", "");  // not found: a position of list price 0
  auto conne = legami();
  orv::InfoConnessioni info;
  ASSERT_TRUE(dm.GetInfoConnessioni(*conne, 0, "", info));
  // Three links plus one last entry, which stays invalid when no list is named.
  EXPECT_EQ(info.pl.size(), 4);
  EXPECT_EQ(info.minimo, 0);
  EXPECT_EQ(info.massimo, 1);
  // The link without an answer does not count: (10 + 12) / 2 is 11 and (9 + 12) / 2 is 10.5.
  EXPECT_DOUBLE_EQ(info.pl_medio, 11);
  EXPECT_DOUBLE_EQ(info.pn_medio, 10.5);
  EXPECT_DOUBLE_EQ(info.pl[2].toDouble(), 0);
  EXPECT_FALSE(info.pl[3].isValid());
  EXPECT_EQ(Sql("select ULTDATA from CONNESSIONI where CODICELIS='A1'").toDate(), QDate(2025, 2, 1));
  // An answer without a date stores one 730 days back.
  EXPECT_EQ(Sql("select ULTDATA from CONNESSIONI where CODICELIS='B1'").toDate(),
            QDate::currentDate().addDays(-730));

  auto art = voce();
  // Mode 2 takes the cheapest link, mode 1 the dearest and mode 3 the mean. The item receives the
  // pack as listed, 10 pieces at 100, not the piece price used in the comparison.
  EXPECT_EQ(dm.AggiornaPrezzoArticoloDaConnessioni(*art, nullptr, 0, "", 2, 3), 1);
  EXPECT_NEAR(valore("PRZQTA", 1), 10, 1e-9);
  EXPECT_NEAR(valore("COSTOLORDO", 1), 100, 1e-9);
  EXPECT_NEAR(valore("SCONTOF1", 1), 5, 1e-9);
  art = voce();
  EXPECT_EQ(dm.AggiornaPrezzoArticoloDaConnessioni(*art, nullptr, 0, "", 1, 3), 1);
  EXPECT_NEAR(valore("PRZQTA", 1), 1, 1e-9);
  EXPECT_NEAR(valore("COSTOLORDO", 1), 12, 1e-9);
  art = voce();
  EXPECT_EQ(dm.AggiornaPrezzoArticoloDaConnessioni(*art, nullptr, 0, "", 3, 3), 1);
  EXPECT_NEAR(valore("PRZQTA", 1), 1, 1e-9);
  EXPECT_NEAR(valore("COSTOLORDO", 1), 11, 1e-9);
  EXPECT_NEAR(valore("COSTONETTO", 1), 10.5, 1e-9);
  // The mean has no discounts of its own, so one is worked out: (11 - 10.5) / 11 is 4.55 %. The
  // second discount is 0.
  EXPECT_NEAR(valore("SCONTOF1", 1), 4.55, 1e-9);
  EXPECT_NEAR(valore("SCONTOF2", 1), 0, 1e-9);
  EXPECT_NEAR(valore("PV1", 1), 21, 1e-9);  // the scheme's 100 % on 10.5
}

// List price 50 and net 40 equal what the item already has, so only SCONTOF1, 0 before and 5 in
// the answer, shows whether a write took place. The result is 1 in all three calls, written or
// not.
TEST_F(DaiCollegamenti, QuandoScrivere) {
  collega("A", "A1", Articolo("50", "1", "40"));
  auto art = voce();
  EXPECT_EQ(dm.AggiornaPrezzoArticoloDaConnessioni(*art, nullptr, 0, "", 1, 1), 1);
  EXPECT_NEAR(valore("COSTONETTO", 1), 40, 1e-9);  // equal list cost: nothing written
  EXPECT_NEAR(valore("SCONTOF1", 1), 0, 1e-9);
  art = voce();
  EXPECT_EQ(dm.AggiornaPrezzoArticoloDaConnessioni(*art, nullptr, 0, "", 1, 4), 1);
  EXPECT_NEAR(valore("SCONTOF1", 1), 0, 1e-9);
  art = voce();
  EXPECT_EQ(dm.AggiornaPrezzoArticoloDaConnessioni(*art, nullptr, 0, "", 1, 3), 1);
  EXPECT_NEAR(valore("SCONTOF1", 1), 5, 1e-9);
}

// A1 costs 20 / 2, so 10 a piece, the same as B1; the first position wins the tie.
TEST_F(DaiCollegamenti, ParitaAlPrimoESoloUnListino) {
  collega("A", "A1", Articolo("20", "2", "20"));
  collega("B", "B1", Articolo("10", "1", "10"));
  collega("B", "B2", Articolo("30", "1", "30"));
  auto conne = legami();
  orv::InfoConnessioni info;
  ASSERT_TRUE(dm.GetInfoConnessioni(*conne, 0, "", info));
  EXPECT_EQ(info.minimo, 0);
  EXPECT_EQ(info.massimo, 2);
  // Only the list of the current row.
  conne->First();
  conne->Next();
  ASSERT_TRUE(dm.GetInfoConnessioni(*conne, 0, "B", info));
  EXPECT_EQ(conne->RecordCount(), 2);  // the filter stays
  EXPECT_EQ(info.minimo, 0);
  EXPECT_DOUBLE_EQ(info.pl_medio, 20);
  // Two links of list B plus the extra entry: the second call replaces what the first left in
  // `info`.
  EXPECT_EQ(info.id_conn.size(), 3);
}

// Zero means there was no link to read, and the mean of nothing must not overwrite the cost.
TEST_F(DaiCollegamenti, SenzaCollegamentiNienteCambia) {
  auto art = voce();
  EXPECT_EQ(dm.AggiornaPrezzoArticoloDaConnessioni(*art, nullptr, 0, "", 3, 3), 0);
  EXPECT_NEAR(valore("COSTOLORDO", 1), 50, 1e-9);
}

}  // namespace
