#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/util/ControlliFiscali.h"
#include "platform/HashPassword.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::TDM_RK;

// Opens (creating when missing) one embedded test database per section; sections listed in
// `guasti` fail as an unreachable server would.
TDM_RK::Connettore connettoreDiProva(const QString& cartella, QStringList guasti = {}) {
  // The folder and the failing sections are captured by value because the module keeps this
  // function beyond the call that made it.
  return [cartella, guasti](QSqlDatabase& conn, const QString&, bool, const QString& nomeFile,
                            const QString&, const QString& sezione) {
    if (guasti.contains(sezione)) return false;
    const QString p = QDir(cartella).filePath(nomeFile);
    if (!QFile::exists(p)) orv::test::creaDatabaseVuoto(cartella, nomeFile);
    // The section is part of the connection name: Qt replaces an existing connection when a second
    // one is added under the same name.
    conn = orv::test::apriDatabase(p, "tdm_" + sezione);
    return conn.isOpen();
  };
}

// The module receives the skin as a raw pointer, so `skin` is declared before `dm` and outlives
// it.
struct Ambiente {
  QTemporaryDir programma, utente, dati;
  std::unique_ptr<orv::TDMSkin> skin;
  std::unique_ptr<TDM_RK> dm;

  explicit Ambiente(const QByteArray& cfg = {}) {
    // With an empty text no CFGDB.txt is written at all. Otherwise the file object leaves its
    // scope, and so flushes and closes, before the module is built.
    if (!cfg.isEmpty()) {
      QFile f(QDir(programma.path()).filePath("CFGDB.txt"));
      f.open(QIODevice::WriteOnly);
      f.write(cfg);
    }
    skin = std::make_unique<orv::TDMSkin>(utente.path());
    dm = std::make_unique<TDM_RK>(skin.get(), programma.path(), utente.path());
  }
  ~Ambiente() {
    // The module goes first because Qt wants a connection out of use before removeDatabase; what
    // stayed registered would otherwise carry over into the next test of the process.
    dm.reset();
    for (const QString& n : QSqlDatabase::connectionNames()) QSqlDatabase::removeDatabase(n);
  }
};

TEST(TDM_RK, AfterCreateLeggeLaConfigurazione) {
  QTemporaryDir documenti;
  Ambiente a("[Generale]\nDocumenti=" + documenti.path().toUtf8() +
             "\nObsolescenzaPrezzi=abc\nForzaKQ=1\nDragCosto=N\n"
             "[ASSOCIA_DOCUMENTI]\nORC=DDT=EVADI\nPRE=COPIA\n");
  a.dm->setConnettore(connettoreDiProva(a.dati.path()));
  ASSERT_TRUE(a.dm->AfterCreate());
  // The text "abc" is no number and gives 0, not the default 45 that a missing key gives.
  EXPECT_EQ(a.dm->ObsolescenzaPrezzi, 0);
  EXPECT_TRUE(a.dm->ForzaKQ);
  EXPECT_FALSE(a.dm->DragCosto);
  // RiferimentiAutomatici is missing from the text above, so this is the default.
  EXPECT_TRUE(a.dm->Do_RigheRiferimento_Auto);
  EXPECT_EQ(a.dm->Cartella_Griglie, QDir(a.utente.path()).filePath("Griglie"));
  EXPECT_TRUE(QDir(a.dm->Cartella_Griglie).exists());
  for (const char* s : {"Articoli", "Soggetti", "Documenti", "Cantieri", "Impianti"})
    EXPECT_TRUE(QDir(documenti.path()).exists(s)) << s;
  // The three lists run in parallel, one position per line of the section. "ORC=DDT=EVADI" fills
  // all three; "PRE=COPIA" has no middle part, so the second list gets an empty string and the
  // positions stay aligned.
  EXPECT_EQ(a.dm->AssociaDocumenti_1, QStringList({"ORC", "PRE"}));
  EXPECT_EQ(a.dm->AssociaDocumenti_2, QStringList({"DDT", ""}));
  EXPECT_EQ(a.dm->AssociaDocumenti_3, QStringList({"EVADI", "COPIA"}));
  EXPECT_EQ(a.dm->ListaGrossistiCODICE2.size(), 13);
  EXPECT_EQ(a.dm->Preleva_Campi_Cliente.size(), 18);
  EXPECT_TRUE(a.dm->ConneDocExt.isOpen());
}

TEST(TDM_RK, ArchivioIrraggiungibileFerma) {
  Ambiente a;
  a.dm->setConnettore(connettoreDiProva(a.dati.path(), {"ARCHIVIO"}));
  // The spy must be in place before AfterCreate, since a signal emitted earlier would not be
  // recorded.
  QSignalSpy avvisi(a.dm.get(), &TDM_RK::avviso);
  EXPECT_FALSE(a.dm->AfterCreate());
  ASSERT_EQ(avvisi.count(), 1);
  EXPECT_EQ(avvisi.at(0).at(0).toString(),
            "Impossibile connettersi al DB \"Archivio\".\rL'applicazione verrà arrestata.");
}

TEST(TDM_RK, DatabaseFacoltativiAvvisanoEProseguono) {
  Ambiente a;
  a.dm->setConnettore(
      connettoreDiProva(a.dati.path(), {"DOCEXTOV", "LUDRAFIN", "DOCUMENTI_IMPORTATI"}));
  QSignalSpy avvisi(a.dm.get(), &TDM_RK::avviso);
  EXPECT_TRUE(a.dm->AfterCreate());
  a.dm->AfterCheckRegistrazioni();
  // Counted after both calls, so the total and the order are fixed here but not which call gives
  // which warning. The ASSERT also guards the access to positions 1 and 2.
  ASSERT_EQ(avvisi.count(), 3);
  EXPECT_TRUE(avvisi.at(1).at(0).toString().startsWith("Impossibile connettersi al DB \"LUDRAFIN\""));
  EXPECT_TRUE(avvisi.at(2).at(0).toString().startsWith("Impossibile connettersi al DB DOC_GROSSISTI."));
}

TEST(TDM_RK, LoginDaRigaDiComando) {
  Ambiente a;
  a.dm->setConnettore(connettoreDiProva(a.dati.path()));
  ASSERT_TRUE(a.dm->AfterCreate());
  QSqlQuery q(a.dm->Connessione);
  ASSERT_TRUE(q.exec("CREATE TABLE CASTRONE (UTENTE VARCHAR(50), PWD VARCHAR(50), "
                     "RIDOTTO CHAR(1))"));
  EXPECT_TRUE(a.dm->DoLogin("", ""));  // empty table: the first start lets anyone in
  // A login on the empty table succeeds without a user, so code that reads QUtente must cope with
  // it being empty.
  EXPECT_TRUE(a.dm->QUtente.isEmpty());

  // The two users cover both forms a stored password can have: mario's is clear text, anna's a
  // hash.
  ASSERT_TRUE(q.exec("INSERT INTO CASTRONE VALUES ('mario', 'vecchia', 'S')"));
  q.prepare("INSERT INTO CASTRONE VALUES ('anna', ?, 'N')");
  q.addBindValue(orv::hashPassword("nuova"));
  ASSERT_TRUE(q.exec());
  EXPECT_FALSE(a.dm->DoLogin("mario", "sbagliata"));  // no dialog without a display of ours
  EXPECT_FALSE(a.dm->DoLogin("velko", "qemr58"));     // no built-in way in
  EXPECT_TRUE(a.dm->DoLogin("anna", "nuova"));
  // A successful login leaves the user's row in QUtente, from which the other columns can be read.
  EXPECT_EQ(a.dm->QUtente.value("RIDOTTO").toString(), "N");
  EXPECT_TRUE(a.dm->DoLogin("mario", "vecchia"));
  ASSERT_TRUE(q.exec("SELECT PWD FROM CASTRONE WHERE UTENTE = 'mario'"));
  ASSERT_TRUE(q.next());
  EXPECT_TRUE(orv::eHashPassword(q.value(0).toString()));  // the clear password re-stored
  // The same password must still work now that it is compared with the stored hash.
  EXPECT_TRUE(a.dm->DoLogin("mario", "vecchia"));

  // Two users with the same name and password: refused.
  ASSERT_TRUE(q.exec("INSERT INTO CASTRONE VALUES ('anna', 'nuova', 'N')"));
  // The stored texts differ, a hash in one row and clear text in the other, yet both match the
  // typed password; a login needs exactly one match.
  EXPECT_FALSE(a.dm->DoLogin("anna", "nuova"));
}

// The teardown of a logged-in module deletes this workstation's USERS row, and only it.
TEST(TDM_RK, LaChiusuraTogliLaPostazioneDaUSERS) {
  // The run without login is the counter-check: the same teardown must then leave both rows in
  // place.
  for (const bool logato : {true, false}) {
    Ambiente a;
    a.dm->setConnettore(connettoreDiProva(a.dati.path()));
    ASSERT_TRUE(a.dm->AfterCreate());
    // A second attachment, read after the module has gone.
    QSqlDatabase db =
        orv::test::apriDatabase(a.dm->Connessione.databaseName(), "tdm_users");
    {
      // The inner block ends the query before the module touches the same table from its own
      // connection.
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec("CREATE TABLE USERS (UTENTE VARCHAR(200))"));
      for (const QString& u : {TDM_RK::ChiaveUtenteUSERS(), QStringLiteral("ALTRO10.0.0.9")}) {
        q.prepare("INSERT INTO USERS VALUES (?)");
        q.addBindValue(u);
        ASSERT_TRUE(q.exec());
      }
    }
    a.dm->ListaGrossisti = QStringList{"MEF"};
    // The flag is set by hand, without DoLogin, because the teardown is what is tested; the reset
    // below triggers it.
    a.dm->Logato = logato;
    a.dm.reset();
    QStringList rimasti;
    {
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec("SELECT UTENTE FROM USERS ORDER BY UTENTE"));
      while (q.next()) rimasti << q.value(0).toString();
    }
    // The query above is already gone, as a close requires. `db` itself is declared after `a`, so
    // its handle disappears before ~Ambiente removes the named connection.
    db.close();
    if (logato)
      EXPECT_EQ(rimasti, QStringList{"ALTRO10.0.0.9"});
    else
      EXPECT_EQ(rimasti.size(), 2);
  }
}

// The key: the user name in capitals, then the first address of the network interfaces.
TEST(TDM_RK, ChiaveUSERSNomeEIndirizzo) {
  const QString chiave = TDM_RK::ChiaveUtenteUSERS();
  // The address depends on the machine running the test, so just the name in front and the
  // capitals are checked.
  EXPECT_TRUE(chiave.startsWith(orv::GetUtenteWindows().toUpper())) << chiave.toStdString();
  EXPECT_EQ(chiave, chiave.toUpper());
}

// The file dialogs of the data module, answering as told.
class FileScelto : public orv::IFinestreDM {
 public:
  // What ScegliFileOrigine returns, whatever it is asked; empty stands for no choice made.
  QString nome;
  // What Dialogs returns: 1 is taken as a confirmation, while the test uses 2 for an answer that
  // must be ignored.
  int esito = 1;
  QVariant risposta;
  // The requests in order of arrival, so a test can check both what was asked and that nothing was
  // asked.
  QList<orv::RichiestaDialogs> richieste;
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  int Dialogs(const orv::RichiestaDialogs& r, QVariant& risultato) override {
    richieste << r;
    risultato = risposta;
    return esito;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
  QString ScegliFileOrigine(const QString&, const QString&, const QString&, const QString&,
                            const QString&) override {
    return nome;
  }
};

TEST(TDM_RK, AprifileSceltaDelFile) {
  Ambiente a;
  auto f = std::make_unique<FileScelto>();
  // Ownership passes to the module with the registration; this plain pointer stays valid for as
  // long as the module keeps the service.
  FileScelto* finestre = f.get();
  a.dm->registra<orv::IFinestreDM>(std::move(f));
  const QString esistente = QDir(a.dati.path()).filePath("listino.txt");
  QFile file(esistente);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString manca = QDir(a.dati.path()).filePath("manca.txt");
  struct Caso {
    QString scelto;
    bool deve_esistere;
    QString atteso;
  };
  // With the last argument 0 the name comes from ScegliFileOrigine. A missing file is turned into
  // an empty result when it must exist and passes unchanged when it need not; an empty choice
  // stays empty.
  for (const Caso& k : {Caso{esistente, true, esistente}, Caso{manca, true, ""},
                        Caso{manca, false, manca}, Caso{"", false, ""}}) {
    finestre->nome = k.scelto;
    EXPECT_EQ(a.dm->Aprifile(a.dati.path(), "", "Apri", ".txt", "Testo", k.deve_esistere, 0),
              k.atteso)
        << k.scelto.toStdString();
  }
  // The choice dialog's file list: the first element of its answer when confirmed.
  finestre->risposta = QVariantList{esistente, "altro"};
  // With the last argument 1 the choice goes through Dialogs instead, and folder and extension
  // travel in lista_input.
  EXPECT_EQ(a.dm->Aprifile("/cartella", "", "Scegli", ".csv", "", false, 1), esistente);
  ASSERT_EQ(finestre->richieste.size(), 1);
  EXPECT_EQ(finestre->richieste[0].tipo, 10);
  EXPECT_EQ(finestre->richieste[0].capt, "Scegli");
  EXPECT_TRUE(finestre->richieste[0].is_modale);
  EXPECT_EQ(finestre->richieste[0].lista_input, (QVariantList{"/cartella", ".csv"}));
  finestre->esito = 2;
  // `risposta` still holds a file name here, so the empty result comes from the outcome alone.
  EXPECT_EQ(a.dm->Aprifile("/cartella", "", "Scegli", ".csv", "", false, 1), "");
  EXPECT_EQ(a.dm->Aprifile("/cartella", "", "Scegli", ".csv", "", false, 7), "");
  // Two requests, from the two calls with 1: the call with 7 returned an empty name without
  // opening a dialog.
  EXPECT_EQ(finestre->richieste.size(), 2);
}

// A service nobody registered: a required interface refuses, naming itself; an optional one
// answers with its documented default, and refuses only the changes it cannot make.
struct CasoServizio {
  const char* nome;
  // Returns a QVariant so that calls with different result types, or with output arguments, fit
  // one table and one comparison.
  std::function<QVariant(TDM_RK&)> chiamata;
  QVariant atteso;          // the default answered
  // Null selects the check of the default; a name selects the check of the exception, and `atteso`
  // is then not read.
  const char* interfaccia;  // or the interface the refusal names
};
void PrintTo(const CasoServizio& c, std::ostream* os) { *os << c.nome; }

class ServizioAssente : public ::testing::TestWithParam<CasoServizio> {};

TEST_P(ServizioAssente, ObbligatorioRifiutaFacoltativoDaIlPredefinito) {
  const CasoServizio& c = GetParam();
  Ambiente a;
  if (!c.interfaccia) {
    EXPECT_EQ(c.chiamata(*a.dm), c.atteso);
    return;
  }
  try {
    c.chiamata(*a.dm);
    // Reached when the call returns normally, which for a required service is the failure.
    ADD_FAILURE() << "no refusal";
  } catch (const orv::ErroreDati& e) {
    EXPECT_EQ(e.testo(), QStringLiteral("Servizio non disponibile in questa installazione: ") +
                             c.interfaccia + '.');
  }
}

// The result for calls that return void, whose value is not compared.
QVariant Nulla() { return {}; }

// The function at the end turns `nome` into the test name, so names must be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    TDM_RK, ServizioAssente,
    ::testing::Values(
        // Required.
        CasoServizio{"CostiArticoli",
                     [](TDM_RK& dm) {
                       dm.AggiornaArticoliDaDoc(1);
                       return Nulla();
                     },
                     {},
                     "ICostiArticoli"},
        CasoServizio{
            "ConnessioniArticolo",
            [](TDM_RK& dm) { return QVariant(dm.ProcessaConnessioniArticolo(1, "MEF", 0, false)); },
            {},
            "IConnessioniArticolo"},
        CasoServizio{"ImportaPrimaNota",
                     [](TDM_RK& dm) {
                       dm.ImportaPN(QDate(2024, 1, 1), QDate(2024, 12, 31), 7, "", 5);
                       return Nulla();
                     },
                     {},
                     "IImportaPrimaNota"},
        CasoServizio{"ArticoliDaXML",
                     [](TDM_RK& dm) { return QVariant(dm.ElaboraElectrocod("EC", "GM")); },
                     {},
                     "IArticoliDaXML"},
        // Optional: the default.
        CasoServizio{"StatoOrdine", [](TDM_RK& dm) { return QVariant(dm.GetStatoOrdine(1)); },
                     QString(), nullptr},
        CasoServizio{"BloccoDocumento",
                     [](TDM_RK& dm) { return QVariant(dm.TryLockDocumento(1, true)); }, true,
                     nullptr},
        CasoServizio{"DocumentoImportato",
                     [](TDM_RK& dm) {
                       return QVariant(dm.SetDocumentoImportato("MEF", QDate(2024, 1, 1), "K", 1));
                     },
                     "ERR:", nullptr},
        CasoServizio{"InviabileSDI",
                     [](TDM_RK& dm) { return QVariant(dm.Doc_Inviabile_A_SDI(1, false)); },
                     "ERRORE: _GETDOCPA_ errore generico", nullptr},
        CasoServizio{"ArticoloDaListino",
                     [](TDM_RK& dm) {
                       // Starts with a text to prove that the default clears the output: -1 and
                       // the emptied string are compared together as a list.
                       QString xml = "vecchio";
                       const int r = dm.GetArticoloXMLDaTarvessa(xml, "MEF", "CODICE", "A1");
                       return QVariant(QVariantList{r, xml});
                     },
                     QVariantList{-1, QString()}, nullptr},
        CasoServizio{"SoggettoDaXML",
                     [](TDM_RK& dm) {
                       QVariant v;
                       dm.GetSoggettoFromXMLSoggetti(v, "<SOGGETTI/>");
                       return v;
                     },
                     QVariantList(18, QString()), nullptr},
        CasoServizio{"EditorTabelle",
                     [](TDM_RK& dm) {
                       int tasto = Qt::Key_F2;
                       QVariant prelevati;
                       // The return value is ignored; what counts is that the default writes 1
                       // into `prelevati`.
                       dm.DBButtonEditKeyDown_Tabelle(nullptr, tasto, Qt::NoModifier, prelevati,
                                                      {});
                       return prelevati;
                     },
                     1, nullptr},
        CasoServizio{"Stampanti", [](TDM_RK& dm) { return QVariant(dm.Stampanti()); },
                     QStringList(), nullptr},
        // Optional: a change it cannot make.
        CasoServizio{"FuoriPlafond",
                     [](TDM_RK& dm) { return QVariant(dm.FuoriPlafond(1)); },
                     {},
                     "IServiziDocumentiDM"},
        CasoServizio{"CambiaIntestatario",
                     [](TDM_RK& dm) {
                       dm.CambiaIntestatarioDocumento(1, 2, 3, 4, "", "", "", "", "", "");
                       return Nulla();
                     },
                     {},
                     "IDocumentiCondivisi"},
        CasoServizio{
            "RegistraTemplate",
            [](TDM_RK& dm) { return QVariant(dm.RegistraTemplate("FAT", "/t.html", false)); },
            {},
            "ITemplateDocumenti"}),
    [](const auto& info) { return std::string(info.param.nome); });

// The lock of the other desks, as a registered service answers it.
class BloccoNegato : public orv::IDocumentiCondivisi {
 public:
  // The counter belongs to the caller and is written by the destructor, so it must outlive the
  // service.
  explicit BloccoNegato(int* distrutti) : distrutti_(distrutti) {}
  ~BloccoNegato() override { ++*distrutti_; }
  bool TryLockDocumento(qint64, bool) override { return false; }
  void CambiaIntestatarioDocumento(int, qint64, qint64, qint64, const QString&, const QString&,
                                   const QString&, const QString&, const QString&,
                                   const QString&) override {}

 private:
  int* distrutti_;
};

TEST(TDM_RK, IlServizioRegistratoSostituisceIlPredefinito) {
  Ambiente a;
  TDM_RK& dm = *a.dm;
  EXPECT_TRUE(dm.TryLockDocumento(1, true));
  EXPECT_EQ(dm.registrato<orv::IDocumentiCondivisi>(), nullptr);  // the default does not count
  int distrutti = 0;
  // The interface is named explicitly because it is the type under which the module looks the
  // service up, not the concrete class.
  dm.registra<orv::IDocumentiCondivisi>(std::make_unique<BloccoNegato>(&distrutti));
  EXPECT_FALSE(dm.TryLockDocumento(1, true));
  EXPECT_NE(dm.registrato<orv::IDocumentiCondivisi>(), nullptr);
  // Registering again replaces it; a null one takes it away and the default answers again.
  dm.registra<orv::IDocumentiCondivisi>(std::make_unique<BloccoNegato>(&distrutti));
  EXPECT_EQ(distrutti, 1);
  dm.registra<orv::IDocumentiCondivisi>(nullptr);
  EXPECT_EQ(distrutti, 2);
  EXPECT_EQ(dm.registrato<orv::IDocumentiCondivisi>(), nullptr);
  EXPECT_TRUE(dm.TryLockDocumento(1, true));
  dm.registra<orv::IDocumentiCondivisi>(std::make_unique<BloccoNegato>(&distrutti));
  // Done by hand because `distrutti` is declared after `a` and would no longer exist when
  // ~Ambiente destroyed the module. The reference `dm` must not be used from here on.
  a.dm.reset();
  EXPECT_EQ(distrutti, 3);  // the module's services go with it
}

// Every value AfterCreate takes from CFGDB.txt, read from one file holding all of them and from
// one holding none (their defaults).
struct CasoChiave {
  const char* riga;  // under its section
  const char* sezione;
  // Reads the member the key ends up in, so that fields of different types share one table.
  std::function<QVariant(const TDM_RK&)> campo;
  QVariant scritto, predefinito;
};

TEST(TDM_RK, AfterCreatePrendeOgniChiaveDallaConfigurazione) {
  // In each row the written value differs from the default, otherwise a key that was never read
  // would pass. NoteCommessa is compared by file name alone, leaving its folder out of the check.
  const QList<CasoChiave> casi = {
      {"ModuliDiStampa=/moduli", "Generale",
       [](const TDM_RK& d) { return QVariant(d.Cartella_Stampa_Old); }, "/moduli", ""},
      {"Cartella_Doc_Ext=/docext", "Generale",
       [](const TDM_RK& d) { return QVariant(d.Cartella_Doc_Ext); }, "/docext", ""},
      {"Articoli_Aggio_Costi=S", "Generale",
       [](const TDM_RK& d) { return QVariant(d.FlagAggioCosti); }, "S", "N"},
      {"Articoli_Aggio_Prezzi=S", "Generale",
       [](const TDM_RK& d) { return QVariant(d.FlagAggioPrezzi); }, "S", "N"},
      {"ObsolescenzaPrezzi=30", "Generale",
       [](const TDM_RK& d) { return QVariant(d.ObsolescenzaPrezzi); }, 30, 45},
      {"SchedaScontiDefault=SK1", "Generale",
       [](const TDM_RK& d) { return QVariant(d.SchedaScontiPredefinita); }, "SK1", ""},
      {"DragCosto=N", "Generale", [](const TDM_RK& d) { return QVariant(d.DragCosto); }, false,
       true},
      {"RiferimentiAutomatici=N", "Generale",
       [](const TDM_RK& d) { return QVariant(d.Do_RigheRiferimento_Auto); }, false, true},
      {"CampiTotalizzazioni=QTA", "Generale",
       [](const TDM_RK& d) { return QVariant(d.CampoTotalizzazioni); }, "QTA", ""},
      {"NoteCommessa=/note.txt", "Generale",
       [](const TDM_RK& d) { return QVariant(QFileInfo(d.NoteCommessa).fileName()); }, "note.txt",
       "NoteCommessa.txt"},
      {"VoceMenuRapportini=S", "Generale",
       [](const TDM_RK& d) { return QVariant(d.Voce_Menu_Rapportini); }, "S", "N"},
      {"ForzaKQ=1", "Generale", [](const TDM_RK& d) { return QVariant(d.ForzaKQ); }, true, false},
      {"PoliticaSconti=CGM", "Generale", [](const TDM_RK& d) { return QVariant(d.ScontiCGM); },
       "CGM", ""},
      {"ConversioneArticoli=CONV", "Generale",
       [](const TDM_RK& d) { return QVariant(d.Conversioni2); }, "CONV", ""},
      {"ABC7385=conv.db", "Estensioni", [](const TDM_RK& d) { return QVariant(d.Conversioni); },
       "conv.db", ""},
      {"ABC9872=MEF;SON", "Estensioni", [](const TDM_RK& d) { return QVariant(d.GrossistiAttivi); },
       "MEF;SON", ""},
  };
  for (const bool pieno : {true, false}) {
    // The section header stays even in the run without keys, so the text is not empty and Ambiente
    // still writes the file: what is tested is missing keys, not a missing file.
    QByteArray cfg = "[Generale]\n";
    if (pieno) {
      for (const CasoChiave& c : casi)
        if (QByteArray(c.sezione) == "Generale") cfg += QByteArray(c.riga) + '\n';
      // Rows are gathered under their section. One with a section name other than these two would
      // never be written and would fail in the full run.
      cfg += "[Estensioni]\n";
      for (const CasoChiave& c : casi)
        if (QByteArray(c.sezione) == "Estensioni") cfg += QByteArray(c.riga) + '\n';
    }
    Ambiente a(cfg);
    a.dm->setConnettore(connettoreDiProva(a.dati.path()));
    ASSERT_TRUE(a.dm->AfterCreate());
    for (const CasoChiave& c : casi)
      EXPECT_EQ(c.campo(*a.dm), pieno ? c.scritto : c.predefinito) << c.riga << " " << pieno;
  }
}

}  // namespace
