// Deadlines of a stored document: instalments of its payment term, thirds, end of month and
// the holder's moves, split payment, the comparison with the stored ones, the rule that keeps
// paid deadlines, the electronic invoice's instalments.
#include <gtest/gtest.h>

#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// Stores an invoice with id 90, lets GeneraScadenze work out its deadlines and compares the rows
// found in SCADENZE, as Rata values, with the expected ones. The fixture prepares payment term T3
// and holder 3; a test that needs other terms, moves or VAT settings changes those tables first,
// then calls Fattura to store and load the head, then Genera. The call returns true even when it
// only shows a message, so the tests look at the messages and the stored rows as well. False is
// kept for a write that failed.
struct Rata {
  QDate data;
  double importo, ritenuta, provvigione;
  bool operator==(const Rata& o) const {
    // qFuzzyCompare is relative, so near zero even a tiny rounding difference would count as
    // unequal. Adding 1 to both sides avoids that for a withholding or commission of 0, while a
    // difference of one cent is still seen.
    return data == o.data && qFuzzyCompare(1 + importo, 1 + o.importo) &&
           qFuzzyCompare(1 + ritenuta, 1 + o.ritenuta) &&
           qFuzzyCompare(1 + provvigione, 1 + o.provvigione);
  }
};
// GoogleTest finds this overload through the type's namespace and uses it to print dates and
// amounts when two lists differ.
void PrintTo(const Rata& r, std::ostream* os) {
  *os << r.data.toString(Qt::ISODate).toStdString() << " " << r.importo << "/" << r.ritenuta << "/"
      << r.provvigione;
}

class Scadenze : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    servizi = a.RegistraServizi();
    // Thirds at 30, 60 and 90 days, same day of the month.
    a.Esegui(
        "insert into PAGAMENTI (CODICE, DESCR, FINEMESE, NDILAZ, MOVPN, EMRIBA, G1, P1, G2, "
        "P2, G3, P3) values ('T3', 'Tre rate', 'N', 3, 'banca', 'R', 30, 33.33, 60, 33.33, "
        "90, 33.34)");
    a.Esegui("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC) values (3, 'C', 'Rossi')");
  }
  // A stored invoice of holder 3, loaded: id 90.
  void Fattura(const QDate& data, double totale, const Campi& altri = {}) {
    // TOTIVA is 18.03 whatever total is passed. It matters only to the split payment test, where
    // it is taken off the total.
    a.Esegui(
        "insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, NUMERO, DATAEMISS, "
        "FILIDESTDOC, RAGSOC1, CAP1, CITTA1, PROV1, CREASCAD, TIPOSCAD, PAG, "
        "TOTALEANETTORITENUTA, TOTIVA, CODIVA1) values (90, 'FAT', 'VEN', 7, ?, 3, 'Rossi', "
        "'10100', 'Torino', 'TO', 'S', 'A', 'T3', ?, 18.03, '022')",
        {data, totale});
    ASSERT_TRUE(a.doc().CaricaDocumento(90));
    // The extra fields change only the loaded head, not the row in DOCT. They count because
    // GeneraScadenze is handed the head table itself.
    if (!altri.isEmpty()) {
      ASSERT_TRUE(a.testa().Edit());
      for (const auto& [c, v] : altri) a.testa().SetValue(c, v);
      ASSERT_TRUE(a.testa().Post());
    }
  }
  // Without forza, deadlines equal to the stored ones are left alone; with it they are written
  // again even if nothing changed.
  bool Genera(bool forza = false) { return a.doc().GeneraScadenze(a.testa(), forza); }
  QList<Rata> Rate() {
    QList<Rata> r;
    QSqlQuery q(a.db());
    // Rows come back by due date, not in the order they were written, so expected lists must be in
    // date order too.
    q.exec(
        "select DATA, IMPORTO, RITENUTA, PROVVIGIONE from SCADENZE where RIFDOC=90 "
        "order by DATA, PROGRESSIVO");
    while (q.next())
      r << Rata{q.value(0).toDate(), q.value(1).toDouble(), q.value(2).toDouble(),
                q.value(3).toDouble()};
    return r;
  }
  int Quante() { return a.Sql("select count(*) from SCADENZE where RIFDOC=90").toInt(); }
  ServiziDiProva* servizi = nullptr;
};

TEST_F(Scadenze, TreRateInTerziDaUnoADueETreMesi) {
  // Each date is counted from the document date: 31 January gives 29 February, 31 March and 30
  // April. Counting from the previous instalment would lose the 31st after February.
  Fattura(QDate(2024, 1, 31), 100);
  ASSERT_TRUE(Genera()) << a.doc().UltimoErrore().toStdString();
  EXPECT_EQ(Rate(), QList<Rata>({{QDate(2024, 2, 29), 33.33, 0, 0},
                                 {QDate(2024, 3, 31), 33.33, 0, 0},
                                 {QDate(2024, 4, 30), 33.34, 0, 0}}));
  EXPECT_EQ(
      a.Sql("select DESC1 from SCADENZE where RIFDOC=90 and DATA=DATE '2024-02-29'").toString(),
      "FATTURA nr. 7 del 31/01/2024");
  EXPECT_EQ(
      a.Sql("select DESC2 from SCADENZE where RIFDOC=90 and DATA=DATE '2024-04-30'").toString(),
      "Rata 3 di 3");
  // The number is padded with spaces on the left to 50 characters, here 49 spaces and "7".
  EXPECT_EQ(a.Sql("select NUMDOC from SCADENZE where RIFDOC=90 rows 1").toString(),
            QString(49, ' ') + "7");
  EXPECT_EQ(a.Sql("select CAPCITTAPROV from SCADENZE where RIFDOC=90 rows 1").toString(),
            "10100 Torino (TO)");
  EXPECT_EQ(a.interazione().testi(), QStringList());
}

TEST_F(Scadenze, UnCentesimoInPiuVaNeiPrimiTerziELaRestaInFondo) {
  // The shares are true thirds, not 33.33%: 100.01 / 3 rounds to 33.34, taken twice, and the last
  // instalment gets the remaining 33.33. With the percentage the first would be 33.33.
  Fattura(QDate(2024, 5, 10), 100.01);
  ASSERT_TRUE(Genera());
  EXPECT_EQ(Rate(), QList<Rata>({{QDate(2024, 6, 10), 33.34, 0, 0},
                                 {QDate(2024, 7, 10), 33.34, 0, 0},
                                 {QDate(2024, 8, 10), 33.33, 0, 0}}));
}

TEST_F(Scadenze, RitenutaEProvvigioneSuddiviseLaRestaNellUltima) {
  // Each amount is split on its own and its last share takes the rest: 20 gives 6.67, 6.67 and
  // 6.66, while 10 gives 3.33, 3.33 and 3.34. The sums therefore match the head exactly.
  Fattura(QDate(2024, 5, 10), 80, {{"RITACC", 20.0}, {"TOTPROVVIGIONE", 10.0}});
  ASSERT_TRUE(Genera());
  EXPECT_EQ(Rate(), QList<Rata>({{QDate(2024, 6, 10), 26.67, 6.67, 3.33},
                                 {QDate(2024, 7, 10), 26.67, 6.67, 3.33},
                                 {QDate(2024, 8, 10), 26.66, 6.66, 3.34}}));
  // Nothing changed: the second call writes nothing, withholding or not.
  const QVariant primo = a.Sql("select min(PROGRESSIVO) from SCADENZE where RIFDOC=90");
  // The lowest key shows whether rows were rewritten, since new rows take new keys. The forced
  // call below changes it, and the count of 3 shows that the old rows were replaced and not added
  // to.
  ASSERT_TRUE(Genera());
  EXPECT_EQ(a.Sql("select min(PROGRESSIVO) from SCADENZE where RIFDOC=90"), primo);
  ASSERT_TRUE(Genera(true));
  EXPECT_NE(a.Sql("select min(PROGRESSIVO) from SCADENZE where RIFDOC=90"), primo);
  EXPECT_EQ(Quante(), 3);
}

TEST_F(Scadenze, FineMeseESpostamentoDelTitolare) {
  // End of month comes first, then the holder's move. The third instalment falls on 10 August,
  // becomes 31 August and moves to 10 September; the other order would end on 30 September.
  a.Esegui("update PAGAMENTI set FINEMESE='S' where CODICE='T3'");
  a.Esegui("update SOGGETTI set SPOSTAAGO=10 where PROGRESSIVO=3");
  Fattura(QDate(2024, 5, 10), 90);
  ASSERT_TRUE(Genera());
  EXPECT_EQ(Rate(), QList<Rata>({{QDate(2024, 6, 30), 30, 0, 0},
                                 {QDate(2024, 7, 31), 30, 0, 0},
                                 {QDate(2024, 9, 10), 30, 0, 0}}));
}

TEST_F(Scadenze, LoSpostamentoEQuelloDelSoggettoPadre) {
  a.Esegui(
      "update PAGAMENTI set FINEMESE='S', NDILAZ=1, G1=30, P1=100, G2=0, G3=0 where CODICE='T3'");
  // Holder 3 has no move of its own, so the 5 can only come from parent 4. One month after 10
  // January is 10 February, the month's end is 29 February, and the move takes it to 5 March.
  a.Esegui(
      "insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, SPOSTAFEB) values (4, 'C', 'Sede', 5)");
  a.Esegui("update SOGGETTI set IDPADRE=4 where PROGRESSIVO=3");
  Fattura(QDate(2024, 1, 10), 50);
  ASSERT_TRUE(Genera());
  EXPECT_EQ(Rate(), QList<Rata>({{QDate(2024, 3, 5), 50, 0, 0}}));
}

TEST_F(Scadenze, ConScissioneDeiPagamentiLeRateNonHannoLIva) {
  // One VAT slot with this ESIGIBILITA is enough to leave out the whole TOTIVA, though slot 1 has
  // an ordinary code: 100 - 18.03 = 81.97, split into 27.32, 27.32 and 27.33.
  a.Esegui("update ALIVA set ESIGIBILITA='S' where CODICE='02S'");
  Fattura(QDate(2024, 5, 10), 100, {{"CODIVA2", "02S"}});
  ASSERT_TRUE(Genera());
  EXPECT_EQ(Rate(), QList<Rata>({{QDate(2024, 6, 10), 27.32, 0, 0},
                                 {QDate(2024, 7, 10), 27.32, 0, 0},
                                 {QDate(2024, 8, 10), 27.33, 0, 0}}));
}

struct CasoSenzaScadenze {
  const char* nome;
  QDate data;
  const char* creaScad;
  qint64 progressivo;
};
void PrintTo(const CasoSenzaScadenze& c, std::ostream* os) { *os << c.nome; }

class SenzaScadenze : public ::testing::TestWithParam<CasoSenzaScadenze> {
 protected:
  Ambiente a{true};
};

TEST_P(SenzaScadenze, NessunaRigaNessunMessaggio) {
  const CasoSenzaScadenze& c = GetParam();
  a.Nuovo({{"PROGRESSIVO", c.progressivo},
           {"DATAEMISS", c.data},
           {"CREASCAD", c.creaScad},
           {"PAG", "B37"},
           {"TOTALEANETTORITENUTA", 100.0}});
  ASSERT_TRUE(a.testa().Post());
  // Forced, so an empty table cannot be explained by the comparison with stored deadlines. The
  // call succeeds: having nothing to generate is not an error.
  ASSERT_TRUE(a.doc().GeneraScadenze(a.testa(), true));
  EXPECT_EQ(a.Sql("select count(*) from SCADENZE").toInt(), 0);
  EXPECT_EQ(a.interazione().testi(), QStringList());
}

// Each case differs in one value from a document of 2024 with CREASCAD "S" and id 90, so the name
// tells which condition alone prevents the deadlines.
INSTANTIATE_TEST_SUITE_P(
    Casi, SenzaScadenze,
    ::testing::Values(CasoSenzaScadenze{"Del2001", QDate(2001, 12, 31), "S", 90},
                      CasoSenzaScadenze{"NonSalvato", QDate(2024, 1, 1), "S", 0},
                      CasoSenzaScadenze{"TipoSenzaScadenze", QDate(2024, 1, 1), "N", 90},
                      CasoSenzaScadenze{"SenzaData", QDate(), "S", 90}));

TEST_F(Scadenze, SenzaPagamentoOConUnCodiceInesistenteLoDice) {
  for (const char* pag : {"", "ZZ9"}) {
    // The head is closed so that the second round starts from a fresh one. The messages are not
    // cleared, which is why the expected text appears twice.
    a.testa().Close();
    a.Nuovo({{"PROGRESSIVO", 90},
             {"DATAEMISS", QDate(2024, 1, 1)},
             {"CREASCAD", "S"},
             {"PAG", pag},
             {"TOTALEANETTORITENUTA", 100.0}});
    ASSERT_TRUE(a.testa().Post());
    ASSERT_TRUE(Genera(true));
  }
  const QString atteso =
      "Modalità di pagamento NON impostata.\rLe scadenze relative al "
      "documento non verranno generate.";
  EXPECT_EQ(a.interazione().testi(), QStringList({atteso, atteso}));
  EXPECT_EQ(Quante(), 0);
}

TEST_F(Scadenze, UnaScadenzaPagataNonSiRicalcola) {
  Fattura(QDate(2024, 5, 10), 100);
  ASSERT_TRUE(Genera());
  // The payment is written straight to the table, so the check has to look at the stored deadlines
  // and not at anything kept in memory.
  a.Esegui(
      "update SCADENZE set STATOPAG='S', TOTPAGATO=33.33 where RIFDOC=90 and "
      "DATA=DATE '2024-06-10'");
  ASSERT_TRUE(a.testa().Edit());
  // The new total makes the deadlines differ, so the unforced call really tries to recalculate.
  // One paid instalment blocks all three: the last stays at 33.34 and the call still returns true.
  a.testa().SetValue("TOTALEANETTORITENUTA", 130.0);
  ASSERT_TRUE(a.testa().Post());
  ASSERT_TRUE(Genera());
  EXPECT_EQ(a.interazione().testi(),
            QStringList({"Impossibile ricalcolare scadenze.\rUna o più scadenze sono state "
                         "fissate oppure risultano registrati pagamenti/riscossioni/ricevute "
                         "bancarie."}));
  EXPECT_EQ(Rate().size(), 3);
  EXPECT_DOUBLE_EQ(Rate().at(2).importo, 33.34);
}

TEST(ScadenzeSenzaRegola, LeScadenzeSalvateNonSiCancellanoMai) {
  // Unlike the fixture, this environment never calls RegistraServizi. The first call has nothing
  // to replace and writes its deadline; the forced one would have to delete it, so it shows a
  // message and leaves it.
  Ambiente a(true);
  a.Esegui(
      "insert into DOCT (PROGRESSIVO, TIPODOC, DATAEMISS, CREASCAD, PAG, "
      "TOTALEANETTORITENUTA) values (90, 'FAT', DATE '2024-05-10', 'S', '001', 10)");
  ASSERT_TRUE(a.doc().CaricaDocumento(90));
  ASSERT_TRUE(a.doc().GeneraScadenze(a.testa(), false));
  EXPECT_EQ(a.Sql("select count(*) from SCADENZE where RIFDOC=90").toInt(), 1);
  EXPECT_EQ(a.Sql("select BANCA_INTERNA from SCADENZE where RIFDOC=90").toString(), "CASSA");
  ASSERT_TRUE(a.doc().GeneraScadenze(a.testa(), true));
  EXPECT_EQ(a.interazione().testi().size(), 1);
  EXPECT_EQ(a.Sql("select count(*) from SCADENZE where RIFDOC=90").toInt(), 1);
}

TEST_F(Scadenze, UnaScritturaRifiutataLasciaLeScadenzeDiPrima) {
  Fattura(QDate(2024, 5, 10), 100);
  ASSERT_TRUE(Genera());
  const QVariant primo = a.Sql("select min(PROGRESSIVO) from SCADENZE where RIFDOC=90");
  a.Esegui("create exception SOLO_PROVA 'rata rifiutata'");
  // The first new instalment passes and the second is refused, when the replacement is already
  // under way. The lowest key proves that the three rows left are the old ones, not a mixture.
  a.Esegui(
      "create trigger SCADENZE_PROVA for SCADENZE active before insert position 9 as "
      "begin if (new.DESC2 = 'Rata 2 di 3') then exception SOLO_PROVA; end");
  EXPECT_FALSE(Genera(true));
  EXPECT_FALSE(a.doc().UltimoErrore().isEmpty());
  EXPECT_EQ(Quante(), 3);
  EXPECT_EQ(a.Sql("select min(PROGRESSIVO) from SCADENZE where RIFDOC=90"), primo);
}

TEST_F(Scadenze, LeRateDellaFatturaElettronicaSonoFisse) {
  Fattura(QDate(2024, 5, 10), 100, {{"RITACC", 10.01}});
  a.doc().L_PagTipoXMLPA = "P";
  // The lists run in parallel, one position for each instalment. The later of the two dates
  // counts: 30 June for the first, 10 June for the second. The third has no readable date and
  // gives no deadline. The amounts come from the lists, not from the thirds of T3.
  a.doc().L_PagDataXMLPA = QStringList({"2024-05-10", "2024-06-10", "nessuna"});
  a.doc().L_PagData2XMLPA = QStringList({"2024-06-30", "2024-06-01", ""});
  a.doc().L_PagImportoXMLPA = QStringList({"60.50", "39.50", "1"});
  a.doc().L_PagIbanXMLPA =
      QStringList({"IT60X0542811101000000123456", "IT02A0301503200000003517230", ""});
  ASSERT_TRUE(Genera());
  EXPECT_EQ(Rate(), QList<Rata>({{QDate(2024, 6, 10), 39.5, 3.34, 0},
                                 {QDate(2024, 6, 30), 60.5, 3.34, 0}}));
  // The joined text reads S, BANCA, R, P and then the IBAN twice, for BANCA_CLI and DESC3. In SQL
  // one null would make the whole string null, so this also shows that all six columns are filled.
  EXPECT_EQ(a.Sql("select FISSATA || MODOPAG || PAGCONRIBA || TIPOSCAD || BANCA_CLI || DESC3 from "
                  "SCADENZE where RIFDOC=90 and DATA=DATE '2024-06-30'")
                .toString(),
            "SBANCARPIT60X0542811101000000123456IT60X0542811101000000123456");
  // The call uses the lists up, so a later one on the same document does not find these
  // instalments waiting again.
  EXPECT_TRUE(a.doc().L_PagDataXMLPA->isEmpty());
  // Fixed: a later call may not replace them.
  ASSERT_TRUE(Genera(true));
  EXPECT_EQ(Quante(), 2);
  EXPECT_EQ(a.interazione().testi().size(), 1);
}

}  // namespace
