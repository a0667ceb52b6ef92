/*
 * Reads, filters and orders the jobs for the tree, and makes the changes the tree allows to jobs
 * and to their states. Interroga does most of the work: it loads document counters and task states
 * into hashes, joins them in memory to each row of the main query, drops the rows Passa refuses
 * and hands the rest to OrdineAlbero. The tree relation rests on CODICECOMPLETO2, a dotted key in
 * which a descendant's key begins with its ancestor's key and a dot. State changes, deletion and
 * the filter by parent all use that prefix.
 */
#include "jobs/DatiCommesse.h"

#include <QHash>
#include <QSqlRecord>
#include <algorithm>

#include "core/util/DatePeriodi.h"
#include "core/util/OggettiDB.h"
#include "jobs/QueryDati.h"
#include "platform/Interazione.h"

namespace orv {

// Code "123" opened in 2024 gives seven blanks, then "123/2024". A code longer than 10 characters
// is kept whole, not cut.
QString Codice2(const QString& codicestr, const QDate& dataape) {
  if (!dataape.isValid()) return {};
  return codicestr.trimmed().rightJustified(10, ' ') + '/' +
         QString::number(dataape.year()).rightJustified(4, '0');
}

QString CondizioneAlbero(qint64 id, const QString& alias) {
  const QString a = alias.isEmpty() ? QString() : alias + '.';
  const QString n = QString::number(id);
  // For id 5 and alias C this gives "(C.ID = 5 or C.CODICECOMPLETO2 like '5.%' or
  // C.CODICECOMPLETO2 like '%.5.%')". The dots on both sides keep 50 and 15 out, and the ID test
  // is needed because the job's own key has no dot after its id. The outer brackets let callers
  // append further "and" conditions.
  return QStringLiteral("(%1ID = %2 or %1CODICECOMPLETO2 like '%2.%' or %1CODICECOMPLETO2 like "
                        "'%.%2.%')")
      .arg(a, n);
}

// The order is a contract: SelezioneContatori sums the columns in this order and Interroga reads
// them back by position.
const QStringList& ColonneContatori() {
  static const QStringList c = {"FATTURAZIONE", "BOLLETTAZIONE", "LAVORO",
                                "ACQUISTO",     "PREVENTIVAZIONE", "ALTRO"};
  return c;
}

// Passa compares these labels as exact text, so a label changed here must change in its table too.
const QStringList& FiltriDocumenti() {
  static const QStringList f = {"CON FATTURE",    "CON BOLLE",      "CON LAVORO",
                                "CON ACQUISTI",   "CON PREV.",      "CON ALTRI DOC.",
                                "SENZA FATTURE",  "SENZA BOLLE",    "SENZA LAVORO",
                                "SENZA ACQUISTI", "SENZA PREVENT."};
  return f;
}

DatiCommesse::DatiCommesse(const QSqlDatabase& db) : db_(db) {}

QList<TaskDefinito> DatiCommesse::Task() const {
  QList<TaskDefinito> t;
  QueryDati q(db_, "select ID, ORDINE, DESCRIZIONE from TASKS_ELENCO where OGGETTO = 1 order by "
                   "ORDINE, ID");
  while (q.next())
    t.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString().trimmed()});
  return t;
}

QList<StatoCommessa> DatiCommesse::Stati() const {
  QList<StatoCommessa> s;
  QueryDati q(db_, "select CODICE, DESCRIZIONE, SIMBOLO, ORDINE from STATICOMMESSA order by "
                   "ORDINE, CODICE");
  while (q.next())
    s.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
              q.value(2).toInt(), q.value(3).toInt()});
  return s;
}

namespace {

// The columns of the tree's rows, as the query names them.
constexpr char kSelezione[] =
    "select C.ID, C.PARENTID, C.LIVELLO, C.CODICESTR, C.CODICESTRPARENT, C.DATAAPE, C.DATACHIU, "
    "C.DESCRIZIONE, C.STATO, C.COMMITTENTE, C.INDIRIZZOCOMMITTENTE, C.CLIENTEFINALE, "
    "C.INDIRIZZOCLIENTE, C.CAPOCANT, C.NOTE, C.LAVAPREV, C.LISTINO, S1.RAGSOC as RAGSOC1, "
    "S1.INDIRIZZO as INDIRIZZO1, S1.CAP as CAP1, S1.CITTA as CITTA1, S1.PROV as PROV1, "
    "S2.RAGSOC as RAGSOC2, S2.INDIRIZZO as INDIRIZZO2, S2.CAP as CAP2, S2.CITTA as CITTA2, "
    "S2.PROV as PROV2, S2.NAZIONE as NAZIONE2, S2.PIVA as PIVA2, S2.CFISC as CFISC2, "
    "C.CODICECOMPLETO, A.DESCRIZIONE as LOOKCAPOCANTIERE, C.CODICECOMPLETO2, C.DATAPREV, "
    "S1.AGENTE as ID_AGENTE, AG.RAGSOC as RS_AGENTE "
    "from CANTIERI C left join SOGGETTI S1 on S1.PROGRESSIVO = C.INDIRIZZOCOMMITTENTE "
    "left join SOGGETTI S2 on S2.PROGRESSIVO = C.INDIRIZZOCLIENTE "
    "left join ARTICOLI A on A.PROGRESSIVO = C.CAPOCANT "
    "left join SOGGETTI AG on AG.PROGRESSIVO = S1.AGENTE";

QString Maiuscolo(const RigaCommessa& r, const char* campo) {
  return r.value(QLatin1String(campo)).toString().toUpper();
}

}  // namespace

QString DatiCommesse::Selezione() { return QString::fromLatin1(kSelezione); }

// Column 0 is the job key and the sums follow from column 1. With `nelPeriodo` the caller binds
// first month, last month and year, in that order.
QString DatiCommesse::SelezioneContatori(bool nelPeriodo) {
  QString sql = QStringLiteral("select CODICECOMPLETO2_CD");
  for (const QString& c : ColonneContatori()) sql += QStringLiteral(", sum(%1)").arg(c);
  sql += QStringLiteral(" from CANTIERI_DOCS");
  if (nelPeriodo) sql += QStringLiteral(" where MESE between ? and ? and ANNO = ?");
  return sql + QStringLiteral(" group by CODICECOMPLETO2_CD");
}

QString DatiCommesse::SelezioneTask() {
  return QStringLiteral("select TC.RIF_COMMESSA, TC.RIF_TASK, TC.STATO, TC.NOTA_STATO from "
                        "TASKS_COMMESSA TC join TASKS_ELENCO TE on TE.ID = TC.RIF_TASK where "
                        "TE.OGGETTO = 1");
}

QVector<RigaCommessa> DatiCommesse::Interroga(const FiltroCommesse& filtro) const {
  // The tree's searches need these indexes; an index that cannot be made only slows the query.
  for (const char* campo : {"INDIRIZZOCOMMITTENTE", "INDIRIZZOCLIENTE", "CAPOCANT", "STATO"})
    CreaIndiceSeManca(db_, QStringLiteral("CANTIERI"), QString::fromLatin1(campo), QString());
  CreaIndiceSeManca(db_, QStringLiteral("CANTIERI_DOCS"), QStringLiteral("CODICECOMPLETO2_CD"),
                    QStringLiteral("CDCC2"));
  CreaIndiceSeManca(db_, QStringLiteral("CANTIERI_DOCS"), QStringLiteral("MESE"), QString());
  CreaIndiceSeManca(db_, QStringLiteral("CANTIERI_DOCS"), QStringLiteral("ANNO"), QString());

  // Conditions and bound values grow side by side; each condition must add its values in the order
  // of its question marks.
  QStringList condizioni;
  QVariantList valori;
  // One placeholder per ticked state: two states give "C.STATO in (?, ?)". With none ticked the
  // condition is left out, since an empty list is not valid SQL.
  if (!filtro.stati.isEmpty()) {
    QStringList segni;
    for (const QString& s : filtro.stati) {
      segni << QStringLiteral("?");
      valori << s;
    }
    condizioni << QStringLiteral("C.STATO in (") + segni.join(", ") + ')';
  }
  if (filtro.soggetto != 0) {
    condizioni << QStringLiteral("(C.COMMITTENTE = ? or C.CLIENTEFINALE = ?)");
    valori << filtro.soggetto << filtro.soggetto;
  }
  // The dot before the wildcard leaves the parent itself out: "3.7" finds "3.7.12" but neither
  // "3.7" nor "3.70".
  if (!filtro.padre.isEmpty()) {
    condizioni << QStringLiteral("C.CODICECOMPLETO2 like ?");
    valori << filtro.padre + QStringLiteral(".%");
  }
  QString sql = Selezione();
  if (!condizioni.isEmpty()) sql += QStringLiteral(" where ") + condizioni.join(" and ");

  // Counters of the period, per job key, read once and matched in memory.
  QDate primo, ultimo;
  DatePeriodo(filtro.periodo, filtro.anno, primo, ultimo);
  // The counters are stored by month and year, and the statement takes a single year. When the
  // period's ends fall in different years the condition is dropped and every row is counted.
  const bool nelPeriodo = primo.year() == ultimo.year();
  QVariantList valoriContatori;
  if (nelPeriodo) valoriContatori << primo.month() << ultimo.month() << primo.year();
  QHash<QString, QVector<int>> contatori;
  {
    QueryDati q(db_, SelezioneContatori(nelPeriodo), valoriContatori);
    while (q.next()) {
      // The reference creates the entry on first use. Keys are trimmed here and on the job rows,
      // because the later match is on exact text.
      QVector<int>& v = contatori[q.value(0).toString().trimmed()];
      v.resize(ColonneContatori().size());
      for (int i = 0; i < v.size(); ++i) v[i] = q.value(i + 1).toInt();
    }
  }
  const QList<TaskDefinito> task = Task();
  QHash<QPair<qint64, qint64>, QPair<QString, QString>> statiTask;
  if (!task.isEmpty()) {
    QueryDati q(db_, SelezioneTask());
    while (q.next())
      statiTask.insert({q.value(0).toLongLong(), q.value(1).toLongLong()},
                       {q.value(2).toString().trimmed(), q.value(3).toString()});
  }

  QVector<RigaCommessa> righe;
  QueryDati q(db_, sql, valori);
  const QSqlRecord campi = q.query().record();
  // Every row has the same fields: each is a copy of one model, its values set in the model's
  // key order, so that no key is looked up or compared per row.
  QStringList nomi;
  for (int i = 0; i < campi.count(); ++i) nomi << campi.fieldName(i);
  // Positions below this one come straight from the query; those from it on are computed for each
  // row. The names appended next must keep the order in which the row loop fills `v`.
  const int primoCalcolato = nomi.size();
  nomi << QStringLiteral("CODICE2") << ColonneContatori();
  for (const TaskDefinito& t : task)
    nomi << QStringLiteral("NTASK_") + QString::number(t.id)
         << QStringLiteral("NOTANTASK_") + QString::number(t.id);
  RigaCommessa modello;
  for (const QString& n : nomi) modello.insert(n, QVariant());
  QVector<int> daNome;  // the position in `nomi` of each key of the model, in key order
  // The map iterates by sorted key, not by insertion. If `nomi` were ID, CAP1, the keys would run
  // CAP1, ID and `daNome` would hold 1, 0.
  for (auto it = modello.cbegin(); it != modello.cend(); ++it) daNome << nomi.indexOf(it.key());
  QVector<bool> daRifilare(nomi.size(), false);
  for (const char* testo : {"CODICESTR", "CODICESTRPARENT", "CODICECOMPLETO", "CODICECOMPLETO2",
                            "STATO", "LISTINO"})
    daRifilare[nomi.indexOf(QLatin1String(testo))] = true;
  const int colId = nomi.indexOf(QLatin1String("ID"));
  const int colCodice = nomi.indexOf(QLatin1String("CODICESTR"));
  const int colAperta = nomi.indexOf(QLatin1String("DATAAPE"));
  const int colChiave = nomi.indexOf(QLatin1String("CODICECOMPLETO2"));
  // One buffer serves all rows. Each pass overwrites every position, so nothing is carried over
  // from the row before.
  QVector<QVariant> v(nomi.size());
  while (q.next()) {
    for (int i = 0; i < primoCalcolato; ++i) {
      v[i] = q.value(i);
      if (daRifilare[i]) v[i] = v[i].toString().trimmed();
    }
    int k = primoCalcolato;
    v[k++] = Codice2(v[colCodice].toString(), v[colAperta].toDate());
    // A job without counted documents has no entry and gets an empty vector, which the next line
    // turns into zeros.
    const QVector<int> c = contatori.value(v[colChiave].toString());
    for (int i = 0; i < ColonneContatori().size(); ++i) v[k++] = i < c.size() ? c[i] : 0;
    const qint64 id = v[colId].toLongLong();
    for (const TaskDefinito& t : task) {
      const auto s = statiTask.value({id, t.id});
      // A job with no row for the task, or with a blank state, shows "NR", so the task filter can
      // select it by that code.
      v[k++] = s.first.isEmpty() ? QStringLiteral("NR") : s.first;
      v[k++] = s.second;
    }
    RigaCommessa r = modello;
    int posizione = 0;
    // Values are written through the iterator in key order, the order `daNome` was built in, so
    // the two must advance together.
    for (auto it = r.begin(); it != r.end(); ++it) *it = v[daNome[posizione++]];
    // Filtering comes before ordering: when a parent is refused and its child passes, OrdineAlbero
    // puts the child at the top.
    if (Passa(r, filtro, task)) righe.append(std::move(r));
  }
  return OrdineAlbero(std::move(righe));
}

// The three groups of tests are joined by "and": search text, document boxes, task boxes. An empty
// group lets the row through.
bool DatiCommesse::Passa(const RigaCommessa& r, const FiltroCommesse& filtro,
                         const QList<TaskDefinito>& task) {
  const QString cerca = filtro.cerca.trimmed().toUpper();
  if (!cerca.isEmpty()) {
    bool passa = false;
    // The text may occur anywhere in one of these fields, in either case, because both sides are
    // uppercased.
    for (const char* campo : {"CODICECOMPLETO", "CODICE2", "RAGSOC1", "INDIRIZZO2"})
      passa = passa || Maiuscolo(r, campo).contains(cerca);
    bool numero = false;
    const qint64 n = cerca.toLongLong(&numero);
    // A search that is a whole number also matches ids: 12 finds job 12 and its direct children,
    // even when no text field contains it.
    if (numero && (r.value("ID").toLongLong() == n || r.value("PARENTID").toLongLong() == n))
      passa = true;
    if (!passa) return false;
  }
  static const QList<QPair<QString, QPair<const char*, bool>>> requisiti = {
      {"CON FATTURE", {"FATTURAZIONE", true}},     {"CON BOLLE", {"BOLLETTAZIONE", true}},
      {"CON LAVORO", {"LAVORO", true}},            {"CON ACQUISTI", {"ACQUISTO", true}},
      {"CON PREV.", {"PREVENTIVAZIONE", true}},    {"CON ALTRI DOC.", {"ALTRO", true}},
      {"SENZA FATTURE", {"FATTURAZIONE", false}},  {"SENZA BOLLE", {"BOLLETTAZIONE", false}},
      {"SENZA LAVORO", {"LAVORO", false}},         {"SENZA ACQUISTI", {"ACQUISTO", false}},
      {"SENZA PREVENT.", {"PREVENTIVAZIONE", false}}};
  for (const auto& [casella, requisito] : requisiti) {
    if (!filtro.documenti.contains(casella)) continue;
    const int n = r.value(QLatin1String(requisito.first)).toInt();
    // A "CON" box needs a count above zero and a "SENZA" box exactly zero. Boxes add up, so
    // ticking both for the same counter leaves no row.
    if (requisito.second ? n <= 0 : n != 0) return false;
  }
  for (const TaskDefinito& t : task) {
    // A task without ticked codes does not restrict the rows. With several ticked, one match is
    // enough for that task, but each restricted task must match.
    const QStringList ammessi = filtro.task.value(t.id);
    if (ammessi.isEmpty()) continue;
    if (!ammessi.contains(r.value(QStringLiteral("NTASK_") + QString::number(t.id)).toString()))
      return false;
  }
  return true;
}

// Sorts all rows by customer and id, splits them into tops and children, then walks the tree depth
// first with an explicit stack. Children are collected in sorted order, so siblings need no second
// sort.
QVector<RigaCommessa> DatiCommesse::OrdineAlbero(QVector<RigaCommessa> righe) {
  // The sort moves these small keys instead of the row maps; `riga` leads back to the row in the
  // input.
  struct Chiave {
    QString ragsoc;
    qint64 id, padre;
    int riga;
  };
  QVector<Chiave> chiavi;
  chiavi.reserve(righe.size());
  for (int i = 0; i < righe.size(); ++i)
    chiavi.append({righe[i].value("RAGSOC1").toString().toCaseFolded(),
                   righe[i].value("ID").toLongLong(), righe[i].value("PARENTID").toLongLong(), i});
  std::stable_sort(chiavi.begin(), chiavi.end(), [](const Chiave& a, const Chiave& b) {
    const int c = a.ragsoc.compare(b.ragsoc);
    return c != 0 ? c < 0 : a.id < b.id;
  });
  QHash<qint64, int> presenti;
  for (int i = 0; i < chiavi.size(); ++i) presenti.insert(chiavi[i].id, i);
  QHash<qint64, QVector<int>> figli;
  QVector<int> cima;
  for (int i = 0; i < chiavi.size(); ++i) {
    // A job that names itself as parent counts as a top; as its own child it would never be
    // reached from the stack.
    if (chiavi[i].padre != chiavi[i].id && presenti.contains(chiavi[i].padre))
      figli[chiavi[i].padre].append(i);
    else
      cima.append(i);
  }
  QVector<RigaCommessa> ordinate;
  ordinate.reserve(righe.size());
  // The stack is taken from its end, so entries go in reversed. Tops A, B are stored as B, A: A
  // comes out first, its children are pushed above B, and A's whole subtree is placed before B.
  QVector<int> pila(cima.rbegin(), cima.rend());
  while (!pila.isEmpty()) {
    const Chiave& c = chiavi[pila.takeLast()];
    // Each row is placed once, so it can be moved out; from here on the walk reads the keys, not
    // the rows.
    ordinate.append(std::move(righe[c.riga]));
    const auto f = figli.constFind(c.id);
    if (f != figli.cend())
      for (auto it = f->crbegin(); it != f->crend(); ++it) pila.append(*it);
  }
  return ordinate;
}

QList<qint64> DatiCommesse::ImpostaStato(qint64 id, const QString& codice) const {
  QList<qint64> cambiate;
  // The same condition serves the select and the update, so inside the transaction the returned
  // ids describe the rows about to change. Closed descendants keep their state and date, and so
  // does the job itself if it is closed.
  const QString dove = CondizioneAlbero(id) + QStringLiteral(" and STATO <> 'C'");
  InTransazione(db_, [&] {
    QueryDati q(db_, QStringLiteral("select ID from CANTIERI where ") + dove +
                         QStringLiteral(" order by ID"));
    while (q.next()) cambiate << q.value(0).toLongLong();
    EseguiDati(db_,
               QStringLiteral("update CANTIERI set STATO = ?, DATACHIU = 'TODAY' where ") + dove,
               {codice});
  });
  return cambiate;
}

// Refuses in a fixed order, and the first reason found gives the message: no such job, linked
// documents, sub-jobs. `messaggio` may be null when the caller needs only the result.
bool DatiCommesse::Elimina(qint64 id, QString* messaggio) const {
  QString chiave;
  {
    QueryDati q(db_, "select CODICECOMPLETO2 from CANTIERI where ID = ?", {id});
    if (q.next()) chiave = q.value(0).toString().trimmed();
  }
  if (id == 0 || chiave.isEmpty()) {
    if (messaggio) *messaggio = QString::fromUtf8(MsgNessunaCommessa);
    return false;
  }
  {
    // One row is enough to refuse. For key "3.7" the bound values are "3.7" and "3.7.%", so
    // documents of sub-jobs block the deletion as well.
    QueryDati q(db_,
                QStringLiteral("select first 1 1 from DOCT where ") +
                    QString::fromLatin1(CondizioneDocumentiAlbero),
                {chiave, chiave + QStringLiteral(".%")});
    if (q.next()) {
      if (messaggio) *messaggio = QString::fromUtf8(MsgConDocumenti);
      return false;
    }
  }
  {
    QueryDati q(db_, "select first 1 1 from CANTIERI where CODICECOMPLETO2 like ?",
                {chiave + QStringLiteral(".%")});
    if (q.next()) {
      if (messaggio) *messaggio = QString::fromUtf8(MsgConSottocommesse);
      return false;
    }
  }
  EseguiDati(db_, "delete from CANTIERI where ID = ?", {id});
  return true;
}

bool DatiCommesse::DefinisciStato(const StatoCommessa& s, Interazione& io) const {
  if (s.codice.trimmed().isEmpty()) return false;
  // The code comes last so that one list fits both statements: the insert names CODICE as its last
  // column and the update has it in the where clause.
  const QVariantList valori = {s.descrizione, s.simbolo, s.ordine, s.codice.trimmed()};
  bool esiste = false;
  {
    QueryDati q(db_, "select 1 from STATICOMMESSA where CODICE = ?", {s.codice.trimmed()});
    esiste = q.next();
  }
  if (!esiste) {
    EseguiDati(db_,
               "insert into STATICOMMESSA (DESCRIZIONE, SIMBOLO, ORDINE, CODICE) values (?, ?, ?, "
               "?)",
               valori);
    return true;
  }
  const int r = io.Messaggio(
      QStringLiteral("E' stato trovato uno stato già impostato con il codice inserito \"") +
          s.codice.trimmed() +
          QStringLiteral("\".Si desidera aggiornare sovrascrivendo le precedenti impostazioni?"),
      TMDomanda, QStringLiteral("Sì;No"), QStringLiteral("Conflitto codifica"));
  // Anything but the first button leaves the stored state untouched.
  if (r != PrimoPulsante) return false;
  EseguiDati(db_, "update STATICOMMESSA set DESCRIZIONE = ?, SIMBOLO = ?, ORDINE = ? where CODICE = ?",
             valori);
  return true;
}

// The symbol serves only to find the code, and the update then goes by that code. `s.codice` is
// not read, so a changed code in the argument has no effect.
bool DatiCommesse::ModificaStato(int simbolo, const StatoCommessa& s) const {
  QueryDati q(db_, "select CODICE from STATICOMMESSA where SIMBOLO = ?", {simbolo});
  if (!q.next()) return false;
  // The code stays: jobs hold it.
  EseguiDati(db_, "update STATICOMMESSA set DESCRIZIONE = ?, SIMBOLO = ?, ORDINE = ? where CODICE = ?",
             {s.descrizione, s.simbolo, s.ordine, q.value(0).toString().trimmed()});
  return true;
}

int DatiCommesse::OrdineProposto() const {
  QueryDati q(db_, "select max(ORDINE) from STATICOMMESSA");
  // On an empty table max returns one row holding null, hence the null test and the starting value
  // 10. With a largest order of 30 the proposal is 40, which leaves room for states in between.
  return q.next() && !q.value(0).isNull() ? q.value(0).toInt() + 10 : 10;
}

QList<int> DatiCommesse::SimboliUsati() const {
  QList<int> s;
  QueryDati q(db_, "select distinct SIMBOLO from STATICOMMESSA");
  while (q.next()) s << q.value(0).toInt();
  return s;
}

}  // namespace orv
