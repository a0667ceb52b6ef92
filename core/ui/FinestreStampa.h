#pragma once
// What the windows give the printing of documents: the printers, the on-screen preview, the
// printer output and the template designer, and the print settings windows the data module
// opens for one document (modeless, "WAnte_" + its PROGRESSIVO, shown again while open) or for
// many (modal).
#include <QStringList>

#include "core/datamodule/ServiziStampa.h"

class QWidget;

namespace orv {

class TDM_RK;
class TWAnteprimaStampaSingola_RK;

class DispositiviStampaFinestre : public IDispositiviStampa {
 public:
  QStringList Stampanti() override;
  void Anteprima(QTextDocument& documento, const QString& titolo) override;
  bool Stampa(QTextDocument& documento, const QString& stampante, int copie,
              QString& errore) override;
  bool Designer(const QString& file) override;
};

class FinestreStampa : public IFinestreStampa {
 public:
  explicit FinestreStampa(TDM_RK& dm) : dm_(dm) {}
  void LanciaStampaDocumenti(const QStringList& documenti) override;
  void LanciaStampaDocumentoSingolo(IDocumentoDM& DBDoc) override;

  // The single window open on that module, or null.
  static TWAnteprimaStampaSingola_RK* FinestraAperta(IDocumentoDM& DBDoc);

 private:
  TDM_RK& dm_;
};

// Registers both on the data module.
void RegistraFinestreStampa(TDM_RK& dm);

}  // namespace orv
