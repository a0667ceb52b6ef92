// The checked statement executor on real embedded Firebird: a statement of its own commits or
// leaves nothing behind, one inside the caller's transaction is the caller's, and a refusal
// comes back in the engine's words.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QUuid>

#include <ostream>

#include "platform/IstruzioniFb.h"
#include "tests/platform/TabellaProva.h"
#include "tests/support/DatabaseVuotoTest.h"

namespace {

using orv::EseguiControllato;
using orv::PrimoValore;
using orv::ValoriSql;

class Istruzioni : public orv::test::TabellaProva {};

struct CasoIstruzione {
  const char* nome;
  const char* sql;
  ValoriSql valori;
  bool ok;
  const char* errore;  // words of the engine the error must hold; "" for success
  int righe;           // rows of PROVA afterwards
};
void PrintTo(const CasoIstruzione& c, std::ostream* os) { *os << c.nome; }

const ValoriSql rifiutati = ValoriSql::DaLegatore([](QSqlQuery&) { return false; });

const CasoIstruzione casi[] = {
    {"ComandoSenzaValori", "INSERT INTO PROVA VALUES (2, 'due')", {}, true, "", 3},
    {"ValoriPosizionali", "INSERT INTO PROVA (A, B) VALUES (?, ?)", {2, QStringLiteral("due")},
     true, "", 3},
    {"ValoriPerNome", "INSERT INTO PROVA (A, B) VALUES (:A, :B)",
     ValoriSql::PerNome({{":B", QStringLiteral("due")}, {":A", 2}}), true, "", 3},
    {"StrutturaConfermata", "ALTER TABLE PROVA ADD C INTEGER", {}, true, "", 2},
    {"TabellaSconosciuta", "INSERT INTO NESSUNA VALUES (1)", {}, false, "Table unknown", 2},
    {"TabellaSconosciutaConValori", "INSERT INTO NESSUNA VALUES (?)", {1}, false,
     "Table unknown", 2},
    // Refused only at commit: the engine's reason, and the transaction rolled back.
    {"RifiutataAlCommit", "ALTER TABLE PROVA ALTER B SET NOT NULL", {}, false,
     "NULLs present", 2},
    {"ChiaveDuplicata", "INSERT INTO PROVA (A, B) VALUES (?, ?)", {1, QStringLiteral("bis")},
     false, "violation of PRIMARY or UNIQUE KEY", 2},
    {"ValoriNonLegati", "INSERT INTO PROVA (A) VALUES (:A)", rifiutati, false,
     "Valori non corrispondenti", 2},
};

class Esito : public Istruzioni, public ::testing::WithParamInterface<CasoIstruzione> {};

TEST_P(Esito, DaSolaConfermaONonLasciaNulla) {
  const CasoIstruzione& c = GetParam();
  QString errore;
  EXPECT_EQ(EseguiControllato(db_, QString::fromUtf8(c.sql), c.valori, &errore), c.ok);
  if (*c.errore) {
    EXPECT_TRUE(errore.contains(QString::fromUtf8(c.errore))) << errore.toStdString();
  } else {
    EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
  }
  EXPECT_EQ(transazioniAperte(), 0);
  EXPECT_EQ(righeConfermate(), c.righe);
  // Nothing of the driver's is left open either: a transaction of the caller's can start.
  ASSERT_TRUE(db_.transaction());
  db_.rollback();
}

INSTANTIATE_TEST_SUITE_P(IstruzioniFb, Esito, ::testing::ValuesIn(casi),
                         [](const auto& info) { return std::string(info.param.nome); });

class NellaTransazioneDelChiamante : public Istruzioni,
                                     public ::testing::WithParamInterface<CasoIstruzione> {};

TEST_P(NellaTransazioneDelChiamante, LoSeguePerEsitoEAnnullamento) {
  const CasoIstruzione& c = GetParam();
  ASSERT_TRUE(db_.transaction());
  QString errore;
  EXPECT_EQ(EseguiControllato(db_, QString::fromUtf8(c.sql), c.valori, &errore), c.ok)
      << errore.toStdString();
  if (*c.errore) {
    EXPECT_TRUE(errore.contains(QString::fromUtf8(c.errore))) << errore.toStdString();
  }
  // The statement ran in the caller's transaction, which stays the only one and stays open:
  // its rows are seen there, nothing is committed behind the caller's back.
  QVariant n;
  ASSERT_TRUE(PrimoValore(db_, "SELECT COUNT(*) FROM PROVA", {}, &n));
  EXPECT_EQ(n.toInt(), c.righe);
  EXPECT_EQ(transazioniAperte(), 0);
  EXPECT_EQ(righeConfermate(), 2);
  ASSERT_TRUE(db_.rollback());
  ASSERT_TRUE(PrimoValore(db_, "SELECT COUNT(*) FROM PROVA", {}, &n));
  EXPECT_EQ(n.toInt(), 2);
}

// Data changes only: a structure change inside the caller's transaction would hold locks on the
// catalogue that the checks of this test need.
INSTANTIATE_TEST_SUITE_P(IstruzioniFb, NellaTransazioneDelChiamante,
                         ::testing::Values(casi[0], casi[1], casi[2], casi[4], casi[7]),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Istruzioni, NellaTransazioneDelChiamanteConfermaIlChiamante) {
  ASSERT_TRUE(db_.transaction());
  ASSERT_TRUE(EseguiControllato(db_, "INSERT INTO PROVA VALUES (2, 'due')"));
  ASSERT_TRUE(EseguiControllato(db_, "UPDATE PROVA SET B = ? WHERE A = ?", {"tre", 3}));
  EXPECT_EQ(righeConfermate(), 2);
  ASSERT_TRUE(db_.commit());
  EXPECT_EQ(righeConfermate(), 3);
  QVariant b;
  ASSERT_TRUE(PrimoValore(db_, "SELECT B FROM PROVA WHERE A = 3", {}, &b));
  EXPECT_EQ(b.toString(), "tre");
}

// --- structure changes together ---------------------------------------------------------------

struct CasoInsieme {
  const char* nome;
  QStringList istruzioni;
  bool ok;
  const char* errore;  // words of the engine the error must hold; "" for success
  int colonne;         // of PROVA afterwards
};
void PrintTo(const CasoInsieme& c, std::ostream* os) { *os << c.nome; }

class Insieme : public Istruzioni, public ::testing::WithParamInterface<CasoInsieme> {};

// All of them in one commit, or none of them: a refusal at the last statement or at the commit
// leaves the first ones undone too, and nothing open.
TEST_P(Insieme, TutteONessuna) {
  const CasoInsieme& c = GetParam();
  QString errore;
  EXPECT_EQ(orv::EseguiStrutturaInsieme(db_, c.istruzioni, &errore), c.ok) << errore.toStdString();
  EXPECT_TRUE(errore.contains(QString::fromUtf8(c.errore))) << errore.toStdString();
  QVariant n;
  ASSERT_TRUE(PrimoValore(db_,
                          "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'PROVA'",
                          {}, &n));
  EXPECT_EQ(n.toInt(), c.colonne);
  EXPECT_EQ(transazioniAperte(), 0);
  ASSERT_TRUE(db_.transaction());
  db_.rollback();
}

INSTANTIATE_TEST_SUITE_P(
    IstruzioniFb, Insieme,
    ::testing::Values(
        CasoInsieme{"Tutte", {"ALTER TABLE PROVA ADD C INTEGER", "ALTER TABLE PROVA ADD D INTEGER",
                              "CREATE INDEX PROVA_C ON PROVA (C)"}, true, "", 4},
        CasoInsieme{"UltimaRifiutata", {"ALTER TABLE PROVA ADD C INTEGER", "ALTER TABLE NESSUNA ADD D INTEGER"},
                    false, "NESSUNA", 2},
        CasoInsieme{"RifiutataAlCommit", {"ALTER TABLE PROVA ADD C INTEGER", "ALTER TABLE PROVA ALTER B SET NOT NULL"},
                    false, "NULLs present", 2}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- bound values and the first value ----------------------------------------------------------

struct CasoValore {
  const char* nome;
  const char* tipo;  // of the column
  QVariant valore;
};
void PrintTo(const CasoValore& c, std::ostream* os) { *os << c.nome; }

class Valori : public orv::test::DatabaseVuotoTest,
               public ::testing::WithParamInterface<CasoValore> {};

TEST_P(Valori, ArrivanoETornanoUguali) {
  const CasoValore& c = GetParam();
  ASSERT_TRUE(EseguiControllato(db_, QStringLiteral("CREATE TABLE V (K INTEGER, X %1)")
                                         .arg(QString::fromLatin1(c.tipo))));
  QString errore;
  ASSERT_TRUE(EseguiControllato(db_, "INSERT INTO V (K, X) VALUES (?, ?)", {7, c.valore}, &errore))
      << errore.toStdString();
  QVariant letto;
  ASSERT_TRUE(PrimoValore(db_, "SELECT X FROM V WHERE K = :K", ValoriSql::PerNome({{":K", 7}}),
                          &letto, &errore))
      << errore.toStdString();
  if (c.valore.isNull()) {
    EXPECT_TRUE(letto.isNull());
  } else if (c.valore.typeId() == QMetaType::Double) {
    EXPECT_DOUBLE_EQ(letto.toDouble(), c.valore.toDouble());
  } else {
    EXPECT_EQ(letto, c.valore) << letto.toString().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    IstruzioniFb, Valori,
    ::testing::Values(
        CasoValore{"TestoAccentato", "VARCHAR(20)", QString::fromUtf8("àèìòù €")},
        CasoValore{"DoppiaPrecisione", "DOUBLE PRECISION", 1234.56789012345},
        CasoValore{"NumericoACinqueDecimali", "NUMERIC(18, 5)", 12345.67891},
        CasoValore{"InteroOltre32Bit", "BIGINT", QVariant(qlonglong(5000000000LL))},
        CasoValore{"Data", "DATE", QDate(2024, 2, 29)},
        CasoValore{"DataOra", "TIMESTAMP", QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 250))},
        CasoValore{"Nullo", "VARCHAR(5)", QVariant(QMetaType::fromType<QString>())}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoPrimo {
  const char* nome;
  const char* sql;
  bool ok;
  QVariant atteso;     // invalid: no row
  const char* errore;  // words the error must hold
};
void PrintTo(const CasoPrimo& c, std::ostream* os) { *os << c.nome; }

class Primo : public Istruzioni, public ::testing::WithParamInterface<CasoPrimo> {};

TEST_P(Primo, ValoreONessunaRigaOErrore) {
  const CasoPrimo& c = GetParam();
  QVariant v = QStringLiteral("prima");
  QString errore;
  EXPECT_EQ(PrimoValore(db_, QString::fromUtf8(c.sql), {}, &v, &errore), c.ok);
  EXPECT_EQ(v.isValid(), c.atteso.isValid());
  if (c.atteso.isValid()) {
    EXPECT_EQ(v.toString(), c.atteso.toString());
  }
  if (*c.errore) {
    EXPECT_TRUE(errore.contains(QString::fromUtf8(c.errore))) << errore.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    IstruzioniFb, Primo,
    ::testing::Values(
        CasoPrimo{"Valore", "SELECT COUNT(*) FROM PROVA", true, 2, ""},
        CasoPrimo{"NessunaRiga", "SELECT B FROM PROVA WHERE A = 99", true, QVariant(), ""},
        CasoPrimo{"TabellaSconosciuta", "SELECT X FROM NESSUNA", false, QVariant(),
                  "Table unknown"},
        // Refused while the first row is read, not when the query opens: no empty result.
        CasoPrimo{"ErroreSullaPrimaRiga", "SELECT 1 / (A - 1) FROM PROVA WHERE A = 1", false,
                  QVariant(), "divide by zero"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
