#pragma once
// The operations of a plant: the list (with the plants below it on request), the detail panel
// with the duration popup, the menu that adds, edits and deletes, the drag of rows to another
// plant's frame and the attachments of the current operation. The rules are
// OperazioniImpianto's.
#include <QTableWidget>
#include <QVariantList>
#include <QWidget>
#include <memory>

#include "jobs/OperazioniImpianto.h"
#include "jobs/ui/SupportoFinestre.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace orv {

class TDM_RK;
class TFrameDocSuDB;
class TFrameOperazioni;

using GrigliaOperazioni = VistaTrascinabile<QTableWidget>;

class TFrameOperazioni : public QWidget, public TrascinamentiFrame {
  Q_OBJECT
 public:
  explicit TFrameOperazioni(TDM_RK& dm, QWidget* parent = nullptr);
  ~TFrameOperazioni() override;

  // Plant, head plant, "S" to load at once, template, CHIAVE_IA, default frequency.
  void InitFrameoperazioni(const QVariantList& parametri);
  void BQueryClick();

  void Aggiungioperazione1Click();
  void Modifica1Click();
  void Elimina1Click();
  bool Salva();
  void AnnullaModifica();
  void ImpostaDurata(int ore, int minuti);
  // The drag text of the marked rows, else of the current one.
  QString TestoTrascinamento() const;
  bool AccettaDrop(const QString& testo);
  void IniziaTrascinamento(QAbstractItemView& vista) override;
  bool AccettaSopra(const QMimeData& dati) const override;
  bool Rilascia(const QMimeData& dati, const QPoint& punto) override;
  void AllocaDocumentazioneEsterna();

  bool InModifica() const { return modifica_; }
  const QVector<RigaOperazione>& Righe() const { return righe_; }
  GrigliaOperazioni* Griglia() const { return griglia_; }
  QCheckBox* Figli() const { return figli_; }
  QLabel* BoxRaggruppamento() const { return raggruppamento_; }
  QMenu* Menu() const { return menu_; }
  QLineEdit* Numero() const { return numero_; }
  QLineEdit* Descrizione() const { return descrizione_; }
  QLineEdit* Durata() const { return durata_; }
  QTabWidget* Pagine() const { return pagine_; }
  TFrameDocSuDB* Documenti() const { return documenti_; }

 private:
  void Mostra();
  void MostraDettaglio();
  // The row of righe_ shown on a grid row (-1 on a group row) and back.
  int Indice(int rigaGriglia) const;
  int RigaGriglia(int indice) const;
  void Esegui(const std::function<void()>& lavoro);

  TDM_RK& dm_;
  std::unique_ptr<OperazioniImpianto> operazioni_;
  QVector<RigaOperazione> righe_;
  QVector<int> indici_;  // per grid row
  RigaOperazione inModifica_;
  bool modifica_ = false;
  GrigliaOperazioni* griglia_ = nullptr;
  QCheckBox* figli_ = nullptr;
  QMenu* menu_ = nullptr;
  QLineEdit *numero_ = nullptr, *descrizione_ = nullptr, *durata_ = nullptr,
            *ultimo_ = nullptr;
  QComboBox *casistica_ = nullptr, *frequenza_ = nullptr;
  QDoubleSpinBox* importo_ = nullptr;
  QPlainTextEdit* estesa_ = nullptr;
  QWidget* dettaglio_ = nullptr;
  QLabel* raggruppamento_ = nullptr;
  QWidget* salvaAnnulla_ = nullptr;
  QTabWidget* pagine_ = nullptr;
  QWidget* paginaDocumenti_ = nullptr;
  TFrameDocSuDB* documenti_ = nullptr;
};

}  // namespace orv
