/*
 * Gives the document data module its report: the shipped template, the print buffers and the
 * customer's Excel form. TemplateDocumento tries the type's own module first and falls back to the
 * copy ScriviTemplatePredefinito extracts from the program's resources. DocumentoToStampaXLS only
 * supplies the questions, as callbacks, while the free function of the same name does the work.
 */
#include "documents/output/StampaDocumenti.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/datamodule/TDM_RK.h"
#include "core/stampa/RegoleStampa.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/output/BufferStampa.h"
#include "documents/output/StampaXLS.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"

// Stays outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void InizializzaModelli() { Q_INIT_RESOURCE(modelli); }

namespace orv {

bool ScriviTemplatePredefinito(const QString& file) {
  InizializzaModelli();
  QFile origine(QStringLiteral(":/modelli/Documento.rtm"));
  if (!origine.open(QIODevice::ReadOnly)) return false;
  // The resource is read whole before the target is touched, so a missing resource leaves an
  // existing file as it was.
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
  // The orv:: prefix is needed: the method has the same name and would hide the free function.
  orv::PreparaStampaDocumento(DBDoc, dmDoc_.Connessione, o);
}

void StampaDocumentiDM::DocumentoToStampaXLS(IDocumentoDM& DBDoc) {
  auto* doc = dynamic_cast<TDMDocumento_RK*>(&DBDoc);
  if (!doc) return;
  Interazione& ui = dmDoc_.interazione();
  // A cancelled question gives an empty string, which the export takes as a request to stop. The
  // callbacks hold references to these locals, so they must not outlive this call.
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
