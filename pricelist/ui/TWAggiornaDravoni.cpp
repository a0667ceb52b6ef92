/*
 * Drives the dialog that lists the wholesaler's brands and loads new price lists for the ticked
 * ones. The rows live in righe_, the grid works on pointers to the entries inside them, and the
 * engine does the downloads and imports. The first showing schedules TTTTimer, which refreshes the
 * registry and has preparaElenco rebuild the rows; mostra then filters them into the grid and
 * ContaTotali refreshes the totals and the update button. During Aggiorna, tag_ is 3, which
 * switches the row filter, suspends the totals and blocks closing until the run puts it back to 0.
 */
#include "pricelist/ui/TWAggiornaDravoni.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {

// Only builds the widgets and their connections; no brand is read here, so the grid stays empty
// until TTTTimer has run.
TWAggiornaDravoni::TWAggiornaDravoni(TDMPexoral& dm, std::function<void()> aggiornaElenco, QWidget* parent)
    : QDialog(parent), dm_(dm), motore_(std::make_unique<AggiornaGrossista>(dm)),
      aggiornaElenco_(std::move(aggiornaElenco)) {
  setObjectName(QStringLiteral("TWAggiornaDravoni"));
  setWindowTitle(QStringLiteral("Aggiornamento del listino"));
  resize(820, 620);
  auto* colonna = new QVBoxLayout(this);
  auto* filtri = new QHBoxLayout;
  const FiltriListini filtriListini = CreaFiltriListini(this);
  cbAttivati_ = filtriListini.attivati;
  cbDaAggiornare_ = filtriListini.daAggiornare;
  cbSigleMetel_ = new QCheckBox(QStringLiteral("Visualizza sigle METEL"), this);
  cbSigleMetel_->setObjectName(QStringLiteral("CBSigleMetel"));
  for (QCheckBox* c : {cbAttivati_, cbDaAggiornare_, cbSigleMetel_}) filtri->addWidget(c);
  filtri->addStretch(1);
  colonna->addLayout(filtri);
  auto* cerca = new QHBoxLayout;
  cerca->addWidget(new QLabel(QStringLiteral("Cerca un listino per descrizione"), this));
  const ComandiAggiornamento comandi = CreaComandiAggiornamento(this);
  filtro3_ = comandi.filtro3;
  cerca->addWidget(filtro3_, 1);
  QPushButton* bCerca = comandi.cerca;
  cerca->addWidget(bCerca);
  bAggiorna_ = comandi.aggiorna;
  bInterrompi_ = comandi.interrompi;
  cerca->addWidget(bAggiorna_);
  cerca->addWidget(bInterrompi_);
  colonna->addLayout(cerca);
  griglia_ = new GrigliaAggiornamento(
      {QStringLiteral("Denominazione"), QStringLiteral("Ult. agg.to"), QStringLiteral("Data disponibile")}, this);
  griglia_->setObjectName(QStringLiteral("Listini"));
  colonna->addWidget(griglia_, 1);
  vuota_ = new QLabel(QStringLiteral("Nessun listino da aggiornare.\nTogli la spunta su \"Visualizza solo listini "
                                     "attivati\" per gestirne di nuovi."),
                      this);
  vuota_->setObjectName(QStringLiteral("GrigliaVuota"));
  vuota_->setAlignment(Qt::AlignCenter);
  colonna->addWidget(vuota_);
  lTotSel_ = new QLabel(this);
  lTotSel_->setObjectName(QStringLiteral("LTotSel"));
  colonna->addWidget(lTotSel_);
  marchi_ = new QLabel(QStringLiteral("Elaboraz. elenco marchi:"), this);
  marchi_->setObjectName(QStringLiteral("BoxMarchi"));
  colonna->addWidget(marchi_);
  pSconti_ = new QWidget(this);
  pSconti_->setObjectName(QStringLiteral("PSconti"));
  auto* ls = new QHBoxLayout(pSconti_);
  lSconti_ = new QLabel(QStringLiteral("Preparazione tabelle di sconto:"), pSconti_);
  ls->addWidget(lSconti_);
  colonna->addWidget(pSconti_);
  pSconti_->hide();
  marchi_->hide();
  // The update button stays hidden until preparaElenco has a list to offer, and ContaTotali never
  // enables it while it is hidden.
  bAggiorna_->hide();
  bInterrompi_->setEnabled(false);

  // The grid supplies its own popup menu; the two entries below are appended to it after a
  // separator.
  QMenu* menu = griglia_->Menu();
  menu->addSeparator();
  QAction* ricarica = menu->addAction(QStringLiteral("Ricarica elenco"));
  ricarica->setObjectName(QStringLiteral("Refresh1"));
  QAction* stampa = menu->addAction(QStringLiteral("Stampa elenco"));
  stampa->setObjectName(QStringLiteral("Stampaelenco1"));
  connect(ricarica, &QAction::triggered, this, [this] { Refresh1Click(); });
  connect(stampa, &QAction::triggered, this, [this] { Stampaelenco1Click(); });
  // The check boxes and the search only filter or relabel rows already in memory, so none of them
  // goes back to the engine.
  for (QCheckBox* c : {cbAttivati_, cbDaAggiornare_, cbSigleMetel_})
    connect(c, &QCheckBox::toggled, this, [this] { mostra(); });
  connect(bCerca, &QPushButton::clicked, this, [this] { mostra(); });
  connect(bAggiorna_, &QPushButton::clicked, this, [this] { Aggiorna(); });
  connect(bInterrompi_, &QPushButton::clicked, this, [this] { BInterrompiClick(); });
  griglia_->SelezioneCambiata = [this](VoceAggiornamento&) { ContaTotali(); };
  CollegaSelezione(*griglia_, righe_, [this](const Riga& r) { return visibile(r); }, [this] { mostra(); });
}

void TWAggiornaDravoni::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog can be shown more than once, for instance after being hidden; aperta_ keeps the
  // opening sequence to the first time. Later reloads go through Refresh1Click.
  if (aperta_) return;
  aperta_ = true;
  // The short delay returns to the event loop first, so the window can appear before the registry
  // work starts.
  QTimer::singleShot(100, this, [this] { TTTTimer(); });
}

void TWAggiornaDravoni::closeEvent(QCloseEvent* e) {
  // Aggiorna lets events through while it works, so a close request can arrive in the middle of a
  // run. It is refused while tag_ is not 0, because the run still uses the rows, the grid and the
  // engine of this dialog.
  if (tag_ != 0) {
    e->ignore();
    return;
  }
  dm_.EliminaTemporanei();
  QDialog::closeEvent(e);
}

void TWAggiornaDravoni::TTTTimer() {
  annulla_ = false;
  lTotSel_->clear();
  marchi_->show();
  // Gives the label just shown a chance to be painted before the registry call occupies the
  // thread.
  LasciaPassareEventi();
  // A registry that could not be refreshed leaves the list as it was, without a message.
  if (motore_->AggiornaRegistro() != QLatin1String("fallito")) preparaElenco();
  marchi_->hide();
  pSconti_->hide();
}

void TWAggiornaDravoni::preparaElenco() {
  QList<MarcaGrossista> elenco;
  // The return comes before righe_ is cleared, so a failed preparation keeps the rows already on
  // display.
  if (!motore_->PreparaElenco(elenco)) return;
  righe_.clear();
  for (const MarcaGrossista& m : elenco) {
    Riga r;
    r.marca = m;
    r.voce.sigla = m.sigla;
    r.voce.gruppi = {InizialeListino(m.denominazione)};
    // The three texts follow the order of the column titles given to the grid in the constructor.
    r.voce.testi = {m.denominazione, formatoData(m.ultimoAggiornamento), formatoData(m.dataDisponibile)};
    r.voce.attivo = m.attivato;
    righe_ << r;
  }
  tag_ = 0;
  bAggiorna_->show();
  bInterrompi_->hide();
  mostra();
  griglia_->MostraAvanzamento(false);
}

// Decides which rows are on display. In a run (tag_ 3) the filters are ignored: a row counts if it
// is ticked or its last outcome is "N", the mark of a failed load. With tag_ 0 a row must pass
// both check boxes and the search text.
bool TWAggiornaDravoni::visibile(const Riga& r) const {
  if (tag_ == 3) return r.voce.selezionato || r.voce.esito == QLatin1String("N");
  if (tag_ != 0) return true;
  if (cbAttivati_->isChecked() && !r.marca.attivato) return false;
  // Only a strictly older list needs updating: when both dates are equal the brand is up to date
  // and is hidden.
  if (cbDaAggiornare_->isChecked() && !(r.marca.ultimoAggiornamento < r.marca.dataDisponibile)) return false;
  // The text is compared with both codes, so a brand can be found by its METEL code even when that
  // code is not the one displayed.
  return Cercato(*filtro3_, {r.marca.denominazione, r.marca.sigla, r.marca.siglaMet});
}

// Rebuilds the grid from righe_. The grid receives the addresses of the entries inside righe_, so
// whoever adds or removes rows must hand it a new list afterwards, as preparaElenco and Aggiorna
// do.
void TWAggiornaDravoni::mostra() {
  // The METEL code replaces the normal one for display only; the engine is always given
  // marca.sigla, and during a run the normal code is displayed as well.
  const bool metel = cbSigleMetel_->isChecked() && tag_ == 0;
  QList<VoceAggiornamento*> mostrate;
  for (Riga& r : righe_) {
    r.voce.sigla = metel ? r.marca.siglaMet : r.marca.sigla;
    if (visibile(r)) mostrate << &r.voce;
  }
  griglia_->Mostra(mostrate);
  vuota_->setVisible(mostrate.isEmpty());
  ContaTotali();
}

// Recounts after each redraw or tick. Example with no filter set: A activated and ticked, B
// activated, C not activated but ticked give 3 on display, 2 activated, 2 selected, of which 1
// new. During a run it returns at once, leaving the text and the button alone.
void TWAggiornaDravoni::ContaTotali() {
  if (tag_ != 0) return;
  int mostrati = 0, seguiti = 0, selezionati = 0, nuovi = 0;
  for (const Riga& r : righe_) {
    if (r.marca.sigla.isEmpty()) continue;
    // Counted before the visibility test, so the activated total covers the whole list whatever
    // the filters hide.
    seguiti += r.marca.attivato;
    if (!visibile(r)) continue;
    ++mostrati;
    selezionati += r.voce.selezionato;
    nuovi += r.voce.selezionato && !r.marca.attivato;
  }
  QString testo = QStringLiteral(" A video: %1  - Attivati/Gestiti: %2  -  Selezionati: %3").arg(mostrati).arg(seguiti).arg(selezionati);
  if (selezionati > 0 && !cbAttivati_->isChecked()) testo += QStringLiteral("  di cui nuovi: %1").arg(nuovi);
  lTotSel_->setText(testo);
  bAggiorna_->setEnabled(bAggiorna_->isVisible() && selezionati > 0);
}

void TWAggiornaDravoni::chiudiPerSconti(int fase) {
  griglia_->MostraAvanzamento(false);
  pSconti_->hide();
  bAggiorna_->setEnabled(false);
  bInterrompi_->hide();
  // Must come before close(): closeEvent refuses to close while tag_ is not 0.
  tag_ = 0;
  dm_.interazione().Messaggio(QStringLiteral("Impossibile caricare scheda sconti cliente (%1/2).\rPotrebbe trattarsi di un "
                                             "problema temporaneo.\rSe il problema persiste, contattare l'assistenza.")
                                  .arg(fase),
                              TMErrore, QStringLiteral("OK"));
  close();
}

// Runs one update: discount tables first if they are not ready, then each ticked brand in turn,
// then the clean-up of rows and buttons. A failure in the discount tables ends the run and closes
// the dialog before any brand is loaded.
void TWAggiornaDravoni::Aggiorna() {
  // Clears a stop request left by an earlier run, which would otherwise still be set when this one
  // starts.
  annulla_ = false;
  bAggiorna_->hide();
  bInterrompi_->show();
  bInterrompi_->setEnabled(true);
  griglia_->MostraAvanzamento(true);
  // The discount tables' preparation is interrupted and lets events through as the loads do.
  CorsaAggiornamento corsa(motore_->controllo, *griglia_, annulla_, 50);
  tag_ = 3;
  if (!motore_->ScontiPronti()) {
    pSconti_->show();
    lSconti_->setText(QStringLiteral("Elaborazione tabelle di sconto (1/2)..."));
    LasciaPassareEventi();
    // PreparaSconti reports through this pointer the step it reached, which the error message
    // prints as "1/2" or "2/2".
    int fase = 0;
    if (motore_->PreparaSconti(nullptr, &fase) == QLatin1String("fallito")) {
      chiudiPerSconti(fase);
      return;
    }
    pSconti_->hide();
  }
  mostra();
  CellaAvanzamento cella(*griglia_);
  const int fallimenti = corsa.CaricaSelezionati([this, &cella](int i, VoceAggiornamento& v) {
    // Finds the row that owns the entry, since the brand data needed by the engine sits beside the
    // entry and not in it. The result is used unchecked, so the entry must belong to righe_.
    Riga* r = RigaDellaVoce(righe_, &v);
    const QString file = motore_->GetFileMarcaDravoni(r->marca.sigla, &cella, i, griglia_->ColonnaAvanzamento());
    const EsitoListino e = motore_->ImportaMarcaDravoni(r->marca.sigla, file, r->marca.dataDisponibile, r->marca.attivato);
    // "ERR" stands in for a path when no file was obtained, so there is nothing to delete.
    // Otherwise the downloaded file is removed whether or not the import succeeded.
    if (file != QLatin1String("ERR")) QFile::remove(file);
    v.avanzamento = e.ok ? 100 : 0;
    // Brings the row in line with the import without reading the list again: the two dates become
    // equal, so the "to update" filter hides the brand at the next redraw.
    if (e.ok) {
      r->marca.attivato = true;
      r->marca.ultimoAggiornamento = r->marca.dataDisponibile;
    }
    v.selezionato = false;
    return e.ok;
  });
  if (fallimenti > 0) {
    // Drops everything but the failures, including brands that were never ticked; "Ricarica
    // elenco" rebuilds the full list.
    righe_.removeIf([](const Riga& r) { return r.voce.esito != QLatin1String("N"); });
  } else {
    righe_.removeIf([](const Riga& r) { return r.voce.selezionato; });
  }
  // Back to 0 before the redraw, so that mostra applies the user's filters and ContaTotali counts
  // again.
  tag_ = 0;
  bInterrompi_->hide();
  bInterrompi_->setEnabled(false);
  bAggiorna_->show();
  if (fallimenti > 0) {
    // Only the failed brands are left to see, whatever the filters say.
    QList<VoceAggiornamento*> falliti;
    for (Riga& r : righe_) falliti << &r.voce;
    griglia_->Mostra(falliti);
    vuota_->setVisible(falliti.isEmpty());
    ContaTotali();
    dm_.interazione().Messaggio(QStringLiteral("Alcuni marchi non sono stati aggiornati a causa di un errore imprevisto.\rPer "
                                               "stampare l'elenco o aggiornare la pagina fare clic con il tasto destro del mouse."),
                                TMErrore, QStringLiteral("OK"));
  } else {
    mostra();
  }
  // Overrides what the recount just decided; the button comes back with the next ContaTotali that
  // finds a ticked row.
  bAggiorna_->setEnabled(false);
  // The caller's refresh is optional and runs even when some brands failed, since others may have
  // been loaded.
  if (aggiornaElenco_) aggiornaElenco_();
}

void TWAggiornaDravoni::Refresh1Click() {
  tag_ = 0;
  annulla_ = false;
  pSconti_->hide();
  TTTTimer();
}

void TWAggiornaDravoni::Stampaelenco1Click() { dm_.StampaComponenti(griglia_, QStringLiteral("Aggiornamento del listino"), 0); }

}  // namespace orv
