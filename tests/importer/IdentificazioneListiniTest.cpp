// Which reader a price file, zip or folder goes to, over generated files; and the small rules of
// the loader (partition of a brand code, dates of eight digits, the progress text, line count).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/util/FileCsvExcel.h"
#include "importer/CaricatoreListino.h"
#include "importer/ImportaElettroVeneta.h"
#include "importer/LettoreListino.h"
#include "importer/MessaggiMolvrade.h"
#include "importer/UIdentificaListini.h"
#include "platform/Interazione.h"
#include "platform/Zip.h"

namespace {

using Voce = QPair<QString, QByteArray>;

// The record is written through the reader's own field layout, so its width and positions follow
// that layout. If the writer gives no value, the result is an empty array.
QByteArray rigaEV() {
  return orv::ImportaElettroVeneta::Tracciato()
      .scrivi({{"DESCRIZIONE", "CAVO"}, {"CODICE", "X1"}, {"SIGLA", "ABB"}, {"PRZPUBBLICO", "10,000"}})
      .value_or(QByteArray());
}

// A line of `n` blanks with the given characters at their 1-based positions.
QByteArray conCaratteri(int n, const QList<QPair<int, char>>& segni) {
  // Starting from blanks fixes the line's length at n whatever characters are set afterwards.
  QByteArray r(n, ' ');
  // Positions count from 1, so {17, '|'} lands at index 16. Each position must lie between 1 and
  // n, or the write falls outside the array.
  for (const auto& [pos, c] : segni) r[pos - 1] = c;
  return r;
}

// One row of the table: what to create on disk and the format code expected for it, with 0 where
// no reader is found.
struct CasoIdentifica {
  // Also becomes the suffix of the test's name, so it must be unique in the table and made only of
  // characters that GoogleTest accepts there.
  const char* nome;
  const char* percorso;  // under the test folder; a ".zip" holds `voci`, no extension a folder
  QList<Voce> voci;      // entries, files of the folder, or (one) the file's content
  int atteso;
};
// GoogleTest finds this by argument lookup and prints the case name on a failure; without it the
// parameter would be shown as raw bytes.
void PrintTo(const CasoIdentifica& c, std::ostream* os) { *os << c.nome; }

class Identificazione : public ::testing::TestWithParam<CasoIdentifica> {};

// The extension of the path decides what is built under the temporary folder: an archive, a folder
// or a single file. Identification then runs on a real path, because some rules look at the path,
// some at the entry names and some at the content.
TEST_P(Identificazione, CodiceDelFormato) {
  const CasoIdentifica& c = GetParam();
  QTemporaryDir dir;
  const QString percorso = QDir(dir.path()).filePath(QString::fromUtf8(c.percorso));
  // QFile does not create missing folders, so the parent, such as "in" or "LISTINOMP", has to
  // exist before anything is written.
  QDir().mkpath(QFileInfo(percorso).absolutePath());
  // The ASSERT inside returns only from the lambda: a file that cannot be opened marks the test as
  // failed, but the body goes on.
  auto scrivi = [](const QString& p, const QByteArray& dati) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dati);
  };
  // The comparison below expects an upper-case extension with its dot, so "in/c.zip" and
  // "in/CL0.ZIP" must both arrive here as ".ZIP".
  const QString estensione = orv::EstensioneListino(percorso);
  if (estensione == ".ZIP") {
    // The entries are written in a folder apart from "in", so nothing but the archive lies beside
    // the path being identified.
    const QString sorgenti = dir.filePath("voci");
    QDir().mkpath(sorgenti);
    QStringList file;
    for (const Voce& v : c.voci) {
      file << QDir(sorgenti).filePath(v.first);
      scrivi(file.last(), v.second);
    }
    QString errore;
    ASSERT_TRUE(orv::creaZip(percorso, file, &errore)) << errore.toStdString();
  } else if (estensione.isEmpty()) {
    // The folder is made even when there are no entries, so "CartellaVuota" tries an existing
    // empty folder and not a missing path.
    QDir().mkpath(percorso);
    for (const Voce& v : c.voci) scrivi(QDir(percorso).filePath(v.first), v.second);
  } else {
    // value(0) yields an empty pair when the list is empty, which gives an empty file instead of
    // an out-of-range access.
    scrivi(percorso, c.voci.value(0).second);
  }
  orv::InterazioneRegistrata interazione;
  EXPECT_EQ(orv::Identifica(percorso, dir.filePath("LIS"), &interazione), c.atteso);
  // Finding no reader is a silent result: the cases that expect 0 must leave no message either.
  EXPECT_TRUE(interazione.messaggi.isEmpty());
}

// Two equal records, each closed by CR LF. The same two records closed by a bare LF are expected
// to give 0.
const QByteArray ev = rigaEV() + "\r\n" + rigaEV() + "\r\n";

// Several rows differ in one thing to pin down a rule. A.DAT with B.DAT gives 17, 0, 1 or 0
// according to the archive's path alone. The FABBI line holds all three MARCHIOL bars plus two '+'
// signs and must give 16, not 14; likewise the two extra files beside MAMG01.DAT turn 4 into 5. An
// unrecognised text gives 0 as a plain file, but 2000 as the single entry of an archive.
INSTANTIATE_TEST_SUITE_P(
    Tabella, Identificazione,
    ::testing::Values(
        CasoIdentifica{"ElettroVeneta", "in/listino.txt", {{"", ev}}, 3},
        CasoIdentifica{"ElettroVenetaRigaDiversa", "in/listino.txt",
                       {{"", rigaEV().left(246) + "\r\n"}}, 0},
        CasoIdentifica{"FineRigaUnixUnaSolaRiga", "in/listino.txt",
                       {{"", rigaEV() + "\n" + rigaEV() + "\n"}}, 0},
        CasoIdentifica{"PArtiTxt", "in/p_arti.txt", {{"", "x\r\n"}}, 12},
        CasoIdentifica{"Lisele", "in/LISELE.TXT", {{"", "x\r\n"}}, 18},
        CasoIdentifica{"An6NelPercorsoDiUnTesto", "in/lista.an6.txt", {{"", "x\r\n"}}, 100},
        CasoIdentifica{"Angaisa7BNellaRiga", "in/a.txt", {{"", conCaratteri(160, {{151, '7'}, {152, 'b'}})}}, 101},
        CasoIdentifica{"Marchiol", "in/m.txt", {{"", conCaratteri(150, {{17, '|'}, {77, '|'}, {140, '|'}})}}, 14},
        CasoIdentifica{"FabbiVinceSuMarchiol", "in/f.txt",
                       {{"", conCaratteri(150, {{17, '|'}, {77, '|'}, {140, '|'}, {135, '+'}, {143, '+'}})}}, 16},
        CasoIdentifica{"TestoQualsiasi", "in/q.txt", {{"", "qualcosa\r\n"}}, 0},
        CasoIdentifica{"An6", "in/x.AN6", {{"", ""}}, 100},
        CasoIdentifica{"An7b", "in/x.an7b", {{"", ""}}, 101},
        CasoIdentifica{"PArtiDbf", "in/P_ARTI.DBF", {{"", ""}}, 13},
        CasoIdentifica{"Prezziario", "in/prezziario.xls", {{"", ""}}, 800},
        CasoIdentifica{"XlsGenerico", "in/altro.xls", {{"", ""}}, 1000},
        CasoIdentifica{"XlsxIlleggibileGenerico", "in/altro.xlsx", {{"", "no"}}, 1000},
        CasoIdentifica{"EstensioneIgnota", "in/x.doc", {{"", ""}}, 0},
        CasoIdentifica{"CartellaMef", "in/MEF", {{"MAMG01.DAT", ""}}, 4},
        CasoIdentifica{"CartellaDravoniVinceSuMef", "in/DRA",
                       {{"MAMG01.DAT", ""}, {"ANAGA001.DAT", ""}, {"SCONT001.DAT", ""}}, 5},
        CasoIdentifica{"CartellaVuota", "in/NIENTE", {}, 0},
        CasoIdentifica{"ZipCometNumero", "in/CL123.zip", {{"A.DAT", "x"}, {"B.DAT", "x"}}, 17},
        CasoIdentifica{"ZipClZeroNonComet", "in/CL0.ZIP", {{"A.DAT", "x"}, {"B.DAT", "x"}}, 0},
        CasoIdentifica{"ZipSottoListinoMP", "LISTINOMP/x.zip", {{"A.DAT", "x"}, {"B.DAT", "x"}}, 1},
        CasoIdentifica{"ZipListinoTxtSch", "in/l.zip", {{"LISTINO.TXT", "x"}, {"LISTINO.SCH", "x"}}, 10},
        CasoIdentifica{"ZipPArti", "in/c.zip", {{"P_ARTI.TXT", "x"}, {"ALTRO.DAT", "x"}}, 12},
        CasoIdentifica{"ZipFinpolo", "in/f.zip", {{"FINPO1.AGG", "x"}, {"FINPO1.SCO", "x"}}, 2},
        CasoIdentifica{"ZipElfi", "in/e.zip", {{"LIST01.AGG", "x"}, {"ALTRO.DAT", "x"}}, 15},
        CasoIdentifica{"ZipCambielli", "in/LISTINOCA.ZIP", {{"LISTINO.TXT", "x"}, {"X.DAT", "x"}}, 500},
        CasoIdentifica{"ZipUnaVoceElettroVeneta", "in/ev.zip", {{"EV.TXT", ev}}, 3},
        CasoIdentifica{"ZipUnaVoceTesto", "in/t.zip", {{"QUALSIASI.TXT", "riga\r\n"}}, 2000},
        CasoIdentifica{"ZipUnaVoceXls", "in/x.zip", {{"FOGLIO.XLS", "x"}}, 1000},
        CasoIdentifica{"ZipDueVociIgnote", "in/d.zip", {{"A.DAT", "x"}, {"B.DAT", "x"}}, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

// An archive that cannot be opened also gives 0, but unlike an unknown format it must tell the
// user, with exactly one message.
TEST(IdentificazioneZip, ArchivioIlleggibileLoDice) {
  QTemporaryDir dir;
  const QString zip = dir.filePath("rotto.zip");
  QFile f(zip);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("non è uno zip");
  // Closing flushes the buffered bytes, so that the identification reads them from disk.
  f.close();
  orv::InterazioneRegistrata interazione;
  EXPECT_EQ(orv::Identifica(zip, dir.filePath("LIS"), &interazione), 0);
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_EQ(interazione.messaggi.first().testo, "Impossibile aprire il file compresso.");
}

// The expected value is an index into the list, or -1 when no entry matches.
struct CasoPresente {
  QStringList lista;
  const char* nome;
  const char* estensione;
  int atteso;
};

// Case is ignored, the extension may come with or without its dot, and an empty name or extension
// matches anything. "LISTINO" with no extension gives 0, the first of two matches, while "txt"
// moves it to 1. "DIR" gives -1 because the folder part of an entry is not its name.
TEST(Presente, NomeEdEstensione) {
  const QStringList l{"dir/listino.sch", "Listino.TXT", "p_arti.dbf"};
  for (const CasoPresente& c : {CasoPresente{l, "listino", "txt", 1}, CasoPresente{l, "LISTINO", "", 0},
                                CasoPresente{l, "", ".DBF", 2}, CasoPresente{l, "DIR", "", -1},
                                CasoPresente{l, "ARTI", ".TXT", -1}})
    EXPECT_EQ(orv::Presente(c.lista, c.nome, c.estensione), c.atteso) << c.nome << " " << c.estensione;
}

// --- the loader's small rules ----------------------------------------------------------------

TEST(GetColonna, PartizioneDellaSigla) {
  // The first character after leading blanks decides: a letter gives its place in the alphabet in
  // either case, from 1 to 26, anything else gives 0, and a blank code gives -1.
  const QList<QPair<QString, int>> casi{{"   ", -1}, {"", -1}, {"9AB", 0}, {"-AB", 0},
                                        {"abb", 1},  {"ABB", 1}, {"Zeta", 26}, {" bti", 2}};
  for (const auto& [sigla, atteso] : casi) EXPECT_EQ(orv::GetColonna(sigla), atteso) << sigla.toStdString();
}

// Missing month and day become 1 and an unreadable year becomes 2000, but a day that does not
// exist, such as 30 February, is left invalid and not adjusted.
TEST(CalcolaDataAAAMMGG, OttoCifre) {
  EXPECT_EQ(orv::CalcolaDataAAAMMGG("20230115"), QDate(2023, 1, 15));
  EXPECT_EQ(orv::CalcolaDataAAAMMGG("2023"), QDate(2023, 1, 1));
  EXPECT_EQ(orv::CalcolaDataAAAMMGG("ABCD0101"), QDate(2000, 1, 1));
  EXPECT_FALSE(orv::CalcolaDataAAAMMGG("20230230").isValid());
}

TEST(MessaggiMolvrade, TestoEBloccoDellAvanzamento) {
  // The total is passed before the count done, yet the text carries them the other way round: 10,
  // 3 becomes "3+10".
  const QString t = orv::TestoAvanzamento("FABBI", 10, 3, QString());
  EXPECT_EQ(t, "FABBI+3+10+3 di 10");
  EXPECT_EQ(t.size(), 18);
  const QByteArray b = orv::BloccoCopyData(t);
  // The 18 characters plus a closing null, at two bytes each, make 38; the low byte comes first,
  // as "F\0" shows.
  EXPECT_EQ(b.size(), 38);
  // The length is given explicitly because the literal holds null bytes, at the first of which the
  // array would otherwise end.
  EXPECT_EQ(b.left(4), QByteArray("F\0A\0", 4));
  EXPECT_EQ(b.right(2), QByteArray(2, '\0'));
  // Exact halves go to the even number: 250.5 gives 250 and 251.5 gives 252. The last argument
  // does not show in the label.
  EXPECT_EQ(orv::EtichettaAvanzamento(1000, 250.5, "x"), "250 di 1000");
  EXPECT_EQ(orv::EtichettaAvanzamento(1000, 251.5, QString()), "252 di 1000");
  // A text that is not empty takes the place of the "1 di 5" part.
  EXPECT_EQ(orv::TestoAvanzamento("G", 5, 1, "Finalizzazione..."), "G+1+5+Finalizzazione...");
  EXPECT_EQ(orv::TestoAvanzamento("G", -1, -1, QString()), "G+-1+-1+-1 di -1");
}

TEST(GetNRighe, ContateSenzaTenereIlFile) {
  QTemporaryDir dir;
  // CR LF, a lone CR and a lone LF each end one line. A last line without an ending still counts,
  // and an ending at the very end opens no further line.
  const QList<QPair<QByteArray, int>> casi{{"", 0},           {"a\r\nb\r\n", 2}, {"a\r\nb", 2},
                                           {"a\nb\rc", 3},    {"\r\n\r\n", 2},   {"solo", 1},
                                           // A CR LF split between two blocks of 64 KiB.
                                           {QByteArray(65535, 'x') + "\r\ny", 2},
                                           {QByteArray(65536, 'x') + "\ny", 2}};
  for (const auto& [dati, atteso] : casi) {
    QFile f(dir.filePath("f.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dati);
    f.close();
    EXPECT_EQ(orv::GetNRighe(f.fileName()), atteso) << dati.toStdString();
  }
  // A missing file counts 0 lines, the same as an empty one.
  EXPECT_EQ(orv::GetNRighe(dir.filePath("manca.txt")), 0);
}

TEST(PreparaFile, IlListinoNellaCartellaDiLavoroLOriginaleIntatto) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("utente"));
  const QByteArray listino = rigaEV() + "\r\n", compagno = "altro\r\n";
  const QString file = dir.filePath("utente/LISTINO.TXT");
  // Only LISTINO.TXT is handed over below; LISTINO.IDX shares its base name and must be copied
  // along with it.
  for (const auto& [nome, dati] : {Voce{file, listino}, Voce{dir.filePath("utente/LISTINO.IDX"), compagno}}) {
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dati);
  }
  QString riga, riga2;
  // The call returns the working folder's path and, with 1 here, fills riga with the file's first
  // line without its CR LF.
  const QString lavoro = orv::PreparaFile(dir.filePath("tmp"), "LAVORO", file, 1, riga, {}, ".TXT", riga2);
  EXPECT_EQ(riga, QString::fromLatin1(rigaEV()));
  // The marker text keeps a missing file distinct from an empty one in the comparisons.
  const auto letto = [](const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(mancante)");
  };
  EXPECT_EQ(letto(QDir(lavoro).filePath("LISTINO.TXT")), listino);
  EXPECT_EQ(letto(QDir(lavoro).filePath("LISTINO.IDX")), compagno);
  // The working folder goes at the end of every import; the user's files stay as they were.
  ASSERT_TRUE(orv::CancellaCartella(lavoro));
  EXPECT_EQ(letto(file), listino);
  EXPECT_EQ(letto(dir.filePath("utente/LISTINO.IDX")), compagno);
  // Prepared again over the old working folder: the same bytes, nothing left of the first run.
  orv::PreparaFile(dir.filePath("tmp"), "LAVORO", file, -1, riga, {}, {}, riga2);
  // The first of these two calls rebuilds the deleted folder, the second finds it already filled.
  // The check below reuses the path from the first preparation, so equal arguments must lead to
  // the same folder.
  orv::PreparaFile(dir.filePath("tmp"), "LAVORO", file, -1, riga, {}, {}, riga2);
  EXPECT_EQ(letto(QDir(lavoro).filePath("LISTINO.TXT")), listino);
  EXPECT_EQ(letto(file), listino);
}

}  // namespace
