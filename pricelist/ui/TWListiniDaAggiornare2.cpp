/*
 * Lists the editions the engine reads for one kind of price list and loads the ticked ones in
 * order. FormShow fills righe_, visibile() picks the rows from the filters or, during a run, from
 * the ticks, and mostra() hands pointers to them to the grid. A run updates the rows in memory, so
 * the catalogue need not be read again. A failure ends it and leaves the ticked rows on show until
 * a filter or a search resets the tag.
 */
#include "pricelist/ui/TWListiniDaAggiornare2.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/FormatoItaliano.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {

TWListiniDaAggiornare2::TWListiniDaAggiornare2(TDMPexoral& dm, int tipo, std::function<void()> aggiornaElenco,
                                               QWidget* parent)
    : QDialog(parent), dm_(dm), motore_(dm, tipo), aggiornaElenco_(std::move(aggiornaElenco)) {
  setObjectName(QStringLiteral("TWListiniDaAggiornare2"));
  setWindowTitle(motore_.Titolo());
  resize(820, 600);
  auto* colonna = new QVBoxLayout(this);
  auto* cerca = new QHBoxLayout;
  cerca->addWidget(new QLabel(QStringLiteral("Cerca un listino per descrizione (anche parziale)"), this));
  const ComandiAggiornamento comandi = CreaComandiAggiornamento(this);
  filtro3_ = comandi.filtro3;
  cerca->addWidget(filtro3_, 1);
  QPushButton* bCerca = comandi.cerca;
  cerca->addWidget(bCerca);
  colonna->addLayout(cerca);
  auto* barra = new QHBoxLayout;
  const FiltriListini filtri = CreaFiltriListini(this);
  cbAttivati_ = filtri.attivati;
  cbDaAggiornare_ = filtri.daAggiornare;
  barra->addWidget(cbAttivati_);
  barra->addWidget(cbDaAggiornare_);
  barra->addStretch(1);
  bAggiorna_ = comandi.aggiorna;
  bInterrompi_ = comandi.interrompi;
  barra->addWidget(bAggiorna_);
  barra->addWidget(bInterrompi_);
  colonna->addLayout(barra);
  griglia_ = new GrigliaAggiornamento({QStringLiteral("Denominazione"), QStringLiteral("Data disponibile")}, this);
  griglia_->setObjectName(QStringLiteral("GView"));
  colonna->addWidget(griglia_, 1);
  auto* stato = new QHBoxLayout;
  totale_ = new QLabel(this);
  totale_->setObjectName(QStringLiteral("Pannello0"));
  selezionati_ = new QLabel(this);
  selezionati_->setObjectName(QStringLiteral("Pannello1"));
  stato->addWidget(totale_);
  stato->addWidget(selezionati_);
  stato->addStretch(1);
  colonna->addLayout(stato);
  bAggiorna_->hide();
  bInterrompi_->hide();

  connect(cbAttivati_, &QCheckBox::toggled, this, [this] { Filtro1Click(); });
  connect(cbDaAggiornare_, &QCheckBox::toggled, this, [this] { Filtro1Click(); });
  connect(bCerca, &QPushButton::clicked, this, [this] { Filtro1Click(); });
  connect(bAggiorna_, &QPushButton::clicked, this, [this] { BAggiornaClick(); });
  connect(bInterrompi_, &QPushButton::clicked, this, [this] { BInterrompiClick(); });
  griglia_->SelezioneCambiata = [this](VoceAggiornamento&) { conta(); };
  CollegaSelezione(*griglia_, righe_, [this](const Riga& r) { return visibile(r); }, [this] { mostra(); });
}

// aperta_ limits the loading to the first show; the zero delay puts it off until control returns
// to the event loop.
void TWListiniDaAggiornare2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (aperta_) return;
  aperta_ = true;
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

// righe_ is emptied first, which voids the grid's pointers until mostra() at the end. With an
// empty catalogue BAggiornaClick returns at once.
void TWListiniDaAggiornare2::FormShow() {
  righe_.clear();
  QList<ListinoXQ5> elenco;
  motore_.LeggiElenco(elenco);  // not downloaded: the list stays empty
  for (const ListinoXQ5& l : elenco) {
    Riga r;
    r.listino = l;
    r.voce.sigla = l.sigla;
    // Two grouping levels: the list's group, then the initial of its name.
    r.voce.gruppi = {l.gruppo, InizialeListino(l.denominazione)};
    r.voce.testi = {l.denominazione, formatoData(l.dataDisponibile)};
    righe_ << r;
  }
  tag_ = 0;
  mostra();
}

// With tag 2 the tick alone decides. Otherwise an edition available on 06/02 and last loaded on
// 05/02 counts as to update, while equal dates do not.
bool TWListiniDaAggiornare2::visibile(const Riga& r) const {
  if (tag_ == 2) return r.voce.selezionato;
  if (cbAttivati_->isChecked() && !r.listino.attivato) return false;
  if (cbDaAggiornare_->isChecked() && !(r.listino.dataDisponibile > r.listino.ultimoAggiornamento)) return false;
  return Cercato(*filtro3_, {r.listino.denominazione, r.listino.sigla});
}

void TWListiniDaAggiornare2::mostra() {
  QList<VoceAggiornamento*> mostrate;
  for (Riga& r : righe_)
    if (visibile(r)) mostrate << &r.voce;
  griglia_->Mostra(mostrate);
  conta();
}

void TWListiniDaAggiornare2::conta() {
  // During a run, and after a failed one, the totals and the button stay as they were, since the
  // grid then holds the ticked rows alone.
  if (tag_ != 0) return;
  int sel = 0;
  for (int i = 0; i < griglia_->RigheDati(); ++i) sel += griglia_->Riga(i)->selezionato;
  totale_->setText(QStringLiteral("Totale listini: %1").arg(griglia_->RigheDati()));
  selezionati_->setText(QStringLiteral("Selezionati: %1").arg(sel));
  if (bInterrompi_->isHidden()) bAggiorna_->setVisible(sel > 0);
}

// The ticks are cleared because a run looks at them and not at the filters: a row ticked and then
// hidden would otherwise be loaded too.
void TWListiniDaAggiornare2::Filtro1Click() {
  tag_ = 0;
  for (Riga& r : righe_) {
    r.voce.selezionato = false;
    r.voce.avanzamento = 0;
  }
  mostra();
}

void TWListiniDaAggiornare2::BAggiornaClick() {
  if (righe_.isEmpty()) return;
  motore_.NotificaInizio();
  annulla_ = false;
  bAggiorna_->hide();
  bInterrompi_->show();
  // mostra() has to follow the tag, so that the grid holds the ticked rows before the run goes
  // through them.
  tag_ = 2;
  mostra();
  bool tutti = true;
  {
    CorsaAggiornamento corsa(motore_.controllo, *griglia_, annulla_, 50);
    // The first failure stops the run.
    tutti = corsa.CaricaSelezionati(
                [this](int, VoceAggiornamento& v) {
                  // `v` is a member of an element of righe_, and this finds that element to reach
                  // its price list.
                  Riga* r = RigaDellaVoce(righe_, &v);
                  const EsitoListino e = motore_.AggiornaSiglaCorrente(r->listino);
                  v.avanzamento = 100;
                  if (e.ok) {
                    // The row now counts as up to date and active, so the filters judge it rightly
                    // after the run without a new download.
                    r->listino.ultimoAggiornamento = r->listino.dataDisponibile;
                    r->listino.attivato = true;
                  }
                  return e.ok;
                },
                true) == 0;
  }
  annulla_ = false;
  bInterrompi_->hide();
  bAggiorna_->show();
  // After a full success the user's filters return, and conta() hides the update button again if
  // nothing on show is ticked. After a failure the button stays visible, so the run can be started
  // again.
  if (tutti) {
    tag_ = 0;
    mostra();
  }
  if (aggiornaElenco_) aggiornaElenco_();
}

}  // namespace orv
