/*
 * Shows one plant item as an editable card whose working copy is the record r_ and the
 * characteristic list car_. FormShow loads both through SchedaImpianto, Riempi copies them into
 * the widgets, and BSalvaClick gathers the widgets back before saving. Three flags steer the flow:
 * caricando_ silences change signals while code fills widgets, bloccata_ makes the card read-only,
 * and modifica_ marks unsaved work and keeps the user on page 1. The other pages are built on
 * first request and kept in create_.
 */
#include "jobs/ui/TWImpianto.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/util/DatePeriodi.h"
#include "documents/ui/TFrameDocSuDB.h"
#include "jobs/QueryDati.h"
#include "jobs/ui/BarraScheda.h"
#include "jobs/ui/TFrameElencoImpianti.h"
#include "jobs/ui/TFrameOperazioni.h"
#include "jobs/ui/TFrameScadManut.h"
#include "jobs/ui/SupportoFinestre.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "core/util/MessaggiScheda.h"

namespace orv {

namespace {

// Position matters here: page code n is entry n - 1, so code 3 is "OPERAZIONI". MostraPagina takes
// its upper limit from the size of this list, and its switch must follow the same order.
const QStringList& VociPagine() {
  static const QStringList v = {"PRINCIPALE", "VISUALIZZAZIONE AD ALBERO", "OPERAZIONI",
                                "FILES ESTERNI", "CALENDARIO", "STORICO"};
  return v;
}

// The size matches the fixed 160x120 cover label, and the rectangle is drawn to 159x119 so that
// its right and bottom edges fall inside the pixmap.
QPixmap ImmaginePredefinita() {
  QPixmap p(160, 120);
  p.fill(QColor(230, 230, 230));
  QPainter g(&p);
  g.drawRect(0, 0, 159, 119);
  g.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("Nessuna immagine"));
  return p;
}

// Each entry carries a text and a data value. With one column the data is the text itself; with
// two, the second column becomes the data, so the frequency combo shows DESCRIZIONE_FREQ but
// yields FREQUENZASTR. `vuota` puts a blank entry first, which lets the user choose no value.
void RiempiCombo(QComboBox* c, const QSqlDatabase& db, const char* sql, bool vuota) {
  c->clear();
  if (vuota) c->addItem(QString(), QString());
  QueryDati q(db, sql);
  while (q.next()) c->addItem(q.value(0).toString(), q.value(q.query().record().count() > 1 ? 1 : 0));
}

// The "Caratteristica" cell edited in a combo of the names already used; any other name may be
// typed.
class DelegatoCaratteristica : public QStyledItemDelegate {
 public:
  // Keeps a reference to the list, not a copy. The card creates the delegate while the list is
  // still empty, and FormShow fills it later; editors opened after that see the filled list. The
  // list must therefore outlive any use of the delegate.
  DelegatoCaratteristica(const QStringList& suggerimenti, QObject* parent)
      : QStyledItemDelegate(parent), suggerimenti_(suggerimenti) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("EdCaratteristica"));
    c->setEditable(true);
    // NoInsert stops a typed name from becoming a new entry of the combo; the text still reaches
    // the model through setModelData.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(suggerimenti_);
    return c;
  }
  void setEditorData(QWidget* editor, const QModelIndex& i) const override {
    static_cast<QComboBox*>(editor)->setEditText(i.data().toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override {
    // Writes the edit text rather than the chosen index, so a typed name and a picked one are
    // stored the same way. The change then comes back as cellChanged, which copies it into car_.
    m->setData(i, static_cast<QComboBox*>(editor)->currentText());
  }

 private:
  const QStringList& suggerimenti_;
};

}  // namespace

// Builds the widgets, then the connections, and calls FormShow last because that fills widgets
// created throughout this body. Only page 1 is made here; it enters create_ under code 1, so
// MostraPagina finds it ready.
TWImpianto::TWImpianto(TDM_RK& dm, const IngressiImpianto& ingressi, QWidget* parent)
    : QWidget(parent, Qt::Window), dm_(dm), scheda_(dm, ingressi) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(900, 640);
  auto* lay = new QVBoxLayout(this);
  barra_ = CostruisciBarraScheda(this, lay, VociPagine(), [this](int codice) { MostraPagina(codice); });

  auto* principale = new QWidget(barra_.pagine);
  principale->setObjectName(QStringLiteral("PAGINA_PRINC"));
  auto* g = new QGridLayout(principale);
  auto* form = form_ = new QFormLayout;
  settore_ = new QComboBox(principale);
  tipo_ = new QComboBox(principale);
  form->addRow(QStringLiteral("SETTORE:"), settore_);
  form->addRow(QStringLiteral("IMP./APP./SERV.:"), tipo_);
  for (const auto& [etichetta, campo] :
       QList<std::pair<QString, QString>>{{"CODICE:", "CODICESTR"},
                                          {"MATRICOLA:", "MATRICOLA"},
                                          {"BARCODE:", "BARCODE"},
                                          {"DESCRIZIONE BREVE:", "DESCRIZIONE"}}) {
    auto* e = new QLineEdit(principale);
    // The record's field name serves as both object name and key in campi_. Riempi and BSalvaClick
    // loop over that map, so a text field added to this list is loaded, saved, locked and watched
    // for changes without further code.
    e->setObjectName(campo);
    campi_.insert(campo, e);
    form->addRow(etichetta, e);
  }
  frequenza_ = new QComboBox(principale);
  form->addRow(QStringLiteral("FREQUENZA:"), frequenza_);
  auto* umQta = new QHBoxLayout;
  um_ = new QComboBox(principale);
  um_->setEditable(true);
  auto* qta = new QLineEdit(principale);
  qta->setObjectName(QStringLiteral("QTA"));
  // The quantity shares a row with its unit, so it is built apart from the loop above, but it
  // joins campi_ all the same. Loading and saving treat it as a number.
  campi_.insert(QStringLiteral("QTA"), qta);
  umQta->addWidget(um_);
  umQta->addWidget(qta);
  form->addRow(QStringLiteral("UM / Q.TA'"), umQta);
  auto* durata = new QHBoxLayout;
  durata_ = new QLineEdit(principale);
  durata_->setReadOnly(true);
  durataPopup_ = new QToolButton(principale);
  durataPopup_->setText(QStringLiteral("..."));
  durata->addWidget(durata_);
  durata->addWidget(durataPopup_);
  form->addRow(QStringLiteral("TEMPISTICA NECESSARIA PER MANUT. ORDINARIA:"), durata);
  note_ = new QPlainTextEdit(principale);
  note_->setMaximumHeight(70);
  form->addRow(QStringLiteral("NOTE:"), note_);
  // The customer rows sit in a widget of their own so that FormShow can hide them together when
  // the card describes a type rather than a customer's item.
  areaCliente_ = new QWidget(principale);
  auto* fc = new QFormLayout(areaCliente_);
  fc->setContentsMargins(0, 0, 0, 0);
  cliente_ = new QLabel(areaCliente_);
  destinazione_ = new QComboBox(areaCliente_);
  livello_ = new QLabel(areaCliente_);
  fc->addRow(QStringLiteral("CLIENTE:"), cliente_);
  fc->addRow(QStringLiteral("DESTINAZIONE:"), destinazione_);
  fc->addRow(QStringLiteral("LIVELLO"), livello_);
  form->addRow(areaCliente_);
  id_ = new QLabel(principale);
  form->addRow(QStringLiteral("ID"), id_);
  g->addLayout(form, 0, 0);
  copertina_ = new QLabel(principale);
  copertina_->setObjectName(QStringLiteral("Copertina"));
  copertina_->setFixedSize(160, 120);
  copertina_->setAcceptDrops(true);
  // Drops on the label are handled by this window's eventFilter, which avoids a QLabel subclass.
  // The label must also accept drops, or Qt would not send it the drag events.
  copertina_->installEventFilter(this);
  g->addWidget(copertina_, 0, 1, Qt::AlignTop);
  g->addWidget(new QLabel(QStringLiteral("CARATTERISTICHE      PERSONALIZZAZIONI:"), principale), 1, 0, 1, 2);
  griglia_ = new QTableWidget(0, 4, principale);
  griglia_->setHorizontalHeaderLabels({QString(), QStringLiteral("Ord."),
                                       QStringLiteral("Caratteristica"), QStringLiteral("Valore")});
  griglia_->horizontalHeader()->setStretchLastSection(true);
  griglia_->setItemDelegateForColumn(2, new DelegatoCaratteristica(suggerimenti_, griglia_));
  g->addWidget(griglia_, 2, 0, 1, 2);
  navigatore_ = new QWidget(principale);
  auto* nav = new QHBoxLayout(navigatore_);
  nav->setContentsMargins(0, 0, 0, 0);
  auto* aggiungi = new QPushButton(QStringLiteral("AGGIUNGI"), navigatore_);
  auto* cancella = new QPushButton(QStringLiteral("CANCELLA"), navigatore_);
  nav->addWidget(aggiungi);
  nav->addWidget(cancella);
  nav->addStretch();
  g->addWidget(navigatore_, 3, 0, 1, 2);
  barra_.pagine->addWidget(principale);
  create_.insert(1, principale);

  connect(barra_.salva, &QPushButton::clicked, this, [this] { BSalvaClick(); });
  connect(barra_.annulla, &QPushButton::clicked, this, [this] { BAnnullaClick(); });
  connect(barra_.blocca, &QPushButton::clicked, this, [this] { BloccaSbloccaClick(); });
  connect(aggiungi, &QPushButton::clicked, this, [this] { AggiungiCaratteristica(QString()); });
  connect(cancella, &QPushButton::clicked, this, [this] { CancellaCaratteristica(griglia_->currentRow()); });
  // textEdited fires for typing only, not for setText. The note and combo signals connected below
  // also fire when code changes the widgets, which is why Riempi raises caricando_ while it works.
  for (QLineEdit* e : campi_) connect(e, &QLineEdit::textEdited, this, [this] { Modificato(); });
  connect(note_, &QPlainTextEdit::textChanged, this, [this] { Modificato(); });
  for (QComboBox* c : {settore_, tipo_, frequenza_, um_, destinazione_})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { Modificato(); });
  // Copies an edited cell back into car_, whose rows stand in the same order as the grid's. Fills
  // made by code are skipped through caricando_; otherwise building the grid would write half-made
  // rows back into the list.
  connect(griglia_, &QTableWidget::cellChanged, this, [this](int riga, int colonna) {
    if (caricando_ || riga >= car_.size()) return;
    QTableWidgetItem* it = griglia_->item(riga, colonna);
    if (colonna == 0) {
      // Ticking posts the row: its rules applied and its value text made again.
      car_[riga].insert("SELEZIONATO", it->checkState() == Qt::Checked ? "S" : "N");
      PreparaCaratteristica(car_[riga]);
      // Setting the value text would fire cellChanged again and enter this handler a second time.
      // The flag is known to be false here, because the first line of the handler returns when it
      // is raised, so it can simply be lowered afterwards.
      caricando_ = true;
      griglia_->item(riga, 3)->setText(car_[riga].value("CALCOLATO").toString());
      caricando_ = false;
    }
    if (colonna == 1) car_[riga].insert("ORDINAMENTO", it->text().toInt());
    if (colonna == 2) car_[riga].insert("DESCRIZIONE", it->text());
    Modificato();
  });
  // The value column has no in-place editor, as RiempiCaratteristiche clears its editable flag. A
  // double click opens the popup instead, and only while the card is unlocked.
  connect(griglia_, &QTableWidget::cellDoubleClicked, this, [this](int riga, int colonna) {
    if (colonna == 3 && !bloccata_) ApriPopupValore(riga);
  });
  connect(durataPopup_, &QToolButton::clicked, this, [this] {
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QGridLayout(popup);
    l->addWidget(new QLabel(QStringLiteral("HH"), popup), 0, 0);
    l->addWidget(new QLabel(QStringLiteral("MM"), popup), 0, 1);
    auto* ore = new QSpinBox(popup);
    ore->setRange(0, 9999);
    auto* minuti = new QSpinBox(popup);
    minuti->setRange(0, 59);
    // The duration is kept in decimal hours. With 1.75 the hours box gets int(1.75) = 1 and the
    // minutes box qRound(0.75 * 60) = 45. Rounding matters because a fraction such as 0.35 may not
    // come out as exactly 21 minutes in floating point.
    const double d = r_.value("DURATA").toDouble();
    ore->setValue(int(d));
    minuti->setValue(qRound((d - int(d)) * 60));
    l->addWidget(ore, 1, 0);
    l->addWidget(minuti, 1, 1);
    auto* imposta = new QPushButton(QStringLiteral("Imposta"), popup);
    imposta->setEnabled(!bloccata_);
    l->addWidget(imposta, 1, 2);
    // The popup is the context object, so the connection ends when the popup is deleted on close.
    // The two spin boxes are its children and live just as long, which keeps the captured pointers
    // valid inside the handler.
    connect(imposta, &QPushButton::clicked, popup, [this, popup, ore, minuti] {
      ImpostaDurata(ore->value(), minuti->value());
      popup->close();
    });
    popup->resize(durata_->width() - 4, 67);
    popup->move(durata_->mapToGlobal(QPoint(0, durata_->height())));
    popup->show();
  });
  FormShow();
}

TWImpianto* TWImpianto::Apri(TDM_RK& dm, const QString& nome, const QString& titolo,
                             const IngressiImpianto& ingressi) {
  return ApriScheda<TWImpianto>(nome, titolo, dm, ingressi);
}

// Nothing is returned, so a caller that must know whether the work ran to its end sets a flag as
// the last step of the lambda, as BSalvaClick does.
void TWImpianto::Esegui(const std::function<void()>& lavoro) { EseguiOMostra(dm_, lavoro); }

// Runs once, at the end of construction. The combos must be filled before Riempi, because Riempi
// selects entries by searching them; filling them later would drop the selection.
void TWImpianto::FormShow() {
  caricando_ = true;
  const IngressiImpianto& in = scheda_.ingressi();
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  areaCliente_->setVisible(!in.is_tipo);
  for (const char* f : {"MATRICOLA", "BARCODE"}) form_->setRowVisible(campi_.value(f), !in.is_tipo);
  Esegui([&] {
    const QSqlDatabase& db = dm_.Connessione;
    RiempiCombo(settore_, db, "select distinct SETTORE from SETTORI_OGGETTI order by 1", false);
    RiempiCombo(tipo_, db, "select distinct OGGETTO from SETTORI_OGGETTI order by 1", true);
    RiempiCombo(frequenza_, db,
           "select DESCRIZIONE_FREQ, FREQUENZASTR from FREQUENZE where TIPO = 2 order by ORDINAMENTO",
           true);
    RiempiCombo(um_, db, "select distinct UM from CARATT_IMPIANTO where UM is not null order by 1", true);
    suggerimenti_ = scheda_.DescrizioniCaratteristiche();
    destinazione_->clear();
    for (const auto& [id, testo] : IndirizziCliente(db, in.idcliente)) destinazione_->addItem(testo, id);
    // An id below 1 means a new item. It starts unlocked and already marked as modified, so it can
    // be saved at once and MostraPagina refuses the other pages. A stored item starts locked, and
    // the user must unlock it before editing.
    if (in.idimpianto < 1) {
      r_ = scheda_.NuovoElemento();
      car_.clear();
      bloccata_ = false;
      modifica_ = true;
    } else {
      r_ = scheda_.Carica(in.idimpianto);
      car_ = scheda_.Caratteristiche(in.idimpianto);
      bloccata_ = true;
    }
  });
  Riempi();
  CaricaCopertina();
  // The calendar and the history are pages of customers' items only.
  const bool delCliente = !in.is_tipo && r_.value("CLIENTE").toLongLong() > 0;
  // The menu actions carry their page code as data, so codes 5 and 6 are the calendar and the
  // history. MostraPagina repeats the same test, since it can also be called without the menu.
  for (QAction* a : barra_.menuPagine->actions())
    if (a->data().toInt() >= 5) a->setVisible(delCliente);
  caricando_ = false;
  AggiornaBarra();
}

// Copies r_ and car_ into the widgets under caricando_, so that the fill does not count as a user
// change. It leaves modifica_ and the enabled states alone; callers follow it with AggiornaBarra.
void TWImpianto::Riempi() {
  caricando_ = true;
  // Searches the entries' data first and their text second. With no match the index becomes -1,
  // which shows nothing in a fixed combo. An editable one then gets the stored text, so a unit
  // missing from the list is still displayed; this must come after setCurrentIndex, which would
  // otherwise clear it.
  const auto scegli = [](QComboBox* c, const QVariant& v) {
    int i = c->findData(v.toString().trimmed());
    if (i < 0) i = c->findText(v.toString().trimmed());
    c->setCurrentIndex(i);
    if (i < 0 && c->isEditable()) c->setEditText(v.toString().trimmed());
  };
  for (auto it = campi_.begin(); it != campi_.end(); ++it) {
    const QVariant v = r_.value(it.key());
    // The quantity is formatted as a number whatever type the record holds, and so is any other
    // field stored as a double. The remaining fields are shown as trimmed text.
    const bool numero = v.typeId() == QMetaType::Double || it.key() == QLatin1String("QTA");
    it.value()->setText(numero ? formatoNumero(v.toDouble(), 2) : v.toString().trimmed());
  }
  scegli(settore_, r_.value("SETTORE"));
  scegli(tipo_, r_.value("TIPOLOGIA"));
  scegli(frequenza_, r_.value("FREQUENZA"));
  scegli(um_, r_.value("UM"));
  scegli(destinazione_, r_.value("INDIRIZZO"));
  note_->setPlainText(r_.value("NOTE").toString());
  durata_->setText(OreToStr(r_.value("DURATA").toDouble()));
  cliente_->setText(r_.value("RAGSOC1").toString());
  livello_->setText(QString::number(r_.value("LIVELLO").toInt()));
  id_->setText(r_.value("ID").toString());
  // Parts take the head's destination and frequency; only a head has the duration.
  const bool testa = r_.value("LIVELLO").toInt() <= 0;
  durata_->setVisible(testa);
  durataPopup_->setVisible(testa);
  RiempiCaratteristiche();
  caricando_ = false;
}

// Rebuilds the grid from car_, one row per characteristic with the same index. Deleted rows stay
// visible in yellow on red until the card is saved or reloaded, which lets the user restore them
// with the same button.
void TWImpianto::RiempiCaratteristiche() {
  // Riempi calls this with the flag already raised, other methods with it lowered. Restoring the
  // earlier value, rather than setting false, keeps Riempi's own guard in force after the call.
  const bool prima = caricando_;
  caricando_ = true;
  griglia_->setRowCount(car_.size());
  for (int i = 0; i < car_.size(); ++i) {
    const Caratteristica& c = car_[i];
    auto* spunta = new QTableWidgetItem;
    spunta->setCheckState(c.value("SELEZIONATO").toString() == "S" ? Qt::Checked : Qt::Unchecked);
    griglia_->setItem(i, 0, spunta);
    griglia_->setItem(i, 1, new QTableWidgetItem(c.value("ORDINAMENTO").toString()));
    griglia_->setItem(i, 2, new QTableWidgetItem(c.value("DESCRIZIONE").toString()));
    auto* valore = new QTableWidgetItem(c.value("CALCOLATO").toString());
    valore->setFlags(valore->flags() & ~Qt::ItemIsEditable);
    griglia_->setItem(i, 3, valore);
    const bool cancellato = c.value("CANCELLATO").toString() == "S";
    for (int k = 0; k < 4; ++k) {
      griglia_->item(i, k)->setBackground(cancellato ? QBrush(Qt::red) : QBrush());
      griglia_->item(i, k)->setForeground(cancellato ? QBrush(Qt::yellow) : QBrush());
      // With only ItemIsEnabled left, these cells can be neither selected nor edited. The flags
      // belong to the items, so a change of lock takes effect only when the grid is filled again.
      if (bloccata_ && k > 0) griglia_->item(i, k)->setFlags(Qt::ItemIsEnabled);
    }
  }
  caricando_ = prima;
}

// Only the first user change gets past this test, so the bar is not refreshed at each keystroke.
// Methods that change car_ or r_ directly set modifica_ themselves.
void TWImpianto::Modificato() {
  if (caricando_ || bloccata_ || modifica_) return;
  modifica_ = true;
  AggiornaBarra();
}

// Brings the widgets into line with bloccata_, modifica_ and the item's level; call it after
// changing any of them. Frequency and destination need both an unlocked card and a head item, that
// is LIVELLO 0 or less.
void TWImpianto::AggiornaBarra() {
  AggiornaBarraScheda(barra_, modifica_, bloccata_);
  navigatore_->setVisible(!bloccata_);
  for (QLineEdit* e : campi_) e->setReadOnly(bloccata_);
  note_->setReadOnly(bloccata_);
  const bool testa = r_.value("LIVELLO").toInt() <= 0;
  for (QComboBox* c : {settore_, tipo_, um_}) c->setEnabled(!bloccata_);
  frequenza_->setEnabled(!bloccata_ && testa);
  destinazione_->setEnabled(!bloccata_ && testa);
  durataPopup_->setEnabled(true);  // its "Imposta" says when the card is locked
  griglia_->setEditTriggers(bloccata_ ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::AllEditTriggers);
}

// Only the lock changes; unsaved edits and modifica_ survive it. The grid is filled again because
// its cell flags depend on the lock.
void TWImpianto::BloccaSbloccaClick() {
  bloccata_ = !bloccata_;
  RiempiCaratteristiche();
  AggiornaBarra();
}

// Gathers the widgets into r_, saves it with car_ and returns true only if Salva came back
// normally. On failure modifica_ keeps its value and the widgets keep their contents, so the user
// can correct them and try again.
bool TWImpianto::BSalvaClick() {
  // A quantity that does not read as a number keeps the stored one.
  const double qta = leggiNumero(campi_.value("QTA")->text()).value_or(r_.value("QTA").toDouble());
  for (auto it = campi_.begin(); it != campi_.end(); ++it) r_.insert(it.key(), it.value()->text());
  r_.insert("QTA", qta);
  r_.insert("SETTORE", settore_->currentText());
  r_.insert("TIPOLOGIA", tipo_->currentText());
  // Stores the entry's data, the FREQUENZASTR value, not the description on display. Riempi finds
  // the entry again through the same data.
  r_.insert("FREQUENZA", frequenza_->currentData().toString());
  r_.insert("UM", um_->currentText());
  r_.insert("NOTE", note_->toPlainText());
  // With no destination selected, the record keeps the address it already had instead of receiving
  // an empty one.
  if (destinazione_->currentIndex() >= 0) r_.insert("INDIRIZZO", destinazione_->currentData());
  bool ok = false;
  Esegui([&] {
    scheda_.Salva(r_, car_);
    ok = true;
  });
  if (!ok) return false;
  modifica_ = false;
  setWindowTitle(SchedaImpianto::Titolo(r_));
  // Filling again shows the record in its display form, for instance the quantity with two
  // decimals however it was typed.
  Riempi();
  AggiornaBarra();
  return true;
}

// A new item has no stored state to return to, so cancelling closes the card. modifica_ is lowered
// before close() because closeEvent hands it to the check that can refuse the closing. A stored
// item is read again, which also drops added rows and deletion marks; the lock stays as it was.
void TWImpianto::BAnnullaClick() {
  if (scheda_.ingressi().idimpianto < 1) {
    modifica_ = false;
    close();
    return;
  }
  modifica_ = false;
  Esegui([&] {
    r_ = scheda_.Carica(scheda_.ingressi().idimpianto);
    car_ = scheda_.Caratteristiche(scheda_.ingressi().idimpianto);
  });
  Riempi();
  AggiornaBarra();
}

// Writes straight into r_, since the duration box is read-only and BSalvaClick does not collect
// it. The lock is tested here as well as on the popup's button, because the method can be called
// directly.
void TWImpianto::ImpostaDurata(int ore, int minuti) {
  if (bloccata_) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgSchedaBloccata), TMInformazione,
                                QStringLiteral("Ok"));
    return;
  }
  r_.insert("DURATA", DurataDaOreMinuti(ore, minuti));
  durata_->setText(OreToStr(r_.value("DURATA").toDouble()));
  modifica_ = true;
  AggiornaBarra();
}

// ID 0 marks the row as not yet stored, which CancellaCaratteristica relies on. The order number
// is worked out from the list before the new row joins it. The cursor then moves to the
// description cell of the new row, ready for typing.
void TWImpianto::AggiungiCaratteristica(const QString& descrizione) {
  if (bloccata_) return;
  car_ << Caratteristica{{"ID", 0},           {"ID_IMP_APP", 0},
                         {"SELEZIONATO", "N"}, {"CANCELLATO", "N"},
                         {"DESCRIZIONE", descrizione}, {"ORDINAMENTO", ProssimoOrdinamento(car_)},
                         {"MIS_RANGE_NULLA", QString()}};
  RiempiCaratteristiche();
  griglia_->setCurrentCell(car_.size() - 1, 2);
  modifica_ = true;
  AggiornaBarra();
}

// A row never stored is simply removed. A stored one stays in car_ with its CANCELLATO mark
// flipped, so "N" becomes "S" and a second click restores it. With no current row the grid passes
// -1, which the bounds test turns away.
void TWImpianto::CancellaCaratteristica(int riga) {
  if (bloccata_ || riga < 0 || riga >= car_.size()) return;
  if (car_[riga].value("ID").toLongLong() <= 0)
    car_.removeAt(riga);
  else
    car_[riga].insert("CANCELLATO", car_[riga].value("CANCELLATO").toString() == "S" ? "N" : "S");
  RiempiCaratteristiche();
  modifica_ = true;
  AggiornaBarra();
}

// PreparaCaratteristica must run after the fields are set and before the grid is filled, because
// the grid shows the CALCOLATO text, not the separate values.
void TWImpianto::ImpostaValore(int riga, const QString& tipo, const QString& testo,
                               const QString& um, double da, double a) {
  if (riga < 0 || riga >= car_.size() || bloccata_) return;
  Caratteristica& c = car_[riga];
  c.insert("MIS_RANGE_NULLA", tipo);
  c.insert("VALORESTR", testo);
  c.insert("UM", um);
  c.insert("VALOREDA", da);
  c.insert("VALOREA", a);
  PreparaCaratteristica(c);
  RiempiCaratteristiche();
  modifica_ = true;
  AggiornaBarra();
}

// Builds a popup that edits one characteristic and hands the result to ImpostaValore on OK.
// Closing it any other way leaves the chosen values unapplied.
void TWImpianto::ApriPopupValore(int riga) {
  if (riga < 0 || riga >= car_.size()) return;
  Caratteristica& c = car_[riga];
  // Comes before the editors are made, because they read their starting values, the type included,
  // from this row.
  Esegui([&] { scheda_.TipoDaDescrizione(c); });
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setObjectName(QStringLiteral("PopupValore"));
  popup->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = new QHBoxLayout(popup);
  auto* tipo = new QComboBox(popup);
  tipo->addItem(QString(), QString());
  tipo->addItem(QStringLiteral("TESTO"), QStringLiteral("T"));
  tipo->addItem(QStringLiteral("MISURA"), QStringLiteral("M"));
  tipo->addItem(QStringLiteral("RANGO"), QStringLiteral("R"));
  // findData gives -1 for an unknown type, and max turns that into 0, the blank entry.
  tipo->setCurrentIndex(std::max(0, tipo->findData(c.value("MIS_RANGE_NULLA").toString())));
  auto* testo = new QComboBox(popup);
  testo->setEditable(true);
  Esegui([&] { testo->addItems(scheda_.ValoriTesto(c.value("DESCRIZIONE").toString())); });
  testo->setEditText(c.value("VALORESTR").toString());
  auto* um = new QComboBox(popup);
  um->setEditable(true);
  // Takes the units from the card's own combo, already filled by FormShow, so no further query is
  // needed.
  for (int i = 0; i < um_->count(); ++i) um->addItem(um_->itemText(i));
  um->setEditText(c.value("UM").toString());
  auto* da = new QDoubleSpinBox(popup);
  auto* a = new QDoubleSpinBox(popup);
  for (QDoubleSpinBox* s : {da, a}) {
    s->setRange(-1e9, 1e9);
    s->setDecimals(2);
    s->setGroupSeparatorShown(true);
  }
  da->setValue(c.value("VALOREDA").toDouble());
  a->setValue(c.value("VALOREA").toDouble());
  auto* ok = new QPushButton(QStringLiteral("OK"), popup);
  for (QWidget* w : QList<QWidget*>{tipo, testo, um, da, a, ok}) l->addWidget(w);
  // Shows the editors that suit the type: T only the text, M the unit and one number, R the unit
  // and both numbers, blank none of them.
  const auto vista = [=] {
    const QString k = tipo->currentData().toString();
    testo->setVisible(k == "T");
    um->setVisible(k == "M" || k == "R");
    da->setVisible(k == "M" || k == "R");
    a->setVisible(k == "R");
  };
  // The starting type was set before the signal is connected, so the first layout needs this
  // explicit call.
  vista();
  connect(tipo, &QComboBox::currentIndexChanged, popup, vista);
  // Captures the row index rather than the reference into car_, which would dangle if the list
  // were reallocated; ImpostaValore checks the index again. All the editors' values are passed,
  // hidden ones included.
  connect(ok, &QPushButton::clicked, popup, [=, this] {
    ImpostaValore(riga, tipo->currentData().toString(), testo->currentText(), um->currentText(),
                  da->value(), a->value());
    popup->close();
    griglia_->setFocus();
  });
  const QRect cella = griglia_->visualRect(griglia_->model()->index(riga, 3));
  popup->move(griglia_->viewport()->mapToGlobal(cella.bottomLeft()));
  // The popup is at least 360 pixels wide: a 250-pixel cell gives 360, a 500-pixel one gives 500.
  popup->resize(std::max(cella.width(), 360), popup->sizeHint().height());
  popup->show();
}

// The picture on screen is reloaded only when the files were accepted; otherwise the label stays
// as it was and the false result lets eventFilter leave the drop unaccepted.
bool TWImpianto::AssegnaCopertina(const QStringList& file) {
  bool ok = false;
  Esegui([&] { ok = scheda_.AssegnaCopertina(file); });
  if (ok) CaricaCopertina();
  return ok;
}

void TWImpianto::CaricaCopertina() {
  // fromData returns a null image for empty or unreadable bytes, and the branches below choose
  // what to show then. A readable picture is scaled within the label in its own proportions:
  // 600x600 becomes 120x120. On the first call the label has no pixmap yet, so a failure shows the
  // placeholder.
  const QImage i = QImage::fromData(scheda_.CaricaCopertina());
  if (!i.isNull())
    copertina_->setPixmap(QPixmap::fromImage(i).scaled(copertina_->size(), Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation));
  else if (!copertina_->pixmap().isNull() && scheda_.ingressi().idimpianto > 0)
    return;  // an unreadable picture leaves the previous one
  else
    copertina_->setPixmap(ImmaginePredefinita());
}

// Refuses a page when the code is out of range, when the card has unsaved changes, when the item
// has no id yet, or when a customer-only page is asked for an item without a customer. Page 1
// passes these tests even with changes pending.
bool TWImpianto::MostraPagina(int codice) {
  if (codice < 1 || codice > VociPagine().size()) return false;
  if (modifica_ && codice != 1) return false;
  const bool delCliente = !scheda_.ingressi().is_tipo && r_.value("CLIENTE").toLongLong() > 0;
  if ((codice == 5 || codice == 6) && !delCliente) return false;
  const qint64 id = r_.value("ID").toLongLong();
  if (codice > 1 && id <= 0) return false;
  // A page is built once, from the values r_ holds at that moment, and later requests show the
  // same widget. The builder lambda captures by reference, so it must run within this call.
  if (!create_.contains(codice))
    create_.insert(codice, NuovaPaginaScheda(barra_.pagine, VociPagine()[codice - 1], [&](QWidget* pagina) -> QWidget* {
      switch (codice) {
        case 2: {
          auto* f = new TFrameElencoImpianti(dm_, pagina);
          f->setObjectName(QStringLiteral("FrameAlberoImpianti"));
          f->InitFrameElencoImpianti({QStringLiteral("IMPIANTO"), id});
          return f;
        }
        case 3: {
          auto* f = new TFrameOperazioni(dm_, pagina);
          f->setObjectName(QStringLiteral("FrameOperazioni"));
          f->InitFrameoperazioni({id, r_.value("CAPOFILAID"), QStringLiteral("S"),
                                  r_.value("CLIENTE").toLongLong() == 0, r_.value("CODICECOMPLETO2"),
                                  r_.value("FREQUENZA")});
          return f;
        }
        case 4: {
          auto* f = new TFrameDocSuDB(dm_, pagina);
          f->setObjectName(QStringLiteral("FRAMEDOC_") + QString::number(id));
          f->InitFrameDocSuDB({dm_.FILE_CONFIGURAZIONE, QStringLiteral("DocExtOV"), QStringLiteral("IMPIANTI"),
                               id, QStringLiteral("IMPIANTI"), QStringLiteral("Stampa su intervento"),
                               QStringLiteral("Stampa su fatturazione"), QString(), QString()});
          return f;
        }
        case 5: {
          auto* f = new TFrameScadManut(dm_, pagina);
          f->setObjectName(QStringLiteral("FrameScadManut_Imp_") + QString::number(id));
          // The first parameter depends on the level, 2 for level 0 and 4 for any other. The code
          // is cut to its first ten characters, and a shorter one passes whole.
          f->InitFrameScadManut(QVariantList{r_.value("LIVELLO").toInt() == 0 ? 2 : 4, id,
                                             r_.value("CODICESTR").toString().left(10)});
          return f;
        }
        case 6:
          return PaginaStorico(pagina);
      }
      return nullptr;
    }));
  barra_.pagine->setCurrentWidget(create_.value(codice));
  return true;
}

bool TWImpianto::eventFilter(QObject* o, QEvent* e) {
  if (o == copertina_ && (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)) {
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types. The enter
    // event must be accepted, or Qt would not deliver the drop.
    auto* d = static_cast<QDragMoveEvent*>(e);
    // A card opened for a new item refuses drags, since it was opened without an id to attach a
    // picture to.
    if (d->mimeData()->hasUrls() && scheda_.ingressi().idimpianto > 0) d->acceptProposedAction();
    else d->ignore();
    return true;
  }
  if (o == copertina_ && e->type() == QEvent::Drop) {
    auto* d = static_cast<QDropEvent*>(e);
    QStringList file;
    // Entries that are not local files, such as a web address dragged from a browser, are left
    // out; the list may therefore reach AssegnaCopertina empty.
    for (const QUrl& u : d->mimeData()->urls())
      if (u.isLocalFile()) file << u.toLocalFile();
    if (AssegnaCopertina(file)) d->acceptProposedAction();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

// Passes the unsaved-changes flag along with the event, so modifica_ must be up to date before
// close() is called.
void TWImpianto::closeEvent(QCloseEvent* e) { ChiusuraRifiutata(dm_, modifica_, e); }

}  // namespace orv
