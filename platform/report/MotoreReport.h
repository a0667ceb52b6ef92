#pragma once
// The one report engine of the suite: fills a template (ModelloReport) with a head record and
// the rows of a detail, and renders the result with QTextDocument to a printer's paint device
// or to PDF. The preview and the print dialog belong to the windows.
#include <QString>
#include <memory>

#include "platform/report/ModelloReport.h"

class QPagedPaintDevice;
class QTextDocument;

namespace orv {

class MotoreReport {
 public:
  explicit MotoreReport(ModelloReport modello) : modello_(std::move(modello)) {}

  // The filled HTML: the head band and the foot with the head's current record, the band once
  // per visible detail row in order. Either dataset may be null (its fields print nothing);
  // no cursor moves.
  QString Componi(const DataSet* testa, const DataSet* dettaglio) const;
  std::unique_ptr<QTextDocument> Documento(const DataSet* testa, const DataSet* dettaglio) const;

  const ModelloReport& modello() const { return modello_; }

 private:
  ModelloReport modello_;
};

// Lays the document out on the device's pages and paints them; the number of pages.
int StampaReport(QTextDocument& documento, QPagedPaintDevice& dispositivo);

// Writes the document as a PDF of A4 pages whose author is `autore` (the company name) and
// whose title is `titolo`, with all four margins of `margineMm` millimetres. The file is
// replaced only once the new one is complete. False, with the reason, when it cannot be written.
bool ScriviPdfReport(QTextDocument& documento, const QString& file, const QString& autore,
                     const QString& titolo, int* pagine = nullptr, QString* errore = nullptr,
                     double margineMm = 15.0);

// Where a print with no printer goes: Report.pdf in the user's documents folder.
QString FileReportPredefinito();

}  // namespace orv
