/*
 * Copies plants between customers, links them to contracts and counts their attachments. Linking
 * checks that the plant is a head item, copies it when its customer or destination is not the
 * contract's, then records the pair. Each copy made here passes through ClonaImpiantoDM, which
 * prepares the document store and recreates the procedures before running them. The attachment
 * count stands apart: it works on the store's connection alone and treats a failed read as no
 * attachments.
 */
#include "jobs/ServiziImpianti.h"

#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "jobs/QueryDati.h"
#include "platform/Interazione.h"

namespace orv {

namespace {

// Owners counted by their ids up to this many; beyond, one grouped read of the whole table
// costs less than the lists of ids.
constexpr int MassimoPerElenco = 400;
// Ids bound in one statement: 400 owners take two reads, 401 switch to the grouped read.
constexpr int IdPerLettura = 200;

class ImpiantiDM : public IImpiantiDM {
 public:
  explicit ImpiantiDM(TDM_RK& dm) : dm_(dm) {}

  qint64 ClonaImpiantoSuCliente(qint64 id_impianto, qint64 id_impianto_dest, qint64 id_cliente,
                                qint64 id_indirizzo, const QString& settore) override {
    if (id_impianto == 0) return 0;
    return ClonaImpiantoDM(dm_, {id_impianto, id_impianto_dest, id_cliente, id_indirizzo, true,
                                 true, settore});
  }

  qint64 AssociaImpiantoAContratto(qint64 id_contratto, qint64 id_impianto) override {
    // A missing id ends quietly with 0; the head-item message is kept for ids that were given but
    // do not qualify.
    if (id_contratto == 0 || id_impianto == 0) return 0;
    const QSqlDatabase& db = dm_.Connessione;
    QueryDati impianto(db,
                       "select ID, CAPOFILAID, CLIENTE, INDIRIZZO, SETTORE from IMPIANTI where "
                       "ID = ?",
                       {id_impianto});
    QueryDati contratto(db, "select CLIENTE, INDIRIZZO from CONTRATTI where PROGRESSIVO = ?",
                        {id_contratto});
    // Both queries must stand on a row before their values are read below. The same message covers
    // a plant or contract that is not found.
    const bool trovati = impianto.next() && contratto.next();
    // A head item is the one whose CAPOFILAID is its own ID. The test on trovati comes first so
    // that no value is read from a query without a row.
    if (!trovati || impianto.value(0).toLongLong() != impianto.value(1).toLongLong()) {
      dm_.interazione().Messaggio(QString::fromUtf8(MsgSoloCapofila), TMInformazione,
                                  QStringLiteral("Ok"));
      return 0;
    }
    const qint64 cliente = contratto.value(0).toLongLong();
    const qint64 indirizzo = contratto.value(1).toLongLong();
    qint64 collegato = id_impianto;
    // One difference is enough for a copy: the same customer at another destination still gets its
    // own plant. The copy's id, not the original's, is then linked and returned.
    if (cliente != impianto.value(2).toLongLong() || indirizzo != impianto.value(3).toLongLong())
      collegato = ClonaImpiantoSuCliente(id_impianto, 0, cliente, indirizzo,
                                         impianto.value(4).toString());
    CollegaContrattoImpianto(db, id_contratto, collegato);
    return collegato;
  }

 private:
  TDM_RK& dm_;
};

}  // namespace

qint64 ClonaImpiantoDM(TDM_RK& dm, const RichiestaClonazione& richiesta) {
  // The copy procedures of the store read its two owner tables: they must be there first.
  if (dm.ConnettiDocExt())
    for (const char* t : {"IMPIANTI", "OPERAZIONI"})
      dm.AdeguaTracciatoTabellaPerDocExt(QLatin1String(t));
  // Must come before the run, and happens even when the document store could not be connected.
  RicreaClonaImpianto(dm.Connessione, dm.ConneDocExt);
  QString errore;
  const qint64 nuovo = ClonaImpianto(dm.Connessione, dm.ConneDocExt, richiesta, &errore);
  // The routine reports failure as 0 with a text; here it becomes an exception, so callers of this
  // function never receive 0.
  if (nuovo == 0) throw ErroreDati(errore);
  return nuovo;
}

void CollegaContrattoImpianto(const QSqlDatabase& db, qint64 contratto, qint64 impianto) {
  QueryDati c(db,
              "Select * from CONTRATTI_IMPIANTI where ID_CONTRATTO = ? and ID_IMPIANTO = ?",
              {contratto, impianto});
  // Linking the same pair again leaves the existing row alone, so the call can be repeated.
  if (c.next()) return;
  EseguiDati(db, "insert into CONTRATTI_IMPIANTI (ID_CONTRATTO, ID_IMPIANTO) values (?, ?)",
             {contratto, impianto});
}

QHash<qint64, int> ContaAllegati(const QSqlDatabase& doc, const QString& tabella,
                                 const QList<qint64>& proprietari) {
  QHash<qint64, int> conta;
  if (!doc.isOpen() || proprietari.isEmpty()) return conta;
  // The null test is needed because in SQL a null compared with 'S' is neither true nor false, and
  // such rows would drop out of the count. The table name is put into the text because a name
  // cannot be bound as a value.
  const QString base = QStringLiteral(
                           "select PROPRIETARIO, count(*) from %1 where (IS_COPERTINA is null or "
                           "IS_COPERTINA <> 'S')")
                           .arg(tabella);
  // Adds its rows to conta, captured by reference; both ways of reading rely on that.
  const auto leggi = [&](const QString& sql, const QVariantList& valori) {
    QSqlQuery q(doc);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return;  // a store without the table has no attachments
    for (const QVariant& v : valori) q.addBindValue(v);
    if (!q.exec()) return;
    while (q.next()) conta.insert(q.value(0).toLongLong(), q.value(1).toInt());
  };
  if (proprietari.size() > MassimoPerElenco) {
    QHash<qint64, int> tutti;
    leggi(base + QStringLiteral(" group by PROPRIETARIO"), {});
    // The read has filled conta with every owner in the table. The swap moves that aside and
    // leaves conta empty, to receive only the owners asked for.
    tutti.swap(conta);
    for (qint64 id : proprietari)
      if (const auto it = tutti.constFind(id); it != tutti.constEnd()) conta.insert(id, *it);
    return conta;
  }
  for (int da = 0; da < proprietari.size(); da += IdPerLettura) {
    const QList<qint64> parte = proprietari.mid(da, IdPerLettura);
    QVariantList valori;
    for (qint64 id : parte) valori << id;
    // One marker for each id of this batch, the last batch being possibly shorter: 3 ids give
    // "?,?,?".
    QStringList segni(parte.size(), QStringLiteral("?"));
    leggi(base + QStringLiteral(" and PROPRIETARIO in (%1) group by PROPRIETARIO")
                     .arg(segni.join(u',')),
          valori);
  }
  return conta;
}

void RegistraServiziImpianti(TDM_RK& dm) {
  dm.registra<IImpiantiDM>(std::make_unique<ImpiantiDM>(dm));
}

}  // namespace orv
