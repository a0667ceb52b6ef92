#pragma once
// Catalogue probes and one-statement runs on a price-list connection. Every structure
// statement runs on its own and is committed at once, so one refused change never undoes
// the others.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace orv::sql {

// Runs one statement with positional values; false (and the engine's text in `errore`) on
// failure.
bool Esegui(QSqlDatabase& db, const QString& testo, const QVariantList& valori = {},
            QString* errore = nullptr);
// First column of the first row, or an invalid QVariant when there is none or it fails.
QVariant Valore(QSqlDatabase& db, const QString& testo, const QVariantList& valori = {},
                bool* ok = nullptr);

bool EsisteProcedura(QSqlDatabase& db, const QString& nome);
bool EsisteGeneratore(QSqlDatabase& db, const QString& nome);
bool EsisteTrigger(QSqlDatabase& db, const QString& nome);
bool EsisteVincolo(QSqlDatabase& db, const QString& nome);
// Columns of a user table (views and system tables excluded); -1 when the query fails.
int ContaColonne(QSqlDatabase& db, const QString& tabella);

}  // namespace orv::sql
