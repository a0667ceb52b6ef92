// orv_documento's `scheda`: the card's rules driven headless, as a script of a user's actions.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv::test;

// Sends JSON requests to the tool's scheda command on the test's database and checks its reply and
// what was stored. A request names a new document kind or a stored id, then lists actions that run
// in order on one card; each gives an entry at the same position in esiti. Questions and dialogs
// are answered in advance by risposte and dialoghi. An action the card refuses still ends with
// exit code 0 and a false in esiti, while a malformed request or a missing document gives a
// nonzero code and an error text.
class StrumentoScheda : public DocumentoSuDatabase {
 protected:
  UscitaStrumento Scheda(const QByteArray& json) {
    return EseguiOrvDocumento(a.percorsoDatabase(), {"scheda", "-"}, json);
  }
  // A reply with no scheda yields an empty object, so reading an id from it gives 0 and not a
  // crash.
  QJsonObject Stato(const UscitaStrumento& u) { return u.json["scheda"].toObject(); }
  // A stored invoice of three rows, saved through the tool.
  qint64 Salvata() {
    const UscitaStrumento u = Scheda(R"({"tipo": "FAT", "azioni": [
      {"testa": {"REGPN": "N"}},
      {"riga": {"DESCRIZIONE": "a", "QTA": 1, "PREZZO": 10, "CODIVAART": "022"}},
      {"riga": {"DESCRIZIONE": "b", "QTA": 1, "PREZZO": 10, "CODIVAART": "022"}},
      {"riga": {"DESCRIZIONE": "c", "QTA": 1, "PREZZO": 10, "CODIVAART": "022"}},
      {"salva": {}}]})");
    // EXPECT lets the function go on and return a value; after a failed run the id is normally 0,
    // which a caller can check.
    EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
    return Stato(u)["Progressivo"].toInteger();
  }
};

TEST_F(StrumentoScheda, DueSpuntePortanoIlContatoreADueSuCinque) {
  QByteArray righe;
  // Each piece ends with a comma because the selection action is appended after the last row to
  // close the array.
  for (int i = 0; i < 5; ++i)
    righe += R"({"riga": {"DESCRIZIONE": "x", "QTA": 1, "PREZZO": 1, "CODIVAART": "022"}},)";
  const UscitaStrumento u =
      Scheda(R"({"tipo": "FAT", "azioni": [)" + righe + R"({"clicca_selezione": [20, 40]}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // The click takes row numbers, not positions: 20 and 40 are the second and fourth of five rows
  // numbered by tens.
  EXPECT_EQ(Stato(u)["selezione"].toString(), "NR. RIGHE SELEZIONATE: 2 SU 5");
  // The ticks are counted on the rows as well, so the text and the data cannot disagree unnoticed.
  int spuntate = 0;
  for (const QJsonValue& r : u.json["righe"].toArray())
    spuntate += r["SELEZIONATO"].toString() == "S";
  EXPECT_EQ(spuntate, 2);
}

// For a refused text, fatto is false and valore is what the field must still read, 0 on a new
// document.
struct CasoDigitato {
  const char* campo;
  const char* testo;
  bool fatto;
  double valore;
};
class Digitato : public StrumentoScheda, public ::testing::WithParamInterface<CasoDigitato> {};
TEST_P(Digitato, UnImportoDigitatoEntraComeLoLeggeUnItaliano) {
  const CasoDigitato& k = GetParam();
  // Both values are replaced in one arg call, so a percent sign inside the first could not be
  // taken for a placeholder of the second.
  const QByteArray json = QStringLiteral(R"({"tipo": "FAT", "azioni": [{"digita": ["%1", "%2"]}]})")
                              .arg(k.campo, k.testo)
                              .toUtf8();
  const UscitaStrumento u = Scheda(json);
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["esiti"].toArray().at(0).toBool(), k.fatto);
  EXPECT_DOUBLE_EQ(u.json["testa"][k.campo].toDouble(), k.valore);
}
// With a comma present the dot groups thousands, so "1.250,00" is 1250; a single dot is the
// decimal point, so "12.5" is 12.5; two dots and no comma are refused. No name generator is given
// because TRASPORTO appears several times, and gtest then numbers the cases.
INSTANTIATE_TEST_SUITE_P(Casi, Digitato,
                         ::testing::Values(CasoDigitato{"TRASPORTO", "1.250,00", true, 1250},
                                           CasoDigitato{"TRASPORTO", "12.5", true, 12.5},
                                           CasoDigitato{"TRASPORTO", "-3,5", true, -3.5},
                                           CasoDigitato{"PERCENTRITENUTA", "20.5", true, 20.5},
                                           CasoDigitato{"TRASPORTO", "1.2.3", false, 0}));

TEST_F(StrumentoScheda, UnDocumentoSalvatoSiApreBloccatoEIlBloccoLoApre) {
  const qint64 id = Salvata();
  ASSERT_GT(id, 0);
  const UscitaStrumento u = Scheda(QStringLiteral(R"({"carica": %1, "utente": "MARIO", "azioni": [
      {"testa": {"NOTE": "prima"}}, {"sblocca": {}}, {"testa": {"NOTE": "dopo"}},
      {"chiudi": {}}, {"annulla": {}}, {"chiudi": {}}]})")
                                       .arg(id)
                                       .toUtf8());
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // In order: the note is refused while the card is locked, unlocking works, the note is accepted,
  // closing is refused because of the unsaved change, cancelling drops it, and closing then
  // succeeds.
  EXPECT_EQ(u.json["esiti"].toArray(), QJsonArray({false, true, true, false, true, true}));
  EXPECT_EQ(u.json["messaggi"].toArray().at(0).toString(),
            "E' necessario salvare/annullare le modifiche al documento.");
  EXPECT_TRUE(Stato(u)["chiusa"].toBool());
  // Closing must also give back the lock taken by sblocca, or the document would stay held.
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI").toInt(), 0);
}

TEST_F(StrumentoScheda, UnDocumentoTenutoDaAltriRestaBloccatoSeSiRispondeNo) {
  const qint64 id = Salvata();
  // The lock belongs to another user, so unlocking has to ask first; answer 101 leaves it in
  // place.
  a.Esegui("insert into DOCAPERTI (CODICE, UTENTE, QUANDO) values (?, 'BIANCHI', "
           "'2026-01-02 10:00:00')",
           {QString::number(id)});
  const UscitaStrumento u = Scheda(
      QStringLiteral(R"({"carica": %1, "risposte": [101], "azioni": [{"sblocca": {}}]})")
          .arg(id)
          .toUtf8());
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_FALSE(u.json["esiti"].toArray().at(0).toBool());
  EXPECT_FALSE(Stato(u)["modificabile"].toBool());
  // Only the start is compared, since the date that follows depends on how it is formatted.
  EXPECT_TRUE(u.json["messaggi"].toArray().at(0).toString().startsWith(
      "Documento bloccato da:\rBIANCHI dal: "));
  // The refusal must not take over or remove the other user's lock.
  EXPECT_EQ(a.Sql("select UTENTE from DOCAPERTI").toString(), "BIANCHI");
}

TEST_F(StrumentoScheda, UnSalvataggioRifiutatoLoDiceENonScrive) {
  const UscitaStrumento u = Scheda(R"({"tipo": "FAT", "azioni": [{"salva": {}}]})");
  // Exit code 0 even though the save failed: the run itself was valid, and the refusal is told by
  // esiti and messaggi.
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json["esiti"].toArray(), QJsonArray({false}));
  EXPECT_EQ(u.json["messaggi"].toArray().at(0).toString(),
            "Nessuna riga di dettaglio presente nel documento.\rImpossibile salvare.");
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
}

TEST_F(StrumentoScheda, AccorpareInTestaFaUnaRigaACorpoERifaITotali) {
  const UscitaStrumento u = Scheda(R"({"tipo": "FAT", "azioni": [
      {"riga": {"DESCRIZIONE": "a", "QTA": 2, "PREZZO": 10, "CODIVAART": "022"}},
      {"riga": {"DESCRIZIONE": "a", "QTA": 3, "PREZZO": 10, "CODIVAART": "022"}},
      {"accorpa": [[0, 1, 0, 0], [0, 1, 0, 0], [0, 0, 0, 0], [0, 1, 0, 0]]}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // The merge is the third action, after the two rows, so its outcome is at index 2.
  EXPECT_EQ(u.json["esiti"].toArray().at(2).toBool(), true);
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 1);
  EXPECT_EQ(righe.at(0)["UM"].toString(), "AC");
  EXPECT_DOUBLE_EQ(righe.at(0)["QTA"].toDouble(), 1);
  // The merged row has quantity 1 and carries the whole value: 2 x 10 plus 3 x 10 makes 50. The
  // descriptions are joined by a carriage return, and numbering starts again from 10.
  EXPECT_DOUBLE_EQ(righe.at(0)["TOTPARZ"].toDouble(), 50);
  EXPECT_EQ(righe.at(0)["DESCRIZIONE"].toString(), "a\ra");
  EXPECT_EQ(righe.at(0)["NRIGA"].toInt(), 10);
  // The head total must be recomputed from the merged row and still come to 50.
  EXPECT_DOUBLE_EQ(u.json["testa"]["TOTIMPONIBILE"].toDouble(), 50);
}

TEST_F(StrumentoScheda, FissaAliquotaSenzaSelezioneCambiaSoloLaRigaCorrente) {
  // Counts the live rates whose code sorts before 010, which is the zero-based position of 010 in
  // a list ordered by code. Working it out keeps the test valid if the set of rates changes. The
  // null test is needed because in SQL a comparison with null is not true, and rows never marked
  // as deleted would be left out.
  const int indice =
      a.Sql("select count(*) from ALIVA where (CANCELLATO is null or CANCELLATO<>'S') and "
            "CODICE<'010'")
          .toInt();
  const UscitaStrumento u = Scheda(QStringLiteral(R"({"tipo": "FAT", "dialoghi": [[1, [%1]]],
      "azioni": [
      {"riga": {"DESCRIZIONE": "a", "QTA": 1, "PREZZO": 10, "CODIVAART": "022"}},
      {"riga": {"DESCRIZIONE": "b", "QTA": 1, "PREZZO": 10, "CODIVAART": "022"}},
      {"comando": 1}, {"comando": 201}, {"comando": 1}]})")
                                       .arg(indice)
                                       .toUtf8());
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // The script holds one dialog answer. The first command 1 uses it; command 201 then selects both
  // rows, and the second command 1 opens its dialog, finds no answer and returns false.
  EXPECT_EQ(u.json["esiti"].toArray(), QJsonArray({true, true, true, true, false}));
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 2);
  // With nothing selected, the rate changed on the current row alone, the one added last; the
  // first keeps 022.
  EXPECT_EQ(righe.at(0)["CODIVAART"].toString(), "022");
  EXPECT_EQ(righe.at(1)["CODIVAART"].toString(), "010");
  const QJsonArray chiesti = u.json["dialoghi"].toArray();
  ASSERT_EQ(chiesti.size(), 2);
  EXPECT_EQ(chiesti.at(0)["capt"].toString(), "Seleziona codice I.V.A.");
  EXPECT_EQ(chiesti.at(0)["tipo"].toInt(), 9);
  EXPECT_EQ(Stato(u)["selezione"].toString(), "NR. RIGHE SELEZIONATE: 2 SU 2");
}

// The popup commands without a Tag: a labour row appended by id, the rows of items without a
// barcode selected, the discount sheet removed from the selected ones, the stock figures read.
TEST_F(StrumentoScheda, IComandiSenzaTagLavoranoSulleRigheComeDalMenu) {
  // Item 5 has a barcode and item 6 has none, so the barcode command must pick just the second
  // row. The two stock figures differ so that a mix-up between the rows would show.
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, "
           "CODICEEAN13, GIAC) values (5, 'TEC', 'STD', 'OP1', 'Operaio', '8001234567890', 7)");
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, GIAC) "
           "values (6, 'F', 'C', 'A6', 'Dado', 3)");
  const UscitaStrumento u = Scheda(R"({"tipo": "FAT", "azioni": [
      {"manodopera": 5}, {"manodopera": 6}, {"manodopera": 404},
      {"segnala_barcode": true}, {"scheda_sconto": 2}, {"recupera_info": true}]})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // The third value is false because item 404 does not exist; no row is added for it, which leaves
  // two.
  EXPECT_EQ(u.json["esiti"].toArray(), QJsonArray({true, true, false, true, true, true}));
  const QJsonArray righe = u.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 2);
  EXPECT_EQ(righe.at(0)["ARTICOLO"].toInt(), 5);
  // Only the row selected for its missing barcode lost its sheet.
  EXPECT_TRUE(righe.at(0)["RIFSCHEDASCONTO"].isNull());
  EXPECT_EQ(righe.at(1)["RIFSCHEDASCONTO"].toString(), "");
  // The stock figures come from the items' GIAC through recupera_info, 7 for the first row and 3
  // for the second.
  EXPECT_DOUBLE_EQ(righe.at(0)["_GIAC"].toDouble(), 7);
  EXPECT_DOUBLE_EQ(righe.at(1)["_GIAC"].toDouble(), 3);
  EXPECT_TRUE(u.json["messaggi"].toArray().contains(
      QJsonValue("Sono state selezionate le righe di articoli con barcode non assegnato.")));
}

TEST_F(StrumentoScheda, UnBollaTrascinataInFatturaSiCollegaAlSalvataggio) {
  // The delivery note is stored first, because the drag passes only its id and the invoice needs a
  // saved origin to read.
  const UscitaStrumento ddt = Scheda(R"({"tipo": "DDT", "azioni": [
      {"riga": {"DESCRIZIONE": "a", "QTA": 2, "PREZZO": 10, "CODIVAART": "022"}},
      {"salva": {}}]})");
  ASSERT_EQ(ddt.codice, 0) << ddt.errori.toStdString();
  const qint64 id = Stato(ddt)["Progressivo"].toInteger();
  ASSERT_GT(id, 0);
  const UscitaStrumento u = Scheda(
      QStringLiteral(R"({"tipo": "FAT", "dialoghi": [[1, [0]]], "azioni": [
      {"trascina": "<DOCUMENTI><RIGHE><RIGA><PROGRESSIVO>%1</PROGRESSIVO></RIGA></RIGHE></DOCUMENTI>"},
      {"trascina_file": "manca.xls"}, {"testa": {"REGPN": "N"}}, {"salva": {}}]})")
          .arg(id)
          .toUtf8());
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  // The missing file fails on its own without stopping the actions after it, and the invoice is
  // still saved.
  EXPECT_EQ(u.json["esiti"].toArray(), QJsonArray({true, false, true, true}));
  EXPECT_EQ(u.json["dialoghi"].toArray().at(0)["capt"].toString(), "Scelta prezzi");
  const qint64 fattura = Stato(u)["Progressivo"].toInteger();
  // The link is written under the origin's id, with the destination as kind, underscore, id and a
  // closing bar.
  EXPECT_EQ(a.Sql("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=?", {id}).toString(),
            "FAT_" + QString::number(fattura) + "|");
  // The imported row is searched for in the whole list, so the check does not rely on its position
  // or on how many rows the import adds.
  bool riga = false;
  for (const QJsonValue& r : u.json["righe"].toArray())
    riga = riga || (r["DESCRIZIONE"].toString() == "a" && r["QTA"].toDouble() == 2);
  EXPECT_TRUE(riga);
}

// The name becomes the gtest case name, so it must be unique and hold only letters, digits or
// underscores. The errore text is a fragment looked for inside the error output.
struct CasoUscita {
  const char* nome;
  const char* json;
  int codice;
  const char* errore;
};
class Uscite : public StrumentoScheda, public ::testing::WithParamInterface<CasoUscita> {};
TEST_P(Uscite, RichiesteSbagliateOAzioniNonCostruite) {
  const UscitaStrumento u = Scheda(GetParam().json);
  EXPECT_EQ(u.codice, GetParam().codice);
  EXPECT_TRUE(u.errori.contains(GetParam().errore)) << u.errori.toStdString();
  // Nothing may be stored, not even in TrascinaSenzaTesto, where a row and a salva come before the
  // malformed action.
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
}
// Code 2 marks a request that cannot be accepted: broken JSON, unknown keys, actions or fields, or
// arguments of the wrong shape. Code 1 marks a well-formed request that fails on the data, here an
// id with no document.
INSTANTIATE_TEST_SUITE_P(
    Casi, Uscite,
    ::testing::Values(
        CasoUscita{"JsonRotto", "{\"tipo\":", 2, "JSON non valido"},
        CasoUscita{"ChiaveSconosciuta", R"({"colore": 1})", 2, "Chiave sconosciuta: colore"},
        CasoUscita{"AzioneSconosciuta", R"({"tipo": "FAT", "azioni": [{"vola": {}}]})", 2,
                   "azione sconosciuta: vola"},
        CasoUscita{"TrascinaSenzaTesto",
                   R"({"tipo": "FAT", "azioni": [{"riga": {"DESCRIZIONE": "a"}}, {"salva": {}},
                      {"trascina": 5}]})",
                   2, "\"trascina\" vuole"},
        CasoUscita{"ComandoSconosciuto", R"({"tipo": "FAT", "azioni": [{"comando": 55}]})", 2,
                   "azione sconosciuta: comando [55]"},
        CasoUscita{"ManodoperaSenzaId", R"({"tipo": "FAT", "azioni": [{"manodopera": "x"}]})",
                   2, "\"manodopera\" vuole"},
        CasoUscita{"SchedaScontoFuoriScelta",
                   R"({"tipo": "FAT", "azioni": [{"scheda_sconto": 3}]})", 2,
                   "\"scheda_sconto\" vuole"},
        CasoUscita{"AccorpaMalFatto", R"({"tipo": "FAT", "azioni": [{"accorpa": [[0, 1]]}]})", 2,
                   "\"accorpa\" vuole"},
        CasoUscita{"CampoSconosciuto", R"({"tipo": "FAT", "azioni": [{"testa": {"XYZ": 1}}]})", 2,
                   "Campo sconosciuto: XYZ"},
        CasoUscita{"DocumentoMancante", R"({"carica": 999})", 1, "Documento 999 non trovato."}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
