// Commissions spread over deadlines and payments, the payment triggers, bulk mode, credit
// limit, letters of intent and grouped collection orders, on a real current database.
#include <QSqlError>
#include <QSqlQuery>

#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// Tests the commission, credit and collection logic held in the database itself, through its
// triggers and stored procedures. Helpers insert documents and rows with the bulkload flag on,
// then deadlines and payments without it, so that the payment triggers do run; the tests then read
// back the figures. The order matters: a deadline points at its document and a payment at its
// deadline. Later fixtures build on this one, adding document types and customer invoices for
// letters of intent, then collection tags for grouped orders.
class Provvigioni : public DatabaseSchema {
 protected:
  void SetUp() override { apriCorrente(); }

  // Heads and rows are written with the document triggers held off, so the figures under
  // test are exactly the ones given here.
  void senzaTriggerDocumenti(const QString& istruzioni) {
    // A USER_TRANSACTION variable lives as long as its transaction. Setting it in the same block
    // as the writes makes sure it covers them, whatever transaction the block runs in.
    ASSERT_TRUE(eseguiSql(db, "execute block as declare variable R integer; begin "
                              "R = rdb$set_context('USER_TRANSACTION', 'bulkload', '1'); " +
                                  istruzioni + " end"));
  }
  // Agent 9 and the name AGENTE NOVE are fixed here because the reassignment test expects them on
  // the deadlines. An empty date is written as null, which the letter of intent tests use for a
  // document not yet issued.
  void documento(qint64 id, const QString& tipo = "FAT", qint64 cliente = 1,
                 const QString& numero = "", const QString& data = "2016-03-05") {
    senzaTriggerDocumenti(QStringLiteral("insert into DOCT (PROGRESSIVO, TIPODOC, FILIDESTDOC, "
                                         "NUMERAZIONE, DATAEMISS, AGE, RAGSOCAGENTE) values "
                                         "(%1, '%2', %3, '%4', %5, 9, 'AGENTE NOVE');")
                              .arg(id)
                              .arg(tipo)
                              .arg(cliente)
                              .arg(numero)
                              .arg(data.isEmpty() ? "null" : "date '" + data + "'"));
  }
  // The key comes from the generator, so one document can take several rows; NRIGA stays 1 for
  // each of them.
  void riga(qint64 doc, const QString& provv, int agente = 1, const QString& calcola = "S") {
    senzaTriggerDocumenti(QStringLiteral("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, "
                                         "IMPORTOPROVV, AGE, CALCOLALO) values (gen_id("
                                         "GEN_DOCD_ID, 1), %1, 1, %2, %3, '%4');")
                              .arg(doc)
                              .arg(provv)
                              .arg(agente)
                              .arg(calcola));
  }
  // Starts with agent 0, so that a later change by RIASSEGNA_AGE can be seen. Without a value for
  // pagato, TOTPAGATO is a typed null, which is different from a paid amount of zero.
  void scadenza(qint64 id, qint64 doc, const QString& data, const QString& importo,
                qint64 soggetto = 1, const QString& tipo = "A",
                const QVariant& pagato = QVariant(QMetaType(QMetaType::Double))) {
    ASSERT_TRUE(eseguiSql(db,
                          "insert into SCADENZE (PROGRESSIVO, RIFDOC, DATA, IMPORTO, RIFSOGG, "
                          "TIPOSCAD, TOTPAGATO, AGE) values (?, ?, ?, ?, ?, ?, ?, 0)",
                          {id, doc, data, importo, soggetto, tipo, pagato}));
  }
  // The triggers are left on, so inserting a payment is enough to spread the document's commission
  // and work out the payment's share. An invalid liquidata is bound as a null string, meaning not
  // settled.
  void pagamento(qint64 id, qint64 scad, const QString& importo, const QVariant& liquidata = {},
                 const QString& data = "2016-06-01") {
    ASSERT_TRUE(eseguiSql(db,
                          "insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, IMPORTO, "
                          "LIQUIDATA, DATAPAGRISC) values (?, ?, 1, ?, ?, ?)",
                          {id, scad, importo,
                           liquidata.isValid() ? liquidata : QVariant(QMetaType(QMetaType::QString)),
                           data}));
  }
  // A null or missing value converts to 0, so an expected 0 here does not tell null from zero.
  double cifra(const QString& sql, const QVariantList& p = {}) {
    return valore(db, sql, p).toDouble();
  }
  // Reads the bulkload flag in the same block as the statements, since it would be gone with the
  // transaction. A null result means that the flag is not set. The block declares R, so the
  // statements passed in may use it too.
  QVariant bulkDopo(const QString& istruzioni, bool primaAttivo = false) {
    QSqlQuery q(db);
    const QString sql =
        "execute block returns (B varchar(10)) as declare variable R integer; begin " +
        QString(primaAttivo ? "R = rdb$set_context('USER_TRANSACTION', 'bulkload', '1'); " : "") +
        istruzioni + " B = rdb$get_context('USER_TRANSACTION', 'bulkload'); suspend; end";
    // Besides recording the failure, it returns a text that matches neither null nor '1', so the
    // caller's own check fails as well.
    if (!q.exec(sql) || !q.next()) {
      ADD_FAILURE() << q.lastError().text().toStdString();
      return QStringLiteral("errore");
    }
    return q.value(0);
  }
};

struct CasoSpalma {
  const char* nome;
  const char* provvigione;
  // Listed in date order; quote holds the expected share at the same index.
  QList<const char*> importi;  // deadlines, due one month apart
  QList<double> quote;
};
void PrintTo(const CasoSpalma& c, std::ostream* os) { *os << c.nome; }
class Spalma : public Provvigioni, public ::testing::WithParamInterface<CasoSpalma> {};

TEST_P(Spalma, QuoteProporzionaliConResto) {
  const CasoSpalma& c = GetParam();
  documento(1);
  riga(1, c.provvigione);
  // This row and the next two must add nothing. The large 999 would show at once in
  // TOTPROVVIGIONE, which has to equal the first row's commission alone.
  riga(1, "999", 0);         // no agent
  riga(1, "999", 1, "N");    // not counted
  riga(1, "null");           // no commission
  // Deadlines written in reverse date order: the last by date takes the remainder.
  for (qsizetype i = c.importi.size() - 1; i >= 0; --i)
    scadenza(10 + i, 1, QStringLiteral("2016-%1-10").arg(i + 1, 2, 10, QChar('0')), c.importi[i]);
  // Each deadline gets its share by amount, rounded to cents, and the last by date gets what is
  // left. With 10.00 over three deadlines of 100, the first two get 3.33 and the last 10.00 - 6.66
  // = 3.34. When the amounts are all zero there is no proportion to use, so the last one takes the
  // whole 50.
  ASSERT_TRUE(eseguiSql(db, "execute procedure SPALMAPROVVIGIONI(1)"));
  EXPECT_DOUBLE_EQ(cifra("select TOTPROVVIGIONE from DOCT where PROGRESSIVO = 1"),
                   QString(c.provvigione).toDouble());
  // Key 10 + i is the deadline of month i + 1. With no deadlines the loop does nothing and only
  // the document total is checked.
  for (qsizetype i = 0; i < c.quote.size(); ++i)
    EXPECT_DOUBLE_EQ(cifra("select PROVVIGIONE from SCADENZE where PROGRESSIVO = ?", {10 + i}),
                     c.quote[i])
        << "scadenza " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Spalma,
    ::testing::Values(CasoSpalma{"TrecentoTrecentoQuattrocento", "100.00", {"300", "300", "400"},
                                 {30, 30, 40}},
                      CasoSpalma{"TreDaCento", "10.00", {"100", "100", "100"}, {3.33, 3.33, 3.34}},
                      CasoSpalma{"ScadenzeAZero", "50.00", {"0", "0"}, {0, 50}},
                      CasoSpalma{"UnaScadenza", "7.77", {"123.45"}, {7.77}},
                      CasoSpalma{"NessunaScadenza", "12.00", {}, {}}),
    [](const auto& info) { return std::string(info.param.nome); });

// Follows one commission of 50 on a deadline of 1000 through two payments, of which only the first
// is settled, and checks the figures on payment, deadline and document after each step.
TEST_F(Provvigioni, PagamentiMaturanoELiquidano) {
  documento(1);
  riga(1, "50");
  scadenza(10, 1, "2016-04-30", "1000");
  // The trigger alone spreads the commission here, as the test never calls SPALMAPROVVIGIONI. The
  // deadline gets the full 50 and the payment 50 * 400 / 1000 = 20, which stays out of
  // SPETTANZEMATURATE until the payment is settled.
  pagamento(100, 10, "400");
  EXPECT_EQ(valore(db, "select LIQUIDATA from PAGRISC where PROGRESSIVO = 100").toString(), "");
  EXPECT_DOUBLE_EQ(cifra("select PROVVIGIONE from SCADENZE where PROGRESSIVO = 10"), 50);
  EXPECT_DOUBLE_EQ(cifra("select PROVVDALIQUIDARE from PAGRISC where PROGRESSIVO = 100"), 20);
  EXPECT_DOUBLE_EQ(cifra("select SPETTANZEMATURATE from SCADENZE where PROGRESSIVO = 10"), 0);

  // A value in LIQUIDATA marks the payment as settled; the update trigger then carries its 20 to
  // the deadline and to the document.
  ASSERT_TRUE(eseguiSql(db, "update PAGRISC set LIQUIDATA = 'L1' where PROGRESSIVO = 100"));
  EXPECT_DOUBLE_EQ(cifra("select SPETTANZEMATURATE from SCADENZE where PROGRESSIVO = 10"), 20);
  EXPECT_DOUBLE_EQ(cifra("select TOTPROVVIGIONELIQUIDATA from DOCT where PROGRESSIVO = 1"), 20);

  // The second payment earns 50 * 600 / 1000 = 30. The settled one must keep its 20 when the
  // shares are worked out again.
  pagamento(101, 10, "600", {}, "2016-07-01");
  EXPECT_DOUBLE_EQ(cifra("select PROVVDALIQUIDARE from PAGRISC where PROGRESSIVO = 101"), 30);
  EXPECT_DOUBLE_EQ(cifra("select PROVVDALIQUIDARE from PAGRISC where PROGRESSIVO = 100"), 20);

  EXPECT_DOUBLE_EQ(cifra("select V_RES from CALCOLAPROVVMATURATA(1)"), 50);
  struct CasoData {
    const char* data;
    double maturata;
    double liquidata;
  };
  // The payments are dated 1 June and 1 July. Before both, nothing has matured; on 15 June only
  // the first counts, 20 matured and 20 settled; at year end both have matured, 20 + 30 = 50,
  // while the settled part is still 20.
  for (const CasoData& c : {CasoData{"2016-01-01", 0, 0}, CasoData{"2016-06-15", 20, 20},
                            CasoData{"2016-12-31", 50, 20}}) {
    SCOPED_TRACE(c.data);
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare("select V_MATURATA, V_LIQUIDATA from CALCOLAPROVVMATELIQADATA(1, ?)"));
    q.addBindValue(QString(c.data));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), c.maturata);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), c.liquidata);
  }

  // Deleting a payment leaves the figures as they were.
  ASSERT_TRUE(eseguiSql(db, "delete from PAGRISC where PROGRESSIVO = 100"));
  EXPECT_DOUBLE_EQ(cifra("select SPETTANZEMATURATE from SCADENZE where PROGRESSIVO = 10"), 20);
}

// The first payment covers the whole deadline and takes the full commission of 10. The next one
// finds nothing left to share: it must be stored with 0, without an error and without changing the
// 10 already settled.
TEST_F(Provvigioni, SaldatoIlDovutoUnNuovoPagamentoNonFallisce) {
  documento(1);
  riga(1, "10");
  scadenza(10, 1, "2016-04-30", "100");
  pagamento(100, 10, "100");
  ASSERT_TRUE(eseguiSql(db, "update PAGRISC set LIQUIDATA = 'L1' where PROGRESSIVO = 100"));
  pagamento(101, 10, "20");
  EXPECT_DOUBLE_EQ(cifra("select PROVVDALIQUIDARE from PAGRISC where PROGRESSIVO = 101"), 0);
  EXPECT_DOUBLE_EQ(cifra("select PROVVDALIQUIDARE from PAGRISC where PROGRESSIVO = 100"), 10);
  EXPECT_EQ(valore(db, "select count(*) from PAGRISC").toInt(), 2);
}

TEST_F(Provvigioni, ChiaviOltreIlLimiteDegliInteri) {
  // Above 2147483647, the largest 32-bit integer, so a key held in an INTEGER variable anywhere
  // along the way would overflow.
  const qint64 grande = 3000000000LL;
  documento(1);
  riga(1, "10");
  scadenza(grande, 1, "2016-04-30", "100");
  scadenza(grande + 1, 1, "2016-05-31", "100");
  // The 10 is split evenly over two deadlines of 100, 5 each, and paying 50 of the second earns
  // half of its share, 2.5. The payment has the same key as the first deadline but refers to the
  // second, so mixing up the two keys would show.
  pagamento(grande, grande + 1, "50");
  EXPECT_DOUBLE_EQ(cifra("select PROVVIGIONE from SCADENZE where PROGRESSIVO = ?", {grande}), 5);
  EXPECT_DOUBLE_EQ(cifra("select PROVVDALIQUIDARE from PAGRISC where PROGRESSIVO = ?", {grande}),
                   2.5);
}

TEST_F(Provvigioni, SenzaPagamentiMaturataZero) {
  documento(1);
  riga(1, "10");
  scadenza(10, 1, "2016-04-30", "100");
  EXPECT_DOUBLE_EQ(cifra("select V_RES from CALCOLAPROVVMATURATA(1)"), 0);
}

// One statement that does commission work, the state of bulk mode before it, and the state
// expected after it.
struct CasoBulk {
  const char* nome;
  const char* istruzioni;
  bool primaAttivo;
  const char* atteso;  // nullptr = not set
};
void PrintTo(const CasoBulk& c, std::ostream* os) { *os << c.nome; }
class Bulk : public Provvigioni, public ::testing::WithParamInterface<CasoBulk> {};

// The commission work must hand the flag back as it found it: unset if it was unset, '1' if the
// caller had already set it. SpalmaGiaAttivo covers the second case, where simply clearing the
// flag at the end would switch the caller's own bulk mode off.
TEST_P(Bulk, RipristinatoComePrima) {
  documento(1);
  riga(1, "10");
  scadenza(10, 1, "2016-04-30", "100");
  const QVariant b = bulkDopo(GetParam().istruzioni, GetParam().primaAttivo);
  if (GetParam().atteso)
    EXPECT_EQ(b.toString(), GetParam().atteso);
  else
    EXPECT_TRUE(b.isNull()) << b.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Bulk,
    ::testing::Values(
        CasoBulk{"Pagamento",
                 "insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, IMPORTO) values (100, 10, "
                 "1, 50);",
                 false, nullptr},
        CasoBulk{"Spalma", "execute procedure SPALMAPROVVIGIONI(1);", false, nullptr},
        CasoBulk{"Spalma2", "execute procedure SPALMAPROVVIGIONI2(10);", false, nullptr},
        CasoBulk{"SpalmaGiaAttivo", "execute procedure SPALMAPROVVIGIONI(1);", true, "1"}),
    [](const auto& info) { return std::string(info.param.nome); });

// A write that fails inside the commission work must not leave bulk mode on for the rest of
// the caller's transaction: the stock and order triggers would then skip every later row.
struct CasoBulkErrore {
  const char* nome;
  const char* tabellaGuasta;  // its before-update trigger fails while 'fallisci' is set
  const char* istruzione;
  bool primaAttivo;
  const char* atteso;  // nullptr = not set
};
void PrintTo(const CasoBulkErrore& c, std::ostream* os) { *os << c.nome; }
class BulkErrore : public Provvigioni, public ::testing::WithParamInterface<CasoBulkErrore> {};

TEST_P(BulkErrore, RipristinatoAncheSeFallisce) {
  const CasoBulkErrore& c = GetParam();
  documento(1);
  riga(1, "10");
  scadenza(10, 1, "2016-04-30", "100");
  // Inserted before the failing trigger exists, so that SPALMAPROVVIGIONI2 has a payment row to
  // update and can fail on it.
  pagamento(100, 10, "40");
  ASSERT_TRUE(eseguiSql(db, "create exception E_GUASTO 'guasto di prova'"));
  // The trigger raises only while the 'fallisci' variable is '1', so other updates go through.
  // Position 99 makes it fire after the before-update triggers with a lower position.
  ASSERT_TRUE(eseguiSql(db, QStringLiteral("create trigger GUASTO_BU for %1 before update "
                                           "position 99 as begin if (rdb$get_context("
                                           "'USER_TRANSACTION', 'fallisci') = '1') then "
                                           "exception E_GUASTO; end")
                                .arg(c.tabellaGuasta)));
  // The inner block catches the error so that execution goes on to read the flag. Firebird does
  // not undo context variables when it undoes a failed block, so a flag set before the error stays
  // set unless the commission code puts it back itself.
  const QString istruzioni =
      "R = rdb$set_context('USER_TRANSACTION', 'fallisci', '1'); "
      "begin " + QString(c.istruzione) + " when any do R = 0; end "
      "R = rdb$set_context('USER_TRANSACTION', 'fallisci', null); ";
  const QVariant b = bulkDopo(istruzioni, c.primaAttivo);
  if (c.atteso)
    EXPECT_EQ(b.toString(), c.atteso);
  else
    EXPECT_TRUE(b.isNull()) << b.toString().toStdString();
  // The failure still reaches the caller.
  QSqlQuery q(db);
  // Runs the same statement without a handler. The first run's handler undid the work of its
  // block, so payment 101 is not there and can be inserted again; the error text then has to be
  // that of E_GUASTO and not some other failure.
  EXPECT_FALSE(q.exec("execute block as declare variable R integer; begin "
                      "R = rdb$set_context('USER_TRANSACTION', 'fallisci', '1'); " +
                      QString(c.istruzione) + " end"));
  EXPECT_TRUE(q.lastError().text().contains("guasto di prova")) << q.lastError().text().toStdString();
}

// SPALMAPROVVIGIONI is made to fail once on DOCT and once on SCADENZE, so the flag is checked for
// an error at two different writes of the same procedure.
INSTANTIATE_TEST_SUITE_P(
    Casi, BulkErrore,
    ::testing::Values(
        CasoBulkErrore{"Pagamento", "DOCT",
                       "insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, IMPORTO) values "
                       "(101, 10, 1, 50);",
                       false, nullptr},
        CasoBulkErrore{"Spalma", "DOCT", "execute procedure SPALMAPROVVIGIONI(1);", false, nullptr},
        CasoBulkErrore{"Spalma2", "PAGRISC", "execute procedure SPALMAPROVVIGIONI2(10);", false,
                       nullptr},
        CasoBulkErrore{"SpalmaScadenze", "SCADENZE", "execute procedure SPALMAPROVVIGIONI(1);",
                       false, nullptr},
        CasoBulkErrore{"SpalmaGiaAttivo", "DOCT", "execute procedure SPALMAPROVVIGIONI(1);", true,
                       "1"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Provvigioni, PagamentoInModalitaBulkNonCambiaProvvigioni) {
  documento(1);
  riga(1, "10");
  scadenza(10, 1, "2016-04-30", "100");
  // With bulk mode already on, the payment triggers must leave the commissions alone: nothing is
  // spread over the deadline, and the payment keeps the 5 given here instead of a computed share.
  // The returned flag is not needed, but a failing block is still reported by bulkDopo.
  bulkDopo("insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, IMPORTO, LIQUIDATA, "
           "PROVVDALIQUIDARE) values (100, 10, 1, 50, 'L', 5);",
           true);
  EXPECT_DOUBLE_EQ(cifra("select PROVVIGIONE from SCADENZE where PROGRESSIVO = 10"), 0);
  EXPECT_DOUBLE_EQ(cifra("select SPETTANZEMATURATE from SCADENZE where PROGRESSIVO = 10"), 0);
  EXPECT_DOUBLE_EQ(cifra("select PROVVDALIQUIDARE from PAGRISC where PROGRESSIVO = 100"), 5);
}

TEST_F(Provvigioni, RiassegnaAgenteDopoIlPrimoGennaio2012) {
  documento(1);
  // The limit is strict: a deadline on 1 January 2012 keeps agent 0, while one on the next day
  // takes agent 9 and the name from its document.
  scadenza(10, 1, "2012-01-01", "100");
  scadenza(11, 1, "2012-01-02", "100");
  scadenza(12, 77, "2016-01-02", "100");  // its document does not exist
  ASSERT_TRUE(eseguiSql(db, "execute procedure RIASSEGNA_AGE"));
  EXPECT_EQ(valore(db, "select AGE from SCADENZE where PROGRESSIVO = 10").toInt(), 0);
  EXPECT_EQ(valore(db, "select AGE from SCADENZE where PROGRESSIVO = 11").toInt(), 9);
  EXPECT_EQ(valore(db, "select RS_AGE from SCADENZE where PROGRESSIVO = 11").toString().trimmed(),
            "AGENTE NOVE");
  EXPECT_EQ(valore(db, "select AGE from SCADENZE where PROGRESSIVO = 12").toInt(), 0);
}

struct CasoFido {
  const char* nome;
  // Credit limit of the customer; 0 means no limit, and the result is then 0.
  const char* fido;
  // Document type passed to the procedure; '*' skips the check against the customer's list of
  // types.
  const char* tipo;
  double atteso;
};
void PrintTo(const CasoFido& c, std::ostream* os) { *os << c.nome; }
class Fido : public Provvigioni, public ::testing::WithParamInterface<CasoFido> {};

// Customer 5 has 7700 + 300 = 8000 still open, and the call adds a new amount of 3000. With a
// limit of 10000 the excess is 11000 - 10000 = 1000; with 20000 it is 11000 - 20000 = -9000, so a
// negative result is the credit still available. A type missing from STRINGAFIDO, such as ODC,
// gives 0.
TEST_P(Fido, FuoriFido) {
  const CasoFido& c = GetParam();
  ASSERT_TRUE(eseguiSql(db, "insert into SOGGETTI (PROGRESSIVO, RAGSOC, IMPORTOFIDO, STRINGAFIDO) "
                            "values (5, 'ROSSI', ?, '|FAT|DDT|')",
                        {QString(c.fido)}));
  // Document 0 is given because only the customer and the amounts matter here.
  scadenza(10, 0, "2016-01-31", "7700", 5);                // nothing paid yet (null)
  scadenza(11, 0, "2016-02-28", "500", 5, "A", 200.0);     // 300 still open
  scadenza(12, 0, "2016-03-31", "400", 5, "A", 400.0);     // paid
  scadenza(13, 0, "2016-03-31", "900", 6);                 // another customer
  QSqlQuery q(db);
  ASSERT_TRUE(q.prepare("select FUORI_FIDO from GETFIDOCLI(5, 3000, ?)"));
  q.addBindValue(QString(c.tipo));
  ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
  EXPECT_DOUBLE_EQ(q.value(0).toDouble(), c.atteso);
  // It only reads: the unpaid amounts stay as they were.
  EXPECT_EQ(valore(db, "select count(*) from SCADENZE where TOTPAGATO is null").toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Casi, Fido,
                         ::testing::Values(CasoFido{"TipoCompreso", "10000", "FAT", 1000},
                                           CasoFido{"TipoEscluso", "10000", "ODC", 0},
                                           CasoFido{"OgniTipo", "10000", "*", 1000},
                                           CasoFido{"EntroIlFido", "20000", "DDT", -9000},
                                           CasoFido{"SenzaFido", "0", "FAT", 0}),
                         [](const auto& info) { return std::string(info.param.nome); });

class LetteraIntento : public Provvigioni {
 protected:
  void SetUp() override {
    // Must come first: it opens the database into which the document types are written.
    Provvigioni::SetUp();
    // FAT and NAC are both invoicing types but differ in the third value, FLAG_SYS; the tests
    // expect the first to add and the second to subtract. ODC shares VEN with FAT but is an order,
    // so it must stay out.
    for (const char* r : {"'FAT', 'FATTURA', 'VEN', 'FATTURAZIONE'",
                          "'NAC', 'NOTA DI CREDITO', 'RVE', 'FATTURAZIONE'",
                          "'ODC', 'ORDINE DA CLIENTE', 'VEN', 'ORDINE'"})
      ASSERT_TRUE(eseguiSql(db, QStringLiteral("insert into TIPODOCEM (CODICE, DESCRIZIONE, "
                                               "FLAG_SYS, TIPOSUCOMMESSA) values (%1)")
                                    .arg(r)));
  }
  // The parameter riga chooses which numbered pair of VAT code and taxable amount is filled, for
  // example CODIVA2 and IMPO2, since the calculation has to look at more than the first pair. The
  // head must be inserted before the update. Each document belongs to customer 5 and uses its key
  // as its number.
  void fattura(qint64 id, const QString& tipo, int riga, const QString& data = "2016-03-05",
               const QString& iva = "N08", const QString& imponibile = "1000") {
    documento(id, tipo, 5, QString::number(id), data);
    senzaTriggerDocumenti(QStringLiteral("update DOCT set CODIVA%1 = '%2', IMPO%1 = %3 where "
                                         "PROGRESSIVO = %4;")
                              .arg(riga)
                              .arg(iva, imponibile)
                              .arg(id));
  }
  // The sum is returned as a QVariant so that a test can tell null from zero. On failure the count
  // is -1, which no test expects.
  std::pair<int, QVariant> calcolo() {
    QSqlQuery q(db);
    if (!q.exec("select OUT_NROP, OUT_SUMIMPO from CALCOLO_DI(5, date '2016-01-01', "
                "date '2016-12-31', 'N08')") ||
        !q.next()) {
      ADD_FAILURE() << q.lastError().text().toStdString();
      return {-1, {}};
    }
    return {q.value(0).toInt(), q.value(1)};
  }
};

// The credit note takes away both its amount and one operation: 1000 + 1000 - 1000 = 1000, and 2 -
// 1 = 1.
TEST_F(LetteraIntento, FattureMenoNoteDiCredito) {
  fattura(1, "FAT", 1);
  fattura(2, "FAT", 2);
  fattura(3, "NAC", 1);
  const auto [operazioni, somma] = calcolo();
  EXPECT_EQ(operazioni, 1);
  EXPECT_DOUBLE_EQ(somma.toDouble(), 1000);
}

TEST_F(LetteraIntento, SommeUgualiContanoEntrambe) {
  // Documents 1, 2 and 3 have the same amount in different pairs; if equal rows were merged as
  // duplicates, only 1000 would be left of their 3000.
  fattura(1, "FAT", 1);
  fattura(2, "FAT", 2);
  fattura(3, "FAT", 3, "");            // no issue date: counts in every period
  fattura(4, "FAT", 1, "2015-12-31");  // outside the period
  fattura(5, "ODC", 1);                // not an invoicing type
  // The taxable amount has another VAT code and is left out, but the transport charge set below
  // has N08 and counts. The sum is 3 * 1000 + 50 = 3050, while the number of operations stays at
  // 3.
  fattura(6, "FAT", 1, "2016-03-05", "022");
  senzaTriggerDocumenti("update DOCT set CODIVATRASP = 'N08', TRASPORTO = 50 where "
                        "PROGRESSIVO = 6;");
  const auto [operazioni, somma] = calcolo();
  EXPECT_EQ(operazioni, 3);
  EXPECT_DOUBLE_EQ(somma.toDouble(), 3050);
}

// With no matching document the count is 0 but the sum is null, not zero.
TEST_F(LetteraIntento, NessunDocumentoSommaNulla) {
  const auto [operazioni, somma] = calcolo();
  EXPECT_EQ(operazioni, 0);
  EXPECT_TRUE(somma.isNull());
}

class RibaAccorpata : public LetteraIntento {
 protected:
  // Adds what the grouping needs to a plain deadline of customer 5: the bank BK and the batch in
  // PAGCONRIBA.
  void scadenzaRiba(qint64 id, qint64 doc, const QString& data, const QString& importo,
                    const QString& riba = "RB1") {
    scadenza(id, doc, data, importo, 5);
    ASSERT_TRUE(eseguiSql(db, "update SCADENZE set BANCA_CLI = 'BK', PAGCONRIBA = ? where "
                              "PROGRESSIVO = ?",
                          {riba, id}));
  }
};

TEST_F(RibaAccorpata, GruppiPerDataClienteBanca) {
  ASSERT_TRUE(eseguiSql(db, "insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (5, 'ROSSI')"));
  // The bank name is null on purpose. It must count as empty text, giving " AG. 3" with the
  // leading space, and must not turn the whole description into null.
  ASSERT_TRUE(eseguiSql(db, "insert into BAPP (CODICE, ABI, CAB, BANCA, AGENZIA) values "
                            "('BK', '01005', '03200', null, 'AG. 3')"));
  fattura(15, "FAT", 1);
  fattura(16, "FAT", 1);
  fattura(17, "FAT", 1);
  // Two groups are expected. On 30 April there is 100 + 200 = 300 for documents 15 and 16; on 31
  // May there is 300 + 40 = 340, with document 17 listed once although two of its deadlines are in
  // the group.
  scadenzaRiba(10, 15, "2016-04-30", "100");
  scadenzaRiba(11, 16, "2016-04-30", "200");
  scadenzaRiba(12, 17, "2016-05-31", "300");
  scadenzaRiba(13, 17, "2016-05-31", "40", "ALTRA");  // in the batch through its payment only
  pagamento(100, 13, "40");
  // The deadline itself is tagged ALTRA, so this tag on its payment is the only link between the
  // 40 and batch RB1.
  ASSERT_TRUE(eseguiSql(db, "update PAGRISC set PAGCONRIBA = 'RB1' where PROGRESSIVO = 100"));

  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("select RES_DATA, RES_IMPORTO, RES_DOC, RES_DENOMBANCA, RES_RAGSOC, RES_ABI "
                     "from RIBA_ACCORPATA('RB1') order by RES_DATA, RES_RAGSOC"))
      << q.lastError().text().toStdString();
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toDate(), QDate(2016, 4, 30));
  EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 300);
  // The type description is written once before its documents, and the dates have no leading
  // zeros.
  EXPECT_EQ(q.value(2).toString(), "FATTURA 15 del 5/3/16, 16 del 5/3/16");
  EXPECT_EQ(q.value(3).toString(), " AG. 3");
  EXPECT_EQ(q.value(4).toString().trimmed(), "ROSSI");
  EXPECT_EQ(q.value(5).toString().trimmed(), "01005");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toDate(), QDate(2016, 5, 31));
  EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 340);
  EXPECT_EQ(q.value(2).toString(), "FATTURA 17 del 5/3/16");
  EXPECT_FALSE(q.next());
}

// Each document adds about 22 characters to the list, so 1500 of them need some 33000, far more
// than the 8000 allowed. The list must be cut and end with " ...", while the amount still covers
// every deadline: 1500 * 10 = 15000.
TEST_F(RibaAccorpata, MoltiDocumentiNonFalliscono) {
  ASSERT_TRUE(eseguiSql(db,
      "execute block as declare variable I integer = 0; declare variable R integer; begin "
      "R = rdb$set_context('USER_TRANSACTION', 'bulkload', '1'); "
      "while (I < 1500) do begin "
      "  insert into DOCT (PROGRESSIVO, TIPODOC, NUMERAZIONE, DATAEMISS) values "
      "    (1000 + :I, 'FAT', '2016/' || (1000 + :I), date '2016-03-05'); "
      "  insert into SCADENZE (PROGRESSIVO, RIFDOC, DATA, IMPORTO, RIFSOGG, BANCA_CLI, "
      "    PAGCONRIBA) values (1000 + :I, 1000 + :I, date '2016-04-30', 10, 5, 'BK', 'RB1'); "
      "  I = I + 1; "
      "end end"));
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("select RES_IMPORTO, RES_DOC from RIBA_ACCORPATA('RB1')"))
      << q.lastError().text().toStdString();
  // A selectable procedure does its work as rows are fetched, so an overflow could appear here
  // even after exec has succeeded.
  ASSERT_TRUE(q.next()) << q.lastError().text().toStdString();
  EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 15000);
  const QString documenti = q.value(1).toString();
  EXPECT_TRUE(documenti.startsWith("FATTURA 2016/")) << documenti.left(40).toStdString();
  EXPECT_TRUE(documenti.endsWith(" ...")) << documenti.right(40).toStdString();
  EXPECT_LE(documenti.size(), 8000);
}

}  // namespace
}  // namespace orv::test
