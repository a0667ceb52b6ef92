/*
 * Fills a template from two datasets and renders the resulting HTML on paged devices. Componi
 * builds the text, Documento wraps it in a QTextDocument, and StampaReport paginates and paints
 * that document. ScriviPdfReport runs the same painting against a PDF writer, so paper and PDF
 * share one layout path. Field values are escaped on their way in, while the template's own HTML
 * passes unchanged.
 */
#include "platform/report/MotoreReport.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>

#include "platform/Percorsi.h"

namespace orv {
namespace {

QString html(const QString& testo) {
  // Escaping comes first, or the <br/> tags added below would be printed as text. The "\r\n" pairs
  // are then reduced before the single "\r", so that each gives one break and not two.
  QString e = testo.toHtmlEscaped();
  // Texts of the old program break their lines with "\r" alone, as a memo typed there does.
  e.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  e.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  e.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
  return e;
}

QString testoCampo(const DataSet& ds, int campo, const QVariant& valore) {
  const CampoDataSet& c = ds.Field(campo);
  return TestoValoreReport(valore, c.Tipo, c.Decimali);
}

// The head's value of a field: its current record, nothing when it has none.
QString dallaTesta(const DataSet* testa, const QString& nome) {
  // An empty dataset has no current record to read, so this must precede Value().
  if (!testa || !testa->Active() || testa->IsEmpty()) return {};
  const int c = testa->FindField(nome);
  return c < 0 ? QString() : html(testoCampo(*testa, c, testa->Value(c)));
}

QString xmp(const QString& autore, const QString& titolo) {
  // Both texts go inside XML, where a bare & or < would break the metadata. They are passed to a
  // single arg() call, which replaces all places at once, so a "%1" within a title stays literal.
  const QString a = autore.toHtmlEscaped(), t = titolo.toHtmlEscaped();
  return QStringLiteral(
             "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
             "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
             "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
             "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
             "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
             "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%2</rdf:li></rdf:Alt></dc:title>"
             "<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>"
             "<xmp:CreatorTool>%1</xmp:CreatorTool>"
             "<pdf:Producer>Orvilant</pdf:Producer>"
             "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
      .arg(a, t);
}

}  // namespace

QString MotoreReport::Componi(const DataSet* testa, const DataSet* dettaglio) const {
  const auto perTesta = [testa](const QString& nome) { return dallaTesta(testa, nome); };
  QString out = SostituisciSegnaposti(modello_.BandaTesta, perTesta);
  // Without an open detail the band is left out altogether, and its marks with it.
  if (modello_.ConDettaglio && dettaglio && dettaglio->Active()) {
    const int righe = dettaglio->RecordCount();
    for (int r = 0; r < righe; ++r) {
      out += SostituisciSegnaposti(modello_.BandaDettaglio, [&](const QString& nome) {
        const int c = dettaglio->FindField(nome);
        // A name the detail lacks falls back to the head, so a row can repeat, for example, a
        // field of the head record.
        if (c < 0) return dallaTesta(testa, nome);
        // Reads by row number, which leaves the dataset's current record where it is.
        return html(testoCampo(*dettaglio, c, dettaglio->ValoreRiga(r, c)));
      });
    }
  }
  out += SostituisciSegnaposti(modello_.BandaPiede, perTesta);
  return out;
}

std::unique_ptr<QTextDocument> MotoreReport::Documento(const DataSet* testa,
                                                       const DataSet* dettaglio) const {
  auto doc = std::make_unique<QTextDocument>();
  doc->setHtml(Componi(testa, dettaglio));
  return doc;
}

int StampaReport(QTextDocument& documento, QPagedPaintDevice& dispositivo) {
  // The document takes the device's printable page, so its page count is the printed one.
  documento.documentLayout()->setPaintDevice(&dispositivo);
  const QRect area = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX());
  // Set explicitly because a document without a page size counts as a single page, whatever is
  // printed.
  documento.setPageSize(QSizeF(area.size()));
  documento.print(&dispositivo);
  return documento.pageCount();
}

bool ScriviPdfReport(QTextDocument& documento, const QString& file, const QString& autore,
                     const QString& titolo, int* pagine, QString* errore, double margineMm) {
  const QString cartella = QFileInfo(file).absolutePath();
  if (!assicuraCartella(cartella)) {
    if (errore) *errore = QStringLiteral("Impossibile creare la cartella ") + cartella;
    return false;
  }
  // QSaveFile writes to a temporary file and puts it in place at commit(); a return before that
  // leaves an existing file as it was.
  QSaveFile uscita(file);
  if (!uscita.open(QIODevice::WriteOnly)) {
    if (errore) *errore = uscita.errorString();
    return false;
  }
  int n = 0;
  {
    // The block destroys the writer before commit(), which closes the device it writes to.
    QPdfWriter pdf(&uscita);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(margineMm, margineMm, margineMm, margineMm),
                       QPageLayout::Millimeter);
    // StampaReport converts the page to pixels with this resolution, so it has to be set before:
    // with 15 mm margins the 180 mm of usable width become about 2126 pixels.
    pdf.setResolution(300);
    pdf.setTitle(titolo);
    pdf.setCreator(autore);
    pdf.setDocumentXmpMetadata(xmp(autore, titolo).toUtf8());
    n = StampaReport(documento, pdf);
  }
  if (!uscita.commit()) {
    if (errore) *errore = uscita.errorString();
    return false;
  }
  // The count is handed over only once the file is in place.
  if (pagine) *pagine = n;
  return true;
}

QString FileReportPredefinito() {
  QString cartella = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Some systems report no documents folder; the home folder stands in.
  if (cartella.isEmpty()) cartella = QDir::homePath();
  return QDir(cartella).filePath(QStringLiteral("Report.pdf"));
}

}  // namespace orv
