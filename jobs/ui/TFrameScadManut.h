#pragma once
// The visit schedule: on top the deadlines still to schedule ("DA PROGRAMMARE"), below the
// planner of the technicians' appointments with the technicians beside it. A row dropped on a
// free cell becomes an appointment of that technician at that time. The rules are
// PlannerManutenzioni's; the recomputation is the data module's.
#include <QVariant>
#include <QWidget>
#include <memory>

#include "jobs/PlannerManutenzioni.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QWidget;

namespace orv {

class DataSetModel;
class GrigliaOrv;
class MemTable;
class PlannerOrv;
class TDM_RK;
struct CellaPlanner;

class TFrameScadManut : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameScadManut(TDM_RK& dm, QWidget* parent = nullptr);
  ~TFrameScadManut() override;

  // [filter kind, id, label text].
  void InitFrameScadManut(const QVariant& parametri);

  void BQueryClick();   // the list
  void BQuery2Click();  // the planner
  void BQuery3Click();  // the technicians
  void BCalcolaScadenzeManutenzioneClick();
  void BVisualizzazioneClick();
  int ContaRisorseSelezionate();
  void FillPlanner();
  QString FromEventoToListaScadManut() const;
  // The list's current row dropped on the planner's cell.
  void DBPDragDropCell(const CellaPlanner& cella, bool occupata, const QMimeData* dati);
  // What a drag of the list's current row carries.
  std::unique_ptr<QMimeData> DatiTrascinamento() const;
  // List popup, appointment popup.
  void VisualizzaDettagli();
  void NuovoTicket();
  void CancellaClick();
  void VisualizzaScheda();
  void EliminaERiprogramma();
  void Precedente();
  void Successivo();

  MemTable& Lista() { return *todo_; }
  MemTable& Risorse() { return *risorse_; }
  GrigliaOrv* Griglia() const { return griglia_; }
  PlannerOrv* Planner() const { return planner_; }
  QTableWidget* Tecnici() const { return tecnici_; }
  QWidget* PannelloTecnici() const { return pannelloTecnici_; }
  QLineEdit* Cerca() const { return cerca_; }
  QSpinBox* NGiorni() const { return giorni_; }
  QDateEdit* Partenza() const { return partenza_; }
  QCheckBox* Filtro() const { return filtro_; }
  QMenu* MenuLista() const { return menuLista_; }
  QMenu* MenuAppuntamento() const { return menuPlanner_; }
  QComboBox* Periodo() const { return periodo_; }
  QComboBox* Anno() const { return anno_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void RiempiTecnici();
  void TecnicoCambiato(int riga, int colonna);
  void ApriMenuTecnici(const QPoint& p);
  void SelezionaRigaLista(int riga);
  void Errore(const QString& testo);
  template <class F>
  bool Prova(F&& f);
  QString FileImpostazioni() const;

  TDM_RK& dm_;
  PlannerManutenzioni regole_;
  std::unique_ptr<MemTable> todo_, risorse_;
  ContestoScadenze contesto_;
  QString testoContesto_;
  bool _sto_inizializzando = false;
  bool riempiendoTecnici_ = false;

  QCheckBox* filtro_ = nullptr;
  QCheckBox* accorpa_ = nullptr;
  QCheckBox* separa_ = nullptr;
  QCheckBox* gestite_ = nullptr;
  QComboBox* periodo_ = nullptr;
  QComboBox* anno_ = nullptr;
  QComboBox* intervallo_ = nullptr;
  QLineEdit* cerca_ = nullptr;
  QPushButton* calcola_ = nullptr;
  QDateEdit* partenza_ = nullptr;
  QSpinBox* giorni_ = nullptr;
  QSpinBox* zoom_ = nullptr;
  GrigliaOrv* griglia_ = nullptr;
  DataSetModel* modello_ = nullptr;
  PlannerOrv* planner_ = nullptr;
  QTableWidget* tecnici_ = nullptr;
  QWidget* pannelloTecnici_ = nullptr;
  QMenu* menuLista_ = nullptr;
  QMenu* menuPlanner_ = nullptr;
  QPoint inizioTrascina_;
};

// The list's drag kind.
inline constexpr char FormatoDaProgrammare[] = "application/x-orvilant-da-programmare";

// Registers host code 180 and the visit card's opener.
void RegistraFinestreManutenzioni(TDM_RK& dm);

}  // namespace orv
