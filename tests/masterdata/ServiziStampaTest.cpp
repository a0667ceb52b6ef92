// The master data's print services: the template chooser's default per table (names bound,
// apostrophes included) and the grid or tree printed as a table with its layout per title.
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTextDocument>

#include "core/datamodule/ServiziStampa.h"
#include "masterdata/services/ServiziStampa.h"
#include "tests/masterdata/SupportoAnagrafiche.h"

namespace orv::test {
namespace {

// The chooser as the windows show it: what it was given is kept, the template it "prints"
// is scripted.
class SceltaDiProva : public ISceltaTemplate {
 public:
  RichiestaSceltaTemplate vista;
  QString stampato;
  int esito = 1;
  int Mostra(const RichiestaSceltaTemplate& r, QString& file) override {
    vista = r;
    file = stampato;
    return esito;
  }
};

struct CasoTipo {
  const char* tipo;
  const char* atteso;
};
class TipoTemplate : public ::testing::TestWithParam<CasoTipo> {};
TEST_P(TipoTemplate, SoloITreTipiNoti) {
  EXPECT_EQ(TipoTemplateStampa(GetParam().tipo), QString::fromLatin1(GetParam().atteso));
}
INSTANTIATE_TEST_SUITE_P(Casi, TipoTemplate,
                         ::testing::Values(CasoTipo{"RTM", "RTM"}, CasoTipo{"rtf", "RTF"},
                                           CasoTipo{"XLS", "XLS"}, CasoTipo{"pdf", "rtm"},
                                           CasoTipo{"", "rtm"}));

class FinestrinaStampa : public SuDatabase {
 protected:
  SceltaDiProva scelta;
};

TEST_F(FinestrinaStampa, SenzaRigaDellaTabellaLaSceltaDiventaPredefinita) {
  scelta.stampato = "/tmp/l'elenco.RTM";
  interazione.risposte = {100};
  EXPECT_EQ(FinestrinaDiStampa(dm, scelta, nullptr, nullptr, "", "elenco.rtm", "art'icoli", "pdf"),
            1);
  EXPECT_EQ(scelta.vista.template_, "ELENCO.RTM");
  EXPECT_EQ(scelta.vista.tipo, "rtm");
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_EQ(interazione.messaggi.first().testo,
            "Template di stampa modificato.\rImpostare il corrente come predefinito?");
  EXPECT_EQ(Sql("select MODULOSTAMPA from MODSTTABELLE where TABELLA = ?", {"ART'ICOLI"}).toString(),
            "l'elenco.RTM");
  // The chooser now starts on it, and choosing it again asks nothing.
  interazione.messaggi.clear();
  FinestrinaDiStampa(dm, scelta, nullptr, nullptr, "Stampa", "elenco.rtm", "art'icoli", "RTM");
  EXPECT_EQ(scelta.vista.template_, "l'elenco.RTM");
  EXPECT_EQ(scelta.vista.caption, "Stampa");
  EXPECT_TRUE(interazione.messaggi.isEmpty());
}

TEST_F(FinestrinaStampa, UnNoLasciaIlPredefinito) {
  Esegui("insert into MODSTTABELLE (TABELLA, MODULOSTAMPA) values ('SOGGETTI', 'SOG.RTM')");
  scelta.stampato = "/tmp/ALTRO.RTM";
  interazione.risposte = {101};
  FinestrinaDiStampa(dm, scelta, nullptr, nullptr, "", "x.rtm", "soggetti", "RTM");
  EXPECT_EQ(scelta.vista.template_, "SOG.RTM");
  EXPECT_EQ(Sql("select MODULOSTAMPA from MODSTTABELLE where TABELLA = 'SOGGETTI'").toString(),
            "SOG.RTM");
}

// The windows' preview, keeping what it was shown.
class AnteprimaDiProva : public IDispositiviStampa {
 public:
  QStringList viste;
  QStringList Stampanti() override { return {}; }
  void Anteprima(QTextDocument& d, const QString& titolo) override {
    viste << titolo + u'\n' + d.toHtml();
  }
  bool Stampa(QTextDocument&, const QString&, int, QString&) override { return false; }
  bool Designer(const QString&) override { return false; }
};

class StampaComponente : public SuDatabase {
 protected:
  void SetUp() override {
    auto a = std::make_unique<AnteprimaDiProva>();
    anteprima = a.get();
    dm.registra<IDispositiviStampa>(std::move(a));
    dm.Cartella_Griglie = dir.filePath("griglie");
    modello.setHorizontalHeaderLabels({"Codice", "Descrizione"});
    auto* padre = new QStandardItem("F1");  // owned by the model
    padre->appendRow({new QStandardItem("A1"), new QStandardItem("Cavo <rosso>")});
    modello.appendRow({padre, new QStandardItem("Famiglia")});
  }
  AnteprimaDiProva* anteprima = nullptr;
  QStandardItemModel modello;
};

TEST_F(StampaComponente, UnAlberoComeTabellaEIlSuoLayoutPerTitolo) {
  ASSERT_TRUE(StampaComponenti(dm, modello, "ListaArticoli", "Articoli", 2));
  ASSERT_EQ(anteprima->viste.size(), 1);
  const QString html = anteprima->viste.first();
  EXPECT_TRUE(html.startsWith("Articoli\n"));
  EXPECT_TRUE(html.contains("Cavo &lt;rosso&gt;"));
  EXPECT_TRUE(html.contains("A1"));
  const QString file = FileLayoutComponente(dm.Cartella_Griglie, "ListaArticoli");
  EXPECT_TRUE(QFileInfo::exists(file));
  // The user hid a column in the preview: the next print of the title keeps it hidden, with
  // the new title.
  LayoutComponente lasciato;
  lasciato.titolo = "Articoli";
  lasciato.colonneNascoste = {"Descrizione"};
  StampaAfterPreview(dm, "ListaArticoli", lasciato);
  ASSERT_TRUE(StampaComponenti(dm, modello, "ListaArticoli", "Articoli 2024", 1));
  EXPECT_TRUE(anteprima->viste.last().startsWith("Articoli 2024\n"));
  EXPECT_FALSE(anteprima->viste.last().contains("Famiglia"));
  LayoutComponente letto;
  ASSERT_TRUE(CaricaLayoutComponente(file, letto));
  EXPECT_EQ(letto.colonneNascoste, QStringList{"Descrizione"});
}

TEST(LayoutComponenteFile, IlTitoloNonEsceDallaCartella) {
  EXPECT_EQ(FileLayoutComponente("/g", "../su"), "/g/.._su.res");
}

}  // namespace
}  // namespace orv::test
