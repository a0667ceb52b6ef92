/*
 * Builds an up-to-date database once, by running the real upgrade on an empty file, and hands out
 * file copies of it along with small query helpers. The first request triggers the build; later
 * ones only copy. A refused statement is recorded as a test failure by valore and eseguiSql, while
 * campiTabella just returns an empty list.
 */
#include "tests/schema/StrutturaCorrente.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "platform/FbClient.h"
#include "schema/TDMTracciati.h"
#include "tests/support/TestSupport.h"

namespace orv::test {

// The function-local statics make the build run once, on first use. The folder is static too,
// because QTemporaryDir deletes its contents when destroyed and the template must last for later
// copies.
const ModelloStruttura& modelloStrutturaCorrente() {
  static const std::unique_ptr<QTemporaryDir> cartella = std::make_unique<QTemporaryDir>();
  static const ModelloStruttura modello = [] {
    ModelloStruttura m;
    m.percorso = creaDatabaseVuoto(cartella->path(), "MODELLO.FDB");
    {
      // The inner block ends both db and t, which holds a second handle in Connessione, before
      // removeDatabase; otherwise Qt warns that the connection is still in use.
      QSqlDatabase db = apriDatabase(m.percorso, "modello_struttura");
      TDMTracciati t;
      t.Connessione = db;
      t.TitoloApplicazione = TitoloProgrammaPrincipale;
      t.CartellaProgramma = cartella->path();
      t.CartellaLog = cartella->path();
      m.eseguito = t.ControlloTracciati();
      m.errori = t.StringListErrori;
      db.close();
    }
    QSqlDatabase::removeDatabase("modello_struttura");
    return m;
  }();
  return modello;
}

QString copiaDatabaseCorrente(const QString& cartella, const QString& nome) {
  const QString destinazione = QDir(cartella).filePath(nome);
  // QFile::copy does not overwrite, so an older copy goes first. A failed copy is recorded, but
  // the path is still returned.
  QFile::remove(destinazione);
  EXPECT_TRUE(QFile::copy(modelloStrutturaCorrente().percorso, destinazione));
  QFile::setPermissions(destinazione, QFile::ReadOwner | QFile::WriteOwner);
  return destinazione;
}

namespace {
bool prepara(QSqlQuery& q, const QString& sql, const QVariantList& parametri) {
  if (!q.prepare(sql)) return false;
  for (const QVariant& p : parametri) q.addBindValue(p);
  return q.exec();
}
}  // namespace

QVariant valore(QSqlDatabase& db, const QString& sql, const QVariantList& parametri) {
  QSqlQuery q(db);
  if (!prepara(q, sql, parametri)) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return {};
  }
  // No row gives an invalid QVariant, which toInt() turns into 0 just like a null or a real zero.
  return q.next() ? q.value(0) : QVariant();
}

QStringList campiTabella(QSqlDatabase& db, const QString& tabella) {
  QSqlQuery q(db);
  QStringList campi;
  if (prepara(q,
              "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
              "ORDER BY RDB$FIELD_POSITION",
              {tabella}))
    while (q.next()) campi << q.value(0).toString();
  return campi;
}

bool eseguiSql(QSqlDatabase& db, const QString& sql, const QVariantList& parametri) {
  // Structure statements through the upgrade's runner: the driver hides a failed commit.
  static const QRegularExpression ddl("^\\s*(CREATE|ALTER|DROP|RECREATE)\\b",
                                      QRegularExpression::CaseInsensitiveOption);
  // Only a leading keyword without parameters takes this way: "CREATE OR ALTER PROCEDURE ..." goes
  // to the runner, "INSERT ..." to the driver.
  if (parametri.isEmpty() && ddl.match(sql).hasMatch()) {
    const bool ok = EseguiInTransazionePropria(db, sql);
    if (!ok) ADD_FAILURE() << sql.toStdString();
    return ok;
  }
  QSqlQuery q(db);
  const bool ok = prepara(q, sql, parametri);
  if (!ok) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return ok;
}

}  // namespace orv::test
