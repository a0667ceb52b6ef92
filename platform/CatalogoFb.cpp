/*
 * Answers questions about a Firebird database's structure by querying its system tables over one
 * connection and turning the rows into plain values. Reads other than Dipendenti's go through
 * leggi, which resets the shared outcome, prepares, binds and executes; riga, esiste and nomi
 * build on it for one row, a yes or no, and a list of names. The outcome in riuscita_ and errore_
 * belongs to the latest read, so callers must check it before asking anything else. Fotografia and
 * Impronta combine several reads and give up at the first failure, while Dipendenti carries on
 * with the next table when a query fails.
 */
#include "platform/CatalogoFb.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace orv {

namespace {

// The user tables, never views or system relations.
constexpr const char* TabelleUtente =
    " FROM RDB$RELATION_FIELDS F JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME"
    " WHERE R.RDB$VIEW_BLR IS NULL AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0";

// System tables keep names in fixed-width CHAR columns padded with blanks: untrimmed, they would
// match neither the callers' names nor keys in a hash or set. A NULL becomes an empty string.
QString testo(const QVariant& v) { return v.toString().trimmed(); }

}  // namespace

CatalogoFb::CatalogoFb(const QSqlDatabase& db) : db_(db) {}

// Takes the text from q, so it must run before q is prepared or executed again. The fallback
// sentence keeps Errore() from being blank after a failure for which the driver gives no text,
// such as the missing row in ContaColonne.
void CatalogoFb::fallita(const QSqlQuery& q) {
  riuscita_ = false;
  errore_ = q.lastError().text();
  if (errore_.trimmed().isEmpty()) errore_ = QStringLiteral("lettura del catalogo non riuscita");
}

// On success q is executed but stands before its first row: the caller must still call next(). An
// error while fetching comes after this returns, which is why the callers look at lastError()
// again once next() gives false.
bool CatalogoFb::leggi(QSqlQuery& q, const QString& sql, const QVariantList& valori) {
  riuscita_ = true;
  errore_.clear();
  // Must be set before the query is executed. Rows can then be walked only once, front to back,
  // and need not be cached.
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    fallita(q);
    return false;
  }
  // Values are bound by position, so their order must follow the ? marks in the statement.
  for (const QVariant& v : valori) q.addBindValue(v);
  if (!q.exec()) {
    fallita(q);
    return false;
  }
  return true;
}

bool CatalogoFb::riga(QSqlQuery& q, const QString& sql, const QVariantList& valori) {
  if (!leggi(q, sql, valori)) return false;
  if (q.next()) return true;
  // next() gives false both when there are no rows and when the fetch broke. Only a valid
  // lastError() marks the second case, so a plain "not found" leaves riuscita_ true.
  if (q.lastError().isValid()) fallita(q);
  return false;
}

bool CatalogoFb::esiste(const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db_);
  return riga(q, sql, valori);
}

QStringList CatalogoFb::nomi(const QString& sql, const QVariantList& valori) {
  QStringList out;
  QSqlQuery q(db_);
  if (!leggi(q, sql, valori)) return out;
  while (q.next()) out << testo(q.value(0));
  // A fetch that breaks midway would leave a shortened list that looks complete, so the names read
  // so far are thrown away.
  if (q.lastError().isValid()) {
    fallita(q);
    out.clear();
  }
  return out;
}

bool CatalogoFb::EsisteTabella(const QString& tabella) {
  return esiste("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ? "
                "AND RDB$VIEW_BLR IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
                {tabella});
}

// TabelleUtente already ends inside a WHERE clause, so what is appended to it must start with AND
// or ORDER BY.
QStringList CatalogoFb::ColonneTabella(const QString& tabella) {
  return nomi(QStringLiteral("SELECT F.RDB$FIELD_NAME") + TabelleUtente +
                  " AND F.RDB$RELATION_NAME = ? ORDER BY F.RDB$FIELD_POSITION",
              {tabella});
}

// Being a view is a property of the relation, so the joined flag has the same value on each row
// and the last one read is as good as the first. The flag means something only when the list is
// not empty: with no rows it stays false, which does not prove that the relation is a table.
QStringList CatalogoFb::ColonneRelazione(const QString& relazione, bool* vista) {
  QStringList out;
  bool eVista = false;
  QSqlQuery q(db_);
  if (leggi(q,
            QStringLiteral("SELECT F.RDB$FIELD_NAME, IIF(R.RDB$VIEW_BLR IS NULL, 0, 1)"
                           " FROM RDB$RELATION_FIELDS F JOIN RDB$RELATIONS R"
                           " ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME"
                           " WHERE F.RDB$RELATION_NAME = ? ORDER BY F.RDB$FIELD_POSITION"),
            {relazione})) {
    while (q.next()) {
      out << testo(q.value(0));
      eVista = q.value(1).toInt() == 1;
    }
    if (q.lastError().isValid()) {
      fallita(q);
      out.clear();
    }
  }
  if (vista) *vista = eVista;
  return out;
}

int CatalogoFb::ContaColonne(const QString& tabella) {
  QSqlQuery q(db_);
  if (!leggi(q, QStringLiteral("SELECT COUNT(*)") + TabelleUtente + " AND F.RDB$RELATION_NAME = ?",
             {tabella}))
    return 0;
  if (q.next()) return q.value(0).toInt();
  // COUNT(*) gives one row even when nothing matches, so a missing row is a failed read and not a
  // zero. An unknown table takes the branch above and answers 0 with riuscita_ still true.
  fallita(q);
  return 0;
}

// The storage type is not in the field's own row: RDB$FIELD_SOURCE leads to the RDB$FIELDS row
// that holds it, for named domains and for columns typed directly alike. The COALESCE calls turn
// missing scale, subtype and character length into 0.
QList<CampoTipizzato> CatalogoFb::CampiTipizzati(const QString& tabella) {
  QList<CampoTipizzato> out;
  QSqlQuery q(db_);
  if (!leggi(q,
             QStringLiteral("SELECT F.RDB$FIELD_NAME, D.RDB$FIELD_TYPE, COALESCE(D.RDB$FIELD_SCALE, 0),"
                            " COALESCE(D.RDB$FIELD_SUB_TYPE, 0), COALESCE(D.RDB$CHARACTER_LENGTH, 0),"
                            " CAST(COALESCE(F.RDB$DEFAULT_SOURCE, D.RDB$DEFAULT_SOURCE) AS VARCHAR(1000))"
                            " FROM RDB$RELATION_FIELDS F JOIN RDB$RELATIONS R"
                            " ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME"
                            " JOIN RDB$FIELDS D ON D.RDB$FIELD_NAME = F.RDB$FIELD_SOURCE"
                            " WHERE R.RDB$VIEW_BLR IS NULL AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"
                            " AND UPPER(F.RDB$RELATION_NAME) = ? ORDER BY F.RDB$FIELD_POSITION"),
             {tabella.trimmed().toUpper()}))
    return out;
  while (q.next()) {
    CampoTipizzato c;
    c.nome = testo(q.value(0));
    c.tipo = q.value(1).toInt();
    c.scala = q.value(2).toInt();
    c.sottotipo = q.value(3).toInt();
    c.lunghezza = q.value(4).toInt();
    c.predefinito = testo(q.value(5));
    // The catalogue stores the whole clause, keyword included. "DEFAULT 0" loses its first 7
    // characters and the blank after them and becomes "0"; a text default such as "DEFAULT 'N'"
    // keeps its quotes and becomes "'N'".
    if (c.predefinito.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
      c.predefinito = c.predefinito.mid(7).trimmed();
    out << c;
  }
  if (q.lastError().isValid()) {
    fallita(q);
    out.clear();
  }
  return out;
}

QString CatalogoFb::NomeTabella(const QString& nome) {
  const QStringList trovate =
      nomi("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE UPPER(RDB$RELATION_NAME) = ? "
           "AND RDB$VIEW_BLR IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
           "ORDER BY RDB$RELATION_NAME",
           {nome.toUpper()});
  // Quoted names may differ only in case, so several tables can match. The ORDER BY in the query
  // makes the choice among them the same on every call.
  return trovate.isEmpty() ? QString() : trovate.first();
}

// The LEFT JOIN keeps the field in the result even when no domain row matches. A NULL flag reads
// as 0, that is nullable, and only the field's own flag is consulted: a NOT NULL declared on the
// domain does not set nonNullo.
std::optional<CampoCatalogo> CatalogoFb::Campo(const QString& tabella, const QString& campo) {
  QSqlQuery q(db_);
  if (!riga(q,
            QStringLiteral("SELECT F.RDB$FIELD_SOURCE, F.RDB$NULL_FLAG, CAST(COALESCE("
                           "F.RDB$DEFAULT_SOURCE, D.RDB$DEFAULT_SOURCE) AS VARCHAR(1000))"
                           " FROM RDB$RELATION_FIELDS F JOIN RDB$RELATIONS R"
                           " ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME"
                           " LEFT JOIN RDB$FIELDS D ON D.RDB$FIELD_NAME = F.RDB$FIELD_SOURCE"
                           " WHERE R.RDB$VIEW_BLR IS NULL AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"
                           " AND F.RDB$RELATION_NAME = ? AND F.RDB$FIELD_NAME = ?"),
            {tabella, campo}))
    return std::nullopt;
  CampoCatalogo c;
  c.dominio = testo(q.value(0));
  c.nonNullo = q.value(1).toInt() == 1;
  c.predefinito = testo(q.value(2));
  if (c.predefinito.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
    c.predefinito = c.predefinito.mid(7).trimmed();
  return c;
}

// A text domain of 20 characters gives 20 whatever its character set, while an INTEGER one has no
// character length and falls back to its 4 bytes. There is no filter on system objects, so the
// engine's own domains are found too.
std::optional<DominioCatalogo> CatalogoFb::Dominio(const QString& nome) {
  QSqlQuery q(db_);
  if (!riga(q,
            "SELECT RDB$FIELD_TYPE, COALESCE(RDB$CHARACTER_LENGTH, RDB$FIELD_LENGTH) "
            "FROM RDB$FIELDS WHERE RDB$FIELD_NAME = ?",
            {nome}))
    return std::nullopt;
  return DominioCatalogo{q.value(0).toInt(), q.value(1).toInt()};
}

std::optional<IndiceCatalogo> CatalogoFb::Indice(const QString& nome) {
  QSqlQuery q(db_);
  if (!riga(q,
            "SELECT RDB$RELATION_NAME, RDB$UNIQUE_FLAG, RDB$INDEX_INACTIVE FROM RDB$INDICES "
            "WHERE RDB$INDEX_NAME = ?",
            {nome}))
    return std::nullopt;
  // The flags may be NULL, which toInt() reads as 0. Comparing with 1 therefore makes such an
  // index not unique and active.
  return IndiceCatalogo{testo(q.value(0)), q.value(1).toInt() == 1, q.value(2).toInt() != 1};
}

std::optional<VincoloCatalogo> CatalogoFb::Vincolo(const QString& nome) {
  QSqlQuery q(db_);
  if (!riga(q,
            "SELECT RDB$RELATION_NAME, RDB$CONSTRAINT_TYPE FROM RDB$RELATION_CONSTRAINTS "
            "WHERE RDB$CONSTRAINT_NAME = ?",
            {nome}))
    return std::nullopt;
  return VincoloCatalogo{testo(q.value(0)), testo(q.value(1))};
}

// Without a system flag condition, unlike the trigger and procedure lookups, this also answers
// true for the engine's own generators.
bool CatalogoFb::EsisteGeneratore(const QString& nome) {
  return esiste("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?", {nome});
}

// IIF reduces the source to 0 or 1 inside the query, so the trigger's text is not fetched just to
// learn whether there is one. A NULL inactive flag counts as active.
std::optional<TriggerCatalogo> CatalogoFb::Trigger(const QString& nome) {
  QSqlQuery q(db_);
  if (!riga(q,
            "SELECT RDB$RELATION_NAME, RDB$TRIGGER_INACTIVE, "
            "IIF(RDB$TRIGGER_SOURCE IS NULL, 0, 1) FROM RDB$TRIGGERS "
            "WHERE RDB$TRIGGER_NAME = ? AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
            {nome}))
    return std::nullopt;
  return TriggerCatalogo{testo(q.value(0)), q.value(1).toInt() != 1, q.value(2).toInt() == 1};
}

QStringList CatalogoFb::TriggerDellaTabella(const QString& tabella, bool soloConSorgente) {
  return nomi(QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS "
                             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME = ?") +
                  (soloConSorgente ? " AND RDB$TRIGGER_SOURCE IS NOT NULL" : "") +
                  " ORDER BY RDB$TRIGGER_NAME",
              {tabella});
}

// Counts catalogue rows, not entries of the list: a name given twice counts once, so comparing the
// result with the list's size needs a list without duplicates. The parameter hides the method nomi
// here.
int CatalogoFb::TriggerAttivi(const QStringList& nomi) {
  // "IN ()" is not valid SQL, so an empty list is answered without a read. Riuscita() then still
  // speaks of the read before this call.
  if (nomi.isEmpty()) return 0;
  QStringList segni;
  QVariantList valori;
  for (const QString& n : nomi) {
    // One marker per name: three names give "IN (?,?,?)", with the values bound in the same order.
    segni << QStringLiteral("?");
    valori << n;
  }
  QSqlQuery q(db_);
  if (!riga(q,
            QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                           "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 AND RDB$TRIGGER_NAME IN (") +
                segni.join(',') + ')',
            valori))
    return 0;
  return q.value(0).toInt();
}

bool CatalogoFb::EsisteProcedura(const QString& nome) {
  return esiste("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ? "
                "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
                {nome});
}

// Prepares the statement once and executes it again for each table, so it bypasses leggi and has
// to reset the outcome itself. The query lets through only dependent types 2 and 5, so whatever is
// not a trigger goes to the procedures.
DipendentiCatalogo CatalogoFb::Dipendenti(const QStringList& tabelle) {
  DipendentiCatalogo d;
  riuscita_ = true;
  errore_.clear();
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.prepare("SELECT DISTINCT RDB$DEPENDENT_NAME, RDB$DEPENDENT_TYPE FROM RDB$DEPENDENCIES "
                 "WHERE RDB$DEPENDED_ON_NAME = ? AND RDB$DEPENDED_ON_TYPE = 0 "
                 "AND RDB$DEPENDENT_TYPE IN (2, 5)")) {
    fallita(q);
    return d;
  }
  for (const QString& t : tabelle) {
    // Executing restarts positional binding at the first marker, so this value replaces the
    // previous table's.
    q.addBindValue(t);
    if (!q.exec()) {
      fallita(q);
      // The remaining tables are still read. Nothing in the loop sets riuscita_ back to true, so
      // the caller sees that the lists may be incomplete; errore_ keeps the text of the last
      // failure recorded.
      continue;
    }
    while (q.next()) {
      const QString nome = testo(q.value(0));
      QStringList& lista = q.value(1).toInt() == 2 ? d.trigger : d.procedure;
      // DISTINCT works within one table's query. A trigger that uses two of the tables comes back
      // twice and is kept once, at its first place.
      if (!lista.contains(nome)) lista << nome;
    }
  }
  return d;
}

// One read of each system table instead of one lookup per object: most of the alignment of a
// current database is then spent in a handful of queries.
std::optional<FotografiaCatalogo> CatalogoFb::Fotografia() {
  FotografiaCatalogo f;
  QSqlQuery q(db_);
  if (!leggi(q, QStringLiteral("SELECT F.RDB$RELATION_NAME, F.RDB$FIELD_NAME, "
                               "F.RDB$FIELD_SOURCE, F.RDB$NULL_FLAG") +
                    TabelleUtente))
    return std::nullopt;
  // The first field of a table creates its entry in the outer hash. The default is not read here
  // and stays empty, so a caller that needs it must ask Campo.
  while (q.next())
    f.tabelle[testo(q.value(0))][testo(q.value(1))] =
        CampoCatalogo{testo(q.value(2)), q.value(3).toInt() == 1, QString()};
  if (q.lastError().isValid()) {
    fallita(q);
    return std::nullopt;
  }
  // Each entry pairs a query with a reference to one of f's sets, so the loop below fills f
  // directly. These queries do not filter out system objects.
  const struct {
    const char* sql;
    QSet<QString>& nomi;
  } insiemi[] = {
      {"SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS", f.vincoli},
      {"SELECT RDB$INDEX_NAME FROM RDB$INDICES", f.indici},
      {"SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS", f.generatori},
  };
  for (const auto& i : insiemi) {
    // Any failure drops the whole snapshot: in a half-filled one, existing objects would look
    // missing.
    if (!leggi(q, QString::fromLatin1(i.sql))) return std::nullopt;
    while (q.next()) i.nomi.insert(testo(q.value(0)));
    if (q.lastError().isValid()) {
      fallita(q);
      return std::nullopt;
    }
  }
  return f;
}

QList<int> CatalogoFb::RelazioniOrfane() {
  QList<int> numeri;
  for (const QString& n :
       nomi("SELECT DISTINCT P.RDB$RELATION_ID FROM RDB$PAGES P WHERE NOT EXISTS (SELECT 1 FROM "
            "RDB$RELATIONS R WHERE R.RDB$RELATION_ID = P.RDB$RELATION_ID) ORDER BY 1",
            {}))
    numeri << n.toInt();
  return numeri;
}

std::optional<int> CatalogoFb::ProssimaRelazione() {
  QSqlQuery q(db_);
  // RDB$DATABASE holds a single row, so nullopt means here that the read failed.
  if (!riga(q, "SELECT RDB$RELATION_ID FROM RDB$DATABASE", {})) return std::nullopt;
  return q.value(0).toInt();
}

namespace {

// A name the engine chose itself differs from one database to the next.
QString nomeStabile(const QString& nome) {
  // "INTEG_12" and "RDB$PRIMARY3" both become "-", while "CLIENTI" passes unchanged. The dash
  // keeps the column's place, so the line has the same shape whatever the name was.
  return nome.startsWith(QLatin1String("RDB$")) || nome.startsWith(QLatin1String("INTEG_"))
             ? QStringLiteral("-")
             : nome;
}

// Reduces a source text to the first 12 hex digits of its MD5, which keeps a body of many lines
// within one line of Impronta. It serves to notice differences, and outer blanks do not count as
// one.
QString impronta(const QVariant& sorgente) {
  return QString::fromLatin1(
      QCryptographicHash::hash(sorgente.toString().trimmed().toUtf8(), QCryptographicHash::Md5)
          .toHex()
          .left(12));
}

}  // namespace

// Runs the queries in the fixed order of the table below, writes each row as its prefix and
// columns joined by blanks, and adds the row counts last. Two results are comparable line by line
// only while prefixes, column order and group order stay as they are.
QStringList CatalogoFb::Impronta() {
  QStringList righe;
  QStringList tabelle;
  struct Lettura {
    const char* prefisso;
    const char* sql;
  };
  // Every column as text; the ones that hold names go through nomeStabile.
  const Lettura letture[] = {
      {"DOMINIO",
       "SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, COALESCE(RDB$FIELD_SUB_TYPE, 0), "
       "COALESCE(RDB$CHARACTER_LENGTH, RDB$FIELD_LENGTH), COALESCE(RDB$FIELD_SCALE, 0), "
       "COALESCE(RDB$NULL_FLAG, 0), CAST(RDB$DEFAULT_SOURCE AS VARCHAR(1000)), "
       "CAST(RDB$VALIDATION_SOURCE AS VARCHAR(4000)) FROM RDB$FIELDS "
       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'"},
      {"CAMPO",
       "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION, RF.RDB$FIELD_NAME, "
       "RF.RDB$FIELD_SOURCE, F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
       "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), COALESCE(F.RDB$FIELD_SCALE, 0), "
       "COALESCE(RF.RDB$NULL_FLAG, 0), CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, '') AS VARCHAR(1000)) "
       "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
       "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"},
      {"VINCOLO",
       "SELECT C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_TYPE, C.RDB$CONSTRAINT_NAME, C.RDB$INDEX_NAME, "
       "(SELECT LIST(TRIM(S.RDB$FIELD_NAME), ',') FROM RDB$INDEX_SEGMENTS S "
       "WHERE S.RDB$INDEX_NAME = C.RDB$INDEX_NAME) FROM RDB$RELATION_CONSTRAINTS C "
       "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
       "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND C.RDB$CONSTRAINT_TYPE <> 'NOT NULL'"},
      {"INDICE",
       "SELECT I.RDB$RELATION_NAME, I.RDB$INDEX_NAME, COALESCE(I.RDB$UNIQUE_FLAG, 0), "
       "COALESCE(I.RDB$INDEX_INACTIVE, 0), COALESCE(I.RDB$INDEX_TYPE, 0), "
       "(SELECT LIST(TRIM(S.RDB$FIELD_NAME), ',') FROM RDB$INDEX_SEGMENTS S "
       "WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME) FROM RDB$INDICES I "
       "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"},
      {"GENERATORE",
       "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
      {"ECCEZIONE",
       "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS "
       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
      {"PROCEDURA",
       "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
      {"TRIGGER",
       "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
       "COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
  };
  // For these prefixes the last selected column must be the source, since the loop digests the
  // last column and writes the others as text.
  const QSet<QString> sorgenti{QStringLiteral("PROCEDURA"), QStringLiteral("TRIGGER")};
  for (const Lettura& l : letture) {
    const QString prefisso = QString::fromLatin1(l.prefisso);
    QSqlQuery q(db_);
    if (!leggi(q, QString::fromLatin1(l.sql))) return {};
    QStringList gruppo;
    while (q.next()) {
      QStringList colonne{prefisso};
      const int n = q.record().count();
      for (int i = 0; i < n; ++i) {
        const bool ultima = i == n - 1;
        if (ultima && sorgenti.contains(prefisso))
          colonne << impronta(q.value(i));
        else
          colonne << nomeStabile(testo(q.value(i)));
      }
      gruppo << colonne.join(' ');
    }
    if (q.lastError().isValid()) {
      fallita(q);
      return {};
    }
    // Sorting comes after the engine's names have become dashes, so neither those names nor the
    // order in which rows arrive affects the result. The order is textual: field position 10 comes
    // before 2, which does no harm as long as both sides are sorted alike.
    gruppo.sort();
    righe << gruppo;
  }
  tabelle = nomi("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL "
                 "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME",
                 {});
  // A database without user tables also gives an empty list; only riuscita_ tells it from a failed
  // read.
  if (!riuscita_) return {};
  for (const QString& t : tabelle) {
    QSqlQuery q(db_);
    QString nome = t;
    // A table name cannot be a bound parameter, so it goes into the statement as a quoted
    // identifier with inner quotes doubled: A"B becomes "A""B". Quoting also preserves the case of
    // the stored name.
    nome.replace('"', QLatin1String("\"\""));
    if (!riga(q, "SELECT COUNT(*) FROM \"" + nome + '"', {})) return {};
    // Gives lines such as "RIGHE CLIENTI 42". Both values are passed in one arg() call, so a "%2"
    // inside a table name is not taken for a marker. Counting visits the table's rows, so the time
    // grows with the data.
    righe << QStringLiteral("RIGHE %1 %2").arg(t, testo(q.value(0)));
  }
  return righe;
}

}  // namespace orv
