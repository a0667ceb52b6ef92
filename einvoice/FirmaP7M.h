#pragma once
// The content of a signed electronic invoice (.p7m, CMS): the program's import and the
// e-invoicing bridge's list of received invoices read it the same way. Qt Core and OpenSSL only.
#include <QByteArray>

namespace orv {

// True when `b` starts as an XML text (a byte-order mark and blanks allowed).
bool SembraXML(const QByteArray& b);
// The invoice out of a signed envelope (DER, PEM or Base64 DER); false when it cannot be read.
bool EstraiDaP7M(const QByteArray& firmato, QByteArray& xml);

}  // namespace orv
