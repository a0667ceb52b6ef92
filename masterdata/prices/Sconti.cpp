/*
 * Edits the discount rows of SCONTI in a memory table and shows them as a matrix of customer
 * category by item family. Carica fills the table through the two filters, the edits, ticks and
 * deletion marks stay in memory, and Salva writes them together and loads again. Modificato
 * records that posted changes await saving; the frame's own changes run under Tag 1 so that
 * BeforePost doesn't set it, and methods that change data that way set it themselves. PivotSconti
 * builds its matrix from the same table each time Aggiorna is called.
 */
#include "masterdata/prices/Sconti.h"

#include <QSqlQuery>

#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/Query.h"
#include "masterdata/items/Comuni.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

const char kDomandaRicarica[] =
    "Ci sono operazioni non confermate.\rIl refresh della tabella sconti implica l'eventuale "
    "perdita di record non salvati.\rSi desidera salvare inserimenti/modifiche pendenti?";

// The order is a contract: Carica reads the first seven from the database by position and appends
// the last three itself, so it must match the order in which PreparaTabelle adds the fields. The
// list also limits the names that ImpostaCampi and SelezionaRigaXCampo accept.
const QStringList kCampiSconti = {"PROGRESSIVO", "CATMERC_CLI", "FAMSCO_ART", "TIPODOC_FLAG",
                                  "SC1", "SC2", "SC3", "SELEZIONATO", "CANCELLATO", "IDGLOBALE"};

// Changes made by the frame itself (loading, ticks) are not the user's.
class TagFrame {
 public:
  // The former Tag comes back on every way out, early returns included, and is not simply reset to
  // 0, so guards may be nested.
  explicit TagFrame(MemTable& t) : t_(t), prima_(t.Tag) { t_.Tag = 1; }
  ~TagFrame() { t_.Tag = prima_; }

 private:
  MemTable& t_;
  int prima_;
};

}  // namespace

Sconti::Sconti(TDM_RK& dm)
    : dm_(dm), righe_(std::make_unique<MemTable>()), tipi_(std::make_unique<MemTable>()) {
  PreparaTabelle();
}

void Sconti::PreparaTabelle() {
  MemTable& t = *righe_;
  t.AggiungiCampo("PROGRESSIVO", TipoDato::Intero64);
  t.AggiungiCampo("CATMERC_CLI", TipoDato::Testo, 50);
  t.AggiungiCampo("FAMSCO_ART", TipoDato::Testo, 100);
  t.AggiungiCampo("TIPODOC_FLAG", TipoDato::Testo, 3);
  for (const char* c : {"SC1", "SC2", "SC3"}) t.AggiungiCampo(QLatin1String(c), TipoDato::Decimale, 15, 2);
  t.AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
  t.AggiungiCampo("CANCELLATO", TipoDato::Testo, 1);
  t.AggiungiCampo("IDGLOBALE", TipoDato::Intero);
  t.AggiungiCampo("_LOOK_TIPODOC", TipoDato::Testo, 25, 0, true);
  tipi_->AggiungiCampo("TIPO", TipoDato::Testo, 3);
  tipi_->AggiungiCampo("DESCTIPO", TipoDato::Testo, 25);

  // Finds the description of the document type by scanning the small type table, where column 0 is
  // the code and column 1 the text. A code not listed there gives an empty description.
  t.OnCalcFields = [this](DataSet& d) {
    const QString tipo = d.Value("TIPODOC_FLAG").toString();
    QString descrizione;
    for (int r = 0; r < tipi_->RecordCount(); ++r)
      if (tipi_->ValoreRiga(r, 0).toString() == tipo) descrizione = tipi_->ValoreRiga(r, 1).toString();
    d.SetValue("_LOOK_TIPODOC", descrizione);
  };
  t.OnNewRecord = [this](DataSet& d) {
    if (d.Tag != 0) return;
    d.SetValue("PROGRESSIVO", 0);
    // A new row starts with the current filters, so it belongs to the rows on view; an empty
    // filter becomes "*" when the row is posted.
    d.SetValue("CATMERC_CLI", catmerc);
    d.SetValue("FAMSCO_ART", famsco);
  };
  // Brings a row to the form the other methods count on: flags "S" or "N", "*" for an empty
  // category or family, 0 for a missing discount. This holds whatever the Tag; only the Modificato
  // mark depends on it.
  t.BeforePost = [this](DataSet& d) {
    if (d.Value("SELEZIONATO").toString() != QLatin1String("S")) d.SetValue("SELEZIONATO", "N");
    if (d.Value("CANCELLATO").toString() != QLatin1String("S")) d.SetValue("CANCELLATO", "N");
    for (const char* c : {"FAMSCO_ART", "CATMERC_CLI"})
      if (d.Value(QLatin1String(c)).toString().isEmpty()) d.SetValue(QLatin1String(c), "*");
    for (const char* c : {"SC1", "SC2", "SC3"})
      if (d.IsNull(QLatin1String(c))) d.SetValue(QLatin1String(c), 0);
    // Numbers the row within this load. After loading three rows the counter stands at 3, so the
    // first new row posted gets 4; a row that has a number keeps it.
    if (d.Value("IDGLOBALE").toInt() == 0) d.SetValue("IDGLOBALE", ++id_globale_);
    if (d.Tag == 0) Modificato = true;
    return true;
  };
}

// Sets the filters, rebuilds the choice lists and the type table, then loads the rows. Changes not
// saved are dropped without a question, so a caller that wants to keep them must save first.
void Sconti::InitFrame(const QString& categoria, const QString& famiglia) {
  catmerc = categoria;
  famsco = famiglia;
  Modificato = false;
  // The leading empty entry is the choice without a filter, as Carica adds no condition for an
  // empty string.
  categorie = famiglie = {QString()};
  QStringList l;
  if (ListaDaSQL(dm_.Connessione,
                 QStringLiteral("select distinct CATMERC from SOGGETTI where CATMERC is not null "
                                "order by CATMERC"),
                 QStringLiteral("CATMERC"), l))
    categorie << l;
  l.clear();
  if (ListaDaSQL(dm_.Connessione,
                 QStringLiteral("select distinct FAMSCO from ARTICOLI where FAMSCO is not null "
                                "order by FAMSCO"),
                 QStringLiteral("FAMSCO"), l))
    famiglie << l;
  // The types must be in place before Carica, because the calculated description is looked up
  // among them.
  tipi_->Close();
  tipi_->Open();
  const char* const kTipi[][2] = {{"VEN", "VENDITA"},      {"ACQ", "ACQUISTO"},
                                  {"RVE", "RESI VEND"},    {"RAC", "RESI ACQ"},
                                  {"BUO", "BUONI LAVORO"}, {"COR", "CORRISPETTIVI"},
                                  {"LTR", "ALTRO"}};
  QVector<QVector<QVariant>> v;
  for (const auto& r : kTipi) v.push_back({QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
  tipi_->AggiungiRighe(v);
  Carica();
}

bool Sconti::InScrittura() const {
  return righe_->State() == StatoDataSet::Modifica || righe_->State() == StatoDataSet::Inserimento;
}

// Modificato is set only at the post, so a row still being typed has to be counted through the
// table's state.
bool Sconti::ModifichePendenti() const { return Modificato || InScrittura(); }

// With posted changes waiting, the answer decides: the first button saves and gives up the reload
// if the save fails, the second goes on and lets Carica discard them, and any other answer leaves
// the table untouched and returns false.
bool Sconti::Ricarica() {
  if (Modificato) {
    const int r = dm_.interazione().Messaggio(QString::fromUtf8(kDomandaRicarica), TMAvviso,
                                              QStringLiteral("Sì;No;Annulla"));
    if (r == PrimoPulsante) {
      if (!Salva()) return false;
    } else if (r == PrimoPulsante + 1) {
      Annulla();
    } else {
      return false;
    }
  }
  return Carica();
}

bool Sconti::Carica() {
  MemTable& t = *righe_;
  if (InScrittura()) t.Cancel();
  // The rows are numbered again from 1 at each load, so an IDGLOBALE must not be kept across a
  // reload.
  id_globale_ = 0;
  Modificato = false;
  TagFrame tag(t);
  t.Close();
  t.Open();
  QString sql = QStringLiteral("select * from SCONTI");
  QStringList condizioni;
  QueryDataSet q(dm_.Connessione);
  // Each filter that isn't empty adds an exact comparison, and two are joined with "and". Rows
  // holding "*" are therefore not found by a filter on a particular category or family.
  if (!catmerc.isEmpty()) {
    condizioni << QStringLiteral("CATMERC_CLI = :P0");
    q.SetParametro("P0", catmerc);
  }
  if (!famsco.isEmpty()) {
    condizioni << QStringLiteral("FAMSCO_ART = :P1");
    q.SetParametro("P1", famsco);
  }
  if (!condizioni.isEmpty()) sql += QStringLiteral(" where ") + condizioni.join(QStringLiteral(" and "));
  q.SetSQL(sql + QStringLiteral(" order by PROGRESSIVO"));
  if (!q.Open()) {
    dm_.interazione().Messaggio(q.UltimoErrore(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // Added in one go, with what posting them would set: a save reloads every row.
  QVector<int> colonne;
  // Found by name, since "select *" promises no column order; a column that is absent gives null
  // values below.
  for (int k = 0; k < 7; ++k) colonne << q.FindField(kCampiSconti[k]);
  QVector<QVector<QVariant>> righe;
  righe.reserve(q.RecordCount());
  for (int r = 0; r < q.RecordCount(); ++r) {
    QVector<QVariant> v;
    for (int c : colonne) v << (c < 0 ? QVariant() : q.ValoreRiga(r, c));
    // Positions 1 and 2 are CATMERC_CLI and FAMSCO_ART, and 4 to 6 are SC1 to SC3. A first row of
    // 7, empty, "X", "VEN", 10, null, null becomes 7, "*", "X", "VEN", 10, 0, 0, followed by "N",
    // "N" and 1.
    for (int k : {1, 2})
      if (v[k].toString().isEmpty()) v[k] = QStringLiteral("*");
    for (int k : {4, 5, 6})
      if (v[k].isNull()) v[k] = 0;
    v << QStringLiteral("N") << QStringLiteral("N") << ++id_globale_;
    righe << v;
  }
  if (!t.AggiungiRighe(righe)) {
    dm_.interazione().Messaggio(t.UltimoErrore(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  t.First();
  return true;
}

bool Sconti::Salva() {
  MemTable& t = *righe_;
  // The row being typed has to be posted to be part of the save; if the post is refused nothing is
  // written.
  if (InScrittura() && !t.Post()) return false;
  QString errore;
  if (!SalvaDataSetSuDB(t, QStringLiteral("SCONTI"), dm_.Connessione, {QStringLiteral("PROGRESSIVO")},
                        &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    // Without a reload the rows and Modificato stay as they are, so the user can correct and save
    // again.
    return false;
  }
  // New rows now have their numbers only in the database: read them back.
  return Carica();
}

// Drops only the edit in progress. Changes already posted to the table stay until a reload
// replaces them.
void Sconti::Annulla() {
  if (InScrittura()) righe_->Cancel();
}

bool Sconti::BSalvaClick() {
  if (!Salva()) return false;
  InitFrame(catmerc, famsco);
  return true;
}

void Sconti::BAnnullaClick() {
  Annulla();
  // The reload is what discards the posted changes, since Annulla covers just the open row.
  InitFrame(catmerc, famsco);
}

// Switches between locked and unlocked. Unlocking is refused when the items are read-only for this
// user; locking first posts the row being edited. Inserisci, Modifica and CambiaSelezione do
// nothing while locked.
bool Sconti::BloccaSblocca() {
  if (!sbloccato_ && ArticoliSolaLettura(dm_)) return false;
  if (sbloccato_ && InScrittura()) righe_->Post();
  sbloccato_ = !sbloccato_;
  return true;
}

bool Sconti::Inserisci() {
  if (!sbloccato_ || !righe_->Active()) return false;
  if (InScrittura() && !righe_->Post()) return false;
  return righe_->Append();
}

bool Sconti::Modifica() {
  // Posted and loaded rows are numbered from 1, so a number of 0 or less means there is no such
  // row to edit.
  if (!sbloccato_ || righe_->Value("IDGLOBALE").toInt() <= 0) return false;
  return InScrittura() || righe_->Edit();
}

bool Sconti::ImpostaCampi(const QVariantMap& campi) {
  MemTable& t = *righe_;
  // An open edit is taken as it is, which lets a row just started by Inserisci be filled although
  // it has no IDGLOBALE yet.
  if (!InScrittura() && !Modifica()) return false;
  for (auto it = campi.begin(); it != campi.end(); ++it) {
    if (!kCampiSconti.contains(it.key().toUpper()) || !t.SetValue(it.key(), it.value())) {
      // One unknown name or refused value cancels the whole edit, so the row never keeps part of
      // the fields given.
      t.Cancel();
      return false;
    }
  }
  return t.Post();
}

bool Sconti::CambiaSelezione() {
  MemTable& t = *righe_;
  if (!sbloccato_ || t.Value("IDGLOBALE").toInt() <= 0) return false;
  // The user's own edit is posted before the Tag is raised; the other way round BeforePost would
  // not mark it as a change to save.
  if (InScrittura() && !t.Post()) return false;
  TagFrame tag(t);
  const bool si = t.Value("SELEZIONATO").toString() == QLatin1String("S");
  return t.Edit() && t.SetValue("SELEZIONATO", si ? "N" : "S") && t.Post();
}

// 201 ticks every row, 202 unticks every row and any other number inverts the ticks. As in
// CambiaSelezione, an open edit is posted before the Tag is raised, and the ticks alone don't set
// Modificato.
void Sconti::Seleziona(int comando) {
  MemTable& t = *righe_;
  if (InScrittura()) t.Post();
  TagFrame tag(t);
  const QString valore = comando == 201   ? QStringLiteral("'S'")
                         : comando == 202 ? QStringLiteral("'N'")
                                          : QStringLiteral("case when SELEZIONATO = 'S' then 'N' else 'S' end");
  t.EseguiComandoLocale(QStringLiteral("update DATASET set SELEZIONATO = ") + valore, {}, false);
}

void Sconti::SelezionaRigaXCampo(const QString& campo, const QVariant& valore) {
  MemTable& t = *righe_;
  // A column name can't be bound as a parameter and goes into the statement text, so only known
  // names pass; the value is bound.
  if (!kCampiSconti.contains(campo.toUpper())) return;
  // The old ticks are cleared first, so that just the rows with this value end up ticked.
  Seleziona(202);
  TagFrame tag(t);
  t.EseguiComandoLocale(QStringLiteral("update DATASET set SELEZIONATO = 'S' where \"%1\" = :P0")
                            .arg(campo.toUpper()),
                        {valore}, false);
}

int Sconti::Selezionati() {
  int n = 0;
  const int c = righe_->FindField("SELEZIONATO");
  for (int r = 0; r < righe_->RecordCount(); ++r)
    n += righe_->ValoreRiga(r, c).toString() == QLatin1String("S");
  return n;
}

// Inverts the deletion mark of the ticked rows, so a second call takes it back. The rows stay in
// the table, and nothing reaches the database before Salva.
bool Sconti::EliminaSelezionati() {
  MemTable& t = *righe_;
  if (InScrittura()) t.Post();
  if (Selezionati() == 0) return false;
  TagFrame tag(t);
  // Marked rows pass through "A" to stay apart from those marked in the next step. A ticked "S"
  // goes to "A" and then "N", a ticked "N" goes to "S"; turning "S" straight into "N" here would
  // let the next statement mark it again.
  t.EseguiComandoLocale(QStringLiteral("update DATASET set CANCELLATO = 'A' where SELEZIONATO = 'S' and CANCELLATO = 'S'"), {}, false);
  t.EseguiComandoLocale(QStringLiteral("update DATASET set CANCELLATO = 'S' where SELEZIONATO = 'S' and CANCELLATO = 'N'"), {}, false);
  t.EseguiComandoLocale(QStringLiteral("update DATASET set CANCELLATO = 'N' where CANCELLATO = 'A'"), {}, false);
  // Set by hand because the Tag is raised here.
  Modificato = true;
  return true;
}

bool Sconti::ImpostaSconto(int n) {
  MemTable& t = *righe_;
  // `n` becomes part of the column name, so 2 writes SC2; the check keeps it to the three columns
  // there are.
  if (n < 1 || n > 3) return false;
  if (InScrittura()) t.Post();
  if (Selezionati() == 0) return false;
  QVariant s;
  // Any result but 1 leaves the discounts as they were.
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Numero), QStringLiteral("Sconto %"),
                    InputNumero(FormatoNumero::Decimale), {}, 0, s, true) != 1)
    return false;
  const double v = numeroDiValore(PrimoDellaRisposta(s));
  TagFrame tag(t);
  t.EseguiComandoLocale(QStringLiteral("update DATASET set SC%1 = :P0 where SELEZIONATO = 'S'").arg(n),
                        {v}, false);
  Modificato = true;
  return true;
}

// ---- pivot ---------------------------------------------------------------------------------

void PivotSconti::Aggiorna(MemTable& t) {
  // Builds the matrix anew from the table. Rows marked for deletion are left out, and a table that
  // isn't open gives an empty matrix. Both axes hold only the values met in the rows, each once.
  beginResetModel();
  righe_.clear();
  colonne_.clear();
  celle_.clear();
  const int cat = t.FindField("CATMERC_CLI"), fam = t.FindField("FAMSCO_ART"),
            tipo = t.FindField("TIPODOC_FLAG"), canc = t.FindField("CANCELLATO");
  for (int r = 0; t.Active() && r < t.RecordCount(); ++r) {
    if (t.ValoreRiga(r, canc).toString() == QLatin1String("S")) continue;
    const QString c = t.ValoreRiga(r, cat).toString(), f = t.ValoreRiga(r, fam).toString();
    if (!righe_.contains(c)) righe_ << c;
    if (!colonne_.contains(f)) colonne_ << f;
    QStringList sc;
    for (const char* s : {"SC1", "SC2", "SC3"})
      sc << formatoNumero(t.ValoreRiga(r, t.FindField(QLatin1String(s))).toDouble(), 2);
    // The key is category and family parted by a line break. Several rows can share a cell, say
    // one for "VEN" and one for "ACQ"; each adds a line with its type and three discounts.
    celle_[c + QLatin1Char('\n') + f]
        << t.ValoreRiga(r, tipo).toString() + QStringLiteral(": ") + sc.join(QStringLiteral(" + "));
  }
  // Sorting after the cells are filled does no harm, since they are found by their texts and not
  // by position.
  righe_.sort();
  colonne_.sort();
  endResetModel();
}

QVariant PivotSconti::data(const QModelIndex& i, int role) const {
  if (!i.isValid() || role != Qt::DisplayRole) return {};
  // Column 0 shows the category, so the families start at column 1 and are read with the index
  // less one. A pair without discounts has no cell and gives an empty text.
  if (i.column() == 0) return righe_.value(i.row());
  return celle_.value(righe_.value(i.row()) + QLatin1Char('\n') + colonne_.value(i.column() - 1))
      .join(QLatin1Char('\n'));
}

QVariant PivotSconti::headerData(int s, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Vertical) return s + 1;
  // Section 0 heads the category column; the others have the same shift by one as in data().
  return s == 0 ? QStringLiteral("Cat. merc. cliente / Fam. sconto art.") : colonne_.value(s - 1);
}

}  // namespace orv
