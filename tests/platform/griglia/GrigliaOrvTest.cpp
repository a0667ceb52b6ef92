/*
 * Drives a grid through grouping, summaries, filters, sorting, its header menu and layout files,
 * then reads the outcome back from the grouped model, the view and the footer. Many tests use the
 * seven-row orders table of modelloOrdini, so expected counts and sums come from those rows. Data
 * flows from the source model through the filter to the grouped model, and edits are made on the
 * source to see what reaches the far end. The model is declared before the grid in each test, so
 * it is destroyed after the grid that points to it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <ostream>

#include "platform/IniFile.h"
#include "platform/griglia/FiltroGriglia.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/griglia/ModelloRaggruppato.h"
#include "tests/platform/griglia/ModelloProva.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::GrigliaOrv;
using orv::ModelloRaggruppato;
using orv::Riepilogo;

// Column positions in modelloOrdini; they must follow the order of its header labels.
constexpr int CLIENTE = 0, ANNO = 1, IMPORTO = 2, QTA = 3;

// "valore:conteggio" of the groups under `padre`, in order.
QStringList gruppi(const GrigliaOrv& g, const QModelIndex& padre = {}) {
  // An invalid `padre`, the default, stands for the top level.
  const ModelloRaggruppato* m = g.modelloGruppi();
  QStringList l;
  for (int r = 0; r < m->rowCount(padre); ++r) {
    const QModelIndex i = m->index(r, 0, padre);
    // Data rows are skipped, so a group that holds only data gives an empty list, which is what an
    // empty sottoPrimo expects.
    if (!m->isGruppo(i)) continue;
    l << i.data(ModelloRaggruppato::RuoloValoreGruppo).toString() + ":" +
             i.data(ModelloRaggruppato::RuoloConteggio).toString();
  }
  return l;
}

// ---- grouping ---------------------------------------------------------------------------

struct CasoGruppi {
  const char* nome;
  QList<int> colonne;
  QStringList primoLivello;
  QStringList sottoPrimo;  // groups inside the first group ("" list: its rows are data)
  int righeDatiPrimo;      // data rows directly under the first top-level entry (-1: not data)
};
// GoogleTest finds PrintTo by argument lookup and prints the case's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const CasoGruppi& c, std::ostream* os) { *os << c.nome; }

class Raggruppamento : public ::testing::TestWithParam<CasoGruppi> {};

// Checks the tree from the top down: groups of the first level, groups inside the first one, then
// its data rows mapped to the source and back.
TEST_P(Raggruppamento, GruppiConteggiEOrdine) {
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  g.setRaggruppamento(GetParam().colonne);
  const ModelloRaggruppato* gm = g.modelloGruppi();
  // With no grouping the tree is a flat list of all seven rows, without the expansion marks at the
  // root. The checks below are for grouped grids, hence the early return.
  if (GetParam().colonne.isEmpty()) {
    EXPECT_EQ(gm->rowCount(), 7);
    EXPECT_FALSE(gm->isGruppo(gm->index(0, 0)));
    EXPECT_FALSE(g.vista()->rootIsDecorated());
    return;
  }
  EXPECT_TRUE(g.vista()->rootIsDecorated());
  EXPECT_EQ(gruppi(g), GetParam().primoLivello);
  const QModelIndex primo = gm->index(0, 0);
  EXPECT_EQ(gruppi(g, primo), GetParam().sottoPrimo);
  if (GetParam().righeDatiPrimo >= 0) {
    EXPECT_EQ(gm->rowCount(primo), GetParam().righeDatiPrimo);
    // Data rows map back to the model's own rows.
    for (int r = 0; r < gm->rowCount(primo); ++r) {
      // The last grouping column is the one the innermost group shares, so each row's source value
      // there must equal the group's key. In the case {9, CLIENTE, CLIENTE} it is also a column
      // that exists, while the first is not.
      const int c = GetParam().colonne.last();
      const QModelIndex s = g.indiceSorgente(gm->index(r, c, primo));
      ASSERT_TRUE(s.isValid());
      EXPECT_EQ(s.data().toString(), gruppi(g).at(0).section(':', 0, 0));
      // The way back must land on the same view index, so the two mappings are inverse for these
      // rows.
      EXPECT_EQ(g.indiceVista(s), gm->index(r, c, primo));
    }
  }
}

// Bianchi has one order in 2024 and one in 2025, hence "2024:1" and "2025:1" inside the first
// group when grouping by both columns. In the last case column 9 lies past the four columns and
// the second CLIENTE is a repeat: the result is the same as grouping by CLIENTE once.
INSTANTIATE_TEST_SUITE_P(
    Griglia, Raggruppamento,
    ::testing::Values(
        CasoGruppi{"nessuno", {}, {}, {}, -1},
        CasoGruppi{"perCliente", {CLIENTE}, {"Bianchi:2", "Rossi:3", "Verdi:2"}, {}, 2},
        CasoGruppi{"perAnno", {ANNO}, {"2024:4", "2025:3"}, {}, 4},
        CasoGruppi{"clienteEAnno", {CLIENTE, ANNO}, {"Bianchi:2", "Rossi:3", "Verdi:2"},
                   {"2024:1", "2025:1"}, -1},
        CasoGruppi{"colonneFuoriCampoIgnorate", {9, CLIENTE, CLIENTE}, {"Bianchi:2", "Rossi:3", "Verdi:2"},
                   {}, 2}),
    [](const auto& info) { return std::string(info.param.nome); });

// The caption follows the visual order, not the column number. Rossi is top-level row 1, after
// Bianchi.
TEST(Griglia, DidascaliaDelGruppoNellaPrimaColonnaVisibile) {
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  g.setRaggruppamento({CLIENTE});
  const ModelloRaggruppato* gm = g.modelloGruppi();
  EXPECT_EQ(gm->index(1, 0).data().toString(), "CLIENTE: Rossi (3)");
  // With QTA moved to the front the caption and the tree's expansion column both move to it.
  g.setPosizioneColonna(QTA, 0);
  EXPECT_EQ(gm->index(1, QTA).data().toString(), "CLIENTE: Rossi (3)");
  EXPECT_EQ(g.vista()->treePosition(), QTA);
  // QTA still holds the first place but is hidden, so the caption falls to the next visible
  // column, CLIENTE.
  g.setColonnaVisibile(QTA, false);
  EXPECT_EQ(gm->index(1, CLIENTE).data().toString(), "CLIENTE: Rossi (3)");
}

// ---- summaries ----------------------------------------------------------------------------

struct CasoRiepilogo {
  const char* nome;
  int colonna;
  Riepilogo tipo;
  double totale;         // footer value
  const char* testo;     // footer text
  double gruppoRossi;    // value on the "Rossi" group row
};
void PrintTo(const CasoRiepilogo& c, std::ostream* os) { *os << c.nome; }

class Riepiloghi : public ::testing::TestWithParam<CasoRiepilogo> {};

// The same summary is read in three places: the footer value, the footer text and the Rossi group
// row. Values are compared with a tolerance because averages such as 220 / 6 have no exact double.
TEST_P(Riepiloghi, PiedeEGruppi) {
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  g.setRaggruppamento({CLIENTE});
  g.setRiepilogo(GetParam().colonna, GetParam().tipo);
  EXPECT_NEAR(g.valorePiede(GetParam().colonna).toDouble(), GetParam().totale, 1e-9);
  EXPECT_EQ(g.testoPiede(GetParam().colonna).toStdString(), GetParam().testo);
  const QModelIndex rossi = g.modelloGruppi()->index(1, 0);
  EXPECT_NEAR(g.modelloGruppi()->riepilogoGruppo(rossi, GetParam().colonna).toDouble(),
              GetParam().gruppoRossi, 1e-9);
  // The group row must also show its summary as text, in the summarised column itself.
  EXPECT_FALSE(rossi.siblingAtColumn(GetParam().colonna).data().toString().isEmpty());
}

// One Verdi order has no IMPORTO, so count and average work on six values: 220 / 6 gives "36,67".
// Rossi has 100.5 + 20.25 + 9.25 = 130 over three rows. QTA is whole, so its sum prints as "18",
// yet its average 18 / 7 still prints two decimals.
INSTANTIATE_TEST_SUITE_P(
    Griglia, Riepiloghi,
    ::testing::Values(
        CasoRiepilogo{"sommaDecimale", IMPORTO, Riepilogo::Somma, 220.0, "220,00", 130.0},
        CasoRiepilogo{"sommaIntera", QTA, Riepilogo::Somma, 18, "18", 6},
        CasoRiepilogo{"conteggioSaltaIVuoti", IMPORTO, Riepilogo::Conteggio, 6, "6", 3},
        CasoRiepilogo{"minimo", IMPORTO, Riepilogo::Minimo, 9.25, "9,25", 9.25},
        CasoRiepilogo{"massimo", QTA, Riepilogo::Massimo, 5, "5", 3},
        CasoRiepilogo{"mediaSuiValoriPresenti", IMPORTO, Riepilogo::Media, 220.0 / 6, "36,67",
                      130.0 / 3},
        CasoRiepilogo{"mediaInteraConDecimali", QTA, Riepilogo::Media, 18.0 / 7, "2,57", 2}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Griglia, RiepiloghiSeguonoIlFiltroEIDati) {
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  g.setRiepilogo(QTA, Riepilogo::Somma);
  // Only the rows left by the filter count: Rossi 2 + 3 + 1 and Verdi 5 + 2 make 13, without
  // Bianchi's 5.
  g.setFiltroValori(CLIENTE, {"Rossi", "Verdi"});
  EXPECT_EQ(g.valorePiede(QTA).toInt(), 13);
  m->item(0, QTA)->setData(12, Qt::EditRole);  // Rossi 2 -> 12
  EXPECT_EQ(g.valorePiede(QTA).toInt(), 23);
  m->removeRow(3);  // Verdi 5
  EXPECT_EQ(g.valorePiede(QTA).toInt(), 18);
}

// Totals are chosen by column tag: VisualizzaTotali gives a sum to a tagged numeric column and
// none to a tagged text column. Run on a query model, so the column types come from the database
// fields.
TEST(Griglia, VisualizzaTotaliDaiTagSuQueryFirebird) {
  QTemporaryDir dir;
  const QString db = orv::test::creaDatabaseVuoto(dir.path());
  {
    // The connection, query, model and grid all live in this block, because Qt requires that
    // nothing still uses a connection when removeDatabase is called after it.
    QSqlDatabase c = orv::test::apriDatabase(db, "griglia_totali");
    QSqlQuery q(c);
    ASSERT_TRUE(q.exec("CREATE TABLE ORDINI (CLIENTE VARCHAR(20), QTA INTEGER, IMPORTO DOUBLE PRECISION)"));
    for (const char* ins : {"INSERT INTO ORDINI VALUES ('Rossi', 2, 1000.5)",
                            "INSERT INTO ORDINI VALUES ('Rossi', 3, 234.25)",
                            "INSERT INTO ORDINI VALUES ('Verdi', 1, 0.25)"})
      ASSERT_TRUE(q.exec(ins));
    QSqlQueryModel qm;
    qm.setQuery("SELECT CLIENTE, QTA, IMPORTO FROM ORDINI", c);
    ASSERT_EQ(qm.rowCount(), 3);
    GrigliaOrv g;
    g.setModel(&qm);
    // CLIENTE is tagged too, to show that the tag alone is not enough for a total.
    for (int col = 0; col < 3; ++col) g.setTagColonna(col, 1);
    g.VisualizzaTotali();
    EXPECT_EQ(g.riepilogo(0), Riepilogo::Nessuno);  // text: no total
    EXPECT_EQ(g.testoPiede(1), "6");
    EXPECT_EQ(g.testoPiede(2), "1.235,00");
    // Calling VisualizzaTotali again must also take away the sum of a column whose tag is now 0,
    // while QTA keeps its own.
    g.setTagColonna(2, 0);
    g.VisualizzaTotali();
    EXPECT_EQ(g.riepilogo(2), Riepilogo::Nessuno);
    EXPECT_EQ(g.riepilogo(1), Riepilogo::Somma);
  }
  QSqlDatabase::removeDatabase("griglia_totali");
}

// ---- filter and sort ------------------------------------------------------------------------

TEST(Griglia, NuovoFiltroUnaSolaRicostruzione) {
  // Rows scattered so that the filter drops many separate ranges at once.
  QStandardItemModel m(0, 1);
  // The two values alternate, so the filter drops 1000 separate one-row ranges. Handling each
  // range by itself would show up below as many resets.
  for (int r = 0; r < 2000; ++r) m.appendRow(new QStandardItem(r % 2 ? "pari" : "dispari"));
  GrigliaOrv g;
  g.setModel(&m);
  g.setRaggruppamento({0});
  // The spy starts after the grouping is set, so the reset from that call is not counted.
  QSignalSpy reset(g.modelloGruppi(), &QAbstractItemModel::modelReset);
  g.setFiltroValori(0, {"pari"});
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(gruppi(g), QStringList{"pari:1000"});
  g.rimuoviFiltri();
  // The count is cumulative: one reset for setting the filter and one for removing it.
  EXPECT_EQ(reset.count(), 2);
  EXPECT_EQ(g.righeVisibili(), 2000);
}

// An empty list or string means no filter of that kind. `righe` counts the data rows left.
struct CasoFiltro {
  const char* nome;
  QStringList valoriCliente;
  QString testoAnno;
  QString ricerca;
  int righe;
};
void PrintTo(const CasoFiltro& c, std::ostream* os) { *os << c.nome; }

class Filtri : public ::testing::TestWithParam<CasoFiltro> {};

// The three filters are applied together and a row must pass them all. Removing them must clear
// the search text as well, since all seven rows come back.
TEST_P(Filtri, RigheCheRestano) {
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  g.setFiltroValori(CLIENTE, GetParam().valoriCliente);
  g.setFiltroTesto(ANNO, GetParam().testoAnno);
  g.setTestoRicerca(GetParam().ricerca);
  EXPECT_EQ(g.righeVisibili(), GetParam().righe);
  g.rimuoviFiltri();
  EXPECT_EQ(g.righeVisibili(), 7);
}

// Value filters match the whole value, so "Ross" finds nothing, while text filters match a part:
// "25" finds the three orders of 2025. "Rossi" with "2024" leaves two rows. The search ignores
// case and looks at the text as shown, so "9,25" finds a row and "9.25" does not.
INSTANTIATE_TEST_SUITE_P(
    Griglia, Filtri,
    ::testing::Values(CasoFiltro{"nessuno", {}, "", "", 7},
                      CasoFiltro{"valori", {"Rossi", "Verdi"}, "", "", 5},
                      CasoFiltro{"valoreEsattoNonParziale", {"Ross"}, "", "", 0},
                      CasoFiltro{"testoContenuto", {}, "25", "", 3},
                      CasoFiltro{"valoriETesto", {"Rossi"}, "2024", "", 2},
                      CasoFiltro{"ricercaSenzaMaiuscole", {}, "", "bianc", 2},
                      CasoFiltro{"ricercaSuNumeriComeMostrati", {}, "", "9,25", 1},
                      CasoFiltro{"ricercaNonSulTestoInterno", {}, "", "9.25", 0}),
    [](const auto& info) { return std::string(info.param.nome); });

// Starts ungrouped, so the rows are read directly at the top level.
TEST(Griglia, OrdinaDatiEGruppi) {
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  g.ordina(IMPORTO, Qt::DescendingOrder);
  const ModelloRaggruppato* gm = g.modelloGruppi();
  EXPECT_DOUBLE_EQ(gm->index(0, IMPORTO).data().toDouble(), 100.5);
  EXPECT_FALSE(gm->index(6, IMPORTO).data().isValid());  // the missing value last
  EXPECT_EQ(g.vista()->header()->sortIndicatorSection(), IMPORTO);
  // Grouped by the sort column, the groups follow its direction.
  g.setRaggruppamento({CLIENTE});
  g.ordina(CLIENTE, Qt::DescendingOrder);
  EXPECT_EQ(gruppi(g), (QStringList{"Verdi:2", "Rossi:3", "Bianchi:2"}));
  // Column -1 means no sort: the groups go back to ascending order.
  g.ordina(-1);
  EXPECT_EQ(g.colonnaOrdinamento(), -1);
  EXPECT_EQ(gruppi(g), (QStringList{"Bianchi:2", "Rossi:3", "Verdi:2"}));
}

// ---- expansion -----------------------------------------------------------------------------

TEST(Griglia, EspansioneResisteAllaRicostruzione) {
  // Expansion has to be carried over each rebuild, since a model reset makes a tree view forget
  // which nodes were open.
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  g.setRaggruppamento({CLIENTE});
  // The summary on QTA is what makes the edits of that column below rebuild the groups.
  g.setRiepilogo(QTA, Riepilogo::Somma);
  const ModelloRaggruppato* gm = g.modelloGruppi();
  EXPECT_FALSE(g.vista()->isExpanded(gm->index(1, 0)));  // groups start collapsed
  g.vista()->expand(gm->index(1, 0));                   // Rossi
  m->item(0, QTA)->setData(7, Qt::EditRole);             // summary column: full rebuild
  EXPECT_TRUE(g.vista()->isExpanded(gm->index(1, 0)));
  EXPECT_FALSE(g.vista()->isExpanded(gm->index(0, 0)));
  // A new group sorted before Rossi moves it; its expansion follows the value, not the place.
  m->appendRow({new QStandardItem("Neri"), new QStandardItem("2024"), new QStandardItem,
                new QStandardItem("1")});
  // The groups are now Bianchi, Neri, Rossi, Verdi, so Rossi has moved from 1 to 2.
  EXPECT_EQ(gruppi(g).at(2), "Rossi:3");
  EXPECT_TRUE(g.vista()->isExpanded(gm->index(2, 0)));
  g.comprimiTutto();
  // Another rebuild after collapsing: the remembered expansion must have been dropped too, or
  // Rossi would open again.
  m->item(1, QTA)->setData(9, Qt::EditRole);
  EXPECT_FALSE(g.vista()->isExpanded(gm->index(2, 0)));
}

// ANNO is neither grouped nor summarised here, so editing it passes on as dataChanged without a
// reset.
TEST(Griglia, ModificaFuoriDaiGruppiNonRicostruisce) {
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  g.setRaggruppamento({CLIENTE});
  QSignalSpy reset(g.modelloGruppi(), &QAbstractItemModel::modelReset);
  QSignalSpy cambiati(g.modelloGruppi(), &QAbstractItemModel::dataChanged);
  m->item(0, ANNO)->setData(2030, Qt::EditRole);
  EXPECT_EQ(reset.count(), 0);
  ASSERT_GE(cambiati.count(), 1);
  // The first argument of dataChanged is the top-left index, here in the grouped model, and it
  // must already read the new value.
  const QModelIndex i = cambiati.last().at(0).value<QModelIndex>();
  EXPECT_EQ(i.data().toInt(), 2030);
}

// ---- header menu -------------------------------------------------------------------------

QAction* voce(QMenu* m, const QString& testo) {
  // Searches depth first, submenus included, for an exact text. Returns null when there is no such
  // entry, which the menu test uses to check that an entry is absent.
  for (QAction* a : m->actions()) {
    if (a->text() == testo) return a;
    if (a->menu())
      if (QAction* b = voce(a->menu(), testo)) return b;
  }
  return nullptr;
}

// Works the grid only through menu entries. The menu is asked for again after each change, so its
// entries are read in the grid's current state.
TEST(Griglia, MenuDellIntestazione) {
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  voce(g.menuIntestazione(CLIENTE), "Raggruppa per questa colonna")->trigger();
  voce(g.menuIntestazione(ANNO), "Raggruppa per questa colonna")->trigger();
  // Grouping by a second column adds an inner level instead of replacing the first.
  EXPECT_EQ(g.raggruppamento(), (QList<int>{CLIENTE, ANNO}));
  voce(g.menuIntestazione(ANNO), "Espandi tutto")->trigger();
  EXPECT_TRUE(g.vista()->isExpanded(g.modelloGruppi()->index(0, 0)));
  voce(g.menuIntestazione(CLIENTE), "Non raggruppare per questa colonna")->trigger();
  EXPECT_EQ(g.raggruppamento(), QList<int>{ANNO});
  QMenu* menu = g.menuIntestazione(IMPORTO);
  EXPECT_TRUE(voce(menu, "Nessuno")->isChecked());
  // With no filter set, the entry to remove filters is not offered.
  EXPECT_EQ(voce(menu, "Rimuovi filtri"), nullptr);
  voce(menu, "Media")->trigger();
  EXPECT_EQ(g.riepilogo(IMPORTO), Riepilogo::Media);
  voce(g.menuIntestazione(QTA), "Nascondi colonna")->trigger();
  EXPECT_FALSE(g.colonnaVisibile(QTA));
  // A hidden column is still listed by its name, unchecked, in another column's menu; triggering
  // it shows the column again.
  QAction* qta = voce(g.menuIntestazione(CLIENTE), "QTA");
  EXPECT_FALSE(qta->isChecked());
  qta->trigger();
  EXPECT_TRUE(g.colonnaVisibile(QTA));
  // Search text alone is enough for the remove entry to appear, and the entry clears it.
  g.setTestoRicerca("Rossi");
  voce(g.menuIntestazione(CLIENTE), "Rimuovi filtri")->trigger();
  EXPECT_EQ(g.righeVisibili(), 7);
}

// ---- layout --------------------------------------------------------------------------------

TEST(Griglia, LayoutSalvatoERipristinato) {
  QTemporaryDir dir;
  auto m = orv::test::modelloOrdini();
  const QString p = dir.filePath("layout.txt");
  {
    // The first grid only writes the file. A second one reads it later, so nothing can pass
    // between them except through the file.
    GrigliaOrv g;
    g.setModel(m.get());
    g.setPosizioneColonna(IMPORTO, 0);
    g.setLarghezzaColonna(CLIENTE, 173);
    // The width is set before hiding, to check that a hidden column keeps it rather than saving
    // zero.
    g.setLarghezzaColonna(QTA, 61);
    g.setColonnaVisibile(QTA, false);
    g.setRaggruppamento({ANNO, CLIENTE});
    g.setRiepilogo(IMPORTO, Riepilogo::Somma);
    g.setRiepilogo(QTA, Riepilogo::Media);
    // The values and texts here contain ';', '=' and a leading blank, which an ini file could
    // mistake for separators or trim away.
    g.setFiltroValori(CLIENTE, {"Rossi", "A;B=c"});
    g.setFiltroTesto(ANNO, " 20");
    g.setTestoRicerca("x=1;2");
    g.ordina(IMPORTO, Qt::DescendingOrder);
    g.setTagColonna(IMPORTO, 1);
    // salvaLayout only fills the IniFile; salva is what writes it to disk.
    orv::IniFile ini(p);
    g.salvaLayout(ini, "ORDINI");
    ASSERT_TRUE(ini.salva());
  }
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList righe = QString::fromUtf8(f.readAll()).split('\n');
  ASSERT_GE(righe.size(), 4);
  // Three lines come before the view's section. The view and its columns get separate sections, a
  // column's being named by view and field.
  EXPECT_EQ(righe.at(3), "[ORDINI: TcxGridDBTableView]");
  EXPECT_TRUE(righe.contains("[ORDINI/IMPORTO: TcxGridDBColumn]"));

  GrigliaOrv g;
  g.setModel(m.get());
  orv::IniFile ini(p);
  ASSERT_TRUE(ini.carica());
  ASSERT_TRUE(g.ripristinaLayout(ini));
  // Moving IMPORTO to the front pushes the others along; hidden QTA still has its place in the
  // order.
  EXPECT_EQ(g.ordineColonne(), (QList<int>{IMPORTO, CLIENTE, ANNO, QTA}));
  EXPECT_EQ(g.larghezzaColonna(CLIENTE), 173);
  EXPECT_FALSE(g.colonnaVisibile(QTA));
  EXPECT_EQ(g.larghezzaColonna(QTA), 61);
  // Showing the column again must bring back the saved width, not a default one.
  g.setColonnaVisibile(QTA, true);
  EXPECT_EQ(g.larghezzaColonna(QTA), 61);
  EXPECT_EQ(g.raggruppamento(), (QList<int>{ANNO, CLIENTE}));
  EXPECT_EQ(g.riepilogo(IMPORTO), Riepilogo::Somma);
  EXPECT_EQ(g.riepilogo(QTA), Riepilogo::Media);
  EXPECT_EQ(g.riepilogo(CLIENTE), Riepilogo::Nessuno);
  // The values come back sorted, not in the order they were set.
  EXPECT_EQ(g.filtro()->filtroValori(CLIENTE), (QStringList{"A;B=c", "Rossi"}));
  EXPECT_EQ(g.filtro()->filtroTesto(ANNO), " 20");
  EXPECT_EQ(g.filtro()->testoRicerca(), "x=1;2");
  EXPECT_EQ(g.colonnaOrdinamento(), IMPORTO);
  EXPECT_EQ(g.versoOrdinamento(), Qt::DescendingOrder);
  EXPECT_EQ(g.tagColonna(IMPORTO), 1);
  EXPECT_EQ(g.tagColonna(CLIENTE), 0);
}

// Saved columns are matched by field name, so positions may differ between saving and restoring.
// Here salvaLayout is called without a view name.
TEST(Griglia, LayoutTrovaLeColonnePerNome) {
  QTemporaryDir dir;
  const QString p = dir.filePath("layout.txt");
  {
    auto m = orv::test::modelloOrdini();
    GrigliaOrv g;
    g.setModel(m.get());
    g.setRaggruppamento({CLIENTE});
    g.setRiepilogo(QTA, Riepilogo::Somma);
    g.setTagColonna(QTA, 1);
    g.setLarghezzaColonna(QTA, 77);
    orv::IniFile ini(p);
    g.salvaLayout(ini);
    ASSERT_TRUE(ini.salva());
  }
  // The same fields in another order, one more and one fewer.
  QStandardItemModel altro(0, 3);
  // CLIENTE moves from column 0 to 2 and QTA from 3 to 0. NOTE is not in the file, while the
  // file's ANNO and IMPORTO have no column here.
  altro.setHorizontalHeaderLabels({"QTA", "NOTE", "CLIENTE"});
  altro.appendRow({new QStandardItem("4"), new QStandardItem("n"), new QStandardItem("Rossi")});
  GrigliaOrv g;
  g.setModel(&altro);
  orv::IniFile ini(p);
  ASSERT_TRUE(ini.carica());
  ASSERT_TRUE(g.ripristinaLayout(ini));
  EXPECT_EQ(g.raggruppamento(), QList<int>{2});
  EXPECT_EQ(g.riepilogo(0), Riepilogo::Somma);
  EXPECT_EQ(g.tagColonna(0), 1);
  EXPECT_EQ(g.larghezzaColonna(0), 77);
  EXPECT_EQ(g.tagColonna(1), 0);  // not in the file
  // CLIENTE was first in the saved order, so it is shown first although its column number is 2.
  EXPECT_EQ(g.ordineColonne().first(), 2);
}

// The file loads as a valid ini but has no view section, so restoring returns false and leaves the
// grouping as it was.
TEST(Griglia, FileSenzaVistaNonCambiaNulla) {
  QTemporaryDir dir;
  QFile f(dir.filePath("x.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Generale]\nA=1\n");
  // Closing flushes the text, so the IniFile below reads it whole.
  f.close();
  auto m = orv::test::modelloOrdini();
  GrigliaOrv g;
  g.setModel(m.get());
  g.setRaggruppamento({CLIENTE});
  orv::IniFile ini(f.fileName());
  ASSERT_TRUE(ini.carica());
  EXPECT_FALSE(g.ripristinaLayout(ini));
  EXPECT_EQ(g.raggruppamento(), QList<int>{CLIENTE});
}

}  // namespace
