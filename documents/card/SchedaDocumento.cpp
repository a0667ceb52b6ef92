// The document card's rules: opening, the lock, pages, save, cancel and close.
#include "documents/card/SchedaDocumento.h"

#include <QDir>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/Query.h"
#include "documents/attachments/DocSuDB.h"
#include "documents/lifecycle/CollegamentiDocumenti.h"
#include "documents/services/ServiziRighe.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "core/util/MessaggiScheda.h"

namespace orv {

namespace {

// An inserted record counts as being edited, just like a changed one.
bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// Null and blank fields both come back as empty text, so the callers test isEmpty and compare
// codes without caring about padding.
QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString().trimmed();
}

// Whatever way the save sequence ends, the card may close again.
class SalvataggioInCorso {
 public:
  // Raises the flag for the life of the object; the destructor lowers it on every return and also
  // when an exception passes through.
  explicit SalvataggioInCorso(bool& flag) : flag_(flag) { flag_ = true; }
  ~SalvataggioInCorso() { flag_ = false; }
  // A copy would lower the flag at its own end, while the save is still running.
  SalvataggioInCorso(const SalvataggioInCorso&) = delete;
  SalvataggioInCorso& operator=(const SalvataggioInCorso&) = delete;

 private:
  // A reference to the card's own flag, which must outlive this object.
  bool& flag_;
};

// Lower case is absent because the names are put in upper case before they are filtered.
const QString kAmmessiAllegato = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_.");

}  // namespace

// Only the rights are read here; a stored document is loaded later, by PreShow, at the first
// Mostra.
SchedaDocumento::SchedaDocumento(TDM_RK& dm, QString nome, qint64 progressivo)
    : dm_(dm), nome_(std::move(nome)), progressivo_(progressivo), doc_(dm) {
  doc_.setObjectName("DBDOC_" + nome_);
  // FormCreate 4-5: the user's rights.
  const QString inseMod = Utente("INSEMOD_DOC");
  // The two rights differ when nothing is set: an empty INSEMOD_DOC grants, while printing is
  // denied only by an explicit "N".
  excelVisibile_ = inseMod.isEmpty() || inseMod == QLatin1String("S");
  stampaVietata_ = Utente("STAMPA_DOC") == QLatin1String("N");
}

SchedaDocumento::~SchedaDocumento() {
  // The window shows the tables: it goes first.
  vista_ = &nessunaVista_;
  // vista_ already points at the empty view, so a repaint asked for during the window's
  // destruction does not reach the window.
  vistaPropria_.reset();
}

Interazione& SchedaDocumento::interazione() const { return doc_.interazione(); }

// Empty text stands for no user record, a missing column and a blank value alike; the callers must
// treat it as "not set".
QString SchedaDocumento::Utente(const char* campo) const {
  if (dm_.QUtente.isEmpty() || dm_.QUtente.indexOf(QLatin1String(campo)) < 0) return {};
  return dm_.QUtente.value(QLatin1String(campo)).toString().trimmed();
}

// The state is looked at only on an open table, so a closed one is never in edit.
bool SchedaDocumento::TestaInModifica() const {
  return doc_.TMemTesta()->Active() && InModifica(*doc_.TMemTesta());
}

bool SchedaDocumento::RigheInModifica() const {
  return doc_.TMemDett()->Active() && InModifica(*doc_.TMemDett());
}

// For these two families the save demands a typed number and issue date, and the deadlines do not
// wait for NUMERAZIONE.
bool SchedaDocumento::Acquisto() const {
  const QString f = Testo(*doc_.TMemTesta(), "TIPODOC_FLAG");
  return f == QLatin1String("ACQ") || f == QLatin1String("RAC");
}

QString SchedaDocumento::TitoloDataEmissione() const {
  return Testo(*doc_.TMemTesta(), "TIPODOC_FLAG") == QLatin1String("BUO")
             ? QStringLiteral("DATA INTERVENTO")
             : QStringLiteral("DATA EMISSIONE");
}

// "BUO" is tested first because it swaps the meaning of the dates: its first date is the
// intervention, its second the registration.
QString SchedaDocumento::TitoloSecondaData() const {
  if (Testo(*doc_.TMemTesta(), "TIPODOC_FLAG") == QLatin1String("BUO"))
    return QStringLiteral("DATA REGISTRAZIONE");
  return Acquisto() ? QStringLiteral("DATA RICEVIMENTO") : QStringLiteral("DATA CREAZIONE");
}

bool SchedaDocumento::OrdinativiVisibile() const {
  const QString t = Testo(*doc_.TMemTesta(), "TIPODOC");
  return t == QLatin1String("OAF") || t == QLatin1String("RDT");
}

bool SchedaDocumento::LottoMinVisibile() const {
  return Testo(*doc_.TMemTesta(), "TIPODOC") == QLatin1String("OAF");
}

// Sets the same flag that the save checks use to remember that the credit warning was already
// given.
void SchedaDocumento::ImpostaPannelliFuoriFido(bool visibili) {
  fuoriFido_ = visibili;
  vista_->Aggiorna();
}

void SchedaDocumento::Mostra() {
  // The preparation runs once; later calls only bring the window up, so the page and the lock stay
  // as the user left them.
  if (!mostrata_) {
    mostrata_ = true;
    PreShow();
  }
  vista_->Mostra();
}

void SchedaDocumento::PreShow() {
  pagina_ = PagTestata;
  MemTable& testa = *doc_.TMemTesta();
  // A progressive of 0 is a new document: there is nothing to load and no lock to give back.
  if (progressivo_ != 0) {
    doc_.CaricaDocumento(progressivo_);
    // Both sources start editable: this gives back any lock of ours and leaves it read-only.
    BloccaSblocca();
    titolo_ = testa.Value("_DESCRTIPODOC").toString() + " " + testa.Value("NUMERAZIONE").toString();
  } else {
    titolo_ = "Nuovo documento: " + testa.Value("_DESCRTIPODOC").toString();
    // The discount module is called only when its handle is set.
    if (dm_._Handle_Listini != 0)
      dm_.Lancia_DLL_Listini(QString(), QStringLiteral("SETSCHEDASCONTO"),
                             QVariantList{QStringLiteral("DEFAULT")}, dm_._Handle_Listini);
  }
  // The delivered quantity is shown only for the types whose documents are orders.
  qtaEvasaVisibile_ = false;
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select TIPOSUCOMMESSA from TIPODOCEM where CODICE=:P0"));
  // Looked up by the header's type, so it must follow the load above. A failed or empty query
  // leaves the quantity hidden.
  q.SetParametro("P0", testa.Value("TIPODOC").toString());
  if (q.Open() && q.RecordCount() > 0)
    qtaEvasaVisibile_ = Testo(q, "TIPOSUCOMMESSA") == QLatin1String("ORDINE");
  SetPannelloConta();
  vista_->Aggiorna();
}

// Toggles between read-only and editable. False means that the lock was refused and nothing
// changed. True does not promise an editable card: the block below may turn it back to read-only,
// so callers must look at autoEdit_.
bool SchedaDocumento::BloccaSblocca() {
  MemTable& testa = *doc_.TMemTesta();
  const qint64 id = testa.Value("PROGRESSIVO").toLongLong();
  // Going read-only releases the lock and cannot fail; going editable needs the lock first, before
  // autoEdit_ changes.
  if (autoEdit_) {
    dm_.TryLockDocumento(id, false);
  } else if (!dm_.TryLockDocumento(id, true)) {
    return false;
  }
  autoEdit_ = !autoEdit_;
  // Two cases stay read-only even with the lock held: a user whose INSEMOD_DOC is "N" and a
  // document with a positive FEL_SERIALE. The test comes after the toggle, so it applies only when
  // the card has just become editable.
  if (autoEdit_ && (Utente("INSEMOD_DOC") == QLatin1String("N") ||
                    testa.Value("FEL_SERIALE").toLongLong() > 0)) {
    autoEdit_ = false;
    // A card that stays read-only does not keep others out of the document.
    dm_.TryLockDocumento(id, false);
  }
  AvvisoPrimaNota();
  vista_->Aggiorna();
  return true;
}

void SchedaDocumento::AvvisoPrimaNota() {
  MemTable& testa = *doc_.TMemTesta();
  // A document that was never stored has no progressive, so there is nothing to look up.
  if (testa.Value("PROGRESSIVO").toLongLong() <= 0) return;
  const QString f = Testo(testa, "TIPODOC_FLAG");
  // 1 stands for the sales families, 2 for the purchase ones and 0 for no check. A "VEN" document
  // gives 1, but with REGPN at "N" it drops to 0 and the method ends.
  int tipo = (f == "VEN" || f == "RVE") ? 1 : (f == "ACQ" || f == "RAC") ? 2 : 0;
  if (Testo(testa, "REGPN") == QLatin1String("N")) tipo = 0;
  if (tipo == 0) return;
  int esito = 0;
  try {
    esito = dm_.OperazioneSuPN(tipo, testa, 2, true, 0);
  } catch (const ErroreDati&) {
    // This is only a warning, so a data error in the lookup is swallowed and the lock change goes
    // on.
    return;
  }
  // Any non-zero result warns; the card is not blocked by it.
  if (esito != 0)
    interazione().Messaggio(
        QStringLiteral("Rilevate in PN che scritture che NON possono essere cancellate/ricreate "
                       "in automatico perché già validate/contabilizzate.\rSe si procede con la "
                       "modifica del documento potrebbe essere necessario agire manualmente "
                       "sulla PN/CONTABILITA'."),
        TMAvviso, QStringLiteral("Ok"));
}

bool SchedaDocumento::CambiaPagina(int pagina) {
  MemTable& righe = *doc_.TMemDett();
  // A row still being typed is posted first, so that the totals computed below include it. This
  // happens even when the page is then refused.
  if (RigheInModifica()) righe.Post();
  // Deadlines and FPA data belong to a stored document, so those pages need a progressive and no
  // pending header edits. On refusal pagina_ is left as it was.
  const bool salvato = !TestaInModifica() && doc_.TMemTesta()->Value("PROGRESSIVO").toLongLong() > 0;
  if ((pagina == PagScadenze || pagina == PagFPA) && !salvato) return false;
  // Totals are recomputed only while the header is in edit; otherwise the page shows the values
  // already there.
  if (pagina == PagTotali && TestaInModifica()) CicloDocumento(dm_).CalcolaTotaleDocumento(doc_, true);
  pagina_ = pagina;
  // The page is built at the first visit only; the flag is raised before the call so that it
  // cannot be built twice.
  if (pagina == PagScadenze && !scadenzeCreate_) {
    scadenzeCreate_ = true;
    vista_->CreaPaginaScadenze();
  }
  // SezioneFPA stores tab + 10 in the tag, so a tag below 10 means that no section was chosen yet
  // and the first one is opened. Later visits keep the section last shown.
  if (pagina == PagFPA && doc_.TMemFPA()->Tag < 10) SezioneFPA(0);
  if (pagina == PagDocumenti) InitDocExt();
  vista_->Aggiorna();
  return true;
}

// The first five tabs share the same columns; an unknown tab gets an empty list.
QList<int> SchedaDocumento::ColonneFPA(int tab) {
  if (tab >= 0 && tab <= 4) return {3, 4, 5, 6, 7, 8, 9};
  if (tab == 5) return {11, 12, 13};
  if (tab == 6) return {10};
  return {};
}

void SchedaDocumento::SezioneFPA(int tab) {
  MemTable& fpa = *doc_.TMemFPA();
  if (!fpa.Active()) fpa.Open();
  // Posted before the tag changes, so that no row is left in edit when the shown section moves
  // away from it.
  if (InModifica(fpa)) fpa.Post();
  // Tab 5, for example, becomes tag 15. The tag is set before the filter is turned on, so the
  // filter starts on the right section.
  if (fpa.Tag != tab + 10) doc_.ImpostaTagFPA(tab + 10);
  // The grid shows only the tab's section; the save writes every section all the same.
  if (!fpa.Filtered()) fpa.SetFiltered(true);
  vista_->Aggiorna();
}

void SchedaDocumento::InitDocExt() {
  // The view is told once; the attachments' own changes are announced by
  // AllegatiFatturaElettronica.
  if (allegatiCreati_) return;
  allegatiCreati_ = true;
  vista_->AllegatiCambiati();
}

bool SchedaDocumento::CliccaSelezione(int nriga) {
  MemTable& righe = *doc_.TMemDett();
  // Selecting is no change of the document: a read-only card takes it too.
  if (!righe.Active() || RigheInModifica() || !righe.Locate("NRIGA", nriga)) return false;
  // Anything but "S", blank included, turns into "S"; the value is read from the row that Locate
  // has just reached.
  const QString valore =
      Testo(righe, "SELEZIONATO") == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S");
  // Controls are held still during the update, and must be enabled again whatever its result.
  righe.DisableControls();
  const bool ok = EseguiSQLSuDataSet(
      righe, QStringLiteral("Update DATASET set SELEZIONATO=:P0 where NRIGA=:P1"),
      QVariantList{valore, nriga}, QVariantList{TipoParametro::Testo, TipoParametro::Intero},
      false);
  righe.EnableControls();
  // The row number is passed on so that the recount ends with the cursor on the clicked row.
  SetPannelloConta(nriga);
  vista_->Aggiorna();
  return ok;
}

// Counts the rows marked "S" and rebuilds the panel's text. With 2 of 5 rows marked it reads "NR.
// RIGHE SELEZIONATE: 2 SU 5"; with none, or when the count fails, the text is empty and the result
// 0.
int SchedaDocumento::SetPannelloConta(int nriga) {
  MemTable& righe = *doc_.TMemDett();
  int selezionate = 0;
  if (righe.Active() && righe.RecordCount() > 0) {
    righe.DisableControls();
    QVariantList conta{QStringLiteral("TOTRIGHE")};
    if (EseguiSQLSuDataSet(righe,
                           QStringLiteral("select count(nriga) as TOTRIGHE from DATASET where "
                                          "SELEZIONATO='S'"),
                           QVariantList{}, QVariantList{}, conta, false))
      selezionate = conta.value(0).toInt();
    // The cursor is put back before the controls are enabled, so the grid does not show an
    // intermediate position. With no row given the cursor is not moved back.
    if (nriga > 0) righe.Locate("NRIGA", nriga);
    righe.EnableControls();
  }
  testoSelezione_ = selezionate > 0 ? QStringLiteral("NR. RIGHE SELEZIONATE: %1 SU %2")
                                          .arg(selezionate)
                                          .arg(righe.RecordCount())
                                    : QString();
  return selezionate;
}

// Converts the typed text to the field's type and writes it in the header. Every refusal comes
// before Edit, so a wrong text leaves both the value and the table's state untouched.
bool SchedaDocumento::Digita(const QString& campo, const QString& testo) {
  MemTable& testa = *doc_.TMemTesta();
  const int i = testa.FindField(campo);
  // Unknown fields and calculated ones cannot be typed into.
  if (i < 0 || testa.Field(i).Calcolato) return false;
  // The card must be unlocked, unless the header is already in edit.
  if (!autoEdit_ && !TestaInModifica()) return false;
  QVariant valore;
  const QString t = testo.trimmed();
  // Blank text skips the conversion and leaves valore invalid, which empties the field instead of
  // storing 0 or a blank.
  if (!t.isEmpty()) {
    switch (testa.Field(i).Tipo) {
      case TipoDato::Intero:
      case TipoDato::Intero64:
      case TipoDato::Decimale:
      case TipoDato::Reale: {
        const auto v = leggiImportoDigitato(t);
        if (!v) return false;
        valore = *v;
        break;
      }
      case TipoDato::Data:
      case TipoDato::DataOra: {
        const auto d = leggiData(t);
        if (!d) return false;
        valore = *d;
        break;
      }
      default:
        // Text keeps the spaces as typed; the trimmed copy serves only the blank test and the
        // conversions.
        valore = testo;
    }
  }
  // The header goes into edit at the first accepted value; later ones find it already there.
  if (!TestaInModifica() && !testa.Edit()) return false;
  testa.SetValue(campo, valore);
  vista_->Aggiorna();
  return true;
}

bool SchedaDocumento::Accorpa(const TDMDocumento_RK::OpzioniAccorpa& art,
                              const TDMDocumento_RK::OpzioniAccorpa& mano,
                              const TDMDocumento_RK::OpzioniAccorpa& autom,
                              const TDMDocumento_RK::OpzioniAccorpa& gen) {
  // Merging rewrites rows, so it needs an unlocked card or an edit already under way.
  if (!autoEdit_ && !TestaInModifica() && !RigheInModifica()) {
    interazione().Messaggio(QString::fromUtf8(MsgSchedaBloccata), TMInformazione,
                            QStringLiteral("Ok"));
    return false;
  }
  if (!doc_.AccorpaDocumento(art, mano, autom, gen)) {
    interazione().Messaggio(doc_.UltimoErrore(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // The rows have changed, so totals and selection count are both stale and are rebuilt before the
  // repaint.
  CicloDocumento(dm_).CalcolaTotaleDocumento(doc_, true);
  SetPannelloConta();
  vista_->Aggiorna();
  return true;
}

// Pending edits are refused with a message, a running save silently. The second case matters
// because the save shows messages of its own, during which the window could be asked to close.
bool SchedaDocumento::PuoChiudere() {
  if (TestaInModifica() || RigheInModifica()) {
    interazione().Messaggio(
        QStringLiteral("E' necessario salvare/annullare le modifiche al documento."),
        TMInformazione, QStringLiteral("Ok"));
    return false;
  }
  return !sto_salvando;
}

void SchedaDocumento::Chiudi() {
  // Later calls do nothing, so the lock is released and the tables are closed only once.
  if (chiusa_) return;
  chiusa_ = true;
  // The lock goes first, because its progressive is read from the header that the next line
  // closes.
  dm_.TryLockDocumento(doc_.TMemTesta()->Value("PROGRESSIVO").toLongLong(), false);
  doc_.CloseAllTabelle(false);
}

bool SchedaDocumento::Salva() { return BSalva2Click(CmdSalva); }

bool SchedaDocumento::BSalva2Click(int tag) {
  MemTable& righe = *doc_.TMemDett();
  switch (tag) {
    case CmdPostaRiga:
      // The row commands answer false when no row is in edit.
      return RigheInModifica() && righe.Post();
    case CmdAnnullaRiga:
      if (!RigheInModifica()) return false;
      righe.Cancel();
      return true;
    case CmdSalva:
      return Salvataggio();
    case CmdAnnulla:
      CicloDocumento(dm_).AnnullaDocumento(doc_);
      // Cancelling a stored document reads it again from the database; a new one has nothing to go
      // back to, so the card closes, tables first and window after.
      if (doc_.TMemTesta()->Value("PROGRESSIVO").toLongLong() != 0) {
        Ricarica();
      } else {
        Chiudi();
        vista_->Chiudi();
      }
      vista_->Aggiorna();
      return true;
    default:
      return false;
  }
}

// Shows the reason, then moves the card to where it can be corrected. A negative page keeps the
// current one, and an empty fuoco asks for no field.
void SchedaDocumento::Rifiuta(const QString& testo, int pagina, const QString& fuoco) {
  interazione().Messaggio(testo, TMAvviso, QStringLiteral("Ok"));
  if (pagina >= 0) pagina_ = pagina;
  fuoco_ = fuoco;
  vista_->Aggiorna();
}

// Runs the checks in order and stops at the first refusal, so the user gets one message at a time.
// It also posts the open row, and may compute totals and fill the ledger account: a refusal does
// not undo these.
bool SchedaDocumento::ControlliPrimaDelSalvataggio() {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  CicloDocumento ciclo(dm_);
  // 1. A row still being typed counts once it is posted.
  if (RigheInModifica() && !righe.Post()) {
    // The document's own error is preferred when there is one; otherwise the table's is shown.
    Rifiuta(doc_.UltimoErrore().isEmpty() ? righe.UltimoErrore() : doc_.UltimoErrore(), -1, {});
    return false;
  }
  // Counted after the post above, so a single row still being typed is enough.
  if (righe.RecordCount() == 0) {
    Rifiuta(QStringLiteral("Nessuna riga di dettaglio presente nel documento.\rImpossibile "
                           "salvare."),
            -1, {});
    return false;
  }
  // 2. On the totals the save would store, as the lifecycle checks them.
  const QString famiglia = Testo(testa, "TIPODOC_FLAG");
  double fuori = 0;
  // Only new documents outside the "BUO" family go through the credit check. For the others fuori
  // stays 0, which also clears an earlier warning below.
  if (testa.Value("PROGRESSIVO").toLongLong() == 0 && famiglia != QLatin1String("BUO")) {
    // The totals' and the credit's reads in one transaction: a read of its own commits, and
    // each commit waits for the disk.
    const LetturaInTransazione lettura(dm_.Connessione);
    QString e;
    // Must come before the credit check, which reads the total that this call writes in the
    // header.
    if (!ciclo.CalcolaTotaleDocumento(doc_, false, &e)) {
      Rifiuta(e, -1, {});
      return false;
    }
    try {
      fuori = ciclo.ControllaFido(testa.Value("FILIDESTDOC").toLongLong(),
                                  testa.Value("TOTALEALORDORITENUTA").toDouble(),
                                  testa.Value("TIPODOC").toString());
    } catch (const ErroreDati& x) {
      Rifiuta(x.testo(), -1, {});
      return false;
    }
  }
  if (fuori <= 0) {
    fuoriFido_ = false;
  } else {
    // The excess is explained once: a second attempt while still over the limit is refused without
    // the message. When the excess is gone the branch above clears the flag, so a later one is
    // explained again.
    if (fuoriFido_) return false;
    fuoriFido_ = true;
    Rifiuta(QStringLiteral("Il cliente è fuori fido di euro: ") + formatoNumero(fuori, 2) + "." +
                "\r" +
                QStringLiteral("Sarà possibile salvare solo innalzando il fido in anagrafica "
                               "clienti."),
            -1, {});
    return false;
  }
  // 3.
  if (Testo(testa, "CAUSALE").isEmpty()) {
    Rifiuta(QStringLiteral("Causale non impostata.\rImpossibile salvare."), PagTestata,
            QStringLiteral("_Causale"));
    return false;
  }
  // 4.
  if (Acquisto() && (Testo(testa, "CODICE").isEmpty() || testa.Value("DATAEMISS").isNull())) {
    Rifiuta(QStringLiteral("Data di emissione e/o numerazione documento non inserite.\r"
                           "Impossibile salvare."),
            PagTestata, QStringLiteral("EdNumero"));
    return false;
  }
  // 5.
  if (testa.Value("DATAEMISS").isNull() && doc_.GetDataObbligatoria()) {
    Rifiuta(QStringLiteral("Data di intervento non inserita.\rImpossibile salvare."), PagTestata,
            QStringLiteral("DATAEMISS"));
    return false;
  }
  // 6.
  if (testa.Value("TRASPORTO").toDouble() > 0 && Testo(testa, "CODIVATRASP").isEmpty()) {
    Rifiuta(QStringLiteral("Impossibile salvare. Impostare aliquota IVA spese di trasporto"),
            PagTotali, QStringLiteral("_IVATRASP"));
    return false;
  }
  // 7. The holder's ledger account, made in the accounting module when it is forced.
  if (Testo(testa, "CONTO").isEmpty()) {
    QString conto;
    if (dm_.ForzaKQ) {
      QueryDataSet sogg(dm_.Connessione);
      sogg.SetSQL(QStringLiteral("Select * from SOGGETTI where PROGRESSIVO=:P0"));
      sogg.SetParametro("P0", testa.Value("FILIDESTDOC").toLongLong());
      // The account is requested only for a holder that exists and has no PARTITARIO; in the other
      // cases conto stays empty and the save goes on without it.
      if (sogg.Open() && sogg.RecordCount() > 0 && Testo(sogg, "PARTITARIO").isEmpty())
        dm_.DoMastrinoCliFor(nullptr, sogg, conto, false, false);
    }
    // An empty account stays as it is: a stored document without changes is not written.
    if (!conto.isEmpty()) {
      if (!InModifica(testa)) testa.Edit();
      testa.SetValue("CONTO", conto);
    }
  }
  // Drops the field left by an earlier refusal, so the focus is not sent back there after a good
  // check.
  fuoco_.clear();
  return true;
}

bool SchedaDocumento::Salvataggio() {
  if (!ControlliPrimaDelSalvataggio()) return false;
  // Starts after the checks and lasts to the end of the method, so the card cannot close during
  // the store or the steps that follow it.
  const SalvataggioInCorso inCorso(sto_salvando);
  // 8-14 as every window saves: conditions, totals, number, store and reference blocks in one
  // transaction. The credit limit was checked above, on the same totals.
  OpzioniSalvataggio opzioni;
  opzioni.fido_controllato = true;
  const qint64 id = CicloDocumento(dm_).SalvaDaFinestra(doc_, opzioni);
  if (id <= 0) {
    // Nothing was written: the user's edits stay as they are, to be corrected or saved again.
    vista_->Aggiorna();
    return false;
  }
  // A new document gets its progressive only here, and DopoIlSalvataggio reloads by it, so this
  // must come first.
  progressivo_ = id;
  DopoIlSalvataggio();
  vista_->Aggiorna();
  return true;
}

// Reads by progressivo_, so it serves only documents already stored.
void SchedaDocumento::Ricarica() {
  doc_.CaricaDocumento(progressivo_);
  SetPannelloConta();
}

// The document is already stored when this runs, so what goes wrong here is reported by messages
// and does not turn the save into a failure.
void SchedaDocumento::DopoIlSalvataggio() {
  MemTable& testa = *doc_.TMemTesta();
  // 15-16. Only what the save changed is read back, without painting every open window.
  doc_.RicaricaSalvato(progressivo_);
  SetPannelloConta();
  // Cleared before the ceiling check below, which raises the same flag again for its own warning.
  fuoriFido_ = false;
  // 17.
  if (!Testo(testa, "FORZAIVA").isEmpty() && dm_.FuoriPlafond(testa.Value("FILIDESTDOC").toLongLong())) {
    interazione().Messaggio(
        QStringLiteral("Attenzione, possibile smarginamento plafond IVA agevolata."), TMAvviso,
        QStringLiteral("Ok"));
    fuoriFido_ = true;
  }
  // 18.
  const QString tipo = Testo(testa, "TIPODOC");
  // These types refresh the articles from the stored document, hence the progressive and not the
  // table.
  if (tipo == "RFA" || tipo == "RFC" || tipo == "RDT") dm_.AggiornaArticoliDaDoc(progressivo_);
  // 19. A sale gets its deadlines once it has a number.
  if (Testo(testa, "CREASCAD") == QLatin1String("S") &&
      (Acquisto() || !Testo(testa, "NUMERAZIONE").isEmpty()) &&
      !doc_.GeneraScadenze(testa, true) && !doc_.UltimoErrore().isEmpty())
    interazione().Messaggio(doc_.UltimoErrore(), TMAvviso, QStringLiteral("Ok"));
  // 20-21.
  DopoSalvataggioImportato(dm_, *this);
  // 22-23.
  const qint64 id = testa.Value("PROGRESSIVO").toLongLong();
  // Origins come both from the document's own imports and from the list given to the card; they
  // are joined and linked in the same way.
  QStringList origini = doc_.Lista_Importazioni;
  origini += ImportaDa;
  for (const QString& o : origini) {
    const qint64 origine = o.trimmed().toLongLong();
    QString e;
    // Text that is not a number converts to 0 and is skipped. A link that fails is reported and
    // the loop goes on with the next origin.
    if (origine > 0 && !AggiungiDestinazione(dm_.Connessione, origine, id, tipo, &e))
      interazione().Messaggio(QStringLiteral("Collegamento con il documento di origine %1 non registrato: ")
                                      .arg(origine) + e,
                              TMAvviso, QStringLiteral("Ok"));
  }
  // Emptied so that the next save of this card does not register the same origins again.
  doc_.Lista_Importazioni.clear();
  ImportaDa.clear();
  if (id <= 0) return;
  // 24a.
  AllegatiFatturaElettronica();
  // 24b. Holders with neither code are compared as they are: by the empty text.
  if (!Testo(testa, "NUMERAZIONE").isEmpty()) {
    QueryDataSet q(dm_.Connessione);
    // coalesce is needed because in SQL joining with a null gives null, which would match nothing.
    // The last condition keeps the document from finding itself, since it is already stored.
    q.SetSQL(QStringLiteral("Select PROGRESSIVO from DOCT where coalesce(PIVA1,'')||"
                            "coalesce(CFISC1,'')=:P0 and TIPODOC=:P1 and NUMERAZIONE=:P2 and "
                            "ANNO=:P3 and PROGRESSIVO<>:P4"));
    q.SetParametro("P0", testa.Value("PIVA1").toString() + testa.Value("CFISC1").toString());
    q.SetParametro("P1", tipo);
    q.SetParametro("P2", testa.Value("NUMERAZIONE").toString());
    q.SetParametro("P3", testa.Value("ANNO").toInt());
    q.SetParametro("P4", id);
    // Only a warning: the possible duplicate stays stored.
    if (q.Open() && q.RecordCount() > 0)
      interazione().Messaggio(
          QStringLiteral("ATTENZIONE! Questo documento potrebbe essere già stato inserito."),
          TMAvviso, QStringLiteral("Ok"));
  }
}

void SchedaDocumento::AllegatiFatturaElettronica() {
  // An unset list means that there are no attachments to take over.
  if (!doc_.L_AllegatiNome) return;
  const QStringList nomi = *doc_.L_AllegatiNome;
  // Descriptions and contents may be absent or shorter than the names: value(i) then gives an
  // empty text instead of reading past the end.
  const QStringList descrizioni = doc_.L_AllegatiDescr.value_or(QStringList());
  const QStringList contenuti = doc_.L_AllegatiAtt.value_or(QStringList());
  const QString cartella = dm_.Cartella_Temporanea_Locale + "/Temp";
  QDir().mkpath(cartella);
  DocSuDB allegati(dm_.ConneDocExt, QStringLiteral("DOCUMENTI"), dm_.Cartella_Temporanea_Locale);
  const bool pronto = allegati.InitFrameDocSuDBSilenzioso();
  // The attachments are tied to this progressive, so it must be set before the first insertion.
  allegati._ID_OBJECT = progressivo_;
  for (int i = 0; i < nomi.size(); ++i) {
    QString nome = FiltraCaratteri(nomi.at(i).toUpper().trimmed(), kAmmessiAllegato).trimmed();
    // When no allowed character is left, the position makes the name: the third attachment becomes
    // "ALLEG_2".
    if (nome.isEmpty()) nome = "ALLEG_" + QString::number(i);
    const QString file = cartella + "/" + nome;
    QString descrizione = descrizioni.value(i).toUpper().trimmed();
    if (descrizione.isEmpty()) descrizione = nome;
    // Contents that cannot be turned into a file are skipped, and the others still go on.
    if (!Base64ToFile(contenuti.value(i), file)) continue;
    InitDocExt();
    QString e;
    if (pronto && !allegati.InserisciDocumento(file, {descrizione, {}, false}, nullptr, &e))
      interazione().Messaggio(e, TMAvviso, QStringLiteral("Ok"));
  }
  // The lists stay set but empty, so the next save finds no names and does not insert the same
  // files twice.
  for (auto* l : {&doc_.L_AllegatiNome, &doc_.L_AllegatiDescr, &doc_.L_AllegatiAtt})
    if (*l) (*l)->clear();
  vista_->AllegatiCambiati();
}

// The caller owns the card; a progressive of 0 asks for a new document.
std::unique_ptr<SchedaDocumento> CreaSchedaDocumento(TDM_RK& dm, const QString& nome,
                                                     qint64 progressivo) {
  return std::make_unique<SchedaDocumento>(dm, nome, progressivo);
}

}  // namespace orv
