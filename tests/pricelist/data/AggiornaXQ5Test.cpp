// The outside party's lists on a real price-list database against a server on 127.0.0.1: the
// catalogue workbook read by content whatever its name says, a list's workbooks loaded into
// their partitions in one transaction with the old rows of each SIGLA deleted, its catalogue row
// written only when every row went in, the trigger and indexes on again in every path.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "platform/Excel.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "pricelist/data/AggiornaXQ5.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/ServerHttpLocale.h"
#include "tests/support/XlsxAMano.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::AggiornaXQ5;
using orv::ListinoXQ5;
using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ServerHttpLocale;
using orv::test::ValoreSql;

// One article row of a list workbook: the 52 columns, SIGLA and code given.
QVariantList articolo(const QString& sigla, const QString& codice, double raee = 0, int qtaRaee = 0) {
  // The positions are those of the table's columns, counted from 0. Entries not set stay invalid
  // and cartellaDiLavoro leaves their cells empty. RAEEVISIBLE, at 26, is always S here, so an N
  // found in the database can only come from the loader.
  QVariantList v(52);
  v[0] = sigla + codice;
  v[1] = sigla;
  v[2] = codice;
  v[6] = "ARTICOLO " + codice;
  v[8] = 1;
  v[9] = 10.5;
  v[24] = raee;
  v[25] = qtaRaee;
  v[26] = "S";
  return v;
}

class AggiornaXQ5Db : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm);
    orv::IniFile ini(QDir(cartella.cartella()).filePath("CFGDB.txt"));
    ini.carica();
    // The address goes through CFGDB.txt and not through a field of dm, and it must be saved
    // before a test builds its AggiornaXQ5.
    ini.impostaValore("Listini", "Sito_XQ5", server.url("/"));
    ASSERT_TRUE(ini.salva());
    dm->CartellaTemporanea = QDir(cartella.cartella()).filePath("tmp");
  }
  // Files made by the tests go in a folder apart from tmp, so they do not get in the way of the
  // checks that the work folder has been removed.
  QString fatti(const QString& nome) {
    const QString dir = QDir(cartella.cartella()).filePath("fatti");
    QDir().mkpath(dir);
    return QDir(dir).filePath(nome);
  }
  // A workbook of a header row and these rows, written as .xlsx under the name given.
  QString cartellaDiLavoro(const QString& nome, const QList<QVariantList>& righe) {
    orv::CartellaExcel x;
    x.nuova("Foglio1");
    x.foglio(1).impostaCella(1, 1, "INTESTAZIONE");
    // Cells count from 1 and row 1 is the heading, so data row 0 goes to row 2. The loader skips
    // the heading: it is not in the row counts the tests expect.
    for (int r = 0; r < righe.size(); ++r)
      for (int c = 0; c < righe[r].size(); ++c)
        if (righe[r][c].isValid()) x.foglio(1).impostaCella(r + 2, c + 1, righe[r][c]);
    const QString file = fatti(nome);
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(x.salva(file));
    return file;
  }
  void pubblicaZip(const QString& percorso, const QStringList& file) {
    const QString zip = fatti("a.zip");
    // Every archive is built under the same name, so the previous one is removed first and its
    // entries cannot end up in the new one.
    QFile::remove(zip);
    ASSERT_TRUE(orv::creaZip(zip, file));
    QFile z(zip);
    ASSERT_TRUE(z.open(QIODevice::ReadOnly));
    // Paths are published in upper case, whatever the case written in the test; a test that calls
    // server.pubblica directly has to write them in upper case itself.
    server.pubblica(percorso.toUpper(), z.readAll());
  }
  int righe(const char* sql) { return ValoreSql(dm->Connessione(), sql).toInt(); }
  // Counts the triggers and indexes switched off on the MET_ tables, read from Firebird's system
  // tables. Selecting from RDB$DATABASE, which has a single row, returns the sum once. A result of
  // 0 means everything is on again.
  int spenti() {
    return righe("select (select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME starting with 'MET_' "
                 "and RDB$TRIGGER_INACTIVE=1) + (select count(*) from RDB$INDICES where RDB$RELATION_NAME "
                 "starting with 'MET_' and RDB$INDEX_INACTIVE=1) from RDB$DATABASE");
  }

  CartellaListini cartella;
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
  ServerHttpLocale server;
};

TEST_F(AggiornaXQ5Db, IlCatalogoLettoPerContenutoConLeDateDelDatabase) {
  EseguiSql(dm->Connessione(),
            "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE, ULTIMOAGGIORNAMENTO) "
            "values ('LISTINI_METEL', 'ABB', 'ABB', '2026-01-15')");
  // The name ends in .XLS but the content is .xlsx, so a reader that trusted the extension would
  // fail here. The first row has blanks and lower case to be normalised, the second a date that is
  // no date.
  pubblicaZip("/Downloads/xq5lis/Metel_S1Y/ELENCO.zip",
              {cartellaDiLavoro("ELENCO_1.XLS", {{" abb ", "abb spa", QDate(2026, 12, 1)},
                                                 {"BTI", "Bticino", "non una data"}})});
  // The second argument chooses the folder and the archive name: 10 reads Metel_S1Y with
  // _Small_1Y, 20 reads Metel_F1Y with _Full_1Y, and 1 reads ListinoXQ5 with _LXQ5.
  AggiornaXQ5 a(*dm, 10);
  QList<ListinoXQ5> elenco;
  ASSERT_TRUE(a.LeggiElenco(elenco));
  ASSERT_EQ(elenco.size(), 2);
  EXPECT_EQ(elenco[0].gruppo, "LISTINI_METEL");
  EXPECT_EQ(elenco[0].sigla, "ABB");
  EXPECT_EQ(elenco[0].denominazione, "ABB SPA");
  EXPECT_EQ(elenco[0].dataDisponibile, QDate(2026, 12, 1));
  // ABB has a row in ELENCOLIS, which supplies this date and makes it active. BTI has none, so it
  // gets 2010-01-01 and is not active; its unreadable available date becomes today.
  EXPECT_EQ(elenco[0].ultimoAggiornamento, QDate(2026, 1, 15));
  EXPECT_TRUE(elenco[0].attivato);
  EXPECT_EQ(elenco[1].dataDisponibile, QDate::currentDate());
  EXPECT_EQ(elenco[1].ultimoAggiornamento, QDate(2010, 1, 1));
  EXPECT_FALSE(elenco[1].attivato);
  EXPECT_FALSE(QDir(a.CartellaLavoro()).exists());
}

TEST_F(AggiornaXQ5Db, SenzaCatalogoLElencoRestaVuoto) {
  AggiornaXQ5 a(*dm, 1);
  // The list starts with one element to show that a failed read empties it rather than leaving old
  // entries for the caller.
  QList<ListinoXQ5> elenco{ListinoXQ5{}};
  EXPECT_FALSE(a.LeggiElenco(elenco));
  EXPECT_TRUE(elenco.isEmpty());
}

TEST_F(AggiornaXQ5Db, UnListinoCaricatoNellePartizioni) {
  orv::test::InserisciArticoli(dm->Connessione(), "MET", {{"ABB", "VECCHIO", "VECCHIO", "", "", "", 1}});
  // Two workbooks in one archive make one load of 3 rows. The partition follows the SIGLA of each
  // row and not the list asked for, so -X goes to MET_0 while the ABB rows go to MET_A.
  pubblicaZip("/Downloads/xq5lis/Metel_S1Y/ABB_Small_1Y.zip",
              {cartellaDiLavoro("uno.xls", {articolo("ABB", "1", 1.5, 0), articolo("ABB", "2", 1.5, 2)}),
               cartellaDiLavoro("due.xlsx", {articolo("-X", "3")})});
  AggiornaXQ5 a(*dm, 10);
  const orv::EsitoListino e = a.AggiornaSiglaCorrente({"LISTINI_METEL", "ABB", "Abb spa", QDate(2026, 12, 1), {}, false});
  ASSERT_TRUE(e.ok) << e.motivo.toStdString();
  EXPECT_EQ(e.righe, 3);
  // Two and not three: the old ABB article was deleted before the new ones went in.
  EXPECT_EQ(righe("select count(*) from MET_A where SIGLA='ABB'"), 2);
  EXPECT_EQ(righe("select count(*) from MET_0 where SIGLA='-X'"), 1);
  // Both articles come with RAEE 1.5 and S; ABB1 has quantity 0 and is turned to N, ABB2 has
  // quantity 2 and keeps S.
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select RAEEVISIBLE from MET_A where SIGLACODICE='ABB1'").toString(), "N");
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select RAEEVISIBLE from MET_A where SIGLACODICE='ABB2'").toString(), "S");
  EXPECT_EQ(ValoreSql(dm->Connessione(),
                      "select DENOMINAZIONE || '|' || TIPO || '|' || FILETIPO || '|' || ULTIMOAGGIORNAMENTO "
                      "from ELENCOLIS where GRUPPO='LISTINI_METEL' and SIGLA='ABB'")
                .toString(),
            "ABB SPA|FILE|MOLVRADE.EXE|2026-12-01");
  EXPECT_EQ(spenti(), 0);
  EXPECT_FALSE(QDir(a.CartellaLavoro()).exists());
}

// Rows of a SIGLA already sent are deleted again when it comes back after another one.
TEST_F(AggiornaXQ5Db, UnaSiglaCheTornaCancellaLeSueRigheGiaInviate) {
  pubblicaZip("/Downloads/xq5lis/ListinoXQ5/ABB_LXQ5.zip",
              {cartellaDiLavoro("uno.xls", {articolo("ABB", "1"), articolo("BTI", "2"), articolo("ABB", "3")})});
  AggiornaXQ5 a(*dm, 1);
  // With a batch of one, ABB1 is already in the table when ABB comes back after BTI, and the new
  // delete removes it, leaving ABB3. BTI's row is untouched. All the rows of a SIGLA are therefore
  // kept only when they stand together in the file.
  a.lotto = 1;
  ASSERT_TRUE(a.AggiornaSiglaCorrente({"LISTINO_XQ5", "ABB", "ABB", QDate(2026, 12, 1), {}, false}).ok);
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select list(SIGLACODICE) from LISTINO_XQ5_A").toString(), "ABB3");
  EXPECT_EQ(righe("select count(*) from LISTINO_XQ5_B"), 1);
}

TEST_F(AggiornaXQ5Db, UnArchivioSenzaCartelleDiLavoroRiesceEScriveIlCatalogo) {
  // Only a folder entry: nothing to load.
  const QString vuoto = fatti("vuoto.zip");
  ASSERT_TRUE(orv::test::scriviZip(vuoto, {{"cartella/", QByteArray()}}));
  QFile z(vuoto);
  ASSERT_TRUE(z.open(QIODevice::ReadOnly));
  server.pubblica("/DOWNLOADS/XQ5LIS/METEL_F1Y/NIE_FULL_1Y.ZIP", z.readAll());
  AggiornaXQ5 a(*dm, 20);
  // An archive with nothing to load counts as a success, unlike a missing one, so its catalogue
  // row is written.
  const orv::EsitoListino e = a.AggiornaSiglaCorrente({"LISTINI_METEL", "NIE", "NIENTE", QDate(2026, 11, 2), {}, false});
  ASSERT_TRUE(e.ok) << e.motivo.toStdString();
  EXPECT_EQ(righe("select count(*) from ELENCOLIS where GRUPPO='LISTINI_METEL' and SIGLA='NIE'"), 1);
}

struct CasoFallito {
  const char* nome;
  bool guasto;  // a second entry that is no workbook
  bool archivio;
  // Number of rows let through before the interruption; 0 means none.
  int interrompiDopo;
};
void PrintTo(const CasoFallito& c, std::ostream* os) { *os << c.nome; }
class ListinoFallito : public AggiornaXQ5Db, public ::testing::WithParamInterface<CasoFallito> {};

TEST_P(ListinoFallito, IlListinoRestaComEraConGliIndiciAccesi) {
  const CasoFallito& c = GetParam();
  orv::test::InserisciArticoli(dm->Connessione(), "MET", {{"ABB", "VECCHIO", "VECCHIO", "", "", "", 1}});
  QStringList file{cartellaDiLavoro("a.xls", {articolo("ABB", "1"), articolo("ABB", "2"), articolo("ABB", "3")})};
  // The broken b.xls travels with a good a.xls, so the three good rows must not stay either: one
  // bad entry undoes the whole list.
  if (c.guasto) {
    QFile g(fatti("b.xls"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("non una cartella di lavoro");
    g.close();
    file << g.fileName();
  }
  if (c.archivio) pubblicaZip("/Downloads/xq5lis/Metel_S1Y/ABB_Small_1Y.zip", file);
  AggiornaXQ5 a(*dm, 10);
  // One row per batch, so in the interrupted case rows have already been sent when the stop comes
  // after the second.
  a.lotto = 1;
  int lette = 0;
  a.controllo.lasciaPassare = [&] { ++lette; };
  a.controllo.interrotto = [&] { return c.interrompiDopo > 0 && lette >= c.interrompiDopo; };
  EXPECT_FALSE(a.AggiornaSiglaCorrente({"LISTINI_METEL", "ABB", "ABB", QDate(2026, 12, 1), {}, false}).ok);
  // Finding only ABBVECCHIO shows that the new rows were taken back and that the deletion of the
  // old ones was undone too.
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select list(SIGLACODICE) from MET_A where SIGLA='ABB'").toString(),
            "ABBVECCHIO");
  EXPECT_EQ(righe("select count(*) from ELENCOLIS where GRUPPO='LISTINI_METEL' and SIGLA='ABB'"), 0);
  // Triggers and indexes are checked after a failure as well, because a load that left them off
  // would affect whatever uses the MET_ tables next.
  EXPECT_EQ(spenti(), 0);
}

INSTANTIATE_TEST_SUITE_P(Listini, ListinoFallito,
                         ::testing::Values(CasoFallito{"VoceNonCartellaDiLavoro", true, true, 0},
                                           CasoFallito{"ArchivioMancante", false, false, 0},
                                           CasoFallito{"Interrotto", false, true, 2}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Letters are matched without regard to case, while a digit, a sign or an empty SIGLA goes to
// partition 0, so every SIGLA tried here has a table to go to.
TEST(PartizioneXQ5, PerPrimaLettera) {
  EXPECT_EQ(AggiornaXQ5::Partizione("abb"), "A");
  EXPECT_EQ(AggiornaXQ5::Partizione("3M"), "0");
  EXPECT_EQ(AggiornaXQ5::Partizione("-X"), "0");
  EXPECT_EQ(AggiornaXQ5::Partizione(""), "0");
}

}  // namespace
