// A wholesaler's list of 100,000 generated lines over the 27 partitions, in one run, for each
// format (`--formato N`: 3 ElettroVeneta, 500 Cambielli, 100 ANGAISA AN6, 101 AN7, 11 Sonepar,
// 16 Fabbi, 18 L'Elettrica, 14 Marchiol, 1, 10, 12, 13 and 17 Marini Pandolfi, 2 Finpolo,
// 15 Elfi, 4 MEF, 501 the Cambielli workbook, 800 the price schedule, 1000 and 2000 the generic
// workbook and text through a layout; all of them, one after the other, without it;
// `--senza-memoria` skips step 5):
//   1. the reader alone (no database): at least 500,000 lines per second;
//   2. a bare prepared INSERT of the same rows into a fresh group's 27 tables (for the ANGAISA
//      lists, which update, an UPDATE OR INSERT ... MATCHING (SIGLACODICE)), indexes and
//      trigger active, in one transaction, on a database written asynchronously (the engine's
//      speed, not the disk's);
//   3. the headless import (reader, loader, catalogue, commit) into another fresh group of that
//      database: at least 70 % of the bare rate;
//   4. on a database exactly as the program creates it (forced writes on, the engine's
//      settings): the bare insert again, and the real headless Molvrade from its start to its
//      end (the word index rebuilt included): at least 70 % of that bare rate;
//   5. the real Molvrade for 1,000,000 lines into the same group of that database: under five
//      minutes, its peak memory (its own high-water mark, VmHWM) within 20 % of step 4's (the
//      file is streamed, never held).
// Steps 4 and 5 need the program to find its own layout, so the generic formats (1000, 2000)
// stop at step 3.
// This process's attachments get the importer's page cache (preparaFirebirdCarichi), so that
// each bare insert is measured as the importer's load runs. Exit 1 when a step fails or a
// target is missed.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <algorithm>
#include <vector>

#include "bench/ListiniBench.h"
#include "bench/Misura.h"
#include "importer/CaricatoreListino.h"
#include "importer/ImportaAngaisa.h"
#include "importer/ImportaCambielli.h"
#include "importer/ImportaElettroVeneta.h"
#include "importer/ImportaGrossistiTesto.h"
#include "importer/ImportaMarchiol.h"
#include "importer/ImportaMariniPandolfi.h"
#include "importer/TracciatoImportazione.h"
#include "importer/UIdentificaListini.h"
#include "platform/Excel.h"
#include "platform/Zip.h"
#include "importer/UDMMolvrade.h"
#include "platform/FbClient.h"
#include "pricelist/data/StrutturaListino.h"
#include "tests/support/ScriviDbf.h"

namespace {

// 270 is ten lines for each of the 27 partitions, so the small run still writes to all of them.
// Both the reader and the loader must report exactly this count.
const int kRighe = orv::bench::Dimensione(100000, 270);
const int kRigheGrandi = orv::bench::Dimensione(1000000, 2700);

// One format of the benchmark: its file as identification knows it, the group its preview
// proposes, and how a line is written.
struct Formato {
  int codice;
  const char* nome;
  const char* file;
  const char* gruppo;
  bool aggiorna;  // the reader updates on SIGLACODICE
  // Null when the file has no header line; scriviListino then starts with the articles.
  QByteArray (*testata)();
  // Null for the formats that fill in scrivi, which writes the whole list and is tested first.
  QByteArray (*riga)(int i, const QString& sigla, const QString& codice);
  // Matters only for files ending in .ZIP; a plain text list is written under its own name.
  const char* voce = "LISTINO.TXT";  // the list's name inside a zip
  // Another entry of the zip beside the list, when the format wants one (name, content).
  const char* compagno = nullptr;
  QByteArray (*testoCompagno)() = nullptr;
  // A list that is no text of lines (dBase tables, a workbook, a folder): the whole of it.
  bool (*scrivi)(const QString& file, int righe) = nullptr;
  // The generic readers' layout.
  orv::TracciatoImportazione (*tracciato)() = nullptr;
  // What identification answers when it is not the format's code: a text of a layout of its
  // own is not identified, the user picks the generic text for it.
  int identificato = -1;
};

// Article i's brand and code, the same in every format.
QString siglaDi(int i) {
  // The first character cycles through 27 values, a digit and the letters, and the number through
  // 50. As 27 and 50 share no factor, the pair repeats after 1,350 articles, which gives 1,350
  // brands spread evenly over the partitions. Article 28 has brand "A28" and article 52 has "Y02".
  return QStringLiteral("0ABCDEFGHIJKLMNOPQRSTUVWXYZ")[i % 27] + QStringLiteral("%1").arg(i % 50, 2, 10, QLatin1Char('0'));
}
// Eight padded digits make the code unique for each article and constant in width: 42 gives
// "C00000042".
QString codiceDi(int i) { return QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')); }
QString descrizioneDi(int i) { return QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i); }

// A line the layout refuses to write becomes an empty array, which scriviListino takes as an
// error, so a bad generator stops the run instead of leaving blank lines.
QByteArray scritta(const orv::TracciatoFisso& t, const QHash<QString, QString>& v) {
  return t.scrivi(v).value_or(QByteArray());
}
// Writes testo over r at a position counted from 1, as fixed-width layouts are described, first
// padding with spaces if r is too short. con("AB", 5, "XY") pads to six characters and returns "AB
// XY". What was at those columns is overwritten, so the order of nested calls matters where ranges
// overlap.
QByteArray con(QByteArray r, int posizione, const QByteArray& testo) {
  if (r.size() < posizione + testo.size() - 1) r = r.leftJustified(posizione + testo.size() - 1, ' ');
  r.replace(posizione - 1, testo.size(), testo);
  return r;
}
// The whole part of a price, repeating every 1,000 articles: article 1234 on base 10 gives "244".
// Callers append the decimals in the form their format wants, such as ",50", ".50" or zeros.
QString prezzo(int i, int base) { return QString::number(base + i % 1000); }
// Zero-padded on the left, so cifre(1000, 11) is "00000001000". A number wider than the field is
// not cut and would run into the next column.
QByteArray cifre(int n, int larghezza) { return QByteArray::number(n).rightJustified(larghezza, '0'); }

// Formats 10 and 12 share their line.
QByteArray rigaMP2(int i, const QString& sigla, const QString& codice) {
  return scritta(orv::ImportaListinoMP2::Tracciato(),
                 {{"CODICE2", "W1"}, {"SIGLA", sigla}, {"CODICE", codice},
                  {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA %1").arg(i)}, {"UM", "PZ"},
                  {"DATA", "01/03/2024"}, {"NPEZZI", "1"}, {"NETTISSIMO", prezzo(i, 6) + ",50"},
                  {"PRZPUBBLICO", prezzo(i, 10) + ",25"}, {"NETTO", prezzo(i, 7) + ",50"}});
}

// Finpolo and Elfi: the article line (prices in cents) and the family discounts beside it.
QByteArray rigaAgg(int i, const QString& sigla, const QString& codice) {
  // The last field starts at 269 and takes six characters, so it ends exactly at the 274 of the
  // line.
  QByteArray r(274, ' ');
  // Brand plus "001" here and "F1" at 162 are the pair that scontiFamiglia writes in its own lines
  // at 12 and 4. The two functions have to change together, or the discounts no longer match any
  // article.
  r = con(r, 19, sigla.toLatin1() + "001");
  r = con(r, 25, codice.toLatin1());
  r = con(r, 44, sigla.toLatin1());
  r = con(r, 47, QStringLiteral("ARTICOLO DI PROVA %1").arg(i).toLatin1());
  r = con(r, 87, "PZ");
  r = con(r, 90, cifre(700 + i % 1000, 15));
  r = con(r, 105, cifre(1000 + i % 1000, 15));
  r = con(r, 162, "F1");
  return con(r, 269, "000001");
}
QByteArray scontiFamiglia() {
  QByteArray s;
  // Walks the 1,350 brands in steps of 7, so 193 of them get a discount line. The list therefore
  // holds articles with a family discount and articles without one.
  for (int k = 0; k < 27 * 50; k += 7)
    s += con(con(con(con(QByteArray(66, ' '), 4, "F1"), 12, siglaDi(k).toLatin1() + "001"), 18, "001000"), 24,
             "000500") + "\r\n";
  return s;
}

// Format 2000's default layout: a Metel-like line.
QByteArray rigaMetel(int i, const QString& sigla, const QString& codice) {
  // 141 is the end of the last field, the eight-character date at 134. The columns follow the
  // default text layout that this format's tracciato returns, so the two must agree.
  QByteArray r(141, ' ');
  r = con(r, 1, sigla.toLatin1());
  r = con(r, 4, codice.toLatin1());
  r = con(r, 20, "8001234567890");
  r = con(r, 33, descrizioneDi(i).toLatin1());
  r = con(r, 109, cifre(1000 + i % 1000, 11));
  r = con(r, 120, "000001");
  r = con(r, 129, "PZ");
  return con(r, 134, "20240301");
}

// MEF: a folder of the brands (tab00.DBF) and the articles (MAMG0.DBF).
bool scriviMef(const QString& cartella, int righe) {
  // For this format the path names a folder, and it must exist before the two tables are written
  // into it.
  QDir().mkpath(cartella);
  QList<QVariantList> marche, articoli;
  // k below 1,350 yields each brand once, so every article written below finds its brand in this
  // table. The ID also stays within its four characters.
  for (int k = 0; k < 27 * 50; ++k) marche.append({QString::number(k), siglaDi(k), "PRODUTTORE " + siglaDi(k)});
  articoli.reserve(righe);
  // Values go in by position and must follow the column list passed to scriviDbf below. The
  // description is cut to 40 characters, the width of AA_DES.
  for (int i = 0; i < righe; ++i)
    articoli.append({"M-" + codiceDi(i), siglaDi(i) + "001", codiceDi(i), "8001234567890", descrizioneDi(i).left(40),
                     "PZ", 1.0, 10.0 + i % 1000, 7.0 + i % 1000, 30.0, 10.0, 0.0, QDate(2024, 2, 20), "FS1", "ST1"});
  return orv::test::scriviDbf(QDir(cartella).filePath("tab00.DBF"), {{"ID", 'C', 4}, {"MARCA", 'C', 3}, {"NOME", 'C', 30}},
                              marche) &&
         orv::test::scriviDbf(
             QDir(cartella).filePath("MAMG0.DBF"),
             {{"AA_COD", 'C', 12}, {"AA_MARCA", 'C', 6}, {"AA_CODFOR", 'C', 20}, {"AA_EAN", 'C', 13},
              {"AA_DES", 'C', 40}, {"AA_UM", 'C', 3}, {"AA_PZ", 'N', 8, 2}, {"AA_PRZ", 'N', 12, 3},
              {"AA_PRZ1", 'N', 12, 3}, {"AA_SCONTO1", 'N', 6, 2}, {"AA_SCONTO2", 'N', 6, 2},
              {"AA_SCONTO3", 'N', 6, 2}, {"AA_DATA1", 'D', 8}, {"WOFMSC", 'C', 10}, {"WOFMST", 'C', 10}},
             articoli);
}

// Marini Pandolfi's P_ARTI.DBF.
bool scriviPartiDbf(const QString& file, int righe) {
  QList<QVariantList> articoli;
  articoli.reserve(righe);
  // The order of the values is that of the column definitions below. The date travels as the
  // number 20240301 because its column is numeric with eight digits and no decimals, unlike the
  // true date column of the MEF table.
  for (int i = 0; i < righe; ++i)
    articoli.append({siglaDi(i) + codiceDi(i), "Comet Srl", QStringLiteral("ARTICOLO DI PROVA %1").arg(i),
                     10.0 + i % 1000, 7.0 + i % 1000, 6.0 + i % 1000, 1.0, 20240301.0, "F1", "S1", "P123"});
  return orv::test::scriviDbf(file,
                              {{"a_artfor", 'C', 23}, {"a_nomfor", 'C', 30}, {"a_desart", 'C', 40},
                               {"LVF0GA", 'N', 12, 3}, {"VEB0GA", 'N', 12, 3}, {"Nettissimo", 'N', 12, 3},
                               {"a_moltipv", 'N', 8, 2}, {"DAB0GA", 'N', 8, 0}, {"MET1GA", 'C', 18},
                               {"MET2GA", 'C', 18}, {"a_cod_pand", 'C', 9}},
                              articoli);
}

// A workbook of one sheet: the rows before the articles, then one row per article.
bool scriviCartella(const QString& file, const QList<QVariantList>& prima, int righe,
                    QVariantList (*articolo)(int i), const QString& foglio = QStringLiteral("Listino")) {
  orv::CartellaExcel c;
  c.nuova(foglio);
  orv::FoglioExcel& f = c.foglio(1);
  // Puts a list of values on one row, from column 1 onwards. A null value leaves its cell
  // unwritten but keeps its place, so the values after it stay under their headings.
  auto metti = [&f](int riga, const QVariantList& valori) {
    for (int k = 0; k < valori.size(); ++k)
      if (!valori[k].isNull()) f.impostaCella(riga, k + 1, valori[k]);
  };
  // Preliminary rows come first, and an empty one among them still uses up its row. With four of
  // them, article 0 lands on row 4 + 0 + 1 = 5.
  for (int r = 0; r < prima.size(); ++r) metti(r + 1, prima[r]);
  for (int i = 0; i < righe; ++i) metti(int(prima.size()) + i + 1, articolo(i));
  return c.salva(file);
}

// Shared by the sheet's heading row and by the layout built from headings, so those two cannot
// drift apart. The values of the generic workbook's articles must keep this order.
const QVariantList kIntestazioniGeneriche = {"SIGLA", "CODICE", "DESCRIZIONE", "PRZPUBBLICO", "BASE1", "BASE2",
                                             "NETTISSIMO", "UM"};

// Entries are filled by position, so a nullptr holds the place of a member the format does not
// use, and members left off at the end take their defaults. The lambdas become plain function
// pointers and so cannot capture anything. Without --formato this is also the order of the run.
const Formato kFormati[] = {
    {orv::formato::ElettroVeneta, "ElettroVeneta", "LISTINO.TXT", "ELETTROVENETA", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       return orv::bench::rigaElettroVeneta(sigla, codice,
                                            QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i),
                                            QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0')), i);
     }},
    {orv::formato::Cambielli, "Cambielli", "LISTINOCA.ZIP", "CAMBIELLI", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       // Prices are split over two fields, whole part and cents: article 0 has NETTO "7" with "50"
       // beside it, so 7.50.
       return scritta(orv::ImportaCambielli::Tracciato(),
                      {{"COD_FAMSCO", "F1"}, {"CODICE", codice}, {"UM", "PZ"}, {"NETTO", prezzo(i, 7)},
                       {"NETTO_CENTESIMI", "50"}, {"PRODUTTORE", sigla + QStringLiteral("   PRODUTTORE")},
                       {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)},
                       {"PRZPUBBLICO", prezzo(i, 10)}, {"PRZPUBBLICO_CENTESIMI", "25"}, {"CODICE2", "W1"}});
     }},
    {orv::formato::Angaisa, "ANGAISA AN6", "LISTINO.AN6", "SULVANE_XQ5", true,
     [] {
       // The header record has type T and is written once, before the article records of type R.
       return scritta(orv::ImportaAngaisa::TracciatoTestata(),
                      {{"TIPO", "T"}, {"SIGLA", "A00"}, {"PRODUTTORE", "PRODUTTORE"}, {"ANNO", "2024"},
                       {"MESE", "03"}, {"GIORNO", "01"}, {"VALUTA", "EUR"}});
     },
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaAngaisa::Tracciato(),
                      {{"TIPO", "R"}, {"SIGLA", sigla}, {"PRODUTTORE", "PRODUTTORE " + sigla}, {"CODICE", codice},
                       {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)}, {"UM", "PZ"},
                       {"FAMSTAT", "FAM1"}, {"PREZZO", prezzo(i, 10) + "0000"}, {"QUANTITA", "100"}});
     }},
    {orv::formato::AngaisaAN7, "ANGAISA AN7", "LISTINO.AN7", "SULVANE_XQ5E", true,
     [] {
       return scritta(orv::ImportaAngaisaAN7::TracciatoTestata(),
                      {{"TIPO", "T"}, {"RAGIONE_SOCIALE", "PRODUTTORE"}, {"ANNO", "2024"}, {"MESE", "03"},
                       {"GIORNO", "01"}});
     },
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaAngaisaAN7::Tracciato(),
                      {{"TIPO", "R"}, {"PRODUTTORE", "P001"}, {"SIGLA", sigla}, {"CODICE", codice},
                       {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)}, {"UM", "PZ"},
                       {"QUANTITA", "100"}, {"PREZZO", prezzo(i, 10) + "0000"}, {"FATTORE", "1000"},
                       {"FAMSTAT", "FAM1"}});
     }},
    {orv::formato::Sonepar, "Sonepar", "SONEPAR.TXT", "SONEPAR", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaMazzi::Tracciato(),
                      {{"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA %1").arg(i)},
                       {"PRZPUBBLICO", prezzo(i, 1000)}, {"NETTO", prezzo(i, 700)}, {"UM", "PZ"},
                       {"NPEZZI", "1"}, {"SIGLA", sigla}, {"CODICE", codice}});
     }},
    {orv::formato::Fabbi, "Fabbi", "FABBI.TXT", "FABBI", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       // The named fields go in first, then con sets the article code at column 5 and a "+" at 135
       // and at 143 by position. Doing it the other way round is not possible, since scritta
       // builds a new line from the layout.
       return con(con(con(scritta(orv::ImportaFabbi::Tracciato(),
                              {{"SIGLA", sigla},
                               {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)},
                               {"FAMIGLIA", "F12"}, {"UM", "PZ"}, {"NPEZZI", "1"},
                               {"PRZPUBBLICO", prezzo(i, 10) + ",25"}, {"NETTO", prezzo(i, 7) + ",50"}}),
                          5, codice.toLatin1()),
                      135, "+"),
                  143, "+");
     }},
    {orv::formato::Lelettrica, "L'Elettrica", "LISELE.TXT", "LELETTRICA", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaLelettrica::Tracciato(),
                      {{"CODICE2", "LE" + codice}, {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)},
                       {"CODICE", codice}, {"SIGLA", sigla}, {"UM", "PZ"}, {"PRZPUBBLICO", prezzo(i, 10) + ".25"},
                       {"NETTO", prezzo(i, 7) + ".50"}, {"DATA", "20240301"}});
     }},
    {orv::formato::Marchiol, "Marchiol", "MARCHIOL.TXT", "MARCHIOL", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       QByteArray r = scritta(orv::ImportaMarchiol::Tracciato(),
                              {{"ARTICOLO", "M" + codice}, {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA %1").arg(i)},
                               {"CODICE", codice}, {"GIORNO", "01"}, {"MESE", "03"}, {"ANNO", "24"},
                               {"PRZPUBBLICO", prezzo(i, 10) + "00000"}, {"PEZZI", "1"}, {"UM", "PZ"},
                               {"SIGLA", sigla}, {"NETTO", prezzo(i, 7) + "00000"}, {"PEZZI_NETTO", "10"},
                               {"METEL", sigla}});
       // The three bars are placed after the fields, because they sit at fixed columns and are not
       // among the values given to the layout.
       for (int p : {17, 77, 140}) r = con(r, p, "|");
       return r;
     }},
    {orv::formato::CometMP, "Marini Pandolfi (1)", "LISTINOMP.ZIP", "COMET", false,
     [] { return QByteArray("LISTINO MARINI PANDOLFI                 20240301"); },
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaListinoMP::Tracciato(),
                      {{"SIGLA", sigla}, {"CODICE", codice}, {"EAN", "8001234567890"},
                       {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)},
                       {"PRZPUBBLICO", prezzo(i, 10) + "00000"}, {"NPEZZI", "000100"}, {"VALUTA", "EUR"},
                       {"UM", "PZ"}, {"ANNO", "2024"}, {"MESE", "03"}, {"GIORNO", "01"}, {"FAMSCO", "F1"}});
     },
     "LISTINOMP.TXT"},
    {orv::formato::CometParti, "Marini Pandolfi (12)", "P_ARTI.TXT", "COMET", false, nullptr, rigaMP2},
    {orv::formato::Comet, "Marini Pandolfi (17)", "CL1.ZIP", "COMET", true, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaListinoMP4::Tracciato(),
                      {{"CODICE2", "W1"}, {"SIGLA", sigla}, {"CODICE", codice},
                       {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)}, {"DATA", "20240301"},
                       {"PRZPUBBLICO", prezzo(i, 10) + "00000"}, {"NETTO", prezzo(i, 7) + "00000"}, {"UM", "PZ"}});
     }},
    {orv::formato::CometTxtSch, "Marini Pandolfi (10)", "COMET10.ZIP", "COMET", false, nullptr, rigaMP2,
     "LISTINO.TXT", "LISTINO.SCH", [] { return QByteArray("x\r\n"); }},
    {orv::formato::CometPartiDbf, "Marini Pandolfi (13)", "P_ARTI.DBF", "COMET", false, nullptr, nullptr,
     nullptr, nullptr, nullptr, scriviPartiDbf},
    {orv::formato::Finpolo, "Finpolo", "FINPO.ZIP", "FINPOLO", false, nullptr, rigaAgg, "FINPO.AGG", "FINPO.SCO",
     scontiFamiglia},
    {orv::formato::Elfi, "Elfi", "ELFI.ZIP", "ELFI", false, nullptr, rigaAgg, "LIST01.AGG", "LIST01.SCO", scontiFamiglia},
    {orv::formato::Mef, "MEF", "MEF", "MEF", false, nullptr, nullptr, nullptr, nullptr, nullptr, scriviMef},
    {orv::formato::Cambielli2, "Cambielli (foglio)", "CAMBIELLI.XLSX", "CAMBIELLI", false, nullptr, nullptr, nullptr,
     nullptr, nullptr,
     [](const QString& file, int righe) {
       // One heading row, so the articles start on row 2. Each article's values follow the
       // headings by position; the last one, STATO, is the fourteenth.
       return scriviCartella(file,
                             {{"CDLIN", "titolo", "CATCOD", "DESFOR", "ARTICA", "ARTIFO", "DESCRIZ", "UM", "PREZZO1",
                               "PREZZO2", "CDFOR", "DESLIN", "DESLIS", "STATO"}},
                             righe, [](int i) -> QVariantList {
                               const QString sigla = siglaDi(i);
                               return {"L01", "LUCE - " + sigla + " - " + sigla + " LIGHTING SPA", sigla,
                                       "FORNITORE SRL", codiceDi(i), "F-" + codiceDi(i), descrizioneDi(i), "PZ",
                                       12.5 + i % 1000, 10.0 + i % 1000, "CF1", "Linea uno", "Listino luce", ""};
                             });
     }},
    {orv::formato::Prezziario, "Prezziario", "PREZZIARIO.XLS", "PREZZ1", false, nullptr, nullptr, nullptr, nullptr,
     nullptr,
     [](const QString& file, int righe) {
       // Title, blank row, headings and note take four rows, so the articles start on row 5.
       return scriviCartella(file,
                             {{"Prezziario regionale"},
                              {},
                              {"LIV_0_DESCR", "sigla", "Codlis", "PRZLIS", "SCONTOB", "SCONTOE", "PRZNETTO",
                               "DESCRIZIONE", "DATAULTAGG", "PRODUTTORE", "METEL"},
                              {"(note)"}},
                             righe, [](int i) -> QVariantList {
                               // Only the first article carries the group name in the first
                               // column; the others leave that cell empty. It is the same name as
                               // the format's gruppo.
                               return {i == 0 ? QVariant("PREZZ1") : QVariant(), siglaDi(i), codiceDi(i),
                                       10.0 + i % 1000, 20.0, 5.0, QVariant(), descrizioneDi(i), QDate(2024, 1, 10),
                                       QVariant(), "MET" + codiceDi(i)};
                             },
                             QStringLiteral("LIBRERIA"));
     }},
    {orv::formato::ExcelGenerico, "Foglio generico", "GENERICO.XLSX", "MIOXLS", false, nullptr, nullptr, nullptr,
     nullptr, nullptr,
     [](const QString& file, int righe) {
       return scriviCartella(file, {kIntestazioniGeneriche}, righe, [](int i) -> QVariantList {
         return {siglaDi(i), codiceDi(i), descrizioneDi(i), 10.0 + i % 1000, 20.0, 5.0, QVariant(), "PZ"};
       });
     },
     [] {
       // The layout comes from the same heading list that is written into the workbook. Its GRUPPO
       // must be the format's gruppo, the name the import step loads into.
       QStringList intestazioni;
       for (const QVariant& v : kIntestazioniGeneriche) intestazioni << v.toString();
       orv::TracciatoImportazione t = orv::TracciatoImportazione::DaIntestazioni(intestazioni);
       t.Imposta("GRUPPO", "MIOXLS");
       return t;
     }},
    {orv::formato::TestoGenerico, "Testo generico", "GENERICO.TXT", "MIOTXT", false, nullptr, rigaMetel, nullptr,
     nullptr, nullptr, nullptr,
     [] {
       // The default text layout is used as it is, with just the group set, so rigaMetel has to
       // place its fields where that layout expects them.
       orv::TracciatoImportazione t = orv::TracciatoImportazione::TestoPredefinito();
       t.Imposta("GRUPPO", "MIOTXT");
       return t;
     },
     orv::formato::NonIdentificato},
};

// The list file of the format (with its header line when it has one); `righe` article lines.
bool scriviListino(const Formato& formato, const QString& file, int righe) {
  // A format with a writer of its own takes over completely; header, line and zip handling below
  // do not apply to it.
  if (formato.scrivi) return formato.scrivi(file, righe);
  const bool zip = file.endsWith(QLatin1String(".ZIP"));
  // For an archive the text is first written beside it under the name it will have inside. The
  // test on ".ZIP" is case-sensitive, so a new format must use capitals in its file name.
  const QString testo = zip ? QFileInfo(file).absoluteDir().filePath(QString::fromLatin1(formato.voce)) : file;
  {
    // The surrounding block closes the file before it is zipped; otherwise text still in the
    // buffer could be absent from the archive.
    QFile f(testo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (formato.testata) f.write(formato.testata() + "\r\n");
    for (int i = 0; i < righe; ++i) {
      const QByteArray r = formato.riga(i, siglaDi(i), codiceDi(i));
      // An empty line is how scritta reports values the layout would not take.
      if (r.isEmpty()) return false;
      f.write(r);
      f.write("\r\n");
    }
  }
  if (!zip) return true;
  QStringList voci = {testo};
  if (formato.compagno) {
    voci << QFileInfo(file).absoluteDir().filePath(QString::fromLatin1(formato.compagno));
    QFile f(voci.back());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(formato.testoCompagno()) < 0) return false;
  }
  QFile::remove(file);
  const bool ok = orv::creaZip(file, voci);
  // The loose entries go whether or not the archive was made, so the folder is left with the
  // archive alone.
  for (const QString& v : voci) QFile::remove(v);
  return ok;
}

orv::ContestoLettore contesto(const Formato& formato, const QString& file, const QString& gruppo,
                              orv::TDMMolvrade& dm) {
  orv::ContestoLettore c;
  // A new layout is built for each reader. For the formats that have none the pointer stays null.
  if (formato.tracciato) c.tracciato = std::make_shared<orv::TracciatoImportazione>(formato.tracciato());
  c.nomeFile = file;
  c.gruppo = gruppo;
  // Fixed, so the rows do not depend on the day of the run. Many generated lists carry the same
  // date, 1 March 2024.
  c.decorrenza = QDate(2024, 3, 1);
  c.oggi = QDate::currentDate();
  c.cartellaTemporanea = dm.CartellaTemporanea;
  // The context keeps a pointer, so dm must outlive the reader made from it.
  c.dm = &dm;
  return c;
}

// The reader alone; the rows kept when asked (for the bare insert).
double soloLettura(const Formato& formato, const QString& file, orv::TDMMolvrade& dm,
                   std::vector<orv::RigaListino>* righe) {
  // The group name "X" is a placeholder here, as this function stores nothing.
  const auto l = orv::CreaLettore(formato.codice, contesto(formato, file, "X", dm));
  if (!l) return -1;
  orv::LettoreListino& lettore = *l;
  QElapsedTimer t;
  // Started after the reader is created but before Apri, so opening the list, including whatever
  // unpacking that involves, counts as reading.
  t.start();
  if (!lettore.Apri()) {
    std::fprintf(stderr, "apertura: %s\n", qPrintable(lettore.Errore()));
    return -1;
  }
  orv::RigaListino r;
  int n = 0;
  for (;;) {
    const auto e = lettore.Leggi(r);
    if (e == orv::LettoreListino::Esito::Fine) break;
    if (e == orv::LettoreListino::Esito::Errore) {
      std::fprintf(stderr, "lettura: %s\n", qPrintable(lettore.Errore()));
      return -1;
    }
    // Outcomes other than a row, an error or the end are passed over and not counted.
    if (e != orv::LettoreListino::Esito::Riga) continue;
    ++n;
    // Copying rows into the vector falls inside the timed span, which is why misura takes its
    // reading time from passes without a vector and ignores the time of the pass that collects
    // rows.
    if (righe) righe->push_back(r);
  }
  const double s = t.nsecsElapsed() / 1e9;
  if (n != kRighe) std::fprintf(stderr, "lettura: %d righe di %d\n", n, kRighe);
  // A reader that loses or invents rows gives -1, not a speed, since lines per second would be
  // worked out from kRighe and not from the rows it really returned.
  return n == kRighe ? s : -1;
}

double insertNudo(orv::TDMMolvrade& dm, const std::vector<orv::RigaListino>& righe, bool aggiorna) {
  // The name changes with the clock, for example NUDO12345 for a millisecond count ending in
  // 12345, so the insert gets tables of its own.
  const QString gruppo = QStringLiteral("NUDO%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
  if (!dm.CreaTabellaListino(gruppo)) return -1;
  dm.AttivaDisattivaIndiciTriggerListino(gruppo, true);
  QSqlDatabase& db = dm.Connessione();
  QStringList colonne, segni;
  // Column names and placeholders are collected in the order of Colonne(). The binding below goes
  // by index over NumeroColonne, so that order has to be the order of the values in a row.
  for (const auto& c : orv::listino::Colonne()) {
    colonne << QString::fromLatin1(c.nome);
    segni << QStringLiteral("?");
  }
  // Creating the tables is left out of the time; preparing the statements, running them and
  // committing are in it.
  QElapsedTimer t;
  t.start();
  if (!db.transaction()) return -1;
  std::vector<std::unique_ptr<QSqlQuery>> q;
  // One prepared statement per partition, stored in the order of Lettere(). GetColonna's result is
  // used as an index into this vector, so the two orders must agree.
  for (const QString& l : orv::listino::Lettere()) {
    q.push_back(std::make_unique<QSqlQuery>(db));
    const QString testo = QStringLiteral("INSERT INTO %1_%2 (%3) VALUES (%4)")
                              .arg(gruppo, l, colonne.join(u','), segni.join(u','));
    // Prefixing "UPDATE OR " to the INSERT text gives Firebird's UPDATE OR INSERT, and the
    // MATCHING clause makes SIGLACODICE the key that decides between the two. The lists that
    // update are thus compared with a bare statement that also has to look up the row.
    if (!q.back()->prepare(aggiorna ? QStringLiteral("UPDATE OR ") + testo + QStringLiteral(" MATCHING (SIGLACODICE)")
                                    : testo)) {
      std::fprintf(stderr, "%s\n", qPrintable(q.back()->lastError().text()));
      return -1;
    }
  }
  for (const orv::RigaListino& r : righe) {
    // The first column to settle is the brand's partition: SIGLA picks the table, as the loader's
    // tables are split by it.
    QSqlQuery& s = *q[size_t(orv::GetColonna(r[orv::col::SIGLA].toString()))];
    for (int c = 0; c < orv::col::NumeroColonne; ++c) s.bindValue(c, r.valori[size_t(c)]);
    if (!s.exec()) {
      std::fprintf(stderr, "%s\n", qPrintable(s.lastError().text()));
      db.rollback();
      return -1;
    }
  }
  // Frees the prepared statements before the commit, with the clock still running.
  q.clear();
  if (!db.commit()) return -1;
  return t.nsecsElapsed() / 1e9;
}

double importazione(const Formato& formato, orv::TDMMolvrade& dm, const QString& file) {
  const QString gruppo = QString::fromLatin1(formato.gruppo);
  const auto lettore = orv::CreaLettore(formato.codice, contesto(formato, file, gruppo, dm));
  orv::CaricatoreListino caricatore(dm);
  caricatore.gruppo = gruppo;
  // Progress and event hooks are set empty, so reporting adds nothing to the measured load.
  caricatore.inviaAvanzamento = {};
  caricatore.eventi = {};
  const orv::EsitoCaricamento e = caricatore.Carica(*lettore);
  // Success is not enough: the number of rows written must be the number generated, or the rate
  // worked out by the caller would be wrong.
  if (!e.ok || e.righeScritte != kRighe) {
    std::fprintf(stderr, "importazione: %s (%d righe)\n", qPrintable(e.messaggio), e.righeScritte);
    return -1;
  }
  // The time is the loader's own measure of its run, so creating the reader and the loader here is
  // not part of it.
  return e.secondi;
}

// Steps 1 to 5 for one format (4 and 5 only with `programma`): -1 when a step failed, 0 when a
// target was missed, 1 when all met. `dm` is on the asynchronous database, `forzato` on the
// program's one in `programmaForzato`.
int misura(const Formato& formato, const QString& programma, const QString& programmaForzato,
           const QString& casa, orv::TDMMolvrade& dm, orv::TDMMolvrade& forzato, bool memoria,
           bool passiProgramma) {
  std::printf("\n== %s (formato %d) ==  carico %s\n", formato.nome, formato.codice, qPrintable(orv::bench::carico()));
  const QString file = QDir(programma).filePath(QStringLiteral("dati/") + QString::fromLatin1(formato.file));
  QDir().mkpath(QFileInfo(file).absolutePath());
  if (!scriviListino(formato, file, kRighe)) return -1;
  // A format may state the answer it expects from identification; the default of -1 means its own
  // code. A mismatch is a failure, since the real program would then choose another reader.
  if (orv::Identifica(file, dm.CartellaTemporanea) != (formato.identificato >= 0 ? formato.identificato : formato.codice)) {
    std::fprintf(stderr, "%s: file non identificato\n", formato.nome);
    return -1;
  }
  // Connections already open are reused from the previous format. The one to the forced-writes
  // database is closed further down before the real program starts, so with several formats it is
  // opened again here.
  for (orv::TDMMolvrade* d : {&dm, &forzato})
    if (!d->Connessione().isOpen() && !d->ConnettiDB(d->Connessione(), d->FILE_CONFIGURAZIONE, "Listini", {}, {}, false)) {
      std::fprintf(stderr, "connessione non riuscita\n");
      return -1;
    }

  // The reader's best of three: the machine's other work is not the reader's.
  double lettura = -1;
  for (int i = 0; i < orv::bench::Dimensione(3, 1); ++i) {
    const double s = soloLettura(formato, file, dm, nullptr);
    // A failed pass is skipped and the lowest good time is kept; lettura stays at -1 if none
    // succeeded, which the next check catches.
    if (s >= 0 && (lettura < 0 || s < lettura)) lettura = s;
  }
  std::vector<orv::RigaListino> righe;
  righe.reserve(kRighe);
  // A further pass collects the rows for the bare inserts. Only its success matters, not its time.
  if (soloLettura(formato, file, dm, &righe) < 0 || lettura < 0) return -1;
  const double nudo = insertNudo(dm, righe, formato.aggiorna);
  // 0 marks the step as not run, so the test for negative values below does not take it for a
  // failure.
  const double nudoForzato = passiProgramma ? insertNudo(forzato, righe, formato.aggiorna) : 0;
  righe.clear();
  // clear alone keeps the vector's capacity; this asks for the memory back before the import is
  // measured.
  righe.shrink_to_fit();
  const double importa = importazione(formato, dm, file);
  if (nudo < 0 || nudoForzato < 0 || importa < 0) return -1;

  const double vLettura = kRighe / lettura, vNudo = kRighe / nudo, vImporta = kRighe / importa;
  // Both targets compare rates. A bare insert of 2 s is 50,000 rows per second and an import of
  // 2.5 s is 40,000, so 0.8 passes the 0.7 limit; reading must take at most 0.2 s for 100,000
  // lines.
  bool ok = vLettura >= 500000 && vImporta >= 0.7 * vNudo;
  const char* nudoNome = formato.aggiorna ? "UPDATE OR INSERT nudo:" : "INSERT nudo:";
  std::printf("%d righe\nlettura sola:        %10.0f righe/s (almeno 500000)  %s\n", kRighe, vLettura,
              vLettura >= 500000 ? "ok" : "SOTTO");
  std::printf("database asincrono\n  %-22s %10.0f righe/s\n", nudoNome, vNudo);
  std::printf("  importazione:          %10.0f righe/s (%.0f %% del nudo, almeno 70)  %s\n", vImporta,
              100 * vImporta / vNudo, vImporta >= 0.7 * vNudo ? "ok" : "SOTTO");
  if (!passiProgramma || formato.tracciato) {
    QFile::remove(file);
    return ok ? 1 : 0;
  }

  // The real program on the program's database, with nothing else of ours attached to it.
  forzato.Connessione().close();
  const orv::bench::EsecuzioneMolvrade piccolo = orv::bench::eseguiMolvrade(programmaForzato, file, casa);
  if (!piccolo.ok) {
    std::fprintf(stderr, "Molvrade non riuscito\n");
    return -1;
  }
  // The program's rate uses the time of its whole run, start and end included, while the bare rate
  // covers just the inserts and their commit.
  const double vNudoForzato = kRighe / nudoForzato, vMolvrade = kRighe / piccolo.secondi;
  ok = ok && vMolvrade >= 0.7 * vNudoForzato;
  std::printf("database come lo crea il programma (scritture forzate)\n  %-22s %10.0f righe/s\n", nudoNome,
              vNudoForzato);
  std::printf("  Molvrade --senza-finestra: %6.0f righe/s (%.1f s, %.0f %% del nudo, almeno 70)  %s\n",
              vMolvrade, piccolo.secondi, 100 * vMolvrade / vNudoForzato,
              vMolvrade >= 0.7 * vNudoForzato ? "ok" : "SOTTO");
  if (!memoria) {
    QFile::remove(file);
    return ok ? 1 : 0;
  }
  // The real program again, on a list ten times longer, into the same group.
  if (!scriviListino(formato, file, kRigheGrandi)) return -1;
  // The file has the same name as before but ten times the lines, and goes into the group filled
  // by the previous run. Its peak memory can therefore be set against that run's.
  const orv::bench::EsecuzioneMolvrade grosso = orv::bench::eseguiMolvrade(programmaForzato, file, casa);
  QFile::remove(file);
  if (!grosso.ok) {
    std::fprintf(stderr, "Molvrade non riuscito\n");
    return -1;
  }
  const bool inTempo = grosso.secondi < 300;
  // With a first peak of 200,000 KiB the longer run may reach 240,000. Less memory than before
  // also passes.
  const bool memoriaOk = grosso.piccoKiB <= piccolo.piccoKiB * 1.2;
  std::printf("  Molvrade %d righe: %.1f s (meno di 300)  %s  carico %s\n", kRigheGrandi, grosso.secondi,
              inTempo ? "ok" : "SOPRA", qPrintable(orv::bench::carico()));
  std::printf("memoria %d righe:  %8ld KiB\nmemoria %d righe: %8ld KiB (%+.0f %%, entro 20)  %s\n", kRighe,
              piccolo.piccoKiB, kRigheGrandi, grosso.piccoKiB,
              100.0 * (grosso.piccoKiB - piccolo.piccoKiB) / piccolo.piccoKiB, memoriaOk ? "ok" : "SOPRA");
  // The conditional applies to the three results together: 1 when all hold, otherwise 0. Failures
  // have already left with -1.
  return ok && inTempo && memoriaOk ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Line buffering makes each finished line appear at once even when the output goes to a file,
  // which matters in a run this long, and keeps it in step with the messages on stderr.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Has to come before the first connection, because the page cache is wanted on every attachment
  // this process makes.
  orv::preparaFirebirdCarichi();
  // Declared before the database modules, so these folders are deleted after the modules are gone.
  QTemporaryDir cartella, cartellaForzata, casa;
  const QString programma = cartella.path(), programmaForzato = cartellaForzata.path();
  const QStringList argomenti = QCoreApplication::arguments();
  std::vector<const Formato*> scelti;
  if (const qsizetype f = argomenti.indexOf("--formato"); f >= 0) {
    // A missing or non-numeric N turns into 0, which matches none of the formats, and so ends in
    // the message below with exit code 2.
    const int codice = argomenti.value(f + 1).toInt();
    for (const Formato& formato : kFormati)
      if (formato.codice == codice) scelti.push_back(&formato);
    if (scelti.empty()) {
      std::fprintf(stderr, "formato sconosciuto: %s\n", qPrintable(argomenti.value(f + 1)));
      return 2;
    }
  } else {
    // The pointers refer to the constant table, which lasts as long as the program.
    for (const Formato& formato : kFormati) scelti.push_back(&formato);
  }
  if (argomenti.contains("--solo-lettura")) {
    // The reader alone, for profiling: no database.
    orv::TDMMolvrade dm(programma);
    dm.CartellaTemporanea = QDir(cartella.path()).filePath("LIS");
    QDir().mkpath(dm.CartellaTemporanea);
    for (const Formato* formato : scelti) {
      const QString file = QDir(cartella.path()).filePath(QString::fromLatin1(formato->file));
      if (!scriviListino(*formato, file, kRighe)) return 1;
      double migliore = -1;
      for (int i = 0; i < 5; ++i) {
        const double s = soloLettura(*formato, file, dm, nullptr);
        // One failed pass ends the run here, whereas misura tolerates a failed pass among its
        // timed ones.
        if (s < 0) return 1;
        if (migliore < 0 || s < migliore) migliore = s;
      }
      std::printf("%s, lettura sola: %10.0f righe/s (carico %s)\n", formato->nome, kRighe / migliore,
                  qPrintable(orv::bench::carico()));
    }
    return 0;
  }
  const QString database = orv::bench::cartellaListini(programma);
  // Two folders, each with its own price list database: the first is switched to asynchronous
  // writes below for steps 2 and 3, the second keeps the settings it was created with for steps 4
  // and 5.
  const QString databaseForzato = orv::bench::cartellaListini(programmaForzato);
  if (database.isEmpty() || databaseForzato.isEmpty()) {
    std::fprintf(stderr, "database dei listini non creato\n");
    return 1;
  }
  // Forced writes off: the engine's speed, not the disk's.
  QProcess::execute("gfix", {"-write", "async", database, "-user", "SYSDBA", "-password", "masterkey"});

  orv::TDMMolvrade dm(programma), forzato(programmaForzato);
  for (orv::TDMMolvrade* d : {&dm, &forzato}) {
    // Identification and the readers are given this folder, so it is set and created before the
    // first format is measured.
    d->CartellaTemporanea = QDir(d->CartellaProgramma()).filePath("LIS");
    QDir().mkpath(d->CartellaTemporanea);
  }
  bool ok = true;
  for (const Formato* formato : scelti) {
    // The tiny run takes the program's database with the first format only.
    const int esito = misura(*formato, programma, programmaForzato, casa.path(), dm, forzato,
                             !argomenti.contains("--senza-memoria"),
                             !orv::bench::Piccolo() || formato == scelti.front());
    // A negative result is a step that failed and stops everything, small runs included. A missed
    // target gives 0, which is only remembered, so the remaining formats are still measured.
    if (esito < 0) {
      std::fprintf(stderr, "%s: non riuscito\n", formato->nome);
      return 1;
    }
    ok = ok && esito > 0;
  }
  // In a small run missed targets do not count, so reaching this line is already success.
  return orv::bench::Piccolo() || ok ? 0 : 1;
}
