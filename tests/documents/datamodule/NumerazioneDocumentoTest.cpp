// Numbering in the series of the document type, within the year of the emission date; the
// coherence of the date; two desks numbering one series at once, embedded and through a server.
#include <gtest/gtest.h>

#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "tests/documents/SupportoDocumenti.h"
#include "tests/support/ServerFirebird.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;
using namespace orv::test;

// A stored document of that type and date, numbered as it was saved.
void Esistente(Ambiente& a, qint64 id, const char* tipo, int numero, const QDate& data) {
  // The row goes in by plain SQL, so NUMERO is exactly what the test wants and AssegnaNumero has
  // no part in it. The values bind by position, and the family is fixed to 'VEN'.
  a.Esegui(
      "insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, NUMERO, DATAEMISS) values "
      "(?, ?, 'VEN', ?, ?)",
      {id, tipo, numero, data});
}

class Numerazione : public DocumentoSuDatabase {
 protected:
  // This member hides the free function of the same name, so the call needs the leading :: to
  // reach the outer one instead of looking only at the class.
  void Esistente(qint64 id, const char* tipo, int numero, const QDate& data) {
    ::Esistente(a, id, tipo, numero, data);
  }
  // Numbers a new document of that type and date; its number.
  int Numera(const char* tipo, const QDate& dataTesta, const QDate& richiesta = QDate(),
             bool coerenza = false) {
    // Closing the head first lets one test number several documents in turn, each from a fresh
    // head.
    a.testa().Close();
    a.Nuovo({{"TIPODOC", tipo}, {"TIPODOC_FLAG", "VEN"}, {"DATAEMISS", dataTesta}});
    EXPECT_TRUE(a.testa().Post());
    // The document is new, so its number stays in the head and is not written to DOCT. Two calls
    // in a row on the same series therefore give the same number unless the test stores a row with
    // Esistente in between.
    EXPECT_TRUE(a.doc().AssegnaNumero(richiesta, coerenza)) << a.doc().UltimoErrore().toStdString();
    return a.testa().Value("NUMERO").toInt();
  }
};

// Stored are number 1 in 2024 and number 7 in 2023. The next in 2024 is 2, the next in 2023 is 8,
// and 2025 has nothing stored, so it starts at 1.
TEST_F(Numerazione, IlPrimoDellAnnoEUnoEOgniAnnoRiparte) {
  EXPECT_EQ(Numera("FAT", QDate(2024, 3, 1)), 1);
  Esistente(1, "FAT", 1, QDate(2024, 3, 1));
  Esistente(2, "FAT", 7, QDate(2023, 12, 31));
  EXPECT_EQ(Numera("FAT", QDate(2024, 12, 31)), 2);
  // 1 June comes before the stored 31 December of the same year. The coherence check is off by
  // default in Numera, so no question arises and the highest number of the year still decides.
  EXPECT_EQ(Numera("FAT", QDate(2023, 6, 1)), 8);
  EXPECT_EQ(Numera("FAT", QDate(2025, 1, 1)), 1);
  EXPECT_EQ(a.testa().Value("NUMERAZIONE").toString(), "1");
  EXPECT_EQ(a.testa().Value("DATAEMISS").toDate(), QDate(2025, 1, 1));
}

// FPA is moved into the FAT series, so its stored 2 counts for both types and each gets 3. The
// suffix does not split the series, and NAC, which has its own, starts at 1.
TEST_F(Numerazione, DueTipiInUnaSerieSenzaBadareAlSuffisso) {
  a.Esegui("update TIPODOCEM set NUMERAZIONE='FAT', SUFFISSO='/PA' where CODICE='FPA'");
  Esistente(1, "FAT", 1, QDate(2024, 1, 10));
  Esistente(2, "FPA", 2, QDate(2024, 1, 11));
  EXPECT_EQ(Numera("FAT", QDate(2024, 2, 1)), 3);
  EXPECT_EQ(Numera("FPA", QDate(2024, 2, 1)), 3);
  // The printed number is NUMERO followed by the suffix of the type: 3 and "/PA" give "3/PA".
  EXPECT_EQ(a.testa().Value("NUMERAZIONE").toString(), "3/PA");
  EXPECT_EQ(a.testa().Value("SUFFISSO").toString(), "/PA");
  EXPECT_EQ(Numera("NAC", QDate(2024, 2, 1)), 1);
}

TEST_F(Numerazione, UnaSerieVuotaEIlCodiceDelTipo) {
  // A type written before the rule that fills the series.
  a.Esegui("insert into TIPODOCEM (CODICE, DESCRIZIONE) values ('ZZZ', 'Vecchio')");
  // The trigger would fill an empty series again on update, so it is switched off just for the
  // write that empties it.
  a.Esegui("alter trigger TIPODOCEM_BIU0 inactive");
  a.Esegui("update TIPODOCEM set NUMERAZIONE='' where CODICE='ZZZ'");
  a.Esegui("alter trigger TIPODOCEM_BIU0 active");
  // If the series were not really empty, the test would pass without touching the case it is
  // about, so this stops it early. Trimming lets a value padded with blanks count as empty.
  ASSERT_EQ(a.Sql("select NUMERAZIONE from TIPODOCEM where CODICE='ZZZ'").toString().trimmed(), "");
  Esistente(1, "ZZZ", 4, QDate(2024, 1, 10));
  Esistente(2, "FAT", 9, QDate(2024, 1, 10));
  // With no series the code of the type stands in for it: ZZZ goes from 4 to 5, and the 9 stored
  // for FAT does not count.
  EXPECT_EQ(Numera("ZZZ", QDate(2024, 2, 1)), 5);
}

// One answer to the coherence question: the replies queued for the dialogs, the date the head must
// end with, and the texts that must have been shown, in order.
struct CasoCoerenza {
  const char* nome;
  QList<int> risposte;
  QDate data;
  QStringList messaggi;
};
// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const CasoCoerenza& c, std::ostream* os) { *os << c.nome; }

class Coerenza : public ::testing::TestWithParam<CasoCoerenza> {
 protected:
  Ambiente a{true};
};

// Number 4 is stored with 15 March and the new document carries 10 March, so number 5 would be
// dated before number 4. That is what makes AssegnaNumero ask.
TEST_P(Coerenza, UnaDataPrimaDellUltimaDellaSerie) {
  const CasoCoerenza& c = GetParam();
  a.Esegui(
      "insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, DATAEMISS) values "
      "(1, 'FAT', 4, DATE '2024-03-15')");
  // The replies must be queued before AssegnaNumero runs, since it asks while it is numbering.
  a.interazione().risposte = c.risposte;
  a.Nuovo({{"TIPODOC", "FAT"}, {"DATAEMISS", QDate(2024, 3, 10)}});
  ASSERT_TRUE(a.testa().Post());
  ASSERT_TRUE(a.doc().AssegnaNumero(QDate(2024, 3, 10), true));
  // The reply decides the date alone; the number is 5 in both cases.
  EXPECT_EQ(a.testa().Value("NUMERO").toInt(), 5);
  EXPECT_EQ(a.testa().Value("DATAEMISS").toDate(), c.data);
  EXPECT_EQ(a.interazione().testi(), c.messaggi);
  ASSERT_FALSE(a.interazione().messaggi.isEmpty());
  EXPECT_EQ(a.interazione().messaggi.first().pulsanti, QStringList({"Sì", "No"}));
}

const QString kDomanda =
    "La data del documento non è coerente.\rImpostare la nuova data al: 15/03/2024?";
// Reply 100 moves the date to 15 March after a single message. Reply 101 keeps 10 March, and a
// second message then tells the user that the date is not coherent.
INSTANTIATE_TEST_SUITE_P(
    Risposte, Coerenza,
    ::testing::Values(CasoCoerenza{"Si", {100}, QDate(2024, 3, 15), {kDomanda}},
                      CasoCoerenza{"No",
                                   {101},
                                   QDate(2024, 3, 10),
                                   {kDomanda, "La data del documento non è coerente."}}));

// A head that already has a number is left alone and the call still succeeds: neither the
// requested 2030 date nor the coherence check changes the 12 or the date.
TEST_F(Numerazione, GiaNumeratoRestaComEQualunqueDataSiPassi) {
  a.Nuovo({{"TIPODOC", "FAT"}, {"NUMERO", 12}, {"DATAEMISS", QDate(2024, 3, 1)}});
  ASSERT_TRUE(a.testa().Post());
  ASSERT_TRUE(a.doc().AssegnaNumero(QDate(2030, 1, 1), true));
  EXPECT_EQ(a.testa().Value("NUMERO").toInt(), 12);
  EXPECT_EQ(a.testa().Value("DATAEMISS").toDate(), QDate(2024, 3, 1));
}

TEST_F(Numerazione, UnaDataVuotaPrendeQuellaDellaTestaEScriveIlDocumentoSalvato) {
  Esistente(60, "FAT", 0, QDate(2023, 5, 5));
  Esistente(61, "FAT", 3, QDate(2023, 1, 2));
  // Esistente takes an int and cannot store a null, so the row is inserted with 0 and then turned
  // into an unnumbered document.
  a.Esegui("update DOCT set NUMERO=null, NUMERAZIONE='' where PROGRESSIVO=60");
  ASSERT_TRUE(a.doc().CaricaDocumento(60));
  ASSERT_TRUE(a.testa().Value("NUMERAZIONE").toString().isEmpty());
  // 30 December 1899, the zero of Delphi dates, counts as no date. The head's 5 May 2023 is used
  // instead, so the number follows the 3 stored in 2023.
  ASSERT_TRUE(a.doc().AssegnaNumero(QDate(1899, 12, 30), false));
  EXPECT_EQ(a.testa().Value("NUMERO").toInt(), 4);
  EXPECT_EQ(a.testa().Value("DATAEMISS").toDate(), QDate(2023, 5, 5));
  // A document loaded from the database gets its number written back to its row, both as NUMERO
  // and as the printed NUMERAZIONE.
  EXPECT_EQ(a.Sql("select NUMERO from DOCT where PROGRESSIVO=60").toInt(), 4);
  EXPECT_EQ(a.Sql("select NUMERAZIONE from DOCT where PROGRESSIVO=60").toString(), "4");
}

// Stored documents numbered one after another as the list numbers them: each written number is
// the next of its series in its year, whatever other type of the series, other series or other
// year came in between.
TEST_F(Numerazione, NumeriScrittiConsecutiviPerSerieEAnno) {
  a.Esegui("update TIPODOCEM set NUMERAZIONE='FAT' where CODICE='FPA'");
  Esistente(1, "FAT", 40, QDate(2023, 12, 30));
  Esistente(2, "NAC", 9, QDate(2024, 1, 2));
  struct Passo {
    const char* tipo;
    QDate data;
    int numero;
  };
  // The steps run in this order and each builds on the numbers written before it. FAT and FPA
  // share 1 to 6 in 2024, NAC follows its own 9 with 10, and the 2023 date follows 40 with 41. The
  // last step goes back to February after a December date and still takes the next number, 6.
  const Passo passi[] = {
      {"FAT", QDate(2024, 1, 5), 1},   {"FAT", QDate(2024, 1, 6), 2},
      {"FPA", QDate(2024, 1, 7), 3},   {"NAC", QDate(2024, 1, 7), 10},
      {"FAT", QDate(2024, 1, 8), 4},   {"FAT", QDate(2023, 12, 31), 41},
      {"FPA", QDate(2024, 12, 31), 5}, {"FAT", QDate(2024, 2, 1), 6},
  };
  qint64 id = 10;
  for (const Passo& p : passi) {
    Esistente(++id, p.tipo, 0, p.data);
    a.Esegui("update DOCT set NUMERO=null, NUMERAZIONE='' where PROGRESSIVO=?", {id});
    ASSERT_TRUE(a.doc().CaricaDocumento(id));
    ASSERT_TRUE(a.doc().AssegnaNumero(QDate(), false)) << a.doc().UltimoErrore().toStdString();
    EXPECT_EQ(a.Sql("select NUMERO from DOCT where PROGRESSIVO=?", {id}).toInt(), p.numero)
        << p.tipo << ' ' << p.data.toString(Qt::ISODate).toStdString();
  }
  // Read back from the table, the shared 2024 series has no gap and no duplicate.
  EXPECT_EQ(a.Sql("select list(NUMERO) from (select NUMERO from DOCT where TIPODOC in ('FAT', "
                  "'FPA') and extract(year from DATAEMISS)=2024 order by NUMERO)")
                .toString(),
            "1,2,3,4,5,6");
}

// A desk of its own in a thread of its own: its main data module, connection and document.
class Scrivania : public QThread {
 public:
  // `database` as the client library takes it.
  Scrivania(QString database, qint64 documento, QSemaphore& pronta)
      : database_(std::move(database)), documento_(documento), pronta_(pronta) {}
  // The thread writes these two fields; the test reads them only after wait() has reported that
  // the thread ended.
  int numero = 0;
  QString errore;

 protected:
  // The data module and its connection are created here, not in the constructor, because a Qt SQL
  // connection may be used only in the thread that made it.
  void run() override {
    TDM_RK dm(nullptr, QString(), QString());
    dm.Connessione.setDatabaseName(database_);
    dm.Connessione.setUserName("SYSDBA");
    dm.Connessione.setPassword("masterkey");
    dm.Connessione.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    InterazioneRegistrata interazione;
    dm.setInterazione(&interazione);
    if (!dm.Connessione.open()) {
      errore = dm.Connessione.lastError().text();
      // Released on failure too, otherwise the test would block for good in acquire().
      pronta_.release();
      return;
    }
    TDMDocumento_RK doc(dm);
    if (!doc.CaricaDocumento(documento_)) errore = doc.UltimoErrore();
    // Signalled after the document is loaded, so what the test then sees as waiting is the
    // numbering and not the opening of the connection.
    pronta_.release();
    if (!doc.AssegnaNumero(QDate(), false)) errore = doc.UltimoErrore();
    numero = doc.TMemTesta()->Value("NUMERO").toInt();
  }

 private:
  QString database_;
  qint64 documento_;
  QSemaphore& pronta_;
};

// The parameter: both desks reach the database through the suite's private server (true) or
// embedded.
class Scrivanie : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { server_.avvia(); }
  static void TearDownTestSuite() { server_.ferma(); }
  void SetUp() override {
    if (!GetParam()) return;
    ORV_SERVER_RICHIESTO(server_);
  }

  static inline ServerDiSuite server_{QStringLiteral("masterkey")};
  // Members are built before SetUp runs, so the server has to be up already, which is why it is
  // started for the whole suite. Embedded runs pass a null server.
  Ambiente a{true, GetParam() ? server_.get() : nullptr};
};


TEST_P(Scrivanie, DueInsiemeHannoNumeriConsecutivi) {
  // Sets back the numbers of documents already in the database, so that the series starts at 1.
  a.Esegui("update DOCT set NUMERO=0");
  Esistente(a, 70, "FAT", 0, QDate(2024, 4, 1));
  Esistente(a, 71, "FAT", 0, QDate(2024, 4, 1));
  a.Esegui("update DOCT set NUMERO=null, NUMERAZIONE='' where PROGRESSIVO in (70, 71)");
  // This desk numbers document 70 and keeps its transaction open, holding the series.
  ASSERT_TRUE(a.db().transaction());
  ASSERT_TRUE(a.doc().CaricaDocumento(70));
  ASSERT_TRUE(a.doc().AssegnaNumero(QDate(), false)) << a.doc().UltimoErrore().toStdString();
  EXPECT_EQ(a.testa().Value("NUMERO").toInt(), 1);
  QSemaphore pronta;
  Scrivania altra(a.nomeDatabase(), 71, pronta);
  altra.start();
  pronta.acquire();
  // The other desk waits on the series' lock until this one commits.
  EXPECT_FALSE(altra.wait(1500));
  // The commit ends the transaction that holds the series, and the other desk can go on and see
  // number 1.
  ASSERT_TRUE(a.db().commit());
  // A limit of one minute, so a lock that is never released fails the test instead of hanging it.
  ASSERT_TRUE(altra.wait(60000));
  EXPECT_TRUE(altra.errore.isEmpty()) << altra.errore.toStdString();
  EXPECT_EQ(altra.numero, 2);
  // Ordered by document, not by number, so "1,2" also proves that 70 got 1 and 71 got 2.
  EXPECT_EQ(a.Sql("select list(NUMERO) from (select NUMERO from DOCT where PROGRESSIVO in (70, 71) "
                  "order by PROGRESSIVO)")
                .toString(),
            "1,2");
}

INSTANTIATE_TEST_SUITE_P(, Scrivanie, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

}  // namespace
