#include "core/bindings/LetturaXML.h"

#include <QDomDocument>

namespace orv {

void GetValoreCampiFromXML(const QString& tabella, const QString& nomecampo, QStringList& risultati,
                           const QVariant& xmlstring) {
  risultati.clear();
  if (xmlstring.typeId() != QMetaType::QString) return;
  QDomDocument doc;
  if (!doc.setContent(xmlstring.toString())) return;
  const QDomElement radice = doc.documentElement();
  if (radice.tagName() != tabella) return;
  const QDomElement righe = radice.firstChildElement(QStringLiteral("RIGHE"));
  if (righe.isNull() || !righe.hasChildNodes()) return;
  const QStringList campi = nomecampo.split(u'|');
  for (QDomElement riga = righe.firstChildElement(QStringLiteral("RIGA")); !riga.isNull();
       riga = riga.nextSiblingElement(QStringLiteral("RIGA"))) {
    QStringList valori;
    for (const QString& campo : campi) valori << riga.firstChildElement(campo).text();
    risultati << valori.join(u'|');
  }
}

QString LeggiValore(const QString& xmltext, const QString& provenienza, const QString& tag_xml,
                    int indice, const QString& default_value) {
  QStringList valori;
  GetValoreCampiFromXML(provenienza, tag_xml, valori, xmltext);
  return indice >= 0 && indice < valori.size() ? valori.at(indice) : default_value;
}

}  // namespace orv
