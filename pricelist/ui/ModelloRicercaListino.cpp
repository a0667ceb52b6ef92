#include "pricelist/ui/ModelloRicercaListino.h"

#include "platform/FormatoItaliano.h"
#include "pricelist/data/StrutturaListino.h"

namespace orv {

ModelloRicercaListino::ModelloRicercaListino(QObject* parent) : QAbstractTableModel(parent) {
  for (const listino::Colonna& c : listino::Colonne()) {
    campi_ << QString::fromLatin1(c.nome);
    if (campi_.last() == QLatin1String("IMMAGINI")) campi_ << QStringLiteral("SELEZIONATO");
  }
  titoli_ = campi_;
}

void ModelloRicercaListino::Imposta(QueryListino&& query, int totale) {
  beginResetModel();
  query_.chiudi();
  query_ = std::move(query);
  righe_.clear();
  totale_ = totale;
  finite_ = !query_.aperta;
  endResetModel();
  fetchMore({});
}

void ModelloRicercaListino::Svuota() {
  beginResetModel();
  query_.chiudi();
  righe_.clear();
  totale_ = 0;
  finite_ = true;
  endResetModel();
}

void ModelloRicercaListino::LeggiTutto() {
  while (canFetchMore({})) fetchMore({});
}

QVariant ModelloRicercaListino::Valore(int r, const QString& campo) const {
  if (r < 0 || r >= righe_.size()) return {};
  if (campo == QLatin1String("SELEZIONATO"))
    return Selezionato && Selezionato(righe_.at(r).value(QStringLiteral("SIGLACODICE")).toString())
               ? QStringLiteral("S")
               : QStringLiteral("N");
  return righe_.at(r).value(campo);
}

void ModelloRicercaListino::AggiornaSelezione() {
  const int c = Colonna(QStringLiteral("SELEZIONATO"));
  if (!righe_.isEmpty()) emit dataChanged(index(0, c), index(rowCount() - 1, c));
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
  const QVariant v = Valore(index.row(), campo);
  if (campo == QLatin1String("SELEZIONATO")) {
    if (role == Qt::CheckStateRole) return v.toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
    return role == Qt::UserRole ? v : QVariant();
  }
  if (role == Qt::UserRole) return v;
  if (role != Qt::DisplayRole) return {};
  switch (v.typeId()) {
    case QMetaType::Double:
      return formatoNumero(v.toDouble(), 2);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      return formatoData(v.toDate());
    default:
      return v.toString().trimmed();
  }
}

QVariant ModelloRicercaListino::headerData(int section, Qt::Orientation o, int role) const {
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
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool ModelloRicercaListino::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !finite_;
}

void ModelloRicercaListino::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || finite_) return;
  QVector<QSqlRecord> nuove;
  while (nuove.size() < RighePerLettura) {
    if (!query_.query.next()) {
      finite_ = true;
      break;
    }
    QSqlRecord r = query_.query.record();
    for (int i = 0; i < r.count(); ++i) r.setValue(i, query_.query.value(i));
    nuove << r;
  }
  if (!nuove.isEmpty()) {
    beginInsertRows({}, static_cast<int>(righe_.size()),
                    static_cast<int>(righe_.size() + nuove.size() - 1));
    righe_ += nuove;
    endInsertRows();
  }
  emit righeLette();
}

}  // namespace orv
