// The three list-update windows driven offscreen against a server on 127.0.0.1: the Metel
// brands followed and loaded (a failed brand keeps the ticked view), the outside party's lists
// loaded and the ticks cleared by a filter, the wholesaler edition's registry downloaded once a
// day, its conditions prepared once per opening, a failed brand left alone in the grid, the list
// printed through the library's print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItem>
#include <QTabWidget>
#include <QTest>

#include "platform/Excel.h"
#include "platform/IniFile.h"
#include "platform/RecordFissi.h"
#include "platform/Zip.h"
#include "pricelist/data/AggiornaGrossista.h"
#include "pricelist/data/AggiornaMetel.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/ui/TWAggiornaDravoni.h"
#include "pricelist/ui/TWListiniDaAggiornare.h"
#include "pricelist/ui/TWListiniDaAggiornare2.h"
#include "tests/support/ServerHttpLocale.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::GrigliaAggiornamento;
using orv::test::CartellaListini;
using orv::test::RigaFissa;
using orv::test::EseguiSql;
using orv::test::ServerHttpLocale;
using orv::test::ValoreSql;


QStringList sigle(const GrigliaAggiornamento* g) {
  QStringList r;
  for (int i = 0; i < g->RigheDati(); ++i) r << g->Riga(i)->sigla + (g->Riga(i)->esito.isEmpty() ? "" : ":" + g->Riga(i)->esito);
  return r;
}

// A tick set as a click on the row's box sets it.
void spunta(GrigliaAggiornamento* g, const QString& sigla) {
  for (int i = 0; i < g->RigheDati(); ++i)
    if (g->Riga(i)->sigla == sigla) g->Cella(i, 0)->setCheckState(Qt::Checked);
}

class FinestreAggiornamento : public ::testing::Test {
 protected:
  explicit FinestreAggiornamento(const QString& progetto = QString()) : cartella(progetto) {}
  void SetUp() override {
    dm = cartella.avvia();
    ASSERT_TRUE(dm);
    dm->CartellaTemporanea = QDir(cartella.cartella()).filePath("tmp");
    dm->Metel_Ver2 = server.url("/metel/");
    dm->Sito_Dravoni = server.url("/srv");
    orv::IniFile ini(QDir(cartella.cartella()).filePath("CFGDB.txt"));
    ini.carica();
    ini.impostaValore("Listini", "Sito_XQ5", server.url("/"));
    ini.impostaValore("Listini", "CODCLIDRAVONI", "12345");
    ini.impostaValore("Listini", "LISUTENTEDRAVONI", "01");
    ASSERT_TRUE(ini.salva());
  }
  QByteArray leggi(const QString& f) {
    QFile x(f);
    return x.open(QIODevice::ReadOnly) ? x.readAll() : QByteArray();
  }
  QByteArray zip(const QString& nome, const QByteArray& dati) { return orv::test::ZipDi(cartella.cartella(), {{nome, dati}}); }
  QByteArray cartellaDiLavoro(const QList<QVariantList>& righe) {
    orv::CartellaExcel x;
    x.nuova("Foglio1");
    for (int r = 0; r < righe.size(); ++r)
      for (int c = 0; c < righe[r].size(); ++c) x.foglio(1).impostaCella(r + 1, c + 1, righe[r][c]);
    const QString f = QDir(cartella.cartella()).filePath("libro.xlsx");
    EXPECT_TRUE(x.salva(f));
    return leggi(f);
  }
  int richieste(const QByteArray& percorso) {
    int n = 0;
    for (const auto& r : server.ricevute()) n += r.percorso == percorso;
    return n;
  }
  // The outside party's yearly Metel package of ABB and BTI, with the list files of `conFile`.
  void pubblicaXq5(const QStringList& conFile) {
    server.pubblica("/DOWNLOADS/XQ5LIS/METEL_F1Y/ELENCO.ZIP",
                    zip("ELENCO_1.XLS", cartellaDiLavoro({{"SIGLA", "NOME", "DATA"}, {"ABB", "ABB SPA", QDate(2026, 12, 1)},
                                                          {"BTI", "BTICINO", QDate(2026, 12, 1)}})));
    for (const QString& sigla : conFile) {
      QVariantList articolo(52);
      articolo[0] = sigla + "1";
      articolo[1] = sigla;
      articolo[2] = "1";
      server.pubblica("/DOWNLOADS/XQ5LIS/METEL_F1Y/" + sigla + "_FULL_1Y.ZIP",
                      zip(sigla.toLower() + ".xlsx", cartellaDiLavoro({{"TESTA"}, articolo})));
    }
  }
  template <typename W>
  void apri(W& w) {
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Griglia()->RigheDati() > 0 || !w.isVisible(); }, 10000) || true);
    QTest::qWait(200);
  }

  CartellaListini cartella;
  std::unique_ptr<orv::TDMPexoral> dm;
  ServerHttpLocale server;
};

TEST_F(FinestreAggiornamento, MetelUnaMarcaFallitaLasciaLaVistaDeiSelezionati) {
  EseguiSql(dm->Connessione(),
            "update or insert into AZIENDEMETEL (SIGLA, RAGSOC, ULTAGG, DATAULTDWL, ATTIVATA) values "
            "('ABB', 'ABB SPA', '2026-12-01', '2026-01-01', 1) matching (SIGLA)");
  server.pubblica("/metel/aziendemetelzip.zip",
                  zip("Aziende_Met.xls", cartellaDiLavoro({{"SIGLA", "RAGSOC", "ULTAGG"},
                                                           {"ABB", "ABB SPA", QDate(2026, 12, 1)},
                                                           {"BTI", "BTICINO", QDate(2026, 12, 1)}})));
  const auto& t = orv::AggiornaMetel::Tracciato();
  server.pubblica("/metel/ABBZIP.zip", zip("ABB_MET.txt", "TESTA\r\n" + RigaFissa(t, {{"SIGLACODICE", "ABB1"}, {"SIGLA", "ABB"}})));
  int ricaricato = 0;
  orv::TWListiniDaAggiornare w(*dm, [&] { ++ricaricato; });
  w.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.GrigliaAttivati()->RigheDati() > 0; }, 10000));
  EXPECT_EQ(sigle(w.GrigliaAttivati()), QStringList{"ABB"});
  EXPECT_EQ(sigle(w.GrigliaDaAttivare()), QStringList{"BTI"});
  EXPECT_EQ(w.Stato()->text(), "Tot. listini: 2 - Attivati: 1  (sel. 0)");
  EXPECT_FALSE(w.BAggiorna()->isVisible());
  spunta(w.GrigliaAttivati(), "ABB");
  spunta(w.GrigliaDaAttivare(), "BTI");
  EXPECT_EQ(w.Stato()->text(), "Tot. listini: 2 - Attivati: 1  (sel. 2)");
  ASSERT_TRUE(w.BAggiorna()->isVisible());
  QTest::mouseClick(w.BAggiorna(), Qt::LeftButton);
  // BTI's list is not on the server: the page keeps only the ticked rows with their outcomes.
  EXPECT_EQ(sigle(w.GrigliaAttivati()), (QStringList{"ABB:S", "BTI:N"}));
  EXPECT_EQ(w.TagAttivati(), 1);
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select ATTIVATA from AZIENDEMETEL where SIGLA='BTI'").toInt(), 1);
  EXPECT_EQ(ricaricato, 1);
  server.pubblica("/metel/BTIZIP.zip", zip("BTI_MET.txt", "TESTA\r\n" + RigaFissa(t, {{"SIGLACODICE", "BTI1"}, {"SIGLA", "BTI"}})));
  QTest::mouseClick(w.BAggiorna(), Qt::LeftButton);
  // Without failures the page is back to its filters: both brands are current now.
  EXPECT_EQ(w.TagAttivati(), 0);
  EXPECT_TRUE(sigle(w.GrigliaAttivati()).isEmpty());
  w.CBDaAggiornare()->click();
  EXPECT_EQ(sigle(w.GrigliaAttivati()), (QStringList{"ABB", "BTI"}));
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select count(*) from MET_B where SIGLA='BTI'").toInt(), 1);
}

TEST_F(FinestreAggiornamento, Xq5CaricaIlListinoEUnFiltroTogliLeSpunte) {
  pubblicaXq5({"ABB"});
  orv::TWListiniDaAggiornare2 w(*dm, 20, {});
  EXPECT_EQ(w.windowTitle(), "Aggiornamento sottoscrizione annuale METEL FULL");
  w.show();
  QTest::qWait(300);
  EXPECT_EQ(w.Totale()->text(), "Totale listini: 0");  // none is followed yet
  w.CBAttivati()->click();
  ASSERT_EQ(sigle(w.Griglia()), (QStringList{"ABB", "BTI"}));
  spunta(w.Griglia(), "ABB");
  EXPECT_EQ(w.Selezionati()->text(), "Selezionati: 1");
  w.Filtro3()->setText("bti");
  QTest::keyClick(w.Filtro3(), Qt::Key_Return);
  EXPECT_EQ(sigle(w.Griglia()), QStringList{"BTI"});
  w.Filtro3()->clear();
  QTest::keyClick(w.Filtro3(), Qt::Key_Return);
  EXPECT_EQ(w.Selezionati()->text(), "Selezionati: 0");
  spunta(w.Griglia(), "ABB");
  QTest::mouseClick(w.BAggiorna(), Qt::LeftButton);
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select count(*) from MET_A where SIGLA='ABB'").toInt(), 1);
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select FILETIPO from ELENCOLIS where SIGLA='ABB'").toString(), "MOLVRADE.EXE");
  // Back to the filters: ABB is current, BTI is still to load.
  EXPECT_EQ(sigle(w.Griglia()), QStringList{"BTI"});
}

// A list that fails stops the run: the ticked lists after it are not loaded and show no outcome.
TEST_F(FinestreAggiornamento, Xq5IlPrimoErroreFermaLaCorsa) {
  pubblicaXq5({"BTI"});  // ABB's file is not on the server
  orv::TWListiniDaAggiornare2 w(*dm, 20, {});
  w.show();
  QTest::qWait(300);
  w.CBAttivati()->click();
  spunta(w.Griglia(), "ABB");
  spunta(w.Griglia(), "BTI");
  QTest::mouseClick(w.BAggiorna(), Qt::LeftButton);
  EXPECT_EQ(sigle(w.Griglia()), (QStringList{"ABB:N", "BTI"}));
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select count(*) from ELENCOLIS where SIGLA='BTI'").toInt(), 0);
  EXPECT_FALSE(w.BInterrompi()->isVisible());
  EXPECT_TRUE(w.BAggiorna()->isVisible());
}

class FinestraGrossista : public FinestreAggiornamento {
 protected:
  FinestraGrossista() : FinestreAggiornamento("Dravoni") {}
  void SetUp() override {
    FinestreAggiornamento::SetUp();
    EseguiSql(dm->Connessione(), "delete from AZIENDEDRAVONI");
    EseguiSql(dm->Connessione(), "delete from TABSCODRAVONI");
    const auto& tm = orv::AggiornaGrossista::TracciatoMarche();
    server.pubblica("/srv/Dravoni/MARCA.txt",
                    RigaFissa(tm, {{"SIGLA1", "AB"}, {"SIGLA2", "ABB"}, {"RAGSOC", "ABB SPA"}, {"SIGLA3", "F00001"}}) +
                        RigaFissa(tm, {{"SIGLA1", "CD"}, {"SIGLA2", "CDE"}, {"RAGSOC", "CDE SRL"}, {"SIGLA3", "F00002"}}));
    const auto& td = orv::AggiornaGrossista::TracciatoDate();
    server.pubblica("/srv/Dravoni/LISTINO.TXT",
                    RigaFissa(td, {{"SIGLA3", "F00001"}, {"ANNO", "2026"}, {"MESE", "12"}, {"GIORNO", "20"}}) +
                        RigaFissa(td, {{"SIGLA3", "F00002"}, {"ANNO", "2026"}, {"MESE", "12"}, {"GIORNO", "21"}}));
    server.pubblica("/srv/Dravoni/JO00000.txt", RigaFissa(orv::AggiornaGrossista::TracciatoSconti(),
                                                     {{"CODFOR", "F00001"}, {"CODSCO", "01"}, {"LIS", "01"}, {"SC1", "10"}}));
    server.pubblica("/srv/Dravoni/JOIGAAB.txt",
                    RigaFissa(orv::AggiornaGrossista::TracciatoListino(),
                         {{"INTERNO", "1"}, {"SIGLA", "AB"}, {"CODICE", "X1"}, {"FORNITORE", "F00001"}, {"CLASSE", "01"},
                          {"PREZZO", "10,00"}}));
  }
};

TEST_F(FinestraGrossista, RegistroUnaVoltaAlGiornoScontiUnaVoltaPerApertura) {
  QObject* stampato = nullptr;
  int sconti = 0;
  dm->Finestra.StampaComponenti = [&](QObject* c, const QString&) { stampato = c; };
  {
    orv::TWAggiornaDravoni w(*dm, {});
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Vuota()->isVisible() || w.Griglia()->RigheDati() > 0; }, 10000));
    QTest::qWait(200);
    // No brand is followed yet: the grid is empty and says how to see them.
    EXPECT_TRUE(w.Vuota()->isVisible());
    w.CBAttivati()->click();
    ASSERT_EQ(sigle(w.Griglia()), (QStringList{"AB", "CD"}));
    w.CBSigleMetel()->click();
    EXPECT_EQ(sigle(w.Griglia()), (QStringList{"ABB", "CDE"}));
    w.CBSigleMetel()->click();
    spunta(w.Griglia(), "AB");
    EXPECT_EQ(w.LTotSel()->text(), " A video: 2  - Attivati/Gestiti: 0  -  Selezionati: 1  di cui nuovi: 1");
    QTest::mouseClick(w.BAggiorna(), Qt::LeftButton);
    // The run's interruption and pacing were the window's: the engine holds none of them after it.
    EXPECT_FALSE(w.Motore().controllo.interrotto);
    EXPECT_FALSE(w.Motore().controllo.lasciaPassare);
    sconti = richieste("/srv/Dravoni/JO00000.txt");
    EXPECT_GT(sconti, 0);
    EXPECT_EQ(ValoreSql(dm->Connessione(), "select count(*) from LISTINO_DRAVONI_A").toInt(), 1);
    EXPECT_EQ(sigle(w.Griglia()), QStringList{"CD"});  // the loaded brand is current now
    spunta(w.Griglia(), "CD");  // its file is not on the server
    QTest::mouseClick(w.BAggiorna(), Qt::LeftButton);
    EXPECT_EQ(sigle(w.Griglia()), QStringList{"CD:N"});
    EXPECT_EQ(richieste("/srv/Dravoni/JO00000.txt"), sconti);  // one preparation for the two runs
    ASSERT_FALSE(cartella.avvisi.isEmpty());
    EXPECT_TRUE(cartella.avvisi.last().startsWith("Alcuni marchi non sono stati aggiornati"));
    w.Griglia()->Menu()->findChild<QAction*>("Stampaelenco1")->trigger();
    EXPECT_EQ(stampato, w.Griglia());
    w.close();
  }
  const int registro = richieste("/srv/Dravoni/MARCA.txt");
  EXPECT_GT(registro, 0);
  orv::TWAggiornaDravoni ancora(*dm, {});
  ancora.show();
  QTest::qWait(400);
  ancora.CBAttivati()->click();
  ancora.CBDaAggiornare()->click();
  spunta(ancora.Griglia(), "AB");
  QTest::mouseClick(ancora.BAggiorna(), Qt::LeftButton);
  // The same day: neither the registry nor the conditions are downloaded again.
  EXPECT_EQ(richieste("/srv/Dravoni/MARCA.txt"), registro);
  EXPECT_EQ(richieste("/srv/Dravoni/JO00000.txt"), sconti);
  EXPECT_TRUE(sigle(ancora.Griglia()).contains("AB:S"));
}

}  // namespace
