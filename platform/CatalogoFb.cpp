#include "platform/CatalogoFb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace orv {

namespace {

// The user tables, never views or system relations.
constexpr const char* TabelleUtente =
    " FROM RDB$RELATION_FIELDS F JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME"
    " WHERE R.RDB$VIEW_BLR IS NULL AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0";

QString testo(const QVariant& v) { return v.toString().trimmed(); }

}  // namespace

CatalogoFb::CatalogoFb(const QSqlDatabase& db) : db_(db) {}

void CatalogoFb::fallita(const QSqlQuery& q) {
  riuscita_ = false;
  errore_ = q.lastError().text();
  if (errore_.trimmed().isEmpty()) errore_ = QStringLiteral("lettura del catalogo non riuscita");
}

bool CatalogoFb::leggi(QSqlQuery& q, const QString& sql, const QVariantList& valori) {
  riuscita_ = true;
  errore_.clear();
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    fallita(q);
    return false;
  }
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

QStringList CatalogoFb::ColonneTabella(const QString& tabella) {
  return nomi(QStringLiteral("SELECT F.RDB$FIELD_NAME") + TabelleUtente +
                  " AND F.RDB$RELATION_NAME = ? ORDER BY F.RDB$FIELD_POSITION",
              {tabella});
}

int CatalogoFb::ContaColonne(const QString& tabella) {
  QSqlQuery q(db_);
  if (!leggi(q, QStringLiteral("SELECT COUNT(*)") + TabelleUtente + " AND F.RDB$RELATION_NAME = ?",
             {tabella}))
    return 0;
  if (q.next()) return q.value(0).toInt();
  fallita(q);
  return 0;
}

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
  return trovate.isEmpty() ? QString() : trovate.first();
}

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

bool CatalogoFb::EsisteGeneratore(const QString& nome) {
  return esiste("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?", {nome});
}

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

int CatalogoFb::TriggerAttivi(const QStringList& nomi) {
  if (nomi.isEmpty()) return 0;
  QStringList segni;
  QVariantList valori;
  for (const QString& n : nomi) {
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
    q.addBindValue(t);
    if (!q.exec()) {
      fallita(q);
      continue;
    }
    while (q.next()) {
      const QString nome = testo(q.value(0));
      QStringList& lista = q.value(1).toInt() == 2 ? d.trigger : d.procedure;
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
  while (q.next())
    f.tabelle[testo(q.value(0))][testo(q.value(1))] =
        CampoCatalogo{testo(q.value(2)), q.value(3).toInt() == 1, QString()};
  if (q.lastError().isValid()) {
    fallita(q);
    return std::nullopt;
  }
  const struct {
    const char* sql;
    QSet<QString>& nomi;
  } insiemi[] = {
      {"SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS", f.vincoli},
      {"SELECT RDB$INDEX_NAME FROM RDB$INDICES", f.indici},
      {"SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS", f.generatori},
  };
  for (const auto& i : insiemi) {
    if (!leggi(q, QString::fromLatin1(i.sql))) return std::nullopt;
    while (q.next()) i.nomi.insert(testo(q.value(0)));
    if (q.lastError().isValid()) {
      fallita(q);
      return std::nullopt;
    }
  }
  return f;
}

}  // namespace orv
