#pragma once
// The document list frame shown by the frame host under codes 50, 51 and 130 (and later by the
// job and subject cards): the filter bar, the grid grouped by type with its state icons and
// footers, the toolbar, the right-click menu chosen by the clicked column, the selection,
// dragging documents out, and the commands of the engine (finance/elenco).
#include <QPointer>
#include <QWidget>
#include <functional>

#include "finance/derivati/DocumentiDerivati.h"
#include "finance/elenco/ElencoDocumenti.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QToolButton;

namespace orv {

class GrigliaOrv;
class ModelloElenco;
class TDM_RK;

class TFrameElencoDocumenti_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameElencoDocumenti_RK(TDM_RK& dm, QWidget* parent = nullptr);
  ~TFrameElencoDocumenti_RK() override;

  // The only entry point: the nine parameters; runs the query before it returns.
  void InitFrameDocumenti(const QVariant& parametri);
  // The refresh button: the filters read, the list rebuilt.
  void BQueryClick();
  // The host's modal use: only the PDF in the popup, a double click picks the document.
  void SetModale(bool modale);
  bool Modale() const { return modale_; }

  ElencoDocumenti& elenco() { return elenco_; }
  GrigliaOrv* griglia() const { return griglia_; }
  QMenu* popup() const { return popup_; }
  QMenu* menuTipi() const { return menuTipi_; }
  QMenu* menuAvanzati() const { return avanzati_; }
  QMenu* menuStampe() const { return stampe_; }
  QLabel* statusBarra() const { return status_; }
  QComboBox* periodo() const { return periodo_; }
  QComboBox* anno() const { return anno_; }
  QGroupBox* pannelloFiltri() const { return filtri_; }
  QPushButton* bottone(int tag) const;
  // An entry of the popup or its submenus by caption (null when none).
  QAction* voce(const QString& caption) const;

  // The popup as it opens on a cell of `colonna` (upper-case field name, "MENU_PA", or empty
  // for no cell) of the current row.
  void PreparaMenu(const QString& colonna);
  // The remembered column for a press on this model row and column (-1: not a data cell).
  QString ColonnaPremuta(int riga, int colonna);
  // Drags start through this (the drag text's MIME data); by default a QDrag runs.
  std::function<void(QMimeData*)> avviaTrascinamento;
  // The drag text of a press on the current row: the selected rows, or this one alone.
  QString TestoTrascinamento();

  // "Crea documenti derivati" of one type: the options dialog, then the documents.
  void CreaDerivati(const QString& tipo);
  DocumentiDerivati& derivati() { return derivati_; }
  // The drops (AccettatoreDragDrop, AccettatoreDragDocDrop): a text at a point of the grid's
  // viewport, on the job picture.
  bool Rilascia(const QString& testo, const QPoint& punto);
  bool RilasciaSuImmagine(const QString& testo);
  QLabel* immagineCommessa() const { return immagineCommessa_; }
  // The job card's record, set by the job card: a job sheet dropped on the picture is noted on it.
  DataSet* DatasourceCommessa = nullptr;

 protected:
  bool eventFilter(QObject* oggetto, QEvent* evento) override;

 private:
  void CostruisciMenu();
  void RiempiTipi();
  void AggiornaContatore();
  void Apri();
  void Toolbar(int tag);
  void Mostra(const QString& testo, int tipo = 2);
  void Falliti(const QList<QPair<qint64, QString>>& f, const QString& cosa);
  void ImpostaColonne();
  qint64 Corrente() const;
  // Cursor of TDoc on the document of a grid cell.
  bool VaiA(const QModelIndex& cellaVista);

  TDM_RK& dm_;
  ElencoDocumenti elenco_;
  DocumentiDerivati derivati_{elenco_};
  QLabel* immagineCommessa_ = nullptr;
  bool modale_ = false;
  QString colonnaPremuta_;
  QPoint inizioPressione_;
  bool premuto_ = false;
  int rigaPremuta_ = -1;
  QGroupBox* filtri_ = nullptr;
  QToolButton* tipi_ = nullptr;
  QMenu* menuTipi_ = nullptr;
  QComboBox* periodo_ = nullptr;
  QComboBox* anno_ = nullptr;
  QLineEdit* cerca_[4] = {};
  QPushButton* bQuery_ = nullptr;
  QWidget* pMenu_ = nullptr;
  QPushButton* b_[3] = {};
  QToolButton* bAvanzati_ = nullptr;
  QToolButton* bStampe_ = nullptr;
  QMenu* avanzati_ = nullptr;
  QMenu* stampe_ = nullptr;
  QMenu* grossisti_ = nullptr;
  GrigliaOrv* griglia_ = nullptr;
  ModelloElenco* modello_ = nullptr;
  QLabel* status_ = nullptr;
  QMenu* popup_ = nullptr;
  QMenu* apriCollegato_ = nullptr;
  QMenu* scollega_ = nullptr;
  QMenu* riassegna_ = nullptr;
  QAction* ricalcolaAllaData_ = nullptr;
  QList<QAction*> offerta_, rapportino_;
  QAction* sepOfferta_ = nullptr;
  QAction* sepRapportino_ = nullptr;
  QAction* sepStatoOrdine_ = nullptr;
};

// Registers the list under codes 50, 51 and 130 with the frame host and the commission
// settlement window under code 90.
void RegistraFinestreElenco(TDM_RK& dm);

}  // namespace orv
