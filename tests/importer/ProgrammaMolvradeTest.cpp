// The real Molvrade, copied into a program folder beside a copy of a started price-list database
// and started as the library starts it (offscreen, its own runtime and home folders); the test
// listens as the library's window and collects what the importer tells it.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <signal.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "importer/ImportaAngaisa.h"
#include "importer/ImportaCambielli.h"
#include "importer/ImportaElettroVeneta.h"
#include "importer/ImportaGrossistiTesto.h"
#include "importer/ImportaMarchiol.h"
#include "importer/UDMMolvrade.h"
#include "platform/Excel.h"
#include "platform/CanaleProgramma.h"
#include "tests/support/TestSupport.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::ValoreSql;

// Composes the line with the importer's own layout, so the tests follow it if a field moves. If
// the layout refuses a value the line comes back empty, and the counts expected by the caller no
// longer match.
QByteArray riga(const QString& sigla, const QString& codice) {
  return orv::ImportaElettroVeneta::Tracciato()
      .scrivi({{"DESCRIZIONE", "ARTICOLO " + codice}, {"CODICE", codice}, {"SIGLA", sigla},
               {"PRZPUBBLICO", "10,000"}, {"PRODUTTORE", "PROD"}, {"NPEZZI", "1"}})
      .value_or(QByteArray());
}

// A block with an odd size, or without the two closing zero bytes, gives a marker text that equals
// no expected message, so the comparison fails and shows it. The length passed on leaves out the
// NUL: 6 bytes are 3 units, of which 2 are text.
QString testoCopyData(const QByteArray& dati) {
  // UTF-16LE up to its NUL, which must be there.
  if (dati.size() < 2 || dati.size() % 2 || dati.right(2) != QByteArray(2, '\0')) return "<blocco errato>";
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(dati.constData()), dati.size() / 2 - 1);
}

// SetUp prepares the program folder and starts listening, file() writes a list, avvia() starts the
// program, finito() waits for it while messages keep arriving, and json() and righe() then look at
// what it said and what it stored. Program, runtime, home and data have separate temporary
// folders, so a test leaves nothing for the next one.
class ProgrammaMolvrade : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = QDir(cartella.cartella()).filePath("Molvrade");
    ASSERT_TRUE(QFile::copy(ORV_BIN_DIR "/Molvrade", exe));
    // The program is started from this copy, so its owner must be allowed to execute it; adding
    // the flag keeps the other permissions as they were.
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    // The library's window, in the importer's runtime folder.
    vecchioRuntime = qgetenv("XDG_RUNTIME_DIR");
    // This comes before ascolta, and avvia passes the same folder to the program, so that the
    // listener and the importer meet in one place. It changes the environment of the test program
    // itself, which is why TearDown puts the old value back.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    ASSERT_TRUE(canale.ascolta("TWMainListini"));
    // Each message becomes one string, its type, a colon and its content, so that a test can
    // compare it whole. Type 74 carries UTF-16 text; the others are taken as Latin-1.
    QObject::connect(&canale, &orv::CanaleProgramma::messaggioRicevuto,
                     [this](quint32 tipo, const QByteArray& dati) {
                       messaggi << (tipo == 74 ? "74:" + testoCopyData(dati)
                                               : QString::number(tipo) + ":" + QString::fromLatin1(dati));
                     });
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", vecchioRuntime); }

  // Each line ends with CR and LF, the last one included. A second call with the same name in one
  // test overwrites the first file, so a test that needs two lists must give two names.
  QString file(const QList<QByteArray>& righe, const QString& nome = "LISTINO.TXT") {
    const QString p = QDir(dati.path()).filePath(nome);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& r : righe) f.write(r + "\r\n");
    return p;
  }

  // The program inherits the environment except for what is changed here. Without XDG_DATA_HOME
  // and XDG_CONFIG_HOME its data and settings fall under the temporary HOME, where the log test
  // looks for them. A program that does not start is reported here but still returned; finito()
  // then succeeds at once, because it is not running.
  std::unique_ptr<QProcess> avvia(const QStringList& argomenti) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("HOME", home.path());
    env.remove("XDG_DATA_HOME");
    env.remove("XDG_CONFIG_HOME");
    env.remove("FIREBIRD");
    p->setProcessEnvironment(env);
    p->start(exe, argomenti);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
  }
  // Waits for the end while the test's own listener answers.
  bool finito(QProcess& p, int ms) {
    return QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, ms);
  }
  // Reading standard error empties it, so the pieces are gathered in visto, and the text may
  // arrive split between two readings. The wait also ends when the program does, instead of using
  // up the whole time; the last check tells which of the two happened.
  bool attendiErrori(QProcess& p, const QByteArray& testo, QByteArray& visto, int ms) {
    return QTest::qWaitFor(
               [&] {
                 visto += p.readAllStandardError();
                 return visto.contains(testo) || p.state() == QProcess::NotRunning;
               },
               ms) &&
           visto.contains(testo);
  }
  // Does nothing if the program has already ended. Otherwise it kills it and waits, so that the
  // QProcess is not destroyed while its program still runs.
  static void ferma(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.kill();
    p.waitForFinished(5000);
  }
  // Reading takes the output away, so a second call on the same process gives an empty object:
  // keep the result when more than one field is needed. Output that is not JSON gives an empty
  // object too.
  QJsonObject json(QProcess& p) { return QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object(); }
  // The text is appended after "from", so it may carry a where clause as well as a table name.
  // Each call opens its own connection and closes it, so the count sees what the program has
  // committed.
  int righe(const QString& tabella) {
    orv::TDMMolvrade dm(cartella.cartella());
    EXPECT_TRUE(dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false));
    const int n = ValoreSql(dm.Connessione(), "select count(*) from " + tabella).toInt();
    dm.Connessione().close();
    return n;
  }

  orv::test::CartellaListini cartella;
  QTemporaryDir runtime, home, dati;
  QString exe;
  QByteArray vecchioRuntime;
  orv::CanaleProgramma canale;
  QStringList messaggi;
};

TEST_F(ProgrammaMolvrade, SenzaFinestraImportaEAvvisaLaLibreria) {
  // Two producers, so two tables: the ABB rows go to ELETTROVENETA_A and the BTI one to
  // ELETTROVENETA_B, by the initial of the SIGLA, while the catalogue gets one row for each SIGLA.
  const QString f = file({riga("ABB", "X1"), riga("BTI", "Y2"), riga("ABB", "X3")});
  auto p = avvia({"--senza-finestra", f, "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(finito(*p, 300000));
  const QByteArray errori = p->readAllStandardError();
  EXPECT_EQ(p->exitCode(), 0) << errori.toStdString();
  const QJsonObject o = json(*p);
  EXPECT_EQ(o["esito"].toString(), "ok") << errori.toStdString();
  EXPECT_EQ(o["formato"].toString(), "ELETTROVENETA");
  EXPECT_EQ(o["gruppo"].toString(), "ELETTROVENETA");
  EXPECT_EQ(o["righe_lette"].toInt(), 3);
  EXPECT_EQ(o["righe_scritte"].toInt(), 3);
  EXPECT_EQ(o["righe_scartate"].toInt(), 0);
  EXPECT_EQ(o["righe_saltate"].toInt(), 0);
  EXPECT_TRUE(o.contains("secondi"));
  EXPECT_EQ(righe("ELETTROVENETA_A"), 2);
  EXPECT_EQ(righe("ELETTROVENETA_B"), 1);
  EXPECT_EQ(righe("ELENCOLIS where GRUPPO = 'ELETTROVENETA' and TIPO = 'FILE' and FILETIPO = 'MOLVRADE.EXE'"), 2);
  // A minimum and not an exact count, since how often progress is told may vary. It must be an
  // ASSERT because the lines below index the list.
  ASSERT_GE(messaggi.size(), 3) << messaggi.join(" / ").toStdString();
  EXPECT_EQ(messaggi[0], "5268:1");
  EXPECT_EQ(messaggi[1], "74:ELETTROVENETA+1+3+1 di 3");
  // The closing message has the same shape as progress, with -1 in place of every number.
  EXPECT_EQ(messaggi.last(), "74:ELETTROVENETA+-1+-1+-1 di -1");
}

TEST_F(ProgrammaMolvrade, ConDoLogLeRigheRifiutateNelLog) {
  {
    orv::TDMMolvrade dm(cartella.cartella());
    ASSERT_TRUE(dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false));
    // The tables are made beforehand so that the constraint can be added to one of them; the
    // import then has to work with the tables it finds.
    ASSERT_TRUE(dm.CreaTabellaListino("ELETTROVENETA"));
    orv::test::EseguiSql(dm.Connessione(),
                         "alter table ELETTROVENETA_B add constraint CK_PROVA check (CODICE <> 'NO')");
    dm.Connessione().close();
  }
  const QString f = file({riga("ABB", "X1"), riga("BTI", "NO"), riga("BTI", "Y2")});
  auto p = avvia({"--senza-finestra", f, "do_log", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(finito(*p, 300000));
  EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  const QJsonObject o = json(*p);
  EXPECT_EQ(o["righe_scritte"].toInt(), 2);
  EXPECT_EQ(o["righe_scartate"].toInt(), 1);
  // This is the default data folder under the HOME set by avvia.
  QFile log(QDir(home.path()).filePath(".local/share/IMPORTALIS/Log.txt"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
  const QString testo = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(testo.startsWith("ATimes = 1500,    AOffset =0 - riga 2: ")) << testo.toStdString();
}

TEST_F(ProgrammaMolvrade, FinestraInAnteprimaUnaSolaCopiaNonIdentificatoEsce) {
  const QString f = file({riga("ABB", "X1")});
  auto prima = avvia({f, "NON_III", "", "", "", "NO_GAUGE"});
  QByteArray errori;
  ASSERT_TRUE(attendiErrori(*prima, "Molvrade in attesa", errori, 120000)) << errori.toStdString();
  // The message says the window is ready; half a second more shows that it stays open by itself
  // and does not start importing.
  QTest::qWait(500);
  EXPECT_EQ(prima->state(), QProcess::Running);  // waiting in the preview

  // The second copy finds the first because both have the same runtime folder. It ends with 0, so
  // only its message tells that it did nothing.
  auto seconda = avvia({f, "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(finito(*seconda, 30000));
  EXPECT_EQ(seconda->exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(seconda->readAllStandardError()).contains("E' già in corso una importazione."));
  EXPECT_EQ(prima->state(), QProcess::Running);
  // The first copy must be gone before the unknown file is tried, or the third start would end
  // because of it and not because of the file.
  ferma(*prima);
  // Neither the preview nor the refused second copy may tell the library anything.
  EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(" / ").toStdString();

  // A line that matches no known format: the program leaves with 0 and without a word.
  const QString ignoto = file({"qualcosa"}, "IGNOTO.DAT");
  QElapsedTimer t;
  t.start();
  auto terza = avvia({ignoto, "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(finito(*terza, 30000));
  EXPECT_EQ(terza->exitCode(), 0);
  EXPECT_LT(t.elapsed(), 2000 + 3000);  // the start-up of a loaded machine, then at once
  EXPECT_EQ(QString::fromUtf8(terza->readAllStandardError()), "");
}

// Started with its window when the price-list database is not there: it says so and which file.
TEST_F(ProgrammaMolvrade, SenzaArchivioListiniLoDice) {
  const QString archivio = orv::TDMMolvrade(cartella.cartella()).ArchivioListini();
  ASSERT_TRUE(QFile::exists(archivio)) << archivio.toStdString();
  // The database is renamed rather than deleted, and the path is free again: the last check would
  // find a new database if the program had created one there.
  ASSERT_TRUE(QFile::rename(archivio, archivio + ".altrove"));
  auto p = avvia({file({riga("ABB", "X1")}), "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(finito(*p, 60000));
  EXPECT_EQ(p->exitCode(), 1);
  const QString errori = QString::fromUtf8(p->readAllStandardError());
  EXPECT_TRUE(errori.contains("Archivio listini non trovato: " + archivio)) << errori.toStdString();
  EXPECT_FALSE(QFile::exists(archivio)) << "nothing made in its place";
}

// An empty esito marks a successful --identifica, whose JSON has no outcome to compare; contiene
// is then the expected format and group instead of a piece of the message.
struct CasoSenzaFinestra {
  const char* nome;
  QStringList prima;  // arguments before the file ("<f>" the file, "<t>" the truncated file)
  int uscita;
  const char* esito;     // the JSON's esito (or "" for --identifica)
  const char* contiene;  // in messaggio, or the formato of --identifica
};
void PrintTo(const CasoSenzaFinestra& c, std::ostream* os) { *os << c.nome; }

// ProgrammaMolvrade is already a test fixture, so the parameter comes from WithParamInterface:
// TestWithParam would bring in a second Test base.
class EntrateSenzaFinestra : public ProgrammaMolvrade,
                             public ::testing::WithParamInterface<CasoSenzaFinestra> {};

TEST_P(EntrateSenzaFinestra, UscitaEdEsito) {
  const CasoSenzaFinestra& c = GetParam();
  const QString f = file({riga("ABB", "X1"), riga("BTI", "Y2")});
  QFile troncato(QDir(dati.path()).filePath("CORTO.TXT"));
  ASSERT_TRUE(troncato.open(QIODevice::WriteOnly));
  troncato.write(riga("ABB", "X1") + "\r\n" + riga("BTI", "Y2").left(100));
  troncato.close();
  QStringList argomenti;
  // The paths exist only once the fixture is set up, so the table of cases carries placeholders
  // that are replaced here.
  for (const QString& a : c.prima)
    argomenti << (a == "<f>" ? f : a == "<t>" ? troncato.fileName() : a);
  auto p = avvia(argomenti);
  ASSERT_TRUE(finito(*p, 300000));
  EXPECT_EQ(p->exitCode(), c.uscita) << p->readAllStandardError().toStdString();
  const QJsonObject o = json(*p);
  if (QByteArray(c.esito).isEmpty()) {
    EXPECT_EQ(o["formato"].toString(), c.contiene);
    EXPECT_EQ(o["gruppo"].toString(), c.contiene);
    EXPECT_EQ(o["sigla"].toString(), "ELV");
    // The date expected is the day of the run, since the ElettroVeneta lines written here carry
    // none.
    EXPECT_EQ(o["decorrenza"].toString(), QDate::currentDate().toString("dd/MM/yyyy"));
  } else {
    EXPECT_EQ(o["esito"].toString(), c.esito);
    EXPECT_TRUE(o["messaggio"].toString().contains(QString::fromUtf8(c.contiene)))
        << o["messaggio"].toString().toStdString();
  }
  // Nothing of a refused import reached the database.
  if (c.uscita != 0) {
    EXPECT_EQ(righe("ELENCOLIS where GRUPPO = 'ELETTROVENETA'"), 0);
  }
}

// Exit code 2 is for a command line that cannot be used, with no path or with an unknown option.
// Code 1 is for a well-formed request that is refused: a file that does not exist, a date such as
// 31/02/2024, a reserved or invalid group name, a truncated line.
INSTANTIATE_TEST_SUITE_P(
    Casi, EntrateSenzaFinestra,
    ::testing::Values(
        CasoSenzaFinestra{"Identifica", {"--identifica", "<f>"}, 0, "", "ELETTROVENETA"},
        CasoSenzaFinestra{"IdentificaIgnoto", {"--identifica", "/non/esiste.txt"}, 1, "errore", "non esiste"},
        CasoSenzaFinestra{"IdentificaSenzaPercorso", {"--identifica"}, 2, "errore", "Indicare"},
        CasoSenzaFinestra{"SenzaPercorso", {"--senza-finestra", "--gruppo", "X"}, 2, "errore", "Indicare"},
        CasoSenzaFinestra{"OpzioneIgnota", {"--senza-finestra", "--colore", "X", "<f>"}, 2, "errore",
                          "Opzione sconosciuta"},
        CasoSenzaFinestra{"DecorrenzaNonData", {"--senza-finestra", "--decorrenza", "31/02/2024", "<f>"}, 1,
                          "errore", "non è una data valida"},
        CasoSenzaFinestra{"GruppoMetel", {"--senza-finestra", "--gruppo", "listini_metel", "<f>"}, 1,
                          "errore", "riservato ai listini Metel"},
        CasoSenzaFinestra{"GruppoNonValido", {"--senza-finestra", "--gruppo", "X; DROP", "<f>"}, 1,
                          "errore", "Nome del listino non valido"},
        CasoSenzaFinestra{"FileTroncato", {"--senza-finestra", "<t>"}, 1, "errore",
                          "Riga 2 del file CORTO.TXT: riga troncata a 100 caratteri"}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- every wholesaler's text format, identified and imported headless -------------------------

QByteArray scritta(const orv::TracciatoFisso& t, const QHash<QString, QString>& v) {
  // The layout's own explanation goes into the failure message. An empty line is returned
  // afterwards, so the caller goes on and the test is already marked as failed.
  QString errore;
  const auto r = t.scrivi(v, &errore);
  EXPECT_TRUE(r.has_value()) << errore.toStdString();
  return r.value_or(QByteArray());
}

// Text put by hand where the layout writer does not reach (identification marks, a code after
// a blank).
QByteArray con(QByteArray r, int posizione, const QByteArray& testo) {
  // posizione counts from 1, as record layouts do. The line is filled with blanks until the last
  // character fits: "F1" at 5 needs 5 + 2 - 1 = 6 bytes.
  if (r.size() < posizione + testo.size() - 1) r = r.leftJustified(posizione + testo.size() - 1, ' ');
  // As many bytes are taken out as are put in, so the fields that follow keep their columns.
  r.replace(posizione - 1, testo.size(), testo);
  return r;
}

// righe is a function and not a ready list, so the lines are composed while the test runs and a
// field refused by scritta is reported against that test. sigle lists each producer once, however
// many rows it has.
struct CasoFormato {
  const char* nome;
  const char* file;
  std::function<QList<QByteArray>()> righe;
  const char* formato;
  const char* gruppo;
  int scritte;
  QStringList sigle;  // the catalogue rows of the group
};
void PrintTo(const CasoFormato& c, std::ostream* os) { *os << c.nome; }

class FormatiSenzaFinestra : public ProgrammaMolvrade, public ::testing::WithParamInterface<CasoFormato> {};

// Runs the same path for each wholesaler: write the file, plain or zipped, let the program
// recognise it without being told the format, then compare the JSON with the database. A new
// format needs only a function for its lines and a row in the table below.
TEST_P(FormatiSenzaFinestra, IdentificatoEImportato) {
  const CasoFormato& c = GetParam();
  QString f;
  if (QByteArray(c.file).endsWith(".ZIP")) {
    f = QDir(dati.path()).filePath(c.file);
    QuaZip z(f);
    ASSERT_TRUE(z.open(QuaZip::mdCreate));
    QuaZipFile voce(&z);
    // The entry has a plain name of its own, so the archive's name is the only one that speaks of
    // the wholesaler.
    ASSERT_TRUE(voce.open(QIODevice::WriteOnly, QuaZipNewInfo("LISTINO.TXT")));
    voce.write(c.righe().join("\r\n") + "\r\n");
    // The entry is closed before the archive, which can write its directory only when no entry is
    // open.
    voce.close();
    z.close();
  } else {
    f = file(c.righe(), c.file);
  }
  auto p = avvia({"--senza-finestra", f, "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(finito(*p, 300000));
  const QByteArray errori = p->readAllStandardError();
  EXPECT_EQ(p->exitCode(), 0) << errori.toStdString();
  const QJsonObject o = json(*p);
  ASSERT_EQ(o["esito"].toString(), "ok") << o["messaggio"].toString().toStdString() << errori.toStdString();
  EXPECT_EQ(o["formato"].toString(), c.formato);
  EXPECT_EQ(o["gruppo"].toString(), c.gruppo);
  EXPECT_EQ(o["righe_scritte"].toInt(), c.scritte);
  EXPECT_EQ(o["righe_scartate"].toInt(), 0);
  const QString gruppo = QString::fromLatin1(c.gruppo);
  // The total is checked before the single rows, so a catalogue row too many is noticed as well.
  // For Fabbi, three articles of GEW and VIM make two rows.
  EXPECT_EQ(righe("ELENCOLIS where GRUPPO = '" + gruppo + "'"), c.sigle.size());
  for (const QString& s : c.sigle)
    EXPECT_EQ(righe("ELENCOLIS where GRUPPO = '" + gruppo + "' and SIGLA = '" + s +
                    "' and TIPO = 'FILE' and FILETIPO = 'MOLVRADE.EXE' and ICO is not null"),
              1)
        << s.toStdString();
}

// Here the catalogue's SIGLA comes from PRODUTTORE, so two producers must give two rows, ABC and
// DEF.
QList<QByteArray> righeCambielli() {
  const auto& t = orv::ImportaCambielli::Tracciato();
  return {scritta(t, {{"CODICE", "X1"}, {"PRODUTTORE", "ABC"}, {"PRZPUBBLICO", "10"}}),
          scritta(t, {{"CODICE", "X2"}, {"PRODUTTORE", "DEF"}, {"PRZPUBBLICO", "12"}})};
}
// The first line is the header, type T, with the producer and the date; the type R lines are the
// articles. Three lines therefore give two written.
QList<QByteArray> righeAn6() {
  const auto& t = orv::ImportaAngaisa::Tracciato();
  auto r = [&](const char* codice) {
    return scritta(t, {{"TIPO", "R"}, {"SIGLA", "IDN"}, {"PRODUTTORE", "IDRAULICA NORD"}, {"CODICE", codice},
                       {"PREZZO", "10000"}, {"QUANTITA", "100"}});
  };
  return {scritta(orv::ImportaAngaisa::TracciatoTestata(),
                  {{"TIPO", "T"}, {"SIGLA", "IDN"}, {"PRODUTTORE", "IDRAULICA NORD"}, {"ANNO", "2024"},
                   {"MESE", "03"}, {"GIORNO", "01"}}),
          r("V1"), r("V2")};
}
// The header of this variant has no SIGLA, only the company name, so CAL comes from the article
// lines. Four lines give three written.
QList<QByteArray> righeAn7() {
  const auto& t = orv::ImportaAngaisaAN7::Tracciato();
  auto r = [&](const char* codice) {
    return scritta(t, {{"TIPO", "R"}, {"PRODUTTORE", "P001"}, {"SIGLA", "CAL"}, {"CODICE", codice},
                       {"UM", "PZ"}, {"PREZZO", "10000"}, {"QUANTITA", "100"}});
  };
  return {scritta(orv::ImportaAngaisaAN7::TracciatoTestata(),
                  {{"TIPO", "T"}, {"RAGIONE_SOCIALE", "CALDAIE SUD"}, {"ANNO", "2024"}, {"MESE", "04"}, {"GIORNO", "15"}}),
          r("K1"), r("K2"), r("K3")};
}
// The Sonepar format is written with the layout of ImportaMazzi, although the JSON and the group
// say SONEPAR.
QList<QByteArray> righeSonepar() {
  const auto& t = orv::ImportaMazzi::Tracciato();
  auto r = [&](const char* sigla, const char* codice) {
    return scritta(t, {{"DESCRIZIONE", "cavo"}, {"PRZPUBBLICO", "1000"}, {"NPEZZI", "1"}, {"SIGLA", sigla}, {"CODICE", codice}});
  };
  return {r("ABB", "S1"), r("BTI", "S2")};
}
// The marks go in last, at 135 and 143, after the line is composed. The three articles have two
// producers, so written rows and catalogue rows differ in number.
QList<QByteArray> righeFabbi() {
  const auto& t = orv::ImportaFabbi::Tracciato();
  auto r = [&](const char* sigla, const char* codice) {
    // The code one blank into its field, as the wholesaler writes it.
    return con(con(con(scritta(t, {{"SIGLA", sigla}, {"PRZPUBBLICO", "1,00"}}), 5, codice), 135, "+"), 143, "+");
  };
  return {r("GEW", "F1"), r("GEW", "F2"), r("VIM", "F3")};
}
// Unlike the comma used for Fabbi, the price has a decimal point, and the date is written year
// first.
QList<QByteArray> righeLelettrica() {
  const auto& t = orv::ImportaLelettrica::Tracciato();
  return {scritta(t, {{"CODICE", "E1"}, {"SIGLA", "BTI"}, {"PRZPUBBLICO", "1.50"}, {"DATA", "20240315"}})};
}
// The bars at 17, 77 and 140 are put over the composed line, since the layout has no fields for
// them.
QList<QByteArray> righeMarchiol() {
  const auto& t = orv::ImportaMarchiol::Tracciato();
  auto r = [&](const char* codice) {
    QByteArray b = scritta(t, {{"ARTICOLO", "MA"}, {"CODICE", codice}, {"PRZPUBBLICO", "100000"}, {"SIGLA", "BTC"}});
    for (int p : {17, 77, 140}) b = con(b, p, "|");
    return b;
  };
  return {r("A1"), r("A2")};
}

// Format and group are separate expectations: both Angaisa variants are recognised as ANGAISA but
// go into groups of their own, while for the other formats the two names are the same.
INSTANTIATE_TEST_SUITE_P(
    Casi, FormatiSenzaFinestra,
    ::testing::Values(
        CasoFormato{"Cambielli", "LISTINOCA.ZIP", righeCambielli, "CAMBIELLI", "CAMBIELLI", 2, {"ABC", "DEF"}},
        CasoFormato{"Angaisa", "IDN.AN6", righeAn6, "ANGAISA", "SULVANE_XQ5", 2, {"IDN"}},
        CasoFormato{"AngaisaAN7", "CAL.AN7", righeAn7, "ANGAISA", "SULVANE_XQ5E", 3, {"CAL"}},
        CasoFormato{"Sonepar", "SONEPAR.TXT", righeSonepar, "SONEPAR", "SONEPAR", 2, {"ABB", "BTI"}},
        CasoFormato{"Fabbi", "FABBI.TXT", righeFabbi, "FABBI", "FABBI", 3, {"GEW", "VIM"}},
        CasoFormato{"Lelettrica", "LISELE.TXT", righeLelettrica, "LELETTRICA", "LELETTRICA", 1, {"BTI"}},
        CasoFormato{"Marchiol", "MARCHIOL.TXT", righeMarchiol, "MARCHIOL", "MARCHIOL", 2, {"BTC"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ProgrammaMolvrade, An6ConDivisoreZeroEsceUnoENominaLaRiga) {
  const auto& t = orv::ImportaAngaisa::Tracciato();
  QList<QByteArray> r = righeAn6();
  r.insert(2, scritta(t, {{"TIPO", "R"}, {"SIGLA", "IDN"}, {"CODICE", "V9"}, {"PREZZO", "10000"},
                          {"QUANTITA", "100"}, {"DIVISORE", "0"}, {"BASE", "X"}}));
  auto p = avvia({"--senza-finestra", file(r, "IDN.AN6"), "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(finito(*p, 300000));
  EXPECT_EQ(p->exitCode(), 1);
  const QJsonObject o = json(*p);
  EXPECT_EQ(o["esito"].toString(), "errore");
  EXPECT_TRUE(o["messaggio"].toString().startsWith("Riga 3 del file IDN.AN6: ")) << o["messaggio"].toString().toStdString();
  EXPECT_EQ(righe("ELENCOLIS where GRUPPO = 'SULVANE_XQ5'"), 0);
  EXPECT_EQ(righe("SULVANE_XQ5_I"), 0);
}

// SIGTERM or SIGINT ends the window as they end the other programs: within 5 s, with 128 + the
// signal.
class SegnaleMolvrade : public ProgrammaMolvrade, public ::testing::WithParamInterface<int> {};

TEST_P(SegnaleMolvrade, LaFinestraFinisceConIlCodiceDelSegnale) {
  const QString f = file({riga("ABB", "X1")});
  auto p = avvia({f, "NON_III", "", "", "", "NO_GAUGE"});
  QByteArray errori;
  // The signal goes out only when the window says it is waiting; sent during the start it would
  // test something else.
  ASSERT_TRUE(attendiErrori(*p, "Molvrade in attesa", errori, 120000)) << errori.toStdString();
  QElapsedTimer tempo;
  tempo.start();
  ASSERT_TRUE(orv::test::segnala(*p, GetParam()));
  const bool fine = finito(*p, 10000);
  // The outcome is kept first and the program then killed if needed, so that the ASSERT on the
  // next line cannot leave it running.
  ferma(*p);
  ASSERT_TRUE(fine);
  EXPECT_LT(tempo.elapsed(), 5000);
  // A program killed by a signal it does not handle counts as a crash for QProcess. A normal end
  // with 143 for SIGTERM or 130 for SIGINT shows that it handled the signal and left by itself.
  EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p->exitCode(), 128 + GetParam());
}

INSTANTIATE_TEST_SUITE_P(, SegnaleMolvrade, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

// Headless, a SIGTERM in the middle of an import ends it with the signal's code and leaves the
// list as it was (before, the engine's own shutdown made it a failure with exit 1).
TEST_F(ProgrammaMolvrade, SenzaFinestraSigtermLasciaIlListinoComEra) {
  {
    // The tables are made beforehand, and empty, so the counts at the end are read from tables
    // that exist.
    orv::TDMMolvrade dm(cartella.cartella());
    ASSERT_TRUE(dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false));
    ASSERT_TRUE(dm.CreaTabellaListino("ELETTROVENETA"));
    dm.Connessione().close();
  }
  QList<QByteArray> molte;
  // The list is long enough for the signal to arrive while rows are still being written, and it
  // alternates two producers so that both tables are involved.
  for (int i = 0; i < 60000; ++i) molte << riga(i % 2 ? "ABB" : "BTI", "C" + QString::number(i));
  const QString f = file(molte);
  auto p = avvia({"--senza-finestra", f, "NON_III", "", "", "", "NO_GAUGE"});
  // Under way: the library heard of rows written.
  ASSERT_TRUE(QTest::qWaitFor([&] { return messaggi.size() >= 3 || p->state() == QProcess::NotRunning; },
                              120000));
  // If the import is over by now there is nothing to interrupt, and the test fails here instead of
  // passing without having tried anything.
  ASSERT_TRUE(orv::test::segnala(*p, SIGTERM)) << "the import ended before the signal";
  ASSERT_TRUE(finito(*p, 10000));
  EXPECT_EQ(p->exitCode(), 128 + SIGTERM) << p->readAllStandardError().toStdString();
  const QJsonObject o = json(*p);
  EXPECT_EQ(o["esito"].toString(), "errore");
  EXPECT_TRUE(o["messaggio"].toString().contains("interrotto dal segnale SIGTERM"))
      << o["messaggio"].toString().toStdString();
  EXPECT_EQ(righe("ELETTROVENETA_A"), 0);
  EXPECT_EQ(righe("ELETTROVENETA_B"), 0);
  EXPECT_EQ(righe("ELENCOLIS where GRUPPO = 'ELETTROVENETA'"), 0);
}

// --- the generic lists and the price schedule, headless ----------------------------------------

QString cartellaExcel(const QString& percorso, const QString& foglio, const QList<QVariantList>& righe) {
  orv::CartellaExcel c;
  c.nuova(foglio);
  // Rows and columns of the sheet count from 1. A null value writes no cell, and an empty list
  // leaves its row blank, which is how the price schedule below puts its headings on row 3.
  for (int r = 0; r < righe.size(); ++r)
    for (int k = 0; k < righe[r].size(); ++k)
      if (!righe[r][k].isNull()) c.foglio(1).impostaCella(r + 1, k + 1, righe[r][k]);
  EXPECT_TRUE(c.salva(percorso));
  return percorso;
}

// A fixed record of 141 characters: producer at 0, code at 3, description at 32, price at 108 and
// a date whose 8 digits end exactly at the last position. Each text replaces as many blanks as it
// is long, so the record keeps its length.
QByteArray lineaMetel(const QByteArray& codice, const QByteArray& prezzo) {
  QByteArray r(141, ' ');
  r.replace(0, 3, "ABC");
  r.replace(3, codice.size(), codice);
  r.replace(32, 5, "Presa");
  r.replace(108, prezzo.size(), prezzo);
  r.replace(133, 8, "20240115");
  return r;
}

TEST_F(ProgrammaMolvrade, TracciatoDelFoglioConLeModificheDigitate) {
  const QString f = cartellaExcel(QDir(dati.path()).filePath("Offerta.xlsx"), "Listino",
                                  {{"SIGLA", "CODICE", "DESCRIZIONE", "PRZPUBBLICO"}, {"ABC", "A1", "Presa", 10.0}});
  // The changes typed by the user are given as FIELD=value. PZ comes back in quotes, as a fixed
  // text, while the 3 stays bare; CODICE is 2 because its heading is in the second column.
  auto p = avvia({"--tracciato", f, "UM=PZ", "NPEZZI=3"});
  ASSERT_TRUE(finito(*p, 120000));
  EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  const QJsonObject o = json(*p);
  EXPECT_EQ(o["codice"].toInt(), 1000);
  EXPECT_EQ(o["origine"].toString(), "intestazioni");
  EXPECT_EQ(o["tracciato"].toObject()["CODICE"].toString(), "2");
  EXPECT_EQ(o["tracciato"].toObject()["UM"].toString(), "\"PZ\"");
  EXPECT_EQ(o["tracciato"].toObject()["NPEZZI"].toString(), "3");
  EXPECT_TRUE(o["importa_abilitato"].toBool());
  EXPECT_EQ(o["avvisi"].toArray().size(), 1);
  EXPECT_EQ(o["gialli"].toArray().size(), 2);  // NETTOBASE, NETTISSIMO

  // Nothing after the equals sign empties the field. CODICE is required, so it is listed among the
  // red ones and the import is disabled.
  auto q = avvia({"--tracciato", f, "CODICE="});
  ASSERT_TRUE(finito(*q, 120000));
  const QJsonObject r = json(*q);
  EXPECT_FALSE(r["importa_abilitato"].toBool());
  EXPECT_EQ(r["rossi"].toArray().first().toString(), "CODICE");
}

struct CasoTracciatoErrato {
  const char* nome;
  QStringList argomenti;
  int uscita;
};
void PrintTo(const CasoTracciatoErrato& c, std::ostream* os) { *os << c.nome; }
class TracciatoErrato : public ProgrammaMolvrade, public ::testing::WithParamInterface<CasoTracciatoErrato> {};

// The arguments are copied because the placeholder is replaced in place. The list is an
// ElettroVeneta one, which is what makes the NonGenerico case fail: its format is recognised, so
// it has no layout to choose.
TEST_P(TracciatoErrato, Uscita) {
  QStringList argomenti = GetParam().argomenti;
  argomenti.replaceInStrings("<f>", file({riga("ABB", "X1")}));
  auto p = avvia(argomenti);
  ASSERT_TRUE(finito(*p, 120000));
  EXPECT_EQ(p->exitCode(), GetParam().uscita) << p->readAllStandardError().toStdString();
  EXPECT_EQ(json(*p)["esito"].toString(), "errore");
}

// As for the other entries, 2 means arguments that cannot be used, such as format 3, the field
// COLORE or the answer "forse", and 1 means that the file itself is refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, TracciatoErrato,
    ::testing::Values(CasoTracciatoErrato{"NonGenerico", {"--tracciato", "<f>"}, 1},
                      CasoTracciatoErrato{"FormatoErrato", {"--tracciato", "--formato", "3", "<f>"}, 2},
                      CasoTracciatoErrato{"CampoIgnoto", {"--tracciato", "--formato", "2000", "<f>", "COLORE=1"}, 2},
                      CasoTracciatoErrato{"SenzaPercorso", {"--tracciato"}, 2},
                      CasoTracciatoErrato{"RispostaErrata", {"--senza-finestra", "--risposta", "forse", "<f>"}, 2}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ProgrammaMolvrade, SenzaFinestraFoglioGenericoNelGruppoDelTracciato) {
  const QString f = cartellaExcel(QDir(dati.path()).filePath("Offerta.xlsx"), "Listino",
                                  {{"SIGLA", "CODICE", "DESCRIZIONE", "PRZPUBBLICO"},
                                   {"ABC", "A1", "Presa", 10.0},
                                   {"ABC", "A2", "Spina", 20.0}});
  // The refused run comes first, on the same file: emptying CODICE must stop it with the name of
  // the missing field, and the good run that follows writes its two rows only once.
  auto rifiutato = avvia({"--senza-finestra", "--imposta", "CODICE=", f, "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(finito(*rifiutato, 300000));
  EXPECT_EQ(rifiutato->exitCode(), 1);
  EXPECT_EQ(json(*rifiutato)["messaggio"].toString(), "Tracciato incompleto: CODICE");

  auto p = avvia({"--senza-finestra", "--gruppo", "offerte", f, "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(finito(*p, 300000));
  EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  const QJsonObject o = json(*p);
  // The group was given in lower case and is kept in capitals, also in the table's name.
  EXPECT_EQ(o["gruppo"].toString(), "OFFERTE");
  EXPECT_EQ(o["righe_scritte"].toInt(), 2);
  EXPECT_EQ(righe("OFFERTE_A"), 2);
  // The next run opens the layout it kept.
  auto q = avvia({"--tracciato", f});
  ASSERT_TRUE(finito(*q, 120000));
  // The same file read from its headings would say "intestazioni", as in the test of the layout
  // above; here the layout of the import just made wins.
  EXPECT_EQ(json(*q)["origine"].toString(), "salvato");
}

TEST_F(ProgrammaMolvrade, SenzaFinestraTestoGenericoRispondeAllaDomanda) {
  const QString f = file({lineaMetel("K1", "00000001000"), lineaMetel("K2", "00000002000")}, "GENERICO.TXT");
  // The answer to the question about an existing list is given in advance, since nobody can be
  // asked without a window. Each call is a whole run of the program, so what one leaves in GENTXT
  // is what the next one finds.
  auto importa = [&](const QString& risposta, const QString& percorso) {
    auto p = avvia({"--senza-finestra", "--formato", "2000", "--risposta", risposta, "--imposta", "GRUPPO=GENTXT",
                    percorso, "NON_III", "", "", "", "NO_GAUGE"});
    EXPECT_TRUE(finito(*p, 300000));
    return json(*p);
  };
  EXPECT_EQ(importa("annulla", f)["esito"].toString(), "ok");  // a new group asks nothing
  EXPECT_EQ(righe("GENTXT_A"), 2);
  const QString altro = file({lineaMetel("K3", "00000003000")}, "ALTRO.TXT");
  // Now the group exists, so the question is asked and "annulla" leaves its two rows alone.
  const QJsonObject annullato = importa("annulla", altro);
  EXPECT_EQ(annullato["messaggio"].toString(), "Importazione annullata: il listino non è stato modificato.");
  EXPECT_EQ(righe("GENTXT_A"), 2);
  // "ok" adds to the list, 2 + 1 = 3, while "si" below replaces it, leaving only the row of the
  // new file.
  EXPECT_EQ(importa("ok", altro)["esito"].toString(), "ok");
  EXPECT_EQ(righe("GENTXT_A"), 3);
  EXPECT_EQ(importa("si", altro)["esito"].toString(), "ok");
  EXPECT_EQ(righe("GENTXT_A"), 1);
}

TEST_F(ProgrammaMolvrade, SenzaFinestraPrezziarioNelGruppoDelFoglio) {
  // The headings are on row 3 and the first article on row 5, with blank rows around them. The
  // group is not in the arguments: it is the PREZ24 found under LIV_0_DESCR, and the BTI article
  // then goes to PREZ24_B.
  const QString f = cartellaExcel(QDir(dati.path()).filePath("PREZZIARIO.XLS"), "LIBRERIA",
                                  {{}, {}, {"LIV_0_DESCR", "SIGLA", "CODLIS", "PRZLIS"}, {}, {"PREZ24", "BTI", "P1", 12.0}});
  auto p = avvia({"--senza-finestra", f, "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(finito(*p, 300000));
  EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  EXPECT_EQ(json(*p)["gruppo"].toString(), "PREZ24");
  EXPECT_EQ(righe("PREZ24_B"), 1);
}

}  // namespace
