/*
 * Edits one ARTICOLI row together with its location row from COLLOCAZIONI. Mostra loads or builds
 * both datasets; the setters pass through Modifica, which opens editing only when the form is
 * unlocked, and StatoCambiato then pulls the other dataset into editing, rebuilds the composite
 * code and signals listeners. While sospeso_ is set that reaction is held back, so that multi-step
 * operations are seen as one change. BSalvaClick writes both rows in one transaction and
 * BAnnullaClick drops both edits. The remaining methods derive costs and prices, create labour
 * variants, and serve proposal lists and translations.
 */
#include "masterdata/items/SchedaArticolo.h"

#include <QDate>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include "core/config/Configurazione.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/items/Comuni.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/CopiaDataSet.h"
#include "masterdata/items/CatenaCosti.h"
#include "masterdata/pricelists/ArticoloInModifica.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

// The order is a contract: 0 is the list cost, 1-5 the base discounts, 6 the net cost, 7-11 the
// extra discounts, 12 the final cost. The loops here read CampiCosto[1 + i] and CampiCosto[7 + i],
// and the index is also what CatenaCosti receives, so moving an entry breaks the calculation.
const std::array<const char*, 13> CampiCosto = {
    "COSTOLORDO", "SCONTOF1", "SCONTOF2", "SCONTOF3", "SCONTOF4", "SCONTOF5",       "COSTONETTO",
    "SCONTOE1",   "SCONTOE2", "SCONTOE3", "SCONTOE4", "SCONTOE5", "COSTONETTISSIMO"};

// Gives the index of a cost field whatever its case, so "scontoe1" gives 7; -1 tells Digita that
// the field takes no part in the cost chain.
int PosizioneCosto(const QString& campo) {
  for (int i = 0; i < static_cast<int>(CampiCosto.size()); ++i)
    if (campo.compare(QLatin1String(CampiCosto[i]), Qt::CaseInsensitive) == 0) return i;
  return -1;
}

namespace {

// The order gives both the sequence of the parts in CODCOMPOSTO and the index of each flag in
// marcati_.
const char* const kParti[3] = {"FAMART", "CATART", "CODART"};
// Editors that keep what is typed in capitals.
const QStringList kMaiuscoli = {"CODART", "CODFORNITORE", "CODICEEAN13", "GRUPPOMERC", "DESCR3"};

bool InScrittura(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

double Numero(const DataSet& d, const QString& campo) { return d.Value(campo).toDouble(); }

// Matches the whole name, so PV1 to PV8 pass while PV9 and PV10 do not.
bool Prezzo(const QString& campo) {
  static const QRegularExpression pv(QStringLiteral("^PV[1-8]$"),
                                     QRegularExpression::CaseInsensitiveOption);
  return pv.match(campo).hasMatch();
}

// The country as the translation menu names it.
QString PaeseFiltrato(const QString& paese) {
  QString r;
  // Keeps only plain capitals, digits and the underscore: "San Marino" becomes "SANMARINO", and
  // accented letters drop out. Different spellings can therefore end in the same form, which
  // MenuTraduzioni has to allow for.
  for (QChar c : paese.toUpper())
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_') r += c;
  return r;
}

}  // namespace

// An articolo of 0 means a new item, and a clone_di above 0 names the item to copy from. Nothing
// is read here: Mostra does the loading.
SchedaArticolo::SchedaArticolo(TDM_RK& dm, qint64 articolo, qint64 clone_di, QObject* parent)
    : QObject(parent), dm_(dm), articolo_(articolo), cloneDi_(clone_di), record_(dm.Connessione) {
  record_.Tabella = QStringLiteral("ARTICOLI");
  record_.Chiave = QStringLiteral("PROGRESSIVO");
  // The three calculated fields are not columns of ARTICOLI; Calcola fills them, and ImpostaCampo
  // refuses to write them.
  record_.AggiungiCampoCalcolato(QStringLiteral("DISPO"), TipoDato::Reale);
  record_.AggiungiCampoCalcolato(QStringLiteral("_IVA"), TipoDato::Testo, 100);
  record_.AggiungiCampoCalcolato(QStringLiteral("_FORNITORE"), TipoDato::Testo, 100);
  record_.OnCalcFields = [this](DataSet& d) { Calcola(d); };
  record_.AfterInsert = [this](DataSet&) { NuoviPredefiniti(); };
  // The location lives in a small table with its own structure, filled by hand in Mostra and
  // written by BSalvaClick with explicit statements.
  colloc_.AggiungiCampo(QStringLiteral("ARTICOLO"), TipoDato::Intero64);
  colloc_.AggiungiCampo(QStringLiteral("POSIZIONE1"), TipoDato::Testo, 50);
  colloc_.AggiungiCampo(QStringLiteral("POSIZIONE2"), TipoDato::Testo, 50);
}

SchedaArticolo::~SchedaArticolo() = default;

Interazione& SchedaArticolo::interazione() const { return dm_.interazione(); }

bool SchedaArticolo::SolaLettura() const {
  return ArticoliSolaLettura(dm_);
}

// Mostra also calls this with 0 for a new item, so that the same query opens the fields to which
// the new row is appended.
bool SchedaArticolo::Carica(qint64 id) {
  record_.Close();
  record_.SetSQL(QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P"));
  record_.SetParametro(QStringLiteral("P"), id);
  return record_.Carica();
}

bool SchedaArticolo::Mostra() {
  // Filling the datasets would otherwise trigger StatoCambiato on half-loaded data. The guard
  // lifts the suspension on every return path, failures included, and then reports the state once.
  sospeso_ = true;
  const auto riprendi = qScopeGuard([this] {
    sospeso_ = false;
    StatoCambiato();
  });
  colloc_.Close();
  colloc_.Open();
  if (!Carica(articolo_)) return false;
  // Appends exactly one location row, with blank positions when none is stored. The id read from
  // and the id written are separate because a clone reads its source's location but keeps it under
  // 0 until it is saved.
  const auto leggiCollocazione = [this](qint64 da, qint64 articolo) {
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral("Select * from COLLOCAZIONI where ARTICOLO=:P"));
    q.SetParametro(QStringLiteral("P"), da);
    // With an id of 0 the test stops before the query is opened, so a new blank item costs no
    // read.
    const bool c = da > 0 && q.Open() && q.RecordCount() > 0;
    colloc_.Append();
    colloc_.SetValue(QStringLiteral("ARTICOLO"), articolo);
    colloc_.SetValue(QStringLiteral("POSIZIONE1"), c ? q.Value("POSIZIONE1") : QVariant(""));
    colloc_.SetValue(QStringLiteral("POSIZIONE2"), c ? q.Value("POSIZIONE2") : QVariant(""));
    colloc_.Post();
  };
  if (articolo_ != 0) {
    if (record_.RecordCount() == 0) return false;
    // BloccaSblocca toggles the flag, so it has to be true beforehand for the item to end up
    // locked.
    autoEdit_ = true;
    BloccaSblocca();  // an existing item opens locked
    AggiornaCaption();
    leggiCollocazione(articolo_, articolo_);
    return true;
  }
  caption_ = QStringLiteral("Nuovo Articolo");
  if (cloneDi_ > 0) {
    QueryDataSet origine(dm_.Connessione);
    origine.SetSQL(QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P"));
    origine.SetParametro(QStringLiteral("P"), cloneDi_);
    if (!origine.Open() || origine.RecordCount() == 0) return false;
    record_.Append();
    // The Append above has already run NuoviPredefiniti; the copy then writes the source's values
    // over those defaults, including its id, which is why PROGRESSIVO goes back to 0 afterwards.
    CopiaRecord(record_, origine, false, false, 0);
    record_.SetValue(QStringLiteral("PROGRESSIVO"), 0);
    leggiCollocazione(cloneDi_, 0);
  } else {
    record_.Append();
    leggiCollocazione(0, 0);
  }
  // Zero marks the item as not yet stored: BSalvaClick asks the generator for an id only when it
  // finds 0 here.
  record_.SetValue(QStringLiteral("PROGRESSIVO"), 0);
  if (cloneDi_ > 0) {
    // A source code "100" becomes "100 -bis", so the clone does not start with the same composite
    // code as its source.
    record_.SetValue(QStringLiteral("CODART"),
                     record_.Value("CODART").toString() + QStringLiteral(" -bis"));
    // CBFamExit rebuilds CODCOMPOSTO from the changed code. The suspension is lifted just for this
    // call because CBFamExit emits statoCambiato only when it is off.
    sospeso_ = false;
    CBFamExit();
    sospeso_ = true;
    // Stock, order quantities and link counts belong to the source item, so the clone starts from
    // zero.
    for (const char* c : {"SCMIN", "GIAC", "QTAODC", "QTAOAF", "NDISTINTA", "NCONNESSIONI",
                          "NALTERNATIVI", "NCOMPLETAMENTO"})
      record_.SetValue(QLatin1String(c), 0);
    record_.SetValue(QStringLiteral("CODICEEAN13"), QLatin1String(""));
    for (const char* c : {"INVENT", "AGGDALISTINO", "GESTITO"})
      record_.SetValue(QLatin1String(c), QStringLiteral("S"));
    // With the group blank, the group check of BSalvaClick applies to the clone as it does to any
    // new item.
    record_.SetValue(QStringLiteral("GRUPPOMERC"), QLatin1String(""));
    record_.SetValue(QStringLiteral("DATAULTPREZZO"), QDate::currentDate());
  }
  // Unlike an existing item, a new one opens unlocked, already in insertion.
  autoEdit_ = true;
  return true;
}

void SchedaArticolo::Ricarica() {
  // A reload during editing would throw away what the user has typed, and an item without an id
  // has nothing to read again.
  if (InModifica() || articolo_ <= 0) return;
  Carica(articolo_);
  emit ricaricato();
  StatoCambiato();
}

// Runs from AfterInsert, so each Append on record_ starts from these values; for a clone
// CopiaRecord then overwrites them.
void SchedaArticolo::NuoviPredefiniti() {
  DataSet& r = record_;
  const auto testo = [&r](std::initializer_list<const char*> campi, const QString& v) {
    for (const char* c : campi) r.SetValue(QLatin1String(c), v);
  };
  const auto zero = [&r](std::initializer_list<const char*> campi) {
    for (const char* c : campi) r.SetValue(QLatin1String(c), 0);
  };
  r.SetValue(QStringLiteral("PROGRESSIVO"), 0);
  testo({"CODFORNITORE", "FAMART", "CATART", "CODART", "CODCOMPOSTO", "DESCRIZIONE", "DESCR3"}, "");
  r.SetValue(QStringLiteral("UM"), QStringLiteral("Pz"));
  zero({"PESOUNIT", "SCMIN", "GIAC", "QTAODC", "QTAOAF", "COSTOLORDO", "SCONTOF1", "SCONTOF2",
        "SCONTOF3", "SCONTOF4", "SCONTOF5", "COSTONETTO", "SCONTOE1", "SCONTOE2", "SCONTOE3",
        "SCONTOE4", "SCONTOE5", "COSTONETTISSIMO"});
  r.SetValue(QStringLiteral("PRZQTA"), 1);
  // The general markup scheme is the row with customer and site 0 and "*" in every classification
  // column. Without it the markups are 0 and the two text settings stay empty.
  QueryDataSet schema(dm_.Connessione);
  schema.SetSQL(QStringLiteral(
      "Select * from RICARICHI where CLIENTE=0 and CANTIERE=0 and FAMIGLIA='*' and "
      "CATEGORIA='*' and FAMSCO='*' and FAMSTAT='*' and GRUPPOMERC='*' "));
  const bool c = schema.Open() && schema.RecordCount() > 0;
  r.SetValue(QStringLiteral("PARTIDA"), c ? schema.Value("PARTIDA").toString() : QString());
  r.SetValue(QStringLiteral("ECCEDILIS"), c ? schema.Value("CANEXCEED").toString() : QString());
  for (int i = 1; i <= 8; ++i) {
    // RIC1 to RIC8 of the scheme go to the fields RICARICO1 to RICARICO8 with the same number,
    // while the prices start at 0 until they are calculated.
    r.SetValue(QStringLiteral("RICARICO%1").arg(i), c ? schema.Value(QStringLiteral("RIC%1").arg(i)).toDouble() : 0.0);
    r.SetValue(QStringLiteral("PV%1").arg(i), 0);
  }
  r.SetValue(QStringLiteral("RICMIN"), c ? schema.Value("RICMIN").toDouble() : 0.0);
  // The table's default code, when one is marked: a second look the same way finds nothing more.
  QueryDataSet iva(dm_.Connessione);
  iva.SetSQL(QStringLiteral("Select * from ALIVA where PREDEF='S' "));
  r.SetValue(QStringLiteral("CATIVA"), iva.Open() && iva.RecordCount() > 0
                                            ? iva.Value("CODICE").toString().trimmed()
                                            : QString());
  zero({"GGRIORD", "LOTTOMIN", "NDISTINTA", "NCONNESSIONI", "NALTERNATIVI", "NCOMPLETAMENTO",
        "QTARISDISP", "HHGIODISP"});
  testo({"CODICEEAN13", "CONTAB_ACQ", "CONTAB_VEND", "FAMSCO", "FAMSTAT", "GRUPPOMERC"}, "");
  testo({"INVENT", "AGGDALISTINO", "GESTITO"}, QStringLiteral("S"));
  testo({"SCOLLEGA", "IS_RISORSA", "CODALTSUSTAMPA"}, QStringLiteral("N"));
  r.SetValue(QStringLiteral("DATAULTPREZZO"), QDate::currentDate());
  // An empty setting in the data module counts as "N", so the field is never left blank; the price
  // flag below follows the same rule.
  r.SetValue(QStringLiteral("AGG_COSTI_CON_DOC"),
             dm_.FlagAggioCosti.isEmpty() ? QStringLiteral("N") : dm_.FlagAggioCosti);
  r.SetValue(QStringLiteral("AGG_PREZZI_CON_DOC"),
             dm_.FlagAggioPrezzi.isEmpty() ? QStringLiteral("N") : dm_.FlagAggioPrezzi);
}

void SchedaArticolo::Calcola(DataSet& d) {
  const QVariant giac = d.Value("GIAC");
  // Availability is stock plus QTAOAF minus QTAODC: 10 in stock, 5 and 8 give 10 + 5 - 8 = 7. It
  // can go below zero.
  d.SetValue(QStringLiteral("DISPO"),
             giac.toDouble() + d.Value("QTAOAF").toDouble() - d.Value("QTAODC").toDouble());
  const QString iva = d.Value("CATIVA").toString().trimmed();
  // Calculated fields are worked out again and again, so the description is queried only when the
  // code differs from the last one looked up. A description changed in ALIVA meanwhile is not
  // noticed while the code stays the same.
  if (iva != ivaCodice_) {
    ivaCodice_ = iva;
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral("Select DESCALIQUOTA from ALIVA where CODICE=:P"));
    q.SetParametro(QStringLiteral("P"), iva);
    ivaDescrizione_ = q.Open() && q.RecordCount() > 0 ? q.Value(0).toString() : QString();
  }
  d.SetValue(QStringLiteral("_IVA"), ivaDescrizione_);
  const qint64 fo = d.Value("FILIFORNITORE").toLongLong();
  // Supplier 0 means none: the remembered name is cleared without a query.
  if (fo == 0) {
    foLookupProgr_ = 0;
    foLookupRs_.clear();
  } else if (fo != foLookupProgr_) {
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral("Select PROGRESSIVO, RAGSOC from SOGGETTI where PROGRESSIVO=:P"));
    q.SetParametro(QStringLiteral("P"), fo);
    const bool c = q.Open() && q.RecordCount() > 0;
    // The id is remembered even when no row was found, so a missing supplier gives an empty name
    // and is not searched for at each calculation.
    foLookupProgr_ = fo;
    foLookupRs_ = c ? q.Value("RAGSOC").toString() : QString();
  }
  d.SetValue(QStringLiteral("_FORNITORE"), foLookupRs_);
}

void SchedaArticolo::AggiornaCaption() {
  caption_ = QStringLiteral("Articolo: (") + record_.Value("PROGRESSIVO").toString() +
             QStringLiteral(")  -  ") + record_.Value("CODCOMPOSTO").toString();
}

bool SchedaArticolo::BloccaSblocca() {
  autoEdit_ = !autoEdit_;
  // For a user who may only read, the toggle has no effect: the form goes back to locked whatever
  // its earlier state.
  if (SolaLettura()) autoEdit_ = false;
  StatoCambiato();
  return autoEdit_;
}

bool SchedaArticolo::ArticoloInModifica() const { return InScrittura(record_); }

// Wider than ArticoloInModifica: an edit to the location alone counts too. Methods that write to
// the item's fields test the narrower one.
bool SchedaArticolo::InModifica() const { return InScrittura(record_) || InScrittura(colloc_); }

// The gate that the field setters pass through. An edit already open simply goes on, whereas
// starting one needs the form unlocked; an inactive or empty record is refused, except for a row
// being inserted.
bool SchedaArticolo::Modifica() {
  if (!record_.Active() || (record_.RecordCount() == 0 && !InScrittura(record_))) return false;
  if (!InModifica()) {
    if (!autoEdit_) return false;
    if (!record_.Edit()) return false;
  }
  // This brings the location into editing along with the item, so ImpostaPosizione can write to
  // colloc_ straight after.
  StatoCambiato();
  return InModifica();
}

void SchedaArticolo::StatoCambiato() {
  if (sospeso_) return;
  if (InModifica() && autoEdit_) {
    // The item and its location are edited and saved together.
    if (!InScrittura(record_)) record_.Edit();
    // An empty location table has no row to edit, hence the count test.
    if (!InScrittura(colloc_) && colloc_.RecordCount() > 0) colloc_.Edit();
  }
  // CBFamExit emits statoCambiato as well, so with the item in editing listeners hear it more than
  // once per call and must tolerate repeats.
  if (ArticoloInModifica()) CBFamExit();
  emit statoCambiato();
}

// Rebuilds the composite code and the flags of the missing parts. It writes to the record, so it
// does nothing outside editing.
void SchedaArticolo::CBFamExit() {
  if (!ArticoloInModifica()) return;
  QStringList parti;
  for (int i = 0; i < 3; ++i) {
    parti << record_.Value(QLatin1String(kParti[i])).toString();
    // A flag of 1 means the part is empty; BSalvaClick refuses to save while one is set.
    marcati_[i] = parti.last().isEmpty() ? 1 : 0;
  }
  // "TEC", "STD" and "100" give "TEC.STD.100". An empty part keeps its dot, as in "TEC..100", so
  // the positions stay readable.
  record_.SetValue(QStringLiteral("CODCOMPOSTO"), parti.join(u'.'));
  marcaCompleto_ = marcati_[0] + marcati_[1] + marcati_[2] >= 1 ? 1 : 0;
  if (!sospeso_) emit statoCambiato();
}

bool SchedaArticolo::ImpostaCampo(const QString& campo, const QVariant& valore) {
  // Unknown fields and calculated ones are refused before Modifica, so a bad name does not open an
  // edit.
  if (!record_.HasField(campo) || record_.Field(record_.FindField(campo)).Calcolato) return false;
  if (!Modifica()) return false;
  QVariant v = valore;
  // Only text is turned to capitals; a value of another type passes unchanged. The field name
  // itself may come in any case.
  if (kMaiuscoli.contains(campo.toUpper()) && v.typeId() == QMetaType::QString)
    v = v.toString().toUpper();
  return record_.SetValue(campo, v);
}

bool SchedaArticolo::ImpostaPosizione(const QString& campo, const QString& valore) {
  // ARTICOLO ties the location to its item and is not for the user to change.
  if (!colloc_.HasField(campo) || campo.compare("ARTICOLO", Qt::CaseInsensitive) == 0) return false;
  if (!Modifica()) return false;
  return colloc_.SetValue(campo, valore);
}

// Entry point for text typed in an editor: it converts the text by the field's type, stores it,
// then runs whatever depends on that field. Location fields go off first, as they are plain text.
bool SchedaArticolo::Digita(const QString& campo, const QString& testo) {
  if (colloc_.HasField(campo)) return ImpostaPosizione(campo, testo);
  const int pos = PosizioneCosto(campo);
  const int i = record_.FindField(campo);
  if (i < 0) return false;
  const TipoDato tipo = record_.Field(i).Tipo;
  const bool numerico = tipo == TipoDato::Intero || tipo == TipoDato::Intero64 ||
                        tipo == TipoDato::Decimale || tipo == TipoDato::Reale;
  QVariant valore = testo;
  if (pos >= 0 || Prezzo(campo) || numerico) {
    // An amount is read as Italians type it: "1.250,75", "12,5" and "12.5" alike.
    const auto v = leggiImportoDigitato(testo.trimmed());
    // Text that is no number is refused and the old value stays, while a blank box is stored as 0.
    if (!v && !testo.trimmed().isEmpty()) return false;
    valore = v ? *v : 0.0;
  }
  if (!ImpostaCampo(campo, valore)) return false;
  // ImpostaCampo reaches CBFamExit through Modifica, but before the new value is stored; this
  // second call makes CODCOMPOSTO and the flags reflect what was just typed.
  for (const char* p : kParti)
    if (campo.compare(QLatin1String(p), Qt::CaseInsensitive) == 0) CBFamExit();
  // The chain starts from the position just changed, so the new value must already be in the
  // record.
  if (pos >= 0) EdCostoListinoExit(pos);
  return true;
}

// Checks, assigns an id if needed, posts, then writes item and location in one transaction. Any
// refusal returns false with the record still in editing, so the user can correct it and try
// again.
bool SchedaArticolo::BSalvaClick() {
  if (!InModifica()) return false;
  // Between the two posts one dataset is in editing and the other is not; a StatoCambiato at that
  // moment would reopen the one just posted.
  sospeso_ = true;
  const auto riprendi = qScopeGuard([this] {
    sospeso_ = false;
    StatoCambiato();
  });
  focus_.clear();
  // Going backwards, CODART is reported before CATART and FAMART when several parts are missing.
  // Only one message appears, and focus_ names the field to go to.
  for (int i = 2; i >= 0; --i)
    if (marcati_[i]) {
      interazione().Messaggio(QString::fromUtf8(MsgCodiceNonValorizzato), TMAvviso,
                              QStringLiteral("Ok"));
      focus_ = QLatin1String(kParti[i]);
      return false;
    }
  if (record_.Value("GRUPPOMERC").toString().isEmpty()) {
    // The setting decides what a missing group does: "W" warns and goes on, "O" refuses the save,
    // and the default "F" says nothing.
    const QString modo = IniLeggiValore(dm_.FILE_CONFIGURAZIONE, QStringLiteral("GENERALE"),
                                        QStringLiteral("GRUPPOMERC_ARTICOLI"), QStringLiteral("F"));
    if (modo == QLatin1String("W"))
      interazione().Messaggio(QString::fromUtf8(MsgGruppoAvviso), TMAvviso, QStringLiteral("Ok"));
    if (modo == QLatin1String("O")) {
      interazione().Messaggio(QString::fromUtf8(MsgGruppoRifiuto), TMAvviso, QStringLiteral("Ok"));
      return false;
    }
  }
  if (record_.Value("PROGRESSIVO").toLongLong() == 0) {
    // A generator that cannot be read gives no id: an item saved under 0 or -1 would collide.
    const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_ARTICOLI_ID"), dm_.Connessione);
    if (id <= 0) {
      interazione().Messaggio(QString::fromUtf8(MsgIdNonOttenuto), TMErrore, QStringLiteral("Ok"));
      return false;
    }
    // The id stays in the record if a later step fails, so a second attempt uses it again instead
    // of drawing another.
    record_.SetValue(QStringLiteral("PROGRESSIVO"), id);
  }
  const qint64 v = record_.Value("PROGRESSIVO").toLongLong();
  if (ArticoloInModifica() && !record_.Post()) {
    interazione().Messaggio(QString::fromUtf8(MsgErroreSalvataggio), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  if (InScrittura(colloc_)) colloc_.Post();
  const QString p1 = colloc_.Value("POSIZIONE1").toString();
  const QString p2 = colloc_.Value("POSIZIONE2").toString();
  // The item and its location in one unit of work: neither is kept without the other.
  QString errore;
  bool scritto = false;
  {
    TransazioneFb t(dm_.Connessione);
    scritto = t.aperta() && record_.ApplicaModifiche(&errore);
    // The statement names no columns, so its values follow the table's order: item, first
    // position, second position. Firebird matches on the primary key when no MATCHING clause is
    // given, so an existing location is updated and a missing one inserted.
    if (scritto && (!p1.isEmpty() || !p2.isEmpty()))
      scritto = EseguiControllato(dm_.Connessione,
                                  QStringLiteral("Update or insert into COLLOCAZIONI values (?, ?, ?)"),
                                  {v, p1, p2}, &errore);
    else if (scritto)
      // Both positions cleared: the stored location is emptied too.
      scritto = EseguiControllato(
          dm_.Connessione,
          QStringLiteral("Update COLLOCAZIONI set POSIZIONE1='', POSIZIONE2='' where ARTICOLO=?"),
          {v}, &errore);
    // The commit is reached only when both writes succeeded, and its own failure counts as a
    // failed save.
    scritto = scritto && t.conferma(&errore);
  }
  // The transaction's block has ended by now, so none is held open while the user reads the
  // message.
  if (!scritto) {
    interazione().Messaggio(QString::fromUtf8(MsgErroreSalvataggio), TMErrore, QStringLiteral("Ok"));
    // The record stays in editing, to be corrected, saved again or cancelled.
    if (!InScrittura(record_)) record_.Edit();
    if (colloc_.RecordCount() > 0 && !InScrittura(colloc_)) colloc_.Edit();
    return false;
  }
  record_.SegnaScritte();
  // True after the first save of a new item: the form adopts the id and reads the row back from
  // the database.
  if (v != articolo_) {
    articolo_ = v;
    Carica(v);
    AggiornaCaption();
    emit ricaricato();
  }
  return true;
}

bool SchedaArticolo::BAnnullaClick() {
  if (!InModifica()) return false;
  {
    // If StatoCambiato ran between the two cancels it would find the location still in editing and
    // put the item back into editing. The inner block makes the guard fire before chiusa_ is set.
    sospeso_ = true;
    const auto riprendi = qScopeGuard([this] {
      sospeso_ = false;
      StatoCambiato();
    });
    record_.Cancel();
    if (InScrittura(colloc_)) colloc_.Cancel();
  }
  // A new item has no stored row to return to, so cancelling it closes the form.
  if (articolo_ == 0) chiusa_ = true;
  return true;
}

// Nothing is saved or dropped on the user's behalf: with the item in editing the closing is
// refused and the message asks for a choice.
bool SchedaArticolo::PuoChiudere() {
  if (!ArticoloInModifica()) return true;
  interazione().Messaggio(QString::fromUtf8(MsgSchedaSalvaAnnulla), TMInformazione, QStringLiteral("Ok"));
  return false;
}

// The command is offered only on a stored standard labour item: family TEC, category STD and a
// group starting with "OPERAI", so "OPERAI2" qualifies too. The variants it creates differ in
// category, so it is not offered on them.
bool SchedaArticolo::ManodoperaVisibile() const {
  if (InModifica() || record_.RecordCount() == 0) return false;
  return record_.Value("GRUPPOMERC").toString().startsWith(QLatin1String("OPERAI")) &&
         record_.Value("PROGRESSIVO").toLongLong() >= 1 &&
         record_.Value("CATART").toString() == QLatin1String("STD") &&
         record_.Value("FAMART").toString() == QLatin1String("TEC");
}

// Reads the whole cost chain into one structure, lets CatenaCosti work it out from the changed
// position, and writes every field back.
void SchedaArticolo::EdCostoListinoExit(int posizione) {
  if (!ArticoloInModifica()) return;
  CostiArticolo c;
  c.listino = Numero(record_, "COSTOLORDO");
  c.netto = Numero(record_, "COSTONETTO");
  c.nettissimo = Numero(record_, "COSTONETTISSIMO");
  for (int i = 0; i < 5; ++i) {
    c.base[i] = Numero(record_, CampiCosto[1 + i]);
    c.extra[i] = Numero(record_, CampiCosto[7 + i]);
  }
  c = CatenaCosti(c, posizione);
  record_.SetValue(QStringLiteral("COSTOLORDO"), c.listino);
  record_.SetValue(QStringLiteral("COSTONETTO"), c.netto);
  record_.SetValue(QStringLiteral("COSTONETTISSIMO"), c.nettissimo);
  for (int i = 0; i < 5; ++i) {
    record_.SetValue(QLatin1String(CampiCosto[1 + i]), c.base[i]);
    record_.SetValue(QLatin1String(CampiCosto[7 + i]), c.extra[i]);
  }
}

bool SchedaArticolo::BCalcolaPrezziClick() {
  if (!ArticoloInModifica()) return false;
  array8prezzi prezzi{};
  try {
    // A SCOLLEGA of "S" turns this argument to false. The array only satisfies the call and is not
    // read afterwards.
    dm_.RiCalcolaPrezzo(record_, 0, 0, record_.Value("SCOLLEGA").toString() != QLatin1String("S"),
                        false, prezzi, 0, 0, 5);
  } catch (const ErroreDati& e) {
    interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  return true;
}

QString SchedaArticolo::TestoPrezzo(const QString& campo) const {
  QString testo;
  dm_.CampoFloatGetText(record_.Value(campo), testo, true);
  return testo;
}

int SchedaArticolo::BManodoperaClick() {
  if (interazione().Messaggio(QString::fromUtf8(DomandaManodopera), TMDomanda,
                              QStringLiteral("Sì;No")) != PrimoPulsante)
    return 0;
  int fatti = 0;
  // The variants are independent: cancelling the dialogs of one skips it and moves on to the next,
  // and the result counts those that were made.
  for (const auto& [k, t] : {std::pair{"STR", "straordinario"}, std::pair{"NOT", "notturno"},
                             std::pair{"FES", "festivo"}, std::pair{"TRA", "trasferta"},
                             std::pair{"VIA", "viaggio"}})
    if (CreaArticoloManodopera(QLatin1String(k), QLatin1String(t))) ++fatti;
  return fatti;
}

// Creates or refreshes the item that shares this one's family and code but has `codice` as its
// category. Cancelling either dialog leaves the database untouched.
bool SchedaArticolo::CreaArticoloManodopera(const QString& codice, const QString& descrizione) {
  QVariant r;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Numero),
                    QStringLiteral("Variazione % da standard --> ") + descrizione,
                    InputNumero(FormatoNumero::Decimale), {}, 0, r, true) != 1)
    return false;
  const double p = PrimoDellaRisposta(r).toDouble();
  QVariant arr;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Arrotonda), QStringLiteral("Arrotondamento ") + descrizione,
                    {}, {}, QVariantList{QStringLiteral("v"), 2}, arr, true) != 1)
    return false;
  const QVariantList a = arr.toList();
  // An incomplete answer falls back to mode "v" and two decimals, the same values the dialog
  // proposes.
  const QString modo = a.value(0, QStringLiteral("v")).toString();
  const int decimali = a.value(1, 2).toInt();
  try {
    DataSetInCache variante(dm_.Connessione);
    variante.Tabella = QStringLiteral("ARTICOLI");
    variante.Chiave = QStringLiteral("PROGRESSIVO");
    variante.SetSQL(QStringLiteral(
        "Select * from ARTICOLI where FAMART=:A and CATART=:B and CODART=:C"));
    variante.SetParametro(QStringLiteral("A"), record_.Value("FAMART"));
    variante.SetParametro(QStringLiteral("B"), codice);
    variante.SetParametro(QStringLiteral("C"), record_.Value("CODART"));
    if (!variante.Carica()) throw ErroreDati(variante.UltimoErrore());
    // With several matching items there is no telling which one to update, so none is touched.
    if (variante.RecordCount() > 1) return false;
    const bool trovata = variante.RecordCount() == 1;
    if (trovata) {
      variante.First();
      variante.Edit();
    } else {
      variante.Append();
    }
    // The copy below overwrites PROGRESSIVO with the standard item's id, so the variant's own is
    // set aside first and put back after; 0 stands for a new row. Without this the variant would
    // carry the id of the item it comes from.
    const qint64 tenuto = trovata ? variante.Value("PROGRESSIVO").toLongLong() : 0;
    CopiaRecord(variante, record_, false, false, 0);
    variante.SetValue(QStringLiteral("PROGRESSIVO"), tenuto);
    variante.SetValue(QStringLiteral("CATART"), codice);
    // With a variation of 0 the copied costs and prices stand as they are.
    if (p != 0) {
      // The percentage applies to the list cost: 20.00 with +25 gives 125 * 20 / 100 = 25.00, and
      // with -10 gives 18.00, rounded next as chosen.
      double L = (p + 100) * Numero(variante, "COSTOLORDO") / 100;
      RoundMio(L, decimali, modo);
      std::array<double, 5> F{}, E{};
      for (int i = 0; i < 5; ++i) {
        F[i] = Numero(variante, CampiCosto[1 + i]);
        E[i] = Numero(variante, CampiCosto[7 + i]);
      }
      // The two discount groups work in sequence: the base ones take the list cost to the net, the
      // extra ones take the net to the final cost. Prices are recalculated only after these are
      // stored.
      const double N = Scontato(L, F);
      variante.SetValue(QStringLiteral("COSTOLORDO"), L);
      variante.SetValue(QStringLiteral("COSTONETTO"), N);
      variante.SetValue(QStringLiteral("COSTONETTISSIMO"), Scontato(N, E));
      array8prezzi prezzi{};
      dm_.RiCalcolaPrezzo(variante, 0, 0, false, false, prezzi, 0, 0, 2);
    }
    PostaEScrivi(variante, dm_.Connessione);
  } catch (const ErroreDati& e) {
    interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  return true;
}

// Builds the drop-down values for a field, a blank first. An unknown field gives an empty list
// without even the blank.
QStringList SchedaArticolo::Proposte(const QString& campo) {
  const QString c = campo.toUpper();
  QString sql;
  QVariant prima;
  if (c == QLatin1String("FAMART")) {
    sql = QStringLiteral("Select distinct CODICESTR2 from ALBEROARTICOLI where "
                         "CODICESTRPARENT2='' and TIPO_FAMART='S' order by CODICESTR2");
  } else if (c == QLatin1String("CATART")) {
    prima = record_.Value("FAMART");
    sql = QStringLiteral("Select distinct CODICESTR2 from ALBEROARTICOLI where "
                         "CODICESTRPARENT2=:P and TIPO_FAMART='S' order by CODICESTR2");
  } else if (c == QLatin1String("POSIZIONE1")) {
    sql = QStringLiteral("Select distinct POSIZIONE1 from COLLOCAZIONI order by POSIZIONE1");
  } else if (c == QLatin1String("POSIZIONE2")) {
    prima = colloc_.Value("POSIZIONE1");
    sql = QStringLiteral("Select distinct POSIZIONE2 from COLLOCAZIONI where POSIZIONE1=:P "
                         "order by POSIZIONE2");
  } else if (c == QLatin1String("FAMSCO") || c == QLatin1String("FAMSTAT")) {
    // A column name cannot be a bound parameter, so it goes into the text; c can only be one of
    // the two names just compared.
    sql = QStringLiteral("Select distinct %1 from ARTICOLI order by %1").arg(c);
  } else if (c == QLatin1String("CATIVA")) {
    sql = QStringLiteral("Select trim(CODICE) from ALIVA where coalesce(CANCELLATO, 'N')<>'S' "
                         "order by CODICE");
  } else {
    return {};
  }
  // A dependent list needs its parent: no categories before a family is chosen, no second
  // positions before a first. An invalid `prima` means the field has no parent.
  if (prima.isValid() && prima.toString().isEmpty()) return {};
  // These three lists are given even on a locked form; the others need it unlocked or in editing.
  const bool elenco = c == QLatin1String("FAMSCO") || c == QLatin1String("FAMSTAT") ||
                      c == QLatin1String("CATIVA");
  if (!elenco && !(autoEdit_ || InModifica())) return {};
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(sql);
  if (prima.isValid()) q.SetParametro(QStringLiteral("P"), prima);
  QStringList r{QString()};
  if (q.Open())
    for (bool ok = q.First(); ok; ok = q.Next()) r << q.Value(0).toString();
  return r;
}

// During an edit the code is just one more change, kept or dropped with the rest. Otherwise it is
// set and saved at once, which opens and closes an edit of its own and passes all the checks of
// BSalvaClick.
bool SchedaArticolo::ImpostaIva(const QString& codice) {
  if (ArticoloInModifica()) return ImpostaCampo(QStringLiteral("CATIVA"), codice);
  if (!autoEdit_) {
    interazione().Messaggio(QString::fromUtf8(MsgSchedaBloccata), TMInformazione,
                            QStringLiteral("Ok"));
    return false;
  }
  return ImpostaCampo(QStringLiteral("CATIVA"), codice) && BSalvaClick();
}

bool SchedaArticolo::PuoEntrarePagina(int n) const {
  if (InModifica()) return false;
  // Page 2 needs an item with an id; the other pages only need no edit to be open.
  return n != 2 || articolo_ > 0;
}

bool SchedaArticolo::MenuTraduzioni(QList<VoceTraduzione>& voci) {
  voci.clear();
  if (!autoEdit_) {
    interazione().Messaggio(QString::fromUtf8(MsgSchedaBloccata), TMInformazione,
                            QStringLiteral("Ok"));
    return false;
  }
  if (articolo_ <= 0) return false;
  // A translation is stored under the menu's form of the country: the tick compares that form,
  // so a country written with blanks is ticked once it has one.
  QSet<QString> tradotti;
  QueryDataSet t(dm_.Connessione);
  t.SetSQL(QStringLiteral("Select PAESE from TRADUZIONI where ARTICOLO=:P"));
  t.SetParametro(QStringLiteral("P"), articolo_);
  if (t.Open())
    for (bool ok = t.First(); ok; ok = t.Next()) tradotti << PaeseFiltrato(t.Value(0).toString());
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select distinct trim(NAZIONE) as NAZIONE from SOGGETTI where NAZIONE "
                          "is not null and NAZIONE<>'' order by 1"));
  if (!q.Open()) return false;
  for (bool ok = q.First(); ok; ok = q.Next()) {
    const QString paese = q.Value(0).toString();
    const QString nome = QStringLiteral("MENUTRAD_") + PaeseFiltrato(paese);
    // Two spellings that filter to the same name, such as "San Marino" and "SAN-MARINO", give one
    // entry, captioned from the first one read. ImpostaTraduzione could not tell them apart by
    // name.
    if (std::any_of(voci.cbegin(), voci.cend(), [&](const VoceTraduzione& v) { return v.nome == nome; }))
      continue;
    voci << VoceTraduzione{nome, paese.trimmed().toUpper(), tradotti.contains(PaeseFiltrato(paese))};
  }
  return true;
}

bool SchedaArticolo::ImpostaTraduzione(const QString& nomeVoce) {
  if (!nomeVoce.startsWith(QLatin1String("MENUTRAD_")) || articolo_ <= 0) return false;
  // Skips the nine characters of "MENUTRAD_": "MENUTRAD_SANMARINO" gives "SANMARINO", the form
  // under which the translation is stored.
  const QString paese = nomeVoce.mid(9);
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral(
      "Select PROGRESSIVO, TRADUZIONE from TRADUZIONI where PAESE=:A and ARTICOLO=:B"));
  q.SetParametro(QStringLiteral("A"), paese);
  q.SetParametro(QStringLiteral("B"), articolo_);
  if (!q.Open()) return false;
  // Zero means there is no translation yet, and this value later decides between delete, update
  // and insert.
  const qint64 a = q.RecordCount() > 0 ? q.Value("PROGRESSIVO").toLongLong() : 0;
  QVariant r;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::TestoLibero),
                    QStringLiteral("Inserisci/Modifica traduzione per (") + paese + u')', {}, {},
                    q.RecordCount() > 0 ? q.Value("TRADUZIONE") : QVariant(QString()), r,
                    true) != 1)
    return false;
  const QString testo = PrimoDellaRisposta(r).toString();
  QString errore;
  if (testo.trimmed().isEmpty()) {
    // Nothing to keep: an existing translation goes, a missing one stays missing.
    if (a <= 0) return true;
    return EseguiControllato(dm_.Connessione,
                             QStringLiteral("Delete from TRADUZIONI where PROGRESSIVO=?"), {a},
                             &errore);
  }
  const bool ok =
      a > 0 ? EseguiControllato(dm_.Connessione,
                                QStringLiteral("Update TRADUZIONI set ARTICOLO=?, PAESE=?, "
                                               "TRADUZIONE=? where PROGRESSIVO=?"),
                                {articolo_, paese, testo, a}, &errore)
            : EseguiControllato(dm_.Connessione,
                                QStringLiteral("Insert into TRADUZIONI (PROGRESSIVO, ARTICOLO, "
                                               "PAESE, TRADUZIONE) values (0, ?, ?, ?)"),
                                {articolo_, paese, testo}, &errore);
  if (!ok) interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  return ok;
}

}  // namespace orv
