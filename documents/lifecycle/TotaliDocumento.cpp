// The totals of a document in its head: four VAT slots, the grand totals with transport and
// withholding tax, revenue, cost and margin, the agents' commission; and the amounts of a kit's
// parent row from its children.
#include <QSqlQuery>
#include <cmath>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/Query.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// RoundMio changes its argument in place; v is a copy, so the caller's value stays as it was.
double Arrotonda2(double v) {
  RoundMio(v, 2, QStringLiteral("v"));
  return v;
}

// Base names: the slot's number is added at the end, so IMPO becomes IMPO2 for the second slot.
const char* const kCampiSlot[] = {"CODIVA", "DESCIVA", "ALIVA", "IMPO", "IVA", "TOTALE"};

// The head's values, to put back when the totals are refused.
QVariantList Fotografia(const DataSet& t) {
  // Values are kept by field position, which Ripristina relies on, so both must see the same
  // fields.
  QVariantList v;
  for (int i = 0; i < t.FieldCount(); ++i) v << t.Value(i);
  return v;
}

// Writes only the fields that differ and skips the calculated ones.
void Ripristina(DataSet& t, const QVariantList& v) {
  for (int i = 0; i < t.FieldCount() && i < v.size(); ++i)
    if (!t.Field(i).Calcolato && t.Value(i) != v[i]) t.SetValue(i, v[i]);
}

}  // namespace

// Works on the amount without its sign and puts the sign back at the end, so 0.25 and -0.25 give
// opposite VAT.
double CicloDocumento::IvaDiAliquota(double aliquota, double imponibile) {
  // Rate times amount is already in cents. It is cut to a tenth of a cent, then 0.001 lifts an
  // exact half, which nearbyint would by default round to the even side. At 10% on 0.25: 2.5
  // becomes 2.501, then 3, so 0.03 instead of 0.02.
  const double v =
      std::nearbyint(std::trunc(aliquota * std::fabs(imponibile) * 10.0) / 10.0 + 0.001) / 100.0;
  return imponibile < 0 ? -v : v;
}

// Writes the totals into the head and leaves it in edit for the caller to post. With conFinestra
// it may ask the user about rows without a VAT code. False means refused, with the head's values
// put back.
bool CicloDocumento::CalcolaTotaleDocumento(IDocumentoDM& DBDoc, bool conFinestra,
                                            QString* errore) {
  auto* modulo = dynamic_cast<TDMDocumento_RK*>(&DBDoc);
  MemTable& testa = *DBDoc.TMemTesta();
  MemTable& righe = *DBDoc.TMemDett();
  Interazione& io = interazione(modulo);
  const QSqlDatabase db = dm_.Connessione;
  // 1.
  if (InModifica(righe)) righe.Post();
  if (!righe.Active()) righe.Open();
  // Without an editable head nothing can be written, so this refusal comes before any value is
  // touched.
  if (!InModifica(testa) && !testa.Edit()) {
    if (errore) *errore = QStringLiteral("Testata non modificabile.");
    return false;
  }
  // Taken before the slots are emptied, so a refusal brings back the previous totals.
  const QVariantList prima = Fotografia(testa);
  const auto rifiuta = [&](const QString& testo) {
    Ripristina(testa, prima);
    if (errore) *errore = testo;
    return false;
  };
  QString ivaForzataDescr;
  QStringList esente(4);
  // A document that now has fewer VAT codes than before would otherwise keep old values in the
  // last slots.
  for (int n = 1; n <= 4; ++n)
    for (const char* c : kCampiSlot) testa.SetValue(QLatin1String(c) + QString::number(n), {});
  for (const char* c : {"TOTIMPONIBILE", "TOTIVA", "TOTALEIVATO", "TOTALEALORDORITENUTA",
                        "TOTALEANETTORITENUTA"})
    testa.SetValue(QLatin1String(c), {});
  const bool conRighe = righe.RecordCount() > 0;
  const QString forzata = testa.Value("FORZAIVA").toString().trimmed();
  // 2.
  if (conRighe && !forzata.isEmpty()) {
    // A forced code replaces the code on each row, so the grouping further down finds just one.
    EseguiSQLSuDataSet(righe, QStringLiteral("Update DATASET set CODIVAART=:P0"),
                       QVariantList{forzata}, QVariantList{TipoParametro::Testo}, false);
    QueryDataSet q(db);
    q.SetSQL(QStringLiteral("select DESCALIQUOTA from ALIVA where CODICE=:P0"));
    q.SetParametro("P0", forzata);
    if (q.Open() && q.RecordCount() > 0) ivaForzataDescr = q.Value("DESCALIQUOTA").toString();
    QueryDataSet s(db);
    s.SetSQL(QStringLiteral(
        "select ESENTEIVA1, ESENTEIVA2, ESENTEIVA3, ESENTEIVA4 from SOGGETTI where PROGRESSIVO=:P0"));
    // The holder's own exemption texts are read only with a forced code; otherwise the four stay
    // empty and the slot descriptions are left as they are.
    s.SetParametro("P0", testa.Value("FILIDESTDOC").toLongLong());
    if (s.Open() && s.RecordCount() > 0)
      for (int k = 0; k < 4; ++k) esente[k] = s.Value(k).toString().trimmed();
  }
  // 3.
  if (conFinestra && testa.Value("PROGRESSIVO").toLongLong() == 0 && conRighe) {
    QString riserva = forzata;
    // The question is put at most once, however many rows lack a code.
    bool chiesto = false;
    const int campoTot = righe.FindField("TOTPARZ");
    const int campoCalc = righe.FindField("CALCOLALO");
    const int campoIva = righe.FindField("CODIVAART");
    righe.DisableControls();
    const int tag = righe.Tag;
    for (int r = 0; r < righe.RecordCount(); ++r) {
      // A row needs a code only if it has an amount other than 0, is marked "S" in CALCOLALO and
      // has no code yet. ValoreRiga reads it without moving to the row.
      const QVariant tot = righe.ValoreRiga(r, campoTot);
      if (tot.isNull() || tot.toDouble() == 0 ||
          righe.ValoreRiga(r, campoCalc).toString() != QLatin1String("S") ||
          !righe.ValoreRiga(r, campoIva).toString().isEmpty())
        continue;
      if (!chiesto && riserva.isEmpty()) {
        chiesto = true;
        // "---" stands for a refusal by the user: the loop then stops and the rows keep their
        // empty code.
        riserva = io.Messaggio(QStringLiteral("Una o più righe risultano valorizzate ma con "
                                              "aliquota nulla\rImpostare in automatico "
                                              "l'aliquota predefinita?"),
                               TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante
                      ? CodicePredefTabella(QStringLiteral("ALIVA"), QStringLiteral("CODICE"))
                      : QStringLiteral("---");
      }
      if (riserva == QLatin1String("---")) break;
      righe.MoveTo(r);
      // The tag is 1 only while this row is changed and posted, then goes back to its earlier
      // value.
      righe.Tag = 1;
      if (righe.Edit()) {
        righe.SetValue(campoIva, riserva);
        righe.Post();
      }
      righe.Tag = tag;
    }
    righe.EnableControls();
  }
  // 4. The groups by code, in code order: slot 1 is the same whoever reads the rows.
  double ricavi = 0, costi = 0;
  int slot = 0;
  if (conRighe) {
    QSqlQuery g(righe.Connessione());
    // Rows marked as deleted, not to be calculated, or without an amount or a code stay out of the
    // totals.
    if (!g.exec(QStringLiteral(
            "select CODIVAART, sum(TOTPARZ), sum(TOTCOSTO) from DATASET where (CALCOLALO='S') "
            "and ((CANCELLATO<>'S') or (CANCELLATO is null)) and (TOTPARZ is not null) and "
            "(CODIVAART<>'') and (CODIVAART is not null) group by CODIVAART order by CODIVAART")))
      return rifiuta(QStringLiteral("Totali non calcolati."));
    QueryDataSet aliva(db);
    aliva.SetSQL(QStringLiteral("select DESCALIQUOTA, ALIQUOTA from ALIVA where CODICE=:P0"));
    while (g.next()) {
      const QString codice = g.value(0).toString();
      // Closed at each turn because the same query is opened again with the next code.
      aliva.Close();
      aliva.SetParametro("P0", codice);
      // A read that fails is the database's fault, not a missing code.
      if (!aliva.Open())
        return rifiuta(QStringLiteral("Lettura del codice IVA %1 non riuscita: %2")
                           .arg(codice, aliva.UltimoErrore()));
      if (aliva.RecordCount() != 1) {
        io.Messaggio(QStringLiteral("Codice IVA non trovato"), TMAvviso, QStringLiteral("Ok"));
        continue;
      }
      // A fifth code refuses the whole calculation, as the head has four slots. Codes not found in
      // ALIVA do not take up a slot.
      if (++slot > 4)
        return rifiuta(QStringLiteral("Il documento contiene più di 4 aliquote IVA."));
      const QString n = QString::number(slot);
      const double aliquota = aliva.Value("ALIQUOTA").toDouble();
      const double impo = g.value(1).toDouble();
      testa.SetValue("CODIVA" + n, codice);
      testa.SetValue("DESCIVA" + n, aliva.Value("DESCALIQUOTA"));
      testa.SetValue("ALIVA" + n, aliquota);
      testa.SetValue("IMPO" + n, impo);
      testa.SetValue("IVA" + n, IvaDiAliquota(aliquota, impo));
      costi += g.value(2).toDouble();
      ricavi += impo;
    }
  }
  // 5.
  EseguiSQLSuDataSet(righe,
                     QStringLiteral("Update DATASET set CODIVAART=:P0 where ((TOTPARZ=0) and "
                                    "((CODIVAART='') or (CODIVAART is null)))"),
                     QVariantList{testa.Value("CODIVA1").toString()},
                     QVariantList{TipoParametro::Testo}, false);
  // 6.
  testa.SetValue("_TOTRICAVI", ricavi);
  testa.SetValue("_TOTCOSTI", costi);
  // Revenue as a percentage of cost, less 100: revenue 150 on cost 120 gives 125 - 100 = 25.
  // Without a positive cost it is 0, which also avoids dividing by zero.
  testa.SetValue("_MARGINE_PERC",
                 ricavi == costi || costi <= 0 ? 0.0 : Arrotonda2(ricavi * 100.0 / costi) - 100.0);
  // 7-11.
  double impo = 0, iva = 0;
  for (int k = 1; k <= 4; ++k) {
    const QString n = QString::number(k);
    const double i = testa.Value("IMPO" + n).toDouble(), v = testa.Value("IVA" + n).toDouble();
    // Unused slots keep an empty total rather than a 0.
    if (k <= slot) testa.SetValue("TOTALE" + n, i + v);
    impo += i;
    iva += v;
  }
  // Transport is in no slot, so it and its VAT join here. Slots of 100 at 22% and 50 at 10%, with
  // TRASPORTO 10 and IVATRASP 2.20, give 160 taxable, 29.20 VAT and 189.20 in all; a RITACC of 20
  // leaves 169.20.
  testa.SetValue("TOTIMPONIBILE", Arrotonda2(impo + testa.Value("TRASPORTO").toDouble()));
  testa.SetValue("TOTIVA", Arrotonda2(iva + testa.Value("IVATRASP").toDouble()));
  // Adds the two rounded fields, so the total agrees with the figures shown beside it.
  const double totale =
      testa.Value("TOTIMPONIBILE").toDouble() + testa.Value("TOTIVA").toDouble();
  testa.SetValue("TOTALEIVATO", totale);
  testa.SetValue("TOTALEALORDORITENUTA", totale);
  testa.SetValue("TOTALEANETTORITENUTA", totale - testa.Value("RITACC").toDouble());
  // 12.
  if (std::any_of(esente.begin(), esente.end(), [](const QString& s) { return !s.isEmpty(); })) {
    // The forced code's description goes first and the exemption texts after it: A and B give
    // description, A, B, empty. With the first text empty, the description takes its place and the
    // others stay put. With the first and fourth both filled there is no room, and the four texts
    // stand alone.
    QStringList d = esente;
    if (!esente[0].isEmpty() && esente[3].isEmpty())
      d = {ivaForzataDescr, esente[0], esente[1], esente[2]};
    else if (esente[0].isEmpty())
      d[0] = ivaForzataDescr;
    for (int k = 0; k < 4; ++k) testa.SetValue("DESCIVA" + QString::number(k + 1), d[k]);
  }
  // 13.
  QVariantList somma{QStringLiteral("S")};
  // Sums the commission of counted rows that have an agent. somma goes in with the column's name
  // and comes back with its value; no such rows give 0.
  if (EseguiSQLSuDataSet(righe,
                         QStringLiteral("select sum(IMPORTOPROVV) as S from DATASET where "
                                        "(CALCOLALO='S') and ((CANCELLATO<>'S') or (CANCELLATO "
                                        "is null)) and (IMPORTOPROVV is not null) and (AGE>0) "
                                        "and (AGE is not null)"),
                         QVariantList{}, QVariantList{}, somma, false))
    testa.SetValue("TOTPROVVIGIONE", somma.value(0).toDouble());
  return true;
}

// Expects a row that has children: their sums replace its amounts, so on a row without any they
// would become 0. A riga of 0 or less does nothing.
void CicloDocumento::CalcolaRigaPadre(int riga, MemTable& Dett) {
  // Upwards to the top of the kit; a loop in the parents stops at the first row met again.
  QList<int> visti;
  while (riga > 0 && !visti.contains(riga)) {
    visti << riga;
    QVariantList v{QStringLiteral("T1"), QStringLiteral("T2")};
    // v goes in with the column names and comes back with the two sums.
    EseguiSQLSuDataSet(Dett,
                       QStringLiteral("select sum(TOTPARZ) as T1, sum(TOTCOSTO) as T2 from "
                                      "DATASET where RIGAPADRE=:P0"),
                       QVariantList{riga}, QVariantList{TipoParametro::Intero}, v, false);
    const double t1 = Arrotonda2(v.value(0).toDouble()), t2 = Arrotonda2(v.value(1).toDouble());
    const int r = TipoParametro::Reale;
    // The parent becomes one piece at the price of the whole kit, without discounts, so quantity
    // times price equals its total. Children of 10.00 and 5.50 costing 6.00 and 3.00 give PREZZO
    // and TOTPARZ 15.50, TOTCOSTO 9.00.
    EseguiSQLSuDataSet(Dett,
                       QStringLiteral("update DATASET set QTA=:P0, PREZZO=:P1, SCONTO1=:P2, "
                                      "SCONTO2=:P3, SCONTO3=:P4, PREZZONETTO=:P5, TOTPARZ=:P6, "
                                      "COSTONETTOUNIT=:P7, TOTCOSTO=:P8 where NRIGA=:P9"),
                       QVariantList{1.0, t1, 0.0, 0.0, 0.0, t1, t1, t2, t2, riga},
                       QVariantList{r, r, r, r, r, r, r, r, r, TipoParametro::Intero}, true);
    QVariantList p{QStringLiteral("RIGAPADRE")};
    EseguiSQLSuDataSet(Dett, QStringLiteral("select RIGAPADRE from DATASET where NRIGA=:P0"),
                       QVariantList{riga}, QVariantList{TipoParametro::Intero}, p, false);
    // This row's new total is part of its own parent's sum, so that one is done next. At the top
    // RIGAPADRE is 0 or null and the loop ends.
    riga = p.value(0).toInt();
  }
}

}  // namespace orv
