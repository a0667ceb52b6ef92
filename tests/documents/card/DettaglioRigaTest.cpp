// The row detail window's rules and the options of derived documents and merging, on a real
// database.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/card/DettaglioRiga.h"
#include "documents/card/OpzioniDerivati.h"
#include "documents/card/SchedaDocumento.h"
#include "tests/documents/card/SupportoScheda.h"

namespace {

using namespace orv;
using namespace orv::test;

// Drives the row editor and the derived-document options without a window on screen. The row tests
// open a DettaglioRiga over the card's own document, change the current row through its in-memory
// table or through the editor, and read the outcome from that same table, from the recorded
// messages or by SQL. Table and current record are shared, so the wanted row must be located and
// put in edit before the editor acts on it. The option tests work through a settings file in a
// temporary folder: one OpzioniDerivati stores its choices and a later one, built from scratch,
// shows what was remembered.
class Dettaglio : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    PreparaScheda(a);
    memo = &RegistraDialoghi(a);
    // Item 5 exists for the tests that write 5 into ARTICOLO, such as those on the history and on
    // translations.
    a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values (5, 'A5', 'Vite')");
    scheda = CreaSchedaDocumento(a.dm(), "NuovoDocumento_1", 0);
    ASSERT_TRUE(CicloDocumento(a.dm()).NuovoDocumento(scheda->DBDoc(), "FAT", "", "", "70", "",
                                                      "", "", ""));
    scheda->Mostra();
    // The three rows come out numbered 10, 20 and 30; the tests find them by those numbers.
    for (int i = 0; i < 3; ++i) RigaProva(scheda->DBDoc());
    // Messages raised while the document is being prepared are dropped, so a test can compare the
    // whole list with the ones it expects.
    a.interazione().messaggi.clear();
  }
  MemTable& Righe() { return *scheda->DBDoc().TMemDett(); }
  // The detail of row `nriga`, in edit as the window edits it.
  std::unique_ptr<DettaglioRiga> Apri(int nriga) {
    // EXPECT is used here because gtest's ASSERT macros need a function returning void, and Apri
    // returns the editor.
    EXPECT_TRUE(Righe().Locate("NRIGA", nriga));
    auto d = std::make_unique<DettaglioRiga>(a.dm(), scheda->DBDoc(), true);
    EXPECT_TRUE(Righe().Edit());
    return d;
  }
  // Non-owning pointer to the registered dialogs: a test queues its answers there and reads back
  // which captions were asked.
  DialoghiScheda* memo = nullptr;
  std::unique_ptr<SchedaDocumento> scheda;
};

// The anonymous namespace keeps this struct apart from the one of the same name used by the tool's
// tests.
struct CasoDigitato {
  const char* campo;
  const char* testo;
  const char* atteso;
};
class TestoDigitato : public ::testing::TestWithParam<CasoDigitato> {};
// TestoDigitato is static and works on a field name and a text, so these cases need neither a
// database nor a card.
TEST_P(TestoDigitato, IlPuntoDiventaVirgolaSoloNegliImporti) {
  EXPECT_EQ(DettaglioRiga::TestoDigitato(GetParam().campo, GetParam().testo), GetParam().atteso);
}
// The field decides the conversion: in PREZZO each dot becomes a comma, so "1.250." gives
// "1,250,", while LOTTO and SCONTO1 keep theirs. Field names double as test names, which gtest
// wants unique, so a second case on the same field needs another way to be named.
INSTANTIATE_TEST_SUITE_P(Casi, TestoDigitato,
                         ::testing::Values(CasoDigitato{"QTA", "12.5", "12,5"},
                                           CasoDigitato{"PREZZO", "1.250.", "1,250,"},
                                           CasoDigitato{"PREZZONETTO", "-0.5", "-0,5"},
                                           CasoDigitato{"TOTPARZ", "7", "7"},
                                           CasoDigitato{"LOTTO", "A.1", "A.1"},
                                           CasoDigitato{"SCONTO1", "2.5", "2.5"}),
                         [](const auto& i) { return std::string(i.param.campo); });

// The subject picker as a user who picks agent 72; the kinds asked are kept.
class SceltaAgente : public ISelezioneSoggetti {
 public:
  explicit SceltaAgente(TDM_RK& dm) : dm_(dm) {}
  // The chosen subject is left in RisultatoModale whatever esito is. A cancelled pick therefore
  // still offers agent 72, and it is the return value that must stop the row from taking it.
  int SelezionaSoggetto(const QVariant& flags, const QString&, const QString&, const QString&,
                        const QString&, const QString&, const QString&) override {
    quali = flags.toList();
    dm_.RisultatoModale = QStringLiteral(
        "<SOGGETTI><RIGHE><RIGA><PROGRESSIVO>72</PROGRESSIVO><RAGSOC>Bianchi</RAGSOC></RIGA>"
        "</RIGHE></SOGGETTI>");
    return esito;
  }
  void GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml) override {
    // One empty slot per requested field is prepared before the list is filled. The orv::
    // qualifier is needed because the member of the same name would otherwise hide the free
    // function.
    QVariantList campi(dm_.Preleva_Campi_Cliente.size(), QString());
    orv::GetSoggettoFromXMLSoggetti(campi, dm_.Preleva_Campi_Cliente, xml);
    valori = campi;
  }
  QVariantList quali;
  // With 6 the row takes the agent; with 2 the pick counts as abandoned.
  int esito = 6;

 private:
  TDM_RK& dm_;
};

// A padre of 0 means no parent row. The editor field is the name SalvaEdEsci must return for the
// control at fault, empty when the save goes through.
struct CasoNumeri {
  const char* nome;
  int nriga;
  int padre;
  const char* editor;
};
class NumeriDettaglio : public Dettaglio, public ::testing::WithParamInterface<CasoNumeri> {};
TEST_P(NumeriDettaglio, UnNumeroOUnPadreNonValidoTieneAperta) {
  const CasoNumeri& k = GetParam();
  // Row 30 is a component of row 10.
  ASSERT_TRUE(Righe().Locate("NRIGA", 30));
  // Row 30 is edited and posted before Apri, which moves the shared cursor to row 20 and puts that
  // one in edit.
  ASSERT_TRUE(Righe().Edit());
  Righe().SetValue("RIGAPADRE", 10);
  ASSERT_TRUE(Righe().Post());
  auto d = Apri(20);
  Righe().SetValue("NRIGA", k.nriga);
  Righe().SetValue("RIGAPADRE", k.padre);
  EXPECT_EQ(d->SalvaEdEsci(), k.editor);
  // After a refusal the save button is still there; after a successful save it is gone.
  EXPECT_EQ(d->SalvaVisibile(), QString(k.editor) != "");
}
// Number 10 is taken by another row, while 25 is free. Row 30 cannot be a parent because it
// already has row 10 above it, so nesting stops at one level. In PadreSeStessa the row is
// renumbered to 25 and names 25 as its parent, so the check has to compare with the new number,
// not with the old 20.
INSTANTIATE_TEST_SUITE_P(Casi, NumeriDettaglio,
                         ::testing::Values(CasoNumeri{"NumeroDiUnAltraRiga", 10, 0, "EdNRiga"},
                                           CasoNumeri{"PadreCheEFiglio", 20, 30, "EdRigaPadre"},
                                           CasoNumeri{"PadreSeStessa", 25, 25, "EdRigaPadre"},
                                           CasoNumeri{"PadreInCima", 20, 10, ""},
                                           CasoNumeri{"NuovoNumero", 25, 0, ""}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Dettaglio, F9SullAgenteScegliTraGliAgentiERileggeLaTabella) {
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (72, 'Bianchi', 'A')");
  auto scelta = std::make_unique<SceltaAgente>(a.dm());
  // The raw pointer is taken before ownership moves to the data module, so the test can still read
  // the flags and change the outcome.
  SceltaAgente* s = scelta.get();
  a.dm().registra<ISelezioneSoggetti>(std::move(scelta));
  MemTable* agenti = scheda->DBDoc().Tabella("TLookAgenti");
  ASSERT_NE(agenti, nullptr);
  // Agent 72 was inserted after the card had loaded its lookup, so this count does not include it.
  const int prima = agenti->RecordCount();
  auto d = Apri(20);
  // Another key is not handled and must not open the picker, hence the empty list of flags.
  EXPECT_FALSE(d->TastoAgente(Qt::Key_F3));
  EXPECT_TRUE(s->quali.isEmpty());
  ASSERT_TRUE(d->TastoAgente(Qt::Key_F9));
  // Of the six kinds only the fourth is on, the one that asks for agents.
  EXPECT_EQ(s->quali, (QVariantList{false, false, false, true, false, false}));
  EXPECT_EQ(Righe().Value("AGE").toLongLong(), 72);
  // The agent added since the card opened is in the lookup now.
  EXPECT_EQ(agenti->RecordCount(), prima + 1);
  // A picker closed without a choice leaves the agent.
  s->esito = 2;
  EXPECT_FALSE(d->TastoAgente(Qt::Key_F9));
  EXPECT_EQ(Righe().Value("AGE").toLongLong(), 72);
}

TEST_F(Dettaglio, IPulsantiDelContoSvuotanoODiconoCheIlContoNonEValido) {
  auto d = Apri(20);
  Righe().SetValue("CONTABILITA", "99.99.999");
  // The check counts as handled even when the account is wrong; the message is what reports it.
  EXPECT_TRUE(d->ContoPulsante(2));
  EXPECT_EQ(a.interazione().testi(), QStringList{"Codice conto NON valido."});
  EXPECT_TRUE(d->ContoPulsante(1));
  EXPECT_TRUE(Righe().Value("CONTABILITA").toString().isEmpty());
  // With the account now empty, the same button has nothing to check and returns false, as does a
  // number that matches no button.
  EXPECT_FALSE(d->ContoPulsante(2));
  EXPECT_FALSE(d->ContoPulsante(5));
  // A read-only row keeps its account.
  Righe().SetValue("CONTABILITA", "01");
  // The row is posted first, so the read-only editor finds it at rest.
  ASSERT_TRUE(Righe().Post());
  DettaglioRiga bloccata(a.dm(), scheda->DBDoc(), false);
  EXPECT_FALSE(bloccata.ContoPulsante(1));
  EXPECT_EQ(Righe().Value("CONTABILITA").toString().trimmed(), "01");
}

TEST_F(Dettaglio, LoStoricoRiceveIlTitolareELArticoloDellaRiga) {
  scheda->DBDoc().TMemTesta()->SetValue("RAGSOC1", "Rossi");
  auto d = Apri(20);
  Righe().SetValue("ARTICOLO", 5);
  Righe().SetValue("CODCOMPOSTO", "..A5");
  // The order is the contract with the history: customer, item, a zero, customer name, composed
  // code.
  EXPECT_EQ(d->ParametriStorico(), (QVariantList{70, 5, 0, "Rossi", "..A5"}));
}

TEST_F(Dettaglio, UnPrezzoSenzaIvaChiedeLAliquotaPredefinitaUnaRigaAZeroNo) {
  auto d = Apri(20);
  Righe().SetValue("CODIVAART", QVariant());
  // Answer 100 accepts the proposal, and the row is then saved with rate 022.
  a.interazione().risposte = {100};
  EXPECT_EQ(d->SalvaEdEsci(), "");
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"Impostare in automatico l'aliquota predefinita?"});
  // The row is located again before reading, so the check does not depend on where the save left
  // the cursor.
  ASSERT_TRUE(Righe().Locate("NRIGA", 20));
  EXPECT_EQ(Righe().Value("CODIVAART").toString().trimmed(), "022");
  auto z = Apri(10);
  // With price and total both at zero, a missing rate is accepted and no question is asked.
  Righe().SetValue("PREZZO", 0);
  Righe().SetValue("TOTPARZ", 0);
  Righe().SetValue("CODIVAART", QVariant());
  a.interazione().messaggi.clear();
  EXPECT_EQ(z->SalvaEdEsci(), "");
  EXPECT_TRUE(a.interazione().testi().isEmpty());
}

TEST_F(Dettaglio, UnaQuantitaDigitataSiLeggeComeGliImportiERiprezzaLaRiga) {
  auto d = Apri(10);
  // When a comma is present the dot separates thousands, so the text reads 1250.5; at a price of
  // 100 the row total becomes 125050. A lone dot, as in "12.5" below, is the decimal point.
  EXPECT_TRUE(d->Digita("QTA", "1.250,5"));
  EXPECT_DOUBLE_EQ(Righe().Value("QTA").toDouble(), 1250.5);
  EXPECT_DOUBLE_EQ(Righe().Value("TOTPARZ").toDouble(), 125050);
  EXPECT_TRUE(d->Digita("PREZZO", "12.5"));
  EXPECT_DOUBLE_EQ(Righe().Value("PREZZO").toDouble(), 12.5);
  // Text that is not a number is refused and the earlier quantity stays.
  EXPECT_FALSE(d->Digita("QTA", "due"));
  EXPECT_DOUBLE_EQ(Righe().Value("QTA").toDouble(), 1250.5);
}

TEST_F(Dettaglio, LaTraduzioneSiScriveSiCancellaEVuotaSenzaTraduzioneNonFaNulla) {
  scheda->DBDoc().TMemTesta()->SetValue("NAZIONE2", " de ");
  auto d = Apri(10);
  Righe().SetValue("ARTICOLO", 5);
  // The country code from the head is trimmed and put in upper case, so " de " becomes DE.
  EXPECT_EQ(d->Paese(), "DE");
  ASSERT_TRUE(d->TraduzioneVisibile());
  const QString prima = Righe().Value("DESCRIZIONE").toString();
  // Each call to Traduzione uses up one answer, in this order: blank with nothing stored, which
  // does nothing; a first text, which inserts; a second text, which replaces; an empty one, which
  // deletes.
  memo->risposte = {{1, "  "}, {1, "Schraube"}, {1, "Schraube M5"}, {1, ""}};
  EXPECT_FALSE(d->Traduzione());
  EXPECT_EQ(Righe().Value("DESCRIZIONE").toString(), prima);
  EXPECT_EQ(a.Sql("select count(*) from TRADUZIONI").toInt(), 0);
  EXPECT_TRUE(d->Traduzione());
  EXPECT_TRUE(d->Traduzione());
  EXPECT_EQ(memo->chiesti.value(0), "Inserisci/Modifica traduzione per (DE)");
  EXPECT_EQ(Righe().Value("DESCRIZIONE").toString(), "Schraube M5");
  EXPECT_EQ(a.Sql("select TRADUZIONE from TRADUZIONI where ARTICOLO=5 and PAESE='DE'").toString(),
            "Schraube M5");
  // Still one record after two texts: the second updated the translation for item and country
  // instead of adding another.
  EXPECT_EQ(a.Sql("select count(*) from TRADUZIONI").toInt(), 1);
  EXPECT_TRUE(d->Traduzione());
  EXPECT_EQ(a.Sql("select count(*) from TRADUZIONI").toInt(), 0);
}

TEST_F(Dettaglio, SenzaPaeseOSenzaArticoloNessunaTraduzione) {
  auto d = Apri(10);
  // Neither condition is enough alone: first the country is missing, then FR is set but the row
  // still has no item.
  EXPECT_FALSE(d->TraduzioneVisibile());
  scheda->DBDoc().TMemTesta()->SetValue("NAZIONE2", "FR");
  EXPECT_FALSE(DettaglioRiga(a.dm(), scheda->DBDoc(), true).TraduzioneVisibile());
}

TEST_F(Dettaglio, ChiudereSenzaSalvareLasciaLaRigaComEra) {
  auto d = Apri(10);
  const QString prima = Righe().Value("DESCRIZIONE").toString();
  Righe().SetValue("DESCRIZIONE", "cambiata");
  // Closing cancels the pending edit, so the old description returns and the save button
  // disappears.
  d->Chiudi();
  EXPECT_EQ(Righe().Value("DESCRIZIONE").toString(), prima);
  EXPECT_FALSE(d->SalvaVisibile());
}

class Opzioni : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    // Settings go to a folder made for each test, so no test finds choices stored by another.
    a.dm().Cartella_Temporanea_Locale = cartella.path();
  }
  OpzioniDerivati Nuove(const QString& operazione, const QString& tipo) {
    OpzioniDerivati o(a.dm());
    o.operazione = operazione;
    o.doc_orig = o.doc_dest = tipo;
    o.causale_dest = QString();
    // Mostra comes last because the settings section is built from the operation and the two
    // document kinds set above.
    o.Mostra();
    return o;
  }
  QTemporaryDir cartella;
};

TEST_F(Opzioni, LaFusioneDiUnaFatturaRitrovaLeSceltePrecedentiSoloDellaSuaSezione) {
  OpzioniDerivati prima = Nuove("ACCO", "FAT");
  EXPECT_EQ(prima.sezione_conf, "ACCO_FAT_to_FAT");
  EXPECT_FALSE(prima.InfoGeneraliVisibile());
  EXPECT_EQ(prima.righe[OpzioniDerivati::Generiche][1], 4);
  EXPECT_EQ(prima.righe[OpzioniDerivati::Articoli][1], 0);
  // These values differ from the defaults, so finding them again can only come from the stored
  // section.
  prima.righe[OpzioniDerivati::Articoli][1] = 3;
  prima.righe[OpzioniDerivati::Mano][0] = 2;
  prima.AccorpaVoci = false;
  ASSERT_TRUE(prima.Memorizza());
  EXPECT_TRUE(QFile::exists(cartella.filePath("Configurazioni/ConfigurazioniLocali.txt")));
  const OpzioniDerivati dopo = Nuove("ACCO", "FAT");
  EXPECT_EQ(dopo.righe[OpzioniDerivati::Articoli][1], 3);
  EXPECT_EQ(dopo.righe[OpzioniDerivati::Mano][0], 2);
  EXPECT_FALSE(dopo.AccorpaVoci);
  EXPECT_FALSE(dopo.PagineRigheVisibili());
  // A different kind means a different section, ACCO_DDT_to_DDT, so the defaults come back.
  const OpzioniDerivati altra = Nuove("ACCO", "DDT");
  EXPECT_EQ(altra.righe[OpzioniDerivati::Articoli][1], 0);
  EXPECT_TRUE(altra.AccorpaVoci);
}

TEST_F(Opzioni, UnTipoSconosciutoLasciaLaSceltaESiDiceNonTrovato) {
  OpzioniDerivati o = Nuove("CREA", "DDT");
  // More than one kind must be on offer, otherwise keeping DDT after the failed search would prove
  // nothing.
  ASSERT_GT(o.doc2.size(), 1);
  EXPECT_TRUE(o.InfoGeneraliVisibile());
  EXPECT_EQ(o.TipoScelto(), "DDT");
  EXPECT_FALSE(o.SetTipoDocCausaleDoc("ZZZ", ""));
  EXPECT_EQ(o.TipoScelto(), "DDT");
  // An empty code is accepted, unlike an unknown one.
  EXPECT_TRUE(o.SetTipoDocCausaleDoc("", ""));
}

TEST_F(Opzioni, SoloRiepilogativoForzaIlRiferimentoENascondeLePagine) {
  OpzioniDerivati o = Nuove("CREA", "DDT");
  // Includi starts off, so finding it on afterwards shows that summary-only forced it.
  o.Includi = false;
  o.ImpostaSoloRiepilogo(true);
  EXPECT_TRUE(o.Includi);
  EXPECT_FALSE(o.AccorpaVoci);
  EXPECT_FALSE(o.PagineRigheVisibili());
  EXPECT_FALSE(o.IncludiAbilitato());
  o.ImpostaSoloRiepilogo(false);
  EXPECT_TRUE(o.AccorpaVociAbilitato());
}

}  // namespace
