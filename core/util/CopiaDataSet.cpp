/*
 * Copies rows between datasets and saves them to database tables by key. Dataset copies all pass
 * through CopiaRecord and CopiaCampo, which match fields by name, so the two sides may differ in
 * order and number of fields. Saves go through ScritturaPerChiave, which reads the table's columns
 * at the first row written, prepares each statement once and picks for each row between update,
 * insert and a combined statement. SalvaDataSetSuDB drives it over a whole memory table inside one
 * transaction; the single-row functions build one for a single call. Names entering statement text
 * are validated or quoted, and values are bound.
 */
#include "core/util/CopiaDataSet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/util/Query.h"
#include "platform/CambiStruttura.h"
#include "platform/CatalogoFb.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "platform/dataset/StruttureLetture.h"

namespace orv {

namespace {

const QString kTrasferimento = QStringLiteral("Trasferimento in corso...");

// The progress window of a copy; its maximum at least 1, as the window always had.
std::unique_ptr<Avanzamento> apriGauge(const QString& caption, int massimo, bool annullabile) {
  RichiestaAvanzamento r;
  r.titolo = caption.isEmpty() ? kTrasferimento : caption;
  r.massimo = massimo < 1 ? 1 : massimo;
  r.annullabile = annullabile;
  return InterazioneAttiva().ApriAvanzamento(r);
}

// A quoted name is case sensitive to the engine, so table and key names are put in capitals before
// they get here; column names read from the catalogue are quoted as they are. A quote inside the
// name is doubled so that it cannot end it.
QString Quota(const QString& nome) {
  QString n = nome;
  n.replace('"', "\"\"");
  return '"' + n + '"';
}

// Source field that feeds a column: same name, otherwise "V_" + name; -1 when none.
int CampoOrigine(const DataSet& origine, const QString& nome) {
  const int i = origine.FindField(nome);
  return i >= 0 ? i : origine.FindField("V_" + nome);
}

// Table and key names become part of the statement text, where nothing can be bound, so one bad
// name refuses the whole operation before a statement is built. `errore` may be null.
bool ChiaviValide(const QString& tabella, const QStringList& chiavi, QString* errore) {
  bool ok = IdentificatoreValido(tabella);
  for (const auto& k : chiavi) ok = ok && IdentificatoreValido(k);
  if (!ok && errore) *errore = QStringLiteral("Nome di tabella o di campo non valido.");
  return ok;
}

// Keys "id" and "riga" give: where "ID"=? and "RIGA"=?. The marks follow the order of the keys,
// which LegaChiave relies on. With no keys the text is empty and the statement it ends covers the
// whole table.
QString Condizione(const QStringList& chiavi) {
  QStringList parti;
  for (const auto& k : chiavi) parti << Quota(k.toUpper()) + "=?";
  return parti.isEmpty() ? QString() : " where " + parti.join(" and ");
}

void Errore(QString* errore, const QString& testo) {
  if (errore) *errore = testo;
}

// The statements of a save by keys on one table: its columns read once, each statement
// prepared the first time it is needed and then bound row after row. Table and key names must
// have passed ChiaviValide; values are always bound.
class ScritturaPerChiave {
 public:
  ScritturaPerChiave(const QString& tabella, const QSqlDatabase& db, const QStringList& chiavi,
                     StruttureLetture* strutture = nullptr)
      : db_(db),
        strutture_(strutture),
        tabella_(tabella.toUpper()),
        nome_(Quota(tabella_)),
        condizione_(Condizione(chiavi)),
        chiavi_(int(chiavi.size())) {
    for (const QString& k : chiavi) chiavi_nomi_ << k.toUpper();
  }

  // `valori`: one per key (a missing one counts as null).
  bool Cancella(const QVariantList& valori, QString* errore) {
    // Without keys the statement would have no condition and empty the table, so nothing is
    // deleted and the answer is success.
    if (chiavi_ == 0) return true;
    if (!Prepara(cancella_, "Delete from " + nome_ + condizione_, errore)) return false;
    LegaChiave(*cancella_, 0, valori);
    return Esegui(*cancella_, errore);
  }

  // Updates the rows with the key, or inserts one. Columns from `primoCampo` on take the
  // source's field of the same name (or its V_ field), matched once, at the first row.
  bool Scrivi(const DataSet& origine, const QVariantList& valori, int primoCampo,
              QString* errore) {
    // The source field positions found here serve the rows that follow too, so one object must be
    // given the same dataset, or one with the same field layout, at each call.
    if (!colonneLette_ && !LeggiColonne(origine, primoCampo, errore)) return false;
    // A row whose key was changed, say from 5 to 7, fails this test: it takes the separate update,
    // whose condition looks for 5 while its assignments write 7. The combined statement would look
    // for 7 and leave the old row in place.
    if (!vista_ && ChiaveDallaRiga(origine, valori)) return AggiornaOInserisci(origine, errore);
    if (!nomi_.isEmpty() && !vista_) {
      // On a table the update itself tells whether the row was there: one statement a row.
      if (!Aggiorna(origine, valori, errore)) return false;
      const int righe = aggiorna_->numRowsAffected();
      if (righe > 0) return true;
      // No count to be had: the select decides.
      if (righe < 0) {
        bool trovata = false;
        if (!Esiste(valori, trovata, errore)) return false;
        if (trovata) return true;
      }
    } else {
      // Nothing to write, or a view, whose triggers may leave the count at nought: ask first.
      bool trovata = false;
      if (!Esiste(valori, trovata, errore)) return false;
      // With no column to write, finding the row is enough.
      if (trovata) return nomi_.isEmpty() || Aggiorna(origine, valori, errore);
    }
    // Reached only when no row has the key. When no column found a source field the row is still
    // made, from the table's defaults.
    const QString testo =
        nomi_.isEmpty() ? "Insert into " + nome_ + " default values"
                        : "Insert into " + nome_ + " (" + nomi_.join(", ") + ") values (" +
                              QStringList(nomi_.size(), QStringLiteral("?")).join(", ") + ")";
    if (!Prepara(inserisci_, testo, errore)) return false;
    int p = 0;
    // sorgenti_ runs parallel to nomi_, so walking it binds the values in the order of the marks.
    for (int sorgente : sorgenti_) inserisci_->bindValue(p++, origine.Value(sorgente));
    return Esegui(*inserisci_, errore);
  }

 private:
  // The relation's columns as the owner of `strutture_` learnt them on this connection, else
  // from the catalogue.
  QStringList Colonne(CatalogoFb& catalogo) {
    // Taken before the catalogue is read: if the number changes during the read, the entry stored
    // below no longer matches and the next look-up reads again.
    const quint64 cambi = CambiStruttura(db_);
    // The same table name can exist on several connections or databases, so all three parts make
    // the key; the line feed keeps neighbouring parts from running together.
    const QString chiave =
        db_.connectionName() + u'\n' + db_.databaseName() + u'\n' + tabella_;
    if (strutture_) {
      const StruttureLetture::Relazione* nota = strutture_->TrovaRelazione(chiave);
      if (nota && nota->cambi == cambi) {
        vista_ = nota->vista;
        return nota->colonne;
      }
    }
    StruttureLetture::Relazione letta;
    letta.colonne = catalogo.ColonneRelazione(tabella_, &letta.vista);
    letta.cambi = cambi;
    vista_ = letta.vista;
    // An empty answer, from a failed read or an unknown relation, is not remembered, so the next
    // save asks the catalogue again.
    if (strutture_ && !letta.colonne.isEmpty()) strutture_->MettiRelazione(chiave, letta);
    return letta.colonne;
  }

  bool LeggiColonne(const DataSet& origine, int primoCampo, QString* errore) {
    // The catalogue in one read; a relation it does not know gets the engine's own words.
    CatalogoFb catalogo(db_);
    const QStringList colonne = Colonne(catalogo);
    if (colonne.isEmpty()) {
      QSqlQuery q(db_);
      q.setForwardOnly(true);
      // Three cases in order: the catalogue read itself failed; the engine accepts the relation,
      // which then has no columns; the engine refuses it and its message is passed on. The
      // condition 1=0 makes the probe return no rows.
      Errore(errore, !catalogo.Riuscita() ? catalogo.Errore()
                     : q.exec("Select * from " + nome_ + " where 1=0")
                         ? QStringLiteral("La tabella %1 non ha campi.").arg(tabella_)
                         : TestoErrore(q.lastError()));
      return false;
    }
    // A negative `primoCampo` counts as 0; 1 leaves out the table's first column, for instance a
    // key that is not to be written.
    for (int c = qMax(0, primoCampo); c < colonne.size(); ++c) {
      const int sorgente = CampoOrigine(origine, colonne.at(c));
      // A column without a source field is left out of the statements: an update keeps its value
      // and an insert leaves it to the engine.
      if (sorgente < 0) continue;
      nomi_ << Quota(colonne.at(c));
      sorgenti_ << sorgente;
    }
    for (const QString& k : chiavi_nomi_) {
      // With written columns A, ID, B the key ID gets place 1. One key not among them empties the
      // list, whose size then differs from chiavi_, and ChiaveDallaRiga refuses the combined
      // statement for the whole save.
      const int i = int(nomi_.indexOf(Quota(k)));
      posizioniChiave_ << i;
      if (i < 0) posizioniChiave_.clear();
      if (i < 0) break;
    }
    // Set only after a complete read, so a failed one is tried again at the next call.
    colonneLette_ = true;
    return true;
  }

  // Whether the row itself carries the key asked for (every key column written, with the same
  // non-null value): then one statement updates or inserts it. A null key never matches in
  // the update's condition but would in MATCHING, so it keeps the two statements.
  bool ChiaveDallaRiga(const DataSet& origine, const QVariantList& valori) const {
    if (chiavi_ == 0 || posizioniChiave_.size() != chiavi_) return false;
    for (int k = 0; k < chiavi_; ++k) {
      const QVariant v = origine.Value(sorgenti_[posizioniChiave_[k]]);
      const QVariant& chiesto = valori.value(k);
      if (v.isNull() || chiesto.isNull() || !(v == chiesto)) return false;
    }
    return true;
  }

  // Like the update, every row with the key takes the values; none: the row is inserted.
  bool AggiornaOInserisci(const DataSet& origine, QString* errore) {
    if (!aggiornaOInserisci_) {
      QStringList chiavi;
      for (const QString& k : chiavi_nomi_) chiavi << Quota(k);
      if (!Prepara(aggiornaOInserisci_,
                   "Update or insert into " + nome_ + " (" + nomi_.join(", ") + ") values (" +
                       QStringList(nomi_.size(), QStringLiteral("?")).join(", ") +
                       ") matching (" + chiavi.join(", ") + ")",
                   errore))
        return false;
    }
    int p = 0;
    for (int sorgente : sorgenti_) aggiornaOInserisci_->bindValue(p++, origine.Value(sorgente));
    return Esegui(*aggiornaOInserisci_, errore);
  }

  // Only the presence of a row matters: the first one is fetched and finish() closes the cursor,
  // so the prepared statement can run again for the next key.
  bool Esiste(const QVariantList& valori, bool& trovata, QString* errore) {
    if (!Prepara(esiste_, "Select 1 from " + nome_ + condizione_, errore)) return false;
    LegaChiave(*esiste_, 0, valori);
    if (!Esegui(*esiste_, errore)) return false;
    trovata = esiste_->next();
    esiste_->finish();
    return true;
  }

  // The assignments come first in the text, so the key marks start where the columns end: with
  // three columns and two keys, values go to 0-2 and keys to 3-4.
  bool Aggiorna(const DataSet& origine, const QVariantList& valori, QString* errore) {
    if (!aggiorna_) {
      QStringList assegna;
      for (const auto& n : nomi_) assegna << n + "=?";
      if (!Prepara(aggiorna_, "Update " + nome_ + " set " + assegna.join(", ") + condizione_,
                   errore))
        return false;
    }
    int p = 0;
    for (int sorgente : sorgenti_) aggiorna_->bindValue(p++, origine.Value(sorgente));
    LegaChiave(*aggiorna_, p, valori);
    return Esegui(*aggiorna_, errore);
  }

  // A value missing from the list is bound as null, and in SQL a comparison with null matches no
  // row.
  void LegaChiave(QSqlQuery& q, int da, const QVariantList& valori) const {
    for (int k = 0; k < chiavi_; ++k) q.bindValue(da + k, valori.value(k));
  }

  // The text counts only at the first call for a given pointer; later calls reuse the prepared
  // statement, so each pointer must stand for one text. After a refusal the pointer is emptied,
  // otherwise the next call would take the unprepared query for a good one.
  bool Prepara(std::unique_ptr<QSqlQuery>& q, const QString& testo, QString* errore) {
    if (q) return true;
    q = std::make_unique<QSqlQuery>(db_);
    q->setForwardOnly(true);
    if (q->prepare(testo)) return true;
    Errore(errore, TestoErrore(q->lastError()));
    q.reset();
    return false;
  }

  static bool Esegui(QSqlQuery& q, QString* errore) {
    if (q.exec()) return true;
    Errore(errore, TestoErrore(q.lastError()));
    return false;
  }

  QSqlDatabase db_;
  // Not owned and possibly null; it must outlive this object.
  StruttureLetture* strutture_;
  // Declared before nome_, which is built from it: members are initialised in order of
  // declaration, so swapping the two would quote a name not yet set.
  const QString tabella_;
  const QString nome_;
  const QString condizione_;
  const int chiavi_;
  bool colonneLette_ = false;
  bool vista_ = false;
  QStringList nomi_;       // quoted columns written
  QVector<int> sorgenti_;  // the source field of each
  QStringList chiavi_nomi_;
  QVector<int> posizioniChiave_;  // each key's place among the written columns; empty: not all
  std::unique_ptr<QSqlQuery> esiste_, aggiorna_, inserisci_, cancella_, aggiornaOInserisci_;
};

}  // namespace

// `indice` counts the destination's fields. An index out of range, a calculated field or one
// without a source leaves the destination untouched, without an error.
void CopiaCampo(DataSet& destinazione, const DataSet& origine, int indice) {
  if (indice < 0 || indice >= destinazione.FieldCount()) return;
  const CampoDataSet& campo = destinazione.Field(indice);
  if (campo.Calcolato) return;
  const int sorgente = CampoOrigine(origine, campo.Nome);
  if (sorgente < 0) return;
  // The 32-bit target keeps the low 32 bits of a 64-bit source: the conversion does it.
  destinazione.SetValue(indice, origine.Value(sorgente));
}

// A destination already in edit or insert receives the values in its current row; otherwise a row
// is appended. After a refused Post the row is still pending, and the callers here cancel it.
bool CopiaRecord(DataSet& destinazione, DataSet& origine, bool cancellaOrigine, bool posta,
                 int numeroRiga) {
  if (!destinazione.Active() && !destinazione.Open()) return false;
  if (destinazione.State() != StatoDataSet::Modifica &&
      destinazione.State() != StatoDataSet::Inserimento && !destinazione.Append())
    return false;
  for (int i = 0; i < destinazione.FieldCount(); ++i) CopiaCampo(destinazione, origine, i);
  // Done after the copy, so the given number replaces an NRIGA brought by the source. 0 means no
  // numbering.
  if (numeroRiga != 0) {
    for (int i = 0; i < destinazione.FieldCount(); ++i) {
      if (destinazione.Field(i).Nome == QLatin1String("NRIGA")) destinazione.SetValue(i, numeroRiga);
    }
  }
  if (posta && !destinazione.Post()) return false;
  // Comes after the Post, so a refused row stays in the source.
  if (cancellaOrigine) origine.Delete();
  return true;
}

// Answers "OK" or the error text. The first refused row ends the transfer; the rows posted before
// it stay in the destination.
QString TrasferisciQueryInDataSet(const QString& sql, const QSqlDatabase& db,
                                  DataSet& destinazione, const QString& posizioneFinale,
                                  const QVariant& valori, const QVariant& tipi,
                                  const QString& caption, Avanzamento* barra, int massimo,
                                  StruttureLetture* strutture) {
  if (!destinazione.Active() && !destinazione.Open()) return destinazione.UltimoErrore();
  QueryDataSet query(db);
  query.SetSQL(sql);
  query.UsaStrutture(strutture);
  query.MaxRows = massimo < 0 ? 0 : massimo;
  // Anything but a list means a query without parameters. The values are named by position, P0, P1
  // and so on; a missing type counts as 0.
  if (valori.metaType().id() == QMetaType::QVariantList) {
    const QVariantList v = valori.toList();
    const QVariantList t = tipi.toList();
    for (int k = 0; k < v.size(); ++k)
      query.SetParametro("P" + QString::number(k), ValorePerTipo(v[k], t.value(k).toInt()));
  }
  if (!query.Open()) return query.UltimoErrore().isEmpty() ? QStringLiteral("Errore") : query.UltimoErrore();
  // Negative means every row read: -1 on 250 rows gives 250, while 50 stops after fifty copies and
  // 0 copies none.
  const int m = massimo < 0 ? query.RecordCount() : massimo;
  std::unique_ptr<Avanzamento> gauge;
  // A window of its own opens only when the caller gave no bar, and then for a caption or for more
  // than 100 rows, unless the caption forbids it. A caller's bar is reset and advanced but not
  // closed, since it belongs to the caller.
  if ((!caption.isEmpty() || m > 100) && !barra && caption != QLatin1String("NESSUNA_BARRA")) {
    gauge = apriGauge(caption, query.RecordCount() - 1, false);
  } else if (barra) {
    barra->ImpostaMassimo(m);
    barra->ImpostaPosizione(0);
  }
  QCoreApplication::processEvents();
  destinazione.DisableControls();
  QString esito = QStringLiteral("OK");
  int copiati = 0;
  query.First();
  while (!query.Eof() && copiati < m) {
    if (!CopiaRecord(destinazione, query, false, true, 0)) {
      esito = destinazione.UltimoErrore().isEmpty() ? QStringLiteral("Errore")
                                                    : destinazione.UltimoErrore();
      destinazione.Cancel();
      break;
    }
    ++copiati;
    query.Next();
    if (gauge)
      gauge->Avanza();
    else if (barra)
      barra->ImpostaPosizione(barra->Posizione() + 1);
  }
  // Only a complete transfer moves the cursor; after an error, or with another text in
  // `posizioneFinale`, it stays where the copy left it.
  if (esito == QLatin1String("OK")) {
    if (posizioneFinale == QLatin1String("FIRST"))
      destinazione.First();
    else if (posizioneFinale == QLatin1String("LAST"))
      destinazione.Last();
  }
  destinazione.EnableControls();
  if (gauge) gauge->Chiudi();
  return esito;
}

// The query runs on the connection of `origine`, which therefore has to be open first. The
// destination is closed and reopened before that, so a source or a query that fails to open ends
// the method with that step already done.
void FiltraMemTable(MemTable& origine, MemTable& destinazione, const QString& sql,
                    bool svuotaDestinazione) {
  if (svuotaDestinazione) {
    destinazione.Close();
    destinazione.Open();
  }
  if (!origine.Active() && !origine.Open()) return;
  QueryDataSet risultato(origine.Connessione());
  risultato.SetSQL(sql);
  if (!risultato.Open()) return;
  if (risultato.RecordCount() > 0) CopiaDataSet(destinazione, risultato, "NOGAUGE", false);
}

void CopiaDataSet(DataSet& destinazione, DataSet& origine, const QString& caption,
                  bool annullabile) {
  if (!destinazione.Active() && !destinazione.Open()) return;
  if (!origine.Active() && !origine.Open()) return;
  destinazione.DisableControls();
  origine.DisableControls();
  // Taken before First() moves the cursor, so that the source can be put back on its row at the
  // end, also when the user stopped the copy.
  const DataSet::Bookmark segno = origine.GetBookmark();
  origine.First();
  const int r = origine.RecordCount();
  std::unique_ptr<Avanzamento> gauge;
  if ((r > 0 || !caption.isEmpty()) && caption != QLatin1String("NOGAUGE"))
    gauge = apriGauge(caption, r - 1, annullabile);
  // The stop request is looked at between rows: the row in progress is completed and those already
  // copied stay.
  while (!origine.Eof() && !(gauge && gauge->Annullato())) {
    // Unlike TrasferisciQueryInDataSet, a refused row is dropped and the copy goes on with the
    // next.
    if (!CopiaRecord(destinazione, origine, false, true, 0)) destinazione.Cancel();
    origine.Next();
    if (gauge) gauge->Avanza();
  }
  if (gauge) gauge->Chiudi();
  if (segno != DataSet::BookmarkNullo) origine.GotoBookmark(segno);
  origine.EnableControls();
  destinazione.EnableControls();
}

bool CancellaPerChiave(const QString& tabella, const QSqlDatabase& db, const QStringList& chiavi,
                       const QVariantList& valori, QString* errore) {
  if (chiavi.isEmpty()) return true;
  if (!ChiaviValide(tabella, chiavi, errore)) return false;
  return ScritturaPerChiave(tabella, db, chiavi).Cancella(valori, errore);
}

// Opens no transaction of its own, unlike SalvaDataSetSuDB: grouping the write with others is up
// to the caller.
bool ScriviPerChiave(const DataSet& origine, const QString& tabella, const QSqlDatabase& db,
                     const QStringList& chiavi, const QVariantList& valori, int primoCampo,
                     QString* errore) {
  if (!ChiaviValide(tabella, chiavi, errore)) return false;
  return ScritturaPerChiave(tabella, db, chiavi).Scrivi(origine, valori, primoCampo, errore);
}

bool RicaricaRecordDaDB(MemTable& tabellaMemoria, const QString& tabella, const QSqlDatabase& db,
                        const QString& campoChiave, const QVariant& valoreChiave,
                        QString* errore) {
  if (!ChiaviValide(tabella, {campoChiave}, errore)) return false;
  if (!tabellaMemoria.Active() && !tabellaMemoria.Open()) return false;
  // Decides between overwriting and appending, and leaves the cursor on the row that Edit() will
  // change below.
  const bool trovato = tabellaMemoria.Locate(campoChiave, valoreChiave);
  QueryDataSet query(db);
  query.SetSQL("Select * from " + Quota(tabella.toUpper()) + " where " +
               Quota(campoChiave.toUpper()) + "=:A");
  query.SetParametro("A", valoreChiave);
  if (!query.Open()) {
    Errore(errore, query.UltimoErrore());
    return false;
  }
  // Only a single match is reloaded. No row, or more than one, leaves the memory table as it is
  // and still answers true.
  if (query.RecordCount() != 1) return true;
  const bool pronto = trovato ? tabellaMemoria.Edit() : tabellaMemoria.Append();
  if (!pronto) {
    Errore(errore, tabellaMemoria.UltimoErrore());
    return false;
  }
  for (int i = 0; i < query.FieldCount(); ++i) CopiaCampo(tabellaMemoria, query, i);
  if (!tabellaMemoria.Post()) {
    Errore(errore, tabellaMemoria.UltimoErrore());
    tabellaMemoria.Cancel();
    return false;
  }
  return true;
}

bool SalvaDataSetSuDB(MemTable& tabellaMemoria, const QString& tabella, const QSqlDatabase& db,
                      const QStringList& chiavi, QString* errore, StruttureLetture* strutture) {
  // No rows normally means nothing to save, but an active filter may be hiding them all, for
  // instance when every row is marked as deleted; then the save goes on.
  if (!tabellaMemoria.Active() || tabellaMemoria.RecordCount() == 0) {
    if (!tabellaMemoria.Active() || !tabellaMemoria.Filtered() ||
        tabellaMemoria.Filter().trimmed().isEmpty())
      return true;
  }
  if (!ChiaviValide(tabella, chiavi, errore)) return false;
  // The row being edited is posted first, so that its values are part of the save and the loop can
  // move the cursor.
  if (tabellaMemoria.State() == StatoDataSet::Modifica ||
      tabellaMemoria.State() == StatoDataSet::Inserimento) {
    if (!tabellaMemoria.Post()) {
      Errore(errore, tabellaMemoria.UltimoErrore());
      return false;
    }
  }
  const int cancellato = tabellaMemoria.FindField("CANCELLATO");
  const int cancellato2 = tabellaMemoria.FindField("_CANCELLATO");
  // CANCELLATO wins over _CANCELLATO when both exist. With neither, the flag is -1 and no row is
  // treated as deleted.
  const int flag = cancellato >= 0 ? cancellato : cancellato2;
  tabellaMemoria.DisableControls();
  // Rows hidden by a filter (typically the deleted ones) are written too.
  const bool filtroTolto = flag >= 0 && tabellaMemoria.Filtered();
  if (filtroTolto) tabellaMemoria.SetFiltered(false);

  QVector<int> sorgenti;
  for (const auto& k : chiavi) {
    // An OLD_ field is preferred because it can hold the key the database still has: with OLD_ID 5
    // and ID 7, row 5 is updated and becomes 7. A null OLD_ID matches nothing, so the row is
    // inserted.
    int i = tabellaMemoria.FindField("OLD_" + k);
    if (i < 0) i = tabellaMemoria.FindField(k);
    sorgenti << i;
  }
  // One transaction for the whole save, so a failure leaves the table as it was.
  TransazioneFb transazione(db);
  bool ok = true;
  QString testo;
  {
    // The inner block ends the life of the prepared statements before the transaction is
    // confirmed.
    ScritturaPerChiave scrittura(tabella, db, chiavi, strutture);
    QVariantList valori;
    for (bool riga = tabellaMemoria.First(); riga && !tabellaMemoria.Eof();
         riga = tabellaMemoria.Next()) {
      valori.clear();
      for (int i : sorgenti) valori << tabellaMemoria.Value(i);
      const bool daCancellare =
          flag >= 0 && tabellaMemoria.Value(flag).toString() == QLatin1String("S");
      if (daCancellare)
        ok = chiavi.isEmpty() || scrittura.Cancella(valori, &testo);
      else
        ok = scrittura.Scrivi(tabellaMemoria, valori, 0, &testo);
      if (!ok) break;
    }
  }
  // Confirmed only when every row went through; a refused confirmation also makes the save fail,
  // with its text in `testo`.
  ok = ok && transazione.conferma(&testo);
  if (filtroTolto) tabellaMemoria.SetFiltered(true);
  tabellaMemoria.EnableControls();
  if (!ok) Errore(errore, testo);
  return ok;
}

// Groups the field types into four codes: 0 whole numbers, 1 decimals, 2 texts, 3 dates. -1 stands
// both for an index out of range and for a type outside these groups.
int TipoCampo(const DataSet& dataset, int indice) {
  if (indice < 0 || indice >= dataset.FieldCount()) return -1;
  switch (dataset.Field(indice).Tipo) {
    case TipoDato::Intero:
    case TipoDato::Intero64:
      return 0;
    case TipoDato::Decimale:
      return 1;
    case TipoDato::Testo:
    case TipoDato::Memo:
      return 2;
    case TipoDato::Data:
    case TipoDato::DataOra:
      return 3;
    default:
      return -1;
  }
}

// Answers true for an open dataset that is neither in edit nor in insert; when `campo` is given,
// that field must also hold a value. During an edit or an insert the answer is false.
bool DataSetInModifica(const DataSet& dataset, const QString& campo) {
  if (!dataset.Active()) return false;
  if (dataset.State() == StatoDataSet::Modifica || dataset.State() == StatoDataSet::Inserimento)
    return false;
  return campo.isEmpty() || !dataset.IsNull(campo);
}

}  // namespace orv
