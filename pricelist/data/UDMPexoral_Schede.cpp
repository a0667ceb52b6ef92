// Discount sheets: the active sheets and their columns in the basket, the rule that applies to
// each article, and the sheets' model spreadsheet, import, text form, on-the-fly sheet and
// deletion.
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <iterator>

#include "core/util/FileCsvExcel.h"
#include "platform/Excel.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {
namespace {

// Keeps the basket in step with the active discount sheets and moves the sheets' rules, rows of
// SCHEDESCONTO, in and out of the database. Each active sheet owns a set of basket columns named
// after it, made from one shared field template; posting or deleting an active sheet rebuilds
// those columns and then fills them row by row with the rule chosen for the article. The columns
// must exist before the fill, which stops at the first one missing. Spreadsheet import and text
// import send their rows in batches inside one transaction, so a refused row keeps the whole set
// out.
struct CampoScheda {
  const char* nome;
  TipoDato tipo;
  int dimensione;
};

// QuerySco's fields, the template of a sheet's columns in the basket.
const CampoScheda kCampiScheda[] = {
    {"ID", TipoDato::Intero64, 0},       {"IDSCHEDA", TipoDato::Testo, 25},
    {"LISTINO", TipoDato::Testo, 50},    {"SIGLA", TipoDato::Testo, 5},
    {"FAMSCO", TipoDato::Testo, 18},     {"FAMSTAT", TipoDato::Testo, 18},
    {"ARTICOLO", TipoDato::Testo, 50},   {"SC1", TipoDato::Reale, 0},
    {"SC2", TipoDato::Reale, 0},         {"SC3", TipoDato::Reale, 0},
    {"SC4", TipoDato::Reale, 0},         {"SC5", TipoDato::Reale, 0},
    {"SCACC", TipoDato::Reale, 0},       {"SUBSTBASE", TipoDato::Testo, 1},
    {"NEWBASE", TipoDato::Reale, 0},     {"SCE1", TipoDato::Reale, 0},
    {"SCE2", TipoDato::Reale, 0},        {"SCE3", TipoDato::Reale, 0},
    {"SCE4", TipoDato::Reale, 0},        {"SCE5", TipoDato::Reale, 0},
    {"SCEACC", TipoDato::Reale, 0},      {"SUBSTEXTRA", TipoDato::Testo, 1},
    {"NEWNETTISSIMO", TipoDato::Reale, 0}, {"RIC1", TipoDato::Reale, 0},
    {"RIC2", TipoDato::Reale, 0},        {"RIC3", TipoDato::Reale, 0},
    {"RIC4", TipoDato::Reale, 0},        {"RIC5", TipoDato::Reale, 0},
    {"RICACC", TipoDato::Reale, 0},      {"NEWRICARICATO", TipoDato::Reale, 0},
    {"NPZBLOCCATO", TipoDato::Intero, 0}, {"PRZBLOCCATO", TipoDato::Decimale, 18},
    {"COSTOBLOCCATO", TipoDato::Decimale, 18},
};

// Columns computed by the basket, not stored in SCHEDESCONTO.
bool colonnaCalcolata(const QString& c) {
  return c == QLatin1String("NEWBASE") || c == QLatin1String("NEWNETTISSIMO") ||
         c == QLatin1String("NEWRICARICATO");
}

// Columns of the text form, in order (fields 1 to 26).
const char* const kCampiTesto[] = {
    "IDSCHEDA", "LISTINO", "SIGLA", "FAMSCO", "FAMSTAT", "ARTICOLO", "SC1", "SC2", "SC3",
    "SC4",      "SC5",     "SCACC", "SUBSTBASE", "SCE1", "SCE2", "SCE3", "SCE4", "SCE5",
    "SCEACC",   "SUBSTEXTRA", "RIC1", "RIC2", "RIC3", "RIC4", "RIC5", "RICACC"};
// Width of each text field of the text form (0: a percentage).
const int kLarghezzeTesto[] = {25, 50, 5, 18, 18, 50, 0, 0, 0, 0, 0, 0, 1,
                               0,  0,  0, 0,  0,  0,  1, 0, 0, 0, 0, 0, 0};

// Rows sent through one prepared statement, `dimensione` at a time, inside the caller's
// transaction; the first refused row fails the batch (and the caller rolls back).
class Lotti {
 public:
  // The observer may be empty; otherwise it receives the size of each batch once all its rows have
  // gone through.
  Lotti(const QSqlDatabase& db, int dimensione, std::function<void(int)> osservatore)
      : query_(db), dimensione_(dimensione), osservatore_(std::move(osservatore)) {}
  bool prepara(const QString& sql) {
    if (query_.prepare(sql)) return true;
    errore_ = TestoErrore(query_.lastError());
    return false;
  }
  // Rows wait in memory until there are dimensione of them: with 250, the first 249 calls only
  // store and the 250th sends them all. A false therefore may concern an earlier row than the one
  // just added.
  bool aggiungi(QVariantList riga) {
    righe_ << std::move(riga);
    return righe_.size() < dimensione_ || esegui();
  }
  // Must be called after the last row, or the remaining ones, fewer than a full batch, are not
  // sent. With nothing waiting it succeeds at once.
  bool concludi() { return righe_.isEmpty() || esegui(); }
  const QString& errore() const { return errore_; }

 private:
  bool esegui() {
    for (const QVariantList& riga : righe_) {
      // Binding goes by position, so each row must hold its values in the order of the statement's
      // parameters, whatever their names.
      for (int i = 0; i < riga.size(); ++i) query_.bindValue(i, riga[i]);
      if (!query_.exec()) {
        errore_ = TestoErrore(query_.lastError());
        return false;
      }
    }
    if (osservatore_) osservatore_(int(righe_.size()));
    righe_.clear();
    return true;
  }

  QSqlQuery query_;
  int dimensione_;
  std::function<void(int)> osservatore_;
  QList<QVariantList> righe_;
  QString errore_;
};

// A percentage of the text form: hundredths, a half to the even neighbour.
QString centesimi(double valore) {
  // 12.5 becomes "1250". On an exact half the even neighbour is taken: 0.125 gives 12 and 0.375
  // gives 38. InserisciSchedaSconti divides by 100 to go back.
  return QString::number(static_cast<qint64>(std::nearbyint(valore * 100)));
}

// A cell read as text (a number written as a number stays one).
QString testoCella(const QVariant& v) {
  if (!v.isValid()) return {};
  if (v.metaType().id() == QMetaType::Double) {
    const double d = v.toDouble();
    // A code typed as a number in the sheet arrives as a double: 1234.0 must read "1234" to match
    // the code stored as text. From 1e15 up, and for numbers with decimals, the 15-digit form
    // below is used.
    if (d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
  }
  return v.toString().trimmed();
}

std::optional<double> numeroCella(const QVariant& v) {
  if (!v.isValid()) return 0.0;  // an empty cell is 0
  if (v.metaType().id() == QMetaType::Double) return v.toDouble();
  const QString t = v.toString().trimmed();
  if (t.isEmpty()) return 0.0;
  // An unreadable text gives no value, which callers keep distinct from the 0 of an empty cell:
  // the import binds null for it.
  return leggiNumero(t);
}

// The fields of a memory table made again with its rows kept (same-named fields).
void ricostruisciCampi(MemTable& T, const QVector<CampoDataSet>& campi) {
  const bool aperta = T.Active();
  // Fields and rows are copied out first, because the table is closed and its fields cleared
  // before the new ones are added.
  QVector<CampoDataSet> vecchi = T.Fields();
  QVector<QVector<QVariant>> righe;
  if (aperta) {
    for (int r = 0; r < T.RecordCount(); ++r) {
      QVector<QVariant> riga;
      for (int i = 0; i < vecchi.size(); ++i) riga << T.ValoreRiga(r, i);
      righe << riga;
    }
  }
  T.Close();
  T.PulisciCampi();
  for (const CampoDataSet& c : campi) T.AggiungiCampo(c.Nome, c.Tipo, c.Dimensione, c.Decimali, c.Calcolato);
  // A table that was closed only gets its new fields and stays closed.
  if (!aperta) return;
  T.Open();
  // For each new stored field, the position of the old field with the same name, or -1. Calculated
  // fields are skipped here, so the rows handed to AggiungiRighe carry stored fields only; a field
  // with no predecessor starts without a value.
  QVector<int> sorgente;
  for (const CampoDataSet& c : T.Fields()) {
    if (c.Calcolato) continue;
    int s = -1;
    for (int i = 0; i < vecchi.size(); ++i)
      if (vecchi[i].Nome.compare(c.Nome, Qt::CaseInsensitive) == 0) s = i;
    sorgente << s;
  }
  QVector<QVector<QVariant>> nuove;
  for (const QVector<QVariant>& riga : righe) {
    QVector<QVariant> n;
    for (int s : sorgente) n << (s >= 0 ? riga[s] : QVariant());
    nuove << n;
  }
  T.AggiungiRighe(nuove);
}

}  // namespace

const QStringList& TDMPexoral::CampiScheda() {
  static const QStringList campi = [] {
    QStringList l;
    for (const CampoScheda& c : kCampiScheda) l << QString::fromLatin1(c.nome);
    return l;
  }();
  return campi;
}

void TDMPexoral::preparaTabelleMemoria() {
  CampiSelezionati(TMemSelezionati);
  // The three assignments after AfterPost copy that handler, so they must come after it is set;
  // posting, deleting and opening then all lead to the same code.
  TMemSelezionati.BeforePost = [this](DataSet& d) { return TMemSelezionatiBeforePost(d); };
  TMemSelezionati.AfterPost = [this](DataSet& d) { TMemSelezionatiAfterPost(d); };
  TMemSelezionati.AfterDelete = TMemSelezionati.AfterPost;
  TMemSelezionati.AfterOpen = TMemSelezionati.AfterPost;

  TMemSchedeAttive.AggiungiCampo(QStringLiteral("IDSCHEDA"), TipoDato::Testo, 25);
  // Required, and a sheet is active once.
  TMemSchedeAttive.BeforePost = [this](DataSet& d) {
    const QString s = d.Value(0).toString().trimmed();
    if (s.isEmpty()) return false;
    if (d.State() != StatoDataSet::Inserimento) return true;
    for (int r = 0; r < TMemSchedeAttive.RecordCount(); ++r)
      if (TMemSchedeAttive.ValoreRiga(r, 0).toString().trimmed() == s) return false;
    return true;
  };
  TMemSchedeAttive.AfterPost = [this](DataSet& d) { TMemSchedeAttiveAfterPost(d); };
  TMemSchedeAttive.AfterDelete = TMemSchedeAttive.AfterPost;

  for (const char* n : {"NOME_SCHEDA", "GRUPPO_LISTINO"})
    TABSCONTI.AggiungiCampo(QString::fromLatin1(n), TipoDato::Testo, 50);
  TABSCONTI.AggiungiCampo("SIGLA", TipoDato::Testo, 5);
  TABSCONTI.AggiungiCampo("FAM_SCO", TipoDato::Testo, 20);
  TABSCONTI.AggiungiCampo("DESCR_FAMSCO", TipoDato::Testo, 70);
  TABSCONTI.AggiungiCampo("FAM_STAT", TipoDato::Testo, 20);
  TABSCONTI.AggiungiCampo("DESCR_FAMSTAT", TipoDato::Testo, 70);
  TABSCONTI.AggiungiCampo("ARTICOLO", TipoDato::Testo, 50);
  // BASE and EXTRA have five percentages and a replacement flag each; RIC has the percentages
  // alone.
  for (const char* gruppo : {"BASE", "EXTRA", "RIC"}) {
    for (int i = 1; i <= 5; ++i)
      TABSCONTI.AggiungiCampo(QStringLiteral("%1_%2").arg(gruppo).arg(i), TipoDato::Reale);
    if (QLatin1String(gruppo) != QLatin1String("RIC"))
      TABSCONTI.AggiungiCampo(QStringLiteral("SOST_%1").arg(gruppo), TipoDato::Testo, 1);
  }
  TABSCONTI.AggiungiCampo("NUMERO_PEZZI_BLOCCATO", TipoDato::Intero);
  TABSCONTI.AggiungiCampo("PREZZO_VENDITA_BLOCCATO", TipoDato::Reale);
  TABSCONTI.AggiungiCampo("COSTO_BLOCCATO", TipoDato::Reale);
  TABSCONTI.SetIndexFieldNames(
      QStringLiteral("NOME_SCHEDA;GRUPPO_LISTINO;SIGLA;FAM_SCO;FAM_STAT;ARTICOLO"));
  TABSCONTI.BeforePost = [this](DataSet& d) { return TABSCONTIBeforePost(d); };

  for (const CampoScheda& c : kCampiScheda) {
    if (colonnaCalcolata(QLatin1String(c.nome))) continue;
    // Relies on the order of kCampiScheda. A field added to that array before NPZBLOCCATO also
    // enters TScheda1, and from there the SQL written by CreaSchedaScontiAlVolo, so it must exist
    // in SCHEDESCONTO too.
    if (QLatin1String(c.nome) == QLatin1String("NPZBLOCCATO")) break;  // up to RICACC
    TScheda1.AggiungiCampo(QString::fromLatin1(c.nome), c.tipo, c.dimensione);
  }
  // Exists only in memory: CreaSchedaScontiAlVolo leaves it out of the columns it writes.
  TScheda1.AggiungiCampo("SCONTILIS", TipoDato::Testo, 50);

  TMemMessaggi.AggiungiCampo("ID", TipoDato::Intero);
  TMemMessaggi.AggiungiCampo("TIPOMESS", TipoDato::Intero);
  TMemMessaggi.AggiungiCampo("MESSAGGIO", TipoDato::Testo, 250);
  TMemMessaggi.AggiungiCampo("FACOLTATIVO", TipoDato::Intero);
}

// Puts the first active sheet in place without touching the basket: the handlers are taken off
// during the post and put back afterwards. One saved handler serves both because
// preparaTabelleMemoria gives post and delete the same one, so that method must have run before.
void TDMPexoral::impostaSchedaIniziale() {
  const auto dopo = TMemSchedeAttive.AfterPost;
  TMemSchedeAttive.AfterPost = nullptr;
  TMemSchedeAttive.AfterDelete = nullptr;
  TMemSchedeAttive.Close();
  TMemSchedeAttive.Open();
  TMemSchedeAttive.Append();
  TMemSchedeAttive.SetValue(0, Scheda_Sconto_Attiva);
  TMemSchedeAttive.Post();
  TMemSchedeAttive.AfterPost = dopo;
  TMemSchedeAttive.AfterDelete = dopo;
}

// --- model and application ------------------------------------------------------------------

void TDMPexoral::TMemSchedeAttiveAfterPost(DataSet&) {
  SincronizzaSelezionatiConSchededSconto(TMemSelezionati);
}

void TDMPexoral::TMemSchedeAttiveAfterClose() {
  SincronizzaSelezionatiConSchededSconto(TMemSelezionati);
  if (Finestra.Cancella_Band) Finestra.Cancella_Band();
}

// Closing TMemSchedeAttive directly would not update the basket, since preparaTabelleMemoria
// attaches no close handler to it. This method makes that step explicitly.
void TDMPexoral::ChiudiSchedeAttive() {
  TMemSchedeAttive.Close();
  TMemSchedeAttiveAfterClose();
}

// Works in three steps: collect the active sheets, rebuild the fields of TSel as its own plus one
// set per sheet, then fill the sets and tell the window. With no active sheet only the basket's
// own fields remain and the bands are cleared.
void TDMPexoral::SincronizzaSelezionatiConSchededSconto(MemTable& TSel) {
  if (!TMemSchedeAttive.Active()) TMemSchedeAttive.Open();
  QStringList schede;
  for (int r = 0; r < TMemSchedeAttive.RecordCount(); ++r) {
    const QString s = TMemSchedeAttive.ValoreRiga(r, 0).toString().trimmed();
    if (!s.isEmpty() && !schede.contains(s)) schede << s;
  }
  // All sheet columns are left out here, even those of sheets still active, and added again below.
  // Columns that return under the same name keep their values through ricostruisciCampi.
  QVector<CampoDataSet> campi;
  for (const CampoDataSet& c : TSel.Fields())
    if (CampoSelezionati(c.Nome)) campi << c;
  for (const QString& s : schede) {
    for (const CampoScheda& c : kCampiScheda) {
      CampoDataSet campo;
      // A sheet called BLU gets BLU_ID, BLU_SC1 and so on. The other methods rebuild the same
      // "sheet_FIELD" name to find the column, so the form must change everywhere at once.
      campo.Nome = s + '_' + QLatin1String(c.nome);
      campo.Tipo = c.tipo;
      campo.Dimensione = c.dimensione;
      campo.Decimali = c.tipo == TipoDato::Decimale ? 5 : 0;
      campi << campo;
    }
  }
  ricostruisciCampi(TSel, campi);
  if (schede.isEmpty()) {
    if (Finestra.Cancella_Band) Finestra.Cancella_Band();
    return;
  }
  // Only now do the columns exist. Running this before the rebuild would stop at the first missing
  // one.
  for (const QString& s : schede) ApplicaSchedaSconti(s, TSel, false);
  if (Finestra.DataSource1) Finestra.DataSource1(TSel);
  for (const QString& s : schede) {
    // True from Crea_Band means the band was already there, so its columns are not created twice.
    // Without that callback the sheet counts as new.
    const bool esisteva = Finestra.Crea_Band && Finestra.Crea_Band(s);
    if (!esisteva && Finestra.CreaColonneScheda) Finestra.CreaColonneScheda(s, 0x000080u);
  }
}

// With singolo_record only the current row is filled, otherwise the whole table is walked. A
// closed table is left alone.
void TDMPexoral::ApplicaSchedaSconti(const QString& nome_scheda, MemTable& T, bool singolo_record) {
  if (!T.Active()) return;
  const QString prefisso = nome_scheda + '_';
  // Reads the current row of T at each call, so the table must already be on the row to be filled.
  auto regolaPer = [&]() {
    return SchedaSconti_Da_Applicare(nome_scheda, T.Value("LISTINO_PROVENIENZA").toString(),
                                     T.Value("SIGLA").toString(), T.Value("COD_FAMSCO").toString(),
                                     T.Value("COD_FAMSTAT").toString(),
                                     T.Value("SIGLACODICE").toString());
  };
  // The rule's row, when exactly one comes back.
  auto leggiRegola = [this](qint64 id, QSqlRecord& regola) {
    QSqlQuery q(connessione_);
    if (!ApriControllato(q, QStringLiteral("Select * from SCHEDESCONTO where ID=?"), {id}) ||
        !q.next())
      return false;
    regola = q.record();
    // The values are taken before the next() below moves the cursor off the row.
    for (int i = 0; i < regola.count(); ++i) regola.setValue(i, q.value(i));
    return !q.next();
  };
  auto copia = [&](const QSqlRecord& regola, bool saltaMancanti) {
    for (int i = 0; i < regola.count(); ++i) {
      const QString c = regola.fieldName(i);
      // The rule's ID is written separately by applicaRiga, once the other columns have been
      // copied; IDSCHEDA is not copied, since the sheet is already in the column's prefix.
      if (c == QLatin1String("ID") || c == QLatin1String("IDSCHEDA")) continue;
      const int f = T.FindField(prefisso + c);
      if (f < 0) {
        if (saltaMancanti) continue;
        return false;
      }
      T.SetValue(f, regola.value(i));
    }
    return true;
  };

  // The sheet's columns of the current row: its rule's values, or zeros without a rule. False
  // when the table lacks the sheet's columns (the row is then left being edited).
  auto applicaRiga = [&]() {
    const qint64 id = regolaPer();
    if (id < 0) {
      for (const CampoScheda& c : kCampiScheda) {
        const QString nome = QString::fromLatin1(c.nome);
        if (nome == QLatin1String("ID") || nome == QLatin1String("IDSCHEDA") || colonnaCalcolata(nome))
          continue;
        const int f = T.FindField(prefisso + nome);
        if (f < 0) return false;
        const TipoDato tipo = T.Field(f).Tipo;
        if (tipo == TipoDato::Testo)
          T.SetValue(f, QString());
        else if (tipo == TipoDato::Reale || tipo == TipoDato::Decimale)
          T.SetValue(f, 0.0);
      }
      // 0 in the ID column marks a row that no rule of the sheet fits.
      return T.SetValue(prefisso + "ID", 0);
    }
    QSqlRecord regola;
    if (!leggiRegola(id, regola)) return true;  // a rule gone leaves the row as it was
    return copia(regola, false) && T.SetValue(prefisso + "ID", id);
  };

  if (singolo_record) {
    // The row being posted is left to its caller's post.
    const bool inModifica =
        T.State() == StatoDataSet::Modifica || T.State() == StatoDataSet::Inserimento;
    // A row already being edited or inserted is changed in place; only an edit opened here is
    // posted or cancelled here.
    if (!inModifica && !T.Edit()) return;
    if (!applicaRiga()) {
      if (!inModifica) T.Cancel();
      return;
    }
    if (!inModifica) T.Post();
    return;
  }

  if (T.State() == StatoDataSet::Consultazione && T.IsEmpty()) return;
  // The pass moves through all rows, so the position is saved and the controls are switched off
  // meanwhile. Both are restored at the end.
  const DataSet::Bookmark segno = T.GetBookmark();
  T.DisableControls();
  for (int r = 0; r < T.RecordCount(); ++r) {
    if (!T.MoveTo(r)) break;
    T.Edit();
    if (!applicaRiga()) {
      // A table without the sheet's columns: the pass stops there.
      T.Cancel();
      // Leaves the loop rather than the method, so that the bookmark and the controls are still
      // restored.
      break;
    }
    T.Post();
  }
  T.GotoBookmark(segno);
  T.EnableControls();
}

// Tells whether T has exactly the columns the active sheets call for, so a rebuild can be avoided.
// A closed list of active sheets gives false.
bool TDMPexoral::ColonneSchedeAllineate(const MemTable& T) {
  if (!TMemSchedeAttive.Active()) return false;
  QStringList schede;
  for (int r = 0; r < TMemSchedeAttive.RecordCount(); ++r) {
    const QString s = TMemSchedeAttive.ValoreRiga(r, 0).toString().trimmed();
    if (!s.isEmpty() && !schede.contains(s)) schede << s;
  }
  int proprie = 0;
  for (const CampoDataSet& c : T.Fields())
    if (CampoSelezionati(c.Nome)) ++proprie;
  // The template has 33 fields, so two active sheets call for 66 columns beyond the table's own.
  // The count reveals columns left from a sheet no longer active; the name check below reveals
  // those missing.
  const qsizetype attese = proprie + schede.size() * qsizetype(std::size(kCampiScheda));
  if (T.FieldCount() != attese) return false;
  for (const QString& s : schede)
    for (const CampoScheda& c : kCampiScheda)
      if (T.FindField(s + '_' + QLatin1String(c.nome)) < 0) return false;
  return true;
}

// A column goes only if it has the sheet's prefix and the rest is a template field. Removing sheet
// A therefore leaves A_B_SC1 of a sheet A_B in place, because "B_SC1" is no template field. Rows
// are kept, and the table is rebuilt only when something was really removed.
void TDMPexoral::RimuoviCampiScheda(const QString& nome_scheda, MemTable& T) {
  QVector<CampoDataSet> campi;
  for (const CampoDataSet& c : T.Fields())
    if (!CampiScheda().contains(c.Nome.mid(nome_scheda.size() + 1)) ||
        !c.Nome.startsWith(nome_scheda + '_'))
      campi << c;
  if (campi.size() != T.FieldCount()) ricostruisciCampi(T, campi);
}

// Judges by the presence of the column alone: true says the sheet has columns in the basket, not
// that a rule fits any row.
bool TDMPexoral::SchedaScontiApplicata(const QString& nome_scheda) {
  return TMemSelezionati.HasField(nome_scheda + QStringLiteral("_LISTINO"));
}

// --- maintenance ----------------------------------------------------------------------------

bool TDMPexoral::TABSCONTIBeforePost(DataSet& T) {
  // This handler completes the row and doesn't refuse it: every path returns true. Empty
  // percentages and prices become 0, and the locked number of pieces is at least 1.
  for (const char* gruppo : {"BASE", "EXTRA", "RIC"})
    for (int i = 1; i <= 5; ++i) {
      const QString c = QStringLiteral("%1_%2").arg(gruppo).arg(i);
      if (T.IsNull(c)) T.SetValue(c, 0.0);
    }
  if (T.IsNull("NUMERO_PEZZI_BLOCCATO") || T.Value("NUMERO_PEZZI_BLOCCATO").toInt() < 1)
    T.SetValue("NUMERO_PEZZI_BLOCCATO", 1);
  for (const char* c : {"PREZZO_VENDITA_BLOCCATO", "COSTO_BLOCCATO"})
    if (T.IsNull(QLatin1String(c))) T.SetValue(QLatin1String(c), 0.0);
  // The group names a table: only a valid one is looked at.
  const QString gruppo = listino::NormalizzaGruppo(T.Value("GRUPPO_LISTINO").toString());
  const QString sigla = T.Value("SIGLA").toString();
  if (gruppo.isEmpty() || sigla.isEmpty()) return true;
  const QString tabella = GetNomeTabella(listino::PrefissoGruppo(gruppo), sigla);
  if (tabella.isEmpty()) return true;
  // A family code without its description takes the one of the list.
  auto descrizione = [&](const char* campoCodice, const char* campoDescr, const char* codiceLis,
                         const char* descrLis) {
    const QString codice = T.Value(QLatin1String(campoCodice)).toString();
    // A description already present is kept, and without a code there is nothing to look up.
    if (codice.isEmpty() || !T.Value(QLatin1String(campoDescr)).toString().isEmpty()) return;
    QSqlQuery q(connessione_);
    if (!ApriControllato(q,
                         QStringLiteral("Select distinct %1, SIGLA, %2 from %3 where SIGLA=? and "
                                        "%2=? and %1<>'' and (%1 is not null)")
                             .arg(QLatin1String(descrLis), QLatin1String(codiceLis), tabella),
                         {sigla, codice}) ||
        !q.next())
      return;
    // Compared again in code because SQL equality can overlook trailing blanks; the description is
    // taken only when both values are identical.
    if (q.value(1).toString() == sigla && q.value(2).toString() == codice)
      T.SetValue(QLatin1String(campoDescr), q.value(0));
  };
  descrizione("FAM_SCO", "DESCR_FAMSCO", "COD_FAMSCO", "FAMSCO");
  descrizione("FAM_STAT", "DESCR_FAMSTAT", "COD_FAMSTAT", "FAMSTAT");
  return true;
}

// Asks for a sheet name and a list, reads every SIGLA and family combination of that list together
// with the rules the sheet already has, and exports the result as a spreadsheet to fill in.
// ImportaSchedaScontiDaXLS reads the same column names back. An empty or cancelled answer ends it
// without a message.
void TDMPexoral::CreaSchedaSconti() {
  QVariant nome;
  {
    DomandaValore d;
    d.contenuto = QStringLiteral("Richiesta codice/denominazione scheda");
    d.istruzione = QStringLiteral("Codice/Denominazione scheda:");
    d.tipo = DomandaValore::Testo;
    if (!interazione().ChiediValore(d, nome) || nome.toString().trimmed().isEmpty()) return;
  }
  QVariant gruppo;
  {
    DomandaValore d;
    d.contenuto = QStringLiteral("Scelta listino");
    d.istruzione = QStringLiteral("Seleziona un listino (gruppo):");
    d.tipo = DomandaValore::Scelta;
    d.iniziale = ListiniPresenti;
    if (!interazione().ChiediValore(d, gruppo) || gruppo.toString().isEmpty()) return;
  }
  const QString scheda = nome.toString().trimmed().toUpper();
  const QString lista = gruppo.toString().trimmed().toUpper();
  QString errore;
  if (listino::NormalizzaGruppo(lista, &errore).isEmpty()) {
    avvisa(errore);
    return;
  }
  const QString prefisso = listino::PrefissoGruppo(lista);
  QStringList parti;
  OpzioniCopia opzioni;
  opzioni.svuota = true;
  opzioni.vaiPrimo = true;
  // The sheet and the group of every part, bound.
  auto coppia = [&opzioni, &scheda, &lista]() {
    // The position the pair is about to take also gives its names: the first call returns :P0 and
    // :P1, the second :P2 and :P3. Each select thus has its own parameters, and their numbers
    // follow the order of the list.
    const qsizetype k = opzioni.parametri.size();
    opzioni.parametri << scheda << lista;
    return std::pair{QStringLiteral(":P%1").arg(k), QStringLiteral(":P%1").arg(k + 1)};
  };
  for (const QString& l : Lettere) {
    const QString t = prefisso + '_' + l;
    auto [s1, g1] = coppia();
    auto [s2, g2] = coppia();
    auto [s3, g3] = coppia();
    // Three levels of detail per partition: the SIGLA alone, the SIGLA with its discount family,
    // and both with the statistical family. The levels left out are empty texts, so that they
    // equal the empty keys of SCHEDESCONTO in the join.
    parti << QStringLiteral(
                 "select cast(%2 as varchar(50)) as NOME_SCHEDA, cast(%3 as varchar(50)) as "
                 "GRUPPO_LISTINO, SIGLA, cast('' as varchar(18)) as FAM_SCO, cast('' as "
                 "varchar(70)) as DESCR_FAMSCO, cast('' as varchar(18)) as FAM_STAT, cast('' as "
                 "varchar(70)) as DESCR_FAMSTAT from %1")
                 .arg(t, s1, g1)
          << QStringLiteral("select cast(%2 as varchar(50)), cast(%3 as varchar(50)), SIGLA, "
                            "COD_FAMSCO, FAMSCO, '', '' from %1 where COD_FAMSCO<>''")
                 .arg(t, s2, g2)
          << QStringLiteral("select cast(%2 as varchar(50)), cast(%3 as varchar(50)), SIGLA, "
                            "COD_FAMSCO, FAMSCO, COD_FAMSTAT, FAMSTAT from %1 where COD_FAMSCO<>'' "
                            "and COD_FAMSTAT<>''")
                 .arg(t, s3, g3);
  }
  // The left join keeps combinations that have no rule yet. ARTICOLO is not part of the join, so a
  // family with several article rules gives one line for each.
  const QString sql =
      QStringLiteral(
          "select M.NOME_SCHEDA, M.GRUPPO_LISTINO, M.SIGLA, M.FAM_SCO, M.DESCR_FAMSCO, "
          "M.FAM_STAT, M.DESCR_FAMSTAT, S.ARTICOLO, S.SC1 as BASE_1, S.SC2 as BASE_2, S.SC3 as "
          "BASE_3, S.SC4 as BASE_4, S.SC5 as BASE_5, S.SUBSTBASE as SOST_BASE, S.SCE1 as "
          "EXTRA_1, S.SCE2 as EXTRA_2, S.SCE3 as EXTRA_3, S.SCE4 as EXTRA_4, S.SCE5 as EXTRA_5, "
          "S.SUBSTEXTRA as SOST_EXTRA, S.RIC1 as RIC_1, S.RIC2 as RIC_2, S.RIC3 as RIC_3, S.RIC4 "
          "as RIC_4, S.RIC5 as RIC_5, S.NPZBLOCCATO as NUMERO_PEZZI_BLOCCATO, S.PRZBLOCCATO as "
          "PREZZO_VENDITA_BLOCCATO, S.COSTOBLOCCATO as COSTO_BLOCCATO from (select distinct * "
          "from (%1)) M left join SCHEDESCONTO S on S.IDSCHEDA = M.NOME_SCHEDA and S.LISTINO = "
          "M.GRUPPO_LISTINO and S.SIGLA = M.SIGLA and S.FAMSCO = M.FAM_SCO and S.FAMSTAT = "
          "M.FAM_STAT")
          .arg(parti.join(QStringLiteral(" union ")));
  if (!QueryToMemTable(sql, connessione_, TABSCONTI, opzioni, &interazione())) {
    avvisa(QStringLiteral("Lettura della scheda non riuscita."));
    return;
  }
  QString cartella = CartellaExport;
  MemTableToXLS(TABSCONTI, cartella, false, QString(), &interazione());
}

// Returns the sheet name of the first row sent, or an empty text when the file can't be read, a
// key column is missing, nothing was worth importing or the database refused. The import is one
// transaction, so a refused row undoes the others too.
QString TDMPexoral::ImportaSchedaScontiDaXLS(const QString& nf) {
  CartellaExcel excel;
  if (!ApriFileExcel(nf, excel, 1)) return {};
  const FoglioExcel& foglio = *excel.foglioAttivo();
  auto colonna = [&excel](const char* nome) {
    return TrovaColonnaExcel(excel, QString::fromLatin1(nome));
  };
  const int cScheda = colonna("NOME_SCHEDA"), cGruppo = colonna("GRUPPO_LISTINO"),
            cSigla = colonna("SIGLA"), cSco = colonna("FAM_SCO"), cStat = colonna("FAM_STAT"),
            cArticolo = colonna("ARTICOLO");
  // Only the six key columns are required; the others are handled one by one when absent.
  if (cScheda < 0 || cGruppo < 0 || cSigla < 0 || cSco < 0 || cStat < 0 || cArticolo < 0) return {};
  struct Percentuale {
    QString colonnaDb;
    int cella;
  };
  QList<Percentuale> percentuali;
  QStringList colonne{"IDSCHEDA", "LISTINO", "SIGLA", "FAMSCO", "FAMSTAT", "ARTICOLO"};
  auto gruppo = [&](const char* db, const char* xls) {
    for (int i = 1; i <= 5; ++i) {
      const int c = TrovaColonnaExcel(excel, QStringLiteral("%1_%2").arg(xls).arg(i));
      // A percentage column missing from the file is also left out of the SQL, so an existing rule
      // keeps its value there. BASE_1 feeds SC1, EXTRA_1 feeds SCE1, RIC_1 feeds RIC1.
      if (c < 0) continue;
      percentuali << Percentuale{QStringLiteral("%1%2").arg(db).arg(i), c};
    }
  };
  gruppo("SC", "BASE");
  gruppo("SCE", "EXTRA");
  gruppo("RIC", "RIC");
  for (const Percentuale& p : percentuali) colonne << p.colonnaDb;
  // The values of each row are appended below in this same order: six keys, the percentages found,
  // two flags, pieces, price and cost. With all percentages present that makes 26.
  colonne << "SUBSTBASE" << "SUBSTEXTRA" << "NPZBLOCCATO" << "PRZBLOCCATO" << "COSTOBLOCCATO";
  const int cSostBase = colonna("SOST_BASE"), cSostExtra = colonna("SOST_EXTRA"),
            cPezzi = colonna("NUMERO_PEZZI_BLOCCATO"), cPrezzo = colonna("PREZZO_VENDITA_BLOCCATO"),
            cCosto = colonna("COSTO_BLOCCATO");
  QStringList segni;
  for (int i = 0; i < colonne.size(); ++i) segni << QStringLiteral("?");
  // The six key columns decide between update and insert, so importing the same file again
  // overwrites its rules instead of doubling them.
  const QString sql = QStringLiteral("Update or insert into SCHEDESCONTO (%1) values (%2) matching "
                                     "(IDSCHEDA, LISTINO, SIGLA, FAMSCO, FAMSTAT, ARTICOLO)")
                          .arg(colonne.join(QStringLiteral(", ")), segni.join(QStringLiteral(", ")));

  QSqlDatabase db = connessione_;
  TransazioneFb transazione(db);
  if (!transazione.aperta()) {
    avvisa(transazione.errore());
    return {};
  }
  Lotti lotti(db, 250, LottoEseguito);
  QString primo;
  bool ok = lotti.prepara(sql);
  RichiestaAvanzamento richiesta;
  richiesta.titolo = QStringLiteral("Importazione...");
  // Row 1 holds the headings, so 101 rows mean 100 steps; a file with headings alone still gets a
  // maximum of 1.
  richiesta.massimo = std::max(1, foglio.ultimaRiga() - 1);
  richiesta.annullabile = true;
  const std::unique_ptr<Avanzamento> gauge = interazione().ApriAvanzamento(richiesta);
  for (int r = 2; ok && r <= foglio.ultimaRiga(); ++r) {
    if (gauge) {
      // Stopping ends the reading, not the import: the rows gathered so far are still sent and
      // confirmed below.
      if (gauge->Annullato()) break;
      gauge->Avanza();
    }
    const QString scheda = testoCella(foglio.cella(r, cScheda));
    const QString lista = testoCella(foglio.cella(r, cGruppo));
    if (scheda.isEmpty() || lista.isEmpty()) continue;
    const QString articolo = testoCella(foglio.cella(r, cArticolo));
    QVariantList riga{scheda, lista, testoCella(foglio.cella(r, cSigla)),
                      testoCella(foglio.cella(r, cSco)), testoCella(foglio.cella(r, cStat)),
                      articolo};
    // The model lists every family, most of which may stay blank. This flag marks the rows that
    // carry a discount, a markup, a replacement or a locked price, and only those are imported.
    bool diceQualcosa = false;
    for (const Percentuale& p : percentuali) {
      const std::optional<double> v = numeroCella(foglio.cella(r, p.cella));
      riga << (v ? QVariant(*v) : QVariant());
      diceQualcosa = diceQualcosa || (v && *v != 0);
    }
    auto flag = [&](int c) {
      return c >= 0 && testoCella(foglio.cella(r, c)).toUpper() == QLatin1String("S")
                 ? QStringLiteral("S")
                 : QStringLiteral("N");
    };
    const QString sostBase = flag(cSostBase), sostExtra = flag(cSostExtra);
    // A missing column counts as 1 piece, an empty cell as 0.
    const std::optional<double> pezzi = cPezzi < 0 ? 1.0 : numeroCella(foglio.cella(r, cPezzi));
    const std::optional<double> prezzo = cPrezzo < 0 ? 0.0 : numeroCella(foglio.cella(r, cPrezzo));
    const std::optional<double> costo = cCosto < 0 ? 0.0 : numeroCella(foglio.cella(r, cCosto));
    // A locked price or cost counts only together with an article and at least some pieces. On a
    // family row with no percentages, a price of 12.5 alone doesn't get the row imported.
    diceQualcosa = diceQualcosa || sostBase == QLatin1String("S") ||
                   sostExtra == QLatin1String("S") ||
                   (!articolo.isEmpty() && pezzi.value_or(0) > 0 &&
                    (prezzo.value_or(0) > 0 || costo.value_or(0) > 0));
    // A row set entirely to zero is skipped as well, so it doesn't reset a rule already stored.
    if (!diceQualcosa) continue;
    riga << sostBase << sostExtra
         << (pezzi ? QVariant(static_cast<int>(*pezzi)) : QVariant())
         << (prezzo ? QVariant(*prezzo) : QVariant()) << (costo ? QVariant(*costo) : QVariant());
    if (primo.isEmpty()) primo = scheda;
    ok = lotti.aggiungi(riga);
  }
  ok = ok && lotti.concludi();
  if (gauge) gauge->Chiudi();
  if (!ok) {
    transazione.annulla();
    avvisa(QStringLiteral("Importazione della scheda sconti non riuscita.\r") + lotti.errore());
    return {};
  }
  if (QString motivo; !transazione.conferma(&motivo)) {
    avvisa(motivo);
    return {};
  }
  // On Firebird 3 a sequence restarted at n gives n + 1 next: the next rule takes the highest
  // ID plus one. Only ever raised: lowering it would hand out keys already given, and an empty
  // table leaves it as it is.
  QVariant massimo, attuale;
  // Runs after the rules are confirmed and its outcome is not checked: a failure here leaves the
  // import and the returned name as they are.
  if (PrimoValore(connessione_, QStringLiteral("Select max(ID) from SCHEDESCONTO"), {}, &massimo) &&
      PrimoValore(connessione_, QStringLiteral("Select gen_id(GEN_SCHEDESCONTO_ID, 0) from RDB$DATABASE"),
                  {}, &attuale) &&
      !massimo.isNull() && massimo.toLongLong() > attuale.toLongLong())
    EseguiControllato(connessione_, QStringLiteral("ALTER SEQUENCE GEN_SCHEDESCONTO_ID RESTART WITH %1")
                                        .arg(massimo.toLongLong()));
  return primo;
}

// ele holds the new sheet's name followed by triples of group, article code and source sheet,
// separated by semicolons: "NEW;G1;C1;S1;G1;C2;S2". Each article's discounts are gathered into
// rules in TScheda1, then written to SCHEDESCONTO. Returns -1 for empty text, 1 when the rules are
// confirmed, and 0 when an error or the window drops them.
int TDMPexoral::CreaSchedaScontiAlVolo(const QString& ele) {
  if (ele.trimmed().isEmpty()) return -1;
  QStringList voci = ele.split(';');
  for (QString& v : voci) v = v.trimmed();
  const QString nuova = voci.takeFirst();
  TScheda1.Close();
  TScheda1.Open();
  QHash<QString, QString> scontiListino;
  // An incomplete triple at the end is ignored: with 7 entries after the name only the first 6 are
  // used.
  for (int i = 0; i + 2 < voci.size(); i += 3) {
    const QString gruppo = voci[i], codice = voci[i + 1], scheda = voci[i + 2];
    const QString prefisso = listino::PrefissoGruppo(listino::NormalizzaGruppo(gruppo));
    const QString tabella = prefisso.isEmpty() ? QString() : GetNomeTabella(prefisso, codice);
    if (tabella.isEmpty()) continue;
    QSqlQuery q(connessione_);
    // A read that fails leaves the article out.
    if (!ApriControllato(q, QStringLiteral("Select * from %1 where SIGLACODICE=?").arg(tabella),
                         {codice}) ||
        !q.next())
      continue;
    QSqlRecord riga = q.record();
    for (int c = 0; c < riga.count(); ++c) riga.setValue(c, q.value(c));
    // These members are the hidden arguments of QExportCalcFields. They are cleared right after
    // the call so that a later export doesn't apply this sheet by mistake.
    EsportaInBaseAScheda = scheda;
    EsportaInBaseAListino = gruppo;
    const CampiExport e = QExportCalcFields(riga);
    EsportaInBaseAScheda.clear();
    EsportaInBaseAListino.clear();
    auto unDecimale = [](double v) {
      RoundMioListini(v, 1, QStringLiteral("v"));
      return formatoNumero(v, 2, true);
    };
    const QString scontiLis =
        '(' + unDecimale(e.S_BASELISACC) + '+' + unDecimale(e.S_EXTRALISACC) + ')';
    const QString sigla = riga.value("SIGLA").toString(), famsco = riga.value("COD_FAMSCO").toString(),
                  famstat = riga.value("COD_FAMSTAT").toString();
    QString articolo;
    // The first article of a family makes a rule for the whole family, with ARTICOLO empty. A
    // later one with the same discounts needs nothing more; one that differs gets a rule of its
    // own, which SchedaSconti_Da_Applicare ranks above the family's.
    if (TScheda1.Locate(QStringLiteral("IDSCHEDA;LISTINO;SIGLA;FAMSCO;FAMSTAT"),
                        QVariantList{nuova, gruppo, sigla, famsco, famstat})) {
      const bool uguale = TScheda1.Value("SCACC").toDouble() == e.S_BASEACC &&
                          TScheda1.Value("SCEACC").toDouble() == e.S_EXTRAACC &&
                          TScheda1.Value("RICACC").toDouble() == e.RIC_ACC &&
                          TScheda1.Value("SUBSTBASE").toString() == e.SUBST_BASE &&
                          TScheda1.Value("SUBSTEXTRA").toString() == e.SUBST_EXTRA &&
                          TScheda1.Value("SCONTILIS").toString() == scontiLis;
      if (uguale) continue;
      articolo = riga.value("SIGLACODICE").toString();
    }
    TScheda1.Append();
    TScheda1.SetValue("IDSCHEDA", nuova);
    TScheda1.SetValue("LISTINO", gruppo);
    TScheda1.SetValue("SIGLA", sigla);
    TScheda1.SetValue("FAMSCO", famsco);
    TScheda1.SetValue("FAMSTAT", famstat);
    TScheda1.SetValue("ARTICOLO", articolo);
    for (int k = 0; k < 5; ++k) {
      TScheda1.SetValue(QStringLiteral("SC%1").arg(k + 1), e.S_SC[k]);
      TScheda1.SetValue(QStringLiteral("SCE%1").arg(k + 1), e.S_SCE[k]);
      TScheda1.SetValue(QStringLiteral("RIC%1").arg(k + 1), e.RIC[k]);
    }
    TScheda1.SetValue("SCACC", e.S_BASEACC);
    TScheda1.SetValue("SUBSTBASE", e.SUBST_BASE);
    TScheda1.SetValue("SCEACC", e.S_EXTRAACC);
    TScheda1.SetValue("SUBSTEXTRA", e.SUBST_EXTRA);
    TScheda1.SetValue("RICACC", e.RIC_ACC);
    TScheda1.SetValue("SCONTILIS", scontiLis);
    TScheda1.Post();
    const QString chiave = sigla.trimmed() + famsco.trimmed() + famstat.trimmed() + articolo.trimmed();
    // The first text for a key is kept. The map goes to the sheet window, since the list discounts
    // are not stored in SCHEDESCONTO.
    if (!scontiListino.contains(chiave)) scontiListino.insert(chiave, scontiLis);
  }

  // The rules go into the table in a transaction the sheet window keeps or drops.
  QSqlDatabase db = connessione_;
  TransazioneFb transazione(db);
  if (!transazione.aperta()) {
    avvisa(transazione.errore());
    return 0;
  }
  QStringList colonne;
  for (int i = 0; i < TScheda1.FieldCount(); ++i)
    if (TScheda1.Field(i).Nome != QLatin1String("ID") && TScheda1.Field(i).Nome != QLatin1String("SCONTILIS"))
      colonne << TScheda1.Field(i).Nome;
  bool ok = true;
  QString errore;
  for (int r = 0; ok && r < TScheda1.RecordCount(); ++r) {
    auto valore = [&](const QString& c) { return TScheda1.ValoreRiga(r, TScheda1.FindField(c)); };
    QStringList chiave;
    QVariantList valoriChiave;
    for (const char* c : {"IDSCHEDA", "LISTINO", "SIGLA", "FAMSCO", "FAMSTAT", "ARTICOLO"}) {
      const QString v = valore(QLatin1String(c)).toString();
      // An empty key matches an empty or null column.
      chiave << QStringLiteral("coalesce(%1, '')=?").arg(QLatin1String(c));
      valoriChiave << v;
    }
    QVariant id;
    if (!PrimoValore(db, QStringLiteral("Select ID from SCHEDESCONTO where ") + chiave.join(" and "),
                     valoriChiave, &id, &errore)) {
      ok = false;
      break;
    }
    QVariantList valori;
    for (const QString& c : colonne) valori << valore(c);
    // An existing rule with the same six keys is updated in place and keeps its ID; otherwise a
    // new ID is drawn from the sequence.
    if (id.isValid()) {
      QStringList assegna;
      for (const QString& c : colonne) assegna << c + QStringLiteral("=?");
      // Goes last because the ID placeholder stands in the where clause, after the assigned
      // columns.
      valori << id;
      ok = EseguiControllato(db, QStringLiteral("Update SCHEDESCONTO set %1 where ID=?").arg(assegna.join(", ")),
                             valori, &errore);
    } else {
      QVariant nuovoId;
      if (!PrimoValore(db, QStringLiteral("Select gen_id(GEN_SCHEDESCONTO_ID, 1) from RDB$DATABASE"),
                       {}, &nuovoId) ||
          !nuovoId.isValid())
        nuovoId = 1;
      QStringList segni;
      // One placeholder more than the columns, for the ID put in front of the values.
      for (int i = 0; i <= colonne.size(); ++i) segni << QStringLiteral("?");
      valori.prepend(nuovoId);
      ok = EseguiControllato(db,
                             QStringLiteral("Insert into SCHEDESCONTO (ID, %1) values (%2)")
                                 .arg(colonne.join(", "), segni.join(", ")),
                             valori, &errore);
    }
  }
  if (!ok) {
    transazione.annulla();
    avvisa(errore);
    return 0;
  }
  // The window is shown the rules while they are still unconfirmed. If it returns false the method
  // leaves without confirming them; when no window is attached they are kept.
  const bool tieni = !Finestra.SchedeSconto || Finestra.SchedeSconto(nuova, TScheda1, scontiListino);
  if (!tieni) return 0;
  if (!transazione.conferma(&errore)) {
    avvisa(errore);
    return 0;
  }
  return 1;
}

// Each rule becomes 26 fields, every one closed by ";" and the rule by "|", with percentages in
// hundredths: a 12.5 is written "1250;". The ID and the locked pieces, price and cost are not part
// of the text. A failed read and a sheet without rules both give an empty text.
QString TDMPexoral::EsportaSchedaSconti(const QString& scheda) {
  QSqlQuery q(connessione_);
  if (!ApriControllato(q, QStringLiteral("Select * from SCHEDESCONTO where IDSCHEDA=? order by ID"),
                       {scheda}))
    return {};
  // The driver reads the catalogue for every record() (and every value by name): the
  // positions are taken once.
  const QSqlRecord campi = q.record();
  int posizioni[26];
  // Taken by name because "Select *" follows the table's own column order, not that of the text.
  for (int i = 0; i < 26; ++i) posizioni[i] = campi.indexOf(QString::fromLatin1(kCampiTesto[i]));
  QString testo;
  while (q.next()) {
    for (int i = 0; i < 26; ++i) {
      const QVariant v = q.value(posizioni[i]);
      testo += (kLarghezzeTesto[i] > 0 ? v.toString().trimmed() : centesimi(v.toDouble())) + ';';
    }
    testo += '|';
  }
  return testo;
}

// Reads the text written by EsportaSchedaSconti and answers "OK" or "NO". Rules with the same six
// keys are overwritten, and one refused row keeps all of them out.
QString TDMPexoral::InserisciSchedaSconti(const QString& scheda) {
  if (scheda.trimmed().isEmpty()) return QStringLiteral("NO");
  QStringList parametri;
  // 26 parameters, :f2 to :f27, one for each field of kCampiTesto. Lotti binds them by position,
  // so the first field goes to :f2.
  for (int n = 2; n <= 27; ++n) parametri << QStringLiteral(":f%1").arg(n);
  const QString sql =
      QStringLiteral(
          "update or insert into SCHEDESCONTO (IDSCHEDA,LISTINO,SIGLA,FAMSCO,FAMSTAT,ARTICOLO, "
          "SC1,SC2,SC3,SC4,SC5,SCACC, SUBSTBASE,  SCE1,SCE2,SCE3,SCE4,SCE5,SCEACC,SUBSTEXTRA,  "
          "RIC1,RIC2,RIC3,RIC4,RIC5,RICACC) values (%1) matching "
          "(IDSCHEDA,LISTINO,SIGLA,FAMSCO,FAMSTAT,ARTICOLO)")
          .arg(parametri.join(QStringLiteral(", ")));
  QSqlDatabase db = connessione_;
  TransazioneFb transazione(db);
  if (!transazione.aperta()) return QStringLiteral("NO");
  Lotti lotti(db, 1000, LottoEseguito);
  bool ok = lotti.prepara(sql);
  for (const QString& regola : scheda.split('|')) {
    if (!ok) break;
    // The text ends with "|", so the split leaves an empty last piece that is no rule.
    if (regola.trimmed().isEmpty()) continue;
    const QStringList campi = regola.split(';');
    QVariantList riga;
    for (int i = 0; i < 26; ++i) {
      if (i >= campi.size()) {
        riga << QVariant();  // a missing field leaves its parameter unset
        continue;
      }
      const QString c = campi[i].trimmed();
      if (kLarghezzeTesto[i] > 0) {
        // Cut to the field's width, so that a longer text doesn't make the database refuse the
        // batch.
        riga << c.left(kLarghezzeTesto[i]);
      } else {
        bool intero = false;
        const qint64 v = c.toLongLong(&intero);
        // "1250" becomes 12.5 again; a text that is not a whole number counts as 0.
        riga << (intero ? double(v) / 100 : 0.0);
      }
    }
    ok = lotti.aggiungi(riga);
  }
  ok = ok && lotti.concludi();
  // The confirmation is tried only if every batch went through.
  return ok && transazione.conferma() ? QStringLiteral("OK") : QStringLiteral("NO");
}

// Acts on the table only: a sheet that is active stays in TMemSchedeAttive, and its basket columns
// remain until the next synchronisation.
bool TDMPexoral::EliminaSchedaSconti(const QString& scheda) {
  return EseguiControllato(connessione_, QStringLiteral("Delete from SCHEDESCONTO where IDSCHEDA=?"),
                           {scheda});
}

}  // namespace orv
