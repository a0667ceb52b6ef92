// orv_anagrafiche run as a program: the item card's and the tree's rules on a database file,
// their JSON and their exit codes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "masterdata/items/SchedaArticolo.h"
#include "platform/Excel.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace {

// What one run of the tool leaves behind. A test asserts codice first, because the JSON is
// meaningful only once the exit code is the expected one.
struct Uscita {
  // Stays -1 when the process does not end normally, so a crash cannot pass for one of the codes
  // 0, 1 and 2 expected below.
  int codice = -1;
  // An empty object when the standard output is not a JSON object; missing keys then read as 0,
  // empty text or an empty array instead of failing.
  QJsonObject json;
  QString errori;
};

class Anagrafiche : public orv::test::SuArticoli {
 protected:
  void SetUp() override {
    // The barcode 8001 and the stock 5 are traced by the tests: the copy must lose both, the
    // dropped article repeats the barcode, and the list shows the 5 as DISPO.
    base = Articolo("TEC", "STD", "OP1", "CODICEEAN13, GIAC", {"8001", 5});
    database = dm.Connessione.databaseName();
    dm.Connessione.close();  // the tool opens the file itself
    dm.ConneListini.close();
  }
  // Runs the tool to its end and collects its output. The three arguments go as a list, without a
  // shell, so quotes and spaces in the JSON need no escaping. The checks inside do not stop the
  // test: an Uscita comes back even when the start fails.
  Uscita Esegui(const QString& comando, const QString& json) {
    QProcess p;
    p.start(QDir(ORV_BIN_DIR).filePath("orv_anagrafiche"), {database, comando, json});
    EXPECT_TRUE(p.waitForStarted());
    // Two minutes in milliseconds, in place of Qt's default of 30 seconds.
    EXPECT_TRUE(p.waitForFinished(120000));
    Uscita u;
    // The exit code means something only after a normal exit, so the status is looked at first.
    u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    u.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    u.errori = QString::fromUtf8(p.readAllStandardError());
    return u;
  }
  qint64 base = 0;
  QString database;
};

TEST_F(Anagrafiche, NuovoArticoloRifiutatoPoiSalvato) {
  Uscita u = Esegui("articolo", R"({"azioni": [{"campi": {"FAMART": "A", "CODART": "x"}},
                                               {"salva": true}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // One outcome per action, in the order sent: the fields are accepted, the save is refused
  // because CATART is missing. A refused action still ends with exit code 0.
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{true, false}));
  EXPECT_EQ(u.json["messaggi"].toArray(), QJsonArray{QString::fromUtf8(orv::MsgCodiceNonValorizzato)});
  EXPECT_EQ(u.json["marcati"].toObject()["CATART"].toInt(), 1);
  // The composite code joins family, category and code with dots. The missing category leaves two
  // dots together, and the lower-case x has become upper case.
  EXPECT_EQ(u.json["articolo"].toObject()["CODCOMPOSTO"].toString(), "A..X");
  EXPECT_EQ(u.json["caption"].toString(), "Nuovo Articolo");
  // A new process with a new card: nothing of the refused one carries over, so the three code
  // fields are sent again together with the missing CATART.
  u = Esegui("articolo", R"({"azioni": [{"campi": {"FAMART": "A", "CATART": "B", "CODART": "x"}},
                                        {"collocazione": {"POSIZIONE1": "S1"}}, {"salva": true},
                                        {"pagina": 2}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const qint64 id = u.json["articolo"].toObject()["PROGRESSIVO"].toInteger();
  // Greater than the item made in SetUp, so the save created a new item and did not overwrite that
  // one.
  EXPECT_GT(id, base);
  EXPECT_EQ(u.json["caption"].toString(), QStringLiteral("Articolo: (%1)  -  A.B.X").arg(id));
  EXPECT_EQ(u.json["collocazione"].toObject()["POSIZIONE1"].toString(), "S1");
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{true, true, true, true}));
  EXPECT_EQ(u.json["connessioni"].toArray(), QJsonArray());
}

TEST_F(Anagrafiche, CopiaPagineEConnessioni) {
  Uscita u = Esegui("articolo", QStringLiteral(R"({"clona": %1})").arg(base));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // The copy takes OP1 with a suffix, but neither the barcode nor the stock of its source.
  EXPECT_EQ(u.json["articolo"].toObject()["CODART"].toString(), "OP1 -bis");
  EXPECT_EQ(u.json["articolo"].toObject()["CODICEEAN13"].toString(), "");
  EXPECT_EQ(u.json["articolo"].toObject()["GIAC"].toDouble(), 0);
  // A frame's action shows its page first: refused while the card is being edited.
  const QString x = "<ARTICOLI><RIGHE><RIGA><LISTINO_PROVENIENZA>SONEPAR</LISTINO_PROVENIENZA>"
                    "<SIGLA>ABB</SIGLA><SIGLACODICE>A1</SIGLACODICE><EAN>8001</EAN></RIGA>"
                    "</RIGHE></ARTICOLI>";
  // Seven actions on one card. Writing NOTE leaves it in editing, so the first drop (third action)
  // is refused; after the save the same drop is accepted, twice. The last action asks for a
  // barcode and gets 8001 from the scripted dialog answer, which the item already has, hence the
  // final false.
  u = Esegui("articolo",
             QJsonDocument(QJsonObject{
                               {"carica", base},
                               {"azioni", QJsonArray{QJsonObject{{"sblocca", true}},
                                                     QJsonObject{{"campi", QJsonObject{{"NOTE", "n"}}}},
                                                     QJsonObject{{"connessioni", QJsonObject{{"trascina", x}}}},
                                                     QJsonObject{{"salva", true}},
                                                     QJsonObject{{"connessioni", QJsonObject{{"trascina", x}}}},
                                                     QJsonObject{{"connessioni", QJsonObject{{"trascina", x}}}},
                                                     QJsonObject{{"barcode", QJsonObject{{"comando", "nuovo"}}}}}},
                               {"dialoghi", QJsonArray{QJsonArray{1, QJsonArray{"8001"}}}}})
                 .toJson());
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{true, true, false, true, true, true, false}));
  // The same article was dropped twice with success, yet there is one link: the second drop adds
  // no duplicate.
  ASSERT_EQ(u.json["connessioni"].toArray().size(), 1);
  EXPECT_EQ(u.json["connessioni"].toArray()[0].toObject()["CODICELIS"].toString(), "A1");
  // Its own barcode is added neither by the drop nor by hand; the dialog was asked once.
  EXPECT_EQ(u.json["barcode"].toArray().size(), 1);
  EXPECT_EQ(u.json["dialoghi"].toArray()[0].toObject()["capt"].toString(), "Assegna nuovo barcode");
}

TEST_F(Anagrafiche, AlberoNuoviNodiEModifica) {
  // The second node names a parent that does not exist. It is refused on its own, while the root
  // added before it stays in the tree.
  const Uscita u = Esegui("albero", R"({"tipo": 0, "azioni": [
      {"nuovo": {"come": "radice", "descrizione": "IMPIANTI"}},
      {"nuovo": {"come": "sotto", "nodo": 999999, "descrizione": "ORFANO"}}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{true, false}));
  const QJsonArray nodi = u.json["nodi"].toArray();
  ASSERT_FALSE(nodi.isEmpty());
  // Relies on the new root being listed after the nodes already in the tree.
  EXPECT_EQ(nodi.last().toObject()["DESCRIZIONE"].toString(), "IMPIANTI");
  const qint64 id = nodi.last().toObject()["ID"].toInteger();
  // Only the ID passes from one run to the next, so finding the node here also proves that the
  // first run wrote it to the database file.
  const Uscita m = Esegui("albero", QStringLiteral(R"({"tipo": 0, "azioni": [
      {"modifica": {"nodo": %1, "descrizione": "CIVILI", "accorpa_in": "AUTOM."}}]})").arg(id));
  ASSERT_EQ(m.codice, 0) << m.errori.toStdString();
  EXPECT_EQ(m.json["esiti"].toArray(), QJsonArray{true});
  EXPECT_EQ(m.json["nodi"].toArray().last().toObject()["DESCRIZIONE"].toString(), "CIVILI");
  EXPECT_EQ(m.json["messaggi"].toArray().size(), 1);  // no neutral item without its service
}

TEST_F(Anagrafiche, CodiciDiUscita) {
  // A command with its JSON and the exit code it must give.
  struct Caso {
    const char* comando;
    const char* json;
    int codice;
  };
  // Code 1 is for a well-formed request that fails on what it refers to, such as item 987654 or a
  // file that is not there. Code 2 is for a request the tool cannot accept: broken JSON, an
  // unknown command, key or value, or a missing date for the inventory.
  const Caso casi[] = {
      {"articolo", R"({"carica": 987654})", 1},
      {"articolo", R"({"clona": 987654})", 1},
      {"articolo", "{non json", 2},
      {"articolo", R"({"sconosciuta": 1})", 2},
      {"articolo", R"({"azioni": [{"vola": true}]})", 2},
      {"articolo", R"({"azioni": [{"connessioni": {"comando": "Nessuno"}}]})", 2},
      {"articolo", R"({"azioni": [{"alternativi": {"trascina": "", "tipo": "Z"}}]})", 2},
      {"albero", R"({"tipo": 0, "azioni": [{"nuovo": {"come": "sopra"}}]})", 2},
      {"albero", R"({"carica": 1})", 2},
      {"sconosciuto", "{}", 2},
      {"articoli", R"({"modo": 7})", 2},
      {"articoli", R"({"filtri": {"vola": true}})", 2},
      {"articoli", R"({"azioni": [{"comando": ["Nessuno", 1, 0]}]})", 2},
      {"articoli", R"({"azioni": [{"selezione": 204}]})", 2},
      {"inventario", R"({})", 2},
      {"inventario", R"({"data": "2024-12-31", "azioni": [{"elimina": "qualcosa"}]})", 2},
      {"importa-anagrafica", R"({"tipo": "listini", "file": "x.xlsx"})", 2},
      {"importa-anagrafica", R"({"tipo": "articoli", "file": "/nessuno/x.xlsx"})", 1},
  };
  // EXPECT and not ASSERT, so one wrong code does not hide the cases after it; the message tells
  // which request it was.
  for (const Caso& c : casi)
    EXPECT_EQ(Esegui(c.comando, c.json).codice, c.codice) << c.comando << " " << c.json;
  QProcess p;
  // Started by hand because Esegui passes the fixture's own database, and here the path must lead
  // to no file.
  p.start(QDir(ORV_BIN_DIR).filePath("orv_anagrafiche"), {database + ".assente", "articolo", "{}"});
  ASSERT_TRUE(p.waitForFinished(120000));
  EXPECT_EQ(p.exitCode(), 1);
}

TEST_F(Anagrafiche, ElencoRicercaSpunteETrascinamento) {
  // A single arg call replaces each %1 in the text with the same item number. The item is ticked
  // in the first search and given its quantity after a second search, so the selection has to
  // outlive the reloading of the list.
  Uscita u = Esegui("articoli", QStringLiteral(R"({"cerca": "OP", "modo": 1, "azioni": [
      {"spunta": [%1]}, {"cerca": {"cerca": "TEC.STD", "modo": 1}}, {"quantita": [%1, 4]},
      {"trascina_fuori": %1}, {"scegli": %1}]})").arg(base));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["esiti"].toArray(), (QJsonArray{true, true, true, true, true}));
  EXPECT_EQ(u.json["righe"].toArray().size(), 1);
  ASSERT_EQ(u.json["selezioni"].toArray().size(), 1);
  EXPECT_EQ(u.json["selezioni"].toArray()[0].toObject()["_QTASEL"].toDouble(), 4);
  EXPECT_TRUE(u.json["risultato_modale"].toString().contains("<ARTICOLI_OV>"));
  EXPECT_TRUE(u.json["xml"].toString().contains("<RIGHE>"));
  // Every column of the list is printed.
  const QJsonObject riga = u.json["righe"].toArray()[0].toObject();
  // Looks for the key and not for a value, since a column that is empty or 0 must be printed too.
  for (const char* c : {"PROGRESSIVO", "CODCOMPOSTO", "DISPO", "SELEZIONATO", "_QTASEL",
                        "GIORNIOBSOLESCENZA", "POSIZIONE1"})
    EXPECT_TRUE(riga.contains(QLatin1String(c))) << c;
  // The stock of 5 given in SetUp.
  EXPECT_EQ(riga["DISPO"].toDouble(), 5);
}

TEST_F(Anagrafiche, InventarioEImportazione) {
  // The year 2024 and the title below come from this date; without it the command is refused with
  // code 2, as in CodiciDiUscita.
  Uscita u = Esegui("inventario", R"({"data": "2024-12-31", "azioni": [{"carica_giacenze": true}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["anno"].toInt(), 2024);
  EXPECT_TRUE(u.json["consolidabile"].toBool());
  EXPECT_EQ(u.json["titolo"].toString(), "Inventario non consolidato anno: 2024");
  // Cells are addressed by row, then column, from 1: the first row holds the column name and the
  // second the one item, hence one row imported.
  orv::CartellaExcel c;
  c.nuova("Foglio1");
  c.foglio(1).impostaCella(1, 1, "CODART");
  c.foglio(1).impostaCella(2, 1, "NUOVO1");
  const QString f = QDir(dir.path()).filePath("articoli.xlsx");
  ASSERT_TRUE(c.salva(f));
  // The request is built as a JSON object so that the file path is escaped correctly.
  u = Esegui("importa-anagrafica", QJsonDocument(QJsonObject{{"tipo", "articoli"}, {"file", f}}).toJson());
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["righe"].toInt(), 1);
  EXPECT_EQ(u.json["errori"].toArray(), QJsonArray());
  // Refused by the user: nothing imported, exit 1 with the same keys.
  u = Esegui("importa-anagrafica",
             QJsonDocument(QJsonObject{{"tipo", "articoli"}, {"file", f}, {"risposte", QJsonArray{101}}}).toJson());
  EXPECT_EQ(u.codice, 1);
  EXPECT_EQ(u.json["righe"].toInt(), 0);
}

}  // namespace
