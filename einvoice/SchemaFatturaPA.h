#pragma once
// Validation of electronic-invoice texts against the official FatturaPA 1.2.2 schema with
// libxml2, offline: the schema and its XML-signature import are read from the xsd/ folder beside
// the programs through its catalog, never from the network. The schema is compiled once per
// process and shared read-only.
#include <QByteArray>
#include <QList>
#include <QString>

namespace orv {

struct ErroreXML {
  QString messaggio;  // libxml2's words, without the trailing line break
  int riga = 0;       // 0 when the error has no line
};

// The folder of the installed schemas: xsd/ beside the program, or beside the programs' folder
// bin/ for a program one level aside (the tests).
QString CartellaSchemiFatturaPA();

// The errors of `xml` as a FatturaPA invoice, in document order: not well-formed (the first
// error only), a root that is not a FatturaElettronica of the 1.2 namespace, or every
// violation of the schema. Empty: the text is a valid invoice. A schema that cannot be read is
// one error naming it.
QList<ErroreXML> ValidaFatturaPA(const QByteArray& xml);

// "<message> (riga N)", or the message alone without a line.
QString TestoErroreXML(const ErroreXML& e);

}  // namespace orv
