#pragma once
// The job tree frame: the jobs as an expandable tree with their customer, codes, dates, state,
// linked-document counters and task states; its filters; the context menu that creates, opens,
// deletes jobs, sets and defines states, starts a document on a job and queues labour hours;
// the modal pick; dragging a job tree out and, on a subject's tree, dropping one in. The rules
// are DatiCommesse's and the other engines of jobs/.
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTreeView>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include "jobs/DatiCommesse.h"
#include "jobs/ui/SupportoFinestre.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QStandardItemModel;
class QToolButton;

namespace orv {

class TDM_RK;
class TFrameAlberoCantieri_RK;

// The tree: a drag carries the row's "ALBEROCOMMESSE" text, a drop goes to the frame.
using AlberoCommesse = VistaTrascinabile<QTreeView>;

class TFrameAlberoCantieri_RK : public QWidget, public TrascinamentiFrame {
  Q_OBJECT
 public:
  explicit TFrameAlberoCantieri_RK(TDM_RK& dm, QWidget* parent = nullptr);

  // Eight values: subject, parent job id, its level, its CODICECOMPLETO2, subject kind and
  // name, "S" for a modal pick, and whether to query at once (missing: true).
  void InitFrameAlberoCantieri(const QVariantList& parametri);

  // The period box laid out as the list windows have it (0 "TUTTO L'ANNO", 2-13 the months,
  // 15-18 the quarters), the years around this one, the whole year chosen.
  // A double click on either box empties its text (an empty year counts every row).
  static void CaricaPeriodi(QComboBox* periodo, QComboBox* anno);

  qint64 _id_soggetto = 0, _idcommessapadre = 0;
  int _livellopadre = -1;
  QString _commessapadre, _tiposoggetto, _ragione, _ismodal;
  QStringList ListaDocMenu;

  // The query; false when the database refused it (the reason shown).
  bool BQueryClick();
  // The filter of the loaded rows, again.
  void CBF1Click();
  void CaricaStati();
  // The state of that symbol on the current job and its open descendants.
  void Impostastatocommessa1Click(int simbolo);
  void Definisciunnuovostato1Click();
  void Modifica1Click();
  void Elimina1Click();
  // Opens the job card for the entry's tag (1 to 5).
  void NuovaCommessa1Click(int tag);
  // A new document of the entry's type on the current job.
  void Nuovomandatinosu1Click(int indice);
  void Manodopera1Click(qint64 articolo);
  void GrigliaCantieriDblClick();
  // The menu as it is built each time it opens.
  void PopGrigliaPopup();
  // The drop of a drag text on the node `sotto` (0: empty space); false when ignored.
  bool AccettatoreDragDrop(const QMimeData& dati, qint64 sotto);
  // The drag text of the current job; empty without one.
  QString TestoTrascinamento() const;
  void IniziaTrascinamento(QAbstractItemView& vista) override;
  // Only a subject's tree takes a text drop.
  bool AccettaSopra(const QMimeData& dati) const override;
  bool Rilascia(const QMimeData& dati, const QPoint& punto) override;

  // The tree to an Excel workbook, every row (no name: asked, then opened). False on failure.
  bool Esporta(const QString& file = QString());

  // The current job's row; empty without one.
  RigaCommessa Corrente() const;
  bool SelezionaCommessa(qint64 id);
  QVector<RigaCommessa> Righe() const { return righe_; }

  AlberoCommesse* GrigliaCantieri() const { return albero_; }
  QMenu* PopGriglia() const { return menu_; }
  QLineEdit* Cerca() const { return cerca_; }
  QComboBox* Periodo() const { return periodo_; }
  QComboBox* Anno() const { return anno_; }
  QCheckBox* CasellaStato(const QString& codice) const;
  QCheckBox* CasellaDocumenti(const QString& testo) const;
  QLabel* Dettagli() const { return dettagli_; }
  QLabel* Piede() const { return piede_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 signals:
  // A job picked in a modal pick (RisultatoModale holds its "CANTIERE" text): 6.
  void Modale(int risultato);

 private:
  void ImpostaTask();
  void CaricaManodopera();
  void MostraRighe();
  void AggiornaDettagli();
  FiltroCommesse Filtro() const;

  TDM_RK& dm_;
  DatiCommesse dati_;
  QList<TaskDefinito> task_;
  QList<StatoCommessa> stati_;
  QStringList tipiDocumento_;
  QVector<RigaCommessa> caricate_, righe_;
  QMap<QString, QList<QPair<qint64, QString>>> manodopera_;  // sub-menu -> (item, caption)
  QMap<qint64, QToolButton*> filtriTask_;
  bool conMenu_ = true;
  int simboloMenu_ = 9999;
  QWidget* statiRiga_ = nullptr;
  QList<QCheckBox*> caselleStato_, caselleDocumenti_;
  QLineEdit* cerca_ = nullptr;
  QComboBox* periodo_ = nullptr;
  QComboBox* anno_ = nullptr;
  QComboBox* periodoCambio_ = nullptr;
  QComboBox* annoCambio_ = nullptr;
  QWidget* pannelloTask_ = nullptr;
  AlberoCommesse* albero_ = nullptr;
  QStandardItemModel* modello_ = nullptr;
  QLabel* dettagli_ = nullptr;
  QLabel* piede_ = nullptr;
  QMenu* menu_ = nullptr;
  QMenu* menuStato_ = nullptr;
};

}  // namespace orv
