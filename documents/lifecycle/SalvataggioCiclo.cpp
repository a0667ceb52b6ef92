// Storing a document whole: the window's save sequence, with the number, head, rows, e-invoice
// rows, first note and reference blocks in one transaction; the keys spread into the rows; the
// credit limit; dropping pending edits.
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <optional>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/Query.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// A row in edit or insert holds values not yet posted, which a count or a store would miss.
bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// Another desk held the series or a row: the whole transaction starts again.
constexpr int kTentativi = 60;

// Judges by the error's text alone, in any letter case. An empty text does not match, so a failure
// without a message is not tried again, unless it is the commit that failed.
bool Conflitto(const QString& errore) {
  const QString e = errore.toLower();
  return e.contains(QLatin1String("conflict")) || e.contains(QLatin1String("deadlock")) ||
         e.contains(QLatin1String("lock"));
}

// The fields a failed save must give back, so the document stays as it was before it.
struct StatoMemoria {
  // Values in the order of kCampi; each position is also the number of its parameter, P0 to P5, in
  // Ripristina.
  QVariantList testa;
  bool nuovo = false;

  // The update and the list of types in Ripristina match these names by position, so a field added
  // or moved here must be added or moved there too.
  static constexpr const char* kCampi[] = {"PROGRESSIVO", "NUMERO",   "SUFFISSO",
                                           "NUMERAZIONE", "DATAEMISS", "COMPETENZA"};
  // Taken once, before the first attempt, so each failed attempt goes back to the same values.
  void Fotografa(const MemTable& t) {
    testa.clear();
    for (const char* c : kCampi) testa << t.Value(QLatin1String(c));
    // A null key reads as 0 and counts as new too.
    nuovo = t.Value("PROGRESSIVO").toLongLong() <= 0;
  }
  // Undoes in memory what a rollback undoes in the database: the number and key given by the
  // failed attempt. ANNO and LTIPODOC on the rows are left alone, because the next AdeguaCodice
  // writes them again.
  void Ripristina(TDMDocumento_RK& doc) const {
    MemTable& t = *doc.TMemTesta();
    t.DisableControls();
    EseguiSQLSuDataSet(t,
                       QStringLiteral("Update DATASET set PROGRESSIVO=:P0, NUMERO=:P1, "
                                      "SUFFISSO=:P2, NUMERAZIONE=:P3, DATAEMISS=:P4, "
                                      "COMPETENZA=:P5"),
                       testa,
                       QVariantList{TipoParametro::Intero, TipoParametro::Intero,
                                    TipoParametro::Testo, TipoParametro::Testo,
                                    TipoParametro::Data, TipoParametro::Intero},
                       false);
    t.EnableControls();
    // AdeguaCodice has stamped the lost key on the rows and e-invoice rows of a new document, so
    // it is taken off. A document stored before keeps its RIFTESTA, as its key did not change.
    if (nuovo)
      for (MemTable* r : {doc.TMemDett(), doc.TMemFPA()})
        EseguiSQLSuDataSet(*r, QStringLiteral("Update DATASET set RIFTESTA=0"), QVariantList{},
                           QVariantList{}, false);
  }
};

// Gives 1 for VEN and RVE, 2 for ACQ and RAC, 0 for no first note. REGPN "N" wins over the family:
// a VEN document with it gives 0.
int TipoPrimaNota(const DataSet& t) {
  const QString f = t.Value("TIPODOC_FLAG").toString().trimmed();
  int tipo = (f == "VEN" || f == "RVE") ? 1 : (f == "ACQ" || f == "RAC") ? 2 : 0;
  if (t.Value("REGPN").toString().trimmed() == QLatin1String("N")) tipo = 0;
  return tipo;
}

}  // namespace

// Gives the head its key and year, then copies them down to the rows, so the head must be settled
// first. Returns the key, or -1 when none could be had; at that point nothing has been written.
qint64 CicloDocumento::AdeguaCodice(TDMDocumento_RK& DBDoc) {
  MemTable& testa = *DBDoc.TMemTesta();
  MemTable& righe = *DBDoc.TMemDett();
  MemTable& fpa = *DBDoc.TMemFPA();
  // 1-2.
  qint64 id = testa.Value("PROGRESSIVO").toLongLong();
  // Only a key of exactly 0 asks for a new one; a negative key falls through to the refusal below.
  if (id == 0) id = GetNuovoID(QStringLiteral("SP_GEN_DOCT_ID"), dm_.Connessione);
  if (id <= 0) return -1;
  // 3.
  const QString famiglia = testa.Value("TIPODOC_FLAG").toString().trimmed();
  // Received documents (ACQ, RAC) take their year from DATACREAZ, the others from DATAEMISS.
  const QDate riferimento = (famiglia == "ACQ" || famiglia == "RAC")
                                ? testa.Value("DATACREAZ").toDate()
                                : testa.Value("DATAEMISS").toDate();
  // A missing date gives 0 and so, like a year before 2010, ends as the current year: 5 March 2024
  // gives 2024, 31 December 2009 gives today's year.
  int anno = riferimento.isValid() ? riferimento.year() : 0;
  if (anno < 2010) anno = QDate::currentDate().year();
  const int I = TipoParametro::Intero, T = TipoParametro::Testo;
  testa.DisableControls();
  EseguiSQLSuDataSet(testa, QStringLiteral("Update DATASET set PROGRESSIVO=:P0, COMPETENZA=:P1"),
                     QVariantList{id, anno}, QVariantList{I, I}, false);
  testa.EnableControls();
  // 4.
  const QString tipo = testa.Value("TIPODOC").toString();
  EseguiSQLSuDataSet(righe,
                     QStringLiteral("Update DATASET set RIFTESTA=:P0, ANNO=:P1, LTIPODOC=:P2"),
                     QVariantList{id, anno, tipo}, QVariantList{I, I, T}, false);
  // Only rows with a blank MOVMAG take the head's value; one set on the row itself stays.
  EseguiSQLSuDataSet(righe,
                     QStringLiteral("Update DATASET set MOVMAG=:P0 where MOVMAG is null or "
                                    "MOVMAG=''"),
                     QVariantList{testa.Value("MOVMAG").toString()}, QVariantList{T}, false);
  // 5.
  const QString flag = tipo == QLatin1String("ODC")   ? QStringLiteral("C")
                       : tipo == QLatin1String("OAF") ? QStringLiteral("F")
                                                      : dm_.GetFlagDisimpegna(tipo).trimmed();
  // "C" marks each row with ODC and "F" each row with OAF, while "T" marks only the children of a
  // kit, those with a RIGAPADRE. With another flag the text stays empty and no row is touched.
  const QString impegno = flag == "C"   ? QStringLiteral("Update DATASET set ODC='S'")
                          : flag == "F" ? QStringLiteral("Update DATASET set OAF='S'")
                          : flag == "T" ? QStringLiteral("Update DATASET set ODC='S' where "
                                                         "RIGAPADRE>0")
                                        : QString();
  if (!impegno.isEmpty())
    EseguiSQLSuDataSet(righe, impegno, QVariantList{}, QVariantList{}, false);
  // 6.
  if (fpa.Active() && fpa.RecordCount() > 0)
    EseguiSQLSuDataSet(fpa, QStringLiteral("Update DATASET set RIFTESTA=:P0"), QVariantList{id},
                       QVariantList{I}, false);
  return id;
}

// Stores the document inside the transaction its caller has opened; it neither commits nor rolls
// back. Returns the key, or -1 with the reason in errore.
qint64 CicloDocumento::SalvaDocumento(TDMDocumento_RK& DBDoc, QString* errore) {
  MemTable& testa = *DBDoc.TMemTesta();
  MemTable& fpa = *DBDoc.TMemFPA();
  const auto fallito = [&](const QString& e) {
    if (errore) *errore = e;
    return qint64(-1);
  };
  // 1.
  QString e;
  // Runs before the posts and the key, so a refusal here leaves both undone.
  if (!ControllaCondPartBeforeSave(DBDoc, &e)) return fallito(e);
  // 2.
  for (MemTable* t : {&fpa, DBDoc.TMemDett(), &testa})
    if (InModifica(*t) && !t->Post())
      return fallito(DBDoc.UltimoErrore().isEmpty() ? t->UltimoErrore() : DBDoc.UltimoErrore());
  // 3.
  if (AdeguaCodice(DBDoc) < 0)
    return fallito(QStringLiteral("Impossibile assegnare un codice al documento."));
  // 4. Every block of the e-invoice rows, not only the one shown.
  const int tagFpa = fpa.Tag;
  // The tag goes back before the result is looked at, so a failed store also leaves the window on
  // the block it was showing.
  DBDoc.ImpostaTagFPA(-1);
  const qint64 id = DBDoc.SalvaDocumento();
  DBDoc.ImpostaTagFPA(tagFpa);
  if (id <= 0) return fallito(DBDoc.UltimoErrore());
  // 5-7.
  int tipo = TipoPrimaNota(testa);
  // A document without a NUMERAZIONE gets no first note, whatever its family.
  if (testa.Value("NUMERAZIONE").toString().trimmed().isEmpty()) tipo = 0;
  if (tipo != 0) {
    try {
      // A result of 2 only warns that the entry is already in the accounts; the save goes on and
      // still returns the key.
      if (dm_.OperazioneSuPN(tipo, testa, 1, false, 0) == 2)
        interazione(&DBDoc).Messaggio(
            QStringLiteral("Impossibile adeguare scritture di PN.\rDocumento risulta già "
                           "contabilizzato.\rE' necessario verificare la congruenza della "
                           "registrazione nel modulo contabilità (LUDRAFIN)."),
            TMAvviso, QStringLiteral("Ok"));
    } catch (const ErroreDati& x) {
      // The document is already written here, so returning a failure is what makes the caller roll
      // it back together with the first note.
      return fallito(x.testo());
    }
  }
  return id;
}

// Runs in two stages: checks and totals, which may talk to the user, then the numbered store,
// repeated while other desks are in the way. Returns the key, or -1 after showing the reason.
qint64 CicloDocumento::SalvaDaFinestra(TDMDocumento_RK& DBDoc, const OpzioniSalvataggio& opzioni,
                                       QString* errore) {
  MemTable& testa = *DBDoc.TMemTesta();
  MemTable& righe = *DBDoc.TMemDett();
  Interazione& io = interazione(&DBDoc);
  const auto rifiuta = [&](const QString& testo, bool mostra) {
    if (mostra) io.Messaggio(testo, TMAvviso, QStringLiteral("Ok"));
    if (errore) *errore = testo;
    return qint64(-1);
  };
  // A head still being inserted may count no records yet, so its state is looked at as well.
  if (!testa.Active() || (testa.RecordCount() == 0 && !InModifica(testa)))
    return rifiuta(QStringLiteral("Nessun documento da salvare."), true);
  QSqlDatabase db = dm_.Connessione;
  // The checks' reads in one snapshot, ended before the store's own transaction: each read
  // alone would be a transaction, and a commit reaching the disk, of its own.
  std::optional<LetturaInTransazione> controlli(std::in_place, db);
  // Posted before the count below, so that a single row still being typed is counted.
  if (InModifica(righe) && !righe.Post())
    return rifiuta(DBDoc.UltimoErrore().isEmpty() ? righe.UltimoErrore() : DBDoc.UltimoErrore(),
                   true);
  if (righe.RecordCount() == 0)
    return rifiuta(QStringLiteral("Nessuna riga di dettaglio presente nel documento.\rImpossibile "
                                  "salvare."),
                   true);
  QString e;
  // Credit limit of a document never saved, on its current totals.
  const QString famiglia = testa.Value("TIPODOC_FLAG").toString().trimmed();
  // The limit is checked only on a first save, not for BUO and not when the caller has done it
  // already.
  if (!opzioni.fido_controllato && testa.Value("PROGRESSIVO").toLongLong() <= 0 &&
      famiglia != QLatin1String("BUO")) {
    // Called without the window, so it asks nothing about rows lacking a VAT code; the call with
    // true further down does.
    if (!CalcolaTotaleDocumento(DBDoc, false, &e)) return rifiuta(e, true);
    try {
      const double fuori =
          ControllaFido(testa.Value("FILIDESTDOC").toLongLong(),
                        testa.Value("TOTALEALORDORITENUTA").toDouble(),
                        testa.Value("TIPODOC").toString());
      if (fuori > 0)
        return rifiuta(QStringLiteral("Il cliente è fuori fido di euro: ") +
                           formatoNumero(fuori, 2) + "." + "\r" +
                           QStringLiteral("Sarà possibile salvare solo innalzando il fido in "
                                          "anagrafica clienti."),
                       true);
    } catch (const ErroreDati& x) {
      return rifiuta(x.testo(), true);
    }
  }
  if (!ControllaCondPartBeforeSave(DBDoc, &e)) return rifiuta(e, true);
  if (!CalcolaTotaleDocumento(DBDoc, true, &e)) return rifiuta(e, true);
  // The totals leave the head in edit, so it is posted here, before its values are photographed.
  if (InModifica(testa) && !testa.Post())
    return rifiuta(DBDoc.UltimoErrore().isEmpty() ? testa.UltimoErrore() : DBDoc.UltimoErrore(),
                   true);
  controlli.reset();
  // A BUO document is numbered even when the options do not ask for it.
  const bool numera = opzioni.numera || famiglia == QLatin1String("BUO");
  StatoMemoria stato;
  stato.Fotografa(testa);
  qint64 id = testa.Value("PROGRESSIVO").toLongLong();
  bool memorizzato = false;
  for (int tentativo = 1;; ++tentativo) {
    TransazioneFb transazione(db);
    bool riprova = false;
    e.clear();
    bool ok = true;
    // The number is taken inside the transaction, so a rollback gives it back along with the
    // document.
    if (numera && !DBDoc.AssegnaNumero(opzioni.data, opzioni.controlla_coerenza)) {
      ok = false;
      e = DBDoc.UltimoErrore();
      // A series held by another desk: start again with a fresh transaction.
      riprova = Conflitto(e);
    }
    // A stored document with no changes skips the store, but its references are still checked and
    // the transaction confirmed.
    if (ok && (id <= 0 || testa.Value("_MODIFICATO").toString() == QLatin1String("S"))) {
      id = SalvaDocumento(DBDoc, &e);
      ok = memorizzato = id > 0;
      riprova = !ok && Conflitto(e);
    }
    if (ok && !ControllaSezioneRiferimenti(DBDoc, &e)) {
      ok = false;
      riprova = Conflitto(e);
    }
    // A failed commit is tried again whatever its text says.
    if (ok && !transazione.conferma(&e)) {
      ok = false;
      riprova = true;
    }
    if (ok) break;
    transazione.annulla();
    stato.Ripristina(DBDoc);
    // Read again after Ripristina: a new document is back to no key, and the next attempt must ask
    // for another.
    id = testa.Value("PROGRESSIVO").toLongLong();
    // Trying again needs a transaction of its own, a conflict or failed commit, and fewer than 60
    // attempts made.
    if (!transazione.propria() || !riprova || tentativo >= kTentativi)
      return rifiuta(e.isEmpty() ? QStringLiteral("Salvataggio non riuscito.") : e, true);
    // The random wait keeps two desks from colliding in step. It grows up to the eighth attempt: 5
    // to 29 ms after the first, 5 to 204 ms from the eighth on.
    QThread::msleep(5 + QRandomGenerator::global()->bounded(25 * (tentativo < 8 ? tentativo : 8)));
  }
  // The store's own warning, now that nothing is held.
  if (memorizzato && DBDoc.LottoMinimoNonRispettato())
    io.Avviso(QStringLiteral("Possibile lotto minimo NON rispettato."));
  // What the store wrote is the document now.
  testa.DisableControls();
  // Cleared only after the commit: done earlier, a second attempt on a stored document would find
  // "N" and skip the store.
  EseguiSQLSuDataSet(testa, QStringLiteral("Update DATASET set _MODIFICATO='N'"), QVariantList{},
                     QVariantList{}, false);
  testa.EnableControls();
  return id;
}

// Cancels only the edit still pending on a row or on the head; what was already posted in memory
// stays.
void CicloDocumento::AnnullaDocumento(TDMDocumento_RK& DBDoc) {
  for (MemTable* t : {DBDoc.TMemDett(), DBDoc.TMemTesta()})
    if (t->Active() && InModifica(*t)) t->Cancel();
}

// Returns how far the customer would be over the limit with importoaggiuntivo added; 0 means no
// objection. Database failures are thrown as ErroreDati, so they cannot pass for a 0.
double CicloDocumento::ControllaFido(qint64 cliente, double importoaggiuntivo,
                                     const QString& tipodoc) {
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (!q.prepare(QStringLiteral("Select * from GETFIDOCLI(:A, :B, :C)")))
    throw ErroreDati(TestoErrore(q.lastError()));
  q.bindValue(":A", cliente);
  q.bindValue(":B", importoaggiuntivo);
  q.bindValue(":C", tipodoc);
  if (!q.exec()) throw ErroreDati(TestoErrore(q.lastError()));
  // No row back from the procedure counts as within the limit.
  return q.next() ? q.value("FUORI_FIDO").toDouble() : 0.0;
}

}  // namespace orv
