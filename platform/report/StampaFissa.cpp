/*
 * Prints fixed-pitch text on a paged device and turns an item model into an HTML table; the two
 * jobs do not depend on each other. The painter takes its font from FontFisso and measures it
 * against the target device, so positions are in that device's own units.
 */
#include "platform/report/StampaFissa.h"

#include <QAbstractItemModel>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace orv {

QFont FontFisso(double punti) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPointSizeF(punti > 0 ? punti : 7);
  return f;
}

QString HtmlTabella(const QAbstractItemModel& modello, const QString& titolo,
                   const QList<int>& colonne) {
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
  const QFontMetricsF fm(font, &dispositivo);
  const double larghezzaPagina = p.viewport().width();
  // With a page 1000 units wide and `colonne` characters measuring 900, lines start at 50; a block
  // wider than the page starts at 0, not off the sheet.
  const double sinistra = std::max(0.0, (larghezzaPagina - fm.horizontalAdvance(QString(colonne, 'M'))) / 2);
  const double passo = fm.boundingRect(QStringLiteral("MMM")).height();
  const int perPagina = std::max(1, righePerPagina);
  bool primaPagina = true;
  for (int c = 0; c < std::max(1, copie); ++c) {
    // Painting begins on a page already, so the first copy must not ask for one.
    if (!primaPagina) dispositivo.newPage();
    double y = fm.ascent();
    for (int i = 0; i < righe.size(); ++i) {
      // With 3 lines per page and 6 lines, the break comes only before index 3; index 6 does not
      // exist, so no blank page follows.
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

}  // namespace orv
