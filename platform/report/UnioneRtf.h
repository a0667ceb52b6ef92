#pragma once
// Word-processor templates (RTF) filled by the same rules as the HTML templates: the bands
// between <!--DETTAGLIO--> and <!--/DETTAGLIO-->, {{FIELD}} placeholders (also as a word
// processor writes braces typed in the text, \{\{FIELD\}\}). Values are written as RTF text:
// backslash and braces escaped, letters beyond ASCII as \uN? and line breaks as \line.
#include <QString>

namespace orv {

class DataSet;

// A value's RTF text.
QString TestoRtf(const QString& testo);
// The filled RTF of the template text.
QString UnisciRtf(const QString& modello, const DataSet* testa, const DataSet* dettaglio);
// Reads the template, fills it and writes `destinazione` (replaced only once complete). False,
// with the reason, on a read or write failure.
bool UnisciRtfSuFile(const QString& fileModello, const QString& destinazione,
                     const DataSet* testa, const DataSet* dettaglio, QString* errore = nullptr);

}  // namespace orv
