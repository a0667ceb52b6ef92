#pragma once
// Serialises structure upgrades of one database between copies of the program: a row of a
// small table held by an update in a transaction of its own. A second copy retries until the
// first one commits (or ends), then checks the version again.
#include <QString>

namespace orv {

class BloccoAdeguamento {
 public:
  // nomeDatabase as the client library takes it ("path" or "host:path").
  BloccoAdeguamento(QString nomeDatabase, QString utente, QString password);
  ~BloccoAdeguamento();
  BloccoAdeguamento(const BloccoAdeguamento&) = delete;
  BloccoAdeguamento& operator=(const BloccoAdeguamento&) = delete;

  // Waits up to attesaMs (processing pending events) for the lock; true when held.
  // The lock table must exist (see TabellaBlocco).
  bool acquisisci(int attesaMs);
  // One attempt only.
  bool prova();
  void rilascia();
  bool attivo() const { return tr_ != 0; }
  QString ultimoErrore() const { return errore_; }

  static constexpr const char* TabellaBlocco = "TRACCIATI_BLOCCO";
  static constexpr const char* CampoBlocco = "CHIAVE";
  static constexpr const char* DominioBlocco = "BLOCCO_DOM";

 private:
  bool collega();

  QString nome_, utente_, password_;
  QString errore_;
  unsigned int db_ = 0;  // isc handles (FB_API_HANDLE)
  unsigned int tr_ = 0;
};

}  // namespace orv
