// Server-side rules of the main database, exercised in SQL on a real embedded database at the
// current structure: utility procedures, stock on hand, order fulfilment, row and head
// triggers, item tree, counters and jobs.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <map>
#include <ostream>

#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// Fixture for the server-side rules. The helpers insert rows with key 0 and return the key the
// database assigned; the tests then read back the columns that triggers and procedures filled,
// without computing them on the client.
class RegoleDatabase : public DatabaseSchema {
 protected:
  void SetUp() override {
    apriCorrente();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
    // closed database.
    ASSERT_TRUE(db.isOpen());
    // Document types as the default records define them, so that the tests do not depend on them.
    for (const auto& [codice, gruppo, categoria, impegno] :
         {std::tuple{"ODC", "VEN", "ORDINE", "C"}, std::tuple{"OAF", "ACQ", "ORDINE", "F"},
          std::tuple{"OCL", "VEN", "ORDINE", "C"}, std::tuple{"DDT", "VEN", "", ""},
          std::tuple{"FAC", "VEN", "", ""}, std::tuple{"FAF", "ACQ", "", ""}}) {
      // Updates the type when its code exists and inserts it otherwise, so the starting point is
      // the same in both cases. The category ORDINE and the C or F in DISIMPEGNA are what set the
      // order types apart from DDT, FAC and FAF.
      eseguiSql(db,
                "UPDATE OR INSERT INTO TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, TIPOSUCOMMESSA, "
                "DISIMPEGNA) VALUES (?, ?, ?, ?, ?) MATCHING (CODICE)",
                {codice, codice, gruppo, categoria, impegno});
    }
  }

  // Runs a statement with RETURNING and gives back its first value.
  QVariant ritorna(const QString& sql, const QVariantList& parametri = {}) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    for (const QVariant& p : parametri) q.addBindValue(p);
    // The method returns a value, so it cannot use ASSERT; it records a failure and returns an
    // invalid QVariant. Callers then get key 0 from toLongLong() and the test continues with the
    // failure already noted.
    if (!q.exec()) {
      ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
      return {};
    }
    return q.next() ? q.value(0) : QVariant();
  }

  // CHAR columns come back padded under UTF8.
  QString testo(const QString& sql, const QVariantList& parametri = {}) {
    // NULL becomes the text <null>, so a test can tell it from an empty string; both would
    // otherwise read as "".
    const QVariant v = valore(db, sql, parametri);
    return v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed();
  }

  // Key 0 asks the insert trigger for a generated key, and RETURNING gives the value after that
  // trigger has run.
  qint64 articolo(const QString& codice) {
    return ritorna("INSERT INTO ARTICOLI (PROGRESSIVO, CODART) VALUES (0, ?) RETURNING PROGRESSIVO",
                   {codice})
        .toLongLong();
  }

  // Both dates lie in 2024, the default year of riga(), so a head and its rows agree unless a test
  // chooses otherwise. Supplier documents must pass ACQ as the flag.
  qint64 testa(const QString& tipo, const QString& flag = "VEN") {
    return ritorna("INSERT INTO DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATAEMISS, DATACREAZ) "
                   "VALUES (0, ?, ?, DATE '2024-03-01', DATE '2024-03-01') RETURNING PROGRESSIVO",
                   {tipo, flag})
        .toLongLong();
  }

  // testaId 0 makes a row without a head, which is enough for the stock tests. provenienza is the
  // key of the row this one derives from, 0 for none. By default a row moves no goods, so stock
  // changes only when a test passes carico or scarico.
  qint64 riga(qint64 testaId, const QString& tipo, qint64 art, double qta,
              qint64 provenienza = 0, const QString& movmag = "nessuno", int anno = 2024,
              double totale = 0, const QString& fixevasa = "N") {
    return ritorna("INSERT INTO DOCD (PROGRESSIVO, RIFTESTA, LTIPODOC, ARTICOLO, QTA, PROVENIENZA, "
                   "MOVMAG, ANNO, TOTPARZ, FIXEVASA) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                   "RETURNING PROGRESSIVO",
                   {testaId, tipo, art, qta, provenienza, movmag, anno, totale, fixevasa})
        .toLongLong();
  }

  // NULL reads as 0 here; use testo() where the difference matters.
  double numero(const QString& sql, const QVariantList& parametri = {}) {
    return valore(db, sql, parametri).toDouble();
  }
  double giacenza(qint64 art) { return numero("SELECT GIAC FROM ARTICOLI WHERE PROGRESSIVO = ?", {art}); }
  double qtaOdc(qint64 art) { return numero("SELECT QTAODC FROM ARTICOLI WHERE PROGRESSIVO = ?", {art}); }
  double qtaOaf(qint64 art) { return numero("SELECT QTAOAF FROM ARTICOLI WHERE PROGRESSIVO = ?", {art}); }
  double evasa(qint64 r) { return numero("SELECT QTAEVASA FROM DOCD WHERE PROGRESSIVO = ?", {r}); }
  // SEGUEF holds the order state. In these tests 42 means nothing fulfilled yet, 43 partly
  // fulfilled and 41 nothing left to fulfil.
  QString stato(qint64 t) { return testo("SELECT SEGUEF FROM DOCT WHERE PROGRESSIVO = ?", {t}); }

  // Opens a transaction and leaves it open with the bulkload mark set, so the caller has to
  // commit. The mark belongs to the transaction, which is why each bulk write needs a new call.
  void bulk() {
    ASSERT_TRUE(db.transaction());
    // The select list is evaluated on fetch: valore() reads the row.
    valore(db, "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'bulkload', '1') FROM RDB$DATABASE");
  }
};

// ---- the whole upgrade ----

TEST(StrutturaCorrenteRegole, UpgradeFromEmptyLeavesNoFailedStatement) {
  const ModelloStruttura& m = modelloStrutturaCorrente();
  // An empty error list proves nothing if the upgrade did not run, so that is checked first.
  ASSERT_TRUE(m.eseguito);
  EXPECT_TRUE(m.errori.isEmpty()) << m.errori.join('\n').toStdString();
}

TEST_F(RegoleDatabase, InitialStepRunsTwiceWithoutErrorsAndCreatesNoDestructiveProcedure) {
  // The second call meets the objects the first one has just created, so it passes only if the
  // step can replace or skip what already exists.
  tracciati->CreaStoredProcedureIniziali();
  tracciati->CreaStoredProcedureIniziali();
  EXPECT_TRUE(tracciati->StringListErrori.isEmpty())
      << tracciati->StringListErrori.join('\n').toStdString();
  // Between the two procedure steps the state procedure answers one row with a null state.
  EXPECT_EQ(testo("SELECT STATOORD FROM SET_STATO_ORDINE2(1)"), "<null>");
  // After the initial step alone SET_STATO_ORDINE2 has no real answer. The complete structure
  // gives a state even for an unknown head, as OrderStateCases shows.
  tracciati->CreaStoredProcedureFinali();
  // Neither step creates the procedures that empty every table or reset every generator.
  for (const char* nome : {"CANCELLA_TUTTO", "CANCELLA_TABELLA", "RESET_ALL_GENERATORS"})
    EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?", {nome})
                  .toInt(),
              0)
        << nome;
  EXPECT_TRUE(tracciati->StringListErrori.isEmpty())
      << tracciati->StringListErrori.join('\n').toStdString();
}

TEST_F(RegoleDatabase, KeysOfTheFulfilmentProcedureAreBigint) {
  // 16 = BIGINT: a key above 2,147,483,647 must reach the procedure intact.
  QSqlQuery q(db);
  // A parameter does not hold its own type: it points to a domain in RDB$FIELDS, hence the join.
  ASSERT_TRUE(q.exec("SELECT F.RDB$FIELD_TYPE FROM RDB$PROCEDURE_PARAMETERS P "
                     "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                     "WHERE P.RDB$PROCEDURE_NAME = 'AGGIO_QTAEVASA'"));
  // Counts the rows because the loop would pass on an empty result, for instance if the procedure
  // did not exist. Both parameters must be seen.
  int n = 0;
  while (q.next()) {
    EXPECT_EQ(q.value(0).toInt(), 16);
    ++n;
  }
  EXPECT_EQ(n, 2);
  eseguiSql(db, "EXECUTE PROCEDURE AGGIO_QTAEVASA(5000000000, 5000000001)");
}

// ---- utility procedures ----

struct CasoUtilita {
  const char* nome;
  const char* sql;
  // Compared as trimmed text, so numbers are cast in the SQL where their decimals matter.
  const char* atteso;  // nullptr: the server refuses it
};

void PrintTo(const CasoUtilita& c, std::ostream* os) { *os << c.nome; }

class ProcedureUtilita : public RegoleDatabase, public ::testing::WithParamInterface<CasoUtilita> {};

TEST_P(ProcedureUtilita, AnswersAsExpected) {
  const CasoUtilita& c = GetParam();
  QSqlQuery q(db);
  // A selectable procedure may fail only when its first row is fetched, not on exec(). Both steps
  // must therefore succeed for an answer, and a failure of either counts as a refusal.
  const bool ok = q.exec(c.sql) && q.next();
  if (!c.atteso) {
    EXPECT_FALSE(ok) << c.sql;
    return;
  }
  ASSERT_TRUE(ok) << c.sql << ": " << q.lastError().text().toStdString();
  EXPECT_EQ(q.value(0).toString().trimmed().toStdString(), c.atteso) << c.sql;
}

// Times convert at 60 minutes to the hour and are rounded: 2:20 is 2 + 20/60 = 2.33, and back
// again 0.33 x 60 = 19.8 gives 20 minutes. Sums carry over: 1:50 + 0:20 is 70 minutes past 1, so 2
// 10. The brackets in the null case prove the result is empty text, because joining a NULL would
// make the whole value NULL.
const CasoUtilita casiUtilita[] = {
    {"EpstringaPunteggiatura", "SELECT OUT_STRINGA FROM EPSTRINGA('Alfa & Beta S.r.l.', 10)", "ALFABETASR"},
    {"EpstringaAccenti", "SELECT OUT_STRINGA FROM EPSTRINGA('Qualità srl', 10)", "QUALITSRL"},
    {"EpstringaCorta", "SELECT OUT_STRINGA FROM EPSTRINGA('ab', 10)", "AB"},
    {"EpstringaTroncata", "SELECT OUT_STRINGA FROM EPSTRINGA('ABCDEF', 3)", "ABC"},
    {"EpstringaNulla", "SELECT '[' || OUT_STRINGA || ']' FROM EPSTRINGA(NULL, 10)", "[]"},
    {"OreMinutiInDecimali", "SELECT CAST(OREFLOAT AS VARCHAR(20)) FROM HHMM2OREFLOAT(1, 30)", "1.50"},
    {"DueOreVenti", "SELECT CAST(OREFLOAT AS VARCHAR(20)) FROM HHMM2OREFLOAT(2, 20)", "2.33"},
    {"DecimaliInOreMinuti", "SELECT HH || ' ' || MM FROM OREFLOAT2HHMM(2.33)", "2 20"},
    {"DecimaliSetteTreQuarti", "SELECT HH || ' ' || MM FROM OREFLOAT2HHMM(7.75)", "7 45"},
    {"TestoInOreMinuti", "SELECT HH || ' ' || MM FROM ORESTR2HHMM('07:45')", "7 45"},
    {"TestoVuotoZero", "SELECT HH || ' ' || MM FROM ORESTR2HHMM('')", "0 0"},
    {"TestoSenzaZeroRifiutato", "SELECT HH FROM ORESTR2HHMM('7:45')", nullptr},
    {"DecimaliInTesto", "SELECT ORESTR FROM OREFLOAT2ORESTR(7.75)", "07:45"},
    {"ZeroInTesto", "SELECT ORESTR FROM OREFLOAT2ORESTR(0)", "00:00"},
    {"CentoOreRifiutate", "SELECT ORESTR FROM OREFLOAT2ORESTR(100)", nullptr},
    {"OreMinutiInTesto", "SELECT ORESTR FROM HHMM2ORESTR(0, 59)", "00:59"},
    {"SetteMinutiAndataRitorno", "SELECT ORESTR FROM HHMM2ORESTR(0, 7)", "00:07"},
    {"TestoInDecimali", "SELECT CAST(OREFLOAT AS VARCHAR(20)) FROM ORESTR2FLOAT('01:30')", "1.50"},
    {"SommaOreMinuti", "SELECT HH3 || ' ' || MM3 FROM SOMMAHH1MM1HH2MM2(1, 50, 0, 20)", "2 10"},
    {"SommaDecimali", "SELECT CAST(ORA3 AS VARCHAR(20)) FROM SOMMAOREFLOAT(0.50, 0.75)", "1.25"},
    {"SommaTesti", "SELECT ORA3 FROM SOMMAORESTR('01:50', '00:20')", "02:10"},
    {"CodificaData", "SELECT CAST(RESULT AS VARCHAR(20)) FROM PROC_ENCODEDATE(2015, 3, 5)", "2015-03-05"},
    {"DataImpossibileRifiutata", "SELECT RESULT FROM PROC_ENCODEDATE(2015, 2, 31)", nullptr},
    {"DecodificaBisestile",
     "SELECT AYEAR || ' ' || AMONTH || ' ' || ADAY FROM PROC_DECODEDATE(DATE '2016-02-29')", "2016 2 29"},
};

// GoogleTest accepts only letters, digits and underscores in parameter names, so anything else is
// dropped. Names must still differ after that.
INSTANTIATE_TEST_SUITE_P(Casi, ProcedureUtilita, ::testing::ValuesIn(casiUtilita),
                         [](const auto& info) {
                           std::string n;
                           // std::isalnum is undefined for negative values, which a plain char can
                           // hold, so each character is first made unsigned.
                           for (const char* p = info.param.nome; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                           return n;
                         });

TEST_F(RegoleDatabase, TriggerSwitchTurnsStockWorkOffAndOnAgain) {
  const qint64 art = articolo("SW");
  riga(0, "FAF", art, 5, 0, "carico", 2020);
  ASSERT_DOUBLE_EQ(giacenza(art), 5);

  // 1 switches off the two stock triggers of DOCD and 0 switches them on. DOCD_BI stays active, so
  // rows inserted meanwhile still get their key and defaults.
  eseguiSql(db, "EXECUTE PROCEDURE ABILITA_DISABILITA_TRIGGERS(1)");
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1 AND "
                       "RDB$TRIGGER_NAME IN ('DOCD_AD0', 'DOCD_AIUD0')")
                .toInt(),
            2);
  EXPECT_EQ(valore(db, "SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'DOCD_BI'")
                .toInt(),
            0);
  const qint64 r = riga(0, "FAF", art, 7, 0, "carico", 2020);
  EXPECT_DOUBLE_EQ(giacenza(art), 5) << "stock recomputed while switched off";

  // Switched off and used within one transaction: the switch holds at once there too.
  ASSERT_TRUE(db.transaction());
  eseguiSql(db, "EXECUTE PROCEDURE ABILITA_DISABILITA_TRIGGERS(0)");
  eseguiSql(db, "UPDATE DOCD SET QTA = 8 WHERE PROGRESSIVO = ?", {r});
  // Switching on does not recount by itself; the next write does, over all rows. 5 from the first
  // row plus 8 from the row inserted while switched off gives 13, so that row is not lost.
  EXPECT_DOUBLE_EQ(giacenza(art), 13);
  ASSERT_TRUE(db.commit());
  EXPECT_EQ(valore(db, "SELECT SUM(RDB$TRIGGER_INACTIVE) FROM RDB$TRIGGERS WHERE "
                       "RDB$TRIGGER_NAME IN ('DOCD_AD0', 'DOCD_AIUD0')")
                .toInt(),
            0);
  // Any other argument leaves the triggers as they are.
  eseguiSql(db, "EXECUTE PROCEDURE ABILITA_DISABILITA_TRIGGERS(7)");
  riga(0, "FAF", art, 1, 0, "carico", 2020);
  EXPECT_DOUBLE_EQ(giacenza(art), 14);
}

// ---- document rows ----

TEST_F(RegoleDatabase, RowWithoutWarehouseKindAndMovementGetsDefaults) {
  // The first row leaves the columns out and the second sets them to NULL. Column defaults apply
  // only to columns left out, so the second row shows that the trigger also replaces explicit
  // NULLs.
  const qint64 a = ritorna("INSERT INTO DOCD (PROGRESSIVO, QTA) VALUES (0, 1) RETURNING PROGRESSIVO").toLongLong();
  const qint64 b = ritorna("INSERT INTO DOCD (PROGRESSIVO, MAG, TIPORIGA, MOVMAG, ARTICOLO, NOTA) "
                           "VALUES (NULL, NULL, NULL, NULL, NULL, NULL) RETURNING PROGRESSIVO")
                       .toLongLong();
  EXPECT_GT(a, 0);
  EXPECT_GT(b, a);
  for (qint64 r : {a, b}) {
    EXPECT_EQ(testo("SELECT MAG FROM DOCD WHERE PROGRESSIVO = ?", {r}), "PRI");
    EXPECT_EQ(testo("SELECT TIPORIGA FROM DOCD WHERE PROGRESSIVO = ?", {r}), "G");
    EXPECT_EQ(testo("SELECT MOVMAG FROM DOCD WHERE PROGRESSIVO = ?", {r}), "nessuno");
  }
  // Joining with || gives NULL as soon as one part is NULL, so this single comparison checks that
  // all three columns were filled.
  EXPECT_EQ(testo("SELECT ARTICOLO || '|' || NOTA || '|' || QTAEVASA FROM DOCD WHERE PROGRESSIVO = ?", {b}),
            "0||0.00");
}

struct CasoProvvigione {
  const char* totale;
  const char* provv;
  const char* atteso;
};

void PrintTo(const CasoProvvigione& c, std::ostream* os) {
  *os << c.totale << " x " << c.provv << "% = " << c.atteso;
}

class ImportoProvvigione : public RegoleDatabase,
                           public ::testing::WithParamInterface<CasoProvvigione> {};

TEST_P(ImportoProvvigione, RoundsToTheCentHalvesAwayFromZero) {
  const CasoProvvigione& c = GetParam();
  // The 999 is a wrong amount given on purpose: the trigger must replace it with total x
  // percentage / 100 and not trust what the client sends.
  const qint64 r = ritorna(QStringLiteral("INSERT INTO DOCD (PROGRESSIVO, TOTPARZ, PROVV, IMPORTOPROVV) "
                                          "VALUES (0, %1, %2, 999) RETURNING PROGRESSIVO")
                               .arg(c.totale, c.provv))
                       .toLongLong();
  EXPECT_EQ(testo("SELECT CAST(IMPORTOPROVV AS VARCHAR(20)) FROM DOCD WHERE PROGRESSIVO = ?", {r}),
            c.atteso);
}

// 10.00 at 12.25% is 1.225, which rounds to 1.23, and the negative amount mirrors it to -1.23.
// 100.10 at 3.5% is 3.5035 and gives 3.50.
INSTANTIATE_TEST_SUITE_P(Casi, ImportoProvvigione,
                         ::testing::Values(CasoProvvigione{"10.00", "12.25", "1.23"},
                                           CasoProvvigione{"100.10", "3.5", "3.50"},
                                           CasoProvvigione{"-10.00", "12.25", "-1.23"},
                                           CasoProvvigione{"0", "10", "0.00"}));

TEST_F(RegoleDatabase, ParentRecalculationFlagFollowsParentAndTotals) {
  struct {
    int padre;
    const char* calcola;
    const char* atteso;
  } const casi[] = {{3, "S", "S"}, {3, "N", "N"}, {0, "S", "N"}};
  for (const auto& c : casi) {
    const qint64 r = ritorna("INSERT INTO DOCD (PROGRESSIVO, RIGAPADRE, CALCOLALO, RICALCOLAPADRE) "
                             "VALUES (0, ?, ?, 'X') RETURNING PROGRESSIVO",
                             {c.padre, c.calcola})
                         .toLongLong();
    EXPECT_EQ(testo("SELECT RICALCOLAPADRE FROM DOCD WHERE PROGRESSIVO = ?", {r}), c.atteso)
        << c.padre << " " << c.calcola;
  }
}

TEST_F(RegoleDatabase, BulkModeKeepsKeyOnlyAndDeletesStillCount) {
  const qint64 art = articolo("BLK");
  riga(0, "FAF", art, 10, 0, "carico", 2020);
  bulk();
  // In bulk mode the trigger assigns the key and nothing else: MAG stays NULL, and the commission
  // stays 0.00 although 10 at 12.25% would be 1.23. The 4 pieces do not reach the stock either, so
  // a bulk load has to supply finished values.
  const qint64 r = ritorna("INSERT INTO DOCD (PROGRESSIVO, ARTICOLO, ANNO, MOVMAG, QTA, MAG, TOTPARZ, PROVV, "
                           "IMPORTOPROVV) VALUES (0, ?, 2020, 'carico', 4, NULL, 10, 12.25, 0) "
                           "RETURNING PROGRESSIVO",
                           {art})
                       .toLongLong();
  ASSERT_TRUE(db.commit());
  EXPECT_GT(r, 0);
  EXPECT_EQ(testo("SELECT MAG FROM DOCD WHERE PROGRESSIVO = ?", {r}), "<null>");
  EXPECT_EQ(testo("SELECT CAST(IMPORTOPROVV AS VARCHAR(20)) FROM DOCD WHERE PROGRESSIVO = ?", {r}), "0.00");
  EXPECT_DOUBLE_EQ(giacenza(art), 10);
  // The value lasts only for its transaction.
  EXPECT_EQ(testo("SELECT RDB$GET_CONTEXT('USER_TRANSACTION', 'bulkload') FROM RDB$DATABASE"), "<null>");

  // This row was not in the stored stock, so 10 is also what a recount without it gives. The round
  // with r2 below shows the recount at work: 14 with the row, back to 10 after its bulk delete.
  bulk();
  eseguiSql(db, "DELETE FROM DOCD WHERE PROGRESSIVO = ?", {r});
  ASSERT_TRUE(db.commit());
  EXPECT_DOUBLE_EQ(giacenza(art), 10);
  const qint64 r2 = riga(0, "FAF", art, 4, 0, "carico", 2020);
  EXPECT_DOUBLE_EQ(giacenza(art), 14);
  bulk();
  eseguiSql(db, "DELETE FROM DOCD WHERE PROGRESSIVO = ?", {r2});
  ASSERT_TRUE(db.commit());
  EXPECT_DOUBLE_EQ(giacenza(art), 10) << "a delete in bulk mode updates the stock";
}

// ---- stock on hand ----

TEST_F(RegoleDatabase, StockFollowsMovementsBySide) {
  const qint64 art = articolo("GIA");
  // attesa is the running stock after the step, so the steps depend on their order and a new one
  // shifts the values that follow.
  struct Passo {
    const char* tipo;
    const char* movimento;
    int anno;
    double qta;
    double attesa;
  } const passi[] = {
      {"FAF", "carico", 2015, 10, 10},   // purchase in
      {"FAC", "scarico", 2016, 3, 7},    // sale out
      {"FAC", "carico", 2016, 1, 8},     // customer return
      {"FAF", "scarico", 2016, 2, 6},    // return to the supplier
      {"FAC", "nessuno", 2016, 50, 6},   // no movement
      {"FAF", "carico", 0, 50, 6},       // no year
      {"XXX", "scarico", 2017, 1, 5},    // unknown type counts as sales side
  };
  for (const Passo& p : passi) {
    riga(0, p.tipo, art, p.qta, 0, p.movimento, p.anno, p.qta * 2);
    EXPECT_DOUBLE_EQ(giacenza(art), p.attesa) << p.tipo << " " << p.movimento << " " << p.anno;
  }
  // Without a consolidation the year does not limit the movements: both years give 10 - 3 + 1 - 2
  // - 1 = 5, the 2017 row included. The warehouse ALT, which holds none of these rows, makes no
  // difference.
  for (int anno : {2015, 2016}) {
    eseguiSql(db, "UPDATE ARTICOLI SET GIAC = 0 WHERE PROGRESSIVO = ?", {art});
    eseguiSql(db, "EXECUTE PROCEDURE CALCOLA_GIACENZA(?, ?, 'ALT')", {art, anno});
    EXPECT_DOUBLE_EQ(giacenza(art), 5) << anno;
  }
  eseguiSql(db, "UPDATE ARTICOLI SET GIAC = 99 WHERE PROGRESSIVO = ?", {art});
  eseguiSql(db, "EXECUTE PROCEDURE CALCOLA_GIACENZA(?, 0, NULL)", {art});
  EXPECT_DOUBLE_EQ(giacenza(art), 99) << "year 0 leaves the stock alone";
  // Returns reduce their own side instead of adding to the other one. At 2 per piece, purchases
  // are (10 - 2) x 2 = 16 and sales (3 - 1 + 1) x 2 = 6, where the last 1 is the unknown type.
  EXPECT_EQ(testo("SELECT CAST(RES_TOTVAL_CAR AS VARCHAR(20)) || ' ' || CAST(RES_TOTVAL_SCAR AS VARCHAR(20)) "
                  "FROM CALCOLA_GIACENZA2(2015, ?)",
                  {art}),
            "16.00 6.00");
}

TEST_F(RegoleDatabase, StockStartsFromTheLatestConsolidation) {
  const qint64 art = articolo("CONS");
  riga(0, "FAF", art, 10, 0, "carico", 2015);
  riga(0, "FAC", art, 4, 0, "scarico", 2017);
  // The consolidation of 2016 states 50 pieces left, which stands in for all movements up to that
  // year.
  eseguiSql(db, "INSERT INTO INV_CONSOLIDATO (ANNO, ARTICOLO, TOT_QTA_CAR, TOT_QTA_SCAR, TOT_VAL_CAR, "
                "TOT_VAL_SCAR, RIMANENZA, VAL_RIMANENZA) VALUES (2016, ?, 0, 0, 0, 0, 50, 500)",
            {art});
  struct {
    int anno;
    double attesa;
  } const casi[] = {{2017, 46}, {2016, 46}, {2015, 6}};
  // The latest consolidation not after the requested year is the base. For 2017 and 2016 that is
  // 50, less the 4 sold in 2017, so 46. For 2015 there is none and all rows count: 10 - 4 = 6.
  for (const auto& c : casi) {
    eseguiSql(db, "EXECUTE PROCEDURE CALCOLA_GIACENZA(?, ?, 'PRI')", {art, c.anno});
    EXPECT_DOUBLE_EQ(giacenza(art), c.attesa) << c.anno;
  }
  // Totals of the consolidation count as well as its remaining quantity.
  eseguiSql(db, "UPDATE INV_CONSOLIDATO SET TOT_QTA_CAR = 5, TOT_QTA_SCAR = 2 WHERE ARTICOLO = ?", {art});
  // The remaining 50 joins the incoming total, 50 + 5 = 55, and the outgoing total is 2 + 4 = 6.
  EXPECT_EQ(testo("SELECT RES_TOTCAR || ' ' || RES_TOTSCAR FROM CALCOLA_GIACENZA2(2017, ?)", {art}),
            "55.00 6.00");
  // With no consolidation up to the year, the procedure still answers one row, with year 0, so its
  // callers need no special case for a missing row.
  EXPECT_EQ(testo("SELECT RES_ANNO || ' ' || RES_ARTICOLO FROM GET_LAST_CONSOLIDATO(2014, ?)", {art}),
            "0 " + QString::number(art));
}

TEST_F(RegoleDatabase, RowMovedToAnotherItemOrWarehouseRecountsBoth) {
  const qint64 a = articolo("MV1");
  const qint64 b = articolo("MV2");
  // A single row makes up the whole stock, so after each change one item must hold 6 and the other
  // 0; a recount of only the new item would leave 6 on both.
  const qint64 r = riga(0, "FAF", a, 6, 0, "carico", 2022);
  eseguiSql(db, "UPDATE DOCD SET MAG = 'SEC' WHERE PROGRESSIVO = ?", {r});
  EXPECT_DOUBLE_EQ(giacenza(a), 6) << "the stock covers every warehouse";
  eseguiSql(db, "UPDATE DOCD SET ARTICOLO = ? WHERE PROGRESSIVO = ?", {b, r});
  EXPECT_DOUBLE_EQ(giacenza(a), 0) << "the previous item is recomputed";
  EXPECT_DOUBLE_EQ(giacenza(b), 6);
  eseguiSql(db, "UPDATE DOCD SET ANNO = 2023 WHERE PROGRESSIVO = ?", {r});
  EXPECT_DOUBLE_EQ(giacenza(b), 6);
  eseguiSql(db, "DELETE FROM DOCD WHERE PROGRESSIVO = ?", {r});
  EXPECT_DOUBLE_EQ(giacenza(b), 0);
}

// The row triggers recount an item only when a write changes what the goods do; after every
// kind of write the stored stock of both items is what a plain sum of their movements gives.
TEST_F(RegoleDatabase, StockAfterEveryWriteIsTheFullRecount) {
  const qint64 a = articolo("RC1");
  const qint64 b = articolo("RC2");
  // Keeps the keys of the rows under short names, so that a later step can change or delete what
  // an earlier one inserted.
  std::map<QString, qint64> r;
  const auto aggiorna = [&](const char* riga, const QString& set, const QVariant& v) {
    eseguiSql(db, "UPDATE DOCD SET " + set + " = ? WHERE PROGRESSIVO = ?", {v, r[riga]});
  };
  const auto togli = [&](const char* riga) {
    eseguiSql(db, "DELETE FROM DOCD WHERE PROGRESSIVO = ?", {r[riga]});
  };
  // The reference value, summed directly from the rows without the triggers or procedures under
  // test. It has no consolidation term, so it holds only for items that have none, like these two.
  const auto conteggio = [&](qint64 art) {
    return numero("SELECT COALESCE(SUM(IIF(MOVMAG = 'carico', QTA, -QTA)), 0) FROM DOCD "
                  "WHERE ARTICOLO = ? AND MOVMAG IN ('carico', 'scarico') AND ANNO > 0",
                  {art});
  };
  // The steps build on each other and must stay in this order: an update of a row not yet inserted
  // would look up key 0 and change nothing.
  const std::pair<const char*, std::function<void()>> passi[] = {
      {"purchase in", [&] { r["in"] = riga(0, "FAF", a, 10, 0, "carico", 2024); }},
      {"quote", [&] { r["off"] = riga(0, "OFF", a, 50, 0, "nessuno", 2024); }},
      {"sale out", [&] { r["out"] = riga(0, "FAC", a, 3, 0, "scarico", 2024); }},
      {"quote's quantity", [&] { aggiorna("off", "QTA", 70); }},
      {"quote starts moving", [&] { aggiorna("off", "MOVMAG", "scarico"); }},
      {"sale's quantity", [&] { aggiorna("out", "QTA", 5); }},
      {"sale's year", [&] { aggiorna("out", "ANNO", 2023); }},
      {"sale rewritten as it is", [&] { aggiorna("out", "QTA", 5); }},
      {"purchase to the other item", [&] { aggiorna("in", "ARTICOLO", b); }},
      {"purchase's warehouse", [&] { aggiorna("in", "MAG", "SEC"); }},
      {"other item's sale", [&] { r["outB"] = riga(0, "FAC", b, 4, 0, "scarico", 2024); }},
      {"quote stops moving", [&] { aggiorna("off", "MOVMAG", "nessuno"); }},
      {"quiet quote to the other item", [&] { aggiorna("off", "ARTICOLO", b); }},
      {"sale moved with its item", [&] { aggiorna("out", "ARTICOLO", b); }},
      {"sale without a year", [&] { aggiorna("out", "ANNO", 0); }},
      {"quiet quote deleted", [&] { togli("off"); }},
      {"purchase deleted", [&] { togli("in"); }},
  };
  for (const auto& [passo, scrivi] : passi) {
    scrivi();
    // Both items are checked after each step, because the risk lies in the one the write did not
    // name, such as the previous item of a moved row.
    for (const qint64 art : {a, b})
      EXPECT_DOUBLE_EQ(giacenza(art), conteggio(art)) << passo << ", item " << art;
  }
  // Only the sale of 4 is left to count: the other sale also moved to this item, but with year 0
  // it no longer moves stock.
  EXPECT_DOUBLE_EQ(giacenza(b), -4);
  // A row that moves no goods does not recount the item.
  eseguiSql(db, "UPDATE ARTICOLI SET GIAC = 99 WHERE PROGRESSIVO = ?", {a});
  riga(0, "OFF", a, 7, 0, "nessuno", 2024);
  EXPECT_DOUBLE_EQ(giacenza(a), 99);
}

// ---- order fulfilment ----

TEST_F(RegoleDatabase, DerivedRowsFulfilTheOrderRowAndItsState) {
  const qint64 art = articolo("ORD");
  const qint64 ordine = testa("ODC");
  // The order row itself moves no goods; it only opens 10 pieces. Each delivery row that names it
  // as source then lowers the open quantity and raises the fulfilled one: 4 gives state 43 with 6
  // open, 6 more gives 41 with 0.
  const qint64 rigaOrdine = riga(ordine, "ODC", art, 10);
  EXPECT_EQ(stato(ordine), "42");
  EXPECT_DOUBLE_EQ(qtaOdc(art), 10);

  const qint64 bolla = testa("DDT");
  riga(bolla, "DDT", art, 4, rigaOrdine, "scarico");
  EXPECT_DOUBLE_EQ(evasa(rigaOrdine), 4);
  EXPECT_EQ(stato(ordine), "43");
  EXPECT_DOUBLE_EQ(qtaOdc(art), 6);

  const qint64 seconda = riga(bolla, "DDT", art, 6, rigaOrdine, "scarico");
  EXPECT_DOUBLE_EQ(evasa(rigaOrdine), 10);
  EXPECT_EQ(stato(ordine), "41");
  EXPECT_DOUBLE_EQ(qtaOdc(art), 0);

  // Fulfilment is recounted from the derived rows that remain, so deleting a delivery reopens the
  // order by itself. The stock ends at -4 because only the first delivery still counts.
  eseguiSql(db, "DELETE FROM DOCD WHERE PROGRESSIVO = ?", {seconda});
  EXPECT_DOUBLE_EQ(evasa(rigaOrdine), 4);
  EXPECT_EQ(stato(ordine), "43");
  EXPECT_DOUBLE_EQ(qtaOdc(art), 6);
  EXPECT_DOUBLE_EQ(giacenza(art), -4);
}

TEST_F(RegoleDatabase, OnlyDerivedRowsOfTheSameItemWithQuantityCount) {
  const qint64 art = articolo("O1");
  const qint64 altro = articolo("O2");
  const qint64 ordine = testa("ODC");
  const qint64 rigaOrdine = riga(ordine, "ODC", art, 10);
  const qint64 bolla = testa("DDT");
  // A link to the source row is not enough: the item must match and the quantity must not be 0, or
  // the order would appear fulfilled by something else.
  riga(bolla, "DDT", altro, 4, rigaOrdine);
  riga(bolla, "DDT", art, 0, rigaOrdine);
  EXPECT_DOUBLE_EQ(evasa(rigaOrdine), 0);
  EXPECT_EQ(stato(ordine), "42");

  // A derived row moved to another source row, or to another item, is recounted on both sides.
  const qint64 rigaOrdine2 = riga(ordine, "ODC", art, 5);
  const qint64 d = riga(bolla, "DDT", art, 3, rigaOrdine);
  EXPECT_DOUBLE_EQ(evasa(rigaOrdine), 3);
  // Moving the link has to update the old source row as well as the new one, otherwise the 3
  // pieces would count twice.
  eseguiSql(db, "UPDATE DOCD SET PROVENIENZA = ? WHERE PROGRESSIVO = ?", {rigaOrdine2, d});
  EXPECT_DOUBLE_EQ(evasa(rigaOrdine), 0);
  EXPECT_DOUBLE_EQ(evasa(rigaOrdine2), 3);
  eseguiSql(db, "UPDATE DOCD SET ARTICOLO = ? WHERE PROGRESSIVO = ?", {altro, d});
  EXPECT_DOUBLE_EQ(evasa(rigaOrdine2), 0);
  // After the row changes item neither order row has deliveries, so the full 10 + 5 are open
  // again.
  EXPECT_DOUBLE_EQ(qtaOdc(art), 15);
}

TEST_F(RegoleDatabase, OpenQuantitiesByOrderKind) {
  const qint64 art = articolo("OQ");
  const qint64 o1 = testa("ODC");
  const qint64 r1 = riga(o1, "ODC", art, 5);
  const qint64 o2 = testa("OCL");  // an order type of category ORDINE for customers
  riga(o2, "OCL", art, 3);
  const qint64 bolla = testa("DDT");
  riga(bolla, "DDT", art, 2, r1);
  // Open quantity adds up all customer orders of the item: 5 - 2 from the first and 3 from the
  // second, whatever the order type is called.
  EXPECT_DOUBLE_EQ(qtaOdc(art), 6);
  EXPECT_EQ(stato(o2), "42");

  const qint64 of = testa("OAF", "ACQ");
  // The supplier order goes to its own total and leaves the customer one at 6.
  const qint64 rf = riga(of, "OAF", art, 7);
  EXPECT_DOUBLE_EQ(qtaOdc(art), 6);
  EXPECT_DOUBLE_EQ(qtaOaf(art), 7);

  // Closed by hand: fulfilled in the state, no longer open.
  eseguiSql(db, "UPDATE DOCD SET FIXEVASA = 'S' WHERE PROGRESSIVO = ?", {rf});
  EXPECT_DOUBLE_EQ(qtaOaf(art), 0);
  EXPECT_EQ(stato(of), "41");

  // More fulfilled than ordered adds nothing.
  riga(bolla, "DDT", art, 9, r1);
  EXPECT_DOUBLE_EQ(qtaOdc(art), 3);
  EXPECT_EQ(stato(o1), "41");

  // A row moved from an order to a plain document leaves the order quantities.
  const qint64 r3 = riga(o2, "OCL", art, 4);
  EXPECT_DOUBLE_EQ(qtaOdc(art), 7);
  // The row's own type decides whether it counts as an order, since the head stays OCL here. The 4
  // pieces leave the total: 7 back to 3.
  eseguiSql(db, "UPDATE DOCD SET LTIPODOC = 'FAC' WHERE PROGRESSIVO = ?", {r3});
  EXPECT_DOUBLE_EQ(qtaOdc(art), 3);

  // The result stays 3 with document types that do not exist, so the two type arguments do not
  // decide which orders are counted.
  eseguiSql(db, "EXECUTE PROCEDURE CALCOLA_ODC_OAF(?, 'XXX', 'YYY')", {art});
  EXPECT_DOUBLE_EQ(qtaOdc(art), 3);
}

TEST_F(RegoleDatabase, OrderStateCases) {
  const qint64 art = articolo("ST");
  const qint64 vuoto = testa("ODC");
  // The state looks for quantities still open. With none to deliver the order counts as fulfilled,
  // as does the unknown head further down, which also answers 41.
  riga(vuoto, "ODC", art, 0);
  EXPECT_EQ(stato(vuoto), "41") << "an order without quantities";

  // A row without an item still updates the head's state.
  const qint64 o = testa("ODC");
  riga(o, "ODC", 0, 2);
  EXPECT_EQ(stato(o), "42");
  EXPECT_EQ(testo("SELECT STATOORD FROM SET_STATO_ORDINE2(987654321)"), "41");

  // Another document than an order: state answered, head untouched.
  const qint64 fattura = testa("FAC");
  // X is a value the procedure does not produce in these tests, so finding it at the end shows
  // that neither the row trigger nor the call wrote the head of a plain document.
  eseguiSql(db, "UPDATE DOCT SET SEGUEF = 'X' WHERE PROGRESSIVO = ?", {fattura});
  riga(fattura, "FAC", art, 3);
  EXPECT_EQ(testo("SELECT STATOORD FROM SET_STATO_ORDINE2(?)", {fattura}), "42");
  EXPECT_EQ(stato(fattura), "X");
}

// ---- document heads ----

struct CasoTesta {
  const char* nome;
  // Decides which columns the trigger reads: for VEN the number, suffix and emission date, for ACQ
  // and RAC the supplier's code and the creation date.
  const char* flag;
  const char* numero;  // SQL literal
  const char* suffisso;
  const char* codice;
  const char* creazione;  // SQL literal
  const char* emissione;
  const char* atteso;  // ANNO|MESE|TRIMESTRE|NUMERAZIONE
};

void PrintTo(const CasoTesta& c, std::ostream* os) { *os << c.nome; }

class PeriodoTesta : public RegoleDatabase, public ::testing::WithParamInterface<CasoTesta> {};

TEST_P(PeriodoTesta, NumberingAndPeriod) {
  const CasoTesta& c = GetParam();
  // Only the flag is quoted by the statement. The other values are complete SQL literals, so that
  // a case can pass NULL or a DATE.
  const qint64 t =
      ritorna(QStringLiteral("INSERT INTO DOCT (PROGRESSIVO, TIPODOC_FLAG, NUMERO, SUFFISSO, CODICE, DATACREAZ, "
                             "DATAEMISS) VALUES (0, '%1', %2, %3, %4, %5, %6) RETURNING PROGRESSIVO")
                  .arg(c.flag, c.numero, c.suffisso, c.codice, c.creazione, c.emissione))
          .toLongLong();
  // The COALESCE calls turn a missing part into a dash; a single NULL would otherwise make the
  // whole joined text NULL and hide the other parts.
  EXPECT_EQ(testo("SELECT COALESCE(ANNO, '-') || '|' || COALESCE(MESE, '-') || '|' || COALESCE(TRIMESTRE, '-') "
                  "|| '|' || COALESCE(NUMERAZIONE, '-') FROM DOCT WHERE PROGRESSIVO = ?",
                  {t}),
            c.atteso);
  EXPECT_EQ(testo("SELECT TOTPROVVIGIONE || ' ' || TOTPROVVIGIONELIQUIDATA FROM DOCT WHERE PROGRESSIVO = ?", {t}),
            "0.00 0.00");
}

// The month picks the quarter, so 11 gives 04_QUARTO and 8 gives 03_TERZO. SenzaData has a
// creation date, yet a sale does not fall back on it, so the period stays NULL. In SenzaNumero a
// suffix without a number gives no numbering at all.
const CasoTesta casiTesta[] = {
    {"VenditaNovembre", "VEN", "15", "'A'", "NULL", "NULL", "DATE '2023-11-05'", "2023|11|04_QUARTO|15A"},
    {"VenditaMaggio", "VEN", "7", "NULL", "NULL", "DATE '2023-01-01'", "DATE '2023-05-31'", "2023|05|02_SECONDO|7"},
    {"AcquistoDaCreazione", "ACQ", "3", "'B'", "'F/123'", "DATE '2022-02-02'", "DATE '2023-08-08'",
     "2022|02|01_PRIMO|F/123"},
    {"RientroAcquistoAgosto", "RAC", "NULL", "NULL", "'NC9'", "DATE '2021-08-01'", "NULL", "2021|08|03_TERZO|NC9"},
    {"SenzaData", "VEN", "4", "NULL", "NULL", "DATE '2023-01-01'", "NULL", "-|-|-|4"},
    {"SenzaNumero", "VEN", "NULL", "'A'", "NULL", "NULL", "DATE '2023-12-01'", "2023|12|04_QUARTO|-"},
};

INSTANTIATE_TEST_SUITE_P(Casi, PeriodoTesta, ::testing::ValuesIn(casiTesta),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(RegoleDatabase, HeadYearMovesItsRowsAndStateChangeTouchesNothingElse) {
  const qint64 art = articolo("ANNO");
  const qint64 t = ritorna("INSERT INTO DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, NUMERO, DATAEMISS) "
                           "VALUES (0, 'FAC', 'VEN', 1, DATE '2023-06-01') RETURNING PROGRESSIVO")
                       .toLongLong();
  const qint64 r = riga(t, "FAC", art, 2, 0, "scarico", 2023);
  eseguiSql(db, "INSERT INTO INV_CONSOLIDATO (ANNO, ARTICOLO, RIMANENZA) VALUES (2023, ?, 20)", {art});
  // The new date moves the head to 2024 and its rows with it. The sale then falls after the
  // consolidation of 2023 and counts against it: 20 - 2 = 18.
  eseguiSql(db, "UPDATE DOCT SET DATAEMISS = DATE '2024-01-10' WHERE PROGRESSIVO = ?", {t});
  EXPECT_EQ(valore(db, "SELECT ANNO FROM DOCD WHERE PROGRESSIVO = ?", {r}).toInt(), 2024);
  EXPECT_DOUBLE_EQ(giacenza(art), 18) << "stock recomputed for the new year";

  eseguiSql(db, "UPDATE DOCT SET SEGUEF = '42' WHERE PROGRESSIVO = ?", {t});
  // When SEGUEF changes, the head trigger leaves year, period and numbering alone, even if date
  // and number change in the same statement. Hence 2024 and 1 remain instead of 2020 and 99; a
  // date change has to be saved apart from a state change.
  eseguiSql(db, "UPDATE DOCT SET SEGUEF = '43', DATAEMISS = DATE '2020-02-02', NUMERO = 99 WHERE PROGRESSIVO = ?",
            {t});
  EXPECT_EQ(testo("SELECT ANNO || '|' || MESE || '|' || TRIMESTRE || '|' || NUMERAZIONE FROM DOCT "
                  "WHERE PROGRESSIVO = ?",
                  {t}),
            "2024|01|01_PRIMO|1");
}

TEST_F(RegoleDatabase, OrderHeadMovedToAnotherYearKeepsItsState) {
  // The rows' triggers write the state of the head whose own trigger is moving them.
  const qint64 art = articolo("OY");
  const qint64 ordine = testa("ODC");
  const qint64 r = riga(ordine, "ODC", art, 10);
  const qint64 bolla = testa("DDT");
  riga(bolla, "DDT", art, 4, r);
  ASSERT_EQ(stato(ordine), "43");
  // The head's trigger updates the rows, and their triggers write SEGUEF on the same head. The
  // update must succeed and keep the new year, and with 4 of 10 delivered the state is still 43
  // with 6 open.
  ASSERT_TRUE(eseguiSql(db, "UPDATE DOCT SET DATAEMISS = DATE '2025-02-01' WHERE PROGRESSIVO = ?", {ordine}));
  EXPECT_EQ(valore(db, "SELECT ANNO FROM DOCD WHERE PROGRESSIVO = ?", {r}).toInt(), 2025);
  EXPECT_EQ(valore(db, "SELECT ANNO FROM DOCT WHERE PROGRESSIVO = ?", {ordine}).toInt(), 2025);
  EXPECT_EQ(stato(ordine), "43");
  EXPECT_DOUBLE_EQ(qtaOdc(art), 6);
}

TEST_F(RegoleDatabase, SpecialConditionsCountedOnBothSubjects) {
  const qint64 s1 = ritorna("INSERT INTO SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) VALUES (0, 'Uno', 'C') "
                            "RETURNING PROGRESSIVO")
                        .toLongLong();
  const qint64 s2 = ritorna("INSERT INTO SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) VALUES (0, 'Due', 'C') "
                            "RETURNING PROGRESSIVO")
                        .toLongLong();
  auto condizioni = [&](qint64 s) {
    return valore(db, "SELECT CONDIZIONI FROM SOGGETTI WHERE PROGRESSIVO = ?", {s}).toInt();
  };
  const qint64 f1 = ritorna("INSERT INTO FORZAVOCI (ID, CLIFOR) VALUES (0, ?) RETURNING ID", {s1}).toLongLong();
  ritorna("INSERT INTO FORZAVOCI (ID, CLIFOR) VALUES (0, ?) RETURNING ID", {s1});
  EXPECT_EQ(condizioni(s1), 2);
  // Moving a condition to another subject must lower the count of the first as well as raise the
  // second; a trigger looking only at the new value would leave 2 on the first.
  eseguiSql(db, "UPDATE FORZAVOCI SET CLIFOR = ? WHERE ID = ?", {s2, f1});
  EXPECT_EQ(condizioni(s1), 1);
  EXPECT_EQ(condizioni(s2), 1);
  eseguiSql(db, "DELETE FROM FORZAVOCI WHERE ID = ?", {f1});
  EXPECT_EQ(condizioni(s2), 0);
}

// ---- items, tree, counters, jobs ----

struct CasoPrezzi {
  const char* nome;
  const char* valori;  // COSTOLORDO, COSTONETTO, COSTONETTISSIMO, PV3
  const char* atteso;  // COSTONETTO COSTONETTISSIMO PV1 PV3 PV8
};

void PrintTo(const CasoPrezzi& c, std::ostream* os) { *os << c.nome; }

class CascataPrezzi : public RegoleDatabase, public ::testing::WithParamInterface<CasoPrezzi> {};

// Each zero or NULL value takes the one before it: gross cost, net cost, lowest cost, then the
// sale prices. A value already set is kept and, among the costs, becomes the source for what
// follows.
TEST_P(CascataPrezzi, CostsFlowDownToZeroPrices) {
  const CasoPrezzi& c = GetParam();
  const qint64 a = ritorna(QStringLiteral("INSERT INTO ARTICOLI (PROGRESSIVO, COSTOLORDO, COSTONETTO, "
                                          "COSTONETTISSIMO, PV3) VALUES (0, %1) RETURNING PROGRESSIVO")
                               .arg(c.valori))
                       .toLongLong();
  // The casts give two decimals whatever the column type, so the text can be compared exactly.
  const char* sql =
      "SELECT CAST(COSTONETTO AS NUMERIC(15,2)) || ' ' || CAST(COSTONETTISSIMO AS NUMERIC(15,2)) || ' ' || "
      "CAST(PV1 AS NUMERIC(15,2)) || ' ' || CAST(PV3 AS NUMERIC(15,2)) || ' ' || CAST(PV8 AS NUMERIC(15,2)) "
      "FROM ARTICOLI WHERE PROGRESSIVO = ?";
  EXPECT_EQ(testo(sql, {a}), c.atteso);
  // A price set back to 0 takes the cost again on saving.
  eseguiSql(db, "UPDATE ARTICOLI SET PV1 = 0 WHERE PROGRESSIVO = ?", {a});
  EXPECT_EQ(testo(sql, {a}), c.atteso);
}

// In NettoTenuto the net cost of 8 hides the gross 10 from everything after it, so the prices are
// 8. In PrezzoTenuto PV3 keeps its 12 without passing it on to PV8.
INSTANTIATE_TEST_SUITE_P(
    Casi, CascataPrezzi,
    ::testing::Values(CasoPrezzi{"SoloLordo", "10, 0, 0, 0", "10.00 10.00 10.00 10.00 10.00"},
                      CasoPrezzi{"PrezzoTenuto", "10, 0, 0, 12", "10.00 10.00 10.00 12.00 10.00"},
                      CasoPrezzi{"NettoTenuto", "10, 8, 0, 0", "8.00 8.00 8.00 8.00 8.00"},
                      CasoPrezzi{"TuttoZero", "0, 0, 0, 0", "0.00 0.00 0.00 0.00 0.00"},
                      CasoPrezzi{"Nulli", "NULL, NULL, NULL, NULL", "0.00 0.00 0.00 0.00 0.00"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(RegoleDatabase, ItemDefaultsAndFamilyCategoryNodes) {
  // Flags with an unknown letter or NULL fall back to their defaults: INVENT and GESTITO to S, the
  // other three to N, read below as SSNNN. The missing DESCR3 takes the description, and a PRZQTA
  // of 0 becomes 1.
  const qint64 a = ritorna("INSERT INTO ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, INVENT, "
                           "GESTITO, AGGDALISTINO, AGG_COSTI_CON_DOC, CODALTSUSTAMPA, PRZQTA, DESCR3) VALUES (0, 'ILL', "
                           "'LED', 'X1', 'Lampada', 'Q', NULL, 'Q', NULL, 'Z', 0, NULL) RETURNING PROGRESSIVO")
                       .toLongLong();
  EXPECT_EQ(testo("SELECT CODCOMPOSTO || '|' || DESCR3 || '|' || INVENT || GESTITO || AGGDALISTINO || "
                  "AGG_COSTI_CON_DOC || CODALTSUSTAMPA || '|' || PRZQTA || '|' || GGRIORD || '|' || "
                  "IIF(DATAULTPREZZO = CURRENT_DATE, 'oggi', 'altro') FROM ARTICOLI WHERE PROGRESSIVO = ?",
                  {a}),
            "ILL.LED.X1|Lampada|SSNNN|1|1|oggi");
  // Saving the item created its family as a top node and its category as a child, so the tree need
  // not be filled beforehand.
  EXPECT_EQ(testo("SELECT LIST(CODICECOMPLETO || ':' || TIPO_FAMART || ':' || LIVELLO, ',') FROM "
                  "(SELECT * FROM ALBEROARTICOLI ORDER BY LIVELLO)"),
            "ILL:S:0,ILL.LED:S:1");
  // A second item of the same family and category finds the nodes.
  ritorna("INSERT INTO ARTICOLI (PROGRESSIVO, FAMART, CATART) VALUES (0, 'ILL', 'LED') RETURNING PROGRESSIVO");
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM ALBEROARTICOLI").toInt(), 2);
  // Columns left out take their domain's default (an empty code), so only NULL means no code.
  const qint64 b =
      ritorna("INSERT INTO ARTICOLI (PROGRESSIVO, CODART) VALUES (0, NULL) RETURNING PROGRESSIVO").toLongLong();
  // Family and category are empty, which leaves the two dots, and the key takes the place of the
  // missing code so that composed codes stay distinct.
  EXPECT_EQ(testo("SELECT CODCOMPOSTO FROM ARTICOLI WHERE PROGRESSIVO = ?", {b}), ".." + QString::number(b));
}

TEST_F(RegoleDatabase, TreeNodeCodesAndRename) {
  // No CODICESTR2 is given, so the node takes its description as code, and that starts the full
  // code of the whole branch.
  const qint64 root = ritorna("INSERT INTO ALBEROARTICOLI (ID, PARENTID, DESCRIZIONE, TIPO_FAMART) VALUES (0, 0, 'Lampade', NULL) "
                              "RETURNING ID")
                          .toLongLong();
  const qint64 figlio = ritorna("INSERT INTO ALBEROARTICOLI (ID, PARENTID, DESCRIZIONE, CODICESTR2, TIPO_FAMART) "
                                "VALUES (0, ?, 'Led', 'LED', 'N') RETURNING ID",
                                {root})
                            .toLongLong();
  const qint64 nipote = ritorna("INSERT INTO ALBEROARTICOLI (ID, PARENTID, DESCRIZIONE, CODICESTR2, TIPO_FAMART) "
                                "VALUES (0, ?, 'Strisce', 'STR', 'X') RETURNING ID",
                                {figlio})
                            .toLongLong();
  // A node carries two paths: CODICECOMPLETO joins the codes and changes with a rename, CODICESTR
  // joins the keys. LIVELLO is the depth, 0 for a top node. A type that is NULL or X is stored as
  // N.
  const char* nodo = "SELECT CODICESTR2 || '|' || CODICECOMPLETO || '|' || LIVELLO || '|' || CODICESTR || '|' || "
                     "IMMAGINE || TIPO_FAMART FROM ALBEROARTICOLI WHERE ID = ?";
  EXPECT_EQ(testo(nodo, {root}), QStringLiteral("Lampade|Lampade|0|%1|-1N").arg(root));
  EXPECT_EQ(testo(nodo, {figlio}), QStringLiteral("LED|Lampade.LED|1|%1.%2|-1N").arg(root).arg(figlio));
  EXPECT_EQ(testo(nodo, {nipote}),
            QStringLiteral("STR|Lampade.LED.STR|2|%1.%2.%3|-1N").arg(root).arg(figlio).arg(nipote));

  const qint64 a1 = ritorna("INSERT INTO ARTICOLI (PROGRESSIVO, GRUPPOMERC) VALUES (0, 'Lampade.LED.STR') "
                            "RETURNING PROGRESSIVO")
                        .toLongLong();
  // An item without a group: the rename below must not take its empty text for a match and assign
  // it to the branch.
  const qint64 a2 = ritorna("INSERT INTO ARTICOLI (PROGRESSIVO, GRUPPOMERC) VALUES (0, '') RETURNING PROGRESSIVO")
                        .toLongLong();
  // Items refer to a node by the text of its full code, so a rename at the top must rewrite the
  // grandchild's code and then the items that use it, or they would point to a node that no longer
  // exists.
  eseguiSql(db, "UPDATE ALBEROARTICOLI SET CODICESTR2 = 'LUCI' WHERE ID = ?", {root});
  EXPECT_EQ(testo("SELECT CODICECOMPLETO FROM ALBEROARTICOLI WHERE ID = ?", {nipote}), "LUCI.LED.STR");
  EXPECT_EQ(testo("SELECT GRUPPOMERC FROM ARTICOLI WHERE PROGRESSIVO = ?", {a1}), "LUCI.LED.STR");
  EXPECT_EQ(testo("SELECT '[' || GRUPPOMERC || ']' FROM ARTICOLI WHERE PROGRESSIVO = ?", {a2}), "[]");
}

TEST_F(RegoleDatabase, FamilyNodeSuffixIsAddedOnce) {
  const qint64 n = ritorna("INSERT INTO ALBEROARTICOLI (ID, PARENTID, DESCRIZIONE, CODICESTR2, TIPO_FAMART) "
                           "VALUES (0, 0, 'Illuminazione', 'ILL', 'S') RETURNING ID")
                       .toLongLong();
  EXPECT_EQ(testo("SELECT DESCRIZIONE FROM ALBEROARTICOLI WHERE ID = ?", {n}), "Illuminazione (ILL)");
  // Each save runs the trigger again on a description that already ends in (ILL), so it must
  // recognise the suffix instead of adding another.
  eseguiSql(db, "UPDATE ALBEROARTICOLI SET IMMAGINE = 3 WHERE ID = ?", {n});
  eseguiSql(db, "UPDATE ALBEROARTICOLI SET IMMAGINE = 4 WHERE ID = ?", {n});
  EXPECT_EQ(testo("SELECT DESCRIZIONE FROM ALBEROARTICOLI WHERE ID = ?", {n}), "Illuminazione (ILL)");
  // A long description is shortened rather than the write refused.
  const QString lunga(100, QChar('x'));
  const qint64 m = ritorna("INSERT INTO ALBEROARTICOLI (ID, PARENTID, DESCRIZIONE, CODICESTR2, TIPO_FAMART) "
                           "VALUES (0, 0, ?, 'LNG', 'S') RETURNING ID",
                           {lunga})
                       .toLongLong();
  // The text is cut to leave room for the suffix: 94 characters plus the 6 of " (LNG)" make 100,
  // the length it had before.
  EXPECT_EQ(testo("SELECT DESCRIZIONE FROM ALBEROARTICOLI WHERE ID = ?", {m}), QString(94, 'x') + " (LNG)");
}

TEST_F(RegoleDatabase, AlternativeComplementLinkAndComponentCounters) {
  const qint64 a1 = articolo("C1"), a2 = articolo("C2"), a3 = articolo("C3");
  // Reads the four counters in one text, in the order alternatives, complements, links,
  // components.
  auto contatori = [&](qint64 a) {
    return testo("SELECT NALTERNATIVI || ' ' || NCOMPLETAMENTO || ' ' || NCONNESSIONI || ' ' || NDISTINTA "
                 "FROM ARTICOLI WHERE PROGRESSIVO = ?",
                 {a});
  };
  // An alternative works both ways, so one row counts on both items.
  eseguiSql(db, "INSERT INTO ART_ALT_COMPL (ART1, ART2, TIPO) VALUES (?, ?, 'A')", {a1, a2});
  EXPECT_EQ(contatori(a1), "1 0 0 0");
  EXPECT_EQ(contatori(a2), "1 0 0 0");
  eseguiSql(db, "INSERT INTO ART_ALT_COMPL (ART1, ART2, TIPO) VALUES (?, ?, 'C')", {a1, a3});
  // A complement counts only for the item in ART1. Item a3 is ART1 here and ART2 in the row
  // before, and its counter is 1, not 2.
  eseguiSql(db, "INSERT INTO ART_ALT_COMPL (ART1, ART2, TIPO) VALUES (?, ?, 'C')", {a3, a2});
  EXPECT_EQ(contatori(a1), "1 1 0 0");
  EXPECT_EQ(contatori(a3), "0 1 0 0");
  // A deleted complement gives the same counts the inserts would.
  eseguiSql(db, "DELETE FROM ART_ALT_COMPL WHERE ART1 = ? AND ART2 = ?", {a1, a3});
  EXPECT_EQ(contatori(a1), "1 0 0 0");
  EXPECT_EQ(contatori(a3), "0 1 0 0");
  eseguiSql(db, "DELETE FROM ART_ALT_COMPL WHERE ART1 = ? AND ART2 = ?", {a1, a2});
  EXPECT_EQ(contatori(a2), "0 0 0 0");

  const qint64 l1 = ritorna("INSERT INTO CONNESSIONI (ID, PROGRESSIVOART) VALUES (0, ?) RETURNING ID", {a1})
                        .toLongLong();
  ritorna("INSERT INTO CONNESSIONI (ID, PROGRESSIVOART) VALUES (0, ?) RETURNING ID", {a1});
  EXPECT_EQ(contatori(a1), "0 0 2 0");
  eseguiSql(db, "UPDATE CONNESSIONI SET PROGRESSIVOART = ? WHERE ID = ?", {a2, l1});
  EXPECT_EQ(contatori(a1), "0 0 1 0") << "the previous item is recounted";
  EXPECT_EQ(contatori(a2), "0 0 1 0");
  eseguiSql(db, "DELETE FROM CONNESSIONI WHERE ID = ?", {l1});
  EXPECT_EQ(contatori(a2), "0 0 0 0");

  // The unit is set on the component first, because a component row without a unit takes it from
  // there: MT for a2, while the KG given for a1 is kept.
  eseguiSql(db, "UPDATE ARTICOLI SET UM = 'MT' WHERE PROGRESSIVO = ?", {a2});
  eseguiSql(db, "INSERT INTO DISTART (ART1, ART2, QTA) VALUES (?, ?, 1)", {a3, a2});
  eseguiSql(db, "INSERT INTO DISTART (ART1, ART2, QTA, UM) VALUES (?, ?, 1, 'KG')", {a3, a1});
  EXPECT_EQ(contatori(a3), "0 1 0 2");
  EXPECT_EQ(testo("SELECT UM FROM DISTART WHERE ART1 = ? AND ART2 = ?", {a3, a2}), "MT");
  EXPECT_EQ(testo("SELECT UM FROM DISTART WHERE ART1 = ? AND ART2 = ?", {a3, a1}), "KG");
  eseguiSql(db, "DELETE FROM DISTART WHERE ART1 = ? AND ART2 = ?", {a3, a2});
  EXPECT_EQ(contatori(a3), "0 1 0 1");
}

TEST_F(RegoleDatabase, JobCodesClosingDateAndCounters) {
  eseguiSql(db, "INSERT INTO CANTIERI (ID, PARENTID, CODICESTR) VALUES (7, 0, 'ROMA')");
  // A closing date that is missing or before 2000 is stored as 2000-01-01, as jobs 7 and 9 show;
  // the 2025 date of job 11 is kept.
  eseguiSql(db, "INSERT INTO CANTIERI (ID, PARENTID, CODICESTR, DATACHIU) VALUES (9, 7, 'LOTTO1', DATE '1999-05-05')");
  // Without a code of its own the job uses its ID, so its full code ends in .11.
  eseguiSql(db, "INSERT INTO CANTIERI (ID, PARENTID, DATACHIU) VALUES (11, 9, DATE '2025-05-05')");
  const char* job = "SELECT CODICECOMPLETO || '|' || CODICECOMPLETO2 || '|' || LIVELLO || '|' || DATACHIU "
                    "FROM CANTIERI WHERE ID = ?";
  EXPECT_EQ(testo(job, {7}), "ROMA|7|0|2000-01-01");
  EXPECT_EQ(testo(job, {9}), "ROMA.LOTTO1|7.9|1|2000-01-01");
  EXPECT_EQ(testo(job, {11}), "ROMA.LOTTO1.11|7.9.11|2|2025-05-05");
  // The new code has to reach the grandchild as well, two levels down. CODICECOMPLETO2 is made of
  // IDs and stays 7.9.11, so a reference through it, like the one in CANTIERI_DOCS below, is not
  // affected by a rename.
  eseguiSql(db, "UPDATE CANTIERI SET CODICESTR = 'MILANO' WHERE ID = 7");
  EXPECT_EQ(testo(job, {11}), "MILANO.LOTTO1.11|7.9.11|2|2025-05-05");

  // Only LAVORO is given. The other five amounts must become 0 rather than NULL, or the joined
  // text would be NULL instead of 003000.
  eseguiSql(db, "INSERT INTO CANTIERI_DOCS (CODICECOMPLETO2_CD, MESE, ANNO, LAVORO) VALUES ('7', 1, 2024, 3)");
  EXPECT_EQ(testo("SELECT FATTURAZIONE || BOLLETTAZIONE || LAVORO || ACQUISTO || PREVENTIVAZIONE || ALTRO "
                  "FROM CANTIERI_DOCS"),
            "003000");
}

}  // namespace
}  // namespace orv::test
