// The official books' switches of the accounting program, run as a script runs them: the
// final register print and its marks, the settlement's figures, the clearing of marks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "tests/accounting/books/LibriContabili.h"

namespace orv::contabilita {
namespace {

using test::Fattura;

struct Uscita {
  // Keeps -1 when the program does not start, does not end in time or crashes, which sets those
  // cases apart from its own codes.
  int codice = -1;
  QByteArray testo, errori;
};

// Runs the program with the given arguments and waits up to two minutes. Both outputs are trimmed,
// so a test can compare a whole JSON line without minding the final newline.
Uscita esegui(const QStringList& argomenti) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  p.start(test::ProgrammaLudrafin(), argomenti);
  Uscita u;
  if (!p.waitForFinished(120000)) return u;
  u.testo = p.readAllStandardOutput().trimmed();
  u.errori = p.readAllStandardError().trimmed();
  u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return u;
}

// Each test starts from the same three invoices of early 2024: sales in January and February and a
// purchase in February. The expected counts rest on each invoice being three journal rows, so a
// change to SetUp moves most of the figures below.
class LibriSenzaFinestra : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo(test::ProgrammaLudrafin()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
    cartella = test::CartellaLudrafin::Aggiornata();
    auto dm = cartella->apriTDM();
    test::PreparaLibri(*dm);
    // The tax is given as 1000, not as 22% of 5000, which would be 1100. The totals expected below
    // add up the recorded amounts, so 1022 is the sales tax of the quarter.
    Fattura(*dm, 2, QDate(2024, 1, 10), 1, "1", {{"22", 22, 5000, 1000}});
    Fattura(*dm, 3, QDate(2024, 2, 12), 1, "2", {{"22", 22, 100, 22}});
    Fattura(*dm, 4, QDate(2024, 2, 15), 3, "F1", {{"22", 22, 100, 22}});
    // Saved before the tests start the program, which works on the same folder as a separate
    // process.
    dm->SaveIniFile();
  }
  QString file(const QString& nome) const { return QDir(cartella->cartella()).filePath(nome); }
  // Opens the data module anew for each query and lets it go on return, so the value is read after
  // the program has finished its work.
  QVariant valore(const QString& sql) {
    auto dm = cartella->apriTDM();
    return ValoreContabile(dm->Conn(), sql);
  }
  std::unique_ptr<test::CartellaLudrafin> cartella;
};

TEST_F(LibriSenzaFinestra, RegistroEffettivoBollaEContinuaLePagine) {
  Uscita u = esegui({"--stampa", cartella->cartella(), "registro-iva", file("r1.txt"), "libro=10", "tipo=T",
                     "intervallo=1", "effettiva=S", "--anno", "2024"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  QJsonObject j = QJsonDocument::fromJson(u.testo).object();
  // The count in the JSON is of invoices: the two sales of the quarter. In the table each is three
  // rows, hence the six marked rows checked below; the purchase stays unmarked.
  EXPECT_EQ(j["bollate"].toInt(), 2);
  EXPECT_EQ(j["prima_pagina"].toInt(), 1) << "a first final print starts at page 1";
  const int successiva = j["pagina_successiva"].toInt();
  EXPECT_EQ(successiva, j["ultima_pagina"].toInt() + 1);
  EXPECT_TRUE(QFileInfo::exists(file("r1.txt")));
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE IVAREG IS NOT NULL").toInt(), 6);

  // The next final print takes its first page from the stored key; nothing is left to stamp.
  u = esegui({"--stampa", cartella->cartella(), "registro-iva", file("r2.txt"), "libro=10", "tipo=M",
              "intervallo=2", "effettiva=S", "liquidazione=S", "credito=10,5", "--anno", "2024"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  j = QJsonDocument::fromJson(u.testo).object();
  // The page comes from what the first run stored, although this run asks for a month instead of a
  // quarter.
  EXPECT_EQ(j["prima_pagina"].toInt(), successiva);
  // February lies within the quarter already stamped, so the final print succeeds with no new
  // mark.
  EXPECT_EQ(j["bollate"].toInt(), 0);
  QFile r2(file("r2.txt"));
  ASSERT_TRUE(r2.open(QIODevice::ReadOnly));
  const QString testo = QString::fromUtf8(r2.readAll());
  EXPECT_TRUE(testo.contains("IMPOSTA A CREDITO relativa a periodi precedenti")) << "the settlement follows";
  // The credit was passed as 10,5 and is printed with two decimals.
  EXPECT_TRUE(testo.contains("10,50"));
}

TEST_F(LibriSenzaFinestra, RegistroRifiutatoNessunFile) {
  auto dm = cartella->apriTDM();
  dm->WriteStringIniFile("Conti", "Protocollo_Automatico", "S");
  dm->SaveIniFile();
  // The module is let go before the program opens the same folder.
  dm.reset();
  const Uscita u = esegui({"--stampa", cartella->cartella(), "registro-iva", file("r.txt"), "libro=10",
                           "tipo=T", "intervallo=1", "effettiva=S", "--anno", "2024"});
  EXPECT_EQ(u.codice, 1);
  // The message is matched word for word, so rewording it in the program breaks this test.
  EXPECT_TRUE(u.errori.contains("Protollazione errata. Impossibile proseguire. Chiamare l'assistenza."))
      << u.errori.toStdString();
  EXPECT_FALSE(QFileInfo::exists(file("r.txt")));
  // A refused print must leave the rows as they were, otherwise a later final print would find
  // them already stamped.
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE IVAREG IS NOT NULL").toInt(), 0);
  // An interval that is not a number is the one failure told as a wrong interval.
  const Uscita n = esegui({"--stampa", cartella->cartella(), "registro-iva", file("r.txt"), "libro=10",
                           "tipo=T", "intervallo=x", "--anno", "2024"});
  // An interval that is not a number ends with code 1 here, while --liquidazione-iva answers the
  // same mistake with 2.
  EXPECT_EQ(n.codice, 1);
  EXPECT_TRUE(n.errori.contains("Tipo intervallo non valido.")) << n.errori.toStdString();
}

TEST_F(LibriSenzaFinestra, GiornaleEffettivoECancellazione) {
  Uscita u = esegui({"--stampa", cartella->cartella(), "giornale", file("g.txt"), "effettiva=S", "--anno",
                     "2024", "--mesi", "1-2"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // Three invoices of three rows each, purchases included: the journal takes in all nine, unlike
  // the sales register.
  EXPECT_EQ(QJsonDocument::fromJson(u.testo).object()["bollate"].toInt(), 9);
  // The last argument is the first journal number to clear. January holds numbers 1 to 3 and
  // February 4 to 9, so starting from 5 clears the five rows 5 to 9 and leaves row 4 marked
  // although its date is in the range.
  u = esegui({"--cancella-bollato", cartella->cartella(), "giornale", "2024-02-01", "2024-02-29", "5"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.testo, "{\"righe\":5}");
  EXPECT_EQ(valore("SELECT MAX(NREGBOL) FROM REGISTRAZIONI").toInt(), 4);
  // Not a date: nothing changes.
  u = esegui({"--cancella-bollato", cartella->cartella(), "giornale", "01/01/2024", "2024-02-29", "0"});
  EXPECT_EQ(u.codice, 2);
  // The four marks left by the previous call are still there, so the refused date cleared nothing.
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE NREGBOL IS NOT NULL").toInt(), 4);
  u = esegui({"--cancella-bollato", cartella->cartella(), "iva", "2024-01-01", "2024-12-31", "0", "--protocolli"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // No VAT register was printed in final form in this test, so there is nothing to clear; zero
  // rows still counts as success.
  EXPECT_EQ(u.testo, "{\"righe\":0}");
}

TEST_F(LibriSenzaFinestra, LiquidazioneInJson) {
  Uscita u = esegui({"--liquidazione-iva", cartella->cartella(), "T", "1", "--credito", "100", "--anno", "2024"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject j = QJsonDocument::fromJson(u.testo).object();
  // The number of keys is fixed: a field added to the JSON must be counted here too.
  EXPECT_EQ(j.size(), 11);
  EXPECT_DOUBLE_EQ(j["IVAVendite"].toDouble(), 1022);
  EXPECT_DOUBLE_EQ(j["IVAAcquisti"].toDouble(), 22);
  EXPECT_DOUBLE_EQ(j["Credito"].toDouble(), 100);
  // 1022 on sales less 22 on purchases less the credit of 100 gives 900; interest of 1% adds 9,
  // for 909 to pay.
  EXPECT_DOUBLE_EQ(j["Risultato"].toDouble(), 900);
  EXPECT_DOUBLE_EQ(j["Interessi"].toDouble(), 9);
  EXPECT_DOUBLE_EQ(j["DaVersare"].toDouble(), 909);
  // An unknown period kind or a number that cannot be read ends with 2. Quarter 5 can be read but
  // does not exist, so it ends with 1 and a message.
  EXPECT_EQ(esegui({"--liquidazione-iva", cartella->cartella(), "X", "1"}).codice, 2);
  EXPECT_EQ(esegui({"--liquidazione-iva", cartella->cartella(), "M", "uno"}).codice, 2);
  const Uscita fuori = esegui({"--liquidazione-iva", cartella->cartella(), "T", "5"});
  EXPECT_EQ(fuori.codice, 1);
  EXPECT_TRUE(fuori.errori.contains("Tipo intervallo non valido."));
}

TEST_F(LibriSenzaFinestra, SchedeMastriEPartiteAperte) {
  // A file that cannot be opened reads as empty text, so the checks for expected words fail
  // instead of stopping the test.
  const auto leggi = [](const QString& f) {
    QFile t(f);
    return t.open(QIODevice::ReadOnly) ? QString::fromUtf8(t.readAll()) : QString();
  };
  Uscita u = esegui({"--stampa", cartella->cartella(), "mastri", file("m.txt"), "movimentati=S", "StampaP8=True",
                     "--anno", "2024"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QString mastri = leggi(file("m.txt"));
  // These are the accounts the three invoices touch. Finding them first also gives weight to the
  // check that Banca is absent, which an empty file would pass.
  for (const char* mosso : {"Cliente uno", "Fornitore uno", "IVA vendite", "IVA acquisti", "Ricavi", "Costi"})
    EXPECT_TRUE(mastri.contains(QString("DESCRIZIONE : ") + mosso)) << mosso;
  EXPECT_FALSE(mastri.contains("DESCRIZIONE : Banca")) << "not moved";
  EXPECT_TRUE(mastri.contains(QString(94, ' ') + QString(22, '-'))) << "with the balance column";
  u = esegui({"--stampa", cartella->cartella(), "scheda", file("s.txt"), "conto=1001-0001", "--anno", "2024",
              "--mesi", "2-2"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QString scheda = leggi(file("s.txt"));
  EXPECT_TRUE(scheda.contains("DESCRIZIONE : Cliente uno"));
  // Printing February alone leaves January's invoice before the period, so its balance has to be
  // carried forward.
  EXPECT_TRUE(scheda.contains("Riporto ...")) << "January does not balance";
  u = esegui({"--stampa", cartella->cartella(), "partite-aperte", file("p.txt"), "conto=1001-0002", "--anno",
              "2024"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // Without --mesi the period runs over the whole year.
  EXPECT_TRUE(leggi(file("p.txt")).contains("Periodo : 1/2024 - 12/2024"));
  u = esegui({"--stampa", cartella->cartella(), "scheda", file("x.txt"), "conto=9999-0001"});
  // The account is looked up before any output is left behind: an unknown one ends with 1 and no
  // file.
  EXPECT_EQ(u.codice, 1);
  EXPECT_TRUE(u.errori.contains("Conto inesistente: 9999-0001"));
  EXPECT_FALSE(QFileInfo::exists(file("x.txt")));
}

TEST_F(LibriSenzaFinestra, GiornaleEffettivoContinuaLePagineERifiutaRigheSenzaConto) {
  Uscita u = esegui({"--stampa", cartella->cartella(), "giornale", file("g1.txt"), "effettiva=S", "--anno", "2024",
                     "--mesi", "1-1"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  QJsonObject j = QJsonDocument::fromJson(u.testo).object();
  EXPECT_EQ(j["prima_pagina"].toInt(), 1);
  const int successiva = j["pagina_successiva"].toInt();
  EXPECT_EQ(successiva, j["ultima_pagina"].toInt() + 1);
  // Opened after the first print, so the page number read below is the one the program stored, not
  // a value kept from before.
  auto dm = cartella->apriTDM();
  EXPECT_EQ(dm->ReadStringIniFile("Stampe", "Pagina_Giornale", ""), QString::number(successiva));

  // The next final print starts at the stored page.
  u = esegui({"--stampa", cartella->cartella(), "giornale", file("g2.txt"), "effettiva=S", "--anno", "2024",
              "--mesi", "2-2"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  j = QJsonDocument::fromJson(u.testo).object();
  // January ended at the page before this one, so the two final prints form one unbroken
  // numbering.
  EXPECT_EQ(j["prima_pagina"].toInt(), successiva);
  EXPECT_GT(j["bollate"].toInt(), 0);

  // A row whose account is missing: refused, the reason on stderr, no file, no mark.
  test::Giroconto(*dm, 9, QDate(2024, 3, 20), 97, "1101-0001", "9999-0001", 500);
  // The bad row is written and the module let go before the program runs again.
  dm.reset();
  // Counted after the bad row is added and before the print, so the same count afterwards shows
  // that no row was stamped.
  const int bollate = valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE NREGBOL IS NOT NULL").toInt();
  u = esegui({"--stampa", cartella->cartella(), "giornale", file("g3.txt"), "effettiva=S", "--anno", "2024",
              "--mesi", "3-3"});
  EXPECT_EQ(u.codice, 1);
  // The error must name the missing account, so the user can find the row to correct.
  EXPECT_TRUE(u.errori.contains("9999-0001")) << u.errori.toStdString();
  EXPECT_FALSE(QFileInfo::exists(file("g3.txt")));
  EXPECT_EQ(valore("SELECT COUNT(*) FROM REGISTRAZIONI WHERE NREGBOL IS NOT NULL").toInt(), bollate);
}

TEST_F(LibriSenzaFinestra, ResocontoAnnualeDiOgniLibro) {
  const Uscita u = esegui({"--stampa", cartella->cartella(), "resoconto-iva", file("a.txt"), "--anno", "2024"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject j = QJsonDocument::fromJson(u.testo).object();
  EXPECT_FALSE(j.contains("bollate")) << "a summary stamps nothing";
  QFile t(file("a.txt"));
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  const QStringList righe = QString::fromUtf8(t.readAll()).split('\n');
  // The text ends with a newline, so split yields one empty piece more than the lines reported.
  EXPECT_EQ(j["righe"].toInt(), righe.size() - 1);
  // Finds the first line that begins with the given words and squeezes its column spacing to
  // single spaces, so the expected text does not depend on the widths. Without a match it returns
  // an empty string and the comparison fails.
  auto riga = [&righe](const QString& inizio) {
    for (const QString& r : righe)
      if (r.trimmed().startsWith(inizio)) return r.simplified();
    return QString();
  };
  EXPECT_TRUE(riga("Denuncia annuale IVA dell'anno 2024").endsWith("Pagina 1"));
  EXPECT_EQ(riga("IVA VENDITE"), "IVA VENDITE Iva 22% EUR 5.100,00 1.022,00");
  // The general totals add sales and purchases instead of setting one against the other: 5.100 +
  // 100 = 5.200 taxable and 1.022 + 22 = 1.044 tax.
  EXPECT_EQ(riga("TOTALI GENERALI"), "TOTALI GENERALI EUR 5.200,00 1.044,00");
}

}  // namespace
}  // namespace orv::contabilita
