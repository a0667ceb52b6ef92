// Structure of the accounting database: upgrade to the current version, the default rows, and
// the procedures and triggers the other windows rely on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/Restructure.h"
#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/core/TDM.h"
#include "platform/CatalogoFb.h"
#include "platform/ConnessioneFb.h"
#include "tests/accounting/SupportoContabile.h"
#include "tests/support/TestSupport.h"

namespace orv::contabilita {
namespace {

using test::CartellaLudrafin;

// Short name for a query that returns a single value.
QVariant valore(const QSqlDatabase& db, const QString& sql, const QVariantList& v = {}) {
  return ValoreContabile(db, sql, v);
}

// Error text of a statement expected to fail; empty when it succeeded.
QString errore(const QSqlDatabase& db, const QString& sql, const QVariantList& v = {}) {
  // Only database errors are turned into text. Any other exception escapes and fails the test, so
  // it cannot pass for the expected refusal.
  try {
    EseguiContabile(db, sql, v);
  } catch (const ErroreDatabase& e) {
    return e.testo();
  }
  return QString();
}

class StrutturaTest : public ::testing::Test {
 protected:
  // Opening the data module also upgrades the database; the tests on this fixture find the current
  // version without running Restructure themselves.
  void SetUp() override { dm = cartella.apriTDM(); }
  // Copies of a QSqlDatabase share one connection, so returning it by value is cheap and sees the
  // same data.
  QSqlDatabase db() { return dm->Conn(); }
  // NRIGA is always 1, so each call makes a registration of a single row, which need not balance.
  void riga(const QString& csp, int nreg, const QDate& data, double dare = 0, double avere = 0) {
    EseguiContabile(db(),
                    "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DARE, AVERE) "
                    "VALUES (?, 1, ?, ?, ?, ?)",
                    {nreg, data, csp, dare, avere});
  }
  // Declared before dm so that it outlives it: the module disconnects while the database folder
  // still exists.
  CartellaLudrafin cartella;
  std::unique_ptr<TDM> dm;
};

TEST_F(StrutturaTest, NuovoDatabaseArrivaAllaVersioneCorrenteConLibriECausali) {
  EXPECT_EQ(valore(db(), "SELECT VERSIONE FROM VERSIONE").toInt(), 36);
  // A second row would make the version ambiguous, so the upgrade has to keep exactly one.
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM VERSIONE").toInt(), 1);
  QSqlQuery q = ApriContabile(db(), "SELECT ID, DESCR, TIPO FROM LIBRIIVA ORDER BY ID");
  QStringList libri;
  while (q.next())
    libri << QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString(),
                                                                     q.value(2).toString().trimmed());
  // The three parts are the ID, the description and the type, the latter trimmed so that padding
  // blanks do not matter.
  EXPECT_EQ(libri, QStringList({"10 IVA Vendite V", "20 Corrispettivi C", "30 IVA Acquisti A",
                                "40 IVA Vendite PA V", "50 IVA Vendite RC V"}));
  // COUNT of a column skips NULLs, so this also requires MASTER_ID to be filled in the twenty
  // default causals.
  EXPECT_EQ(valore(db(), "SELECT COUNT(MASTER_ID) FROM TUTTECAUSALI").toInt(), 20);
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM TUTTECAUSALI WHERE R_O = 'S'").toInt(), 20);
}

struct CasoCausale {
  int causale;
  const char* atteso;  // DESCR|IVA|LIBROIVA|SEGNO|SOSPESA|TIPOMOV|SEMPLIFICATA|REVERSE|TIPODOCPA
};
// GoogleTest finds this function through the type's namespace and prints the causal number on
// failure; without it the output would be the raw bytes of the struct.
void PrintTo(const CasoCausale& c, std::ostream* os) { *os << "causale " << c.causale; }

// The fixture already derives from Test, so the parameter is added through the interface class
// alone.
class CausaliDefault : public StrutturaTest, public ::testing::WithParamInterface<CasoCausale> {};

TEST_P(CausaliDefault, RigaScrittaDallAggiornamento) {
  QSqlQuery q = ApriContabile(db(),
                              "SELECT DESCR, IVA, LIBROIVA, SEGNO, SOSPESA, TIPOMOV, SEMPLIFICATA, "
                              "REVERSE, TIPODOCPA FROM TUTTECAUSALI WHERE CAUSALE = ?",
                              {GetParam().causale});
  ASSERT_TRUE(q.next());
  QStringList campi;
  // NULL becomes "-", which keeps it apart from an empty text in the joined line.
  for (int i = 0; i < 9; ++i) campi << (q.value(i).isNull() ? "-" : q.value(i).toString().trimmed());
  EXPECT_EQ(campi.join('|').toStdString(), GetParam().atteso);
}

// The fields follow the order of the SELECT. Causal 4, for example, has VAT, goes to book 30 and
// has sign -1, while causals 0, 96 and 99 have no book, sign or document type. Causals 12 and 13
// differ only in description and document type, TD01 against TD18, so a slip between them would be
// hard to see elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Tabella, CausaliDefault,
    ::testing::Values(CasoCausale{0, "Nessuna|N|-|-|N|N|N|N|-"},
                      CasoCausale{1, "Fattura di VENDITA|S|10|1|N|N|N|N|TD01"},
                      CasoCausale{4, "Nota di CREDITO FORNITORE|S|30|-1|N|N|N|N|TD04"},
                      CasoCausale{6, "Fattura IVA DIFFERITA|S|10|1|S|N|N|N|TD01"},
                      CasoCausale{9, "Costo CONT. SEMPL.|S|30|1|N|N|S|N|-"},
                      CasoCausale{12, "Acquisto REVERSE CHARGE|S|30|1|N|N|N|S|TD01"},
                      CasoCausale{13, "Acquisto intra UE beni|S|30|1|N|N|N|S|TD18"},
                      CasoCausale{14, "Acquisto intra UE servizi|S|30|1|N|N|N|S|TD17"},
                      CasoCausale{96, "Scrittura di APERTURA|N|-|-|N|A|N|N|-"},
                      CasoCausale{99, "Scrittura di CHIUSURA|N|-|-|N|C|N|N|-"}));

TEST_F(StrutturaTest, SecondaEsecuzioneNonCambiaNulla) {
  // A change made by the user, which a new run must not overwrite with the default text.
  EseguiContabile(db(), "UPDATE TUTTECAUSALI SET DESCR = 'Mia' WHERE CAUSALE = 1");
  // A log row sixty days old: running the upgrade again must not remove it.
  EseguiContabile(db(), "INSERT INTO LOG_TABLE (DATA, ID) VALUES (DATEADD(-60 DAY TO CURRENT_TIMESTAMP), 1)");
  // Columns, triggers and procedures are added up into one number, taken before and after the run,
  // so that an object created twice or lost shows up.
  const int oggetti = valore(db(), "SELECT (SELECT COUNT(*) FROM RDB$RELATION_FIELDS) + "
                                   "(SELECT COUNT(*) FROM RDB$TRIGGERS) + "
                                   "(SELECT COUNT(*) FROM RDB$PROCEDURES) FROM RDB$DATABASE")
                          .toInt();
  Restructure r(db(), cartella.cartella());
  r.Esegui();
  // versioneIniziale is the version found at the start of the run, here already the current one.
  EXPECT_EQ(r.versioneIniziale(), 36);
  EXPECT_EQ(valore(db(), "SELECT DESCR FROM TUTTECAUSALI WHERE CAUSALE = 1").toString(), "Mia");
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM LOG_TABLE").toInt(), 1);
  EXPECT_EQ(valore(db(), "SELECT (SELECT COUNT(*) FROM RDB$RELATION_FIELDS) + "
                         "(SELECT COUNT(*) FROM RDB$TRIGGERS) + "
                         "(SELECT COUNT(*) FROM RDB$PROCEDURES) FROM RDB$DATABASE")
                .toInt(),
            oggetti);
  EXPECT_EQ(valore(db(), "SELECT VERSIONE FROM VERSIONE").toInt(), 36);
}

TEST_F(StrutturaTest, GetUltimaRegUnGeneratorePerAnno) {
  // The first call for a year creates its generator. A year without registrations starts at 2, not
  // at 1.
  EXPECT_EQ(dm->GetUltimaReg(2024), 2);
  EXPECT_EQ(dm->GetUltimaReg(2024), 3);
  // Two calls leave one generator: the second call reuses the first one's.
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_REG_2024'").toInt(), 1);
  // The new generator starts from the highest number already used in that year, so with 17 present
  // the first call below gives 18.
  for (int n : {1, 5, 17}) riga("1001", n, QDate(2023, 6, n));
  riga("1001", 40, QDate(2022, 12, 31));  // another year does not count
  EXPECT_EQ(dm->GetUltimaReg(2023), 18);
  EXPECT_EQ(dm->GetUltimaReg(2023), 19);
  // The calls for 2023 must not move the counter of 2024, which goes on from 3 to 4.
  EXPECT_EQ(dm->GetUltimaReg(2024), 4);
  // A year that is not four digits never becomes part of an object name.
  EXPECT_EQ(valore(db(), "EXECUTE PROCEDURE GETULTIMAREG('2x4;')").toLongLong(), -1);
  // The call above and this one are refused with -1, which callers must not take for a
  // registration number.
  EXPECT_EQ(dm->GetUltimaReg(99), -1);
}

// In the expected columns "-" stands for NULL. A null partitarioDato makes the statement insert
// NULL.
struct CasoConto {
  const char* csp;
  const char* partitarioDato;  // supplied by the statement
  const char* conto;
  const char* sottoconto;
  const char* partitario;
};
void PrintTo(const CasoConto& c, std::ostream* os) { *os << c.csp; }

class DivisioneConto : public StrutturaTest, public ::testing::WithParamInterface<CasoConto> {};

TEST_P(DivisioneConto, IlTriggerDivideIlCodice) {
  const CasoConto& c = GetParam();
  // The typed null QVariant binds a real NULL; an empty string would be a supplied value and a
  // different case for the trigger.
  EseguiContabile(db(),
                  "INSERT INTO REGISTRAZIONI (NREG, DATA, CONTOSOTTOCONTO, PARTITARIO) VALUES (1, '2024-01-10', ?, ?)",
                  {QString(c.csp), c.partitarioDato ? QVariant(QString(c.partitarioDato))
                                                     : QVariant(QMetaType::fromType<QString>())});
  // The table holds just the row inserted above, so no condition is needed.
  QSqlQuery q = ApriContabile(db(), "SELECT CONTO, SOTTOCONTO, PARTITARIO, MASTER_ID, CODICE FROM REGISTRAZIONI");
  ASSERT_TRUE(q.next());
  auto t = [&q](int i) { return q.value(i).isNull() ? QString("-") : q.value(i).toString().trimmed(); };
  EXPECT_EQ(t(0), c.conto);
  EXPECT_EQ(t(1), c.sottoconto);
  EXPECT_EQ(t(2), c.partitario);
  // The statement supplies neither MASTER_ID nor CODICE, so the database has to fill them in.
  EXPECT_FALSE(q.value(3).isNull());
  EXPECT_FALSE(q.value(4).isNull());
}

// The code is cut at its first two dashes and the rest stays whole, so "1001-0002-C-7" ends in
// "C-7". A third part in the code wins over the supplied "X"; without one the "X" is kept. A bare
// "1001" leaves the other two columns NULL.
INSTANTIATE_TEST_SUITE_P(Tabella, DivisioneConto,
                         ::testing::Values(CasoConto{"1001-0002-C-7", nullptr, "1001", "0002", "C-7"},
                                           CasoConto{"1001-0002-CL01", "X", "1001", "0002", "CL01"},
                                           CasoConto{"1001-0002", "X", "1001", "0002", "X"},
                                           CasoConto{"1001", nullptr, "1001", "-", "-"}));

TEST_F(StrutturaTest, NumeroDocumentoEDataIvaDelMesePrecedente) {
  // Three rows for three cases: a number with the IVA_MP flag, the flag without a number, and a
  // row with the flag off.
  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (NREG, DATA, NFATT, IVA_MP) VALUES (1, '2024-01-15', 'A12', 'S')");
  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (NREG, DATA, NFATT, IVA_MP) VALUES (2, '2024-03-15', NULL, 'S')");
  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (NREG, DATA, NFATT, IVA_MP) VALUES (3, '2024-01-15', 'B', 'N')");
  QSqlQuery q = ApriContabile(db(), "SELECT NREG, NFATTTEMP, DATA_IVA FROM REGISTRAZIONI ORDER BY NREG");
  ASSERT_TRUE(q.next());
  // The number is right-aligned to 25 characters, here 22 blanks and "A12", so that sorting the
  // text puts "2" before "10".
  EXPECT_EQ(q.value(1).toString(), QString(22, ' ') + "A12");
  // IVA_MP = 'S' moves the VAT date to the last day of the month before DATA, even across the
  // year: 15 January 2024 gives 31 December 2023.
  EXPECT_EQ(q.value(2).toDate(), QDate(2023, 12, 31));
  ASSERT_TRUE(q.next());
  // A missing document number stays NULL and does not become a key of 25 blanks.
  EXPECT_TRUE(q.value(1).isNull());
  // 15 March 2024 goes back to 29 February, so leap years count here too.
  EXPECT_EQ(q.value(2).toDate(), QDate(2024, 2, 29));
  ASSERT_TRUE(q.next());
  // With the flag off no VAT date is written.
  EXPECT_TRUE(q.value(2).isNull());
}

TEST_F(StrutturaTest, UltimoGiornoDelMese) {
  // The procedure is given the first day of each month; the cases cover a leap February, a common
  // one and the turn of the year.
  const QList<std::pair<QDate, QDate>> casi{{QDate(2024, 2, 1), QDate(2024, 2, 29)},
                                            {QDate(2023, 12, 1), QDate(2023, 12, 31)},
                                            {QDate(2023, 2, 1), QDate(2023, 2, 28)}};
  for (const auto& [dato, atteso] : casi)
    EXPECT_EQ(valore(db(), "EXECUTE PROCEDURE LAST_DAY_OF_MONTH(?)", {dato}).toDate(), atteso)
        << dato.toString(Qt::ISODate).toStdString();
  // The argument has to be the first day of a month: 31 January gives NULL, although it is itself
  // the last day.
  EXPECT_TRUE(valore(db(), "EXECUTE PROCEDURE LAST_DAY_OF_MONTH('2024-01-31')").isNull());
}

TEST_F(StrutturaTest, PianoDeiContiCodiceCompletoECancellazione) {
  // CSP is built by the database from the three parts. Empty and NULL parts are left out together
  // with their dash, so the second row gives "2001" and not "2001--".
  EseguiContabile(db(), "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO) VALUES ('1001', '0002', 'C7')");
  EseguiContabile(db(), "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO) VALUES ('2001', '', NULL)");
  EseguiContabile(db(), "INSERT INTO PDC (CONTO, SOTTOCONTO) VALUES ('3001', '0001')");
  // The inner query sorts first, so that LIST joins the codes in a fixed order.
  EXPECT_EQ(valore(db(), "SELECT LIST(CSP, ',') FROM (SELECT CSP FROM PDC ORDER BY CSP)").toString(),
            "1001-0002-C7,2001,3001-0001");
  // This registration is what makes the account count as used.
  riga("1001-0002-C7", 1, QDate(2024, 1, 1), 10);
  EXPECT_TRUE(errore(db(), "DELETE FROM PDC WHERE CSP = '1001-0002-C7'")
                  .contains("Impossibile cancellare una voce PDC già usata."));
  // The refused DELETE must leave all three accounts in place.
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM PDC").toInt(), 3);
  // The rule is per account: 2001 has no registrations and can go.
  EXPECT_EQ(errore(db(), "DELETE FROM PDC WHERE CSP = '2001'"), QString());
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM PDC").toInt(), 2);
}

TEST_F(StrutturaTest, RigheIvaDiUnaRegistrazioneBollataNonSiCancellano) {
  // The IVAREG on the document row is what marks registration 7 as stamped. Registration 8 has VAT
  // lines but no such row, so its lines stay deletable.
  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (NREG, DATA, CONTOSOTTOCONTO, FATTURA, IVAREG) VALUES (7, '2024-05-02', '1001', 'S', 3)");
  EseguiContabile(db(), "INSERT INTO FATT (NREG, ANNOREG, IMPONIBILE) VALUES (7, '2024', 100)");
  EseguiContabile(db(), "INSERT INTO FATT (NREG, ANNOREG, IMPONIBILE) VALUES (8, '2024', 100)");
  EXPECT_TRUE(errore(db(), "DELETE FROM FATT WHERE NREG = 7").contains("Scrittura già bollata."));
  EXPECT_EQ(errore(db(), "DELETE FROM FATT WHERE NREG = 8"), QString());
  // The one line left is that of registration 7.
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM FATT").toInt(), 1);
}

TEST_F(StrutturaTest, CancellazioneDellUltimaRigaPortaViaRigheIvaERegistrazioniDerivate) {
  // Number and date together identify a registration, because numbering starts again each year;
  // the derived row below therefore needs both.
  const QDate d(2024, 3, 10);
  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (NREG, DATA, CONTOSOTTOCONTO, FATTURA, DARE) VALUES (5, ?, '1001', 'S', 122)", {d});
  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (NREG, DATA, CONTOSOTTOCONTO, FATTURA, AVERE) VALUES (5, ?, '2001', 'N', 122)", {d});
  EseguiContabile(db(), "INSERT INTO FATT (NREG, ANNOREG, IMPONIBILE) VALUES (5, '2024', 100)");
  // Registration 9 derives from registration 5 through NREG_REF and DATA_REF, and has to disappear
  // with it.
  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (NREG, DATA, CONTOSOTTOCONTO, NREG_REF, DATA_REF) VALUES (9, '2024-04-01', '3001', 5, ?)", {d});
  // A row that still leaves the document row keeps the VAT lines.
  EseguiContabile(db(), "DELETE FROM REGISTRAZIONI WHERE NREG = 5 AND FATTURA = 'N'");
  // Registration 5 still has its row with FATTURA = 'S', so neither the VAT line nor the derived
  // registration may go yet.
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM FATT").toInt(), 1);
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM REGISTRAZIONI WHERE NREG = 9").toInt(), 1);
  // Removes the last row of registration 5, which sets off the clean-up of everything hanging on
  // it.
  EseguiContabile(db(), "DELETE FROM REGISTRAZIONI WHERE NREG = 5");
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM FATT").toInt(), 0);
  // The statement named only registration 5, so an empty table shows that the derived registration
  // 9 went too.
  EXPECT_EQ(valore(db(), "SELECT COUNT(*) FROM REGISTRAZIONI").toInt(), 0);
}

TEST_F(StrutturaTest, SpecchiSeguonoLeRigheOriginali) {
  // MASTER_ID is given explicitly so that the mirror row can point to a known key.
  EseguiContabile(db(), "INSERT INTO FATT (MASTER_ID, NREG, ANNOREG, IMPONIBILE, IVA) VALUES (1000, 1, '2024', 10, 2)");
  // The mirror has no amounts of its own; it receives them, times COEFF_REF, when the original
  // changes.
  EseguiContabile(db(), "INSERT INTO FATT (NREG, ANNOREG, MASTER_ID_REF, COEFF_REF) VALUES (2, '2024', 1000, 0.5)");
  EseguiContabile(db(), "UPDATE FATT SET IMPONIBILE = 100, IVA = 22 WHERE MASTER_ID = 1000");
  // 100 times 0.5 is 50, and the tax of 22 becomes 11 in the same way.
  EXPECT_DOUBLE_EQ(valore(db(), "SELECT IMPONIBILE FROM FATT WHERE NREG = 2").toDouble(), 50.0);
  EXPECT_DOUBLE_EQ(valore(db(), "SELECT IVA FROM FATT WHERE NREG = 2").toDouble(), 11.0);

  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (MASTER_ID, NREG, DATA, DARE) VALUES (2000, 1, '2024-01-01', 0)");
  // A coefficient of -1 makes this row the reverse of its original. It is also a document row, so
  // its total must follow as well.
  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (NREG, DATA, MASTER_ID_REF, COEFF_REF, FATTURA, TFATT) VALUES (2, '2024-01-02', 2000, -1, 'S', 0)");
  // 80 times -1 is -80 in debit. The mirror must show it as 80 in credit with debit 0, since a
  // negative amount is not left on the debit side, and TFATT becomes 80 without a sign.
  EseguiContabile(db(), "UPDATE REGISTRAZIONI SET DARE = 80 WHERE MASTER_ID = 2000");
  QSqlQuery q = ApriContabile(db(), "SELECT DARE, AVERE, TFATT FROM REGISTRAZIONI WHERE NREG = 2");
  ASSERT_TRUE(q.next());
  EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 0.0);
  EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 80.0);
  EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 80.0);
}

TEST_F(StrutturaTest, RigaCheRimandaASeStessaNonBloccaLaScrittura) {
  // This row is its own original by MASTER_ID; the next one points to its own registration by
  // number and date. Both kinds of reference lead back to the row being written.
  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (MASTER_ID, NREG, DATA, DARE, MASTER_ID_REF) VALUES (3000, 4, '2024-01-01', 5, 3000)");
  EseguiContabile(db(), "INSERT INTO REGISTRAZIONI (NREG, DATA, DARE, NREG_REF, DATA_REF) VALUES (4, '2024-01-01', 7, 4, '2024-01-01')");
  // Copying the change to the mirror would here write the same row again and fire the trigger once
  // more, without end. The update has to succeed, so the triggers must stop at such rows.
  EXPECT_EQ(errore(db(), "UPDATE REGISTRAZIONI SET DARE = 9 WHERE NREG = 4"), QString());
  EXPECT_EQ(errore(db(), "INSERT INTO FATT (MASTER_ID, NREG, ANNOREG, IMPONIBILE, MASTER_ID_REF) VALUES (4000, 1, '2024', 1, 4000)"), QString());
  EXPECT_EQ(errore(db(), "UPDATE FATT SET IMPONIBILE = 3 WHERE MASTER_ID = 4000"), QString());
  // The value is the one just written, untouched by the copying.
  EXPECT_DOUBLE_EQ(valore(db(), "SELECT IMPONIBILE FROM FATT WHERE MASTER_ID = 4000").toDouble(), 3.0);
}

// Databases of older versions: the steps bound to the version run or not.
class AggiornamentoTest : public ::testing::Test {
 protected:
  // Opens the connection without a TDM, so nothing is upgraded yet and each test can first put the
  // database into an older or damaged state.
  QSqlDatabase apri() { return test::apriDatabase(cartella.database(), "aggiornamento"); }
  // Qt wants no QSqlDatabase copy left when a connection is removed; those in the tests are local
  // and are gone by now.
  void TearDown() override { QSqlDatabase::removeDatabase("aggiornamento"); }
  CartellaLudrafin cartella;
};

TEST_F(AggiornamentoTest, VersioneTrentunoNonRiscriveLeCausaliMaMigraINumeri) {
  {
    QSqlDatabase db = apri();
    // Builds a complete database first. The statements below then turn back only what matters for
    // version 31.
    Restructure(db, cartella.cartella()).Esegui();
    EseguiContabile(db, "UPDATE TUTTECAUSALI SET DESCR = 'Vendite mie' WHERE CAUSALE = 1");
    // An old document type for causal 13, which the upgrade has to replace even though it leaves
    // the user's description alone.
    EseguiContabile(db, "UPDATE TUTTECAUSALI SET TIPODOCPA = 'TD10' WHERE CAUSALE = 13");
    EseguiContabile(db, "INSERT INTO REGISTRAZIONI (NREG, DATA, NFATT, CODICEINT) VALUES (1, '2019-01-01', '77', 'FATVEN123456789012345')");
    // Older rows carry the short form the trigger did not keep yet.
    Restructure r(db, cartella.cartella());
    // With the triggers on, the next UPDATE would store the padded key and leave nothing to
    // migrate.
    r.AttivaTriggerTabella("REGISTRAZIONI", false);
    EseguiContabile(db, "UPDATE REGISTRAZIONI SET NFATTTEMP = NFATT");
    r.AttivaTriggerTabella("REGISTRAZIONI", true);
    // The version decides which steps run; setting it back makes those after 31 run again.
    EseguiContabile(db, "UPDATE VERSIONE SET VERSIONE = 31");
    r.Esegui();
    EXPECT_EQ(r.versioneIniziale(), 31);
    EXPECT_TRUE(r.transazioneRiuscita()) << r.erroreTransazione().toStdString();
    EXPECT_EQ(r.erroreUltimaFase(), QString());
    // The default causals are not written again from this version, so the user's text survives,
    // while the single correction to TD18 below still applies.
    EXPECT_EQ(valore(db, "SELECT DESCR FROM TUTTECAUSALI WHERE CAUSALE = 1").toString(), "Vendite mie");
    EXPECT_EQ(valore(db, "SELECT TIPODOCPA FROM TUTTECAUSALI WHERE CAUSALE = 13").toString().trimmed(), "TD18");
    QSqlQuery q = ApriContabile(db, "SELECT NFATTTEMP, CODICEINT FROM REGISTRAZIONI");
    ASSERT_TRUE(q.next());
    // 23 blanks and "77" make the same 25 characters that the trigger writes for new rows, so old
    // and new rows sort together.
    EXPECT_EQ(q.value(0).toString(), QString(23, ' ') + "77");
    // The prefix stays in place and the 15 digits after it are right-aligned to 25 characters,
    // which takes 10 blanks.
    EXPECT_EQ(q.value(1).toString(), "FATVEN" + QString(10, ' ') + "123456789012345");
    // The migration must leave no trigger of this table switched off, or later registrations would
    // miss what the triggers fill in.
    EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'REGISTRAZIONI' "
                         "AND RDB$TRIGGER_INACTIVE = 1").toInt(), 0);
  }
}

// A VERSIONE table left without its row (a creation cut short between its two statements)
// counts as version 0: the upgrade runs once and writes the row, then the user's data stay.
TEST_F(AggiornamentoTest, VersioneSenzaRigaRiceveLaRigaAllaFine) {
  QSqlDatabase db = apri();
  // The folder's database already has its tables but no VERSIONE; this creates it without its row.
  EseguiContabile(db, "CREATE TABLE VERSIONE (VERSIONE INTEGER)");
  Restructure r(db, cartella.cartella());
  r.Esegui();
  // An empty table counts as version 0, so the full upgrade runs.
  EXPECT_EQ(r.versioneIniziale(), 0);
  EXPECT_EQ(r.errore(), QString());
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM VERSIONE").toInt(), 1);
  EXPECT_EQ(valore(db, "SELECT VERSIONE FROM VERSIONE").toInt(), 36);
  EseguiContabile(db, "UPDATE TUTTECAUSALI SET DESCR = 'x' WHERE CAUSALE = 2");
  // The same object can run again: it reads the version anew, finds 36 and leaves the changed
  // description alone.
  r.Esegui();
  EXPECT_EQ(r.versioneIniziale(), 36);
  EXPECT_EQ(valore(db, "SELECT DESCR FROM TUTTECAUSALI WHERE CAUSALE = 2").toString(), "x");
}

TEST_F(AggiornamentoTest, ErroreNellaTransazioneLasciaLaVersioneELeColonne) {
  // The tables exist but no upgrade has run yet, so the version is still unset when the
  // transaction fails.
  QSqlDatabase db = apri();
  // A wider document number cannot become NUMDOC: the transaction fails.
  EseguiContabile(db, "ALTER TABLE REGISTRAZIONI ALTER NFATT TYPE VARCHAR(40)");
  Restructure r(db, cartella.cartella());
  r.Esegui();
  EXPECT_FALSE(r.transazioneRiuscita());
  EXPECT_FALSE(r.erroreTransazione().isEmpty());
  // The general error has to repeat that of the transaction, so a caller who checks only errore()
  // still learns of the failure.
  EXPECT_EQ(r.errore(), r.erroreTransazione());
  // No version was reached: the table keeps no row, the default causals wait for the next run.
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM VERSIONE").toInt(), 0);
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM TUTTECAUSALI").toInt(), 0);
  // Columns added inside the transaction vanish with it, while the table and the PDC column
  // checked below are created outside it and stay. A later run must therefore cope with finding
  // part of the work done.
  EXPECT_FALSE(r.CampoPresente("IVA", "ESIG"));
  EXPECT_FALSE(r.CampoPresente("REGISTRAZIONI", "IVA_MP"));
  EXPECT_TRUE(r.TabellaPresente("LIBRIIVA"));
  EXPECT_TRUE(r.CampoPresente("PDC", "RF_DENOMINAZIONE"));
}

TEST_F(AggiornamentoTest, CopioneDellaCausaleDaFileSenzaBadareAlleMaiuscole) {
  // The name is all lower case on purpose: where the file system tells cases apart, the upgrade
  // must still find it. The number in the name selects causal 10.
  QFile f(QDir(cartella.cartella()).filePath("tuttecausali_10_completa.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("procedure CompletaRegistrazione;\r\nbegin\r\n  // città\r\nend;\r\n");
  // Closing flushes the text to disk; the upgrade opens the file by itself and might otherwise
  // find it empty.
  f.close();
  QSqlDatabase db = apri();
  // Causal 11 has a row but no script file, so its COMPLETA must stay NULL.
  EseguiContabile(db, "INSERT INTO TUTTECAUSALI (CAUSALE, DESCR) VALUES (11, 'vecchia')");
  Restructure r(db, cartella.cartella());
  r.Esegui();
  // The accented letter checks that the text is read with the right encoding.
  EXPECT_TRUE(valore(db, "SELECT COMPLETA FROM TUTTECAUSALI WHERE CAUSALE = 10").toString().contains("città"));
  EXPECT_TRUE(valore(db, "SELECT COMPLETA FROM TUTTECAUSALI WHERE CAUSALE = 11").isNull());
}

// The old before-delete trigger gives way to the after-delete one; the journal triggers are
// base objects, so a missing one comes back in its current form.
TEST_F(AggiornamentoTest, TriggerVecchiSostituitiEQuelliDiBaseCompletati) {
  QSqlDatabase db = apri();
  // Removes the two current triggers, which the upgrade has to create again.
  EseguiContabile(db, "DROP TRIGGER REGISTRAZIONI_AU0");
  EseguiContabile(db, "DROP TRIGGER REGISTRAZIONI_AD0");
  // The body is empty because only the name matters: the upgrade has to drop this trigger by name.
  EseguiContabile(db, "CREATE TRIGGER REGISTRAZIONI_BD0 FOR REGISTRAZIONI BEFORE DELETE AS BEGIN END");
  Restructure r(db, cartella.cartella());
  r.Esegui();
  EXPECT_TRUE(r.transazioneRiuscita()) << r.erroreTransazione().toStdString();
  EXPECT_FALSE(r.TriggerPresente("REGISTRAZIONI", "REGISTRAZIONI_BD0"));
  EXPECT_TRUE(r.TriggerPresente("REGISTRAZIONI", "REGISTRAZIONI_AD0"));
  EXPECT_TRUE(r.TriggerPresente("REGISTRAZIONI", "REGISTRAZIONI_AU0"));
}

// Whatever made the file and wherever an earlier run stopped, every start completes the base
// objects one by one.
struct CasoBase {
  const char* nome;
  const char* toglie;     // run on an upgraded database
  const char* verifica;   // counts 1 once the object is back
};
void PrintTo(const CasoBase& c, std::ostream* os) { *os << c.nome; }
// Built on AggiornamentoTest, since the damage has to be done over a plain connection that repairs
// nothing on opening.
class StrutturaBase : public AggiornamentoTest, public ::testing::WithParamInterface<CasoBase> {};

TEST_P(StrutturaBase, OggettoMancanteRifattoAllAvvio) {
  QSqlDatabase db = apri();
  // The first run brings the database to the current version, so the second one cannot rely on
  // version steps to restore the object.
  Restructure(db, cartella.cartella()).Esegui();
  EseguiContabile(db, GetParam().toglie);
  // Proves that the object is really gone or switched off; otherwise the final count of 1 would
  // say nothing about the repair.
  EXPECT_EQ(valore(db, GetParam().verifica).toInt(), 0);
  // A new object, as at a new program start.
  Restructure r(db, cartella.cartella());
  r.Esegui();
  EXPECT_EQ(r.errore(), QString());
  EXPECT_EQ(valore(db, GetParam().verifica).toInt(), 1);
}

// Each query counts exactly one object by its name. In TriggerSpento the trigger still exists but
// is switched off, so only active ones are counted and the run must switch it on again. The names
// become part of the test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Oggetti, StrutturaBase,
    ::testing::Values(
        CasoBase{"Procedura", "DROP PROCEDURE TOTALIZZA",
                 "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'TOTALIZZA'"},
        CasoBase{"Trigger", "DROP TRIGGER PDC_BIU0",
                 "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'PDC_BIU0'"},
        CasoBase{"Indice", "DROP INDEX REGISTRAZIONI_CSP",
                 "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'REGISTRAZIONI_CSP'"},
        CasoBase{"Tabella", "DROP TABLE GRUPPI",
                 "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'GRUPPI'"},
        CasoBase{"Campo", "ALTER TABLE PDC DROP ECCEDENZA1",
                 "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'PDC' AND "
                 "RDB$FIELD_NAME = 'ECCEDENZA1'"},
        CasoBase{"ChiavePrimaria", "ALTER TABLE INI DROP CONSTRAINT PK_INI",
                 "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PK_INI'"},
        CasoBase{"TriggerSpento", "ALTER TRIGGER REGISTRAZIONI_AU0 INACTIVE",
                 "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'REGISTRAZIONI_AU0' AND "
                 "RDB$TRIGGER_INACTIVE = 0"}),
    [](const auto& info) { return std::string(info.param.nome); });

// The main program's first start leaves an empty accounting file behind: the accounting start
// completes it to what it would have made itself.
TEST(StrutturaDaAltroProgramma, FileVuotoCompletatoComeUnoNuovo) {
  CartellaLudrafin nuovo;
  // With false the folder comes without a database file, which CreaDatabase then makes with no
  // tables in it.
  CartellaLudrafin vuoto(false);
  DestinazioneDb d;
  // Must be the path that vuoto.apriTDM() opens later, or the upgrade would not meet the empty
  // file.
  d.percorso = vuoto.database();
  d.utente = "SYSDBA";
  d.password = "masterkey";
  ASSERT_TRUE(orv::CreaDatabase(d).ok);
  QStringList attesa, trovata;
  {
    // Each module lives in its own block and is closed before the next one opens; only the list of
    // its structure is kept.
    auto tdm = nuovo.apriTDM();
    attesa = CatalogoFb(tdm->Conn()).Impronta();
  }
  {
    auto tdm = vuoto.apriTDM();
    // Opening the module does not throw when the upgrade fails, so the error has to be asked for.
    EXPECT_EQ(tdm->ErroreAggiornamento(), QString());
    trovata = CatalogoFb(tdm->Conn()).Impronta();
  }
  // Two empty lists would also be equal, so the reference must hold something before the
  // comparison means anything.
  EXPECT_FALSE(attesa.isEmpty());
  EXPECT_EQ(trovata, attesa);
}

}  // namespace
}  // namespace orv::contabilita
