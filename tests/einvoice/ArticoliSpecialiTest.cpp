// Items for imported rows on a real main database: the special groups with their neutral items,
// made once, and the item of a price-list code found through its link.
#include <gtest/gtest.h>

#include "einvoice/ArticoliSpeciali.h"
#include "tests/einvoice/SupportoFatturaPA.h"

namespace orv::test {
namespace {

// The creation runs twice on one database with counts taken after each run: the first must add
// exactly 11 rows to ARTICOLI, the second must leave both ALBEROARTICOLI and ARTICOLI as they
// were. Groups are looked up by their full code, and a group's neutral item is reached through its
// ACCORPAINTO.
TEST(ArticoliSpeciali, GruppiSpecialiConIlLoroArticoloNeutroUnaVolta) {
  Archivio a;
  ArticoliSpeciali speciali(a.p.dm());
  const int articoliPrima = a.p.valore("select count(*) from ARTICOLI").toInt();
  speciali.CreaArticoliSpeciali();
  const int nodi = a.p.valore("select count(*) from ALBEROARTICOLI").toInt();
  const int articoli = a.p.valore("select count(*) from ARTICOLI").toInt();
  EXPECT_EQ(articoli - articoliPrima, 11);
  for (const char* gruppo : {"OPERAI/TECNICI", "AUTOMEZZI", "VARIE", "VARIE.CANTIERE", "VARIE.VIAGGI(KM)"})
    EXPECT_EQ(a.p.valore("select count(*) from ALBEROARTICOLI where CODICECOMPLETO=? and ACCORPAINTO>0",
                         {QString::fromLatin1(gruppo)}).toInt(), 1) << gruppo;
  speciali.CreaArticoliSpeciali();
  EXPECT_EQ(a.p.valore("select count(*) from ALBEROARTICOLI").toInt(), nodi);
  EXPECT_EQ(a.p.valore("select count(*) from ARTICOLI").toInt(), articoli);
  // The column name is put into the text because a column cannot be a bound parameter; the group
  // code is bound. The value is trimmed so that padding blanks do not break the comparison.
  const auto neutro = [&](const char* gruppo, const char* campo) {
    return a.p.valore(QStringLiteral("select A.%1 from ALBEROARTICOLI T join ARTICOLI A on "
                                     "A.PROGRESSIVO=T.ACCORPAINTO where T.CODICECOMPLETO=?")
                          .arg(QLatin1String(campo)),
                      {QString::fromLatin1(gruppo)})
        .toString()
        .trimmed()
        .toStdString();
  };
  EXPECT_EQ(neutro("VARIE.CANTIERE", "FAMART"), "NEUTRI");
  EXPECT_EQ(neutro("VARIE.CANTIERE", "CATART"), "VARIE");
  EXPECT_EQ(neutro("VARIE.CANTIERE", "CODART"), "CANTIERE");
  // DESCR3 joins the family and the group's full code: NEUTRI + VARIE.CANTIERE.
  EXPECT_EQ(neutro("VARIE.CANTIERE", "DESCR3"), "NEUTRI.VARIE.CANTIERE");
  // A group of a single level has no second part to use as its item code, and gets ND.
  EXPECT_EQ(neutro("AUTOMEZZI", "CODART"), "ND");
  EXPECT_GT(speciali.GetArticoloSpeciale(3), 0);
  // An index without a special item gives -1, which cannot be mistaken for an item's number.
  EXPECT_EQ(speciali.GetArticoloSpeciale(11), -1);
}

TEST(ArticoliSpeciali, ArticoloDalCodiceDelListinoPerIlSuoCollegamento) {
  Archivio a;
  a.p.dm().CreaArticoliAutomatico = false;  // no price-list library here
  a.sql("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE) values "
        "(70, 'F', 'C', 'TB22', 'Tubo')");
  a.sql("insert into CONNESSIONI (PROGRESSIVOART, LISTINO, CODICELIS) values (70, 'SONEPAR', 'TB-22')");
  // Item 71 is deliberately not inserted, so this link points to nothing.
  a.sql("insert into CONNESSIONI (PROGRESSIVOART, LISTINO, CODICELIS) values (71, 'SONEPAR', 'PERSO')");
  ArticoliSpeciali speciali(a.p.dm());
  EXPECT_EQ(speciali.FromArticoloListiniToArticoloOV("SONEPAR", "TB-22", -1, QString()), 70);
  // X has no link, so the item is found by the code in the last argument.
  EXPECT_EQ(speciali.FromArticoloListiniToArticoloOV("SONEPAR", "X", -1, "TB-22"), 70);
  // A link to an item that no longer exists is no link.
  EXPECT_LE(speciali.FromArticoloListiniToArticoloOV("SONEPAR", "PERSO", -1, QString()), 0);
  // The code is linked, but without a price list's name it must not be searched: exactly 0, not
  // 70.
  EXPECT_EQ(speciali.FromArticoloListiniToArticoloOV(QString(), "TB-22", -1, QString()), 0);
}

}  // namespace
}  // namespace orv::test
