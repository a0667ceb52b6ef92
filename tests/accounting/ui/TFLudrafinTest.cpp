// The accounting main window offscreen: the journal of the period, the registration message,
// the menu, and the windows it opens.
#include <gtest/gtest.h>

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include "accounting/books/vat/CodiciIva.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/MessaggioRegistrazione.h"
#include "accounting/core/TDM.h"
#include "accounting/core/IntestazioneDitta.h"
#include "accounting/ui/StampaComponenti.h"
#include "accounting/ui/TFListaTab.h"
#include "accounting/ui/TFLudrafin.h"
#include "accounting/ui/TFScCodIva.h"
#include "accounting/ui/TWAnte.h"
#include "platform/ConnessioneFb.h"
#include "platform/FbClient.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetInCache.h"
#include "platform/dataset/QueryDataSet.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/accounting/SupportoContabile.h"
#include "tests/support/TestSupport.h"

namespace orv::contabilita {
namespace {

// Runs the accounting main window offscreen with the lists, cards and previews that belong to it.
// This helper writes journal rows straight into REGISTRAZIONI; the fixture then opens the window
// on the same data module, and anno() moves the period and refreshes the grid. The data module is
// the state shared by window and tests: journal, period and ini values. Messages are recorded in
// io, which also supplies prepared answers to prompts. Modal windows are handled by an action
// queued before the call that opens them.
void riga(TDM& dm, int nreg, const QDate& data, int nriga, double dare) {
  EseguiContabile(dm.Conn(),
                  "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, DARE, "
                  "AVERE) VALUES (?, ?, ?, '1001-0001', ?, ?, 0)",
                  {nreg, nriga, data, QStringLiteral("Reg %1 riga %2").arg(nreg).arg(nriga), dare});
}

// Runs `azione` on the next modal window once it is shown.
void sulProssimoModale(std::function<void(QWidget*)> azione) {
  // A zero timer fires at the first turn of an event loop, which here is the loop of the modal
  // window itself. It must therefore be queued before the call that blocks. If no modal window is
  // up by then, the action is silently skipped.
  QTimer::singleShot(0, [azione] {
    QWidget* w = QApplication::activeModalWidget();
    if (w) azione(w);
  });
}

class FinestraPrincipale : public ::testing::Test {
 protected:
  void SetUp() override {
    // A private runtime folder for each test, set before the window exists. A child process
    // started by a test inherits it, so both sides look in the same place.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    cartella = test::CartellaLudrafin::Aggiornata();
    dm = cartella->apriTDM();
  }
  void TearDown() override {
    // The window works on *dm, so it goes first. dm can still be null when SetUp stopped early.
    finestra.reset();
    if (dm) dm->RilasciaGiornale();
  }
  TFLudrafin& apri() {
    // The new window is built before the assignment destroys the old one, and references from an
    // earlier apri() then dangle. A test that needs the old window gone first must reset finestra
    // itself.
    finestra = std::make_unique<TFLudrafin>(*dm, impostazioni.path());
    finestra->show();
    return *finestra;
  }
  // Needs a window from apri(). The explicit refresh makes sure the journal and the period in dm
  // match the new year before the test reads them.
  void anno(int a) {
    finestra->EAnno->setValue(a);
    finestra->actAggiornaPD();
  }
  QString descrizioneCorrente() { return finestra->testoCella(finestra->rigaCorrente(), "DESCRIZIONE"); }

  QTemporaryDir runtime, impostazioni;
  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TFLudrafin> finestra;
};

TEST_F(FinestraPrincipale, ImportiInLirePrimaDel2002) {
  // The same registration number in two years, so only the period decides which row the grid
  // shows.
  riga(*dm, 1, QDate(2001, 6, 1), 1, 1234);
  riga(*dm, 1, QDate(2002, 6, 1), 1, 1234);
  TFLudrafin& f = apri();
  EXPECT_EQ(f.EAnno->value(), QDate::currentDate().year());
  EXPECT_EQ(f.EM1->value(), 1);
  EXPECT_EQ(f.EM2->value(), 12);
  anno(2001);
  // Up to 2001 the amounts are lire, without decimals: 1234 shows as 1.234. From 2002 they are
  // euros and the same 1234 shows as 1.234,00. The pattern is written with a comma for thousands,
  // while the cells use the Italian separators.
  EXPECT_EQ(f.FormatoImporti(), "#,##0");
  ASSERT_EQ(dm->TRegistrazioni().RecordCount(), 1);
  EXPECT_EQ(f.testoCella(0, "DARE"), "1.234");
  anno(2002);
  EXPECT_EQ(f.FormatoImporti(), "#,##0.00");
  EXPECT_EQ(f.testoCella(0, "DARE"), "1.234,00");
  EXPECT_EQ(f.testoCella(0, "DATA"), "01/06/2002");
  // Months 1 to 12 of the chosen year become its first and last day.
  EXPECT_EQ(dm->DaData, QDate(2002, 1, 1));
  EXPECT_EQ(dm->AData, QDate(2002, 12, 31));
}

// Prepares a journal where a move is easy to see: 123 has three rows in 2024 and one more in 2025,
// with other registrations around it. The grid starts on registration 5, so staying there means
// the message was ignored.
class Messaggio : public FinestraPrincipale {
 protected:
  void SetUp() override {
    FinestraPrincipale::SetUp();
    riga(*dm, 5, QDate(2024, 1, 10), 1, 1);
    for (int i = 1; i <= 3; ++i) riga(*dm, 123, QDate(2024, 3, 15), i, i);
    riga(*dm, 123, QDate(2025, 3, 15), 1, 1);
    riga(*dm, 200, QDate(2024, 12, 1), 1, 1);
    apri();
    anno(2024);
    finestra->PosizionaRegistrazione(5, QDate(2024, 1, 10));
    // Guards the starting point: without it, the cases that expect no move could pass for the
    // wrong reason.
    ASSERT_EQ(descrizioneCorrente(), "Reg 5 riga 1");
  }
};

TEST_F(Messaggio, PortaAllUltimaRigaDellaRegistrazione) {
  // The message is a zero-padded number followed directly by the date as dd/MM/yyyy. The NUL is
  // added as a single char, because a "\0" literal would count as an empty string and add nothing.
  finestra->RiceviMessaggio(0, QByteArray("000000000000000123") + "15/03/2024" + '\0');
  EXPECT_EQ(descrizioneCorrente(), "Reg 123 riga 3");
}

// One message that must not move the grid; messaggio says whether the user is told about it.
struct CasoIgnorato {
  const char* nome;
  quint32 tipo;
  QByteArray dati;
  bool messaggio;
};
class MessaggioIgnorato : public Messaggio, public ::testing::WithParamInterface<CasoIgnorato> {};

TEST_P(MessaggioIgnorato, GrigliaFerma) {
  finestra->RiceviMessaggio(GetParam().tipo, GetParam().dati);
  EXPECT_EQ(descrizioneCorrente(), "Reg 5 riga 1");
  // Silence is checked too: only a number that cannot be read produces a message, the other cases
  // are dropped without a word.
  EXPECT_EQ(io.messaggi.size(), GetParam().messaggio ? 1 : 0);
  if (GetParam().messaggio) {
    EXPECT_TRUE(io.messaggi[0].testo.contains("non è un numero intero valido"));
  }
}

// Each case spoils one thing: the type is 1 instead of 0, the number contains letters,
// registration 999 does not exist, the date lies in 2025 while the window shows 2024, or the date
// is unreadable. In the 2025 case the registration does exist in the database, so the period alone
// keeps the grid still.
INSTANTIATE_TEST_SUITE_P(
    Tabella, MessaggioIgnorato,
    ::testing::Values(CasoIgnorato{"DwDataUno", 1, "00000000000000012315/03/2024", false},
                      CasoIgnorato{"NumeroNonValido", 0, "0000000000000AB12315/03/2024", true},
                      CasoIgnorato{"RegistrazioneMancante", 0, "00000000000000099915/03/2024", false},
                      CasoIgnorato{"FuoriPeriodo", 0, "00000000000000012315/03/2025", false},
                      CasoIgnorato{"DataIllegibileEOggi", 0, "000000000000000123??", false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Messaggio, DaUnAltroProgrammaSulCanale) {
  // The test needs the real program next to the tests; without it the case is skipped, not failed.
  if (!QFileInfo(QDir(QStringLiteral(ORV_BIN_DIR)).filePath("LudrafinRK")).isExecutable())
    GTEST_SKIP() << "LudrafinRK not built";
  QFile js(QDir(impostazioni.path()).filePath("invia.js"));
  ASSERT_TRUE(js.open(QIODevice::WriteOnly));
  // Months count from zero in JavaScript, so new Date(2024, 2, 15) is 15 March 2024, the date of
  // registration 123.
  js.write("function Esegui() { DM.InviaMessaggio(123, new Date(2024, 2, 15), 'TFLudrafin', 'Ludrafin RK'); "
           "return 1; }");
  js.close();
  QProcess mittente;
  // start() returns at once. A blocking waitForFinished would stop this process's event loop, and
  // the window could not answer the sender.
  mittente.start(QDir(QStringLiteral(ORV_BIN_DIR)).filePath("LudrafinRK"),
                 {"--esegui-script", cartella->cartella(), js.fileName()});
  // The sender waits for the window to handle the message: the event loop runs meanwhile.
  QTRY_VERIFY_WITH_TIMEOUT(mittente.state() == QProcess::NotRunning, 60000);
  EXPECT_EQ(mittente.exitCode(), 0) << mittente.readAllStandardOutput().toStdString();
  EXPECT_EQ(descrizioneCorrente(), "Reg 123 riga 3");
}

TEST_F(FinestraPrincipale, MenuInerteFinoAllaRegistrazioneELibriIva) {
  TFLudrafin& f = apri();
  // Before any handler is registered these entries can be seen but not used.
  for (const char* nome : {"actCodiciIVA", "actPianoDeiConti", "actSpesometro2017", "actAnagraficaCespiti"}) {
    ASSERT_TRUE(f.azione(nome)) << nome;
    EXPECT_FALSE(f.azione(nome)->isEnabled()) << nome;
    EXPECT_TRUE(f.azione(nome)->isVisible()) << nome;
  }
  // Unlike the entries above, this one is hidden, not just disabled.
  EXPECT_FALSE(f.azione("actLiquidazionePeriodicaIVA")->isVisible());
  RegistraFinestreContabili(f);
  EXPECT_TRUE(f.azione("actCodiciIVA")->isEnabled());
  EXPECT_TRUE(f.azione("actProtocollazioneDocumenti")->isEnabled());
  EXPECT_TRUE(f.azione("actPianoDeiConti")->isEnabled());
  // Registration alone is not enough for this entry: it is enabled for 2017 and disabled again for
  // 2016, and it follows the year field without a refresh.
  f.EAnno->setValue(2017);
  EXPECT_TRUE(f.azione("actSpesometro2017")->isEnabled());
  f.EAnno->setValue(2016);
  EXPECT_FALSE(f.azione("actSpesometro2017")->isEnabled()) << "a handled entry still follows its year rule";
  // The same five registers appear twice, once for the preview and once for the stamped print.
  // Each action carries its register number as data, for example 30 for the third.
  const QList<QAction*> anteprima = f.vociLibriIva(false), bollato = f.vociLibriIva(true);
  ASSERT_EQ(anteprima.size(), 5);
  ASSERT_EQ(bollato.size(), 5);
  EXPECT_EQ(anteprima[0]->text(), "IVA Vendite");
  EXPECT_EQ(bollato[2]->data().toInt(), 30);
  EXPECT_TRUE(anteprima[0]->isEnabled()) << "the registers' windows registered their handler";
  int chiesto = 0;
  // The sign records the second argument: register 30 from the stamped list gives -30, from the
  // preview list it would give 30. The handlers are already registered at this point, so the
  // result also shows that the latest one is called.
  f.RegistraStampaLibroIva([&chiesto](int id, bool bollato) { chiesto = id * (bollato ? -1 : 1); });
  bollato[2]->trigger();
  EXPECT_EQ(chiesto, -30);
}

// As the program starts: the handlers first, then the window shows with this year, and the
// communications follow that year without the user touching it.
TEST_F(FinestraPrincipale, LeComunicazioniSeguonoLAnnoDellApertura) {
  // Not apri(), which would show the window before the handlers are registered and so test the
  // other order.
  finestra = std::make_unique<TFLudrafin>(*dm, impostazioni.path());
  RegistraFinestreContabili(*finestra);
  finestra->show();
  // The entries depend on the year the window opens with, which comes from the machine's clock; a
  // clock set to 2018 or earlier stops the test here.
  ASSERT_GT(QDate::currentDate().year(), 2018);
  for (const char* nome : {"actLiquidazionePeriodicaTrimestrale", "actSpesometro2017", "actEsterometro2018"})
    EXPECT_TRUE(finestra->azione(nome)->isEnabled()) << nome;
}

TEST_F(FinestraPrincipale, AggiornamentoChiudeSoloSeAvviato) {
  TFLudrafin& f = apri();
  QTemporaryDir programmi;
  f.cartellaProgrammi = programmi.path();
  // The programs folder is still empty, so the updater cannot start: the call returns false, the
  // window stays open and one message is recorded.
  EXPECT_FALSE(f.actAggiornamento());
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(io.messaggi.size(), 1);
  const QString argomenti = QDir(programmi.path()).filePath("argomenti.txt");
  QFile s(QDir(programmi.path()).filePath("Quillo_LiveUpdate"));
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  s.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argomenti.toUtf8() + "'\n");
  s.close();
  // Without the execute permission the script could not be started and the call would fail as
  // before.
  s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_TRUE(f.actAggiornamento());
  EXPECT_FALSE(f.isVisible());
  // The updater runs on its own after the window has closed, so the file appears later. The shell
  // creates it empty before printf writes, hence the wait for a size above zero.
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(argomenti) && QFileInfo(argomenti).size() > 0, 10000);
  QFile a(argomenti);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  // One line per argument proves that the name with a space in it arrives as a single argument.
  EXPECT_EQ(a.readAll(), "Ludrafin RK\nCURRENT_USER\n");
}

TEST_F(FinestraPrincipale, PosizioneELayoutNellaCartellaImpostazioni) {
  {
    TFLudrafin& f = apri();
    f.move(30, 40);
    f.resize(800, 500);
    f.close();
    // The first window is closed and destroyed before the files are read and the second window is
    // built, so the second can only get the size from the folder.
    finestra.reset();
  }
  EXPECT_TRUE(QFileInfo::exists(QDir(impostazioni.path()).filePath("Griglia_Default.dat")));
  IniFile posto(QDir(impostazioni.path()).filePath("FormSettings.ini"));
  ASSERT_TRUE(posto.carica());
  EXPECT_EQ(posto.valore("FLudrafin", "Width", QString()), "800");
  TFLudrafin& g = apri();
  // The width of 800 comes back from FormSettings.ini, since this window was never resized.
  EXPECT_EQ(g.width(), 800);
}

TEST_F(FinestraPrincipale, CodiciIvaDallaListaConLaScheda) {
  TFListaTab lista;
  // Assigns only the settings base of the list, leaving the rest of the window as constructed.
  static_cast<ImpostazioniLista&>(lista) = ListaCodiciIva();
  lista.Connection = dm->Conn();
  // The list hands over the record to edit and takes the card's result as the answer. The lambda
  // refers to lista, which outlives it because it is the lambda's owner.
  lista.FormTabella = [&lista](DataSet& r) {
    TFScCodIva scheda(r, &lista);
    return scheda.exec();
  };
  lista.show();
  EXPECT_EQ(lista.windowTitle(), "Lista Codice IVA");
  // The new code is asked for before the card opens, and this is the prepared answer. It is typed
  // in lower case and reaches the card as 22S.
  io.valori = {QVariant("22s")};
  sulProssimoModale([](QWidget* w) {
    auto* s = qobject_cast<TFScCodIva*>(w);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->CODICEIVA->text(), "22S");
    s->DESCRIZION->setText("SPLIT PAYMENT 22");
    s->IVA->setValue(22);
    // The combo boxes show descriptions but the table stores codes: "Split Payment" is saved as S,
    // and the long N1 entry as N1 alone.
    s->ESIG->setCurrentText("Split Payment");
    s->NATURAPA->setCurrentText("N1   Escluse ex art. 15");
    s->Conferma();
  });
  lista.Inseriscinuovorecord1Click();
  QSqlQuery q = ApriContabile(dm->Conn(), "SELECT ESIG, NATURAPA, IVA FROM IVA WHERE CODICEIVA = '22S'");
  ASSERT_TRUE(q.next());
  // CHAR columns come back padded to their width: the stored text is what trimming leaves.
  EXPECT_EQ(q.value(0).toString().trimmed(), "S");
  EXPECT_EQ(q.value(1).toString().trimmed(), "N1");
  EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 22);
  EXPECT_EQ(lista.Query().RecordCount(), 1);

  // The same code again. No action is queued for a modal window, because the duplicate is refused
  // with a message before any card opens.
  io.valori = {QVariant("22s")};
  lista.Inseriscinuovorecord1Click();
  EXPECT_TRUE(io.testi().contains("Codice già inserito."));

  // Closing the card without OK changes nothing.
  sulProssimoModale([](QWidget* w) {
    auto* s = qobject_cast<TFScCodIva*>(w);
    s->DESCRIZION->setText("CAMBIATA");
    s->close();
  });
  // Modifica works on the current row, so the row is selected first.
  lista.griglia()->selectRow(0);
  lista.Modificarecord1Click();
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT DESCRIZION FROM IVA").toString(), "SPLIT PAYMENT 22");

  // The deletion asks for confirmation; this prepared answer presses the first button.
  io.risposte = {PrimoPulsante};
  lista.Cancellarecord1Click();
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM IVA").toInt(), 0);
}

TEST_F(FinestraPrincipale, RicercaIncrementaleEFiltro) {
  // 22 is also the beginning of 22RC, which lets the test tell completion from an exact match.
  for (const char* c : {"22", "22RC", "10"})
    EseguiContabile(dm->Conn(), "INSERT INTO IVA (CODICEIVA, DESCRIZION) VALUES (?, 'x')", {c});
  TFListaTab lista;
  static_cast<ImpostazioniLista&>(lista) = ListaCodiciIva();
  lista.Connection = dm->Conn();
  lista.show();
  ASSERT_EQ(lista.Query().RecordCount(), 3);
  // A character typed on the grid opens the search window with that character already in it.
  lista.DBGrid1KeyPress("2", false);
  TFSearch* s = lista.ricercaAperta();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->EditSearch->text(), "2");
  QTest::keyClick(s->EditSearch, Qt::Key_2, Qt::NoModifier);
  EXPECT_EQ(s->EditSearch->text(), "22") << "nothing searched yet";
  // The r is upper-cased to 22R and completed to 22RC. The added C stays selected, so the next key
  // would replace it.
  QTest::keyClicks(s->EditSearch, "r");
  EXPECT_EQ(s->EditSearch->text(), "22RC");
  EXPECT_EQ(s->EditSearch->selectedText(), "C");
  // Backspace removes just the selected C. Completing again at once would make it impossible to
  // shorten the text.
  QTest::keyClick(s->EditSearch, Qt::Key_Backspace);
  EXPECT_EQ(s->EditSearch->text(), "22R") << "no completion after a backspace";
  s->EditSearch->setText("22");
  // Accepting filters on the exact code: 22RC also starts with 22 but is left out, so one record
  // remains.
  s->accept();
  EXPECT_EQ(lista.Query().RecordCount(), 1);
  EXPECT_EQ(lista.Query().Value("CODICEIVA").toString(), "22");
  // Sorting is done by the query: column 0 in descending order becomes an ORDER BY on its field.
  lista.DBGrid1DataControllerSortingChanged(0, Qt::DescendingOrder);
  EXPECT_TRUE(lista.MakeQuery().endsWith("ORDER BY CODICEIVA DESC"));
}

TEST_F(FinestraPrincipale, IntestazioneDitta) {
  TFLudrafin& f = apri();
  f.Ditta.Citta = "Milano";
  {
    TFIntestazione w(*dm, f.Ditta);
    w.show();
    EXPECT_EQ(w.Citta->text(), "Milano");
    w.Citta->setText("Torino");
    // Closed without OK, so the edit must not reach f.Ditta.
    w.close();
  }
  EXPECT_EQ(f.Ditta.Citta, "Milano");
  TFIntestazione w(*dm, f.Ditta);
  w.show();
  w.Citta->setText("Torino");
  w.PartitaIVA->clear();
  // OK updates both the header held by the window and the Default section of the ini values.
  w.BitBtn1Click();
  EXPECT_EQ(f.Ditta.Citta, "Torino");
  EXPECT_EQ(dm->ReadStringIniFile("Default", "Citta", ""), "Torino");
  // The default "x" would come back if the key were missing, so the empty result shows that a
  // cleared field is stored as empty.
  EXPECT_EQ(dm->ReadStringIniFile("Default", "PartitaIVA", "x"), "");
}

TEST_F(FinestraPrincipale, AnteprimaEImpostazioniDiStampa) {
  dm->WriteStringIniFile("Stampe", "StampaP3", "60");
  dm->WriteStringIniFile("Stampe", "StampaP9", "True");
  // Created with new because the preview deletes itself when closed. The QPointer turns null at
  // that moment and lets the test see it.
  auto* ante = new TWAnte(impostazioni.path(), impostazioni.path());
  QPointer<TWAnte> vivo(ante);
  {
    TFImpStampa imp(*dm, ante);
    imp.show();
    EXPECT_EQ(imp.P3->value(), 60);
    EXPECT_TRUE(imp.P9->isChecked());
    EXPECT_FALSE(imp.P2->isEnabled()) << "the header is ticked";
    // P2 can be edited only while P7 is not ticked, and it reacts at once, before Conferma.
    imp.P7->setChecked(false);
    EXPECT_TRUE(imp.P2->isEnabled());
    imp.P4->setValue(3);
    // Conferma passes the values to the open preview and also writes them to the ini values; both
    // are checked below.
    imp.Conferma();
  }
  EXPECT_EQ(ante->Stampa().StampaP3, 60);
  EXPECT_FALSE(ante->Stampa().StampaP7);
  EXPECT_EQ(dm->ReadStringIniFile("Stampe", "StampaP4", ""), "3");
  // NuovaStampa starts an empty print, Writeln adds to it and Mostra puts the text in the window,
  // so the order matters.
  ante->Stampa().NuovaStampa();
  ante->Stampa().Writeln("Riga");
  ante->Mostra();
  EXPECT_EQ(ante->testo()->toPlainText(), "Riga");
  EXPECT_FALSE(ante->pulsanteExcel()->isEnabled());
  ante->ImpostaZoom(12);
  EXPECT_EQ(ante->testo()->font().pointSize(), 12);
  const QRect schermo = QGuiApplication::primaryScreen()->geometry();
  ante->move(10, 10);
  // Made 200 pixels wider than the screen on purpose: the size is saved on closing, and the next
  // preview has to bring it back within the screen.
  ante->resize(schermo.width() + 200, 300);
  ante->close();
  // A deferred deletion waits for an event loop, which does not run here, so the pending event is
  // delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vivo.isNull()) << "the preview frees itself";
  IniFile posto(QDir(impostazioni.path()).filePath("Ludrafin_Griglia.ini"));
  ASSERT_TRUE(posto.carica());
  EXPECT_EQ(posto.valore("Anteprima", "Zoom", QString()), "12");
  TWAnte seconda(impostazioni.path(), impostazioni.path());
  EXPECT_EQ(seconda.Zoom(), 12);
  EXPECT_EQ(seconda.x(), 0) << "wider than the screen: at the left edge";
  EXPECT_EQ(seconda.width(), schermo.width());
  // This preview lives on the stack, so it must not be deleted on closing as the first one was.
  seconda.setAttribute(Qt::WA_DeleteOnClose, false);
}

// A new install: the accounting's own header is empty, and the firm is the one the main program
// holds in its database beside it.
TEST_F(FinestraPrincipale, IntestazioneDittaDalProgrammaPrincipale) {
  // The main program's database is looked for in the Archivio folder below the accounting folder,
  // so the test builds one there.
  const QString archivio = QDir(cartella->cartella()).filePath("Archivio");
  ASSERT_TRUE(QDir().mkpath(archivio));
  const QString principale = QDir(archivio).filePath("OVRK.FDB");
  DestinazioneDb nuovo;
  nuovo.percorso = principale;
  nuovo.utente = "SYSDBA";
  ASSERT_TRUE(CreaDatabase(nuovo).ok);
  {
    QSqlDatabase c = test::apriDatabase(principale, "principale");
    EseguiContabile(c, "CREATE TABLE PARAMETRI (RAGSOC VARCHAR(100), INDIRIZZO VARCHAR(100), "
                       "CAP VARCHAR(10), CITTA VARCHAR(100), PROV VARCHAR(5), PIVA VARCHAR(16), "
                       "CFISC VARCHAR(16))");
    EseguiContabile(c, "INSERT INTO PARAMETRI VALUES ('Impianti Rossi srl', 'Via Roma 1', '20100', "
                       "'Milano', 'MI', '01234567890', 'RSSMRA80A01F205X')");
    c.close();
  }
  // Qt wants no QSqlDatabase object left on a connection when it is removed; the block above ends
  // so that c is gone by now.
  QSqlDatabase::removeDatabase("principale");
  // Opened only now because the window fills Ditta while it starts, and the firm must already be
  // in the other database.
  TFLudrafin& f = apri();
  EXPECT_EQ(f.Ditta.Ragione, "Impianti Rossi srl");
  TFIntestazione w(*dm, f.Ditta);
  w.show();
  EXPECT_EQ(w.Citta->text(), "Milano");
  EXPECT_EQ(w.PartitaIVA->text(), "01234567890");
  // The print heads read the same, until the accounting has a header of its own.
  EXPECT_EQ(IntestazioneDitta::Leggi(*dm).CAP, "20100");
  w.Citta->setText("Torino");
  // OK gives the accounting a header of its own. From then on it wins: Leggi returns Torino
  // although the main database still says Milano.
  w.BitBtn1Click();
  EXPECT_EQ(IntestazioneDitta::Leggi(*dm).Citta, "Torino");
  // Dropped through the engine, not left to the folder's removal behind its back.
  const FbEsito via = FbClient::cancellaDatabase(principale, "SYSDBA", "masterkey");
  EXPECT_TRUE(via.ok) << via.messaggio.toStdString();
}

// "Stampa griglia": a preview of most of the screen with the page fitted to its width.
TEST_F(FinestraPrincipale, StampaGrigliaAnteprimaLeggibile) {
  riga(*dm, 5, QDate(2024, 1, 10), 1, 1);
  TFLudrafin& f = apri();
  RegistraFinestreContabili(f);
  anno(2024);
  QSize misura;
  double zoom = 0;
  // The available area leaves out panels and docks, so it is the fair measure for the size of the
  // preview.
  QRect area = f.screen()->availableGeometry();
  // Size and zoom are read while the dialog is open; reject() then ends it, and trigger() below
  // can return.
  sulProssimoModale([&](QWidget* w) {
    auto* anteprima = qobject_cast<QPrintPreviewDialog*>(w);
    ASSERT_NE(anteprima, nullptr);
    misura = anteprima->size();
    if (auto* pagina = anteprima->findChild<QPrintPreviewWidget*>()) zoom = pagina->zoomFactor();
    anteprima->reject();
  });
  QAction* stampa = f.findChild<QAction*>("actStampaGriglia");
  ASSERT_NE(stampa, nullptr);
  stampa->trigger();
  // At least three quarters of the area each way: on an area 1000 pixels wide the preview must
  // reach 750. If no dialog appeared, misura would still be the invalid default size and zoom 0,
  // so these checks would fail.
  EXPECT_GE(misura.width(), area.width() * 3 / 4);
  EXPECT_GE(misura.height(), area.height() * 3 / 4);
  EXPECT_GT(zoom, 0.3) << "the page readable, not a thumbnail";
}

TEST_F(FinestraPrincipale, StampaComponentiDellaGriglia) {
  riga(*dm, 5, QDate(2024, 1, 10), 1, 1);
  TFLudrafin& f = apri();
  anno(2024);
  // The document is built from the grid as displayed: title, column headings and rows.
  const std::unique_ptr<QTextDocument> d = DocumentoComponente(f.griglia(), "Giornale di prova");
  ASSERT_TRUE(d);
  const QString testo = d->toPlainText();
  EXPECT_TRUE(testo.contains("Giornale di prova"));
  EXPECT_TRUE(testo.contains("N° Reg."));
  EXPECT_TRUE(testo.contains("Reg 5 riga 1"));
  EXPECT_FALSE(testo.contains("MASTER_ID")) << "hidden columns stay out";
  // A component that cannot be turned into a document, here a spin box, gives a null pointer, so
  // callers have to check the result.
  EXPECT_FALSE(DocumentoComponente(f.EAnno, "x"));
}

}  // namespace
}  // namespace orv::contabilita
