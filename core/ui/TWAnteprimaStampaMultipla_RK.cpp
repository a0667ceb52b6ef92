/*
 * Collects the print options for a batch of documents and hands the chosen action to a rules
 * object. The constructor creates the widgets and binds most of them by field name to the settings
 * table in memory; the dating choice stays unbound and is carried by hand, from the rules to the
 * widgets in showEvent and back again in Premi. The rules are opened at the first showing, and
 * only then are the printer list, the field values and the button states filled in. The dialog
 * ends when the rules report that an action went through.
 */
#include "core/ui/TWAnteprimaStampaMultipla_RK.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/CampiLegati.h"
#include "core/ui/TDMSkin.h"
#include "platform/dataset/MemTable.h"

namespace orv {

// The document module and the list are moved into the rules object, so the caller's own copies
// must not be used afterwards. The rules have to exist before the body runs, because every binding
// below refers to their settings table.
TWAnteprimaStampaMultipla_RK::TWAnteprimaStampaMultipla_RK(TDM_RK& dm,
                                                           std::unique_ptr<IDocumentoDM> DBDoc,
                                                           QStringList Lista_A, QWidget* parent)
    : QDialog(parent),
      regole_(std::make_unique<AnteprimaStampaMultipla>(dm, std::move(DBDoc), std::move(Lista_A),
                                                        dm.Stampanti())) {
  setWindowTitle(QStringLiteral("Impostazioni di stampa (selezione multipla di documenti)"));
  MemTable& impo = regole_->impostazioni().TMemImpostazioni();
  legami_ = new CampiLegati(this);
  auto* radice = new QVBoxLayout(this);
  auto* gruppi = new QHBoxLayout;
  radice->addLayout(gruppi);
  const auto radio = [&](const QString& titolo, const QString& campo, const QStringList& voci) {
    auto* box = new QGroupBox(titolo, this);
    auto* l = new QVBoxLayout(box);
    auto* g = new QButtonGroup(box);
    g->setObjectName(campo);
    // The position in the list becomes the button's id within the group: for CODICE_IN_STAMPA
    // "Nessuno" is 0 and "Codice alternativo" is 4. Reordering the captions therefore changes the
    // number each one stands for.
    for (int i = 0; i < voci.size(); ++i) {
      auto* r = new QRadioButton(voci[i], box);
      g->addButton(r, i);
      l->addWidget(r);
    }
    legami_->Gruppo(g, impo, campo);
    gruppi->addWidget(box);
  };
  radio(QStringLiteral("CODICE"), QStringLiteral("CODICE_IN_STAMPA"),
        {QStringLiteral("Nessuno"), QStringLiteral("Standard"), QStringLiteral("Alternativo"),
         QStringLiteral("Nr. sequenza"), QStringLiteral("Codice alternativo")});
  radio(QStringLiteral("DESCRIZIONE"), QStringLiteral("DESCR_IN_STAMPA"),
        {QStringLiteral("Standard"), QStringLiteral("Alternativa")});
  radio(QStringLiteral("NR. DECIMALI NEL DETT."), QStringLiteral("NDECIMALIDETT"),
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
         QStringLiteral("4"), QStringLiteral("5")});
  const auto spunta = [&](QLayout* dove, const QString& testo, const QString& campo) {
    auto* c = new QCheckBox(testo, this);
    c->setObjectName(campo);
    legami_->Casella(c, impo, campo);
    dove->addWidget(c);
  };
  spunta(radice, QStringLiteral("STAMPA PREZZI DI RIGA"), QStringLiteral("PREZZIRIGA"));
  spunta(radice, QStringLiteral("SPESE INCASSO SUL PIEDE DOCUMENTO"), QStringLiteral("SPESEAPIEDE"));
  spunta(radice, QStringLiteral("RIPORTA LOTTO E NR. DI SERIE (SE PRESENTI)"), QStringLiteral("NSERIE"));

  auto* gStampante = new QGroupBox(QStringLiteral("STAMPANTE"), this);
  auto* fs = new QFormLayout(gStampante);
  stampanti_ = new QComboBox(gStampante);
  stampanti_->setObjectName(QStringLiteral("STAMPANTE"));
  // Editable, so a printer name that is not in the list can still be shown or typed.
  stampanti_->setEditable(true);
  legami_->Elenco(stampanti_, impo, QStringLiteral("STAMPANTE"));
  fs->addRow(stampanti_);
  copie_ = new QLineEdit(gStampante);
  copie_->setObjectName(QStringLiteral("COPIE"));
  legami_->Testo(copie_, impo, QStringLiteral("COPIE"));
  fs->addRow(QStringLiteral("NR. COPIE"), copie_);
  auto* conforme = new QCheckBox(QStringLiteral("CREA COPIA CONFORME (PDF IN SCHEDA CLIENTE)"), gStampante);
  conforme->setObjectName(QStringLiteral("CREACONFORME"));
  legami_->Casella(conforme, impo, QStringLiteral("CREACONFORME"));
  fs->addRow(conforme);
  radice->addWidget(gStampante);

  auto* gData = new QGroupBox(QStringLiteral("DATAZIONE DOCUMENTI MAI STAMPATI"), this);
  auto* ld = new QVBoxLayout(gData);
  auto* rigaData = new QHBoxLayout;
  impostaData_ = new QRadioButton(QStringLiteral("Imposta data"), gData);
  data_ = new QDateEdit(gData);
  data_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  data_->setCalendarPopup(true);
  rigaData->addWidget(impostaData_);
  rigaData->addWidget(data_);
  ld->addLayout(rigaData);
  dataCreazione_ = new QRadioButton(QStringLiteral("Data di emissione = Data di creazione"), gData);
  ld->addWidget(dataCreazione_);
  radice->addWidget(gData);
  // Both radios share one parent and so exclude each other: checking this one enables the date
  // field, and switching to the other disables it.
  connect(impostaData_, &QRadioButton::toggled, data_, &QWidget::setEnabled);

  // The tool bar: four buttons of a quarter of its width each.
  barra_ = new QWidget(this);
  barra_->setFixedHeight(48);
  radice->addWidget(barra_);
  const QList<QPair<int, QString>> voci = {{0, QStringLiteral("Esci")},
                                           {4, QStringLiteral("Inoltra Mail a...")},
                                           {2, QStringLiteral("Invia via EMail")},
                                           {3, QStringLiteral("Stampa")}};
  // The number is the action code that Premi casts to Pulsante, not a position: code 4 stands
  // second from the left. Hence two containers, pulsanti_ to find a button by code and
  // ordineBarra_ to lay the bar out.
  for (const auto& [numero, caption] : voci) {
    auto* b = new QPushButton(caption, barra_);
    b->setObjectName(QStringLiteral("B%1").arg(numero));
    pulsanti_.insert(numero, b);
    ordineBarra_ << b;
    connect(b, &QPushButton::clicked, this, [this, numero = numero] { Premi(numero); });
  }
  // Runs after the last widget has been created, so that the whole tree is there to be styled;
  // without a skin the step is skipped.
  if (dm.skin()) dm.skin()->SettaGrafica(this, 0, true);
  resize(720, 520);
}

TWAnteprimaStampaMultipla_RK::~TWAnteprimaStampaMultipla_RK() = default;

// The bar has no layout of its own, so its buttons are placed by hand at every resize. The
// division drops the remainder: a bar 702 wide gives four buttons of 175 and leaves 2 pixels free
// on the right.
void TWAnteprimaStampaMultipla_RK::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  const int larghezza = barra_->width() / 4;
  for (int i = 0; i < ordineBarra_.size(); ++i)
    ordineBarra_[i]->setGeometry(i * larghezza, 0, larghezza, barra_->height() - 1);
}

void TWAnteprimaStampaMultipla_RK::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog can receive several show events, for instance when it is hidden and shown again. The
  // mark lets only the first one load the data, so later ones don't overwrite what the user has
  // chosen. It is set before Apri, so a show event arriving during the opening returns here too.
  if (property("aperta").toBool()) return;
  setProperty("aperta", true);
  regole_->Apri();
  {
    // Clearing and refilling a combo changes its current text and emits signals. They are blocked
    // so that the first printer of the list is not taken for a choice of the user.
    const QSignalBlocker b(stampanti_);
    stampanti_->clear();
    stampanti_->addItems(regole_->impostazioni().stampanti());
  }
  impostaData_->setChecked(regole_->ImpostaData);
  // Checking one radio is what clears the other, so both are set with opposite values: with
  // ImpostaData false it is this line that makes the selection.
  dataCreazione_->setChecked(!regole_->ImpostaData);
  data_->setDate(regole_->Data);
  legami_->Aggiorna();
  // Read after Apri and applied once. Esci is left out and so stays enabled.
  const AnteprimaStampaMultipla::Abilitazioni& a = regole_->abilitazioni();
  pulsanti_.value(AnteprimaStampaMultipla::EMail)->setEnabled(a.email);
  pulsanti_.value(AnteprimaStampaMultipla::Stampa)->setEnabled(a.stampa);
  pulsanti_.value(AnteprimaStampaMultipla::Inoltra)->setEnabled(a.inoltra);
}

// Can also be called from code, so it repeats the check a click would get: a number without a
// button, such as 1, or a disabled button does nothing.
void TWAnteprimaStampaMultipla_RK::Premi(int numero) {
  QPushButton* b = pulsante(numero);
  if (!b || !b->isEnabled()) return;
  // These two values have no binding, so they must reach the rules before Esegui reads them.
  regole_->ImpostaData = impostaData_->isChecked();
  regole_->Data = data_->date();
  // On false the dialog stays open with its choices intact.
  if (!regole_->Esegui(static_cast<AnteprimaStampaMultipla::Pulsante>(numero))) return;
  // The caller of a modal run sees Rejected for Esci and Accepted for the other actions.
  if (numero == AnteprimaStampaMultipla::Esci)
    reject();
  else
    accept();
}

}  // namespace orv
