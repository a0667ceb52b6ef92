/*
 * Joins two grids, links and barcodes, to one rules object. The grids follow its datasets, and
 * selecting a link moves the dataset's cursor, because the commands act on the current record.
 * Menu entries carry a numeric tag and all end in Esegui, which first posts a link still being
 * entered and then runs the command. Barcode buttons skip that path and call the rules directly
 * with the selected code.
 */
#include "masterdata/ui/TFrameConnessioni_RK.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "masterdata/ui/ColonneDataSet.h"

namespace orv {

TFrameConnessioni_RK::TFrameConnessioni_RK(TDM_RK& dm, DataSet& articolo, QWidget* parent)
    : QWidget(parent), regole_(dm, articolo) {
  setObjectName(QStringLiteral("FrameConnessioni"));
  auto* lay = new QHBoxLayout(this);
  auto* gConne = new QGroupBox(QStringLiteral("CONNESSIONI A LISTINI GROSSISTA"), this);
  auto* lc = new QVBoxLayout(gConne);
  // The costs loaded from the price lists, beside their links.
  const auto caricato = [this](const char* campo) {
    // Gives a column function that finds the loaded price row having the same ID as the link on
    // that grid row. Without such a row the cell stays empty, so a link whose costs are not loaded
    // shows no zero. The model pointer is read at call time, as it is still null when this lambda
    // is made.
    return [this, campo](int riga) -> QVariant {
      MemTable& p = regole_.TMemPrezzi();
      const QVariant id = modello_->valore(riga, QStringLiteral("ID"));
      return p.Locate(QStringLiteral("ID"), id) ? p.Value(QLatin1String(campo)) : QVariant();
    };
  };
  // The last two columns have no field name: their content comes from the function given as fourth
  // value. The columns marked true can be edited in the grid.
  modello_ = new ColonneDataSet(regole_.QueryConnessioni(),
                                {{"LISTINO", "Listino", true},
                                 {"PROPRIETARIO", "Proprietario"},
                                 {"CODICELIS", "Codice art.", true},
                                 {"DESCRLIS", "Descrizione", true},
                                 {"ULTDATA", "Data ult. agg."},
                                 {"MARCA", "Marca", true},
                                 {"MODELLO", "Modello", true},
                                 {"COLORE", "Colore", true},
                                 {"", "Data lis.", false, caricato("DATALIS")},
                                 {"", "Costo", false, caricato("NETTISSIMOLIS")}},
                                this);
  griglia_ = NuovaGriglia(modello_, gConne);
  griglia_->setObjectName(QStringLiteral("GrigliaConnessioni"));
  griglia_->setToolTip(QStringLiteral("CLICCA CON IL TASTO DESTRO PER MODIFICARE/CANCELLARE"));
  griglia_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Dropped text is passed on whole; the rules do the parsing and tell whether it was taken.
  AccettaTesto(griglia_, [this] { return !regole_.SolaLettura(); },
               [this](const QString& t) { return regole_.AccettatoreDragDrop(t); });
  lc->addWidget(griglia_);
  lay->addWidget(gConne, 3);

  auto* gBar = new QGroupBox(QStringLiteral("BARCODE COLLEGATI"), this);
  auto* lb = new QVBoxLayout(gBar);
  modelloBarcode_ = new ColonneDataSet(regole_.QBarcode(), {{"CODICEABARRE", "Barcode"}}, this);
  barcode_ = NuovaGriglia(modelloBarcode_, gBar);
  barcode_->setObjectName(QStringLiteral("GrigliaBarcode"));
  lb->addWidget(barcode_);
  auto* pulsanti = new QHBoxLayout;
  nuovo_ = new QPushButton(QStringLiteral("Nuovo"), gBar);
  modifica_ = new QPushButton(QStringLiteral("Modifica"), gBar);
  cancella_ = new QPushButton(QStringLiteral("Cancella"), gBar);
  for (QPushButton* b : {nuovo_, modifica_, cancella_}) pulsanti->addWidget(b);
  lb->addLayout(pulsanti);
  lay->addWidget(gBar, 1);

  menu_ = new QMenu(this);
  // The tag is kept twice: in the action's data, where PopMenuPopup looks for it, and in the
  // lambda that runs it.
  const auto voce = [this](QMenu* m, const QString& testo, int tag) {
    QAction* a = m->addAction(testo);
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, tag] { Esegui(tag); });
    return a;
  };
  voce(menu_, QStringLiteral("Tenta connessione automatica"), TentaConnessione);
  voce(menu_, QStringLiteral("Inserisci connessione manuale"), InserisciManuale);
  voce(menu_, QStringLiteral("Modifica connessione"), ModificaConnessione);
  voce(menu_, QStringLiteral("Cancella connessione"), CancellaConnessione);
  QMenu* info = menu_->addMenu(QStringLiteral("Elimina info aggiuntive"));
  voce(info, QStringLiteral("sulla connessione corrente"), EliminaInfoCorrente);
  voce(info, QStringLiteral("su tutte le connessioni"), EliminaInfoTutte);
  QMenu* ricalcola = menu_->addMenu(QStringLiteral("Ricalcola prezzi costi"));
  voce(ricalcola, QStringLiteral("in base alla connessione corrente"), RicalcolaCorrente);
  const QPair<QString, int> gruppi[] = {
      {QStringLiteral("in base alla connessione con prezzo di listino più alto"), RicalcolaPiuAltoTutti},
      {QStringLiteral("in base alla connessione con prezzo di listino più basso"), RicalcolaPiuBassoTutti},
      {QStringLiteral("basati sulla media dei prezzi di listino delle connessioni"), RicalcolaMediaTutti}};
  // Each group yields two commands with neighbouring tags: the base tag for any price list and tag
  // + 1 for a single one. The enum must therefore keep each "Tutti" value directly before its
  // single-list counterpart; a value put between them would make the second entry run the wrong
  // recalculation.
  for (const auto& [testo, tag] : gruppi) {
    QMenu* m = ricalcola->addMenu(testo);
    voce(m, QStringLiteral("qualunque listino"), tag);
    voce(m, QStringLiteral("solo connessioni provenienti da"), tag + 1)->setObjectName("soloDa");
  }
  voce(menu_, QStringLiteral("Refresh"), RefreshConnessioni);
  voce(menu_, QStringLiteral("Carica costi"), CaricaCosti);
  voce(menu_, QStringLiteral("Visualizza articolo nel modulo \"Tarvessa\""), VisualizzaInTarvessa);
  // A submenu has no tag, so its menu action gets an object name by which PopMenuPopup can find
  // it.
  info->menuAction()->setObjectName("info");
  ricalcola->menuAction()->setObjectName("ricalcola");

  connect(griglia_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (regole_.SolaLettura()) return;
    // Runs before the menu opens, since the enabled entries and the price list in the captions
    // depend on the current link.
    PopMenuPopup();
    menu_->popup(griglia_->viewport()->mapToGlobal(p));
  });
  connect(griglia_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            // An invalid index, as when the selection is emptied, leaves the cursor where it is.
            if (i.isValid()) regole_.QueryConnessioni().MoveTo(i.row());
          });
  connect(nuovo_, &QPushButton::clicked, this,
          [this] { regole_.ComandoBarcode(ComandoBarcode::Nuovo, BarcodeSelezionato()); });
  connect(modifica_, &QPushButton::clicked, this,
          [this] { regole_.ComandoBarcode(ComandoBarcode::Modifica, BarcodeSelezionato()); });
  connect(cancella_, &QPushButton::clicked, this,
          [this] { regole_.ComandoBarcode(ComandoBarcode::Cancella, BarcodeSelezionato()); });
}

void TFrameConnessioni_RK::InitFrame() {
  regole_.InitFrame();
}

// Gives an empty string when no barcode is selected. All three buttons pass this value, so the
// rules get it for a new barcode too.
QString TFrameConnessioni_RK::BarcodeSelezionato() const {
  const QModelIndex i = barcode_->currentIndex();
  return i.isValid() ? modelloBarcode_->valore(i.row(), QStringLiteral("CODICEABARRE")).toString()
                     : QString();
}

void TFrameConnessioni_RK::PopMenuPopup() {
  const bool riga = regole_.ComandiSuRigaAbilitati();
  // The loop sees top-level entries alone; disabling a submenu's own action closes the whole
  // submenu.
  for (QAction* a : menu_->actions())
    if (a->data().toInt() == CancellaConnessione || a->objectName() == QLatin1String("info") ||
        a->objectName() == QLatin1String("ricalcola"))
      a->setEnabled(riga);
  const QString listino = regole_.QueryConnessioni().Active()
                              ? regole_.QueryConnessioni().Value("LISTINO").toString()
                              : QString();
  // The search goes down into the nested menus and finds three actions, one per recalculation
  // group. The text is rebuilt in full each time, so the name of an earlier price list does not
  // pile up.
  for (QAction* a : menu_->findChildren<QAction*>(QStringLiteral("soloDa")))
    a->setText(QStringLiteral("solo connessioni prevenienti da \"") + listino + u'"');
}

// The order matters: the pending link is posted before the command, which could otherwise move
// away from a half-entered record or work without it.
void TFrameConnessioni_RK::Esegui(int tag) {
  PostaInCorso();
  regole_.Comando(tag);
  if (tag == InserisciManuale || tag == ModificaConnessione) {
    // For a manual insert or an edit the grid is reloaded and the selection put on the dataset's
    // current record, so the user sees the row to type in. RecNo is used as a zero-based row, and
    // a negative one falls back to row 0.
    const int r = regole_.QueryConnessioni().RecNo();
    modello_->ricarica();
    griglia_->setCurrentIndex(modello_->index(qMax(0, r), 0));
  }
}

void TFrameConnessioni_RK::PostaInCorso() {
  DataSet& q = regole_.QueryConnessioni();
  // A link needs both its price list and its article code to be posted. With LISTINO filled and
  // CODICELIS empty, for instance, the record stays pending and nothing is queried. After a post
  // the query is run again, so the grid shows the links as stored.
  if ((q.State() == StatoDataSet::Modifica || q.State() == StatoDataSet::Inserimento) &&
      !q.Value("LISTINO").toString().isEmpty() && !q.Value("CODICELIS").toString().isEmpty()) {
    regole_.PostaConnessione();
    regole_.DoQuery();
  }
}

}  // namespace orv
