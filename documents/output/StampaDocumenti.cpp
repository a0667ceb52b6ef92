#include "documents/output/StampaDocumenti.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextDocument>

#include "core/bindings/InviaEmail.h"
#include "core/datamodule/ServiziDocumenti.h"
#include "core/datamodule/TDM_RK.h"
#include "core/stampa/RegoleStampa.h"
#include "documents/attachments/DocSuDB.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/output/BufferStampa.h"
#include "documents/output/StampaXLS.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/MemTable.h"
#include "platform/report/MotoreReport.h"

static void InizializzaModelli() { Q_INIT_RESOURCE(modelli); }

namespace orv {

Q_LOGGING_CATEGORY(lcStampaDocumenti, "orv.documenti.stampa")

namespace {

MemTable* Banda(IDocumentoDM& DBDoc, const char* buffer, MemTable* tabella) {
  MemTable* b = DBDoc.Tabella(QString::fromLatin1(buffer));
  return b && b->Active() ? b : tabella;
}

// The temporary PDF goes however the print ends: a copy is kept only in the store.
class PdfTemporaneo {
 public:
  explicit PdfTemporaneo(QString percorso) : percorso_(std::move(percorso)) {
    QFile::remove(percorso_);
  }
  ~PdfTemporaneo() {
    if (!tieni_) QFile::remove(percorso_);
  }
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
  if (!testa || !testa->Active() || testa->IsEmpty()) {
    esito.errore = QStringLiteral("Nessun documento da stampare.");
    return esito;
  }
  const QString descrizione = testa->Value("_DESCRTIPODOC").toString().trimmed();
  const QString numerazione = testa->Value("NUMERAZIONE").toString().trimmed();
  const QDate emissione = testa->Value("DATAEMISS").toDate();
  const qint64 progressivo = testa->Value("PROGRESSIVO").toLongLong();

  const QString cartella = QDir(dm.Cartella_Temporanea_Locale).filePath(QStringLiteral("Temp"));
  assicuraCartella(cartella);
  const QString pdf = QDir(cartella).filePath(NomePdfDocumento(descrizione, numerazione, emissione));
  PdfTemporaneo temporaneo(pdf);

  std::optional<ModelloReport> modello = ModelloReport::DaFile(r.template_stampa);
  if (!modello) {
    // Said, and printed with what the report holds: nothing of a template.
    ui.Messaggio(MessaggioTemplateNonTrovato(r.template_stampa), TMErrore, QStringLiteral("Ok"));
    modello = ModelloReport{};
  }
  const MotoreReport motore(*modello);
  const std::unique_ptr<QTextDocument> documento = motore.Documento(
      Banda(DBDoc, "TStampaT", testa), Banda(DBDoc, "TStampaD", DBDoc.TMemDett()));
  const QString titolo = descrizione + u'_' + numerazione;
  documento->setMetaInformation(QTextDocument::DocumentTitle, titolo);
  IDispositiviStampa* dispositivo = dm.dispositiviStampa();
  const QString autore = r.D_Conf && r.D_Conf->Active() && !r.D_Conf->IsEmpty()
                             ? r.D_Conf->Value(QStringLiteral("RAGSOC")).toString().trimmed()
                             : QString();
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
  if (!scriviPdf()) return esito;
  if (r.stampante == QLatin1String(DestinazioneEMail)) {
    // Without a client the mail could only go through the user's mail program.
    ClientSmtp smtp;
    InviaEmail(r.D_Conf, r.F_Conf, &smtp, QFileInfo(pdf).fileName(), pdf, r.DestinatariMail,
               r.Do_Anteprima_Mail, r.try_mapi_before, QString(), dm.FILE_CONFIGURAZIONE, ui);
  } else if (r.stampante != QLatin1String(DestinazionePDF)) {
    QString errore;
    const bool stampato = dispositivo && !r.stampante.trimmed().isEmpty() &&
                          dispositivo->Stampa(*documento, r.stampante, qMax(1, r.copie), errore);
    if (!stampato)
      ui.Messaggio(QStringLiteral("Impossibile stampare il documento sulla stampante \"") +
                       r.stampante + QStringLiteral("\".\r") +
                       (errore.isEmpty() ? QStringLiteral("Nessuna stampante disponibile.") : errore),
                   TMErrore, QStringLiteral("Ok"));
  }
  if (!QFileInfo::exists(pdf)) return esito;
  // Stored without a word to the user, as the hidden frame did; a failure is logged.
  QString errore;
  if (dm.ConnettiDocExt()) {
    DocSuDB store(dm.ConneDocExt, QString::fromLatin1(TabellaAllegatiDocumenti),
                  dm.Cartella_Temporanea_Locale);
    store.InitFrameDocSuDBSilenzioso();
    store._ID_OBJECT = progressivo;
    esito.memorizzato = store.InserisciDocumento(pdf, {}, &esito.allegato, &errore);
  } else {
    errore = QStringLiteral("Archivio dei documenti esterni non connesso.");
  }
  if (!esito.memorizzato) {
    esito.errore = errore;
    qCWarning(lcStampaDocumenti).noquote()
        << "PDF del documento" << progressivo << "non memorizzato negli allegati:" << errore;
  }
  return esito;
}

bool ScriviTemplatePredefinito(const QString& file) {
  InizializzaModelli();
  QFile origine(QStringLiteral(":/modelli/Documento.rtm"));
  if (!origine.open(QIODevice::ReadOnly)) return false;
  const QByteArray testo = origine.readAll();
  if (!assicuraCartella(QFileInfo(file).absolutePath())) return false;
  QFile::remove(file);
  QFile uscita(file);
  return uscita.open(QIODevice::WriteOnly) && uscita.write(testo) == testo.size();
}

QString TemplateDocumento(TDM_RK& dm, const QString& tipodoc) {
  const QString modulo = ModuloStampaTipo(dm.Connessione, tipodoc);
  if (!modulo.isEmpty()) {
    const QString file = dm.ScaricaTemplate(modulo, true);
    if (!file.isEmpty()) return file;
  }
  const QString file = QDir(QDir(dm.Cartella_Temporanea_Locale).filePath(QStringLiteral("Temp")))
                           .filePath(QStringLiteral("Documento.rtm"));
  return ScriviTemplatePredefinito(file) ? file : QString();
}

void StampaDocumentiDM::PreparaStampaDocumento(IDocumentoDM& DBDoc,
                                               const OpzioniStampaDocumento& o) {
  orv::PreparaStampaDocumento(DBDoc, dmDoc_.Connessione, o);
}

QString StampaDocumentiDM::StampaDocumento(IDocumentoDM& DBDoc, const RichiestaStampaDocumento& r) {
  EseguiStampaDocumento(dmDoc_, DBDoc, r);
  return {};
}

void StampaDocumentiDM::DocumentoToStampaXLS(IDocumentoDM& DBDoc) {
  auto* doc = dynamic_cast<TDMDocumento_RK*>(&DBDoc);
  if (!doc) return;
  Interazione& ui = dmDoc_.interazione();
  const auto percorso = [&ui](const QString& istruzione, const QString& iniziale) {
    DomandaValore d;
    d.contenuto = istruzione;
    d.tipo = DomandaValore::Testo;
    d.iniziale = iniziale;
    QVariant r;
    return ui.ChiediValore(d, r) ? r.toString().trimmed() : QString();
  };
  SceltaStampaXLS scelta;
  scelta.ScegliLayout = [&] { return percorso(QStringLiteral("Seleziona file in formato .xls)"), {}); };
  scelta.ScegliDestinazione = [&](const QString& nome) {
    return percorso(QStringLiteral("Cartella MS Excel"), nome + QStringLiteral(".xlsx"));
  };
  scelta.ChiediIntero = [this](const QString& domanda) {
    QVariant r;
    return dmDoc_.DoDialogs(6, domanda, {}, {}, 0, r, true) == 1 ? r.toInt() : -1;
  };
  orv::DocumentoToStampaXLS(*doc, scelta, ui);
}

void RegistraServiziStampaDocumenti(TDM_RK& dm) {
  dm.registra<IStampaDocumenti>(std::make_unique<StampaDocumentiDM>(dm));
}

}  // namespace orv
