/*
 * Builds a modal tree of goods groups and writes the chosen node's code into a dataset field. The
 * caller sets D and Campo before a button is pressed; Scrivi then puts the record in edit if
 * needed and closes. Nothing is posted here, so the change stays pending in the dataset.
 */
#include "masterdata/ui/TWAlberoGruppi_RK.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "masterdata/ui/TFrameAlberoArticoli_RK.h"
#include "platform/dataset/DataSet.h"

namespace orv {

TWAlberoGruppi_RK::TWAlberoGruppi_RK(TDM_RK& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setWindowTitle(QString::fromUtf8(Caption));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(420, 520);
  auto* lay = new QVBoxLayout(this);
  auto* pulsanti = new QHBoxLayout;
  chiudi_ = new QPushButton(QStringLiteral("Chiudi"), this);
  salva_ = new QPushButton(QStringLiteral("Assegna gruppo"), this);
  azzera_ = new QPushButton(QStringLiteral("Azzera gruppo"), this);
  for (QPushButton* b : {salva_, azzera_, chiudi_}) pulsanti->addWidget(b);
  lay->addLayout(pulsanti);
  connect(chiudi_, &QPushButton::clicked, this, [this] { done(1); });
  connect(salva_, &QPushButton::clicked, this, [this] { Scrivi(false); });
  connect(azzera_, &QPushButton::clicked, this, [this] { Scrivi(true); });
}

void TWAlberoGruppi_RK::showEvent(QShowEvent* e) {
  // The tree is built at the first show, so Frame() is null until then; later shows keep the same
  // tree and selection.
  if (!frame_) {
    frame_ = new TFrameAlberoArticoli_RK(dm_, this);
    frame_->setObjectName(QStringLiteral("FRAME_GRUPPI_0"));
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, frame_, 1);
    frame_->InitAlbero(0);
  }
  QDialog::showEvent(e);
}

void TWAlberoGruppi_RK::Scrivi(bool azzera) {
  const auto* n = frame_ ? frame_->Selezionato() : nullptr;
  // Without a selected node, a dataset and a field name nothing is written, yet the window still
  // closes with 1.
  if (n && D && !Campo.isEmpty()) {
    if (D->State() != StatoDataSet::Modifica && D->State() != StatoDataSet::Inserimento) D->Edit();
    D->SetValue(Campo, azzera ? QString() : TFrameAlberoArticoli_RK::CodiceCompleto(n));
  }
  done(1);
}

}  // namespace orv
