#pragma once
// The calls to the price-list library that the headless entry points share
// (orv_integrazioni chiamate, Orvilant_RK --chiamate-listini): a JSON array's values as the
// binding's Variants, and the binding's answer with its state.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace orv {
class InterazioneRegistrata;
class TDM_RK;
}  // namespace orv

namespace orv::strumento {

// Arrays as lists, whole numbers within 32 bits as integers, other numbers as reals.
QVariant VarianteDaJson(const QJsonValue& v);
// ["listini", NAME, PAR] through the main data module's binding: `risultato`, `caricata` and
// `listaGrossisti`.
QJsonObject ChiamataListini(TDM_RK& dm, const QString& nome, const QJsonValue& par);
// What was said to the user from message `da` on.
QJsonArray Detti(const InterazioneRegistrata& interazione, qsizetype da);

}  // namespace orv::strumento
