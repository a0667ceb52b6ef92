// Numbering of a document in its series within the calendar year of its emission date. The
// series' rows of TIPODOCEM are locked in the transaction that writes the number, so that two
// desks saving at once never draw the same one: the second waits for the first and then reads
// the number the first wrote.
#include <QSqlError>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/DatePeriodi.h"
#include "documents/datamodule/StruttureDocumenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// The documents of the series (types numbered with :P0, or the type :P1 itself) emitted between
// :P2 and :P3. A join from the few types, so that the engine reads DOCT through its index on type
// and date: "TIPODOC in (select ...)" became a correlated test of every DOCT row.
QString SerieNellAnno(const QString& aggregati) {
  return "select " + aggregati +
         " from TIPODOCEM S join DOCT D on D.TIPODOC=S.CODICE "
         "where (S.NUMERAZIONE=:P0 or S.CODICE=:P1) and D.DATAEMISS>=:P2 and D.DATAEMISS<=:P3";
}

const QString kIncoerente = QStringLiteral("La data del documento non è coerente.");

// A waiting desk whose snapshot predates the other's commit is refused: it starts again with a
// fresh transaction, at most this many times.
constexpr int kTentativi = 50;

// The statements name their values :P0, :P1...
bool Esegui(QSqlQuery& q, const QString& sql, const QVariantList& valori, QString& errore) {
  QList<QPair<QString, QVariant>> nominati;
  for (int k = 0; k < valori.size(); ++k) nominati.append({":P" + QString::number(k), valori[k]});
  return ApriControllato(q, sql, ValoriSql::PerNome(std::move(nominati)), &errore);
}

}  // namespace

bool TDMDocumento_RK::NumeraInTransazione(const QDate& data, QString& suffisso, int& numero,
                                          bool& conflitto) {
  MemTable& t = *Tabella("TMemTesta");
  const QSqlDatabase db = connessione();
  const QString tipo = t.Value("TIPODOC").toString();
  conflitto = false;
  // The series of the type; an empty one is the type's own code.
  QSqlQuery serie(db);
  if (!Esegui(serie, QStringLiteral("select NUMERAZIONE, SUFFISSO from TIPODOCEM where CODICE=:P0"),
              {tipo}, errore_))
    return false;
  QString codiceSerie;
  suffisso.clear();
  if (serie.next()) {
    codiceSerie = serie.value(0).toString().trimmed();
    suffisso = serie.value(1).toString();
  }
  serie.finish();
  if (codiceSerie.isEmpty()) codiceSerie = tipo;
  {
    QSqlQuery blocco(db);
    if (!Esegui(blocco,
                QStringLiteral("select CODICE from TIPODOCEM where NUMERAZIONE=:P0 or CODICE=:P1 "
                               "with lock"),
                {codiceSerie, tipo}, errore_)) {
      conflitto = true;
      return false;
    }
    // Rows are locked as they are fetched.
    while (blocco.next()) {
    }
    if (blocco.lastError().isValid()) {
      errore_ = TestoErrore(blocco.lastError());
      conflitto = true;
      return false;
    }
  }
  QSqlQuery massimo(db);
  if (!Esegui(massimo,
              SerieNellAnno(QStringLiteral("max(D.NUMERO)")),
              {codiceSerie, tipo, PrimoGiornoAnno(data), UltimoGiornoAnno(data)}, errore_))
    return false;
  numero = (massimo.next() ? massimo.value(0).toInt() : 0) + 1;
  massimo.finish();
  const qint64 progressivo = t.Value("PROGRESSIVO").toLongLong();
  if (progressivo == 0) return true;  // not stored yet: the save writes the head
  QSqlQuery scrivi(db);
  return Esegui(scrivi,
                QStringLiteral("update DOCT set NUMERO=:P0, SUFFISSO=:P1, DATAEMISS=:P2 "
                               "where PROGRESSIVO=:P3"),
                {numero, suffisso, data, progressivo}, errore_);
}

bool TDMDocumento_RK::AssegnaNumero(const QDate& dataemissione, bool controlla_coerenza) {
  errore_.clear();
  MemTable& t = *Tabella("TMemTesta");
  // 1. Numbered already.
  if (!t.Active() || !t.Value("NUMERAZIONE").toString().isEmpty()) return true;
  // 2. Date.
  const QDate limite(2000, 1, 1);
  QDate data = dataemissione;
  if (!data.isValid() || data < limite) {
    const QDate testa = t.Value("DATAEMISS").toDate();
    data = testa.isValid() && testa >= limite ? testa : QDate::currentDate();
  }
  const QString tipo = t.Value("TIPODOC").toString();
  // 3-6. The latest date of the series, asked about before anything is locked: nobody waits
  // while the user answers. Read only when it is to be checked.
  QDate ultima = data;
  if (controlla_coerenza) {
    QueryDataSet q(connessione());
    q.UsaStrutture(&dm_.servizio<StruttureDocumenti>());
    q.SetSQL(QStringLiteral("select NUMERAZIONE from TIPODOCEM where CODICE=:P0"));
    q.SetParametro("P0", tipo);
    const QString serie = q.Open() ? q.Value("NUMERAZIONE").toString().trimmed() : QString();
    QueryDataSet m(connessione());
    m.UsaStrutture(&dm_.servizio<StruttureDocumenti>());
    m.SetSQL(SerieNellAnno(QStringLiteral("max(D.NUMERO) as N, max(D.DATAEMISS) as D")));
    m.SetParametro("P0", serie.isEmpty() ? tipo : serie);
    m.SetParametro("P1", tipo);
    m.SetParametro("P2", PrimoGiornoAnno(data));
    m.SetParametro("P3", UltimoGiornoAnno(data));
    if (m.Open() && m.Value("N").toInt() >= 1 && m.Value("D").toDate().isValid())
      ultima = m.Value("D").toDate();
  }
  if (controlla_coerenza && data < ultima &&
      interazione().Messaggio(QStringLiteral("La data del documento non è coerente.\rImpostare la "
                                             "nuova data al: ") +
                                  formatoData(ultima) + QStringLiteral("?"),
                              TMAvviso, QStringLiteral("Sì;No")) == PrimoPulsante)
    data = ultima;
  // 7-8. Lock, number, write.
  QSqlDatabase db = connessione();
  QString suffisso;
  int numero = 0;
  bool fatto = false;
  for (int tentativo = 0; tentativo < kTentativi && !fatto; ++tentativo) {
    TransazioneFb transazione(db);
    bool conflitto = false;
    fatto = NumeraInTransazione(data, suffisso, numero, conflitto);
    if (!transazione.propria()) {
      // The caller's transaction: it commits number and save together, or starts again.
      if (!fatto) return false;
      break;
    }
    if (fatto && !transazione.conferma(&errore_)) {
      fatto = false;
      conflitto = true;
    }
    if (!fatto && !conflitto) return false;
  }
  if (!fatto) return false;
  // 9. The head in memory, without its posting rules.
  t.DisableControls();
  EseguiSQLSuDataSet(t,
                     QStringLiteral("Update DATASET set NUMERO=:P0, SUFFISSO=:P1, DATAEMISS=:P2, "
                                    "NUMERAZIONE=:P3"),
                     QVariantList{numero, suffisso, data, QString::number(numero) + suffisso},
                     QVariantList{TipoParametro::Intero, TipoParametro::Testo, TipoParametro::Data,
                                  TipoParametro::Testo},
                     false);
  t.EnableControls();
  // 10.
  if (controlla_coerenza && data < ultima) interazione().Avviso(kIncoerente);
  return true;
}

}  // namespace orv
