/*
 * Downloads the brand table, splits it into followed and not yet followed brands, and updates the
 * ticked ones in one run. The Marca lists own the rows while the grids work on pointers into them,
 * so a change to a list has to be followed by mostra() before the grids are used again. The
 * filters pass through visibile(), whose tag switches the first page between the user's filters
 * and the ticked rows alone. A run moves ticked brands to the first page, loads them row by row,
 * and then either rereads everything or leaves the outcomes on show.
 */
#include "pricelist/ui/TWListiniDaAggiornare.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItem>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "pricelist/data/AggiornaListini.h"
#include "pricelist/data/AggiornaMetel.h"
#include "pricelist/data/UDMPexoral.h"
#include "platform/FormatoItaliano.h"

namespace orv {

TWListiniDaAggiornare::TWListiniDaAggiornare(TDMPexoral& dm, std::function<void()> aggiornaElenco, QWidget* parent)
    : QDialog(parent), dm_(dm), aggiornaElenco_(std::move(aggiornaElenco)) {
  setObjectName(QStringLiteral("TWListiniDaAggiornare"));
  setWindowTitle(QStringLiteral("Seleziona listini da aggiornare"));
  // The main window builds this dialog on the stack, so closing must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(820, 600);
  auto* colonna = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  cbDaAggiornare_ = new QCheckBox(QStringLiteral("Visualizza solo listini  da aggiornare"), this);
  cbDaAggiornare_->setObjectName(QStringLiteral("Filtro1"));
  barra->addWidget(cbDaAggiornare_);
  barra->addWidget(new QLabel(QStringLiteral("Cerca un listino per descrizione (anche parziale)"), this));
  const ComandiAggiornamento comandi = CreaComandiAggiornamento(this);
  filtro3_ = comandi.filtro3;
  barra->addWidget(filtro3_, 1);
  QPushButton* bCerca = comandi.cerca;
  barra->addWidget(bCerca);
  bAggiorna_ = comandi.aggiorna;
  bInterrompi_ = comandi.interrompi;
  barra->addWidget(bAggiorna_);
  barra->addWidget(bInterrompi_);
  colonna->addLayout(barra);
  pagine_ = new QTabWidget(this);
  pagine_->setObjectName(QStringLiteral("Pagine"));
  pagine_->setTabPosition(QTabWidget::West);
  const QStringList colonne{QStringLiteral("Ragione sociale"), QStringLiteral("N. listino"),
                            QStringLiteral("Ult. download"), QStringLiteral("Ult. agg.to")};
  grigliaA_ = new GrigliaAggiornamento(colonne, pagine_);
  grigliaA_->setObjectName(QStringLiteral("GViewAttivati"));
  grigliaNA_ = new GrigliaAggiornamento(colonne, pagine_);
  grigliaNA_->setObjectName(QStringLiteral("GViewDaAttivare"));
  pagine_->addTab(grigliaA_, QStringLiteral("ATTIVATI"));
  pagine_->addTab(grigliaNA_, QStringLiteral("DA ATTIVARE"));
  colonna->addWidget(pagine_, 1);
  stato_ = new QLabel(this);
  stato_->setObjectName(QStringLiteral("StatusBar"));
  colonna->addWidget(stato_);
  // Both start hidden: conta() shows " Aggiorna" once a row is ticked, and a hidden bInterrompi_
  // means that no run is going on.
  bAggiorna_->hide();
  bInterrompi_->hide();

  connect(cbDaAggiornare_, &QCheckBox::toggled, this, [this] { Filtro1Click(); });
  // After a failed run the first page is held on the ticked rows; searching brings back the user's
  // filters.
  connect(bCerca, &QPushButton::clicked, this, [this] {
    tagA_ = 0;
    grigliaA_->setEnabled(true);
    Filtro1Click();
  });
  connect(bAggiorna_, &QPushButton::clicked, this, [this] { BAggiornaClick(); });
  connect(bInterrompi_, &QPushButton::clicked, this, [this] { BInterrompiClick(); });
  for (GrigliaAggiornamento* g : {grigliaA_, grigliaNA_}) {
    g->SelezioneCambiata = [this](VoceAggiornamento&) { conta(); };
    CollegaSelezione(*g, g == grigliaA_ ? attivati_ : daAttivare_,
                     [this, g](const Marca& m) { return visibile(m, g == grigliaA_ ? tagA_ : 0); },
                     [this] { mostra(); });
  }
}

// Show events can come again, so aperta_ lets the download start once. The 100 ms delay gives the
// window time to appear before the download occupies it.
void TWListiniDaAggiornare::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (aperta_) return;
  aperta_ = true;
  QTimer::singleShot(100, this, [this] { TTTTimer(); });
}

// Rebuilds both lists from the database, so ticks and outcomes are lost and the pointers held by
// the grids no longer hold; mostra() must follow. A failed query leaves both pages empty.
void TWListiniDaAggiornare::leggiMarche() {
  attivati_.clear();
  daAttivare_.clear();
  QSqlQuery q(dm_.Connessione());
  if (!q.exec(QStringLiteral("select SIGLA, RAGSOC, SIGLAAZIENDA, NLISTINO, ULTAGG, DATAULTDWL, ATTIVATA "
                             "from AZIENDEMETEL order by RAGSOC, SIGLA")))
    return;
  while (q.next()) {
    Marca m;
    m.voce.sigla = q.value(0).toString().trimmed().toUpper();
    m.ragsoc = q.value(1).toString().trimmed().toUpper();
    m.siglaAzienda = q.value(2).toString();
    m.ultAgg = q.value(4).toDate();
    m.dataUltDwl = q.value(5).toDate();
    m.voce.gruppi = {InizialeListino(m.ragsoc)};
    // The order follows the column headings. BAggiornaClick relies on it when it rewrites
    // testi[2], the download date, which the grid shows in column 4.
    m.voce.testi = {m.ragsoc, q.value(3).toString(), formatoData(m.dataUltDwl), formatoData(m.ultAgg)};
    (q.value(6).toInt() == 1 ? attivati_ : daAttivare_) << m;
  }
}

void TWListiniDaAggiornare::TTTTimer() {
  annulla_ = false;
  stato_->setText(QStringLiteral("Download sigle..."));
  LasciaPassareEventi();
  const int codice = dm_.ScaricaMarcheMetel();
  if (codice == 0) {
    leggiMarche();
    stato_->clear();
  } else {
    stato_->setText(QStringLiteral("Errore nel download aziende Metel. - Codice errore: ") + QString::number(codice));
  }
  // Signals are blocked because the toggle would call mostra() by itself, and it is called just
  // below.
  cbDaAggiornare_->blockSignals(true);
  cbDaAggiornare_->setChecked(true);
  cbDaAggiornare_->blockSignals(false);
  mostra();
  if (codice == 0) conta();
  pagine_->setCurrentIndex(0);
}

// A brand without a download date counts as downloaded on 01/01/2000, so it shows as to update.
// Downloaded on 10/03 with an update of 12/03 it is shown; with both on 12/03 the filter hides it.
// Tag 1 skips the filter and the search and looks at the tick alone.
bool TWListiniDaAggiornare::visibile(const Marca& m, int tag) const {
  if (tag == 1) return m.voce.selezionato;
  const QDate scaricato = m.dataUltDwl.isValid() ? m.dataUltDwl : QDate(2000, 1, 1);
  if (cbDaAggiornare_->isChecked() && !(scaricato < m.ultAgg)) return false;
  return Cercato(*filtro3_, {m.ragsoc, m.voce.sigla, m.siglaAzienda});
}

// The pointers lead into `marche`, so they hold until that list gains, loses or replaces an
// element.
QList<VoceAggiornamento*> TWListiniDaAggiornare::mostrate(QList<Marca>& marche, int tag) {
  QList<VoceAggiornamento*> r;
  for (Marca& m : marche)
    if (visibile(m, tag)) r << &m.voce;
  return r;
}

void TWListiniDaAggiornare::mostra() {
  grigliaA_->Mostra(mostrate(attivati_, tagA_));
  grigliaNA_->Mostra(mostrate(daAttivare_, 0));
  grigliaNA_->setColumnHidden(grigliaNA_->ColonnaAvanzamento() + 1, true);
  conta();
}

// Counts the rows on show, so a ticked brand hidden by a filter is left out. With tag 1 the status
// text stays as it is, and while bInterrompi_ is visible the update button is not brought back.
void TWListiniDaAggiornare::conta() {
  int selA = 0, selNA = 0;
  for (int i = 0; i < grigliaA_->RigheDati(); ++i) selA += grigliaA_->Riga(i)->selezionato;
  for (int i = 0; i < grigliaNA_->RigheDati(); ++i) selNA += grigliaNA_->Riga(i)->selezionato;
  const int a = grigliaA_->RigheDati(), na = grigliaNA_->RigheDati();
  if (tagA_ == 0)
    stato_->setText(QStringLiteral("Tot. listini: %1 - Attivati: %2  (sel. %3)").arg(a + na).arg(a).arg(selA + selNA));
  if (bInterrompi_->isHidden()) bAggiorna_->setVisible(selA + selNA > 0);
}

void TWListiniDaAggiornare::Filtro1Click() { mostra(); }

void TWListiniDaAggiornare::BAggiornaClick() {
  AggiornaMetel motore(dm_);
  // The ticked brands of the second page become followed and move to the first.
  for (int i = int(daAttivare_.size()) - 1; i >= 0; --i) {
    Marca& m = daAttivare_[i];
    // A ticked brand hidden by the filter or the search stays where it is. The loop goes backwards
    // because removeAt shifts the later rows: with 2 and 5 ticked, 5 leaves first and 2 keeps its
    // index.
    if (!m.voce.selezionato || !visibile(m, 0)) continue;
    motore.Gestisci(m.voce.sigla, m.ragsoc);
    m.dataUltDwl = QDate(2000, 1, 1);
    m.voce.testi[2] = formatoData(m.dataUltDwl);
    // `m` refers into daAttivare_, so the copy has to be made before the removal.
    attivati_ << m;
    daAttivare_.removeAt(i);
  }
  pagine_->setCurrentIndex(0);
  annulla_ = false;
  bAggiorna_->hide();
  bInterrompi_->show();
  // From here the grid holds the ticked rows alone, so the index `i` of the run matches the grid's
  // rows. Disabling the grid below keeps the ticks from changing meanwhile.
  tagA_ = 1;
  mostra();
  grigliaA_->setEnabled(false);
  CellaAvanzamento cella(*grigliaA_);
  bool fallimenti = false;
  motore.InizioCorsa();
  {
    // The block destroys `corsa` before annulla_ is cleared and the buttons are switched back.
    CorsaAggiornamento corsa(motore.controllo, *grigliaA_, annulla_, 100);
    fallimenti = corsa.CaricaSelezionati([&](int i, VoceAggiornamento& v) {
                   v.esito.clear();
                   v.avanzamento = 100;
                   grigliaA_->AggiornaRiga(i);
                   const EsitoListino e =
                       motore.AggioListiniMetelNoThread(v.sigla, &cella, i, grigliaA_->ColonnaAvanzamento());
                   // The row shows the download it just had.
                   Marca* m = RigaDellaVoce(attivati_, &v);
                   if (e.ok && m) {
                     m->dataUltDwl = QDate::currentDate();
                     // The text is kept in the row for the next Mostra and also written into the
                     // cell already on screen.
                     v.testi[2] = formatoData(m->dataUltDwl);
                     if (QStandardItem* c = grigliaA_->Cella(i, 4)) c->setText(v.testi[2]);
                   }
                   v.avanzamento = 100;
                   return e.ok;
                 }) > 0;
  }
  annulla_ = false;
  grigliaA_->setEnabled(true);
  bInterrompi_->hide();
  bAggiorna_->show();
  motore.DopoCorsa(fallimenti);
  // With no failure the brands are read again, which clears the ticks and applies the new dates.
  // Otherwise tag 1 stays until the search button resets it.
  if (!fallimenti) {
    tagA_ = 0;
    leggiMarche();
    mostra();
  }
  // After a failure the first page keeps only the ticked rows, with their outcomes.
  if (aggiornaElenco_) aggiornaElenco_();
}

}  // namespace orv
