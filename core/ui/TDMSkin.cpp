/*
 * Keeps the look settings in an ini file and applies them to a widget tree. The constructor
 * settles the file's path and loads it; SettaGrafica then re-reads the row colours, walks the
 * container and its descendants, and treats views, labels and editors differently. Views get a
 * palette, a header style and, in place of the standard delegate, a RigaSkinDelegate that paints
 * the current row. Editors can get event filters, and dynamic properties on the widgets record
 * what is already installed, so SettaGrafica can run repeatedly on one window.
 */
#include "core/ui/TDMSkin.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include "platform/IniFile.h"
#include "platform/Percorsi.h"

namespace orv {
namespace {

constexpr char kSezione[] = "GENERALE";
// Two sets of defaults for the row colours: the first pair is written into a newly made file, the
// second is used when a file loads but lacks a usable value.
constexpr qint64 kRigaPariFile = 15793151, kRigaDispariFile = 12639424;
constexpr qint64 kRigaPariAssente = 11599871, kRigaDispariAssente = 14221232;

QColor w(qint64 v) { return TDMSkin::coloreWindows(v); }

// skin() uses the index as the position in this array, and IDXSKIN stores that same number. Rows
// must therefore stay in index order, with NumeroSkin of them; reordering would change the skin
// users have saved.
const SkinInfo kSkin[TDMSkin::NumeroSkin] = {
    {0, "Nero", w(7237230), Qt::white, w(9895935), w(7237230), w(5921370)},
    {1, "Blu", w(14726025), Qt::black, w(8404992), w(14726025), w(15389375)},
    {2, "Grigio", w(11579568), Qt::black, w(8404992), w(11579568), w(14211288)},
    {3, "Verde", w(7054745), Qt::black, Qt::black, w(7054745), w(11725522)},
    {4, "Windows 7", w(16365956), Qt::black, w(8404992), w(16365956), w(16443110)},
    {5, "Mac", w(16365956), Qt::black, w(8404992), w(16365956), w(16443110)},
    {6, "Light", w(16365956), Qt::black, w(8404992), w(16365956), w(16443110)},
    {7, "Vetro", w(16365956), Qt::black, Qt::black, w(16365956), w(16443110)},
    {8, "Caramel", w(6583436), Qt::black, Qt::black, w(10200759), w(12037562)},
    {9, "Coffee", w(6127500), Qt::black, Qt::black, w(12042185), w(9412529)},
};

// Empty text, or text such as "12a", fails the conversion and gives the fallback. A stored 0 is a
// valid number and is kept.
qint64 numeroO(const IniFile& ini, const char* chiave, qint64 fallback) {
  bool ok = false;
  const qint64 v = ini.valore(kSezione, chiave, QString()).trimmed().toLongLong(&ok);
  return ok ? v : fallback;
}

void coloriRighe(const IniFile& ini, QColor& pari, QColor& dispari) {
  pari = w(numeroO(ini, "STILE_RP", kRigaPariAssente));
  dispari = w(numeroO(ini, "STILE_RD", kRigaDispariAssente));
}

// Double-click on a "from" date goes to 1 January, on a "to" date to 31 December.
// Watches the editor and its inner line edit, where the user's clicks land.
class DataDoppioClic : public QObject {
 public:
  // The editor is also the filter's parent, so the filter dies with it and ed_ needs no null
  // check.
  explicit DataDoppioClic(QDateEdit* ed) : QObject(ed), ed_(ed) {
    ed->installEventFilter(this);
    if (auto* le = ed->findChild<QLineEdit*>()) le->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonDblClick) return false;
    QDateEdit* ed = ed_;
    const QString nome = ed->objectName().toUpper();
    const int anno = ed->date().year();
    // The editor's object name picks the rule, whatever its case: with 15 June 2023 shown, a name
    // containing "DataDal" goes to 1 January 2023 and one containing "DataAl" to 31 December 2023.
    // Other names keep their date.
    if (nome.contains("DATADAL"))
      ed->setDate(QDate(anno, 1, 1));
    else if (nome.contains("DATAAL"))
      ed->setDate(QDate(anno, 12, 31));
    // Returning false lets the editor still handle the double-click itself.
    return false;
  }

 private:
  QDateEdit* ed_;
};

// A typed "." becomes "," in numeric editors.
class PuntoInVirgola : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace

// The lowest byte is red, the next green and the third blue, the reverse of the usual RRGGBB
// notation. For example 0xFF0000 gives red 0, green 0, blue 255. Higher bits are ignored.
QColor TDMSkin::coloreWindows(qint64 v) {
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

const SkinInfo& TDMSkin::skin(int indice) {
  return kSkin[(indice < 0 || indice >= NumeroSkin) ? 0 : indice];
}

// The second value counts only when the first is "N", empty or null: "N" with "S" gives true,
// while "X" with "S" gives false. The comparison is case-sensitive.
bool TDMSkin::rigaCancellata(const QVariant& cancellato, const QVariant& cancellatoAlt) {
  const QString c = cancellato.isNull() ? QString() : cancellato.toString();
  if (c == "S") return true;
  if (c == "N" || c.isEmpty()) return cancellatoAlt.toString() == "S";
  return false;
}

// The folder is made sure of before loading, because LeggiConfigurazione writes a default file
// when it cannot load one.
TDMSkin::TDMSkin(const QString& cartellaUtente, QObject* parent) : QObject(parent) {
  const QString cartella = cartellaUtente.isEmpty() ? orv::cartellaUtente() : cartellaUtente;
  assicuraCartella(cartella);
  FILE_CONFIGURAZIONE_SKIN = QDir(cartella).filePath("SKINCONFIG.txt");
  LeggiConfigurazione();
}

void TDMSkin::LeggiConfigurazione() {
  IniFile ini(FILE_CONFIGURAZIONE_SKIN);
  // The same ini object, now filled with the defaults, feeds the reads below, so the first run
  // uses them even if saving fails.
  if (!ini.carica()) {
    ini.impostaValore(kSezione, "IDXSKIN", "1");
    ini.impostaValore(kSezione, "NAMESKIN", "Blu");
    ini.impostaValore(kSezione, "STILE_RP", QString::number(kRigaPariFile));
    ini.impostaValore(kSezione, "STILE_RD", QString::number(kRigaDispariFile));
    ini.impostaValore(kSezione, "POSIZIONE_MENU", "0");
    ini.salva();
  }
  Idx_Skin = static_cast<int>(numeroO(ini, "IDXSKIN", 1));
  Posizione_Menu = static_cast<int>(numeroO(ini, "POSIZIONE_MENU", 0));
  coloriRighe(ini, coloreRigaPari, coloreRigaDispari);
}

// Refreshes the two colours alone, so Idx_Skin and Posizione_Menu keep the values they have in
// memory. A failed load is not an error here: the fallback colours apply.
void TDMSkin::leggiColoriRighe() {
  IniFile ini(FILE_CONFIGURAZIONE_SKIN);
  ini.carica();
  coloriRighe(ini, coloreRigaPari, coloreRigaDispari);
}

// Maps a loose description to a key by the words it contains; text that matches nothing becomes
// the key itself, in capitals. "DISPARI" is tested before "PARI" because it contains it:
// "RigaDispari" must reach STILE_RD. Only the file changes here: the members follow at the next
// LeggiConfigurazione, or for row colours at the next SettaGrafica.
void TDMSkin::ScriviConfigurazione(const QString& cosa, const QString& valore) {
  const QString c = cosa.toUpper();
  QString chiave = c;
  if (c.contains("SKIN"))
    chiave = "IDXSKIN";
  else if (c.contains("DISPARI"))
    chiave = "STILE_RD";
  else if (c.contains("PARI"))
    chiave = "STILE_RP";
  if (c.contains("POSIZIONE_MENU")) chiave = "POSIZIONE_MENU";
  IniFile ini(FILE_CONFIGURAZIONE_SKIN);
  // Loading first keeps the other keys, which saving a fresh object would drop.
  ini.carica();
  ini.impostaValore(kSezione, chiave, valore);
  ini.salva();  // a write error is ignored, as a look setting is not worth a message
}

// Works on the key press, so pasted text keeps its points. insert() replaces any selection and
// respects the validator, and returning true swallows the key so that the "." is not typed as
// well.
bool PuntoInVirgola::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  auto* ke = static_cast<QKeyEvent*>(e);
  if (ke->text() != ".") return false;
  if (auto* le = qobject_cast<QLineEdit*>(o)) {
    le->insert(",");
    return true;
  }
  return false;
}

void TDMSkin::applicaAVista(QAbstractItemView* vista, bool navigatoreStandard) {
  Q_UNUSED(navigatoreStandard);  // our grids carry their own navigation
  const SkinInfo& s = skinCorrente();
  QPalette p = vista->palette();
  p.setColor(QPalette::Base, coloreRigaPari);
  p.setColor(QPalette::AlternateBase, coloreRigaDispari);
  vista->setPalette(p);
  vista->setAlternatingRowColors(true);
  // Just the standard delegate is replaced: a class with its own meta object fails the comparison
  // and keeps its drawing. The property records that the replacement was made.
  if (!vista->property("orvDelegateSkin").toBool() &&
      qobject_cast<QStyledItemDelegate*>(vista->itemDelegate()) &&
      vista->itemDelegate()->metaObject() == &QStyledItemDelegate::staticMetaObject) {
    vista->setItemDelegate(new RigaSkinDelegate(*this, vista));
    vista->setProperty("orvDelegateSkin", true);
  }
  const QString intestazione = QStringLiteral(
                                   "QHeaderView::section { background-color: %1; color: %2; }")
                                   .arg(s.didascalia.name(), s.testoDidascalia.name());
  if (auto* t = qobject_cast<QTableView*>(vista)) t->horizontalHeader()->setStyleSheet(intestazione);
  if (auto* t = qobject_cast<QTreeView*>(vista)) t->header()->setStyleSheet(intestazione);
}

void TDMSkin::SettaGrafica(QWidget* contenitore, int dimensione, bool navigatoreStandard) {
  if (!contenitore) return;
  // An index out of range, as a hand-edited file can give, is corrected in the member itself, so
  // later readers of Idx_Skin see 0 too.
  if (Idx_Skin < 0 || Idx_Skin >= NumeroSkin) Idx_Skin = 0;
  leggiColoriRighe();
  const SkinInfo& s = skinCorrente();

  // findChildren goes down through all levels but leaves out the container, which is added in
  // front. The "continue" statements below skip the rest of the work for one widget, not for its
  // children, which have their own turn in the list.
  QList<QWidget*> tutti = contenitore->findChildren<QWidget*>();
  tutti.prepend(contenitore);
  for (QWidget* wdg : tutti) {
    if (auto* vista = qobject_cast<QAbstractItemView*>(wdg)) {
      applicaAVista(vista, navigatoreStandard);
      continue;
    }
    if (auto* lab = qobject_cast<QLabel*>(wdg)) {
      if (lab->objectName() == "LabelMenuPrincipale") {
        // A label normally lets its parent's background through, so without this the Window colour
        // would not be painted.
        lab->setAutoFillBackground(true);
        QPalette p = lab->palette();
        p.setColor(QPalette::Window, s.gruppo);
        p.setColor(QPalette::WindowText, s.testoGruppo);
        lab->setPalette(p);
      }
      continue;
    }
    const bool editor = qobject_cast<QLineEdit*>(wdg) || qobject_cast<QComboBox*>(wdg) ||
                        qobject_cast<QAbstractSpinBox*>(wdg);
    // The line edit inside a spin box or combo box follows its owner.
    if (editor && !qobject_cast<QAbstractSpinBox*>(wdg->parentWidget()) &&
        !qobject_cast<QComboBox*>(wdg->parentWidget())) {
      // A size of 0 or less leaves the editors' heights alone.
      if (dimensione >= 1) wdg->setFixedHeight(dimensione);
      // Without the property, each further call on the same window would add another filter to the
      // editor.
      if (auto* de = qobject_cast<QDateEdit*>(wdg); de && !de->property("orvDataDc").toBool()) {
        new DataDoppioClic(de);  // owned by the editor
        de->setProperty("orvDataDc", true);
      }
      // A line edit opts in through its orvNumerico property, which must be set before
      // SettaGrafica runs.
      if (auto* le = qobject_cast<QLineEdit*>(wdg);
          le && le->property("orvNumerico").toBool() && !le->property("orvVirgola").toBool()) {
        le->installEventFilter(new PuntoInVirgola(le));
        le->setProperty("orvVirgola", true);
      }
    }
  }
}

// The colours are copied, so the delegate holds no reference to the skin object.
RigaSkinDelegate::RigaSkinDelegate(const TDMSkin& skin, QObject* parent)
    : QStyledItemDelegate(parent), pari_(skin.coloreRigaPari), dispari_(skin.coloreRigaDispari) {}

// The base class runs first because it fills the font and colours from the model, which would
// otherwise overwrite the changes made here. The view is the delegate's parent; with no current
// index its row is -1 and no cell matches.
void RigaSkinDelegate::initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(opt, index);
  const auto* vista = qobject_cast<const QAbstractItemView*>(parent());
  if (!vista || vista->currentIndex().row() != index.row()) return;
  // Deleted rows show through the model's columns named CANCELLATO / _CANCELLATO.
  const QAbstractItemModel* m = index.model();
  QVariant canc, cancAlt;
  for (int c = 0; c < m->columnCount(); ++c) {
    const QString nome = m->headerData(c, Qt::Horizontal, Qt::EditRole).toString().toUpper();
    if (nome == "CANCELLATO") canc = m->index(index.row(), c).data(Qt::EditRole);
    if (nome == "_CANCELLATO") cancAlt = m->index(index.row(), c).data(Qt::EditRole);
  }
  if (TDMSkin::rigaCancellata(canc, cancAlt)) {
    // The brush covers cells that are not selected and Highlight those that are, so a deleted row
    // is red in both states.
    opt->backgroundBrush = QColor(Qt::red);
    opt->palette.setColor(QPalette::Text, Qt::yellow);
    opt->palette.setColor(QPalette::HighlightedText, Qt::yellow);
    opt->palette.setColor(QPalette::Highlight, Qt::red);
  } else {
    // Follows the view's alternation: row 4 gives 4 % 2 = 0 and the even colour, row 5 the odd
    // one. Using it as Highlight keeps the selected row in its own colour.
    const QColor c = (index.row() % 2 == 0) ? pari_ : dispari_;
    opt->palette.setColor(QPalette::Highlight, c);
    opt->palette.setColor(QPalette::HighlightedText, Qt::black);
  }
  opt->font.setBold(true);
}

}  // namespace orv
