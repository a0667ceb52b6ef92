// The rows' popup commands that have their own handlers: labour rows, look-ups of the current
// row's item, order and stock figures, barcodes, the discount sheet on the selected rows, and
// which items of the popup show.
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/datamodule/ServiziStampa.h"
#include "core/util/Query.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/services/ServiziRighe.h"
#include "masterdata/services/ServiziStampa.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString().trimmed();
}

// A missing or null ARTICOLO reads as 0, which the callers take as a row without an item.
qint64 Articolo(const DataSet& d) { return d.Value("ARTICOLO").toLongLong(); }

// Where the rows table was, given back however the loop ends.
class PosizioneRighe {
 public:
  // The bookmark is taken before the loop moves the table, and the controls stay disabled for the
  // object's whole life so that the grid does not follow each step.
  explicit PosizioneRighe(MemTable& t) : t_(t), segno_(t.GetBookmark()) { t_.DisableControls(); }
  ~PosizioneRighe() {
    // When the bookmark can no longer be reached the first row becomes current; an empty table is
    // not moved at all.
    if (t_.RecordCount() > 0 && !t_.GotoBookmark(segno_)) t_.First();
    t_.EnableControls();
  }
  // A copy would restore the position and enable the controls a second time, so copying is ruled
  // out.
  PosizioneRighe(const PosizioneRighe&) = delete;
  PosizioneRighe& operator=(const PosizioneRighe&) = delete;

 private:
  MemTable& t_;
  DataSet::Bookmark segno_;
};

// An item's row of ARTICOLI, open; empty when the item is gone.
std::unique_ptr<QueryDataSet> LeggiArticolo(const QSqlDatabase& db, qint64 id) {
  // A failed opening throws ErroreDati, which the commands catch and show. An unknown id is not an
  // error: the set opens with no rows, so callers must test RecordCount before reading a field.
  auto q = std::make_unique<QueryDataSet>(db);
  q->SetSQL(QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P0"));
  q->SetParametro("P0", id);
  if (!q->Open()) throw ErroreDati(q->UltimoErrore());
  return q;
}

// The position in this array is the group number. The query parameters, the three lists in
// VociManodopera and the gruppo stored in each entry all rely on the same order.
constexpr const char* kPrefissiManodopera[] = {"TEC.STD.", "TEC.STR.", "TEC.FES."};

}  // namespace

// The column's default visibility on this card. No has no case of its own and falls to the default
// branch.
bool SchedaDocumento::ColonnaVisibile(const ColonnaRighe& c) const {
  switch (c.visibile) {
    case ColonnaRighe::Si: return true;
    case ColonnaRighe::SeOrdine: return qtaEvasaVisibile_;
    case ColonnaRighe::SeOAF: return LottoMinVisibile();
    default: return false;
  }
}

QString SchedaDocumento::NomeGriglia() const {
  // The name changes with the document type: TIPODOC "OAF" gives "DETTAGLIODOC_OAF".
  return QStringLiteral("DETTAGLIODOC_") + Testo(*doc_.TMemTesta(), "TIPODOC");
}

const QList<VoceManodopera>& SchedaDocumento::VociManodopera() const {
  // The list is read once per card and then served from manodopera_. The empty list is stored
  // before the query runs, so a failed opening also leaves an empty list that later calls return
  // without reading again.
  if (manodopera_) return *manodopera_;
  manodopera_.emplace();
  // The three groups in one read, each group's items in the order read, and only what the
  // buttons show: every opening is prepared again and describes each column it reads.
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select PROGRESSIVO, CODART, DESCR3, DESCRIZIONE, CODCOMPOSTO from ARTICOLI where "
                          "CODCOMPOSTO like :A or CODCOMPOSTO like :B or CODCOMPOSTO like :C"));
  const char* const parametri[] = {"A", "B", "C"};
  for (int gruppo = 0; gruppo < 3; ++gruppo)
    q.SetParametro(parametri[gruppo], QLatin1String(kPrefissiManodopera[gruppo]) + QLatin1Char('%'));
  if (!q.Open()) return *manodopera_;
  QList<VoceManodopera> gruppi[3];
  for (bool r = q.First(); r; r = q.Next()) {
    const QString composto = q.Value("CODCOMPOSTO").toString();
    const QString descr3 = Testo(q, "DESCR3");
    const QString codart = Testo(q, "CODART");
    // DESCR3 is used only when it says something other than DESCRIZIONE, and is cut to 15
    // characters. "Installazione impianto" with code T01 becomes "Installazione i (T01)";
    // otherwise the code stands alone.
    const QString testo = !descr3.isEmpty() && descr3 != Testo(q, "DESCRIZIONE")
                              ? descr3.left(15) + " (" + codart + ")"
                              : codart;
    for (int gruppo = 0; gruppo < 3; ++gruppo)
      if (composto.startsWith(QLatin1String(kPrefissiManodopera[gruppo])))
        gruppi[gruppo] << VoceManodopera{gruppo, q.Value("PROGRESSIVO").toLongLong(), testo};
  }
  // The query has no order by, so joining the three lists here is what keeps each group together.
  for (const QList<VoceManodopera>& g : gruppi) *manodopera_ += g;
  return *manodopera_;
}

// Adds one piece of a labour item to the rows. The count before and after the insertion tells
// whether a row really came in, and only then is the head put in edit.
bool SchedaDocumento::Manodopera(qint64 articolo) {
  if (articolo <= 0) return false;
  if (!Aperta()) {
    Bloccata();
    return false;
  }
  MemTable& righe = *doc_.TMemDett();
  const int prima = righe.RecordCount();
  dm_.InseArticoloPerCodice(articolo, *doc_.TMemTesta(), righe, 1, false, true, true, false);
  const bool aggiunta = righe.RecordCount() > prima;
  if (aggiunta) InModificaTesta();
  SetPannelloConta();
  vista_->Aggiorna();
  return aggiunta;
}

void SchedaDocumento::ApriAnagraficaArticoli() { dm_.OperazioneSuFinestra(20, 1); }

bool SchedaDocumento::VisualizzaSchedaArticolo() {
  MemTable& righe = *doc_.TMemDett();
  // Nothing is changed here, so the card need not be open for editing; a current row with an item
  // is enough.
  if (!righe.Active() || righe.RecordCount() == 0 || Articolo(righe) == 0) return false;
  dm_.VisualizzaSchedaArticolo(Articolo(righe), 0, false);
  return true;
}

bool SchedaDocumento::DocumentiDisimpegno() {
  MemTable& righe = *doc_.TMemDett();
  if (!righe.Active() || righe.RecordCount() == 0) return false;
  dm_.OperazioneSuFinestra(100, QVariantList{0, 0, righe.Value("PROGRESSIVO").toLongLong(),
                                             QString(), QString()});
  return true;
}

// Fills the order and stock columns of the rows from ARTICOLI. False means refused, cancelled or
// failed; rows already done when the user cancels keep their figures.
bool SchedaDocumento::RecuperaInfoOrdini() {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  // A row being typed blocks the command, because the loop moves the table and edits other rows.
  if (!righe.Active() || righe.RecordCount() == 0 || RigheInModifica()) return false;
  // Remembered because editing rows can put the head in edit as a side effect. A head that was not
  // in edit before is posted again at the end, while one the user was already changing stays in
  // edit.
  const bool testaInModifica = TestaInModifica();
  bool completo = true;
  {
    // The inner block ends before the head is posted and the view refreshed, so by then the user's
    // row is current again and the controls are enabled.
    PosizioneRighe posizione(righe);
    std::unique_ptr<Avanzamento> gauge = interazione().ApriAvanzamento(
        {QStringLiteral("Calcolo..."), righe.RecordCount(), true, RichiestaAvanzamento::Finestra});
    // Figures only for the eye: no repricing of the rows.
    righe.Tag = TDMDocumento_RK::TagMassivo;
    try {
      for (bool r = righe.First(); r; r = righe.Next()) {
        // Cancelling is looked at between rows, so no row is left half written.
        if (gauge && gauge->Annullato()) {
          completo = false;
          break;
        }
        if (gauge) gauge->Avanza();
        if (Articolo(righe) <= 0) continue;
        const auto a = LeggiArticolo(dm_.Connessione, Articolo(righe));
        if (a->RecordCount() == 0) continue;
        const double odc = a->Value("QTAODC").toDouble();
        const double oaf = a->Value("QTAOAF").toDouble();
        const double giac = a->Value("GIAC").toDouble();
        if (!righe.Edit()) continue;
        righe.SetValue("_QTAODC", odc);
        righe.SetValue("_QTAOAF", oaf);
        // Availability is stock plus what is on order from suppliers minus what customers have
        // ordered: 10 in stock, 5 in QTAOAF and 8 in QTAODC give 7.
        righe.SetValue("_DISP", giac + oaf - odc);
        righe.SetValue("_GIAC", giac);
        if (!righe.Post()) righe.Cancel();
      }
    } catch (const ErroreDati& e) {
      if (RigheInModifica()) righe.Cancel();
      // The Tag has no guard object, so this early return must clear it by hand. Left set, it
      // would keep later edits of the rows in mass mode.
      righe.Tag = 0;
      interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
      return false;
    }
    righe.Tag = 0;
  }
  if (!testaInModifica && TestaInModifica()) testa.Post();
  vista_->Aggiorna();
  return completo;
}

// A row with an item opens that item's card; a row without one is looked up in the price lists
// through its CODLIS.
bool SchedaDocumento::CercaSuListiniProduttori() {
  MemTable& righe = *doc_.TMemDett();
  if (!righe.Active() || righe.RecordCount() == 0) return false;
  if (Articolo(righe) > 0) {
    dm_.VisualizzaSchedaArticolo(Articolo(righe), 0, true);
    return true;
  }
  // CODLIS must hold two non-empty parts, as in "ABC|123", which queries with "ABC" and "123".
  // Further parts are ignored.
  const QStringList parti = Testo(righe, "CODLIS").split(QLatin1Char('|'));
  if (parti.size() < 2 || parti.at(0).trimmed().isEmpty() || parti.at(1).trimmed().isEmpty())
    return false;
  dm_.Lancia_DLL_Listini(QString(), QStringLiteral("HIDESHOW"), QVariantList{1},
                         dm_._Handle_Listini);
  dm_.Lancia_DLL_Listini(QString(), QStringLiteral("INTERROGA"),
                         QVariantList{parti.at(0).trimmed(), parti.at(1).trimmed()},
                         dm_._Handle_Listini);
  return true;
}

// Selects the rows whose item has an empty CODICEEAN13 and returns how many there are. Rows
// without an item, or whose item is gone from ARTICOLI, are not counted. A failed read throws, so
// callers need a try block.
int SchedaDocumento::SelezionaSenzaBarcode() {
  MemTable& righe = *doc_.TMemDett();
  QList<int> senza;
  {
    PosizioneRighe posizione(righe);
    for (bool r = righe.First(); r; r = righe.Next()) {
      if (Articolo(righe) <= 0) continue;
      const auto a = LeggiArticolo(dm_.Connessione, Articolo(righe));
      if (a->RecordCount() > 0 && Testo(*a, "CODICEEAN13").isEmpty())
        senza << righe.Value("NRIGA").toInt();
    }
    // The marks are written after the walk, so the updates do not disturb it. The old selection is
    // cleared first: if only row 2 of three lacks a barcode, only row 2 ends up selected. When no
    // row lacks one, the user's selection stays as it was.
    if (!senza.isEmpty()) {
      EseguiSQLSuDataSet(righe, QStringLiteral("Update DATASET set SELEZIONATO='N'"),
                         QVariantList{}, QVariantList{}, false);
      for (int n : senza)
        EseguiSQLSuDataSet(righe, QStringLiteral("Update DATASET set SELEZIONATO='S' where NRIGA=:P0"),
                           QVariantList{n}, QVariantList{TipoParametro::Intero}, false);
    }
  }
  SetPannelloConta();
  vista_->Aggiorna();
  return senza.size();
}

// True means that some row lacks a barcode. False covers a refused command and a failed read as
// well as a complete document.
bool SchedaDocumento::SegnalaBarcodeAssenti() {
  MemTable& righe = *doc_.TMemDett();
  if (!righe.Active() || righe.RecordCount() == 0 || RigheInModifica()) return false;
  int senza = 0;
  try {
    senza = SelezionaSenzaBarcode();
  } catch (const ErroreDati& e) {
    interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  interazione().Messaggio(
      senza > 0 ? QStringLiteral("Sono state selezionate le righe di articoli con barcode non "
                                 "assegnato.")
                : QStringLiteral("Ogni riga del documento contenente articoli ha assegnato un "
                                 "barcode."),
      TMAvviso, QStringLiteral("Ok"));
  return senza > 0;
}

bool SchedaDocumento::AssegnaBarcodeAssenti() {
  MemTable& righe = *doc_.TMemDett();
  if (!righe.Active() || righe.RecordCount() == 0 || RigheInModifica()) return false;
  QStringList grossisti;
  ListaDaSQL(dm_.Connessione,
             QStringLiteral("Select distinct(LISTINO) from CONNESSIONI order by LISTINO"),
             QStringLiteral("LISTINO"), grossisti);
  // The dialog needs at least one entry, and first() below needs a list that is not empty.
  // Choosing this blank entry leads to the empty listino test, which ends the command.
  if (grossisti.isEmpty()) grossisti << QString();
  QVariantList voci;
  for (const QString& g : grossisti) voci << g;
  QVariant scelta;
  if (dm_.DoDialogs(12, QStringLiteral("Imposta grossista di riferimento"), voci, QVariant(),
                    grossisti.first(), scelta, true) != 1)
    return false;
  // The dialog's answer may be a list or a plain value; the first element is taken from a list,
  // otherwise the answer itself.
  const QString listino = scelta.toList().value(0, scelta).toString().trimmed();
  if (listino.isEmpty()) return false;
  try {
    QList<qint64> articoli;
    {
      // The items are gathered first and processed after the walk has ended and the position is
      // back. An item on two rows is listed twice.
      PosizioneRighe posizione(righe);
      for (bool r = righe.First(); r; r = righe.Next())
        if (Articolo(righe) > 0) articoli << Articolo(righe);
    }
    for (qint64 a : articoli) dm_.ProcessaConnessioniArticolo(a, listino, 4, true);
    // The items are read again after the assignment, so the rows left selected are those still
    // without a barcode. A true result from this command means it was carried out, not that each
    // item received one.
    if (SelezionaSenzaBarcode() > 0)
      interazione().Messaggio(QStringLiteral("Non è stato possibile associare barcode agli "
                                             "articoli relativi alle righe del documento "
                                             "selezionate."),
                              TMAvviso, QStringLiteral("Ok"));
  } catch (const ErroreDati& e) {
    interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  return true;
}

bool SchedaDocumento::StampaBarcode() {
  ISceltaTemplate* scelta = vista_->SceltaTemplate();
  if (!scelta) return false;
  OpzioniStampaDocumento o;
  o.prezzi = true;
  o.nserie = false;
  o.spese_a_piede = false;
  o.tipodescr = 0;
  o.decimalidettaglio = 2;
  o.tipocodici = 1;
  o.barcode = true;
  // The print tables are looked up only after this call prepares them. The later test on TStampaD
  // ends the command when there is nothing to print.
  dm_.PreparaStampaDocumento(doc_, o);
  MemTable* testa = doc_.Tabella(QStringLiteral("TStampaT"));
  MemTable* righe = doc_.Tabella(QStringLiteral("TStampaD"));
  if (!testa || !righe || !righe->Active() || righe->RecordCount() == 0) return false;
  FinestrinaDiStampa(dm_, *scelta, testa, righe, QString(), QStringLiteral("BarcodDocumento.rtm"),
                     QStringLiteral("BARCODEDOC"), QStringLiteral("rtm"));
  return true;
}

// Tag 1 asks for a discount sheet and puts it on the selected rows; tag 2 leaves scheda empty and
// so takes the sheet off them.
bool SchedaDocumento::ImponiSchedaSconto(int tag) {
  if (tag != 1 && tag != 2) return false;
  if (!Aperta()) {
    Bloccata();
    return false;
  }
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  if (!righe.Active() || RigheInModifica()) return false;
  QString scheda;
  if (tag == 1) {
    scheda = ServiziRighe(dm_).ScegliSchedaSconto();
    // Giving up the choice ends here, before the head is touched.
    if (scheda.isEmpty()) return false;
  }
  InModificaTesta();
  // The rows are priced with their own sheet only while the head has none.
  const QVariant propria = testa.Value("RIFSCHEDASCONTO");
  testa.SetValue("RIFSCHEDASCONTO", QString());
  bool completo = true;
  {
    PosizioneRighe posizione(righe);
    std::unique_ptr<Avanzamento> gauge = interazione().ApriAvanzamento(
        {QStringLiteral("Calcolo..."), righe.RecordCount(), true, RichiestaAvanzamento::Finestra});
    try {
      for (bool r = righe.First(); r; r = righe.Next()) {
        if (gauge && gauge->Annullato()) {
          completo = false;
          break;
        }
        if (gauge) gauge->Avanza();
        // Rows without an item, with a fixed price or not selected are passed over, though the
        // progress still counts them.
        if (Articolo(righe) <= 0 || Testo(righe, "PRZFISSO") == QLatin1String("S") ||
            Testo(righe, "SELEZIONATO") != QLatin1String("S"))
          continue;
        if (!righe.Edit()) continue;
        righe.SetValue("_RIFSK", QString());
        righe.SetValue("RIFSCHEDASCONTO", scheda);
        righe.SetValue("RIFSCHEDASCONTO2", QVariant());
        if (!righe.Post()) righe.Cancel();
      }
    } catch (const ErroreDati& e) {
      // The row in hand is cancelled so the table does not stay in edit; rows posted before the
      // error keep the new sheet.
      if (RigheInModifica()) righe.Cancel();
      completo = false;
      interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    }
  }
  // The head gets its own sheet back after a full run, a cancelled one or a caught error. A return
  // added between the blanking and this line would leave the head without it.
  testa.SetValue("RIFSCHEDASCONTO", propria);
  SetPannelloConta();
  vista_->Aggiorna();
  return completo;
}

// Works out which popup items show, from the state of the card, the current row and the selection.
// The callback tells which columns are visible in the grid at this moment, which may differ from
// the defaults of ColonnaVisibile.
VociPopup SchedaDocumento::VociVisibili(
    const std::function<bool(const QString& campo)>& colonnaVisibile) {
  MemTable& righe = *doc_.TMemDett();
  const bool aperta = Aperta();
  const bool conRighe = righe.Active() && righe.RecordCount() > 0;
  int selezionate = 0;
  if (conRighe) {
    // This list works both ways: it goes in with the name of the result column and comes back with
    // its value. If the query fails, the count stays 0 and the commands on selected rows stay
    // hidden.
    QVariantList conta{QStringLiteral("TOTRIGHE")};
    righe.DisableControls();
    if (EseguiSQLSuDataSet(righe,
                           QStringLiteral("select count(progressivo) as TOTRIGHE from DATASET "
                                          "where SELEZIONATO='S'"),
                           QVariantList{}, QVariantList{}, conta, false))
      selezionate = conta.value(0).toInt();
    righe.EnableControls();
  }
  VociPopup v;
  v.nuovaRiga = v.anagraficaArticoli = v.listiniProduttori = v.barcode = v.subtotale =
      v.accorpa = aperta;
  v.dettaglio = aperta && conRighe && righe.Value("NRIGA").toInt() > 0;
  // The labour items are read only for an open card, because the test on aperta comes first.
  v.manodopera = aperta && !VociManodopera().isEmpty();
  v.massive = aperta && selezionate > 0;
  v.schedaArticolo = conRighe && Articolo(righe) > 0;
  v.disimpegno = colonnaVisibile(QStringLiteral("QTAEVASA")) && conRighe &&
                 righe.Value("QTAEVASA").toDouble() > 0;
  v.infoOrdini = colonnaVisibile(QStringLiteral("_QTAODC")) ||
                 colonnaVisibile(QStringLiteral("_QTAOAF")) ||
                 colonnaVisibile(QStringLiteral("_DISP"));
  // Matches the conditions of Tag 206 in VocePopupClick, which works on selected rows of a card
  // that does not go into edit by itself.
  v.provvigioneBloccato = selezionate > 0 && !autoEdit_;
  return v;
}

}  // namespace orv
