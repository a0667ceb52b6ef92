/*
 * Sums dataset fields into a matrix held in memory, which the view then reads without touching the
 * dataset. Row and column keys are the text of the grouping fields, and each column key owns one
 * adjacent cell per data field. Later changes in the dataset show only after another
 * recalculation.
 */
#include "jobs/ui/ModelloPivot.h"

#include <QLocale>
#include <QMap>

#include "platform/dataset/DataSet.h"

namespace orv {

void ModelloPivot::Imposta(const DataSet* d, const QString& righe, const QString& colonne,
                           const QStringList& dati) {
  d_ = d;
  righe_ = righe;
  colonne_ = colonne;
  dati_ = dati;
  Ricalcola();
}

// Two passes over the records: the first collects the distinct keys, the second adds the values.
// With no active dataset, row field or data fields, the model stays empty.
void ModelloPivot::Ricalcola() {
  beginResetModel();
  chiaviRighe_.clear();
  chiaviColonne_.clear();
  somme_.clear();
  if (d_ && d_->Active() && !righe_.isEmpty() && !dati_.isEmpty()) {
    const int fr = d_->FindField(righe_), fc = colonne_.isEmpty() ? -1 : d_->FindField(colonne_);
    QVector<int> fd;
    // A field not found keeps its place and adds 0, so the cell offsets still match `dati_`.
    for (const QString& n : dati_) fd << d_->FindField(n);
    QMap<QString, int> righe, colonne;
    for (int r = 0; r < d_->RecordCount(); ++r) {
      righe.insert(d_->ValoreRiga(r, fr).toString(), 0);
      if (fc >= 0) colonne.insert(d_->ValoreRiga(r, fc).toString(), 0);
    }
    // QMap returns its keys sorted as text, so "10" comes before "9".
    chiaviRighe_ = righe.keys();
    // Without a column field, a single empty key stands for the whole row.
    chiaviColonne_ = fc >= 0 ? colonne.keys() : QStringList{QString()};
    for (int i = 0; i < chiaviRighe_.size(); ++i) righe[chiaviRighe_[i]] = i;
    for (int i = 0; i < chiaviColonne_.size(); ++i) colonne[chiaviColonne_[i]] = i;
    const int larghezza = static_cast<int>(chiaviColonne_.size() * fd.size());
    // The extra last row gathers the totals.
    somme_ = QVector<QVector<double>>(chiaviRighe_.size() + 1, QVector<double>(larghezza, 0));
    for (int r = 0; r < d_->RecordCount(); ++r) {
      const int y = righe.value(d_->ValoreRiga(r, fr).toString());
      const int c = fc >= 0 ? colonne.value(d_->ValoreRiga(r, fc).toString()) : 0;
      for (int k = 0; k < fd.size(); ++k) {
        const double v = fd[k] >= 0 ? d_->ValoreRiga(r, fd[k]).toDouble() : 0;
        // With 3 data fields, column key 1 and field 2 land in cell 1 * 3 + 2 = 5.
        somme_[y][c * fd.size() + k] += v;
        somme_[chiaviRighe_.size()][c * fd.size() + k] += v;
      }
    }
  }
  endResetModel();
}

int ModelloPivot::rowCount(const QModelIndex&) const { return static_cast<int>(somme_.size()); }

int ModelloPivot::columnCount(const QModelIndex&) const {
  return somme_.isEmpty() ? 0 : 1 + static_cast<int>(somme_[0].size());
}

QVariant ModelloPivot::data(const QModelIndex& i, int ruolo) const {
  if (!i.isValid() || ruolo != Qt::DisplayRole) {
    if (ruolo == Qt::TextAlignmentRole && i.column() > 0)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  if (i.column() == 0)
    return i.row() < chiaviRighe_.size() ? chiaviRighe_[i.row()] : QStringLiteral("Totale");
  static const QLocale it(QLocale::Italian, QLocale::Italy);
  // Column 0 holds the row keys, hence the shift by one.
  return it.toString(somme_[i.row()][i.column() - 1], 'f', 2);
}

QVariant ModelloPivot::headerData(int s, Qt::Orientation o, int ruolo) const {
  if (o != Qt::Horizontal || ruolo != Qt::DisplayRole) return QAbstractTableModel::headerData(s, o, ruolo);
  if (s == 0) return righe_;
  // Reverses the cell offset: with 3 data fields, section 6 gives k = 5 % 3 = 2 and c = 5 / 3 = 1.
  const int k = (s - 1) % dati_.size(), c = (s - 1) / dati_.size();
  const QString colonna = chiaviColonne_.value(c);
  return colonna.isEmpty() ? dati_[k] : colonna + QStringLiteral(" - ") + dati_[k];
}

// Keys must match the stored text exactly; an unknown one gives 0.
double ModelloPivot::Somma(const QString& riga, const QString& colonna, const QString& dato) const {
  const int y = static_cast<int>(chiaviRighe_.indexOf(riga));
  const int c = static_cast<int>(chiaviColonne_.indexOf(colonna));
  const int k = static_cast<int>(dati_.indexOf(dato));
  if (y < 0 || c < 0 || k < 0) return 0;
  return somme_[y][c * dati_.size() + k];
}

}  // namespace orv
