#pragma once
// Validation of XML texts against an official schema with libxml2, offline: each schema file is
// compiled once per process (shared read-only afterwards), its imports resolved through the
// catalog beside it, never from the network.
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
QString CartellaSchemi();

// The element the document must open with; `errore` is the message when it does not.
struct RadiceAttesa {
  const char* nome;
  const char* spazioNomi;
  QString errore;
};

// The errors of `xml` against the schema `fileSchema` (its folder's catalog.xml, or `catalogo`
// when given, loaded first), in document order: not well-formed (the first error only), a root
// other than `radice`, or every violation of the schema. Empty: the text is valid. A schema that
// cannot be read is one error naming it.
QList<ErroreXML> ValidaConSchema(const QString& fileSchema, const QString& catalogo,
                                 const QByteArray& xml, const RadiceAttesa& radice);

// "<message> (riga N)", or the message alone without a line.
QString TestoErroreXML(const ErroreXML& e);

}  // namespace orv
