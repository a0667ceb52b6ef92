/*
 * Validates an invoice text by handing the shared validator the 1.2.2 schema file from the schemas
 * folder, the expected root element with its namespace, and the message for a text with another
 * root.
 */
#include "einvoice/SchemaFatturaPA.h"

#include <QDir>

namespace orv {

QString CartellaSchemiFatturaPA() { return CartellaSchemi(); }

QList<ErroreXML> ValidaFatturaPA(const QByteArray& xml) {
  static const RadiceAttesa radice{"FatturaElettronica",
                                   "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2",
                                   QStringLiteral("l'elemento radice non è FatturaElettronica del formato 1.2")};
  const QDir cartella(CartellaSchemiFatturaPA());
  return ValidaConSchema(cartella.filePath(QStringLiteral("Schema_del_file_xml_FatturaPA_v1.2.2.xsd")),
                         QString(), xml, radice);
}

}  // namespace orv
