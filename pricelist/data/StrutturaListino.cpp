/*
 * Holds the constant tables that describe a price-list table and the functions that turn group and
 * manufacturer codes into table names. The column array is the one source for the name list, the
 * select text, the empty record and the ALTER TABLE lines, so all of them keep the same order.
 * Each derived list is built on first use and then shared by reference or copy. Names pass through
 * NomeTabellaValido before they become part of a statement.
 */
#include "pricelist/data/StrutturaListino.h"

#include <QRegularExpression>
#include <QSqlField>

namespace orv {
namespace listino {

const std::array<QString, 27>& Lettere() {
  static const std::array<QString, 27> lettere = [] {
    std::array<QString, 27> l;
    l[0] = QStringLiteral("0");
    // Index 0 is taken by "0", so the letters sit one place further: i = 0 fills l[1] with "A", i
    // = 25 fills l[26] with "Z".
    for (int i = 0; i < 26; ++i) l[i + 1] = QString(QChar('A' + i));
    return l;
  }();
  return lettere;
}

// The array size is fixed at 52, so a new column needs the size changed here and in the header.
// Raising the size without adding an entry still compiles and leaves a null name at the end.
const std::array<Colonna, 52>& Colonne() {
  static const std::array<Colonna, 52> colonne{{
      {"SIGLACODICE", "STRINGA50"},  {"SIGLA", "STRINGA5"},
      {"CODICE", "STRINGA25"},       {"CODICE2", "STRINGA50"},
      {"EAN", "STRINGA50"},          {"EANCONFEZIONE", "STRINGA50"},
      {"DESCRIZIONE", "STRINGA100"}, {"UM", "SIGLA3"},
      {"NPEZZI", "INTERO_STD"},      {"PRZPUBBLICO", "SOLDI"},
      {"SC1", "PERC"},               {"SC2", "PERC"},
      {"SC3", "PERC"},               {"SC4", "PERC"},
      {"SC5", "PERC"},               {"SCACC", "PERC"},
      {"PRZNETTOBASE", "SOLDI"},     {"SCE1", "PERC"},
      {"SCE2", "PERC"},              {"SCE3", "PERC"},
      {"SCE4", "PERC"},              {"SCE5", "PERC"},
      {"SCEACC", "PERC"},            {"PRZNETTISSIMO", "SOLDI"},
      {"RAEE", "SOLDI"},             {"QTARAEE", "INTERO_STD"},
      {"RAEEVISIBLE", "SI_NO_STR"},  {"ULTAGGIORNAMENTO", "DATAD_STD"},
      {"COD_FAMSCO", "CODICE18"},    {"FAMSCO", "DESCR70"},
      {"COD_FAMSTAT", "CODICE18"},   {"FAMSTAT", "DESCR70"},
      {"LEADTIME", "STRINGA1"},      {"PRODUTTORE", "DESCR70"},
      {"CATEGORIE_MERC", "STRINGA100"}, {"PESORAME", "SOLDI"},
      {"VALRAME", "SOLDI"},          {"VALUTA", "SIGLA3"},
      {"KIT", "SI_NO_STR"},          {"STATO", "STRINGA25"},
      {"IMMAGINI", "INTERO_STD"},    {"P1STR", "STRINGA100"},
      {"P2STR", "STRINGA100"},       {"P3STR", "STRINGA100"},
      {"ELECTROCOD", "STRINGA25"},   {"QUALIFBARCODE", "STRINGA1"},
      {"QUALIFBARCODECONF", "STRINGA1"}, {"NLISTINO", "STRINGA10"},
      {"DESCLISTINO", "STRINGA50"},  {"DATAVAR", "DATAD_STD"},
      {"DATADECOR", "DATAD_STD"},    {"FILLER", "STRINGA50"},
  }};
  return colonne;
}

const QStringList& NomiColonne() {
  static const QStringList nomi = [] {
    QStringList n;
    for (const Colonna& c : Colonne()) n << QString::fromLatin1(c.nome);
    return n;
  }();
  return nomi;
}

const QString& ElencoColonne() {
  static const QString elenco = NomiColonne().join(QStringLiteral(", "));
  return elenco;
}

// The fields carry a name and no type. Their positions match ElencoColonne, so field i describes
// column i of a select built from that text.
QSqlRecord StrutturaColonne() {
  static const QSqlRecord record = [] {
    QSqlRecord r;
    for (const QString& c : NomiColonne()) r.append(QSqlField(c));
    return r;
  }();
  return record;
}

// The suffix may differ from the column, as in CFAMSCO for COD_FAMSCO: on MET_A that index is
// MET_A_CFAMSCO. With a 15-character group the longest name, ending in _EANCONFEZIONE, has 15 + 2
// + 14 = 31 characters, the classic Firebird limit for identifiers.
const std::array<Indice, 9>& Indici() {
  static const std::array<Indice, 9> indici{{
      {"SIGLACODICE", "SIGLACODICE"},
      {"SIGLA", "SIGLA"},
      {"CODICE", "CODICE"},
      {"CFAMSCO", "COD_FAMSCO"},
      {"CFAMSTAT", "COD_FAMSTAT"},
      {"CODICE2", "CODICE2"},
      {"EAN", "EAN"},
      {"EANCONFEZIONE", "EANCONFEZIONE"},
      {"DESCRIZIONE", "DESCRIZIONE"},
  }};
  return indici;
}

QStringList CampiListino() {
  QStringList righe;
  bool prima = true;
  for (const Colonna& c : Colonne()) {
    // ##NOME_TABELLA## stays in the text for the user of the template to replace. The padding to
    // 20 only aligns the domains, and a longer name would not be cut.
    QString riga = QStringLiteral("ALTER TABLE ##NOME_TABELLA## ADD %1 %2")
                       .arg(QString::fromLatin1(c.nome).leftJustified(20, ' '),
                            QString::fromLatin1(c.dominio));
    // Only the first column, SIGLACODICE, is mandatory; moving another one to the front would move
    // the constraint with it.
    if (prima) riga += QStringLiteral(" NOT NULL");
    prima = false;
    righe << riga;
  }
  return righe;
}

// The comparison is exact, case included.
bool EdizioneGrossista(const QString& progetto) {
  return progetto == QLatin1String("Dravoni") || progetto == QLatin1String("Halveno") ||
         progetto == QLatin1String("Pelvaro");
}

QString NomeTabellaValido(const QString& nome) {
  // One letter plus up to 14 more characters gives the limit of 15. " idro_2 " is accepted as
  // "IDRO_2", while "2IDRO" and "IDRO 2" give an empty text.
  static const QRegularExpression valido(QStringLiteral("^[A-Z][A-Z0-9_]{0,14}$"));
  const QString g = nome.trimmed().toUpper();
  return valido.match(g).hasMatch() ? g : QString();
}

QString NormalizzaGruppo(const QString& gruppo, QString* errore) {
  // The Metel group is longer than a prefix may be, but it always stands for "MET".
  if (gruppo.trimmed().toUpper() == QLatin1String(Metel)) return gruppo.trimmed().toUpper();
  const QString g = NomeTabellaValido(gruppo);
  if (!g.isEmpty()) return g;
  // errore is written only on refusal and quotes the name as it was typed, before trimming and
  // upper-casing.
  if (errore)
    *errore = QStringLiteral(
                  "Nome del listino non valido: \"%1\".\rSono ammessi da 1 a 15 caratteri: "
                  "lettere, cifre e \"_\", iniziando con una lettera.")
                  .arg(gruppo);
  return {};
}

// The match is case-sensitive, so the group should already have gone through NormalizzaGruppo.
QString PrefissoGruppo(const QString& gruppo) {
  return gruppo == QLatin1String(Metel) ? QString::fromLatin1(PrefissoMetel) : gruppo;
}

}  // namespace listino

// Only the first character of sigla counts: "bti" in group IDRO gives IDRO_B and "3M" gives
// IDRO_0. An empty sigla gives an empty name, which callers must expect.
QString GetNomeTabella(const QString& gruppo, const QString& sigla) {
  if (sigla.isEmpty()) return {};
  // Only a to z are upper-cased, as the tables were always named.
  QChar c = sigla.at(0);
  if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
  const bool lettera = c >= 'A' && c <= 'Z';
  // Both the group name and its prefix are accepted, and both lead to the MET_ tables. Here a
  // first character that is neither letter nor digit has no table.
  if (gruppo == QLatin1String(listino::Metel) || gruppo == QLatin1String(listino::PrefissoMetel)) {
    if (lettera) return QStringLiteral("MET_") + c;
    if (c >= '0' && c <= '9') return QStringLiteral("MET_0");
    return {};
  }
  // Outside Metel everything that is not a letter shares the "_0" table, so "-X" in IDRO gives
  // IDRO_0.
  return gruppo + (lettera ? QStringLiteral("_") + c : QStringLiteral("_0"));
}

}  // namespace orv
