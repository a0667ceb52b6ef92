#pragma once
// The one transaction scope for a unit of work on a connection. With no transaction of the
// caller's open, the scope starts one of its own; inside the caller's it joins it and leaves the
// outcome to the caller. conferma() commits a transaction of its own and answers with the
// engine's words when the commit is refused; the destructor rolls back what was not confirmed.
#include <QSqlDatabase>
#include <QString>

namespace orv {

class TransazioneFb {
 public:
  explicit TransazioneFb(const QSqlDatabase& db);
  ~TransazioneFb();
  TransazioneFb(const TransazioneFb&) = delete;
  TransazioneFb& operator=(const TransazioneFb&) = delete;

  // False when no statement can run: the connection is not open (errore() says why).
  bool aperta() const { return aperta_; }
  // True when the scope started the transaction, false when it joined the caller's.
  bool propria() const { return propria_; }
  // Why the scope could not open, or why its commit was refused.
  QString errore() const { return errore_; }

  // Ends the scope with its work kept: a transaction of its own is committed (a refused commit
  // is rolled back, false with the engine's words); a joined one is the caller's to end.
  bool conferma(QString* errore = nullptr);
  // Ends the scope with its work undone now: a transaction of its own is rolled back (a later
  // conferma() then fails).
  void annulla();

  // Whether a scope holds a transaction of its own open on the connection, so that statements
  // run now join it (one opened by hand, outside a scope, is not known). Asking starts nothing.
  static bool InCorso(const QSqlDatabase& db);

 private:
  QSqlDatabase db_;
  bool aperta_ = false;
  bool propria_ = false;
  enum class Stato { InCorso, Confermata, Annullata } stato_ = Stato::InCorso;
  void segna(bool aperta);
  QString errore_;
};

}  // namespace orv
