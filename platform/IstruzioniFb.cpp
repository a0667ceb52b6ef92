#include "platform/IstruzioniFb.h"

#include "platform/CambiStruttura.h"
#include "platform/FbClient.h"
#include "platform/SorveglianzaConnessione.h"

namespace orv {

ValoriSql ValoriSql::PerNome(QList<QPair<QString, QVariant>> nominati) {
  ValoriSql v;
  v.nominati_ = std::move(nominati);
  return v;
}

ValoriSql ValoriSql::DaLegatore(std::function<bool(QSqlQuery&)> legatore) {
  ValoriSql v;
  v.legatore_ = std::move(legatore);
  return v;
}

bool ValoriSql::lega(QSqlQuery& query) const {
  for (const QVariant& v : posizionali_) query.addBindValue(v);
  for (const auto& [nome, v] : nominati_) query.bindValue(nome, v);
  return !legatore_ || legatore_(query);
}

QString TestoErrore(const QSqlError& errore) {
  const QString motore = errore.databaseText().trimmed();
  return motore.isEmpty() ? errore.text() : motore;
}

bool ApriControllato(QSqlQuery& query, const QString& sql, const ValoriSql& valori,
                     QString* errore) {
  query.setForwardOnly(true);
  bool ok;
  if (valori.vuoti()) {
    ok = query.exec(sql);
  } else {
    ok = query.prepare(sql);
    if (ok && !valori.lega(query)) {
      if (errore) *errore = QStringLiteral("Valori non corrispondenti ai parametri dell'istruzione.");
      return false;
    }
    ok = ok && query.exec();
  }
  if (!ok) {
    if (errore) *errore = TestoErrore(query.lastError());
    SegnalaErroreDb(query.driver());
  }
  return ok;
}

namespace {

// Structure changes fail only at commit, and the driver loses a transaction whose commit failed
// (it stays open with its locks): such statements go through the client library, in a
// transaction of their own. `c` holds the driver's transaction just started, given up here.
bool strutturaInTransazioneNuova(QSqlDatabase& c, const QStringList& istruzioni, QString* errore) {
  c.rollback();
  const FbEsito e = FbClient::eseguiInTransazioneNuova(c, istruzioni);
  if (!e.ok) {
    if (errore) *errore = e.messaggio;
    SegnalaErroreDb(c.driver());
  }
  return e.ok;
}

}  // namespace

bool EseguiControllato(const QSqlDatabase& db, const QString& sql, const ValoriSql& valori,
                       QString* errore) {
  QSqlDatabase c = db;
  if (valori.vuoti() && IstruzioneDiStruttura(sql)) StrutturaCambiata(c);
  // A caller's transaction is open when no new one can start: the statement joins it. Other
  // drivers report a failing automatic commit themselves.
  const bool propria = FbClient::attaccoFirebird(c) && c.transaction();
  if (!propria) {
    QSqlQuery q(c);
    return ApriControllato(q, sql, valori, errore);
  }
  if (valori.vuoti()) return strutturaInTransazioneNuova(c, {sql}, errore);
  // Values mean data changes, which the engine refuses when they run, not at commit; the
  // driver's transaction serves, its commit checked all the same.
  bool ok;
  {
    QSqlQuery q(c);
    ok = ApriControllato(q, sql, valori, errore);
  }
  if (ok && !c.commit()) {
    ok = false;
    if (errore) *errore = TestoErrore(c.lastError());
    SegnalaErroreDb(c.driver());
  }
  if (!ok) c.rollback();
  return ok;
}

bool EseguiStrutturaInsieme(const QSqlDatabase& db, const QStringList& istruzioni, QString* errore) {
  QSqlDatabase c = db;
  StrutturaCambiata(c);
  if (!FbClient::attaccoFirebird(c) || !c.transaction()) {
    // Another driver, or a caller's transaction open: one at a time, as EseguiControllato runs them.
    for (const QString& s : istruzioni)
      if (!EseguiControllato(c, s, {}, errore)) return false;
    return true;
  }
  return strutturaInTransazioneNuova(c, istruzioni, errore);
}

bool PrimoValore(const QSqlDatabase& db, const QString& sql, const ValoriSql& valori,
                 QVariant* valore, QString* errore) {
  QSqlQuery q(db);
  bool ok = ApriControllato(q, sql, valori, errore);
  QVariant primo;
  if (ok && q.next()) {
    primo = q.value(0);
  } else if (ok && q.lastError().isValid()) {
    // A row the engine could not produce is no empty result.
    ok = false;
    if (errore) *errore = TestoErrore(q.lastError());
    SegnalaErroreDb(q.driver());
  }
  if (valore) *valore = primo;
  return ok;
}

}  // namespace orv
