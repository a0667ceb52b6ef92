#pragma once
// Validation of electronic-invoice texts against the official FatturaPA 1.2.2 schema with
// libxml2, offline: the schema and its XML-signature import are read from the xsd/ folder beside
// the programs through its catalog, never from the network.
#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/SchemaXml.h"

namespace orv {

// The folder of the installed schemas (CartellaSchemi).
QString CartellaSchemiFatturaPA();

// The errors of `xml` as a FatturaPA invoice, in document order: not well-formed (the first
// error only), a root that is not a FatturaElettronica of the 1.2 namespace, or every
// violation of the schema. Empty: the text is a valid invoice. A schema that cannot be read is
// one error naming it.
QList<ErroreXML> ValidaFatturaPA(const QByteArray& xml);

}  // namespace orv
