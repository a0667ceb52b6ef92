// The lookup editors of the cards: a code from the tables window, a subject from the picker,
// the clear button, and a locked card.
#include <QApplication>
#include <QTimer>

#include "core/ui/TWTabelle_RK.h"
#include "masterdata/ui/EditorTabelle.h"
#include "masterdata/ui/TDBButtonEdit.h"
#include "platform/dataset/MemTable.h"
#include "tests/masterdata/SupportoAnagrafiche.h"

namespace {

using orv::MemTable;
using orv::TDBButtonEdit;
using orv::TipoDato;

// The picker as its contract gives it: a subject chosen, its SOGGETTI values read back.
class SoggettoScelto : public orv::ISelezioneSoggetti {
 public:
  explicit SoggettoScelto(orv::TDM_RK& dm) : dm_(dm) {}
  // Records the flags for the test and leaves its answer in RisultatoModale before returning, as
  // the caller reads the subject from there. 6 means a subject was chosen; a test sets 2 to
  // cancel.
  int SelezionaSoggetto(const QVariant& flags, const QString&, const QString&, const QString&,
                        const QString&, const QString&, const QString&) override {
    flag = flags.toList();
    dm_.RisultatoModale = "<SOGGETTI/>";
    return risposta;
  }
  void GetSoggettoFromXMLSoggetti(QVariant& valori, const QString&) override {
    // One value for each field in Preleva_Campi_Cliente, matched by position. Position 15 goes to
    // a numeric field and holds text on purpose.
    QVariantList v(dm_.Preleva_Campi_Cliente.size(), QString());
    v[0] = "55";
    v[1] = "LIQUIDA SRL";
    v[15] = "non numero";
    valori = v;
  }
  int risposta = 6;
  QVariantList flag;

 private:
  orv::TDM_RK& dm_;
};

// Fixture with a one-record card in memory, an edit bound to its BANCA field and a scripted
// subject picker.
class Editor : public orv::test::SuDatabase {
 protected:
  void SetUp() override {
    orv::RegistraEditorTabelle(dm);
    auto s = std::make_unique<SoggettoScelto>(dm);
    // The data module takes ownership on the next line, so a plain pointer is kept to set the
    // answer and read the flags.
    soggetti = s.get();
    dm.registra<orv::ISelezioneSoggetti>(std::move(s));
    for (const char* c : {"BANCA", "LIQUIDATORE", "RAGSOCLIQ"})
      scheda.AggiungiCampo(c, TipoDato::Testo, 100);
    scheda.AggiungiCampo("PROVV", TipoDato::Reale);
    ASSERT_TRUE(scheda.Open());
    scheda.Append();
    scheda.SetValue("BANCA", "VECCHIA");
    scheda.SetValue("LIQUIDATORE", "1");
    scheda.SetValue("RAGSOCLIQ", "PRIMA");
    // Posting leaves the card in browse state, so a test can tell from the state whether a handler
    // began an edit.
    ASSERT_TRUE(scheda.Post());
    edit.Collega(&scheda, "BANCA");
  }
  // The handler takes the key by reference and may change it; the value it leaves is returned.
  int Tasto(int tasto, const QVariant& dest, QVariant& valori) {
    dm.DBButtonEditKeyDown_Tabelle(&edit, tasto, Qt::NoModifier, valori, dest);
    return tasto;
  }

  // Declared before `edit`, which is bound to it, so the card is destroyed after the edit.
  MemTable scheda;
  TDBButtonEdit edit;
  SoggettoScelto* soggetti = nullptr;
};

// Presses F9 twice and expects the same window both times. QPointer becomes null when its window
// is destroyed, so a new window at a reused address would not pass for the first.
TEST_F(Editor, F9SulleBancheRiusaLaFinestraTrovataPerNome) {
  Esegui("insert into BAPP (CODICE, BANCA, INTERNO) values ('B7', 'BANCA SETTE', 'N')");
  edit.Tag = 1;
  QList<QPointer<orv::TWTabelle_RK>> viste;
  for (int volta = 0; volta < 2; ++volta) {
    // The window loads its rows while it is shown: act once it is the modal one.
    QTimer attesa;
    attesa.setInterval(10);
    QObject::connect(&attesa, &QTimer::timeout, [&] {
      auto* w = qobject_cast<orv::TWTabelle_RK*>(QApplication::activeModalWidget());
      if (!w) return;
      // Stopped before the row is chosen, so that a later tick cannot choose again.
      attesa.stop();
      viste << w;
      EXPECT_EQ(w->objectName(), "Tabella_da_Frame_scadenze_1");
      // Locate moves to the row just inserted and RecNo gives its position; 0 stands for not
      // found.
      const int riga = w->tabelle().dati().Locate("CODICE", "B7") ? w->tabelle().dati().RecNo() : 0;
      w->Scegli(riga);
    });
    attesa.start();
    QVariant valori;
    Tasto(Qt::Key_F9, QVariant(), valori);
    // Closes the edit begun by the first choice, so the second round starts from a stored record.
    if (volta == 0) scheda.Post();
  }
  ASSERT_EQ(viste.size(), 2);
  EXPECT_EQ(viste.at(0), viste.at(1));
  EXPECT_EQ(scheda.Value("BANCA").toString(), "B7");
}

// The destination is a plain 1, not a list of field names: the values are returned to the caller
// and the card does not even enter edit state.
TEST_F(Editor, SoggettoSenzaDestinazioniNonAssegnaMaRendeIValori) {
  edit.Tag = 104;
  QVariant valori;
  Tasto(Qt::Key_F9, QVariant(1), valori);
  EXPECT_EQ(soggetti->flag, (QVariantList{false, false, false, false, true, false}));
  ASSERT_EQ(valori.toList().size(), 18);
  EXPECT_EQ(valori.toList().at(1).toString(), "LIQUIDA SRL");
  EXPECT_EQ(scheda.State(), orv::StatoDataSet::Consultazione);
  EXPECT_EQ(scheda.Value("RAGSOCLIQ").toString(), "PRIMA");
}

// Each position of `dest` names the field that receives the value at the same position. Empty
// names and fields the card lacks are skipped, and the text meant for PROVV is stored as 0.
TEST_F(Editor, SoggettoNelleDestinazioniEProvvigioneNonNumericaZero) {
  edit.Tag = 104;
  QVariantList dest(18, QString());
  dest[0] = "LIQUIDATORE";
  dest[1] = "RAGSOCLIQ";
  dest[2] = "NONESISTE";
  dest[15] = "PROVV";
  QVariant valori;
  Tasto(Qt::Key_F9, dest, valori);
  EXPECT_EQ(scheda.Value("LIQUIDATORE").toString(), "55");
  EXPECT_EQ(scheda.Value("RAGSOCLIQ").toString(), "LIQUIDA SRL");
  EXPECT_EQ(scheda.Value("PROVV").toDouble(), 0.0);
  // Needed because a null also converts to 0.0.
  EXPECT_FALSE(scheda.Value("PROVV").isNull());
}

// After a cancel the caller receives the plain number 1 in place of the list of values.
TEST_F(Editor, PickerAnnullatoRendeUno) {
  edit.Tag = 100;
  soggetti->risposta = 2;
  QVariant valori;
  Tasto(Qt::Key_F9, QVariant(), valori);
  EXPECT_EQ(valori, QVariant(1));
}

struct CasoTasto {
  const char* nome;
  int tasto;
  bool uno;  // valori_campi_prelevati set to 1
};
void PrintTo(const CasoTasto& c, std::ostream* os) { *os << c.nome; }

class TastiEditor : public Editor, public ::testing::WithParamInterface<CasoTasto> {};

// The starting text "intatto" shows whether the handler wrote to `valori` at all.
TEST_P(TastiEditor, AltriTastiRendonoUno) {
  edit.Tag = 1;
  QVariant valori = "intatto";
  Tasto(GetParam().tasto, QVariant(), valori);
  EXPECT_EQ(valori, GetParam().uno ? QVariant(1) : QVariant("intatto"));
}

// F2 leaves the output alone, while Enter and an ordinary letter set it to 1.
INSTANTIATE_TEST_SUITE_P(Casi, TastiEditor,
                         ::testing::Values(CasoTasto{"f2", Qt::Key_F2, false},
                                           CasoTasto{"invio", Qt::Key_Return, true},
                                           CasoTasto{"lettera", Qt::Key_A, true}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The sender is not a TDBButtonEdit, so there is no field to act on; even F9 just gives 1.
TEST_F(Editor, SenzaEditDatiRendeUno) {
  QObject altro;
  QVariant valori;
  int tasto = Qt::Key_F9;
  dm.DBButtonEditKeyDown_Tabelle(&altro, tasto, Qt::NoModifier, valori, QVariant());
  EXPECT_EQ(valori, QVariant(1));
}

// Button 1 clears. The two named fields become null, not empty text, and BANCA keeps its value
// although the edit is bound to it.
TEST_F(Editor, CancellaPulisceLeDueDestinazioniDelLiquidatore) {
  edit.Tag = 104;
  QVariant valori;
  dm.DBButtonEditButtonClick_Tabelle(&edit, 1, valori, QVariantList{"LIQUIDATORE", "RAGSOCLIQ"});
  EXPECT_TRUE(scheda.Value("LIQUIDATORE").isNull());
  EXPECT_TRUE(scheda.Value("RAGSOCLIQ").isNull());
  EXPECT_EQ(scheda.Value("BANCA").toString(), "VECCHIA");
}

TEST_F(Editor, PulsanteDiRicercaChiamaIlGestoreDellaScheda) {
  edit.Tag = 104;
  QVariantList dest(18, QString());
  dest[1] = "RAGSOCLIQ";
  // Button 0 is expected to pass through this handler. The click itself is given no destinations,
  // so the name can reach RAGSOCLIQ only by way of the list captured here.
  edit.OnKeyDown = [&](TDBButtonEdit& e, int& tasto, Qt::KeyboardModifiers m) {
    QVariant v;
    dm.DBButtonEditKeyDown_Tabelle(&e, tasto, m, v, dest);
  };
  QVariant valori;
  dm.DBButtonEditButtonClick_Tabelle(&edit, 0, valori, QVariant());
  EXPECT_EQ(scheda.Value("RAGSOCLIQ").toString(), "LIQUIDA SRL");
}

// With AutoEdit off, both the clear button and F9 must stop before touching the card. Each attempt
// shows its own message, hence two.
TEST_F(Editor, SchedaBloccataNonCambiaNulla) {
  edit.AutoEdit = false;
  edit.Tag = 104;
  QVariant valori;
  dm.DBButtonEditButtonClick_Tabelle(&edit, 1, valori, QVariant());
  Tasto(Qt::Key_F9, QVariantList{"", "RAGSOCLIQ"}, valori);
  EXPECT_EQ(scheda.Value("BANCA").toString(), "VECCHIA");
  EXPECT_EQ(scheda.Value("RAGSOCLIQ").toString(), "PRIMA");
  EXPECT_EQ(interazione.testi(), (QStringList{"Scheda bloccata", "Scheda bloccata"}));
}

}  // namespace
