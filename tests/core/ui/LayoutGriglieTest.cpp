/*
 * Covers the storing of grid layouts and window positions as small text files, from the service
 * class up to the button strip that users see. LayoutGriglie does the file work, TDM_RK reaches it
 * through a registered IFinestreDM with numeric modes, and TFrameImpostazioniGriglia shows one
 * button per stored layout. Tests save from one grid and restore into a fresh one, so that
 * matching values can only come from the file. Because saving or choosing may open a modal dialog,
 * its answer is scheduled with quandoDialogo or quandoMessaggio before the call. Each test keeps
 * its files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <functional>
#include <memory>
#include <ostream>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/FinestreDM_RK.h"
#include "core/ui/LayoutGriglie.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWDialogs_RK.h"
#include "core/ui/MostraMessaggio.h"
#include "platform/IniFile.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/griglia/ModelloRaggruppato.h"
#include "tests/platform/griglia/ModelloProva.h"

namespace {

using orv::GrigliaOrv;
using orv::LayoutGriglie;
using orv::Riepilogo;
using orv::TDM_RK;

// Model column numbers. They identify a column wherever it is displayed, so they stay valid after
// columns are moved.
constexpr int CLIENTE = 0, ANNO = 1, IMPORTO = 2, QTA = 3;

// Runs `azione` on the first choice dialog that shows up (polled: it is created inside the call).
void quandoDialogo(const std::function<void(orv::TWDialogs_RK&)>& azione) {
  // Owned by the application until it deletes itself, since the helper returns long before the
  // dialog appears. Callers pass lambdas that refer to their local variables, so the dialog must
  // show up before those go out of scope.
  auto* t = new QTimer(qApp);
  t->setInterval(10);
  QObject::connect(t, &QTimer::timeout, [t, azione] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<orv::TWDialogs_RK*>(w);
      // Skips dialogs that exist but are not shown yet, because their widgets may not be ready for
      // input.
      if (!d || !d->isVisible()) continue;
      // Stopped before running the action, which closes the dialog and may process events; a
      // second tick would otherwise run the action again.
      t->stop();
      t->deleteLater();
      azione(*d);
      return;
    }
  });
  t->start();
}

// Same polling as for the choice dialogs, but it answers a message window with its first button
// and copies the text out. The target string must still exist when the message appears.
void quandoMessaggio(QString* testo) {
  auto* t = new QTimer(qApp);
  t->setInterval(10);
  QObject::connect(t, &QTimer::timeout, [t, testo] {
    if (orv::TWMessaggio* m = orv::MessaggioAperto()) {
      t->stop();
      t->deleteLater();
      *testo = m->testo();
      m->premi(0);
    }
  });
  t->start();
}

// A failed assertion here leaves only this helper and marks the test as failed; the caller carries
// on. The file is flushed and closed when f goes out of scope.
void scrivi(const QString& percorso, const QByteArray& dati) {
  QFile f(percorso);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(dati);
}

// A grid with a layout no fresh grid has: order, widths, grouping, summaries, a hidden column.
void personalizza(GrigliaOrv& g) {
  // Moving QTA to the front turns the order into QTA, CLIENTE, ANNO, IMPORTO, which is what the
  // matching check expects.
  g.setPosizioneColonna(QTA, 0);
  g.setLarghezzaColonna(CLIENTE, 155);
  g.setLarghezzaColonna(IMPORTO, 88);
  g.setColonnaVisibile(ANNO, false);
  g.setRaggruppamento({CLIENTE});
  g.setRiepilogo(IMPORTO, Riepilogo::Somma);
  g.setRiepilogo(QTA, Riepilogo::Massimo);
  // The tag is the mark from which the button strip later rebuilds the column totals.
  g.setTagColonna(IMPORTO, 1);
}

void verificaPersonalizzata(const GrigliaOrv& g) {
  // The hidden ANNO column keeps its place in the order, so it is still listed.
  EXPECT_EQ(g.ordineColonne(), (QList<int>{QTA, CLIENTE, ANNO, IMPORTO}));
  EXPECT_EQ(g.larghezzaColonna(CLIENTE), 155);
  EXPECT_EQ(g.larghezzaColonna(IMPORTO), 88);
  EXPECT_FALSE(g.colonnaVisibile(ANNO));
  EXPECT_EQ(g.raggruppamento(), QList<int>{CLIENTE});
  EXPECT_EQ(g.riepilogo(IMPORTO), Riepilogo::Somma);
  EXPECT_EQ(g.riepilogo(QTA), Riepilogo::Massimo);
  // Checks the computed total of the IMPORTO column, not just that a sum was requested; the text
  // uses a decimal comma.
  EXPECT_EQ(g.testoPiede(IMPORTO), "220,00");
  EXPECT_EQ(g.tagColonna(IMPORTO), 1);
}

// ---- names --------------------------------------------------------------------------------

struct CasoNome {
  const char* digitato;
  const char* atteso;
};
void PrintTo(const CasoNome& c, std::ostream* os) { *os << '"' << c.digitato << '"'; }

class NomiImpostazione : public ::testing::TestWithParam<CasoNome> {};

// Unaccented letters are raised to capitals, digits and underscores stay, and everything else is
// dropped. "Città/../x-1.txt" loses the accented letter, slashes, dots and hyphen and becomes
// CITTX1TXT, so a typed name cannot lead to another folder. Blanks alone give an empty name.
TEST_P(NomiImpostazione, MaiuscoleCifreESottolineato) {
  EXPECT_EQ(orv::NomeImpostazioneValido(QString::fromUtf8(GetParam().digitato)).toStdString(),
            GetParam().atteso);
}

// The underscore survives while the blank does not, so "my_view" and "my view" end up as different
// names.
INSTANTIATE_TEST_SUITE_P(LayoutGriglie, NomiImpostazione,
                         ::testing::Values(CasoNome{"vista ordini 2", "VISTAORDINI2"},
                                           CasoNome{"my_view", "MY_VIEW"},
                                           CasoNome{"Città/../x-1.txt", "CITTX1TXT"},
                                           CasoNome{"  ", ""}));

// ---- the layout list ----------------------------------------------------------------------

TEST(LayoutGriglie, ElencoSoloDellaGriglia) {
  QTemporaryDir dir;
  LayoutGriglie lg(dir.path());
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  // Receives the resulting name from the save calls; its value does not matter in this test.
  QString nome;
  // Layouts of DOC, and of DOC_RIGHE and DOCX whose names begin like it.
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "DOC", nome, "", LayoutGriglie::SalvaPredefinita));
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "DOC", nome, "MY_VIEW", LayoutGriglie::SalvaNominata));
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "DOC_RIGHE", nome, "", LayoutGriglie::SalvaPredefinita));
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "DOC_RIGHE", nome, "X", LayoutGriglie::SalvaNominata));
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "DOCX", nome, "", LayoutGriglie::SalvaPredefinita));
  scrivi(dir.filePath("_IMPO_DOC_VECCHIO.txt"), "[Vecchio]\nA=1\n");  // no view line: kept
  scrivi(dir.filePath("_IMPO_DOC_.txt"), "");                        // no name
  scrivi(dir.filePath("_IMPO_DOC_COPIA.bak"), "");
  // The name prefix alone cannot decide, since _IMPO_DOC_RIGHE_X.txt also begins with _IMPO_DOC_.
  // The section recorded inside the file settles it, and a file without one is kept. The list
  // comes back in alphabetical order.
  EXPECT_EQ(lg.ElencoImpostazioni("DOC"),
            (QStringList{"_IMPO_DOC_MY_VIEW.txt", "_IMPO_DOC_PREDEFINITA.txt", "_IMPO_DOC_VECCHIO.txt"}));
  EXPECT_EQ(lg.ElencoImpostazioni("DOC_RIGHE"),
            (QStringList{"_IMPO_DOC_RIGHE_PREDEFINITA.txt", "_IMPO_DOC_RIGHE_X.txt"}));
  EXPECT_EQ(lg.ElencoImpostazioni("NESSUNA"), QStringList{});
  // Removes the grid prefix and the extension, while the underscore inside the name itself is
  // preserved.
  EXPECT_EQ(LayoutGriglie::NomeDaFile("DOC", "_IMPO_DOC_MY_VIEW.txt"), "MY_VIEW");
  // Read from the file's content, which is why the answer is DOC_RIGHE and not a guess from the
  // file name.
  EXPECT_EQ(LayoutGriglie::SezioneVista(dir.filePath("_IMPO_DOC_RIGHE_X.txt")), "DOC_RIGHE");
}

// ---- saving and restoring -----------------------------------------------------------------

TEST(LayoutGriglie, SalvaConNomeDigitatoERipristinaSuUnaGrigliaNuova) {
  QTemporaryDir dir;
  LayoutGriglie lg(dir.filePath("Griglie"));  // created on first save
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  personalizza(g);
  QString nome = "INIZIALE";
  QString caption, iniziale;
  // Scheduled before the save, which blocks in the dialog. The suggested name is read before it is
  // replaced, to prove that the incoming value of nome is offered as the starting text.
  quandoDialogo([&](orv::TWDialogs_RK& d) {
    caption = d.windowTitle();
    auto* e = d.pagina()->findChild<QLineEdit*>();
    iniziale = e->text();
    e->setText("vista ordini 2");
    QTest::mouseClick(d.BConferma(), Qt::LeftButton);
  });
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "ORDINI", nome, "", LayoutGriglie::SalvaConNome));
  EXPECT_EQ(caption, "Nome configurazione");
  EXPECT_EQ(iniziale, "INIZIALE");
  // The same variable carries the suggestion in and the cleaned name out.
  EXPECT_EQ(nome, "VISTAORDINI2");
  const QString file = dir.filePath("Griglie/_IMPO_ORDINI_VISTAORDINI2.txt");
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_EQ(LayoutGriglie::SezioneVista(file), "ORDINI");
  orv::IniFile ini(file);
  ASSERT_TRUE(ini.carica());
  // Each column has its own section, made of the grid name and the column name. A column without a
  // mark is written as "0" rather than left out.
  EXPECT_EQ(ini.valore("ORDINI/IMPORTO: TcxGridDBColumn", "Tag", ""), "1");
  EXPECT_EQ(ini.valore("ORDINI/QTA: TcxGridDBColumn", "Tag", ""), "0");

  // A grid that never had the layout, so whatever it shows must have come from the file.
  GrigliaOrv nuova;
  nuova.setModel(m.get());
  nuova.show();
  QString out;
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&nuova, "ORDINI", out, "_IMPO_ORDINI_VISTAORDINI2.txt",
                                        LayoutGriglie::Ripristina));
  verificaPersonalizzata(nuova);
  EXPECT_TRUE(out.isEmpty());  // restoring leaves the out name alone
}

// Two ways of giving up must behave alike: pressing Cancel on a usable name, and confirming " -.-
// ", which has no permitted character and so cleans to nothing. The call fails, nome keeps its
// value and the folder stays empty.
TEST(LayoutGriglie, SalvaConNomeAnnullatoONomeVuotoNonScriveNulla) {
  for (const bool annulla : {true, false}) {
    QTemporaryDir dir;
    LayoutGriglie lg(dir.path());
    auto m = orv::test::modelloOrdini();
    GrigliaOrv g;
    g.setModel(m.get());
    QString nome = "PRIMA";
    quandoDialogo([&](orv::TWDialogs_RK& d) {
      d.pagina()->findChild<QLineEdit*>()->setText(annulla ? "salvata" : " -.- ");
      QTest::mouseClick(annulla ? d.BAnnulla() : d.BConferma(), Qt::LeftButton);
    });
    EXPECT_FALSE(lg.SalvaRipristinaGriglia(&g, "ORDINI", nome, "", LayoutGriglie::SalvaConNome));
    EXPECT_EQ(nome, "PRIMA");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
  }
}

// Follows one grid through both kinds of save, the fallback on restore and both deletions; the
// steps depend on each other, so their order matters.
TEST(LayoutGriglie, PredefinitaNominataRipristinoECancellazione) {
  QTemporaryDir dir;
  LayoutGriglie lg(dir.path());
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  QString nome;
  // Operation 4 with nothing stored restores nothing.
  EXPECT_FALSE(lg.SalvaRipristinaGriglia(&g, "ORDINI", nome, "", LayoutGriglie::Ripristina));

  personalizza(g);
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "ORDINI", nome, "", LayoutGriglie::SalvaPredefinita));
  EXPECT_EQ(nome, "PREDEFINITA");
  EXPECT_TRUE(QFile::exists(dir.filePath("_IMPO_ORDINI_PREDEFINITA.txt")));

  // Only the grouping differs from the default layout, which is how the later checks tell which of
  // the two files was loaded.
  g.setRaggruppamento({ANNO});
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "ORDINI", nome, "MY_VIEW", LayoutGriglie::SalvaNominata));
  EXPECT_EQ(nome, "MY_VIEW");
  EXPECT_TRUE(QFile::exists(dir.filePath("_IMPO_ORDINI_MY_VIEW.txt")));

  // A missing file falls back to the default.
  GrigliaOrv h;
  h.setModel(m.get());
  // The named file does not exist, so the default one is loaded and the call still succeeds.
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&h, "ORDINI", nome, "_IMPO_ORDINI_NON_CE.txt",
                                        LayoutGriglie::Ripristina));
  verificaPersonalizzata(h);
  // An absolute path is taken as it is.
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&h, "ORDINI", nome, dir.filePath("_IMPO_ORDINI_MY_VIEW.txt"),
                                        LayoutGriglie::Ripristina));
  EXPECT_EQ(h.raggruppamento(), QList<int>{ANNO});

  EXPECT_TRUE(lg.SalvaRipristinaGriglia(&h, "ORDINI", nome, "_IMPO_ORDINI_MY_VIEW.txt",
                                        LayoutGriglie::Cancella));
  EXPECT_FALSE(QFile::exists(dir.filePath("_IMPO_ORDINI_MY_VIEW.txt")));
  // Deleting the same layout twice: the second call finds no file and reports false.
  EXPECT_FALSE(lg.SalvaRipristinaGriglia(&h, "ORDINI", nome, "_IMPO_ORDINI_MY_VIEW.txt",
                                         LayoutGriglie::Cancella));
  EXPECT_TRUE(lg.SalvaRipristinaGriglia(&h, "ORDINI", nome, "", LayoutGriglie::CancellaPredefinita));
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  // A number that is not a known operation, and a null grid, are both refused with false.
  EXPECT_FALSE(lg.SalvaRipristinaGriglia(&h, "ORDINI", nome, "", 7));
  EXPECT_FALSE(lg.SalvaRipristinaGriglia(nullptr, "ORDINI", nome, "", LayoutGriglie::SalvaPredefinita));
}

TEST(LayoutGriglie, TagMancanteRipristinatoAZero) {
  QTemporaryDir dir;
  LayoutGriglie lg(dir.path());
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  g.setTagColonna(QTA, 1);
  g.setTagColonna(IMPORTO, 1);
  QString nome;
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "ORDINI", nome, "", LayoutGriglie::SalvaPredefinita));
  orv::IniFile ini(dir.filePath("_IMPO_ORDINI_PREDEFINITA.txt"));
  ASSERT_TRUE(ini.carica());
  // Removes the mark of one column from a valid file to check what a missing key does.
  ini.rimuoviChiave("ORDINI/QTA: TcxGridDBColumn", "Tag");
  ASSERT_TRUE(ini.salva());
  // Set after the save, so the file still says 0 for CLIENTE and restoring must take the mark
  // away. Expected afterwards: QTA 0 because its key is missing, IMPORTO 1 as stored, CLIENTE 0 as
  // stored.
  g.setTagColonna(CLIENTE, 1);
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "ORDINI", nome, "", LayoutGriglie::Ripristina));
  EXPECT_EQ(g.tagColonna(QTA), 0);
  EXPECT_EQ(g.tagColonna(IMPORTO), 1);
  EXPECT_EQ(g.tagColonna(CLIENTE), 0);
}

TEST(LayoutGriglie, SceltaImpostazioneDalleSoleDellaGriglia) {
  QTemporaryDir dir;
  LayoutGriglie lg(dir.path());
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  QString nome;
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "ORDINI", nome, "", LayoutGriglie::SalvaPredefinita));
  // Customised after the default was stored, so the two layouts differ and loading the wrong one
  // would be noticed.
  personalizza(g);
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "ORDINI", nome, "VISTA_B", LayoutGriglie::SalvaNominata));
  // Belongs to another grid whose name starts the same way; ALTRA must not be offered in the
  // dialog.
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&g, "ORDINI_RIGHE", nome, "ALTRA", LayoutGriglie::SalvaNominata));

  GrigliaOrv h;
  h.setModel(m.get());
  QString caption;
  QStringList voci;
  // The incoming name decides which radio button is selected when the dialog opens.
  nome = "PREDEFINITA";
  int preselezionata = -1;
  quandoDialogo([&](orv::TWDialogs_RK& d) {
    caption = d.windowTitle();
    const auto radio = d.pagina()->findChildren<QRadioButton*>();
    for (int i = 0; i < radio.size(); ++i) {
      voci << radio.at(i)->text();
      if (radio.at(i)->isChecked()) preselezionata = i;
    }
    // Picks by caption instead of position, so the test does not depend on the list order here.
    radio.at(voci.indexOf("VISTA_B"))->setChecked(true);
    QTest::mouseClick(d.BConferma(), Qt::LeftButton);
  });
  ASSERT_TRUE(lg.SalvaRipristinaGriglia(&h, "ORDINI", nome, "", LayoutGriglie::Scegli));
  EXPECT_EQ(caption, "Scelta impostazione");
  EXPECT_EQ(voci, (QStringList{"PREDEFINITA", "VISTA_B"}));
  EXPECT_EQ(preselezionata, 0);
  EXPECT_EQ(nome, "VISTA_B");
  verificaPersonalizzata(h);

  // Cancelled: nothing restored, the name kept.
  GrigliaOrv k;
  k.setModel(m.get());
  quandoDialogo([](orv::TWDialogs_RK& d) { QTest::mouseClick(d.BAnnulla(), Qt::LeftButton); });
  EXPECT_FALSE(lg.SalvaRipristinaGriglia(&k, "ORDINI", nome, "", LayoutGriglie::Scegli));
  EXPECT_EQ(nome, "VISTA_B");
  EXPECT_TRUE(k.raggruppamento().isEmpty());
}

// ---- window positions ---------------------------------------------------------------------

struct CasoPosizione {
  const char* nome;
  const char* contenuto;  // nullptr: no file
  // Top, left, height and width. The value -1000 stands for a key that is missing or is not a
  // number.
  int t, l, h, w;         // values read
  QPoint posizione;       // window afterwards (it starts at 5,6 sized 120x90)
  QSize dimensione;
};
void PrintTo(const CasoPosizione& c, std::ostream* os) { *os << c.nome; }

class LetturaPosizione : public ::testing::TestWithParam<CasoPosizione> {};

// Checks separately what was read from the file and what was applied to the window, because the
// two can differ: out-of-range values are returned unchanged but corrected or ignored when
// applied.
TEST_P(LetturaPosizione, ValoriEFinestra) {
  QTemporaryDir dir;
  LayoutGriglie lg(dir.path());
  const CasoPosizione& c = GetParam();
  if (c.contenuto) scrivi(dir.filePath("_POS_WTest.txt"), c.contenuto);
  QWidget w;
  w.move(5, 6);
  w.resize(120, 90);
  // Started at 1 so that an output left unwritten would not match any expected value. The call
  // takes them in the order height, width, left, top.
  int h = 1, lw = 1, l = 1, t = 1;
  // The result says whether a file was there, not whether its values were usable: an unreadable
  // file still gives true.
  EXPECT_EQ(lg.SalvaRipristinaPosizione(&w, "WTest", h, lw, l, t, LayoutGriglie::Leggi),
            c.contenuto != nullptr);
  EXPECT_EQ(t, c.t);
  EXPECT_EQ(l, c.l);
  EXPECT_EQ(h, c.h);
  EXPECT_EQ(lw, c.w);
  EXPECT_EQ(w.pos(), c.posizione);
  EXPECT_EQ(w.size(), c.dimensione);
}

// A top of -5 and a left of -30 are reported as stored, but the window goes to 0,0. With t=15
// alone, in small letters, the window moves down to 15 and keeps its left of 5 and its size. A
// height of 0 and a width of -3 are read as numbers yet leave the size at 120x90.
INSTANTIATE_TEST_SUITE_P(
    LayoutGriglie, LetturaPosizione,
    ::testing::Values(
        CasoPosizione{"senzaFile", nullptr, -1000, -1000, -1000, -1000, {5, 6}, {120, 90}},
        CasoPosizione{"completa", "[POSIZIONE]\nT=10\nL=20\nH=300\nW=400\n", 10, 20, 300, 400,
                      {20, 10}, {400, 300}},
        CasoPosizione{"negativiAZero", "[POSIZIONE]\nT=-5\nL=-30\nH=200\nW=250\n", -5, -30, 200, 250,
                      {0, 0}, {250, 200}},
        CasoPosizione{"soloAlto", "[posizione]\nt=15\n", 15, -1000, -1000, -1000, {5, 15}, {120, 90}},
        CasoPosizione{"valoriIllegibili", "[POSIZIONE]\nT=abc\nL=\nH=0\nW=-3\n", -1000, -1000, 0, -3,
                      {5, 6}, {120, 90}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(LayoutGriglie, PosizioneScrittaRilettaECancellata) {
  QTemporaryDir dir;
  // Neither of the two nested folders exists; the first write has to create both.
  LayoutGriglie lg(dir.filePath("nuova/Griglie"));
  QWidget w;
  w.move(30, 40);
  w.resize(500, 350);
  int h = 0, lw = 0, l = 0, t = 0;
  ASSERT_TRUE(lg.SalvaRipristinaPosizione(&w, "WArticoli", h, lw, l, t, LayoutGriglie::ScriviTutto));
  const QString file = dir.filePath("nuova/Griglie/_POS_WArticoli.txt");
  orv::IniFile ini(file);
  ASSERT_TRUE(ini.carica());
  EXPECT_EQ(ini.valore("POSIZIONE", "T", ""), "40");
  EXPECT_EQ(ini.valore("POSIZIONE", "L", ""), "30");
  EXPECT_EQ(ini.valore("POSIZIONE", "H", ""), "350");
  EXPECT_EQ(ini.valore("POSIZIONE", "W", ""), "500");

  // Mode 1 moves the place and keeps the stored size.
  w.move(70, 80);
  // A deliberately wrong size: if this mode stored it, the later read would give 10x10 instead of
  // 500x350.
  w.resize(10, 10);
  ASSERT_TRUE(lg.SalvaRipristinaPosizione(&w, "WArticoli", h, lw, l, t, LayoutGriglie::ScriviAltoSinistra));
  QWidget altra;
  ASSERT_TRUE(lg.SalvaRipristinaPosizione(&altra, "WArticoli", h, lw, l, t, LayoutGriglie::Leggi));
  EXPECT_EQ(altra.pos(), QPoint(70, 80));
  EXPECT_EQ(altra.size(), QSize(500, 350));

  // Without a window the given values are stored.
  h = 11, lw = 12, l = 13, t = 14;
  ASSERT_TRUE(lg.SalvaRipristinaPosizione(nullptr, "WSenza", h, lw, l, t, LayoutGriglie::ScriviTutto));
  // Cleared so that the values compared below must come from the file.
  h = lw = l = t = 0;
  ASSERT_TRUE(lg.SalvaRipristinaPosizione(nullptr, "WSenza", h, lw, l, t, LayoutGriglie::Leggi));
  EXPECT_EQ(QList<int>({h, lw, l, t}), QList<int>({11, 12, 13, 14}));

  // Deletion is another mode of the same call; the size and position arguments are irrelevant to
  // it.
  EXPECT_TRUE(lg.SalvaRipristinaPosizione(&w, "WArticoli", h, lw, l, t, LayoutGriglie::CancellaPosizione));
  EXPECT_FALSE(QFile::exists(file));
}

TEST(LayoutGriglie, CartellaNonCreabileAvvisa) {
  QTemporaryDir dir;
  // A plain file sits where a folder would be needed, so creating the path below it fails whatever
  // the user's permissions are.
  scrivi(dir.filePath("file"), "x");
  LayoutGriglie lg(dir.filePath("file/Griglie"));
  QString testo;
  // Must be waiting before the call, which blocks on the warning; the call returns false once it
  // is dismissed.
  quandoMessaggio(&testo);
  int h = 0, lw = 0, l = 0, t = 0;
  QWidget w;
  EXPECT_FALSE(lg.SalvaRipristinaPosizione(&w, "W", h, lw, l, t, LayoutGriglie::ScriviTutto));
  // The message window shows the "\r" as a line break.
  EXPECT_EQ(testo, "Impossibile creare cartella: \n" + dir.filePath("file/Griglie"));
}

// ---- the main data module's SalvaRipristinaPosizione and SalvaRipristinaGriglia ------------

struct ModuloConFinestre {
  // Declared first, because the data module is built from its path and is destroyed before the
  // folder is removed.
  QTemporaryDir dir;
  TDM_RK dm{nullptr, dir.path(), dir.filePath("utente")};
  ModuloConFinestre() {
    dm.Cartella_Griglie = dir.filePath("Griglie");
    // The data module reaches the layout code through this registered service. Without it the
    // calls store nothing, as the last test of this group shows.
    dm.registra<orv::IFinestreDM>(std::make_unique<orv::FinestreDM_RK>(dm));
  }
};

// Mode 1 stores top and left, 3 reads and 4 deletes. The outputs come in the order top, left,
// width, height, which differs from the order used by LayoutGriglie, so arguments cannot be copied
// from one call to the other.
TEST(LayoutGriglieDM, PosizioneSoloAltoESinistraTieneLaDimensione) {
  ModuloConFinestre m;
  QWidget w;
  w.move(30, 40);
  w.resize(300, 200);
  int t = 0, l = 0, wi = 0, h = 0;
  m.dm.SalvaRipristinaPosizione(&w, "SOGGETTI", 1, t, l, wi, h);
  QWidget altra;
  altra.move(1, 2);
  altra.resize(111, 77);
  m.dm.SalvaRipristinaPosizione(&altra, "SOGGETTI", 3, t, l, wi, h);
  // Width and height were never stored, so they read as -1000 and the second window keeps its own
  // 111x77.
  EXPECT_EQ(QList<int>({t, l, wi, h}), QList<int>({40, 30, -1000, -1000}));
  EXPECT_EQ(altra.pos(), QPoint(30, 40));
  EXPECT_EQ(altra.size(), QSize(111, 77));
  // A stored top of -50 restores at 0; without a window the values are only read.
  scrivi(QDir(m.dm.Cartella_Griglie).filePath("_POS_WINQUALE_12.txt"), "[POSIZIONE]\nT=-50\nL=10\n");
  m.dm.SalvaRipristinaPosizione(&altra, "WINQUALE_12", 3, t, l, wi, h);
  EXPECT_EQ(altra.pos(), QPoint(10, 0));
  // Set to 5 so that both the values read and the -1000 for missing keys can be told from
  // leftovers.
  t = l = wi = h = 5;
  m.dm.SalvaRipristinaPosizione(nullptr, "WINQUALE_12", 3, t, l, wi, h);
  // The raw -50 comes back here; raising it to 0 happens only when there is a window to move.
  EXPECT_EQ(QList<int>({t, l, wi, h}), QList<int>({-50, 10, -1000, -1000}));
  m.dm.SalvaRipristinaPosizione(nullptr, "WINQUALE_12", 4, t, l, wi, h);
  EXPECT_FALSE(QFile::exists(QDir(m.dm.Cartella_Griglie).filePath("_POS_WINQUALE_12.txt")));
}

TEST(LayoutGriglieDM, UnNomeDigitatoDiventaIlNomeDellImpostazione) {
  ModuloConFinestre m;
  auto modello = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(modello.get());
  quandoDialogo([](orv::TWDialogs_RK& d) {
    d.pagina()->findChild<QLineEdit*>()->setText("my view 2");
    QTest::mouseClick(d.BConferma(), Qt::LeftButton);
  });
  // Mode 2 asks for a name and returns the cleaned one, "my view 2" becoming MYVIEW2. Mode 0 saves
  // the default layout and returns its fixed name.
  EXPECT_EQ(m.dm.SalvaRipristinaGriglia(&g, "ARTICOLI", 2, ""), "MYVIEW2");
  EXPECT_TRUE(QFile::exists(QDir(m.dm.Cartella_Griglie).filePath("_IMPO_ARTICOLI_MYVIEW2.txt")));
  EXPECT_EQ(m.dm.SalvaRipristinaGriglia(&g, "ARTICOLI", 0, ""), "PREDEFINITA");
  EXPECT_TRUE(QFile::exists(QDir(m.dm.Cartella_Griglie).filePath("_IMPO_ARTICOLI_PREDEFINITA.txt")));
  // Mode 4 restores, and its result is empty even though a default layout exists to fall back on:
  // the returned name reports saves, not loads.
  EXPECT_EQ(m.dm.SalvaRipristinaGriglia(&g, "ARTICOLI", 4, "manca.txt"), "");
  // An object that is no grid is neither stored nor restored.
  QWidget altro;
  EXPECT_EQ(m.dm.SalvaRipristinaGriglia(&altro, "ALTRO", 6, "X"), "");
  EXPECT_FALSE(QFile::exists(QDir(m.dm.Cartella_Griglie).filePath("_IMPO_ALTRO_X.txt")));
}

TEST(LayoutGriglieDM, LAlberoRitrovaOrdineLarghezzeEColonneNascoste) {
  ModuloConFinestre m;
  QStandardItemModel modello(2, 3);
  modello.setHorizontalHeaderLabels({"Codice", "Descrizione", "Quantità"});
  QTreeView albero;
  albero.setModel(&modello);
  albero.header()->resizeSection(0, 140);
  // Puts logical column 2 in first place. Sizes and hiding below still use logical numbers, which
  // moving does not change.
  albero.header()->moveSection(2, 0);
  albero.header()->setSectionHidden(1, true);
  EXPECT_EQ(m.dm.SalvaRipristinaGriglia(&albero, "ALBEROCOMMESSE", 6, "MIA"), "MIA");
  const QString file = QDir(m.dm.Cartella_Griglie).filePath("_IMPO_ALBEROCOMMESSE_MIA.txt");
  EXPECT_EQ(LayoutGriglie::SezioneVista(file), "ALBEROCOMMESSE");
  // A second tree on the same model starts with the default header, so width, order and hiding
  // must come from the file. It is given here by its full path.
  QTreeView nuovo;
  nuovo.setModel(&modello);
  m.dm.SalvaRipristinaGriglia(&nuovo, "ALBEROCOMMESSE", 4, file);
  EXPECT_EQ(nuovo.header()->sectionSize(0), 140);
  EXPECT_EQ(nuovo.header()->visualIndex(2), 0);
  EXPECT_TRUE(nuovo.header()->isSectionHidden(1));
  EXPECT_FALSE(nuovo.header()->isSectionHidden(0));
}

// No service is registered, so the position outputs fall back to -1000 and the save returns an
// empty name. Null window and grid pointers are passed on purpose.
TEST(LayoutGriglieDM, SenzaFinestreNienteSiScrive) {
  QTemporaryDir dir;
  TDM_RK dm(nullptr, dir.path(), dir.filePath("utente"));
  dm.Cartella_Griglie = dir.filePath("Griglie");
  int t = 1, l = 1, w = 1, h = 1;
  dm.SalvaRipristinaPosizione(nullptr, "X", 3, t, l, w, h);
  EXPECT_EQ(QList<int>({t, l, w, h}), QList<int>({-1000, -1000, -1000, -1000}));
  EXPECT_EQ(dm.SalvaRipristinaGriglia(nullptr, "X", 0, ""), "");
}

// ---- grouped grid expansion check ---------------------------------------------------------

struct CasoEspansa {
  const char* nome;
  QList<int> gruppi;
  // Brings the shown grid into the state to be judged, by opening or closing groups or by
  // filtering.
  std::function<void(GrigliaOrv&)> azione;
  bool attesa;
};
void PrintTo(const CasoEspansa& c, std::ostream* os) { *os << c.nome; }

class Espansa : public ::testing::TestWithParam<CasoEspansa> {};

TEST_P(Espansa, GrigliaIsEspansa) {
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  // Grouping is set before the action, because the group rows that the action opens or closes do
  // not exist until then.
  g.setRaggruppamento(GetParam().gruppi);
  g.show();
  GetParam().azione(g);
  EXPECT_EQ(orv::GrigliaIsEspansa(&g), GetParam().attesa);
}

// Finds a group row by its position: riga picks the outer group and sotto, if not negative, a
// group nested in it. gruppo(g, 1, 1) is the second inner group of the second outer one.
QModelIndex gruppo(GrigliaOrv& g, int riga, int sotto = -1) {
  const QModelIndex i = g.modelloGruppi()->index(riga, 0);
  return sotto < 0 ? i : g.modelloGruppi()->index(sotto, 0, i);
}

// A grid counts as expanded when no group at either level is closed; one closed inner group is
// enough to make it false. With nothing to open, as when ungrouped or filtered down to no rows,
// the answer is true. A freshly grouped grid starts closed.
INSTANTIATE_TEST_SUITE_P(
    LayoutGriglie, Espansa,
    ::testing::Values(
        CasoEspansa{"nonRaggruppata", {}, [](GrigliaOrv&) {}, true},
        CasoEspansa{"tuttoEspanso", {CLIENTE}, [](GrigliaOrv& g) { g.espandiTutto(); }, true},
        CasoEspansa{"unGruppoChiuso", {CLIENTE},
                    [](GrigliaOrv& g) {
                      g.espandiTutto();
                      g.vista()->collapse(gruppo(g, 2));
                    },
                    false},
        CasoEspansa{"appenaRaggruppata", {CLIENTE}, [](GrigliaOrv&) {}, false},
        CasoEspansa{"internoChiusoEsternoAperto", {CLIENTE, ANNO},
                    [](GrigliaOrv& g) {
                      g.espandiTutto();
                      g.vista()->collapse(gruppo(g, 1, 1));
                    },
                    false},
        CasoEspansa{"esternoChiusoInterniAperti", {CLIENTE, ANNO},
                    [](GrigliaOrv& g) {
                      g.espandiTutto();
                      // Closes the outer row while the inner groups were left open, so a check of
                      // the inner level alone would miss it.
                      g.vista()->collapse(gruppo(g, 0));
                    },
                    false},
        CasoEspansa{"annidataTuttaAperta", {CLIENTE, ANNO}, [](GrigliaOrv& g) { g.espandiTutto(); },
                    true},
        CasoEspansa{"filtroSenzaRighe", {CLIENTE},
                    [](GrigliaOrv& g) { g.setFiltroValori(CLIENTE, {"Nessuno"}); }, true}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(LayoutGriglie, LaGrigliaPrendeIlLook) {
  QTemporaryDir dir;
  orv::TDMSkin skin(dir.path());
  auto m = orv::test::modelloOrdini();
  QWidget finestra;
  auto* g = new GrigliaOrv(&finestra);
  g->setModel(m.get());
  // Applied to the parent window, not to the grid, so this also proves that the styling reaches
  // child grids.
  skin.SettaGrafica(&finestra, 0, true);
  EXPECT_NE(qobject_cast<orv::RigaSkinDelegate*>(g->vista()->itemDelegate()), nullptr);
  EXPECT_TRUE(g->vista()->alternatingRowColors());
}

TEST(LayoutGriglie, GrigliaNullaEspansa) { EXPECT_TRUE(orv::GrigliaIsEspansa(nullptr)); }

// ---- the strip of layout buttons ----------------------------------------------------------

using orv::TFrameImpostazioniGriglia;

// Builds a strip wired to a real grid and an empty layout folder. Nothing is listed yet: a test
// stores the layouts it needs, then calls Inizializza().
struct Striscia {
  QTemporaryDir dir;
  // Model, grid and strip are declared in order of dependence, so each is destroyed before the one
  // it points to.
  std::unique_ptr<QStandardItemModel> m = orv::test::modelloOrdini();
  GrigliaOrv g;
  TFrameImpostazioniGriglia f{dir.path()};

  explicit Striscia(const QString& nome = "PAGRISCGEN") {
    g.setModel(m.get());
    f.Griglia = &g;
    f.NomeGriglia = nome;
    // The width fixes where the right scroll button sits, which the scrolling test relies on.
    f.resize(600, 30);
  }
  QStringList didascalie() const {
    QStringList l;
    for (QPushButton* b : f.bottoni()) l << b->text();
    return l;
  }
  // Caption of the first pressed button, or an empty string when none is pressed.
  QString premuto() const {
    for (QPushButton* b : f.bottoni())
      if (b->isChecked()) return b->text();
    return {};
  }
  // Saves through the service behind the strip, so the file appears without a button until the
  // strip is initialised.
  QString salvaCon(const QString& nome) {
    QString out;
    EXPECT_TRUE(f.servizio().SalvaRipristinaGriglia(&g, f.NomeGriglia, out, nome, LayoutGriglie::SalvaNominata));
    return out;
  }
};

// Starts with an empty folder: no buttons, the grid left as it was, and overwrite and remove
// disabled or unnamed because nothing is pressed. Saving the default creates and presses its
// button, after which both entries carry its name.
TEST(TFrameImpostazioniGriglia, SenzaImpostazioniPoiPredefinita) {
  Striscia s;
  s.g.setRaggruppamento({CLIENTE});
  s.f.BInizializza->click();  // hidden: the host clicks it in code
  EXPECT_TRUE(s.f.bottoni().isEmpty());
  EXPECT_EQ(s.f.ContaBottoni, 0);
  EXPECT_EQ(s.g.raggruppamento(), QList<int>{CLIENTE});  // nothing loaded
  // Refreshes the entries without opening the menu. In voceSalva, 1 saves the default, 2 saves
  // under a typed name, 3 overwrites and 4 removes.
  s.f.preparaMenuSalva();
  EXPECT_FALSE(s.f.voceSalva(3)->isEnabled());
  EXPECT_EQ(s.f.voceSalva(3)->text(), "Sovrascrivi impostazione...");
  EXPECT_EQ(s.f.voceSalva(4)->text(), "Rimuovi impostazione...");
  s.f.voceSalva(1)->trigger();
  EXPECT_EQ(s.didascalie(), QStringList{"PREDEFINITA"});
  EXPECT_EQ(s.premuto(), "PREDEFINITA");
  EXPECT_TRUE(QFile::exists(s.dir.filePath("_IMPO_PAGRISCGEN_PREDEFINITA.txt")));
  s.f.show();
  // Opening the menu with the real button must refresh the entries as well, since they are checked
  // below with no explicit call.
  QTest::mouseClick(s.f.BSalvaImpostazioni, Qt::LeftButton);
  EXPECT_TRUE(s.f.PopSalva->isVisible());
  s.f.PopSalva->close();
  EXPECT_TRUE(s.f.voceSalva(3)->isEnabled());
  EXPECT_EQ(s.f.voceSalva(3)->text(), "Sovrascrivi impostazione \"PREDEFINITA\"");
  EXPECT_EQ(s.f.voceSalva(4)->text(), "Rimuovi impostazione \"PREDEFINITA\"");
}

TEST(TFrameImpostazioniGriglia, SalvaConNomeCreaIlBottoneEAnnullaNonTocca) {
  Striscia s;
  s.f.Inizializza();
  quandoDialogo([](orv::TWDialogs_RK& d) {
    d.pagina()->findChild<QLineEdit*>()->setText("vista ordini 2");
    QTest::mouseClick(d.BConferma(), Qt::LeftButton);
  });
  s.f.voceSalva(2)->trigger();
  EXPECT_TRUE(QFile::exists(s.dir.filePath("_IMPO_PAGRISCGEN_VISTAORDINI2.txt")));
  EXPECT_EQ(s.didascalie(), QStringList{"VISTAORDINI2"});
  EXPECT_EQ(s.premuto(), "VISTAORDINI2");
  // Kept to compare addresses: after a cancelled save the very same button object must still be
  // there, not an equal looking one.
  QPushButton* prima = s.f.bottoni().first();
  quandoDialogo([](orv::TWDialogs_RK& d) { QTest::mouseClick(d.BAnnulla(), Qt::LeftButton); });
  s.f.voceSalva(2)->trigger();
  ASSERT_EQ(s.f.bottoni().size(), 1);
  EXPECT_EQ(s.f.bottoni().first(), prima);  // not rebuilt
}

TEST(TFrameImpostazioniGriglia, PredefinitaPrimaECaricataAllAvvio) {
  Striscia s;
  s.g.setRaggruppamento({ANNO});
  s.salvaCon("AAA");
  s.g.setRaggruppamento({CLIENTE});
  s.g.setTagColonna(IMPORTO, 1);
  QString out;
  ASSERT_TRUE(s.f.servizio().SalvaRipristinaGriglia(&s.g, "PAGRISCGEN", out, "", LayoutGriglie::SalvaPredefinita));
  s.salvaCon("MY_VIEW");
  // Another grid whose name begins with this one's.
  ASSERT_TRUE(s.f.servizio().SalvaRipristinaGriglia(&s.g, "PAGRISCGEN_DETT", out, "", LayoutGriglie::SalvaPredefinita));
  // Undoes grouping and mark in the live grid, so their return after Inizializza() shows that the
  // default layout was really loaded.
  s.g.setRaggruppamento({});
  s.g.setTagColonna(IMPORTO, 0);
  s.f.Inizializza();
  // The default comes first even though AAA sorts before it; the rest is alphabetical. Underscores
  // are shown as blanks, and the layout of PAGRISCGEN_DETT is not listed.
  EXPECT_EQ(s.didascalie(), (QStringList{"PREDEFINITA", "AAA", "MY VIEW"}));
  EXPECT_EQ(s.f.ContaBottoni, 3);
  EXPECT_EQ(s.premuto(), "PREDEFINITA");
  EXPECT_EQ(s.g.raggruppamento(), QList<int>{CLIENTE});
  // Loading rebuilds the totals from the marks.
  EXPECT_EQ(s.g.riepilogo(IMPORTO), Riepilogo::Somma);
  EXPECT_EQ(s.g.testoPiede(IMPORTO), "220,00");
  EXPECT_EQ(s.f.bottoni().at(2)->toolTip(), "MY VIEW");
  // The object name keeps the underscore that the caption and the tooltip replace with a blank.
  EXPECT_EQ(s.f.bottoni().at(2)->objectName(), "BT_MY_VIEW");

  s.f.bottoni().at(1)->click();
  EXPECT_EQ(s.premuto(), "AAA");
  EXPECT_EQ(s.g.raggruppamento(), QList<int>{ANNO});
}

TEST(TFrameImpostazioniGriglia, SovrascriveIlProprioFile) {
  Striscia s;
  s.salvaCon("MY_VIEW");
  s.f.Inizializza();
  // The caption has a blank where the file name has an underscore. Overwriting must go back to the
  // stored name: cleaning the caption would give MYVIEW and leave a second file, which the
  // directory listing below would reveal.
  ASSERT_EQ(s.premuto(), "MY VIEW");
  s.g.setRaggruppamento({ANNO, CLIENTE});
  s.f.voceSalva(3)->trigger();
  EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files), QStringList{"_IMPO_PAGRISCGEN_MY_VIEW.txt"});
  GrigliaOrv h;
  h.setModel(s.m.get());
  QString out;
  ASSERT_TRUE(s.f.servizio().SalvaRipristinaGriglia(&h, "PAGRISCGEN", out, "_IMPO_PAGRISCGEN_MY_VIEW.txt",
                                                    LayoutGriglie::Ripristina));
  // Read back into another grid, to prove that the file content was replaced and not just its
  // button.
  EXPECT_EQ(h.raggruppamento(), (QList<int>{ANNO, CLIENTE}));
  EXPECT_EQ(s.premuto(), "MY VIEW");
}

TEST(TFrameImpostazioniGriglia, RimuoviDalMenuDelBottone) {
  Striscia s;
  s.salvaCon("UNO");
  s.salvaCon("DUE");
  s.f.Inizializza();
  ASSERT_EQ(s.didascalie(), (QStringList{"DUE", "UNO"}));
  QPushButton* uno = s.f.bottoni().at(1);
  // Emitted directly in place of a right click. The handler remembers the button in BottonePopup,
  // and the remove entry acts on that button rather than on the pressed one, here DUE.
  emit uno->customContextMenuRequested(QPoint(2, 2));
  EXPECT_EQ(s.f.BottonePopup, uno);
  s.f.PopRimuovi->close();
  s.f.PopRimuovi->actions().first()->trigger();
  EXPECT_FALSE(QFile::exists(s.dir.filePath("_IMPO_PAGRISCGEN_UNO.txt")));
  EXPECT_EQ(s.didascalie(), QStringList{"DUE"});
  EXPECT_EQ(s.premuto(), "");  // the removed one's name loads nothing
  // Through the save menu, on the pressed one.
  s.f.bottoni().first()->click();
  s.f.voceSalva(4)->trigger();
  EXPECT_TRUE(s.f.bottoni().isEmpty());
  EXPECT_TRUE(QDir(s.dir.path()).entryList(QDir::Files).isEmpty());
}

// Buttons are sorted, so DUE is first and loaded while UNO is at index 1. Clicking UNO after its
// file has gone must leave DUE pressed and the grid ungrouped, not load some other layout.
// Removing it still drops the dead button.
TEST(TFrameImpostazioniGriglia, FileSparitoNonFaNulla) {
  Striscia s;
  s.g.setRaggruppamento({ANNO});
  s.salvaCon("UNO");
  s.g.setRaggruppamento({CLIENTE});
  s.salvaCon("DUE");
  s.f.Inizializza();
  ASSERT_EQ(s.premuto(), "DUE");
  ASSERT_TRUE(QFile::remove(s.dir.filePath("_IMPO_PAGRISCGEN_UNO.txt")));
  // Cleared so that any layout loaded by the click would be visible in the grouping.
  s.g.setRaggruppamento({});
  s.f.bottoni().at(1)->click();
  EXPECT_EQ(s.premuto(), "DUE");
  EXPECT_TRUE(s.g.raggruppamento().isEmpty());
  emit s.f.bottoni().at(1)->customContextMenuRequested(QPoint());
  s.f.PopRimuovi->close();
  s.f.PopRimuovi->actions().first()->trigger();
  EXPECT_EQ(s.didascalie(), QStringList{"DUE"});
}

TEST(TFrameImpostazioniGriglia, SalvataggioFallitoAvvisaENonMostraBottoni) {
  QTemporaryDir dir;
  // The layout folder would lie beneath a plain file, so it cannot be created and the save fails.
  // The user gets a message, and no button appears for a layout that was not stored.
  scrivi(dir.filePath("file"), "x");
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  TFrameImpostazioniGriglia f(dir.filePath("file/Griglie"));
  f.Griglia = &g;
  f.NomeGriglia = "G";
  f.Inizializza();
  QString testo;
  quandoMessaggio(&testo);
  f.voceSalva(1)->trigger();
  EXPECT_TRUE(testo.startsWith("Impossibile salvare l'impostazione"));
  EXPECT_TRUE(f.bottoni().isEmpty());
}

TEST(TFrameImpostazioniGriglia, ScorrimentoEntroIMargini) {
  Striscia s;
  for (int i = 0; i < 8; ++i) s.salvaCon(QStringLiteral("V%1").arg(i));
  s.f.Inizializza();
  ASSERT_EQ(s.f.ContaBottoni, 8);
  EXPECT_EQ(s.f.PPP->x(), TFrameImpostazioniGriglia::SinistraPPP);
  EXPECT_EQ(s.f.PPP->width(), 8 * TFrameImpostazioniGriglia::PassoBottone);
  // Already at the left limit, so a further step to the left changes nothing.
  s.f.BScrollLeft->click();
  EXPECT_EQ(s.f.PPP->x(), 80);
  s.f.BScrollRight->click();
  // One step moves the strip by 35 pixels, from 80 to 45.
  EXPECT_EQ(s.f.PPP->x(), 45);
  // Twenty steps are more than the strip can travel, so both loops test the stop at the end and
  // not the step.
  for (int i = 0; i < 20; ++i) s.f.BScrollRight->click();
  // The last button stays in view, ending at the right scroll button.
  EXPECT_EQ(s.f.PPP->x() + s.f.PPP->width(), s.f.BScrollRight->x());
  for (int i = 0; i < 20; ++i) s.f.BScrollLeft->click();
  EXPECT_EQ(s.f.PPP->x(), 80);
  // Few buttons: scrolling right keeps them at the left.
  Striscia poche("ALTRA");
  poche.salvaCon("A");
  poche.f.Inizializza();
  poche.f.BScrollRight->click();
  EXPECT_EQ(poche.f.PPP->x(), 80);
  // Shown before resizing, because Qt postpones the resize event of a hidden widget.
  s.f.show();
  s.f.resize(900, 40);
  QCoreApplication::processEvents();
  // The inner strip is 4 pixels lower than the frame, 40 giving 36, and the right scroll button
  // starts 30 pixels before the right edge, 900 giving 870.
  EXPECT_EQ(s.f.PPP->height(), 36);
  EXPECT_EQ(s.f.BScrollRight->x(), 870);
}

}  // namespace
