// Recalculation of a document's prices and costs: the open document's selected rows from the
// item card or the last documents, a stored document's costs in the database, and the tool's
// `ricalcola`.
#include "documents/services/Ricalcolo.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "masterdata/pricelists/CostiArticoli.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// The date dialog answering from a script (result 1 with the date, or another result), and
// what it was asked.
class DateDaScript : public IFinestreDM {
 public:
  // Answers are used up in order, one for each dialog, so a script of two pairs covers a start
  // date and an end date.
  explicit DateDaScript(QList<QPair<int, QDate>> risposte) : risposte_(std::move(risposte)) {}
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override {
    // The request is recorded before the answer is chosen, so a dialog that ends up refused can
    // still be checked for its type, caption and default.
    richieste << r;
    // With the script used up the answer is 2 and a null date, which counts as not confirmed. A
    // dialog too many therefore stops the operation and does not repeat the last date.
    const auto [esito, data] = risposte_.isEmpty() ? qMakePair(2, QDate()) : risposte_.takeFirst();
    // The date travels as the first element of a list, the same shape in which the request carries
    // its default.
    risultato = QVariantList{data};
    return esito;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
  QList<RichiestaDialogs> richieste;

 private:
  QList<QPair<int, QDate>> risposte_;
};

// One row of document 50: (NRIGA, item, PRZFISSO, selected).
struct Riga {
  // Must be unique within a document, because the fixture marks and reads rows by this number.
  int nriga;
  // 0 makes a row without an item, which the recalculation must leave alone.
  qint64 articolo;
  // "S" fixes the row's price: neither its price nor its cost may then be recalculated.
  const char* fisso;
  // Not written to the database: it is applied to the loaded rows by `Carica`.
  const char* selezionata;
};

// A test stores document 50 with `Documento`, then either loads it with `Carica` to work on the
// open rows or leaves it stored for the offline recalculation. `Memoria` reads the loaded rows and
// `Salvato` the database, so comparing the two shows whether a change was only made in memory.
class Ricalcolo : public ::testing::Test {
 protected:
  // Item 41: list cost 100 with 10+10 and 5 of discounts, net-net 76.9, all per 10 pieces;
  // sale lists 20, 30, 12.345678, then 40 to 80.
  void SetUp() override {
    // The discounts alone would give 100, 90, 81 and then 76.95, while the card holds 76.9. The
    // expected unit cost of 7.69 is thus the stored net-net cost divided by 10 pieces, not a
    // figure worked out again from the discounts.
    a.Esegui(
        "insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, PRZQTA, "
        "COSTOLORDO, SCONTOF1, SCONTOF2, SCONTOE1, COSTONETTO, COSTONETTISSIMO, CATIVA, PV1, PV2, "
        "PV3, PV4, PV5, PV6, PV7, PV8) values (41, 'F', 'C', 'A41', 'Tubo', 10, 100, 10, 10, 5, "
        "81, 76.9, '022', 20, 30, 12.345678, 40, 50, 60, 70, 80)");
    // A purchase type, which `Movimento` uses to give an item a last purchase cost.
    a.Esegui(
        "insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, TIPOSUCOMMESSA) values ('ZAC', "
        "'ACQUISTO DI PROVA', 'ACQ', 'ACQUISTO')");
  }

  // The rows start with values that no recalculation in these tests yields together: price 1 less
  // 50% is 0.5, times 3 is 1.5, and 10% commission is 0.15, with cost 1, VAT code 004 and item
  // code X. A field that still holds its starting value was left untouched. An empty `forzaIva` is
  // stored as null, so the header forces no VAT code.
  void Documento(const QList<Riga>& righe, const QString& forzaIva = QString()) {
    a.Esegui(
        "insert into DOCT (PROGRESSIVO, TIPODOC, FILIDESTDOC, LISTINO, FORZAIVA, DATAEMISS) "
        "values (50, 'FAT', 3, '1', ?, DATE '2025-06-01')",
        {forzaIva.isEmpty() ? QVariant() : QVariant(forzaIva)});
    for (const Riga& r : righe)
      a.Esegui(
          "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, ARTICOLO, QTA, PREZZO, SCONTO1, "
          "PREZZONETTO, TOTPARZ, PROVV, IMPORTOPROVV, COSTONETTOUNIT, TOTCOSTO, CODIVAART, "
          "CODCOMPOSTO, PRZFISSO, CALCOLALO) values (0, 50, ?, ?, 3, 1, 50, 0.5, 1.5, 10, 0.15, 1, "
          "3, '004', 'X', ?, 'S')",
          {r.nriga, r.articolo, r.fisso});
    // Kept aside because the marks can only be set once the document is loaded. Starting from
    // empty, it describes the latest document stored.
    selezione_.clear();
    for (const Riga& r : righe) selezione_ << qMakePair(r.nriga, QString(r.selezionata));
  }

  // Document 50 loaded, its rows selected as the table says.
  void Carica() {
    // Call it after `Documento`, which creates the rows and the list of marks. An ASSERT that
    // fails here ends this helper only, and the test goes on with its own checks.
    ASSERT_TRUE(a.doc().CaricaDocumento(50)) << a.doc().UltimoErrore().toStdString();
    for (const auto& [nriga, sel] : selezione_)
      ASSERT_TRUE(a.righe().EseguiComandoLocale(
          "update DATASET set SELEZIONATO = :P0 where NRIGA = :P1", {sel, nriga}, false));
    // Whatever loading reported is dropped, so the tests can count exactly the messages and
    // progress windows of the recalculation.
    a.interazione().messaggi.clear();
    a.interazione().avanzamenti.clear();
  }

  // An acquisition or sale of item `articolo` at net `netto` and unit cost `costo`.
  void Movimento(qint64 id, const char* tipo, const char* data, qint64 articolo, double netto,
                 double costo, qint64 titolare = 3) {
    // The context variable lives as long as its transaction, so it is set in the same block as the
    // two inserts that follow it. Chained `arg` calls fill the lowest marker left, hence their
    // order must match %1 to %7. Quantity is 1, so `netto` serves as price, net price and row
    // total alike. The default holder 3 is that of document 50.
    a.Esegui(QStringLiteral("execute block as declare variable R integer; begin R = "
                            "rdb$set_context('USER_TRANSACTION', 'bulkload', '1'); insert into "
                            "DOCT (PROGRESSIVO, TIPODOC, FILIDESTDOC, DATAEMISS) values (%1, '%2', "
                            "%3, date '%4'); insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, "
                            "TIPORIGA, ARTICOLO, QTA, PREZZO, PREZZONETTO, COSTONETTOUNIT, "
                            "TOTPARZ) values (gen_id(GEN_DOCD_ID, 1), %1, 10, 'A', %5, 1, %6, %6, "
                            "%7, %6); end")
                 .arg(id)
                 .arg(tipo)
                 .arg(titolare)
                 .arg(data)
                 .arg(articolo)
                 .arg(netto)
                 .arg(costo));
  }

  double Memoria(int nriga, const char* campo) { return a.DiRiga(nriga, campo).toDouble(); }
  // A column name cannot be a bound parameter, so it is placed in the text, while the row number
  // is bound.
  double Salvato(int nriga, const char* campo) {
    return a.Sql(QStringLiteral("select %1 from DOCD where RIFTESTA = 50 and NRIGA = ?").arg(campo),
                 {nriga})
        .toDouble();
  }
  // The item's price quantity as the card may hold it when the card's trigger did not run.
  void SenzaQuantitaPrezzo(qint64 articolo, const QVariant& przqta) {
    // The trigger has to be off before the update and on again after it, or the later inserts of
    // the test would run without it.
    a.Esegui("alter trigger ARTICOLI_BI inactive");
    a.Esegui("update ARTICOLI set PRZQTA = ? where PROGRESSIVO = ?", {przqta, articolo});
    a.Esegui("alter trigger ARTICOLI_BI active");
  }

  Ambiente a{true};
  // Row number and selection mark, filled by `Documento` and applied by `Carica`.
  QList<QPair<int, QString>> selezione_;
};

// --- from the item card ----------------------------------------------------------------------

struct CasoScheda {
  const char* nome;
  // 0 takes the purchase cost from the card, and 2 and 3 take the sale lists PV2 and PV3.
  int listino;
  // With true the price, discounts and item code stay as they were; cost and VAT code still
  // change.
  bool solocosti;
  const char* forzaIva;
  // Expected row after the recalculation, with `totale` for 3 pieces and `provv` at 10% of it.
  double prezzo, sconto1, sconto2, netto, totale, provv;
  const char* iva;
  const char* codice;
  // The header takes the list that was used, except when only costs are recalculated: then it
  // keeps "1".
  const char* listinoTesta;
};
// GoogleTest finds this through the argument's namespace and prints the case's name on a failure;
// without it the struct would appear as raw bytes.
void PrintTo(const CasoScheda& c, std::ostream* os) { *os << c.nome; }

// The fixture already derives from `Test`, so the parameter comes from the interface class and not
// from `TestWithParam`, which would bring in a second `Test` base.
class RicalcoloDaScheda : public Ricalcolo, public ::testing::WithParamInterface<CasoScheda> {};

TEST_P(RicalcoloDaScheda, PrezziCostiEIvaDellaRiga) {
  const CasoScheda& c = GetParam();
  Documento({{10, 41, "N", "S"}}, c.forzaIva);
  Carica();
  const EsitoRicalcolo e =
      RicalcoloDocumento(a.dm()).RicalcolaDocumento(a.doc(), c.listino, c.solocosti);
  ASSERT_TRUE(e.eseguito) << e.errore.toStdString();
  EXPECT_EQ(e.modificate, 1);
  EXPECT_NEAR(Memoria(10, "PREZZO"), c.prezzo, 1e-9);
  EXPECT_NEAR(Memoria(10, "SCONTO1"), c.sconto1, 1e-9);
  EXPECT_NEAR(Memoria(10, "SCONTO2"), c.sconto2, 1e-9);
  EXPECT_NEAR(Memoria(10, "SCONTO3"), 0, 1e-9);
  EXPECT_NEAR(Memoria(10, "PREZZONETTO"), c.netto, 1e-9);
  EXPECT_NEAR(Memoria(10, "TOTPARZ"), c.totale, 1e-9);
  EXPECT_NEAR(Memoria(10, "IMPORTOPROVV"), c.provv, 1e-9);
  // Costs per piece in every case.
  EXPECT_NEAR(Memoria(10, "COSTONETTOUNIT"), 7.69, 1e-9);
  // 3 pieces at 7.69.
  EXPECT_NEAR(Memoria(10, "TOTCOSTO"), 23.07, 1e-9);
  EXPECT_EQ(a.DiRiga(10, "CODIVAART").toString(), c.iva);
  EXPECT_EQ(a.DiRiga(10, "CODCOMPOSTO").toString(), c.codice);
  EXPECT_EQ(a.testa().Value("LISTINO").toString(), c.listinoTesta);
  // Nothing stored: the document's save does that.
  EXPECT_NEAR(Salvato(10, "PREZZO"), 1, 1e-9);
  // The database still holds the starting 1 while the open row already shows 7.69.
  EXPECT_NEAR(Salvato(10, "COSTONETTOUNIT"), 1, 1e-9);
}

// List 3 rounds 12.345678 to 12.34568; three pieces make 37.03704, stored as 37.04, with 3.70 of
// commission. Sale prices are per piece and are not divided by the card's 10, unlike the cost: 100
// / 10 = 10. There the two 10% discounts merge into one of 19 (0.9 x 0.9 = 0.81) and the net is
// 7.69, so 23.07 in total. In the last case 3 x 30 = 90, and the header's code 010 wins over the
// item's 022.
INSTANTIATE_TEST_SUITE_P(
    Casi, RicalcoloDaScheda,
    ::testing::Values(
        CasoScheda{"Listino3CinqueDecimali", 3, false, "", 12.34568, 0, 0, 12.34568, 37.04, 3.70,
                   "022", "F.C.A41", "3"},
        CasoScheda{"AlCostoDiAcquisto", 0, false, "", 10, 19, 5, 7.69, 23.07, 2.31, "022",
                   "F.C.A41", "0"},
        CasoScheda{"SoloCostiDallaScheda", 0, true, "", 1, 50, 0, 0.5, 1.5, 0.15, "022", "X", "1"},
        CasoScheda{"IvaForzataDallaTesta", 2, false, "010", 30, 0, 0, 30, 90, 9, "010", "F.C.A41",
                   "2"}),
    [](const auto& i) { return std::string(i.param.nome); });

// Rows 10 to 50 are selected and count as processed. Row 20 has a fixed price and row 30 no item,
// so three change; row 60 is valid but not selected and counts in neither number.
TEST_F(Ricalcolo, CinqueSelezionateDiCuiTreValideNelRiepilogo) {
  Documento({{10, 41, "N", "S"},
             {20, 41, "S", "S"},
             {30, 0, "N", "S"},
             {40, 41, "N", "S"},
             {50, 41, "N", "S"},
             {60, 41, "N", "N"}});
  Carica();
  // A row in the middle is made current, so that a recalculation ending on the first or last row
  // would be noticed.
  ASSERT_TRUE(a.righe().Locate("NRIGA", 40));
  const EsitoRicalcolo e = RicalcoloDocumento(a.dm()).RicalcolaDocumento(a.doc(), 3, false);
  ASSERT_TRUE(e.eseguito);
  EXPECT_EQ(e.elaborate, 5);
  EXPECT_EQ(e.modificate, 3);
  const QString atteso =
      "Esito dell'operazione: \rNr. righe elaborate:  5\rNr. righe modificate: 3";
  EXPECT_EQ(e.messaggio, atteso);
  ASSERT_EQ(a.interazione().messaggi.size(), 1);
  EXPECT_EQ(a.interazione().messaggi.at(0).testo, atteso);
  EXPECT_EQ(a.interazione().messaggi.at(0).tipo, TMInformazione);
  EXPECT_EQ(a.interazione().messaggi.at(0).pulsanti, QStringList({"Ok"}));
  ASSERT_EQ(a.interazione().avanzamenti.size(), 1);
  EXPECT_EQ(a.interazione().avanzamenti.at(0)->richiesta.titolo, "Ricalcolo");
  // The progress runs over all six rows of the document, not over the five selected.
  EXPECT_EQ(a.interazione().avanzamenti.at(0)->massimo, 6);
  EXPECT_TRUE(a.interazione().avanzamenti.at(0)->chiuso);
  for (int n : {10, 40, 50}) EXPECT_NEAR(Memoria(n, "PREZZO"), 12.34568, 1e-9) << n;
  for (int n : {20, 30, 60}) EXPECT_NEAR(Memoria(n, "PREZZO"), 1, 1e-9) << n;
  // The row handling is back and the current row is the one it was.
  EXPECT_EQ(a.righe().Value("NRIGA").toInt(), 40);
  EXPECT_TRUE(static_cast<bool>(a.righe().BeforePost));
  EXPECT_TRUE(static_cast<bool>(a.righe().AfterPost));
  EXPECT_FALSE(a.righe().ControlsDisabled());
  // The rows stay selected (a post through the row handling would clear it).
  EXPECT_EQ(a.DiRiga(10, "SELEZIONATO").toString(), "S");
}

// A null or zero price quantity counts as 1, so the card's costs are used undivided: 16 x 3 = 48
// for item 43 and 24 x 3 = 72 for item 44.
TEST_F(Ricalcolo, QuantitaPrezzoNullaOZeroValeUnPezzo) {
  a.Esegui(
      "insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, COSTOLORDO, COSTONETTO, "
      "COSTONETTISSIMO) values (43, 'A43', 'x', 20, 16, 16)");
  a.Esegui(
      "insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, COSTOLORDO, COSTONETTO, "
      "COSTONETTISSIMO) values (44, 'A44', 'x', 30, 24, 24)");
  // Set after the inserts, since the card's trigger is active while those run.
  SenzaQuantitaPrezzo(43, QVariant());
  SenzaQuantitaPrezzo(44, 0);
  Documento({{10, 43, "N", "S"}, {20, 44, "N", "S"}});
  Carica();
  ASSERT_TRUE(RicalcoloDocumento(a.dm()).RicalcolaDocumento(a.doc(), 0, false).eseguito);
  EXPECT_NEAR(Memoria(10, "PREZZO"), 20, 1e-9);
  EXPECT_NEAR(Memoria(10, "PREZZONETTO"), 16, 1e-9);
  EXPECT_NEAR(Memoria(10, "TOTCOSTO"), 48, 1e-9);
  EXPECT_NEAR(Memoria(20, "PREZZO"), 30, 1e-9);
  EXPECT_NEAR(Memoria(20, "COSTONETTOUNIT"), 24, 1e-9);
  // The stored document's costs the same way.
  ASSERT_TRUE(RicalcoloDocumento(a.dm()).RicalcolaCostiDocumentoOffLine(false, 50, 0));
  EXPECT_NEAR(Salvato(10, "COSTONETTOUNIT"), 16, 1e-9);
  EXPECT_NEAR(Salvato(20, "TOTCOSTO"), 72, 1e-9);
}

TEST_F(Ricalcolo, ListinoFuoriDaZeroAUndiciORigheChiuseNonFannoNulla) {
  Documento({{10, 41, "N", "S"}});
  Carica();
  // The values just outside the accepted range of 0 to 11. The refusal comes back in `errore` and
  // no message is shown.
  for (int listino : {-1, 12}) {
    const EsitoRicalcolo e = RicalcoloDocumento(a.dm()).RicalcolaDocumento(a.doc(), listino, false);
    EXPECT_FALSE(e.eseguito);
    EXPECT_FALSE(e.errore.isEmpty());
  }
  EXPECT_TRUE(a.interazione().messaggi.isEmpty());
  EXPECT_NEAR(Memoria(10, "PREZZO"), 1, 1e-9);
  EXPECT_EQ(a.testa().Value("LISTINO").toString(), "1");
  // A document that was never loaded has its rows closed, and is refused even with a valid list.
  TDMDocumento_RK chiuso(a.dm());
  EXPECT_FALSE(RicalcoloDocumento(a.dm()).RicalcolaDocumento(chiuso, 3, false).eseguito);
}

// --- from the last documents -----------------------------------------------------------------

struct CasoUltimi {
  const char* nome;
  // 9 is the last price to the holder, 10 the last purchase cost used as price too, 11 the last
  // purchase cost with the price left alone.
  int listino;
  // Row 10 (item 41, bought at 8 and sold to the holder at 15 in the range) and row 20 (item
  // 45, no document: its card's list-1 price 50 and cost 25).
  double prezzo10, costo10, prezzo20, costo20;
};
void PrintTo(const CasoUltimi& c, std::ostream* os) { *os << c.nome; }

class RicalcoloDaiDocumenti : public Ricalcolo, public ::testing::WithParamInterface<CasoUltimi> {};

TEST_P(RicalcoloDaiDocumenti, UltimoPrezzoOCostoNelPeriodo) {
  const CasoUltimi& c = GetParam();
  // The lists that look at past documents need this service, so it is registered before the
  // recalculation starts.
  a.dm().registra<ICostiArticoli>(std::make_unique<CostiArticoli>(a.dm()));
  auto f = std::make_unique<DateDaScript>(
      QList<QPair<int, QDate>>{{1, QDate(2025, 1, 1)}, {1, QDate(2025, 12, 31)}});
  // Ownership passes to `a.dm()` on the next line; the plain pointer stays usable for the checks
  // while the dialogs remain registered there.
  DateDaScript* date = f.get();
  a.dm().registra<IFinestreDM>(std::move(f));
  a.Esegui(
      "insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, PRZQTA, COSTOLORDO, COSTONETTO, "
      "COSTONETTISSIMO, PV1) values (45, 'A45', 'x', 1, 25, 25, 25, 50)");
  // Two movements lie in the range: a purchase from holder 9 and a sale to holder 3, the one on
  // document 50. The 99 of the year before would show up if the start date were ignored. Document
  // 50 is itself a later sale of item 41 to holder 3, yet 15 is expected: its own row does not
  // count as the last price.
  Movimento(60, "ZAC", "2025-03-05", 41, 8, 8, 9);
  Movimento(61, "FAT", "2025-02-01", 41, 15, 7);
  Movimento(62, "ZAC", "2024-03-05", 41, 99, 99, 9);  // before the range
  Documento({{10, 41, "N", "S"}, {20, 45, "N", "S"}}, "010");
  Carica();
  // Read after loading, so the comparison below is with the code the recalculation found.
  const QString iva10 = a.DiRiga(10, "CODIVAART").toString();
  const QString iva20 = a.DiRiga(20, "CODIVAART").toString();
  const EsitoRicalcolo e =
      RicalcoloDocumento(a.dm()).RicalcolaDocumento(a.doc(), c.listino, c.listino == 11);
  ASSERT_TRUE(e.eseguito) << e.errore.toStdString();
  // One dialog asks for the start and a second for the end, in this order.
  ASSERT_EQ(date->richieste.size(), 2);
  EXPECT_EQ(date->richieste.at(0).tipo, 5);
  EXPECT_EQ(date->richieste.at(0).capt, "Imposta data acquisto/vendita a partire da:");
  EXPECT_EQ(date->richieste.at(0).valore_default.toList().value(0).toDate(),
            QDate(QDate::currentDate().year() - 1, 12, 31));
  EXPECT_EQ(date->richieste.at(1).capt, "Imposta data acquisto/vendita fino al:");
  EXPECT_EQ(date->richieste.at(1).valore_default.toList().value(0).toDate(), QDate::currentDate());
  EXPECT_NEAR(Memoria(10, "PREZZO"), c.prezzo10, 1e-9);
  EXPECT_NEAR(Memoria(10, "COSTONETTOUNIT"), c.costo10, 1e-9);
  EXPECT_NEAR(Memoria(10, "TOTCOSTO"), 3 * c.costo10, 1e-9);
  EXPECT_NEAR(Memoria(20, "PREZZO"), c.prezzo20, 1e-9);
  EXPECT_NEAR(Memoria(20, "COSTONETTOUNIT"), c.costo20, 1e-9);
  // With list 11 the price side keeps its starting values, so these checks do not apply. Otherwise
  // the price found is already net: the old 50% discount is cleared and the total is 3 times the
  // price.
  if (c.listino != 11) {
    EXPECT_NEAR(Memoria(10, "PREZZONETTO"), c.prezzo10, 1e-9);
    EXPECT_NEAR(Memoria(10, "SCONTO1"), 0, 1e-9);
    EXPECT_NEAR(Memoria(10, "TOTPARZ"), 3 * c.prezzo10, 1e-9);
  }
  // The VAT codes and the header's list stay.
  EXPECT_EQ(a.DiRiga(10, "CODIVAART").toString(), iva10);
  EXPECT_EQ(a.DiRiga(20, "CODIVAART").toString(), iva20);
  EXPECT_EQ(a.testa().Value("LISTINO").toString(), "1");
  // Item 45 has no movement in the range, so its row is the one counted as taken from the card.
  EXPECT_EQ(e.messaggio,
            "Esito dell'operazione: \rNr. righe elaborate:  2\rNr. righe modificate: 2\r    di "
            "cui da \"anagrafica articoli: 1");
}

// With list 9 the cost comes from the same sale as the price, hence 7 and not the 8 of the
// purchase. With list 10 price and cost are both the purchase's 8. Row 20 falls back to its card:
// 50 and 25 with list 9, 25 for both with list 10, and with list 11 the cost alone.
INSTANTIATE_TEST_SUITE_P(
    Casi, RicalcoloDaiDocumenti,
    ::testing::Values(CasoUltimi{"UltimoPrezzoAlCliente", 9, 15, 7, 50, 25},
                      CasoUltimi{"UltimoCostoDiAcquisto", 10, 8, 8, 25, 25},
                      CasoUltimi{"SoloUltimoCosto", 11, 1, 8, 1, 25}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Ricalcolo, UnaDataNonConfermataNonCambiaNulla) {
  a.dm().registra<ICostiArticoli>(std::make_unique<CostiArticoli>(a.dm()));
  Documento({{10, 41, "N", "S"}});
  Carica();
  // The first script refuses the start date, the second accepts it and refuses the end date.
  // Neither refusal may leave a partial change.
  for (const auto& risposte :
       {QList<QPair<int, QDate>>{{2, QDate(2025, 1, 1)}},
        QList<QPair<int, QDate>>{{1, QDate(2025, 1, 1)}, {2, QDate(2025, 12, 31)}}}) {
    a.dm().registra<IFinestreDM>(std::make_unique<DateDaScript>(risposte));
    const EsitoRicalcolo e = RicalcoloDocumento(a.dm()).RicalcolaDocumento(a.doc(), 10, false);
    EXPECT_FALSE(e.eseguito);
    // A cancelled dialog is not an error: nothing was done, and there is no text to show.
    EXPECT_TRUE(e.errore.isEmpty());
    // The previous call used up the script, so fresh dialogs are registered for the stored
    // document's recalculation, which asks for dates when its first argument is true.
    a.dm().registra<IFinestreDM>(std::make_unique<DateDaScript>(risposte));
    EXPECT_FALSE(RicalcoloDocumento(a.dm()).RicalcolaCostiDocumentoOffLine(true, 50, 1));
  }
  EXPECT_TRUE(a.interazione().messaggi.isEmpty());
  EXPECT_NEAR(Memoria(10, "COSTONETTOUNIT"), 1, 1e-9);
  EXPECT_NEAR(Salvato(10, "COSTONETTOUNIT"), 1, 1e-9);
  EXPECT_TRUE(static_cast<bool>(a.righe().BeforePost));
}

// --- stored document -------------------------------------------------------------------------

TEST_F(Ricalcolo, CostiDallaSchedaSulDocumentoRegistrato) {
  // The document is not loaded and no row is selected: this recalculation works on the stored rows
  // and does not look at selections.
  Documento({{10, 41, "N", "N"}, {20, 41, "S", "N"}, {30, 0, "N", "N"}});
  a.interazione().avanzamenti.clear();
  ASSERT_TRUE(RicalcoloDocumento(a.dm()).RicalcolaCostiDocumentoOffLine(false, 50, 0));
  EXPECT_NEAR(Salvato(10, "COSTONETTOUNIT"), 7.69, 1e-9);
  EXPECT_NEAR(Salvato(10, "TOTCOSTO"), 23.07, 1e-9);
  // Prices stay; fixed-price rows and rows without an item too.
  EXPECT_NEAR(Salvato(10, "PREZZO"), 1, 1e-9);
  for (int n : {20, 30}) EXPECT_NEAR(Salvato(n, "COSTONETTOUNIT"), 1, 1e-9) << n;
  ASSERT_EQ(a.interazione().avanzamenti.size(), 1);
  EXPECT_EQ(a.interazione().avanzamenti.at(0)->richiesta.titolo, "Ricalcolo");
  EXPECT_TRUE(a.interazione().avanzamenti.at(0)->chiuso);
  // Unlike the recalculation of the open document, this one shows no summary.
  EXPECT_TRUE(a.interazione().messaggi.isEmpty());
}

TEST_F(Ricalcolo, CostiGiaAllineatiNonRiscrivonoNulla) {
  Documento({{10, 41, "N", "N"}});
  // Exactly the values the card would give, 76.9 / 10 and 3 times that, so there is nothing to
  // write.
  ASSERT_TRUE(a.Esegui("update DOCD set COSTONETTOUNIT = 7.69, TOTCOSTO = 23.07 where RIFTESTA = 50"));
  const QVariant versione =
      a.Sql("select RDB$RECORD_VERSION from DOCD where RIFTESTA = 50 and NRIGA = 10");
  // Checked first, since two invalid values would compare equal and prove nothing.
  ASSERT_TRUE(versione.isValid());
  ASSERT_TRUE(RicalcoloDocumento(a.dm()).RicalcolaCostiDocumentoOffLine(false, 50, 0));
  // Firebird gives a row a new record version on an update, even one that writes the same values.
  // An equal version therefore shows that no update reached the row.
  EXPECT_EQ(a.Sql("select RDB$RECORD_VERSION from DOCD where RIFTESTA = 50 and NRIGA = 10"),
            versione);
}

TEST_F(Ricalcolo, CostiDallUltimoAcquistoFinoAllaDataDelDocumento) {
  a.dm().registra<ICostiArticoli>(std::make_unique<CostiArticoli>(a.dm()));
  a.Esegui(
      "insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, COSTOLORDO, COSTONETTO, "
      "COSTONETTISSIMO) values (46, 'A46', 'x', 5, 5, 5)");
  Movimento(60, "ZAC", "2025-03-05", 41, 8, 8, 9);
  Movimento(63, "ZAC", "2025-07-01", 41, 9, 9, 9);  // after the document's date
  Documento({{10, 41, "N", "N"}, {20, 46, "N", "N"}});
  // No dates are asked here, and the document's own date, 1 June, is the limit. The March purchase
  // at 8 is taken and the July one at 9 ignored, so three pieces cost 24.
  ASSERT_TRUE(RicalcoloDocumento(a.dm()).RicalcolaCostiDocumentoOffLine(false, 50, 1));
  EXPECT_NEAR(Salvato(10, "COSTONETTOUNIT"), 8, 1e-9);
  EXPECT_NEAR(Salvato(10, "TOTCOSTO"), 24, 1e-9);
  // Never bought: its own cost, not the card's.
  EXPECT_NEAR(Salvato(20, "COSTONETTOUNIT"), 1, 1e-9);
}

TEST_F(Ricalcolo, DocumentoSconosciutoOTipoErratoRifiutati) {
  Documento({{10, 41, "N", "N"}});
  QString errore;
  EXPECT_FALSE(RicalcoloDocumento(a.dm()).RicalcolaCostiDocumentoOffLine(false, 777, 0, &errore));
  EXPECT_EQ(errore, "Documento 777 non trovato.");
  // The last number chooses the source of the costs: 0 is the card and 1 the last purchase, while
  // 2 is refused.
  EXPECT_FALSE(RicalcoloDocumento(a.dm()).RicalcolaCostiDocumentoOffLine(false, 50, 2, &errore));
  EXPECT_FALSE(errore.isEmpty());
  EXPECT_NEAR(Salvato(10, "COSTONETTOUNIT"), 1, 1e-9);
}

TEST(RicalcoloDate, InizioPropostoFineDelMeseDi370GiorniPrima) {
  // The proposed start is 31 December of the year before the given date, whatever its month. From
  // 1 January 2024 that is just one day back.
  EXPECT_EQ(RicalcoloDocumento::InizioProposto(QDate(2025, 6, 15)), QDate(2024, 12, 31));
  EXPECT_EQ(RicalcoloDocumento::InizioProposto(QDate(2024, 1, 1)), QDate(2023, 12, 31));
}

// --- the tool ---------------------------------------------------------------------------------

TEST_F(Ricalcolo, StrumentoSelezionaTutteLeRigheENonSalva) {
  // No row is marked, yet the tool counts three as processed: it selects them all itself. Row 20
  // has a fixed price, so two change.
  Documento({{10, 41, "N", "N"}, {20, 41, "S", "N"}, {30, 41, "N", "N"}});
  const UscitaStrumento u = EseguiOrvDocumento(a.percorsoDatabase(), {"ricalcola", "50", "3"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject o = u.json.object();
  EXPECT_EQ(o["messaggio"].toString(),
            "Esito dell'operazione: \rNr. righe elaborate:  3\rNr. righe modificate: 2");
  EXPECT_EQ(o["LISTINO"].toString(), "3");
  const QJsonArray righe = o["righe"].toArray();
  ASSERT_EQ(righe.size(), 3);
  const QJsonObject prima = righe[0].toObject();
  EXPECT_EQ(prima["NRIGA"].toInt(), 10);
  EXPECT_NEAR(prima["PREZZO"].toDouble(), 12.34568, 1e-9);
  EXPECT_NEAR(prima["PREZZONETTO"].toDouble(), 12.34568, 1e-9);
  for (const char* s : {"SCONTO1", "SCONTO2", "SCONTO3"}) EXPECT_EQ(prima[s].toDouble(), 0) << s;
  EXPECT_NEAR(righe[1].toObject()["PREZZO"].toDouble(), 1, 1e-9);
  EXPECT_NEAR(righe[2].toObject()["PREZZO"].toDouble(), 12.34568, 1e-9);
  // The rows by DOCD's columns only.
  for (const QString& k : prima.keys()) EXPECT_FALSE(k.startsWith('_')) << k.toStdString();
  EXPECT_TRUE(prima.contains("COSTONETTOUNIT"));
  // The new prices exist only in the tool's answer. The run that follows thus starts again from
  // the stored values.
  EXPECT_NEAR(Salvato(10, "PREZZO"), 1, 1e-9);
  EXPECT_EQ(a.Sql("select LISTINO from DOCT where PROGRESSIVO = 50").toString().trimmed(), "1");

  const UscitaStrumento costi =
      EseguiOrvDocumento(a.percorsoDatabase(), {"ricalcola", "50", "0", "--solo-costi"});
  ASSERT_EQ(costi.codice, 0) << costi.errori.toStdString();
  // With costs only, the header keeps its list and the row its price, while the cost still becomes
  // 7.69.
  EXPECT_EQ(costi.json["LISTINO"].toString(), "1");
  const QJsonObject r = costi.json["righe"].toArray()[0].toObject();
  EXPECT_NEAR(r["PREZZO"].toDouble(), 1, 1e-9);
  EXPECT_NEAR(r["COSTONETTOUNIT"].toDouble(), 7.69, 1e-9);
}

struct CasoStrumento {
  const char* nome;
  QStringList argomenti;
  // 2 for arguments that cannot be used, 1 for a proper request that fails.
  int codice;
  // A fragment to be found in the error output, not the whole text.
  const char* errore;
};
void PrintTo(const CasoStrumento& c, std::ostream* os) { *os << c.nome; }

class StrumentoRicalcola : public Ricalcolo, public ::testing::WithParamInterface<CasoStrumento> {};

TEST_P(StrumentoRicalcola, ArgomentiErratiERifiuti) {
  Documento({{10, 41, "N", "N"}});
  const UscitaStrumento u = EseguiOrvDocumento(a.percorsoDatabase(), GetParam().argomenti);
  EXPECT_EQ(u.codice, GetParam().codice) << u.errori.toStdString();
  EXPECT_TRUE(u.errori.contains(GetParam().errore)) << u.errori.toStdString();
  // Whatever the reason for the refusal, the stored row must be as it was.
  EXPECT_NEAR(Salvato(10, "PREZZO"), 1, 1e-9);
}

// The tool stops at list 8, although the class also accepts 9 to 11, which ask for dates.
INSTANTIATE_TEST_SUITE_P(
    Casi, StrumentoRicalcola,
    ::testing::Values(
        CasoStrumento{"DocumentoSconosciuto", {"ricalcola", "777", "3"}, 1,
                      "Documento 777 non trovato."},
        CasoStrumento{"ListinoNove", {"ricalcola", "50", "9"}, 2, "listino 0-8"},
        CasoStrumento{"ListinoNonNumerico", {"ricalcola", "50", "tre"}, 2, "listino 0-8"},
        CasoStrumento{"SenzaListino", {"ricalcola", "50"}, 2, "ricalcola <PROGRESSIVO>"}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
