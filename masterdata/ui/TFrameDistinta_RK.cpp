/*
 * Edits the components of a kit and displays the kit's own figures as text. Drops, menu commands
 * and the flag go to the rules object; when it calls back, the caller's reload runs first and the
 * labels are filled after. A change in the rows of the component list refreshes the labels too.
 * InitFrame loads the rules, then brings the flag, the editing state and the labels in line with
 * them.
 */
#include "masterdata/ui/TFrameDistinta_RK.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "masterdata/ui/ColonneDataSet.h"
#include "platform/FormatoItaliano.h"

namespace orv {

TFrameDistinta_RK::TFrameDistinta_RK(TDM_RK& dm, DataSet& kit, std::function<void()> ricarica,
                                     QWidget* parent)
    : QWidget(parent), kit_(kit), regole_(dm, kit, [this, ricarica] {
        // The kit has to be reloaded before AggiornaKit reads it, or the labels would show the old
        // figures. The reload function may be empty.
        if (ricarica) ricarica();
        AggiornaKit();
      }) {
  setObjectName(QStringLiteral("FrameDistinta"));
  auto* lay = new QVBoxLayout(this);
  auto* gCosti = new QGroupBox(QStringLiteral("COSTI DI ACQUISTO"), this);
  (new QVBoxLayout(gCosti))->addWidget(costi_ = new QLabel(gCosti));
  auto* gPrezzi = new QGroupBox(QStringLiteral("PREZZI DI VENDITA UNITARI"), this);
  (new QVBoxLayout(gPrezzi))->addWidget(prezzi_ = new QLabel(gPrezzi));
  lay->addWidget(gCosti);
  lay->addWidget(gPrezzi);
  flag_ = new QCheckBox(QString::fromUtf8(CaptionFlagDistinta), this);
  lay->addWidget(flag_);
  modello_ = new ColonneDataSet(regole_.Lista(),
                                {{"ART2", "Progr."},
                                 {"CODCOMPOSTO", "Codice articolo"},
                                 {"DESCRIZIONE", "Descrizione"},
                                 {"UM", "UM art."},
                                 {"PRZQTA", "Molt."},
                                 {"COSTONETTISSIMO", "Costo"},
                                 {"PV1", "Prezzo vend. (a listino 1)"},
                                 {"ORDINAMENTO", "Riga"},
                                 {"UM_1", "UM"},
                                 {"QTA", "Q.tà"}},
                                this);
  griglia_ = NuovaGriglia(modello_, this);
  griglia_->setObjectName(QStringLiteral("GrigliaDistinta"));
  lay->addWidget(griglia_, 1);
  AccettaTesto(griglia_, [] { return true; },
               [this](const QString& t) { return regole_.Drop(t); });
  menu_ = new QMenu(this);
  for (const char* c : {"Incrementa di  1", "Decrementa di  1", "Modifica quantità", "Cancella voce",
                        "Cancella distinta", "Posizione..."}) {
    const QString testo = QString::fromUtf8(c);
    // The caption is the key the rules go by, including the two spaces in "Incrementa di  1"; the
    // component is given by its ART2, and nothing runs without a current row.
    connect(menu_->addAction(testo), &QAction::triggered, this, [this, testo] {
      const QModelIndex i = griglia_->currentIndex();
      if (i.isValid()) regole_.Comando(testo, modello_->valore(i.row(), "ART2").toLongLong());
    });
  }
  connect(griglia_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    menu_->popup(griglia_->viewport()->mapToGlobal(p));
  });
  // Uses clicked and not toggled, so setting the box from code does not call the rules again. When
  // they refuse the change, the box goes back to the flag they hold.
  connect(flag_, &QCheckBox::clicked, this, [this](bool on) {
    if (!regole_.ImpostaFlag(on)) flag_->setChecked(regole_.Flag());
  });
  connect(&regole_.Lista(), &DataSet::righeCambiate, this, &TFrameDistinta_RK::AggiornaKit);
}

// The widgets follow the state read back from the rules, not the argument, so they agree even if
// the rules settle on another value. With NoContextMenu the grid no longer sends the signal that
// opens the menu.
void TFrameDistinta_RK::SetEditabile(bool e) {
  regole_.SetEditabile(e);
  flag_->setEnabled(regole_.Editabile());
  griglia_->setContextMenuPolicy(regole_.Editabile() ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void TFrameDistinta_RK::InitFrame() {
  regole_.InitFrame();
  flag_->setChecked(regole_.Flag());
  // Passing the rules their own state changes nothing in it; the call is there to bring the flag
  // and the grid's menu policy in line.
  SetEditabile(regole_.Editabile());
  AggiornaKit();
}

void TFrameDistinta_RK::AggiornaKit() {
  const auto n = [this](const char* c) { return formatoNumero(kit_.Value(c).toDouble(), 2); };
  QStringList base, extra;
  // The five discounts are read from numbered fields: SCONTOF1 to SCONTOF5 for the base ones and
  // SCONTOE1 to SCONTOE5 for the extra ones.
  for (int i = 1; i <= 5; ++i) {
    base << n(QStringLiteral("SCONTOF%1").arg(i).toLatin1().constData());
    extra << n(QStringLiteral("SCONTOE%1").arg(i).toLatin1().constData());
  }
  // A percent sign followed by a space is not a place marker for QString, so "% 1,2,3,4,5" stays
  // as text. The six values are put in by one arg call, in a single pass.
  costi_->setText(QStringLiteral("MOLT. %1   LISTINO %2   SCONTI % 1,2,3,4,5 (BASE) %3   NETTO "
                                 "BASE %4   SCONTI % 1,2,3,4,5 (EXTRA) %5   NETTISSIMO %6")
                      .arg(kit_.Value("PRZQTA").toString(), n("COSTOLORDO"), base.join(" / "),
                           n("COSTONETTO"), extra.join(" / "), n("COSTONETTISSIMO")));
  QStringList prezzi;
  // The first arg call takes the list number for %1 and the second fills %2 and %3. For i = 3 the
  // line shows RICARICO3 and PV3.
  for (int i = 1; i <= 8; ++i)
    prezzi << QStringLiteral("LISTINO %1: SC./RIC. % %2  PREZZO %3")
                  .arg(i)
                  .arg(formatoNumero(kit_.Value(QStringLiteral("RICARICO%1").arg(i)).toDouble(), 2),
                       formatoNumero(kit_.Value(QStringLiteral("PV%1").arg(i)).toDouble(), 2));
  prezzi_->setText(prezzi.join('\n'));
}

}  // namespace orv
