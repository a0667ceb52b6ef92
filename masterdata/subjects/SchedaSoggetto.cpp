/*
 * Keeps the rules of one subject's card: loading, editing, saving, and the commands on its
 * addresses. The subject and its addresses are rows of the same table, held in the cached datasets
 * record_ and indirizzi_ and linked by IDPADRE. Mostra comes first, because it loads both. Field
 * changes on the subject go through Modifica, which respects the lock autoEdit_; Salva then writes
 * one of the two datasets through Scrivi, followed by the conditions. While sospeso_ is set no
 * statoCambiato goes out, so a long operation ends with one signal.
 */
#include "masterdata/subjects/SchedaSoggetto.h"

#include <QDate>
#include <QDateTime>
#include <QScopeGuard>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/Query.h"
#include "masterdata/services/CondizioniParticolari.h"
#include "masterdata/services/TFrameTabelleLookup_RK.h"
#include "masterdata/subjects/ElencoSoggetti.h"
#include "masterdata/subjects/LetteraSoggetti.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// A flag of a CHAR column, which comes padded with blanks.
bool Si(const QVariant& v) { return v.toString().trimmed() == QLatin1String("S"); }

bool InScrittura(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// CORRIERE is stored as R because C already stands for CLIENTE; the other letters are the
// captions' initials.
const char* const kTipi[][2] = {{"C", "CLIENTE"}, {"F", "FORNITORE"}, {"R", "CORRIERE"},
                                {"A", "AGENTE"},  {"L", "LIQUIDATORE"}};

// The display-only lookups: (field, key column, lookup table, its key, its text).
struct Ricerca {
  const char* campo;
  const char* chiave;
  // Position in NomiTabelle(), and the same number that InitTabelle and CampoDaTag use: 7 goes
  // with PAG in both places.
  int tabella;
  const char* codice;
  const char* testo;
};
// The constructor registers a calculated field for each row and Calcola fills it. An index above
// 13 would also need the constructor's loading loop to be extended.
const Ricerca kRicerche[] = {
    {"_TIPO_PAGAMENTO", "PAG", 7, "CODICE", "DESCR"},
    {"_BANCA_CLIENTE", "BANCA", 1, "CODICE", "BANCA"},
    {"_BANCA_INTERNA", "BANCA_INTERNA", 0, "CODICE", "CODICE"},
    {"_IVA", "IVA", 2, "CODICE", "DESCALIQUOTA"},
    {"_MODALITA_CONSEGNA", "CONS", 3, "CODICE", "DESCCONS"},
    {"_MODALITA_RESA", "RESA", 4, "CODICE", "DESCRESA"},
    {"_IMBALLAGGI", "IMBA", 6, "CODICE", "DESCIMB"},
    {"_MODALITA_TRASPORTO", "TRASP", 5, "CODICE", "DESCMTRASP"},
    {"_CORRIERE", "IDCORRIERE", 11, "PROGRESSIVO", "RAGSOC"},
    {"_AGENTE", "AGENTE", 12, "PROGRESSIVO", "RAGSOC"},
    {"_LIQUIDATORE", "IDLIQUIDATORE", 13, "PROGRESSIVO", "RAGSOC"},
};

// Boxes that keep their text as typed (all others force capitals).
bool Maiuscolo(const QString& campo) {
  // The list names the exceptions, so the result is true for a field that has to be capitalised.
  static const QStringList liberi = {"NOTE", "EMAIL", "EMAILCERT"};
  return !liberi.contains(campo.toUpper());
}

}  // namespace

// Accepts the letter or the whole caption, in any case and with blanks around it: "r" and "
// Corriere " both give R. Unknown text gives an empty string.
QString LetteraTipoSoggetto(const QString& tipo) {
  const QString t = tipo.trimmed().toUpper();
  for (const auto& k : kTipi)
    if (t == QLatin1String(k[0]) || t == QLatin1String(k[1])) return QLatin1String(k[0]);
  return {};
}

// Takes the letter alone: "f" gives FORNITORE, but the word "FORNITORE" gives an empty string.
QString NomeTipoSoggetto(const QString& lettera) {
  const QString t = lettera.trimmed().toUpper();
  for (const auto& k : kTipi)
    if (t == QLatin1String(k[0])) return QLatin1String(k[1]);
  return {};
}

// The name is cut before it is filtered: "ROSSI MARIO SRL" with id 42 is reduced to "ROSSI MARI",
// then filtered, and ends in "_42". The id keeps apart two subjects whose names begin alike.
QString IdentificativoAutomatico(const QString& ragsoc, qint64 id) {
  return FiltraCaratteri(ragsoc.left(10).trimmed(),
                         QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_")) +
         QLatin1Char('_') + QString::number(id);
}

// One instance per data module, found again by its object name and created at the first call, so
// that cards on the same data module share what is set in it.
ServiziSchedaSoggetto& ServiziSchedaSoggetto::di(TDM_RK& dm) {
  static constexpr char kNome[] = "ServiziSchedaSoggetto";
  if (auto* s = dm.findChild<ServiziSchedaSoggetto*>(kNome, Qt::FindDirectChildrenOnly)) return *s;
  auto* s = new ServiziSchedaSoggetto(&dm);  // owned by the data module
  s->setObjectName(kNome);
  return *s;
}

SchedaSoggetto::SchedaSoggetto(TDM_RK& dm, qint64 soggetto, const QString& tipo, QObject* parent)
    : QObject(parent),
      dm_(dm),
      soggetto_(soggetto),
      tipo_(tipo),
      record_(std::make_unique<DataSetInCache>(dm.Connessione)),
      indirizzi_(std::make_unique<DataSetInCache>(dm.Connessione)),
      look_(std::make_unique<TFrameTabelleLookup_RK>(dm)),
      selezionati_(std::make_unique<MemTable>()) {
  for (DataSetInCache* d : {record_.get(), indirizzi_.get()}) {
    d->Tabella = QStringLiteral("SOGGETTI");
    d->Chiave = QStringLiteral("PROGRESSIVO");
  }
  indirizzi_->Tag = 1;
  for (const Ricerca& r : kRicerche)
    record_->AggiungiCampoCalcolato(QLatin1String(r.campo), TipoDato::Testo, 250);
  record_->OnCalcFields = [this](DataSet& d) { Calcola(d); };
  // Set on the subject's dataset alone: addresses are posted without the completions of
  // PrimaDiPostare.
  record_->BeforePost = [this](DataSet& d) { return PrimaDiPostare(d); };
  StrutturaTabellaSoggetti(*selezionati_, true);
  for (int t = 0; t <= 13; ++t) look_->InitTabelle(t);
  // The shared picker is looked up at each call and not copied here, so one installed after the
  // card was built is still used. Without a picker the answer is empty, which SchedaSconto takes
  // as no choice.
  scegliSchedaSconto = [&dm] {
    const auto& scegli = ServiziSchedaSoggetto::di(dm).scegliSchedaSconto;
    return scegli ? scegli() : QString();
  };
}

SchedaSoggetto::~SchedaSoggetto() = default;

Interazione& SchedaSoggetto::interazione() const { return dm_.interazione(); }

// Just an "N" makes the user read-only; a null, empty or different value leaves editing allowed.
bool SchedaSoggetto::SolaLettura() const {
  return dm_.QUtente.value(QStringLiteral("INSEMOD_CLI")).toString().trimmed() == QLatin1String("N");
}

// Also run with id 0 for a new subject, so that record_ is open with its columns when
// NuovoSoggetto appends. Whether a row was found is checked by Mostra, not here.
bool SchedaSoggetto::Carica(qint64 id) {
  record_->Close();
  record_->SetSQL(QStringLiteral("Select * from SOGGETTI where PROGRESSIVO=:P"));
  record_->SetParametro(QStringLiteral("P"), id);
  return record_->Carica();
}

// Fills each display field by searching its lookup table from the top; the first row with the same
// key wins. Keys are compared as trimmed text, so padding blanks and numeric ids cause no
// mismatch. A blank key, a closed table or a missing code writes an empty text, which replaces the
// one shown before.
void SchedaSoggetto::Calcola(DataSet& d) {
  for (const Ricerca& r : kRicerche) {
    DataSet* t = look_->Tabella(TFrameTabelleLookup_RK::NomiTabelle().at(r.tabella));
    const QVariant chiave = d.Value(QLatin1String(r.chiave));
    QString testo;
    if (t && t->Active() && !chiave.isNull() && !chiave.toString().trimmed().isEmpty()) {
      const int c = t->FindField(QLatin1String(r.codice));
      const int v = t->FindField(QLatin1String(r.testo));
      for (int i = 0; c >= 0 && v >= 0 && i < t->RecordCount(); ++i)
        if (t->ValoreRiga(i, c).toString().trimmed() == chiave.toString().trimmed()) {
          testo = t->ValoreRiga(i, v).toString();
          break;
        }
    }
    d.SetValue(QLatin1String(r.campo), testo);
  }
}

bool SchedaSoggetto::Mostra() {
  // Listeners hear of the change once, after record and addresses are both in place. The guard
  // also signals on the early returns.
  sospeso_ = true;
  const auto riprendi = qScopeGuard([this] {
    sospeso_ = false;
    StatoCambiato();
  });
  if (!Carica(soggetto_)) return false;
  if (soggetto_ != 0) {
    if (record_->RecordCount() == 0) return false;
    // Has to follow Carica, because the ticks are read from the loaded row's STRINGAFIDO.
    CaricaFido();
    AggiornaCaption();
    // BloccaSblocca inverts the flag, so it is set to true here in order to come out false.
    autoEdit_ = true;
    BloccaSblocca();  // an existing subject opens locked
  } else {
    caption_ = QStringLiteral("Nuovo ") + tipo_;
    NuovoSoggetto();
    CaricaFido();
    // A new subject starts unlocked, unless the user is read-only.
    autoEdit_ = !SolaLettura();
  }
  CaricaIndirizzi();
  return true;
}

void SchedaSoggetto::NuovoSoggetto() {
  DataSet& r = *record_;
  r.Append();
  // Zero marks a row not yet saved and AUTOMATICO a code not yet chosen; IdECodice replaces both
  // when saving.
  r.SetValue(QStringLiteral("PROGRESSIVO"), 0);
  r.SetValue(QStringLiteral("IDENTIFICATIVO"), QStringLiteral("AUTOMATICO"));
  r.SetValue(QStringLiteral("TIPOINDIRIZZO"), QStringLiteral("SEDE"));
  r.SetValue(QStringLiteral("LISTINO"), QStringLiteral("1"));
  for (const char* c : {"IDPADRE", "IDLIQUIDATORE", "IDCORRIERE"}) r.SetValue(QLatin1String(c), 0);
  const QString t = tipo_.trimmed().toUpper();
  // The first letter serves for the other captions (FORNITORE gives F), but CORRIERE would give C
  // and be filed as a customer.
  r.SetValue(QStringLiteral("TIPOSOGG"), t == QLatin1String("CORRIERE") ? QStringLiteral("R") : t.left(1));
  for (const char* c : {"CANCELLATO", "PRIVACY", "SOSPIVA", "DESTPREDEF", "NOACCORPA"})
    r.SetValue(QLatin1String(c), QStringLiteral("N"));
  // The default row of each code table.
  for (const auto& [campo, tabella] : {std::pair{"CONS", "CONSEGNA"}, std::pair{"IMBA", "IMBALLI"},
                                       std::pair{"TRASP", "MODTRASP"}, std::pair{"RESA", "RESA"}}) {
    QueryDataSet q(dm_.Connessione);
    // When no row has PREDEF='S', or the query fails, the field is left unset.
    q.SetSQL(QStringLiteral("Select CODICE from %1 where PREDEF='S'").arg(QLatin1String(tabella)));
    if (q.Open() && q.RecordCount() > 0) r.SetValue(QLatin1String(campo), q.Value(0));
  }
  // These texts go straight into the row, so they don't get the capitals that ImpostaCampo
  // applies.
  r.SetValue(QStringLiteral("RAGSOC"), rs);
  r.SetValue(QStringLiteral("INDIRIZZO"), indi);
  r.SetValue(QStringLiteral("CAP"), cap);
  r.SetValue(QStringLiteral("CITTA"), citta);
  r.SetValue(QStringLiteral("PROV"), prov);
  r.SetValue(QStringLiteral("TELEF"), telef);
  focus_ = QStringLiteral("IDENTIFICATIVO");
}

// Rebuilds the tick list from the document types and the row's STRINGAFIDO. A code is searched
// together with its bars, so "1" is not found in "|12|". Calling it again throws away ticks that
// were not posted, which is how Annulla restores them.
void SchedaSoggetto::CaricaFido() {
  fido_.clear();
  const QString stringa = record_->Value("STRINGAFIDO").toString();
  QueryDataSet q(dm_.Connessione);
  // The null test is needed because in SQL a null compared with <>'S' is not true, and types
  // without a flag would drop out.
  q.SetSQL(QStringLiteral("Select * from TIPODOCEM where FLAG_SYS<>'ACQ' and FLAG_SYS<>'A' and "
                          "((CANCELLATO<>'S') or (CANCELLATO is null))"));
  if (!q.Open()) return;
  for (bool ok = q.First(); ok; ok = q.Next()) {
    const QString codice = q.Value("CODICE").toString();
    fido_ << VoceFido{codice, q.Value("DESCRIZIONE").toString(),
                      stringa.contains(QLatin1Char('|') + codice + QLatin1Char('|'))};
  }
}

// Each ticked code carries its own pair of bars: A and B give "|A||B|", the form CaricaFido
// searches.
QString SchedaSoggetto::StringaFido() const {
  QString s;
  for (const VoceFido& v : fido_)
    if (v.spuntata) s += QLatin1Char('|') + v.codice + QLatin1Char('|');
  return s;
}

// The tick stays in fido_ until PrimaDiPostare puts it in the row. Modifica is still called, so
// that the card is in editing and there is something to save.
bool SchedaSoggetto::SpuntaFido(int indice, bool spuntata) {
  if (indice < 0 || indice >= fido_.size() || !Modifica()) return false;
  fido_[indice].spuntata = spuntata;
  StatoCambiato();
  return true;
}

// For tipo_ CLIENTE, id 12 and name ROSSI the caption reads "CLIENTE:  (12)  -  ROSSI".
void SchedaSoggetto::AggiornaCaption() {
  caption_ = tipo_ + QStringLiteral(":  (") + record_->Value("PROGRESSIVO").toString() +
             QStringLiteral(")  -  ") + record_->Value("RAGSOC").toString();
}

// Inverts the lock and returns the new state, which for a read-only user is always false. An edit
// already in progress is not cancelled by locking.
bool SchedaSoggetto::BloccaSblocca() {
  autoEdit_ = !autoEdit_;
  if (SolaLettura()) autoEdit_ = false;
  StatoCambiato();
  return autoEdit_;
}

bool SchedaSoggetto::SoggettoInModifica() const { return InScrittura(*record_); }
bool SchedaSoggetto::IndirizzoInModifica() const { return InScrittura(*indirizzi_); }

void SchedaSoggetto::StatoCambiato() {
  if (!sospeso_) emit statoCambiato();
}

// Opens the row on demand for the methods that change it. A row already in editing is accepted
// even if the card was locked meanwhile; otherwise the card must be unlocked and hold a row.
bool SchedaSoggetto::Modifica() {
  if (SoggettoInModifica()) return true;
  if (!autoEdit_ || !record_->Active() || record_->RecordCount() == 0) return false;
  if (!record_->Edit()) return false;
  StatoCambiato();
  return true;
}

bool SchedaSoggetto::ImpostaCampo(const QString& campo, const QVariant& valore) {
  const int i = record_->FindField(campo);
  // Modifica is tested last, so an unknown or calculated field is refused without putting the card
  // in editing.
  if (i < 0 || record_->Field(i).Calcolato || !Modifica()) return false;
  QVariant v = valore;
  if (v.typeId() == QMetaType::QString && Maiuscolo(campo)) v = v.toString().toUpper();
  const bool ok = record_->SetValue(campo, v);
  StatoCambiato();
  return ok;
}

namespace {
// A typed text as a value of the column's type; invalid when it does not convert.
QVariant DaTesto(const DataSet& d, const QString& campo, const QString& testo) {
  const int i = d.FindField(campo);
  if (i < 0) return {};
  const TipoDato tipo = d.Field(i).Tipo;
  // Text keeps the blanks that were typed; for the other types they are trimmed before the
  // conversion.
  if (tipo == TipoDato::Testo || tipo == TipoDato::Memo) return testo;
  return DataSet::DaTestoDigitato(testo.trimmed(), tipo);
}
}  // namespace

// The text is converted first, so a value that doesn't fit the column leaves the card untouched.
// Esci comes last because its checks read the new value from the row.
bool SchedaSoggetto::Digita(const QString& campo, const QString& testo) {
  const QVariant v = DaTesto(*record_, campo, testo);
  if (!v.isValid()) return false;
  if (!ImpostaCampo(campo, v)) return false;
  Esci(campo);
  return true;
}

bool SchedaSoggetto::ImpostaCampoIndirizzo(const QString& campo, const QVariant& valore) {
  const int i = indirizzi_->FindField(campo);
  // The name comes from the subject; the id and the parent are the card's.
  static const QStringList fissi = {"PROGRESSIVO", "IDPADRE", "RAGSOC", "TIPOSOGG"};
  // Unlike ImpostaCampo this doesn't open the row: the address must already be in editing, by
  // command 0 or 1 of ComandoIndirizzo.
  if (i < 0 || fissi.contains(campo.toUpper()) || !IndirizzoInModifica()) return false;
  QVariant v = valore;
  if (v.typeId() == QMetaType::QString && Maiuscolo(campo)) v = v.toString().toUpper();
  return indirizzi_->SetValue(campo, v);
}

bool SchedaSoggetto::DigitaIndirizzo(const QString& campo, const QString& testo) {
  const QVariant v = DaTesto(*indirizzi_, campo, testo);
  return v.isValid() && ImpostaCampoIndirizzo(campo, v);
}

void SchedaSoggetto::Esci(const QString& campo) {
  const QString c = campo.toUpper();
  if (c == QLatin1String("PIVA") || c == QLatin1String("CFISC")) EsciPartitaIVA(c);
  if (c == QLatin1String("PROVVBASE") || c == QLatin1String("AGENTE")) EsciProvvigione();
}

// Warns when a main subject (IDPADRE 0) of the same kind already has this number. It applies while
// the row has no id, so a saved subject is not reported as a duplicate of itself. The typed value
// stays in the row whatever the answer.
void SchedaSoggetto::EsciPartitaIVA(const QString& campo) {
  if (!record_->Active() || record_->Value("PROGRESSIVO").toLongLong() > 0) return;
  const bool iva = campo.compare(QLatin1String("PIVA"), Qt::CaseInsensitive) == 0;
  const QString testo = record_->Value(iva ? "PIVA" : "CFISC").toString().trimmed();
  if (testo.isEmpty()) return;
  QueryDataSet q(dm_.Connessione);
  // A column name cannot be a bound parameter, so it is one of two fixed names; the typed text is
  // bound.
  q.SetSQL(QStringLiteral("Select * from SOGGETTI where %1=:A and IDPADRE=0 and TIPOSOGG=:T")
               .arg(iva ? QStringLiteral("PIVA") : QStringLiteral("CFISC")));
  q.SetParametro(QStringLiteral("A"), testo);
  q.SetParametro(QStringLiteral("T"), record_->Value("TIPOSOGG").toString());
  if (!q.Open() || q.RecordCount() == 0) return;
  q.First();
  QString m = iva ? QStringLiteral("Attenzione! Conflitto PARTITA IVA\r")
                  : QStringLiteral("Attenzione! Conflitto CODICE FISCALE\r");
  if (Si(q.Value("CANCELLATO")))
    m += QStringLiteral("Il cliente che si sta inserendo risulta già in anagrafica ma è stato "
                        "cancellato.\rIn questa caso è consigliabile recuperare la scheda "
                        "precedentemente inserita.\r");
  else
    m += QStringLiteral("Il cliente che si sta inserendo risulta già in anagrafica.\r");
  m += QStringLiteral("Si desidera aprirne adesso la scheda per un controllo apporofondito.");
  if (interazione().Messaggio(m, TMAvviso, QStringLiteral("Sì;No")) == PrimoPulsante)
    dm_.ApriSchedaCliente(q.Value("PROGRESSIVO").toLongLong());
}

// Marks PROVVBASE as missing when an agent is set and the value is null; a typed 0 counts as
// filled in. Removing the mark first clears it once the value is there and avoids listing it
// twice.
void SchedaSoggetto::EsciProvvigione() {
  if (!SoggettoInModifica()) return;
  evidenziati_.removeAll(QStringLiteral("PROVVBASE"));
  if (record_->Value("AGENTE").toLongLong() > 0 && record_->Value("PROVVBASE").isNull()) {
    agenteEspanso_ = true;
    evidenziati_ << QStringLiteral("PROVVBASE");
  }
  StatoCambiato();
}

// Runs at each Post of the subject and completes the columns that depend on others. It never
// refuses the post.
bool SchedaSoggetto::PrimaDiPostare(DataSet& d) {
  d.SetValue(QStringLiteral("STRINGAFIDO"), StringaFido());
  // Null, empty or any other value than S is stored as N.
  if (!Si(d.Value("NOACCORPA"))) d.SetValue(QStringLiteral("NOACCORPA"), QStringLiteral("N"));
  const QString iva = d.Value("IVA").toString().trimmed();
  if (!iva.isEmpty()) {
    if (d.Value("DI_NROPERAZIONI").toInt() == 0) d.SetValue(QStringLiteral("DI_NROPERAZIONI"), 9999);
    // The amount is compared without its decimals: 0.75 counts as zero and becomes 9999999, while
    // 1.20 is kept.
    if (static_cast<qint64>(d.Value("DI_IMPORTO").toDouble()) == 0) d.SetValue(QStringLiteral("DI_IMPORTO"), 9999999);
  }
  const qint64 id = d.Value("PROGRESSIVO").toLongLong();
  // For a new subject IdECodice has set the id before the post, so the first save gets here too.
  // If the query fails or returns no row, both progress columns keep their values and saving goes
  // on.
  if (id > 0 && !iva.isEmpty() && !d.Value("DI_DAL").isNull() && !d.Value("DI_AL").isNull()) {
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral("Select * from CALCOLO_DI(:A,:B,:C,:D)"));
    q.SetParametro(QStringLiteral("A"), id);
    q.SetParametro(QStringLiteral("B"), d.Value("DI_DAL").toDate());
    q.SetParametro(QStringLiteral("C"), d.Value("DI_AL").toDate());
    q.SetParametro(QStringLiteral("D"), iva);
    if (q.Open() && q.RecordCount() > 0) {
      d.SetValue(QStringLiteral("DI_PROGR_OP"), q.Value(0).toInt());
      d.SetValue(QStringLiteral("DI_PROGR_IMP"), q.Value(1).toDouble());
    }
  }
  return true;
}

bool SchedaSoggetto::Salva() {
  if (!InModifica()) return false;
  dm_.UltUpdClienti = QDateTime::currentDateTime();
  // Writing and reloading would signal at each step; the guard sends a single signal at the end,
  // on failure as well.
  sospeso_ = true;
  const auto riprendi = qScopeGuard([this] {
    sospeso_ = false;
    StatoCambiato();
  });
  const bool ok = TagBarra() == 1 ? SalvaIndirizzo() : SalvaSoggetto();
  if (!ok) return false;
  QString errore;
  // The conditions come after the row because a new subject has no id before. If they fail, the
  // row is already committed: the false result concerns the conditions alone.
  if (!ScriviCondizioni(&errore)) {
    interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  return true;
}

// With the conditions never opened there is nothing to write, which counts as success. If they
// were opened before the first save they still belong to customer 0, so they are moved to the real
// id first.
bool SchedaSoggetto::ScriviCondizioni(QString* errore) {
  if (!condizioni_) return true;
  if (condizioni_->Cliente() == 0 && soggetto_ > 0) condizioni_->InitFrame(soggetto_, 0);
  return condizioni_->Salva(errore);
}

// Used for subjects and addresses. The id is set before the code, which ends with it. Just the
// placeholders 0 and AUTOMATICO are replaced, so a second attempt after a failed write keeps the
// id already drawn, and a typed code is left as it is.
bool SchedaSoggetto::IdECodice(DataSet& d) {
  if (d.Value("PROGRESSIVO").toLongLong() == 0) {
    // A generator that cannot be read gives no id: a subject saved under 0 or -1 would collide.
    const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_SOGGETTI_ID"), dm_.Connessione);
    if (id <= 0) {
      interazione().Messaggio(QString::fromUtf8(MsgIdSoggettoNonOttenuto), TMErrore, QStringLiteral("Ok"));
      return false;
    }
    d.SetValue(QStringLiteral("PROGRESSIVO"), id);
  }
  if (d.Value("IDENTIFICATIVO").toString() == QLatin1String("AUTOMATICO"))
    d.SetValue(QStringLiteral("IDENTIFICATIVO"),
               IdentificativoAutomatico(d.Value("RAGSOC").toString(), d.Value("PROGRESSIVO").toLongLong()));
  return true;
}

// Posts the row into the cache, then applies the cache to the database in a transaction of its
// own. Success needs the post, the opening, the writing and the commit; the first that fails
// supplies the message.
bool SchedaSoggetto::Scrivi(DataSetInCache& d) {
  // Read before the post, so that the row can be found again if the write fails.
  const qint64 id = d.Value("PROGRESSIVO").toLongLong();
  QString errore;
  bool ok = d.Post();
  if (ok) {
    TransazioneFb t(dm_.Connessione);
    ok = t.aperta() && d.ApplicaModifiche(&errore) && t.conferma(&errore);
    // When the transaction did not open nothing was applied, so the reason has to come from the
    // transaction.
    if (!t.aperta()) errore = t.errore();
  } else {
    errore = d.UltimoErrore();
  }
  if (!ok) {
    // The row stays in editing, to be corrected, saved again or cancelled.
    interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    d.Locate(QStringLiteral("PROGRESSIVO"), id);
    if (!InScrittura(d)) d.Edit();
    return false;
  }
  // Comes after the commit, so that a failed write is not marked as done and can be repeated.
  d.SegnaScritte();
  return true;
}

bool SchedaSoggetto::SalvaIndirizzo() {
  DataSetInCache& a = *indirizzi_;
  if (!IdECodice(a)) return false;
  // Kept aside because the reload loses the current position.
  const qint64 id = a.Value("PROGRESSIVO").toLongLong();
  if (!Scrivi(a)) return false;
  CaricaIndirizzi();
  a.Locate(QStringLiteral("PROGRESSIVO"), id);
  return true;
}

bool SchedaSoggetto::SalvaSoggetto() {
  DataSetInCache& r = *record_;
  focus_.clear();
  evidenziati_.removeAll(QStringLiteral("PROVVBASE"));
  // The same test as in EsciProvvigione, but here it stops the save: agent 5 with a null PROVVBASE
  // is refused and the focus goes to that box, while PROVVBASE 0 passes.
  if (r.Value("AGENTE").toLongLong() > 0 && r.Value("PROVVBASE").isNull()) {
    agenteEspanso_ = true;
    evidenziati_ << QStringLiteral("PROVVBASE");
    focus_ = QStringLiteral("PROVVBASE");
    return false;
  }
  if (!IdECodice(r)) return false;
  const qint64 id = r.Value("PROGRESSIVO").toLongLong();
  if (!Scrivi(r)) return false;
  // True at the first save, when soggetto_ is still 0 and the row has just received its id.
  const bool nuovo = soggetto_ != id;
  soggetto_ = id;
  if (caption_.startsWith(QLatin1String("Nuov")) || nuovo) AggiornaCaption();
  const QString nazione = r.Value("NAZIONE").toString().trimmed().toUpper();
  // An empty country counts as Italian. The checks follow the write and just warn, so a doubtful
  // number doesn't prevent saving.
  if (nazione.isEmpty() || nazione == QLatin1String("IT")) {
    const QString piva = r.Value("PIVA").toString().trimmed().toUpper();
    const QString cf = r.Value("CFISC").toString().trimmed().toUpper();
    QString m;
    // The comma operator runs the check for the text it leaves in m; the outcome is judged by that
    // text and the return value is ignored.
    if (!piva.isEmpty() && (ControllaPartitaIVA(piva, m), !m.isEmpty()))
      interazione().Messaggio(QString::fromUtf8(MsgPartitaIvaDubbia), TMAvviso, QStringLiteral("Ok"),
                              QStringLiteral("Attenzione"));
    m.clear();
    // A fiscal code equal to the VAT number was already checked above and would bring a second
    // warning.
    if (!cf.isEmpty() && cf != piva && (ControllaCodiceFiscale(cf, m), !m.isEmpty()))
      interazione().Messaggio(QString::fromUtf8(MsgCodiceFiscaleDubbio), TMAvviso, QStringLiteral("Ok"),
                              QStringLiteral("Attenzione"));
  }
  if (nuovo) {
    // The stored row is read back, and after it the addresses, whose query needs the id in
    // record_.
    Carica(id);
    CaricaIndirizzi();
    emit ricaricato();
  }
  return true;
}

bool SchedaSoggetto::Annulla() {
  if (!InModifica()) return false;
  {
    sospeso_ = true;
    const auto riprendi = qScopeGuard([this] {
      sospeso_ = false;
      StatoCambiato();
    });
    if (TagBarra() == 1) {
      // On the address page just the address is undone; the subject's row is not touched.
      indirizzi_->Cancel();
      return true;
    }
    record_->Cancel();
    // The ticks live outside the row, so Cancel doesn't bring them back; they are read again from
    // STRINGAFIDO.
    CaricaFido();
    evidenziati_.clear();
  }
  // A subject that was never saved leaves nothing to show once cancelled, so the card is marked as
  // closed.
  if (soggetto_ == 0 && record_->Value("PROGRESSIVO").toLongLong() == 0) chiusa_ = true;
  return true;
}

bool SchedaSoggetto::PuoChiudere() {
  if (!InModifica()) return true;
  interazione().Messaggio(QString::fromUtf8(MsgSchedaSalvaAnnulla), TMInformazione, QStringLiteral("Ok"));
  return false;
}

// --- editors -------------------------------------------------------------------------------

QString SchedaSoggetto::CampoDaTag(int tag) {
  // The tags are the lookup table numbers. Tables without an editor here, such as 1, 11 and 12,
  // give an empty name, which the callers take as a refusal.
  switch (tag) {
    case 7: return QStringLiteral("PAG");
    case 0: return QStringLiteral("BANCA_INTERNA");
    case 3: return QStringLiteral("CONS");
    case 4: return QStringLiteral("RESA");
    case 6: return QStringLiteral("IMBA");
    case 5: return QStringLiteral("TRASP");
    case 2: return QStringLiteral("IVA");
    case 13: return QStringLiteral("IDLIQUIDATORE");
    default: return {};
  }
}

bool SchedaSoggetto::SceltaDaTabella(int tag, const QVariant& codice) {
  const QString campo = CampoDaTag(tag);
  if (campo.isEmpty()) return false;
  // Runs at each return below, a refused choice included, so the texts on the card follow the
  // current content of the table.
  const auto ricarica = qScopeGuard([this, tag] { RicaricaTabella(tag); });
  if (SoggettoInModifica()) return ImpostaCampo(campo, codice);
  // With the card unlocked but not in editing, the choice is written and saved at once. If an edit
  // was in progress, the value waits for the user's own save.
  if (autoEdit_) {
    sospeso_ = true;
    const bool impostato = ImpostaCampo(campo, codice);
    sospeso_ = false;
    return impostato && Salva();
  }
  interazione().Messaggio(QString::fromUtf8(MsgSchedaBloccata), TMInformazione, QStringLiteral("Ok"));
  return false;
}

void SchedaSoggetto::RicaricaTabella(int tag) {
  look_->InitTabelle(tag);
  if (record_->Active()) record_->Refresh();
  StatoCambiato();
}

// Clears the field just when the subject is already in editing; it neither opens the row nor
// saves, unlike SceltaDaTabella.
bool SchedaSoggetto::AzzeraDaTabella(int tag) {
  const QString campo = CampoDaTag(tag);
  if (campo.isEmpty() || !SoggettoInModifica()) return false;
  return record_->SetValue(campo, QVariant());
}

// Offers the values already used in SOGGETTI for ZONA and CATMERC, and an empty list for other
// fields. A locked card gets no CATMERC values, while ZONA is answered regardless.
QStringList SchedaSoggetto::Proposte(const QString& campo) {
  const QString c = campo.toUpper();
  QString sql;
  if (c == QLatin1String("ZONA")) {
    sql = QStringLiteral("Select distinct ZONA from SOGGETTI order by ZONA");
  } else if (c == QLatin1String("CATMERC")) {
    if (!SoggettoInModifica() && !autoEdit_) return {};
    sql = QStringLiteral("Select distinct CATMERC from SOGGETTI order by CATMERC ");
  } else {
    return {};
  }
  QStringList lista;
  QString corrente;
  CaricaListaDaSQL(sql, dm_.Connessione, lista, true, true, c, corrente);
  return lista;
}

// Clears IVA together with the columns that go with it. PrimaDiPostare fills in the DI_ limits
// when IVA is set, so after this they stay null on saving.
bool SchedaSoggetto::AzzeraIVAForzata() {
  if (!autoEdit_ || !Modifica()) return false;
  for (const char* c : {"IVA", "ESENTEIVA1", "ESENTEIVA2", "ESENTEIVA3", "ESENTEIVA4",
                        "DI_NROPERAZIONI", "DI_IMPORTO", "DI_DAL", "DI_AL", "DI_PROGR_OP",
                        "DI_PROGR_IMP"})
    record_->SetValue(QLatin1String(c), QVariant());
  StatoCambiato();
  return true;
}

bool SchedaSoggetto::SchedaSconto(int pulsante) {
  if (!record_->Active()) return false;
  if (!SoggettoInModifica() && !(autoEdit_ && Modifica())) return false;
  // Button 1 clears the reference; other buttons ask the picker, and an empty answer keeps the
  // present value.
  if (pulsante == 1) return record_->SetValue(QStringLiteral("RIFSCHEDASCONTO"), QString());
  const QString scheda = scegliSchedaSconto ? scegliSchedaSconto() : QString();
  return !scheda.isEmpty() && record_->SetValue(QStringLiteral("RIFSCHEDASCONTO"), scheda);
}

bool SchedaSoggetto::Mastrino(int pulsante) {
  if (!autoEdit_) return false;
  const QString tipo = record_->Value("TIPOSOGG").toString().trimmed();
  if (tipo != QLatin1String("C") && tipo != QLatin1String("F")) {
    interazione().Messaggio(QString::fromUtf8(MsgMastrinoSoloCliFor), TMInformazione, QStringLiteral("Ok"));
    return false;
  }
  if (record_->Value("PROGRESSIVO").toLongLong() == 0) {
    interazione().Messaggio(QString::fromUtf8(MsgMastrinoNonSalvato), TMInformazione, QStringLiteral("Ok"));
    return false;
  }
  switch (pulsante) {
    case 0: {
      QStringList messaggi;
      QString codice;
      // Noted before the call and compared with the state after it: a row that was in editing
      // still holds changes not yet stored, which must not be marked as written.
      const bool inModifica = SoggettoInModifica();
      dm_.DoMastrinoCliFor(&messaggi, *record_, codice, true, true);
      // Written in SOGGETTI already: the card's row is as stored unless it was being edited.
      if (!inModifica && !SoggettoInModifica()) record_->SegnaScritte();
      // The prefix is cut off: "ERR: conto assente" is shown as "conto assente".
      if (messaggi.size() == 1 && messaggi.first().startsWith(QLatin1String("ERR:")))
        interazione().Messaggio(messaggi.first().mid(4).trimmed(), TMAvviso, QStringLiteral("Ok"));
      StatoCambiato();
      return !codice.isEmpty();
    }
    case 1:
      dm_.SelezionaMastrinoCLIFOR(*record_, true, false);
      StatoCambiato();
      return true;
    case 2:
      if (!Modifica()) return false;
      record_->SetValue(QStringLiteral("PARTITARIO"), QString());
      StatoCambiato();
      return true;
    case 3: {
      // An empty code returns false; a code without a description brings a warning but still
      // returns true.
      const QString codice = record_->Value("PARTITARIO").toString();
      if (codice.isEmpty()) return false;
      const QString descrizione = dm_.GetMastrino(codice, QStringLiteral("DESCR"));
      if (descrizione.isEmpty())
        interazione().Messaggio(QString::fromUtf8(MsgMastrinoNonValido), TMAvviso, QStringLiteral("Ok"));
      else
        interazione().Messaggio(codice + QLatin1Char('\r') + descrizione, TMInformazione, QStringLiteral("Ok"));
      return true;
    }
    default:
      return false;
  }
}

bool SchedaSoggetto::Contropartita(int pulsante) {
  if (pulsante == 0) {
    const QVariant scelto = dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("LanciaPDC"), QVariantList{QString()},
                                                    dm_.TMemLudrafinTemporanea.get());
    // The tests run in order, so an empty choice doesn't put the card in editing.
    return !scelto.toString().isEmpty() && Modifica() &&
           record_->SetValue(QStringLiteral("CONTROP_VEND"), scelto.toString());
  }
  if (pulsante == 1) return Modifica() && record_->SetValue(QStringLiteral("CONTROP_VEND"), QString());
  const QString codice = record_->Value("CONTROP_VEND").toString();
  if (pulsante != 2 || codice.isEmpty()) return false;
  const QString descrizione = dm_.GetMastrino(codice, QStringLiteral("DESCR"));
  if (descrizione.isEmpty())
    interazione().Messaggio(QString::fromUtf8(MsgContoNonValido), TMAvviso, QStringLiteral("Ok"));
  else
    interazione().Messaggio(codice + QLatin1Char('\r') + descrizione, TMInformazione, QStringLiteral("Ok"));
  return true;
}

// --- addresses -----------------------------------------------------------------------------

void SchedaSoggetto::ImpostaMostraCancellati(bool mostra) {
  mostraCancellati_ = mostra;
  CaricaIndirizzi();
}

void SchedaSoggetto::CaricaIndirizzi() {
  const qint64 id = record_->Active() ? record_->Value("PROGRESSIVO").toLongLong() : 0;
  indirizzi_->Close();
  if (id <= 0) {
    // For a subject without an id the list is still opened, with its columns and no addresses.
    indirizzi_->SetSQL(QStringLiteral("Select * from SOGGETTI where IDPADRE=-1"));
  } else {
    indirizzi_->SetSQL(QStringLiteral("Select * from SOGGETTI where IDPADRE=:P") +
                       (mostraCancellati_ ? QString()
                                          : QStringLiteral(" and ((CANCELLATO is null) or (CANCELLATO<>'S')) ")));
    indirizzi_->SetParametro(QStringLiteral("P"), id);
  }
  indirizzi_->Carica();
  StatoCambiato();
}

bool SchedaSoggetto::IndirizzoAbilitato(int tag) const {
  // An address just appended has id 0 and doesn't count as a row until it is saved.
  const bool riga = indirizzi_->Active() && indirizzi_->RecordCount() > 0 &&
                    indirizzi_->Value("PROGRESSIVO").toLongLong() > 0;
  switch (tag) {
    // A new address needs a saved subject, whose id goes into IDPADRE, and no edit in progress.
    // The letter (3) is allowed on a locked card too, since it changes nothing in SOGGETTI.
    case 0: return autoEdit_ && record_->Value("PROGRESSIVO").toLongLong() > 0 && !InModifica();
    case 1:
    case 2: return autoEdit_ && riga && !InModifica();
    case 3: return riga;
    default: return false;
  }
}

bool SchedaSoggetto::ComandoIndirizzo(int tag) {
  if (!IndirizzoAbilitato(tag)) return false;
  DataSetInCache& a = *indirizzi_;
  switch (tag) {
    case 0: {
      a.Append();
      // The subject's stored columns first, then what makes it an address.
      for (int k = 0; k < a.FieldCount(); ++k) {
        // Columns are matched by name because record_ also has the calculated fields, which the
        // addresses lack.
        const int i = record_->FindField(a.Field(k).Nome);
        if (i >= 0 && !record_->Field(i).Calcolato) a.SetValue(k, record_->Value(i));
      }
      // The copied id and code must be replaced by the placeholders, or IdECodice would leave the
      // subject's own on the address.
      a.SetValue(QStringLiteral("PROGRESSIVO"), 0);
      a.SetValue(QStringLiteral("IDPADRE"), record_->Value("PROGRESSIVO"));
      a.SetValue(QStringLiteral("TIPOINDIRIZZO"), QStringLiteral("INDIRIZZO AGGIUNTIVO"));
      a.SetValue(QStringLiteral("CANCELLATO"), QStringLiteral("N"));
      a.SetValue(QStringLiteral("IDENTIFICATIVO"), QStringLiteral("AUTOMATICO"));
      a.SetValue(QStringLiteral("DESTPREDEF"), QStringLiteral("N"));
      a.SetValue(QStringLiteral("NOACCORPA"), QStringLiteral("N"));
      focus_ = QStringLiteral("IDENTIFICATIVO");
      break;
    }
    case 1:
      a.Edit();
      focus_ = QStringLiteral("INDIRIZZO");
      break;
    case 2: {
      // Inverts the flag and writes it at once, without waiting for Salva. The list is not
      // reloaded, so the row stays there and the same command can restore it.
      a.Edit();
      a.SetValue(QStringLiteral("CANCELLATO"),
                 Si(a.Value("CANCELLATO")) ? QStringLiteral("N") : QStringLiteral("S"));
      const qint64 id = a.Value("PROGRESSIVO").toLongLong();
      if (!Scrivi(a)) return false;
      a.Locate(QStringLiteral("PROGRESSIVO"), id);
      break;
    }
    case 3:
      return Lettera();
  }
  StatoCambiato();
  return true;
}

DataSet& SchedaSoggetto::SoggettiSelezionati() { return *selezionati_; }

// Copies the current address into a table of one row, since the letter gets a section per row. The
// table is closed and reopened first so that the previous letter's row is not merged again.
bool SchedaSoggetto::Lettera() {
  MemTable& s = *selezionati_;
  s.Close();
  s.Open();
  s.Append();
  for (int k = 0; k < s.FieldCount(); ++k) {
    const int i = indirizzi_->FindField(s.Field(k).Nome);
    if (i >= 0) s.SetValue(k, indirizzi_->Value(i));
  }
  s.Post();
  return !LetteraSoggetti(dm_, s).isEmpty();
}

// --- pages ---------------------------------------------------------------------------------

bool SchedaSoggetto::PuoEntrarePagina(int tag) const {
  // An address in editing keeps the user on its page. A subject in editing, or one not yet saved,
  // leaves pages 1 and 3 open; a saved one at rest opens them all.
  if (IndirizzoInModifica()) return false;
  if (SoggettoInModifica()) return tag == 1 || tag == 3;
  return tag == 1 || tag == 3 || soggetto_ > 0;
}

// Created at the first call and then kept, so a null condizioni_ tells ScriviCondizioni that there
// is nothing to save.
CondizioniParticolari& SchedaSoggetto::ApriCondizioni() {
  if (!condizioni_) {
    condizioni_ = std::make_unique<CondizioniParticolari>(dm_);
    condizioni_->editabile = [this] { return autoEdit_ || SoggettoInModifica(); };
    // A change of the conditions puts the card in edit, so that "Salva" is offered.
    condizioni_->modificato = [this] {
      // Calls Edit directly, without Modifica's test of the lock, which editabile applies for the
      // conditions.
      if (condizioni_->Modificato() && !SoggettoInModifica() && record_->RecordCount() > 0) {
        record_->Edit();
        StatoCambiato();
      }
    };
    // Comes after both callbacks are set, so they are in place while the conditions load. For a
    // new subject the id is still 0, which ScriviCondizioni corrects.
    condizioni_->InitFrame(soggetto_, 0);
  }
  return *condizioni_;
}

}  // namespace orv
