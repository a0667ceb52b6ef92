/*
 * Lets the user search agents' commissions and assign, reassign or mark them as settled, with the
 * unassigned ones in the upper grid and the assigned ones in the lower. Cerca turns the filter
 * boxes into a FiltriLiqProvv and motore_ runs the query on its tables T_NA and T_A, which the
 * grids show through ModelloGruppi. The context menus hand their commands to motore_, and the
 * outcome goes through Esito, which reports errors and refreshes the selection counters. The
 * constructor has to build the grids and load the agents before the menus, which depend on both.
 */
#include "finance/ui/TWLiqProvv.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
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
#include "core/util/FileCsvExcel.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "core/ui/Icone1616.h"
#include "finance/ui/ModelloTitoli.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {
namespace {

// Built once and shared by both grids. Two fields carry the same settled-commission caption, but
// the constructor hides TOTPROVVIGIONELIQUIDATA, so only LIQUIDATA2 is meant to be seen.
const QHash<QString, QString>& Titoli() {
  static const QHash<QString, QString> t = {
      {"PROGRESSIVO", "Progr."}, {"TIPODOC", "Tipo doc"}, {"CAUSALE", "Causale"},
      {"NUMERAZIONE", "Numerazione"}, {"DATAEMISS", "Data emiss."}, {"FILIDESTDOC", "Dest. doc."},
      {"FILIDESTMERCE", "Dest. merce"}, {"RAGSOC1", "Cliente"}, {"CAP1", "CAP"}, {"PROV1", "Prov."},
      {"RAGSOC2", "Destinatario"}, {"INDIRIZZO2", "Indirizzo dest."}, {"CAP2", "CAP dest."},
      {"CITTA2", "Città dest."}, {"PROV2", "Prov. dest."}, {"RAGSOCAGENTE", "Agente"},
      {"ANNO", "Anno"}, {"MESE", "Mese"}, {"TRIMESTRE", "Trimestre"}, {"GRUPPO", "Gruppo"},
      {"RITACC", "Rit. acc."}, {"TOTIMPONIBILE", "Tot. imponib. doc."}, {"TOTIVA", "Tot. IVA doc."},
      {"NUMERO", "Numero"}, {"TOTALEANETTORITENUTA", "Tot. al netto r.a."},
      {"LIQUIDATA", "Liquidata"}, {"AGE", "Agente (riga)"}, {"PROVV", "Provv. (riga)"},
      {"TOTALERIGA", "Tot. riga"}, {"TOTPROVVRIGA", "Provv. riga"}, {"SELEZIONATO", "Sel."},
      {"STATOPAGAMENTI", "Stato pag."}, {"PROVVASSEGNATE", "Provv. assegnate"},
      {"TOTPROVVIGIONE", "Tot. provvigione"},
      {"TOTPROVVIGIONELIQUIDATA", "Provv. liquidata (su pagamenti)"},
      {"LIQUIDATA2", "Provv. liquidata (su pagamenti)"}};
  return t;
}

// The group grids: the state columns as icons, the selection as a check box.
class ModelloGruppi : public ModelloTitoli {
 public:
  using ModelloTitoli::ModelloTitoli;
  // The variable icona has two special values: -1 marks an ordinary column, left to the base
  // class, and -2 an icon column with nothing to draw. In LIQUIDATA, "N" or blanks give -2 and an
  // empty cell, while a label such as "MARZO" gives icon 95. In LIQUIDATA2, "T" gives 204, "P"
  // gives 203 and the rest 202. Icon columns return no display text, so the code is not drawn
  // beside the icon. Other roles still go to the base class.
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (!i.isValid()) return {};
    const QString c = dataset()->Field(i.column()).Nome;
    const QVariant v = dataset()->ValoreRiga(i.row(), i.column());
    if (c == QLatin1String("SELEZIONATO")) {
      // Only an exact "S" counts as selected, so an empty value shows as unchecked.
      if (ruolo == Qt::CheckStateRole) return v.toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
      if (ruolo == Qt::DisplayRole) return QVariant();
    }
    int icona = -1;
    if (c == QLatin1String("STATOPAGAMENTI") || c == QLatin1String("PROVVASSEGNATE"))
      icona = v.toString() == QLatin1String("NO") ? 41 : 40;
    if (c == QLatin1String("LIQUIDATA")) {
      const QString l = v.toString().trimmed();
      icona = !l.isEmpty() && l != QLatin1String("N") ? 95 : -2;
    }
    if (c == QLatin1String("LIQUIDATA2")) icona = v.toString() == "T" ? 204 : (v.toString() == "P" ? 203 : 202);
    if (icona != -1) {
      if (ruolo == Qt::DecorationRole) return icona >= 0 ? QVariant(Icona1616(icona)) : QVariant();
      if (ruolo == Qt::DisplayRole) return QVariant();
    }
    return ModelloTitoli::data(i, ruolo);
  }
  // No column gets the editable flag, so no text editor opens. The check box is the one thing the
  // user can change in a cell.
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (i.isValid() && dataset()->Field(i.column()).Nome == QLatin1String("SELEZIONATO"))
      f |= Qt::ItemIsUserCheckable;
    return f;
  }
  // The check goes through Edit and Post, so the table's AfterPost hook can refresh the counters.
  // It also moves the table's current record to the clicked row, so code that relies on the
  // current record must position it again.
  bool setData(const QModelIndex& i, const QVariant& v, int ruolo) override {
    if (ruolo != Qt::CheckStateRole) return false;
    DataSet& d = *dataset();
    if (!d.MoveTo(i.row())) return false;
    d.Edit();
    d.SetValue("SELEZIONATO", v.toInt() == Qt::Checked ? "S" : "N");
    return d.Post();
  }
};

QVariant Primo(const QVariant& v) {
  return v.typeId() == QMetaType::QVariantList ? v.toList().value(0) : v;
}

}  // namespace

TWLiqProvv::TWLiqProvv(TDM_RK& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), motore_(dm), tipi_(std::make_unique<SelettoreTipi>()) {
  setObjectName(QStringLiteral("LiquidazioneProvvigioni"));
  setWindowTitle(QStringLiteral("Liquidazione provvigioni"));
  // Closing destroys the window, so the destructor runs then and a caller must not keep using its
  // pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1100, 700);
  auto* l = new QVBoxLayout(this);
  auto* f = new QHBoxLayout;
  f->addWidget(new QLabel(QStringLiteral("Periodo:"), this));
  periodo_ = new QComboBox(this);
  periodo_->setObjectName(QStringLiteral("CBPeriodo"));
  anno_ = new QComboBox(this);
  anno_->setObjectName(QStringLiteral("CBAnno"));
  periodo_->addItems(VociPeriodo());
  CaricaComboPeriodo(periodo_, anno_, QStringLiteral("2"));
  // Set after CaricaComboPeriodo so that it overrides the selection left by that call. The text
  // must match an entry of VociPeriodo exactly, because a combo box that is not editable ignores
  // unknown text.
  periodo_->setCurrentText(QStringLiteral("TUTTO L'ANNO"));
  f->addWidget(periodo_);
  f->addWidget(anno_);
  f->addWidget(new QLabel(QStringLiteral("Agente:"), this));
  agente_ = new QComboBox(this);
  agente_->setObjectName(QStringLiteral("CBAgente"));
  agente_->setMinimumWidth(180);
  f->addWidget(agente_);
  f->addWidget(new QLabel(QStringLiteral("Tipo doc.:"), this));
  bTipi_ = new QToolButton(this);
  bTipi_->setObjectName(QStringLiteral("cxTipiDocs"));
  bTipi_->setPopupMode(QToolButton::InstantPopup);
  bTipi_->setMinimumWidth(140);
  f->addWidget(bTipi_);
  cerca_ = new QPushButton(QStringLiteral("Cerca"), this);
  cerca_->setObjectName(QStringLiteral("BCerca"));
  f->addWidget(cerca_);
  f->addStretch();
  stampa_ = new QPushButton(QStringLiteral("Stampa"), this);
  stampa_->setObjectName(QStringLiteral("BStampa"));
  f->addWidget(stampa_);
  l->addLayout(f);

  // Builds one panel and returns its box. The grid, model and counter label come back through the
  // reference parameters, so one lambda fills both the upper and the lower members.
  auto griglia = [this](const QString& titolo, MemTable& t, GrigliaOrv*& g, ModelloTitoli*& m,
                        QLabel*& conta) {
    auto* box = new QGroupBox(titolo, this);
    auto* lb = new QVBoxLayout(box);
    g = new GrigliaOrv(box);
    m = new ModelloGruppi(&t, Titoli(), this);
    g->setModel(m);
    // The agent first: the grid writes the group captions in its first column.
    const QStringList ordine = {"RAGSOCAGENTE", "SELEZIONATO", "STATOPAGAMENTI", "PROVVASSEGNATE",
                                "LIQUIDATA", "LIQUIDATA2", "TIPODOC", "NUMERAZIONE", "DATAEMISS",
                                "RAGSOC1", "PROVV", "TOTALERIGA", "TOTPROVVRIGA"};
    for (int i = 0; i < ordine.size(); ++i) g->setPosizioneColonna(t.FindField(ordine.at(i)), i);
    g->setLarghezzaColonna(t.FindField("RAGSOCAGENTE"), 220);
    g->setLarghezzaColonna(t.FindField("SELEZIONATO"), 40);
    const int agente = t.FindField(QStringLiteral("RAGSOCAGENTE"));
    // Field numbers below 0 mean that the table lacks the field. The check here and the one in the
    // loop below let both tables share the same list of names.
    if (agente >= 0) g->setRaggruppamento({agente});
    for (const char* n : {"ID", "NON_PAGATO", "NON_ASSEGNATE", "FILIDESTMERCE", "CAP1", "PROV1",
                          "CAP2", "PROV2", "CITTA2", "INDIRIZZO2", "ANNO", "MESE", "TRIMESTRE",
                          "GRUPPO", "RITACC", "TOTALEANETTORITENUTA", "TOTPROVVIGIONELIQUIDATA"}) {
      const int c = t.FindField(QString::fromLatin1(n));
      if (c >= 0) g->setColonnaVisibile(c, false);
    }
    lb->addWidget(g);
    conta = new QLabel(QStringLiteral(" Selezionati: nessuno"), box);
    lb->addWidget(conta);
    // Each posted row refreshes the counters unless the table's Tag is 1, so code that posts with
    // that tag has to call Conta itself afterwards. Conta writes both labels, so no row may be
    // posted before both panels exist.
    t.AfterPost = [this](DataSet& d) {
      if (d.Tag != 1) Conta();
    };
    return box;
  };
  pannelloSu_ = griglia(QStringLiteral("PROVVIGIONI NON ASSEGNATE"), motore_.T_NA, su_, modelloSu_, contaSu_);
  l->addWidget(pannelloSu_, 1);
  l->addWidget(griglia(QStringLiteral("PROVVIGIONI ASSEGNATE"), motore_.T_A, giu_, modelloGiu_, contaGiu_), 1);
  // Only the lower grid gets totals, for the row amount and the row commission.
  for (const char* c : {"TOTALERIGA", "TOTPROVVRIGA"}) {
    const int i = motore_.T_A.FindField(QString::fromLatin1(c));
    if (i >= 0) giu_->setRiepilogo(i, Riepilogo::Somma);
  }

  QString errore;
  // A failed load is reported but does not stop the window from opening.
  if (!motore_.CaricaAgenti(&errore)) dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  // The blank first entry carries 0, which Cerca passes on as the agent when none is chosen. In
  // the loop, idAgenti and nomiAgenti are parallel lists: the same position must refer to the same
  // agent in both.
  agente_->addItem(QString(), 0);
  for (int i = 0; i < motore_.idAgenti.size(); ++i) agente_->addItem(motore_.nomiAgenti.at(i), motore_.idAgenti.at(i));
  // Types: the same entries and rules as the document list.
  auto* menuTipi = new QMenu(bTipi_);
  bTipi_->setMenu(menuTipi);
  tipi_->Carica(dm_.Connessione);
  tipi_->Applica(QStringLiteral("TUTTI"));
  // Headings become menu sections but still use up an index. The action therefore stores i, its
  // position in Voci, which differs from its position among the selectable entries.
  for (int i = 0; i < tipi_->Voci().size(); ++i) {
    const VoceTipo& v = tipi_->Voci().at(i);
    if (v.intestazione) {
      menuTipi->addSection(v.descrizione);
      continue;
    }
    QAction* a = menuTipi->addAction(v.descrizione);
    a->setCheckable(true);
    a->setChecked(tipi_->Spuntata(i));
    a->setData(i);
    connect(a, &QAction::triggered, this, [this, i, menuTipi] {
      tipi_->Clicca(i);
      // One click may change the ticks of other entries, so each checkable action is reread from
      // tipi_. Sections are not checkable and are skipped. Calling setChecked does not emit
      // triggered, so this does not start the handler again.
      for (QAction* x : menuTipi->actions())
        if (x->isCheckable()) x->setChecked(tipi_->Spuntata(x->data().toInt()));
      bTipi_->setText(tipi_->Testo());
    });
  }
  bTipi_->setText(tipi_->Testo());
  connect(cerca_, &QPushButton::clicked, this, &TWLiqProvv::Cerca);
  // Exports the assigned table alone. The name from NomeFileExcelScritto is used both for writing
  // and for showing, so the file opened is the one just written.
  connect(stampa_, &QPushButton::clicked, this, [this] {
    const QString nome = ScegliFileDestinazione(
        QStringLiteral("LiquidazioneProvvigioni"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QStringLiteral(".xls"),
        QStringLiteral("Cartella MS Excel"), true, true, QStringLiteral("Liquidazione provvigioni"), this);
    if (nome.isEmpty()) return;
    QString e;
    const QString file = NomeFileExcelScritto(nome);
    if (!EsportaExcelSuFile(TabellaDaDataSet(motore_.T_A), file, &e)) return Esito(false, e);
    dm_.interazione().MostraFile(file);
  });
  // Has to follow the agent loading and the grid creation, because it makes one entry per agent
  // and connects to both views.
  CostruisciMenu();
  // With "N" the upper panel is hidden and the lower grid loses its context menu. This must come
  // after CostruisciMenu, which sets the custom menu policy on both grids and would undo it.
  const QString insemod = dm_.QUtente.value(QStringLiteral("INSEMOD_PROVV")).toString();
  if (insemod == QLatin1String("N")) {
    pannelloSu_->hide();
    giu_->vista()->setContextMenuPolicy(Qt::NoContextMenu);
  }
}

// The widgets are children, deleted by the QWidget destructor after the members of this class are
// gone, motore_ and its tables included. The models are detached and the hooks, which capture
// this, are cleared while the tables still exist.
TWLiqProvv::~TWLiqProvv() {
  motore_.T_NA.AfterPost = nullptr;
  motore_.T_A.AfterPost = nullptr;
  su_->setModel(nullptr);
  giu_->setModel(nullptr);
}

// Walks the menus by exact entry text, one level per part: "Imposta flag liquidazione/Liquidate"
// finds the submenu, then the entry in it. It returns null when a part is missing or an inner part
// has no submenu. An entry whose own text contains a slash cannot be found, since the path is
// split there.
QAction* TWLiqProvv::voce(QMenu* menu, const QString& percorso) const {
  QMenu* m = menu;
  const QStringList parti = percorso.split(QLatin1Char('/'));
  for (int p = 0; p < parti.size(); ++p) {
    QAction* trovata = nullptr;
    for (QAction* a : m->actions())
      if (a->text() == parti.at(p)) trovata = a;
    if (!trovata) return nullptr;
    if (p == parti.size() - 1) return trovata;
    m = trovata->menu();
    if (!m) return nullptr;
  }
  return nullptr;
}

// A command that found no row to work on fails without a message. The counters are refreshed on
// success and on failure alike.
void TWLiqProvv::Esito(bool ok, const QString& errore) {
  if (!ok && !errore.isEmpty() && errore != QString::fromUtf8(LiqProvv::NessunaRiga))
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  Conta();
}

// The number means something only when ok is true. A cancelled dialog can also yield 0, so callers
// test ok before using the result.
double TWLiqProvv::ChiediProvvigione(bool* ok) {
  QVariant r;
  *ok = dm_.DoDialogs(6, QStringLiteral("Assegnazione provvigione"), QVariantList{2}, QVariant(),
                      QVariantList{0}, r, true) == 1;
  return Primo(r).toDouble();
}

// The table t must be the one shown by g, since the source row is used directly as its record
// number. With no valid source row the result is 0, which callers that open a document take as
// nothing to open.
qint64 TWLiqProvv::DocumentoCorrente(GrigliaOrv* g, MemTable& t) const {
  const QModelIndex s = g->indiceSorgente(g->vista()->currentIndex());
  if (!s.isValid()) return 0;
  return t.ValoreRiga(s.row(), t.FindField(QStringLiteral("PROGRESSIVO"))).toLongLong();
}

void TWLiqProvv::CostruisciMenu() {
  // The list holds the ids that should end up selected. With rows S, N, S, "Seleziona tutto" (k =
  // 0) collects all three, "Deseleziona tutto" (k = 1) none and "Inverti selezione" (k = 2) only
  // the second. The loop covers the table's records, not the grid's visible rows, so rows hidden
  // by a grid filter are included.
  auto selezione = [this](QMenu* m, MemTable& t) {
    const QStringList voci = {"Seleziona tutto", "Deseleziona tutto", "Inverti selezione"};
    for (int k = 0; k < 3; ++k)
      connect(m->addAction(voci.at(k)), &QAction::triggered, this, [this, &t, k] {
        QList<qint64> ids;
        for (int r = 0; r < t.RecordCount(); ++r) {
          const qint64 id = t.ValoreRiga(r, t.FindField("ID")).toLongLong();
          const bool sel = t.ValoreRiga(r, t.FindField("SELEZIONATO")).toString() == "S";
          if (k == 0 || (k == 2 && !sel)) ids << id;
        }
        LiqProvv::Seleziona(t, ids);
        Conta();
      });
    m->addSeparator();
  };
  auto apri = [this](QMenu* m, GrigliaOrv* g, MemTable& t) {
    connect(m->addAction(QStringLiteral("Apri documento collegato")), &QAction::triggered, this,
            [this, g, &t] {
              const qint64 id = DocumentoCorrente(g, t);
              if (id > 0) dm_.VisualizzaDocumento(id);
            });
  };
  menuSu_ = new QMenu(this);
  selezione(menuSu_, motore_.T_NA);
  apri(menuSu_, su_, motore_.T_NA);
  QMenu* assegna = menuSu_->addMenu(QStringLiteral("Assegna agente"));
  // The entries are made once from the agents loaded by the constructor. Each action captures its
  // own id by value, because the loop variable is gone when the user clicks.
  for (int i = 0; i < motore_.idAgenti.size(); ++i) {
    const qint64 id = motore_.idAgenti.at(i);
    connect(assegna->addAction(motore_.nomiAgenti.at(i)), &QAction::triggered, this, [this, id] {
      QString e;
      Esito(motore_.AssegnaAgente(id, &e), e);
    });
  }
  connect(menuSu_->addAction(QStringLiteral("Assegna provvigione")), &QAction::triggered, this, [this] {
    bool ok = false;
    const double p = ChiediProvvigione(&ok);
    if (!ok) return;
    QString e;
    Esito(motore_.AssegnaProvvigione(p, &e), e);
  });
  menuSu_->addSeparator();
  auto esporta = [this](QMenu* m, MemTable& t) {
    connect(m->addAction(QStringLiteral("Esporta su foglio XLS")), &QAction::triggered, this, [this, &t] {
      const QString nome = ScegliFileDestinazione(
          QStringLiteral("~TempExportFromOV").toUpper(),
          QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QStringLiteral(".xls"),
          QStringLiteral("Cartella MS Excel"), true, true, QString(), this);
      if (nome.isEmpty()) return;
      QString e;
      const QString file = NomeFileExcelScritto(nome);
      if (!EsportaExcelSuFile(TabellaDaDataSet(t), file, &e)) return Esito(false, e);
      dm_.interazione().MostraFile(file);
    });
  };
  esporta(menuSu_, motore_.T_NA);

  menuGiu_ = new QMenu(this);
  selezione(menuGiu_, motore_.T_A);
  apri(menuGiu_, giu_, motore_.T_A);
  connect(menuGiu_->addAction(QStringLiteral("Filtra riquadro superiore in base a questa voce")),
          &QAction::triggered, this, [this] { motore_.FiltraSuperiore(DocumentoCorrente(giu_, motore_.T_A)); });
  QMenu* riassegna = menuGiu_->addMenu(QStringLiteral("Riassegna agente"));
  // Agent 0 removes the assignment, so it has a separate entry ahead of the real agents.
  connect(riassegna->addAction(QStringLiteral("Nessun agente")), &QAction::triggered, this, [this] {
    QString e;
    Esito(motore_.RiassegnaAgente(0, &e), e);
  });
  for (int i = 0; i < motore_.idAgenti.size(); ++i) {
    const qint64 id = motore_.idAgenti.at(i);
    connect(riassegna->addAction(motore_.nomiAgenti.at(i)), &QAction::triggered, this, [this, id] {
      QString e;
      Esito(motore_.RiassegnaAgente(id, &e), e);
    });
  }
  connect(menuGiu_->addAction(QStringLiteral("Riassegna provvigione")), &QAction::triggered, this, [this] {
    bool ok = false;
    const double p = ChiediProvvigione(&ok);
    if (!ok) return;
    QString e;
    Esito(motore_.RiassegnaProvvigione(p, &e), e);
  });
  QMenu* flag = menuGiu_->addMenu(QStringLiteral("Imposta flag liquidazione"));
  // The label is free text, with today's date proposed. An empty one is dropped, because the grid
  // shows an empty LIQUIDATA just like an unsettled row.
  connect(flag->addAction(QStringLiteral("Liquidate")), &QAction::triggered, this, [this] {
    QVariant r;
    if (dm_.DoDialogs(7, QStringLiteral("Etichetta di liquidazione:"), QVariant(), QVariant(),
                      formatoData(QDate::currentDate()), r, true) != 1)
      return;
    const QString etichetta = Primo(r).toString().trimmed();
    if (etichetta.isEmpty()) return;
    QString e;
    Esito(motore_.ImpostaLiquidazione(etichetta, &e), e);
  });
  // "N" is the value that ModelloGruppi draws without an icon in LIQUIDATA.
  connect(flag->addAction(QStringLiteral("Non liquidate")), &QAction::triggered, this, [this] {
    QString e;
    Esito(motore_.ImpostaLiquidazione(QStringLiteral("N"), &e), e);
  });
  connect(menuGiu_->addAction(QStringLiteral("Visaulizza pagamenti")), &QAction::triggered, this, [this] {
    // The table is moved to the clicked record first, because the Value calls below read the
    // current one. If there is no valid row, or the move fails, nothing opens.
    const QModelIndex s = giu_->indiceSorgente(giu_->vista()->currentIndex());
    if (!s.isValid() || !motore_.T_A.MoveTo(s.row())) return;
    const MemTable& t = motore_.T_A;
    const qint64 id = t.Value("PROGRESSIVO").toLongLong();
    if (id <= 0) return;
    dm_.OperazioneSuFinestra(171, QVariantList{QString::number(id),
                                               t.Value("TIPODOC").toString() + " nr. " +
                                                   t.Value("NUMERAZIONE").toString() + " del " +
                                                   formatoData(t.Value("DATAEMISS").toDate())});
  });
  menuGiu_->addSeparator();
  esporta(menuGiu_, motore_.T_A);
  // The pointers are copied into the lambdas with g = g and m = m, because structured bindings
  // cannot be captured by plain name before C++20.
  for (auto [g, m] : {std::pair{su_, menuSu_}, std::pair{giu_, menuGiu_}}) {
    g->vista()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->vista(), &QWidget::customContextMenuRequested, this, [g = g, m = m](const QPoint& p) {
      m->popup(g->vista()->viewport()->mapToGlobal(p));
    });
    connect(g->vista(), &QTreeView::doubleClicked, this, [this, g = g](const QModelIndex&) {
      // The table is chosen by comparing the grid with su_, which keeps each view paired with its
      // own data.
      const qint64 id = DocumentoCorrente(g, g == su_ ? motore_.T_NA : motore_.T_A);
      if (id > 0) dm_.VisualizzaDocumento(id);
    });
  }
}

void TWLiqProvv::Cerca() {
  // A grid showing a different number of rows than its table holds is taken as filtered. The
  // question appears only then, and answering no runs the query with the filters still in place.
  if ((su_->righeVisibili() != motore_.T_NA.RecordCount() ||
       giu_->righeVisibili() != motore_.T_A.RecordCount()) &&
      dm_.interazione().Messaggio(
          QStringLiteral("Rilevati filtri sulla griglia.\rSi desidera azzerarli prima di eseguire la "
                         "query?"),
          TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante) {
    su_->rimuoviFiltri();
    giu_->rimuoviFiltri();
  }
  FiltriLiqProvv f;
  f.periodo = periodo_->currentText();
  f.anno = anno_->currentText();
  f.agente = agente_->currentData().toLongLong();
  // The query receives the same text that the type button displays.
  f.tipi = tipi_->Testo();
  QString errore;
  const bool ok = motore_.DoQuery(f, &errore);
  // Both trees are collapsed after the query, even a failed one, so the user starts from the agent
  // groups. Esito comes last, so the counters reflect the new rows.
  su_->comprimiTutto();
  giu_->comprimiTutto();
  Esito(ok, errore);
}

// Recomputes both labels from the tables, so callers need not know which of the two changed.
void TWLiqProvv::Conta() {
  contaSu_->setText(LiqProvv::TestoSelezionati(motore_.T_NA));
  contaGiu_->setText(LiqProvv::TestoSelezionati(motore_.T_A));
}

}  // namespace orv
