// Pricing of a row: net price, row total from the unrounded net, cost, commission and margin;
// the price-list link and the pricing by discount sheet.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/datamodule/LettoreArchivio.h"
#include "core/util/Arrotondamenti.h"
#include "platform/TransazioneFb.h"
#include "tests/documents/SupportoDocumenti.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;
using namespace orv::test;

// Inputs come first, then the expected price, net, total, commission and cost, and last the
// discount text. The cases fill it by position, so a new field has to be added to each of them.
struct CasoPrezzo {
  const char* nome;
  const char* famiglia;
  double prezzo, s1, s2, s3, qta, provv, costo;
  double prezzoAtteso, nettoAtteso, totaleAtteso, provvAtteso, costoAtteso;
  const char* sconti;
};
void PrintTo(const CasoPrezzo& c, std::ostream* os) { *os << c.nome; }

class PrezzoRiga : public ::testing::TestWithParam<CasoPrezzo> {
 protected:
  Ambiente a{false};
};

TEST_P(PrezzoRiga, DalPrezzoAlTotaleAlCentesimo) {
  const CasoPrezzo& c = GetParam();
  a.Nuovo({{"TIPODOC", "FAT"}, {"TIPODOC_FLAG", c.famiglia}});
  ASSERT_TRUE(a.Riga({{"PREZZO", c.prezzo},
                      {"SCONTO1", c.s1},
                      {"SCONTO2", c.s2},
                      {"SCONTO3", c.s3},
                      {"QTA", c.qta},
                      {"PROVV", c.provv},
                      {"COSTONETTOUNIT", c.costo}}));
  const MemTable& r = a.righe();
  // The price itself is brought to five decimals when the row is posted: 12.345678 becomes
  // 12.34568.
  EXPECT_DOUBLE_EQ(r.Value("PREZZO").toDouble(), c.prezzoAtteso);
  EXPECT_DOUBLE_EQ(r.Value("PREZZONETTO").toDouble(), c.nettoAtteso);
  EXPECT_DOUBLE_EQ(r.Value("TOTPARZ").toDouble(), c.totaleAtteso);
  EXPECT_DOUBLE_EQ(r.Value("IMPORTOPROVV").toDouble(), c.provvAtteso);
  EXPECT_DOUBLE_EQ(r.Value("TOTCOSTO").toDouble(), c.costoAtteso);
  // The margin in euro comes from the two rounded amounts, total less cost.
  EXPECT_DOUBLE_EQ(r.Value("_MARGINEEURO").toDouble(), c.totaleAtteso - c.costoAtteso);
  EXPECT_EQ(r.Value("_SCONTI").toString(), c.sconti);
}

// Discounts are applied one after another, not summed. In TreSconti 80 goes to 40, 36 and 35.10;
// times 7 it is 245.70, and 4.5% of that is 11.0565, stored as 11.06. In AcquistoIlCostoEIlNetto
// the given cost of 3 is dropped: the net 15.992 times 4 is 63.968, so both total and cost are
// 63.97. A negative half rounds away from zero, -10.125 to -10.13.
INSTANTIATE_TEST_SUITE_P(
    Casi, PrezzoRiga,
    ::testing::Values(
        CasoPrezzo{"DueSconti", "VEN", 100, 10, 5, 0, 3, 10, 0, 100, 85.5, 256.5, 25.65, 0,
                   "10,00%+5,00%"},
        CasoPrezzo{"CinqueDecimali", "VEN", 12.345678, 0, 0, 0, 1, 0, 0, 12.34568, 12.34568, 12.35,
                   0, 0, ""},
        // 1.11111 less 10% and 10% is 0.8999991: 0.9 per piece, but 8999.99 for 10000.
        CasoPrezzo{"TotaleDalNettoPieno", "VEN", 1.11111, 10, 10, 0, 10000, 0, 0, 1.11111, 0.9,
                   8999.99, 0, 0, "10,00%+10,00%"},
        CasoPrezzo{"TreSconti", "VEN", 80, 50, 10, 2.5, 7, 4.5, 10, 80, 35.1, 245.7, 11.06, 70,
                   "50,00%+10,00%+2,50%"},
        CasoPrezzo{"AcquistoIlCostoEIlNetto", "ACQ", 19.99, 20, 0, 0, 4, 0, 3, 19.99, 15.992, 63.97,
                   0, 63.97, "20,00%"},
        CasoPrezzo{"NegativoArrotondatoComeIlPositivo", "VEN", -10.125, 0, 0, 0, 1, 10, 0, -10.125,
                   -10.125, -10.13, -1.01, 0, ""}));

// Cost 100 and price 120 give a margin of 20. With the cost set back to 0 the margin is not worked
// out again and keeps its last value, while the total cost does go to 0.
TEST_F(DocumentoInMemoria, IlMargineSoloConCostoETotale) {
  a.Nuovo({{"TIPODOC", "FAT"}, {"TIPODOC_FLAG", "VEN"}});
  ASSERT_TRUE(a.Riga({{"PREZZO", 120}, {"QTA", 1}, {"COSTONETTOUNIT", 100}}));
  EXPECT_DOUBLE_EQ(a.righe().Value("_MARGINE").toDouble(), 20);
  ASSERT_TRUE(a.righe().Edit());
  a.righe().SetValue("COSTONETTOUNIT", 0);
  ASSERT_TRUE(a.righe().Post());
  EXPECT_DOUBLE_EQ(a.righe().Value("_MARGINE").toDouble(), 20);
  EXPECT_DOUBLE_EQ(a.righe().Value("TOTCOSTO").toDouble(), 0);
}

// On a purchase the net price is the cost, so the 4 typed in is replaced by 10. Cost and total are
// then equal and the margin is 0.
TEST_F(DocumentoInMemoria, UnAcquistoHaMargineZero) {
  a.Nuovo({{"TIPODOC", "RFA"}, {"TIPODOC_FLAG", "ACQ"}});
  ASSERT_TRUE(a.Riga({{"PREZZO", 10}, {"QTA", 2}, {"COSTONETTOUNIT", 4}}));
  EXPECT_DOUBLE_EQ(a.righe().Value("COSTONETTOUNIT").toDouble(), 10);
  EXPECT_DOUBLE_EQ(a.righe().Value("TOTCOSTO").toDouble(), 20);
  EXPECT_DOUBLE_EQ(a.righe().Value("_MARGINE").toDouble(), 0);
}

TEST_F(DocumentoInMemoria, CalcolaPrzQtaInConsultazioneNonCambiaNulla) {
  a.Nuovo({{"TIPODOC", "FAT"}});
  ASSERT_TRUE(a.Riga({{"PREZZO", 10}, {"QTA", 2}}));
  // Changes the quantity in the data set without the row being priced again, so the total of 20 is
  // now out of step with a quantity of 5.
  EseguiSQLSuDataSet(a.righe(), "update DATASET set QTA=5", 1, 1, false);
  // Outside edit the call leaves the row as it is; once the row is in edit, the same call brings
  // the total to 10 times 5.
  a.doc().CalcolaPrzQta();
  EXPECT_DOUBLE_EQ(a.righe().Value("TOTPARZ").toDouble(), 20);
  ASSERT_TRUE(a.righe().Edit());
  a.doc().CalcolaPrzQta();
  EXPECT_DOUBLE_EQ(a.righe().Value("TOTPARZ").toDouble(), 50);
}

// The item pricing as its contract gives it: one priced item in TMemoArticolo.
class PrezziDiProva : public IPrezziArticoli {
 public:
  // Counts the calls, so a test can tell a row that was never priced from one that was priced with
  // no effect.
  int chiamate = 0;
  // The number of pieces the costs refer to; the row's unit cost is the item cost divided by it. A
  // test sets it to 0 to reach the case without a divisor.
  int przQta = 2;
  // Answers through the table it is given: one posted record, with the same figures for whatever
  // item is asked. The figures agree with each other: 20 less 10%, 5% and 3% is 16.587.
  void GetArticoloPrezzatoConSchedaSconto(qint64 articolo, const QString& listino, const QString&,
                                          const QString& scheda, MemTable& m) override {
    ++chiamate;
    // Keeps the list and the sheet it was asked for, so the test can check what the row passed on.
    ultimo = listino + "/" + scheda;
    m.Append();
    m.SetValue("PROGRESSIVO", articolo);
    m.SetValue("PRZQTA", przQta);
    m.SetValue("COSTOLORDO", 20);
    m.SetValue("SCONTOF1", 10);
    m.SetValue("SCONTOF2", 5);
    m.SetValue("SCONTOE1", 3);
    m.SetValue("COSTONETTISSIMO", 16.587);
    m.SetValue("PV1", 15.123456);
    m.SetValue("ID_PROGR_SCHEDA", 7);
    m.Post();
  }
  QString ultimo;
};

// The list in the head, the sheet and the fixed flag of the row, and the price quantity select the
// path; "prezzata" says whether the pricing must be called at all. The rest is what the row must
// hold afterwards.
struct CasoScheda {
  const char* nome;
  const char* listinoTesta;
  const char* schedaRiga;
  const char* fisso;
  int przQta;
  bool prezzata;
  double prezzo, s1, s2, netto, costoUnitario;
  const char* rifsk;
};
void PrintTo(const CasoScheda& c, std::ostream* os) { *os << c.nome; }

class PrezzoDaScheda : public ::testing::TestWithParam<CasoScheda> {
 protected:
  Ambiente a{true};
};

TEST_P(PrezzoDaScheda, ListinoDelCollegamentoESchedaDellaTesta) {
  const CasoScheda& c = GetParam();
  auto prezzi = std::make_unique<PrezziDiProva>();
  // The data module takes over the object below, so this plain pointer is kept to set it up and to
  // read its counters. It does not own it.
  PrezziDiProva* p = prezzi.get();
  p->przQta = c.przQta;
  a.dm().registra<IPrezziArticoli>(std::move(prezzi));
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART) values (5, 'A5')");
  // A single link for the item, so the row takes its list, MEF, from it.
  a.Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, 5, 'MEF')");
  a.Nuovo({{"TIPODOC", "FAT"}, {"LISTINO", c.listinoTesta}, {"RIFSCHEDASCONTO", "SK1"}});
  // The price of 1 and the cost of 0.5 match nothing the pricing returns, so finding them
  // afterwards proves that the row was left alone.
  Campi riga = {
      {"ARTICOLO", 5}, {"QTA", 3}, {"PREZZO", 1}, {"COSTONETTOUNIT", 0.5}, {"PRZFISSO", c.fisso}};
  // The field is set only when the case names a sheet. Otherwise the row takes SK1 from the head,
  // as the expected _RIFSK shows.
  if (*c.schedaRiga) riga << qMakePair(QString("RIFSCHEDASCONTO"), QVariant(c.schedaRiga));
  ASSERT_TRUE(a.Riga(riga));
  const MemTable& r = a.righe();
  EXPECT_EQ(r.Value("RIFLISTINO").toString(), "MEF");
  EXPECT_EQ(p->chiamate, c.prezzata ? 1 : 0);
  if (c.prezzata) {
    EXPECT_EQ(p->ultimo, "MEF/SK1");
  }
  EXPECT_DOUBLE_EQ(r.Value("PREZZO").toDouble(), c.prezzo);
  // Discounts composed in cascade keep their binary tails until they are stored to the cent.
  EXPECT_NEAR(r.Value("SCONTO1").toDouble(), c.s1, 1e-9);
  EXPECT_NEAR(r.Value("SCONTO2").toDouble(), c.s2, 1e-9);
  EXPECT_DOUBLE_EQ(r.Value("PREZZONETTO").toDouble(), c.netto);
  EXPECT_DOUBLE_EQ(r.Value("COSTONETTOUNIT").toDouble(), c.costoUnitario);
  // The expected total is rounded in the same way as the row's: 8.2935 times 3 is 24.8805, stored
  // as 24.88. RoundMio changes its argument in place.
  double costo = c.costoUnitario * 3;
  RoundMio(costo, 2, "V");
  EXPECT_DOUBLE_EQ(r.Value("TOTCOSTO").toDouble(), costo);
  // The list and the sheet, followed by the number of the sheet found, 7, only when the pricing
  // was called.
  EXPECT_EQ(r.Value("_RIFSK").toString(), c.rifsk);
}

// List 1 takes PV1 to five decimals. An empty list sells from cost: 20 over 2 pieces is 10, 10%
// and 5% combine into 14.5%, then 3%, which gives 8.2935. List 9 is outside 1 to 8, so the price
// is 0 but the cost is still set. A fixed price or the sheet DEFAULT skips the pricing. With a
// price quantity of 0 the pricing is called, yet price and cost stay as typed.
INSTANTIATE_TEST_SUITE_P(
    Casi, PrezzoDaScheda,
    ::testing::Values(CasoScheda{"PrezzoDiVendita", "1", "", "N", 2, true, 15.12346, 0, 0, 15.12346,
                                 8.2935, "MEF | SK1 | 7"},
                      CasoScheda{"PrezzoDiCosto", "", "", "N", 2, true, 10, 14.5, 3, 8.2935, 8.2935,
                                 "MEF | SK1 | 7"},
                      CasoScheda{"ListinoFuoriDaUnoAOtto", "9", "", "N", 2, true, 0, 0, 0, 0,
                                 8.2935, "MEF | SK1 | 7"},
                      CasoScheda{"PrezzoFisso", "1", "", "S", 2, false, 1, 0, 0, 1, 0.5,
                                 "MEF | SK1"},
                      CasoScheda{"SchedaDefault", "1", "DEFAULT", "N", 2, false, 1, 0, 0, 1, 0.5,
                                 "MEF | DEFAULT"},
                      CasoScheda{"SenzaQuantitaDiPrezzoIlCostoResta", "", "", "N", 0, true, 1, 0, 0,
                                 1, 0.5, "MEF | SK1 | 7"}));

// No pricing service is registered here, so although the item has a link and the head a sheet, the
// row still posts with what was typed: 2 times 4 and 2 times 1.
TEST_F(DocumentoSuDatabase, SenzaMotoreDeiPrezziLaRigaTieneIlSuoPrezzo) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART) values (5, 'A5')");
  a.Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, 5, 'MEF')");
  a.Nuovo({{"TIPODOC", "FAT"}, {"LISTINO", "1"}, {"RIFSCHEDASCONTO", "SK1"}});
  ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}, {"QTA", 2}, {"PREZZO", 4}, {"COSTONETTOUNIT", 1}}));
  EXPECT_DOUBLE_EQ(a.righe().Value("TOTPARZ").toDouble(), 8);
  EXPECT_DOUBLE_EQ(a.righe().Value("TOTCOSTO").toDouble(), 2);
  // No priced item was loaded either.
  EXPECT_EQ(a.dm().TMemoArticolo().RecordCount(), 0);
}

// With two links no single list can be chosen, so the row keeps the one it was given. Its code
// within the list is cleared all the same.
TEST_F(DocumentoSuDatabase, DueCollegamentiLascianoIlListinoDellaRiga) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART) values (5, 'A5')");
  a.Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, 5, 'MEF')");
  a.Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, 5, 'SON')");
  a.Nuovo({{"TIPODOC", "FAT"}});
  ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}, {"RIFLISTINO", "ALTRO"}, {"CODLIS", "X1"}}));
  EXPECT_EQ(a.righe().Value("RIFLISTINO").toString(), "ALTRO");
  EXPECT_EQ(a.righe().Value("CODLIS").toString(), "");
}

// Rows posted in a caller's transaction read their links in it, in the next one after it ended
// (seeing what was linked in between), and outside any; nothing stays open.
TEST_F(DocumentoSuDatabase, IlCollegamentoSiLeggeDentroEFuoriDallaTransazione) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART) values (5, 'A5')");
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART) values (6, 'A6')");
  a.Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, 5, 'MEF')");
  a.Nuovo({{"TIPODOC", "FAT"}});
  // Each call posts a new row for the item and returns the list that its link gave.
  auto listino = [this](int articolo) {
    EXPECT_TRUE(a.Riga({{"ARTICOLO", articolo}})) << a.doc().UltimoErrore().toStdString();
    return a.righe().Value("RIFLISTINO").toString();
  };
  ASSERT_TRUE(a.db().transaction());
  EXPECT_EQ(listino(5), "MEF");
  // Item 6 has no link yet, which gives an empty list and not an error.
  EXPECT_EQ(listino(6), "");
  ASSERT_TRUE(a.db().commit());
  // Committed between the two transactions: the next one must see it, so no result from the first
  // may be reused.
  a.Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, 6, 'SON')");
  ASSERT_TRUE(a.db().transaction());
  EXPECT_EQ(listino(6), "SON");
  EXPECT_EQ(listino(5), "MEF");
  ASSERT_TRUE(a.db().rollback());
  // The same reads again with no transaction of the caller open, after one that was rolled back.
  EXPECT_EQ(listino(6), "SON");
  EXPECT_EQ(listino(5), "MEF");
  // The reads above must leave nothing open, so a new transaction can still begin here.
  ASSERT_TRUE(a.db().transaction());
  EXPECT_TRUE(a.db().rollback());
}

// Rows typed outside any transaction read their links through the main data module's reader,
// whose transaction stays open from row to row: a link another desk commits in between is seen by
// the next row, and a read that fails leaves the next one working.
TEST_F(DocumentoSuDatabase, FuoriDaTransazioniIlLettoreVedeICollegamentiDiUnAltraPostazione) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART) values (5, 'A5')");
  a.Nuovo({{"TIPODOC", "FAT"}});
  ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}})) << a.doc().UltimoErrore().toStdString();
  EXPECT_EQ(a.righe().Value("RIFLISTINO").toString(), "");
  {
    // The inner block destroys the query and the connection object before removeDatabase, which
    // requires that no copy of the connection is still in use.
    QSqlDatabase altra = apriDatabase(a.nomeDatabase(), "altra_postazione");
    QSqlQuery q(altra);
    ASSERT_TRUE(q.exec("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, 5, 'MEF')"));
  }
  QSqlDatabase::removeDatabase("altra_postazione");
  ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}})) << a.doc().UltimoErrore().toStdString();
  EXPECT_EQ(a.righe().Value("RIFLISTINO").toString(), "MEF");

  QList<QVariantList> righe;
  QString errore;
  // The column does not exist, so the read fails and its error names it. The point is what
  // follows: the same reader has to serve the next row.
  EXPECT_FALSE(a.dm().servizio<LettoreArchivio>().Righe("select NESSUNA from CONNESSIONI", {}, -1,
                                                         &righe, &errore));
  EXPECT_TRUE(errore.contains("NESSUNA")) << errore.toStdString();
  a.Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, 5, 'SON')");
  ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}, {"RIFLISTINO", "ALTRO"}}))
      << a.doc().UltimoErrore().toStdString();
  // Two links now: the row keeps its own list.
  EXPECT_EQ(a.righe().Value("RIFLISTINO").toString(), "ALTRO");
  // Confirms that both links are visible to the reader, so the row above kept its list because
  // there were two and not because the second one was missed.
  ASSERT_TRUE(a.dm().servizio<LettoreArchivio>().Righe(
      "select LISTINO from CONNESSIONI where PROGRESSIVOART=? order by LISTINO", {5}, -1, &righe,
      &errore))
      << errore.toStdString();
  ASSERT_EQ(righe.size(), 2);
  EXPECT_EQ(righe[1].value(0).toString(), "SON");
}

// A row posted inside a transaction scope reads its links there, seeing what the scope wrote and
// has not committed yet.
TEST_F(DocumentoSuDatabase, DentroUnaTransazioneLaRigaVedeICollegamentiNonConfermati) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART) values (5, 'A5')");
  a.Nuovo({{"TIPODOC", "FAT"}});
  ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}}));
  EXPECT_EQ(a.righe().Value("RIFLISTINO").toString(), "");
  {
    TransazioneFb t(a.db());
    // The scope must have begun the transaction itself; had it joined one already open, the insert
    // would not end with the scope.
    ASSERT_TRUE(t.propria());
    EXPECT_TRUE(TransazioneFb::InCorso(a.db()));
    ASSERT_TRUE(a.Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, 5, 'MEF')"));
    ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}})) << a.doc().UltimoErrore().toStdString();
    // The link is not committed, so it is visible only if the row reads inside the scope's own
    // transaction.
    EXPECT_EQ(a.righe().Value("RIFLISTINO").toString(), "MEF");
  }
  // The scope was left without a commit, which ends the transaction and undoes the insert. The
  // next row therefore finds no link again.
  EXPECT_FALSE(TransazioneFb::InCorso(a.db()));
  ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}}));
  EXPECT_EQ(a.righe().Value("RIFLISTINO").toString(), "");
}

}  // namespace
