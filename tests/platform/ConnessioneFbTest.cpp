// The shared connection layer: parameters, the embedded-or-server rule and the opening, on real
// embedded Firebird.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <ostream>

#include "platform/ConnessioneFb.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::ApriConnessione;
using orv::DestinazioneDa;
using orv::DestinazioneDb;
using orv::FbEsito;
using orv::ParametriDb;

// --- parameters and the embedded-or-server rule ------------------------------------------------

struct CasoDestinazione {
  const char* nome;
  // Lines in "key=value" form, handed to ParametriDb as they are.
  QStringList righe;
  bool embedded;
  // Not compared when the case is embedded, where the host must be empty whatever the Server line
  // says.
  const char* host;
  // -1 means that no port was given, which is also Qt's own default for a connection.
  int porta;
  // The path alone for an embedded opening, otherwise host:path, or host/port:path when a port is
  // known.
  const char* nomeCompleto;
};
void PrintTo(const CasoDestinazione& c, std::ostream* os) { *os << c.nome; }

class Destinazione : public ::testing::TestWithParam<CasoDestinazione> {};

// The path is the same in every case, so a new case must keep "Database=/d/A.FDB" or the last
// check fails.
TEST_P(Destinazione, DalProtocolloEffettivo) {
  const CasoDestinazione& c = GetParam();
  const DestinazioneDb d = DestinazioneDa(ParametriDb(c.righe));
  EXPECT_EQ(d.embedded, c.embedded);
  // The local cases still carry "Server=srv" in most rows: the protocol decides, and the unused
  // server name must not survive in the destination.
  EXPECT_EQ(d.host, c.embedded ? QString() : QString::fromUtf8(c.host));
  EXPECT_EQ(d.porta, c.porta);
  EXPECT_EQ(d.nomeCompleto(), QString::fromUtf8(c.nomeCompleto));
  EXPECT_EQ(d.percorso, "/d/A.FDB");
}

// The protocol is compared without regard to case or surrounding spaces, and an empty or absent
// one counts as local. An unusable port is dropped but its server is kept: "srv/70000" is above
// 65535, so it gives host "srv", port -1 and "srv:/d/A.FDB". With "/3050" nothing is left before
// the slash, so there is no server and the file is opened locally.
INSTANTIATE_TEST_SUITE_P(
    ConnessioneFb, Destinazione,
    ::testing::Values(
        CasoDestinazione{"Local", {"Protocol=Local", "Server=srv", "Database=/d/A.FDB"}, true, "",
                         -1, "/d/A.FDB"},
        CasoDestinazione{"LocalMinuscolo", {"protocol = local", "Server=srv", "Database=/d/A.FDB"},
                         true, "", -1, "/d/A.FDB"},
        CasoDestinazione{"LocalFraSpazi", {"Protocol=  LOCAL ", "Server=srv", "Database=/d/A.FDB"},
                         true, "", -1, "/d/A.FDB"},
        CasoDestinazione{"ProtocolloVuoto", {"Protocol=", "Server=srv", "Database=/d/A.FDB"}, true,
                         "", -1, "/d/A.FDB"},
        CasoDestinazione{"SenzaProtocollo", {"Server=srv", "Database=/d/A.FDB"}, true, "", -1,
                         "/d/A.FDB"},
        // The line's position does not matter: first line or not, TCPIP goes to the server.
        CasoDestinazione{"TcpipPrimaRiga", {"Protocol=TCPIP", "Server=srv", "Database=/d/A.FDB"},
                         false, "srv", -1, "srv:/d/A.FDB"},
        CasoDestinazione{"TcpipUltimaRiga", {"Server=srv", "Database=/d/A.FDB", "Protocol=TCPIP"},
                         false, "srv", -1, "srv:/d/A.FDB"},
        CasoDestinazione{"TcpipConPorta",
                         {"Database=/d/A.FDB", "Server=127.0.0.1/3051", "PROTOCOL=TCPIP"}, false,
                         "127.0.0.1", 3051, "127.0.0.1/3051:/d/A.FDB"},
        // Any protocol other than Local names a server.
        CasoDestinazione{"AltroProtocollo", {"Protocol=NetBEUI", "Server= db1 ", "Database=/d/A.FDB"},
                         false, "db1", -1, "db1:/d/A.FDB"},
        CasoDestinazione{"PortaNonValida", {"Protocol=TCPIP", "Server=srv/porta", "Database=/d/A.FDB"},
                         false, "srv", -1, "srv:/d/A.FDB"},
        CasoDestinazione{"PortaFuoriIntervallo",
                         {"Protocol=TCPIP", "Server=srv/70000", "Database=/d/A.FDB"}, false, "srv",
                         -1, "srv:/d/A.FDB"},
        // A server protocol with no server opens the file locally.
        CasoDestinazione{"TcpipSenzaServer", {"Protocol=TCPIP", "Database=/d/A.FDB"}, true, "", -1,
                         "/d/A.FDB"},
        CasoDestinazione{"TcpipServerVuoto", {"Protocol=TCPIP", "Server= ", "Database=/d/A.FDB"},
                         true, "", -1, "/d/A.FDB"},
        CasoDestinazione{"TcpipSoloPorta", {"Protocol=TCPIP", "Server=/3050", "Database=/d/A.FDB"},
                         true, "", -1, "/d/A.FDB"}));

// A line without "=" counts as a key with an empty value and is written back as "Vuota=".
TEST(ParametriDb, ChiaviSenzaRiguardoAlleMaiuscole) {
  ParametriDb p({"User_Name = SYSDBA", "Password=a=b", "Vuota"});
  EXPECT_EQ(p.valore("user_name"), "SYSDBA");
  EXPECT_EQ(p.valore("PASSWORD"), "a=b");  // the first "=" splits
  EXPECT_TRUE(p.contiene("vuota"));
  EXPECT_EQ(p.valore("Vuota"), "");
  p.imposta("PASSWORD", "x");
  // Positions count from 0, so Password, the second line, stays at 1.
  EXPECT_EQ(p.posizione("Password"), 1);  // replaced in place
  p.rimuovi("user_name");
  // The replaced line takes the spelling of the key passed to imposta, so "Password" has become
  // "PASSWORD". Removing the first line leaves the others in their order.
  EXPECT_EQ(p.righe(), (QStringList{"PASSWORD=x", "Vuota="}));
}

// Creation has to be asked for explicitly: "TRUE" in any case turns it on, while "Yes" or a
// missing line leaves it off.
TEST(ParametriDb, CreazioneSoloConTrue) {
  EXPECT_TRUE(DestinazioneDa(ParametriDb({"createdatabase=TRUE"})).creaDatabase);
  EXPECT_FALSE(DestinazioneDa(ParametriDb({"CreateDatabase=Yes"})).creaDatabase);
  EXPECT_FALSE(DestinazioneDa(ParametriDb()).creaDatabase);
}

// --- opening -----------------------------------------------------------------------------------

// What is in the folder before the opening, and what the opening must give.
enum class File { Nessuno, Database, NonDatabase };

// The starting state of the folder, the creation flag and the expected outcome of one opening.
struct CasoApertura {
  const char* nome;
  File file;
  bool crea;
  bool sottocartella;  // the file in a folder that does not exist
  FbEsito::Tipo esito;  // Nessuno: opened
};
void PrintTo(const CasoApertura& c, std::ostream* os) { *os << c.nome; }

// Owns one named connection per test, since GoogleTest builds a new fixture object for each case.
class Apertura : public ::testing::TestWithParam<CasoApertura> {
 protected:
  // Qt wants no handle left on a connection when it is removed, so the member is emptied before
  // removeDatabase.
  void TearDown() override {
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome);
  }
  // Declared before db, whose initialiser uses it: members are initialised in order of
  // declaration. The UUID keeps the name from clashing with a connection registered elsewhere in
  // the process.
  const QString nome = "apertura_" + QUuid::createUuid().toString(QUuid::Id128);
  QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", nome);
};

TEST_P(Apertura, CreaSoloQuelloCheMancaEClassificaIlFallimento) {
  const CasoApertura& c = GetParam();
  QTemporaryDir dir;
  DestinazioneDb d;
  // The folder "manca" is not created here, so in that case even a permitted creation has nowhere
  // to put the file.
  d.percorso = dir.filePath(c.sottocartella ? "manca/A.FDB" : "A.FDB");
  d.utente = "SYSDBA";
  d.password = "masterkey";
  d.creaDatabase = c.crea;
  // Kept in a variable because the file is compared with it, byte for byte, after the attempt. The
  // text is 19 bytes in UTF-8, so the file holds 9500.
  const QByteArray finto = QByteArray("non è un database\n").repeated(500);
  if (c.file == File::Database) orv::test::creaDatabaseVuoto(dir.path(), "A.FDB");
  if (c.file == File::NonDatabase) {
    // The file object ends with this block, which flushes and closes it before ApriConnessione
    // looks at the path.
    QFile f(d.percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(finto);
  }
  const FbEsito e = ApriConnessione(db, d);
  // The result, the connection's state and the expected type must agree: a failure may not leave
  // the connection open.
  EXPECT_EQ(e.ok, c.esito == FbEsito::Tipo::Nessuno) << e.messaggio.toStdString();
  EXPECT_EQ(db.isOpen(), e.ok);
  if (!e.ok) {
    EXPECT_EQ(e.tipo, c.esito);
    EXPECT_FALSE(e.messaggio.isEmpty());
  } else {
    // The first column is the character set of this attachment, the second the default one of the
    // database. They are set separately, so one can be right while the other is wrong.
    // RDB$DATABASE has a single row, so the cross join adds none.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT C.RDB$CHARACTER_SET_NAME, D.RDB$CHARACTER_SET_NAME "
                       "FROM MON$ATTACHMENTS A JOIN RDB$CHARACTER_SETS C "
                       "ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID CROSS JOIN RDB$DATABASE D "
                       "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    ASSERT_TRUE(q.next());
    // Firebird pads system names with spaces, hence trimmed.
    EXPECT_EQ(q.value(0).toString().trimmed(), "UTF8");
    EXPECT_EQ(q.value(1).toString().trimmed(), "UTF8");
  }
  // Holds with and without the creation flag: a file that is not a database is refused and left as
  // it was.
  if (c.file == File::NonDatabase) {
    QFile f(d.percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), finto);
  }
  // The temporary folder is deleted when the test body ends, before TearDown runs, so the database
  // must be closed here. The query above has already gone with its block.
  db.close();
}

using T = FbEsito::Tipo;
// The creation flag matters only when the file is missing: it is then created, or reported as
// FileAssente. An existing database opens either way, and a foreign file gives FileNonValido
// either way.
INSTANTIATE_TEST_SUITE_P(
    ConnessioneFb, Apertura,
    ::testing::Values(CasoApertura{"EsistenteSenzaCreare", File::Database, false, false, T::Nessuno},
                      CasoApertura{"EsistenteNonRicreato", File::Database, true, false, T::Nessuno},
                      CasoApertura{"MancanteCreato", File::Nessuno, true, false, T::Nessuno},
                      CasoApertura{"MancanteSenzaCreare", File::Nessuno, false, false,
                                   T::FileAssente},
                      // The folder is not made: creating fails and says so.
                      CasoApertura{"CartellaMancante", File::Nessuno, true, true, T::FileAssente},
                      CasoApertura{"NonDatabaseSenzaCreare", File::NonDatabase, false, false,
                                   T::FileNonValido},
                      CasoApertura{"NonDatabaseMaiSovrascritto", File::NonDatabase, true, false,
                                   T::FileNonValido}),
    [](const auto& info) { return std::string(info.param.nome); });

// Only the settings are written to the connection and nothing is opened, so no server has to
// answer at db1.
TEST(ConnessioneFb, ImpostaConnessioneVersoUnServer) {
  ParametriDb p({"Protocol=TCPIP", "Server=db1/3051", "Database=/d/A.FDB", "User_Name=U",
                 "Password=P"});
  QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "imposta_server");
  orv::ImpostaConnessione(db, DestinazioneDa(p));
  EXPECT_EQ(db.hostName(), "db1");
  EXPECT_EQ(db.port(), 3051);
  EXPECT_EQ(db.databaseName(), "/d/A.FDB");
  EXPECT_EQ(db.userName(), "U");
  EXPECT_EQ(db.password(), "P");
  EXPECT_EQ(db.connectOptions(), "ISC_DPB_LC_CTYPE=UTF8");
  // The way back, from a configured connection to a destination, must give the same host, port and
  // path. It starts from "db1/3051" split into two fields and joins them again.
  const DestinazioneDb ritorno = DestinazioneDa(db);
  EXPECT_FALSE(ritorno.embedded);
  EXPECT_EQ(ritorno.nomeCompleto(), "db1/3051:/d/A.FDB");
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase("imposta_server");
}

}  // namespace
