// The headless tools of the payments and of the registration message, run as programs: their
// output, what they write and their exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/schema/StrutturaCorrente.h"
#include "tests/support/Strumento.h"
#include "tests/support/TestSupport.h"

namespace {

using Esito = orv::test::EsitoStrumento;

// Each test gets its own copy of the database and one payable deadline of 1000 with 200 withheld.
// The tool runs as a separate process on that file, and the tests then query the file themselves
// instead of trusting its output alone.
class StrumentoPagamenti : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp at once, so no database is copied, and GoogleTest then does not
    // run the test body.
    if (!QFile::exists(programma)) GTEST_SKIP() << "build orv_pagamenti first";
    archivio = orv::test::copiaDatabaseCorrente(dir.path());
    sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, DATA, RAGSOC, DESC1, IMPORTO, RITENUTA, "
        "TOTPAGATO, STATOPAG, MODOPAG, BANCA_INTERNA, PAGCONRIBA) values (100, 'P', '2024-11-30', "
        "'ROSSI SRL', 'Rata 1', 1000, 200, 0, 'N', 'cassa', 'CASSA', 'D')");
  }
  // The database path always comes first and the command after it. The user folder is placed in
  // the temporary directory, so it goes away with the test.
  Esito esegui(const QStringList& argomenti) {
    return orv::test::eseguiStrumento(programma, QStringList{archivio} + argomenti,
                                      {.utente = dir.filePath("utente")});
  }
  QVariant sql(const QString& testo) { return orv::test::sqlSuFile(archivio, testo); }

  const QString programma = QStringLiteral(ORV_BIN_DIR) + "/orv_pagamenti";
  QTemporaryDir dir;
  QString archivio;
};

// The proposal takes the whole unpaid amount, the deadline's own date and P because the deadline
// is payable. The empty payments table shows that asking for it records nothing.
TEST_F(StrumentoPagamenti, PropostaNonScriveNulla) {
  const Esito e = esegui({"proposta", "100"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonObject pag = e.json.value("pagamento").toObject();
  EXPECT_EQ(pag.value("IMPORTO").toDouble(), 1000.0);
  EXPECT_EQ(pag.value("PRP").toString(), "P");
  EXPECT_EQ(pag.value("DATAPAGRISC").toString(), "2024-11-30");
  EXPECT_EQ(sql("select count(*) from PAGRISC").toInt(), 0);
}

// Paying 500 of 1000 withholds the same share of the 200, so 100. That creates a new deadline for
// the tax, due on the 16th of the month after the payment: paid on 10 December 2024, due on 16
// January 2025. The amount is sent as text with a decimal comma.
TEST_F(StrumentoPagamenti, RegistraConRitenutaEPoiElenca) {
  const Esito e = esegui({"registra", "100", R"({"IMPORTO":"500,00","DATAPAGRISC":"2024-12-10"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonObject o = e.json;
  EXPECT_EQ(o.value("pagamento").toObject().value("RITENUTA").toDouble(), 100.0);
  EXPECT_EQ(o.value("scadenza").toObject().value("TOTPAGATO").toDouble(), 500.0);
  EXPECT_EQ(o.value("scadenza").toObject().value("STATOPAG").toString(), "P");
  const QJsonObject rit = o.value("scadenza_ritenuta").toObject();
  EXPECT_EQ(rit.value("IMPORTO").toDouble(), 100.0);
  EXPECT_EQ(rit.value("DATA").toString(), "2025-01-16");
  EXPECT_EQ(rit.value("DESC1").toString(), "RITENUTA D'ACCONTO DA VERSARE (ROSSI SRL)");
  EXPECT_TRUE(o.value("messaggi").isArray());

  // The period is matched against the payment date, as the deadline itself is of November. The
  // limits are reversed on purpose, and 600 to 100 still finds the 500, shown negative because it
  // is money going out.
  const Esito l = esegui({"elenco", R"({"dal":"2024-12-01","al":"2024-12-31","importo_da":600,"importo_a":100})"});
  ASSERT_EQ(l.codice, 0) << l.errori.toStdString();
  ASSERT_EQ(l.documento.array().size(), 1);
  EXPECT_EQ(l.documento.array().at(0).toObject().value("IMPORTO_PAGAMENTO").toDouble(), -500.0);
}

// Exit code 1 means the request was understood but cannot be carried out; 2 means that the
// arguments themselves are wrong.
struct CasoRifiuto {
  QStringList argomenti;
  int codice;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const CasoRifiuto& c, std::ostream* os) {
  *os << c.argomenti.value(0).toStdString() << " uscita " << c.codice;
}
class RifiutiPagamenti : public StrumentoPagamenti,
                         public ::testing::WithParamInterface<CasoRifiuto> {};

// A refusal must explain itself on the error output and leave both tables alone; the one deadline
// counted is the one from SetUp.
TEST_P(RifiutiPagamenti, NienteScrittoECodiceDUscita) {
  const Esito e = esegui(GetParam().argomenti);
  EXPECT_EQ(e.codice, GetParam().codice) << e.errori.toStdString();
  EXPECT_FALSE(e.errori.isEmpty());
  EXPECT_EQ(sql("select count(*) from PAGRISC").toInt(), 0);
  EXPECT_EQ(sql("select count(*) from SCADENZE").toInt(), 1);
}

// Code 1 covers an unknown deadline, an amount that is not a number, a date that does not exist
// and a receipt on a payable deadline. Code 2 covers a field that cannot be set, broken JSON, an
// id that is not a number, an unknown filter and an unknown command.
INSTANTIATE_TEST_SUITE_P(
    Casi, RifiutiPagamenti,
    ::testing::Values(CasoRifiuto{{"proposta", "99"}, 1},
                      CasoRifiuto{{"registra", "100", R"({"IMPORTO":"mille"})"}, 1},
                      CasoRifiuto{{"registra", "100", R"({"DATAPAGRISC":"31/02/2024"})"}, 1},
                      CasoRifiuto{{"registra", "100", R"({"PRP":"R"})"}, 1},
                      CasoRifiuto{{"registra", "100", R"({"TOTPAGATO":5})"}, 2},
                      CasoRifiuto{{"registra", "100", "non json"}, 2},
                      CasoRifiuto{{"proposta", "x"}, 2},
                      CasoRifiuto{{"elenco", R"({"chissà":1})"}, 2},
                      CasoRifiuto{{"sconosciuto"}, 2}));

// Sender and listener are two processes that must share one runtime directory to meet. A temporary
// one keeps them apart from whatever runs in the user's session.
class StrumentoMessaggio : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFile::exists(programma)) GTEST_SKIP() << "build orv_messaggio_kq first";
    // Starts from the full system environment and changes one variable, because setting an
    // environment on QProcess replaces the inherited one entirely.
    env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
  }
  Esito esegui(const QStringList& argomenti) {
    return orv::test::eseguiStrumento(programma, argomenti,
                                      {.con = {{"XDG_RUNTIME_DIR", runtime.path()}}, .attesa = 20000});
  }
  const QString programma = QStringLiteral(ORV_BIN_DIR) + "/orv_messaggio_kq";
  QTemporaryDir runtime;
  QProcessEnvironment env;
};

TEST_F(StrumentoMessaggio, InviaAdAscoltaEScriveIByte) {
  QProcess ascolta;
  ascolta.setProcessEnvironment(env);
  ascolta.start(programma, {"ascolta", "20"});
  // The listener announces that it is ready before anything is sent; a message sent earlier could
  // find nobody there.
  ASSERT_TRUE(ascolta.waitForReadyRead(20000));
  EXPECT_EQ(ascolta.readLine().trimmed(), R"({"in_ascolto":true})");

  // The exit code is 0 whether or not the message was delivered, so the outcome is read from the
  // reply.
  auto invia = [&](const QString& json) {
    const Esito e = esegui({"invia", json});
    EXPECT_EQ(e.codice, 0);
    return e.json.value("inviato").toBool();
  };
  EXPECT_TRUE(invia(R"({"nreg":123,"data":"15/03/2024"})"));
  EXPECT_FALSE(invia(R"({"nreg":-1,"data":"15/03/2024"})"));
  // The line may already be in the buffer, in which case waiting for new data would run until the
  // timeout; hence the check first.
  ASSERT_TRUE(ascolta.canReadLine() || ascolta.waitForReadyRead(20000));
  const QJsonObject m = QJsonDocument::fromJson(ascolta.readLine()).object();
  EXPECT_EQ(m.value("tipo").toInt(), 0);
  // The number is padded with zeros to 18 digits and followed by the 10 characters of the date, 28
  // in all, plus a closing zero byte. The explicit length stops the literal's own terminator from
  // being counted.
  EXPECT_EQ(QByteArray::fromHex(m.value("esadecimale").toString().toLatin1()),
            QByteArray("00000000000000012315/03/2024", 28) + QByteArray(1, '\0'));
  ascolta.kill();
  // Waiting for the process to end makes sure that the next send really finds no listener.
  ascolta.waitForFinished();
  // Nobody listens any more: not delivered, no error.
  EXPECT_FALSE(invia(R"({"nreg":5,"data":"2024-03-15"})"));
}

// Missing fields, a number given as text, a count that is not numeric and an unknown command are
// all usage errors, code 2.
TEST_F(StrumentoMessaggio, ArgomentiErrati) {
  for (const QStringList& a : {QStringList{"invia", "{}"}, QStringList{"invia", R"({"nreg":"x","data":"15/03/2024"})"},
                               QStringList{"ascolta", "zero"}, QStringList{"boh"}}) {
    EXPECT_EQ(esegui(a).codice, 2) << a.join(' ').toStdString();
  }
}

}  // namespace
