// The reader of the accounting bridge's dataset XML on 50,000 rows of 10 fields, a third of
// them CDATA, beside the floor of the same work: one bare QXmlStreamReader pass over the text
// (CDATA decoded) and prepared inserts of the raw values into the same memory table. Target:
// the reader takes at most 1.5 times the floor.
#include "core/bindings/XMLToDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>

#include "bench/Misura.h"
#include "platform/dataset/MemTable.h"

namespace {

// Generates one dataset XML text in memory and has it read into the same memory table by two
// readers in turn: pavimento, which takes the values as raw text, and XMLToDataSet, which is the
// one under test. The field table kCampi drives the generator as well as the floor's columns. Each
// reader's shortest of three rounds goes into the ratio that decides the exit code. Both must set
// up the table again by themselves, since each finds the other's fields and rows in it.
const int kRighe = orv::bench::Dimensione(50000, 500);

// cdata chooses how a value travels: as Base64 text inside the element, or as a plain attribute.
struct Campo {
  const char* nome;
  const char* tipo;
  bool cdata;
};

// The position is the contract: valore picks its case by this index, and pavimento binds by it to
// the columns in the same order. A field added here needs a case there, a placeholder in the
// insert, and the tens in the loops changed.
constexpr Campo kCampi[10] = {{"ID", "integer", false},  {"CODICE", "string", false},
                              {"DESCR", "string", true}, {"PREZZO", "float", false},
                              {"DATA", "date", false},   {"QTA", "float", false},
                              {"NOTE", "memo", true},    {"SIGLA", "string", false},
                              {"UM", "string", true},    {"CREATO", "datetime", false}};

// The value of one cell, computed from its row alone, so that each run produces the same text.
QString valore(int riga, int campo) {
  switch (campo) {
    case 0:
      return QString::number(riga);
    case 1:
      return QStringLiteral("ART%1").arg(riga, 6, 10, QChar(u'0'));
    case 2:
      return QStringLiteral("Descrizione dell'articolo %1, con virgole e \"virgolette\"").arg(riga);
    case 3:
      // With a decimal comma, while QTA below uses a point: row 1234 gives 234,34 here and 34.5
      // there. The reader meets both forms.
      return QStringLiteral("%1,%2").arg(riga % 1000).arg(riga % 100, 2, 10, QChar(u'0'));
    case 4:
      // The day stays within 28, so the date is valid in each month: row 1234 gives 2024-11-03.
      return QStringLiteral("2024-%1-%2")
          .arg(riga % 12 + 1, 2, 10, QChar(u'0'))
          .arg(riga % 28 + 1, 2, 10, QChar(u'0'));
    case 5:
      return QString::number(riga % 50) + QStringLiteral(".5");
    case 6:
      return QStringLiteral("Nota su due righe\nper l'articolo %1").arg(riga);
    case 7:
      return QStringLiteral("ACME");
    case 8:
      return QStringLiteral("PZ");
    default:
      return QStringLiteral("2024-03-15 10:20:30:000");
  }
}

QString xml() {
  QString testo;
  QXmlStreamWriter w(&testo);
  w.writeStartElement("DLL_KQ");
  // The name of this element is the one main passes to XMLToDataSet.
  w.writeStartElement("SQL");
  w.writeStartElement("fielddefs");
  for (const Campo& c : kCampi) {
    w.writeEmptyElement("field");
    w.writeAttribute("name", c.nome);
    w.writeAttribute("datatype", c.tipo);
    w.writeAttribute("fieldsize", "100");
  }
  w.writeEndElement();
  w.writeStartElement("recorddata");
  w.writeAttribute("count", QString::number(kRighe));
  for (int r = 0; r < kRighe; ++r) {
    w.writeStartElement("record");
    for (int c = 0; c < 10; ++c) {
      const QString v = valore(r, c);
      if (kCampi[c].cdata) {
        const QByteArray b = v.toUtf8();
        w.writeStartElement("value");
        w.writeAttribute("name", kCampi[c].nome);
        // The size is that of the UTF-8 bytes before encoding, not of the Base64 text: PZ has size
        // 2 and travels as the four characters UFo=.
        w.writeAttribute("size", QString::number(b.size()));
        w.writeCDATA(QString::fromLatin1(b.toBase64()));
        w.writeEndElement();
      } else {
        w.writeEmptyElement("value");
        w.writeAttribute("name", kCampi[c].nome);
        w.writeAttribute("value", v);
      }
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndElement();
  return testo;
}

// The floor: tokens read, values taken as they are, rows inserted by one prepared statement.
bool pavimento(const QString& testo, orv::MemTable& t) {
  // The table comes back from the previous round with the reader's fields, so it is closed and
  // cleared before the floor's own are declared.
  t.Close();
  t.PulisciCampi();
  // All text, whatever the declared type, so that no conversion enters the floor's time.
  for (const Campo& c : kCampi) t.AggiungiCampo(c.nome, orv::TipoDato::Testo, 100);
  if (!t.Open()) return false;
  QSqlDatabase db = t.Connessione();
  QSqlQuery q(db);
  if (!q.prepare("INSERT INTO DATASET VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) return false;
  // One transaction around all the rows; a commit per row would inflate the floor and flatter the
  // reader.
  db.transaction();
  QXmlStreamReader x(testo);
  int colonna = 0;
  while (!x.atEnd()) {
    if (x.readNext() != QXmlStreamReader::StartElement) continue;
    if (x.name() == u"record") {
      // Columns are counted afresh for each record; the names in the value elements are not looked
      // at.
      colonna = 0;
    } else if (x.name() == u"value") {
      const QXmlStreamAttributes a = x.attributes();
      // An attribute means a plain value. Otherwise the element's text is read up to its end tag,
      // and Base64 and UTF-8 are undone.
      if (a.hasAttribute(QLatin1String("value")))
        q.bindValue(colonna, a.value(QLatin1String("value")).toString());
      else
        q.bindValue(colonna,
                    QString::fromUtf8(QByteArray::fromBase64(x.readElementText().toLatin1())));
      // The tenth value completes the row. The next record binds all ten again, so nothing is
      // carried over from this one.
      if (++colonna == 10 && !q.exec()) return false;
    }
  }
  // The loop also ends on malformed XML, so the parser's error state has to be checked besides the
  // commit.
  return db.commit() && !x.hasError();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString testo = xml();
  std::printf("XML: %d righe x 10 campi, %.1f MB\n", kRighe, testo.size() * 2 / 1048576.0);
  orv::MemTable t;
  QElapsedTimer timer;
  double base = 1e9, lettore = 1e9;
  // Best of three of each, alternated, so that a busy machine weighs on both alike.
  for (int giro = 0; giro < 3; ++giro) {
    timer.start();
    if (!pavimento(testo, t)) return 2;
    base = std::min(base, timer.nsecsElapsed() / 1e9);
    timer.start();
    try {
      orv::XMLToDataSet(testo, QStringLiteral("SQL"), true, t);
    } catch (const orv::ErroreXMLToDataSet& e) {
      std::fprintf(stderr, "%s\n", e.testo().toUtf8().constData());
      return 2;
    }
    lettore = std::min(lettore, timer.nsecsElapsed() / 1e9);
    // Checked after the clock has been read, so that counting does not weigh on the reader.
    if (t.RecordCount() != kRighe) return 2;
  }
  // 0.30 s over a floor of 0.20 s gives 1.50, which still passes.
  const double rapporto = lettore / base;
  std::printf("QXmlStreamReader + insert preparati: %.3f s\n", base);
  std::printf("XMLToDataSet:                        %.3f s (%.0f righe/s)\n", lettore,
              kRighe / lettore);
  std::printf("rapporto %.2f (obiettivo <= 1.50): %s\n", rapporto,
              rapporto <= 1.5 ? "OK" : "OLTRE");
  return orv::bench::Piccolo() || rapporto <= 1.5 ? 0 : 1;
}
