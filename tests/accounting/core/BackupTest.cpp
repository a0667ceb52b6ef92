// Backup and restore with gbak: file names, the BACKUP rows, and a restore that keeps the
// current database until the restored one is complete.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/core/TDM.h"
#include "core/config/Configurazione.h"
#include "tests/accounting/SupportoContabile.h"
#include "platform/IstruzioniFb.h"
#include "tests/support/TestSupport.h"

namespace orv::contabilita {
namespace {

// Runs real backups and restores with gbak on a database in a folder of its own. A backup writes a
// file and records its path in the BACKUP table, and a restore starts from the file recorded
// there. Most of the restore tests make it fail and then check that the connection, the rows and
// the folder are as before. To tell the current database from a restored one, they change rows
// after the backup, so the counts differ. The last tests cover long paths and a connection that
// was shut down.
class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override { dm = cartella.apriTDM(); }
  // The table name goes straight into the SQL text, so pass only fixed names. The connection is
  // asked for at each call, so the count also works after a restore has reopened it.
  int righe(const QString& tabella) {
    return ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM " + tabella).toInt();
  }
  test::CartellaLudrafin cartella;
  // Declared after cartella, so that the connection goes before the folder does.
  std::unique_ptr<TDM> dm;
};

TEST_F(BackupTest, NomeDelFileDallaDataEOra) {
  // Year, month, day, hour, minute and second, each padded with zeros: 5 March 2024 at 14:07:09
  // becomes 20240305140709.
  const QString atteso = QDir(cartella.cartella()).filePath("LUDRAFIN-20240305140709.gbak");
  EXPECT_EQ(dm->NomeFileBackup(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), atteso);
}

TEST_F(BackupTest, SalvataggioScriveIlFileEUnaRiga) {
  const EsitoAzione e = dm->SalvataggioArchivi();
  EXPECT_TRUE(e.ok);
  EXPECT_EQ(e.messaggio, "Operazione di BACKUP terminata correttamente.");
  const QString file = dm->UltimoFileBackup();
  EXPECT_TRUE(QFileInfo(file).isFile());
  EXPECT_TRUE(QFileInfo(file).fileName().contains(QRegularExpression("^LUDRAFIN-\\d{14}\\.gbak$")));
  EXPECT_EQ(righe("BACKUP"), 1);
  // The row holds the full path, not just the file name.
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT NOME FROM BACKUP").toString(), file);
}

TEST_F(BackupTest, SalvataggioNonRiuscitoNonLasciaRighe) {
  // A program that does not exist makes the backup fail at its start.
  dm->Gbak = QDir(cartella.cartella()).filePath("gbak-inesistente");
  const EsitoAzione e = dm->SalvataggioArchivi();
  EXPECT_FALSE(e.ok);
  // The caption, then the reason.
  EXPECT_TRUE(e.messaggio.startsWith("Impossibile eseguire il BACKUP del database.\r"));
  EXPECT_TRUE(e.messaggio.contains("gbak-inesistente")) << e.messaggio.toStdString();
  EXPECT_EQ(righe("BACKUP"), 0);
}

TEST_F(BackupTest, RipristinoSenzaBackupTieneLaConnessione) {
  bool chiesto = false;
  // The callback notes that it was called and also answers yes, so a wrong question would show in
  // chiesto.
  const EsitoAzione e = dm->RipristinoArchivi([&chiesto](const QString&) { return chiesto = true; });
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.messaggio, "Impossibile ripristinare il database. BACKUP non esistente.");
  // The check for a backup comes before the question, so the user is not asked to confirm
  // something impossible.
  EXPECT_FALSE(chiesto);
  EXPECT_TRUE(dm->Connesso());
  // A recorded file that is gone counts as no backup.
  dm->ExecSql("INSERT INTO BACKUP (NOME) VALUES (?)", {cartella.cartella() + "/LUDRAFIN-29990101000000.gbak"});
  // An empty callback means that no confirmation is asked.
  EXPECT_EQ(dm->RipristinoArchivi({}).messaggio,
            "Impossibile ripristinare il database. BACKUP non esistente.");
}

TEST_F(BackupTest, RipristinoChiedeConfermaERiportaIDati) {
  dm->ExecSql("INSERT INTO PDC (CONTO) VALUES ('1001')");
  dm->WriteStringIniFile("Default", "Ragione", "Prima");
  // The setting must be saved before the backup to be part of what is restored.
  dm->SaveIniFile();
  ASSERT_TRUE(dm->Backup());
  dm->ExecSql("INSERT INTO PDC (CONTO) VALUES ('2001')");
  // Changed after the backup and not saved, so the new value lives only in memory until the
  // restore replaces it.
  dm->WriteStringIniFile("Default", "Ragione", "Dopo");

  // A refusal gives an empty message and changes nothing: both accounts are still there.
  EXPECT_EQ(dm->RipristinoArchivi([](const QString&) { return false; }).messaggio, QString());
  EXPECT_EQ(righe("PDC"), 2);

  // Attached before the restore, to catch the signal sent when the connection is opened again. It
  // must come exactly once.
  QSignalSpy riaperta(dm.get(), &TDM::ConnessioneRiaperta);
  QString domanda;
  const EsitoAzione e = dm->RipristinoArchivi([&domanda](const QString& d) {
    domanda = d;
    return true;
  });
  EXPECT_TRUE(e.ok);
  EXPECT_EQ(e.messaggio, "Operazione di RIPRISTINO terminata correttamente.");
  EXPECT_TRUE(domanda.contains(QFileInfo(dm->UltimoFileBackup()).fileName()));
  EXPECT_EQ(riaperta.count(), 1);
  ASSERT_TRUE(dm->Connesso());
  // Account 2001 was added after the backup, so only 1001 comes back.
  EXPECT_EQ(righe("PDC"), 1);
  // The settings in memory are the restored ones, so the end of the run does not undo the restore.
  EXPECT_EQ(dm->ReadStringIniFile("Default", "Ragione", ""), "Prima");
  // Neither the replaced database nor the working copy may stay behind after a successful restore.
  EXPECT_FALSE(QFileInfo::exists(cartella.database() + ".precedente"));
  EXPECT_FALSE(QFileInfo::exists(cartella.database() + ".ripristino"));
}

TEST_F(BackupTest, RipristinoDiUnFileGuastoLasciaIlDatabase) {
  dm->ExecSql("INSERT INTO PDC (CONTO) VALUES ('1001')");
  // The name has the form of a real backup and is recorded in BACKUP below, so the restore accepts
  // it and fails only on its contents.
  const QString guasto = QDir(cartella.cartella()).filePath("LUDRAFIN-20240101000000.gbak");
  QFile f(guasto);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("non è un backup");
  f.close();
  dm->ExecSql("INSERT INTO BACKUP (NOME) VALUES (?)", {guasto});
  const EsitoAzione e = dm->RipristinoArchivi({});
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.messaggio.startsWith(
      "Impossibile ripristinare il database. Il file di BACKUP non è leggibile.\r"))
      << e.messaggio.toStdString();
  ASSERT_TRUE(dm->Connesso());
  // The row was never in a backup, so it proves that this is still the old database.
  EXPECT_EQ(righe("PDC"), 1);
  EXPECT_FALSE(QFileInfo::exists(cartella.database() + ".ripristino"));
}

TEST_F(BackupTest, RipristinoConAltriCollegatiNonSostituisceNulla) {
  ASSERT_TRUE(dm->Backup());
  // Added after the backup: a database restored by mistake would have no row in PDC.
  dm->ExecSql("INSERT INTO PDC (CONTO) VALUES ('2001')");
  {
    // A second connection under its own name plays another program using the database.
    QSqlDatabase altra = test::apriDatabase(cartella.database(), "altra_scrivania");
    const EsitoAzione e = dm->RipristinoArchivi({});
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.messaggio, "Impossibile ripristinare il database. Potrebbe essere in uso.\r"
                           "Altri programmi sono collegati al database.");
    // The other connection still works and sees the current data.
    EXPECT_EQ(ValoreContabile(altra, "SELECT COUNT(*) FROM PDC").toInt(), 1);
    altra.close();
  }
  // Qt wants no QSqlDatabase copy alive when a connection is removed, hence the inner block around
  // altra.
  QSqlDatabase::removeDatabase("altra_scrivania");
  ASSERT_TRUE(dm->Connesso());
  EXPECT_EQ(righe("PDC"), 1);
}

// A backup cut short (a full disk, a copy stopped halfway): gbak would ask for its next volume
// and wait for ever; the restore ends with the reason and the database as it was.
TEST_F(BackupTest, RipristinoDaUnBackupTroncatoFinisceELasciaIlDatabase) {
  // 5000 rows with descriptions of 90 characters give the backup a large body to cut.
  dm->ExecSql("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 5000) DO BEGIN "
              "INSERT INTO PDC (CONTO, DESCR) VALUES ('1001', LPAD('x', 90, 'y')); I = I + 1; "
              "END END");
  ASSERT_TRUE(dm->Backup()) << dm->UltimoMotivo().toStdString();
  QFile f(dm->UltimoFileBackup());
  // ReadWrite keeps the contents; WriteOnly alone would empty the file before its size is halved.
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.resize(f.size() / 2));
  f.close();
  // Leaves 4999 rows in the current database against 5000 in the backup, so the final count tells
  // which of the two is in place.
  dm->ExecSql("DELETE FROM PDC WHERE MASTER_ID = (SELECT MIN(MASTER_ID) FROM PDC)");
  QElapsedTimer tempo;
  tempo.start();
  const EsitoAzione e = dm->RipristinoArchivi({});
  // Turns a restore that ends only after a minute into a failure.
  EXPECT_LT(tempo.elapsed(), 60000);
  EXPECT_FALSE(e.ok);
  // The caption is the one for an unreadable file; the reason after it says that the backup is
  // incomplete.
  EXPECT_TRUE(e.messaggio.startsWith("Impossibile ripristinare il database. Il file di BACKUP "
                                     "non è leggibile.\rIl file di backup è incompleto"))
      << e.messaggio.toStdString();
  ASSERT_TRUE(dm->Connesso());
  EXPECT_EQ(righe("PDC"), 4999);
  EXPECT_FALSE(QFileInfo::exists(cartella.database() + ".ripristino"));
}

// The whole path of a backup is recorded, however deep the database's folder.
TEST_F(BackupTest, SalvataggioConPercorsoLungo) {
  // Two folder names of 60 letters bring the path over 100 characters before the file name is
  // added.
  const QString profonda =
      QDir(cartella.cartella()).filePath(QString(60, 'a') + '/' + QString(60, 'b'));
  ASSERT_TRUE(QDir().mkpath(profonda));
  test::CartellaLudrafin lunga(false);
  QString errore;
  const QString database = QDir(profonda).filePath("LUDRAFIN.FDB");
  // The new database has no BACKUP table yet, so the test can create one below with the old width.
  ASSERT_TRUE(StrutturaLudrafin::CreaDatabase(database, "SYSDBA", "masterkey", &errore))
      << errore.toStdString();
  QFile conf(lunga.fileConf());
  // Replaces the configuration before apriTDM() runs, so that the TDM opens the deep database.
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
  conf.write("[Generale]\r\nProtocol=Local\r\n[Ludrafin]\r\nDatabase=" + database.toUtf8() + "\r\n");
  conf.close();
  // A database made when the column held 100 characters gets the current width at its start.
  {
    QSqlDatabase c = test::apriDatabase(database, "percorso_lungo");
    EseguiContabile(c, "CREATE TABLE BACKUP (NOME VARCHAR(100))");
    c.close();
  }
  QSqlDatabase::removeDatabase("percorso_lungo");
  // Must come after the narrow table is made and its connection closed, as the start is what
  // widens the column.
  auto tdm = lunga.apriTDM();
  ASSERT_TRUE(tdm->Backup()) << tdm->UltimoMotivo().toStdString();
  EXPECT_GT(tdm->UltimoFileBackup().size(), 100);
  // Compares the whole path, so one cut to the old width would show.
  EXPECT_EQ(ValoreContabile(tdm->Conn(), "SELECT NOME FROM BACKUP").toString(), tdm->UltimoFileBackup());
}

// When the other attachments cannot be counted (here the program's own attachment was shut
// down from outside), the restore does not go ahead on the guess that there are none.
TEST_F(BackupTest, SenzaIlConteggioDegliAltriCollegamentiNessunRipristino) {
  ASSERT_TRUE(dm->Backup());
  const QString backup = dm->UltimoFileBackup();
  dm->ExecSql("INSERT INTO PDC (CONTO) VALUES ('2001')");
  // The id by which the server knows dm's own connection, needed to pick it out below.
  const qint64 proprio = ValoreContabile(dm->Conn(), "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
  // Read while dm still works; the checks at the end open the database by this path.
  const QString database = dm->Parametri().valore(orv::cfg::Database);
  {
    QSqlDatabase altra = test::apriDatabase(database, "chiude_collegamento");
    // In Firebird, deleting a row of MON$ATTACHMENTS closes that attachment from the server's
    // side.
    EXPECT_TRUE(EseguiControllato(altra, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?",
                                  {proprio}));
    altra.close();
  }
  QSqlDatabase::removeDatabase("chiude_collegamento");
  // The client still believes that it is connected, so the restore cannot rely on this answer to
  // know whether counting will work.
  ASSERT_TRUE(dm->Connesso());
  // Called directly with the file, as the shut connection could not look it up in BACKUP.
  EXPECT_FALSE(dm->Restore(backup));
  EXPECT_TRUE(dm->UltimoMotivo().contains("Impossibile sapere se altri programmi usano il database"))
      << dm->UltimoMotivo().toStdString();
  // The refusal comes before a working copy is made or the current database is moved.
  EXPECT_FALSE(QFileInfo::exists(database + ".ripristino"));
  EXPECT_FALSE(QFileInfo::exists(database + ".precedente"));
  // The rows written after the backup are still there.
  {
    // A fresh connection is needed, because the one of dm was shut down above.
    QSqlDatabase dopo = test::apriDatabase(database, "dopo_rifiuto");
    EXPECT_EQ(ValoreContabile(dopo, "SELECT COUNT(*) FROM PDC WHERE CONTO = '2001'").toInt(), 1);
    dopo.close();
  }
  QSqlDatabase::removeDatabase("dopo_rifiuto");
}

}  // namespace
}  // namespace orv::contabilita
