#pragma once
// The job card: a new job or sub-job, or one shown and edited (customer and final customer
// with their addresses, notes, agreements, codes, site manager, state, counters and the
// to-do list), its lock, the change of customer, the pages added on demand and the new
// documents on the job. The rules are SchedaCommessa's, TodoCommessa's and
// CambiaIntestatarioCommessa's.
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "jobs/DatiCommesse.h"
#include "jobs/TodoCommessa.h"
#include "masterdata/ui/TFrameCondizioniParticolariCliente_RK.h"
#include "core/util/MessaggiScheda.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace orv {

class DataSet;
class MemTable;
class TDM_RK;

// The content of a page of the card (tags 4 to 8: document lists, totals),
// made by the subsystem that owns it on `pagina`. Until one registers, the page stays empty.
using FabbricaPaginaCommessa =
    std::function<QWidget*(TDM_RK& dm, int tag, const RigaCommessa& commessa, QWidget* pagina)>;
void RegistraPaginaCommessa(TDM_RK& dm, int tag, FabbricaPaginaCommessa fabbrica);

class TWCantiere_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TWCantiere_RK(TDM_RK& dm, QWidget* parent = nullptr);
  ~TWCantiere_RK() override;

  // The card named `nome` brought forward, or a new one made with these fields and shown.
  static TWCantiere_RK* Apri(TDM_RK& dm, const QString& nome, const QString& caption,
                             qint64 commessa, qint64 padre, qint64 committente, int periodo,
                             int anno);

  qint64 _idcommessa = 0, _idcommessapadre = 0, _idcommittente = 0;
  int _init_periodo = -1, _init_anno = -1;
  QStringList ListaDocMenu;

  // The first show's steps (FormShow); later shows do nothing more.
  void Carica();
  // "Salva" (true) or "Annulla"; false when the save was refused (the reason shown).
  bool BSalvaClick(bool salva);
  void BloccaSbloccaClick();
  bool Bloccata() const { return bloccata_; }
  bool InModifica() const { return modifica_; }
  void BContaInterventiClick();
  void Chiudilacommessasottocommessa1Click(bool chiudi);
  // Tag 1 "PRINCIPALE" … 9 "FILES ESTERNI": the page shown, made the first time; false when
  // refused (while editing, or the files of an unsaved job).
  bool SceltaPaginaClick(int tag);
  QWidget* Pagina(int tag) const { return pagine_.value(tag); }
  void Mandatino1Click(int indice);
  // Choosers of the customer's address row and the final customer.
  void SceltaIndirizzoCommittente();
  void SceltaClienteFinale();
  // Delivery terms (tags 0 to 2) and discount sheet (3): chosen, or emptied with `svuota`.
  void SceltaCondizioni(int tag, bool svuota);
  // The change of customer (1) or final customer (2).
  void Cambia1Click(int tipo);
  // The task menu for the row `riga` of the to-do list, as it opens.
  QMenu* PopTaskPopup(qint64 riga);
  void Voce1Click(qint64 riga, AzioneTask azione);
  void Voce3Click(qint64 riga);
  void VisualizzaTodo();

  RigaCommessa Riga() const { return riga_; }
  // The job record as the pages' document lists see it (ID, NOTE): a note posted on it is
  // saved at once by the card's own save, and shown.
  DataSet* DatasourceCommessa() const;
  QLineEdit* Campo(const QString& nome) const { return campi_.value(nome); }
  QPlainTextEdit* Note() const { return note_; }
  QPushButton* BSalva() const { return salva_; }
  QPushButton* BAnnulla() const { return annulla_; }
  QPushButton* BBlocca() const { return blocca_; }
  QLabel* Contatore(const QString& nome) const { return contatori_.value(nome); }
  QCheckBox* Sottocommesse() const { return sottocommesse_; }
  QGroupBox* Todo() const { return todo_; }
  QCheckBox* CasellaTask(qint64 riga) const;
  QTabWidget* RaccoglitorePagine() const { return pagineTab_; }
  QMenu* MenuPagine() const { return menuPagine_; }
  QMenu* MenuCambio(int tipo);
  // The special conditions' frame once its page was shown.
  TFrameCondizioniParticolariCliente_RK* FCondizioni() const { return condizioni_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Mostra();
  void Leggi();
  void ApplicaBlocco();
  // The data may be edited: the user's right and the lock (or an edit under way).
  bool Modificabile() const;
  void ImpostaModifica(bool modifica);
  void Cambiato(const QString& campo, const QVariant& valore);
  void ControllaSalva();
  bool Libera();
  // The row written by the card's save and reloaded; empty with the reason when refused.
  RigaCommessa SalvaRiga(const RigaCommessa& riga, QString& motivo) const;
  void AllineaDatasource();
  bool SalvaDaDatasource(DataSet& d);

  TDM_RK& dm_;
  RigaCommessa riga_;
  std::unique_ptr<MemTable> datasource_;
  bool caricata_ = false, bloccata_ = false, modifica_ = false, mostrando_ = false;
  QMap<QString, QLineEdit*> campi_;
  QMap<QString, QLabel*> contatori_;
  QMap<int, QWidget*> pagine_;
  QList<TaskDiCommessa> task_;
  QPlainTextEdit* note_ = nullptr;
  QDateEdit* aperta_ = nullptr;
  QComboBox* listino_ = nullptr;
  QComboBox* stato_ = nullptr;
  QCheckBox* flagOrdine_ = nullptr;
  QCheckBox* flagScheda_ = nullptr;
  QComboBox* periodo_ = nullptr;
  QComboBox* anno_ = nullptr;
  QCheckBox* sottocommesse_ = nullptr;
  QLabel* chiusura_ = nullptr;
  QGroupBox* todo_ = nullptr;
  QGroupBox* boxCommittente_ = nullptr;
  QGroupBox* boxCliente_ = nullptr;
  QPushButton* salva_ = nullptr;
  QPushButton* annulla_ = nullptr;
  QPushButton* blocca_ = nullptr;
  QTabWidget* pagineTab_ = nullptr;
  QMenu* menuPagine_ = nullptr;
  QMenu* menuDocumenti_ = nullptr;
  QMenu* menuTask_ = nullptr;
  QMenu* menuCambio_ = nullptr;
  QPointer<TFrameCondizioniParticolariCliente_RK> condizioni_;
};


}  // namespace orv
