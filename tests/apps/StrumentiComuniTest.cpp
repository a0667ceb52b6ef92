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

// The common options' lines, literal: a tool that opens a database file takes them all, a tool
// whose databases are its folder's CFGDB.txt the folder only.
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

enum class Comuni { Tutte, Cartella, Nessuna };
struct Strumento {
  const char* nome;
  Comuni comuni;
};
void PrintTo(const Strumento& s, std::ostream* os) { *os << s.nome; }

const Strumento kStrumenti[] = {
    {"orv_aggiorna_struttura", Comuni::Tutte}, {"orv_documento", Comuni::Tutte},
    {"orv_pagamenti", Comuni::Tutte},          {"orv_amministrazione", Comuni::Tutte},
    {"orv_integrazioni", Comuni::Tutte},       {"orv_listini_db", Comuni::Cartella},
    {"orv_servizi_dm", Comuni::Cartella},      {"orv_importatore_db", Comuni::Cartella},
    {"orv_messaggio_kq", Comuni::Nessuna},
};

class AiutoDegliStrumenti : public ::testing::TestWithParam<Strumento> {};

TEST_P(AiutoDegliStrumenti, ElencaLeOpzioniComuniAlloStessoModo) {
  const Uscita u = Esegui(QString::fromLatin1(GetParam().nome), {"--help"});
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  const QStringList righe = u.uscita.split('\n');
  EXPECT_TRUE(righe.value(0).startsWith(QStringLiteral("uso: ") + GetParam().nome))
      << u.uscita.toStdString();
  const qsizetype comuni = righe.indexOf(QStringLiteral("Opzioni comuni:"));
  const QString uso = u.uscita.left(u.uscita.indexOf(QStringLiteral("\n\n")));
  if (GetParam().comuni == Comuni::Nessuna) {
    EXPECT_LT(comuni, 0) << u.uscita.toStdString();
    return;
  }
  ASSERT_GE(comuni, 0) << u.uscita.toStdString();
  const QStringList attese = GetParam().comuni == Comuni::Tutte ? kComuni : kComuni.mid(0, 1);
  // The block ends with a blank line: no other common option is listed.
  EXPECT_EQ(righe.mid(comuni + 1, attese.size() + 1), attese + QStringList{QString()})
      << u.uscita.toStdString();
  // The usage itself points to the safe ways of giving the password.
  EXPECT_EQ(uso.contains(kUsoPassword), GetParam().comuni == Comuni::Tutte)
      << u.uscita.toStdString();
}

TEST_P(AiutoDegliStrumenti, UnOpzioneSconosciutaEsceConDue) {
  const Uscita u = Esegui(QString::fromLatin1(GetParam().nome), {"--nessuna-opzione"});
  EXPECT_EQ(u.codice, 2);
}

INSTANTIATE_TEST_SUITE_P(Strumenti, AiutoDegliStrumenti, ::testing::ValuesIn(kStrumenti),
                         [](const auto& info) { return std::string(info.param.nome); });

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
  // orv_aggiorna_struttura creates a missing file: its folder is missing too.
  const QString nonCreabile = QDir(server_->cartellaDati()).filePath("manca/ASSENTE.FDB");
  struct Chiamata {
    const char* strumento;
    QStringList argomenti;
    int codice;
  };
  const Chiamata chiamate[] = {
      {"orv_pagamenti", {assente, "proposta", "1"}, 1},
      {"orv_documento", {assente, "decimali", "[1]"}, 1},
      {"orv_aggiorna_struttura", {nonCreabile}, 2},
      {"orv_amministrazione",
       {"tabella", "--archivio", assente, "--pagina", "0", "--riga", "{}"},
       2},
      {"orv_integrazioni", {"chiamate", "--archivio", assente}, 2},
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
      // Some tools answer in JSON on the output, others on the error stream.
      const QString detto = u.uscita + u.errori;
      EXPECT_EQ(u.codice, c.codice) << detto.toStdString();
      EXPECT_EQ(detto.contains(QStringLiteral("user name and password")), !m.giusta)
          << detto.toStdString();
      if (m.giusta) {
        EXPECT_TRUE(detto.contains(QStringLiteral("ASSENTE.FDB"))) << detto.toStdString();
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
