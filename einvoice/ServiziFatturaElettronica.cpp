/*
 * Connects the electronic invoice and document import classes to the data module as
 * implementations of service interfaces. RegistraServiziFatturaElettronica builds one object per
 * interface, each on the same TDM_RK, and hands its ownership to the module through a unique_ptr.
 * Two local adapters fit existing classes to those interfaces: one replaces the report's XML step
 * with the FatturaPA writer, the other forwards the document list's commands to an exchange object
 * of its own.
 */
#include "einvoice/ServiziFatturaElettronica.h"

#include "core/datamodule/TDM_RK.h"
#include "documents/output/StampaDocumenti.h"
#include "einvoice/EsportazioneModelli.h"
#include "einvoice/PreventivoXQ5.h"
#include "einvoice/ConnessioniArticolo.h"
#include "einvoice/DocumentiCondivisi.h"
#include "einvoice/ScambioSDI.h"
#include "einvoice/ScritturaFatturaPA.h"
#include "finance/elenco/FatturaElettronicaElenco.h"

namespace orv {

namespace {

// The documents' report with the electronic invoice written by the FatturaPA writer.
class StampaConFatturaElettronica : public StampaDocumentiDM {
 public:
  explicit StampaConFatturaElettronica(TDM_RK& dm) : StampaDocumentiDM(dm), dm_(dm) {}
  void CreaXMLPA(IDocumentoDM& DBDoc, int tipocodici, QString& xml, QStringList& anomalie,
                 QString& nr_trasmissione, QString& nomefile) override {
    // The writer reports the transmission number here; a value still at zero means none was
    // assigned, and the caller then gets a null string. A progressivo of 57 comes out as "57".
    qint64 progressivo = 0;
    ScritturaFatturaPA(dm_, DBDoc).CreaXMLPA(tipocodici, xml, nomefile, progressivo, anomalie);
    nr_trasmissione = progressivo > 0 ? QString::number(progressivo) : QString();
  }

 private:
  TDM_RK& dm_;
};

// The document list's e-invoice commands: the exchange's own routines.
class FatturaElettronicaElenco : public IFatturaElettronicaElenco {
 public:
  explicit FatturaElettronicaElenco(TDM_RK& dm) : sdi_(dm) {}
  void AggiornaStatoDocumento(const QString& seriale, MemTable* TMemDoc) override {
    sdi_.AggiornaStatoDocumento(seriale, TMemDoc);
  }
  QString Invia_A_SDI_DocumentiSelezionati(const QStringList& L) override {
    return sdi_.Invia_A_SDI_DocumentiSelezionati(L);
  }
  QString CreaXml_DocumentiSelezionati(const QStringList& L, const QString& destinazione) override {
    return sdi_.CreaXml_DocumentiSelezionati(L, destinazione);
  }
  QString CreaXml_DocumentiSelezionati(const QStringList& L, const QString& destinazione,
                                       const std::function<void(const QString&)>& dopoOgni) override {
    return sdi_.CreaXml_DocumentiSelezionati(L, destinazione, dopoOgni);
  }

 private:
  // Held by value, so it is a different object from the ScambioSDI registered as IInvioSDI: what
  // one keeps in its members is not seen by the other.
  ScambioSDI sdi_;
};

}  // namespace

void RegistraServiziFatturaElettronica(TDM_RK& dm) {
  dm.registra<IDocumentiCondivisi>(std::make_unique<DocumentiCondivisi>(dm));
  dm.registra<IConnessioniArticolo>(std::make_unique<ConnessioniArticolo>(dm));
  dm.registra<IStampaDocumenti>(std::make_unique<StampaConFatturaElettronica>(dm));
  dm.registra<IInvioSDI>(std::make_unique<ScambioSDI>(dm));
  dm.registra<IImportazionePreventivi>(std::make_unique<ImportazionePreventivoXQ5>(dm));
  dm.registra<IEsportazioneModelli>(std::make_unique<EsportazioneModelli>(dm));
  dm.registra<IFatturaElettronicaElenco>(std::make_unique<FatturaElettronicaElenco>(dm));
}

}  // namespace orv
