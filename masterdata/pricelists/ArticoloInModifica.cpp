#include "masterdata/pricelists/ArticoloInModifica.h"

#include <QSqlError>

#include "core/datamodule/ServiziDM.h"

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

void ArticoloInModifica::Scrivi() {
  if ((riga_.State() == StatoDataSet::Modifica || riga_.State() == StatoDataSet::Inserimento) &&
      !riga_.Post())
    throw ErroreDati(riga_.UltimoErrore());
  const bool propria = db_.transaction();
  QString errore;
  if (!riga_.ApplicaModifiche(&errore)) {
    if (propria) db_.rollback();
    throw ErroreDati(errore);
  }
  if (propria && !db_.commit()) {
    errore = db_.lastError().text();
    db_.rollback();
    throw ErroreDati(errore);
  }
  riga_.SegnaScritte();
}

}  // namespace orv
