// The cash first note's frame in the frame host (code 80), driven through its widgets offscreen
// on a real main database and, behind the real bridge, a real accounting database.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "core/ui/TWRicarichi_RK.h"
#include "finance/ui/TFramePN_RK.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/finance/SupportoContabilizza.h"

namespace orv::test {
namespace {

QAction* Voce(QMenu* menu, const QString& testo) {
  for (QAction* a : menu->actions()) {
    if (a->text() == testo) return a;
    if (a->menu())
      if (QAction* b = Voce(a->menu(), testo)) return b;
  }
  return nullptr;
}

class FinestraPrimaNota : public ::testing::Test, public BaseContabilizza {
 protected:
  void SetUp() override {
    RegistraFramePN(dm());
    ASSERT_TRUE(RegistroFrame::di(dm()).registrato(80));
  }
  TFramePN_RK* apri() {
    host = std::make_unique<TWRicarichi_RK>(dm());
    host->setAttribute(Qt::WA_DeleteOnClose, false);
    host->InitFrameRicarichi(80, QVariant());
    host->show();
    return qobject_cast<TFramePN_RK*>(host->frame());
  }
  void scegli(QComboBox* c, const QString& testo) {
    const int i = c->findText(testo);
    ASSERT_GE(i, 0) << testo.toStdString();
    c->setCurrentIndex(i);
  }
  // The grid's row of a first-note id, selected as a click selects it.
  void clicca(TFramePN_RK* f, qint64 id) {
    auto* m = f->griglia()->model();
    const int cId = f->motore().TPN.FindField("PROGRESSIVO"), cSel = f->motore().TPN.FindField("OP1");
    for (int r = 0; r < m->rowCount(); ++r)
      if (f->motore().TPN.ValoreRiga(r, cId).toLongLong() == id) {
        const QModelIndex v = f->griglia()->indiceVista(m->index(r, cSel));
        QTreeView* t = f->griglia()->vista();
        t->scrollTo(v);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(v).center());
        return;
      }
    ADD_FAILURE() << "row not shown: " << id;
  }
  void spunta(TFramePN_RK* f, qint64 id) {
    clicca(f, id);
    auto* m = f->griglia()->model();
    const int c = f->motore().TPN.FindField("SELEZIONATO");
    ASSERT_TRUE(m->setData(m->index(f->motore().TPN.RecNo(), c), Qt::Checked, Qt::CheckStateRole));
  }
  std::unique_ptr<TWRicarichi_RK> host;
};

TEST_F(FinestraPrimaNota, FiltriSaldiBloccoETrasferimento) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  Documento d;
  d.codiva = {"22"};
  d.imponibile = {100};
  d.iva = {22};
  d.righe = {{"4001-0001-0001", "22", 100}};
  documento(d);
  primaNota("MA", 0, QDate(2024, 2, 10), {{"CASSAE", 500.0}});
  primaNota("MA", 0, QDate(2024, 2, 20), {{"CASSAU", 800.0}});
  const qint64 de = primaNota("DE", 500, QDate(2024, 3, 10));
  const qint64 ma = primaNota("MA", 0, QDate(2024, 3, 12), {{"CASSAE", 40.0}});
  TFramePN_RK* f = apri();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(host->windowTitle(), "Brogliaccio Prima Nota");
  EXPECT_EQ(f->cxTipiDoc()->text(), "Nessuna selezione attiva");
  scegli(f->CBPeriodo(), "MARZO");
  scegli(f->CBAnno(), "2024");
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);
  // Opening balance, the two rows, totals and closing balance.
  ASSERT_EQ(f->griglia()->righeVisibili(), 5);
  EXPECT_FALSE(f->griglia()->colonnaVisibile(f->motore().TPN.FindField("PROGRESSIVO")));
  EXPECT_EQ(f->griglia()->posizioneColonna(f->motore().TPN.FindField("SELEZIONATO")), 0);
  auto* m = f->griglia()->model();
  EXPECT_EQ(m->headerData(f->motore().TPN.FindField("CASSAU"), Qt::Horizontal).toString(), "Cassa (U)");
  EXPECT_EQ(m->index(0, f->motore().TPN.FindField("OP1")).data().toString(), "SALDO CASSA AL 10/03/2024");
  EXPECT_EQ(m->index(0, f->motore().TPN.FindField("CASSAU")).data().toString(), "300,00");
  EXPECT_EQ(m->index(0, f->motore().TPN.FindField("CASSAE")).data().toString(), "");
  EXPECT_EQ(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::darkBlue));

  // The kind filter: only the manual rows, only cash.
  Voce(f->cxTipiDoc()->menu(), "INSERIMENTI MANUALI")->setChecked(true);
  EXPECT_EQ(f->cxTipiDoc()->text(), "INSERIMENTI MANUALI");
  QTest::mouseClick(f->cbSoloCassa(), Qt::LeftButton);
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);
  EXPECT_EQ(f->griglia()->righeVisibili(), 4);
  Voce(f->cxTipiDoc()->menu(), "INSERIMENTI MANUALI")->setChecked(false);
  QTest::mouseClick(f->cbSoloCassa(), Qt::LeftButton);
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);

  // Lock and unlock from the pop-up menu.
  clicca(f, ma);
  QMenu* pop = f->PopPN();
  EXPECT_TRUE(Voce(pop, "Modifica registrazione")->isEnabled());
  EXPECT_FALSE(Voce(pop, "Apri scrittura")->isEnabled());
  Voce(pop, "Blocca/Sblocca")->trigger();
  EXPECT_EQ(p->valore("select trim(VALIDATO) || RIFCONTABILITA from PN where PROGRESSIVO=?", {ma}).toString(), "SFORZATA");
  clicca(f, ma);
  EXPECT_FALSE(f->PopPN()->actions().isEmpty());
  EXPECT_FALSE(Voce(f->PopPN(), "Modifica registrazione")->isEnabled());
  Voce(f->PopPN(), "Blocca/Sblocca")->trigger();
  EXPECT_EQ(p->valore("select trim(VALIDATO) from PN where PROGRESSIVO=?", {ma}).toString(), "N");

  // The transfer of the ticked rows: the document posted, the manual row skipped.
  spunta(f, de);
  spunta(f, ma);
  Voce(f->PopPN(), "Lancia trasferimento automatico")->trigger();
  EXPECT_TRUE(io().testi().isEmpty()) << io().testi().join(" | ").toStdString();
  EXPECT_EQ(registrazioni(), 1);
  const QString rif = p->valore("select RIFCONTABILITA from PN where PROGRESSIVO=?", {de}).toString().trimmed();
  EXPECT_GT(rif.toInt(), 0);
  EXPECT_EQ(p->valore("select trim(VALIDATO) from PN where PROGRESSIVO=?", {ma}).toString(), "N");
  clicca(f, de);
  EXPECT_TRUE(Voce(f->PopPN(), "Apri scrittura")->isEnabled());
  EXPECT_EQ(m->index(f->motore().TPN.RecNo(), f->motore().TPN.FindField("RIFCONTABILITA")).data().toString(), rif);

  // Recreating a whole year is refused.
  scegli(f->CBPeriodo(), "TUTTO L'ANNO");
  Voce(f->PopPN(), "Importa/Ricrea registrazioni nel periodo selezionato")->trigger();
  ASSERT_FALSE(io().testi().isEmpty());
  EXPECT_EQ(io().testi().last(), "Hai selezionato un periodo troppo ampio.");
}

TEST_F(FinestraPrimaNota, RigaManualeConCausaleScelta) {
  const qint64 ma = primaNota("MA", 0, QDate(2024, 3, 12));
  TFramePN_RK* f = apri();
  scegli(f->CBPeriodo(), "MARZO");
  scegli(f->CBAnno(), "2024");
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);
  clicca(f, ma);
  int chiesta = -1;
  f->motore().Registrazioni().ScegliCausale = [&](const QStringList& voci, int pre) {
    chiesta = pre;
    return voci.indexOf("3) - FATTURA DI ACQUISTO");
  };
  Voce(f->PopPN(), "Lancia trasferimento automatico")->trigger();
  EXPECT_EQ(chiesta, 0);
  // The bridge's own windows gave no registration: the row stays as it was.
  EXPECT_EQ(p->valore("select trim(VALIDATO) from PN where PROGRESSIVO=?", {ma}).toString(), "N");
}

}  // namespace
}  // namespace orv::test
