// A document printed through the report engine while the documents give no report of their
// own: the head and every row reach the printer, the preview and the PDF; the PDF is named
// after the document and filed with it, except for the preview; the template designer's change
// check.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include "core/stampa/RegoleStampa.h"
#include "core/stampa/StampaDocumentoReport.h"
#include "core/ui/TWAnteprimaStampaSingola_RK.h"
#include "platform/dataset/MemTable.h"
#include "tests/core/stampa/SupportoStampa.h"

namespace {

using namespace orv;
using namespace orv::test;

// Head fields stand in double braces, and the part between the DETTAGLIO markers is expected once
// for each row. The closing paragraph comes after that part, so finding it in the output shows
// that the engine went on past the rows.
constexpr char Modello[] =
    "<h1>{{_DESCRTIPODOC}} nr. {{NUMERAZIONE}} del {{DATAEMISS}}</h1>"
    "<!--DETTAGLIO--><p>{{NRIGA}} {{DESCRIZIONE}}</p><!--/DETTAGLIO--><p>Fine documento</p>";

class ReportDocumento : public ::testing::Test {
 protected:
  // The rows must be in the tables before Carica reads the document. The count is a fatal check:
  // when it fails in SetUp, googletest skips the test body, so no test runs on a half loaded
  // document.
  void SetUp() override {
    a.Tipo("FAT", "Fattura", "FAT.RTM");
    a.Cliente(40, "cliente@esempio.it");
    // Number and suffix are stored apart and meet only in the output: 12 and "/A" give "12/A" in
    // the text, and "12-A" in the PDF's name, where a slash cannot stand. The one date shows as
    // 05/03/2024 in the text and 20240305 in the name.
    a.p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, FILIDESTDOC, DATACREAZ, "
            "DATAEMISS, NUMERO, SUFFISSO) values (1, 'FAT', 'VEN', 40, ?, ?, 12, '/A')",
            {QDate(2024, 3, 5), QDate(2024, 3, 5)});
    // Gives rows 101 to 103 with NRIGA 10, 20 and 30. Contiene rebuilds the same numbers, so the
    // two loops must change together.
    for (int r = 1; r <= 3; ++r)
      a.p.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, DESCRIZIONE) values "
              "(?, 1, ?, 'D', ?)",
              {100 + r, r * 10, QString("Riga di prova %1").arg(r)});
    modello_ = a.p.file("FAT.RTM", Modello);
    doc_ = a.Carica(1);
    ASSERT_EQ(doc_->TMemDett()->RecordCount(), 3);
  }
  // The destination is a printer's name or one of the words "Anteprima" and "PDF", all passed in
  // the same field. Two copies are asked for, so that the count can be told from a default of one.
  RichiestaStampaDocumento Richiesta(const QString& destinazione) {
    RichiestaStampaDocumento r;
    r.stampante = destinazione;
    r.template_stampa = modello_;
    r.copie = 2;
    return r;
  }
  // Looks for whole phrases rather than single values, so that a row number beside the wrong
  // description fails: for r = 2 the text must hold "20 Riga di prova 2". It takes plain text, so
  // the same check serves printer, preview and PDF.
  void Contiene(const QString& testo) {
    EXPECT_TRUE(testo.contains("Fattura nr. 12/A del 05/03/2024")) << testo.toStdString();
    for (int r = 1; r <= 3; ++r)
      EXPECT_TRUE(testo.contains(QString("%1 Riga di prova %2").arg(r * 10).arg(r))) << r;
    EXPECT_TRUE(testo.contains("Fine documento"));
  }
  // Where the PDF is expected while it is being made: type description in capitals, number with
  // suffix, then the date as year, month and day.
  QString Temporaneo() {
    return QDir(a.dm().Cartella_Temporanea_Locale).filePath("Temp/FATTURA_12-A_20240305.pdf");
  }

  // With false no recording print service is registered and a.stampa stays null, so these tests
  // must not use it. Members are destroyed in reverse order: doc_ goes before the environment
  // whose data module made it.
  AmbienteStampa a{false};
  QString modello_;
  std::unique_ptr<IDocumentoDM> doc_;
};

TEST_F(ReportDocumento, SullaStampanteConLeCopieEIlPdfArchiviato) {
  a.dm().StampaDocumento(*doc_, Richiesta("Magazzino"));
  ASSERT_EQ(a.dispositivi->stampati.size(), 1);
  EXPECT_TRUE(a.dispositivi->stampati[0].startsWith("Magazzino|2|"));
  Contiene(a.dispositivi->stampati[0]);
  EXPECT_TRUE(a.dm().EsisteDocumentoCollegato("DOCUMENTI", 1));
  // The PDF is by now linked to the document, and the working copy in the temporary folder must be
  // gone.
  EXPECT_FALSE(QFile::exists(Temporaneo()));
  EXPECT_TRUE(a.interazione().messaggi.isEmpty());
}

TEST_F(ReportDocumento, LAnteprimaNonArchiviaNulla) {
  a.dm().StampaDocumento(*doc_, Richiesta("Anteprima"));
  ASSERT_EQ(a.dispositivi->anteprime.size(), 1);
  Contiene(a.dispositivi->anteprime[0]);
  EXPECT_FALSE(a.dm().EsisteDocumentoCollegato("DOCUMENTI", 1));
  EXPECT_TRUE(a.dispositivi->stampati.isEmpty());
}

TEST_F(ReportDocumento, UnaStampanteCheNonCeLoDiceEIlPdfRestaAlDocumento) {
  // "Sparita" is not among the printers the environment lists, so the recorded Stampa returns
  // false. The failure costs one message but does not stop the filing of the PDF.
  a.dm().StampaDocumento(*doc_, Richiesta("Sparita"));
  ASSERT_EQ(a.interazione().messaggi.size(), 1);
  EXPECT_TRUE(a.interazione().messaggi[0].testo.startsWith(
      "Impossibile stampare il documento sulla stampante \"Sparita\"."));
  EXPECT_TRUE(a.dm().EsisteDocumentoCollegato("DOCUMENTI", 1));
}

TEST_F(ReportDocumento, SenzaFinestreLAnteprimaEIlPdfMostrato) {
  // Takes the device service away, as in a program without windows. The preview then has to fall
  // back on writing the PDF and asking for it to be shown.
  a.dm().registra<IDispositiviStampa>(nullptr);
  a.dm().StampaDocumento(*doc_, Richiesta("Anteprima"));
  ASSERT_EQ(a.interazione().fileMostrati, QStringList{Temporaneo()});
  QProcess testo;
  // The "-" sends the extracted text to standard output. The pdftotext program must be installed
  // where the tests run; if it cannot start, waitForFinished returns false and the test stops
  // here.
  testo.start("pdftotext", {Temporaneo(), "-"});
  ASSERT_TRUE(testo.waitForFinished(30000));
  Contiene(QString::fromUtf8(testo.readAllStandardOutput()));
  EXPECT_FALSE(a.dm().EsisteDocumentoCollegato("DOCUMENTI", 1));
}

TEST_F(ReportDocumento, UnTemplateIlleggibileNonStampaNulla) {
  RichiestaStampaDocumento r = Richiesta("PDF");
  r.template_stampa = a.p.cartella() + "/manca.rtm";
  a.dm().StampaDocumento(*doc_, r);
  EXPECT_EQ(a.interazione().testi(),
            QStringList{MessaggioTemplateNonTrovato(a.p.cartella() + "/manca.rtm")});
  EXPECT_FALSE(a.dm().EsisteDocumentoCollegato("DOCUMENTI", 1));
}

TEST_F(ReportDocumento, StampareDallaFinestraPassaPerIlMotoreDiReport) {
  // SetUp only wrote the template to a file; this stores it in the database under the name that
  // the type FAT refers to, before the window is built.
  a.Template("FAT.RTM", Modello);
  auto* w = new TWAnteprimaStampaSingola_RK(a.dm(), *doc_);
  w->show();
  w->ListaStampanti()->setCurrentText("Magazzino");
  a.interazione().risposte = {PrimoPulsante + 1};  // not the type's default
  w->pulsante(3)->click();
  ASSERT_EQ(a.dispositivi->stampati.size(), 1);
  // One copy, not two: the window makes its own request and Richiesta plays no part here.
  EXPECT_TRUE(a.dispositivi->stampati[0].startsWith("Magazzino|1|"));
  Contiene(a.dispositivi->stampati[0]);
  EXPECT_TRUE(a.dm().EsisteDocumentoCollegato("DOCUMENTI", 1));
  // The test does not delete the window itself. Pending deferred deletions are carried out now,
  // while the document and the data module it refers to still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct CasoDesigner {
  const char* nome;
  bool cambia;
  int risposta;  // index of the pressed button
  bool registrato;
};
void PrintTo(const CasoDesigner& c, std::ostream* os) { *os << c.nome; }

class Designer : public ReportDocumento, public ::testing::WithParamInterface<CasoDesigner> {};

TEST_P(Designer, UnTemplateCambiatoSiRegistraSeDetto) {
  const CasoDesigner& c = GetParam();
  a.Template("FAT.RTM", Modello);
  // Plays the part of the designer by appending to the file it is given. An ASSERT inside the
  // lambda leaves only the lambda, not the test.
  a.dispositivi->designer = [&c](const QString& file) {
    if (!c.cambia) return;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("<p>aggiunta</p>");
  };
  auto* w = new TWAnteprimaStampaSingola_RK(a.dm(), *doc_);
  w->show();
  // Set for the unchanged case too, where no question is expected and the answer is left unused.
  a.interazione().risposte = {PrimoPulsante + c.risposta};
  w->findChild<QPushButton*>("BModificaTemplate")->click();
  if (!c.cambia) {
    EXPECT_TRUE(a.interazione().messaggi.isEmpty());
  } else {
    // Only the first message is checked, since saving may be followed by others.
    ASSERT_GE(a.interazione().messaggi.size(), 1);
    EXPECT_EQ(a.interazione().messaggi[0].testo, DomandaTemplateModificato);
    EXPECT_EQ(a.interazione().messaggi[0].titolo, "Template modificato.");
    EXPECT_EQ(a.interazione().messaggi[0].pulsanti,
              (QStringList{"Imposta come predefinito", "Salva soltanto", "Annulla"}));
  }
  const QString memorizzato =
      QString::fromUtf8(a.p.valore("select TEMPLATE_BLOB from MODSTTABELLE where MODULOSTAMPA='FAT.RTM'")
                            .toByteArray());
  // The appended word is the mark of a save: it reaches the stored blob for buttons 0 and 1, and
  // must be missing after "Annulla" or when nothing was changed.
  EXPECT_EQ(memorizzato.contains("aggiunta"), c.registrato);
  EXPECT_GE(w->ListaTemplate()->findText("FAT.RTM"), 0);
  const QString tipo = a.p.valore("select MODULOSTAMPA from TIPODOCEM where CODICE='FAT'").toString().trimmed();
  EXPECT_EQ(tipo, "FAT.RTM");  // already the type's template: unchanged either way
  EXPECT_EQ(w->ListaTemplate()->currentText(), "FAT.RTM");
  delete w;
}

// The case's nome becomes part of the test's name, so it may hold only letters, digits and
// underscores and must differ from case to case.
INSTANTIATE_TEST_SUITE_P(
    Casi, Designer,
    ::testing::Values(CasoDesigner{"SenzaModifiche", false, 0, false},
                      CasoDesigner{"Predefinito", true, 0, true},
                      CasoDesigner{"SalvaSoltanto", true, 1, true},
                      CasoDesigner{"Annulla", true, 2, false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ReportDocumento, ImpostaComePredefinitoCambiaIlTemplateDelTipo) {
  a.Template("NUOVO.RTM", Modello);
  a.dispositivi->designer = [](const QString& file) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("<p>cambiato</p>");
  };
  auto* w = new TWAnteprimaStampaSingola_RK(a.dm(), *doc_);
  w->show();
  // The window now shows another template than the type's, which is still FAT.RTM in TIPODOCEM.
  // Only the second answer below may change that row.
  w->ListaTemplate()->setCurrentText("NUOVO.RTM");
  a.interazione().risposte = {PrimoPulsante + 1, PrimoPulsante};  // settings: No; designer: default
  w->findChild<QPushButton*>("BModificaTemplate")->click();
  EXPECT_EQ(a.p.valore("select MODULOSTAMPA from TIPODOCEM where CODICE='FAT'").toString().trimmed(),
            "NUOVO.RTM");
  EXPECT_EQ(w->ListaTemplate()->currentText(), "NUOVO.RTM");
  EXPECT_TRUE(QString::fromUtf8(a.p.valore("select TEMPLATE_BLOB from MODSTTABELLE where "
                                           "MODULOSTAMPA='NUOVO.RTM'")
                                    .toByteArray())
                  .contains("cambiato"));
  delete w;
}

}  // namespace
