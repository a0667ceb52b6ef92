/*
 * Encrypts a password into a prefixed text for storage and decrypts it again, with AES-256-GCM
 * from OpenSSL. Encryption takes the key from the configuration file, or makes and saves one there
 * under a lock, then joins a fresh nonce, the ciphertext and the tag. Decryption cuts the same
 * parts off by their fixed lengths and returns the text only when the tag agrees.
 */
#include "platform/Segreti.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <memory>

#include "platform/IniFile.h"

namespace orv {
namespace {

// These sizes fix the stored format: changing one makes the values already stored unreadable. 12
// is OpenSSL's default nonce length for GCM, so no call sets it.
constexpr int kChiave = 32;
constexpr int kNonce = 12;
constexpr int kTag = 16;

QString testoMancaChiave() {
  return QStringLiteral(
      "Manca la chiave dei segreti (Sicurezza/ChiaveSegreti) nel file di configurazione di "
      "questa postazione.\rCopiarla dal file CFGDB.txt della postazione che ha registrato la "
      "password.");
}

QString testoChiaveDiversa() {
  return QStringLiteral(
      "La chiave dei segreti (Sicurezza/ChiaveSegreti) di questa postazione non è quella con "
      "cui è stata registrata la password.\rCopiarla dal file CFGDB.txt della postazione che "
      "l'ha registrata, oppure registrare di nuovo la password.");
}

QString testoChiaveNonValida() {
  return QStringLiteral(
      "La chiave dei segreti (Sicurezza/ChiaveSegreti) del file di configurazione non è valida.");
}

// Frees the context on every way out. The allocation can leave ctx null, so both users test it
// first in their chain of calls.
struct ContestoCifra {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~ContestoCifra() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* byte(const QByteArray& b) {
  return reinterpret_cast<const unsigned char*>(b.constData());
}
unsigned char* byte(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

// The key of the file: empty when the file has none, `valida` false when it is malformed.
QByteArray leggiChiave(const QString& file, bool& valida) {
  IniFile ini(file);
  ini.carica();
  const QString testo = ini.valore(SezioneSicurezza, ChiaveSegreti, QString()).trimmed();
  valida = true;
  if (testo.isEmpty()) return {};
  const auto chiave =
      QByteArray::fromBase64Encoding(testo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // A key of 32 bytes is 44 characters of Base64. A stray character or another length counts as
  // malformed, not as absent, so CifraSegreto refuses it instead of making a new key over it.
  valida = chiave && chiave.decoded.size() == kChiave;
  return valida ? chiave.decoded : QByteArray();
}

}  // namespace

bool SegretoCifrato(const QString& memorizzato) {
  return memorizzato.startsWith(QLatin1String(PrefissoSegreto));
}

EsitoSegreto CifraSegreto(const QString& chiaro, const QString& fileConfigurazione) {
  EsitoSegreto e;
  bool valida = true;
  QByteArray chiave;
  {
    // Two desks making the key at the same moment must not end with two keys.
    QLockFile blocco(fileConfigurazione + QStringLiteral(".lock"));
    blocco.lock();
    chiave = leggiChiave(fileConfigurazione, valida);
    if (!valida) {
      e.errore = testoChiaveNonValida();
      return e;
    }
    if (chiave.isEmpty()) {
      chiave.resize(kChiave);
      if (RAND_bytes(byte(chiave), kChiave) != 1) {
        e.errore = QStringLiteral("Impossibile generare la chiave dei segreti.");
        return e;
      }
      IniFile ini(fileConfigurazione);
      ini.carica();
      ini.impostaValore(SezioneSicurezza, ChiaveSegreti, QString::fromLatin1(chiave.toBase64()));
      // The key must be saved before it encrypts anything: a value made with a key that was then
      // lost could not be read again.
      if (!ini.salva() ||
          !QFile::setPermissions(fileConfigurazione, QFile::ReadOwner | QFile::WriteOwner)) {
        e.errore = QStringLiteral("Impossibile salvare la chiave dei segreti nel file: ") +
                   fileConfigurazione;
        return e;
      }
    }
  }
  const QByteArray dati = chiaro.toUtf8();
  // GCM must not repeat a nonce under one key, so each call draws a new one; the same password
  // encrypted twice gives two different values.
  QByteArray nonce(kNonce, '\0');
  if (RAND_bytes(byte(nonce), kNonce) != 1) {
    e.errore = QStringLiteral("Impossibile cifrare la password.");
    return e;
  }
  ContestoCifra c;
  // GCM adds no padding: 8 bytes of text give n = 8 and fine = 0, the tag goes to offset 8 and
  // cifrato holds 24 bytes. With the nonce that makes 36 bytes, or 48 characters of Base64 after
  // the prefix.
  QByteArray cifrato(dati.size() + kTag, '\0');
  int n = 0, fine = 0;
  const bool ok =
      c.ctx &&
      EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, byte(chiave), byte(nonce)) == 1 &&
      EVP_EncryptUpdate(c.ctx, byte(cifrato), &n, byte(dati), static_cast<int>(dati.size())) == 1 &&
      EVP_EncryptFinal_ex(c.ctx, byte(cifrato) + n, &fine) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTag, byte(cifrato) + n + fine) == 1;
  if (!ok) {
    e.errore = QStringLiteral("Impossibile cifrare la password.");
    return e;
  }
  cifrato.resize(n + fine + kTag);
  e.ok = true;
  e.valore = QLatin1String(PrefissoSegreto) + QString::fromLatin1((nonce + cifrato).toBase64());
  return e;
}

EsitoSegreto DecifraSegreto(const QString& memorizzato, const QString& fileConfigurazione) {
  EsitoSegreto e;
  if (!SegretoCifrato(memorizzato)) {
    e.ok = true;
    e.valore = memorizzato;
    return e;
  }
  bool valida = true;
  const QByteArray chiave = leggiChiave(fileConfigurazione, valida);
  if (!valida) {
    e.errore = testoChiaveNonValida();
    return e;
  }
  if (chiave.isEmpty()) {
    e.errore = testoMancaChiave();
    return e;
  }
  const auto grezzo =
      QByteArray::fromBase64Encoding(memorizzato.mid(int(sizeof(PrefissoSegreto)) - 1).toLatin1(),
                                     QByteArray::AbortOnBase64DecodingErrors);
  // 28 bytes is the least possible, and valid: it is an encrypted empty text.
  if (!grezzo || grezzo.decoded.size() < kNonce + kTag) {
    e.errore = QStringLiteral("La password registrata è danneggiata: registrarla di nuovo.");
    return e;
  }
  const QByteArray& tutto = grezzo.decoded;
  const QByteArray nonce = tutto.left(kNonce);
  const QByteArray cifrato = tutto.mid(kNonce, tutto.size() - kNonce - kTag);
  // Not const, because the call that sets the tag takes a pointer to writable memory.
  QByteArray tag = tutto.right(kTag);
  ContestoCifra c;
  // The extra byte keeps the buffer from being empty when the ciphertext is; the resize below
  // drops it.
  QByteArray chiaro(cifrato.size() + 1, '\0');
  int n = 0, fine = 0;
  // The tag fails with another key: the value is refused, never returned garbled.
  const bool ok =
      c.ctx &&
      EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, byte(chiave), byte(nonce)) == 1 &&
      EVP_DecryptUpdate(c.ctx, byte(chiaro), &n, byte(cifrato), static_cast<int>(cifrato.size())) ==
          1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTag, byte(tag)) == 1 &&
      EVP_DecryptFinal_ex(c.ctx, byte(chiaro) + n, &fine) == 1;
  // GCM cannot tell another key from altered bytes, so both end in this message.
  if (!ok) {
    e.errore = testoChiaveDiversa();
    return e;
  }
  chiaro.resize(n + fine);
  e.ok = true;
  e.valore = QString::fromUtf8(chiaro);
  return e;
}

}  // namespace orv
