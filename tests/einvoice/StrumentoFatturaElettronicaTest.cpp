// The headless e-invoice tool run as reviewers and scripts run it, on the program folder of the
// tests' archive: its commands, outputs and exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>

#include "tests/einvoice/SupportoFatturaPA.h"
#include "tests/support/TestSupport.h"

namespace orv::test {
namespace {

const QString kProgramma = QStringLiteral(ORV_BIN_DIR "/orv_fattura_elettronica");

struct Uscita {
  int codice = -1;
  QJsonObject json;
  QString errori;
};

class StrumentoFE : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFile::exists(kProgramma)) GTEST_SKIP() << "build orv_fattura_elettronica first";
    a.Fattura();
  }
  Uscita Esegui(const QStringList& argomenti) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", cartellaFirebird());
    env.insert("XDG_DATA_HOME", a.p.utente());
    p.setProcessEnvironment(env);
    p.start(kProgramma, QStringList{"--cartella-programma", a.p.cartella(),
                                    QDir(a.p.cartella()).filePath("Archivio/OVRK.FDB")} +
                            argomenti);
    EXPECT_TRUE(p.waitForFinished(180000));
    return {p.exitCode(), QJsonDocument::fromJson(p.readAllStandardOutput()).object(),
            QString::fromUtf8(p.readAllStandardError())};
  }
  Archivio a{true};
};

TEST_F(StrumentoFE, ScriviInviabileEInviaSenzaServizio) {
  const QString file = QDir(a.p.cartella()).filePath("uscita.xml");
  Uscita u = Esegui({"scrivi", "100", file});
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json.value("nome_file").toString().toStdString(), "IT01234567890_00008.xml");
  EXPECT_EQ(u.json.value("progressivo_invio").toInt(), 8);
  EXPECT_EQ(u.json.value("anomalie").toArray().size(), 0);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray testo = f.readAll();
  EXPECT_FALSE(testo.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(XmlLint(testo).toStdString(), "");

  u = Esegui({"inviabile", "100"});
  EXPECT_EQ(u.codice, 0);
  EXPECT_EQ(u.json.value("risultato").toString().toStdString(), "OK");

  // No service configured: made, kept with the document, state unchanged, said so.
  u = Esegui({"invia", "100", "abc"});
  EXPECT_EQ(u.codice, 2);
  u = Esegui({"invia", "100"});
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json.value("risultato").toString().toStdString(), "");
  EXPECT_TRUE(u.errori.contains("Servizio di invio non configurato: file XML generato e allegato, non inviato."))
      << u.errori.toStdString();
  EXPECT_EQ(a.p.valore("select coalesce(FEL_ULTSTATO, '') from DOCT where PROGRESSIVO=100")
                .toString().trimmed().toStdString(), "");
  QSqlQuery q(a.p.dm().ConneDocExt);
  ASSERT_TRUE(q.exec("select count(*) from DOCUMENTI where PROPRIETARIO=100"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_F(StrumentoFE, DocumentoGiaInviatoEAnomalie) {
  a.sql("update DOCT set FEL_ULTSTATO='XML' where PROGRESSIVO=100");
  Uscita u = Esegui({"inviabile", "100"});
  EXPECT_EQ(u.codice, 1);
  EXPECT_EQ(u.json.value("risultato").toString().toStdString(),
            "ERRORE FATTURA nr. 15/A:  _DOCUMENTO_ già inviato ");
  a.sql("update PARAMETRI set ALBO_REGFISC=null");
  const QString file = QDir(a.p.cartella()).filePath("anomalo.xml");
  u = Esegui({"scrivi", "100", file});
  EXPECT_EQ(u.codice, 1);
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_TRUE(u.json.value("anomalie").toArray().contains(
      "CedentePrestatore-->Regime fiscale  ASSENTE (inserire sigla in parametri)  "));
  EXPECT_EQ(Esegui({"scrivi", "x", file}).codice, 2);
  EXPECT_EQ(Esegui({"sconosciuto"}).codice, 2);
}

TEST_F(StrumentoFE, ImportaCampioneERifiutaFPR02) {
  const QString campioni = QStringLiteral(ORV_REFDATA "/fatturapa/samples/official/");
  a.sql("delete from ALIVA where CODICE='02S'");
  Uscita u = Esegui({"importa", campioni + "IT01234567890_FPR03.xml", "--risposte", "100"});
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json.value("documenti").toArray().size(), 2);
  EXPECT_TRUE(u.json.value("messaggi").toArray().first().toString().startsWith("Nessun candidato"));
  u = Esegui({"importa", campioni + "IT01234567890_FPR02.xml"});
  EXPECT_EQ(u.codice, 1);
  EXPECT_TRUE(u.errori.contains("File non conforme al formato FatturaPA: ")) << u.errori.toStdString();
  EXPECT_EQ(u.json.value("documenti").toArray().size(), 0);
}

}  // namespace
}  // namespace orv::test
