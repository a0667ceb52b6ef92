/*
 * Tests for the CSV, fixed-width, Excel and file-choosing routines, covering plain strings first,
 * then files on disk, then whole tables coming from Qt models and memory tables. Pure conversions
 * run as parameterized suites, where a struct holds the input and the expected text and one test
 * body checks it. The others write into a temporary folder, call the routine and read the result
 * back, byte by byte for CSV and by reopening the workbook for Excel. Output lists, tab bars and
 * combos often start with a stale entry, so a routine that adds without clearing fails. The dialog
 * tests need a running QApplication and schedule their action on a timer before the blocking call
 * that opens the dialog.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTabBar>
#include <QTemporaryDir>

#include "core/ui/FunzioniFinestre.h"
#include "core/util/FileCsvExcel.h"
#include "platform/Percorsi.h"
#include "tests/support/TestSupport.h"

using namespace orv;

namespace {

// A file that cannot be opened yields the same empty array as an empty file, so comparing with an
// empty result cannot prove that the file exists.
QByteArray leggi(const QString& p) {
  QFile f(p);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates what was there, and the QFile destructor closes the file on
// return, so the caller can read the bytes at once. A failed ASSERT leaves just this helper; the
// calling test goes on.
void scrivi(const QString& p, const QByteArray& dati) {
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(dati);
}

// ---- fixed-width fields ----

struct CasoCampoFisso {
  const char* nome;
  // First and last position are counted from 1 and both belong to the field, so 4 to 6 is three
  // characters wide.
  int primo;
  int ultimo;
  QString valore;
  // "d" puts the value at the right end of the field, "s" at the left; with another letter the
  // case expects the record to stay as it was.
  const char* allineamento;
  // "a" pads with blanks. Both "n" and the unlisted "x" pad with zeros.
  const char* tipo;
  // The record as it stands before the call; the new field goes after it.
  QString prima;
  QString atteso;
};
// GoogleTest finds this overload through the argument's namespace, so it must stay beside the
// struct. Without it a failure would print the raw bytes of the parameter.
void PrintTo(const CasoCampoFisso& c, std::ostream* os) { *os << c.nome; }

class CampoFisso : public testing::TestWithParam<CasoCampoFisso> {};

TEST_P(CampoFisso, AccodaAlRecord) {
  const auto& c = GetParam();
  // The routine changes the record in place, while the parameter is const, so the test works on a
  // copy.
  QString record = c.prima;
  AggiungiCampoFisso(c.primo, c.ultimo, c.valore, c.allineamento, c.tipo, record);
  EXPECT_EQ(record, c.atteso);
}

// For tipo_diverso_riempie_zeri the width is 6 - 4 + 1 = 3, so "7" aligned left becomes "700"
// after "AB ". In record_a_120 the field from 111 to 125 would take 15 characters, but the record
// stops at 120, leaving 110 dashes, the X and 9 blanks. The lambda turns nome into the test name,
// so each nome must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casi, CampoFisso,
    testing::Values(
        CasoCampoFisso{"numerico_a_destra", 1, 5, "42", "d", "n", "", "00042"},
        CasoCampoFisso{"alfanumerico_a_sinistra", 1, 5, "42", "s", "a", "", "42   "},
        CasoCampoFisso{"troppo_lungo_tagliato", 1, 3, "ABCDE", "s", "a", "", "ABC"},
        CasoCampoFisso{"tipo_diverso_riempie_zeri", 4, 6, "7", "s", "x", "AB ", "AB 700"},
        CasoCampoFisso{"allineamento_ignoto_niente", 1, 5, "42", "c", "a", "XY", "XY"},
        CasoCampoFisso{"spazi_tolti", 1, 4, "  Z ", "d", "a", "", "   Z"},
        CasoCampoFisso{"accenti_ascii", 1, 6, QString::fromUtf8("Forlì"), "s", "a", "", "Forli "},
        CasoCampoFisso{"record_a_120", 111, 125, "X", "s", "a", QString(110, u'-'),
                       QString(110, u'-') + "X         "}),
    [](const testing::TestParamInfo<CasoCampoFisso>& i) { return std::string(i.param.nome); });

struct CasoImporto {
  double importo;
  const char* atteso;
};
void PrintTo(const CasoImporto& c, std::ostream* os) { *os << c.importo; }

class SoloCifre : public testing::TestWithParam<CasoImporto> {};

TEST_P(SoloCifre, DueDecimaliSenzaSeparatori) {
  EXPECT_EQ(ImportoSoloCifre(GetParam().importo).toStdString(), GetParam().atteso);
}

// The amount is rounded to two decimals and the separator dropped: 1234567.891 gives 123456789. At
// least one digit stays before the decimals, so 0.5 gives 050, and -0.001 rounds to zero and loses
// its sign.
INSTANTIATE_TEST_SUITE_P(Casi, SoloCifre,
                         testing::Values(CasoImporto{9876.5, "987650"}, CasoImporto{-1.5, "-150"},
                                         CasoImporto{0, "000"}, CasoImporto{0.5, "050"},
                                         CasoImporto{1234567.891, "123456789"},
                                         CasoImporto{-0.001, "000"}));

// ---- CSV splitting ----

struct CasoRiga {
  const char* nome;
  QString riga;
  // May be longer than one character, as the "||" case shows.
  QString separatore;
  // An empty string means that fields are not quoted.
  QString qualificatore;
  QStringList campi;
};
void PrintTo(const CasoRiga& c, std::ostream* os) { *os << c.nome; }

class RigaCSV : public testing::TestWithParam<CasoRiga> {};

TEST_P(RigaCSV, Campi) {
  // The stale entry must be gone after the call, which shows that the splitter replaces the list.
  QStringList lista{"vecchio"};
  DividiRigaCSV(lista, GetParam().riga, GetParam().separatore, GetParam().qualificatore);
  EXPECT_EQ(lista, GetParam().campi);
}

// A final separator closes the last field instead of opening another, so "a;b;" gives two fields,
// while an empty line still gives one empty field. Inside a qualifier the separator is plain text
// and a doubled qualifier stands for one. Blanks around a field are kept, and an unquoted field is
// accepted even when a qualifier is given.
INSTANTIATE_TEST_SUITE_P(
    Casi, RigaCSV,
    testing::Values(
        CasoRiga{"separatore_finale", "a;b;", ";", "", {"a", "b"}},
        CasoRiga{"senza_separatore_finale", "a;b", ";", "", {"a", "b"}},
        CasoRiga{"campo_vuoto_tenuto", "a;;b", ";", "", {"a", "", "b"}},
        CasoRiga{"riga_vuota", "", ";", "", {""}},
        CasoRiga{"non_rifilati", " a ; b", ";", "", {" a ", " b"}},
        CasoRiga{"qualificatore_assente_ignorato", "a;b", ";", "\"", {"a", "b"}},
        CasoRiga{"qualificatore_con_separatore_dentro", "\"a;1\";b;\"c\"", ";", "\"", {"a;1", "b", "c"}},
        CasoRiga{"qualificatore_raddoppiato", "\"di 3\"\" pollici\";x", ";", "\"", {"di 3\" pollici", "x"}},
        CasoRiga{"qualificatore_vuoti", "\"\";;\"z\"", ";", "\"", {"", "", "z"}},
        CasoRiga{"tabulazione", "1\t2\t\t4", "\t", "", {"1", "2", "", "4"}},
        CasoRiga{"separatore_lungo", "a||b||c", "||", "", {"a", "b", "c"}}),
    [](const testing::TestParamInfo<CasoRiga>& i) { return std::string(i.param.nome); });

}  // namespace

// The parameterized cases are registered under the prefix Casi/, so this plain test can share the
// suite name without clashing with their fixture.
TEST(RigaCSV, EstraiCampoEPosizioni) {
  int pos = 1;
  QString campo;
  // Positions count from 1. The separator after "ab" is at 3, so the next field starts at 4. The
  // second field ends with the text, and pos becomes 6, one past its five characters, which tells
  // a caller's loop to stop.
  EstraiCampoDaPos("ab;cd", ";", pos, campo);
  EXPECT_EQ(campo, "ab");
  EXPECT_EQ(pos, 4);
  EstraiCampoDaPos("ab;cd", ";", pos, campo);
  EXPECT_EQ(campo, "cd");
  EXPECT_EQ(pos, 6);

  // Starting from -1 shows that both outputs are written even when nothing is found, where the
  // answer is 0.
  int p1 = -1;
  int p2 = -1;
  // The text has "=" at 2, 6 and 10; the third is ignored.
  PrimaESecondaPosizione("x=1;y=2;z=3", "=", p1, p2);
  EXPECT_EQ(p1, 2);
  EXPECT_EQ(p2, 6);
  PrimaESecondaPosizione("x=1", "=", p1, p2);
  EXPECT_EQ(p1, 2);
  EXPECT_EQ(p2, 0);
  PrimaESecondaPosizione("abc", "=", p1, p2);
  EXPECT_EQ(p1, 0);
  EXPECT_EQ(p2, 0);
}

// ---- CSV values and files ----

namespace {

struct CasoValore {
  const char* nome;
  QVariant valore;
  // Passed apart from the value, because a null value still needs its column type: a null text
  // gives a pair of quotes, a null integer gives nothing.
  QMetaType tipo;
  QString atteso;
};
void PrintTo(const CasoValore& c, std::ostream* os) { *os << c.nome; }

class ValoreCSV : public testing::TestWithParam<CasoValore> {};

TEST_P(ValoreCSV, PerTipo) { EXPECT_EQ(ValoreToCSV(GetParam().valore, GetParam().tipo), GetParam().atteso); }

// Shared by the cases below and by the tables built in the later writer tests.
const QMetaType kTesto = QMetaType::fromType<QString>();
const QMetaType kIntero = QMetaType::fromType<int>();

// Text, dates and times are quoted; numbers and booleans are not. Decimals have a comma and five
// places, so 1234.5 becomes 1234,50000. A date-time at midnight loses its time part. Nulls other
// than text, byte arrays and types with no rule of their own leave the field empty. The bigint
// case does not fit in 32 bits, so a conversion through int would fail it.
INSTANTIATE_TEST_SUITE_P(
    Casi, ValoreCSV,
    testing::Values(
        CasoValore{"testo", QString("AB"), kTesto, "\"AB\""},
        CasoValore{"virgolette_raddoppiate", QString("tubo 3/4\" zincato"), kTesto, "\"tubo 3/4\"\" zincato\""},
        CasoValore{"testo_nullo", QVariant(kTesto), kTesto, "\"\""},
        CasoValore{"intero", 42, kIntero, "42"},
        CasoValore{"intero_nullo", QVariant(kIntero), kIntero, ""},
        CasoValore{"bigint", qint64(-9000000000), QMetaType::fromType<qint64>(), "-9000000000"},
        CasoValore{"decimale", 1234.5, QMetaType::fromType<double>(), "1234,50000"},
        CasoValore{"decimale_nullo", QVariant(QMetaType::fromType<double>()), QMetaType::fromType<double>(), ""},
        CasoValore{"booleano", true, QMetaType::fromType<bool>(), "True"},
        CasoValore{"data", QDate(2024, 3, 5), QMetaType::fromType<QDate>(), "\"05/03/2024\""},
        CasoValore{"data_ora_mezzanotte", QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                   QMetaType::fromType<QDateTime>(), "\"05/03/2024\""},
        CasoValore{"data_ora", QDateTime(QDate(2024, 3, 5), QTime(8, 5, 9)), QMetaType::fromType<QDateTime>(),
                   "\"05/03/2024 08:05:09\""},
        CasoValore{"data_nulla", QVariant(QMetaType::fromType<QDate>()), QMetaType::fromType<QDate>(), ""},
        CasoValore{"blob", QByteArray("\x01\x02"), QMetaType::fromType<QByteArray>(), ""},
        CasoValore{"ora", QTime(7, 30), QMetaType::fromType<QTime>(), "\"07:30:00\""},
        CasoValore{"altro_tipo", QVariant::fromValue(QSize(1, 2)), QMetaType::fromType<QSize>(), ""}),
    [](const testing::TestParamInfo<CasoValore>& i) { return std::string(i.param.nome); });

}  // namespace

TEST(ScriviCSV, IntestazioneDueTabelleERiletturaDelleVirgolette) {
  QTemporaryDir dir;
  const QString p = dir.filePath("export.csv");
  // The file exists beforehand, so the exact comparison below also proves that its old content is
  // replaced.
  scrivi(p, "vecchio contenuto piu lungo del nuovo forse");
  // Each table holds its column names, their types and then its rows. The two tables have their
  // shared columns in a different order and with different letter case, so the writer has to match
  // by name, not by position.
  TabellaEsportazione a{{"ID", "Descr", "Prezzo"},
                        {kIntero, kTesto, QMetaType::fromType<double>()},
                        {{QVariant(kIntero), QString("AB"), 1.5}, {7, QString("pollici 3\""), QVariant()}}};
  TabellaEsportazione b{{"DESCR", "ID"}, {kTesto, kIntero}, {{QString::fromUtf8("Città"), 9}}};
  // The requested list decides which columns appear and in what order. "Prezzo" is not asked for
  // and disappears; "note" exists in neither table and stays as an empty field on each row.
  ASSERT_TRUE(ScriviCSV(a, b, {"id", "descr", "note"}, p));
  // The file starts with the UTF-8 byte order mark, column names are upper-cased and quoted, and
  // each row, the last included, ends in CR LF. The header is written once, with the rows of the
  // second table straight after those of the first.
  const QByteArray atteso = QByteArray("\xEF\xBB\xBF") +
                            "\"ID\";\"DESCR\";\"NOTE\"\r\n"
                            ";\"AB\";\r\n"
                            "7;\"pollici 3\"\"\";\r\n" +
                            QString::fromUtf8("9;\"Città\";\r\n").toUtf8();
  EXPECT_EQ(leggi(p), atteso);

  // Our own splitter reads back what the writer quoted.
  QStringList campi;
  DividiRigaCSV(campi, "7;\"pollici 3\"\"\";", ";", "\"");
  EXPECT_EQ(campi, (QStringList{"7", "pollici 3\""}));
}

TEST(ScriviCSV, CartellaInesistenteFalso) {
  QTemporaryDir dir;
  // A missing folder makes the writer return false; SalvaTestoSuFile, tested further down, creates
  // its folders instead.
  EXPECT_FALSE(ScriviCSV({}, {}, {"A"}, dir.filePath("manca/x.csv")));
}

// ---- file and folder helpers ----

TEST(FileDestinazione, ProposteEConferma) {
  const auto p = PreparaFileDestinazione("Elenco clienti", "", ".csv", "File CSV", true, "");
  // Lower-case letters and blanks are dropped from the proposed name, so "Elenco clienti" leaves
  // just "E". Digits, "_" and "~" survive, as "Ab_1~x!" giving "A_1~" shows below. When nothing is
  // left to propose the name is NUOVO.
  EXPECT_EQ(p.nomeFile, "E.csv");
  // An empty folder falls back to the desktop, and an empty title to the default one.
  EXPECT_EQ(p.cartella, cartellaDesktop());
  EXPECT_EQ(p.titolo, "Seleziona file di destinazione");
  EXPECT_EQ(p.filtro, "File CSV (*.csv)");
  const auto vuoto = PreparaFileDestinazione("", "/tmp/x", ".xlsx", "Cartella MS Excel", false, "Esporta");
  EXPECT_EQ(vuoto.nomeFile, "NUOVO.xlsx");
  EXPECT_EQ(vuoto.cartella, "/tmp/x");
  EXPECT_EQ(vuoto.titolo, "Esporta");
  EXPECT_EQ(PreparaFileDestinazione("Ab_1~x!", "", "", "", true, "").nomeFile, "A_1~");
  EXPECT_EQ(PreparaFileDestinazione("Ab_1~x!", "", "", "", true, "").filtro, "");
  // The old Excel extension is turned into .xlsx in both the name and the filter.
  const auto excel = PreparaFileDestinazione("", "", ".xls", "Cartella MS Excel", true, "");
  EXPECT_EQ(excel.nomeFile, "NUOVO.xlsx");
  EXPECT_EQ(excel.filtro, "Cartella MS Excel (*.xlsx)");

  QTemporaryDir dir;
  const QString esistente = dir.filePath("vecchio.csv");
  scrivi(esistente, "x");
  EXPECT_EQ(CompletaFileDestinazione(dir.filePath("nuovo"), ".csv", true), dir.filePath("nuovo.csv"));
  // The last argument says whether an existing file is to be deleted. The call with false must
  // come first, because the call with true removes the file they both use.
  EXPECT_EQ(CompletaFileDestinazione(esistente, ".csv", false), esistente);
  EXPECT_TRUE(QFile::exists(esistente));
  EXPECT_EQ(CompletaFileDestinazione(esistente, ".csv", true), esistente);
  EXPECT_FALSE(QFile::exists(esistente));
  // An empty path, such as a cancelled choice, must not become a bare ".csv".
  EXPECT_EQ(CompletaFileDestinazione("", ".csv", true), "");
  EXPECT_EQ(CompletaFileDestinazione(dir.filePath("export"), ".xls", false), dir.filePath("export.xlsx"));
  // The old extension is replaced, not extended, so the result is not "export.xls.xlsx".
  EXPECT_EQ(CompletaFileDestinazione(dir.filePath("export.xls"), ".xls", false), dir.filePath("export.xlsx"));
}

TEST(FileOrigine, ProposteEConferma) {
  QTemporaryDir dir;
  // The folder part is cut at the backslash and the remaining name trimmed, so " listino.xls "
  // becomes "listino.xls".
  const auto p = PreparaFileOrigine(dir.path(), "C:\\vecchi\\ listino.xls ", "*.xls", "Excel");
  EXPECT_EQ(p.cartella, dir.path());
  EXPECT_EQ(p.nomeFile, "listino.xls");
  // A filter for .xls is widened to .xlsx too; the next check shows that other patterns stay as
  // given.
  EXPECT_EQ(p.filtro, "Excel (*.xls *.xlsx)");
  EXPECT_EQ(PreparaFileOrigine(dir.path(), "", "*.qvx", "Configurazioni").filtro, "Configurazioni (*.qvx)");
  EXPECT_EQ(PreparaFileOrigine(dir.filePath("manca"), "", "", "").cartella, cartellaDesktop());
  // With true the file must exist, otherwise the path comes back empty; with false the path is
  // returned unchecked.
  EXPECT_EQ(CompletaFileOrigine(dir.filePath("manca.txt"), true), "");
  EXPECT_EQ(CompletaFileOrigine(dir.filePath("manca.txt"), false), dir.filePath("manca.txt"));
}

TEST(Cartelle, ElencoCancellazioneESpeciali) {
  QTemporaryDir dir;
  QDir d(dir.path());
  ASSERT_TRUE(d.mkpath("sotto/profonda"));
  // The upper-case extension and the leading dot check that the pattern ignores case and that
  // hidden files are listed.
  scrivi(d.filePath("a.TXT"), "1");
  scrivi(d.filePath(".nascosto.txt"), "2");
  scrivi(d.filePath("b.csv"), "3");
  scrivi(d.filePath("sotto/profonda/c.txt"), "4");
  QStringList lista{"vecchio"};
  ElencoFile(d.filePath("*.txt"), lista);
  EXPECT_EQ(lista, (QStringList{".nascosto.txt", "a.TXT"}));
  // The list still holds two names from the previous call; a routine that added to it would end
  // with five.
  ElencoFile(d.filePath("*"), lista);
  EXPECT_EQ(lista.size(), 3);  // the folder "sotto" left out

  // The empty path and the root have to be refused before anything is touched on disk. If that
  // guard is ever changed, this test would ask for a recursive delete of the root on the machine
  // that runs it.
  EXPECT_FALSE(CancellaCartella(""));
  EXPECT_FALSE(CancellaCartella("/"));
  EXPECT_FALSE(CancellaCartella(d.filePath("manca")));
  // The folder still contains profonda/c.txt, so the deletion has to be recursive.
  EXPECT_TRUE(CancellaCartella(d.filePath("sotto")));
  EXPECT_FALSE(QFileInfo::exists(d.filePath("sotto")));

  EXPECT_EQ(GetCartellaSpeciale("DESKTOP"), cartellaDesktop());
  // A name that is not recognised falls back to the desktop, while APPDATA must lead elsewhere.
  EXPECT_EQ(GetCartellaSpeciale("qualsiasi"), cartellaDesktop());
  EXPECT_FALSE(GetCartellaSpeciale("APPDATA").isEmpty());
  EXPECT_NE(GetCartellaSpeciale("APPDATA"), cartellaDesktop());
}

TEST(SalvaTestoSuFile, CreaCartellaESostituisce) {
  QTemporaryDir dir;
  const QString p = dir.filePath("nuova/cartella/nota.txt");
  // Neither of the two nested folders exists yet, so saving has to create them.
  ASSERT_TRUE(SalvaTestoSuFile(QString::fromUtf8("prima riga più lunga\r\n"), p));
  // The second text is shorter than the first, so leftovers would show if the file were not
  // truncated. The result is bare UTF-8, without the byte order mark that the CSV writer adds.
  ASSERT_TRUE(SalvaTestoSuFile(QString::fromUtf8("è"), p));
  EXPECT_EQ(leggi(p), QString::fromUtf8("è").toUtf8());
  scrivi(dir.filePath("file"), "x");
  EXPECT_FALSE(SalvaTestoSuFile("y", dir.filePath("file/dentro.txt")));  // a file in the way
}

TEST(Combo, UnaVocePerImmagine) {
  QComboBox combo;
  combo.addItem("vecchia");
  QPixmap px(4, 4);
  px.fill(Qt::red);
  CaricaImageCombo(&combo, {QIcon(px), QIcon(px), QIcon(px)});
  // Stops the test on a wrong count, so the loop below does not check items that are missing.
  ASSERT_EQ(combo.count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(combo.itemText(i), "");
    // The item's data carries the index of its image, which is how a choice can be told apart when
    // the text is empty.
    EXPECT_EQ(combo.itemData(i).toInt(), i);
    EXPECT_FALSE(combo.itemIcon(i).isNull());
  }
}

namespace {

struct CasoInternet {
  const char* nome;
  QNetworkInformation::Reachability raggiungibilita;
  QList<InterfacciaRete> interfacce;
  bool atteso;
};
void PrintTo(const CasoInternet& c, std::ostream* os) { *os << c.nome; }

class Internet : public testing::TestWithParam<CasoInternet> {};

TEST_P(Internet, ConnessoSecondoIlSistema) {
  // Reachability and interfaces come in as arguments, so the result does not depend on the network
  // of the machine running the tests.
  EXPECT_EQ(InternetConnessoDa(GetParam().raggiungibilita, GetParam().interfacce), GetParam().atteso);
}

using R = QNetworkInformation::Reachability;
const QHostAddress kPubblico("93.184.216.34"), kPubblico6("2a00:1450:4001:82a::200e"),
    kLan("192.168.1.10"), kLinkLocale("169.254.7.1"), kLinkLocale6("fe80::1"), kLocale("127.0.0.1");
// The first flag says that the interface is up and running, the second that it is the loopback. It
// copies kPubblico while being initialised, so it must stay below it.
const InterfacciaRete kAttiva{true, false, {kPubblico}};

// With unknown reachability a private LAN address counts as connected, since a router may lead
// further, but link-local addresses do not. The loopback is excluded even when it carries a public
// address. In the last case the search has to go past the loopback and past a link-local address
// to reach the one that counts.
INSTANTIATE_TEST_SUITE_P(
    Casi, Internet,
    testing::Values(
        // What the system knows of its reachability decides, whatever the interfaces.
        CasoInternet{"raggiungibile", R::Online, {}, true},
        CasoInternet{"scollegato", R::Disconnected, {kAttiva}, false},
        CasoInternet{"solo_rete_locale", R::Local, {kAttiva}, false},
        CasoInternet{"solo_sito", R::Site, {kAttiva}, false},
        // Unknown: an interface up and running, not the loopback, with a global address.
        CasoInternet{"ignoto_indirizzo_pubblico", R::Unknown, {kAttiva}, true},
        CasoInternet{"ignoto_indirizzo_pubblico_v6", R::Unknown, {{true, false, {kPubblico6}}}, true},
        CasoInternet{"ignoto_lan_dietro_un_router", R::Unknown, {{true, false, {kLan}}}, true},
        CasoInternet{"ignoto_nessuna_interfaccia", R::Unknown, {}, false},
        CasoInternet{"ignoto_interfaccia_spenta", R::Unknown, {{false, false, {kPubblico}}}, false},
        CasoInternet{"ignoto_loopback", R::Unknown, {{true, true, {kPubblico, kLocale}}}, false},
        CasoInternet{"ignoto_solo_link_locale", R::Unknown, {{true, false, {kLinkLocale, kLinkLocale6}}}, false},
        CasoInternet{"ignoto_seconda_interfaccia", R::Unknown,
                     {{true, true, {kLocale}}, {true, false, {kLinkLocale6, kPubblico}}}, true}),
    [](const testing::TestParamInfo<CasoInternet>& i) { return std::string(i.param.nome); });

}  // namespace

// ---- Excel ----

namespace {

// Each list describes one sheet: entry 0 is its name, the others are the cells of row 1. A list
// must therefore not be empty.
QString creaCartella(const QTemporaryDir& dir, const QString& nome, const QList<QStringList>& fogli) {
  CartellaExcel c;
  for (int i = 0; i < fogli.size(); ++i) {
    if (i == 0)
      c.nuova(fogli[i].constFirst());
    else
      c.inserisciFoglio(i + 1).rinomina(fogli[i].constFirst());
    // Entry 0 is the name, so the index in the list is already the column number, counted from 1.
    // Sheets also count from 1, hence i + 1.
    for (int col = 1; col < fogli[i].size(); ++col) c.foglio(i + 1).impostaCella(1, col, fogli[i][col]);
  }
  const QString p = dir.filePath(nome);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns a QString.
  EXPECT_TRUE(c.salva(p));
  return p;
}

}  // namespace

TEST(ApriFileExcel, SchedeEFoglioScelto) {
  QTemporaryDir dir;
  const QString p = creaCartella(dir, "listino.xls", {{"Uno", "a"}, {"Due", "b"}, {"Tre", "c"}});
  CartellaExcel excel;
  QTabBar schede;
  schede.addTab("vecchia");
  // Sheets count from 1 and tabs from 0, so asking for sheet 2 selects tab 1.
  ASSERT_TRUE(ApriFileExcel(p, excel, &schede, 2));
  ASSERT_EQ(schede.count(), 3);
  EXPECT_EQ(schede.tabText(0), "Uno");
  EXPECT_EQ(schede.tabText(2), "Tre");
  EXPECT_EQ(schede.currentIndex(), 1);
  EXPECT_EQ(excel.foglioAttivo()->nome(), "Due");
  // A sheet number outside the workbook, 9 or 0 here, falls back to the first sheet. The tab bar
  // may be null.
  ASSERT_TRUE(ApriFileExcel(p, excel, nullptr, 9));
  EXPECT_EQ(excel.numeroFoglioAttivo(), 1);
  ASSERT_TRUE(ApriFileExcel(p, excel, nullptr, 0));
  EXPECT_EQ(excel.numeroFoglioAttivo(), 1);
  EXPECT_FALSE(ApriFileExcel(dir.filePath("manca.xls"), excel, &schede, 1));
  // Plain text with an Excel extension must be refused by content, and the workbook object must
  // end up closed although it held a good file earlier.
  scrivi(dir.filePath("finto.xls"), "CODICE;DESCR\r\n");
  EXPECT_FALSE(ApriFileExcel(dir.filePath("finto.xls"), excel, &schede, 1));
  EXPECT_FALSE(excel.aperta());
}

TEST(TrovaColonnaExcel, IntestazioneInMaiuscoloUltimaVince) {
  QTemporaryDir dir;
  const QString p = creaCartella(dir, "c.xlsx", {{"Dati", "Codice", "Descrizione", "codice", "Prezzo"}});
  CartellaExcel excel;
  ASSERT_TRUE(ApriFileExcel(p, excel, nullptr, 1));
  // Column headings are upper-cased before the comparison and the search runs to the end, so
  // columns 1 and 3 both match and 3 wins. The wanted text is not upper-cased.
  EXPECT_EQ(TrovaColonnaExcel(excel, "CODICE"), 3);
  EXPECT_EQ(TrovaColonnaExcel(excel, "DESCRIZIONE"), 2);
  EXPECT_EQ(TrovaColonnaExcel(excel, "Prezzo"), -1);  // compared as given
  EXPECT_EQ(TrovaColonnaExcel(excel, "IVA"), -1);
  EXPECT_EQ(TrovaColonnaExcel(CartellaExcel(), "CODICE"), -1);
}

TEST(ScriviFoglioDati, NuovaEDavantiAFogliEsistenti) {
  const TabellaEsportazione t{{"Codice", "Prezzo", "Data"},
                              {kTesto, QMetaType::fromType<double>(), QMetaType::fromType<QDate>()},
                              {{QString("A1"), 2.5, QDate(2024, 1, 31)}, {QString("B2"), QVariant(), QVariant()}}};
  CartellaExcel nuova;
  ScriviFoglioDati(nuova, t);
  ASSERT_EQ(nuova.numeroFogli(), 1);
  EXPECT_EQ(nuova.foglio(1).nome(), "Dati");
  EXPECT_EQ(nuova.foglio(1).cella(1, 1), QVariant(QString("CODICE")));
  EXPECT_EQ(nuova.foglio(1).cella(2, 2), QVariant(2.5));
  EXPECT_EQ(nuova.foglio(1).cella(2, 3), QVariant(QDate(2024, 1, 31)));
  // A null value writes no cell, so reading it back gives an invalid variant instead of zero or an
  // empty text.
  EXPECT_FALSE(nuova.foglio(1).cella(3, 2).isValid());

  // Over an older export the new first sheet keeps its own name and the old ones stay behind.
  ScriviFoglioDati(nuova, t);
  ASSERT_EQ(nuova.numeroFogli(), 2);
  EXPECT_NE(nuova.foglio(1).nome(), "Dati");
  EXPECT_EQ(nuova.foglio(2).nome(), "Dati");
  // The sheet just written becomes the active one, in front of the older export.
  EXPECT_EQ(nuova.numeroFoglioAttivo(), 1);

  // Here no sheet is called "Dati" yet, so the new one can take that name even in a workbook that
  // already has content.
  CartellaExcel altra;
  altra.nuova("Clienti");
  ScriviFoglioDati(altra, t);
  EXPECT_EQ(altra.foglio(1).nome(), "Dati");
  EXPECT_EQ(altra.foglio(2).nome(), "Clienti");
}

// ---- tables through models (SQLite in memory stands for an in-memory table) ----

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QStandardItemModel>

namespace {

// Gives each test its own SQLite database, which exists as long as its connection is open. The two
// rows put a null integer in one and a null price in the other.
class TabelleInMemoria : public testing::Test {
 protected:
  void SetUp() override {
    // The object's address makes the connection name differ from that of another live fixture,
    // since Qt keeps connections in one list by name.
    nome_ = QString("mem_%1").arg(reinterpret_cast<quintptr>(this));
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", nome_);
    db.setDatabaseName(":memory:");
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE DATASET (ID INTEGER, DESCR TEXT, PREZZO REAL)"));
    ASSERT_TRUE(q.exec("INSERT INTO DATASET VALUES (NULL, 'AB', 1.5)"));
    ASSERT_TRUE(q.exec("INSERT INTO DATASET VALUES (2, 'tubo 1/2\"', NULL)"));
  }
  // Qt wants no query or model still using the connection at this point. Those are locals of the
  // test body, destroyed before TearDown runs.
  void TearDown() override { QSqlDatabase::removeDatabase(nome_); }
  // Looks the connection up by name on each call; a handle kept as a member would still be in use
  // when TearDown removes it.
  QSqlDatabase db() const { return QSqlDatabase::database(nome_); }
  QString nome_;
};

}  // namespace

TEST_F(TabelleInMemoria, EsportaCSVConInteroNulloInTesta) {
  QTemporaryDir dir;
  QSqlQueryModel prima;
  // SQLite sorts upper case before lower case by default, so 'AB' comes first and the null ID is
  // in the first row.
  prima.setQuery("SELECT ID, DESCR, PREZZO FROM DATASET ORDER BY DESCR", db());
  ASSERT_EQ(prima.rowCount(), 2);
  QSqlQueryModel seconda;
  // This model has just DESCR, so the other two requested columns must come out empty on its row.
  seconda.setQuery("SELECT DESCR FROM DATASET WHERE ID = 2", db());
  const QString p = dir.filePath("righe.csv");
  ASSERT_TRUE(EsportaCSV(prima, &seconda, {"ID", "DESCR", "PREZZO"}, p));
  // The byte order mark is taken out so that the first heading can be compared as plain text.
  const QStringList righe = QString::fromUtf8(leggi(p)).remove(QChar(0xFEFF)).split("\r\n");
  ASSERT_EQ(righe.size(), 5);  // header, 2 + 1 rows, and the empty text after the last CR LF
  EXPECT_EQ(righe[0], "\"ID\";\"DESCR\";\"PREZZO\"");
  EXPECT_EQ(righe[1], ";\"AB\";1,50000");
  EXPECT_EQ(righe[2], "2;\"tubo 1/2\"\"\";");
  EXPECT_EQ(righe[3], ";\"tubo 1/2\"\"\";");
  EXPECT_EQ(righe[4], "");
  // The column is found whatever its letter case; an unknown column or a row past the end gives an
  // empty text.
  EXPECT_EQ(CampoToCSV(prima, 0, "descr"), "\"AB\"");
  EXPECT_EQ(CampoToCSV(prima, 0, "ID"), "");
  EXPECT_EQ(CampoToCSV(prima, 1, "ID"), "2");
  EXPECT_EQ(CampoToCSV(prima, 1, "MANCA"), "");
  EXPECT_EQ(CampoToCSV(prima, 7, "ID"), "");
}

TEST_F(TabelleInMemoria, EsportaExcelSuCartellaEsistenteTieneIFogliVecchi) {
  QTemporaryDir dir;
  QSqlQueryModel tabella;
  tabella.setQuery("SELECT ID, DESCR, PREZZO FROM DATASET ORDER BY DESCR", db());
  const QString richiesto = dir.filePath("Export.xls");
  const QString scritto = dir.filePath("Export.xlsx");
  QString err;
  ASSERT_TRUE(EsportaExcel(tabella, richiesto, nullptr, &err)) << err.toStdString();
  EXPECT_FALSE(QFile::exists(richiesto));
  ASSERT_TRUE(QFile::exists(scritto));
  // The second export finds the file of the first and adds its sheet in front, which the reading
  // below confirms.
  ASSERT_TRUE(EsportaExcel(tabella, richiesto, nullptr, &err)) << err.toStdString();

  CartellaExcel letta;
  ASSERT_TRUE(letta.apri(scritto));
  ASSERT_EQ(letta.numeroFogli(), 2);
  EXPECT_NE(letta.foglio(1).nome(), "Dati");
  EXPECT_EQ(letta.foglio(2).nome(), "Dati");
  for (int f = 1; f <= 2; ++f) {
    const FoglioExcel& g = letta.foglio(f);
    EXPECT_EQ(g.cella(1, 1), QVariant(QString("ID")));
    EXPECT_EQ(g.cella(1, 3), QVariant(QString("PREZZO")));
    EXPECT_FALSE(g.cella(2, 1).isValid());
    EXPECT_EQ(g.cella(2, 2), QVariant(QString("AB")));
    EXPECT_EQ(g.cella(2, 3), QVariant(1.5));
    // The integer comes back as a double, the form in which the workbook holds numbers.
    EXPECT_EQ(g.cella(3, 1), QVariant(2.0));
  }

  // An existing file that is no workbook is left alone.
  const QString finto = dir.filePath("finto.xlsx");
  scrivi(finto, "non un foglio");
  EXPECT_FALSE(EsportaExcel(tabella, finto, nullptr, &err));
  EXPECT_EQ(leggi(finto), QByteArray("non un foglio"));

  QSqlQueryModel vuota;
  vuota.setQuery("SELECT * FROM DATASET WHERE 1 = 0", db());
  // A table without rows counts as success, yet no file is created.
  EXPECT_TRUE(EsportaExcel(vuota, dir.filePath("vuota.xlsx")));
  EXPECT_FALSE(QFile::exists(dir.filePath("vuota.xlsx")));
}

TEST_F(TabelleInMemoria, ImportaFoglioSaltandoLeCelleNonAmmesse) {
  QTemporaryDir dir;
  CartellaExcel sorgente;
  sorgente.nuova("Listino");
  FoglioExcel& f = *sorgente.foglioAttivo();
  // The values are mixed on purpose: text where a number is due, a number where text is due, a
  // decimal with a comma and a wholly blank row.
  const QList<QVariantList> righe = {{QString("ID"), QString("DESCR"), QString("PREZZO")},
                                     {7.0, QString("Valvola"), 12.5},
                                     {QString("otto"), 1234.0, QString("3,25")},
                                     {},
                                     {9.0, QString("Rubinetto"), QString("n.d.")}};
  for (int r = 0; r < righe.size(); ++r)
    for (int c = 0; c < righe[r].size(); ++c) f.impostaCella(r + 1, c + 1, righe[r][c]);
  const QString p = dir.filePath("listino.xlsx");
  ASSERT_TRUE(sorgente.salva(p));

  // This row must disappear, because the import replaces the table's content.
  QSqlQuery(db()).exec("INSERT INTO DATASET VALUES (99, 'vecchia', 0)");
  QSqlTableModel destinazione(nullptr, db());
  destinazione.setTable("DATASET");
  // Changes stay in the model's cache until submitAll, so the query further down sees them only
  // after that call.
  destinazione.setEditStrategy(QSqlTableModel::OnManualSubmit);
  ASSERT_TRUE(destinazione.select());
  CartellaExcel excel;
  ASSERT_EQ(ImportaExcelInDataSet(p, 1, excel, destinazione), 0);
  EXPECT_FALSE(excel.aperta());
  ASSERT_TRUE(destinazione.submitAll()) << destinazione.lastError().text().toStdString();

  QSqlQuery q(db());
  // Ordering by rowid gives the rows in the order they were inserted, which is that of the sheet.
  ASSERT_TRUE(q.exec("SELECT ID, DESCR, PREZZO FROM DATASET ORDER BY rowid"));
  QList<QVariantList> lette;
  while (q.next()) lette.append({q.value(0), q.value(1), q.value(2)});
  ASSERT_EQ(lette.size(), 4);  // sheet rows 2 to 5, the blank one included
  EXPECT_EQ(lette[0][0].toInt(), 7);
  EXPECT_EQ(lette[0][1].toString(), "Valvola");
  EXPECT_DOUBLE_EQ(lette[0][2].toDouble(), 12.5);
  EXPECT_TRUE(lette[1][0].isNull());  // "otto" cannot be an integer
  // A whole number going into a text column gets no decimals: 1234.0 becomes "1234".
  EXPECT_EQ(lette[1][1].toString(), "1234");
  EXPECT_DOUBLE_EQ(lette[1][2].toDouble(), 3.25);
  EXPECT_TRUE(lette[2][0].isNull());
  EXPECT_TRUE(lette[3][2].isNull());  // "n.d." is no price
}

TEST_F(TabelleInMemoria, ImportaSoloIntestazioneOFileMancanteORotto) {
  QTemporaryDir dir;
  CartellaExcel sorgente;
  sorgente.nuova("Dati");
  sorgente.foglioAttivo()->impostaCella(1, 1, QString("ID"));
  const QString p = dir.filePath("intestazione.xlsx");
  ASSERT_TRUE(sorgente.salva(p));

  // Starts with three rows so that emptying it can be seen: a sheet with just headings succeeds
  // and leaves none.
  QStandardItemModel destinazione(3, 2);
  CartellaExcel excel;
  EXPECT_EQ(ImportaExcelInDataSet(p, 1, excel, destinazione), 0);
  EXPECT_EQ(destinazione.rowCount(), 0);
  // The two failures have different codes: -1 when the file is missing, -2 when it exists but
  // cannot be opened as a workbook.
  EXPECT_EQ(ImportaExcelInDataSet(dir.filePath("manca.xls"), 1, excel, destinazione), -1);
  scrivi(dir.filePath("rotto.xls"), "testo");
  EXPECT_EQ(ImportaExcelInDataSet(dir.filePath("rotto.xls"), 1, excel, destinazione), -2);
}

// ---- the dialogs themselves, driven offscreen ----

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

// Runs `azione` on the file dialog once it is shown, then lets the caller's modal loop end.
void quandoAppareDialogo(std::function<void(QFileDialog*)> azione) {
  // The attempt has to schedule itself again, so it is kept in a shared function that it can reach
  // after this call has returned. Call this before the routine that opens the dialog: that one
  // blocks, and the timer fires inside its event loop.
  auto tentativo = std::make_shared<std::function<void()>>();
  *tentativo = [azione, tentativo] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        azione(d);
        // A dialog that did not close would hang the test: close it, the checks then fail.
        QPointer<QFileDialog> aperto(d);
        // The dialog may be destroyed before the half second is over, so the pointer is a QPointer
        // that turns null in that case.
        QTimer::singleShot(500, [aperto] {
          if (aperto && aperto->isVisible()) QMetaObject::invokeMethod(aperto, "reject");
        });
        return;
      }
    // No file dialog is visible yet, so look again in 20 ms.
    QTimer::singleShot(20, *tentativo);
  };
  QTimer::singleShot(20, *tentativo);
}

}  // namespace

TEST(DialoghiFile, DestinazioneConfermataAggiungeEstensioneEVaCancellata) {
  QTemporaryDir dir;
  // Has exactly the name that will be proposed, so confirming the dialog picks an existing file
  // and the deletion is put to work.
  scrivi(dir.filePath("E.csv"), "vecchio");
  QString titolo;
  QString proposto;
  quandoAppareDialogo([&](QFileDialog* d) {
    titolo = d->windowTitle();
    // This child belongs to Qt's own widget dialog. A native system dialog would have no such line
    // edit.
    proposto = d->findChild<QLineEdit*>("fileNameEdit")->text();
    // QFileDialog declares accept as protected, so it is reached through the meta-object.
    QMetaObject::invokeMethod(d, "accept");
  });
  const QString scelto = ScegliFileDestinazione("Elenco clienti", dir.path(), ".csv", "File CSV", true, true);
  EXPECT_EQ(titolo, "Seleziona file di destinazione");
  EXPECT_EQ(proposto, "E.csv");
  EXPECT_EQ(scelto, dir.filePath("E.csv"));
  EXPECT_FALSE(QFile::exists(dir.filePath("E.csv")));  // deleted as asked

  // Cancelling must give an empty path.
  quandoAppareDialogo([](QFileDialog* d) { d->reject(); });
  EXPECT_EQ(ScegliFileDestinazione("x", dir.path(), ".csv", "File CSV", false, false), "");
}

TEST(DialoghiFile, CartellaConTitoloEPulsanteSeleziona) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("Archivio");
  QString titolo;
  QString pulsante;
  QString proposta;
  // Confirmed as proposed: the starting folder itself.
  quandoAppareDialogo([&](QFileDialog* d) {
    titolo = d->windowTitle();
    // The button keeps its standard Open role and just its text is changed, so it is found by
    // role.
    if (auto* box = d->findChild<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Open)) pulsante = ok->text();
    proposta = d->findChild<QLineEdit*>("fileNameEdit")->text();
    QMetaObject::invokeMethod(d, "accept");
  });
  // Canonical paths are compared because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(QDir(SelezionaCartella(nullptr, dir.path())).canonicalPath(), QDir(dir.path()).canonicalPath());
  EXPECT_EQ(titolo, "Seleziona cartella");
  EXPECT_EQ(pulsante, "Seleziona");
  EXPECT_EQ(proposta, QFileInfo(dir.path()).fileName());

  // The user goes into the folder and types a subfolder's name.
  quandoAppareDialogo([&](QFileDialog* d) {
    // The dialog proposes the starting folder by name, so it must first be moved inside for
    // "Archivio" to be found there.
    d->setDirectory(dir.path());
    d->findChild<QLineEdit*>("fileNameEdit")->setText("Archivio");
    QMetaObject::invokeMethod(d, "accept");
  });
  EXPECT_EQ(QDir(SelezionaCartella(nullptr, dir.path())).canonicalPath(),
            QDir(dir.filePath("Archivio")).canonicalPath());

  quandoAppareDialogo([](QFileDialog* d) { QMetaObject::invokeMethod(d, "reject"); });
  EXPECT_EQ(SelezionaCartella(nullptr, dir.path()), "");
}

// ---- the same routines on a memory table ----

#include "platform/dataset/MemTable.h"

namespace {

// CODICE, QTA (integer), PREZZO, DATA and a calculated field that no export may carry.
void preparaTabella(MemTable& t) {
  // The order of these calls sets the field indexes that aggiungi fills, from 0 for CODICE to 3
  // for DATA. Fields are added before Open.
  ASSERT_TRUE(t.AggiungiCampo("CODICE", TipoDato::Testo, 20));
  ASSERT_TRUE(t.AggiungiCampo("QTA", TipoDato::Intero));
  ASSERT_TRUE(t.AggiungiCampo("PREZZO", TipoDato::Decimale, 15, 5));
  ASSERT_TRUE(t.AggiungiCampo("DATA", TipoDato::Data));
  // The last argument marks the field as calculated.
  ASSERT_TRUE(t.AggiungiCampo("CALC", TipoDato::Testo, 10, 0, true));
  ASSERT_TRUE(t.Open());
}

// Values go in by position, and a shorter list leaves the remaining fields unset; the tests pass
// four, so CALC is not written.
void aggiungi(MemTable& t, const QVariantList& valori) {
  ASSERT_TRUE(t.Append());
  for (int i = 0; i < valori.size(); ++i) t.SetValue(i, valori[i]);
  ASSERT_TRUE(t.Post()) << t.UltimoErrore().toStdString();
}

}  // namespace

TEST(DataSetFile, EsportaCSVDaDueTabelle) {
  MemTable prima;
  preparaTabella(prima);
  aggiungi(prima, {QString("AB"), QVariant(), 2.5, QDate(2024, 5, 1)});
  aggiungi(prima, {QString("tubo 3/4\""), 3, QVariant(), QVariant()});
  MemTable seconda;
  preparaTabella(seconda);
  aggiungi(seconda, {QString("Z"), 1, 0.12345, QDate(2025, 1, 2)});
  // The CampoToCSV overload for a data set takes no row and reads the current record, so the
  // cursor has to be placed first.
  ASSERT_TRUE(prima.First());
  EXPECT_EQ(CampoToCSV(prima, "codice"), "\"AB\"");
  EXPECT_EQ(CampoToCSV(prima, "QTA"), "");
  EXPECT_EQ(CampoToCSV(prima, "MANCA"), "");

  QTemporaryDir dir;
  const QString p = dir.filePath("dati.csv");
  // CALC is asked for by name, so its heading appears, but its value stays empty on each row.
  ASSERT_TRUE(EsportaCSV(prima, &seconda, {"QTA", "CODICE", "PREZZO", "DATA", "CALC"}, p));
  EXPECT_EQ(QString::fromUtf8(leggi(p)).remove(QChar(0xFEFF)),
            "\"QTA\";\"CODICE\";\"PREZZO\";\"DATA\";\"CALC\"\r\n"
            ";\"AB\";2,50000;\"01/05/2024\";\r\n"
            "3;\"tubo 3/4\"\"\";;;\r\n"
            "1;\"Z\";0,12345;\"02/01/2025\";\r\n");
  EXPECT_EQ(prima.RecNo(), 0);  // the cursor did not move
}

TEST(DataSetFile, EsportaExcelSoloCampiDatiConTipi) {
  MemTable t;
  preparaTabella(t);
  aggiungi(t, {QString("A1"), 4, 10.5, QDate(2024, 2, 29)});
  QTemporaryDir dir;
  const QString p = dir.filePath("Elenco.xls");
  QString err;
  ASSERT_TRUE(EsportaExcel(t, p, nullptr, &err)) << err.toStdString();
  CartellaExcel letta;
  ASSERT_TRUE(letta.apri(dir.filePath("Elenco.xlsx")));
  const FoglioExcel& f = letta.foglio(1);
  EXPECT_EQ(f.nome(), "Dati");
  EXPECT_EQ(f.ultimaColonna(), 4);  // CALC left out
  EXPECT_EQ(f.cella(1, 4), QVariant(QString("DATA")));
  EXPECT_EQ(f.cella(2, 1), QVariant(QString("A1")));
  EXPECT_EQ(f.cella(2, 2), QVariant(4.0));
  EXPECT_EQ(f.cella(2, 3), QVariant(10.5));
  EXPECT_EQ(f.cella(2, 4), QVariant(QDate(2024, 2, 29)));

  // A table that was never opened behaves like an empty one: success, and no file.
  MemTable chiusa;
  EXPECT_TRUE(EsportaExcel(chiusa, dir.filePath("chiusa.xlsx")));
  EXPECT_FALSE(QFile::exists(dir.filePath("chiusa.xlsx")));
}

TEST(DataSetFile, ImportaSvuotaEScartaCelleERecordRifiutati) {
  QTemporaryDir dir;
  CartellaExcel sorgente;
  sorgente.nuova("Foglio1");
  FoglioExcel& f = *sorgente.foglioAttivo();
  const QList<QVariantList> righe = {{QString("CODICE"), QString("QTA"), QString("PREZZO"), QString("DATA")},
                                     {QString("A1"), 2.0, 1.25, QDate(2024, 1, 31)},
                                     {QString("A2"), QString("molti"), QString("3,5"), QString("31/12/2024")},
                                     {QString("SCARTA"), 1.0, 1.0, QVariant()}};
  for (int r = 0; r < righe.size(); ++r)
    for (int c = 0; c < righe[r].size(); ++c) f.impostaCella(r + 1, c + 1, righe[r][c]);
  const QString p = dir.filePath("import.xlsx");
  ASSERT_TRUE(sorgente.salva(p));

  MemTable t;
  preparaTabella(t);
  aggiungi(t, {QString("VECCHIA"), 1, 1.0, QVariant()});
  // Returning false refuses the record. The import has to drop that row and still finish with 0.
  t.BeforePost = [](DataSet& d) { return d.Value("CODICE").toString() != "SCARTA"; };
  CartellaExcel excel;
  ASSERT_EQ(ImportaExcelInDataSet(p, 1, excel, t), 0);
  // Three data rows less the refused one; the old record is gone too.
  ASSERT_EQ(t.RecordCount(), 2);
  ASSERT_TRUE(t.First());
  EXPECT_EQ(t.Value("CODICE").toString(), "A1");
  EXPECT_EQ(t.Value("QTA").toInt(), 2);
  EXPECT_DOUBLE_EQ(t.Value("PREZZO").toDouble(), 1.25);
  EXPECT_EQ(t.Value("DATA").toDate(), QDate(2024, 1, 31));
  ASSERT_TRUE(t.Next());
  EXPECT_EQ(t.Value("CODICE").toString(), "A2");
  // "molti" is no integer, so the cell is left null while the rest of its row is imported.
  EXPECT_TRUE(t.Value("QTA").isNull());
  EXPECT_DOUBLE_EQ(t.Value("PREZZO").toDouble(), 3.5);
  // The text in the sheet is read as day, month, year, just as the comma in "3,5" is read as the
  // decimal point.
  EXPECT_EQ(t.Value("DATA").toDate(), QDate(2024, 12, 31));

  CartellaExcel soloIntestazione;
  soloIntestazione.nuova("Dati");
  soloIntestazione.foglioAttivo()->impostaCella(1, 1, QString("CODICE"));
  ASSERT_TRUE(soloIntestazione.salva(dir.filePath("vuoto.xlsx")));
  EXPECT_EQ(ImportaExcelInDataSet(dir.filePath("vuoto.xlsx"), 1, excel, t), 0);
  // A sheet with just headings still empties the table, which held two records.
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_EQ(ImportaExcelInDataSet(dir.filePath("manca.xlsx"), 1, excel, t), -1);
}
