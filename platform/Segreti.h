#pragma once
// Secrets kept in the shared database (the sender's SMTP password, the e-invoicing service's)
// are stored encrypted with one key per installation: the setting Sicurezza/ChiaveSegreti of
// the CFGDB.txt beside the program, made on first need (32 random bytes in Base64; the file is
// then written with mode 0600). Every desk that shares the database must carry the same key.
//
// A stored value is "$s1$" + Base64(nonce 12 bytes | AES-256-GCM ciphertext | tag 16 bytes).
// A value without the prefix is an old clear one and is read as it is. A desk without the key,
// or with another one, gets a clear message and never a wrong value.
#include <QString>

namespace orv {

inline constexpr char PrefissoSegreto[] = "$s1$";
inline constexpr char SezioneSicurezza[] = "Sicurezza";
inline constexpr char ChiaveSegreti[] = "ChiaveSegreti";

struct EsitoSegreto {
  bool ok = false;
  QString valore;  // the encrypted or decrypted value
  QString errore;  // Italian text for the user; never carries the secret
};

bool SegretoCifrato(const QString& memorizzato);
// Encrypts with the key of `fileConfigurazione`, making the key when the file has none.
EsitoSegreto CifraSegreto(const QString& chiaro, const QString& fileConfigurazione);
// Decrypts a "$s1$" value; gives back any other value unchanged. Never makes a key.
EsitoSegreto DecifraSegreto(const QString& memorizzato, const QString& fileConfigurazione);

}  // namespace orv
