/*
 * Runs the CSV import on the data module's connection and maps its result: a failure gives 1 with
 * its reason, a completed import gives the count together with its list of row errors.
 */
#include "apps/tools/documento/ElectroCod.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/datamodule/TDM_RK.h"
#include "documents/services/ElectroCod.h"

namespace orv::documento {

int ElectroCod(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo) {
  const EsitoElectroCod e = ImportaElectroCodFromCSV(dm.Connessione, arg.value(0));
  if (!e.ok) {
    motivo = e.errore;
    return 1;
  }
  uscita = QJsonDocument(QJsonObject{{QStringLiteral("importati"), e.importati},
                                     {QStringLiteral("errori"), QJsonArray::fromStringList(e.errori)}});
  return 0;
}

}  // namespace orv::documento
