/*
 * Shows the attachments of a record in a grid and passes the user's commands and dropped files to
 * a DocSuDB store. Initialisation connects the external document database, creates the store, then
 * layers a dataset model and a caption proxy over the store's memory table for the grid. Menu
 * commands and drops both go to that store and end in Aggiorna, which shows or hides the label for
 * an empty list. Until a store exists, commands do nothing and drags are refused.
 */
#include "documents/ui/TFrameDocSuDB.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "documents/attachments/DocSuDB.h"
#include "platform/Percorsi.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

// The file-kind icon drawn centred, one pixel below the cell's top; an empty extension draws
// nothing.
class DelegatoIcona : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QStyleOptionViewItem opzioni = o;
    initStyleOption(&opzioni, i);
    // The cell's display text is the extension itself; it is kept for choosing the icon and then
    // blanked, so that the style draws only background and selection beneath it.
    const QString estensione = opzioni.text;
    opzioni.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opzioni, p);
    if (estensione.trimmed().isEmpty()) return;
    const QIcon icona = Icona(IconaEstensione(estensione));
    // A 16-pixel icon starts 8 pixels left of the centre: in a cell 40 wide starting at 0 the
    // centre is 19, so the icon begins at 11.
    const QRect r(o.rect.center().x() - 8, o.rect.top() + 1, 16, 16);
    icona.paint(p, r);
  }
  // Takes the kind code given by IconaEstensione; codes not listed share the default icon.
  static QIcon Icona(int tipo) {
    QStyle* s = QApplication::style();
    switch (tipo) {
      case 7: return s->standardIcon(QStyle::SP_DesktopIcon);
      case 8:
      case 9: return s->standardIcon(QStyle::SP_DriveHDIcon);
      case 11: return s->standardIcon(QStyle::SP_DirLinkIcon);
      case 13:
      case 14: return s->standardIcon(QStyle::SP_MediaPlay);
      case 0: return s->standardIcon(QStyle::SP_FileIcon);
      default: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    }
  }
};

}  // namespace

// The grid's own captions and header hints over the dataset's field names.
class IntestazioniAllegati : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Both are keyed by column number; a column without an entry keeps the header of the source
  // model.
  QHash<int, QString> titoli, suggerimenti;
  QVariant headerData(int sezione, Qt::Orientation o, int ruolo) const override {
    if (o == Qt::Horizontal && ruolo == Qt::DisplayRole && titoli.contains(sezione))
      return titoli.value(sezione);
    if (o == Qt::Horizontal && ruolo == Qt::ToolTipRole && suggerimenti.contains(sezione))
      return suggerimenti.value(sezione);
    return QIdentityProxyModel::headerData(sezione, o, ruolo);
  }
};

TFrameDocSuDB::TFrameDocSuDB(TDM_RK& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("GView"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // An item view receives drags on its viewport, so both the drop flag and the event filter go
  // there and not on the grid itself.
  grid_->viewport()->setAcceptDrops(true);
  grid_->viewport()->installEventFilter(this);
  vuoto_ = new QLabel(QStringLiteral("Nessun documento associato"), this);
  vuoto_->setAlignment(Qt::AlignCenter);
  vuoto_->setAcceptDrops(true);
  vuoto_->installEventFilter(this);
  l->addWidget(vuoto_);
  l->addWidget(grid_);
  menu_ = new QMenu(this);
  const QList<std::pair<int, QString>> voci = {{CmdRefresh, "Refresh"},
                                               {CmdScan, "Scan"},
                                               {CmdCollegaCopia, "Collega/Copia file..."},
                                               {CmdElimina, "Elimina"},
                                               {CmdApri, "Apri"},
                                               {CmdTrasferisciInLocale, "Trasferisci in locale"}};
  for (const auto& [tag, testo] : voci) {
    QAction* a = menu_->addAction(testo);
    a->setData(tag);
    // The init capture copies the tag into the lambda, since C++17 does not let a structured
    // binding be captured directly.
    connect(a, &QAction::triggered, this, [this, tag = tag] { Refresh1Click(tag); });
  }
  // For a scroll area the signal's point is in viewport coordinates, hence the mapping through the
  // viewport; mapping through the grid would shift the menu by the headers.
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { menu_->popup(grid_->viewport()->mapToGlobal(p)); });
}

TFrameDocSuDB::~TFrameDocSuDB() = default;

// Element 2 of the callers' parameters arrives here as the table name. The store is created only
// once the connection is up, and an empty tabella() afterwards counts as failure.
bool TFrameDocSuDB::Prepara(const QString& tabella) {
  if (!dm_.ConnettiDocExt()) return false;
  store_ = std::make_unique<DocSuDB>(dm_.ConneDocExt, tabella, dm_.Cartella_Temporanea_Locale);
  if (store_->tabella().isEmpty()) return false;
  // The store asks for paths through these callbacks, which keeps the dialogs in the frame; a
  // cancelled dialog gives an empty string.
  store_->ScegliFile = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Collega/Copia file"), cartellaDesktop());
  };
  store_->ScegliCartella = [this] { return QFileDialog::getExistingDirectory(this); };
  return true;
}

bool TFrameDocSuDB::InitFrameDocSuDBSilenzioso(const QVariantList& parametri) {
  // The size test must stay first, as at(2) needs three elements. This path builds no grid model.
  return parametri.size() >= 3 && Prepara(parametri.at(2).toString()) &&
         store_->InitFrameDocSuDBSilenzioso();
}

bool TFrameDocSuDB::InitFrameDocSuDB(const QVariantList& parametri) {
  if (parametri.size() < 9 || !Prepara(parametri.at(2).toString())) return false;
  if (!store_->InitFrameDocSuDB(parametri, dm_.Cartella_Documenti)) return false;
  MemTable& m = store_->TMem();
  delete intestazioni_;
  delete modello_;
  modello_ = new DataSetModel(&m, this);
  intestazioni_ = new IntestazioniAllegati(this);
  intestazioni_->setSourceModel(modello_);
  // Must precede the loop below: the header has no sections to hide until a model supplies the
  // columns.
  grid_->setModel(intestazioni_);
  const QHash<QString, QString> titoli = {{"DESCRIZIONE_DOC", "Descrizione documento"},
                                          {"NOME_ORIGINALE", "Nome originale"},
                                          {"VER", "Ver."},
                                          {"DATA_INSE", "Data ins."},
                                          {"ESTENSIONE", " "}};
  const QStringList etichette = {store_->_ETI1, store_->_ETI2, store_->_ETI3, store_->_ETI4};
  // The field index doubles as the grid column, so the model has to expose the fields one for one
  // and in the same order.
  for (int c = 0; c < m.FieldCount(); ++c) {
    const QString n = m.Field(c).Nome;
    bool nascosta = n == QLatin1String("PROPRIETARIO") || n == QLatin1String("HASH_FK") ||
                    n == QLatin1String("HASH_PK") || n.startsWith(QLatin1String("DOCUMENTO")) ||
                    n == QLatin1String("IS_COPERTINA");
    if (titoli.contains(n)) intestazioni_->titoli.insert(c, titoli.value(n));
    if (n.startsWith(QLatin1String("STAMPA"))) {
      // STAMPA1 gives k = 0: caption "St.1", tooltip _ETI1. A suffix that is no number gives k =
      // -1, and value() then returns an empty label, as it does past the fourth.
      const int k = n.mid(6).toInt() - 1;
      const QString eti = etichette.value(k);
      intestazioni_->titoli.insert(c, QStringLiteral("St.%1").arg(k + 1));
      intestazioni_->suggerimenti.insert(c, eti);
      // For these columns the label alone decides: without one the column is hidden.
      nascosta = eti.isEmpty();
    }
    grid_->setColumnHidden(c, nascosta);
    // The view does not take ownership of a column delegate, so the grid is made its parent.
    if (n == QLatin1String("ESTENSIONE")) grid_->setItemDelegateForColumn(c, new DelegatoIcona(grid_));
  }
  Aggiorna();
  return true;
}

void TFrameDocSuDB::Aggiorna() {
  // Having no store counts as empty, so the label shows then too.
  const bool vuota = !store_ || store_->TMem().IsEmpty();
  // The grid stays: files are dropped on it, empty or not.
  vuoto_->setVisible(vuota);
}

void TFrameDocSuDB::Refresh1Click(int tag) {
  if (!store_) return;
  store_->Refresh1Click(tag, dm_.interazione());
  // A command may add or remove rows, so the label is brought up to date after each one.
  Aggiorna();
}

int TFrameDocSuDB::AccettatoreDragFileDrop(const QStringList& percorsi) {
  if (!store_) return 0;
  const int n = store_->InserisciFileTrascinati(percorsi);
  Aggiorna();
  return n;
}

bool TFrameDocSuDB::eventFilter(QObject* oggetto, QEvent* evento) {
  if (oggetto == grid_->viewport() || oggetto == vuoto_) {
    if (evento->type() == QEvent::DragEnter || evento->type() == QEvent::DragMove) {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
      auto* e = static_cast<QDragMoveEvent*>(evento);
      if (store_ && store_->AccettaTrascinamento() && e->mimeData()->hasUrls()) e->acceptProposedAction();
      else e->ignore();
      // Returning true even for a refused drag keeps the event from the view's own drag handling.
      return true;
    }
    if (evento->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(evento);
      QStringList percorsi;
      // Entries that are not local files are skipped: two files and a web address dropped together
      // give two paths.
      for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) percorsi << u.toLocalFile();
      AccettatoreDragFileDrop(percorsi);
      e->acceptProposedAction();
      return true;
    }
  }
  return QWidget::eventFilter(oggetto, evento);
}

}  // namespace orv
