/*
 * Builds and reads back a one-page question dialog whose page depends on a numeric kind. The
 * caller sets the input fields first, then SetTipo, which builds the matching page from them at
 * once, and then shows the dialog; inputs changed after SetTipo do not reach the page. The widgets
 * of the page are kept in Pagine, filled by the builder and read by calcolaRisultato, which picks
 * its branch by the same kind. Both buttons end in done, which stores the answer before the dialog
 * closes. Builder and result branch of a kind therefore have to change together.
 */
#include "core/ui/TWDialogs_RK.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/ui/TWDialogs_RKLogica.h"
#include "core/ui/MostraMessaggio.h"
#include "core/util/Query.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

// Lets callers pass either a list or a bare value: a bare value counts as a list of one. With 5 as
// input, index 0 gives 5 and index 1 an invalid QVariant; with {5, 2}, index 1 gives 2. An index
// out of range also gives an invalid QVariant, so the builders fall back to their defaults.
QVariant elemento(const QVariant& v, int i) {
  if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
    const QVariantList l = v.toList();
    return (i >= 0 && i < l.size()) ? l.at(i) : QVariant();
  }
  return i == 0 ? v : QVariant();
}

// Unlike elemento, a bare value is not wrapped here: anything that is not a list gives an empty
// one, and the page then shows no entries.
QVariantList comeLista(const QVariant& v) {
  if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList)
    return v.toList();
  return {};
}

// Keeps "not a number" apart from a real 0, so each caller can choose its own fallback with
// value_or.
std::optional<int> intero(const QVariant& v) {
  bool ok = false;
  const int n = v.toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// The position in this array is the id of the radio button on the rounding page. It is used both
// ways, from letter to button when building and from button to letter in the result, so the order
// must match the captions there.
const char* const kCodiciArrotonda[] = {"n", "e", "d", "v"};
// Picture indexes offered for a tree entry, in the order of the combo. The index is also stored as
// the item's data, so reordering the array changes only the display.
const int kSimboliAlbero[] = {19, 18, 21, 35, 36, 38, 13, 14, 74, 9, 76, 77, 17, 45, 40, 43, 67};

// Default picture for the symbol pickers: a coloured square with the index written on it. Steps of
// 37 degrees keep neighbouring indexes apart in hue: 9 gives 333, 10 gives 370 % 360 = 10.
QIcon iconaNumerata(int indice) {
  QPixmap pm(16, 16);
  pm.fill(QColor::fromHsv((indice * 37) % 360, 160, 220));
  QPainter p(&pm);
  p.setPen(Qt::black);
  QFont f = p.font();
  f.setPixelSize(9);
  p.setFont(f);
  p.drawText(pm.rect(), Qt::AlignCenter, QString::number(indice));
  return QIcon(pm);
}

// The explicit id matters: the results are read with checkedId(), which gives this number, or -1
// when no button of the group is checked.
QRadioButton* radio(const QString& testo, QButtonGroup* gruppo, int id, QWidget* parent) {
  auto* r = new QRadioButton(testo, parent);
  gruppo->addButton(r, id);
  return r;
}

}  // namespace

// Pointers to the widgets of the page being shown, grouped by the kind that uses them. Only the
// fields of the built kind are set and the others stay null, so code must look at Tipo, or test
// the pointer, before using one. The widgets belong to their Qt parents, not to this struct.
struct TWDialogs_RK::Pagine {
  QWidget* pagina = nullptr;
  // 1
  QButtonGroup* tipoArr = nullptr;
  QButtonGroup* cifre = nullptr;
  // 3
  QComboBox* edQta = nullptr;
  QDoubleSpinBox* edQta2 = nullptr;
  // 4
  QTreeWidget* griglia = nullptr;
  // 5, 6, 7, 12, 13
  QDateEdit* data = nullptr;
  QDoubleSpinBox* numero = nullptr;
  QLineEdit* testo = nullptr;
  QComboBox* combo = nullptr;
  QPlainTextEdit* memo = nullptr;
  // 8, 9
  QListWidget* lista = nullptr;
  // The button ids are the positions in lista_input, so checkedId() is directly the index of the
  // chosen entry.
  QButtonGroup* opzioni = nullptr;
  // 10, 14
  QListWidget* file = nullptr;
  // Folder the listed names are relative to; the result for kind 10 joins it with the chosen name.
  QString cartella;
  // 11
  QComboBox* nomeListino = nullptr;
  QComboBox* sigla1 = nullptr;
  QGroupBox* gruppoScheda = nullptr;
  QComboBox* schedaSconto = nullptr;
  QButtonGroup* condizioni = nullptr;
  QButtonGroup* impostaData = nullptr;
  QDateEdit* dataForzata = nullptr;
  QCheckBox* forzaMolt = nullptr;
  QGroupBox* arrCosti = nullptr;
  QButtonGroup* tipoCosti = nullptr;
  QComboBox* decCosti = nullptr;
  QCheckBox* prelevaMetel = nullptr;
  QCheckBox* ricalcola = nullptr;
  QGroupBox* arrPrezzi = nullptr;
  QButtonGroup* tipoPrezzi = nullptr;
  QComboBox* decPrezzi = nullptr;
  // 15
  QLineEdit* codice = nullptr;
  QSpinBox* ordine = nullptr;
  QLineEdit* descrizione = nullptr;
  QComboBox* simbolo = nullptr;
  // 16
  QSpinBox* ore = nullptr;
  QSpinBox* minuti = nullptr;
};

TWDialogs_RK::TWDialogs_RK(QWidget* parent) : QDialog(parent), p_(std::make_unique<Pagine>()) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // A caller with real pictures replaces this before SetTipo, because the pickers ask for their
  // icons while the page is built.
  icona = iconaNumerata;
  pannello_ = new QWidget(this);
  pannello_->setObjectName("Pannello");
  auto* lay = new QVBoxLayout(pannello_);
  lay->setContentsMargins(8, 5, 8, 5);
  stack_ = new QStackedWidget(pannello_);
  lay->addWidget(stack_);
  auto* gruppo = new QWidget(pannello_);
  gruppo->setObjectName("GruppoBottoni");
  auto* lb = new QHBoxLayout(gruppo);
  lb->setContentsMargins(0, 0, 0, 0);
  bAnnulla_ = new QPushButton(QStringLiteral("Annulla"), gruppo);
  bConferma_ = new QPushButton(QStringLiteral("Conferma"), gruppo);
  // As the default button it is also pressed by Enter.
  bConferma_->setDefault(true);
  lb->addWidget(bAnnulla_);
  lb->addStretch();
  lb->addWidget(bConferma_);
  lay->addWidget(gruppo);
  auto* fuori = new QVBoxLayout(this);
  fuori->setContentsMargins(0, 0, 0, 0);
  fuori->addWidget(pannello_);
  // 2 is used for cancelling, distinct from the 0 that QDialog passes to done when Escape is
  // pressed. A caller should therefore test for 1 rather than for "not 2".
  connect(bAnnulla_, &QPushButton::clicked, this, [this] { done(2); });
  connect(bConferma_, &QPushButton::clicked, this, [this] { done(1); });
}

// Defined here and not in the header, because the unique_ptr can delete Pagine only where the
// struct is complete.
TWDialogs_RK::~TWDialogs_RK() = default;

QWidget* TWDialogs_RK::pagina() const { return p_->pagina; }

void TWDialogs_RK::SetCaption(const QString& caption) { setWindowTitle(caption); }

int TWDialogs_RK::Esegui() { return exec(); }

// IsModale is read here and not in the constructor, so it must be set before the dialog is shown.
// When it is false there is nothing to cancel: one button remains, and closing frees the dialog.
void TWDialogs_RK::showEvent(QShowEvent* e) {
  if (!IsModale) {
    bAnnulla_->hide();
    bConferma_->setText(QStringLiteral("Chiudi"));
    setAttribute(Qt::WA_DeleteOnClose);
  }
  QDialog::showEvent(e);
  // Centres on the screen area left free by task bars, and does so at each show. With 1920x1040
  // free and a 300x200 dialog: (959, 519) - (149, 99) = (810, 420).
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// The answer has to be taken before the base call, while the page is still there. Buttons, Escape
// and double clicks all pass through here, so this is the one place that fills risultato on
// closing.
void TWDialogs_RK::done(int r) {
  risultato = calcolaRisultato();
  QDialog::done(r);  // a modeless dialog is closed, and so freed, here too
}

// Tipo must be set before the page is built, since paginaFile looks at it to tell its two kinds
// apart. The kind 2 widgets (L1, E1 and the rest) are null until this has run, so the caller fills
// them afterwards. For an unknown kind no page is added and risultato stays as the caller left it.
void TWDialogs_RK::SetTipo(int tipo) {
  Tipo = tipo;
  costruisciPagina(tipo);
  if (p_->pagina) {
    stack_->addWidget(p_->pagina);
    stack_->setCurrentWidget(p_->pagina);
  }
  adjustSize();
}

// Blocks confirmation while the chosen symbol is one of the taken ones. Indexes are compared as
// text: with "35" and "36" in ValoriParticolari, choosing 36 disables the button and choosing 38
// enables it again.
void TWDialogs_RK::aggiornaConfermaStato() {
  if (!ValoriParticolari || !p_->simbolo) return;
  const QString scelto = QString::number(p_->simbolo->currentData().toInt());
  bConferma_->setEnabled(!ValoriParticolari->contains(scelto));
}

void TWDialogs_RK::costruisciPagina(int tipo) {
  // One builder per kind, in the order of Tipi.
  static constexpr void (TWDialogs_RK::*costruttori[])(QWidget*) = {
      &TWDialogs_RK::paginaArrotonda,
      &TWDialogs_RK::paginaAlbero,
      &TWDialogs_RK::paginaUMQta,
      &TWDialogs_RK::paginaTipoDocumento,
      &TWDialogs_RK::paginaData,
      &TWDialogs_RK::paginaNumero,
      &TWDialogs_RK::paginaTesto,
      &TWDialogs_RK::paginaLista,
      &TWDialogs_RK::paginaOpzioni,
      &TWDialogs_RK::paginaFile,
      &TWDialogs_RK::paginaSincroListini,
      &TWDialogs_RK::paginaListaModificabile,
      &TWDialogs_RK::paginaTestoLibero,
      &TWDialogs_RK::paginaFile,
      &TWDialogs_RK::paginaStatoCommessa,
      &TWDialogs_RK::paginaOreMinuti,
  };
  // The table is indexed by tipo - Arrotonda, so kind 14 takes entry 13. A kind added to the enum
  // without a builder, or the reverse, stops the build here; the check covers the count, not the
  // order.
  static_assert(std::size(costruttori) == OreMinuti - Arrotonda + 1);
  p_->pagina = nullptr;
  if (tipo < Arrotonda || tipo > OreMinuti) return;  // a kind outside 1..16 has no page
  p_->pagina = new QWidget(this);
  (this->*costruttori[tipo - Arrotonda])(p_->pagina);
}

// Default input is {letter, decimals}. The letter is matched without regard to case, and an
// unknown or missing one selects "nessun arrotondamento"; decimals outside 0 to 5 become 2. So
// {"E", 3} selects "per eccesso" with 3, and {"x", 9} selects no rounding with 2.
void TWDialogs_RK::paginaArrotonda(QWidget* pg) {
  Pagine& p = *p_;
  const QVariant d0 = elemento(valore_default, 0);
  const QVariant d1 = elemento(valore_default, 1);
  pg->setObjectName("PArrotonda");
  pg->setFixedSize(270, 159);
  auto* lay = new QVBoxLayout(pg);
  auto* g1 = new QGroupBox(QStringLiteral("TIPO DI ARRORONDAMENTO"), pg);
  auto* l1 = new QVBoxLayout(g1);
  p.tipoArr = new QButtonGroup(pg);
  const char* nomi[] = {"nessun arrotondamento", "per eccesso", "per difetto", "precisione"};
  for (int i = 0; i < 4; ++i) l1->addWidget(radio(nomi[i], p.tipoArr, i, g1));
  auto* g2 = new QGroupBox(QStringLiteral("CIFRE DECIMALI"), pg);
  auto* l2 = new QHBoxLayout(g2);
  p.cifre = new QButtonGroup(pg);
  for (int i = 0; i <= 5; ++i) l2->addWidget(radio(QString::number(i), p.cifre, i, g2));
  lay->addWidget(g1);
  lay->addWidget(g2);
  int t = 0;
  const QString c = d0.toString().toLower();
  for (int i = 0; i < 4; ++i)
    if (c == kCodiciArrotonda[i]) t = i;
  const auto dec = intero(d1);
  p.tipoArr->button(t)->setChecked(true);
  p.cifre->button(dec && *dec >= 0 && *dec <= 5 ? *dec : 2)->setChecked(true);
}

// Only lays out the fields; the labels and texts come from the caller, who also reads the edits
// back, as calcolaRisultato gathers nothing for this kind.
void TWDialogs_RK::paginaAlbero(QWidget* pg) {
  pg->setObjectName("PAlbero");
  pg->setFixedSize(270, 128);
  auto* lay = new QGridLayout(pg);
  L1 = new QLabel(pg);
  L2 = new QLabel(pg);
  L3 = new QLabel(pg);
  L4 = new QLabel(pg);
  E1 = new QLineEdit(pg);
  E2 = new QLineEdit(pg);
  E3 = new QLineEdit(pg);
  E1->setReadOnly(true);
  E2->setReadOnly(true);
  E4 = new QComboBox(pg);
  // The picture index travels as item data because the entries have no text.
  for (int idx : kSimboliAlbero) E4->addItem(icona(idx), QString(), idx);
  lay->addWidget(L1, 0, 0);
  lay->addWidget(E1, 0, 1);
  lay->addWidget(L2, 1, 0);
  lay->addWidget(E2, 1, 1);
  lay->addWidget(L3, 2, 0);
  lay->addWidget(E3, 2, 1);
  lay->addWidget(L4, 3, 0);
  lay->addWidget(E4, 3, 1);
  GBGruppo = new QGroupBox(pg);
  auto* lg = new QHBoxLayout(GBGruppo);
  lg->addWidget(new QLabel(QStringLiteral("Accorpa in"), GBGruppo));
  E5 = new QLineEdit(GBGruppo);
  B5 = new QPushButton(QStringLiteral("..."), GBGruppo);
  B5->setToolTip(QStringLiteral("Crea articolo neutro per accorpamento documenti"));
  lg->addWidget(E5);
  lg->addWidget(B5);
  lay->addWidget(GBGruppo, 4, 0, 1, 2);
  // This only writes the marker "AUTOM." into E5; no article is created here, so acting on the
  // marker is left to whoever reads the field.
  connect(B5, &QPushButton::clicked, this, [this] {
    const int r = MostraMessaggio(
        QStringLiteral("Chiudendo la scheda verrà creato un articolo neutro che verrà "
                       "utilizzato per l'accorpamento nei documenti.\rSi desidera procedere?"),
        TMDomanda, QStringLiteral("Sì;No"), this);
    if (r != PrimoPulsante + 1) E5->setText(QStringLiteral("AUTOM."));
  });
}

// Default input is {unit, quantity}. An empty unit becomes "PZ" and an unreadable quantity 1,
// while a quantity of 0 is kept, because ok tells it from a failed conversion.
void TWDialogs_RK::paginaUMQta(QWidget* pg) {
  Pagine& p = *p_;
  const QVariant d0 = elemento(valore_default, 0);
  const QVariant d1 = elemento(valore_default, 1);
  pg->setObjectName("PUMQta");
  pg->setFixedSize(270, 48);
  auto* lay = new QGridLayout(pg);
  p.edQta = new QComboBox(pg);
  p.edQta->setObjectName("EdQta");
  p.edQta->setEditable(true);
  p.edQta2 = new QDoubleSpinBox(pg);
  p.edQta2->setObjectName("EdQta2");
  p.edQta2->setLocale(localeItaliano());
  p.edQta2->setDecimals(2);
  // Set before the value: a QDoubleSpinBox starts with a maximum of 99.99 and would cut a larger
  // quantity down to it.
  p.edQta2->setRange(-1e12, 1e12);
  p.edQta2->setGroupSeparatorShown(true);
  lay->addWidget(new QLabel(QStringLiteral("Unità di misura"), pg), 0, 0);
  lay->addWidget(p.edQta, 1, 0);
  lay->addWidget(new QLabel(QStringLiteral("Quantità"), pg), 0, 1);
  lay->addWidget(p.edQta2, 1, 1);
  bool ok = false;
  const double q = d1.toDouble(&ok);
  const QString um = d0.toString();
  p.edQta->setEditText(um.isEmpty() ? QStringLiteral("PZ") : um);
  p.edQta2->setValue(ok ? q : 1.0);
}

// Shows the document types as a two-level tree that stays open. The default is a type code; when
// it is empty or not found, the first type is selected.
void TWDialogs_RK::paginaTipoDocumento(QWidget* pg) {
  Pagine& p = *p_;
  const QVariant d0 = elemento(valore_default, 0);
  pg->setObjectName("GrigliaDocumenti");
  auto* lay = new QVBoxLayout(pg);
  p.griglia = new QTreeWidget(pg);
  p.griglia->setHeaderHidden(true);
  p.griglia->setColumnCount(1);
  p.griglia->setRootIsDecorated(false);
  p.griglia->setItemsExpandable(false);
  lay->addWidget(p.griglia);
  const QList<VoceTipoDocumento> tipi = TipiDocumento(Connessione);
  const int righe = static_cast<int>(tipi.size());
  QTreeWidgetItem* corrente = nullptr;
  QTreeWidgetItem* primo = nullptr;
  // Finds the heading of a group again, so types of one group end up together even if their rows
  // are not adjacent. The headings themselves appear in the order in which their groups are first
  // met.
  QMap<QString, QTreeWidgetItem*> gruppi;
  for (const VoceTipoDocumento& t : tipi) {
    QTreeWidgetItem*& g = gruppi[t.gruppo];
    if (!g) {
      g = new QTreeWidgetItem(p.griglia, {t.gruppo});
      QFont f = g->font(0);
      f.setBold(true);
      g->setFont(0, f);
      // Enabled but not selectable, since a heading is not an answer.
      g->setFlags(Qt::ItemIsEnabled);
      g->setSizeHint(0, QSize(0, 30));
    }
    auto* it = new QTreeWidgetItem(g, {t.descrizione});
    it->setData(0, Qt::UserRole, t.codice);
    // Marks the row as a real type. Headings and the "Tabella vuota" row lack this value, which is
    // how the double click below tells them apart.
    it->setData(0, Qt::UserRole + 1, t.gruppo);
    if (!primo) primo = it;
    if (!d0.toString().isEmpty() && t.codice == d0.toString()) corrente = it;
  }
  p.griglia->expandAll();
  if (righe == 0) new QTreeWidgetItem(p.griglia, {QStringLiteral("Tabella vuota")});
  if (corrente || primo) p.griglia->setCurrentItem(corrente ? corrente : primo);
  // A double click confirms like the button, but only on a row that carries a group name.
  connect(p.griglia, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) {
    if (it && !it->data(0, Qt::UserRole + 1).toString().isEmpty()) done(1);
  });
  // Height grows with the number of types and stops 40 pixels short of the screen: 10 types give
  // 315, while 100 would give 1935 and on a screen 1080 high become 1040.
  int alto = righe * 18 + 135;
  if (QScreen* s = QApplication::primaryScreen()) alto = qMin(alto, s->size().height() - 40);
  pg->setFixedSize(411, alto);
}

// The default may be a date or a text. A text that QVariant cannot turn into a date is tried again
// with leggiData, and if no valid date comes out today is shown.
void TWDialogs_RK::paginaData(QWidget* pg) {
  Pagine& p = *p_;
  const QVariant d0 = elemento(valore_default, 0);
  pg->setObjectName("cxData");
  pg->setFixedWidth(270);
  auto* lay = new QVBoxLayout(pg);
  p.data = new QDateEdit(pg);
  p.data->setDisplayFormat("dd/MM/yyyy");
  p.data->setCalendarPopup(true);
  QDate d = d0.toDate();
  if (!d.isValid() && d0.typeId() == QMetaType::QString)
    d = leggiData(d0.toString()).value_or(QDate());
  p.data->setDate(d.isValid() ? d : QDate::currentDate());
  lay->addWidget(p.data);
}

void TWDialogs_RK::paginaNumero(QWidget* pg) {
  Pagine& p = *p_;
  const QVariant d0 = elemento(valore_default, 0);
  pg->setObjectName("cxSpin");
  pg->setFixedWidth(270);
  auto* lay = new QVBoxLayout(pg);
  p.numero = new QDoubleSpinBox(pg);
  p.numero->setLocale(localeItaliano());
  p.numero->setGroupSeparatorShown(true);
  p.numero->setRange(-1e12, 1e12);
  // Element 0 of the list input: 1 (or unreadable) an integer, anything else a decimal.
  const bool decimali = intero(elemento(lista_input, 0)).value_or(1) != 1;
  // This also decides the type of the answer: calcolaRisultato looks at decimals() and returns an
  // integer for 0, a floating-point number otherwise.
  p.numero->setDecimals(decimali ? 2 : 0);
  bool ok = false;
  const double v = d0.toDouble(&ok);
  p.numero->setValue(ok ? v : 0);
  lay->addWidget(p.numero);
}

void TWDialogs_RK::paginaTesto(QWidget* pg) {
  Pagine& p = *p_;
  const QVariant d0 = elemento(valore_default, 0);
  pg->setObjectName("cxText");
  pg->setFixedWidth(270);
  auto* lay = new QVBoxLayout(pg);
  p.testo = new QLineEdit(d0.toString(), pg);
  lay->addWidget(p.testo);
}

// The default is a row number, not the text of an entry. When it is missing or unreadable, -1
// leaves the list without a current row, and -1 is also what the result then holds.
void TWDialogs_RK::paginaLista(QWidget* pg) {
  Pagine& p = *p_;
  const QVariant d0 = elemento(valore_default, 0);
  pg->setObjectName("cxLista");
  auto* lay = new QVBoxLayout(pg);
  p.lista = new QListWidget(pg);
  const QVariantList voci = comeLista(lista_input);
  for (const QVariant& v : voci) p.lista->addItem(v.toString());
  p.lista->setCurrentRow(intero(d0).value_or(-1));
  // 22 pixels for each entry plus 22 for the frame and margins: 5 entries give 132.
  p.lista->setFixedHeight(static_cast<int>(voci.size()) * 22 + 22);
  lay->addWidget(p.lista);
  pg->setFixedWidth(329);
}

// Default and answer are both the position of an entry. Above 10 entries the buttons go into two
// columns, filled downwards, the first taking the odd one: 13 entries make 7 and 6, so entry 7 is
// at row 0 of column 1.
void TWDialogs_RK::paginaOpzioni(QWidget* pg) {
  Pagine& p = *p_;
  const QVariant d0 = elemento(valore_default, 0);
  pg->setObjectName("cxRadio");
  auto* lay = new QGridLayout(pg);
  p.opzioni = new QButtonGroup(pg);
  const QVariantList voci = comeLista(lista_input);
  const bool dueColonne = voci.size() > 10;
  const int perColonna = dueColonne ? static_cast<int>((voci.size() + 1) / 2) : static_cast<int>(voci.size());
  int piuLunga = 0;
  for (int i = 0; i < voci.size(); ++i) {
    const QString t = voci.at(i).toString();
    piuLunga = qMax(piuLunga, static_cast<int>(t.size()));
    lay->addWidget(radio(t, p.opzioni, i, pg), i % qMax(1, perColonna), i / qMax(1, perColonna));
  }
  // There is no button for -1 or for an index beyond the list, so in those cases none is checked.
  if (auto* b = p.opzioni->button(intero(d0).value_or(-1))) b->setChecked(true);
  // Height is computed for one column and halved for two, while the width doubles. With 13
  // entries, the longest of 40 characters: 308 becomes 154 and 310 becomes 620.
  int alto = static_cast<int>(voci.size()) * 22 + 22;
  int largo = qMax(270, 7 * piuLunga + 30);
  if (dueColonne) {
    alto /= 2;
    largo *= 2;
  }
  pg->setFixedSize(largo, alto);
  pg->setProperty("colonne", dueColonne ? 2 : 1);
}

// Serves two kinds with different inputs. FileSpuntati takes the folder from lista_input and the
// mask from valori_input, and lets the user tick several names; FileCartella takes {folder, mask}
// from lista_input and lets the user choose one.
void TWDialogs_RK::paginaFile(QWidget* pg) {
  Pagine& p = *p_;
  const bool spunte = Tipo == FileSpuntati;
  pg->setObjectName(spunte ? "CCC" : "FFF");
  auto* lay = new QVBoxLayout(pg);
  p.file = new QListWidget(pg);
  p.cartella = spunte ? lista_input.toString() : elemento(lista_input, 0).toString();
  const QString maschera = spunte ? valori_input.toString() : elemento(lista_input, 1).toString();
  const QDir dir(p.cartella);
  // The mask may hold several patterns: "*.pdf;*.xml" becomes two filters. An empty mask means no
  // filtering by name.
  const QStringList filtri = maschera.isEmpty() ? QStringList() : maschera.split(';');
  // AllDirs lists subfolders whatever the mask says, and they come before the files. A folder can
  // thus be selected for kind 10, where calcolaRisultato does not take it as an answer.
  const auto voci = dir.entryList(filtri, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::DirsFirst);
  for (const QString& n : voci) {
    auto* it = new QListWidgetItem(n, p.file);
    if (spunte) {
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(Qt::Unchecked);
    }
  }
  lay->addWidget(p.file);
  pg->setFixedSize(spunte ? 270 : 400, spunte ? 182 : 400);
}

// Collects the options of a price-list synchronisation. The page reads the database through
// Connessione and the discount sheets through elencoSchedeSconto, so both must be set before
// SetTipo.
void TWDialogs_RK::paginaSincroListini(QWidget* pg) {
  Pagine& p = *p_;
  const QVariant d0 = elemento(valore_default, 0);
  pg->setObjectName("GruppoSincroListini");
  pg->setFixedSize(345, 429);
  auto* lay = new QVBoxLayout(pg);
  auto* gl = new QGroupBox(QStringLiteral("LISTINO"), pg);
  auto* ll = new QGridLayout(gl);
  p.nomeListino = new QComboBox(gl);
  p.nomeListino->setObjectName("NomeListino");
  p.sigla1 = new QComboBox(gl);
  p.sigla1->setObjectName("Sigla1");
  ll->addWidget(p.nomeListino, 0, 0);
  ll->addWidget(p.sigla1, 0, 1);
  p.gruppoScheda = new QGroupBox(QStringLiteral("SCHEDA SCONTO: "), gl);
  auto* ls = new QHBoxLayout(p.gruppoScheda);
  p.schedaSconto = new QComboBox(p.gruppoScheda);
  p.schedaSconto->setObjectName("CBSchedaSconto");
  ls->addWidget(p.schedaSconto);
  ll->addWidget(p.gruppoScheda, 1, 0, 1, 2);
  lay->addWidget(gl);

  // Refills the second combo for the chosen list, with a blank first entry meaning no choice. It
  // goes through p_ instead of the local p, because it runs again long after this method has
  // returned.
  auto riempiSigle = [this] {
    Pagine& pp = *p_;
    pp.sigla1->clear();
    pp.sigla1->addItem(QString());
    pp.sigla1->addItems(SigleListino(Connessione, pp.nomeListino->currentText()));
    pp.sigla1->setCurrentIndex(0);
  };
  {
    QStringList nomi;
    // Goes into the call as the default name, and is read afterwards as a row number; empty means
    // the first row.
    QString corrente = d0.toString();
    CaricaListaDaSQL(QStringLiteral("SELECT DISTINCT LISTINO FROM CONNESSIONI ORDER BY 1"),
                     Connessione, nomi, true, true, QStringLiteral("LISTINO"), corrente);
    p.nomeListino->addItems(nomi);
    p.nomeListino->setCurrentIndex(corrente.isEmpty() ? 0 : corrente.toInt());
  }
  // Called once by hand, because the first selection was made before the signal is connected.
  riempiSigle();
  connect(p.nomeListino, &QComboBox::currentIndexChanged, this, riempiSigle);
  if (elencoSchedeSconto)
    for (const QString& s : elencoSchedeSconto().split(';', Qt::SkipEmptyParts))
      p.schedaSconto->addItem(s);
  // With fewer than two sheets there is nothing to choose: the box is hidden, the index set to -1,
  // and the result carries an empty text.
  p.gruppoScheda->setVisible(p.schedaSconto->count() >= 2);
  p.schedaSconto->setCurrentIndex(p.schedaSconto->count() >= 2 ? 0 : -1);

  auto* gc = new QGroupBox(QStringLiteral("CONDIZIONI"), pg);
  auto* lc = new QVBoxLayout(gc);
  p.condizioni = new QButtonGroup(pg);
  lc->addWidget(radio(QStringLiteral("sincronizza sempre"), p.condizioni, 1, gc));
  lc->addWidget(radio(QStringLiteral("sincronizza solo in caso di data prezzo più recente"),
                      p.condizioni, 2, gc));
  p.condizioni->button(1)->setChecked(true);
  lay->addWidget(gc);

  auto* gd = new QGroupBox(QStringLiteral("IMPOSTAZIONE DATA"), pg);
  auto* ld = new QGridLayout(gd);
  p.impostaData = new QButtonGroup(pg);
  ld->addWidget(radio(QStringLiteral("applica data del listino"), p.impostaData, 1, gd), 0, 0);
  ld->addWidget(radio(QStringLiteral("forza data di aggiornamento al"), p.impostaData, 2, gd), 1, 0);
  p.dataForzata = new QDateEdit(gd);
  p.dataForzata->setDisplayFormat("dd/MM/yyyy");
  // QDateEdit shows this text in place of its minimum date, so 01/01/1900 stands for "not set" and
  // looks blank.
  p.dataForzata->setSpecialValueText(" ");
  p.dataForzata->setMinimumDate(QDate(1900, 1, 1));
  p.dataForzata->setDate(p.dataForzata->minimumDate());
  p.dataForzata->hide();
  ld->addWidget(p.dataForzata, 1, 1);
  p.impostaData->button(1)->setChecked(true);
  // A click on either option reveals the date. Today replaces it only while it is still the
  // minimum, so a date already typed survives later clicks.
  connect(p.impostaData, &QButtonGroup::idClicked, this, [this] {
    p_->dataForzata->show();
    if (p_->dataForzata->date() == p_->dataForzata->minimumDate())
      p_->dataForzata->setDate(QDate::currentDate());
  });
  lay->addWidget(gd);

  // Builds the part shared by the cost and price sections and hands its widgets back through the
  // reference parameters. The rounding box is created but not put into the returned layout: the
  // caller does that, and so decides what stands above and below it.
  auto gruppoArr = [&](const QString& titolo, const QString& titoloArr, QGroupBox*& gruppo,
                       QButtonGroup*& tipi, QComboBox*& decimali) {
    auto* g = new QGroupBox(titolo, pg);
    auto* lg = new QVBoxLayout(g);
    gruppo = new QGroupBox(titoloArr, g);
    // Unchecking the box is the way to ask for no rounding; the ids 1 to 3 below have no value for
    // it, and codiceArr turns it into "n".
    gruppo->setCheckable(true);
    gruppo->setChecked(true);
    auto* la = new QHBoxLayout(gruppo);
    tipi = new QButtonGroup(pg);
    la->addWidget(radio(QStringLiteral("per eccesso"), tipi, 1, gruppo));
    la->addWidget(radio(QStringLiteral("per difetto"), tipi, 2, gruppo));
    la->addWidget(radio(QStringLiteral("precisione"), tipi, 3, gruppo));
    tipi->button(3)->setChecked(true);
    la->addWidget(new QLabel(QStringLiteral("nr. decimali"), gruppo));
    decimali = new QComboBox(gruppo);
    for (int i = 0; i <= 5; ++i) decimali->addItem(QString::number(i));
    // Index and number of decimals coincide here, so this is 3 decimals.
    decimali->setCurrentIndex(3);
    la->addWidget(decimali);
    lay->addWidget(g);
    return lg;
  };
  QVBoxLayout* la = gruppoArr(QStringLiteral("SINCRONIZZAZIONE/RICALCOLO LISTINO DI ACQUISTO"),
                              QStringLiteral("ARROTONDAMENTO COSTI"), p.arrCosti, p.tipoCosti,
                              p.decCosti);
  p.forzaMolt = new QCheckBox(QStringLiteral("FORZA IL MOLTIPLICATORE A VALORE 1"), pg);
  // Moved to the top of the section, above the rounding box added next.
  la->insertWidget(0, p.forzaMolt);
  la->addWidget(p.arrCosti);
  p.prelevaMetel = new QCheckBox(QStringLiteral("PRELEVA PREZZO DI LISTINO DA CONNESSIONE METEL"), pg);
  la->addWidget(p.prelevaMetel);
  QVBoxLayout* lp = gruppoArr(QStringLiteral("SINCRONIZZAZIONE/RICALCOLO PREZZI A CLIENTE"),
                              QStringLiteral("ARROTONDAMENTO PREZZI"), p.arrPrezzi, p.tipoPrezzi,
                              p.decPrezzi);
  p.ricalcola = new QCheckBox(QStringLiteral("ESEGUI IL RICALCOLO DEI PREZZI"), pg);
  p.ricalcola->setChecked(true);
  lp->insertWidget(0, p.ricalcola);
  lp->addWidget(p.arrPrezzi);
}

void TWDialogs_RK::paginaListaModificabile(QWidget* pg) {
  Pagine& p = *p_;
  pg->setObjectName("cxCombo");
  pg->setFixedWidth(270);
  auto* lay = new QVBoxLayout(pg);
  p.combo = new QComboBox(pg);
  p.combo->setEditable(true);
  for (const QVariant& v : comeLista(lista_input)) p.combo->addItem(v.toString());
  // Must follow the filling: the first item added to an empty combo becomes current and would
  // overwrite the text. The default need not be one of the entries.
  p.combo->setEditText(valore_default.toString());
  lay->addWidget(p.combo);
}

void TWDialogs_RK::paginaTestoLibero(QWidget* pg) {
  Pagine& p = *p_;
  const QVariant d0 = elemento(valore_default, 0);
  pg->setObjectName("cxMemo1");
  pg->setFixedSize(363, 146);
  auto* lay = new QVBoxLayout(pg);
  p.memo = new QPlainTextEdit(d0.toString(), pg);
  lay->addWidget(p.memo);
}

// lista_input is {code, order, description, picture index} and valori_input the list of picture
// indexes already taken. iconeStatiCommessa must be filled beforehand, or the picker has no
// entries.
void TWDialogs_RK::paginaStatoCommessa(QWidget* pg) {
  Pagine& p = *p_;
  pg->setObjectName("GruppoStatiCommessa");
  pg->setFixedSize(330, 82);
  auto* lay = new QGridLayout(pg);
  p.codice = new QLineEdit(elemento(lista_input, 0).toString(), pg);
  p.codice->setMaxLength(1);
  // A code passed in identifies an existing state and cannot be changed; an empty one can be
  // typed, up to one character.
  p.codice->setReadOnly(!p.codice->text().isEmpty());
  p.ordine = new QSpinBox(pg);
  p.ordine->setRange(0, 9999);
  p.ordine->setValue(elemento(lista_input, 1).toInt());
  p.descrizione = new QLineEdit(elemento(lista_input, 2).toString(), pg);
  p.simbolo = new QComboBox(pg);
  for (int idx : iconeStatiCommessa) p.simbolo->addItem(icona(idx), QString(), idx);
  lay->addWidget(new QLabel(QStringLiteral("CODICE/ORD.:"), pg), 0, 0);
  lay->addWidget(p.codice, 0, 1);
  lay->addWidget(p.ordine, 0, 2);
  lay->addWidget(new QLabel(QStringLiteral("DESCRIZIONE:"), pg), 1, 0);
  lay->addWidget(p.descrizione, 1, 1, 1, 2);
  lay->addWidget(new QLabel(QStringLiteral("SIMBOLO:"), pg), 2, 0);
  lay->addWidget(p.simbolo, 2, 1, 1, 2);
  QStringList usati;
  for (const QVariant& v : comeLista(valori_input)) usati << v.toString();
  // Replaces whatever the caller had put there. If valori_input is not a list, this is empty and
  // no symbol is blocked.
  ValoriParticolari = usati;
  // Done before the signal is connected, so the initial symbol does not trigger the check and the
  // button stays enabled until the user changes it. An index not on offer leaves the picker
  // without a selection.
  p.simbolo->setCurrentIndex(p.simbolo->findData(elemento(lista_input, 3).toInt()));
  connect(p.simbolo, &QComboBox::currentIndexChanged, this,
          &TWDialogs_RK::aggiornaConfermaStato);
}

// Starts at one hour and zero minutes whatever valore_default holds.
void TWDialogs_RK::paginaOreMinuti(QWidget* pg) {
  Pagine& p = *p_;
  pg->setObjectName("POre");
  pg->setFixedSize(232, 84);
  auto* lay = new QVBoxLayout(pg);
  auto* g = new QGroupBox(QStringLiteral("STANDARD"), pg);
  auto* lg = new QHBoxLayout(g);
  p.ore = new QSpinBox(g);
  p.ore->setRange(0, 9999);
  p.ore->setValue(1);
  p.minuti = new QSpinBox(g);
  p.minuti->setRange(0, 59);
  p.minuti->setValue(0);
  lg->addWidget(new QLabel(QStringLiteral("ORE:"), g));
  lg->addWidget(p.ore);
  lg->addWidget(new QLabel(QStringLiteral("MIN.:"), g));
  lg->addWidget(p.minuti);
  lay->addWidget(g);
}

// Reads the page into the form expected for its kind. Most kinds answer with a list, even for one
// value, whereas ListaModificabile, TestoLibero and FileSpuntati answer with a plain text; callers
// depend on this difference. Where there is nothing to read, the previous risultato is returned,
// so a value set beforehand survives.
QVariant TWDialogs_RK::calcolaRisultato() const {
  const Pagine& p = *p_;
  // Translates a section of the synchronisation page into the letters of kCodiciArrotonda. The ids
  // here start at 1, unlike those of the rounding page, so the array cannot be indexed with them.
  auto codiceArr = [](const QGroupBox* g, const QButtonGroup* b) -> QString {
    if (!g->isChecked()) return QStringLiteral("n");
    switch (b->checkedId()) {
      case 1: return QStringLiteral("e");
      case 2: return QStringLiteral("d");
      case 3: return QStringLiteral("v");
      default: return QString();
    }
  };
  switch (Tipo) {
    case Arrotonda:
      // checkedId() is -1 when nothing is checked, which would fall outside the array; it is
      // raised to 0.
      return QVariantList{QString::fromLatin1(kCodiciArrotonda[qMax(0, p.tipoArr->checkedId())]),
                          qMax(0, p.cifre->checkedId())};
    case Albero:
      return risultato;
    case UMQta:
      return QVariantList{p.edQta->currentText(), p.edQta2->value()};
    case TipoDocumento: {
      const QTreeWidgetItem* it = p.griglia->currentItem();
      // The list has one element even with no current row; that element is then an invalid
      // QVariant.
      return QVariantList{it ? it->data(0, Qt::UserRole) : QVariant()};
    }
    case Data: {
      // The text on display is tried first, and the date held by the editor is used when leggiData
      // cannot read it.
      const auto d = leggiData(p.data->text());
      return QVariantList{d ? *d : p.data->date()};
    }
    case Numero:
      return QVariantList{p.numero->decimals() > 0 ? QVariant(p.numero->value())
                                                   : QVariant(qRound64(p.numero->value()))};
    case Testo:
      return QVariantList{p.testo->text()};
    case Lista:
      return QVariantList{p.lista->currentRow()};
    case Opzioni:
      return QVariantList{p.opzioni->checkedId()};
    case FileCartella: {
      const QListWidgetItem* it = p.file->currentItem();
      // A list can have a current row that is not selected, so both are tested before the row
      // counts as chosen.
      if (!it || !it->isSelected()) return risultato;
      const QString percorso = QDir(p.cartella).filePath(it->text());
      return QFileInfo(percorso).isFile() ? QVariant(QVariantList{percorso}) : risultato;
    }
    case SincroListini:
      // The caller finds these values by position, so new ones belong at the end. The forced date
      // is always included, even when the option for it is not chosen; element 3 tells which
      // option was.
      return QVariantList{p.nomeListino->currentText(),
                          p.sigla1->currentText(),
                          p.condizioni->checkedId(),
                          p.impostaData->checkedId(),
                          p.dataForzata->date(),
                          p.forzaMolt->isChecked(),
                          codiceArr(p.arrCosti, p.tipoCosti),
                          p.decCosti->currentText().toInt(),
                          p.ricalcola->isChecked(),
                          codiceArr(p.arrPrezzi, p.tipoPrezzi),
                          p.decPrezzi->currentText().toInt(),
                          p.prelevaMetel->isChecked() ? 1 : 0,
                          p.gruppoScheda->isVisible() || p.schedaSconto->count() >= 2
                              ? p.schedaSconto->currentText()
                              : QString()};
    case ListaModificabile:
      return p.combo->currentText();
    case TestoLibero:
      return p.memo->toPlainText();
    case FileSpuntati: {
      QStringList spuntati;
      for (int i = 0; i < p.file->count(); ++i)
        if (p.file->item(i)->checkState() == Qt::Checked) spuntati << p.file->item(i)->text();
      // Names only, without the folder, joined by "|"; with nothing ticked the text is empty.
      return spuntati.join('|');
    }
    case StatoCommessa:
      return QVariantList{p.codice->text(), p.ordine->value(), p.descrizione->text(),
                          p.simbolo->currentData()};
    case OreMinuti:
      // Hours as a decimal number: 1 hour and 30 minutes give 1.5. Dividing by 60.0 rather than 60
      // keeps the fraction.
      return QVariantList{p.ore->value() + p.minuti->value() / 60.0};
    default:
      return risultato;
  }
}

}  // namespace orv
