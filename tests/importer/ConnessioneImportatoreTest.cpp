// The importer's connection from CFGDB.txt: which values win, which engine opens the database,
// the renamed file, the configuration found beside the executable.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "importer/UDMMolvrade.h"
#include "platform/IniFile.h"
#include "tests/support/pricelist/ListiniSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// One configuration file and the connection it must produce. The cases fill the fields by
// position, so the two flags with defaults are spelled out as well, and a new field must be added
// to each case in the same place.
struct CasoConnessione {
  const char* nome;
  // The lines of CFGDB.txt; "<db>" stands for the database's path.
  QString configurazione;
  QString vecchio, nuovo;  // the renaming asked
  bool creaDb = false;
  bool nomeNudo = false;   // CFGDB.txt named without its folder
  // expected
  bool connesso;
  // Empty when the configuration names no user: the importer adds no default.
  QString utente;
  QString host;      // empty: embedded
  QString database;  // relative to the program's folder; "<db>" the price-list database
};
void PrintTo(const CasoConnessione& c, std::ostream* os) { *os << c.nome; }

// The instantiation below registers this suite under the prefix Importatore, so the plain TESTs
// further down can carry the same suite name.
class ConnettiDBImportatore : public ::testing::TestWithParam<CasoConnessione> {};

// Builds a real database and a CFGDB.txt pointing to it in a temporary folder, connects, and then
// inspects the connection's parameters. They are checked for failing cases too, because they must
// be set even when the opening fails.
TEST_P(ConnettiDBImportatore, ParametriEMotore) {
  const CasoConnessione& c = GetParam();
  QTemporaryDir cartella;
  // The database sits in a folder of mixed case, which the renaming must keep.
  const QString archivio = cartella.filePath("Archivio");
  ASSERT_TRUE(QDir().mkpath(archivio));
  const QString db = orv::test::creaDatabaseVuoto(archivio, "Pexoral.FDB");
  QFile cfg(cartella.filePath("CFGDB.txt"));
  ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The text is copied first because replace changes the string in place and the parameter is
  // const.
  cfg.write(QString(c.configurazione).replace("<db>", db).toUtf8());
  // Closed here so the text is on disk before ConnettiDB reads it.
  cfg.close();

  orv::TDMMolvrade dm(cartella.path());
  // A bare name is looked for beside the executable, not in the working folder.
  const QString file = c.nomeNudo ? QStringLiteral("CFGDB.txt") : dm.FILE_CONFIGURAZIONE;
  const bool ok = dm.ConnettiDB(dm.Connessione(), file, "Listini", c.vecchio, c.nuovo, c.creaDb);
  EXPECT_EQ(ok, c.connesso);
  // The returned value and the real state of the connection must agree.
  EXPECT_EQ(dm.Connessione().isOpen(), c.connesso);
  EXPECT_EQ(dm.Connessione().userName(), c.utente);
  EXPECT_EQ(dm.Connessione().hostName(), c.host);
  // The mark stands for the database just created; other values are relative to the temporary
  // folder, so Archivio/PEXORAL_I.FDB becomes a full path inside it.
  const QString atteso = c.database == QLatin1String("<db>")
                             ? db
                             : cartella.filePath(c.database);
  EXPECT_EQ(dm.Connessione().databaseName(), c.database.isEmpty() ? QString() : atteso);
  dm.Connessione().close();
}

INSTANTIATE_TEST_SUITE_P(
    Importatore, ConnettiDBImportatore,
    ::testing::Values(
        CasoConnessione{"UtenteDiGeneraleVince",
                        "[Generale]\nUser_Name=GESTORE\n[Listini]\nUser_Name=SYSDBA\nDatabase=<db>\n",
                        {}, {}, false, false, true, "GESTORE", "", "<db>"},
        CasoConnessione{"GeneraleVuotoNonCancellaIlValoreDellaSezione",
                        "[Generale]\nUser_Name=\n[Listini]\nUser_Name=SYSDBA\nDatabase=<db>\n",
                        {}, {}, false, false, true, "SYSDBA", "", "<db>"},
        CasoConnessione{"NessunProtocolloIncorporatoSenzaPredefiniti",
                        "[Listini]\nDatabase=<db>\n", {}, {}, false, false, true, "", "", "<db>"},
        CasoConnessione{"ProtocolloLocalIncorporato",
                        "[Generale]\nProtocol=local\nServer=127.0.0.1/1\n[Listini]\nDatabase=<db>\n",
                        {}, {}, false, false, true, "", "", "<db>"},
        CasoConnessione{"DriverIbSiConnetteComunque",
                        "[Listini]\nDriverID=IB\nDatabase=<db>\n", {}, {}, false, false, true, "",
                        "", "<db>"},
        CasoConnessione{"ProtocolloInPrimaRigaVaAlServer",
                        "[Listini]\nProtocol=TCPIP\nServer=127.0.0.1/1\nDatabase=<db>\n", {}, {},
                        false, false, false, "", "127.0.0.1", "<db>"},
        CasoConnessione{"RinominaNelloStessaCartella",
                        "[Generale]\nProtocol=Local\n[Listini]\nDatabase=<db>\n", "PEXORAL.FDB",
                        "PEXORAL_I.FDB", true, false, true, "", "", "Archivio/PEXORAL_I.FDB"},
        CasoConnessione{"RinominaSenzaCrearloFallisce",
                        "[Listini]\nDatabase=<db>\n", "PEXORAL.FDB", "PEXORAL_I.FDB", false,
                        false, false, "", "", "Archivio/PEXORAL_I.FDB"},
        CasoConnessione{"NomeNudoTrovatoAccantoAllEseguibile", "[Listini]\nDatabase=<db>\n", {},
                        {}, false, true, true, "", "", "<db>"}),
    [](const auto& info) { return std::string(info.param.nome); });

// The marker name set beforehand shows that a missing configuration is noticed before the
// connection's parameters are changed.
TEST(ConnettiDBImportatore, SenzaConfigurazioneFalsoELaConnessioneNonToccata) {
  QTemporaryDir dir;
  orv::TDMMolvrade dm(dir.path());
  dm.Connessione().setDatabaseName("intatta");
  EXPECT_FALSE(dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false));
  EXPECT_EQ(dm.Connessione().databaseName(), "intatta");
  EXPECT_FALSE(dm.Connessione().isOpen());
}

// Connects the main database first, then opens the image database, whose name derives from it:
// Pexoral.FDB gives PEXORAL_I.FDB in the same folder. That file does not exist beforehand, so
// opening it must also create it.
TEST(ConnettiDBImportatore, ImmaginiComeLeChiedeIlComando) {
  QTemporaryDir cartella;
  const QString db = orv::test::creaDatabaseVuoto(cartella.path(), "Pexoral.FDB");
  orv::IniFile ini(cartella.filePath("CFGDB.txt"));
  ini.impostaValore("Listini", "Database", db);
  ASSERT_TRUE(ini.salva());
  const QString immagini = cartella.filePath("PEXORAL_I.FDB");
  orv::TDMMolvrade dm(cartella.path());
  ASSERT_TRUE(dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false));
  EXPECT_TRUE(dm.ApriDatabaseImmagini());
  EXPECT_TRUE(dm.ImmaginiArticoli);
  EXPECT_EQ(dm.Connessione_Immagini().databaseName(), immagini);
  // Created with its table, key, generator and numbering.
  EXPECT_EQ(orv::test::ValoreSql(dm.Connessione_Immagini(),
                                 "select count(*) from RDB$RELATION_FIELDS where "
                                 "RDB$RELATION_NAME = 'IMMAGINI'")
                .toInt(),
            10);
  // The insert leaves ID out on purpose of the next check: a value above zero can only come from
  // the database's own numbering.
  orv::test::EseguiSql(dm.Connessione_Immagini(),
                       "insert into IMMAGINI (LISTINO, CODICE, ESTENSIONE) values ('EDIL', 'A1', 'JPG')");
  EXPECT_GT(orv::test::ValoreSql(dm.Connessione_Immagini(), "select max(ID) from IMMAGINI").toLongLong(), 0);
  // The system tables pad names with blanks, so the value is trimmed before the comparison.
  EXPECT_EQ(orv::test::ValoreSql(dm.Connessione_Immagini(),
                                 "select RDB$CHARACTER_SET_NAME from RDB$DATABASE")
                .toString()
                .trimmed(),
            "UTF8");
}

}  // namespace
