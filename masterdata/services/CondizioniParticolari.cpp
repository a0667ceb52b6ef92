/*
 * Keeps three in-memory lists of FORZAVOCI rows for one customer or site: fixed items, automatic
 * items and text entries. InitFrame loads the document kinds and then the lists; edits, drops and
 * menu commands change the rows in memory, and Salva writes all three back in one transaction and
 * reloads them. Changes pass through the table hooks, where Nuova fills defaults, PrimaDiPostare
 * normalises the row and DopoPost reports pending work. Two flags steer those hooks: caricando_
 * marks a load and comando_ marks a change of ticks. Comando first asks Abilitato, so a command
 * that is not enabled does nothing.
 */
#include "masterdata/services/CondizioniParticolari.h"

#include <QDate>
#include <QScopeGuard>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "masterdata/items/Comuni.h"
#include "masterdata/services/XMLRecord.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// Widest validity period: Nuova gives it to new rows, and PrimaDiPostare uses each end to replace
// a missing or invalid date.
const QDate kDal(2000, 1, 1);
const QDate kAl(2050, 12, 31);

bool InScrittura(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// The three lists share this structure, so a column index means the same field in each of them.
// Copy and paste between lists relies on it, because Comando stores a row as values by index.
void Struttura(MemTable& t) {
  const auto c = [&t](const char* n, TipoDato tipo, int dim = 0, int dec = 0) {
    t.AggiungiCampo(QLatin1String(n), tipo, dim, dec);
  };
  c("ID", TipoDato::Intero64);
  c("CLIFOR", TipoDato::Intero64);
  c("CANTIERE", TipoDato::Intero64);
  c("TIPO", TipoDato::Testo, 1);
  c("DOVE", TipoDato::Testo, 1);
  c("TIPODOC", TipoDato::Testo, 3);
  c("ARTICOLO", TipoDato::Intero64);
  c("COMUNICAZIONE", TipoDato::Memo);
  c("QTA", TipoDato::Decimale, 15, 2);
  c("PREZZO", TipoDato::Decimale, 15, 5);
  c("SCONTO", TipoDato::Decimale, 15, 2);
  c("COSTO", TipoDato::Decimale, 15, 2);
  c("NOTAINTERNA", TipoDato::Memo);
  c("DAL", TipoDato::Data);
  c("AL", TipoDato::Data);
  c("PRZFISSO", TipoDato::Testo, 1);
  c("CALCOLALO", TipoDato::Testo, 1);
  c("STAMPALO", TipoDato::Testo, 1);
  c("LookCodiceArticolo", TipoDato::Testo, 100);
  c("LookTipoDoc", TipoDato::Testo, 100);
  // From here to IDGLOBALE the columns are working data kept by this class: the tick, the deletion
  // mark, the expiry mark and the row number given by PrimaDiPostare.
  c("SELEZIONATO", TipoDato::Testo, 1);
  c("CANCELLATO", TipoDato::Testo, 1);
  c("SCADUTO", TipoDato::Testo, 1);
  c("IDGLOBALE", TipoDato::Intero64);
}

// These texts are both the entries returned by Comandi and the keys that Abilitato and Comando
// compare, so a command must be passed with exactly this wording.
const char* const kSelTutto = "Seleziona tutto";
const char* const kSelNessuno = "Deseleziona tutto";
const char* const kSelInverti = "Inverti selezione";
const char* const kModifica = "Modifica voce selezionata";
const char* const kPrezzi = "Aggiorna prezzi (su articoli selezionati)";
const char* const kCosti = "Aggiorna costi (su articoli selezionati)";
const char* const kPeriodo = "Modifica periodo (su articoli selezionati)";
const char* const kSconto = "Imposta sconto (su articoli selezionati)";
const char* const kTipoDoc = "Imposta tipo documento (su articoli selezionati)";
const char* const kCopiaSel = "Copia selezionati";
const char* const kIncolla = "Incolla";
const char* const kEliminaSel = "Elimina articoli selezionati";
const char* const kObsoleti = "Elimina obsoleti";
const char* const kNuovaVoce = "Inserisci una nuova voce";
const char* const kEliminaCorrente = "Elimina voce corrente";
const char* const kCopiaCorrente = "Copia voce corrente";

}  // namespace

// Ignores case and outer blanks, so " Fissi " gives Fissi. An unknown name gives -1, which must be
// checked before the result is used as a list, since the methods index liste_ with it directly.
int CondizioniParticolari::ListaDaNome(const QString& nome) {
  const QString n = nome.trimmed().toLower();
  if (n == QLatin1String("fissi")) return Fissi;
  if (n == QLatin1String("automatici")) return Automatici;
  if (n == QLatin1String("testi")) return Testi;
  return -1;
}

// Same order as the three queries in CaricaTabelle: fixed items, automatic items, texts.
const QStringList& CondizioniParticolari::Caption() {
  static const QStringList c = {
      "ARTICOLI A PREZZO/COSTO FISSO",
      "ARTICOLI PREZZO/COSTO FISSO DA INSERIRE IN AUTOMATICO IN OGNI DOCUMENTO",
      "IMPOSTA COMUNICAZIONI/NOTE OPPURE VISUALIZZA PROMEMORIA REGISTRAZIONE DOCUMENTI"};
  return c;
}

// The two item lists share one menu and the text list has its own. Abilitato also uses this result
// to refuse commands that do not belong to a list.
const QStringList& CondizioniParticolari::Comandi(Lista l) {
  static const QStringList articoli = {kSelTutto,  kSelNessuno, kSelInverti, kModifica, kPrezzi,
                                       kCosti,     kPeriodo,    kSconto,     kTipoDoc,  kCopiaSel,
                                       kIncolla,   kEliminaSel, kObsoleti};
  static const QStringList testi = {kNuovaVoce,    kModifica, kEliminaCorrente,
                                    kCopiaCorrente, kIncolla, kObsoleti};
  return l == Testi ? testi : articoli;
}

CondizioniParticolari::CondizioniParticolari(TDM_RK& dm, QObject* parent)
    : QObject(parent), dm_(dm), tipi_(std::make_unique<MemTable>()) {
  for (int l = 0; l < 3; ++l) {
    liste_[l] = std::make_unique<MemTable>();
    MemTable& t = *liste_[l];
    Struttura(t);
    // Defaults are skipped during a load, when the values come from the database, and while ticks
    // change. The list number is captured by value, so each table keeps its own.
    t.OnNewRecord = [this, l](DataSet& d) {
      if (!caricando_ && !comando_) Nuova(d, static_cast<Lista>(l));
    };
    // Not tied to caricando_: a row posted during a load is also normalised and numbered.
    t.BeforePost = [this](DataSet& d) { return PrimaDiPostare(d); };
    t.AfterPost = [this](DataSet&) { DopoPost(); };
  }
  // CODICE must stay column 0 and DESCRIZIONE column 1, because PrimaDiPostare and the document
  // kind command read them by position.
  tipi_->AggiungiCampo(QStringLiteral("CODICE"), TipoDato::Testo, 3);
  tipi_->AggiungiCampo(QStringLiteral("DESCRIZIONE"), TipoDato::Testo, 100);
  tipi_->AggiungiCampo(QStringLiteral("FLAG_SYS"), TipoDato::Testo, 3);
}

CondizioniParticolari::~CondizioniParticolari() = default;

// Starts again for another customer or site: pending changes are forgotten and row numbering
// restarts. The document kinds must be filled before CaricaTabelle, since PrimaDiPostare looks up
// their descriptions.
bool CondizioniParticolari::InitFrame(qint64 cliente, qint64 cantiere) {
  cliente_ = cliente;
  cantiere_ = cantiere;
  modificato_ = false;
  idGlobale_ = 0;
  tipi_->Close();
  tipi_->Open();
  // The "*" row stands for all documents. It has to be in the table for Nuova's default TIPODOC to
  // find a description and for "*" to be accepted when the user types a document kind.
  tipi_->Append();
  tipi_->SetValue(QStringLiteral("CODICE"), QStringLiteral("*"));
  tipi_->SetValue(QStringLiteral("DESCRIZIONE"), QStringLiteral("TUTTI I DOC."));
  tipi_->SetValue(QStringLiteral("FLAG_SYS"), QString());
  tipi_->Post();
  TrasferisciQueryInDataSet(
      QStringLiteral("Select CODICE, DESCRIZIONE, FLAG_SYS from TIPODOCEM where "
                     "((CANCELLATO<>'S') or (CANCELLATO is null))"),
      dm_.Connessione, *tipi_, QStringLiteral("FIRST"), {}, {}, QString(), nullptr, -1);
  tipi_->SetIndexFieldNames(QStringLiteral("FLAG_SYS;DESCRIZIONE"));
  return CaricaTabelle();
}

// Replaces the contents of the three lists with the database rows. It leaves modificato_ and
// idGlobale_ alone, so after a save the numbering goes on from the last value.
bool CondizioniParticolari::CaricaTabelle() {
  caricando_ = true;
  const auto fine = qScopeGuard([this] { caricando_ = false; });
  // A positive site takes precedence over the customer. With customer 15 and site 0 the filter is
  // CLIFOR=15; with customer 15 and site 7 it is CANTIERE=7 and the customer is not tested.
  const QString chi = cantiere_ <= 0 ? QStringLiteral("CLIFOR") : QStringLiteral("CANTIERE");
  const qint64 id = cantiere_ <= 0 ? cliente_ : cantiere_;
  const QString articoli = QStringLiteral(
      "Select F.*, A.CODCOMPOSTO as LookCodiceArticolo from FORZAVOCI F left join ARTICOLI A on "
      "F.ARTICOLO=A.PROGRESSIVO where TIPO='%1' and ARTICOLO>0  and F.%2=:P0");
  // Text entries are told apart by ARTICOLO=0 alone, whatever their TIPO, while item lists need
  // ARTICOLO>0 and their own TIPO. A row therefore returns to its list after a reload only if
  // these two fields fit it.
  const QString sql[3] = {articoli.arg(QStringLiteral("F"), chi), articoli.arg(QStringLiteral("A"), chi),
                          QStringLiteral("Select * from FORZAVOCI where ARTICOLO=0  and %1=:P0").arg(chi)};
  bool ok = true;
  for (int l = 0; l < 3; ++l) {
    MemTable& t = *liste_[l];
    t.Close();
    t.Open();
    const QString esito = TrasferisciQueryInDataSet(sql[l], dm_.Connessione, t, QStringLiteral("FIRST"),
                                                    QVariantList{id}, {}, QString(), nullptr, -1);
    // The transfer has already run when ok is tested, so one failed list does not stop the others
    // from loading; the result is true only if all three succeeded.
    ok = ok && esito == QLatin1String("OK");
  }
  return ok;
}

// Defaults for a row just appended. IDGLOBALE is left unset on purpose of numbering:
// PrimaDiPostare assigns it at the post, so a row still being inserted has none and HaRiga does
// not count it.
void CondizioniParticolari::Nuova(DataSet& d, Lista l) {
  d.SetValue(QStringLiteral("ID"), 0);
  d.SetValue(QStringLiteral("ARTICOLO"), 0);
  d.SetValue(QStringLiteral("CLIFOR"), cliente_);
  d.SetValue(QStringLiteral("CANTIERE"), cantiere_);
  d.SetValue(QStringLiteral("TIPO"), l == Automatici ? QStringLiteral("A") : QStringLiteral("F"));
  d.SetValue(QStringLiteral("DOVE"), l == Testi        ? QStringLiteral("V")
                                     : l == Automatici ? QStringLiteral("1")
                                                       : QStringLiteral("C"));
  for (const char* c : {"PRZFISSO", "CALCOLALO", "STAMPALO"}) d.SetValue(QLatin1String(c), QStringLiteral("S"));
  d.SetValue(QStringLiteral("TIPODOC"), QStringLiteral("*"));
  d.SetValue(QStringLiteral("SCONTO"), 0);
  d.SetValue(QStringLiteral("DAL"), kDal);
  d.SetValue(QStringLiteral("AL"), kAl);
}

// Brings a row into a consistent state before it is stored and always lets the post go on. Under
// comando_ it changes nothing, as only ticks are being touched.
bool CondizioniParticolari::PrimaDiPostare(DataSet& t) {
  if (comando_) return true;
  for (const char* c : {"SELEZIONATO", "CANCELLATO"})
    if (t.Value(QLatin1String(c)).toString() != QLatin1String("S"))
      t.SetValue(QLatin1String(c), QStringLiteral("N"));
  // The steps depend on their order: missing dates are filled first so that the comparison has two
  // valid ones, then a reversed period is corrected, and expiry is judged on the corrected end
  // date.
  if (t.Value("DAL").isNull() || !t.Value("DAL").toDate().isValid()) t.SetValue(QStringLiteral("DAL"), kDal);
  if (t.Value("AL").isNull() || !t.Value("AL").toDate().isValid()) t.SetValue(QStringLiteral("AL"), kAl);
  // A period from 10 May to 3 March of the same year becomes 10 May to 10 May: the start wins.
  if (t.Value("DAL").toDate() > t.Value("AL").toDate()) t.SetValue(QStringLiteral("AL"), t.Value("DAL"));
  if (t.Value("SCADUTO").toString() != QLatin1String("S")) t.SetValue(QStringLiteral("SCADUTO"), QStringLiteral("N"));
  // The last day still counts as valid: with AL on 31 December the row expires from 1 January.
  if (QDate::currentDate() > t.Value("AL").toDate()) t.SetValue(QStringLiteral("SCADUTO"), QStringLiteral("S"));
  // One counter serves all three lists, so a number is not given twice between two calls of
  // InitFrame. A row that already has a number keeps it, which lets Spunta find it again.
  if (t.Value("IDGLOBALE").toLongLong() == 0) t.SetValue(QStringLiteral("IDGLOBALE"), ++idGlobale_);
  // The type's description, as the grid's lookup column shows it.
  const QString tipo = t.Value("TIPODOC").toString();
  // Stays empty when the code is not among the document kinds, so an old description does not
  // survive a change of TIPODOC.
  QString descrizione;
  for (int r = 0; r < tipi_->RecordCount(); ++r)
    if (tipi_->ValoreRiga(r, 0).toString() == tipo) descrizione = tipi_->ValoreRiga(r, 1).toString();
  t.SetValue(QStringLiteral("LookTipoDoc"), descrizione);
  return true;
}

// Raises the pending mark and notifies the host, if it set a callback. Loads and ticks are left
// out because they are not changes to save.
void CondizioniParticolari::DopoPost() {
  if (caricando_ || comando_) return;
  modificato_ = true;
  if (modificato) modificato();
}

// Posts any row still being edited, then writes the lists in one transaction. On failure the error
// text goes to errore, when given, and modificato_ is not cleared.
bool CondizioniParticolari::Salva(QString* errore) {
  // An open edit must be posted before writing starts; the first one refused stops the save before
  // the transaction is opened.
  for (auto& t : liste_)
    if (InScrittura(*t) && !t->Post()) {
      if (errore) *errore = t->UltimoErrore();
      return false;
    }
  QString testo;
  bool ok = false;
  {
    TransazioneFb tr(dm_.Connessione);
    ok = tr.aperta();
    if (!ok) testo = tr.errore();
    // After the first failure ok keeps the remaining lists from being written, and the commit
    // below is not attempted.
    for (auto& t : liste_)
      if (ok) ok = SalvaDataSetSuDB(*t, QStringLiteral("FORZAVOCI"), dm_.Connessione, {QStringLiteral("ID")}, &testo);
    ok = ok && tr.conferma(&testo);
  }
  if (!ok) {
    if (errore) *errore = testo;
    return false;
  }
  // Reached only after the commit. The transaction object has already gone out of scope, so the
  // reload queries run after it has ended, and the return value is that of the reload.
  modificato_ = false;
  return CaricaTabelle();
}

bool CondizioniParticolari::Aggiungi(Lista l) {
  if (!Editabile()) return false;
  return liste_[l]->Append();
}

// Sets one field and leaves the row in edit: Posta must follow to store it. A row already being
// edited is accepted as it is; otherwise the list must be unlocked, hold a row and let Edit start.
bool CondizioniParticolari::ImpostaCampo(Lista l, const QString& campo, const QVariant& valore) {
  MemTable& t = *liste_[l];
  if (!t.HasField(campo)) return false;
  if (!InScrittura(t)) {
    if (!Editabile() || t.RecordCount() == 0 || !t.Edit()) return false;
  }
  QVariant v = valore;
  const TipoDato tipo = t.Field(t.FindField(campo)).Tipo;
  // Typed text is converted to the type of a number or date field. Text that cannot be converted
  // gives false and leaves the field as it was, with the row still in edit.
  if (v.typeId() == QMetaType::QString && tipo != TipoDato::Testo && tipo != TipoDato::Memo) {
    v = DataSet::DaTestoDigitato(v.toString(), tipo);
    if (!v.isValid()) return false;
  }
  return t.SetValue(campo, v);
}

bool CondizioniParticolari::Posta(Lista l) {
  MemTable& t = *liste_[l];
  return InScrittura(t) && t.Post();
}

// Flips the tick of the row with this number and makes it current. Zero is refused because it
// means a row not yet numbered. There is no check on Editabile, so ticks work on a locked list
// too.
bool CondizioniParticolari::Spunta(Lista l, qint64 idGlobale) {
  MemTable& t = *liste_[l];
  if (idGlobale <= 0 || !t.Locate(QStringLiteral("IDGLOBALE"), idGlobale)) return false;
  // Keeps the post from marking the lists as modified; the guard clears the flag on every way out.
  comando_ = true;
  const auto fine = qScopeGuard([this] { comando_ = false; });
  t.Edit();
  t.SetValue(QStringLiteral("SELEZIONATO"),
             t.Value("SELEZIONATO").toString() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S"));
  return t.Post();
}

// Takes rows dropped as XML on an item list; the origin named in the text picks the reader. A
// locked list shows a message, while the other refusals return false silently.
bool CondizioniParticolari::Rilascia(Lista l, const QString& testo) {
  if (l == Testi) return false;
  if (!Editabile()) {
    dm_.interazione().Messaggio(QString::fromLatin1(MsgCondizioniBloccate), TMAvviso, QStringLiteral("Ok"));
    return false;
  }
  // Only an explicit "N" blocks the user; a missing or blank right lets the drop go on.
  if (dm_.QUtente.value(QStringLiteral("INSEMOD_CLI")).toString().trimmed() == QLatin1String("N")) return false;
  if (testo.isEmpty()) return false;
  const QString tipo = GetProvenienzaFromXML(testo);
  if (tipo == QLatin1String("ARTICOLI_OV")) return ArticoliDaXML(l, testo);
  if (tipo == QLatin1String("RIGHEDOCUMENTO")) return RigheDocumentoDaXML(l, testo);
  return false;
}

// Only the item number and quantity come from the XML. Description, price and cost are read afresh
// from ARTICOLI, and an item that is not found there is skipped.
bool CondizioniParticolari::ArticoliDaXML(Lista l, const QString& testo) {
  MemTable letti;
  letti.AggiungiCampo(QStringLiteral("PROGRESSIVO"), TipoDato::Testo, 30);
  letti.AggiungiCampo(QStringLiteral("_QTASEL"), TipoDato::Testo, 30);
  letti.Open();
  FromXMLToTabella(letti, testo);
  bool aggiunte = false;
  MemTable& t = *liste_[l];
  for (bool r = letti.First(); r && !letti.Eof(); r = letti.Next()) {
    const qint64 id = letti.Value("PROGRESSIVO").toString().toLongLong();
    if (id <= 0) continue;
    QueryDataSet a(dm_.Connessione);
    a.SetSQL(QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P"));
    a.SetParametro(QStringLiteral("P"), id);
    if (!a.Open() || a.RecordCount() == 0) continue;
    // Append runs Nuova first, so the values below override its defaults and the others remain,
    // such as discount 0, document kind "*" and the full period.
    t.Append();
    t.SetValue(QStringLiteral("TIPO"), l == Fissi ? QStringLiteral("F") : QStringLiteral("A"));
    t.SetValue(QStringLiteral("DOVE"), QStringLiteral("C"));
    t.SetValue(QStringLiteral("ARTICOLO"), id);
    t.SetValue(QStringLiteral("LookCodiceArticolo"), a.Value("CODCOMPOSTO"));
    t.SetValue(QStringLiteral("COMUNICAZIONE"), a.Value("DESCRIZIONE"));
    // Fixed items start with quantity 1 whatever was dropped; automatic items take the dropped
    // quantity.
    t.SetValue(QStringLiteral("QTA"), l == Fissi ? 1.0 : numeroDiValore(letti.Value("_QTASEL")));
    t.SetValue(QStringLiteral("PREZZO"), a.Value("COSTOLORDO").toDouble());
    t.SetValue(QStringLiteral("COSTO"), a.Value("COSTONETTISSIMO").toDouble());
    // Post stands first so that it runs for each row; with the operands swapped, the rows after
    // the first success would not be posted.
    aggiunte = t.Post() || aggiunte;
  }
  return aggiunte;
}

// Unlike ArticoliDaXML, it takes description, price, discount and cost from the document row
// itself and does not query ARTICOLI, so the conditions agreed in that document are kept.
bool CondizioniParticolari::RigheDocumentoDaXML(Lista l, const QString& testo) {
  MemTable letti;
  for (const char* c : {"ARTICOLO", "CODCOMPOSTO", "DESCRIZIONE", "QTA", "PREZZO", "SCONTO1", "COSTONETTOUNIT"})
    letti.AggiungiCampo(QLatin1String(c), TipoDato::Testo, 250);
  letti.Open();
  FromXMLToTabella(letti, testo);
  bool aggiunte = false;
  MemTable& t = *liste_[l];
  for (bool r = letti.First(); r && !letti.Eof(); r = letti.Next()) {
    const qint64 articolo = static_cast<qint64>(numeroDiValore(letti.Value("ARTICOLO")));
    if (articolo <= 0) continue;  // a text row carries no item
    t.Append();
    t.SetValue(QStringLiteral("TIPO"), l == Fissi ? QStringLiteral("F") : QStringLiteral("A"));
    t.SetValue(QStringLiteral("DOVE"), QStringLiteral("C"));
    t.SetValue(QStringLiteral("ARTICOLO"), articolo);
    t.SetValue(QStringLiteral("LookCodiceArticolo"), letti.Value("CODCOMPOSTO"));
    t.SetValue(QStringLiteral("COMUNICAZIONE"), letti.Value("DESCRIZIONE"));
    t.SetValue(QStringLiteral("QTA"), l == Fissi ? 1.0 : numeroDiValore(letti.Value("QTA")));
    t.SetValue(QStringLiteral("PREZZO"), numeroDiValore(letti.Value("PREZZO")));
    t.SetValue(QStringLiteral("SCONTO"), numeroDiValore(letti.Value("SCONTO1")));
    t.SetValue(QStringLiteral("COSTO"), numeroDiValore(letti.Value("COSTONETTOUNIT")));
    aggiunte = t.Post() || aggiunte;
  }
  return aggiunte;
}

bool CondizioniParticolari::HaRiga(Lista l) const {
  const MemTable& t = *liste_[l];
  return t.Active() && t.RecordCount() > 0 && t.Value("IDGLOBALE").toLongLong() > 0;
}

// Reads rows by index, so the current row and an edit in progress are not disturbed.
bool CondizioniParticolari::HaSelezionati(Lista l) const {
  const MemTable& t = *liste_[l];
  const int f = t.FindField(QStringLiteral("SELEZIONATO"));
  for (int r = 0; r < t.RecordCount(); ++r)
    if (t.ValoreRiga(r, f).toString() == QLatin1String("S")) return true;
  return false;
}

bool CondizioniParticolari::HaPrecedenti(Lista l) const {
  if (!HaRiga(l)) return false;
  const MemTable& t = *liste_[l];
  const QDate al = t.Value("AL").toDate();
  const int f = t.FindField(QStringLiteral("AL"));
  for (int r = 0; r < t.RecordCount(); ++r)
    if (t.ValoreRiga(r, f).toDate() < al) return true;
  return false;
}

// Decides which commands are available and also guards Comando. The three selection commands need
// only an item list; the others need it unlocked as well.
bool CondizioniParticolari::Abilitato(Lista l, const QString& comando) const {
  const bool ed = Editabile();
  if (comando == QLatin1String(kSelTutto) || comando == QLatin1String(kSelNessuno) ||
      comando == QLatin1String(kSelInverti))
    return l != Testi;
  if (comando == QLatin1String(kModifica) || comando == QLatin1String(kEliminaCorrente)) return ed && HaRiga(l);
  if (comando == QLatin1String(kNuovaVoce)) return ed && l == Testi;
  if (comando == QLatin1String(kObsoleti)) return ed && HaPrecedenti(l);
  if (comando == QLatin1String(kIncolla))
    return ed && !copia_.isEmpty() && ((l == Testi) == (copiaDa_ == Testi));
  if (comando == QLatin1String(kCopiaCorrente)) return ed && l == Testi && HaSelezionati(l) && HaRiga(l);
  // Reached by the commands on ticked rows: at least one tick is needed, and a name not in the
  // list's menu is refused.
  return ed && l != Testi && HaSelezionati(l) && Comandi(l).contains(comando);
}

// Calls f with each ticked row as the current one, then returns to the row the user was on. f must
// post what it edits and must not move to another row, because the loop goes on from where it
// leaves the table.
void CondizioniParticolari::PerSelezionati(Lista l, const std::function<void(MemTable&)>& f) {
  MemTable& t = *liste_[l];
  const DataSet::Bookmark segno = t.GetBookmark();
  t.DisableControls();
  for (bool r = t.First(); r && !t.Eof(); r = t.Next())
    if (t.Value("SELEZIONATO").toString() == QLatin1String("S")) f(t);
  t.GotoBookmark(segno);
  t.EnableControls();
}

// Handles the expired rows or the ticked ones. A saved row only has its CANCELLATO mark flipped,
// so repeating the command takes the mark off again; the database is not touched until Salva.
void CondizioniParticolari::Elimina(Lista l, bool soloScaduti) {
  MemTable& t = *liste_[l];
  const QString campo = soloScaduti ? QStringLiteral("SCADUTO") : QStringLiteral("SELEZIONATO");
  t.DisableControls();
  bool r = t.First();
  while (r && !t.Eof()) {
    if (t.Value(campo).toString() != QLatin1String("S")) {
      r = t.Next();
      continue;
    }
    if (t.Value("ID").toLongLong() == 0) {
      // Never saved: gone at once.
      t.Delete();
      // No Next after a deletion: the row now current has not been examined yet and would be
      // skipped.
      r = !t.Eof() && t.RecordCount() > 0;
      continue;
    }
    t.Edit();
    t.SetValue(QStringLiteral("CANCELLATO"),
               t.Value("CANCELLATO").toString() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S"));
    t.Post();
    r = t.Next();
  }
  t.EnableControls();
  // Set here because a direct Delete does not go through AfterPost.
  modificato_ = true;
  if (modificato) modificato();
}

bool CondizioniParticolari::Comando(Lista l, const QString& comando) {
  if (!Abilitato(l, comando)) return false;
  MemTable& t = *liste_[l];
  // Ticks change under comando_, so selecting rows does not count as a change to save. In the
  // inversion, anything other than "S" becomes "S".
  const auto seleziona = [this, &t](int modo) {
    comando_ = true;
    const QString sql = modo == 1   ? QStringLiteral("Update DATASET set SELEZIONATO='S'")
                        : modo == 2 ? QStringLiteral("Update DATASET set SELEZIONATO='N'")
                                    : QStringLiteral("Update DATASET set SELEZIONATO=case when "
                                                     "SELEZIONATO='S' then 'N' else 'S' end");
    t.EseguiComandoLocale(sql, {}, false);
    comando_ = false;
    return true;
  };
  if (comando == QLatin1String(kSelTutto)) return seleziona(1);
  if (comando == QLatin1String(kSelNessuno)) return seleziona(2);
  if (comando == QLatin1String(kSelInverti)) return seleziona(3);
  if (comando == QLatin1String(kModifica)) return t.Edit();
  if (comando == QLatin1String(kNuovaVoce)) return t.Append();
  // Gives 0 when the item is not found or the query fails.
  const auto valoreArticolo = [this](const DataSet& r, const char* campo) {
    QueryDataSet a(dm_.Connessione);
    a.SetSQL(QStringLiteral("Select %1 from ARTICOLI where PROGRESSIVO=:P").arg(QLatin1String(campo)));
    a.SetParametro(QStringLiteral("P"), r.Value("ARTICOLO"));
    return a.Open() && a.RecordCount() > 0 ? a.Value(0).toDouble() : 0.0;
  };
  // The value is worked out before the row enters edit, then each row is posted by itself and so
  // passes through PrimaDiPostare.
  const auto suSelezionati = [&](const char* campo, const std::function<QVariant(MemTable&)>& valore) {
    PerSelezionati(l, [&](MemTable& r) {
      const QVariant v = valore(r);
      r.Edit();
      r.SetValue(QLatin1String(campo), v);
      r.Post();
    });
    return true;
  };
  if (comando == QLatin1String(kPrezzi))
    return suSelezionati("PREZZO", [&](MemTable& r) { return valoreArticolo(r, "COSTOLORDO"); });
  if (comando == QLatin1String(kCosti))
    return suSelezionati("COSTO", [&](MemTable& r) { return valoreArticolo(r, "COSTONETTISSIMO"); });
  if (comando == QLatin1String(kPeriodo)) {
    const int anno = QDate::currentDate().year();
    QVariant dal, al;
    // Both dates are asked before any row is touched, so cancelling either one leaves the rows
    // unchanged. The proposals are the first and last day of the current year.
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Data), QStringLiteral("Data inizio:"), {}, {},
                      QDate(anno, 1, 1), dal, true) != 1 ||
        dm_.DoDialogs(static_cast<int>(TipoDialogs::Data), QStringLiteral("Data fine:"), {}, {},
                      QDate(anno, 12, 31), al, true) != 1)
      return false;
    const QDate d1 = PrimoDellaRisposta(dal).toDate(), d2 = PrimoDellaRisposta(al).toDate();
    // Reversed or invalid answers are put right row by row in PrimaDiPostare when each row is
    // posted.
    PerSelezionati(l, [&](MemTable& r) {
      r.Edit();
      r.SetValue(QStringLiteral("DAL"), d1);
      r.SetValue(QStringLiteral("AL"), d2);
      r.Post();
    });
    return true;
  }
  if (comando == QLatin1String(kSconto)) {
    QVariant s;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Numero), QStringLiteral("Sconto %"),
                      InputNumero(FormatoNumero::Decimale), {}, 0, s, true) != 1)
      return false;
    const double v = numeroDiValore(PrimoDellaRisposta(s));
    return suSelezionati("SCONTO", [v](MemTable&) { return v; });
  }
  if (comando == QLatin1String(kTipoDoc)) {
    QVariant s;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Testo), QStringLiteral("Sigla tipo doc. (oppure *)"),
                      {}, {}, QStringLiteral("*"), s, true) != 1)
      return false;
    // Trimmed and put in capitals before the check, so " ab " is looked up as "AB". An unknown
    // code shows a message and changes no row.
    const QString codice = PrimoDellaRisposta(s).toString().trimmed().toUpper();
    bool trovato = false;
    for (int r = 0; r < tipi_->RecordCount(); ++r)
      trovato = trovato || tipi_->ValoreRiga(r, 0).toString() == codice;
    if (!trovato) {
      dm_.interazione().Messaggio(QString::fromLatin1(MsgSiglaNonValida), TMAvviso, QStringLiteral("Ok"));
      return false;
    }
    return suSelezionati("TIPODOC", [&codice](MemTable&) { return codice; });
  }
  // Copies the current row by value, so later edits or deletions do not alter what will be pasted.
  const auto riga = [&t] {
    QVector<QVariant> v(t.FieldCount());
    for (int k = 0; k < t.FieldCount(); ++k) v[k] = t.Value(k);
    return v;
  };
  if (comando == QLatin1String(kCopiaSel)) {
    copia_.clear();
    copiaDa_ = l;
    PerSelezionati(l, [&](MemTable&) { copia_ << riga(); });
    return true;
  }
  if (comando == QLatin1String(kCopiaCorrente)) {
    copia_ = {riga()};
    copiaDa_ = l;
    return true;
  }
  if (comando == QLatin1String(kIncolla)) {
    // Clearing the old ticks first leaves just the pasted rows ticked, ready for the next command
    // on the selection.
    if (l != Testi) seleziona(2);
    const QList<QVector<QVariant>> righe = copia_;
    for (const QVector<QVariant>& r : righe) {
      t.Append();
      // Copies every field, then the lines below replace what ties the row to its source. ID 0
      // marks it as never saved, IDGLOBALE 0 makes PrimaDiPostare give a new number, and owner and
      // site become the current ones.
      for (int k = 0; k < t.FieldCount(); ++k) t.SetValue(k, r.value(k));
      t.SetValue(QStringLiteral("ID"), 0);
      t.SetValue(QStringLiteral("IDGLOBALE"), 0);
      t.SetValue(QStringLiteral("CLIFOR"), cliente_);
      t.SetValue(QStringLiteral("CANTIERE"), cantiere_);
      t.SetValue(QStringLiteral("CANCELLATO"), QStringLiteral("N"));
      if (l != Testi) {
        t.SetValue(QStringLiteral("SELEZIONATO"), QStringLiteral("S"));
        // The type follows the receiving list, so a fixed item pasted among the automatic ones
        // changes from "F" to "A" and is found there after a reload.
        t.SetValue(QStringLiteral("TIPO"), l == Fissi ? QStringLiteral("F") : QStringLiteral("A"));
      }
      t.Post();
    }
    return !righe.isEmpty();
  }
  if (comando == QLatin1String(kEliminaSel)) {
    Elimina(l, false);
    return true;
  }
  if (comando == QLatin1String(kEliminaCorrente)) {
    // Same rule as Elimina, for the current row alone: an unsaved row goes at once, a saved one
    // has its mark flipped.
    if (t.Value("ID").toLongLong() == 0) {
      t.Delete();
    } else {
      t.Edit();
      t.SetValue(QStringLiteral("CANCELLATO"), t.Value("CANCELLATO").toString() == QLatin1String("S")
                                                   ? QStringLiteral("N")
                                                   : QStringLiteral("S"));
      t.Post();
    }
    modificato_ = true;
    if (modificato) modificato();
    return true;
  }
  if (comando == QLatin1String(kObsoleti)) {
    Elimina(l, true);
    return true;
  }
  return false;
}

}  // namespace orv
