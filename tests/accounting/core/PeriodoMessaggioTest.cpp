// The period routines of the main window and the registration message between programs.
#include <gtest/gtest.h>

#include "accounting/core/MessaggioRegistrazione.h"
#include "accounting/core/Periodo.h"

namespace orv::contabilita {
namespace {

// The year and months are the text typed by the user, which may be no number at all. A null date
// among the expected values means that the routine gives no result.
struct CasoPeriodo {
  const char *anno, *m1, *m2;
  QDate inizio, fine;
};
class PeriodoContabile : public ::testing::TestWithParam<CasoPeriodo> {};

TEST_P(PeriodoContabile, InizioEFine) {
  const CasoPeriodo& c = GetParam();
  const PeriodoScelto p{c.anno, c.m1, c.m2};
  // value_or turns an empty optional into a null QDate, so one comparison covers both a computed
  // date and a missing one.
  EXPECT_EQ(Periodo::CalcolaInizioMese(p).value_or(QDate()), c.inizio);
  EXPECT_EQ(Periodo::CalcolaFineMese(p).value_or(QDate()), c.fine);
}

// An unusable year becomes 2002 and an unusable first month January, so "abc", "x", "y" gives 1 to
// 31 January 2002. With the last month empty, the first one also ends the period: "3" and "" stop
// at 31 March.
INSTANTIATE_TEST_SUITE_P(
    Tabella, PeriodoContabile,
    ::testing::Values(CasoPeriodo{"2024", "2", "2", QDate(2024, 2, 1), QDate(2024, 2, 29)},
                      CasoPeriodo{"2023", "2", "2", QDate(2023, 2, 1), QDate(2023, 2, 28)},
                      CasoPeriodo{"2024", "1", "12", QDate(2024, 1, 1), QDate(2024, 12, 31)},
                      CasoPeriodo{"abc", "x", "y", QDate(2002, 1, 1), QDate(2002, 1, 31)},
                      CasoPeriodo{"2024", "3", "", QDate(2024, 3, 1), QDate(2024, 3, 31)},
                      // 29 February 1900 does not exist: no period, the last one stays.
                      CasoPeriodo{"1900", "2", "2", QDate(1900, 2, 1), QDate()}));

TEST(PeriodoContabile, TestiPerSqlEAnno) {
  const PeriodoScelto p{"2024", "3", "4"};
  // The texts put the month before the day, the order Firebird assumes for dates written with
  // slashes. Month bounds carry no leading zeros, while the start of the year does.
  EXPECT_EQ(Periodo::CalcolaInizioMeseForQuery(p), "3/1/2024");
  EXPECT_EQ(Periodo::CalcolaFineMeseForQuery(p), "4/30/2024");
  EXPECT_EQ(Periodo::CalcolaFineAnnoForQuery("2024"), "12/31/2024");
  EXPECT_EQ(Periodo::CalcolaInizioAnnoForQuery("2024"), "01/01/2024");
  // This QDate lies in the year 24, not 2024; EstraiAnno supplies the century.
  EXPECT_EQ(Periodo::EstraiAnno(QDate(24, 3, 5)), "2024");
  EXPECT_EQ(Periodo::CalcolaInizioAnnoSuccessivo(p), QDate(2025, 1, 1));
  // Amounts have no decimals for 2001 and two from the 2002 case on.
  EXPECT_EQ(Periodo::FormatoImporti({"2001", "1", "12"}), "#,##0");
  EXPECT_EQ(Periodo::FormatoImporti({"2002", "1", "12"}), "#,##0.00");
  // The month number is the index itself, so an entry must stand before January; a list starting
  // at 0 would give "Aprile" here.
  EXPECT_EQ(Periodo::NomiMesi().at(3), "Marzo");
  PeriodoScelto q;
  // A range such as "4-6" is split at the dash into first and last month. The refusals below cover
  // a two-digit year, a reversed range and months outside 1 to 12.
  EXPECT_TRUE(Periodo::DaArgomenti("2023", "4-6", &q));
  EXPECT_EQ(q.EAnno, "2023");
  EXPECT_EQ(q.EM2, "6");
  EXPECT_FALSE(Periodo::DaArgomenti("23", "", &q));
  EXPECT_FALSE(Periodo::DaArgomenti("2023", "6-4", &q));
  EXPECT_FALSE(Periodo::DaArgomenti("2023", "0-13", &q));
}

TEST(MessaggioRegistrazione, CodificaComeLoSpedisceIlProgrammaPrincipale) {
  const QByteArray b = CodificaMessaggioRegistrazione(42, QDate(2024, 3, 15));
  // 18 digits of zero-padded number, 10 characters of date and one closing zero byte make 29.
  EXPECT_EQ(b.size(), 29);
  // The zero byte is appended by hand because QByteArray compares lengths too; without it the
  // expected value would be 28 bytes long.
  EXPECT_EQ(b, QByteArray("00000000000000004215/03/2024", 28) + '\0');
}

struct CasoMessaggio {
  QByteArray dati;
  bool valido;
  qint64 nreg;
  QDate data;
};
class Ricezione : public ::testing::TestWithParam<CasoMessaggio> {};

TEST_P(Ricezione, Decodifica) {
  const MessaggioRegistrazione m = DecodificaMessaggioRegistrazione(GetParam().dati);
  EXPECT_EQ(m.numeroValido, GetParam().valido);
  // NReg has no agreed value when the number is invalid, so it is compared only for valid ones.
  if (m.numeroValido) {
    EXPECT_EQ(m.NReg, GetParam().nreg);
  }
  // A missing or unreadable date becomes today's date, so a null date in the table stands for
  // "today".
  EXPECT_EQ(m.Data, GetParam().data.isValid() ? GetParam().data : QDate::currentDate());
}

// Number and date are judged separately: "xx/yy" spoils the date but leaves 123 valid, while the
// letter A spoils the number but leaves 15 March 2024 readable. The explicit length 29 keeps the
// closing zero byte in the first row.
INSTANTIATE_TEST_SUITE_P(
    Tabella, Ricezione,
    ::testing::Values(CasoMessaggio{QByteArray("00000000000000012315/03/2024\0", 29), true, 123, QDate(2024, 3, 15)},
                      CasoMessaggio{"000000000000000123", true, 123, QDate()},
                      CasoMessaggio{"000000000000000123xx/yy", true, 123, QDate()},
                      CasoMessaggio{"00000000000000A12315/03/2024", false, 0, QDate(2024, 3, 15)},
                      CasoMessaggio{"", false, 0, QDate()}));

}  // namespace
}  // namespace orv::contabilita
