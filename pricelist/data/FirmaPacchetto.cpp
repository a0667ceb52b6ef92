/*
 * Verifies a detached signature over a byte buffer through OpenSSL. It goes from the PEM file to a
 * parsed key, to a verification context, to the check itself, and the first step that fails leaves
 * its reason in the caller's string and answers false. The OpenSSL objects are held by smart
 * pointers, so an early return frees them.
 */
#include "pricelist/data/FirmaPacchetto.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QFile>
#include <memory>

namespace orv {

bool VerificaFirma(const QByteArray& dati, const QByteArray& firma, const QString& filePem,
                   QString* errore) {
  auto fallita = [errore](const QString& testo) {
    if (errore) *errore = testo;
    return false;
  };
  QFile f(filePem);
  if (!f.open(QIODevice::ReadOnly))
    return fallita(QStringLiteral("Chiave pubblica non leggibile: %1").arg(filePem));
  const QByteArray pem = f.readAll();
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chiave(
      bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
  if (!chiave) return fallita(QStringLiteral("Chiave pubblica non valida: %1").arg(filePem));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  const int tipo = EVP_PKEY_get_base_id(chiave.get());
  // Ed25519 and Ed448 keys sign the message itself and OpenSSL accepts no digest with them, hence
  // the null.
  const EVP_MD* digest = (tipo == EVP_PKEY_ED25519 || tipo == EVP_PKEY_ED448) ? nullptr : EVP_sha256();
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, digest, nullptr, chiave.get()) != 1)
    return fallita(QStringLiteral("Verifica della firma non disponibile."));
  const int esito = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(firma.constData()),
                                     size_t(firma.size()),
                                     reinterpret_cast<const unsigned char*>(dati.constData()),
                                     size_t(dati.size()));
  // A mismatch answers 0 and other failures can answer a negative number, so the test is for
  // exactly 1.
  if (esito != 1) return fallita(QStringLiteral("Firma del pacchetto non valida."));
  return true;
}

}  // namespace orv
