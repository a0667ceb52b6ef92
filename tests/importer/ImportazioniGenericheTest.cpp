// The generic imports through a layout, a workbook (format 1000) and a fixed-width text (2000),
// loaded by the one loader into a copy of a started price-list database: the fields read by the
// layout, the merge and the question on a group already loaded, the layout kept and found again
// by the file's name, and refusals that write nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include "importer/CaricatoreListino.h"
#include "importer/ImportaTXT.h"
#include "importer/TracciatiSalvati.h"
#include "importer/TracciatoImportazione.h"
#include "importer/UIdentificaListini.h"
#include "platform/Excel.h"
#include "platform/Interazione.h"
#include "tests/importer/LettoriGrossisti.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::TipoTracciato;
using orv::TracciatoImportazione;
using orv::test::ValoreSql;
using Righe = QList<QVariantList>;

// Builds a workbook cell by cell or a fixed-width text line by line, pairs it with a layout and
// passes both to importa, which runs the reader for the format code through the shared loader. The
// stored rows are then read back from the group the layout names in GRUPPO: MIOXLS for workbooks,
// MIOTXT for texts. The database and the recorded answers belong to the fixture, so a second
// importa within a test meets the rows of the first. The merge, replace and refusal tests depend
// on that order.
constexpr int XLS = orv::formato::ExcelGenerico, TXT = orv::formato::TestoGenerico;

class ImportazioniGeneriche : public orv::test::LettoriGrossisti {
 protected:
  QString cartella(const QString& nome, const Righe& righe) {
    orv::CartellaExcel c;
    c.nuova("Listino");
    // Cells count from 1, so row 0, the headings, lands on sheet row 1. A null value leaves its
    // cell unset, and so does a row shorter than the headings, which is how the tests write empty
    // cells.
    for (int r = 0; r < righe.size(); ++r)
      for (int k = 0; k < righe[r].size(); ++k)
        if (!righe[r][k].isNull()) c.foglio(1).impostaCella(r + 1, k + 1, righe[r][k]);
    const QString p = QDir(lavoro.filePath("in")).filePath(nome);
    EXPECT_TRUE(c.salva(p));
    return p;
  }

  // Runs one whole import. The context and the loader are both given LISTINI, yet the tests find
  // the rows under the layout's GRUPPO, so the layout decides the destination. The layout is
  // copied, so the caller's one is not tied to the reader.
  orv::EsitoCaricamento importa(int codice, const QString& percorso, const TracciatoImportazione& t) {
    orv::ContestoLettore c = contesto(percorso, "LISTINI");
    c.tracciato = std::make_shared<TracciatoImportazione>(t);
    // Questions raised by the reader go to the fixture's object, where a test sets the answers
    // beforehand and reads the messages afterwards.
    c.interazione = &risposte;
    const auto lettore = orv::CreaLettore(codice, c);
    EXPECT_TRUE(lettore);
    orv::CaricatoreListino caricatore(dm);
    caricatore.gruppo = "LISTINI";
    caricatore.inviaAvanzamento = {};
    caricatore.eventi = {};
    return caricatore.Carica(*lettore);
  }

  // With no answer prepared, a question ends as Annulla; the TxtAnnulla case relies on it.
  orv::InterazioneRegistrata risposte;
};

// The position of a heading is its column number: NETTISSIMO is seventh, and the saved layout is
// expected to hold "7". The data rows of the tests follow the same order, so a heading inserted
// here shifts them all.
const QVariantList kIntestazioni = {"SIGLA", "CODICE", "DESCRIZIONE", "PRZPUBBLICO", "BASE1", "BASE2", "NETTISSIMO", "um"};

// The columns come from matching the heading names; GRUPPO has no heading and is set afterwards as
// plain text.
TracciatoImportazione dalFoglio(const QString& gruppo = "MIOXLS") {
  QStringList intestazioni;
  for (const QVariant& v : kIntestazioni) intestazioni << v.toString();
  TracciatoImportazione t = TracciatoImportazione::DaIntestazioni(intestazioni);
  t.Imposta("GRUPPO", gruppo);
  return t;
}

TEST_F(ImportazioniGeneriche, FoglioConLeIntestazioniSenzaToccareIlTracciato) {
  const QString f = cartella("Listino Clienti.xls",
                             {kIntestazioni,
                              {"abc", "a1", "Presa", 100.0, 10.0, 10.0, QVariant(), "pz"},
                              {"ABC", "A2", "Spina", QVariant(), QVariant(), QVariant(), 50.0},
                              {"ABC", QVariant(), "senza codice", 1.0},
                              {"ABC", "A3", "Zero", -99999.0}});
  const orv::EsitoCaricamento e = importa(XLS, f, dalFoglio());
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // Four data rows give three articles, because the one without a code is skipped. The key is
  // SIGLA followed by CODICE in upper case, so "abc" and "a1" are found as ABCA1.
  EXPECT_EQ(tutte("MIOXLS"), 3);
  EXPECT_EQ(valore("MIOXLS", "ABCA1", "DESCRIZIONE").toString(), "PRESA");
  // Two discounts of 10 apply one after the other: 100 becomes 90, then 81, a combined discount of
  // 19 rather than 20.
  EXPECT_NEAR(valore("MIOXLS", "ABCA1", "PRZNETTOBASE").toDouble(), 81.0, 1e-9);
  EXPECT_NEAR(valore("MIOXLS", "ABCA1", "SCACC").toDouble(), 19.0, 1e-9);
  EXPECT_EQ(valore("MIOXLS", "ABCA1", "UM").toString(), "PZ");
  // No heading supplies the currency or the pieces, so these are the workbook import's defaults.
  EXPECT_EQ(valore("MIOXLS", "ABCA1", "VALUTA").toString(), "EUR");
  EXPECT_EQ(valore("MIOXLS", "ABCA1", "NPEZZI").toInt(), 1);
  // The row of A2 has just NETTISSIMO, 50, which fills the list price and the base net price too.
  for (const char* c : {"PRZPUBBLICO", "PRZNETTOBASE", "PRZNETTISSIMO"})
    EXPECT_NEAR(valore("MIOXLS", "ABCA2", c).toDouble(), 50.0, 1e-9) << c;
  // A cell holding -99999 is that number, not an empty cell.
  EXPECT_NEAR(valore("MIOXLS", "ABCA3", "PRZPUBBLICO").toDouble(), -99999.0, 1e-9);
  // The layout kept under the workbook's name, and the window's lookup finds it.
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select FILETIPO from ELENCOLIS where GRUPPO = 'MIOXLS'").toString().trimmed(),
            "LISTINO CLIENTI.XLS");
  // The layout is found again from the full path in its original case, although the name is stored
  // without the folder and in upper case.
  const orv::TracciatoAperto aperto = orv::ApriTracciato(dm, f, TipoTracciato::XLS);
  EXPECT_EQ(aperto.origine, "salvato");
  EXPECT_EQ(aperto.tracciato.Valore("GRUPPO"), "MIOXLS");
  EXPECT_EQ(aperto.tracciato.Valore("NETTISSIMO"), "7");
}

TEST_F(ImportazioniGeneriche, FoglioDueVolteUnisce) {
  ASSERT_TRUE(importa(XLS, cartella("L.xlsx", {kIntestazioni, {"ABC", "A1", "x", 10.0}, {"ABC", "A2", "y", 20.0}}), dalFoglio()).ok);
  // No answer is prepared, and a question would end as Annulla, so this success also shows that a
  // workbook merges into a loaded group without asking. A1 goes from 10 to 30, A2 stays although
  // the second sheet lacks it, and A3 is added: three rows.
  const orv::EsitoCaricamento e =
      importa(XLS, cartella("L.xlsx", {kIntestazioni, {"ABC", "A1", "x", 30.0}, {"ABC", "A3", "z", 40.0}}), dalFoglio());
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte("MIOXLS"), 3);
  EXPECT_DOUBLE_EQ(valore("MIOXLS", "ABCA1", "PRZPUBBLICO").toDouble(), 30.0);
  EXPECT_DOUBLE_EQ(valore("MIOXLS", "ABCA2", "PRZPUBBLICO").toDouble(), 20.0);
}

TEST_F(ImportazioniGeneriche, FoglioCostantiEPredefiniti) {
  TracciatoImportazione t = dalFoglio();
  t.Imposta("SIGLA", "\"xyz\"");  // a constant
  t.Imposta("PRODUTTORE", "Ditta Srl");  // a text that is no number: taken as written
  t.Imposta("BASE1", "0");  // the constant 0, not a column
  // The keys ending in _V give the value to use when the field itself yields none. The sheet has
  // no column for currency, date or pieces, so all three come from here.
  t.Imposta("VALUTA_V", "\"usd\"");
  // The day comes first: 15/01/2024 is stored as 15 January.
  t.Imposta("DATAULTAGG_V", "\"15/01/2024\"");
  t.Imposta("NPEZZI_V", "\"6\"");
  const orv::EsitoCaricamento e = importa(XLS, cartella("C.xlsx", {kIntestazioni, {"ABC", "A1", "x", 10.0}}), t);
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // The key starts with XYZ and not with the ABC of the cell, because the quoted constant takes
  // the place of the column.
  EXPECT_EQ(valore("MIOXLS", "XYZA1", "PRODUTTORE").toString(), "DITTA SRL");
  EXPECT_DOUBLE_EQ(valore("MIOXLS", "XYZA1", "SC1").toDouble(), 0.0);
  EXPECT_EQ(valore("MIOXLS", "XYZA1", "VALUTA").toString(), "USD");
  EXPECT_EQ(valore("MIOXLS", "XYZA1", "ULTAGGIORNAMENTO").toDate(), QDate(2024, 1, 15));
  EXPECT_EQ(valore("MIOXLS", "XYZA1", "NPEZZI").toInt(), 6);
}

// One refusal: modifica spoils a layout that would otherwise load, and messaggio is the exact text
// the loader must return.
struct CasoRifiuto {
  const char* nome;
  int codice;
  std::function<void(TracciatoImportazione&)> modifica;
  const char* messaggio;
};
// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const CasoRifiuto& c, std::ostream* os) { *os << c.nome; }
// The fixture already derives from the GoogleTest base class, so just the parameter interface is
// added; TestWithParam would bring in that base a second time.
class RifiutiGenerici : public ImportazioniGeneriche, public ::testing::WithParamInterface<CasoRifiuto> {};

TEST_P(RifiutiGenerici, NienteScritto) {
  const CasoRifiuto& c = GetParam();
  // Puts one article in the group first. A refused load that wrote something would then show as a
  // second row or as a changed catalogue entry.
  ASSERT_TRUE(importa(XLS, cartella("L.xlsx", {kIntestazioni, {"ABC", "OLD", "x", 10.0}}), dalFoglio()).ok);
  const QString prima = catalogo("MIOXLS");
  TracciatoImportazione t = c.codice == XLS ? dalFoglio() : TracciatoImportazione::TestoPredefinito();
  // Points the text layout at the group just filled, so that TxtAnnulla meets the question. It
  // must come before modifica, which in TxtGruppoMet replaces this same value.
  if (c.codice == TXT) t.Imposta("GRUPPO", "MIOXLS");
  c.modifica(t);
  const QString f = c.codice == XLS ? cartella("N.xlsx", {kIntestazioni, {"ABC", "NEW", "x", 10.0}})
                                    : file({"ABCNEW"}, "N.TXT");
  const orv::EsitoCaricamento e = importa(c.codice, f, t);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.messaggio.toStdString(), c.messaggio);
  EXPECT_EQ(tutte("MIOXLS"), 1);
  EXPECT_EQ(catalogo("MIOXLS"), prima);
}

// One price field is enough for a layout: the headings have no NETTOBASE and still load, so
// XlsSenzaPrezzi must clear all three to be refused. The group name is checked in upper case, as
// "listini_metel" shows. The names become part of the test names, so they must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Casi, RifiutiGenerici,
    ::testing::Values(
        CasoRifiuto{"XlsSenzaCodice", XLS, [](TracciatoImportazione& t) { t.Imposta("CODICE", ""); },
                    "Tracciato incompleto: CODICE"},
        CasoRifiuto{"XlsSenzaPrezzi", XLS,
                    [](TracciatoImportazione& t) { for (const char* p : {"PRZPUBBLICO", "NETTOBASE", "NETTISSIMO"}) t.Imposta(p, ""); },
                    "Tracciato incompleto: PRZPUBBLICO, NETTOBASE, NETTISSIMO"},
        CasoRifiuto{"XlsGruppoMetel", XLS, [](TracciatoImportazione& t) { t.Imposta("GRUPPO", "listini_metel"); },
                    "Il gruppo LISTINI_METEL è riservato ai listini Metel."},
        CasoRifiuto{"XlsGruppoConSpazi", XLS, [](TracciatoImportazione& t) { t.Imposta("GRUPPO", "MIO XLS"); },
                    "Nome del listino non valido: \"MIO XLS\".\rSono ammessi da 1 a 15 caratteri: lettere, cifre "
                    "e \"_\", iniziando con una lettera."},
        CasoRifiuto{"TxtGruppoMet", TXT, [](TracciatoImportazione& t) { t.Imposta("GRUPPO", "MET"); },
                    "Il gruppo MET è riservato ai listini Metel."},
        // The question on the group already loaded, answered Annulla.
        CasoRifiuto{"TxtAnnulla", TXT, [](TracciatoImportazione&) {},
                    "Importazione annullata: il listino non è stato modificato."}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ImportazioniGeneriche, FoglioNonLeggibile) {
  // Plain text under a workbook's extension: the failure comes from opening the file, before the
  // group gets a row in ELENCOLIS.
  const orv::EsitoCaricamento e = importa(XLS, file({"non una cartella"}, "ROTTA.XLSX"), dalFoglio());
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.messaggio.startsWith("Impossibile leggere la cartella Excel ROTTA.XLSX")) << e.messaggio.toStdString();
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select count(*) from ELENCOLIS where GRUPPO = 'MIOXLS'").toInt(), 0);
}

// --- text -----------------------------------------------------------------------------------

// A Metel-like line of the default layout.
QByteArray metel(const QByteArray& sigla, const QByteArray& codice, const QByteArray& prezzo,
                 const QByteArray& data = "20231231") {
  // The line is exactly 141 columns long; the eight-digit date starting at 134 fills it to the
  // end.
  QByteArray r(141, ' ');
  // Positions count from 1. The text overwrites as many columns as it is long, so an overlong
  // value would run into the next field: a code of 16 characters from column 4 ends at 19, just
  // before the EAN at 20.
  auto metti = [&r](int da, const QByteArray& t) { r.replace(da - 1, t.size(), t); };
  metti(1, sigla);
  metti(4, codice);
  metti(20, "8001234567890");
  metti(33, "Interruttore bipolare");
  // Eleven digits, the last two being decimals: "00000012345" is 123.45.
  metti(109, prezzo);
  metti(120, "000010");
  metti(129, "PZ");
  metti(134, data);
  return r;
}

// Changes the group alone; the default layout's own one is LISTINI_TXT.
TracciatoImportazione testo(const QString& gruppo = "MIOTXT") {
  TracciatoImportazione t = TracciatoImportazione::TestoPredefinito();
  t.Imposta("GRUPPO", gruppo);
  return t;
}

TEST_F(ImportazioniGeneriche, TestoColTracciatoPredefinito) {
  const QString f = file({metel("ABC", "0123456789ABCDEF", "00000012345"), metel("ABC", "K2", "00000000100", "20091231"),
                          "   ", metel("ABC", "K3", "00000000100")},
                         "listino.txt");
  const orv::EsitoCaricamento e = importa(TXT, f, testo());
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_TRUE(risposte.messaggi.isEmpty());  // a new group asks nothing
  EXPECT_EQ(tutte("MIOTXT"), 2);  // the blank line ends the reading
  const QString sc = "ABC0123456789ABCDEF";
  EXPECT_EQ(valore("MIOTXT", sc, "CODICE").toString(), "0123456789ABCDEF");
  // CODICE2 is the key cut to 16 characters: the three of ABC and the first 13 of the code.
  EXPECT_EQ(valore("MIOTXT", sc, "CODICE2").toString(), "ABC0123456789ABC");
  EXPECT_EQ(valore("MIOTXT", sc, "EAN").toString(), "8001234567890");
  EXPECT_EQ(valore("MIOTXT", sc, "DESCRIZIONE").toString(), "INTERRUTTORE BIPOLARE");
  EXPECT_DOUBLE_EQ(valore("MIOTXT", sc, "PRZPUBBLICO").toDouble(), 123.45);
  EXPECT_EQ(valore("MIOTXT", sc, "NPEZZI").toInt(), 10);
  EXPECT_EQ(valore("MIOTXT", sc, "ULTAGGIORNAMENTO").toDate(), QDate(2023, 12, 31));
  EXPECT_EQ(valore("MIOTXT", sc, "DATAVAR").toDate(), QDate(2023, 12, 31));
  // Unlike the workbook import, the text one leaves the currency empty when the layout gives none.
  EXPECT_EQ(valore("MIOTXT", sc, "VALUTA").toString(), "");
  // Before 2010: today.
  EXPECT_EQ(valore("MIOTXT", "ABCK2", "ULTAGGIORNAMENTO").toDate(), QDate(2024, 3, 5));
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select FILETIPO from ELENCOLIS where GRUPPO = 'MIOTXT'").toString().trimmed(),
            "LISTINO.TXT");
  EXPECT_EQ(orv::ApriTracciato(dm, f, TipoTracciato::TXT).origine, "salvato");
}

TEST_F(ImportazioniGeneriche, TestoFormatiDelTracciato) {
  TracciatoImportazione t = testo();
  // A field is written as start and length: 11 columns from column 109.
  t.Imposta("PRZPUBBLICO", "109-11");
  // The first character separates the thousands and the second the decimals, so "   1.234,5" is
  // read as 1234.5 once its leading blanks are ignored.
  t.Imposta("PRZPUBBLICO_F", ".,");
  t.Imposta("BASE1", "\"10\"");
  t.Imposta("BASE_F", ",");
  t.Imposta("DATAULTAGG", "134-8");
  // Day, month, year: 31122023 is 31 December 2023.
  t.Imposta("DATA_F", "GGMMAAAA");
  t.Imposta("VALUTA", "\"eur\"");
  const orv::EsitoCaricamento e = importa(TXT, file({metel("ABC", "K1", "   1.234,5", "31122023")}, "L.TXT"), t);
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_DOUBLE_EQ(valore("MIOTXT", "ABCK1", "PRZPUBBLICO").toDouble(), 1234.5);
  // The constant discount of 10 applies to the price just read: 1234.5 × 0.9 = 1111.05.
  EXPECT_NEAR(valore("MIOTXT", "ABCK1", "PRZNETTOBASE").toDouble(), 1111.05, 1e-9);
  EXPECT_EQ(valore("MIOTXT", "ABCK1", "ULTAGGIORNAMENTO").toDate(), QDate(2023, 12, 31));
  EXPECT_EQ(valore("MIOTXT", "ABCK1", "VALUTA").toString(), "EUR");
}

// Lines that leave a field to its default (cut short, blank), a constant typed as a bare
// number, and a description beyond ASCII upper-cased by the full rules (ß becomes SS).
TEST_F(ImportazioniGeneriche, TestoRigheCorteVuoteEAccenti) {
  TracciatoImportazione t = testo();
  t.Imposta("PRZPUBBLICO_V", "\"5\"");
  t.Imposta("UM_V", "\"nr\"");
  // A bare number here is a constant and not a column, so the 10 pieces written in the lines give
  // way to 3.
  t.Imposta("NPEZZI", "3");
  t.Imposta("VALUTA_V", "\"eur\"");
  QString accenti = QString::fromLatin1(metel("abc", "k1", "00000000100"));
  // The replacement is made on characters, before encoding. In UTF-8 é and ß take two bytes each,
  // so the line grows by two bytes, and the price at column 109 comes out as 1.00 if columns are
  // counted on the decoded text.
  accenti.replace(32, 21, QStringLiteral("perché straße").leftJustified(21));
  const QString f =
      file({accenti.toUtf8(), metel("ABC", "K2", "00000000100").left(40), metel("ABC", "K3", "          ")}, "L.TXT");
  const orv::EsitoCaricamento e = importa(TXT, f, t);
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte("MIOTXT"), 3);
  EXPECT_EQ(valore("MIOTXT", "ABCK1", "DESCRIZIONE").toString(), "PERCHÉ STRASSE");
  EXPECT_DOUBLE_EQ(valore("MIOTXT", "ABCK1", "PRZPUBBLICO").toDouble(), 1.0);
  // The unit in the line wins over UM_V, which serves K2, cut before that field.
  EXPECT_EQ(valore("MIOTXT", "ABCK1", "UM").toString(), "PZ");
  EXPECT_EQ(valore("MIOTXT", "ABCK1", "VALUTA").toString(), "EUR");
  // Cut before the price, the unit and the date: their defaults (the price's in its format, N2),
  // today for the date.
  EXPECT_EQ(valore("MIOTXT", "ABCK2", "DESCRIZIONE").toString(), "INTERRUT");
  // The default "5" goes through the same two implied decimals as a price in the file, hence 0.05
  // and not 5.
  EXPECT_DOUBLE_EQ(valore("MIOTXT", "ABCK2", "PRZPUBBLICO").toDouble(), 0.05);
  EXPECT_EQ(valore("MIOTXT", "ABCK2", "UM").toString(), "NR");
  EXPECT_EQ(valore("MIOTXT", "ABCK2", "ULTAGGIORNAMENTO").toDate(), QDate(2024, 3, 5));
  EXPECT_DOUBLE_EQ(valore("MIOTXT", "ABCK3", "PRZPUBBLICO").toDouble(), 0.05);
  for (const char* sc : {"ABCK1", "ABCK2", "ABCK3"}) EXPECT_EQ(valore("MIOTXT", sc, "NPEZZI").toInt(), 3) << sc;
}

TEST_F(ImportazioniGeneriche, TestoGruppoGiaCaricatoSiSostituisceOFonde) {
  ASSERT_TRUE(importa(TXT, file({metel("ABC", "A", "00000000100"), metel("ABC", "B", "00000000200")}, "L.TXT"), testo()).ok);
  // Yes: replaced.
  risposte.risposte = {orv::PrimoPulsante};
  // The new list holds A alone, so B disappears with the replacement and one row is left.
  orv::EsitoCaricamento e = importa(TXT, file({metel("ABC", "A", "00000000300")}, "L.TXT"), testo());
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // One message after two loads: the first found no group and asked nothing.
  ASSERT_EQ(risposte.messaggi.size(), 1);
  EXPECT_EQ(risposte.messaggi[0].testo, orv::ImportaTXT::Domanda());
  EXPECT_EQ(risposte.messaggi[0].pulsanti.join(";").toStdString(), "Sì;OK;Annulla");
  EXPECT_EQ(tutte("MIOTXT"), 1);
  // OK: merged.
  risposte.risposte = {orv::PrimoPulsante + 1};
  // The merge adds C and leaves A at the 3.00 of the replacement.
  e = importa(TXT, file({metel("ABC", "C", "00000000400")}, "L.TXT"), testo());
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte("MIOTXT"), 2);
  EXPECT_DOUBLE_EQ(valore("MIOTXT", "ABCA", "PRZPUBBLICO").toDouble(), 3.0);
}

TEST_F(ImportazioniGeneriche, TracciatoSalvatoIllegibileDaIlPredefinito) {
  ASSERT_TRUE(importa(TXT, file({metel("ABC", "A", "00000000100")}, "L.TXT"), testo()).ok);
  // Spoils the stored layout with a quote that is never closed, while the file name that leads to
  // it stays in place.
  orv::test::EseguiSql(dm.Connessione(), "update ELENCOLIS set CONFIGURAZIONE = '\"rotto' where GRUPPO = 'MIOTXT'");
  const orv::TracciatoAperto aperto = orv::ApriTracciato(dm, QDir(lavoro.filePath("in")).filePath("L.TXT"), TipoTracciato::TXT);
  EXPECT_EQ(aperto.origine, "predefinito");
  ASSERT_EQ(aperto.avvisi.size(), 1);
  EXPECT_TRUE(aperto.avvisi[0].contains("virgolette non chiuse")) << aperto.avvisi[0].toStdString();
  // The fallback is the whole default layout, group included: nothing of MIOTXT is carried over.
  EXPECT_EQ(aperto.tracciato.Valore("GRUPPO"), "LISTINI_TXT");
}

}  // namespace
