#pragma once
// What every command of orv_servizi_dm shares: the checks of its arguments, each throwing
// ArgomentiErrati, and how its answers print values and ids.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orv::servizi_dm {

struct ArgomentiErrati {
  QString testo;
};

qint64 Id(const QString& testo, const char* cosa);
// From `minimo` to `massimo` arguments (a negative `massimo`: no upper limit).
void Quanti(const QString& comando, const QStringList& p, int minimo, int massimo);
// A JSON text: any document, or an object.
QJsonDocument Documento(const QString& testo);
QJsonObject Oggetto(const QString& testo);

// A value as the answers print it: null when empty (an empty text, an invalid date).
QJsonValue ValoreONull(const QVariant& v);
QJsonArray Ids(const QList<qint64>& ids);

}  // namespace orv::servizi_dm
