/*
 * Builds the texts and lookups behind a table list: its SELECT, its sort order, the next code and
 * the search completion. Names cannot be bound as parameters, so they are checked with
 * IdentificatoreValido before they join the SQL, while values travel separately in a list whose
 * order must match the marks.
 */
#include "accounting/core/ListaTabella.h"

#include <QSqlQuery>

#include "accounting/core/Util.h"
#include "core/util/Query.h"
#include "platform/IstruzioniFb.h"

namespace orv::contabilita {

// Filtro, _Filtro and ordinamento enter the text as they stand; OrdinamentoDa produces a suitable
// ordinamento. One bad field name makes the whole result invalid, so check `valido` before using
// `testo`.
TestoSql MakeQuery(const ImpostazioniLista& l, const QList<Uguaglianza>& filtroGriglia,
                   const QString& ordinamento, const QString& _Filtro) {
  TestoSql q;
  if (!IdentificatoreValido(l.TableName)) {
    q.valido = false;
    return q;
  }
  q.testo = "SELECT * FROM " + l.TableName;
  QStringList condizioni;
  if (!l.Filtro.isEmpty()) condizioni << " AND (" + l.Filtro + ")";
  if (!_Filtro.isEmpty()) condizioni << " AND (" + _Filtro + ")";
  for (const Uguaglianza& u : filtroGriglia) {
    if (!IdentificatoreValido(u.campo)) {
      q.valido = false;
      return q;
    }
    // The mark takes the list's size before its value is added, which keeps the two in step:
    // equalities on A and B give " AND (A = :P0) AND (B = :P1)".
    condizioni << QStringLiteral(" AND (%1 = :P%2)").arg(u.campo).arg(q.valori.size());
    q.valori << u.valore;
  }
  // The (1=1) lets every condition begin with AND, whichever comes first.
  if (!condizioni.isEmpty()) q.testo += " WHERE (1=1)" + condizioni.join(QString());
  if (!ordinamento.isEmpty()) q.testo += " ORDER BY " + ordinamento;
  return q;
}

QString OrdinamentoDa(const QList<QPair<QString, bool>>& colonne, QString* indice) {
  QStringList ordine, campi;
  for (const auto& [campo, discendente] : colonne) {
    // Unlike in MakeQuery, a bad name only drops its own column and the rest of the sort is kept.
    if (!IdentificatoreValido(campo)) continue;
    ordine << campo + (discendente ? " DESC" : "");
    campi << campo + (discendente ? ":D" : "");
  }
  if (indice) *indice = campi.join(';');
  return ordine.join(", ");
}

QString ProssimoCodice(const QSqlDatabase& db, const QString& Campo, const QString& Tabella,
                       const QString& Filtro, QString* errore) {
  const int p = Filtro.indexOf('%');
  if (p < 0) return QStringLiteral("1");
  if (!IdentificatoreValido(Campo) || !IdentificatoreValido(Tabella)) {
    if (errore) *errore = QStringLiteral("Nome di campo o tabella non valido.");
    return {};
  }
  QVariant massimo;
  if (!PrimoValore(db, QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 LIKE ?").arg(Campo, Tabella),
                   {Filtro}, &massimo, errore))
    return {};
  // A null maximum means that no code matches the pattern; the part to advance is then empty.
  QString resto = massimo.isNull() ? QString() : massimo.toString().trimmed();
  // A leading "%" keeps what follows as suffix, otherwise what precedes it is the prefix. With
  // "AB%" and a maximum of "AB07" the part to advance is "07"; with "%X" and "12X" it is "12".
  const QString prefisso = p == 0 ? QString() : Filtro.left(p);
  const QString suffisso = p == 0 ? Filtro.mid(1) : QString();
  if (!prefisso.isEmpty()) resto = resto.mid(prefisso.size());
  // The minimum keeps the cut within `resto`, which is empty when nothing matched.
  if (!suffisso.isEmpty()) resto.chop(qMin(resto.size(), suffisso.size()));
  // Nothing matches yet: the code is the pattern's alone, "1" when that is empty too.
  const QString codice = prefisso + Util::IncrementaCodice(resto) + suffisso;
  return codice.isEmpty() ? QStringLiteral("1") : codice;
}

QString CompletaRicerca(const QSqlDatabase& db, const QString& tabella, const QString& campo,
                        const QList<Uguaglianza>& fisse, const QString& testo) {
  if (!IdentificatoreValido(tabella) || !IdentificatoreValido(campo)) return {};
  QString sql = "SELECT FIRST 1 " + campo + " FROM " + tabella + " WHERE (1=1)";
  // Values are added in the order of the question marks: the fixed equalities first, the typed
  // text last.
  QVariantList valori;
  for (const Uguaglianza& u : fisse) {
    if (!IdentificatoreValido(u.campo)) return {};
    sql += " AND (" + u.campo + " = ?)";
    valori << u.valore;
  }
  // A prefix, not a LIKE pattern: "%" and "_" typed by the user are letters like the others.
  sql += " AND (" + campo + " STARTING WITH ?)";
  valori << testo;
  QSqlQuery q(db);
  // A failed query and a search without matches look the same to the caller: both give an empty
  // text.
  if (!ApriControllato(q, sql, valori) || !q.next()) return {};
  return q.value(0).toString().trimmed();
}

}  // namespace orv::contabilita
