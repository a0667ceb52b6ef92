// orv_documento's "prezzo": a copy of one item priced by markups or by a discount sheet,
// printed as JSON, nothing written; its exit codes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "tests/masterdata/SupportoPrezzi.h"

namespace {

// Runs the tool's `prezzo` command on one seeded item and compares the printed copy with prices
// worked out by hand. SetUp stores the item, a markup scheme and a price-list link, then closes
// both connections, and they stay closed while the tool is launched. A request selects either
// `ricalcola` or `scheda`, and the result carries the item's fields, the eight prices and the
// scheme used. Tests that look at the database afterwards must reopen it themselves.
struct Uscita {
  int codice = -1;
  QJsonObject json;
  QString errori;
};

class Strumento : public orv::test::SuPrezzi {
 protected:
  // The three costs are 10, 8 and 6, so a result shows which one was marked up: the scheme's 50 %
  // on 6 gives 9, the item's own 25 % on 8 gives 10. The stored PV1 of 1 equals neither.
  void SetUp() override {
    Esegui("delete from RICARICHI");
    Esegui("insert into RICARICHI (ID, CLIENTE, CANTIERE, FAMIGLIA, CATEGORIA, FAMSCO, FAMSTAT, "
           "GRUPPOMERC, PARTIDA, RIC1, RIC2, RIC3, RIC4, RIC5, RIC6, RIC7, RIC8, IMPORTODA, "
           "IMPORTOA, CANEXCEED, RICMIN) values (5, 0, 0, '*', '*', '*', '*', '*', 'I', 50, 50, "
           "50, 50, 50, 50, 50, 50, 0, 10000000, 'S', 0)");
    Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, PRZQTA, COSTOLORDO, "
           "COSTONETTO, COSTONETTISSIMO, PARTIDA, ECCEDILIS, SCOLLEGA, RICARICO1, PV1) values (7, "
           "'ART7', 'ARTICOLO', 1, 10, 8, 6, 'N', 'S', 'N', 25, 1)");
    Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, SIGLALIS, CODICELIS) values "
           "(0, 7, 'SONEPAR', 'ABB', 'ABB123')");
    database = dm.Connessione.databaseName();
    // The tool opens the files itself.
    dm.Connessione.close();
    dm.ConneListini.close();
  }
  // Takes the request as text, so it reaches the tool exactly as the test wrote it, wrong keys
  // included.
  Uscita prezzo(const QString& json) {
    QProcess p;
    p.start(QDir(ORV_BIN_DIR).filePath("orv_documento"), {database, "prezzo", json});
    EXPECT_TRUE(p.waitForStarted());
    EXPECT_TRUE(p.waitForFinished(120000));
    Uscita u;
    // -1 marks a crash and cannot be mistaken for the tool's own 0, 1 or 2.
    u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    u.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    u.errori = QString::fromUtf8(p.readAllStandardError());
    return u;
  }
  // Kept from SetUp because it is the argument of every launch.
  QString database;
};

TEST_F(Strumento, RicalcolaConLoSchemaOIRicarichiPropri) {
  Uscita u = prezzo(R"({"articolo": 7, "ricalcola": {}})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["scheda_ricarichi"].toInt(), 5);
  EXPECT_DOUBLE_EQ(u.json["prezzi"].toArray()[0].toDouble(), 9);  // 50 % on the net-net 6
  EXPECT_DOUBLE_EQ(u.json["articolo"].toObject()["PV1"].toDouble(), 9);
  // The copy takes the scheme's PARTIDA "I" in place of the stored "N".
  EXPECT_EQ(u.json["articolo"].toObject()["PARTIDA"].toString(), "I");
  // The key has to be present with a JSON null: a missing key would be undefined, for which isNull
  // is false.
  EXPECT_TRUE(u.json["articolo"].toObject()["CODFORNITORE"].isNull());
  // Without the scheme the item's own markups apply, and `solo_ottieni_prezzi` delivers the
  // results only in `prezzi`, so the copy keeps its PV1 of 1.
  u = prezzo(R"({"articolo": 7, "ricalcola": {"usa_scheda": false, "decimali": 2,
                 "solo_ottieni_prezzi": true, "prezzi": [1, 2, 3, 4, 5, 6, 7, 8]}})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonArray p = u.json["prezzi"].toArray();
  EXPECT_DOUBLE_EQ(p[0].toDouble(), 10);  // 25 % on the net 8
  EXPECT_DOUBLE_EQ(p[1].toDouble(), 8);   // no markup: the net cost
  EXPECT_DOUBLE_EQ(u.json["articolo"].toObject()["PV1"].toDouble(), 1);
  u = prezzo(R"({"articolo": 7, "ricalcola": {"prezzo_bloccato": 12}})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // The markup is worked back from the blocked price: 12 over the net cost 8 is 50 %.
  EXPECT_DOUBLE_EQ(u.json["articolo"].toObject()["RICARICO8"].toDouble(), 50);
  EXPECT_EQ(u.json["prezzi"].toArray()[0].toDouble(), 0);
  // Nothing was written.
  ASSERT_TRUE(dm.Connessione.open());
  EXPECT_DOUBLE_EQ(Sql("select PV1 from ARTICOLI where PROGRESSIVO=7").toDouble(), 1);
}

// The article text comes with the request instead of being looked up in the list. Its XML has no
// attributes, hence no quotes to escape inside the JSON string.
TEST_F(Strumento, PrezzatoConLaSchedaDellArticoloDato) {
  const Uscita u = prezzo(QStringLiteral(
      R"({"articolo": 7, "pexoral": "%1", "scheda": {"listino": "SONEPAR", "scheda": "S1",
          "articolo_listino": "<ARTICOLI><RIGHE><RIGA><PRZPUBBLICO>20</PRZPUBBLICO><PRZNETTOBASE>16</PRZNETTOBASE><PRZNETTISSIMO>16</PRZNETTISSIMO><SCHEDE><SCHEDA><DENOMINAZ_SCHEDA>S1</DENOMINAZ_SCHEDA><COSTOBLOCCATO>12</COSTOBLOCCATO><ID>4</ID></SCHEDA></SCHEDE></RIGA></RIGHE></ARTICOLI>"}})")
                              .arg(cartella.database()));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject a = u.json["articolo"].toObject();
  EXPECT_DOUBLE_EQ(a["COSTOLORDO"].toDouble(), 20);
  // From 20 down to the blocked 12 is 40 %; the article's net price of 16 plays no part.
  EXPECT_DOUBLE_EQ(a["SCONTOF1"].toDouble(), 40);
  EXPECT_DOUBLE_EQ(a["COSTONETTISSIMO"].toDouble(), 12);
  // The scheme's 50 % on 12 is 18. All eight of its markups are 50, so the last price below is 18
  // too.
  EXPECT_DOUBLE_EQ(a["PV1"].toDouble(), 18);
  EXPECT_EQ(a["ID_PROGR_SCHEDA"].toInt(), 4);
  EXPECT_DOUBLE_EQ(u.json["prezzi"].toArray()[7].toDouble(), 18);
  EXPECT_EQ(u.json["scheda_ricarichi"].toInt(), 5);
}

struct CasoUscita {
  const char* nome;
  const char* json;
  int codice;
};

class UsciteStrumento : public Strumento, public ::testing::WithParamInterface<CasoUscita> {};

// Failing runs must also explain themselves on standard error.
TEST_P(UsciteStrumento, Codice) {
  const Uscita u = prezzo(QString::fromUtf8(GetParam().json));
  EXPECT_EQ(u.codice, GetParam().codice) << u.errori.toStdString();
  if (GetParam().codice != 0) {
    EXPECT_FALSE(u.errori.isEmpty());
  }
}

// Code 1 is for a proper request that cannot be met, because the item or the price-list file does
// not exist. Code 2 is for a wrong request: no item, both modes at once, an unknown key, or a
// price array that does not have eight values.
INSTANTIATE_TEST_SUITE_P(
    Strumento, UsciteStrumento,
    ::testing::Values(
        CasoUscita{"ArticoloMancante", R"({"articolo": 99, "ricalcola": {}})", 1},
        CasoUscita{"ListiniMancanti", R"({"articolo": 7, "pexoral": "/nessuno/PEXORAL.FDB", "scheda": {}})", 1},
        CasoUscita{"SenzaArticolo", R"({"ricalcola": {}})", 2},
        CasoUscita{"EntrambiIModi", R"({"articolo": 7, "ricalcola": {}, "scheda": {}})", 2},
        CasoUscita{"ChiaveSconosciuta", R"({"articolo": 7, "ricalcola": {"sconto": 1}})", 2},
        CasoUscita{"PrezziNonOtto", R"({"articolo": 7, "ricalcola": {"prezzi": [1, 2]}})", 2}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
