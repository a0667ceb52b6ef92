// Structure upkeep of the price-list database: the partition tables of a list, the fixed
// configuration and catalogue tables, the wholesaler tables.
#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>

#include "core/util/AllineaStruttura.h"
#include "core/util/OggettiDB.h"
#include "platform/CatalogoFb.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "pricelist/data/IndiceParole.h"
#include "pricelist/data/SqlListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {
namespace {

// Built once, at the first call, and handed out by reference afterwards.
// CreaModificaTabelleConfigurazione passes the list to allinea. Each column gives its name, its
// domain and a flag that is true for all the primary key columns here. A table with no key or
// constraint ends with an empty object list, as CONFIG_LIS does. The name UNQ1_SCHEDESCONTO is
// also looked up as text by EsisteUniqueOnSchedeSconto, so the two must change together.
const QList<Tabella>& tabelleConfigurazione() {
  static const QList<Tabella> tabelle{
      {"CONFIG_T",
       {{"GRUPPO_CFG", "STRINGA50", true}, {"SIGLA_CFG", "STRINGA10", true},
        {"TIPOF_CFG", "STRINGA25", true}, {"COMPRESSIONE", "STRINGA5", false},
        {"NOMEF_COMPR", "STRINGA150", false}, {"NOMEF", "STRINGA150", false},
        {"EXTF", "STRINGA10", false}, {"USER", "STRINGA25", false},
        {"PWD", "STRINGA25", false}, {"SEPA", "STRINGA25", false},
        {"QUALIF", "STRINGA25", false}, {"NOME_FG_TAB", "STRINGA25", false}},
       {{OggettoTabella::ChiavePrimaria, "PK_CONFIG_T", "GRUPPO_CFG, SIGLA_CFG, TIPOF_CFG", ""}}},
      {"CONFIG_D",
       {{"GRUPPO_CFG_D", "STRINGA50", true}, {"SIGLA_CFG_D", "STRINGA10", true},
        {"TIPOF_CFG_D", "STRINGA25", true}, {"CAMPO_CFG_D", "STRINGA25", true},
        {"USATO", "SI_NO_STR", false}, {"POSIZIONE", "INTERO_STD", false},
        {"DIMENSIONE", "INTERO_STD", false}, {"FORMATO", "STRINGA25", false},
        {"COMANDO", "STRINGA100", false}, {"VALDEFAULT", "STRINGA50", false},
        {"POSIZIONE_INT", "INTERO_STD", false}, {"TIPO", "STRINGA1", false}},
       {{OggettoTabella::ChiavePrimaria, "PK_CONFIG_D",
         "GRUPPO_CFG_D, SIGLA_CFG_D, TIPOF_CFG_D, CAMPO_CFG_D", ""}}},
      {"CONFIG_LIS", {{"CODCLI", "STRINGA25", false}}, {}},
      {"MESSAGGI", {{"ULTIMO", "INTERO_STD", false}}, {}},
      {"ELENCOLIS",
       {{"GRUPPO", "STRINGA50", true}, {"SIGLA", "STRINGA10", true},
        {"ICO", "IMMAGINE", false}, {"DENOMINAZIONE", "STRINGA50", false},
        {"ULTIMOAGGIORNAMENTO", "DATAD_STD", false}, {"TIPO", "STRINGA5", false},
        {"ZIPPATO", "STRINGA5", false}, {"CONFIGURAZIONE", "TESTOMEMO", false},
        {"FILETIPO", "STRINGA500", false}, {"ESTENSIONEFILE", "STRINGA5", false}},
       {{OggettoTabella::ChiavePrimaria, "PK_ELENCOLIS", "GRUPPO, SIGLA", ""}}},
      {"TRACCIATO",
       {{"VERSIONE_PRG", "STRINGA50", false}, {"VERSIONE_ARC", "STRINGA50", false}},
       {}},
      {"AZIENDEMETEL",
       {{"SIGLA", "SIGLA3", true}, {"RAGSOC", "STRINGA50", false},
        {"SITO", "STRINGA100", false}, {"SIGLAAZIENDA", "SIGLA3", false},
        {"FLGSMF", "INTERO_STD", false}, {"ULTAGG", "DATAD_STD", false},
        {"NLISTINO", "STRINGA50", false}, {"DECORRENZA", "DATAD_STD", false},
        {"DATAULTLIS", "DATAD_STD", false}, {"DATAULTFST", "DATAD_STD", false},
        {"DATAULTFSC", "DATAD_STD", false}, {"DATAULTBAR", "DATAD_STD", false},
        {"DATAULTCTRL", "DATAD_STD", false}, {"DATAULTDWL", "DATAD_STD", false},
        {"ATTIVATA", "INTERO_STD", false}, {"URL", "STRINGA150", false}},
       {{OggettoTabella::ChiavePrimaria, "PK_AZIENDEMETEL", "SIGLA", ""}}},
      {"SCHEDESCONTO",
       {{"ID", "CODINTLUNGHI", true},     {"IDSCHEDA", "STRINGA25", true},
        {"LISTINO", "STRINGA50", false},  {"SIGLA", "STRINGA5", false},
        {"FAMSCO", "CODICE18", false},    {"FAMSTAT", "CODICE18", false},
        {"ARTICOLO", "STRINGA50", false}, {"SC1", "PERC", false},
        {"SC2", "PERC", false},           {"SC3", "PERC", false},
        {"SC4", "PERC", false},           {"SC5", "PERC", false},
        {"SCACC", "PERC", false},         {"SUBSTBASE", "STRINGA1", false},
        {"SCE1", "PERC", false},          {"SCE2", "PERC", false},
        {"SCE3", "PERC", false},          {"SCE4", "PERC", false},
        {"SCE5", "PERC", false},          {"SCEACC", "PERC", false},
        {"SUBSTEXTRA", "STRINGA1", false}, {"RIC1", "PERC", false},
        {"RIC2", "PERC", false},          {"RIC3", "PERC", false},
        {"RIC4", "PERC", false},          {"RIC5", "PERC", false},
        {"RICACC", "PERC", false},        {"NPZBLOCCATO", "INTERO_STD", false},
        {"PRZBLOCCATO", "SOLDI", false},  {"COSTOBLOCCATO", "SOLDI", false}},
       {{OggettoTabella::VincoloUnico, "UNQ1_SCHEDESCONTO",
         "ARTICOLO, FAMSTAT, FAMSCO, SIGLA, LISTINO, IDSCHEDA", ""}}},
  };
  return tabelle;
}

// The text comes by value, so the replacement works on a copy and the same template can serve
// every partition. All the markers in it are filled: for MET_0, "ALTER TABLE *** ADD CONSTRAINT
// PK_***" becomes "ALTER TABLE MET_0 ADD CONSTRAINT PK_MET_0".
QString sostituisciTabella(QString testo, const QString& tabella) {
  return testo.replace(QStringLiteral("***"), tabella);
}

}  // namespace

// Runs one statement with no bound values once its markers are filled. The error goes only to the
// caller's string: copying it to ultimoErrore_ is left to the caller.
bool TDMPexoral::eseguiDDL(const QString& testo, const QString& tabella, QString* errore) {
  return sql::Esegui(connessione_, sostituisciTabella(testo, tabella), {}, errore);
}

// `colonne` is both question and answer. With -1 the table exists if it has at least one column;
// with another number the count must match exactly. On the way out it holds the count found: asked
// with 4 on a table of 5, the answer is false and `colonne` is 5. A negative count from the read
// leaves it untouched. Asked with 0, a count of 0 answers true, so callers passing 0 must read
// `colonne` and not the result.
bool TDMPexoral::EsisteTabella(const QString& nome, int& colonne) {
  const int trovate = sql::ContaColonne(connessione_, nome);
  if (trovate < 0) return false;
  const int voluto = colonne;
  colonne = trovate;
  return voluto == -1 ? trovate > 0 : trovate == voluto;
}

// Makes only the partitions that do not exist yet. The statements are first collected for each
// table, then tried all together, and run table by table only if that attempt fails. An existing
// partition is skipped whole: its columns, indexes and trigger are not compared with the template
// here.
bool TDMPexoral::CreaTabellaListino(const QString& prefissoDato) {
  QString errore;
  // The group is normalized before its prefix is taken, because the prefix ends up inside
  // statement text. An empty prefix stops the call before any statement runs.
  const QString prefisso = listino::PrefissoGruppo(listino::NormalizzaGruppo(prefissoDato, &errore));
  if (prefisso.isEmpty()) {
    ultimoErrore_ = errore;
    return false;
  }
  // The template rows are complete ALTER statements, which AdeguaTabellaListino runs as they are
  // to add single columns. Here the heading is cut off and the column definition remains: a row
  // ending in "ADD EAN STRINGA50" would leave "EAN STRINGA50". The heading must be spelled exactly
  // like this in each row, otherwise it stays in the CREATE TABLE and breaks it.
  QStringList definizioni;
  for (const QString& riga : CampiListino)
    definizioni << QString(riga).remove(QStringLiteral("ALTER TABLE ##NOME_TABELLA## ADD")).trimmed();
  const QString creazione =
      QStringLiteral("CREATE TABLE *** (") + definizioni.join(QStringLiteral(",  ")) + ")";
  const bool grossista = listino::EdizioneGrossista(Progetto);
  // The trigger works out SCACC and SCEACC again at every insert and update, so a value written to
  // them by a statement is replaced. ACCORPA8S takes eight discounts and the list has five of each
  // kind, hence the three closing zeros.
  QString trigger =
      "CREATE OR ALTER TRIGGER ***_CFIELDS FOR ***  ACTIVE BEFORE INSERT OR UPDATE POSITION 0  "
      "AS declare variable netto SOLDI; declare variable extra SOLDI; begin "
      "execute procedure ACCORPA8S(NEW.SC1, NEW.SC2, NEW.SC3, NEW.SC4, NEW.SC5, 0, 0, 0) "
      "returning_values NEW.SCACC; "
      "execute procedure ACCORPA8S(NEW.SCE1, NEW.SCE2, NEW.SCE3, NEW.SCE4, NEW.SCE5, 0, 0, 0) "
      "returning_values NEW.SCEACC; ";
  // Outside the wholesaler editions the net prices are derived too, and this must follow the two
  // procedure calls because it reads their results. With PRZPUBBLICO 100, SCACC 10 and SCEACC 5,
  // netto is 90 and extra is 85.5. In a wholesaler edition PRZNETTOBASE and PRZNETTISSIMO keep the
  // values written to them.
  if (!grossista)
    trigger +=
        "netto = NEW.PRZPUBBLICO - (NEW.PRZPUBBLICO * NEW.SCACC) / 100; "
        "extra = netto - (netto * NEW.SCEACC) / 100; "
        "NEW.PRZNETTOBASE = netto; NEW.PRZNETTISSIMO = extra; ";
  trigger += "end";

  QList<std::pair<QString, QStringList>> daCreare;
  for (const QString& lettera : Lettere) {
    const QString tabella = prefisso + '_' + lettera;
    // -1 asks for existence with whatever number of columns, so a partition with an older layout
    // is not created again.
    int colonne = -1;
    if (EsisteTabella(tabella, colonne)) continue;
    // The order counts: the key, the indexes and the trigger all name a table that must already be
    // there. The indexes get the names that the switching methods rebuild later, table name,
    // underscore and suffix.
    QStringList istruzioni{creazione};
    // Only the partitions of the MET list have SIGLACODICE as their primary key; the other lists
    // get the indexes and the trigger alone.
    if (tabella.startsWith(QLatin1String("MET_")))
      istruzioni << "ALTER TABLE *** ADD CONSTRAINT PK_*** PRIMARY KEY (SIGLACODICE)";
    for (const listino::Indice& i : listino::Indici())
      istruzioni << QStringLiteral("CREATE INDEX ***_%1 ON *** (%2)").arg(i.suffisso, i.colonna);
    istruzioni << trigger;
    daCreare.append({tabella, istruzioni});
  }
  QStringList tutte;
  for (const auto& [tabella, istruzioni] : daCreare)
    for (const QString& s : istruzioni) tutte << sostituisciTabella(s, tabella);
  bool risultato = true;
  // When the joint run does not succeed, each table starts again from its own CREATE TABLE, so
  // that one faulty table does not hold back the rest.
  if (!tutte.isEmpty() && !EseguiStrutturaInsieme(connessione_, tutte))
    for (const auto& [tabella, istruzioni] : daCreare) {
      // An error stops this table only; the other tables are still made.
      for (const QString& s : istruzioni) {
        if (!eseguiDDL(s, tabella, &errore)) {
          ultimoErrore_ = errore;
          risultato = false;
          // The later statements of a table depend on the earlier ones: after a failed CREATE
          // TABLE its indexes and trigger could only fail as well.
          break;
        }
      }
    }
  // The word index is an addition: without it the searches read the partitions.
  parole::IndiceParole(connessione_, prefisso).Prepara();
  return risultato;
}

// Partition 0 stands for the whole list. If it has no columns the list is created; if its count
// equals the template the work ends after the indexes and triggers have been checked; only a
// different count leads to the completion of each partition, column by column.
bool TDMPexoral::AdeguaTabellaListino(const QString& gruppoDato) {
  QString errore;
  const QString gruppo = listino::NormalizzaGruppo(gruppoDato, &errore);
  if (gruppo.isEmpty()) {
    ultimoErrore_ = errore;
    return false;
  }
  if (gruppo == QLatin1String("MEF")) {
    // Four is the number of columns in the CREATE TABLE below. The results of these statements are
    // not read, so a failure on the barcode table does not stop the upkeep of the list itself.
    int c = 4;
    if (!EsisteTabella("BARCODE_MEF", c)) {
      for (const char* s :
           {"CREATE TABLE BARCODE_MEF (CODICE1        STRINGA50 NOT NULL, CODICE2        "
            "STRINGA50 NOT NULL, EAN            STRINGA50 NOT NULL, CONFEZIONEQTA  SOLDI)",
            "ALTER TABLE BARCODE_MEF ADD CONSTRAINT PK_BARCODE_MEF PRIMARY KEY (CODICE1, "
            "CODICE2, EAN)",
            "CREATE INDEX BM_CODICE1 ON BARCODE_MEF (CODICE1)",
            "CREATE INDEX BM_CODICE2 ON BARCODE_MEF (CODICE2)",
            "CREATE INDEX BM_EAN     ON BARCODE_MEF (EAN)"})
        sql::Esegui(connessione_, QString::fromLatin1(s));
    }
  }
  int colonne = 0;
  // The answer is ignored on purpose of the count: `colonne` starts at 0 and stays there if the
  // table is absent or the read fails, and both cases go on to CreaTabellaListino, which skips the
  // partitions it finds.
  EsisteTabella(GetNomeTabella(gruppo, "0"), colonne);
  if (colonne <= 0) return CreaTabellaListino(listino::PrefissoGruppo(gruppo));
  // A deletion or a load cut short can leave indexes or triggers off: the list is switched on
  // again before it is shown.
  if (!indiciGia(listino::PrefissoGruppo(gruppo), false).isEmpty() ||
      triggerSpenti(listino::PrefissoGruppo(gruppo))) {
    // A refused switch ends the upkeep here, before any column is touched.
    if (!AttivaDisattivaIndiciTriggerListino(listino::PrefissoGruppo(gruppo), true)) return false;
  }
  if (colonne == CampiListino.size()) return true;

  // One call to CreaTabellaListino covers every absent partition of the list, so this flag limits
  // it to one run however many are found absent.
  bool creatiMancanti = false;
  for (const QString& lettera : Lettere) {
    const QString tabella = GetNomeTabella(gruppo, lettera);
    int n = 0;
    EsisteTabella(tabella, n);
    if (n <= 0 && !creatiMancanti) {
      // A partition lost while its list stayed: made again, complete, instead of failing the
      // upkeep at every start.
      creatiMancanti = true;
      if (!CreaTabellaListino(listino::PrefissoGruppo(gruppo))) return false;
      n = 0;
      EsisteTabella(tabella, n);
    }
    // Missing columns are found by name, in template order: a table whose columns were
    // changed by hand is completed too instead of failing on a column it already has.
    const QStringList nomiColonne = CatalogoFb(connessione_).ColonneTabella(tabella);
    const QSet<QString> presenti(nomiColonne.cbegin(), nomiColonne.cend());
    // colonneModello and CampiListino are read with the same index: entry i of the first must name
    // the column that entry i of the second adds. A column added to one and not to the other would
    // shift the pairs, or read past the end of the shorter list.
    const auto& colonneModello = listino::Colonne();
    for (int i = 0; i < CampiListino.size(); ++i) {
      // The comparison is case sensitive, so the model's names must be written as the catalogue
      // returns them.
      if (presenti.contains(QString::fromLatin1(colonneModello[size_t(i)].nome))) continue;
      QString riga = CampiListino.at(i);
      riga.replace(QStringLiteral("##NOME_TABELLA##"), tabella);
      if (!sql::Esegui(connessione_, riga, {}, &errore)) {
        ultimoErrore_ = errore;
        // The upkeep stops at the first refused column. A later call goes on from there, since it
        // adds only the names still absent.
        return false;
      }
    }
    // The barcode columns are widened by retyping them, only when their domain differs.
    for (const char* campo : {"EAN", "EANCONFEZIONE"}) {
      const std::optional<CampoCatalogo> colonna =
          CatalogoFb(connessione_).Campo(tabella, QString::fromLatin1(campo));
      // A column already on STRINGA50 is left alone, so repeating the upkeep does not retype it.
      if (colonna && colonna->dominio == QLatin1String("STRINGA50")) continue;
      if (!sql::Esegui(connessione_,
                       QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE STRINGA50").arg(tabella, campo),
                       {}, &errore)) {
        ultimoErrore_ = errore;
        return false;
      }
    }
  }
  return true;
}

// Partitions that do not exist are passed over, so the call can be repeated after a partial
// failure. A refused drop does not stop the others, but it makes the answer false.
bool TDMPexoral::DropTabellaListino(const QString& prefissoDato) {
  QString errore;
  const QString prefisso = listino::PrefissoGruppo(listino::NormalizzaGruppo(prefissoDato, &errore));
  if (prefisso.isEmpty()) {
    ultimoErrore_ = errore;
    return false;
  }
  bool ok = true;
  for (const QString& lettera : Lettere) {
    const QString tabella = prefisso + '_' + lettera;
    int c = -1;
    if (!EsisteTabella(tabella, c)) continue;
    if (!eseguiDDL("Drop TABLE ***", tabella, &errore)) {
      ultimoErrore_ = errore;
      ok = false;
    }
  }
  // The word index goes last, and only if no drop was refused: while a partition remains, its
  // index remains too.
  if (ok && !parole::IndiceParole(connessione_, prefisso).Elimina(&errore)) {
    ultimoErrore_ = errore;
    ok = false;
  }
  return ok;
}

// Switches the calculation trigger and the indexes of each existing partition. As in
// CreaTabellaListino, all the statements are tried together first and one at a time if that fails.
// The bar is optional, and each use of it is guarded.
bool TDMPexoral::AttivaDisattivaIndiciTriggerListino(const QString& prefissoDato, bool attiva,
                                                     Avanzamento* barra, bool parole) {
  QString errore;
  const QString prefisso = listino::PrefissoGruppo(listino::NormalizzaGruppo(prefissoDato, &errore));
  if (prefisso.isEmpty()) {
    ultimoErrore_ = errore;
    return false;
  }
  if (barra) {
    barra->ImpostaMassimo(26);
    barra->ImpostaPosizione(0);
    barra->ImpostaTesto(QStringLiteral("Indicizzazione..."));
  }
  const QString stato = attiva ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
  // A refused switch is told, and the other tables are still switched.
  bool ok = true;
  // Used only in the one-by-one run. It keeps going after an error, so ultimoErrore_ ends up
  // holding the last one.
  auto esegui = [&](const QString& testo, const QString& tabella) {
    if (eseguiDDL(testo, tabella, &errore)) return;
    ultimoErrore_ = errore;
    ok = false;
  };
  // Read once before the loop, with the full index names. Firebird stores unquoted names in upper
  // case, so prefix and suffix must be in upper case to be recognised in this set.
  const QSet<QString> comeChiesto = indiciGia(prefisso, attiva);
  QList<std::pair<QString, QStringList>> perTabella;
  for (const QString& lettera : Lettere) {
    const QString tabella = prefisso + '_' + lettera;
    int c = -1;
    QStringList istruzioni;
    if (EsisteTabella(tabella, c)) {
      // The trigger is switched without asking for its present state; only the indexes are
      // filtered, because turning one on means building it.
      istruzioni << QStringLiteral("ALTER TRIGGER ***_CFIELDS ") + stato;
      for (const listino::Indice& i : listino::Indici())
        if (!comeChiesto.contains(tabella + u'_' + QString::fromLatin1(i.suffisso)))
          istruzioni << QStringLiteral("ALTER INDEX ***_%1 %2").arg(i.suffisso, stato);
    }
    // An absent partition is added with an empty list, so that the bar still moves one step for
    // it.
    perTabella.append({tabella, istruzioni});
  }
  QStringList tutte;
  for (const auto& [tabella, istruzioni] : perTabella)
    for (const QString& s : istruzioni) tutte << sostituisciTabella(s, tabella);
  const bool insieme = !tutte.isEmpty() && EseguiStrutturaInsieme(connessione_, tutte);
  for (const auto& [tabella, istruzioni] : perTabella) {
    if (!insieme)
      for (const QString& s : istruzioni) esegui(s, tabella);
    if (barra) barra->ImpostaPosizione(barra->Posizione() + 1);
  }
  // The word index is switched after the partitions, and its outcome does not enter the answer.
  if (parole) AttivaDisattivaParole(prefisso, attiva);
  // Takes the bar to its maximum whatever the number of partitions in Lettere.
  if (barra) barra->ImpostaPosizione(26);
  return ok;
}

// A failed read answers false, the same as a count of zero, so the caller then decides on the
// indexes alone. A null state flag counts as active.
bool TDMPexoral::triggerSpenti(const QString& prefisso) {
  QVariant n;
  return PrimoValore(connessione_,
                     QStringLiteral("SELECT count(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH ? "
                                    "AND RDB$TRIGGER_NAME LIKE '%\\_CFIELDS' ESCAPE '\\' AND "
                                    "COALESCE(RDB$TRIGGER_INACTIVE, 0) = 1"),
                     {prefisso + '_'}, &n) &&
         n.toInt() > 0;
}

// The flag in the catalogue is reversed: 0 or null is an active index, 1 an inactive one, so
// attiva = true looks for 0. The underscore after the prefix keeps out lists whose name merely
// begins the same way. Names are trimmed because the catalogue pads them with blanks, and padded
// ones would never match the callers' lookups. A failed read gives an empty set, which makes the
// switching methods switch every index.
QSet<QString> TDMPexoral::indiciGia(const QString& prefisso, bool attiva) {
  // Switching on an index that is on would build it again over every row of the old list: the
  // indexes already as asked are left alone (one read tells them all).
  QSet<QString> gia;
  QSqlQuery q(connessione_);
  q.setForwardOnly(true);
  if (ApriControllato(q,
                      QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE "
                                     "RDB$INDEX_NAME STARTING WITH ? AND "
                                     "COALESCE(RDB$INDEX_INACTIVE, 0) = ?"),
                      {prefisso + '_', attiva ? 0 : 1}))
    while (q.next()) gia.insert(q.value(0).toString());
  return gia;
}

// Unlike AttivaDisattivaIndiciTriggerListino it leaves triggers and the word index alone. `tranne`
// holds bare suffixes, without table name or underscore, and those indexes keep their state in all
// the partitions.
bool TDMPexoral::AttivaDisattivaIndiciListino(const QString& prefissoDato, bool attiva,
                                              const QStringList& tranne) {
  QString errore;
  const QString prefisso = listino::PrefissoGruppo(listino::NormalizzaGruppo(prefissoDato, &errore));
  if (prefisso.isEmpty()) {
    ultimoErrore_ = errore;
    return false;
  }
  const QSet<QString> gia = indiciGia(prefisso, attiva);
  const QString stato = attiva ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
  QStringList istruzioni;
  for (const QString& lettera : Lettere) {
    const QString tabella = prefisso + '_' + lettera;
    int c = -1;
    if (!EsisteTabella(tabella, c)) continue;
    for (const listino::Indice& i : listino::Indici()) {
      const QString suffisso = QString::fromLatin1(i.suffisso);
      if (tranne.contains(suffisso) || gia.contains(tabella + u'_' + suffisso)) continue;
      istruzioni << sostituisciTabella(QStringLiteral("ALTER INDEX ***_%1 %2").arg(suffisso, stato), tabella);
    }
  }
  // With nothing to switch the answer is true at once. After a failed joint run each statement is
  // tried alone, and one refusal is enough to answer false.
  if (istruzioni.isEmpty() || EseguiStrutturaInsieme(connessione_, istruzioni)) return true;
  bool ok = true;
  for (const QString& s : istruzioni)
    if (!sql::Esegui(connessione_, s, {}, &errore)) {
      ultimoErrore_ = errore;
      ok = false;
    }
  return ok;
}

// --- configuration and catalogue tables ------------------------------------------------------

int TDMPexoral::AdeguaTabellaCampo(QSqlDatabase& db, const QString& tabellaData,
                                   const QString& campoDato, const QString& dominio,
                                   bool nonNullo) {
  // Names are brought to upper case because the catalogue holds unquoted names that way.
  const QString tabella = tabellaData.trimmed().toUpper();
  const QString campo = campoDato.trimmed().toUpper();
  // The change is the shared AdeguaCampo's; only the answer is worked out here.
  CatalogoFb catalogo(db);
  // The answer describes what was found before the change: 0 already as asked, 1 column with
  // another domain or lacking NOT NULL, 2 table absent, 3 table present without the column. It
  // does not tell whether AdeguaCampo succeeded.
  int esito = 0;
  if (const std::optional<CampoCatalogo> c = catalogo.Campo(tabella, campo)) {
    // Only a lacking NOT NULL counts as a difference: a column that is already NOT NULL while
    // nonNullo is false still gives 0.
    if (c->dominio.compare(dominio.trimmed(), Qt::CaseInsensitive) != 0 ||
        (nonNullo && !c->nonNullo))
      esito = 1;
  } else {
    esito = catalogo.ContaColonne(tabella) > 0 ? 3 : 2;
  }
  if (esito != 0) AdeguaCampo(db, tabella, campo, dominio, nonNullo);
  return esito;
}

// The table is checked as well as the name, so a constraint of the same name on another table does
// not count.
bool TDMPexoral::EsisteUniqueOnSchedeSconto() {
  const std::optional<VincoloCatalogo> v = CatalogoFb(connessione_).Vincolo("UNQ1_SCHEDESCONTO");
  return v && v->tabella == QLatin1String("SCHEDESCONTO");
}

void TDMPexoral::CreaPrimaryKey(QSqlDatabase& db, const QString& tabella, const QString& nome,
                                const QString& colonne) {
  CreaChiavePrimaria(db, tabella, nome, colonne);
}

void TDMPexoral::CreaUnique(QSqlDatabase& db, const QString& tabella, const QString& nome,
                            const QString& colonne) {
  CreaVincoloUnico(db, tabella, nome, colonne);
}

// The answer is true only with no errors at all; of several, the first is the one kept in
// ultimoErrore_.
bool TDMPexoral::allinea(QSqlDatabase& db, const QList<Tabella>& tabelle) {
  const QList<EsitoIstruzione> errori = AllineaStruttura(db, tabelle);
  if (!errori.isEmpty()) ultimoErrore_ = errori.first().RigaErrore();
  return errori.isEmpty();
}

// Fixed tables first, then those of a wholesaler edition, then the MET list. Each step runs only
// if the one before succeeded, so a false answer can leave the later ones undone.
bool TDMPexoral::CreaModificaTabelleConfigurazione() {
  if (!allinea(connessione_, tabelleConfigurazione())) return false;
  if (listino::EdizioneGrossista(Progetto)) {
    // The two routines below take their suffix from NomeTabellaValido and this description from
    // toUpper: both must give the same name, or the columns would be completed on other tables.
    const QString g = Progetto.toUpper();
    // The triggers and the view exist only through the two routines: the edition's tables get
    // what they lack of them here, before their columns are completed.
    if (!CreaTabellaAziendeGrossista(Progetto) || !CreaTabellaScontiGrossista(Progetto))
      return false;
    // The description holds names as text: the edition's live as long as it does.
    const QByteArray az = ("AZIENDE" + g).toLatin1(), pkAz = ("PK_AZIENDE" + g).toLatin1();
    const QByteArray ts = ("TABSCO" + g).toLatin1(), pkTs = ("PK_TABSCO" + g).toLatin1();
    // This pass also brings in APPLY_EXTRA, which the CREATE TABLE of CreaTabellaScontiGrossista
    // does not have.
    return allinea(connessione_,
            {{az.constData(),
              {{"SIGLA1", "STRINGA25", true}, {"SIGLA2", "STRINGA25", true},
               {"SIGLA3", "STRINGA25", true}, {"RAGSOC", "STRINGA50", false},
               {"ICO", "IMMAGINE", false}, {"ATTIVA", "SI_NO_STR", false},
               {"ULTAGG", "DATAD_STD", false}, {"ULTDATADISP", "DATAD_STD", false},
               {"QUANDO", "DATAD_STD", false}},
              {{OggettoTabella::ChiavePrimaria, pkAz.constData(), "SIGLA1,SIGLA2,SIGLA3", ""}}},
             {ts.constData(),
              {{"CODFOR", "STRINGA25", true}, {"CODSCO", "STRINGA25", true},
               {"LIS", "STRINGA25", false}, {"CODCLI", "STRINGA25", false},
               {"DESCSCO", "STRINGA50", false}, {"SC1", "PERC", false},
               {"SC2", "PERC", false}, {"SC3", "PERC", false}, {"SC4", "PERC", false},
               {"SC5", "PERC", false}, {"SCACC", "PERC", false}, {"TIPO", "INTERO_STD", false},
               {"PREZZO", "NUMERO", false}, {"MOLT", "INTERO_STD", false},
               {"DATAULT", "DATAD_STD", false}, {"APPLY_EXTRA", "STRINGA1", false}},
              {{OggettoTabella::ChiavePrimaria, pkTs.constData(), "CODFOR,CODSCO", ""}}}});
  }
  // Only absent partitions are made here; completing the columns of existing ones is the task of
  // AdeguaTabellaListino.
  return CreaTabellaListino(listino::PrefissoMetel);
}

// --- wholesaler editions -----------------------------------------------------------------

bool TDMPexoral::CreaTabellaAziendeGrossista(const QString& edizione) {
  const QString g = listino::NomeTabellaValido(edizione);
  // A refused name answers false without writing ultimoErrore_, which still holds whatever was
  // there before.
  if (g.isEmpty()) return false;
  const QStringList istruzioni{
      "CREATE TABLE AZIENDE" + g +
          " (SIGLA1        STRINGA25 NOT NULL, SIGLA2        STRINGA25 NOT NULL, "
          "SIGLA3        STRINGA25 NOT NULL, RAGSOC        STRINGA50, ICO           IMMAGINE, "
          "ATTIVA        SI_NO_STR, ULTAGG        DATAD_STD, ULTDATADISP   DATAD_STD, "
          "QUANDO        DATAD_STD)",
      "ALTER TABLE AZIENDE" + g + " ADD CONSTRAINT PK_AZIENDE" + g +
          " PRIMARY KEY (SIGLA1,SIGLA2,SIGLA3)",
      "CREATE trigger AZIENDE" + g + "_biu0 for AZIENDE" + g + " " +
          "active before insert or update position 0 " + "AS " + "begin " +
          "  if (NEW.ATTIVA is null) then NEW.ATTIVA = 'N'; "
          "  if (NEW.ULTAGG is null) then NEW.ULTAGG = '2000-01-01'; "
          "  if (NEW.ULTDATADISP is null) then NEW.ULTDATADISP = '2000-01-01'; "
          "  if (NEW.QUANDO is null) then NEW.QUANDO = CURRENT_DATE; " + "end ",
  };
  // The trigger is created as _biu0 and looked up as _BIU0, since Firebird turns unquoted names
  // into upper case.
  return creaOggettiMancanti("AZIENDE" + g, istruzioni, "PK_AZIENDE" + g, "AZIENDE" + g + "_BIU0");
}

bool TDMPexoral::CreaTabellaScontiGrossista(const QString& edizione) {
  const QString g = listino::NomeTabellaValido(edizione);
  if (g.isEmpty()) return false;
  // In the trigger the null discounts become 0 before ACCORPA8S is called, so SCACC is computed
  // from five real numbers. DATAULT takes the current date at every write, while the other
  // defaults replace only nulls. The view keeps discounts whose CODFOR matches no company, with an
  // empty RAGSOC, and leaves out the 'SYS' code. Its distinct matters because SIGLA3 is only one
  // part of the companies' key: two companies sharing it would repeat a discount.
  const QStringList istruzioni{
      "CREATE TABLE TABSCO" + g +
          " (CODFOR        STRINGA25 NOT NULL, CODSCO        STRINGA25 NOT NULL, "
          "LIS           STRINGA25, CODCLI        STRINGA25, DESCSCO       STRINGA50, "
          "SC1           PERC, SC2           PERC, SC3           PERC, SC4           PERC, "
          "SC5           PERC, SCACC         PERC, TIPO          INTERO_STD, "
          "PREZZO        NUMERO, MOLT          INTERO_STD, DATAULT       DATAD_STD)",
      "ALTER TABLE TABSCO" + g + " ADD CONSTRAINT PK_TABSCO" + g + " PRIMARY KEY (CODFOR,CODSCO)",
      "CREATE trigger TABSCO" + g + "_biu0 for TABSCO" + g + " " +
          "active before insert or update position 0 " + "AS " + "begin " +
          "  if (NEW.SC1 is null) then NEW.SC1 = 0; "
          "  if (NEW.SC2 is null) then NEW.SC2 = 0; "
          "  if (NEW.SC3 is null) then NEW.SC3 = 0; "
          "  if (NEW.SC4 is null) then NEW.SC4 = 0; "
          "  if (NEW.SC5 is null) then NEW.SC5 = 0; "
          "  execute procedure ACCORPA8S(NEW.SC1, NEW.SC2, NEW.SC3, NEW.SC4, NEW.SC5, 0, 0, 0) "
          "returning_values NEW.SCACC; "
          "  if (NEW.PREZZO is null) then NEW.PREZZO = 0; "
          "  if (NEW.MOLT is null) then NEW.MOLT = 1; "
          "  if (NEW.TIPO is null) then NEW.TIPO = 0; "
          "  NEW.DATAULT=CURRENT_DATE; " + "end ",
      "CREATE VIEW ELENCOSCONTI" + g +
          " as select distinct AZ.RAGSOC, SCO.DESCSCO, SCO.SC1, SCO.SC2, SCO.SC3, SCO.SC4, "
          "SCO.SC5, SCO.SCACC, SCO.CODFOR, SCO.CODSCO from TABSCO" + g +
          " SCO left join aziende" + g +
          " AZ on AZ.SIGLA3 = SCO.CODFOR where SCO.CODSCO <> 'SYS'",
  };
  return creaOggettiMancanti("TABSCO" + g, istruzioni, "PK_TABSCO" + g, "TABSCO" + g + "_BIU0",
                             "ELENCOSCONTI" + g);
}

// `istruzioni` make, in order, the table, its key, its trigger and (when given) its view: each
// is run only when its object is missing, so a call on a complete edition changes nothing.
bool TDMPexoral::creaOggettiMancanti(const QString& tabella, const QStringList& istruzioni,
                                     const QString& vincolo, const QString& trigger,
                                     const QString& vista) {
  CatalogoFb c(connessione_);
  // The order here must be that of `istruzioni`: table, key, trigger, view. With no view name the
  // last entry is true, so nothing is asked for it. RDB$RELATIONS lists tables as well as views,
  // and a filled RDB$VIEW_BLR tells the views apart.
  const bool presenti[] = {
      c.EsisteTabella(tabella),
      c.EsisteVincolo(vincolo),
      c.EsisteTrigger(trigger),
      vista.isEmpty() || sql::Valore(connessione_,
                                     "select 1 from RDB$RELATIONS where RDB$RELATION_NAME = ? "
                                     "and RDB$VIEW_BLR is not null",
                                     {vista})
                             .isValid(),
  };
  // Checked before anything is created, because after a failed read an object could pass for
  // absent.
  if (!c.Riuscita()) {
    ultimoErrore_ = c.Errore();
    return false;
  }
  // The limit of 4 is the size of `presenti`. The companies bring three statements, the discounts
  // four. The first failure ends the loop, and a later call resumes from the objects still absent.
  for (int i = 0; i < istruzioni.size() && i < 4; ++i) {
    if (presenti[i]) continue;
    QString errore;
    if (!sql::Esegui(connessione_, istruzioni[i], {}, &errore)) {
      ultimoErrore_ = errore;
      return false;
    }
  }
  return true;
}

}  // namespace orv
