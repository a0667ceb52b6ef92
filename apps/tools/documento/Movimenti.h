#pragma once
// orv_documento's `movimenti <JSON>`: stock movement statistics as the frame searches them.
// parametri (the five elements: customer id, item id, origin row id, customer name, item code),
// periodo and anno, or dal and al (yyyy-mm-dd, the date editors), non_codificati, utente, pivot
// {righe: [fields], colonne: [fields], dati: field}. Prints {"righe", "pivot"}: the pivot as
// {"righe", "colonne", "celle" [[…]], "totali_righe", "totali_colonne", "totale"}, null without
// one. Exit 0 done, 1 refused (the user's filter, an unreadable date; the reason on the error
// stream), 2 bad arguments or an unknown pivot field.
#include <QJsonObject>
#include <QString>

namespace orv {
class TDM_RK;
namespace documento {
int Movimenti(TDM_RK& dm, const QJsonObject& richiesta, QJsonObject& uscita, QString& motivo);
}  // namespace documento
}  // namespace orv
