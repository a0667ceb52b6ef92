/*
 * Tests helpers for paths, folders, lists, text files, processes and menus against real temporary
 * files, real child processes and a real table. Many cases are tables of input and expected
 * output, while the rest follow one object through a series of calls. The process tests run Unix
 * programs such as /bin/sh, yet the helpers also take Windows-style paths and executable names.
 * The Menu fixture opens a database of its own, fills a small table and removes the connection
 * when each test ends.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "core/ui/MostraMessaggio.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/util/PercorsiProcessi.h"
#include "platform/Interazione.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;

// --- paths ---------------------------------------------------------------------------------

struct CasoPercorso {
  const char* percorso;
  const char* ultimo;
  // Keeps its closing separator, so parent plus last element gives the path back when the path
  // does not itself end in a separator.
  const char* padre;
};

void PrintTo(const CasoPercorso& c, std::ostream* os) { *os << '"' << c.percorso << '"'; }

class Percorsi : public ::testing::TestWithParam<CasoPercorso> {};

TEST_P(Percorsi, UltimoElementoEPadre) {
  EXPECT_EQ(UltimoElementoPercorso(GetParam().percorso), GetParam().ultimo);
  EXPECT_EQ(PercorsoPadre(GetParam().percorso), GetParam().padre);
}

INSTANTIATE_TEST_SUITE_P(
    PercorsiProcessi, Percorsi,
    ::testing::Values(CasoPercorso{R"(C:\Dati\Archivio\OVRK.FDB)", "OVRK.FDB", R"(C:\Dati\Archivio\)"},
                      // A bare name has no parent (it is not its own folder).
                      CasoPercorso{"OVRK.FDB", "", ""}, CasoPercorso{"", "", ""},
                      CasoPercorso{R"(C:\Dati\)", "Dati", R"(C:\)"},
                      CasoPercorso{"/home/ov/file.txt", "file.txt", "/home/ov/"},
                      CasoPercorso{"/home/ov/", "ov", "/home/"},
                      CasoPercorso{R"(C:\a\\b.txt)", "b.txt", R"(C:\a\\)"},
                      // "\" wins over "/" when both are present.
                      CasoPercorso{R"(a/b\c)", "c", R"(a/b\)"},
                      CasoPercorso{"/", "", "/"}));

TEST(PercorsiProcessi, CreaCartellaConIGenitoriMancanti) {
  QTemporaryDir dir;
  const QString nuova = dir.filePath("a/b/c");
  EXPECT_TRUE(CreaCartella(nuova, false));
  EXPECT_TRUE(QFileInfo(nuova).isDir());
  EXPECT_TRUE(CreaCartella(nuova, false));  // already there
  EXPECT_FALSE(CreaCartella("", false));
}

TEST(PercorsiProcessi, CreaCartellaImpossibileAvvisaSoloSeChiesto) {
  QTemporaryDir dir;
  // A plain file stands where the parent folder would have to be, so creation fails whatever
  // rights the test runs with.
  QFile file(dir.filePath("file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString sottoUnFile = dir.filePath("file/cartella");

  InterazioneRegistrata interazione;
  // Declared after the recorder and therefore destroyed before it, so the recorder outlives the
  // time in which it is active.
  const InterazioneTemporanea attiva(interazione);
  EXPECT_FALSE(CreaCartella(sottoUnFile, false));
  EXPECT_TRUE(interazione.messaggi.isEmpty());

  EXPECT_FALSE(CreaCartella(sottoUnFile, true));
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_EQ(interazione.messaggi[0].testo, "Impossibile creare cartella: \r" + sottoUnFile);
  EXPECT_EQ(interazione.messaggi[0].tipo, TMAvviso);
  EXPECT_EQ(interazione.messaggi[0].pulsanti, QStringList{"Ok"});
}

TEST(PercorsiProcessi, PercorsoTemporaneoUnivocoNonRipeteENonCrea) {
  // Test mode moves the standard locations away from the user's real data. It is a global switch,
  // so it is turned off again at the end.
  QStandardPaths::setTestModeEnabled(true);
  const QString dati = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString base = QDir(dati).filePath("OV/Temp/") +
                       QDate::currentDate().toString("yyyyMMdd") + '_';
  const QString primo = PercorsoTemporaneoUnivoco("OV");
  EXPECT_TRUE(primo.startsWith(base)) << primo.toStdString();
  EXPECT_FALSE(QFileInfo::exists(primo));
  // Creating the first folder makes its name taken on disk, and the next call has to avoid it.
  ASSERT_TRUE(QDir().mkpath(primo));
  const QString secondo = PercorsoTemporaneoUnivoco("OV");
  const QString terzo = PercorsoTemporaneoUnivoco("OV");
  EXPECT_NE(secondo, primo);
  // Not created in between: still a different path.
  EXPECT_NE(terzo, secondo);
  EXPECT_FALSE(QFileInfo::exists(secondo));
  QDir(QDir(dati).filePath("OV/Temp")).removeRecursively();
  QStandardPaths::setTestModeEnabled(false);
}

// --- lists and texts ----------------------------------------------------------------------

TEST(PercorsiProcessi, ListeEArray) {
  EXPECT_TRUE(StringListToVarArray({}).isEmpty());
  // Empty and repeated entries must survive in their places, as lists are converted position by
  // position.
  const QVariantList a = StringListToVarArray({"a", "", "a"});
  ASSERT_EQ(a.size(), 3);
  EXPECT_EQ(a.at(1).toString(), "");
  EXPECT_EQ(a.at(2).toString(), "a");
  EXPECT_EQ(VarArrayToStringList(a), QStringList({"a", "", "a"}));
  // Values that are not text go through QVariant's own conversion: true becomes "true" and an
  // invalid value an empty string.
  EXPECT_EQ(VarArrayToStringList({QVariant(12), QVariant(true), QVariant()}),
            QStringList({"12", "true", ""}));
}

struct CasoFiltro {
  const char* testo;
  const char* ammessi;
  const char* atteso;
};

void PrintTo(const CasoFiltro& c, std::ostream* os) { *os << '"' << c.testo << '"'; }

class Filtro : public ::testing::TestWithParam<CasoFiltro> {};

TEST_P(Filtro, TienePoiFiltra) {
  EXPECT_EQ(FiltraCaratteri(QString::fromUtf8(GetParam().testo), GetParam().ammessi),
            QString::fromUtf8(GetParam().atteso));
}

// Has capitals, digits and the underscore only, so small letters, blanks and accented letters are
// dropped, not converted.
constexpr char kNome[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_";

// In the first case a, b, the dashes, the inner blank and x go, which leaves CD_12. An empty
// allowed set lets nothing through.
INSTANTIATE_TEST_SUITE_P(PercorsiProcessi, Filtro,
                         ::testing::Values(CasoFiltro{"  ab-CD_1 2-x  ", kNome, "CD_12"},
                                           CasoFiltro{"MENU_SETTORE: À1", kNome, "MENU_SETTORE1"},
                                           // Inner blanks stay when allowed, outer ones go.
                                           CasoFiltro{"  A B  ", "AB ", "A B"},
                                           CasoFiltro{"", kNome, ""},
                                           CasoFiltro{"abc", "", ""}));

// --- text files ---------------------------------------------------------------------------

QString scrivi(const QTemporaryDir& dir, const QByteArray& contenuto) {
  // The name is fixed, so a second call in the same test replaces the earlier content. The file
  // closes when f goes out of scope, which flushes it before the caller opens the path.
  const QString p = dir.filePath("testo.txt");
  QFile f(p);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(contenuto);
  return p;
}

// In an unnamed namespace, so it does not clash with the type of the same name in the other test
// file. Content is held as bytes because some cases are not valid UTF-8.
struct CasoRiga {
  QByteArray contenuto;
  // Counted from 1; zero and negative numbers give an empty string, as does a number past the last
  // line.
  int n;
  QString atteso;
  const char* nome;
};

void PrintTo(const CasoRiga& c, std::ostream* os) { *os << c.nome << " n=" << c.n; }

class Righe : public ::testing::TestWithParam<CasoRiga> {};

TEST_P(Righe, LaRigaNEsima) {
  QTemporaryDir dir;
  EXPECT_EQ(LeggiRigaFileTesto(scrivi(dir, GetParam().contenuto), GetParam().n), GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(
    PercorsiProcessi, Righe,
    ::testing::Values(CasoRiga{"uno\r\ndue", 1, "uno", "due righe"},
                      CasoRiga{"uno\r\ndue", 2, "due", "due righe"},
                      CasoRiga{"uno\r\ndue", 3, "", "due righe"},
                      CasoRiga{"uno\r\ndue\r\n", 3, "", "due righe chiuse"},
                      CasoRiga{"uno\r\ndue", 0, "", "due righe"},
                      CasoRiga{"uno\r\ndue", -1, "", "due righe"},
                      CasoRiga{"\r\nsecondo", 1, "", "prima vuota"},
                      // Only CR LF ends a line: a lone LF stays, a lone CR goes.
                      CasoRiga{"a\nb\r\nc", 1, "a\nb", "LF solo"},
                      CasoRiga{"a\rb\r\nc", 1, "ab", "CR solo"},
                      CasoRiga{"a\r\r\nc", 2, "c", "CR CR LF"},
                      CasoRiga{"citt\xe0\r\n", 1, QString::fromUtf8("città"), "Windows-1252"},
                      CasoRiga{"citt\xc3\xa0\r\n", 1, QString::fromUtf8("città"), "UTF-8"},
                      CasoRiga{"\xef\xbb\xbfuno\r\n", 1, "uno", "UTF-8 con BOM"},
                      // The file is read in blocks of 64 KiB: lines across them, a CR LF split.
                      CasoRiga{QByteArray(65535, 'x') + "\r\nfine", 1, QString(65535, u'x'), "CR fine blocco"},
                      CasoRiga{QByteArray(65535, 'x') + "\r\nfine", 2, "fine", "CR fine blocco"},
                      CasoRiga{QByteArray(65536, 'x') + "\rb\r\n", 1, QString(65536, u'x') + "b", "CR solo a capo"},
                      CasoRiga{"a\r\n" + QByteArray(70000, 'x') + "\xc3\xa0\r\nz", 2,
                               QString(70000, u'x') + QString::fromUtf8("à"), "UTF-8 su due blocchi"},
                      CasoRiga{"a\r\n" + QByteArray(70000, 'x') + "\xc3\xa0\r\nz", 3, "z", "UTF-8 su due blocchi"},
                      CasoRiga{"", 1, "", "vuoto"}));

TEST(PercorsiProcessi, LeggiRigaDiUnFileMancante) {
  EXPECT_EQ(LeggiRigaFileTesto("/nonexistent/file.txt", 1), "");
}

TEST(PercorsiProcessi, TextStreamPosizioneEFine) {
  QTemporaryDir dir;
  {
    // The braces end this stream's life before scrivi writes the same file again further down.
    TTextStream vuoto(scrivi(dir, ""));
    EXPECT_EQ(vuoto.GetPos(), 0);
    EXPECT_TRUE(vuoto.Eof());
  }
  {
    TTextStream mancante(dir.filePath("manca.txt"));
    EXPECT_EQ(mancante.GetPos(), 0);
    EXPECT_TRUE(mancante.Eof());
    // Filled beforehand to show that ReadLn clears the string even when there is nothing to read.
    QString riga = "x";
    mancante.ReadLn(riga);
    EXPECT_EQ(riga, "");
  }
  TTextStream t(scrivi(dir, "ab\r\ncd"));
  QString riga;
  EXPECT_FALSE(t.Eof());
  t.ReadLn(riga);
  EXPECT_EQ(riga, "ab");
  // The position is a whole percentage, rounded down: 4 * 100 / 6 is 66.67, so 66.
  EXPECT_EQ(t.GetPos(), 66);  // 4 of 6 bytes
  // The last line has no CR LF after it, yet it is returned like the others and brings the
  // position to 100.
  t.ReadLn(riga);
  EXPECT_EQ(riga, "cd");
  EXPECT_EQ(t.GetPos(), 100);
  EXPECT_TRUE(t.Eof());
}

// --- system -------------------------------------------------------------------------------

TEST(PercorsiProcessi, ContaProcessiAttiviContaSeStesso) {
  const QString proprio = QCoreApplication::applicationFilePath();
  const QString nome = QFileInfo(proprio).fileName();
  // The running test program is the one process sure to exist. Other copies may run beside it, so
  // the checks ask for at least 1, not exactly 1.
  EXPECT_GE(ContaProcessiAttivi(nome), 1);
  EXPECT_GE(ContaProcessiAttivi(nome.toUpper()), 1);
  EXPECT_GE(ContaProcessiAttivi(proprio), 1);
  // Callers name the Windows executable.
  EXPECT_GE(ContaProcessiAttivi(nome + ".exe"), 1);
  EXPECT_EQ(ContaProcessiAttivi("NessunProgrammaConQuestoNome.exe"), 0);
  // An empty name matches no process, instead of matching them all.
  EXPECT_EQ(ContaProcessiAttivi(""), 0);
}

TEST(PercorsiProcessi, NomeComputerEWindows64) {
  // Longer host names are cut: one of 20 characters loses its last five, a shorter one is
  // unchanged.
  EXPECT_EQ(GetNomeComputer(), QSysInfo::machineHostName().left(15));
  EXPECT_LE(GetNomeComputer().size(), 15);
  EXPECT_FALSE(IsWindows64());
}

struct CasoProcesso {
  const char* riga;
  int codice;            // expected exit code when `errore` is null
  const char* errore;    // expected message of the raised error
};

void PrintTo(const CasoProcesso& c, std::ostream* os) { *os << c.riga; }

class Processi : public ::testing::TestWithParam<CasoProcesso> {};

TEST_P(Processi, CodiceDiUscitaOErrore) {
  const CasoProcesso& c = GetParam();
  if (!c.errore) {
    EXPECT_EQ(EseguiProcessoEAttendi(c.riga), c.codice);
    return;
  }
  // Written out rather than with EXPECT_THROW, because the message has to be compared too.
  // ADD_FAILURE covers the case where the call returns normally.
  try {
    EseguiProcessoEAttendi(c.riga);
    ADD_FAILURE() << "nessun errore";
  } catch (const ErroreVerifica& e) {
    EXPECT_STREQ(e.what(), c.errore);
  }
}

// Quotes group words, so "exit 3" reaches the shell as one argument, and they may also enclose the
// program path. In the last case the shell kills itself with a signal and leaves no exit code,
// which is reported as an error and not as a number.
INSTANTIATE_TEST_SUITE_P(
    PercorsiProcessi, Processi,
    ::testing::Values(CasoProcesso{"/bin/sh -c \"exit 3\"", 3, nullptr},
                      CasoProcesso{"\"/bin/true\"", 0, nullptr},
                      CasoProcesso{"/nonexistent/Firebird_x64.exe /VERYSILENT", 0,
                                   "Error during CreateProcess"},
                      CasoProcesso{"", 0, "Error during CreateProcess"},
                      CasoProcesso{"/bin/sh -c \"kill -KILL $$\"", 0,
                                   "Error in GetExitCodeProcess"}));

TEST(PercorsiProcessi, VerificaOSolleva) {
  EXPECT_NO_THROW(VerificaOSolleva(true, "mai"));
  EXPECT_THROW(VerificaOSolleva(false, "Errore"), ErroreVerifica);
}

TEST(PercorsiProcessi, AvviaProgrammaNonAttende) {
  QTemporaryDir dir;
  const QString segno = dir.filePath("avviato.txt");
  // The shell writes to a relative path, so the file appears in dir only if the working directory
  // passed here is used.
  EXPECT_TRUE(AvviaProgramma("/bin/sh", {"-c", "echo ok > avviato.txt"}, dir.path()));
  // The call may return before the program has done its work, so the file is polled every 10 ms
  // for up to 5 seconds.
  QElapsedTimer t;
  t.start();
  while (!QFileInfo::exists(segno) && t.elapsed() < 5000) QThread::msleep(10);
  EXPECT_TRUE(QFileInfo::exists(segno));
  EXPECT_FALSE(AvviaProgramma(""));
  EXPECT_FALSE(AvviaProgramma("/nonexistent/LudrafinRK"));
  EXPECT_FALSE(ApriConProgrammaAssociato(""));
}

// --- menus, from a real table -------------------------------------------------------------

class Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // table.
    ASSERT_TRUE(dir_.isValid());
    db_ = test::apriDatabase(test::creaDatabaseVuoto(dir_.path()), "menu_test");
    ASSERT_TRUE(db_.isOpen());
    QSqlQuery q(db_);
    ASSERT_TRUE(q.exec("CREATE TABLE SETTORI_OGGETTI (SETTORE VARCHAR(40), ORDINE INTEGER, "
                       "TIPICO VARCHAR(40), ICONA INTEGER, ICONA2 INTEGER, TAGMENU INTEGER)"));
    // "Presa" appears twice in a row under Elettrico and again as the first entry of Idraulico, to
    // tell a repeat within one sector from the same title in a new one.
    const char* righe[] = {
        "'Elettrico', 1, 'Quadro', 3, 30, 11", "'Elettrico', 2, 'Presa', 3, 31, 11",
        "'Elettrico', 3, 'Presa', 3, 31, 11",  "'Idraulico', 1, 'Presa', 4, 40, 12",
        "'Idraulico', 2, 'Caldaia', 4, 41, 12"};
    for (const char* r : righe)
      ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO SETTORI_OGGETTI VALUES (%1)").arg(r)));
  }
  void TearDown() override {
    db_.close();
    // Qt wants no copy of a connection left when it is removed by name, so the member is emptied
    // first.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase("menu_test");
  }
  QSqlQuery settori() {
    // Sorting by sector keeps the rows of one sector together. The query is returned executed but
    // not yet moved to a row.
    QSqlQuery q(db_);
    q.exec("SELECT SETTORE, TIPICO, ICONA, ICONA2, TAGMENU FROM SETTORI_OGGETTI "
           "ORDER BY SETTORE, ORDINE");
    return q;
  }
  static QStringList titoli(const QMenu* m) {
    QStringList t;
    for (const QAction* a : m->actions()) t << a->text();
    return t;
  }

  // Declared before db_ and so destroyed after it: the folder goes only when the connection object
  // is gone.
  QTemporaryDir dir_;
  QSqlDatabase db_;
};

TEST_F(Menu, UnLivelloSaltaITitoliGiaPresenti) {
  QWidget proprietario;
  QMenu padre("Configuratore tipici");
  padre.addAction("Settore: Elettrico");  // already there: not added again
  QList<QAction*> cliccate;
  QSqlQuery q = settori();
  VociMenuDaDataSet campi;
  campi.prefissoPrimo = "Settore: ";
  campi.campoPrimo = "SETTORE";
  campi.campoIconaPrimo = "ICONA";
  // This names a column, so the tag comes from the row: 12 for Idraulico.
  campi.tag = "TAGMENU";
  // Of the five rows the three for Elettrico match the entry already there, the first for
  // Idraulico adds one and the last repeats it. No second field is set, so the menu stays one
  // level deep.
  CreaVociMenuDaDataSet(q, campi, &padre, &proprietario,
                        [&](QAction* a) { cliccate << a; });
  ASSERT_EQ(titoli(&padre), QStringList({"Settore: Elettrico", "Settore: Idraulico"}));
  QAction* idraulico = padre.actions().at(1);
  // Built from the menu title and the entry title in capitals, without blanks or the colon. The
  // closing number is 0, as no entry was added before this one.
  EXPECT_EQ(idraulico->objectName(), "CONFIGURATORETIPICI_SETTOREIDRAULICO_0");
  EXPECT_EQ(idraulico->data().toInt(), 12);
  EXPECT_EQ(idraulico->property("ImageIndex").toInt(), 4);
  EXPECT_EQ(idraulico->parent(), &proprietario);
  idraulico->trigger();
  padre.actions().at(0)->trigger();  // the pre-existing entry has no handler of ours
  EXPECT_EQ(cliccate, QList<QAction*>{idraulico});
}

TEST_F(Menu, DueLivelliConTagFissoEStessaVoceSottoSettoriDiversi) {
  QMenu padre("Manutenzione");
  QStringList cliccate;
  QSqlQuery q = settori();
  VociMenuDaDataSet campi;
  campi.prefissoPrimo = "Settore: ";
  campi.campoPrimo = "SETTORE";
  campi.campoSecondo = "TIPICO";
  campi.prefissoSecondo = "Tipico ";
  campi.campoIconaPrimo = "ICONA";
  campi.campoIconaSecondo = "ICONA2";
  // A number instead of a column name, so both levels get the same fixed tag.
  campi.tag = "7";
  CreaVociMenuDaDataSet(q, campi, &padre, nullptr,
                        [&](QAction* a) { cliccate << a->objectName(); });
  ASSERT_EQ(titoli(&padre), QStringList({"Settore: Elettrico", "Settore: Idraulico"}));
  QMenu* elettrico = padre.actions().at(0)->menu();
  QMenu* idraulico = padre.actions().at(1)->menu();
  ASSERT_TRUE(elettrico && idraulico);
  // The two Presa rows of this sector become a single entry.
  EXPECT_EQ(titoli(elettrico), QStringList({"Tipico Quadro", "Tipico Presa"}));
  // "Presa" closes Elettrico and opens Idraulico: it belongs under both.
  EXPECT_EQ(titoli(idraulico), QStringList({"Tipico Presa", "Tipico Caldaia"}));
  EXPECT_EQ(padre.actions().at(1)->data().toInt(), 7);
  EXPECT_EQ(padre.actions().at(1)->property("ImageIndex").toInt(), 4);
  QAction* presa = idraulico->actions().at(0);
  // The name includes the first-level entry, which tells this Presa from the one under Elettrico.
  // Its closing 4 agrees with the four entries added before it: Elettrico, Quadro, Presa and
  // Idraulico.
  EXPECT_EQ(presa->objectName(), "MANUTENZIONE_SETTOREIDRAULICO_TIPICOPRESA_4");
  EXPECT_EQ(presa->data().toInt(), 7);
  EXPECT_EQ(presa->property("ImageIndex").toInt(), 40);
  presa->trigger();
  padre.actions().at(0)->trigger();  // a first-level entry with children has no handler
  EXPECT_EQ(cliccate, QStringList{"MANUTENZIONE_SETTOREIDRAULICO_TIPICOPRESA_4"});
}

TEST_F(Menu, SenzaRigheONullaDaFare) {
  QMenu padre("Vuoto");
  QSqlQuery vuota(db_);
  // The condition is never true, which gives a query that has run but has no rows.
  ASSERT_TRUE(vuota.exec("SELECT SETTORE FROM SETTORI_OGGETTI WHERE 1 = 0"));
  VociMenuDaDataSet campi;
  campi.campoPrimo = "SETTORE";
  CreaVociMenuDaDataSet(vuota, campi, &padre, nullptr, {});
  EXPECT_TRUE(padre.actions().isEmpty());
  QSqlQuery q = settori();
  CreaVociMenuDaDataSet(q, campi, nullptr, nullptr, {});  // no parent: nothing, no crash
}

}  // namespace
