#include "documents/services/ElectroCod.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include "core/util/PercorsiProcessi.h"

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
  for (qsizetype i = 4; i < codice.size() - 1; ++i)
    n.percorsoPadre += QLatin1Char('.') + codice.at(i);
  return n;
}

class Scrittura {
 public:
  explicit Scrittura(const QSqlDatabase& db)
      : perPercorso_(db), perParte_(db), aggiorna_(db), inserisci_(db) {}

  bool Prepara() {
    return perPercorso_.prepare(QStringLiteral(
               "select ID from ALBEROARTICOLI where TIPO_FAMART = 'N' and CODICECOMPLETO = ?")) &&
           perParte_.prepare(QStringLiteral(
               "select first 1 ID from ALBEROARTICOLI where TIPO_FAMART = 'N' and PARENTID = ? "
               "and CODICESTR2 = ? order by ID")) &&
           aggiorna_.prepare(QStringLiteral(
               "update ALBEROARTICOLI set PARENTID = ?, TIPO_FAMART = 'N', CODICESTRPARENT2 = ?, "
               "CODICESTR2 = ?, DESCRIZIONE = ? where ID = ? returning CODICECOMPLETO")) &&
           inserisci_.prepare(QStringLiteral(
               "insert into ALBEROARTICOLI (ID, PARENTID, TIPO_FAMART, CODICESTRPARENT2, "
               "CODICESTR2, DESCRIZIONE) values (0, ?, 'N', ?, ?, ?) returning ID, "
               "CODICECOMPLETO"));
  }

  // The id of the node with that complete code, 0 when there is none.
  bool Percorso(const QString& percorso, qint64& id) {
    if (const auto it = noti_.constFind(percorso); it != noti_.constEnd()) {
      id = *it;
      return true;
    }
    perPercorso_.addBindValue(percorso);
    if (!perPercorso_.exec()) return errore(perPercorso_);
    id = perPercorso_.next() ? perPercorso_.value(0).toLongLong() : 0;
    perPercorso_.finish();
    if (id > 0) noti_.insert(percorso, id);
    return true;
  }

  // Edits the node under `padre` with that own part, or appends it.
  bool Scrivi(qint64 padre, const QString& codicePadre, const QString& parte,
              const QString& descrizione) {
    // An empty own part is stored as the description (the tree's rule): found again by it.
    const QString chiave = parte.isEmpty() ? descrizione : parte;
    perParte_.addBindValue(padre);
    perParte_.addBindValue(chiave);
    if (!perParte_.exec()) return errore(perParte_);
    const qint64 esistente = perParte_.next() ? perParte_.value(0).toLongLong() : 0;
    perParte_.finish();
    QSqlQuery& q = esistente > 0 ? aggiorna_ : inserisci_;
    q.addBindValue(padre);
    q.addBindValue(codicePadre);
    q.addBindValue(parte);
    q.addBindValue(descrizione);
    if (esistente > 0) q.addBindValue(esistente);
    if (!q.exec() || !q.next()) return errore(q);
    const qint64 id = esistente > 0 ? esistente : q.value(0).toLongLong();
    const QString completo = q.value(esistente > 0 ? 0 : 1).toString();
    q.finish();
    noti_.insert(completo, id);
    return true;
  }

  QString messaggio;

 private:
  bool errore(const QSqlQuery& q) {
    messaggio = q.lastError().text();
    return false;
  }

  QSqlQuery perPercorso_, perParte_, aggiorna_, inserisci_;
  QHash<QString, qint64> noti_;
};

bool Radice(const QSqlDatabase& db, QString& messaggio) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("select count(*) from ALBEROARTICOLI where TIPO_FAMART = 'N' and "
                             "CODICESTR2 = 'EC' and DESCRIZIONE = 'ELECTROCOD'"))) {
    messaggio = q.lastError().text();
    return false;
  }
  if (q.next() && q.value(0).toLongLong() > 0) return true;
  q.finish();
  q.prepare(QStringLiteral("insert into ALBEROARTICOLI (ID, PARENTID, TIPO_FAMART, CODICESTR2, "
                           "DESCRIZIONE) values (0, 0, 'N', ?, ?)"));
  q.addBindValue(kRadice);
  q.addBindValue(kDescrizioneRadice);
  if (q.exec()) return true;
  messaggio = q.lastError().text();
  return false;
}

}  // namespace

EsitoElectroCod ImportaElectroCodFromCSV(const QSqlDatabase& db_, const QString& nf) {
  EsitoElectroCod esito;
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
  if (!db.transaction()) {
    esito.errore = db.lastError().text();
    return esito;
  }
  Scrittura s(db);
  bool ok = Radice(db, s.messaggio) && s.Prepara();
  if (!ok && s.messaggio.isEmpty()) s.messaggio = db.lastError().text();
  int numero = 0;
  int importati = 0;
  QString riga;
  while (ok && !in.Eof()) {
    in.ReadLn(riga);
    ++numero;
    if (riga.trimmed().isEmpty()) continue;
    const QStringList pezzi = riga.split(QStringLiteral("\";\""));
    if (pezzi.size() < 2) {
      esito.errori << QStringLiteral("Riga %1: manca la descrizione (attesi \"codice\";"
                                     "\"descrizione\")").arg(numero);
      continue;
    }
    const Nodo n = Scomponi(kRadice + FiltraCaratteri(pezzi.at(0).toUpper(), cifreLettere));
    const QString descrizione = FiltraCaratteri(pezzi.at(1).toUpper(), ammessiDescrizione);
    if (n.parte.isEmpty() && descrizione.isEmpty()) {
      esito.errori << QStringLiteral("Riga %1: codice e descrizione vuoti").arg(numero);
      continue;
    }
    qint64 padre = 0;
    ok = s.Percorso(n.percorsoPadre, padre) &&
         s.Scrivi(padre, n.codicePadre, n.parte, descrizione);
    if (ok) ++importati;
  }
  if (ok && !db.commit()) {
    ok = false;
    s.messaggio = db.lastError().text();
  }
  if (!ok) {
    db.rollback();
    esito.errore = QStringLiteral("Importazione annullata alla riga %1: %2").arg(numero).arg(s.messaggio);
    esito.errori.clear();
    return esito;
  }
  esito.ok = true;
  esito.importati = importati;
  return esito;
}

}  // namespace orv
