// orv_anagrafiche run as a program on the subject card and the subject list: their JSON and
// their exit codes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "masterdata/subjects/SchedaSoggetto.h"
#include "tests/masterdata/SupportoSoggetti.h"

namespace {

// Runs orv_anagrafiche as a separate process with the database path, a command and a JSON request,
// and checks what it prints and how it ends. SetUp writes the subjects through the fixture's
// connection and closes it; after that the tests see the archive through the tool's JSON alone,
// which Esegui gathers in an Uscita. Exit code 0 means the request was carried out, even if an
// action in it was refused, 1 that the subject could not be loaded, and 2 that the request was not
// understood.
struct Uscita {
  int codice = -1;
  QJsonObject json;
  QString errori;
};

class SoggettiStrumento : public orv::test::SuSoggetti {
 protected:
  // The last two calls pass the client's number, so they add two addresses to VERDI SNC and not
  // two more subjects.
  void SetUp() override {
    agente = Soggetto("A", "AGENTE BLU");
    cliente = Soggetto("C", "VERDI SNC", 0, "PIVA", {"01234567897"});
    Soggetto("C", "VERDI SNC", cliente, "INDIRIZZO, PROV", {"VIA A", "PD"});
    Soggetto("C", "VERDI SNC", cliente, "INDIRIZZO, PROV", {"VIA B", "VR"});
    database = dm.Connessione.databaseName();
    dm.Connessione.close();  // the tool opens the file itself
  }
  Uscita Esegui(const QString& comando, const QString& json) {
    QProcess p;
    p.start(QDir(ORV_BIN_DIR).filePath("orv_anagrafiche"), {database, comando, json});
    EXPECT_TRUE(p.waitForStarted());
    EXPECT_TRUE(p.waitForFinished(120000));
    Uscita u;
    // exitCode() has a meaning only after a normal exit, so a crash becomes -1, a code that no
    // test expects.
    u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Output that is not a JSON object becomes an empty one, and the test then fails on the
    // missing values.
    u.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    u.errori = QString::fromUtf8(p.readAllStandardError());
    return u;
  }
  qint64 agente = 0, cliente = 0;
  QString database;
};

TEST_F(SoggettiStrumento, NuovoCorriereEAgenteSenzaProvvigione) {
  Uscita u = Esegui("soggetto", R"({"nuovo": "CORRIERE", "rs": "VELOCE SRL", "citta": "Treviso",
                                    "azioni": [{"salva": true}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject s = u.json["soggetto"].toObject();
  EXPECT_EQ(s["TIPOSOGG"].toString().trimmed(), "R");
  EXPECT_EQ(s["RAGSOC"].toString(), "VELOCE SRL");
  EXPECT_EQ(s["CITTA"].toString(), "Treviso") << "the pre-fill texts go in as handed";
  // The identifier is the name without its space, an underscore and the subject's number:
  // VELOCESRL_12 for number 12.
  EXPECT_EQ(s["IDENTIFICATIVO"].toString(), QString("VELOCESRL_%1").arg(s["PROGRESSIVO"].toInteger()));
  EXPECT_EQ(u.json["caption"].toString(),
            QString("CORRIERE:  (%1)  -  VELOCE SRL").arg(s["PROGRESSIVO"].toInteger()));
  u = Esegui("soggetto", QString(R"({"nuovo": "C", "azioni": [{"campi": {"RAGSOC": "x", "AGENTE": %1}},
                                    {"salva": true}]})")
                             .arg(agente));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // The fields are accepted but the save is refused, because an agent is set without PROVVBASE.
  // The reason comes back as the field to highlight, with no message, and the exit code is still
  // 0.
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{true, false}));
  EXPECT_EQ(u.json["evidenziati"].toArray(), QJsonArray{"PROVVBASE"});
  EXPECT_EQ(u.json["messaggi"].toArray(), QJsonArray());
  EXPECT_EQ(u.json["caption"].toString(), "Nuovo C");
}

TEST_F(SoggettiStrumento, CaricaIndirizziECondizioni) {
  Uscita u = Esegui("soggetto", QString(R"({"carica": %1, "azioni": [{"sblocca": true},
      {"indirizzo": {"comando": 0, "campi": {"INDIRIZZO": "via c"}}}, {"salva": true},
      {"condizioni": {"lista": "testi", "comando": "Inserisci una nuova voce",
                      "campi": {"COMUNICAZIONE": "nota", "DAL": "10/05/2024", "AL": "01/05/2024"}}},
      {"salva": true}, {"mastrino": 0}, {"tabella": [7, "ZZ"]}]})")
                                    .arg(cliente));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonArray esiti = u.json["esiti"].toArray();
  ASSERT_EQ(esiti.size(), 7);
  // The first five actions must succeed; mastrino and tabella only have to leave a result each,
  // which makes seven.
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(esiti.at(k).toBool()) << k;
  // Two addresses from SetUp and the one added here.
  EXPECT_EQ(u.json["indirizzi"].toArray().size(), 3);
  const QJsonArray testi = u.json["condizioni"].toObject()["testi"].toArray();
  ASSERT_EQ(testi.size(), 1);
  // AL was given as 1 May, before DAL on 10 May, so it is moved up to DAL.
  EXPECT_EQ(testi.at(0).toObject()["AL"].toString(), "2024-05-10");
  // A well-formed request for a subject that does not exist gives 1; the unknown action, kind and
  // list below give 2.
  EXPECT_EQ(Esegui("soggetto", R"({"carica": 999999})").codice, 1);
  EXPECT_EQ(Esegui("soggetto", R"({"nuovo": "CLIENTE", "azioni": [{"vola": 1}]})").codice, 2);
  EXPECT_EQ(Esegui("soggetto", R"({"nuovo": "PIPPO"})").codice, 2);
  EXPECT_EQ(Esegui("soggetto", R"({"nuovo": "C", "azioni": [{"condizioni": {"lista": "altro"}}]})").codice, 2);
}

TEST_F(SoggettiStrumento, ElencoCercaScegliEValoreAlVolo) {
  // The scripted dialogs are used in the order the actions ask: the first answers scegli, which
  // has two addresses to choose from and ends on VIA B, the second gives valore_al_volo the new
  // name. arg puts the client's number in place of each %1.
  Uscita u = Esegui("soggetti", QString(R"({"cerca": "verdi", "dialoghi": [[1, [2]], [1, ["VERDI E FIGLI"]]],
      "azioni": [{"scegli": %1}, {"valore_al_volo": ["RAGSOC", %1]}, {"spunta": [%1]},
                 {"comando": [4]}]})")
                                    .arg(cliente));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // Command 4 is known but returns false here, so the exit code stays 0, unlike command 12 below,
  // which is rejected with 2.
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{true, true, true, false}));
  ASSERT_EQ(u.json["righe"].toArray().size(), 1);
  EXPECT_EQ(u.json["righe"].toArray().at(0).toObject()["RAGSOC"].toString(), "VERDI E FIGLI");
  EXPECT_EQ(u.json["indirizzi"].toArray().size(), 2);
  EXPECT_TRUE(u.json["risultato_modale"].toString().contains("<INDIRIZZO>VIA B</INDIRIZZO>"));
  EXPECT_TRUE(u.json["xml"].toString().contains("SOGGETTI_OV"));
  ASSERT_GE(u.json["dialoghi"].toArray().size(), 2);
  // Kinds: only the agents; the deleted ones need "cancellati".
  u = Esegui("soggetti", R"({"quali": {"agenti": true}})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["righe"].toArray().size(), 1);
  EXPECT_EQ(Esegui("soggetti", R"({"quali": {"amici": true}})").codice, 2);
  EXPECT_EQ(Esegui("soggetti", R"({"azioni": [{"comando": [12]}]})").codice, 2);
}

}  // namespace
