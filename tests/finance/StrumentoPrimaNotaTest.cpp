// orv_pagamenti's first-note commands run as a program on a program folder with the real
// accounting database and bridge: output, what is written, exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "tests/finance/SupportoContabilizza.h"
#include "tests/support/TestSupport.h"

namespace orv::test {
namespace {

const QString programma = QDir(QStringLiteral(ORV_BIN_DIR)).filePath("orv_pagamenti");

class StrumentoPrimaNota : public ::testing::Test, public BaseContabilizza {
 protected:
  struct Uscita {
    int codice = -1;
    QJsonObject json;
    QString errori;
  };
  Uscita esegui(const QString& comando, const QString& json) {
    QProcess pr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", cartellaFirebird());
    env.insert("XDG_DATA_HOME", QDir(cartella.path()).filePath("utente"));
    env.remove("ORV_REGISTRO_SOSTITUTI");
    pr.setProcessEnvironment(env);
    pr.start(programma, {"--cartella-programma", cartella.path(),
                         QDir(cartella.path()).filePath("Archivio/OVRK.FDB"), comando, json});
    EXPECT_TRUE(pr.waitForFinished(180000));
    Uscita u;
    u.codice = pr.exitCode();
    u.json = QJsonDocument::fromJson(pr.readAllStandardOutput()).object();
    u.errori = QString::fromUtf8(pr.readAllStandardError());
    return u;
  }
  QString statoPN(qint64 id) {
    return p->valore("select trim(VALIDATO) || '/' || coalesce(trim(RIFCONTABILITA), '') from PN "
                     "where PROGRESSIVO=?", {id}).toString();
  }
};

TEST_F(StrumentoPrimaNota, PeriodoComandiERifiuti) {
  primaNota("MA", 0, QDate(2024, 2, 10), {{"CASSAE", 500.0}});
  primaNota("MA", 0, QDate(2024, 2, 20), {{"CASSAU", 800.0}});
  const qint64 id = primaNota("PA", 1, QDate(2024, 3, 5), {{"CASSAE", 100.0}});
  Uscita u = esegui("prima-nota", R"({"periodo":"MARZO","anno":"2024","tipi":"PAGAMENTI E RISCOSSIONI"})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 4);
  EXPECT_EQ(righe[0]["TIPODOC"].toString(), "A0");
  EXPECT_DOUBLE_EQ(righe[0]["CASSAU"].toDouble(), 300.0);
  EXPECT_DOUBLE_EQ(righe[0]["CASSAE"].toDouble(), 0.0);
  EXPECT_EQ(u.json["testata"].toObject()["Periodo"].toString(), "MARZO 2024");

  u = esegui("prima-nota", QString(R"({"periodo":"MARZO","anno":"2024","comando":{"nome":"blocca","id":%1}})").arg(id));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(statoPN(id), "S/FORZATA");

  u = esegui("prima-nota", R"({"periodo":"MARZO","anno":"2024","comando":{"nome":"nuova","campi":{"DATA":"2024-03-08","OP1":"Versamento","CASSAE":20}}})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(p->valore("select count(*) from PN where OP1='Versamento' and TIPODOC='MA' and VALIDATO='N'").toInt(), 1);

  u = esegui("prima-nota", R"({"periodo":"TUTTO L'ANNO","anno":"2024","comando":"ricrea"})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_TRUE(u.json["messaggi"].toArray().contains(QJsonValue("Hai selezionato un periodo troppo ampio.")));

  // Refused: an unknown row; bad arguments: an unknown key, field or command, no JSON.
  EXPECT_EQ(esegui("prima-nota", R"({"periodo":"MARZO","anno":"2024","comando":{"nome":"blocca","id":99999}})").codice, 1);
  EXPECT_EQ(esegui("prima-nota", R"({"colore":"rosso"})").codice, 2);
  EXPECT_EQ(esegui("prima-nota", R"({"comando":{"nome":"nuova","campi":{"VALIDATO":"S"}}})").codice, 2);
  EXPECT_EQ(esegui("prima-nota", R"({"comando":"stampa"})").codice, 2);
  EXPECT_EQ(esegui("prima-nota", "non json").codice, 2);
  EXPECT_EQ(esegui("contabilizza", R"({"righe":[1],"corrente":1})").codice, 2);
  EXPECT_EQ(esegui("contabilizza", R"({"righe":[99999]})").codice, 1);
}

TEST_F(StrumentoPrimaNota, ContabilizzaIDocumentiEIPagamenti) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  banca("BANCA1", "1101-0001-0001");
  Documento d;
  d.codiva = {"22"};
  d.imponibile = {100};
  d.iva = {22};
  d.righe = {{"4001-0001-0001", "22", 100}};
  documento(d);
  p->sql("insert into SCADENZE (PROGRESSIVO, DATACREAZIONE, TIPOSCAD, DATA, RIFSOGG, RAGSOC, RIFDOC, "
         "IMPORTO, DESC1, PAGCONRIBA, BANCA_INTERNA, STATOPAG, TOTPAGATO, FISSATA, ACCORPA, SOLLECITO, "
         "RITENUTA) values (900, '2024-03-10', 'A', '2024-04-30', 9, 'ROSSI SRL', 500, 122, 'Rata 1', "
         "'', 'BANCA1', 'N', 0, 'N', 0, 0, 0)");
  p->sql("insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, PRP, DATAPAGRISC, RIFSOGG, DESCR1, "
         "DESCR2, DESCR3, IMPORTO, MODOPAG, CCINTERESSATO, RITENUTA, SPESE, NEWSCADENZARITENUTA, "
         "PAGCONRIBA, LIQUIDATA) values (901, 900, 1, 'R', '2024-03-20', 9, 'Incasso', '', '', 122, "
         "'banca', 'BANCA1', 0, 0, 0, '', '')");
  const qint64 de = primaNota("DE", 500, QDate(2024, 3, 10));
  const qint64 ma = primaNota("MA", 0, QDate(2024, 3, 11));
  const qint64 pa = primaNota("PA", 901, QDate(2024, 3, 20));
  const Uscita u = esegui("contabilizza", QString(R"({"righe":[%1,%2,%3]})").arg(de).arg(ma).arg(pa));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 3);
  EXPECT_EQ(righe[0]["VALIDATO"].toString(), "S");
  EXPECT_EQ(righe[1]["VALIDATO"].toString(), "N");
  EXPECT_EQ(righe[2]["VALIDATO"].toString(), "S");
  const QJsonArray reg = u.json["registrazioni"].toArray();
  ASSERT_EQ(reg.size(), 2) << QJsonDocument(u.json).toJson().toStdString();
  EXPECT_EQ(reg[0]["prima_nota"].toInteger(), de);
  EXPECT_GT(reg[0]["risultato"].toInt(), 0);
  EXPECT_TRUE(reg[0]["xml"].toString().contains("<RigheFattura>"));
  EXPECT_EQ(statoPN(de), "S/" + righe[0]["RIFCONTABILITA"].toString());
  EXPECT_EQ(statoPN(ma), "N/");
  EXPECT_EQ(registrazioni(), 2);
  // Again: nothing is posted twice.
  const Uscita di_nuovo = esegui("contabilizza", QString(R"({"righe":[%1,%2]})").arg(de).arg(pa));
  ASSERT_EQ(di_nuovo.codice, 0);
  EXPECT_TRUE(di_nuovo.json["registrazioni"].toArray().isEmpty());
  EXPECT_EQ(registrazioni(), 2);
}

}  // namespace
}  // namespace orv::test
