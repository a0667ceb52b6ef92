/*
 * Builds a workbook as raw XML strings and stores them as zip entries: scriviXlsx composes the
 * parts and scriviZip writes them in list order. Text is inserted as given, neither escaped nor
 * validated, so a caller can produce broken XML on purpose and must escape names and values when
 * it wants them well formed. The result tells whether the archive was opened, filled and closed
 * without a zip error.
 */
#pragma once
// An .xlsx written part by part, to reach what other producers write (1904 dates, own number
// formats, formulas, dates stored as text) and files that break part-way.
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace orv::test {

inline bool scriviZip(const QString& percorso, const QList<std::pair<QString, QByteArray>>& parti) {
  QuaZip zip(percorso);
  if (!zip.open(QuaZip::mdCreate)) return false;
  for (const auto& [nome, dati] : parti) {
    // A zip takes one open entry at a time, so each is closed before the next begins.
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(nome))) return false;
    f.write(dati);
    f.close();
  }
  zip.close();
  // Closing writes the central directory, so the error code is read only afterwards; 0 is success.
  return zip.getZipError() == 0;
}

// A workbook of the sheets given (name, sheetData content), with shared strings, the styles'
// cellXfs (the <xf .../> elements) and own number formats (<numFmt .../>); `primaDeiDati` the
// XML each sheet holds before its data (<sheetFormatPr/>, <cols>), by sheet.
inline bool scriviXlsx(const QString& percorso, const QList<std::pair<QString, QByteArray>>& fogli,
                       const QByteArray& stringhe = {}, const QByteArray& formati = {},
                       const QByteArray& xf = "<xf numFmtId=\"0\"/>", bool data1904 = false,
                       const QList<QByteArray>& primaDeiDati = {}) {
  // ns is a whole attribute, while nsR is a bare URI: it serves both as the value of xmlns:r and
  // as the prefix of the relationship types.
  const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const QByteArray nsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  QByteArray elencoFogli, relazioni;
  QList<std::pair<QString, QByteArray>> parti;
  for (int i = 0; i < fogli.size(); ++i) {
    // One number ties a sheet together: index 0 gives sheetId 1, relationship rId1 and the part
    // sheet1.xml. If they disagree, a reader cannot get from the sheet's name to its data.
    const QByteArray n = QByteArray::number(i + 1);
    elencoFogli += "<sheet name=\"" + fogli[i].first.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    relazioni += "<Relationship Id=\"rId" + n + "\" Type=\"" + nsR + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    // value(i) answers an empty array past the end, so primaDeiDati may be shorter than fogli.
    parti.append(std::pair<QString, QByteArray>{"xl/worksheets/sheet" + QString::number(i + 1) + ".xml",
                  "<?xml version=\"1.0\"?><worksheet " + ns + ">" + primaDeiDati.value(i) + "<sheetData>" + fogli[i].second +
                      "</sheetData></worksheet>"});
  }
  // The letter suffixes keep these two ids apart from the numbered ones of the sheets.
  relazioni += "<Relationship Id=\"rIdS\" Type=\"" + nsR + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  relazioni += "<Relationship Id=\"rIdT\" Type=\"" + nsR + "/styles\" Target=\"styles.xml\"/>";
  parti.append(std::pair<QString, QByteArray>{"[Content_Types].xml", QByteArray("<Types/>")});
  parti.append(std::pair<QString, QByteArray>{"_rels/.rels",
                "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" + nsR + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
  // With date1904 the serials count from 1 January 1904: serial 1 is 2 January 1904, where the
  // default system reads 1 January 1900.
  parti.append(std::pair<QString, QByteArray>{"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + " xmlns:r=\"" + nsR + "\">" +
                                       (data1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") +
                                       "<sheets>" + elencoFogli + "</sheets></workbook>"});
  parti.append(std::pair<QString, QByteArray>{"xl/_rels/workbook.xml.rels",
                "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                    relazioni + "</Relationships>"});
  // A cell of type "s" refers to these strings by position from 0, so their order matters.
  parti.append(std::pair<QString, QByteArray>{"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst " + ns + ">" + stringhe + "</sst>"});
  // A cell's style index is a position in cellXfs; the default single entry makes style 0 the
  // General format.
  parti.append(std::pair<QString, QByteArray>{"xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet " + ns + "><numFmts>" + formati +
                                     "</numFmts><cellXfs>" + xf + "</cellXfs></styleSheet>"});
  return scriviZip(percorso, parti);
}

}  // namespace orv::test
