#pragma once
// Reads over the module's memory tables by local SQL that leave the tables as they are: the row
// events read while a row is being posted, when the shared local helpers would post it first.
// The statements are prepared once per table and text, as the events run them for every row.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <utility>

class QSqlQuery;

namespace orv {

class MemTable;

class LettureLocali {
 public:
  LettureLocali();
  ~LettureLocali();
  // The columns of the first row of a local select (empty when there is no row or it fails);
  // the values bound to ?, in order.
  QVariantList Riga(MemTable& tabella, const QString& sql, const QVariantList& valori);
  // The first column of every row, as text.
  QStringList Colonna(MemTable& tabella, const QString& sql, const QVariantList& valori);
  // Frees the prepared statements: before a table goes or changes its fields.
  void Dimentica();

 private:
  QSqlQuery* Esegui(MemTable& tabella, const QString& sql, const QVariantList& valori);

  std::map<std::pair<const MemTable*, QString>, std::unique_ptr<QSqlQuery>> preparate_;
};

}  // namespace orv
