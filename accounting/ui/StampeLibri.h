#pragma once
// The windows of the official books and the ledger prints: the VAT interval windows, the
// clearing dialogs of the books' marks, and the main menu's handlers that run the engines of
// accounting/books/vat and accounting/books/accounts into a preview.
#include <QDialog>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace orv {
class MemTable;
}

namespace orv::contabilita {

class RifiutoStampa;
class TDM;
class TFLudrafin;
class TWAnte;

// A new preview with its print settings confirmed; nullptr when the user cancelled (the preview
// is then freed). `p5`: the last page of the previous print (-1: the settings' own); `saldi`:
// the option "Stampa saldi mastrini" shown.
TWAnte* ApriAnteprima(TDM& dm, const QString& cartellaImpostazioni, QWidget* padre, int p5 = -1,
                      bool saldi = false);
// The page number a book's next final print starts at, from its settings key (not a number: 0).
int PaginaBollato(const TDM& dm, const QString& chiave);
class StampaTesto;
// Runs an engine into the preview, the hourglass showing. A refusal, a database failure or a
// false answer frees the preview, the first two said; true when the preview holds the print.
bool CompilaAnteprima(TWAnte* anteprima, const std::function<bool(StampaTesto&)>& lavoro);
// CompilaAnteprima, then the preview shown with that caption.
void MostraInAnteprima(TWAnte* anteprima, const QString& titolo, const std::function<bool(StampaTesto&)>& lavoro);
// A print's refusal, unless the user was already told.
void MostraRifiuto(const RifiutoStampa& e);

// The card prints' memory tables, owned by the preview and handed to its Excel export.
struct TabelleSchede {
  MemTable* stampa;
  MemTable* master;
};
TabelleSchede TabelleDi(TWAnte& anteprima, bool master = true);

// "Scelta intervallo" of the VAT registers.
class TFIntIVA : public QDialog {
  Q_OBJECT
 public:
  TFIntIVA(TDM& dm, QString cartellaImpostazioni, QWidget* parent = nullptr);

  double Credito = 0;
  int UltimaPaginaBollato = 0;
  TWAnte* WAnte = nullptr;  // made by OK; the caller takes it

  QRadioButton *Trimestrale, *Mensile;
  QComboBox* ComboBox1;
  QCheckBox* Liquidazione;
  QLineEdit* RxCredito;
  QPushButton *RxSpeedButton1, *OK, *Annulla;

  bool mensile() const;
  // "OK": the credit, the preview and its print settings; accepted only when they are confirmed.
  void OKClick();
  void RxSpeedButton1Click();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void riempi(bool trimestri);
  TDM& dm_;
  QString cartellaImpostazioni_;
};

// "Scelta intervallo" of the quarterly settlement communication: the four quarters, the credit
// always editable, no print settings.
class TFIntLiqPerIVA : public QDialog {
  Q_OBJECT
 public:
  explicit TFIntLiqPerIVA(TDM& dm, QWidget* parent = nullptr);

  double Credito = 0;
  QRadioButton *Trimestrale, *Mensile;
  QComboBox* ComboBox1;
  QLineEdit* RxCredito;
  QPushButton *RxSpeedButton1, *OK, *Annulla;

  void RxSpeedButton1Click();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TDM& dm_;
};

// "Eliminazione bollato registri IVA" and "Eliminazione bollato GIORNALE".
class TADeleteBollato : public QDialog {
  Q_OBJECT
 public:
  QLineEdit *DateEdit1, *DateEdit2;
  QSpinBox* RxSpinEdit1;
  QCheckBox* cxCheckBox1 = nullptr;  // "Cancellazione dei protocolli", registers only
  QPushButton *OK, *Annulla;
  // The rows the last OK changed (nullopt: nothing was done).
  std::optional<int> Cancellate;

  void OKClick();

 protected:
  TADeleteBollato(TDM& dm, bool iva, QWidget* parent);

 private:
  TDM& dm_;
  bool iva_;
};

class TADeleteBollatoIVA : public TADeleteBollato {
  Q_OBJECT
 public:
  explicit TADeleteBollatoIVA(TDM& dm, QWidget* parent = nullptr) : TADeleteBollato(dm, true, parent) {}
};
class TADeleteBollatoGiornale : public TADeleteBollato {
  Q_OBJECT
 public:
  explicit TADeleteBollatoGiornale(TDM& dm, QWidget* parent = nullptr) : TADeleteBollato(dm, false, parent) {}
};

// The VAT registers' entries, "Resoconto annuale", the hidden "Liquidazione periodica IVA", the
// journal book, the clearing of marks, the ledger runs and the navigator's journal preview.
void RegistraStampeLibri(TFLudrafin& f);

}  // namespace orv::contabilita
