#pragma once
// What orv_pagamenti's JSON commands share: exit codes, the messages said and the check of a
// request's keys.
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "platform/Interazione.h"

namespace orv::pagamenti {

inline constexpr int Ok = 0, Rifiutato = 1, Errato = 2;

inline QJsonArray Messaggi(const InterazioneRegistrata& i) {
  QJsonArray m;
  for (const QString& t : i.testi()) m << t;
  return m;
}

inline bool ControllaChiavi(const QJsonObject& o, const QStringList& ammesse, QString& motivo) {
  for (const QString& k : o.keys())
    if (!ammesse.contains(k)) {
      motivo = QStringLiteral("Chiave sconosciuta: ") + k;
      return false;
    }
  return true;
}

}  // namespace orv::pagamenti
