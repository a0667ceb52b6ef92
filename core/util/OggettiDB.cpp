#include "core/util/OggettiDB.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "core/util/Query.h"

namespace orv {

namespace {

struct Dominio {
  const char* nome;
  const char* tipo;
  const char* predefinito;
};

constexpr Dominio kDomini[] = {
    {"BARCODE13", "CHAR(13)", "''"},
    {"CHIAVE_INT", "BIGINT", "0"},
    {"INTERO_STD", "INTEGER", ""},
    {"NUMERI_15_2", "NUMERIC(15,2)", "0"},
    {"NUMERI_15_5", "NUMERIC(15,5)", "0"},
    {"DATA_STD", "DATE", ""},
    {"DATA_TIME_STD", "TIMESTAMP", ""},
    {"FLAG_CHAR", "CHAR(1)", "''"},
    {"SI_NO", "CHAR(1)", "'S'"},
    {"CHIAVE_STR3", "CHAR(3)", "''"},
    {"CHIAVE_STR5", "CHAR(5)", "''"},
    {"STR_5", "VARCHAR(5)", "''"},
    {"STR_15", "VARCHAR(15)", "''"},
    {"STR_25", "VARCHAR(25)", "''"},
    {"STR_50", "VARCHAR(50)", "''"},
    {"STR_70", "VARCHAR(70)", "''"},
    {"STR_100", "VARCHAR(100)", "''"},
    {"STR_250", "VARCHAR(250)", "''"},
    {"STR_INF", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", ""},
    {"PARTITARIO_DOM", "VARCHAR(25)", "''"},
    {"IBAN_DOM", "VARCHAR(27)", "''"},
    {"MOVMAG_TYPE", "CHAR(7)", "'nessuno'"},
    {"FOTO", "BLOB SUB_TYPE 0 SEGMENT SIZE 80", ""},
    {"MYBLOB", "BLOB SUB_TYPE 0 SEGMENT SIZE 80", ""},
};

QString Normale(const QString& nome) { return nome.trimmed().toUpper(); }

// A type is words, sizes and commas; a default is one literal (number, quoted text, NULL or a
// context variable): neither can carry a second statement.
bool TipoValido(const QString& tipo) {
  static const QRegularExpression valido(QStringLiteral(
      "^[A-Za-z][A-Za-z0-9_ ]*(\\(\\s*\\d+\\s*(,\\s*\\d+\\s*)?\\))?[A-Za-z0-9_ ]*$"));
  return valido.match(tipo.trimmed()).hasMatch();
}

bool PredefinitoValido(const QString& predefinito) {
  static const QRegularExpression valido(
      QStringLiteral("^(-?\\d+(\\.\\d+)?|'([^']|'')*'|NULL|CURRENT_DATE|CURRENT_TIMESTAMP|CURRENT_TIME)$"),
      QRegularExpression::CaseInsensitiveOption);
  return predefinito.isEmpty() || valido.match(predefinito.trimmed()).hasMatch();
}

// True when the one-parameter lookup returns a row.
bool Esiste(const QSqlDatabase& db, const QString& sql, const QString& valore) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) return false;
  q.bindValue(0, valore);
  return q.exec() && q.next();
}

QStringList ListaCampi(const QString& campi) {
  QStringList out;
  for (const auto& c : QString(campi).replace(';', ',').split(',', Qt::SkipEmptyParts))
    out << Normale(c);
  return out;
}

bool TuttiValidi(const QStringList& nomi) {
  if (nomi.isEmpty()) return false;
  for (const auto& n : nomi)
    if (!IdentificatoreValido(n)) return false;
  return true;
}

// The default of a field (its own, else its domain's) as SQL text without "DEFAULT".
QString PredefinitoCampo(const QSqlDatabase& db, const QString& tabella, const QString& campo) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare("select cast(coalesce(f.rdb$default_source, d.rdb$default_source) as "
                 "varchar(1000)) from rdb$relation_fields f join rdb$fields d on "
                 "d.rdb$field_name = f.rdb$field_source where f.rdb$relation_name = ? and "
                 "f.rdb$field_name = ?"))
    return {};
  q.addBindValue(tabella);
  q.addBindValue(campo);
  if (!q.exec() || !q.next()) return {};
  QString testo = q.value(0).toString().trimmed();
  if (testo.startsWith("DEFAULT", Qt::CaseInsensitive)) testo = testo.mid(7).trimmed();
  return PredefinitoValido(testo) ? testo : QString();
}

}  // namespace

bool EsisteDominio(const QSqlDatabase& db, const QString& nome) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare("select rdb$field_name from rdb$fields where rdb$field_name = ?")) return false;
  q.bindValue(0, Normale(nome));
  if (!q.exec() || !q.next()) return false;
  return q.value(0).toString().trimmed().toUpper() == Normale(nome);
}

bool CreaDominio(const QSqlDatabase& db, const QString& nome, const QString& tipo,
                 const QString& predefinito) {
  const QString n = Normale(nome);
  if (!IdentificatoreValido(n) || !TipoValido(tipo) || !PredefinitoValido(predefinito))
    return false;
  if (EsisteDominio(db, n)) {
    // An existing domain keeps its default; its type is realigned, BLOBs left alone.
    if (tipo.contains("BLOB", Qt::CaseInsensitive)) return true;
    return EseguiSQL("ALTER DOMAIN " + n + " TYPE " + tipo, db);
  }
  QString sql = "CREATE DOMAIN " + n + " AS " + tipo;
  if (!predefinito.isEmpty()) sql += " DEFAULT " + predefinito;
  return EseguiSQL(sql, db);
}

bool CreaDomini(const QSqlDatabase& db, bool soloStr15) {
  if (soloStr15) return CreaDominio(db, "STR_15", "VARCHAR(15)", "''");
  for (const auto& d : kDomini) {
    if (!CreaDominio(db, d.nome, d.tipo, d.predefinito)) return false;
  }
  return true;
}

void AdeguaCampo(const QSqlDatabase& db, const QString& tabella, const QString& campo,
                 const QString& dominio, bool nonNullo) {
  const QString t = Normale(tabella);
  const QString f = Normale(campo);
  const QString d = Normale(dominio);
  if (!TuttiValidi({t, f, d})) return;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  const QString utente =
      " from rdb$relation_fields f join rdb$relations r on f.rdb$relation_name = "
      "r.rdb$relation_name and r.rdb$view_blr is null and (r.rdb$system_flag is null or "
      "r.rdb$system_flag = 0)";
  if (!q.prepare("select trim(f.rdb$field_source), f.rdb$null_flag" + utente +
                 " where upper(f.rdb$relation_name) = ? and upper(f.rdb$field_name) = ?"))
    return;
  q.addBindValue(t);
  q.addBindValue(f);
  if (!q.exec()) return;
  int trovati = 0;
  QString sorgente;
  int flagNull = 0;
  while (q.next()) {
    if (trovati++ == 0) {
      sorgente = q.value(0).toString().trimmed().toUpper();
      flagNull = q.value(1).isNull() ? 0 : q.value(1).toInt();
    }
  }
  q.finish();
  const QString notNull = nonNullo ? QStringLiteral(" NOT NULL") : QString();
  if (trovati == 1) {
    if (sorgente != d) EseguiSQL("ALTER TABLE " + t + " ALTER " + f + " TYPE " + d, db);
    // Never made nullable again.
    if (nonNullo && flagNull != 1) {
      // The engine refuses the flag at commit while nulls are present (and the driver then
      // leaves that transaction open), so nulls left by an older version take the field's
      // default first; with no default the field stays nullable.
      bool ciSonoNulli = true;
      {
        QSqlQuery n(db);
        n.setForwardOnly(true);
        ciSonoNulli = !n.exec("select first 1 1 from " + t + " where " + f + " is null") || n.next();
      }
      const QString predefinito = ciSonoNulli ? PredefinitoCampo(db, t, f) : QString();
      if (!ciSonoNulli ||
          (!predefinito.isEmpty() &&
           EseguiSQL("UPDATE " + t + " SET " + f + " = " + predefinito + " WHERE " + f + " IS NULL",
                     db)))
        EseguiSQL("ALTER TABLE " + t + " ALTER " + f + " SET NOT NULL", db);
    }
    return;
  }
  if (trovati > 1) return;
  QSqlQuery c(db);
  c.setForwardOnly(true);
  if (!c.prepare("select count(*)" + utente + " where upper(f.rdb$relation_name) = ?")) return;
  c.addBindValue(t);
  if (!c.exec() || !c.next()) return;
  const int campi = c.value(0).toInt();
  c.finish();
  if (campi > 0)
    EseguiSQL("ALTER TABLE " + t + " ADD " + f + " " + d + notNull, db);
  else
    EseguiSQL("CREATE TABLE " + t + " (" + f + " " + d + notNull + ")", db);
}

void CreaChiavePrimaria(const QSqlDatabase& db, const QString& tabella, const QString& nome,
                        const QString& campi) {
  const QString t = Normale(tabella);
  const QString n = Normale(nome);
  const QStringList lista = ListaCampi(campi);
  if (!TuttiValidi({t, n}) || !TuttiValidi(lista)) return;
  if (Esiste(db, "select 1 from rdb$relation_constraints where rdb$constraint_name = ?", n))
    return;
  EseguiSQL("ALTER TABLE " + t + " ADD CONSTRAINT " + n + " PRIMARY KEY (" + lista.join(",") + ")",
            db);
}

void CreaIndice(const QSqlDatabase& db, const QString& tabella, const QString& campi, bool unico,
                const QString& prefisso) {
  const QString t = Normale(tabella);
  const QString p = prefisso.trimmed().isEmpty() ? t : Normale(prefisso);
  const QStringList lista = ListaCampi(campi);
  if (!TuttiValidi({t, p}) || !TuttiValidi(lista)) return;
  const QString nome = p + "_IDX_" + lista.join('_');
  if (Esiste(db, "select 1 from rdb$indices where rdb$index_name = ?", nome)) return;
  EseguiSQL(QString("CREATE ") + (unico ? "UNIQUE " : "") + "INDEX " + nome + " ON " + t + "(" +
                lista.join(",") + ")",
            db);
}

void CreaGeneratore(const QSqlDatabase& db, const QString& tabella, const QString& campoChiave) {
  const QString t = Normale(tabella);
  const QString k = Normale(campoChiave);
  if (!TuttiValidi({t, k})) return;
  const QString generatore = "GEN_" + t + "_ID";
  if (!Esiste(db, "select 1 from rdb$generators where rdb$generator_name = ?", generatore))
    EseguiSQL("CREATE GENERATOR " + generatore, db);
  EseguiScriptSQL({"CREATE OR ALTER TRIGGER " + t + "_BI FOR " + t,
                   "ACTIVE BEFORE INSERT POSITION 0",
                   "AS",
                   "BEGIN",
                   "  IF (NEW." + k + " IS NULL OR NEW." + k + " = 0) THEN",
                   "    NEW." + k + " = GEN_ID(" + generatore + ", 1);",
                   "END"},
                  db);
  // BIGINT like the generator, so keys past 2^31 are not cut.
  EseguiScriptSQL({"CREATE OR ALTER PROCEDURE SP_GEN_" + t + "_ID",
                   "RETURNS (ID BIGINT)",
                   "AS",
                   "BEGIN",
                   "  ID = GEN_ID(" + generatore + ", 1);",
                   "  SUSPEND;",
                   "END"},
                  db);
}

}  // namespace orv
