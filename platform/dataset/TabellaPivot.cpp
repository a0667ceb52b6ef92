/*
 * Builds cross tables from a dataset's rows and shows them through a Qt table model. Calcola turns
 * each row into a row key and a column key, sums the data field by that pair, then lays the sums
 * out in sorted order with their totals. The model keeps copies of one or more computed pivots,
 * one per data field, side by side under the same column keys. The first pivot supplies the labels
 * and the table's size, and the others are read by the same indexes, so they must have the same
 * keys in the same order.
 */
#include "platform/dataset/TabellaPivot.h"

#include <QRegularExpression>
#include <map>

#include "platform/FormatoItaliano.h"
#include "platform/dataset/DataSet.h"

namespace orv {

namespace {
// How one field's value of a key sorts: empty first, then numbers by their value (a number held
// as text too: job levels, months), dates by the calendar, texts as text; equal values by their
// text, so that "007" and "7" stay two keys.
struct Parte {
  int genere = 0;  // 0 empty, 1 number, 2 date, 3 text
  double valore = 0;
  QString testo;
  bool operator<(const Parte& o) const {
    if (genere != o.genere) return genere < o.genere;
    // Empty values and texts all have `valore` 0, so their text decides.
    if (valore != o.valore) return valore < o.valore;
    return testo < o.testo;
  }
};

Parte ParteDi(const QVariant& x, const QString& mostrata) {
  static const QRegularExpression numero(QStringLiteral("^[-+]?\\d+(\\.\\d+)?$"));
  Parte p{3, 0, mostrata};
  if (mostrata.isEmpty()) {
    p.genere = 0;
  } else if (x.typeId() == QMetaType::QDate) {
    p.genere = 2;
    // Day numbers give calendar order where the shown text would not: 31/12/1999 is 2451544 and
    // 01/01/2000 is 2451545, though "01/01/2000" comes first as text.
    p.valore = static_cast<double>(x.toDate().toJulianDay());
  } else if (numero.match(mostrata).hasMatch()) {
    p.genere = 1;
    p.valore = mostrata.toDouble();
  } else if (const int t = x.typeId(); t == QMetaType::Double || t == QMetaType::Int ||
                                       t == QMetaType::LongLong || t == QMetaType::UInt ||
                                       t == QMetaType::ULongLong || t == QMetaType::Float) {
    p.genere = 1;  // a number its text does not show plainly (1e+20)
    p.valore = x.toDouble();
  }
  return p;
}

// A row's key over `campi`: as it is shown (dates dd/mm/yyyy, the fields joined by " / ") and as
// it sorts, field by field.
struct Chiave {
  QString mostrata;
  QList<Parte> ordine;
};
// With no fields the key is an empty text and an empty list, so all rows fall under the same key.
Chiave ChiaveDi(const DataSet& d, int riga, const QVector<int>& campi) {
  QStringList mostrata;
  QList<Parte> ordine;
  for (int c : campi) {
    const QVariant x = d.ValoreRiga(riga, c);
    // Trimming happens before the key is made, so "A" and "A " are summed together.
    mostrata << (x.typeId() == QMetaType::QDate ? formatoData(x.toDate()) : x.toString().trimmed());
    ordine << ParteDi(x, mostrata.last());
  }
  return {mostrata.join(QStringLiteral(" / ")), ordine};
}
}  // namespace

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
  // Both field lists and the data field are resolved before any result is touched, so a failed
  // call leaves the previous table as it was.
  QVector<int> ir, ic;
  if (!indici(campiRighe, ir) || !indici(campiColonne, ic)) return false;
  const int id = d.FindField(campoDati);
  if (id < 0) {
    if (errore) *errore = QStringLiteral("Campo sconosciuto: ") + campoDati;
    return false;
  }
  // By the keys' sort order; each shown as its rows show it.
  std::map<QList<Parte>, std::map<QList<Parte>, double>> somme;
  std::map<QList<Parte>, QString> chiaviRighe, chiaviColonne;
  for (int r = 0; r < d.RecordCount(); ++r) {
    const Chiave kr = ChiaveDi(d, r, ir), kc = ChiaveDi(d, r, ic);
    // A pair met for the first time starts from 0, and a value that does not convert to a number
    // adds 0. Rows (A, Jan, 10), (A, Jan, 5) and (B, Feb, 3) leave 15 under A/Jan and 3 under
    // B/Feb.
    somme[kr.ordine][kc.ordine] += d.ValoreRiga(r, id).toDouble();
    chiaviRighe[kr.ordine] = kr.mostrata;
    chiaviColonne[kc.ordine] = kc.mostrata;
  }
  righe.clear();
  colonne.clear();
  // The sort keys in the same positions as the shown ones in `righe` and `colonne`; the sums are
  // looked up by these, since two different keys can show the same text.
  QList<QList<Parte>> ordineRighe, ordineColonne;
  for (const auto& [k, v] : chiaviRighe) {
    ordineRighe << k;
    righe << v;
  }
  for (const auto& [k, v] : chiaviColonne) {
    ordineColonne << k;
    colonne << v;
  }
  // Rows already produce this key when there are any; setting it here gives an empty dataset its
  // one column too.
  if (ic.isEmpty()) {
    // One empty column key, whatever the rows.
    ordineColonne = {QList<Parte>{}};
    colonne = QStringList{QString()};
  }
  celle = QVector<QVector<double>>(righe.size(), QVector<double>(colonne.size(), 0));
  totaliRighe = QVector<double>(righe.size(), 0);
  totaliColonne = QVector<double>(colonne.size(), 0);
  totale = 0;
  for (int r = 0; r < righe.size(); ++r)
    for (int c = 0; c < colonne.size(); ++c) {
      double v = 0;
      // find() rather than [], so that a pair without rows stays 0 and adds no entry. With the
      // rows above, the cells are 15, 0 and 0, 3, the row totals 15 and 3, and the grand total 18.
      if (const auto riga = somme.find(ordineRighe[r]); riga != somme.end())
        if (const auto cella = riga->second.find(ordineColonne[c]); cella != riga->second.end())
          v = cella->second;
      celle[r][c] = v;
      totaliRighe[r] += v;
      totaliColonne[c] += v;
      totale += v;
    }
  return true;
}

void ModelloTabellaPivot::Imposta(const TabellaPivot& p) { Imposta(QList<TabellaPivot>{p}); }

void ModelloTabellaPivot::Imposta(const QList<TabellaPivot>& pivot) {
  beginResetModel();
  p_ = pivot;
  endResetModel();
}

const TabellaPivot& ModelloTabellaPivot::pivot() const {
  // Static, so the reference returned for an empty model stays valid after the call.
  static const TabellaPivot vuota;
  return p_.isEmpty() ? vuota : p_.first();
}

void ModelloTabellaPivot::ImpostaTotali(bool colonna, bool colonnaGlobali, bool riga, bool rigaGlobali) {
  // A full reset, because showing or hiding totals changes the number of rows and columns.
  beginResetModel();
  colonna_ = colonna;
  colonnaGlobali_ = colonnaGlobali;
  riga_ = riga;
  rigaGlobali_ = rigaGlobali;
  endResetModel();
}

void ModelloTabellaPivot::ImpostaTitoli(const QHash<QString, QString>& titoli) {
  titoli_ = titoli;
  // With no columns the last index would be -1, which is not a valid range to announce.
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int ModelloTabellaPivot::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || p_.isEmpty()) return 0;
  return static_cast<int>(pivot().righe.size()) + (riga_ ? 1 : 0);
}

int ModelloTabellaPivot::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || p_.isEmpty()) return 0;
  const int nd = static_cast<int>(p_.size());
  // The label column, one column per key and data field, then one total per data field: 3 keys and
  // 2 data fields with totals make 1 + 6 + 2 = 9.
  return 1 + static_cast<int>(pivot().colonne.size()) * nd + (colonna_ ? nd : 0);
}

QVariant ModelloTabellaPivot::data(const QModelIndex& i, int ruolo) const {
  if (!i.isValid() || p_.isEmpty() || (ruolo != Qt::DisplayRole && ruolo != Qt::TextAlignmentRole)) return {};
  const TabellaPivot& primo = pivot();
  const int nr = static_cast<int>(primo.righe.size()), nd = static_cast<int>(p_.size());
  const int valori = static_cast<int>(primo.colonne.size()) * nd;
  // Column 0 holds the labels, so values fill 1 to `valori` and the totals start just after, hence
  // > for columns but >= for rows.
  const bool rigaTotale = i.row() >= nr, colonnaTotale = i.column() > valori;
  if (ruolo == Qt::TextAlignmentRole)
    return i.column() == 0 ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
  if (i.column() == 0) return rigaTotale ? QStringLiteral("Totale") : primo.righe.value(i.row());
  // Value columns run by column key, then by data field; the total columns by data field.
  const int v = i.column() - 1, k = colonnaTotale ? v - valori : v % nd, c = v / nd;
  // With 3 keys and 2 data fields, column 4 gives v = 3, so k = 1 and c = 1: the second data field
  // under the second key. Column 8 gives v = 7 and k = 7 - 6 = 1, the second field's total; `c` is
  // not used there.
  const TabellaPivot& p = p_[k];
  double x = 0;
  if (rigaTotale && colonnaTotale) {
    // The corner where both totals meet stays blank unless both global flags are set.
    if (!rigaGlobali_ || !colonnaGlobali_) return {};
    x = p.totale;
  } else if (rigaTotale) {
    x = p.totaliColonne.value(c);
  } else if (colonnaTotale) {
    x = p.totaliRighe.value(i.row());
  } else {
    x = p.celle.value(i.row()).value(c);
  }
  return formatoNumero(x, 2);
}

QVariant ModelloTabellaPivot::headerData(int s, Qt::Orientation o, int ruolo) const {
  if (ruolo != Qt::DisplayRole || o != Qt::Horizontal || p_.isEmpty())
    return QAbstractTableModel::headerData(s, o, ruolo);
  const TabellaPivot& primo = pivot();
  if (s == 0) {
    QStringList campi;
    for (const QString& c : primo.campiRighe) campi << titolo(c);
    return campi.join(QStringLiteral(" / "));
  }
  const int nd = static_cast<int>(p_.size()), valori = static_cast<int>(primo.colonne.size()) * nd;
  // The same column arithmetic as in data(): past the value columns, s - 1 - valori is the index
  // of the data field.
  if (s > valori) return nd == 1 ? QStringLiteral("Totale") : QStringLiteral("Totale - ") + titolo(p_.value(s - 1 - valori).campoDati);
  const QString chiave = primo.colonne.value((s - 1) / nd);
  if (nd == 1) return chiave;
  const QString dato = titolo(p_[(s - 1) % nd].campoDati);
  // Without column fields the key is empty, and the data field's title stands alone with no
  // dangling separator.
  return chiave.isEmpty() ? dato : chiave + QStringLiteral(" - ") + dato;
}

double ModelloTabellaPivot::Somma(const QString& riga, const QString& colonna, const QString& dato) const {
  for (const TabellaPivot& p : p_) {
    if (p.campoDati != dato) continue;
    // The keys are matched as shown, dates as dd/mm/yyyy and several fields joined by " / ". An
    // unknown key or data field gives 0, the same as a sum of zero.
    const qsizetype r = p.righe.indexOf(riga), c = p.colonne.indexOf(colonna);
    return r < 0 || c < 0 ? 0 : p.celle[r][c];
  }
  return 0;
}

}  // namespace orv
