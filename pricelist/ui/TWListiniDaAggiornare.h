#pragma once
// TWListiniDaAggiornare "Seleziona listini da aggiornare": the Metel brands on two pages,
// "ATTIVATI" (followed) and "DA ATTIVARE", grouped by the initial of their name, with the
// to-update filter, the search, the totals and the selection commands; " Aggiorna" follows the
// ticked brands of the second page and downloads the ticked brands' lists one after the other,
// each row showing its progress and outcome. The rules are the engine's (AggiornaMetel.h).
#include <QDate>
#include <QDialog>
#include <QList>
#include <functional>

#include "pricelist/ui/GrigliaAggiornamento.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orv {

class TDMPexoral;

class TWListiniDaAggiornare : public QDialog {
  Q_OBJECT
 public:
  // `aggiornaElenco`: the opening frame's list reloaded when a run ends (its M_AggiornaElencoClick).
  TWListiniDaAggiornare(TDMPexoral& dm, std::function<void()> aggiornaElenco, QWidget* parent = nullptr);

  // The opening: the brands refreshed from the server and read into the two pages.
  void TTTTimer();
  void BAggiornaClick();
  void BInterrompiClick() { annulla_ = true; }
  // Filters and totals again.
  void Filtro1Click();

  QTabWidget* Pagine() const { return pagine_; }
  GrigliaAggiornamento* GrigliaAttivati() const { return grigliaA_; }
  GrigliaAggiornamento* GrigliaDaAttivare() const { return grigliaNA_; }
  QCheckBox* CBDaAggiornare() const { return cbDaAggiornare_; }
  QLineEdit* Filtro3() const { return filtro3_; }
  QPushButton* BAggiorna() const { return bAggiorna_; }
  QPushButton* BInterrompi() const { return bInterrompi_; }
  QLabel* Stato() const { return stato_; }
  // 0 the user's filters, 1 only the ticked rows (a run, or its failure shown).
  int TagAttivati() const { return tagA_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  struct Marca {
    VoceAggiornamento voce;
    QString ragsoc, siglaAzienda;
    QDate ultAgg, dataUltDwl;
  };
  void leggiMarche();
  bool visibile(const Marca& m, int tag) const;
  void mostra();
  void conta();
  QList<VoceAggiornamento*> mostrate(QList<Marca>& marche, int tag);

  TDMPexoral& dm_;
  std::function<void()> aggiornaElenco_;
  QList<Marca> attivati_, daAttivare_;
  int tagA_ = 0;
  bool annulla_ = false;
  bool aperta_ = false;
  QTabWidget* pagine_ = nullptr;
  GrigliaAggiornamento* grigliaA_ = nullptr;
  GrigliaAggiornamento* grigliaNA_ = nullptr;
  QCheckBox* cbDaAggiornare_ = nullptr;
  QLineEdit* filtro3_ = nullptr;
  QPushButton* bAggiorna_ = nullptr;
  QPushButton* bInterrompi_ = nullptr;
  QLabel* stato_ = nullptr;
};

}  // namespace orv
