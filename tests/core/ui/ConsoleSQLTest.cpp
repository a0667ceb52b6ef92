/*
 * Drives the SQL administration window through its real widgets against embedded databases created
 * in a temporary folder. Console owns the window together with an Ambiente, whose connector stands
 * in for the window's own connection routine, records what was asked for and builds a database
 * file when it is first wanted. A test connects, then executes statements, then reads the window's
 * public state: history list and index, grid model, buttons. A Risponditore has to exist before a
 * statement that raises a message, because the click does not return until the dialog is answered.
 * The configuration file test installs no connector and so covers the built-in connection path.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "core/ui/TWSQLAdmin.h"
#include "core/ui/MostraMessaggio.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::TWSQLAdmin;

// One real embedded database per section, made on first use and filled by `prepara`.
struct Ambiente {
  // Deleted with its contents along with this object, so no database survives from one test to the
  // next.
  QTemporaryDir dati;
  QStringList sezioniChieste;
  int contatore = 0;

  // The returned function keeps the address of this object, so the Ambiente must stay in place and
  // outlive the window that calls it.
  orv::TDM_RK::Connettore connettore() {
    return [this](QSqlDatabase& conn, const QString&, bool, const QString& nomeFile,
                  const QString& base, const QString& sezione) {
      // Recorded before the file is touched, so a request is logged even if opening fails.
      // Choosing entry 1 gives "DOCEXTOV|DOCEXT.FDB|ARCHIVIO".
      sezioniChieste << sezione + "|" + nomeFile + "|" + base;
      const QString p = QDir(dati.path()).filePath(nomeFile);
      // An existing file is reused as it is, so reconnecting within a test sees the rows left by
      // earlier statements.
      if (!QFile::exists(p)) {
        orv::test::creaDatabaseVuoto(dati.path(), nomeFile);
        QSqlDatabase db = orv::test::apriDatabase(p, "prepara_" + nomeFile);
        QSqlQuery q(db);
        // NOT NULL on PREZZO is what makes the update_fallito case fail.
        q.exec("CREATE TABLE ARTICOLI (CODICE VARCHAR(20), PREZZO NUMERIC(15,2) NOT NULL)");
        q.exec("CREATE TABLE CLIENTI (RAGSOC VARCHAR(50))");
        // The view exists so that the table list test can show that views are left out.
        q.exec("CREATE VIEW V_ARTICOLI AS SELECT CODICE FROM ARTICOLI");
        q.exec("INSERT INTO ARTICOLI VALUES ('A1', 10)");
        q.exec("INSERT INTO ARTICOLI VALUES ('A2', 20)");
        db.close();
        // The handle has to be let go before removeDatabase, because Qt complains about a
        // connection name still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("prepara_" + nomeFile);
      }
      // The object's address plus a growing counter gives a fresh connection name per call;
      // reusing a name would make Qt replace a connection that may still be open.
      conn = orv::test::apriDatabase(
          p, QStringLiteral("console_%1_%2").arg(reinterpret_cast<quintptr>(this)).arg(++contatore));
      return conn.isOpen();
    };
  }
};

struct Console {
  // Declared before the window, so it is destroyed after it: the window's connection and connector
  // depend on the files and the address held here.
  Ambiente ambiente;
  std::unique_ptr<TWSQLAdmin> w;
  Console() {
    w = std::make_unique<TWSQLAdmin>(QString(), QString());
    // With the attribute left on, close() would schedule a deletion on top of the one made by the
    // unique_ptr.
    w->setAttribute(Qt::WA_DeleteOnClose, false);  // the test owns it
    w->setConnettore(ambiente.connettore());
    w->show();
  }
  // Selecting an entry does not connect by itself; the button does. The click is handled before
  // this returns, so the outcome can be checked at once.
  void connetti(int indice) {
    w->CBConnessione->setCurrentIndex(indice);
    QTest::mouseClick(w->BConnessioneADB, Qt::LeftButton);
  }
  // Replaces the whole editor text, then presses the button as a user would, so the enabled state
  // of the button counts too.
  void esegui(const QString& testo) {
    w->MemoSQL->setPlainText(testo);
    QTest::mouseClick(w->BEsegui, Qt::LeftButton);
  }
};

// Presses OK on the next message dialog and keeps its text and kind.
struct Risponditore {
  QString testo;
  // Stays -1 when no dialog was answered.
  int tipo = -1;
  QTimer timer;
  // Polls every 5 ms, since the dialog does not exist yet when this object is made. The timer
  // fires inside the dialog's own event loop while the caller is still blocked in the click.
  Risponditore() {
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      orv::TWMessaggio* m = orv::MessaggioAperto();
      if (!m) return;
      // Stopped before the press so that one instance answers one dialog; text and kind are read
      // first because the press closes it.
      timer.stop();
      testo = m->testo();
      tipo = m->tipo();
      m->premi(0);
    });
    timer.start();
  }
};

TEST(ConsoleSQL, AllaComparsaNullaScelto) {
  Console c;
  EXPECT_EQ(c.w->windowTitle(), "Amministrazione database");
  ASSERT_EQ(c.w->CBConnessione->count(), 6);
  EXPECT_EQ(c.w->CBConnessione->itemText(3), "GOO.FDB");
  // A combo box index of -1 means that no entry is selected.
  EXPECT_EQ(c.w->CBConnessione->currentIndex(), -1);
  EXPECT_TRUE(c.w->MemoSQL->toPlainText().isEmpty());
  EXPECT_EQ(c.w->ContaListaComandi, -1);
  EXPECT_FALSE(c.w->BIndietro->isEnabled());
  EXPECT_FALSE(c.w->BAvanti->isEnabled());
  EXPECT_FALSE(c.w->BEsegui->isEnabled());
  EXPECT_TRUE(c.w->CanClose);
  // Connecting with nothing chosen connects nowhere.
  QTest::mouseClick(c.w->BConnessioneADB, Qt::LeftButton);
  EXPECT_TRUE(c.ambiente.sezioniChieste.isEmpty());
  EXPECT_FALSE(c.w->BEsegui->isEnabled());
}

struct CasoDatabase {
  int indice;
  const char* attesa;  // section|default file|base section
};
// Lets GoogleTest name the failing case by its text instead of dumping the bytes of the struct.
void PrintTo(const CasoDatabase& c, std::ostream* os) { *os << c.attesa; }

class SceltaDatabase : public ::testing::TestWithParam<CasoDatabase> {};

TEST_P(SceltaDatabase, ConnetteLaSezioneGiusta) {
  Console c;
  c.connetti(GetParam().indice);
  // Comparing the whole list also proves that one click asks for exactly one connection.
  ASSERT_EQ(c.ambiente.sezioniChieste, QStringList{GetParam().attesa});
  EXPECT_TRUE(c.w->BEsegui->isEnabled());
  // User tables only, by name: no views, no system tables.
  QStringList tabelle;
  for (int i = 0; i < c.w->cxComboBox1->count(); ++i) tabelle << c.w->cxComboBox1->itemText(i);
  EXPECT_EQ(tabelle, (QStringList{"ARTICOLI", "CLIENTI"}));
  EXPECT_EQ(c.w->cxComboBox1->currentIndex(), 0);
  // Right after connecting the editor is empty and back shows the template.
  EXPECT_TRUE(c.w->MemoSQL->toPlainText().isEmpty());
  EXPECT_EQ(c.w->ListaComandi, QStringList{TWSQLAdmin::StatementColonne()});
  // The index is one past the single stored entry, since the editor shows nothing from the history
  // yet. Going back moves it to entry 0, the template.
  EXPECT_EQ(c.w->ContaListaComandi, 1);
  ASSERT_TRUE(c.w->BIndietro->isEnabled());
  EXPECT_FALSE(c.w->BAvanti->isEnabled());
  QTest::mouseClick(c.w->BIndietro, Qt::LeftButton);
  EXPECT_EQ(c.w->MemoSQL->toPlainText(), TWSQLAdmin::StatementColonne());
  EXPECT_FALSE(c.w->BIndietro->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Databases, SceltaDatabase,
                         ::testing::Values(CasoDatabase{0, "ARCHIVIO|OVRK.FDB|"},
                                           CasoDatabase{1, "DOCEXTOV|DOCEXT.FDB|ARCHIVIO"},
                                           CasoDatabase{2, "DOCUMENTI_IMPORTATI|IMPORTATI.FDB|ARCHIVIO"},
                                           CasoDatabase{3, "GCONTACTS|GCONTACTS.FDB|ARCHIVIO"},
                                           CasoDatabase{4, "LUDRAFIN|LUDRAFIN.FDB|ARCHIVIO"},
                                           CasoDatabase{5, "LISTINI|PEXORAL.FDB|ARCHIVIO"}));

TEST(ConsoleSQL, SelezioneDueVolteUnaSolaVoltaInStoria) {
  Console c;
  c.connetti(0);
  const QString sel = "select CODICE, PREZZO from ARTICOLI order by CODICE";
  c.esegui(sel);
  ASSERT_EQ(c.w->modello()->rowCount(), 2);
  EXPECT_EQ(c.w->modello()->index(1, 0).data().toString(), "A2");
  c.esegui(sel);
  // After two identical runs the list holds the template and one copy of the statement. The index
  // is 1, the statement itself, so back is possible and forward is not.
  EXPECT_EQ(c.w->ListaComandi.count(sel), 1);
  EXPECT_EQ(c.w->ListaComandi.size(), 2);
  EXPECT_EQ(c.w->ContaListaComandi, 1);
  EXPECT_TRUE(c.w->BIndietro->isEnabled());
  EXPECT_FALSE(c.w->BAvanti->isEnabled());
  EXPECT_TRUE(c.w->CanClose);
  // Called directly because no context menu is opened here; it decides whether the export entry
  // shows.
  c.w->preparaMenuGriglia();
  EXPECT_TRUE(c.w->EsportaSuXLS->isVisible());

  // History back and forward.
  QTest::mouseClick(c.w->BIndietro, Qt::LeftButton);
  EXPECT_EQ(c.w->MemoSQL->toPlainText(), TWSQLAdmin::StatementColonne());
  EXPECT_TRUE(c.w->BAvanti->isEnabled());
  QTest::mouseClick(c.w->BAvanti, Qt::LeftButton);
  EXPECT_EQ(c.w->MemoSQL->toPlainText(), sel);
  EXPECT_FALSE(c.w->BAvanti->isEnabled());

  // Another database empties the history.
  c.connetti(1);
  EXPECT_EQ(c.w->ListaComandi, QStringList{TWSQLAdmin::StatementColonne()});
  EXPECT_EQ(c.w->modello()->rowCount(), 0);
}

struct CasoEsecuzione {
  const char* nome;
  const char* testo;
  bool messaggio;       // "Operazione NON riuscita" shown
  bool inStoria;
  int prezzoA1;         // price of A1 afterwards
};
void PrintTo(const CasoEsecuzione& c, std::ostream* os) { *os << c.nome; }

class Esecuzione : public ::testing::TestWithParam<CasoEsecuzione> {};

TEST_P(Esecuzione, EsitoMessaggioEStoria) {
  const CasoEsecuzione& c = GetParam();
  Console con;
  con.connetti(0);
  std::unique_ptr<Risponditore> r;
  // Made only where a message is expected, and before the statement starts, since nothing else
  // would answer the dialog.
  if (c.messaggio) r = std::make_unique<Risponditore>();
  con.esegui(QString::fromUtf8(c.testo));
  if (c.messaggio) {
    EXPECT_EQ(r->testo, "Operazione NON riuscita");
    EXPECT_EQ(r->tipo, orv::TMErrore);
  }
  EXPECT_EQ(orv::MessaggioAperto(), nullptr);
  EXPECT_EQ(con.w->ListaComandi.contains(QString::fromUtf8(c.testo)), c.inStoria);
  EXPECT_TRUE(con.w->CanClose);
  EXPECT_EQ(con.w->modello()->rowCount(), 0);

  // Reads the price through the window's own connection, after the statement, to tell a real
  // update (15) from one that left the row at 10.
  QSqlQuery q(con.w->connessione());
  ASSERT_TRUE(q.exec("select PREZZO from ARTICOLI where CODICE = 'A1'"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), c.prezzoA1);
}

// A failed SELECT differs from a failed update: neither enters the history, but the SELECT raises
// no error dialog.
INSTANTIATE_TEST_SUITE_P(
    Statement, Esecuzione,
    ::testing::Values(
        CasoEsecuzione{"update_riuscito", "update ARTICOLI set PREZZO = 15 where CODICE = 'A1'",
                       false, true, 15},
        CasoEsecuzione{"update_fallito", "update ARTICOLI set PREZZO = null where CODICE = 'A1'",
                       true, false, 10},
        CasoEsecuzione{"tabella_inesistente", "update NESSUNA set X = 1", true, false, 10},
        // Blanks before SELECT: executed, not opened, so the grid stays empty.
        CasoEsecuzione{"spazi_prima_di_select", "  select CODICE from ARTICOLI", false, true, 10},
        CasoEsecuzione{"selezione_fallita", "select NIENTE from ARTICOLI", false, false, 10}));

// Connects and runs a query first, so that the empty lists and grid checked at the end prove old
// state was cleared, not merely never filled. Here even the template is absent from the history.
TEST(ConsoleSQL, DatabaseIrraggiungibileLasciaEseguiDisabilitato) {
  Console c;
  c.connetti(0);
  c.esegui("select CODICE from ARTICOLI");
  ASSERT_TRUE(c.w->BEsegui->isEnabled());
  c.w->setConnettore([](QSqlDatabase&, const QString&, bool, const QString&, const QString&,
                        const QString&) -> bool { throw std::runtime_error("rete"); });
  c.connetti(4);
  EXPECT_FALSE(c.w->BEsegui->isEnabled());
  EXPECT_FALSE(c.w->connessione().isOpen());
  EXPECT_TRUE(c.w->ListaComandi.isEmpty());
  EXPECT_EQ(c.w->cxComboBox1->count(), 0);
  EXPECT_EQ(c.w->modello()->rowCount(), 0);
}

TEST(ConsoleSQL, ConnessioneDalFileDiConfigurazione) {
  // The console's own connection routine on a fresh single-desk install.
  QTemporaryDir programma;
  const QString cfg = QDir(programma.path()).filePath("CFGDB.txt");
  QFile f(cfg);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Generale]\nProtocol=Local\n");
  f.close();
  auto* w = new TWSQLAdmin(cfg, programma.path());  // frees itself when closed
  // Turns null when the window is destroyed, which is how the self-deletion is observed.
  QPointer<TWSQLAdmin> guardia(w);
  w->show();
  w->CBConnessione->setCurrentIndex(0);
  QTest::mouseClick(w->BConnessioneADB, Qt::LeftButton);
  ASSERT_TRUE(w->BEsegui->isEnabled());
  // The database must appear under the program folder, and not in whatever directory the tests
  // were started from.
  EXPECT_TRUE(QFile::exists(QDir(programma.path()).filePath("Archivio/OVRK.FDB")));
  EXPECT_FALSE(QFile::exists(QDir::current().filePath("OVRK.FDB")));
  w->MemoSQL->setPlainText("select 1 from rdb$database");
  QTest::mouseClick(w->BEsegui, Qt::LeftButton);
  EXPECT_EQ(w->modello()->rowCount(), 1);
  EXPECT_TRUE(w->close());
  // Closing only posts the deletion; with no event loop running, the deferred delete has to be
  // sent explicitly.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guardia.isNull());
}

// Sets CanClose by hand to imitate a running statement. A refused close leaves the window visible
// and connected, while an accepted one also closes the connection.
TEST(ConsoleSQL, NonSiChiudeMentreUnoStatementGira) {
  Console c;
  c.connetti(0);
  c.w->CanClose = false;
  EXPECT_FALSE(c.w->close());
  EXPECT_TRUE(c.w->isVisible());
  EXPECT_TRUE(c.w->connessione().isOpen());
  c.w->CanClose = true;
  EXPECT_TRUE(c.w->close());
  EXPECT_FALSE(c.w->connessione().isOpen());
}

}  // namespace
