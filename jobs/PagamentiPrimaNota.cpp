/*
 * Keeps the paid total and state of a deadline in SCADENZE in line with its movements in PAGRISC,
 * and looks after the PN row that belongs to a deleted movement. CancellaPagamento joins the steps
 * in one transaction: it deletes the movement, restores the batch data, recalculates through
 * ScriviTotali and finds the PN row through GetPN_From_Pagamento. The caller's datasets are
 * touched only afterwards. CalcolaTotaliSuScadenza runs the recalculation alone, and the last two
 * methods hand a query to the window service.
 */
#include "jobs/PagamentiPrimaNota.h"

#include <QDate>
#include <cmath>

#include "core/datamodule/TDM_RK.h"
#include "jobs/QueryDati.h"
#include "platform/dataset/DataSet.h"

namespace orv {
namespace {

// Amounts are NUMERIC(15,2): compared in cents, so that a sum read as a double compares exact.
qint64 Centesimi(double v) { return std::llround(v * 100.0); }

// The mark "FORZATA" from CercaPN is neither empty nor "0", so a row confirmed without a number
// counts as posted.
bool NonContabilizzata(const QString& rifcontabilita) {
  const QString r = rifcontabilita.trimmed();
  return r.isEmpty() || r == QLatin1String("0");
}

struct Totali {
  double totale = 0;
  QString stato;
};

// Sums and state of one deadline, written to SCADENZE.
Totali ScriviTotali(const QSqlDatabase& db, qint64 id_scadenza) {
  // Everything is summed afresh from the stored movements, so running it twice gives the same
  // result. "is distinct from" counts a null PRP among the others, where a plain inequality would
  // drop it, and coalesce turns the null sum of a deadline without movements into 0.
  QueryDati m(db,
              "select coalesce(sum(IMPORTO), 0), "
              "coalesce(sum(case when PRP = 'A' then 1 else 0 end), 0), "
              "coalesce(sum(case when PRP is distinct from 'A' then 1 else 0 end), 0), "
              "coalesce(sum(case when PRP is distinct from 'A' and IMPORTO < 0 then 1 else 0 "
              "end), 0) from PAGRISC where RIFSCADENZE = ?",
              {id_scadenza});
  // An aggregate without "group by" gives exactly one row, even when no movement matches.
  m.next();
  Totali t;
  t.totale = m.value(0).toDouble();
  double importo = 0;
  {
    QueryDati s(db, "select IMPORTO from SCADENZE where PROGRESSIVO = ?", {id_scadenza});
    if (s.next()) importo = s.value(0).toDouble();
  }
  t.stato = StatoPagamento(t.totale, importo, m.value(1).toInt(), m.value(2).toInt(),
                           m.value(3).toInt());
  EseguiDati(db, "update SCADENZE set TOTPAGATO = ?, STATOPAG = ? where PROGRESSIVO = ?",
             {t.totale, t.stato, id_scadenza});
  return t;
}

void ScriviRigaLocale(DataSet* scadenze, const Totali& t) {
  // The dataset is optional: null, closed or empty is passed over. No key is compared, so its
  // current row must already be the deadline that was recalculated.
  if (!scadenze || !scadenze->Active() || scadenze->IsEmpty()) return;
  if (!scadenze->Edit()) return;
  scadenze->SetValue("TOTPAGATO", t.totale);
  scadenze->SetValue("STATOPAG", t.stato);
  scadenze->Post();
}

struct RigaPN {
  qint64 id = 0;
  QString rifcontabilita;
  bool trovata = false;
};

RigaPN CercaPN(const QSqlDatabase& db, const QString& condizione, const QVariantList& valori) {
  // The condition is joined into the statement, so it must be fixed text from this code, with the
  // values passed as parameters. When several rows match, the lowest PROGRESSIVO is taken.
  QueryDati q(db,
              "select first 1 PROGRESSIVO, RIFCONTABILITA, VALIDATO from PN where " + condizione +
                  " order by PROGRESSIVO",
              valori);
  RigaPN r;
  if (!q.next()) return r;
  r.id = q.value(0).toLongLong();
  r.rifcontabilita = q.value(1).toString();
  r.trovata = r.id > 0;
  // With VALIDATO "S", a RIFCONTABILITA of "0", empty or not numeric is replaced by the mark,
  // while "152" stays as it is.
  bool numero = false;
  const qint64 posta = r.rifcontabilita.trimmed().toLongLong(&numero);
  if ((!numero || posta == 0) && q.value(2).toString().trimmed() == QLatin1String("S"))
    r.rifcontabilita = QStringLiteral("FORZATA");  // confirmed without a posting number
  return r;
}

}  // namespace

QString StatoPagamento(double totale, double importo, int nAccorpati, int nAltri,
                       int nNegativiAltri) {
  // For a deadline of 100.00, a total of 100.00 gives "T" and 40.00 gives "P"; if all its
  // movements have PRP 'A', the state is "A" whatever the total. A total of zero is "I" when a
  // negative movement is among the others, as with 100.00 and -100.00, and "N" otherwise.
  if (Centesimi(totale) != 0) {
    if (nAltri == 0 && nAccorpati > 0) return QStringLiteral("A");
    return Centesimi(totale) >= Centesimi(importo) ? QStringLiteral("T") : QStringLiteral("P");
  }
  return nNegativiAltri > 0 ? QStringLiteral("I") : QStringLiteral("N");
}

QString QueryPrimaNotaAccorpata(qint64 newscadenzainritenuta) {
  // The group's number is made by the program, never typed: it may stand in the text.
  return QStringLiteral(
             "select DATAPAGRISC, RIFSOGG, NEWSCADENZARITENUTA, DESCR1, DESCR2, DESCR3, MODOPAG, "
             "CCINTERESSATO, SPESE, "
             "sum(case when PRP = 'P' then IMPORTO else 0 end) as TOTALEPAGATO, "
             "sum(case when PRP = 'R' then IMPORTO else 0 end) as TOTALERISCOSSO "
             "from PAGRISC where NEWSCADENZARITENUTA = %1 and IMPORTO > 0 and PRP in ('P', 'R') "
             "group by DATAPAGRISC, RIFSOGG, NEWSCADENZARITENUTA, DESCR1, DESCR2, DESCR3, "
             "MODOPAG, CCINTERESSATO, SPESE order by DATAPAGRISC")
      .arg(newscadenzainritenuta);
}

PagamentiPrimaNota::PagamentiPrimaNota(TDM_RK& dm) : dm_(dm) {}

void PagamentiPrimaNota::GetPN_From_Pagamento(const QString& pagrisc, const QDate& datapagrisc,
                                              qint64 id_pagamento, qint64 newscadenzainritenuta,
                                              const QString& codiceriba, qint64& id_pn,
                                              QString& rifcontabilita, int& tipo) {
  Q_UNUSED(pagrisc);
  id_pn = 0;
  rifcontabilita.clear();
  tipo = -1;
  const QSqlDatabase& db = dm_.Connessione;
  struct Passo {
    QString condizione;
    QVariantList valori;
    int tipo;
  };
  QList<Passo> passi;
  // A negative group number stands for a joint movement, whose PN row holds the number without the
  // sign: -25 is looked up as 25. It is tried before the searches by the single movement.
  if (newscadenzainritenuta < 0)
    passi << Passo{"TIPODOC in ('RAC', 'PAC') and RIFDOC = ?", {-newscadenzainritenuta}, 7};
  // The last search has no movement id to go by. It relies on the date and on the exact text of
  // OP1, so for code "AB1" the row must read "INCASSO RI.BA. -AB1-".
  passi << Passo{"TIPODOC = 'PA' and RIFDOC = ?", {id_pagamento}, 4}
        << Passo{"TIPODOC = 'IS' and RIFDOC = ?", {id_pagamento}, 6}
        << Passo{"TIPODOC = 'IN' and OP1 = ? and DATA = ?",
                 {QStringLiteral("INCASSO RI.BA. -") + codiceriba + QStringLiteral("-"),
                  datapagrisc},
                 5};
  // The first search that finds a row ends the loop; if none does, tipo keeps its -1.
  for (const Passo& p : passi) {
    const RigaPN r = CercaPN(db, p.condizione, p.valori);
    id_pn = r.id;
    rifcontabilita = r.rifcontabilita;
    if (r.trovata) {
      tipo = p.tipo;
      return;
    }
  }
}

int PagamentiPrimaNota::CancellaPagamento(qint64 id_pagamento, qint64 id_scadenza,
                                          qint64 newscadenzainritenuta,
                                          const QString& pagconriba_pagrisc,
                                          DataSet* DatasetLocalScadenze,
                                          DataSet* DatasetLocalPagRisc) {
  Q_UNUSED(newscadenzainritenuta);  // the movement's own values come from the caller's row
  // Without a current movement row the PN part is skipped. With one, its own PROGRESSIVO drives
  // the PN search and the row is deleted at the end, so it must be the movement named by
  // id_pagamento.
  const bool conRiga =
      DatasetLocalPagRisc && DatasetLocalPagRisc->Active() && !DatasetLocalPagRisc->IsEmpty();
  QDate dataMovimento;
  qint64 gruppo = 0, movimento = 0;
  QString ribaMovimento, prp;
  if (conRiga) {
    dataMovimento = DatasetLocalPagRisc->Value("DATAPAGRISC").toDate();
    gruppo = DatasetLocalPagRisc->Value("NEWSCADENZARITENUTA").toLongLong();
    ribaMovimento = DatasetLocalPagRisc->Value("PAGCONRIBA").toString();
    movimento = DatasetLocalPagRisc->Value("PROGRESSIVO").toLongLong();
    prp = DatasetLocalPagRisc->Value("PRP").toString();
  }
  const QSqlDatabase& db = dm_.Connessione;
  const QString riba = pagconriba_pagrisc.trimmed();
  Totali totali;
  InTransazione(db, [&] {
    // The deletion comes first because the checks and the sums below must no longer see this
    // movement: when it was the deadline's only negative one, the next query finds nothing and the
    // batch code is written back.
    EseguiDati(db, "delete from PAGRISC where PROGRESSIVO = ?", {id_pagamento});
    // A movement outside any batch has nothing to give back: the deadline keeps its batch.
    if (!riba.isEmpty()) {
      QueryDati negativi(db, "select first 1 1 from PAGRISC where RIFSCADENZE = ? and IMPORTO < 0",
                         {id_scadenza});
      if (!negativi.next())
        EseguiDati(db, "update SCADENZE set PAGCONRIBA = ? where PROGRESSIVO = ?",
                   {riba, id_scadenza});
      // This check covers the whole batch, not just this deadline: a negative movement of another
      // deadline in it keeps the mark on RIBAT.
      QueryDati insoluti(db, "select first 1 1 from PAGRISC where PAGCONRIBA = ? and IMPORTO < 0",
                         {riba});
      if (!insoluti.next())
        EseguiDati(db, "update RIBAT set INSOLUTA = 'N' where CODICEUNICO = ?", {riba});
    }
    totali = ScriviTotali(db, id_scadenza);
    if (conRiga) {
      qint64 id_pn = 0;
      QString rifcontabilita;
      int tipo = -1;
      GetPN_From_Pagamento(prp, dataMovimento, movimento, gruppo, ribaMovimento, id_pn,
                           rifcontabilita, tipo);
      // A row already posted to the accounting stays as it is.
      if (id_pn > 0 && NonContabilizzata(rifcontabilita)) {
        // The PN row of a joint group stands for several movements, so it is made again from those
        // that remain, with date bounds wide enough not to narrow them. The row of a single
        // movement has nothing left to stand for and is deleted.
        if (gruppo < 0)
          dm_.ImportaPN(QDate(2000, 1, 1), QDate(2100, 1, 1), 7, QueryPrimaNotaAccorpata(gruppo),
                        id_pn);
        else
          EseguiDati(db, "delete from PN where PROGRESSIVO = ?", {id_pn});
      }
    }
  });
  // An exception in the transaction leaves before this point, so the caller's rows change only
  // after the database work has gone through.
  ScriviRigaLocale(DatasetLocalScadenze, totali);
  if (conRiga) DatasetLocalPagRisc->Delete();
  return 0;
}

void PagamentiPrimaNota::CalcolaTotaliSuScadenza(qint64 id_scadenza,
                                                 DataSet* DatasetLocalScadenze) {
  // Reads the stored movements, so it must be called after the change to PAGRISC has been written.
  const Totali t = ScriviTotali(dm_.Connessione, id_scadenza);
  ScriviRigaLocale(DatasetLocalScadenze, t);
}

void PagamentiPrimaNota::ApriContabilitaSuScrittura(qint64 id) {
  RigheFinestra r;
  r.nomeFinestra = QStringLiteral("PN");
  r.quale = 80;
  // The count, the placeholder :P0 and the list of values must stay in step: one of each here and
  // in the next method.
  r.parametri = 1;
  r.sql = QStringLiteral("Select * from PN where PROGRESSIVO = :P0");
  r.valori = {id};
  r.caption = QStringLiteral("Estrazione registrazioni...");
  dm_.servizio<IFinestreRighe>().MostraRighe(r);
}

void PagamentiPrimaNota::ApriScadenzeAccorpate(qint64 id_accorpamento) {
  RigheFinestra r;
  r.nomeFinestra = QStringLiteral("WScadenzario_Dinamico");
  r.quale = 42;
  r.parametri = 1;
  // The subselect lists a deadline once even if two of its movements belong to the group, where a
  // join would repeat it. The coalesce calls are needed because joining a null makes the whole
  // text null, so a missing PROV would blank the town as well.
  r.sql = QStringLiteral(
      "select S.*, L.RAGSOC as RAGSOC_LIQ, L.INDIRIZZO as INDIRIZZO_LIQ, "
      "coalesce(L.CAP, '') || ' ' || coalesce(L.CITTA, '') || ' (' || coalesce(L.PROV, '') || "
      "')' as CAPCITTAPROV_LIQ, "
      "(select count(*) from PAGRISC I where I.RIFSCADENZE = S.PROGRESSIVO and "
      "I.DESCR1 like '%INSOLUTO%') as CONTAINSO "
      "from SCADENZE S left join SOGGETTI L on L.PROGRESSIVO = S.LIQUIDATORE "
      "where S.PROGRESSIVO in (select RIFSCADENZE from PAGRISC where NEWSCADENZARITENUTA = :P0) "
      "order by S.PROGRESSIVO");
  r.valori = {id_accorpamento};
  r.caption = QStringLiteral("Caricamento scadenze...");
  r.ricalcolaTotali = true;
  dm_.servizio<IFinestreRighe>().MostraRighe(r);
}

}  // namespace orv
