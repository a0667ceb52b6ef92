// The headless tool orv_documento: its JSON in and out and its exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv::test;

// What one run of the tool gave back. The code starts at -1, so a result that was never filled in
// cannot be taken for success.
struct Uscita {
  int codice = -1;
  QJsonObject json;
  QString errori;
};

// Only the top-level object of the output is kept. When the tool prints no JSON object, the result
// is an empty one, which the refusal tests rely on.
Uscita Esegui(const QString& database, const QStringList& argomenti,
              const QByteArray& ingresso = {}) {
  const UscitaStrumento u = EseguiOrvDocumento(database, argomenti, ingresso);
  return {u.codice, u.json.object(), u.errori};
}

// Passes the request as a command argument; the other way in, through standard input, is taken by
// giving "-" instead of the JSON.
Uscita Righe(Ambiente& a, const char* json) {
  return Esegui(a.percorsoDatabase(), {"righe", QString::fromUtf8(json)});
}

// The third entry of "righe" adds no row: it reopens row 10 and changes its quantity from 3 to 2.
// The entries are worked through in order, which is why the subtotal keeps the figure of the time
// when it was posted.
TEST_F(DocumentoSuDatabase, StrumentoUnNuovoDocumentoConLeSueRighe) {
  const Uscita u = Righe(a, R"({
    "testa": {"TIPODOC": "FAT", "TIPODOC_FLAG": "VEN", "NUMERO": 15, "SUFFISSO": "/B",
              "TRASPORTO": 10, "CODIVATRASP": "022", "DATAEMISS": "2024-05-02"},
    "righe": [{"PREZZO": 100, "SCONTO1": 10, "SCONTO2": 5, "QTA": 3, "PROVV": 10,
               "CODIVAART": "022", "DESCRIZIONE": "Cavo"},
              {"TIPORIGA": "S", "DESCRIZIONE": "SUBTOTALE"},
              {"modifica": 10, "QTA": 2}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject t = u.json["testa"].toObject();
  EXPECT_EQ(t["NUMERAZIONE"].toString(), "15/B");
  EXPECT_EQ(t["DATAEMISS"].toString(), "2024-05-02");
  // Transport of 10 at VAT code 022, which is 22%, gives 2.20 of tax and 12.20 in total.
  EXPECT_DOUBLE_EQ(t["IVATRASP"].toDouble(), 2.2);
  EXPECT_DOUBLE_EQ(t["TOTTRASPORTO"].toDouble(), 12.2);
  EXPECT_EQ(t["_ALIVATRASP"].toDouble(), 22);
  EXPECT_EQ(t["_DESCRTIPODOC"].toString(), "FATTURA");
  // Row 10 after the change: 100 less 10% is 90, less 5% is 85.50, times 2 is 171. The subtotal
  // row does not add to the revenue.
  EXPECT_DOUBLE_EQ(t["_TOTRICAVI"].toDouble(), 171);
  const QJsonArray r = u.json["righe"].toArray();
  // Two rows from three entries, because "modifica" edits an existing one.
  ASSERT_EQ(r.size(), 2);
  const QJsonObject prima = r[0].toObject();
  EXPECT_EQ(prima["NRIGA"].toInt(), 10);
  EXPECT_DOUBLE_EQ(prima["PREZZONETTO"].toDouble(), 85.5);
  EXPECT_DOUBLE_EQ(prima["TOTPARZ"].toDouble(), 171);
  // The commission is 10% of the row total of 171, not of the list price.
  EXPECT_DOUBLE_EQ(prima["IMPORTOPROVV"].toDouble(), 17.1);
  EXPECT_EQ(prima["_SCONTI"].toString(), "10,00%+5,00%");
  EXPECT_EQ(prima["_IVAPERC"].toDouble(), 22);
  // The request gives no delivery date, so the row takes today's.
  EXPECT_EQ(prima["DATACONSEGNA"].toString(), QDate::currentDate().toString(Qt::ISODate));
  // The subtotal was posted before the quantity changed.
  EXPECT_DOUBLE_EQ(r[1].toObject()["TOTPARZ"].toDouble(), 256.5);
  EXPECT_TRUE(u.json["messaggi"].toArray().isEmpty());
  // The key is left out altogether when the request does not ask for due dates, rather than being
  // an empty list.
  EXPECT_FALSE(u.json.contains("scadenze"));
  // The tool works out a new document and prints it, but stores nothing.
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
}

// A head left unposted is printed as it stands in edit, not as an empty object.
TEST_F(DocumentoSuDatabase, StrumentoTestaNonPostataStampataComeInModifica) {
  const Uscita u = Righe(a, R"({"posta_testa": false,
    "testa": {"TIPODOC": "FAT", "TIPODOC_FLAG": "VEN", "NUMERO": 15, "DATAEMISS": "2024-05-02"},
    "righe": [{"PREZZO": 100, "QTA": 2, "CODIVAART": "022", "DESCRIZIONE": "Cavo"}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject t = u.json["testa"].toObject();
  EXPECT_EQ(t["TIPODOC"].toString(), "FAT");
  EXPECT_EQ(t["NUMERO"].toInt(), 15);
  EXPECT_EQ(t["DATAEMISS"].toString(), "2024-05-02");
  // The rows are still accepted while the head is in edit.
  EXPECT_EQ(u.json["righe"].toArray().size(), 1);
}

// Document 1 holds number 4 on 15 March and document 2 is dated 10 March without a number.
// Numbering it with the check on raises the question; the queued reply 100 accepts, so it becomes
// number 5 dated 15 March.
TEST_F(DocumentoSuDatabase, StrumentoCaricaNumeraEScriveLeScadenze) {
  a.Esegui(
      "insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, NUMERO, DATAEMISS) values "
      "(1, 'FAT', 'VEN', 4, DATE '2024-03-15')");
  a.Esegui(
      "insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATAEMISS, CREASCAD, PAG, "
      "TOTALEANETTORITENUTA) values (2, 'FAT', 'VEN', DATE '2024-03-10', 'S', 'B36', 100)");
  // The printed number is blanked as well, so the document loads as not yet numbered.
  a.Esegui("update DOCT set NUMERAZIONE='' where PROGRESSIVO=2");
  const QByteArray json = R"({"carica": 2, "numera": {"data": "2024-03-10",
                              "controlla_coerenza": true}, "scadenze": {"forza": false},
                              "risposte": [100]})";
  // With "-" as the argument the request is read from standard input.
  const Uscita u = Esegui(a.percorsoDatabase(), {"righe", "-"}, json);
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject t = u.json["testa"].toObject();
  EXPECT_EQ(t["NUMERAZIONE"].toString(), "5");
  EXPECT_EQ(t["DATAEMISS"].toString(), "2024-03-15");
  const QJsonArray s = u.json["scadenze"].toArray();
  // The total of 100 is split into two instalments of 50, due at the end of April and at the end
  // of May.
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0].toObject()["DATA"].toString(), "2024-04-30");
  EXPECT_DOUBLE_EQ(s[0].toObject()["IMPORTO"].toDouble(), 50);
  EXPECT_EQ(s[1].toObject()["DATA"].toString(), "2024-05-31");
  EXPECT_EQ(s[1].toObject()["DESC2"].toString(), "Rata 2 di 2");
  // Dialogs raised during the run come back as texts in "messaggi". The question was accepted, so
  // there is no second message.
  EXPECT_EQ(u.json["messaggi"].toArray(),
            QJsonArray({"La data del documento non è coerente.\rImpostare la nuova data al: "
                        "15/03/2024?"}));
  // Unlike a new document, a loaded one has its number written to the database.
  EXPECT_EQ(a.Sql("select NUMERO from DOCT where PROGRESSIVO=2").toInt(), 5);
}

// An item put in as a drop on the card puts it: priced from the head's list, then the
// holder's category discount when the conditions are read.
class StrumentoArticolo : public ::testing::TestWithParam<bool> {
 protected:
  Ambiente a{true};
};

TEST_P(StrumentoArticolo, PrezzoDelListinoEScontoDellaCategoria) {
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC, CATMERC) values (77, 'ROSSI', 'CAT1')");
  // The head asks for list 2, so PV2, the 90, is the price expected on the row; the cost of 40
  // must not show up in it.
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, FAMSCO, "
           "COSTONETTISSIMO, PRZQTA, PV2, CATIVA) values (41, 'F', 'C', 'A41', 'Tubo', 'FS1', 40, "
           "1, 90, '022')");
  // The discount joins the two sides: the holder's category CAT1 and the item's family FS1.
  // Without either match the 10% would not apply.
  a.Esegui("insert into SCONTI (PROGRESSIVO, CATMERC_CLI, FAMSCO_ART, TIPODOC_FLAG, SC1, SC2, "
           "SC3) values (0, 'CAT1', 'FS1', '*', 10, 0, 0)");
  const bool condizioni = GetParam();
  // The placeholder is replaced by a bare true or false, because the tool expects a JSON boolean
  // and not a string. The "manuale" entry is a list of 19 values read by position, so adding or
  // dropping one shifts the meaning of the rest.
  const QString json =
      QStringLiteral(R"({"testa": {"TIPODOC": "FAT", "TIPODOC_FLAG": "VEN", "FILIDESTDOC": 77,
                 "LISTINO": "2", "DATAEMISS": "2024-05-02"}, "condizioni": %1,
                 "righe": [{"inserisci_articolo": 41, "qta": 3, "DESCRIZIONE": "Tubo rosso"},
                           {"inserisci_articolo": 41, "qta": 1},
                           {"manuale": [0, "G", "Trasporto", 1, "", 15, 0, 0, 15, "022", 0, 0,
                                        0, 0, "", "", "", "", "N"]}]})")
          .arg(condizioni ? "true" : "false");
  const Uscita u = Esegui(a.percorsoDatabase(), {"righe", json});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonArray r = u.json["righe"].toArray();
  // Appended each time, never merged into the row of the same item.
  ASSERT_EQ(r.size(), 3);
  const QJsonObject prima = r[0].toObject();
  EXPECT_EQ(prima["NRIGA"].toInt(), 10);
  EXPECT_EQ(prima["ARTICOLO"].toInt(), 41);
  // Fields given beside "inserisci_articolo" win over those of the item, here over its description
  // "Tubo".
  EXPECT_EQ(prima["DESCRIZIONE"].toString(), "Tubo rosso");
  EXPECT_DOUBLE_EQ(prima["PREZZO"].toDouble(), 90);
  EXPECT_DOUBLE_EQ(prima["SCONTO1"].toDouble(), condizioni ? 10 : 0);
  // 3 pieces at 90 make 270; with the conditions read, 10% less makes 243.
  EXPECT_DOUBLE_EQ(prima["TOTPARZ"].toDouble(), condizioni ? 243 : 270);
  // Reading the conditions also marks the price as fixed.
  EXPECT_EQ(prima["PRZFISSO"].toString(), condizioni ? "S" : "N");
  EXPECT_DOUBLE_EQ(r[1].toObject()["QTA"].toDouble(), 1);
  const QJsonObject manuale = r[2].toObject();
  // Row numbers go up by ten, so the third row is 30.
  EXPECT_EQ(manuale["NRIGA"].toInt(), 30);
  EXPECT_EQ(manuale["DESCRIZIONE"].toString(), "Trasporto");
  EXPECT_DOUBLE_EQ(manuale["TOTPARZ"].toDouble(), 15);
  // A manual row has no item behind it, and the missing value reads as 0.
  EXPECT_EQ(manuale["ARTICOLO"].toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Casi, StrumentoArticolo, ::testing::Values(false, true),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names.
                           return std::string(info.param ? "con_condizioni" : "senza_condizioni");
                         });

// Registering the same document twice must leave one entry. Once that entry is validated, both
// operations are turned down with outcome 2.
TEST_F(DocumentoSuDatabase, StrumentoPrimaNotaUnaRigaPerDocumentoEValidataDue) {
  a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, NUMERO, DATAEMISS, RAGSOC1, "
           "TOTIMPONIBILE, TOTIVA, REGPN) values (1, 'FAT', 'VEN', 4, DATE '2024-03-15', 'ROSSI', "
           "100, 22, 'S')");
  const char* json = R"({"carica": 1, "prima_nota": {"operazione": 1}})";
  for (int volta = 0; volta < 2; ++volta) {
    const Uscita u = Righe(a, json);
    ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
    // The default of -1 keeps a missing key from reading as 0, which is the outcome of success.
    EXPECT_EQ(u.json["esito_prima_nota"].toInt(-1), 0);
  }
  EXPECT_EQ(a.Sql("select count(*) from PN where TIPODOC='DE' and RIFDOC=1").toInt(), 1);
  EXPECT_EQ(a.Sql("select OP1 from PN").toString(), "NS. FATTURA NR. 4 DEL 15/03/2024");
  // Taxable amount 100 plus 22 of VAT.
  EXPECT_DOUBLE_EQ(a.Sql("select PFC from PN").toDouble(), 122);
  a.Esegui("update PN set VALIDATO='S'");
  for (const char* operazione : {R"({"carica": 1, "prima_nota": {"operazione": 1}})",
                                 R"({"carica": 1, "prima_nota": {"operazione": 2}})"}) {
    const Uscita u = Righe(a, operazione);
    // A refusal caused by validation is an outcome in the JSON, not a failure of the tool, so the
    // exit code stays 0.
    ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
    EXPECT_EQ(u.json["esito_prima_nota"].toInt(-1), 2);
  }
  EXPECT_EQ(a.Sql("select count(*) from PN").toInt(), 1);
}

// A request the tool must turn down, the exit code it must end with and a piece of text that its
// error output must contain.
struct CasoRifiuto {
  const char* nome;
  const char* json;
  int codice;
  const char* motivo;
};
void PrintTo(const CasoRifiuto& c, std::ostream* os) { *os << c.nome; }

class StrumentoRifiuta : public ::testing::TestWithParam<CasoRifiuto> {
 protected:
  Ambiente a{true};
};

TEST_P(StrumentoRifiuta, ConIlCodiceEIlMotivo) {
  const Uscita u = Righe(a, GetParam().json);
  EXPECT_EQ(u.codice, GetParam().codice);
  EXPECT_TRUE(u.errori.contains(QString::fromUtf8(GetParam().motivo))) << u.errori.toStdString();
  // A refused request prints no JSON, so a caller cannot mistake half-done work for a result.
  EXPECT_TRUE(u.json.isEmpty());
}

// Exit code 2 means that the request itself is wrong: an unknown key or field, a date not in ISO
// form, broken JSON, a short list. Code 1 means that the request is well formed but cannot be
// carried out, as when the document, row or item does not exist. Fields with a leading underscore
// appear in the output but are refused as input.
INSTANTIATE_TEST_SUITE_P(
    Casi, StrumentoRifiuta,
    ::testing::Values(
        CasoRifiuto{"CampoSconosciutoInTesta", R"({"testa": {"PIPPO": 1}})", 2, "PIPPO"},
        CasoRifiuto{"CampoSconosciutoInRiga", R"({"righe": [{"QTA": 1, "XYZ": 2}]})", 2, "XYZ"},
        CasoRifiuto{"CampoDiRicerca", R"({"testa": {"_Pagamento": "x"}})", 2, "_Pagamento"},
        CasoRifiuto{"ChiaveSconosciuta", R"({"salva": true})", 2, "salva"},
        CasoRifiuto{"DataNonValida", R"({"numera": {"data": "10/03/2024"}})", 2, "Data"},
        CasoRifiuto{"JsonNonValido", R"({"righe": [)", 2, "JSON"},
        CasoRifiuto{"DocumentoMancante", R"({"carica": 404})", 1, "404"},
        CasoRifiuto{"RigaDaModificareMancante", R"({"righe": [{"modifica": 30}]})", 1, "30"},
        CasoRifiuto{"ManualeCorto", R"({"righe": [{"manuale": [0, "G"]}]})", 2, "19"},
        CasoRifiuto{"ArticoloMancante", R"({"righe": [{"inserisci_articolo": 404}]})", 1, "404"},
        CasoRifiuto{"PrimaNotaOperazione", R"({"prima_nota": {"operazione": 3}})", 2,
                    "prima_nota"},
        CasoRifiuto{"PrimaNotaDiUnOrdine",
                    R"({"testa": {"TIPODOC": "ODC", "TIPODOC_FLAG": "ODC"},
                        "prima_nota": {"operazione": 1}})",
                    1, "prima nota"}));

TEST(Strumento, SenzaDatabaseOComandoValido) {
  QTemporaryDir dir;
  // A path inside a new temporary directory, so the file surely does not exist.
  const QString mancante = QDir(dir.path()).filePath("MANCA.FDB");
  const Uscita u = Esegui(mancante, {"righe", "{}"});
  EXPECT_EQ(u.codice, 1);
  EXPECT_TRUE(u.errori.contains("Database non aperto")) << u.errori.toStdString();
  // An unknown command or a missing argument gives 2 even though the database is missing too, so
  // the arguments are checked before the database is opened.
  EXPECT_EQ(Esegui(mancante, {"altro", "{}"}).codice, 2);
  EXPECT_EQ(Esegui(mancante, {"righe"}).codice, 2);
}

}  // namespace
