// The fixed-asset windows offscreen on a real database, driven as a user would.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QAction>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFCespiti.h"
#include "accounting/ui/TFLudrafin.h"
#include "platform/Interazione.h"
#include "tests/accounting/SupportoContabile.h"
#include "tests/accounting/books/Annuali.h"

namespace orv::contabilita {
namespace {

// Takes fixed assets through their windows, from entering one to depreciating and selling it, then
// covers the accounts of the categories and the year-end commands of the main menu. The windows
// share the database that PreparaAnnuali fills; the tests act on the controls and read the outcome
// from the grid, by SQL or from the messages. Answers to questions go into io.risposte and typed
// values into io.valori, both set before the click that asks for them.
class FinestreCespiti : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella = test::CartellaLudrafin::Aggiornata();
    dm = cartella->apriTDM();
    test::PreparaAnnuali(*dm);
  }
  QVariant valore(const QString& sql, const QVariantList& v = {}) { return ValoreContabile(dm->Conn(), sql, v); }
  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella;
  std::unique_ptr<TDM> dm;
};

TEST_F(FinestreCespiti, ElencoVuotoEDettaglioCheSalvaORifiuta) {
  TFAnagraficaCespiti elenco(*dm);
  elenco.show();
  EXPECT_EQ(elenco.Griglia->rowCount(), 0);
  elenco.ApriMovimenti();
  EXPECT_TRUE(io.testi().contains("Confermare l'inserimento prima di accedere ai movimenti."));

  // An empty record makes the dialog insert a new asset; its code comes with the save, after which
  // Cespite() gives 1 for the first one in the table.
  TADettaglioCespite d(*dm, SchedaCespite{});
  d.show();
  QTest::keyClicks(d.Descrizione, "tornio cnc");
  EXPECT_EQ(d.Descrizione->text(), "TORNIO CNC");
  // No category: the save is refused and the dialog stays.
  d.Categoria->setEditText("");
  d.OK->click();
  EXPECT_TRUE(io.testi().contains("Errore durante la conferma della variazioni.\rVerificare e poi riprovare."));
  EXPECT_TRUE(d.isVisible());
  // Closing with the changes asks; No keeps it open.
  io.risposte = {PrimoPulsante + 1};
  d.Annulla->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(io.testi().contains("Vuoi veramente annullare le modifiche."));
  d.Categoria->setCurrentIndex(d.Categoria->findData("1201-0001"));
  d.Periodi->setValue(4);
  d.OK->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.Cespite().CODICE, 1);
  EXPECT_EQ(valore("SELECT DESCRIZIONE FROM CESPITI WHERE CODICE = 1").toString(), "TORNIO CNC");
  EXPECT_EQ(valore("SELECT PERIODI FROM CESPITI WHERE CODICE = 1").toInt(), 4);
  // The detail dialog was opened apart from the list, so the list has to be read again to show the
  // new asset.
  elenco.Ricarica();
  EXPECT_EQ(elenco.Griglia->rowCount(), 1);
  EXPECT_EQ(elenco.Griglia->item(0, 2)->text(), "1201-0001");
}

TEST_F(FinestreCespiti, MovimentiAmmortamentoECessioneDaiPrompt) {
  EseguiContabile(dm->Conn(), "INSERT INTO CESPITI (DESCRIZIONE, CATEGORIA, PERIODI) VALUES ('PC', '1201-0001', 4)");
  EseguiContabile(dm->Conn(), "INSERT INTO MOVIMENTI_CESPITI (CESPITE_ID, DATA, DESCRIZIONE, IMPORTO, TIPO) "
                              "VALUES (1, '2020-03-15', 'Acquisto', 1000, '0')");
  TFAnagraficaMovimentiCespiti m(*dm, 1, "PC");
  m.show();
  EXPECT_EQ(m.Intestazione->text(), " Movimenti CESPITI : 1 - PC");
  ASSERT_EQ(m.Griglia->rowCount(), 1);
  EXPECT_EQ(m.Griglia->item(0, 2)->text(), "1.000,00");
  // A prompt closed without OK writes nothing.
  m.Ammortamento->click();
  EXPECT_EQ(m.Griglia->rowCount(), 1);
  ASSERT_FALSE(io.domande.isEmpty());
  EXPECT_EQ(io.domande.last().iniziale.toDate(), QDate(2020, 12, 31));
  io.valori = {QDate(2020, 12, 31)};
  m.Ammortamento->click();
  ASSERT_EQ(m.Griglia->rowCount(), 2);
  // 1000 over 4 periods gives 250, and the purchase of 15 March is charged for the full year.
  EXPECT_EQ(m.Griglia->item(1, 3)->text(), "250,00");
  EXPECT_EQ(m.Griglia->item(1, 1)->text(), "Ammortamento anno 2020");
  io.valori = {QDate(2021, 6, 30), QStringLiteral("900,00")};
  // The two values answer the date and the price, in that order. After one instalment the asset
  // stands at 1000 - 250 = 750, so a sale at 900 gives a gain of 150. The sale adds four
  // movements, from 2 rows to 6, and brings the remaining amount to 0.
  m.Cessione->click();
  EXPECT_EQ(m.Griglia->rowCount(), 6);
  EXPECT_EQ(m.Griglia->item(4, 1)->text(), "Plusvalenza");
  EXPECT_EQ(m.Griglia->item(4, 2)->text(), "150,00");
  EXPECT_DOUBLE_EQ(GetImporto(*dm, 1, QDate(2021, 6, 30)), 0);

  // A movement typed in the detail panel: the kind fills the instalment.
  m.Nuovo->click();
  EXPECT_TRUE(m.InModifica());
  // Depreciation is off while a movement is being edited and comes back once OK has saved it.
  EXPECT_FALSE(m.Ammortamento->isEnabled());
  m.Tipo->setCurrentIndex(1);
  EXPECT_TRUE(m.ImportoIndeducibile->isEnabled());
  EXPECT_FALSE(m.CostoStorico->isEnabled());
  m.OK->click();
  EXPECT_FALSE(m.InModifica());
  EXPECT_EQ(m.Griglia->rowCount(), 7);
  EXPECT_TRUE(m.Ammortamento->isEnabled());
}

TEST_F(FinestreCespiti, CategorieEContiDellaSezioneCespiti) {
  TFConfigurazioneCategorie c(*dm);
  c.show();
  ASSERT_EQ(c.Griglia->rowCount(), 1);
  EXPECT_EQ(c.Griglia->item(0, 0)->text(), "1201-0001");
  c.ScegliConto = [](const QString&) { return std::optional<QString>("2201-0002"); };
  c.Griglia->setCurrentCell(0, 3);
  // F12 picks an account for the current cell, so column 3 is selected first; column 4 is filled
  // in directly instead.
  QTest::keyClick(c.Griglia, Qt::Key_F12);
  EXPECT_EQ(c.Griglia->item(0, 3)->text(), "2201-0002");
  c.Griglia->item(0, 4)->setText("2201-0001");
  c.OK->click();
  EXPECT_EQ(valore("SELECT CONTO_FONDO_AMMORTAMENTO FROM PDC WHERE CSP = '1201-0001'").toString().trimmed(), "2201-0002");
  EXPECT_EQ(valore("SELECT CONTO_FONDO_SVALUTAZIONE FROM PDC WHERE CSP = '1201-0001'").toString().trimmed(), "2201-0001");

  // A refused apply is told and leaves every row as it was.
  EseguiContabile(dm->Conn(), "CREATE EXCEPTION PROVA_CATEGORIA 'conto rifiutato'");
  // The trigger makes the database itself refuse ZZZ. The test enters it as zzz, so the refusal
  // also shows that the text reaches the table in capitals.
  EseguiContabile(dm->Conn(), "CREATE TRIGGER PROVA_CATEGORIA FOR PDC BEFORE UPDATE POSITION 9 AS BEGIN "
                              "IF (NEW.CONTO_FONDO_SVALUTAZIONE = 'ZZZ') THEN EXCEPTION PROVA_CATEGORIA; END");
  TFConfigurazioneCategorie rifiutata(*dm);
  rifiutata.show();
  // A valid change in the same row as the bad one: CONTO_AMMORTAMENTO must keep 6001-0001, which
  // shows that the apply is undone as a whole.
  rifiutata.Griglia->item(0, 2)->setText("6001-0002");
  rifiutata.Griglia->item(0, 4)->setText("zzz");
  rifiutata.OK->click();
  EXPECT_TRUE(io.testi().last().contains("conto rifiutato")) << io.testi().last().toStdString();
  EXPECT_EQ(valore("SELECT CONTO_AMMORTAMENTO FROM PDC WHERE CSP = '1201-0001'").toString().trimmed(), "6001-0001");

  TFConfigurazioneContiSottoconti s(*dm);
  s.show();
  EXPECT_EQ(s.Campi.value("Materiali")->text(), "1201");
  QTest::keyClicks(s.Campi.value("Amm_Ind"), "6001-0002");
  s.OKClick();
  EXPECT_EQ(dm->ReadStringIniFile("Cespiti", "Amm_Ind", QString()), "6001-0002");
}

// The menu's year-end entries on the main window: the questions, the re-run warning whose
// default is No, the outcome told.
TEST_F(FinestreCespiti, VociDiFineAnnoDelMenu) {
  // Both directories are declared outside the inner block so that they outlive the window that
  // uses them.
  QTemporaryDir runtime, impostazioni;
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  test::Riga(*dm, 2, 1, QDate(2023, 3, 1), "1001-0001", 100, 0);
  test::Riga(*dm, 2, 2, QDate(2023, 3, 1), "4001-0001", 0, 100);
  {
    TFLudrafin f(*dm, impostazioni.path());
    RegistraFinestreContabili(f);
    f.show();
    f.EAnno->setValue(2023);
    auto azione = [&](const char* nome) { return f.findChild<QAction*>(QString::fromLatin1(nome)); };
    // Confirmed, no reopening.
    io.risposte = {PrimoPulsante, PrimoPulsante + 1};
    azione("actChiusuraRiaperturaConti")->trigger();
    EXPECT_EQ(io.testi().last(), "Registrazioni scritte: 1.");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE CAUSALE = 99").toInt(), 2);
    // A second run: the warning's first button is No.
    io.risposte = {PrimoPulsante, PrimoPulsante + 1, PrimoPulsante};
    // This warning has its buttons the other way round, No before Sì, so the third PrimoPulsante
    // declines. The rows with causal 99 stay at the 2 of the first run instead of doubling.
    azione("actChiusuraRiaperturaConti")->trigger();
    EXPECT_TRUE(io.messaggi.last().testo.contains("causale 99"));
    EXPECT_EQ(io.messaggi.last().pulsanti, QStringList({"No", "Sì"}));
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE CAUSALE = 99").toInt(), 2);
    // The epilogue without its special accounts: told, nothing written.
    dm->WriteStringIniFile("Conti", "Profitti_Perdite", QString());
    io.risposte = {PrimoPulsante};
    // The missing account is noticed after the confirmation but before any writing, so no row with
    // causal 95 or 98 may exist.
    azione("actScrittureEpilogo")->trigger();
    EXPECT_EQ(io.testi().last(), "Eseguire la configurazione conti prima.");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE CAUSALE IN (95, 98)").toInt(), 0);
    // The depreciation run asks first; No writes nothing.
    io.risposte = {PrimoPulsante + 1};
    azione("actCalcoloAmmortamenti")->trigger();
    EXPECT_TRUE(io.testi().last().startsWith("Vuoi veramente eseguire il calcolo degli ammortamenti"));
  }
  // The window ended with its block, so no window is still reading the journal when it is
  // released.
  dm->RilasciaGiornale();
}

}  // namespace
}  // namespace orv::contabilita
