/*
 * Edits the maintenance card held by scheda_ through one window of form fields. An edit signal
 * passes the Attivo() check, goes into scheda_ through one of its setters, and for most editors
 * Aggiorna() then reads the current row back into the whole form. The caricando_ flag is raised
 * while the form is being filled, so that those programmatic changes are not taken for the user's
 * and written back. Saving, cancelling and closing all hinge on scheda_.InModifica(), which also
 * decides which buttons show.
 */
#include "jobs/ui/TWScadenzaManutenzione.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "finance/ui/ModelloTitoli.h"
#include "jobs/QueryDati.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// A null value gives an empty string, and the trim lets codes stored with outer blanks match the
// combo entries looked up in Aggiorna().
QString Testo(const QVariant& v) { return v.toString().trimmed(); }

QToolButton* Pulsante(const QString& testo, const QString& suggerimento, QWidget* padre) {
  auto* b = new QToolButton(padre);
  b->setText(testo);
  b->setToolTip(suggerimento);
  return b;
}

}  // namespace

// Qt::Window keeps the card a top-level window even when it has a parent, which Apri() needs in
// order to find it among the top-level widgets. Widgets come first, then the connections, and the
// data last.
TWScadenzaManutenzione::TWScadenzaManutenzione(TDM_RK& dm, const QString& id_scadmanut,
                                               const QString& id_planner, QWidget* parent)
    : QWidget(parent, Qt::Window),
      _id_scadmanut(id_scadmanut),
      _id_planner(id_planner),
      dm_(dm),
      scheda_(dm.Connessione) {
  // A closed card is destroyed, so a pointer returned by Apri() must not be kept past the closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Scheda intervento/scadenza"));
  resize(760, 620);
  auto* radice = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  salva_ = new QPushButton(QStringLiteral("Salva"), this);
  annulla_ = new QPushButton(QStringLiteral("Annulla"), this);
  blocca_ = new QPushButton(QStringLiteral("Blocca/Sblocca scheda"), this);
  barra->addWidget(salva_);
  barra->addWidget(annulla_);
  barra->addWidget(blocca_);
  barra->addStretch(1);
  radice->addLayout(barra);

  pannelloCliente_ = new QGroupBox(QStringLiteral("CLIENTE / CONTRATTO / IMPIANTO"), this);
  auto* fc = new QFormLayout(pannelloCliente_);
  auto* rigaCliente = new QHBoxLayout;
  cliente_ = new QLineEdit(pannelloCliente_);
  cliente_->setReadOnly(true);
  rigaCliente->addWidget(cliente_, 1);
  QToolButton* sceltaCliente = Pulsante(QStringLiteral("..."), QStringLiteral("Scegli cliente"), pannelloCliente_);
  QToolButton* vuotaCliente = Pulsante(QStringLiteral("X"), QStringLiteral("Togli cliente"), pannelloCliente_);
  QToolButton* schedaCliente = Pulsante(QStringLiteral("→"), QStringLiteral("Scheda cliente"), pannelloCliente_);
  for (QToolButton* b : {sceltaCliente, vuotaCliente, schedaCliente}) rigaCliente->addWidget(b);
  fc->addRow(QStringLiteral("CLIENTE:"), rigaCliente);
  destinazione_ = new QComboBox(pannelloCliente_);
  fc->addRow(QStringLiteral("DESTINAZIONE:"), destinazione_);
  contratto_ = new QComboBox(pannelloCliente_);
  fc->addRow(QStringLiteral("CONTRATTO:"), contratto_);
  auto* rigaImpianto = new QHBoxLayout;
  impianto_ = new QLineEdit(pannelloCliente_);
  impianto_->setReadOnly(true);
  rigaImpianto->addWidget(impianto_, 1);
  QToolButton* sceltaImpianto = Pulsante(QStringLiteral("..."), QStringLiteral("Scelta impianto"), pannelloCliente_);
  QToolButton* vuotaImpianto = Pulsante(QStringLiteral("X"), QStringLiteral("Togli impianto"), pannelloCliente_);
  QToolButton* schedaImpianto = Pulsante(QStringLiteral("→"), QStringLiteral("Scheda impianto"), pannelloCliente_);
  for (QToolButton* b : {sceltaImpianto, vuotaImpianto, schedaImpianto}) rigaImpianto->addWidget(b);
  fc->addRow(QStringLiteral("IMPIANTO:"), rigaImpianto);
  radice->addWidget(pannelloCliente_);

  auto* richiesta = new QGroupBox(QStringLiteral("DATI RICHIESTA"), this);
  auto* fr = new QFormLayout(richiesta);
  // An empty date shows blank: the editor's lowest date stands for it.
  const auto data = [richiesta] {
    auto* d = new QDateEdit(richiesta);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMinimumDate(QDate(1900, 1, 1));
    // The text is a single blank because Qt treats an empty special value text as none set and
    // would show 01/01/1900.
    d->setSpecialValueText(QStringLiteral(" "));
    return d;
  };
  dataTicket_ = data();
  codTicket_ = new QLineEdit(richiesta);
  prevista_ = data();
  massima_ = data();
  urgenza_ = new QComboBox(richiesta);
  categoria_ = new QComboBox(richiesta);
  ore_ = new QSpinBox(richiesta);
  ore_->setRange(0, 8);
  minuti_ = new QSpinBox(richiesta);
  // The range goes one step beyond 0 and 45 on each side: stepping down from 0 passes -15 to
  // ImpostaMinuti and stepping up from 45 passes 60. Aggiorna() then shows the minutes and hours
  // the row holds after the call.
  minuti_->setRange(-15, 60);
  minuti_->setSingleStep(15);
  descrizione_ = new QLineEdit(richiesta);
  fr->addRow(QStringLiteral("DATA TICKET:"), dataTicket_);
  fr->addRow(QStringLiteral("COD. TICKET:"), codTicket_);
  fr->addRow(QStringLiteral("DATA INTERVENTO:"), prevista_);
  fr->addRow(QStringLiteral("URGENZA:"), urgenza_);
  fr->addRow(QStringLiteral("DATA MAX.:"), massima_);
  auto* durata = new QHBoxLayout;
  durata->addWidget(ore_);
  durata->addWidget(minuti_);
  fr->addRow(QStringLiteral("DURATA (ORE/MINUTI):"), durata);
  fr->addRow(QStringLiteral("CATEGORIA:"), categoria_);
  fr->addRow(QStringLiteral("DESCRIZIONE:"), descrizione_);
  radice->addWidget(richiesta);
  // Created on the window, then moved under the notes box when it is added to that box's layout.
  note_ = new QPlainTextEdit(this);
  auto* pn = new QGroupBox(QStringLiteral("NOTE"), this);
  (new QVBoxLayout(pn))->addWidget(note_);
  radice->addWidget(pn, 1);
  pannelloGriglia_ = new QGroupBox(QStringLiteral("DETTAGLIO RIFERIMENTI"), this);
  griglia_ = new QTableView(pannelloGriglia_);
  modello_ = new ModelloTitoli(&scheda_.Righe(),
                               {{"DATA_PREVISTA", "Data prev."}, {"DATA_MAX", "Data max."},
                                {"DESCRIZIONE", "Descrizione"}, {"CATEGDESCR_SCAD", "Categoria"},
                                {"HHMMSTR", "Durata"}},
                               this);
  griglia_->setModel(modello_);
  // Grid columns follow the field order of the row set, so each field outside the five titled ones
  // is hidden by its position. A new visible column needs its name in both lists.
  for (int c = 0; c < scheda_.Righe().FieldCount(); ++c)
    griglia_->setColumnHidden(c, !QStringList({"DATA_PREVISTA", "DATA_MAX", "DESCRIZIONE",
                                               "CATEGDESCR_SCAD", "HHMMSTR"})
                                      .contains(scheda_.Righe().Field(c).Nome));
  griglia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
  (new QVBoxLayout(pannelloGriglia_))->addWidget(griglia_);
  radice->addWidget(pannelloGriglia_, 1);

  connect(salva_, &QPushButton::clicked, this, &TWScadenzaManutenzione::BSalvaClick);
  connect(annulla_, &QPushButton::clicked, this, &TWScadenzaManutenzione::BAnnullaClick);
  connect(blocca_, &QPushButton::clicked, this, &TWScadenzaManutenzione::BloccaSbloccaClick);
  connect(sceltaCliente, &QToolButton::clicked, this, &TWScadenzaManutenzione::ScegliCliente);
  connect(vuotaCliente, &QToolButton::clicked, this, [this] {
    if (!Attivo()) return;
    scheda_.SvuotaCliente();
    Aggiorna();
  });
  // Opening the customer's card changes nothing here, so it skips the Attivo() check; a null or
  // zero id does nothing.
  connect(schedaCliente, &QToolButton::clicked, this, [this] {
    const qint64 c = scheda_.Righe().Value(QStringLiteral("ID_CLIENTE")).toLongLong();
    if (c > 0) dm_.ApriSchedaCliente(c);
  });
  connect(sceltaImpianto, &QToolButton::clicked, this, &TWScadenzaManutenzione::ScegliImpianto);
  connect(vuotaImpianto, &QToolButton::clicked, this, [this] {
    if (!Attivo()) return;
    scheda_.SvuotaImpianto();
    Aggiorna();
  });
  connect(schedaImpianto, &QToolButton::clicked, this, [this] {
    const qint64 i = scheda_.Righe().Value(QStringLiteral("ID_IMPIANTO")).toLongLong();
    if (i > 0) dm_.ApriSchedaImpianto(i);
  });
  // The item data carries the address id. The full refresh is needed because the contract list is
  // read for the customer and address together.
  connect(destinazione_, &QComboBox::activated, this, [this](int i) {
    if (caricando_ || !Attivo()) return;
    scheda_.ImpostaDestinazione(destinazione_->itemData(i).toLongLong());
    Aggiorna();
  });
  // The blank first entry carries 0, so choosing it writes 0 to ID_CONTRATTO and takes the
  // contract off.
  connect(contratto_, &QComboBox::activated, this, [this](int i) {
    if (caricando_ || !Attivo()) return;
    scheda_.ImpostaCampo(QStringLiteral("ID_CONTRATTO"), contratto_->itemData(i).toLongLong());
    Aggiorna();
  });
  connect(urgenza_, &QComboBox::activated, this, [this](int i) {
    if (caricando_ || !Attivo()) return;
    scheda_.ImpostaUrgenza(urgenza_->itemData(i).toString());
    Aggiorna();
  });
  connect(categoria_, &QComboBox::activated, this, [this](int i) {
    if (caricando_ || !Attivo()) return;
    scheda_.ImpostaCategoria(categoria_->itemText(i));
    Aggiorna();
  });
  // Unlike the combos' activated signal, valueChanged also fires on setValue. Without the
  // caricando_ test, Aggiorna() filling this box would write to the row and call itself again.
  connect(ore_, &QSpinBox::valueChanged, this, [this](int v) {
    if (caricando_ || !Attivo()) return;
    scheda_.ImpostaOre(v);
    Aggiorna();
  });
  connect(minuti_, &QSpinBox::valueChanged, this, [this](int v) {
    if (caricando_ || !Attivo()) return;
    scheda_.ImpostaMinuti(v);
    Aggiorna();
  });
  // One handler for the three dates, told apart by field name. It reverses the mapping in
  // Aggiorna(): 01/01/1900 is stored as a null value, any other day as itself.
  const auto dataCambiata = [this](QDateEdit* editor, const char* campo) {
    connect(editor, &QDateEdit::dateChanged, this, [this, campo](const QDate& d) {
      if (caricando_ || !Attivo()) return;
      scheda_.ImpostaCampo(QLatin1String(campo), d == QDate(1900, 1, 1) ? QVariant() : QVariant(d));
      StatoPulsanti();
    });
  };
  dataCambiata(dataTicket_, "DATA_TICKET");
  dataCambiata(prevista_, "DATA_PREVISTA");
  dataCambiata(massima_, "DATA_MAX");
  // The text fields refresh only the buttons. A full Aggiorna() at each keystroke would call
  // setText and throw the cursor to the end of the line.
  connect(codTicket_, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (!caricando_ && Attivo()) scheda_.ImpostaCampo(QStringLiteral("COD_TICKET"), t);
    StatoPulsanti();
  });
  connect(descrizione_, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (!caricando_ && Attivo()) scheda_.ImpostaCampo(QStringLiteral("DESCRIZIONE"), t);
    StatoPulsanti();
  });
  // textChanged also fires on setPlainText, so here caricando_ is what keeps loaded notes from
  // counting as an edit.
  connect(note_, &QPlainTextEdit::textChanged, this, [this] {
    if (!caricando_ && Attivo()) scheda_.ImpostaCampo(QStringLiteral("NOTE"), note_->toPlainText());
    StatoPulsanti();
  });
  // The selection model exists only once setModel has run, and another setModel would replace it
  // and drop this connection. While an edit is open the current row stays put, so pending changes
  // remain tied to the row they were made on.
  connect(griglia_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            if (caricando_ || !i.isValid() || scheda_.InModifica()) return;
            scheda_.Righe().MoveTo(i.row());
            Aggiorna();
          });
  // Last, because it fills every widget built above and relies on the handlers already honouring
  // caricando_.
  Mostra();
}

TWScadenzaManutenzione::~TWScadenzaManutenzione() = default;

// The object name is the window's identity: a card already open under chiave is reused as it is,
// and ids and planner are then ignored. A new card has no parent and lives until it is closed.
TWScadenzaManutenzione* TWScadenzaManutenzione::Apri(TDM_RK& dm, const QString& ids,
                                                     const QString& planner, const QString& chiave) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<TWScadenzaManutenzione*>(w); s && s->objectName() == chiave) {
      s->show();
      s->raise();
      s->activateWindow();
      return s;
    }
  auto* s = new TWScadenzaManutenzione(dm, ids, planner);
  s->setObjectName(chiave);
  s->show();
  return s;
}

// automatica_ starts true, so a fresh card accepts changes at once. With it off and no edit open,
// the handlers that write to the row do nothing.
bool TWScadenzaManutenzione::Attivo() const { return scheda_.InModifica() || automatica_; }

// Runs once, from the constructor: the urgency and category entries are appended without clearing,
// so a second call would double them. A failed load is reported and the window still opens with
// whatever was read.
void TWScadenzaManutenzione::Mostra() {
  caricando_ = true;
  try {
    // The code travels as item data beside the label: code "1" with description "Alta" shows "1 -
    // Alta" but passes "1" to ImpostaUrgenza. Categories have no code and are matched by their
    // text.
    for (const SchedaVisita::Urgenza& u : scheda_.Urgenze())
      urgenza_->addItem(u.codice + QStringLiteral(" - ") + u.descrizione, u.codice);
    categoria_->addItems(SchedaVisita::Categorie());
    scheda_.Carica(_id_scadmanut);
  } catch (const std::exception& e) {
    dm_.interazione().Messaggio(QString::fromUtf8(e.what()), TMErrore, QStringLiteral("Ok"));
  }
  caricando_ = false;
  // Both depend on the rows just loaded, so they come after Carica and are set only here.
  pannelloGriglia_->setVisible(scheda_.GrigliaVisibile());
  pannelloCliente_->setEnabled(scheda_.PannelliAbilitati());
  Aggiorna();
}

// Rebuilds the lists that depend on the row's customer and address. An exception goes up to
// Aggiorna(), which reports it and goes on with the other fields.
void TWScadenzaManutenzione::RiempiElenchi() {
  MemTable& r = scheda_.Righe();
  const qint64 cliente = r.Value(QStringLiteral("ID_CLIENTE")).toLongLong();
  const qint64 indirizzo = r.Value(QStringLiteral("ID_INDIRIZZO")).toLongLong();
  destinazione_->clear();
  contratto_->clear();
  contratto_->addItem(QString(), 0);
  QString ragsoc;
  for (const VoceElenco& v : scheda_.Destinazioni(cliente)) {
    destinazione_->addItem(v.testo, v.id);
    // The customer's name is read when the destination list holds an entry with the customer's own
    // id; otherwise the field is left blank.
    if (v.id == cliente) {
      QueryDati q(dm_.Connessione, "select RAGSOC from SOGGETTI where PROGRESSIVO = ?", {cliente});
      if (q.next()) ragsoc = Testo(q.value(0));
    }
  }
  cliente_->setText(ragsoc);
  // An address missing from the list gives index -1, which leaves the combo with nothing selected.
  destinazione_->setCurrentIndex(destinazione_->findData(indirizzo));
  for (const VoceElenco& v : scheda_.Contratti(cliente, indirizzo)) contratto_->addItem(v.testo, v.id);
  // A contract not found gives -1, raised to 0, the blank entry. With the blank and two contracts
  // loaded, the second contract gives 2 and an unknown id gives 0.
  contratto_->setCurrentIndex(
      qMax(0, contratto_->findData(r.Value(QStringLiteral("ID_CONTRATTO")).toLongLong())));
  const qint64 impianto = r.Value(QStringLiteral("ID_IMPIANTO")).toLongLong();
  QString testoImpianto;
  if (impianto > 0) {
    QueryDati q(dm_.Connessione,
                "select CODICECOMPLETO, MATRICOLA, DESCRIZIONE from IMPIANTI where ID = ?", {impianto});
    if (q.next())
      testoImpianto = Testo(q.value(0)) + QStringLiteral(" - ") + Testo(q.value(2));
  }
  impianto_->setText(testoImpianto);
}

// Copies the row to the form, never the other way. Setters are followed by this call so that
// anything else they changed in the row shows as well.
void TWScadenzaManutenzione::Aggiorna() {
  caricando_ = true;
  MemTable& r = scheda_.Righe();
  try {
    RiempiElenchi();
  } catch (const std::exception& e) {
    dm_.interazione().Messaggio(QString::fromUtf8(e.what()), TMErrore, QStringLiteral("Ok"));
  }
  const auto data = [&](QDateEdit* d, const char* c) {
    const QDate v = r.Value(QLatin1String(c)).toDate();
    // A null date becomes the minimum date, which the editor shows as blank.
    d->setDate(v.isValid() ? v : d->minimumDate());
  };
  data(dataTicket_, "DATA_TICKET");
  data(prevista_, "DATA_PREVISTA");
  data(massima_, "DATA_MAX");
  codTicket_->setText(Testo(r.Value(QStringLiteral("COD_TICKET"))));
  descrizione_->setText(r.Value(QStringLiteral("DESCRIZIONE")).toString());
  // Replaced only when different, since setPlainText resets the cursor and the undo history.
  if (note_->toPlainText() != r.Value(QStringLiteral("NOTE")).toString())
    note_->setPlainText(r.Value(QStringLiteral("NOTE")).toString());
  // A code or category absent from its list gives -1 and leaves the combo empty, without touching
  // the row.
  urgenza_->setCurrentIndex(urgenza_->findData(Testo(r.Value(QStringLiteral("URGENZA")))));
  categoria_->setCurrentIndex(categoria_->findText(Testo(r.Value(QStringLiteral("CATEGDESCR_SCAD")))));
  ore_->setValue(r.Value(QStringLiteral("ORE")).toInt());
  minuti_->setValue(r.Value(QStringLiteral("MINUTI")).toInt());
  caricando_ = false;
  StatoPulsanti();
}

// Save and cancel show during an edit, the lock button outside it, so the lock cannot be clicked
// halfway through a change.
void TWScadenzaManutenzione::StatoPulsanti() {
  const bool modifica = scheda_.InModifica();
  salva_->setVisible(modifica);
  annulla_->setVisible(modifica);
  blocca_->setVisible(!modifica);
}

// The picker leaves its choice as XML in dm_.RisultatoModale, read here before another modal can
// replace it. A return other than 6, or an id missing from the XML and so read as 0, leaves the
// card as it was.
void TWScadenzaManutenzione::ScegliCliente() {
  if (!Attivo()) return;
  if (dm_.SelezionaSoggetto(QVariantList{true, false, false, false, false, false}) != 6) return;
  const qint64 scelto = GetValoreCampoSingoloFromXML(QStringLiteral("SOGGETTI"),
                                                     QStringLiteral("PROGRESSIVO"), 0,
                                                     dm_.RisultatoModale.toString())
                            .toLongLong();
  if (scelto <= 0) return;
  scheda_.ImpostaSoggetto(scelto);
  Aggiorna();
}

void TWScadenzaManutenzione::ScegliImpianto() {
  if (!Attivo()) return;
  MemTable& r = scheda_.Righe();
  const QList<VoceElenco> impianti =
      scheda_.Impianti(r.Value(QStringLiteral("ID_CLIENTE")).toLongLong(),
                       r.Value(QStringLiteral("ID_INDIRIZZO")).toLongLong(), 0);
  // A single plant is taken without asking, none leaves 0 and changes nothing, and two or more
  // open the choice dialog.
  qint64 scelto = impianti.size() == 1 ? impianti[0].id : 0;
  if (impianti.size() >= 2) {
    QStringList voci;
    for (const VoceElenco& v : impianti) voci << v.testo;
    QVariant risultato;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Opzioni), QStringLiteral("Scelta impianto"),
                      voci, QVariant(), QVariant(), risultato, true) != 1)
      return;
    // The answer may be the entry's text or its position, and text is tried first. With three
    // plants, the second one's text gives impianti[1], while an answer of 2 that matches no text
    // gives impianti[2].
    const int i = voci.indexOf(risultato.toString());
    scelto = i >= 0 ? impianti[i].id : risultato.toInt() >= 0 && risultato.toInt() < impianti.size()
                                          ? impianti[risultato.toInt()].id
                                          : 0;
  }
  if (scelto > 0) {
    scheda_.ImpostaImpianto(scelto);
    Aggiorna();
  }
}

// A failed save shows the error and skips the refresh, so the form keeps what the user entered.
// The result tells the caller whether the save went through.
bool TWScadenzaManutenzione::BSalvaClick() {
  QString errore;
  if (!scheda_.Salva(&errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  Aggiorna();
  return true;
}

// Annulla() itself says whether the card should close as well. close() still goes through
// closeEvent, which refuses while an edit is open.
void TWScadenzaManutenzione::BAnnullaClick() {
  const bool chiudi = scheda_.Annulla();
  if (chiudi) {
    close();
    return;
  }
  Aggiorna();
}

// Flips only the automatic editing flag; the row and its pending changes are untouched.
void TWScadenzaManutenzione::BloccaSbloccaClick() {
  automatica_ = !automatica_;
  StatoPulsanti();
}

void TWScadenzaManutenzione::closeEvent(QCloseEvent* e) {
  if (scheda_.InModifica()) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgSchedaSalvaAnnulla), TMInformazione,
                                QStringLiteral("Ok"));
    // Ignoring the event keeps the window, and stops the deletion on close, until the edit is
    // saved or cancelled.
    e->ignore();
    return;
  }
  e->accept();
}

}  // namespace orv
