// The job totals frame driven offscreen on a real main database: from the job card's page of
// job 12 with and without its sub-jobs, the "Fino al" box, the group footers, the pivot, the
// comparison page with its filters and colours, and the drag of chosen lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "platform/dataset/TabellaPivot.h"
#include "jobs/ui/TFrameTotCantieri_RK.h"
#include "platform/dataset/MemTable.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

class FinestraTotali : public ::testing::Test {
 protected:
  void SetUp() override {
    InserisciSoggetto(p, 1, "Rossi");
    InserisciCommessa(p, {12, 0, "12"});
    InserisciCommessa(p, {13, 12, "B"});
    for (const auto& [codice, categoria, flag] :
         QList<std::tuple<const char*, const char*, const char*>>{
             {"OFF", "PREVENTIVAZIONE", "VEN"}, {"VER", "LAVORO", "BUO"}, {"DDT", "BOLLETTAZIONE", "VEN"}})
      p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA, FLAG_SYS, DACOMMESSA) "
            "values (?, ?, ?, ?, 'S')",
            {codice, QString("Tipo ") + codice, categoria, flag});
    p.sql("insert into ARTICOLI (PROGRESSIVO, CODCOMPOSTO, DESCRIZIONE) values (50, 'ART-1', 'Cavo')");
    p.sql("insert into ARTICOLI (PROGRESSIVO, CODCOMPOSTO, DESCRIZIONE) values (51, 'ART-2', 'Tubo')");
    Documento(1, "DDT", {2025, 1, 10}, "12", {{50, 2, 20}});
    Documento(2, "DDT", {2025, 2, 10}, "12.13", {{50, 3, 30}});
    Documento(3, "OFF", {2024, 12, 1}, "12", {{50, 5, 50}, {51, 4, 40}});
    Documento(4, "VER", {2025, 3, 1}, "12", {{50, 7, 70}, {51, 4, 40}}, "VER");
  }
  void Documento(qint64 id, const QString& tipo, QDate data, const QString& commessa,
                 const QList<std::tuple<int, double, double>>& righe, const QString& causale = "VEN") {
    p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, DATAEMISS, COMMESSA, CAUSALE) values "
          "(?, ?, ?, ?, ?, ?)",
          {id, tipo, id, data, commessa, causale});
    for (const auto& [articolo, qta, totale] : righe)
      p.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, QTA, UM, TOTPARZ, "
            "TOTCOSTO, CALCOLALO, STAMPALO, MOVMAG, CODCOMPOSTO) values (?, ?, 1, 'A', ?, ?, 'NR', "
            "?, ?, 'S', 'S', 'scarico', ?)",
            {++riga, id, articolo, qta, totale, qta, articolo == 50 ? "ART-1" : "ART-2"});
  }
  std::unique_ptr<TFrameTotCantieri_RK> Frame(const QVariantList& parametri) {
    auto f = std::make_unique<TFrameTotCantieri_RK>(p.dm());
    f->resize(1100, 700);
    f->InitFrameTotali(parametri);
    f->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    return f;
  }
  static void Anno(TFrameTotCantieri_RK& f, const QString& anno) {
    f.Anno()->setEditText(anno);
  }
  ProgrammaDM p;
  qint64 riga = 0;
};

TEST_F(FinestraTotali, DettaglioDelDodiciConESenzaSottocommesse) {
  RegistraFinestreTotaliCommesse(p.dm());
  auto f = Frame({"12", "N", "S"});
  EXPECT_TRUE(f->Sottocommesse()->isVisible());
  EXPECT_TRUE(f->Sottocommesse()->isChecked());
  EXPECT_TRUE(f->Pagine()->isTabVisible(2));
  Anno(*f, "2025");
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery0"), Qt::LeftButton);
  // The rows of 2025 of job 12 and of its sub-job 12.13.
  EXPECT_EQ(f->T().RecordCount(), 4);
  // Grouped by job and document, the footer sums the quantities.
  const int qta = f->T().FindField("QTA");
  EXPECT_DOUBLE_EQ(f->Dettaglio()->valorePiede(qta).toDouble(), 16);
  QTest::mouseClick(f->Sottocommesse(), Qt::LeftButton);
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery0"), Qt::LeftButton);
  EXPECT_EQ(f->T().RecordCount(), 3);
  EXPECT_DOUBLE_EQ(f->Dettaglio()->valorePiede(qta).toDouble(), 13);
  // "Fino al" January: the note of 10 January and the quote of December, nothing later.
  f->Periodo()->setEditText("GENNAIO");
  QTest::mouseClick(f->FinoAl(), Qt::LeftButton, {}, QPoint(6, f->FinoAl()->height() / 2));
  ASSERT_TRUE(f->FinoAl()->isChecked());
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery0"), Qt::LeftButton);
  EXPECT_EQ(f->T().RecordCount(), 3);
  // The pivot by job level: job 12's quantity.
  f->Periodo()->setEditText("TUTTO L'ANNO");
  QTest::mouseClick(f->FinoAl(), Qt::LeftButton, {}, QPoint(6, f->FinoAl()->height() / 2));
  ASSERT_FALSE(f->FinoAl()->isChecked());
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery1"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(f->Pivot()->Somma("12", QString(), "QTA"), 13);
}

// The pivot page as a user sees it: its field choices and headers by caption, never a column's
// name, and item numbers in their numeric order (9 before 50).
TEST_F(FinestraTotali, PivotConTitoliENumeriInOrdine) {
  p.sql("insert into ARTICOLI (PROGRESSIVO, CODCOMPOSTO, DESCRIZIONE) values (9, 'ART-9', 'Guaina')");
  Documento(5, "DDT", {2025, 3, 5}, "12", {{9, 1, 10}});
  auto f = Frame({"12", "N", "S"});
  Anno(*f, "2025");
  f->Pagine()->setCurrentIndex(1);
  QComboBox* righe = f->RighePivot();
  ASSERT_TRUE(righe->isVisible());
  EXPECT_EQ(righe->currentText(), "Commessa");
  for (int i = 0; i < righe->count(); ++i)
    EXPECT_NE(righe->itemText(i), righe->itemData(i).toString()) << righe->itemText(i).toStdString();
  righe->setFocus();
  QTest::keyClicks(righe, "Art");
  ASSERT_EQ(righe->currentText(), "Art. (cod. progr.)");
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery1"), Qt::LeftButton);
  const ModelloTabellaPivot& m = *f->Pivot();
  QStringList intestazioni, chiavi;
  for (int c = 0; c < m.columnCount(); ++c) intestazioni << m.headerData(c, Qt::Horizontal).toString();
  for (int r = 0; r < m.rowCount(); ++r) chiavi << m.index(r, 0).data().toString();
  EXPECT_EQ(intestazioni, (QStringList{"Art. (cod. progr.)", "Q.tà", "Tot. vendita", "Tot. costi"}));
  EXPECT_EQ(chiavi, (QStringList{"9", "50", "51", "Totale"}));
  EXPECT_DOUBLE_EQ(m.Somma("9", QString(), "TOTPREZZORIGA"), 10);
}

TEST_F(FinestraTotali, ProduzioneSenzaPaginaDiConfronto) {
  auto f = Frame({QString(), "S", "S"});
  EXPECT_FALSE(f->Pagine()->isTabVisible(2));
  Anno(*f, "");
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery0"), Qt::LeftButton);
  EXPECT_EQ(f->T().RecordCount(), 6);
  // "Esporta su Excel (2)" without the template export says so.
  QTest::mouseClick(f->findChild<QPushButton*>("Excel2"), Qt::LeftButton);
  ASSERT_FALSE(p.interazione.messaggi.isEmpty());
  EXPECT_TRUE(p.interazione.messaggi.last().testo.contains("non disponibile"));
  // The type list: only the work reports.
  QListWidget* t = f->Tipi();
  for (int i = 0; i < t->count(); ++i)
    if (t->item(i)->data(Qt::UserRole).toString() == "VER") t->item(i)->setCheckState(Qt::Checked);
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery0"), Qt::LeftButton);
  EXPECT_EQ(f->T().RecordCount(), 2);
}

TEST_F(FinestraTotali, ConfrontoFiltriColoriETrascinamento) {
  auto f = Frame({"12", "N", "S"});
  Anno(*f, "2025");
  QTest::mouseClick(f->Sottocommesse(), Qt::LeftButton);
  QTest::mouseClick(f->findChild<QPushButton*>("AdvGlowButton2"), Qt::LeftButton);
  ASSERT_EQ(f->T2().RecordCount(), 2);
  QSortFilterProxyModel* m = f->FiltroConfronto();
  EXPECT_EQ(m->rowCount(), 2);
  // 5 quoted, 7 installed: EXTRA and red; 4 and 4: green.
  const int installata = f->T2().FindField("TOTALEQTA_VER");
  const int extra = f->T2().FindField("EXTRA");
  for (int r = 0; r < m->rowCount(); ++r) {
    const bool cavo = m->index(r, f->T2().FindField("CODICEARTICOLO")).data().toString() == "ART-1";
    EXPECT_EQ(m->index(r, extra).data().toString(), cavo ? "Sì" : "No");
    EXPECT_EQ(m->index(r, installata).data(Qt::BackgroundRole).value<QColor>(),
              cavo ? QColor(Qt::red) : QColor(Qt::darkGreen));
  }
  // "Preventivato>Installato": neither; "Fatturato<Preventivato": both (nothing invoiced).
  f->Scelte()->button(1)->click();
  EXPECT_EQ(m->rowCount(), 0);
  f->Scelte()->button(5)->click();
  EXPECT_EQ(m->rowCount(), 2);
  f->Scelte()->button(0)->click();
  // No quantity chosen: a drag from a line carries that line alone; with "Sel. q.tà" on both,
  // both.
  QString xml = f->XMLDaPreventivo(0);
  EXPECT_TRUE(xml.contains("ARTICOLI_DA_PREVENTIVO"));
  EXPECT_EQ(xml.count("<RIGA>"), 1);
  for (int r = 0; r < 2; ++r)
    ASSERT_TRUE(m->setData(m->index(r, f->T2().FindField("_QTASEL")), 2.0));
  xml = f->XMLDaPreventivo(0);
  EXPECT_EQ(xml.count("<RIGA>"), 2);
}

}  // namespace
