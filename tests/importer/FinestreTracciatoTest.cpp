// The two layout windows offscreen on a started price-list database, driven through their
// widgets: the workbook's grid and tabs, a column dragged onto an edit, typing with its warning,
// the colours and the import button; the text preview's markers moved and let go, the field
// labels, "Azzera", saving and loading a layout file; and a layout found again after an import.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include "importer/CaricatoreListino.h"
#include "importer/UIdentificaListini.h"
#include "importer/ui/TWXLS.h"
#include "importer/ui/TWtxt.h"
#include "platform/Excel.h"
#include "platform/Interazione.h"
#include "tests/importer/LettoriGrossisti.h"
#include "tests/support/XlsxAMano.h"

namespace {

using orv::TracciatoImportazione;

class FinestreTracciato : public orv::test::LettoriGrossisti {
 protected:
  QString foglio(const QString& nome, int righe) {
    orv::CartellaExcel c;
    c.nuova("Listino");
    const QStringList intestazioni = {"SIGLA", "CODICE", "DESCRIZIONE", "PRZPUBBLICO", "MISURA"};
    for (int k = 0; k < intestazioni.size(); ++k) c.foglio(1).impostaCella(1, k + 1, intestazioni[k]);
    for (int r = 2; r <= righe; ++r) {
      c.foglio(1).impostaCella(r, 1, "ABC");
      c.foglio(1).impostaCella(r, 2, QString("C%1").arg(r));
      c.foglio(1).impostaCella(r, 3, "Presa");
      c.foglio(1).impostaCella(r, 4, double(r));
      c.foglio(1).impostaCella(r, 5, "pz");
    }
    c.inserisciFoglio(2).rinomina("Note");
    const QString p = QDir(lavoro.filePath("in")).filePath(nome);
    EXPECT_TRUE(c.salva(p));
    return p;
  }

  // Typed into an edit and left with Enter, as a user does.
  void digita(QLineEdit* e, const QString& testo) {
    ASSERT_TRUE(e);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, testo);
    QTest::keyClick(e, Qt::Key_Return);
  }

  static QColor sfondo(const QLineEdit* e) { return e->palette().color(QPalette::Active, QPalette::Base); }

  orv::InterazioneRegistrata detto;
  orv::InterazioneTemporanea conDetto{detto};
};

const QColor kRosso(255, 0, 0), kGiallo(255, 255, 0), kBianco(255, 255, 255);

TEST_F(FinestreTracciato, XlsApreConLeIntestazioniEIPrimiCinquantaRighe) {
  orv::TWXLS w(dm, foglio("Offerta.xlsx", 60));
  w.show();
  EXPECT_EQ(w.windowTitle(), "Importazione foglio Excel");
  EXPECT_EQ(w.Origine(), "intestazioni");
  EXPECT_EQ(w.Edit("SIGLA")->text(), "1");
  EXPECT_EQ(w.Edit("PRZPUBBLICO")->text(), "4");
  EXPECT_EQ(w.EdGruppo->text(), "LISTINI_XLS");
  EXPECT_EQ(w.Griglia00->rowCount(), 50);
  EXPECT_EQ(w.Griglia00->horizontalHeaderItem(4)->text(), "E");
  EXPECT_EQ(w.Griglia00->item(1, 1)->text(), "C2");
  ASSERT_EQ(w.Tabs00->count(), 2);
  EXPECT_EQ(w.Tabs00->tabText(1), "Note");
  EXPECT_TRUE(w.BImporta->isEnabled());
  EXPECT_EQ(sfondo(w.Edit("UM")), kGiallo);
  EXPECT_EQ(sfondo(w.Edit("NETTOBASE")), kGiallo);
  EXPECT_EQ(sfondo(w.Edit("SIGLA")), kBianco);
}

TEST_F(FinestreTracciato, XlsDigitareAvvisaEVirgoletta) {
  orv::TWXLS w(dm, foglio("Offerta.xlsx", 3));
  w.show();
  struct Caso {
    const char* campo;
    const char* testo;
    const char* valore;
    bool avviso;
  };
  for (const Caso& c : {Caso{"CODICE", "5", "5", false}, Caso{"CODICE", "ABC", "\"ABC\"", true},
                        Caso{"NPEZZI_V", "5", "\"5\"", true}, Caso{"UM_V", "\"PZ\"", "\"PZ\"", false}}) {
    detto.messaggi.clear();
    digita(w.Edit(c.campo), c.testo);
    EXPECT_EQ(w.Edit(c.campo)->text().toStdString(), c.valore) << c.campo << " " << c.testo;
    EXPECT_EQ(w.Tracciato().Valore(c.campo).toStdString(), c.valore);
    ASSERT_EQ(detto.messaggi.size(), c.avviso ? 1 : 0) << c.campo << " " << c.testo;
    if (c.avviso) {
      EXPECT_EQ(detto.messaggi[0].testo, TracciatoImportazione::Avviso());
    }
  }
}

TEST_F(FinestreTracciato, XlsSenzaCodiceRossoEPulsanteSpento) {
  orv::TWXLS w(dm, foglio("Offerta.xlsx", 3));
  w.show();
  digita(w.Edit("CODICE"), "");
  EXPECT_EQ(sfondo(w.Edit("CODICE")), kRosso);
  EXPECT_EQ(sfondo(w.Edit("CODICE_V")), kRosso);
  EXPECT_FALSE(w.BImporta->isEnabled());
  digita(w.Edit("CODICE_V"), "\"X\"");
  EXPECT_EQ(sfondo(w.Edit("CODICE")), kBianco);
  EXPECT_TRUE(w.BImporta->isEnabled());
  // No price setting at all: the three red.
  for (const char* p : {"PRZPUBBLICO", "NETTOBASE", "NETTISSIMO"}) digita(w.Edit(p), "");
  EXPECT_EQ(sfondo(w.Edit("NETTISSIMO")), kRosso);
  EXPECT_FALSE(w.BImporta->isEnabled());
}

TEST_F(FinestreTracciato, XlsColonnaTrascinataSullEdit) {
  orv::TWXLS w(dm, foglio("Offerta.xlsx", 3));
  w.show();
  const int x = w.Griglia00->columnViewportPosition(4) + 5;
  QTest::mousePress(w.Griglia00->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  EXPECT_EQ(w.DragFrom, 5);
  QMimeData dati;
  dati.setData(orv::TWXLS::TipoColonna, QByteArray::number(w.DragFrom));
  QLineEdit* um = w.Edit("UM");
  QDragEnterEvent entra(QPoint(5, 5), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(um, &entra);
  EXPECT_TRUE(entra.isAccepted());
  QDropEvent caduta(QPointF(5, 5), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(um, &caduta);
  EXPECT_EQ(um->text(), "5");
  EXPECT_EQ(w.Tracciato().Valore("UM"), "5");
  EXPECT_EQ(sfondo(um), kBianco);
  EXPECT_EQ(w.DragFrom, -1);
}

TEST_F(FinestreTracciato, XlsTracciatoRitrovatoDopoLImportazione) {
  const QString f = foglio("Offerta.xlsx", 4);
  TracciatoImportazione usato;
  {
    orv::TWXLS w(dm, f);
    w.show();
    digita(w.EdGruppo, "OFFERTE");
    digita(w.Edit("UM"), "5");
    QTest::mouseClick(w.BImporta, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    usato = w.Tracciato();
  }
  orv::ContestoLettore c = contesto(f, "OFFERTE");
  c.tracciato = std::make_shared<TracciatoImportazione>(usato);
  const auto lettore = orv::CreaLettore(orv::formato::ExcelGenerico, c);
  orv::CaricatoreListino caricatore(dm);
  caricatore.gruppo = "OFFERTE";
  caricatore.inviaAvanzamento = {};
  caricatore.eventi = {};
  const orv::EsitoCaricamento e = caricatore.Carica(*lettore);
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(valore("OFFERTE", "ABCC2", "UM").toString(), "PZ");
  orv::TWXLS di_nuovo(dm, f);
  EXPECT_EQ(di_nuovo.Origine(), "salvato");
  EXPECT_EQ(di_nuovo.Edit("UM")->text(), "5");
  EXPECT_EQ(di_nuovo.EdGruppo->text(), "OFFERTE");
}

// --- text -----------------------------------------------------------------------------------

class FinestraTesto : public FinestreTracciato {
 protected:
  QString testo() {
    QByteArray r(141, ' ');
    r.replace(0, 19, "ABC0123456789ABCDEF");
    return file({r, r}, "LISTINO.TXT");
  }
  // A marker pressed, moved and let go with the mouse, its left side ending at `x`.
  static void sposta(orv::TWtxt& w, int quale, int x) {
    orv::AnteprimaTesto* a = w.Anteprima_TXTFile;
    const QPoint da(a->Margine(quale) + 2, 10), a_(x + orv::AnteprimaTesto::LarghezzaMargine / 2, 10);
    QTest::mousePress(a, Qt::LeftButton, {}, da);
    QTest::mouseMove(a, a_);
    QTest::mouseRelease(a, Qt::LeftButton, {}, a_);
  }
};

TEST_F(FinestraTesto, ApreColPredefinitoESiglaScelta) {
  orv::TWtxt w(dm, testo());
  w.show();
  EXPECT_EQ(w.windowTitle(), "Importazione files di testo");
  EXPECT_EQ(w.Origine(), "predefinito");
  EXPECT_EQ(w.campo_selezionato, 0);
  EXPECT_TRUE(w.Etichetta("SIGLA")->font().bold());
  EXPECT_TRUE(w.Etichetta("SIGLA")->font().underline());
  EXPECT_TRUE(w.Edit("SIGLA")->isEnabled());
  EXPECT_FALSE(w.Edit("CODICE")->isEnabled());
  EXPECT_TRUE(w.Formato("BASE_F")->isEnabled());
  EXPECT_FALSE(w.Formato("PRZPUBBLICO_F")->isEnabled());
  EXPECT_EQ(w.Formato("DATA_F")->currentText(), "AAAAMMGG");
  const int d = w.Anteprima_TXTFile->dimcarattere();
  EXPECT_GT(d, 0);
  EXPECT_EQ(w.Anteprima_TXTFile->Margine(0), 0);
  EXPECT_EQ(w.Anteprima_TXTFile->Margine(1), 3 * d);
  // The text window's button stays on whatever the colours.
  digita(w.Edit("SIGLA"), "");
  EXPECT_EQ(sfondo(w.Edit("SIGLA")), kRosso);
  EXPECT_TRUE(w.BImporta->isEnabled());
}

TEST_F(FinestraTesto, MarginiSpostatiEAgganciati) {
  orv::TWtxt w(dm, testo());
  w.show();
  const int d = w.Anteprima_TXTFile->dimcarattere();
  QTest::mouseClick(w.Etichetta("CODICE"), Qt::LeftButton);
  EXPECT_EQ(w.campo_selezionato, 1);
  EXPECT_EQ(w.Anteprima_TXTFile->Margine(0), 3 * d);
  EXPECT_EQ(w.Anteprima_TXTFile->Margine(1), 19 * d);
  // Three characters to the right: 4-19.
  sposta(w, 1, 22 * d);
  EXPECT_EQ(w.Edit("CODICE")->text(), "4-19");
  // Less than half a character past a boundary goes back to it; more goes on to the next.
  sposta(w, 1, 24 * d + (d - 1) / 2);
  EXPECT_EQ(w.Anteprima_TXTFile->Margine(1), 24 * d);
  EXPECT_EQ(w.Edit("CODICE")->text(), "4-21");
  sposta(w, 1, 24 * d + d / 2 + 1);
  EXPECT_EQ(w.Anteprima_TXTFile->Margine(1), 25 * d);
  // Both markers on one boundary: a length of 0.
  sposta(w, 1, 3 * d);
  EXPECT_EQ(w.Edit("CODICE")->text(), "4-0");
  // Back on SIGLA, the markers follow its setting.
  QTest::mouseClick(w.Etichetta("SIGLA"), Qt::LeftButton);
  EXPECT_EQ(w.Anteprima_TXTFile->Margine(1), 3 * d);
  EXPECT_EQ(w.Tracciato().Valore("CODICE"), "4-0");
  EXPECT_EQ(orv::TWtxt::Aggancia(-7, d), 0);
}

TEST_F(FinestraTesto, DigitareUnaPosizioneOUnaCostante) {
  orv::TWtxt w(dm, testo());
  w.show();
  QTest::mouseClick(w.Etichetta("CODICE"), Qt::LeftButton);
  digita(w.Edit("CODICE"), "10-5");
  EXPECT_EQ(w.Tracciato().Valore("CODICE"), "10-5");
  EXPECT_TRUE(detto.messaggi.isEmpty());
  digita(w.Edit("CODICE"), "10");
  EXPECT_EQ(w.Tracciato().Valore("CODICE"), "\"10\"");
  ASSERT_EQ(detto.messaggi.size(), 1);
  digita(w.Edit("CODICE"), "0-0");
  EXPECT_EQ(w.Edit("CODICE")->text(), "");
  // A format picked in its box.
  QTest::mouseClick(w.Etichetta("PRZPUBBLICO"), Qt::LeftButton);
  QComboBox* f = w.Formato("PRZPUBBLICO_F");
  ASSERT_TRUE(f->isEnabled());
  f->setFocus();
  f->setCurrentIndex(f->findText(".,"));
  emit f->activated(f->currentIndex());
  EXPECT_EQ(w.Tracciato().Valore("PRZPUBBLICO_F"), ".,");
}

TEST_F(FinestraTesto, AzzeraSalvaECarica) {
  orv::TWtxt w(dm, testo());
  w.show();
  digita(w.EdGruppo, "MIOTXT");
  const QString salvato = QDir(lavoro.path()).filePath("mio.conf");
  ASSERT_TRUE(w.EsportaSuFile(salvato));
  // "Azzera configurazione" from the layout menu.
  const QList<QAction*> voci = w.MenuConfigurazione->actions();
  ASSERT_EQ(voci.size(), 4);
  EXPECT_EQ(voci[0]->text(), "Azzera configurazione");
  EXPECT_TRUE(voci[1]->isSeparator());
  EXPECT_EQ(voci[2]->text(), "Salva/Esporta configurazione");
  EXPECT_EQ(voci[3]->text(), "Carica configurazione");
  voci[0]->trigger();
  EXPECT_EQ(w.Edit("SIGLA")->text(), "");
  EXPECT_EQ(w.Edit("UM_V")->text(), "\"PZ\"");
  EXPECT_EQ(w.EdGruppo->text(), "MIOTXT");
  // Loaded back.
  ASSERT_TRUE(w.ImportaDaFile(salvato));
  EXPECT_EQ(w.Edit("SIGLA")->text(), "1-3");
  EXPECT_EQ(w.Edit("CODICE")->text(), "4-16");
  // A file that is no layout: its error, the layout as it was.
  const QString rotto = file({"\"SIGLA"}, "rotto.conf");
  EXPECT_FALSE(w.ImportaDaFile(rotto));
  ASSERT_FALSE(detto.messaggi.isEmpty());
  EXPECT_TRUE(detto.messaggi.last().testo.startsWith("Configurazione non valida")) << detto.messaggi.last().testo.toStdString();
  EXPECT_EQ(w.Edit("SIGLA")->text(), "1-3");
  // A name that does not exist: asked, No gives up.
  detto.messaggi.clear();
  detto.risposte = {orv::PrimoPulsante + 1};
  EXPECT_FALSE(w.ImportaDaFile(QDir(lavoro.path()).filePath("manca.conf")));
  ASSERT_EQ(detto.messaggi.size(), 1);
  EXPECT_EQ(detto.messaggi[0].testo,
            "Il file selezionato non esiste oppure non è un file valido.\rMantenere comunque il nome di file selezionato?");
}

// --- scale ----------------------------------------------------------------------------------

// Both windows are designed at 96 pixels per inch and drawn at their screen's: the sheet grid's
// fixed row and column and its cells, the text preview's font (so its measured character
// width), markers and ruler, and the design size of each window.
class ScalaFinestre : public FinestraTesto, public ::testing::WithParamInterface<int> {};

TEST_P(ScalaFinestre, DisegnateAiPixelPerPollice) {
  const int ppi = GetParam();
  auto scala = [ppi](int px) { return qRound(px * ppi / 96.0); };

  orv::TWXLS x(dm, foglio("Offerta.xlsx", 4));
  x.ImpostaPixelPerPollice(ppi);
  x.show();
  EXPECT_EQ(x.Griglia00->horizontalHeader()->height(), scala(20));
  EXPECT_EQ(x.Griglia00->verticalHeader()->width(), scala(50));
  EXPECT_EQ(x.Griglia00->columnWidth(2), scala(64));
  EXPECT_EQ(x.Griglia00->rowHeight(1), scala(20));
  EXPECT_GE(x.width(), scala(801));
  EXPECT_GE(x.height(), scala(539));
  // A sheet with its own measures: column B 145 pixels and row 1 40 at 96 per inch.
  const QString misurato = QDir(lavoro.filePath("in")).filePath("Misure.xlsx");
  ASSERT_TRUE(orv::test::scriviXlsx(misurato, {{"Listino", "<row r=\"1\" ht=\"30\"><c r=\"B1\"><v>1</v></c></row>"}}, {}, {},
                                    "<xf numFmtId=\"0\"/>", false,
                                    {"<cols><col min=\"2\" max=\"2\" width=\"20.7109375\"/></cols>"}));
  orv::TWXLS m(dm, misurato);
  m.ImpostaPixelPerPollice(ppi);
  EXPECT_EQ(m.Griglia00->columnWidth(1), scala(145));
  EXPECT_EQ(m.Griglia00->columnWidth(0), scala(64));
  EXPECT_EQ(m.Griglia00->rowHeight(0), scala(40));

  orv::TWtxt t(dm, testo());
  const int d96 = t.Anteprima_TXTFile->dimcarattere();
  t.ImpostaPixelPerPollice(ppi);
  t.show();
  QTest::mouseClick(t.Etichetta("CODICE"), Qt::LeftButton);
  orv::AnteprimaTesto* a = t.Anteprima_TXTFile;
  const int d = a->dimcarattere();
  // The font's points at this scale: a character about as much wider, measured.
  EXPECT_NEAR(d, d96 * ppi / qreal(a->logicalDpiY()), 1.5);
  EXPECT_EQ(a->Margine(0), 3 * d);
  EXPECT_EQ(a->Margine(1), 19 * d);
  EXPECT_EQ(a->LarghezzaMargineScalata(), scala(5));
  // What is drawn: the dark red marker as wide as the scale makes it, down to the ruler's foot,
  // and the guide line below it over the text.
  const QImage img = a->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb rosso = QColor(139, 0, 0).rgb();
  int larghi = 0;
  for (int px = 0; px < img.width(); ++px) larghi += img.pixel(px, 1) == rosso;
  EXPECT_EQ(larghi, scala(5));
  EXPECT_EQ(img.pixel(a->Margine(0), scala(40) - 1), rosso);
  EXPECT_NE(img.pixel(a->Margine(0), scala(40) + 1), rosso);
  EXPECT_EQ(img.pixel(a->Margine(0) + scala(5) / 2, scala(60) + 3), rosso);
  // Moving a marker still gives character positions at this scale.
  sposta(t, 1, 22 * d);
  EXPECT_EQ(t.Edit("CODICE")->text(), "4-19");
}

INSTANTIATE_TEST_SUITE_P(PixelPerPollice, ScalaFinestre, ::testing::Values(96, 144, 192));

}  // namespace
