/*
 * Puts an inventory table in a grid and runs the commands of its context menu. Commands are told
 * apart by caption: PreparaMenu makes one action per text in kVoci, and Comando compares the text
 * it gets with the same array. Drops on the grid take another way, through an event filter that
 * calls the inventory object directly. A function at the end registers how the frame is created,
 * with the calculation done before the frame is initialised.
 */
#include "masterdata/ui/TFrameInventario_RK.h"

#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWRicarichi_RK.h"
#include "masterdata/ui/ColonneDataSet.h"
#include "platform/Interazione.h"

namespace orv {

namespace {

// Comando refers to these texts by position, 0 to 10, so an entry inserted or moved shifts the
// command behind each later one. The two about consolidation are also repeated as text where the
// menu opens, and must be changed in both places.
const char* const kVoci[] = {
    "Elimina rimanenze nulle",
    "Elimina rimanenze negative",
    "Elimina gruppo",
    "Elimina tutto",
    "Stampa",
    "Esporta su file .xls",
    "Importa da file .xls (oppure trascina il file sulla griglia)",
    "Azzera tutto e carica articoli con relativa giacenza anagrafica",
    "Visualizza scheda articolo/oggetto",
    "Consolida inventario per l'anno",
    "Elimina consolidato",
};

// The stock, average-cost and stock-value cells that need a look are red with yellow text.
class ModelloInventario : public ColonneDataSet {
 public:
  using ColonneDataSet::ColonneDataSet;
  // Stock and average cost turn red at zero or below, stock value below 0.01: a value of 0.005 is
  // red, 0.01 is not. A missing value converts to 0 and so is red in these three columns. For the
  // two colour roles the answer is final and the base class is not asked.
  QVariant data(const QModelIndex& i, int role) const override {
    if (i.isValid() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
      const double v = valore(i.row(), Campo(i.column())).toDouble();
      const bool rosso = ((Campo(i.column()) == QLatin1String("RIMANENZA") ||
                           Campo(i.column()) == QLatin1String("VAL_MEDIO_UNIT")) && v <= 0) ||
                         (Campo(i.column()) == QLatin1String("VAL_RIMANENZA") && v < 0.01);
      if (rosso) return role == Qt::BackgroundRole ? QColor(Qt::red) : QColor(Qt::yellow);
      return {};
    }
    return ColonneDataSet::data(i, role);
  }
  // Maps a grid column to its field and is the single source of the column order, used for
  // building the columns and for the colours. A column outside the list gives an empty name, which
  // matches no colour rule.
  static QString Campo(int colonna) {
    static const QStringList campi = {"ANNO",        "ARTICOLO",     "CODCOMPOSTO",    "GRUPPOMERC",
                                      "TOT_QTA_CAR", "TOT_QTA_SCAR", "TOT_VAL_CAR",    "TOT_VAL_SCAR",
                                      "DESCRIZIONE", "RIMANENZA",    "VAL_MEDIO_UNIT", "VAL_RIMANENZA",
                                      "POSIZIONE1",  "POSIZIONE2"};
    return campi.value(colonna);
  }
};

}  // namespace

TFrameInventario_RK::TFrameInventario_RK(TDM_RK& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), inv_(dm) {
  setObjectName(QStringLiteral("FrameInventario"));
  const QStringList captions = {"Anno",
                                "Art. (Progr.)",
                                "Codice articolo",
                                "Gruppo merceologico",
                                "Q.tà caricata",
                                "Q.tà scaricata",
                                "Valore car.",
                                "Val. scar.",
                                "Descrizione",
                                "Rimanenza",
                                QStringLiteral("Val.") + QChar(0x00A0) + QStringLiteral("medio"),
                                "Valore rimanenza",
                                "Colloc. 1",
                                "Colloc. 2"};
  QList<ColonnaGriglia> colonne;
  // Captions and fields are paired by index, so both lists need the same order and length: 14
  // each, with index 9 joining "Rimanenza" to RIMANENZA.
  for (int k = 0; k < captions.size(); ++k)
    colonne << ColonnaGriglia{ModelloInventario::Campo(k), captions[k]};
  modello_ = new ModelloInventario(inv_.TInventario(), colonne, this);
  griglia_ = NuovaGriglia(modello_, this);
  griglia_->setObjectName(QStringLiteral("GrigliaInventario"));
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(griglia_);
  PreparaMenu();
  connect(griglia_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    const QList<QAction*> a = menu_->actions();
    // What can be consolidated changes with the commands run, so both entries are set each time
    // the menu opens and not when it is built.
    for (QAction* x : a) {
      if (x->text() == QLatin1String("Consolida inventario per l'anno")) x->setEnabled(inv_.consolidabile);
      if (x->text() == QLatin1String("Elimina consolidato")) x->setEnabled(inv_.deconsolidabile);
    }
    menu_->popup(griglia_->viewport()->mapToGlobal(p));
  });
  // Keeps the table's cursor on the clicked row; Comando does the same with the grid's current
  // row, which also covers moves made with the keyboard.
  connect(griglia_, &QTableView::clicked, this,
          [this](const QModelIndex& i) { inv_.TInventario().MoveTo(i.row()); });
  // Items from the item list, or one workbook dropped on the grid.
  griglia_->viewport()->setAcceptDrops(true);
  // Drops reach the viewport, not the grid, so the filter sits there. It is a child of the frame
  // and is deleted with it.
  class Caduta : public QObject {
   public:
    explicit Caduta(TFrameInventario_RK* f) : QObject(f), f_(f) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
        // Drag enter and move must be accepted for Qt to deliver the drop. The content is not
        // looked at here; it is sorted out when dropped.
        static_cast<QDragMoveEvent*>(e)->acceptProposedAction();
        return true;
      }
      if (e->type() == QEvent::Drop) {
        const QMimeData* m = static_cast<QDropEvent*>(e)->mimeData();
        // A single file is tested first, because for Qt a list of URLs also counts as text and the
        // import would otherwise never be reached.
        if (m->hasUrls() && m->urls().size() == 1)
          f_->inventario().Importa(m->urls().first().toLocalFile());
        else if (m->hasText())
          f_->inventario().AccettatoreDrag(m->text());
        // Ends the event here, so the grid's own drop handling does not run after ours.
        return true;
      }
      return QObject::eventFilter(o, e);
    }

   private:
    TFrameInventario_RK* f_;
  };
  griglia_->viewport()->installEventFilter(new Caduta(this));
}

void TFrameInventario_RK::PreparaMenu() {
  menu_ = new QMenu(this);
  for (const char* v : kVoci) {
    QAction* a = menu_->addAction(QString::fromUtf8(v));
    connect(a, &QAction::triggered, this, [this, a] { Comando(a->text()); });
  }
}

void TFrameInventario_RK::InitFrame(const QVariantList& parametri) {
  inv_.InitFrame(parametri);
  // The skin is optional; without one the frame keeps its plain look.
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  Titolo();
}

// The title goes to the top-level window that holds the frame, or to the frame itself if it has no
// parent.
void TFrameInventario_RK::Titolo() {
  if (QWidget* host = window()) host->setWindowTitle(inv_.Titolo());
}

// Runs one command by its caption and tells whether it succeeded; an unknown caption does nothing
// but refresh the title and gives false.
bool TFrameInventario_RK::Comando(const QString& caption) {
  const QModelIndex i = griglia_->currentIndex();
  // The cursor goes to the grid's current row first, since a command such as the item card reads
  // the table's current record.
  if (i.isValid()) inv_.TInventario().MoveTo(i.row());
  bool ok = false;
  if (caption == QLatin1String(kVoci[0])) ok = inv_.Elimina(QStringLiteral("nulle"));
  else if (caption == QLatin1String(kVoci[1])) ok = inv_.Elimina(QStringLiteral("negative"));
  else if (caption == QLatin1String(kVoci[2])) ok = inv_.Elimina(QStringLiteral("gruppo"));
  else if (caption == QLatin1String(kVoci[3])) ok = inv_.Elimina(QStringLiteral("tutto"));
  else if (caption == QLatin1String(kVoci[4]))
    ok = dm_.StampaComponenti(*modello_, QStringLiteral("Inventario"), QStringLiteral("Inventario"), 1);
  else if (caption == QLatin1String(kVoci[5])) {
    // A function set from outside takes the place of the file dialog. Otherwise the dialog
    // proposes a name on the desktop built from the year: with anno 2024 it is
    // Inventario_2024.xlsx.
    const QString f = sceltaFileEsportazione
                          ? sceltaFileEsportazione()
                          : QFileDialog::getSaveFileName(
                                this, QString(),
                                QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
                                    .filePath(QStringLiteral("Inventario_%1.xlsx").arg(inv_.anno)),
                                QStringLiteral("Cartella MS Excel (*.xlsx)"));
    QString errore;
    ok = !f.isEmpty() && inv_.Esporta(f, &errore);
    // An empty path means the user gave up, so it counts as not done but brings no message; an
    // error is shown just when a file was chosen and the export failed.
    if (!f.isEmpty() && !ok) dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  } else if (caption == QString::fromUtf8(kVoci[6])) {
    const QString f = sceltaFileImportazione
                          ? sceltaFileImportazione()
                          : dm_.Aprifile(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                         QString(),
                                         QStringLiteral("Seleziona file inventario (.xls) da importare"),
                                         QStringLiteral(".xls"), QStringLiteral("File .xls"), true, 0);
    ok = !f.isEmpty() && inv_.Importa(f);
  } else if (caption == QLatin1String(kVoci[7])) {
    ok = inv_.CaricaGiacenze();
  } else if (caption == QLatin1String(kVoci[8])) {
    const qint64 id = inv_.TInventario().Value(QStringLiteral("ARTICOLO")).toLongLong();
    // An item number of 0 stands for no item: no card is opened and the command gives false.
    if (id != 0) dm_.VisualizzaSchedaArticolo(id, 0, false);
    ok = id != 0;
  } else if (caption == QString::fromUtf8(kVoci[9])) {
    ok = inv_.ConsolidaClick();
  } else if (caption == QLatin1String(kVoci[10])) {
    // The inventory sets this when the window has to go. The host is then closed and the method
    // returns at once, without setting a title on a window being closed.
    bool chiudi = false;
    ok = inv_.DeconsolidaClick(chiudi);
    if (chiudi) {
      if (QWidget* host = window()) host->close();
      return ok;
    }
  }
  Titolo();
  return ok;
}

void RegistraFrameInventario(TDM_RK& dm) {
  // The creator keeps a reference to dm, which must therefore outlive the registration.
  RegistroFrame::di(dm).registra(
      45, [&dm](TWRicarichi_RK& host, int, const QVariant& parametri) -> QWidget* {
        auto* f = new TFrameInventario_RK(dm, &host);
        const QVariantList p = parametri.toList();
        // The date is the fourth parameter. A shorter list or a value that is not a date gives an
        // invalid QDate, and today is used instead.
        const QDate d = p.value(3).toDate();
        f->inventario().Calcola(d.isValid() ? d : QDate::currentDate());
        const Inventario& i = f->inventario();
        // Calcola must have run by now, because these four values are read from the inventory it
        // worked on. They are copied into the list before InitFrame starts, so passing the object
        // its own values back is no problem, and the date again takes the fourth place.
        f->InitFrame({i.consolidabile, i.deconsolidabile, i.anno, i.data});
        return f;
      });
}

}  // namespace orv
