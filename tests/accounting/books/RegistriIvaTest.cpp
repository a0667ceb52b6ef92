// The VAT registers, the settlement and the annual summary on a real accounting database: the
// register's numbers and pages written only by a final print and in one transaction, the month
// sections and summaries, the settlement's result lines.
#include <gtest/gtest.h>

#include <algorithm>

#include <QRegularExpression>
#include <QSqlQuery>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/vat/LiquidazioneIva.h"
#include "accounting/books/vat/RegistriIva.h"
#include "platform/Interazione.h"
#include "tests/accounting/books/LibriContabili.h"

namespace orv::contabilita {
namespace {

using test::Fattura;
using test::LineaIva;

// Gives each test its own updated database folder, an open TDM on it and an empty text printer s.
// Tests insert invoices, run a print into s, then look for rows in s.Righe() or query the database
// directly. Messages and questions raised on the way are handled by io, so a test that meets a
// question queues its answer in io.risposte first.
class LibriIva : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    test::PreparaLibri(*dm);
    // The default period is the whole of 2024. The book's currency is derived from this field, so
    // a test on another year must replace it before calling ValutaDelLibro or a print.
    dm->Periodo = {"2024", "1", "12"};
    s.StampaP7 = false;  // no company header: the lines under test start each page
  }

  QVariant valore(const QString& sql, const QVariantList& v = {}) {
    return ValoreContabile(dm->Conn(), sql, v);
  }
  // Counts rows, not occurrences: a row holding the text twice still counts once.
  int righeCon(const QString& testo) const {
    int n = 0;
    for (const QString& r : s.Righe()) n += r.contains(testo) ? 1 : 0;
    return n;
  }
  // Returns the first match from the top, or an empty string when no row matches. An empty result
  // makes the contains and startsWith checks on it fail rather than crash, and some tests use it
  // as proof that a row is absent.
  QString rigaCon(const QString& testo) const {
    for (const QString& r : s.Righe())
      if (r.contains(testo)) return r;
    return {};
  }
  // Searches from the end, for labels that may also appear higher up in the text, where the first
  // match would not be the result line.
  QString ultimaCon(const QString& testo) const {
    for (auto r = s.Righe().crbegin(); r != s.Righe().crend(); ++r)
      if (r->contains(testo)) return *r;
    return {};
  }
  EsitoLibroIva registro(int libro, const QString& tipo, int n, bool effettiva, bool liquidazione = false,
                         double credito = 0) {
    RichiestaLibroIva r;
    r.libro = libro;
    r.TipoInt = tipo;
    r.Intervallo = n;
    r.Effettiva = effettiva;
    r.Liquidazione = liquidazione;
    r.Credito = credito;
    return CreaLibroIVA(*dm, s, r);
  }

  InterazioneRegistrata io;
  // Declared after io because it refers to it: members are destroyed in reverse order, so io
  // outlives it. In the same way dm goes before cartella_, and the database is closed while its
  // folder object still exists.
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  std::unique_ptr<TDM> dm;
  StampaTesto s;
};

TEST_F(LibriIva, StampaBollataNumeraSoloLeNonBollateEScriveTuttoInsieme) {
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 100, 22}}, "Alfa", "EUR", 7);
  Fattura(*dm, 3, QDate(2024, 1, 12), 1, "2", {{"22", 22, 200, 44}}, "Beta");
  Fattura(*dm, 4, QDate(2024, 1, 15), 1, "3", {{"22", 22, 300, 66}}, "Gamma");
  Fattura(*dm, 5, QDate(2024, 1, 16), 3, "A9", {{"22", 22, 50, 11}}, "Fornitore");  // another book

  // The preview writes nothing, however often it runs.
  ASSERT_TRUE(registro(10, "M", 1, false).prodotto);
  // Registration 2 is left out because it was inserted already carrying number 7. Any other row
  // with an IVAREG would mean that the preview had written.
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE IVAREG IS NOT NULL AND NREG <> 2").toInt(), 0);
  EXPECT_TRUE(rigaCon("Beta").startsWith(QString(9, ' ') + "8 ")) << "the counter starts after 7";

  io.risposte = {PrimoPulsante};  // ConsensoBollato: Yes
  s.StampaP5 = 4;
  const EsitoLibroIva e = registro(10, "M", 1, true);
  ASSERT_TRUE(e.prodotto);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE IVAREG IS NOT NULL AND NREG <> 2").toInt(), 0)
      << "nothing is written before the text is whole";
  // Three invoices belong to this book, but only registrations 3 and 4 still lack a number, so
  // only these two wait in bollatura. Registration 2 is printed without being marked again.
  ASSERT_EQ(e.bollatura.iva.size(), 2);
  EXPECT_EQ(e.bollatura.chiavePagina, "Pagina_LibroIVA_10");
  EXPECT_EQ(e.bollatura.paginaSuccessiva, s.NumeroPagina);
  EXPECT_GT(s.NumeroPagina, 5);
  QString errore;
  ASSERT_TRUE(e.bollatura.Scrivi(*dm, &errore)) << errore.toStdString();
  // Registration 2 keeps its 7, and its invalid QVariant skips the protocol check. The new marks
  // go on from there, and each number is also stored as a protocol padded to five digits, so 8
  // becomes "00008".
  for (const auto& [nreg, ivareg, nprot] :
       {std::tuple{2, 7, QVariant()}, std::tuple{3, 8, QVariant("00008")}, std::tuple{4, 9, QVariant("00009")}}) {
    // An invoice with one VAT line is stored as three rows, and the mark must reach all of them,
    // not just the one that carries the invoice data.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE NREG = ? AND IVAREG = ?", {nreg, ivareg}).toInt(), 3)
        << "every row of registration " << nreg;
    if (nprot.isValid()) {
      EXPECT_EQ(valore("SELECT MIN(NPROT) FROM REGISTRAZIONI WHERE NREG = ?", {nreg}).toString(), nprot.toString());
    }
  }
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE NREG = 5 AND IVAREG IS NOT NULL").toInt(), 0);
  // Reloads the settings so that the page number compared next is the stored one, not a value left
  // in memory by Scrivi.
  dm->LoadIniFile();
  EXPECT_EQ(dm->ReadStringIniFile("Stampe", "Pagina_LibroIVA_10", ""), QString::number(s.NumeroPagina));
}

TEST_F(LibriIva, UnBolloRifiutatoAnnullaTuttiGliAltriELaPagina) {
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 100, 22}});
  Fattura(*dm, 3, QDate(2024, 1, 11), 1, "2", {{"22", 22, 100, 22}});
  // The database refuses the second registration's mark.
  EseguiContabile(dm->Conn(), "CREATE EXCEPTION PROVA_BOLLO 'Bollo rifiutato'");
  // Registration 2 comes first in the list and passes the trigger, then registration 3 raises the
  // exception. The later count of zero therefore shows that a mark already made is rolled back,
  // not merely that the failing one is missing.
  EseguiContabile(dm->Conn(),
                  "CREATE TRIGGER PROVA_BOLLO FOR REGISTRAZIONI ACTIVE BEFORE UPDATE AS BEGIN "
                  "IF (NEW.NREG = 3 AND NEW.IVAREG IS NOT NULL) THEN EXCEPTION PROVA_BOLLO; END");
  Bollatura b;
  b.iva = {{2, QDate(2024, 1, 10), 1}, {3, QDate(2024, 1, 11), 2}};
  b.chiavePagina = "Pagina_LibroIVA_10";
  b.paginaSuccessiva = 9;
  QString errore;
  EXPECT_FALSE(b.Scrivi(*dm, &errore));
  EXPECT_TRUE(errore.contains("Bollo rifiutato")) << errore.toStdString();
  EXPECT_FALSE(errore.contains("UPDATE")) << "the reason, not the statement";
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE IVAREG IS NOT NULL").toInt(), 0);
  // The page is checked twice, before and after reloading the settings: the failed write must
  // leave neither the value in memory nor the stored one changed.
  EXPECT_EQ(dm->ReadStringIniFile("Stampe", "Pagina_LibroIVA_10", "0"), "0");
  dm->LoadIniFile();
  EXPECT_EQ(dm->ReadStringIniFile("Stampe", "Pagina_LibroIVA_10", "0"), "0");
}

TEST_F(LibriIva, ConsensoNegatoNonProduceNulla) {
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 100, 22}});
  // The button after the first one, that is, any answer but the consent. The refusal must leave
  // the text empty and nothing in bollatura to write, after a single question.
  io.risposte = {PrimoPulsante + 1};
  const EsitoLibroIva e = registro(10, "M", 1, true);
  EXPECT_FALSE(e.prodotto);
  EXPECT_TRUE(s.Righe().isEmpty());
  EXPECT_EQ(e.bollatura.Righe(), 0);
  ASSERT_EQ(io.messaggi.size(), 1);
  EXPECT_TRUE(io.messaggi[0].testo.startsWith("Stai eseguendo una procedura che prevede la stampa del bollato."));
}

TEST_F(LibriIva, TrimestreTreSezioniConRiepilogoETitoloDelMese) {
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 100, 22}});
  Fattura(*dm, 3, QDate(2024, 2, 10), 1, "2", {{"22", 22, 200, 44}, {"10", 10, 100, 10}});
  Fattura(*dm, 4, QDate(2024, 3, 10), 5, "3", {{"22", 22, 50, 11}});  // credit note: sign -1
  ASSERT_TRUE(registro(10, "T", 1, false).prodotto);
  EXPECT_EQ(righeCon("TOTALI RIEPILOGO"), 3);
  for (const char* mese : {"Gennaio", "Febbraio", "Marzo"})
    EXPECT_GE(righeCon(QString("Registro IVA Vendite del mese di %1 Anno 2024").arg(mese)), 2) << mese;
  // February sums both of its codes; the credit note of March prints negative and lowers its
  // summary.
  QStringList totali;
  // Keeps the three summary totals in print order, one per month. simplified() reduces the column
  // padding to single blanks, so the comparison covers the figures and not the widths. February is
  // 200 + 100 = 300 taxable and 44 + 10 = 54 VAT.
  for (const QString& r : s.Righe())
    if (r.trimmed().startsWith("TOTALI RIEPILOGO")) totali << r.simplified();
  ASSERT_EQ(totali.size(), 3);
  EXPECT_EQ(totali[1], "TOTALI RIEPILOGO EUR 300,00 54,00");
  EXPECT_EQ(totali[2], "TOTALI RIEPILOGO EUR -50,00 -11,00");
  EXPECT_EQ(righeCon("-61,00"), 1) << "the invoice line of the credit note";
  EXPECT_EQ(s.Righe().size() % s.StampaP3, 0) << "every page is whole";
}

// Pages of 20 usable lines: ten of headers, then two per invoice of one VAT line, so five
// invoices fill a page exactly. Every page holds a register line or a summary; a month ending
// on its page's last line goes on to its summary with no page of headers and asterisks between.
struct CasoPagine {
  const char* nome;
  int gennaio, febbraio;  // invoices of each month
  int pagine;
  // GoogleTest finds this function by argument-dependent lookup and names the case in failure
  // messages. Without it the struct would be printed as raw bytes.
  friend void PrintTo(const CasoPagine& c, std::ostream* os) { *os << c.nome; }
};

class PagineRegistro : public LibriIva, public ::testing::WithParamInterface<CasoPagine> {};

TEST_P(PagineRegistro, NessunaPaginaSoloDiIntestazioni) {
  const CasoPagine& c = GetParam();
  qint64 nreg = 2;
  for (int i = 0; i < c.gennaio; ++i, ++nreg) Fattura(*dm, nreg, QDate(2024, 1, 10), 1, "G" + QString::number(i), {{"22", 22, 100, 22}});
  for (int i = 0; i < c.febbraio; ++i, ++nreg) Fattura(*dm, nreg, QDate(2024, 2, 10), 1, "F" + QString::number(i), {{"22", 22, 100, 22}});
  // 24 lines a page less the 4 set in StampaP4 leave the 20 usable lines that the page counts in
  // the table rely on. Changing either value means working out the whole table again.
  s.StampaP3 = 24;
  s.StampaP4 = 4;
  ASSERT_TRUE(registro(10, "T", 1, false).prodotto);
  ASSERT_EQ(s.Righe().size() % s.StampaP3, 0) << "every page is whole";
  EXPECT_EQ(s.Righe().size() / s.StampaP3, c.pagine);
  EXPECT_EQ(s.NumeroPagina, c.pagine + 1) << "the page a final print would store";
  // Matches either a register line (blanks, a number, a date) or a summary total. Titles and
  // column headers match neither, so a page made only of them fails the check below.
  static const QRegularExpression contenuto("^\\s+\\d+ \\d\\d/\\d\\d/\\d{4} |TOTALI RIEPILOGO");
  for (int p = 0; p < c.pagine; ++p) {
    const QStringList pagina = s.Righe().mid(p * s.StampaP3, s.StampaP3);
    EXPECT_TRUE(std::any_of(pagina.cbegin(), pagina.cend(), [](const QString& r) { return contenuto.match(r).hasMatch(); }))
        << "page " << p + 1 << ":\n" << pagina.join('\n').toStdString();
  }
  // A month without invoices prints no summary. March is always empty here, and February is too in
  // the cases where its count is 0.
  EXPECT_EQ(righeCon("TOTALI RIEPILOGO"), c.febbraio > 0 ? 2 : 1);
}

// Each month with invoices takes its count divided by five, rounded up, plus one page for its
// summary. So 5 and 1 give (1 + 1) + (1 + 1) = 4 pages, 10 and 5 give (2 + 1) + (1 + 1) = 5, and 6
// alone gives 2 + 1 = 3.
INSTANTIATE_TEST_SUITE_P(
    Tabella, PagineRegistro,
    ::testing::Values(CasoPagine{"MeseCheNonRiempie", 4, 0, 2},
                      CasoPagine{"MeseCheRiempieLaPaginaSeguitoDaUnAltro", 5, 1, 4},
                      CasoPagine{"UltimoMeseCheRiempieLaPagina", 1, 5, 4},
                      CasoPagine{"DueMesiCheRiempionoDuePagine", 10, 5, 5},
                      CasoPagine{"PaginaGirataDentroIlMese", 6, 0, 3}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(LibriIva, CodiciAZeroDaAccorpareFannoUnaRigaNonSoggetto) {
  // Two zero-rate codes and an ordinary one in the same invoice. N1 and N2 must share one summary
  // row of 100 + 40 = 140, while the register lines above still show each code by itself.
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"N1", 0, 100, 0}, {"N2", 0, 40, 0}, {"22", 22, 10, 2.2}});
  ASSERT_TRUE(registro(10, "M", 1, false).prodotto);
  EXPECT_EQ(righeCon("NS %"), 1);
  const QString ns = rigaCon("NS %");
  EXPECT_TRUE(ns.contains("Non soggetto")) << ns.toStdString();
  EXPECT_TRUE(ns.contains("140,00")) << ns.toStdString();
  // The VAT line of a zero rate shows its code in the rate column.
  EXPECT_TRUE(rigaCon("Esente art.10").contains("   N1 ")) << rigaCon("Esente art.10").toStdString();
}

TEST_F(LibriIva, ProtocolloAutomaticoSenzaNumeroFermaTutto) {
  dm->WriteStringIniFile("Conti", "Protocollo_Automatico", "S");
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 100, 22}});
  try {
    // The settlement is requested as well, to show that the missing protocol is found before any
    // text is produced: the refusal must leave s without a single row.
    registro(10, "M", 1, false, true);
    FAIL() << "refused";
  } catch (const RifiutoStampa& e) {
    EXPECT_EQ(e.testo(), "Protollazione errata. Impossibile proseguire. Chiamare l'assistenza.");
  }
  EXPECT_TRUE(s.Righe().isEmpty()) << "not even the settlement";
}

TEST_F(LibriIva, ProtocolloAutomaticoStampaIlProtocollo) {
  dm->WriteStringIniFile("Conti", "Protocollo_Automatico", "S");
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 100, 22}});
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET NPROT = '42' WHERE NREG = 2");
  io.risposte = {PrimoPulsante};
  const EsitoLibroIva e = registro(10, "M", 1, true);
  ASSERT_EQ(e.bollatura.iva.size(), 1);
  // With automatic protocol the mark takes its number from the protocol already on the invoice
  // instead of from the register's counter. The text '42' is read as 42 and written back as
  // "00042".
  EXPECT_EQ(e.bollatura.iva[0].numero, 42);
  ASSERT_TRUE(e.bollatura.Scrivi(*dm, nullptr));
  EXPECT_EQ(valore("SELECT MIN(NPROT) FROM REGISTRAZIONI WHERE NREG = 2").toString(), "00042");
}

TEST_F(LibriIva, TassoMancanteFermaIlRegistro) {
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 100, 22, 0, "USD"}});
  try {
    registro(10, "M", 1, false);
    FAIL() << "refused";
  } catch (const RifiutoStampa& e) {
    // This refusal has already been shown to the user, so its text is looked for among the
    // messages of io. The protocol refusal is checked through testo() instead.
    EXPECT_TRUE(e.detto());
  }
  ASSERT_FALSE(io.messaggi.isEmpty());
  EXPECT_EQ(io.messaggi.last().testo, "Tasso di conversione non trovato.");
}

TEST_F(LibriIva, FattureSenzaRigheIvaElencateComeAnomalia) {
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "77", {});
  // Gives the invoice a total although it has no VAT lines, which is the anomaly to be listed. The
  // register is still produced: the list is a notice, not a refusal.
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET TFATT = 10 WHERE NREG = 2 AND NRIGA = 1");
  ASSERT_TRUE(registro(10, "M", 1, false).prodotto);
  ASSERT_FALSE(io.messaggi.isEmpty());
  // Entries are separated by carriage returns. The registration date (10/01) and the document date
  // (08/01) differ, so exchanging the two would be noticed.
  EXPECT_TRUE(io.messaggi[0].testo.startsWith("Elenco scritture con anomalia:\rData reg. 10/01/2024 - "
                                              "Fattura intestata a Cliente uno del 08/01/2024 n. 77\r"))
      << io.messaggi[0].testo.toStdString();
}

TEST(RiepilogoIva, ArrotondaAccorpaEConservaOgniCodice) {
  RiepilogoIva r;
  r.AccumulaRiepilogoIVA("22", "Iva 22%", false, 22, 0.125, 2.2011, 0, false, false);
  // Same code as the first call, so it adds to the same row. Only this call sets the last two
  // flags, so Sospesa and Split hold its tax of 1 alone, while Imposta holds 2.20 + 1 = 3.20.
  r.AccumulaRiepilogoIVA("22", "Iva 22%", false, 22, -0.375, 1, 0, true, true);
  r.AccumulaRiepilogoIVA("N1", "Esente", true, 0, 5, 0, 0, false, false);
  r.AccumulaRiepilogoIVA("N2", "Non imponibile", true, 0, 7, 0, 0, false, false);
  r.AccumulaRiepilogoIVA("N3", "Escluso", false, 0, 1, 0, 0, false, false);
  for (int i = 0; i < 25; ++i) r.AccumulaRiepilogoIVA(QString("X%1").arg(i), "altro", false, 4, 1, 1, 0, false, false);
  // 22, the merged row, N3 and the 25 X codes make 28 rows. The merged row takes the place of N1,
  // the first code that went into it, and N2 adds no row of its own: 5 + 7 = 12.
  ASSERT_EQ(r.Righe().size(), 28) << "no code is left out of the summary";
  EXPECT_EQ(r.Righe()[0].Codice, "22");
  // Both amounts are exact in binary, so they are true halves. Rounding halves up would give 0.13
  // - 0.37 = -0.24, and rounding them to even 0.12 - 0.38 = -0.26.
  EXPECT_DOUBLE_EQ(r.Righe()[0].Imponibile, 0.13 - 0.38) << "halves away from zero";
  EXPECT_DOUBLE_EQ(r.Righe()[0].Imposta, 3.2);
  EXPECT_DOUBLE_EQ(r.Righe()[0].Sospesa, 1.0);
  EXPECT_DOUBLE_EQ(r.Righe()[0].Split, 1.0);
  EXPECT_EQ(r.Righe()[1].Codice, "FCI");
  EXPECT_EQ(r.Righe()[1].Descrizione, "NS %");
  EXPECT_DOUBLE_EQ(r.Righe()[1].Imponibile, 12.0);
  EXPECT_EQ(r.Righe()[2].Codice, "N3") << "not merged without the flag";
  EXPECT_EQ(r.Righe()[27].Codice, "X24") << "first-seen order";
}

// ---- Settlement ----

struct CasoLiquidazione {
  const char* nome;
  const char* tipo;
  double ivaVendite, ivaAcquisti;
  const char* risultato;  // the result line's label
  const char* interessi;  // nullptr: no interest line
  // Compared with the last blank-separated word of the result line, so it must be written as
  // printed: point for thousands, comma for decimals, minus sign in front.
  const char* totale;
};

class Liquidazioni : public LibriIva, public ::testing::WithParamInterface<CasoLiquidazione> {};

TEST_P(Liquidazioni, RigheDelRisultato) {
  const CasoLiquidazione& c = GetParam();
  // The taxable amount stays at 5000 whatever the VAT of the case: the settlement is expected to
  // follow the VAT recorded on the lines, not one worked out again from the rate.
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 5000, c.ivaVendite}});
  if (c.ivaAcquisti != 0) Fattura(*dm, 3, QDate(2024, 1, 11), 3, "F1", {{"22", 22, 100, c.ivaAcquisti}});
  const Liquidazione l = ChiusuraIVA(*dm, dm->Periodo, c.tipo, 1, 0);
  s.NuovaStampa();
  StampaLiquidazione(*dm, s, l, "IVA Vendite");
  EXPECT_EQ(ultimaCon(c.risultato).trimmed().section(' ', -1), c.totale) << ultimaCon(c.risultato).toStdString();
  if (c.interessi)
    EXPECT_EQ(rigaCon("INTERESSI").trimmed().section(' ', -1), c.interessi);
  else
    EXPECT_TRUE(rigaCon("INTERESSI").isEmpty());
  // No deferred VAT: one line of 66 spaces stands in its place, after the debit/credit totals.
  const int totali = s.Righe().indexOf(rigaCon("TOTALE IVA A DEBITO"));
  ASSERT_GE(totali, 0);
  EXPECT_EQ(s.Righe()[totali + 1], QString(66, ' '));
}

// A quarterly payment bears 1% interest: 1000 gives 10 and a total of 1010. A monthly one still
// prints the interest line, at zero. When sales and purchase VAT are equal the result counts as a
// credit of 0,00, and a credit has no interest line at all.
INSTANTIATE_TEST_SUITE_P(
    Tabella, Liquidazioni,
    ::testing::Values(CasoLiquidazione{"Trimestre", "T", 1000, 0, "TOTALE IVA DA VERSARE", "10,00", "1.010,00"},
                      CasoLiquidazione{"Mese", "M", 1000, 0, "TOTALE IVA DA VERSARE", "0,00", "1.000,00"},
                      CasoLiquidazione{"Zero", "T", 500, 500, "TOTALE IVA A CREDITO", nullptr, "0,00"},
                      CasoLiquidazione{"Credito", "M", 100, 300, "TOTALE IVA A CREDITO", nullptr, "-200,00"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(LibriIva, TotaliTipoLibroSuTuttiILibri) {
  Fattura(*dm, 2, QDate(2024, 2, 1), 1, "1", {{"22", 22, 1000, 220}});
  Fattura(*dm, 3, QDate(2024, 2, 2), 2, "C1", {{"10", 10, 100, 10}});
  Fattura(*dm, 4, QDate(2024, 2, 3), 3, "F1", {{"22", 22, 500, 110, 100}});  // wholly non-deductible
  Fattura(*dm, 5, QDate(2024, 2, 4), 3, "F2", {{"22", 22, 100, 22, 40}});
  Fattura(*dm, 6, QDate(2024, 2, 5), 6, "D1", {{"22", 22, 200, 44}});  // deferred VAT
  Fattura(*dm, 7, QDate(2024, 2, 6), 1, "S1", {{"22S", 22, 300, 66}});  // split payment
  Fattura(*dm, 8, QDate(2024, 2, 7), 5, "N1", {{"22", 22, 100, 22}});  // credit note
  test::Giroconto(*dm, 9, QDate(2024, 2, 20), 7, "2001-0003", "2001-0001", 30, "Storno a IVA ns debito");
  Fattura(*dm, 10, QDate(2024, 4, 1), 1, "Q2", {{"22", 22, 1000, 220}});  // out of the period
  const TotaliTipoLibro t =
      CalcolaTotaliTipoLibro(*dm, QDate(2024, 2, 1), QDate(2024, 2, 29), ValutaDelLibro(dm->Periodo));
  // Deferred (44) and split-payment (66) VAT stay inside the sales total and are also reported in
  // their own fields. The credit note takes 22 away, which gives 308; the April invoice is outside
  // the dates.
  EXPECT_DOUBLE_EQ(t.IVAVendite, 220 + 44 + 66 - 22);
  EXPECT_DOUBLE_EQ(t.IVACorrispettivi, 10);
  // Purchase VAT is the full 110 + 22, before taking out what cannot be deducted. That part is
  // reported separately: 100% of 110 plus 40% of 22, which is 8.80.
  EXPECT_DOUBLE_EQ(t.IVAAcquisti, 132);
  EXPECT_DOUBLE_EQ(t.IVAIndetraibile, 110 + 8.8);
  EXPECT_DOUBLE_EQ(t.IVASospesa, 44);
  EXPECT_DOUBLE_EQ(t.IVASospesaPagata, 30);
  EXPECT_DOUBLE_EQ(t.IVASplit, 66);
}

TEST_F(LibriIva, IvaSospesaPagataInAltraValutaConvertita) {
  test::Giroconto(*dm, 9, QDate(2001, 2, 20), 7, "2001-0003", "2001-0001", 1936, "Storno", "LIT");
  test::Giroconto(*dm, 10, QDate(2001, 2, 21), 7, "2001-0003", "2001-0001", 10, "Storno", "EUR");
  dm->Periodo = {"2001", "1", "12"};
  const ValutaLibro lire = ValutaDelLibro(dm->Periodo);
  ASSERT_EQ(lire.valuta, "LIT");
  // At the fixed rate of 1936.27 lire per euro, 10 euro are 19362.7 lire, rounded to 19363 because
  // the lira has no decimals. Adding the amounts as they stand would give 1946.
  EXPECT_DOUBLE_EQ(IVASospesaPagataPeriodo(*dm, QDate(2001, 2, 1), QDate(2001, 2, 28), lire), 1936 + 19363)
      << "10 euro become lire before they are added";
}

TEST_F(LibriIva, RegistroConLiquidazioneAccodata) {
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 5000, 1000}});
  ASSERT_TRUE(registro(10, "T", 1, false, true, 100).prodotto);
  EXPECT_EQ(righeCon("Liquidazione dell'IVA del 1° trimestre"), 1);
  EXPECT_TRUE(rigaCon("IMPOSTA A CREDITO relativa a periodi precedenti").endsWith("100,00"));
  // The earlier credit is taken off before interest is worked out: 1000 - 100 = 900, plus 1% makes
  // 909. Interest on the full 1000 would give 910.
  EXPECT_TRUE(rigaCon("TOTALE IVA DA VERSARE").endsWith("909,00"));
}

TEST_F(LibriIva, PropostaDelCredito) {
  test::Giroconto(*dm, 2, QDate(2023, 6, 1), 97, "2001-0004", "1101-0001", 300);
  test::Giroconto(*dm, 3, QDate(2024, 2, 1), 97, "2001-0004", "1101-0001", 50);
  QString motivo;
  // The first quarter takes the 300 recorded in 2023 and ignores the movement of February 2024.
  // The monthly request for February below takes only that 50, not the sum of the two.
  // value_or(-1) keeps a missing proposal distinct from any amount expected here.
  EXPECT_EQ(PropostaCredito(*dm, dm->Periodo, "01) I trimestre", true, false, &motivo).value_or(-1), 300);
  EXPECT_EQ(PropostaCredito(*dm, dm->Periodo, "02) Febbraio", false, false, &motivo).value_or(-1), 50);
  EXPECT_FALSE(PropostaCredito(*dm, dm->Periodo, "  ", true, false, &motivo));
  EXPECT_EQ(motivo, "Scegliere l'intervallo prima.");
  dm->WriteStringIniFile("Conti", "Erario_IVA", "9999-0001");
  EXPECT_FALSE(PropostaCredito(*dm, dm->Periodo, "02) II trimestre", true, false, &motivo));
  EXPECT_EQ(motivo, "Eseguire la configurazione conti prima.");
  // motivo still holds the message of the previous call, so finding it empty shows that this call
  // clears it. The proposal is refused in both cases; only the explanation is dropped.
  EXPECT_FALSE(PropostaCredito(*dm, dm->Periodo, "02) II trimestre", true, true, &motivo));
  EXPECT_TRUE(motivo.isEmpty()) << "the settlement communication's window leaves the value";
  dm->WriteStringIniFile("Conti", "Erario_IVA", " ");
  EXPECT_FALSE(PropostaCredito(*dm, dm->Periodo, "02) II trimestre", true, false, &motivo));
  EXPECT_EQ(motivo, "Eseguire la configurazione conti prima.");
}

// ---- Annual summary ----

TEST_F(LibriIva, ResocontoAnnualeSommaOgniLibro) {
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 1000, 220}});
  Fattura(*dm, 3, QDate(2024, 7, 10), 3, "F1", {{"22", 22, 100, 22, 50}});
  Fattura(*dm, 4, QDate(2024, 8, 10), 2, "C1", {{"N1", 0, 40, 0}, {"N2", 0, 60, 0}});
  ResocontoIVAAnnuale(*dm, s);
  // Only three books have invoices in this test, yet five totals are expected.
  EXPECT_EQ(righeCon("TOTALI REGISTRO"), 5) << "every book, with rows or not";
  EXPECT_EQ(righeCon("Denuncia annuale IVA dell'anno 2024"), 1);
  const QString generali = rigaCon("TOTALI GENERALI");
  // Sales, purchases and receipts are added together, not set against each other: 1000 + 100 + 40
  // + 60 = 1200 taxable and 220 + 22 = 242 VAT. Half of the purchase's 22 is non-deductible, hence
  // the 11,00 that ends the row.
  EXPECT_TRUE(generali.contains("1.200,00")) << generali.toStdString();
  EXPECT_TRUE(generali.contains("242,00")) << generali.toStdString();
  EXPECT_TRUE(generali.endsWith(" di cui non deducibile " + QString(12, ' ') + "11,00")) << generali.toStdString();
  EXPECT_TRUE(rigaCon("NS %").contains("Non soggetto"));
  // The merged zero-rate row is the only one of the receipts book, so it also carries the book's
  // name, at the start of the line.
  EXPECT_TRUE(rigaCon("NS %").startsWith("CORRISPETTIVI"));
}

TEST_F(LibriIva, ResocontoDiUnAnnoInLirePortaLaValutaDelLibro) {
  Fattura(*dm, 2, QDate(2001, 1, 10), 1, "1", {{"22", 20, 1000000, 200000, 0, "LIT"}}, "Alfa", "LIT");
  dm->Periodo = {"2001", "1", "12"};
  ResocontoIVAAnnuale(*dm, s);
  const QString generali = rigaCon("TOTALI GENERALI");
  EXPECT_TRUE(generali.contains("    LIT ")) << generali.toStdString();
  EXPECT_TRUE(generali.contains("1.000.000")) << generali.toStdString();
  // A book in lire prints whole amounts, so no decimals may appear anywhere in the totals row.
  EXPECT_FALSE(generali.contains(",00")) << generali.toStdString();
}

// A quarter of the sales book as a whole text, and the annual summary of the same rows, as the
// files beside the tests hold them: the order of the rows (same day, numbers right-aligned, a
// stamped one after the unstamped, no number first), the columns, a name as wide as its
// column, the signs of a credit note, non-deductible, split and grouped zero-rate lines, a line
// in lire, a total without VAT lines, and pages of 22 lines breaking inside a month.
TEST_F(LibriIva, TrimestreEResocontoComeNeiModelli) {
  Fattura(*dm, 2, QDate(2024, 1, 10), 1, "10", {{"22", 22, 100, 22}, {"10", 10, 50, 5}});
  Fattura(*dm, 3, QDate(2024, 1, 10), 1, "9", {{"22", 22, 200, 44, 50}},
          "Ragione sociale lunga quanto la colonna, cinquanta");
  // Same day and same document number as registration 3, but already stamped with 7: the pair
  // settles how a stamped and an unstamped invoice are ordered when everything before the register
  // number is equal.
  Fattura(*dm, 4, QDate(2024, 1, 10), 1, "9", {{"22", 22, 33.335, 7.3337}}, "Beta", "EUR", 7);
  Fattura(*dm, 5, QDate(2024, 1, 10), 1, QString(), {{"10", 10, 10, 1}}, "Senza numero");
  Fattura(*dm, 6, QDate(2024, 2, 15), 5, "NC1", {{"22", 22, 80, 17.6}});
  Fattura(*dm, 7, QDate(2024, 2, 20), 1, "A-3", {{"N1", 0, 100, 0}, {"N2", 0, 40, 0}, {"22S", 22, 100, 22}});
  // 193627 lire are exactly 100 euro at 1936.27, and 42598 lire round to 22.00, so the converted
  // line shows round figures in a register kept in euro.
  Fattura(*dm, 8, QDate(2024, 3, 5), 1, "11", {{"22", 22, 193627, 42598, 0, "LIT"}}, "Lire", "LIT");
  Fattura(*dm, 9, QDate(2024, 3, 31), 1, "12", {});
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET TFATT = 10 WHERE NREG = 9 AND NRIGA = 1");
  for (int i = 0; i < 6; ++i)
    Fattura(*dm, 20 + i, QDate(2024, 3, 10 + i), 1, QString::number(20 + i),
            {{"22", 22, 1.005 * (i + 1), 0.2211 * (i + 1)}});
  s.StampaP3 = 22;
  s.StampaP4 = 3;
  ASSERT_TRUE(registro(10, "T", 1, false).prodotto);
  EXPECT_EQ(s.Righe(), test::RigheDelModello("registro_iva_trimestre.txt"));
  // A new printer drops the first text and every setting with it. StampaP7 must therefore be
  // switched off again, and the summary runs with the default page size instead of the 22 lines
  // used above.
  s = StampaTesto();
  s.StampaP7 = false;
  ResocontoIVAAnnuale(*dm, s);
  EXPECT_EQ(s.Righe(), test::RigheDelModello("resoconto_iva_anno.txt"));
}

// The rows of a register in the order the engine's ORDER BY gives over the same keys: texts
// that differ in case, accents, characters above U+FFFF and just below, a trailing blank
// against a tab,
// leading blanks, the empty text and NULL; register numbers NULL, equal and different; the
// registration's id breaking the ties.
struct CasoOrdine {
  const char* nome;
  int causale;           // of the book printed
  bool automatico;       // automatic protocol: ordered by NPROT
  const char* ordineSql;
  friend void PrintTo(const CasoOrdine& c, std::ostream* os) { *os << c.nome; }
};

class OrdineRegistro : public LibriIva, public ::testing::WithParamInterface<CasoOrdine> {};

TEST_P(OrdineRegistro, ComeLOrdineDelMotore) {
  const CasoOrdine& c = GetParam();
  const QStringList testi{"10", "9", "9a", "A", "a", "B", "\u00e9", "z", "\u20ac", "\U0001F600", "\uFF21",
                          "", "A ", "A\t", "  9", "9", "Z", "a", "10"};
  // Nine numbers cycle over nineteen texts, so equal texts meet different conditions. The two "9"
  // get 3 and 12, the two "a" get NULL and 2, and the two "10" both get NULL, which leaves only
  // the id to order them.
  const QVariantList numeri{QVariant(), 3, 12, 3, QVariant(), 1, 12, QVariant(), 2};
  qint64 nreg = 2;
  // The later day is inserted first, so ids and dates run in opposite directions and a print in
  // insertion order would fail.
  for (int giorno : {11, 10}) {
    for (int i = 0; i < testi.size(); ++i, ++nreg)
      Fattura(*dm, nreg, QDate(2024, 1, giorno), c.causale, testi[i], {{"22", 22, 10, 2.2}},
              "R" + QString::number(nreg), "EUR", numeri[i % numeri.size()]);
    // nreg is already one past the last invoice of the day, so nreg - 3 is the third from the end,
    // the one with "Z". Its number becomes NULL, to be told apart from the empty text also in the
    // list.
    EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET NFATT = NULL WHERE NREG = ?", {nreg - 3});
  }
  // Protocols from the same texts, at most five characters, never blank.
  EseguiContabile(dm->Conn(),
                  "UPDATE REGISTRAZIONI SET NPROT = LEFT(COALESCE(NULLIF(TRIM(NFATT), ''), 'p') || "
                  "IIF(MOD(NREG, 4) = 0, CAST(' ' AS VARCHAR(1)), CAST('' AS VARCHAR(1))), 5)");
  if (c.automatico) dm->WriteStringIniFile("Conti", "Protocollo_Automatico", "S");
  QStringList attesi;
  // The expected order comes from the database itself, so the test needs no collation rules of its
  // own. The FATTURA filter leaves one row per registration, as the size check confirms, and each
  // RAGSOC is unique because it contains the registration's number.
  QSqlQuery q = ApriContabile(dm->Conn(),
                              QString("SELECT RAGSOC FROM REGISTRAZIONI WHERE FATTURA = 'S' ORDER BY ") + c.ordineSql);
  while (q.next()) attesi << q.value(0).toString();
  ASSERT_EQ(attesi.size(), 2 * testi.size());

  ASSERT_TRUE(registro(dm->GetLibroIva(c.causale), "M", 1, false).prodotto);
  QStringList stampati;
  // The blanks on both sides limit the match to the generated names, so headers, VAT lines and
  // summaries are skipped and the names are collected in print order.
  static const QRegularExpression nome(" (R\\d+) ");
  for (const QString& r : s.Righe())
    if (const auto m = nome.match(r); m.hasMatch()) stampati << m.captured(1);
  EXPECT_EQ(stampati, attesi);

  // The annual summary sums in the register-number order: its codes come first-seen.
  s = StampaTesto();
  ResocontoIVAAnnuale(*dm, s);
  // All 38 invoices use one code in one book, so the whole year must come down to a single row for
  // it.
  EXPECT_EQ(righeCon("Iva 22%"), 1);
}

// The order depends on the book and on the protocol setting: document number first, register
// number alone, or protocol. The date always leads and MASTER_ID always closes, so no two
// registrations are left without a fixed order.
INSTANTIATE_TEST_SUITE_P(
    Tabella, OrdineRegistro,
    ::testing::Values(CasoOrdine{"Documento", 1, false, "DATA, NFATTTEMP, IVAREG, MASTER_ID"},
                      CasoOrdine{"Numero", 2, false, "DATA, IVAREG, MASTER_ID"},
                      CasoOrdine{"Protocollo", 1, true, "DATA, NPROT, MASTER_ID"}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace orv::contabilita
