/*
 * Turns dataset records into XML text and back: a root named by the caller, RIGHE below it, a RIGA
 * per record and an element per field. Writing formats each value by its field type in
 * TestoCampoXML; reading first parses the whole text into maps, then converts each text by the
 * type of the target field in ValoreDaTesto. These two functions must agree on every format, or a
 * value will not survive the round trip. The class methods just forward to the free functions.
 */
#include "masterdata/services/XMLRecord.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "core/datamodule/TDM_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSet.h"

namespace orv {
namespace {

// Without group separators 1234.5 is written 1234,5 and not 1.234,5. The locale is built once, at
// first use.
const QLocale& LocaleSenzaMigliaia() {
  static const QLocale l = [] {
    QLocale c = localeItaliano();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    return c;
  }();
  return l;
}

// XML 1.0 admits tab, line feed, carriage return, and the ranges below; a surrogate only as
// part of a pair.
bool TestoAmmesso(const QString& t) {
  for (qsizetype i = 0; i < t.size(); ++i) {
    const char16_t c = t.at(i).unicode();
    if (c == 0x9 || c == 0xA || c == 0xD) continue;
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) return false;
    if (QChar::isHighSurrogate(c)) {
      // A high half needs a low half right after it: D83D DE00 passes, D83D at the end of the text
      // does not. The pair is then skipped as one character.
      if (i + 1 >= t.size() || !QChar::isLowSurrogate(t.at(i + 1).unicode())) return false;
      ++i;
    } else if (QChar::isLowSurrogate(c)) {
      return false;
    }
  }
  return true;
}

// The cursor's record and the bound grids, as they were, however the writing ends.
class Posizione {
 public:
  explicit Posizione(DataSet& T) : T_(T) { T_.DisableControls(); }
  ~Posizione() {
    // The cursor goes back before the controls are enabled, so the bound grids do not show the
    // walk through the records.
    if (segno_ != DataSet::BookmarkNullo) T_.GotoBookmark(segno_);
    T_.EnableControls();
  }
  void Ricorda() { segno_ = T_.GetBookmark(); }

 private:
  DataSet& T_;
  DataSet::Bookmark segno_ = DataSet::BookmarkNullo;
};

// A negative index means there is no selection field, and then every record counts as selected.
// The mark is a capital S, with blanks around it ignored.
bool TestoSelezionato(const DataSet& T, int selezionato) {
  return selezionato < 0 || T.Value(selezionato).toString().trimmed() == QLatin1String("S");
}

// Text kinds come back untouched, blanks included; the others are trimmed, and an empty text gives
// null. A null text field is written as an empty element, so it returns as empty text.
QVariant ValoreDaTesto(const QString& testo, const CampoDataSet& campo) {
  switch (campo.Tipo) {
    case TipoDato::Testo:
    case TipoDato::Memo:
    case TipoDato::Altro:
      return testo;
    default:
      break;
  }
  const QString t = testo.trimmed();
  if (t.isEmpty()) return {};
  switch (campo.Tipo) {
    case TipoDato::Intero:
    case TipoDato::Intero64: {
      bool ok = false;
      const qint64 n = t.toLongLong(&ok);
      if (ok) return n;
      // A whole number written with decimals is accepted: 12,0 gives 12, while 12,5 gives null
      // instead of being rounded.
      const auto d = leggiNumero(t);
      if (d && *d == static_cast<double>(static_cast<qint64>(*d))) return static_cast<qint64>(*d);
      return {};
    }
    case TipoDato::Decimale:
    case TipoDato::Reale: {
      const auto d = leggiNumero(t);
      return d ? QVariant(*d) : QVariant();
    }
    case TipoDato::Data: {
      // Ten characters hold the date, so a time after it is dropped: 2024-12-31T10:00:00 gives
      // 2024-12-31.
      if (const auto d = leggiData(t.left(10))) return *d;
      const QDate iso = QDate::fromString(t.left(10), Qt::ISODate);
      return iso.isValid() ? QVariant(iso) : QVariant();
    }
    case TipoDato::DataOra: {
      const QDateTime dt = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
      if (dt.isValid()) return dt;
      // A date without a readable time is taken as midnight.
      if (const auto d = leggiData(t.left(10))) return QDateTime(*d, QTime(0, 0));
      const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
      return iso.isValid() ? QVariant(iso) : QVariant();
    }
    case TipoDato::Ora: {
      const QTime o = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
      return o.isValid() ? QVariant(o) : QVariant();
    }
    case TipoDato::Booleano: {
      const QString u = t.toUpper();
      if (u == QLatin1String("TRUE") || u == QLatin1String("S") || u == QLatin1String("1"))
        return true;
      if (u == QLatin1String("FALSE") || u == QLatin1String("N") || u == QLatin1String("0"))
        return false;
      return {};
    }
    case TipoDato::Blob:
      return QByteArray::fromBase64(t.toLatin1());
    default:
      return testo;
  }
}

using RigaLetta = QHash<QString, QString>;  // by field name in capitals

// The records of the text; false when it does not parse or has no RIGHE under its root.
bool LeggiRighe(const QString& xml, QVector<RigaLetta>& righe) {
  QXmlStreamReader r(xml);
  if (!r.readNextStartElement()) return false;  // the root: its name plays no part
  bool trovate = false;
  // readNextStartElement returns false at the end of the enclosing element, which keeps each loop
  // on its own level. Every element entered must therefore be skipped or read to its end.
  while (r.readNextStartElement()) {
    if (r.name() != QLatin1String("RIGHE")) {
      r.skipCurrentElement();
      continue;
    }
    trovate = true;
    while (r.readNextStartElement()) {
      if (r.name() != QLatin1String("RIGA")) {
        r.skipCurrentElement();
        continue;
      }
      RigaLetta riga;
      while (r.readNextStartElement()) {
        const QString nome = r.name().toString().toUpper();
        // Text inside nested elements is joined in instead of raising an error; a field name
        // repeated in a record keeps its last value.
        riga.insert(nome, r.readElementText(QXmlStreamReader::IncludeChildElements));
      }
      righe << riga;
    }
    // The first RIGHE is the one that counts; later ones are parsed but not collected.
    break;
  }
  // The whole text must parse, also what follows RIGHE.
  while (!r.atEnd()) r.readNext();
  return trovate && !r.hasError();
}

}  // namespace

// A null is a success with empty text. On false `testo` still holds the refused text, so the
// caller has to clear it before writing.
bool TestoCampoXML(const DataSet& T, int campo, QString& testo) {
  const QVariant v = T.Value(campo);
  testo.clear();
  if (v.isNull() || !v.isValid()) return true;
  switch (T.Field(campo).Tipo) {
    case TipoDato::Intero:
    case TipoDato::Intero64:
      testo = QString::number(v.toLongLong());
      break;
    case TipoDato::Decimale:
    case TipoDato::Reale:
      // Uses the fewest digits that read back as the same double, so 0.1 becomes 0,1.
      testo = LocaleSenzaMigliaia().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
      break;
    case TipoDato::Data:
      testo = formatoData(v.toDate());
      break;
    case TipoDato::DataOra:
      testo = formatoDataOra(v.toDateTime());
      break;
    case TipoDato::Ora:
      testo = v.toTime().toString(QStringLiteral("hh:mm:ss"));
      break;
    case TipoDato::Booleano:
      testo = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
      break;
    case TipoDato::Blob:
      testo = QString::fromLatin1(v.toByteArray().toBase64());
      break;
    default:
      testo = v.toString();
      break;
  }
  return TestoAmmesso(testo);
}

// Kind 1 writes the current record, 2 all records, 3 the selected ones; any other kind gives an
// empty RIGHE. An empty result means nothing was exported.
QString FromTabellaToXML(DataSet& T, const QString& cosa_draggo, int tipo,
                         Interazione& interazione) {
  // 1.
  if (!T.Active() || T.IsEmpty()) return {};
  // The kind names the root element: it must be a name XML admits.
  if (cosa_draggo.isEmpty() || !TestoAmmesso(cosa_draggo)) return {};
  QByteArray uscita;
  QXmlStreamWriter w(&uscita);
  w.setAutoFormatting(true);
  // 3, 7: the grids resumed in every case.
  Posizione posizione(T);
  // 2.
  w.writeStartDocument();
  w.writeStartElement(cosa_draggo);
  w.writeStartElement(QStringLiteral("RIGHE"));
  const int campi = T.FieldCount();
  QString testo;
  // With `avvisa` a value XML does not admit is reported and written as an empty element; without
  // it the first such value stops the export.
  auto scriviRiga = [&](bool avvisa) {
    w.writeStartElement(QStringLiteral("RIGA"));
    for (int i = 0; i < campi; ++i) {
      const QString& nome = T.Field(i).Nome;
      if (!TestoCampoXML(T, i, testo)) {
        if (!avvisa) return false;
        interazione.Messaggio(QStringLiteral("ATTENZIONE!!!\rE' stato inserito un valore non "
                                             "ammesso nel campo \r") +
                                  nome + QStringLiteral("\r") + QStringLiteral("valore: ") +
                                  T.Value(i).toString(),
                              TMErrore, QStringLiteral("Ok"));
        testo.clear();
      }
      if (testo.isEmpty())
        w.writeEmptyElement(nome);
      else
        w.writeTextElement(nome, testo);
    }
    w.writeEndElement();
    return true;
  };
  if (tipo == 1) {
    scriviRiga(true);
  } else if (tipo == 2 || tipo == 3) {
    // 5.
    posizione.Ricorda();
    const int selezionato = tipo == 3 ? T.FindField(QStringLiteral("SELEZIONATO")) : -1;
    for (bool r = T.First(); r; r = T.Next()) {
      if (tipo == 3 && !TestoSelezionato(T, selezionato)) continue;
      // One bad value discards the whole text; leaving here still runs the destructor of
      // `posizione`, which restores the cursor.
      if (!scriviRiga(false)) return {};
    }
  }
  // 6.
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  if (w.hasError()) return {};
  return QString::fromUtf8(uscita);
}

void FromXMLToTabella(DataSet& T, const QString& xmlstring) {
  // 1-2: read whole before the target is touched.
  QVector<RigaLetta> righe;
  // A text that does not parse or holds no records leaves the target as it was, still open if it
  // was open.
  if (!LeggiRighe(xmlstring, righe) || righe.isEmpty()) return;
  // 3.
  T.Close();
  if (!T.Open()) return;
  const int campi = T.FieldCount();
  QVector<QString> nomi(campi);
  // Capitals match the keys made by LeggiRighe, so the case of the names in the XML does not
  // matter.
  for (int i = 0; i < campi; ++i) nomi[i] = T.Field(i).Nome.toUpper();
  for (const RigaLetta& riga : righe) {
    if (!T.Append()) return;
    for (int i = 0; i < campi; ++i) {
      if (T.Field(i).Calcolato) continue;
      const auto it = riga.constFind(nomi[i]);
      // A field the record does not name keeps the value Append gave it.
      if (it == riga.constEnd()) continue;
      // A value the field refuses becomes null, and the rest of the record is still read.
      if (!T.SetValue(i, ValoreDaTesto(*it, T.Field(i)))) T.SetValue(i, QVariant());
    }
    // 4: a refused record ends the reading, those before it stay.
    if (!T.Post()) {
      // Drops the unposted record, so the dataset is not left in the middle of an insertion.
      T.Cancel();
      return;
    }
  }
}

QString XMLRecord::FromTabellaToXML(DataSet& T, const QString& cosa_draggo, int tipo) {
  // The orv:: is needed: inside the class the plain name finds the method itself, which hides the
  // free function.
  return orv::FromTabellaToXML(T, cosa_draggo, tipo, dm_.interazione());
}

void XMLRecord::FromXMLToTabella(DataSet& T, const QString& xmlstring) {
  orv::FromXMLToTabella(T, xmlstring);
}

}  // namespace orv
