/*
 * Turns a JSON request into a stock movement search and, when asked, a pivot of its result.
 * Unknown keys are refused before the datamodule is touched; then the filter is filled, the query
 * run into TMemMov and its rows printed. The pivot is worked out from that same table, so it
 * covers just the rows found. The first failure ends the run with its exit code and the reason in
 * `motivo`.
 */
#include "apps/tools/documento/Movimenti.h"

#include <QJsonArray>

#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/RichiestaScheda.h"
#include "core/datamodule/TDM_RK.h"
#include "finance/movimenti/MovimentiMagazzino.h"
#include "platform/dataset/TabellaPivot.h"

namespace orv::documento {

namespace {
constexpr int Ok = 0, Rifiutato = 1, Errato = 2;
// The parameters reach the search as text, so a whole number such as 12 becomes "12".
QString Testo(const QJsonValue& v) { return v.isDouble() ? QString::number(v.toInteger()) : v.toString(); }
// A lone name counts as a list of one: "ANNO" and ["ANNO"] give the same result, since toArray()
// of a string is empty.
QStringList Nomi(const QJsonValue& v) {
  QStringList l;
  if (v.isString()) l << v.toString();
  for (const QJsonValue& x : v.toArray()) l << x.toString();
  return l;
}
}  // namespace

int Movimenti(TDM_RK& dm, const QJsonObject& r, QJsonObject& uscita, QString& motivo) {
  static const QStringList chiavi = {"parametri", "periodo", "anno", "dal", "al", "non_codificati", "utente", "pivot"};
  for (const QString& k : r.keys())
    if (!chiavi.contains(k)) {
      motivo = QStringLiteral("Chiave sconosciuta: ") + k;
      return Errato;
    }
  if (r.contains("utente")) strumento::ImpostaUtente(dm, r.value("utente").toString());
  MovimentiMagazzino m(dm);
  QVariantList parametri;
  for (const QJsonValue& v : r.value("parametri").toArray()) parametri << Testo(v);
  m.Inizializza(parametri);
  if (r.contains("periodo")) m.periodo = r.value("periodo").toString();
  if (r.contains("anno")) m.anno = Testo(r.value("anno"));
  // Either key switches the date filter on and both must then be readable: "dal" alone is refused,
  // because the missing "al" parses to an invalid date.
  if (r.contains("dal") || r.contains("al")) {
    m.conDate = true;
    m.dal = QDate::fromString(r.value("dal").toString(), Qt::ISODate);
    m.al = QDate::fromString(r.value("al").toString(), Qt::ISODate);
    if (!m.dal.isValid() || !m.al.isValid()) {
      motivo = QStringLiteral("Date non leggibili: \"dal\" e \"al\" sono yyyy-mm-dd.");
      return Rifiutato;
    }
  }
  m.nonCodificati = r.value("non_codificati").toBool();
  if (!m.Query(&motivo)) return Rifiutato;
  uscita.insert("righe", strumento::RigheJson(m.TMemMov));
  // Without a pivot the key is still printed, as null, so the answer keeps the same shape.
  if (!r.contains("pivot")) {
    uscita.insert("pivot", QJsonValue());
    return Ok;
  }
  const QJsonObject p = r.value("pivot").toObject();
  TabellaPivot t;
  t.campiRighe = Nomi(p.value("righe"));
  t.campiColonne = Nomi(p.value("colonne"));
  t.campoDati = p.value("dati").toString();
  // A pivot that cannot be calculated is blamed on the request, hence Errato and not Rifiutato.
  if (!t.Calcola(m.TMemMov, &motivo)) return Errato;
  const auto numeri = [](const QVector<double>& v) {
    QJsonArray a;
    for (double x : v) a << x;
    return a;
  };
  QJsonArray celle;
  for (const QVector<double>& riga : t.celle) celle << numeri(riga);
  uscita.insert("pivot", QJsonObject{{"righe", QJsonArray::fromStringList(t.righe)},
                                     {"colonne", QJsonArray::fromStringList(t.colonne)},
                                     {"celle", celle},
                                     {"totali_righe", numeri(t.totaliRighe)},
                                     {"totali_colonne", numeri(t.totaliColonne)},
                                     {"totale", t.totale}});
  return Ok;
}

}  // namespace orv::documento
