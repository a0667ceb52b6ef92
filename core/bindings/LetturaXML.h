#pragma once
// Values read out of the row XML that the price-list library answers (an extracted or dragged
// article): <tabella><RIGHE><RIGA><CAMPO>value</CAMPO>...</RIGA>...</RIGHE></tabella>.
#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace orv {

// Clears `risultati`, then appends one entry per RIGA under the root's first RIGHE, in document
// order, when the root is named `tabella`: the text of the field `nomecampo`; with several
// fields named ("A|B") their texts joined by "|". Anything that is not an XML text of that
// shape (a number, a binding's error code, a malformed text) leaves the list empty.
void GetValoreCampiFromXML(const QString& tabella, const QString& nomecampo, QStringList& risultati,
                           const QVariant& xmlstring);

// The value of `tag_xml` in row `indice` (from 0) of an XML whose root is `provenienza`;
// `default_value` when there is no such row.
QString LeggiValore(const QString& xmltext, const QString& provenienza, const QString& tag_xml,
                    int indice, const QString& default_value);

// The rows of such an XML parsed once, read by element paths: "SCHEDE|SCHEDA|SC1" is the
// element SC1 of the element SCHEDA of the element SCHEDE of a RIGA. No rows when the text does
// not parse, its root is not `tabella` or it has no RIGA.
class RigheXML {
 public:
  RigheXML(const QString& tabella, const QVariant& xmlstring);
  int Righe() const { return static_cast<int>(righe_.size()); }
  // The text at the path in row `riga` (from 0); empty when the row or an element is missing.
  QString Valore(int riga, const QString& percorso) const;

 private:
  QDomDocument doc_;
  QVector<QDomElement> righe_;
};

}  // namespace orv
