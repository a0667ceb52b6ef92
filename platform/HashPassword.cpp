/*
 * Turns passwords into salted hash texts and checks a typed password against a stored one. Hashing
 * draws a random salt, derives the hash from password and salt, and joins prefix, salt and hash.
 * Checking cuts the stored text at the same fixed offsets and derives again with the salt found
 * there.
 */
#include "platform/HashPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>

namespace orv {
namespace {

constexpr char kPrefisso[] = "$p1$";
// The stored text doesn't record this count, so changing it makes every hash already stored fail
// to match.
constexpr int kIterazioni = 120000;
constexpr int kSale = 12;     // 16 base64 characters
// 22 bytes are seven groups of three plus one: 28 characters and 2 more, so 4 + 16 + 30 fills the
// 50.
constexpr int kHash = 22;     // 30 base64 characters, unpadded

QByteArray deriva(const QString& password, const QByteArray& sale) {
  const QByteArray pw = password.toUtf8();
  QByteArray out(kHash, '\0');
  PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                    reinterpret_cast<const unsigned char*>(sale.constData()),
                    static_cast<int>(sale.size()), kIterazioni, EVP_sha256(), kHash,
                    reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

constexpr auto kB64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

}  // namespace

bool eHashPassword(const QString& memorizzata) {
  return memorizzata.startsWith(QLatin1String(kPrefisso)) && memorizzata.size() == 50;
}

QString hashPassword(const QString& password) {
  QByteArray sale(kSale, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(sale.data()), kSale);
  return QLatin1String(kPrefisso) + QString::fromLatin1(sale.toBase64(kB64)) +
         QString::fromLatin1(deriva(password, sale).toBase64(kB64));
}

bool verificaPassword(const QString& password, const QString& memorizzata, bool* inChiaro) {
  if (inChiaro) *inChiaro = false;
  if (!eHashPassword(memorizzata)) {
    if (password != memorizzata) return false;
    if (inChiaro) *inChiaro = true;
    return true;
  }
  const QByteArray sale = QByteArray::fromBase64(memorizzata.mid(4, 16).toLatin1(), kB64);
  const QByteArray atteso = QByteArray::fromBase64(memorizzata.mid(20).toLatin1(), kB64);
  const QByteArray calcolato = deriva(password, sale);
  // The length is tested first because the comparison reads kHash bytes from both sides; a damaged
  // text that decodes shorter is simply no match.
  return atteso.size() == kHash &&
         CRYPTO_memcmp(atteso.constData(), calcolato.constData(), kHash) == 0;
}

}  // namespace orv
