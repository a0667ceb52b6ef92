// The causals editor and the special-accounts window offscreen, on a real database.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFCausali.h"
#include "platform/Interazione.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// Drives the causals editor and the special-accounts window through their controls, then checks by
// SQL or through the ini values what was stored. Edits stay in the window until BitBtn1Click,
// which writes them or, on an error, keeps the window open; rejecting the accounts window writes
// nothing. The ScegliConto hook replaces the account picker, with an empty optional for a
// cancelled choice, and messages are collected in io. SetUp adds two accounts to the chart, whose
// descriptions BANCA and CLIENTE are what the grid shows for a picked number.
class FinestraCausali : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, DESCR) VALUES ('1101', '0001', 'BANCA')");
    EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, DESCR) VALUES ('1001', '0001', 'CLIENTE')");
  }
  int valore(const QString& sql) { return ValoreContabile(dm->Conn(), sql).toInt(); }
  // Looks a causal up by its number, so a text such as "01" matches 1; gives -1 when it is absent.
  // The tests search again after an edit instead of keeping an old index.
  int riga(TFCausali& f, int causale) {
    for (int r = 0; r < f.Lista->rowCount(); ++r)
      if (f.Lista->item(r, 0)->text().toInt() == causale) return r;
    return -1;
  }

  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  std::unique_ptr<TDM> dm;
};

TEST_F(FinestraCausali, NuovaCausaleConRigheDoppioneERifiuto) {
  TFCausali f(*dm);
  QStringList scelte{"1001-0001", "1101-0001"};
  bool annulla = false;
  // Answers the first pick with 1001-0001 for DARE and the second with 1101-0001 for AVERE. The
  // list is then empty, so annulla has to be set before a third pick: takeFirst needs an element.
  f.ScegliConto = [&](const QString&) -> std::optional<QString> {
    if (annulla) return std::nullopt;
    return scelte.takeFirst();
  };
  f.show();
  const int prima = f.Lista->rowCount();
  ASSERT_GT(prima, 0);
  f.NuovaCausale->click();
  ASSERT_EQ(f.Lista->rowCount(), prima + 1);
  const int r = riga(f, 15);
  ASSERT_GE(r, 0) << "the next free number after 14";
  f.Lista->setCurrentCell(r, 1);
  f.Lista->item(r, 1)->setText("incasso");
  EXPECT_TRUE(f.Pagine->isTabVisible(1));
  f.NuovaRiga->click();
  f.NuovaRiga->click();
  ASSERT_EQ(f.Dettaglio->rowCount(), 2);
  f.Dettaglio->setCurrentCell(0, 0);
  f.ContoDare->click();
  f.Dettaglio->setCurrentCell(1, 1);
  f.ContoAvere->click();
  EXPECT_EQ(f.Dettaglio->item(0, 0)->text(), "CLIENTE");
  EXPECT_EQ(f.Dettaglio->item(1, 1)->text(), "BANCA");
  annulla = true;
  f.Dettaglio->setCurrentCell(1, 1);
  f.ContoDare->click();
  EXPECT_EQ(f.Dettaglio->item(1, 1)->text(), "BANCA") << "a cancelled picker leaves the line as it was";

  // The number of an existing causal is refused.
  const int r15 = riga(f, 15);
  f.Lista->setCurrentCell(r15, 0);
  // "01" is causal 1 in another spelling: the check goes by number, and the refused row still
  // counts as 15 afterwards.
  f.Lista->item(r15, 0)->setText("01");
  EXPECT_TRUE(io.testi().contains("Causale già presente."));
  EXPECT_GE(riga(f, 15), 0);

  // A VAT causal has no lines page.
  f.Lista->setCurrentCell(riga(f, 1), 0);
  EXPECT_FALSE(f.Pagine->isTabVisible(1));

  f.BitBtn1Click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM TUTTECAUSALI WHERE CAUSALE = 15 AND DESCR = 'INCASSO'"), 1);
  // The two lines added with NuovaRiga. The grid showed descriptions, but the table holds account
  // numbers, and the side not filled in on the first line is stored as NULL.
  EXPECT_EQ(valore("SELECT COUNT(*) FROM CAUSALE WHERE CAUSALE = 15"), 2);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM CAUSALE WHERE CAUSALE = 15 AND DARE = '1001-0001' AND AVERE IS NULL"), 1);
}

TEST_F(FinestraCausali, SalvataggioRifiutatoRestaApertoSenzaScrivere) {
  TFCausali f(*dm);
  f.show();
  const int prima = valore("SELECT COUNT(*) FROM TUTTECAUSALI");
  f.NuovaCausale->click();
  const int r = riga(f, 15);
  ASSERT_GE(r, 0);
  f.Lista->setCurrentCell(r, 1);
  f.Lista->item(r, 1)->setText(QString(150, 'x'));  // longer than the column
  f.BitBtn1Click();
  EXPECT_NE(f.result(), QDialog::Accepted);
  EXPECT_TRUE(f.isVisible());
  ASSERT_FALSE(io.messaggi.isEmpty());
  EXPECT_EQ(io.messaggi.last().tipo, TMErrore);
  // The count was taken before NuovaCausale, so the new causal was not written even in part.
  EXPECT_EQ(valore("SELECT COUNT(*) FROM TUTTECAUSALI"), prima);
  EXPECT_GE(riga(f, 15), 0) << "the change is still there to mend";
}

TEST_F(FinestraCausali, ConfigurazioneContiScriveLeImpostazioni) {
  {
    TFConfigConti c(*dm);
    c.ScegliConto = [](const QString& ricerca) -> std::optional<QString> {
      EXPECT_EQ(ricerca, "");
      return QStringLiteral("1101-0001");
    };
    c.show();
    c.Campi["Iva_Vendite"]->setText("2001-0001");
    c.Campi["Cassa"]->setText("9999");  // not in the chart: stored as typed
    c.ProtocolloAutomatico->setChecked(true);
    c.BitBtn1Click();
  }
  // Saves and reloads so that the checks read what was stored. The default "?" tells a missing key
  // from one written empty, as Banca_Default is.
  dm->SaveIniFile();
  dm->LoadIniFile();
  EXPECT_EQ(dm->ReadStringIniFile("Conti", "Iva_Vendite", "?"), "2001-0001");
  EXPECT_EQ(dm->ReadStringIniFile("Conti", "Cassa", "?"), "9999");
  EXPECT_EQ(dm->ReadStringIniFile("Conti", "Banca_Default", "?"), "") << "an empty field writes an empty value";
  EXPECT_EQ(dm->ReadStringIniFile("Conti", "Protocollo_Automatico", "?"), "S");
  TFConfigConti di_nuovo(*dm);
  di_nuovo.show();
  EXPECT_EQ(di_nuovo.Campi["Iva_Vendite"]->text(), "2001-0001");
  di_nuovo.Campi["Iva_Vendite"]->setText("x");
  di_nuovo.reject();
  EXPECT_EQ(dm->ReadStringIniFile("Conti", "Iva_Vendite", "?"), "2001-0001") << "Cancel writes nothing";
}

}  // namespace
}  // namespace orv::contabilita
