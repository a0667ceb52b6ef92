#pragma once
// Serialises the structure work on one database between programs and desks: a row of a small
// table of its own (made when missing) held by a transaction on an attachment of its own. The
// loser waits, then finds the work done. The same on embedded files and on a server.
#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace orv {

class BloccoRiga;

class BloccoStrutturaDb {
 public:
  // `tabella`: the lock table's name, written by the program (never by users).
  BloccoStrutturaDb(const QSqlDatabase& db, QString tabella);
  ~BloccoStrutturaDb();
  BloccoStrutturaDb(const BloccoStrutturaDb&) = delete;
  BloccoStrutturaDb& operator=(const BloccoStrutturaDb&) = delete;

  // Waits up to attesaMs; false with the reason in errore() when the lock was not obtained
  // (also when the program was asked to end meanwhile).
  bool acquisisci(int attesaMs);
  const QString& errore() const { return errore_; }

 private:
  QSqlDatabase db_;
  QString tabella_;
  std::unique_ptr<BloccoRiga> riga_;
  QString errore_;
};

inline constexpr int AttesaBloccoStrutturaPredefinitaMs = 10 * 60 * 1000;

}  // namespace orv
