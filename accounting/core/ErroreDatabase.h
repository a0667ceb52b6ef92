#pragma once
// The database's own error, handed to the caller as the data module's routines promise.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace orv::contabilita {

class ErroreDatabase : public std::runtime_error {
 public:
  explicit ErroreDatabase(const QString& testo)
      : std::runtime_error(testo.toStdString()), testo_(testo) {}
  const QString& testo() const { return testo_; }

 private:
  QString testo_;
};

// Runs one statement on the connection: in its open transaction, if any, else in one of its
// own committed at once; throws the engine's words on error.
void EseguiContabile(const QSqlDatabase& db, const QString& sql, const QVariantList& valori = {});
// Opens a query positioned before its first row; throws on error.
QSqlQuery ApriContabile(const QSqlDatabase& db, const QString& sql, const QVariantList& valori = {});
// First column of the first row, or an invalid QVariant when there is no row; throws when the
// query or the reading of that row fails.
QVariant ValoreContabile(const QSqlDatabase& db, const QString& sql, const QVariantList& valori = {});
// Whether the engine's words tell that another desk changed the same row at the same moment
// (an update conflict or a deadlock): the work is rolled back and can run again.
bool EConflitto(const QString& testo);

}  // namespace orv::contabilita
