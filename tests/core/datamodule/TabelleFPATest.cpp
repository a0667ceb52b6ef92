#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/datamodule/TabelleFPA.h"
#include "core/ui/TWGauge_RK.h"
#include "platform/Excel.h"
#include "platform/Zip.h"
#include "tests/support/ServerHttpLocale.h"

namespace {

using orv::TabelleFPA;

// A workbook of six sheets, each with a header row and `righe` code rows.
QByteArray zipConCartella(const QTemporaryDir& lavoro, int fogli = 6) {
  orv::CartellaExcel c;
  c.nuova("RegimeFiscale");
  for (int i = 1; i <= fogli; ++i) {
    orv::FoglioExcel& f = i == 1 ? c.foglio(1) : c.inserisciFoglio(i);
    f.impostaCella(1, 1, "CODICE");
    f.impostaCella(1, 2, "DESCRIZIONE");
    f.impostaCella(2, 1, QStringLiteral("RF0%1").arg(i));
    f.impostaCella(2, 2, QStringLiteral("Voce %1").arg(i));
    f.impostaCella(3, 1, 10.0 + i);
    f.impostaCella(3, 2, "Numerica");
  }
  const QString xlsx = lavoro.filePath("TabelleFPA.xlsx");
  EXPECT_TRUE(c.salva(xlsx));
  const QString zip = lavoro.filePath("TabFPA.zip");
  EXPECT_TRUE(orv::creaZip(zip, {xlsx}));
  QFile f(zip);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Downloads through the progress window's real download over HTTP.
TabelleFPA::Scaricatore scaricatoreReale() {
  return [](const QString& url, const QString& dest) {
    orv::TWGauge_RK g;
    g.setVerificaConnessione([] { return true; });
    return g.DoDownload(url, dest, "TabFPA");
  };
}

TEST(TabelleFPA, ScaricaCaricaENonRicarica) {
  QTemporaryDir utente, lavoro;
  orv::test::ServerHttpLocale server;
  server.pubblica("/downloads/Varie/TabFPA.zip", zipConCartella(lavoro));
  TabelleFPA t(utente.path(), server.url("/downloads/Varie/TabFPA.zip"), scaricatoreReale());
  EXPECT_EQ(t.AggiornaTabelleFPA(false), 0);
  ASSERT_EQ(t.tabella(TabelleFPA::TRegimeFiscale).size(), 2);
  EXPECT_EQ(t.tabella(TabelleFPA::TEsigibilita).at(0).CODICE, "RF06");
  EXPECT_EQ(t.tabella(TabelleFPA::TNatura).at(1).CODICE, "13");
  EXPECT_FALSE(QFile::exists(QDir(utente.path()).filePath("TabFPA.zip")));
  const int richieste = server.richieste();
  EXPECT_EQ(t.AggiornaTabelleFPA(false), 0);  // already loaded: no download
  EXPECT_EQ(server.richieste(), richieste);

  // Workbook on disk, tables empty: loaded without downloading.
  TabelleFPA t2(utente.path(), server.url("/downloads/Varie/TabFPA.zip"), scaricatoreReale());
  EXPECT_EQ(t2.AggiornaTabelleFPA(false), 0);
  EXPECT_EQ(server.richieste(), richieste);
  EXPECT_EQ(t2.tabella(TabelleFPA::TTipoCassa).size(), 2);
}

TEST(TabelleFPA, DownloadFallitoTieneLaCopiaBuona) {
  QTemporaryDir utente, lavoro;
  orv::test::ServerHttpLocale server;
  server.pubblica("/ok.zip", zipConCartella(lavoro));
  EXPECT_EQ(TabelleFPA(utente.path(), server.url("/ok.zip"), scaricatoreReale())
                .AggiornaTabelleFPA(true),
            0);
  // Forced again against an address that answers 404: the old workbook stays and is loaded.
  TabelleFPA t(utente.path(), server.url("/manca.zip"), scaricatoreReale());
  EXPECT_EQ(t.AggiornaTabelleFPA(true), 155);
  EXPECT_EQ(t.tabella(TabelleFPA::TRegimeFiscale).size(), 2);
}

TEST(TabelleFPA, SenzaReteNeCartella) {
  QTemporaryDir utente;
  TabelleFPA t(utente.path(), "http://127.0.0.1:1/x.zip", scaricatoreReale());
  EXPECT_EQ(t.AggiornaTabelleFPA(false), -201);
  EXPECT_TRUE(t.tabella(TabelleFPA::TRegimeFiscale).isEmpty());
}

TEST(TabelleFPA, FoglioMancanteDaIlSuoCodice) {
  QTemporaryDir utente, lavoro;
  orv::test::ServerHttpLocale server;
  server.pubblica("/z.zip", zipConCartella(lavoro, 3));
  TabelleFPA t(utente.path(), server.url("/z.zip"), scaricatoreReale());
  EXPECT_EQ(t.AggiornaTabelleFPA(true), -41);
}

TEST(Zip, RifiutaPercorsiCheEsconoDallaCartella) {
  QTemporaryDir dir;
  // Build an archive whose entry climbs out of the target folder.
  {
    QFile f(dir.filePath("x.txt"));
    f.open(QIODevice::WriteOnly);
    f.write("x");
  }
  const QString zip = dir.filePath("cattivo.zip");
  ASSERT_TRUE(orv::creaZip(zip, {dir.filePath("x.txt")}));
  QFile z(zip);
  z.open(QIODevice::ReadWrite);
  QByteArray dati = z.readAll();
  dati.replace("x.txt", "../xy");  // same length in both local and central headers
  z.seek(0);
  z.write(dati);
  z.close();
  QString errore;
  EXPECT_FALSE(orv::estraiZip(zip, dir.filePath("dentro"), &errore));
  EXPECT_FALSE(QFile::exists(dir.filePath("xy")));
}

// Durable or a working copy, an extracted file replaces the one in place only whole, and leaves
// nothing else in the folder.
class EstrazioneZip : public ::testing::TestWithParam<bool> {};

TEST_P(EstrazioneZip, SostituisceIlFileSoloIntero) {
  QTemporaryDir dir;
  const QByteArray contenuto(200000, 'a');
  {
    QFile f(dir.filePath("LISTINO.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
  }
  const QString zip = dir.filePath("l.zip");
  ASSERT_TRUE(orv::creaZip(zip, {dir.filePath("LISTINO.TXT")}));
  const QString dentro = dir.filePath("dentro");
  QDir().mkpath(dentro);
  {
    QFile vecchio(QDir(dentro).filePath("LISTINO.TXT"));
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("vecchio");
  }
  orv::OpzioniEstrazione opzioni;
  opzioni.piatta = true;
  opzioni.durevole = GetParam();
  QString errore;
  ASSERT_TRUE(orv::estraiZip(zip, dentro, &errore, nullptr, opzioni)) << errore.toStdString();
  QFile estratto(QDir(dentro).filePath("LISTINO.TXT"));
  ASSERT_TRUE(estratto.open(QIODevice::ReadOnly));
  EXPECT_EQ(estratto.readAll(), contenuto);
  EXPECT_EQ(QDir(dentro).entryList(QDir::Files | QDir::Hidden), QStringList{"LISTINO.TXT"});

  // An archive that is too big for its limit leaves the file as it was, and nothing beside it.
  opzioni.limiteByte = 1000;
  EXPECT_FALSE(orv::estraiZip(zip, dir.filePath("altrove"), &errore, nullptr, opzioni));
  EXPECT_TRUE(QDir(dir.filePath("altrove")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Zip, EstrazioneZip, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Durevole" : "CopiaDiLavoro";
                         });

}  // namespace
