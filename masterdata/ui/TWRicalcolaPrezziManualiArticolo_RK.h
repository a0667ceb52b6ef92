#pragma once
// The options of the manual update of item costs and prices. "Conferma" stays disabled until
// the decimals, the items, the rounding, what to update and the price-policy link are chosen.
#include <QDialog>
#include <QStringList>

#include "masterdata/prices/AggiornamentoManuale.h"

class QButtonGroup;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace orv {

class TDM_RK;
class TDMSkin;

class TWRicalcolaPrezziManualiArticolo_RK : public QDialog {
  Q_OBJECT
 public:
  static constexpr char Caption[] = "Ricalcolo manuale dei prezzi";

  TWRicalcolaPrezziManualiArticolo_RK(const QStringList& quanti, int quantiPredefinito,
                                      TDMSkin* skin = nullptr, QWidget* parent = nullptr);
  SceltaRicalcoloManuale Scelta() const;

  QButtonGroup* NCifre = nullptr;
  QButtonGroup* Quanti = nullptr;
  QButtonGroup* TipoArrotondamento = nullptr;
  QButtonGroup* Cosa = nullptr;
  QButtonGroup* Politica = nullptr;
  QRadioButton* VariazionePercentuale = nullptr;
  QRadioButton* VariazioneAValore = nullptr;
  QDoubleSpinBox* Valore = nullptr;
  QPushButton* AdvGlowButton1 = nullptr;  // "Annulla"
  QPushButton* AdvGlowButton2 = nullptr;  // "Conferma"

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QGroupBox* gruppo(const QString& titolo, QButtonGroup*& pulsanti, const QStringList& voci,
                    int colonne);
  void aggiornaConferma();
  TDMSkin* skin_;
};

// The update on the main data module with this dialog as its window.
void RegistraAggiornamentoManuale(TDM_RK& dm);

}  // namespace orv
