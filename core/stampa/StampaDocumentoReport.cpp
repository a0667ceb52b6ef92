/*
 * Renders a loaded document with its template and sends it to one output: preview, PDF, mail or
 * printer. EseguiStampaDocumento does the whole run: it checks the head row and the template,
 * builds one text document and, for outputs other than the preview, writes a temporary PDF,
 * delivers the document and then stores the PDF as an attachment. The same rendered document feeds
 * the screen, the PDF and the printer. StampaDocumentoReport is the thin service face of that
 * function; its ModificaTemplate is a separate path that lets the user edit a template and
 * registers the changed file.
 */
#include "core/stampa/StampaDocumentoReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextDocument>
#include <optional>

#include "core/bindings/InviaEmail.h"
#include "core/datamodule/TDM_RK.h"
#include "core/stampa/RegoleStampa.h"
#include "core/util/Query.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/MemTable.h"
#include "platform/report/MotoreReport.h"

namespace orv {

Q_LOGGING_CATEGORY(lcStampaDocumenti, "orv.documenti.stampa")

namespace {

// A buffer of the documents when they filled one, else the table it is made from.
MemTable* Banda(IDocumentoDM& DBDoc, const char* buffer, MemTable* tabella) {
  // An active buffer wins even when it has no rows; one that is absent or closed gives way to the
  // table.
  MemTable* b = DBDoc.Tabella(QString::fromLatin1(buffer));
  return b && b->Active() ? b : tabella;
}

// The temporary PDF goes however the print ends: a copy is kept only in the store.
class PdfTemporaneo {
 public:
  // Clears a leftover of the same name, so that a file found at this path later in the run is not
  // one from an earlier print.
  explicit PdfTemporaneo(QString percorso) : percorso_(std::move(percorso)) {
    QFile::remove(percorso_);
  }
  ~PdfTemporaneo() {
    if (!tieni_) QFile::remove(percorso_);
  }
  // A copy would delete the same path when it goes, possibly while the other still needs the file.
  PdfTemporaneo(const PdfTemporaneo&) = delete;
  PdfTemporaneo& operator=(const PdfTemporaneo&) = delete;
  void Tieni() { tieni_ = true; }

 private:
  QString percorso_;
  bool tieni_ = false;
};

}  // namespace

EsitoStampaDocumento EseguiStampaDocumento(TDM_RK& dm, IDocumentoDM& DBDoc,
                                           const RichiestaStampaDocumento& r) {
  EsitoStampaDocumento esito;
  Interazione& ui = dm.interazione();
  MemTable* testa = DBDoc.TMemTesta();
  // The head must have a row, since the file name, the title and the attachment's document id all
  // come from it.
  if (!testa || !testa->Active() || testa->IsEmpty()) {
    esito.errore = QStringLiteral("Nessun documento da stampare.");
    return esito;
  }
  // Loaded before the folder and the PDF are touched, so an unreadable template leaves no file
  // behind.
  const std::optional<ModelloReport> modello = ModelloReport::DaFile(r.template_stampa);
  if (!modello) {
    // Nothing to print with: an empty page would still be filed as the document's copy.
    esito.errore = MessaggioTemplateNonTrovato(r.template_stampa);
    ui.Messaggio(esito.errore, TMErrore, QStringLiteral("Ok"));
    return esito;
  }
  const QString descrizione = testa->Value("_DESCRTIPODOC").toString().trimmed();
  const QString numerazione = testa->Value("NUMERAZIONE").toString().trimmed();
  const QDate emissione = testa->Value("DATAEMISS").toDate();
  const qint64 progressivo = testa->Value("PROGRESSIVO").toLongLong();

  const QString cartella = QDir(dm.Cartella_Temporanea_Locale).filePath(QStringLiteral("Temp"));
  assicuraCartella(cartella);
  const QString pdf =
      QDir(cartella).filePath(NomePdfDocumento(descrizione, numerazione, emissione, progressivo));
  // Created before the first write, so that every return below, failures included, passes through
  // its destructor.
  PdfTemporaneo temporaneo(pdf);

  const MotoreReport motore(*modello);
  const std::unique_ptr<QTextDocument> documento = motore.Documento(
      Banda(DBDoc, "TStampaT", testa), Banda(DBDoc, "TStampaD", DBDoc.TMemDett()));
  const QString titolo = descrizione + u'_' + numerazione;
  documento->setMetaInformation(QTextDocument::DocumentTitle, titolo);
  IDispositiviStampa* dispositivo = dm.dispositiviStampa();
  // The parameters record may be null, closed or empty; the PDF is then written with an empty
  // author.
  const QString autore = r.D_Conf && r.D_Conf->Active() && !r.D_Conf->IsEmpty()
                             ? r.D_Conf->Value(QStringLiteral("RAGSOC")).toString().trimmed()
                             : QString();
  // Sets esito.pdf only after a successful write. On failure it fills esito.errore and tells the
  // user itself, so the code that calls it only has to stop.
  const auto scriviPdf = [&] {
    QString errore;
    if (ScriviPdfReport(*documento, pdf, autore, titolo + u'_' + formatoData(emissione), nullptr,
                        &errore, MargineDocumentoMm)) {
      esito.pdf = pdf;
      return true;
    }
    esito.errore = errore;
    ui.Messaggio(QStringLiteral("Impossibile scrivere il PDF del documento.\r") + errore, TMErrore,
                 QStringLiteral("Ok"));
    return false;
  };

  // With a device the preview shows the rendered document directly and no PDF is written, so
  // esito.pdf stays empty. Both preview paths return before the attachment is stored.
  if (r.stampante == QLatin1String(DestinazioneAnteprima)) {
    if (dispositivo) {
      dispositivo->Anteprima(*documento, titolo);
    } else if (scriviPdf()) {
      // Nobody's screen to preview on: the PDF is what there is to see, and it is not stored.
      temporaneo.Tieni();
      ui.MostraFile(pdf);
    }
    return esito;
  }
  // The mail and the attachment both need the file, so it is written before any delivery; when
  // that fails, not even the printer is tried.
  if (!scriviPdf()) return esito;
  if (r.stampante == QLatin1String(DestinazioneEMail)) {
    // Without a client the mail could only go through the user's mail program.
    ClientSmtp smtp;
    InviaEmail(r.D_Conf, r.F_Conf, &smtp, QFileInfo(pdf).fileName(), pdf, r.DestinatariMail,
               r.Do_Anteprima_Mail, r.try_mapi_before, QString(), dm.FILE_CONFIGURAZIONE, ui);
  } else if (r.stampante != QLatin1String(DestinazionePDF)) {
    QString errore;
    // The tests stop at the first that fails: without a device or with a blank printer name Stampa
    // is not called, errore stays empty and the message says that no printer is available. A
    // number of copies of 0 or below prints one.
    const bool stampato = dispositivo && !r.stampante.trimmed().isEmpty() &&
                          dispositivo->Stampa(*documento, r.stampante, qMax(1, r.copie), errore);
    if (!stampato)
      ui.Messaggio(QStringLiteral("Impossibile stampare il documento sulla stampante \"") +
                       r.stampante + QStringLiteral("\".\r") +
                       (errore.isEmpty() ? QStringLiteral("Nessuna stampante disponibile.") : errore),
                   TMErrore, QStringLiteral("Ok"));
  }
  // A failed printer does not end the run: the PDF is still stored. If the file is gone by now
  // there is nothing to store, and memorizzato stays false.
  if (!QFileInfo::exists(pdf)) return esito;
  // Stored without a word to the user, as the hidden frame did; a failure is logged.
  QString errore;
  esito.memorizzato = dm.InserisciDocumentoSuDBCompresso(
      QString::fromLatin1(TabellaAllegatiDocumenti), progressivo, pdf, QString(),
      QStringLiteral("N"), &esito.allegato, &errore);
  if (!esito.memorizzato) {
    // When the data module gives no reason, a fixed text takes its place, so a failed store always
    // leaves something in esito.errore.
    esito.errore = errore.isEmpty()
                       ? QStringLiteral("Archivio dei documenti esterni non disponibile.")
                       : errore;
    qCWarning(lcStampaDocumenti).noquote() << "PDF del documento" << progressivo
                                           << "non memorizzato negli allegati:" << esito.errore;
  }
  return esito;
}

// The outcome is dropped and the answer is an empty text whether or not the print succeeded; a
// caller that needs the result uses EseguiStampaDocumento.
QString StampaDocumentoReport::StampaDocumento(IDocumentoDM& DBDoc,
                                               const RichiestaStampaDocumento& r) {
  EseguiStampaDocumento(dm_, DBDoc, r);
  return {};
}

void StampaDocumentoReport::DocumentoToStampaXLS(IDocumentoDM&) {
  dm_.interazione().Messaggio(
      QStringLiteral("La stampa su modello Excel non è disponibile in questa installazione."),
      TMAvviso, QStringLiteral("Ok"));
}

void StampaDocumentoReport::CreaXMLPA(IDocumentoDM&, int, QString& xml, QStringList& anomalie,
                                      QString& nr_trasmissione, QString& nomefile) {
  // The output texts are cleared so that no earlier value passes for a result, while the anomaly
  // is added to what the list already holds.
  xml.clear();
  nr_trasmissione.clear();
  nomefile.clear();
  anomalie << QStringLiteral(
      "La generazione della fattura elettronica non è disponibile in questa installazione.");
}

// Returns the template's name only when it became the type's default; every other end, plain
// saving included, gives an empty text.
QString StampaDocumentoReport::ModificaTemplate(IDocumentoDM& DBDoc, const QString& file,
                                                QStringList& modelli) {
  IDispositiviStampa* dispositivo = dm_.dispositiviStampa();
  if (!dispositivo) return {};
  // A change is recognised by comparing the file's MD5 before and after the designer, not by the
  // designer's answer alone. A file that did not exist before has an empty first hash and leads to
  // no question.
  const QString prima = QFileInfo::exists(file) ? HashMD5File(file) : QString();
  if (!dispositivo->Designer(file) || !QFileInfo::exists(file)) return {};
  const QString dopo = HashMD5File(file);
  if (prima.isEmpty() || dopo.isEmpty() || prima == dopo) return {};
  Interazione& ui = dm_.interazione();
  const QString nome = QFileInfo(file).fileName().toUpper();
  const int r = ui.Messaggio(QString::fromUtf8(DomandaTemplateModificato), TMDomanda,
                             QStringLiteral("Imposta come predefinito;Salva soltanto;Annulla"),
                             QStringLiteral("Template modificato."));
  // The answers count from PrimoPulsante in the order of the buttons: the first sets the default,
  // the next only saves, and any other registers nothing.
  if (r != PrimoPulsante && r != PrimoPulsante + 1) return {};
  try {
    // Registered before the type is changed, so that the type is not pointed at a template whose
    // registration failed.
    dm_.RegistraTemplate(nome, file, false);
  } catch (const ErroreDati& e) {
    ui.Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return {};
  }
  // The name is in capitals, as ListaTemplateStampa reads them, so an entry already listed is
  // recognised.
  if (!modelli.contains(nome)) modelli << nome;
  if (r != PrimoPulsante) return {};
  MemTable* testa = DBDoc.TMemTesta();
  if (!testa) return {};
  // If this update fails, the template stays registered and listed in modelli; only the type keeps
  // its former one.
  if (!EseguiSQL(QStringLiteral("update TIPODOCEM set MODULOSTAMPA=:P0 where CODICE=:P1"),
                 dm_.Connessione, QVariantList{nome, testa->Value("TIPODOC").toString()},
                 QVariantList{TipoParametro::Testo, TipoParametro::Testo})) {
    ui.Messaggio(QStringLiteral("Impossibile impostare il template del tipo di documento."),
                 TMErrore, QStringLiteral("Ok"));
    return {};
  }
  return nome;
}

}  // namespace orv
