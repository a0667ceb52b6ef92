#pragma once
// Who may get in: the users of CASTRONE, and the administrator and confirmation credentials,
// which are settings of CFGDB.txt (section Sicurezza) kept as hashes, shipped with fixed
// defaults. Passwords are never logged or shown.
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

namespace orv {

class ServizioLogin {
 public:
  ServizioLogin(QSqlDatabase db, QString fileConfigurazione);

  // No user at all: the first start lets anyone in.
  bool tabellaUtentiVuota(bool* errore = nullptr) const;
  // Exactly one CASTRONE row with that name and password; an old clear password that matches
  // is stored hashed. `riga` gets the user's row.
  bool verificaUtente(const QString& utente, const QString& password,
                      QSqlRecord* riga = nullptr) const;
  bool verificaAmministratore(const QString& utente, const QString& password) const;
  bool verificaConferma(const QString& utente, const QString& password) const;

  // Changes the administrator or confirmation credentials (stored hashed).
  bool impostaAmministratore(const QString& utente, const QString& password) const;
  bool impostaConferma(const QString& utente, const QString& password) const;

  static constexpr char Sezione[] = "Sicurezza";

 private:
  bool verificaFisse(const char* chiaveUtente, const char* chiavePassword,
                     const char* utenteDefault, const char* passwordDefault,
                     const QString& utente, const QString& password) const;

  QSqlDatabase db_;
  QString file_;
};

}  // namespace orv
