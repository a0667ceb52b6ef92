/*
 * Gathers small services: check digits, reading contacts from XML, the sector cache and the
 * opening of item and subject cards. The XML reader and the check digit are free functions, and
 * the class only forwards to them. The sectors live in one table owned by the class and shared by
 * reference, so its cursor is shared too. Cards are opened through ISchedeAnagrafiche, under a
 * name built here from the id or the time of day.
 */
#include "jobs/ServiziVari.h"

#include <QHash>
#include <QTime>
#include <QXmlStreamReader>

#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "jobs/QueryDati.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// A column of the contacts table and the longest text, in characters, that it takes.
struct ColonnaContatti {
  const char* nome;
  int lunghezza;
};

// In the order the table is made.
constexpr ColonnaContatti kColonneContatti[] = {
    {"TITLE", 100},     {"TIPOINDIRIZZO", 100}, {"ID", 250},        {"NOTES", 500},
    {"FULLNAME", 250},  {"COMPANY", 250},       {"JOBTITLE", 250},  {"EMAIL1", 100},
    {"EMAIL2", 100},    {"EMAILPEC", 100},      {"TEL1", 100},      {"TEL2", 100},
    {"FAX", 100},       {"CELL", 100},          {"INDIRIZZO", 250}, {"CAP", 10},
    {"CITTA", 250},     {"PROV", 10},           {"NAZIONE", 100},   {"ZONA", 100},
    {"CATMERC", 100},   {"NICKNAME", 250},      {"PIVA", 50},       {"CFISC", 50},
    {"BANCA", 50},      {"CODGEST", 50},        {"ETI1", 50},       {"ETI2", 50},
    {"ETI3", 50},       {"ETI4", 50},           {"LASTNAME", 50},   {"MIDDLENAME", 50},
    {"FIRSTNAME", 50},  {"SITO", 250},          {"LAST_UPD", 250},
};

// The XML element names to copy, which are also the column names. An unknown kind gives an empty
// list: its rows are still added, with no column filled.
QStringList ColonneCopiate(const QString& quale) {
  if (quale == QLatin1String("SOGGETTI"))
    return {"ID",    "TIPOINDIRIZZO", "NOTES", "COMPANY",   "EMAIL1", "EMAILPEC", "TEL1",
            "TEL2",  "CELL",          "FAX",   "INDIRIZZO", "CAP",    "CITTA",    "PROV",
            "NAZIONE", "ZONA",        "CATMERC", "PIVA",    "CFISC",  "BANCA",    "CODGEST"};
  if (quale == QLatin1String("CONTATTI")) {
    QStringList tutte;
    for (const auto& c : kColonneContatti) tutte << QString::fromLatin1(c.nome);
    return tutte;
  }
  // A group has a SUMMARY too, but no column to keep it in.
  if (quale == QLatin1String("GRUPPI")) return {"ID"};
  return {};
}

// 0 for a name that is not a column, so only an empty text would pass the length test.
int LunghezzaContatti(const QString& nome) {
  for (const auto& c : kColonneContatti)
    if (nome == QLatin1String(c.nome)) return c.lunghezza;
  return 0;
}

// The children of one RIGA (its element is current), by name; the first of each name counts.
QHash<QString, QString> LeggiRiga(QXmlStreamReader& r) {
  QHash<QString, QString> valori;
  while (r.readNextStartElement()) {
    const QString nome = r.name().toString();
    // Leaves the reader on the end of this child, which the loop needs to find the next one. Text
    // inside nested elements is left out.
    const QString testo = r.readElementText(QXmlStreamReader::SkipChildElements);
    if (!valori.contains(nome)) valori.insert(nome, testo);
  }
  return valori;
}

}  // namespace

bool EAN13Valido(QString& s, QString& c, const QString& operazione) {
  // "123" becomes "800000000123". This also guarantees the 12 characters read by the loop;
  // characters after the twelfth are ignored.
  if (s.size() < 12) s = QStringLiteral("8") + s.rightJustified(11, '0');
  int dispari = 0, pari = 0;
  for (int i = 0; i < 12; ++i) {
    const QChar ch = s.at(i);
    // Tested against ASCII, since digitValue would also accept the digits of other scripts.
    if (ch < '0' || ch > '9') return false;
    (i % 2 == 0 ? dispari : pari) += ch.digitValue();
  }
  // Positions are counted from 0, so the second, fourth and later even places weigh 3. For
  // "800000000123" the sums are 10 and 4: 10 + 12 = 22, the remainder is 2 and the digit 8.
  const int t = (dispari + 3 * pari) % 10;
  // A remainder of 0 must give 0, as 10 - 0 would not be a single digit.
  const int cifra = t == 0 ? 0 : 10 - t;
  if (operazione.compare(QLatin1String("crea"), Qt::CaseInsensitive) == 0) {
    c = QString::number(cifra);
    return true;
  }
  bool ok = false;
  // Compared as a number, so blanks around the digit do not matter.
  const int data = c.trimmed().toInt(&ok);
  return ok && data == cifra;
}

std::unique_ptr<MemTable> FromXMLContattiToMemTable(const QString& quale, const QString& xml) {
  auto tabella = std::make_unique<MemTable>();
  for (const auto& c : kColonneContatti)
    tabella->AggiungiCampo(QString::fromLatin1(c.nome), TipoDato::Testo, c.lunghezza);
  tabella->Open();
  const QStringList colonne = ColonneCopiate(quale);
  QXmlStreamReader r(xml);
  // The first RIGHE below the root, wherever it is.
  bool trovato = false;
  int profondita = 0;
  // Stops with the reader on the RIGHE element itself, so that the row loop below walks its direct
  // children.
  while (!trovato && !r.atEnd()) {
    const auto t = r.readNext();
    if (t == QXmlStreamReader::StartElement) {
      ++profondita;
      // Depth 1 is the root, which does not count even when it is called RIGHE itself.
      if (profondita > 1 && r.name() == QLatin1String("RIGHE")) trovato = true;
    } else if (t == QXmlStreamReader::EndElement) {
      --profondita;
    }
  }
  // No RIGHE, or an error before it: the caller still gets an open table, with no rows.
  if (!trovato) return tabella;
  while (r.readNextStartElement()) {
    if (r.name() != QLatin1String("RIGA")) {
      // Skips the whole element, so a RIGA nested inside another element is not taken as a row.
      r.skipCurrentElement();
      continue;
    }
    const QHash<QString, QString> valori = LeggiRiga(r);
    // LeggiRiga also stops at a parse error and returns what it had, so the check must come before
    // the row is appended.
    if (r.hasError()) break;  // a RIGA cut by the error is not kept
    if (!tabella->Append()) break;
    for (const QString& colonna : colonne) {
      const auto v = valori.constFind(colonna);
      // A value longer than its column cannot be stored: the column stays empty.
      if (v != valori.constEnd() && v->size() <= LunghezzaContatti(colonna))
        tabella->SetValue(colonna, *v);
    }
    if (!tabella->Post()) break;
  }
  return tabella;
}

ServiziVari::ServiziVari(TDM_RK& dm) : dm_(dm), settori_(std::make_unique<MemTable>()) {
  settori_->setObjectName(QStringLiteral("TMemSettori"));
}

ServiziVari::~ServiziVari() = default;

// The orv:: prefix is essential here and in the next method: without it each would call itself
// without end.
bool ServiziVari::EAN13Valido(QString& s, QString& c, const QString& operazione) {
  return orv::EAN13Valido(s, c, operazione);
}

std::unique_ptr<MemTable> ServiziVari::FromXMLContattiToMemTable(const QString& quale,
                                                                 const QString& xml) {
  return orv::FromXMLContattiToMemTable(quale, xml);
}

bool ServiziVari::CaricaSettori() {
  MemTable& m = *settori_;
  // An open but empty table is read again at the next call, so an empty result is not cached.
  if (m.Active() && !m.IsEmpty()) return true;  // read once while the program runs
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select * from SETTORI_OGGETTI order by SETTORE, ORDINE"));
  if (!q.Open()) return false;
  if (!m.Active()) {
    // Clears the fields a failed earlier attempt may have left before the structure is copied. A
    // table already open keeps its structure and goes straight to the copy of the rows.
    m.PulisciCampi();
    if (!m.CopiaStruttura(q) || !m.Open()) return false;
  }
  CopiaDataSet(m, q, QStringLiteral("NOGAUGE"), false);
  // Only a fresh load puts the cursor on the first row; the early return above leaves it where the
  // last user did.
  m.First();
  return true;
}

void ServiziVari::VisualizzaSchedaArticolo(qint64 progressivo_art, qint64 clona_articolo,
                                           bool apri_connessioni) {
  Q_UNUSED(apri_connessioni);  // never had an effect
  // Seconds since midnight: 01:02:03 gives 3723. They go into the names of clones and new items,
  // while an existing item's name depends on its id alone.
  const int secondi = QTime::currentTime().msecsSinceStartOfDay() / 1000;
  QString nome;
  // A clone request wins over the other cases, whatever the item's id.
  if (clona_articolo > 0)
    nome = QStringLiteral("Articolo_clone%1_%2").arg(progressivo_art).arg(secondi);
  else if (progressivo_art != 0)
    nome = QStringLiteral("Visualizza_Articolo_%1").arg(progressivo_art);
  else
    nome = QStringLiteral("Nuovo_Articolo_%1").arg(secondi);
  dm_.servizio<ISchedeAnagrafiche>().SchedaArticolo(nome, progressivo_art, clona_articolo);
}

void ServiziVari::ApriSchedaCliente(qint64 cli) {
  QString tiposogg;
  try {
    QueryDati q(dm_.Connessione, "select TIPOSOGG from SOGGETTI where PROGRESSIVO = ?", {cli});
    if (q.next()) tiposogg = q.value(0).toString().trimmed();
  } catch (const ErroreDati&) {
    return;
  }
  // An unknown subject or a blank type opens nothing, like the failed read above.
  if (tiposogg.isEmpty()) return;
  static const QHash<QString, QString> tipi = {{"C", "CLIENTE"},
                                               {"F", "FORNITORE"},
                                               {"R", "CORRIERE"},
                                               {"A", "AGENTE"},
                                               {"L", "LIQUIDATORE"}};
  // A type code outside the table still opens the card, with an empty kind.
  dm_.servizio<ISchedeAnagrafiche>().SchedaSoggetto(
      QStringLiteral("Visualizza_Soggetto_%1").arg(cli), cli, tipi.value(tiposogg));
}

void ServiziVari::ApriSchedaImpianto(qint64 imp) {
  // The card would be "Visualizza_Impianto_" + imp; none was ever opened from here.
  Q_UNUSED(imp);
}

}  // namespace orv
