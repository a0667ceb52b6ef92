#pragma once
// The maintenance contract card: its fields (a template card hides the customer's), the red
// outline of a missing code or end date, "Salva", "Annulla", the lock, "Button1" and the pages
// made when first shown (plants, files, calendar, history). The rules are SchedaContratto's.
#include <QMap>
#include <QWidget>

#include "jobs/Contratti.h"
#include "jobs/ui/BarraScheda.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace orv {

class TDM_RK;

class TWContratto : public QWidget {
  Q_OBJECT
 public:
  TWContratto(TDM_RK& dm, const IngressiContratto& ingressi, QWidget* parent = nullptr);

  // The card of that name, brought forward when it is open, else made and shown.
  static TWContratto* Apri(TDM_RK& dm, const CartaContratto& carta);
  // The contract list's host codes 150-152.
  static void Registra(TDM_RK& dm);

  bool BSalvaClick();
  void BAnnullaClick();
  void BloccaSbloccaClick();
  void Button1Click();
  bool MostraPagina(int codice);

  bool InModifica() const { return modifica_; }
  bool Bloccata() const { return bloccata_; }
  const RecordContratto& Record() const { return r_; }
  const EsitoContratto& UltimoEsito() const { return esito_; }
  QLineEdit* Campo(const QString& nome) const { return testi_.value(nome); }
  // A date editor at its minimum shows nothing and stands for no date.
  QDateEdit* Data(const QString& nome) const { return date_.value(nome); }
  QCheckBox* Flag(const QString& nome) const { return flag_.value(nome); }
  QComboBox* Destinazione() const { return destinazione_; }
  QDoubleSpinBox* Numero(const QString& nome) const { return numeri_.value(nome); }
  QPushButton* Salva() const { return barra_.salva; }
  QPushButton* Blocca() const { return barra_.blocca; }
  QPushButton* Genera() const { return genera_; }
  QWidget* AreaCliente() const { return areaCliente_; }
  QMenu* MenuPagine() const { return barra_.menuPagine; }
  QWidget* Pagina(int codice) const { return create_.value(codice); }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Riempi();
  void Leggi();
  void Modificato();
  void AggiornaBarra();
  void Esegui(const std::function<void()>& lavoro);

  TDM_RK& dm_;
  SchedaContratto scheda_;
  RecordContratto r_;
  EsitoContratto esito_;
  bool bloccata_ = false, modifica_ = false, caricando_ = false;
  QMap<QString, QLineEdit*> testi_;
  QMap<QString, QDateEdit*> date_;
  QMap<QString, QDoubleSpinBox*> numeri_;
  QMap<QString, QCheckBox*> flag_;
  QComboBox *stato_ = nullptr, *rinnovo_ = nullptr, *pagamento_ = nullptr,
            *frequenza_ = nullptr, *destinazione_ = nullptr;
  QLabel* cliente_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QPushButton* genera_ = nullptr;
  QWidget* areaCliente_ = nullptr;
  BarraScheda barra_;
  QMap<int, QWidget*> create_;
};

}  // namespace orv
