// orv_anagrafiche run as a program on the price-policy commands: their JSON, what they write
// and their exit codes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace orv::test {
namespace {

struct Uscita {
  int codice = -1;
  QJsonObject json;
  QString errori;
};

class StrumentoPrezzi : public SuArticoli {
 protected:
  Uscita Lancia(const QString& comando, const QJsonObject& richiesta) {
    const QString database = dm.Connessione.databaseName();
    dm.Connessione.close();  // the tool opens the file itself
    QProcess p;
    p.start(QDir(ORV_BIN_DIR).filePath("orv_anagrafiche"),
            {database, comando, QString::fromUtf8(QJsonDocument(richiesta).toJson())});
    EXPECT_TRUE(p.waitForStarted());
    EXPECT_TRUE(p.waitForFinished(120000));
    Uscita u;
    u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    u.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    u.errori = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(dm.Connessione.open());
    return u;
  }
};

TEST_F(StrumentoPrezzi, Sconti) {
  Esegui("insert into SCONTI (PROGRESSIVO, CATMERC_CLI, FAMSCO_ART, TIPODOC_FLAG, SC1) values (0, 'C1', 'F1', 'VEN', 10)");
  Uscita u = Lancia("sconti", QJsonObject{
      {"catmerc", "C1"},
      {"azioni", QJsonArray{QJsonObject{{"inserisci", QJsonObject{{"SC1", 1}}}},
                            QJsonObject{{"sblocca", true}},
                            QJsonObject{{"inserisci", QJsonObject{{"FAMSCO_ART", "F2"}, {"SC1", 2}}}},
                            QJsonObject{{"seleziona_per", QJsonArray{"CATMERC_CLI", "C1"}}},
                            QJsonObject{{"imposta_sconto", 2}}}},
      {"dialoghi", QJsonArray{QJsonArray{1, 5}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{false, true, true, true, true}));
  EXPECT_TRUE(u.json["modificato"].toBool());
  EXPECT_TRUE(u.json["modificabile"].toBool());
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 2);
  EXPECT_EQ(righe[1].toObject()["CATMERC_CLI"].toString(), "C1");
  EXPECT_EQ(righe[1].toObject()["SC2"].toDouble(), 5);
  EXPECT_EQ(Sql("select count(*) from SCONTI").toInt(), 1) << "nothing saved";

  u = Lancia("sconti", QJsonObject{
      {"azioni", QJsonArray{QJsonObject{{"sblocca", true}},
                            QJsonObject{{"inserisci", QJsonObject{{"CATMERC_CLI", "C3"}}}},
                            QJsonObject{{"salva", true}}}}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_FALSE(u.json["modificato"].toBool());
  EXPECT_EQ(Sql("select FAMSCO_ART from SCONTI where CATMERC_CLI = 'C3'").toString(), "*");

  u = Lancia("sconti", QJsonObject{{"azioni", QJsonArray{QJsonObject{{"imposta_sconto", 4}}}}});
  EXPECT_EQ(u.codice, 2);
}

}  // namespace
}  // namespace orv::test
