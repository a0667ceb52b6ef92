// orv_documento's document list, commission settlement, derived documents, drops and order
// fulfilment, run as the program: the rows after a command, what it wrote, and its exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/IniFile.h"
#include "tests/support/Strumento.h"
#include "tests/support/TestSupport.h"
#include "tests/support/schema/StrutturaCorrente.h"

namespace {

using Esito = orv::test::EsitoStrumento;

// Builds a program folder with its configuration and database, then runs the tool with one command
// and one JSON request per process. Nothing survives between two runs except what was written to
// the database, so consecutive calls in a test build on each other through that file.
class StrumentoElenco : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFile::exists(programma)) GTEST_SKIP() << "build orv_documento first";
    // The tool is pointed at this folder by its first option, so the configuration must be saved
    // there before the first run.
    orv::IniFile ini(QDir(dir.path()).filePath("CFGDB.txt"));
    ini.impostaValore("Generale", "Protocol", "Local");
    ASSERT_TRUE(ini.salva());
    archivio = orv::test::copiaDatabaseCorrente(dir.path());
    // Two invoices for the same customer. The first has been sent electronically and its row
    // already has agent 900 at 10 percent; the second has no agent. The agent's own base
    // commission is 8, different from 10 so that the two rates cannot be confused.
    for (const char* s : {
             "insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, TIPOSUCOMMESSA, NUMERAZIONE, "
             "TIPODOCPA, CANCELLATO) values ('ZFV', 'Fattura', 'VEN', 'FATTURAZIONE', 'ZFV', 'TD01', 'N')",
             "insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG, INDIRIZZO, CITTA, PROV, CAP) values "
             "(77, 'ROSSI SRL', 'C', 'VIA ROMA 1', 'MILANO', 'MI', '20100')",
             "insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG, PROVVBASE) values (900, 'AGENTE "
             "UNO', 'A', 8)",
             "insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATAEMISS, DATACREAZ, NUMERO, "
             "FILIDESTDOC, FEL_SERIALE, FEL_ULTSTATO) values (1, 'ZFV', 'VEN', '2024-03-01', "
             "'2024-03-01', 1, 77, 9, 'INVIATA')",
             "insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATAEMISS, DATACREAZ, NUMERO, "
             "FILIDESTDOC) values (2, 'ZFV', 'VEN', '2024-03-02', '2024-03-02', 2, 77)",
             "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, QTA, TOTPARZ, AGE, PROVV, "
             "CALCOLALO, STAMPALO) values (11, 1, 10, 'G', 1, 100, 900, 10, 'S', 'S')",
             "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, QTA, TOTPARZ, AGE, PROVV, "
             "CALCOLALO, STAMPALO) values (21, 2, 10, 'G', 1, 50, 0, 0, 'S', 'S')"})
      sql(s);
  }
  // The request travels as a single argument in compact JSON, after the database path and the
  // command name.
  Esito esegui(const QString& comando, const QJsonObject& richiesta) {
    return orv::test::eseguiStrumento(
        programma,
        {"--cartella-programma", dir.path(), archivio, comando,
         QString::fromUtf8(QJsonDocument(richiesta).toJson(QJsonDocument::Compact))},
        {.utente = dir.filePath("utente")});
  }
  QVariant sql(const QString& testo) { return orv::test::sqlSuFile(archivio, testo); }

  const QString programma = QStringLiteral(ORV_BIN_DIR) + "/orv_documento";
  QTemporaryDir dir;
  QString archivio;
};

// Both documents go to one customer, so a single envelope carries both references. The state
// column shows more than the stored INVIATA, since the list adds that it is to be checked again.
TEST_F(StrumentoElenco, RigheEBusteDeiSelezionati) {
  const QString pdf = dir.filePath("buste.pdf");
  const Esito e = esegui("elenco", {{"tipi", "ZFV"}, {"anno", "2024"}, {"seleziona", QJsonArray{1, 2}},
                                    {"comando", QJsonObject{{"nome", "buste"}, {"modo", 4}, {"pdf", pdf}}}});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonArray righe = e.json.value("righe").toArray();
  ASSERT_EQ(righe.size(), 2);
  EXPECT_EQ(righe[0].toObject().value("STATO_FE").toString(), "INVIATA (DA RICONTROLLARE)");
  const QJsonArray buste = e.json.value("esito").toObject().value("buste").toArray();
  ASSERT_EQ(buste.size(), 1);
  EXPECT_EQ(buste[0].toObject().value("RIFERIMENTO").toString(), "ZFV_1 | ZFV_2");
  EXPECT_TRUE(QFile::exists(pdf));
}

// An unknown key or command name ends with 2. A well-formed request that names a type or document
// that is not there, or a date that does not exist such as 31/02, ends with 1.
TEST_F(StrumentoElenco, CodiciDiUscita) {
  EXPECT_EQ(esegui("elenco", {{"sconosciuta", 1}}).codice, 2);
  EXPECT_EQ(esegui("elenco", {{"comando", "vola"}}).codice, 2);
  const Esito tipo = esegui("elenco", {{"tipi", "XXX"}});
  EXPECT_EQ(tipo.codice, 1);
  EXPECT_TRUE(tipo.errori.contains("Tipo di documento \"XXX\" inesistente")) << tipo.errori.toStdString();
  EXPECT_EQ(esegui("elenco", {{"anno", "2024"}, {"corrente", 999}}).codice, 1);
  EXPECT_EQ(esegui("elenco", {{"anno", "2024"}, {"comando", "liquidazioni-al"}, {"data", "31/02"}}).codice, 1);
  // Wrong confirmation: exit 1, the state as it was.
  const Esito f = esegui("elenco", {{"anno", "2024"}, {"corrente", 1}, {"risposte", QJsonArray{100}},
                                    {"comando", QJsonObject{{"nome", "forza-stato"}, {"tag", 0},
                                                            {"utente", "velko"}, {"password", "no"}}}});
  EXPECT_EQ(f.codice, 1);
  // The serial stays at 9, although the question itself was answered with yes: the confirmation is
  // checked separately from it.
  EXPECT_EQ(sql("select FEL_SERIALE from DOCT where PROGRESSIVO=1").toInt(), 9);
  // The same request with the confirmation the tool accepts; the serial goes from 9 to 0, which
  // shows that the earlier refusal was due to the confirmation alone.
  const Esito g = esegui("elenco", {{"anno", "2024"}, {"corrente", 1}, {"risposte", QJsonArray{100}},
                                    {"comando", QJsonObject{{"nome", "forza-stato"}, {"tag", 0},
                                                            {"utente", "velko"}, {"password", "velko"}}}});
  ASSERT_EQ(g.codice, 0) << g.errori.toStdString();
  EXPECT_EQ(sql("select FEL_SERIALE from DOCT where PROGRESSIVO=1").toInt(), 0);
  EXPECT_EQ(esegui("elenco", {{"comando", "documenti-esterni"}, {"codifica", 3}}).codice, 1);
}

// Follows the commission from the document list to the settlement: what the first command writes
// is what the second one finds.
TEST_F(StrumentoElenco, AssegnaAgenteELiquidazione) {
  const Esito a = esegui("elenco", {{"anno", "2024"}, {"corrente", 2}, {"risposte", QJsonArray{100}},
                                    {"comando", QJsonObject{{"nome", "assegna-agente"}, {"agente", 900}}}});
  ASSERT_EQ(a.codice, 0) << a.errori.toStdString();
  // The rate comes from the agent's base commission, 8, as the request names the agent and no
  // rate.
  EXPECT_EQ(sql("select AGE || '|' || PROVV from DOCD where PROGRESSIVO=21").toString(), "900|8.00");
  const Esito l = esegui("liquidazione", {{"anno", "2024"}});
  ASSERT_EQ(l.codice, 0) << l.errori.toStdString();
  // Row 11 had its agent from the start and row 21 has just received one, so both count as
  // assigned and none is left over.
  EXPECT_EQ(l.json.value("assegnate").toArray().size(), 2);
  EXPECT_EQ(l.json.value("non_assegnate").toArray().size(), 0);
  // The command needs selected rows and does not take the whole list in their place; it fails with
  // 1 and says so.
  const Esito vuoto = esegui("liquidazione", {{"anno", "2024"}, {"comando", QJsonObject{{"nome", "liquidate"}}}});
  EXPECT_EQ(vuoto.codice, 1);
  EXPECT_TRUE(vuoto.errori.contains("Nessuna riga selezionata")) << vuoto.errori.toStdString();
  // A value of 0 takes the agent away, so one row moves to the unassigned list of the same reply,
  // which therefore describes the state after the command.
  const Esito n = esegui("liquidazione", {{"anno", "2024"},
                                          {"comando", QJsonObject{{"nome", "riassegna-agente"},
                                                                  {"seleziona", QJsonArray{1}},
                                                                  {"valore", 0}}}});
  ASSERT_EQ(n.codice, 0) << n.errori.toStdString();
  EXPECT_EQ(n.json.value("non_assegnate").toArray().size(), 1);
  EXPECT_EQ(esegui("liquidazione", {{"agente", 12345}}).codice, 1);
}

// The same program folder with the types, causal, VAT code, customer, item, delivery note and
// order that derived documents and fulfilment need.
class StrumentoDerivati : public StrumentoElenco {
 protected:
  // Adds to the base data a delivery note, 100, with one row of 2 at 10, and an order, 200, for 3
  // pieces of item 1. Both belong to customer 500. The order is dated with the database's current
  // date, so it does not belong to a fixed year.
  void SetUp() override {
    StrumentoElenco::SetUp();
    // A skip inside the base SetUp returns from that method alone. Without this check the inserts
    // below would go on against a database that was never copied.
    if (IsSkipped()) return;
    for (const char* s : {
             // The ids the documents get start past those inserted here.
             "alter sequence GEN_DOCT_ID restart with 5000", "alter sequence GEN_DOCD_ID restart with 50000",
             "insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, DISIMPEGNA, CAUSALEPREDEF, TIPOSUCOMMESSA, "
             "NUMERAZIONE, CANCELLATO) values ('DDT', 'DOC. DI TRASPORTO', 'VEN', 'S', 'VEN', 'BOLLETTAZIONE', "
             "'DDT', 'N')",
             "insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, DISIMPEGNA, CAUSALEPREDEF, TIPOSUCOMMESSA, "
             "NUMERAZIONE, CANCELLATO) values ('FAT', 'FATTURA', 'VEN', '', 'VEN', 'FATTURAZIONE', 'FAT', 'N')",
             "insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, DISIMPEGNA, CAUSALEPREDEF, TIPOSUCOMMESSA, "
             "NUMERAZIONE, CANCELLATO) values ('ODC', 'ORDINE DA CLIENTE', 'VEN', 'C', 'VEN', 'ORDINE', 'ODC', 'N')",
             "insert into CAUSDOCEM (CODICE, DESCR, MOVMAG, CANCELLATO) values ('VEN', 'VENDITA', 'scarico', 'N')",
             "insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA) values ('022', '22', 22)",
             "insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG, NOACCORPA) values (500, 'ROSSI SPA', 'C', 'N')",
             "insert into ARTICOLI (PROGRESSIVO, CODART, CODCOMPOSTO, DESCRIZIONE, GIAC) values (1, 'A1', 'A1', "
             "'Cavo', 10)",
             "insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATAEMISS, NUMERO, NUMERAZIONE, FILIDESTDOC, "
             "CAUSALE) values (100, 'DDT', 'VEN', '2026-03-01', 100, '100', 500, 'VEN')",
             "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, DESCRIZIONE, QTA, PREZZO, PREZZONETTO, "
             "TOTPARZ, CODIVAART, CALCOLALO, STAMPALO) values (1001, 100, 10, 'G', 'Posa', 2, 10, 10, 20, '022', "
             "'S', 'S')",
             "insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATAEMISS, NUMERO, NUMERAZIONE, FILIDESTDOC, "
             "CAUSALE) values (200, 'ODC', 'VEN', current_date, 200, '200', 500, 'VEN')",
             "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, DESCRIZIONE, QTA, PREZZO, "
             "PREZZONETTO, TOTPARZ, CODIVAART, CALCOLALO, STAMPALO, FIXEVASA, ODC) values (2001, 200, 10, 'A', 1, "
             "'Cavo', 3, 2, 2, 6, '022', 'S', 'S', 'N', 'S')"})
      sql(s);
  }
};

// Derives an invoice from delivery note 100 and checks the link left on the note, the rows of the
// new document and the refusal of an unknown option.
TEST_F(StrumentoDerivati, DerivaUnaFatturaDalDdtSelezionato) {
  // The year is left empty because the documents here are not of 2024, the year the other tests
  // filter on.
  const Esito e = esegui("elenco", {{"anno", ""}, {"seleziona", QJsonArray{100}},
                                    {"comando", QJsonObject{{"nome", "deriva"}, {"tipo", "FAT"},
                                                            {"opzioni", QJsonObject{{"CBAccorpaVoci", false}}}}}});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonArray documenti = e.json.value("esito").toObject().value("documenti").toArray();
  ASSERT_EQ(documenti.size(), 1);
  // The new id is read from the reply instead of being assumed, and then used to check the link
  // and the rows.
  const qint64 fat = documenti[0].toInteger();
  EXPECT_EQ(sql("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=100").toString(), QString("FAT_%1|").arg(fat));
  // Two rows although the note has one, so the derivation adds a row of its own to the copied one.
  EXPECT_EQ(sql(QString("select count(*) from DOCD where RIFTESTA=%1").arg(fat)).toInt(), 2);
  // An option name the command does not know is a usage error, code 2, even if the rest of the
  // request is valid.
  EXPECT_EQ(esegui("elenco", {{"anno", ""}, {"seleziona", QJsonArray{100}},
                              {"comando", QJsonObject{{"nome", "deriva"}, {"tipo", "FAT"},
                                                      {"opzioni", QJsonObject{{"CBNessuno", true}}}}}})
                .codice,
            2);
}

// Dropping order 200 on the row of note 100 links the two documents. The dropped text is the XML
// list of the dragged rows, and riga and colonna tell where it landed.
TEST_F(StrumentoDerivati, RilascioEFlagDiFatturazione) {
  const QString testo = "<DOCUMENTI><RIGHE><RIGA><PROGRESSIVO>200</PROGRESSIVO><TIPODOC>ODC</TIPODOC></RIGA>"
                        "</RIGHE></DOCUMENTI>";
  const Esito e = esegui("elenco", {{"anno", ""}, {"comando", QJsonObject{{"nome", "rilascia"}, {"testo", testo},
                                                                        {"colonna", "ICONA"}, {"riga", 100}}}});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_TRUE(e.json.value("esito").toObject().value("fatto").toBool());
  // The link is stored from both sides: the order points to DDT_100 and the note to ODC_200, each
  // closed by a vertical bar.
  EXPECT_EQ(sql("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=200").toString(), "DDT_100|");
  EXPECT_EQ(sql("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=100").toString(), "ODC_200|");
  // The flag is changed on the current document after a yes; the last check shows that a value
  // such as X is rejected as a usage error.
  const Esito f = esegui("elenco", {{"anno", ""}, {"corrente", 100}, {"risposte", QJsonArray{100}},
                                    {"comando", QJsonObject{{"nome", "flag-fatturazione"}, {"valore", "N"}}}});
  ASSERT_EQ(f.codice, 0) << f.errori.toStdString();
  EXPECT_EQ(sql("select SEGUEF from DOCT where PROGRESSIVO=100").toString().trimmed(), "N");
  EXPECT_EQ(esegui("elenco", {{"comando", QJsonObject{{"nome", "flag-fatturazione"}, {"valore", "X"}}}}).codice, 2);
}

// Assigning order row 2001 and creating a delivery note must raise the fulfilled quantity on the
// order from nothing to the 3 pieces ordered.
TEST_F(StrumentoDerivati, EvasioneCreaUnDdtDallaRigaAssegnata) {
  const Esito e = esegui("evasione", {{"parametri", QJsonArray{"500", "0", "0", ""}},
                                      {"assegna", QJsonArray{QJsonObject{{"riga", 2001}, {"cosa", 1}}}},
                                      {"comando", QJsonObject{{"nome", "crea"}, {"tipo", "DDT"}}}});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  ASSERT_EQ(e.json.value("documenti").toArray().size(), 1);
  EXPECT_DOUBLE_EQ(sql("select QTAEVASA from DOCD where PROGRESSIVO=2001").toDouble(), 3);
  // A note of 51 characters is refused with code 1 and nothing is stored, not even a shortened
  // text.
  const Esito n = esegui("evasione", {{"parametri", QJsonArray{"500", "0", "0", ""}},
                                      {"comando", QJsonObject{{"nome", "annotazione"}, {"riga", 2001},
                                                              {"testo", QString(51, 'x')}}}});
  EXPECT_EQ(n.codice, 1);
  EXPECT_EQ(sql("select NOTA from DOCD where PROGRESSIVO=2001").toString(), "");
  EXPECT_EQ(esegui("evasione", {{"comando", QJsonObject{{"nome", "vola"}}}}).codice, 2);
}

// Filtering by item A1 leaves the order's row alone, since the delivery note's row names no item.
// Nothing of it has been delivered, so it is marked INEVASO, and the pivot on its quantity totals
// 3.
TEST_F(StrumentoDerivati, MovimentiConPivot) {
  const Esito e = esegui("movimenti", {{"parametri", QJsonArray{"0", "1", "0", "", "A1"}}, {"anno", ""},
                                       {"pivot", QJsonObject{{"righe", QJsonArray{"TIPODOC"}}, {"dati", "QTA"}}}});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonArray righe = e.json.value("righe").toArray();
  ASSERT_EQ(righe.size(), 1);
  EXPECT_EQ(righe[0].toObject().value("PROGR_RIGA").toInteger(), 2001);
  EXPECT_EQ(righe[0].toObject().value("ICONA").toString(), "INEVASO");
  EXPECT_DOUBLE_EQ(e.json.value("pivot").toObject().value("totale").toDouble(), 3);
  // A pivot column that does not exist is a wrong request, code 2, while the incomplete date in
  // the next check, 31/12, is a value that cannot be used, code 1.
  EXPECT_EQ(esegui("movimenti", {{"pivot", QJsonObject{{"righe", QJsonArray{"NESSUNO"}}, {"dati", "QTA"}}}}).codice, 2);
  EXPECT_EQ(esegui("movimenti", {{"dal", "2026-01-01"}, {"al", "31/12"}}).codice, 1);
}

}  // namespace
