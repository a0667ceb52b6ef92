/*
 * Shows two grids over the datasets of the rules object and sends the user's drops and menu
 * commands back to it. The constructor runs NuovaLista once per list, and the letter given there,
 * 'A' or 'C', travels with each drop and command so the rules know which list is meant. The frame
 * itself keeps no data beyond the rules and the two grid pointers.
 */
#include "masterdata/ui/TFrameAlternativi_RK.h"

#include <QGroupBox>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "masterdata/ui/ColonneDataSet.h"

namespace orv {

TFrameAlternativi_RK::TFrameAlternativi_RK(TDM_RK& dm, DataSet& articolo, QWidget* parent)
    : QWidget(parent), regole_(dm, articolo) {
  setObjectName(QStringLiteral("FrameAlternativi"));
  auto* lay = new QVBoxLayout(this);
  alternativi_ = NuovaLista(u'A', QStringLiteral("ARTICOLI ALTERNATIVI"), lay);
  complementari_ = NuovaLista(u'C', QStringLiteral("ARTICOLI COMPLEMENTARI"), lay);
}

QTableView* TFrameAlternativi_RK::NuovaLista(QChar tipo, const QString& titolo, QLayout* lay) {
  auto* g = new QGroupBox(titolo, this);
  auto* modello = new ColonneDataSet(regole_.Lista(tipo),
                                     {{"PROGRESSIVO", "Progr."},
                                      {"CODCOMPOSTO", "Codice articolo"},
                                      {"DESCRIZIONE", "Descrizione"},
                                      {"UM", "UM"},
                                      {"PRZQTA", "Molt."},
                                      {"COSTONETTISSIMO", "Costo"},
                                      {"PV1", "Prezzo vend. (a listino 1)"},
                                      {"DISPO", "Disponibilità"},
                                      {"ORDINAMENTO", "Riga"}},
                                     this);
  QTableView* griglia = NuovaGriglia(modello, g);
  griglia->setObjectName(tipo == u'C' ? QStringLiteral("GrigliaComplementari")
                                      : QStringLiteral("GrigliaAlternativi"));
  (new QVBoxLayout(g))->addWidget(griglia);
  lay->addWidget(g);
  // The read-only state is passed as a function, not a value, so it can be asked again whenever it
  // is needed and the grid need not be rebuilt when it changes.
  AccettaTesto(griglia, [this] { return !regole_.SolaLettura(); },
               [this, tipo](const QString& t) { return regole_.Drop(t, tipo); });
  auto* menu = new QMenu(griglia);
  for (const char* c : {"Cancella voce", "Cancella elenco", "Posizione...", "Apri scheda"}) {
    const QString testo = QString::fromUtf8(c);
    // The rules recognise a command by its caption, so a text changed here must change there too.
    // The row is read when the command is chosen; without a current row nothing runs, and this
    // holds for "Cancella elenco" as well.
    connect(menu->addAction(testo), &QAction::triggered, this, [this, testo, tipo, griglia, modello] {
      const QModelIndex i = griglia->currentIndex();
      if (i.isValid())
        regole_.Comando(testo, tipo, modello->valore(i.row(), "PROGRESSIVO").toLongLong());
    });
  }
  griglia->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(griglia, &QWidget::customContextMenuRequested, this, [this, menu, griglia](const QPoint& p) {
    // For a scroll area Qt gives this point in viewport coordinates, so it is mapped through the
    // viewport; mapping through the grid would shift the menu by the headers.
    if (!regole_.SolaLettura()) menu->popup(griglia->viewport()->mapToGlobal(p));
  });
  return griglia;
}

void TFrameAlternativi_RK::InitFrame() { regole_.InitFrame(); }

}  // namespace orv
