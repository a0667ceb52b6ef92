// The upgrade as the program runs it at start-up: progress window, questions and messages,
// driven through the real dialogs.
#include <QApplication>
#include <QTimer>

#include "core/ui/InterazioneFinestre.h"
#include "core/ui/MostraMessaggio.h"
#include "core/ui/TWIntro.h"
#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

TWIntro* introAperta() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* i = qobject_cast<TWIntro*>(w); i && i->isVisible()) return i;
  return nullptr;
}

class Interattivo : public DatabaseSchema {
 protected:
  // Answers every message with button `risposta`, keeping the texts shown.
  void rispondi(int risposta) {
    auto* timer = new QTimer(&guardia);
    QObject::connect(timer, &QTimer::timeout, [this, risposta] {
      if (TWMessaggio* m = MessaggioAperto()) {
        messaggi << m->testo();
        m->premi(risposta);
      }
    });
    timer->start(20);
  }

  // Records the progress bar after each step.
  void osservaAvanzamento() {
    QList<Passo> passi = tracciati->passi();
    for (Passo& p : passi) {
      auto originale = p.esegui;
      p.esegui = [this, originale](TDMTracciati& t) {
        originale(t);
        if (TWIntro* i = introAperta()) {
          massimo = i->PB3()->maximum();
          posizioni << i->PB3()->value();
        }
      };
    }
    tracciati->setPassi(passi);
  }

  InterazioneFinestre finestre;
  QObject guardia;
  QStringList messaggi;
  QList<int> posizioni;
  int massimo = -1;
};

TEST_F(Interattivo, FinestraDiAvanzamentoEMessaggioDiErrore) {
  apriCorrente();
  tracciati->interazione = &finestre;
  tracciati->VERSIONE_ARCHIVI = "5.65";
  QStringList aperti;
  tracciati->ApriLog = [&aperti](const QString& p) { aperti << p; };
  QList<Passo> passi = tracciati->passi();
  passi[8].esegui = [](TDMTracciati& t) { t.EseguiIstruzione("CREATE OR ALTER TRIGGER X FOR NESSUNA\nAS BEGIN END"); };
  tracciati->setPassi(passi);
  osservaAvanzamento();
  rispondi(0);
  EXPECT_TRUE(tracciati->ControlloTracciati());
  EXPECT_EQ(massimo, 9);
  // Seen at the end of each step: the first advanced before it too; the last three add none.
  EXPECT_EQ(posizioni, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}));
  EXPECT_EQ(introAperta(), nullptr);
  ASSERT_EQ(messaggi.size(), 1);
  // The dialog shows the text's "\r" breaks as lines.
  EXPECT_EQ(messaggi.first(), "Errori riscontrati in adeguamento archivi.\nIl file log sarà salvato in:\n" +
                                  tracciati->PercorsoLog());
  EXPECT_EQ(aperti, QStringList{tracciati->PercorsoLog()});
  EXPECT_TRUE(QFile::exists(tracciati->PercorsoLog()));
}

struct CasoDomanda {
  const char* nome;
  int risposta;
  bool ricreate;
  int massimo;
};
void PrintTo(const CasoDomanda& c, std::ostream* os) { *os << c.nome; }

class DomandaManutenzioni : public Interattivo,
                            public ::testing::WithParamInterface<CasoDomanda> {};

TEST_P(DomandaManutenzioni, ChiedeConfermaPrimaDiCancellare) {
  const CasoDomanda& c = GetParam();
  apriCorrente();
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO IMPIANTI (ID) VALUES (0)"));
  creaMarker(FileRicreaManutenzioni);
  creaMarker(FileForzaRistrutturazione);
  tracciati->interazione = &finestre;
  int copie = 0;
  tracciati->CopiaDiSicurezza = [&copie](QString&) { return ++copie > 0; };
  osservaAvanzamento();
  rispondi(c.risposta);
  EXPECT_TRUE(tracciati->ControlloTracciati());
  ASSERT_EQ(messaggi.size(), 1);
  EXPECT_TRUE(messaggi.first().contains(FileRicreaManutenzioni));
  EXPECT_EQ(tracciati->RicreaManutenzioni(), c.ricreate);
  EXPECT_EQ(copie, c.ricreate ? 1 : 0);
  EXPECT_EQ(massimo, c.massimo);
  // Full once the maintenance triggers are done: the last three steps run with the bar full.
  EXPECT_EQ(posizioni.count(c.massimo), 3);
  EXPECT_EQ(posizioni.size(), c.ricreate ? 13 : 11);
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM IMPIANTI").toInt(), c.ricreate ? 0 : 1);
  EXPECT_TRUE(tracciati->UltimaEsecuzioneRiuscita()) << tracciati->StringListErrori.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casi, DomandaManutenzioni,
                         ::testing::Values(CasoDomanda{"Si", 0, true, 11},
                                           CasoDomanda{"No", 1, false, 9}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace orv::test
