// The headless tool orv_integrazioni: its lines in and out, its exit codes, the ledger account
// of a subject stored into a real main database, and the e-mail sent to a real SMTP server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>

#include "core/bindings/RuoliConti.h"
#include "platform/PontiAbi.h"
#include "platform/Segreti.h"
#include "tests/support/ServerSmtp.h"
#include "tests/bridges/SupportoPonti.h"
#include "tests/support/TestSupport.h"

namespace orv::test {
namespace {

// The defaults describe a run without a result: -1 is none of the exit codes expected from the
// tool.
struct Esito {
  int codice = -1;
  QList<QJsonObject> righe;
  QByteArray errori;
};

// Runs the tool as a separate process, feeds it the whole input and collects its output. The waits
// use EXPECT because ASSERT needs a function returning void.
Esito Esegui(const QStringList& argomenti, const QByteArray& ingresso = {}) {
  QProcess p;
  p.start(QDir(CartellaBin()).filePath("orv_integrazioni"), argomenti);
  EXPECT_TRUE(p.waitForStarted(10000));
  p.write(ingresso);
  // Signals end of input. Without it a tool that reads until the end would keep waiting, and the
  // run would last the full 120 seconds.
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(120000));
  Esito e;
  // A crash becomes -2, so it cannot be confused with the exit codes 0, 1 and 2. Below, an output
  // line that is not a JSON object still adds an empty entry, so the size checks count it.
  e.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  for (const QByteArray& r : p.readAllStandardOutput().split('\n'))
    if (!r.trimmed().isEmpty()) e.righe << QJsonDocument::fromJson(r).object();
  e.errori = p.readAllStandardError();
  return e;
}

TEST(OrvIntegrazioni, UnaRigaPerRigaEUscita2PerUnaRigaIllegibile) {
  CartellaProgramma cartella;
  cartella.collegaTarvessa();
  // Adjacent literals are joined by the compiler, so only the \n escapes separate requests: five
  // in all, the second unreadable. It costs exit code 2 but does not stop the three after it, and
  // each request gets its own answer in the same position.
  const Esito e = Esegui(
      {"chiamate", "--cartella-programma", cartella.percorso()},
      "[\"listini\",\"HideShow\",[true]]\n"
      "non json\n"
      "[\"xmldataset\",\"SQL\",\"<R><SQL><fielddefs><f name=\\\"D\\\" datatype=\\\"datetime\\\"/>"
      "</fielddefs><recorddata count=\\\"1\\\"><r><v name=\\\"D\\\" value=\\\"2021-03-15 "
      "10:20:30\\\"/>"
      "</r></recorddata></SQL></R>\"]\n"
      "[\"xmldataset\",\"SQL\",\"<R><SQL><fielddefs><f name=\\\"T\\\"/></fielddefs><recorddata "
      "count=\\\"1\\\">"
      "<r><v name=\\\"T\\\"/></r></recorddata></SQL></R>\"]\n"
      "[\"fe\",\"ftpasenddocument\",[\"u\",\"n\",\"p\",\"<x/>\"]]\n");
  EXPECT_EQ(e.codice, 2) << e.errori.toStdString();
  ASSERT_EQ(e.righe.size(), 5);
  EXPECT_TRUE(e.righe[0].value("caricata").toBool());
  EXPECT_EQ(e.righe[0].value("listaGrossisti").toArray(), (QJsonArray{"ACME", "MET"}));
  EXPECT_TRUE(e.righe[0].contains("risultato"));
  EXPECT_TRUE(e.righe[1].value("errore").toString().startsWith("Riga non leggibile"));
  // The blank between date and time becomes a T, the ISO form.
  EXPECT_EQ(e.righe[2].value("righe").toArray().at(0).toObject().value("D").toString(),
            QStringLiteral("2021-03-15T10:20:30"));
  // The field has no datatype and its cell no value; the tool reports this as an error on that
  // line and goes on.
  EXPECT_EQ(e.righe[3].value("errore").toString(), QStringLiteral("Parametri non corretti"));
  // Only the price-list library is linked into this folder, so the "fe" call answers with an error
  // text in "risultato", not in "errore".
  EXPECT_EQ(e.righe[4].value("risultato").toString(), QStringLiteral("ERRORE: DLL non registrata"));
  // The log is read through the folder, since the calls were made in another process. It shows
  // that the tool closes the library before it ends.
  EXPECT_TRUE(cartella.registro().contains("Tarvessa DESTROYLISTINI null"));
}

TEST(OrvIntegrazioni, IlMastrinoDiUnSoggettoSiSalvaInArchivio) {
  CartellaProgramma cartella;
  cartella.collegaBridge(dllkq::NomeLibreria);
  cartella.creaContabilita();
  QList<std::tuple<QString, QString, QString>> ruoli;
  // Takes the roles from the program's own table and gives them all the same account, 0401-0001,
  // so the expected ledger account does not depend on which role is used.
  for (const RuoliConti::Ruolo& r : RuoliConti::Ruoli())
    ruoli << std::tuple{QStringLiteral("Conti"), QString::fromLatin1(r.elemento),
                        QStringLiteral("0401-0001")};
  cartella.impostaContabilita(ruoli);
  // Qt keeps connections in a table shared by the whole process, so a random name avoids a clash
  // with other tests.
  const QString nome = "archivio_" + QUuid::createUuid().toString(QUuid::Id128);
  {
    QSqlDatabase db = ArchivioConTabelle(cartella.file("OVRK.FDB"), {"SOGGETTI"}, nome);
    // Qualified because the process runner above has the same name and, inside the unnamed
    // namespace, hides the SQL helper.
    orv::test::Esegui(db,
                      "INSERT INTO SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, PIVA) VALUES "
                      "(123, 'C', 'ACME', '01234567890')");
    db.close();
  }
  // Must follow the closing brace: Qt requires that no QSqlDatabase object still refers to a
  // connection when it is removed. The archive is also closed before the tool opens it.
  QSqlDatabase::removeDatabase(nome);
  const Esito e = Esegui({"chiamate", "--cartella-programma", cartella.percorso(), "--archivio",
                          cartella.file("OVRK.FDB")},
                         "[\"ludrafin\",\"ConfigurazioneConti\",[]]\n[\"mastrino\",123]\n");
  EXPECT_EQ(e.codice, 0) << e.errori.toStdString();
  ASSERT_EQ(e.righe.size(), 2);
  EXPECT_EQ(e.righe[0].value("risultato").toInt(), 0);
  // Tied to the number of roles in the program, so adding or removing one means updating this
  // count.
  EXPECT_EQ(e.righe[0].value("ruoli").toObject().size(), 19);
  // The subject's number, 123, is padded to four digits and added to the account: 0401-0001 gives
  // 0401-0001-0123.
  EXPECT_EQ(e.righe[1].value("newcsp").toString(), QStringLiteral("0401-0001-0123"));
  EXPECT_TRUE(e.righe[1].value("messaggi").toArray().isEmpty());
  {
    // Opens the archive again to check that the account was really stored and not merely printed
    // by the tool. The same connection name can be used because it was removed above.
    QSqlDatabase db = apriDatabase(cartella.file("OVRK.FDB"), nome);
    EXPECT_EQ(Valore(db, "SELECT PARTITARIO FROM SOGGETTI WHERE PROGRESSIVO = 123").toString(),
              QStringLiteral("0401-0001-0123"));
    db.close();
  }
  QSqlDatabase::removeDatabase(nome);
}

TEST(OrvIntegrazioni, EmailInviataNonInviataEArgomentiErrati) {
  CartellaProgramma cartella;
  ServerSmtp server(ServerSmtp::Chiaro);
  const QString impostazioni = cartella.file("posta.ini");
  // Opening with WriteOnly empties the file, so a second call replaces the settings. The ASSERT
  // inside leaves only the lambda, not the test.
  const auto scrivi = [&impostazioni](int porta) {
    QFile f(impostazioni);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[Posta]\r\nRagione sociale mittente=Impianti "
        "Rossi\r\nFromAddress=ufficio@rossi.example\r\n"
        "Host=127.0.0.1\r\nPort=" +
        QByteArray::number(porta) + "\r\nUserName=u\r\nPassword=p\r\n");
  };
  scrivi(server.porta());
  const QStringList base{"email",
                         "--cartella-programma",
                         cartella.percorso(),
                         "--impostazioni",
                         impostazioni,
                         "--oggetto",
                         "DDT_5.pdf",
                         "--destinatario",
                         "cliente@example.com",
                         "--corpo",
                         "Buongiorno"};
  Esito e = Esegui(base);
  EXPECT_EQ(e.codice, 0) << e.errori.toStdString();
  ASSERT_EQ(e.righe.size(), 1);
  EXPECT_TRUE(e.righe[0].value("inviato").toBool());
  EXPECT_TRUE(server.messaggio(1).contains("Subject: DDT_5.pdf da Impianti Rossi"));
  // Port 1 normally has no listener, so the same arguments now fail. Exit code 1 means the message
  // was not sent, and the general text comes last among the messages.
  scrivi(1);
  e = Esegui(base);
  EXPECT_EQ(e.codice, 1);
  ASSERT_EQ(e.righe.size(), 1);
  EXPECT_FALSE(e.righe[0].value("inviato").toBool());
  EXPECT_EQ(e.righe[0].value("messaggi").toArray().last().toString(),
            QStringLiteral("Un errore impedisce il corretto invio del messaggio."));
  // Recipient and program folder are missing. Code 2 separates wrong arguments from a failed send.
  e = Esegui({"email", "--impostazioni", impostazioni, "--oggetto", "x"});
  EXPECT_EQ(e.codice, 2);
}

TEST(OrvIntegrazioni, EmailConIParametriDellArchivioELaPasswordCifrata) {
  CartellaProgramma cartella;
  ServerSmtp server(ServerSmtp::Chiaro);
  // Encrypts with the key in this folder's configuration file. The tool is given the same folder,
  // so it can find the key and decrypt the value.
  const EsitoSegreto password = CifraSegreto(QStringLiteral("segreta"), cartella.fileConfigurazione());
  ASSERT_TRUE(password.ok);
  const QString nome = "archivio_" + QUuid::createUuid().toString(QUuid::Id128);
  {
    QSqlDatabase db = ArchivioConTabelle(cartella.file("OVRK.FDB"), {"PARAMETRI"}, nome);
    // The two placeholders are bound in order: the port chosen by the server, then the encrypted
    // password.
    orv::test::Esegui(db, "INSERT INTO PARAMETRI (CODDITTA, RAGSOC, EMAILINVIO, HOSTSMTP, PORTASMTP, "
                          "USERINVIO, PWDINVIO, SSL) VALUES ('000', 'Impianti Rossi', "
                          "'ufficio@rossi.example', '127.0.0.1', ?, 'mittente', ?, 'N')",
                      {QString::number(server.porta()), password.valore});
    db.close();
  }
  QSqlDatabase::removeDatabase(nome);
  // No settings file is given, so sender, host and port come from the PARAMETRI row. The company
  // name in the subject confirms it.
  const Esito e = Esegui({"email", "--cartella-programma", cartella.percorso(), "--archivio",
                          cartella.file("OVRK.FDB"), "--oggetto", "FATTURA_9.pdf", "--destinatario",
                          "cliente@example.com"});
  EXPECT_EQ(e.codice, 0) << e.errori.toStdString();
  ASSERT_EQ(server.ricevuti(), 1);
  EXPECT_TRUE(server.messaggio(1).contains("Subject: FATTURA_9.pdf da Impianti Rossi"));
}

}  // namespace
}  // namespace orv::test
