#pragma once
// Short reads of committed rows on the main connection, made while no transaction of the
// caller's is open (a typed row's price-list links and the like): they all go through one
// read-only, read-committed transaction of the main data module instead of a transaction started
// and committed for each read, whose commit waits for a page written to the disk. Such a
// transaction sees every commit as it happens and holds back neither other desks nor garbage
// collection, so it stays open: started at the first read, started again on a new attachment (the
// connection reopened) and after a failed read, ended with the module. It does not see the
// uncommitted writes of a transaction in progress: reads that need them run in that transaction.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>

#include "core/datamodule/RegistroServizi.h"

namespace orv {

class LettoreFb;
class TDM_RK;

class LettoreArchivio {
 public:
  explicit LettoreArchivio(TDM_RK& dm);
  ~LettoreArchivio();
  LettoreArchivio(const LettoreArchivio&) = delete;
  LettoreArchivio& operator=(const LettoreArchivio&) = delete;

  // Up to `massimo` rows (-1 every row) of a SELECT on the main connection, values bound in order
  // to its "?" marks. False with the engine's words in `errore`; the next read starts afresh.
  bool Righe(const QString& sql, const QVariantList& valori, int massimo,
             QList<QVariantList>* righe, QString* errore = nullptr);
  // Frees the prepared statements (they keep the tables they read in use), not the transaction.
  void RilasciaIstruzioni();

 private:
  TDM_RK& dm_;
  QSqlDatabase connessione_;  // the one the reader was made on
  std::unique_ptr<LettoreFb> lettore_;
};

template <>
struct Servizio<LettoreArchivio> : Facoltativo {
  static constexpr char nome[] = "LettoreArchivio";
  static std::unique_ptr<LettoreArchivio> predefinito(TDM_RK& dm) {
    return std::make_unique<LettoreArchivio>(dm);
  }
};

}  // namespace orv
