// The menu bar's import and integration entries, driven through the real bar: the catalogue
// window of the price-list library, the quote import, the importer set-up, the MEF
// conversions on a real main database, the online update and the remote-assistance clients
// from a local HTTP server.
#include <gtest/gtest.h>

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>

#include "core/bindings/ComandiIntegrazione.h"
#include "core/ui/ComandiMenuIntegrazione.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWPrincipale_RK.h"
#include "core/util/Scaricamento.h"
#include "platform/IniFile.h"
#include "tests/bridges/SupportoPonti.h"
#include "tests/support/ServerHttpLocale.h"

namespace orv::test {
namespace {

// Triggers the integration entries of the real menu bar by caption and checks what they leave
// behind: database rows, messages, files, calls logged by the bridges and requests counted by a
// local HTTP server. The fixture builds a new folder, data module and bar for each test, and
// replaces the opening of files with a list of paths. Answers to the questions have to be queued
// before an entry is triggered, and the main database is opened just by the tests that use it.
// This class stands in for the quote import and notes its steps in order. A table of addresses at
// the end checks which ones are accepted for downloads.
class ImportazioneRegistrata : public IImportazionePreventivi {
 public:
  explicit ImportazioneRegistrata(QStringList& passi) : passi_(passi) {}
  void ChiudiTabelle() override { passi_ << "ChiudiTabelle"; }
  void CreaArticoliSpeciali() override { passi_ << "CreaArticoliSpeciali"; }
  void PreImportXQ5(const QString& f) override {
    // The file name alone is noted, so that the expected text does not depend on the folder of the
    // run.
    passi_ << "PreImportXQ5 " + QFileInfo(f).fileName();
  }
  void CreaDocumentiXQ5() override { passi_ << "CreaDocumentiXQ5"; }

 private:
  // The list belongs to the test, which can read it after handing this object over to the module;
  // it must exist for as long as steps are noted.
  QStringList& passi_;
};

class ComandiMenu : public ::testing::Test {
 protected:
  // The order follows the references: the bar takes the module and the skin, and the commands take
  // the bar and the module.
  void SetUp() override {
    skin = std::make_unique<TDMSkin>(cartella.file("utente"));
    dm = NuovoDM(cartella, interazione);
    dm->Cartella_Griglie = cartella.file("Griglie");
    barra = std::make_unique<TWPrincipale_RK>(*dm, *skin);
    barra->TerminaAllaChiusura = false;
    comandi = ImpostaComandiIntegrazione(*barra, *dm);
    // Answers true as if the file had been opened, so no external program starts and the tests can
    // compare the paths.
    comandi->apriFile = [this](const QString& f) {
      aperti << f;
      return true;
    };
  }
  // The bar goes first because it was built on references to the module and the skin. The module
  // is tested for null since a failed set-up may not have reached it.
  void TearDown() override {
    barra.reset();
    if (dm) dm->Logato = true;
    dm.reset();
    db.close();
    // Assigning an empty handle drops the fixture's hold on the connection; removeDatabase
    // complains about a connection that is still held.
    db = QSqlDatabase();
    for (const QString& n : nomi) QSqlDatabase::removeDatabase(n);
  }
  // A caption that is not found fails the test here instead of dereferencing null, but the ASSERT
  // leaves this helper alone and the lines after the call still run.
  void scegli(const QString& caption) {
    QAction* a = barra->voce(caption);
    ASSERT_TRUE(a) << caption.toStdString();
    a->trigger();
  }
  // The main database, opened as the module's connection.
  void archivio(const QStringList& tabelle) {
    nomi << "archivio_" + QUuid::createUuid().toString(QUuid::Id128);
    // The test and the module each have their own connection to the same file. The queries on db
    // therefore see just what the commands have committed.
    db = ArchivioConTabelle(cartella.file("OVRK.FDB"), tabelle, nomi.last());
    dm->Connessione.setDatabaseName(cartella.file("OVRK.FDB"));
    dm->Connessione.setUserName("SYSDBA");
    dm->Connessione.setPassword("masterkey");
    dm->Connessione.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    ASSERT_TRUE(dm->Connessione.open());
  }
  void impostazione(const char* chiave, const QString& valore) {
    IniFile ini(cartella.fileConfigurazione());
    // Loaded before the change so that saving keeps the settings already in the file.
    ini.carica();
    ini.impostaValore("Generale", QString::fromLatin1(chiave), valore);
    ASSERT_TRUE(ini.salva());
  }

  // Members are destroyed in reverse order, so the folder declared first outlives the objects and
  // connections that use its files.
  CartellaProgramma cartella;
  InterazioneRegistrata interazione;
  std::unique_ptr<TDMSkin> skin;
  std::unique_ptr<TDM_RK> dm;
  std::unique_ptr<TWPrincipale_RK> barra;
  std::shared_ptr<ComandiIntegrazione> comandi;
  QStringList aperti;
  // Each connection name used by a test goes in here, including those a test opens by itself, and
  // TearDown removes them all.
  QStringList nomi;
  QSqlDatabase db;
};

TEST_F(ComandiMenu, ListiniEsterniSenzaPosizioneMemorizzataNonPosiziona) {
  cartella.collegaTarvessa();
  scegli(QStringLiteral("Listini esterni"));
  const QStringList r = cartella.registro("Tarvessa");
  EXPECT_TRUE(r.contains("Tarvessa HIDESHOW [true]"));
  // Collapsing the navigator must be the last call, after the window has been shown.
  EXPECT_EQ(r.last(), QStringLiteral("Tarvessa COLLAPSENAVIGATORE [true]"));
  for (const QString& riga : r) EXPECT_FALSE(riga.contains("POSIZIONA")) << riga.toStdString();
}

TEST_F(ComandiMenu, ListiniEsterniAlPostoMemorizzato) {
  cartella.collegaTarvessa();
  QDir().mkpath(dm->Cartella_Griglie);
  IniFile pos(QDir(dm->Cartella_Griglie).filePath("_POS_LISTINI.txt"));
  pos.impostaValore("POSIZIONE", "T", "10");
  pos.impostaValore("POSIZIONE", "L", "20");
  ASSERT_TRUE(pos.salva());
  scegli(QStringLiteral("Listini esterni"));
  // T and L are sent in that order, 10 and 20. The other two values were never stored and go out
  // as -1000.
  EXPECT_TRUE(cartella.registro("Tarvessa").contains("Tarvessa POSIZIONA [10,20,-1000,-1000]"));
}

TEST_F(ComandiMenu, IlGemelloMancanteDelPreventivoVieneNominato) {
  QStringList passi;
  dm->registra<IImportazionePreventivi>(std::make_unique<ImportazioneRegistrata>(passi));
  const QString qvx = cartella.file("preventivo.qvx");
  // The temporary QFile closes at the end of the statement and leaves an empty file, which is
  // enough because the import itself is a recorder.
  QFile(qvx).open(QIODevice::WriteOnly);
  comandi->ImportazionePreventivoXQ5(qvx);
  // The twin has the same base name with the extension QVS in upper case. When it is missing, the
  // user is told its full path and not even the first step runs.
  EXPECT_EQ(interazione.testi(),
            QStringList{"File: \r" + cartella.file("preventivo.QVS") + "\rnon trovato."});
  EXPECT_TRUE(passi.isEmpty());
  QFile(cartella.file("preventivo.QVS")).open(QIODevice::WriteOnly);
  comandi->ImportazionePreventivoXQ5(qvx);
  // The special articles come first, then the reading of the file, then the documents. The path
  // handed on is the qvx, not its twin.
  EXPECT_EQ(passi, (QStringList{"CreaArticoliSpeciali", "PreImportXQ5 preventivo.qvx",
                                "CreaDocumentiXQ5"}));
}

TEST_F(ComandiMenu, ImportatoriUnaRigaPerCodificaESoloConIlDatabaseAperto) {
  scegli(QStringLiteral("MEF"));  // not connected: nothing, no failure
  nomi << "importati_" + QUuid::createUuid().toString(QUuid::Id128);
  QSqlDatabase importati = ArchivioDocumentiImportati(cartella.file("IMPORTATI.FDB"), nomi.last());
  dm->ConnessioneDocGrossisti.setDatabaseName(cartella.file("IMPORTATI.FDB"));
  dm->ConnessioneDocGrossisti.setUserName("SYSDBA");
  dm->ConnessioneDocGrossisti.setPassword("masterkey");
  ASSERT_TRUE(dm->ConnessioneDocGrossisti.open());
  scegli(QStringLiteral("MEF"));
  scegli(QStringLiteral("MEF (e-shop)"));
  scegli(QStringLiteral("MEF"));
  scegli(QStringLiteral("Desk fatturazione elettronica"));
  // Four choices leave three rows, because choosing MEF again adds no second row for its code. The
  // codes are sorted as text, so 100 comes before 11.
  EXPECT_EQ(Valore(importati,
                   "SELECT LIST(TRIM(CODIFICA), ',') FROM (SELECT CODIFICA FROM "
                   "AUTORIZZAZIONI ORDER BY CODIFICA)")
                .toString(),
            QStringLiteral("0,100,11"));
  EXPECT_EQ(Valore(importati,
                   "SELECT TESTA || '|' || DETTAGLIO || '|' || ICONA || '|' || VOCEMENU "
                   "FROM AUTORIZZAZIONI WHERE CODIFICA = '0'")
                .toString(),
            QStringLiteral("T_DDT.DBF|D_DDT.DBF|3|Documenti MEF"));
  EXPECT_EQ(
      Valore(importati, "SELECT VOCEMENU FROM AUTORIZZAZIONI WHERE CODIFICA = '100'").toString(),
      QStringLiteral("Documenti da Desk fatturazione elettronica"));
  importati.close();
}

TEST_F(ComandiMenu, PrimaConversioneMEF) {
  archivio({"TIPODOCEM", "PAGAMENTI", "ARTICOLI"});
  Esegui(db, "INSERT INTO TIPODOCEM (CODICE, DESCRIZIONE) VALUES ('FAT', 'Fattura')");
  Esegui(db, "INSERT INTO TIPODOCEM (CODICE, DESCRIZIONE) VALUES ('NAC', 'Nota credito')");
  // This text holds both "Rimessa diretta" and "ri.ba"; the test wants the second to decide.
  Esegui(db, "INSERT INTO PAGAMENTI (CODICE, DESCR) VALUES ('1', 'Rimessa diretta ri.ba 30 gg')");
  Esegui(db, "INSERT INTO PAGAMENTI (CODICE, DESCR) VALUES ('2', 'Contanti')");
  Esegui(db, "INSERT INTO ARTICOLI (PROGRESSIVO, FAMART) VALUES (1, 'A')");
  Esegui(db, "INSERT INTO ARTICOLI (PROGRESSIVO, FAMART) VALUES (2, 'MAN')");
  Esegui(db, "INSERT INTO ARTICOLI (PROGRESSIVO, FAMART) VALUES (3, 'ALTRO')");
  scegli(QStringLiteral("Script per importazioni MEFGest"));
  EXPECT_EQ(
      Valore(db, "SELECT TRIM(DESCRIZIONE) || '|' || TIPODOCPA FROM TIPODOCEM WHERE CODICE = 'FAT'")
          .toString(),
      QStringLiteral("FATTURA|TD01"));
  EXPECT_EQ(Valore(db, "SELECT TIPODOCPA FROM TIPODOCEM WHERE CODICE = 'NAC'").toString(),
            QStringLiteral("TD04"));
  // The two columns are joined: MP12, the bank receipt of the electronic invoice format, and R.
  // Cash gives MP01 and D.
  EXPECT_EQ(Valore(db, "SELECT MODALITAPA || EMRIBA FROM PAGAMENTI WHERE CODICE = '1'").toString(),
            QStringLiteral("MP12R"));
  EXPECT_EQ(Valore(db, "SELECT MODALITAPA || EMRIBA FROM PAGAMENTI WHERE CODICE = '2'").toString(),
            QStringLiteral("MP01D"));
  // A becomes ART and MAN becomes TEC, while a family outside the conversion keeps its code.
  EXPECT_EQ(
      Valore(db, "SELECT LIST(FAMART, ',') FROM (SELECT FAMART FROM ARTICOLI ORDER BY PROGRESSIVO)")
          .toString(),
      QStringLiteral("ART,TEC,ALTRO"));
  ASSERT_EQ(interazione.avanzamenti.size(), 2);
  EXPECT_EQ(interazione.avanzamenti[0]->richiesta.titolo,
            QStringLiteral("Operazione in corso A->ART..."));
  // One progress window opens for each of the two replaced codes. The maximum of the second is 1,
  // as just one of the three articles has MAN.
  EXPECT_EQ(interazione.avanzamenti[1]->richiesta.massimo, 1);
}

TEST_F(ComandiMenu, SecondaConversioneMEFSiFermaAlPrimoDoppione) {
  archivio({"DOCT", "DEST_TESTA"});
  Esegui(db, "INSERT INTO DOCT (PROGRESSIVO, TIPODOC) VALUES (12, 'FAT')");
  Esegui(db, "INSERT INTO DOCT (PROGRESSIVO, TIPODOC, ALLEGATI) VALUES (20, 'VER', ?)",
         {"12\r\naltro"});
  Esegui(db, "INSERT INTO DOCT (PROGRESSIVO, TIPODOC, ALLEGATI) VALUES (21, 'VER', 'testo')");
  scegli(QStringLiteral("Script MEFGEST 2"));
  // The first line of ALLEGATI on document 20 is 12, the number of the FAT document, so the link
  // reads 20>FAT_12|. The text after the line break is ignored.
  EXPECT_EQ(Valore(db, "SELECT ORIGINE_T || '>' || DESTINAZIONE_T FROM DEST_TESTA").toString(),
            QStringLiteral("20>FAT_12|"));
  EXPECT_TRUE(interazione.testi().isEmpty());
  // The link already exists, so the same insert is refused by the database. The command cannot be
  // repeated silently: the refusal must reach the user.
  scegli(QStringLiteral("Script MEFGEST 2"));
  EXPECT_EQ(interazione.testi().size(), 1);  // the engine's own text of the refused row
}

TEST_F(ComandiMenu, AggiornamentoSoloDopoDueSiESenzaInstallare) {
  ServerHttpLocale server;
  server.pubblica("/downloads/Orvilant_RK/Agg/Orvilant_RK.inf",
                  "[Aggiornamento]\r\nVersione=9.1.0\r\nNovita=Nuove stampe\r\n");
  impostazione("IndirizzoAggiornamenti", server.url(QString()));
  interazione.risposte = {PrimoPulsante, NessunPulsante + 102};  // Sì, then No
  scegli(QStringLiteral("Aggiornamento on line"));
  // Both confirmations come before any traffic: with a No to the second, the server is not
  // contacted and no log is written.
  EXPECT_EQ(server.richieste(), 0);
  EXPECT_FALSE(QFile::exists(comandi->FileLogAggiornamento()));
  interazione.risposte = {PrimoPulsante, PrimoPulsante};
  scegli(QStringLiteral("Aggiornamento on line"));
  // One request is the reading of the .inf. Nothing more is fetched although 9.1.0 is newer, which
  // shows that the entry announces a version and does not install it.
  EXPECT_EQ(server.richieste(), 1);
  EXPECT_TRUE(interazione.testi().last().startsWith(
      QStringLiteral("Trovata una nuova versione\r\rNuova versione: 9.1.0\rVersione corrente: ")));
  EXPECT_TRUE(QFile::exists(comandi->FileLogAggiornamento()));
  // Now equal to the published version: an equal number must not count as new.
  comandi->versioneCorrente = QStringLiteral("9.1.0");
  interazione.risposte = {PrimoPulsante, PrimoPulsante};
  scegli(QStringLiteral("Aggiornamento on line"));
  EXPECT_EQ(interazione.testi().last(), QStringLiteral("Nessuna nuova versione disponibile."));
}

TEST_F(ComandiMenu, AggiornamentoSoloDaHttps) {
  impostazione("IndirizzoAggiornamenti", QStringLiteral("http://aggiornamenti.example/"));
  // Both questions are answered Yes, so that the refusal can come from the scheme of the address
  // alone.
  interazione.risposte = {PrimoPulsante, PrimoPulsante};
  scegli(QStringLiteral("Aggiornamento on line"));
  EXPECT_TRUE(interazione.testi().last().startsWith(
      QStringLiteral("L'indirizzo del server degli aggiornamenti deve usare HTTPS")));
}

TEST_F(ComandiMenu, EliminaClientSenzaClientDiceOperazioneEseguita) {
  scegli(QStringLiteral("Elimina client presenti sul PC (da utilizzare in caso di errore)"));
  // Having nothing to delete counts as success, not as an error.
  EXPECT_EQ(interazione.testi(), QStringList{"Operazione eseguita."});
}

TEST_F(ComandiMenu, IlClientSiApreSoloSeLImprontaCorrisponde) {
  ServerHttpLocale server;
  const QByteArray client = "client di assistenza";
  server.pubblica("/downloads/support/Supremo.exe", client);
  // The digest is published as a line of sha256sum: the hexadecimal digits, two spaces and the
  // file name. The comparison has to use the digits alone.
  server.pubblica(
      "/downloads/support/Supremo.exe.sha256",
      QCryptographicHash::hash(client, QCryptographicHash::Sha256).toHex() + "  Supremo.exe\n");
  impostazione("IndirizzoAssistenza", server.url(QString()));
  interazione.risposte = {PrimoPulsante};
  scegli(QStringLiteral("Assistenza Supremo"));
  const QString file = QDir(comandi->CartellaAssistenza()).filePath("Supremo.exe");
  EXPECT_EQ(aperti, QStringList{file});
  scegli(QStringLiteral("Assistenza Supremo"));  // already there: opened without asking
  EXPECT_EQ(aperti.size(), 2);
  // Still the one message of the first download, so the second opening put no question.
  EXPECT_EQ(interazione.messaggi.size(), 1);
  // A copy that no longer matches its digest is fetched anew, and a wrong download refused.
  server.pubblica("/downloads/support/Supremo.exe", "altro contenuto");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The published digest still belongs to the first content. The local copy fails the check and is
  // downloaded again, then the download fails it too, because the server now has other bytes.
  f.write("manomesso");
  f.close();
  interazione.risposte = {PrimoPulsante};
  scegli(QStringLiteral("Assistenza Supremo"));
  EXPECT_EQ(aperti.size(), 2);
  // The refused download must not stay on disk, where the next choice of the entry would find it.
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(
      interazione.testi().last().startsWith(QStringLiteral("Il client scaricato non corrisponde")));
}

TEST_F(ComandiMenu, LeAliquoteVannoAllaContabilitaPrimaDiAvviarla) {
  // The callback has to be set already by the fixture's set-up; calling an empty one would throw.
  ASSERT_TRUE(barra->inviaAliquoteContabilita);
  archivio({"ALIVA"});
  cartella.collegaBridge("libDLL_KQ.so");
  cartella.creaContabilita();
  Esegui(db, "INSERT INTO ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA) VALUES ('10', 'Ridotta', 10)");
  // The two replacements keep the test away from real processes: the launch reports success
  // without starting anything, and the count says that no instance is running.
  barra->avviaProgramma = [](const QString&, const QStringList&, const QString&) { return true; };
  barra->contaProcessi = [](const QString&) { return 0; };
  barra->AvviaContabilita();
  // One rate in ALIVA, one row sent over the bridge.
  EXPECT_EQ(cartella.registro("DLL_KQ RigaIva").size(), 1);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

struct CasoIndirizzo {
  const char* url;
  bool sicuro;
};

class IndirizzoSicuro : public ::testing::TestWithParam<CasoIndirizzo> {};

TEST_P(IndirizzoSicuro, HttpsOppureHttpSoloVersoQuestoComputer) {
  EXPECT_EQ(IndirizzoScaricamentoSicuro(QString::fromLatin1(GetParam().url)), GetParam().sicuro)
      << GetParam().url;
}

// The http exemption covers the whole 127.x.x.x block, localhost and ::1. 127.0.0.1.example is an
// ordinary host name that merely begins like a loopback address, so comparing prefixes would
// wrongly accept it. ftp is refused even towards this computer, and so is an address without a
// scheme.
INSTANTIATE_TEST_SUITE_P(
    Casi, IndirizzoSicuro,
    ::testing::Values(CasoIndirizzo{"https://aggiornamenti.example/a.inf", true},
                      CasoIndirizzo{"http://127.0.0.1:8080/a.inf", true},
                      CasoIndirizzo{"http://127.9.9.9/a", true},
                      CasoIndirizzo{"http://localhost/a", true},
                      CasoIndirizzo{"http://[::1]/a", true},
                      CasoIndirizzo{"http://aggiornamenti.example/a.inf", false},
                      CasoIndirizzo{"http://127.0.0.1.example/a", false},
                      CasoIndirizzo{"ftp://127.0.0.1/a", false},
                      CasoIndirizzo{"file:///etc/passwd", false},
                      CasoIndirizzo{"aggiornamenti.example/a", false}));

}  // namespace
}  // namespace orv::test
