#pragma once
// The rules of an item's price-list links and barcodes (the links page of the item card): the
// links read and written at once, articles dropped from the price-list library, the popup
// commands by Tag, the costs loaded from the lists, and the barcode commands, which never write
// a barcode that another item carries.
#include <QObject>
#include <QString>

#include "platform/dataset/DataSetInCache.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

class Interazione;
class TDM_RK;

inline constexpr char MsgConnessionePartenza[] =
    "E' necessario impostare almeno una connessione di partenza.";
inline constexpr char DomandaBarcodeAssegnato[] =
    "Il barcode scelto è gia stato assegnato ad un altro articolo.\rSi desidera aprire la "
    "relativa scheda?";
inline constexpr char DomandaCancellaBarcode[] = "Cancellare il barcode selezionato?";
inline constexpr char DomandaModificaBarcode[] = "Modificare il barcode selezionato?";

// Tags of the links' popup commands.
enum ComandoConnessioni : int {
  TentaConnessione = 100,
  InserisciManuale = 101,
  ModificaConnessione = 102,
  CancellaConnessione = 1,
  EliminaInfoCorrente = 2,
  EliminaInfoTutte = 3,
  RicalcolaCorrente = 10,
  RicalcolaPiuAltoTutti = 11,
  RicalcolaPiuAltoListino = 12,
  RicalcolaPiuBassoTutti = 13,
  RicalcolaPiuBassoListino = 14,
  RicalcolaMediaTutti = 15,
  RicalcolaMediaListino = 16,
  RefreshConnessioni = 103,
  CaricaCosti = 104,
  VisualizzaInTarvessa = 105,
};
// The Tag of a command by its caption (the leaf, or the path of captions joined by "|" where
// the leaf is not unique); -1 when none.
int TagComandoConnessioni(const QString& caption);

enum class ComandoBarcode { Nuovo, Modifica, Cancella };

class ConnessioniEBarcode : public QObject {
  Q_OBJECT
 public:
  // `articolo`: the card's item record (its PROGRESSIVO read, its costs written by the
  // recalculation commands).
  ConnessioniEBarcode(TDM_RK& dm, DataSet& articolo, QObject* parent = nullptr);

  void InitFrame();
  void DoQuery();
  void DoQueryBarcode();
  // A user whose INSEMOD_ART is "N" can neither drop nor use the popup menu.
  bool SolaLettura() const { return solaLettura_; }

  DataSetInCache& QueryConnessioni() { return conne_; }
  MemTable& TMemPrezzi() { return prezzi_; }
  QueryDataSet& QBarcode() { return barcode_; }
  qint64 IdArticolo() const;

  // The id of another item carrying barcode x (its own or in BARCODE); 0 when none.
  qint64 BarcodeAssegnato(const QString& x);
  // An article text dropped on the links grid; false when it was ignored.
  bool AccettatoreDragDrop(const QString& testo);
  // A popup command by Tag on the current link; false when it did nothing.
  bool Comando(int tag);
  // Whether the commands that need a current link are enabled.
  bool ComandiSuRigaAbilitati() const;
  // Moves to the link of that ID; false when it is not listed.
  bool SelezionaConnessione(qint64 id);
  // Posts the link being entered or edited by hand (capitals where the grid keeps them).
  bool PostaConnessione();

  // The barcode navigator's buttons on the selected barcode (empty: none selected).
  bool ComandoBarcode(ComandoBarcode comando, const QString& selezionato);

 private:
  Interazione& interazione() const;
  void AggiungiBarcode(const QString& barcode);
  // The item carries the barcode, as its own or in BARCODE (true also when that cannot be read).
  bool HaBarcode(const QString& barcode);
  void ScriviBarcodeArticolo(const QString& codice);

  TDM_RK& dm_;
  DataSet& articolo_;
  DataSetInCache conne_;
  MemTable prezzi_;
  QueryDataSet barcode_;
  bool solaLettura_ = false;
};

}  // namespace orv
