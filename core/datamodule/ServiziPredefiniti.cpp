// What each optional service of the main data module answers while nobody registered it: the
// defaults its interface documents. Changes that cannot be made without the service are never
// passed off as done: they throw, naming the interface.
#include <QSqlQuery>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/stampa/StampaDocumentoReport.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// Lets a default refuse a call instead of inventing an answer. Being [[noreturn]], it can stand as
// the whole body of a method with a result, with no return after it; the name in the ErroreDati
// comes from the interface's own Servizio declaration.
template <class I>
[[noreturn]] void assente() {
  ServizioAssente(Servizio<I>::nome);
}

struct ModelliAssenti : IEsportazioneModelli {
  void LanciaGenerico(const QString&, QObject*) override {}
};

struct PreventiviAssenti : IImportazionePreventivi {
  void ChiudiTabelle() override {}
  void CreaArticoliSpeciali() override {}
  void PreImportXQ5(const QString&) override {}
  void CreaDocumentiXQ5() override {}
};

struct CodiciMefAssenti : IPassaggioCodiciMef {
  void PassaggioNuoviCodiciMef() override {}
};

// DoRecordPredefiniti alone answers true, and adds nothing to the list it is given; the three
// checks answer false. The connections are not used, so a closed one makes no difference.
struct StrutturaAssente : IStrutturaDatabase {
  bool ControlloTracciati(QSqlDatabase, const QString&) override { return false; }
  bool DoRecordPredefiniti(QSqlDatabase, QStringList*) override { return true; }
  bool RecordPredefinitiDaCompletare(QSqlDatabase) override { return false; }
  bool ControlloTracciatiIMPODOC(QSqlDatabase) override { return false; }
};

struct FinestreAssenti : IFinestreDM {
  // The check function passed in is not called: the answer is false whatever the user name would
  // have been.
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  // The QVariant is left as the caller passed it, so it holds no choice when the result is 0.
  int Dialogs(const RichiestaDialogs&, QVariant&) override { return 0; }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
};

// ScriviRigaDocExt is not overridden: the interface's own body runs, which puts its message in
// `errore` when that pointer is not null and answers false.
struct ArchivioDocExtAssente : IArchivioDocExt {
  bool AdeguaTracciatoTabellaPerDocExt(const QString&) override { return false; }
  void CreaStoredProcedurePerCancellazionePerDocExt(int) override {}
  void CreaTriggerDiCancellazionePerDocExt(const QString&) override {}
  bool InserisciDocumentoSuDBCompresso(const QString&, qint64, const QString&, const QString&,
                                       const QString&, RigaDocExt*, QString*) override {
    return false;
  }
};

struct TemplateAssenti : ITemplateDocumenti {
  QString ScaricaTemplate(const QString&, bool) override { return {}; }
  // Throws because false already has a meaning here: the user chose to keep the existing template.
  // Answering it would hide that nothing could be registered.
  bool RegistraTemplate(const QString&, const QString&, bool) override {
    assente<ITemplateDocumenti>();
  }
  QString CalcolaNomeFileTemporaneo(const QString&, const QString&, const QString&) override {
    return {};
  }
  bool InserisciDocumentoEsternoSuDB(const QString&, const QString&, qint64,
                                     const QString&) override {
    return false;
  }
  bool EsisteDocumentoCollegato(const QString&, qint64) override { return false; }
  bool VisualizzaDocumentoPDF(const DataSet&, const QString&, qint64) override { return false; }
};

struct PagamentiAssenti : IPagamentiPrimaNota {
  // Sets all three outputs, so a caller that reuses its variables does not read the row of an
  // earlier payment: the id becomes 0, the reference empty and the kind -1.
  void GetPN_From_Pagamento(const QString&, const QDate&, qint64, qint64, const QString&,
                            qint64& id_pn, QString& rifcontabilita, int& tipo) override {
    id_pn = 0;
    rifcontabilita.clear();
    tipo = -1;
  }
  // Deleting a payment and totalling a deadline change data, so they throw; the two methods below
  // only open windows and can do nothing quietly.
  int CancellaPagamento(qint64, qint64, qint64, const QString&, DataSet*, DataSet*) override {
    assente<IPagamentiPrimaNota>();
  }
  void CalcolaTotaliSuScadenza(qint64, DataSet*) override { assente<IPagamentiPrimaNota>(); }
  void ApriContabilitaSuScrittura(qint64) override {}
  void ApriScadenzeAccorpate(qint64) override {}
};

struct ServiziDocumentiDMAssenti : IServiziDocumentiDM {
  // Either bool would be a verdict on the letter of intent that nobody worked out, so the call
  // throws instead of choosing one.
  bool FuoriPlafond(qint64) override { assente<IServiziDocumentiDM>(); }
  QString GetStatoOrdine(qint64) override { return {}; }
  QString GetFlagDisimpegna(const QString&) override { return {}; }
  void CampoFloatGetText(const QVariant&, QString&, bool) override {}
};

struct ServiziVariAssenti : IServiziVariDM {
  bool CaricaSettori() override { return false; }
  // Hands out a reference to the member below, so it is valid only while this default is alive.
  // Registering a real IServiziVariDM destroys the default, and a reference taken before that must
  // not be kept.
  MemTable& TMemSettori() override { return settori; }
  void VisualizzaSchedaArticolo(qint64, qint64, bool) override {}
  void ApriSchedaCliente(qint64) override {}
  void ApriSchedaImpianto(qint64) override {}
  bool EAN13Valido(QString&, QString&, const QString&) override { return false; }
  // Null, not an empty table: the caller has to test the pointer before reading contacts from it.
  std::unique_ptr<MemTable> FromXMLContattiToMemTable(const QString&, const QString&) override {
    return nullptr;
  }
  MemTable settori;
};

struct DocumentiCondivisiAssenti : IDocumentiCondivisi {
  // The answer does not depend on the document or on do_lock, and nothing is remembered between
  // calls.
  bool TryLockDocumento(qint64, bool) override { return true; }
  // With no result to return, a quiet exit would look like a completed change of holder; the
  // exception is what tells the caller that the document still has the old one.
  void CambiaIntestatarioDocumento(int, qint64, qint64, qint64, const QString&, const QString&,
                                   const QString&, const QString&, const QString&,
                                   const QString&) override {
    assente<IDocumentiCondivisi>();
  }
};

struct ArticoliListinoAssenti : IArticoliListino {
  int GetArticoloXMLDaTarvessa(QString&, const QString&, const QString&, const QString&,
                               const QString&, const QString&) override {
    return -1;
  }
};

struct SchedeAssenti : ISchedeAnagrafiche {
  void SchedaArticolo(const QString&, qint64, qint64) override {}
  void SchedaSoggetto(const QString&, qint64, const QString&) override {}
};

struct FinestreRigheAssenti : IFinestreRighe {
  void MostraRighe(const RigheFinestra&) override {}
};

struct RicarichiAssenti : IRicarichi {
  // Finding a sheet answers 0, while recalculating throws: a quiet return from RiCalcolaPrezzo
  // would leave the prices passed by reference as they were, with nothing to show that they are
  // the old ones.
  qint64 GetSchedaRicarichi(qint64, qint64, const DataSet&) override { return 0; }
  void RiCalcolaPrezzo(DataSet&, qint64, qint64, bool, bool, array8prezzi&, qint64, double,
                       int) override {
    assente<IRicarichi>();
  }
};

struct QueryPexoralAssenti : IQueryPexoral {
  // Both preparations answer null in place of a query, so the caller must test the pointer before
  // opening or reading it.
  std::unique_ptr<QueryDataSet> PreparaQueryArticoliSuPexoral(const QString&,
                                                              const QString&) override {
    return nullptr;
  }
  std::unique_ptr<QueryDataSet> PreparaQuerySchedeScontoSuPexoral(const QString&, const QString&,
                                                                  const DataSet&) override {
    return nullptr;
  }
};

struct AggiornamentoManualeAssente : IAggiornamentoManuale {
  // Leaves the table as it is, whereas the recalculation of costs and prices below throws.
  void AggiornamentoManualeArticoli(MemTable&) override {}
  void RicalcolaCostiPrezziArticolo(qint64, int, int, int, int, bool, double) override {
    assente<IAggiornamentoManuale>();
  }
};

struct XMLRecordAssente : IXMLRecord {
  QString FromTabellaToXML(DataSet&, const QString&, int) override { return {}; }
  void FromXMLToTabella(DataSet&, const QString&) override {}
};

struct InserimentoAssente : IInserimentoArticoli {
  void InseArticoloPerCodice(qint64, DataSet&, DataSet&, double, bool, bool, bool, bool) override {}
};

struct EditorTabelleAssenti : IEditorTabelle {
  void DBButtonEditKeyDown_Tabelle(QObject*, int&, Qt::KeyboardModifiers,
                                   QVariant& valori_campi_prelevati, const QVariant&) override {
    // A plain integer, not a list of values, is the sign that nothing was picked. Key keeps its
    // value, so the caller still sees the key that was pressed. The button handler below leaves
    // its variant untouched.
    valori_campi_prelevati = 1;
  }
  void DBButtonEditButtonClick_Tabelle(QObject*, int, QVariant&, const QVariant&) override {}
};

struct SelezioneSoggettiAssente : ISelezioneSoggetti {
  // Keeps a reference, not a copy, so the data module must outlive this object. The field list is
  // read from it at each call, and a change to that list counts from the next reading.
  explicit SelezioneSoggettiAssente(TDM_RK& dm) : dm(dm) {}
  int SelezionaSoggetto(const QVariant&, const QString&, const QString&, const QString&,
                        const QString&, const QString&, const QString&) override {
    return 0;
  }
  // The text is read all the same: a chooser elsewhere (a tool, a script) may have set it.
  void GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml) override {
    // Starts with one empty string per field name, so the answer has as many elements as
    // Preleva_Campi_Cliente: three names give three empty strings before the text is read.
    QVariantList l(dm.Preleva_Campi_Cliente.size(), QString());
    // The orv:: is needed: inside this class the plain name finds the two-argument member first,
    // which hides the namespace function that takes three arguments.
    orv::GetSoggettoFromXMLSoggetti(l, dm.Preleva_Campi_Cliente, xml);
    // Assigned last, so whatever the caller's variant held before is replaced by a list in one
    // step, and is still intact if the reading throws.
    valori = l;
  }
  TDM_RK& dm;
};

// VisualizzaDocumento and CodicePredefTabella are not overridden, so the interface's own bodies
// answer: no window opens, and the default code is "022" for ALIVA in upper or lower case and
// empty for another table.
struct ServiziDocumentiAssenti : IServiziDocumenti {
  void CalcolaTotaleDocumento(IDocumentoDM&) override {}
  void CalcolaRigaPadre(int, MemTable&) override {}
  void CaricaCondizioniParticolari(IDocumentoDM& DBDoc) override {
    // Written even though nothing is loaded: a true left by an earlier load of the same document
    // object would otherwise stay in force.
    DBDoc.Has_Articoli_A_Prezzo_Bloccato = false;
  }
  // Paid or fixed deadlines must never go without the rule that knows them.
  bool CancellaScadenzeDocumento(qint64, bool) override { return false; }
};

// The highest row number of the rows table (0 when empty), plus 10.
struct RigheAssenti : IRigheDocumento {
  // Both directions give the same number, and the row asked about is ignored. With rows 10, 20 and
  // 30, a number before 20 comes out as 40, so the new row sorts last instead of between 10 and
  // 20.
  int GetRigaDocumentoprecedenteA(IDocumentoDM& DBDoc, int, int quale) override {
    return DopoUltimaRiga(DBDoc, quale);
  }
  int GetRigaDocumentoSuccessivaA(IDocumentoDM& DBDoc, int, int quale) override {
    return DopoUltimaRiga(DBDoc, quale);
  }
  // Nothing is reserved: until a row with the returned number is written to the table, a second
  // call gives the same number again.
  static int DopoUltimaRiga(IDocumentoDM& DBDoc, int quale) {
    // Any `quale` other than 1 means the second rows table.
    MemTable* righe = quale == 1 ? DBDoc.TMemDett() : DBDoc.TMemDett2();
    // The table is null once CloseAllTabelle has freed it; the answer is then the same as for an
    // empty table.
    if (!righe) return 10;
    // Read directly: the row being posted must not be posted again.
    QSqlQuery q(righe->Connessione());
    // On an empty table max() still returns one row holding NULL, so next() succeeds and toInt()
    // below gives 0. Negative row numbers are left out by the condition and do not affect the
    // result. A statement that fails leaves `letto` false.
    const bool letto =
        q.exec(QStringLiteral("select max(NRIGA) from DATASET where NRIGA>=0")) && q.next();
    // Adds 10 without rounding: rows -5, 10 and 25 give 35, while an empty table or a failed read
    // gives 10.
    return (letto ? q.value(0).toInt() : 0) + 10;
  }
};

struct PrezziArticoliAssenti : IPrezziArticoli {
  // TMemoArticolo arrives open and empty and stays so, which is how the interface reports an item
  // that cannot be priced.
  void GetArticoloPrezzatoConSchedaSconto(qint64, const QString&, const QString&, const QString&,
                                          MemTable&) override {}
};

struct DocumentiImportatiAssenti : IDocumentiImportati {
  QString GetLicenzeImportaDoc() override { return {}; }
  QString SelezionaDocumentiDaImportare(const QString&) override { return {}; }
  QString CreaDocumentoImportato(const QString&, const QString&, const QString&, int) override {
    return {};
  }
  // The one answer of the four that is not empty: the call neither throws nor has another output,
  // so the text itself has to report the failure.
  QString SetDocumentoImportato(const QString&, const QDate&, const QString&, qint64) override {
    return QStringLiteral("ERR:");
  }
};

// Failure travels in the returned text, not in an exception: a caller that ignores the text would
// not learn that nothing was sent.
struct InvioSDIAssente : IInvioSDI {
  QString Doc_Inviabile_A_SDI(qint64, bool) override {
    return QStringLiteral("ERRORE: _GETDOCPA_ errore generico");
  }
  QString Invia_A_SDI_Documento_Singolo(IDocumentoDM&) override {
    return QStringLiteral("Invio al SDI non disponibile in questa installazione.");
  }
};

struct DispositiviAssenti : IDispositiviStampa {
  QStringList Stampanti() override { return {}; }
  void Anteprima(QTextDocument&, const QString&) override {}
  // `errore` is a reference and is written without a test, unlike the pointer of the same name in
  // IArchivioDocExt. The reason is set together with the false, so the caller has something to
  // show.
  bool Stampa(QTextDocument&, const QString&, int, QString& errore) override {
    errore = QStringLiteral("Nessuna stampante disponibile.");
    return false;
  }
  bool Designer(const QString&) override { return false; }
};

struct StampeComponentiAssenti : IStampeComponenti {
  bool StampaComponenti(const QAbstractItemModel&, const QString&, const QString&, int) override {
    return false;
  }
  // The two datasets are not looked at, so null pointers are accepted here.
  int FinestrinaDiStampa(const DataSet*, const DataSet*, const QString&, const QString&,
                         const QString&, const QString&) override {
    return 0;
  }
};

struct FinestreStampaAssenti : IFinestreStampa {
  void LanciaStampaDocumenti(const QStringList&) override {}
  void LanciaStampaDocumentoSingolo(IDocumentoDM&) override {}
};

}  // namespace

// Defines the static predefinito that Servizio<I> declares. RegistroServizi::servizio calls it the
// first time an absent service is asked for, then keeps the object, so later requests share it and
// its state. The expression may use dm; Q_UNUSED silences the warning where it does not. A comma
// between angle brackets in the expression would split the macro argument, as only parentheses
// protect it.
#define ORV_PREDEFINITO(I, espressione)                     \
  std::unique_ptr<I> Servizio<I>::predefinito(TDM_RK& dm) { \
    Q_UNUSED(dm);                                           \
    return espressione;                                     \
  }

ORV_PREDEFINITO(IImportazionePreventivi, std::make_unique<PreventiviAssenti>())
ORV_PREDEFINITO(IEsportazioneModelli, std::make_unique<ModelliAssenti>())
ORV_PREDEFINITO(IPassaggioCodiciMef, std::make_unique<CodiciMefAssenti>())
ORV_PREDEFINITO(IStrutturaDatabase, std::make_unique<StrutturaAssente>())
ORV_PREDEFINITO(IFinestreDM, std::make_unique<FinestreAssenti>())
ORV_PREDEFINITO(IArchivioDocExt, std::make_unique<ArchivioDocExtAssente>())
ORV_PREDEFINITO(ITemplateDocumenti, std::make_unique<TemplateAssenti>())
ORV_PREDEFINITO(IPagamentiPrimaNota, std::make_unique<PagamentiAssenti>())
ORV_PREDEFINITO(IServiziDocumentiDM, std::make_unique<ServiziDocumentiDMAssenti>())
ORV_PREDEFINITO(IServiziVariDM, std::make_unique<ServiziVariAssenti>())
ORV_PREDEFINITO(IDocumentiCondivisi, std::make_unique<DocumentiCondivisiAssenti>())
ORV_PREDEFINITO(IArticoliListino, std::make_unique<ArticoliListinoAssenti>())
ORV_PREDEFINITO(ISchedeAnagrafiche, std::make_unique<SchedeAssenti>())
ORV_PREDEFINITO(IFinestreRighe, std::make_unique<FinestreRigheAssenti>())
ORV_PREDEFINITO(IRicarichi, std::make_unique<RicarichiAssenti>())
ORV_PREDEFINITO(IQueryPexoral, std::make_unique<QueryPexoralAssenti>())
ORV_PREDEFINITO(IAggiornamentoManuale, std::make_unique<AggiornamentoManualeAssente>())
ORV_PREDEFINITO(IXMLRecord, std::make_unique<XMLRecordAssente>())
ORV_PREDEFINITO(IInserimentoArticoli, std::make_unique<InserimentoAssente>())
ORV_PREDEFINITO(IEditorTabelle, std::make_unique<EditorTabelleAssenti>())
ORV_PREDEFINITO(ISelezioneSoggetti, std::make_unique<SelezioneSoggettiAssente>(dm))
ORV_PREDEFINITO(IServiziDocumenti, std::make_unique<ServiziDocumentiAssenti>())
ORV_PREDEFINITO(IRigheDocumento, std::make_unique<RigheAssenti>())
ORV_PREDEFINITO(IPrezziArticoli, std::make_unique<PrezziArticoliAssenti>())
ORV_PREDEFINITO(IDocumentiImportati, std::make_unique<DocumentiImportatiAssenti>())
ORV_PREDEFINITO(IStampaDocumenti, std::make_unique<StampaDocumentoReport>(dm))
ORV_PREDEFINITO(IInvioSDI, std::make_unique<InvioSDIAssente>())
ORV_PREDEFINITO(IDispositiviStampa, std::make_unique<DispositiviAssenti>())
ORV_PREDEFINITO(IFinestreStampa, std::make_unique<FinestreStampaAssenti>())
ORV_PREDEFINITO(IStampeComponenti, std::make_unique<StampeComponentiAssenti>())

#undef ORV_PREDEFINITO

}  // namespace orv
