/*
 * Passes each number of a JSON array through the static TDM_RK::SettaDecimali and collects the
 * results in the same order.
 */
#include "apps/tools/documento/Decimali.h"

#include <QJsonArray>

#include "core/datamodule/TDM_RK.h"

namespace orv::documento {

int Decimali(const QStringList& arg, QJsonDocument& uscita, QString& motivo) {
  QJsonParseError errore;
  const QJsonDocument valori = QJsonDocument::fromJson(arg.value(0).toUtf8(), &errore);
  if (errore.error != QJsonParseError::NoError || !valori.isArray()) {
    motivo = QStringLiteral("Atteso un elenco JSON di numeri: ") + arg.value(0);
    return 2;
  }
  QJsonArray formati;
  for (const QJsonValue& v : valori.array()) {
    // One non-number, even a quoted "12", refuses the whole list; uscita is set only after the
    // loop, so a refusal leaves it untouched.
    if (!v.isDouble()) {
      motivo = QStringLiteral("Valore non numerico nell'elenco: ") +
               QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
      return 2;
    }
    formati.append(TDM_RK::SettaDecimali(v.toDouble()));
  }
  uscita = QJsonDocument(formati);
  return 0;
}

}  // namespace orv::documento
