/*
 * Checks the reading and writing of the settings file and the splitting of association lines,
 * using small files in temporary folders.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/config/Configurazione.h"

namespace {

using namespace orv;

// The file is closed when f goes out of scope on return, so the caller can read the path straight
// away.
QString cfgCon(const QTemporaryDir& dir, const QByteArray& testo) {
  const QString p = dir.filePath("CFGDB.txt");
  QFile f(p);
  f.open(QIODevice::WriteOnly);
  f.write(testo);
  return p;
}

TEST(Configurazione, ChiaveAssenteDaIlPredefinitoVuotaDaVuoto) {
  QTemporaryDir dir;
  const QString p = cfgCon(dir, "[generale]\nImpostazioniGriglie=\nObsolescenzaPrezzi=tanti\n");
  // A key that is present but empty stays empty; the default S or DDT applies when the key or the
  // whole file is absent. A text such as tanti, which is no number, gives the fallback passed in,
  // 0.
  EXPECT_EQ(IniLeggiValore(p, cfg::ImpostazioniGriglie), "");
  EXPECT_EQ(IniLeggiValore(p, cfg::DragCosto), "S");
  EXPECT_EQ(IniLeggiIntero(p, cfg::ObsolescenzaPrezzi, 0), 0);
  EXPECT_EQ(IniLeggiValore(dir.filePath("assente.txt"), cfg::QuickEvasione), "DDT");
}

TEST(Configurazione, ScriveParametriConnessioneNellOrdine) {
  QTemporaryDir dir;
  const QString p = dir.filePath("CFGDB.txt");
  // The seven values are matched to their keys by position alone, so the list must keep this
  // order.
  ASSERT_TRUE(IniScriviParametriConnessione(
      p, "ARCHIVIO", {"SYSDBA", "pw", "TCPIP", "srv", "DefaultInstance", "IB", "/d/OVRK.FDB"}));
  QStringList righe;
  // The section was written as ARCHIVIO: section names are compared without regard to case.
  IniLeggiSezione(p, "archivio", righe);
  EXPECT_EQ(righe, QStringList({"User_Name=SYSDBA", "Password=pw", "Protocol=TCPIP",
                                "Server=srv", "InstanceName=DefaultInstance", "DriverID=IB",
                                "Database=/d/OVRK.FDB"}));
  // Writing does not create a missing folder; it returns false.
  EXPECT_FALSE(IniScriviValore(dir.filePath("manca/CFGDB.txt"), "A", "B", "C"));
}

TEST(Configurazione, IniLeggiSezioneSenzaFileLasciaLaLista) {
  QStringList righe{"x=1"};
  IniLeggiSezione("/nonexistent/CFGDB.txt", "Generale", righe);
  EXPECT_EQ(righe, QStringList{"x=1"});
}

struct CasoAssocia {
  const char* riga;
  const char* origine;
  const char* destinazione;
  const char* azione;
};

void PrintTo(const CasoAssocia& c, std::ostream* os) { *os << c.riga; }

class Associa : public ::testing::TestWithParam<CasoAssocia> {};

TEST_P(Associa, DivideAlPrimoESecondoUguale) {
  const auto a = DividiAssociazione(GetParam().riga);
  EXPECT_EQ(a.origine, GetParam().origine);
  EXPECT_EQ(a.destinazione, GetParam().destinazione);
  EXPECT_EQ(a.azione, GetParam().azione);
}

// With a single equals sign the second part is the action and the destination stays empty. From
// the third sign on, the text belongs to the action, as in A=B.
INSTANTIATE_TEST_SUITE_P(Righe, Associa,
                         ::testing::Values(CasoAssocia{"ORC=DDT=EVADI", "ORC", "DDT", "EVADI"},
                                           CasoAssocia{"ORC=EVADI", "ORC", "", "EVADI"},
                                           CasoAssocia{"ORC=DDT=A=B", "ORC", "DDT", "A=B"}));

}  // namespace
