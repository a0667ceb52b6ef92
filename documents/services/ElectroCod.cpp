/*
 * Reads a quoted CSV of codes and descriptions and turns it into nodes of the ALBEROARTICOLI tree
 * under the root EC. The root is ensured first, then the existing nodes are loaded into two maps,
 * and each usable line is split into its own part and its parent's path before being written. The
 * maps are updated after each write, so a line can find a parent written by an earlier one;
 * parents must therefore come before their children in the file. The work runs in one transaction:
 * a database error discards the whole import, while an incomplete line is just reported and left
 * out.
 */
#include "documents/services/ElectroCod.h"

#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>

#include "core/util/PercorsiProcessi.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {
namespace {

const QString kRadice = QStringLiteral("EC");
const QString kDescrizioneRadice = QStringLiteral("ELECTROCOD");

struct Nodo {
  QString codice;       // "EC" + the filtered code
  QString parte;        // the node's own code part
  QString codicePadre;  // the parent's code
  QString percorsoPadre;  // the parent's complete code in the tree
};

// Splits a prefixed code into its own part and its parent. Up to two characters after EC form one
// first-level node: EC01 gives part 01 and parent EC. Longer codes peel off one character: EC01A2
// gives part 2, parent code EC01A and parent path EC.01.A.
Nodo Scomponi(const QString& codice) {
  Nodo n;
  n.codice = codice;
  if (codice.size() <= 4) {
    n.parte = codice.mid(2, 10);
    n.codicePadre = n.percorsoPadre = kRadice;
    return n;
  }
  n.parte = codice.right(1);
  n.codicePadre = codice.chopped(1);
  n.percorsoPadre = kRadice + QLatin1Char('.') + codice.mid(2, 2);
  // The last character is left out because it belongs to the node itself, not to its parent's
  // path.
  for (qsizetype i = 4; i < codice.size() - 1; ++i)
    n.percorsoPadre += QLatin1Char('.') + codice.at(i);
  return n;
}

// The tree's nodes are read once: each line then costs one insert or one update.
class Scrittura {
 public:
  explicit Scrittura(const QSqlDatabase& db) : db_(db), aggiorna_(db), inserisci_(db) {}

  // Must run after Radice, so that a root just inserted is among the nodes read, and before
  // Scrivi, which needs both the maps and the prepared statements.
  bool Prepara() {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select ID, PARENTID, CODICESTR2, CODICECOMPLETO from "
                               "ALBEROARTICOLI where TIPO_FAMART = 'N' order by ID")))
      return errore(q);
    while (q.next()) {
      const qint64 id = q.value(0).toLongLong();
      // The first of equal nodes wins, as a lookup by id order would find it.
      const auto chiave = qMakePair(q.value(1).toLongLong(), q.value(2).toString());
      if (!perParte_.contains(chiave)) perParte_.insert(chiave, id);
      const QString completo = q.value(3).toString();
      if (!perPercorso_.contains(completo)) perPercorso_.insert(completo, id);
    }
    // The insert sends 0 as ID and takes the stored one from the returning clause; the complete
    // code is also read back rather than built here.
    return aggiorna_.prepare(QStringLiteral(
               "update ALBEROARTICOLI set PARENTID = ?, TIPO_FAMART = 'N', CODICESTRPARENT2 = ?, "
               "CODICESTR2 = ?, DESCRIZIONE = ? where ID = ? returning CODICECOMPLETO")) &&
           inserisci_.prepare(QStringLiteral(
               "insert into ALBEROARTICOLI (ID, PARENTID, TIPO_FAMART, CODICESTRPARENT2, "
               "CODICESTR2, DESCRIZIONE) values (0, ?, 'N', ?, ?, ?) returning ID, "
               "CODICECOMPLETO, CODICESTR2"));
  }

  // The id of the node with that complete code, 0 when there is none.
  qint64 Percorso(const QString& percorso) const { return perPercorso_.value(percorso, 0); }

  // Edits the node under `padre` with that own part, or appends it.
  bool Scrivi(qint64 padre, const QString& codicePadre, const QString& parte,
              const QString& descrizione) {
    // An empty own part is stored as the description (the tree's rule): found again by it.
    const QString chiave = parte.isEmpty() ? descrizione : parte;
    // 0 stands for no such node and selects the insert below.
    const qint64 esistente = perParte_.value(qMakePair(padre, chiave), 0);
    QSqlQuery& q = esistente > 0 ? aggiorna_ : inserisci_;
    // Both statements take these four values in the same order; the update alone has a fifth, the
    // ID.
    q.addBindValue(padre);
    q.addBindValue(codicePadre);
    q.addBindValue(parte);
    q.addBindValue(descrizione);
    if (esistente > 0) q.addBindValue(esistente);
    if (!q.exec() || !q.next()) return errore(q);
    const qint64 id = esistente > 0 ? esistente : q.value(0).toLongLong();
    // The two returning lists differ: the update gives the complete code first, the insert gives
    // it after the ID.
    const QString completo = q.value(esistente > 0 ? 0 : 1).toString();
    // The key uses the part as the database stored it, so that a repeated line later in the file
    // becomes an update. It must be read before finish() drops the result.
    if (esistente == 0) perParte_.insert(qMakePair(padre, q.value(2).toString()), id);
    q.finish();
    perPercorso_.insert(completo, id);
    return true;
  }

  QString messaggio;

 private:
  bool errore(const QSqlQuery& q) {
    messaggio = TestoErrore(q.lastError());
    return false;
  }

  QSqlDatabase db_;
  QSqlQuery aggiorna_, inserisci_;
  // Keyed by parent ID and own part; decides between update and insert.
  QHash<QPair<qint64, QString>, qint64> perParte_;
  // Keyed by complete code; gives a line its parent's ID.
  QHash<QString, qint64> perPercorso_;
};

// Leaves an existing root untouched and inserts it when missing, so a second import adds no other
// root.
bool Radice(const QSqlDatabase& db, QString& messaggio) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("select count(*) from ALBEROARTICOLI where TIPO_FAMART = 'N' and "
                             "CODICESTR2 = 'EC' and DESCRIZIONE = 'ELECTROCOD'"))) {
    messaggio = TestoErrore(q.lastError());
    return false;
  }
  if (q.next() && q.value(0).toLongLong() > 0) return true;
  q.finish();
  q.prepare(QStringLiteral("insert into ALBEROARTICOLI (ID, PARENTID, TIPO_FAMART, CODICESTR2, "
                           "DESCRIZIONE) values (0, 0, 'N', ?, ?)"));
  q.addBindValue(kRadice);
  q.addBindValue(kDescrizioneRadice);
  if (q.exec()) return true;
  messaggio = TestoErrore(q.lastError());
  return false;
}

}  // namespace

EsitoElectroCod ImportaElectroCodFromCSV(const QSqlDatabase& db_, const QString& nf) {
  EsitoElectroCod esito;
  // A copied QSqlDatabase still refers to the same connection; the copy provides a non-const
  // object.
  QSqlDatabase db = db_;
  if (nf.isEmpty() || !QFileInfo(nf).isFile()) {
    esito.errore = QStringLiteral("File non trovato: ") + nf;
    return esito;
  }
  TTextStream in(nf);
  if (!in.isOpen()) {
    esito.errore = QStringLiteral("Impossibile leggere il file: ") + nf;
    return esito;
  }
  const QString cifreLettere = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const QString ammessiDescrizione = cifreLettere + QStringLiteral(" -_°'?^*");
  TransazioneFb transazione(db);
  if (!transazione.aperta()) {
    esito.errore = transazione.errore();
    return esito;
  }
  Scrittura s(db);
  bool ok = Radice(db, s.messaggio) && s.Prepara();
  // A failed prepare in Prepara leaves the message empty; the connection's last error fills it.
  if (!ok && s.messaggio.isEmpty()) s.messaggio = TestoErrore(db.lastError());
  int numero = 0;
  int importati = 0;
  QString riga;
  while (ok && !in.Eof()) {
    in.ReadLn(riga);
    ++numero;
    if (riga.trimmed().isEmpty()) continue;
    // Cutting at the inner quotes and semicolon leaves the outer quotes on the first and last
    // piece; they are not among the allowed characters passed to FiltraCaratteri. Pieces after the
    // second are ignored.
    const QStringList pezzi = riga.split(QStringLiteral("\";\""));
    if (pezzi.size() < 2) {
      esito.errori << QStringLiteral("Riga %1: manca la descrizione (attesi \"codice\";"
                                     "\"descrizione\")").arg(numero);
      continue;
    }
    const Nodo n = Scomponi(kRadice + FiltraCaratteri(pezzi.at(0).toUpper(), cifreLettere));
    const QString descrizione = FiltraCaratteri(pezzi.at(1).toUpper(), ammessiDescrizione);
    // A line with just a description is still usable, because Scrivi then searches by the
    // description; with both empty there is no key.
    if (n.parte.isEmpty() && descrizione.isEmpty()) {
      esito.errori << QStringLiteral("Riga %1: codice e descrizione vuoti").arg(numero);
      continue;
    }
    // A failed write ends the loop through ok, and numero keeps the line for the error text.
    ok = s.Scrivi(s.Percorso(n.percorsoPadre), n.codicePadre, n.parte, descrizione);
    if (ok) ++importati;
  }
  ok = ok && transazione.conferma(&s.messaggio);
  if (!ok) {
    transazione.annulla();
    esito.errore = QStringLiteral("Importazione annullata alla riga %1: %2").arg(numero).arg(s.messaggio);
    // The notes on skipped lines go too, since nothing was imported.
    esito.errori.clear();
    return esito;
  }
  esito.ok = true;
  esito.importati = importati;
  return esito;
}

}  // namespace orv
