#pragma once
// What the stand-ins of the outside libraries record when the environment variable
// ORV_REGISTRO_SOSTITUTI names a file: one line per call appended to it,
//   <base name> <export> <parameter as compact JSON, null when none>
// and "<base name> CARICAMENTO null" / "SCARICAMENTO null" when the library is mapped and
// unmapped. Nothing is written when the variable is unset.
#include <QJsonValue>
#include <QVariant>

namespace orv::sostituti {

void RegistraChiamata(const char* base, const char* esportazione, const QJsonValue& parametro);
// A Variant as JSON: arrays, texts, numbers, Booleans; an empty Variant is null.
QJsonValue JsonDa(const QVariant& valore);
// Without Qt: safe while the library is being mapped or unmapped.
void RegistraEvento(const char* base, const char* evento);

}  // namespace orv::sostituti

// Put once in a stand-in's source.
#define ORV_REGISTRA_CARICAMENTO(BASE)                                \
  __attribute__((constructor)) static void orv_sostituto_caricato() { \
    orv::sostituti::RegistraEvento(BASE, "CARICAMENTO");              \
  }                                                                   \
  __attribute__((destructor)) static void orv_sostituto_scaricato() { \
    orv::sostituti::RegistraEvento(BASE, "SCARICAMENTO");             \
  }
