/*
 * Recognises the columns of a Firebird result that need special reading, by checking the driver
 * first and then the type the driver reports for the field. ColonneCharFisse works the flags out
 * once per record, so that ValoreLetto can then strip the padding row by row without asking again.
 */
#include "platform/dataset/ValoriLetti.h"

#include <QSqlField>
#include <QString>

namespace orv {

namespace {
// Firebird's SQL_TEXT, without the nullable bit, as QIBASE reports it in QSqlField::typeID().
constexpr int SqlText = 452;
constexpr int SqlBlob = 520;

// The column holds fixed-length CHAR text, as a Firebird result describes it.
bool CampoCharFisso(const QSqlRecord& record, int colonna) {
  if (colonna < 0 || colonna >= record.count()) return false;
  const QSqlField campo = record.field(colonna);
  // Clearing the lowest bit drops the nullable mark, so 452 and 453 both count as SqlText.
  return campo.metaType().id() == QMetaType::QString && (campo.typeID() & ~1) == SqlText;
}

}  // namespace

bool ColonnaCharFissa(const QSqlRecord& record, int colonna, const QSqlDatabase& db) {
  return db.driverName() == QLatin1String("QIBASE") && CampoCharFisso(record, colonna);
}

bool ColonnaCharFissa(const QSqlRecord& record, int colonna, const QSqlDriver* driver) {
  return driver && driver->dbmsType() == QSqlDriver::Interbase && CampoCharFisso(record, colonna);
}

bool ColonnaBlobTesto(const QSqlRecord& record, int colonna, const QSqlDatabase& db) {
  if (colonna < 0 || colonna >= record.count()) return false;
  if (db.driverName() != QLatin1String("QIBASE")) return false;
  const QSqlField campo = record.field(colonna);
  return (campo.typeID() & ~1) == SqlBlob && campo.precision() > 0;
}

QVector<bool> ColonneCharFisse(const QSqlRecord& record, const QSqlDatabase& db) {
  QVector<bool> fisse(record.count(), false);
  for (int i = 0; i < record.count(); ++i) fisse[i] = ColonnaCharFissa(record, i, db);
  return fisse;
}

// Null values return as they came, so null stays distinct from empty. "AB  " is cut from 4
// characters to 2; a text of blanks alone becomes empty, not null.
QVariant SenzaRiempimento(const QVariant& valore) {
  if (valore.isNull() || valore.metaType().id() != QMetaType::QString) return valore;
  QString testo = valore.toString();
  qsizetype fine = testo.size();
  while (fine > 0 && testo.at(fine - 1) == QLatin1Char(' ')) --fine;
  if (fine == testo.size()) return valore;
  testo.truncate(fine);
  return testo;
}

}  // namespace orv
