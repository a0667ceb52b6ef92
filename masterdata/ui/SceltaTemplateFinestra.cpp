/*
 * Connects the print services to the template dialog: the registered service forwards its calls to
 * the free print functions, and FinestrinaDiStampa also hands them a chooser that runs the dialog.
 */
#include "masterdata/ui/SceltaTemplateFinestra.h"

#include <QApplication>
#include <QComboBox>

#include "core/datamodule/TDM_RK.h"

#include "core/ui/TWPreStampe_RK.h"

namespace orv {

int SceltaTemplateFinestra::Mostra(const RichiestaSceltaTemplate& r, QString& fileTemplate) {
  TWPreStampe_RK finestra(dm_, r.DTesta, r.DDettaglio, r.tipo, r.template_, r.caption, parent_);
  const int esito = finestra.exec();
  // The name is filled in whatever the outcome, so the caller must look at the returned result
  // before using it. Without the combo box it is empty.
  fileTemplate = finestra.FE2 ? finestra.FE2->currentText().trimmed() : QString();
  return esito;
}

namespace {

class StampeComponenti : public IStampeComponenti {
 public:
  explicit StampeComponenti(TDM_RK& dm) : dm_(dm) {}
  bool StampaComponenti(const QAbstractItemModel& C, const QString& NomeTemplate,
                        const QString& Titolo, int tipo) override {
    // The orv:: prefix is needed because the method's own name hides the free function.
    return orv::StampaComponenti(dm_, C, NomeTemplate, Titolo, tipo);
  }
  int FinestrinaDiStampa(const DataSet* DTesta, const DataSet* DDettaglio,
                         const QString& WinCaption, const QString& NomeTemplate,
                         const QString& NomeTabella, const QString& Tipo) override {
    // The dialog's parent is whichever window is active at the time of the call.
    SceltaTemplateFinestra scelta(dm_, QApplication::activeWindow());
    return orv::FinestrinaDiStampa(dm_, scelta, DTesta, DDettaglio, WinCaption, NomeTemplate,
                                   NomeTabella, Tipo);
  }

 private:
  TDM_RK& dm_;
};

}  // namespace

void RegistraStampeComponenti(TDM_RK& dm) {
  dm.registra<IStampeComponenti>(std::make_unique<StampeComponenti>(dm));
}

}  // namespace orv
