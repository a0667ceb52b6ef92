// The lifecycle behind the row engine's interface, the document windows by name, and the
// record a window's save leaves of a wholesaler's document.
#include <QSqlDatabase>

#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

// Answers "OK" or "ERR:", which callers compare as text. The question marks are filled by
// position, so wholesaler and key are passed twice: once for the values to insert, once for the
// search of an existing pair.
QString SetDocumentoImportato(TDM_RK& dm, const QString& _grossista, const QDate& _data,
                              const QString& _chiave, qint64 _destinazione) {
  const QString errore = QStringLiteral("ERR:");
  QSqlDatabase db = dm.ConnessioneDocGrossisti;
  // A closed archive connection is an ordinary failure here, reported by the caller as a warning.
  if (!db.isOpen()) return errore;
  // One statement: the row is added only when the pair is not there yet.
  if (!EseguiControllato(
          db,
          QStringLiteral(
              "insert into DOCIMPORTATI (GROSSISTA, CHIAVE, DATA, DESTINAZIONE) "
              "select cast(? as varchar(25)), cast(? as varchar(100)), cast(? as date), "
              "cast(? as bigint) from RDB$DATABASE where not exists (select 1 from DOCIMPORTATI "
              "where GROSSISTA = cast(? as varchar(25)) and CHIAVE = cast(? as varchar(100)))"),
          {_grossista, _chiave, _data, _destinazione, _grossista, _chiave}))
    return errore;
  return QStringLiteral("OK");
}

// Meant for after a successful save, as it needs the final key and DATAEMISS. Its failures only
// warn: the document is already stored and stays so. An empty ImportaDoc1 means there is nothing
// to record.
void DopoSalvataggioImportato(TDM_RK& dm, IFinestraDocumento& finestra) {
  Interazione& io = finestra.DBDoc().interazione();
  if (!finestra.ImportaDoc1.isEmpty() &&
      SetDocumentoImportato(dm, finestra.ImportaDoc1,
                            finestra.DBDoc().TMemTesta()->Value("DATAEMISS").toDate(),
                            finestra.ImportaDoc2, finestra.Progressivo()) != QLatin1String("OK"))
    // Unrecorded, the wholesaler's document would be offered again and imported twice.
    io.Messaggio(QStringLiteral("Impossibile registrare come importato il documento del "
                                "grossista \"") +
                     finestra.ImportaDoc2 + QStringLiteral("\"."),
                 TMAvviso, QStringLiteral("Ok"));
  if (finestra.conta_not_found > 0)
    io.Messaggio(QStringLiteral("Il documento contiene voci articolo che non sono state "
                                "correttamente agganciate.\rQuesto non è un messaggio di errore, "
                                "ma ciò comporta che tali voci non verranno ricalcolate."),
                 TMAvviso, QStringLiteral("Ok"));
}

namespace {

// A document window with no screen: it owns its document and only remembers what a real window
// would show.
class FinestraHeadless : public IFinestraDocumento {
 public:
  FinestraHeadless(TDM_RK& dm, QString nome, qint64 progressivo)
      : dm_(dm), nome_(std::move(nome)), progressivo_(progressivo), doc_(dm) {
    doc_.setObjectName("DBDOC_" + nome_);
  }
  QString Nome() const override { return nome_; }
  qint64 Progressivo() const override { return progressivo_; }
  void ImpostaProgressivo(qint64 id) override { progressivo_ = id; }
  TDMDocumento_RK& DBDoc() override { return doc_; }
  void Mostra() override {
    // Loads on the first call only, so showing the window again does not overwrite edits in
    // memory. With key 0 nothing is loaded and the document stays as it was prepared.
    if (!mostrata_ && progressivo_ > 0) doc_.CaricaDocumento(progressivo_);
    mostrata_ = true;
  }
  // Saves with the default options. A refusal leaves the window's key unchanged.
  bool Salva() override {
    const qint64 id = CicloDocumento(dm_).SalvaDaFinestra(doc_, {});
    if (id <= 0) return false;
    // Set before the import record is written, because that reads the key through Progressivo().
    progressivo_ = id;
    DopoSalvataggioImportato(dm_, *this);
    return true;
  }
  void ImpostaPannelliFuoriFido(bool visibili) override { fuoriFido_ = visibili; }
  bool PannelliFuoriFido() const override { return fuoriFido_; }

 private:
  // Held by reference: the data module must outlive the window.
  TDM_RK& dm_;
  QString nome_;
  qint64 progressivo_;
  TDMDocumento_RK doc_;
  // Becomes true at the first Mostra even when there was nothing to load.
  bool mostrata_ = false;
  bool fuoriFido_ = false;
};

}  // namespace

// The window used by AllocaFinestraDocumento when no factory has been set.
std::unique_ptr<IFinestraDocumento> FinestraSenzaSchermo(TDM_RK& dm, const QString& nome,
                                                         qint64 progressivo) {
  return std::make_unique<FinestraHeadless>(dm, nome, progressivo);
}

ServiziCicloDocumento::ServiziCicloDocumento(TDM_RK& dm) : dm_(dm), ciclo_(dm) {}
ServiziCicloDocumento::~ServiziCicloDocumento() = default;

// Runs without questions to the user, and a refusal is not reported to the row engine.
void ServiziCicloDocumento::CalcolaTotaleDocumento(IDocumentoDM& DBDoc) {
  ciclo_.CalcolaTotaleDocumento(DBDoc, false);
}

void ServiziCicloDocumento::CalcolaRigaPadre(int riga, MemTable& Dett) {
  ciclo_.CalcolaRigaPadre(riga, Dett);
}

void ServiziCicloDocumento::CaricaCondizioniParticolari(IDocumentoDM& DBDoc) {
  ciclo_.CaricaCondizioniParticolari(DBDoc);
}

QString ServiziCicloDocumento::CodicePredefTabella(const QString& tabella,
                                                   const QString& campo_codice) {
  return ciclo_.CodicePredefTabella(tabella, campo_codice);
}

bool ServiziCicloDocumento::CancellaScadenzeDocumento(qint64 id_documento,
                                                      bool valuta_solo_se_cancellabili) {
  return ciclo_.CancellaScadenzeDocumento(id_documento, valuta_solo_se_cancellabili);
}

// Returns the window of that name, creating it when there is none. For a window already open
// progressivo is ignored, and trovata tells the caller which case it was. The map owns the window,
// so the reference holds until LiberaFinestra is called with the same name.
IFinestraDocumento& ServiziCicloDocumento::AllocaFinestraDocumento(const QString& nome,
                                                                   qint64 progressivo,
                                                                   bool& trovata) {
  auto it = finestre_.find(nome);
  trovata = it != finestre_.end();
  if (trovata) return *it->second;
  std::unique_ptr<IFinestraDocumento> f =
      fabbrica_ ? fabbrica_(nome, progressivo) : FinestraSenzaSchermo(dm_, nome, progressivo);
  return *finestre_.emplace(nome, std::move(f)).first->second;
}

// Destroys the window and its document, so references to it must not be used afterwards. An
// unknown name does nothing.
void ServiziCicloDocumento::LiberaFinestra(const QString& nome) { finestre_.erase(nome); }

// The counter moves on at each try and skips names still open: from 4 the next is
// NuovoDocumento_5, or NuovoDocumento_6 if 5 is taken. Releasing a window does not lower it.
QString ServiziCicloDocumento::NomeNuovoDocumento() {
  QString nome;
  do nome = QStringLiteral("NuovoDocumento_") + QString::number(++ultimoNuovo_);
  while (finestre_.count(nome) > 0);
  return nome;
}

// Null when the data module has no document service or one of another class, so callers must test
// it.
ServiziCicloDocumento* ServiziCicloDocumento::di(TDM_RK& dm) {
  return dynamic_cast<ServiziCicloDocumento*>(dm.serviziDocumenti());
}

// Opens a window with key 0, has the lifecycle prepare the document, then warns about the credit
// and shows it. Returns null when the preparation fails.
IFinestraDocumento* ServiziCicloDocumento::NuovoDocumentoUtente() {
  const QString nome = NomeNuovoDocumento();
  bool trovata = false;
  IFinestraDocumento& f = AllocaFinestraDocumento(nome, 0, trovata);
  if (!ciclo_.NuovoDocumento(f.DBDoc(), {}, {}, {}, {}, {}, {}, {}, {})) {
    // The window was already entered in the map; without this an unfinished document would stay
    // there under its name.
    LiberaFinestra(nome);
    return nullptr;
  }
  SegnalaFuoriFido(f);
  f.Mostra();
  return &f;
}

// Only warns, it does not block. True means the customer is over the limit and the panels were
// turned on; false covers both a customer within it and a failed check, which errore tells apart
// when given.
bool ServiziCicloDocumento::SegnalaFuoriFido(IFinestraDocumento& finestra, QString* errore) {
  MemTable& testa = *finestra.DBDoc().TMemTesta();
  double fuori = 0;
  try {
    fuori = ciclo_.ControllaFido(testa.Value("FILIDESTDOC").toLongLong(),
                                 testa.Value("TOTALEALORDORITENUTA").toDouble(),
                                 testa.Value("TIPODOC").toString());
  } catch (const ErroreDati& e) {
    // The save checks the credit again and refuses on the same failure.
    if (errore)
      *errore = e.testo();
    else
      finestra.DBDoc().interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // Exactly at the limit is still fine.
  if (fuori <= 0) return false;
  finestra.ImpostaPannelliFuoriFido(true);
  finestra.DBDoc().interazione().Messaggio(
      QStringLiteral("Il cliente è già fuori fido.\rSarà possibile salvare solo innalzando il "
                     "fido in anagrafica clienti."),
      TMAvviso, QStringLiteral("Ok"));
  return true;
}

// The name is built from the key, so asking twice for document 152 finds the same window,
// VisualizzaDocumento_152, and just shows it again. Keys of 0 or less are ignored.
void ServiziCicloDocumento::VisualizzaDocumento(qint64 id_doc) {
  if (id_doc <= 0) return;
  bool trovata = false;
  AllocaFinestraDocumento("VisualizzaDocumento_" + QString::number(id_doc), id_doc, trovata)
      .Mostra();
}

}  // namespace orv
