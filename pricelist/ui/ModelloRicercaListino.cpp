/*
 * Presents a price-list query as a table, reading it in blocks. Imposta takes the query over and
 * reads the first block; the view asks for the others through canFetchMore and fetchMore until the
 * query runs out and finite_ is set. The columns are fixed at construction, while the query's
 * fields may differ from them, so colonnaQuery_ maps one numbering to the other once the first row
 * has arrived. Valore works out SELEZIONATO through the Selezionato callback.
 */
#include "pricelist/ui/ModelloRicercaListino.h"

#include "platform/FormatoItaliano.h"
#include "pricelist/data/StrutturaListino.h"

namespace orv {

ModelloRicercaListino::ModelloRicercaListino(QObject* parent) : QAbstractTableModel(parent) {
  for (const listino::Colonna& c : listino::Colonne()) {
    campi_ << QString::fromLatin1(c.nome);
    // The added column shifts those after it: with IMMAGINI at 4, SELEZIONATO is 5 and the next
    // field becomes 6.
    if (campi_.last() == QLatin1String("IMMAGINI")) campi_ << QStringLiteral("SELEZIONATO");
  }
  titoli_ = campi_;
}

// The rows go without a reset of the model: the columns, and the view's layout of them, stay.
void ModelloRicercaListino::togliRighe() {
  // An empty table would announce a removal from 0 to -1, which is not a valid range.
  if (righe_.isEmpty()) return;
  beginRemoveRows({}, 0, static_cast<int>(righe_.size()) - 1);
  righe_.clear();
  endRemoveRows();
}

void ModelloRicercaListino::Imposta(QueryListino&& query, int totale) {
  togliRighe();
  query_.chiudi();
  query_ = std::move(query);
  // Another query may bring other fields or another order, so fetchMore must rebuild both from its
  // first row.
  struttura_.clear();
  colonnaQuery_.clear();
  totale_ = totale;
  // A query that is not open counts as finished: fetchMore then returns at once, without emitting
  // righeLette.
  finite_ = !query_.aperta;
  fetchMore({});
}

// struttura_ is kept, so Riga still answers with the last query's fields.
void ModelloRicercaListino::Svuota() {
  togliRighe();
  query_.chiudi();
  totale_ = 0;
  finite_ = true;
}

// This ends because each fetch either adds a full block or sets finite_; righeLette is emitted for
// each block.
void ModelloRicercaListino::LeggiTutto() {
  while (canFetchMore({})) fetchMore({});
}

QSqlRecord ModelloRicercaListino::Riga(int r) const {
  QSqlRecord riga = struttura_;
  if (r < 0 || r >= righe_.size()) return riga;
  const QVector<QVariant>& v = righe_.at(r);
  for (int i = 0; i < riga.count() && i < v.size(); ++i) riga.setValue(i, v.at(i));
  return riga;
}

QVariant ModelloRicercaListino::Valore(int r, const QString& campo) const {
  if (r < 0 || r >= righe_.size()) return {};
  // Without a callback the answer is "N". The inner call asks for another field, so it goes no
  // deeper.
  if (campo == QLatin1String("SELEZIONATO"))
    return Selezionato && Selezionato(Valore(r, QStringLiteral("SIGLACODICE")).toString())
               ? QStringLiteral("S")
               : QStringLiteral("N");
  const int c = struttura_.indexOf(campo);
  return c < 0 ? QVariant() : righe_.at(r).value(c);
}

void ModelloRicercaListino::ImpostaValore(int r, const QString& campo, const QVariant& v) {
  const int c = struttura_.indexOf(campo);
  if (r < 0 || r >= righe_.size() || c < 0) return;
  // Only the row in memory changes. Here c counts the query's fields, while the signal below needs
  // the model's column.
  righe_[r][c] = v;
  const int colonna = Colonna(campo);
  emit dataChanged(index(r, colonna), index(r, colonna));
}

// To be called when the answers of Selezionato change, as the model has no other way to notice.
void ModelloRicercaListino::AggiornaSelezione() {
  const int c = Colonna(QStringLiteral("SELEZIONATO"));
  if (!righe_.isEmpty()) emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

bool ModelloRicercaListino::ColonnaPrezzo(const QString& campo) {
  return campo == QLatin1String("PRZPUBBLICO") || campo == QLatin1String("PRZNETTOBASE") ||
         campo == QLatin1String("PRZNETTISSIMO");
}

void ModelloRicercaListino::ImpostaDecimaliPrezzi(int decimali) {
  // Values outside the range are pulled in: 0 becomes 2 and 7 becomes 5.
  decimaliPrezzi_ = qBound(2, decimali, 5);
  if (!righe_.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ModelloRicercaListino::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(righe_.size());
}

int ModelloRicercaListino::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(campi_.size());
}

QVariant ModelloRicercaListino::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const QString& campo = campi_.at(index.column());
  // The map saves a search by name for each cell drawn. -1 means that the query lacks the field,
  // and Valore then gives the computed value or an empty one.
  const int c = colonnaQuery_.value(index.column(), -1);
  const QVariant v = c >= 0 ? righe_.at(index.row()).value(c) : Valore(index.row(), campo);
  if (campo == QLatin1String("SELEZIONATO")) {
    if (role == Qt::CheckStateRole) return v.toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
    // No display text is given, so only the tick box appears in the cell.
    return role == Qt::UserRole ? v : QVariant();
  }
  // The value before formatting, for callers that need the number or date itself.
  if (role == Qt::UserRole) return v;
  if (role != Qt::DisplayRole) return {};
  switch (v.typeId()) {
    case QMetaType::Double:
      return formatoNumero(v.toDouble(), ColonnaPrezzo(campo) ? decimaliPrezzi_ : 2);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      return formatoData(v.toDate());
    default:
      return v.toString().trimmed();
  }
}

QVariant ModelloRicercaListino::headerData(int section, Qt::Orientation o, int role) const {
  // The rows' indicator shows no numbers.
  if (o == Qt::Vertical && role == Qt::DisplayRole) return QString();
  if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titoli_.size())
    return QAbstractTableModel::headerData(section, o, role);
  return titoli_.at(section);
}

void ModelloRicercaListino::setHeaderData(int section, const QString& testo) {
  if (section < 0 || section >= titoli_.size()) return;
  titoli_[section] = testo;
  emit headerDataChanged(Qt::Horizontal, section, section);
}

Qt::ItemFlags ModelloRicercaListino::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // The tick box is not user-checkable, so a click on it does not toggle it through the model.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool ModelloRicercaListino::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !finite_;
}

void ModelloRicercaListino::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || finite_) return;
  QVector<QVector<QVariant>> nuove;
  nuove.reserve(RighePerLettura);
  while (nuove.size() < RighePerLettura) {
    // The end is known only when next() fails: a result of exactly RighePerLettura rows needs one
    // more fetch, which adds nothing.
    if (!query_.query.next()) {
      finite_ = true;
      break;
    }
    // Done before the rows are announced, because the view may call data() as soon as they are.
    if (struttura_.isEmpty()) {
      struttura_ = query_.struttura();
      colonnaQuery_.clear();
      for (const QString& campo : campi_) colonnaQuery_ << struttura_.indexOf(campo);
    }
    QVector<QVariant> r(struttura_.count());
    for (int i = 0; i < r.size(); ++i) r[i] = query_.query.value(i);
    nuove << std::move(r);
  }
  if (!nuove.isEmpty()) {
    // The exact range must be known here, which is why the block is gathered first: 200 rows held
    // and 50 new ones announce 200 to 249.
    beginInsertRows({}, static_cast<int>(righe_.size()),
                    static_cast<int>(righe_.size() + nuove.size() - 1));
    righe_ += nuove;
    endInsertRows();
  }
  // Emitted even when no row was added, so listeners also learn that the reading has ended.
  emit righeLette();
}

}  // namespace orv
