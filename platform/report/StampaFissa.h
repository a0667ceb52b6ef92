#pragma once
// Fixed-pitch text prints of the report engine, painted on any paged device (a printer, a PDF
// writer) without a window, and a model's rows as an HTML table for the template renderer.
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QPagedPaintDevice;

namespace orv {

// The fixed-pitch font of text prints at `punti` points (7 when not positive).
QFont FontFisso(double punti);

// A table of the model's rows under a title, as HTML for a QTextDocument: the given columns in
// that order (all when none), captions from its header; cells as the model displays them.
QString HtmlTabella(const QAbstractItemModel& modello, const QString& titolo,
                    const QList<int>& colonne = {});

// Paints the lines on the device: each line at the left position that centres `colonne`
// characters, one "MMM" height below the previous; a new page after every `righePerPagina`
// lines (never after the last) and each copy on a new page. False when painting cannot start.
bool DipingiRighe(QPagedPaintDevice& dispositivo, const QStringList& righe, int righePerPagina,
                  int copie = 1, int colonne = 131, double punti = 7);

}  // namespace orv
