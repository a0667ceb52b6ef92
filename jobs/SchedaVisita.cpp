/*
 * Holds one or more SCADMANUT visits in a memory table and edits the current row through setters
 * that keep related fields consistent. Carica fills the table from a list of ids, or starts a new
 * request when no row is found. The setters put the row in edit state first, and Salva posts it
 * and writes the rows back in one transaction. Each Post passes through PrimaDelPost, which
 * completes ids, dates and derived fields; caricando_ tells it whether the row comes from the
 * database or from the user.
 */
#include "jobs/SchedaVisita.h"

#include <QSqlRecord>
#include <cmath>

#include "core/datamodule/ServiziDM.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/DatePeriodi.h"
#include "jobs/QueryDati.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// Null gives an empty text, and surrounding blanks are dropped so that codes can be compared
// exactly.
QString Testo(const QVariant& v) { return v.toString().trimmed(); }

// The table's columns the card holds and writes back, in order.
const QStringList& ColonneScadManut() {
  // Carica reads the select by position in this list and Salva binds in the same order. ORE,
  // MINUTI, HHMMSTR and the two day counters are left out because they are derived in memory and
  // not stored.
  static const QStringList c = {
      "ID",          "ID_CONTRATTO", "ID_IMPIANTO", "ID_CAPOIMPIANTO", "ID_OPERAZIONE",
      "ID_CLIENTE",  "ID_INDIRIZZO", "DATA_TICKET", "COD_TICKET",      "DATA_PREVISTA",
      "DATA_MAX",    "DURATA_PREV",  "URGENZA",     "STATO",           "CATEG_SCAD",
      "CATEGDESCR_SCAD", "NOTE",     "PERIODO",     "PERIODO_ANNO",    "ID_INCARICO",
      "DESCRIZIONE"};
  return c;
}

// One table serves both directions, caption to code and code to caption, so captions and codes
// must each stay unique. Its order is also the order of Categorie.
const QList<QPair<const char*, const char*>>& TabellaCategorie() {
  static const QList<QPair<const char*, const char*>> t = {
      {"APERTURA TICKET SU GUASTO", "T"}, {"SOPRALLUOGO PER PREVENTIVO", "P"},
      {"SOPRALLUOGO PER LAVORO", "L"},    {"MANUTENZIONE STRAORDINARIA", "S"},
      {"MANUTENZIONE ORDINARIA", "M"},    {"FATTURAZIONE", "F"},
      {"PROPOSTA DI RINNOVO", "R"}};
  return t;
}

}  // namespace

// Every column of ColonneScadManut needs a field here, and the fields are defined before the table
// is opened.
SchedaVisita::SchedaVisita(const QSqlDatabase& db) : db_(db), righe_(std::make_unique<MemTable>()) {
  MemTable& t = *righe_;
  for (const char* c : {"ID", "ID_CONTRATTO", "ID_IMPIANTO", "ID_CAPOIMPIANTO", "ID_OPERAZIONE",
                        "ID_CLIENTE", "ID_INDIRIZZO"})
    t.AggiungiCampo(QLatin1String(c), TipoDato::Intero64);
  t.AggiungiCampo(QStringLiteral("DATA_TICKET"), TipoDato::Data);
  t.AggiungiCampo(QStringLiteral("COD_TICKET"), TipoDato::Testo, 50);
  t.AggiungiCampo(QStringLiteral("DATA_PREVISTA"), TipoDato::Data);
  t.AggiungiCampo(QStringLiteral("DATA_MAX"), TipoDato::Data);
  t.AggiungiCampo(QStringLiteral("DURATA_PREV"), TipoDato::Reale);
  for (const char* c : {"URGENZA", "STATO", "CATEG_SCAD"})
    t.AggiungiCampo(QLatin1String(c), TipoDato::Testo, 15);
  t.AggiungiCampo(QStringLiteral("CATEGDESCR_SCAD"), TipoDato::Testo, 100);
  t.AggiungiCampo(QStringLiteral("NOTE"), TipoDato::Memo);
  t.AggiungiCampo(QStringLiteral("PERIODO"), TipoDato::Intero);
  t.AggiungiCampo(QStringLiteral("PERIODO_ANNO"), TipoDato::Intero);
  t.AggiungiCampo(QStringLiteral("ID_INCARICO"), TipoDato::Testo, 50);
  t.AggiungiCampo(QStringLiteral("DESCRIZIONE"), TipoDato::Testo, 100);
  t.AggiungiCampo(QStringLiteral("ORE"), TipoDato::Intero);
  t.AggiungiCampo(QStringLiteral("MINUTI"), TipoDato::Intero);
  t.AggiungiCampo(QStringLiteral("HHMMSTR"), TipoDato::Testo, 10);
  t.AggiungiCampo(QStringLiteral("GIORNI_RIMANENTI"), TipoDato::Intero);
  t.AggiungiCampo(QStringLiteral("GIORNI_RIMANENTI2"), TipoDato::Intero);
  t.Open();
  // Runs for loaded rows as well as edited ones, which is why PrimaDelPost looks at caricando_.
  t.BeforePost = [this](DataSet&) {
    PrimaDelPost();
    return true;
  };
}

// Defaulted here, where MemTable is a complete type, because the unique_ptr has to be able to
// delete it.
SchedaVisita::~SchedaVisita() = default;

// Works on the row being posted. The order matters: the planned date is settled before the latest
// date, which falls back on it, and the day counters need both.
void SchedaVisita::PrimaDelPost() {
  MemTable& t = *righe_;
  const QDate oggi = QDate::currentDate();
  if (t.Value(QStringLiteral("ID")).toLongLong() <= 0 && !caricando_) {
    // Only a row the card creates gets an occurrence: a saved visit keeps its generated key.
    const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_SCADMANUT_ID"), db_);
    if (id <= 0) throw ErroreDati(QStringLiteral("Impossibile ottenere un nuovo id di scadenza."));
    t.SetValue(QStringLiteral("ID"), id);
    t.SetValue(QStringLiteral("PERIODO"), 1);
    // The year follows the planned date when there is one, so a visit created in December for
    // January belongs to the next year. This block runs before the default below, hence its own
    // fallback to today.
    const QDate prevista = t.Value(QStringLiteral("DATA_PREVISTA")).toDate();
    t.SetValue(QStringLiteral("PERIODO_ANNO"), (prevista.isValid() ? prevista : oggi).year());
  }
  if (!t.Value(QStringLiteral("DATA_PREVISTA")).toDate().isValid())
    t.SetValue(QStringLiteral("DATA_PREVISTA"), oggi);
  if (!t.Value(QStringLiteral("DATA_MAX")).toDate().isValid())
    t.SetValue(QStringLiteral("DATA_MAX"), t.Value(QStringLiteral("DATA_PREVISTA")));
  // Counts from the date to today, so the result is positive once the date has passed: planned on
  // the 1st and seen on the 4th gives 3, and a date two days ahead gives -2.
  t.SetValue(QStringLiteral("GIORNI_RIMANENTI"),
             static_cast<int>(t.Value(QStringLiteral("DATA_PREVISTA")).toDate().daysTo(oggi)));
  t.SetValue(QStringLiteral("GIORNI_RIMANENTI2"),
             static_cast<int>(t.Value(QStringLiteral("DATA_MAX")).toDate().daysTo(oggi)));
  // On loading, hours and minutes are derived from the stored decimal duration. During editing
  // DurataDa has already set all four fields, so they are not recomputed from the rounded value.
  if (caricando_) {
    int ore = 0, minuti = 0;
    OreDecimaliToOreMinuti(t.Value(QStringLiteral("DURATA_PREV")).toDouble(), ore, minuti);
    t.SetValue(QStringLiteral("ORE"), ore);
    t.SetValue(QStringLiteral("MINUTI"), minuti);
    // The parts are not padded: 2 hours and 5 minutes read "2:5".
    t.SetValue(QStringLiteral("HHMMSTR"), QStringLiteral("%1:%2").arg(ore).arg(minuti));
  }
}

// Replaces the table's content with the visits whose ids are joined by "+". From "12+abc+15" the
// ids 12 and 15 are used, since parts that are not numbers are skipped. Ids with no row are
// ignored, and if nothing is found a new request takes their place.
void SchedaVisita::Carica(const QString& elenco) {
  MemTable& t = *righe_;
  t.EmptyTable();
  QStringList segni;
  QVariantList ids;
  for (const QString& parte : elenco.split(u'+', Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 id = parte.trimmed().toLongLong(&ok);
    if (!ok) continue;
    // One placeholder per accepted id keeps the in clause and the bound values the same length.
    segni << QStringLiteral("?");
    ids << id;
  }
  // Set around the posts below so that PrimaDelPost draws no new ids and fills in the hours and
  // minutes.
  caricando_ = true;
  // Without ids the clause would be an empty "in ()", which is not valid SQL.
  if (!ids.isEmpty()) {
    QueryDati q(db_,
                QStringLiteral("select ") + ColonneScadManut().join(QStringLiteral(", ")) +
                    QStringLiteral(" from SCADMANUT where ID in (") +
                    segni.join(QStringLiteral(", ")) +
                    QStringLiteral(") order by DATA_PREVISTA, DATA_MAX"),
                ids);
    while (q.next()) {
      t.Append();
      for (int i = 0; i < ColonneScadManut().size(); ++i) {
        QVariant v = q.value(i);
        // Text is trimmed except NOTE, where blanks may be part of what the user wrote.
        if (v.typeId() == QMetaType::QString && ColonneScadManut()[i] != QLatin1String("NOTE"))
          v = Testo(v);
        t.SetValue(ColonneScadManut()[i], v);
      }
      t.Post();
    }
  }
  caricando_ = false;
  if (t.IsEmpty()) {
    // A new request.
    const QDate oggi = QDate::currentDate();
    // This row is not posted here. It stays in insert state with ID 0 until Salva, so cancelling
    // it uses up no id. DATA_MAX is left unset and takes the planned date at Post, unless
    // ImpostaUrgenza sets it earlier.
    t.Append();
    t.SetValue(QStringLiteral("ID"), 0);
    t.SetValue(QStringLiteral("DATA_TICKET"), oggi);
    t.SetValue(QStringLiteral("DATA_PREVISTA"), oggi);
    t.SetValue(QStringLiteral("URGENZA"), QStringLiteral("03"));
    t.SetValue(QStringLiteral("CATEG_SCAD"), QStringLiteral("T"));
    t.SetValue(QStringLiteral("CATEGDESCR_SCAD"), QStringLiteral("APERTURA TICKET SU GUASTO"));
    t.SetValue(QStringLiteral("ORE"), 0);
    t.SetValue(QStringLiteral("MINUTI"), 0);
    t.SetValue(QStringLiteral("HHMMSTR"), QStringLiteral("0:0"));
    t.SetValue(QStringLiteral("DURATA_PREV"), 0.0);
  } else {
    // Loading leaves the cursor on the last appended row. Moving to the first selects the earliest
    // planned visit, as the query sorts by date.
    t.First();
  }
}

// Judges the current row by its id: 0 until PrimaDelPost assigns one, positive for a stored visit.
bool SchedaVisita::NuovaRichiesta() const {
  return righe_->Value(QStringLiteral("ID")).toLongLong() <= 0;
}

bool SchedaVisita::GrigliaVisibile() const {
  return !NuovaRichiesta() && righe_->RecordCount() > 1;
}

// With several visits loaded the panels are off, as the grid is then shown for them.
bool SchedaVisita::PannelliAbilitati() const { return righe_->RecordCount() <= 1; }

bool SchedaVisita::InModifica() const {
  return righe_->State() == StatoDataSet::Modifica || righe_->State() == StatoDataSet::Inserimento;
}

// Called before a field is set. A row being inserted is already writable and must not go through
// Edit, so both writable states are left as they are.
void SchedaVisita::InModificaCorrente() {
  if (!InModifica()) righe_->Edit();
}

void SchedaVisita::ImpostaCampo(const QString& campo, const QVariant& valore) {
  InModificaCorrente();
  righe_->SetValue(campo, valore);
}

QList<SchedaVisita::Urgenza> SchedaVisita::Urgenze() const {
  QList<Urgenza> u;
  QueryDati q(db_, "select CODICE, DESCRIZIONE, GIORNI from LIVELLIURGENZA order by CODICE");
  while (q.next()) u.append({Testo(q.value(0)), Testo(q.value(1)), q.value(2).toInt()});
  return u;
}

// Stores the code even when LIVELLIURGENZA does not list it, but then leaves DATA_MAX alone. For a
// listed one the latest date is the planned date plus its days: 10 May with 5 days gives 15 May.
// Changing the planned date later through ImpostaCampo does not repeat this sum.
void SchedaVisita::ImpostaUrgenza(const QString& codice) {
  InModificaCorrente();
  righe_->SetValue(QStringLiteral("URGENZA"), codice);
  for (const Urgenza& u : Urgenze())
    if (u.codice == codice) {
      const QDate prevista = righe_->Value(QStringLiteral("DATA_PREVISTA")).toDate();
      if (prevista.isValid()) righe_->SetValue(QStringLiteral("DATA_MAX"), prevista.addDays(u.giorni));
    }
}

QStringList SchedaVisita::Categorie() {
  QStringList c;
  for (const auto& [didascalia, codice] : TabellaCategorie()) c << QString::fromUtf8(didascalia);
  return c;
}

// The match is exact, including case. An empty result means the caption is not in the table.
QString SchedaVisita::CodiceCategoria(const QString& didascalia) {
  for (const auto& [d, codice] : TabellaCategorie())
    if (didascalia == QLatin1String(d)) return QString::fromLatin1(codice);
  return {};
}

QString SchedaVisita::DidascaliaCategoria(const QString& codice) {
  for (const auto& [d, c] : TabellaCategorie())
    if (codice == QLatin1String(c)) return QString::fromLatin1(d);
  return {};
}

void SchedaVisita::ImpostaCategoria(const QString& didascalia) {
  InModificaCorrente();
  righe_->SetValue(QStringLiteral("CATEGDESCR_SCAD"), didascalia);
  const QString codice = CodiceCategoria(didascalia);
  // A caption outside the table is kept as description while the previous code stays.
  if (!codice.isEmpty()) righe_->SetValue(QStringLiteral("CATEG_SCAD"), codice);
}

// Sets the four duration fields together so they cannot drift apart. The row must already be in
// edit state, which both callers ensure.
void SchedaVisita::DurataDa(int ore, int minuti) {
  double decimali = 0;
  OreMinutiToOreDecimali(ore, minuti, decimali);
  righe_->SetValue(QStringLiteral("ORE"), ore);
  righe_->SetValue(QStringLiteral("MINUTI"), minuti);
  // Rounded to two decimals: 1 hour 45 minutes gives 1.75, while 1 hour 20 minutes gives 1.33.
  righe_->SetValue(QStringLiteral("DURATA_PREV"), std::round(decimali * 100) / 100);
  righe_->SetValue(QStringLiteral("HHMMSTR"), QStringLiteral("%1:%2").arg(ore).arg(minuti));
}

void SchedaVisita::ImpostaOre(int ore) {
  InModificaCorrente();
  // Hours are held between 0 and 8, and the minutes already on the row are kept.
  DurataDa(std::clamp(ore, 0, 8), righe_->Value(QStringLiteral("MINUTI")).toInt());
}

// Accepts values one step beyond either end so that a stepper can carry into the hours. From 2
// hours, 60 minutes becomes 3:0 and -15 becomes 1:45.
void SchedaVisita::ImpostaMinuti(int minuti) {
  InModificaCorrente();
  int ore = righe_->Value(QStringLiteral("ORE")).toInt();
  minuti = std::clamp(minuti, -15, 60);
  if (minuti >= 60) {
    minuti = 0;
    ++ore;
  } else if (minuti < 0) {
    --ore;
    minuti = 45;
    if (ore <= 0) ore = minuti = 0;
  }
  DurataDa(ore, minuti);
}

// Lists the customer's own row and the subjects below it. A row without a kind is shown by its
// RAGSOC so the entry is never left blank for lack of a kind alone.
QList<VoceElenco> SchedaVisita::Destinazioni(qint64 cliente) const {
  QList<VoceElenco> v;
  QueryDati q(db_,
              "select PROGRESSIVO, TIPOINDIRIZZO, RAGSOC from SOGGETTI where PROGRESSIVO = ? or "
              "IDPADRE = ? order by PROGRESSIVO",
              {cliente, cliente});
  while (q.next()) {
    const QString tipo = Testo(q.value(1));
    v.append({q.value(0).toLongLong(), tipo.isEmpty() ? Testo(q.value(2)) : tipo, 0});
  }
  return v;
}

// Lists contracts that have not ended, where one ending today still counts. Without a destination
// the customer's own id is used as the address, the same convention as in Impianti.
QList<VoceElenco> SchedaVisita::Contratti(qint64 cliente, qint64 indirizzo) const {
  QList<VoceElenco> v;
  QueryDati q(db_,
              "select PROGRESSIVO, CODICE, LIVELLO, DESCRIZIONE from CONTRATTI where CLIENTE = ? "
              "and INDIRIZZO = ? and DATA_FINE >= ? order by CODICE",
              {cliente, indirizzo > 0 ? indirizzo : cliente, QDate::currentDate()});
  while (q.next())
    v.append({q.value(0).toLongLong(),
              Testo(q.value(1)) + u'-' + Testo(q.value(2)) + QStringLiteral("  ") + Testo(q.value(3)),
              0});
  return v;
}

QList<VoceElenco> SchedaVisita::Impianti(qint64 cliente, qint64 indirizzo, qint64 contratto) const {
  QString sql = QStringLiteral(
      "select I.ID, I.CAPOFILAID, I.CODICECOMPLETO, I.MATRICOLA, I.DESCRIZIONE from IMPIANTI I "
      "where I.CLIENTE = ? and I.INDIRIZZO = ?");
  QVariantList valori{cliente, indirizzo > 0 ? indirizzo : cliente};
  if (contratto > 0) {
    // Contracts are linked to the head of a plant tree, so comparing CAPOFILAID brings in the
    // items below that head too. The extra placeholder is last in the text, and its value is
    // therefore appended last.
    sql += QStringLiteral(" and I.CAPOFILAID in (select ID_IMPIANTO from CONTRATTI_IMPIANTI where "
                          "ID_CONTRATTO = ?)");
    valori << contratto;
  }
  QList<VoceElenco> v;
  QueryDati q(db_, sql + QStringLiteral(" order by I.CODICECOMPLETO, I.ID, I.CAPOFILAID"), valori);
  while (q.next()) {
    QString codice = Testo(q.value(2));
    if (!Testo(q.value(3)).isEmpty()) codice += QStringLiteral(" (") + Testo(q.value(3)) + u')';
    // The third value carries the head plant's id next to the item's own. With code A12 and serial
    // 998 the caption starts "A12 (998) - ".
    v.append({q.value(0).toLongLong(), codice + QStringLiteral(" - ") + Testo(q.value(4)),
              q.value(1).toLongLong()});
  }
  return v;
}

// Accepts a customer or one of its destinations. Subject 57 with IDPADRE 12 sets customer 12 and
// address 57, while subject 12 without a parent sets both to 12. Contract and plant are not
// rechecked here.
void SchedaVisita::ImpostaSoggetto(qint64 progressivo) {
  QueryDati q(db_, "select IDPADRE from SOGGETTI where PROGRESSIVO = ?", {progressivo});
  if (!q.next()) return;  // no subject: the fields stay as they are
  const qint64 padre = q.value(0).toLongLong();
  InModificaCorrente();
  righe_->SetValue(QStringLiteral("ID_CLIENTE"), padre > 0 ? padre : progressivo);
  righe_->SetValue(QStringLiteral("ID_INDIRIZZO"), progressivo);
}

void SchedaVisita::SvuotaCliente() {
  InModificaCorrente();
  righe_->SetValue(QStringLiteral("ID_CLIENTE"), 0);
  righe_->SetValue(QStringLiteral("ID_INDIRIZZO"), 0);
}

// Changes the address and then drops the contract and plant that are not offered for it.
void SchedaVisita::ImpostaDestinazione(qint64 indirizzo) {
  InModificaCorrente();
  MemTable& t = *righe_;
  t.SetValue(QStringLiteral("ID_INDIRIZZO"), indirizzo);
  const qint64 cliente = t.Value(QStringLiteral("ID_CLIENTE")).toLongLong();
  const qint64 contratto = t.Value(QStringLiteral("ID_CONTRATTO")).toLongLong();
  bool valido = false;
  for (const VoceElenco& c : Contratti(cliente, indirizzo)) valido |= c.id == contratto;
  // Must precede the plant check, which filters by the contract left on the row. Once the contract
  // is cleared, the plant needs only to belong to the customer and address.
  if (!valido) t.SetValue(QStringLiteral("ID_CONTRATTO"), 0);
  const qint64 impianto = t.Value(QStringLiteral("ID_IMPIANTO")).toLongLong();
  valido = false;
  for (const VoceElenco& i :
       Impianti(cliente, indirizzo, t.Value(QStringLiteral("ID_CONTRATTO")).toLongLong()))
    valido |= i.id == impianto;
  if (!valido) SvuotaImpianto();
}

void SchedaVisita::ImpostaImpianto(qint64 impianto) {
  QueryDati q(db_, "select CAPOFILAID from IMPIANTI where ID = ?", {impianto});
  // An invalid or unknown plant returns before the row enters edit state, so nothing changes.
  if (impianto <= 0 || !q.next()) return;
  InModificaCorrente();
  righe_->SetValue(QStringLiteral("ID_IMPIANTO"), impianto);
  righe_->SetValue(QStringLiteral("ID_CAPOIMPIANTO"), q.value(0).toLongLong());
}

void SchedaVisita::SvuotaImpianto() {
  InModificaCorrente();
  righe_->SetValue(QStringLiteral("ID_IMPIANTO"), 0);
  righe_->SetValue(QStringLiteral("ID_CAPOIMPIANTO"), 0);
}

// Posts the current row, then writes all the rows in the table and not just that one. An
// ErroreDati becomes false with its text in errore, which may be null; other exceptions pass
// through.
bool SchedaVisita::Salva(QString* errore) {
  MemTable& t = *righe_;
  try {
    InModificaCorrente();
    t.SetValue(QStringLiteral("STATO"), QStringLiteral("M"));
    InTransazione(db_, [&] {
      // Post runs PrimaDelPost, so a new request gets its id here, before the values are read. The
      // memory table does not follow a database rollback: if a later write fails the row keeps
      // that id, and the next Salva uses it again.
      if (!t.Post()) throw ErroreDati(t.UltimoErrore());
      QStringList segni;
      for (int i = 0; i < ColonneScadManut().size(); ++i) segni << QStringLiteral("?");
      const QString sql = QStringLiteral("update or insert into SCADMANUT (") +
                          ColonneScadManut().join(QStringLiteral(", ")) +
                          QStringLiteral(") values (") + segni.join(QStringLiteral(", ")) +
                          QStringLiteral(") matching (ID)");
      for (int r = 0; r < t.RecordCount(); ++r) {
        QVariantList valori;
        for (const QString& c : ColonneScadManut()) valori << t.ValoreRiga(r, t.FindField(c));
        EseguiDati(db_, sql, valori);
      }
    });
    return true;
  } catch (const ErroreDati& e) {
    if (errore) *errore = e.testo();
    return false;
  }
}

// The question is asked after Cancel, so the answer concerns the row that is left: false when a
// stored visit remains current.
bool SchedaVisita::Annulla() {
  righe_->Cancel();
  return NuovaRichiesta();
}

}  // namespace orv
