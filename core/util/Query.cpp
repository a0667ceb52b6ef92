/*
 * Runs SQL along two roads: statements for the Firebird database, and local statements on the
 * SQLite database behind a MemTable. Server values are converted by type code and bound as :P0,
 * :P1 and so on, while local ones first become the text and numbers SQLite stores, and are turned
 * back into dates when read. The list readers share one pattern: open, find the column by name,
 * walk the rows, then look at lastError, because next() answers false both at the end and on a
 * failure. No state outlives a call except constant patterns and parameter names.
 */
#include "core/util/Query.h"

#include <limits>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include "platform/CatalogoFb.h"
#include "platform/IstruzioniFb.h"
#include "platform/SorveglianzaConnessione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/ValoriLetti.h"

namespace orv {

namespace {

bool isLista(const QVariant& v) { return v.metaType().id() == QMetaType::QVariantList; }

// Indexes k of the ":P<k>" parameters that the text names.
QList<int> ParametriUsati(const QString& sql) {
  // The lookahead stops a partial match: in ":P12" only 12 is captured, never 1, and ":P1x" is not
  // taken as a parameter at all.
  static const QRegularExpression nome(QStringLiteral(":P(\\d+)(?![0-9A-Za-z_$])"),
                                       QRegularExpression::CaseInsensitiveOption);
  QList<int> usati;
  auto it = nome.globalMatch(sql);
  while (it.hasNext()) {
    const int k = it.next().captured(1).toInt();
    if (!usati.contains(k)) usati << k;
  }
  return usati;
}

// Local statements: SQLite keeps dates as ISO text and flags as numbers; text, integer and
// real codes convert as for the server, the other codes leave the value as given.
QVariant ValoreLocale(const QVariant& valore, int tipo) {
  if (valore.isNull() || !valore.isValid()) return valore;
  const int id = valore.metaType().id();
  if (id == QMetaType::QDate) return valore.toDate().toString(Qt::ISODate);
  if (id == QMetaType::QDateTime)
    return valore.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
  if (id == QMetaType::Bool) return valore.toBool() ? 1 : 0;
  if (tipo == TipoParametro::Testo || tipo == TipoParametro::Intero ||
      tipo == TipoParametro::Reale)
    return ValorePerTipo(valore, tipo);
  return valore;
}

// Binds only the parameters the text names: one more value than the statement has fails it.
void LegaLocale(QSqlQuery& q, const QString& sql, const QVariantList& valori) {
  for (int k : ParametriUsati(sql)) {
    // An index past the end of the values is left unbound: with two values and a text naming :P0
    // and :P2, only :P0 is bound.
    if (k < valori.size()) q.bindValue(":P" + QString::number(k), valori[k]);
  }
}

QVariantList ParametriLocali(const QVariant& valori, const QVariant& tipi) {
  QVariantList out;
  if (!isLista(valori)) return out;
  const QVariantList v = valori.toList();
  const QVariantList t = isLista(tipi) ? tipi.toList() : QVariantList();
  // A missing type reads as code 0, which converts nothing beyond dates and flags. A short or
  // absent type list is therefore accepted here, whereas ImpostaParametri refuses it.
  for (int k = 0; k < v.size(); ++k) out << ValoreLocale(v[k], t.value(k).toInt());
  return out;
}

// Converts a value read from the memory table's database to the field's declared type.
QVariant ValoreDaLocale(const MemTable& tabella, const QString& nome, const QVariant& valore) {
  const int i = tabella.FindField(nome);
  // A result column that is no field of the table, such as an alias, has no declared type and is
  // returned as SQLite gives it.
  if (i < 0 || valore.isNull()) return valore;
  const TipoDato tipo = tabella.Field(i).Tipo;
  // Only the first ten characters count, so "2024-03-05 10:20:00.000" still gives 5 March 2024.
  if (tipo == TipoDato::Data) return QDate::fromString(valore.toString().left(10), Qt::ISODate);
  if (tipo == TipoDato::DataOra) {
    QString t = valore.toString();
    // ValoreLocale writes a blank between date and time; the ISO form parsed below has a T there.
    if (t.size() > 10 && t[10] == ' ') t[10] = 'T';
    return QDateTime::fromString(t, Qt::ISODateWithMs);
  }
  return valore;
}

// Looks at the first four characters only, so a statement opening with a blank or with WITH is
// handled as a command.
bool isSelect(const QString& sql) { return sql.left(4).toUpper() == QLatin1String("SELE"); }

bool ApriLocale(MemTable& dataset, QSqlQuery& q, const QString& sql, const QVariantList& par) {
  if (!dataset.Active() && !dataset.Open()) return false;
  // A row still being edited or inserted is posted first, so the query does not run with an edit
  // left open.
  if (dataset.State() == StatoDataSet::Modifica || dataset.State() == StatoDataSet::Inserimento)
    dataset.Post();
  q.setForwardOnly(true);
  if (!q.prepare(sql)) return false;
  LegaLocale(q, sql, par);
  return q.exec();
}

}  // namespace

// Lower case is accepted because the name is upper-cased first: "prezzi_1" passes, "1prezzi" and
// an empty name do not.
bool IdentificatoreValido(const QString& nome) {
  static const QRegularExpression valido(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
  return valido.match(nome.toUpper()).hasMatch();
}

QVariant ValoreIntero(const QVariant& valore) {
  // A value past 32 bits stays whole: cut, a key would reach another row's.
  bool ok = false;
  const qlonglong n = valore.toLongLong(&ok);
  if (ok && (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()))
    return n;
  // Text that is not a number ends here as 0, while 42 becomes a plain int; 3000000000 has already
  // left above as a 64-bit value.
  return valore.toInt();
}

QVariant ValorePerTipo(const QVariant& valore, int tipo) {
  // Nulls leave before the switch, otherwise they would reach the column as 0 or as empty text.
  if (valore.isNull() || !valore.isValid()) return valore;
  switch (tipo) {
    case TipoParametro::Testo:
      return valore.toString();
    case TipoParametro::Intero:
      return ValoreIntero(valore);
    case TipoParametro::Reale:
    case TipoParametro::Decimale:
      // Full double precision: a price with five decimals must reach the column unchanged.
      return valore.toDouble();
    case TipoParametro::Data:
      if (valore.metaType().id() == QMetaType::QDate) return valore;
      return valore.toDateTime();
    case TipoParametro::DataOra:
      // A bare date becomes the first moment of that day, normally 00:00.
      if (valore.metaType().id() == QMetaType::QDate) return valore.toDate().startOfDay();
      return valore.toDateTime();
    default:
      return valore;
  }
}

bool CreaQuery(QueryPtr& query, const QString& sql, const QSqlDatabase& db) {
  // Any query held before is freed here. The new one stays in place even when prepare fails, so
  // the caller can still pass it to LiberaQuery.
  query = std::make_unique<QSqlQuery>(db);
  query->setForwardOnly(true);
  return query->prepare(sql);
}

bool LiberaQuery(QueryPtr& query) {
  if (query) query->finish();
  query.reset();
  return true;
}

bool ImpostaParametri(QSqlQuery& query, const QVariant& valori, const QVariant& tipi) {
  if (!isLista(valori)) return true;
  const QVariantList v = valori.toList();
  const QVariantList t = isLista(tipi) ? tipi.toList() : QVariantList();
  // Checked before the first binding, so a mismatch leaves the query's bindings as they were.
  if (t.size() != v.size()) return false;
  // A name the statement lacks binds nothing; the names are built once, as this runs per row.
  static const QStringList nomi = [] {
    QStringList n;
    for (int k = 0; k < 64; ++k) n << ":P" + QString::number(k);
    return n;
  }();
  for (int k = 0; k < v.size(); ++k) {
    // Indexes 0 to 63 use the ready names; from 64 on the name is built on the spot.
    query.bindValue(k < nomi.size() ? nomi[k] : ":P" + QString::number(k),
                    ValorePerTipo(v[k], t[k].toInt()));
  }
  return true;
}

bool EseguiSQL(const QString& sql, const QSqlDatabase& db) { return EseguiControllato(db, sql); }

bool EseguiSQL(const QString& sql, const QSqlDatabase& db, const QVariant& valori,
               const QVariant& tipi) {
  if (!isLista(valori)) return EseguiSQL(sql, db);
  // The lambda holds the two lists by reference, so it may run only while this call lasts. It
  // passes on the false that ImpostaParametri gives for lists of different length.
  return EseguiControllato(db, sql, ValoriSql::DaLegatore([&](QSqlQuery& q) {
                             return ImpostaParametri(q, valori, tipi);
                           }));
}

bool EseguiSQLBulkLoad(const QString& sql, const QSqlDatabase& db) { return EseguiSQL(sql, db); }

bool EseguiScriptSQL(const QStringList& righe, const QSqlDatabase& db) {
  return EseguiSQL('\n' + righe.join('\n'), db);
}

bool EseguiSQLSuDataSet(MemTable& dataset, const QString& sql, const QVariant& valori,
                        const QVariant& tipi, QVariantList& risultato, bool eventi) {
  const QVariantList par = ParametriLocali(valori, tipi);
  if (!isSelect(sql)) {
    if (!dataset.Active() && !dataset.Open()) return false;
    return dataset.EseguiComandoLocale(sql, par, eventi);
  }
  QSqlQuery q(dataset.Connessione());
  if (!ApriLocale(dataset, q, sql, par)) return false;
  const bool riga = q.next();
  const QSqlRecord rec = q.record();
  bool ok = riga;
  for (auto& elemento : risultato) {
    const QString nome = elemento.toString();
    const int i = rec.indexOf(nome);
    if (i < 0) {
      // An unknown name makes the answer false but does not stop the loop, so the remaining
      // elements still get their values.
      ok = false;
      elemento = QVariant();
      continue;
    }
    elemento = riga ? ValoreDaLocale(dataset, nome, q.value(i)) : QVariant();
  }
  return ok;
}

// For a query the answer is only whether a first row exists, and `eventi` plays no part; a command
// goes to the overload above, whose command branch leaves `nessuno` untouched.
bool EseguiSQLSuDataSet(MemTable& dataset, const QString& sql, const QVariant& valori,
                        const QVariant& tipi, bool eventi) {
  QVariantList nessuno;
  if (isSelect(sql)) {
    QSqlQuery q(dataset.Connessione());
    return ApriLocale(dataset, q, sql, ParametriLocali(valori, tipi)) && q.next();
  }
  return EseguiSQLSuDataSet(dataset, sql, valori, tipi, nessuno, eventi);
}

bool ListaDaSQLSuDataSet(MemTable& dataset, const QString& sql, const QString& campo,
                         QStringList& lista) {
  lista.clear();
  QSqlQuery q(dataset.Connessione());
  if (!ApriLocale(dataset, q, sql, {})) return false;
  const int i = q.record().indexOf(campo);
  if (i < 0) return false;
  while (q.next()) lista << ValoreDaLocale(dataset, campo, q.value(i)).toString();
  // The loop also ends on a read error, so the rows gathered until then are dropped rather than
  // passed off as the whole list.
  if (q.lastError().isValid()) {
    lista.clear();
    return false;
  }
  return true;
}

namespace {

// Appends the named field of every row of a database query, as text.
bool AggiungiCampoDaSQL(const QSqlDatabase& db, const QString& sql, const QString& campo,
                        QStringList& lista) {
  QSqlQuery q(db);
  if (!ApriControllato(q, sql)) return false;
  const int i = q.record().indexOf(campo);
  if (i < 0) return false;
  const bool fissa = ColonnaCharFissa(q.record(), i, db);
  while (q.next()) lista << ValoreLetto(q, i, fissa).toString();
  // Rows read before an error stay in the list, since this only appends; clearing them is up to
  // the caller.
  return !q.lastError().isValid();
}

}  // namespace

bool ListaDaSQL(const QSqlDatabase& db, const QString& sql, const QString& campo,
                QStringList& lista) {
  lista.clear();
  if (AggiungiCampoDaSQL(db, sql, campo, lista)) return true;
  lista.clear();
  return false;
}

bool CaricaListaDaSQL(const QString& sql, const QSqlDatabase& db, QStringList& lista,
                      bool pulisci, bool primaVuota, const QString& campo,
                      QString& testoCorrente) {
  if (pulisci) lista.clear();
  if (primaVuota) lista << QString();
  // On failure the list keeps what it holds so far and testoCorrente is left unchanged.
  if (!AggiungiCampoDaSQL(db, sql, campo, lista)) return false;
  if (!testoCorrente.isEmpty()) {
    int trovato = -1;
    int precedente = 0;
    for (int k = 0; k < lista.size(); ++k) {
      if (lista[k] == testoCorrente) {
        trovato = k;
        break;
      }
      // Keeps the last lower line, which is the neighbour only if the list is sorted by character
      // code. With "", "ALFA", "GAMMA", the text "BETA" gives "1" and "GAMMA" gives "2". Lines
      // kept from before the call count in the index.
      if (QString::compare(lista[k], testoCorrente, Qt::CaseSensitive) < 0) precedente = k;
    }
    testoCorrente = QString::number(trovato >= 0 ? trovato : precedente);
  }
  return true;
}

QString ConcatenaCampoSQL(const QString& sql, const QString& campo, const QString& separatore,
                          const QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!ApriControllato(q, sql)) return {};
  const int i = q.record().indexOf(campo);
  if (i < 0) return {};
  const bool fissa = ColonnaCharFissa(q.record(), i, db);
  QString testo;
  while (q.next()) {
    const QString v = ValoreLetto(q, i, fissa).toString();
    // The test is on the text so far, not on the row: "", "A", "", "B" joined with "," give
    // "A,,B".
    if (testo.isEmpty())
      testo = v;
    else
      testo += separatore + v;
  }
  if (q.lastError().isValid()) return {};
  return testo;
}

// The result is a text in every case, so no row, an error and an empty field look alike;
// LeggiValoreSQL tells them apart.
QVariant SelectValore(const QString& sql, const QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!ApriControllato(q, sql) || !q.next()) return QString();
  return ValoreLetto(q, 0, ColonnaCharFissa(q.record(), 0, db)).toString();
}

bool LeggiValoreSQL(const QString& sql, const QVariant& valori, const QVariant& tipi,
                    const QSqlDatabase& db, const QString& campo, int& righe, QVariant& valore) {
  QueryPtr q;
  // Evaluation stops at the first step that fails, and `righe` and `valore` then keep their old
  // contents.
  if (!CreaQuery(q, sql, db) || !ImpostaParametri(*q, valori, tipi) || !q->exec()) {
    SegnalaErroreDb(db.driver());
    LiberaQuery(q);
    return false;
  }
  const int i = q->record().indexOf(campo);
  const bool fissa = ColonnaCharFissa(q->record(), i, db);
  QVariant primo;
  int n = 0;
  // Every row is fetched because the count is taken by walking them; only the first one gives its
  // value.
  while (q->next()) {
    if (n == 0 && i >= 0) primo = ValoreLetto(*q, i, fissa);
    ++n;
  }
  // Must be read before LiberaQuery, which destroys the query and its error with it.
  const bool erroreLettura = q->lastError().isValid();
  LiberaQuery(q);
  if (erroreLettura) return false;
  righe = n;
  if (i < 0) return false;
  valore = primo;
  return true;
}

bool EsisteTabella(const QString& tabella, const QSqlDatabase& db, int campiAttesi) {
  CatalogoFb c(db);
  const QString nome = c.NomeTabella(tabella.trimmed());
  const int n = nome.isEmpty() ? 0 : c.ContaColonne(nome);
  // A failed lookup can also leave n at 0, so it is sorted out before n is taken to mean a missing
  // table. With five columns found, -1 and 5 answer true and 6 answers false.
  if (!c.Riuscita()) return true;
  return campiAttesi == -1 ? n > 0 : n == campiAttesi;
}

}  // namespace orv
