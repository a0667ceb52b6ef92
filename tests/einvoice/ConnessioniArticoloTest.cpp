// Item links to a price list and barcodes from it, asked through the price-list database's own
// search as the library answers (real main and price-list databases).
#include <gtest/gtest.h>

#include "apps/tools/ArticoliDaListino.h"
#include "einvoice/ConnessioniArticolo.h"
#include "einvoice/ServiziFatturaElettronica.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/jobs/ProgrammaDM.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::Articolo;
using orv::test::ProgrammaDM;

// The rows are picked to overlap: ABB123 is also the beginning of ABB1234, so a search for it
// finds two articles. ABB 123 has its barcode in the fourth field and ABB 1234 only in the fifth,
// which the barcode test tells apart.
const QList<Articolo> kListino{
    {"ABB", "123", "INTERRUTTORE", "8012345678901", "", ""},
    {"ABB", "1234", "INTERRUTTORE DOPPIO", "", "8012345678918", ""},
    {"BTI", "0001", "PLACCA", "", "", ""},
    {"BTI", "0002", "PLACCA DOPPIA", "8000000000017", "", ""},
    {"VIM", "77", "SCATOLA", "", "", ""},
};

class Connessioni : public ::testing::Test {
 protected:
  // The list's table must exist before its articles go in, hence the ASSERT that stops the setup.
  // The item search is registered over the same price-list database, so the answers come from the
  // rows just inserted.
  void SetUp() override {
    ASSERT_TRUE(listini->CreaTabellaListino("SONEPAR"));
    orv::test::InserisciArticoli(listini->Connessione(), "SONEPAR", kListino);
    orv::RegistraServiziFatturaElettronica(p.dm());
    p.dm().registra<orv::IArticoliListino>(std::make_unique<orv::ArticoliDaListino>(*listini));
  }
  void articolo(qint64 id, const QString& codart, const QString& codforn = QString(),
                const QString& ean = QString()) {
    p.sql("insert into ARTICOLI (PROGRESSIVO, CODART, CATART, DESCRIZIONE, CODFORNITORE, "
          "CODICEEAN13) values (?, ?, 'MARCA', 'ARTICOLO DI PROVA', ?, ?)",
          {id, codart, codforn, ean});
  }
  void collega(qint64 id, const QString& listino, const QString& sigla, const QString& codice) {
    p.sql("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, SIGLALIS, CODICELIS) values "
          "(0, ?, ?, ?, ?)",
          {id, listino, sigla, codice});
  }
  // Each link is read as LISTINO:CODICELIS in sorted order, so a test compares the whole set at
  // once and does not depend on the order of insertion.
  QStringList collegamenti(qint64 id) {
    QStringList r;
    QSqlQuery q(p.db());
    q.prepare("select LISTINO || ':' || CODICELIS from CONNESSIONI where PROGRESSIVOART = ? "
              "order by LISTINO, CODICELIS");
    q.addBindValue(id);
    EXPECT_TRUE(q.exec());
    while (q.next()) r << q.value(0).toString();
    return r;
  }
  QString barcode(qint64 id) {
    return p.valore("select CODICEEAN13 from ARTICOLI where PROGRESSIVO = ?", {id}).toString();
  }
  // The list is always SONEPAR. Operation 0 creates a missing link, 1 removes links whose code the
  // list no longer has, 3 overwrites the barcode and 4 fills it only when it is empty; forza lets
  // 4 make up a code for an item without a link. The tests read the result as the number of
  // changes, 0 when nothing was done.
  int processa(qint64 id, int operazione, bool forza = false) {
    return p.dm().ProcessaConnessioniArticolo(id, "SONEPAR", operazione, forza);
  }

  // The order of these three members matters: the list database and the program both start in this
  // folder, so it comes first. Destruction runs backwards, so the program, whose registered search
  // refers to *listini, goes before the database it uses.
  orv::test::CartellaListini cartella;
  std::unique_ptr<orv::TDMPexoral> listini = cartella.avvia();
  ProgrammaDM p{cartella.cartella()};
};

TEST_F(Connessioni, SiCreanoESiEliminanoSoloQuelleGiuste) {
  articolo(1, "BTI0001");
  articolo(2, "ABB123");  // matches ABB123 and ABB1234: not one article
  articolo(3, "XYZ", "VIM77");
  articolo(4, "BTI0002");
  articolo(5, "NIENTE");
  EXPECT_EQ(processa(1, 0), 1);
  EXPECT_EQ(processa(1, 0), 0);  // already linked to the list
  EXPECT_EQ(processa(2, 0), 0);
  EXPECT_EQ(processa(3, 0), 1);  // found by the supplier's code
  EXPECT_EQ(processa(5, 0), 0);
  EXPECT_EQ(collegamenti(1), QStringList{"SONEPAR:BTI0001"});
  EXPECT_TRUE(collegamenti(2).isEmpty());
  EXPECT_EQ(collegamenti(3), QStringList{"SONEPAR:VIM77"});
  // The link takes its description and brand from the item (DESCRIZIONE and CATART), not the
  // list's own PLACCA; SIGLALIS is the list's maker code, and the date is set to yesterday.
  EXPECT_EQ(p.valore("select SIGLALIS || '|' || PROPRIETARIO || '|' || DESCRLIS || '|' || MARCA "
                     "|| '|' || ULTDATA from CONNESSIONI where PROGRESSIVOART = 1")
                .toString(),
            "BTI|UTENTE|ARTICOLO DI PROVA|MARCA|" +
                QDate::currentDate().addDays(-1).toString(Qt::ISODate));

  // Three links on one item: one of another list, one good, and one whose code is not in SONEPAR.
  // Only the last may be counted and removed, so the result is 1 although BTI-PERSO is in no list
  // here either.
  collega(4, "LISTINI_METEL", "BTI", "BTI-PERSO");
  collega(4, "SONEPAR", "BTI", "BTI0002");
  collega(4, "SONEPAR", "BTI", "BTI9999");
  EXPECT_EQ(processa(4, 1), 1);
  // The lost link goes; the good one and the other list's stay.
  EXPECT_EQ(collegamenti(4), QStringList({"LISTINI_METEL:BTI-PERSO", "SONEPAR:BTI0002"}));
  EXPECT_EQ(processa(5, 1), 0);
  EXPECT_EQ(processa(4, 2), 0);
}

// Item 6 already has a barcode, so operation 4 leaves it and 3 replaces it with that of the linked
// ABB123. Item 7 has none, so 4 is enough to fill it.
TEST_F(Connessioni, IlBarcodeDalListinoSovrascrittoOMantenuto) {
  articolo(6, "X", "", "1111111111111");
  collega(6, "SONEPAR", "ABB", "ABB123");
  EXPECT_EQ(processa(6, 4), 0);
  EXPECT_EQ(barcode(6), "1111111111111");
  EXPECT_EQ(processa(6, 3), 1);
  EXPECT_EQ(barcode(6), "8012345678901");

  articolo(7, "X");
  collega(7, "SONEPAR", "ABB", "ABB1234");
  EXPECT_EQ(processa(7, 4), 1);
  EXPECT_EQ(barcode(7), "8012345678918");  // only the package's code

  // The forced code is built from the item's number: 800, then 345 padded to nine digits, then the
  // EAN-13 check digit. The weighted sum is 8 + 3*3 + 4 + 5*3 = 36, and 4 brings it to 40, giving
  // 8000000003454.
  articolo(345, "NONCE");
  EXPECT_EQ(processa(345, 3), 0);  // overwriting needs a link
  EXPECT_EQ(processa(345, 4), 0);
  EXPECT_EQ(processa(345, 4, true), 1);
  EXPECT_EQ(barcode(345), "8000000003454");
  EXPECT_EQ(processa(999, 4, true), 0);  // no such item
}

TEST(RigheArticoli, LeRigheDiUnaRispostaDelListino) {
  const auto righe = orv::RigheArticoli(
      "<ARTICOLI><RIGHE><RIGA><SIGLA>ABB</SIGLA><EAN>1</EAN></RIGA><RIGA><SIGLA>BTI</SIGLA>"
      "</RIGA></RIGHE></ARTICOLI>");
  ASSERT_EQ(righe.size(), 2);
  EXPECT_EQ(righe[0].value("EAN"), "1");
  EXPECT_EQ(righe[1].value("SIGLA"), "BTI");
  // Text cut off in the middle gives no rows at all, not the part read so far.
  EXPECT_TRUE(orv::RigheArticoli("<ARTICOLI><RIGHE><RIGA>").isEmpty());
  EXPECT_TRUE(orv::RigheArticoli("").isEmpty());
}

}  // namespace
