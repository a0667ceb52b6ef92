/*
 * Checks names and passwords, for users against the CASTRONE table and for the administrator and
 * confirmation pairs against the settings file. Both ways rely on verificaPassword, which also
 * tells whether the stored value was still in clear; if so, a successful check replaces it with a
 * hash. The two fixed pairs share verificaFisse and differ only in their keys and defaults.
 */
#include "core/datamodule/Login.h"

#include <QSqlQuery>

#include "core/config/Configurazione.h"
#include "platform/HashPassword.h"

namespace orv {
namespace {

constexpr char kUtenteFisso[] = "velko";
constexpr char kPasswordAmministratore[] = "729";
constexpr char kPasswordConferma[] = "velko";

}  // namespace

ServizioLogin::ServizioLogin(QSqlDatabase db, QString fileConfigurazione)
    : db_(std::move(db)), file_(std::move(fileConfigurazione)) {}

// A failed query returns false and sets errore, so a database fault is not taken for an empty
// table.
bool ServizioLogin::tabellaUtentiVuota(bool* errore) const {
  QSqlQuery q(db_);
  const bool ok = q.exec("SELECT FIRST 1 1 FROM CASTRONE");
  if (errore) *errore = !ok;
  return ok && !q.next();
}

bool ServizioLogin::verificaUtente(const QString& utente, const QString& password,
                                   QSqlRecord* riga) const {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  q.prepare("SELECT * FROM CASTRONE WHERE UTENTE = ?");
  q.addBindValue(utente);
  if (!q.exec()) return false;
  int trovati = 0;
  bool daRiscrivere = false;
  QSqlRecord trovato;
  // Goes through all rows of that name instead of stopping at the first match, because two
  // matching rows must refuse the login. With exactly one match, daRiscrivere and trovato surely
  // belong to the same row.
  while (q.next()) {
    bool inChiaro = false;
    if (verificaPassword(password, q.value("PWD").toString(), &inChiaro)) {
      ++trovati;
      daRiscrivere = inChiaro;
      trovato = q.record();
    }
  }
  if (trovati != 1) return false;
  if (daRiscrivere) {
    QSqlQuery u(db_);
    // The old clear value in the condition keeps other rows of the same name untouched, and a
    // password changed in the meantime is not overwritten.
    u.prepare("UPDATE CASTRONE SET PWD = ? WHERE UTENTE = ? AND PWD = ?");
    u.addBindValue(hashPassword(password));
    u.addBindValue(utente);
    u.addBindValue(password);
    u.exec();  // a failed re-store leaves the old value; the login still succeeds
    // The record read earlier still holds the clear password, which must not reach the caller.
    trovato.setValue("PWD", QString());
  }
  // Fixed-length flags come back padded to the connection's character width.
  for (int i = 0; i < trovato.count(); ++i) {
    // A flag read as "S   " becomes "S", so callers can compare it directly. Every text field of
    // the row loses its trailing spaces, not only the flags.
    const QVariant v = trovato.value(i);
    if (v.typeId() == QMetaType::QString) {
      QString t = v.toString();
      while (t.endsWith(' ')) t.chop(1);
      trovato.setValue(i, t);
    }
  }
  if (riga) *riga = trovato;
  return true;
}

// The default password counts only while the file holds none; once one is stored, only that is
// accepted. The name comparison is case-sensitive.
bool ServizioLogin::verificaFisse(const char* chiaveUtente, const char* chiavePassword,
                                  const char* utenteDefault, const char* passwordDefault,
                                  const QString& utente, const QString& password) const {
  const QString u = IniLeggiValore(file_, Sezione, chiaveUtente, utenteDefault);
  const QString memorizzata = IniLeggiValore(file_, Sezione, chiavePassword, QString());
  if (utente != u) return false;
  if (memorizzata.isEmpty()) return password == QLatin1String(passwordDefault);
  bool inChiaro = false;
  if (!verificaPassword(password, memorizzata, &inChiaro)) return false;
  if (inChiaro) IniScriviValore(file_, Sezione, chiavePassword, hashPassword(password));
  return true;
}

bool ServizioLogin::verificaAmministratore(const QString& utente, const QString& password) const {
  return verificaFisse("UtenteAmministratore", "PasswordAmministratore", kUtenteFisso,
                       kPasswordAmministratore, utente, password);
}

bool ServizioLogin::verificaConferma(const QString& utente, const QString& password) const {
  return verificaFisse("UtenteConferma", "PasswordConferma", kUtenteFisso, kPasswordConferma,
                       utente, password);
}

bool ServizioLogin::impostaAmministratore(const QString& utente, const QString& password) const {
  // The password is written only after the name was, so false can also mean that the name alone
  // has changed.
  return IniScriviValore(file_, Sezione, "UtenteAmministratore", utente) &&
         IniScriviValore(file_, Sezione, "PasswordAmministratore", hashPassword(password));
}

bool ServizioLogin::impostaConferma(const QString& utente, const QString& password) const {
  return IniScriviValore(file_, Sezione, "UtenteConferma", utente) &&
         IniScriviValore(file_, Sezione, "PasswordConferma", hashPassword(password));
}

}  // namespace orv
