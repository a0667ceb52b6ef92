#pragma once
// The exchange of documents with the exchange system (SDI) through the e-invoicing bridge: the
// check that a document may be sent, the sending or the writing of its XML file (kept with the
// document in the external-documents store), the same for a list of documents, and the refresh
// of a sent document's last state. Outcomes are texts: "OK" or the anomaly lines; nothing in
// DOCT changes and nothing is stored when an outcome is not "OK".
#include <QDateTime>
#include <functional>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/datamodule/ServiziStampa.h"
#include "einvoice/ScritturaFatturaPA.h"

namespace orv {

class IDocumentoDM;
class MemTable;
class TDM_RK;

// One state of a sent invoice as the bridge lists it.
struct StatoSDI {
  QDateTime data;
  QString stato;
};
// The last-state text of an exchange-system code ("RC" "CONSEGNATA" ...); empty for others.
QString TestoStatoSDI(const QString& codice);
// The entry that decides the state: the latest after 01/01/2000 (the first of equal ones) whose
// code gives a text; null when none.
const StatoSDI* StatoDecisivo(const QList<StatoSDI>& stati);

class ScambioSDI : public IInvioSDI {
 public:
  explicit ScambioSDI(TDM_RK& dm);

  QString Doc_Inviabile_A_SDI(qint64 progressivo, bool ignora_clausola_3) override;
  QString Invia_A_SDI_Documento_Singolo(IDocumentoDM& DBDoc) override;
  QString CreaXml_Documento_Singolo(IDocumentoDM& DBDoc, const QString& destinazione);
  // `L` holds PROGRESSIVO values; the result is empty when each went well.
  QString Invia_A_SDI_DocumentiSelezionati(const QStringList& L);
  // Each document's part of the result (empty when it went well) to `dopoOgni` as soon as it is
  // durable. The files of a list are made durable a group of documents at a time.
  using EsitoDocumento = std::function<void(const QString& esito)>;
  QString CreaXml_DocumentiSelezionati(const QStringList& L, const QString& destinazione,
                                       const EsitoDocumento& dopoOgni = {});
  // The last state of the documents sent with `seriale`; `TMemDoc` (a list's rows) follows.
  void AggiornaStatoDocumento(const QString& seriale, MemTable* TMemDoc);

  // How long a group of a list's documents stays open at most: another desk numbering the same
  // series waits for it about that long.
  qint64 DurataGruppoMs = 300;

  // The bridge's first three elements: the service's address, its user and its password (read
  // through the installation's key). False, with the reason, when the password cannot be read.
  bool CredenzialiServizio(QString& url, QString& utente, QString& password, QString& errore);

 private:
  enum class Modo { Invio, SoloFile };
  class Lavoro;
  QString Documento(IDocumentoDM& DBDoc, Modo modo, const QString& destinazione, Lavoro& lavoro);
  QString Lista(const QStringList& L, Modo modo, const QString& destinazione,
                const EsitoDocumento& dopoOgni);
  // The external-documents store ready for the invoice's file, which it then keeps.
  bool PreparaArchivioAllegati();
  bool AllegaFile(qint64 id, const QString& file, Lavoro& lavoro);

  // What a command learns once (the store checked, the columns of the writer's lookups),
  // forgotten when the next one starts.
  void Comando();
  TDM_RK& dm_;
  bool archivioPronto_ = false;
  ColonneLetture colonne_;
};

}  // namespace orv
