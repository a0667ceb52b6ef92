// The choice dialog reached through the main data module: the kinds' answers and fallbacks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QListWidget>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/FinestreDM_RK.h"
#include "core/ui/TWDialogs_RK.h"

namespace {

using orv::TipoDialogs;

// Drives the real modal dialog through DoDialogs. The data module opens windows only through a
// registered IFinestreDM, so the constructor registers one before any test asks.
class Dialoghi : public ::testing::Test {
 protected:
  Dialoghi() : dm(nullptr, dir.path(), QDir(dir.path()).filePath("utente")) {
    dm.registra<orv::IFinestreDM>(std::make_unique<orv::FinestreDM_RK>(dm));
  }
  // Asks the dialog; `azione` acts on it while it is shown, then "Conferma" (or "Annulla").
  int Chiedi(TipoDialogs tipo, const QVariant& input_1, const QVariant& input_2,
             const QVariant& predefinito, QVariant& risultato,
             const std::function<void(orv::TWDialogs_RK&)>& azione = {}, bool conferma = true) {
    // DoDialogs blocks until the dialog closes, so the action is queued beforehand and runs inside
    // the dialog's own event loop. The captured references stay valid because this method has not
    // returned yet.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<orv::TWDialogs_RK*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      // The name is copied while the dialog is open, for checks made after the call.
      visto = d->objectName();
      if (azione) azione(*d);
      QTest::mouseClick(conferma ? d->BConferma() : d->BAnnulla(), Qt::LeftButton);
    });
    return dm.DoDialogs(static_cast<int>(tipo), "Titolo", input_1, input_2, predefinito,
                        risultato, true);
  }

  // Declared before `dm`, whose constructor uses its path; it is also destroyed after `dm`, so the
  // folder outlives the module.
  QTemporaryDir dir;
  orv::TDM_RK dm;
  QString visto;
};

// Hours and minutes come back as one decimal number: 1 and 30 give 1.5. The page's first spin box
// holds the hours, the second the minutes.
TEST_F(Dialoghi, OreEMinutiUnaEMezzaDaUnElemento) {
  QVariant r;
  ASSERT_EQ(Chiedi(TipoDialogs::OreMinuti, {}, {}, {}, r,
                   [](orv::TWDialogs_RK& d) {
                     const auto spin = d.pagina()->findChildren<QSpinBox*>();
                     spin.at(0)->setValue(1);
                     spin.at(1)->setValue(30);
                   }),
            1);
  EXPECT_EQ(r, QVariant(QVariantList{1.5}));
  EXPECT_TRUE(visto.startsWith("WD"));
}

// Neither default can be read, so each falls back on its own: the mode to "n", the decimals to 2.
TEST_F(Dialoghi, ArrotondamentoConModoIllegibile) {
  QVariant r;
  ASSERT_EQ(Chiedi(TipoDialogs::Arrotonda, {}, {}, QVariantList{"x", "tre"}, r), 1);
  EXPECT_EQ(r, QVariant(QVariantList{"n", 2}));
}

// Confirming without a file still answers 1, but the result keeps what the caller had put in it.
// The return value alone does not show that a file was chosen.
TEST_F(Dialoghi, FileSenzaSceltaLasciaIlRisultato) {
  QVariant r = QVariantList{"prima"};
  ASSERT_EQ(Chiedi(TipoDialogs::FileCartella, QVariantList{dir.path(), "*.txt"}, {}, {}, r), 1);
  EXPECT_EQ(r, QVariant(QVariantList{"prima"}));
}

// Cancel answers 2 and still fills the result with the dialog's current value, so callers must
// look at the return value before using it.
TEST_F(Dialoghi, AnnullaRendeDueEIlValoreCorrente) {
  QVariant r;
  EXPECT_EQ(Chiedi(TipoDialogs::Testo, {}, {}, QVariantList{"abc"}, r, {}, false), 2);
  EXPECT_EQ(r, QVariant(QVariantList{"abc"}));
}

struct CasoNumero {
  const char* nome;
  QVariant input;
  double digitato;
  QVariant atteso;
};
// GoogleTest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const CasoNumero& c, std::ostream* os) { *os << c.nome; }

class DialogoNumero : public Dialoghi, public ::testing::WithParamInterface<CasoNumero> {};

TEST_P(DialogoNumero, InteroODecimale) {
  QVariant r;
  ASSERT_EQ(Chiedi(TipoDialogs::Numero, GetParam().input, {}, QVariantList{0}, r,
                   [&](orv::TWDialogs_RK& d) {
                     d.pagina()->findChild<QDoubleSpinBox*>()->setValue(GetParam().digitato);
                   }),
            1);
  ASSERT_EQ(r.toList().size(), 1);
  // Compared as numbers, so the check does not depend on whether the dialog returned an integer or
  // a double.
  EXPECT_EQ(r.toList().at(0).toDouble(), GetParam().atteso.toDouble());
}

// Whole numbers are rounded, not cut: 7.4 gives 7 and 2.6 gives 3. A format that cannot be read
// counts as whole, while the plain value 2 in a list counts as decimal and keeps 3.5.
INSTANTIATE_TEST_SUITE_P(
    Casi, DialogoNumero,
    ::testing::Values(CasoNumero{"intero", orv::InputNumero(orv::FormatoNumero::Intero), 7.4, 7},
                      CasoNumero{"decimale", orv::InputNumero(orv::FormatoNumero::Decimale),
                                 7.25, 7.25},
                      CasoNumero{"due_decimale", QVariantList{2}, 3.5, 3.5},
                      CasoNumero{"illegibile_intero", QVariant("x"), 2.6, 3}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoRipiego {
  const char* nome;
  TipoDialogs tipo;
  QVariant input_1, predefinito, atteso;
};
void PrintTo(const CasoRipiego& c, std::ostream* os) { *os << c.nome; }

class Ripieghi : public Dialoghi, public ::testing::WithParamInterface<CasoRipiego> {};

// Confirms without touching the page, so the result is the default as the dialog understood it, or
// its fallback.
TEST_P(Ripieghi, PredefinitiIllegibili) {
  QVariant r;
  ASSERT_EQ(Chiedi(GetParam().tipo, GetParam().input_1, {}, GetParam().predefinito, r), 1);
  EXPECT_EQ(r, GetParam().atteso);
}

// An unreadable date becomes today, and 05/03/2024 is read day first, as 5 March. A list with no
// default gives -1, no row chosen. The editable list accepts a text that is not among its items
// and returns it bare, not wrapped in a list.
INSTANTIATE_TEST_SUITE_P(
    Casi, Ripieghi,
    ::testing::Values(
        CasoRipiego{"um_quantita", TipoDialogs::UMQta, {}, QVariant(), QVariantList{"PZ", 1.0}},
        CasoRipiego{"data_oggi", TipoDialogs::Data, {}, QVariantList{"non data"},
                    QVariantList{QDate::currentDate()}},
        CasoRipiego{"data_testo", TipoDialogs::Data, {}, QVariantList{"05/03/2024"},
                    QVariantList{QDate(2024, 3, 5)}},
        CasoRipiego{"testo_vuoto", TipoDialogs::Testo, {}, QVariant(), QVariantList{""}},
        CasoRipiego{"lista_nessuna", TipoDialogs::Lista, QVariantList{"a", "b"}, QVariant(),
                    QVariantList{-1}},
        CasoRipiego{"opzioni", TipoDialogs::Opzioni, QVariantList{"a", "b", "c"},
                    QVariantList{2}, QVariantList{2}},
        CasoRipiego{"lista_modificabile", TipoDialogs::ListaModificabile, QVariantList{"a"},
                    QVariant("zz"), QVariant("zz")}),
    [](const auto& info) { return std::string(info.param.nome); });

// The default has one element, yet the answer has all thirteen: positions the caller left out take
// the page's own values.
TEST_F(Dialoghi, SincronizzazioneListiniTrediciElementi) {
  QVariant r;
  ASSERT_EQ(Chiedi(TipoDialogs::SincroListini, {}, {}, QVariantList{"MEF"}, r), 1);
  const QVariantList l = r.toList();
  ASSERT_EQ(l.size(), 13);
  EXPECT_EQ(l.at(2).toInt(), 1);
  EXPECT_EQ(l.at(3).toInt(), 1);
  EXPECT_EQ(l.at(6).toString(), "v");
  EXPECT_EQ(l.at(7).toInt(), 3);
  EXPECT_EQ(l.at(12).toString(), "");
}

// 0 and 17 lie just outside the known kinds. No page is created, but the dialog still opens and
// can be confirmed, and the result stays as it was.
TEST_F(Dialoghi, TipoFuoriIntervalloSenzaPagina) {
  for (int tipo : {0, 17}) {
    orv::TWDialogs_RK d;
    d.SetTipo(tipo);
    EXPECT_EQ(d.pagina(), nullptr) << tipo;
  }
  QVariant r = QVariantList{"fermo"};
  // This test queues its own click because Chiedi takes a TipoDialogs and 17 is not one of them.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<orv::TWDialogs_RK*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->BConferma(), Qt::LeftButton);
  });
  EXPECT_EQ(dm.DoDialogs(17, "x", {}, {}, {}, r, true), 1);
  EXPECT_EQ(r, QVariant(QVariantList{"fermo"}));
}

// With no IFinestreDM registered no dialog can open: the answer is 0, different from both confirm
// and cancel, and the result is untouched. No click is queued because nothing blocks.
TEST(DialoghiSenzaFinestre, RispondeZero) {
  QTemporaryDir dir;
  orv::TDM_RK dm(nullptr, dir.path(), QDir(dir.path()).filePath("utente"));
  QVariant r = 5;
  EXPECT_EQ(dm.DoDialogs(6, "x", {}, {}, {}, r, true), 0);
  EXPECT_EQ(r, QVariant(5));
}

}  // namespace
