#pragma once
// Links of items (ARTICOLI) to the rows of wholesalers' price lists (CONNESSIONI), and barcodes
// taken from those rows, asked through the data module's price-list search.
#include <QHash>
#include <QList>
#include <QString>

#include "core/datamodule/ServiziDM.h"

namespace orv {

class TDM_RK;

// The RIGA elements under RIGHE of an ARTICOLI XML, each as its children's texts by name.
QList<QHash<QString, QString>> RigheArticoli(const QString& xml);

class ConnessioniArticolo : public IConnessioniArticolo {
 public:
  explicit ConnessioniArticolo(TDM_RK& dm);

  // 0 create a link, 1 remove lost links, 3 set the barcode overwriting, 4 set it only when
  // the item has none; the count of links made or removed, or of barcodes written.
  int ProcessaConnessioniArticolo(qint64 progr_articolo, const QString& listini, int operazione,
                                  bool forza_barcode_se_non_esiste,
                                  const QString& listino_sigla_di_partenza) override;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
