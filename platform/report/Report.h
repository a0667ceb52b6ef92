#pragma once
// The suite's report engine, in its first form: report templates of our own (HTML with field
// placeholders {{NOME}}, rendered by QTextDocument) and fixed-pitch text prints, both painted on
// any paged device (a printer, a PDF writer) without a window.
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QPagedPaintDevice;
class QTextDocument;

namespace orv::report {

// Placeholders are {{NOME}} (letters, digits, "_" and "." inside); each is replaced by what
// `valore` gives for NOME. HTML templates get the values escaped.
QStringList Segnaposto(const QString& modello);
QString Riempi(const QString& modello, const std::function<QString(const QString&)>& valore,
               bool html);
// The whole placeholder when the text is nothing else, else empty: a cell that is one field.
QString SoloSegnaposto(const QString& testo);

// The fixed-pitch font of text prints at `punti` points (7 when not positive).
QFont FontFisso(double punti);

// A text print as a document: one paragraph per line, fixed pitch, blanks kept.
std::unique_ptr<QTextDocument> DocumentoTesto(const QStringList& righe, double punti);
std::unique_ptr<QTextDocument> DocumentoHtml(const QString& html);

// A table of the model's rows under a title, as HTML for DocumentoHtml: the columns the model
// shows (captions from its header), hidden ones left out; cells as the model displays them.
QString HtmlTabella(const QAbstractItemModel& modello, const QString& titolo,
                    const QList<int>& colonne = {});

// Paints the lines on the device: each line at the left position that centres `colonne`
// characters, one "MMM" height below the previous; a new page after every `righePerPagina`
// lines (never after the last) and each copy on a new page. False when painting cannot start.
bool DipingiRighe(QPagedPaintDevice& dispositivo, const QStringList& righe, int righePerPagina,
                  int copie = 1, int colonne = 131, double punti = 7);
// A document over the device's pages.
bool DipingiDocumento(QPagedPaintDevice& dispositivo, QTextDocument& documento);

}  // namespace orv::report
