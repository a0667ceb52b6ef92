#include "finance/ui/TWDettScadenza_RK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "finance/pagamenti/InsePagRisc.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"

namespace orv {

TWDettScadenza_RK::TWDettScadenza_RK(TDM_RK& dm, QWidget* parent)
    : QWidget(parent, Qt::Window), dm_(dm), scheda_(dm) {
  setWindowTitle(QStringLiteral("WDettScadenza_RK"));
  auto* l = new QVBoxLayout(this);
  auto* pannello = new QGroupBox(QStringLiteral("DETTAGLIO SCADENZA SELEZIONATA"), this);
  auto* f = new QFormLayout(pannello);
  auto* tipo = new QHBoxLayout;
  attiva_ = new QCheckBox(QStringLiteral("ATT."), pannello);
  passiva_ = new QCheckBox(QStringLiteral("PASS."), pannello);
  tipo->addWidget(attiva_);
  tipo->addWidget(passiva_);
  f->addRow(QString(), tipo);
  riba_ = new QComboBox(pannello);
  riba_->setEditable(false);
  f->addRow(QStringLiteral("ATTESTATA SU RIBA"), riba_);
  fissata_ = new QCheckBox(QStringLiteral("SCADENZA FISSATA"), pannello);
  f->addRow(QString(), fissata_);
  modo_ = new QComboBox(pannello);
  modo_->addItems({QStringLiteral("cassa"), QStringLiteral("banca")});
  f->addRow(QStringLiteral("MODALITA'"), modo_);
  creazione_ = new QDateEdit(pannello);
  data_ = new QDateEdit(pannello);
  for (QDateEdit* d : {creazione_, data_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  f->addRow(QStringLiteral("DATA DI CREAZIONE"), creazione_);
  f->addRow(QStringLiteral("SCADENZA"), data_);
  for (int k = 0; k < 3; ++k) {
    desc_[k] = new QLineEdit(pannello);
    desc_[k]->setMaxLength(100);
    f->addRow(k == 0 ? QStringLiteral("DESCRIZIONE") : QString(), desc_[k]);
  }
  importo_ = new QLineEdit(pannello);
  ritenuta_ = new QLineEdit(pannello);
  f->addRow(QStringLiteral("IMPORTO"), importo_);
  f->addRow(QStringLiteral("RIT. ACC."), ritenuta_);
  ragsoc_ = new QLineEdit(pannello);
  f->addRow(QStringLiteral("CLIENTE"), ragsoc_);
  l->addWidget(pannello);
  salva_ = new QPushButton(QStringLiteral("Salva ed esci"), this);
  l->addWidget(salva_);
  connect(salva_, &QPushButton::clicked, this, [this] {
    if (SalvaEdEsci()) close();
  });
  auto tipoCliccato = [this](const QString& valore) {
    scheda_.CambiaTipo(valore);
    AdeguaCB();
  };
  connect(attiva_, &QCheckBox::clicked, this, [tipoCliccato] { tipoCliccato("A"); });
  connect(passiva_, &QCheckBox::clicked, this, [tipoCliccato] { tipoCliccato("P"); });
}

bool TWDettScadenza_RK::Mostra() {
  if (!scheda_.Mostra()) return false;
  attiva_->setEnabled(scheda_.Nuova());
  passiva_->setEnabled(scheda_.Nuova());
  Riempi();
  if (scheda_.Nuova()) desc_[0]->setFocus();
  return true;
}

void TWDettScadenza_RK::AdeguaCB() {
  const QString tipo = scheda_.TScad.Value("TIPOSCAD").toString();
  const QSignalBlocker a(attiva_), p(passiva_);
  attiva_->setChecked(tipo == QLatin1String("A"));
  passiva_->setChecked(tipo == QLatin1String("P"));
}

void TWDettScadenza_RK::Riempi() {
  const MemTable& t = scheda_.TScad;
  AdeguaCB();
  riba_->clear();
  riba_->addItems(scheda_.ListaRiba());
  const QString riba = t.Value("PAGCONRIBA").toString();
  if (riba_->findText(riba) < 0) riba_->addItem(riba);
  riba_->setCurrentText(riba);
  fissata_->setChecked(t.Value("FISSATA").toString() == QLatin1String("S"));
  modo_->setCurrentText(t.Value("MODOPAG").toString());
  creazione_->setDate(t.Value("DATACREAZIONE").toDate());
  data_->setDate(t.Value("DATA").toDate());
  for (int k = 0; k < 3; ++k) desc_[k]->setText(t.Value(QStringLiteral("DESC%1").arg(k + 1)).toString());
  importo_->setText(formatoNumero(t.Value("IMPORTO").toDouble(), 2));
  ritenuta_->setText(formatoNumero(t.Value("RITENUTA").toDouble(), 2));
  ragsoc_->setText(t.Value("RAGSOC").toString());
}

bool TWDettScadenza_RK::SalvaEdEsci() {
  MemTable& t = scheda_.TScad;
  const std::optional<double> importo = leggiNumero(InsePagRisc::FiltraImporto(importo_->text().trimmed()));
  const std::optional<double> ritenuta =
      leggiNumero(InsePagRisc::FiltraImporto(ritenuta_->text().trimmed()));
  if (!importo || !ritenuta) {
    dm_.interazione().Messaggio(QStringLiteral("Importo non valido."), TMErrore,
                                QStringLiteral("Ok"));
    return false;
  }
  if (t.State() == StatoDataSet::Consultazione) t.Edit();
  t.SetValue("PAGCONRIBA", riba_->currentText());
  t.SetValue("FISSATA", fissata_->isChecked() ? "S" : "N");
  t.SetValue("MODOPAG", modo_->currentText());
  t.SetValue("DATACREAZIONE", creazione_->date());
  t.SetValue("DATA", data_->date());
  for (int k = 0; k < 3; ++k) t.SetValue(QStringLiteral("DESC%1").arg(k + 1), desc_[k]->text());
  t.SetValue("IMPORTO", *importo);
  t.SetValue("RITENUTA", *ritenuta);
  t.SetValue("RAGSOC", ragsoc_->text());
  return scheda_.Salva();
}

}  // namespace orv
