#pragma once
// The attachment frame: the grid of one owner record's files in the external-documents
// database, its menu (by Tag), file drops and the file-kind icons. The rules are DocSuDB's;
// the frame builds the controls and the dialogs.
#include <QVariantList>
#include <QWidget>
#include <memory>

class QLabel;
class QMenu;
class QTableView;

namespace orv {

class DataSetModel;
class DocSuDB;
class IntestazioniAllegati;
class TDM_RK;

class TFrameDocSuDB : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameDocSuDB(TDM_RK& dm, QWidget* parent = nullptr);
  ~TFrameDocSuDB() override;

  // Nine parameters: configuration file, section, owner table, owner id, old folder, the four
  // flag labels. False when the store could not be reached or the owner table was refused.
  bool InitFrameDocSuDB(const QVariantList& parametri);
  // Three parameters (configuration file, section, owner table): the store without the list.
  bool InitFrameDocSuDBSilenzioso(const QVariantList& parametri);

  DocSuDB* store() const { return store_.get(); }
  QTableView* GView() const { return grid_; }
  QLabel* Vuoto() const { return vuoto_; }
  QMenu* Menu() const { return menu_; }
  // The menu command of that Tag, as its item runs it.
  void Refresh1Click(int tag);
  // Stores the dropped files (listed names skipped); how many were stored.
  int AccettatoreDragFileDrop(const QStringList& percorsi);

 protected:
  bool eventFilter(QObject* oggetto, QEvent* evento) override;

 private:
  bool Prepara(const QString& tabella);
  void Aggiorna();

  TDM_RK& dm_;
  std::unique_ptr<DocSuDB> store_;
  QTableView* grid_ = nullptr;
  QLabel* vuoto_ = nullptr;
  QMenu* menu_ = nullptr;
  DataSetModel* modello_ = nullptr;
  IntestazioniAllegati* intestazioni_ = nullptr;
};

}  // namespace orv
