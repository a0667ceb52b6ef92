/*
 * Passes JSON arguments to the price-list binding of the data module and returns its answer as
 * JSON. The messages recorded meanwhile are collected separately, from a position the caller
 * supplies.
 */
#include "apps/tools/strumento/ChiamateListini.h"

#include <cmath>

#include "apps/tools/strumento/Json.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"

namespace orv::strumento {

QVariant VarianteDaJson(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::Array: {
      QVariantList l;
      for (const QJsonValue& e : v.toArray()) l << VarianteDaJson(e);
      return l;
    }
    case QJsonValue::Double: {
      const double d = v.toDouble();
      // 3.0 becomes the integer 3, while 2.5 and 3000000000 stay reals.
      if (d == static_cast<double>(static_cast<qint64>(d)) && std::abs(d) < 2147483648.0)
        return static_cast<int>(d);
      return d;
    }
    case QJsonValue::Bool:
      return v.toBool();
    case QJsonValue::String:
      return v.toString();
    // Null and objects both become an invalid QVariant.
    default:
      return {};
  }
}

QJsonObject ChiamataListini(TDM_RK& dm, const QString& nome, const QJsonValue& par) {
  QJsonObject r;
  // The call comes first, so that `caricata` and the list below show the state it leaves behind.
  r.insert("risultato", InJson(dm.Lancia_DLL_Listini(QString(), nome, VarianteDaJson(par),
                                                     dm._Handle_Listini)));
  r.insert("caricata", dm._Handle_Listini != 0);
  QJsonArray gruppi;
  for (const QString& g : dm.ListaGrossistiLISTINI) gruppi.append(g);
  r.insert("listaGrossisti", gruppi);
  return r;
}

// A `da` equal to the number of messages gives an empty array.
QJsonArray Detti(const InterazioneRegistrata& interazione, qsizetype da) {
  QJsonArray detto;
  for (qsizetype i = da; i < interazione.messaggi.size(); ++i)
    detto.append(interazione.messaggi.at(i).testo);
  return detto;
}

}  // namespace orv::strumento
