#pragma once
// TWListiniDaAggiornare2: the outside party's lists of one kind (its special list, the small or
// the full yearly Metel package), grouped by group and initial, with the newest edition on the
// server beside the one in the database; " Aggiorna" loads the ticked lists one after the other
// and stops at the first failure. The rules are the engine's (AggiornaXQ5.h).
#include <QDialog>
#include <QList>
#include <functional>

#include "pricelist/data/AggiornaXQ5.h"
#include "pricelist/ui/GrigliaAggiornamento.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class TDMPexoral;

class TWListiniDaAggiornare2 : public QDialog {
  Q_OBJECT
 public:
  TWListiniDaAggiornare2(TDMPexoral& dm, int tipo, std::function<void()> aggiornaElenco, QWidget* parent = nullptr);

  // The opening: the catalogue downloaded and read.
  void FormShow();
  void BAggiornaClick();
  void BInterrompiClick() { annulla_ = true; }
  // A filter changed or a search made: the ticks and the progress cleared.
  void Filtro1Click();

  GrigliaAggiornamento* Griglia() const { return griglia_; }
  QCheckBox* CBAttivati() const { return cbAttivati_; }
  QCheckBox* CBDaAggiornare() const { return cbDaAggiornare_; }
  QLineEdit* Filtro3() const { return filtro3_; }
  QPushButton* BAggiorna() const { return bAggiorna_; }
  QPushButton* BInterrompi() const { return bInterrompi_; }
  QLabel* Totale() const { return totale_; }
  QLabel* Selezionati() const { return selezionati_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  struct Riga {
    VoceAggiornamento voce;
    ListinoXQ5 listino;
  };
  bool visibile(const Riga& r) const;
  void mostra();
  void conta();

  TDMPexoral& dm_;
  AggiornaXQ5 motore_;
  std::function<void()> aggiornaElenco_;
  QList<Riga> righe_;
  int tag_ = 0;  // 0 the user's filters, 2 a run (only the ticked rows)
  bool annulla_ = false, aperta_ = false;
  GrigliaAggiornamento* griglia_ = nullptr;
  QCheckBox* cbAttivati_ = nullptr;
  QCheckBox* cbDaAggiornare_ = nullptr;
  QLineEdit* filtro3_ = nullptr;
  QPushButton* bAggiorna_ = nullptr;
  QPushButton* bInterrompi_ = nullptr;
  QLabel* totale_ = nullptr;
  QLabel* selezionati_ = nullptr;
};

}  // namespace orv
