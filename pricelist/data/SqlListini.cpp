#include "pricelist/data/SqlListini.h"

#include "platform/FbClient.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orv::sql {
namespace {

bool esiste(QSqlDatabase& db, const char* testo, const QString& nome) {
  bool ok = false;
  const QVariant v = Valore(db, QString::fromLatin1(testo), {nome.trimmed().toUpper()}, &ok);
  return ok && v.isValid() && !v.isNull();
}

}  // namespace

bool Esegui(QSqlDatabase& db, const QString& testo, const QVariantList& valori, QString* errore) {
  if (valori.isEmpty() && db.driverName() == QLatin1String("QIBASE") && db.isOpen())
    return EseguiInTransazionePropria(db, testo, errore);
  // Without the caller's transaction the driver commits by itself and hides a failed commit,
  // where Firebird refuses many structure changes: the statement gets its own, checked one.
  const bool propria = db.isOpen() && db.transaction();
  bool ok = false;
  {
    QSqlQuery q(db);
    ok = q.prepare(testo);
    if (ok) {
      for (const QVariant& v : valori) q.addBindValue(v);
      ok = q.exec();
    }
    if (!ok && errore) *errore = q.lastError().text();
  }
  if (propria) {
    if (ok && !db.commit()) {
      ok = false;
      if (errore) *errore = db.lastError().text();
    }
    if (!ok) db.rollback();
  }
  return ok;
}

QVariant Valore(QSqlDatabase& db, const QString& testo, const QVariantList& valori, bool* ok) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  bool riuscito = q.prepare(testo);
  if (riuscito) {
    for (const QVariant& v : valori) q.addBindValue(v);
    riuscito = q.exec();
  }
  if (ok) *ok = riuscito;
  if (riuscito && q.next()) return q.value(0);
  return {};
}

bool EsisteProcedura(QSqlDatabase& db, const QString& nome) {
  return esiste(db, "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?",
                nome);
}

bool EsisteGeneratore(QSqlDatabase& db, const QString& nome) {
  return esiste(db, "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?",
                nome);
}

bool EsisteTrigger(QSqlDatabase& db, const QString& nome) {
  return esiste(db, "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?", nome);
}

bool EsisteVincolo(QSqlDatabase& db, const QString& nome) {
  return esiste(db,
                "SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS "
                "WHERE RDB$CONSTRAINT_NAME = ?",
                nome);
}

int ContaColonne(QSqlDatabase& db, const QString& tabella) {
  bool ok = false;
  const QVariant v = Valore(db,
                            "SELECT COUNT(*) FROM RDB$RELATION_FIELDS F JOIN RDB$RELATIONS R "
                            "ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
                            "WHERE R.RDB$RELATION_NAME = ? AND R.RDB$VIEW_BLR IS NULL "
                            "AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0",
                            {tabella.trimmed().toUpper()}, &ok);
  return ok ? v.toInt() : -1;
}

}  // namespace orv::sql
