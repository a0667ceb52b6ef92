/*
 * Builds the window for one maintenance contract and moves its data between a record, r_, and the
 * editors. Riempi copies the record into the widgets and Leggi copies it back, while
 * SchedaContratto prepares, checks and stores it. Three flags steer the card: caricando_ silences
 * change signals while code fills the widgets, bloccata_ disables editing, and modifica_ marks an
 * edit under way, which keeps the other pages closed. Any change to the flags or the record must
 * be followed by AggiornaBarra, or the buttons and editors show the old state.
 */
#include "jobs/ui/TWContratto.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWRicarichi_RK.h"
#include "documents/ui/TFrameDocSuDB.h"
#include "jobs/AlberoImpianti.h"
#include "jobs/QueryDati.h"
#include "jobs/SchedaImpianto.h"
#include "jobs/ui/BarraScheda.h"
#include "jobs/ui/TFrameElencoContratti.h"
#include "jobs/ui/TFrameElencoImpianti.h"
#include "jobs/ui/TFrameScadManut.h"
#include "jobs/ui/SupportoFinestre.h"
#include "platform/Interazione.h"

namespace orv {

namespace {

constexpr char BordoRosso[] = "border: 2px solid red;";
// Stands for "no date" in the date editors: Riempi puts it in for an invalid date and Leggi turns
// it back into a null one.
const QDate DataVuota(1900, 1, 1);

// The order matters: page code n is entry n - 1, and both the menu bar and MostraPagina rely on
// it. A new title also needs its own case in MostraPagina.
const QStringList& VociPagine() {
  static const QStringList v = {"PRINCIPALE", "IMPIANTI/APPARECCHI/SERVIZI", "FILES ESTERNI",
                                "CALENDARIO", "STORICO"};
  return v;
}

}  // namespace

// The local helpers create each editor and file it in a map under its record field name. Riempi
// and Leggi loop over those maps, so a new text, number, date or flag field needs only one helper
// call here.
TWContratto::TWContratto(TDM_RK& dm, const IngressiContratto& ingressi, QWidget* parent)
    : QWidget(parent, Qt::Window), dm_(dm), scheda_(dm, ingressi) {
  // The window is destroyed when it closes, so a pointer obtained from Apri must not be kept
  // beyond that.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(860, 680);
  const bool tipico = ingressi.tipico;
  auto* lay = new QVBoxLayout(this);
  barra_ = CostruisciBarraScheda(this, lay, VociPagine(), [this](int codice) { MostraPagina(codice); });
  auto* principale = new QWidget(barra_.pagine);
  principale->setObjectName(QStringLiteral("PAGINA_PRINC"));
  auto* form = new QFormLayout(principale);
  const auto testo = [&](const QString& campo) {
    auto* e = new QLineEdit(principale);
    e->setObjectName(campo);
    testi_.insert(campo, e);
    // textEdited fires only for typing, not for setText; the number, date and flag signals below
    // also fire when code sets a value, which is why caricando_ is needed.
    connect(e, &QLineEdit::textEdited, this, [this] { Modificato(); });
    return e;
  };
  const auto numero = [&](const QString& campo, int decimali) {
    auto* e = new QDoubleSpinBox(principale);
    e->setObjectName(campo);
    // The range must be set before any value arrives: a spin box stops at 99.99 by default, so an
    // amount of 1500 would be cut.
    e->setRange(-1e9, 1e9);
    e->setDecimals(decimali);
    e->setGroupSeparatorShown(true);
    numeri_.insert(campo, e);
    connect(e, &QDoubleSpinBox::valueChanged, this, [this] { Modificato(); });
    return e;
  };
  const auto data = [&](const QString& campo) {
    auto* e = new QDateEdit(principale);
    e->setObjectName(campo);
    e->setCalendarPopup(true);
    e->setMinimumDate(DataVuota);
    // Shown in place of the minimum date, so an unset date looks blank. It has to be a space,
    // because Qt takes an empty text as switching the feature off.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date_.insert(campo, e);
    connect(e, &QDateEdit::dateChanged, this, [this] { Modificato(); });
    return e;
  };
  const auto flag = [&](const QString& campo) {
    auto* e = new QCheckBox(principale);
    e->setObjectName(campo);
    flag_.insert(campo, e);
    connect(e, &QCheckBox::toggled, this, [this] { Modificato(); });
    return e;
  };
  const auto coppia = [&](QWidget* a, QWidget* b) {
    auto* h = new QHBoxLayout;
    h->addWidget(a);
    if (b) h->addWidget(b);
    return h;
  };
  // A template card leaves out the customer's rows: their editors stay, hidden, outside the
  // form, so that the record keeps its fields.
  const auto riga = [&](const QString& etichetta, QLayout* l, bool mostra = true) {
    if (mostra) {
      form->addRow(etichetta, l);
      return;
    }
    // Deleting the layout does not delete the editors, which belong to the page. Without hide()
    // they would be drawn loose in its top left corner.
    for (int i = 0; i < l->count(); ++i)
      if (QWidget* w = l->itemAt(i)->widget()) w->hide();
    delete l;
  };
  riga(QStringLiteral("CODICE / LIVELLO:"), coppia(testo("CODICE"), testo("LIVELLO")));
  riga(QStringLiteral("DESCRIZIONE:"), coppia(testo("DESCRIZIONE"), nullptr));
  stato_ = new QComboBox(principale);
  stato_->setEditable(true);
  riga(QStringLiteral("STATO"), coppia(stato_, nullptr), !tipico);
  auto* id = new QLabel(principale);
  // Riempi finds this label by its object name to show PROGRESSIVO, so the two must stay the same.
  id->setObjectName(QStringLiteral("ID"));
  id->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // the notes take the height
  riga(QStringLiteral("ID"), coppia(id, nullptr));
  riga(QStringLiteral("VALIDITA' DAL/AL:"), coppia(data("DATA_INIZIO"), data("DATA_FINE")), !tipico);
  riga(QStringLiteral("GG EXTRA:"), coppia(numero("GIORNICOMPORTO", 0), nullptr), !tipico);
  rinnovo_ = new QComboBox(principale);
  rinnovo_->setEditable(true);
  riga(QStringLiteral("RINNOVO:"), coppia(rinnovo_, nullptr), !tipico);
  riga(QStringLiteral("VALORE CONTRATTO:"), coppia(numero("IMPORTO", 2), nullptr));
  riga(QStringLiteral("MAGGIORAZIONE IMPORTO:"), coppia(numero("MAGGIORAZIONE", 2), nullptr), !tipico);
  riga(QStringLiteral("MANODOPERA INCLUSA:"), coppia(flag("INCLUSA_MAN"), nullptr));
  // Made ahead of its row so that it can be hidden on a template card; the row then takes it from
  // numeri_. A second call to numero() would create another editor and replace this one in the
  // map.
  numero("ORE_USUFRUITE", 0)->setVisible(!tipico);
  riga(tipico ? QStringLiteral("ORE MAX. DA CONTRATTO:") : QStringLiteral("ORE MAX. DA CONTRATTO/USUFRUITE:"),
       coppia(numero("ORE_CONTRATTO", 0), numeri_.value("ORE_USUFRUITE")));
  riga(QStringLiteral("PREZZO ORARIO PER ORE CONTRATTO/EXTRA:"),
       coppia(numero("IMPORTO_ORE_BASE", 2), numero("IMPORTO_ORE_EXTRA", 2)));
  riga(QStringLiteral("CHIAMATE INCLUSE:"), coppia(flag("INCLUSE_CHIAM"), nullptr));
  numero("NCHIAM_USUFRUITE", 0)->setVisible(!tipico);
  riga(tipico ? QStringLiteral("NR. MAX. INTERV. DA CONTR:") : QStringLiteral("NR. MAX. INTERV. DA CONTR./USUFRUITI:"),
       coppia(numero("NCHIAM_INCLUSE", 0), numeri_.value("NCHIAM_USUFRUITE")));
  riga(QStringLiteral("DIRITTI DI CHIAMATA DA CONTRATTO/EXTRA:"),
       coppia(numero("IMPORTO_CHIAM_BASE", 2), numero("IMPORTO_CHIAM_EXTRA", 2)));
  riga(QStringLiteral("RICAMBI INCLUSI:"), coppia(flag("INCLUSE_PARTI"), nullptr));
  pagamento_ = new QComboBox(principale);
  riga(QStringLiteral("MODALITA' DI PAGAMENTO:"), coppia(pagamento_, nullptr));
  riga(QStringLiteral("PROSSIMA FATT.:"), coppia(data("PROXFATT"), nullptr), !tipico);
  frequenza_ = new QComboBox(principale);
  riga(QStringLiteral("FREQUENZA FATTURAZ.:"), coppia(frequenza_, nullptr));
  // One container for customer and destination, so that a template card hides both with a single
  // call.
  areaCliente_ = new QWidget(principale);
  auto* fc = new QFormLayout(areaCliente_);
  fc->setContentsMargins(0, 0, 0, 0);
  cliente_ = new QLabel(areaCliente_);
  destinazione_ = new QComboBox(areaCliente_);
  fc->addRow(QStringLiteral("CLIENTE:"), cliente_);
  fc->addRow(QStringLiteral("DESTINAZIONE:"), destinazione_);
  form->addRow(areaCliente_);
  areaCliente_->setVisible(!tipico);
  note_ = new QPlainTextEdit(principale);
  note_->setMaximumHeight(70);
  form->addRow(QStringLiteral("NOTE:"), note_);
  genera_ = new QPushButton(QStringLiteral("Button1"), principale);
  genera_->setObjectName(QStringLiteral("Button1"));
  form->addRow(genera_);
  barra_.pagine->addWidget(principale);
  // The main page is filed as already made, so MostraPagina never tries to build code 1.
  create_.insert(1, principale);

  // A template contract has only its main page and its files.
  for (QAction* a : barra_.menuPagine->actions())
    a->setVisible(!tipico || a->data().toInt() == 1 || a->data().toInt() == 3);
  connect(barra_.salva, &QPushButton::clicked, this, [this] { BSalvaClick(); });
  connect(barra_.annulla, &QPushButton::clicked, this, [this] { BAnnullaClick(); });
  connect(barra_.blocca, &QPushButton::clicked, this, [this] { BloccaSbloccaClick(); });
  connect(genera_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(note_, &QPlainTextEdit::textChanged, this, [this] { Modificato(); });
  for (QComboBox* c : {stato_, rinnovo_, pagamento_, frequenza_})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { Modificato(); });
  // The destination goes into the record as soon as it is chosen, along with the address fields;
  // Leggi does not read this box.
  connect(destinazione_, &QComboBox::currentIndexChanged, this, [this] {
    if (caricando_) return;
    r_.insert("INDIRIZZO", destinazione_->currentData());
    scheda_.CampiIndirizzo(r_);
    Modificato();
  });

  // Needed before the lists are filled: the first item added to an empty box moves its index from
  // -1 to 0, which would count as a user's change.
  caricando_ = true;
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  Esegui([&] {
    const QSqlDatabase& db = dm_.Connessione;
    // The blank first entry is what Riempi falls back to when the record's value is not in the
    // list.
    frequenza_->addItem(QString(), QString());
    QueryDati f(db, "select DESCRIZIONE_FREQ, FREQUENZASTR from FREQUENZE where TIPO = 1 order by ORDINAMENTO");
    while (f.next()) frequenza_->addItem(f.value(0).toString(), f.value(1));
    stato_->addItem(QString());
    // The suggestions are the states already used in contracts; the box is editable, so others can
    // be typed. The renewal types below work the same way.
    QueryDati s(db, "select distinct STATO from CONTRATTI where STATO is not null order by 1");
    while (s.next()) stato_->addItem(s.value(0).toString());
    rinnovo_->addItem(QString());
    QueryDati t(db, "select distinct TIPORINNOVO from CONTRATTI where TIPORINNOVO is not null order by 1");
    while (t.next()) rinnovo_->addItem(t.value(0).toString());
    pagamento_->addItem(QString(), QString());
    QueryDati p(db, "select DESCR, CODICE from PAGAMENTI order by DESCR");
    while (p.next()) pagamento_->addItem(p.value(0).toString(), p.value(1));
    for (const auto& [id, testo] : IndirizziCliente(db, ingressi.id_cliente))
      destinazione_->addItem(testo, id);
    r_ = scheda_.Prepara();
  });
  // An existing contract opens locked and unmodified, while a new one or a copy opens unlocked and
  // already in edit. For example, id_contratto 12 with clone_di 0 is locked, but with clone_di 7
  // it starts as an edit, so the other pages stay closed until it is saved.
  const bool esistente = ingressi.id_contratto > 0 && ingressi.clone_di < 1;
  bloccata_ = esistente;
  modifica_ = !esistente;
  // Must come after the lists are loaded, since payment, frequency and destination are selected by
  // searching their items.
  Riempi();
  caricando_ = false;
  AggiornaBarra();
}

TWContratto* TWContratto::Apri(TDM_RK& dm, const CartaContratto& carta) {
  return ApriScheda<TWContratto>(carta.nome, carta.titolo, dm, carta.ingressi);
}

// Nothing is returned, so a caller that must know whether the work reached its end has to record
// it itself, as BSalvaClick does with ok.
void TWContratto::Esegui(const std::function<void()>& lavoro) { EseguiOMostra(dm_, lavoro); }

void TWContratto::Riempi() {
  // The earlier value is restored at the end rather than set to false, because the constructor
  // calls this while its own loading is still under way.
  const bool prima = caricando_;
  caricando_ = true;
  for (auto it = testi_.begin(); it != testi_.end(); ++it) it.value()->setText(r_.value(it.key()).toString());
  for (auto it = numeri_.begin(); it != numeri_.end(); ++it) it.value()->setValue(r_.value(it.key()).toDouble());
  for (auto it = date_.begin(); it != date_.end(); ++it) {
    const QDate d = r_.value(it.key()).toDate();
    it.value()->setDate(d.isValid() ? d : DataVuota);
  }
  // Only "S" ticks the box; the value is trimmed, so a padded "S " counts too, and an empty field
  // gives an unticked box.
  for (auto it = flag_.begin(); it != flag_.end(); ++it)
    it.value()->setChecked(r_.value(it.key()).toString().trimmed() == QLatin1String("S"));
  stato_->setCurrentText(r_.value("STATO").toString());
  rinnovo_->setCurrentText(r_.value("TIPORINNOVO").toString());
  // findData gives -1 for a value not found, and max turns that into 0, the blank entry.
  pagamento_->setCurrentIndex(std::max(0, pagamento_->findData(r_.value("PAG").toString().trimmed())));
  frequenza_->setCurrentIndex(std::max(0, frequenza_->findData(r_.value("FREQUENZA_FATT").toString())));
  // This list has no blank entry, so an address that is not found leaves index -1, with nothing
  // selected.
  destinazione_->setCurrentIndex(destinazione_->findData(r_.value("INDIRIZZO")));
  cliente_->setText(r_.value("RAGSOC1").toString());
  note_->setPlainText(r_.value("DESCRIZIONE2").toString());
  if (auto* id = findChild<QLabel*>(QStringLiteral("ID"))) id->setText(r_.value("PROGRESSIVO").toString());
  // A saved contract's code cannot change.
  testi_.value("CODICE")->setReadOnly(r_.value("PROGRESSIVO").toLongLong() > 0);
  caricando_ = prima;
}

// Overwrites only the fields that have an editor; others, such as PROGRESSIVO and INDIRIZZO, keep
// the value already in the record.
void TWContratto::Leggi() {
  for (auto it = testi_.begin(); it != testi_.end(); ++it) r_.insert(it.key(), it.value()->text());
  for (auto it = numeri_.begin(); it != numeri_.end(); ++it) r_.insert(it.key(), it.value()->value());
  for (auto it = date_.begin(); it != date_.end(); ++it)
    r_.insert(it.key(), it.value()->date() == DataVuota ? QVariant(QMetaType(QMetaType::QDate))
                                                        : QVariant(it.value()->date()));
  for (auto it = flag_.begin(); it != flag_.end(); ++it)
    r_.insert(it.key(), it.value()->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
  r_.insert("STATO", stato_->currentText());
  r_.insert("TIPORINNOVO", rinnovo_->currentText());
  r_.insert("PAG", pagamento_->currentData().toString());
  r_.insert("FREQUENZA_FATT", frequenza_->currentData().toString());
  r_.insert("DESCRIZIONE2", note_->toPlainText());
}

// Only the first change of an unlocked card gets past this test; later ones find modifica_ already
// set and the bar is not refreshed at each keystroke.
void TWContratto::Modificato() {
  if (caricando_ || bloccata_ || modifica_) return;
  modifica_ = true;
  AggiornaBarra();
}

void TWContratto::AggiornaBarra() {
  AggiornaBarraScheda(barra_, modifica_, bloccata_);
  // CODICE is skipped once PROGRESSIVO is above 0, so unlocking a saved contract does not make its
  // code editable again. Text fields become read-only rather than disabled, so their content can
  // still be selected and copied.
  for (QLineEdit* e : testi_)
    if (e != testi_.value("CODICE") || r_.value("PROGRESSIVO").toLongLong() <= 0) e->setReadOnly(bloccata_);
  // These searches cover the whole card, so number, date and check boxes inside pages added later
  // follow the lock as well.
  for (QWidget* w : findChildren<QDoubleSpinBox*>()) w->setEnabled(!bloccata_);
  for (QWidget* w : findChildren<QDateEdit*>()) w->setEnabled(!bloccata_);
  for (QWidget* w : findChildren<QCheckBox*>()) w->setEnabled(!bloccata_);
  for (QComboBox* c : {stato_, rinnovo_, pagamento_, frequenza_, destinazione_}) c->setEnabled(!bloccata_);
  note_->setReadOnly(bloccata_);
}

void TWContratto::BloccaSbloccaClick() {
  bloccata_ = !bloccata_;
  AggiornaBarra();
}

bool TWContratto::BSalvaClick() {
  // The editors are read first because CampoMancante checks the record, not the widgets.
  Leggi();
  // Earlier outlines are removed before the check, so a field that has since been filled in does
  // not stay red.
  for (QWidget* w : QList<QWidget*>{testi_.value("CODICE"), date_.value("DATA_FINE")}) w->setStyleSheet(QString());
  if (const auto manca = scheda_.CampoMancante(r_)) {
    QWidget* campo = *manca == QLatin1String("CODICE") ? static_cast<QWidget*>(testi_.value("CODICE"))
                                                       : date_.value("DATA_FINE");
    campo->setStyleSheet(QString::fromLatin1(BordoRosso));
    campo->setFocus();
    return false;
  }
  // Set only after Salva returns; if it stays false the card remains in edit with what the user
  // typed.
  bool ok = false;
  Esegui([&] {
    esito_ = scheda_.Salva(r_);
    ok = true;
  });
  if (!ok) return false;
  modifica_ = false;
  // Shows the record as Salva left it and fixes the code once PROGRESSIVO is above 0. The card
  // stays unlocked.
  Riempi();
  AggiornaBarra();
  return true;
}

void TWContratto::BAnnullaClick() {
  // A contract never stored has nothing to go back to, so the card closes. modifica_ is cleared
  // first because closeEvent passes it to the check that can refuse the closing.
  if (!scheda_.salvato() && scheda_.ingressi().id_contratto < 1) {
    modifica_ = false;
    close();
    return;
  }
  modifica_ = false;
  Esegui([&] {
    IngressiContratto in = scheda_.ingressi();
    // With clone_di at 0 the record is prepared as the contract itself and not as a copy of
    // another. A temporary SchedaContratto does this, leaving the inputs of scheda_ as they were.
    in.clone_di = 0;
    r_ = SchedaContratto(dm_, in).Prepara();
  });
  Riempi();
  AggiornaBarra();
}

void TWContratto::Button1Click() {
  // Deadlines are regenerated only for a stored contract; on a new one the button does nothing.
  if (r_.value("PROGRESSIVO").toLongLong() <= 0) return;
  Esegui([&] { scheda_.RigeneraScadenze(r_); });
  Riempi();
}

bool TWContratto::MostraPagina(int codice) {
  // Returns false, leaving the current page in place, for a code outside the list or for any page
  // but the main one during an edit.
  if (codice < 1 || codice > VociPagine().size() || (modifica_ && codice != 1)) return false;
  const bool tipico = scheda_.ingressi().tipico;
  if (tipico && codice != 1 && codice != 3) return false;
  const qint64 id = r_.value("PROGRESSIVO").toLongLong();
  // The other pages are tied to the contract's number, so they need a stored contract.
  if (codice > 1 && id <= 0) return false;
  // Each page is built once and kept in create_; later requests only bring it forward. Titles
  // count from 0 and codes from 1, so code 3 takes entry 2, "FILES ESTERNI".
  if (!create_.contains(codice))
    create_.insert(codice, NuovaPaginaScheda(barra_.pagine, VociPagine()[codice - 1], [&](QWidget* pagina) -> QWidget* {
      switch (codice) {
        case 2: {
          auto* f = new TFrameElencoImpianti(dm_, pagina);
          f->setObjectName(QStringLiteral("FrameImpianti"));
          f->InitFrameElencoImpianti({QStringLiteral("CONTRATTO"), id});
          return f;
        }
        case 3: {
          auto* f = new TFrameDocSuDB(dm_, pagina);
          f->setObjectName(QStringLiteral("FRAMEDOC_") + QString::number(id));
          f->InitFrameDocSuDB({dm_.FILE_CONFIGURAZIONE, QStringLiteral("DocExtOV"), QStringLiteral("CONTRATTI"),
                               id, QStringLiteral("CONTRATTI"), QStringLiteral("Stampa su intervento"),
                               QStringLiteral("Stampa al rinnovo"), QStringLiteral("Stampa alla fatturazione"),
                               QString()});
          return f;
        }
        case 4: {
          auto* f = new TFrameScadManut(dm_, pagina);
          f->setObjectName(QStringLiteral("FrameScadManut_Imp_") + QString::number(id));
          // The caption joins at most ten characters of the code to the level: "MANUT2024-0015"
          // with level "2" gives "MANUT2024-/2".
          f->InitFrameScadManut(QVariantList{1, id, r_.value("CODICE").toString().left(10) + u'/' +
                                                        r_.value("LIVELLO").toString()});
          return f;
        }
        case 5:
          return PaginaStorico(pagina);
      }
      return nullptr;
    }));
  barra_.pagine->setCurrentWidget(create_.value(codice));
  return true;
}

void TWContratto::closeEvent(QCloseEvent* e) { ChiusuraRifiutata(dm_, modifica_, e); }

void TWContratto::Registra(TDM_RK& dm) {
  // One factory serves all three codes. It holds dm by reference, so dm must outlive the
  // registration.
  const CreaFrame crea = [&dm](TWRicarichi_RK& host, int quale, const QVariant& p) -> QWidget* {
    auto* f = new TFrameElencoContratti(dm, &host);
    QVariantList par = p.toList();
    // Codes 150 and 151 ignore the caller's parameters. Code 152 keeps the first one and puts
    // "IMPIANTO" before it; with an empty list, value(0) gives an invalid QVariant instead of
    // failing.
    if (quale == 150) par = {QStringLiteral("TIPICI"), QString()};
    if (quale == 151) par = {QStringLiteral("TUTTICLIENTI"), QString()};
    if (quale == 152) par = {QStringLiteral("IMPIANTO"), par.value(0)};
    f->InitFrameElencoContratti(par);
    return f;
  };
  for (int quale : {150, 151, 152}) RegistroFrame::di(dm).registra(quale, crea);
}

}  // namespace orv
