#pragma once
// "Albero gruppi merceologici": the goods-groups tree in a modal window whose buttons write the
// chosen group's full code (or nothing) into a field of a dataset.
#include <QDialog>
#include <QString>

class QPushButton;

namespace orv {

class DataSet;
class TDM_RK;
class TFrameAlberoArticoli_RK;

class TWAlberoGruppi_RK : public QDialog {
  Q_OBJECT
 public:
  static constexpr char Caption[] = "Albero gruppi merceologici";
  explicit TWAlberoGruppi_RK(TDM_RK& dm, QWidget* parent = nullptr);

  DataSet* D = nullptr;
  QString Campo;

  TFrameAlberoArticoli_RK* Frame() const { return frame_; }
  QPushButton* BChiudi() const { return chiudi_; }
  QPushButton* BSalva() const { return salva_; }
  QPushButton* BAzzera() const { return azzera_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Scrivi(bool azzera);

  TDM_RK& dm_;
  TFrameAlberoArticoli_RK* frame_ = nullptr;
  QPushButton* chiudi_ = nullptr;
  QPushButton* salva_ = nullptr;
  QPushButton* azzera_ = nullptr;
};

}  // namespace orv
