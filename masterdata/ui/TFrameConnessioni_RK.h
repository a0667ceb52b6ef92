#pragma once
// The item card's page of price-list links and barcodes: the links grid (articles dropped from
// the price-list library, its popup commands), the barcodes grid with its three buttons. The
// rules are ConnessioniEBarcode's.
#include <QWidget>

#include "masterdata/items/ConnessioniEBarcode.h"

class QMenu;
class QPushButton;
class QTableView;

namespace orv {

class ColonneDataSet;

class TFrameConnessioni_RK : public QWidget {
  Q_OBJECT
 public:
  TFrameConnessioni_RK(TDM_RK& dm, DataSet& articolo, QWidget* parent = nullptr);
  void InitFrame();

  ConnessioniEBarcode& regole() { return regole_; }
  QTableView* GrigliaConnessioni() const { return griglia_; }
  QTableView* GrigliaBarcode() const { return barcode_; }
  QMenu* PopMenu() const { return menu_; }
  QPushButton* BNuovo() const { return nuovo_; }
  QPushButton* BModifica() const { return modifica_; }
  QPushButton* BCancella() const { return cancella_; }
  // Posts a link being entered by hand (closing the card does it too).
  void PostaInCorso();

 private:
  void PopMenuPopup();
  void Esegui(int tag);
  QString BarcodeSelezionato() const;

  ConnessioniEBarcode regole_;
  ColonneDataSet* modello_ = nullptr;
  ColonneDataSet* modelloBarcode_ = nullptr;
  QTableView* griglia_ = nullptr;
  QTableView* barcode_ = nullptr;
  QMenu* menu_ = nullptr;
  QPushButton* nuovo_ = nullptr;
  QPushButton* modifica_ = nullptr;
  QPushButton* cancella_ = nullptr;
};

}  // namespace orv
