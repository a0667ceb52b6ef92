// The manual update of item costs and prices: one item's rules, the loop over the chosen items
// with its cancel, and the options dialog driven as the user does.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

#include "masterdata/prices/AggiornamentoManuale.h"
#include "masterdata/prices/RegistraPrezzi.h"
#include "masterdata/ui/TWRicalcolaPrezziManualiArticolo_RK.h"
#include "platform/dataset/MemTable.h"
#include "tests/masterdata/SupportoAnagrafiche.h"

namespace {

using orv::SceltaRicalcoloManuale;

// Gives three identical items with figures easy to follow by hand. The gross cost 100 less 30 % is
// the net 70, and 70 less 10 % is the net-net 63. The stored markups of 10 do not match the price
// of 140 on 70, which would be 100 %, so a test can tell a recomputed markup from an untouched
// one.
class Manuale : public orv::test::SuDatabase {
 protected:
  void SetUp() override {
    orv::RegistraServiziPrezzi(dm);
    for (qint64 id : {1, 2, 3})
      Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, PRZQTA, COSTOLORDO, "
             "SCONTOF1, SCONTOE1, COSTONETTO, COSTONETTISSIMO, PARTIDA, ECCEDILIS, SCOLLEGA, PV1, "
             "PV2, PV3, PV4, PV5, PV6, PV7, PV8, RICARICO1, RICARICO2, RICARICO3, RICARICO4, "
             "RICARICO5, RICARICO6, RICARICO7, RICARICO8) values (?, ?, 'ARTICOLO', 1, 100, 30, "
             "10, 70, 63, 'N', 'N', 'N', 140, 140, 140, 140, 140, 140, 140, 140, 10, 10, 10, 10, "
             "10, 10, 10, 10)",
             {id, QStringLiteral("A%1").arg(id)});
  }
  // A column name cannot be a bound parameter, so it is joined into the statement and must be a
  // real column of ARTICOLI. The id is bound, and defaults to the item the single-item cases work
  // on.
  double valore(const QString& campo, qint64 id = 1) {
    return Sql("select " + campo + " from ARTICOLI where PROGRESSIVO=?", {id}).toDouble();
  }
};

// One call of `RicalcolaCostiPrezziArticolo` and the item's figures after it. In the cases below,
// `cosa` 0 changes the costs alone, 1 the prices alone and 2 both.
struct CasoManuale {
  const char* nome;
  int cosa, politica, tipoarr, ncifre;
  bool percentuale;
  double v;
  // The letter selects the cost the markup is measured on: with "N" the net, with "L" the gross,
  // with "I" the net-net. A price of 140 on a gross cost of 100 gives 40, and 126 on a net-net
  // cost of 63 gives 100.
  const char* partida;
  double lordo, netto, nettissimo, pv1, ricarico1;
  const char* scollega;
};

// `Manuale` already brings the GoogleTest base class, so only the parameter interface is added;
// `TestWithParam` would bring in that base a second time.
class RicalcoloArticolo : public Manuale, public ::testing::WithParamInterface<CasoManuale> {};

TEST_P(RicalcoloArticolo, ComeIlCasoDice) {
  const CasoManuale& c = GetParam();
  // Written before the call, so that the recomputation finds the case's letter on the item.
  Esegui("update ARTICOLI set PARTIDA=? where PROGRESSIVO=1", {c.partida});
  dm.RicalcolaCostiPrezziArticolo(1, c.cosa, c.politica, c.tipoarr, c.ncifre, c.percentuale, c.v);
  EXPECT_NEAR(valore("COSTOLORDO"), c.lordo, 1e-9);
  EXPECT_NEAR(valore("COSTONETTO"), c.netto, 1e-9);
  EXPECT_NEAR(valore("COSTONETTISSIMO"), c.nettissimo, 1e-9);
  EXPECT_NEAR(valore("PV1"), c.pv1, 1e-9);
  // The eight prices start equal, so the last one must end like the first; this catches a loop
  // that stops short.
  EXPECT_NEAR(valore("PV8"), c.pv1, 1e-9);
  EXPECT_NEAR(valore("RICARICO1"), c.ricarico1, 1e-9);
  EXPECT_EQ(Sql("select SCOLLEGA from ARTICOLI where PROGRESSIVO=1").toString().trimmed(),
            c.scollega);
  EXPECT_DOUBLE_EQ(valore("COSTOLORDO", 2), 100);  // only that item
}

// Rounding shows in two cases. In SoloPrezziPerDifetto, 140 + 0.7 = 140.7 goes down to 140 with no
// decimals. In ImportoSuCostiEPrezzi the cost stays at 100.005 and the price at 140.005 despite
// the 2 decimals, yet the markup, 99.997 on the net of 70.0035, is expected as 100.
INSTANTIATE_TEST_SUITE_P(
    Manuale, RicalcoloArticolo,
    ::testing::Values(
        // +10 % per eccesso, 2 decimals, SCONTOF1 30: 110 and 77; prices stay, markups on 77.
        CasoManuale{"SoloCosti", 0, 2, 1, 2, true, 10, "N", 110, 77, 69.3, 140, 81.82, "N"},
        // A negative percentage leaves the gross cost; the nets are recomputed all the same.
        CasoManuale{"SoloCostiNegativo", 0, 0, 3, 2, true, -10, "L", 100, 70, 63, 140, 40, "S"},
        CasoManuale{"SoloPrezziInCalo", 1, 1, 3, 2, true, -10, "I", 100, 70, 63, 126, 100, "N"},
        CasoManuale{"SoloPrezziPerDifetto", 1, 2, 2, 0, false, 0.7, "N", 100, 70, 63, 140,
                    100, "N"},
        CasoManuale{"ImportoSuCostiEPrezzi", 2, 2, 0, 2, false, 0.005, "N", 100.005, 70.0035,
                    63.00315, 140.005, 100, "N"},
        // The item's own 10 % on the new net-net cost, below the list price.
        CasoManuale{"PercentualeRicalcolaDaiRicarichi", 2, 2, 3, 2, true, 10, "I", 110, 77,
                    69.3, 76.23, 10, "N"},
        // Another letter: the markups stay as read.
        CasoManuale{"LetteraSconosciuta", 1, 2, 3, 2, true, 10, "X", 100, 70, 63, 154, 10, "N"}),
    [](const auto& i) { return std::string(i.param.nome); });

class Ciclo : public Manuale {
 protected:
  void SetUp() override {
    // This override hides the base one, so it must be called by hand; without it there would be no
    // price services and no items.
    Manuale::SetUp();
    lista.AggiungiCampo("PROGRESSIVO", orv::TipoDato::Intero64);
    lista.AggiungiCampo("SELEZIONATO", orv::TipoDato::Testo, 1);
    ASSERT_TRUE(lista.Open());
    // Item 3 is in the database but not in this list, which lets the tests tell the items on
    // screen from all items. Only item 2 is marked as selected.
    for (qint64 id : {1, 2}) {
      lista.Append();
      lista.SetValue("PROGRESSIVO", id);
      lista.SetValue("SELEZIONATO", id == 2 ? "S" : "N");
      lista.Post();
    }
  }
  // The manual update with a window that confirms `scelta` (quanti -1: the proposed one).
  void conFinestra(SceltaRicalcoloManuale scelta) {
    // The function stands in for the dialog: it gets the captions and the proposed choice, and its
    // `true` means confirmed. `scelta` is captured by value because the call comes after
    // `conFinestra` has returned.
    dm.registra<orv::IAggiornamentoManuale>(std::make_unique<orv::AggiornamentoManuale>(
        dm, [this, scelta](const QStringList& q, SceltaRicalcoloManuale& s) {
          quanti = q;
          proposta = s.quanti;
          // Worked out before `s` is overwritten, otherwise the proposal in `s.quanti` would be
          // lost.
          const int scelto = scelta.quanti < 0 ? s.quanti : scelta.quanti;
          s = scelta;
          s.quanti = scelto;
          return true;
        }));
  }
  orv::MemTable lista;
  QStringList quanti;
  // Starts at a value that is neither a choice (0 to 2) nor the -1 used above, so a window that
  // was never asked cannot pass for a proposal.
  int proposta = -2;
};

TEST_F(Ciclo, SoloISelezionati) {
  // The first value is `quanti` and the fifth the number of decimals; the last two ask for 10 %,
  // so an updated item goes from 100 to 110.
  conFinestra({-1, 0, 2, 3, 2, true, 10});
  dm.AggiornamentoManualeArticoli(lista);
  EXPECT_EQ(quanti, (QStringList{"Aggiorna solo gli articoli selezionati (1)",
                                 "Aggiorna solo gli articoli a video (2)",
                                 "Aggiorna tutti gli articoli di magazzino"}));
  EXPECT_EQ(proposta, 0);
  EXPECT_DOUBLE_EQ(valore("COSTOLORDO", 1), 100);
  EXPECT_DOUBLE_EQ(valore("COSTOLORDO", 2), 110);
  ASSERT_EQ(interazione.avanzamenti.size(), 1);
  EXPECT_EQ(interazione.avanzamenti[0]->richiesta.titolo, "Aggiornamento articoli...");
  EXPECT_TRUE(interazione.avanzamenti[0]->richiesta.annullabile);
}

TEST_F(Ciclo, NienteSelezionatoPropongoQuelliAVideo) {
  // Clears the mark on the rows in memory. With nothing selected the proposal moves from 0 to 1,
  // the items on screen.
  lista.EseguiComandoLocale("update DATASET set SELEZIONATO='N'", {}, false);
  conFinestra({-1, 0, 2, 3, 2, true, 10});
  dm.AggiornamentoManualeArticoli(lista);
  EXPECT_EQ(proposta, 1);
  EXPECT_DOUBLE_EQ(valore("COSTOLORDO", 1), 110);
  EXPECT_DOUBLE_EQ(valore("COSTOLORDO", 2), 110);
  EXPECT_DOUBLE_EQ(valore("COSTOLORDO", 3), 100);
}

TEST_F(Ciclo, AnnullatoConservaIlFatto) {
  // The loop is over all three items and is cancelled at position 1: item 1 is already written and
  // keeps its 110, items 2 and 3 are not reached.
  interazione.annullaAllaPosizione = 1;
  conFinestra({2, 0, 2, 3, 2, true, 10});
  dm.AggiornamentoManualeArticoli(lista);
  EXPECT_DOUBLE_EQ(valore("COSTOLORDO", 1), 110);
  EXPECT_DOUBLE_EQ(valore("COSTOLORDO", 2), 100);
  EXPECT_DOUBLE_EQ(valore("COSTOLORDO", 3), 100);
}

TEST_F(Ciclo, SceltaIncompletaNonCambiaNulla) {
  conFinestra({-1, 0, 2, 3, -1, true, 10});  // no decimals chosen
  dm.AggiornamentoManualeArticoli(lista);
  // Item 2 is the selected one, so it is the item that would have changed had the loop run.
  EXPECT_DOUBLE_EQ(valore("COSTOLORDO", 2), 100);
  EXPECT_TRUE(interazione.avanzamenti.isEmpty());
}

// Needs no database and never shows the dialog: the buttons are clicked in code and the result is
// read from the object afterwards.
TEST(FinestraRicalcoloManuale, ConfermaSoloConTuttiIGruppi) {
  orv::TWRicalcolaPrezziManualiArticolo_RK f({"a", "b", "c"}, 1);
  EXPECT_EQ(f.windowTitle(), "Ricalcolo manuale dei prezzi");
  EXPECT_EQ(f.Quanti->checkedId(), 1);
  EXPECT_TRUE(f.VariazionePercentuale->isChecked());
  EXPECT_FALSE(f.AdvGlowButton2->isEnabled());
  // Three of the four open groups are answered in turn, and confirming must stay disabled after
  // each one.
  for (QButtonGroup* g : {f.NCifre, f.TipoArrotondamento, f.Cosa}) {
    g->button(1)->click();
    EXPECT_FALSE(f.AdvGlowButton2->isEnabled());
  }
  f.Politica->button(2)->click();
  EXPECT_TRUE(f.AdvGlowButton2->isEnabled());
  f.VariazioneAValore->click();
  // A disabled button ignores `click()`, so this depends on the four groups being answered. A new
  // QDialog's result is Rejected, so Accepted below can come only from this click.
  f.AdvGlowButton2->click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  const SceltaRicalcoloManuale s = f.Scelta();
  EXPECT_EQ(s.ncifre, 1);
  EXPECT_EQ(s.tipoarr, 1);
  EXPECT_EQ(s.cosa, 1);
  EXPECT_EQ(s.politica, 2);
  EXPECT_FALSE(s.is_percentuale);
}

}  // namespace
