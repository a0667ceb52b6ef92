/*
 * Decides which source rows the grid shows and in what order. The conditions are kept per source
 * column number, and changing one calls invalidate(), after which Qt asks filterAcceptsRow and
 * lessThan again for the rows. Filters work on the text shown, sorting on the edit values.
 */
#include "platform/griglia/FiltroGriglia.h"

#include <algorithm>

#include "platform/griglia/Riepilogo.h"

namespace orv {

// A new filter is applied with invalidate(): one layout change, instead of one removal per
// range of rows, which would make the grouping stage rebuild thousands of times.
FiltroGriglia::FiltroGriglia(QObject* parent) : QSortFilterProxyModel(parent) {
  setSortRole(Qt::EditRole);
  setDynamicSortFilter(true);
}

void FiltroGriglia::setFiltroValori(int colonna, const QStringList& valori) {
  if (valori.isEmpty())
    valori_.remove(colonna);
  else
    valori_.insert(colonna, QSet<QString>(valori.begin(), valori.end()));
  invalidate();
}

QStringList FiltroGriglia::filtroValori(int colonna) const {
  // A QSet has no stable order, so the values are sorted to give the same list each time.
  QStringList l = valori_.value(colonna).values();
  std::sort(l.begin(), l.end());
  return l;
}

void FiltroGriglia::setFiltroTesto(int colonna, const QString& testo) {
  if (testo.isEmpty())
    testi_.remove(colonna);
  else
    testi_.insert(colonna, testo);
  invalidate();
}

QString FiltroGriglia::filtroTesto(int colonna) const { return testi_.value(colonna); }

void FiltroGriglia::setTestoRicerca(const QString& testo) {
  ricerca_ = testo;
  invalidate();
}

void FiltroGriglia::rimuoviFiltri() {
  valori_.clear();
  testi_.clear();
  ricerca_.clear();
  invalidate();
}

bool FiltroGriglia::haFiltri() const {
  return !valori_.isEmpty() || !testi_.isEmpty() || !ricerca_.isEmpty();
}

// All column conditions must hold, and the search text must then occur in at least one column.
// With values {"A", "B"} on column 0 and text "ro" on column 2, a row showing "A" and "Roma"
// passes; "C" and "Roma" fails at the first loop.
bool FiltroGriglia::filterAcceptsRow(int riga, const QModelIndex& padre) const {
  const QAbstractItemModel* m = sourceModel();
  if (!m) return true;
  const auto testo = [&](int c) { return testoCella(m->index(riga, c, padre).data(Qt::DisplayRole)); };
  for (auto it = valori_.cbegin(); it != valori_.cend(); ++it)
    if (!it.value().contains(testo(it.key()))) return false;
  for (auto it = testi_.cbegin(); it != testi_.cend(); ++it)
    if (!testo(it.key()).contains(it.value(), Qt::CaseInsensitive)) return false;
  if (ricerca_.isEmpty()) return true;
  for (int c = 0; c < m->columnCount(padre); ++c)
    if (testo(c).contains(ricerca_, Qt::CaseInsensitive)) return true;
  return false;
}

bool FiltroGriglia::lessThan(const QModelIndex& a, const QModelIndex& b) const {
  return confrontaValori(a.data(sortRole()), b.data(sortRole())) < 0;
}

}  // namespace orv
