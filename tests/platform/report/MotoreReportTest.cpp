/*
 * Fills report templates from a head and a detail table and compares the result as HTML, as a
 * printed PDF and as RTF. Placeholders outside the detail band take the head's fields, while the
 * band is repeated for each detail row. All tests build the same Dati, whose values need escaping,
 * thousands separators and date formatting, so that each output format shows its own rules.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include "platform/dataset/MemTable.h"
#include "platform/report/ModelloReport.h"
#include "platform/report/MotoreReport.h"
#include "platform/report/UnioneRtf.h"

namespace {

using namespace orv;

// A head of one record and a detail of two rows, with a number of two decimals and a date.
struct Dati {
  MemTable testa, dettaglio;
  Dati() {
    testa.AggiungiCampo("RAGSOC", TipoDato::Testo, 100);
    testa.AggiungiCampo("DATA", TipoDato::Data);
    testa.Open();
    testa.Append();
    testa.SetValue("RAGSOC", "Rossi & Figli <Impianti>");
    testa.SetValue("DATA", QDate(2024, 3, 5));
    testa.Post();
    dettaglio.AggiungiCampo("CODICE", TipoDato::Testo, 20);
    dettaglio.AggiungiCampo("IMPORTO", TipoDato::Decimale, 0, 2);
    dettaglio.AggiungiCampo("QTA", TipoDato::Intero);
    dettaglio.Open();
    // 1234.5 needs a thousands separator and a padded decimal ("1.234,50"), 0.25 a leading zero.
    for (const auto& [c, i, q] : {std::tuple{"A1", 1234.5, 3}, std::tuple{"B2", 0.25, 10}}) {
      dettaglio.Append();
      dettaglio.SetValue("CODICE", c);
      dettaglio.SetValue("IMPORTO", i);
      dettaglio.SetValue("QTA", q);
      dettaglio.Post();
    }
  }
};

struct CasoModello {
  const char* modello;
  const char* atteso;
};
void PrintTo(const CasoModello& c, std::ostream* os) { *os << c.modello; }


class BandeReport : public ::testing::TestWithParam<CasoModello> {};

// Filling leaves the work to Componi alone: no test code moves the detail to its first row, yet
// the output must start with A1.
TEST_P(BandeReport, RiempieTestaBandaEPiede) {
  Dati d;
  const MotoreReport m(ModelloReport::DaTesto(QString::fromUtf8(GetParam().modello)));
  EXPECT_EQ(m.Componi(&d.testa, &d.dettaglio).toStdString(), GetParam().atteso);
}

// In the last case CODICE stands outside a band, where detail fields are not looked up, so it
// prints nothing; the "{{" that is never closed stays as plain text. Blanks inside the braces are
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Casi, BandeReport,
    ::testing::Values(
        CasoModello{"<h1>{{RAGSOC}}</h1>", "<h1>Rossi &amp; Figli &lt;Impianti&gt;</h1>"},
        CasoModello{"{{DATA}}|<!--DETTAGLIO-->[{{CODICE}} {{IMPORTO}} {{QTA}}]<!--/DETTAGLIO-->|fine",
                    "05/03/2024|[A1 1.234,50 3][B2 0,25 10]|fine"},
        // In the band a field the detail lacks comes from the head; unknown prints nothing.
        CasoModello{"<!--DETTAGLIO-->{{CODICE}}:{{DATA}}:{{NESSUNO}};<!--/DETTAGLIO-->",
                    "A1:05/03/2024:;B2:05/03/2024:;"},
        // An unclosed band runs to the end.
        CasoModello{"T<!--DETTAGLIO-->{{ CODICE }}", "TA1B2"},
        CasoModello{"{{CODICE}}{{", "{{"}));

TEST(MotoreReport, IlPdfContieneTestaETutteLeRighe) {
  Dati d;
  QTemporaryDir dir;
  const MotoreReport m(ModelloReport::DaTesto(
      "<p>{{RAGSOC}}</p><table><!--DETTAGLIO--><tr><td>{{CODICE}}</td><td>{{IMPORTO}}</td></tr>"
      "<!--/DETTAGLIO--></table><p>Totale righe</p>"));
  auto doc = m.Documento(&d.testa, &d.dettaglio);
  // The "uscita" folder does not exist yet, so writing the PDF has to create it.
  const QString pdf = dir.filePath("uscita/Report.pdf");
  int pagine = 0;
  QString errore;
  ASSERT_TRUE(ScriviPdfReport(*doc, pdf, "Rossi & Figli", "Prova", &pagine, &errore))
      << errore.toStdString();
  EXPECT_EQ(pagine, 1);
  QProcess testo;
  // Needs the pdftotext tool on the path; "-" sends the extracted text to standard output.
  testo.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(testo.waitForFinished(30000));
  const QString letto = QString::fromUtf8(testo.readAllStandardOutput());
  for (const char* atteso : {"Rossi & Figli <Impianti>", "A1", "1.234,50", "B2", "0,25", "Totale righe"})
    EXPECT_TRUE(letto.contains(QString::fromUtf8(atteso))) << atteso << " in " << letto.toStdString();
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The author is looked up in the raw bytes, so the XMP metadata must be stored uncompressed,
  // with "&" escaped as XML requires.
  EXPECT_TRUE(f.readAll().contains("<dc:creator><rdf:Seq><rdf:li>Rossi &amp; Figli"));
}

TEST(UnioneRtf, SegnapostiScrittiDaUnWordProcessor) {
  Dati d;
  d.dettaglio.First();
  // Placeholders work both with braces escaped as "\{", the way RTF writes literal ones, and with
  // plain braces.
  const QString rtf = UnisciRtf(
      "{\\rtf1 \\{\\{RAGSOC\\}\\}\\par <!--DETTAGLIO-->{{CODICE}}={{IMPORTO}}\\par <!--/DETTAGLIO-->}",
      &d.testa, &d.dettaglio);
  // "&" and "<" have no special meaning in RTF, so they are not escaped as in HTML.
  EXPECT_EQ(rtf.toStdString(),
            "{\\rtf1 Rossi & Figli <Impianti>\\par A1=1.234,50\\par B2=0,25\\par }");
  EXPECT_EQ(TestoRtf("caffè {x}\n").toStdString(), "caff\\u232? \\{x\\}\\line ");
}

}  // namespace
