/*
 * Edits the prefix and code conversions between two price lists in a memory table and writes them
 * back to TABCONVERSIONI. Apri fills the list choices, Query loads the rows of the chosen pair,
 * the editing methods and the automatic matching change them in memory, and Salva writes them and
 * queries again. The table's post handlers keep the row states and raise Modificato, which blocks
 * a new Query until Salva or Annulla clears it. Setting the table's Tag to 1 turns that marking
 * off for technical posts, and it must go back to 0 afterwards. The matching also relies on
 * DalListino and AlListino, which Query sets.
 */
#include "masterdata/pricelists/TabelleConversione.h"

#include <QSet>
#include <QSqlQuery>

#include "core/config/DatabaseLocale.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/PercorsiProcessi.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"
#include "core/util/MessaggiScheda.h"

namespace orv {

namespace {

// In "\run" the escape is \r, a carriage return, and the word that follows is "un".
const char kServonoListini[] =
    "E' necessario impostare almeno:\run LISTINO DI ORIGINE e \run LISTINO DI DESTINAZIONE.";
const char kListiniDiversi[] =
    "E' necessario impostare LISTINO DI ORIGINE e LISTINO DI DESTINAZIONE diversi.";
const char kMetel[] = "LISTINI_METEL";

// The only fields Inserisci accepts from its caller. FORZA and the columns starting with an
// underscore are left out, so a caller cannot set row states or temporary ids.
const QStringList kCampiTabella = {"ID",       "DALISTINO",    "DASIGLA",      "ALISTINO",
                                   "ASIGLA",   "DACODICE",     "ACODICE",      "CERCASUDESCR",
                                   "DASIGLADENOM", "ASIGLADENOM"};

// Null, empty and blanks-only values all count as empty.
bool Vuoto(const QVariant& v) { return v.toString().trimmed().isEmpty(); }

// The ELENCOLIS rows of a list answering a condition on SIGLA or DENOMINAZIONE.
QList<QPair<QString, QString>> Sigle(const QSqlDatabase& db, const QString& gruppo,
                                     const QString& condizione, const QVariant& valore) {
  // The condition is joined into the SQL text and must hold exactly one placeholder, bound after
  // the group. A failed query returns an empty list, just like no match.
  QList<QPair<QString, QString>> l;
  QSqlQuery q(db);
  if (!ApriControllato(q, QStringLiteral("select SIGLA, DENOMINAZIONE from ELENCOLIS where GRUPPO = ? and ") +
                              condizione + QStringLiteral(" order by SIGLA"),
                       {gruppo, valore}))
    return l;
  while (q.next()) l << qMakePair(q.value(0).toString().trimmed(), q.value(1).toString());
  return l;
}

}  // namespace

TabelleConversione::TabelleConversione(TDM_RK& dm) : dm_(dm), conve_(std::make_unique<MemTable>()) {
  MemTable& t = *conve_;
  t.AggiungiCampo("ID", TipoDato::Intero64);
  t.AggiungiCampo("DALISTINO", TipoDato::Testo, 50);
  t.AggiungiCampo("DASIGLA", TipoDato::Testo, 5);
  for (const char* c : {"ALISTINO", "ASIGLA", "DACODICE", "ACODICE"}) t.AggiungiCampo(QLatin1String(c), TipoDato::Testo, 50);
  t.AggiungiCampo("CERCASUDESCR", TipoDato::Testo, 1);
  t.AggiungiCampo("DASIGLADENOM", TipoDato::Testo, 50);
  t.AggiungiCampo("ASIGLADENOM", TipoDato::Testo, 500);
  t.AggiungiCampo("FORZA", TipoDato::Testo, 1);
  t.AggiungiCampo("_STATO_1", TipoDato::Testo, 20);
  t.AggiungiCampo("_STATO_2", TipoDato::Testo, 20);
  t.AggiungiCampo("_ID_TEMPORANEO", TipoDato::Intero);
  t.AggiungiCampo("_SELEZIONATO", TipoDato::Testo, 1);
  t.AggiungiCampo("_DENOMINAZIONE_EPURATA", TipoDato::Testo, 100);
  // Runs before each row is posted and completes it. ALISTINO is always taken from CB2 as it
  // stands at that moment, whatever the row held before.
  t.BeforePost = [this](DataSet& d) {
    d.SetValue("ALISTINO", CB2);
    if (d.IsNull("ID")) d.SetValue("ID", 0);
    QString epurata = FiltraCaratteri(d.Value("DASIGLADENOM").toString(),
                                      QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // Beyond 12 characters the first two are dropped and the next ten kept: ABCDEFGHIJKLM becomes
    // CDEFGHIJKL.
    if (epurata.size() > 12) epurata = epurata.mid(2, 10);
    d.SetValue("_DENOMINAZIONE_EPURATA", epurata);
    // Gives the row a number that is unique within the loaded table. TentaAbbinamento finds rows
    // again by it, since new rows all share ID 0.
    if (d.Value("_ID_TEMPORANEO").toInt() == 0) d.SetValue("_ID_TEMPORANEO", ++ID_TEMP1);
    const QString s = d.Value("_SELEZIONATO").toString();
    if (s != QLatin1String("S") && s != QLatin1String("N")) d.SetValue("_SELEZIONATO", "N");
    d.SetValue("_STATO_2", Vuoto(d.Value("ASIGLA")) ? "NON ASSOCIATA" : "ASSOCIATA");
    // A deletion mark survives later posts. Otherwise the ID decides: 0 means the row has no
    // database key yet.
    if (d.Tag == 0 && d.Value("_STATO_1").toString() != QLatin1String("ELIMINATO"))
      d.SetValue("_STATO_1", d.Value("ID").toLongLong() == 0 ? "NUOVO" : "MODIFICATO");
    return true;
  };
  t.AfterPost = [this](DataSet& d) {
    if (d.Tag == 0) Modificato = true;
  };
}

// True while a row is open for editing or insertion; such a row has to be posted or cancelled
// before the methods here move to another.
bool TabelleConversione::InScrittura() const {
  return conve_->State() == StatoDataSet::Modifica || conve_->State() == StatoDataSet::Inserimento;
}

// If the lists cannot be read after the connection succeeds, the result is still true and the
// combos offer only "*".
bool TabelleConversione::Apri() {
  listini_connessi = dm_.ConnettiListini();
  if (!listini_connessi) return false;
  listini = {QStringLiteral("*")};
  QSqlQuery q(dm_.ConneListini);
  if (ApriControllato(q, QStringLiteral("select distinct GRUPPO from ELENCOLIS order by GRUPPO")))
    while (q.next()) listini << q.value(0).toString().trimmed();
  CB1 = CB2 = QStringLiteral("*");
  return true;
}

// Saves nothing itself: it shows the message and returns true when the caller must stop. A row
// still open for editing counts as pending even if Modificato is false.
bool TabelleConversione::ControllaStatoESalva() {
  if (!Modificato && !InScrittura()) return false;
  dm_.interazione().Messaggio(QString::fromUtf8(MsgSchedaSalvaAnnulla), TMInformazione, QStringLiteral("Ok"));
  return true;
}

// Refuses "*" or an empty list, then two equal lists, then pending changes, each before the
// database is touched.
bool TabelleConversione::Query() {
  const auto manca = [](const QString& l) { return l.trimmed().isEmpty() || l.trimmed() == QLatin1String("*"); };
  if (manca(CB1) || manca(CB2)) {
    dm_.interazione().Messaggio(QString::fromLatin1(kServonoListini), TMAvviso, QStringLiteral("Ok"));
    return false;
  }
  if (CB1.trimmed() == CB2.trimmed()) {
    dm_.interazione().Messaggio(QString::fromLatin1(kListiniDiversi), TMAvviso, QStringLiteral("Ok"));
    return false;
  }
  if (ControllaStatoESalva()) return false;
  // Upper case here matches the upper() applied to both columns in the query.
  DalListino = CB1.trimmed().toUpper();
  AlListino = CB2.trimmed().toUpper();
  QueryDataSet q(dm_.Connessione);
  // The page decides which rows are loaded: those with both codes filled, or those with both
  // prefixes filled.
  q.SetSQL(QStringLiteral("select * from TABCONVERSIONI where upper(DALISTINO) = :P0 and upper(ALISTINO) = :P1 and ") +
           (paginaCodici ? QStringLiteral("coalesce(DACODICE, '') <> '' and coalesce(ACODICE, '') <> ''")
                         : QStringLiteral("coalesce(DASIGLA, '') <> '' and coalesce(ASIGLA, '') <> ''")) +
           QStringLiteral(" order by DALISTINO, ALISTINO, DASIGLA, ASIGLA, DACODICE, ACODICE"));
  q.SetParametro("P0", DalListino);
  q.SetParametro("P1", AlListino);
  // The query is opened before the memory table is emptied, so an error leaves the present rows in
  // place.
  if (!q.Open()) {
    dm_.interazione().Messaggio(q.UltimoErrore(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  MemTable& t = *conve_;
  t.SetFiltered(false);
  t.Close();
  t.Open();
  ID_TEMP1 = 0;
  // Loading is no edit: with Tag at 1 the post handlers neither mark the copied rows as changed
  // nor set Modificato.
  t.Tag = 1;
  t.DisableControls();
  for (bool ok = q.First(); ok && !q.Eof(); ok = q.Next()) CopiaRecord(t, q, false, true, 0);
  t.EnableControls();
  t.Tag = 0;
  t.First();
  Modificato = false;
  return true;
}

// A row still being edited is posted first, and if that fails nothing is inserted. One refused
// field cancels the whole new row, so no partly filled row stays behind.
bool TabelleConversione::Inserisci(const QVariantMap& campi) {
  MemTable& t = *conve_;
  if (!t.Active()) t.Open();
  if (InScrittura() && !t.Post()) return false;
  if (!t.Append()) return false;
  for (auto it = campi.begin(); it != campi.end(); ++it)
    if (!kCampiTabella.contains(it.key().toUpper()) || !t.SetValue(it.key(), it.value())) {
      t.Cancel();
      return false;
    }
  return t.Post();
}

// Only flips the mark; the database row goes when Salva runs. Recovering sets MODIFICATO, but for
// a row with ID 0 the handler before the post turns it into NUOVO.
bool TabelleConversione::CancellaRecupera() {
  MemTable& t = *conve_;
  if (!t.Active() || t.RecordCount() == 0) return false;
  if (!InScrittura() && !t.Edit()) return false;
  t.SetValue("_STATO_1", t.Value("_STATO_1").toString() == QLatin1String("ELIMINATO") ? "MODIFICATO" : "ELIMINATO");
  return t.Post();
}

bool TabelleConversione::Spunta() {
  MemTable& t = *conve_;
  if (!t.Active() || t.RecordCount() == 0 || InScrittura()) return false;
  // A tick is no change of the conversion.
  t.Tag = 1;
  const bool ok = t.Edit() &&
                  t.SetValue("_SELEZIONATO", t.Value("_SELEZIONATO").toString() == QLatin1String("S") ? "N" : "S") &&
                  t.Post();
  t.Tag = 0;
  return ok;
}

// The row being edited is posted first so that the update covers it. When inverting, anything
// other than 'S' becomes 'S', null included.
void TabelleConversione::Seleziona(int comando) {
  MemTable& t = *conve_;
  if (!t.Active()) return;
  if (InScrittura()) t.Post();
  const QString v = comando == 201   ? QStringLiteral("'S'")
                    : comando == 202 ? QStringLiteral("'N'")
                                     : QStringLiteral("case when _SELEZIONATO = 'S' then 'N' else 'S' end");
  t.EseguiComandoLocale(QStringLiteral("update DATASET set _SELEZIONATO = ") + v, {}, false);
}

// If the table is not open yet, Query opens it, with its checks and messages. The rows added have
// no destination prefix, so Salva passes over them until one is given.
int TabelleConversione::CaricaSigle() {
  MemTable& t = *conve_;
  if (!t.Active() && (!Query() || !t.Active())) return 0;
  if (InScrittura() && !t.Post()) return 0;
  const QString gruppo = CB1.trimmed();
  QSqlQuery q(dm_.ConneListini);
  if (!ApriControllato(q, QStringLiteral("select GRUPPO, SIGLA, DENOMINAZIONE from ELENCOLIS where GRUPPO = ? order by SIGLA"),
                       {gruppo}))
    return 0;
  int aggiunte = 0;
  t.DisableControls();
  while (q.next()) {
    const QString g = q.value(0).toString().trimmed(), s = q.value(1).toString().trimmed();
    // Pairs already present are skipped, deletion-marked ones included, so a second run adds only
    // missing prefixes.
    if (t.Locate(QStringLiteral("DALISTINO;DASIGLA"), QVariantList{g, s})) continue;
    t.Append();
    t.SetValue("DALISTINO", g);
    t.SetValue("DASIGLA", s);
    t.SetValue("DASIGLADENOM", q.value(2));
    // Post returns a bool, so only rows really posted are counted.
    aggiunte += t.Post();
  }
  t.EnableControls();
  t.First();
  return aggiunte;
}

// The first list matches anywhere in the word, the second only the whole word: MATERIALI is
// generic through MATERIAL, while EUROCAVI is not generic although it begins with EURO.
bool TabelleConversione::ParolaGenerica(const QString& parola) {
  static const char* const contiene[] = {"SYSTEM", "ELETTRONICA", "ELETTRICA", "LIGHT", "LUCE", "CARLO",
                                         "EUROPE", "MATERIAL",    "ARTICOLI",  "COLLAUD", "PROGETT",
                                         "CAUZION", "ILLUMINAZ",  "GROUP",     "ELECTRIC", "ITALIA"};
  static const char* const uguale[] = {"EURO", "VARIO", "VARIE", "SPESE"};
  const QString p = parola.toUpper();
  for (const char* c : contiene)
    if (p.contains(QLatin1String(c))) return true;
  for (const char* c : uguale)
    if (p == QLatin1String(c)) return true;
  return false;
}

// "Tubi & Cavi Elettrica S.p.A." splits into TUBI, CAVI, ELETTRICA, S, P and A. ELETTRICA is
// generic, and TUBI wins over CAVI because a later word must be strictly longer.
QString TabelleConversione::ParolaChiave(const QString& denominazione) {
  QString t = denominazione;
  for (const QChar c : {u'\'', u'%', u'&'}) t.replace(c, u' ');
  t = FiltraCaratteri(t.toUpper(), QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-_.:,;()/! "));
  t.replace(u'.', u' ');
  QStringList parole;
  for (const QString& p : t.split(u' ', Qt::SkipEmptyParts))
    if (!parole.contains(p)) parole << p;
  QString chiave;
  for (const QString& p : parole)
    if (!ParolaGenerica(p) && p.size() > chiave.size()) chiave = p;
  return chiave;
}

// PRECODICI ties each supplier prefix, SIGFORN, to a Metel prefix, SIGMET. From or towards the
// Metel list one row answers directly; between two other lists the query joins the table to itself
// on the shared SIGMET. Without an open conversion database the result is empty.
QString TabelleConversione::SiglaDaPrecodici(const QString& sigla) {
  if (!dm_._DMSQLite || !dm_._DMSQLite->aperto()) return {};
  SqlCipher& c = dm_._DMSQLite->LibConve();
  std::optional<SqlCipher::Risultato> r;
  if (DalListino == QLatin1String(kMetel))
    r = c.esegui(QStringLiteral("SELECT SIGFORN FROM PRECODICI WHERE FORNITORE = ?1 AND SIGMET = ?2"), {AlListino, sigla});
  else if (AlListino == QLatin1String(kMetel))
    // Towards the Metel list the answer is the Metel prefix itself.
    r = c.esegui(QStringLiteral("SELECT SIGMET FROM PRECODICI WHERE FORNITORE = ?1 AND SIGFORN = ?2"), {DalListino, sigla});
  else
    r = c.esegui(QStringLiteral("SELECT B.SIGFORN FROM PRECODICI A JOIN PRECODICI B ON B.SIGMET = A.SIGMET AND "
                                "B.FORNITORE = ?2 WHERE A.FORNITORE = ?1 AND A.SIGFORN = ?3"),
                 {DalListino, AlListino, sigla});
  // A lookup that fails gives nothing: the next rule is tried.
  if (!r || r->righe.isEmpty() || r->righe.first().isEmpty()) return {};
  // When several rows answer, the first is taken and the others are ignored.
  return r->righe.first().first().toString().trimmed();
}

// Tries three rules per row and stops at the first that answers: the conversion database, the same
// prefix in the destination list, then the key word of the name. Rows that already have a
// destination are not touched.
int TabelleConversione::TentaAbbinamento(const QString& sigla) {
  MemTable& t = *conve_;
  if (!t.Active()) return 0;
  if (InScrittura() && !t.Post()) return 0;
  QList<int> daFare;
  const int cAsigla = t.FindField("ASIGLA"), cDasigla = t.FindField("DASIGLA"), cId = t.FindField("_ID_TEMPORANEO");
  // The ids are gathered before any change, and each row is then located by id, so the loop does
  // not depend on row positions while posts alter the table.
  for (int r = 0; r < t.RecordCount(); ++r)
    if (Vuoto(t.ValoreRiga(r, cAsigla)) && (sigla.isEmpty() || t.ValoreRiga(r, cDasigla).toString() == sigla))
      daFare << t.ValoreRiga(r, cId).toInt();
  int fatte = 0;
  const auto imposta = [&t, &fatte](const QString& a, const QVariant& denominazione, bool conDenominazione) {
    t.Edit();
    t.SetValue("ASIGLA", a);
    if (conDenominazione) t.SetValue("ASIGLADENOM", denominazione);
    fatte += t.Post();
  };
  for (int id : daFare) {
    if (!t.Locate(QStringLiteral("_ID_TEMPORANEO"), id)) continue;
    const QString da = t.Value("DASIGLA").toString();
    if (const QString s = SiglaDaPrecodici(da); !s.isEmpty()) {
      imposta(s, t.Value("DASIGLADENOM"), true);
      continue;
    }
    const auto stessa = Sigle(dm_.ConneListini, AlListino, QStringLiteral("SIGLA = ?"), da);
    if (stessa.size() == 1) {
      imposta(stessa.first().first, stessa.first().second, true);
      continue;
    }
    const QString chiave = ParolaChiave(t.Value("DASIGLADENOM").toString());
    // Key words of three characters or fewer are not searched, as they would match too many names.
    if (chiave.size() <= 3) continue;
    // The blanks around the key ask for a whole word: CAVI finds "TUBI CAVI SPA" but not "TUBI
    // CAVIDOTTI SPA".
    const auto perNome = Sigle(dm_.ConneListini, CB2.trimmed(), QStringLiteral("DENOMINAZIONE like ?"),
                               QStringLiteral("% ") + chiave + QStringLiteral(" %"));
    if (perNome.isEmpty()) continue;
    // Several candidates are joined as "AB,CD" and no name is filled in. The joined text can
    // exceed LunghezzaASigla, which Salva then refuses until it is shortened.
    QStringList s;
    for (const auto& p : perNome) s << p.first;
    imposta(s.join(u','), {}, false);
  }
  return fatte;
}

bool TabelleConversione::Salva() {
  MemTable& t = *conve_;
  if (!t.Active()) return false;
  if (InScrittura() && !t.Post()) return false;
  Interazione& io = dm_.interazione();
  const int cAsigla = t.FindField("ASIGLA"), cStato = t.FindField("_STATO_1");
  for (int r = 0; r < t.RecordCount(); ++r) {
    const QString a = t.ValoreRiga(r, cAsigla).toString().trimmed();
    // Four prefixes of five characters with their commas take 23 and fit in 25; five take 29 and
    // are refused. Rows marked for deletion are exempt, since they are not written.
    if (a.size() > LunghezzaASigla && t.ValoreRiga(r, cStato).toString() != QLatin1String("ELIMINATO")) {
      io.Messaggio(QStringLiteral("Le sigle di destinazione \"%1\" superano i %2 caratteri ammessi: "
                                  "ridurle prima di salvare.")
                       .arg(a)
                       .arg(LunghezzaASigla),
                   TMAvviso, QStringLiteral("Ok"));
      t.MoveTo(r);
      return false;
    }
  }
  QString errore;
  bool ok = true;
  {
    // The braces end the transaction object's life before any error message is shown, so no
    // transaction waits for the user to answer.
    TransazioneFb transazione(dm_.Connessione);
    t.DisableControls();
    for (bool riga = t.First(); ok && riga && !t.Eof(); riga = t.Next()) {
      const qint64 id = t.Value("ID").toLongLong();
      const bool sigle = !Vuoto(t.Value("DASIGLA")) && !Vuoto(t.Value("ASIGLA"));
      const bool codici = !Vuoto(t.Value("DACODICE")) && !Vuoto(t.Value("ACODICE"));
      // A row without a complete pair of prefixes or codes is handled like a deleted one: removed
      // if it has a stored ID, otherwise skipped.
      if (t.Value("_STATO_1").toString() == QLatin1String("ELIMINATO") || (!sigle && !codici)) {
        if (id > 0)
          ok = CancellaPerChiave(QStringLiteral("TABCONVERSIONI"), dm_.Connessione, {QStringLiteral("ID")}, {id}, &errore);
        continue;
      }
      qint64 chiave = id;
      // A new row takes its key from the generator before it is written. Tag at 1 keeps the post
      // that stores this key from changing the row's state.
      if (chiave == 0) {
        QVariant nuovo;
        ok = PrimoValore(dm_.Connessione, QStringLiteral("select gen_id(GEN_TABCONVERSIONI_ID, 1) from RDB$DATABASE"),
                         {}, &nuovo, &errore);
        chiave = nuovo.toLongLong();
        if (!ok) break;
        t.Tag = 1;
        t.Edit();
        t.SetValue("ID", chiave);
        t.Post();
        t.Tag = 0;
      }
      ok = ScriviPerChiave(t, QStringLiteral("TABCONVERSIONI"), dm_.Connessione, {QStringLiteral("ID")}, {chiave}, 0,
                           &errore);
    }
    t.EnableControls();
    // The commit is tried only when every row succeeded, and its own failure is reported like any
    // other.
    ok = ok && transazione.conferma(&errore);
  }
  if (!ok) {
    io.Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // Modificato has to be cleared before Query, which would otherwise refuse to reload because of
  // pending changes.
  t.EmptyTable();
  Modificato = false;
  return Query();
}

// The open row is cancelled before the table is emptied. Nothing is read again, so the rows return
// only with a new Query.
void TabelleConversione::Annulla() {
  if (InScrittura()) conve_->Cancel();
  if (conve_->Active()) conve_->EmptyTable();
  Modificato = false;
}

}  // namespace orv
