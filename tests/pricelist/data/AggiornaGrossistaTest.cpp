// The wholesaler edition's update on a real price-list database against a server on 127.0.0.1:
// the brand registry rebuilt once a day in one transaction, the user's conditions merged (the
// customer's over the general ones, another list's general lines left out), and a brand's price
// file priced with them and loaded in one transaction.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "platform/IniFile.h"
#include "platform/RecordFissi.h"
#include "pricelist/data/AggiornaGrossista.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/ServerHttpLocale.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::AggiornaGrossista;
using orv::test::CartellaListini;
using orv::test::RigaFissa;
using orv::test::EseguiSql;
using orv::test::ServerHttpLocale;
using orv::test::ValoreSql;

// A line of one of the wholesaler's layouts, fields by name, the rest blank.

class AggiornaGrossistaDb : public ::testing::Test {
 protected:
  // Each test starts from the same settings: customer code 12345, which is the number in the names
  // of the customer's files (JO12345.txt, JPN12345.txt), and list 01, against which the LIS of the
  // general lines is checked. CFGDB.txt is loaded before the two values are set, so that saving it
  // keeps what was already there. TABSCODRAVONI is emptied last, because rows left in it would
  // show up in the exact listings the tests compare.
  void SetUp() override {
    ASSERT_TRUE(dm);
    orv::IniFile ini(QDir(cartella.cartella()).filePath("CFGDB.txt"));
    ini.carica();
    ini.impostaValore("Listini", "CODCLIDRAVONI", "12345");
    ini.impostaValore("Listini", "LISUTENTEDRAVONI", "01");
    ASSERT_TRUE(ini.salva());
    dm->Sito_Dravoni = server.url("/srv");
    EseguiSql(dm->Connessione(), "delete from TABSCODRAVONI");
  }
  // Each call stands for a new opening of the program: the engine has no conditions in memory yet,
  // but it shares the database and the lavoro folder with the engines made before it. Tests that
  // care about what survives an opening call this twice.
  std::unique_ptr<AggiornaGrossista> motore() {
    auto a = std::make_unique<AggiornaGrossista>(*dm);
    a->cartella = QDir(cartella.cartella()).filePath("lavoro");
    return a;
  }
  // The /srv/Dravoni/ prefix has to agree with Sito_Dravoni, set to the server's /srv in SetUp; a
  // change to one needs the other.
  void pubblica(const QString& nome, const QByteArray& testo) { server.pubblica("/srv/Dravoni/" + nome, testo); }
  std::string valore(const char* sql) { return ValoreSql(dm->Connessione(), sql).toString().toStdString(); }
  // The registry of one brand and the user's conditions, as the edge cases need them.
  void condizioni() {
    const auto& ts = AggiornaGrossista::TracciatoSconti();
    const auto& tn = AggiornaGrossista::TracciatoNetti();
    // General discount classes. Class 01 has two discounts and a description with blanks around
    // it, class 02 belongs to list 02 and not to the user's 01, and class 04 has a blank SC2 that
    // must be read as 0.
    pubblica("JO00000.txt",
             RigaFissa(ts, {{"CODFOR", "F00001"}, {"CODSCO", "01"}, {"LIS", "01"}, {"DESCSCO", " classe uno "},
                       {"SC1", "50"}, {"SC2", "10"}}) +
                 RigaFissa(ts, {{"CODFOR", "F00001"}, {"CODSCO", "02"}, {"LIS", "02"}, {"SC1", "30"}}) +
                 RigaFissa(ts, {{"CODFOR", "F00001"}, {"CODSCO", "04"}, {"LIS", "01"}, {"SC1", "5"}, {"SC2", "  "}}));
    // The customer's classes: 02 is of list 02 and is still taken, since the list filter holds
    // back general lines only, and 03 has no general counterpart.
    pubblica("JO12345.txt",
             RigaFissa(ts, {{"CODFOR", "F00001"}, {"CODSCO", "02"}, {"LIS", "02"}, {"SC1", "20"}}) +
                 RigaFissa(ts, {{"CODFOR", "F00001"}, {"CODSCO", "03"}, {"LIS", "01"}, {"SC1", "10"}}));
    // General net prices: article 1 is overridden by the customer's file below, and article 3 has
    // a price that is no number, stored as 0.
    pubblica("JPN000000.txt",
             RigaFissa(tn, {{"CODFOR", "000000001"}, {"LIS", "01"}, {"PREZZO", "12,00"}}) +
                 RigaFissa(tn, {{"CODFOR", "000000003"}, {"LIS", "01"}, {"PREZZO", "abc"}}));
    // The customer's net prices: article 1 at 10,00 with a multiple of 5 replaces the general
    // 12,00, and article 2 at 1.010,00 tests the thousands separator together with APPLY_EXTRA set
    // to F.
    pubblica("JPN12345.txt",
             RigaFissa(tn, {{"CODFOR", "000000001"}, {"LIS", "01"}, {"PREZZO", "10,00"}, {"MOLT", "5"}}) +
                 RigaFissa(tn, {{"CODFOR", "000000002"}, {"LIS", "01"}, {"PREZZO", "1.010,00"}, {"APPLY_EXTRA", "F"}}));
  }
  // Puts in place a registry of the single brand AB without going through AggiornaRegistro. ULTAGG
  // is not given in the insert; a brand not yet loaded reads 2000-01-01 there, which the
  // interrupted load relies on.
  void registro() {
    EseguiSql(dm->Connessione(), "delete from AZIENDEDRAVONI");
    EseguiSql(dm->Connessione(),
              "insert into AZIENDEDRAVONI (SIGLA1, SIGLA2, SIGLA3, RAGSOC, ULTDATADISP, QUANDO) "
              "values ('AB', 'ABB', 'F00001', 'ABB SPA', '2026-12-20', '2026-01-01')");
  }

  // The order of these members matters: dm is built from cartella, so cartella must be declared
  // first, and on destruction the database module goes before the folder it works in.
  CartellaListini cartella{"Dravoni"};
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
  ServerHttpLocale server;
};

// The four MARCA lines each try one rule: lower case is stored in upper case, missing SIGLA1 and
// SIGLA2 become "-", a second line with the same SIGLA3 is dropped in favour of the first, and a
// brand without a line in LISTINO.TXT gets 2000-01-01. The row ZZ put in beforehand must be gone,
// since the registry is rebuilt and not added to.
TEST_F(AggiornaGrossistaDb, IlRegistroRicostruitoUnaVoltaAlGiorno) {
  const auto& tm = AggiornaGrossista::TracciatoMarche();
  const auto& td = AggiornaGrossista::TracciatoDate();
  EseguiSql(dm->Connessione(), "insert into AZIENDEDRAVONI (SIGLA1, SIGLA2, SIGLA3, QUANDO) values ('ZZ', 'ZZZ', 'F99', '2026-01-01')");
  pubblica("MARCA.txt", RigaFissa(tm, {{"SIGLA1", "ab"}, {"SIGLA2", "abb"}, {"RAGSOC", "abb spa"}, {"SIGLA3", "f00001"}}) +
                            RigaFissa(tm, {{"RAGSOC", "SENZA SIGLE"}, {"SIGLA3", "F00002"}}) +
                            RigaFissa(tm, {{"SIGLA1", "AB"}, {"SIGLA2", "ABB"}, {"RAGSOC", "DOPPIONE"}, {"SIGLA3", "F00001"}}) +
                            RigaFissa(tm, {{"SIGLA1", "CD"}, {"SIGLA2", "CDE"}, {"RAGSOC", "SENZA DATA"}, {"SIGLA3", "F00003"}}));
  // Month 13 of 2024 carries over into the next year and gives 2025-01-05, while day 32 is not
  // carried over and gives 2000-01-01.
  pubblica("LISTINO.TXT", RigaFissa(td, {{"SIGLA3", "F00001"}, {"ANNO", "2024"}, {"MESE", "13"}, {"GIORNO", "05"}}) +
                              RigaFissa(td, {{"SIGLA3", "F00002"}, {"ANNO", "2024"}, {"MESE", "01"}, {"GIORNO", "32"}}));
  auto a = motore();
  EXPECT_EQ(a->AggiornaRegistro().toStdString(), "scaricato");
  EXPECT_EQ(valore("select list(SIGLA1 || '/' || SIGLA2 || '/' || SIGLA3 || '/' || RAGSOC || '/' || ULTDATADISP, ' ') "
                   "from (select * from AZIENDEDRAVONI order by SIGLA3)"),
            "AB/ABB/F00001/ABB SPA/2025-01-05 -/-/F00002/SENZA SIGLE/2000-01-01 CD/CDE/F00003/SENZA DATA/2000-01-01");
  EXPECT_FALSE(QFile::exists(QDir(a->CartellaLavoro()).filePath("marca.txt")));
  // The request count is kept to prove that the second call answers from the database alone: the
  // result "attuale" by itself would not show that nothing was downloaded.
  const int richieste = server.richieste();
  EXPECT_EQ(a->AggiornaRegistro().toStdString(), "attuale");
  EXPECT_EQ(server.richieste(), richieste);
  QList<orv::MarcaGrossista> elenco;
  ASSERT_TRUE(a->PreparaElenco(elenco));
  ASSERT_EQ(elenco.size(), 3);
  EXPECT_EQ(elenco[0].denominazione.toStdString(), "ABB SPA");
  // 2000-01-01 is the date of a brand that was never loaded; the available date, 2025-01-05 here,
  // is a different field.
  EXPECT_EQ(elenco[0].ultimoAggiornamento, QDate(2000, 1, 1));
  EXPECT_FALSE(elenco[0].attivato);
}

TEST_F(AggiornaGrossistaDb, UnRegistroNonScaricatoRestaComEra) {
  registro();
  // Only MARCA.txt is published. Without LISTINO.TXT the update must fail as a whole, so brand XY
  // does not get in and the old row AB stays.
  pubblica("MARCA.txt", RigaFissa(AggiornaGrossista::TracciatoMarche(), {{"SIGLA1", "XY"}, {"SIGLA2", "XYZ"}, {"SIGLA3", "F1"}}));
  auto a = motore();
  EXPECT_EQ(a->AggiornaRegistro().toStdString(), "fallito");
  EXPECT_EQ(valore("select list(SIGLA1) from AZIENDEDRAVONI"), "AB");
}

TEST_F(AggiornaGrossistaDb, LeCondizioniDelClienteSostituisconoLeGenerali) {
  condizioni();
  auto a = motore();
  EXPECT_EQ(a->PreparaSconti().toStdString(), "preparati");
  // Another list's general class is left out; the customer's line of that class is taken.
  EXPECT_EQ(valore("select list(CODFOR || '/' || CODSCO || '/' || TIPO || '/' || cast(SC1 as integer) || '/' || cast(SC2 as "
                   "integer) || '/' || cast(PREZZO as integer) || '/' || MOLT || '/' || APPLY_EXTRA, ' ') from (select * from TABSCODRAVONI order by CODFOR, CODSCO)"),
            "0000000000001/SYS/1/0/0/10/5/T 0000000000002/SYS/1/0/0/1010/0/F 0000000000003/SYS/0/0/0/0/0/T "
            "F00001/01/0/50/10/0/0/T F00001/02/1/20/0/0/0/T F00001/03/1/10/0/0/0/T F00001/04/0/5/0/0/0/T "
            "SYS/SYS/0/0/0/0/0/");
  EXPECT_EQ(valore("select DESCSCO from TABSCODRAVONI where CODFOR='F00001' and CODSCO='01'"), "CLASSE UNO");
  // Once prepared in an opening they are kept; a new opening the same day only reads them.
  const int richieste = server.richieste();
  EXPECT_EQ(a->PreparaSconti().toStdString(), "preparati");
  EXPECT_EQ(motore()->PreparaSconti().toStdString(), "caricati");
  EXPECT_EQ(server.richieste(), richieste);
}

TEST_F(AggiornaGrossistaDb, SenzaFileDelClienteSoloLeCondizioniGenerali) {
  condizioni();
  // These answers replace the two customer files that condizioni has just published. A missing
  // customer file is not a failure: the merge goes on with the general lines.
  server.pubblicaRisposta("/srv/Dravoni/JO12345.txt", 404, "");
  server.pubblicaRisposta("/srv/Dravoni/JPN12345.txt", 404, "");
  auto a = motore();
  EXPECT_EQ(a->PreparaSconti().toStdString(), "preparati");
  // Five rows: classes 01 and 04, net prices 1 and 3, and the SYS/SYS row. General class 02 is
  // still left out because it is of list 02, and the sum of TIPO is 0 because no customer line
  // came in.
  EXPECT_EQ(valore("select count(*) || '/' || sum(TIPO) from TABSCODRAVONI"), "5/0");
}

// An interrupted merge stores nothing; a download that fails is told apart from it.
TEST_F(AggiornaGrossistaDb, CondizioniInterrotteONonScaricateLascianoTabscoComEra) {
  EseguiSql(dm->Connessione(), "insert into TABSCODRAVONI (CODFOR, CODSCO) values ('VECCHIO', '01')");
  condizioni();
  auto a = motore();
  QString s1, s2, s3, s4;
  // The download is done before the hooks are set, so the interruption below can only fall in the
  // merge.
  ASSERT_TRUE(a->GetFilesScontiPrezziNettiDravoni(s1, s2, s3, s4));
  int lette = 0;
  a->controllo.lasciaPassare = [&] { ++lette; };
  a->controllo.interrotto = [&] { return lette >= 2; };
  // The merge stops once two lines have been let through and returns 1. The row VECCHIO must still
  // be there, and ScontiPronti must stay false so that nothing is priced with half the conditions.
  EXPECT_EQ(a->ImportaScontiPrezziNettiDravoni(s1, s2, s3, s4), 1);
  EXPECT_EQ(valore("select list(CODFOR) from TABSCODRAVONI"), "VECCHIO");
  EXPECT_FALSE(a->ScontiPronti());
  // With the table empty, a new opening has no stored conditions to fall back on and must try the
  // download.
  EseguiSql(dm->Connessione(), "delete from TABSCODRAVONI");
  dm->Sito_Dravoni.clear();  // no server: nothing can be downloaded
  int fase = 0;
  EXPECT_EQ(motore()->PreparaSconti(nullptr, &fase).toStdString(), "fallito");
  EXPECT_EQ(fase, 1);
}

TEST_F(AggiornaGrossistaDb, UnMarchioPrezzatoConLeCondizioniECaricatoDueVolte) {
  registro();
  condizioni();
  auto a = motore();
  ASSERT_EQ(a->PreparaSconti().toStdString(), "preparati");
  const auto& tl = AggiornaGrossista::TracciatoListino();
  // One line of the brand's price file at a public price of 100,00 with a multiple of 2; interno
  // finds a net price and classe a discount class. An empty metel tests the brand code used in its
  // place.
  auto art = [&](const char* interno, const char* codice, const char* classe, const char* metel = "ABB") {
    return RigaFissa(tl, {{"INTERNO", interno}, {"SIGLA", "AB"}, {"METEL", metel}, {"CODICE", codice},
                     {"DESCRIZIONE", "Articolo"}, {"FORNITORE", "F00001"}, {"CLASSE", classe},
                     {"PREZZO", "100,00"}, {"MULTIPLO", "2"}, {"STATO", "03"}});
  };
  const QByteArray file = art("000000001", "NETTO", "03") + art("000000002", "NETTOF", "03") +
                          art("000000009", "CLASSE", "01") + art("000000008", "NIENTE", "99", "");
  pubblica("JOIGAAB.txt", file);
  // The same file is loaded twice, with the last argument false and then true. Both loads report 4
  // rows and the table still holds 4, so the second replaces the first.
  for (int volta = 0; volta < 2; ++volta) {
    const QString locale = a->GetFileMarcaDravoni("AB");
    ASSERT_NE(locale, "ERR");
    const orv::EsitoListino e = a->ImportaMarcaDravoni("AB", locale, QDate(2026, 12, 20), volta > 0);
    ASSERT_TRUE(e.ok) << e.motivo.toStdString();
    EXPECT_EQ(e.righe, 4);
  }
  EXPECT_EQ(valore("select count(*) from LISTINO_DRAVONI_A"), "4");
  // CLASSE takes 50 and then 10 percent off 100: 100 x 0.5 x 0.9 = 45, a combined discount of 55.
  // NETTO has the net price 10,00, less the 10 percent of its class 03, which makes 9, and its
  // multiple 5 replaces the file's 2. NETTOF has APPLY_EXTRA F and stays at 1010; its condition
  // has no multiple, so 2 remains. NIENTE matches no condition and keeps 100, and with METEL blank
  // its CODICE2 starts with AB.
  EXPECT_EQ(valore("select list(CODICE || '/' || cast(PRZPUBBLICO as integer) || '/' || cast(SC1 as integer) || '/' || "
                   "cast(SCACC as integer) || '/' || cast(PRZNETTOBASE as integer) || '/' || NPEZZI || '/' || coalesce(FAMSCO, '') || '/' || CODICE2, ' ') from (select * from LISTINO_DRAVONI_A "
                   "order by CODICE)"),
            "CLASSE/100/50/55/45/2/CLASSE UNO/ABBCLASSE NETTO/100/0/0/9/5/ARTICOLI A PREZZO FISSO/ABBNETTO "
            "NETTOF/100/0/0/1010/2/ARTICOLI A PREZZO FISSO/ABBNETTOF NIENTE/100/0/0/100/2//ABNIENTE");
  EXPECT_EQ(valore("select EANCONFEZIONE || '/' || STATO || '/' || PRODUTTORE || '/' || RAEEVISIBLE from LISTINO_DRAVONI_A "
                   "where CODICE='NETTO'"),
            "0000000000001/03 - GESTITO A MAG./ABB SPA/N");
  // The catalogue row takes the date passed to the import, and ESTENSIONEFILE holds the registry's
  // SIGLA2, ABB, not the two-letter code.
  EXPECT_EQ(valore("select ULTIMOAGGIORNAMENTO || '/' || ESTENSIONEFILE from ELENCOLIS where GRUPPO='LISTINO_DRAVONI' "
                   "and SIGLA='AB'"),
            "2026-12-20/ABB");
  EXPECT_EQ(valore("select ULTAGG from AZIENDEDRAVONI where SIGLA1='AB'"), "2026-12-20");
}

TEST_F(AggiornaGrossistaDb, UnMarchioInterrottoLasciaIlListinoEDateComErano) {
  registro();
  condizioni();
  auto a = motore();
  ASSERT_EQ(a->PreparaSconti().toStdString(), "preparati");
  const auto& tl = AggiornaGrossista::TracciatoListino();
  pubblica("JOIGAAB.txt", RigaFissa(tl, {{"INTERNO", "1"}, {"SIGLA", "AB"}, {"CODICE", "A"}}) +
                              RigaFissa(tl, {{"INTERNO", "2"}, {"SIGLA", "AB"}, {"CODICE", "B"}}));
  int lette = 0;
  a->controllo.lasciaPassare = [&] { ++lette; };
  // Stops after the first line of two. Neither the catalogue row nor ULTAGG may move, otherwise
  // the brand would look up to date with its list not loaded.
  a->controllo.interrotto = [&] { return lette >= 1; };
  EXPECT_FALSE(a->ImportaMarcaDravoni("AB", a->GetFileMarcaDravoni("AB"), QDate(2026, 12, 20), false).ok);
  EXPECT_EQ(valore("select count(*) from ELENCOLIS where GRUPPO='LISTINO_DRAVONI'"), "0");
  EXPECT_EQ(valore("select ULTAGG from AZIENDEDRAVONI where SIGLA1='AB'"), "2000-01-01");
  // A brand the registry does not hold fails before anything is written.
  a->controllo = {};
  EXPECT_FALSE(a->ImportaMarcaDravoni("QQ", a->GetFileMarcaDravoni("AB"), QDate(2026, 12, 20), false).ok);
}

}  // namespace
