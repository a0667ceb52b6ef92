/*
 * Runs single statements and looks up objects in the database catalogue, leaving the work itself
 * to the platform helpers. Each lookup builds its own CatalogoFb on the caller's connection and
 * first brings the name to the catalogue's spelling.
 */
#include "pricelist/data/SqlListini.h"

#include "platform/CatalogoFb.h"
#include "platform/IstruzioniFb.h"

namespace orv::sql {
namespace {

// Firebird stores unquoted names in upper case, so " elencolis " has to be looked up as
// "ELENCOLIS".
QString nomeCatalogo(const QString& nome) { return nome.trimmed().toUpper(); }

}  // namespace

bool Esegui(QSqlDatabase& db, const QString& testo, const QVariantList& valori, QString* errore) {
  return EseguiControllato(db, testo, valori, errore);
}

QVariant Valore(QSqlDatabase& db, const QString& testo, const QVariantList& valori, bool* ok) {
  QVariant v;
  const bool riuscito = PrimoValore(db, testo, valori, &v);
  if (ok) *ok = riuscito;
  return v;
}

bool EsisteProcedura(QSqlDatabase& db, const QString& nome) {
  return CatalogoFb(db).EsisteProcedura(nomeCatalogo(nome));
}

bool EsisteGeneratore(QSqlDatabase& db, const QString& nome) {
  return CatalogoFb(db).EsisteGeneratore(nomeCatalogo(nome));
}

bool EsisteTrigger(QSqlDatabase& db, const QString& nome) {
  return CatalogoFb(db).EsisteTrigger(nomeCatalogo(nome));
}

bool EsisteVincolo(QSqlDatabase& db, const QString& nome) {
  return CatalogoFb(db).EsisteVincolo(nomeCatalogo(nome));
}

int ContaColonne(QSqlDatabase& db, const QString& tabella) {
  CatalogoFb c(db);
  const int n = c.ContaColonne(nomeCatalogo(tabella));
  // Riuscita is read after the count, as it tells whether that query worked.
  return c.Riuscita() ? n : -1;
}

}  // namespace orv::sql
