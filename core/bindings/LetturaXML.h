#pragma once
// Values read out of the row XML that the price-list library answers (an extracted or dragged
// article): <tabella><RIGHE><RIGA><CAMPO>value</CAMPO>...</RIGA>...</RIGHE></tabella>.
#include <QString>
#include <QStringList>
#include <QVariant>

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

}  // namespace orv
