#pragma once
// What the choice dialog reads from the database, kept apart from its widgets.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orv {

// A document type as the type picker (kind 4) lists it.
struct VoceTipoDocumento {
  QString codice;
  QString descrizione;
  QString gruppo;  // caption of its group
};

// The group caption of a type by the first letter of its FLAG_SYS (any case); "" for others.
QString GruppoTipoDocumento(const QString& flagSys);
// The types of TIPODOCEM not marked deleted, by description; none when the query fails.
QList<VoceTipoDocumento> TipiDocumento(const QSqlDatabase& db);
// The price-list codes (SIGLALIS) joined to a price list in CONNESSIONI, sorted (kind 11).
QStringList SigleListino(const QSqlDatabase& db, const QString& listino);

}  // namespace orv
