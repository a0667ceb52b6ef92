/*
 * Loads a JSON work report into memory tables, has a document built from them and writes out its
 * head, rows and totals. The request is checked and loaded first, and a malformed one returns 2;
 * then the codes it names are looked up, and an unknown one returns 1; only then does
 * CreaDocumentoOV_DaEsterni2 run. The structure passed to it holds bare pointers to tables owned
 * by a local vector, so they must stay alive through that call.
 */
#include "apps/tools/documento/DaRapportino.h"

#include <QDate>
#include <QJsonArray>
#include <memory>
#include <vector>

#include "apps/tools/strumento/Json.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/services/DocumentiDaRapportini.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::documento {

using strumento::RecordJson;

namespace {

using Colonna = ColonnaRapportino;

// The position of a name here is the index into `prelievi` in DaRapportino, so both must keep the
// same order; the names are case-sensitive.
const QStringList kGrossisti = {"Halveno", "Dravoni", "MEF", "MAZZI", "COMET"};
const QStringList kChiavi = {"testa",    "articoli", "tecnici", "materiali",
                             "grossisti", "iva",     "da_listini", "opzioni"};

// A value of the request as the column takes it; false when it cannot be one.
bool Valore(const QJsonValue& v, TipoDato tipo, QVariant& out) {
  // Null fits a column of any type and empties it.
  if (v.isNull()) {
    out = QVariant();
    return true;
  }
  switch (tipo) {
    case TipoDato::Intero:
    case TipoDato::Intero64:
      // The number must equal its own integer reading: 3 and 3.0 pass, 3.5 is refused rather than
      // rounded.
      if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInteger())) return false;
      out = v.toInteger();
      return true;
    case TipoDato::Reale:
      if (!v.isDouble()) return false;
      out = v.toDouble();
      return true;
    case TipoDato::Data: {
      // Only ISO dates that exist pass: "2024-02-30" is refused, and so is a number, which reads
      // as an empty text.
      const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
      if (!v.isString() || !d.isValid()) return false;
      out = d;
      return true;
    }
    default:
      // Text columns take numbers too, written with up to 15 significant digits, so 0.1 becomes
      // "0.1". Booleans, arrays and objects are refused.
      if (v.isDouble()) out = QString::number(v.toDouble(), 'g', 15);
      else if (v.isString()) out = v.toString();
      else return false;
      return true;
  }
}

// A memory table of those columns holding the request's rows; the reason when it cannot.
std::unique_ptr<MemTable> Tabella(const QString& nome, const QJsonArray& righe,
                                  const QList<Colonna>& colonne, QString& motivo) {
  std::unique_ptr<MemTable> t = TabellaRapportino(colonne, &motivo);
  if (!t) return nullptr;
  for (const QJsonValue& r : righe) {
    if (!r.isObject()) {
      motivo = "\"" + nome + "\": ogni riga è un oggetto.";
      return nullptr;
    }
    const QJsonObject o = r.toObject();
    // An unknown field stops the load, so a misspelt name is reported instead of being dropped.
    for (const QString& k : o.keys())
      if (!t->HasField(k)) {
        motivo = "\"" + nome + "\": campo sconosciuto " + k;
        return nullptr;
      }
    t->Append();
    for (const Colonna& c : colonne) {
      const QString campo = QLatin1String(c.nome);
      // A column the row leaves out is not set at all, unlike a null, which sets an empty value.
      if (!o.contains(campo)) continue;
      QVariant v;
      if (!Valore(o.value(campo), c.tipo, v)) {
        motivo = "\"" + nome + "\": valore non valido per " + campo;
        return nullptr;
      }
      t->SetValue(campo, v);
    }
    if (!t->Post()) {
      motivo = t->UltimoErrore();
      return nullptr;
    }
  }
  return t;
}

bool Esiste(TDM_RK& dm, const QString& sql, const QVariant& valore) {
  QueryDataSet q(dm.Connessione);
  q.SetSQL(sql);
  q.SetParametro("P0", valore);
  return q.Open() && q.RecordCount() > 0;
}

}  // namespace

int DaRapportino(TDM_RK& dm, const QJsonObject& richiesta, QJsonObject& uscita, QString& motivo) {
  for (const QString& k : richiesta.keys())
    if (!kChiavi.contains(k)) {
      motivo = "Chiave sconosciuta: " + k;
      return 2;
    }
  if (!richiesta.value("testa").isObject()) {
    motivo = QStringLiteral("\"testa\" vuole un oggetto.");
    return 2;
  }
  // A key that is missing or null counts as not given, here and in the checks that follow.
  for (const char* k : {"articoli", "tecnici", "materiali"}) {
    const QJsonValue v = richiesta.value(QLatin1String(k));
    if (!v.isUndefined() && !v.isNull() && !v.isArray()) {
      motivo = "\"" + QLatin1String(k) + "\" vuole un elenco.";
      return 2;
    }
  }
  for (const char* k : {"iva", "da_listini", "opzioni"}) {
    const QJsonValue v = richiesta.value(QLatin1String(k));
    if (!v.isUndefined() && !v.isNull() && !v.isString()) {
      motivo = "\"" + QLatin1String(k) + "\" vuole un testo.";
      return 2;
    }
  }
  const QJsonValue grossisti = richiesta.value("grossisti");
  if (!grossisti.isUndefined() && !grossisti.isNull() && !grossisti.isObject()) {
    motivo = QStringLiteral("\"grossisti\" vuole un oggetto.");
    return 2;
  }

  // Owns the tables that `r` points to. When the vector grows only the unique_ptrs move, so
  // pointers already handed out stay valid.
  std::vector<std::unique_ptr<MemTable>> tabelle;
  RapportinoEsterno r;
  // On a null result `motivo` already holds the reason set by Tabella, so callers just return 2.
  const auto costruisci = [&](const QString& nome, const QJsonArray& righe,
                              const QList<Colonna>& colonne) -> MemTable* {
    auto t = Tabella(nome, righe, colonne, motivo);
    if (!t) return nullptr;
    tabelle.push_back(std::move(t));
    return tabelle.back().get();
  };
  // The single head object goes in as an array of one, so it gets the same field and type checks
  // as the lists.
  if (!(r.TMem = costruisci("testa", {richiesta.value("testa")}, ColonneRapportino::Testa))) return 2;
  // Ties each request key to the pointer it fills and to its columns; a new list also needs its
  // key in kChiavi and in the array check above.
  const std::pair<const char*, std::pair<DataSet**, const QList<Colonna>*>> elenchi[] = {
      {"articoli", {&r.TArt, &ColonneRapportino::Articoli}},
      {"tecnici", {&r.TTecnici, &ColonneRapportino::Tecnici}},
      {"materiali", {&r.TArtManu, &ColonneRapportino::Materiali}}};
  for (const auto& [chiave, dove] : elenchi) {
    const QJsonValue v = richiesta.value(QLatin1String(chiave));
    // A list not given leaves its pointer in `r` untouched, while an empty array gives a table
    // without rows.
    if (!v.isArray()) continue;
    if (!(*dove.first = costruisci(QLatin1String(chiave), v.toArray(), *dove.second))) return 2;
  }
  PrelieviGrossista* prelievi[] = {&r.Halveno, &r.Dravoni, &r.MEF, &r.MAZZI, &r.COMET};
  const QJsonObject perNome = grossisti.toObject();
  for (const QString& nome : perNome.keys()) {
    const int i = kGrossisti.indexOf(nome);
    const QJsonObject g = perNome.value(nome).toObject();
    if (i < 0 || !perNome.value(nome).isObject()) {
      motivo = "Grossista sconosciuto: " + nome;
      return 2;
    }
    for (const QString& k : g.keys())
      if (k != QLatin1String("righe") && k != QLatin1String("stringhe")) {
        motivo = "\"" + nome + "\": chiave sconosciuta " + k;
        return 2;
      }
    if (!g.value("righe").isArray() && !g.value("righe").isUndefined()) {
      motivo = "\"" + nome + "\": \"righe\" vuole un elenco.";
      return 2;
    }
    // Without "righe" a named wholesaler still gets a table, with columns but no rows; one that is
    // not named keeps its pointer as it was.
    if (!(prelievi[i]->tabella = costruisci(nome, g.value("righe").toArray(), ColonneRapportino::Grossista)))
      return 2;
    for (const QJsonValue& s : g.value("stringhe").toArray())
      prelievi[i]->stringhe << (s.isDouble() ? QString::number(s.toDouble(), 'g', 15)
                                             : s.toString());
  }
  r.iva = richiesta.value("iva").toString();
  r.da_listini = richiesta.value("da_listini").toString();
  r._TIPO_DESCRIZIONE_MANO = richiesta.value("opzioni").toString();

  // What the report names must exist: a document is never built on a guess.
  const QString tipo = r.TMem->Value("TIPODOCDEST").toString();
  if (!tipo.isEmpty() && !Esiste(dm, QStringLiteral("select 1 from TIPODOCEM where CODICE=:P0"), tipo)) {
    motivo = "Tipo di documento sconosciuto: " + tipo;
    return 1;
  }
  const QString causale = r.TMem->Value("CAUSDOCDEST").toString();
  if (!causale.isEmpty() &&
      !Esiste(dm, QStringLiteral("select 1 from CAUSDOCEM where CODICE=:P0"), causale)) {
    motivo = "Causale sconosciuta: " + causale;
    return 1;
  }
  const qint64 cliente = r.TMem->Value("ID_CLIENTE").toLongLong();
  // An ID_CLIENTE that is missing, null or 0 means no customer is named, and the lookup is
  // skipped.
  if (cliente != 0 &&
      !Esiste(dm, QStringLiteral("select 1 from SOGGETTI where PROGRESSIVO=:P0"), cliente)) {
    motivo = QStringLiteral("Soggetto sconosciuto: %1").arg(cliente);
    return 1;
  }

  // A pointer, since a reference could not be declared here and bound inside the try.
  IFinestraDocumento* finestra = nullptr;
  try {
    finestra = &CreaDocumentoOV_DaEsterni2(dm, r);
  } catch (const ErroreDati& e) {
    motivo = e.testo();
    return 1;
  }
  MemTable& testa = *finestra->DBDoc().TMemTesta();
  MemTable& righe = *finestra->DBDoc().TMemDett();
  // Kept for the totals below, so "totali" repeats exactly the values shown in "testa".
  const QJsonObject campiTesta = RecordJson(testa);
  uscita.insert("testa", campiTesta);
  QJsonArray elenco;
  // First and Next tell whether there is a row to read, so a document without rows gives an empty
  // array.
  for (bool ok = righe.First(); ok; ok = righe.Next()) elenco << RecordJson(righe);
  uscita.insert("righe", elenco);
  QJsonObject totali;
  for (const char* c : {"TOTIMPONIBILE", "TOTIVA", "TOTALEIVATO", "TOTALEALORDORITENUTA",
                        "TOTALEANETTORITENUTA", "TOTPROVVIGIONE", "_TOTCOSTI", "_TOTRICAVI",
                        "_MARGINE_PERC"})
    totali.insert(QLatin1String(c), campiTesta.value(QLatin1String(c)));
  // Builds the numbered names CODIVA1 to TOTALE4, five for each of four VAT groups. A field the
  // head does not have is left out, because inserting an undefined value adds no key.
  for (int n = 1; n <= 4; ++n)
    for (const char* c : {"CODIVA", "ALIVA", "IMPO", "IVA", "TOTALE"}) {
      const QString campo = QLatin1String(c) + QString::number(n);
      totali.insert(campo, campiTesta.value(campo));
    }
  uscita.insert("totali", totali);
  return 0;
}

}  // namespace orv::documento
