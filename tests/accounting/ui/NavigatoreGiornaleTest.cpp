// The journal navigator of the main window offscreen: delete, zero and "Ricerca data" on the
// current row, printed rows refused.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QSpinBox>
#include <QTemporaryDir>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/NavigatoreGiornale.h"
#include "accounting/ui/TFTipoRegistro.h"
#include "accounting/ui/TWSingolaReg.h"
#include "accounting/ui/TFLudrafin.h"
#include "platform/Interazione.h"
#include "platform/dataset/QueryDataSet.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// Runs the journal commands end to end: a real database gets three registrations, the main window
// opens on part of them, and the commands are triggered as named actions or through RicercaData.
// Results are read both from the grid's current row and by SQL, so a wrong screen can be told from
// a wrong table. Dialogs are driven by the MostraScelta and MostraSingola hooks, and answers to
// questions are scripted in io before the command that asks. SetUp must fill the tables before the
// window loads the period.
class Navigatore : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    cartella = test::CartellaLudrafin::Aggiornata();
    dm = cartella->apriTDM();
    // The text is bound twice, as CONTO and as DESCR, so "1101" becomes account 1101-0001
    // described as "1101". The registrations below post to 1001-0001 alone; the other two accounts
    // serve the insertion test.
    for (const char* c : {"1001", "1101", "4001"})
      EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, DESCR) VALUES (?, '0001', ?)", {c, c});
    // Registrations 2 (10 March), 3 (20 March, printed on the journal), 4 (2 April).
    for (auto [nreg, data, bollo] : {std::tuple{2, "2024-03-10", 0}, std::tuple{3, "2024-03-20", 7},
                                     std::tuple{4, "2024-04-02", 0}})
      for (int nriga : {1, 2})
        EseguiContabile(dm->Conn(),
                        "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DARE, AVERE, NREGBOL) "
                        "VALUES (?, ?, ?, '1001-0001', ?, ?, NULLIF(?, 0))",
                        {nreg, nriga, QDate::fromString(data, "yyyy-MM-dd"), nriga == 1 ? 10 : 0,
                         nriga == 2 ? 10 : 0, bollo});
    f = std::make_unique<TFLudrafin>(*dm, impostazioni.path());
    RegistraFinestreContabili(*f);
    f->show();
    // Year and months are set before actAggiornaPD, which loads the journal for them. February to
    // March 2024 takes in registrations 2 and 3, two rows apiece, and leaves out number 4: six
    // rows in the table, four in the grid.
    f->EAnno->setValue(2024);
    f->EM1->setValue(2);
    f->EM2->setValue(3);
    f->actAggiornaPD();
  }
  void TearDown() override {
    // The window holds a reference to the TDM, so it goes first; the journal is released once no
    // window can still read it.
    f.reset();
    dm->RilasciaGiornale();
  }
  QAction* azione(const char* nome) { return f->findChild<QAction*>(QString::fromLatin1(nome)); }
  int nregCorrente() { return f->testoCella(f->rigaCorrente(), "NREG").toInt(); }
  // Counts table rows, not registrations, and ignores the window's period: 6 after SetUp.
  int righe() { return ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM REGISTRAZIONI").toInt(); }

  QTemporaryDir runtime, impostazioni;
  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TFLudrafin> f;
};

TEST_F(Navigatore, RicercaDataNelPeriodo) {
  ASSERT_EQ(dm->TRegistrazioni().RecordCount(), 4) << "February to March";
  RicercaData(*f, QDate(2024, 3, 11));
  EXPECT_EQ(nregCorrente(), 3) << "the next registered day";
  RicercaData(*f, QDate(2024, 3, 1));
  EXPECT_EQ(nregCorrente(), 2);
  // 31 March lies within the period but after its last entry, so the search stops on the last of
  // the four rows, index 3.
  RicercaData(*f, QDate(2024, 3, 31));
  EXPECT_EQ(f->rigaCorrente(), 3) << "after the last one, the last row";
  RicercaData(*f, QDate(2024, 3, 1));
  RicercaData(*f, QDate(2024, 4, 2));
  EXPECT_EQ(nregCorrente(), 2) << "a day outside the period moves nothing";
  EXPECT_TRUE(f->azione("actRicercaData")->isEnabled());
}

TEST_F(Navigatore, CancellaEAzzeraLaRegistrazioneCorrente) {
  RicercaData(*f, QDate(2024, 3, 20));
  ASSERT_EQ(nregCorrente(), 3);
  // No answer is scripted: a printed registration is refused before any confirmation, and the
  // exact list of two messages below shows that nothing else was asked.
  azione("actAzzeraRegistrazione")->trigger();
  azione("actCancellaRegistrazione")->trigger();
  EXPECT_EQ(io.testi(), (QStringList{"Impossibile azzerare la registrazione in quanto stampata sul bollato.",
                                     "Impossibile cancellare la registrazione in quanto stampata sul bollato."}));
  EXPECT_EQ(righe(), 6);

  RicercaData(*f, QDate(2024, 3, 10));
  io.risposte = {PrimoPulsante};
  azione("actAzzeraRegistrazione")->trigger();
  // Registration 2 had 10 in DARE. Zeroing clears the amounts but keeps both rows, so the deletion
  // further down still takes the count from 6 to 4.
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT SUM(DARE) FROM REGISTRAZIONI WHERE NREG = 2").toDouble(), 0.0);
  EXPECT_EQ(nregCorrente(), 2);
  io.risposte = {PrimoPulsante};
  azione("actCancellaRegistrazione")->trigger();
  EXPECT_EQ(io.messaggi.last().testo, "Vuoi veramente cancellare la registrazione numero 2?");
  EXPECT_EQ(righe(), 4);
  EXPECT_EQ(dm->TRegistrazioni().RecordCount(), 2) << "the journal is read again";
}

TEST_F(Navigatore, InserisciRifiutoDelloStoreRiapreLaRegistrazione) {
  NavigatoreGiornale* n = f->findChild<NavigatoreGiornale*>("NavigatoreGiornale");
  ASSERT_NE(n, nullptr);
  // The hook takes the place of the dialog's modal run: it works the controls and returns the
  // result. The date, 25 March, must fall in the loaded period, or the grid could not move to the
  // new rows at the end.
  n->MostraScelta = [](TFTipoRegistro& s) {
    s.show();
    s.EData->setDate(QDate(2024, 3, 25));
    s.ECausale->setCurrentIndex(0);
    s.BitBtn1Click();
    return s.result();
  };
  int aperture = 0;
  n->MostraSingola = [&](TWSingolaReg& w) {
    w.show();
    ++aperture;
    // The first opening leaves a one-sided entry of 100 in DARE, which the store turns down; the
    // second adds the matching 100 in AVERE, so the entry balances and is accepted.
    if (aperture == 1) {
      EXPECT_EQ(w.BS->text(), "&Salva riga");
      w.EConto->setText("1101-0001");
      w.EDare->setText("100,00");
      w.BSClick();  // the row saved, the window closes: unbalanced, asked twice, Yes leaves
    } else {
      EXPECT_EQ(w.Griglia->rowCount(), 1) << "the entry comes back with its row";
      EXPECT_EQ(w.BS->text(), "&Salva riga") << "and the rest proposed in a new one";
      EXPECT_EQ(w.EAvere->text(), "100,00");
      w.EConto->setText("4001-0001");
      w.BSClick();
    }
    return w.result();
  };
  io.risposte = {PrimoPulsante, PrimoPulsante};  // the warning's OK, then Yes to leave
  azione("actNuovaRegistrazione")->trigger();
  EXPECT_EQ(aperture, 2) << io.testi().join(" / ").toStdString();
  EXPECT_TRUE(io.testi().contains("Attenzione. Scritture non a pareggio."));
  EXPECT_TRUE(io.testi().contains("Confermi l'uscita dall'operazione?"));
  const QStringList detti = io.testi();
  // The colon matters: the window's own warning reads "Scritture non a pareggio." with a full
  // stop, so this search matches the store's message and not that one.
  EXPECT_TRUE(std::any_of(detti.begin(), detti.end(), [](const QString& t) { return t.contains("non a pareggio:"); }))
      << "the store's refusal is shown";
  // Two rows and not three: the refused attempt left nothing behind, and the retry wrote debit and
  // credit together.
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM REGISTRAZIONI WHERE DATA = '2024-03-25'").toInt(), 2);
  EXPECT_EQ(f->testoCella(f->rigaCorrente(), "CONTOSOTTOCONTO"), "4001-0001") << "the grid moves to it";
}

TEST_F(Navigatore, ModificaUnaRigaDellaRegistrazione) {
  NavigatoreGiornale* n = f->findChild<NavigatoreGiornale*>("NavigatoreGiornale");
  RicercaData(*f, QDate(2024, 3, 10));
  n->MostraSingola = [](TWSingolaReg& w) {
    w.show();
    EXPECT_EQ(w.Griglia->rowCount(), 2) << "a balanced registration proposes no row";
    w.Griglia->setCurrentCell(0, 0);
    w.BMClick();
    w.EDescrizione->setText("Corretta");
    w.BSClick();  // the row saved; the window stays
    EXPECT_TRUE(w.isVisible());
    w.BSClick();  // "Sa&lva reg."
    return w.result();
  };
  azione("actModificaRegistrazione")->trigger();
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT DESCRIZIONE FROM REGISTRAZIONI WHERE NREG = 2 AND NRIGA = 1")
                .toString(),
            "Corretta");
  RicercaData(*f, QDate(2024, 3, 20));
  azione("actModificaRegistrazione")->trigger();
  EXPECT_EQ(io.testi().last(), "Impossibile modificare la registrazione in quanto stampata sul bollato.");
}

// A box whose text is no value of its field is refused with the box's caption and the text; the row
// keeps what it held.
struct CasoValore {
  // A pointer to member, since the table of cases is built before any window exists; the test
  // applies it to the open window with w.*.
  QLineEdit* TWSingolaReg::*casella;
  const char* testo;
  const char* etichetta;
};
class ValoreNonValido : public Navigatore, public ::testing::WithParamInterface<CasoValore> {};

TEST_P(ValoreNonValido, RifiutatoConCampoEValoreENienteScritto) {
  const CasoValore caso = GetParam();
  NavigatoreGiornale* n = f->findChild<NavigatoreGiornale*>("NavigatoreGiornale");
  RicercaData(*f, QDate(2024, 3, 10));
  n->MostraSingola = [&](TWSingolaReg& w) {
    w.show();
    w.Griglia->setCurrentCell(0, 0);
    w.BMClick();
    (w.*caso.casella)->setText(caso.testo);
    // A good change made along with the bad one: it must be refused too, so the later check on
    // DESCRIZIONE shows that the row is not saved in part.
    w.EDescrizione->setText("Da non scrivere");
    w.BSClick();
    EXPECT_EQ(io.testi().value(io.testi().size() - 1),
              QString("Valore non valido per il campo %1: %2").arg(caso.etichetta, caso.testo));
    EXPECT_EQ(w.BS->text(), "&Salva riga") << "the row stays in edit, to be mended";
    w.BAClick();
    w.BSClick();  // "Sa&lva reg."
    return w.result();
  };
  azione("actModificaRegistrazione")->trigger();
  auto valore = [&](const char* campo) {
    return ValoreContabile(dm->Conn(), QString("SELECT %1 FROM REGISTRAZIONI WHERE NREG = 2 AND NRIGA = 1").arg(campo));
  };
  EXPECT_EQ(valore("DARE").toDouble(), 10.0);
  EXPECT_EQ(valore("AVERE").toDouble(), 0.0);
  EXPECT_TRUE(valore("DATAINIZIO").isNull());
  EXPECT_NE(valore("DESCRIZIONE").toString(), "Da non scrivere");
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM REGISTRAZIONI WHERE NREG = 2").toInt(), 2);
}

// The texts fail for different reasons: "abc" is no number, "12,3,4" has two commas, "32/13/2024"
// has neither a real day nor a real month, and "2,5" is a number but not a whole one. Tests are
// named 0 to 4 by position, so a case inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(, ValoreNonValido,
                         ::testing::Values(CasoValore{&TWSingolaReg::EDare, "abc", "Dare"},
                                           CasoValore{&TWSingolaReg::EAvere, "12,3,4", "Avere"},
                                           CasoValore{&TWSingolaReg::EDataInizio, "32/13/2024", "Data Inizio"},
                                           CasoValore{&TWSingolaReg::ERiga, "x", "Riga"},
                                           CasoValore{&TWSingolaReg::ERiga, "2,5", "Riga"}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace orv::contabilita
