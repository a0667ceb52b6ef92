#include "finance/pagamenti/ElencoPagRisc.h"

#include "platform/Interazione.h"

#include <algorithm>

#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// One of the three selects; `negati` names the columns whose sign is turned.
QString Ramo(const QString& condizione, const QStringList& negati, bool documento, int ramo) {
  auto col = [&](const QString& espressione, const QString& nome) {
    return (negati.contains(nome) ? QStringLiteral("-(") + espressione + QStringLiteral(")")
                                  : espressione) +
           QStringLiteral(" as ") + nome;
  };
  QStringList c = {
      QStringLiteral("PAG.PROGRESSIVO"), QStringLiteral("PAG.RIFSCADENZE"),
      QStringLiteral("PAG.NRIGA"), QStringLiteral("PAG.PRP"), QStringLiteral("PAG.DATAPAGRISC"),
      QStringLiteral("PAG.RIFSOGG"), QStringLiteral("PAG.DESCR1"), QStringLiteral("PAG.DESCR2"),
      QStringLiteral("PAG.DESCR3"), QStringLiteral("PAG.IMPORTO"), QStringLiteral("PAG.MODOPAG"),
      QStringLiteral("PAG.SEGNOINPN"), QStringLiteral("PAG.CCINTERESSATO"),
      QStringLiteral("PAG.CONTABILITA"), QStringLiteral("PAG.CONTABILITA_DESCR"),
      QStringLiteral("PAG.RITENUTA"), QStringLiteral("PAG.PAGCONRIBA"),
      QStringLiteral("PAG.NEWSCADENZARITENUTA"), QStringLiteral("PAG.SPESE"),
      QStringLiteral("PAG.LIQUIDATA"),
      col(QStringLiteral("PAG.PROVVDALIQUIDARE"), QStringLiteral("PROVVDALIQUIDARE")),
      QStringLiteral("SCA.DATA as DATA_SCADENZA"), QStringLiteral("SCA.RAGSOC"),
      QStringLiteral("SCA.STATOPAG"), QStringLiteral("SCA.DESC2 as NRATA"),
      col(QStringLiteral("SCA.IMPORTO"), QStringLiteral("IMPORTOSCADENZA")),
      QStringLiteral("SCA.AGE"), QStringLiteral("SCA.RS_AGE"),
      col(QStringLiteral("SCA.PROVVIGIONE"), QStringLiteral("PROVVIGIONE")),
      col(QStringLiteral("SCA.SPETTANZEMATURATE"), QStringLiteral("SPETTANZEMATURATE")),
      QStringLiteral("TPD.DESCRIZIONE as TIPO_DOCUMENTO"),
      QStringLiteral("TD.PROGRESSIVO as PROGRESSIVODOC"), QStringLiteral("TD.TIPODOC"),
      QStringLiteral("TD.DATAEMISS"), QStringLiteral("TD.NUMERAZIONE"),
      col(QStringLiteral("TD.TOTALEANETTORITENUTA"), QStringLiteral("TOTALEANETTORITENUTA")),
      QStringLiteral("RIBA.DATAPRES"), QStringLiteral("SOGG.PARTITARIO"),
      col(QStringLiteral("PAG.IMPORTO"), QStringLiteral("IMPORTO_PAGAMENTO")),
      QStringLiteral("coalesce(PAG.DESCR1, '') || ascii_char(13) || ascii_char(10) || "
                     "coalesce(PAG.DESCR2, '') || ascii_char(13) || ascii_char(10) || "
                     "coalesce(PAG.DESCR3, '') as DESCRIZIONE_PAGAMENTO"),
  };
  QString where = condizione;
  if (documento) where += QStringLiteral(" and TD.PROGRESSIVO=:DOC%1").arg(ramo);
  return QStringLiteral("select ") + c.join(QStringLiteral(", ")) +
         QStringLiteral(
             " from PAGRISC PAG left join SCADENZE SCA on SCA.PROGRESSIVO=PAG.RIFSCADENZE "
             "left join DOCT TD on TD.PROGRESSIVO=SCA.RIFDOC "
             "left join RIBAT RIBA on RIBA.CODICEUNICO=SCA.PAGCONRIBA "
             "left join SOGGETTI SOGG on SOGG.PROGRESSIVO=PAG.RIFSOGG "
             "left join TIPODOCEM TPD on TPD.CODICE=TD.TIPODOC where ") +
         where;
}

double Importo(const QString& testo) {
  const std::optional<double> v = leggiNumero(testo.trimmed());
  return v && *v > 0 ? *v : 0.0;
}

}  // namespace

QString QueryPagRisc(bool documento) {
  return QStringLiteral("Select * from (") +
         Ramo(QStringLiteral("PAG.PRP='R' and PAG.IMPORTO>=0"), {}, documento, 1) +
         QStringLiteral(" union all ") +
         Ramo(QStringLiteral("PAG.PRP='R' and PAG.IMPORTO<0"),
              {QStringLiteral("PROVVIGIONE"), QStringLiteral("SPETTANZEMATURATE")}, documento, 2) +
         QStringLiteral(" union all ") +
         Ramo(QStringLiteral("PAG.PRP='P'"),
              {QStringLiteral("PROVVDALIQUIDARE"), QStringLiteral("IMPORTOSCADENZA"),
               QStringLiteral("PROVVIGIONE"), QStringLiteral("SPETTANZEMATURATE"),
               QStringLiteral("TOTALEANETTORITENUTA"), QStringLiteral("IMPORTO_PAGAMENTO")},
              documento, 3) +
         QStringLiteral(") PR");
}

qint64 DocumentoDaBase(const QString& sq_base) {
  bool ok = false;
  const qint64 id = sq_base.trimmed().toLongLong(&ok);
  return ok && id > 0 ? id : 0;
}

bool CercaPagRisc(const QSqlDatabase& db, qint64 documento, const FiltriPagRisc& filtri,
                  MemTable& righe, QString* errore) {
  QueryDataSet q(db);
  QString sql = QueryPagRisc(documento > 0);
  if (documento > 0) {
    for (int ramo = 1; ramo <= 3; ++ramo) q.SetParametro(QStringLiteral("DOC%1").arg(ramo), documento);
  } else {
    QStringList condizioni;
    if (filtri.perData) {
      condizioni << QStringLiteral("DATAPAGRISC>=:D1 and DATAPAGRISC<=:D2");
      q.SetParametro(QStringLiteral("D1"), filtri.dal);
      q.SetParametro(QStringLiteral("D2"), filtri.al);
    }
    const double a = Importo(filtri.importoDa), b = Importo(filtri.importoA);
    if (a > 0 || b > 0) {
      condizioni << QStringLiteral("ABS(IMPORTO)>=:I1 and ABS(IMPORTO)<=:I2");
      q.SetParametro(QStringLiteral("I1"), std::min(a, b));
      q.SetParametro(QStringLiteral("I2"), std::max(a, b));
    }
    if (!condizioni.isEmpty()) sql += QStringLiteral(" where ") + condizioni.join(" and ");
  }
  q.SetSQL(sql + QStringLiteral(" order by DATAPAGRISC, PROGRESSIVO"));
  if (!q.Open()) {
    if (errore) *errore = q.UltimoErrore();
    return false;
  }
  if (righe.FieldCount() == 0) {
    righe.Close();
    righe.CopiaStruttura(q);
  }
  if (!righe.Active()) righe.Open();
  righe.EmptyTable();
  QVector<QVector<QVariant>> valori;
  valori.reserve(q.RecordCount());
  QVector<int> colonne;
  for (const CampoDataSet& c : righe.Fields())
    if (!c.Calcolato) colonne.append(q.FindField(c.Nome));
  for (int r = 0; r < q.RecordCount(); ++r) {
    QVector<QVariant> riga;
    for (int c : colonne) riga.append(c >= 0 ? q.ValoreRiga(r, c) : QVariant());
    valori.append(std::move(riga));
  }
  const bool ok = righe.AggiungiRighe(valori);
  righe.First();
  if (!ok && errore) *errore = righe.UltimoErrore();
  return ok;
}

bool Riallinea(const QSqlDatabase& db, qint64 pagamento, QString* errore) {
  return EseguiControllato(db, QStringLiteral("update PAGRISC set PROGRESSIVO=? where PROGRESSIVO=?"),
                           {pagamento, pagamento}, errore);
}

bool ImpostaEtichetta(const QSqlDatabase& db, qint64 pagamento, const QString& etichetta,
                      QString* errore) {
  return EseguiControllato(db, QStringLiteral("update PAGRISC set LIQUIDATA=? where PROGRESSIVO=?"),
                           {etichetta, pagamento}, errore);
}

bool ImpostaAgente(const QSqlDatabase& db, qint64 scadenza, qint64 agente, QString* errore) {
  if (agente <= 0)
    return EseguiControllato(
        db, QStringLiteral("update SCADENZE set AGE=null, RS_AGE='' where PROGRESSIVO=?"),
        {scadenza}, errore);
  // The agent's name from its own record; an agent that does not exist changes nothing.
  return EseguiControllato(
      db,
      QStringLiteral("update SCADENZE set AGE=(select S.PROGRESSIVO from SOGGETTI S where "
                     "S.PROGRESSIVO=?), RS_AGE=(select S.RAGSOC from SOGGETTI S where "
                     "S.PROGRESSIVO=?) where PROGRESSIVO=? and exists (select 1 from SOGGETTI S "
                     "where S.PROGRESSIVO=?)"),
      {agente, agente, scadenza, agente}, errore);
}

EsitoMassivo EseguiMassivo(const QList<qint64>& ids,
                           const std::function<bool(qint64 id, QString* errore)>& operazione,
                           Avanzamento* barra) {
  EsitoMassivo esito;
  for (qint64 id : ids) {
    if (barra && barra->Annullato()) break;
    QString errore;
    if (operazione(id, &errore))
      ++esito.riusciti;
    else
      esito.falliti.append({id, errore});
    if (barra) barra->Avanza();
  }
  if (barra) barra->Chiudi();
  return esito;
}

QString EsitoMassivo::Rapporto(const QString& cosa) const {
  if (falliti.isEmpty()) return QString();
  QStringList righe;
  for (const auto& [id, motivo] : falliti)
    righe << QStringLiteral("%1: %2").arg(id).arg(motivo.trimmed());
  return QStringLiteral("%1: non riuscito su %2 righe.\r").arg(cosa).arg(falliti.size()) +
         righe.join(QStringLiteral("\r"));
}

}  // namespace orv
