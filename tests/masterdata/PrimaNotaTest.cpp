// The first-note row of each kind of source record, and the import over a period.
#include <QDate>

#include "masterdata/services/PrimaNota.h"
#include "platform/dataset/MemTable.h"
#include "tests/masterdata/SupportoAnagrafiche.h"

namespace {

using orv::MemTable;
using orv::TipoDato;

using Campi = QList<QPair<QString, QVariant>>;

// A source record as the callers hand it: one row with the given fields.
std::unique_ptr<MemTable> Sorgente(const Campi& campi) {
  // The field types come from the QVariant held by each value: 12 becomes Intero64, 100.0 Reale, a
  // QDate Data. Anything else stays Testo, so an amount must be passed as a double, not as a
  // string.
  auto t = std::make_unique<MemTable>();
  for (const auto& [nome, valore] : campi) {
    TipoDato tipo = TipoDato::Testo;
    if (valore.typeId() == QMetaType::Double) tipo = TipoDato::Reale;
    if (valore.typeId() == QMetaType::Int || valore.typeId() == QMetaType::LongLong)
      tipo = TipoDato::Intero64;
    if (valore.typeId() == QMetaType::QDate) tipo = TipoDato::Data;
    t->AggiungiCampo(nome, tipo, 250);
  }
  // The structure is complete before the table is opened, hence one loop for the fields and a
  // second for the values. These checks are non-fatal: the helper returns a table even when one of
  // them fails.
  EXPECT_TRUE(t->Open());
  t->Append();
  for (const auto& [nome, valore] : campi) t->SetValue(nome, valore);
  EXPECT_TRUE(t->Post());
  return t;
}

// The tax is 22 % of the taxable amount, so 100 gives 22 and a gross of 122. Keep the order of the
// fields: the purchase test replaces NUMERAZIONE by its index, 5.
Campi Vendita(qint64 id, double imponibile) {
  return {{"PROGRESSIVO", id},          {"TIPODOC", "FAT"},
          {"_DESCRTIPODOC", "FATTURA"}, {"DATAEMISS", QDate(2024, 5, 10)},
          {"DATACREAZ", QDate(2024, 5, 9)}, {"NUMERAZIONE", "12/A"},
          {"NUMERO", 12},               {"RAGSOC1", "ROSSI SRL"},
          {"TOTIMPONIBILE", imponibile}, {"TOTIVA", imponibile * 0.22},
          {"RITACC", 0.0},              {"BANCA_INTERNA", "BANCA1"},
          {"FILIDESTDOC", 7}};
}

class PrimaNotaSuDb : public orv::test::SuDatabase {
 protected:
  // The condition is pasted into the SQL as it is, so it has to be a complete boolean expression.
  // The default 1=1 counts the whole table.
  int Righe(const QString& dove = "1=1") {
    return Sql("select count(*) from PN where " + dove).toInt();
  }
};

// Both sources carry PROGRESSIVO 501, so the second save must find the row of the first and
// rewrite it. The amount proves it: 200 + 44 = 244, where the first save alone would have left
// 122. RIFSOGG is taken from FILIDESTDOC.
TEST_F(PrimaNotaSuDb, DocumentoDiVenditaSalvatoDueVolteAggiornaUnaRiga) {
  auto doc = Sorgente(Vendita(501, 100));
  EXPECT_EQ(dm.OperazioneSuPN(1, *doc, 1, false, 0), 0);
  auto doc2 = Sorgente(Vendita(501, 200));
  EXPECT_EQ(dm.OperazioneSuPN(1, *doc2, 1, false, 0), 0);
  EXPECT_EQ(Righe(), 1);
  EXPECT_EQ(Sql("select OP1 from PN").toString(), "NS. FATTURA NR. 12/A DEL 10/05/2024");
  EXPECT_DOUBLE_EQ(Sql("select PFC from PN").toDouble(), 244.0);
  EXPECT_EQ(Sql("select TIPODOC from PN").toString().trimmed(), "DE");
  EXPECT_EQ(Sql("select NUMDOC from PN").toInt(), 12);
  EXPECT_EQ(Sql("select RIFSOGG from PN").toInt(), 7);
  EXPECT_EQ(Sql("select trim(VALIDATO) from PN").toString(), "N");
}

// Once VALIDATO is 'S' the row is frozen: both the save (third argument 1) and the deletion (2)
// return 2 instead of 0, and the amount stays 100 rather than 300.
TEST_F(PrimaNotaSuDb, RigaValidataNonCambiaNeSiCancella) {
  auto doc = Sorgente(Vendita(502, 100));
  dm.OperazioneSuPN(1, *doc, 1, false, 0);
  Esegui("update PN set VALIDATO='S'");
  auto doc2 = Sorgente(Vendita(502, 300));
  EXPECT_EQ(dm.OperazioneSuPN(1, *doc2, 1, false, 0), 2);
  EXPECT_EQ(dm.OperazioneSuPN(1, *doc2, 2, false, 0), 2);
  EXPECT_EQ(Righe(), 1);
  EXPECT_DOUBLE_EQ(Sql("select IMPONIBILE from PN").toDouble(), 100.0);
}

// With the fourth argument true the deletion is only evaluated: it answers 0, as a real one would,
// but the row remains. The same call with false removes it.
TEST_F(PrimaNotaSuDb, CancellazioneSoloValutataLasciaLaRiga) {
  auto doc = Sorgente(Vendita(503, 100));
  dm.OperazioneSuPN(1, *doc, 1, false, 0);
  EXPECT_EQ(dm.OperazioneSuPN(1, *doc, 2, true, 0), 0);
  EXPECT_EQ(Righe(), 1);
  EXPECT_EQ(dm.OperazioneSuPN(1, *doc, 2, false, 0), 0);
  EXPECT_EQ(Righe(), 0);
}

// Kind 2 takes its text from DESCRIZIONE, without the "NS." of a sale. The row is dated by
// DATACREAZ, 9 May, while the text quotes DATAEMISS, 10 May. NUMDOC is read from the digits of
// NUMERAZIONE, "FA-0042/B" giving 42, although NUMERO still holds 12.
TEST_F(PrimaNotaSuDb, AcquistoConRegistrazione) {
  Campi c = Vendita(504, 50);
  c.append(qMakePair(QString("DESCRIZIONE"), QVariant("FATTURA ACQUISTO")));
  c[5] = qMakePair(QString("NUMERAZIONE"), QVariant("FA-0042/B"));
  auto doc = Sorgente(c);
  EXPECT_EQ(dm.OperazioneSuPN(2, *doc, 1, false, 77), 0);
  EXPECT_EQ(Sql("select OP1 from PN").toString(), "FATTURA ACQUISTO NR. FA-0042/B DEL 10/05/2024");
  EXPECT_EQ(Sql("select DATA from PN").toDate(), QDate(2024, 5, 9));
  EXPECT_EQ(Sql("select NUMDOC from PN").toInt(), 42);
  // The last argument, 77, is stored in RIFCONTABILITA and makes the row start with 'F'. The sale
  // saved with 0 starts with 'N'.
  EXPECT_EQ(Sql("select trim(VALIDATO) from PN").toString(), "F");
  EXPECT_EQ(Sql("select RIFCONTABILITA from PN").toString(), "77");
}

// One payment of 80: mode, account and sign go in, and the amount is expected in exactly one of
// the three columns CASSAE, CASSAU and PFC.
struct CasoPagamento {
  const char* nome;
  const char* modo;
  const char* conto;
  const char* segno;
  double cassae, cassau, pfc;
};
// GoogleTest finds this overload through the namespace of the struct and shows the case name in
// failures instead of raw bytes.
void PrintTo(const CasoPagamento& c, std::ostream* os) { *os << c.nome; }

class PagamentoInPrimaNota : public PrimaNotaSuDb,
                             public ::testing::WithParamInterface<CasoPagamento> {};

TEST_P(PagamentoInPrimaNota, CassaOConto) {
  const CasoPagamento& c = GetParam();
  // The payment has no name of its own: 'VERDI' can reach the PN row only through RIFSCADENZE 900.
  Esegui("insert into SCADENZE (PROGRESSIVO, RIFSOGG, RAGSOC) values (900, 33, 'VERDI')");
  auto p = Sorgente({{"PROGRESSIVO", 61},           {"DATAPAGRISC", QDate(2024, 6, 1)},
                     {"DESCR1", "INCASSO"},          {"DESCR2", "RATA"},
                     {"IMPORTO", 80.0},              {"SPESE", 2.0},
                     {"MODOPAG", c.modo},            {"CCINTERESSATO", c.conto},
                     {"SEGNOINPN", c.segno},         {"RIFSCADENZE", 900}});
  EXPECT_EQ(dm.OperazioneSuPN(4, *p, 1, false, 0), 0);
  EXPECT_DOUBLE_EQ(Sql("select CASSAE from PN").toDouble(), c.cassae);
  EXPECT_DOUBLE_EQ(Sql("select CASSAU from PN").toDouble(), c.cassau);
  EXPECT_DOUBLE_EQ(Sql("select PFC from PN").toDouble(), c.pfc);
  // The expenses, 2, are booked as -2 whichever way the payment goes, and stay out of the 80.
  EXPECT_DOUBLE_EQ(Sql("select ALTRIIMPORTI from PN").toDouble(), -2.0);
  EXPECT_EQ(Sql("select RAGSOC from PN").toString(), "VERDI");
  EXPECT_EQ(Sql("select trim(TIPODOC) from PN").toString(), "PA");
}

// CASSA in either the mode or the account makes it a cash payment, and letter case is ignored in
// the account as in the sign. Cash has one column per direction, both positive, while the bank has
// the single signed PFC: -80 for a payment out.
INSTANTIATE_TEST_SUITE_P(
    Casi, PagamentoInPrimaNota,
    ::testing::Values(CasoPagamento{"cassa_entrata", "CASSA", "BANCA1", "E", 80, 0, 0},
                      CasoPagamento{"cassa_uscita", "BON", "cassa", "U", 0, 80, 0},
                      CasoPagamento{"banca_entrata", "BON", "BANCA1", "e", 0, 0, 80},
                      CasoPagamento{"banca_uscita", "BON", "BANCA1", "U", 0, 0, -80}),
    [](const auto& info) { return std::string(info.param.nome); });

// The grouped record has no IMPORTO: the amount is the difference of the two totals, 150 - 100 =
// 50, and goes out of cash because more was paid than received. Its key is the negative -5, stored
// in RIFDOC without the sign, and the name is looked up through RIFSOGG.
TEST_F(PrimaNotaSuDb, RitenuteAccorpatePiuPagateCheRiscosse) {
  Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (44, 'BIANCHI')");
  auto p = Sorgente({{"NEWSCADENZARITENUTA", -5},  {"DATAPAGRISC", QDate(2024, 7, 1)},
                     {"DESCR1", "F24"},           {"DESCR2", ""},
                     {"MODOPAG", "CASSA"},        {"CCINTERESSATO", ""},
                     {"SPESE", 0.0},              {"TOTALEPAGATO", 150.0},
                     {"TOTALERISCOSSO", 100.0},   {"RIFSOGG", 44}});
  EXPECT_EQ(dm.OperazioneSuPN(7, *p, 1, false, 0), 0);
  EXPECT_EQ(Sql("select trim(TIPODOC) from PN").toString(), "PAC");
  EXPECT_DOUBLE_EQ(Sql("select CASSAU from PN").toDouble(), 50.0);
  EXPECT_EQ(Sql("select RIFDOC from PN").toInt(), 5);
  EXPECT_EQ(Sql("select RAGSOC from PN").toString(), "BIANCHI");
}

// When the given query finds no source record, the PN row with that PROGRESSIVO is an orphan and
// is deleted, unless it is protected. Row 12 is kept by VALIDATO 'S', row 13 by its RIFCONTABILITA
// even though it is not validated.
TEST_F(PrimaNotaSuDb, QuerySpecificaVuotaCancellaSoloLaRigaNonValidata) {
  Esegui("insert into PN (PROGRESSIVO, TIPODOC, VALIDATO, RIFCONTABILITA) values (11, 'PAC', 'N', '')");
  Esegui("insert into PN (PROGRESSIVO, TIPODOC, VALIDATO, RIFCONTABILITA) values (12, 'PAC', 'S', '')");
  Esegui("insert into PN (PROGRESSIVO, TIPODOC, VALIDATO, RIFCONTABILITA) values (13, 'PAC', 'N', '99')");
  const QString nessuna = "select * from PAGRISC where 1=0";
  for (qint64 id : {11, 12, 13}) dm.ImportaPN(QDate(), QDate(), 7, nessuna, id);
  EXPECT_EQ(Righe("PROGRESSIVO=11"), 0);
  EXPECT_EQ(Righe("PROGRESSIVO in (12, 13)"), 2);
}

TEST_F(PrimaNotaSuDb, ImportazioneDelPeriodoConSetteBarreEAnnullamento) {
  // The description enters the expected OP1, so it is forced whether or not the copied database
  // already has the code FAT.
  Esegui("update or insert into TIPODOCEM (CODICE, DESCRIZIONE) values ('FAT', 'Fattura') "
         "matching (CODICE)");
  Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, REGPN, DATAEMISS, NUMERAZIONE, "
         "NUMERO, RAGSOC1, TOTIMPONIBILE, TOTIVA) values (601, 'FAT', 'VEN', 'S', '2024-03-01', "
         "'1', 1, 'A', 10, 2.2)");
  Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, REGPN, DATAEMISS, NUMERAZIONE, "
         "NUMERO, RAGSOC1, TOTIMPONIBILE, TOTIVA) values (602, 'FAT', 'VEN', 'S', '2024-03-02', "
         "'2', 2, 'B', 20, 4.4)");
  Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, REGPN, DATAEMISS, NUMERAZIONE, "
         "NUMERO) values (603, 'FAT', 'VEN', 'S', '2024-03-03', '', null)");
  // All three documents fall in the period, but 603 has no number and gets no row. It is also left
  // out of the progress maximum, which is 2.
  dm.ImportaPN(QDate(2024, 1, 1), QDate(2024, 12, 31), 0, QString(), 0);
  EXPECT_EQ(Righe("TIPODOC='DE'"), 2);
  EXPECT_EQ(Sql("select OP1 from PN where RIFDOC=601").toString(),
            "NS. Fattura NR. 1 DEL 01/03/2024");
  // Fatal on purpose: the loop below indexes seven entries. Each step opens its own progress, even
  // those with nothing to import.
  ASSERT_EQ(interazione.avanzamenti.size(), 7);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(interazione.avanzamenti.at(k)->richiesta.titolo, orv::PrimaNota::CaptionPasso(k + 1));
    EXPECT_TRUE(interazione.avanzamenti.at(k)->richiesta.annullabile);
  }
  EXPECT_EQ(interazione.avanzamenti.at(0)->richiesta.massimo, 2);

  // A cancel at the first record stops this step and the following ones.
  Esegui("delete from PN");
  // Without this the seven entries of the first run would be counted again in the final check.
  interazione.avanzamenti.clear();
  // The record being handled when the cancel arrives is still written, which leaves one row. One
  // progress entry means that step 2 was not started.
  interazione.annullaAllaPosizione = 1;
  dm.ImportaPN(QDate(2024, 1, 1), QDate(2024, 12, 31), 0, QString(), 0);
  EXPECT_EQ(Righe(), 1);
  EXPECT_EQ(interazione.avanzamenti.size(), 1);
}

}  // namespace
