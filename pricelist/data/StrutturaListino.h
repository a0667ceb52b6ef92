#pragma once
// The fixed shape of a price list: the 27 partition suffixes, the 52 columns in order, the
// nine indexes and the naming rule of the partition tables. The library, the importer and the
// main program read and write the same tables, so everything here is shared and constant.
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <array>

namespace orv {

namespace listino {

inline constexpr char Metel[] = "LISTINI_METEL";
inline constexpr char PrefissoMetel[] = "MET";

struct Colonna {
  const char* nome;
  const char* dominio;
};

// Partition suffixes "0", "A" .. "Z", in this order.
const std::array<QString, 27>& Lettere();

// The 52 columns of a partition table. New columns go at the end only: completing a table adds
// the template lines after the ones it already has.
const std::array<Colonna, 52>& Colonne();
// Their names in that order, and joined by ", " for a select that names them.
const QStringList& NomiColonne();
const QString& ElencoColonne();
// The columns as a record without values, for the rows of a select that names them.
QSqlRecord StrutturaColonne();

struct Indice {
  const char* suffisso;  // index name = <table>_<suffisso>
  const char* colonna;
};
const std::array<Indice, 9>& Indici();

// "ALTER TABLE ##NOME_TABELLA## ADD <column> <domain>", the first ending in " NOT NULL".
QStringList CampiListino();

// Wholesaler editions: their trigger leaves the net prices as loaded.
bool EdizioneGrossista(const QString& progetto);

// Group names become table-name prefixes in DDL: only ^[A-Z][A-Z0-9_]{0,14}$ after
// upper-casing is accepted. Returns the upper-cased name, or an empty text (and the reason in
// `errore`) when it is refused.
QString NormalizzaGruppo(const QString& gruppo, QString* errore = nullptr);
// The same rule for any name that ends up in a table name (group, wholesaler edition):
// the upper-cased name, or empty when refused.
QString NomeTabellaValido(const QString& nome);

// Prefix of the tables of a group: "MET" for the Metel group, the group itself otherwise.
QString PrefissoGruppo(const QString& gruppo);

}  // namespace listino

// Partition table of a manufacturer code (or an article code, whose first character is the
// manufacturer's): see the table family.
QString GetNomeTabella(const QString& gruppo, const QString& sigla);

}  // namespace orv
