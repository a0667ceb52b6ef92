// The document card on screen, offscreen: what a new purchase shows, the lock taken by the
// toggle button, typing the number, a refused save and a close refused over an unposted row.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <tuple>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/ui/FinestreDM_RK.h"
#include "core/ui/TWRicarichi_RK.h"
#include "core/ui/TWTabelle_RK.h"
#include "documents/ui/TWDocumento_RK.h"
#include "documents/ui/TWQuickDocumenti_RK.h"
#include "platform/FormatoItaliano.h"
#include "tests/documents/card/SupportoScheda.h"
#include "tests/support/ItalianoQt.h"

namespace {

using namespace orv;
using namespace orv::test;

// The cards here are real windows, found by object name: "NuovoDocumento_1" for a new document and
// "VisualizzaDocumento_" with its number for a stored one.
class FinestraScheda : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    PreparaScheda(a);
    RegistraSchedeDocumento(a.dm());
  }
  ServiziCicloDocumento& servizi() { return *ServiziCicloDocumento::di(a.dm()); }
  // The card of a new document of that type, shown.
  SchedaDocumento& Nuova(const QString& tipo, const QString& nome = "NuovoDocumento_1") {
    bool trovata = false;
    // The cast relies on RegistraSchedeDocumento, called in SetUp, having made the document
    // windows cards. Asking again with a name already held gives back that same card, so a test
    // that wants a second one passes another name.
    auto& s = static_cast<SchedaDocumento&>(servizi().AllocaFinestraDocumento(nome, 0, trovata));
    EXPECT_TRUE(CicloDocumento(a.dm()).NuovoDocumento(s.DBDoc(), tipo, "", "", "70", "", "", "",
                                                      ""));
    s.Mostra();
    return s;
  }
  // Null once the window has been destroyed, which is how the tests tell a closed card from one
  // that refused to close.
  QWidget* Finestra(const QString& nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == nome) return w;
    return nullptr;
  }
  // Looks up a widget by type and object name inside a window. Null means that either the window
  // or the widget is missing.
  template <class T>
  T* Parte(const QString& finestra, const QString& nome) {
    QWidget* w = Finestra(finestra);
    return w ? w->findChild<T*>(nome) : nullptr;
  }
  // One sample row priced 10, so a test can work out totals by hand: 2.5 pieces make 25.
  void Riga(SchedaDocumento& s) { RigaProva(s.DBDoc(), 10); }
  // An invoice of one row saved through its card, which closes; then the stored document
  // opened in a card of its own. Its id (0 when the save failed).
  qint64 Memorizzata() {
    SchedaDocumento& s = Nuova("FAT");
    s.DBDoc().TMemTesta()->SetValue("REGPN", "N");
    Riga(s);
    EXPECT_TRUE(s.Salva()) << a.interazione().testi().join('|').toStdString();
    // Read before the card closes, since s must not be used once its window is gone.
    const qint64 id = s.Progressivo();
    Finestra("NuovoDocumento_1")->close();
    // The closing leaves work in the event queue; running it now finishes with the old card before
    // the stored document opens.
    QApplication::processEvents();
    if (id > 0) servizi().VisualizzaDocumento(id);
    return id;
  }
  // A stored invoice unlocked by its button, on its e-invoice page; null when the page did not
  // open.
  SchedaDocumento* SbloccataSuAllegati() {
    const qint64 id = Memorizzata();
    const QString n = "VisualizzaDocumento_" + QString::number(id);
    if (id <= 0 || !Finestra(n)) return nullptr;
    // A stored document opens read-only, and the buttons that edit the references are hidden until
    // it is unlocked.
    QTest::mouseClick(Parte<QPushButton>(n, "BloccaSblocca"), Qt::LeftButton);
    bool trovata = false;
    auto& s = static_cast<SchedaDocumento&>(servizi().AllocaFinestraDocumento(n, id, trovata));
    // The card can refuse a change of page, so the index is read back instead of trusting the
    // call.
    Parte<QTabWidget>(n, "Paginatore")->setCurrentIndex(PagFPA);
    return Parte<QTabWidget>(n, "Paginatore")->currentIndex() == PagFPA ? &s : nullptr;
  }
  // The grid's column showing that field (-1 when none does).
  static int Colonna(QTableView* griglia, const QString& campo) {
    // The field name is kept in the header's UserRole; the visible title can differ from it or be
    // empty. The result is a model column, valid also when that column is hidden or has been
    // moved.
    auto* m = griglia->model();
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == campo) return c;
    return -1;
  }
};

// A purchase turns the customer's card around: the other party becomes the sender and the date is
// the one of receipt. With no suffix to type, the number editor is expected 175 pixels wide.
TEST_F(FinestraScheda, UnNuovoAcquistoMostraMittenteERicevimentoSenzaSuffisso) {
  Nuova("RFA");
  const QString n = "NuovoDocumento_1";
  ASSERT_NE(Finestra(n), nullptr);
  EXPECT_TRUE(Finestra(n)->isVisible());
  EXPECT_EQ(Parte<QGroupBox>(n, "GruppoIntestatario")->title(), "MITTENTE");
  EXPECT_EQ(Parte<QLabel>(n, "LabelDataCreaz")->text(), "DATA RICEVIMENTO");
  EXPECT_FALSE(Parte<QLineEdit>(n, "EdSuffisso")->isVisible());
  EXPECT_EQ(Parte<QLineEdit>(n, "EdNumero")->width(), 175);
  EXPECT_TRUE(Finestra(n)->windowTitle().startsWith("Nuovo documento: "));
}

// The date is filled in, so the number is all that is missing at the first save. The refusal must
// leave DOCT empty, and the same click must succeed once the number is typed.
TEST_F(FinestraScheda, IlNumeroDigitatoVaInCodiceEUnAcquistoSenzaNumeroNonSiSalva) {
  SchedaDocumento& s = Nuova("RFA");
  const QString n = "NuovoDocumento_1";
  Riga(s);
  s.DBDoc().TMemTesta()->SetValue("DATAEMISS", QDate(2026, 1, 5));
  QPushButton* salva = Parte<QPushButton>(n, "BSalva");
  ASSERT_TRUE(salva->isVisible());
  QTest::mouseClick(salva, Qt::LeftButton);
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"Data di emissione e/o numerazione documento non inserite.\r"
                        "Impossibile salvare."});
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
  QLineEdit* numero = Parte<QLineEdit>(n, "EdNumero");
  numero->setFocus();
  QTest::keyClicks(numero, "F-12");
  // Return ends the editing and moves the text into CODICE; the table is read straight afterwards.
  QTest::keyClick(numero, Qt::Key_Return);
  EXPECT_EQ(s.DBDoc().TMemTesta()->Value("CODICE").toString(), "F-12");
  // Emptied so that, if the second save fails, the output shows its own messages and not the
  // earlier refusal.
  a.interazione().messaggi.clear();
  QTest::mouseClick(salva, Qt::LeftButton);
  EXPECT_EQ(a.Sql("select CODICE from DOCT").toString(), "F-12")
      << a.interazione().testi().join('|').toStdString();
  // With nothing left to save the button disappears; the test had found it visible at the start.
  EXPECT_FALSE(salva->isVisible());
}

// Follows the lock through its whole life: no row in DOCAPERTI while the card is read-only, one
// for this document after the button, none once the card has closed.
TEST_F(FinestraScheda, UnDocumentoSalvatoSiApreInSolaLetturaEIlPulsanteLoSblocca) {
  const qint64 id = Memorizzata();
  ASSERT_GT(id, 0);
  const QString n = "VisualizzaDocumento_" + QString::number(id);
  ASSERT_NE(Finestra(n), nullptr);
  QLineEdit* numero = Parte<QLineEdit>(n, "EdNumero");
  EXPECT_TRUE(numero->isReadOnly());
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI").toInt(), 0);
  QTest::mouseClick(Parte<QPushButton>(n, "BloccaSblocca"), Qt::LeftButton);
  EXPECT_FALSE(numero->isReadOnly());
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI where CODICE=?", {QString::number(id)}).toInt(),
            1);

  // A row typed in the grid and not posted keeps the card open.
  QTableView* griglia = Parte<QTableView>(n, "GrigliaDocumento");
  auto* modello = griglia->model();
  int colonna = -1;
  for (int c = 0; c < modello->columnCount(); ++c)
    if (modello->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == "DESCRIZIONE") colonna = c;
  ASSERT_GE(colonna, 0);
  // setData changes the cell but leaves the row in editing, which is the state that must hold the
  // card open.
  ASSERT_TRUE(modello->setData(modello->index(0, colonna), "cambiata"));
  a.interazione().messaggi.clear();
  Finestra(n)->close();
  // close() was refused, so the window is still there and the message explains why. After BAnnulla
  // the same call goes through.
  EXPECT_TRUE(Finestra(n)->isVisible());
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"E' necessario salvare/annullare le modifiche al documento."});
  QTest::mouseClick(Parte<QPushButton>(n, "BAnnulla"), Qt::LeftButton);
  Finestra(n)->close();
  // The window is destroyed from the event queue, so the lookup below would still find it without
  // this.
  QApplication::processEvents();
  EXPECT_EQ(Finestra(n), nullptr);
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI").toInt(), 0);
}

// What a window shows, widget by widget (texts, choices, ticks, which are shown and enabled),
// and every cell of the rows grid.
QStringList Mostrato(QWidget* w) {
  // findChildren walks the widgets in a fixed order, so the lists of two windows built alike can
  // be compared entry by entry.
  QStringList v;
  for (auto* e : w->findChildren<QLineEdit*>())
    v << "edit " + e->objectName() + "=" + e->text() +
             (e->isReadOnly() ? QStringLiteral(" (sola lettura)") : QString());
  for (auto* c : w->findChildren<QComboBox*>())
    v << "combo " + c->objectName() + "=" + c->currentText();
  for (auto* l : w->findChildren<QLabel*>())
    v << "etichetta " + l->objectName() + "=" + l->text();
  // The last number packs two states: 2 for enabled plus 1 for checked. An enabled button that is
  // not checked gives 2, a disabled one that is checked gives 1.
  for (auto* b : w->findChildren<QAbstractButton*>())
    v << QStringLiteral("pulsante %1=%2 %3 %4")
             .arg(b->objectName(), b->text())
             .arg(b->isVisible())
             .arg(b->isEnabled() * 2 + b->isChecked());
  auto* m = w->findChild<QTableView*>("GrigliaDocumento")->model();
  // Hidden columns are included, so a value that differs out of sight is found as well.
  for (int r = 0; r < m->rowCount(); ++r)
    for (int c = 0; c < m->columnCount(); ++c)
      v << QStringLiteral("cella %1,%2=").arg(r).arg(c) + m->data(m->index(r, c)).toString();
  return v;
}

// Whatever the save computes or rounds must already be on the card that did the saving. The check
// is a comparison with a fresh card that reads the same document from the database.
TEST_F(FinestraScheda, DopoIlSalvataggioLaFinestraMostraCioCheMostraIlDocumentoRiaperto) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values (5, 'A5', 'Vite')");
  SchedaDocumento& s = Nuova("FAT");
  s.DBDoc().TMemTesta()->SetValue("REGPN", "N");
  MemTable& r = *s.DBDoc().TMemDett();
  ASSERT_TRUE(r.Append());
  r.SetValue("ARTICOLO", 5);
  r.SetValue("QTA", 3);
  // Three decimals on purpose: 3 pieces at 12.345 make 37.035, so a figure left unrounded on the
  // card would differ from the stored one.
  r.SetValue("PREZZO", 12.345);
  r.SetValue("CODIVAART", "022");
  r.SetValue("MOVMAG", "scarico");
  ASSERT_TRUE(r.Post()) << r.UltimoErrore().toStdString();
  Riga(s);
  const QString n = "NuovoDocumento_1";
  QTest::mouseClick(Parte<QPushButton>(n, "BSalva"), Qt::LeftButton);
  const qint64 id = s.Progressivo();
  ASSERT_GT(id, 0) << a.interazione().testi().join('|').toStdString();
  QApplication::processEvents();
  // Taken before the second window exists, so the snapshot shows the saved card just as the user
  // would see it.
  const QStringList salvata = Mostrato(Finestra(n));
  // The same document in a window of its own, unlocked as the saved card still is.
  servizi().VisualizzaDocumento(id);
  const QString v = "VisualizzaDocumento_" + QString::number(id);
  ASSERT_NE(Finestra(v), nullptr);
  // Without the unlock the editors would carry the read-only mark and the two lists would differ
  // for that alone.
  QTest::mouseClick(Parte<QPushButton>(v, "BloccaSblocca"), Qt::LeftButton);
  QApplication::processEvents();
  const QStringList riaperta = Mostrato(Finestra(v));
  // Fatal, because the loop uses one index for both lists.
  ASSERT_EQ(salvata.size(), riaperta.size());
  for (qsizetype i = 0; i < salvata.size(); ++i)
    EXPECT_EQ(salvata[i].toStdString(), riaperta[i].toStdString());
  // Two lists that both lacked the new number would still be equal, so its presence is checked
  // separately.
  EXPECT_TRUE(salvata.contains("etichetta PROGRESSIVO=" + QString::number(id)))
      << salvata.filter("PROGRESSIVO").join(' ').toStdString();
}

TEST_F(FinestraScheda, UnaRigaCancellataEGiallaSuRosso) {
  SchedaDocumento& s = Nuova("FAT");
  Riga(s);
  Riga(s);
  MemTable& r = *s.DBDoc().TMemDett();
  // Sample rows are numbered in tens, so 20 is the second row, index 1 in the grid.
  ASSERT_TRUE(r.Locate("NRIGA", 20));
  ASSERT_TRUE(r.Edit());
  r.SetValue("CANCELLATO", "S");
  ASSERT_TRUE(r.Post());
  QTableView* griglia = Parte<QTableView>("NuovoDocumento_1", "GrigliaDocumento");
  auto* m = griglia->model();
  ASSERT_EQ(m->rowCount(), 2);
  for (int riga = 0; riga < 2; ++riga) {
    const bool cancellata = riga == 1;
    // A cell without a colour gives an empty value, which converts to an invalid QColor and equals
    // QColor(). The row not cancelled must therefore keep the grid's own colours.
    EXPECT_EQ(m->data(m->index(riga, 0), Qt::BackgroundRole).value<QColor>(),
              cancellata ? QColor(Qt::red) : QColor());
    EXPECT_EQ(m->data(m->index(riga, 0), Qt::ForegroundRole).value<QColor>(),
              cancellata ? QColor(Qt::yellow) : QColor());
  }
}

// The ticks are made with real clicks on rows 1 and 3 of five, and the panel must count them
// without the rows being saved.
TEST_F(FinestraScheda, DueSpunteNellaColonnaDiSelezioneSiContanoSulPannello) {
  SchedaDocumento& s = Nuova("FAT");
  for (int i = 0; i < 5; ++i) Riga(s);
  const QString n = "NuovoDocumento_1";
  // The grid has to be on the visible page, or its cells have no usable rectangle to click.
  Parte<QTabWidget>(n, "Paginatore")->setCurrentIndex(PagDettaglio);
  QTableView* griglia = Parte<QTableView>(n, "GrigliaDocumento");
  auto* m = griglia->model();
  int colonna = -1;
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == "SELEZIONATO") colonna = c;
  ASSERT_GE(colonna, 0);
  // Just the column needs bringing into view; visualRect is then asked for each row right before
  // its click.
  griglia->scrollTo(m->index(0, colonna));
  for (int riga : {1, 3}) {
    const QRect r = griglia->visualRect(m->index(riga, colonna));
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, r.center());
  }
  QLabel* pannello = Parte<QLabel>(n, "LabelSelezionate");
  EXPECT_EQ(pannello->text(), "NR. RIGHE SELEZIONATE: 2 SU 5");
  EXPECT_TRUE(pannello->isVisible());
}

// The 1200 still to collect is 200 over the limit of 1000, and the new invoice brings the
// remaining 12.20 of the 212,20 in the message.
TEST_F(FinestraScheda, FuoriFidoIlMessaggioEIPannelliRossiEIlSecondoClicNonFaNulla) {
  a.Esegui("update SOGGETTI set IMPORTOFIDO=1000, STRINGAFIDO='|FAT|' where PROGRESSIVO=70");
  a.Esegui("insert into SCADENZE (PROGRESSIVO, RIFSOGG, IMPORTO, TOTPAGATO, TIPOSCAD, DATA) "
           "values (1, 70, 1200, 0, 'A', '2024-01-10')");
  SchedaDocumento& s = Nuova("FAT");
  s.DBDoc().TMemTesta()->SetValue("REGPN", "N");
  Riga(s);
  const QString n = "NuovoDocumento_1";
  a.interazione().messaggi.clear();
  // Checked before the save, so the panels seen afterwards are known to come from it.
  for (int i = 1; i <= 4; ++i)
    EXPECT_FALSE(Parte<QFrame>(n, "PFuoriFido" + QString::number(i))->isVisible());
  QTest::mouseClick(Parte<QPushButton>(n, "BSalva"), Qt::LeftButton);
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"Il cliente è fuori fido di euro: 212,20.\rSarà possibile salvare solo "
                        "innalzando il fido in anagrafica clienti."});
  for (int i = 1; i <= 4; ++i)
    EXPECT_TRUE(Parte<QFrame>(n, "PFuoriFido" + QString::number(i))->isVisible());
  // The message list was not emptied, so a size of 1 shows that the second click added nothing.
  // The document must still be unsaved.
  QTest::mouseClick(Parte<QPushButton>(n, "BSalva"), Qt::LeftButton);
  EXPECT_EQ(a.interazione().testi().size(), 1);
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
}

// The dot groups thousands and the comma marks the decimals. Read the other way round, "1.250,00"
// would become 1.25 or be refused.
TEST_F(FinestraScheda, MilleDuecentocinquantaDigitatiNelTrasportoSonoMilleDuecentocinquanta) {
  SchedaDocumento& s = Nuova("FAT");
  const QString n = "NuovoDocumento_1";
  Parte<QTabWidget>(n, "Paginatore")->setCurrentIndex(PagTotali);
  QLineEdit* trasporto = Parte<QLineEdit>(n, "cxDBTextEdit51");
  ASSERT_NE(trasporto, nullptr);
  trasporto->setFocus();
  trasporto->selectAll();
  QTest::keyClicks(trasporto, "1.250,00");
  QTest::keyClick(trasporto, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(s.DBDoc().TMemTesta()->Value("TRASPORTO").toDouble(), 1250);
  // The test types no VAT code: entering a transport amount must fill one in.
  EXPECT_FALSE(s.DBDoc().TMemTesta()->Value("CODIVATRASP").toString().trimmed().isEmpty());
}

// Choices are remembered for each pair of document types. The first call picks entry 2, the second
// finds it again without touching it, and the DDT call starts from entry 0 because nothing was
// stored for that type.
TEST_F(FinestraScheda, LaFusioneDiUnaFatturaRitrovaLeSceltePrecedenti) {
  QTemporaryDir cartella;
  // A folder of its own, so the first call finds no stored choices and the test leaves none for
  // others.
  a.dm().Cartella_Temporanea_Locale = cartella.path();
  // Opens the dialog, notes which entry it proposes, picks entry voce unless that is negative, and
  // confirms. The returned index is the proposal, not the new pick.
  const auto Apri = [&](const QString& tipo, int voce) {
    TWQuickDocumenti_RK d(a.dm());
    d.operazione() = "ACCO";
    d.doc_orig() = d.doc_dest() = tipo;
    d.causale_dest() = "";
    d.show();
    EXPECT_FALSE(d.findChild<QTabWidget*>("Pagine")->isTabVisible(0));
    auto* gruppo = d.findChild<QGroupBox*>("GBArticoli_1");
    const QList<QRadioButton*> voci = gruppo->findChildren<QRadioButton*>();
    // Read before the click below, which would replace the proposal; -1 would mean that no entry
    // was checked.
    int scelta = -1;
    for (int i = 0; i < voci.size(); ++i)
      if (voci[i]->isChecked()) scelta = i;
    if (voce >= 0) QTest::mouseClick(voci[voce], Qt::LeftButton);
    QTest::mouseClick(d.findChild<QPushButton*>("B3"), Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    return scelta;
  };
  EXPECT_EQ(Apri("FAT", 2), 0);
  EXPECT_EQ(Apri("FAT", -1), 2);
  EXPECT_EQ(Apri("DDT", -1), 0);
  // The section name joins the operation with the two types, which is what keeps the choices of
  // FAT and DDT apart.
  QFile f(cartella.filePath("Configurazioni/ConfigurazioniLocali.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("[ACCO_FAT_to_FAT]"));
}

// Started as the programs start Qt, the derived-documents dialog shows its date in the Italian
// form, whatever the machine's locale, and reads back a date typed in it.
TEST_F(FinestraScheda, IlDialogoDeiDerivatiMostraLaDataInItaliano) {
  // Must exist before the dialog is built and last as long as it, since the date editor takes its
  // format from the settings in force.
  const ItalianoQt italiano;
  QTemporaryDir cartella;
  a.dm().Cartella_Temporanea_Locale = cartella.path();
  TWQuickDocumenti_RK d(a.dm());
  d.operazione() = "CREA";
  d.doc_orig() = "DDT";
  d.doc_dest() = "FAT";
  d.show();
  auto* data = d.findChild<QDateEdit*>("DataDocs");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text().toStdString(), formatoData(QDate::currentDate()).toStdString());
  data->setFocus();
  // Each part is selected before typing, so the digits replace that part whatever today's date is.
  data->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(data, "05");
  data->setSelectedSection(QDateTimeEdit::MonthSection);
  QTest::keyClicks(data, "03");
  data->setSelectedSection(QDateTimeEdit::YearSection);
  QTest::keyClicks(data, "2027");
  EXPECT_EQ(data->text().toStdString(), "05/03/2027");
  QTest::mouseClick(d.findChild<QPushButton*>("B3"), Qt::LeftButton);
  // Day 5 and month 3 give 5 March; an editor working in month-day order would give 3 May.
  EXPECT_EQ(d.opzioni().DataDocs, QDate(2027, 3, 5));
}

// The double click blocks until the detail window closes, so the steps inside that window are
// queued first and leave their findings in the local variables.
TEST_F(FinestraScheda, UnDoppioClicApreIlDettaglioDellaRigaCheRifiutaUnPadreNonValido) {
  SchedaDocumento& s = Nuova("FAT");
  Riga(s);
  Riga(s);
  const QString n = "NuovoDocumento_1";
  Parte<QTabWidget>(n, "Paginatore")->setCurrentIndex(PagDettaglio);
  QTableView* griglia = Parte<QTableView>(n, "GrigliaDocumento");
  QString visto;
  bool rifiutato = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    visto = d->objectName();
    QLineEdit* padre = d->findChild<QLineEdit*>("EdRigaPadre");
    QPushButton* salva = d->findChild<QPushButton*>("BSalva2");
    // The old text is selected so that typing replaces it, and Return makes the editor take the
    // value before the save is clicked.
    const auto digita = [&](const char* testo) {
      padre->selectAll();
      QTest::keyClicks(padre, testo);
      QTest::keyClick(padre, Qt::Key_Return);
    };
    // A row is not its own parent: the editor is marked and the window stays.
    digita("10");
    QTest::mouseClick(salva, Qt::LeftButton);
    // Both signs are needed: the window is still open after the save and the parent editor is
    // marked in red.
    rifiutato = d->isVisible() && padre->styleSheet().contains("red");
    // Row 20 is the other row of the invoice, so it is accepted as a parent and the same button
    // now closes the window.
    digita("20");
    QTest::mouseClick(salva, Qt::LeftButton);
    // If the save was refused again, this ends the modal loop so that the test can fail instead of
    // hanging.
    if (d->isVisible()) d->reject();
  });
  const QRect r = griglia->visualRect(griglia->model()->index(0, Colonna(griglia, "DESCRIZIONE")));
  // A hidden or scrolled-away cell gives an empty rectangle, and clicks at its centre would miss
  // the row.
  ASSERT_FALSE(r.isEmpty());
  QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(griglia->viewport(), Qt::LeftButton, {}, r.center());
  // The detail window is named after the card and the number of the row, here 10, the first one.
  EXPECT_EQ(visto, n + "_10");
  EXPECT_TRUE(rifiutato);
  // The current row may have moved while the window was open, so it is found again before reading.
  ASSERT_TRUE(s.DBDoc().TMemDett()->Locate("NRIGA", 10));
  EXPECT_EQ(s.DBDoc().TMemDett()->Value("RIGAPADRE").toInt(), 20);
}

TEST_F(FinestraScheda, LePagineDiScadenzeEDocumentiSiRiempionoAllaPrimaVisita) {
  QVariant ricevuti;
  // A plain label stands in for the real frame. It records what the page passes and shows, by its
  // presence, when the frame was built.
  RegistroFrame::di(a.dm()).registraPagina("FrameScadenzeDoc", [&](QWidget& pagina, const QVariant& p) {
    ricevuti = p;
    auto* f = new QLabel("scadenze", &pagina);
    f->setObjectName("FrameScadenzeDoc");
    return f;
  });
  const qint64 id = Memorizzata();
  ASSERT_GT(id, 0);
  const QString n = "VisualizzaDocumento_" + QString::number(id);
  QTabWidget* pagine = Parte<QTabWidget>(n, "Paginatore");
  // The card is open but its due-dates page has not been visited, so the frame must not exist yet.
  EXPECT_EQ(Parte<QLabel>(n, "FrameScadenzeDoc"), nullptr);
  pagine->setCurrentIndex(PagScadenze);
  EXPECT_EQ(pagine->currentIndex(), PagScadenze);
  ASSERT_NE(Parte<QLabel>(n, "FrameScadenzeDoc"), nullptr);
  EXPECT_EQ(ricevuti.toList().size(), 2);
  pagine->setCurrentIndex(PagDocumenti);
  // The documents frame carries the document's number in its name.
  EXPECT_NE(Parte<QWidget>(n, "FRAMEDOC_" + QString::number(id)), nullptr);
}


// One expectation on the rows grid: for documents of this type, the column of campo has this title
// and is or is not shown.
struct CasoColonna {
  const char* tipo;
  const char* campo;
  const char* titolo;
  bool visibile;
};
// Runs the same column check on a freshly opened card for each case.
class ColonneGriglia : public FinestraScheda, public ::testing::WithParamInterface<CasoColonna> {};
TEST_P(ColonneGriglia, DidascaliaEVisibilitaPerTipo) {
  const CasoColonna& k = GetParam();
  // The evaded quantity shows for ODC because of this setting; the FAT case, which lacks it,
  // expects the same column hidden.
  a.Esegui("update TIPODOCEM set TIPOSUCOMMESSA='ORDINE' where CODICE='ODC'");
  Nuova(k.tipo);
  QTableView* griglia = Parte<QTableView>("NuovoDocumento_1", "GrigliaDocumento");
  const int c = Colonna(griglia, k.campo);
  // The column must exist even when it is expected to be hidden, so a missing field is not
  // mistaken for a hidden one.
  ASSERT_GE(c, 0);
  // The titles contain accented letters, so they are decoded as UTF-8.
  EXPECT_EQ(griglia->model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(k.titolo));
  EXPECT_EQ(!griglia->isColumnHidden(c), k.visibile);
}
// Pairs of cases give the same field to two types, so a column shown everywhere or nowhere fails
// one of them. The last argument names each test from type and field, as in ODCQTAEVASA; two cases
// with the same pair would clash.
INSTANTIATE_TEST_SUITE_P(
    Casi, ColonneGriglia,
    ::testing::Values(CasoColonna{"FAT", "QTA", "Q.tà", true},
                      CasoColonna{"FAT", "PREZZO", "Prezzo un. lordo", false},
                      CasoColonna{"FAT", "QTAEVASA", "Q.tà evasa", false},
                      CasoColonna{"ODC", "QTAEVASA", "Q.tà evasa", true},
                      CasoColonna{"FAT", "_LOTTOMIN", "Lotto min.", false},
                      CasoColonna{"OAF", "_LOTTOMIN", "Lotto min.", true},
                      CasoColonna{"FAT", "SELEZIONATO", "", true},
                      CasoColonna{"FAT", "RIFTESTA", "RIFTESTA", false}),
    [](const auto& i) { return std::string(i.param.tipo) + i.param.campo; });

TEST_F(FinestraScheda, LeColonneSeguonoLaTabellaEIFlagSonoIconeOSpunte) {
  SchedaDocumento& s = Nuova("FAT");
  Riga(s);
  QTableView* griglia = Parte<QTableView>("NuovoDocumento_1", "GrigliaDocumento");
  QHeaderView* h = griglia->horizontalHeader();
  // visualIndex gives the position on screen, which can differ from the model column. The order is
  // checked between neighbours, so adding columns in between does not break the test.
  EXPECT_LT(h->visualIndex(Colonna(griglia, "CALCOLALO")), h->visualIndex(Colonna(griglia, "NRIGA")));
  EXPECT_LT(h->visualIndex(Colonna(griglia, "NRIGA")), h->visualIndex(Colonna(griglia, "DESCRIZIONE")));
  auto* m = griglia->model();
  const auto cella = [&](const char* campo) { return m->index(0, Colonna(griglia, campo)); };
  // Counted rows show the calculator icon in place of "S"; the text columns keep their text.
  EXPECT_EQ(m->data(cella("CALCOLALO")).toString(), "");
  // The icon stands in for the text, so the cell must have one of the two and not both.
  EXPECT_FALSE(m->data(cella("CALCOLALO"), Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_EQ(m->data(cella("DESCRIZIONE")).toString(), "voce");
  EXPECT_TRUE(m->data(cella("FORZATA"), Qt::DecorationRole).isNull());
  EXPECT_EQ(m->data(cella("SELEZIONATO"), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  // The description is not typed in the grid while the quantity is; the flags are checked field by
  // field because they vary within a row.
  EXPECT_FALSE(m->flags(cella("DESCRIZIONE")) & Qt::ItemIsEditable);
  EXPECT_TRUE(m->flags(cella("QTA")) & Qt::ItemIsEditable);
  Parte<QTabWidget>("NuovoDocumento_1", "Paginatore")->setCurrentIndex(PagDettaglio);
  griglia->scrollTo(cella("SELEZIONATO"));
  QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {},
                    griglia->visualRect(cella("SELEZIONATO")).center());
  EXPECT_EQ(m->data(cella("SELEZIONATO"), Qt::CheckStateRole).toInt(), Qt::Checked);
}

// The popup's item of that caption, at any depth; null when none.
QAction* Voce(QMenu* menu, const QString& testo) {
  // Each entry is compared before its submenu is entered, so a submenu can be found by its own
  // caption. Hidden entries are found as well, which is why the callers check isVisible()
  // separately.
  for (QAction* a : menu->actions()) {
    if (a->text() == testo) return a;
    if (a->menu())
      if (QAction* t = Voce(a->menu(), testo)) return t;
  }
  return nullptr;
}

// The commands offered depend on the current row: one without an article hides the article's own
// entries, and one with an article shows them.
TEST_F(FinestraScheda, IlPopupMostraIComandiPropriSecondoLaRigaCorrente) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE) values "
           "(20, 'TEC', 'STR', 'OP1', 'Operaio')");
  SchedaDocumento& s = Nuova("FAT");
  Riga(s);
  auto* w = static_cast<TWDocumento_RK*>(Finestra("NuovoDocumento_1"));
  QMenu* menu = w->PopDettaglio();
  EXPECT_TRUE(Voce(menu, "Apri anagrafica articoli")->isVisible());
  EXPECT_TRUE(Voce(menu, "Utilità barcode")->isVisible());
  EXPECT_TRUE(Voce(menu, "Memorizza impostazioni griglia")->isVisible());
  EXPECT_FALSE(Voce(menu, "Visualizza scheda articolo/oggetto")->isVisible());
  EXPECT_FALSE(Voce(menu, "Caratteristiche distinta")->isVisible());
  // Only the submenu with a labour item shows.
  EXPECT_TRUE(Voce(menu, "Manodopera")->isVisible());
  EXPECT_FALSE(Voce(menu, "Standard")->isVisible());
  ASSERT_TRUE(Voce(menu, "Straordinario")->isVisible());
  QAction* operaio = Voce(menu, "OP1");
  ASSERT_NE(operaio, nullptr);
  QMenu* sotto = Voce(menu, "Straordinario")->menu();
  // Chosen from the keyboard as a user would: the menu is open, the entry active, and Return
  // triggers it.
  sotto->popup(QPoint(0, 0));
  sotto->setActiveAction(operaio);
  QTest::keyClick(sotto, Qt::Key_Return);
  MemTable& righe = *s.DBDoc().TMemDett();
  // The sample row plus the one added by the labour entry, which has become the current row and
  // carries article 20.
  ASSERT_EQ(righe.RecordCount(), 2);
  EXPECT_EQ(righe.Value("ARTICOLO").toInt(), 20);
  // The menu is asked for again because its entries are set for the row that is current at that
  // moment.
  menu = w->PopDettaglio();
  EXPECT_TRUE(Voce(menu, "Visualizza scheda articolo/oggetto")->isVisible());
}

// The layout is stored by document type: a second invoice opens with the column hidden, while a
// DDT opened from the same folder shows it.
TEST_F(FinestraScheda, MemorizzaERipristinaLImpostazioneDellaGrigliaPerTipo) {
  QTemporaryDir cartella;
  a.dm().Cartella_Griglie = cartella.path();
  // The real windows are registered because storing and resetting the layout go through them.
  a.dm().registra<IFinestreDM>(std::make_unique<FinestreDM_RK>(a.dm()));
  Nuova("FAT");
  auto* w = static_cast<TWDocumento_RK*>(Finestra("NuovoDocumento_1"));
  QTableView* griglia = Parte<QTableView>("NuovoDocumento_1", "GrigliaDocumento");
  const int qta = Colonna(griglia, "QTA");
  griglia->setColumnHidden(qta, true);
  // Fetches the menu each time, so the entry belongs to its present state, and triggers it with
  // Return.
  const auto esegui = [&](const char* testo) {
    QMenu* menu = w->PopDettaglio();
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(Voce(menu, testo));
    QTest::keyClick(menu, Qt::Key_Return);
  };
  esegui("Memorizza impostazioni griglia");
  // The type is part of the file name, which is how FAT and DDT are kept apart.
  const QString file = cartella.filePath("_IMPO_DETTAGLIODOC_FAT_PREDEFINITA.txt");
  ASSERT_TRUE(QFile::exists(file));
  // The next invoice opens with the stored layout; another type does not.
  Nuova("FAT", "NuovoDocumento_2");
  EXPECT_TRUE(Parte<QTableView>("NuovoDocumento_2", "GrigliaDocumento")->isColumnHidden(qta));
  Nuova("DDT", "NuovoDocumento_3");
  EXPECT_FALSE(Parte<QTableView>("NuovoDocumento_3", "GrigliaDocumento")->isColumnHidden(qta));
  esegui("Reset impostazioni griglia");
  EXPECT_FALSE(QFile::exists(file));
  // The reset removes the file but leaves the open grid as it is; the column stays hidden on this
  // card.
  EXPECT_TRUE(griglia->isColumnHidden(qta));
}

// The detail window is modal, so the steps in it are queued before it opens. They check the
// decimal key, the late building of the history and the values that reach the row.
TEST_F(FinestraScheda, NelDettaglioIlPuntoDiventaVirgolaELoStoricoSiApreAllaPrimaEspansione) {
  QVariant ricevuti;
  RegistroFrame::di(a.dm()).registraPagina("FrameMovMag", [&](QWidget& pagina, const QVariant& p) {
    ricevuti = p;
    return new QLabel("storico", &pagina);
  });
  SchedaDocumento& s = Nuova("FAT");
  Riga(s);
  auto* w = static_cast<TWDocumento_RK*>(Finestra("NuovoDocumento_1"));
  QString qta;
  bool chiusoAllInizio = false;
  QWidget* frame = nullptr;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    auto* storico = d->findChild<QGroupBox*>("PStorico");
    // The history box starts unchecked and its frame does not exist yet; both must hold, since a
    // collapsed box could still have built its content.
    chiusoAllInizio = !storico->isChecked() && d->findChild<QLabel*>() != nullptr &&
                      d->findChild<QWidget*>("FrameMovMag_DettDoc") == nullptr;
    QLineEdit* ed = d->findChild<QLineEdit*>("EdQta");
    ed->setFocus();
    ed->selectAll();
    // A dot is typed, as from a numeric keypad, and the editor must show a comma. The text is read
    // before Return, so the change is known to happen while typing.
    QTest::keyClicks(ed, "2.5");
    qta = ed->text();
    QTest::keyClick(ed, Qt::Key_Return);
    // Checking the box expands it, and that first expansion is what builds the frame.
    storico->setChecked(true);
    frame = d->findChild<QWidget*>("FrameMovMag_DettDoc");
    QTest::mouseClick(d->findChild<QPushButton*>("BSalva2"), Qt::LeftButton);
    if (d->isVisible()) d->reject();
  });
  // Blocks until the queued steps have closed the window, so the variables below are filled in
  // when it returns.
  w->ApriDettaglio(10);
  EXPECT_TRUE(chiusoAllInizio);
  EXPECT_EQ(qta, "2,5");
  // The frame went away with its window, so the pointer is compared with null and must not be
  // followed.
  EXPECT_NE(frame, nullptr);
  EXPECT_EQ(ricevuti.toList().size(), 6);
  ASSERT_TRUE(s.DBDoc().TMemDett()->Locate("NRIGA", 10));
  EXPECT_DOUBLE_EQ(s.DBDoc().TMemDett()->Value("QTA").toDouble(), 2.5);
  // 2.5 pieces at 10 each; the row total was worked out again from the quantity typed.
  EXPECT_DOUBLE_EQ(s.DBDoc().TMemDett()->Value("TOTPARZ").toDouble(), 25);
}

// 50 per cent of the 1000 taxable amount gives a base of 500, and 20 per cent of that gives the
// 100 withheld.
TEST_F(FinestraScheda, CalcolaRifaLaRitenutaDallImponibile) {
  SchedaDocumento& s = Nuova("FAT");
  Riga(s);
  MemTable& t = *s.DBDoc().TMemTesta();
  t.SetValue("TOTIMPONIBILE", 1000);
  const QString n = "NuovoDocumento_1";
  Parte<QTabWidget>(n, "Paginatore")->setCurrentIndex(PagTotali);
  for (const auto& [editor, testo] : {std::pair{"PERCENTRITENUTA", "20"}, std::pair{"IMPOPERCRIT", "50"}}) {
    QLineEdit* e = Parte<QLineEdit>(n, editor);
    ASSERT_NE(e, nullptr) << editor;
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, testo);
    QTest::keyClick(e, Qt::Key_Return);
  }
  // Set once more so that the button starts from 1000, whatever the edits above did to the totals.
  t.SetValue("TOTIMPONIBILE", 1000);
  QTest::mouseClick(Parte<QPushButton>(n, "AdvGlowButton1"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(t.Value("CALCRITENUTASUIMPORTO").toDouble(), 500);
  EXPECT_DOUBLE_EQ(t.Value("RITACC").toDouble(), 100);
  EXPECT_EQ(Parte<QLineEdit>(n, "cxDBTextEdit23")->text(), "100,00");
}

// Runs `fai` on the code-table window once it is the modal one (it reads its table before it
// shows).
void QuandoTabella(const std::function<void(TWTabelle_RK*)>& fai) {
  // It polls every 10 ms, because a single zero timer could fire while the window is still reading
  // its table and not yet shown.
  auto* attesa = new QTimer;
  attesa->setInterval(10);
  // fai is captured by copy, since this function returns before the timer first fires; a reference
  // would no longer be valid by then.
  QObject::connect(attesa, &QTimer::timeout, [attesa, fai] {
    auto* d = qobject_cast<TWTabelle_RK*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    // Stopped before fai runs, because fai acts on a modal window and a further tick could start
    // it a second time. The timer is deleted later, as this code is running from its own signal.
    attesa->stop();
    attesa->deleteLater();
    fai(d);
  });
  attesa->start();
}

// F9 on the delivery-terms combo opens the code table, and a double click there must bring the
// code to the header and to the combo, its list included.
TEST_F(FinestraScheda, F9SulComboApreLaTabellaEIlCodiceSceltoVaInTesta) {
  SchedaDocumento& s = Nuova("FAT");
  a.Esegui("insert into RESA (CODICE, DESCRESA) values ('R1', 'Franco destino')");
  const QString n = "NuovoDocumento_1";
  auto* combo = Parte<QComboBox>(n, "cxDBLookupComboBox3");
  ASSERT_NE(combo, nullptr);
  // The code added after the card opened is in the combo once the table was shown.
  EXPECT_EQ(combo->findData("R1"), -1);
  QString titolo;
  QuandoTabella([&](TWTabelle_RK* d) {
    titolo = d->objectName();
    QTableView* g = d->griglia();
    // The row is searched for by its code, since the table may hold others and their order is not
    // fixed here. -1 means not found.
    int riga = -1;
    for (int r = 0; r < g->model()->rowCount(); ++r)
      for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->model()->index(r, c).data().toString().trimmed() == "R1") riga = r;
    // Closes the window before giving up; otherwise the F9 below would never return.
    if (riga < 0) {
      ADD_FAILURE() << "R1 missing from the table";
      d->reject();
      return;
    }
    const QRect cella = g->visualRect(g->model()->index(riga, 1));
    // The single click makes the row current and the double click picks it.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cella.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cella.center());
  });
  combo->setFocus();
  // Returns after the table has closed, so the checks below see the finished choice.
  QTest::keyClick(combo, Qt::Key_F9);
  EXPECT_EQ(titolo, "Tabella_da_Documento_4");
  EXPECT_EQ(s.DBDoc().TMemTesta()->Value("RESA").toString().trimmed(), "R1");
  EXPECT_EQ(combo->currentData().toString(), "R1");
  // The combo shows the code, two spaces and the description.
  EXPECT_EQ(combo->currentText(), "R1  Franco destino");
}

// On a locked card the table still opens, but picking from it changes nothing and answers with a
// message.
TEST_F(FinestraScheda, F9SuUnaSchedaBloccataRispondeSchedaBloccata) {
  const qint64 id = Memorizzata();
  ASSERT_GT(id, 0);
  const QString n = "VisualizzaDocumento_" + QString::number(id);
  auto* combo = Parte<QComboBox>(n, "cxDBLookupComboBox3");
  ASSERT_NE(combo, nullptr);
  // Makes sure the table has a row to pick; an empty one would end the test before the lock is
  // reached.
  a.Esegui("insert into RESA (CODICE, DESCRESA) values ('R1', 'Franco destino')");
  QuandoTabella([&](TWTabelle_RK* d) {
    QTableView* g = d->griglia();
    if (g->model()->rowCount() == 0) {
      ADD_FAILURE() << "empty table";
      d->reject();
      return;
    }
    const QRect cella = g->visualRect(g->model()->index(0, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cella.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cella.center());
    // The double click should have closed the table; if it did not, the window is rejected so that
    // the test ends with a failure.
    if (d->isVisible()) {
      ADD_FAILURE() << "not picked";
      d->reject();
    }
  });
  a.interazione().messaggi.clear();
  // Kept to show that the stored value is the same after the refused pick.
  const QVariant prima = a.Sql("select RESA from DOCT where PROGRESSIVO=?", {id});
  // A disabled widget takes no key presses, so the combo is enabled to make sure F9 reaches it on
  // the locked card.
  combo->setEnabled(true);
  QTest::keyClick(combo, Qt::Key_F9);
  EXPECT_EQ(a.interazione().testi(), QStringList{"Scheda bloccata."});
  EXPECT_EQ(a.Sql("select RESA from DOCT where PROGRESSIVO=?", {id}), prima);
}

TEST_F(FinestraScheda, LaPaginaAllegatiMostraPerSchedaLeColonneDellaSezione) {
  // The page opens only on a stored document that is not being edited.
  Nuova("FAT");
  Parte<QTabWidget>("NuovoDocumento_1", "Paginatore")->setCurrentIndex(PagFPA);
  // The change of page was refused, so another page is still current.
  EXPECT_NE(Parte<QTabWidget>("NuovoDocumento_1", "Paginatore")->currentIndex(), PagFPA);
  // The helper below opens its invoice under this same name; with the old card still held it would
  // get that one back.
  Finestra("NuovoDocumento_1")->close();
  QApplication::processEvents();
  SchedaDocumento* c = SbloccataSuAllegati();
  ASSERT_NE(c, nullptr);
  SchedaDocumento& s = *c;
  const QString n = s.Nome();
  auto* schede = Parte<QTabBar>(n, "AdvOfficeTabSet1");
  QTableView* griglia = Parte<QTableView>(n, "GrigliaFPA");
  ASSERT_NE(schede, nullptr);
  EXPECT_EQ(schede->currentIndex(), 0);
  EXPECT_EQ(griglia->model()->headerData(4, Qt::Horizontal).toString(), "Id Documento");
  // The model columns not hidden at this moment; called again after a change of tab, since each
  // section shows its own.
  const auto visibili = [&] {
    QList<int> v;
    for (int c = 0; c < griglia->model()->columnCount(); ++c)
      if (!griglia->isColumnHidden(c)) v << c;
    return v;
  };
  EXPECT_EQ(visibili(), (QList<int>{3, 4, 5, 6, 7, 8, 9}));
  QTest::mouseClick(schede, Qt::LeftButton, {}, schede->tabRect(5).center());
  // Tab 5 replaces the whole set of columns: none of those seen with the first tab remains.
  EXPECT_EQ(visibili(), (QList<int>{11, 12, 13}));
  MemTable& fpa = *s.DBDoc().TMemFPA();
  EXPECT_EQ(fpa.Tag, 15);
  ASSERT_FALSE(Parte<QWidget>(n, "GViewFPANavigator")->isHidden());
  // Inserting starts a row in the in-memory table, the field is set there directly, and the save
  // button posts it. Nothing is written to the database by these steps.
  QTest::mouseClick(Parte<QToolButton>(n, "FPAInserisci"), Qt::LeftButton);
  fpa.SetValue("NR_DDT", "7");
  QTest::mouseClick(Parte<QToolButton>(n, "FPASalva"), Qt::LeftButton);
  ASSERT_EQ(fpa.RecordCount(), 1);
  // The test never sets the section: it comes from the tab that was current when the row was
  // inserted, here tab 5.
  EXPECT_EQ(fpa.Value("SEZIONE").toString(), "2.1.8");
  EXPECT_EQ(griglia->model()->rowCount(), 1);
  // The references of another section are not shown there.
  QTest::mouseClick(schede, Qt::LeftButton, {}, schede->tabRect(1).center());
  // The row is still in the table, but the grid filters by section and this tab has none.
  EXPECT_EQ(griglia->model()->rowCount(), 0);
  QTest::mouseClick(schede, Qt::LeftButton, {}, schede->tabRect(5).center());
  // A reference never stored goes at once.
  QTest::mouseClick(Parte<QToolButton>(n, "FPACancella"), Qt::LeftButton);
  EXPECT_EQ(griglia->model()->rowCount(), 0);
}

// The navigator follows the lock while the page stays open: hidden on the locked card, back after
// the button. isHidden() reads the widget's own state, so it does not depend on the window being
// on screen.
TEST_F(FinestraScheda, SuUnaSchedaBloccataIlNavigatoreDegliAllegatiENascosto) {
  const qint64 id = Memorizzata();
  ASSERT_GT(id, 0);
  const QString n = "VisualizzaDocumento_" + QString::number(id);
  Parte<QTabWidget>(n, "Paginatore")->setCurrentIndex(PagFPA);
  EXPECT_TRUE(Parte<QWidget>(n, "GViewFPANavigator")->isHidden());
  QTest::mouseClick(Parte<QPushButton>(n, "BloccaSblocca"), Qt::LeftButton);
  EXPECT_FALSE(Parte<QWidget>(n, "GViewFPANavigator")->isHidden());
}

// Each reference is entered under its own tab. The grid shows one section at a time, but the
// card's save has to store both.
TEST_F(FinestraScheda, IRiferimentiDiDueSezioniSiSalvanoEntrambi) {
  SchedaDocumento* c = SbloccataSuAllegati();
  ASSERT_NE(c, nullptr);
  SchedaDocumento& s = *c;
  const qint64 id = s.Progressivo();
  const QString n = s.Nome();
  auto* schede = Parte<QTabBar>(n, "AdvOfficeTabSet1");
  MemTable& fpa = *s.DBDoc().TMemFPA();
  for (const auto& [tab, campo, valore] :
       {std::tuple{0, "IDDOCUMENTO", "ORD-1"}, std::tuple{5, "NR_DDT", "7"}}) {
    // The tab is changed before inserting, because it decides the section written in the new row.
    QTest::mouseClick(schede, Qt::LeftButton, {}, schede->tabRect(tab).center());
    QTest::mouseClick(Parte<QToolButton>(n, "FPAInserisci"), Qt::LeftButton);
    fpa.SetValue(QLatin1String(campo), QLatin1String(valore));
    QTest::mouseClick(Parte<QToolButton>(n, "FPASalva"), Qt::LeftButton);
  }
  // The table holds two rows, but the grid is on the last tab used and shows just that one.
  EXPECT_EQ(Parte<QTableView>(n, "GrigliaFPA")->model()->rowCount(), 1);
  // Posting the references has made the document one to save; after BSalva the same check must
  // give the opposite.
  EXPECT_TRUE(s.SalvaVisibile());
  QTest::mouseClick(Parte<QPushButton>(n, "BSalva"), Qt::LeftButton);
  EXPECT_FALSE(s.SalvaVisibile()) << a.interazione().testi().join('|').toStdString();
  EXPECT_EQ(a.Sql("select count(*) from DOCPA where RIFTESTA=?", {id}).toInt(), 2);
  // Looked up by its order number, the row entered under tab 0 must have kept the section of that
  // tab, not of the one current at the save.
  EXPECT_EQ(a.Sql("select SEZIONE from DOCPA where IDDOCUMENTO='ORD-1'").toString().trimmed(),
            "2.1.2");
}

}  // namespace
