/*
 * Prints in two separate ways. A head and detail dataset goes through the template chooser, which
 * starts on the table's stored default and may end by storing a new one. A grid, tree or picture
 * becomes HTML in a QTextDocument and goes to the windows' preview, with a layout kept in an ini
 * file named after the template. That layout must be loaded before the HTML is built, because
 * title, hidden columns and width are decided in the markup.
 */
#include "masterdata/services/ServiziStampa.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>
#include <QUrl>

#include "core/datamodule/ServiziStampa.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"

namespace orv {
namespace {

const QString kSezione = QStringLiteral("StampaComponente");

// Appends a table row per model row and descends into its children before the next sibling, so the
// flat HTML table keeps the tree's reading order.
void Righe(const QAbstractItemModel& m, const QModelIndex& padre, const QList<int>& colonne,
           int livello, bool albero, QString& html) {
  for (int r = 0; r < m.rowCount(padre); ++r) {
    html += QStringLiteral("<tr>");
    bool prima = true;
    for (int c : colonne) {
      const QModelIndex i = m.index(r, c, padre);
      QString testo = m.data(i, Qt::DisplayRole).toString().toHtmlEscaped();
      // The indent goes on the first visible column, which need not be column 0; at level 2 it is
      // 8 spaces.
      if (prima && albero && livello > 0)
        testo = QString(livello * 4, QChar(0x00A0)) + testo;  // no-break spaces indent
      const QVariant allinea = m.data(i, Qt::TextAlignmentRole);
      const bool destra = allinea.isValid() && (allinea.toInt() & Qt::AlignRight);
      html += destra ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
      html += testo + QStringLiteral("</td>");
      prima = false;
    }
    html += QStringLiteral("</tr>\n");
    // By Qt convention children hang from column 0, so they are found even when that column is
    // hidden.
    const QModelIndex figlio = m.index(r, 0, padre);
    if (albero && m.hasChildren(figlio)) Righe(m, figlio, colonne, livello + 1, albero, html);
  }
}

}  // namespace

// Case and outer blanks do not matter: " xls" gives "XLS", while "pdf" or an empty type gives the
// lower-case "rtm".
QString TipoTemplateStampa(const QString& tipo) {
  const QString t = tipo.trimmed().toUpper();
  return t == QLatin1String("RTM") || t == QLatin1String("RTF") || t == QLatin1String("XLS")
             ? t
             : QStringLiteral("rtm");
}

// A failed query, a missing row and a blank MODULOSTAMPA all end in the fallback, so the caller
// cannot tell a database error from a table without a default.
QString TemplatePredefinitoTabella(TDM_RK& dm, const QString& nomeTabella,
                                   const QString& nomeTemplate) {
  if (!nomeTabella.isEmpty()) {
    QSqlQuery q(dm.Connessione);
    q.setForwardOnly(true);
    if (q.prepare(QStringLiteral("select first 1 MODULOSTAMPA from MODSTTABELLE where TABELLA = ?"))) {
      q.addBindValue(nomeTabella);
      if (q.exec() && q.next()) {
        const QString m = q.value(0).toString().trimmed();
        if (!m.isEmpty()) return m;
      }
    }
  }
  return nomeTemplate;
}

int FinestrinaDiStampa(TDM_RK& dm, ISceltaTemplate& scelta, const DataSet* DTesta,
                       const DataSet* DDettaglio, const QString& WinCaption,
                       const QString& NomeTemplate, const QString& NomeTabella,
                       const QString& Tipo) {
  const QString nome = NomeTemplate.toUpper(), tabella = NomeTabella.toUpper();
  const QString predefinito = TemplatePredefinitoTabella(dm, tabella, nome);
  RichiestaSceltaTemplate r;
  r.DTesta = DTesta;
  r.DDettaglio = DDettaglio;
  r.caption = WinCaption;
  r.template_ = predefinito != nome ? predefinito : nome;
  r.tipo = TipoTemplateStampa(Tipo.toUpper());
  QString file;
  const int esito = scelta.Mostra(r, file);
  // The folder is dropped, so the stored default is a bare file name.
  const QString scelto = QFileInfo(file).fileName();
  // The question is asked when the chooser ended with 1 and the file differs from a known default;
  // otherwise its result goes straight back.
  if (esito != 1 || scelto.isEmpty() || scelto == predefinito || predefinito.isEmpty()) return esito;
  Interazione& ui = dm.interazione();
  if (ui.Messaggio(QStringLiteral("Template di stampa modificato.\rImpostare il corrente come "
                                  "predefinito?"),
                   TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return esito;
  // The table's row by its code, bound: names come from callers and from the user's files.
  QSqlQuery q(dm.Connessione);
  // Firebird updates the row whose TABELLA matches or inserts one, so no earlier lookup is needed.
  if (!q.prepare(QStringLiteral("update or insert into MODSTTABELLE (TABELLA, MODULOSTAMPA) "
                                "values (?, ?) matching (TABELLA)")))
    return esito;
  q.addBindValue(tabella);
  q.addBindValue(scelto);
  if (!q.exec())
    ui.Messaggio(QStringLiteral("Impossibile impostare il template predefinito.\r") +
                     TestoErrore(q.lastError()),
                 TMErrore, QStringLiteral("Ok"));
  return esito;
}

// "A/B" gives "A_B.res" and an empty name "_.res"; names that differ just in the kind of slash
// share one file.
QString FileLayoutComponente(const QString& cartellaGriglie, const QString& nomeTemplate) {
  // The title names a file of the folder, never a path.
  QString nome = nomeTemplate;
  nome.replace(u'/', u'_').replace(u'\\', u'_');
  if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String("..")) nome = u'_';
  return QDir(cartellaGriglie).filePath(nome + QStringLiteral(".res"));
}

// On false the layout is untouched, which lets the caller fill it with defaults first. A missing
// AdattaPagina counts as "S" and a missing Orizzontale as "N"; a value other than "S" reads as
// false.
bool CaricaLayoutComponente(const QString& file, LayoutComponente& layout) {
  IniFile ini(file);
  if (!ini.carica()) return false;
  layout.titolo = ini.valore(kSezione, QStringLiteral("Titolo"), layout.titolo);
  layout.adattaPagina = ini.valore(kSezione, QStringLiteral("AdattaPagina"), "S") == QLatin1String("S");
  layout.orizzontale = ini.valore(kSezione, QStringLiteral("Orizzontale"), "N") == QLatin1String("S");
  // Empty parts are skipped because splitting an empty value would otherwise give one empty name,
  // and HtmlComponente would then hide columns with a blank header.
  layout.colonneNascoste =
      ini.valore(kSezione, QStringLiteral("ColonneNascoste"), QString()).split(u';', Qt::SkipEmptyParts);
  return true;
}

bool SalvaLayoutComponente(const QString& file, const LayoutComponente& layout) {
  if (!assicuraCartella(QFileInfo(file).absolutePath())) return false;
  IniFile ini(file);
  // The result is ignored: on the first save of a title there is no file to load yet.
  ini.carica();
  ini.impostaValore(kSezione, QStringLiteral("Titolo"), layout.titolo);
  ini.impostaValore(kSezione, QStringLiteral("AdattaPagina"), layout.adattaPagina ? "S" : "N");
  ini.impostaValore(kSezione, QStringLiteral("Orizzontale"), layout.orizzontale ? "S" : "N");
  ini.impostaValore(kSezione, QStringLiteral("ColonneNascoste"), layout.colonneNascoste.join(u';'));
  return ini.salva();
}

// Columns are hidden by header text, not by position, so two columns with the same header go
// together. Kinds outside 2 to 4 print the top-level rows without descending.
QString HtmlComponente(const QAbstractItemModel& m, const LayoutComponente& layout, int tipo) {
  QList<int> colonne;
  for (int c = 0; c < m.columnCount(); ++c)
    if (!layout.colonneNascoste.contains(m.headerData(c, Qt::Horizontal).toString()))
      colonne << c;
  QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"/></head><body>");
  if (!layout.titolo.isEmpty()) html += "<h3>" + layout.titolo.toHtmlEscaped() + "</h3>";
  html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"");
  if (layout.adattaPagina) html += QStringLiteral(" width=\"100%\"");
  html += QStringLiteral("><tr>");
  for (int c : colonne)
    html += "<th>" + m.headerData(c, Qt::Horizontal).toString().toHtmlEscaped() + "</th>";
  html += QStringLiteral("</tr>\n");
  Righe(m, QModelIndex(), colonne, 0, tipo >= 2 && tipo <= 4, html);
  html += QStringLiteral("</table></body></html>");
  return html;
}

namespace {

// The layout of a title printed before (its title replaced), otherwise fitted to the page and
// saved.
LayoutComponente LayoutDiStampa(TDM_RK& dm, const QString& NomeTemplate, const QString& Titolo) {
  const QString file = FileLayoutComponente(dm.Cartella_Griglie, NomeTemplate);
  LayoutComponente layout;
  // Set before loading, since it is the fallback for a file without a title and the title written
  // on the first save.
  layout.titolo = Titolo;
  if (CaricaLayoutComponente(file, layout)) {
    layout.titolo = Titolo;  // the title asked for now, whatever the stored one says
  } else {
    layout.adattaPagina = true;
    SalvaLayoutComponente(file, layout);
  }
  return layout;
}

}  // namespace

bool StampaComponenti(TDM_RK& dm, const QAbstractItemModel& C, const QString& NomeTemplate,
                      const QString& Titolo, int tipo) {
  const LayoutComponente layout = LayoutDiStampa(dm, NomeTemplate, Titolo);
  IDispositiviStampa* dispositivo = dm.dispositiviStampa();
  if (!dispositivo) return false;
  // The document lives on this stack frame, so the preview must be done with it when Anteprima
  // returns.
  QTextDocument documento;
  documento.setHtml(HtmlComponente(C, layout, tipo));
  dispositivo->Anteprima(documento, Titolo);
  return true;
}

// With adattaPagina a picture 1200 pixels wide is shown at 640 and one of 300 stays at 300;
// without it no width is given.
bool StampaImmagineComponente(TDM_RK& dm, const QImage& immagine, const QString& NomeTemplate,
                              const QString& Titolo) {
  IDispositiviStampa* dispositivo = dm.dispositiviStampa();
  if (!dispositivo || immagine.isNull()) return false;
  // Read after the checks, so a call with nothing to show writes no layout file.
  const LayoutComponente layout = LayoutDiStampa(dm, NomeTemplate, Titolo);
  QTextDocument documento;
  const QUrl nome(QStringLiteral("componente://immagine"));
  // The img tag names this same URL, so the picture is found inside the document and no file is
  // needed.
  documento.addResource(QTextDocument::ImageResource, nome, immagine);
  QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"/></head><body>");
  if (!layout.titolo.isEmpty()) html += "<h3>" + layout.titolo.toHtmlEscaped() + "</h3>";
  // Fitted to the page, the picture keeps its proportions.
  html += "<img src=\"" + nome.toString() + "\"" +
          (layout.adattaPagina ? QStringLiteral(" width=\"%1\"").arg(qMin(immagine.width(), 640)) : QString()) +
          "/></body></html>";
  documento.setHtml(html);
  dispositivo->Anteprima(documento, Titolo);
  return true;
}

// The file follows NomeTemplate, not layout.titolo, so it is the one LayoutDiStampa reads at the
// next print.
void StampaAfterPreview(TDM_RK& dm, const QString& NomeTemplate, const LayoutComponente& layout) {
  SalvaLayoutComponente(FileLayoutComponente(dm.Cartella_Griglie, NomeTemplate), layout);
}

}  // namespace orv
