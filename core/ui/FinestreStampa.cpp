/*
 * Gives document printing its devices and its settings windows through two service objects that
 * are handed to the data module, which receives their ownership. The preview and the printer
 * output both draw through StampaReport. A window for one document is modeless and is found again
 * by its object name together with the module it works on, whereas several documents share one
 * modal window and one newly created module.
 */
#include "core/ui/FinestreStampa.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/DesignerTemplate.h"
#include "core/ui/TWAnteprimaStampaMultipla_RK.h"
#include "core/ui/TWAnteprimaStampaSingola_RK.h"
#include "platform/dataset/MemTable.h"
#include "platform/report/MotoreReport.h"

namespace orv {
namespace {

QString NomeFinestra(IDocumentoDM& DBDoc) {
  MemTable* testa = DBDoc.TMemTesta();
  return QStringLiteral("WAnte_%1").arg(testa ? testa->Value("PROGRESSIVO").toLongLong() : 0);
}

void Mostra(QWidget* w) {
  w->show();
  w->raise();
  w->activateWindow();
}

}  // namespace

// The default printer comes first and is not repeated: with B as default and A, B, C installed,
// the list is B, A, C.
QStringList DispositiviStampaFinestre::Stampanti() {
  QStringList nomi;
  const QString predefinita = QPrinterInfo::defaultPrinterName();
  if (!predefinita.isEmpty()) nomi << predefinita;
  for (const QString& n : QPrinterInfo::availablePrinterNames())
    if (!nomi.contains(n)) nomi << n;
  return nomi;
}

void DispositiviStampaFinestre::Anteprima(QTextDocument& documento, const QString& titolo) {
  QPrinter stampante(QPrinter::HighResolution);
  QPrintPreviewDialog anteprima(&stampante, QApplication::activeWindow());
  anteprima.setWindowTitle(titolo);
  // paintRequested comes each time the preview needs its pages anew. Holding the document by
  // reference works because exec() does not return until the dialog closes.
  QObject::connect(&anteprima, &QPrintPreviewDialog::paintRequested, &anteprima,
                   [&documento](QPrinter* p) { StampaReport(documento, *p); });
  anteprima.exec();
}

bool DispositiviStampaFinestre::Stampa(QTextDocument& documento, const QString& stampante,
                                       int copie, QString& errore) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(stampante);
  if (info.isNull()) {
    errore = QStringLiteral("Stampante non trovata.");
    return false;
  }
  QPrinter p(info, QPrinter::HighResolution);
  // A count of zero or less becomes one copy.
  p.setCopyCount(qMax(1, copie));
  if (!p.isValid()) {
    errore = QStringLiteral("Stampante non disponibile.");
    return false;
  }
  StampaReport(documento, p);
  return true;
}

bool DispositiviStampaFinestre::Designer(const QString& file) {
  return DesignerTemplate(QApplication::activeWindow(), file);
}

// Both name and module must match. A module that has since loaded another document gives a new
// name, so a window still named after the earlier one is not returned.
TWAnteprimaStampaSingola_RK* FinestreStampa::FinestraAperta(IDocumentoDM& DBDoc) {
  const QString nome = NomeFinestra(DBDoc);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TWAnteprimaStampaSingola_RK*>(w))
      if (f->objectName() == nome && &f->DBDoc() == &DBDoc) return f;
  return nullptr;
}

void FinestreStampa::LanciaStampaDocumentoSingolo(IDocumentoDM& DBDoc) {
  if (TWAnteprimaStampaSingola_RK* aperta = FinestraAperta(DBDoc)) {
    Mostra(aperta);
    return;
  }
  auto* w = new TWAnteprimaStampaSingola_RK(dm_, DBDoc);  // frees itself when closed
  w->setObjectName(NomeFinestra(DBDoc));
  Mostra(w);
}

void FinestreStampa::LanciaStampaDocumenti(const QStringList& documenti) {
  QList<qint64> ids;
  // Texts that are not positive numbers are dropped: "12", "x" and "0" leave one id, which takes
  // the single-window path.
  for (const QString& t : documenti) {
    bool ok = false;
    const qint64 id = t.trimmed().toLongLong(&ok);
    if (ok && id > 0) ids << id;
  }
  if (ids.isEmpty()) return;
  std::unique_ptr<IDocumentoDM> modulo = dm_.CreaDocumentoDM();
  if (!modulo) return;
  if (ids.size() == 1) {
    // Loaded first, because the window's name below is built from the document's PROGRESSIVO.
    modulo->CaricaDocumento(ids.first());
    // Taken before the move: the document stays where it is, but modulo is null once given away,
    // and the order in which a call's arguments are evaluated is not fixed.
    IDocumentoDM& doc = *modulo;
    // The window owns the module it was made for.
    auto* w = new TWAnteprimaStampaSingola_RK(dm_, doc, std::move(modulo));
    w->setObjectName(NomeFinestra(doc));
    Mostra(w);
    return;
  }
  TWAnteprimaStampaMultipla_RK w(dm_, std::move(modulo), documenti, QApplication::activeWindow());
  w.exec();
}

void RegistraFinestreStampa(TDM_RK& dm) {
  dm.registra<IDispositiviStampa>(std::make_unique<DispositiviStampaFinestre>());
  dm.registra<IFinestreStampa>(std::make_unique<FinestreStampa>(dm));
}

}  // namespace orv
