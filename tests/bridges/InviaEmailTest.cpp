// E-mail sending: where the settings come from, the mail client through xdg-email, and SMTP
// against a real server on 127.0.0.1, in clear, with implicit TLS and with STARTTLS.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/bindings/InviaEmail.h"
#include "platform/Interazione.h"
#include "platform/Segreti.h"
#include "platform/dataset/MemTable.h"
#include "tests/support/ServerSmtp.h"
#include "tests/bridges/SupportoPonti.h"

namespace orv::test {
namespace {

// These 24 bytes become exactly 32 base64 characters, with no padding and no line wrap, so the
// clear-text test can look for the encoded attachment as one unbroken string. A document over 57
// bytes would exceed the 76-character limit of a MIME line and could be split.
constexpr char kPdf[] = "%PDF-1.4\n% un documento\n";

class InvioEmail : public ::testing::Test {
 protected:
  // Builds the one-record settings table that the sending tests start from. The fields are
  // declared before Open, and the record is complete and posted before a test changes it.
  // SICUREZZASMTP gets no value here, so SSL decides the security until a test sets it.
  void SetUp() override {
    for (const char* c : {"RAGSOC", "EMAILINVIO", "HOSTSMTP", "PORTASMTP", "USERINVIO", "PWDINVIO",
                          "SSL", "SICUREZZASMTP", "MSGINVIO"})
      parametri.AggiungiCampo(QString::fromLatin1(c), TipoDato::Testo, 250);
    ASSERT_TRUE(parametri.Open());
    ASSERT_TRUE(parametri.Append());
    imposta({{"RAGSOC", "Impianti Rossi"},
             {"EMAILINVIO", "ufficio@rossi.example"},
             {"HOSTSMTP", "127.0.0.1"},
             {"PORTASMTP", "25"},
             {"USERINVIO", "mittente"},
             {"PWDINVIO", "segreta"},
             {"SSL", "N"},
             {"MSGINVIO", "In allegato <DOCUMENTO>."}});
    ASSERT_TRUE(parametri.Post());
    pdf = dir.filePath("FATTURA_1_20240105.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kPdf);
  }
  // Changes only the named fields and leaves the others as they were, so a test lists just what
  // differs from SetUp. It opens an edit when the table is browsing and posts when it is editing;
  // for the record just appended in SetUp, the explicit Post there stores it.
  void imposta(const QList<std::pair<const char*, QString>>& valori) {
    if (parametri.State() == StatoDataSet::Consultazione) parametri.Edit();
    for (const auto& [campo, valore] : valori)
      parametri.SetValue(QString::fromLatin1(campo), valore);
    if (parametri.State() == StatoDataSet::Modifica) parametri.Post();
  }
  // Without an argument this only returns the path and touches nothing, which is how invia uses
  // it. With a certificate it appends a section rather than rewriting the file, because the key
  // used by CifraSegreto lives in the same file and must survive.
  QString fileCfg(const QString& ca = QString()) {
    const QString f = dir.filePath("CFGDB.txt");
    if (!ca.isEmpty()) {
      QFile c(f);
      EXPECT_TRUE(c.open(QIODevice::Append));
      c.write("[Posta]\r\nFileCA=" + ca.toUtf8() + "\r\n");
    }
    return f;
  }
  // Sends the fixture's PDF with a fixed subject and recipient. Errors end up in interazione,
  // which is not cleared between calls, so a test that sends twice sees the messages of both
  // through detti.
  bool invia(ClientSmtp* client = nullptr, const QString& corpo = QString(), bool mapi = false) {
    return InviaEmail(
        &parametri, QString(), client ? client : &smtp, QStringLiteral("FATTURA_1_20240105.pdf"),
        pdf, QStringLiteral("cliente@example.com"), false, mapi, corpo, fileCfg(), interazione);
  }
  QStringList detti() const { return interazione.testi(); }

  // gtest builds a new fixture for each test, so nothing written here reaches the next one. The
  // folder is declared first and therefore destroyed last, after the members that may still refer
  // to files in it.
  QTemporaryDir dir;
  MemTable parametri;
  QString pdf;
  ClientSmtp smtp;
  InterazioneRegistrata interazione;
};

TEST(ImpostazioniPosta, DaFileConIValoriPredefinitiEIlCorpoARighe) {
  QTemporaryDir d;
  const QString f = d.filePath("posta.ini");
  QFile file(f);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "[Posta]\r\nFromAddress=a@b.it\r\nHost=smtp.b.it\r\n[Posta_Messaggio]\r\n"
      "1=Gentile cliente, <DOCUMENTO>\r\n2=Saluti da <DOCUMENTO>=fine\r\n");
  // Closing flushes the buffered text; otherwise the reader could find an empty file.
  file.close();
  ImpostazioniPosta i;
  ASSERT_TRUE(LeggiPostaDaFile(f, i, true));
  // Port and SSL are absent from the file, so 25 and N are the defaults. Sender and host alone do
  // not make the settings complete.
  EXPECT_EQ(i.porta, QStringLiteral("25"));
  EXPECT_EQ(i.ssl, QStringLiteral("N"));
  EXPECT_FALSE(i.Complete());
  // The numbered body lines are joined with a bare carriage return. Only the first equals sign
  // separates key from text, so the one before "fine" stays in the body, and the placeholder is
  // replaced in both lines.
  EXPECT_EQ(SostituisciDocumento(i.corpo, "DOC.pdf"),
            QStringLiteral("Gentile cliente, DOC.pdf\rSaluti da DOC.pdf=fine"));
  EXPECT_FALSE(LeggiPostaDaFile(d.filePath("manca.ini"), i, true));
}

struct CasoSicurezza {
  const char* ssl;
  const char* sicurezza;
  SicurezzaSmtp attesa;
};

class Sicurezza : public ::testing::TestWithParam<CasoSicurezza> {};

TEST_P(Sicurezza, DaSslESicurezzaSmtp) {
  ImpostazioniPosta i;
  i.ssl = QString::fromLatin1(GetParam().ssl);
  i.sicurezza = QString::fromLatin1(GetParam().sicurezza);
  EXPECT_EQ(SicurezzaDaImpostazioni(i), GetParam().attesa);
}

// Only a capital S in SSL means implicit TLS; a small s counts like N. A recognised word in the
// second field wins over SSL, so N with SSL/TLS still gives implicit TLS, while an unknown word
// such as "nessuna" falls back to SeOfferta.
INSTANTIATE_TEST_SUITE_P(
    Casi, Sicurezza,
    ::testing::Values(CasoSicurezza{"S", "", SicurezzaSmtp::TlsImplicito},
                      CasoSicurezza{"s", "", SicurezzaSmtp::SeOfferta},
                      CasoSicurezza{"N", "", SicurezzaSmtp::SeOfferta},
                      CasoSicurezza{"N", "SSL/TLS", SicurezzaSmtp::TlsImplicito},
                      CasoSicurezza{"N", "STARTTLS", SicurezzaSmtp::StartTlsRichiesto},
                      CasoSicurezza{"", "nessuna", SicurezzaSmtp::SeOfferta}));

TEST(ImpostazioniPosta, UnaPortaNonNumericaE25) {
  // Blanks around the number are dropped. 70000 is over the 65535 limit and becomes 25; cut to 16
  // bits it would silently turn into port 4464.
  EXPECT_EQ(PortaSmtp("abc"), 25);
  EXPECT_EQ(PortaSmtp(" 587 "), 587);
  EXPECT_EQ(PortaSmtp("70000"), 25);
}

TEST_F(InvioEmail, InChiaroConOggettoEAllegato) {
  ServerSmtp server(ServerSmtp::Chiaro);
  // The small s is deliberate: it maps to SeOfferta, so a server without encryption is still
  // accepted. A capital S would start a TLS handshake that this server cannot answer.
  imposta({{"PORTASMTP", QString::number(server.porta())}, {"SSL", "s"}});
  ASSERT_TRUE(invia()) << detti().join('\n').toStdString();
  EXPECT_TRUE(detti().isEmpty());
  ASSERT_EQ(server.ricevuti(), 1);
  const QByteArray m = server.messaggio(1);
  EXPECT_TRUE(m.contains("Subject: FATTURA_1_20240105.pdf da Impianti Rossi")) << m.toStdString();
  EXPECT_TRUE(m.contains("Content-Type: application/pdf"));
  EXPECT_TRUE(m.contains("filename=\"FATTURA_1_20240105.pdf\""));
  EXPECT_TRUE(m.contains(QByteArray(kPdf).toBase64()));
  EXPECT_TRUE(m.contains("In allegato FATTURA_1_20240105.pdf."));
  EXPECT_TRUE(m.contains("Reply-To: ufficio@rossi.example"));
  const QJsonObject b = server.busta(1);
  EXPECT_EQ(b.value("da").toString(), QStringLiteral("ufficio@rossi.example"));
  EXPECT_FALSE(b.value("cifrata").toBool());
  // Credentials never travel in clear.
  EXPECT_TRUE(b.value("utente").isNull());
}

// A body passed by the caller replaces MSGINVIO and skips the placeholder substitution, so the
// marker must arrive untouched.
TEST_F(InvioEmail, IlCorpoDelChiamanteVaComE) {
  ServerSmtp server(ServerSmtp::Chiaro);
  imposta({{"PORTASMTP", QString::number(server.porta())}});
  ASSERT_TRUE(invia(&smtp, QStringLiteral("Testo con <DOCUMENTO> così")));
  EXPECT_TRUE(server.messaggio(1).contains("<DOCUMENTO>"));
}

TEST_F(InvioEmail, ConTlsImplicitoECertificatoVerificato) {
  const Certificato c = CreaCertificato(dir.path(), "server");
  ServerSmtp server(ServerSmtp::Tls, c);
  // Makes the generated certificate the trusted authority for this run. Without it the handshake
  // fails, as in the test with an untrusted certificate.
  fileCfg(c.cert);
  imposta({{"PORTASMTP", QString::number(server.porta())}, {"SSL", "S"}});
  ASSERT_TRUE(invia()) << detti().join('\n').toStdString();
  ASSERT_EQ(server.ricevuti(), 1);
  EXPECT_TRUE(server.busta(1).value("cifrata").toBool());
  EXPECT_EQ(server.busta(1).value("utente").toString(), QStringLiteral("mittente"));
}

TEST_F(InvioEmail, ConStartTlsRichiesto) {
  const Certificato c = CreaCertificato(dir.path(), "server");
  ServerSmtp server(ServerSmtp::StartTls, c);
  fileCfg(c.cert);
  // SSL stays N, so only SICUREZZASMTP asks for the upgrade. The user name in the envelope, null
  // when sending in clear, shows that the login took place.
  imposta({{"PORTASMTP", QString::number(server.porta())}, {"SICUREZZASMTP", "STARTTLS"}});
  ASSERT_TRUE(invia()) << detti().join('\n').toStdString();
  ASSERT_EQ(server.ricevuti(), 1);
  EXPECT_EQ(server.busta(1).value("utente").toString(), QStringLiteral("mittente"));
}

TEST_F(InvioEmail, UnCertificatoNonFidatoVieneRifiutato) {
  const Certificato fidato = CreaCertificato(dir.path(), "fidato");
  const Certificato altro = CreaCertificato(dir.path(), "altro");
  ServerSmtp server(ServerSmtp::Tls, altro);
  // The trusted certificate is not the one the server presents, so sending must stop before any
  // message is delivered. The user gets two texts, the specific cause first and the general
  // failure last.
  fileCfg(fidato.cert);
  imposta({{"PORTASMTP", QString::number(server.porta())}, {"SSL", "S"}});
  EXPECT_FALSE(invia());
  EXPECT_EQ(server.ricevuti(), 0);
  ASSERT_EQ(detti().size(), 2);
  EXPECT_EQ(detti().last(), QString::fromLatin1(TestoInvioNonRiuscito));
}

// The same plain server accepts mail under SeOfferta. When STARTTLS is required, its absence must
// be an error and not a reason to continue unencrypted.
TEST_F(InvioEmail, StartTlsRichiestoNonRipiegaInChiaro) {
  ServerSmtp server(ServerSmtp::Chiaro);
  imposta({{"PORTASMTP", QString::number(server.porta())}, {"SICUREZZASMTP", "STARTTLS"}});
  EXPECT_FALSE(invia());
  EXPECT_EQ(server.ricevuti(), 0);
}

TEST_F(InvioEmail, UnaConnessioneRifiutataMostraIlSuoTestoPoiIlMessaggio) {
  int porta = 0;
  {
    // The server lives only long enough to be given a free port. Once it is destroyed nothing
    // listens there, so the connection is refused at once instead of timing out.
    ServerSmtp chiuso(ServerSmtp::Chiaro);
    porta = chiuso.porta();
  }
  imposta({{"PORTASMTP", QString::number(porta)}});
  EXPECT_FALSE(invia());
  ASSERT_EQ(detti().size(), 2);
  EXPECT_FALSE(detti().first().isEmpty());
  EXPECT_EQ(interazione.messaggi.first().tipo, TMErrore);
  EXPECT_EQ(detti().last(), QString::fromLatin1(TestoInvioNonRiuscito));
}

TEST_F(InvioEmail, ImpostazioniIncompleteLoDicono) {
  imposta({{"EMAILINVIO", ""}});
  EXPECT_FALSE(invia());
  // One message only: with no sender there is no connection attempt, hence no network error to
  // show before the general text.
  EXPECT_EQ(detti(), QStringList{QString::fromLatin1(TestoInvioNonRiuscito)});
}

TEST_F(InvioEmail, ConImpostazioniCompleteIlFileNonSiLegge) {
  ServerSmtp server(ServerSmtp::Chiaro);
  imposta({{"PORTASMTP", QString::number(server.porta())}});
  const QString file = dir.filePath("posta.ini");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Both values differ from the table's, so reading this file would change the sender or lead to
  // an unreachable host. The attachment path is empty in this call, and the message is sent all
  // the same.
  f.write("[Posta]\r\nFromAddress=altro@x.it\r\nHost=10.255.255.1\r\n");
  f.close();
  ASSERT_TRUE(InviaEmail(&parametri, file, &smtp, "DOC.pdf", QString(), "c@example.com", false,
                         false, QString(), fileCfg(), interazione));
  EXPECT_EQ(server.busta(1).value("da").toString(), QStringLiteral("ufficio@rossi.example"));
}

TEST_F(InvioEmail, LaPasswordCifrataSiUsaELaChiaveMancanteLoDice) {
  const Certificato c = CreaCertificato(dir.path(), "server");
  ServerSmtp server(ServerSmtp::Tls, c);
  fileCfg(c.cert);
  const EsitoSegreto cifrata = CifraSegreto(QStringLiteral("segreta"), fileCfg());
  ASSERT_TRUE(cifrata.ok) << cifrata.errore.toStdString();
  imposta(
      {{"PORTASMTP", QString::number(server.porta())}, {"SSL", "S"}, {"PWDINVIO", cifrata.valore}});
  ASSERT_TRUE(invia()) << detti().join('\n').toStdString();
  EXPECT_EQ(server.busta(1).value("utente").toString(), QStringLiteral("mittente"));
  // Another desk without the key: told so, nothing sent with a wrong password.
  QFile::remove(fileCfg());
  // Puts back the certificate but not the key, so TLS would still succeed and the missing key is
  // the only cause of failure. The count stays at 1 from the first send, which left no messages,
  // so both texts belong to the second.
  fileCfg(c.cert);
  EXPECT_FALSE(invia());
  EXPECT_EQ(server.ricevuti(), 1);
  ASSERT_EQ(detti().size(), 2);
  EXPECT_TRUE(detti().first().startsWith(QStringLiteral("Manca la chiave dei segreti")));
}

TEST_F(InvioEmail, IlClientDiPostaPrimaDellSmtp) {
  ServerSmtp server(ServerSmtp::Chiaro);
  imposta({{"PORTASMTP", QString::number(server.porta())}});
  const QString bin = dir.filePath("bin");
  QDir().mkpath(bin);
  const QString chiamate = dir.filePath("xdg-email.txt");
  QFile script(QDir(bin).filePath("xdg-email"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The fake client writes each argument on its own line, which lets the test compare the exact
  // order. An argument that was empty or held a line break would not survive the split below.
  script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + chiamate.toUtf8() + "'\n");
  // Linux refuses to execute a file that is still open for writing, so the script must be closed
  // before invia starts it.
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin) + ":" + path);
  // The result is kept and checked only after PATH is restored, because a failing ASSERT leaves
  // the test at once and would pass the altered PATH on to later tests.
  const bool inviato = invia(&smtp, QString(), true);
  qputenv("PATH", path);
  ASSERT_TRUE(inviato);
  EXPECT_EQ(server.ricevuti(), 0);
  QFile f(chiamate);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList argomenti = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(argomenti, (QStringList{"--utf8", "--subject", "FATTURA_1_20240105.pdf", "--body",
                                    "In allegato FATTURA_1_20240105.pdf.", "--attach", pdf,
                                    "cliente@example.com"}));
}

TEST(InviaMailMAPI, SenzaXdgEmailMenoUno) {
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", "/nonesiste");
  // EXPECT rather than ASSERT, so PATH is restored below even when the check fails.
  EXPECT_EQ(InviaMailMAPI("a", "b", {}, {}, {}, {"c@example.com"}, true, false), -1);
  qputenv("PATH", path);
}

}  // namespace
}  // namespace orv::test
