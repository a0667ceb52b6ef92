#pragma once
// The plant card: the item's fields, its characteristics with the value popup, the duration
// popup, the cover picture (one dropped image file), the lock and the pages made when first
// shown (tree, operations, files, calendar, history). The rules are SchedaImpianto's.
#include <QMap>
#include <QWidget>

#include "jobs/SchedaImpianto.h"
#include "jobs/ui/BarraScheda.h"

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace orv {

class TDM_RK;

class TWImpianto : public QWidget {
  Q_OBJECT
 public:
  TWImpianto(TDM_RK& dm, const IngressiImpianto& ingressi, QWidget* parent = nullptr);

  // The card of that name, brought forward when it is open, else made and shown.
  static TWImpianto* Apri(TDM_RK& dm, const QString& nome, const QString& titolo,
                          const IngressiImpianto& ingressi);

  bool BSalvaClick();
  void BAnnullaClick();
  void BloccaSbloccaClick();
  bool Bloccata() const { return bloccata_; }
  bool InModifica() const { return modifica_; }
  // The duration popup's "Imposta" with those hours and minutes.
  void ImpostaDurata(int ore, int minuti);
  // The value popup of characteristic `riga`, confirmed with these values.
  void ImpostaValore(int riga, const QString& tipo, const QString& testo, const QString& um,
                     double da, double a);
  void AggiungiCaratteristica(const QString& descrizione);
  void CancellaCaratteristica(int riga);
  bool AssegnaCopertina(const QStringList& file);
  // Page 1-6 of the page menu; false when it cannot be shown now.
  bool MostraPagina(int codice);

  const RecordImpianto& Record() const { return r_; }
  const QVector<Caratteristica>& Caratteristiche() const { return car_; }
  QLineEdit* Campo(const QString& nome) const { return campi_.value(nome); }
  QComboBox* Settore() const { return settore_; }
  QComboBox* Tipo() const { return tipo_; }
  QComboBox* Frequenza() const { return frequenza_; }
  QComboBox* Destinazione() const { return destinazione_; }
  QLineEdit* Durata() const { return durata_; }
  QPlainTextEdit* Note() const { return note_; }
  QLabel* Copertina() const { return copertina_; }
  QTableWidget* Griglia() const { return griglia_; }
  QPushButton* Salva() const { return barra_.salva; }
  QPushButton* Annulla() const { return barra_.annulla; }
  QPushButton* Blocca() const { return barra_.blocca; }
  QMenu* MenuPagine() const { return barra_.menuPagine; }
  QStackedWidget* Pagine() const { return barra_.pagine; }
  QWidget* Pagina(int codice) const { return create_.value(codice); }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void FormShow();
  void Riempi();
  void RiempiCaratteristiche();
  void Modificato();
  void AggiornaBarra();
  void CaricaCopertina();
  void ApriPopupValore(int riga);
  void Esegui(const std::function<void()>& lavoro);

  TDM_RK& dm_;
  SchedaImpianto scheda_;
  RecordImpianto r_;
  QVector<Caratteristica> car_;
  QStringList suggerimenti_;  // the "Caratteristica" combo's entries
  bool bloccata_ = false, modifica_ = false, caricando_ = false;
  QMap<QString, QLineEdit*> campi_;
  QComboBox *settore_ = nullptr, *tipo_ = nullptr, *frequenza_ = nullptr, *um_ = nullptr,
            *destinazione_ = nullptr;
  QLineEdit* durata_ = nullptr;
  QToolButton* durataPopup_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QLabel *cliente_ = nullptr, *livello_ = nullptr, *id_ = nullptr, *copertina_ = nullptr;
  QTableWidget* griglia_ = nullptr;
  QWidget* navigatore_ = nullptr;
  QWidget* areaCliente_ = nullptr;
  QFormLayout* form_ = nullptr;
  BarraScheda barra_;
  QMap<int, QWidget*> create_;
};

}  // namespace orv
