#pragma once
// A dropped or picked subject (a SOGGETTI drag text) copied into the head of a document: the
// goods destination always, the holder with its terms, agent, liquidator, carrier, counterpart,
// withholding tax and VAT code unless only the destination is asked (quale 2).
#include <QVariant>

namespace orv {

class TDMDocumento_RK;

// Anything that is not a SOGGETTI text with rows changes nothing but the emptied counterpart
// table; a later failure keeps what was already copied.
void FromXMLSoggettiToDocumento(TDMDocumento_RK& DBDoc, int quale, const QVariant& xmlstring);

}  // namespace orv
