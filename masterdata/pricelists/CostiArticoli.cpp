#include "masterdata/pricelists/CostiArticoli.h"

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "masterdata/pricelists/ArticoloInModifica.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

void Apri(QueryDataSet& q) {
  if (!q.Open()) throw ErroreDati(q.UltimoErrore());
}

// The purchase row's costs into the item: its list price and three discounts, its net price
// as net and net-net cost, for one piece.
void CostiDallaRiga(DataSet& a, const DataSet& riga, double lordo, double netto) {
  a.SetValue("PRZQTA", 1);
  a.SetValue("COSTOLORDO", lordo);
  for (int i = 1; i <= 3; ++i)
    a.SetValue(QStringLiteral("SCONTOF%1").arg(i), riga.Value(QStringLiteral("SCONTO%1").arg(i)));
  a.SetValue("SCONTOF4", 0);
  a.SetValue("SCONTOF5", 0);
  a.SetValue("COSTONETTO", netto);
  for (int i = 1; i <= 5; ++i) a.SetValue(QStringLiteral("SCONTOE%1").arg(i), 0);
  a.SetValue("COSTONETTISSIMO", netto);
}

bool Flag(const DataSet& a, const char* campo) {
  return a.Value(QLatin1String(campo)).toString().trimmed() == QLatin1String("S");
}

}  // namespace

void CostiArticoli::AggiornaArticoliDaDoc(qint64 documento) {
  QueryDataSet righe(dm_.Connessione);
  // An item never priced (no DATAULTPREZZO) takes the document's costs too.
  righe.SetSQL(QStringLiteral(
      "select D.ARTICOLO, D.PREZZO, D.SCONTO1, D.SCONTO2, D.SCONTO3, D.PREZZONETTO, T.DATAEMISS "
      "from DOCD D join DOCT T on T.PROGRESSIVO=D.RIFTESTA join ARTICOLI A on "
      "A.PROGRESSIVO=D.ARTICOLO where D.RIFTESTA=:P0 and D.ARTICOLO>0 and D.TIPORIGA='A' and "
      "(A.AGG_COSTI_CON_DOC='S' or A.AGG_PREZZI_CON_DOC='S') and T.DATAEMISS is not null and "
      "(A.DATAULTPREZZO is null or A.DATAULTPREZZO<T.DATAEMISS) order by D.NRIGA, D.PROGRESSIVO"));
  righe.SetParametro(QStringLiteral("P0"), documento);
  Apri(righe);
  if (righe.RecordCount() == 0) return;
  auto barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Aggiornamento prezzi anagrafica articoli..."), righe.RecordCount() - 1,
       false});
  ArticoloInModifica articolo(dm_.Connessione);
  for (bool r = righe.First(); r; r = righe.Next()) {
    if (articolo.Carica(righe.Value("ARTICOLO").toLongLong())) {
      DataSet& a = articolo.Record();
      a.Edit();
      a.SetValue("DATAULTPREZZO", righe.Value("DATAEMISS"));
      if (Flag(a, "AGG_COSTI_CON_DOC"))
        CostiDallaRiga(a, righe, righe.Value("PREZZO").toDouble(),
                       righe.Value("PREZZONETTO").toDouble());
      if (Flag(a, "AGG_PREZZI_CON_DOC")) {
        array8prezzi prezzi{};
        dm_.RiCalcolaPrezzo(a, 0, 0, !Flag(a, "SCOLLEGA"), false, prezzi, 0, 0, 5);
      }
      articolo.Scrivi();
    }
    if (barra) barra->Avanza();
  }
}

void CostiArticoli::AggiornaArticoloDaUltimoDoc(qint64 articolo, const QString& arr1, int arr2) {
  QueryDataSet righe(dm_.Connessione);
  righe.SetSQL(QStringLiteral(
      "select D.ARTICOLO, D.PREZZO, D.SCONTO1, D.SCONTO2, D.SCONTO3, D.PREZZONETTO, T.DATAEMISS "
      "from DOCD D join DOCT T on T.PROGRESSIVO=D.RIFTESTA join TIPODOCEM K on "
      "K.CODICE=T.TIPODOC where D.ARTICOLO=:P0 and K.TIPOSUCOMMESSA='ACQUISTO' and "
      "K.FLAG_SYS='ACQ' order by T.DATAEMISS, D.PROGRESSIVO"));
  righe.SetParametro(QStringLiteral("P0"), articolo);
  Apri(righe);
  if (!righe.Last() || righe.Value("ARTICOLO").toLongLong() == 0) return;
  ArticoloInModifica voce(dm_.Connessione);
  if (!voce.Carica(articolo)) return;
  DataSet& a = voce.Record();
  a.Edit();
  const QDate data = righe.Value("DATAEMISS").toDate();
  a.SetValue("DATAULTPREZZO", QDate::currentDate());
  a.SetValue("ULT_SCHEDA", QStringLiteral("ACQUISTO-") + formatoData(data));
  if (Flag(a, "AGG_COSTI_CON_DOC")) {
    a.SetValue("DATAULTPREZZO", data);
    double lordo = righe.Value("PREZZO").toDouble(), netto = righe.Value("PREZZONETTO").toDouble();
    RoundMio(lordo, arr2, arr1);
    RoundMio(netto, arr2, arr1);
    CostiDallaRiga(a, righe, lordo, netto);
  }
  if (Flag(a, "AGG_PREZZI_CON_DOC")) {
    array8prezzi prezzi{};
    dm_.RiCalcolaPrezzo(a, 0, 0, !Flag(a, "SCOLLEGA"), false, prezzi, 0, 0, arr2);
  }
  voce.Scrivi();
}

bool CostiArticoli::GetUltimoPrezzoCostoArticolo(const QString& tipoflag,
                                                 qint64 progressivo_documento, qint64 articolo,
                                                 qint64 clifor, int listino,
                                                 const QDate& data_rif, const QDate& data_rif2,
                                                 double& pn, double& cn) {
  pn = cn = -1;
  QueryDataSet q(dm_.Connessione);
  QString sql = QStringLiteral(
      "select D.QTA, D.PREZZONETTO, D.COSTONETTOUNIT, T.DATAEMISS, T.TIPODOC, K.FLAG_SYS from DOCD "
      "D join DOCT T on T.PROGRESSIVO=D.RIFTESTA join TIPODOCEM K on K.CODICE=T.TIPODOC where "
      "D.ARTICOLO=:P0 and D.TOTPARZ>0 and K.FLAG_SYS=:P1 and T.DATAEMISS>=:P2 and "
      "T.DATAEMISS<=:P3");
  if (clifor > 0) {
    sql += QStringLiteral(" and T.FILIDESTDOC=:P4");
    q.SetParametro(QStringLiteral("P4"), clifor);
  }
  if (progressivo_documento > 0) {
    sql += QStringLiteral(" and T.PROGRESSIVO<>:P5");
    q.SetParametro(QStringLiteral("P5"), progressivo_documento);
  }
  q.SetSQL(sql + QStringLiteral(" order by T.DATAEMISS, D.PROGRESSIVO"));
  q.SetParametro(QStringLiteral("P0"), articolo);
  q.SetParametro(QStringLiteral("P1"), tipoflag);
  q.SetParametro(QStringLiteral("P2"), data_rif);
  q.SetParametro(QStringLiteral("P3"), data_rif2);
  Apri(q);
  if (q.Last()) {
    cn = q.Value("COSTONETTOUNIT").toDouble();
    pn = q.Value("PREZZONETTO").toDouble();
    if (pn > 0 && cn <= 0) cn = pn;
    return true;
  }
  QueryDataSet a(dm_.Connessione);
  a.SetSQL(QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P0"));
  a.SetParametro(QStringLiteral("P0"), articolo);
  Apri(a);
  if (a.First()) {
    cn = a.Value("COSTONETTISSIMO").toDouble();
    pn = listino >= 1 && listino <= 8 ? a.Value(QStringLiteral("PV%1").arg(listino)).toDouble()
                                      : cn;
  }
  return false;
}

}  // namespace orv
