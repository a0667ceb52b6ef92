#pragma once
// The current main database, built once per test run into template files (see
// tests/support/Modelli.h); each test that needs a fresh current database gets a copy.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orv::test {

// The structure as the upgrade of an empty database leaves it, or the archive a first start
// leaves (that structure with the default records).
enum class Modello { Struttura, Archivio };

struct ModelloStruttura {
  QString percorso;
  QStringList errori;  // failed statements (refused records) of the run that built it
  bool eseguito = false;  // the upgrade steps ran
};

const ModelloStruttura& modelloStrutturaCorrente(Modello modello = Modello::Struttura);

// Copies a template to cartella/nome and returns the copy's path.
QString copiaDatabaseCorrente(const QString& cartella, const QString& nome = "OVRK.FDB",
                              Modello modello = Modello::Struttura);

// Small read helpers on a connection.
QVariant valore(QSqlDatabase& db, const QString& sql, const QVariantList& parametri = {});
QStringList campiTabella(QSqlDatabase& db, const QString& tabella);
bool eseguiSql(QSqlDatabase& db, const QString& sql, const QVariantList& parametri = {});

}  // namespace orv::test
