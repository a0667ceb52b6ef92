// Stored secrets: encrypted with the installation key of CFGDB.txt, made on first need; old
// clear values still read; a desk without the key or with another one is told, never given a
// wrong value.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/IniFile.h"
#include "platform/Segreti.h"

namespace {

using namespace orv;

TEST(Segreti, LaChiaveNasceAlPrimoBisognoEIlValoreTornaUguale) {
  QTemporaryDir d;
  const QString cfg = d.filePath("CFGDB.txt");
  QFile f(cfg);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Generale]\r\nProtocol=Local\r\n");
  // Closing flushes the text to disk, where the calls below must find it.
  f.close();
  const EsitoSegreto c = CifraSegreto(QStringLiteral("pàssword;segreta"), cfg);
  ASSERT_TRUE(c.ok) << c.errore.toStdString();
  EXPECT_TRUE(c.valore.startsWith(QLatin1String(PrefissoSegreto)));
  EXPECT_FALSE(c.valore.contains(QStringLiteral("segreta")));
  // The same clear text must give a different stored value each time, so equal secrets cannot be
  // recognised by comparing them.
  EXPECT_NE(CifraSegreto(QStringLiteral("pàssword;segreta"), cfg).valore, c.valore);
  // The file holds the key from here on, so neither group nor others may read it; an empty
  // QFile::Permissions() means no such bit is left.
  EXPECT_EQ(QFile::permissions(cfg) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  IniFile ini(cfg);
  ini.carica();
  // Adding the key must keep the settings that were already in the file.
  EXPECT_EQ(ini.valore("Generale", "Protocol", QString()), QStringLiteral("Local"));
  const EsitoSegreto chiaro = DecifraSegreto(c.valore, cfg);
  ASSERT_TRUE(chiaro.ok);
  EXPECT_EQ(chiaro.valore, QStringLiteral("pàssword;segreta"));
  EXPECT_EQ(DecifraSegreto(QStringLiteral("vecchia in chiaro"), cfg).valore,
            QStringLiteral("vecchia in chiaro"));
}

TEST(Segreti, SenzaLaChiaveOConUnAltraNessunValore) {
  QTemporaryDir d, altra;
  // Encrypting must succeed even though this directory has no CFGDB.txt yet.
  const EsitoSegreto c = CifraSegreto(QStringLiteral("segreta"), d.filePath("CFGDB.txt"));
  ASSERT_TRUE(c.ok);
  const EsitoSegreto senza = DecifraSegreto(c.valore, altra.filePath("CFGDB.txt"));
  EXPECT_FALSE(senza.ok);
  EXPECT_TRUE(senza.valore.isEmpty());
  EXPECT_TRUE(senza.errore.startsWith(QStringLiteral("Manca la chiave dei segreti")));
  EXPECT_FALSE(QFile::exists(altra.filePath("CFGDB.txt")));  // decrypting never makes a key
  // Encrypting anything here gives the second directory its own key, so the next decryption meets
  // a different key instead of a missing one.
  ASSERT_TRUE(CifraSegreto(QStringLiteral("x"), altra.filePath("CFGDB.txt")).ok);
  const EsitoSegreto diversa = DecifraSegreto(c.valore, altra.filePath("CFGDB.txt"));
  EXPECT_FALSE(diversa.ok);
  EXPECT_TRUE(diversa.valore.isEmpty());
  EXPECT_TRUE(diversa.errore.contains(QStringLiteral("non è quella")));
  // This goes back to the directory whose key exists, so the refusal comes from the malformed text
  // itself.
  EXPECT_FALSE(DecifraSegreto(QStringLiteral("$s1$corrotto"), d.filePath("CFGDB.txt")).ok);
}

}  // namespace
