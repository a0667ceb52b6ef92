#pragma once
// The job totals: what was done on a job (or on every job, in production mode) from the rows of
// its documents, row by row grouped by job and document with sums, in a pivot of sums, and on
// the page "Preventivo/Consuntivo" item by item quoted against installed, delivered and
// invoiced. The rules are TotaliCommessa's.
#include <QVariant>
#include <QWidget>
#include <memory>

#include "core/datamodule/RegistroServizi.h"
#include "jobs/TotaliCommessa.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QMimeData;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;

namespace orv {

class GrigliaOrv;
class DataSet;
class MemTable;
class ModelloTabellaPivot;
class TDM_RK;

// The export of a dataset through an Excel template, registered by the subsystem that owns it.
class IEsportaModelloExcel {
 public:
  virtual ~IEsportaModelloExcel() = default;
  virtual bool EsportaConModello(const QString& modello, DataSet& dati, QString* errore) = 0;
};
template <>
struct Servizio<IEsportaModelloExcel> : Obbligatorio {
  static constexpr char nome[] = "IEsportaModelloExcel";
};

class TFrameTotCantieri_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameTotCantieri_RK(TDM_RK& dm, QWidget* parent = nullptr);
  ~TFrameTotCantieri_RK() override;

  // [job code, "S" production mode, "S" the sub-job option offered].
  void InitFrameTotali(const QVariant& parametri);
  void BQuery0Click();
  void AdvGlowButton2Click();
  void StampaGriglia(int pagina);
  void EsportaSuExcel(int pagina);
  void EsportaSuExcel2();
  // The drag text of the comparison's lines: those with "Sel. q.tà", else the clicked one.
  QString XMLDaPreventivo(int riga);
  void ImpostaFiltroConfronto(int scelta);

  FiltroTotali Filtro() const;
  MemTable& T() { return *t_; }
  MemTable& T2() { return *t2_; }
  GrigliaOrv* Dettaglio() const { return dettaglio_; }
  QTableView* Confronto() const { return confronto_; }
  QSortFilterProxyModel* FiltroConfronto() const { return filtroConfronto_; }
  ModelloTabellaPivot* Pivot() const { return pivot_; }
  QComboBox* RighePivot() const { return righePivot_; }
  QTabWidget* Pagine() const { return pagine_; }
  QCheckBox* Sottocommesse() const { return sottocommesse_; }
  QCheckBox* FinoAl() const { return finoAl_; }
  QCheckBox* Escludi() const { return escludi_; }
  QComboBox* Periodo() const { return periodo_; }
  QComboBox* Anno() const { return anno_; }
  QListWidget* Tipi() const { return tipi_; }
  QButtonGroup* Scelte() const { return scelte_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Errore(const QString& testo);
  // The pivot page of the detail's quantities, prices and costs by the chosen fields.
  void AggiornaPivot();
  QString Titolo(const QString& base, const QString& coda);

  TDM_RK& dm_;
  TotaliCommessa regole_;
  std::unique_ptr<MemTable> t_, t2_;
  QString _commessa;
  bool _calcolo_della_produzione = false, _usa_sottocommesse = false;
  QCheckBox *escludi_ = nullptr, *sottocommesse_ = nullptr, *nc_ = nullptr, *ns_ = nullptr,
            *nsnc_ = nullptr, *finoAl_ = nullptr;
  QComboBox *periodo_ = nullptr, *anno_ = nullptr, *righePivot_ = nullptr, *colonnePivot_ = nullptr;
  QListWidget* tipi_ = nullptr;
  QTabWidget* pagine_ = nullptr;
  GrigliaOrv* dettaglio_ = nullptr;
  QTableView* pivotVista_ = nullptr;
  ModelloTabellaPivot* pivot_ = nullptr;
  QTableView* confronto_ = nullptr;
  QSortFilterProxyModel* filtroConfronto_ = nullptr;
  QButtonGroup* scelte_ = nullptr;
  QPoint premuto_;
};

// Host code 120 and the job card's page 8.
void RegistraFinestreTotaliCommesse(TDM_RK& dm);

}  // namespace orv
