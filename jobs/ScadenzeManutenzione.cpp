/*
 * Generates the SCADMANUT rows that contracts imply: the next invoice (CATEG_SCAD 'F'), the
 * renewal reminder ('R') and the periodic visits to linked plants ('M'). The entry points go
 * through InLavoro, which opens one transaction, prepares the shared statements and hands them to
 * the private generators. Each generator reads its sources, computes the dates, then inserts a row
 * or updates the one found under the same key. Renewal and visit rows that a user has edited or
 * assigned are left alone; the invoicing row is always rewritten.
 */
#include "jobs/ScadenzeManutenzione.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

#include "core/datamodule/ServiziDM.h"
#include "core/util/DatePeriodi.h"
#include "jobs/QueryDati.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/DataSet.h"

namespace orv {

namespace {

// Sunday moves to Monday on the 1st and 2nd, else to Friday; Saturday to Monday on the 1st,
// else to Friday: the date never leaves its month.
QDate FuoriDalFineSettimana(const QDate& d) {
  // Sunday the 2nd less two days would fall in the month before, so it becomes Monday the 3rd;
  // Sunday the 3rd can still go back to Friday the 1st. ProssimaDataVisita relies on the month
  // being kept.
  switch (d.dayOfWeek()) {
    case Qt::Sunday: return d.day() <= 2 ? d.addDays(1) : d.addDays(-2);
    case Qt::Saturday: return d.day() == 1 ? d.addDays(2) : d.addDays(-1);
    default: return d;
  }
}

QString Testo(const QVariant& v) { return v.toString().trimmed(); }

// A prepared statement used for many rows: bound by position, run, the reason thrown.
class Preparata {
 public:
  Preparata(const QSqlDatabase& db, const QString& sql) : q_(db) {
    q_.setForwardOnly(true);
    if (!q_.prepare(sql)) throw ErroreDati(TestoErrore(q_.lastError()));
  }
  // Returns itself so that bindings chain, as in `rinnovo(0, contratto)(1, anno)`. Positions count
  // from 0.
  Preparata& operator()(int i, const QVariant& v) {
    q_.bindValue(i, v);
    return *this;
  }
  // Hands out the shared query, not a copy: the next run replaces its rows. Callers copy what they
  // need and call finish before moving on.
  QSqlQuery& esegui() {
    if (!q_.exec()) throw ErroreDati(TestoErrore(q_.lastError()));
    return q_;
  }

 private:
  QSqlQuery q_;
};

// The columns every generator writes, in the order of both statements below.
constexpr char ColonneScritte[] =
    "ID_CONTRATTO, ID_IMPIANTO, ID_CAPOIMPIANTO, ID_OPERAZIONE, ID_CLIENTE, ID_INDIRIZZO, STATO, "
    "CATEG_SCAD, CATEGDESCR_SCAD, DESCRIZIONE, URGENZA, PERIODO, PERIODO_ANNO, DATA_PREVISTA, "
    "DATA_MAX, DURATA_PREV";
// Must equal the number of names in ColonneScritte: it sizes RigaGenerata, the insert's
// placeholders and the binding loops, and is also the position of the ID in the update.
constexpr int NumeroScritte = 16;

QString Inserimento() {
  QString segni;
  for (int i = 0; i < NumeroScritte; ++i) segni += i ? QStringLiteral(", ?") : QStringLiteral("?");
  return QStringLiteral("insert into SCADMANUT (ID, %1) values (0, %2)")
      .arg(QLatin1String(ColonneScritte), segni);
}

// The split needs exactly a comma and one blank between the names in ColonneScritte, also where
// the literal is broken across lines.
QString Aggiornamento() {
  QStringList parti = QString::fromLatin1(ColonneScritte).split(QStringLiteral(", "));
  for (QString& p : parti) p += QStringLiteral(" = ?");
  return QStringLiteral("update SCADMANUT set ") + parti.join(QStringLiteral(", ")) +
         QStringLiteral(" where ID = ?");
}

// A generated row: its values in ColonneScritte order.
struct RigaGenerata {
  // Filled by position in braces: a value out of order would land in a neighbouring column, and
  // one left out at the end would be null.
  QVariant valori[NumeroScritte];
};

}  // namespace

// Every statement of the generators, prepared once for a unit of work: the driver ties a
// prepared statement to the transaction it was prepared in.
struct ScadenzeManutenzione::Istruzioni {
  // A statement that cannot be prepared throws from here, so an Istruzioni that exists has all of
  // them ready.
  explicit Istruzioni(const QSqlDatabase& db)
      : inserisci(db, Inserimento()),
        aggiorna(db, Aggiornamento()),
        contratto(db,
                  "select PROGRESSIVO, ULT_FATT, PROXFATT, DATA_INIZIO, DATA_FINE, "
                  "FREQUENZA_FATT, CLIENTE, INDIRIZZO from CONTRATTI where PROGRESSIVO = ?"),
        fattura(db, "select ID from SCADMANUT where ID_CONTRATTO = ? and CATEG_SCAD = 'F'"),
        rinnovoContratto(db,
                         "select TIPORINNOVO, DATA_FINE, GG_PREAVVISO_RINNOVO, CLIENTE, INDIRIZZO "
                         "from CONTRATTI where PROGRESSIVO = ?"),
        rinnovo(db,
                "select ID, STATO, ID_INCARICO from SCADMANUT where ID_CONTRATTO = ? and "
                "CATEG_SCAD = 'R' and PERIODO = 1 and PERIODO_ANNO = ?"),
        collegamenti(db, "select ID_IMPIANTO from CONTRATTI_IMPIANTI where ID_CONTRATTO = ?"),
        // The link is on the head plant; its general maintenance, then the ordinary
        // operations with a frequency of the head plant and of its sub-plants. Apart, so that
        // each is read by its index.
        collegamento(db,
                     "select C.DATA_INIZIO, C.DATA_FINE from CONTRATTI_IMPIANTI L join CONTRATTI "
                     "C on C.PROGRESSIVO = L.ID_CONTRATTO where L.ID_CONTRATTO = ? and "
                     "L.ID_IMPIANTO = ?"),
        generale(db,
                 "select ID, CLIENTE, INDIRIZZO, FREQUENZA, DURATA from IMPIANTI where ID = ? and "
                 "CAPOFILAID = ?"),
        piante(db, "select ID, CLIENTE, INDIRIZZO from IMPIANTI where CAPOFILAID = ?"),
        operazioni(db,
                   "select PROGRESSIVO, FREQUENZA, DESCRIZIONE, DURATA from OPERAZIONI_IMPIANTI "
                   "where ID_IA = ? and FREQUENZA is not null and trim(FREQUENZA) <> '' and "
                   "trim(ORD_STRAORD) = 'ORDINARIA'"),
        esistenti(db,
                  "select ID, STATO, ID_INCARICO, PERIODO, PERIODO_ANNO from SCADMANUT where "
                  "ID_CONTRATTO = ? and ID_CAPOIMPIANTO = ? and ID_IMPIANTO = ? and "
                  "ID_OPERAZIONE = ? and CATEG_SCAD = 'M'") {}

  void inserisciRiga(const RigaGenerata& r) {
    for (int i = 0; i < NumeroScritte; ++i) inserisci(i, r.valori[i]);
    inserisci.esegui();
  }
  void aggiornaRiga(qint64 id, const RigaGenerata& r) {
    for (int i = 0; i < NumeroScritte; ++i) aggiorna(i, r.valori[i]);
    aggiorna(NumeroScritte, id).esegui();
  }

  Preparata inserisci, aggiorna, contratto, fattura, rinnovoContratto, rinnovo, collegamenti,
      collegamento, generale, piante, operazioni, esistenti;
};

namespace {

// An existing row under a generated key: rewritten only while generation still owns it.
struct Esistente {
  qint64 id = 0;
  bool riscrivibile = false;
};

// Both selects read through this start with ID, STATO and ID_INCARICO, in that order.
Esistente DaRiga(const QSqlQuery& q) {
  // STATO "I" and no planner appointment: an assigned or edited row is the user's.
  return {q.value(0).toLongLong(),
          Testo(q.value(1)) == QLatin1String("I") && Testo(q.value(2)).isEmpty()};
}


}  // namespace

// Marks the end of a series: Impianto's loop stops when it meets a date beyond its range.
QDate FineSerieVisite() { return QDate(2200, 12, 31); }

// Moves `p` one visit forward. The first call gives the opening date; later ones step from
// `p.data`, which has already been moved off a weekend. Monthly from Saturday 1 January 2022 this
// gives 3 January, 3 February, 3 March and then, as 3 April is a Sunday, Friday 1 April.
void ProssimaDataVisita(const Frequenza& f, const QDate& inizio, PassoVisita& p) {
  if (f.valore == 0) {
    p.data = FineSerieVisite();
    return;
  }
  const QString& u = f.periodo;
  const bool primo = p.primo;
  p.primo = false;
  if (primo) p.data = u == QLatin1String("SETT") ? InizioPrimaSettimana(inizio.year()) : inizio;
  const int k = f.unaVoltaOgni, y = p.data.year(), m = p.data.month(), d = p.data.day();
  const QDate prima = p.data;
  QDate nuova;
  const auto stagione = [&](int mese, int giorno, int mese2, int giorno2) {
    // One or two fixed days a year: the first of them, then the other, then next year's.
    if (primo) return QDate(y, mese, giorno);
    if (mese2 == 0) return QDate(y + 1, mese, giorno);
    // Comparing months works because the weekend shift never leaves the month: Saturday 21 March
    // 2026 is planned on Friday the 20th, still month 3, so 23 September follows.
    if (m == mese) return QDate(y, mese2, giorno2);
    if (m == mese2) return QDate(y + 1, mese, giorno);
    return QDate();
  };
  if (u == QLatin1String("MESE")) {
    ++p.n;
    nuova = primo ? prima : ComponiData(d, m + k, y, false);
    p.massima = UltimoGiornoMese(nuova);
  } else if (u == QLatin1String("ANNO")) {
    // A yearly visit is always occurrence 1 and its year tells it apart. The other units count on
    // along the series, without starting again each January.
    p.n = 1;
    nuova = primo ? prima : ComponiData(d, m, y + k, false);
    p.massima = QDate(nuova.year(), 12, 31);
  } else if (u == QLatin1String("SETT")) {
    ++p.n;
    nuova = primo ? prima : prima.addDays(7 * k);
    // Two days before the next visit falls due: 5 days after the planned date for k = 1, 12 days
    // for k = 2.
    p.massima = nuova.addDays(7 * k - 2);
  } else {
    ++p.n;
    if (u == QLatin1String("PA"))
      nuova = stagione(3, 21, 9, 23);
    else if (u == QLatin1String("EI"))
      nuova = stagione(6, 22, 12, 23);
    else if (u == QLatin1String("PRI"))
      nuova = stagione(3, 21, 0, 0);
    else if (u == QLatin1String("EST"))
      nuova = stagione(6, 22, 0, 0);
    else if (u == QLatin1String("AUT"))
      nuova = stagione(9, 23, 0, 0);
    else if (u == QLatin1String("INV"))
      nuova = stagione(12, 23, 0, 0);
    p.massima = nuova.addDays(15);
  }
  // An unknown unit, or a step of zero periods, would never reach the end of the range.
  if (!nuova.isValid() || (!primo && nuova <= prima)) {
    p.data = FineSerieVisite();
    return;
  }
  // Shifted last, so `massima` is reckoned from the unshifted day. As the month is kept, the year
  // used in the row's key cannot change either.
  p.data = FuoriDalFineSettimana(nuova);
}

ScadenzeManutenzione::ScadenzeManutenzione(const QSqlDatabase& db) : db_(db) {}

// Read once per kind and kept with this object, so later changes to FREQUENZE are not seen. The
// asked kind sorts first and the first row of a code wins. The reference points into the cache:
// finish with it before asking for another kind.
const QHash<QString, Frequenza>& ScadenzeManutenzione::Frequenze(int tipo) {
  auto it = frequenze_.find(tipo);
  if (it != frequenze_.end()) return *it;
  QHash<QString, Frequenza> mappa;
  // Both kinds share codes ("0-1A"): the rows of the other kind only fill what is missing.
  QueryDati q(db_,
              "select FREQUENZASTR, PERIODO, UNAVOLTAOGNI, VALORE from FREQUENZE order by "
              "case when TIPO = ? then 0 else 1 end, ORDINAMENTO, ID",
              {tipo});
  while (q.next()) {
    const QString codice = Testo(q.value(0));
    if (mappa.contains(codice)) continue;
    mappa.insert(codice, {Testo(q.value(1)).toUpper(), q.value(2).toInt(), q.value(3).toInt()});
  }
  return *frequenze_.insert(tipo, mappa);
}

// Defined here because destroying the prepared statements needs the complete type Istruzioni.
ScadenzeManutenzione::~ScadenzeManutenzione() = default;

// The outermost call opens the transaction; a call made while the statements exist runs inside it
// and leaves the outcome to the outer one. The statements are dropped before the commit, and also
// before an exception leaves and `t` rolls back, because they are tied to that transaction.
template <class F>
void ScadenzeManutenzione::InLavoro(F&& lavoro) {
  if (istruzioni_) {
    lavoro(*istruzioni_);
    return;
  }
  TransazioneFb t(db_);
  if (!t.aperta()) throw ErroreDati(t.errore());
  istruzioni_ = std::make_unique<Istruzioni>(db_);
  try {
    lavoro(*istruzioni_);
  } catch (...) {
    istruzioni_.reset();
    throw;
  }
  istruzioni_.reset();
  QString errore;
  if (!t.conferma(&errore)) throw ErroreDati(errore);
}

void ScadenzeManutenzione::GeneraScadenzeFatturazioneContratti(DataSet* record, qint64 contratto) {
  InLavoro([&](Istruzioni& is) { Fatturazione(is, record, contratto); });
}

void ScadenzeManutenzione::GeneraScadenzeRinnovoContratti(qint64 contratto) {
  InLavoro([&](Istruzioni& is) { Rinnovo(is, contratto); });
}

void ScadenzeManutenzione::GeneraScadenzeImpianto(qint64 contratto, qint64 impianto, int da_anno,
                                                  int a_anno, int only_periodo) {
  InLavoro([&](Istruzioni& is) { Impianto(is, contratto, impianto, da_anno, a_anno, only_periodo); });
}

// Reads through `campo` either the caller's record or the contract found by id; with a record,
// `contratto` is not used. PROXFATT is set only on a record, which is put into edit when needed
// and left unposted for its owner.
void ScadenzeManutenzione::Fatturazione(Istruzioni& is, DataSet* record, qint64 contratto) {
  QVariantMap letto;
  const auto campo = [&](const char* nome) -> QVariant {
    return record ? record->Value(QLatin1String(nome)) : letto.value(QLatin1String(nome));
  };
  if (!record) {
    if (contratto == 0) return;
    QSqlQuery& q = is.contratto(0, contratto).esegui();
    if (!q.next()) return;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) letto.insert(r.fieldName(i), q.value(i));
    q.finish();
  } else if (record->State() != StatoDataSet::Modifica &&
             record->State() != StatoDataSet::Inserimento) {
    if (!record->Edit()) throw ErroreDati(record->UltimoErrore());
  }
  const QDate ultima = campo("ULT_FATT").toDate();
  QDate prossima = campo("PROXFATT").toDate();
  // A contract never invoiced gets its first invoice on its starting date.
  if (campo("ULT_FATT").isNull() || !ultima.isValid()) {
    prossima = campo("DATA_INIZIO").toDate();
  } else {
    const Frequenza f = Frequenze(1).value(Testo(campo("FREQUENZA_FATT")));
    if (f.valore == 0) {
      // No frequency, an unknown one, or "no programming".
      prossima = QDate();
    } else if (f.periodo == QLatin1String("MESE")) {
      int mesi = 0;
      // A `valore` of 40 adds 3 months, so 15 May is followed by 15 August.
      switch (f.valore) {
        case 120: mesi = 1; break;
        case 40: mesi = 3; break;
        case 30: mesi = 4; break;
        case 20: mesi = 6; break;
        default: break;
      }
      prossima = ComponiData(ultima.day(), ultima.month() + mesi, ultima.year(), false);
    } else if (f.periodo == QLatin1String("ANNO")) {
      prossima = ComponiData(ultima.day(), ultima.month(), ultima.year() + f.unaVoltaOgni, false);
    }
  }
  const QDate fine = campo("DATA_FINE").toDate();
  // An invoice due after the contract's end is not proposed; one on the last day still is. Without
  // an end date there is no limit.
  if (prossima.isValid() && fine.isValid() && fine < prossima) prossima = QDate();
  if (record && !record->SetValue(QStringLiteral("PROXFATT"),
                                  prossima.isValid() ? QVariant(prossima) : QVariant()))
    throw ErroreDati(record->UltimoErrore());
  const qint64 id = campo("PROGRESSIVO").toLongLong();
  // A contract that has no id yet gets only its record updated, with no deadline row.
  if (id <= 0 || !prossima.isValid()) return;
  // PERIODO and PERIODO_ANNO take the invoice's month and year, DATA_MAX the end of that month: 15
  // August 2024 gives 8, 2024 and 31 August.
  const RigaGenerata r{{id, 0, 0, 0, campo("CLIENTE").toLongLong(), campo("INDIRIZZO").toLongLong(),
                        QStringLiteral("I"), QStringLiteral("F"),
                        QString::fromLatin1(CategoriaFatturazione),
                        QStringLiteral("FATTURAZIONE CONTRATTO"), QStringLiteral("00"),
                        prossima.month(), prossima.year(), prossima, UltimoGiornoMese(prossima),
                        0.0}};
  QSqlQuery& q = is.fattura(0, id).esegui();
  const qint64 esistente = q.next() ? q.value(0).toLongLong() : 0;
  q.finish();
  // The single invoicing row moves whatever its state.
  if (esistente)
    is.aggiornaRiga(esistente, r);
  else
    is.inserisciRiga(r);
}

// Plans a reminder ahead of the contract's end, found again by contract and by the reminder's own
// year. An end of 31 January 2025 with 60 days' notice gives 2 December 2024, so year 2024, and a
// DATA_MAX of 27 January 2025.
void ScadenzeManutenzione::Rinnovo(Istruzioni& is, qint64 contratto) {
  QSqlQuery& c = is.rinnovoContratto(0, contratto).esegui();
  if (!c.next()) return;
  const QString tipo = Testo(c.value(0)).toUpper();
  const QDate fine = c.value(1).toDate();
  const int preavviso = c.value(2).toInt();
  const qint64 cliente = c.value(3).toLongLong(), indirizzo = c.value(4).toLongLong();
  c.finish();
  if (tipo == QLatin1String("TACITO") || !fine.isValid()) return;
  const QDate proposta = fine.addDays(-preavviso);
  const RigaGenerata r{{contratto, 0, 0, 0, cliente, indirizzo, QStringLiteral("I"),
                        QStringLiteral("R"), QString::fromLatin1(CategoriaRinnovo),
                        QString::fromLatin1(CategoriaRinnovo), QStringLiteral("00"), 1,
                        proposta.year(), proposta, fine.addDays(-4), 0.0}};
  QSqlQuery& q = is.rinnovo(0, contratto)(1, proposta.year()).esegui();
  // Empty means no row yet, which must stay distinct from a row that exists but belongs to the
  // user: the first is inserted, the second left untouched.
  std::optional<Esistente> e;
  if (q.next()) e = DaRiga(q);
  q.finish();
  if (!e)
    is.inserisciRiga(r);
  else if (e->riscrivibile)
    is.aggiornaRiga(e->id, r);
}

// Collects the maintenance sources of a head plant, then writes a row per visit for each of them.
// `impianto` is the head plant; -1 as a year means the contract's own, and -1 for `only_periodo`
// means every occurrence.
void ScadenzeManutenzione::Impianto(Istruzioni& is, qint64 contratto, qint64 impianto,
                                    int da_anno, int a_anno, int only_periodo) {
  struct Sorgente {
    qint64 impianto = 0, cliente = 0, indirizzo = 0, operazione = 0;
    QString frequenza, descrizione;
    double durata = 0;
  };
  QVector<Sorgente> sorgenti;
  QDate inizioContratto, fineContratto;
  {
    QSqlQuery& q = is.collegamento(0, contratto)(1, impianto).esegui();
    const bool collegato = q.next();
    if (collegato) {
      inizioContratto = q.value(0).toDate();
      fineContratto = q.value(1).toDate();
    }
    q.finish();
    if (!collegato) return;
  }
  {
    // The id is bound twice: the general visit exists only for a plant that is its own head.
    QSqlQuery& q = is.generale(0, impianto)(1, impianto).esegui();
    while (q.next())
      sorgenti.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), 0,
                       Testo(q.value(3)), QStringLiteral("MANUTENZIONE ORDINARIA (GENERALE)"),
                       q.value(4).toDouble()});
    q.finish();
  }
  {
    // Single-table reads, each by its index: a join lets the engine scan the operations.
    struct Pianta {
      qint64 id, cliente, indirizzo;
    };
    QVector<Pianta> piante;
    QSqlQuery& p = is.piante(0, impianto).esegui();
    while (p.next()) piante.append({p.value(0).toLongLong(), p.value(1).toLongLong(), p.value(2).toLongLong()});
    p.finish();
    for (const Pianta& i : piante) {
      QSqlQuery& q = is.operazioni(0, i.id).esegui();
      while (q.next())
        sorgenti.append({i.id, i.cliente, i.indirizzo, q.value(0).toLongLong(), Testo(q.value(1)),
                         Testo(q.value(2)), q.value(3).toDouble()});
      q.finish();
    }
  }
  if (sorgenti.isEmpty()) return;
  // Whole calendar years are covered: a contract from 1 July 2023 to 30 June 2025 gives 1 January
  // 2023 to 31 December 2025.
  const int primoAnno = da_anno == -1 ? inizioContratto.year() : da_anno;
  const int ultimoAnno = a_anno == -1 ? fineContratto.year() : a_anno;
  const QDate inizio(primoAnno, 1, 1), fine(ultimoAnno, 12, 31);
  // A missing contract date has year 0, which makes no valid QDate, so nothing is generated.
  if (!inizio.isValid() || !fine.isValid()) return;
  const QHash<QString, Frequenza>& frequenze = Frequenze(2);
  for (const Sorgente& o : sorgenti) {
    // An unknown code programs nothing, as a frequency of value 0.
    const Frequenza f = frequenze.value(o.frequenza);
    if (f.valore == 0) continue;
    // The source's rows read once, by occurrence and year; of a repeated key the oldest row
    // wins. No order in the statement: it would make the engine walk the whole table by ID.
    QHash<QPair<int, int>, Esistente> righe;
    {
      QSqlQuery& q =
          is.esistenti(0, contratto)(1, impianto)(2, o.impianto)(3, o.operazione).esegui();
      while (q.next()) {
        const QPair<int, int> chiave(q.value(3).toInt(), q.value(4).toInt());
        const auto it = righe.constFind(chiave);
        if (it == righe.constEnd() || q.value(0).toLongLong() < it->id)
          righe.insert(chiave, DaRiga(q));
      }
      q.finish();
    }
    const QString descrizione =
        o.descrizione.isEmpty() ? QString::fromLatin1(CategoriaOrdinaria) : o.descrizione;
    PassoVisita p;
    p.data = inizio;
    // The step is taken at the top, so an occurrence skipped by `only_periodo` is still counted
    // and the loop moves on.
    while (p.data <= fine) {
      ProssimaDataVisita(f, inizio, p);
      if (p.data > fine) break;
      if (only_periodo != -1 && only_periodo != p.n) continue;
      const RigaGenerata r{{contratto, o.impianto, impianto, o.operazione, o.cliente, o.indirizzo,
                            QStringLiteral("I"), QStringLiteral("M"),
                            QString::fromLatin1(CategoriaOrdinaria), descrizione,
                            QStringLiteral("00"), p.n, p.data.year(), p.data, p.massima,
                            o.durata}};
      // `righe` need not be refreshed after an insert: within a source no pair of occurrence and
      // year comes twice, since the count rises at each step or, for yearly visits, the year does.
      const auto it = righe.constFind({p.n, p.data.year()});
      if (it == righe.constEnd())
        is.inserisciRiga(r);
      else if (it->riscrivibile)
        is.aggiornaRiga(it->id, r);
    }
  }
}

// The renewal and the plants read the contract from the database by id, so changes still unposted
// in `record` reach only the invoicing. A positive `impianto` limits the plants, not the invoice
// or the renewal.
void ScadenzeManutenzione::Contratto(Istruzioni& is, DataSet* record, qint64 contratto,
                                     qint64 impianto) {
  Fatturazione(is, record, contratto);
  Rinnovo(is, contratto);
  QList<qint64> impianti;
  {
    QSqlQuery& q = is.collegamenti(0, contratto).esegui();
    while (q.next()) impianti << q.value(0).toLongLong();
    q.finish();
  }
  for (const qint64 i : impianti)
    if (impianto <= 0 || i == impianto) Impianto(is, contratto, i, -1, -1, -1);
}

void ScadenzeManutenzione::GeneraScadenzeContratto(DataSet* record, qint64 contratto) {
  InLavoro([&](Istruzioni& is) { Contratto(is, record, contratto, 0); });
}

// Takes the contracts with STATO 'A', a customer and an end later than today; an argument of 0
// sets no limit. Returns how many were completed, fewer than those found after a cancel.
int ScadenzeManutenzione::CalcolaScadenzeManutenzione(qint64 contratto, qint64 cliente,
                                                      qint64 impianto, Interazione& io) {
  QString sql = QStringLiteral(
      "select PROGRESSIVO from CONTRATTI where STATO = 'A' and DATA_FINE > ? and CLIENTE > 0");
  QVariantList valori{QDate::currentDate()};
  if (cliente > 0) {
    sql += QStringLiteral(" and CLIENTE = ?");
    valori << cliente;
  }
  if (contratto > 0) {
    sql += QStringLiteral(" and PROGRESSIVO = ?");
    valori << contratto;
  }
  sql += QStringLiteral(" order by PROGRESSIVO");
  QList<qint64> contratti;
  {
    QueryDati q(db_, sql, valori);
    while (q.next()) contratti << q.value(0).toLongLong();
  }
  const int n = static_cast<int>(contratti.size());
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Elaborazione contratti (1 di %1)").arg(n);
  r.massimo = n;
  r.annullabile = true;
  std::unique_ptr<Avanzamento> barra = io.ApriAvanzamento(r);
  int fatti = 0;
  // One transaction whose statements are prepared once, each contract's rows under a savepoint
  // of their own: a failure undoes only that contract's rows, the ones done before are kept
  // (committed) and the error reaches the caller. One commit for the run, not one per contract.
  std::optional<ErroreDati> fallito;
  InLavoro([&](Istruzioni& is) {
    for (const qint64 c : contratti) {
      if (barra && barra->Annullato()) break;
      EseguiDati(db_, QStringLiteral("savepoint CONTRATTO"));
      try {
        Contratto(is, nullptr, c, impianto);
      } catch (const ErroreDati& e) {
        EseguiDati(db_, QStringLiteral("rollback to savepoint CONTRATTO"));
        // Carried out of the lambda and not thrown through it, because InLavoro would undo the
        // whole run. Exceptions of other types are not caught here and do undo it.
        fallito = e;
        break;
      }
      // The same name serves each contract, so the savepoint is given up before the next is set;
      // its rows stay in the transaction.
      EseguiDati(db_, QStringLiteral("release savepoint CONTRATTO only"));
      ++fatti;
      if (barra) {
        barra->ImpostaTesto(
            QStringLiteral("Elaborazione contratti (%1 di %2)").arg(fatti + 1).arg(n));
        barra->Avanza();
      }
      // Lets pending interface events run between contracts, such as a click on cancel.
      QCoreApplication::processEvents();
    }
  });
  if (barra) barra->Chiudi();
  // Thrown only now that the completed contracts are committed and the progress bar is closed.
  if (fallito) throw *fallito;
  return fatti;
}

}  // namespace orv
