// What every headless tool shares, as a script sees it: the common options listed the same way
// in every --help, and the database password taken from the environment or the standard input
// as well as from --password (which every user of the machine can read in ps).
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "tests/support/ServerFirebird.h"

namespace {

struct Uscita {
  int codice = -1;
  QString uscita, errori;
};

Uscita Esegui(const QString& programma, const QStringList& argomenti, const QByteArray& ingresso = {},
              const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(ambiente);
  p.start(QStringLiteral(ORV_BIN_DIR "/") + programma, argomenti);
  EXPECT_TRUE(p.waitForStarted());
  p.write(ingresso);
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(120000));
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// The common options' lines, literal: a tool that reaches a database file takes them all.
const QStringList kComuni = {
    "  --cartella-programma DIR     the program's folder (CFGDB.txt, libraries, marker files)",
    "  --server HOST/PORTA          a Firebird server instead of the embedded engine",
    "  --utente NOME                database user (default: ISC_USER or SYSDBA)",
    "  --password-stdin             the database password on the first line of the standard input",
    "  --password PWD               database password, seen by every user in ps: prefer "
    "ISC_PASSWORD or --password-stdin",
};
const QString kUsoPassword =
    "password del database: ISC_PASSWORD o --password-stdin (una --password si legge in ps)";

struct Strumento {
  const char* nome;
  bool conDatabase;  // false: its databases are the folder's CFGDB.txt, or none
};
void PrintTo(const Strumento& s, std::ostream* os) { *os << s.nome; }

const Strumento kStrumenti[] = {
    {"orv_documento", true}, {"orv_pagamenti", true},
};

class AiutoDegliStrumenti : public ::testing::TestWithParam<Strumento> {};

TEST_P(AiutoDegliStrumenti, ElencaLeOpzioniComuniAlloStessoModo) {
  const Uscita u = Esegui(QString::fromLatin1(GetParam().nome), {"--help"});
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  const QStringList righe = u.uscita.split('\n');
  EXPECT_TRUE(righe.value(0).startsWith(QStringLiteral("uso: ") + GetParam().nome))
      << u.uscita.toStdString();
  const qsizetype comuni = righe.indexOf(QStringLiteral("Opzioni comuni:"));
  if (!GetParam().conDatabase) {
    EXPECT_LT(comuni, 0) << u.uscita.toStdString();
    return;
  }
  ASSERT_GE(comuni, 0) << u.uscita.toStdString();
  EXPECT_EQ(righe.mid(comuni + 1, kComuni.size()), kComuni) << u.uscita.toStdString();
  // The usage itself points to the safe ways of giving the password.
  EXPECT_TRUE(u.uscita.left(u.uscita.indexOf(QStringLiteral("Opzioni"))).contains(kUsoPassword))
      << u.uscita.toStdString();
}

TEST_P(AiutoDegliStrumenti, UnOpzioneSconosciutaEsceConDue) {
  const Uscita u = Esegui(QString::fromLatin1(GetParam().nome), {"--nessuna-opzione"});
  EXPECT_EQ(u.codice, 2);
}

INSTANTIATE_TEST_SUITE_P(Strumenti, AiutoDegliStrumenti, ::testing::ValuesIn(kStrumenti));

// --- the password ----------------------------------------------------------------------------

class PasswordDegliStrumenti : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_.avvia(); }
  static void TearDownTestSuite() { server_.ferma(); }
  void SetUp() override { ORV_SERVER_RICHIESTO(server_); }
  static orv::test::ServerDiSuite server_;
};
orv::test::ServerDiSuite PasswordDegliStrumenti::server_;

// How a tool gets the password: "<giusta>" and "<sbagliata>" stand for the right and a wrong one.
struct ModoPassword {
  const char* nome;
  bool giusta;  // the right password reaches the engine
  QStringList argomenti;
  const char* ingresso;  // the first line of the input, or nullptr
  const char* ambiente;  // ISC_PASSWORD, or nullptr
};

// Each tool that opens a database file, asked for a file that is not on the server: a right
// password reaches the file (and is told it is missing), a wrong one is refused at the login.
TEST_F(PasswordDegliStrumenti, DallAmbienteDallIngressoODallaRiga) {
  const QString assente = QDir(server_->cartellaDati()).filePath("ASSENTE.FDB");
  struct Chiamata {
    const char* strumento;
    QStringList argomenti;
  };
  const Chiamata chiamate[] = {
      {"orv_pagamenti", {assente, "proposta", "1"}},
      {"orv_documento", {assente, "decimali", "[1]"}},
  };
  const ModoPassword modi[] = {
      {"ambiente giusta", true, {}, nullptr, "<giusta>"},
      {"ambiente sbagliata", false, {}, nullptr, "<sbagliata>"},
      {"ingresso giusta", true, {"--password-stdin"}, "<giusta>", nullptr},
      {"ingresso sbagliata", false, {"--password-stdin"}, "<sbagliata>", nullptr},
      {"ingresso prima dell'ambiente", true, {"--password-stdin"}, "<giusta>", "<sbagliata>"},
      {"riga giusta", true, {"--password", "<giusta>"}, nullptr, nullptr},
      {"riga prima dell'ambiente", false, {"--password", "<sbagliata>"}, nullptr, "<giusta>"},
  };
  const auto password = [this](QString testo) {
    return testo.replace(QStringLiteral("<giusta>"), server_->password())
        .replace(QStringLiteral("<sbagliata>"), QStringLiteral("sbagliata"));
  };
  for (const Chiamata& c : chiamate)
    for (const ModoPassword& m : modi) {
      SCOPED_TRACE(std::string(c.strumento) + ", " + m.nome);
      QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
      ambiente.remove(QStringLiteral("ISC_PASSWORD"));
      if (m.ambiente) ambiente.insert(QStringLiteral("ISC_PASSWORD"), password(m.ambiente));
      QStringList argomenti{"--server", server_->server()};
      for (const QString& a : m.argomenti) argomenti << password(a);
      const Uscita u = Esegui(QString::fromLatin1(c.strumento), argomenti + c.argomenti,
                              m.ingresso ? (password(m.ingresso) + '\n').toUtf8() : QByteArray(),
                              ambiente);
      EXPECT_EQ(u.codice, 1) << u.errori.toStdString();
      EXPECT_EQ(u.errori.contains(QStringLiteral("user name and password")), !m.giusta)
          << u.errori.toStdString();
      if (m.giusta) {
        EXPECT_TRUE(u.errori.contains(QStringLiteral("ASSENTE.FDB"))) << u.errori.toStdString();
      }
    }
}

TEST(PasswordSullIngresso, MancanteOInsiemeAllaRigaEsceConDue) {
  EXPECT_EQ(Esegui("orv_pagamenti", {"--password-stdin", "x.fdb", "proposta", "1"}).codice, 2);
  EXPECT_EQ(Esegui("orv_pagamenti",
                   {"--password-stdin", "--password", "p", "x.fdb", "proposta", "1"}, "p\n")
                .codice,
            2);
}

}  // namespace
