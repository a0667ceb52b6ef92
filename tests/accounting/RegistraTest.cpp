// The registration switches of the accounting program, run as a reviewer runs them: entry,
// zero and delete, and several desks storing at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include "accounting/core/ErroreDatabase.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {

// Each test works on a folder of its own that SetUp prepares, then runs the built program on it as
// child processes and judges them from outside: the exit code, the JSON object on standard output,
// and the rows found in the database afterwards. avvia starts a child and attendi collects its
// result; esegui chains the two for one run, while the concurrency test calls them separately so
// that the children overlap. The tests agree on three exit codes: 0 for done, 1 for a refusal
// explained in "errore", and 2 for a request that cannot be read.
void PreparaPianoDiProva(TDM& dm);

namespace {

QString programma() { return QDir(QStringLiteral(ORV_BIN_DIR)).filePath("LudrafinRK"); }

// codice stays -1 when the child times out, fails to start or crashes, so it can't be mistaken for
// one of the program's own codes. json is empty when the output isn't a JSON object, and a missing
// key then reads as an empty string or 0.
struct Uscita {
  int codice = -1;
  QJsonObject json;
  QByteArray errori;
};

std::unique_ptr<QProcess> avvia(const QStringList& argomenti) {
  auto p = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The child must not inherit a display platform chosen for the test run, since these switches
  // have to work without one.
  env.remove("QT_QPA_PLATFORM");
  p->setProcessEnvironment(env);
  p->start(programma(), argomenti);
  // Returned without waiting, so a caller can start several. A failed start shows up later, when
  // attendi finds nothing to wait for.
  return p;
}

Uscita attendi(QProcess& p) {
  Uscita u;
  // After two minutes the result goes back with codice -1 and no output. The child is killed when
  // its QProcess is destroyed.
  if (!p.waitForFinished(120000)) return u;
  u.json = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
  u.errori = p.readAllStandardError();
  u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return u;
}

class Registra : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here also keeps the test body from running, so no test meets a null cartella.
    if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
    cartella = test::CartellaLudrafin::Aggiornata();
    auto dm = cartella->apriTDM();
    PreparaPianoDiProva(*dm);
    // The children are separate processes: what the preparation changed in the settings must be
    // saved before the first one starts.
    dm->SaveIniFile();
  }
  Uscita esegui(const QStringList& argomenti) {
    auto p = avvia(argomenti);
    return attendi(*p);
  }
  Uscita registra(const QByteArray& json) { return esegui({"--registra", cartella->cartella(), json}); }
  QVariant valore(const QString& sql) {
    auto dm = cartella->apriTDM();
    return ValoreContabile(dm->Conn(), sql);
  }
  std::unique_ptr<test::CartellaLudrafin> cartella;
};

// 1000 at 22% gives 220 of tax, so the customer is debited 1220. The request gives no amount for
// 4001-0001, and the program proposes the remaining 1220 - 220 = 1000.
TEST_F(Registra, FatturaDiVenditaComeInserisci) {
  const Uscita u = registra(R"({"data":"2024-03-15","causale":1,"data_documento":"2024-03-10",
    "numero_documento":"12","controparte":{"conto":"1001-0001"},
    "righe_iva":[{"codice_iva":"22","imponibile":1000}],"righe":[{"conto":"4001-0001"}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 3);
  EXPECT_EQ(righe[0]["conto"].toString(), "1001-0001");
  EXPECT_DOUBLE_EQ(righe[0]["dare"].toDouble(), 1220.0);
  EXPECT_DOUBLE_EQ(righe[0]["tfatt"].toDouble(), 1220.0);
  EXPECT_EQ(righe[0]["fattura"].toString(), "S");
  EXPECT_EQ(righe[1]["conto"].toString(), "2001-0001");
  EXPECT_DOUBLE_EQ(righe[1]["avere"].toDouble(), 220.0);
  EXPECT_EQ(righe[2]["conto"].toString(), "4001-0001");
  EXPECT_DOUBLE_EQ(righe[2]["avere"].toDouble(), 1000.0) << "the proposed amount is kept";
  EXPECT_EQ(u.json["righe_iva"].toArray().size(), 1);
  // GEN_ID with step 0 reads the year's generator without advancing it, so this compares the
  // number reported with the last one handed out.
  EXPECT_EQ(u.json["nreg"].toInt(), valore("SELECT GEN_ID(GEN_REG_2024, 0) FROM RDB$DATABASE").toInt());

  // The same document again is refused before anything is written.
  const Uscita doppio = registra(R"({"data":"2024-03-16","causale":1,"data_documento":"2024-03-10",
    "numero_documento":"12","controparte":{"partita_iva":"01234567890"},
    "righe_iva":[{"codice_iva":"22","imponibile":1000}],"righe":[{"conto":"4001-0001"}]})");
  // The second request has another registration date and names the party by VAT number instead of
  // by account, so neither difference gets a duplicate document through.
  EXPECT_EQ(doppio.codice, 1);
  EXPECT_EQ(doppio.json["errore"].toString(), "Documento già esistente!!!");
  // The table holds one row per line, so 3 means the first registration alone.
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI").toInt(), 3);
}

// A receipts registration with no account given books on the receipts account of the settings.
TEST_F(Registra, CorrispettiviSenzaContoSulContoCorrispettivi) {
  {
    auto dm = cartella->apriTDM();
    EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR) VALUES "
                                "('1301', '0001', 'P', 'Corrispettivi')");
    // The account named here must exist in PDC, hence the insert above. The request below names no
    // counterparty, which leaves this setting as the source of the first line's account.
    dm->WriteStringIniFile("Conti", "Corrispettivi", "1301-0001");
    dm->SaveIniFile();
  }
  const Uscita u = registra(R"({"data":"2024-03-15","causale":2,"data_documento":"2024-03-15",
    "righe_iva":[{"codice_iva":"22","imponibile":1000}],"righe":[{"conto":"1101-0001"}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString() << u.json["errore"].toString().toStdString();
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 3);
  EXPECT_EQ(righe[0]["conto"].toString(), "1301-0001");
  EXPECT_DOUBLE_EQ(righe[0]["avere"].toDouble(), 1000.0);
  EXPECT_DOUBLE_EQ(righe[1]["avere"].toDouble(), 220.0);
  EXPECT_EQ(righe[2]["conto"].toString(), "1101-0001");
  EXPECT_DOUBLE_EQ(righe[2]["dare"].toDouble(), 1220.0);
}

// With codice 1 the message is compared with errore; with codice 2 only the code counts, and
// errore is left empty.
struct CasoRifiuto {
  const char* json;
  int codice;
  const char* errore;  // a part of the message
};
class RegistraRifiutata : public Registra, public ::testing::WithParamInterface<CasoRifiuto> {};

TEST_P(RegistraRifiutata, NienteScritto) {
  const Uscita u = registra(GetParam().json);
  EXPECT_EQ(u.codice, GetParam().codice) << u.errori.toStdString();
  if (GetParam().codice == 1) {
    EXPECT_TRUE(u.json["errore"].toString().contains(QString::fromUtf8(GetParam().errore)))
        << u.json["errore"].toString().toStdString();
  }
  // The folder is new for each case, so a plain count of zero proves that the refusal left no
  // lines and no VAT rows behind.
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI").toInt(), 0);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM FATT").toInt(), 0);
}

// The first four are readable requests refused on their content, such as 100 in debit against 90
// in credit. The last four fail as input: a date in the wrong format, an unknown key, an amount
// given as text, and JSON cut short.
INSTANTIATE_TEST_SUITE_P(
    Casi, RegistraRifiutata,
    ::testing::Values(
        CasoRifiuto{R"({"data":"2024-03-15","righe":[{"conto":"1101-0001","dare":100},{"conto":"4001-0001","avere":90}]})",
                    1, "non a pareggio"},
        CasoRifiuto{R"({"data":"2024-03-15","causale":1,"numero_documento":"1","data_documento":"2024-03-15",
                    "controparte":{"conto":"9999"},"righe_iva":[{"codice_iva":"22","imponibile":10}]})",
                    1, "Sottoconto non trovato!!!"},
        CasoRifiuto{R"({"data":"2024-03-15","righe":[{"conto":"8888-0001","dare":1}]})", 1, "Conto non trovato."},
        CasoRifiuto{R"({"data":"2024-03-15","righe":[{"dare":1}]})", 1, "E' necessario inserire conto/sottoconto!"},
        CasoRifiuto{R"({"data":"15/03/2024"})", 2, ""},
        CasoRifiuto{R"({"data":"2024-03-15","colore":"rosso"})", 2, ""},
        CasoRifiuto{R"({"data":"2024-03-15","righe":[{"conto":"1101-0001","dare":"cento"}]})", 2, ""},
        CasoRifiuto{R"({"causale":1)", 2, ""}));

TEST_F(Registra, GuidataStornoEProtocolloAutomatico) {
  {
    auto dm = cartella->apriTDM();
    EseguiContabile(dm->Conn(), "INSERT INTO TUTTECAUSALI (CAUSALE, DESCR) VALUES (30, 'Incasso')");
    // Each row fills one side, and NULLIF turns the empty string of the other into NULL. The
    // amounts in importi match these rows in order: the "+" rows take 100 and 2.5, and the "T"
    // row, sent as null, receives their total, 102.5.
    for (auto [dare, avere, flag] : {std::tuple{"1001-0001", "", "+"}, std::tuple{"5002-0001", "", "+"},
                                     std::tuple{"", "1101-0001", "T"}})
      EseguiContabile(dm->Conn(), "INSERT INTO CAUSALE (MASTER_ID, CAUSALE, DARE, AVERE, FLAG) VALUES "
                                  "(GEN_ID(GEN_MASTER_ID, 1), 30, NULLIF(?, ''), NULLIF(?, ''), ?)",
                      {dare, avere, flag});
    // Gives book 10 a stored protocol of 00041, so the automatic protocol has a number to continue
    // from.
    EseguiContabile(dm->Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, LIBROIVA, NPROT, DARE, AVERE) "
                                "VALUES (1, 1, '2024-01-05', 10, '00041', 0, 0)");
    dm->WriteStringIniFile("Conti", "Protocollo_Automatico", "S");
    dm->SaveIniFile();
  }
  const Uscita g = registra(R"({"data":"2024-03-15","causale":30,"descrizione":"Incasso","importi":[100,2.5,null]})");
  ASSERT_EQ(g.codice, 0) << g.errori.toStdString();
  const QJsonArray righe = g.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 3);
  EXPECT_DOUBLE_EQ(righe[2]["avere"].toDouble(), 102.5);
  // No document number was sent, and the line is stored with "sn" in its place.
  EXPECT_EQ(righe[2]["nfatt"].toString(), "sn");

  const Uscita s = registra(R"({"data":"2024-03-20","causale":7,"importo":122.5})");
  ASSERT_EQ(s.codice, 0) << s.errori.toStdString();
  ASSERT_EQ(s.json["righe"].toArray().size(), 2);
  EXPECT_EQ(s.json["righe"][0]["descrizione"].toString(), "Storno a IVA ns debito");
  EXPECT_DOUBLE_EQ(s.json["righe"][1]["avere"].toDouble(), 122.5);

  const Uscita f = registra(R"({"data":"2024-03-21","causale":1,"data_documento":"2024-03-21","numero_documento":"9",
    "controparte":{"conto":"1001-0001"},"righe_iva":[{"codice_iva":"22","imponibile":10}],"righe":[{"conto":"4001-0001"}]})");
  ASSERT_EQ(f.codice, 0) << f.errori.toStdString();
  // One more than the 00041 inserted above, with the leading zeros kept.
  EXPECT_EQ(f.json["righe"][0]["nprot"].toString(), "00042");

  // A date before the stored protocols of the book is refused.
  const Uscita prima = registra(R"({"data":"2024-03-01","causale":1,"data_documento":"2024-03-01","numero_documento":"10",
    "controparte":{"conto":"1001-0001"},"righe_iva":[{"codice_iva":"22","imponibile":10}]})");
  // The 1st of March is later than the inserted row of January but earlier than the invoice just
  // stored on the 21st. That invoice causes the refusal, so it has to be registered first.
  EXPECT_EQ(prima.codice, 1);
  EXPECT_EQ(prima.json["errore"].toString(), "Impossibile effettuare la registrazione in questa data.");
}

TEST_F(Registra, AzzeraECancella) {
  const Uscita u = registra(R"({"data":"2024-03-15","causale":1,"data_documento":"2024-03-10",
    "numero_documento":"12","controparte":{"conto":"1001-0001"},
    "righe_iva":[{"codice_iva":"22","imponibile":1000}],"righe":[{"conto":"4001-0001"}]})");
  ASSERT_EQ(u.codice, 0);
  // Numbering restarts each year, so both switches take the date along with the number.
  const QString n = QString::number(u.json["nreg"].toInt());
  Uscita z = esegui({"--azzera", cartella->cartella(), n, "2024-03-15"});
  ASSERT_EQ(z.codice, 0) << z.errori.toStdString();
  EXPECT_TRUE(z.json["ok"].toBool());
  // Zeroing keeps the registration's rows, while deleting, further down, removes them. A second
  // delete then finds nothing and is refused with code 1.
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE FORCE_TFATT = 'S'").toInt(), 1);
  EXPECT_EQ(valore("SELECT SUM(IMPONIBILE) FROM FATT").toDouble(), 0.0);
  Uscita c = esegui({"--cancella", cartella->cartella(), n, "2024-03-15"});
  ASSERT_EQ(c.codice, 0);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI").toInt(), 0);
  c = esegui({"--cancella", cartella->cartella(), n, "2024-03-15"});
  EXPECT_EQ(c.codice, 1);
  EXPECT_EQ(c.json["errore"].toString(), "Registrazione non trovata.");
  // A number that can't be parsed is a malformed request, hence 2 and not 1.
  EXPECT_EQ(esegui({"--azzera", cartella->cartella(), "x", "2024-03-15"}).codice, 2);
}

TEST_F(Registra, DesksInsiemeNumeriDistintiERigheTutte) {
  // A year nobody opened yet: the desks race to create its generator.
  constexpr int kDesks = 4;
  std::vector<std::unique_ptr<QProcess>> processi;
  // All the children are started before any is awaited, otherwise they would not compete. Desk 0
  // sends 2031-02-01 with 10 in debit, desk 3 sends 2031-02-04 with 13. The two 4001-0001 lines
  // carry no amount, and the program must fill them in for the registration to balance.
  for (int i = 0; i < kDesks; ++i)
    processi.push_back(avvia({"--registra", cartella->cartella(),
                              QStringLiteral(R"({"data":"2031-02-0%1","righe":[{"conto":"1101-0001","dare":%2},)"
                                             R"({"conto":"4001-0001"},{"conto":"5001-0001","dare":1},{"conto":"4001-0001"}]})")
                                  .arg(i + 1)
                                  .arg(10 + i)}));
  QSet<int> numeri;
  for (auto& p : processi) {
    const Uscita u = attendi(*p);
    ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
    EXPECT_EQ(u.json["righe"].toArray().size(), 4);
    const int n = u.json["nreg"].toInt();
    EXPECT_GE(n, 2) << "a year starts at 2";
    numeri.insert(n);
  }
  // The set drops repeats, so a size of 4 means that no two desks were told the same number.
  EXPECT_EQ(numeri.size(), kDesks);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI").toInt(), 4 * kDesks);
  // Checks the stored numbers as well as the reported ones: 16 rows, four for each desk, under 4
  // distinct numbers.
  EXPECT_EQ(valore("SELECT COUNT(DISTINCT NREG) FROM REGISTRAZIONI").toInt(), kDesks);
}

}  // namespace
}  // namespace orv::contabilita
