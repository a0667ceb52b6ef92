/*
 * Writes an executed query as one XML text, column definitions first and rows after. The record
 * layout is taken before the first fetch, and its column positions then drive both the definitions
 * and the values of each row. All rows are fetched into memory before any is written, since their
 * number stands ahead of them. The query is consumed: its cursor is past the last row when the
 * text is returned.
 */
#include "bridges/DLL_KQ/DataSetXml.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <QXmlStreamWriter>

namespace orv::dllkq {
namespace {

// Types not listed fall to "string", which also makes the column report a field size.
const char* nomeTipo(const QSqlField& f) {
  switch (f.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
      return "integer";
    case QMetaType::LongLong:
      return "largeint";
    case QMetaType::Double:
    case QMetaType::Float:
      return "float";
    case QMetaType::QDate:
      return "date";
    case QMetaType::QTime:
      return "time";
    case QMetaType::QDateTime:
      return "datetime";
    case QMetaType::QByteArray:
      return "blob";
    case QMetaType::Bool:
      return "boolean";
    default:
      return "string";
  }
}

// A single tab, line break or "&" sends the whole text to Base64; an empty text passes. Other
// markup characters, such as "<", are left to the stream writer's escaping.
bool inChiaro(const QString& t) {
  for (QChar c : t)
    if (c.unicode() < 32 || c == u'&') return false;
  return true;
}

// The size counts the raw bytes and not the Base64 characters: "A&B" gives size 3 and the content
// "QSZC". The Base64 alphabet has no "]", so the content cannot close the CDATA section early.
void scriviCData(QXmlStreamWriter& w, const QString& nome, const QByteArray& byte) {
  w.writeStartElement(QStringLiteral("value"));
  w.writeAttribute(QStringLiteral("name"), nome);
  w.writeAttribute(QStringLiteral("size"), QString::number(byte.size()));
  w.writeCDATA(QString::fromLatin1(byte.toBase64()));
  w.writeEndElement();
}

}  // namespace

QString DataSetXml(QSqlQuery& q, const QString& elemento, bool solaLettura) {
  const QSqlRecord r = q.record();
  QString xml;
  QXmlStreamWriter w(&xml);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("DLL_KQ"));
  w.writeStartElement(elemento);
  w.writeStartElement(QStringLiteral("fielddefs"));
  w.writeAttribute(QStringLiteral("count"), QString::number(r.count()));
  for (int i = 0; i < r.count(); ++i) {
    const QSqlField f = r.field(i);
    w.writeEmptyElement(QStringLiteral("field"));
    w.writeAttribute(QStringLiteral("name"), f.name());
    w.writeAttribute(QStringLiteral("datatype"), QString::fromLatin1(nomeTipo(f)));
    // Qt reports -1 for an unknown length, hence the floor at 0. A text column of length 30 gives
    // 30 and an integer column 0, while the display width below uses the length for every type.
    w.writeAttribute(QStringLiteral("fieldsize"),
                     QString::number(QString::fromLatin1(nomeTipo(f)) == QLatin1String("string")
                                         ? qMax(0, f.length())
                                         : 0));
    w.writeAttribute(QStringLiteral("required"), f.requiredStatus() == QSqlField::Required
                                                     ? QStringLiteral("true")
                                                     : QStringLiteral("false"));
    w.writeAttribute(QStringLiteral("fieldkind"), QStringLiteral("data"));
    w.writeAttribute(QStringLiteral("displaylabel"), f.name());
    w.writeAttribute(QStringLiteral("editmask"), QString());
    w.writeAttribute(QStringLiteral("displaywidth"), QString::number(qMax(0, f.length())));
    w.writeAttribute(QStringLiteral("readonly"),
                     solaLettura ? QStringLiteral("true") : QStringLiteral("false"));
  }
  w.writeEndElement();
  // The stream writer cannot return to an attribute once a child element is begun, so the rows are
  // counted before the first record is written.
  QList<QList<QVariant>> righe;
  while (q.next()) {
    QList<QVariant> riga;
    for (int i = 0; i < r.count(); ++i) riga << q.value(i);
    righe << riga;
  }
  w.writeStartElement(QStringLiteral("recorddata"));
  w.writeAttribute(QStringLiteral("count"), QString::number(righe.size()));
  for (const QList<QVariant>& riga : righe) {
    w.writeStartElement(QStringLiteral("record"));
    for (int i = 0; i < r.count(); ++i) {
      const QString nome = r.fieldName(i);
      const QVariant& v = riga.at(i);
      // Tested before any conversion, because a null would otherwise become an empty text. The
      // reader tells them apart: null has size -1, an empty text has value="".
      if (v.isNull()) {
        w.writeStartElement(QStringLiteral("value"));
        w.writeAttribute(QStringLiteral("name"), nome);
        w.writeAttribute(QStringLiteral("size"), QStringLiteral("-1"));
        w.writeEndElement();
        continue;
      }
      QString testo;
      // The type of the value itself decides here, not the one declared for the column. The
      // continue in the binary case goes on to the next column, past the attribute form below.
      switch (v.typeId()) {
        case QMetaType::QByteArray:
          scriviCData(w, nome, v.toByteArray());
          continue;
        case QMetaType::QDate:
          testo = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
          break;
        case QMetaType::QTime:
          testo = v.toTime().toString(QStringLiteral("HH:mm:ss:zzz"));
          break;
        case QMetaType::QDateTime:
          testo = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz"));
          break;
        case QMetaType::Double:
        case QMetaType::Float:
          // Seventeen significant digits bring any double back unchanged when read: 0.1 is written
          // as 0.10000000000000001.
          testo = QString::number(v.toDouble(), 'g', 17);
          break;
        default: {
          // CHAR columns come back padded to their width in bytes.
          testo = v.toString();
          qsizetype n = testo.size();
          while (n > 0 && testo.at(n - 1) == u' ') --n;
          testo.truncate(n);
        }
      }
      // Checked on the trimmed text. The size of this form counts UTF-8 bytes, so "è&" gives 3.
      if (!inChiaro(testo)) {
        scriviCData(w, nome, testo.toUtf8());
        continue;
      }
      w.writeEmptyElement(QStringLiteral("value"));
      w.writeAttribute(QStringLiteral("name"), nome);
      w.writeAttribute(QStringLiteral("value"), testo);
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  return xml;
}

}  // namespace orv::dllkq
