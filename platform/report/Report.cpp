/*
 * Fills marked text, builds documents from plain lines, HTML or a table model, and paints lines or
 * documents onto a paged device. The mark functions share one pattern, so they agree on what a
 * mark is. The two painting functions open their own QPainter on the device and start new pages
 * themselves, so the caller must not have another painter active on it.
 */
#include "platform/report/Report.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace orv::report {

namespace {

const QRegularExpression& segno() {
  // Names hold letters, digits, underscores and dots, with blanks allowed around them. Something
  // like "{{A B}}" does not match and stays as plain text.
  static const QRegularExpression r(QStringLiteral("\\{\\{\\s*([A-Za-z0-9_.]+)\\s*\\}\\}"));
  return r;
}

}  // namespace

// Names come in order of appearance, and one used twice is listed twice.
QStringList Segnaposto(const QString& modello) {
  QStringList nomi;
  auto it = segno().globalMatch(modello);
  while (it.hasNext()) nomi << it.next().captured(1);
  return nomi;
}

// With `html` set, only the inserted values are escaped; the template's markup is kept. A null
// `valore` replaces each mark with nothing.
QString Riempi(const QString& modello, const std::function<QString(const QString&)>& valore,
               bool html) {
  QString uscita;
  qsizetype da = 0;
  auto it = segno().globalMatch(modello);
  while (it.hasNext()) {
    const auto m = it.next();
    uscita += modello.mid(da, m.capturedStart() - da);
    const QString v = valore ? valore(m.captured(1)) : QString();
    uscita += html ? v.toHtmlEscaped() : v;
    da = m.capturedEnd();
  }
  uscita += modello.mid(da);
  return uscita;
}

QString SoloSegnaposto(const QString& testo) {
  const auto m = segno().match(testo.trimmed());
  // The match must span the whole trimmed text: " {{ A }} " gives "A", while "{{A}}{{B}}" matches
  // 5 characters of 10 and gives an empty string.
  return m.hasMatch() && m.capturedLength() == testo.trimmed().size() ? m.captured(1) : QString();
}

QFont FontFisso(double punti) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  // Qt requires a point size above zero, so other values become 7.
  f.setPointSizeF(punti > 0 ? punti : 7);
  return f;
}

std::unique_ptr<QTextDocument> DocumentoTesto(const QStringList& righe, double punti) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setDefaultFont(FontFisso(punti));
  doc->setDocumentMargin(4);
  // Plain text keeps blanks and line breaks as they are.
  doc->setPlainText(righe.join('\n'));
  return doc;
}

std::unique_ptr<QTextDocument> DocumentoHtml(const QString& html) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setHtml(html);
  return doc;
}

QString HtmlTabella(const QAbstractItemModel& modello, const QString& titolo,
                   const QList<int>& colonne) {
  // An empty list means all columns; otherwise the given order is the printed one.
  QList<int> scelte = colonne;
  if (scelte.isEmpty())
    for (int c = 0; c < modello.columnCount(); ++c) scelte << c;
  QString html = "<html><body><h3>" + titolo.toHtmlEscaped() +
                 "</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><tr>";
  for (int c : scelte)
    html += "<th>" + modello.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toHtmlEscaped() + "</th>";
  html += "</tr>";
  for (int r = 0; r < modello.rowCount(); ++r) {
    html += "<tr>";
    for (int c : scelte)
      html += "<td>" + modello.index(r, c).data(Qt::DisplayRole).toString().toHtmlEscaped() + "</td>";
    html += "</tr>";
  }
  return html + "</table></body></html>";
}

bool DipingiRighe(QPagedPaintDevice& dispositivo, const QStringList& righe, int righePerPagina,
                  int copie, int colonne, double punti) {
  QPainter p;
  if (!p.begin(&dispositivo)) return false;
  const QFont font = FontFisso(punti);
  p.setFont(font);
  // Measured against the device, since the same font has different pixel sizes on screen and on a
  // printer.
  const QFontMetricsF fm(font, &dispositivo);
  const double larghezzaPagina = p.viewport().width();
  // Centres a block as wide as `colonne` characters, not each line, so that text columns stay
  // aligned. A block wider than the page starts at the left edge.
  const double sinistra = std::max(0.0, (larghezzaPagina - fm.horizontalAdvance(QString(colonne, 'M'))) / 2);
  const double passo = fm.boundingRect(QStringLiteral("MMM")).height();
  // At least one, because it is the divisor of the page test below.
  const int perPagina = std::max(1, righePerPagina);
  bool primaPagina = true;
  for (int c = 0; c < std::max(1, copie); ++c) {
    // begin() already provides the first page, so the first copy must not ask for one; each later
    // copy starts on a fresh page.
    if (!primaPagina) dispositivo.newPage();
    // drawText takes the baseline, so the first line sits one ascent down, or its top would be cut
    // off.
    double y = fm.ascent();
    for (int i = 0; i < righe.size(); ++i) {
      // With 60 lines a page, a new page begins before line index 60, then 120.
      if (i > 0 && i % perPagina == 0) {
        dispositivo.newPage();
        y = fm.ascent();
      }
      p.drawText(QPointF(sinistra, y), righe[i]);
      y += passo;
      primaPagina = false;
    }
    primaPagina = false;
  }
  return p.end();
}

bool DipingiDocumento(QPagedPaintDevice& dispositivo, QTextDocument& documento) {
  QPainter p;
  if (!p.begin(&dispositivo)) return false;
  const QSizeF pagina = p.viewport().size();
  documento.setPageSize(pagina);
  // Counted after the page size is set, as that is what divides the document into pages.
  const int pagine = documento.pageCount();
  for (int i = 0; i < pagine; ++i) {
    if (i > 0) dispositivo.newPage();
    p.save();
    // The document is one tall strip, and page i is brought to the top by shifting it up. With a
    // height of 1000, page index 2 moves by -2000 and shows 2000 to 3000. save() and restore()
    // keep the shifts from adding up.
    p.translate(0, -i * pagina.height());
    const QRectF area(0, i * pagina.height(), pagina.width(), pagina.height());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = area;
    documento.documentLayout()->draw(&p, ctx);
    p.restore();
  }
  return p.end();
}

}  // namespace orv::report
