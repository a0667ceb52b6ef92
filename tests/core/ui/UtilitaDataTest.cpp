// An "Utilità" procedure that promises a date, driven from the menu bar with the windows a user
// sees: the warning answered "Sì", the date asked on screen (confirmed or cancelled), and the
// outcome shown at the end.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/amministrazione/ComandiAmministrazione.h"
#include "core/ui/FinestreImpostazioni.h"
#include "core/ui/InterazioneFinestre.h"
#include "core/ui/MostraMessaggio.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWDialogs_RK.h"
#include "core/ui/TWPrincipale_RK.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using namespace orv;

// Answers each window as it opens: a message by the caption of its button, the date dialog by
// typing the date (or pressing "Annulla" when none is given). It records what was shown.
struct Utente {
  QStringList messaggi;
  QStringList domande;
  QString data;  // empty: cancel the date
  QTimer timer;
  Utente() {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] { rispondi(); });
    timer.start();
  }
  void rispondi() {
    if (TWMessaggio* m = MessaggioAperto()) {
      messaggi << m->testo();
      const int ultimo = int(m->pulsanti().size()) - 1;
      QPushButton* si = m->pulsanti().value(0);
      QTest::mouseClick(ultimo == 0 || si->text().remove('&') == "Sì" ? si : m->pulsanti().last(),
                        Qt::LeftButton);
      return;
    }
    if (auto* d = qobject_cast<TWDialogs_RK*>(QApplication::activeModalWidget())) {
      domande << d->windowTitle();
      if (data.isEmpty()) {
        QTest::mouseClick(d->BAnnulla(), Qt::LeftButton);
        return;
      }
      auto* campo = d->pagina()->findChild<QDateEdit*>();
      campo->setFocus();
      // The day, month and year typed over the proposed date, section by section.
      QTest::keyClick(campo, Qt::Key_Home);
      QTest::keyClicks(campo, data);
      QTest::mouseClick(d->BConferma(), Qt::LeftButton);
    }
  }
};

struct Menu {
  test::ProgrammaDM p;
  InterazioneFinestre finestre;
  TDMSkin skin{p.utente()};
  std::unique_ptr<TWPrincipale_RK> menu;
  std::shared_ptr<ComandiAmministrazione> comandi;
  Menu() {
    p.dm().setInterazione(&finestre);
    menu = std::make_unique<TWPrincipale_RK>(p.dm(), skin);
    menu->TerminaAllaChiusura = false;
    comandi = ImpostaComandiAmministrazione(*menu, p.dm());
    p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATACREAZ, DATAEMISS, MOVMAG) "
          "values (1, 'FAT', 'VEN', '2023-12-01', '2023-12-20', 'scarico')");
    p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATACREAZ, DATAEMISS, MOVMAG) "
          "values (2, 'FAT', 'VEN', '2024-01-01', '2024-01-10', 'scarico')");
  }
  QString movimento(int id) {
    return p.valore("select MOVMAG from DOCT where PROGRESSIVO = ?", {id}).toString().trimmed();
  }
};

TEST(UtilitaData, DataChiestaSulloSchermoPoiEsito) {
  Menu m;
  Utente u;
  u.data = "31/12/2023";
  m.menu->voce(voci_utilita::MovimentoNessuno)->trigger();
  EXPECT_EQ(u.domande, QStringList{"Imposta ultima data acquisto/vendita:"});
  ASSERT_EQ(u.messaggi.size(), 2);
  EXPECT_TRUE(u.messaggi[0].contains("(che verrà richiesta)"));
  EXPECT_EQ(u.messaggi[1], QString(EsitoOperazioneOk).replace('\r', '\n'));
  EXPECT_EQ(m.movimento(1), "nessuno");
  EXPECT_EQ(m.movimento(2), "scarico");
}

TEST(UtilitaData, DataAnnullataNonEsegueNulla) {
  Menu m;
  Utente u;
  for (const char* voce : {voci_utilita::MovimentoNessuno, voci_utilita::EvasiCliente,
                           voci_utilita::MovmagDaData}) {
    u.messaggi.clear();
    u.domande.clear();
    m.menu->voce(voce)->trigger();
    EXPECT_EQ(u.domande.size(), 1) << voce;
    // Only the warning before the date, where there is one; no outcome.
    for (const QString& t : u.messaggi) EXPECT_FALSE(t.contains("ESITO")) << voce;
  }
  EXPECT_EQ(m.movimento(1), "scarico");
  EXPECT_EQ(m.movimento(2), "scarico");
}

}  // namespace
