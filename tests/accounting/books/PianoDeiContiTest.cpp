// The chart of accounts' rules on a real accounting database: branches, the dialogs' store and
// its duplicate check, deletion refused by the journal, search, pickers and the whole-chart print.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "accounting/books/accounts/PianoDeiConti.h"
#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/print/StampeNominate.h"
#include "accounting/core/ErroreDatabase.h"
#include "platform/Interazione.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// Each test starts from an accounting folder whose chart is empty; the row counts below depend on
// that. Questions are answered from io.risposte, where the first button agrees and the second
// declines.
class Piano : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    pdc = std::make_unique<PianoDeiConti>(*dm);
  }
  // Stores a new entry at level 2 (account), 3 (sub-account) or 4 (sub-ledger). Salva returns
  // nothing on success and the text of the refusal otherwise, so a test that wants the entry
  // stored asserts that there is no value.
  std::optional<QString> nuovo(int livello, const QString& conto, const QString& sotto,
                               const QString& part, const QString& descr, const QString& cepp = "P") {
    DatiConto d;
    d.conto = conto;
    d.sottoconto = sotto;
    d.partitario = part;
    d.descr = descr;
    d.cepp = cepp;
    d.eccedenza = "V";
    return pdc->Salva(livello, d, true);
  }
  // Returns any result as trimmed text, which is why counts are compared with strings such as "1".
  QString valore(const QString& sql, const QVariantList& v = {}) {
    return ValoreContabile(dm->Conn(), sql, v).toString().trimmed();
  }

  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<PianoDeiConti> pdc;
};

TEST_F(Piano, ContoSottoStatoPatrimonialeEDoppioneRifiutato) {
  // The fixed top nodes are taken by position: 1 is the balance sheet group and 2 the income
  // group. The node's own tipo is passed as the new account's CEPP, and that is what places the
  // account under it.
  const NodoPdc gruppo = PianoDeiConti::NodiIniziali()[1];
  ASSERT_EQ(gruppo.Testo(), "STATO PATRIMONIALE");
  ASSERT_FALSE(nuovo(2, "1001", "", "", "cassa", gruppo.tipo).has_value());
  // The description is stored in capitals. CSP is the account code alone, with no trailing dashes
  // for the empty levels.
  EXPECT_EQ(valore("SELECT CEPP || '|' || CSP || '|' || DESCR FROM PDC"), "P|1001|CASSA");
  const std::optional<QString> doppio = nuovo(2, "1001", "", "", "altra");
  ASSERT_TRUE(doppio.has_value());
  EXPECT_EQ(*doppio, "Codice conto già esistente.");
  EXPECT_EQ(valore("SELECT COUNT(*) FROM PDC"), "1");

  // The same code at the other levels is another account; each level names its own duplicate.
  ASSERT_FALSE(nuovo(3, "1001", "1", "", "cassa sede").has_value());
  EXPECT_EQ(nuovo(3, "1001", "1", "", "x").value_or(""), "Codice sottoconto già esistente.");
  // The code is stored in capitals too, so c01 here and C01 in the next attempt are the same
  // sub-ledger.
  ASSERT_FALSE(nuovo(4, "1001", "1", "c01", "o'hara").has_value());
  EXPECT_EQ(nuovo(4, "1001", "1", "C01", "x").value_or(""), "Codice partitario già esistente.");
  EXPECT_FALSE(nuovo(2, "", "", "", "senza codice").value_or("").isEmpty());

  // Figli goes down one level at a time, from group to account to sub-account to sub-ledger. A
  // sub-ledger has nothing below it.
  const QList<NodoPdc> conti = pdc->Figli(gruppo);
  ASSERT_EQ(conti.size(), 1);
  EXPECT_EQ(conti[0].Testo(), "[1001] CASSA");
  const QList<NodoPdc> sotto = pdc->Figli(conti[0]);
  ASSERT_EQ(sotto.size(), 1);
  // The text shown in the tree pads the sub-account to four characters, while the stored code does
  // not: the same entry gives 1001-1-C01 below.
  EXPECT_EQ(sotto[0].Testo(), "[1001-   1] CASSA SEDE");
  const QList<NodoPdc> part = pdc->Figli(sotto[0]);
  ASSERT_EQ(part.size(), 1);
  EXPECT_EQ(part[0].CSP(), "1001-1-C01");
  EXPECT_TRUE(pdc->Figli(part[0]).isEmpty());
  EXPECT_TRUE(pdc->Figli(PianoDeiConti::NodiIniziali()[2]).isEmpty()) << "no income account";

  // A search with a quote is a parameter like any other text.
  const QStringList trovate = pdc->Cerca("o'hara");
  ASSERT_EQ(trovate.size(), 1);
  // A found line is the code padded to 25 characters, a space and the description. PercorsoDi
  // takes this very text back, so the two must agree on the layout.
  EXPECT_EQ(trovate[0], QString("1001-1-C01").leftJustified(25) + " O'HARA");
  const QList<NodoPdc> percorso = pdc->PercorsoDi(trovate[0]);
  // The path includes the group at the top: group, account, sub-account and sub-ledger.
  ASSERT_EQ(percorso.size(), 4);
  EXPECT_EQ(percorso.last().CSP(), "1001-1-C01");
}

TEST_F(Piano, ModificaNonCambiaICodiciEdEccedenze) {
  ASSERT_FALSE(nuovo(2, "2001", "", "", "banche").has_value());
  ASSERT_FALSE(nuovo(3, "2001", "0001", "", "banca uno").has_value());
  ASSERT_FALSE(nuovo(4, "2001", "0001", "A", "conto a").has_value());
  std::optional<DatiConto> d = pdc->Leggi(3, "2001", "0001", "", "P");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->eccedenza, "V");
  d->descr = "banca principale";
  d->eccedenza = "D";
  // With false as the last argument Salva updates the entry that has these codes instead of adding
  // one.
  ASSERT_FALSE(pdc->Salva(3, *d, false).has_value());
  EXPECT_EQ(valore("SELECT DESCR || ECCEDENZA FROM PDC WHERE CSP = '2001-0001'"), "BANCA PRINCIPALED");
  // Saving a sub-account does not touch the entries below it: the sub-ledger still has V.
  // AggiornaEccedenze is the separate step that carries the value down.
  EXPECT_EQ(valore("SELECT ECCEDENZA FROM PDC WHERE CSP = '2001-0001-A'"), "V");
  pdc->AggiornaEccedenze("2001", "0001", "D");
  EXPECT_EQ(valore("SELECT ECCEDENZA FROM PDC WHERE CSP = '2001-0001-A'"), "D");

  std::optional<DatiConto> p = pdc->Leggi(4, "2001", "0001", "A", "P");
  ASSERT_TRUE(p.has_value());
  p->partitaIva = "it01234567890";
  // Further columns travel in altri under their database name, and their text is stored in
  // capitals like the rest.
  p->altri["SEDE_COMUNE"] = "milano";
  ASSERT_FALSE(pdc->Salva(4, *p, false).has_value());
  // Goes down again from the group to the first sub-ledger, so the nodes are read after the save.
  const SceltaConto s = PianoDeiConti::Scelta(pdc->Figli(pdc->Figli(pdc->Figli(PianoDeiConti::NodiIniziali()[1])[0])[0])[0]);
  EXPECT_EQ(s.CSP, "2001-0001-A");
  EXPECT_EQ(s.PartitaIva, "IT01234567890") << "the picker returns the new value";
  EXPECT_EQ(valore("SELECT SEDE_COMUNE FROM PDC WHERE CSP = '2001-0001-A'"), "MILANO");
  // A group is not an account: choosing it gives its description with an empty code.
  EXPECT_EQ(PianoDeiConti::Scelta(PianoDeiConti::NodiIniziali()[1]).CSP, "");
  EXPECT_EQ(PianoDeiConti::Scelta(PianoDeiConti::NodiIniziali()[1]).Descr, "STATO PATRIMONIALE");
}

TEST_F(Piano, CancellazioneRifiutataDalGiornaleNonCancellaNulla) {
  ASSERT_FALSE(nuovo(2, "3001", "", "", "clienti").has_value());
  ASSERT_FALSE(nuovo(3, "3001", "0001", "", "clienti italia").has_value());
  ASSERT_FALSE(nuovo(4, "3001", "0001", "R1", "rossi").has_value());
  // The journal row is on the sub-ledger, two levels below the account to be deleted. It must
  // block the whole branch.
  EseguiContabile(dm->Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DARE, AVERE) "
                              "VALUES (2, 1, '2024-01-10', '3001-0001-R1', 0, 0)");
  const NodoPdc conto = pdc->Figli(PianoDeiConti::NodiIniziali()[1])[0];
  io.risposte = {PrimoPulsante};
  // Agreeing to the question is not enough. The deletion fails as a whole, and the sub-account and
  // sub-ledger are still there too.
  const EsitoAzione e = pdc->Cancella(conto);
  EXPECT_FALSE(e.ok);
  EXPECT_FALSE(e.messaggio.isEmpty()) << "the refusal is shown";
  EXPECT_EQ(valore("SELECT COUNT(*) FROM PDC"), "3");

  // The second button declines, which also gives ok false.
  io.risposte = {PrimoPulsante + 1};
  EXPECT_FALSE(pdc->Cancella(conto).ok);
  EXPECT_TRUE(pdc->Cancella(PianoDeiConti::NodiIniziali()[0]).messaggio == "Impossibile cancellare questa voce.");
  EseguiContabile(dm->Conn(), "DELETE FROM REGISTRAZIONI");
  // With the journal empty the same call succeeds and removes all three levels.
  io.risposte = {PrimoPulsante};
  EXPECT_TRUE(pdc->Cancella(conto).ok);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM PDC"), "0") << "everything below the account goes with it";
}

TEST_F(Piano, SelettoriCodiceEsattoOSeguitoDaTrattino) {
  // Code 1201 starts with the digits of 12, so a plain comparison of beginnings would mix up the
  // two branches.
  for (const char* conto : {"12", "1201"}) {
    ASSERT_FALSE(nuovo(2, conto, "", "", "clienti").has_value());
    ASSERT_FALSE(nuovo(3, conto, "0001", "", "sotto").has_value());
  }
  // B2 is stored before A1, so the order checked below comes from the query and not from the
  // insertion.
  ASSERT_FALSE(nuovo(4, "12", "0001", "B2", "bianchi").has_value());
  ASSERT_FALSE(nuovo(4, "12", "0001", "A1", "rossi").has_value());
  ASSERT_FALSE(nuovo(4, "1201", "0001", "C3", "verdi").has_value());
  // Account 1201 begins like account 12 but is not below it.
  const auto righe = pdc->Partitari("12");
  ASSERT_EQ(righe.size(), 2);
  EXPECT_EQ(righe[0].first, "12-0001-A1");
  EXPECT_EQ(pdc->Partitari("12-0001").size(), 2);
  EXPECT_EQ(pdc->Partitari("1201").size(), 1);
  // With true the text is compared with the start of the code, with false with the start of the
  // description. The result is the index in the list: 12-0001-B finds B2 at 1. Case does not
  // matter, and an empty list gives -1.
  EXPECT_EQ(PosizioneChiave(righe, "12-0001-B", true), 1);
  EXPECT_EQ(PosizioneChiave(righe, "ros", false), 0);
  EXPECT_EQ(PosizioneChiave(righe, "bia", false), 1);
  EXPECT_EQ(PosizioneChiave({}, "x", true), -1);
  // All levels are listed: two accounts, two sub-accounts and three sub-ledgers.
  EXPECT_EQ(pdc->ContiDiTipo("P").size(), 7);
  EXPECT_TRUE(pdc->ContiDiTipo("E").isEmpty());
}

TEST_F(Piano, StampaDelPianoComeIlFileDiRiferimento) {
  // Ten entries in all, with the three levels on one side and a longer list of sub-accounts on the
  // other. With the settings below they fill two pages.
  ASSERT_FALSE(nuovo(2, "1", "", "", "immobilizzazioni").has_value());
  ASSERT_FALSE(nuovo(3, "1", "10", "", "fabbricati").has_value());
  ASSERT_FALSE(nuovo(4, "1", "10", "SEDE", "capannone via roma").has_value());
  ASSERT_FALSE(nuovo(2, "70", "", "", "ricavi", "E").has_value());
  for (int i = 1; i <= 6; ++i)
    ASSERT_FALSE(nuovo(3, "70", QString::number(i), "", QStringLiteral("ricavo %1").arg(i)).has_value());
  StampaTesto s;
  s.StampaP3 = 20;
  s.StampaP4 = 2;
  s.Intestazione.Ragione = "Impianti Rossi srl";
  ContestoStampa c{dm.get(), {}, {}};
  QString errore;
  ASSERT_TRUE(StampeNominate().value("piano-dei-conti")(s, c, &errore)) << errore.toStdString();
  // With this variable set, the print is also written to the file it names, which is how a new
  // reference file can be produced. The file object is local to the block, so it is closed before
  // the reference is opened for reading.
  if (qEnvironmentVariableIsSet("ORV_SCRIVI_RIFERIMENTO")) {
    QFile w(qEnvironmentVariable("ORV_SCRIVI_RIFERIMENTO"));
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(s.BytesTesto());
  }
  QFile g(QDir(QStringLiteral(ORV_TEST_DATA)).filePath("piano_dei_conti.txt"));
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  // Compared as decoded text, so that a failure shows readable lines. Spacing and page breaks
  // count as well.
  EXPECT_EQ(QString::fromUtf8(s.BytesTesto()), QString::fromUtf8(g.readAll()));
  EXPECT_EQ(s.UltimaPagina(), 2);
}

}  // namespace
}  // namespace orv::contabilita
