/*
 * Binds the columns of a scheme table to a grid and a panel of editors, in two directions that
 * must not feed each other. Selecting a row moves the table's cursor, and Mostra copies that row
 * into the controls with their signals blocked. A user's change goes back to the row through a
 * small writer that acts only while schemi_ is in writing. After a command, a save or a cancel,
 * Aggiorna reads that state again and opens either the grid or the panel. InitFrame has to run
 * before use, since it fills the choice lists and sets the price levels shown.
 */
#include "masterdata/ui/TFrameRicarichi_RK.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWRicarichi_RK.h"
#include "masterdata/ui/ColonneDataSet.h"
#include "masterdata/ui/TWAlberoGruppi_RK.h"

namespace orv {

namespace {

// These captions double as command keys: the menu hands an entry's text to Comando, which tests it
// against them by position, so their order must match its branches. The first four are compared as
// Latin-1 while the menu decodes UTF-8, and the two agree only on plain ASCII text.
const char* const kVoci[] = {
    "Inserisci", "Modifica", "Cancella",
    "Ricalcola prezzi sugli articoli interessati dalla regola corrente",
    "Ricalcola prezzi su tutta l'anagrafica articoli"};

// Adding contenuto to the layout makes the new box its parent, whatever parent it was created
// with, so hiding the box hides the control too.
QGroupBox* Gruppo(const QString& caption, QWidget* contenuto, QWidget* parent) {
  auto* g = new QGroupBox(caption, parent);
  auto* l = new QVBoxLayout(g);
  l->setContentsMargins(4, 2, 4, 2);
  l->addWidget(contenuto);
  return g;
}

// The range is symmetric, so negative values can be entered. The Italian locale makes the comma
// the decimal separator: with two decimals, 12.5 shows as "12,50".
QDoubleSpinBox* Numero(QWidget* parent, double massimo, int decimali) {
  auto* s = new QDoubleSpinBox(parent);
  s->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
  s->setRange(-massimo, massimo);
  s->setDecimals(decimali);
  return s;
}

}  // namespace

TFrameRicarichi_RK::TFrameRicarichi_RK(TDM_RK& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), schemi_(dm) {
  MemTable& t = schemi_.TVoci();
  QList<ColonnaGriglia> colonne = {{"ID", "ID"},
                                   {"CLIENTE", "CLIENTE"},
                                   {"CANTIERE", "CANTIERE"},
                                   {"FAMIGLIA", "Cod I"},
                                   {"CATEGORIA", "Cod II"},
                                   {"FAMSCO", "Fam. sconto"},
                                   {"FAMSTAT", "Fam. stat."},
                                   {"GRUPPOMERC", "Gruppo merc."},
                                   {"PARTIDA", " "}};
  for (int k = 1; k <= 8; ++k) colonne << ColonnaGriglia{QStringLiteral("RIC%1").arg(k), QStringLiteral("R. %1").arg(k)};
  colonne << ColonnaGriglia{"IMPORTODA", "Da euro"} << ColonnaGriglia{"IMPORTOA", "A euro"}
          << ColonnaGriglia{"CANEXCEED", "Eccedi list."};
  modello_ = new ColonneDataSet(t, colonne, this);
  griglia_ = NuovaGriglia(modello_, this);
  griglia_->setObjectName(QStringLiteral("Griglia"));
  griglia_->setToolTip(QStringLiteral("CLICCA CON IL TASTO DESTRO PER INSERIRE/MODIFICARE/CANCELLARE"));
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);

  // The editing panel of the current scheme.
  pannello_ = new QWidget(this);
  auto* lp = new QGridLayout(pannello_);
  lp->setContentsMargins(2, 2, 2, 2);
  const auto combo = [this](const char* nome) {
    auto* c = new QComboBox(pannello_);
    c->setEditable(true);
    c->setObjectName(QLatin1String(nome));
    return c;
  };
  famArt_ = combo("CBFamArt");
  catArt_ = combo("CBCatArt");
  famSco_ = combo("CBFamSco");
  famStat_ = combo("CBFamStat");
  gruppo_ = new QLineEdit(pannello_);
  gruppo_->setObjectName(QStringLiteral("cxGruppo"));
  gruppo_->setReadOnly(true);
  auto* sceltaGruppo = new QToolButton(pannello_);
  sceltaGruppo->setText(QStringLiteral("..."));
  auto* azzeraGruppo = new QToolButton(pannello_);
  azzeraGruppo->setText(QStringLiteral("X"));
  auto* rigaGruppo = new QWidget(pannello_);
  auto* lg = new QHBoxLayout(rigaGruppo);
  lg->setContentsMargins(0, 0, 0, 0);
  lg->addWidget(gruppo_);
  lg->addWidget(sceltaGruppo);
  lg->addWidget(azzeraGruppo);
  lp->addWidget(Gruppo(QStringLiteral("CODICE (PARTE I)"), famArt_, pannello_), 0, 0);
  lp->addWidget(Gruppo(QStringLiteral("CODICE (PARTE II)"), catArt_, pannello_), 0, 1);
  lp->addWidget(Gruppo(QStringLiteral("FAMIGLIA DI SCONTO"), famSco_, pannello_), 0, 2);
  lp->addWidget(Gruppo(QStringLiteral("FAMIGLIA STATISTICA"), famStat_, pannello_), 0, 3);
  lp->addWidget(Gruppo(QStringLiteral("GRUPPO MERCEOLOGICO"), rigaGruppo, pannello_), 1, 0, 1, 4);

  auto* perListino = new QGroupBox(QStringLiteral("RICARICHI PER LISTINO"), pannello_);
  auto* lr = new QVBoxLayout(perListino);
  auto* base = new QGroupBox(QStringLiteral("BASE DI PARTENZA"), perListino);
  auto* lb = new QHBoxLayout(base);
  // The ids 0, 1 and 2 are also positions in "LNI", the letters stored in PARTIDA. The handler
  // below and Mostra both rely on this, so captions and letters must keep the same order.
  auto* gruppoPartida = new QButtonGroup(this);
  const char* const basi[] = {"LISTINO", "NETTO BASE", "NETTISSIMO"};
  for (int k = 0; k < 3; ++k) {
    partida_[k] = new QRadioButton(QLatin1String(basi[k]), base);
    gruppoPartida->addButton(partida_[k], k);
    lb->addWidget(partida_[k]);
  }
  lr->addWidget(base);
  auto* ricarichi = new QGroupBox(QStringLiteral("% DI RICARICO PER LISTINO"), perListino);
  auto* lri = new QHBoxLayout(ricarichi);
  for (int k = 0; k < 8; ++k) {
    ric_[k] = Numero(ricarichi, 100000, 2);
    ric_[k]->setObjectName(QStringLiteral("RIC%1").arg(k + 1, 2, 10, QLatin1Char('0')));
    boxRic_[k] = Gruppo(QString::number(k + 1), ric_[k], ricarichi);
    lri->addWidget(boxRic_[k]);
  }
  lr->addWidget(ricarichi);
  lp->addWidget(perListino, 2, 0, 1, 4);

  auto* casi = new QGroupBox(QStringLiteral("CASI PARTICOLARI ED ECCEZIONI"), pannello_);
  auto* lc = new QGridLayout(casi);
  eccedi_ = new QCheckBox(QStringLiteral("CONSENTI SMARGINAMENTO PREZZI DI LISTINO"), casi);
  ricMin_ = Numero(casi, 100000, 2);
  lc->addWidget(eccedi_, 0, 0, 1, 2);
  lc->addWidget(new QLabel(QStringLiteral("RICARICO % MINIMO DA APPLICARE IN OGNI CASO:"), casi), 1, 0);
  lc->addWidget(ricMin_, 1, 1);
  lp->addWidget(casi, 3, 0, 1, 2);
  auto* importi = new QGroupBox(QStringLiteral("SOLO PER IMPORTO (DI LISTINO) COMPRESO TRA/E"), pannello_);
  auto* li = new QHBoxLayout(importi);
  da_ = Numero(importi, 1e12, 5);
  a_ = Numero(importi, 1e12, 5);
  li->addWidget(da_);
  li->addWidget(a_);
  lp->addWidget(importi, 3, 2, 1, 2);

  salva_ = new QToolButton(this);
  salva_->setObjectName(QStringLiteral("BSalva"));
  salva_->setText(QStringLiteral("Salva"));
  salva_->setToolTip(QStringLiteral("Salva"));
  annulla_ = new QToolButton(this);
  annulla_->setObjectName(QStringLiteral("BAnnulla"));
  annulla_->setText(QStringLiteral("Annulla"));
  annulla_->setToolTip(QStringLiteral("Annulla"));
  auto* barra = new QHBoxLayout;
  barra->addStretch();
  barra->addWidget(annulla_);
  barra->addWidget(salva_);

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(griglia_, 1);
  l->addWidget(pannello_);
  l->addLayout(barra);

  menu_ = new QMenu(this);
  for (const char* v : kVoci) {
    QAction* a = menu_->addAction(QString::fromUtf8(v));
    connect(a, &QAction::triggered, this, [this, a] { Comando(a->text()); });
  }
  connect(griglia_, &QTableView::customContextMenuRequested, this,
          [this](const QPoint& p) { menu_->popup(griglia_->viewport()->mapToGlobal(p)); });
  // The selection model comes with the view's model, so this must follow the creation of the grid,
  // and a later setModel would lose the connection. While writing, the cursor stays put so that
  // edits cannot land on another row.
  connect(griglia_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            if (!i.isValid() || schemi_.InScrittura()) return;
            schemi_.TVoci().MoveTo(i.row());
            Mostra();
          });

  // Every control writes its column while the scheme is being edited.
  const auto scrivi = [this](const QString& campo, const QVariant& v) {
    if (schemi_.InScrittura()) schemi_.TVoci().SetValue(campo, v);
  };
  // The column gets the trimmed upper-case text while the box keeps what was typed: " ab1 " is
  // stored as "AB1". Only the pointer campo is kept, so callers must pass literals.
  const auto testo = [scrivi](QComboBox* c, const char* campo) {
    connect(c, &QComboBox::currentTextChanged, c, [scrivi, campo](const QString& v) {
      scrivi(QLatin1String(campo), v.trimmed().toUpper());
    });
  };
  testo(famArt_, "FAMIGLIA");
  testo(catArt_, "CATEGORIA");
  testo(famSco_, "FAMSCO");
  testo(famStat_, "FAMSTAT");
  // The choices of part II and of the statistical family follow the box on their left.
  connect(famArt_, &QComboBox::currentTextChanged, this, [this] {
    const QString v = catArt_->currentText();
    // Clearing the list also empties the text, and that signal would write an empty CATEGORIA into
    // the row being edited. With signals blocked, the list is replaced and the saved text put
    // back, even when the new list lacks it.
    const QSignalBlocker b(catArt_);
    catArt_->clear();
    catArt_->addItems(schemi_.Categorie(famArt_->currentText()));
    catArt_->setEditText(v);
  });
  connect(famSco_, &QComboBox::currentTextChanged, this, [this] {
    const QString v = famStat_->currentText();
    const QSignalBlocker b(famStat_);
    famStat_->clear();
    famStat_->addItems(schemi_.FamiglieStatistiche(famSco_->currentText()));
    famStat_->setEditText(v);
  });
  // A user's click raises idClicked but setChecked does not, so Mostra can set the buttons without
  // writing. Id 1 stores "N".
  connect(gruppoPartida, &QButtonGroup::idClicked, this, [scrivi](int id) {
    scrivi(QStringLiteral("PARTIDA"), QString(QLatin1String("LNI").at(id)));
  });
  // With Listino 0 the box at k = 3 writes RIC4; with Listino 3 the visible box at k = 0 writes
  // RIC3. Mostra picks its column by the same rule, and the two must agree or a value would end up
  // on another level.
  for (int k = 0; k < 8; ++k)
    connect(ric_[k], &QDoubleSpinBox::valueChanged, this, [this, scrivi, k](double v) {
      // With one price level only the first box shows, bound to that level's column.
      const int livello = schemi_.Listino > 0 ? schemi_.Listino : k + 1;
      scrivi(QStringLiteral("RIC%1").arg(livello), v);
    });
  connect(eccedi_, &QCheckBox::toggled, this,
          [scrivi](bool si) { scrivi(QStringLiteral("CANEXCEED"), si ? "S" : "N"); });
  connect(ricMin_, &QDoubleSpinBox::valueChanged, this, [scrivi](double v) { scrivi(QStringLiteral("RICMIN"), v); });
  connect(da_, &QDoubleSpinBox::valueChanged, this, [scrivi](double v) { scrivi(QStringLiteral("IMPORTODA"), v); });
  connect(a_, &QDoubleSpinBox::valueChanged, this, [scrivi](double v) { scrivi(QStringLiteral("IMPORTOA"), v); });
  connect(sceltaGruppo, &QToolButton::clicked, this, [this] {
    if (!schemi_.InScrittura()) return;
    TWAlberoGruppi_RK albero(dm_, this);
    albero.D = &schemi_.TVoci();
    albero.Campo = QStringLiteral("GRUPPOMERC");
    albero.exec();
    // Read back from the row once the dialog has closed, so the box shows what GRUPPOMERC holds
    // even when nothing was chosen.
    gruppo_->setText(schemi_.TVoci().Value("GRUPPOMERC").toString());
  });
  connect(azzeraGruppo, &QToolButton::clicked, this, [this, scrivi] {
    if (!schemi_.InScrittura()) return;
    scrivi(QStringLiteral("GRUPPOMERC"), QString());
    gruppo_->clear();
  });
  connect(salva_, &QToolButton::clicked, this, [this] {
    schemi_.Salva();
    Aggiorna();
  });
  connect(annulla_, &QToolButton::clicked, this, [this] {
    // The controls still hold the discarded values, so Mostra reloads them before Aggiorna closes
    // the panel.
    schemi_.Annulla();
    Mostra();
    Aggiorna();
  });
}

void TFrameRicarichi_RK::InitFrame(qint64 cliente, qint64 cantiere, int listino) {
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  schemi_.InitFrame(cliente, cantiere, listino);
  {
    // Filling a list changes its current text, which would otherwise run the handlers that write
    // columns and rebuild the dependent lists.
    const QSignalBlocker a(famArt_), b(famSco_);
    famArt_->clear();
    famArt_->addItems(schemi_.famiglie);
    famSco_->clear();
    famSco_->addItems(schemi_.famsco);
  }
  // The first box stays visible in both cases. With listino 3 it is titled "3" and the other seven
  // are hidden.
  for (int k = 1; k < 8; ++k) boxRic_[k]->setVisible(listino <= 0);
  if (listino > 0) boxRic_[0]->setTitle(QString::number(listino));
  if (modello_->rowCount() > 0) griglia_->setCurrentIndex(modello_->index(0, 0));
  Mostra();
  Aggiorna();
}

// Loads the row under the table's cursor into the controls. Without the blockers, loading during
// an edit would write values back as the boxes round them: a markup of 12.347 shows as 12.35 and
// would be stored so.
void TFrameRicarichi_RK::Mostra() {
  MemTable& t = schemi_.TVoci();
  // A row being inserted counts even if the table has no records yet. With neither, v yields null
  // without reading the table, so texts go blank and numbers become 0.
  const bool riga = t.RecordCount() > 0 || schemi_.InScrittura();
  const auto v = [&t, riga](const char* c) { return riga ? t.Value(QLatin1String(c)) : QVariant(); };
  const QList<QWidget*> controlli = {famArt_, catArt_, famSco_, famStat_, eccedi_, ricMin_, da_, a_,
                                     partida_[0], partida_[1], partida_[2]};
  // The blockers release the signals when the vector is destroyed at the end of the function. They
  // can be moved, so the vector may grow without releasing one early.
  std::vector<QSignalBlocker> blocchi;
  for (QWidget* w : controlli) blocchi.emplace_back(w);
  for (QDoubleSpinBox* s : ric_) blocchi.emplace_back(s);
  famArt_->setEditText(v("FAMIGLIA").toString());
  catArt_->setEditText(v("CATEGORIA").toString());
  famSco_->setEditText(v("FAMSCO").toString());
  famStat_->setEditText(v("FAMSTAT").toString());
  gruppo_->setText(v("GRUPPOMERC").toString());
  const int p = QStringLiteral("LNI").indexOf(v("PARTIDA").toString());
  for (int k = 0; k < 3; ++k) partida_[k]->setChecked(k == p);
  for (int k = 0; k < 8; ++k) {
    const int livello = schemi_.Listino > 0 ? schemi_.Listino : k + 1;
    ric_[k]->setValue(v(QStringLiteral("RIC%1").arg(livello).toLatin1().constData()).toDouble());
  }
  eccedi_->setChecked(v("CANEXCEED").toString() == QLatin1String("S"));
  ricMin_->setValue(v("RICMIN").toDouble());
  da_->setValue(v("IMPORTODA").toDouble());
  a_->setValue(v("IMPORTOA").toDouble());
}

// Grid and panel are enabled in turn and not together: the disabled grid keeps the selection on
// the row being written, and the disabled panel takes no input that would be dropped.
void TFrameRicarichi_RK::Aggiorna() {
  const bool scrittura = schemi_.InScrittura();
  salva_->setVisible(scrittura);
  annulla_->setVisible(scrittura);
  pannello_->setEnabled(scrittura);
  griglia_->setEnabled(!scrittura);
}

bool TFrameRicarichi_RK::Comando(const QString& caption) {
  const QModelIndex i = griglia_->currentIndex();
  // The commands work on the table's cursor, so it is first aligned with the selected row. During
  // an edit it is left alone, to stay on the row being written.
  if (i.isValid() && !schemi_.InScrittura()) schemi_.TVoci().MoveTo(i.row());
  bool ok = false;
  if (caption == QLatin1String(kVoci[0])) {
    ok = schemi_.Inserisci();
  } else if (caption == QLatin1String(kVoci[1])) {
    ok = schemi_.Modifica();
    if (ok) famArt_->setFocus();
  } else if (caption == QLatin1String(kVoci[2])) {
    ok = schemi_.Cancella();
  } else if (caption == QLatin1String(kVoci[3])) {
    // A recomputation that yields 0 is reported as false, the same answer an unknown caption gets.
    ok = schemi_.Ricalcola(true) > 0;
  } else if (caption == QString::fromUtf8(kVoci[4])) {
    ok = schemi_.Ricalcola(false) > 0;
  }
  Mostra();
  Aggiorna();
  return ok;
}

void RegistraFrameRicarichi(TDM_RK& dm) {
  // The maker keeps a reference to dm, which must outlive the registration. The host becomes the
  // frame's parent and so deletes it. A listino of 0 shows all eight levels.
  RegistroFrame::di(dm).registra(41, [&dm](TWRicarichi_RK& host, int, const QVariant&) -> QWidget* {
    auto* f = new TFrameRicarichi_RK(dm, &host);
    f->InitFrame(0, 0, 0);
    return f;
  });
}

}  // namespace orv
