#pragma once
// One ARTICOLI row read into memory, changed there and written back by itself: the bulk
// routines of the items write each item on its own, so a cancelled run keeps the items done
// and an item is never half written.
#include <QSqlDatabase>
#include <QString>

#include "platform/dataset/DataSetInCache.h"

namespace orv {

// Posts `d` when it is being edited; a dataset kept in memory over its table (DataSetInCache)
// then writes its changes in a transaction of its own (or the caller's). Throws ErroreDati.
void PostaEScrivi(DataSet& d, QSqlDatabase db);

class ArticoloInModifica {
 public:
  explicit ArticoloInModifica(QSqlDatabase db);
  // Reads the item; false when it is not there. `condizione` adds to the PROGRESSIVO test.
  // Throws ErroreDati when the read fails.
  bool Carica(qint64 progressivo, const QString& condizione = QString());
  DataSet& Record() { return riga_; }
  // Posts the edit and writes the changed columns in a transaction of its own (or the
  // caller's, when one is open). Throws ErroreDati when refused; nothing of it stays then.
  void Scrivi();

 private:
  QSqlDatabase db_;
  DataSetInCache riga_;
};

}  // namespace orv
