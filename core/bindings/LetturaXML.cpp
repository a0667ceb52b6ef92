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

RigheXML::RigheXML(const QString& tabella, const QVariant& xmlstring) {
  if (xmlstring.typeId() != QMetaType::QString || !doc_.setContent(xmlstring.toString())) return;
  const QDomElement radice = doc_.documentElement();
  if (radice.tagName() != tabella) return;
  const QDomElement righe = radice.firstChildElement(QStringLiteral("RIGHE"));
  for (QDomElement riga = righe.firstChildElement(QStringLiteral("RIGA")); !riga.isNull();
       riga = riga.nextSiblingElement(QStringLiteral("RIGA")))
    righe_ << riga;
}

QString RigheXML::Valore(int riga, const QString& percorso) const {
  if (riga < 0 || riga >= righe_.size()) return {};
  QDomElement e = righe_[riga];
  for (const QString& nome : percorso.split(u'|')) {
    e = e.firstChildElement(nome);
    if (e.isNull()) return {};
  }
  return e.text();
}

}  // namespace orv
