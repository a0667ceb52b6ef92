#pragma once
// Idempotent database object helpers: each looks the object up in the system tables and
// creates or aligns it only when needed. Identifiers are upper-cased and must match
// ^[A-Z_][A-Z0-9_$]*$; an invalid one makes the routine do nothing (false where it answers).
// Statement failures are silent except where a routine answers.
#include <QSqlDatabase>
#include <QString>

namespace orv {

bool EsisteDominio(const QSqlDatabase& db, const QString& nome);
// Aligns the type of an existing non-BLOB domain, or creates it (with DEFAULT when given).
bool CreaDominio(const QSqlDatabase& db, const QString& nome, const QString& tipo,
                 const QString& predefinito);
// The 24 standard domains in order (only STR_15 with the flag); the first failure stops.
bool CreaDomini(const QSqlDatabase& db, bool soloStr15 = false);
// Creates the table with the field, adds the field, or moves it onto the domain and sets it
// not null when asked (never nullable again).
void AdeguaCampo(const QSqlDatabase& db, const QString& tabella, const QString& campo,
                 const QString& dominio, bool nonNullo);
void CreaChiavePrimaria(const QSqlDatabase& db, const QString& tabella, const QString& nome,
                        const QString& campi);
// Index prefix + "_IDX_" + fields joined by "_" (prefix defaults to the table).
void CreaIndice(const QSqlDatabase& db, const QString& tabella, const QString& campi, bool unico,
                const QString& prefisso = QString());
// GEN_<table>_ID, trigger <table>_BI and procedure SP_GEN_<table>_ID.
void CreaGeneratore(const QSqlDatabase& db, const QString& tabella, const QString& campoChiave);

}  // namespace orv
