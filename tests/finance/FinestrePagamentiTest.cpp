// The payments window, the payments list and the deadline card, driven through their widgets
// (offscreen) on a real main database.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/ui/TWRicarichi_RK.h"
#include "core/datamodule/ServiziDocumenti.h"
#include "core/ui/TWTabelle_RK.h"
#include "documents/ui/SelettoriRecord.h"
#include "finance/ui/TFramePagRisc.h"
#include "finance/ui/TWDettScadenza_RK.h"
#include "finance/ui/TWInsePagRisc.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "masterdata/ui/EditorTabelle.h"
#include "masterdata/ui/TDBButtonEdit.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/QueryDataSet.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using orv::test::ProgrammaDM;

// Compares the whole text of the menu's direct entries, without entering submenus, and returns
// null when none matches.
QAction* Voce(QMenu* menu, const QString& testo) {
  for (QAction* a : menu->actions())
    if (a->text() == testo) return a;
  return nullptr;
}

// Holds the test program with its database, and the in-memory deadline that the payments window is
// given to work on. The registry services are registered in the constructor, before any test can
// build a window.
class FinestrePagamenti : public ::testing::Test {
 protected:
  FinestrePagamenti() { orv::RegistraServiziAnagrafiche(p.dm()); }
  // Copies one stored deadline into the memory table, which is the form in which the payments
  // window receives it. The row must already be in the database, and the table must be closed
  // before a second load. A failed ASSERT here leaves only this function, not the test that called
  // it.
  void carica(qint64 id) {
    orv::QueryDataSet q(p.db());
    q.SetSQL("select * from SCADENZE where PROGRESSIVO=:P0");
    q.SetParametro("P0", id);
    ASSERT_TRUE(q.Open());
    // The memory table takes its fields from the query, so both have them in the same order and
    // the loop below can copy by position.
    scadenza.CopiaStruttura(q);
    scadenza.Open();
    scadenza.Append();
    for (int i = 0; i < q.FieldCount(); ++i) scadenza.SetValue(i, q.Value(i));
    scadenza.Post();
  }
  ProgrammaDM p;
  orv::MemTable scadenza;
};

// Takes the payments window through three insertions: a payment, a reversal and an amount that
// cannot be read. The save button serves as the sign of editing throughout, being visible only
// while a row is open.
TEST_F(FinestrePagamenti, InserisciDigitaESalvaConIlSegno) {
  // Of the 1000 due, 400 are already paid, so a new payment must propose the remaining 600,00.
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
  // The proposal is removed first so that the typed amount stands alone. The point separates
  // thousands and the comma decimals: 1.234,50 is stored as 1234.5.
  w.editorImporto()->clear();
  QTest::keyClicks(w.editorImporto(), "1.234,50");
  QTest::mouseClick(w.bottoneSalva(), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(p.valore("select IMPORTO from PAGRISC").toDouble(), 1234.5);

  // The sign is typed by the user and must reach the database as it is. The smallest amount is
  // read back because the first payment, 1234.5, is still in the table.
  Voce(w.menu(), "Inserisci")->trigger();
  w.editorImporto()->clear();
  QTest::keyClicks(w.editorImporto(), "-1.000,00");
  QTest::mouseClick(w.bottoneSalva(), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(p.valore("select min(IMPORTO) from PAGRISC").toDouble(), -1000.0);
  // The reversal is drawn red.
  const int colonna = w.motore().T.FindField("IMPORTO");
  EXPECT_EQ(w.griglia()->model()->headerData(colonna, Qt::Horizontal), "Importo");
  // At least one row must qualify for red. The test reads the edit role, which gives the value and
  // not the formatted text, and zero must not count as a reversal.
  bool rosso = false;
  for (int r = 0; r < w.griglia()->model()->rowCount(); ++r)
    rosso = rosso || orv::TWInsePagRisc::ImportoInRosso(
                         w.griglia()->model()->index(r, colonna).data(Qt::EditRole));
  EXPECT_TRUE(rosso);
  EXPECT_FALSE(orv::TWInsePagRisc::ImportoInRosso(0.0));

  // Unreadable: nothing written, the row stays in edit.
  Voce(w.menu(), "Inserisci")->trigger();
  // setText puts the word in place without key presses, so nothing that filters typing can stop it
  // before the save has to judge it.
  w.editorImporto()->setText("mille");
  QTest::mouseClick(w.bottoneSalva(), Qt::LeftButton);
  EXPECT_TRUE(p.interazione.testi().contains("Importo non valido."));
  // Still the two rows saved earlier, so the refused amount left no trace. Cancelling then ends
  // the edit, and the window that refused to close before now closes.
  EXPECT_EQ(p.valore("select count(*) from PAGRISC").toInt(), 2);
  EXPECT_TRUE(w.bottoneSalva()->isVisible());
  QTest::mouseClick(w.bottoneAnnulla(), Qt::LeftButton);
  EXPECT_TRUE(w.close());
}

// Covers the list from its search to the export and to a change made on the listed deadlines,
// which must be followed by a new search.
TEST_F(FinestrePagamenti, ElencoConFiltriEdEsportazione) {
  p.sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, IMPORTO) values (60, 'A', 2000)");
  int id = 10;
  // The amounts lie on, inside and outside the limits used below. The payments take the numbers 10
  // to 14 and all belong to deadline 60.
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
  // The limits are typed the wrong way round on purpose, from 500 to 100. Three rows must still be
  // found, 100, 300 and 500, so the limits are put in order and both are included; 50 and 600 stay
  // out.
  QTest::keyClicks(f.importoDa(), "500");
  QTest::keyClicks(f.importoA(), "100");
  QTest::mouseClick(f.bottoneCerca(), Qt::LeftButton);
  EXPECT_EQ(f.TmemPagRisc.RecordCount(), 3);
  EXPECT_EQ(f.griglia()->righeVisibili(), 3);
  EXPECT_EQ(f.griglia()->model()->headerData(f.TmemPagRisc.FindField("IMPORTO_PAGAMENTO"),
                                             Qt::Horizontal),
            "Importo pag./risc.");

  QTemporaryDir dir;
  // The name asks for .xls, but the file is looked for below with the .xlsx extension, which is
  // the format really written.
  const QString file = dir.filePath("ELENCO.xls");
  ASSERT_TRUE(f.Esporta(file));
  QFile x(dir.filePath("ELENCO.xlsx"));
  ASSERT_TRUE(x.open(QIODevice::ReadOnly));
  // An xlsx workbook is a zip archive, and these are the first two bytes of one.
  EXPECT_EQ(x.read(2), "PK");

  // "Tutte le voci a video": every listed deadline gets the agent.
  p.sql("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC) values (70, 'A', 'AGENTE')");
  // The three listed payments share deadline 60, so that one row receives the agent's name. The
  // count afterwards shows that the new search kept the same limits.
  f.ImpostaAgente(70, 2);
  EXPECT_EQ(p.valore("select RS_AGE from SCADENZE where PROGRESSIVO=60").toString(), "AGENTE");
  EXPECT_EQ(f.TmemPagRisc.RecordCount(), 3);  // searched again
}

// No deadline number is set before Mostra, so the card opens on a new one with its defaults:
// passive, paid in cash and D for the RiBa.
TEST_F(FinestrePagamenti, SchedaNuovaPassivaSalvaIlSegno) {
  orv::TWDettScadenza_RK w(p.dm());
  ASSERT_TRUE(w.Mostra());
  w.show();
  EXPECT_TRUE(w.passiva()->isChecked());
  EXPECT_FALSE(w.attiva()->isChecked());
  EXPECT_TRUE(w.passiva()->isEnabled());
  EXPECT_EQ(w.modalita()->currentText(), "cassa");
  EXPECT_EQ(w.riba()->currentText(), "D");
  // The two kinds exclude each other, and the choice reaches the card's data set at once, before
  // anything is saved.
  QTest::mouseClick(w.attiva(), Qt::LeftButton);
  EXPECT_EQ(w.scheda().TScad.Value("TIPOSCAD").toString(), "A");
  EXPECT_FALSE(w.passiva()->isChecked());
  w.importo()->setText("-1.000,00");
  QTest::mouseClick(w.bottoneSalva(), Qt::LeftButton);
  // The amount keeps its minus sign even though the deadline is active; the kind is stored in its
  // own column and does not alter the sign.
  EXPECT_EQ(p.valore("select IMPORTO || '|' || TIPOSCAD from SCADENZE").toString(),
            "-1000.00|A");
}

// A stored deadline: the box of its payment state alone is checked, and on its colour; the
// user cannot change it. "Salva ed esci" shows only once the row is being edited.
class StatoScheda : public FinestrePagamenti, public ::testing::WithParamInterface<int> {};

TEST_P(StatoScheda, MostraLoStatoESalvaSoloInModifica) {
  const int indice = GetParam();
  const QString stato = QString(QLatin1Char("NPITA"[indice]));
  p.sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, DATA, RAGSOC, DESC1, IMPORTO, STATOPAG, "
        "MODOPAG, PAGCONRIBA) values (5, 'P', '2024-11-30', 'ROSSI', 'Rata', 100, ?, 'cassa', 'D')",
        {stato});
  orv::TWDettScadenza_RK w(p.dm());
  // The number is set before Mostra, which is what makes the card load the stored deadline instead
  // of starting a new one.
  w.scheda().Progr_Scadenza = 5;
  ASSERT_TRUE(w.Mostra());
  w.show();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w.statoPagamento(i)->isChecked(), i == indice) << i;
    // Reads as an equivalence: the background is transparent on every box except the checked one,
    // so a wrong colour fails in either direction.
    EXPECT_EQ(w.statoPagamento(i)->palette().color(QPalette::Window) == QColor(Qt::transparent),
              i != indice)
        << i;
  }
  // Presses the next box, wrapping from 4 back to 0, so it is always one that was unchecked; it
  // must stay so.
  QTest::mouseClick(w.statoPagamento((indice + 1) % 5), Qt::LeftButton);
  EXPECT_FALSE(w.statoPagamento((indice + 1) % 5)->isChecked());
  // PASS. on red with yellow text; ATT. unchecked, transparent.
  EXPECT_EQ(w.passiva()->palette().color(QPalette::Window), QColor(Qt::red));
  EXPECT_EQ(w.passiva()->palette().color(QPalette::WindowText), QColor(Qt::yellow));
  EXPECT_EQ(w.attiva()->palette().color(QPalette::Window), QColor(Qt::transparent));

  EXPECT_FALSE(w.bottoneSalva()->isVisible());
  // The typed text follows the loaded description, giving Rata bis, and it is this change that
  // puts the row in edit and brings up the save button.
  QTest::keyClicks(w.descrizione(), " bis");
  EXPECT_TRUE(w.bottoneSalva()->isVisible());
  QTest::mouseClick(w.bottoneSalva(), Qt::LeftButton);
  EXPECT_EQ(p.valore("select DESC1 from SCADENZE where PROGRESSIVO=5").toString(), "Rata bis");
}

// The upper end of Range is excluded, so the indexes run from 0 to 4, one for each letter.
INSTANTIATE_TEST_SUITE_P(Stati, StatoScheda, ::testing::Range(0, 5));

// The document services as the document lifecycle registers them: only the opening is seen.
class DocumentiAperti : public orv::IServiziDocumenti {
 public:
  // The list stays with the test, so the openings can be read there after the service itself has
  // been handed over to the data module.
  explicit DocumentiAperti(QList<qint64>& aperti) : aperti_(aperti) {}
  void CalcolaTotaleDocumento(orv::IDocumentoDM&) override {}
  void CalcolaRigaPadre(int, orv::MemTable&) override {}
  void CaricaCondizioniParticolari(orv::IDocumentoDM&) override {}
  bool CancellaScadenzeDocumento(qint64, bool) override { return false; }
  void VisualizzaDocumento(qint64 id_doc) override { aperti_ << id_doc; }

 private:
  QList<qint64>& aperti_;
};

// The same menu entry is tried in the payments window, with and without a linked document, and in
// the payments list. Only the numbers that reach the service count.
TEST_F(FinestrePagamenti, ApriDocumentoCollegatoArrivaAiServiziDeiDocumenti) {
  QList<qint64> aperti;
  p.dm().registra<orv::IServiziDocumenti>(std::make_unique<DocumentiAperti>(aperti));
  p.sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, IMPORTO, RIFDOC) values (1, 'A', 10, 44)");
  p.sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, IMPORTO, RIFDOC) values (2, 'A', 10, 0)");
  for (qint64 id : {1, 2}) {
    // The table still holds the deadline of the previous turn, so it is closed before carica gives
    // it a structure and a row again.
    scadenza.Close();
    carica(id);
    orv::TWInsePagRisc w(p.dm());
    w.setScadenza(&scadenza);
    w.show();
    Voce(w.menu(), "Apri documento collegato")->trigger();
  }
  orv::TFramePagRisc f(p.dm());
  // No search is run here: the number of the current row's document is set directly, so the entry
  // has something to open.
  f.progressivo_documento = 45;
  Voce(f.menuRiga(), "Apri documento collegato")->trigger();
  // A deadline of no document opens nothing.
  EXPECT_EQ(aperti, (QList<qint64>{44, 45}));
}

// The card's lookups through the data module's shared editors: the subject from the subject
// picker (a picking window registered as the subject list registers its own), the banks from
// the tables window, the liquidator into its two columns; the clear buttons.
class SchedaRicerche : public FinestrePagamenti {
 protected:
  // The lookups are prepared before the card exists. The tables editors and record pickers are
  // registered first, and then the subject picker is given an answer of its own, so no test has to
  // choose from a real list.
  SchedaRicerche() {
    orv::RegistraEditorTabelle(p.dm());
    orv::RegistraSelettoriRecord(p.dm());
    // The picking window answers with a supplier, a customer or a liquidator as it was asked.
    orv::SelettoriRecord::di(p.dm()).registra(
        orv::SelettoriRecord::Tipo::Soggetto, [this](const QVariantMap& preparazione) {
          auto* d = new QDialog;
          // Keeps the flags with which the card asked for subjects, so a test can check which kind
          // was wanted.
          quali = preparazione.value("quali").toList();
          // The delay of zero lets the answer come as soon as the dialog's event loop runs, after
          // this function has returned the dialog. With d as its context, the call is dropped if
          // the dialog is destroyed first.
          QTimer::singleShot(0, d, [this, d] {
            // The fifth flag asks for a liquidator. It alone decides the answer: subject 55 when
            // it is set, otherwise 31, even when a customer was asked for.
            const bool liquidatore = quali.value(4).toBool();
            p.dm().RisultatoModale = QStringLiteral(
                "<SOGGETTI><RIGHE><RIGA><PROGRESSIVO>%1</PROGRESSIVO><RAGSOC>%2</RAGSOC>"
                "<INDIRIZZO>VIA ROMA 1</INDIRIZZO><CAP>35100</CAP><CITTA>PADOVA</CITTA>"
                "<PROV>PD</PROV><PIVA>01234567890</PIVA><CFISC>RSSMRA</CFISC></RIGA></RIGHE>"
                "</SOGGETTI>")
                                         .arg(liquidatore ? 55 : 31)
                                         .arg(liquidatore ? "LIQUIDA SRL" : "FORNITORE SPA");
            // The chosen record is stored before the dialog ends, since the caller can look for it
            // as soon as the dialog returns.
            d->done(6);
          });
          return d;
        });
    // One bank is marked as not internal and the other as internal, so the customer's bank and the
    // company's own account each have a row to pick.
    p.sql("insert into BAPP (CODICE, BANCA, INTERNO) values ('B7', 'BANCA SETTE', 'N')");
    p.sql("insert into BAPP (CODICE, BANCA, INTERNO) values ('C1', 'CONTO UNO', 'S')");
  }
  // The tables window, modal, picks the row of `codice` once it is shown.
  void scegliInTabella(const QString& codice) {
    // To be called before the press that opens the table: that press blocks in the modal window,
    // and this timer goes on running inside its loop. It repeats every 10 ms because the moment
    // the window appears is not known.
    auto* attesa = new QTimer;
    attesa->setInterval(10);
    QObject::connect(attesa, &QTimer::timeout, [this, attesa, codice] {
      auto* w = qobject_cast<orv::TWTabelle_RK*>(QApplication::activeModalWidget());
      // Another modal window, or none, is active: wait for the next tick.
      if (!w) return;
      // The timer stops before the choice so that it cannot choose twice. It is deleted later
      // because this code is running inside its own signal.
      attesa->stop();
      attesa->deleteLater();
      tabellaVista = w->Quale;
      orv::DataSet& dati = w->tabelle().dati();
      // Scegli gets the number of the row found by its code, or -1 when no row has it.
      w->Scegli(dati.Locate("CODICE", codice) ? dati.RecNo() : -1);
    });
    attesa->start();
  }
  QString scritta(qint64 id) {
    // In SQL a null makes the whole concatenation null, so the columns that can be null are
    // replaced by -1 or a dash. This also tells a null from a stored zero or an empty text.
    return p.valore("select coalesce(RIFSOGG, -1) || '|' || RAGSOC || '|' || INDIRIZZO || '|' || "
                    "CAPCITTAPROV || '|' || PIVA || '|' || CFISC || '|' || "
                    "coalesce(BANCA_CLI, '-') || '|' || coalesce(BANCA_INTERNA, '-') || '|' || "
                    "coalesce(LIQUIDATORE, -1) || '|' || coalesce(RS_LIQ, '-') from SCADENZE "
                    "where PROGRESSIVO=?",
                    {id})
        .toString();
  }
  QVariantList quali;
  // No table has been seen until the timer above records one.
  int tabellaVista = -1;
};

// Walks through the four lookups, both by F9 and by the button, then saves and reads the row back.
// A second card on the same deadline tries the clear buttons.
TEST_F(SchedaRicerche, SoggettoBancheELiquidatoreScelti) {
  orv::TWDettScadenza_RK w(p.dm());
  ASSERT_TRUE(w.Mostra());
  w.show();
  // A passive deadline looks among the suppliers; F9 in the code box.
  QTest::keyClick(w.codiceSoggetto()->editor(), Qt::Key_F9);
  // The second flag alone is set, so a passive deadline asks for suppliers. After the switch to
  // active the first one is set instead.
  EXPECT_EQ(quali, (QVariantList{false, true, false, false, false, false}));
  EXPECT_EQ(w.codiceSoggetto()->editor()->text(), "31");
  EXPECT_EQ(w.ragioneSociale()->text(), "FORNITORE SPA");
  // One box gathers three values of the answer: postcode, town and the province in brackets.
  EXPECT_EQ(w.capCittaProv()->text(), "35100 PADOVA (PD)");
  // An active one among the customers, through the box's first button.
  QTest::mouseClick(w.attiva(), Qt::LeftButton);
  QTest::mouseClick(w.codiceSoggetto()->pulsante(0), Qt::LeftButton);
  EXPECT_EQ(quali, (QVariantList{true, false, false, false, false, false}));

  // The choice is armed before the press, because the press does not return while the tables
  // window is open. The customer's bank opens table 1 and the internal one table 0.
  scegliInTabella("B7");
  QTest::mouseClick(w.bancaCliente()->pulsante(0), Qt::LeftButton);
  EXPECT_EQ(tabellaVista, 1);
  EXPECT_EQ(w.bancaCliente()->editor()->text(), "B7");
  scegliInTabella("C1");
  QTest::keyClick(w.bancaInterna()->editor(), Qt::Key_F9);
  EXPECT_EQ(tabellaVista, 0);
  EXPECT_EQ(w.bancaInterna()->editor()->text(), "C1");
  QTest::keyClick(w.liquidatore()->editor(), Qt::Key_F9);
  EXPECT_EQ(quali.value(4).toBool(), true);
  EXPECT_EQ(w.liquidatore()->editor()->text(), "LIQUIDA SRL");

  QTest::keyClicks(w.descrizione(), "Rata");
  QTest::mouseClick(w.bottoneSalva(), Qt::LeftButton);
  // The card was opened without a number, so the one read here was given to it by the save; it is
  // used to find the row again.
  const qint64 id = w.scheda().Progr_Scadenza;
  ASSERT_GT(id, 0);
  EXPECT_EQ(scritta(id), "31|FORNITORE SPA|VIA ROMA 1|35100 PADOVA (PD)|01234567890|RSSMRA|B7|C1|"
                         "55|LIQUIDA SRL");
  EXPECT_EQ(p.valore("select DESC1 || TIPOSCAD from SCADENZE where PROGRESSIVO=?", {id}).toString(),
            "RataA");

  // The stored deadline: the clear buttons empty the subject and the liquidator.
  orv::TWDettScadenza_RK esistente(p.dm());
  esistente.scheda().Progr_Scadenza = id;
  ASSERT_TRUE(esistente.Mostra());
  esistente.show();
  // Button 1 of the box clears, while button 0 searches.
  QTest::mouseClick(esistente.codiceSoggetto()->pulsante(1), Qt::LeftButton);
  EXPECT_EQ(esistente.ragioneSociale()->text(), "");
  QTest::mouseClick(esistente.liquidatore()->pulsante(1), Qt::LeftButton);
  QTest::mouseClick(esistente.bottoneSalva(), Qt::LeftButton);
  // Clearing leaves different traces: the subject becomes 0 with empty texts, while the
  // liquidator's two columns become null and appear as -1 and a dash. The banks were not touched
  // and stay.
  EXPECT_EQ(scritta(id), "0||||||B7|C1|-1|-");
  EXPECT_TRUE(p.interazione.testi().isEmpty()) << p.interazione.testi().join("; ").toStdString();
}

}  // namespace
