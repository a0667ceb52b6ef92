/*
 * Checks the functions that pull values out of XML text: lists of one field, single values,
 * invoice heads and lines, service replies, and the loading of a file into a dataset. Paths are
 * written with a bar between element names. Many of the cases concern absent elements, wrong roots
 * and unreadable input, where the result must be an empty value, an untouched one or a false
 * return, depending on the function. The last test goes the other way and copies two dataset
 * columns into lists.
 */
#include "core/bindings/LetturaXML.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/dataset/MemTable.h"

namespace orv::test {
namespace {

// The second row has no EMAIL on purpose, and CITTA sits one level down inside SEDE, so that gaps
// and paths can both be tested.
const QString kSoggetti = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOGGETTI><RIGHE>"
    "<RIGA><PROGRESSIVO>7</PROGRESSIVO><RAGSOC>Rossi</RAGSOC><EMAIL>a@b.it</EMAIL>"
    "<SEDE><CITTA>Treviso</CITTA></SEDE></RIGA>"
    "<RIGA><PROGRESSIVO>8</PROGRESSIVO><RAGSOC>Bianchi</RAGSOC>"
    "<SEDE><CITTA>Padova</CITTA></SEDE></RIGA>"
    "<RIGA><PROGRESSIVO>9</PROGRESSIVO><RAGSOC>Verdi</RAGSOC><EMAIL>c@d.it</EMAIL>"
    "<SEDE><CITTA>Vicenza</CITTA></SEDE></RIGA>"
    "</RIGHE></SOGGETTI>");

struct CasoCampi {
  const char* nome;
  const char* tabella;
  const char* campo;
  QVariant xml;
  QStringList attesi;
};

class CampiXML : public ::testing::TestWithParam<CasoCampi> {};

TEST_P(CampiXML, GetValoreCampiFromXML) {
  const CasoCampi& c = GetParam();
  // Starts with an old entry, so the cases that expect an empty list also prove that the list is
  // cleared.
  QStringList risultati{"vecchio"};
  GetValoreCampiFromXML(QString::fromLatin1(c.tabella), QString::fromLatin1(c.campo), risultati,
                        c.xml);
  EXPECT_EQ(risultati, c.attesi);
}

// One row without the field empties the whole result: rows 1 and 3 have an EMAIL, yet the expected
// list is empty because row 2 has none. Field paths ignore case, as sede|citta shows, while the
// root name does not: soggetti finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Casi, CampiXML,
    ::testing::Values(
        CasoCampi{"UnValorePerRiga", "SOGGETTI", "RAGSOC", kSoggetti, {"Rossi", "Bianchi", "Verdi"}},
        CasoCampi{"SecondoSenzaEmail", "SOGGETTI", "EMAIL", kSoggetti, {}},
        CasoCampi{"Percorso", "SOGGETTI", "SEDE|CITTA", kSoggetti, {"Treviso", "Padova", "Vicenza"}},
        CasoCampi{"PercorsoSenzaMaiuscole", "SOGGETTI", "sede|citta", kSoggetti,
                  {"Treviso", "Padova", "Vicenza"}},
        CasoCampi{"PezzoMancante", "SOGGETTI", "SEDE|CAP", kSoggetti, {}},
        CasoCampi{"RadiceDiversa", "SOGGETTI", "RAGSOC",
                  QStringLiteral("<ARTICOLI_OV><RIGHE><RIGA><RAGSOC>x</RAGSOC></RIGA></RIGHE>"
                                 "</ARTICOLI_OV>"),
                  {}},
        CasoCampi{"RadiceSenzaMaiuscole", "soggetti", "RAGSOC", kSoggetti, {}},
        CasoCampi{"NonXml", "SOGGETTI", "RAGSOC", QStringLiteral("<SOGGETTI><RIGHE>"), {}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(LetturaXML, ConteggiRadiceEValoriSingoli) {
  EXPECT_EQ(GetProvenienzaFromXML(kSoggetti), "SOGGETTI");
  EXPECT_EQ(GetProvenienzaFromXML(QStringLiteral("non xml")), "");
  EXPECT_EQ(ContaQuantiInXML("SOGGETTI", kSoggetti), 3);
  // A document without rows, or even without RIGHE, counts as zero.
  EXPECT_EQ(ContaQuantiInXML("SOGGETTI", QStringLiteral("<SOGGETTI><RIGHE/></SOGGETTI>")), 0);
  EXPECT_EQ(ContaQuantiInXML("SOGGETTI", QStringLiteral("<SOGGETTI/>")), 0);
  // The row index starts at 0, so 1 is the Padova row; 3 is already past the end of the three rows
  // and gives an empty string, as does -1.
  EXPECT_EQ(GetValoreCampoSingoloFromXML("SOGGETTI", "SEDE|CITTA", 1, kSoggetti), "Padova");
  EXPECT_EQ(GetValoreCampoSingoloFromXML("SOGGETTI", "RAGSOC", 3, kSoggetti), "");
  EXPECT_EQ(GetValoreCampoSingoloFromXML("SOGGETTI", "RAGSOC", -1, kSoggetti), "");
  EXPECT_EQ(GetValoreCampoSingoloFromXML("SOGGETTI", "EMAIL", 1, kSoggetti), "");
  // The identifier is the PROGRESSIVO of the first row, 7. A variant that holds a plain number
  // instead of XML gives 0.
  EXPECT_EQ(FromXMLSoggettiToID(kSoggetti), 7);
  EXPECT_EQ(FromXMLSoggettiToID(QVariant(-1000)), 0);
}

TEST(LetturaXML, IlSoggettoRiempieSoloICampiPresenti) {
  QVariantList campi{"x", "x", "x"};
  GetSoggettoFromXMLSoggetti(campi, {"RAGSOC", "TELEF", "PROGRESSIVO"}, kSoggetti);
  // TELEF is not in the XML, so its old x is overwritten with an empty string. Values come back as
  // text, hence "7" and not a number.
  EXPECT_EQ(campi, (QVariantList{"Rossi", "", "7"}));
  GetSoggettoFromXMLSoggetti(campi, {"RAGSOC", "TELEF", "PROGRESSIVO"}, QStringLiteral("<A/>"));
  // With a foreign root the values of the previous call do not survive: all three are blanked.
  EXPECT_EQ(campi, (QVariantList{"", "", ""}));
}

// The root carries a namespace prefix, and IdCodice lies inside IdFiscaleIVA, a level that the
// path used below leaves out.
const QString kFattura = QStringLiteral(
    "<p:FatturaElettronica xmlns:p=\"x\"><FatturaElettronicaHeader><CedentePrestatore>"
    "<DatiAnagrafici><IdFiscaleIVA><IdCodice>0123</IdCodice></IdFiscaleIVA></DatiAnagrafici>"
    "</CedentePrestatore></FatturaElettronicaHeader><FatturaElettronicaBody><DatiBeniServizi>"
    "<DettaglioLinee><NumeroLinea>1</NumeroLinea><CodiceArticolo><CodiceValore>A1</CodiceValore>"
    "</CodiceArticolo><PrezzoUnitario>2.50</PrezzoUnitario></DettaglioLinee>"
    "<DettaglioLinee><NumeroLinea>2</NumeroLinea><CodiceArticolo><CodiceValore>B2</CodiceValore>"
    "</CodiceArticolo><PrezzoUnitario>3.00</PrezzoUnitario>"
    "</DettaglioLinee></DatiBeniServizi></FatturaElettronicaBody></p:FatturaElettronica>");

TEST(LetturaXML, FatturaTestaERighe) {
  QStringList testa;
  QVariant righe;
  // With true the call fills the head list, one entry per path, and keeps an empty string for a
  // path that is not found so that positions still match. IdCodice is found although the path
  // skips IdFiscaleIVA.
  GetCampiFromFatturaXML(true,
                         {"FatturaElettronicaHeader|CedentePrestatore|DatiAnagrafici|IdCodice",
                          "FatturaElettronicaHeader|Manca"},
                         testa, righe, kFattura);
  EXPECT_EQ(testa, (QStringList{"0123", ""}));
  // With false the call fills righe instead: one inner list per DettaglioLinee, with the values in
  // the order of the requested fields.
  GetCampiFromFatturaXML(false, {"NumeroLinea", "CodiceArticolo|CodiceValore", "PrezzoUnitario"},
                         testa, righe, kFattura);
  EXPECT_EQ(righe.toList(), (QVariantList{QVariantList{"1", "A1", "2.50"},
                                          QVariantList{"2", "B2", "3.00"}}));
  // Without invoice lines the variant keeps what it held, unlike the lists above, which are
  // cleared.
  QVariant intatto("prima");
  GetCampiFromFatturaXML(false, {"NumeroLinea"}, testa, intatto, QStringLiteral("<a/>"));
  EXPECT_EQ(intatto, QVariant("prima"));
}

TEST(LetturaXML, ListeDelServizio) {
  const QString risposta = QStringLiteral(
      "<risposta><array_lista><lista><nome_file>a.xml</nome_file></lista>"
      "<lista><altro/></lista></array_lista></risposta>");
  QStringList l;
  XMLCampoToStringList(risposta, "risposta|array_lista|lista", "nome_file", l);
  // The second lista has no nome_file and yields an empty string, so entries keep the position of
  // their elements.
  EXPECT_EQ(l, (QStringList{"a.xml", ""}));
  // Skipping array_lista in the path finds nothing here, and the two entries from the previous
  // call are removed.
  XMLCampoToStringList(risposta, "risposta|lista", "nome_file", l);
  EXPECT_TRUE(l.isEmpty());
  // With an empty field name the result is markup rather than text: one entry per p, the first
  // with its c elements and the x between them, the second empty because it holds no c.
  XMLCampoToStringList(
      QStringLiteral("<risposta><p><c>1</c><x/><c>2</c></p><p>niente</p></risposta>"),
      "risposta|p|c", "", l);
  EXPECT_EQ(l, (QStringList{"<c>1</c><x/><c>2</c>", ""}));
  XMLCampoToStringList(risposta, "altra", "nome_file", l);
  EXPECT_TRUE(l.isEmpty());
}

TEST(LetturaXML, XMLToDatasetLasciaVuotaUnaDataIlleggibile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("dati.xml");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<DATI><ELENCO><RIGA><COD>1</COD><NOME>uno</NOME><DATA>05/03/2024</DATA>"
          "<IMP>1.234,50</IMP></RIGA><RIGA><COD>x</COD><NOME>due</NOME><DATA>32/13/2024</DATA>"
          "</RIGA></ELENCO></DATI>");
  // Closes the file so that its content is written out before XMLToDataset opens it by name.
  f.close();
  MemTable t;
  t.AggiungiCampo("COD", TipoDato::Intero);
  t.AggiungiCampo("NOME", TipoDato::Testo, 20);
  t.AggiungiCampo("DATA", TipoDato::Data);
  t.AggiungiCampo("IMP", TipoDato::Reale);
  ASSERT_TRUE(t.Open());
  QString errore;
  // An unreadable date makes the call return false and name the field, but both rows are loaded
  // all the same.
  EXPECT_FALSE(XMLToDataset(file, "DATI|ELENCO", t, true, &errore));
  EXPECT_TRUE(errore.contains("DATA")) << errore.toStdString();
  ASSERT_EQ(t.RecordCount(), 2);
  t.First();
  EXPECT_EQ(t.Value("DATA").toDate(), QDate(2024, 3, 5));
  // The amount is in Italian notation, dot for thousands and comma for decimals: 1.234,50 is
  // 1234.5.
  EXPECT_DOUBLE_EQ(t.Value("IMP").toDouble(), 1234.5);
  t.Next();
  EXPECT_EQ(t.Value("NOME").toString(), "due");
  // Text in an integer field becomes 0, while the date 32/13/2024 becomes null.
  EXPECT_EQ(t.Value("COD").toInt(), 0);
  EXPECT_TRUE(t.Value("DATA").isNull());
  // A missing file fails before the dataset is touched, so the two rows of the first load are
  // still there.
  EXPECT_FALSE(XMLToDataset(dir.filePath("manca.xml"), "DATI", t, true));
  EXPECT_EQ(t.RecordCount(), 2);
}

TEST(LetturaXML, DataSetToVariant) {
  MemTable t;
  t.AggiungiCampo("COD", TipoDato::Intero);
  t.AggiungiCampo("DESCR", TipoDato::Testo, 20);
  ASSERT_TRUE(t.Open());
  QVariantList a, b;
  // -1 means that there is nothing to search: the dataset is empty here, and at the end a field is
  // missing.
  EXPECT_EQ(DataSetToVariant(t, "COD", "DESCR", a, b, "x"), -1);
  for (int i = 0; i < 120; ++i) {
    t.Append();
    t.SetValue("COD", i);
    // Row 5 gets no DESCR, so that a null can be followed into the list, where it must be an empty
    // string.
    if (i != 5) t.SetValue("DESCR", QString::number(i % 3));
    t.Post();
  }
  // A value that is not found gives 0, the same number as a match on the first row.
  EXPECT_EQ(DataSetToVariant(t, "COD", "DESCR", a, b, "niente"), 0);
  EXPECT_EQ(a.size(), 120);
  EXPECT_EQ(b.at(5), QVariant(QString()));
  // DESCR is i % 3, so 2 occurs from row 2 onwards; the result is the last match, 119, since 119 =
  // 39 * 3 + 2.
  EXPECT_EQ(DataSetToVariant(t, "COD", "DESCR", a, b, "2"), 119);
  EXPECT_EQ(DataSetToVariant(t, "COD", "MANCA", a, b, "2"), -1);
}

}  // namespace
}  // namespace orv::test
