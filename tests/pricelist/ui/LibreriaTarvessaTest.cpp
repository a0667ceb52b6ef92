// The real libTarvessa.so loaded by the main program's binding from a program folder holding a
// started price-list database: the catalogue shows, a search runs, a ticked article comes back
// as the basket's XML and becomes a document row. The library's window is reached only as the
// host reaches it: by object name and through Qt's meta-object system.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QMainWindow>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "core/bindings/LibreriaListini.h"
#include "core/datamodule/TDM_RK.h"
#include "core/ui/ComandiMenuIntegrazione.h"
#include "apps/tools/ArticoliDaListino.h"
#include "documents/services/ArticoliListino.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/TarvessaAbi.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::CodiceErroreListini;
using orv::RispostaListini;
using orv::test::Articolo;
using orv::test::CartellaListini;

QString CartellaBin() { return QStringLiteral(ORV_BIN_DIR); }

// The program folder of the whole run: a library is loaded once per process, from one folder,
// so each test writes its own CFGDB.txt there, naming its copy of the database.
QString CartellaProgramma() {
  // Being static, the folder lasts until the process ends, as the library loaded from it needs;
  // the link is made on the first call only, while its outcome is checked on every call.
  static QTemporaryDir cartella;
  static const bool collegata = QFile::link(QDir(CartellaBin()).filePath("libTarvessa.so"),
                                            cartella.filePath("libTarvessa.so"));
  EXPECT_TRUE(collegata);
  return cartella.path();
}

// Only top-level widgets are searched, so a catalogue placed inside a host's widget is not found
// and gives null. The tests use null both for "not created" and for "not a window of its own".
QMainWindow* FinestraListini() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("TWMainListini")) return qobject_cast<QMainWindow*>(w);
  return nullptr;
}

// Two articles carry ABB and one BTI, so a search on ABB must give two rows of the three. The
// tests address an article by its first two fields joined, as in ABB124 or BTI0001.
const QList<Articolo> kArticoli{
    {"ABB", "123", "INTERRUTTORE BIPOLARE 16A", "8012345678901", "", "", 10.5},
    {"ABB", "124", "PRESA SCHUKO", "", "", "", 4.25},
    {"BTI", "0001", "Interruttore unipolare", "", "", "", 3},
};

class TarvessaVera : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      // The data module is used in a block of its own, so that filling the database is over before
      // the host and the library come to it.
      auto dm = cartella.avvia();
      ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
      orv::test::InserisciArticoli(dm->Connessione(), "EDIL", kArticoli);
      // Only ABB gets a row here. The later answer "ABB;BTI" to LISTINO2SIGLE therefore cannot
      // come from this table alone.
      orv::test::EseguiSql(dm->Connessione(),
                           "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE) values (?, ?, ?)",
                           {"EDIL", "ABB", "Edilizia"});
    }
    // QFile::copy refuses to overwrite, and the program folder is shared by all the tests, so the
    // file left by the previous one has to go first.
    QFile::remove(cfgdb());
    ASSERT_TRUE(QFile::copy(QDir(cartella.cartella()).filePath("CFGDB.txt"), cfgdb()));
    orv::IniFile ini(cfgdb());
    // The copied settings are loaded before the changes, so that saving keeps the other keys,
    // above all the one naming this test's database.
    ini.carica();
    ini.impostaValore("Generale", "ImpostazioniGriglie", griglie());
    // SetUp creates no list of this name, so the default cannot stand in for a list that a test
    // asks for itself.
    ini.impostaValore("Generale", "ListinoDefault", "EDIL_NESSUNO");
    ASSERT_TRUE(ini.salva());
    host = std::make_unique<orv::TDM_RK>(nullptr, CartellaProgramma(),
                                         QDir(cartella.cartella()).filePath("utente"));
    host->setInterazione(&interazione);
    // The host and the settings file name the same folder; the position test looks there for the
    // file written by the library and then has the host reopen the window.
    host->Cartella_Griglie = griglie();
  }
  // The library stays loaded from one test to the next, so its window must be destroyed here or
  // the next test would find it. The host is null if SetUp stopped early, or when a test has
  // already shut the library down and reset it.
  void TearDown() override {
    if (host) chiama("DESTROYLISTINI");
  }
  static QString cfgdb() { return QDir(CartellaProgramma()).filePath("CFGDB.txt"); }
  QString griglie() const { return QDir(cartella.cartella()).filePath("griglie"); }
  // The handle kept in the host goes along with each call and is read by the tests afterwards: not
  // zero after a HideShow that worked, still 0 after one that failed.
  QVariant chiama(const QString& quale, const QVariant& par = QVariantList{true}) {
    return host->Lancia_DLL_Listini(QString(), quale, par, host->_Handle_Listini);
  }
  CartellaListini cartella;
  orv::InterazioneRegistrata interazione;
  // Declared last, the host is destroyed first, while the interaction it was given and the
  // database folder still exist.
  std::unique_ptr<orv::TDM_RK> host;
};

TEST_F(TarvessaVera, UnArticoloSpuntatoNelCatalogoDiventaUnaRigaDiDocumento) {
  // No creation call comes before this one: the first HideShow also starts the library and builds
  // the window.
  EXPECT_FALSE(CodiceErroreListini(chiama("HideShow")));
  EXPECT_NE(host->_Handle_Listini, 0u);
  EXPECT_EQ(host->ListaGrossistiLISTINI, QStringList{"EDIL"});
  QMainWindow* w = FinestraListini();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Gestore listini");

  chiama("INTERROGA", QVariantList{"EDIL", "ABB"});
  auto* pagine = w->findChild<QTabWidget*>("PaginaPrinc");
  ASSERT_NE(pagine, nullptr);
  EXPECT_EQ(pagine->tabText(pagine->currentIndex()), "Listino: EDIL");
  QWidget* frame = w->findChild<QWidget*>("FRAME_EDIL");
  ASSERT_NE(frame, nullptr);
  auto* griglia = frame->findChild<QTableView*>("GrigliaListino");
  ASSERT_NE(griglia, nullptr);
  QAbstractItemModel* m = griglia->model();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(frame->findChild<QLabel*>("StatusBarra")->text(),
            "<FONT  size=\"1\" face=\"Arial\">Articoli <B>2</B> di <B>2</B> rispondenti al "
            "criterio di ricerca</FONT>");

  // The user ticks the second article in its selection cell.
  int selezione = -1;
  // The selection column is recognised by its check state rather than by a fixed position. If no
  // column has one, selezione stays at -1 and the assertion after the loop stops the test.
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->index(0, c).data(Qt::CheckStateRole).isValid()) selezione = c;
  ASSERT_GE(selezione, 0);
  const QModelIndex cella = m->index(1, selezione);
  // The row order is pinned down before clicking, so that the tick is known to fall on ABB124.
  ASSERT_EQ(m->index(1, 0).data().toString(), "ABB124");
  // Without scrolling, the cell could lie outside the visible area, and a click at the centre of
  // its rectangle would miss it.
  griglia->scrollTo(cella);
  QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, griglia->visualRect(cella).center());
  EXPECT_EQ(cella.data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(pagine->tabText(pagine->indexOf(w->findChild<QWidget*>("PaginaSelezionati"))),
            "ELEMENTI SELEZIONATI (1)");

  const QVariant xml = RispostaListini(chiama("GETSELEZIONATI"));
  QVariant righe, articoli;
  ASSERT_TRUE(orv::ListiniToVariant(xml, righe, articoli, "EDIL")) << xml.toString().toStdString();
  ASSERT_EQ(righe.toList().size(), 1);
  const QVariantList riga = righe.toList().at(0).toList();
  // The position of the fields within the row is left open; finding either the code or the
  // description of the ticked article is enough.
  EXPECT_TRUE(riga.contains(QVariant("ABB124")) || riga.contains(QVariant("PRESA SCHUKO")))
      << xml.toString().toStdString();
}

// The documents' search through the real library answers what the tools' search answers.
TEST_F(TarvessaVera, LaRicercaDeiDocumentiDaLaStessaRispostaDegliStrumenti) {
  auto dm = cartella.avvia();
  orv::ArticoliTarvessa libreria(*host);
  orv::ArticoliDaListino strumenti(*dm);
  // The four pairs cover a whole code, the beginning shared by both ABB codes, a search with "*"
  // as the field, and a value that matches no article.
  for (const auto& [campo, valore] : {std::pair{"CODICE", "ABB124"}, std::pair{"CODICE", "ABB1"},
                                      std::pair{"*", "BTI0001"}, std::pair{"CODICE", "NONCE"}}) {
    QString daLibreria, daStrumenti;
    const int i = libreria.GetArticoloXMLDaTarvessa(daLibreria, "EDIL", campo, valore, "", "");
    // Both searches return a position, so they must agree on which article was found as well as on
    // whether there was one.
    EXPECT_EQ(i, strumenti.GetArticoloXMLDaTarvessa(daStrumenti, "EDIL", campo, valore, "", ""))
        << campo << " " << valore;
    QVariant r1, a1, r2, a2;
    EXPECT_EQ(orv::ListiniToVariant(daLibreria, r1, a1, "EDIL"),
              orv::ListiniToVariant(daStrumenti, r2, a2, "EDIL"));
    EXPECT_EQ(r1.toList().size(), r2.toList().size()) << valore;
    // A negative result means nothing was found, and there is then no record at i to compare.
    if (i >= 0) {
      EXPECT_EQ(host->LeggiValore(daLibreria, "ARTICOLI", "SIGLACODICE", i, "-"),
                host->LeggiValore(daStrumenti, "ARTICOLI", "SIGLACODICE", i, "-"));
    }
  }
}

TEST_F(TarvessaVera, UnDatabaseCheNonSiApreFallisceLaChiamataELaSuccessivaRiprova) {
  orv::IniFile ini(cfgdb());
  ini.carica();
  // The good path is kept so that the second half can put it back through the same object, leaving
  // the other settings untouched.
  const QString buono = ini.valore("Listini", "Database", "");
  ini.impostaValore("Listini", "Database", "/non/esiste/PEXORAL.FDB");
  ASSERT_TRUE(ini.salva());
  // The failure reaches the host as a code, and the two checks after it require that neither a
  // window nor a handle is left behind. That is what lets the next HideShow start from the
  // beginning and read the corrected path.
  EXPECT_EQ(chiama("HideShow"), QVariant(orv::CodiceListini::Eccezione));
  EXPECT_EQ(FinestraListini(), nullptr);
  EXPECT_EQ(host->_Handle_Listini, 0u);
  ini.impostaValore("Listini", "Database", buono);
  ASSERT_TRUE(ini.salva());
  EXPECT_FALSE(CodiceErroreListini(chiama("HideShow")));
  EXPECT_NE(FinestraListini(), nullptr);
}

TEST_F(TarvessaVera, SenzaGliElementiObbligatoriNienteParte) {
  // The lists are empty, cut short after one element, and with a gap: in the third, the second
  // element is an invalid QVariant. Each must be refused before any window appears.
  for (const QVariantList& parametri :
       {QVariantList{}, QVariantList{"HG8VVF"}, QVariantList{"HG8VVF", {}, "C1"}}) {
    EXPECT_EQ(chiama("CREATELISTINI", parametri), QVariant(orv::CodiceListini::Eccezione));
    EXPECT_EQ(FinestraListini(), nullptr);
  }
}

TEST_F(TarvessaVera, MemorizzaPosizionePoiListiniEsterniLaRiapreLi) {
  ASSERT_FALSE(CodiceErroreListini(chiama("HideShow")));
  QMainWindow* w = FinestraListini();
  ASSERT_NE(w, nullptr);
  w->setGeometry(40, 50, 700, 300);
  bool eseguito = false;
  // Two outcomes are checked separately: invokeMethod tells whether the method was found and
  // called, while eseguito is the method's own answer. It starts as false, so true can only come
  // from the call.
  ASSERT_TRUE(QMetaObject::invokeMethod(w, "EseguiMenu", Q_RETURN_ARG(bool, eseguito),
                                        Q_ARG(QString, "Memorizza posizione")));
  EXPECT_TRUE(eseguito);
  ASSERT_TRUE(QFile::exists(QDir(griglie()).filePath("_POS_LISTINI.txt")));
  // The window is moved and hidden first, so the geometry found after reopening must come from the
  // saved position and not from a window that never moved.
  w->setGeometry(0, 0, 200, 200);
  w->hide();
  orv::ApriListiniEsterni(*host);
  EXPECT_EQ(w->geometry(), QRect(40, 50, 700, 300));
  // Forgetting the position removes the file, which also shows that the menu item undoes what the
  // first one stored.
  ASSERT_TRUE(QMetaObject::invokeMethod(w, "EseguiMenu", Q_RETURN_ARG(bool, eseguito),
                                        Q_ARG(QString, "Annulla memorizzazione della posizione")));
  EXPECT_FALSE(QFile::exists(QDir(griglie()).filePath("_POS_LISTINI.txt")));
}

TEST_F(TarvessaVera, IlDispatcherSiRaggiungeConIlSistemaDeiMetaOggetti) {
  ASSERT_FALSE(CodiceErroreListini(chiama("HideShow")));
  QMainWindow* w = FinestraListini();
  ASSERT_NE(w, nullptr);
  auto comando = [w](const QString& nome, const QVariant& par) {
    // The same variable is the fallback passed in and the place for the answer. A command with no
    // result of its own gives the fallback back, so SETPOSITION is expected to return "prima".
    QVariant r = QStringLiteral("prima");
    QMetaObject::invokeMethod(w, "GoFunction", Q_RETURN_ARG(QVariant, r), Q_ARG(QString, nome),
                              Q_ARG(QVariant, par), Q_ARG(QVariant, r));
    return r;
  };
  // The name is given in lower case on purpose: commands are recognised whatever their case. This
  // answer ends with a semicolon, while the one from LISTINO2SIGLE does not.
  EXPECT_EQ(comando("getelencolistini", {}), QVariant("EDIL;"));
  EXPECT_EQ(comando("Nessuno", {}), QVariant("Procedura/Funzione Nessuno non implementata."));
  EXPECT_EQ(comando("LISTINO2SIGLE", QVariantList{"EDIL"}), QVariant("ABB;BTI"));
  // A list name containing a space matches no list and yields an empty text rather than an error.
  EXPECT_EQ(comando("LISTINO2SIGLE", QVariantList{"ED IL"}), QVariant(""));
  // An incomplete code is enough: BTI0 is only the beginning of BTI0001 and still resolves to BTI.
  EXPECT_EQ(comando("CODICE2SIGLA", QVariantList{"EDIL", "BTI0"}), QVariant("BTI"));
  EXPECT_EQ(comando("DESELEZIONAARTICOLO", QVariantList{"EDIL", "XX"}), QVariant("OK"));
  EXPECT_EQ(comando("SETPOSITION", QVariantList{10, 20}), QVariant("prima"));
  comando("HIDESHOW", QVariantList{0});
  EXPECT_FALSE(w->isVisible());
  comando("HIDESHOW", QVariantList{1});
  EXPECT_TRUE(w->isVisible());
  // The value 2 collapses the navigator and 1 opens it again; the state is read from a property
  // because the test does not know the widget's class.
  comando("SETELENCOVISIBLE", QVariantList{2});
  EXPECT_TRUE(w->findChild<QWidget*>("NavigatoreListini")->property("collapsed").toBool());
  comando("SETELENCOVISIBLE", QVariantList{1});
  EXPECT_FALSE(w->findChild<QWidget*>("NavigatoreListini")->property("collapsed").toBool());
}

// A host that gives a widget of its own as the parent gets the catalogue inside it: a child
// without a frame and without the free window's menu items, never a window of its own.
TEST_F(TarvessaVera, ConUnGenitoreIlCatalogoEUnFiglioSenzaCornice) {
  // The entry points are resolved directly here, without the host's binding, because the test must
  // pass a parent widget to the creation function itself.
  QLibrary libreria(QDir(CartellaProgramma()).filePath("libTarvessa.so"));
  ASSERT_TRUE(libreria.load()) << libreria.errorString().toStdString();
  namespace t = orv::tarvessa;
  const auto crea = reinterpret_cast<t::FnCreateListini>(libreria.resolve(t::CREATELISTINI));
  const auto distruggi = reinterpret_cast<t::FnSoloRisultato>(libreria.resolve(t::DESTROYLISTINI));
  ASSERT_TRUE(crea && distruggi);
  QWidget ospite;
  ospite.resize(900, 600);
  ospite.show();
  // The list is created at its full length with invalid values, and the elements are then filled
  // through the named positions, so that none ends up in another's place.
  QVariantList elementi(t::ElementiCreateListini);
  elementi[t::IndiceAmministrazione] = QStringLiteral("HG8VVF");
  elementi[t::IndiceNavigatoreChiuso] = false;
  elementi[t::IndiceQuantitaMinima] = 1;
  elementi[t::IndiceAltezzaRighe] = 0;
  elementi[t::IndiceDimensioneCarattere] = 0;
  const QVariant parametri(elementi);
  EXPECT_NE(crea(0, &parametri, &ospite), 0u);
  auto* w = ospite.findChild<QMainWindow*>("TWMainListini", Qt::FindDirectChildrenOnly);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isWindow());
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(FinestraListini(), nullptr);
  // It starts as true, so the false expected below must be the method's answer: the call goes
  // through, but the menu item is not available to an embedded catalogue.
  bool eseguito = true;
  ASSERT_TRUE(QMetaObject::invokeMethod(w, "EseguiMenu", Q_RETURN_ARG(bool, eseguito),
                                        Q_ARG(QString, "Memorizza posizione")));
  EXPECT_FALSE(eseguito);
  // The host shows it with its own window, and it searches as the free one does.
  w->show();
  EXPECT_TRUE(w->isVisible());
  QVariant r;
  ASSERT_TRUE(QMetaObject::invokeMethod(w, "GoFunction", Q_RETURN_ARG(QVariant, r), Q_ARG(QString, "LISTINO2SIGLE"),
                                        Q_ARG(QVariant, QVariantList{"EDIL"}), Q_ARG(QVariant, QVariant())));
  EXPECT_EQ(r, QVariant("ABB;BTI"));
  QVariant fine;
  distruggi(&fine);
  // This is checked while the host widget is still alive, so the child must have been removed by
  // the library and not by its parent's destruction.
  EXPECT_EQ(ospite.findChild<QMainWindow*>("TWMainListini"), nullptr);
  host.reset();  // the library is stopped already
}

}  // namespace
