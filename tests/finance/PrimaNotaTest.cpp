// The cash first note's engine on a real main database and, behind the real bridge, a real
// accounting database: the period's rows with their balances, the row commands and the
// transfer of rows to the accounting program.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "finance/primanota/BrogliaccioPN.h"
#include "platform/dataset/DataSet.h"
#include "tests/finance/SupportoContabilizza.h"
#include "tests/support/CopioneModale.h"

namespace orv::test {
namespace {

// Drives the first note against databases that each test seeds itself: rows go into PN through
// primaNota(), Query() loads those of the chosen period and filters into TPN and the totals into
// TestataPN. The row commands work on TPN's current row, so a test calls vai() before each of
// them. Results are read twice, from TPN as the user would see them and from PN through statoPN()
// as they are stored. Messages gather in io(), and the answers to questions must be queued there
// before the command that asks.
class PrimaNota : public ::testing::Test, public BaseContabilizza {
 protected:
  // BaseContabilizza is a base and pn a member, so the data module behind dm() exists before pn is
  // built on it. March 2024 is the default period: the tests choose their dates to fall inside or
  // outside it.
  PrimaNota() : pn(dm()) {
    pn.Periodo = "MARZO";
    pn.Anno = "2024";
  }
  // The rows of TPN as "id kind E U state".
  QStringList righeTPN() {
    // An empty VALIDATO, as on the balance rows, leaves the text ending in a blank: "-1 A0 0.00
    // 300.00 ". The walk leaves TPN past its last row, so a caller must position it again before
    // reading a field.
    QStringList l;
    for (bool ok = pn.TPN.First(); ok && !pn.TPN.Eof(); ok = pn.TPN.Next())
      l << QString("%1 %2 %3 %4 %5")
               .arg(pn.TPN.Value("PROGRESSIVO").toLongLong())
               .arg(pn.TPN.Value("TIPODOC").toString())
               .arg(pn.TPN.Value("CASSAE").toDouble(), 0, 'f', 2)
               .arg(pn.TPN.Value("CASSAU").toDouble(), 0, 'f', 2)
               .arg(pn.TPN.Value("VALIDATO").toString().trimmed());
    return l;
  }
  bool vai(qint64 id) { return pn.TPN.Locate("PROGRESSIVO", id); }
  QString statoPN(qint64 id) {
    // The reference is coalesced because a NULL would turn the whole concatenation into NULL; a
    // row never posted thus reads "N/".
    return p->valore("select trim(VALIDATO) || '/' || coalesce(trim(RIFCONTABILITA), '') from PN "
                     "where PROGRESSIVO=?", {id}).toString();
  }
  BrogliaccioPN pn;
};

TEST_F(PrimaNota, SaldoInizialeTotaliESaldoFinale) {
  primaNota("MA", 0, QDate(2024, 2, 10), {{"CASSAE", 500.0}});
  primaNota("MA", 0, QDate(2024, 2, 20), {{"CASSAU", 800.0}});
  const qint64 a = primaNota("PA", 1, QDate(2024, 3, 5), {{"CASSAE", 1000.0}});
  const qint64 b = primaNota("PA", 2, QDate(2024, 3, 9), {{"CASSAU", 200.0}});
  ASSERT_TRUE(pn.Query());
  // February gives 500.00 - 800.00 = -300.00, so the opening balance stands as 300.00 on the
  // outgoing side. The totals include it: 1000.00 in, 300.00 + 200.00 = 500.00 out. The closing
  // balance is the difference, 500.00 on the incoming side.
  EXPECT_EQ(righeTPN(), (QStringList{"-1 A0 0.00 300.00 ", QString("%1 PA 1000.00 0.00 N").arg(a),
                                     QString("%1 PA 0.00 200.00 N").arg(b), "-2 Z1 1000.00 500.00 ",
                                     "-3 Z2 500.00 0.00 "}));
  pn.TPN.First();
  // The opening balance is dated from the first row shown, 5 March, and not from the first day of
  // the month.
  EXPECT_EQ(pn.TPN.Value("OP1").toString(), "SALDO CASSA AL 05/03/2024");
  pn.TestataPN.First();
  EXPECT_EQ(pn.TestataPN.Value("Periodo").toString(), "MARZO 2024");
  EXPECT_DOUBLE_EQ(pn.TestataPN.Value("SaldoCassaE").toDouble(), 500.0);
  // An empty period: no balance rows, the head with its period only.
  pn.Periodo = "APRILE";
  // The cash movements of February and March precede April, yet they bring no opening balance when
  // the period itself has no rows.
  ASSERT_TRUE(pn.Query());
  EXPECT_EQ(pn.TPN.RecordCount(), 0);
  pn.TestataPN.First();
  EXPECT_EQ(pn.TestataPN.Value("Periodo").toString(), "APRILE 2024");
  EXPECT_TRUE(pn.TestataPN.Value("TotCassaE").isNull());
}

struct CasoFiltro {
  const char* nome;
  // An empty list means no filter by kind.
  QStringList tipi;
  bool soloCassa;
  int righe;  // real rows shown
};
class FiltriPrimaNota : public PrimaNota, public ::testing::WithParamInterface<CasoFiltro> {};
TEST_P(FiltriPrimaNota, TipiECassa) {
  // Four rows fall in March and one in April, which no case may count. Only the PA and PAC rows
  // move cash, so the cash filter alone leaves 2.
  primaNota("DE", 1, QDate(2024, 3, 1));
  primaNota("PA", 2, QDate(2024, 3, 2), {{"CASSAE", 10.0}});
  primaNota("PAC", 3, QDate(2024, 3, 3), {{"CASSAU", 10.0}});
  primaNota("MA", 0, QDate(2024, 3, 4));
  primaNota("DE", 4, QDate(2024, 4, 1));
  pn.Tipi = GetParam().tipi;
  pn.SoloCassa = GetParam().soloCassa;
  ASSERT_TRUE(pn.Query());
  int reali = 0;
  // Balance rows carry negative numbers (-1, -2, -3), so a positive PROGRESSIVO picks out the rows
  // really stored in PN.
  for (bool ok = pn.TPN.First(); ok && !pn.TPN.Eof(); ok = pn.TPN.Next())
    reali += pn.TPN.Value("PROGRESSIVO").toLongLong() > 0;
  EXPECT_EQ(reali, GetParam().righe);
}
// The two filters are joined by "and": the only MA row has no cash amount, so manual rows with
// cash only give 0.
INSTANTIATE_TEST_SUITE_P(Casi, FiltriPrimaNota,
                         ::testing::Values(CasoFiltro{"Tutti", {}, false, 4},
                                           CasoFiltro{"Documenti", {"DE"}, false, 1},
                                           CasoFiltro{"Pagamenti", {"PA", "PAC", "RAC"}, false, 2},
                                           CasoFiltro{"Cassa", {}, true, 2},
                                           CasoFiltro{"ManualiDiCassa", {"MA"}, true, 0}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(PrimaNota, NuovaRigaManualeBloccaSbloccaECancella) {
  ASSERT_TRUE(pn.Query());
  // The new row exists only in TPN, with number 0, until Post() stores it and brings the generated
  // number back into the current row.
  ASSERT_TRUE(pn.Nuova());
  EXPECT_EQ(pn.TPN.Value("TIPODOC").toString(), "MA");
  EXPECT_EQ(pn.TPN.Value("PROGRESSIVO").toLongLong(), 0);
  pn.TPN.SetValue("DATA", QDate(2024, 3, 12));
  pn.TPN.SetValue("OP1", "Versamento");
  pn.TPN.SetValue("CASSAE", 50.0);
  ASSERT_TRUE(pn.TPN.Post());
  const qint64 id = pn.TPN.Value("PROGRESSIVO").toLongLong();
  ASSERT_GT(id, 0);
  EXPECT_EQ(statoPN(id), "N/");
  // One command toggles both ways: locking writes S with the word FORZATA in place of a
  // registration number, unlocking returns the row to N and empties the reference.
  ASSERT_TRUE(pn.BloccaSblocca());
  EXPECT_EQ(statoPN(id), "S/FORZATA");
  EXPECT_FALSE(pn.Menu().modifica);
  EXPECT_FALSE(pn.Menu().apriScrittura && pn.TPN.Value("RIFCONTABILITA").toString().toLongLong() > 0);
  // A locked row asks before it goes; "No" keeps it.
  io().risposte = {101};
  EXPECT_FALSE(pn.Cancella());
  EXPECT_EQ(io().testi().last(), "Scrittura bloccata o già contabilizzata.\rProcedere comunque con la cancellazione?");
  ASSERT_TRUE(pn.BloccaSblocca());
  EXPECT_EQ(statoPN(id), "N/");
  EXPECT_TRUE(pn.Menu().modifica);
  // The count is taken after unlocking, to show that deleting an unlocked row asks nothing.
  const int detti = io().messaggi.size();
  EXPECT_TRUE(pn.Cancella());
  EXPECT_EQ(io().messaggi.size(), detti);
  EXPECT_EQ(p->valore("select count(*) from PN where PROGRESSIVO=?", {id}).toInt(), 0);
}

TEST_F(PrimaNota, RicreaSuTuttoLAnnoRifiutata) {
  pn.Periodo = "TUTTO L'ANNO";
  ASSERT_TRUE(pn.Query());
  EXPECT_FALSE(pn.Ricrea());
  EXPECT_EQ(io().testi(), QStringList{"Hai selezionato un periodo troppo ampio."});
  pn.Periodo = "1° TRIMESTRE";
  // Ricrea() judges the period set at the moment of the call; no new Query() is needed after
  // changing it.
  EXPECT_TRUE(pn.Ricrea());
}

TEST_F(PrimaNota, RegistrazioneScompersaDiventaE) {
  // No registration 123 exists in the accounting database, so Query() shows E in place of the
  // stored S. FORZATA is no registration number, and that row keeps its S.
  const qint64 id = primaNota("DE", 1, QDate(2024, 3, 1), {{"VALIDATO", "S"}, {"RIFCONTABILITA", "123"}});
  const qint64 forzata = primaNota("MA", 0, QDate(2024, 3, 2), {{"VALIDATO", "S"}, {"RIFCONTABILITA", "FORZATA"}});
  ASSERT_TRUE(pn.Query());
  ASSERT_TRUE(vai(id));
  EXPECT_EQ(pn.TPN.Value("VALIDATO").toString(), "E");
  EXPECT_EQ(BrogliaccioPN::IconaStato("E"), 27);
  ASSERT_TRUE(vai(forzata));
  EXPECT_EQ(pn.TPN.Value("VALIDATO").toString(), "S");
  // "Apri scrittura" and "Posizionati" do nothing on a row locked by hand.
  pn.ApriScrittura();
  pn.Posizionati();
  EXPECT_TRUE(io().testi().isEmpty());
}

TEST_F(PrimaNota, TrasferimentoDeiSelezionati) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  banca("BANCA1", "1101-0001-0001");
  Documento d;
  d.codiva = {"22"};
  d.imponibile = {1000};
  d.iva = {220};
  d.righe = {{"4001-0001-0001", "22", 1000}};
  documento(d);
  scadenza(900, 9, "A", 1220);
  pagamento(901, 900, "R", 1220, 0, 0, "Incasso");
  const qint64 de = primaNota("DE", 500, QDate(2024, 3, 10));
  const qint64 ma = primaNota("MA", 0, QDate(2024, 3, 11));
  const qint64 pa = primaNota("PA", 901, QDate(2024, 3, 20));
  // This row is already transferred, and registration 77 is inserted below so that its reference
  // points to something real.
  const qint64 gia = primaNota("DE", 500, QDate(2024, 3, 21), {{"VALIDATO", "F"}, {"RIFCONTABILITA", "77"}});
  contabile("INSERT INTO REGISTRAZIONI (MASTER_ID, NREG, NRIGA, DATA, CONTOSOTTOCONTO, DARE) VALUES "
            "(GEN_ID(GEN_MASTER_ID, 1), 77, 1, '2024-03-21', '1102-0001-0001', 0)");
  ASSERT_TRUE(pn.Query());
  for (qint64 id : {de, ma, pa, gia}) {
    ASSERT_TRUE(vai(id));
    // Marks the current row. Marked rows are what the transfer works on; with none marked it takes
    // the current row, as the last test shows.
    pn.Seleziona(0);
  }
  pn.TrasferimentoAutomatico();
  EXPECT_TRUE(io().testi().isEmpty()) << io().testi().join(" | ").toStdString();
  for (qint64 id : {de, pa}) {
    ASSERT_TRUE(vai(id));
    const qint64 n = pn.TPN.Value("RIFCONTABILITA").toLongLong();
    ASSERT_GT(n, 0);
    EXPECT_EQ(pn.TPN.Value("VALIDATO").toString(), "S");
    EXPECT_EQ(pn.TPN.Value("MASTER_ID").toLongLong(), n);
    EXPECT_EQ(statoPN(id), "S/" + QString::number(n));
    double dare = 0, avere = 0;
    // Both sides are summed over the stored lines; the check that the debit is above zero keeps an
    // empty registration from passing as balanced.
    for (const RigaContabile& r : righe(n)) {
      dare += r.dare;
      avere += r.avere;
    }
    EXPECT_GT(dare, 0);
    EXPECT_DOUBLE_EQ(dare, avere);
  }
  // Among marked rows a manual one is passed over without a question, since it has no document to
  // post from.
  EXPECT_EQ(statoPN(ma), "N/");
  EXPECT_EQ(statoPN(gia), "F/77");
  // The registration 77 put in by hand plus one each for the invoice and the payment.
  EXPECT_EQ(registrazioni(), 3);
  // Transferred rows are never posted again, after a new query too.
  pn.TrasferimentoAutomatico();
  ASSERT_TRUE(pn.Query());
  for (qint64 id : {de, pa}) {
    ASSERT_TRUE(vai(id));
    EXPECT_EQ(pn.TPN.Value("VALIDATO").toString(), "S") << "the registration is found";
    pn.Seleziona(0);
  }
  pn.TrasferimentoAutomatico();
  EXPECT_EQ(registrazioni(), 3);
}

TEST_F(PrimaNota, RigaManualeCorrenteChiedeLaCausale) {
  const qint64 ma = primaNota("MA", 0, QDate(2024, 3, 11));
  ASSERT_TRUE(pn.Query());
  ASSERT_TRUE(vai(ma));
  QStringList voci;
  // Stands in for the causal chooser: it keeps the entries offered and accepts the preselected
  // one. It must be set before the transfer, which calls it.
  pn.Registrazioni().ScegliCausale = [&](const QStringList& v, int pre) {
    voci = v;
    return pre;
  };
  // Causal 0: the bridge's registration window, its first row given up and the window closed.
  CopioneModale copione({{"WSingolaReg", [](QWidget* w) {
                            PremiIn(w, "BA");
                            QTest::keyClick(w, Qt::Key_Escape);
                          }}});
  pn.TrasferimentoAutomatico();
  EXPECT_TRUE(copione.finito());
  EXPECT_TRUE(copione.bloccati.isEmpty()) << copione.bloccati.join(" | ").toStdString();
  ASSERT_FALSE(voci.isEmpty());
  EXPECT_EQ(voci.first(), "0) - NESSUNA");
  // With no registration number coming back, the row must stay open so that it can be transferred
  // later.
  EXPECT_EQ(statoPN(ma), "N/");  // the bridge's window gave no registration
}

}  // namespace
}  // namespace orv::test
