/*
 * Sums one field of a dataset over groups of rows and columns, and shows the result as a read-only
 * grid. Calcola turns the chosen fields of each record into two text keys, adds the data field
 * under that pair and then lays the sums out with their totals. The model works on the result
 * handed to Imposta, so after a new Calcola it must be given the result again.
 */
#include "finance/movimenti/TabellaPivot.h"

#include <QMap>

#include "platform/FormatoItaliano.h"
#include "platform/dataset/DataSet.h"

namespace orv {

namespace {
// Joins the values into one group key: "A" and "B" give "A / B". With no fields the key is empty,
// so all records fall into a single group.
QString Chiave(const DataSet& d, int riga, const QVector<int>& campi) {
  QStringList v;
  for (int c : campi) {
    const QVariant x = d.ValoreRiga(riga, c);
    v << (x.typeId() == QMetaType::QDate ? formatoData(x.toDate()) : x.toString().trimmed());
  }
  return v.join(QStringLiteral(" / "));
}
}  // namespace

// All names are resolved before any result is replaced, so an unknown field returns false and
// keeps the previous table.
bool TabellaPivot::Calcola(const DataSet& d, QString* errore) {
  const auto indici = [&](const QStringList& nomi, QVector<int>& out) {
    for (const QString& n : nomi) {
      const int i = d.FindField(n);
      if (i < 0) {
        if (errore) *errore = QStringLiteral("Campo sconosciuto: ") + n;
        return false;
      }
      out << i;
    }
    return true;
  };
  QVector<int> ir, ic;
  if (!indici(campiRighe, ir) || !indici(campiColonne, ic)) return false;
  const int id = d.FindField(campoDati);
  if (id < 0) {
    if (errore) *errore = QStringLiteral("Campo sconosciuto: ") + campoDati;
    return false;
  }
  QMap<QString, QMap<QString, double>> somme;
  // Each row's map holds only the columns met in that row, so the full set is gathered apart.
  QMap<QString, bool> tutteColonne;
  for (int r = 0; r < d.RecordCount(); ++r) {
    const QString kr = Chiave(d, r, ir), kc = Chiave(d, r, ic);
    somme[kr][kc] += d.ValoreRiga(r, id).toDouble();
    tutteColonne[kc] = true;
  }
  righe = somme.keys();
  colonne = tutteColonne.keys();
  celle = QVector<QVector<double>>(righe.size(), QVector<double>(colonne.size(), 0));
  totaliRighe = QVector<double>(righe.size(), 0);
  totaliColonne = QVector<double>(colonne.size(), 0);
  totale = 0;
  // Pairs never met count as 0. Records (A, X, 5), (A, X, 3) and (B, Y, 4) give 8 and 4 on the
  // diagonal, 0 elsewhere and a total of 12.
  for (int r = 0; r < righe.size(); ++r)
    for (int c = 0; c < colonne.size(); ++c) {
      const double v = somme[righe[r]].value(colonne[c]);
      celle[r][c] = v;
      totaliRighe[r] += v;
      totaliColonne[c] += v;
      totale += v;
    }
  return true;
}

// A full reset, because the new table may have other rows and columns.
void ModelloTabellaPivot::Imposta(const TabellaPivot& p) {
  beginResetModel();
  p_ = p;
  endResetModel();
}

void ModelloTabellaPivot::ImpostaTotali(bool colonna, bool colonnaGlobali, bool riga, bool rigaGlobali) {
  beginResetModel();
  colonna_ = colonna;
  colonnaGlobali_ = colonnaGlobali;
  riga_ = riga;
  rigaGlobali_ = rigaGlobali;
  endResetModel();
}

int ModelloTabellaPivot::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(p_.righe.size()) + (riga_ ? 1 : 0);
}

int ModelloTabellaPivot::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1 + static_cast<int>(p_.colonne.size()) + (colonna_ ? 1 : 0);
}

// Column 0 holds the row keys, so value column c is shown at c + 1. With two value columns, column
// 3 is the total; the row after the last key is the total row.
QVariant ModelloTabellaPivot::data(const QModelIndex& i, int ruolo) const {
  if (!i.isValid() || (ruolo != Qt::DisplayRole && ruolo != Qt::TextAlignmentRole)) return {};
  const int nr = static_cast<int>(p_.righe.size()), nc = static_cast<int>(p_.colonne.size());
  const bool rigaTotale = i.row() >= nr, colonnaTotale = i.column() > nc;
  if (ruolo == Qt::TextAlignmentRole)
    return i.column() == 0 ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
  if (i.column() == 0) return rigaTotale ? QStringLiteral("Totale") : p_.righe.value(i.row());
  double v = 0;
  // The corner needs both global switches, otherwise it stays blank even when the total row and
  // column are shown.
  if (rigaTotale && colonnaTotale) {
    if (!rigaGlobali_ || !colonnaGlobali_) return {};
    v = p_.totale;
  } else if (rigaTotale) {
    v = p_.totaliColonne.value(i.column() - 1);
  } else if (colonnaTotale) {
    v = p_.totaliRighe.value(i.row());
  } else {
    v = p_.celle.value(i.row()).value(i.column() - 1);
  }
  return formatoNumero(v, 2);
}

// The first heading joins the field names with the separator used in the keys below it.
QVariant ModelloTabellaPivot::headerData(int s, Qt::Orientation o, int ruolo) const {
  if (ruolo != Qt::DisplayRole || o != Qt::Horizontal) return QAbstractTableModel::headerData(s, o, ruolo);
  if (s == 0) return p_.campiRighe.join(QStringLiteral(" / "));
  if (s <= p_.colonne.size()) return p_.colonne.value(s - 1);
  return QStringLiteral("Totale");
}

}  // namespace orv
