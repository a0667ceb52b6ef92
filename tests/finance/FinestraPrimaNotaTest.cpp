// The cash first note's frame in the frame host (code 80), driven through its widgets offscreen
// on a real main database and, behind the real bridge, a real accounting database.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "core/ui/Icone1616.h"
#include "core/ui/TWRicarichi_RK.h"
#include "finance/ui/TFramePN_RK.h"
#include "masterdata/ui/SceltaTemplateFinestra.h"
#include "platform/Excel.h"
#include "platform/report/MotoreReport.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/finance/SupportoContabilizza.h"
#include "tests/support/CopioneModale.h"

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

// The print of the period's rows through the template store ("StGiornalePN.rtm"), refused while
// the grid filters rows; the grid's own filters cleared before a query when the user says so;
// the export written as a real workbook; the CC column's pictures; the period emptied by a
// double click.
TEST_F(FinestraPrimaNota, StampaEsportazioneFiltriEContiPropri) {
  RegistraStampeComponenti(dm());
  // The shipped template, beside the program as the build puts it.
  ASSERT_TRUE(QFile::link(QDir(QStringLiteral(ORV_BIN_DIR)).filePath("_template_StGiornalePN.rtm"),
                          QDir(cartella.path()).filePath("_template_StGiornalePN.rtm")));
  banca("CASSA1", "1102-0001-0001", true);
  banca("BANCA1", "1101-0001-0001", false);
  primaNota("MA", 0, QDate(2024, 2, 10), {{"CASSAE", 500.0}});
  primaNota("MA", 0, QDate(2024, 2, 20), {{"CASSAU", 800.0}});
  const qint64 cassa = primaNota("MA", 0, QDate(2024, 3, 12),
                                 {{"CASSAE", 40.0}, {"OP1", "Versamento"}, {"OP2", "Rossi"}, {"CCINTERESSATO", "CASSA1"}});
  const qint64 banca1 = primaNota("MA", 0, QDate(2024, 3, 14),
                                  {{"CASSAU", 15.5}, {"OP1", "Bonifico"}, {"CCINTERESSATO", "BANCA1"}});
  TFramePN_RK* f = apri();
  scegli(f->CBPeriodo(), "MARZO");
  scegli(f->CBAnno(), "2024");
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);
  ASSERT_EQ(f->griglia()->righeVisibili(), 5);
  auto* m = f->griglia()->model();
  const DataSet& tpn = f->motore().TPN;
  auto riga = [&](qint64 id) {
    for (int r = 0; r < tpn.RecordCount(); ++r)
      if (tpn.ValoreRiga(r, tpn.FindField("PROGRESSIVO")).toLongLong() == id) return r;
    return -1;
  };
  auto icona = [&](qint64 id) {
    return qvariant_cast<QIcon>(m->index(riga(id), tpn.FindField("CCINTERESSATO")).data(Qt::DecorationRole))
        .pixmap(16)
        .toImage();
  };
  // Cash accounts and bank accounts by their pictures, the code beside them.
  EXPECT_EQ(icona(cassa), Icona1616(95).pixmap(16).toImage());
  EXPECT_EQ(icona(banca1), Icona1616(134).pixmap(16).toImage());
  EXPECT_EQ(m->index(riga(cassa), tpn.FindField("CCINTERESSATO")).data().toString().trimmed(), "CASSA1");

  // The export: the grid's columns and rows as a workbook on disk.
  QTemporaryDir dir;
  f->EsportasufoglioExcel1Click(dir.filePath("PN.xls"));
  EXPECT_TRUE(io().testi().isEmpty()) << io().testi().join(" | ").toStdString();
  CartellaExcel letta;
  ASSERT_TRUE(letta.apri(dir.filePath("PN.xlsx")));
  const FoglioExcel& foglio = letta.foglio(1);
  QStringList intestazioni;
  for (int c = 1; c <= 30; ++c) intestazioni << foglio.cella(1, c).toString();
  // The captions as the sheet's writer gives them (upper case), in the grid's order.
  ASSERT_EQ(intestazioni.mid(2, 4), (QStringList{"DATA", "DESCRIZIONE OPERAZIONE", "OP2", "OP3"}))
      << intestazioni.join("|").toStdString();
  const int cOp = intestazioni.indexOf("DESCRIZIONE OPERAZIONE") + 1;
  const int cCassaE = intestazioni.indexOf("CASSA (E)") + 1;
  for (const char* nascosta : {"PROGR.", "TIPO", "RIFERIMENTO", "MASTER_ID"})
    EXPECT_FALSE(intestazioni.contains(nascosta)) << nascosta << ": hidden columns stay out";
  EXPECT_EQ(foglio.cella(2, cOp).toString(), "SALDO CASSA AL 12/03/2024");
  EXPECT_EQ(foglio.cella(3, cOp).toString(), "Versamento");
  EXPECT_EQ(foglio.cella(3, cCassaE), QVariant(40.0));
  EXPECT_EQ(foglio.cella(6, cOp).toString(), "SALDO CASSA AL 14/03/2024");

  // The print: the period's rows through the shipped template, in the chooser's "Stampa".
  CopioneModale copione({{"orv::TWPreStampe_RK", [](QWidget* w) {
                            EXPECT_EQ(w->findChild<QComboBox*>("FE2")->currentText(), "STGIORNALEPN.RTM");
                            PremiIn(w, "BStampa");
                          }}});
  QFile::remove(FileReportPredefinito());
  Voce(f->PopPN(), "Stampa")->trigger();
  EXPECT_TRUE(copione.finito());
  EXPECT_TRUE(copione.bloccati.isEmpty()) << copione.bloccati.join(" | ").toStdString();
  QFile pdf(FileReportPredefinito());
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  const QString modello = dm().ScaricaTemplate("StGiornalePN.rtm", true);
  ASSERT_FALSE(modello.isEmpty());
  const std::optional<ModelloReport> r = ModelloReport::DaFile(modello);
  ASSERT_TRUE(r);
  const QString html = MotoreReport(*r).Componi(&f->motore().TestataPN, &f->motore().DettaglioPN);
  EXPECT_TRUE(html.contains("Periodo: <b>MARZO 2024</b>")) << html.toStdString();
  EXPECT_TRUE(html.contains("Versamento<br/>Rossi"));
  EXPECT_TRUE(html.contains("SALDO CASSA AL 12/03/2024"));
  EXPECT_TRUE(html.contains("300,00"));

  // A filter of the grid's own: the print refused; the query offers to clear it.
  f->griglia()->setFiltroTesto(tpn.FindField("OP1"), "Versamento");
  ASSERT_EQ(f->griglia()->righeVisibili(), 1);
  Voce(f->PopPN(), "Stampa")->trigger();
  ASSERT_FALSE(io().testi().isEmpty());
  EXPECT_EQ(io().testi().last(), "Impossibile stampare brogliaccio PN se sono impostati filtri a livello di griglia.");
  io().risposte = {PrimoPulsante + 1};  // No: the filter stays
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);
  EXPECT_EQ(io().testi().last(), "Rilevati filtri sulla griglia.\rSi desidera azzerarli prima di eseguire la query?");
  EXPECT_EQ(f->griglia()->righeVisibili(), 1);
  io().risposte = {PrimoPulsante};  // Sì
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);
  EXPECT_EQ(f->griglia()->righeVisibili(), 5);

  // A double click empties the period: the whole year is then queried.
  QTest::mouseDClick(f->CBPeriodo(), Qt::LeftButton);
  EXPECT_EQ(f->CBPeriodo()->currentText(), "");
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);
  EXPECT_EQ(f->motore().TestataPN.Value("Periodo").toString(), "Anno 2024");
  EXPECT_EQ(f->griglia()->righeVisibili(), 7);
}

// A row of the registration window typed and left with Tab from its last box, as it is saved.
std::function<void(QWidget*)> RigaDigitata(const QString& conto, const QString& dare, const QString& avere) {
  return [=](QWidget* w) {
    ScriviIn(w, "EConto", conto);
    ScriviIn(w, "EDescrizione", "Versamento in cassa");
    ScriviIn(w, "EDare", dare);
    ScriviIn(w, "EAvere", avere);
    QTest::keyClick(w->findChild<QLineEdit*>("EDataFine"), Qt::Key_Tab);
  };
}

// A manual row goes to the accounting program through the bridge's own windows, opened by the
// causal chosen: the free registration window, or the causal's guided entry and then the
// window; a user who gives up posts nothing.
struct CasoManuale {
  const char* nome;
  const char* causale;  // as the causal choice lists it
  std::function<QList<CopioneModale::Passo>()> passi;
  bool registrata;
};

class RigaManuale : public FinestraPrimaNota, public ::testing::WithParamInterface<CasoManuale> {};

TEST_P(RigaManuale, LaFinestraDelPonteRegistraONiente) {
  const CasoManuale& caso = GetParam();
  // The guided entry's lines of causal 97: the cash in Dare as typed, the revenue in Avere as
  // their total.
  contabile("INSERT INTO CAUSALE (MASTER_ID, CAUSALE, DARE, AVERE, FLAG) VALUES "
            "(9701, 97, '1102-0001-0001', NULL, '+')");
  contabile("INSERT INTO CAUSALE (MASTER_ID, CAUSALE, DARE, AVERE, FLAG) VALUES "
            "(9702, 97, NULL, '4001-0001-0001', 'T')");
  const qint64 ma = primaNota("MA", 0, QDate(2024, 3, 12), {{"CASSAE", 40.0}});
  TFramePN_RK* f = apri();
  scegli(f->CBPeriodo(), "MARZO");
  scegli(f->CBAnno(), "2024");
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);
  clicca(f, ma);
  int chiesta = -1;
  f->motore().Registrazioni().ScegliCausale = [&](const QStringList& voci, int pre) {
    chiesta = pre;
    return voci.indexOf(caso.causale);
  };
  CopioneModale copione(caso.passi());
  Voce(f->PopPN(), "Lancia trasferimento automatico")->trigger();
  EXPECT_TRUE(copione.bloccati.isEmpty()) << copione.bloccati.join(" | ").toStdString();
  EXPECT_TRUE(copione.finito()) << copione.detti.join(" | ").toStdString();
  EXPECT_EQ(chiesta, 0) << "no causal is proposed";
  const QString validato = p->valore("select trim(VALIDATO) from PN where PROGRESSIVO=?", {ma}).toString();
  const QString rif = p->valore("select trim(RIFCONTABILITA) from PN where PROGRESSIVO=?", {ma}).toString();
  if (!caso.registrata) {
    EXPECT_EQ(validato, "N");
    EXPECT_TRUE(rif.isEmpty()) << rif.toStdString();
    EXPECT_EQ(registrazioni(), 0);
    return;
  }
  EXPECT_EQ(validato, "S");
  ASSERT_GT(rif.toInt(), 0);
  EXPECT_EQ(registrazioni(), 1);
  const QList<RigaContabile> r = righe(rif.toInt());
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[0].conto, "1102-0001-0001");
  EXPECT_EQ(r[0].dare, 40.0);
  EXPECT_EQ(r[1].conto, "4001-0001-0001");
  EXPECT_EQ(r[1].avere, 40.0);
  EXPECT_EQ(valoreContabile("SELECT FIRST 1 DATA FROM REGISTRAZIONI WHERE NREG = ?", {rif.toInt()}).toDate(),
            QDate(2024, 3, 12));
  auto* m = f->griglia()->model();
  EXPECT_EQ(m->index(f->motore().TPN.RecNo(), f->motore().TPN.FindField("RIFCONTABILITA")).data().toString(), rif)
      << "the frame's row shows the number";
}

INSTANTIATE_TEST_SUITE_P(
    Casi, RigaManuale,
    ::testing::Values(
        CasoManuale{"Libera", "0) - NESSUNA",
                    [] {
                      return QList<CopioneModale::Passo>{
                          {"WSingolaReg", RigaDigitata("1102-0001-0001", "40,00", "")},
                          RispostaMessaggio(0),  // "Vuoi inserire un'altra riga di partita doppia": Sì
                          {"WSingolaReg", RigaDigitata("4001-0001-0001", "", "40,00")},
                          RispostaMessaggio(1)};  // No: the registration is saved
                    },
                    true},
        CasoManuale{"Guidata", "97) - SCRITTURA DI ASSESTAMENTO",
                    [] {
                      return QList<CopioneModale::Passo>{
                          {"FWizard",
                           [](QWidget* w) {
                             auto* g = w->findChild<QTableWidget*>("Griglia");
                             g->item(0, 1)->setText("40");
                             ScriviIn(w, "Descrizione", "Versamento in cassa");
                             PremiIn(w, "Avanti");
                             PremiIn(w, "Fine");
                           }},
                          {"WSingolaReg", [](QWidget* w) { PremiIn(w, "BS"); }}};
                    },
                    true},
        CasoManuale{"Annullata", "0) - NESSUNA",
                    [] {
                      return QList<CopioneModale::Passo>{{"WSingolaReg", [](QWidget* w) {
                                                      PremiIn(w, "BA");
                                                      QTest::keyClick(w, Qt::Key_Escape);
                                                    }}};
                    },
                    false},
        // A VAT causal opens the VAT document first; given up there, nothing follows.
        CasoManuale{"DocumentoIvaAnnullato", "3) - FATTURA DI ACQUISTO",
                    [] {
                      return QList<CopioneModale::Passo>{
                          {"FFattura", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }}};
                    },
                    false}),
    [](const ::testing::TestParamInfo<CasoManuale>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace orv::test
