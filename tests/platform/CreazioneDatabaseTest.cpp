// Creation of a database under a temporary name, put in place only once complete.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/ConnessioneFb.h"
#include "tests/support/TestSupport.h"

namespace orv {
namespace {

// creaDatabase is not set here, since these tests call CreaDatabase directly and not through an
// opening.
DestinazioneDb destinazione(const QString& percorso) {
  DestinazioneDb d;
  d.percorso = percorso;
  d.utente = "SYSDBA";
  d.password = "masterkey";
  return d;
}

// Hidden files are included because the temporary names start with a dot; without that filter a
// leftover would go unnoticed.
QStringList contenuto(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(CreazioneDatabase, FileCompletoConIlSuoSetDiCaratteriENessunAvanzo) {
  QTemporaryDir dir;
  const QString percorso = dir.filePath("NUOVO.FDB");
  const FbEsito e = CreaDatabase(destinazione(percorso));
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(contenuto(dir), QStringList{"NUOVO.FDB"});
  {
    // The block ends the query and the handle before removeDatabase, which needs the connection to
    // be out of use.
    QSqlDatabase db = test::apriDatabase(percorso, "creazione_nuovo");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), "UTF8");
  }
  QSqlDatabase::removeDatabase("creazione_nuovo");
}

// Both the error type and the bytes are checked, and the listing shows that the refused creation
// left no temporary file behind.
TEST(CreazioneDatabase, UnFileGiaPresenteNonSiTocca) {
  QTemporaryDir dir;
  const QString percorso = dir.filePath("ALTRO.FDB");
  QFile f(percorso);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("dati di un altro programma");
  f.close();
  const FbEsito e = CreaDatabase(destinazione(percorso));
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.tipo, FbEsito::Tipo::FileEsistente);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "dati di un altro programma");
  EXPECT_EQ(contenuto(dir), QStringList{"ALTRO.FDB"});
}

// The missing folder is reported as FileAssente and must still be missing afterwards.
TEST(CreazioneDatabase, CartellaMancanteNonSiCrea) {
  QTemporaryDir dir;
  const FbEsito e = CreaDatabase(destinazione(dir.filePath("manca/X.FDB")));
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.tipo, FbEsito::Tipo::FileAssente);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("manca")));
}

// What a creation killed halfway left: its temporary file goes, a running one's stays.
TEST(CreazioneDatabase, AvanziDiUnaCreazioneInterrottaVannoVia) {
  QTemporaryDir dir;
  // Dots separate the fields of the temporary name, so those in the host become underscores:
  // "pc.lan" is written "pc_lan".
  QString host = QHostInfo::localHostName();
  host.replace('.', '_');
  QProcess finito;
  finito.start("sleep", {"0.1"});
  ASSERT_TRUE(finito.waitForStarted(5000));
  // Read while the process is alive, because QProcess gives 0 once it has finished.
  const qint64 morto = finito.processId();
  ASSERT_TRUE(finito.waitForFinished(5000));
  QProcess vivo;
  // Must outlive the creation below, so that its process id still belongs to a running process.
  vivo.start("sleep", {"30"});
  ASSERT_TRUE(vivo.waitForStarted(5000));
  const QString avanzo = QStringLiteral(".DB.FDB.%1.%2.nuovo").arg(host).arg(morto);
  const QString inCorso = QStringLiteral(".DB.FDB.%1.%2.nuovo").arg(host).arg(vivo.processId());
  for (const QString& n : {avanzo, inCorso}) {
    QFile f(dir.filePath(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mezzo database");
  }
  ASSERT_TRUE(CreaDatabase(destinazione(dir.filePath("DB.FDB"))).ok);
  QStringList attesi{"DB.FDB", inCorso};
  // The listing comes sorted by name, and the dotted name goes before "DB.FDB".
  attesi.sort();
  EXPECT_EQ(contenuto(dir), attesi);
  vivo.kill();
  vivo.waitForFinished(5000);
}

}  // namespace
}  // namespace orv
