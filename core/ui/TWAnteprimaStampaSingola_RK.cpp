/*
 * Shows one document's head data beside its print settings and runs the print, mail, numbering and
 * SDI actions on it. The widgets are bound by field name to two in-memory tables, the document's
 * head and the settings held by the rules object, so values travel through the bindings and not
 * through code in each action. Showing the window opens the rules and refills the lists; after an
 * action that leaves the window open, aggiorna brings fields, templates and button states back in
 * line with the rules. The document module may belong to the window or to someone else, and that
 * decides how the two lifetimes are tied.
 */
#include "core/ui/TWAnteprimaStampaSingola_RK.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/TDM_RK.h"
#include "core/ui/CampiLegati.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/TDMSkin.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

// Makes a titled box of radio buttons and adds it to the given layout. Each button's id is its
// index in the captions, so the third caption has id 2. The group is a child of the box and is
// freed with it, so the returned pointer is not the caller's to delete.
QButtonGroup* GruppoRadio(QWidget* padre, QLayout* dove, const QString& titolo,
                          const QStringList& voci) {
  auto* box = new QGroupBox(titolo, padre);
  auto* l = new QVBoxLayout(box);
  auto* g = new QButtonGroup(box);
  for (int i = 0; i < voci.size(); ++i) {
    auto* r = new QRadioButton(voci[i], box);
    g->addButton(r, i);
    l->addWidget(r);
  }
  dove->addWidget(box);
  return g;
}

}  // namespace

// The rules work on `doc` by reference in both cases. `proprio` only says who frees it: when
// filled it keeps the module alive as long as the window, when null the module's life is in other
// hands.
TWAnteprimaStampaSingola_RK::TWAnteprimaStampaSingola_RK(TDM_RK& dm, IDocumentoDM& doc,
                                                         std::unique_ptr<IDocumentoDM> proprio,
                                                         QWidget* parent)
    : QWidget(parent, Qt::Window),
      dm_(dm),
      proprio_(std::move(proprio)),
      regole_(std::make_unique<AnteprimaStampaSingola>(dm, doc, dm.Stampanti())) {
  // Closing the window also frees it, so it must be created with new and not be used after
  // close().
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Impostazioni di stampa (singolo documento)"));
  // The rules ask for a template file through this callback, which keeps the file dialog and its
  // parent window out of them.
  regole_->scegliFileTemplate = [this] {
    return ScegliFileOrigine(QString(), QString(), QStringLiteral("Seleziona un templete .rtm valido"),
                             QStringLiteral("*.rtm"), QStringLiteral("File .rtm"), true, this);
  };
  // Kept as a replaceable function: the XML menu entry looks it up when it is triggered, so
  // another one can be put in its place after construction.
  scegliCartella = [this] { return SelezionaCartella(this, QString()); };
  // Needs the rules already built, since it binds widgets to their settings table.
  costruisci();
  // A window on a module it does not own goes with the module.
  if (!proprio_)
    if (auto* modulo = dynamic_cast<QObject*>(&doc))
      connect(modulo, &QObject::destroyed, this, [this] { delete this; });
  if (dm.skin()) dm.skin()->SettaGrafica(this, 0, true);
}

TWAnteprimaStampaSingola_RK::~TWAnteprimaStampaSingola_RK() {
  // The rules hold the module: they go first.
  regole_.reset();
  // Does nothing when the module belongs to someone else.
  proprio_.reset();
}

// Creates and binds all the widgets once, from the constructor; the values come later, with
// showEvent. A document without a head table still gets the whole layout, but its head fields stay
// unbound.
void TWAnteprimaStampaSingola_RK::costruisci() {
  MemTable* testaP = DBDoc().TMemTesta();
  MemTable& impo = regole_->impostazioni().TMemImpostazioni();
  legami_ = new CampiLegati(this);
  auto* radice = new QVBoxLayout(this);
  auto* corpo = new QHBoxLayout;
  radice->addLayout(corpo, 1);

  // Adds a labelled line editor, binds it if there is a table, and records it under its field name
  // so that campo() can find it.
  const auto testo = [this](QFormLayout* f, const QString& etichetta, DataSet* d, const QString& nome) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    if (d) legami_->Testo(e, *d, nome);
    // Texts of the head are typed in capitals.
    if (d && d->FindField(nome) >= 0 && d->Field(d->FindField(nome)).Tipo == TipoDato::Testo)
      connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // Only textEdited is connected, which setText does not emit, so the replacement below
        // cannot call this handler again.
        if (t == t.toUpper()) return;
        // setText moves the cursor to the end, so its place is saved and restored. Typing "b"
        // after the A of "ACD" gives "ABCD" with the cursor still at 2 instead of 4.
        const int cursore = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(cursore);
      });
    campi_.insert(nome, e);
    f->addRow(etichetta, e);
    return e;
  };
  // Adds a combo bound to a field of the document through a lookup table, given by its name, its
  // key column and the column to show. These combos are not recorded in campi_; a caller that
  // needs one later must keep the returned pointer.
  const auto ricerca = [this](QFormLayout* f, const QString& etichetta, DataSet* d,
                              const QString& nome, const char* tabella, const char* chiave,
                              const char* descrizione) {
    auto* c = new QComboBox(this);
    c->setObjectName(nome);
    if (d)
      legami_->Ricerca(c, *d, nome, DBDoc().Tabella(QString::fromLatin1(tabella)),
                       QString::fromLatin1(chiave), QString::fromLatin1(descrizione));
    f->addRow(etichetta, c);
    return c;
  };

  // The head: date, number, delivery and payment.
  auto* colonnaTesta = new QVBoxLayout;
  corpo->addLayout(colonnaTesta, 1);
  auto* documento = new QGroupBox(QStringLiteral("DOCUMENTO"), this);
  auto* fd = new QFormLayout(documento);
  testo(fd, QStringLiteral("DATA"), testaP, QStringLiteral("DATAEMISS"));
  testo(fd, QStringLiteral("NUMERO"), testaP, QStringLiteral("NUMERO"));
  testo(fd, QStringLiteral("SUFFISSO"), testaP, QStringLiteral("SUFFISSO"));
  colonnaTesta->addWidget(documento);

  auto* consegna = new QGroupBox(QStringLiteral("CONSEGNA"), this);
  auto* fc = new QFormLayout(consegna);
  ricerca(fc, QStringLiteral("MODALITA' DI CONSEGNA"), testaP, QStringLiteral("CONS"), "TLookConsegna",
          "CODICE", "DESCCONS");
  ricerca(fc, QStringLiteral("MODALITA' DI RESA"), testaP, QStringLiteral("RESA"), "TLookResa", "CODICE",
          "DESCRESA");
  ricerca(fc, QStringLiteral("IMBALLAGGI"), testaP, QStringLiteral("IMBA"), "TLookImba", "CODICE", "DESCIMB");
  ricerca(fc, QStringLiteral("CORRIERE"), testaP, QStringLiteral("CORR"), "TLookCorrieri", "PROGRESSIVO",
          "RAGSOC");
  ricerca(fc, QStringLiteral("MODALITA' DI TRASPORTO"), testaP, QStringLiteral("TRASP"), "TLookModTrasp",
          "CODICE", "DESCMTRASP");
  testo(fc, QStringLiteral("NR. COLLI"), testaP, QStringLiteral("NCOLLI"));
  testo(fc, QStringLiteral("PESO"), testaP, QStringLiteral("PESO"));
  {
    // Built by hand because the two editors share one form row, while `testo` adds a row for each.
    // They are recorded in campi_ all the same, but don't get the capitals handler.
    auto* riga = new QHBoxLayout;
    for (const char* nome : {"DATARITIRO", "ORARITIRO"}) {
      auto* e = new QLineEdit(this);
      e->setObjectName(QString::fromLatin1(nome));
      if (testaP) legami_->Testo(e, *testaP, QString::fromLatin1(nome));
      campi_.insert(QString::fromLatin1(nome), e);
      riga->addWidget(e);
    }
    fc->addRow(QStringLiteral("DATA E ORA RITIRO"), riga);
  }
  testo(fc, QStringLiteral("SPESE DI TRASPORTO"), testaP, QStringLiteral("TRASPORTO"));
  // The one lookup whose pointer is kept: Premi moves the focus here when the rules report the
  // transport VAT code missing. Key and shown column are both CODICE, so the list displays the
  // codes themselves.
  ivaTrasporto_ = ricerca(fc, QStringLiteral("COD. IVA"), testaP, QStringLiteral("CODIVATRASP"),
                          "TLookIVA", "CODICE", "CODICE");
  ricerca(fc, QStringLiteral("ASPETTO DEI BENI"), testaP, QStringLiteral("ASPBENI"), "TLookAspEst", "CODICE",
          "DESCASP");
  auto* comunicazioni = new QPlainTextEdit(this);
  comunicazioni->setObjectName(QStringLiteral("ALLEGATI"));
  comunicazioni->setMaximumHeight(60);
  if (testaP) legami_->Memo(comunicazioni, *testaP, QStringLiteral("ALLEGATI"));
  fc->addRow(QStringLiteral("COMUNICAZIONI"), comunicazioni);
  colonnaTesta->addWidget(consegna);

  auto* pagamento = new QGroupBox(QStringLiteral("PAGAMENTO"), this);
  auto* fp = new QFormLayout(pagamento);
  ricerca(fp, QStringLiteral("MODALITA' DI PAGAMENTO"), testaP, QStringLiteral("PAG"), "TLookPag", "CODICE",
          "DESCR");
  // The customer's bank through the shared lookup editors (Tag 1), where they are registered.
  QWidget* banca = testaP ? dm_.servizio<IEditorTabelle>().CreaEditorTabella(
                                this, *testaP, QStringLiteral("BANCA"), 1)
                          : nullptr;
  // When no shared editor was created, a plain text editor on the same field takes its place. Only
  // in that case does campo("BANCA") find something; otherwise it returns null.
  if (banca)
    fp->addRow(QStringLiteral("BANCA CLIENTE/FORN."), banca);
  else
    testo(fp, QStringLiteral("BANCA CLIENTE/FORN."), testaP, QStringLiteral("BANCA"));
  auto* bancaCli = new QLabel(this);
  if (testaP) legami_->Etichetta(bancaCli, *testaP, QStringLiteral("_BANCHECLI"));
  fp->addRow(QString(), bancaCli);
  ricerca(fp, QStringLiteral("BANCA INTERNA"), testaP, QStringLiteral("BANCA_INTERNA"), "TLookBancheInt",
          "CODICE", "BANCA");
  colonnaTesta->addWidget(pagamento);

  // The type's print settings.
  auto* colonnaImpo = new QVBoxLayout;
  corpo->addLayout(colonnaImpo, 1);
  auto* gruppi = new QHBoxLayout;
  colonnaImpo->addLayout(gruppi);
  // The field name serves both for the binding and as the key under which gruppo() finds the
  // group. The ids come from GruppoRadio, so the order of the captions fixes the number each one
  // stands for.
  const auto radio = [&](const QString& titolo, const QString& campo, const QStringList& voci) {
    QButtonGroup* g = GruppoRadio(this, gruppi, titolo, voci);
    legami_->Gruppo(g, impo, campo);
    gruppi_.insert(campo, g);
  };
  radio(QStringLiteral("CODICE"), QStringLiteral("CODICE_IN_STAMPA"),
        {QStringLiteral("Nessuno"), QStringLiteral("Standard"), QStringLiteral("Alternativo"),
         QStringLiteral("Nr. sequenza"), QStringLiteral("Codice alternativo")});
  radio(QStringLiteral("DESCRIZIONE"), QStringLiteral("DESCR_IN_STAMPA"),
        {QStringLiteral("Standard"), QStringLiteral("Alternativa")});
  radio(QStringLiteral("NR. DECIMALI NEL DETT."), QStringLiteral("NDECIMALIDETT"),
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
         QStringLiteral("4"), QStringLiteral("5")});
  // Same scheme for the check boxes, which casella() finds by field name.
  const auto spunta = [&](const QString& testoCasella, const QString& campo) {
    auto* c = new QCheckBox(testoCasella, this);
    c->setObjectName(campo);
    legami_->Casella(c, impo, campo);
    caselle_.insert(campo, c);
    colonnaImpo->addWidget(c);
  };
  spunta(QStringLiteral("STAMPA PREZZI DI RIGA"), QStringLiteral("PREZZIRIGA"));
  spunta(QStringLiteral("SPESE INCASSO SUL PIEDE DOCUMENTO"), QStringLiteral("SPESEAPIEDE"));
  spunta(QStringLiteral("RIPORTA LOTTO E NR. DI SERIE (SE PRESENTI)"), QStringLiteral("NSERIE"));
  spunta(QStringLiteral("CREA COPIA CONFORME (PDF IN SCHEDA CLIENTE)"), QStringLiteral("CREACONFORME"));
  auto* fs = new QFormLayout;
  stampanti_ = new QComboBox(this);
  stampanti_->setObjectName(QStringLiteral("STAMPANTE"));
  stampanti_->setEditable(true);
  legami_->Elenco(stampanti_, impo, QStringLiteral("STAMPANTE"));
  fs->addRow(QStringLiteral("STAMPANTE"), stampanti_);
  auto* copie = new QLineEdit(this);
  copie->setObjectName(QStringLiteral("COPIE"));
  legami_->Testo(copie, impo, QStringLiteral("COPIE"));
  // COPIE is a settings field, yet it shares campi_ with the head's editors, so a name must not be
  // used in both tables.
  campi_.insert(QStringLiteral("COPIE"), copie);
  fs->addRow(QStringLiteral("NR. COPIE"), copie);
  colonnaImpo->addLayout(fs);
  auto* gTemplate = new QGroupBox(QStringLiteral("TEMPLATE DI STAMPA"), this);
  auto* lt = new QHBoxLayout(gTemplate);
  template_ = new QComboBox(gTemplate);
  template_->setObjectName(QStringLiteral("MODULOSTAMPA"));
  template_->setEditable(true);
  legami_->Elenco(template_, impo, QStringLiteral("MODULOSTAMPA"));
  lt->addWidget(template_, 1);
  auto* modifica = new QPushButton(QStringLiteral("MODIFICA TEMPLATE"), gTemplate);
  modifica->setObjectName(QStringLiteral("BModificaTemplate"));
  // The rules may come back with other templates or button states, so the window is refreshed
  // after the call.
  connect(modifica, &QPushButton::clicked, this, [this] {
    regole_->ModificaTemplate();
    aggiorna();
  });
  lt->addWidget(modifica);
  colonnaImpo->addWidget(gTemplate);
  colonnaImpo->addStretch(1);

  // The tool bar: six buttons of one sixth of its width each, left to right.
  barra_ = new QWidget(this);
  barra_->setFixedHeight(48);
  radice->addWidget(barra_);
  const QList<QPair<int, QString>> voci = {
      {0, QStringLiteral("Esci")},         {4, QStringLiteral("Esegui numerazione")},
      {1, QStringLiteral("Anteprima")},    {2, QStringLiteral("Invia via EMail")},
      {5, QStringLiteral("Invia al SDI")}, {3, QStringLiteral("Stampa")}};
  // Sized before the loop because the buttons are stored by action code, not appended. The six
  // codes 0 to 5 each occur once in `voci`, so no slot is left null; a new code needs a larger
  // size here.
  pulsanti_.resize(6);
  for (const auto& [numero, caption] : voci) {
    auto* b = new QPushButton(caption, barra_);
    b->setObjectName(QStringLiteral("B%1").arg(numero));
    pulsanti_[numero] = b;
    ordineBarra_ << b;
    // The code is copied into the handler, so each button keeps its own after the loop has moved
    // on.
    connect(b, &QPushButton::clicked, this, [this, numero = numero] { Premi(numero); });
  }
  // Gives a button a second action on the right click. The entry calls the rules directly and not
  // through Premi, so it never closes the window; the refresh afterwards is done here for every
  // entry.
  const auto menuDi = [this](int numero, const QString& voce, std::function<void()> fai) {
    auto* m = new QMenu(this);
    connect(m->addAction(voce), &QAction::triggered, this, [this, fai = std::move(fai)] {
      fai();
      aggiorna();
    });
    menu_.insert(numero, m);
    QPushButton* b = pulsanti_[numero];
    b->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(b, &QWidget::customContextMenuRequested, this,
            [m, b](const QPoint& p) { m->popup(b->mapToGlobal(p)); });
  };
  menuDi(2, QStringLiteral("Invia copia di cortesia senza assegnare numero"),
         [this] { regole_->InviaCopiaCortesia(); });
  // With no folder function set, an empty folder name is passed on.
  menuDi(5, QStringLiteral("Genera file XML (senza inviare al SDI)"),
         [this] { regole_->GeneraFileXML(scegliCartella ? scegliCartella() : QString()); });
  menuDi(3, QStringLiteral("Crea file XLS (basato su template)"), [this] { regole_->CreaFileXLS(); });
  resize(1000, 640);
}

void TWAnteprimaStampaSingola_RK::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // A resize can only be handled once costruisci has made the bar.
  if (!barra_) return;
  // Whole pixels only: a bar 982 wide gives six buttons of 163, and the last 4 pixels stay empty.
  const int larghezza = barra_->width() / 6;
  for (int i = 0; i < ordineBarra_.size(); ++i)
    ordineBarra_[i]->setGeometry(i * larghezza, 0, larghezza, barra_->height() - 1);
}

// A number outside 0 to 5 gives null, which Premi relies on.
QPushButton* TWAnteprimaStampaSingola_RK::pulsante(int numero) const { return pulsanti_.value(numero); }
// Only the buttons 2, 3 and 5 have a menu; the others give null.
QMenu* TWAnteprimaStampaSingola_RK::menuPulsante(int numero) const { return menu_.value(numero); }
// Null for a name that has no line editor, including the fields edited through a lookup combo.
QLineEdit* TWAnteprimaStampaSingola_RK::campo(const QString& nome) const { return campi_.value(nome); }
QButtonGroup* TWAnteprimaStampaSingola_RK::gruppo(const QString& nome) const { return gruppi_.value(nome); }
QCheckBox* TWAnteprimaStampaSingola_RK::casella(const QString& nome) const { return caselle_.value(nome); }

// Runs at every showing, so the printers and settings are up to date when a hidden window comes
// back. The rules must be opened first, since the list and everything aggiorna shows are read from
// them.
void TWAnteprimaStampaSingola_RK::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The settings row is read again each time the window is shown.
  regole_->Apri();
  {
    // Refilling makes the combo emit changes of its text; blocked, they can't pass for a choice of
    // the user and reach the settings.
    const QSignalBlocker b(stampanti_);
    stampanti_->clear();
    stampanti_->addItems(regole_->impostazioni().stampanti());
  }
  aggiorna();
}

// Brings the window in line with the rules. It is called after every step that may change them and
// leaves the window open, so it must stay harmless when repeated.
void TWAnteprimaStampaSingola_RK::aggiorna() {
  {
    // The template list is rebuilt each time, as an action may have changed it. Signals are
    // blocked while the combo is briefly empty, and the bindings are refreshed only afterwards,
    // when the new entries are in place.
    const QSignalBlocker b(template_);
    template_->clear();
    template_->addItems(regole_->ListaTemplate);
  }
  legami_->Aggiorna();
  // Esci has no flag here and is never disabled by this method.
  const AnteprimaStampaSingola::Abilitazioni& a = regole_->abilitazioni();
  pulsanti_[AnteprimaStampaSingola::Anteprima]->setEnabled(a.anteprima);
  pulsanti_[AnteprimaStampaSingola::EMail]->setEnabled(a.email);
  pulsanti_[AnteprimaStampaSingola::Stampa]->setEnabled(a.stampa);
  pulsanti_[AnteprimaStampaSingola::Numerazione]->setEnabled(a.numerazione);
  pulsanti_[AnteprimaStampaSingola::SDI]->setEnabled(a.sdi);
}

// Common path for clicks and for calls from code; a disabled button is refused here too, so code
// can't run an action the rules have switched off.
void TWAnteprimaStampaSingola_RK::Premi(int numero) {
  QPushButton* b = pulsante(numero);
  if (!b || !b->isEnabled()) return;
  const auto esito = regole_->Esegui(static_cast<AnteprimaStampaSingola::Pulsante>(numero));
  // After close() the window is due to be freed, so the method returns without refreshing it.
  if (esito == AnteprimaStampaSingola::Esito::Chiudi) {
    close();
    return;
  }
  aggiorna();
  // Comes after the refresh, so the user lands on the field to fill in with the current values
  // already on show.
  if (regole_->mancaIvaTrasporto && ivaTrasporto_) ivaTrasporto_->setFocus();
}

}  // namespace orv
