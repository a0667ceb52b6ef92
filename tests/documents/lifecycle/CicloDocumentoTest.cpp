// The document lifecycle on a real database: new document, totals, save in one transaction,
// deletion, special conditions and reference blocks.
#include <gtest/gtest.h>

#include <ostream>

#include "documents/lifecycle/CicloDocumento.h"
#include "core/util/Query.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// Runs documents through CicloDocumento against a real database, with the real document services
// in place of the counting ones used elsewhere. Fattura or NuovoDocumento fills the memory tables,
// Salva passes them to SalvaDaFinestra, and SQL shows what was written. On its way a save works
// out the totals, checks rows and credit limit, assigns the number, adds automatic items and
// reference blocks, and writes everything together. A refusal returns -1 and must leave both the
// database and the head in memory as before the save. Questions to the user are answered from the
// queue in interazione().
class Ciclo : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    RegistraServiziAnagrafiche(a.dm());
    a.dm().registra<IServiziDocumenti>(std::make_unique<ServiziCicloDocumento>(a.dm()));
    a.dm().registra<IRigheDocumento>(std::make_unique<RigheDiProva>());
    // Several tests compare the whole list of messages or read its first entry, so anything shown
    // during the setup must not remain in it.
    a.interazione().messaggi.clear();
  }
  // A new invoice of 2024 with rows of (amount, VAT code).
  void Fattura(const QList<QPair<double, QString>>& righe, const Campi& testa = {}) {
    // The caller's fields come after the defaults, so a test can replace one of them, as the
    // reference block test does with TIPODOC.
    a.Nuovo(Campi{{"TIPODOC", "FAT"},
                  {"TIPODOC_FLAG", "VEN"},
                  {"REGPN", "N"},
                  {"DATAEMISS", QDate(2024, 5, 2)}} +
            testa);
    for (const auto& [importo, iva] : righe)
      ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "voce"}, {"QTA", 1}, {"PREZZO", importo},
                          {"CODIVAART", iva}}));
  }
  // Returns the id or -1 and copies the error text into errore, so that a failed assertion can
  // print it. Each call replaces the text of the one before.
  qint64 Salva(const OpzioniSalvataggio& o = {true, {}, false}) {
    QString e;
    const qint64 id = c.SalvaDaFinestra(a.doc(), o, &e);
    errore = e.toStdString();
    return id;
  }
  // Built before SetUp runs, when the services are not registered yet. They are available only
  // from the first call a test makes.
  CicloDocumento c{a.dm()};
  std::string errore;
};

struct CasoIva {
  double aliquota, imponibile, iva;
};
class IvaDiAliquota : public ::testing::TestWithParam<CasoIva> {};
TEST_P(IvaDiAliquota, ComeLaVuoleIlFisco) {
  EXPECT_DOUBLE_EQ(CicloDocumento::IvaDiAliquota(GetParam().aliquota, GetParam().imponibile),
                   GetParam().iva);
}
// Results are rounded to the cent, halves away from zero: 22% of 100.55 is 22.121 and gives 22.12,
// while 10% of 0.05 is 0.005 and gives 0.01. A negative amount gives the same figure with the sign
// changed, so a credit cancels its invoice exactly.
INSTANTIATE_TEST_SUITE_P(Casi, IvaDiAliquota,
                         ::testing::Values(CasoIva{22, 100.55, 22.12}, CasoIva{22, -100.55, -22.12},
                                           CasoIva{4, 12.5, 0.5}, CasoIva{10, 0.05, 0.01},
                                           CasoIva{22, 0, 0}));

struct CasoTotali {
  const char* nome;
  QList<QPair<double, QString>> righe;
  Campi testa;
  QStringList codici;  // CODIVA1.. filled
  double imponibile, iva;
};
// Ciclo is already a GoogleTest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Totali : public Ciclo, public ::testing::WithParamInterface<CasoTotali> {};
TEST_P(Totali, SlotETotaliDellaTestata) {
  const CasoTotali& k = GetParam();
  Fattura(k.righe, k.testa);
  ASSERT_TRUE(c.CalcolaTotaleDocumento(a.doc(), false));
  QStringList codici;
  // Reads the four slots in order and skips the empty ones, so the comparison checks the order of
  // the codes as well as their presence.
  for (int n = 1; n <= 4; ++n)
    if (!a.testa().Value("CODIVA" + QString::number(n)).toString().isEmpty())
      codici << a.testa().Value("CODIVA" + QString::number(n)).toString();
  EXPECT_EQ(codici, k.codici);
  EXPECT_NEAR(a.testa().Value("TOTIMPONIBILE").toDouble(), k.imponibile, 1e-9);
  EXPECT_NEAR(a.testa().Value("TOTIVA").toDouble(), k.iva, 1e-9);
  EXPECT_NEAR(a.testa().Value("TOTALEIVATO").toDouble(), k.imponibile + k.iva, 1e-9);
}
// Slots follow the order of the codes, not of the rows: "010" comes before "022", with 50 x 10% =
// 5 and 120 x 22% = 26.4, together 31.4. A forced code puts all 150 under 4%, which is 6.
// Transport alone counts in the totals but fills no slot. A row with an unknown code is left out
// altogether, so the 30 does not appear.
INSTANTIATE_TEST_SUITE_P(
    Casi, Totali,
    ::testing::Values(
        CasoTotali{"Positivo", {{100.55, "022"}}, {}, {"022"}, 100.55, 22.12},
        CasoTotali{"Negativo", {{-100.55, "022"}}, {}, {"022"}, -100.55, -22.12},
        CasoTotali{"PerCodice", {{100, "022"}, {50, "010"}, {20, "022"}}, {}, {"010", "022"},
                   170, 31.4},
        CasoTotali{"IvaForzata", {{100, "022"}, {50, "010"}}, {{"FORZAIVA", "004"}}, {"004"},
                   150, 6},
        CasoTotali{"SenzaRigheIlTrasporto", {}, {{"TRASPORTO", 10}, {"CODIVATRASP", "022"}}, {},
                   10, 2.2},
        CasoTotali{"CodiceSconosciutoFuoriDaiTotali", {{100, "022"}, {30, "ZZZ"}}, {}, {"022"},
                   100, 22}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Ciclo, UnaQuintaAliquotaRifiutaITotaliELaTestataTornaComEra) {
  // Five codes for four slots. The 7 in TOTIMPONIBILE matches no possible sum of these rows, so
  // finding it afterwards proves that the old head was put back and not calculated anew.
  Fattura({{10, "022"}, {10, "02S"}, {10, "010"}, {10, "004"}, {10, "N15"}},
          {{"NOTE", "prima"}, {"TOTIMPONIBILE", 7}});
  QString e;
  EXPECT_FALSE(c.CalcolaTotaleDocumento(a.doc(), false, &e));
  EXPECT_EQ(e, "Il documento contiene più di 4 aliquote IVA.");
  EXPECT_DOUBLE_EQ(a.testa().Value("TOTIMPONIBILE").toDouble(), 7);
  EXPECT_TRUE(a.testa().Value("CODIVA1").isNull());
  // The save goes through the same totals, so it is refused too and no head is written.
  EXPECT_EQ(Salva(), -1);
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
}

TEST_F(Ciclo, IlPadreDelKitSommaIFigliArrotondati) {
  a.Nuovo({{"TIPODOC", "FAT"}});
  ASSERT_TRUE(a.Riga({{"NRIGA", 10}, {"DESCRIZIONE", "kit"}, {"CALCOLALO", "S"}}));
  // RIGAPADRE holds the NRIGA of the parent, 10, and not its database key.
  ASSERT_TRUE(a.Riga({{"NRIGA", 20}, {"RIGAPADRE", 10}}));
  ASSERT_TRUE(a.Riga({{"NRIGA", 30}, {"RIGAPADRE", 10}}));
  // Amounts of more decimals than a row's pricing leaves, as a recalculation may.
  ASSERT_TRUE(EseguiSQLSuDataSet(a.righe(),
                                 "update DATASET set TOTPARZ=case NRIGA when 20 then 10.004 "
                                 "else 5.003 end where NRIGA in (20, 30)",
                                 QVariantList{}, QVariantList{}, false));
  c.CalcolaRigaPadre(10, a.righe());
  // The children are added first and rounded once: 10.004 + 5.003 = 15.007, which gives 15.01.
  // Rounding each child beforehand would give 15.00.
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "TOTPARZ").toDouble(), 15.01);
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "PREZZO").toDouble(), 15.01);
  // With a quantity of 1 the parent's price can equal its total.
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "QTA").toDouble(), 1);
}

TEST_F(Ciclo, IlSalvataggioNumeraEScriveTuttoConLoStessoId) {
  a.Nuovo({{"TIPODOC", "ODC"}, {"TIPODOC_FLAG", "VEN"}, {"DATAEMISS", QDate(2024, 5, 2)}});
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "uno"}, {"QTA", 1}, {"PREZZO", 10}, {"CODIVAART", "022"}}));
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "due"}, {"QTA", 1}, {"PREZZO", 5}, {"CODIVAART", "022"}}));
  const qint64 id = Salva();
  ASSERT_GT(id, 0) << errore;
  // The document was typed without a number; the save assigns it, starting from 1 in an empty
  // table.
  EXPECT_EQ(a.Sql("select NUMERO from DOCT where PROGRESSIVO=?", {id}).toInt(), 1);
  // Both rows must carry the head's id, its year and the mark for this document type, none of
  // which the test typed.
  EXPECT_EQ(a.Sql("select count(*) from DOCD where RIFTESTA=? and ODC='S' and ANNO=2024", {id})
                .toInt(),
            2);
  // The rows make 15 and the VAT at 22% is 3.30, so the stored total is 18.30.
  EXPECT_DOUBLE_EQ(a.Sql("select TOTALEIVATO from DOCT where PROGRESSIVO=?", {id}).toDouble(),
                   18.3);
  // Saved again: updated, not written twice.
  ASSERT_TRUE(a.testa().Edit());
  a.testa().SetValue("NOTE", "rivista");
  EXPECT_EQ(Salva(), id);
  EXPECT_EQ(a.Sql("select count(*) from DOCD").toInt(), 2);
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 1);
}

TEST_F(Ciclo, UnGuastoAMetaLasciaTutteLeTabelleComeErano) {
  a.Esegui("create exception SOLO_PROVA 'rifiutata'");
  // The trigger refuses only the second row, so the save fails with valid data already in hand.
  // The empty tables below show that none of it was kept.
  a.Esegui(
      "create trigger DOCD_PROVA for DOCD active before insert position 9 as "
      "begin if (new.DESCRIZIONE = 'due') then exception SOLO_PROVA; end");
  Fattura({{10, "022"}});
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "due"}, {"QTA", 1}, {"PREZZO", 5}, {"CODIVAART", "022"}}));
  EXPECT_EQ(Salva(), -1);
  for (const char* t : {"DOCT", "DOCD", "DOCPA", "PN"})
    EXPECT_EQ(a.Sql(QStringLiteral("select count(*) from %1").arg(t)).toInt(), 0) << t;
  // Id and number text must be cleared in memory as well. The same document is saved again below,
  // and with an id left over it would pass for one already stored.
  EXPECT_EQ(a.testa().Value("PROGRESSIVO").toLongLong(), 0);
  EXPECT_TRUE(a.testa().Value("NUMERAZIONE").toString().isEmpty());
  // The number was not used up: the mended document takes 1.
  a.Esegui("drop trigger DOCD_PROVA");
  EXPECT_GT(Salva(), 0) << errore;
  EXPECT_EQ(a.Sql("select NUMERO from DOCT").toInt(), 1);
}

TEST_F(Ciclo, SenzaRigheNonSalva) {
  // The head is complete and only the rows are missing, so the refusal can have no other cause.
  Fattura({});
  EXPECT_EQ(Salva(), -1);
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"Nessuna riga di dettaglio presente nel documento.\rImpossibile salvare."});
}

TEST_F(Ciclo, FuoriFidoNonSalva) {
  // The limit is 1000 and an unpaid deadline of 1200 already exceeds it. The new invoice adds 122
  // with VAT, so the message reports 1200 + 122 - 1000 = 322.
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC, IMPORTOFIDO, STRINGAFIDO) values "
           "(70, 'Rossi', 1000, '|FAT|')");
  a.Esegui("insert into SCADENZE (PROGRESSIVO, RIFSOGG, IMPORTO, TOTPAGATO, TIPOSCAD, DATA) "
           "values (1, 70, 1200, 0, 'A', '2024-01-10')");
  Fattura({{100, "022"}}, {{"FILIDESTDOC", 70}});
  EXPECT_EQ(Salva(), -1);
  // value(0) gives an empty string when no message was shown, so the comparison fails cleanly
  // instead of reading past the end of the list.
  EXPECT_EQ(a.interazione().testi().value(0),
            "Il cliente è fuori fido di euro: 322,00.\rSarà possibile salvare solo innalzando il "
            "fido in anagrafica clienti.");
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
}

struct CasoScadenza {
  const char* nome;
  const char* pagconriba;
  double pagato;
  bool pagamento;
  bool cancellabile;
};
class Cancella : public Ciclo, public ::testing::WithParamInterface<CasoScadenza> {};
TEST_P(Cancella, UnaScadenzaToccataBloccaLaCancellazione) {
  const CasoScadenza& k = GetParam();
  Fattura({{100, "022"}}, {{"CREASCAD", "S"}});
  // A DOCPA row is added so that the deletion has something to remove in each of the four tables
  // counted below.
  a.doc().ImpostaTagFPA(15);
  ASSERT_TRUE(a.doc().TMemFPA()->Append());
  a.doc().TMemFPA()->SetValue("NR_DDT", "12");
  const qint64 id = Salva();
  ASSERT_GT(id, 0) << errore;
  // The only deadline of the document, as the final count of 1 in the blocked cases confirms. The
  // save makes none here, since the head has no payment code.
  a.Esegui("insert into SCADENZE (PROGRESSIVO, RIFDOC, IMPORTO, TOTPAGATO, STATOPAG, PAGCONRIBA, "
           "SOLLECITO, ACCORPA, FISSATA, TIPOSCAD, DATA) values (9, ?, 122, ?, 'N', ?, 0, 0, 'N', "
           "'A', '2024-06-30')",
           {id, k.pagato, k.pagconriba});
  // The payment has an amount of 0: its mere presence must block the deletion, even though
  // TOTPAGATO is 0.
  if (k.pagamento)
    a.Esegui("insert into PAGRISC (PROGRESSIVO, NRIGA, RIFSCADENZE, IMPORTO, DATAPAGRISC) values "
             "(1, 1, 9, 0, '2024-06-30')");
  // The last check reads the first message, so those left by the save have to go.
  a.interazione().messaggi.clear();
  EXPECT_EQ(c.CancellaDocumento(id, false), k.cancellabile);
  // The same number is expected in all four tables, because a deletion must take the document with
  // everything attached to it or touch nothing.
  const int resta = k.cancellabile ? 0 : 1;
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), resta);
  EXPECT_EQ(a.Sql("select count(*) from DOCD").toInt(), resta);
  EXPECT_EQ(a.Sql("select count(*) from DOCPA").toInt(), resta);
  EXPECT_EQ(a.Sql("select count(*) from SCADENZE").toInt(), resta);
  if (!k.cancellabile)
    EXPECT_TRUE(a.interazione().testi().value(0).contains("Sono presenti scadenze"));
}
// "R" alone leaves the deadline free. A slip code in PAGCONRIBA, a payment of only 0.40 or a
// linked payment record is each enough to block it.
INSTANTIATE_TEST_SUITE_P(Casi, Cancella,
                         ::testing::Values(CasoScadenza{"Libera", "R", 0, false, true},
                                           CasoScadenza{"InUnaDistintaRiBa", "RB0007", 0, false,
                                                        false},
                                           CasoScadenza{"QuarantaCentesimi", "R", 0.40, false,
                                                        false},
                                           CasoScadenza{"ConUnPagamento", "R", 0, true, false}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Ciclo, CancellareConIlNoNonCancellaERispondeFalso) {
  Fattura({{100, "022"}});
  const qint64 id = Salva();
  ASSERT_GT(id, 0) << errore;
  // Here 101 is the refusal. The second argument set to true makes the call ask first; the tests
  // above pass false and need no answer.
  a.interazione().risposte = {101};
  EXPECT_FALSE(c.CancellaDocumento(id, true));
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 1);
}

TEST_F(Ciclo, NuovoDocumentoDallaCommessa) {
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (70, 'Rossi')");
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (71, 'Bianchi')");
  a.Esegui("insert into CANTIERI (ID, CODICECOMPLETO, CODICECOMPLETO2, COMMITTENTE, RIFORDINE, "
           "FLAG_RIFORDINE, RESA) values (5, 'C5', '5', 70, 'ORD-9', 'S', 'FRA')");
  // The caller passes holder 71 together with job 5, whose customer is 70. The job wins, so the
  // head must show 70 and "Rossi".
  ASSERT_TRUE(c.NuovoDocumento(a.doc(), "FAT", "", "", "71", "", "", "", "5"));
  EXPECT_EQ(a.testa().Value("FILIDESTDOC").toLongLong(), 70);
  EXPECT_EQ(a.testa().Value("RAGSOC1").toString(), "Rossi");
  EXPECT_EQ(a.testa().Value("COMMESSA").toString(), "5");
  EXPECT_EQ(a.testa().Value("RESA").toString(), "FRA");
  EXPECT_EQ(a.testa().Value("TIPODOC_FLAG").toString(), "VEN");
  EXPECT_EQ(a.testa().Value("PROGRESSIVO").toLongLong(), 0);
  // An assertion that stops the test, since the checks below read the current row and mean nothing
  // without one. The row comes from the job's order reference, which FLAG_RIFORDINE "S" asks for.
  ASSERT_EQ(a.righe().RecordCount(), 1);
  a.righe().First();
  EXPECT_EQ(a.righe().Value("TIPORIGA").toString(), "G");
  EXPECT_EQ(a.righe().Value("DESCRIZIONE").toString(), "Rif. ORD-9");
  EXPECT_DOUBLE_EQ(a.righe().Value("QTA").toDouble(), 1);
  EXPECT_EQ(a.righe().Value("UM").toString(), "NR");
}

TEST_F(Ciclo, IlTipoNonSceltoNonCambiaNulla) {
  Fattura({{100, "022"}});
  // An empty type makes the call return before it clears anything, so the open document keeps its
  // row and its type.
  EXPECT_FALSE(c.NuovoDocumento(a.doc(), "", "", "", "", "", "", "", ""));
  EXPECT_EQ(a.righe().RecordCount(), 1);
  EXPECT_EQ(a.testa().Value("TIPODOC").toString(), "FAT");
}

TEST_F(Ciclo, LeCondizioniDellaCommessaVinconoEUnaVoceAutomaticaEntraUnaVolta) {
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (70, 'Rossi')");
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values (5, 'A5', 'Tubo')");
  // The question marks stand for id, holder, job, document type, quantity and price. Each
  // condition has its own quantity and price, so the stored row tells which one won.
  const QString riga =
      "insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, ARTICOLO, TIPODOC, DAL, AL, DOVE, QTA, "
      "PREZZO, SCONTO) values (?, ?, ?, 'A', 5, ?, '2024-01-01', '2024-12-31', 'C', ?, ?, 0)";
  a.Esegui(riga, {1, 70, 0, "FAT", 1, 11.0});   // the holder's
  a.Esegui(riga, {2, 0, 3, "*", 2, 12.0});      // the job's, every type
  a.Esegui(riga, {3, 0, 3, "FAT", 3, 13.0});    // the job's, this type: wins
  a.Esegui(riga, {4, 0, 2, "FAT", 4, 14.0});    // the parent job's
  // Job "2.3" concerns both job 3 and its parent 2, so all four conditions could apply and only
  // their precedence decides.
  Fattura({{100, "022"}}, {{"FILIDESTDOC", 70}, {"COMMESSA", "2.3"}});
  ASSERT_GT(Salva(), 0) << errore;
  EXPECT_EQ(a.Sql("select count(*) from DOCD where ARTICOLO=5").toInt(), 1);
  // Quantity 3 and price 13 belong to condition 3. The exact type beats "*", and the job beats
  // both its parent and the holder.
  EXPECT_DOUBLE_EQ(a.Sql("select QTA from DOCD where ARTICOLO=5").toDouble(), 3);
  EXPECT_DOUBLE_EQ(a.Sql("select PREZZO from DOCD where ARTICOLO=5").toDouble(), 13);
  EXPECT_EQ(a.Sql("select trim(FORZATA) from DOCD where ARTICOLO=5").toString(), "S");
  ASSERT_TRUE(a.testa().Edit());
  a.testa().SetValue("NOTE", "ancora");
  ASSERT_GT(Salva(), 0) << errore;
  // The item is already among the rows at the second save, and it must be recognised and not added
  // again.
  EXPECT_EQ(a.Sql("select count(*) from DOCD where ARTICOLO=5").toInt(), 1);
}

// The automatic items of every holder and of a payment, beside a holder's own that do not
// concern this one.
struct CasoGenerale {
  const char* nome;
  qint64 clifor, cantiere;
  const char* pagamento;  // COMUNICAZIONE of the condition
  bool entra;
};
void PrintTo(const CasoGenerale& c, std::ostream* os) { *os << c.nome; }

class CondizioniGenerali : public Ciclo, public ::testing::WithParamInterface<CasoGenerale> {};

TEST_P(CondizioniGenerali, LaVoceEntraSoloQuandoLaRiguarda) {
  // This c hides the CicloDocumento of the fixture. Salva still uses the fixture's one, because it
  // is a member of Ciclo.
  const CasoGenerale& c = GetParam();
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (70, 'Rossi')");
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values (5, 'A5', 'Tubo')");
  // A null pointer is stored as a null COMUNICAZIONE, which means that the condition names no
  // payment.
  a.Esegui("insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, ARTICOLO, TIPODOC, DAL, AL, DOVE, QTA, "
           "PREZZO, SCONTO, COMUNICAZIONE) values (1, ?, ?, 'A', 5, 'FAT', '2024-01-01', '2024-12-31', "
           "'C', 2, 9.5, 0, ?)",
           {c.clifor, c.cantiere, c.pagamento ? QVariant(c.pagamento) : QVariant()});
  Fattura({{100, "022"}}, {{"FILIDESTDOC", 70}, {"PAG", "R03"}});
  ASSERT_GT(Salva(), 0) << errore;
  EXPECT_EQ(a.Sql("select count(*) from DOCD where ARTICOLO=5").toInt(), c.entra ? 1 : 0);
  if (c.entra) EXPECT_DOUBLE_EQ(a.Sql("select PREZZO from DOCD where ARTICOLO=5").toDouble(), 9.5);
}

// With -1 in both columns the item goes to every holder. With -2 it depends on the payment: "R03"
// is the invoice's own code and "B37" is not. The last two belong to holder 71 and job 9, neither
// of which is on this invoice.
INSTANTIATE_TEST_SUITE_P(Casi, CondizioniGenerali,
                         ::testing::Values(CasoGenerale{"per_tutti", -1, -1, nullptr, true},
                                           CasoGenerale{"del_pagamento", -2, -2, "R03", true},
                                           CasoGenerale{"di_un_altro_pagamento", -2, -2, "B37", false},
                                           CasoGenerale{"di_un_altro_cliente", 71, 0, nullptr, false},
                                           CasoGenerale{"della_commessa_di_altri", 0, 9, nullptr, false}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Ciclo, LaRigaDiRiferimentoDaUnBlocco212UnaVolta) {
  Fattura({{100, "022"}}, {{"TIPODOC", "FPA"}});
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE",
                       "Rif.to Ordine da cliente nr. 15/A del 03/02/2021 CIG: Z1 CUP: J2"}}));
  // The flag is already set when the row is added, before any save.
  ASSERT_TRUE(a.doc().Has_RigheRiferimento);
  const qint64 id = Salva();
  ASSERT_GT(id, 0) << errore;
  EXPECT_EQ(a.Sql("select count(*) from DOCPA where RIFTESTA=?", {id}).toInt(), 1);
  // The free text is taken apart into number "15/A", CIG "Z1" and CUP "J2". The date is read as
  // day, month, year, so 03/02/2021 is stored as 3 February.
  EXPECT_EQ(a.Sql("select SEZIONE || '|' || IDDOCUMENTO || '|' || DATADOC || '|' || CIG || '|' "
                  "|| CUP from DOCPA")
                .toString(),
            "2.1.2|15/A|2021-02-03|Z1|J2");
  // The block refers to its row by database key, so the two must agree after the row has been
  // given its own.
  EXPECT_EQ(a.Sql("select RIFTOLINEA_DDT from DOCPA").toLongLong(),
            a.Sql("select PROGRESSIVO from DOCD where DESCRIZIONE starting 'Rif.to'").toLongLong());
  ASSERT_TRUE(a.testa().Edit());
  a.testa().SetValue("NOTE", "ancora");
  ASSERT_EQ(Salva(), id) << errore;
  // The description is still there at the second save, but its block is already stored and must
  // not be written twice.
  EXPECT_EQ(a.Sql("select count(*) from DOCPA").toInt(), 1);
}

}  // namespace

namespace {

using namespace orv;
using namespace orv::test;

struct CasoGeneratore {
  const char* nome;
  const char* tabella;
  const char* generatore;
  qint64 valore;
  bool riesce;
  qint64 atteso;  // the generator's value after, when it succeeded
};
class Generatori : public Ciclo, public ::testing::WithParamInterface<CasoGeneratore> {};
TEST_P(Generatori, SoloUnGeneratoreNotoEUnIntero) {
  const CasoGeneratore& k = GetParam();
  // Key 41 is the highest in the table, the value expected when the call is asked to work it out.
  a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC) values (41, 'FAT')");
  EXPECT_EQ(c.SettaGeneratori(k.tabella, "PROGRESSIVO", k.generatore, k.valore), k.riesce);
  // A refused call promises nothing about the generator, so its value is read only after a
  // success. gen_id with a step of 0 reads it without moving it on.
  if (k.riesce)
    EXPECT_EQ(a.Sql("select gen_id(GEN_DOCT_ID, 0) from RDB$DATABASE").toLongLong(), k.atteso);
}
// An empty generator name is derived from the table, and a value of 0 means the column's maximum,
// here 41. Names cannot be bound as SQL parameters, so a generator that is unknown or has further
// text after it, or a table name that is not a plain identifier, must be refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, Generatori,
    ::testing::Values(CasoGeneratore{"DelleTabella", "DOCT", "", 90, true, 90},
                      CasoGeneratore{"IlMassimo", "DOCT", "GEN_DOCT_ID", 0, true, 41},
                      CasoGeneratore{"Sconosciuto", "DOCT", "GEN_NESSUNO", 5, false, 0},
                      CasoGeneratore{"NomeConAltro", "DOCT", "GEN_DOCT_ID TO 1; --", 5, false, 0},
                      CasoGeneratore{"TabellaNonValida", "DOCT where 1=1", "", 0, false, 0}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Ciclo, IlCodicePredefinitoDiUnaTabella) {
  EXPECT_EQ(c.CodicePredefTabella("ALIVA", "CODICE"), "022");
  a.Esegui("update ALIVA set PREDEF='N'");
  EXPECT_EQ(c.CodicePredefTabella("ALIVA", "CODICE"), "");
  // A column that does not exist gives the fixed "022" for ALIVA, even with no row marked as
  // default, while CAUSDOCEM gives an empty string. A table name with anything added is refused
  // with an empty string too.
  EXPECT_EQ(c.CodicePredefTabella("ALIVA", "NESSUNA"), "022");
  EXPECT_EQ(c.CodicePredefTabella("ALIVA; drop", "CODICE"), "");
  EXPECT_EQ(c.CodicePredefTabella("CAUSDOCEM", "NESSUNA"), "");
}

TEST_F(Ciclo, UnPromemoriaNonMostrareMaiPiuChiudeLaCondizione) {
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (70, 'Rossi')");
  a.Esegui("insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, ARTICOLO, TIPODOC, DAL, AL, DOVE, "
           "COMUNICAZIONE) values (1, 70, 0, 'T', 0, '*', '2000-01-01', '2999-12-31', 'V', "
           "'Telefonare prima')");
  // The answer 101 to the reminder means that it is not to be shown again.
  a.interazione().risposte = {101};
  ASSERT_TRUE(c.NuovoDocumento(a.doc(), "FAT", "", "", "70", "", "", "", ""));
  EXPECT_TRUE(a.interazione().testi().contains("Telefonare prima"));
  // The condition is ended and not deleted: its last day moves from 2999 to yesterday, so it no
  // longer applies today.
  EXPECT_EQ(a.Sql("select AL from FORZAVOCI where ID=1").toDate(),
            QDate::currentDate().addDays(-1));
}

}  // namespace

namespace {

using namespace orv;
using namespace orv::test;

TEST_F(Ciclo, ConLaFinestraLeRigheSenzaAliquotaPrendonoLaPredefinitaDopoIlSi) {
  Fattura({{100, "022"}});
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "senza"}, {"QTA", 1}, {"PREZZO", 50}}));
  // One answer serves the one question expected: whether rows without a VAT code should take the
  // default.
  a.interazione().risposte = {100};
  ASSERT_TRUE(c.CalcolaTotaleDocumento(a.doc(), true));
  EXPECT_EQ(a.interazione().messaggi.size(), 1);
  // Both rows end up in the first slot, 100 + 50, because the default code is the "022" of the
  // first row.
  EXPECT_DOUBLE_EQ(a.testa().Value("IMPO1").toDouble(), 150);
  // Without the window nobody is asked and the row stays out.
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "fuori"}, {"QTA", 1}, {"PREZZO", 7}}));
  ASSERT_TRUE(c.CalcolaTotaleDocumento(a.doc(), false));
  EXPECT_EQ(a.interazione().messaggi.size(), 1);
  // The second row still counts in a calculation that asks nothing, so the default was written
  // into the row itself. Only the new 7 is left out.
  EXPECT_DOUBLE_EQ(a.testa().Value("TOTIMPONIBILE").toDouble(), 150);
}

// Two new documents asked within one second get two windows: the second never empties the first.
TEST_F(Ciclo, NuoviDocumentiNellaStessaSecondaHannoFinestreDiverse) {
  ServiziCicloDocumento servizi(a.dm());
  const QString primo = servizi.NomeNuovoDocumento();
  const QString secondo = servizi.NomeNuovoDocumento();
  EXPECT_TRUE(primo.startsWith("NuovoDocumento_"));
  EXPECT_NE(primo, secondo);
  // Starts as true so that the false checked below must have been set by the call.
  bool trovata = true;
  IFinestraDocumento& f1 = servizi.AllocaFinestraDocumento(primo, 0, trovata);
  EXPECT_FALSE(trovata);
  IFinestraDocumento& f2 = servizi.AllocaFinestraDocumento(secondo, 0, trovata);
  EXPECT_FALSE(trovata);
  EXPECT_NE(&f1, &f2);
  // The document objects must differ as well as the windows, or filling one new document would
  // overwrite the other.
  EXPECT_NE(&f1.DBDoc(), &f2.DBDoc());
  // A freed window's name is not handed out again within the run.
  servizi.LiberaFinestra(primo);
  const QString terzo = servizi.NomeNuovoDocumento();
  EXPECT_NE(terzo, primo);
  EXPECT_NE(terzo, secondo);
}

}  // namespace
