// The catalogue window, its search frame and basket page, driven offscreen as a user drives
// them, on a copy of a started price-list database.
#include <gtest/gtest.h>

#include <climits>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "importer/ImportaElettroVeneta.h"
#include "importer/MessaggiMolvrade.h"
#include "platform/IniFile.h"
#include "pricelist/data/ComandiListini.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/ui/PaginaSelezionati.h"
#include "pricelist/ui/TFrameRicercaSuListino.h"
#include "pricelist/ui/TWMainListini.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::TFrameRicercaSuListino;
using orv::TWMainListini;
using orv::test::Articolo;
using orv::test::CartellaListini;
using orv::test::ValoreSql;

// The tests count on this list as it stands: two ABB articles and one BTI, with SIGLACODICE the
// first two values joined (ABB123, ABB124, BTI0001). Rows 0 and 1 of an ABB search are ABB123 and
// ABB124, and only ABB123 has a barcode. Another ABB article here changes the row counts expected
// further down.
const QList<Articolo> kArticoli{
    {"ABB", "123", "INTERRUTTORE BIPOLARE 16A", "8012345678901", "", "", 10.5},
    {"ABB", "124", "PRESA SCHUKO", "", "", "", 4.25},
    {"BTI", "0001", "Interruttore unipolare", "", "", "", 3},
};

// Each test gets a fresh folder, data module and window on a group EDIL holding kArticoli. The
// window and the tests share the data module's memory tables, so a click in a grid can be checked
// straight in TMemSelezionati, the basket.
class Catalogo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    orv::test::InserisciArticoli(dm->Connessione(), "EDIL", kArticoli);
    // ABB alone gets a row in ELENCOLIS; BTI has articles in the group but no entry there.
    orv::test::EseguiSql(dm->Connessione(),
                         "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE) values (?, ?, ?)",
                         {"EDIL", "ABB", "Edilizia"});
    // The settings are saved before the window is built, so it finds them from the start. Grid
    // layouts then land in the griglie folder, where the layout test looks for its files.
    orv::IniFile ini(dm->FILE_CONFIGURAZIONE);
    ini.carica();
    ini.impostaValore("Generale", "ImpostazioniGriglie", griglie.path());
    ini.impostaValore("Generale", "ListinoDefault", "NESSUNO");
    ASSERT_TRUE(ini.salva());
    // The EXPORT folder is named here but not created, so the export test also covers a
    // destination that does not exist yet.
    dm->CartellaExport = QDir(esporta.path()).filePath("EXPORT");
    finestra = std::make_unique<TWMainListini>(*dm, true);
  }
  // The window works on *dm, so it is destroyed while the data module is still there.
  void TearDown() override { finestra.reset(); }
  // Goes through the window's own entry point, which opens the EDIL page and searches at once. A
  // null code is allowed and stands for the first brand.
  TFrameRicercaSuListino* cerca(const QString& codice) {
    return finestra->Interroga("EDIL", codice);
  }
  // Columns are found by field name, so the tests do not depend on the order of the fields.
  int colonna(TFrameRicercaSuListino* f, const char* campo) {
    return f->Modello().Colonna(QLatin1String(campo));
  }
  // Clicks the middle of the tick cell as a user would. The scroll comes first because visualRect
  // gives viewport coordinates, and a row out of view would put the click outside the grid. A
  // click toggles the row: the second one takes the article out of the basket.
  void clicca(TFrameRicercaSuListino* f, int riga) {
    const QModelIndex i = f->Modello().index(riga, colonna(f, "SELEZIONATO"));
    f->Griglia()->scrollTo(i);
    QTest::mouseClick(f->Griglia()->viewport(), Qt::LeftButton, {},
                      f->Griglia()->visualRect(i).center());
  }
  int righeCarrello() { return dm->TMemSelezionati.RecordCount(); }
  // The sheet S1 of one rule, the only active one.
  void attivaS1(const char* regola) {
    // The rule's first field must be S1, the same name set active below; otherwise the active row
    // would refer to a sheet that was never stored.
    ASSERT_EQ(dm->InserisciSchedaSconti(QString::fromLatin1(regola)), "OK");
    dm->TMemSchedeAttive.Close();
    dm->TMemSchedeAttive.Open();
    dm->TMemSchedeAttive.Append();
    dm->TMemSchedeAttive.SetValue(0, QStringLiteral("S1"));
    dm->TMemSchedeAttive.Post();
  }

  CartellaListini cartella;
  // Members are built in the order they are declared and destroyed in reverse: the folder exists
  // before avvia() runs on it, and the window and data module are gone before the folder is.
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
  QTemporaryDir griglie, esporta;
  std::unique_ptr<TWMainListini> finestra;
};

// In the four numbers -1 means not given. Their order is top, left, height, width, while a QRect
// takes left, top, width, height, so the values of a case appear swapped in its expected
// rectangle.
struct CasoPosizione {
  const char* nome;
  QRect schermo, area;
  int top, left, height, width;
  QRect attesa;
};

class Posiziona : public ::testing::TestWithParam<CasoPosizione> {};

// Screen and work area are passed in, so the cases hold whatever screen the test runs on.
TEST_P(Posiziona, GeometriaDaiQuattroValori) {
  const CasoPosizione& c = GetParam();
  EXPECT_EQ(orv::GeometriaPosiziona(c.schermo, c.area, c.top, c.left, c.height, c.width),
            c.attesa);
}

// With the bar at the bottom, 1080 - 1040 = 40 pixels are taken, and the strip starts at 1080 - 40
// - 230 = 810. A vertical bar takes no height, so the strip starts at 850; its width is the work
// area's 1860, but its left stays 0. A given top and left replace only those two: the width stays
// 1920 even when it starts at 20.
INSTANTIATE_TEST_SUITE_P(
    Casi, Posiziona,
    ::testing::Values(
        // A 40-pixel task bar at the bottom: a strip 230 high just above it.
        CasoPosizione{"BarraInBasso", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, -1, -1, -1, -1,
                      {0, 1080 - 40 - 230, 1920, 230}},
        CasoPosizione{"BarraVerticale", {0, 0, 1920, 1080}, {60, 0, 1860, 1080}, -1, -1, -1, -1,
                      {0, 1080 - 230, 1860, 230}},
        CasoPosizione{"SoloAltoESinistra", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 10, 20, -1, -1,
                      {20, 10, 1920, 230}},
        CasoPosizione{"TuttiDati", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 5, 6, 300, 700,
                      {6, 5, 700, 300}}),
    [](const auto& i) { return std::string(i.param.nome); });

// The value, maximum and format are compared only when the panel is expected to be visible; the
// hidden cases carry zeros as fillers.
struct CasoAvanzamento {
  const char* nome;
  QStringList testi;  // sent in turn; "8:" makes an 8-bit text
  bool visibile;
  int valore, massimo;
  const char* formato;  // the bar's text, null when it shows none
};

class Avanzamento : public Catalogo, public ::testing::WithParamInterface<CasoAvanzamento> {};

TEST_P(Avanzamento, IMessaggiDellImportatore) {
  const CasoAvanzamento& c = GetParam();
  // The messages go to the same window one after the other, so a case can check what a later
  // message leaves of an earlier one. The 8-bit form gets its closing zero byte by hand; the
  // others are packed by BloccoCopyData.
  for (const QString& t : c.testi)
    finestra->WMCopyData(t.startsWith("8:") ? t.mid(2).toLatin1() + '\0'
                                            : orv::BloccoCopyData(t));
  auto* pannello = finestra->findChild<QWidget*>("AdvPanel2");
  auto* barra = finestra->findChild<QProgressBar*>("cxProgressBar1");
  // The window is not shown here, so isVisible() would be false for any child. isVisibleTo tells
  // whether the panel would appear if the window did.
  EXPECT_EQ(pannello->isVisibleTo(finestra.get()), c.visibile);
  if (!c.visibile) return;
  EXPECT_EQ(finestra->findChild<QLabel*>("cxLabel1")->text(),
            "Importazione listino CAMBIELLI in corso... ");
  EXPECT_EQ(barra->value(), c.valore);
  EXPECT_EQ(barra->maximum(), c.massimo);
  EXPECT_EQ(barra->isTextVisible(), c.formato != nullptr);
  if (c.formato) {
    EXPECT_EQ(barra->format(), c.formato);
  }
}

// The fields are name, position, maximum and text, split at the plus signs. "CAMBIELLI+x+y" has
// numbers that cannot be read and no text, so the bar goes to 100 of 100 and keeps the earlier "5
// di 200". Three -1 values or only two fields hide the panel; a text with no plus sign, or an
// 8-bit one with bars, does not bring it up.
INSTANTIATE_TEST_SUITE_P(
    Casi, Avanzamento,
    ::testing::Values(
        CasoAvanzamento{"QuattroCampi", {"CAMBIELLI+5+200+5 di 200"}, true, 5, 200, "5 di 200"},
        CasoAvanzamento{"Fine", {"CAMBIELLI+5+200+5 di 200", "CAMBIELLI+-1+-1+-1 di -1"}, false, 0,
                        0, nullptr},
        CasoAvanzamento{"NumeriIllegibiliCentoSuCento",
                        {"CAMBIELLI+5+200+5 di 200", "CAMBIELLI+x+y"}, true, 100, 100, "5 di 200"},
        CasoAvanzamento{"DueCampiNascondono", {"CAMBIELLI+5+200+5 di 200", "CAMBIELLI+5"}, false,
                        0, 0, nullptr},
        CasoAvanzamento{"SenzaPiuNienteCambia", {"CAMBIELLI"}, false, 0, 0, nullptr},
        CasoAvanzamento{"TreSbarreOttoBit", {"8:A|B|C"}, false, 0, 0, nullptr}),
    [](const auto& i) { return std::string(i.param.nome); });

// The text before the bar picks the group and its page, the text after it goes into the code box
// and is searched.
TEST_F(Catalogo, UnaDomandaGruppoCodiceApreLaPaginaECerca) {
  finestra->WMCopyData(QByteArray("EDIL|ABB12") + '\0');
  auto* f = finestra->Frame("EDIL");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(finestra->PaginaPrinc()->tabText(finestra->PaginaPrinc()->currentIndex()),
            "Listino: EDIL");
  EXPECT_EQ(f->EdCodice()->currentText(), "ABB12");
  // The code is matched from its start: ABB12 finds ABB123 and ABB124.
  EXPECT_EQ(f->Modello().Lette(), 2);
  finestra->WMCopyData(QByteArray("EDIL") + '\0');  // no bar: nothing
  EXPECT_EQ(f->EdCodice()->currentText(), "ABB12");
}

// With no code the page does not list the whole group: it fills in ABB and finds its two articles,
// leaving BTI0001 out.
TEST_F(Catalogo, LaPaginaSenzaCodiceCercaLaPrimaSigla) {
  auto* f = cerca(QString());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->EdCodice()->currentText(), "ABB");
  EXPECT_EQ(f->Modello().Lette(), 2);
}

TEST_F(Catalogo, DueClicSullaSelezioneLasciaIlCarrelloComEra) {
  auto* f = cerca("ABB");
  finestra->show();
  clicca(f, 0);
  EXPECT_EQ(righeCarrello(), 1);
  // The tick shown by the grid and the row in the basket are checked apart, since they are kept in
  // different places.
  EXPECT_EQ(f->Modello().index(0, colonna(f, "SELEZIONATO")).data(Qt::CheckStateRole).toInt(),
            Qt::Checked);
  auto* pagine = finestra->PaginaPrinc();
  const int carrello = pagine->indexOf(finestra->Selezionati());
  EXPECT_TRUE(pagine->isTabVisible(carrello));
  EXPECT_EQ(pagine->tabText(carrello), "ELEMENTI SELEZIONATI (1)");
  // The second click empties the basket: the tab is hidden and its title loses the number
  // altogether instead of showing (0).
  clicca(f, 0);
  EXPECT_EQ(righeCarrello(), 0);
  EXPECT_FALSE(pagine->isTabVisible(carrello));
  EXPECT_EQ(pagine->tabText(carrello), "ELEMENTI SELEZIONATI");
}

TEST_F(Catalogo, IlCarrelloNonSiChiudeGliAltriSi) {
  cerca("ABB");
  auto* pagine = finestra->PaginaPrinc();
  const int carrello = pagine->indexOf(finestra->Selezionati());
  EXPECT_EQ(pagine->tabBar()->tabButton(carrello, QTabBar::RightSide), nullptr);
  // The frame sits inside a page, and the page is what the tab widget knows; hence the parent
  // widget. The index stays good after the first request because the basket's tab is not removed.
  const int edil = pagine->indexOf(finestra->Frame("EDIL")->parentWidget());
  // The basket's tab has no button to click, so the signal is sent directly: the handler itself
  // must refuse this page.
  emit pagine->tabCloseRequested(carrello);
  EXPECT_GE(pagine->indexOf(finestra->Selezionati()), 0);
  emit pagine->tabCloseRequested(edil);
  // A page released with deleteLater goes only when deferred deletions are processed, and no event
  // loop is running in the test body. This runs them now, so that Frame can be checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(finestra->Frame("EDIL"), nullptr);
}

// After DISABLECLOSEBUTTON an ordinary close() is refused and returns false, which covers the
// user's close button; the host can still end the window through ChiudiComunque.
TEST_F(Catalogo, ConIlBloccoLaFinestraNonSiChiudeMaDestroySi) {
  finestra->show();
  finestra->GoFunction("DISABLECLOSEBUTTON", {}, {});
  EXPECT_FALSE(finestra->close());
  EXPECT_TRUE(finestra->isVisible());
  finestra->ChiudiComunque();
  EXPECT_FALSE(finestra->isVisible());
}

TEST_F(Catalogo, TastiDelleCaselleEScansioneDelCodiceABarre) {
  auto* f = cerca("BTI");
  ASSERT_EQ(f->Modello().Lette(), 1);
  // The search starts from the one BTI row, so the change to 2 proves that F10 ran a new search.
  f->EdCodice()->setEditText("ABB");
  QTest::keyClick(f->EdCodice()->lineEdit(), Qt::Key_F10);
  EXPECT_EQ(f->Modello().Lette(), 2);
  f->EdCodice()->setEditText("BIPOLARE");
  // The key is pressed in the filter box, yet the text searched is the one in the code box: both
  // boxes answer to the search keys.
  QTest::keyClick(f->EdFiltro(), Qt::Key_F11);  // anywhere: no SIGLACODICE holds it
  EXPECT_EQ(f->Modello().Lette(), 0);
  // A scanner types 13 digits: the barcode search runs at once, the text selected whole.
  f->EdCodice()->setEditText(QString());
  // No Return is sent. The thirteenth digit starts the search by itself, and the text left
  // selected lets the next scan overwrite it.
  QTest::keyClicks(f->EdCodice()->lineEdit(), "8012345678901");
  EXPECT_EQ(f->Modello().Lette(), 1);
  EXPECT_EQ(f->Modello().Valore(0, "SIGLACODICE").toString(), "ABB123");
  EXPECT_EQ(f->EdCodice()->lineEdit()->selectedText(), "8012345678901");
}

// Keys typed while the grid has the focus edit the code box: "i" is added to BT in capitals, and
// Backspace takes the last letter away again.
TEST_F(Catalogo, DigitareNellaGrigliaScriveNelCodice) {
  auto* f = cerca("ABB");
  finestra->show();
  f->Griglia()->setFocus();
  f->EdCodice()->setEditText("BT");
  QTest::keyClicks(f->Griglia(), "i");
  EXPECT_EQ(f->EdCodice()->currentText(), "BTI");
  QTest::keyClick(f->Griglia(), Qt::Key_Backspace);
  EXPECT_EQ(f->EdCodice()->currentText(), "BT");
  // The search is for BT anywhere in SIGLACODICE, and of the three articles only BTI0001 contains
  // it.
  QTest::keyClick(f->Griglia(), Qt::Key_Return);  // anywhere search
  EXPECT_EQ(f->Modello().Lette(), 1);
}

TEST_F(Catalogo, IlLayoutSalvatoTornaEIlRipristinoLoCancella) {
  auto* f = cerca("ABB");
  // The index is used below on the second frame as well, since both frames show the same fields in
  // the same order.
  const int ean = colonna(f, "EAN");
  EXPECT_TRUE(f->Griglia()->isColumnHidden(ean));
  // Metel-only columns stay out of a group of other names.
  EXPECT_TRUE(f->Griglia()->isColumnHidden(colonna(f, "NLISTINO")));
  // EAN is hidden by default, so showing it leaves a difference that only the saved file can carry
  // over to another frame.
  f->Griglia()->setColumnHidden(ean, false);
  f->SalvaLayout();
  ASSERT_TRUE(QFile::exists(QDir(griglie.path()).filePath("GrigliaLis_EDIL.ini")));
  // A second frame on the same group has a grid of its own, so what it shows after InitFrame comes
  // from the saved file and not from the first frame's state.
  TFrameRicercaSuListino altro(*dm, finestra->Comandi());
  altro.InitFrame("EDIL", 16);
  EXPECT_FALSE(altro.Griglia()->isColumnHidden(ean));
  EXPECT_TRUE(altro.Griglia()->isColumnHidden(colonna(f, "NLISTINO")));
  // The reset deletes the group's file and also puts the default columns back at once in the open
  // grid, with EAN hidden again.
  altro.RipristinaLayout();
  EXPECT_FALSE(QFile::exists(QDir(griglie.path()).filePath("GrigliaLis_EDIL.ini")));
  EXPECT_TRUE(altro.Griglia()->isColumnHidden(ean));
  // The second-code file follows the CODICE2 column.
  altro.Griglia()->setColumnHidden(colonna(f, "CODICE2"), false);
  altro.SalvaCodice2();
  QFile c2(QDir(griglie.path()).filePath("GrigliaLis2_EDIL.ini"));
  ASSERT_TRUE(c2.open(QIODevice::ReadOnly));
  EXPECT_TRUE(c2.readAll().startsWith("CODICE2=ON\r\nCODICE_WIDTH="));
  c2.close();
  // With CODICE2 hidden the file is removed, not rewritten with another value: its presence is
  // what says the column is on.
  altro.Griglia()->setColumnHidden(colonna(f, "CODICE2"), true);
  altro.SalvaCodice2();
  EXPECT_FALSE(c2.exists());
}

TEST_F(Catalogo, VentimilaArticoliSenzaCodiceDannoAlPiu6750Righe) {
  QList<Articolo> molti;
  // The codes run from 0 to 19999 and are all different, spread over 26 brands from AXX to ZXX, so
  // every article is a row of its own.
  for (int i = 0; i < 20000; ++i)
    molti << Articolo{QString(QChar(u'A' + i % 26)) + "XX", QString::number(i), "ARTICOLO", "", "",
                      "", 1};
  ASSERT_TRUE(dm->CreaTabellaListino("GRANDE"));
  orv::test::InserisciArticoli(dm->Connessione(), "GRANDE", molti);
  auto* f = finestra->Interroga("GRANDE", " ");
  ASSERT_NE(f, nullptr);
  f->EdCodice()->setEditText(QString());
  // Cerca returns how many articles match, while Lette counts the rows read so far; the two differ
  // as soon as the result is larger than one read.
  EXPECT_EQ(f->Cerca(0), 20000);
  // Rows arrive as the grid scrolls.
  EXPECT_EQ(f->Modello().Lette(), orv::ModelloRicercaListino::RighePerLettura);
  EXPECT_TRUE(f->TestoStato().endsWith("Attenzione: estrazione parziale!")) << f->TestoStato().toStdString();
  // Reading everything still stops at the cap, so Lette stays at 6750 or below while the status
  // text keeps giving the full 20000. The text is compared whole, so the warning about a partial
  // extraction must be gone by now.
  f->Modello().LeggiTutto();
  EXPECT_LE(f->Modello().Lette(), 6750);
  EXPECT_EQ(f->TestoStato(),
            QString("Articoli %1 di 20000 rispondenti al criterio di ricerca").arg(f->Modello().Lette()));
}

// The extraction builds the same kind of rows as the basket, so the user's own BTI0001 has to be
// there before and after it.
TEST_F(Catalogo, EstraiXmlNonToccaIlCarrelloDellUtente) {
  auto* f = cerca("BTI");
  clicca(f, 0);
  ASSERT_EQ(righeCarrello(), 1);
  const QString xml = finestra->GoFunction("ESTRAI_XML", QVariantList{"EDIL", "ABB", ""}, {}).toString();
  EXPECT_EQ(xml.count("<RIGA>"), 2);
  // No quantity is passed, and each extracted row comes out with 1.
  EXPECT_TRUE(xml.contains("<QTA>1</QTA>")) << xml.toStdString();
  // This form is given the full code ABB124 and the field to go by, so it yields one row where the
  // ABB search gave two.
  const QString xml2 =
      finestra->GoFunction("ESTRAI_XML2", QVariantList{"EDIL", "", "ABB124", "CODICE"}, {}).toString();
  EXPECT_EQ(xml2.count("<RIGA>"), 1);
  ASSERT_EQ(righeCarrello(), 1);
  // The count alone would not notice a row swapped for an extracted one, so the article itself is
  // checked too.
  EXPECT_EQ(dm->TMemSelezionati.ValoreRiga(0, dm->TMemSelezionati.FindField("SIGLACODICE")),
            QVariant("BTI0001"));
  // A search that fails or finds nothing gives an empty text.
  EXPECT_EQ(finestra->GoFunction("ESTRAI_XML", QVariantList{"EDIL", "ZZZ", ""}, {}), QVariant(""));
  EXPECT_EQ(finestra->GoFunction("ESTRAI_XML", QVariantList{}, "prima"), QVariant(""));
}

TEST_F(Catalogo, LeBandeDelleSchedeSeguonoIlPrefissoESiNascondono) {
  clicca(cerca("ABB"), 0);
  auto& attive = dm->TMemSchedeAttive;
  attive.Close();
  attive.Open();
  // A_B first: when the band of A is made, the columns of A_B are there to be taken.
  for (const char* s : {"A_B", "A"}) {
    attive.Append();
    attive.SetValue(0, QString::fromLatin1(s));
    attive.Post();
  }
  // The page is not told to refresh here or below: it follows the table of active sheets as rows
  // are posted and as the table is closed.
  orv::PaginaSelezionati* p = finestra->Selezionati();
  const orv::Banda* a = p->GetBandByCaption("A");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->visibile);
  EXPECT_TRUE(a->campi.contains("A_SCACC"));
  EXPECT_TRUE(a->campi.contains("A_B_SCACC"));  // by name prefix
  ASSERT_NE(p->GetBandByCaption("A_B"), nullptr);
  // The prefix works one way only: A_B_SCACC starts with A_, but A_SCACC does not start with A_B_.
  EXPECT_FALSE(p->GetBandByCaption("A_B")->campi.contains("A_SCACC"));
  // The band row over the header: each caption over its shown columns, side by side.
  auto titoli = [p] {
    QStringList t;
    // It starts from the lowest int so that the first caption passes wherever it begins; after
    // that each caption must start at or after the end of the one before, so no two overlap.
    int fine = INT_MIN;
    for (const auto& i : p->Intestazioni()) {
      EXPECT_GE(i.da, fine) << i.titolo.toStdString();
      fine = i.a;
      t << i.titolo;
    }
    return t;
  };
  // A column stands once, in the last band that takes it: A's band heads A_B's columns too.
  EXPECT_EQ(titoli(), (QStringList{"", "A"}));
  dm->ChiudiSchedeAttive();
  EXPECT_EQ(titoli(), QStringList{""});
  // Bands of closed sheets are hidden but kept, so GetBandByCaption still finds them. The empty
  // title that remains belongs to the basket's own columns.
  EXPECT_FALSE(p->GetBandByCaption("A")->visibile);
  EXPECT_FALSE(p->GetBandByCaption("A_B")->visibile);
  attive.Open();
  attive.Append();
  attive.SetValue(0, QStringLiteral("A"));
  attive.Post();
  EXPECT_TRUE(p->GetBandByCaption("A")->visibile);
  EXPECT_TRUE(p->GetBandByCaption("A")->campi.contains("A_B_SCACC"));
  // Only A was posted again. Its band takes A_B_SCACC by prefix as before, but the band of A_B
  // must not return with it.
  EXPECT_FALSE(p->GetBandByCaption("A_B")->visibile);
}

// The basket's four columns are edited, the quantity in a spin box that takes any quantity; the
// sheet columns are read only, and the current row keeps their colours.
TEST_F(Catalogo, NelCarrelloSiModificaLaQuantitaConloSpin) {
  // The sheet has to be active before the article is ticked. All the colour check needs is a
  // discount above zero in S1_SCACC, which makes that cell red.
  attivaS1("S1;EDIL;ABB;;;;10;0;0;0;0;10;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|");
  clicca(cerca("ABB"), 0);
  finestra->show();
  auto* pagine = finestra->PaginaPrinc();
  pagine->setCurrentWidget(finestra->Selezionati());
  QTableView* g = finestra->Selezionati()->Griglia();
  // In this grid a column number is the field number in the basket table, so FindField gives the
  // column directly.
  auto indice = [&](const char* campo) {
    return g->model()->index(0, dm->TMemSelezionati.FindField(QLatin1String(campo)));
  };
  EXPECT_TRUE(g->model()->flags(indice("SIGLACODICE")) & Qt::ItemIsEditable);
  EXPECT_FALSE(g->model()->flags(indice("S1_SCACC")) & Qt::ItemIsEditable);
  EXPECT_FALSE(g->model()->flags(indice("PRZPUBBLICO")) & Qt::ItemIsEditable);
  g->setCurrentIndex(indice("QTA"));
  // The current row shows no selection colours: a red cell of it stays red.
  const QRect rossa = g->visualRect(indice("S1_SCACC"));
  ASSERT_TRUE(rossa.isValid());
  // The viewport is grabbed, not the whole grid, because visualRect is in viewport coordinates.
  // The pixels read lie 2 to the right and 3 below a cell's corner, off the grid line and clear of
  // the text.
  const QImage vista = g->viewport()->grab().toImage();
  const QColor visto = vista.pixelColor(rossa.left() + 2, rossa.top() + 3);
  EXPECT_EQ(visto, QColor(Qt::red)) << visto.name().toStdString();
  const QRect semplice = g->visualRect(indice("DESCRIZIONE"));
  ASSERT_TRUE(semplice.isValid() && vista.rect().contains(semplice.topLeft() + QPoint(2, 3)))
      << semplice.x() << " " << semplice.y() << " " << vista.width();
  // DESCRIZIONE has no red rule, so it must show the plain background and not the highlight
  // colour, although its row is the current one.
  EXPECT_EQ(vista.pixelColor(semplice.left() + 2, semplice.top() + 3), g->palette().color(QPalette::Base));
  g->edit(indice("QTA"));
  auto* spin = g->findChild<QDoubleSpinBox*>("EditorQta");
  ASSERT_NE(spin, nullptr);
  // The box opens on the present quantity; without selecting it first, the typed digits would be
  // added to it.
  spin->selectAll();
  QTest::keyClicks(spin, "150,5");
  QTest::keyClick(spin, Qt::Key_Return);
  QApplication::processEvents();  // the view commits the editor's value once back in its loop
  EXPECT_DOUBLE_EQ(dm->TMemSelezionati.ValoreRiga(0, dm->TMemSelezionati.FindField("QTA")).toDouble(),
                   150.5);
  // The second bar stays hidden until the host asks for it.
  auto* bar2 = finestra->Selezionati()->findChild<QWidget*>("PComandi2");
  EXPECT_FALSE(bar2->isVisible());
  // The two arguments are for the first and the second bar, in that order, so this call swaps
  // them.
  finestra->Selezionati()->SetComandiVisibili(false, true);
  EXPECT_TRUE(bar2->isVisible());
  EXPECT_FALSE(finestra->Selezionati()->findChild<QWidget*>("PComandi1")->isVisible());
}

// A tick prices only the new row when the sheet columns are in place: the same basket as a
// recomputation of every row.
TEST_F(Catalogo, UnaSpuntaConLaSchedaAttivaValeQuantoIlRicalcolo) {
  // The rule covers ABB only. Its 1000 takes ten per cent off: ABB123 goes from 10,5 to 9,45,
  // while BTI0001 has no rule and stays at 3.
  attivaS1("S1;EDIL;ABB;;;;1000;0;0;0;0;1000;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|");
  auto* f = cerca("ABB");
  clicca(f, 0);
  clicca(f, 1);
  // A new search replaces the rows of the same page but leaves the basket alone, so the two ABB
  // articles are still in it when BTI0001 is added.
  f = cerca("BTI");
  clicca(f, 0);
  ASSERT_EQ(righeCarrello(), 3);
  const QString spuntato = finestra->GoFunction("GETSELEZIONATI", 0, {}).toString();
  EXPECT_TRUE(spuntato.contains("<NEWBASE>9,45</NEWBASE>")) << spuntato.toStdString();
  EXPECT_TRUE(spuntato.contains("<NEWBASE>3</NEWBASE>")) << spuntato.toStdString();
  // The recalculation prices every row from scratch. The whole text is compared with the one taken
  // before it, so any field that the single-row pricing left different would show.
  finestra->Selezionati()->BRicalcolaClick();
  EXPECT_EQ(finestra->GoFunction("GETSELEZIONATI", 0, {}).toString(), spuntato);
}

TEST_F(Catalogo, LEsportazioneScriveITreFileOkPerUltimo) {
  // The basket is empty here: the export still writes all its files, and the CSV holds just the
  // heading.
  finestra->Selezionati()->BEsportaClick();
  const QDir f(dm->CartellaExport);
  EXPECT_TRUE(QFile::exists(f.filePath("esportati.xml")));
  QFile csv(f.filePath("esportati.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().count("\r\n"), 1);  // the header line only
  QFile ok(f.filePath("esportati_ok.txt"));
  ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
  EXPECT_EQ(ok.readAll(), "OK\r\n");
  // Two files written close together can carry the same time, so equal times are accepted.
  EXPECT_GE(QFileInfo(ok).lastModified(), QFileInfo(csv).lastModified());
}

// The value is a QVariant because its type matters to the rule: 5.0 in SC1 is red, the text "5" is
// not.
struct CasoRosso {
  const char* nome;
  const char* campo;
  QVariant valore;
  double nettoBase, nettissimo, nettissimoScheda;
  bool rosso;
};

class CelleRosse : public ::testing::TestWithParam<CasoRosso> {};

TEST_P(CelleRosse, RegolaDellaColonna) {
  const CasoRosso& c = GetParam();
  const auto valore = [&c](const QString& campo) -> QVariant {
    // The field under test is answered first. In the R_NEWNETTISSIMO case this returns 7.0, the
    // value of the cell; the suffix test below would have given the sheet's 0 instead.
    if (campo == QLatin1String(c.campo)) return c.valore;
    if (campo == "PRZNETTOBASE") return c.nettoBase;
    if (campo == "PRZNETTISSIMO") return c.nettissimo;
    if (campo.endsWith("NEWNETTISSIMO")) return c.nettissimoScheda;
    return {};
  };
  EXPECT_EQ(orv::CellaSelezionatiInRosso(QLatin1String(c.campo), valore), c.rosso);
}

// Discounts and mark-ups are red above zero. A new base of 8 against a list base of 9 is red, 0
// against 0 is not; a new net of 7 is red against 7,5. A marked-up price is compared with the
// sheet's own net: 9 against 7 is red, 7 against 7 is not.
INSTANTIATE_TEST_SUITE_P(
    Casi, CelleRosse,
    ::testing::Values(CasoRosso{"ScontoSopraZero", "SC1", 5.0, 0, 0, 0, true},
                      CasoRosso{"ScontoZero", "SCACC", 0.0, 0, 0, 0, false},
                      CasoRosso{"ExtraScheda", "R_SCE3", 1.0, 0, 0, 0, true},
                      CasoRosso{"RicaricoScheda", "R_RIC2", 2.0, 0, 0, 0, true},
                      CasoRosso{"BaseZeroSuZero", "R_NEWBASE", 0.0, 0, 0, 0, false},
                      CasoRosso{"BaseSottoIlListino", "R_NEWBASE", 8.0, 9, 0, 0, true},
                      CasoRosso{"NettoSotto", "R_NEWNETTISSIMO", 7.0, 0, 7.5, 0, true},
                      CasoRosso{"RicaricatoDiverso", "R_NEWRICARICATO", 9.0, 0, 0, 7, true},
                      CasoRosso{"RicaricatoUguale", "R_NEWRICARICATO", 7.0, 0, 0, 7, false},
                      CasoRosso{"TestoMai", "SC1", QVariant("5"), 0, 0, 0, false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Catalogo, IlTrascinamentoDiUnArticoloPassaPerUnaTabellaSua) {
  auto* f = cerca("ABB");
  // The text for a dragged row has the form of a basket row, with the group added as its origin,
  // but the article must not pass through the user's basket: it is still empty below.
  const QString xml = f->XmlRiga(1);
  EXPECT_TRUE(xml.contains("<SIGLACODICE>ABB124</SIGLACODICE>")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<LISTINO_PROVENIENZA>EDIL</LISTINO_PROVENIENZA>"));
  EXPECT_EQ(righeCarrello(), 0);
}

// The real importer started on the same folder: the window shows its progress and hides the
// panel at its last message.
TEST_F(Catalogo, MostraLAvanzamentoDiMolvradeENascondeAllaFine) {
  QTemporaryDir runtime, home, dati;
  // The variable is changed for this process too, not only for the importer, because the window
  // picks its listening place from it. The old value is kept to be put back once the importer has
  // ended.
  const QByteArray vecchio = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  finestra = std::make_unique<TWMainListini>(*dm, true);  // listening in that runtime folder
  const QString exe = QDir(cartella.cartella()).filePath("Molvrade");
  ASSERT_TRUE(QFile::copy(ORV_BIN_DIR "/Molvrade", exe));
  QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
  QFile listino(QDir(dati.path()).filePath("LISTINO.TXT"));
  ASSERT_TRUE(listino.open(QIODevice::WriteOnly));
  // Fifty records in the importer's own fixed-width layout, each with its own code, are enough to
  // make the bar move.
  for (int i = 0; i < 50; ++i)
    listino.write(orv::ImportaElettroVeneta::Tracciato()
                      .scrivi({{"DESCRIZIONE", "ARTICOLO"}, {"CODICE", QString::number(i)},
                               {"SIGLA", "ABB"}, {"PRZPUBBLICO", "10,000"},
                               {"PRODUTTORE", "PROD"}, {"NPEZZI", "1"}})
                      .value_or(QByteArray()) +
                  "\r\n");
  listino.close();
  // At the end the panel is hidden again, so its final state would not show that progress was ever
  // displayed; the changes of the bar are counted while they happen.
  int visto = 0;
  QObject::connect(finestra->findChild<QProgressBar*>("cxProgressBar1"),
                   &QProgressBar::valueChanged, [&visto](int) { ++visto; });
  QProcess p;
  // The importer gets a home folder of its own and no FIREBIRD variable, so the tester's settings
  // do not affect it; it shares the runtime folder with the window, or its messages would not
  // arrive.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("HOME", home.path());
  env.remove("FIREBIRD");
  p.setProcessEnvironment(env);
  p.start(exe, {"--senza-finestra", listino.fileName(), "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(p.waitForStarted(10000));
  // qWaitFor keeps the events running, so the window receives the messages while the importer
  // works. A blocking wait on the process would hold them back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 300000));
  qputenv("XDG_RUNTIME_DIR", vecchio);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_GT(visto, 0);
  // The last message hides the panel but leaves the label as it was, so the name of the list can
  // still be read here.
  EXPECT_EQ(finestra->findChild<QLabel*>("cxLabel1")->text(),
            "Importazione listino ELETTROVENETA in corso... ");
  EXPECT_FALSE(finestra->findChild<QWidget*>("AdvPanel2")->isVisibleTo(finestra.get()));
}

TEST_F(Catalogo, LeEsportazioniAsciiDelDispatcher) {
  const QString f = QDir(esporta.path()).filePath("abb.txt");
  EXPECT_EQ(finestra->GoFunction("ESPORTASIGLACONSCHEDA_SUSIN", QVariantList{"EDIL", "ABB", "CSV", f, ""}, {}),
            QVariant("OK"));
  QFile letto(f);
  ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
  EXPECT_EQ(letto.readAll().count("\r\n"), 3);  // the heading and ABB's two articles
  // A missing source file is reported in the returned text, which the caller has to compare with
  // OK.
  EXPECT_EQ(finestra->GoFunction("ELABORAFILE", QVariantList{QDir(esporta.path()).filePath("manca.txt"), f}, {}),
            QVariant("ERRORE - SORGENTE NON ESISTENTE"));
}

// Pictures and product sheets of an article, with the image database beside the lists.
class DocumentiArticolo : public ::testing::Test {
 protected:
  // AfterCreate comes after the articles are in, and the image database must be there before any
  // test goes on, since each of them links or reads documents.
  void SetUp() override {
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    orv::test::InserisciArticoli(dm->Connessione(), "EDIL", kArticoli);
    dm->AfterCreate();
    ASSERT_TRUE(dm->ImmaginiArticoli);
    dm->CartellaTemporanea = QDir(temp.path()).filePath("TEMP");
  }
  // Writes a file into the dati folder and returns its full path. It uses EXPECT because gtest's
  // ASSERT macros work only in functions that return void.
  QString file(const QString& nome, const QByteArray& contenuto) {
    const QString p = QDir(dati.path()).filePath(nome);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
    return p;
  }
  // A frame on the group, its one row the article ABB123.
  void cercaArticolo(orv::TFrameRicercaSuListino& f) {
    f.InitFrame("EDIL", 16);
    f.EdCodice()->setEditText("ABB123");
    ASSERT_EQ(f.Cerca(0), 1);
  }
  CartellaListini cartella{QString(), true};
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
  // The commands work on *dm, so they are declared after it: built later and destroyed earlier.
  orv::ComandiListini comandi{*dm};
  QTemporaryDir dati, temp;
};

// IMMAGINI is a sum: 1 for a picture, 2 for a sheet, 3 for both. The grid row and FlagDocumenti
// must agree after each change, without a new search.
TEST_F(DocumentiArticolo, ImmagineEScedaDannoTreTogliendoLImmagineResta2) {
  orv::TFrameRicercaSuListino f(*dm, comandi);
  cercaArticolo(f);
  EXPECT_TRUE(f.Collega(0, 1, file("foto.JPG", "jpeg")));
  EXPECT_EQ(f.Modello().Valore(0, "IMMAGINI").toInt(), 1);
  EXPECT_TRUE(f.Collega(0, 2, file("scheda.pdf", "%PDF-1.4")));
  EXPECT_EQ(f.Modello().Valore(0, "IMMAGINI").toInt(), 3);
  EXPECT_EQ(dm->FlagDocumenti("EDIL", "ABB123"), 3);
  // A second picture replaces the first in its row.
  EXPECT_TRUE(f.Collega(0, 1, file("altra.png", "png")));
  // Three files were linked but two rows remain: the second picture took the place of the first,
  // and the sheet kept its own row.
  EXPECT_EQ(ValoreSql(dm->Connessione_Immagini(),
                      "select count(*) from IMMAGINI where LISCOD='EDIL|ABB123'").toInt(), 2);
  EXPECT_TRUE(f.Rimuovi(0, 1));
  EXPECT_EQ(f.Modello().Valore(0, "IMMAGINI").toInt(), 2);
  EXPECT_EQ(dm->FlagDocumenti("EDIL", "ABB123"), 2);
  // Kind 3 means both, and it is accepted although only the sheet is left to remove.
  EXPECT_TRUE(f.Rimuovi(0, 3));
  EXPECT_EQ(dm->FlagDocumenti("EDIL", "ABB123"), 0);
}

TEST_F(DocumentiArticolo, UnAltroTipoDiFileNonSiCollega) {
  orv::TFrameRicercaSuListino f(*dm, comandi);
  cercaArticolo(f);
  EXPECT_FALSE(f.Collega(0, 1, file("foto.gif", "gif")));
  // A .jpg is accepted as a picture but not as a sheet, so the extension is judged by the kind
  // asked for. Each refusal gives its own notice, two in all.
  EXPECT_FALSE(f.Collega(0, 2, file("scheda.jpg", "jpg")));
  EXPECT_EQ(dm->FlagDocumenti("EDIL", "ABB123"), 0);
  EXPECT_EQ(cartella.avvisi.count("Formato file NON suppportato."), 2);
}

// "Carica files esterni": a file goes to the article its name is, ".jpg" a picture and ".pdf" a
// sheet; on the rows of the search only those rows, on the whole list any article of the group.
struct CasoCartella {
  // The tag chooses the scope, 1 for the rows of the search and 2 for the whole list. The last
  // three numbers are the document flags expected for each article.
  const char* nome;
  int tag;
  int collegati;
  int flagAbb123, flagAbb124, flagBti;
};
// gtest finds this by overload and prints the case's name in its messages; without it a struct is
// shown as raw bytes.
void PrintTo(const CasoCartella& c, std::ostream* os) { *os << c.nome; }
class CaricaFilesEsterni : public DocumentiArticolo,
                           public ::testing::WithParamInterface<CasoCartella> {};

// Names are matched without regard to case, so abb123.JPG goes to ABB123. Of the five files three
// have both an article and an accepted kind.
TEST_P(CaricaFilesEsterni, OgniFileAllArticoloDelSuoNome) {
  const CasoCartella& c = GetParam();
  file("abb123.JPG", "jpeg");
  file("ABB124.pdf", "%PDF-1.4");
  file("BTI0001.jpg", "jpeg");
  file("ZZZ9.jpg", "jpeg");    // no such article
  file("ABB124.txt", "text");  // another kind
  orv::TFrameRicercaSuListino f(*dm, comandi);
  f.InitFrame("EDIL", 16);
  f.EdCodice()->setEditText("ABB");
  ASSERT_EQ(f.Cerca(0), 2);
  // The search shows only ABB123 and ABB124, so tag 1 links 2 files and leaves BTI0001 at 0; tag 2
  // reaches it as well and links 3.
  EXPECT_EQ(f.CaricaFilesEsterni(c.tag, dati.path()), c.collegati);
  EXPECT_EQ(dm->FlagDocumenti("EDIL", "ABB123"), c.flagAbb123);
  EXPECT_EQ(dm->FlagDocumenti("EDIL", "ABB124"), c.flagAbb124);
  EXPECT_EQ(dm->FlagDocumenti("EDIL", "BTI0001"), c.flagBti);
  // The rows shown follow.
  EXPECT_EQ(f.Modello().Valore(0, "IMMAGINI").toInt(), c.flagAbb123);
  EXPECT_EQ(f.Modello().Valore(1, "IMMAGINI").toInt(), c.flagAbb124);
  // The stored name is the full path with its case as on disk, not the article code it was matched
  // to.
  EXPECT_EQ(ValoreSql(dm->Connessione_Immagini(),
                      "select NOMEORIGINALE from IMMAGINI where LISCOD='EDIL|ABB123'").toString(),
            QDir(dati.path()).filePath("abb123.JPG"));
}

INSTANTIATE_TEST_SUITE_P(Documenti, CaricaFilesEsterni,
                         ::testing::Values(CasoCartella{"SoliRecordAVideo", 1, 2, 1, 2, 0},
                                           CasoCartella{"TuttoIlListino", 2, 3, 1, 2, 1}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The two names differ only in case and both lead to ABB123. Neither is preferred: nothing is
// linked and the count is 0. The test needs a file system that tells upper from lower case, or the
// second file would overwrite the first.
TEST_F(DocumentiArticolo, DueFileDelloStessoNomeNonSiCollegano) {
  file("ABB123.jpg", "uno");
  file("abb123.JPG", "due");
  orv::TFrameRicercaSuListino f(*dm, comandi);
  cercaArticolo(f);
  EXPECT_EQ(f.CaricaFilesEsterni(1, dati.path()), 0);
  EXPECT_EQ(dm->FlagDocumenti("EDIL", "ABB123"), 0);
}

// "Nr. decimali" is offered on the price columns only and changes the three prices together.
TEST_F(DocumentiArticolo, IDecimaliDeiPrezziDalMenu) {
  orv::TFrameRicercaSuListino f(*dm, comandi);
  cercaArticolo(f);
  // Finds a menu entry by its text and returns null when there is none, which is how the check on
  // DESCRIZIONE sees that the entry is not offered.
  auto voce = [](QMenu& m, const QString& testo) -> QAction* {
    for (QAction* a : m.actions())
      if (a->text() == testo) return a;
    return nullptr;
  };
  const int prezzo = f.Modello().Colonna("PRZPUBBLICO");
  EXPECT_EQ(voce(*f.Menu(f.Modello().Colonna("DESCRIZIONE")), "Nr. decimali"), nullptr);
  // The entries found below belong to this menu, so it is kept until the trigger has run.
  auto menu = f.Menu(prezzo);
  QAction* decimali = voce(*menu, "Nr. decimali");
  ASSERT_NE(decimali, nullptr);
  QAction* quattro = voce(*decimali->menu(), "4");
  ASSERT_NE(quattro, nullptr);
  quattro->trigger();
  // Counts the digits after the comma in the displayed text: "10,5000" gives 4. A text with no
  // comma would give 0.
  auto decimaliDi = [&f](const char* campo) {
    return f.Modello().index(0, f.Modello().Colonna(campo)).data().toString().section(',', 1).size();
  };
  EXPECT_EQ(f.Modello().index(0, prezzo).data().toString(), "10,5000");
  EXPECT_EQ(decimaliDi("PRZNETTOBASE"), 4);
  EXPECT_EQ(decimaliDi("PRZNETTISSIMO"), 4);
  // SC1 is a discount, not a price, so it keeps its two decimals.
  EXPECT_EQ(decimaliDi("SC1"), 2);
  // The menu is built anew here, so the tick on 4 must come from the grid's present setting and
  // not from the action triggered above.
  EXPECT_TRUE(voce(*voce(*f.Menu(prezzo), "Nr. decimali")->menu(), "4")->isChecked());
}

// A stored document opens from a private folder under its stored base name only.
TEST_F(DocumentiArticolo, IlDocumentoSiApreDaUnaCartellaPrivataColSoloNome) {
  ASSERT_TRUE(dm->InserisciDocumento("EDIL", "ABB124", 2, file("scheda.pdf", "%PDF-1.4")));
  // Linking a file stores its real path, so a name with folders and ".." in it is put in by a
  // direct update. Only x.pdf, the part after the last backslash, may reach the disk.
  orv::test::EseguiSql(dm->Connessione_Immagini(),
                       "update IMMAGINI set NOMEORIGINALE=? where LISCOD='EDIL|ABB124'",
                       {"C:\\\\Utenti\\\\..\\\\..\\\\Windows\\\\x.pdf"});
  const QString p = dm->CopiaDocumento("EDIL", "ABB124", 2);
  ASSERT_FALSE(p.isEmpty());
  EXPECT_EQ(QFileInfo(p).fileName(), "x.pdf");
  EXPECT_EQ(QFileInfo(p).absolutePath(), QDir(dm->CartellaTemporanea).filePath("documenti"));
  // The folder must give no read right to the group or to others, and others must not be able to
  // enter it.
  EXPECT_EQ(QFile::permissions(QFileInfo(p).absolutePath()) &
                (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
            QFileDevice::Permissions{});
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "%PDF-1.4");
  // A kind outside the seven is never written out.
  orv::test::EseguiSql(dm->Connessione_Immagini(),
                       "update IMMAGINI set ESTENSIONE='EXE' where LISCOD='EDIL|ABB124'");
  EXPECT_TRUE(dm->CopiaDocumento("EDIL", "ABB124", 1).isEmpty());
  // An article with no stored document gives an empty path as well, so callers have one result to
  // test for.
  EXPECT_EQ(dm->CopiaDocumento("EDIL", "ABB123", 2), QString());
}

}  // namespace
