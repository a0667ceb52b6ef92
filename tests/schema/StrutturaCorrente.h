#pragma once
// The current main database structure, built once per test run into a template file; each
// test that needs a fresh current database gets a copy of it.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orv::test {

struct ModelloStruttura {
  QString percorso;
  QStringList errori;  // failed statements of the run that built it
  bool eseguito = false;
};

const ModelloStruttura& modelloStrutturaCorrente();

// Copies the template to cartella/nome and returns the copy's path.
QString copiaDatabaseCorrente(const QString& cartella, const QString& nome = "OVRK.FDB");

// Small read helpers on a connection.
QVariant valore(QSqlDatabase& db, const QString& sql, const QVariantList& parametri = {});
QStringList campiTabella(QSqlDatabase& db, const QString& tabella);
bool eseguiSql(QSqlDatabase& db, const QString& sql, const QVariantList& parametri = {});

}  // namespace orv::test
