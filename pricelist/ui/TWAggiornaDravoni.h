#pragma once
// TWAggiornaDravoni "Aggiornamento del listino": the wholesaler edition's brands, the registry
// refreshed at most once a day, with the date of the newest list on the server beside the one in
// the database; " Aggiorna" prepares the user's conditions once per opening and loads the ticked
// brands one after the other. The rules are the engine's (AggiornaGrossista.h).
#include <QDialog>
#include <QList>
#include <functional>

#include "pricelist/data/AggiornaGrossista.h"
#include "pricelist/ui/GrigliaAggiornamento.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orv {

class TDMPexoral;

class TWAggiornaDravoni : public QDialog {
  Q_OBJECT
 public:
  TWAggiornaDravoni(TDMPexoral& dm, std::function<void()> aggiornaElenco, QWidget* parent = nullptr);

  // The opening sequence: the registry (once a day), the list, the totals.
  void TTTTimer();
  void Aggiorna();
  void BInterrompiClick() { annulla_ = true; }
  void ContaTotali();
  // "Ricarica elenco": the whole opening again.
  void Refresh1Click();
  // "Stampa elenco": the grid through the library's print.
  void Stampaelenco1Click();

  AggiornaGrossista& Motore() { return *motore_; }
  GrigliaAggiornamento* Griglia() const { return griglia_; }
  QCheckBox* CBAttivati() const { return cbAttivati_; }
  QCheckBox* CBDaAggiornare() const { return cbDaAggiornare_; }
  QCheckBox* CBSigleMetel() const { return cbSigleMetel_; }
  QLineEdit* Filtro3() const { return filtro3_; }
  QPushButton* BAggiorna() const { return bAggiorna_; }
  QPushButton* BInterrompi() const { return bInterrompi_; }
  QLabel* LTotSel() const { return lTotSel_; }
  QLabel* Vuota() const { return vuota_; }
  int Tag() const { return tag_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  struct Riga {
    VoceAggiornamento voce;
    MarcaGrossista marca;
  };
  bool visibile(const Riga& r) const;
  void mostra();
  void preparaElenco();
  void chiudiPerSconti(int fase);

  TDMPexoral& dm_;
  std::unique_ptr<AggiornaGrossista> motore_;
  std::function<void()> aggiornaElenco_;
  QList<Riga> righe_;
  int tag_ = 0;  // 0 the user's filters, 3 a run (ticked and failed rows)
  bool annulla_ = false, aperta_ = false;
  GrigliaAggiornamento* griglia_ = nullptr;
  QCheckBox* cbAttivati_ = nullptr;
  QCheckBox* cbDaAggiornare_ = nullptr;
  QCheckBox* cbSigleMetel_ = nullptr;
  QLineEdit* filtro3_ = nullptr;
  QPushButton* bAggiorna_ = nullptr;
  QPushButton* bInterrompi_ = nullptr;
  QLabel* lTotSel_ = nullptr;
  QLabel* vuota_ = nullptr;
  QWidget* marchi_ = nullptr;
  QWidget* pSconti_ = nullptr;
  QLabel* lSconti_ = nullptr;
};

}  // namespace orv
