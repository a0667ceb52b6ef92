/*
 * Shows one page of the lookup tables in a grid, with a pop-up menu to add, edit, delete and set a
 * default. The dialog handles questions, selection and dropped files, and hands the data work to
 * TabelleAmministrate, whose dataset feeds the grid through a model. The grid's current row and
 * the dataset's position are kept together, since the menu commands pass no row. Rows are loaded
 * when the dialog is shown, not when it is built. Shown modally, it also serves as a picker that
 * leaves its result in the data module.
 */
#include "core/ui/TWTabelle_RK.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWImportaXLSToTable.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/MemTable.h"

namespace orv {

TWTabelle_RK::TWTabelle_RK(TDM_RK& dm, int quale, QWidget* parent)
    : QDialog(parent), Quale(quale), dm_(dm) {
  setWindowTitle(QStringLiteral("Amministrazione tabelle"));
  setAttribute(Qt::WA_DeleteOnClose);
  // A negative code builds page 0, so that dataset and model exist, while Quale keeps the value
  // received; with -1 showEvent then loads nothing.
  tabelle_ = std::make_unique<TabelleAmministrate>(dm.Connessione, dm.interazione(),
                                                   quale >= 0 ? quale : 0);
  auto* l = new QVBoxLayout(this);
  griglia_ = new QTableView(this);
  griglia_->setObjectName(QStringLiteral("Griglia"));
  griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  modello_ = new DataSetModel(&tabelle_->dati(), this);
  griglia_->setModel(modello_);
  l->addWidget(griglia_);
  menu_ = new QMenu(this);
  const int pagina = tabelle_->pagina();
  const bool soloPredefinito = PaginaSoloPredefinito(pagina);
  const auto voce = [this, soloPredefinito](const char* testo, void (TWTabelle_RK::*f)(), bool abilitata) {
    QAction* a = menu_->addAction(QString::fromUtf8(testo));
    // On a page where only the default can be set, the four entries made here stay visible but
    // disabled.
    a->setEnabled(abilitata && !soloPredefinito);
    connect(a, &QAction::triggered, this, f);
    return a;
  };
  voce("Nuovo", &TWTabelle_RK::Nuovo, true);
  voce("Modifica", &TWTabelle_RK::Modifica, true);
  voce("Cancella", &TWTabelle_RK::Cancella, true);
  voce("Attiva/Disattiva visualizzazione record cancellati", &TWTabelle_RK::AlternaCancellati, true);
  // Added without the helper above, so it stays enabled on the pages where the others are not.
  if (PaginaConPredefinito(pagina)) {
    QAction* p = menu_->addAction(QStringLiteral("Imposta come predefinito"));
    connect(p, &QAction::triggered, this, &TWTabelle_RK::ImpostaPredefinito);
  }
  connect(griglia_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { menu_->popup(griglia_->viewport()->mapToGlobal(p)); });
  connect(griglia_, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& i) { Scegli(i.row()); });
  // Cancella and ImpostaPredefinito give no row, so the dataset must already stand on the one
  // selected. The selection model comes from setModel, so this connection has to follow it.
  connect(griglia_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) { tabelle_->dati().MoveTo(i.row()); });
  // Only page 1 takes dropped files; FileLasciato checks the page again because it can be called
  // directly.
  setAcceptDrops(pagina == 1);
  if (dm.skin()) dm.skin()->SettaGrafica(this, 0, true);
  resize(900, 500);
}

TWTabelle_RK::~TWTabelle_RK() = default;

void TWTabelle_RK::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (Quale == -1) return;
  if (const PaginaTabelle* p = PaginaTabella(Quale)) setWindowTitle(QString::fromUtf8(p->caption));
  // An earlier choice is cleared, so a picker closed without choosing leaves an invalid value for
  // its caller to recognise.
  if (isModal()) dm_.RisultatoModale = QVariant();
  tabelle_->Carica();
}

// The new row takes the page's initial values first, so the code question proposes the page's
// own default ("AUTOMATICO" for the bank accounts); a cancelled question adds nothing.
void TWTabelle_RK::Nuovo() {
  if (!tabelle_->Nuovo()) return;
  MemTable& d = tabelle_->dati();
  DomandaValore domanda;
  domanda.contenuto = QStringLiteral("Codice");
  domanda.tipo = DomandaValore::Testo;
  domanda.iniziale = d.Value(QStringLiteral("CODICE"));
  QVariant codice;
  // A row without a code could never be written nor found again: a blank answer adds nothing.
  if (!dm_.interazione().ChiediValore(domanda, codice) || codice.toString().trimmed().isEmpty()) {
    // The row was already inserted to obtain its initial values, so it has to be withdrawn here.
    d.Cancel();
    return;
  }
  d.SetValue(QStringLiteral("CODICE"), codice.toString().trimmed());
  if (!d.Post()) return;
  // Record numbers and model rows match one to one; making the new row current also sends its
  // number back through currentRowChanged.
  const QModelIndex i = modello_->index(d.RecNo(), 0);
  griglia_->setCurrentIndex(i);
  griglia_->scrollTo(i);
}

void TWTabelle_RK::Modifica() {
  const QModelIndex i = griglia_->currentIndex();
  // With no current cell, as in an empty grid, there is nothing to edit.
  if (i.isValid()) griglia_->edit(i);
}

void TWTabelle_RK::Cancella() { tabelle_->Cancella(); }
void TWTabelle_RK::AlternaCancellati() { tabelle_->AlternaCancellati(); }
void TWTabelle_RK::ImpostaPredefinito() { tabelle_->ImpostaPredefinito(); }

// Outside a modal picker a double click chooses nothing. The value of the first field goes to the
// data module because the dialog frees itself once done.
void TWTabelle_RK::Scegli(int riga) {
  if (!isModal() || !tabelle_->dati().MoveTo(riga)) return;
  dm_.RisultatoModale = tabelle_->dati().Value(0);
  done(1);
}

bool TWTabelle_RK::FileLasciato(const QStringList& file) {
  if (tabelle_->pagina() != 1 || file.size() != 1) return false;
  const QFileInfo f(file.first());
  const QString estensione = f.suffix().toUpper();
  // The suffix is what follows the last dot, compared in capitals: "conti.banca.xlsx" gives "XLSX"
  // and passes. A folder or a file that does not exist is refused.
  if (!f.isFile() || (estensione != QLatin1String("XLS") && estensione != QLatin1String("XLSX")))
    return false;
  auto* w = new TWImportaXLSToTable(dm_);  // modeless, frees itself when closed
  w->Tabella = QStringLiteral("BAPP");
  w->NomeFile = f.absoluteFilePath();
  w->show();
  return true;
}

void TWTabelle_RK::dragEnterEvent(QDragEnterEvent* e) {
  // Any dragged address is let in at this point; number, type and existence of the files are
  // checked on the drop.
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TWTabelle_RK::dropEvent(QDropEvent* e) {
  QStringList file;
  // An address that is not a local file becomes an empty path, which FileLasciato refuses.
  for (const QUrl& u : e->mimeData()->urls()) file << u.toLocalFile();
  if (FileLasciato(file)) e->acceptProposedAction();
}

void TWTabelle_RK::closeEvent(QCloseEvent* e) {
  MemTable& d = tabelle_->dati();
  if (d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento) {
    const int r = dm_.interazione().Messaggio(
        QStringLiteral("La tabella corrente si trova in stato di inserimento/modifica\rConfermi "
                       "registrazione delle modifiche in corso?"),
        TMDomanda, QStringLiteral("Sì;No;Annulla"));
    // Buttons count from PrimoPulsante: +0 posts the row, +1 cancels the edit, +2 keeps the dialog
    // open, as does an answer without a button.
    if (r == PrimoPulsante + 2 || r == NessunPulsante) {
      e->ignore();
      return;
    }
    if (r == PrimoPulsante) d.Post(); else d.Cancel();
  }
  QDialog::closeEvent(e);
}

}  // namespace orv
