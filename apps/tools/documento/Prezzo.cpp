// {"articolo": id,
//  "ricalcola": {"usa_scheda", "cliente", "cantiere", "forzascheda", "prezzo_bloccato",
//                "decimali", "solo_ottieni_prezzi", "prezzi": [8 numbers]}
//  or "scheda": {"listino", "scheda", "codice2", "articolo_listino": the library's article text},
//  "pexoral": path of the price-list database}
#include "apps/tools/documento/Prezzo.h"

#include <QDate>
#include <QJsonArray>

#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/ServiziDM.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::documento {

using strumento::InJson;

namespace {

// The library's answer as given: the same text for any code of its list.
class ArticoloDato : public IArticoliListino {
 public:
  ArticoloDato(QString listino, QString testo)
      : listino_(std::move(listino)), testo_(std::move(testo)) {}
  int GetArticoloXMLDaTarvessa(QString& xmlres, const QString& listino, const QString&,
                               const QString&, const QString&, const QString&) override {
    // Only the list named in the request is answered, and only when a text was given; otherwise -1
    // is returned and `xmlres` stays untouched. The codes are ignored.
    if (listino != listino_ || testo_.isEmpty()) return -1;
    xmlres = testo_;
    return 0;
  }

 private:
  QString listino_, testo_;
};

// As every command prints a field, and an empty text as null too.
QJsonValue Valore(const QVariant& v) {
  const QJsonValue j = InJson(v);
  return j.isString() && j.toString().isEmpty() ? QJsonValue(QJsonValue::Null) : j;
}

// Goes through Valore, so fields with an empty text come out as null.
QJsonObject Record(const DataSet& d) {
  QJsonObject o;
  for (int i = 0; i < d.FieldCount(); ++i) o.insert(d.Field(i).Nome, Valore(d.Value(i)));
  return o;
}

// Stops at the first unknown key; keys() is sorted, so that is the first in alphabetical order.
bool Chiavi(const QJsonObject& o, const QStringList& ammesse, QString& motivo) {
  for (const QString& k : o.keys())
    if (!ammesse.contains(k)) {
      motivo = QStringLiteral("Chiave sconosciuta: ") + k;
      return false;
    }
  return true;
}

}  // namespace

// Works in three stages: the whole request is checked (exit 2), the databases are opened and read
// (exit 1), then one of the two calculations runs. Both branches leave their prices in `prezzi`,
// printed once at the end.
int ComandoPrezzo(TDM_RK& dm, const strumento::Strumento& strumento, const QJsonObject& r,
                  QJsonObject& uscita, QString& motivo) {
  if (!Chiavi(r, {"articolo", "ricalcola", "scheda", "pexoral"}, motivo)) return 2;
  if (!r.value("articolo").isDouble()) {
    motivo = QStringLiteral("\"articolo\" vuole l'id di un articolo.");
    return 2;
  }
  // The two sides are equal when both sections are present or both are missing; exactly one is
  // wanted.
  if (r.contains("ricalcola") == r.contains("scheda")) {
    motivo = QStringLiteral("Serve \"ricalcola\" oppure \"scheda\".");
    return 2;
  }
  const QJsonValue sezione = r.value(r.contains("ricalcola") ? "ricalcola" : "scheda");
  if (!sezione.isObject()) {
    motivo = QStringLiteral("\"ricalcola\" e \"scheda\" sono oggetti.");
    return 2;
  }
  const QJsonObject o = sezione.toObject();
  // The allowed keys depend on the section: "cliente" is accepted in "ricalcola" and refused in
  // "scheda".
  if (!Chiavi(o,
              r.contains("ricalcola")
                  ? QStringList{"usa_scheda", "cliente", "cantiere", "forzascheda",
                                "prezzo_bloccato", "decimali", "solo_ottieni_prezzi", "prezzi"}
                  : QStringList{"listino", "scheda", "codice2", "articolo_listino"},
              motivo))
    return 2;
  // Starts as zeros, which is what the recalculation receives when "prezzi" is absent. The key is
  // not allowed in "scheda", so there the array is filled only from the result.
  array8prezzi prezzi{};
  if (o.contains("prezzi")) {
    const QJsonArray a = o.value("prezzi").toArray();
    if (!o.value("prezzi").isArray() || a.size() != 8) {
      motivo = QStringLiteral("\"prezzi\" vuole otto numeri.");
      return 2;
    }
    for (int i = 0; i < 8; ++i) {
      if (!a[i].isDouble()) {
        motivo = QStringLiteral("\"prezzi\" vuole otto numeri.");
        return 2;
      }
      prezzi[i] = a[i].toDouble();
    }
  }
  if (r.contains("pexoral")) {
    // The price-list connection is opened only when a path is given, and a failure stops the run
    // before the item is read.
    const FbEsito aperto = strumento.Apri(dm.ConneListini, r.value("pexoral").toString());
    if (!aperto.ok) {
      motivo = QStringLiteral("Database dei listini non aperto: ") + aperto.messaggio;
      return 1;
    }
  }

  const qint64 id = r.value("articolo").toInteger();
  QueryDataSet q(dm.Connessione);
  q.SetSQL(QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P0"));
  q.SetParametro(QStringLiteral("P0"), id);
  // A failed read and a missing item both exit with 1 but give different reasons.
  if (!q.Open()) {
    motivo = QStringLiteral("Lettura dell'articolo non riuscita: ") + q.UltimoErrore();
    return 1;
  }
  if (q.RecordCount() == 0) {
    motivo = QStringLiteral("Articolo %1 non trovato.").arg(id);
    return 1;
  }
  q.First();

  try {
    if (r.contains("ricalcola")) {
      // A copy in memory: the database row is never edited.
      MemTable copia;
      copia.CopiaStruttura(q);
      // The chain stops at the first step that fails. The record must be copied before First can
      // reach it, and the copy must be in edit because the recalculation writes its fields.
      if (!copia.Open() || !CopiaRecord(copia, q, false, true, 0) || !copia.First() ||
          !copia.Edit()) {
        motivo = QStringLiteral("Copia dell'articolo non riuscita: ") + copia.UltimoErrore();
        return 1;
      }
      // Without "usa_scheda" the item decides: SCOLLEGA equal to "S", spaces aside, turns the card
      // off; a blank or any other value leaves it on.
      const bool usa = o.contains("usa_scheda")
                           ? o.value("usa_scheda").toBool()
                           : q.Value("SCOLLEGA").toString().trimmed() != QLatin1String("S");
      const qint64 cliente = o.value("cliente").toInteger(), cantiere = o.value("cantiere").toInteger();
      // Asked before RiCalcolaPrezzo, so the card is the one found for the item as stored, not as
      // repriced.
      uscita.insert("scheda_ricarichi", dm.GetSchedaRicarichi(cliente, cantiere, copia));
      // Options left out of the request count as false or 0, except "decimali", which becomes 5.
      dm.RiCalcolaPrezzo(copia, cliente, cantiere, usa, o.value("solo_ottieni_prezzi").toBool(),
                         prezzi, o.value("forzascheda").toInteger(),
                         o.value("prezzo_bloccato").toDouble(), o.value("decimali").toInt(5));
      uscita.insert("articolo", Record(copia));
    } else {
      const QString listino = o.value("listino").toString();
      // Must be registered before the pricing call below. The same `listino` goes to both, so the
      // stand-alone answer matches the list being asked for.
      dm.registra<IArticoliListino>(
          std::make_unique<ArticoloDato>(listino, o.value("articolo_listino").toString()));
      dm.GetArticoloPrezzatoConSchedaSconto(id, listino, o.value("codice2").toString(),
                                            o.value("scheda").toString());
      // The priced item is left in the datamodule's TMemoArticolo and read from there. If it has
      // no rows, the card is printed as 0, the item as an empty object and the prices stay at
      // zero.
      MemTable& m = dm.TMemoArticolo();
      m.First();
      uscita.insert("scheda_ricarichi",
                    m.RecordCount() > 0 ? dm.GetSchedaRicarichi(0, 0, m) : 0);
      uscita.insert("articolo", m.RecordCount() > 0 ? Record(m) : QJsonObject());
      // PV1 goes to prezzi[0] and so on up to PV8 in prezzi[7].
      for (int i = 0; i < 8 && m.RecordCount() > 0; ++i)
        prezzi[i] = m.Value(QStringLiteral("PV%1").arg(i + 1)).toDouble();
    }
  } catch (const ErroreDati& e) {
    // A data error in either branch ends here with exit 1; `uscita` may already hold
    // scheda_ricarichi by then.
    motivo = QStringLiteral("Prezzo non calcolato: ") + e.testo();
    return 1;
  }
  QJsonArray elenco;
  for (double p : prezzi) elenco << p;
  uscita.insert("prezzi", elenco);
  return 0;
}

}  // namespace orv::documento
