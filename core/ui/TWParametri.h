#pragma once
// "Parametri di configurazione": the company's parameters (PARAMETRI), the general options of
// CFGDB.txt, the outgoing mail, the four database connections and the look. The rules are in
// ParametriFunzionamento and ParametriAzienda; this window binds them to its controls.
#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>
#include <tuple>

#include "core/amministrazione/ParametriConfigurazione.h"
#include "platform/dataset/DataSet.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace orv {

class TDM_RK;
class TFConfigDB;
struct GruppoPagina;

class TWParametri : public QDialog {
  Q_OBJECT
 public:
  enum Pagina { Azienda = 0, Funzionamento = 1, Posta = 2, Archivi = 3, Aspetto = 4 };

  explicit TWParametri(TDM_RK& dm, QWidget* parent = nullptr);
  ~TWParametri() override;

  void CaricaFileIniDiConfigurazione();
  void SalvaFileIniDiConfigurazione();
  // The skin of that index, written and applied to every open window.
  void ScegliSkin(int indice);
  bool Salva();
  void Annulla();

  QTabWidget* pagine() const { return pagine_; }
  QWidget* controllo(const QString& nome) const { return controlli_.value(nome); }
  QButtonGroup* GruppoStile() const { return gruppoStile_; }
  QPushButton* BSalva() const { return bSalva_; }
  QPushButton* BAnnulla() const { return bAnnulla_; }
  ParametriFunzionamento& funzionamento() { return funzionamento_; }
  ParametriAzienda& azienda() { return *azienda_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void creaPaginaAzienda(QWidget* pagina, const QList<GruppoPagina>& gruppi);
  void paginaCambiata(int nuova);
  void aggiornaPulsanti();
  void caricaCampi();
  TipoDato tipoParametro(const QString& campo);

  TDM_RK& dm_;
  ParametriFunzionamento funzionamento_;
  std::unique_ptr<ParametriAzienda> azienda_;
  QTabWidget* pagine_ = nullptr;
  QHash<QString, QWidget*> controlli_;
  // The company page's boxes typed into PARAMETRI fields, checked against their types on saving.
  // Field, caption of its row, box.
  QList<std::tuple<QString, QString, QLineEdit*>> digitati_;
  // Per field of PARAMETRI, how its control shows the stored value.
  QHash<QString, std::function<void(const QVariant&)>> caricatori_;
  QComboBox* regimeFiscale_ = nullptr;
  QLineEdit* pwdPosta_ = nullptr;
  QLineEdit* pwdFPA_ = nullptr;
  QPlainTextEdit* memoAssociazioni_ = nullptr;
  QButtonGroup* gruppoStile_ = nullptr;
  QPushButton* bSalva_ = nullptr;
  QPushButton* bAnnulla_ = nullptr;
  QList<TFConfigDB*> connessioni_;
  int paginaCorrente_ = 0;
  bool caricando_ = false;
};

}  // namespace orv
