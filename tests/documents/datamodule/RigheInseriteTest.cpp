// Rows that reach a document from elsewhere: a row from 19 values, a stored row of another
// document, the drag text of rows with its reference row; the holder's fixed prices and
// category discounts on a row.
#include <gtest/gtest.h>

#include <QDate>

#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// Builds the list by position, as InserisciRigaManuale reads it. The net amount goes into both 5
// and 8. Positions 4, 9 and 14 to 17 stay empty strings, while those in the loop are set to the
// number zero.
QVariantList Valori(int nriga, const QString& descrizione, double qta = 1, double netto = 0) {
  QVariantList v(19, QString());
  v[0] = nriga;
  v[1] = "G";
  v[2] = descrizione;
  v[3] = qta;
  v[5] = netto;
  v[8] = netto;
  for (int i : {6, 7, 10, 11, 12, 13}) v[i] = 0;
  v[18] = "N";
  return v;
}

// Number 0 sends the row to the end, where it gets 20 + 10 = 30. Number 15 is free, so it is kept
// and the row lands between 10 and 20.
TEST_F(DocumentoInMemoria, RigaManualeInFondoOFraDueRighe) {
  a.Nuovo({{"TIPODOC", "FAT"}, {"AGE", 4}, {"PROVVBASE", 5.0}});
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "dieci"}}));
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "venti"}}));
  QVariantList v = Valori(0, "in fondo", 2, 10);
  v[13] = 7;  // without an agent in 12 the head's agent and base commission
  a.doc().InserisciRigaManuale(a.testa(), a.righe(), v, true);
  a.doc().InserisciRigaManuale(a.testa(), a.righe(), Valori(15, "in mezzo"), true);
  EXPECT_EQ(a.NumeriRiga(), QList<int>({10, 15, 20, 30}));
  EXPECT_EQ(a.DiRiga(30, "DESCRIZIONE").toString(), "in fondo");
  EXPECT_EQ(a.DiRiga(30, "AGE").toInt(), 4);
  EXPECT_DOUBLE_EQ(a.DiRiga(30, "PROVV").toDouble(), 5);
  EXPECT_DOUBLE_EQ(a.DiRiga(30, "TOTPARZ").toDouble(), 20);
  // The commission is 5 percent of 2 x 10, which is 1. Had the 7 in position 13 been used, it
  // would be 1.4.
  EXPECT_DOUBLE_EQ(a.DiRiga(30, "IMPORTOPROVV").toDouble(), 1);
  EXPECT_EQ(a.DiRiga(30, "ARTICOLO").toInt(), 0);
  EXPECT_EQ(a.DiRiga(30, "DATACONSEGNA").toDate(), QDate::currentDate());
  EXPECT_EQ(a.DiRiga(15, "DESCRIZIONE").toString(), "in mezzo");
}

// A source document with rows of item 41, stored.
class RigheDaAltriDocumenti : public DocumentoSuDatabase {
 protected:
  // Documents 70 and 71 are orders of two different holders, 77 and 88, with one row each.
  // Document 72 is a supplier invoice with rows 700, 701 and 702, numbered 10, 20 and 30. The
  // tests refer to these keys directly.
  void SetUp() override {
    // Matching on CODICE makes the statement work whether or not the type is already in the table.
    a.Esegui("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, DISIMPEGNA) values "
             "('DDT', 'DOC. DI TRASPORTO', 'S') matching (CODICE)");
    a.Esegui("update or insert into TIPODOCEM (CODICE, DESCRIZIONE) values "
             "('FFX', 'FATTURA FORNITORE') matching (CODICE)");
    // The item's prices differ from those in the stored rows, so a test can tell which source was
    // used: a gross cost of 50 less 20 percent gives 40, and price list 1 gives 90.
    a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, FAMSCO, COSTOLORDO, "
             "SCONTOF1, COSTONETTISSIMO, PRZQTA, PV1) values "
             "(41, 'F', 'C', 'A41', 'FS1', 50, 20, 40, 1, 90)");
    Documento(70, "ODC", "VEN", 77, "");
    Documento(71, "ODC", "VEN", 88, "");
    Documento(72, "FFX", "ACQ", 77, "F-123");
    for (int k = 0; k < 3; ++k) Riga(700 + k, 72, 10 * (k + 1));
    Riga(710, 70, 10);
    Riga(711, 71, 10);
  }
  // All the documents share number 9 and the date of 3 April 2024. The CODICE is what sets the
  // invoice apart, and it is the one the reference row quotes.
  void Documento(int id, const char* tipo, const char* famiglia, int holder, const char* codice) {
    ASSERT_TRUE(a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, FILIDESTDOC, "
                         "CODICE, NUMERO, DATAEMISS, DATACREAZ) values (?, ?, ?, ?, ?, 9, "
                         "DATE '2024-04-03', DATE '2024-04-01')",
                         {id, tipo, famiglia, holder, codice}));
  }
  // The amounts agree with each other: 33.33333 less 10 percent is about 30, twice that is 60, and
  // the cost is 2 x 25 = 50. The five decimals of the price would reveal any rounding during an
  // import.
  void Riga(int id, int doc, int nriga) {
    ASSERT_TRUE(a.Esegui("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, ARTICOLO, TIPORIGA, "
                         "DESCRIZIONE, QTA, QTAEVASA, PREZZO, SCONTO1, PREZZONETTO, TOTPARZ, "
                         "COSTONETTOUNIT, TOTCOSTO, CALCOLALO, PRZFISSO) values "
                         "(?, ?, ?, 41, 'A', 'Tubo', 2, 0, 33.33333, 10, 30, 60, 25, 50, 'S', 'N')",
                         {id, doc, nriga}));
  }
  // The new document belongs to holder 77, the same as documents 70 and 72 but not 71, which is
  // what decides whether an order row gets linked.
  void NuovoDdt() {
    a.Nuovo({{"TIPODOC", "DDT"}, {"TIPODOC_FLAG", "VEN"}, {"FILIDESTDOC", 77},
             {"LISTINO", "1"}, {"DATAEMISS", QDate(2024, 5, 2)}});
  }
};

// Both rows are imported, but only 710 keeps a link to its origin in PROVENIENZA, because its
// order belongs to holder 77. Row 711 comes from holder 88 and gets 0.
TEST_F(RigheDaAltriDocumenti, OrdineDelloStessoClienteSiCollegaDiUnAltroNo) {
  NuovoDdt();
  a.doc().ImportaRigaDocumento(a.testa(), a.righe(), 710, -1, true);
  a.doc().ImportaRigaDocumento(a.testa(), a.righe(), 711, -1, true);
  EXPECT_EQ(a.NumeriRiga(), QList<int>({10, 20}));
  EXPECT_EQ(a.DiRiga(10, "PROVENIENZA").toLongLong(), 710);
  EXPECT_EQ(a.DiRiga(20, "PROVENIENZA").toLongLong(), 0);
}

// The same stored row is imported three times, and only the price list argument changes. With -1
// it keeps its own 33.33333, discount 10 and cost 25. With 0 it takes the item's cost, 50 less 20
// percent, so 40 net. With 1 it takes the item's PV1 of 90 without a discount.
TEST_F(RigheDaAltriDocumenti, ListinoMenoUnoTieneIPrezziDellaRigaAltrimentiDallArticolo) {
  NuovoDdt();
  a.doc().ImportaRigaDocumento(a.testa(), a.righe(), 700, -1, true);
  a.doc().ImportaRigaDocumento(a.testa(), a.righe(), 700, 0, true);
  a.doc().ImportaRigaDocumento(a.testa(), a.righe(), 700, 1, true);
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "PREZZO").toDouble(), 33.33333);
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "SCONTO1").toDouble(), 10);
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "COSTONETTOUNIT").toDouble(), 25);
  EXPECT_DOUBLE_EQ(a.DiRiga(20, "PREZZO").toDouble(), 50);
  EXPECT_DOUBLE_EQ(a.DiRiga(20, "SCONTO1").toDouble(), 20);
  EXPECT_DOUBLE_EQ(a.DiRiga(20, "PREZZONETTO").toDouble(), 40);
  EXPECT_DOUBLE_EQ(a.DiRiga(30, "PREZZO").toDouble(), 90);
  EXPECT_DOUBLE_EQ(a.DiRiga(30, "SCONTO1").toDouble(), 0);
}

// Produces the text that dragging rows would give. The root name is a parameter so that a test can
// also build a text with the wrong root.
QString Trascinate(const char* radice, const QList<int>& righe, int testa) {
  QString xml = QStringLiteral("<%1><RIGHE>").arg(radice);
  for (int r : righe)
    xml += QStringLiteral("<RIGA><PROGRESSIVO>%1</PROGRESSIVO><RIFTESTA>%2</RIFTESTA></RIGA>")
               .arg(r)
               .arg(testa);
  // Here arg applies to the closing literal alone, so the rows already collected are not searched
  // for place markers.
  return xml + QStringLiteral("</RIGHE></%1>").arg(radice);
}

// The three rows are preceded by one reference row, which takes number 10 and pushes them to 20,
// 30 and 40.
TEST_F(RigheDaAltriDocumenti, TreRigheDiUnaFatturaFornitoreConRiferimento) {
  NuovoDdt();
  a.doc().ImportaRigheDocumentoFromXML("RIGHEDOCUMENTO", a.testa(), a.righe(),
                                       Trascinate("RIGHEDOCUMENTO", {700, 701, 702}, 72), -1,
                                       true);
  ASSERT_EQ(a.NumeriRiga(), QList<int>({10, 20, 30, 40}));
  // The text joins the description of the type from TIPODOCEM, the CODICE of the invoice, not its
  // number 9, and its issue date as day, month and year.
  EXPECT_EQ(a.DiRiga(10, "DESCRIZIONE").toString(), "Rif.to FATTURA FORNITORE nr. F-123 del 03/04/2024");
  EXPECT_EQ(a.DiRiga(10, "TIPORIGA").toString(), "G");
  EXPECT_EQ(a.DiRiga(40, "DESCRIZIONE").toString(), "Tubo");
  // Tag and the controls must be back to normal when the import ends, otherwise the screen would
  // stay frozen on the old rows.
  EXPECT_EQ(a.righe().Tag, 0);
  EXPECT_FALSE(a.righe().ControlsDisabled());
  EXPECT_FALSE(a.testa().ControlsDisabled());
  // One progress display serves the whole import, not one for each row.
  ASSERT_EQ(a.interazione().avanzamenti.size(), 1);
  EXPECT_EQ(a.interazione().avanzamenti.at(0)->richiesta.titolo, "Importazione righe doc.");
}

struct CasoTrascinamento {
  // Becomes part of the test's name through the lambda at the end of the suite, so it must be
  // unique and made only of letters, digits and underscores.
  const char* nome;
  QString xml;
};
void PrintTo(const CasoTrascinamento& c, std::ostream* os) { *os << c.nome; }

// WithParamInterface adds the parameter without a second testing::Test base, which TestWithParam
// would bring in beside the one inherited from the fixture with the stored documents.
class TrascinamentoSenzaRighe : public RigheDaAltriDocumenti,
                                public ::testing::WithParamInterface<CasoTrascinamento> {};

// Each text gives nothing to import, and the call has to return quietly: no rows, no progress
// display, and the tables in the state they had before.
TEST_P(TrascinamentoSenzaRighe, NienteImportatoEControlliRiaccesi) {
  NuovoDdt();
  a.doc().ImportaRigheDocumentoFromXML("RIGHEDOCUMENTO", a.testa(), a.righe(), GetParam().xml, 1,
                                       true);
  EXPECT_EQ(a.righe().RecordCount(), 0);
  EXPECT_EQ(a.righe().Tag, 0);
  EXPECT_FALSE(a.righe().ControlsDisabled());
  EXPECT_FALSE(a.testa().ControlsDisabled());
  EXPECT_TRUE(a.interazione().avanzamenti.isEmpty());
}

// The first case names a row that does exist under another root, so it is the root that rules it
// out. The third text stops halfway and cannot be parsed.
INSTANTIATE_TEST_SUITE_P(
    Casi, TrascinamentoSenzaRighe,
    ::testing::Values(CasoTrascinamento{"altra_radice", Trascinate("ARTICOLI", {700}, 72)},
                      CasoTrascinamento{"senza_righe", "<RIGHEDOCUMENTO><RIGHE/></RIGHEDOCUMENTO>"},
                      CasoTrascinamento{"non_analizzabile", "<RIGHEDOCUMENTO><RIGHE><RIGA>"},
                      CasoTrascinamento{"vuoto", ""}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(RigheDaAltriDocumenti, UnErroreDuranteLImportazioneRiaccendeIControlli) {
  NuovoDdt();
  // Closed only after the document is open, so that the failure comes while the import reads the
  // stored rows.
  a.db().close();
  EXPECT_THROW(a.doc().ImportaRigheDocumentoFromXML("RIGHEDOCUMENTO", a.testa(), a.righe(),
                                                    Trascinate("RIGHEDOCUMENTO", {700}, 72), 1,
                                                    false),
               ErroreDati);
  // The exception reaches the caller, yet Tag and the controls have been restored on the way out.
  EXPECT_EQ(a.righe().Tag, 0);
  EXPECT_FALSE(a.righe().ControlsDisabled());
  EXPECT_FALSE(a.testa().ControlsDisabled());
}

// --- fixed prices and category discounts ----------------------------------------------------

struct Condizione {
  int clifor, cantiere;
  const char* tipodoc;
  double prezzo;
  // The far date keeps a condition valid unless a case sets its own end.
  QDate al = QDate(2100, 1, 1);
};

struct CasoPrezzoFisso {
  const char* nome;
  const char* commessa;
  QList<Condizione> condizioni;
  double prezzo;  // 0: no fixed price applied
  // When set, the document has no issue date, and the validity of a condition is judged on its
  // creation date of 1 April 2024.
  bool senzaEmissione = false;
};
void PrintTo(const CasoPrezzoFisso& c, std::ostream* os) { *os << c.nome; }

class PrezziFissi : public RigheDaAltriDocumenti,
                    public ::testing::WithParamInterface<CasoPrezzoFisso> {};

// The conditions of a case are stored together and one must win. All of them start on 1 January
// 2024, so only the end date can make one expire.
TEST_P(PrezziFissi, IlPiuSpecificoVince) {
  const CasoPrezzoFisso& c = GetParam();
  for (const Condizione& k : c.condizioni)
    ASSERT_TRUE(a.Esegui("insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, TIPODOC, ARTICOLO, "
                         "PREZZO, SCONTO, COSTO, DAL, AL) values (0, ?, ?, 'F', ?, 41, ?, 0, 0, "
                         "DATE '2024-01-01', ?)",
                         {k.clifor, k.cantiere, k.tipodoc, k.prezzo, k.al}));
  a.Nuovo({{"TIPODOC", "FAT"}, {"TIPODOC_FLAG", "VEN"}, {"FILIDESTDOC", 77},
           {"COMMESSA", c.commessa},
           {"DATAEMISS", c.senzaEmissione ? QVariant() : QVariant(QDate(2024, 5, 2))},
           {"DATACREAZ", QDate(2024, 4, 1)}});
  a.doc().Has_Articoli_A_Prezzo_Bloccato = true;
  ASSERT_TRUE(a.righe().Append());
  // The starting price of 20 is not used by any condition, so a price that was left alone can be
  // told from one that was applied.
  for (const auto& [campo, valore] : Campi{{"ARTICOLO", 41}, {"QTA", 2}, {"PREZZO", 20.0},
                                           {"SCONTO1", 10.0}, {"PRZFISSO", "N"}})
    a.righe().SetValue(campo, valore);
  // Works on the row still being inserted, so the results are read without posting it.
  a.doc().ProcessaArticoliFissi();
  // With no valid condition, both the price and the PRZFISSO mark must stay as they were.
  if (c.prezzo == 0) {
    EXPECT_DOUBLE_EQ(a.righe().Value("PREZZO").toDouble(), 20);
    EXPECT_EQ(a.righe().Value("PRZFISSO").toString(), "N");
    return;
  }
  EXPECT_DOUBLE_EQ(a.righe().Value("PREZZO").toDouble(), c.prezzo);
  EXPECT_EQ(a.righe().Value("PRZFISSO").toString(), "S");
  // SCONTO 0 keeps the row's discount; the row is recomputed.
  EXPECT_DOUBLE_EQ(a.righe().Value("SCONTO1").toDouble(), 10);
  // The row's own 10 percent still applies to the new price: 13 becomes 11.7.
  EXPECT_NEAR(a.righe().Value("PREZZONETTO").toDouble(), c.prezzo * 0.9, 1e-9);
}

// The day before the issue date of 2 May 2024 used by the cases, not the day before the test runs.
// It is still later than the creation date.
const QDate kIeri(2024, 5, 1);

// Job "5.8" is looked up as 8 and then as its parent 5. Job 8 wins even when only its "*"
// condition exists, 14 against 12, and the parent's "*" beats the customer's own "FAT". Without a
// job, the condition for everyone gives 15 and beats the customer's 13. A condition ending on 1
// May is over for a document issued on 2 May, but still valid when 1 April decides.
INSTANTIATE_TEST_SUITE_P(
    Casi, PrezziFissi,
    ::testing::Values(
        CasoPrezzoFisso{"commessa_prima_del_padre_e_del_cliente",
                        "5.8",
                        {{77, 0, "FAT", 13}, {0, 5, "FAT", 12}, {0, 8, "*", 14}, {0, 8, "FAT", 11}},
                        11},
        CasoPrezzoFisso{"tipo_prima_di_asterisco", "5.8", {{0, 8, "*", 14}, {0, 5, "FAT", 12}}, 14},
        CasoPrezzoFisso{"padre_prima_del_cliente", "5.8", {{77, 0, "FAT", 13}, {0, 5, "*", 12}},
                        12},
        CasoPrezzoFisso{"solo_il_cliente", "5.8", {{77, 0, "*", 13}}, 13},
        CasoPrezzoFisso{"senza_commessa_per_tutti_prima_del_cliente",
                        "",
                        {{77, 0, "FAT", 13}, {0, 0, "*", 15}},
                        15},
        CasoPrezzoFisso{"scaduto_ieri", "", {{77, 0, "FAT", 13, kIeri}}, 0},
        CasoPrezzoFisso{"senza_emissione_decide_la_creazione",
                        "",
                        {{77, 0, "FAT", 13, kIeri}},
                        13,
                        true}),
    [](const auto& info) { return std::string(info.param.nome); });

struct Sconto {
  const char* categoria;
  // Stored in TIPODOC_FLAG. The item's own discount family is not part of the cases: the test
  // fixes it to FS1, the value given to item 41.
  const char* famiglia;
  double sc1;
};
struct CasoCategoria {
  const char* nome;
  QList<Sconto> sconti;
  double sconto1;  // -1: the row's discount stays
};
void PrintTo(const CasoCategoria& c, std::ostream* os) { *os << c.nome; }

class ScontiDiCategoria : public RigheDaAltriDocumenti,
                          public ::testing::WithParamInterface<CasoCategoria> {};

// The row costs 100, so the net price is simply 100 less the discount: 30 percent leaves 70.
TEST_P(ScontiDiCategoria, IlRangoPiuBassoVince) {
  for (const Sconto& s : GetParam().sconti)
    ASSERT_TRUE(a.Esegui("insert into SCONTI (PROGRESSIVO, CATMERC_CLI, FAMSCO_ART, TIPODOC_FLAG, "
                         "SC1, SC2, SC3) values (0, ?, 'FS1', ?, ?, 0, 0)",
                         {s.categoria, s.famiglia, s.sc1}));
  a.Nuovo({{"TIPODOC", "FAT"}, {"TIPODOC_FLAG", "VEN"}, {"FILIDESTDOC", 77},
           {"DATAEMISS", QDate(2024, 5, 2)}});
  // Set directly on the document, so the outcome does not depend on a stored record of holder 77.
  a.doc().CATMERC_CLI = "CAT1";
  ASSERT_TRUE(a.righe().Append());
  for (const auto& [campo, valore] :
       Campi{{"ARTICOLO", 41}, {"QTA", 1}, {"PREZZO", 100.0}, {"SCONTO1", 3.0}})
    a.righe().SetValue(campo, valore);
  a.doc().ProcessaArticoliFissi();
  // With no discount for the category, the row keeps its 3 percent, a value that none of the cases
  // uses.
  if (GetParam().sconto1 < 0) {
    EXPECT_DOUBLE_EQ(a.righe().Value("SCONTO1").toDouble(), 3);
    EXPECT_NE(a.righe().Value("PRZFISSO").toString(), "S");
    return;
  }
  EXPECT_DOUBLE_EQ(a.righe().Value("SCONTO1").toDouble(), GetParam().sconto1);
  EXPECT_EQ(a.righe().Value("PRZFISSO").toString(), "S");
  EXPECT_NEAR(a.righe().Value("PREZZONETTO").toDouble(), 100 - GetParam().sconto1, 1e-9);
}

// Rank decides, not the size of the discount: a match on "VEN" with any category gives 10 and
// beats the 20 of a match on the category alone. An exact match on both comes first, and "*" on
// both comes last. A discount for CAT2 does not touch a CAT1 customer.
INSTANTIATE_TEST_SUITE_P(
    Casi, ScontiDiCategoria,
    ::testing::Values(
        CasoCategoria{"famiglia_prima_della_categoria", {{"CAT1", "*", 20}, {"*", "VEN", 10}}, 10},
        CasoCategoria{"esatti_prima_di_tutto",
                      {{"*", "*", 5}, {"CAT1", "VEN", 30}, {"*", "VEN", 10}},
                      30},
        CasoCategoria{"solo_qualsiasi", {{"*", "*", 5}}, 5},
        CasoCategoria{"altra_categoria", {{"CAT2", "VEN", 40}}, -1}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- automatic conditions of the holder -----------------------------------------------------

// The choice dialog as the window layer answers it: confirmed with one amount.
class DialogoImporto : public IFinestreDM {
 public:
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override {
    richieste << r;
    // The amount differs from the row's net price of 9, so finding 12.5 in the stored condition
    // proves that it came from the dialog.
    risultato = QVariantList{12.5};
    return 1;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
  QList<RichiestaDialogs> richieste;
};

struct CasoCondizione {
  const char* nome;
  const char* esistente;  // the type of an automatic condition already there; "" none
  int risposta;           // 100 "Sì", 101 "No"
  bool inserita;
};
void PrintTo(const CasoCondizione& c, std::ostream* os) { *os << c.nome; }

class CondizioniCliente : public RigheDaAltriDocumenti,
                          public ::testing::WithParamInterface<CasoCondizione> {};

// The question is asked only when the holder has no automatic condition for the item. The dialog
// for the amount follows only a "Sì", and a condition is stored only after both.
TEST_P(CondizioniCliente, ChiedeSoloPerUnArticoloNuovoDelCliente) {
  const CasoCondizione& c = GetParam();
  auto finestre = std::make_unique<DialogoImporto>();
  // The pointer is taken before the move, because registra receives the ownership. It stays usable
  // for as long as the service is registered.
  DialogoImporto* dialogo = finestre.get();
  a.dm().registra<IFinestreDM>(std::move(finestre));
  if (*c.esistente)
    ASSERT_TRUE(a.Esegui("insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, TIPODOC, ARTICOLO) "
                         "values (0, 77, 0, 'A', ?, 41)",
                         {c.esistente}));
  // The answer has to be in place before the call, since the question is asked and answered inside
  // ProcessaCondizioniCliente.
  a.interazione().risposte = {c.risposta};
  a.Nuovo({{"TIPODOC", "FAT"}, {"TIPODOC_FLAG", "VEN"}, {"FILIDESTDOC", 77}});
  ASSERT_TRUE(a.righe().Append());
  for (const auto& [campo, valore] : Campi{{"ARTICOLO", 41}, {"CODCOMPOSTO", "F.C.A41"},
                                           {"DESCRIZIONE", "Tubo"}, {"PREZZONETTO", 9.0}})
    a.righe().SetValue(campo, valore);
  a.doc().ProcessaCondizioniCliente();
  const int domande = static_cast<int>(a.interazione().messaggi.size());
  EXPECT_EQ(domande, *c.esistente ? 0 : 1);
  if (domande == 1) {
    // Only the start is compared, because the text goes on with the document type. The item's code
    // and its description each stand on a line of their own.
    EXPECT_TRUE(a.interazione().messaggi.at(0).testo.startsWith(
        "Si desidera impostare come condizione predefinita l'inserimento automatico di:\r"
        "F.C.A41\rTubo\rin OGNI documento di tipo:\r"));
    EXPECT_EQ(a.interazione().messaggi.at(0).pulsanti, QStringList({"Sì", "No"}));
  }
  EXPECT_EQ(dialogo->richieste.size(), c.risposta == 100 && !*c.esistente ? 1 : 0);
  if (!dialogo->richieste.isEmpty()) {
    const RichiestaDialogs& r = dialogo->richieste.at(0);
    EXPECT_EQ(r.tipo, 6);
    EXPECT_EQ(r.capt, "Importo: ");
    EXPECT_NE(r.lista_input.toList().value(0).toInt(), 1);  // a decimal number
  }
  // Counting only "FAT" leaves out the "OFF" condition that one of the cases stores beforehand.
  EXPECT_EQ(a.Sql("select count(*) from FORZAVOCI where TIPO='A' and TIPODOC='FAT'").toInt(),
            c.inserita ? 1 : 0);
  if (c.inserita) {
    EXPECT_DOUBLE_EQ(a.Sql("select PREZZO from FORZAVOCI where TIPODOC='FAT'").toDouble(), 12.5);
    EXPECT_EQ(a.Sql("select AL from FORZAVOCI where TIPODOC='FAT'").toDate(), QDate(2100, 1, 1));
    // The trim removes padding blanks, which would otherwise make the comparison fail.
    EXPECT_EQ(a.Sql("select trim(DOVE) from FORZAVOCI where TIPODOC='FAT'").toString(), "I");
  }
}

// In the last case the stored condition is for "OFF" while the document is "FAT". It still
// prevents the question, so the "Sì" that was prepared is not used and nothing is added.
INSTANTIATE_TEST_SUITE_P(
    Casi, CondizioniCliente,
    ::testing::Values(CasoCondizione{"nuova_confermata", "", 100, true},
                      CasoCondizione{"nuova_rifiutata", "", 101, false},
                      CasoCondizione{"gia_presente_per_un_altro_tipo", "OFF", 100, false}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
