#include "pricelist/data/SqlListini.h"

#include "platform/CatalogoFb.h"
#include "platform/FbClient.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orv::sql {
namespace {

QString nomeCatalogo(const QString& nome) { return nome.trimmed().toUpper(); }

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
  return CatalogoFb(db).EsisteProcedura(nomeCatalogo(nome));
}

bool EsisteGeneratore(QSqlDatabase& db, const QString& nome) {
  return CatalogoFb(db).EsisteGeneratore(nomeCatalogo(nome));
}

bool EsisteTrigger(QSqlDatabase& db, const QString& nome) {
  return CatalogoFb(db).EsisteTrigger(nomeCatalogo(nome));
}

bool EsisteVincolo(QSqlDatabase& db, const QString& nome) {
  return CatalogoFb(db).EsisteVincolo(nomeCatalogo(nome));
}

int ContaColonne(QSqlDatabase& db, const QString& tabella) {
  CatalogoFb c(db);
  const int n = c.ContaColonne(nomeCatalogo(tabella));
  return c.Riuscita() ? n : -1;
}

}  // namespace orv::sql
