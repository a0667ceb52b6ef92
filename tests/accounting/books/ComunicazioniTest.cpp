// The tax communications on a real accounting database, every text checked against the official
// schemas: the settlement communication's modules, carries and file, the invoice-data and
// cross-border lists, their row check and files, and the VAT check prints.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/tax/DatiFattura.h"
#include "accounting/books/tax/LiquidazioneTrimestrale.h"
#include "accounting/books/tax/ModuloIvp18.h"
#include "accounting/books/tax/TestoXML.h"
#include "accounting/books/vat/ControlliIva.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "tests/accounting/books/LibriContabili.h"

namespace orv::contabilita {
namespace {

using test::Fattura;
using test::LineaIva;

// The folders of the communications, private to the test.
class Cartelle {
 public:
  // dir_ is constructed before this body runs, so both paths already lie inside an existing
  // temporary folder. The two subfolders are not created here, only named. The variables must be
  // in place before the code under test asks for its folders.
  Cartelle() {
    qputenv("LUDRAFIN_DOCUMENTS", QDir(dir_.path()).filePath("Documenti").toUtf8());
    qputenv("LUDRAFIN_COMMON_DOCUMENTS", QDir(dir_.path()).filePath("Comuni").toUtf8());
  }
  // This body runs before dir_ is destroyed, so the variables are gone by the time the temporary
  // folder they point into is deleted.
  ~Cartelle() {
    qunsetenv("LUDRAFIN_DOCUMENTS");
    qunsetenv("LUDRAFIN_COMMON_DOCUMENTS");
  }
  QString documenti() const { return QDir(dir_.path()).filePath("Documenti"); }
  QString comuni() const { return QDir(dir_.path()).filePath("Comuni"); }

 private:
  QTemporaryDir dir_;
};

// A file that cannot be opened gives the same empty string as an empty file. A check that some
// text is absent would therefore pass on a missing file, which is why the callers assert an empty
// errore first.
QString leggi(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Gives each test its own database folder, its own document folders and an open TDM. The usual
// order is anno, then the invoices, then prepara or an ElencoDatiFattura, since both of these take
// their period from dm->Periodo. Invoices and supplier data written after that are not in the
// result.
class Comunicazioni : public ::testing::Test {
 protected:
  // The order matters: the folder has to exist before apriTDM can open it, and PreparaLibri needs
  // the open TDM. The company's two codes are set last; 01234567890 is the number the tests later
  // find in file names such as IT01234567890_LI_20183.xml.
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    test::PreparaLibri(*dm);
    dm->WriteStringIniFile("Default", "CodiceFiscale", "01234567890");
    dm->WriteStringIniFile("Default", "PartitaIVA", "01234567890");
    dm->SaveIniFile();
  }
  // The period runs from month 1 to month 12, so the whole year is open and the quarter or
  // interval is chosen later, by the argument given to prepara or to the list.
  void anno(const QString& a) { dm->Periodo = {a, "1", "12"}; }
  // NULLIF turns an empty argument into NULL, so leaving out cf or provincia makes the field
  // missing rather than blank. The row is updated, not inserted: a csp that is not in PDC changes
  // nothing and raises no error here. IDPAESE is not touched, so a foreign customer needs a
  // separate update.
  void anagrafica(const QString& csp, const QString& piva, const QString& cf = {}, const QString& provincia = "MI",
                  const QString& nazione = "IT") {
    EseguiContabile(dm->Conn(),
                    "UPDATE PDC SET PARTITAIVA = NULLIF(?, ''), CODICEFISCALE = NULLIF(?, ''), "
                    "SEDE_INDIRIZZO = 'Via Roma', SEDE_CIVICO = '1', SEDE_CAP = '20100', SEDE_COMUNE = 'Milano', "
                    "PROVINCIA = NULLIF(?, ''), SEDE_NAZIONE = ? WHERE CSP = ?",
                    {piva, cf, provincia, nazione, csp});
  }
  // n counts quarters from 1 and must stay within 1 to 4, because it indexes Trimestri() after one
  // is taken off: n = 3 reads entry 2 and passes 2 as the index. credito is the credit brought in
  // from before the quarter.
  LiquidazioneTrimestrale prepara(bool mensile, int n, double credito = 0) {
    LiquidazioneTrimestrale l;
    l.Prepara(*dm, dm->Periodo, LiquidazioneTrimestrale::Trimestri()[n - 1], n - 1, mensile, credito);
    return l;
  }
  // For the cases where the file must be produced. The check is not fatal: on failure the reason
  // is printed and the test goes on with an empty string. Tests that expect a refusal call XML
  // directly.
  QString xml(const LiquidazioneTrimestrale& l) {
    QString errore;
    const QByteArray x = l.XML(&errore);
    EXPECT_FALSE(x.isEmpty()) << errore.toStdString();
    return QString::fromUtf8(x);
  }

  // Declared first so that it is built before, and destroyed after, everything that may use the
  // folders: the variables are set before SetUp opens the database and are still set while dm
  // closes.
  Cartelle cartelle_;
  InterazioneRegistrata io;
  // Built from io, so io has to stay declared above it; in the opposite order it would be given an
  // object not yet constructed, and would outlive it at the end.
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  // Declared after cartella_, from which it was opened, so it is destroyed first and the database
  // closes before its folder object goes away.
  std::unique_ptr<TDM> dm;
};

// The number is the indent in spaces. Blanks around a real value are kept, while a value made of
// blanks alone becomes the empty element <B/>. AggiungiRigaXML writes its text as it stands,
// without escaping, so its caller must pass finished markup. Lines end in CR LF.
TEST(TestoXML, ElementiVuotiEValoriEscapati) {
  TestoXML x;
  x.AggiungiElementoXML("A", " R&D <1> \"x\" ", 2);
  x.AggiungiElementoXML("B", "  ", 0);
  x.AggiungiRigaXML("<C>", 4);
  EXPECT_EQ(x.Testo(), "  <A> R&amp;D &lt;1&gt; &quot;x&quot; </A>\r\n<B/>\r\n    <C>\r\n");
}

TEST_F(Comunicazioni, MensileDelSecondoTrimestreRiportaCreditoEDebitoAlMeseSuccessivo) {
  anno("2024");
  Fattura(*dm, 2, QDate(2024, 4, 10), 3, "F1", {{"22", 22, 250, 55}}, "Fornitore");  // April: credit 55
  Fattura(*dm, 3, QDate(2024, 5, 10), 1, "1", {{"22", 22, 1000, 220}});
  LiquidazioneTrimestrale l = prepara(true, 2);
  ASSERT_EQ(l.Moduli(), 3);
  EXPECT_EQ((std::array{l.M[0].Mese, l.M[1].Mese, l.M[2].Mese}), (std::array{4, 5, 6}));
  EXPECT_EQ(l.M[0].Periodo, "Aprile");
  EXPECT_EQ(l.M[0].Importi["IvaCredito"], "55,00");
  EXPECT_EQ(l.M[0].Importi["ImportoACredito"], "55,00");
  EXPECT_EQ(l.M[1].Importi["CreditoPeriodoPrecedente"], "55,00") << "April's credit is May's VP8";
  // May's own 220,00 of sales VAT less the 55,00 carried from April.
  EXPECT_EQ(l.M[1].Importi["ImportoDaVersare"], "165,00");
  EXPECT_EQ(l.M[1].Importi["InteressiDovuti"], "0,00") << "no interest on a month";

  // April's result typed by hand: a small debt is carried, a larger one is not, and a carry
  // never leaves an earlier one behind.
  struct Caso {
    const char* esigibile;
    const char* vp7Maggio;
    const char* vp8Maggio;
  };
  // April keeps its 55,00 of deductible VAT throughout. 75 - 55 = 20 is a debt within 25,82 and
  // goes to VP7; 85 - 55 = 30 is above it and is not carried; 40 - 55 = -15 is a credit and goes
  // to VP8. The first two cases come again after the credit, to prove that VP8 is cleared when the
  // result turns back into a debt.
  for (const Caso& c : {Caso{"75,00", "20,00", "0,00"}, Caso{"85,00", "0,00", "0,00"},
                        Caso{"40,00", "0,00", "15,00"}, Caso{"75,00", "20,00", "0,00"},
                        Caso{"85,00", "0,00", "0,00"}}) {
    QString errore;
    ASSERT_TRUE(l.Imposta(0, "IvaEsigibile", c.esigibile, &errore)) << errore.toStdString();
    EXPECT_EQ(l.M[1].Importi["DebitoPrecedente"], c.vp7Maggio) << c.esigibile;
    EXPECT_EQ(l.M[1].Importi["CreditoPeriodoPrecedente"], c.vp8Maggio) << c.esigibile;
  }
  // The last case leaves 85,00 - 55,00 due. A debt too large to be carried stays payable in its
  // own month.
  EXPECT_EQ(l.M[0].Importi["ImportoDaVersare"], "30,00");
  EXPECT_FALSE(l.Imposta(1, "DebitoPrecedente", "25,83")) << "VP7 above 25,82 is refused by the field";
  EXPECT_FALSE(l.Imposta(1, "ImportoDaVersare", "1,00")) << "VP14 is read-only";
  EXPECT_FALSE(l.Imposta(1, "Acconto", "1.5")) << "the field's mask";

  // June has no invoices here, yet its module must still be in the file along with the other two.
  const QString x = xml(l);
  for (const char* mese : {"<iv:Mese>4</iv:Mese>", "<iv:Mese>5</iv:Mese>", "<iv:Mese>6</iv:Mese>"})
    EXPECT_TRUE(x.contains(mese)) << mese;
  EXPECT_TRUE(x.contains("<iv:IdentificativoProdSoftware>")) << x.toStdString();
}

// May's 10,00 of sales VAT alone would be a debt under 25,82 and so would reach June's VP7. Once
// the 66,00 of purchases is written the result is a credit of 66 - 10 = 56, and the carry has to
// be worked out afresh, with VP8 filled and VP7 back to zero.
TEST_F(Comunicazioni, UnRiportoSostituisceQuelloPrecedente) {
  anno("2024");
  Fattura(*dm, 2, QDate(2024, 5, 10), 1, "1", {{"10", 10, 100, 10}});
  Fattura(*dm, 3, QDate(2024, 5, 20), 3, "F1", {{"22", 22, 300, 66}}, "Fornitore");
  LiquidazioneTrimestrale l = prepara(true, 2);
  // May's VAT due is written before its deductible VAT: that passing debt is not June's.
  EXPECT_EQ(l.M[2].Importi["CreditoPeriodoPrecedente"], "56,00");
  EXPECT_EQ(l.M[2].Importi["DebitoPrecedente"], "0,00");
  EXPECT_EQ(l.M[2].Importi["ImportoACredito"], "56,00") << "June's own figures are zero: the carry alone";
}

TEST_F(Comunicazioni, TrimestraleDetraeLaQuotaDetraibileEScriveIlFileDelTrimestre) {
  anno("2018");
  Fattura(*dm, 2, QDate(2018, 7, 10), 3, "F1", {{"22", 22, 100, 22, 40}}, "Fornitore");
  Fattura(*dm, 3, QDate(2018, 8, 10), 1, "1", {{"22", 22, 1000, 220}});
  Fattura(*dm, 4, QDate(2018, 8, 11), 12, "RC", {{"22", 22, 50, 11}}, "Fornitore");  // reverse charge
  LiquidazioneTrimestrale l = prepara(false, 3, 100);
  EXPECT_EQ(l.M[0].Trimestre, 3);
  // A quarterly settlement uses the first module alone; the others stay hidden.
  EXPECT_FALSE(l.M[1].Visibile);
  const auto& m = l.M[0].Importi;
  EXPECT_EQ(m["IvaDetratta"], "24,20") << "13,20 of the 40% non-deductible line and 11,00 reverse charge";
  EXPECT_EQ(m["TotaleOperazioniPassive"], "150,00");
  EXPECT_EQ(m["TotaleOperazioniAttive"], "950,00") << "the reverse-charge taxable is taken off";
  EXPECT_EQ(m["CreditoPeriodoPrecedente"], "100,00") << "not the first quarter: the credit is VP8";
  // The base is 95,80, whose 1% is 0,958, rounded to 0,96. The amount to pay below is the base
  // with that interest added: 95,80 + 0,96 = 96,76.
  EXPECT_EQ(m["InteressiDovuti"], "0,96") << "1% of 220 - 24,20 - 100";
  EXPECT_EQ(m["ImportoDaVersare"], "96,76");
  EXPECT_EQ(QFileInfo(l.NomeFile("/x")).fileName(), "IT01234567890_LI_20183.xml");
  EXPECT_TRUE(xml(l).contains("<iv:Trimestre>3</iv:Trimestre>"));
}

TEST_F(Comunicazioni, QuartoTrimestreRuoloEModuloVuoto) {
  anno("2024");
  // Written before prepara, which picks the declarant and the role up from these settings; the
  // file below shows the role without the test setting any field of l.F.
  dm->WriteStringIniFile("LiquidazionePeriodicaTrimestrale", "CFDichiarante", "RSSMRA80A01F205X");
  dm->WriteStringIniFile("LiquidazionePeriodicaTrimestrale", "CodiceCaricaDichiarante",
                         LiquidazioneTrimestrale::CaricheDichiarante().first());
  LiquidazioneTrimestrale l = prepara(false, 4);
  // The fourth quarter is numbered 5, not 4, both in the module and in the file.
  EXPECT_EQ(l.M[0].Trimestre, 5);
  EXPECT_TRUE(l.M[0].SolaLettura.contains("CreditiImposta"));
  EXPECT_TRUE(l.M[0].SolaLettura.contains("InteressiDovuti"));
  const QString x = xml(l);
  EXPECT_TRUE(x.contains("<iv:Trimestre>5</iv:Trimestre>"));
  EXPECT_TRUE(x.contains("<iv:CodiceCarica>1</iv:CodiceCarica>"));
  EXPECT_TRUE(x.contains("<iv:CodiceCaricaDichiarante>1</iv:CodiceCaricaDichiarante>"));
  // The slice runs from the opening tag up to the closing tag, which is left out. The three line
  // ends counted are those of the opening tag, the module number and the quarter, so an amount of
  // zero written by mistake would raise the count.
  const QString modulo = x.mid(x.indexOf("<iv:Modulo>"), x.indexOf("</iv:Modulo>") - x.indexOf("<iv:Modulo>"));
  EXPECT_EQ(modulo.count('\n'), 3) << "a zero module writes its number and quarter only:\n" << modulo.toStdString();

  // With an undetermined subcontracting box the fourth quarter shows nothing to pay.
  ASSERT_TRUE(l.Imposta(0, "IvaEsigibile", "50,00"));
  EXPECT_EQ(l.M[0].Importi["ImportoDaVersare"], "0,00");
  // The choice alone is not checked: the amount is set again afterwards so that the total is
  // worked out with the box determined. It comes to the full 60,00, with no 1% added, because the
  // fourth quarter has no interest.
  ASSERT_TRUE(l.ImpostaScelta(0, "Subfornitura", true));
  ASSERT_TRUE(l.Imposta(0, "IvaEsigibile", "60,00"));
  EXPECT_EQ(l.M[0].Importi["ImportoDaVersare"], "60,00");
  EXPECT_TRUE(xml(l).contains("<iv:Subfornitura>1</iv:Subfornitura>"));
}

TEST_F(Comunicazioni, CodiciControllatiPrimaELoSchemaDopo) {
  anno("2024");
  struct Caso {
    const char* chiave;
    const char* valore;
    const char* messaggio;
  } casi[] = {
      {"PIVAControllante", "1234", "Partita IVA della controllante non valida: 1234"},
      {"CFDichiarante", "rssmra80a01f205x", "Codice fiscale del dichiarante non valido"},
      {"CodiceFiscaleSocieta", "ABC", "Codice fiscale società dichiarante non valido"},
      {"CFIntermediario", "X", "Codice fiscale dell'intermediario non valido"},
  };
  // Each case starts from a newly prepared settlement, so only one code is wrong at a time and the
  // message can come from no other field. The message is searched for inside errore, so the text
  // around it may change freely.
  for (const Caso& c : casi) {
    LiquidazioneTrimestrale l = prepara(false, 1);
    if (QString(c.chiave) == "PIVAControllante") l.F.PIVAControllante = c.valore;
    if (QString(c.chiave) == "CFDichiarante") l.F.CFDichiarante = c.valore;
    if (QString(c.chiave) == "CodiceFiscaleSocieta") l.F.CodiceFiscaleSocieta = c.valore;
    if (QString(c.chiave) == "CFIntermediario") l.F.CFIntermediario = c.valore;
    QString errore;
    EXPECT_TRUE(l.XML(&errore).isEmpty()) << c.chiave;
    EXPECT_TRUE(errore.contains(c.messaggio)) << errore.toStdString();
  }
  // A declarant without a role: the schema refuses role 0, its line named.
  LiquidazioneTrimestrale l = prepara(false, 1);
  l.F.CFDichiarante = "RSSMRA80A01F205X";
  QString errore;
  EXPECT_TRUE(l.XML(&errore).isEmpty());
  EXPECT_TRUE(errore.startsWith("File non conforme allo schema IVP18: ")) << errore.toStdString();
  // The line is counted in the generated text, so adding or removing a line above the role in the
  // file changes this number.
  EXPECT_TRUE(errore.contains("(riga 6)")) << errore.toStdString();
  l.F.CodiceCaricaDichiarante = LiquidazioneTrimestrale::CaricheDichiarante()[3];
  // The month is typed with a leading zero and written as a plain number, 03 becoming 3. An
  // intermediary given without a DataImpegno gets the current day in the file.
  l.F.UltimoMese = "03";
  l.F.CFIntermediario = "RSSMRA80A01F205X";
  const QString x = xml(l);
  EXPECT_TRUE(x.contains("<iv:UltimoMese>3</iv:UltimoMese>"));
  EXPECT_TRUE(x.contains("<iv:DataImpegno>" + QDate::currentDate().toString("ddMMyyyy") + "</iv:DataImpegno>"));
  l.F.UltimoMese = "14";
  EXPECT_TRUE(l.XML(&errore).isEmpty());
  EXPECT_EQ(errore, "Ultimo mese non valido: 14");
}

// With a controlling company's VAT number the three carry fields are zero and locked in all the
// months, even though a credit of 15 is passed to prepara.
TEST_F(Comunicazioni, ControllanteEGruppoBloccanoICampi) {
  anno("2024");
  dm->WriteStringIniFile("LiquidazionePeriodicaTrimestrale", "PIVAControllante", "07654321098");
  LiquidazioneTrimestrale l = prepara(true, 1, 15);
  for (int m = 0; m < 3; ++m)
    for (const char* c : {"DebitoPrecedente", "CreditoPeriodoPrecedente", "CreditoAnnoPrecedente"}) {
      EXPECT_EQ(l.M[m].Importi[c], "0,00") << m << c;
      EXPECT_TRUE(l.M[m].SolaLettura.contains(c)) << m << c;
    }
  ASSERT_TRUE(l.Imposta(0, "TotaleOperazioniAttive", "10,00"));
  // Passing false clears the amounts already typed and then refuses both amounts and choices, in
  // the other months too. std::nullopt opens the fields again, except those that are read-only for
  // a reason of their own, such as the interest of a monthly module.
  l.ImpostaLiquidazioneGruppo(false);
  EXPECT_EQ(l.M[0].Importi["TotaleOperazioniAttive"], "0,00");
  EXPECT_FALSE(l.Imposta(0, "TotaleOperazioniAttive", "10,00"));
  EXPECT_FALSE(l.ImpostaScelta(1, "Subfornitura", true));
  l.ImpostaLiquidazioneGruppo(std::nullopt);
  EXPECT_TRUE(l.Imposta(0, "TotaleOperazioniAttive", "10,00"));
  EXPECT_TRUE(l.M[0].SolaLettura.contains("InteressiDovuti")) << "a monthly module has no interest";
}

TEST(ModuloIvp18, ModelliConICampiDelModulo) {
  EXPECT_EQ(CampiFrontespizio().size(), 95);
  EXPECT_EQ(CampiDatiContabili().size(), 70);
  // The field lists in the code and the fields inside the PDF models must match exactly. A model
  // replaced by one with a renamed field fails here, before any form is filled.
  for (const auto& [nome, campi] : {std::pair{"IVP18_Frontespizio", CampiFrontespizio()},
                                   std::pair{"IVP18_DatiContabili", CampiDatiContabili()}}) {
    PaginaModulo p;
    ASSERT_TRUE(p.Carica(ModelloIvp18(nome))) << nome;
    EXPECT_EQ(p.Campi(), campi) << nome;
  }
  PaginaModulo vuota;
  EXPECT_FALSE(vuota.Carica(QByteArray("non un pdf")));
  vuota.CompilaCampoPDF("CodiceFiscale", "X", ModoCampo::Caselle);  // nothing loaded: nothing done
}

TEST_F(Comunicazioni, ModuloStampatoInUnPdfSenzaPagineDiLavoro) {
  anno("2018");
  dm->WriteStringIniFile("LiquidazionePeriodicaTrimestrale", "CFIntermediario", "RSSMRA80A01F205X");
  struct Caso {
    bool mensile;
    int pagine;
  };
  // One front page plus one page for each module: 1 + 1 for a quarter, 1 + 3 for three months.
  // Both cases produce the same file name, so the second also proves that an existing form is
  // replaced.
  for (const Caso& c : {Caso{false, 2}, Caso{true, 4}}) {
    LiquidazioneTrimestrale l = prepara(c.mensile, 3);
    l.F.DataImpegno = QDate(2018, 10, 5);
    ASSERT_TRUE(l.Imposta(0, "IvaEsigibile", "4567,25"));
    QTemporaryDir lavoro;
    QString errore;
    const QString pdf = l.StampaModulo(cartelle_.documenti(), lavoro.path(), &errore);
    ASSERT_FALSE(pdf.isEmpty()) << errore.toStdString();
    EXPECT_EQ(QFileInfo(pdf).fileName(), "IT01234567890_IVP18_20183.pdf");
    EXPECT_EQ(ContaPagine(pdf), c.pagine);
    EXPECT_TRUE(QDir(lavoro.path()).entryList(QDir::Files).isEmpty());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    PaginaModulo letto;
    ASSERT_TRUE(letto.Carica(f.readAll()));
    EXPECT_EQ(letto.Campi().size(), 95 + 70 * (c.mensile ? 3 : 1)) << "the pages' fields kept apart";
    // The last number is the page, from 0, and the one before it the box, from 1. Box 2 of
    // 01234567890 holds 1, and box 2 of 5 October 2018 holds the month, 10. The amount 4567,25 is
    // split into 4.567 and its two decimals, so box 3 holds 5.
    for (const auto& [campo, valore] : {std::pair{"CodiceFiscale_2_0", "1"}, std::pair{"DataImpegno_2_0", "10"},
                                        std::pair{"IvaEsigibile_1_1", "4.567"}, std::pair{"IvaEsigibile_3_1", "5"},
                                        std::pair{"Modulo_2_1", "1"}})
      EXPECT_EQ(letto.Valore(campo), valore) << campo;
    EXPECT_EQ(letto.Valore(c.mensile ? "Mese_1_1" : "Trimestre_1"), c.mensile ? "7" : "3");
  }
  // A working folder that cannot be made: no form, no working page, the reason said.
  QTemporaryDir d;
  // A plain file stands where a folder would be needed, so file/sotto cannot be created beneath
  // it.
  QFile blocco(QDir(d.path()).filePath("file"));
  ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
  blocco.close();
  // The cases above left a form with this same name; unless it is removed, the final check that no
  // form exists would find the old one.
  QFile::remove(QDir(cartelle_.documenti()).filePath("IT01234567890_IVP18_20183.pdf"));
  LiquidazioneTrimestrale l = prepara(false, 3);
  QString errore;
  EXPECT_TRUE(l.StampaModulo(cartelle_.documenti(), QDir(d.path()).filePath("file/sotto"), &errore).isEmpty());
  EXPECT_FALSE(errore.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(QDir(cartelle_.documenti()).filePath("IT01234567890_IVP18_20183.pdf")));
}

// ---- Invoice data ----

TEST(IntervalliDatiFattura, VociEPreselezioni) {
  QString p;
  EXPECT_EQ(VociIntervallo(Comunicazione::Spesometro, "2017", {}, &p),
            (QStringList{"05) I semestre", "06) II semestre"}));
  EXPECT_EQ(p, "05) I semestre");
  EXPECT_EQ(VociIntervallo(Comunicazione::Spesometro, "2018", {}, &p).size(), 6);
  EXPECT_EQ(VociIntervallo(Comunicazione::Spesometro, "2019", {}, &p).size(), 4);
  // The day selects the quarter it falls in: 15 April gives the second, 3 December the fourth.
  // Without a day, as above for 2017, the first entry is selected.
  for (const auto& [giorno, attesa] : {std::pair{QDate(2020, 2, 1), "01) I trimestre"},
                                      std::pair{QDate(2020, 4, 15), "02) II trimestre"},
                                      std::pair{QDate(2020, 12, 3), "04) IV trimestre"}}) {
    VociIntervallo(Comunicazione::Esterometro, "2020", giorno, &p);
    EXPECT_EQ(p, attesa) << giorno.toString().toStdString();
  }
  // Intervals 5 and 6 are the half-years, which the Esterometro does not have, so the result is
  // empty. For the Spesometro, 6 starts on 1 July. A text that does not begin with a number gives
  // -1.
  EXPECT_FALSE(PeriodoDi(Comunicazione::Esterometro, 2020, 5));
  EXPECT_EQ(PeriodoDi(Comunicazione::Spesometro, 2020, 6)->da, QDate(2020, 7, 1));
  EXPECT_EQ(IntervalloDaTesto("xx) prova"), -1);
}

TEST_F(Comunicazioni, SpesometroFileEmesseERicevuteConformiAlloSchema) {
  anno("2018");
  anagrafica("1001-0001", "07654321098");
  anagrafica("3001-0001", "09876543210");
  Fattura(*dm, 2, QDate(2018, 1, 10), 1, "12/A-2018", {{"22", 22, 100, 22}, {"10", 10, 50, 5}});
  Fattura(*dm, 3, QDate(2018, 2, 10), 3, "F1", {{"22", 22, 100, 22, 40}, {"22", 22, 10, 2.2, 40}}, "Fornitore");
  Fattura(*dm, 4, QDate(2018, 2, 11), 3, "F2", {{"22", 22, 100, 22}}, "");  // no name: not listed
  ElencoDatiFattura e(*dm, Comunicazione::Spesometro, dm->Periodo, 1);
  e.Apri();
  MemTable& l = e.Elenco();
  // Registration 2 gives two rows, one for each rate. Registration 3 gives one, its taxables 100
  // and 10 summed to 110 since rate and deductibility are equal. Registration 4 gives none.
  ASSERT_EQ(l.RecordCount(), 3) << "two VAT codes, and two equal lines summed";
  ASSERT_TRUE(l.Locate("NREG", 3));
  EXPECT_DOUBLE_EQ(l.Value("IMPONIBILE").toDouble(), 110);
  // The invoice was entered as 40% non-deductible, but the column holds the deductible share, 100
  // - 40 = 60, which is also what the file states in Detraibile.
  EXPECT_DOUBLE_EQ(l.Value("NONDED_PERC").toDouble(), 60);
  EXPECT_EQ(l.Value("Problemi").toInt(), RigaCompleta);
  const ElencoDatiFattura::Esito x = e.ScriviXML(cartelle_.documenti());
  ASSERT_TRUE(x.errore.isEmpty()) << x.errore.toStdString();
  EXPECT_EQ(QFileInfo(x.fileE).fileName(), "IT01234567890_DF_1801E.xml");
  EXPECT_EQ(QFileInfo(x.fileR).fileName(), "IT01234567890_DF_1801R.xml");
  const QString emesse = leggi(x.fileE), ricevute = leggi(x.fileR);
  EXPECT_TRUE(emesse.contains("<ProgressivoInvio>20181E</ProgressivoInvio>"));
  EXPECT_TRUE(ricevute.contains("<ProgressivoInvio>20181R</ProgressivoInvio>"));
  // Slash and hyphen are dropped from the invoice number, so 12/A-2018 is written as 12A2018.
  EXPECT_TRUE(emesse.contains("<Numero>12A2018</Numero>"));
  EXPECT_EQ(emesse.count("<DatiRiepilogo>"), 2);
  EXPECT_FALSE(emesse.contains("<Detraibile>"));
  EXPECT_TRUE(ricevute.contains("<Detraibile>60.00</Detraibile>"));
  EXPECT_TRUE(ricevute.contains("<DataRegistrazione>2018-02-10</DataRegistrazione>"));
  EXPECT_TRUE(x.messaggi.isEmpty()) << x.messaggi.join('|').toStdString();
  for (const QString& f : {x.fileE, x.fileR}) {
    QFile t(f);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(ControllaSchema(SchemaComunicazione::DatiFattura, t.readAll()), QString());
  }
}

TEST_F(Comunicazioni, RigheConProblemiBloccanoIlFile) {
  anno("2019");
  Fattura(*dm, 2, QDate(2019, 1, 10), 3, "F1", {{"22", 22, 100, 22}}, "Fornitore");
  struct Caso {
    const char* piva;
    const char* cf;
    const char* provincia;
    int problemi;
  } casi[] = {
      {"09876543210", "", "MI", RigaCompleta},
      {"", "RSSMRA80A01F205X", "MI", RigaConProblemi},  // a supplier without VAT number
      {"09876543210", "", "", RigaConProblemi},         // Italian without province
      {"09876543210", "rss", "MI", RigaConProblemi},    // a fiscal code the schema refuses
  };
  // The supplier's record is rewritten and a new list built in each round, so the row is judged on
  // the data of that case alone. The journal entry stays the same throughout.
  for (const Caso& c : casi) {
    anagrafica("3001-0001", c.piva, c.cf, c.provincia);
    ElencoDatiFattura e(*dm, Comunicazione::Spesometro, dm->Periodo, 1);
    e.CaricaPDC();
    e.ElaboraNuovoElenco();
    e.Elenco().First();
    EXPECT_EQ(e.Elenco().Value("Problemi").toInt(), c.problemi) << c.piva << "/" << c.cf << "/" << c.provincia;
    const ElencoDatiFattura::Esito x = e.ScriviXML(cartelle_.documenti());
    if (c.problemi == RigaConProblemi) {
      EXPECT_EQ(x.errore, "Impossibile continuare perchè ci sono dei problemi sui dati.");
      EXPECT_TRUE(x.fileR.isEmpty());
    } else {
      EXPECT_TRUE(x.fileE.isEmpty()) << "no invoice issued: no file (the schema needs one)";
      EXPECT_EQ(x.messaggi.size(), 1);
      EXPECT_FALSE(x.fileR.isEmpty()) << x.errore.toStdString();
    }
  }
  // The one file is the received list of the complete case. The three refused rounds wrote nothing
  // and left that file in place.
  EXPECT_EQ(QDir(cartelle_.documenti()).entryList(QDir::Files).size(), 1);
}

TEST_F(Comunicazioni, EsterometroSalvaRiapreEScriveIlTrimestre) {
  anno("2020");
  anagrafica("1001-0001", "DE123456789", "", "", "DE");
  EseguiContabile(dm->Conn(), "UPDATE PDC SET IDPAESE = 'DE' WHERE CSP = '1001-0001'");
  Fattura(*dm, 2, QDate(2020, 7, 10), 1, "7", {{"22", 22, 100, 22}});
  ElencoDatiFattura e(*dm, Comunicazione::Esterometro, dm->Periodo, 3);
  e.Apri();
  ASSERT_EQ(e.Elenco().RecordCount(), 1);
  // The saved list is named after the first month, the last month and the year, 07 09 2020, and is
  // kept in the common folder, while the file to send goes to the folder given to ScriviXML.
  EXPECT_EQ(QDir(cartelle_.comuni()).relativeFilePath(e.GetNameFile()), "Esterometro2020/07092020.xml");
  // A hand-made change survives the saved list; the journal is not read again.
  ASSERT_TRUE(e.Elenco().Edit());
  e.Elenco().SetValue("NFATT", "7-bis");
  ASSERT_TRUE(e.Elenco().Post());
  QString errore;
  ASSERT_TRUE(e.Salva(&errore)) << errore.toStdString();
  // A second object for the same period leads to the same saved file. It calls CaricaSalvato
  // instead of Apri, so the changed number can only have come from that file.
  ElencoDatiFattura riaperto(*dm, Comunicazione::Esterometro, dm->Periodo, 3);
  riaperto.CaricaPDC();
  ASSERT_TRUE(riaperto.CaricaSalvato(&errore)) << errore.toStdString();
  ASSERT_EQ(riaperto.Elenco().RecordCount(), 1);
  EXPECT_EQ(riaperto.Elenco().Value("NFATT").toString(), "7-bis");
  // The invoice date is two days before the registration of 10 July. It must come back from the
  // saved text as a date, with day and month in the right places.
  EXPECT_EQ(riaperto.Elenco().Value("DFATT").toDate(), QDate(2020, 7, 8));
  const ElencoDatiFattura::Esito x = riaperto.ScriviXML(cartelle_.documenti());
  ASSERT_TRUE(x.errore.isEmpty()) << x.errore.toStdString();
  EXPECT_EQ(QFileInfo(x.fileE).fileName(), "IT01234567890_DF_2003E.xml");
  const QString t = leggi(x.fileE);
  EXPECT_TRUE(t.contains("<ProgressivoInvio>2003E</ProgressivoInvio>"));
  EXPECT_TRUE(t.contains("<IdPaese>DE</IdPaese>"));
  EXPECT_TRUE(t.contains("<Numero>7bis</Numero>"));
}

TEST_F(Comunicazioni, TotaleDiversoDallaRegistrazioneAvvisaEScrive) {
  anno("2019");
  anagrafica("1001-0001", "07654321098");
  Fattura(*dm, 2, QDate(2019, 1, 10), 1, "1", {{"22", 22, 100, 22}});
  // The invoice lines add up to 122, so a recorded total of 999 cannot agree with them. The
  // disagreement gives a warning and, unlike a row with problems, does not stop the file.
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET TFATT = 999 WHERE NREG = 2 AND FATTURA = 'S'");
  ElencoDatiFattura e(*dm, Comunicazione::Spesometro, dm->Periodo, 1);
  e.Apri();
  const ElencoDatiFattura::Esito x = e.ScriviXML(cartelle_.documenti());
  EXPECT_FALSE(x.fileE.isEmpty()) << x.errore.toStdString();
  // One message is the mismatch; the other belongs to the received side, which has no invoices and
  // so no file, as in RigheConProblemiBloccanoIlFile.
  ASSERT_EQ(x.messaggi.size(), 2);
  EXPECT_EQ(x.messaggi[0], "Errore di controllo nella registrazione n. 2 in data 10/01/2019 con imponibile 100 e con IVA 22");
}

// ---- VAT checks ----

class ControlliIvaTest : public Comunicazioni {
 protected:
  // Runs one check and keeps just the lines that report something, so headings and layout can
  // change without breaking the tests. The two leading blanks of a total are part of the match and
  // are trimmed only afterwards.
  QStringList righe(void (*f)(TDM&, StampaTesto&)) {
    StampaTesto s;
    s.StampaP7 = false;
    f(*dm, s);
    QStringList r;
    for (const QString& riga : s.Righe())
      if (riga.startsWith("Incongruenza") || riga.startsWith("  Totale")) r << riga.trimmed();
    return r;
  }
  // Writes a single journal line directly, so a test can build a registration that does not
  // balance. Lines sharing nreg form one registration, and n must differ between them.
  void riga(qint64 nreg, int n, const QDate& data, double dare, double avere) {
    EseguiContabile(dm->Conn(),
                    "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, CAUSALE, LIBROIVA, FATTURA, "
                    "VALUTA, DARE, AVERE) VALUES (?, ?, ?, '1101-0001', 0, 0, 'N', 'EUR', ?, ?)",
                    {nreg, n, data, dare, avere});
  }
};

TEST_F(ControlliIvaTest, RegistrazioniNonChiuseAlCentesimoEFrazioni) {
  anno("2024");
  riga(2, 1, QDate(2024, 3, 1), 100, 0);
  riga(2, 2, QDate(2024, 3, 1), 0, 99.996);   // off by 0.004: not reported
  riga(3, 1, QDate(2024, 3, 2), 10.005, 0);   // a fraction of a cent
  riga(3, 2, QDate(2024, 3, 2), 0, 10.005);
  riga(4, 1, QDate(2024, 12, 31), 50, 0);     // the last one, off by 0.01
  riga(4, 2, QDate(2024, 12, 31), 0, 49.99);
  const QStringList r = righe(ControlloRegistrazioniNonChiuse);
  // Unbalanced registrations come first, then the lines with fractions of a cent. Registration 2
  // passes the first check, its 0,004 being under a cent, but its 99,996 is caught by the second.
  // Registration 3 balances and still appears twice, once for each line.
  EXPECT_EQ(r, (QStringList{"Incongruenza sulla registrazione 4 di euro 0,01 del 31/12/2024", "Totale dare euro 50",
                            "Totale avere euro 49,99", "Incongruenza sulla registrazione 2 del 01/03/2024",
                            "Totale avere euro 99,996", "Incongruenza sulla registrazione 3 del 02/03/2024",
                            "Totale dare euro 10,005", "Incongruenza sulla registrazione 3 del 02/03/2024",
                            "Totale avere euro 10,005"}));
}

TEST_F(ControlliIvaTest, DoppieECongruita) {
  anno("2024");
  Fattura(*dm, 2, QDate(2024, 3, 1), 3, "F1", {{"22", 22, 100, 22}}, "Fornitore");
  Fattura(*dm, 3, QDate(2024, 3, 5), 3, "F1", {{"22", 22, 100, 22}}, "Fornitore");
  Fattura(*dm, 4, QDate(2024, 4, 5), 1, "9", {{"22", 22, 100, 22}});
  // All three invoices get the same VAT number and date, so only number and book tell them apart:
  // 2 and 3 are both F1 among the purchases and count as duplicates, while 4 is a sale numbered 9
  // and does not.
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET PARTITAIVA = '09876543210', CODICEFISCALE = '09876543210', "
                              "DFATT = '2024-02-28' WHERE FATTURA = 'S'");
  const QStringList d = righe(ControlloRegistrazioniDoppie);
  EXPECT_EQ(d, (QStringList{"Incongruenza sulla registrazione 2 del 01/03/2024 del documento N. F1 del 28/02/2024",
                            "Incongruenza sulla registrazione 3 del 05/03/2024 del documento N. F1 del 28/02/2024"}));
  StampaTesto s;
  s.StampaP7 = false;
  ControlloCongruitaIVA(*dm, s);
  QStringList mesi;
  // A month's line is recognised by a digit as its first character after the blanks. The test for
  // an empty line must come first, because front() may not be called on an empty string.
  for (const QString& r : s.Righe())
    if (!r.trimmed().isEmpty() && r.trimmed().front().isDigit()) mesi << r;
  ASSERT_EQ(mesi.size(), 12);
  // The list starts at 0, so entry 2 is March, with 22 + 22 from the two purchases, and entry 3 is
  // April, with the single sale.
  EXPECT_TRUE(mesi[2].contains("44,00")) << mesi[2].toStdString();
  EXPECT_TRUE(mesi[3].startsWith(QString(13, ' ') + "4 ")) << mesi[3].toStdString();
  EXPECT_TRUE(mesi[3].contains("22,00"));
}

}  // namespace
}  // namespace orv::contabilita
