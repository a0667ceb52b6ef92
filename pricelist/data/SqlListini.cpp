#include "pricelist/data/SqlListini.h"

#include "platform/IstruzioniFb.h"

namespace orv::sql {
namespace {

bool esiste(QSqlDatabase& db, const char* testo, const QString& nome) {
  bool ok = false;
  const QVariant v = Valore(db, QString::fromLatin1(testo), {nome.trimmed().toUpper()}, &ok);
  return ok && v.isValid() && !v.isNull();
}

}  // namespace

bool Esegui(QSqlDatabase& db, const QString& testo, const QVariantList& valori, QString* errore) {
  return EseguiControllato(db, testo, valori, errore);
}

QVariant Valore(QSqlDatabase& db, const QString& testo, const QVariantList& valori, bool* ok) {
  QVariant v;
  const bool riuscito = PrimoValore(db, testo, valori, &v);
  if (ok) *ok = riuscito;
  return v;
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
