/*
 * Builds a grouped grid from a chain of models: the caller's model feeds the filter and sort
 * stage, that feeds the grouping stage, and a tree view shows the result above a footer of column
 * totals. Columns are addressed by their number in the source model, wherever the header places
 * them, while saved layouts address them by name. The header's signals keep footer, caption column
 * and group order in step. setModel clears the per-column state, so names, tags, summaries and
 * layouts have to be set after it.
 */
#include "platform/griglia/GrigliaOrv.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/IniFile.h"
#include "platform/griglia/FiltroGriglia.h"
#include "platform/griglia/ModelloRaggruppato.h"

namespace orv {

// Footer: the summaries painted under their columns, following widths, order and scrolling.
class PiedeGriglia : public QWidget {
 public:
  explicit PiedeGriglia(GrigliaOrv* griglia) : QWidget(griglia), griglia_(griglia) {
    setFixedHeight(fontMetrics().height() + 8);
  }

 protected:
  // The footer spans the whole grid, while header positions are relative to the view's viewport,
  // so the viewport's own x is added. sectionViewportPosition already accounts for horizontal
  // scrolling. Sections are walked in visual order and turned into logical numbers, which
  // testoPiede expects.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const QHeaderView* h = griglia_->vista()->header();
    const int scostamento = griglia_->vista()->viewport()->x();
    for (int v = 0; v < h->count(); ++v) {
      const int c = h->logicalIndex(v);
      if (h->isSectionHidden(c)) continue;
      const QString t = griglia_->testoPiede(c);
      if (t.isEmpty()) continue;
      const QRect r(scostamento + h->sectionViewportPosition(c) + 3, 0, h->sectionSize(c) - 6, height());
      p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, t);
    }
  }

 private:
  GrigliaOrv* griglia_;
};

namespace {

QString codifica(const QString& t) { return QString::fromLatin1(QUrl::toPercentEncoding(t)); }
QString decodifica(const QString& t) { return QUrl::fromPercentEncoding(t.toLatin1()); }

// Joining with ';' can be undone because codifica turns the ones inside a text into %3B: "A;B" and
// "C" give "A%3BB;C".
QString codificaLista(const QStringList& l) {
  QStringList c;
  for (const QString& t : l) c << codifica(t);
  return c.join(';');
}

QStringList decodificaLista(const QString& t) {
  QStringList l;
  // Splitting an empty text would yield one empty element, which would then pass for a real entry.
  if (t.isEmpty()) return l;
  for (const QString& p : t.split(';')) l << decodifica(p);
  return l;
}

}  // namespace

GrigliaOrv::GrigliaOrv(QWidget* parent) : QWidget(parent) {
  filtro_ = new FiltroGriglia(this);
  gruppi_ = new ModelloRaggruppato(this);
  gruppi_->setSourceModel(filtro_);
  vista_ = new QTreeView(this);
  vista_->setObjectName("VistaGriglia");
  vista_->setUniformRowHeights(true);
  vista_->setSelectionBehavior(QAbstractItemView::SelectRows);
  vista_->setRootIsDecorated(false);
  vista_->header()->setSectionsMovable(true);
  vista_->header()->setStretchLastSection(false);
  vista_->setModel(gruppi_);
  // Enabling sorting sorts at once by the header's current section, so the indicator is then
  // removed and the rows put back in source order.
  vista_->setSortingEnabled(true);
  vista_->header()->setSortIndicator(-1, Qt::AscendingOrder);
  filtro_->sort(-1);
  piede_ = new PiedeGriglia(this);
  piede_->hide();

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->addWidget(vista_);
  lay->addWidget(piede_);

  QHeaderView* h = vista_->header();
  const auto ridisegna = [this] { piede_->update(); };
  connect(h, &QHeaderView::sectionResized, piede_, ridisegna);
  connect(h, &QHeaderView::sectionMoved, this, [this] {
    aggiornaDidascalia();
    piede_->update();
  });
  connect(vista_->horizontalScrollBar(), &QScrollBar::valueChanged, piede_, ridisegna);
  // The view itself sorts the rows when the indicator changes; the grouping stage is told
  // separately, so that the groups follow the same column and direction.
  connect(h, &QHeaderView::sortIndicatorChanged, this,
          [this](int c, Qt::SortOrder o) { gruppi_->setOrdineGruppi(c, o); });
  h->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(h, &QHeaderView::customContextMenuRequested, this, [this, h](const QPoint& p) {
    const int c = h->logicalIndexAt(p);
    // popup returns at once, so the menu has to outlive this handler. A click beyond the last
    // section gives -1 and opens nothing.
    if (c >= 0) menuIntestazione(c)->popup(h->viewport()->mapToGlobal(p));
  });
  connect(gruppi_, &QAbstractItemModel::modelAboutToBeReset, this, &GrigliaOrv::ricordaEspansi);
  // Connected after the view was given the model, so the view has already dropped its old state
  // when this runs and the groups can be opened again.
  connect(gruppi_, &QAbstractItemModel::modelReset, this, [this] {
    ripristinaEspansi();
    piede_->update();
  });
}

GrigliaOrv::~GrigliaOrv() {
  // The view lets go of the tree before the stages below it are freed.
  vista_->setModel(nullptr);
}

// Filters and grouping go before the source is swapped, because they hold column numbers of the
// old model. A null model is accepted and gives zero columns. The grid does not take ownership of
// the model.
void GrigliaOrv::setModel(QAbstractItemModel* modello) {
  modello_ = modello;
  const int n = modello ? modello->columnCount() : 0;
  nomi_ = QStringList(n, QString());
  riepiloghi_ = QList<Riepilogo>(n, Riepilogo::Nessuno);
  tag_ = QList<int>(n, 0);
  espansi_.clear();
  larghezzeNascoste_.clear();
  filtro_->rimuoviFiltri();
  gruppi_->setColonneGruppo({});
  gruppi_->setRiepiloghi(riepiloghi_);
  filtro_->setSourceModel(modello);
  vista_->header()->setSortIndicator(-1, Qt::AscendingOrder);
  filtro_->sort(-1);
  vista_->setRootIsDecorated(false);
  aggiornaRiepiloghi();
  aggiornaDidascalia();
}

int GrigliaOrv::numeroColonne() const { return modello_ ? modello_->columnCount() : 0; }

// Looks first for a name set with setNomeColonna, then for the header's UserRole, then for the
// caption. The result is the key of saved layouts and of colonna(), so changing a name detaches
// the column from sections saved under the old one.
QString GrigliaOrv::nomeColonna(int colonna) const {
  if (!modello_ || colonna < 0 || colonna >= numeroColonne()) return {};
  const QString esplicito = nomi_.value(colonna);
  if (!esplicito.isEmpty()) return esplicito;
  const QVariant utente = modello_->headerData(colonna, Qt::Horizontal, Qt::UserRole);
  if (utente.isValid() && !utente.toString().isEmpty()) return utente.toString();
  return modello_->headerData(colonna, Qt::Horizontal, Qt::DisplayRole).toString();
}

void GrigliaOrv::setNomeColonna(int colonna, const QString& nome) {
  if (colonna < 0 || colonna >= numeroColonne()) return;
  while (nomi_.size() <= colonna) nomi_ << QString();
  nomi_[colonna] = nome;
}

int GrigliaOrv::colonna(const QString& nome) const {
  for (int c = 0; c < numeroColonne(); ++c)
    if (nomeColonna(c).compare(nome, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

// The place is a visual one, hidden sections included, and is clamped: with 5 columns, 9 becomes 4
// and -2 becomes 0.
void GrigliaOrv::setPosizioneColonna(int colonna, int posizione) {
  QHeaderView* h = vista_->header();
  if (colonna < 0 || colonna >= h->count()) return;
  h->moveSection(h->visualIndex(colonna), std::clamp(posizione, 0, h->count() - 1));
}

int GrigliaOrv::posizioneColonna(int colonna) const { return vista_->header()->visualIndex(colonna); }

void GrigliaOrv::setLarghezzaColonna(int colonna, int larghezza) {
  // A layout without a stored width arrives here as 0 and leaves the current width alone.
  if (colonna < 0 || colonna >= numeroColonne() || larghezza <= 0) return;
  if (vista_->header()->isSectionHidden(colonna))
    larghezzeNascoste_[colonna] = larghezza;  // applied when it shows again
  else
    vista_->header()->resizeSection(colonna, larghezza);
}

int GrigliaOrv::larghezzaColonna(int colonna) const {
  const QHeaderView* h = vista_->header();
  // A hidden section reports 0: the width it will show with is the one kept.
  if (h->isSectionHidden(colonna)) return larghezzeNascoste_.value(colonna, h->defaultSectionSize());
  return h->sectionSize(colonna);
}

void GrigliaOrv::setColonnaVisibile(int colonna, bool visibile) {
  if (colonna < 0 || colonna >= numeroColonne()) return;
  QHeaderView* h = vista_->header();
  // Leaving early matters on hiding: a section already hidden reports size 0, which would replace
  // the width kept for it.
  if (visibile == !h->isSectionHidden(colonna)) return;
  if (!visibile) {
    larghezzeNascoste_[colonna] = h->sectionSize(colonna);
    h->setSectionHidden(colonna, true);
  } else {
    h->setSectionHidden(colonna, false);
    if (larghezzeNascoste_.contains(colonna)) h->resizeSection(colonna, larghezzeNascoste_.take(colonna));
  }
  aggiornaDidascalia();
  piede_->update();
}

bool GrigliaOrv::colonnaVisibile(int colonna) const {
  return colonna >= 0 && colonna < numeroColonne() && !vista_->header()->isSectionHidden(colonna);
}

QList<int> GrigliaOrv::ordineColonne() const {
  QList<int> l;
  const QHeaderView* h = vista_->header();
  for (int v = 0; v < h->count(); ++v) l << h->logicalIndex(v);
  return l;
}

// Drops columns out of range and repeats, keeping the first occurrence: with 4 columns, {2, 7, 2,
// 0} becomes {2, 0}. The root level shows expand marks only while something is grouped.
void GrigliaOrv::setRaggruppamento(const QList<int>& colonne) {
  QList<int> valide;
  for (int c : colonne)
    if (c >= 0 && c < numeroColonne() && !valide.contains(c)) valide << c;
  gruppi_->setColonneGruppo(valide);
  vista_->setRootIsDecorated(!valide.isEmpty());
}

QList<int> GrigliaOrv::raggruppamento() const { return gruppi_->colonneGruppo(); }

void GrigliaOrv::espandiTutto() { vista_->expandAll(); }

void GrigliaOrv::comprimiTutto() {
  vista_->collapseAll();
  espansi_.clear();
}

void GrigliaOrv::setRiepilogo(int colonna, Riepilogo r) {
  if (colonna < 0 || colonna >= numeroColonne()) return;
  while (riepiloghi_.size() <= colonna) riepiloghi_ << Riepilogo::Nessuno;
  riepiloghi_[colonna] = r;
  aggiornaRiepiloghi();
}

Riepilogo GrigliaOrv::riepilogo(int colonna) const {
  return riepiloghi_.value(colonna, Riepilogo::Nessuno);
}

QVariant GrigliaOrv::valorePiede(int colonna) const { return gruppi_->riepilogoTotale(colonna); }

QString GrigliaOrv::testoPiede(int colonna) const {
  const Riepilogo r = riepilogo(colonna);
  if (r == Riepilogo::Nessuno) return {};
  return testoRiepilogo(r, valorePiede(colonna), gruppi_->colonnaIntera(colonna));
}

void GrigliaOrv::setTagColonna(int colonna, int tag) {
  if (colonna < 0 || colonna >= numeroColonne()) return;
  while (tag_.size() <= colonna) tag_ << 0;
  tag_[colonna] = tag;
}

int GrigliaOrv::tagColonna(int colonna) const { return tag_.value(colonna, 0); }

// Gives a sum to the numeric columns tagged 1 and clears the summary of every other column,
// including one chosen from the menu.
void GrigliaOrv::VisualizzaTotali() {
  if (!modello_) return;
  for (int c = 0; c < numeroColonne(); ++c) {
    const QMetaType t = tipoColonna(modello_, c);
    const bool numerica = tipoIntero(t) || tipoDecimale(t);
    while (riepiloghi_.size() <= c) riepiloghi_ << Riepilogo::Nessuno;
    riepiloghi_[c] = tagColonna(c) == 1 && numerica ? Riepilogo::Somma : Riepilogo::Nessuno;
  }
  aggiornaRiepiloghi();
}

void GrigliaOrv::setFiltroValori(int colonna, const QStringList& valori) {
  filtro_->setFiltroValori(colonna, valori);
}

void GrigliaOrv::setFiltroTesto(int colonna, const QString& testo) {
  filtro_->setFiltroTesto(colonna, testo);
}

void GrigliaOrv::setTestoRicerca(const QString& testo) { filtro_->setTestoRicerca(testo); }

void GrigliaOrv::rimuoviFiltri() { filtro_->rimuoviFiltri(); }

// A column out of range clears the sort in the header, the groups and the rows, which return to
// source order. For a valid one sortByColumn moves the indicator, whose signal passes the order on
// to the groups.
void GrigliaOrv::ordina(int colonna, Qt::SortOrder ordine) {
  if (colonna < 0 || colonna >= numeroColonne()) {
    vista_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    gruppi_->setOrdineGruppi(-1, Qt::AscendingOrder);
    filtro_->sort(-1);
    return;
  }
  vista_->sortByColumn(colonna, ordine);
}

int GrigliaOrv::colonnaOrdinamento() const { return filtro_->sortColumn(); }

Qt::SortOrder GrigliaOrv::versoOrdinamento() const { return filtro_->sortOrder(); }

// Counts the rows the filter lets through, so collapsing groups does not lower it.
int GrigliaOrv::righeVisibili() const { return filtro_->rowCount(); }

QModelIndex GrigliaOrv::indiceSorgente(const QModelIndex& cellaVista) const {
  return filtro_->mapToSource(gruppi_->mapToSource(cellaVista));
}

QModelIndex GrigliaOrv::indiceVista(const QModelIndex& cellaSorgente) const {
  return gruppi_->mapFromSource(filtro_->mapFromSource(cellaSorgente));
}

QString GrigliaOrv::nomeVista() const {
  return objectName().isEmpty() ? QStringLiteral("Vista") : objectName();
}

// Writes one section for the view and one per column in visual order, so Posizione is the place in
// the header and hidden columns keep theirs. Grouping and sorting are stored by column name, which
// still works when the model's column numbers change.
void GrigliaOrv::salvaLayout(IniFile& file, const QString& vistaNome) const {
  const QString v = vistaNome.isEmpty() ? nomeVista() : vistaNome;
  // Two keys only, so that the view's header is the file's fourth line.
  file.impostaSezione(QStringLiteral("Griglia"),
                      {QStringLiteral("Versione=1"), QStringLiteral("Colonne=%1").arg(numeroColonne())});
  QStringList gruppi;
  for (int c : raggruppamento()) gruppi << nomeColonna(c);
  const int ordine = colonnaOrdinamento();
  file.impostaSezione(v + ": " + ClasseVista,
                      {"Raggruppamento=" + codificaLista(gruppi),
                       "Ordinamento=" + (ordine >= 0 ? codifica(nomeColonna(ordine)) : QString()),
                       QStringLiteral("Verso=") + (versoOrdinamento() == Qt::DescendingOrder ? "D" : "A"),
                       "Ricerca=" + codifica(filtro_->testoRicerca())});
  for (int vis = 0; vis < numeroColonne(); ++vis) {
    const int c = vista_->header()->logicalIndex(vis);
    file.impostaSezione(v + "/" + nomeColonna(c) + ": " + ClasseColonna,
                        {QStringLiteral("Posizione=%1").arg(vis),
                         QStringLiteral("Larghezza=%1").arg(larghezzaColonna(c)),
                         QStringLiteral("Visibile=%1").arg(colonnaVisibile(c) ? 1 : 0),
                         "Riepilogo=" + nomeRiepilogo(riepilogo(c)),
                         "FiltroTesto=" + codifica(filtro_->filtroTesto(c)),
                         "FiltroValori=" + codificaLista(filtro_->filtroValori(c)),
                         QStringLiteral("Tag=%1").arg(tagColonna(c))});
  }
}

// Returns false before touching the grid when no view section with a name is found. The first one
// found gives the prefix under which the column sections are looked up. Columns without a section
// keep their width and visibility but lose tag, summary and filters.
bool GrigliaOrv::ripristinaLayout(const IniFile& file) {
  const QString suffissoVista = QStringLiteral(": ") + ClasseVista;
  QString v;
  for (const QString& s : file.sezioni()) {
    if (s.endsWith(suffissoVista, Qt::CaseInsensitive)) {
      v = s.left(s.size() - suffissoVista.size()).trimmed();
      break;
    }
  }
  if (v.isEmpty()) return false;
  const QString sezVista = v + suffissoVista;

  filtro_->rimuoviFiltri();
  QList<std::pair<int, int>> posizioni;  // (stored place, column)
  for (int c = 0; c < numeroColonne(); ++c) {
    const QString sez = v + "/" + nomeColonna(c) + ": " + ClasseColonna;
    setTagColonna(c, file.valore(sez, "Tag", "0").toInt());
    while (riepiloghi_.size() <= c) riepiloghi_ << Riepilogo::Nessuno;
    riepiloghi_[c] = Riepilogo::Nessuno;
    if (!file.haSezione(sez)) continue;
    bool ok = false;
    const int pos = file.valore(sez, "Posizione", "").toInt(&ok);
    if (ok) posizioni << std::pair{pos, c};
    // Width goes before visibility: a column about to be hidden gets it on the header, where
    // setColonnaVisibile picks it up, and one already hidden has it kept until shown.
    setLarghezzaColonna(c, file.valore(sez, "Larghezza", "0").toInt());
    setColonnaVisibile(c, file.valore(sez, "Visibile", "1") != "0");
    riepiloghi_[c] = riepilogoDaNome(file.valore(sez, "Riepilogo", ""));
    filtro_->setFiltroTesto(c, decodifica(file.valore(sez, "FiltroTesto", "")));
    filtro_->setFiltroValori(c, decodificaLista(file.valore(sez, "FiltroValori", "")));
  }
  std::stable_sort(posizioni.begin(), posizioni.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Stored places only give the order: columns stored at 4, 1 and 7 go to 1, 0 and 2. Working
  // upwards leaves the places already filled undisturbed, since each further column comes from
  // their right. Columns without a readable place end up after these.
  for (int i = 0; i < posizioni.size(); ++i) setPosizioneColonna(posizioni.at(i).second, i);

  filtro_->setTestoRicerca(decodifica(file.valore(sezVista, "Ricerca", "")));
  const int ordine = colonna(decodifica(file.valore(sezVista, "Ordinamento", "")));
  ordina(ordine, file.valore(sezVista, "Verso", "A") == "D" ? Qt::DescendingOrder : Qt::AscendingOrder);
  QList<int> gruppi;
  for (const QString& nome : decodificaLista(file.valore(sezVista, "Raggruppamento", "")))
    if (const int c = colonna(nome); c >= 0) gruppi << c;
  setRaggruppamento(gruppi);
  // The summaries were written straight into the list above, so grouping stage, footer and
  // listeners learn of them once, here.
  aggiornaRiepiloghi();
  aggiornaDidascalia();
  return true;
}

// The menu is a child of the grid and deletes itself on closing, so callers must not keep the
// pointer. The grouping actions read the grouping again when triggered, not as it was when the
// menu was built.
QMenu* GrigliaOrv::menuIntestazione(int colonna) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QList<int> gruppi = raggruppamento();
  if (gruppi.contains(colonna)) {
    menu->addAction(QStringLiteral("Non raggruppare per questa colonna"), this, [this, colonna] {
      QList<int> g = raggruppamento();
      g.removeAll(colonna);
      setRaggruppamento(g);
    });
  } else {
    menu->addAction(QStringLiteral("Raggruppa per questa colonna"), this, [this, colonna] {
      setRaggruppamento(raggruppamento() << colonna);
    });
  }
  if (!gruppi.isEmpty()) {
    menu->addAction(QStringLiteral("Espandi tutto"), this, &GrigliaOrv::espandiTutto);
    menu->addAction(QStringLiteral("Comprimi tutto"), this, &GrigliaOrv::comprimiTutto);
  }
  menu->addSeparator();
  QMenu* totale = menu->addMenu(QStringLiteral("Totale"));
  for (Riepilogo r : {Riepilogo::Nessuno, Riepilogo::Somma, Riepilogo::Conteggio, Riepilogo::Minimo,
                      Riepilogo::Massimo, Riepilogo::Media}) {
    QAction* a = totale->addAction(nomeRiepilogo(r), this, [this, colonna, r] { setRiepilogo(colonna, r); });
    a->setCheckable(true);
    a->setChecked(riepilogo(colonna) == r);
  }
  menu->addSeparator();
  menu->addAction(QStringLiteral("Nascondi colonna"), this, [this, colonna] { setColonnaVisibile(colonna, false); });
  QMenu* colonne = menu->addMenu(QStringLiteral("Colonne"));
  for (int c = 0; c < numeroColonne(); ++c) {
    QAction* a = colonne->addAction(modello_->headerData(c, Qt::Horizontal).toString(), this,
                                    [this, c](bool v) { setColonnaVisibile(c, v); });
    a->setCheckable(true);
    a->setChecked(colonnaVisibile(c));
  }
  if (filtro_->haFiltri()) {
    menu->addSeparator();
    menu->addAction(QStringLiteral("Rimuovi filtri"), this, &GrigliaOrv::rimuoviFiltri);
  }
  return menu;
}

// Has to follow every direct change to riepiloghi_. The footer takes up room only while some
// column has a summary, and the signal goes out even when nothing changed.
void GrigliaOrv::aggiornaRiepiloghi() {
  gruppi_->setRiepiloghi(riepiloghi_);
  const bool qualcuno = std::any_of(riepiloghi_.cbegin(), riepiloghi_.cend(),
                                    [](Riepilogo r) { return r != Riepilogo::Nessuno; });
  piede_->setVisible(qualcuno);
  piede_->update();
  emit riepiloghiCambiati();
}

// Group captions and tree branches go on the first visible column in visual order, since on a
// hidden one they would vanish with it. With all columns hidden, column 0 is used.
void GrigliaOrv::aggiornaDidascalia() {
  const QHeaderView* h = vista_->header();
  int prima = 0;
  for (int v = 0; v < h->count(); ++v) {
    const int c = h->logicalIndex(v);
    if (!h->isSectionHidden(c)) {
      prima = c;
      break;
    }
  }
  gruppi_->setColonnaDidascalia(prima);
  vista_->setTreePosition(prima);
}

// Runs just before a reset, while the old tree can still be walked. Without grouping it leaves the
// earlier keys in place, ready for when grouping returns.
void GrigliaOrv::ricordaEspansi() {
  if (gruppi_->colonneGruppo().isEmpty()) return;
  espansi_.clear();
  raccogliEspansi({});
}

// Descends into collapsed groups too, so an open group inside a closed one is remembered. Keys are
// stored because indexes do not survive a reset.
void GrigliaOrv::raccogliEspansi(const QModelIndex& padre) {
  for (int r = 0; r < gruppi_->rowCount(padre); ++r) {
    const QModelIndex i = gruppi_->index(r, 0, padre);
    if (!gruppi_->isGruppo(i)) return;  // data rows: this level has no groups
    if (vista_->isExpanded(i)) espansi_.insert(gruppi_->chiaveGruppo(i));
    raccogliEspansi(i);
  }
}

void GrigliaOrv::ripristinaEspansi() {
  if (espansi_.isEmpty() || gruppi_->colonneGruppo().isEmpty()) return;
  applicaEspansi({});
}

// Parents are handled before their children. Keys that match no group in the new tree have no
// effect, and groups not in the set are left as the view has them.
void GrigliaOrv::applicaEspansi(const QModelIndex& padre) {
  for (int r = 0; r < gruppi_->rowCount(padre); ++r) {
    const QModelIndex i = gruppi_->index(r, 0, padre);
    if (!gruppi_->isGruppo(i)) return;
    if (espansi_.contains(gruppi_->chiaveGruppo(i))) vista_->setExpanded(i, true);
    applicaEspansi(i);
  }
}

}  // namespace orv
