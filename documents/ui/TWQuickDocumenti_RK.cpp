/*
 * Builds the modal dialog in code and copies values between its widgets and opzioni_, which holds
 * the state and decides what is enabled or visible. Mostra writes the options into the widgets,
 * Leggi reads them back, and Pagine shows or hides the tabs. Once the user can edit, a change to
 * the options that ends in Mostra needs Leggi first, or the edits still on screen are lost. The
 * first show fills the widgets, and done reads them a last time before the choices are stored.
 * Radio choices travel as button ids, which are the positions of the texts in their lists.
 */
#include "documents/ui/TWQuickDocumenti_RK.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

// The position of a text becomes its button id and so the number in righe[p][0]: 2 stands for "Non
// importare se QTA = 0". Inserting or reordering texts changes what the numbers mean.
const char* const kCondizioni[] = {"Importa sempre",
                                   "Non importare",
                                   "Non importare se QTA = 0",
                                   "Non importare se PREZZO = 0 ",
                                   "Non importare se PREZZO e QTA = 0",
                                   "Non importare se PREZZO o QTA = 0"};
// Shared by groups 2 and 3 of the row pages, so a change here reaches both "RIGA CALCOLATA" and
// "STAMPA RIGA".
const char* const kFlag[] = {
    "Importa riga mantenendo il flag presente documento originale",
    "Importa riga e attiva forzatamente sul documento di destinazione",
    "Importa riga e disattiva forzatamente sul documento di destinazione",
    "Non importare se il flag risulta disattivato sul documento originale"};
// The merge modes of each page.
const char* const kModi[4][5] = {
    {"Non accorpare", "Accorpa per codice articolo", "Accorpa per gruppo merceologico",
     "Accorpa per codice articolo con quantità  \"a corpo\"",
     "Accorpa per gruppo merceologico con quantità \"a corpo\""},
    {"Non accorpare", "Accorpa per codice tecnico", "Accorpa per gruppo merceologico",
     "Accorpa per codice tecnico con quantità  \"a corpo\"",
     "Accorpa per gruppo merceologico con quantità \"a corpo\""},
    {"Non accorpare", "Accorpa per codice articolo", "Accorpa per gruppo merceologico",
     "Accorpa per codice mezzo con quantità  \"a corpo\"",
     "Accorpa per gruppo merceologico con quantità \"a corpo\""},
    {"Non accorpare", "Accorpa in testa al documento mantenendo/accodando le descrizioni",
     "Accorpa in coda al documento mantenendo/accodando le descrizioni",
     "Non accorpare ed inserisci in testa al documento",
     "Non accorpare ed inserisci in coda al documento"}};
const char* const kPagine[] = {"ARTICOLI", "MANODOPERA", "AUTOMEZZI", "RIGHE GENERICHE"};
const char* const kTitoli[] = {"Condizioni", "Modalità di accorpamento",
                               "Flag \"RIGA CALCOLATA\"", "Flag \"STAMPA RIGA\""};

// Makes a titled box with one radio button per text and puts it into the layout `dove`. The object
// name goes to the box, while the returned group, owned by the box, is what Mostra and Leggi work
// with. No button starts checked, so checkedId() is -1 until a choice is made.
QButtonGroup* Gruppo(QWidget* padre, QLayout* dove, const QString& nome, const QString& titolo,
                     const QStringList& voci) {
  auto* box = new QGroupBox(titolo, padre);
  box->setObjectName(nome);
  auto* l = new QVBoxLayout(box);
  auto* g = new QButtonGroup(box);
  for (int i = 0; i < voci.size(); ++i) {
    auto* r = new QRadioButton(voci.at(i), box);
    l->addWidget(r);
    // The explicit id ties the button to its text's position; without it QButtonGroup would hand
    // out negative ids of its own.
    g->addButton(r, i);
  }
  dove->addWidget(box);
  return g;
}

// The texts hold accented letters, hence the UTF-8 decoding. `n` must match the array, because the
// pointer carries no length.
QStringList Voci(const char* const* v, int n) {
  QStringList l;
  for (int i = 0; i < n; ++i) l << QString::fromUtf8(v[i]);
  return l;
}

// An id without a button, such as -1, leaves the group's present choice as it was.
void Scegli(QButtonGroup* g, int i) {
  if (QAbstractButton* b = g->button(i)) b->setChecked(true);
}

}  // namespace

TWQuickDocumenti_RK::TWQuickDocumenti_RK(TDM_RK& dm, QWidget* parent)
    : QDialog(parent), opzioni_(dm) {
  setObjectName("TWQuickDocumenti_RK");
  setWindowTitle(QStringLiteral("Creazione rapida di documenti derivati"));
  setModal(true);
  pagine_ = new QTabWidget(this);
  pagine_->setObjectName("Pagine");

  auto* info = new QWidget;
  info->setObjectName("PagInfoGen");
  auto* li = new QGridLayout(info);
  cxTipoDoc = new QComboBox;
  cxTipoDoc->setObjectName("cxTipoDoc");
  // The combo's index is exchanged with opzioni_.tipoDoc as a bare number, so the items must keep
  // the order of doc1; the same holds for caus1 below.
  cxTipoDoc->addItems(opzioni_.doc1);
  cxCausale = new QComboBox;
  cxCausale->setObjectName("cxCausale");
  cxCausale->addItems(opzioni_.caus1);
  CBMantieniCausale = new QCheckBox(QStringLiteral("MANTIENI LE CAUSALI DEI DOCUMENTI ORIGINALI"));
  li->addWidget(new QLabel(QStringLiteral("DOC. DESTINAZ.:")), 0, 0);
  li->addWidget(cxTipoDoc, 0, 1);
  li->addWidget(new QLabel(QStringLiteral("CAUSALE DOC.:")), 1, 0);
  li->addWidget(cxCausale, 1, 1);
  li->addWidget(new QLabel(QStringLiteral("oppure")), 2, 0);
  li->addWidget(CBMantieniCausale, 2, 1);
  auto* movimento = new QHBoxLayout;
  // The ids follow the list: 0 CARICO, 1 SCARICO, 2 NESSUNO.
  RGMovimento = Gruppo(info, movimento, "RGMovimento", QStringLiteral("MOVIMENTO DI MAGAZZINO:"),
                       {QStringLiteral("CARICO"), QStringLiteral("SCARICO"), QStringLiteral("NESSUNO")});
  li->addLayout(movimento, 3, 0, 1, 2);
  auto* datazione = new QGroupBox(QStringLiteral("DATAZIONE DOCUMENTI MAI STAMPATI"));
  auto* ld = new QGridLayout(datazione);
  CBImpostaData = new QCheckBox(QStringLiteral("IMPOSTA DATA"));
  DataDocs = new QDateEdit;
  DataDocs->setObjectName("DataDocs");
  DataDocs->setCalendarPopup(true);
  CBImpostaData2 = new QCheckBox(QStringLiteral("DATA EMISSIONE = DATA DOCUMENTO ORIGINALE"));
  CBImpostaData3 = new QCheckBox(QStringLiteral("NON IMPOSTARE DATA DI EMISSIONE"));
  // A QButtonGroup is exclusive by default, so these three check boxes act like radio buttons:
  // checking one clears the others, and a click cannot clear the checked one.
  auto* date = new QButtonGroup(datazione);
  for (QCheckBox* c : {CBImpostaData, CBImpostaData2, CBImpostaData3}) date->addButton(c);
  ld->addWidget(CBImpostaData, 0, 0);
  ld->addWidget(DataDocs, 0, 1);
  ld->addWidget(CBImpostaData2, 1, 0, 1, 2);
  ld->addWidget(CBImpostaData3, 2, 0, 1, 2);
  li->addWidget(datazione, 4, 0, 1, 2);
  CBAccorpaPerCliente =
      new QCheckBox(QStringLiteral("ACCORPA IN UN DOCUMENTO UNICO PER CLIENTE (SE AMMESSO)"));
  CBSoloRiepilogo = new QCheckBox(QStringLiteral("DOCUMENTO DI DESTINAZIONE SOLO RIEPILOGATIVO"));
  CBAccorpaVoci = new QCheckBox(QStringLiteral("ACCORPA VOCI NEL DOCUMENTO"));
  CBIncludi = new QCheckBox(QStringLiteral("INCLUDI RIFERIMENTO AL DOCUMENTO ORIGINALE"));
  CBAccorpaCommesseDiverse = new QCheckBox(QStringLiteral("ACCORPA COMMESSE DIVERSE"));
  CBAccorpaCondizioniDiverse =
      new QCheckBox(QStringLiteral("ACCORPA CONDIZIONI DI PAGAMENTO DIVERSE"));
  CBAccorpaDestinazioniDiverse = new QCheckBox(QStringLiteral("ACCORPA DESTINAZIONI DIVERSE"));
  int riga = 5;
  for (QCheckBox* c : {CBAccorpaPerCliente, CBSoloRiepilogo, CBAccorpaVoci, CBIncludi,
                       CBAccorpaCommesseDiverse, CBAccorpaCondizioniDiverse,
                       CBAccorpaDestinazioniDiverse})
    li->addWidget(c, riga++, 0, 1, 2);
  // This list and `nomi` run in parallel: entry i of one names entry i of the other, so a new
  // check box must go into both at the same place.
  const QList<QCheckBox*> nominate = {CBMantieniCausale, CBImpostaData, CBImpostaData2,
                                      CBImpostaData3, CBAccorpaPerCliente, CBSoloRiepilogo,
                                      CBAccorpaVoci, CBIncludi, CBAccorpaCommesseDiverse,
                                      CBAccorpaCondizioniDiverse, CBAccorpaDestinazioniDiverse};
  const char* const nomi[] = {"CBMantieniCausale", "CBImpostaData", "CBImpostaData2",
                              "CBImpostaData3", "CBAccorpaPerCliente", "CBSoloRiepilogo",
                              "CBAccorpaVoci", "CBIncludi", "CBAccorpaCommesseDiverse",
                              "CBAccorpaCondizioniDiverse", "CBAccorpaDestinazioniDiverse"};
  for (int i = 0; i < nominate.size(); ++i) nominate[i]->setObjectName(nomi[i]);
  pagine_->addTab(info, QStringLiteral("INFO GENERALI"));

  const char* const nomiPagine[] = {"PagArticoli", "PagMano", "PagAuto", "PagGen"};
  // p is the page and g the group within it, the same indexes as in gruppi_ and righe. Group 0 is
  // the conditions, 1 the merge modes, which differ by page, 2 and 3 the two flags.
  for (int p = 0; p < 4; ++p) {
    auto* pagina = new QWidget;
    pagina->setObjectName(nomiPagine[p]);
    auto* lp = new QGridLayout(pagina);
    for (int g = 0; g < 4; ++g) {
      const QStringList voci = g == 0   ? Voci(kCondizioni, 6)
                               : g == 1 ? Voci(kModi[p], 5)
                                        : Voci(kFlag, 4);
      auto* cella = new QVBoxLayout;
      gruppi_[p][g] = Gruppo(pagina, cella, OpzioniDerivati::NomeGruppo(p, g),
                             QString::fromUtf8(kTitoli[g]), voci);
      // Two groups per row: g = 2 lands in row 1, column 0.
      lp->addLayout(cella, g / 2, g % 2);
    }
    // "INFO GENERALI" already took tab 0, so page p becomes tab p + 1; Pagine relies on this
    // shift.
    pagine_->addTab(pagina, QString::fromLatin1(kPagine[p]));
  }

  auto* B3 = new QPushButton(QStringLiteral("Procedi"));
  B3->setObjectName("B3");
  B3->setProperty("Tag", 1);
  auto* B0 = new QPushButton(QStringLiteral("Esci"));
  B0->setObjectName("B0");
  B0->setProperty("Tag", 2);
  auto* barra = new QHBoxLayout;
  barra->addWidget(B3, 1);
  barra->addWidget(B0, 1);
  auto* l = new QVBoxLayout(this);
  l->addWidget(pagine_, 1);
  l->addLayout(barra);
  connect(B3, &QPushButton::clicked, this, [this] { done(1); });
  connect(B0, &QPushButton::clicked, this, [this] { done(2); });
  // The new value must be in opzioni_ before Pagine asks it which tabs to show.
  connect(CBAccorpaVoci, &QCheckBox::toggled, this, [this](bool v) {
    opzioni_.AccorpaVoci = v;
    Pagine();
  });
  // Leggi saves the other edits first, because Mostra then rewrites the widgets from the options
  // that ImpostaSoloRiepilogo may have changed.
  connect(CBSoloRiepilogo, &QCheckBox::toggled, this, [this](bool v) {
    Leggi();
    opzioni_.ImpostaSoloRiepilogo(v);
    Mostra();
  });
  connect(CBMantieniCausale, &QCheckBox::toggled, this,
          [this](bool v) { cxCausale->setEnabled(!v); });
  resize(640, 520);
}

// Reads the widgets before the change and refreshes them after it, also when the result is false.
bool TWQuickDocumenti_RK::SetTipoDocCausaleDoc(const QString& tipodoc, const QString& causale) {
  Leggi();
  const bool ok = opzioni_.SetTipoDocCausaleDoc(tipodoc, causale);
  Mostra();
  return ok;
}

// The options are prepared and loaded at the first show alone. A dialog that is hidden and shown
// again keeps what its widgets hold.
void TWQuickDocumenti_RK::showEvent(QShowEvent* e) {
  if (!mostrato_) {
    mostrato_ = true;
    opzioni_.Mostra();
    Mostra();
    // Starts on the first row page when the general tab is hidden. This follows Mostra, which has
    // set the tabs' visibility.
    pagine_->setCurrentIndex(opzioni_.InfoGeneraliVisibile() ? 0 : 1);
  }
  QDialog::showEvent(e);
}

// Writes the options into the widgets, then refreshes the tabs.
void TWQuickDocumenti_RK::Mostra() {
  const OpzioniDerivati& o = opzioni_;
  // Without the first blocker, setting CBSoloRiepilogo would run its handler, whose Leggi would
  // overwrite options not yet shown with the old contents of the widgets. The second avoids a
  // needless call of Pagine, which runs at the end anyway.
  const QSignalBlocker b1(CBSoloRiepilogo), b2(CBAccorpaVoci);
  cxTipoDoc->setCurrentIndex(o.tipoDoc);
  cxCausale->setCurrentIndex(o.causale);
  Scegli(RGMovimento, o.movimento);
  // QDateEdit ignores an invalid date and keeps the one it shows.
  DataDocs->setDate(o.DataDocs);
  // The exclusive group shapes these three calls: if more than one flag is true the last one set
  // stays checked, and setting the checked box to false has no effect.
  CBImpostaData->setChecked(o.ImpostaData);
  CBImpostaData2->setChecked(o.ImpostaData2);
  CBImpostaData3->setChecked(o.ImpostaData3);
  CBAccorpaPerCliente->setChecked(o.AccorpaPerCliente);
  CBSoloRiepilogo->setChecked(o.SoloRiepilogo);
  CBAccorpaVoci->setChecked(o.AccorpaVoci);
  CBAccorpaVoci->setEnabled(o.AccorpaVociAbilitato());
  CBIncludi->setChecked(o.Includi);
  CBIncludi->setEnabled(o.IncludiAbilitato());
  // Its signal is not blocked, so a change here sets cxCausale's state through the handler. The
  // next line must come after it to let CausaleAbilitata decide.
  CBMantieniCausale->setChecked(o.MantieniCausale);
  cxCausale->setEnabled(o.CausaleAbilitata());
  CBAccorpaCommesseDiverse->setChecked(o.AccorpaCommesseDiverse);
  CBAccorpaCondizioniDiverse->setChecked(o.AccorpaCondizioniDiverse);
  CBAccorpaDestinazioniDiverse->setChecked(o.AccorpaDestinazioniDiverse);
  for (int p = 0; p < 4; ++p)
    for (int g = 0; g < 4; ++g) Scegli(gruppi_[p][g], o.righe[p][g]);
  Pagine();
}

// Tab 0 follows one condition, and the four row pages, tabs 1 to 4, appear or vanish together.
void TWQuickDocumenti_RK::Pagine() {
  pagine_->setTabVisible(0, opzioni_.InfoGeneraliVisibile());
  for (int p = 1; p <= 4; ++p) pagine_->setTabVisible(p, opzioni_.PagineRigheVisibili());
}

// Copies the widgets into the options, disabled ones included, without checking the values.
void TWQuickDocumenti_RK::Leggi() {
  OpzioniDerivati& o = opzioni_;
  o.tipoDoc = cxTipoDoc->currentIndex();
  o.causale = cxCausale->currentIndex();
  // Stays -1 when no movement is chosen, unlike the row groups below, and Scegli ignores that
  // value on the way back.
  o.movimento = RGMovimento->checkedId();
  o.DataDocs = DataDocs->date();
  o.ImpostaData = CBImpostaData->isChecked();
  o.ImpostaData2 = CBImpostaData2->isChecked();
  o.ImpostaData3 = CBImpostaData3->isChecked();
  o.AccorpaPerCliente = CBAccorpaPerCliente->isChecked();
  o.SoloRiepilogo = CBSoloRiepilogo->isChecked();
  o.AccorpaVoci = CBAccorpaVoci->isChecked();
  o.Includi = CBIncludi->isChecked();
  o.MantieniCausale = CBMantieniCausale->isChecked();
  o.AccorpaCommesseDiverse = CBAccorpaCommesseDiverse->isChecked();
  o.AccorpaCondizioniDiverse = CBAccorpaCondizioniDiverse->isChecked();
  o.AccorpaDestinazioniDiverse = CBAccorpaDestinazioniDiverse->isChecked();
  // A group without a choice gives -1, which is raised to 0, the first text: an unset merge mode
  // becomes "Non accorpare".
  for (int p = 0; p < 4; ++p)
    for (int g = 0; g < 4; ++g) o.righe[p][g] = std::max(0, gruppi_[p][g]->checkedId());
}

// Each way of closing passes through here: "Procedi" with 1, "Esci" with 2, and Escape with
// QDialog's 0. The choices are therefore read and stored on leaving without proceeding too.
void TWQuickDocumenti_RK::done(int risultato) {
  Leggi();
  // Errors of the settings file are ignored: the choices were still made.
  opzioni_.Memorizza();
  QDialog::done(risultato);
}

}  // namespace orv
