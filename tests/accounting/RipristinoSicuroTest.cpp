// LudrafinRK --ripristina replaces the accounting database only from a complete backup of an
// accounting archive, on embedded Firebird and on a private server alike: a backup cut to half
// (gbak through a server's service manager ends with 0 on it, the database half restored) or a
// backup of another database leaves the database as it was, online, with the reason. SIGTERM
// during a server's restore lets the server's work end, then says what the database holds.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <signal.h>
#include <sys/stat.h>

#include "platform/ConnessioneFb.h"
#include "platform/Gbak.h"
#include "platform/IstruzioniFb.h"
#include "tests/accounting/SupportoContabile.h"
#include "tests/support/ServerFirebird.h"
#include "tests/support/TestSupport.h"

namespace orv::contabilita {
namespace {

using test::EseguiLudrafin;
using test::ProgrammaLudrafin;

// What the test looks at in the accounting database.
struct Stato {
  int conti = -1;      // rows of PDC
  int causali = -1;    // rows of TUTTECAUSALI
  int dopo = -1;       // rows written after the backup
  int spegnimento = -1;  // MON$SHUTDOWN_MODE: 0 online
  bool operator==(const Stato&) const = default;
};
void PrintTo(const Stato& s, std::ostream* os) {
  *os << "{PDC " << s.conti << ", TUTTECAUSALI " << s.causali << ", dopo " << s.dopo
      << ", spegnimento " << s.spegnimento << '}';
}

// A program folder and its accounting database, on the test's private server or embedded.
class CartellaRipristino : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_.avvia(); }
  static void TearDownTestSuite() { server_.ferma(); }

  void SetUp() override {
    if (!QFileInfo(ProgrammaLudrafin()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
    if (suServer_) {
      ORV_SERVER_RICHIESTO(server_);
    }
  }

  DestinazioneDb destinazione(const QString& file) const {
    if (suServer_) return server_->destinazione(QDir(dati_.path()).filePath(file));
    DestinazioneDb d;
    d.percorso = QDir(dati_.path()).filePath(file);
    d.utente = "SYSDBA";
    d.password = "masterkey";
    return d;
  }
  DestinazioneDb contabile() const { return destinazione("LUDRAFIN.FDB"); }

  // A program folder whose database is made and upgraded, with `conti` accounts in it.
  void prepara(int conti) {
    QByteArray cfg = suServer_ ? server_->generale()
                                : QByteArray("[Generale]\nProtocol=Local\nUser_Name=SYSDBA\n"
                                             "Password=masterkey\n");
    cfg += "[Ludrafin]\nDatabase=" + contabile().percorso.toUtf8() + "\n";
    QFile f(cartella_.filePath("CFGDB.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cfg);
    f.close();
    const test::FineProcesso creato = EseguiLudrafin({"--crea-aggiorna", cartella_.path()});
    ASSERT_EQ(creato.codice, 0) << creato.uscita.toStdString();
    scrivi(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO PDC (CONTO, DESCR) VALUES ('1001', LPAD('x', 90, 'y')); "
                          "I = I + 1; END END")
               .arg(conti));
  }

  void scrivi(const QString& sql) {
    {
      QSqlDatabase c = test::apriDestinazione(contabile(), "scrivi");
      EXPECT_TRUE(EseguiControllato(c, sql)) << sql.toStdString();
      c.close();
    }
    QSqlDatabase::removeDatabase("scrivi");
  }

  Stato stato() {
    Stato s;
    {
      QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", "stato");
      if (ApriConnessione(c, contabile()).ok) {
        auto conta = [&c](const char* sql) {
          QVariant v;
          return PrimoValore(c, QString::fromLatin1(sql), {}, &v) ? v.toInt() : -1;
        };
        s.conti = conta("SELECT COUNT(*) FROM PDC");
        s.causali = conta("SELECT COUNT(*) FROM TUTTECAUSALI");
        s.dopo = conta("SELECT COUNT(*) FROM PDC WHERE CONTO = '9999'");
        s.spegnimento = conta("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE");
      }
      c.close();
    }
    QSqlDatabase::removeDatabase("stato");
    return s;
  }

  // LudrafinRK --backup; the file it names.
  QString backup() {
    const test::FineProcesso f = EseguiLudrafin({"--backup", "--cartella", cartella_.path()});
    EXPECT_EQ(f.codice, 0) << f.uscita.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression("terminata correttamente\\. (\\S+\\.gbak)").match(f.uscita);
    EXPECT_TRUE(m.hasMatch()) << f.uscita.toStdString();
    return m.captured(1);
  }

  bool fileRipristino() const { return QFileInfo::exists(contabile().percorso + ".ripristino"); }

  static inline test::ServerDiSuite server_;
  bool suServer_ = true;
  QTemporaryDir cartella_, dati_;
};

// The parameter: the databases on the test's private server (true) or embedded (false).
class RipristinoSicuro : public CartellaRipristino, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    suServer_ = GetParam();
    CartellaRipristino::SetUp();
  }
};

TEST_P(RipristinoSicuro, BackupTroncatoLasciaIlDatabaseInLinea) {
  prepara(2000);
  const QString file = backup();
  ASSERT_FALSE(file.isEmpty());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.resize(f.size() / 2));
  f.close();
  scrivi("INSERT INTO PDC (CONTO) VALUES ('9999')");
  const Stato prima = stato();
  ASSERT_EQ(prima.conti, 2001);
  ASSERT_GT(prima.causali, 0);

  const test::FineProcesso r = EseguiLudrafin({"--ripristina", file, "--cartella", cartella_.path()});
  EXPECT_EQ(r.codice, 1) << r.uscita.toStdString();
  EXPECT_TRUE(r.uscita.contains("Il file di BACKUP non è leggibile")) << r.uscita.toStdString();
  EXPECT_TRUE(r.uscita.contains("Il database attuale non è stato modificato."))
      << r.uscita.toStdString();
  EXPECT_EQ(stato(), prima);
  EXPECT_EQ(prima.spegnimento, 0);
  EXPECT_FALSE(fileRipristino());
  // The next run works on it as before.
  const test::FineProcesso dopo = EseguiLudrafin({"--crea-aggiorna", cartella_.path()});
  EXPECT_EQ(dopo.codice, 0) << dopo.uscita.toStdString();
}

TEST_P(RipristinoSicuro, BackupDiUnAltroDatabaseRifiutato) {
  prepara(10);
  const Stato prima = stato();
  // Another database of the suite, saved with gbak as any backup.
  const DestinazioneDb altro = destinazione("OVRK.FDB");
  ASSERT_TRUE(CreaDatabase(altro).ok);
  {
    QSqlDatabase c = test::apriDestinazione(altro, "altro");
    EXPECT_TRUE(EseguiControllato(c, "CREATE TABLE ARTICOLI (CODICE VARCHAR(20))"));
    c.close();
  }
  QSqlDatabase::removeDatabase("altro");
  RichiestaGbak g;
  const QString file = QDir(dati_.path()).filePath("OVRK.gbak");
  g.argomenti = {"-b", altro.percorso, file};
  g.utente = altro.utente;
  g.password = altro.password;
  g.server = altro.server();
  const EsitoGbak salvato = EseguiGbak(g);
  ASSERT_TRUE(salvato.ok) << salvato.errore.toStdString();

  const test::FineProcesso r = EseguiLudrafin({"--ripristina", file, "--cartella", cartella_.path()});
  EXPECT_EQ(r.codice, 1) << r.uscita.toStdString();
  EXPECT_TRUE(r.uscita.contains("Il file di BACKUP non contiene l'archivio della contabilità"))
      << r.uscita.toStdString();
  EXPECT_TRUE(r.uscita.contains("VERSIONE")) << r.uscita.toStdString();
  EXPECT_EQ(stato(), prima);
  EXPECT_FALSE(fileRipristino());
}

INSTANTIATE_TEST_SUITE_P(, RipristinoSicuro, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

// SIGTERM while the server restores the side file, or while it replaces the database: the
// program waits for the server's work, then says truthfully what the database holds, which no
// later work of the server changes.
struct MomentoSegnale {
  const char* nome;
  bool sostituzione;  // during the replacement of the database (else the side file)
};
void PrintTo(const MomentoSegnale& m, std::ostream* os) { *os << m.nome; }

class SegnaleNelRipristinoSuServer : public CartellaRipristino,
                                     public ::testing::WithParamInterface<MomentoSegnale> {};

ino_t inode(const QString& file) {
  struct stat s {};
  return ::stat(QFile::encodeName(file).constData(), &s) == 0 ? s.st_ino : 0;
}

TEST_P(SegnaleNelRipristinoSuServer, DiceCosaContieneIlDatabase) {
  const MomentoSegnale m = GetParam();
  prepara(150000);
  const QString file = backup();
  ASSERT_FALSE(file.isEmpty());
  scrivi("INSERT INTO PDC (CONTO) VALUES ('9999')");
  const Stato prima = stato();
  const QString database = contabile().percorso;
  const ino_t originale = inode(database);
  const qint64 dimensione = QFileInfo(database).size();

  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(ProgrammaLudrafin(), {"--ripristina", file, "--cartella", cartella_.path()});
  ASSERT_TRUE(p.waitForStarted(10000));
  QElapsedTimer attesa;
  attesa.start();
  // The replacement makes the file again: a new one (its number may be the old one's, freed a
  // moment before), small at first.
  auto momento = [&] {
    if (!m.sostituzione) return QFileInfo::exists(database + ".ripristino");
    const ino_t ora = inode(database);
    return ora != 0 && (ora != originale || QFileInfo(database).size() < dimensione / 2);
  };
  while (!momento() && attesa.elapsed() < 60000 && !p.waitForFinished(1)) {
  }
  ASSERT_TRUE(test::segnala(p, SIGTERM)) << "the restore ended before the signal";
  const test::FineProcesso f = test::attendiFine(p, 120000);
  EXPECT_EQ(f.codice, 128 + SIGTERM) << f.uscita.toStdString();
  const Stato detto = stato();
  EXPECT_EQ(detto.spegnimento, 0);
  if (m.sostituzione) {
    EXPECT_TRUE(f.uscita.contains("Operazione di RIPRISTINO terminata correttamente."))
        << f.uscita.toStdString();
    EXPECT_EQ(detto.dopo, 0);
    EXPECT_EQ(detto.conti, prima.conti - 1);
  } else {
    EXPECT_TRUE(f.uscita.contains("Ripristino interrotto dal segnale SIGTERM."))
        << f.uscita.toStdString();
    EXPECT_TRUE(f.uscita.contains("Il database attuale non è stato modificato."))
        << f.uscita.toStdString();
    EXPECT_EQ(detto, prima);
  }
  EXPECT_FALSE(fileRipristino());
  // Nothing of the server's is still at work on it.
  QTest::qWait(1500);
  EXPECT_EQ(stato(), detto);
}

INSTANTIATE_TEST_SUITE_P(, SegnaleNelRipristinoSuServer,
                         ::testing::Values(MomentoSegnale{"NellaCopia", false},
                                           MomentoSegnale{"NellaSostituzione", true}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace orv::contabilita
