/*
 * Asks the user, in a modal dialog, how a manual recalculation of costs and prices is to be done,
 * and returns the answers as one SceltaRicalcoloManuale. Five sets of radio buttons built by
 * gruppo() give their answers as button ids, while the kind of variation and its amount are read
 * straight from their widgets. A click in a set makes aggiornaConferma() take a fresh Scelta() and
 * enable the confirm button only if Completa() accepts it. RegistraAggiornamentoManuale() ties the
 * dialog to the data module through a callback that fills the caller's choice on confirmation.
 */
#include "masterdata/ui/TWRicalcolaPrezziManualiArticolo_RK.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"

namespace orv {

// CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back just the
// title, so closing goes through the two buttons or the keyboard.
TWRicalcolaPrezziManualiArticolo_RK::TWRicalcolaPrezziManualiArticolo_RK(
    const QStringList& quanti, int quantiPredefinito, TDMSkin* skin, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      skin_(skin) {
  setWindowTitle(QString::fromLatin1(Caption));
  setFixedSize(320, 499);
  auto* l = new QVBoxLayout(this);
  // The captions start at 0 and rise by one, so the id of the checked button is also the number of
  // decimals.
  l->addWidget(gruppo(QStringLiteral("CIFRE DECIMALI"), NCifre,
                      {"0", "1", "2", "3", "4", "5"}, 6));
  l->addWidget(gruppo(QString(), Quanti, quanti, 1));
  l->addWidget(gruppo(QStringLiteral("TIPO DI ARRORONDAMENTO"), TipoArrotondamento,
                      {QStringLiteral("nessun arrotondamento"), QStringLiteral("per eccesso"),
                       QStringLiteral("per difetto"), QStringLiteral("precisione")},
                      2));
  l->addWidget(gruppo(QString(), Cosa,
                      {QStringLiteral("Aggiorna solo i costi"), QStringLiteral("Aggiorna solo i prezzi"),
                       QStringLiteral("Aggiorna costi e ricalcola prezzi")},
                      1));
  l->addWidget(gruppo(QStringLiteral("COLLEGAMENTO A POLITICA PREZZI"), Politica,
                      {QStringLiteral("Scollega gli articoli dalla politica prezzi"),
                       QStringLiteral("Ricollega gli articoli dalla politica prezzi"),
                       QStringLiteral("Lascia invariato il flag")},
                      1));
  auto* variazione = new QHBoxLayout;
  VariazionePercentuale = new QRadioButton(QStringLiteral("Variazione percentuale"), this);
  VariazioneAValore = new QRadioButton(QStringLiteral("Variazione a valore"), this);
  // These two share the dialog as parent and belong to no QButtonGroup, so Qt's auto-exclusion
  // keeps exactly one checked.
  VariazionePercentuale->setChecked(true);
  variazione->addWidget(VariazionePercentuale);
  variazione->addWidget(VariazioneAValore);
  l->addLayout(variazione);
  Valore = new QDoubleSpinBox(this);
  Valore->setRange(-1e9, 1e9);
  Valore->setDecimals(2);
  Valore->setGroupSeparatorShown(true);
  Valore->setAlignment(Qt::AlignRight);
  // With this locale 1234.5 reads 1.234,50, whatever the system settings are.
  Valore->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
  l->addWidget(Valore);
  auto* bottoni = new QHBoxLayout;
  AdvGlowButton1 = new QPushButton(QStringLiteral("Annulla"), this);
  AdvGlowButton2 = new QPushButton(QStringLiteral("Conferma"), this);
  AdvGlowButton2->setDefault(true);
  bottoni->addWidget(AdvGlowButton1);
  bottoni->addWidget(AdvGlowButton2);
  l->addLayout(bottoni);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &QDialog::reject);
  connect(AdvGlowButton2, &QPushButton::clicked, this, [this] {
    // Tested again here because a change to Valore or to the kind of variation doesn't refresh the
    // button.
    if (Scelta().Completa()) accept();
  });
  // An id outside the list, such as -1, finds no button and leaves the set unchosen.
  if (QAbstractButton* b = Quanti->button(quantiPredefinito)) b->setChecked(true);
  // setChecked() doesn't emit idClicked, so the starting state must be worked out by hand, once
  // all the widgets exist.
  aggiornaConferma();
}

QGroupBox* TWRicalcolaPrezziManualiArticolo_RK::gruppo(const QString& titolo,
                                                       QButtonGroup*& pulsanti,
                                                       const QStringList& voci, int colonne) {
  auto* box = new QGroupBox(titolo, this);
  auto* griglia = new QGridLayout(box);
  pulsanti = new QButtonGroup(box);
  for (int i = 0; i < voci.size(); ++i) {
    auto* r = new QRadioButton(voci[i], box);
    // The id is the position in voci, so reordering the captions changes what Scelta() returns.
    pulsanti->addButton(r, i);
    // Fills row by row: with two columns, entry 3 lands in row 1, column 1.
    griglia->addWidget(r, i / colonne, i % colonne);
  }
  connect(pulsanti, &QButtonGroup::idClicked, this, [this] { aggiornaConferma(); });
  return box;
}

void TWRicalcolaPrezziManualiArticolo_RK::aggiornaConferma() {
  AdvGlowButton2->setEnabled(Scelta().Completa());
}

SceltaRicalcoloManuale TWRicalcolaPrezziManualiArticolo_RK::Scelta() const {
  SceltaRicalcoloManuale s;
  // checkedId() gives -1 while nothing in the set is chosen.
  s.ncifre = NCifre->checkedId();
  s.quanti = Quanti->checkedId();
  s.tipoarr = TipoArrotondamento->checkedId();
  s.cosa = Cosa->checkedId();
  s.politica = Politica->checkedId();
  s.is_percentuale = VariazionePercentuale->isChecked();
  s.valore = Valore->value();
  return s;
}

void TWRicalcolaPrezziManualiArticolo_RK::showEvent(QShowEvent* e) {
  if (skin_) skin_->SettaGrafica(this, 0, false);
  QDialog::showEvent(e);
}

void RegistraAggiornamentoManuale(TDM_RK& dm) {
  TDMSkin* skin = dm.skin();
  dm.registra<IAggiornamentoManuale>(std::make_unique<AggiornamentoManuale>(
      dm, [skin](const QStringList& quanti, SceltaRicalcoloManuale& scelta) {
        // scelta.quanti comes in as the preselected entry; on cancel scelta stays as the caller
        // passed it.
        TWRicalcolaPrezziManualiArticolo_RK finestra(quanti, scelta.quanti, skin);
        if (finestra.exec() != QDialog::Accepted) return false;
        scelta = finestra.Scelta();
        return true;
      }));
}

}  // namespace orv
