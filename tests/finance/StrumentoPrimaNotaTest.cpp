// orv_pagamenti's first-note commands run as a program on a program folder with the real
// accounting database and bridge: output, what is written, exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/finance/SupportoContabilizza.h"
#include "tests/support/Strumento.h"
#include "tests/support/TestSupport.h"

namespace orv::test {
namespace {

// The folder comes from the ORV_BIN_DIR macro, fixed when the tests are compiled, so the tests
// start the program from that build and not one found on the PATH.
const QString programma = QDir(QStringLiteral(ORV_BIN_DIR)).filePath("orv_pagamenti");

// BaseContabilizza prepares the program folder and both databases in its constructor. As gtest
// builds a new fixture object for each test, no test sees the rows of another. The helpers write
// through the test's own connections while the tool runs as a separate process, so the two meet
// only in the database files.
class StrumentoPrimaNota : public ::testing::Test, public BaseContabilizza {
 protected:
  using Uscita = EsitoStrumento;
  // A record of the stand-in bridges' calls that the run's environment may name is not the tool's.
  Uscita esegui(const QString& comando, const QString& json) {
    return eseguiStrumento(programma,
                           {"--cartella-programma", cartella.path(),
                            QDir(cartella.path()).filePath("Archivio/OVRK.FDB"), comando, json},
                           {.utente = QDir(cartella.path()).filePath("utente"),
                            .senza = {"ORV_REGISTRO_SOSTITUTI"}});
  }
  // Gives state and accounting reference as one string, such as "S/FORZATA". In SQL a null operand
  // makes the whole concatenation null, so coalesce is what lets a row without a reference come
  // out as "N/".
  QString statoPN(qint64 id) {
    return p->valore("select trim(VALIDATO) || '/' || coalesce(trim(RIFCONTABILITA), '') from PN "
                     "where PROGRESSIVO=?", {id}).toString();
  }
};

// Two notes fall in February and one in March, and the request asks for March alone. The February
// ones must therefore show up only through the opening row, A0.
TEST_F(StrumentoPrimaNota, PeriodoComandiERifiuti) {
  primaNota("MA", 0, QDate(2024, 2, 10), {{"CASSAE", 500.0}});
  primaNota("MA", 0, QDate(2024, 2, 20), {{"CASSAU", 800.0}});
  const qint64 id = primaNota("PA", 1, QDate(2024, 3, 5), {{"CASSAE", 100.0}});
  Uscita u = esegui("prima-nota", R"({"periodo":"MARZO","anno":"2024","tipi":"PAGAMENTI E RISCOSSIONI"})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 4);
  EXPECT_EQ(righe[0]["TIPODOC"].toString(), "A0");
  // Before March 500 came in and 800 went out, a balance of -300. The opening row nets the two and
  // shows 300 on the outgoing side, leaving the incoming side at zero.
  EXPECT_DOUBLE_EQ(righe[0]["CASSAU"].toDouble(), 300.0);
  EXPECT_DOUBLE_EQ(righe[0]["CASSAE"].toDouble(), 0.0);
  EXPECT_EQ(u.json["testata"].toObject()["Periodo"].toString(), "MARZO 2024");

  // The command travels in the same request as the period. Its effect is read back from the
  // database: the row becomes S with the word FORZATA as its reference.
  u = esegui("prima-nota", QString(R"({"periodo":"MARZO","anno":"2024","comando":{"nome":"blocca","id":%1}})").arg(id));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(statoPN(id), "S/FORZATA");

  // The request names neither a type nor a state, so MA and N in the count below are values the
  // tool fills in itself.
  u = esegui("prima-nota", R"({"periodo":"MARZO","anno":"2024","comando":{"nome":"nuova","campi":{"DATA":"2024-03-08","OP1":"Versamento","CASSAE":20}}})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(p->valore("select count(*) from PN where OP1='Versamento' and TIPODOC='MA' and VALIDATO='N'").toInt(), 1);

  // Here the command is a plain string instead of an object with a name; both forms are accepted.
  // The period is too wide for it, which is reported in messaggi while the exit code stays 0.
  u = esegui("prima-nota", R"({"periodo":"TUTTO L'ANNO","anno":"2024","comando":"ricrea"})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_TRUE(u.json["messaggi"].toArray().contains(QJsonValue("Hai selezionato un periodo troppo ampio.")));

  // Refused: an unknown row; bad arguments: an unknown key, field or command, no JSON.
  EXPECT_EQ(esegui("prima-nota", R"({"periodo":"MARZO","anno":"2024","comando":{"nome":"blocca","id":99999}})").codice, 1);
  EXPECT_EQ(esegui("prima-nota", R"({"colore":"rosso"})").codice, 2);
  // VALIDATO is a column of PN, yet nuova does not take it as a field, so a request cannot create
  // a note that is already marked S.
  EXPECT_EQ(esegui("prima-nota", R"({"comando":{"nome":"nuova","campi":{"VALIDATO":"S"}}})").codice, 2);
  EXPECT_EQ(esegui("prima-nota", R"({"comando":"stampa"})").codice, 2);
  EXPECT_EQ(esegui("prima-nota", "non json").codice, 2);
  EXPECT_EQ(esegui("contabilizza", R"({"righe":[1],"corrente":1})").codice, 2);
  EXPECT_EQ(esegui("contabilizza", R"({"righe":[99999]})").codice, 1);
}

// One note of each kind goes through together: a document, a manual note and a payment. The first
// and the last are posted, the manual one is passed over without making the run fail.
TEST_F(StrumentoPrimaNota, ContabilizzaIDocumentiEIPagamenti) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  banca("BANCA1", "1101-0001-0001");
  Documento d;
  d.codiva = {"22"};
  d.imponibile = {100};
  d.iva = {22};
  d.righe = {{"4001-0001-0001", "22", 100}};
  documento(d);
  // The amounts have to agree: 100 taxable plus 22 VAT gives the 122 used for both the deadline
  // and its payment.
  scadenza(900, 9, "A", 122);
  pagamento(901, 900, "R", 122, 0, 0, "Incasso");
  const qint64 de = primaNota("DE", 500, QDate(2024, 3, 10));
  const qint64 ma = primaNota("MA", 0, QDate(2024, 3, 11));
  const qint64 pa = primaNota("PA", 901, QDate(2024, 3, 20));
  const Uscita u = esegui("contabilizza", QString(R"({"righe":[%1,%2,%3]})").arg(de).arg(ma).arg(pa));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 3);
  EXPECT_EQ(righe[0]["VALIDATO"].toString(), "S");
  // The manual note still comes back in righe, in the order requested, but unchanged.
  EXPECT_EQ(righe[1]["VALIDATO"].toString(), "N");
  EXPECT_EQ(righe[2]["VALIDATO"].toString(), "S");
  const QJsonArray reg = u.json["registrazioni"].toArray();
  ASSERT_EQ(reg.size(), 2) << QJsonDocument(u.json).toJson().toStdString();
  EXPECT_EQ(reg[0]["prima_nota"].toInteger(), de);
  EXPECT_GT(reg[0]["risultato"].toInt(), 0);
  EXPECT_TRUE(reg[0]["xml"].toString().contains("<RigheFattura>"));
  // Compares the stored row with the printed one, so the reference shown to the user is the one
  // that was saved.
  EXPECT_EQ(statoPN(de), "S/" + righe[0]["RIFCONTABILITA"].toString());
  EXPECT_EQ(statoPN(ma), "N/");
  EXPECT_EQ(registrazioni(), 2);
  // Again: nothing is posted twice.
  const Uscita di_nuovo = esegui("contabilizza", QString(R"({"righe":[%1,%2]})").arg(de).arg(pa));
  ASSERT_EQ(di_nuovo.codice, 0);
  // Rows already posted are no error: the run ends with 0 and an empty list, and the count in the
  // accounting database stays at 2.
  EXPECT_TRUE(di_nuovo.json["registrazioni"].toArray().isEmpty());
  EXPECT_EQ(registrazioni(), 2);
}

TEST_F(StrumentoPrimaNota, DocumentoFittizio) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  contabile("INSERT INTO REGISTRAZIONI (MASTER_ID, NREG, NRIGA, DATA, CONTOSOTTOCONTO, CAUSALE, "
            "LIBROIVA, FATTURA, RAGSOC, NFATT, DFATT, DARE) VALUES (GEN_ID(GEN_MASTER_ID, 1), 60, "
            "1, '2024-03-15', '1001-0001-0001', 1, 10, 'S', 'ROSSI SRL', '12', '2024-03-10', 122)");
  // Tied to the registration above by number 60 and year 2024, with the same 100 + 22 = 122.
  contabile("INSERT INTO FATT (MASTER_ID, NREG, ANNOREG, CODIVA, IMPONIBILE, IVA_PERC, IVA, VALUTA) "
            "VALUES (GEN_ID(GEN_MASTER_ID, 1), 60, '2024', '22', 100, 22, 22, 'EUR')");
  const Uscita u = esegui("fittizio", R"({"nreg":60,"data":"2024-03-15"})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const qint64 id = u.json["documento"].toInteger();
  ASSERT_GT(id, 0);
  // The note is looked up through the id of the new document. Its state is F, not S, and its
  // reference is the registration number given in the request.
  EXPECT_EQ(p->valore("select trim(VALIDATO) || '/' || trim(RIFCONTABILITA) from PN where RIFDOC=?", {id}).toString(), "F/60");
  // An unknown registration makes nothing: refused; bad arguments: 2.
  EXPECT_EQ(esegui("fittizio", R"({"nreg":61,"data":"2024-03-15"})").codice, 1);
  // The trailing x keeps the date from being read, so the arguments are rejected with 2, before
  // the question of whether registration 60 exists matters.
  EXPECT_EQ(esegui("fittizio", R"({"nreg":60,"data":"15/03/2024x"})").codice, 2);
  EXPECT_EQ(esegui("fittizio", R"({"nreg":"sessanta","data":"2024-03-15"})").codice, 2);
}

}  // namespace
}  // namespace orv::test
