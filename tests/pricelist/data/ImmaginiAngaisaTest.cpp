// Image database flags and the plumbing-trade update library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/IniFile.h"

#include "platform/Interazione.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::TDMPexoral;
using orv::test::Articolo;
using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ValoreSql;

// Two databases are at work: articles and their IMMAGINI flag are on Connessione(), attachments on
// Connessione_Immagini(). AssegnaFlagImmaginiAListino reads the second to write the first, and the
// two meet on SIGLA and code joined, so ABB with 1 is ABB1.
class Immagini : public ::testing::Test {
 protected:
  void SetUp() override {
    dm->AfterCreate();
    ASSERT_TRUE(dm->ImmaginiArticoli);
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    // The SIGLE spread over three partitions: ABB goes to EDIL_A, BTI to EDIL_B, and 3M, which
    // starts with a digit, to EDIL_0.
    orv::test::InserisciArticoli(dm->Connessione(), "EDIL",
                                 {{"ABB", "1", "A", "", "", ""}, {"ABB", "2", "B", "", "", ""},
                                  {"3M", "7", "C", "", "", ""}, {"BTI", "9", "D", "", "", ""}});
    // Starting from 1 makes the later check meaningful: BTI9 reads 0 only if the pass really
    // clears it.
    EseguiSql(dm->Connessione(), "update EDIL_B set IMMAGINI = 1");  // left from an old pass
  }
  // The ID is passed as 0 and the database replaces it with a generated one. The bound values
  // follow the columns, list first, not the order of the parameters.
  void allega(const QString& codice, const QString& estensione, const QString& listino = "EDIL") {
    EseguiSql(img(), "insert into IMMAGINI (ID, LISTINO, CODICE, ESTENSIONE) values (0, ?, ?, ?)",
              {listino, codice, estensione});
  }
  // The table name is put in as text because SQL cannot bind an identifier; the code is bound. A
  // null flag would read as 0 too.
  int flag(const QString& tabella, const QString& codice) {
    return ValoreSql(dm->Connessione(),
                     QString("select IMMAGINI from %1 where SIGLACODICE = ?").arg(tabella), {codice})
        .toInt();
  }
  QSqlDatabase& img() { return dm->Connessione_Immagini(); }
  CartellaListini cartella{QString(), true};
  std::unique_ptr<TDMPexoral> dm = cartella.avvia();
};

TEST_F(Immagini, IdDalGeneratoreEProceduraDelProssimo) {
  allega("ABB1", "JPG");
  allega("ABB1", "PNG");
  // Both rows were inserted with ID 0, so two distinct positive values show that each got its own.
  EXPECT_EQ(ValoreSql(img(), "select count(distinct ID) from IMMAGINI where ID > 0").toInt(), 2);
  const qint64 massimo = ValoreSql(img(), "select max(ID) from IMMAGINI").toLongLong();
  // The procedure is selected from like a table and gives the number that follows the highest one
  // in use.
  EXPECT_EQ(ValoreSql(img(), "select ID from SP_GEN_IMMAGINI_ID").toLongLong(), massimo + 1);
}

TEST_F(Immagini, FlagDaFotoEPdf) {
  allega("ABB1", "JPG");
  // The extension is in lower case on purpose: it must count as a PDF all the same.
  allega("ABB1", "pdf");
  allega("ABB1", "PNG");  // a second picture changes nothing
  allega("ABB2", "PDF");
  allega("3M7", "JPG");
  allega("BTI9", "JPG", "ALTRO");  // another list's attachment
  dm->AssegnaFlagImmaginiAListino("EDIL", nullptr, false);
  // A picture is worth 1 and a PDF 2. ABB1 has both and gets 3; its second picture adds nothing.
  // ABB2 has only a PDF and gets 2, 3M7 only a picture and gets 1.
  EXPECT_EQ(flag("EDIL_A", "ABB1"), 3);
  EXPECT_EQ(flag("EDIL_A", "ABB2"), 2);
  EXPECT_EQ(flag("EDIL_0", "3M7"), 1);
  EXPECT_EQ(flag("EDIL_B", "BTI9"), 0);
  // An article that lost its attachments goes back to 0.
  EseguiSql(img(), "delete from IMMAGINI where CODICE = 'ABB2'");
  dm->AssegnaFlagImmaginiAListino("EDIL", nullptr, false);
  EXPECT_EQ(flag("EDIL_A", "ABB2"), 0);
  // A second pass works the flag out again from the attachments instead of adding to it, so ABB1
  // stays at 3.
  EXPECT_EQ(flag("EDIL_A", "ABB1"), 3);
}

// A progress bar that remembers the last maximum and position it was given. It never reports a
// cancel, so the pass runs to its end.
class BarraFinta : public orv::Avanzamento {
 public:
  void ImpostaMassimo(int m) override { massimo = m; }
  int Massimo() const override { return massimo; }
  void ImpostaPosizione(int p) override { pos = p; }
  int Posizione() const override { return pos; }
  void ImpostaTesto(const QString&) override {}
  bool Annullato() const override { return false; }
  void Chiudi() override {}
  // -1 means never set; a bar that was used could well show 0.
  int massimo = -1, pos = -1;
};

// The two cases sit on either side of the threshold: 150 is below it, and 200 is the first count
// that uses the bar.
struct CasoBarra {
  int allegati;
  bool barraUsata;
};
void PrintTo(const CasoBarra& c, std::ostream* os) { *os << c.allegati << " allegati"; }
class ImmaginiBarra : public Immagini, public ::testing::WithParamInterface<CasoBarra> {};

TEST_P(ImmaginiBarra, LaBarraSoloDaDuecentoAllegati) {
  // One transaction for all the inserts, committed before the pass starts.
  ASSERT_TRUE(img().transaction());
  // Codes X0, X1 and so on belong to no article of the fixture, so the counts checked below are
  // attachments gone through, not articles updated.
  for (int i = 0; i < GetParam().allegati; ++i) allega(QString("X%1").arg(i), "JPG");
  ASSERT_TRUE(img().commit());
  BarraFinta barra;
  orv::InterazioneRegistrata interazione;
  dm->setInterazione(&interazione);
  dm->AssegnaFlagImmaginiAListino("EDIL", &barra, true);
  // Below the threshold the bar is not touched and both fields keep their -1. From 200 on, the
  // maximum and the final position both equal the number of attachments.
  EXPECT_EQ(barra.massimo, GetParam().barraUsata ? GetParam().allegati : -1);
  EXPECT_EQ(barra.pos, GetParam().barraUsata ? GetParam().allegati : -1);
  // The progress opened through interazione does not depend on the threshold: it appears once in
  // both cases, with one step per attachment.
  ASSERT_EQ(interazione.avanzamenti.size(), 1);
  EXPECT_EQ(interazione.avanzamenti[0]->richiesta.titolo, "Adeguamento database immagini...");
  EXPECT_EQ(interazione.avanzamenti[0]->passi, GetParam().allegati);
}

// Each case is named after its count, so a failure shows 150 or 200 in the test's name.
INSTANTIATE_TEST_SUITE_P(Listini, ImmaginiBarra,
                         ::testing::Values(CasoBarra{150, false}, CasoBarra{200, true}),
                         [](const auto& info) { return std::to_string(info.param.allegati); });

TEST(ImmaginiPercorso, AccantoAlDatabaseDeiListiniSenzaCambiareLeMaiuscoleDellaCartella) {
  QTemporaryDir dir;
  // Mixed case and a blank in the folder name: a path turned to upper case as a whole would no
  // longer match it.
  const QString cartella = QDir(dir.path()).filePath("Dati Listini");
  QDir().mkpath(cartella);
  orv::IniFile ini(QDir(dir.path()).filePath("CFGDB.txt"));
  ini.impostaValore("Generale", "Protocol", "Local");
  // The database is configured in a subfolder, away from the folder given to the module, so the
  // checks can tell the two places apart.
  ini.impostaValore("Listini", "Database", QDir(cartella).filePath("pexoral.fdb"));
  ASSERT_TRUE(ini.salva());
  orv::InterazioneRegistrata interazione;
  // Any text echoed here fails the test: creating the missing database must not raise a message.
  interazione.eco = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
  TDMPexoral dm(orv::AvvioListini{dir.path(), {}, {}});
  dm.setInterazione(&interazione);
  // The configured file is missing and its folder is there: it is made where configured, and
  // the images database beside it, the folder's name as written.
  ASSERT_TRUE(dm.DataModuleCreate());
  EXPECT_EQ(dm.Connessione().databaseName(), QDir(cartella).filePath("pexoral.fdb"));
  dm.AfterCreate();
  ASSERT_TRUE(dm.ImmaginiArticoli);
  // Only the file name is in upper case, PEXORAL_I.FDB; the folder stays as configured.
  EXPECT_EQ(dm.Connessione_Immagini().databaseName(), QDir(cartella).filePath("PEXORAL_I.FDB"));
  // No database may appear in the program's folder in place of the configured one.
  EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("PEXORAL.FDB")));
}

// --- plumbing-trade update library -------------------------------------------------------

TEST(Angaisa, SenzaLibreriaUno_ConLibreriaResta_CaricataFinoAllaChiusura) {
  CartellaListini cartella;
  auto dm = cartella.avvia();
  // The answers are 1 when the library is not found and 2 when it is loaded. Releasing gives 0
  // with nothing loaded and 2 after a real release.
  EXPECT_EQ(dm->AllocaDllTermoIdraulica(), 1);
  EXPECT_FALSE(dm->dllTermoIdraulicaCaricata());
  EXPECT_EQ(dm->DeallocaDllTermoIdraulica(), 0);

  const QString origine = QDir(ORV_BIN_DIR).filePath("libDll_Angaisa.so");
  ASSERT_TRUE(QFile::exists(origine)) << origine.toStdString();
  // The copy goes into the module's own folder, the place where it looks for the library.
  ASSERT_TRUE(QFile::copy(origine, QDir(cartella.cartella()).filePath("libDll_Angaisa.so")));
  EXPECT_EQ(dm->AllocaDllTermoIdraulica(42, 3), 2);
  EXPECT_TRUE(dm->dllTermoIdraulicaCaricata());
  EXPECT_EQ(dm->AllocaDllTermoIdraulica(42, 3), 2);  // same loaded library, its state kept
  // One release is enough after two allocations: the calls are not counted.
  EXPECT_EQ(dm->DeallocaDllTermoIdraulica(), 2);
  EXPECT_FALSE(dm->dllTermoIdraulicaCaricata());
  // Destruction closes a library still loaded.
  EXPECT_EQ(dm->AllocaDllTermoIdraulica(), 2);
  // The module is closed by hand, so its state can still be asked afterwards.
  dm->DataModuleDestroy();
  EXPECT_FALSE(dm->dllTermoIdraulicaCaricata());
}

TEST(Angaisa, UnaLibreriaFuoriDallaCartellaDelProgrammaNonSiCarica) {
  CartellaListini cartella;
  auto dm = cartella.avvia();
  // Present beside the test program but not in the program's folder of the module.
  ASSERT_TRUE(QFile::exists(QDir(ORV_BIN_DIR).filePath("libDll_Angaisa.so")));
  qputenv("LD_LIBRARY_PATH", ORV_BIN_DIR);
  EXPECT_EQ(dm->AllocaDllTermoIdraulica(), 1);
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  qunsetenv("LD_LIBRARY_PATH");
}

}  // namespace
