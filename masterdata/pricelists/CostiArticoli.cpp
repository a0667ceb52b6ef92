/*
 * Brings purchase costs into the item rows from two sources, document rows and linked price lists,
 * and looks up the last price and cost used in documents. The routines that write follow one
 * order: put the item in editing, set the costs, let the data module recalculate the sale prices
 * on that same record, then write. Recalculating first would work from the old costs. For linked
 * lists GetInfoConnessioni collects and compares the prices, and
 * AggiornaPrezzoArticoloDaConnessioni applies the choice.
 */
#include "masterdata/pricelists/CostiArticoli.h"

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "masterdata/pricelists/ArticoloInModifica.h"
#include "masterdata/prices/AggiornamentoManuale.h"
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
  // The document row carries three discounts and one net price. The remaining discounts are
  // cleared so that none left from earlier costs stands beside the new ones.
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

// The query picks items dated before the document, and writing its date back takes them out of the
// selection: a second run for the same document, or one for another of equal date, no longer
// touches them. An item on two rows is written twice in row order, so the later row's costs
// remain.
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
  // Also keeps the bar's maximum, count - 1, from becoming -1.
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

// Rows come oldest first, so Last() is the latest purchase, the higher PROGRESSIVO deciding within
// a day. The item's DATAULTPREZZO is not compared here, so the costs are taken whatever date it
// carries. With no purchase row the item stays untouched.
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
  // Today's date stands when the item does not take costs from documents; otherwise the document's
  // date replaces it below.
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

// True means the figures come from a document row; false means they come from the item, or are
// still -1 when the item is not there either. The caller needs the result to tell these apart.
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
  // Counterparty and excluded document are optional: 0 or less leaves the condition out, and its
  // value with it.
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
    // A row priced but without a cost takes its net price as cost: 12 and 0 give 12 and 12.
    if (pn > 0 && cn <= 0) cn = pn;
    return true;
  }
  QueryDataSet a(dm_.Connessione);
  a.SetSQL(QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P0"));
  a.SetParametro(QStringLiteral("P0"), articolo);
  Apri(a);
  if (a.First()) {
    // Price list 3 reads PV3; a number outside 1 to 8 has no column, so the net-net cost serves as
    // the price too.
    cn = a.Value("COSTONETTISSIMO").toDouble();
    pn = listino >= 1 && listino <= 8 ? a.Value(QStringLiteral("PV%1").arg(listino)).toDouble()
                                      : cn;
  }
  return false;
}

bool CostiArticoli::GetInfoConnessioni(DataSet& Conne, qint64 id_conne, const QString& listino,
                                       InfoConnessioni& info) {
  if (id_conne != 0) {
    Conne.DisableControls();
    Conne.SetFilter(QStringLiteral("ID=") + QString::number(Conne.Value("ID").toLongLong()));
    Conne.SetFiltered(true);
    Conne.First();
    Conne.EnableControls();
  }
  if (!listino.isEmpty()) {
    // The memory filter takes no parameters: the list is a quoted literal.
    QString lista = Conne.Value("LISTINO").toString();
    lista.replace(QLatin1Char('\''), QStringLiteral("''"));
    Conne.DisableControls();
    Conne.SetFilter(QStringLiteral("LISTINO='") + lista + QLatin1Char('\''));
    Conne.SetFiltered(true);
    Conne.First();
    Conne.EnableControls();
  }
  const int n = Conne.RecordCount();
  if (n == 0) return false;
  info = InfoConnessioni{};
  // The arrays hold n + 1 slots, filled from 0 without gaps through p. Slots left over keep an
  // empty value, which reads as 0 below and is skipped, so the last loop may run up to n.
  for (QVariantList* v : {&info.id_conn, &info.pl, &info.pn, &info.pni, &info.npezzi})
    *v = QVariantList(n + 1);
  for (int i = 0; i < 5; ++i) info.sc[i] = info.sce[i] = QVariantList(n + 1);
  int p = -1;
  const QString radice = QStringLiteral("ARTICOLI");
  for (bool r = Conne.First(); r; r = Conne.Next()) {
    if (id_conne != 0 && Conne.Value("ID").toLongLong() != id_conne) continue;
    QString xml;
    const int trovato = dm_.GetArticoloXMLDaTarvessa(xml, Conne.Value("LISTINO").toString(),
                                                     QStringLiteral("CODICE"),
                                                     Conne.Value("CODICELIS").toString());
    if (trovato >= 0 && !xml.isEmpty()) {
      if (ContaQuantiInXML(radice, xml) == 0) continue;  // no article text: nothing stored
      auto numero = [&](const QString& campo) {
        return leggiNumero(GetValoreCampoSingoloFromXML(radice, campo, 0, xml)).value_or(0.0);
      };
      const int k = ++p;
      info.id_conn[k] = Conne.Value("ID");
      info.pl[k] = numero(QStringLiteral("PRZPUBBLICO"));
      info.pn[k] = numero(QStringLiteral("PRZNETTOBASE"));
      info.pni[k] = numero(QStringLiteral("PRZNETTISSIMO"));
      for (int i = 0; i < 5; ++i) {
        info.sc[i][k] = numero(QStringLiteral("SC%1").arg(i + 1));
        info.sce[i][k] = numero(QStringLiteral("SCE%1").arg(i + 1));
      }
      bool ok = false;
      // The pieces divide the prices further down, so 0 or unreadable text becomes 1.
      const int pezzi =
          GetValoreCampoSingoloFromXML(radice, QStringLiteral("NPEZZI"), 0, xml).trimmed().toInt(&ok);
      info.npezzi[k] = ok && pezzi != 0 ? pezzi : 1;
      const QString testoData =
          GetValoreCampoSingoloFromXML(radice, QStringLiteral("ULTAGGIORNAMENTO"), 0, xml).trimmed();
      // Ten characters are the date part of an ISO timestamp; other forms go to leggiData, and
      // text neither can read dates the link 730 days back.
      QDate data = QDate::fromString(testoData.left(10), Qt::ISODate);
      if (!data.isValid()) data = leggiData(testoData).value_or(QDate());
      if (!data.isValid()) data = QDate::currentDate().addDays(-730);
      if (!Conne.Edit()) throw ErroreDati(Conne.UltimoErrore());
      Conne.SetValue("ULTDATA", data);
      // Saved link by link, so this function can change CONNESSIONI even when it later answers
      // false.
      PostaEScrivi(Conne, dm_.Connessione);
    } else {
      // A link whose list gave no article still takes a slot, with a price of 0 that keeps it out
      // of the extremes and averages.
      const int k = ++p;
      info.id_conn[k] = Conne.Value("ID");
      info.pl[k] = info.pn[k] = info.pni[k] = 0.0;
      info.npezzi[k] = 1;
    }
  }
  double somme[3] = {0, 0, 0};
  int conta = 0;
  for (int k = 0; k <= n; ++k) {
    const double pl = info.pl[k].toDouble();
    if (pl == 0) continue;
    const double pezzi = info.npezzi[k].toDouble();
    // Compared for one piece: 100 for 10 pieces is 10, below 12 for a single one. Strict
    // comparisons leave the first of equal prices in place. The averages weigh the priced links
    // equally, here (10 + 12) / 2 = 11.
    const double u = pl / pezzi;
    if (info.minimo < 0 || u < info.pl[info.minimo].toDouble() / info.npezzi[info.minimo].toDouble())
      info.minimo = k;
    if (info.massimo < 0 ||
        u > info.pl[info.massimo].toDouble() / info.npezzi[info.massimo].toDouble())
      info.massimo = k;
    somme[0] += u;
    somme[1] += info.pn[k].toDouble() / pezzi;
    somme[2] += info.pni[k].toDouble() / pezzi;
    ++conta;
  }
  if (conta == 0) return false;
  double* medie[3] = {&info.pl_medio, &info.pn_medio, &info.pni_medio};
  for (int i = 0; i < 3; ++i) {
    *medie[i] = somme[i] / conta;
    RoundMio(*medie[i], 5, QStringLiteral("V"));
  }
  return true;
}

// Returns 0 when no link has a usable price, else 1, even if the item was not written.
// scegli_conne takes the highest (1), lowest (2) or average (3) price; quando writes if the list
// cost rises (1), falls (2) or regardless (3).
int CostiArticoli::AggiornaPrezzoArticoloDaConnessioni(DataSet& Art, DataSet* Conne,
                                                       qint64 id_conne, const QString& listino,
                                                       int scegli_conne, int quando) {
  // Owns the links loaded here; Conne merely points to them, so this has to live to the end of the
  // function.
  std::unique_ptr<DataSetInCache> propri;
  if (!Conne) {
    propri = std::make_unique<DataSetInCache>(dm_.Connessione);
    propri->Tabella = QStringLiteral("CONNESSIONI");
    propri->Chiave = QStringLiteral("ID");
    propri->SetSQL(QStringLiteral("Select * from CONNESSIONI where PROGRESSIVOART=:P order by "
                                  "LISTINO, MARCA, CODICELIS"));
    propri->SetParametro(QStringLiteral("P"), Art.Value("PROGRESSIVO"));
    if (!propri->Carica()) throw ErroreDati(propri->UltimoErrore());
    Conne = propri.get();
  }
  InfoConnessioni info;
  if (!GetInfoConnessioni(*Conne, id_conne, listino, info)) return 0;
  struct Valori {
    int qta = 1;
    double lordo = 0, netto = 0, nettissimo = 0, sf[5]{}, se[5]{};
  } v;
  if (scegli_conne == 1 || scegli_conne == 2) {
    // The link was chosen by its price for one piece, but its figures are copied for the whole
    // quantity, with that quantity in PRZQTA: 100 and 10, not 10 and 1.
    const int k = scegli_conne == 1 ? info.massimo : info.minimo;
    v.qta = info.npezzi[k].toInt();
    v.lordo = info.pl[k].toDouble();
    v.netto = info.pn[k].toDouble();
    v.nettissimo = info.pni[k].toDouble();
    for (int i = 0; i < 5; ++i) {
      v.sf[i] = info.sc[i][k].toDouble();
      v.se[i] = info.sce[i][k].toDouble();
    }
  } else if (scegli_conne == 3) {
    v.lordo = info.pl_medio;
    v.netto = info.pn_medio;
    v.nettissimo = info.pni_medio;
    // The averages are already for one piece, so qta stays 1. No single link's discounts lead to
    // them, so the first discount of either group is worked out from the averaged costs and the
    // rest stay 0.
    v.sf[0] = -AggiornamentoManuale::VariazioneSuBase(v.netto, v.lordo);
    v.se[0] = -AggiornamentoManuale::VariazioneSuBase(v.nettissimo, v.netto);
  } else {
    return 1;
  }
  const double attuale = Art.Value("COSTOLORDO").toDouble();
  // Going from 10 to 12, quando 1 writes and 2 does not; an equal cost is written by 3 alone.
  const bool scrivi = quando == 3 || (quando == 1 && attuale < v.lordo) ||
                      (quando == 2 && attuale > v.lordo);
  if (scrivi) {
    if (!Art.Edit()) throw ErroreDati(Art.UltimoErrore());
    Art.SetValue("PRZQTA", v.qta);
    Art.SetValue("COSTOLORDO", v.lordo);
    Art.SetValue("COSTONETTO", v.netto);
    Art.SetValue("COSTONETTISSIMO", v.nettissimo);
    for (int i = 0; i < 5; ++i) {
      Art.SetValue(QStringLiteral("SCONTOF%1").arg(i + 1), v.sf[i]);
      Art.SetValue(QStringLiteral("SCONTOE%1").arg(i + 1), v.se[i]);
    }
    array8prezzi prezzi{};
    dm_.RiCalcolaPrezzo(Art, 0, 0, true, false, prezzi, 0, 0, 5);
    PostaEScrivi(Art, dm_.Connessione);
  }
  return 1;
}

}  // namespace orv
