#pragma once

#include <QApplication>
#include <QModelIndex>
#include <QString>

#include "finance/ui/TFrameElencoDocumenti_RK.h"
#include "platform/dataset/MemTable.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv::test {

// The list view's cell of one document and one field, as the user finds it: the type groups
// opened first, since the list keeps them collapsed after a query.
inline QModelIndex CellaDocumento(TFrameElencoDocumenti_RK& frame, qint64 id, const QString& campo) {
  frame.griglia()->espandiTutto();
  QApplication::processEvents();
  MemTable& t = frame.elenco().TDoc;
  for (int r = 0; r < t.RecordCount(); ++r)
    if (t.ValoreRiga(r, t.FindField("PROGRESSIVO")).toLongLong() == id)
      return frame.griglia()->indiceVista(frame.griglia()->model()->index(r, t.FindField(campo)));
  return {};
}

}  // namespace orv::test
