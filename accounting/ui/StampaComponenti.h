#pragma once
// A visual component printed as it is shown: a grid's visible columns and rows as a table under
// the title, any other window as its picture scaled to the page, in a maximised print preview.
#include <QString>
#include <memory>

class QTextDocument;
class QWidget;

namespace orv::contabilita {

// The document StampaComponenti previews; none for a component that is not a grid.
std::unique_ptr<QTextDocument> DocumentoComponente(QWidget* componente, const QString& titolo);

// Errors of the preview are not reported: a print that cannot be shown simply is not.
void StampaComponenti(QWidget* componente, const QString& titolo);

}  // namespace orv::contabilita
