/*
 * Drives the dialog as a caller does: the inputs are set as members, SetTipo builds the page for
 * one kind, and the answer is read from risultato after a button press. Inputs go in before
 * SetTipo, since the tests look at page contents and preselection right after it. Modal cases go
 * through esegui, which queues the user's action and the click before the dialog starts its own
 * event loop. The last two tests fill a temporary database and hand its connection to the dialog.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/ui/TWDialogs_RK.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::TWDialogs_RK;

// Shows the dialog modally, lets `azione` act on it, then presses the given button.
int esegui(TWDialogs_RK& d, const std::function<void()>& azione, bool conferma = true) {
  // The zero timer fires once Esegui runs the event loop, so the action finds the dialog already
  // on screen. Capturing by reference works because Esegui blocks until the click, which keeps
  // azione and conferma alive. With d as the context object, the call is dropped if the dialog
  // goes away first.
  QTimer::singleShot(0, &d, [&] {
    azione();
    QTest::mouseClick(conferma ? d.BConferma() : d.BAnnulla(), Qt::LeftButton);
  });
  // The tests expect 1 back after the confirm button and 2 after the cancel button.
  return d.Esegui();
}

// codice and decimali go in together as valore_default; codiceAtteso and cifraAttesa are what must
// come back at positions 0 and 1 of the answer.
struct CasoArrotonda {
  QVariant codice, decimali;
  int tipoAtteso, cifraAttesa;
  const char* codiceAtteso;
};
void PrintTo(const CasoArrotonda& c, std::ostream* os) {
  *os << c.codice.toString().toStdString() << "/" << c.decimali.toString().toStdString();
}

class DialogoArrotonda : public ::testing::TestWithParam<CasoArrotonda> {};

TEST_P(DialogoArrotonda, PreselezioneERisposta) {
  TWDialogs_RK d;
  d.valore_default = QVariantList{GetParam().codice, GetParam().decimali};
  d.SetTipo(TWDialogs_RK::Arrotonda);
  ASSERT_EQ(esegui(d, [] {}), 1);
  const QVariantList r = d.risultato.toList();
  EXPECT_EQ(r.at(0).toString(), GetParam().codiceAtteso);
  EXPECT_EQ(r.at(1).toInt(), GetParam().cifraAttesa);
}

// Codes match in either case and come back in lower case, so "V" answers "v". An unknown "x" or a
// null code falls back to "n", and 7 or null decimals fall back to 2, while 0 is a valid choice
// and is kept.
INSTANTIATE_TEST_SUITE_P(Casi, DialogoArrotonda,
                         ::testing::Values(CasoArrotonda{"e", 3, 1, 3, "e"},
                                           CasoArrotonda{"V", 0, 3, 0, "v"},
                                           CasoArrotonda{"x", 7, 0, 2, "n"},
                                           CasoArrotonda{QVariant(), QVariant(), 0, 2, "n"}));

// Each kind gets its own page, named as its component, and answers its default when confirmed
// untouched; a kind outside 1..16 has no page.
struct CasoPagina {
  const char* nome;
  int tipo;
  QVariant lista_input, valore_default;
  const char* pagina;  // nullptr: no page
  QVariant risposta;
};
void PrintTo(const CasoPagina& c, std::ostream* os) { *os << c.nome; }

class PaginaDelTipo : public ::testing::TestWithParam<CasoPagina> {};

TEST_P(PaginaDelTipo, NomeERispostaPredefinita) {
  const CasoPagina& c = GetParam();
  TWDialogs_RK d;
  d.lista_input = c.lista_input;
  d.valore_default = c.valore_default;
  d.SetTipo(c.tipo);
  // Returning here also keeps esegui away from a dialog that has no page to confirm.
  if (!c.pagina) {
    EXPECT_EQ(d.pagina(), nullptr);
    return;
  }
  ASSERT_NE(d.pagina(), nullptr);
  EXPECT_EQ(d.pagina()->objectName(), c.pagina);
  ASSERT_EQ(esegui(d, [] {}), 1);
  // For Albero and FileCartella the expected answer is an invalid QVariant: confirming with
  // nothing chosen must not invent a value.
  EXPECT_EQ(d.risultato, c.risposta) << d.risultato.toString().toStdString();
}

// Numero takes its form from lista_input: 1 gives back the whole number 7, 2 keeps 3.25. Data
// reads "05/03/2024" day first, as 5 March 2024. ListaModificabile returns "c" although its list
// holds only "a" and "b". Kinds 0 and 17 sit just outside the range at either end. The closing
// lambda makes nome the test's name, so it must be unique and hold only characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(
    Casi, PaginaDelTipo,
    ::testing::Values(
        CasoPagina{"Albero", TWDialogs_RK::Albero, {}, {}, "PAlbero", QVariant()},
        CasoPagina{"UMQta", TWDialogs_RK::UMQta, {}, QVariantList{"MT", 2.5}, "PUMQta",
                   QVariantList{"MT", 2.5}},
        CasoPagina{"Data", TWDialogs_RK::Data, {}, QVariantList{"05/03/2024"}, "cxData",
                   QVariantList{QDate(2024, 3, 5)}},
        CasoPagina{"NumeroIntero", TWDialogs_RK::Numero, QVariantList{1}, QVariantList{7},
                   "cxSpin", QVariantList{qlonglong(7)}},
        CasoPagina{"NumeroDecimale", TWDialogs_RK::Numero, QVariantList{2}, QVariantList{3.25},
                   "cxSpin", QVariantList{3.25}},
        CasoPagina{"Testo", TWDialogs_RK::Testo, {}, QVariantList{"abc"}, "cxText",
                   QVariantList{"abc"}},
        CasoPagina{"Lista", TWDialogs_RK::Lista, QVariantList{"uno", "due"}, QVariantList{1},
                   "cxLista", QVariantList{1}},
        CasoPagina{"FileCartellaSenzaScelta", TWDialogs_RK::FileCartella,
                   QVariantList{"/nessuna/cartella", "*.txt"}, {}, "FFF", QVariant()},
        CasoPagina{"ListaModificabile", TWDialogs_RK::ListaModificabile, QVariantList{"a", "b"},
                   "c", "cxCombo", "c"},
        CasoPagina{"TestoLibero", TWDialogs_RK::TestoLibero, {}, QVariantList{"una riga"},
                   "cxMemo1", "una riga"},
        CasoPagina{"OltreITipi", 17, {}, {}, nullptr, QVariant()},
        CasoPagina{"Zero", 0, {}, {}, nullptr, QVariant()}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(TWDialogs_RK, OpzioniSuDueColonneOltreDieci) {
  // The two counts sit on either side of the switch: ten options stay in one column, eleven need
  // two. Answer 4 must come back from both layouts, so an option's index may not depend on its
  // column.
  for (int n : {10, 11}) {
    TWDialogs_RK d;
    QVariantList voci;
    for (int i = 0; i < n; ++i) voci << QStringLiteral("opzione %1").arg(i);
    d.lista_input = voci;
    d.valore_default = QVariantList{4};
    d.SetTipo(TWDialogs_RK::Opzioni);
    EXPECT_EQ(d.pagina()->property("colonne").toInt(), n > 10 ? 2 : 1);
    ASSERT_EQ(esegui(d, [] {}), 1);
    EXPECT_EQ(d.risultato.toList().at(0).toInt(), 4);
  }
}

TEST(TWDialogs_RK, OreEMinutiEAnnullaCalcolaComunque) {
  TWDialogs_RK d;
  d.SetTipo(TWDialogs_RK::OreMinuti);
  const int r = esegui(
      d,
      [&] {
        // The hours box has to come first among the page's spin boxes and the minutes box second:
        // 1 and 30 give 1 + 30/60 = 1.5 hours. The answer is filled in even though the dialog is
        // cancelled.
        auto spin = d.pagina()->findChildren<QSpinBox*>();
        spin.at(0)->setValue(1);
        spin.at(1)->setValue(30);
      },
      false);
  EXPECT_EQ(r, 2);
  ASSERT_EQ(d.risultato.toList().size(), 1);
  EXPECT_DOUBLE_EQ(d.risultato.toList().at(0).toDouble(), 1.5);
}

TEST(TWDialogs_RK, FileSpuntatiInOrdineDiLista) {
  QTemporaryDir dir;
  // Each QFile closes at the end of its turn, so the empty files are on disk before SetTipo lists
  // the folder. d.doc is there to be left out by the "*.txt" mask.
  for (const char* n : {"a.txt", "b.txt", "c.txt", "d.doc"}) {
    QFile f(dir.filePath(n));
    f.open(QIODevice::WriteOnly);
  }
  TWDialogs_RK d;
  d.lista_input = dir.path();
  d.valori_input = "*.txt";
  d.SetTipo(TWDialogs_RK::FileSpuntati);
  esegui(d, [&] {
    auto* l = d.pagina()->findChild<QListWidget*>();
    // A failed ASSERT leaves only this lambda; esegui still clicks the button afterwards, so the
    // dialog closes and the test does not hang.
    ASSERT_EQ(l->count(), 3);
    for (int i = 0; i < 3; ++i) l->item(i)->setCheckState(Qt::Checked);
  });
  // The answer holds bare file names without the folder, joined by "|".
  EXPECT_EQ(d.risultato.toString(), "a.txt|b.txt|c.txt");
}

TEST(TWDialogs_RK, StatoCommessaSimboloGiaUsatoDisabilitaConferma) {
  TWDialogs_RK d;
  d.iconeStatiCommessa = {0, 1, 2, 3};
  d.lista_input = QVariantList{QString(), 5, "APERTA", 0};
  d.valori_input = QVariantList{"2", "3"};
  d.SetTipo(TWDialogs_RK::StatoCommessa);
  auto* simbolo = d.pagina()->findChild<QComboBox*>();
  auto* codice = d.pagina()->findChild<QLineEdit*>();
  EXPECT_FALSE(codice->isReadOnly());
  // valori_input lists "2" and "3" as taken, so choosing entry 2 must disable the confirm button
  // and moving to entry 1 must enable it again. The check therefore has to run at every change of
  // symbol, not just at confirmation.
  simbolo->setCurrentIndex(2);
  EXPECT_FALSE(d.BConferma()->isEnabled());
  simbolo->setCurrentIndex(1);
  EXPECT_TRUE(d.BConferma()->isEnabled());
}

TEST(TWDialogs_RK, ModelessHaSoloChiudi) {
  // A dialog that deletes itself has to live on the heap, and QPointer turns null when that
  // happens. The deletion needs a running event loop, which qWaitFor provides for up to a second.
  QPointer<TWDialogs_RK> d = new TWDialogs_RK;
  d->IsModale = false;
  d->lista_input = QVariantList{"uno", "due"};
  d->SetTipo(TWDialogs_RK::Lista);
  d->show();
  EXPECT_FALSE(d->BAnnulla()->isVisible());
  EXPECT_EQ(d->BConferma()->text(), "Chiudi");
  QTest::mouseClick(d->BConferma(), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return d.isNull(); }, 1000));  // frees itself
}

TEST(TWDialogs_RK, TipiDocumentoDalDatabase) {
  QTemporaryDir dir;
  const QString p = orv::test::creaDatabaseVuoto(dir.path());
  {
    // The connection and the query live in this inner block so that they are gone before
    // removeDatabase, which Qt warns about while a connection is still in use.
    QSqlDatabase db = orv::test::apriDatabase(p, "dialogs_tipidoc");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE TIPODOCEM (CODICE VARCHAR(20), DESCRIZIONE VARCHAR(50), "
                       "FLAG_SYS VARCHAR(10), CANCELLATO CHAR(1))"));
    ASSERT_TRUE(q.exec("INSERT INTO TIPODOCEM VALUES ('FAT', 'Fattura', 'VEN', 'N')"));
    // A NULL in CANCELLATO must count as not cancelled: this row is the expected answer when the
    // preselected VEC is missing, since "Documento di trasporto" sorts before "Fattura".
    ASSERT_TRUE(q.exec("INSERT INTO TIPODOCEM VALUES ('DDT', 'Documento di trasporto', 'VEN', NULL)"));
    ASSERT_TRUE(q.exec("INSERT INTO TIPODOCEM VALUES ('OAF', 'Ordine a fornitore', 'ACQ', 'N')"));
    ASSERT_TRUE(q.exec("INSERT INTO TIPODOCEM VALUES ('VEC', 'Vecchio', 'VEN', 'S')"));
    for (const char* preselezione : {"OAF", "VEC"}) {
      TWDialogs_RK d;
      d.Connessione = db;
      d.valore_default = QVariantList{preselezione};
      d.SetTipo(TWDialogs_RK::TipoDocumento);
      auto* g = d.pagina()->findChild<QTreeWidget*>();
      // FAT and DDT share the VEN group and OAF makes the ACQ one.
      EXPECT_EQ(g->topLevelItemCount(), 2);  // two groups
      ASSERT_EQ(esegui(d, [] {}), 1);
      // A cancelled type leaves the first row (by description) current.
      EXPECT_EQ(d.risultato.toList().at(0).toString(),
                QString(preselezione) == "OAF" ? "OAF" : "DDT");
    }
  }
  QSqlDatabase::removeDatabase("dialogs_tipidoc");
}

}  // namespace

namespace {

TEST(TWDialogs_RK, SincronizzazioneListiniDalDatabase) {
  QTemporaryDir dir;
  const QString p = orv::test::creaDatabaseVuoto(dir.path());
  {
    QSqlDatabase db = orv::test::apriDatabase(p, "dialogs_sincro");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE CONNESSIONI (LISTINO VARCHAR(30), SIGLALIS VARCHAR(10))"));
    // BETA has two codes so that the second combo is seen to follow the chosen LISTINO: with A1
    // and G1 let in, it would hold more than the three entries expected below.
    for (const char* r : {"('ALFA', 'A1')", "('BETA', 'B1')", "('BETA', 'B2')", "('GAMMA', 'G1')"})
      ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO CONNESSIONI VALUES %1").arg(r)));
    for (const char* schede : {"DEFAULT", "DEFAULT;ESTATE"}) {
      TWDialogs_RK d;
      d.Connessione = db;
      d.valore_default = QVariantList{"BETA"};
      d.elencoSchedeSconto = [schede] { return QString(schede); };
      d.SetTipo(TWDialogs_RK::SincroListini);
      auto* nome = d.pagina()->findChild<QComboBox*>("NomeListino");
      auto* sigla = d.pagina()->findChild<QComboBox*>("Sigla1");
      ASSERT_TRUE(nome && sigla);
      EXPECT_EQ(nome->currentText(), "BETA");  // the blank first line counts as index 0
      EXPECT_EQ(sigla->count(), 3);            // blank, B1, B2
      // Entry 0 is the blank one, so index 2 picks B2, which must come back at position 1 of the
      // answer.
      ASSERT_EQ(esegui(d, [&] { sigla->setCurrentIndex(2); }), 1);
      const QVariantList r = d.risultato.toList();
      // The answer is read by position, so its size is asserted first: at(12) on a shorter list
      // would be out of range.
      ASSERT_EQ(r.size(), 13);
      EXPECT_EQ(r.at(0).toString(), "BETA");
      EXPECT_EQ(r.at(1).toString(), "B2");
      EXPECT_EQ(r.at(2).toInt(), 1);
      EXPECT_EQ(r.at(6).toString(), "v");
      EXPECT_EQ(r.at(7).toInt(), 3);
      // The discount-sheet group shows only with two sheets or more.
      EXPECT_EQ(r.at(12).toString(), QString(schede) == "DEFAULT" ? "" : "DEFAULT");
    }
  }
  QSqlDatabase::removeDatabase("dialogs_sincro");
}

}  // namespace
