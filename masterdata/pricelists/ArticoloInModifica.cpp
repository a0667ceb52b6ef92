/*
 * Loads one ARTICOLI row by its number into a dataset cached in memory and writes it back through
 * PostaEScrivi, which also serves datasets handed in by other code; Carica has to run before
 * Record is changed.
 */
#include "masterdata/pricelists/ArticoloInModifica.h"

#include <QSqlError>

#include "core/datamodule/ServiziDM.h"
#include "platform/TransazioneFb.h"

namespace orv {

ArticoloInModifica::ArticoloInModifica(QSqlDatabase db) : db_(db), riga_(db) {
  riga_.Tabella = QStringLiteral("ARTICOLI");
  riga_.Chiave = QStringLiteral("PROGRESSIVO");
}

bool ArticoloInModifica::Carica(qint64 progressivo, const QString& condizione) {
  riga_.Close();
  riga_.SetSQL(QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P") +
               (condizione.isEmpty() ? QString() : QStringLiteral(" and ") + condizione));
  riga_.SetParametro(QStringLiteral("P"), progressivo);
  if (!riga_.Carica()) throw ErroreDati(riga_.UltimoErrore());
  return riga_.RecordCount() == 1 && riga_.First();
}

void PostaEScrivi(DataSet& d, QSqlDatabase db) {
  if ((d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento) && !d.Post())
    throw ErroreDati(d.UltimoErrore());
  auto* cache = dynamic_cast<DataSetInCache*>(&d);
  // Datasets of another kind are finished once posted.
  if (!cache || !cache->Modificato()) return;
  TransazioneFb transazione(db);
  QString errore;
  if (!cache->ApplicaModifiche(&errore) || !transazione.conferma(&errore)) throw ErroreDati(errore);
  // Comes after the confirmed transaction, so the changes of a refused write are not marked as
  // written.
  cache->SegnaScritte();
}

void ArticoloInModifica::Scrivi() { PostaEScrivi(riga_, db_); }

}  // namespace orv
