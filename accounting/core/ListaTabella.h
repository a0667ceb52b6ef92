#pragma once
// What the generic table list needs without its window: the SELECT it shows (the fixed
// condition, the grid's filter and the sort), the next code for a pattern and the completion
// of the search window. Table and field names must be plain identifiers; every value typed by
// the user reaches the database as a bound parameter.
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orv::contabilita {

// The public fields of the list window, set by the caller before showing it.
struct ImpostazioniLista {
  QString Titolo;
  QString TableName;
  QString Filtro;  // program text: a fixed condition always applied
  QStringList Colonne, TitoliColonne;
  QString Indice1, CampoIndice1;
  QVariant SearchIndice1;
  QString Indice2, CampoIndice2;
  bool IsTabella = false;
  bool Modificabile = true;
  bool IfCodice = true;
  QString ReportName;
  QStringList CampiResult;
};

// One equality of the grid's filter or of the search: field = value.
struct Uguaglianza {
  QString campo;
  QVariant valore;
};

struct TestoSql {
  QString testo;
  QVariantList valori;
  bool valido = true;  // false: a name was not an identifier
};

// "SELECT * FROM T [WHERE (1=1) AND (Filtro) AND (_Filtro) AND (f = :P0) ...] [ORDER BY ...]",
// the values in `valori` in the order of their :P marks.
TestoSql MakeQuery(const ImpostazioniLista& l, const QList<Uguaglianza>& filtroGriglia,
                   const QString& ordinamento, const QString& _Filtro = {});

// Sorted columns (field, descending) in the grid's order: the ORDER BY list ("A, B DESC") and
// the client index ("A;B:D").
QString OrdinamentoDa(const QList<QPair<QString, bool>>& colonne, QString* indice = nullptr);

// Next free code for a pattern with one "%": prefix or suffix kept, the rest advanced with
// IncrementaCodice; "1" without "%" (nothing read) or when nothing is left.
QString ProssimoCodice(const QSqlDatabase& db, const QString& Campo, const QString& Tabella,
                       const QString& Filtro, QString* errore = nullptr);

// The first value of `campo` that starts with `testo`, under the extra equalities; empty when
// none (or on a name that is not an identifier).
QString CompletaRicerca(const QSqlDatabase& db, const QString& tabella, const QString& campo,
                        const QList<Uguaglianza>& fisse, const QString& testo);

}  // namespace orv::contabilita
