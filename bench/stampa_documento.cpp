// A stored document of 500 rows (items with EAN-13 codes, lots, delivery dates) loaded into the
// document data module; its print buffers prepared, then its PDF written with the shipped
// template (A4, 6.35 mm margins). Targets: buffers under 100 ms, PDF under 3 s. The best of
// three rounds of each is reported.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "bench/DatabaseBench.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/output/BufferStampa.h"
#include "documents/output/StampaDocumenti.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/report/MotoreReport.h"
#include "schema/defaults/RecordPredefiniti.h"

// Writes one invoice straight into the tables through a temporary connection, then opens the same
// database through the data module and loads the invoice by its id. Each round fills the print
// buffers from the loaded document and passes them to the report engine, which lays out the PDF.
// The two stages are timed apart, and the printed figures are each stage's shortest round. Times
// beyond the targets do not change the exit code: 2 stands for a failed setup, 1 for incomplete
// buffers or an unwritten PDF.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  const int righe = orv::bench::Dimensione(500, 20);
  const QString archivio = dir.filePath("OVRK.FDB");
  if (!orv::bench::creaDatabase(archivio)) return 2;
  orv::bench::controlloTracciati(archivio, dir.path());
  {
    QSqlDatabase db = orv::bench::apriDatabase(archivio, "bench_stampa");
    if (!db.isOpen() || !orv::DoRecordPredefiniti(db)) return 2;
    // One transaction for all the inserts, so that the rows are not committed one at a time.
    db.transaction();
    QSqlQuery q(db);
    // The tax figures agree with each other: 22% of 1000 is 220. The rows below refer to this
    // header through RIFTESTA 1.
    q.exec("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, NUMERAZIONE, DATAEMISS, CODIVA1, "
           "IMPO1, ALIVA1, IVA1, RAGSOC1) values (1, 'FAT', 1, '1', DATE '2024-03-05', '022', "
           "1000, 22, 220, 'Rossi Impianti')");
    // Eight fixed digits and the number padded to five make the 13 of an EAN-13 code: item 7 gets
    // 8001234500007.
    for (int i = 1; i <= 50; ++i)
      q.exec(QStringLiteral("insert into ARTICOLI (PROGRESSIVO, CODART, CODICEEAN13) values "
                            "(%1, 'B%1', '80012345%2')")
                 .arg(i)
                 .arg(i, 5, 10, QLatin1Char('0')));
    q.prepare("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, ARTICOLO, DESCRIZIONE, UM, QTA, "
              "PREZZO, PREZZONETTO, TOTPARZ, CODIVAART, LOTTO, DATACONSEGNA) values "
              "(?, 1, ?, ?, ?, 'PZ', ?, ?, ?, ?, '022', ?, ?)");
    for (int i = 1; i <= righe; ++i) {
      // In the order of the ten placeholders; RIFTESTA, UM and CODIVAART are fixed in the
      // statement. Row 1 has quantity 2 at 3.5, so TOTPARZ is 7. Items go round the 50 inserted
      // above: row 49 takes item 50, row 50 item 1.
      const QVariantList v = {i, i * 10, i % 50 + 1, QStringLiteral("Articolo numero %1").arg(i),
                              1 + i % 7, 2.5 + i, 2.5 + i, (1 + i % 7) * (2.5 + i),
                              QStringLiteral("L%1").arg(i), QDate(2024, 1 + i % 12, 1)};
      for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
      if (!q.exec()) return 2;
    }
    db.commit();
    db.close();
  }
  // Qt wants no query or connection object alive when a connection is removed; the block above has
  // ended the life of both.
  QSqlDatabase::removeDatabase("bench_stampa");

  orv::TDM_RK dm(nullptr, dir.path(), dir.filePath("utente"));
  dm.setInterazione(&silenziosa);
  dm.Connessione.setDatabaseName(archivio);
  dm.Connessione.setUserName("SYSDBA");
  dm.Connessione.setPassword("masterkey");
  dm.Connessione.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
  if (!dm.Connessione.open()) return 2;
  orv::TDMDocumento_RK doc(dm);
  if (!doc.CaricaDocumento(1)) return 2;
  const QString modello = dir.filePath("FAT.rtm");
  if (!orv::ScriviTemplatePredefinito(modello)) return 2;
  // The template is parsed once, outside the timings. Each round builds its engine from this copy.
  const std::optional<orv::ModelloReport> m = orv::ModelloReport::DaFile(modello);
  if (!m) return 2;

  double buffer = 1e9, pdf = 1e9;
  // Set by the PDF writer in each round; the last one's value is printed.
  int pagine = 0;
  for (int giro = 0; giro < 3; ++giro) {
    QElapsedTimer t;
    t.start();
    orv::OpzioniStampaDocumento o;
    o.nserie = true;
    orv::PreparaStampaDocumento(doc, dm.Connessione, o);
    buffer = std::min(buffer, t.nsecsElapsed() / 1e6);
    // The same document is prepared three times, so this also holds the preparation to replacing
    // the previous round's rows and not adding to them.
    if (doc.Tabella("TStampaD")->RecordCount() != righe) {
      std::printf("buffers incomplete\n");
      return 1;
    }
    // Restarted so that the PDF's time leaves out the buffers but takes in the engine's
    // construction and the layout.
    t.restart();
    const orv::MotoreReport motore(*m);
    const auto documento = motore.Documento(doc.Tabella("TStampaT"), doc.Tabella("TStampaD"));
    QString errore;
    if (!orv::ScriviPdfReport(*documento, dir.filePath("doc.pdf"), "Bench", "FATTURA_1", &pagine,
                              &errore, orv::MargineDocumentoMm)) {
      std::printf("PDF not written: %s\n", qPrintable(errore));
      return 1;
    }
    pdf = std::min(pdf, t.nsecsElapsed() / 1e6);
  }
  std::printf("rows: %d, pages: %d\n", righe, pagine);
  std::printf("buffers: %.1f ms (target < 100 ms)\n", buffer);
  std::printf("PDF:     %.1f ms (target < 3000 ms)\n", pdf);
  return 0;
}
