// The payments window, the payments list and the deadline card, driven through their widgets
// (offscreen) on a real main database.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/ui/TWRicarichi_RK.h"
#include "finance/ui/TFramePagRisc.h"
#include "finance/ui/TWDettScadenza_RK.h"
#include "finance/ui/TWInsePagRisc.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/QueryDataSet.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/jobs/ProgrammaDM.h"

namespace {

using orv::test::ProgrammaDM;

QAction* Voce(QMenu* menu, const QString& testo) {
  for (QAction* a : menu->actions())
    if (a->text() == testo) return a;
  return nullptr;
}

class FinestrePagamenti : public ::testing::Test {
 protected:
  FinestrePagamenti() { orv::RegistraServiziAnagrafiche(p.dm()); }
  void carica(qint64 id) {
    orv::QueryDataSet q(p.db());
    q.SetSQL("select * from SCADENZE where PROGRESSIVO=:P0");
    q.SetParametro("P0", id);
    ASSERT_TRUE(q.Open());
    scadenza.CopiaStruttura(q);
    scadenza.Open();
    scadenza.Append();
    for (int i = 0; i < q.FieldCount(); ++i) scadenza.SetValue(i, q.Value(i));
    scadenza.Post();
  }
  ProgrammaDM p;
  orv::MemTable scadenza;
};

TEST_F(FinestrePagamenti, InserisciDigitaESalvaConIlSegno) {
  p.sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, DATA, RAGSOC, DESC1, IMPORTO, TOTPAGATO, "
        "STATOPAG, MODOPAG, PAGCONRIBA) values (1, 'A', '2024-11-30', 'ROSSI', 'Rata', 1000, 400, "
        "'P', 'cassa', 'D')");
  carica(1);
  orv::TWInsePagRisc w(p.dm());
  w.setScadenza(&scadenza);
  w.show();
  EXPECT_TRUE(w.windowTitle().startsWith("RIFERIMENTO SCADENZA: \"Rata  (ROSSI)"));
  EXPECT_FALSE(w.bottoneSalva()->isVisible());
  Voce(w.menu(), "Inserisci")->trigger();
  EXPECT_TRUE(w.bottoneSalva()->isVisible());
  EXPECT_EQ(w.editorImporto()->text(), "600,00");
  // A window being edited does not close.
  EXPECT_FALSE(w.close());
  w.editorImporto()->clear();
  QTest::keyClicks(w.editorImporto(), "1.234,50");
  QTest::mouseClick(w.bottoneSalva(), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(p.valore("select IMPORTO from PAGRISC").toDouble(), 1234.5);

  Voce(w.menu(), "Inserisci")->trigger();
  w.editorImporto()->clear();
  QTest::keyClicks(w.editorImporto(), "-1.000,00");
  QTest::mouseClick(w.bottoneSalva(), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(p.valore("select min(IMPORTO) from PAGRISC").toDouble(), -1000.0);
  // The reversal is drawn red.
  const int colonna = w.motore().T.FindField("IMPORTO");
  EXPECT_EQ(w.griglia()->model()->headerData(colonna, Qt::Horizontal), "Importo");
  bool rosso = false;
  for (int r = 0; r < w.griglia()->model()->rowCount(); ++r)
    rosso = rosso || orv::TWInsePagRisc::ImportoInRosso(
                         w.griglia()->model()->index(r, colonna).data(Qt::EditRole));
  EXPECT_TRUE(rosso);
  EXPECT_FALSE(orv::TWInsePagRisc::ImportoInRosso(0.0));

  // Unreadable: nothing written, the row stays in edit.
  Voce(w.menu(), "Inserisci")->trigger();
  w.editorImporto()->setText("mille");
  QTest::mouseClick(w.bottoneSalva(), Qt::LeftButton);
  EXPECT_TRUE(p.interazione.testi().contains("Importo non valido."));
  EXPECT_EQ(p.valore("select count(*) from PAGRISC").toInt(), 2);
  EXPECT_TRUE(w.bottoneSalva()->isVisible());
  QTest::mouseClick(w.bottoneAnnulla(), Qt::LeftButton);
  EXPECT_TRUE(w.close());
}

TEST_F(FinestrePagamenti, ElencoConFiltriEdEsportazione) {
  p.sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, IMPORTO) values (60, 'A', 2000)");
  int id = 10;
  for (double importo : {50.0, 100.0, 300.0, 500.0, 600.0})
    p.sql("insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, PRP, DATAPAGRISC, IMPORTO) "
          "values (?, 60, 0, 'R', current_date, ?)",
          {id++, importo});
  orv::RegistraFinestreFinanza(p.dm());
  EXPECT_TRUE(orv::RegistroFrame::di(p.dm()).registrato(170));
  EXPECT_TRUE(orv::RegistroFrame::di(p.dm()).registrato(171));
  orv::TFramePagRisc f(p.dm());
  f.InitFramePagRisc();
  f.show();
  QTest::keyClicks(f.importoDa(), "500");
  QTest::keyClicks(f.importoA(), "100");
  QTest::mouseClick(f.bottoneCerca(), Qt::LeftButton);
  EXPECT_EQ(f.TmemPagRisc.RecordCount(), 3);
  EXPECT_EQ(f.griglia()->righeVisibili(), 3);
  EXPECT_EQ(f.griglia()->model()->headerData(f.TmemPagRisc.FindField("IMPORTO_PAGAMENTO"),
                                             Qt::Horizontal),
            "Importo pag./risc.");

  QTemporaryDir dir;
  const QString file = dir.filePath("ELENCO.xls");
  ASSERT_TRUE(f.Esporta(file));
  QFile x(dir.filePath("ELENCO.xlsx"));
  ASSERT_TRUE(x.open(QIODevice::ReadOnly));
  EXPECT_EQ(x.read(2), "PK");

  // "Tutte le voci a video": every listed deadline gets the agent.
  p.sql("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC) values (70, 'A', 'AGENTE')");
  f.ImpostaAgente(70, 2);
  EXPECT_EQ(p.valore("select RS_AGE from SCADENZE where PROGRESSIVO=60").toString(), "AGENTE");
  EXPECT_EQ(f.TmemPagRisc.RecordCount(), 3);  // searched again
}

TEST_F(FinestrePagamenti, SchedaNuovaPassivaSalvaIlSegno) {
  orv::TWDettScadenza_RK w(p.dm());
  ASSERT_TRUE(w.Mostra());
  w.show();
  EXPECT_TRUE(w.passiva()->isChecked());
  EXPECT_FALSE(w.attiva()->isChecked());
  EXPECT_TRUE(w.passiva()->isEnabled());
  EXPECT_EQ(w.modalita()->currentText(), "cassa");
  EXPECT_EQ(w.riba()->currentText(), "D");
  QTest::mouseClick(w.attiva(), Qt::LeftButton);
  EXPECT_EQ(w.scheda().TScad.Value("TIPOSCAD").toString(), "A");
  EXPECT_FALSE(w.passiva()->isChecked());
  w.importo()->setText("-1.000,00");
  QTest::mouseClick(w.bottoneSalva(), Qt::LeftButton);
  EXPECT_EQ(p.valore("select IMPORTO || '|' || TIPOSCAD from SCADENZE").toString(),
            "-1000.00|A");
}

}  // namespace
