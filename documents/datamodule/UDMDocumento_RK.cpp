/*
 * Keeps a document's tables in memory, fills them from the database and answers the lookup fields
 * that the records show. Opening the head table triggers InitTabelle(-1), which reads two lookup
 * tables at once and marks the others in daLeggere_; Tabella and QLookBancheCli read a marked one
 * when it is first asked for. While records are calculated, CalcolaRicerche groups the lookup
 * fields and Cerca answers them, keeping the answers of the lookup tables in risposte_.
 * CaricaDocumento and RicaricaSalvato fill the caches before the rows, and hold Tag at 1 until the
 * margins are posted.
 */
#include "documents/datamodule/UDMDocumento_RK.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/datamodule/LettoreArchivio.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/CopiaDataSet.h"
#include "documents/datamodule/StruttureDocumenti.h"
#include "documents/datamodule/StruttureDocumento.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// Both halves are needed: in SQL a null CANCELLATO makes the <> test unknown, so without the
// second half rows that never had the flag set would drop out of every lookup.
const QString kNonCancellato = QStringLiteral("((CANCELLATO<>'S') or (CANCELLATO is null))");

// The lookup tables by `quale`: name and source.
struct TabellaRicerca {
  // Must equal the entry's position in the list, because the entries are fetched with at(quale).
  int quale;
  const char* nome;
  QString sql;
};

// Built at the first call and then shared by every module. A new entry goes at the end with the
// next number, and needs a place in kOrdineRicarica, in TabelleDaChiudere and in the upper bound
// tested by InitTabelle.
const QList<TabellaRicerca>& TabelleRicerca() {
  static const QList<TabellaRicerca> t = {
      {0, "TLookBancheInt", "Select * from BAPP where (INTERNO='S') and " + kNonCancellato},
      {1, "QLookBancheCli", "Select * from BAPP where (INTERNO<>'S') and " + kNonCancellato},
      {2, "TLookIVA", "Select * from ALIVA where " + kNonCancellato},
      {3, "TLookConsegna", "Select * from CONSEGNA where " + kNonCancellato},
      {4, "TLookResa", "Select * from RESA where " + kNonCancellato},
      {5, "TLookModTrasp", "Select * from MODTRASP where " + kNonCancellato},
      {6, "TLookImba", "Select * from IMBALLI where " + kNonCancellato},
      {7, "TLookPag", "Select * from PAGAMENTI where " + kNonCancellato},
      {8, "TLookAspEst", "Select * from ASPEST where " + kNonCancellato},
      {9, "TLookCausali", "Select * from CAUSDOCEM where " + kNonCancellato},
      {10, "TMemTipiDocumento", "Select * from TIPODOCEM where " + kNonCancellato},
      {11, "TLookCorrieri", "Select * from SOGGETTI where (TIPOSOGG='R') and " + kNonCancellato},
      {12, "TLookAgenti", "Select * from SOGGETTI where (TIPOSOGG='A') and " + kNonCancellato},
      {13, "TLookLiquidatori", "Select * from SOGGETTI where (TIPOSOGG='L') and " + kNonCancellato},
  };
  return t;
}

// Reload order of InitTabelle(-1).
constexpr int kOrdineRicarica[] = {7, 0, 1, 2, 3, 4, 6, 5, 11, 12, 13, 9, 8, 10};

// Tables closed by CloseAllTabelle, in its order.
const QStringList& TabelleDaChiudere() {
  // The first three names are the document's own tables and must stay in front: InitTabelle(-1)
  // skips them with mid(3) and closes only the lookups that follow.
  static const QStringList t = {"TMemTesta",   "TMemDett",         "TArticoliSuDocumento",
                                "TLookPag",    "TLookBancheInt",   "QLookBancheCli",
                                "TLookIVA",    "TLookConsegna",    "TLookResa",
                                "TLookImba",   "TLookModTrasp",    "TLookCorrieri",
                                "TLookAgenti", "TLookLiquidatori", "TLookCausali",
                                "TLookAspEst", "TMemTipiDocumento"};
  return t;
}

// Sections of TMemFPA by Tag.
QString SezioneFPA(int tag) {
  // The order of the tags is not that of the sections: 15 gives 2.1.8 and 16 gives 2.1.7, so a
  // section cannot be computed from its tag. Any other tag gives a null string, which callers take
  // as no section.
  switch (tag) {
    case 10:
      return QStringLiteral("2.1.2");
    case 11:
      return QStringLiteral("2.1.3");
    case 12:
      return QStringLiteral("2.1.4");
    case 13:
      return QStringLiteral("2.1.5");
    case 14:
      return QStringLiteral("2.1.6");
    case 15:
      return QStringLiteral("2.1.8");
    case 16:
      return QStringLiteral("2.1.7");
    default:
      return QString();
  }
}

// Each item comes once, however many rows carry it. The left join also returns a record of nulls
// for rows without an item; it does no harm, since Cerca never searches for a null key.
const QString kQueryCacheArticoli = QStringLiteral(
    "Select A.* from ((Select distinct ARTICOLO as ARTDOCD from DOCD D where RIFTESTA=:P0) B "
    "left join ARTICOLI A on A.PROGRESSIVO=B.ARTDOCD)");

}  // namespace

TDMDocumento_RK::TDMDocumento_RK(TDM_RK& dm, QObject* parent) : QObject(parent), dm_(dm) {
  CreaTabelle();
  CollegaEventi();
}

TDMDocumento_RK::~TDMDocumento_RK() {
  // The prepared reads use the tables' databases: they go first.
  DimenticaRicerche();
  // The main module's reader keeps its transaction, not the statements of a closed document.
  dm_.servizio<LettoreArchivio>().RilasciaIstruzioni();
  // The tables outlive the answers they would forget.
  for (const auto& [nome, t] : tabelle_)
    if (t) t->disconnect(this);
}

QSqlDatabase TDMDocumento_RK::connessione() const { return dm_.Connessione; }

// The pointer is not owned: whoever sets it keeps the object alive, or sets null again to go back
// to the main module's.
Interazione& TDMDocumento_RK::interazione() const {
  return interazione_ ? *interazione_ : dm_.interazione();
}

void TDMDocumento_RK::CreaTabelle() {
  const QStringList nomi = {"TMemTesta",    "TMemDett",
                            "TMemDett2",    "TMemFPA",
                            "TMemSezioni",  "TArticoliSuDocumento",
                            "TMemCommesse", "TMemContropartitaCliente",
                            "TStampaT",     "TStampaD"};
  for (const QString& n : nomi) tabelle_[n] = std::make_unique<MemTable>();
  for (const TabellaRicerca& r : TabelleRicerca()) {
    // Number 1 is the one lookup held as a query rather than a memory table, so it has its own
    // member and is not found by Tabella.
    if (r.quale == 1) continue;
    auto t = std::make_unique<MemTable>();
    // The raw address stays valid after the unique_ptr is moved into tabelle_, since only the
    // ownership moves. It is the key of the table's answers in risposte_.
    const MemTable* chiave = t.get();
    const auto dimentica = [this, chiave] {
      if (const auto m = risposte_.find(chiave); m != risposte_.end()) m->second.clear();
    };
    connect(t.get(), &DataSet::righeCambiate, this, dimentica);
    connect(t.get(), &DataSet::rigaCambiata, this, dimentica);
    // Creates the empty entry on purpose: Cerca keeps answers only for tables that already have
    // one here, which leaves out the item and job caches.
    risposte_[chiave];
    tabelle_[QString::fromLatin1(r.nome)] = std::move(t);
  }
  qLookBancheCli_ = std::make_unique<QueryDataSet>(connessione());
  qLookBancheCli_->SetSQL(TabelleRicerca().at(1).sql);

  DefinisciTesta(*Tabella("TMemTesta"));
  DefinisciRighe(*Tabella("TMemDett"), false);
  DefinisciRighe(*Tabella("TMemDett2"), true);
  DefinisciFPA(*Tabella("TMemFPA"));
  DefinisciSezioni(*Tabella("TMemSezioni"));
  DefinisciCommesse(*Tabella("TMemCommesse"));
  DefinisciContropartita(*Tabella("TMemContropartitaCliente"));
  // The rows are always seen in row-number order.
  Tabella("TMemDett")->SetIndexFieldNames("NRIGA");
}

// Gives null for an unknown name and for a table freed by CloseAllTabelle(true). The table remains
// owned by the module. Asking for a lookup still to be read runs a database read, so code that
// only wants to close or reload a table goes through tabelle_ instead.
MemTable* TDMDocumento_RK::Tabella(const QString& nome) {
  const auto t = tabelle_.find(nome);
  if (t == tabelle_.end()) return nullptr;
  // Lookups ask for tables at every calculated record, so the names are compared only while some
  // table is still waiting to be read.
  if (!daLeggere_.isEmpty())
    for (const TabellaRicerca& r : TabelleRicerca())
      if (nome == QLatin1String(r.nome)) {
        if (daLeggere_.contains(r.quale)) LeggiRicerca(r.quale);
        break;
      }
  return t->second.get();
}

// Can be null after CloseAllTabelle(true), so callers test it, as Cerca does.
QueryDataSet* TDMDocumento_RK::QLookBancheCli() {
  if (daLeggere_.contains(1)) LeggiRicerca(1);
  return qLookBancheCli_.get();
}

// When no transaction is open this one is its own, and all the waiting tables are read in it;
// inside a caller's transaction only the requested one is read, and the rest wait for their first
// use.
void TDMDocumento_RK::LeggiRicerca(int quale) {
  TransazioneFb lettura(connessione());
  // The mark goes before the read, so a failed read is not tried again at every lookup; the table
  // waits for the next InitTabelle.
  daLeggere_.remove(quale);
  RicaricaRicerca(quale, QStringLiteral("NOGAUGE"));
  if (lettura.propria())
    for (int q : kOrdineRicarica)
      if (daLeggere_.remove(q)) RicaricaRicerca(q, QStringLiteral("NOGAUGE"));
  // Nothing was written: the commit only ends the snapshot.
  lettura.conferma();
}

void TDMDocumento_RK::CollegaEventi() {
  MemTable& testa = *Tabella("TMemTesta");
  // After TieniRicerche(true) the first head opened finds ricercheTenute_ false, resets the
  // lookups and sets it to true; the second finds it true and keeps them. Without that call the
  // flag stays false and each opening resets them.
  testa.BeforeOpen = [this](DataSet&) {
    if (!ricercheTenute_) InitTabelle(-1);
    ricercheTenute_ = tieniRicerche_;
    return true;
  };
  testa.BeforePost = [this](DataSet& d) { return TMemTestaBeforePost(d); };
  testa.OnCalcFields = [this](DataSet& d) {
    // Entries with the same table and keys must stay next to each other, because CalcolaRicerche
    // joins only neighbours. The five TLookCorrieri fields, for example, cost one read; scattered,
    // they would cost up to five.
    static const QList<Ricerca> ricerche = {
        {"_Causale", "TLookCausali", "CAUSALE", "CODICE", "DESCR"},
        {"LookMovMagCausale", "TLookCausali", "CAUSALE", "CODICE", "MOVMAG"},
        {"LookSegueFCausale", "TLookCausali", "CAUSALE", "CODICE", "SEGUEF"},
        {"LookContropartitaCausale", "TLookCausali", "CAUSALE", "CODICE", "CONTABILITA"},
        {"_ProvvBase", "TLookAgenti", "AGE", "PROGRESSIVO", "PROVVBASE"},
        {"_Pagamento", "TLookPag", "PAG", "CODICE", "DESCR"},
        {"_EMRIBA", "TLookPag", "PAG", "CODICE", "EMRIBA"},
        {"_Consegna", "TLookConsegna", "CONS", "CODICE", "DESCCONS"},
        {"_RESA", "TLookResa", "RESA", "CODICE", "DESCRESA"},
        {"_Imballi", "TLookImba", "IMBA", "CODICE", "DESCIMB"},
        {"_ModalitaTrasporto", "TLookModTrasp", "TRASP", "CODICE", "DESCMTRASP"},
        {"_Aspetto", "TLookAspEst", "ASPBENI", "CODICE", "DESCASP"},
        {"_CORRIERE", "TLookCorrieri", "CORR", "PROGRESSIVO", "RAGSOC"},
        {"_INDIRIZZOCORRIERE", "TLookCorrieri", "CORR", "PROGRESSIVO", "INDIRIZZO"},
        {"_CAPCORRIERE", "TLookCorrieri", "CORR", "PROGRESSIVO", "CAP"},
        {"_CITTACORRIERE", "TLookCorrieri", "CORR", "PROGRESSIVO", "CITTA"},
        {"_PROVCORRIERE", "TLookCorrieri", "CORR", "PROGRESSIVO", "PROV"},
        {"_BANCHECLI", "QLookBancheCli", "BANCA", "CODICE", "BANCA"},
        {"_BANCHEINT", "TLookBancheInt", "BANCA_INTERNA", "CODICE", "CODICE"},
        {"_DESCRBANCAINTERNA", "TLookBancheInt", "BANCA_INTERNA", "CODICE", "BANCA"},
        {"_IBAN_INTERNO", "TLookBancheInt", "BANCA_INTERNA", "CODICE", "IBAN"},
        {"_IVAFORZATA", "TLookIVA", "FORZAIVA", "CODICE", "CODICE"},
        {"_IVATRASP", "TLookIVA", "CODIVATRASP", "CODICE", "CODICE"},
        {"_ALIVATRASP", "TLookIVA", "CODIVATRASP", "CODICE", "ALIQUOTA"},
        {"_DESCRTIPODOC", "TMemTipiDocumento", "TIPODOC", "CODICE", "DESCRIZIONE"},
        {"_MOVMAG_TIPODOC", "TMemTipiDocumento", "TIPODOC", "CODICE", "MOVMAG"},
        {"_LOOK_TIPOSUCOMMESSA", "TMemTipiDocumento", "TIPODOC", "CODICE", "TIPOSUCOMMESSA"},
        {"_LOOK_CODICEPA", "TMemTipiDocumento", "TIPODOC", "CODICE", "TIPODOCPA"},
        {"_COMMESSA", "TMemCommesse", "COMMESSA", "Codice1", "Codice2"},
    };
    CalcolaRicerche(d, ricerche);
  };
  CollegaCambiTesta(true);

  // Static because the event handlers use it long after this method has returned. Both rows tables
  // share it, so a field added here is calculated in either one that has it.
  static const QList<Ricerca> ricercheRighe = {
      {"_AGENTE", "TLookAgenti", "AGE", "PROGRESSIVO", "RAGSOC"},
      {"_IVA", "TLookIVA", "CODIVAART", "CODICE", "CODICE"},
      {"_IVAPERC", "TLookIVA", "CODIVAART", "CODICE", "ALIQUOTA"},
      {"_IVANATURA", "TLookIVA", "CODIVAART", "CODICE", "NATURA"},
      {"_DESCRALTERNATIVA", "TArticoliSuDocumento", "ARTICOLO", "PROGRESSIVO", "DESCR3"},
      {"_CODBREVE", "TArticoliSuDocumento", "ARTICOLO", "PROGRESSIVO", "CODART"},
      {"_GIACENZAARTICOLO", "TArticoliSuDocumento", "ARTICOLO", "PROGRESSIVO", "GIAC"},
      {"_CODALTERNATIVO", "TArticoliSuDocumento", "ARTICOLO", "PROGRESSIVO", "CODFORNITORE"},
      {"_LOTTOMIN", "TArticoliSuDocumento", "ARTICOLO", "PROGRESSIVO", "LOTTOMIN"},
      {"_CODALTSUSTAMPA", "TArticoliSuDocumento", "ARTICOLO", "PROGRESSIVO", "CODALTSUSTAMPA"},
  };
  MemTable& dett = *Tabella("TMemDett");
  // A load runs with Tag 1 and so starts again from 0; a table reopened during a bulk change, with
  // Tag 999, keeps the last row number.
  dett.AfterOpen = [this](DataSet& d) {
    if (d.Tag != TagMassivo) UltimaRiga = 0;
  };
  dett.BeforeInsert = [this](DataSet& d) { return TMemDettBeforeInsert(d); };
  dett.BeforeEdit = [this](DataSet& d) { return TMemDettBeforeEdit(d); };
  dett.AfterInsert = [this](DataSet& d) { TMemDettAfterInsert(d); };
  dett.AfterEdit = [this](DataSet& d) { TMemDettAfterEdit(d); };
  dett.BeforePost = [this](DataSet& d) { return TMemDettBeforePost(d); };
  dett.AfterPost = [this](DataSet& d) { TMemDettAfterPost(d); };
  dett.OnCalcFields = [this](DataSet& d) { CalcolaRicerche(d, ricercheRighe); };

  MemTable& dett2 = *Tabella("TMemDett2");
  dett2.BeforePost = [this](DataSet& d) { return TMemDett2BeforePost(d); };
  dett2.AfterPost = [this](DataSet& d) { TMemDett2AfterPost(d); };
  dett2.OnCalcFields = [this](DataSet& d) { CalcolaRicerche(d, ricercheRighe); };

  MemTable& fpa = *Tabella("TMemFPA");
  fpa.AfterInsert = [this](DataSet& d) { TMemFPAAfterInsert(d); };
  fpa.AfterEdit = [this](DataSet& d) { TMemFPAAfterEdit(d); };
  fpa.BeforePost = [this](DataSet& d) { return TMemFPABeforePost(d); };
}

// --- lookup tables ---------------------------------------------------------------------------

bool TDMDocumento_RK::CaricaTabella(MemTable& tabella, const QString& sql,
                                    const QVariantList& valori, const QVariantList& tipi,
                                    const QString& caption) {
  // Read again, a lookup table answers afresh even while its controls are off.
  if (const auto m = risposte_.find(&tabella); m != risposte_.end()) m->second.clear();
  // The source is a separate query, so its rows can be copied while the memory table is closed and
  // opened again.
  QueryDataSet query(connessione());
  query.SetSQL(sql);
  query.UsaStrutture(&dm_.servizio<StruttureDocumenti>());
  // Values are bound by position: the first goes to P0, the second to P1. A value without an entry
  // in tipi gets type 0.
  for (int k = 0; k < valori.size(); ++k)
    query.SetParametro("P" + QString::number(k), ValorePerTipo(valori[k], tipi.value(k).toInt()));
  tabella.Close();
  if (!query.Open()) {
    errore_ = query.UltimoErrore();
    // A failed read still tries to leave the table open, with the reason in errore_, so that later
    // lookups find no row instead of a closed table.
    tabella.Open();
    return false;
  }
  // The table takes the columns of its source the first time.
  if (tabella.FieldCount() == 0) {
    // The prepared local reads are dropped before the columns they refer to are created.
    DimenticaRicerche();
    tabella.CopiaStruttura(query);
  }
  if (!tabella.Open()) {
    errore_ = tabella.UltimoErrore();
    return false;
  }
  // A single reload shows its progress only for more than 100 rows.
  const QString titolo = caption.isNull()
                             ? (query.RecordCount() > 100 ? QString() : QStringLiteral("NOGAUGE"))
                             : caption;
  if (query.RecordCount() > 0) CopiaDataSet(tabella, query, titolo, false);
  // Copying leaves the table on the last record; callers expect it on the first.
  tabella.First();
  return true;
}

void TDMDocumento_RK::RicaricaRicerca(int quale, const QString& caption) {
  // Here quale is used as a position, so it must already be between 0 and 13; InitTabelle checks
  // that.
  const TabellaRicerca& r = TabelleRicerca().at(quale);
  // A table freed by CloseAllTabelle(true) is not read again.
  if (quale == 1) {
    if (!qLookBancheCli_) return;
    qLookBancheCli_->Close();
    // A failure is only recorded in errore_. The query stays closed, and Cerca then answers with
    // nulls.
    if (!qLookBancheCli_->Open()) errore_ = qLookBancheCli_->UltimoErrore();
    return;
  }
  const auto t = tabelle_.find(QString::fromLatin1(r.nome));
  if (t == tabelle_.end()) return;
  // The VAT codes are searched by CODICE for the rows of both rows tables, hence the index. It is
  // added after each successful load, since the table has just been closed and filled again.
  if (CaricaTabella(*t->second, r.sql, {}, {}, caption) && quale == 2) t->second->AggiungiIndice("CODICE");
}

void TDMDocumento_RK::InitTabelle(int quale) {
  // Out of range numbers are ignored without an error.
  if (quale < -1 || quale > 13) return;
  if (quale >= 0) {
    // An explicit reload also settles a waiting one; with the mark left, the next Tabella would
    // read the same table twice.
    daLeggere_.remove(quale);
    // The null caption lets CaricaTabella decide on the progress display: with 100 rows it passes
    // NOGAUGE, with 101 a null title.
    RicaricaRicerca(quale, QString());
    return;
  }
  // Goes through tabelle_ and not Tabella, which would read a waiting table just before it is
  // closed.
  for (const QString& n : TabelleDaChiudere().mid(3)) {
    if (n == QLatin1String("QLookBancheCli"))
      qLookBancheCli_->Close();
    else if (const auto t = tabelle_.find(n); t != tabelle_.end())
      t->second->Close();
  }
  // Every row looks up its VAT code and agent: those two are read with the head, in its
  // snapshot, rather than alone at the first row.
  LetturaInTransazione lettura(connessione());
  // Of the 14 lookups, 2 (VAT codes) and 12 (agents) are read here; the other twelve are only
  // marked.
  for (int q : kOrdineRicarica)
    if (q == 2 || q == 12)
      RicaricaRicerca(q, QStringLiteral("NOGAUGE"));
    else
      daLeggere_.insert(q);
}

// Clearing ricercheTenute_ in both cases makes the next head opened read the lookups afresh, which
// is why a caller repeats the call at each new snapshot.
void TDMDocumento_RK::TieniRicerche(bool tieni) {
  tieniRicerche_ = tieni;
  ricercheTenute_ = false;
}

// With do_free the tables are destroyed too, and Tabella gives null for their names from then on;
// without it they are only closed, and the next head opened resets the lookups. TMemDett2, TMemFPA
// and the other tables not in the list are left as they are.
void TDMDocumento_RK::CloseAllTabelle(bool do_free) {
  ricercheTenute_ = false;
  // Prepared reads go first, as they refer to the tables about to be closed or destroyed.
  DimenticaRicerche();
  // With the marks gone, asking for a closed table no longer sets off a database read.
  daLeggere_.clear();
  for (const QString& n : TabelleDaChiudere()) {
    if (n == QLatin1String("QLookBancheCli")) {
      if (qLookBancheCli_) qLookBancheCli_->Close();
      if (do_free) qLookBancheCli_.reset();
      continue;
    }
    auto t = tabelle_.find(n);
    if (t == tabelle_.end() || !t->second) continue;
    t->second->Close();
    if (!do_free) continue;
    t->second->disconnect(this);
    // The answers are keyed by the table's address, so they go while it still exists. A leftover
    // entry could be taken for that of a later table created at the same address.
    risposte_.erase(t->second.get());
    tabelle_.erase(t);
  }
}

bool TDMDocumento_RK::GetDataObbligatoria() {
  int righe = 0;
  QVariant valore;
  LeggiValoreSQL(QStringLiteral("Select DATAOBBLIGATORIA from TIPODOCEM where CODICE=:P0"),
                 QVariantList{ValoreTesta("TIPODOC").toString()},
                 QVariantList{TipoParametro::Testo}, connessione(), "DATAOBBLIGATORIA", righe,
                 valore);
  // Only the text S counts as yes; a null or empty value means the date is not required.
  return valore.toString() == QLatin1String("S");
}

// --- lookups ---------------------------------------------------------------------------------

void TDMDocumento_RK::DimenticaRicerche() { letture_.Dimentica(); }

QVariantList TDMDocumento_RK::Cerca(const QString& tabella, const QString& chiave,
                                    const QVariant& valore, const QStringList& risultati) {
  // The answer has one place for each requested field on every path, so callers can index it
  // without checking its size.
  QVariantList valori(risultati.size());
  if (valore.isNull()) return valori;
  if (tabella == QLatin1String("QLookBancheCli")) {
    QueryDataSet* q = QLookBancheCli();
    if (!q || !q->Active()) return valori;
    const int k = q->FindField(chiave);
    if (k < 0) return valori;
    // The first match wins and values are compared as text, so an integer 5 matches a stored "5".
    for (int i = 0; i < q->RecordCount(); ++i) {
      if (q->ValoreRiga(i, k).toString() != valore.toString()) continue;
      for (qsizetype j = 0; j < risultati.size(); ++j) {
        const int r = q->FindField(risultati[j]);
        if (r >= 0) valori[j] = q->ValoreRiga(i, r);
      }
      break;
    }
    return valori;
  }
  MemTable* t = Tabella(tabella);
  if (!t || !t->Active() || t->FindField(chiave) < 0) return valori;
  // Only the lookup tables keep their answers: they change when read again, the caches of the
  // document while it is edited.
  QHash<QString, QVariantList>* memoria = nullptr;
  QString domanda;
  if (const auto m = risposte_.find(t); m != risposte_.end()) {
    memoria = &m->second;
    // The type is part of the question, so 5 as a number and 5 as text are remembered apart. The
    // separator keeps the parts from running together: without it, key AB with value C would read
    // like key A with value BC.
    domanda = chiave + u'\x1f' + QString::number(valore.typeId()) + u'\x1f' + valore.toString() +
              u'\x1f' + risultati.join(u'\x1f');
    if (const auto r = memoria->constFind(domanda); r != memoria->cend()) return *r;
  }
  // One select for all the fields the table stores; the names are the module's own constants.
  QStringList colonne;
  // Remembers where each selected column belongs in the answer. If the second of three fields is
  // missing, posti holds 0 and 2, and the second value stays null.
  QVector<qsizetype> posti;
  for (qsizetype j = 0; j < risultati.size(); ++j) {
    const int r = t->FindField(risultati[j]);
    // Calculated fields are left out because the select can only read columns the table stores.
    if (r < 0 || t->Field(r).Calcolato) continue;
    colonne << '"' + risultati[j] + '"';
    posti << j;
  }
  if (colonne.isEmpty()) return valori;
  const QVariantList riga = letture_.Riga(
      *t, "SELECT " + colonne.join(',') + " FROM DATASET WHERE \"" + chiave + "\"=? LIMIT 1",
      {valore});
  // When no row matches, riga is empty and value(c) gives nulls, so a miss looks the same as a row
  // with empty fields.
  for (qsizetype c = 0; c < posti.size(); ++c) valori[posti[c]] = riga.value(c);
  // Misses are kept as well, so an unknown code is searched once and not at every record. The
  // entry goes when the table's rows change.
  if (memoria) memoria->insert(domanda, valori);
  return valori;
}

// Works on the current record of `tabella`. In the head's list the first four entries share
// TLookCausali, CAUSALE and CODICE, so da is 0, a stops at 4 and one call to Cerca fills all four;
// the next group starts from 4.
void TDMDocumento_RK::CalcolaRicerche(DataSet& tabella, const QList<Ricerca>& ricerche) {
  // The lookups of one table by one key, side by side in the list, read one row once.
  for (qsizetype da = 0; da < ricerche.size();) {
    const Ricerca& r = ricerche[da];
    qsizetype a = da + 1;
    while (a < ricerche.size() && qstrcmp(ricerche[a].tabella, r.tabella) == 0 &&
           qstrcmp(ricerche[a].chiave, r.chiave) == 0 &&
           qstrcmp(ricerche[a].chiaveTabella, r.chiaveTabella) == 0)
      ++a;
    QVector<int> campi;
    QStringList risultati;
    for (qsizetype k = da; k < a; ++k) {
      const int i = tabella.FindField(ricerche[k].campo);
      // A field the table does not have is skipped, and a group left with no field makes no lookup
      // at all.
      if (i < 0) continue;
      campi << i;
      risultati << ricerche[k].risultato;
    }
    if (!campi.isEmpty()) {
      const QVariantList valori =
          Cerca(r.tabella, r.chiaveTabella, tabella.Value(r.chiave), risultati);
      // Nulls are written too: when the key is emptied or matches nothing, the values of the
      // previous key must not remain on show.
      for (qsizetype k = 0; k < campi.size(); ++k) tabella.SetValue(campi[k], valori[k]);
    }
    da = a;
  }
}

// --- loading ---------------------------------------------------------------------------------

QVariant TDMDocumento_RK::ValoreTesta(const char* campo) const {
  // Searches the map directly: this method is const, while Tabella may start a read. A head that
  // has been freed gives a null value.
  const auto t = tabelle_.find(QStringLiteral("TMemTesta"));
  if (t == tabelle_.end() || !t->second) return {};
  return t->second->Value(QLatin1String(campo));
}

void TDMDocumento_RK::TestaInModifica() {
  MemTable* t = Tabella("TMemTesta");
  // Edit is called only from browsing, so a head already being edited or inserted keeps its
  // pending changes, and an empty one is not touched.
  if (t && t->Active() && t->State() == StatoDataSet::Consultazione && t->RecordCount() > 0)
    t->Edit();
}

void TDMDocumento_RK::RiempiCacheArticoli(MemTable& cache, qint64 progressivo) {
  // On failure the reason stays in errore_ but the load goes on: the rows are still read, only
  // their item lookups come back empty.
  CaricaTabella(cache, kQueryCacheArticoli, {progressivo}, {TipoParametro::Intero},
                QStringLiteral("NOGAUGE"));
}

void TDMDocumento_RK::ImpostaMargini(MemTable& Testa, MemTable& Dett) {
  // Counts the rows with CALCOLALO at S, not deleted, with a total and a VAT code. The sums run
  // over the memory table, so changes posted but not yet saved are included. With no such row SQL
  // gives null sums, which become 0 below.
  const QVariantList somme = letture_.Riga(
      Dett,
      QStringLiteral("select sum(TOTPARZ), sum(TOTCOSTO) from DATASET where (CALCOLALO='S') and "
                     "((CANCELLATO<>'S') or (CANCELLATO is null)) and (TOTPARZ is not null) and "
                     "(CODIVAART<>'') and (CODIVAART is not null)"),
      {});
  const double ricavi = somme.value(0).toDouble();
  const double costi = somme.value(1).toDouble();
  // The head must already be in edit here, and the caller posts it.
  Testa.SetValue("_TOTRICAVI", ricavi);
  Testa.SetValue("_TOTCOSTI", costi);
  Testa.SetValue("_MARGINE_PERC", VariazionePercentuale(costi, ricavi));
}

// Needs the module's own tables in place, so it cannot follow CloseAllTabelle(true), which
// destroys some of them.
bool TDMDocumento_RK::CaricaDocumento(qint64 progressivo) {
  return CaricaDocumento(progressivo, *Tabella("TMemTesta"), *Tabella("TMemDett"),
                         *Tabella("TMemFPA"), *Tabella("TArticoliSuDocumento"),
                         *Tabella("TMemCommesse"));
}

bool TDMDocumento_RK::CaricaDocumento(qint64 progressivo, MemTable& Testa, MemTable& Dett,
                                      MemTable& DettPA, MemTable& CacheArticoli,
                                      MemTable& CacheCommesse) {
  // Cleared first, so that UltimoErrore afterwards speaks of this load and not of an earlier one.
  errore_.clear();
  const QSqlDatabase db = connessione();
  // Head, rows and caches read in one snapshot, and the rows' reads of their items' links
  // without a commit each.
  LetturaInTransazione lettura(db);
  const QVariantList id{progressivo};
  const QVariantList tipoId{TipoParametro::Intero};
  // 1-2. The job cache: the document's job and its readable code.
  int righe = 0;
  QVariant commessa;
  if (!LeggiValoreSQL(QStringLiteral("Select COMMESSA from DOCT where PROGRESSIVO=:P0"), id, tipoId,
                      db, "COMMESSA", righe, commessa)) {
    // On this failure only the job cache is emptied; the head and rows loaded before stay as they
    // were.
    CacheCommesse.Close();
    CacheCommesse.Open();
    errore_ = QStringLiteral("Lettura del documento non riuscita.");
    return false;
  }
  // The job and item caches come before the head and rows, whose calculated fields look up values
  // in them.
  RiempiCacheCommesse(CacheCommesse, commessa.toString());
  // 3. The items of the stored rows.
  RiempiCacheArticoli(CacheArticoli, progressivo);

  // 4-5. Head, rows and e-invoice data, with their defaults and totals left alone.
  for (MemTable* t : {&Testa, &Dett, &DettPA}) {
    t->DisableControls();
    // Closing the head means it is opened again by the copy below, and its BeforeOpen then resets
    // the lookups inside this same transaction.
    t->Close();
    t->Tag = TagCaricamento;
  }
  auto fine = [&] {
    // Has to run on every way out after the tags are set: a table left at Tag 1 would skip its
    // defaults and totals during later editing, and its controls would stay off.
    for (MemTable* t : {&Testa, &Dett, &DettPA}) {
      t->Tag = 0;
      t->EnableControls();
    }
  };
  struct Copia {
    MemTable* tabella;
    QString sql;
    QString caption;
  };
  const QList<Copia> copie = {
      {&Testa, "Select * from DOCT where PROGRESSIVO=:P0", "NESSUNA_BARRA"},
      {&Dett, "Select * from DOCD where RIFTESTA=:P0", "Caricamento..."},
      {&DettPA, "Select * from DOCPA where RIFTESTA=:P0", "NESSUNA_BARRA"},
  };
  // The first copy that fails ends the load, with its text as the error. The tables copied before
  // it keep their new rows, so after a false result the contents are not a whole document.
  for (const Copia& c : copie) {
    const QString esito = TrasferisciQueryInDataSet(c.sql, db, *c.tabella, "FIRST", id, tipoId,
                                                    c.caption, nullptr, -1,
                                                    &dm_.servizio<StruttureDocumenti>());
    if (esito != QLatin1String("OK")) {
      errore_ = esito;
      fine();
      return false;
    }
  }
  // 6. Margins of the counted rows.
  if (Testa.RecordCount() > 0 && Testa.Edit()) {
    // Done before the tags return to 0, so that posting the margins counts as part of the load and
    // not as a user's change.
    ImpostaMargini(Testa, Dett);
    Testa.Post();
  }
  // 7.
  fine();
  // 8-9.
  LeggiCondizioniIntestatario(Testa.Value("FILIDESTDOC"));
  // The result of the previous call is not passed on: a holder whose category cannot be read keeps
  // the earlier one, and the document still counts as loaded.
  return true;
}

void TDMDocumento_RK::RiempiCacheCommesse(MemTable& cache, const QString& commessa) {
  cache.Close();
  cache.Open();
  // No job leaves the cache open and empty, which RicaricaSalvato takes as the right state for a
  // head without one.
  if (commessa.isEmpty()) return;
  QueryDataSet cantiere(connessione());
  cantiere.SetSQL(QStringLiteral(
      "Select CODICECOMPLETO2, CODICECOMPLETO from CANTIERI where CODICECOMPLETO2=:P0"));
  cantiere.SetParametro("P0", commessa);
  if (cantiere.Open() && cantiere.RecordCount() > 0 && cache.Append()) {
    // Codice1 is the code stored in the head's COMMESSA and Codice2 the one shown for it, as the
    // _COMMESSA lookup expects. A job not found leaves the cache empty.
    cache.SetValue("Codice1", cantiere.Value("CODICECOMPLETO2"));
    cache.SetValue("Codice2", cantiere.Value("CODICECOMPLETO"));
    cache.Post();
  }
}

bool TDMDocumento_RK::RicaricaSalvato(qint64 progressivo) {
  MemTable& Testa = *Tabella("TMemTesta");
  if (!Testa.Active()) return CaricaDocumento(progressivo);
  MemTable& Dett = *Tabella("TMemDett");
  MemTable& DettPA = *Tabella("TMemFPA");
  MemTable& commesse = *Tabella("TMemCommesse");
  errore_.clear();
  const QSqlDatabase db = connessione();
  LetturaInTransazione lettura(db);
  const QString commessa = Testa.Value("COMMESSA").toString();
  // The cache is good only with exactly one record holding the head's job.
  const bool commessaInCache = commesse.Active() && commesse.RecordCount() == 1 &&
                               commesse.Value("Codice1").toString() == commessa;
  // Without a job, the cache is refilled only to empty it when it still holds a record; with one,
  // only when the cached job differs. In the usual case, where the job has not changed, nothing is
  // read.
  if (commessa.isEmpty() ? commesse.RecordCount() > 0 : !commessaInCache)
    RiempiCacheCommesse(commesse, commessa);
  // The rows' items had their stock and orders counted again by the store: read before the
  // rows, whose lookups show them.
  if (letture_.Riga(Dett, QStringLiteral("select count(*) from DATASET where ARTICOLO>0"), {})
          .value(0)
          .toInt() > 0)
    RiempiCacheArticoli(*Tabella("TArticoliSuDocumento"), progressivo);
  for (MemTable* t : {&Testa, &Dett, &DettPA}) {
    t->DisableControls();
    t->Tag = TagCaricamento;
  }
  // The head is emptied, not closed: opening it again would read every lookup table again.
  Testa.EmptyTable();
  // The rows are closed and opened again below with Tag 1, so their AfterOpen also sets UltimaRiga
  // back to 0.
  Dett.Close();
  DettPA.Close();
  struct Copia {
    MemTable* tabella;
    const char* sql;
  };
  const Copia copie[] = {
      {&Testa, "Select * from DOCT where PROGRESSIVO=:P0"},
      {&Dett, "Select * from DOCD where RIFTESTA=:P0"},
      {&DettPA, "Select * from DOCPA where RIFTESTA=:P0"},
  };
  bool ok = true;
  for (const Copia& c : copie) {
    QueryDataSet q(db);
    q.SetSQL(QString::fromLatin1(c.sql));
    q.UsaStrutture(&dm_.servizio<StruttureDocumenti>());
    q.SetParametro("P0", progressivo);
    MemTable& t = *c.tabella;
    // The head was left open and is used as it is; the two tables closed above are opened here.
    ok = (t.Active() || t.Open()) && q.Open();
    if (!ok) errore_ = q.UltimoErrore().isEmpty() ? t.UltimoErrore() : q.UltimoErrore();
    // The loop ends at the last record or at the first one that cannot be copied.
    for (bool r = ok && q.First(); ok && r; r = q.Next())
      if (!CopiaRecord(t, q, false, true, 0)) {
        ok = false;
        errore_ = t.UltimoErrore();
        // Drops the half-filled record, after its error has been taken.
        t.Cancel();
      }
    // Leaves the loop rather than the method, so the tags and controls are still restored below.
    if (!ok) break;
    t.First();
  }
  // Margins are worked out only when all three tables were read, since they are sums over the
  // rows.
  if (ok && Testa.RecordCount() > 0 && Testa.Edit()) {
    ImpostaMargini(Testa, Dett);
    Testa.Post();
  }
  for (MemTable* t : {&Testa, &Dett, &DettPA}) {
    t->Tag = 0;
    t->EnableControls();
  }
  return ok;
}

bool TDMDocumento_RK::LeggiCondizioniIntestatario(const QVariant& filidestdoc) {
  // 8. The holder's product category; a failure keeps the previous one.
  QVariant categoria;
  int righe = 0;
  const bool letta =
      LeggiValoreSQL(QStringLiteral("Select CATMERC from SOGGETTI where PROGRESSIVO=:P0"),
                     QVariantList{filidestdoc}, QVariantList{TipoParametro::Intero},
                     connessione(), "CATMERC", righe, categoria);
  // A holder that does not exist also keeps the previous category, though the method still returns
  // true: the result tells whether the query worked, not whether it found a row.
  if (letta && righe > 0) CATMERC_CLI = categoria.toString();
  // 9.
  dm_.CaricaCondizioniParticolari(*this);
  return letta;
}

// --- e-invoice data rows ---------------------------------------------------------------------

void TDMDocumento_RK::ImpostaTagFPA(int tag) {
  MemTable& fpa = *Tabella("TMemFPA");
  // Here Tag serves as the section selector: 10 filters on SEZIONE='2.1.2', while 0 removes the
  // filter and shows every section.
  fpa.Tag = tag;
  const QString sezione = SezioneFPA(tag);
  // The sections are our own constants.
  fpa.SetFilter(sezione.isEmpty() ? QString() : "SEZIONE='" + sezione + "'");
}

void TDMDocumento_RK::TMemFPAAfterInsert(DataSet& d) {
  // During a load the stored values are about to be copied in, so no defaults are set and the head
  // is not put in edit.
  if (d.Tag == TagCaricamento) return;
  TestaInModifica();
  d.SetValue("PROGRESSIVO", 0);
  d.SetValue("RIFTESTA", ValoreTesta("PROGRESSIVO"));
  // With no section chosen, a new record goes to the first one. The call also changes d.Tag to 10,
  // so the next line finds 2.1.2 rather than an empty section.
  if (d.Tag == 0) ImpostaTagFPA(10);
  const QString sezione = SezioneFPA(d.Tag);
  d.SetValue("SEZIONE", sezione.isEmpty() ? QVariant() : QVariant(sezione));
}

void TDMDocumento_RK::TMemFPAAfterEdit(DataSet& d) {
  if (d.Tag != TagCaricamento) TestaInModifica();
}

bool TDMDocumento_RK::TMemFPABeforePost(DataSet& d) {
  // Has no test on Tag, so loaded records with a null flag get N as well.
  if (d.IsNull("CANCELLATO")) d.SetValue("CANCELLATO", "N");
  return true;
}

// --- agent and VAT code on every row ---------------------------------------------------------

void TDMDocumento_RK::ReimpostaAgente(qint64 age, double provvbase) {
  // Any answer but the first button leaves the rows untouched. After a yes, the update has no
  // condition and so reaches deleted rows too.
  if (interazione().Messaggio(
          QStringLiteral("Si desiderano reimpostare in automatico agente e provvigione base?"),
          TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return;
  // With the rows' events, so that each row's commission follows its new percentage.
  EseguiSQLSuDataSet(*Tabella("TMemDett"), QStringLiteral("Update DATASET set AGE=:P0, PROVV=:P1"),
                     QVariantList{age, provvbase},
                     QVariantList{TipoParametro::Intero, TipoParametro::Reale}, true);
}

void TDMDocumento_RK::ReimpostaIVA(const QString& codiceiva) {
  if (interazione().Messaggio(QStringLiteral("Si desidera reimpostare il codice IVA \"") +
                                  codiceiva + QStringLiteral("\" su tutto il documento?"),
                              TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return;
  // Runs with the rows' events on, as for the agent, so each row goes through its own edit and
  // post handlers with the new code.
  EseguiSQLSuDataSet(*Tabella("TMemDett"), QStringLiteral("Update DATASET set CODIVAART=:P0"),
                     QVariantList{codiceiva}, QVariantList{TipoParametro::Testo}, true);
}

}  // namespace orv
