/*
 * Recognises XML text and takes the enclosed content out of a CMS envelope. EstraiDaP7M tries the
 * bytes as they are, then their Base64 decoding, and ProvaDer reads each attempt first as DER,
 * then as PEM.
 */
#include "einvoice/FirmaP7M.h"

#include <openssl/bio.h>
#include <openssl/pem.h>  // before cms.h: its PEM readers need the macros
#include <openssl/cms.h>

#include <memory>

namespace orv {

namespace {

bool ProvaDer(const QByteArray& der, QByteArray& xml) {
  const auto bio = [&der] {
    // Each attempt needs a new BIO, because the DER reading has already consumed bytes of the
    // first.
    return std::unique_ptr<BIO, decltype(&BIO_free)>(
        BIO_new_mem_buf(der.constData(), static_cast<int>(der.size())), BIO_free);
  };
  auto dati = bio();
  if (!dati) return false;
  std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
      d2i_CMS_bio(dati.get(), nullptr), CMS_ContentInfo_free);
  if (!cms) {
    auto pem = bio();
    cms.reset(PEM_read_bio_CMS(pem.get(), nullptr, nullptr, nullptr));
  }
  if (!cms) return false;
  ASN1_OCTET_STRING** contenuto = CMS_get0_content(cms.get());
  // A detached signature carries no content, so there is nothing to extract.
  if (!contenuto || !*contenuto) return false;
  // The pointer belongs to the CMS structure, freed on return: the bytes must be copied.
  xml = QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(*contenuto)),
                   ASN1_STRING_length(*contenuto));
  return !xml.isEmpty();
}

}  // namespace

bool SembraXML(const QByteArray& b) {
  QByteArray t = b.left(64);
  if (t.startsWith("\xEF\xBB\xBF")) t = t.mid(3);
  return t.trimmed().startsWith('<') || t.startsWith("\xFF\xFE") || t.startsWith("\xFE\xFF");
}

bool EstraiDaP7M(const QByteArray& firmato, QByteArray& xml) {
  if (ProvaDer(firmato, xml)) return true;
  const QByteArray pulito = QByteArray(firmato).replace("\r", "").replace("\n", "").trimmed();
  const auto decodificato =
      QByteArray::fromBase64Encoding(pulito, QByteArray::AbortOnBase64DecodingErrors);
  return decodificato && ProvaDer(*decodificato, xml);
}

}  // namespace orv
