// A document printed through its buffers and a template: the outputs, the PDF kept as the
// document's attachment in a real DOCEXT database, what is left in the temporary folder, the
// title and margins, and a template that cannot be read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextDocument>
#include <QUuid>

#include "documents/attachments/DocSuDB.h"
#include "documents/attachments/ServiziAllegati.h"
#include "documents/output/BufferStampa.h"
#include "documents/output/StampaDocumenti.h"
#include "platform/ConnessioneFb.h"
#include "tests/support/ServerSmtp.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv::test;
using orv::RichiestaStampaDocumento;

// The windows' device as the print settings windows give it: what it was asked is kept.
class DispositivoDiProva : public orv::IDispositiviStampa {
 public:
  QStringList anteprime, stampe, titoli;  // titoli: the title each rendered document carries
  // "Ufficio" is also the name the tests pass as output when they want a real printer.
  QStringList Stampanti() override { return {"Ufficio"}; }
  void Anteprima(QTextDocument& d, const QString& titolo) override {
    anteprime << titolo + u':' + d.toPlainText();
    titoli << d.metaInformation(QTextDocument::DocumentTitle);
  }
  // Printer and number of copies are kept as one text, "Ufficiox2" for two copies on "Ufficio".
  bool Stampa(QTextDocument& d, const QString& stampante, int copie, QString&) override {
    stampe << stampante + u'x' + QString::number(copie);
    titoli << d.metaInformation(QTextDocument::DocumentTitle);
    return true;
  }
  bool Designer(const QString&) override { return false; }
};

// Captures the warnings of the print's logging category.
QStringList* avvisi = nullptr;
// Qt takes a plain function pointer as message handler, so the target list has to be a global. The
// category is wrapped in a QByteArray to compare its characters, not its address. While this
// handler is installed, other messages are dropped.
void Raccogli(QtMsgType tipo, const QMessageLogContext& c, const QString& testo) {
  if (avvisi && tipo == QtWarningMsg && QByteArray(c.category) == "orv.documenti.stampa")
    *avvisi << testo;
}

class StampaSuDocExt : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    orv::DestinazioneDb d;
    d.percorso = QDir(a.cartella()).filePath("DOCEXT.FDB");
    d.utente = "SYSDBA";
    d.password = "masterkey";
    // The test folder has no attachment database yet, so the connection creates it.
    d.creaDatabase = true;
    ASSERT_TRUE(orv::ApriConnessione(a.dm().ConneDocExt, d).ok);
    // The print keeps its PDF through the data module's store, as the program registers it.
    orv::RegistraServiziAllegati(a.dm());
    auto disp = std::make_unique<DispositivoDiProva>();
    // The raw pointer is taken before ownership moves to the data module. It must not be used
    // after a test registers something else in place of this device.
    dispositivo = disp.get();
    a.dm().registra<orv::IDispositiviStampa>(std::move(disp));
    a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, SUFFISSO, DATAEMISS, RAGSOC1) "
             "values (50, 'FAT', 12, '/A', DATE '2024-03-05', 'Rossi Impianti')");
    for (int r = 1; r <= 3; ++r)
      a.Esegui("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, DESCRIZIONE, QTA, PREZZO, TOTPARZ) "
               "values (?, 50, ?, ?, 1, 10, 10)",
               {r, r * 10, QStringLiteral("Riga numero %1").arg(r)});
    modello = QDir(a.cartella()).filePath("FAT.rtm");
    ASSERT_TRUE(orv::ScriviTemplatePredefinito(modello));
  }
  // Runs the whole path: load document 50, fill its print buffers with the default options, then
  // print. Since it loads again at each call, database changes made by a test before the call are
  // seen. An empty file name means the default template written in SetUp.
  orv::EsitoStampaDocumento Stampa(const QString& uscita, const QString& file = QString(),
                                   const orv::DataSet* parametri = nullptr) {
    EXPECT_TRUE(a.doc().CaricaDocumento(50));
    orv::PreparaStampaDocumento(a.doc(), a.db(), {});
    RichiestaStampaDocumento r;
    r.D_Conf = parametri;
    // With this off, the e-mail test's message goes to the SMTP server named in the parameters.
    r.try_mapi_before = false;
    r.DestinatariMail = "cliente@example.com";
    // This field carries either an output keyword, such as "PDF", "Anteprima" or "EMail", or the
    // name of a printer.
    r.stampante = uscita;
    r.copie = 2;
    r.template_stampa = file.isEmpty() ? modello : file;
    return orv::EseguiStampaDocumento(a.dm(), a.doc(), r);
  }
  // Lists name, version and owning document in order of ID, so versions appear as they were
  // stored. A failed query, as when the table does not exist yet, gives an empty list, so tests
  // that expect no attachment also pass before the store is set up.
  QList<QStringList> Allegati() {
    QList<QStringList> righe;
    QSqlQuery q(a.dm().ConneDocExt);
    if (!q.exec("select NOME_ORIGINALE, VER, PROPRIETARIO from DOCUMENTI order by ID")) return righe;
    while (q.next())
      righe << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return righe;
  }
  // The content is stored compressed in DOCS under its hash, so it is unpacked to a file and read
  // from there. Any failure returns an empty array, which the caller's check for "%PDF" then
  // catches.
  QByteArray ContenutoAllegato(const QString& hash) {
    QSqlQuery q(a.dm().ConneDocExt);
    q.prepare("select DOCUMENTO from DOCS where HASH_PK = ?");
    q.addBindValue(hash);
    if (!q.exec() || !q.next()) return {};
    const QString file = QDir(a.cartella()).filePath("letto.pdf");
    if (!orv::DecomprimiInFile(q.value(0).toByteArray(), file)) return {};
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // PDFs left in the Temp folder under the data module's local temporary folder. A print that
  // stores its file must leave this empty.
  QStringList FileTemporanei() {
    return QDir(QDir(a.dm().Cartella_Temporanea_Locale).filePath("Temp"))
        .entryList({"*.pdf"}, QDir::Files);
  }

  DispositivoDiProva* dispositivo = nullptr;
  QString modello;
};

TEST_F(StampaSuDocExt, IlPdfRestaComeAllegatoInVersioni) {
  const orv::EsitoStampaDocumento prima = Stampa("PDF");
  ASSERT_TRUE(prima.memorizzato) << prima.errore.toStdString();
  // The slash of "12/A" cannot stand in a file name and becomes a dash, and the date is written as
  // year, month and day.
  EXPECT_TRUE(prima.pdf.endsWith("/Temp/FATTURA_12-A_20240305.pdf")) << prima.pdf.toStdString();
  // Printing the same document again must add version 2.0 beside 1.0, not replace it.
  ASSERT_TRUE(Stampa("PDF").memorizzato);
  EXPECT_EQ(Allegati(), (QList<QStringList>{{"FATTURA_12-A_20240305.pdf", "1.0", "50"},
                                            {"FATTURA_12-A_20240305.pdf", "2.0", "50"}}));
  EXPECT_TRUE(FileTemporanei().isEmpty());
  // The temporary file is already gone, so the content is read back from the store through the
  // hash of the first version.
  const QByteArray pdf = ContenutoAllegato(prima.allegato.HASH_FK);
  ASSERT_TRUE(pdf.startsWith("%PDF")) << pdf.left(20).toStdString();
  // A4 in points.
  EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595")) << "A4";
  EXPECT_TRUE(a.interazione().messaggi.isEmpty()) << a.interazione().testi().join('\n').toStdString();
}

TEST_F(StampaSuDocExt, LAnteprimaNonMemorizzaNulla) {
  const orv::EsitoStampaDocumento e = Stampa("Anteprima");
  EXPECT_FALSE(e.memorizzato);
  ASSERT_EQ(dispositivo->anteprime.size(), 1);
  // The title on screen keeps the slash that the file name has to replace.
  EXPECT_TRUE(dispositivo->anteprime.first().startsWith("FATTURA_12/A:"))
      << dispositivo->anteprime.first().toStdString();
  EXPECT_TRUE(dispositivo->anteprime.first().contains("Riga numero 3"));
  EXPECT_TRUE(Allegati().isEmpty());
  EXPECT_TRUE(FileTemporanei().isEmpty());
}

TEST_F(StampaSuDocExt, UnaStampanteConNomeFaAncheIlPdf) {
  const orv::EsitoStampaDocumento e = Stampa("Ufficio");
  EXPECT_TRUE(e.memorizzato);
  // One call with a count of two, not two calls of one copy.
  EXPECT_EQ(dispositivo->stampe, QStringList{"Ufficiox2"});
  EXPECT_EQ(Allegati().size(), 1);
  EXPECT_TRUE(FileTemporanei().isEmpty());
}

TEST_F(StampaSuDocExt, LEmailPortaIlPdfEloLasciaAlDocumento) {
  // The server picks its port at run time, so the parameters below ask it for the number.
  ServerSmtp server(ServerSmtp::Chiaro);
  orv::MemTable parametri;
  const QList<std::pair<const char*, QString>> valori = {
      {"RAGSOC", "Impianti Rossi"}, {"EMAILINVIO", "ufficio@rossi.example"},
      {"HOSTSMTP", "127.0.0.1"},    {"PORTASMTP", QString::number(server.porta())},
      {"USERINVIO", "mittente"},    {"PWDINVIO", "segreta"},
      {"SSL", "N"},                 {"SICUREZZASMTP", ""},
      {"MSGINVIO", "In allegato <DOCUMENTO>."}};
  // The fields must all exist before the table is opened; the values are then set between Append
  // and Post, which makes them one record.
  for (const auto& [campo, valore] : valori)
    parametri.AggiungiCampo(QString::fromLatin1(campo), orv::TipoDato::Testo, 250);
  ASSERT_TRUE(parametri.Open() && parametri.Append());
  for (const auto& [campo, valore] : valori) parametri.SetValue(QString::fromLatin1(campo), valore);
  ASSERT_TRUE(parametri.Post());
  const orv::EsitoStampaDocumento e = Stampa("EMail", QString(), &parametri);
  // Asserted first, because the next line reads message 1.
  ASSERT_EQ(server.ricevuti(), 1) << a.interazione().testi().join('\n').toStdString();
  const QByteArray m = server.messaggio(1);
  EXPECT_TRUE(m.contains("filename=\"FATTURA_12-A_20240305.pdf\"")) << m.left(600).toStdString();
  EXPECT_TRUE(m.contains("Content-Type: application/pdf"));
  EXPECT_TRUE(e.memorizzato);
  EXPECT_EQ(Allegati().size(), 1);
  EXPECT_TRUE(FileTemporanei().isEmpty());
}

// A template that cannot be read is told and nothing leaves, whatever the output: an empty page
// would still be filed as the document's copy.
class TemplateMancante : public StampaSuDocExt, public ::testing::WithParamInterface<const char*> {
};

TEST_P(TemplateMancante, LoDiceENonStampaNulla) {
  const QString manca = QDir(a.cartella()).filePath("NONCE.rtm");
  const orv::EsitoStampaDocumento e = Stampa(GetParam(), manca);
  // The carriage return is part of the message. The same text must reach the user and the returned
  // outcome.
  const QString messaggio = "Template di stampa non trovato.\rNome del file: \"" + manca + "\"";
  EXPECT_EQ(a.interazione().testi(), QStringList{messaggio});
  EXPECT_EQ(e.errore, messaggio);
  EXPECT_TRUE(e.pdf.isEmpty());
  EXPECT_FALSE(e.memorizzato);
  EXPECT_TRUE(dispositivo->anteprime.isEmpty());
  EXPECT_TRUE(dispositivo->stampe.isEmpty());
  EXPECT_TRUE(Allegati().isEmpty());
  EXPECT_TRUE(FileTemporanei().isEmpty());
}

// The parameter itself becomes the test's suffix, so a new value may hold only letters and digits,
// as GoogleTest requires of names.
INSTANTIATE_TEST_SUITE_P(Uscite, TemplateMancante, ::testing::Values("Anteprima", "PDF", "Ufficio"),
                         [](const auto& i) { return std::string(i.param); });

// What is rendered carries the document's title, and the PDF its margins of 6.35 mm (18 points):
// the text starts within a few points of that, not 15 mm (43 points) in.
TEST_F(StampaSuDocExt, TitoloEMarginiDelDocumento) {
  Stampa("Ufficio");
  Stampa("Anteprima");
  // The printed and the previewed document carry the same title, in the order of the two calls.
  EXPECT_EQ(dispositivo->titoli, (QStringList{"FATTURA_12/A", "FATTURA_12/A"}));

  a.dm().registra<orv::IDispositiviStampa>(nullptr);  // the preview is then the PDF itself, kept and shown
  const orv::EsitoStampaDocumento e = Stampa("Anteprima");
  ASSERT_FALSE(e.pdf.isEmpty()) << e.errore.toStdString();
  QProcess info;
  // pdfinfo here and pdftotext below are external programs that must be on the path; if one cannot
  // start, its wait returns false and the test stops.
  info.start("pdfinfo", {e.pdf});
  ASSERT_TRUE(info.waitForFinished(30000));
  // The title inside the PDF has the date added with its slashes, unlike the one given to the
  // device.
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                  .contains(QRegularExpression("Title: +FATTURA_12/A_05/03/2024\n")));
  QProcess parole;
  parole.start("pdftotext", {"-bbox", e.pdf, "-"});
  ASSERT_TRUE(parole.waitForFinished(30000));
  const QString html = QString::fromUtf8(parole.readAllStandardOutput());
  // Looks for the leftmost word on the page. The huge start value stays if no word is found, and
  // then the upper bound below fails instead of passing on an empty page.
  double sinistra = 1e9;
  for (const auto& m : QRegularExpression("<word xMin=\"([0-9.]+)\"").globalMatch(html))
    sinistra = std::min(sinistra, m.captured(1).toDouble());
  EXPECT_GT(sinistra, 17.0);
  EXPECT_LT(sinistra, 25.0);
}

TEST_F(StampaSuDocExt, LeLettereAccentateLascianoIlNome) {
  // Done before the print, whose load then picks up the new description.
  a.Esegui("update TIPODOCEM set DESCRIZIONE = ? where CODICE = 'FAT'",
           {QString::fromUtf8("FATTURA ACCOMPAGNATÒRIA")});
  const orv::EsitoStampaDocumento e = Stampa("PDF");
  ASSERT_TRUE(e.memorizzato);
  // Both the blank and the accented letter are dropped, not replaced: "ACCOMPAGNATÒRIA" becomes
  // "ACCOMPAGNATRIA".
  EXPECT_EQ(e.allegato.NOME_ORIGINALE, "FATTURAACCOMPAGNATRIA_12-A_20240305.pdf");
}

TEST_F(StampaSuDocExt, UnaMemorizzazioneFallitaSiRegistraENonLasciaIlPdf) {
  // The store is ready, but no content can enter it.
  {
    // Setting up the store first creates the DOCS table that the next statement alters; the block
    // ends the store object's life before the print.
    orv::DocSuDB store(a.dm().ConneDocExt, "DOCUMENTI", a.dm().Cartella_Temporanea_Locale);
    ASSERT_TRUE(store.InitFrameDocSuDBSilenzioso());
  }
  QSqlQuery q(a.dm().ConneDocExt);
  // The constraint accepts no hash but "x", so inserting the content of any real PDF fails in the
  // database.
  ASSERT_TRUE(q.exec("alter table DOCS add constraint CHK_NESSUNO check (HASH_PK = 'x')"));
  QStringList raccolti;
  // The list is set before the handler goes in and cleared after it comes out. Since it is local
  // to this test, the pointer must not outlive it.
  avvisi = &raccolti;
  const QtMessageHandler prima = qInstallMessageHandler(Raccogli);
  const orv::EsitoStampaDocumento e = Stampa("PDF");
  qInstallMessageHandler(prima);
  avvisi = nullptr;
  EXPECT_FALSE(e.memorizzato);
  // The failure is returned to the caller and logged, but shown in no message to the user.
  EXPECT_FALSE(e.errore.isEmpty());
  ASSERT_EQ(raccolti.size(), 1);
  EXPECT_TRUE(raccolti.first().startsWith("PDF del documento 50 non memorizzato negli allegati:"))
      << raccolti.first().toStdString();
  // Silent for the user, and nothing half-stored.
  EXPECT_TRUE(a.interazione().messaggi.isEmpty());
  EXPECT_TRUE(Allegati().isEmpty());
  EXPECT_TRUE(FileTemporanei().isEmpty());
}

}  // namespace
