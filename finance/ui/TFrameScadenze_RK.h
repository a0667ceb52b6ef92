#pragma once
// The deadlines list (window code 42 "WScadenzario_Dinamico", and the document card's deadlines
// page): the RiBa batches panel, the filters, the grid with its colours, icons and selection,
// the totals, and the grid's and the batches' pop-up menus. The rules are the engine's
// (finance/scadenze/Scadenzario); the frame asks the dialogs and shows the outcome.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "finance/scadenze/Scadenzario.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;

namespace orv {

class DataSet;
class DataSetModel;
class GrigliaOrv;
class TDM_RK;

class TFrameScadenze_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameScadenze_RK(TDM_RK& dm, QWidget* parent = nullptr);
  ~TFrameScadenze_RK() override;

  // Once, by the host: a subject (soggetto > 0) or a document head (`documento`, its
  // PROGRESSIVO > 0) restricts the list; `tiposogg` and `DBDoc` are kept for later hosts.
  void InitFrame(const QString& tiposogg, DataSet* documento, bool FiltroDateChecked,
                 const QString& rs, qint64 soggetto, QObject* DBDoc);
  // The search: the filters into the engine, the grid's own filter questioned first when
  // `ChiediRimuoviFiltri`. False when the query was refused (the reason shown).
  bool PreparaQuery(bool ChiediRimuoviFiltri);
  // The totals of the rows the grid shows.
  void CalcolaTotali();
  bool PreparaQueryRiba();

  Scadenzario& scadenzario() { return s_; }
  TDM_RK& dm() const { return dm_; }
  qint64 Soggetto() const { return s_.Soggetto; }
  DataSet* TestaDocumento = nullptr;
  QObject* DBDoc = nullptr;

  // The grid's and the batches' menu entries by caption (nullptr when none).
  QAction* voce(const QString& caption) const;
  QAction* voceRiba(const QString& caption) const;
  QMenu* menuGriglia() const { return popGriglia_; }
  QMenu* menuRiba() const { return popRiba_; }
  // The pop-up as it opens on the current row: what is visible then.
  void PreparaMenu();

  QCheckBox* attive() const { return cbAttive_; }
  QCheckBox* passive() const { return cbPassive_; }
  QCheckBox* filtroDate() const { return cbDate_; }
  QDateEdit* dataDal() const { return dataDal_; }
  QDateEdit* dataAl() const { return dataAl_; }
  QLineEdit* impo1() const { return impo1_; }
  QLineEdit* impo2() const { return impo2_; }
  QPushButton* bottoneCerca() const { return cerca_; }
  QPushButton* bottoneGrafico() const { return grafico_; }
  QLineEdit* totalone() const { return totalone_; }
  QLineEdit* totale(const QString& campo) const;
  GrigliaOrv* griglia() const { return griglia_; }
  GrigliaOrv* grigliaRiba() const { return grigliaRiba_; }
  QGroupBox* panelRiba() const { return panelRiba_; }

  // The ids in the grid's order (filter and sort applied).
  QList<qint64> IdVisibili() const;
  // The grid's row shown at `id` becomes the current one.
  bool VaiA(qint64 id);

  // Commands (what the menu entries call).
  void Seleziona(int tag);
  void OperazioneScadenza(int tag);  // 0 insert, 1 edit, 2 delete
  void RicalcolaScadenze();          // the document card only
  void Fissa(int tag);
  void Pagamenti();
  void Pagate(bool arrotondamenti);
  void Insoluto();
  void Accorpato();
  void Sollecito(int k);
  void Stampa();
  void Esporta(const QString& file = QString());
  void Grafico(const QString& file = QString());
  void ComandoRiba(int tag);
  // The edit form of a batch (new or the current one): false when cancelled or refused.
  bool ModificaDistinta(bool nuova);
  void Flusso(bool accorpato, const QString& file = QString());

 private:
  void Costruisci();
  void CostruisciMenu();
  void LeggiFiltri();
  void RigheCambiate();
  void Mostra(const QString& testo, int tipo = 0);

  TDM_RK& dm_;
  Scadenzario s_;
  QGroupBox* panelRiba_ = nullptr;
  QDateEdit* dataDalRiba_ = nullptr;
  GrigliaOrv* grigliaRiba_ = nullptr;
  DataSetModel* modelloRiba_ = nullptr;
  QCheckBox* cbAttive_ = nullptr;
  QCheckBox* cbPassive_ = nullptr;
  QCheckBox* cbDate_ = nullptr;
  QDateEdit* dataDal_ = nullptr;
  QDateEdit* dataAl_ = nullptr;
  QLineEdit* impo1_ = nullptr;
  QLineEdit* impo2_ = nullptr;
  QPushButton* cerca_ = nullptr;
  QPushButton* grafico_ = nullptr;
  QPushButton* pagamenti_ = nullptr;
  GrigliaOrv* griglia_ = nullptr;
  DataSetModel* modello_ = nullptr;
  QLineEdit* totalone_ = nullptr;
  QList<QPair<QString, QLineEdit*>> totali_;
  QMenu* popGriglia_ = nullptr;
  QMenu* popRiba_ = nullptr;
  QAction* accorpata_ = nullptr;
  QList<QAction*> selezione_;
  QAction* sepSelezione_ = nullptr;
  QAction* ricalcola_ = nullptr;
  QAction* fissa_ = nullptr;
  QAction* sepRiba_ = nullptr;
  QAction* menuRibaVoce_ = nullptr;
  QAction* sepAspetto_ = nullptr;
  QAction* operazioni_ = nullptr;
  QAction* pagamentiVoce_ = nullptr;
  QAction* azzeraSolleciti_ = nullptr;
  QAction* solleciti_ = nullptr;
  QAction* stampa_ = nullptr;
};

// Registers the list under code 42 with the frame host and as the document card's deadlines
// page ("FrameScadenzeDoc").
void RegistraFinestreScadenze(TDM_RK& dm);

}  // namespace orv
