// The import window offscreen, opened by SelezionaDocumentiDaImportare as the document list
// opens it and driven by clicks and keys: a wholesaler's files read, filtered, marked, ticked
// and handed back; the received e-invoices listed through the real bridge and imported.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "core/config/Configurazione.h"
#include "einvoice/ui/TWPrincImpoDoc.h"
#include "platform/dataset/MemTable.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/einvoice/FixtureImportaDoc.h"
#include "tests/einvoice/SupportoFatturaPA.h"
#include "tests/support/ServerHttpLocale.h"

namespace orv::test {
namespace {

// Searches Qt's top-level widgets, because SelezionaDocumentiDaImportare hands its caller a string
// and no pointer to the window. Hidden windows are skipped, so null means that none is on screen.
TWPrincImpoDoc* Finestra() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TWPrincImpoDoc*>(w); f && f->isVisible()) return f;
  return nullptr;
}

// Finds a child by type and object name. A missing child records a failure with its name but still
// gives null, so a caller that dereferences the result directly depends on the name being right.
template <class W>
W* Figlio(QWidget* w, const char* nome) {
  W* f = w->findChild<W*>(QLatin1String(nome));
  EXPECT_TRUE(f) << nome;
  return f;
}

void Clic(QWidget* w, const char* nome) {
  // The null check lets a missing button end as the failure recorded by Figlio instead of a crash.
  if (auto* b = Figlio<QPushButton>(w, nome)) QTest::mouseClick(b, Qt::LeftButton);
}

// The period chosen as a user picks it from the combo's list.
void Periodo(TWPrincImpoDoc* f, const QString& periodo, const QString& anno) {
  // On a combo that is not editable, setCurrentText picks the entry with that text and leaves the
  // choice as it was when there is none.
  Figlio<QComboBox>(f, "CBPeriodo")->setCurrentText(periodo);
  Figlio<QComboBox>(f, "CBAnno")->setCurrentText(anno);
}

// The document of row `riga` made current in the grid, then its tick toggled with the space bar.
void Spunta(TWPrincImpoDoc* f, int riga) {
  GrigliaOrv* g = f->grigliaDocumenti();
  const int colonna = f->motore().TListaDoc().FindField("_SELEZIONATO");
  // riga counts rows of the grid's model; indiceVista turns that position into the index the view
  // uses, which setCurrentIndex needs.
  const QModelIndex i = g->indiceVista(g->model()->index(riga, colonna));
  g->vista()->setCurrentIndex(i);
  g->vista()->setFocus();
  QTest::keyClick(g->vista(), Qt::Key_Space);
}

// The caption shown above a field. The column is looked up through the field's position in the
// list table, so the tests don't depend on the order of the columns.
QString Testata(TWPrincImpoDoc* f, const char* campo) {
  const int c = f->motore().TListaDoc().FindField(QLatin1String(campo));
  return f->grigliaDocumenti()->model()->headerData(c, Qt::Horizontal).toString();
}

class FinestraImportaDoc : public ::testing::Test {
 protected:
  // Runs before each test body, so the registration is done on the same data module that later
  // receives SelezionaDocumentiDaImportare.
  void SetUp() override { RegistraFinestraImportaDoc(a.p.dm()); }
  Archivio a{true};
  // Built from the member above, so it must stay declared after it: members are constructed in
  // declaration order and destroyed in reverse.
  Importati imp{a.p};
};

TEST_F(FinestraImportaDoc, LettiFiltratiMarcatiEScelti) {
  imp.Autorizza("7");
  // Three documents of one row each, all dated 15 June 2024, so that GIUGNO 2024 takes them all.
  // In the grid A578 is row 0, 570 row 1 and X12 row 2.
  QByteArray testo;
  for (const char* n : {"A578", "570", "X12"})
    testo += Fissa(7, {}, {{"NUMERO", n}, {"DATA", "20240615"}, {"CODICE", "R"},
                           {"DESCRIZIONE", QString("Riga di ") + n}});
  imp.Scrivi("n.txt", testo);
  imp.Importato("7", "570");
  // Set inside the timer's function. Without it the test could pass with none of the window's
  // checks run.
  bool visto = false;
  // For coding 7 the call below returns only when the window is closed. The zero timer is queued
  // first and fires in the event loop that runs during that call, when the window is already on
  // screen.
  QTimer::singleShot(0, [&] {
    TWPrincImpoDoc* f = Finestra();
    ASSERT_TRUE(f);
    visto = true;
    EXPECT_EQ(f->windowTitle(), "Importazione Voce 7");
    EXPECT_EQ(Figlio<QLineEdit>(f, "EdCartella")->text(), imp.cartella);
    EXPECT_FALSE(Figlio<QComboBox>(f, "CBTipoDoc")->isEnabled());
    // January, month 1, is expected at index 2, so two other entries stand before the months.
    EXPECT_EQ(Figlio<QComboBox>(f, "CBPeriodo")->currentIndex(), QDate::currentDate().month() + 1);
    QPushButton* importa = Figlio<QPushButton>(f, "BImporta");
    // Nothing is ticked yet; the first ticks further down enable the button.
    EXPECT_FALSE(importa->isEnabled());
    Periodo(f, "GIUGNO", "2024");
    Clic(f, "BQuery");
    EXPECT_EQ(f->grigliaDocumenti()->righeVisibili(), 3);
    EXPECT_EQ(Testata(f, "NUMERAZIONE"), "Numerazione");
    // Reals as #,##0.00.
    GrigliaOrv* g = f->grigliaDocumenti();
    EXPECT_EQ(g->model()->index(0, f->motore().TListaDoc().FindField("IMPORTOIVATO")).data().toString(),
              "0,00");
    // The current document's rows below it.
    f->grigliaDocumenti()->vista()->setCurrentIndex(
        f->grigliaDocumenti()->indiceVista(f->grigliaDocumenti()->model()->index(2, 0)));
    // Row 2 is X12, which has one row of its own: the lower grid has to follow the current
    // document and not show all three rows.
    EXPECT_EQ(f->grigliaRighe()->righeVisibili(), 1);
    EXPECT_EQ(f->grigliaRighe()->model()->index(0, f->motore().TDettDoc().FindField("DESCRIZIONE"))
                  .data().toString(), "Riga di X12");

    // The number filter, then the already-imported box.
    QTest::keyClicks(Figlio<QLineEdit>(f, "EdNumero"), "57");
    // "57" is looked for anywhere in the number: A578 and 570 hold it, X12 does not, so two stay.
    Clic(f, "BCercaNumero");
    EXPECT_EQ(f->grigliaDocumenti()->righeVisibili(), 2);
    // Back to three documents, so the next count depends on the check box alone.
    Clic(f, "BPulisciNumero");
    EXPECT_EQ(f->grigliaDocumenti()->righeVisibili(), 3);
    // The click lands near the left edge, on the box itself, because a check box ignores clicks
    // outside its indicator and text. Unticking it hides 570, marked as imported above; the second
    // click brings it back.
    QTest::mouseClick(Figlio<QCheckBox>(f, "CKImportati"), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(f->grigliaDocumenti()->righeVisibili(), 2);
    QTest::mouseClick(Figlio<QCheckBox>(f, "CKImportati"), Qt::LeftButton, {}, QPoint(6, 6));

    // Forcing the mark from the popup shows it at once.
    f->grigliaDocumenti()->vista()->setCurrentIndex(
        f->grigliaDocumenti()->indiceVista(f->grigliaDocumenti()->model()->index(2, 0)));
    // The action is triggered by name, without opening the popup. It works on the current
    // document, X12, whose state must become 1 with no new reading.
    f->menu()->findChild<QAction*>("ForzaIMPORTATO")->trigger();
    EXPECT_EQ(imp.Righe("7", "X12"), 1);
    EXPECT_EQ(f->motore().TListaDoc().Value("STATO").toString(), "1");

    // Two ticks and one taken back: the caption counts 2, then 1, and only A578 is still ticked
    // when the window hands over its list.
    Spunta(f, 0);
    Spunta(f, 1);
    EXPECT_TRUE(importa->isEnabled());
    EXPECT_EQ(importa->text(), "Importa documenti selezionati (2)");
    Spunta(f, 1);
    EXPECT_EQ(importa->text(), "Importa documenti selezionati (1)");
    // This closes the window and lets the waiting call below return "OK".
    QTest::mouseClick(importa, Qt::LeftButton);
  });
  ASSERT_EQ(a.p.dm().SelezionaDocumentiDaImportare("7"), "OK");
  EXPECT_TRUE(visto);
  MemTable& lista = *a.p.dm().TListaDocDM;
  // All three documents come back, ticked or not, so the caller has to tell them apart by
  // _SELEZIONATO.
  ASSERT_EQ(lista.RecordCount(), 3);
  lista.First();
  EXPECT_EQ(lista.Value("_SELEZIONATO"), "S");
  EXPECT_EQ(lista.Value("CODIFICA"), "7");
  EXPECT_EQ(lista.Value("LISTINO"), "LISMEF");
  // The caller gets every row; the data module's own filter shows the current document's.
  EXPECT_EQ(lista.Value("CODUNIVOCO"), "A578   ");
  EXPECT_EQ(a.p.dm().TDettDocDM->RecordCount(), 1);
}

// Leaving with a document ticked gives an empty answer and an empty table in the data module: the
// tick alone hands nothing over.
TEST_F(FinestraImportaDoc, EsciNonRestituisceNulla) {
  imp.Autorizza("7");
  imp.Scrivi("n.txt", Fissa(7, {}, {{"NUMERO", "A1"}, {"DATA", "20240615"}}));
  QTimer::singleShot(0, [&] {
    TWPrincImpoDoc* f = Finestra();
    ASSERT_TRUE(f);
    Periodo(f, "GIUGNO", "2024");
    Clic(f, "BQuery");
    Spunta(f, 0);
    Clic(f, "BEsci");
  });
  EXPECT_EQ(a.p.dm().SelezionaDocumentiDaImportare("7"), "");
  EXPECT_EQ(a.p.dm().TListaDocDM->RecordCount(), 0);
}

// Coding 100: the window stays open beside the program; the ticked invoice is downloaded and
// made a purchase document, then shows as imported.
TEST_F(FinestraImportaDoc, FattureRicevuteImportate) {
  ServerHttpLocale servizio;
  // The bridge library is linked from the build's output into the test's folder before the window
  // needs it.
  ASSERT_TRUE(QFile::link(QStringLiteral(ORV_BIN_DIR "/libUFEOV.so"),
                          QDir(a.p.cartella()).filePath("libUFEOV.so")));
  // The service address becomes the loopback server's, so the bridge's requests stay on this
  // machine.
  a.sql("update PARAMETRI set FPA_URL=?, FPA_UTENTE='utente', FPA_PWD='segreto'",
        {servizio.url(QString())});
  a.sql("delete from ALIVA where CODICE='02S'");
  imp.Autorizza("100");
  QFile x(QStringLiteral(ORV_TEST_DATA "/ricevuta_completa.xml"));
  ASSERT_TRUE(x.open(QIODevice::ReadOnly));
  const QByteArray ricevuta = x.readAll();
  // The path must match the request exactly: MAGGIO 2024 asks from the first to the last day of
  // May. The line holds serial, SDI identifier, date received and file name.
  servizio.pubblica("/ricevute?dal=2024-05-01&al=2024-05-31",
                    "S1;IDSDI1;2024-05-11;IT05550001234_00042.xml\n");
  servizio.pubblicaRisposta("/ricevute/S1", 200, ricevuta,
                            "Content-Disposition: attachment; filename=\"IT05550001234_00042.xml\"\r\n");
  a.p.interazione.risposte = {100};

  // Here the call returns at once with an empty text while the window stays open, so it is looked
  // up afterwards and no timer is needed.
  EXPECT_EQ(a.p.dm().SelezionaDocumentiDaImportare("100"), "");
  TWPrincImpoDoc* f = Finestra();
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->isModal());
  EXPECT_TRUE(Figlio<QGroupBox>(f, "OpzioniFatture")->isVisible());
  EXPECT_FALSE(f->grigliaRighe()->isVisible());
  EXPECT_FALSE(Figlio<QCheckBox>(f, "CKUsaDataEmiss")->isChecked());
  // Coding 100 reuses fields of the wholesalers' list under other captions: CAUSALE carries the
  // sender and RIFORDINE the date the SDI received the invoice.
  EXPECT_EQ(Testata(f, "CAUSALE"), "Mittente");
  EXPECT_EQ(Testata(f, "RIFORDINE"), "Data ricev. SDI");
  Periodo(f, "MAGGIO", "2024");
  Clic(f, "BQuery");
  ASSERT_EQ(f->grigliaDocumenti()->righeVisibili(), 1);
  MemTable& lista = f->motore().TListaDoc();
  lista.First();
  EXPECT_EQ(lista.Value("CAUSALE"), "Mario Rossi");
  EXPECT_EQ(lista.Value("STATO"), "0");
  Spunta(f, 0);
  // Emptied so that the last message checked below can only come from the import.
  a.p.interazione.messaggi.clear();
  Clic(f, "BImporta");
  // The new document is recognised by the SDI identifier written in its notes. Exactly one is
  // expected.
  EXPECT_EQ(a.p.valore("select count(*) from DOCT where NOTE containing '[IdentificativoSDI=IDSDI1]'")
                .toInt(), 1)
      << a.p.interazione.testi().join("|").toStdString();
  ASSERT_FALSE(a.p.interazione.messaggi.isEmpty());
  EXPECT_EQ(a.p.interazione.messaggi.last().testo, "Documenti importati: 1");
  // With no new reading, the imported row must lose its tick and go from state 0 to 1, and the
  // button's caption must drop its count.
  lista.First();
  EXPECT_EQ(lista.Value("_SELEZIONATO"), "N");
  EXPECT_EQ(lista.Value("STATO"), "1");
  EXPECT_EQ(Figlio<QPushButton>(f, "BImporta")->text(), "Importa documenti selezionati");
  // The options went to the settings.
  EXPECT_EQ(IniLeggiValore(a.p.dm().FILE_CONFIGURAZIONE, cfg::UsaDataEmiss), "N");
  EXPECT_EQ(IniLeggiValore(a.p.dm().FILE_CONFIGURAZIONE, cfg::NoDettagli), "S");
  // Closing the window keeps them too.
  QTest::mouseClick(Figlio<QCheckBox>(f, "CKUsaDataEmiss"), Qt::LeftButton, {}, QPoint(6, 6));
  // The box was ticked after the import had already stored "N", so the "S" found afterwards can
  // only have been written by closing.
  f->close();
  EXPECT_EQ(IniLeggiValore(a.p.dm().FILE_CONFIGURAZIONE, cfg::UsaDataEmiss), "S");
}

}  // namespace
}  // namespace orv::test
