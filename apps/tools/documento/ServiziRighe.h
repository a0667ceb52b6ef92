#pragma once
// orv_documento's commands of the document services: row numbers, links to derived documents,
// drag-XML values and a subject copied into a new head. They take plain arguments (no JSON
// request, except numeri-riga's) and answer one JSON text.
#include <QJsonDocument>
#include <QString>
#include <QStringList>

namespace orv {

class TDM_RK;

namespace documento {

// The number of arguments after the command's name, -1 for a command that is not one of these.
int ArgomentiServizio(const QString& comando);

// Each: the exit code (0 done, 1 refused, 2 bad arguments), the reason in `motivo` when not 0.
int NumeriRiga(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo);
int Collega(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo);
int Scollega(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo);
int Collegamenti(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo);
int XmlValori(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo);
int SoggettoInTesta(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo);

}  // namespace documento
}  // namespace orv
