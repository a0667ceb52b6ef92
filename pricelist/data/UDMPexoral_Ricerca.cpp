// Search over the partition tables of a list and the export prices of a discount sheet.
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "pricelist/data/IndiceParole.h"
#include "pricelist/data/SqlListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {
namespace {

// Turns a list group, a code and a word filter into SQL text plus the values to bind, counts the
// matches and opens the result. The builder refuses a bad group, then chooses one partition table
// or a union over the 27; the search first tries the word index and falls back on the plain text
// when the index can't serve. Text and values travel side by side, so placeholders and values must
// be added in the same order. The last part chooses the discount rule with the closest fit to an
// article and recomputes its prices step by step from the public price.
constexpr int kSogliaConteggio = 15000;
// Applied to each select, not to the whole result: a capped search over 27 partitions returns at
// most 27 x 250 = 6750 rows.
constexpr int kRighePerPartizione = 250;

// Table names and conditions can't be bound, so they stand as ### markers that callers replace as
// text. The spelling of "Select *" and " union " matters too: PreparaQuery looks for these exact
// pieces when it derives the count and the capped statement. The callers that repeat values use a
// fixed 27, which must stay equal to the number of letters.
QString modello27() {
  QStringList parti;
  for (const QString& l : listino::Lettere())
    parti << QStringLiteral("Select * from ###LISTINO###_") + l + QStringLiteral(" where ###CONDIZIONE###");
  return parti.join(QStringLiteral(" union "));
}

const QString& modelloSingolo() {
  static const QString s = QStringLiteral("Select * from ###LISTINO### where ###CONDIZIONE###");
  return s;
}

// Every placeholder of the condition stands once per select: the values are repeated.
QVariantList ripeti(const QVariantList& valori, int volte) {
  // Two values over 27 selects give 54, in the order a, b, a, b, which is the order of the
  // question marks in the joined text.
  QVariantList r;
  for (int i = 0; i < volte; ++i) r += valori;
  return r;
}

// sql and valori are ready to run as they are; the other members keep the pieces of a single
// select, from which ricercaConIndice builds a different statement. valida stays false only when
// the group was refused, so an empty result is still a valid search.
struct Ricerca {
  QString sql;
  QVariantList valori;
  bool valida = false;
  // The parts a search through the word index is made of.
  QString prefisso;
  bool unione = false;  // the 27 selects joined by union
  QString condizione;
  QVariantList valoriCondizione;  // of one select
  QStringList parole;
  QString condizioneParole;
  QVariantList valoriParole;
};

Ricerca costruisci(const QString& gruppoDato, QString codice, QString filtro, bool use_like,
                   bool usa_codice2, QString* errore) {
  Ricerca r;
  const QString gruppo = listino::NormalizzaGruppo(gruppoDato, errore);
  if (gruppo.isEmpty()) return r;
  filtro = filtro.trimmed().toUpper();
  codice = codice.trimmed().toUpper();
  // Both signs separate words. "CAVO & RAME" becomes "CAVO+RAME"; without dropping the blanks the
  // second word would be searched as " RAME", blank included.
  filtro.replace('&', '+');
  filtro.replace(QStringLiteral(" + "), QStringLiteral("+"));
  filtro.replace(QStringLiteral("+ "), QStringLiteral("+"));
  filtro.replace(QStringLiteral(" +"), QStringLiteral("+"));

  QString sql = modello27();
  sql.replace(QStringLiteral("###LISTINO###"), listino::PrefissoGruppo(gruppo));
  int selects = 27;
  QString condizione;
  QVariantList valori;

  // Exactly 13 digits count as a barcode. The filter, use_like and usa_codice2 are then ignored,
  // and all 27 partitions are read because the barcode doesn't tell which one holds the article.
  bool barcode = codice.size() == 13;
  for (const QChar c : codice)
    if (c < '0' || c > '9') barcode = false;
  if (barcode) {
    condizione = QStringLiteral("((EAN = ?) or (EANCONFEZIONE = ?))");
    valori = {codice, codice};
  } else {
    // Only the beginning of the main code leads to a single partition. A code searched in the
    // middle of the text, or one that may be a CODICE2, can be in any of them, so those searches
    // keep the 27 selects.
    if (!use_like && !codice.isEmpty() && !usa_codice2) {
      const QString tabella = GetNomeTabella(gruppo, codice);
      if (tabella.isEmpty()) {
        // A Metel code that no table holds finds nothing.
        sql = modelloSingolo();
        sql.replace(QStringLiteral("###LISTINO###"), QStringLiteral("MET_0"));
        condizione = QStringLiteral("(1 = 0)");
        r.sql = sql.replace(QStringLiteral("###CONDIZIONE###"), condizione);
        // Valid with no values: the condition has no placeholder, and the caller gets zero rows
        // instead of an error.
        r.valida = true;
        return r;
      }
      sql = modelloSingolo();
      sql.replace(QStringLiteral("###LISTINO###"), tabella);
      selects = 1;
    }
    if (!codice.isEmpty()) {
      if (!use_like) {
        // LIKE with a bound pattern cannot use an index; when the code holds no wildcard the
        // same rows are also those STARTING WITH it, which can. The condition stays right when
        // a caller turns LIKE into "=" for an exact lookup.
        const bool senzaJolly = !codice.contains('%') && !codice.contains('_');
        // Besides returning text, each call appends its own values, so calls must follow the order
        // in which the pieces stand in the condition. A code without wildcards adds two values per
        // column, one with a wildcard adds one.
        auto prefisso = [senzaJolly, &valori, &codice](const char* colonna) {
          valori << codice;
          if (!senzaJolly) return QStringLiteral("(%1 LIKE ? || '%')").arg(colonna);
          valori << codice;
          return QStringLiteral("(%1 LIKE ? || '%' and %1 STARTING WITH ?)").arg(colonna);
        };
        condizione = prefisso("SIGLACODICE");
        if (usa_codice2) condizione = '(' + condizione + " or " + prefisso("CODICE2") + ')';
      } else {
        condizione = usa_codice2 ? QStringLiteral(
                                       "((SIGLACODICE LIKE '%' || ? || '%') or (CODICE2 LIKE '%' "
                                       "|| ? || '%'))")
                                 : QStringLiteral("(SIGLACODICE LIKE '%' || ? || '%')");
      }
      // The contains form has one placeholder per column, hence one value, or two with CODICE2.
      if (use_like) {
        valori << codice;
        if (usa_codice2) valori << codice;
      }
    }
    if (!filtro.isEmpty()) {
      QStringList parole;
      // Each word becomes its own test and all of them must hold, in any order within the
      // description. Empty pieces are skipped, so "A++B" is two words and a lone "+" adds no
      // condition. The word values follow those of the code, as the words do in the final text.
      for (const QString& p : filtro.split('+', Qt::SkipEmptyParts)) {
        parole << QStringLiteral("(DESCRIZIONE CONTAINING ?)");
        valori << p.toUpper();
        r.parole << p.toUpper();
        r.valoriParole << p.toUpper();
      }
      if (!parole.isEmpty()) {
        const QString gruppoParole = '(' + parole.join(QStringLiteral(" and ")) + ')';
        r.condizioneParole = gruppoParole;
        condizione = condizione.isEmpty() ? gruppoParole : condizione + " and " + gruppoParole;
      }
    }
  }
  // With neither code nor words the whole where clause goes, since an empty one would not be valid
  // SQL; each select then reads its full partition.
  if (!condizione.isEmpty())
    sql.replace(QStringLiteral("###CONDIZIONE###"), condizione);
  else
    sql.remove(QStringLiteral(" where ###CONDIZIONE###"));
  r.sql = sql;
  r.valori = ripeti(valori, selects);
  r.valida = true;
  r.prefisso = listino::PrefissoGruppo(gruppo);
  // Tells ricercaConIndice that the search spans all partitions by words or code. A barcode or a
  // single-table search goes the plain way.
  r.unione = selects == 27 && !barcode;
  r.condizione = condizione;
  r.valoriCondizione = valori;
  return r;
}

// The search through the word index: the same selects, each on the rows of its partition that
// the index names, under the same condition. False when the index cannot serve the search (the
// plain statements run then); otherwise `n` is the count and `sql`, `valori` the statement.
bool ricercaConIndice(QSqlDatabase& db, const Ricerca& r, bool conLimite, int& n, QString& sql,
                      QVariantList& valori) {
  // The index works on words, so a search by code alone has nothing to ask it.
  if (!r.unione || r.parole.isEmpty()) return false;
  parole::IndiceParole indice(db, r.prefisso);
  const std::optional<parole::Candidati> candidati =
      indice.Restringi(r.parole, r.condizioneParole, r.valoriParole);
  if (!candidati) return false;
  // The outer join keeps the candidates the outer stream, so that the procedure runs once and
  // each code is looked up by the partition's index (an inner join may loop the other way).
  const QString ramo = QStringLiteral("Select T.* from %1(?) K left join %2 T on T.SIGLACODICE = "
                                      "K.CODICE_CANDIDATO")
                           .arg(QLatin1String(parole::ProceduraCandidati));
  auto tabella = [&r](QChar lettera) { return r.prefisso + '_' + lettera; };

  QHash<QChar, int> perLettera;
  n = 0;
  if (!candidati->perLettera.isEmpty()) {
    QStringList conteggi;
    QVariantList valoriConteggio;
    for (auto it = candidati->perLettera.cbegin(); it != candidati->perLettera.cend(); ++it) {
      // The letter is written into each row as a literal so that the counts can be told apart
      // after the union all. The "is not null" test drops candidates for which the left join found
      // no article in the partition.
      conteggi << QStringLiteral("Select '%1' as LETTERA, count(*) as TTT from %2(?) K left join "
                                 "%3 T on T.SIGLACODICE = K.CODICE_CANDIDATO where "
                                 "T.SIGLACODICE is not null and %4")
                      .arg(it.key())
                      .arg(QLatin1String(parole::ProceduraCandidati), tabella(it.key()),
                           r.condizione);
      // The candidates come first because the procedure's argument stands before the where clause;
      // the condition's values follow.
      valoriConteggio << it.value() << r.valoriCondizione;
    }
    QSqlQuery q(db);
    if (!ApriControllato(q, conteggi.join(QStringLiteral(" union all ")), valoriConteggio))
      return false;
    while (q.next()) {
      const int c = q.value(1).toInt();
      perLettera.insert(q.value(0).toString().at(0), c);
      n += c;
    }
    // A read broken halfway leaves n partly summed. That does no harm, because on false
    // PreparaQuery counts again and overwrites it.
    if (q.lastError().isValid()) return false;
  }

  // Over the count cap a partition gives its first rows in its own order, as the plain
  // select reads them: a partition with more than that many matches keeps the plain select.
  const bool limite = conLimite && n > kSogliaConteggio;
  QStringList rami;
  valori.clear();
  for (auto it = candidati->perLettera.cbegin(); it != candidati->perLettera.cend(); ++it) {
    const int c = perLettera.value(it.key());
    // A partition whose candidates all failed the full condition gets no branch.
    if (c == 0) continue;
    // With 18000 matches in total and no code, a partition with 900 of them gives its first 250
    // through the plain select, while one with 40 gives all 40 through the index. n stays 18000.
    if (limite && c > kRighePerPartizione) {
      rami << QStringLiteral("Select first %1 * from %2 where %3")
                  .arg(kRighePerPartizione)
                  .arg(tabella(it.key()), r.condizione);
      valori << r.valoriCondizione;
    } else {
      rami << ramo.arg(tabella(it.key())) + QStringLiteral(" where T.SIGLACODICE is not null and ") +
                  r.condizione;
      valori << it.value() << r.valoriCondizione;
    }
  }
  // A union folds equal rows: a lone select keeps one, empty, companion so that it does too.
  if (rami.size() < 2) {
    // With no branch at all this select stands alone, so the statement text is never empty even
    // when nothing was found.
    rami << ramo.arg(tabella(QChar('0')));
    valori << QByteArray();
  }
  sql = rami.join(QStringLiteral(" union "));
  return true;
}

}  // namespace

// Needs sql and valori already set, one value for each placeholder in order. Any earlier result is
// closed first, and aperta ends up true only if both prepare and exec succeed. The error text is
// written only on failure and only if the caller passed a pointer.
bool QueryListino::apri(QSqlDatabase& db, QString* errore) {
  chiudi();
  query = QSqlQuery(db);
  bool ok = query.prepare(sql);
  if (ok) {
    for (const QVariant& v : valori) query.addBindValue(v);
    ok = query.exec();
  }
  if (!ok && errore) *errore = TestoErrore(query.lastError());
  aperta = ok;
  return ok;
}

// Ends the running result but keeps sql, valori and tag, so the same query can be opened again
// with apri.
void QueryListino::chiudi() {
  if (query.isActive()) query.finish();
  aperta = false;
}

// When the select list was written from ElencoColonne the columns are known beforehand, and the
// driver need not be asked for them.
QSqlRecord QueryListino::struttura() const {
  return colonneListino ? listino::StrutturaColonne() : query.record();
}

// Only writes text and values into Q and leaves it closed; opening is up to the caller. A refused
// group leaves the text empty and its reason in ultimoErrore_.
bool TDMPexoral::TestoRicerca(QueryListino& Q, const QString& listino, const QString& codice,
                              const QString& filtro, bool use_like, bool usa_codice2) {
  Q.chiudi();
  Q.colonneListino = false;
  QString errore;
  const Ricerca r = costruisci(listino, codice, filtro, use_like, usa_codice2, &errore);
  Q.sql = r.sql;
  Q.valori = r.valori;
  if (!r.valida) ultimoErrore_ = errore;
  return r.valida;
}

// Matches the whole code with "=" instead of a prefix, and adds a PARTIZIONE column naming the
// table each row came from. Because that column differs between partitions, the union can't fold
// two equal articles found in different tables.
bool TDMPexoral::TestoRicercaEsatta(QueryListino& Q, const QString& listino,
                                    const QString& codiceDato) {
  Q.chiudi();
  Q.sql.clear();
  Q.valori.clear();
  Q.colonneListino = false;
  Q.limiteRighe = 0;
  QString errore;
  const QString gruppo = listino::NormalizzaGruppo(listino, &errore);
  if (gruppo.isEmpty()) {
    ultimoErrore_ = errore;
    return false;
  }
  const QString prefisso = listino::PrefissoGruppo(gruppo);
  const QString codice = codiceDato.trimmed().toUpper();
  auto select = [](const QString& tabella, const QString& condizione) {
    return QStringLiteral("Select '%1' as PARTIZIONE, %1.* from %1 where %2").arg(tabella, condizione);
  };
  bool barcode = codice.size() == 13;
  for (const QChar c : codice)
    if (c < u'0' || c > u'9') barcode = false;
  if (barcode) {
    QStringList parti;
    for (const QString& l : Lettere) {
      parti << select(prefisso + '_' + l, QStringLiteral("((EAN = ?) or (EANCONFEZIONE = ?))"));
      Q.valori << codice << codice;
    }
    Q.sql = parti.join(QStringLiteral(" union "));
    return true;
  }
  const QString tabella = GetNomeTabella(prefisso, codice);
  if (codice.isEmpty() || tabella.isEmpty()) {
    // No code, or one no partition holds: a search that finds nothing.
    Q.sql = select(prefisso + QStringLiteral("_0"), QStringLiteral("(1 = 0)"));
    return true;
  }
  Q.sql = select(tabella, QStringLiteral("(SIGLACODICE = ?)"));
  Q.valori << codice;
  return true;
}

// Returns the number of matches, or -1 on failure, and leaves Q open. The number is also kept in
// Q.tag and can be larger than the rows Q delivers, because the cap shortens the statement and not
// the count.
int TDMPexoral::PreparaQuery(QueryListino& Q, const QString& old, const QString& listino,
                             const QString& codice, const QString& filtro, bool use_like,
                             int max_record, bool usa_codice2) {
  Q_UNUSED(old);
  Q_UNUSED(max_record);
  QString errore;
  Ricerca r = costruisci(listino, codice, filtro, use_like, usa_codice2, &errore);
  Q.chiudi();
  Q.sql.clear();
  Q.valori.clear();
  Q.colonneListino = false;
  Q.limiteRighe = 0;
  if (!r.valida) {
    ultimoErrore_ = errore;
    Q.tag = 0;
    return -1;
  }
  int n = 0;
  QString testo;
  QVariantList valori;
  const bool senzaCodice = codice.trimmed().isEmpty();
  if (!ricercaConIndice(connessione_, r, senzaCodice, n, testo, valori)) {
    // Each partition counts on its own: a union would fold equal counts into one.
    QString conteggio = r.sql;
    // Swapping every asterisk is sound here because the conditions written by costruisci contain
    // none: what the user typed is bound, not written into the text.
    conteggio.replace('*', QStringLiteral("count(SIGLACODICE) as TTT"));
    // Two partitions with 3 matches each must add up to 6; a plain union would keep a single row
    // with 3.
    conteggio.replace(QStringLiteral(" union "), QStringLiteral(" union all "));
    conteggio = QStringLiteral("Select sum(TTT) from (") + conteggio + ')';
    bool ok = false;
    const QVariant totale = sql::Valore(connessione_, conteggio, r.valori, &ok);
    if (!ok) {
      ultimoErrore_ = QStringLiteral("Errore nel conteggio degli articoli.");
      Q.tag = 0;
      return -1;
    }
    n = totale.toInt();
    testo = r.sql;
    // The cap is used only when no code was given. At 20000 matches each select is cut to its
    // first 250 rows; a search with a code returns all its rows, however many.
    if (n > kSogliaConteggio && senzaCodice)
      testo.replace(QStringLiteral("Select *"),
                    QStringLiteral("Select first %1 *").arg(kRighePerPartizione));
    valori = r.valori;
  }
  // The union gives no order by code, so the sort is done outside it. Naming the columns here is
  // also what lets struttura answer from the known list, hence colonneListino just below.
  Q.sql = QStringLiteral("Select ") + listino::ElencoColonne() + QStringLiteral(" from (") +
          testo + QStringLiteral(") order by SIGLACODICE");
  Q.colonneListino = true;
  Q.valori = valori;
  Q.tag = n;
  const Attesa cursore(interazione());
  if (!Q.apri(connessione_, &errore)) {
    ultimoErrore_ = errore;
    Q.chiudi();
    return -1;
  }
  return n;
}

// Returns 0 when the query is open and -1 otherwise, not a count. Without use_sigla the text is
// the beginning of a description in any partition; with it, the text also chooses the partition
// and its first three characters are the SIGLA.
int TDMPexoral::PreparaQueryDescr(QueryListino& Q, const QString& listinoDato, const QString& descr,
                                  bool use_sigla, int max_record) {
  Q.chiudi();
  Q.sql.clear();
  Q.valori.clear();
  Q.colonneListino = false;
  Q.tag = 0;
  Q.limiteRighe = max_record;
  QString errore;
  const QString gruppo = listino::NormalizzaGruppo(listinoDato, &errore);
  if (gruppo.isEmpty()) {
    ultimoErrore_ = errore;
    return -1;
  }
  QString sql;
  if (!use_sigla) {
    sql = modello27();
    sql.replace(QStringLiteral("###LISTINO###"), listino::PrefissoGruppo(gruppo));
    sql.replace(QStringLiteral("###CONDIZIONE###"), QStringLiteral("(DESCRIZIONE like ?||'%')"));
    Q.valori = ripeti({descr.isNull() ? QStringLiteral("") : descr}, 27);
  } else {
    const QString tabella = GetNomeTabella(gruppo, descr);
    if (tabella.isEmpty()) return -1;
    sql = modelloSingolo();
    sql.replace(QStringLiteral("###LISTINO###"), tabella);
    sql.replace(QStringLiteral("###CONDIZIONE###"),
                QStringLiteral("(SIGLA=?) and ((DESCRIZIONE like ?||'%') or (DESCRIZIONE like ?||'%'))"));
    // Texts bound empty, never null: "like NULL" would match nothing.
    auto testo = [](const QString& t) { return t.isNull() ? QStringLiteral("") : t; };
    // "ABCcavo 10" binds "ABC" as SIGLA, then the text as typed, then "CAVO 10". An article is
    // found whether or not its description repeats the SIGLA in front.
    Q.valori = {testo(descr.left(3).trimmed().toUpper()), testo(descr),
                testo(descr.mid(3, 100).trimmed().toUpper())};
  }
  // The fetch limit: no more than max_record rows reach the caller.
  const QString primi = max_record > 0 ? QStringLiteral("first %1 ").arg(max_record) : QString();
  Q.sql = QStringLiteral("Select ") + primi + listino::ElencoColonne() + QStringLiteral(" from (") +
          sql + ')';
  Q.colonneListino = true;
  const Attesa cursore(interazione());
  if (!Q.apri(connessione_, &errore)) {
    ultimoErrore_ = errore;
    Q.chiudi();
    return -1;
  }
  return 0;
}

// Returns the ID of the rule that fits the article best, or -1 when none fits or the read fails.
// An empty field in a rule accepts any value, a filled one must be equal to the article's.
qint64 TDMPexoral::SchedaSconti_Da_Applicare(const QString& ID_SCHEDA, const QString& listino,
                                             const QString& sigla, const QString& famsco,
                                             const QString& famstat, const QString& articolo) {
  QSqlQuery q(connessione_);
  q.setForwardOnly(true);
  // Rules of equal rank: the first by ID wins.
  q.prepare("Select ID, ARTICOLO, FAMSTAT, FAMSCO, SIGLA from SCHEDESCONTO "
            "where IDSCHEDA=? and LISTINO=? order by ID");
  q.addBindValue(ID_SCHEDA);
  q.addBindValue(listino);
  if (!q.exec()) return -1;
  qint64 migliore = -1;
  int rangoMigliore = 99;
  while (q.next()) {
    const QString rArt = q.value(1).toString(), rStat = q.value(2).toString(),
                  rSco = q.value(3).toString(), rSigla = q.value(4).toString();
    auto compatibile = [](const QString& regola, const QString& articolo) {
      return regola.isEmpty() || regola == articolo;
    };
    if (!compatibile(rArt, articolo) || !compatibile(rStat, famstat) ||
        !compatibile(rSco, famsco) || !compatibile(rSigla, sigla))
      continue;
    // The tests below run from the narrowest match to the widest and the first that holds decides.
    // A rule with SIGLA and FAMSCO filled gets 3 and beats one with FAMSCO alone, which gets 4; a
    // rule with all four fields empty normally stays at 6.
    int rango = 6;
    if (rArt == articolo)
      rango = 1;
    else if (rSigla == sigla && rSco == famsco && rStat == famstat)
      rango = 2;
    else if (rSigla == sigla && rSco == famsco)
      rango = 3;
    else if (rSco == famsco)
      rango = 4;
    else if (rSigla == sigla)
      rango = 5;
    // The strict comparison is what lets the lowest ID win a tie; "<=" would hand it to the last
    // one read.
    if (rango < rangoMigliore) {
      rangoMigliore = rango;
      migliore = q.value(0).toLongLong();
    }
  }
  return migliore;
}

// Works only on its arguments, without the database. Without a rule the net prices are those of
// the row; with one they are computed again from the public price.
CampiExport CalcolaCampiExport(const QSqlRecord& riga, const std::optional<RegolaSconto>& regola) {
  auto num = [&riga](const QString& nome) { return riga.value(nome).toDouble(); };
  CampiExport e;
  for (int i = 0; i < 5; ++i) {
    e.S_BASELIS[i] = num(QStringLiteral("SC%1").arg(i + 1));
    e.S_EXTRALIS[i] = num(QStringLiteral("SCE%1").arg(i + 1));
  }
  e.S_BASELISACC = num("SCACC");
  e.S_EXTRALISACC = num("SCEACC");
  e.PRZPUBBLICO = num("PRZPUBBLICO");
  e.PRZNETTOBASE = num("PRZNETTOBASE");
  e.PRZNETTISSIMO = num("PRZNETTISSIMO");
  if (regola) {
    const RegolaSconto& r = *regola;
    e.SUBST_BASE = r.substBase;
    e.SUBST_EXTRA = r.substExtra;
    e.S_SC = r.sc;
    e.S_SCE = r.sce;
    e.RIC = r.ric;
    e.S_BASEACC = r.scAcc;
    e.S_EXTRAACC = r.sceAcc;
    e.RIC_ACC = r.ricAcc;
    e.SCHEDA = r.idScheda;
    // "S" makes the sheet's discount replace the list's. Public price 100, list 50, sheet 10:
    // normally 100 becomes 50 and then 45, with "S" it becomes 90.
    if (e.SUBST_BASE == QLatin1String("S")) {
      e.S_BASELIS.fill(0);
      e.S_BASELISACC = 0;
    }
    if (e.SUBST_EXTRA == QLatin1String("S")) {
      e.S_EXTRALIS.fill(0);
      e.S_EXTRALISACC = 0;
    }
    double p = e.PRZPUBBLICO;
    // Discounts are applied one after the other to the price reached so far, not summed, and p is
    // rounded after each step. segno is -1 for a discount and +1 for a markup.
    auto applica = [&p](double percentuale, double segno) {
      if (percentuale == 0) return;
      p = p * (100 + segno * percentuale) / 100;
      RoundMioListini(p, 5, QStringLiteral("v"));
    };
    applica(e.S_BASELISACC, -1);
    applica(e.S_BASEACC, -1);
    // The running price is saved at three points, so the order of the calls matters. From a base
    // of 45, an extra of 10 gives 40.5 as PRZNETTISSIMO and a markup of 20 gives 48.6 as
    // PREZZOVENDITA.
    e.PRZNETTOBASE = p;
    applica(e.S_EXTRALISACC, -1);
    applica(e.S_EXTRAACC, -1);
    e.PRZNETTISSIMO = p;
    applica(e.RIC_ACC, +1);
    e.PREZZOVENDITA = p;
  }
  e.RICARICO = e.RIC_ACC;
  // A selling price of zero is replaced by the public price.
  if (e.PREZZOVENDITA == 0) e.PREZZOVENDITA = e.PRZPUBBLICO;
  return e;
}

// The sheet and list to apply come from the two EsportaInBase members, which the caller sets
// beforehand. If either is empty no rule is looked up and the row's own values are used.
CampiExport TDMPexoral::QExportCalcFields(const QSqlRecord& riga) {
  std::optional<RegolaSconto> regola;
  if (!EsportaInBaseAScheda.isEmpty() && !EsportaInBaseAListino.isEmpty()) {
    const qint64 id = SchedaSconti_Da_Applicare(
        EsportaInBaseAScheda, EsportaInBaseAListino, riga.value("SIGLA").toString(),
        riga.value("COD_FAMSCO").toString(), riga.value("COD_FAMSTAT").toString(),
        riga.value("SIGLACODICE").toString());
    if (id > 0) {
      QSqlQuery q(connessione_);
      q.setForwardOnly(true);
      q.prepare("Select * from SCHEDESCONTO where ID=?");
      q.addBindValue(id);
      // A rule that cannot be read leaves the list's own values.
      if (q.exec() && q.next()) {
        // One record() with the row's values: every value asked by name reads the catalogue.
        const QSqlRecord v = q.record();
        RegolaSconto r;
        r.id = id;
        r.idScheda = v.value("IDSCHEDA").toString();
        r.substBase = v.value("SUBSTBASE").toString();
        r.substExtra = v.value("SUBSTEXTRA").toString();
        for (int i = 0; i < 5; ++i) {
          r.sc[i] = v.value(QStringLiteral("SC%1").arg(i + 1)).toDouble();
          r.sce[i] = v.value(QStringLiteral("SCE%1").arg(i + 1)).toDouble();
          r.ric[i] = v.value(QStringLiteral("RIC%1").arg(i + 1)).toDouble();
        }
        r.scAcc = v.value("SCACC").toDouble();
        r.sceAcc = v.value("SCEACC").toDouble();
        r.ricAcc = v.value("RICACC").toDouble();
        regola = r;
      }
    }
  }
  return CalcolaCampiExport(riga, regola);
}

}  // namespace orv
