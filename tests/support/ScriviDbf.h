#pragma once
// dBase tables written by the tests over shapelib: fields of the given kinds and records given
// as values (an invalid value leaves the field empty; a date as QDate; texts as raw bytes when
// given as QByteArray), some records marked deleted.
#include <shapefil.h>

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QVariant>

namespace orv::test {

struct CampoDbf {
  const char* nome;
  char tipo;  // 'C', 'N', 'F', 'D', 'L'
  int larghezza;
  int decimali = 0;
};

inline bool scriviDbf(const QString& percorso, const QList<CampoDbf>& campi, const QList<QVariantList>& record,
                      const QList<int>& cancellati = {}) {
  QFile::remove(percorso);
  DBFHandle d = DBFCreate(QFile::encodeName(percorso).constData());
  if (!d) return false;
  bool ok = true;
  for (const CampoDbf& c : campi) ok = ok && DBFAddNativeFieldType(d, c.nome, c.tipo, c.larghezza, c.decimali) >= 0;
  for (int r = 0; ok && r < record.size(); ++r)
    for (int c = 0; ok && c < campi.size(); ++c) {
      const QVariant v = record[r].value(c);
      if (!v.isValid()) ok = DBFWriteNULLAttribute(d, r, c);
      else if (v.typeId() == QMetaType::QDate)
        // The library would write a date field as a number: its eight digits as they are.
        ok = DBFWriteAttributeDirectly(d, r, c, v.toDate().toString("yyyyMMdd").toLatin1().data());
      else if (v.typeId() == QMetaType::Bool) ok = DBFWriteLogicalAttribute(d, r, c, v.toBool() ? 'T' : 'F');
      else if (v.typeId() == QMetaType::QByteArray) ok = DBFWriteStringAttribute(d, r, c, v.toByteArray().constData());
      else if (campi[c].tipo == 'N' || campi[c].tipo == 'F') ok = DBFWriteDoubleAttribute(d, r, c, v.toDouble());
      else ok = DBFWriteStringAttribute(d, r, c, v.toString().toUtf8().constData());
    }
  for (int r : cancellati) ok = ok && DBFMarkRecordDeleted(d, r, 1);
  DBFClose(d);
  // The library names the file with a lower-case ".dbf": the name asked for, as a wholesaler's.
  const QFileInfo i(percorso);
  const QString scritto = i.dir().filePath(i.completeBaseName() + QStringLiteral(".dbf"));
  if (ok && scritto != percorso) ok = QFile::rename(scritto, percorso);
  return ok;
}

}  // namespace orv::test
