// The document card's drops, popup commands and head editors on a real database.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/datamodule/ServiziDM.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/card/SchedaDocumento.h"
#include "masterdata/services/ServiziStampa.h"
#include "tests/documents/card/SupportoScheda.h"

namespace {

using namespace orv;
using namespace orv::test;

// The job picker as a user who picks job "C1/1" of customer 71 at the given address.
class VistaCommessa : public VistaScheda {
 public:
  explicit VistaCommessa(TDM_RK& dm) : dm_(dm) {}
  // The choice travels through RisultatoModale of the data module, not through the return value,
  // so the picker has to be built on the same data module as the card under test.
  int SelezionaCommessa(int, int) override {
    ++aperture;
    dm_.RisultatoModale = QStringLiteral(
        "<CANTIERE><RIGHE><RIGA><CODICECOMPLETO>C1</CODICECOMPLETO><CODICECOMPLETO2>C1/1"
        "</CODICECOMPLETO2><CLIENTEFINALE>71</CLIENTEFINALE><RAGSOC2>Cantiere</RAGSOC2>"
        "<CITTA2>Lecco</CITTA2></RIGA></RIGHE></CANTIERE>");
    return 6;
  }
  // Counts the calls, so a test can tell a picker opened again from a job taken out of the cache.
  int aperture = 0;

 private:
  TDM_RK& dm_;
};

// Fixture with one current card. Testa, Righe and DiRiga reach through `scheda`, so they follow
// whichever card was opened last and need one to be open: before Nuova or a direct assignment the
// pointer is null.
class Comandi : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    PreparaScheda(a);
    dialoghi = &RegistraDialoghi(a);
  }
  // Makes an unsaved document of the given type for subject 70 and shows it. The head fields are
  // written before Mostra, so the card is shown with them in place. The reference returned lasts
  // until the next Nuova or Salvato, which replace or destroy the card behind it.
  SchedaDocumento& Nuova(const QString& tipo, const Campi& testa = {}) {
    // The assignment below builds the new card before it destroys the old one, so the old card is
    // closed first.
    if (scheda) scheda->Chiudi();
    scheda = CreaSchedaDocumento(a.dm(), "NuovoDocumento_1", 0);
    EXPECT_TRUE(CicloDocumento(a.dm()).NuovoDocumento(scheda->DBDoc(), tipo, "", "", "70", "", "",
                                                      "", ""));
    MemTable& t = Testa();
    // NuovoDocumento may leave the head already open for writing; Edit is called just when it is
    // not.
    if (t.State() == StatoDataSet::Consultazione) t.Edit();
    for (const auto& [campo, valore] : Campi{{"REGPN", "N"}} + testa) t.SetValue(campo, valore);
    scheda->Mostra();
    return *scheda;
  }
  // A stored document of that type with `righe` rows, saved through a card.
  qint64 Salvato(const QString& tipo, int righe) {
    Nuova(tipo);
    for (int i = 0; i < righe; ++i) RigaProva(scheda->DBDoc(), 10 + i);
    EXPECT_TRUE(scheda->Salva()) << a.interazione().testi().join('|').toStdString();
    // The id has to be read here, as the card is closed and destroyed in the next two lines.
    const qint64 id = scheda->Progressivo();
    scheda->Chiudi();
    scheda.reset();
    // Many tests compare the whole list of messages, so those raised while preparing the document
    // are dropped.
    a.interazione().messaggi.clear();
    return id;
  }
  // Builds the text a drop of documents carries, one RIGA for each id in the order given. A
  // repeated id or a 0 is written as it stands, which lets a test drop the same document twice or
  // an id that matches nothing.
  static QString Documenti(const QList<qint64>& id) {
    QString righe;
    for (qint64 i : id) righe += QStringLiteral("<RIGA><PROGRESSIVO>%1</PROGRESSIVO></RIGA>").arg(i);
    return "<DOCUMENTI><RIGHE>" + righe + "</RIGHE></DOCUMENTI>";
  }
  MemTable& Testa() { return *scheda->DBDoc().TMemTesta(); }
  MemTable& Righe() { return *scheda->DBDoc().TMemDett(); }
  // Reads a field of the row with that NRIGA, without the blanks around it. It moves the current
  // row there and leaves it, so a test that depends on the current row has to locate it again
  // afterwards. If the row is missing, the check fails but the value is still read from whatever
  // row is current.
  QString DiRiga(int nriga, const char* campo) {
    EXPECT_TRUE(Righe().Locate("NRIGA", nriga));
    return Righe().Value(QLatin1String(campo)).toString().trimmed();
  }
  // Ticks each row by its NRIGA. The ASSERT inside a helper leaves the helper alone: after a
  // failure the calling test goes on, with the remaining rows not ticked.
  void Seleziona(std::initializer_list<int> righe) {
    for (int n : righe) ASSERT_TRUE(scheda->CliccaSelezione(n));
  }
  // Not owned: it points to the object RegistraDialoghi returned in SetUp. Tests queue answers in
  // `risposte` and read the titles asked from `chiesti`.
  DialoghiScheda* dialoghi = nullptr;
  std::unique_ptr<SchedaDocumento> scheda;
};

TEST_F(Comandi, DocumentiTrascinatiDaDDTAFatturaDiventanoUnCollegamentoAlSalvataggio) {
  const qint64 ddt = Salvato("DDT", 2);
  SchedaDocumento& s = Nuova("FAT");
  // Two answers for two drops, since the price choice is asked again at each one, as the two
  // titles in `chiesti` confirm.
  dialoghi->risposte = {{1, QVariantList{0}}, {1, QVariantList{0}}};
  // The same delivery note twice: its rows twice, one link.
  ASSERT_TRUE(s.Trascina(Documenti({ddt})));
  ASSERT_TRUE(s.Trascina(Documenti({ddt, 0})));
  EXPECT_EQ(dialoghi->chiesti, QStringList({"Scelta prezzi", "Scelta prezzi"}));
  EXPECT_EQ(s.ImportaDa, QStringList({QString::number(ddt), QString::number(ddt)}));
  // Two rows for each of the two drops make 4. The bound is a minimum, so further rows brought in
  // by the import would not fail the test.
  EXPECT_GE(Righe().RecordCount(), 4);
  EXPECT_TRUE(s.TestaInModifica());
  ASSERT_TRUE(s.Salva()) << a.interazione().testi().join('|').toStdString();
  // ImportaDa holds the id twice, but the save writes the link once: for an invoice with id 12 the
  // field reads "FAT_12|", not "FAT_12|FAT_12|".
  EXPECT_EQ(a.Sql("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=?", {ddt}).toString(),
            "FAT_" + QString::number(s.Progressivo()) + "|");
}

TEST_F(Comandi, UnDocumentoSenzaAssociazioneDaRigheMaNessunCollegamento) {
  const qint64 off = Salvato("OFF", 1);
  SchedaDocumento& s = Nuova("FAT");
  dialoghi->risposte = {{1, QVariantList{0}}};
  ASSERT_TRUE(s.Trascina(Documenti({off})));
  EXPECT_GE(Righe().RecordCount(), 1);
  // The rows come in as they do from a delivery note, but for the pair OFF to FAT no origin is
  // kept, so the save has nothing to link.
  EXPECT_TRUE(s.ImportaDa.isEmpty());
}

TEST_F(Comandi, UnaSceltaPrezziAnnullataNonCambiaNulla) {
  const qint64 ddt = Salvato("DDT", 1);
  SchedaDocumento& s = Nuova("FAT");
  // Nuova leaves the head being edited. Posting it first gives the last check its meaning: a head
  // found in edit afterwards could only have been opened by the drop.
  ASSERT_TRUE(Testa().Post());
  // No answer was queued, which counts as the price dialog being cancelled.
  EXPECT_FALSE(s.Trascina(Documenti({ddt})));
  EXPECT_EQ(Righe().RecordCount(), 0);
  EXPECT_FALSE(s.TestaInModifica());
}

struct CasoIgnorato {
  const char* nome;
  const char* testo;
};
// Comandi is a plain fixture, so the parameter comes from WithParamInterface; the same helpers
// then serve both TEST_F and TEST_P.
class TrascinatoIgnorato : public Comandi, public ::testing::WithParamInterface<CasoIgnorato> {};
TEST_P(TrascinatoIgnorato, UnTestoSconosciutoOVuotoNonFaNulla) {
  SchedaDocumento& s = Nuova("FAT");
  EXPECT_FALSE(s.Trascina(GetParam().testo));
  EXPECT_EQ(Righe().RecordCount(), 0);
  // The refusal has to be silent as well: neither a dialog nor a message, unlike the one of a
  // locked card.
  EXPECT_TRUE(dialoghi->chiesti.isEmpty());
  EXPECT_TRUE(a.interazione().testi().isEmpty());
}
// Three ways to be ignored: text that is blank, well-formed XML whose rows look right under
// another root, and the right root in XML that is cut short.
INSTANTIATE_TEST_SUITE_P(
    Casi, TrascinatoIgnorato,
    ::testing::Values(CasoIgnorato{"Vuoto", "  "},
                      CasoIgnorato{"RadiceSconosciuta", "<SOGGETTI><RIGHE><RIGA><PROGRESSIVO>70"
                                                        "</PROGRESSIVO></RIGA></RIGHE></SOGGETTI>"},
                      CasoIgnorato{"XmlRotto", "<DOCUMENTI><RIGHE>"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Comandi, UnaSchedaBloccataRispondeSoloSchedaBloccata) {
  const qint64 ddt = Salvato("DDT", 1);
  scheda = CreaSchedaDocumento(a.dm(), "VisualizzaDocumento_1", ddt);
  scheda->Mostra();
  // A stored document opens locked. If it did not, the refusals below would prove nothing, so the
  // test stops here.
  ASSERT_FALSE(scheda->Modificabile());
  const int prima = Righe().RecordCount();
  EXPECT_FALSE(scheda->Trascina(Documenti({ddt})));
  EXPECT_FALSE(scheda->VocePopupClick(5));
  // The same message twice, one for the drop and one for the popup command. Neither gets as far as
  // a dialog.
  EXPECT_EQ(a.interazione().testi(), QStringList({"Scheda bloccata.", "Scheda bloccata."}));
  EXPECT_EQ(Righe().RecordCount(), prima);
  EXPECT_TRUE(dialoghi->chiesti.isEmpty());
}

TEST_F(Comandi, UnaDistintaSenzaPadreMetteIComponentiInCima) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values (5, 'A5', 'Vite')");
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values (6, 'A6', 'Dado')");
  SchedaDocumento& s = Nuova("FAT");
  // ART1 is 0 in both rows, so there is no parent item to put the components under and each has to
  // end with RIGAPADRE 0. The second quantity is deliberately not a number.
  ASSERT_TRUE(s.Trascina(
      "<DISTINTA_RK><RIGHE><RIGA><ART1>0</ART1><FORZAPREZZI>N</FORZAPREZZI><ART2>5</ART2>"
      "<QTA>3</QTA></RIGA><RIGA><ART1>0</ART1><FORZAPREZZI>N</FORZAPREZZI><ART2>6</ART2>"
      "<QTA>x</QTA></RIGA></RIGHE></DISTINTA_RK>"));
  ASSERT_EQ(Righe().RecordCount(), 2);
  for (bool r = Righe().First(); r; r = Righe().Next())
    EXPECT_EQ(Righe().Value("RIGAPADRE").toInt(), 0);
  EXPECT_TRUE(Righe().Locate("ARTICOLO", 5));
  EXPECT_DOUBLE_EQ(Righe().Value("QTA").toDouble(), 3);
  EXPECT_TRUE(Righe().Locate("ARTICOLO", 6));
  // The unreadable quantity "x" becomes 1 rather than 0, while the first row keeps its 3.
  EXPECT_DOUBLE_EQ(Righe().Value("QTA").toDouble(), 1);
}

TEST_F(Comandi, UnRiepilogoDiPreventivoForzaIlPrezzoSoloQuandoHaUnValore) {
  // The list price 7 is unlike anything the summary can give, so a price taken from the item by
  // mistake would show.
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, PV1) values (5, 'A5', "
           "'Vite', 7)");
  SchedaDocumento& s = Nuova("FAT");
  ASSERT_TRUE(s.Trascina(
      "<ARTICOLI_DA_PREVENTIVO><RIGHE><RIGA><ARTICOLO>5</ARTICOLO><_QTASEL>2</_QTASEL>"
      "<TOTALEVALORE_OFF>100</TOTALEVALORE_OFF><TOTALEQTA_OFF>3</TOTALEQTA_OFF></RIGA>"
      "</RIGHE></ARTICOLI_DA_PREVENTIVO>"));
  ASSERT_EQ(Righe().RecordCount(), 1);
  Righe().First();
  // The total value over the total quantity, 100 / 3, to five decimals. The row's quantity is the
  // 2 of _QTASEL, not the 3 used for the division.
  EXPECT_DOUBLE_EQ(Righe().Value("PREZZO").toDouble(), 33.33333);
  EXPECT_DOUBLE_EQ(Righe().Value("PREZZONETTO").toDouble(), 33.33333);
  EXPECT_DOUBLE_EQ(Righe().Value("QTA").toDouble(), 2);
}

// The names dropped, relative to the test's own folder, and whether they should reach the
// importer.
struct CasoFile {
  const char* nome;
  QStringList file;
  bool importato;
};
class FileTrascinati : public Comandi, public ::testing::WithParamInterface<CasoFile> {};
TEST_P(FileTrascinati, SoloUnFileXlsEsistenteVaAllImportazione) {
  QTemporaryDir cartella;
  // Empty files are enough, as the importer is replaced below and no content is read. On a file
  // system that ignores case the first two names are one file; no case drops both, so the results
  // hold there too. "assente.xls" is left out on purpose.
  for (const char* n : {"blocco.xls", "blocco.XLS", "note.txt", "altro.xls"}) {
    QFile f(cartella.filePath(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  SchedaDocumento& s = Nuova("FAT");
  QStringList importati;
  // The importer records the name and reports success every time, so a false from TrascinaFile has
  // to come from the checks made before it is called.
  s.setImportatoreXLS([&](TDMDocumento_RK&, const QString& file) {
    importati << QFileInfo(file).fileName();
    return true;
  });
  QStringList file;
  for (const QString& n : GetParam().file) file << cartella.filePath(n);
  EXPECT_EQ(s.TrascinaFile(file), GetParam().importato);
  // With two files that would each do on their own, neither is imported: the drop is refused whole
  // instead of taking the first.
  EXPECT_EQ(importati.size(), GetParam().importato ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(
    Casi, FileTrascinati,
    ::testing::Values(CasoFile{"Minuscolo", {"blocco.xls"}, true},
                      CasoFile{"Maiuscolo", {"blocco.XLS"}, true},
                      CasoFile{"Testo", {"note.txt"}, false},
                      CasoFile{"Due", {"blocco.xls", "altro.xls"}, false},
                      CasoFile{"Mancante", {"assente.xls"}, false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Comandi, FissaAliquotaSenzaSelezioneCambiaSoloLaRigaCorrente) {
  SchedaDocumento& s = Nuova("FAT");
  // The rows are numbered in tens: 10, 20 and 30.
  for (int i = 0; i < 3; ++i) RigaProva(s.DBDoc());
  ASSERT_TRUE(Righe().Locate("NRIGA", 20));
  // The dialog answers with a position, not a code. Counting the codes below '004' that are not
  // cancelled gives the zero-based place of '004' in a list sorted by code: with three such codes
  // before it the answer is 3. Counting also keeps the test independent of how many codes the
  // database holds.
  const int i004 = a.Sql("select count(*) from ALIVA where CODICE<'004' and (CANCELLATO is null "
                         "or CANCELLATO<>'S')")
                       .toInt();
  dialoghi->risposte = {{1, QVariantList{i004}}, {1, QVariantList{i004}}};
  ASSERT_TRUE(s.VocePopupClick(1));
  EXPECT_EQ(dialoghi->chiesti.value(0), "Seleziona codice I.V.A.");
  EXPECT_EQ(DiRiga(10, "CODIVAART"), "022");
  EXPECT_EQ(DiRiga(20, "CODIVAART"), "004");
  EXPECT_EQ(DiRiga(30, "CODIVAART"), "022");
  // With rows selected, those rows whatever the current one.
  Seleziona({10, 30});
  // Row 20 is made current again and put back to "022". Had the command touched the current row
  // besides the ticked ones, it would show as "004".
  ASSERT_TRUE(Righe().Locate("NRIGA", 20));
  ASSERT_TRUE(Righe().Edit());
  Righe().SetValue("CODIVAART", "022");
  ASSERT_TRUE(Righe().Post());
  ASSERT_TRUE(s.VocePopupClick(1));
  EXPECT_EQ(DiRiga(10, "CODIVAART"), "004");
  EXPECT_EQ(DiRiga(20, "CODIVAART"), "022");
  EXPECT_EQ(DiRiga(30, "CODIVAART"), "004");
}

// A popup command by its tag, the row field it writes and the value expected there.
struct CasoFlag {
  int tag;
  const char* campo;
  const char* valore;
};
class Flag : public Comandi, public ::testing::WithParamInterface<CasoFlag> {};
TEST_P(Flag, UnFlagVaSulleRigheSelezionateEMostraSalva) {
  const CasoFlag& k = GetParam();
  const qint64 id = Salvato("FAT", 3);
  scheda = CreaSchedaDocumento(a.dm(), "VisualizzaDocumento_1", id);
  scheda->Mostra();
  ASSERT_TRUE(scheda->BloccaSblocca());
  Seleziona({10, 30});
  // The row left out is compared with its own earlier value, as the starting value differs from
  // field to field.
  const QString prima = DiRiga(20, k.campo);
  ASSERT_TRUE(scheda->VocePopupClick(k.tag));
  EXPECT_EQ(DiRiga(10, k.campo), k.valore);
  EXPECT_EQ(DiRiga(30, k.campo), k.valore);
  EXPECT_EQ(DiRiga(20, k.campo), prima);
  // Unlocking alone does not bring up Salva: the commission test below unlocks the same way and
  // still finds it hidden after its command. So it is the flag that shows it.
  EXPECT_TRUE(scheda->SalvaVisibile());
}
// The tag names each case, so a second case with the same tag would give a duplicate test name.
INSTANTIATE_TEST_SUITE_P(Casi, Flag,
                         ::testing::Values(CasoFlag{5, "STAMPALO", "N"},
                                           CasoFlag{7, "CALCOLALO", "N"},
                                           CasoFlag{8, "NASCONDIPREZZI", "S"},
                                           CasoFlag{2, "PRZFISSO", "S"},
                                           CasoFlag{2001, "MOVMAG", "scarico"}),
                         [](const auto& i) { return std::to_string(i.param.tag); });

TEST_F(Comandi, LaProvvigioneNonMostraSalvaELaDataVaSulleSelezionate) {
  const qint64 id = Salvato("FAT", 2);
  scheda = CreaSchedaDocumento(a.dm(), "VisualizzaDocumento_1", id);
  scheda->Mostra();
  ASSERT_TRUE(scheda->BloccaSblocca());
  Seleziona({10});
  // Answers are used in order: the rate for command 205, then the date for command 11. Nothing is
  // left for the last click of the test, which therefore counts as cancelled.
  dialoghi->risposte = {{1, QVariantList{12.5}}, {1, QVariantList{QDate(2026, 3, 4)}}};
  ASSERT_TRUE(scheda->VocePopupClick(205));
  // PROVV has been written by now, yet Salva stays hidden. The check has to come before the date
  // command, which is a change of another kind.
  EXPECT_FALSE(scheda->SalvaVisibile());
  ASSERT_TRUE(scheda->VocePopupClick(11));
  EXPECT_EQ(dialoghi->chiesti, QStringList({"Assegnazione provvigione", "Data: "}));
  ASSERT_TRUE(Righe().Locate("NRIGA", 10));
  EXPECT_DOUBLE_EQ(Righe().Value("PROVV").toDouble(), 12.5);
  EXPECT_EQ(Righe().Value("DATACONSEGNA").toDate(), QDate(2026, 3, 4));
  ASSERT_TRUE(Righe().Locate("NRIGA", 20));
  EXPECT_DOUBLE_EQ(Righe().Value("PROVV").toDouble(), 0);
  EXPECT_NE(Righe().Value("DATACONSEGNA").toDate(), QDate(2026, 3, 4));
  // A cancelled dialog changes nothing.
  EXPECT_FALSE(scheda->VocePopupClick(11));
}

TEST_F(Comandi, IRicalcoliPassanoPerIlRicalcoloDelDocumento) {
  // Every figure is different, so each result tells which field it came from: 20 is PV1, 30 is PV2
  // and 4 is the net cost.
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, PRZQTA, PV1, PV2, "
           "COSTONETTISSIMO) values (5, 'A5', 'Vite', 1, 20, 30, 4)");
  SchedaDocumento& s = Nuova("FAT");
  ASSERT_TRUE(Righe().Append());
  Righe().SetValue("ARTICOLO", 5);
  Righe().SetValue("QTA", 1);
  // The starting price matches neither list, so the first recalculation cannot pass by leaving it
  // alone.
  Righe().SetValue("PREZZO", 1);
  Righe().SetValue("CODIVAART", "022");
  ASSERT_TRUE(Righe().Post());
  // Command 201 is given again before each recalculation. The row then goes from 1 to 30 with
  // 1002, back to 20 with 1001, and 1090 fills the unit cost with 4.
  ASSERT_TRUE(s.VocePopupClick(201));
  ASSERT_TRUE(s.VocePopupClick(1002));
  EXPECT_DOUBLE_EQ(Righe().Value("PREZZO").toDouble(), 30);
  ASSERT_TRUE(s.VocePopupClick(201));
  ASSERT_TRUE(s.VocePopupClick(1001));
  EXPECT_DOUBLE_EQ(Righe().Value("PREZZO").toDouble(), 20);
  ASSERT_TRUE(s.VocePopupClick(201));
  ASSERT_TRUE(s.VocePopupClick(1090));
  EXPECT_DOUBLE_EQ(Righe().Value("COSTONETTOUNIT").toDouble(), 4);
  EXPECT_TRUE(a.interazione().testi().value(0).contains("1"));
}

TEST_F(Comandi, LaStessaCommessaDueVolteDaUnaSolaRigaDiCache) {
  SchedaDocumento& s = Nuova("FAT");
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (71, 'Verdi')");
  VistaCommessa vista(a.dm());
  s.setVista(&vista);
  MemTable& cache = *s.DBDoc().Tabella("TMemCommesse");
  // A table not yet open counts as empty, so the later comparison holds whether or not the card
  // has opened the cache.
  const int prima = cache.Active() ? cache.RecordCount() : 0;
  ASSERT_TRUE(s.CommessaPulsante(0));
  EXPECT_EQ(Testa().Value("COMMESSA").toString().trimmed(), "C1/1");
  EXPECT_EQ(Testa().Value("FILIDESTDOC").toInt(), 71);
  EXPECT_EQ(Testa().Value("CITTA2").toString(), "Lecco");
  ASSERT_TRUE(s.CommessaPulsante(1));
  EXPECT_EQ(vista.aperture, 2);
  // Both buttons opened the picker and both brought back C1/1, but the cache grew by one row and
  // not by two.
  EXPECT_EQ(cache.RecordCount(), prima + 1);
  ASSERT_TRUE(s.CommessaPulsante(2));
  EXPECT_TRUE(Testa().Value("COMMESSA").toString().trimmed().isEmpty());
  // Clearing the job empties the whole cache, not just the row added here: the count goes to 0
  // whatever `prima` was.
  EXPECT_EQ(cache.RecordCount(), 0);
  // The view is a local of this test while the card belongs to the fixture and outlives it, so the
  // card must let go of the view first.
  s.setVista(nullptr);
}

TEST_F(Comandi, IlSalvataggioDiUnaRicevutaFornitoreAggiornaGliArticoli) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, AGG_COSTI_CON_DOC) values "
           "(5, 'A5', 'Vite', 'S')");
  // An old date, so that the save's own date cannot be mistaken for one already there.
  a.Esegui("update ARTICOLI set DATAULTPREZZO='2020-01-01' where PROGRESSIVO=5");
  SchedaDocumento& s =
      Nuova("RFA", {{"CODICE", "F-1"}, {"DATAEMISS", QDate(2026, 1, 5)}});
  ASSERT_TRUE(Righe().Append());
  Righe().SetValue("ARTICOLO", 5);
  Righe().SetValue("TIPORIGA", "A");
  Righe().SetValue("QTA", 1);
  Righe().SetValue("PREZZO", 40);
  Righe().SetValue("PRZFISSO", "S");
  Righe().SetValue("CODIVAART", "022");
  ASSERT_TRUE(Righe().Post());
  ASSERT_TRUE(s.Salva()) << a.interazione().testi().join('|').toStdString();
  // The same 40 is followed from the stored row to the gross cost of the item.
  EXPECT_DOUBLE_EQ(a.Sql("select PREZZO from DOCD where RIFTESTA=?", {s.Progressivo()}).toDouble(),
                   40);
  EXPECT_DOUBLE_EQ(a.Sql("select COSTOLORDO from ARTICOLI where PROGRESSIVO=5").toDouble(), 40);
  // The date is compared with the one stored in DOCT rather than with the literal above, so the
  // test follows what was really saved.
  EXPECT_EQ(a.Sql("select DATAULTPREZZO from ARTICOLI where PROGRESSIVO=5").toDate(),
            a.Sql("select DATAEMISS from DOCT where PROGRESSIVO=?", {s.Progressivo()}).toDate());
}

TEST_F(Comandi, IlTrasportoPrendeLIvaForzataOQuellaPredefinitaDelModulo) {
  // All defaults are cleared before one is set, which leaves '004' as the single default whatever
  // the database came with. The check two lines down makes sure of it before the card is involved.
  a.Esegui("update ALIVA set PREDEF='N'");
  a.Esegui("update ALIVA set PREDEF='S' where CODICE='004'");
  EXPECT_EQ(a.dm().CodicePredefTabella("ALIVA", "CODICE"), "004");
  SchedaDocumento& s = Nuova("FAT", {{"CODIVATRASP", QVariant()}});
  s.TrasportoInModifica();
  EXPECT_EQ(Testa().Value("CODIVATRASP").toString().trimmed(), "004");
  // Emptied again, so that the second call starts like the first and FORZAIVA is the one
  // difference. The default is still "004", so the "022" shows that the forced code wins over it.
  Testa().SetValue("CODIVATRASP", QVariant());
  Testa().SetValue("FORZAIVA", "022");
  s.TrasportoInModifica();
  EXPECT_EQ(Testa().Value("CODIVATRASP").toString().trimmed(), "022");
}

TEST_F(Comandi, LIvaForzataVaSuTutteLeRigheSeSiAccetta) {
  SchedaDocumento& s = Nuova("FAT");
  RigaProva(s.DBDoc());
  RigaProva(s.DBDoc());
  Testa().SetValue("FORZAIVA", "004");
  // The first question is answered 101, which refuses: the call returns false and the rows stay at
  // "022". The second is answered 100, and the code goes to both rows although none is ticked.
  a.interazione().risposte = {101, 100};
  EXPECT_FALSE(s.IvaForzataCambiata());
  EXPECT_EQ(DiRiga(10, "CODIVAART"), "022");
  EXPECT_TRUE(s.IvaForzataCambiata());
  EXPECT_EQ(DiRiga(10, "CODIVAART"), "004");
  EXPECT_EQ(DiRiga(20, "CODIVAART"), "004");
  // Accepting also carries the forced code to the transport, not just to the rows.
  EXPECT_EQ(Testa().Value("CODIVATRASP").toString().trimmed(), "004");
}

TEST_F(Comandi, IlNumeroDiUnAcquistoGiaInseritoSiSegnalaUnaVolta) {
  // The earlier purchase is written straight to the table, with the same VAT number and document
  // number the new card will carry.
  a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, PIVA1, CODICE, DATAEMISS) "
           "values (900, 'RFA', 'ACQ', '01234567890', 'F-7', ?)",
           {QDate::currentDate()});
  SchedaDocumento& s = Nuova("RFA", {{"PIVA1", "01234567890"}, {"CODICE", "F-7"}});
  s.NumeroUscito();
  // Leaving the field a second time with the same number gives no second message; AvvisoDoppione
  // stays set on the card.
  s.NumeroUscito();
  EXPECT_EQ(a.interazione().testi(), QStringList({"Il documento sembra sia già stato inserito."}));
  EXPECT_TRUE(s.AvvisoDoppione);
}

TEST_F(Comandi, IlMovimentoDellaTestataVaSuTutteLeRigheELeLasciaNonSelezionate) {
  SchedaDocumento& s = Nuova("FAT");
  RigaProva(s.DBDoc());
  RigaProva(s.DBDoc());
  a.interazione().risposte = {100};
  ASSERT_TRUE(s.MovimentoTestaCliccato(0));
  EXPECT_EQ(DiRiga(10, "MOVMAG"), "carico");
  EXPECT_EQ(DiRiga(20, "MOVMAG"), "carico");
  // Nothing is left ticked: the command reached every row without the user's selection and leaves
  // none behind it.
  EXPECT_EQ(s.SetPannelloConta(), 0);
}

// The subject picker as a user who picks subject 71; the kinds asked are kept.
class SceltaSoggetto : public ISelezioneSoggetti {
 public:
  explicit SceltaSoggetto(TDM_RK& dm) : dm_(dm) {}
  // Keeps the kinds it was asked for and leaves subject 71 in RisultatoModale, where the caller
  // looks for the choice. The other search arguments are ignored.
  int SelezionaSoggetto(const QVariant& flags, const QString&, const QString&, const QString&,
                        const QString&, const QString&, const QString&) override {
    quali = flags.toList();
    dm_.RisultatoModale = QStringLiteral(
        "<SOGGETTI><RIGHE><RIGA><PROGRESSIVO>71</PROGRESSIVO><RAGSOC>Verdi</RAGSOC></RIGA>"
        "</RIGHE></SOGGETTI>");
    return 6;
  }
  void GetSoggettoFromXMLSoggetti(QVariant&, const QString&) override {}
  // The flags of the last call alone; an earlier call's are overwritten.
  QVariantList quali;

 private:
  TDM_RK& dm_;
};

// For one button of one document type: the kind of subject it should offer and the head field that
// should receive the choice.
struct CasoSoggetto {
  const char* tipo;
  int tag;
  int quale;  // the kind asked: 0 customers, 1 suppliers
  const char* campo;
};
class Soggetto : public Comandi, public ::testing::WithParamInterface<CasoSoggetto> {};
TEST_P(Soggetto, IlSoggettoSceltoVaInTestaTraIClientiOIFornitori) {
  const CasoSoggetto& k = GetParam();
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (71, 'Verdi')");
  auto scelta = std::make_unique<SceltaSoggetto>(a.dm());
  // The plain pointer is taken before the object is moved into the data module, which owns it from
  // then on; the test needs it to read `quali`.
  SceltaSoggetto* s = scelta.get();
  a.dm().registra<ISelezioneSoggetti>(std::move(scelta));
  SchedaDocumento& c = Nuova(k.tipo);
  ASSERT_TRUE(c.SoggettoPulsante(k.tag));
  ASSERT_EQ(s->quali.size(), 6);
  // Exactly one of the six flags may be set, at the place given by `quale`: for RFA that is false,
  // true and then four times false. The size is asserted first, so the index stays within the
  // list.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s->quali[i].toBool(), i == k.quale) << i;
  EXPECT_EQ(Testa().Value(k.campo).toInt(), 71);
}
// The kind depends on both type and button. ODT has two cases, suppliers for the document's
// subject and customers for the goods' one, which is why the test name joins type and tag.
INSTANTIATE_TEST_SUITE_P(Casi, Soggetto,
                         ::testing::Values(CasoSoggetto{"FAT", 1, 0, "FILIDESTDOC"},
                                           CasoSoggetto{"RFA", 1, 1, "FILIDESTDOC"},
                                           CasoSoggetto{"ODT", 1, 1, "FILIDESTDOC"},
                                           CasoSoggetto{"ODT", 2, 0, "FILIDESTMERCE"}),
                         [](const auto& i) {
                           return std::string(i.param.tipo) + std::to_string(i.param.tag);
                         });

TEST_F(Comandi, UnaSchedaBloccataOffreLaSchedaDelSoggetto) {
  const qint64 id = Salvato("FAT", 1);
  scheda = CreaSchedaDocumento(a.dm(), "VisualizzaDocumento_1", id);
  scheda->Mostra();
  // The offer is declined, so no card is opened; the button returns false because the head was not
  // changed.
  a.interazione().risposte = {101};
  EXPECT_FALSE(scheda->SoggettoPulsante(1));
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"Scheda bloccata.\rSi desidera comunque aprire la scheda anagrafica del "
                        "cliente/fornitore?"});
}


// The item cards opened, as a user who sees them: (id, with the price-list links page).
class SchedeArticolo : public IServiziVariDM {
 public:
  bool CaricaSettori() override { return false; }
  MemTable& TMemSettori() override { return settori_; }
  // Records the item and whether the links page was asked for; the middle argument is dropped. The
  // order of the entries is the order of opening.
  void VisualizzaSchedaArticolo(qint64 id, qint64, bool connessioni) override {
    aperte << qMakePair(id, connessioni);
  }
  void ApriSchedaCliente(qint64) override {}
  void ApriSchedaImpianto(qint64) override {}
  bool EAN13Valido(QString&, QString&, const QString&) override { return false; }
  std::unique_ptr<MemTable> FromXMLContattiToMemTable(const QString&, const QString&) override {
    return nullptr;
  }
  QList<QPair<qint64, bool>> aperte;

 private:
  MemTable settori_;
};

// Adds to Comandi a service that records the item cards opened, and two items that differ where
// the tests need it: 5 has a barcode and stock to spare, 6 has no barcode and more ordered by
// customers than it can cover.
class ComandiPropri : public Comandi {
 protected:
  void SetUp() override {
    // The base comes first: it prepares the environment whose data module and database are used
    // below.
    Comandi::SetUp();
    auto s = std::make_unique<SchedeArticolo>();
    schede = s.get();
    a.dm().registra<IServiziVariDM>(std::move(s));
    // Chosen so that the availability differs in sign: 10 + 4 - 3 = 11 for item 5, and 1 + 0 - 5 =
    // -4 for item 6, until a save moves the stock.
    a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, DESCR3, "
             "CODICEEAN13, GIAC, QTAODC, QTAOAF) values (5, 'F', 'C', 'A5', 'Vite', null, "
             "'8001234567890', 10, 3, 4)");
    a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, DESCR3, "
             "GIAC, QTAODC, QTAOAF) values (6, 'F', 'C', 'A6', 'Dado', null, 1, 5, 0)");
  }
  // A row of the item, posted.
  void RigaArticolo(qint64 articolo, const QString& codlis = QString()) {
    ASSERT_TRUE(Righe().Append());
    Righe().SetValue("ARTICOLO", articolo);
    // Item 0 means a row without item, which gets type "G" instead of "A". Tests use it as the row
    // that item commands must pass over.
    Righe().SetValue("TIPORIGA", articolo > 0 ? "A" : "G");
    Righe().SetValue("DESCRIZIONE", "voce");
    Righe().SetValue("QTA", 1);
    Righe().SetValue("PREZZO", 10);
    Righe().SetValue("CODIVAART", "022");
    Righe().SetValue("CODLIS", codlis);
    ASSERT_TRUE(Righe().Post()) << Righe().UltimoErrore().toStdString();
  }
  // A stored invoice with rows of items 5 and 6 and one without item, opened read-only.
  SchedaDocumento& Memorizzata() {
    // The rows end up as NRIGA 10 for item 5, 20 for item 6 and 30 without item. Saving moves the
    // stock, so tests that start here read the items' figures from the database instead of
    // trusting those of SetUp. Messages and progress windows of the preparation are cleared at the
    // end.
    Nuova("FAT");
    RigaArticolo(5);
    RigaArticolo(6);
    RigaArticolo(0);
    EXPECT_TRUE(scheda->Salva()) << a.interazione().testi().join('|').toStdString();
    const qint64 id = scheda->Progressivo();
    scheda->Chiudi();
    scheda = CreaSchedaDocumento(a.dm(), "VisualizzaDocumento_1", id);
    scheda->Mostra();
    a.interazione().messaggi.clear();
    a.interazione().avanzamenti.clear();
    return *scheda;
  }
  // Owned by the data module; this is just a way to read what it recorded.
  SchedeArticolo* schede = nullptr;
};

TEST_F(ComandiPropri, LaManodoperaSiLeggeDaiTrePrefissiConLaDescrizioneBreveTroncata) {
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, DESCR3) "
           "values (20, 'TEC', 'STD', 'OP1', 'Operaio', 'Operaio specializzato notte')");
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE) values "
           "(21, 'TEC', 'FES', 'OP2', 'Festivo')");
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE) values "
           "(22, 'TEC', 'XXX', 'OP3', 'Altro')");
  SchedaDocumento& s = Nuova("FAT");
  const QList<VoceManodopera>& v = s.VociManodopera();
  // Three items share the family TEC, but the category XXX is not among those read, so two entries
  // remain: STD in group 0 and FES in group 2.
  ASSERT_EQ(v.size(), 2);
  // A short description the same as the long one shows the code alone.
  EXPECT_EQ(v[0].gruppo, 0);
  EXPECT_EQ(v[0].articolo, 20);
  // The short description is cut to its first 15 characters, "Operaio special", and the code
  // follows in brackets.
  EXPECT_EQ(v[0].testo, "Operaio special (OP1)");
  EXPECT_EQ(v[1].gruppo, 2);
  EXPECT_EQ(v[1].testo, "OP2");
  ASSERT_TRUE(s.Manodopera(20));
  ASSERT_EQ(Righe().RecordCount(), 1);
  EXPECT_EQ(Righe().Value("ARTICOLO").toInt(), 20);
  EXPECT_DOUBLE_EQ(Righe().Value("QTA").toDouble(), 1);
  // The new row is already posted, while the head stays in edit: the document has changed and is
  // still to be saved.
  EXPECT_FALSE(s.RigheInModifica());
  EXPECT_TRUE(s.TestaInModifica());
  // The function given says that no optional column is shown, so the labour entry does not depend
  // on the grid's columns.
  EXPECT_TRUE(s.VociVisibili([](const QString&) { return false; }).manodopera);
}

// The labour items are read when first asked for (the popup), once per card: the many cards a
// bulk derivation opens read none.
TEST_F(ComandiPropri, LaManodoperaSiLeggeAllaPrimaRichiestaUnaVoltaPerScheda) {
  SchedaDocumento& s = Nuova("FAT");
  // Inserted after the card was shown: finding it proves that opening the card had not read the
  // list.
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE) values "
           "(20, 'TEC', 'STD', 'OP1', 'Operaio')");
  ASSERT_EQ(s.VociManodopera().size(), 1);
  EXPECT_EQ(s.VociManodopera()[0].articolo, 20);
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE) values "
           "(21, 'TEC', 'FES', 'OP2', 'Festivo')");
  // The second item exists in the database but the list still has one entry, as this card keeps
  // what it read the first time.
  EXPECT_EQ(s.VociManodopera().size(), 1);
}

TEST_F(ComandiPropri, UnaSchedaBloccataNonAggiungeManodoperaNeScheda) {
  const qint64 id = Salvato("FAT", 1);
  scheda = CreaSchedaDocumento(a.dm(), "VisualizzaDocumento_1", id);
  scheda->Mostra();
  const int prima = Righe().RecordCount();
  // Both commands refuse with the same message and add no row, whichever item or sheet they are
  // given.
  EXPECT_FALSE(scheda->Manodopera(5));
  EXPECT_FALSE(scheda->ImponiSchedaSconto(2));
  EXPECT_EQ(Righe().RecordCount(), prima);
  EXPECT_EQ(a.interazione().testi(), QStringList({"Scheda bloccata.", "Scheda bloccata."}));
}

TEST_F(ComandiPropri, LeConsultazioniApronoLaFinestraGiustaPerLaRigaCorrente) {
  SchedaDocumento& s = Nuova("FAT");
  RigaArticolo(5);
  RigaArticolo(0, "ACME|X-1");
  RigaArticolo(0, "ACME|");
  ASSERT_TRUE(Righe().Locate("NRIGA", 10));
  // Kept now because the document window expects the id of the row, not its number or its item.
  const qint64 id10 = Righe().Value("PROGRESSIVO").toLongLong();
  s.ApriAnagraficaArticoli();
  ASSERT_TRUE(s.DocumentiDisimpegno());
  ASSERT_TRUE(s.VisualizzaSchedaArticolo());
  ASSERT_TRUE(s.CercaSuListiniProduttori());
  ASSERT_EQ(dialoghi->finestre.size(), 2);
  EXPECT_EQ(dialoghi->finestre[0], qMakePair(20, QVariant(1)));
  EXPECT_EQ(dialoghi->finestre[1].first, 100);
  // The id of the current row stands third in the list; the other places are 0 or empty strings.
  EXPECT_EQ(dialoghi->finestre[1].second.toList(),
            (QVariantList{0, 0, id10, QString(), QString()}));
  // The same item twice: first its plain card, then, for the price-list search, the card with the
  // links page. A row with an item is thus searched through its card.
  EXPECT_EQ(schede->aperte, (QList<QPair<qint64, bool>>{{5, false}, {5, true}}));
  // Without an item: no card; the price list is searched only for a full "list|code".
  ASSERT_TRUE(Righe().Locate("NRIGA", 20));
  EXPECT_FALSE(s.VisualizzaSchedaArticolo());
  EXPECT_TRUE(s.CercaSuListiniProduttori());
  ASSERT_TRUE(Righe().Locate("NRIGA", 30));
  // "ACME|" has a list but no code after the bar, so there is nothing to look for, while
  // "ACME|X-1" was accepted above. Neither opened an item card, as the count below confirms.
  EXPECT_FALSE(s.CercaSuListiniProduttori());
  EXPECT_EQ(schede->aperte.size(), 2);
}

TEST_F(ComandiPropri, LeQuantitaDaOrdiniEDisponibilitaVengonoDagliArticoliSenzaModificareLaTestata) {
  Memorizzata();
  ASSERT_TRUE(scheda->BloccaSblocca());
  ASSERT_FALSE(scheda->TestaInModifica());
  // Taken from whichever row is current and compared with row 10 later; this works because all the
  // rows were written with price 10.
  const double prezzo = Righe().Value("PREZZO").toDouble();
  ASSERT_TRUE(Righe().Locate("NRIGA", 20));
  ASSERT_TRUE(scheda->RecuperaInfoOrdini());
  // The command goes through all the rows, and has to come back to the one the user was on.
  EXPECT_EQ(Righe().Value("NRIGA").toInt(), 20);
  EXPECT_FALSE(scheda->TestaInModifica());
  // The figures as the items hold them now (the save moved the stock).
  for (const auto& [nriga, articolo] : {std::pair{10, 5}, std::pair{20, 6}}) {
    // Reads one figure of the item straight from its table. A column name cannot be a bound
    // parameter, so it is put into the text, and the id alone is bound.
    const auto di = [&](const char* c) {
      return a.Sql(QStringLiteral("select %1 from ARTICOLI where PROGRESSIVO=?").arg(c),
                   {articolo})
          .toDouble();
    };
    ASSERT_TRUE(Righe().Locate("NRIGA", nriga));
    EXPECT_DOUBLE_EQ(Righe().Value("_QTAODC").toDouble(), di("QTAODC")) << nriga;
    EXPECT_DOUBLE_EQ(Righe().Value("_QTAOAF").toDouble(), di("QTAOAF")) << nriga;
    // Availability is the stock plus what suppliers owe minus what customers ordered, worked out
    // here from the database and not from the other columns of the row.
    EXPECT_DOUBLE_EQ(Righe().Value("_DISP").toDouble(), di("GIAC") + di("QTAOAF") - di("QTAODC"))
        << nriga;
    EXPECT_DOUBLE_EQ(Righe().Value("_GIAC").toDouble(), di("GIAC")) << nriga;
  }
  EXPECT_DOUBLE_EQ(a.Sql("select QTAOAF from ARTICOLI where PROGRESSIVO=5").toDouble(), 4);
  ASSERT_TRUE(Righe().Locate("NRIGA", 30));
  // A row without item is skipped, which leaves the field null and not 0.
  EXPECT_TRUE(Righe().Value("_GIAC").isNull());
  ASSERT_TRUE(Righe().Locate("NRIGA", 10));
  EXPECT_DOUBLE_EQ(Righe().Value("PREZZO").toDouble(), prezzo);
  ASSERT_EQ(a.interazione().avanzamenti.size(), 1);
  EXPECT_EQ(a.interazione().avanzamenti[0]->richiesta.titolo, "Calcolo...");
  EXPECT_TRUE(a.interazione().avanzamenti[0]->richiesta.annullabile);
}

TEST_F(ComandiPropri, UnCalcoloAnnullatoTieneLeRigheGiaFatte) {
  SchedaDocumento& s = Nuova("FAT");
  RigaArticolo(5);
  RigaArticolo(6);
  // Cancelled at position 1, after the first row: row 10 keeps its stock of 10, row 20 is never
  // filled, and the call returns false. The document was not saved, so the stock is still the one
  // SetUp inserted.
  a.interazione().annullaAllaPosizione = 1;
  EXPECT_FALSE(s.RecuperaInfoOrdini());
  ASSERT_TRUE(Righe().Locate("NRIGA", 10));
  EXPECT_DOUBLE_EQ(Righe().Value("_GIAC").toDouble(), 10);
  ASSERT_TRUE(Righe().Locate("NRIGA", 20));
  EXPECT_TRUE(Righe().Value("_GIAC").isNull() || Righe().Value("_GIAC").toDouble() == 0);
}

TEST_F(ComandiPropri, SegnalaBarcodeSelezionaSoloLeRigheDegliArticoliSenza) {
  SchedaDocumento& s = Nuova("FAT");
  RigaArticolo(5);
  RigaArticolo(6);
  RigaArticolo(0);
  // Two rows that should not be reported are ticked first, to prove that the command replaces the
  // selection instead of adding to it.
  Seleziona({10, 30});
  ASSERT_TRUE(Righe().Locate("NRIGA", 30));
  EXPECT_TRUE(s.SegnalaBarcodeAssenti());
  // Checked before any call to DiRiga, which would move the current row itself.
  EXPECT_EQ(Righe().Value("NRIGA").toInt(), 30);
  EXPECT_EQ(DiRiga(10, "SELEZIONATO"), "N");
  EXPECT_EQ(DiRiga(20, "SELEZIONATO"), "S");
  // A row without item has no barcode to miss, so it is not reported.
  EXPECT_EQ(DiRiga(30, "SELEZIONATO"), "N");
  EXPECT_EQ(s.TestoSelezione(), "NR. RIGHE SELEZIONATE: 1 SU 3");
  // Once item 6 has a code nothing is missing; the barcode is looked up again in the database at
  // each call.
  a.Esegui("update ARTICOLI set CODICEEAN13='8001234567891' where PROGRESSIVO=6");
  EXPECT_FALSE(s.SegnalaBarcodeAssenti());
  // Nothing missing: the selection stays as it was.
  EXPECT_EQ(DiRiga(20, "SELEZIONATO"), "S");
  EXPECT_EQ(a.interazione().testi(),
            QStringList({"Sono state selezionate le righe di articoli con barcode non assegnato.",
                         "Ogni riga del documento contenente articoli ha assegnato un barcode."}));
}

TEST_F(ComandiPropri, AssegnaBarcodeSenzaCollegamentiOffreUnaSceltaVuotaCheFerma) {
  SchedaDocumento& s = Nuova("FAT");
  RigaArticolo(6);
  // The dialog is confirmed, but with an empty choice. That stops the command like a cancel would:
  // it returns false, ticks nothing and says nothing.
  dialoghi->risposte = {{1, QString()}};
  EXPECT_FALSE(s.AssegnaBarcodeAssenti());
  EXPECT_EQ(dialoghi->chiesti, QStringList{"Imposta grossista di riferimento"});
  EXPECT_EQ(DiRiga(10, "SELEZIONATO"), "N");
  EXPECT_TRUE(a.interazione().testi().isEmpty());
}

// The template chooser as a user who prints: what it was asked to print.
class SceltaRegistrata : public ISceltaTemplate {
 public:
  // Answers at once with the template proposed and copies out the barcodes of the detail rows. A
  // request without detail adds a template but no list, so the two records need not have the same
  // length.
  int Mostra(const RichiestaSceltaTemplate& r, QString& fileTemplate) override {
    fileTemplate = r.template_;
    templateChiesti << r.template_;
    if (r.DDettaglio) {
      // The request holds the detail as const, but reading it means moving its cursor.
      DataSet& d = const_cast<DataSet&>(*r.DDettaglio);
      QStringList codici;
      for (bool ok = d.First(); ok; ok = d.Next()) codici << d.Value("CBARCODE").toString();
      barcode << codici;
    }
    return 1;
  }
  QStringList templateChiesti;
  QList<QStringList> barcode;
};

class VistaStampa : public VistaScheda {
 public:
  // The chooser is a member of the view, so the pointer is good for as long as the view lives.
  ISceltaTemplate* SceltaTemplate() override { return &scelta; }
  SceltaRegistrata scelta;
};

TEST_F(ComandiPropri, LElencoConBarcodeStampaSoloLeRigheDegliArticoliCheNeHanno) {
  SchedaDocumento& s = Memorizzata();
  // Without a chooser (the headless card) nothing is printed.
  EXPECT_FALSE(s.StampaBarcode());
  // Local to the test, while the card lives on in the fixture; it is unhooked on the last line for
  // that reason.
  VistaStampa vista;
  s.setVista(&vista);
  ASSERT_TRUE(s.StampaBarcode());
  ASSERT_EQ(vista.scelta.templateChiesti.size(), 1);
  EXPECT_EQ(vista.scelta.templateChiesti[0].toUpper(), "BARCODDOCUMENTO.RTM");
  // Of the three rows one is printed: item 6 has no barcode and the last row has no item.
  EXPECT_EQ(vista.scelta.barcode, QList<QStringList>{{"8001234567890"}});
  // No row with a barcode: no chooser at all.
  ASSERT_TRUE(Righe().Locate("NRIGA", 10));
  // Row 10 was the one with a barcode. The count of templates stays at 1, so the refusal comes
  // before the chooser is asked.
  ASSERT_TRUE(Righe().Delete());
  EXPECT_FALSE(s.StampaBarcode());
  EXPECT_EQ(vista.scelta.templateChiesti.size(), 1);
  s.setVista(nullptr);
}

TEST_F(ComandiPropri, LaSchedaScontoVaSoloSulleSelezionateConArticoloEPrezzoLibero) {
  SchedaDocumento& s = Nuova("FAT", {{"RIFSCHEDASCONTO", "PROPRIA"}});
  RigaArticolo(5);
  RigaArticolo(6);
  RigaArticolo(0);
  // All three rows start from the same old sheet and are all ticked, so what sets them apart is
  // the row itself: 10 has an item and a free price, 20 a fixed price, 30 no item.
  for (int n : {10, 20, 30}) {
    ASSERT_TRUE(Righe().Locate("NRIGA", n));
    ASSERT_TRUE(Righe().Edit());
    Righe().SetValue("RIFSCHEDASCONTO", "VECCHIA");
    Righe().SetValue("PRZFISSO", n == 20 ? "S" : "N");
    ASSERT_TRUE(Righe().Post());
  }
  Seleziona({10, 20, 30});
  ASSERT_TRUE(s.ImponiSchedaSconto(2));
  // Row 10 alone loses its sheet. The head's own "PROPRIA" is not touched, though the head is now
  // in edit.
  EXPECT_EQ(DiRiga(10, "RIFSCHEDASCONTO"), "");
  EXPECT_EQ(DiRiga(20, "RIFSCHEDASCONTO"), "VECCHIA");
  EXPECT_EQ(DiRiga(30, "RIFSCHEDASCONTO"), "VECCHIA");
  EXPECT_EQ(Testa().Value("RIFSCHEDASCONTO").toString(), "PROPRIA");
  EXPECT_TRUE(s.TestaInModifica());
  // No sheet to choose from the library: nothing changes.
  EXPECT_FALSE(s.ImponiSchedaSconto(1));
}

struct CasoVoci {
  const char* nome;
  bool sblocca;      // a stored document unlocked
  int selezionate;   // rows ticked of two
  const char* visibile;  // the one column shown of the grid's optional ones
  bool evasa;        // the current row delivered in part
  VociPopup attese;
};
class VociDelPopup : public ComandiPropri, public ::testing::WithParamInterface<CasoVoci> {};
TEST_P(VociDelPopup, SeguonoLoStatoDellaScheda) {
  const CasoVoci& k = GetParam();
  // Gives a locked card with three rows; the steps below bring it to the state of the case before
  // the entries are asked for.
  Memorizzata();
  if (k.sblocca) ASSERT_TRUE(scheda->BloccaSblocca());
  // The two conditions add up: 1 ticks row 10, 2 ticks rows 10 and 20.
  if (k.selezionate > 0) Seleziona({10});
  if (k.selezionate > 1) Seleziona({20});
  ASSERT_TRUE(Righe().Locate("NRIGA", 10));
  if (k.evasa) {
    // The tag is held just for this edit and put back to 0 before the entries are read. The case
    // "EvasaConColonna" passes here with the card still locked. 0.5 of a quantity of 1 makes the
    // row delivered in part.
    Righe().Tag = TDMDocumento_RK::TagMassivo;
    ASSERT_TRUE(Righe().Edit());
    Righe().SetValue("QTAEVASA", 0.5);
    ASSERT_TRUE(Righe().Post());
    Righe().Tag = 0;
  }
  // Plays the grid's part: it answers yes for the one optional column named by the case, and for
  // none when the name is empty.
  const VociPopup v =
      scheda->VociVisibili([&](const QString& c) { return c == QLatin1String(k.visibile); });
  const VociPopup& e = k.attese;
  EXPECT_EQ(v.nuovaRiga, e.nuovaRiga);
  EXPECT_EQ(v.dettaglio, e.dettaglio);
  EXPECT_EQ(v.anagraficaArticoli, e.anagraficaArticoli);
  EXPECT_EQ(v.manodopera, e.manodopera);
  EXPECT_EQ(v.massive, e.massive);
  EXPECT_EQ(v.schedaArticolo, e.schedaArticolo);
  EXPECT_EQ(v.disimpegno, e.disimpegno);
  EXPECT_EQ(v.infoOrdini, e.infoOrdini);
  EXPECT_EQ(v.listiniProduttori, e.listiniProduttori);
  EXPECT_EQ(v.barcode, e.barcode);
  EXPECT_EQ(v.accorpa, e.accorpa);
  EXPECT_EQ(v.provvigioneBloccato, e.provvigioneBloccato);
}
// Builds the entries expected. Those that change the document follow `aperta` together, while the
// item card is on in every case, since the current row is the one of item 5 and looking needs no
// unlocking. Labour stays at its default, as these tests insert no labour items.
VociPopup Voci(bool aperta, bool massive, bool disimpegno, bool info, bool provvBloccato) {
  VociPopup v;
  v.nuovaRiga = v.dettaglio = v.anagraficaArticoli = v.listiniProduttori = v.barcode =
      v.subtotale = v.accorpa = aperta;
  v.massive = massive;
  v.schedaArticolo = true;
  v.disimpegno = disimpegno;
  v.infoOrdini = info;
  v.provvigioneBloccato = provvBloccato;
  return v;
}
// The pairs show what each entry hangs on. Ticked rows give the bulk entries on an open card, but
// just the commission on a locked one. A part delivery offers its documents when QTAEVASA is
// shown, and not when it is hidden. The order figures appear with the _DISP column, even on a
// locked card.
INSTANTIATE_TEST_SUITE_P(
    Casi, VociDelPopup,
    ::testing::Values(
        CasoVoci{"Bloccata", false, 0, "", false, Voci(false, false, false, false, false)},
        CasoVoci{"BloccataConSelezione", false, 2, "", false, Voci(false, false, false, false, true)},
        CasoVoci{"Aperta", true, 0, "", false, Voci(true, false, false, false, false)},
        CasoVoci{"ApertaConSelezione", true, 1, "", false, Voci(true, true, false, false, false)},
        CasoVoci{"EvasaSenzaColonna", true, 0, "", true, Voci(true, false, false, false, false)},
        CasoVoci{"EvasaConColonna", false, 0, "QTAEVASA", true,
                 Voci(false, false, true, false, false)},
        CasoVoci{"Disponibilita", false, 0, "_DISP", false, Voci(false, false, false, true, false)}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
