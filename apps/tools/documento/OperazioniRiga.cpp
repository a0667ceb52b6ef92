/*
 * Checks and runs one row operation on a document's row table. The work is split in two:
 * ControllaRiga judges the shape of the request and the type of its values and changes nothing,
 * EseguiRiga then does the work and relies on that check having passed. Both pass the same list of
 * special keys to the field helpers, so what one skips as not a field the other does not write. An
 * Esito with codice 0 means success.
 */
#include "apps/tools/documento/OperazioniRiga.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/dataset/MemTable.h"

namespace orv::documento {

using strumento::Esito;
using strumento::Rifiuto;
constexpr auto ArgomentoErrato = strumento::Errato;

namespace {

// True while a row is open and not yet posted, whether new or existing.
bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

}  // namespace

const QStringList& ChiaviSpecialiRiga() {
  static const QStringList speciali = {"modifica", "inserisci_articolo", "qta", "manuale"};
  return speciali;
}

// JSON has one number type, so whole values are brought back to integers: 3.0 becomes the integer
// 3, 2.5 stays a double. Null and a missing value give an empty QVariant.
QVariant DaJson(const QJsonValue& v) {
  if (v.isNull() || v.isUndefined()) return {};
  if (v.isDouble()) {
    const double d = v.toDouble();
    if (d == static_cast<double>(static_cast<qint64>(d))) return static_cast<qint64>(d);
    return d;
  }
  return v.toVariant();
}

// The fields of `oggetto` that the table may take, each with a value of its type (an empty
// text counts as none); `speciali` are keys that are not fields.
Esito ControllaCampi(const DataSet& t, const QJsonObject& oggetto, const QStringList& speciali) {
  for (auto it = oggetto.begin(); it != oggetto.end(); ++it) {
    const QString& k = it.key();
    if (speciali.contains(k)) continue;
    const int i = t.FindField(k);
    // A calculated field is refused like an unknown one: its value is not the request's to set.
    if (i < 0 || t.Field(i).Calcolato) return ArgomentoErrato("Campo sconosciuto: " + k);
    const QJsonValue v = it.value();
    const bool vuoto = v.isString() && v.toString().trimmed().isEmpty();
    // QJsonDocument prints only arrays and objects, so a value that is not text is wrapped in an
    // array for the message and the brackets cut off again: true is printed as [true], then as
    // true.
    if (v.isArray() || v.isObject() || (!vuoto && !DataSet::Convertibile(DaJson(v), t.Field(i).Tipo)))
      return ArgomentoErrato(
          QStringLiteral("Valore non valido per il campo %1: %2")
              .arg(k, v.isString() ? v.toString()
                                   : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(
                                                           QJsonDocument::Compact))
                                         .mid(1)
                                         .chopped(1)));
  }
  return {};
}

// Nothing is checked here: the names must have passed ControllaCampi and the table must already be
// in edit or insertion.
void ImpostaCampi(DataSet& t, const QJsonObject& oggetto, const QStringList& speciali) {
  for (auto it = oggetto.begin(); it != oggetto.end(); ++it)
    if (!speciali.contains(it.key())) t.SetValue(it.key(), DaJson(it.value()));
}

Esito ControllaRiga(const DataSet& righe, const QJsonValue& r) {
  if (!r.isObject()) return ArgomentoErrato(QStringLiteral("Ogni riga è un oggetto."));
  const QJsonObject o = r.toObject();
  if (Esito e = ControllaCampi(righe, o, ChiaviSpecialiRiga()); e.codice) return e;
  if (o.contains("manuale") &&
      (!o.value("manuale").isArray() || o.value("manuale").toArray().size() != 19))
    return ArgomentoErrato(QStringLiteral("\"manuale\" vuole 19 valori."));
  if (o.contains("inserisci_articolo") && !o.value("inserisci_articolo").isDouble())
    return ArgomentoErrato(QStringLiteral("\"inserisci_articolo\" vuole l'id di un articolo."));
  return {};
}

// The first key found decides, in this order: "manuale", "inserisci_articolo", "modifica"; with
// none of them a row is appended. With "manuale" the other keys of the object are not read.
Esito EseguiRiga(TDM_RK& dm, TDMDocumento_RK& doc, const QJsonObject& riga, int n) {
  MemTable& testa = *doc.TMemTesta();
  MemTable& righe = *doc.TMemDett();
  const QStringList& speciali = ChiaviSpecialiRiga();
  // The document's own error is preferred; the table's is used only when the document has none.
  const auto nonRegistrata = [&] {
    return Rifiuto(QStringLiteral("Riga %1 non registrata: %2")
                       .arg(n)
                       .arg(doc.UltimoErrore().isEmpty() ? righe.UltimoErrore()
                                                         : doc.UltimoErrore()));
  };
  try {
    if (riga.contains("manuale")) {
      QVariantList valori;
      for (const QJsonValue& v : riga.value("manuale").toArray()) valori << DaJson(v);
      doc.InserisciRigaManuale(testa, righe, valori, true);
      return {};
    }
    if (riga.contains("inserisci_articolo")) {
      const qint64 articolo = riga.value("inserisci_articolo").toInteger();
      // The count is kept to tell whether the item came in: with 3 rows before, 3 after and no row
      // open, nothing was inserted and the item is reported as not found. An open row is enough to
      // go on, as it may not be counted yet.
      const int prima = righe.RecordCount();
      dm.InseArticoloPerCodice(articolo, testa, righe, riga.value("qta").toDouble(1), false, true,
                               false, false);
      if (righe.RecordCount() == prima && !InModifica(righe))
        return Rifiuto(QStringLiteral("Articolo %1 non trovato.").arg(articolo));
      doc.ProcessaArticoliFissi();
      // Written after the insertion and before the Post, so a field named in the request replaces
      // the value the item brought.
      ImpostaCampi(righe, riga, speciali);
      if (!righe.Post()) return nonRegistrata();
      return {};
    }
  } catch (const ErroreDati& e) {
    return Rifiuto(QStringLiteral("Riga %1 non registrata: %2").arg(n).arg(e.testo()));
  }
  if (riga.contains("modifica")) {
    // The row is found by its NRIGA, not by its position in the table; Edit must succeed before
    // any field is set.
    const int nriga = riga.value("modifica").toInt();
    if (!righe.Locate("NRIGA", nriga) || !righe.Edit())
      return Rifiuto(QStringLiteral("Riga %1 non trovata.").arg(nriga));
  } else if (!righe.Append()) {
    return Rifiuto(QStringLiteral("Riga %1 non aggiunta.").arg(n));
  }
  // Edited and appended rows end alike: fields first, then the Post that may still refuse them.
  ImpostaCampi(righe, riga, speciali);
  if (!righe.Post()) return nonRegistrata();
  return {};
}

}  // namespace orv::documento
