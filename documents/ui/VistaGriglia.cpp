/*
 * Answers questions about a grid by column name, taking rows and values from its filter and field
 * names from the dataset beneath.
 */
#include "documents/ui/VistaGriglia.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/griglia/FiltroGriglia.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {

bool VistaGriglia::filtrata() const { return griglia_.filtro() && griglia_.filtro()->haFiltri(); }

int VistaGriglia::righeMostrate() const {
  return griglia_.filtro() ? griglia_.filtro()->rowCount() : 0;
}

// `riga` counts the rows left by the filter; an unknown column or a missing filter gives an
// invalid QVariant.
QVariant VistaGriglia::valore(int riga, const QString& colonna) const {
  const int c = griglia_.colonna(colonna);
  if (c < 0 || !griglia_.filtro()) return {};
  return griglia_.filtro()->index(riga, c).data(Qt::EditRole);
}

// Columns past the dataset's last field give an empty name.
QString VistaGriglia::campo(const QString& colonna) const {
  const int c = griglia_.colonna(colonna);
  const auto* m = qobject_cast<const DataSetModel*>(griglia_.model());
  if (c < 0 || !m || !m->dataset() || c >= m->dataset()->FieldCount()) return {};
  return m->dataset()->Field(c).Nome;
}

}  // namespace orv
