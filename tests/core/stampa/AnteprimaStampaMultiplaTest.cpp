// The multiple-document print settings window driven offscreen on real documents: each
// document with its own type's template and the window's options, the dating of never-printed
// documents, forwarding to an agent, the rights, and the documents it skips.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/stampa/AnteprimaStampaMultipla.h"
#include "core/ui/TWAnteprimaStampaMultipla_RK.h"
#include "platform/dataset/MemTable.h"
#include "tests/core/stampa/SupportoStampa.h"

namespace {

using namespace orv;
using namespace orv::test;

// Every test in this file works on these three documents, directly or through the derived
// parameterised fixtures. GoogleTest builds a new fixture for each test, so numbers and dates
// written by one test are not seen by the next.
class Multipla : public ::testing::Test {
 protected:
  // Three documents of three different types, all for customer 40, with progressives 1 to 3 and
  // creation dates 1 to 3 March 2024. The tests repeat these values as literals, so a change here
  // must be carried into the expected strings and dates.
  void SetUp() override {
    a.Tipo("FAT", "FATTURA", "FAT.RTM");
    a.Tipo("BOL", "DDT", "BOL.RTM");
    a.Tipo("PRE", "PREVENTIVO", "PRE.RTM");
    // Only FAT receives settings of its own. A window whose list starts with document 1 is
    // expected to show them and to apply them to the BOL and PRE documents too, which is how the
    // tests tell window options from type options.
    a.p.sql("update TIPODOCEM set COPIE=4, NDECIMALIDETT=3, STAMPANTE='Magazzino' where CODICE='FAT'");
    for (const char* t : {"FAT.RTM", "BOL.RTM", "PRE.RTM"}) a.Template(t, "<p>{{NUMERAZIONE}}</p>");
    a.Cliente(40, "cliente@esempio.it");
    a.Documento(1, "FAT", 40, QDate(2024, 3, 1));
    a.Documento(2, "BOL", 40, QDate(2024, 3, 2));
    a.Documento(3, "PRE", 40, QDate(2024, 3, 3));
  }
  // The caller owns the window. As a local of the test body it is destroyed before the fixture
  // members it was built on.
  std::unique_ptr<TWAnteprimaStampaMultipla_RK> Apri(const QStringList& lista = {"1", "2", "3"}) {
    auto w = std::make_unique<TWAnteprimaStampaMultipla_RK>(a.dm(), a.dm().CreaDocumentoDM(), lista);
    w->show();
    return w;
  }
  QStringList Stampati() const {
    QStringList s;
    for (const StampaVista& v : a.stampa->stampe)
      s << QStringLiteral("%1 %2 %3 %4 %5").arg(v.progressivo).arg(v.modello, v.stampante).arg(v.copie)
               .arg(v.destinatario);
    return s;
  }
  AmbienteStampa a;
};

TEST_F(Multipla, OgniDocumentoColSuoTemplateEConLeOpzioniDellaFinestra) {
  auto w = Apri();
  EXPECT_EQ(w->ListaStampanti()->currentText(), "Magazzino");
  EXPECT_EQ(w->CampoCopie()->text(), "4");
  EXPECT_TRUE(w->OpzioneImpostaData()->isChecked());
  EXPECT_EQ(w->CampoData()->date(), QDate::currentDate());
  w->CampoCopie()->setText("2");
  // setText does not emit editingFinished, which Qt sends only on Return or loss of focus, so the
  // signal is raised by hand to make the window take the new value.
  emit w->CampoCopie()->editingFinished();
  w->Premi(AnteprimaStampaMultipla::Stampa);
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(Stampati(), (QStringList{"1 FAT.RTM Magazzino 2 cliente@esempio.it",
                                     "2 BOL.RTM Magazzino 2 cliente@esempio.it",
                                     "3 PRE.RTM Magazzino 2 cliente@esempio.it"}));
  for (const StampaVista& v : a.stampa->stampe) {
    // BOL and PRE have no decimals set in their own rows, yet 3 is expected for them as well: the
    // value comes from the window, which took it from FAT.
    EXPECT_EQ(v.opzioni.decimalidettaglio, 3);
    EXPECT_FALSE(v.anteprimaMail);
    EXPECT_TRUE(v.mapi);
    EXPECT_EQ(v.ragsoc, "Impianti Rossi");
  }
  // Never written back, never asked.
  EXPECT_EQ(a.p.valore("select COPIE from TIPODOCEM where CODICE='FAT'").toInt(), 4);
  EXPECT_TRUE(a.interazione().messaggi.isEmpty());
}

// One way of dating the batch. The entry at index i of attese belongs to the document with
// progressive i + 1.
struct CasoDatazione {
  const char* nome;
  bool impostaData;
  QList<QDate> attese;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const CasoDatazione& c, std::ostream* os) { *os << c.nome; }

// WithParamInterface adds only the parameter. Multipla already derives from testing::Test, and
// TestWithParam would bring in a second Test base.
class Datazione : public Multipla, public ::testing::WithParamInterface<CasoDatazione> {};

TEST_P(Datazione, IDocumentiMaiStampatiPrendonoLaDataScelta) {
  const CasoDatazione& c = GetParam();
  auto w = Apri();
  (c.impostaData ? w->OpzioneImpostaData() : w->OpzioneDataCreazione())->setChecked(true);
  // The date is filled in for both cases. With the creation date option it must be ignored:
  // document 2 then keeps 2 March instead of taking 10 April.
  w->CampoData()->setDate(QDate(2024, 4, 10));
  w->Premi(AnteprimaStampaMultipla::EMail);
  ASSERT_EQ(a.stampa->stampe.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.stampa->stampe[i].dataemiss, c.attese[i]) << i;
    // All three expect number 1, since each is the first of its type: numbering does not run on
    // from one document of the batch to the next.
    EXPECT_EQ(a.stampa->stampe[i].numerazione, "1") << i;
    EXPECT_EQ(a.stampa->stampe[i].stampante, "EMail");
    // The date must reach the document row as well as the print, otherwise a reprint would find a
    // different one.
    EXPECT_EQ(a.p.valore("select DATAEMISS from DOCT where PROGRESSIVO=?", {i + 1}).toDate(),
              c.attese[i]);
  }
}

// The name of the case becomes the suffix of the test name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Casi, Datazione,
    ::testing::Values(
        CasoDatazione{"ImpostaData", true, {QDate(2024, 4, 10), QDate(2024, 4, 10), QDate(2024, 4, 10)}},
        CasoDatazione{"DataDiCreazione", false, {QDate(2024, 3, 1), QDate(2024, 3, 2), QDate(2024, 3, 3)}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Multipla, UnDocumentoGiaNumeratoTieneLaSuaData) {
  // The last argument gives the document number 9 in advance. The window's 10 April must then
  // leave both the 1 February date and the number untouched.
  a.Documento(4, "FAT", 40, QDate(2024, 2, 1), 9);
  auto w = Apri({"4"});
  w->CampoData()->setDate(QDate(2024, 4, 10));
  w->Premi(AnteprimaStampaMultipla::Stampa);
  ASSERT_EQ(a.stampa->stampe.size(), 1);
  EXPECT_EQ(a.stampa->stampe[0].dataemiss, QDate(2024, 2, 1));
  EXPECT_EQ(a.stampa->stampe[0].numerazione, "9");
}

TEST_F(Multipla, InoltroSenzaIndirizziDiAgentiOffreUnIndirizzoVuotoESiFerma) {
  auto w = Apri();
  // The dialog's answer has to be queued before the button is pressed, because the press asks and
  // uses it in the same call. An empty address counts as no recipient, so nothing is printed.
  a.dialoghi->risposte = {QString()};
  w->Premi(AnteprimaStampaMultipla::Inoltra);
  ASSERT_EQ(a.dialoghi->richieste.size(), 1);
  const RichiestaDialogs& r = a.dialoghi->richieste[0];
  EXPECT_EQ(r.tipo, 12);
  EXPECT_EQ(r.capt, CaptionEmailDestinatario);
  EXPECT_TRUE(r.is_modale);
  // The list holds one empty entry rather than none. The customer's own address is not offered,
  // although all three documents have one.
  EXPECT_EQ(r.lista_input.toStringList(), QStringList{QString()});
  EXPECT_TRUE(a.stampa->stampe.isEmpty());
  EXPECT_TRUE(w->isVisible());  // the window stays open
}

TEST_F(Multipla, InoltroAllAgenteSceltoPerTuttiIDocumenti) {
  a.p.sql("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, EMAIL) values (70, 'A', 'AGENTE', "
          "'agente@esempio.it')");
  // The second agent shares the first one's address, so the list offered must contain it once.
  a.p.sql("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, EMAIL) values (71, 'A', 'AGENTE 2', "
          "'agente@esempio.it')");
  auto w = Apri({"1", "2"});
  a.dialoghi->risposte = {QStringLiteral("agente@esempio.it")};
  w->Premi(AnteprimaStampaMultipla::Inoltra);
  EXPECT_EQ(a.dialoghi->richieste[0].lista_input.toStringList(), QStringList{"agente@esempio.it"});
  EXPECT_EQ(a.dialoghi->richieste[0].valore_default.toString(), "agente@esempio.it");
  // The chosen address replaces the customer's on every document and the destination becomes
  // EMail, while the copies stay at the 4 proposed by FAT.
  EXPECT_EQ(Stampati(), (QStringList{"1 FAT.RTM EMail 4 agente@esempio.it",
                                     "2 BOL.RTM EMail 4 agente@esempio.it"}));
}

// stampa and inoltra are the rights given to the user as "S" or "N"; the three flags are the
// expected enabled states of the buttons.
struct CasoDiritti {
  const char* nome;
  const char* stampa;
  const char* inoltra;
  bool email, stampaAbilitata, inoltro;
};
void PrintTo(const CasoDiritti& c, std::ostream* os) { *os << c.nome; }

class DirittiMultipla : public Multipla, public ::testing::WithParamInterface<CasoDiritti> {};

TEST_P(DirittiMultipla, IPulsantiSeguonoIDirittiDellUtente) {
  const CasoDiritti& c = GetParam();
  // Rights are set before the window opens, so the test looks at the state in which the buttons
  // first appear.
  a.Diritti(c.stampa, c.inoltra);
  auto w = Apri();
  EXPECT_TRUE(w->pulsante(AnteprimaStampaMultipla::Esci)->isEnabled());
  EXPECT_EQ(w->pulsante(AnteprimaStampaMultipla::EMail)->isEnabled(), c.email);
  EXPECT_EQ(w->pulsante(AnteprimaStampaMultipla::Stampa)->isEnabled(), c.stampaAbilitata);
  EXPECT_EQ(w->pulsante(AnteprimaStampaMultipla::Inoltra)->isEnabled(), c.inoltro);
}

// E-mail follows the print right and not the forwarding one: with "N" and "S" both EMail and
// Stampa are off while Inoltra stays on.
INSTANTIATE_TEST_SUITE_P(Casi, DirittiMultipla,
                         ::testing::Values(CasoDiritti{"Tutti", "S", "S", true, true, true},
                                           CasoDiritti{"SenzaInoltro", "S", "N", true, true, false},
                                           CasoDiritti{"SenzaStampa", "N", "S", false, false, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Multipla, IDocumentiSaltatiSonoElencatiGliAltriStampati) {
  a.Tipo("NOT", "NOTA");  // no template
  a.Documento(5, "NOT", 40, QDate(2024, 3, 4));
  // No file of this name is created, so document 2 has a template in its type but not on disk, a
  // different reason from document 5, whose type names none.
  a.p.sql("update TIPODOCEM set MODULOSTAMPA='SPARITO.RTM' where CODICE='BOL'");
  // Of seven entries, 1 and 3 are printed and 5, 99 and 2 are reported in list order. "x" and "0"
  // are not usable progressives and are dropped without a report.
  auto w = Apri({"1", "5", "x", "0", "99", "2", "3"});
  w->Premi(AnteprimaStampaMultipla::Stampa);
  EXPECT_EQ(Stampati(), (QStringList{"1 FAT.RTM Magazzino 4 cliente@esempio.it",
                                     "3 PRE.RTM Magazzino 4 cliente@esempio.it"}));
  ASSERT_EQ(w->regole().Saltati().size(), 3);
  EXPECT_EQ(w->regole().Saltati()[0],
            "NOTA non numerato (documento 5): il tipo di documento non ha un template di stampa");
  EXPECT_EQ(w->regole().Saltati()[1], "documento 99: non trovato");
  EXPECT_EQ(w->regole().Saltati()[2],
            "DDT non numerato (documento 2): Template di stampa non trovato. (SPARITO.RTM)");
  // The skipped documents are gathered into one message at the end, a line each, instead of
  // interrupting the batch once per document.
  ASSERT_EQ(a.interazione().messaggi.size(), 1);
  EXPECT_EQ(a.interazione().messaggi[0].testo,
            QString(TestoDocumentiSaltati) + "\r" + w->regole().Saltati().join("\r"));
  // A skipped document is not numbered either.
  EXPECT_TRUE(a.p.valore("select NUMERO from DOCT where PROGRESSIVO=2").isNull());
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

}  // namespace
