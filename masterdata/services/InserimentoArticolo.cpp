/*
 * Fills a document row from an item read from ARTICOLI, or adds a quantity to the row that already
 * holds that item. The head (Testa) decides the price source, a forced VAT code, the account and
 * the country of the translation; the item supplies the rest. Amounts are worked out here from
 * quantity, net price and net cost, so the order counts: price before TOTPARZ, TOTPARZ before the
 * commission, the item's description before its translation. A failed read throws, while a refused
 * edit or append just returns.
 */
#include "masterdata/services/InserimentoArticolo.h"

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/TestiListe.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// RoundMio changes its argument in place; taking v by value leaves the caller's figure alone and
// lets the result be used inside an expression.
double Arrotondato(double v, int decimali) {
  RoundMio(v, decimali, QStringLiteral("v"));
  return v;
}

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// One row of a query with bound values; throws ErroreDati when it cannot be read.
void Apri(QueryDataSet& q, const QString& sql, const QVariantList& valori) {
  // The values bind by position to :P0, :P1 and so on, so their order in the list must follow the
  // numbers used in the SQL.
  q.SetSQL(sql);
  for (int k = 0; k < valori.size(); ++k) q.SetParametro(QStringLiteral("P%1").arg(k), valori[k]);
  if (!q.Open()) throw ErroreDati(q.UltimoErrore());
}

}  // namespace

// The labour group matches when the text appears anywhere in the first token, the others only when
// the whole token is equal, with case counting. "AUTOMEZZI.FURGONI" gives "U", while "AUTOMEZZI
// NOLO.X" falls through to "A".
QString TipoRigaDaGruppo(const QString& gruppomerc) {
  QString resto = gruppomerc;
  QString gruppo;
  EstraiToken(resto, QStringLiteral("."), gruppo);
  if (gruppo.contains(QLatin1String("OPERAI/TECNICI"))) return QStringLiteral("O");
  if (gruppo == QLatin1String("AUTOMEZZI")) return QStringLiteral("U");
  if (gruppo == QLatin1String("SPESE")) return QStringLiteral("P");
  if (gruppo == QLatin1String("VARIE")) return QStringLiteral("G");
  return QStringLiteral("A");
}

void InserimentoArticolo::InseArticoloPerCodice(qint64 articolo, DataSet& Testa, DataSet& Dett,
                                                double Qta, bool ChiediSeDistinta, bool Appendi,
                                                bool AutoPost, bool Edita_se_presente) {
  Q_UNUSED(ChiediSeDistinta);
  // 1.
  if (articolo <= 0) return;
  QueryDataSet art(dm_.Connessione);
  Apri(art, QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P0"), {articolo});
  if (art.IsEmpty()) return;
  const auto numero = [&art](const char* campo) {
    return art.Value(QLatin1String(campo)).toDouble();
  };
  // A quantity of 0 pieces would divide by nothing: the costs are per piece then.
  const double przqta = numero("PRZQTA") != 0 ? numero("PRZQTA") : 1.0;

  // 2.
  if (Edita_se_presente && Dett.Active()) {
    // Kept so that a search without a match can put the cursor back: without Appendi, step 3
    // overwrites the current row.
    const DataSet::Bookmark prima = Dett.GetBookmark();
    if (Dett.Locate(QStringLiteral("ARTICOLO"), articolo)) {
      if (!InModifica(Dett) && !Dett.Edit()) return;
      // Only the quantity and the amounts that depend on it change; price, discounts and
      // commission rate stay as the row has them. With QTA 2, Qta 3, PREZZONETTO 10 and PROVV 4,
      // the row goes to 5 pieces, TOTPARZ 50 and IMPORTOPROVV 2.
      const double qta = Dett.Value("QTA").toDouble() + Qta;
      Dett.SetValue("QTA", qta);
      const double totparz = CalcolaImporto(qta, Dett.Value("PREZZONETTO").toDouble(), 2, "v");
      Dett.SetValue("TOTPARZ", totparz);
      Dett.SetValue("TOTCOSTO",
                    CalcolaImporto(qta, Dett.Value("COSTONETTOUNIT").toDouble(), 2, "v"));
      Dett.SetValue("IMPORTOPROVV",
                    Arrotondato(Dett.Value("PROVV").toDouble() * totparz / 100, 2));
      if (AutoPost) Dett.Post();
      return;
    }
    Dett.GotoBookmark(prima);
  }

  // 3.
  if (Appendi) {
    if (!Dett.Append()) return;
  } else if (!InModifica(Dett) && !Dett.Edit()) {
    return;
  }
  const auto testa = [&Testa](const char* campo) { return Testa.Value(QLatin1String(campo)); };
  const QString tipodoc = testa("TIPODOC").toString();
  const QString famiglia = testa("TIPODOC_FLAG").toString();
  Dett.SetValue("PROGRESSIVO", 0);
  Dett.SetValue("RIFTESTA", testa("PROGRESSIVO"));
  Dett.SetValue("RIGAPADRE", 0);
  Dett.SetValue("TIPORIGA", TipoRigaDaGruppo(art.Value("GRUPPOMERC").toString()));
  Dett.SetValue("ARTICOLO", art.Value("PROGRESSIVO"));
  Dett.SetValue("CODCOMPOSTO", art.Value("CODCOMPOSTO"));
  Dett.SetValue("DESCRIZIONE", art.Value("DESCRIZIONE"));
  Dett.SetValue("UM", art.Value("UM"));
  Dett.SetValue("QTA", Qta);

  bool ok = false;
  // A LISTINO that is a number other than 0 names the item's price field: "3" reads PV3. Empty
  // text, "0" or letters fall to the cost branch. A list without its field on the item gives price
  // 0, not the cost.
  const int listino = testa("LISTINO").toString().trimmed().toInt(&ok);
  double prezzo = 0, sconto1 = 0, sconto2 = 0, netto = 0;
  if (ok && listino != 0) {
    const QString campo = QStringLiteral("PV") + testa("LISTINO").toString().trimmed();
    prezzo = art.HasField(campo) ? Arrotondato(art.Value(campo).toDouble(), 5) : 0;
    netto = prezzo;
  } else {
    // Costs are stored for PRZQTA pieces: COSTOLORDO 120 with PRZQTA 100 gives 1.20 each. The net
    // price comes from COSTONETTISSIMO and is not recomputed from the two discounts, which are
    // written beside it.
    prezzo = numero("COSTOLORDO") / przqta;
    sconto1 = ScontoComposto(numero("SCONTOF1"), numero("SCONTOF2"), numero("SCONTOF3"),
                             numero("SCONTOF4"), numero("SCONTOF5"), 0);
    sconto2 = ScontoComposto(numero("SCONTOE1"), numero("SCONTOE2"), numero("SCONTOE3"),
                             numero("SCONTOE4"), numero("SCONTOE5"), 0);
    netto = numero("COSTONETTISSIMO") / przqta;
  }
  Dett.SetValue("PREZZO", prezzo);
  Dett.SetValue("SCONTO1", sconto1);
  Dett.SetValue("SCONTO2", sconto2);
  Dett.SetValue("SCONTO3", 0);
  Dett.SetValue("PREZZONETTO", netto);
  const double totparz = CalcolaImporto(Qta, netto, 2, "v");
  Dett.SetValue("TOTPARZ", totparz);
  // The unit cost is the same whichever branch set the price, so a row sold at list price still
  // carries the item's own cost.
  const double costo = numero("COSTONETTISSIMO") / przqta;
  Dett.SetValue("COSTONETTOUNIT", costo);
  Dett.SetValue("TOTCOSTO", CalcolaImporto(Qta, costo, 2, "v"));
  const QString forzaIva = testa("FORZAIVA").toString();
  // A VAT code forced on the head wins over the item's category.
  Dett.SetValue("CODIVAART", forzaIva.isEmpty() ? art.Value("CATIVA") : QVariant(forzaIva));
  Dett.SetValue("CALCOLALO", "S");
  Dett.SetValue("STAMPALO", "S");
  Dett.SetValue("NASCONDIPREZZI", "N");
  Dett.SetValue("PRZFISSO", "N");
  Dett.SetValue("MOVMAG", testa("MOVMAG"));
  Dett.SetValue("PROVENIENZA", 0);
  if (tipodoc == QLatin1String("ODC")) Dett.SetValue("ODC", "S");
  if (tipodoc == QLatin1String("OAF")) Dett.SetValue("OAF", "S");
  static const QStringList vendita = {"VEN", "BUO", "RVE", "COR"};
  static const QStringList acquisto = {"ACQ", "RAC"};
  // A document family in neither list leaves CONTABILITA unwritten here.
  if (vendita.contains(famiglia))
    Dett.SetValue("CONTABILITA", art.Value("CONTAB_VEND"));
  else if (acquisto.contains(famiglia))
    Dett.SetValue("CONTABILITA", art.Value("CONTAB_ACQ"));
  Dett.SetValue("AGE", testa("AGE"));
  const double provv = testa("PROVVBASE").toDouble();
  Dett.SetValue("PROVV", provv);
  // Taken on the row total already rounded to 2 decimals: PROVVBASE 5 on 200.00 gives 10.00.
  Dett.SetValue("IMPORTOPROVV", Arrotondato(provv * totparz / 100, 2));
  Dett.SetValue("MAG", testa("MAGAZZINO_DEST"));
  Dett.SetValue("LTIPODOC", tipodoc);

  // Translated description, last: the goods' destination country, the holder's for an order
  // to a supplier.
  const QString nazione =
      FiltraCaratteri(testa(tipodoc == QLatin1String("OAF") ? "NAZIONE1" : "NAZIONE2")
                          .toString()
                          .trimmed()
                          .toUpper(),
                      QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_"));
  // A missing country, or one with no character left by the filter, skips the lookup; an absent or
  // empty translation keeps the item's description set above.
  if (!nazione.isEmpty() && Dett.Value("ARTICOLO").toLongLong() > 0) {
    QueryDataSet tr(dm_.Connessione);
    Apri(tr, QStringLiteral("Select * from TRADUZIONI where ARTICOLO=:P0 and PAESE=:P1"),
         {articolo, nazione});
    if (!tr.IsEmpty() && !tr.Value("TRADUZIONE").toString().isEmpty())
      Dett.SetValue("DESCRIZIONE", tr.Value("TRADUZIONE"));
  }
  // Without AutoPost the row stays open, for the caller to complete and post.
  if (AutoPost) Dett.Post();
}

}  // namespace orv
