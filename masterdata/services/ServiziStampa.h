#pragma once
// The print services of the main data module that lie with the master data: printing a head
// and a detail dataset with a template the user picks (the chooser is the windows'), and
// printing a grid or a tree as a table whose layout is kept per title in "<title>.res" in the
// grid-settings folder.
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QImage;

namespace orv {

class DataSet;
class Interazione;
class TDM_RK;

// The template chooser ("Selezione del template di stampa"), supplied by the windows.
struct RichiestaSceltaTemplate {
  const DataSet* DTesta = nullptr;
  const DataSet* DDettaglio = nullptr;
  QString caption;   // empty: the chooser's own
  QString template_; // the template name it starts on
  QString tipo;      // "RTM", "RTF", "XLS" or "rtm"
};
class ISceltaTemplate {
 public:
  virtual ~ISceltaTemplate() = default;
  // Shows the chooser modally: its modal result (1 printed or confirmed) and the template file
  // in its box.
  virtual int Mostra(const RichiestaSceltaTemplate& r, QString& fileTemplate) = 0;
};

// "RTM", "RTF" and "XLS" as they are; anything else "rtm".
QString TipoTemplateStampa(const QString& tipo);
// The MODULOSTAMPA of the table's MODSTTABELLE row (the table bound), else `nomeTemplate`.
QString TemplatePredefinitoTabella(TDM_RK& dm, const QString& nomeTabella,
                                   const QString& nomeTemplate);

// Upper-cases the names, starts the chooser on the table's default template and, when the
// template printed differs from that default, offers to make it the table's default. The
// chooser's modal result.
int FinestrinaDiStampa(TDM_RK& dm, ISceltaTemplate& scelta, const DataSet* DTesta,
                       const DataSet* DDettaglio, const QString& WinCaption,
                       const QString& NomeTemplate, const QString& NomeTabella,
                       const QString& Tipo);

// What "<title>.res" keeps of a component's print.
struct LayoutComponente {
  QString titolo;
  bool adattaPagina = true;  // scaled to the page's width
  bool orizzontale = false;
  QStringList colonneNascoste;
};
QString FileLayoutComponente(const QString& cartellaGriglie, const QString& nomeTemplate);
bool CaricaLayoutComponente(const QString& file, LayoutComponente& layout);
bool SalvaLayoutComponente(const QString& file, const LayoutComponente& layout);

// A grid (`tipo` 1) or a tree (2 to 4) as an HTML table: the visible columns with their
// headers, the rows in order, a tree's children indented under their parent.
QString HtmlComponente(const QAbstractItemModel& modello, const LayoutComponente& layout,
                       int tipo);

// Prints the component through the windows' preview: the layout of a title printed before
// is reused (its title replaced), otherwise fitted to the page and saved. False when there
// is no preview to show it on.
bool StampaComponenti(TDM_RK& dm, const QAbstractItemModel& C, const QString& NomeTemplate,
                      const QString& Titolo, int tipo);
// A picture of a component (a chart) through the same preview and layout, under its title.
// False without a preview or a picture.
bool StampaImmagineComponente(TDM_RK& dm, const QImage& immagine, const QString& NomeTemplate,
                              const QString& Titolo);
// After the preview: the layout the user left is saved under its title.
void StampaAfterPreview(TDM_RK& dm, const QString& NomeTemplate, const LayoutComponente& layout);

}  // namespace orv
