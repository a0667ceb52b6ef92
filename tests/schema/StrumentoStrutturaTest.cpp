// The headless upgrade tool: the structure and, as the program's start writes them, the default
// records; its switches for a bare structure and for a throwaway file.
#include <QProcess>

#include "schema/defaults/RecordPredefiniti.h"
#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// Each case sets a starting point and switches against the state expected after one run. The path
// is OVRK.FDB in the test's folder either way: copied there first, or left for the tool to create.
struct CasoStrumento {
  const char* nome;
  bool daStruttura;      // starts from a copy of the bare structure (otherwise: no file)
  QStringList opzioni;
  const char* uscita;    // its last line
  bool recordCompleti;
  int scrittureForzate;  // MON$FORCED_WRITES afterwards
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// without it a failing case prints as raw bytes.
void PrintTo(const CasoStrumento& c, std::ostream* os) { *os << c.nome; }

class StrumentoStruttura : public DatabaseSchema,
                           public ::testing::WithParamInterface<CasoStrumento> {};

TEST_P(StrumentoStruttura, StrutturaERecordComeAlPrimoAvvio) {
  const CasoStrumento& c = GetParam();
  const QString programma = QStringLiteral(ORV_BIN_DIR) + "/orv_aggiorna_struttura";
  ASSERT_TRUE(QFile::exists(programma)) << "build orv_aggiorna_struttura first";
  const QString percorso =
      c.daStruttura ? copiaDatabaseCorrente(dir.path()) : dir.filePath("OVRK.FDB");
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(programma,
          QStringList{"--cartella-programma", dir.path()} + c.opzioni + QStringList{percorso});
  // This is false also when the program could not start, so the checks below never judge a run
  // that did not happen.
  ASSERT_TRUE(p.waitForFinished(120000));
  const QStringList righe = QString::fromUtf8(p.readAll()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(p.exitCode(), 0) << righe.join('\n').toStdString();
  // With both channels merged, this one line must be the whole output: a stray warning on the
  // error channel fails the case too.
  EXPECT_EQ(righe, QStringList{c.uscita});

  apri(percorso);
  EXPECT_EQ(tracciati->VersioneArchivio(), "5.64");
  // After a bare structure the records must still be reported as to be completed, with 0 rows in
  // both tables; a full run leaves 1 and 15.
  EXPECT_EQ(RecordPredefinitiDaCompletare(db), !c.recordCompleti);
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM PARAMETRI").toInt(), c.recordCompleti ? 1 : 0);
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM TIPODOCEM").toInt(), c.recordCompleti ? 15 : 0);
  // A new file expects 1 unless the switch turns it off; the copied ones expect 0 with no switch
  // given.
  EXPECT_EQ(valore(db, "SELECT MON$FORCED_WRITES FROM MON$DATABASE").toInt(), c.scrittureForzate);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, StrumentoStruttura,
    ::testing::Values(
        CasoStrumento{"NuovoConIRecord", false, {}, "Struttura adeguata da 0.0 a 5.64", true, 1},
        CasoStrumento{"NuovoSoloStrutturaSenzaScrittureForzate", false,
                      {"--solo-struttura", "--senza-scritture-forzate"},
                      "Struttura adeguata da 0.0 a 5.64", false, 0},
        CasoStrumento{"CorrenteCompletaIRecord", true, {},
                      "Struttura 5.64: nessun adeguamento necessario", true, 0},
        CasoStrumento{"CorrenteSoloStruttura", true, {"--solo-struttura"},
                      "Struttura 5.64: nessun adeguamento necessario", false, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace orv::test
