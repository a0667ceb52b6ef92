/*
 * Lists the rows of a chosen period in a grid and turns menu choices, ticks and cell edits into
 * calls on the engine pn_ and its table TPN. The grid's model reads TPN by row number, but edits
 * and row commands work on TPN's current row, so that row has to be placed first. The filter
 * widgets reach the engine through filtriNelMotore(), which the query and the recreate command
 * call before they run. The constructor builds widgets without data; InitFrame() must follow to
 * fill the combos, attach the model and run the first query.
 */
#include "finance/ui/TFramePN_RK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/Icone1616.h"
#include "core/ui/TWRicarichi_RK.h"
#include "core/util/FileCsvExcel.h"
#include "finance/ui/ModelloTitoli.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {
namespace {

const QHash<QString, QString>& Titoli() {
  static const QHash<QString, QString> t = {
      {"SELEZIONATO", " "},        {"VALIDATO", " "},          {"PROGRESSIVO", "Progr."},
      {"DATA", "Data"},            {"OP1", "Descrizione operazione"}, {"IMPONIBILE", "Imponibile"},
      {"TOTIVA", "Importo IVA"},   {"ALTRIIMPORTI", "Altri importi"}, {"RITACC", "Rit. acconto"},
      {"CASSAE", "Cassa (E)"},     {"CASSAU", "Cassa (U)"},    {"PFC", "P.F.C."},
      {"TIPODOC", "Tipo"},         {"SUBTIPO", "Sottotipo"},   {"RIFDOC", "Riferimento"},
      {"NUMDOC", "Ordinamento"},   {"CCINTERESSATO", "CC"},    {"RIFCONTABILITA", "Contabilità"},
      {"RIFSOGG", "Cod. cliente/fornitore"}, {"RAGSOC", "Cliente/Fornitore"}};
  return t;
}

// The fields treated as amounts: data() aligns and formats them by this list and setData() parses
// typed text by it. A new amount column belongs here and, to be editable, also in the list in
// flags().
const QStringList& Importi() {
  static const QStringList c{"IMPONIBILE", "TOTIVA", "ALTRIIMPORTI", "RITACC", "CASSAE", "CASSAU", "PFC"};
  return c;
}

// The grid's model: the selection as a check box, the state's icon, amounts in the Italian form
// with zeros left blank, the balance rows in navy and yellow, the closing balance's side in green
// or red; a real row's texts and amounts editable while it is neither locked nor transferred.
class ModelloPN : public ModelloTitoli {
 public:
  using ModelloTitoli::ModelloTitoli;
  // The own accounts' pictures by code, for the CC column.
  QHash<QString, int> contiPropri;
  QString campo(int c) const { return dataset()->Field(c).Nome; }
  QVariant valore(int r, const char* c) const {
    return dataset()->ValoreRiga(r, dataset()->FindField(QString::fromLatin1(c)));
  }
  // A negative PROGRESSIVO marks a balance row, so -1 is a balance and 15 a real registration. A
  // value that cannot be read as a number becomes 0 and counts as a real row.
  bool saldo(int r) const { return valore(r, "PROGRESSIVO").toLongLong() < 0; }
  // Special columns come first, then the colours of balance rows, and what is still unanswered
  // goes to ModelloTitoli. A branch that returns early hides the later ones for that role, so the
  // order of the tests matters.
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (!i.isValid()) return {};
    const QString c = campo(i.column());
    const int r = i.row();
    if (c == QLatin1String("SELEZIONATO")) {
      if (ruolo == Qt::CheckStateRole && !saldo(r))
        return valore(r, "SELEZIONATO").toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
      if (ruolo == Qt::DisplayRole) return QVariant();
    }
    if (c == QLatin1String("VALIDATO") && !saldo(r)) {
      const int icona = BrogliaccioPN::IconaStato(valore(r, "VALIDATO").toString());
      if (ruolo == Qt::DecorationRole) return icona >= 0 ? QVariant(Icona1616(icona)) : QVariant();
      if (ruolo == Qt::DisplayRole) return QVariant();
      if (ruolo == Qt::ToolTipRole) return valore(r, "VALIDATO");
    }
    if (c == QLatin1String("CCINTERESSATO") && ruolo == Qt::DecorationRole) {
      const auto conto = contiPropri.constFind(valore(r, "CCINTERESSATO").toString().trimmed());
      return conto == contiPropri.cend() ? QVariant() : QVariant(Icona1616(*conto));
    }
    if (Importi().contains(c)) {
      if (ruolo == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
      if (ruolo == Qt::DisplayRole) {
        const double v = dataset()->ValoreRiga(r, i.column()).toDouble();
        return v == 0 ? QVariant() : QVariant(formatoNumero(v, 2));
      }
    }
    if (c == QLatin1String("DATA") && ruolo == Qt::DisplayRole)
      return valore(r, "DATA").toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if ((ruolo == Qt::BackgroundRole || ruolo == Qt::ForegroundRole) && saldo(r)) {
      const bool sfondo = ruolo == Qt::BackgroundRole;
      if (valore(r, "PROGRESSIVO").toLongLong() == BrogliaccioPN::IdSaldoFinale &&
          (c == QLatin1String("CASSAE") || c == QLatin1String("CASSAU"))) {
        // One side of the closing balance is highlighted. With CASSAE 1500 and CASSAU 1200 entrate
        // is true, so the CASSAE cell turns green and CASSAU falls through to navy; with 800 and
        // 1000 it is false and CASSAU turns red. Equal sides highlight CASSAE.
        const bool entrate = valore(r, "CASSAE").toDouble() >= valore(r, "CASSAU").toDouble();
        if ((c == QLatin1String("CASSAE")) == entrate)
          return sfondo ? QVariant(QColor(entrate ? Qt::darkGreen : Qt::red)) : QVariant(QColor(Qt::yellow));
      }
      return sfondo ? QVariant(QColor(Qt::darkBlue)) : QVariant(QColor(Qt::yellow));
    }
    return ModelloTitoli::data(i, ruolo);
  }
  // State S or F, or a filled RIFCONTABILITA, closes the row; a reference made of spaces counts as
  // empty. flags() applies this test and setData() asks flags(), so the cell editor and writes
  // from code meet the same rule.
  bool modificabile(int r) const {
    const QString v = valore(r, "VALIDATO").toString().trimmed();
    return !saldo(r) && v != QLatin1String("S") && v != QLatin1String("F") &&
           valore(r, "RIFCONTABILITA").toString().trimmed().isEmpty();
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!i.isValid()) return f;
    const QString c = campo(i.column());
    if (c == QLatin1String("SELEZIONATO") && !saldo(i.row())) f |= Qt::ItemIsUserCheckable;
    static const QStringList modificabili{"DATA", "OP1", "OP2", "OP3", "IMPONIBILE", "TOTIVA",
                                          "ALTRIIMPORTI", "RITACC", "CASSAE", "CASSAU", "PFC",
                                          "CCINTERESSATO", "RAGSOC"};
    if (modificabili.contains(c) && modificabile(i.row())) f |= Qt::ItemIsEditable;
    return f;
  }
  // The values are written to the table's current row, so MoveTo() has to succeed before anything
  // is set. While Tag is nonzero, as during a selection write, the call is refused.
  bool setData(const QModelIndex& i, const QVariant& v, int ruolo) override {
    DataSet& d = *dataset();
    if (!i.isValid() || d.Tag != 0 || !d.MoveTo(i.row())) return false;
    const QString c = campo(i.column());
    if (ruolo == Qt::CheckStateRole && c == QLatin1String("SELEZIONATO")) {
      if (saldo(i.row())) return false;
      // While this Tag is set, setData() and VaiARiga() refuse to move the table. It has to return
      // to 0 after success and failure alike, or the grid would go on refusing edits and row
      // changes. The tick does not ask modificabile(), so a locked row can still be selected.
      d.Tag = BrogliaccioPN::TagSelezione;
      const bool ok = d.Edit() && d.SetValue("SELEZIONATO", v.toInt() == Qt::Checked ? "S" : "N") && d.Post();
      d.Tag = 0;
      if (ok) emit dataChanged(i, i);
      return ok;
    }
    if (ruolo != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable)) return false;
    QVariant valoreCella = v;
    if (Importi().contains(c)) {
      const std::optional<double> n = leggiNumero(v.toString());
      // Tests for a missing number, not for zero: a typed 0 is stored, while text that cannot be
      // read leaves the row as it was.
      if (!n) return false;
      valoreCella = *n;
    } else if (c == QLatin1String("DATA")) {
      // The value may arrive as a QDate or as text. 05/03/2024 is read as 5 March, while
      // 31/02/2024 gives an invalid date and is refused before the row enters editing.
      const QDate data = v.typeId() == QMetaType::QDate ? v.toDate()
                                                         : QDate::fromString(v.toString(), "dd/MM/yyyy");
      if (!data.isValid()) return false;
      valoreCella = data;
    }
    const bool ok = d.Edit() && d.SetValue(c, valoreCella) && d.Post();
    if (!ok) d.Cancel();
    if (ok) emit dataChanged(index(i.row(), 0), index(i.row(), columnCount() - 1));
    return ok;
  }
};

// Gives 20 entries: the whole year at 0, the months at 2 to 13, the quarters at 15 to 18 and
// blanks at 1, 14 and 19. The blanks part the groups and also serve as the empty period that
// eventFilter() chooses. The engine receives the entry's text, so a changed caption changes the
// filter's value.
QStringList VociPeriodo() {
  QStringList v{QStringLiteral("TUTTO L'ANNO"), QString()};
  for (const char* m : {"GENNAIO", "FEBBRAIO", "MARZO", "APRILE", "MAGGIO", "GIUGNO", "LUGLIO",
                        "AGOSTO", "SETTEMBRE", "OTTOBRE", "NOVEMBRE", "DICEMBRE"})
    v << QString::fromLatin1(m);
  v << QString();
  for (int t = 1; t <= 4; ++t) v << QStringLiteral("%1° TRIMESTRE").arg(t);
  v << QString();
  return v;
}

}  // namespace

TFramePN_RK::TFramePN_RK(TDM_RK& dm, QWidget* parent) : QWidget(parent), dm_(dm), pn_(dm) {
  setObjectName(QStringLiteral("FramePN"));
  auto* l = new QVBoxLayout(this);
  auto* filtri = new QHBoxLayout;
  periodo_ = new QComboBox(this);
  periodo_->setObjectName(QStringLiteral("CBPeriodo"));
  // A double click empties the period (the year's rows are then queried).
  periodo_->installEventFilter(this);
  anno_ = new QComboBox(this);
  anno_->setObjectName(QStringLiteral("CBAnno"));
  tipi_ = new QToolButton(this);
  tipi_->setObjectName(QStringLiteral("cxTipiDoc"));
  tipi_->setPopupMode(QToolButton::InstantPopup);
  tipi_->setMinimumWidth(220);
  menuTipi_ = new QMenu(tipi_);
  // One action per entry of VociTipo(), in the same order and with nothing else in this menu.
  // filtriNelMotore() pairs action i with entry i, so a separator or a different order would tie
  // captions to the wrong kinds.
  for (const BrogliaccioPN::VoceTipo& v : BrogliaccioPN::VociTipo()) {
    QAction* a = menuTipi_->addAction(v.etichetta);
    a->setCheckable(true);
    connect(a, &QAction::toggled, this, [this] { aggiornaTestoTipi(); });
  }
  tipi_->setMenu(menuTipi_);
  soloCassa_ = new QCheckBox(QStringLiteral("Solo movimenti di cassa"), this);
  soloCassa_->setObjectName(QStringLiteral("cbSoloCassa"));
  query_ = new QPushButton(QStringLiteral("Esegui"), this);
  query_->setObjectName(QStringLiteral("BQuery"));
  filtri->addWidget(new QLabel(QStringLiteral("Periodo"), this));
  filtri->addWidget(periodo_);
  filtri->addWidget(anno_);
  filtri->addWidget(new QLabel(QStringLiteral("Tipi movimento"), this));
  filtri->addWidget(tipi_);
  filtri->addWidget(soloCassa_);
  filtri->addWidget(query_);
  filtri->addStretch();
  l->addLayout(filtri);
  griglia_ = new GrigliaOrv(this);
  griglia_->setObjectName(QStringLiteral("GView"));
  l->addWidget(griglia_, 1);
  aggiornaTestoTipi();
  connect(query_, &QPushButton::clicked, this, &TFramePN_RK::BQueryClick);

  pop_ = new QMenu(this);
  pop_->setObjectName(QStringLiteral("PopPN"));
  auto azione = [this](QMenu* m, const QString& testo, auto f) {
    QAction* a = m->addAction(testo);
    connect(a, &QAction::triggered, this, f);
    return a;
  };
  // Seleziona() takes 1, 2 or 3 while the captions are indexed from 0, hence t - 1. Each lambda
  // copies t, as the loop variable is gone when the entry is used.
  for (int t = 1; t <= 3; ++t)
    azione(pop_, QStringList{"Seleziona tutto", "Deseleziona tutto", "Inverti selezione"}[t - 1],
           [this, t] {
             pn_.Seleziona(t);
             ricarica();
           });
  pop_->addSeparator();
  QMenu* asp = pop_->addMenu(QStringLiteral("Aspetto griglia"));
  const QStringList aspetto = {"Imposta come visualizzazione predefinita",
                               "Reset visualizzazione predefinita",
                               "Salva impostazione delle colonne", "Carica impostazione delle colonne"};
  for (int t = 0; t < aspetto.size(); ++t)
    azione(asp, aspetto[t], [this, t] { dm_.SalvaRipristinaGriglia(griglia_, QStringLiteral("PRIMANOTA"), t, QString()); });
  pop_->addSeparator();
  azione(pop_, QStringLiteral("Nuova registrazione"), [this] { Nuovadistinta1Click(0); });
  modifica_ = azione(pop_, QStringLiteral("Modifica registrazione"), [this] { Nuovadistinta1Click(1); });
  cancella_ = azione(pop_, QStringLiteral("Cancella registrazione"), [this] { Nuovadistinta1Click(2); });
  blocca_ = azione(pop_, QStringLiteral("Blocca/Sblocca"), [this] { Nuovadistinta1Click(4); });
  stampa_ = azione(pop_, QStringLiteral("Stampa"), [this] { Nuovadistinta1Click(5); });
  azione(pop_, QStringLiteral("Importa/Ricrea registrazioni nel periodo selezionato"),
         [this] { Nuovadistinta1Click(6); });
  pop_->addSeparator();
  QMenu* ludrafin = pop_->addMenu(QStringLiteral("Modulo Ludrafin"));
  ludrafin->setObjectName(QStringLiteral("ModuloLudrafin1"));
  apri_ = azione(ludrafin, QStringLiteral("Apri scrittura"), [this] { pn_.ApriScrittura(); });
  posizionati_ = azione(ludrafin, QStringLiteral("Posizionati sulla scrittura"), [this] { pn_.Posizionati(); });
  trasferisci_ = azione(ludrafin, QStringLiteral("Lancia trasferimento automatico"), [this] {
    pn_.TrasferimentoAutomatico();
    ricarica();
  });
  pop_->addSeparator();
  azione(pop_, QStringLiteral("Esporta su foglio Excel"), [this] { EsportasufoglioExcel1Click(); });
  griglia_->vista()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(griglia_->vista(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The view's index is mapped to the model's row, which can differ from the place on screen.
    // The row is made current before PopPN(), because the entries are enabled for the current row.
    // A click on empty space keeps the former row and still opens the menu.
    const QModelIndex s = griglia_->indiceSorgente(griglia_->vista()->indexAt(p));
    if (s.isValid()) VaiARiga(s.row());
    PopPN()->popup(griglia_->vista()->viewport()->mapToGlobal(p));
  });
  connect(griglia_->vista(), &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    const QModelIndex s = griglia_->indiceSorgente(i);
    if (s.isValid()) VaiARiga(s.row());
  });
}

bool TFramePN_RK::eventFilter(QObject* o, QEvent* e) {
  if (o == periodo_ && e->type() == QEvent::MouseButtonDblClick) {
    // The first press of the double click may have opened the list, so it is closed. Returning
    // true keeps the combo box from handling the second press itself.
    periodo_->hidePopup();
    periodo_->setCurrentIndex(periodo_->findText(QString()));
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void TFramePN_RK::aggiornaTestoTipi() {
  QStringList scelti;
  for (QAction* a : menuTipi_->actions())
    if (a->isChecked()) scelti << a->text();
  tipi_->setText(scelti.isEmpty() ? QStringLiteral("Nessuna selezione attiva") : scelti.join(';'));
}

// The grid lets go of the old model before it is deleted, so it never points to a destroyed
// object. TPN is open before the new model is attached and colonne() looks up its fields. The
// layout call follows colonne(), so what it applies prevails over the standard columns, and the
// query runs last, once the combos are filled.
void TFramePN_RK::InitFrame() {
  periodo_->clear();
  periodo_->addItems(VociPeriodo());
  CaricaComboPeriodo(periodo_, anno_, QString());
  griglia_->setModel(nullptr);
  delete modello_;
  auto* modello = new ModelloPN(&pn_.TPN, Titoli(), this);
  modello->contiPropri = pn_.ContiPropri();
  modello_ = modello;
  pn_.TPN.Open();
  griglia_->setModel(modello_);
  colonne();
  dm_.SalvaRipristinaGriglia(griglia_, QStringLiteral("PRIMANOTA"), 4, QString());
  BQueryClick();
}

void TFramePN_RK::filtriNelMotore() {
  pn_.Periodo = periodo_->currentText();
  pn_.Anno = anno_->currentText();
  // Each ticked entry appends to Tipi, so without this the kinds of an earlier query would pile
  // up.
  pn_.Tipi.clear();
  for (int i = 0; i < menuTipi_->actions().size(); ++i)
    if (menuTipi_->actions()[i]->isChecked()) pn_.Tipi << BrogliaccioPN::VociTipo()[i].tipi;
  pn_.SoloCassa = soloCassa_->isChecked();
}

void TFramePN_RK::ricarica() {
  if (!modello_) return;
  // The model follows the table's rows; the grid's captions and hidden columns stay.
  griglia_->vista()->viewport()->update();
}

void TFramePN_RK::colonne() {
  // Hidden columns stay in the table because the code still reads some of them, such as
  // PROGRESSIVO in saldo().
  for (const char* c : {"PROGRESSIVO", "TIPODOC", "SUBTIPO", "RIFDOC", "NUMDOC", "RIFSOGG", "MASTER_ID"})
    if (const int i = pn_.TPN.FindField(QString::fromLatin1(c)); i >= 0) griglia_->setColonnaVisibile(i, false);
  // The selection and the state first, as the list shows them.
  griglia_->setPosizioneColonna(pn_.TPN.FindField(QStringLiteral("SELEZIONATO")), 0);
  griglia_->setPosizioneColonna(pn_.TPN.FindField(QStringLiteral("VALIDATO")), 1);
}

// Grid filters are detected by counting: 45 visible rows against 120 in TPN means that some are
// hidden. The count has to be compared before the query changes the rows. Answering No keeps the
// filters and the query runs all the same.
void TFramePN_RK::BQueryClick() {
  filtriNelMotore();
  if (griglia_->righeVisibili() != pn_.TPN.RecordCount() &&
      dm_.interazione().Messaggio(QStringLiteral("Rilevati filtri sulla griglia.\rSi desidera azzerarli "
                                                 "prima di eseguire la query?"),
                                  TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante)
    griglia_->rimuoviFiltri();
  QString errore;
  if (!pn_.Query(&errore)) dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  ricarica();
}

void TFramePN_RK::VaiARiga(int riga) {
  if (pn_.TPN.Tag == 0 && riga >= 0 && riga < pn_.TPN.RecordCount()) pn_.TPN.MoveTo(riga);
}

// The engine is asked anew at each call, so the wanted row must already be current. Entries not
// kept in a member, such as the new registration or the export, stay enabled whatever the row.
QMenu* TFramePN_RK::PopPN() {
  const BrogliaccioPN::StatoMenu m = pn_.Menu();
  modifica_->setEnabled(m.modifica);
  cancella_->setEnabled(m.cancella);
  blocca_->setEnabled(m.blocca);
  stampa_->setEnabled(m.stampa);
  apri_->setEnabled(m.apriScrittura);
  posizionati_->setEnabled(m.posizionati);
  trasferisci_->setEnabled(m.trasferimento);
  return pop_;
}

void TFramePN_RK::Nuovadistinta1Click(int tag) {
  switch (tag) {
    case 0:
      // The new manual row is stored at once (kind MA, state N) and then edited in the grid.
      if (pn_.Nuova()) {
        pn_.TPN.SetValue("DATA", QDate::currentDate());
        if (!pn_.TPN.Post()) pn_.TPN.Cancel();
      }
      break;
    case 1:
      // Checked again here because this method can be called without the menu. RecNo() serves as
      // the model's row and is mapped to the view; if it has no valid place there, no editor
      // opens.
      if (pn_.Menu().modifica) {
        const int c = pn_.TPN.FindField(QStringLiteral("OP1"));
        const QModelIndex i = griglia_->indiceVista(modello_->index(pn_.TPN.RecNo(), c));
        if (i.isValid()) griglia_->vista()->edit(i);
      }
      return;
    case 2: pn_.Cancella(); break;
    case 4: pn_.BloccaSblocca(); break;
    case 5: pn_.Stampa(griglia_->righeVisibili() != pn_.TPN.RecordCount()); return;
    case 6:
      filtriNelMotore();  // the period shown in the combos
      pn_.Ricrea();
      break;
    default: return;
  }
  ricarica();
}

// A given file name skips both the dialog and the final display of the file. An empty name from
// the dialog ends the export without a message. The name returned by NomeFileExcelScritto() is the
// one to write and show, since it may differ from the one chosen.
void TFramePN_RK::EsportasufoglioExcel1Click(const QString& file) {
  QString nome = file;
  if (nome.isEmpty()) {
    nome = ScegliFileDestinazione(QStringLiteral("~TempExportFromOV").toUpper(),
                                  QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                  QStringLiteral(".xls"), QStringLiteral("Cartella MS Excel"), true,
                                  true, QString(), this);
    if (nome.isEmpty()) return;
  }
  nome = NomeFileExcelScritto(nome);
  QString errore;
  if (!EsportaExcel(*griglia_, nome, this, &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return;
  }
  if (file.isEmpty()) dm_.interazione().MostraFile(nome);
}

// The factory keeps a reference to dm, which must outlive the registration. The host becomes the
// frame's parent and so owns it. InitFrame() runs before the frame is handed over, as the
// constructor leaves it without model and periods.
void RegistraFramePN(TDM_RK& dm) {
  RegistroFrame::di(dm).registra(80, [&dm](TWRicarichi_RK& host, int, const QVariant&) -> QWidget* {
    auto* f = new TFramePN_RK(dm, &host);
    f->InitFrame();
    return f;
  });
}

}  // namespace orv
