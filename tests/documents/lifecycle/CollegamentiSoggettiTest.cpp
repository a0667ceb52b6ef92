// Links from documents of origin to the documents derived from them, and a subject dropped on
// the head of a document.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include "documents/lifecycle/CollegamentiDocumenti.h"
#include "documents/lifecycle/SoggettoInTesta.h"
#include "tests/documents/SupportoDocumenti.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;
using namespace orv::test;

// The destinations of one origin are kept as a single text, with entries made of type, underscore,
// number and a closing bar, as in "FAT_20|FAT_0|". Comparing the whole text checks content, order
// and repeats together.
QString Destinazioni(Ambiente& a, int origine) {
  return a.Sql("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T = ?", {origine}).toString();
}
int Righe(Ambiente& a) { return a.Sql("select count(*) from DEST_TESTA").toInt(); }

TEST_F(DocumentoSuDatabase, UnDerivatoSalvatoDueVolteSiElencaUnaVolta) {
  QString e;
  ASSERT_TRUE(AggiungiDestinazione(a.db(), 10, 20, "FAT", &e)) << e.toStdString();
  ASSERT_TRUE(AggiungiDestinazione(a.db(), 10, 20, "FAT", &e));
  EXPECT_EQ(Destinazioni(a, 10), "FAT_20|");
  // An entry that is the tail of another is an entry of its own.
  ASSERT_TRUE(AggiungiDestinazione(a.db(), 10, 0, "FAT", &e));
  // Repeats are judged within one origin: 20 is already listed under 10, yet it must still be
  // added under 11.
  ASSERT_TRUE(AggiungiDestinazione(a.db(), 11, 20, "FAT", &e));
  EXPECT_EQ(Destinazioni(a, 10), "FAT_20|FAT_0|");
  EXPECT_EQ(Destinazioni(a, 11), "FAT_20|");
}

TEST_F(DocumentoSuDatabase, TogliereICollegamenti) {
  QString e;
  // Four links: 10 to 20 and 21, 11 to 20, 12 to 20. Origin 10 keeps an entry after 20 is removed,
  // while 11 and 12 are left with none.
  for (auto [o, d] : {std::pair{10, 20}, std::pair{10, 21}, std::pair{11, 20}, std::pair{12, 20}})
    ASSERT_TRUE(AggiungiDestinazione(a.db(), o, d, "FAT", &e));
  // A nonzero origin limits the removal to that origin, so 12 still lists FAT_20. The row of 11
  // goes away altogether once its list is empty.
  ASSERT_TRUE(RimuoviCollegamentiDocumenti(a.db(), "FAT_20", 11, &e)) << e.toStdString();
  EXPECT_EQ(a.Sql("select count(*) from DEST_TESTA where ORIGINE_T = 11").toInt(), 0);
  EXPECT_EQ(Destinazioni(a, 12), "FAT_20|");
  // Origin 0 stands for every origin: 10 loses one of its two entries and 12 loses its only one,
  // which leaves a single row in the table.
  ASSERT_TRUE(RimuoviCollegamentiDocumenti(a.db(), "FAT_20", 0, &e));
  EXPECT_EQ(Destinazioni(a, 10), "FAT_21|");
  EXPECT_EQ(Righe(a), 1);
  // "FAT_2" is not part of "FAT_21".
  ASSERT_TRUE(RimuoviCollegamentiDocumenti(a.db(), "FAT_2", 0, &e));
  EXPECT_EQ(Destinazioni(a, 10), "FAT_21|");
}

TEST_F(DocumentoSuDatabase, LeRigheLeggibiliDeiDerivati) {
  a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, DATAEMISS) values (20, 'FAT', 7, "
           "DATE '2024-03-05')");
  // The list starts with an old entry to show that the results replace what the caller passed in
  // and are not appended to it.
  QStringList id, righe{"vecchia"};
  // Document 20 exists and 99 does not. The missing one still gets its id and a line with blank
  // type, number and date, so the two lists stay in step.
  EstraiDestinazione(a.db(), "FAT_20|DDT_99|", id, &righe);
  EXPECT_EQ(id, QStringList({"20", "99"}));
  EXPECT_EQ(righe, QStringList({"FATTURA nr. 7 del 05/03/2024 (20)", " nr.  del  (99)"}));
  // An empty text must clear both lists, which still hold the two entries from the call above.
  EstraiDestinazione(a.db(), "", id, &righe);
  EXPECT_TRUE(id.isEmpty());
  EXPECT_TRUE(righe.isEmpty());
}

// Two desks, each on a connection of its own, adding to one origin at the same time.
TEST_F(DocumentoSuDatabase, DueScrivaniePerUnaOrigineTengonoOgniVoce) {
  const QString percorso = a.percorsoDatabase();
  a.db().close();
  constexpr int kPerScrivania = 5;  // ten entries fit the column
  QList<QThread*> fili;
  // One slot per thread, so the threads write without a lock; the slots are read only after both
  // have been waited for.
  QStringList errori[2];
  for (int s = 0; s < 2; ++s) {
    // The path and s are copied because the lambda runs after this loop step has ended. errori can
    // be held by reference, since the test waits for the threads before it goes out of scope.
    fili << QThread::create([percorso, s, &errori] {
      // Qt keeps connections by name for the whole process and wants each used in the thread that
      // made it, so each thread opens one under a unique name.
      const QString nome = "desk_" + QUuid::createUuid().toString(QUuid::Id128);
      {
        // The handle lives in an inner block because it must be gone before removeDatabase is
        // called; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = apriDatabase(percorso, nome);
        for (int k = 0; k < kPerScrivania; ++k) {
          QString e;
          if (!AggiungiDestinazione(db, 10, 100 * (s + 1) + k, "FAT", &e)) errori[s] << e;
        }
        db.close();
      }
      QSqlDatabase::removeDatabase(nome);
    });
  }
  // Both threads exist before either is started, so that their additions overlap as much as
  // possible.
  for (QThread* f : fili) f->start();
  for (QThread* f : fili) {
    // A QThread must not be deleted while it is running, hence the wait first.
    f->wait();
    delete f;
  }
  EXPECT_TRUE(errori[0].isEmpty() && errori[1].isEmpty()) << errori[0].join(';').toStdString();
  ASSERT_TRUE(a.db().open());
  const QString testo = Destinazioni(a, 10);
  // The first desk adds 100 to 104, the second 200 to 204. Only presence is checked, because the
  // order depends on how the threads interleave. An entry missing here would mean one desk
  // overwrote the other's text.
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < kPerScrivania; ++k)
      EXPECT_TRUE(testo.contains(QStringLiteral("FAT_%1|").arg(100 * (s + 1) + k))) << testo.toStdString();
}

// One subject as dropped text, with %1 for its price list. Some values are awkward on purpose:
// decimals with a comma, "2,5" and "20,00", and a courier "x" that is not a number.
const QString kSoggetto = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOGGETTI><RIGHE><RIGA>"
    "<PROGRESSIVO>3</PROGRESSIVO><IDENTIFICATIVO>C003</IDENTIFICATIVO><RAGSOC>Rossi Srl</RAGSOC>"
    "<INDIRIZZO>Via Roma 1</INDIRIZZO><CAP>31100</CAP><CITTA>Treviso</CITTA><PROV>TV</PROV>"
    "<NAZIONE>IT</NAZIONE><PIVA>01234567890</PIVA><CFISC>RSSMRA</CFISC><PAG>RB30</PAG>"
    "<LISTINO>%1</LISTINO><PROVVBASE>2,5</PROVVBASE><IDPADRE>0</IDPADRE><AGENTE>0</AGENTE>"
    "<IDCORRIERE>x</IDCORRIERE><CONTROP_VEND>58.01</CONTROP_VEND><RITENUTA_ALIQ>20,00</RITENUTA_ALIQ>"
    "<CATMERC>B</CATMERC></RIGA></RIGHE></SOGGETTI>");

// On a purchase order the subject fills the first address, while the second, for the goods, is
// filled with the company's own data from PARAMETRI.
TEST_F(DocumentoSuDatabase, UnSoggettoSuUnOrdineAFornitoreMandaLaMerceAllaDitta) {
  ServiziDiProva* servizi = a.RegistraServizi();
  Q_UNUSED(servizi);
  a.Esegui("update PARAMETRI set RAGSOC = 'La Ditta', CITTA = 'Padova', PIVA = '999'");
  a.Nuovo({{"TIPODOC", "OAF"}, {"TIPODOC_FLAG", "ACQ"}});
  FromXMLSoggettiToDocumento(a.doc(), 1, kSoggetto.arg("3"));
  MemTable& t = a.testa();
  // -1 marks the company itself as destination, in place of a subject's key.
  EXPECT_EQ(t.Value("FILIDESTMERCE").toInt(), -1);
  EXPECT_EQ(t.Value("RAGSOC2").toString(), "La Ditta");
  EXPECT_EQ(t.Value("CITTA2").toString(), "Padova");
  EXPECT_EQ(t.Value("PIVA2").toString(), "999");
  EXPECT_EQ(t.Value("ID_CLI2").toString(), "");
  // The subject brings list 3, but on this purchase document the head gets 0.
  EXPECT_EQ(t.Value("LISTINO").toString(), "0");
  EXPECT_EQ(t.Value("FILIDESTDOC").toInt(), 3);
  EXPECT_EQ(t.Value("RAGSOC1").toString(), "Rossi Srl");
  // The courier "x" cannot be read as a number and becomes 0, without stopping the fields after
  // it.
  EXPECT_EQ(t.Value("CORR").toInt(), 0);
  EXPECT_DOUBLE_EQ(t.Value("PROVVBASE").toDouble(), 2.5);
  EXPECT_DOUBLE_EQ(t.Value("PERCENTRITENUTA").toDouble(), 20);
  EXPECT_EQ(t.Value("CONTROPARTITA").toString(), "58.01");
  EXPECT_EQ(a.doc().Tabella("TMemContropartitaCliente")->RecordCount(), 1);
  EXPECT_EQ(a.doc().CATMERC_CLI, "B");
  EXPECT_TRUE(a.doc().Has_Articoli_A_Prezzo_Bloccato);  // the special conditions were loaded
}

// quale is passed on to FromXMLSoggettiToDocumento: with 1 both addresses are filled on a sale,
// with 2 only the second. attesaCitta1 tells the two apart.
struct CasoListino {
  const char* nome;
  const char* tipodoc;
  const char* flag;
  int quale;
  const char* attesoListino;
  const char* attesaCitta1;
};
// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const CasoListino& c, std::ostream* os) { *os << c.nome; }

class ListinoAssente : public ::testing::TestWithParam<CasoListino> {
 protected:
  Ambiente a{true};
};

TEST_P(ListinoAssente, LaDomandaAnnullataDaIlListinoDelTipo) {
  const CasoListino& c = GetParam();
  // CITTA1 starts as "prima" so that an address left alone can be told from one that was filled
  // with "Treviso".
  a.Nuovo({{"TIPODOC", c.tipodoc}, {"TIPODOC_FLAG", c.flag}, {"CITTA1", "prima"}});
  // The subject arrives with an empty LISTINO, so the value must come from the document: 1 for the
  // sales cases, 0 for the purchase.
  FromXMLSoggettiToDocumento(a.doc(), c.quale, kSoggetto.arg(""));
  EXPECT_EQ(a.testa().Value("LISTINO").toString(), c.attesoListino);
  // Skipped for purchases, where the second address belongs to the company and not to the subject.
  if (std::string(c.flag) != "ACQ") EXPECT_EQ(a.testa().Value("CITTA2").toString(), "Treviso");
  EXPECT_EQ(a.testa().Value("CITTA1").toString(), c.attesaCitta1);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ListinoAssente,
    ::testing::Values(CasoListino{"Vendita", "FAT", "VEN", 1, "1", "Treviso"},
                      CasoListino{"Acquisto", "RFA", "ACQ", 1, "0", "Treviso"},
                      CasoListino{"SoloDestinazione", "FAT", "VEN", 2, "1", "prima"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(DocumentoSuDatabase, UnTestoCheNonESoggettiNonCambiaLaTesta) {
  a.Nuovo({{"TIPODOC", "FAT"}, {"RAGSOC1", "prima"}});
  // Four inputs that hold no subject: another root element with a RAGSOC inside, the right root
  // without rows, text that is not XML, and a number instead of text.
  for (const QVariant& x : {QVariant(QString("<ARTICOLI_OV><RIGHE><RIGA><RAGSOC>x</RAGSOC></RIGA>"
                                             "</RIGHE></ARTICOLI_OV>")),
                            QVariant(QString("<SOGGETTI><RIGHE/></SOGGETTI>")),
                            QVariant(QString("non xml")), QVariant(-1)})
    FromXMLSoggettiToDocumento(a.doc(), 1, x);
  EXPECT_EQ(a.testa().Value("RAGSOC1").toString(), "prima");
  // LISTINO is still empty, so the default price list was not applied either; the call stopped
  // before touching the head.
  EXPECT_TRUE(a.testa().Value("LISTINO").toString().isEmpty());
}

}  // namespace
