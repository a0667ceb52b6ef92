/*
 * Checks the reading and rewriting of INI text, mostly through a CFGDB.txt in a temporary
 * directory, and the Windows-1252 and ASCII conversions. The usual path is to write raw bytes,
 * load them, change values in memory and save, then compare the bytes, the permissions or a second
 * reading. Changes reach the disk only with salva. The permission tests use POSIX chmod and stat.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "platform/Codifica.h"
#include "platform/IniFile.h"

using orv::IniFile;

namespace {

// The file is flushed and closed when f goes out of scope on return, so the caller can read the
// path at once.
QString scrivi(const QTemporaryDir& dir, const QByteArray& contenuto) {
  const QString p = dir.filePath("CFGDB.txt");
  QFile f(p);
  f.open(QIODevice::WriteOnly);
  f.write(contenuto);
  return p;
}

struct CasoLettura {
  const char* contenuto;
  const char* sezione;
  const char* chiave;
  const char* atteso;  // nullptr: missing key
};

class IniLettura : public ::testing::TestWithParam<CasoLettura> {};

TEST_P(IniLettura, LeggeComeIlFormatoVuole) {
  QTemporaryDir dir;
  IniFile ini(scrivi(dir, GetParam().contenuto));
  ASSERT_TRUE(ini.carica());
  const auto v = ini.valore(GetParam().sezione, GetParam().chiave);
  // A missing key and a key with nothing after the equals sign are different results: the first
  // gives no value, the second an empty text.
  if (GetParam().atteso == nullptr) {
    EXPECT_FALSE(v.has_value());
  } else {
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->toStdString(), GetParam().atteso);
  }
}

// Sections and keys are found whatever their case. Only the first equals sign separates, so
// K=1=2=3 gives 1=2=3, and blanks are trimmed at both ends but kept inside the value. A key before
// the first section belongs to none, and a line that starts with a semicolon is skipped. Text that
// is not valid UTF-8 is read as Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Casi, IniLettura,
    ::testing::Values(
        CasoLettura{"[archivio]\nDatabase=/x/OVRK.FDB\n", "ARCHIVIO", "Database", "/x/OVRK.FDB"},
        CasoLettura{"[Generale]\nprotocol=Local\n", "generale", "PROTOCOL", "Local"},
        CasoLettura{"[Generale]\nProtocol=\n", "Generale", "Protocol", ""},
        CasoLettura{"[Generale]\nServer=a\n", "Generale", "Protocol", nullptr},
        CasoLettura{"[A]\nK=1=2=3\n", "A", "K", "1=2=3"},
        CasoLettura{"[A]\n  K  =  v w  \n", "A", "K", "v w"},
        CasoLettura{"[A]\nK=1\n[B]\nK=2\n", "B", "K", "2"},
        CasoLettura{"[A]\r\nK=crlf\r\n", "A", "K", "crlf"},
        CasoLettura{"K=fuori\n[A]\nX=1\n", "A", "K", nullptr},
        CasoLettura{"[A]\n;K=commento\n", "A", "K", nullptr},
        CasoLettura{"[A]\nK=Citt\xe0\n", "A", "K", "Citt\xc3\xa0"},       // Windows-1252
        CasoLettura{"[A]\nK=Citt\xc3\xa0\n", "A", "K", "Citt\xc3\xa0"},   // UTF-8
        CasoLettura{"\xef\xbb\xbf[A]\nK=bom\n", "A", "K", "bom"}));

TEST(IniFile, FileAssenteDaIlPredefinito) {
  QTemporaryDir dir;
  IniFile ini(dir.filePath("manca.txt"));
  // A failed load leaves the object usable, and lookups then return the caller's default.
  EXPECT_FALSE(ini.carica());
  EXPECT_EQ(ini.valore("Generale", "Protocol", "TCPIP"), "TCPIP");
}

TEST(IniFile, ScritturaSostituisceSulPostoECreaSezione) {
  QTemporaryDir dir;
  const QString p = scrivi(dir, "[Generale]\nUser_Name=SYSDBA\nProtocol=TCPIP\n\n[Altro]\nX=1\n");
  IniFile ini(p);
  ini.carica();
  // The existing line is replaced where it stands and takes the new spelling of the key, while the
  // section header keeps its own.
  ini.impostaValore("GENERALE", "protocol", "Local");
  // A new key goes after the section's last entry and before the blank line that separates it from
  // the next section.
  ini.impostaValore("Generale", "Server", "localhost");
  // An unknown section is added at the end of the file.
  ini.impostaValore("ARCHIVIO", "Database", "/a/OVRK.FDB");
  ASSERT_TRUE(ini.salva());

  QFile f(p);
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll().toStdString(),
            "[Generale]\nUser_Name=SYSDBA\nprotocol=Local\nServer=localhost\n\n[Altro]\nX=1\n"
            "[ARCHIVIO]\nDatabase=/a/OVRK.FDB\n");
}

TEST(IniFile, RigheSezioneChiaveUgualeValore) {
  QTemporaryDir dir;
  IniFile ini(scrivi(dir, "[ASSOCIA_DOCUMENTI]\nORC=DDT=EVADI\n\nFAT = X\n[Z]\nA=1\n"));
  ini.carica();
  // Blanks around the equals sign are dropped, so FAT = X comes back as FAT=X; empty lines are
  // left out and the file's order is kept.
  EXPECT_EQ(ini.righeSezione("associa_documenti"), QStringList({"ORC=DDT=EVADI", "FAT=X"}));
  EXPECT_TRUE(ini.righeSezione("manca").isEmpty());
}

TEST(IniFile, SalvaInCartellaAssenteFallisce) {
  QTemporaryDir dir;
  IniFile ini(dir.filePath("no/such/dir/CFGDB.txt"));
  // Setting a value needs no earlier load; the failure comes only from saving, which does not
  // create the missing folders.
  ini.impostaValore("A", "B", "C");
  EXPECT_FALSE(ini.salva());
}

// A CFGDB.txt that holds a password or the secrets' key is for its owner only once written;
// one without them keeps the mode it had.
struct CasoPermessi {
  const char* nome;
  const char* sezione;
  const char* chiave;
  const char* valore;
  mode_t atteso;
};
void PrintTo(const CasoPermessi& c, std::ostream* os) { *os << c.nome; }
class IniPermessi : public ::testing::TestWithParam<CasoPermessi> {};

TEST_P(IniPermessi, ConSegretiSoloIlProprietario) {
  const CasoPermessi c = GetParam();
  QTemporaryDir dir;
  const QString p = scrivi(dir, "[Generale]\nProtocol=TCPIP\n");
  // Sets the mode explicitly so that the starting point does not depend on the umask of whoever
  // runs the tests.
  ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0644), 0);
  IniFile ini(p);
  ini.carica();
  ini.impostaValore(c.sezione, c.chiave, c.valore);
  ASSERT_TRUE(ini.salva());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
  // The mask leaves out the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, c.atteso);
  // A second object reads from the disk, so the check cannot pass on values still held in memory
  // by the first.
  IniFile riletto(p);
  riletto.carica();
  EXPECT_EQ(riletto.valore(c.sezione, c.chiave, "?"), c.valore);
}

// The key name decides, in whatever section and case: password under Ludrafin restricts the file
// as well. An empty password is no secret, so that file stays at 0644.
INSTANTIATE_TEST_SUITE_P(
    , IniPermessi,
    ::testing::Values(CasoPermessi{"Password", "Generale", "Password", "segreta", 0600},
                      CasoPermessi{"PasswordDiUnaSezione", "Ludrafin", "password", "x", 0600},
                      CasoPermessi{"ChiaveSegreti", "Sicurezza", "ChiaveSegreti", "QUJD", 0600},
                      CasoPermessi{"PasswordVuota", "Generale", "Password", "", 0644},
                      CasoPermessi{"SenzaSegreti", "Generale", "Server", "localhost", 0644}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Codifica, Windows1252AndataRitorno) {
  const QString s = QString::fromUtf8("\xe2\x82\xac perch\xc3\xa9 \xe2\x80\x9c");
  // Covers characters that Windows-1252 keeps in places where Latin-1 has only control codes, such
  // as the euro sign.
  EXPECT_EQ(orv::decodificaWindows1252(orv::codificaWindows1252(s)), s);
  EXPECT_EQ(orv::translitteraAscii(QString::fromUtf8("Citt\xc3\xa0 S\xc3\xb9")), "Citta Su");
}

TEST(Codifica, Windows1252OgniByteTornaUguale) {
  // A file read and written back keeps every byte, the five unassigned ones included.
  QByteArray tutti;
  // The counter is an int because a char could never reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) tutti.append(static_cast<char>(b));
  EXPECT_EQ(orv::codificaWindows1252(orv::decodificaWindows1252(tutti)), tutti);
}

}  // namespace

namespace {

TEST(IniFile, DaTestoEATesto) {
  orv::IniFile ini(QString{});
  // Loads from a string in memory, with no file involved; the CRLF endings read here are written
  // back as plain LF.
  ini.caricaTesto("[Generale]\r\nVersione=36\r\n");
  EXPECT_EQ(ini.valore("GENERALE", "versione", ""), "36");
  ini.impostaValore("Generale", "Anno", "2024");
  // The lookup in lower case did not touch the line, so Versione keeps its spelling.
  EXPECT_EQ(ini.testo(), "[Generale]\nVersione=36\nAnno=2024\n");
}

}  // namespace
