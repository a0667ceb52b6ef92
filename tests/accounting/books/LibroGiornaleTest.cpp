// The journal book and the clearing of the official books' marks on a real accounting database.
#include <gtest/gtest.h>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/vat/Bollati.h"
#include "accounting/books/vat/Giornale.h"
#include "accounting/books/vat/RegistriIva.h"
#include "accounting/core/Util.h"
#include "platform/Interazione.h"
#include "tests/accounting/books/LibriContabili.h"

namespace orv::contabilita {
namespace {

using test::Fattura;
using test::Giroconto;

// Each test works on its own accounting folder and answers the program's questions through io,
// which also records the messages shown. The member s holds the latest print made by the helper,
// and righeLibro reads from it.
class LibroGiornale : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    test::PreparaLibri(*dm);
    // Year, first month and last month of the print; a test narrows it by assigning again.
    dm->Periodo = {"2024", "1", "12"};
    s.StampaP7 = false;
  }
  QVariant valore(const QString& sql, const QVariantList& v = {}) {
    return ValoreContabile(dm->Conn(), sql, v);
  }
  // The book's row lines (those that start with a date), in order.
  QStringList righeLibro() const {
    QStringList r;
    // A row line is exactly 131 characters wide and starts with a date, with slashes at positions
    // 2 and 5. Headings and carried totals fail this test. If the width of the book changes, this
    // list comes back empty.
    for (const QString& l : s.Righe())
      if (l.size() == 131 && l[2] == '/' && l[5] == '/') r << l;
    return r;
  }
  // Makes a final print and then stores its stamps. The numbers reach NREGBOL through the separate
  // call to Scrivi, so a test that checks them has to go through here or make that call itself.
  EsitoGiornale effettiva() {
    io.risposte = {PrimoPulsante};
    // A fresh print object keeps the lines of an earlier print out of righeLibro.
    s = StampaTesto();
    s.StampaP7 = false;
    EsitoGiornale e = StampaGiornale(*dm, s, false);
    QString errore;
    EXPECT_TRUE(e.bollatura.Scrivi(*dm, &errore)) << errore.toStdString();
    return e;
  }

  InterazioneRegistrata io;
  // Built from io, so it must be declared after it: members are initialised in the order of
  // declaration.
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  std::unique_ptr<TDM> dm;
  StampaTesto s;
};

TEST_F(LibroGiornale, NumeriDalPiuAltoDellAnnoEAperturaPrima) {
  Fattura(*dm, 3, QDate(2024, 3, 10), 1, "12", {{"22", 22, 100, 22}});
  Giroconto(*dm, 2, QDate(2024, 3, 20), 96, "1101-0001", "1001-0001", 500, "Apertura conti");
  Giroconto(*dm, 4, QDate(2024, 2, 1), 97, "5001-0001", "1101-0001", 5, "Spese");
  // Stamps one of the seven rows with 40. The print then has six rows left, and 40 is the highest
  // number it must continue from.
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET NREGBOL = 40 WHERE NREG = 4 AND NRIGA = 1");

  const EsitoGiornale e = effettiva();
  ASSERT_TRUE(e.prodotto);
  const QStringList r = righeLibro();
  ASSERT_EQ(r.size(), 6) << "every row not yet stamped";
  EXPECT_TRUE(r[0].contains("Apertura conti")) << "opening rows first, though dated later";
  EXPECT_TRUE(r[1].contains("Apertura conti"));
  EXPECT_TRUE(r[2].contains("Spese")) << "the other row of the stamped registration";
  // The description fills 34 characters from position 67. The invoice was registered on 10 March,
  // and the helper dates the document two days earlier.
  EXPECT_EQ(r[3].mid(67, 34), Util::PadDestra("Fatt.Vend. N.12 del 08/03/2024", 34));
  // The opening rows take 41 and 42, the open row of registration 4 takes 43, and the three
  // invoice rows take 44 to 46.
  EXPECT_EQ(valore("SELECT NREGBOL FROM REGISTRAZIONI WHERE NREG = 2 AND NRIGA = 1").toInt(), 41);
  EXPECT_EQ(valore("SELECT NREGBOL FROM REGISTRAZIONI WHERE NREG = 4 AND NRIGA = 2").toInt(), 43);
  EXPECT_EQ(valore("SELECT MAX(NREGBOL) FROM REGISTRAZIONI").toInt(), 46);
  dm->LoadIniFile();
  EXPECT_EQ(dm->ReadStringIniFile("Stampe", "Pagina_Giornale", ""), QString::number(s.NumeroPagina));
}

TEST_F(LibroGiornale, RigheSenzaContoOCausale) {
  // Account 9999-0001 is not in the chart and causal 77 is not known. This spoils one row of
  // registration 2 and both rows of registration 3.
  Giroconto(*dm, 2, QDate(2024, 3, 20), 97, "1101-0001", "9999-0001", 500);
  Giroconto(*dm, 3, QDate(2024, 3, 21), 77, "1101-0001", "1001-0001", 10);
  // The preview warns and leaves them out.
  ASSERT_TRUE(StampaGiornale(*dm, s, true).prodotto);
  ASSERT_EQ(io.messaggi.size(), 1);
  EXPECT_TRUE(io.messaggi[0].testo.contains("conto 9999-0001 mancante"));
  EXPECT_TRUE(io.messaggi[0].testo.contains("causale 77 mancante"));
  // Of the four rows only the debit row of registration 2 has both a known account and a known
  // causal.
  EXPECT_EQ(righeLibro().size(), 1);
  // The final print is refused before anything is produced.
  io.risposte = {PrimoPulsante};
  StampaTesto finale;
  // The first button is queued as the answer, so the refusal does not come from someone declining.
  // It arrives as an exception, with no line printed and no row stamped.
  EXPECT_THROW(StampaGiornale(*dm, finale, false), RifiutoStampa);
  EXPECT_TRUE(finale.Righe().isEmpty());
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE NREGBOL IS NOT NULL").toInt(), 0);
}

TEST_F(LibroGiornale, RiportiDellAnteprimaEDellEffettiva) {
  // The two registrations before April add up to 100.005 + 10 = 110.005. Rounding halves to even
  // gives 110,00, where rounding halves up would give 110,01.
  Giroconto(*dm, 2, QDate(2024, 1, 20), 97, "1101-0001", "1001-0001", 100.005);
  Giroconto(*dm, 3, QDate(2024, 3, 21), 97, "1101-0001", "1001-0001", 10);
  Giroconto(*dm, 4, QDate(2024, 4, 2), 97, "1101-0001", "1001-0001", 1);
  dm->Periodo = {"2024", "4", "4"};
  ASSERT_TRUE(StampaGiornale(*dm, s, true).prodotto);
  QString riporto;
  // Keeps the last line that mentions a carried total.
  for (const QString& l : s.Righe())
    if (l.contains("Riporto")) riporto = l;
  EXPECT_TRUE(riporto.contains("Riporto periodo precedente ...")) << riporto.toStdString();
  EXPECT_EQ(riporto.simplified(), "Riporto periodo precedente ... 110,00 110,00") << "halves to even";
  EXPECT_EQ(righeLibro().size(), 2);
  // A final print carries only what the book already holds: nothing yet.
  io.risposte = {PrimoPulsante};
  StampaTesto f;
  f.StampaP7 = false;
  ASSERT_TRUE(StampaGiornale(*dm, f, false).prodotto);
  bool riportoFinale = false;
  for (const QString& l : f.Righe()) riportoFinale |= l.contains("Riporto");
  EXPECT_FALSE(riportoFinale);
}

TEST_F(LibroGiornale, CancellazioneDalNumeroEPoiRiprende) {
  // 70 registrations of two rows give 140 rows, with dates that cycle through 1 to 28 February.
  for (int i = 0; i < 70; ++i) Giroconto(*dm, 2 + i, QDate(2024, 2, 1 + i % 28), 97, "1101-0001", "1001-0001", 1);
  effettiva();
  ASSERT_EQ(valore("SELECT MAX(NREGBOL) FROM REGISTRAZIONI").toInt(), 140);
  // The starting number is included: 120 to 140 is 21 rows, and 119 stay stamped.
  EXPECT_EQ(CancellaBollatoGiornale(*dm, QDate(2024, 1, 1), QDate(2024, 12, 31), 120), 21);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE NREGBOL BETWEEN 1 AND 119").toInt(), 119);
  // Only the 21 cleared rows are open now, so they are numbered 120 to 140 again and the maximum
  // is the same as before.
  effettiva();
  EXPECT_EQ(valore("SELECT MIN(NREGBOL) FROM REGISTRAZIONI WHERE NREGBOL >= 120").toInt(), 120)
      << "the next final print continues from the highest left";
  EXPECT_EQ(valore("SELECT MAX(NREGBOL) FROM REGISTRAZIONI").toInt(), 140);
  // A range that holds none of them changes nothing.
  EXPECT_EQ(CancellaBollatoGiornale(*dm, QDate(2024, 6, 1), QDate(2024, 6, 30), 0), 0);
}

TEST_F(LibroGiornale, CancellazioneRegistriIvaConESenzaProtocolli) {
  // The helper puts ivareg on all three rows of an invoice, so there are three rows with 5 and
  // three with 6.
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 100, 22}}, "A", "EUR", 5);
  Fattura(*dm, 3, QDate(2024, 1, 11), 1, "2", {{"22", 22, 100, 22}}, "B", "EUR", 6);
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET NPROT = '00005'");
  // Starting from 6 clears only the second invoice. With false as the last argument its protocols
  // stay in place.
  EXPECT_EQ(CancellaBollatoIva(*dm, QDate(2024, 1, 1), QDate(2024, 1, 31), 6, false), 3);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE IVAREG IS NULL AND NPROT IS NOT NULL").toInt(), 3);
  // Starting from 0 reaches the three rows still marked 5, and true removes their protocols too.
  // The rows cleared by the first call no longer carry a mark, so they keep their NPROT and the
  // count below is 3, not 6.
  EXPECT_EQ(CancellaBollatoIva(*dm, QDate(2024, 1, 1), QDate(2024, 1, 31), 0, true), 3);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE IVAREG IS NULL AND NPROT IS NULL").toInt(), 3)
      << "the rows already cleared are not touched";
}

struct CasoEtichetta {
  const char* descrizione;
  const char* nfatt;
  const char* atteso;
};
class Etichette : public ::testing::TestWithParam<CasoEtichetta> {};

TEST_P(Etichette, DescrizioneDelLibro) {
  const CasoEtichetta& c = GetParam();
  EXPECT_EQ(DescrizioneGiornale(c.descrizione, c.nfatt, QDate(2024, 3, 8)), c.atteso);
}

// The description is matched without regard to case, and the number and date follow the short
// label. A blank document number leaves the description as it is, and so does a description that
// is not a document, such as a payment, even when a number is given.
INSTANTIATE_TEST_SUITE_P(
    Tabella, Etichette,
    ::testing::Values(CasoEtichetta{"Fattura di VENDITA", "12", "Fatt.Vend. N.12 del 08/03/2024"},
                      CasoEtichetta{"corrispettivi", "3", "Corr. N.3 del 08/03/2024"},
                      CasoEtichetta{"Fattura di acquisto", "A/1", "Fatt.Acq. N.A/1 del 08/03/2024"},
                      CasoEtichetta{"Nota di credito fornitore", "9", "Nota cred. N.9 del 08/03/2024"},
                      CasoEtichetta{"Nota di CREDITO CLIENTE", "9", "Nota cred. cliente N.9 del 08/03/2024"},
                      CasoEtichetta{"Nota di addebito", "9", "Nota cred. cliente N.9 del 08/03/2024"},
                      CasoEtichetta{"Fattura di vendita", " ", "Fattura di vendita"},
                      CasoEtichetta{"Pagamento", "12", "Pagamento"}));

}  // namespace
}  // namespace orv::contabilita
