/*
 * Checks the local SQLite database of conversions: the parameter list of its connection, the cases
 * in which ConnettiDBSQLite opens or refuses a file, and the module that TDM_SQLite builds from a
 * settings file. creaConversioni writes an encrypted database, which the tests then open through
 * the functions under test, with the matching password or a different one. The databases on disk
 * stay in a temporary folder made by the running test, so cases share no files.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

#include "core/config/Configurazione.h"
#include "core/config/DatabaseLocale.h"

namespace {

using namespace orv;

// A conversion file as it comes from outside: encrypted under `password`, with PRECODICI.
void creaConversioni(const QString& file, const QString& password) {
  SqlCipher c;
  // A failed ASSERT here returns from this helper alone; the calling test carries on and reports
  // its own failures afterwards.
  ASSERT_TRUE(c.apri(file, password.toUtf8(), true)) << c.ultimoErrore().toStdString();
  // Both rows share SIGMET 'MET-1' and differ in SIGFORN, so a lookup by SIGMET has to find 2 of
  // them.
  ASSERT_TRUE(c.eseguiScript(
      "CREATE TABLE PRECODICI (FORNITORE TEXT, SIGMET TEXT, SIGFORN TEXT, DESCRIZIONE TEXT);"
      "INSERT INTO PRECODICI VALUES ('F01', 'MET-1', 'ABC-9', 'Raccordo');"
      "INSERT INTO PRECODICI VALUES ('F02', 'MET-1', 'XYZ-7', 'Raccordo');"));
}

TEST(DatabaseLocale, Parametri) {
  // List equality goes position by position, so the order of the parameters counts as well as
  // their text.
  EXPECT_EQ(ParametriDBSQLite("/d/conv.db", "pw"),
            (QStringList{"DriverID=SQLite", "Database=/d/conv.db", "LockingMode=Normal",
                         "Synchronous=Normal", "SharedCache=False", "Password=aes-256:pw",
                         "StringFormat=ANSI", "DateTimeFormat=String"}));
  EXPECT_STREQ(cfg::PasswordConversioni.predefinito, "Tz4mWq9e");
}

struct CasoConnetti {
  const char* nome;
  const char* file;       // "%D/..." in the temporary folder, or ":memory:"
  const char* cifratoCon; // password of the file written first; "" none written
  bool crea;
  bool apre;
  int righe;  // rows of PRECODICI read, -1 when the table is not read
};
void PrintTo(const CasoConnetti& c, std::ostream* os) { *os << c.nome; }

class Connetti : public ::testing::TestWithParam<CasoConnetti> {};

TEST_P(Connetti, ApreSoloCioCheDeve) {
  const CasoConnetti& c = GetParam();
  QTemporaryDir dir;
  const QString file = QString::fromUtf8(c.file).replace("%D", dir.path());
  if (*c.cifratoCon) creaConversioni(file, c.cifratoCon);
  SqlCipher conn;
  // The return value and aperto() must agree: a refused connection is also left closed.
  EXPECT_EQ(ConnettiDBSQLite(conn, file, c.crea), c.apre) << conn.ultimoErrore().toStdString();
  EXPECT_EQ(conn.aperto(), c.apre);
  if (c.righe >= 0) {
    const auto r = conn.esegui("SELECT SIGFORN FROM PRECODICI WHERE SIGMET = ? ORDER BY 1",
                               {"MET-1"});
    ASSERT_TRUE(r) << conn.ultimoErrore().toStdString();
    EXPECT_EQ(r->righe.size(), c.righe);
  }
  // SQLite normally creates a missing file when it opens it, so a refusal must also leave nothing
  // on disk; ":memory:" is no path and is left out.
  if (!c.crea && !*c.cifratoCon && file != ":memory:") {
    EXPECT_FALSE(QFile::exists(file));
  }
}

INSTANTIATE_TEST_SUITE_P(
    DatabaseLocale, Connetti,
    ::testing::Values(
        CasoConnetti{"PasswordPredefinita", "%D/conv.db", "Tz4mWq9e", false, true, 2},
        CasoConnetti{"AltraPassword", "%D/conv.db", "altra", false, false, -1},
        CasoConnetti{"FileMancante", "%D/manca.db", "", false, false, -1},
        CasoConnetti{"FileMancanteDaCreare", "%D/nuovo.db", "", true, true, -1},
        CasoConnetti{"Memoria", ":memory:", "", false, true, -1}));

TEST(DatabaseLocale, ModuloSoloQuandoIlFileEsiste) {
  QTemporaryDir dir;
  const QString cfgFile = dir.filePath("CFGDB.txt");
  // Declared after `dir`, so it is destroyed first and takes its child modules with it before the
  // folder is removed.
  QObject proprietario;
  EXPECT_EQ(TDM_SQLite::CreaDaConfigurazione(cfgFile, &proprietario), nullptr);  // no file
  ASSERT_TRUE(IniScriviValore(cfgFile, "Estensioni", "ABC7385", ""));
  EXPECT_EQ(TDM_SQLite::CreaDaConfigurazione(cfgFile, &proprietario), nullptr);
  ASSERT_TRUE(IniScriviValore(cfgFile, "Estensioni", "ABC7385", dir.filePath("manca.db")));
  EXPECT_EQ(TDM_SQLite::CreaDaConfigurazione(cfgFile, &proprietario), nullptr);

  const QString conv = dir.filePath("conv.db");
  creaConversioni(conv, "Tz4mWq9e");
  ASSERT_TRUE(IniScriviValore(cfgFile, "Estensioni", "ABC7385", conv));
  TDM_SQLite* dm = TDM_SQLite::CreaDaConfigurazione(cfgFile, &proprietario);
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->parent(), &proprietario);
  EXPECT_TRUE(dm->aperto());
  const auto r = dm->LibConve().esegui("SELECT COUNT(*) FROM PRECODICI");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->righe[0][0].toInt(), 2);

  // Another password in the settings: the module exists, its connection stays closed.
  ASSERT_TRUE(IniScriviValore(cfgFile, "Estensioni", "ABC7385_Password", "diversa"));
  // The file exists, and that is enough to get a module; a caller has to look at aperto() as well
  // as at null.
  TDM_SQLite* chiuso = TDM_SQLite::CreaDaConfigurazione(cfgFile, &proprietario);
  ASSERT_NE(chiuso, nullptr);
  EXPECT_FALSE(chiuso->aperto());
}

}  // namespace
