#pragma once
// The one small dialog that asks the user for a single value: a date, a number, a text, one
// entry of a list, a document type, a rounding rule, a job state and the other kinds below.
// A new dialog is made for each question; the answer is computed whenever it closes (also by
// "Annulla"), and the caller looks at the modal result (1 confirmed, 2 cancelled).
#include <QDialog>
#include <QIcon>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QWidget;

namespace orv {

class TWDialogs_RK : public QDialog {
  Q_OBJECT
 public:
  enum Tipi {
    Arrotonda = 1, Albero = 2, UMQta = 3, TipoDocumento = 4, Data = 5, Numero = 6, Testo = 7,
    Lista = 8, Opzioni = 9, FileCartella = 10, SincroListini = 11, ListaModificabile = 12,
    TestoLibero = 13, FileSpuntati = 14, StatoCommessa = 15, OreMinuti = 16
  };

  explicit TWDialogs_RK(QWidget* parent = nullptr);
  ~TWDialogs_RK() override;

  void SetCaption(const QString& caption);
  void SetTipo(int tipo);
  int Esegui();

  int Tipo = 0;
  bool IsModale = true;
  QVariant risultato;
  QVariant lista_input;
  QVariant valori_input;
  QVariant valore_default;
  std::optional<QStringList> ValoriParticolari;
  QSqlDatabase Connessione;

  // Discount sheets offered by the price-list library (kind 11), as its ";" list.
  std::function<QString()> elencoSchedeSconto;
  // Pictures of the symbol pickers (kinds 2 and 15).
  std::function<QIcon(int)> icona;
  // Picture indexes offered by the job-state picker (kind 15).
  QList<int> iconeStatiCommessa;

  QPushButton* BAnnulla() const { return bAnnulla_; }
  QPushButton* BConferma() const { return bConferma_; }
  QWidget* pagina() const;  // the page of the kind, named as its component

  // Tree entry editor (kind 2): the caller sets and reads these.
  QLabel *L1 = nullptr, *L2 = nullptr, *L3 = nullptr, *L4 = nullptr;
  QLineEdit *E1 = nullptr, *E2 = nullptr, *E3 = nullptr, *E5 = nullptr;
  QComboBox* E4 = nullptr;
  QGroupBox* GBGruppo = nullptr;
  QPushButton* B5 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  struct Pagine;
  void costruisciPagina(int tipo);
  // The page of each kind, built into `pg`.
  void paginaArrotonda(QWidget* pg);
  void paginaAlbero(QWidget* pg);
  void paginaUMQta(QWidget* pg);
  void paginaTipoDocumento(QWidget* pg);
  void paginaData(QWidget* pg);
  void paginaNumero(QWidget* pg);
  void paginaTesto(QWidget* pg);
  void paginaLista(QWidget* pg);
  void paginaOpzioni(QWidget* pg);
  void paginaFile(QWidget* pg);
  void paginaSincroListini(QWidget* pg);
  void paginaListaModificabile(QWidget* pg);
  void paginaTestoLibero(QWidget* pg);
  void paginaStatoCommessa(QWidget* pg);
  void paginaOreMinuti(QWidget* pg);
  QVariant calcolaRisultato() const;
  void aggiornaConfermaStato();

  std::unique_ptr<Pagine> p_;
  QWidget* pannello_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QPushButton* bAnnulla_ = nullptr;
  QPushButton* bConferma_ = nullptr;
};

}  // namespace orv
