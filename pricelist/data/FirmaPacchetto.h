#pragma once
// Detached signatures of the packages the library downloads (the importer's): the raw signature
// bytes of the whole file, checked with the maker's public key (PEM). Ed25519 and Ed448 keys
// sign the file itself, other keys (RSA, EC) its SHA-256 digest.
#include <QByteArray>
#include <QString>

namespace orv {

// True only when the signature verifies; `errore` says why not.
bool VerificaFirma(const QByteArray& dati, const QByteArray& firma, const QString& filePem,
                   QString* errore = nullptr);

}  // namespace orv
