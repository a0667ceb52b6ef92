/*
 * Shows lists under bold headings in a tree and runs the loading of the ticked ones. Mostra
 * rebuilds the model from the caller's entries and keeps, under the same index, the entry in
 * righe_ and its tick item in prime_; Cella finds the other columns from that item. User ticks go
 * from the model into the entry, while the code's own changes go the other way with riempiendo_
 * raised. CorsaAggiornamento hooks into the engine's control for as long as it lives, and lets
 * events through between rows so that the stop flag can change.
 */
#include "pricelist/ui/GrigliaAggiornamento.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QStandardItemModel>
#include <algorithm>

namespace orv {

GrigliaAggiornamento::GrigliaAggiornamento(const QStringList& intestazioni, QWidget* parent)
    : QTreeView(parent), intestazioni_(intestazioni), modello_(new QStandardItemModel(this)), menu_(new QMenu(this)) {
  setModel(modello_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setUniformRowHeights(true);
  const struct {
    const char* nome;
    const char* testo;
    int comando;
  } voci[] = {{"Selezionatutto1", "Seleziona tutto", 1}, {"Deselezionatutto1", "Deseleziona tutto", 2},
              {"Invertiselezione1", "Inverti selezione", 3}};
  for (const auto& v : voci) {
    if (v.comando == 3) menu_->addSeparator();
    QAction* a = menu_->addAction(QString::fromUtf8(v.testo));
    a->setObjectName(QLatin1String(v.nome));
    const int comando = v.comando;
    connect(a, &QAction::triggered, this, [this, comando] {
      // The callback is looked up at click time, so the window may set it after building the grid.
      if (ComandoSelezione) ComandoSelezione(comando);
    });
  }
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { menu_->popup(viewport()->mapToGlobal(p)); });
  connect(modello_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* it) {
    // Mostra and AggiornaRiga also change items; without this flag their changes would be reported
    // as ticks by the user.
    if (riempiendo_ || !it->isCheckable()) return;
    // The position in prime_ is the grid row, however deep under its headings the item sits.
    const int i = int(prime_.indexOf(it));
    if (i < 0) return;
    righe_[i]->selezionato = it->checkState() == Qt::Checked;
    if (SelezioneCambiata) SelezioneCambiata(*righe_[i]);
  });
}

void GrigliaAggiornamento::Mostra(const QList<VoceAggiornamento*>& righe) {
  riempiendo_ = true;
  // The entries are borrowed and must stay valid until the next Mostra, since later ticks and
  // refreshes go through these pointers. Adding to the list that holds them can move them, and
  // then the grid has to be filled again.
  righe_ = righe;
  // Emptied before the model, whose clear() deletes the items these pointers refer to. It drops
  // the column captions too, so they are set again below.
  prime_.clear();
  modello_->clear();
  QStringList testate{QStringLiteral(" "), QStringLiteral("Sigla")};
  testate << intestazioni_ << QStringLiteral(" ") << QStringLiteral(" ");
  modello_->setHorizontalHeaderLabels(testate);
  // The headings open at this point, outer first, with their texts at the same indexes in titoli.
  QList<QStandardItem*> aperti;
  QStringList titoli;
  const int colonne = int(testate.size());
  for (VoceAggiornamento* v : righe_) {
    // The headings open anew where they change.
    int uguali = 0;
    while (uguali < titoli.size() && uguali < v->gruppi.size() && titoli[uguali] == v->gruppi[uguali]) ++uguali;
    // With "A" and "Alfa" open, a row under "A" and "Beta" has uguali at 1: "Alfa" is closed and
    // only "Beta" is created. Rows must come already grouped, because a heading that returns later
    // is opened a second time.
    titoli = titoli.mid(0, uguali);
    aperti = aperti.mid(0, uguali);
    for (int g = uguali; g < v->gruppi.size(); ++g) {
      auto* titolo = new QStandardItem(v->gruppi[g]);
      QFont f = titolo->font();
      f.setBold(true);
      titolo->setFont(f);
      QList<QStandardItem*> riga{titolo};
      for (int c = 1; c < colonne; ++c) riga << new QStandardItem;
      if (aperti.isEmpty())
        modello_->appendRow(riga);
      else
        aperti.last()->appendRow(riga);
      aperti << titolo;
      titoli << v->gruppi[g];
    }
    auto* spunta = new QStandardItem;
    spunta->setCheckable(true);
    spunta->setCheckState(v->selezionato ? Qt::Checked : Qt::Unchecked);
    QList<QStandardItem*> riga{spunta, new QStandardItem(v->sigla)};
    for (const QString& t : v->testi) riga << new QStandardItem(t);
    while (riga.size() < colonne) riga << new QStandardItem;
    if (!v->attivo)
      for (QStandardItem* it : riga) it->setForeground(QColor(128, 128, 128));
    prime_ << spunta;
    if (aperti.isEmpty())
      modello_->appendRow(riga);
    else
      aperti.last()->appendRow(riga);
  }
  // Needs prime_ complete, as Cella looks the rows up there, and runs while riempiendo_ is still
  // true.
  for (int i = 0; i < righe_.size(); ++i) AggiornaRiga(i);
  expandAll();
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  riempiendo_ = false;
}

QStandardItem* GrigliaAggiornamento::Cella(int riga, int colonna) const {
  if (riga < 0 || riga >= prime_.size()) return nullptr;
  QStandardItem* prima = prime_[riga];
  // A row without headings is at the top level, where parent() is null and the model itself must
  // be asked. In both cases prima->row() is the position among its siblings, not the grid row.
  QStandardItem* padre = prima->parent();
  return padre ? padre->child(prima->row(), colonna) : modello_->item(prima->row(), colonna);
}

void GrigliaAggiornamento::AggiornaRiga(int i) {
  const VoceAggiornamento* v = Riga(i);
  if (!v) return;
  // The earlier value is put back instead of false: when Mostra calls this, the flag must stay up
  // until the filling ends.
  const bool prima = riempiendo_;
  riempiendo_ = true;
  // Zero leaves the cell blank instead of showing "0%".
  if (QStandardItem* a = Cella(i, ColonnaAvanzamento())) a->setText(v->avanzamento > 0 ? QStringLiteral("%1%").arg(v->avanzamento) : QString());
  if (QStandardItem* e = Cella(i, ColonnaAvanzamento() + 1)) {
    e->setText(v->esito == QLatin1String("S") ? QStringLiteral("✔") : v->esito == QLatin1String("N") ? QStringLiteral("✘") : QString());
    e->setForeground(v->esito == QLatin1String("S") ? QColor(0, 128, 0) : QColor(192, 0, 0));
    // The plain outcome stays readable beside the mark that is displayed.
    e->setData(v->esito, Qt::UserRole);
  }
  if (QStandardItem* s = Cella(i, 0)) s->setCheckState(v->selezionato ? Qt::Checked : Qt::Unchecked);
  riempiendo_ = prima;
}

void GrigliaAggiornamento::MostraAvanzamento(bool visibile) {
  setColumnHidden(ColonnaAvanzamento(), !visibile);
  setColumnHidden(ColonnaAvanzamento() + 1, !visibile);
}

// Changes the entries only; the ticks on screen follow at the next Mostra or AggiornaRiga. With
// two ticked rows shown and a third hidden by the filter, command 2 unticks all three, while
// command 3 unticks the two and leaves the hidden one ticked.
void GrigliaAggiornamento::Seleziona(int comando, const QList<VoceAggiornamento*>& mostrate,
                                     const QList<VoceAggiornamento*>& tutte) {
  if (comando == 2) {
    for (VoceAggiornamento* v : tutte) v->selezionato = false;
    return;
  }
  for (VoceAggiornamento* v : mostrate) v->selezionato = comando == 1 ? true : !v->selezionato;
}

ComandiAggiornamento CreaComandiAggiornamento(QWidget* padre) {
  ComandiAggiornamento c{new QLineEdit(padre), new QPushButton(QStringLiteral("Cerca"), padre),
                         new QPushButton(QStringLiteral(" Aggiorna"), padre),
                         new QPushButton(QStringLiteral("Interrompi"), padre)};
  c.filtro3->setObjectName(QStringLiteral("Filtro3"));
  c.cerca->setObjectName(QStringLiteral("BCerca"));
  c.aggiorna->setObjectName(QStringLiteral("BAggiorna"));
  c.interrompi->setObjectName(QStringLiteral("BInterrompi"));
  // In a dialog an auto-default button could also answer the Enter typed in the search box.
  for (QPushButton* b : {c.cerca, c.aggiorna, c.interrompi}) b->setAutoDefault(false);
  QObject::connect(c.filtro3, &QLineEdit::returnPressed, c.cerca, &QPushButton::click);
  return c;
}

FiltriListini CreaFiltriListini(QWidget* padre) {
  FiltriListini f{new QCheckBox(QStringLiteral("Visualizza solo listini attivati"), padre),
                  new QCheckBox(QStringLiteral("Visualizza solo listini  da aggiornare"), padre)};
  f.attivati->setObjectName(QStringLiteral("Filtro1"));
  f.daAggiornare->setObjectName(QStringLiteral("Filtro2"));
  f.attivati->setChecked(true);
  f.daAggiornare->setChecked(true);
  return f;
}

bool Cercato(const QLineEdit& filtro3, const QStringList& testi) {
  const QString cerca = filtro3.text().trimmed().toUpper();
  return cerca.isEmpty() ||
         std::any_of(testi.cbegin(), testi.cend(), [&cerca](const QString& t) { return t.toUpper().contains(cerca); });
}

CorsaAggiornamento::CorsaAggiornamento(ControlloCorsa& controllo, GrigliaAggiornamento& griglia, const bool& annulla,
                                       int ogni)
    : controllo_(controllo), griglia_(griglia), annulla_(annulla) {
  // annulla_ refers to the caller's flag, so a change made during the run is seen; the flag must
  // outlive this object.
  controllo_.interrotto = [this] { return annulla_; };
  controllo_.lasciaPassare = [this, ogni] {
    // ogni is a divisor and must not be zero; with 50, events go through on passes 50, 100 and so
    // on.
    if (++passaggi_ % ogni == 0) LasciaPassareEventi();
  };
}

// The hooks capture this object, and would point to a dead one if they stayed in the control.
CorsaAggiornamento::~CorsaAggiornamento() { controllo_ = ControlloCorsa(); }

int CorsaAggiornamento::CaricaSelezionati(const std::function<bool(int, VoceAggiornamento&)>& carica,
                                          bool fermaAlPrimoErrore) {
  int falliti = 0;
  for (int i = 0; i < griglia_.RigheDati() && !annulla_; ++i) {
    VoceAggiornamento* v = griglia_.Riga(i);
    // The tick is read when the row's turn comes, so one changed during the run still counts for
    // rows not yet reached.
    if (!v->selezionato || (fermaAlPrimoErrore && falliti > 0)) continue;
    // Set again for each row, so that the percentages reach the one being loaded.
    controllo_.avanzamento = [this, i](int p) {
      griglia_.Riga(i)->avanzamento = p;
      griglia_.AggiornaRiga(i);
    };
    const bool ok = carica(i, *v);
    v->esito = ok ? QStringLiteral("S") : QStringLiteral("N");
    falliti += ok ? 0 : 1;
    griglia_.AggiornaRiga(i);
    LasciaPassareEventi();
  }
  return falliti;
}

void CellaAvanzamento::Cella(int record, int colonna, int valore) {
  Q_UNUSED(colonna);
  // A record outside the grid is ignored, but events are still let through; a value of 120 is
  // stored as 100.
  if (VoceAggiornamento* v = griglia_.Riga(record)) {
    v->avanzamento = qBound(0, valore, 100);
    griglia_.AggiornaRiga(record);
  }
  LasciaPassareEventi();
}

void CellaAvanzamento::LasciaPassareMessaggi() { LasciaPassareEventi(); }

void LasciaPassareEventi() { QCoreApplication::processEvents(); }

}  // namespace orv
