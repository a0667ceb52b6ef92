#pragma once
// orv_anagrafiche's commands on the item list, the inventory and the sheet imports: each reads
// its request, runs it on the data module and fills the output object; the exit code.
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orv {
class TDM_RK;
}

namespace orv::strumento {

extern const QStringList kChiaviArticoli;
extern const QStringList kChiaviInventario;
extern const QStringList kChiaviImportaAnagrafica;

int ComandoArticoli(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo);
int ComandoInventario(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo);
int ComandoImportaAnagrafica(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo);

}  // namespace orv::strumento
