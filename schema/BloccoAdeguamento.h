#pragma once
// Serialises structure upgrades of one database between copies of the program: a row of a
// small table held by an update in a transaction of its own. A second copy retries until the
// first one commits (or ends), then checks the version again.
#include <QString>

#include "platform/FbClient.h"

namespace orv {

class BloccoAdeguamento : public BloccoRiga {
 public:
  // nomeDatabase as the client library takes it ("path" or "host:path"). The lock table must
  // exist (see TabellaBlocco).
  BloccoAdeguamento(QString nomeDatabase, QString utente, QString password)
      : BloccoRiga(std::move(nomeDatabase), std::move(utente), std::move(password),
                   TabellaBlocco, CampoBlocco, QStringLiteral("ADEGUAMENTO")) {}

  static constexpr const char* TabellaBlocco = "TRACCIATI_BLOCCO";
  static constexpr const char* CampoBlocco = "CHIAVE";
  static constexpr const char* DominioBlocco = "BLOCCO_DOM";
};

}  // namespace orv
