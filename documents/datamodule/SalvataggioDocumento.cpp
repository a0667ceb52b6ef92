// Writing the document in memory to the database: head, rows and e-invoice data by key, all in
// one transaction, so that a refused row leaves the stored document as it was.
#include <QSqlError>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/CopiaDataSet.h"
#include "documents/datamodule/StruttureDocumenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// New rows get their keys before they are written, from one block of the table's generator:
// saved again without a reload, they are updated instead of being written twice.
bool AssegnaChiavi(MemTable& t, const QString& generatore, const QSqlDatabase& db,
                   QString& errore) {
  const QString nuove = QStringLiteral("coalesce(PROGRESSIVO, 0)=0");
  QSqlQuery m(t.Connessione());
  const int massimo =
      m.exec("select max(rowid) from DATASET where " + nuove) && m.next() ? m.value(0).toInt() : 0;
  m.finish();
  if (massimo <= 0) return true;
  // The step cannot be a parameter; it is a count of ours.
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec("select gen_id(" + generatore + ", " + QString::number(massimo) +
              ") from RDB$DATABASE") ||
      !q.next()) {
    errore = TestoErrore(q.lastError());
    return false;
  }
  const qint64 base = q.value(0).toLongLong() - massimo;
  return EseguiSQLSuDataSet(t, "update DATASET set PROGRESSIVO=:P0+rowid where " + nuove,
                            QVariantList{base}, QVariantList{TipoParametro::Intero}, false);
}

}  // namespace

qint64 TDMDocumento_RK::SalvaDocumento() {
  errore_.clear();
  MemTable& testa = *Tabella("TMemTesta");
  MemTable& righe = *Tabella("TMemDett");
  MemTable& fpa = *Tabella("TMemFPA");
  // Pending edits first; a refused one writes nothing.
  for (MemTable* t : {&righe, &fpa, &testa}) {
    if (InModifica(*t) && !t->Post()) {
      if (errore_.isEmpty()) errore_ = t->UltimoErrore();
      return -1;
    }
  }
  if (!testa.Active() || testa.RecordCount() == 0) {
    errore_ = QStringLiteral("Nessun documento da salvare.");
    return -1;
  }
  QSqlDatabase db = connessione();
  const qint64 prima = testa.Value("PROGRESSIVO").toLongLong();
  const bool nuovo = prima <= 0;
  TransazioneFb transazione(db);
  auto annulla = [&](const QString& errore) {
    transazione.annulla();
    errore_ = errore;
    if (nuovo) {
      // The document stays new, as it was before the attempt.
      EseguiSQLSuDataSet(testa, QStringLiteral("Update DATASET set PROGRESSIVO=0"), 1, 1, false);
      EseguiSQLSuDataSet(righe, QStringLiteral("Update DATASET set RIFTESTA=0"), 1, 1, false);
      EseguiSQLSuDataSet(fpa, QStringLiteral("Update DATASET set RIFTESTA=0"), 1, 1, false);
    }
    return qint64(-1);
  };
  qint64 id = prima;
  if (nuovo) {
    id = GetNuovoID(QStringLiteral("SP_GEN_DOCT_ID"), db);
    if (id <= 0) return annulla(QStringLiteral("Impossibile assegnare un codice al documento."));
    EseguiSQLSuDataSet(testa, QStringLiteral("Update DATASET set PROGRESSIVO=:P0"),
                       QVariantList{id}, QVariantList{TipoParametro::Intero}, false);
  }
  // The rows follow the head's id, year and type.
  QVariant anno = testa.Value("COMPETENZA");
  if (anno.isNull() && testa.Value("DATAEMISS").toDate().isValid())
    anno = testa.Value("DATAEMISS").toDate().year();
  const int tipoAnno = anno.isNull() ? TipoParametro::Testo : TipoParametro::Intero;
  EseguiSQLSuDataSet(righe,
                     QStringLiteral("Update DATASET set RIFTESTA=:P0, ANNO=:P1, LTIPODOC=:P2"),
                     QVariantList{id, anno, testa.Value("TIPODOC")},
                     QVariantList{TipoParametro::Intero, tipoAnno, TipoParametro::Testo}, false);
  EseguiSQLSuDataSet(fpa, QStringLiteral("Update DATASET set RIFTESTA=:P0"), QVariantList{id},
                     QVariantList{TipoParametro::Intero}, false);
  QString errore;
  if (!AssegnaChiavi(righe, QStringLiteral("GEN_DOCD_ID"), db, errore) ||
      !AssegnaChiavi(fpa, QStringLiteral("GEN_DOCPA_ID"), db, errore))
    return annulla(errore);
  const QStringList chiave{QStringLiteral("PROGRESSIVO")};
  StruttureDocumenti& strutture = dm_.servizio<StruttureDocumenti>();
  if (!SalvaDataSetSuDB(testa, "DOCT", db, chiave, &errore, &strutture) ||
      !SalvaDataSetSuDB(righe, "DOCD", db, chiave, &errore, &strutture) ||
      !SalvaDataSetSuDB(fpa, "DOCPA", db, chiave, &errore, &strutture))
    return annulla(errore);
  // Inside a caller's transaction the warning waits for the caller's commit: a box on screen
  // would hold the rows locked for as long as it stays open.
  const bool propria = transazione.propria();
  if (!transazione.conferma(&errore)) return annulla(errore);
  if (propria && LottoMinimoNonRispettato())
    interazione().Avviso(QStringLiteral("Possibile lotto minimo NON rispettato."));
  return id;
}

}  // namespace orv
