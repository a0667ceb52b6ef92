#pragma once
// What the document list needs of the electronic invoices: the state refresh of a sent
// document, the sending of documents and the writing of their XML files. The e-invoice
// subsystem registers it with the main data module; until it does, the list's commands answer
// that the function is not available.
#include <QString>
#include <QStringList>
#include <functional>

#include "core/datamodule/RegistroServizi.h"

namespace orv {

class MemTable;

class IFatturaElettronicaElenco {
 public:
  virtual ~IFatturaElettronicaElenco() = default;
  // The last state of the documents sent with `seriale`, written to DOCT and to `TMemDoc`'s
  // rows of those documents.
  virtual void AggiornaStatoDocumento(const QString& seriale, MemTable* TMemDoc) = 0;
  // Empty when every listed id (PROGRESSIVO) went well, else "\rDoc.: " + id + "\r" + error
  // + "\r" for each one that failed.
  virtual QString Invia_A_SDI_DocumentiSelezionati(const QStringList& L) = 0;
  virtual QString CreaXml_DocumentiSelezionati(const QStringList& L, const QString& destinazione) = 0;
  // The same, each document's part of the result (empty when it went well) handed to
  // `dopoOgni` as soon as that document's work is durable.
  virtual QString CreaXml_DocumentiSelezionati(const QStringList& L, const QString& destinazione,
                                               const std::function<void(const QString&)>& dopoOgni) {
    QString tutti;
    for (const QString& id : L) {
      const QString esito = CreaXml_DocumentiSelezionati(QStringList{id}, destinazione);
      tutti += esito;
      if (dopoOgni) dopoOgni(esito);
    }
    return tutti;
  }
};
template <>
struct Servizio<IFatturaElettronicaElenco> : Obbligatorio {
  static constexpr char nome[] = "IFatturaElettronicaElenco";
};

inline constexpr char FENonDisponibile[] =
    "Funzione di fatturazione elettronica non disponibile in questa installazione.";

}  // namespace orv
