/*
 * Recreates a job and its descendants for another subject, and builds the drag text of a tree row.
 * A drop is checked for its kind and its source id, then the tree is read parents first and each
 * row goes through CreaCommessaAlVolo, placed below the new id of its parent. A map from old to
 * new ids links the steps, so the reading order matters: a child can be placed once its parent is
 * in the map.
 */
#include "jobs/CopiaCommesse.h"

#include <QDate>
#include <QHash>
#include <QMimeData>
#include <QSqlDatabase>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "jobs/DatiCommesse.h"
#include "jobs/QueryDati.h"
#include "masterdata/services/XMLRecord.h"
#include "platform/dataset/MemTable.h"

namespace orv {

qint64 CreaCommessaAlVolo(const QSqlDatabase& db, qint64 c_padre, qint64 cli, const QString& cod,
                          const QString& d1, const QString& d2) {
  // The lookup and the insert must agree on how a root is stored, so 0 and negative parents both
  // become 0.
  const qint64 padre = c_padre < 1 ? 0 : c_padre;
  {
    // This lookup makes a repeated copy harmless: a second run gets the ids of the first one's
    // jobs. The existing row is returned as it stands, with d1 and d2 ignored.
    QueryDati q(db,
                "select ID from CANTIERI where CODICESTR = ? and COMMITTENTE = ? and PARENTID = ?",
                {cod, cli, padre});
    if (q.next()) return q.value(0).toLongLong();
  }
  // A root keeps level 0 and a child takes its parent's level plus one: below a job of level 2 the
  // new one gets 3.
  int livello = 0;
  QString codicePadre;
  if (padre > 0) {
    QueryDati q(db, "select LIVELLO, CODICESTR from CANTIERI where ID = ?", {padre});
    if (!q.next())
      throw ErroreDati(QStringLiteral("Commessa padre non trovata: ") + QString::number(padre));
    livello = q.value(0).toInt() + 1;
    codicePadre = q.value(1).toString().trimmed();
  }
  QString listino;
  {
    QueryDati q(db, "select LISTINO from SOGGETTI where PROGRESSIVO = ?", {cli});
    if (q.next()) listino = q.value(0).toString().trimmed();
  }
  const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_CANTIERI_ID"), db);
  if (id <= 0) throw ErroreDati(QStringLiteral("Impossibile ottenere un nuovo id di commessa."));
  // The trigger completes CODICESTRPARENT, CODICECOMPLETO and CODICECOMPLETO2 from the parent.
  EseguiDati(db,
             "insert into CANTIERI (ID, PARENTID, LIVELLO, CODICESTRPARENT, CODICESTR, DATAAPE, "
             "DATACHIU, DESCRIZIONE, STATO, COMMITTENTE, INDIRIZZOCOMMITTENTE, CLIENTEFINALE, "
             "INDIRIZZOCLIENTE, NOTE, LAVAPREV, CODICECOMPLETO, CAPOCANT, LISTINO) values (?, ?, "
             "?, ?, ?, ?, ?, ?, 'A', ?, ?, ?, ?, ?, '', '', 0, ?)",
             {id, padre, livello, codicePadre, cod, QDate::currentDate(), QDate(2000, 1, 1), d1, cli,
              cli, cli, cli, d2, listino});
  return id;
}

QList<CopiaCommessa> CopiaAlberoCommesse(TDM_RK& dm, qint64 sorgente, int livello,
                                         qint64 soggetto, qint64 padre) {
  const QSqlDatabase& db = dm.Connessione;
  QList<CopiaCommessa> mappa;
  InTransazione(db, [&] {
    QHash<qint64, qint64> nuovi;
    QueryDati q(db,
                QStringLiteral("select ID, PARENTID, CODICESTR, DESCRIZIONE, NOTE from CANTIERI "
                               "where ") +
                    CondizioneAlbero(sorgente) +
                    QStringLiteral(" and LIVELLO >= ? order by LIVELLO, PARENTID, ID"),
                {livello});
    bool primo = true;
    while (q.next()) {
      // The first row is the top of the copied tree and goes below the drop target, whatever its
      // old parent was. Later rows look up their old parent's new id, with -1 when it was not
      // copied.
      const qint64 vecchio = q.value(0).toLongLong();
      // A row whose parent was not copied would land at the top: it is not of this tree.
      const qint64 sotto = primo ? padre : nuovi.value(q.value(1).toLongLong(), -1);
      if (sotto < 0) continue;
      const qint64 nuovo = CreaCommessaAlVolo(db, sotto, soggetto, q.value(2).toString().trimmed(),
                                              q.value(3).toString(), q.value(4).toString());
      nuovi.insert(vecchio, nuovo);
      // Jobs that already existed are mapped too, so a NEW_ID may be older than this copy.
      mappa.append({vecchio, nuovo});
      primo = false;
    }
  });
  return mappa;
}

QList<CopiaCommessa> AccettaDropCommesse(TDM_RK& dm, const QMimeData& dati, qint64 soggetto,
                                         qint64 padre) {
  if (soggetto <= 0 || !dati.hasText()) return {};
  const QString xml = dati.text();
  const QString tipo = QString::fromLatin1(DragAlberoCommesse);
  if (GetProvenienzaFromXML(xml) != tipo) return {};
  QStringList ids, livelli;
  GetValoreCampiFromXML(tipo, QStringLiteral("ID"), ids, xml);
  GetValoreCampiFromXML(tipo, QStringLiteral("LIVELLO"), livelli, xml);
  bool ok = false;
  // The first row of the text is the dragged job. With no ID value the text is empty, the
  // conversion fails and nothing is copied.
  const qint64 sorgente = ids.value(0).trimmed().toLongLong(&ok);
  if (!ok || sorgente <= 0) return {};
  return CopiaAlberoCommesse(dm, sorgente, livelli.value(0).trimmed().toInt(), soggetto, padre);
}

QString XMLCommessa(const QVariantMap& riga, const QString& tipo, Interazione& io) {
  MemTable t;
  for (auto it = riga.begin(); it != riga.end(); ++it) {
    // The field type follows the value's own type. Whatever is not listed, a null value without a
    // type included, becomes a Memo field.
    switch (it.value().metaType().id()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
        t.AggiungiCampo(it.key(), TipoDato::Intero64);
        break;
      case QMetaType::Double:
        t.AggiungiCampo(it.key(), TipoDato::Reale);
        break;
      case QMetaType::QDate:
        t.AggiungiCampo(it.key(), TipoDato::Data);
        break;
      default:
        t.AggiungiCampo(it.key(), TipoDato::Memo);
    }
  }
  if (!t.Open() || !t.Append()) return {};
  for (auto it = riga.begin(); it != riga.end(); ++it) t.SetValue(it.key(), it.value());
  if (!t.Post()) return {};
  return FromTabellaToXML(t, tipo, 1, io);
}

}  // namespace orv
