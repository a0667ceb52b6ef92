// orv_listini_db's first runs on two desks at once, with the price-list database configured on a
// private server or embedded: both end with exit 0 on one structure (the price lists' and the
// images'), identical to embedded, and CFGDB.txt stays byte for byte as it was; a later run
// tells the database as opened, not as new.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/CatalogoFb.h"
#include "tests/support/ServerFirebird.h"
#include "tests/support/TestSupport.h"

namespace orv {
namespace {

QString strumento() { return QStringLiteral(ORV_BIN_DIR "/orv_listini_db"); }

QByteArray leggi(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

DestinazioneDb embedded(const QString& percorso) {
  DestinazioneDb d;
  d.percorso = percorso;
  d.utente = "SYSDBA";
  d.password = "masterkey";
  return d;
}

class ListiniSuServer : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { server_.avvia(); }
  static void TearDownTestSuite() { server_.ferma(); }

  void SetUp() override {
    if (!QFileInfo(strumento()).isExecutable()) GTEST_SKIP() << "orv_listini_db not built";
    if (GetParam()) {
      ORV_SERVER_RICHIESTO(server_);
    }
    if (riferimento_.isEmpty()) {
      // What a first run in an empty folder makes embedded.
      QTemporaryDir vuota;
      QProcess p;
      p.start(strumento(), {vuota.path()});
      ASSERT_TRUE(p.waitForFinished(300000));
      ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
      const QString archivio = QDir(vuota.path()).filePath("Archivio");
      const QString cartella = QFileInfo::exists(QDir(archivio).filePath("Pexoral.FDB")) ? archivio
                                                                                         : vuota.path();
      riferimento_ = test::impronta(embedded(QDir(cartella).filePath("Pexoral.FDB")), "rif_listini");
      riferimentoImmagini_ =
          test::impronta(embedded(QDir(cartella).filePath("PEXORAL_I.FDB")), "rif_immagini");
      ASSERT_FALSE(riferimento_.isEmpty());
      ASSERT_FALSE(riferimentoImmagini_.isEmpty());
    }
  }

  DestinazioneDb destinazione(const QString& file) const {
    const QString nome = QString::fromLatin1(
        ::testing::UnitTest::GetInstance()->current_test_info()->name()).section('/', 0, 0);
    // The image database is named after the price lists' file: a folder of its own per test.
    if (GetParam()) {
      QDir(server_->cartellaDati()).mkpath(nome);
      return server_->destinazione(nome + '/' + file);
    }
    return embedded(QDir(dati_.path()).filePath(file));
  }

  QByteArray configurazione() const {
    const QByteArray generale =
        GetParam() ? server_->generale()
                   : QByteArray("[Generale]\nProtocol=Local\nUser_Name=SYSDBA\nPassword=masterkey\n");
    return generale + "[Listini]\nDatabase=" + destinazione("Pexoral.FDB").percorso.toUtf8() + "\n";
  }

  QString scrivania(QTemporaryDir& cartella) const {
    QFile f(cartella.filePath("CFGDB.txt"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(configurazione());
    return cartella.path();
  }

  static inline test::ServerDiSuite server_;
  static QStringList riferimento_, riferimentoImmagini_;
  QTemporaryDir dati_;
};

QStringList ListiniSuServer::riferimento_, ListiniSuServer::riferimentoImmagini_;

TEST_P(ListiniSuServer, DuePrimiAvviiInsiemeUnaStrutturaEConfigurazioneIntatta) {
  QTemporaryDir primaCartella, secondaCartella;
  const QString prima = scrivania(primaCartella), seconda = scrivania(secondaCartella);
  QProcess a, b;
  a.start(strumento(), {prima});
  b.start(strumento(), {seconda});
  ASSERT_TRUE(a.waitForFinished(300000));
  ASSERT_TRUE(b.waitForFinished(300000));
  EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
  EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
  EXPECT_EQ(test::differenze(test::impronta(destinazione("Pexoral.FDB"), "listini"), riferimento_), "");
  EXPECT_EQ(test::differenze(test::impronta(destinazione("PEXORAL_I.FDB"), "immagini"), riferimentoImmagini_),
            "");
  EXPECT_EQ(leggi(QDir(prima).filePath("CFGDB.txt")), configurazione());
  EXPECT_EQ(leggi(QDir(seconda).filePath("CFGDB.txt")), configurazione());

  QProcess dopo;
  dopo.start(strumento(), {prima});
  ASSERT_TRUE(dopo.waitForFinished(300000));
  EXPECT_EQ(dopo.exitCode(), 0);
  const QString uscita = QString::fromUtf8(dopo.readAllStandardOutput());
  EXPECT_TRUE(uscita.contains(destinazione("Pexoral.FDB").percorso + " (aperto)")) << uscita.toStdString();
  // Nothing of a server's databases beside the program.
  if (GetParam()) {
    EXPECT_FALSE(QDir(QDir(prima).filePath("Archivio")).exists());
  }
}

INSTANTIATE_TEST_SUITE_P(, ListiniSuServer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

}  // namespace
}  // namespace orv
