/*
 * Writes the default rows into an open database and tells whether that still has to be done.
 * DoRecordPredefiniti prepares the marker table, opens one transaction and hands each group to
 * Scrittore, which chooses the write rule from the group's mode. A rejected row ends the run,
 * except among the frequencies. The marker is replaced last, in the same transaction, so the
 * version it holds is committed together with the rows. RecordPredefinitiDaCompletare later checks
 * that version against the program's.
 */
#include "schema/defaults/RecordPredefiniti.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/util/OggettiDB.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "schema/TDMTracciati.h"

namespace orv {

namespace {

// One bound parameter per column.
QString segnaposto(const QStringList& colonne) {
  // Three columns give "?, ?, ?".
  return QStringList(colonne.size(), QStringLiteral("?")).join(", ");
}

// Table and column names come from the constant groups above; values are always bound.
class Scrittore {
 public:
  Scrittore(QSqlDatabase& db, QStringList* errori) : db_(db), errori_(errori) {}

  bool gruppo(const GruppoPredefinito& g) {
    switch (g.modo) {
      case GruppoPredefinito::Parametri: return parametri();
      case GruppoPredefinito::RadiciAlbero:
        for (const QVariantList& r : g.righe)
          if (!radice(r.value(0).toString(), r.value(1).toInt())) return false;
        return true;
      case GruppoPredefinito::InserisciSeMancante:
        for (const QVariantList& r : g.righe)
          if (!seMancante(g, r)) return false;
        return true;
      case GruppoPredefinito::RicaricoBase: return ricaricoBase(g);
      case GruppoPredefinito::AggiornaOInserisci:
        for (const QVariantList& r : g.righe)
          if (!aggiornaOInserisci(g, r)) return false;
        return true;
      case GruppoPredefinito::Frequenze:
        // The result is ignored: esegui has already recorded the message, and in Firebird a failed
        // statement undoes only itself, so the transaction can go on with the next row.
        for (const QVariantList& r : g.righe) aggiornaOInserisci(g, r);
        return true;
    }
    // Reached only by a mode without a case above; false stops the run, so such a group cannot be
    // skipped and then marked complete.
    return false;
  }

 private:
  bool esegui(QSqlQuery& q, const QString& sql, const QVariantList& valori,
              const QString& cosa) {
    QString errore;
    const bool ok = ApriControllato(q, sql, valori, &errore);
    if (!ok && errori_)
      *errori_
          << QStringLiteral("Impossibile scrivere il record predefinito %1: %2").arg(cosa, errore);
    return ok;
  }

  // Returns 1 when a row matches, 0 when none, -1 on failure.
  int esiste(const QString& sql, const QVariantList& valori, const QString& cosa) {
    QSqlQuery q(db_);
    // Kept apart from 0, or a failed lookup would pass for a missing row and lead to an insert.
    if (!esegui(q, sql, valori, cosa)) return -1;
    return q.next() ? 1 : 0;
  }

  bool inserisci(const QString& tabella, const QStringList& colonne, const QVariantList& valori,
                 const QString& cosa) {
    QSqlQuery q(db_);
    return esegui(q,
                  QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(tabella, colonne.join(", "), segnaposto(colonne)),
                  valori, cosa);
  }

  bool seMancante(const GruppoPredefinito& g, const QVariantList& r) {
    const QString cosa = g.tabella + ' ' + r.value(0).toString();
    const int c = esiste(QStringLiteral("select 1 from %1 where %2 = ?")
                             .arg(g.tabella, g.colonne.first()),
                         {r.value(0)}, cosa);
    // A row found counts as success and is left as the user may have changed it; a failed lookup
    // gives false. Only 0 goes on to the insert.
    if (c != 0) return c == 1;
    return inserisci(g.tabella, g.colonne, r, cosa);
  }

  bool aggiornaOInserisci(const GruppoPredefinito& g, const QVariantList& r) {
    QSqlQuery q(db_);
    return esegui(q,
                  QStringLiteral("update or insert into %1 (%2) values (%3) matching (%4)")
                      .arg(g.tabella, g.colonne.join(", "), segnaposto(g.colonne),
                           g.chiavi.join(",")),
                  r, g.tabella + ' ' + r.value(0).toString() + ' ' + r.value(1).toString());
  }

  // Text columns get an empty text, the others stay null.
  bool parametri() {
    const int c = esiste("select first 1 1 from PARAMETRI", {}, "PARAMETRI");
    if (c != 0) return c == 1;
    // The fields come from the database itself, so a column added to PARAMETRI gets a value
    // without a change here.
    const QSqlRecord campi = db_.record("PARAMETRI");
    QStringList colonne;
    QVariantList valori;
    for (int i = 0; i < campi.count(); ++i) {
      const QSqlField f = campi.field(i);
      const QString nome = f.name().toUpper();
      colonne << nome;
      // The two named fields are tested before the type; otherwise a text field such as MSGINVIO
      // would get the empty text.
      if (nome == "CODDITTA")
        valori << QString("000");
      else if (nome == "MSGINVIO")
        valori << MessaggioInvioPredefinito();
      else if (f.metaType().id() == QMetaType::QString)
        valori << QString("");
      else
        valori << QVariant(f.metaType());
    }
    if (!colonne.contains("CODDITTA")) {
      if (errori_) *errori_ << "Impossibile scrivere il record predefinito PARAMETRI: tabella "
                               "senza il campo CODDITTA";
      return false;
    }
    return inserisci("PARAMETRI", colonne, valori, "PARAMETRI");
  }

  // The derived codes are written as the tree's trigger would, so the presence test finds the
  // root again whichever triggers the database has.
  bool radice(const QString& descrizione, int immagine) {
    const QString cosa = "ALBEROARTICOLI " + descrizione;
    const int c = esiste("select 1 from ALBEROARTICOLI where TIPO_FAMART = 'N' and "
                         "CODICECOMPLETO = ? and CODICESTRPARENT2 = ''",
                         {descrizione}, cosa);
    if (c != 0) return c == 1;
    QSqlQuery q(db_);
    // A root has parent 0 and level 0, so its own description serves as code and as full code:
    // "SPESE" is bound three times, with image 95.
    return esegui(q,
                  "insert into ALBEROARTICOLI (ID, PARENTID, DESCRIZIONE, LIVELLO, IMMAGINE, "
                  "TIPO_FAMART, CODICESTR2, CODICESTRPARENT2, CODICECOMPLETO) values "
                  "(gen_id(GEN_ALBEROARTICOLI_ID, 1), 0, ?, 0, ?, 'N', ?, '', ?)",
                  {descrizione, immagine, descrizione, descrizione}, cosa);
  }

  bool ricaricoBase(const GruppoPredefinito& g) {
    // Percentages, PARTIDA and amounts are not tested: a general scheme the user has altered still
    // counts as present.
    const int c = esiste("select 1 from RICARICHI where CLIENTE = 0 and CANTIERE = 0 and "
                         "FAMIGLIA = '*' and CATEGORIA = '*' and FAMSCO = '*' and "
                         "FAMSTAT = '*' and GRUPPOMERC = '*'",
                         {}, "RICARICHI");
    if (c != 0) return c == 1;
    return inserisci(g.tabella, g.colonne, g.righe.value(0), "RICARICHI");
  }

  QSqlDatabase& db_;
  QStringList* errori_;
};

QString versione() { return QString::fromLatin1(VersioneArchiviCorrente); }

}  // namespace

bool DoRecordPredefiniti(QSqlDatabase db, QStringList* errori) {
  if (!db.isOpen()) {
    if (errori) *errori << "Impossibile scrivere i record predefiniti: archivio non connesso";
    return false;
  }
  // The marker table is made (outside the transaction) before the rows that it certifies.
  AdeguaCampo(db, TabellaRecordPredefiniti, "VER", "STR_15", false);
  TransazioneFb transazione(db);
  if (!transazione.aperta()) {
    if (errori) *errori << "Impossibile scrivere i record predefiniti: " + transazione.errore();
    return false;
  }
  Scrittore s(db, errori);
  bool ok = true;
  for (const GruppoPredefinito& g : GruppiPredefiniti())
    if (!s.gruppo(g)) {
      ok = false;
      break;
    }
  QString errore;
  if (ok) {
    // The delete keeps a single marker row. If it fails, && skips the insert and errore keeps the
    // first reason.
    ok = EseguiControllato(db, QStringLiteral("delete from %1").arg(TabellaRecordPredefiniti), {},
                           &errore) &&
         EseguiControllato(
             db, QStringLiteral("insert into %1 (VER) values (?)").arg(TabellaRecordPredefiniti),
             {versione()}, &errore);
    if (!ok && errori) *errori << "Impossibile scrivere i record predefiniti: " + errore;
  }
  if (ok && transazione.conferma(&errore)) return true;
  // Only a failed commit is reported here; when ok is already false, the step that failed has
  // added its own message.
  if (ok && errori) *errori << "Impossibile scrivere i record predefiniti: " + errore;
  return false;
}

bool RecordPredefinitiDaCompletare(QSqlDatabase db) {
  QSqlQuery q(db);
  // A failed query, as when the marker table does not exist yet, means the records are still to be
  // written.
  if (!q.exec(QStringLiteral("select VER from %1").arg(TabellaRecordPredefiniti))) return true;
  while (q.next())
    if (TDMTracciati::VersioneAggiornata(q.value(0).toString().trimmed(), versione()))
      return false;
  // Also the answer for an empty marker table, as a failed first run leaves it: the table is made
  // outside the transaction, its row inside.
  return true;
}

}  // namespace orv
