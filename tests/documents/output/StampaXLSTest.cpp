// A document written into a customer's form: page blocks by the layout, the rows and the total
// formulas, the form's own formatting kept, the missing keys asked and stored.
#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QHash>
#include <QFile>
#include <QRegularExpression>

#include "documents/output/StampaXLS.h"
#include "platform/Excel.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "tests/documents/SupportoDocumenti.h"
#include "tests/support/XlsxAMano.h"

namespace {

using namespace orv::test;

class ModuloCliente : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, DATAEMISS, RAGSOC1, PIVA1) values "
             "(50, 'OFF', DATE '2024-03-05', 'Verdi Srl', '01234567890')");
    for (int i = 1; i <= 25; ++i)
      a.Esegui("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, DESCRIZIONE, UM, QTA, PREZZO, "
               "SCONTO1) values (?, 50, ?, ?, 'PZ', ?, ?, ?)",
               {i, i * 10, QStringLiteral("Riga %1").arg(i), i == 7 ? 0 : i, i == 7 ? 0 : 2.5,
                i == 1 ? 10 : 0});
    ASSERT_TRUE(a.doc().CaricaDocumento(50));
    modulo = QDir(a.cartella()).filePath("Offerta.xlsx");
    // Styled header and foot cells, a merged title and a note below the block.
    ASSERT_TRUE(scriviXlsx(modulo, {{"Offerta", "<row r=\"1\" ht=\"30\" customHeight=\"1\">"
                                                "<c r=\"B1\" s=\"1\" t=\"s\"><v>0</v></c></row>"
                                                "<row r=\"13\"><c r=\"B13\" s=\"1\" t=\"s\"><v>1</v></c></row>"
                                                "<row r=\"14\"><c r=\"B14\" t=\"s\"><v>2</v></c></row>"}},
                           "<si><t>OFFERTA</t></si><si><t>Totale</t></si><si><t>Note</t></si>", {},
                           "<xf numFmtId=\"0\"/><xf numFmtId=\"0\" fontId=\"0\" applyFont=\"1\"/>"));
    scelta.ScegliLayout = [this] { return modulo; };
    scelta.ScegliDestinazione = [this](const QString& nome) {
      nomeProposto = nome;
      return QDir(a.cartella()).filePath("uscita.xlsx");
    };
    scelta.ChiediIntero = [this](const QString& domanda) {
      domande << domanda;
      return 0;
    };
  }
  void Layout(const QList<std::pair<const char*, int>>& chiavi) {
    orv::IniFile ini(QDir(a.cartella()).filePath("Offerta.INI"));
    for (const auto& [k, v] : chiavi)
      ini.impostaValore("GENERALE", QString::fromLatin1(k), QString::number(v));
    ASSERT_TRUE(ini.salva());
  }
  QString Foglio(const QString& file) {
    QList<orv::VoceZip> voci;
    EXPECT_TRUE(orv::leggiVociZip(file, voci));
    for (const orv::VoceZip& v : voci)
      if (v.nome == "xl/worksheets/sheet1.xml") return QString::fromUtf8(v.dati);
    return {};
  }

  // The sheet's cells by reference: "s=<style>|<inline text or value>|=<formula>".
  QHash<QString, QString> Celle(const QString& file, QHash<int, QString>* altezze = nullptr) {
    QDomDocument d;
    EXPECT_TRUE(d.setContent(Foglio(file)));
    QHash<QString, QString> celle;
    const QDomNodeList righe = d.elementsByTagName("row");
    for (int i = 0; i < righe.count(); ++i) {
      const QDomElement r = righe.at(i).toElement();
      if (altezze) altezze->insert(r.attribute("r").toInt(), r.attribute("ht"));
      for (QDomElement c = r.firstChildElement("c"); !c.isNull(); c = c.nextSiblingElement("c")) {
        const QString f = c.firstChildElement("f").text();
        const QString t = c.attribute("t") == "inlineStr" ? c.firstChildElement("is").text()
                                                          : c.firstChildElement("v").text();
        celle.insert(c.attribute("r"), "s=" + c.attribute("s") + "|" + t + (f.isEmpty() ? "" : "|=" + f));
      }
    }
    return celle;
  }

  QString modulo, nomeProposto;
  QStringList domande;
  orv::SceltaStampaXLS scelta;
};

TEST_F(ModuloCliente, VenticinqueRigheDieciPerPaginaTreBlocchi) {
  Layout({{"NR_RIGHE_TESTATA", 2}, {"NR_RIGHE_DETTAGLIO", 10}, {"NR_RIGHE_PIEDE", 1},
          {"Riga_RAGIONE_SOCIALE", 2}, {"Colonna_RAGIONE_SOCIALE", 3},
          {"TIPO_CODIFICA_ARTICOLO", 3}, {"Colonna_NR_RIGA", 6}, {"Colonna_DESCRIZIONE", 2},
          {"Colonna_QTA", 3}, {"Colonna_PREZZO", 4}, {"Colonna_SCONTO", 7},
          {"Colonna_TOTALE_RIGA", 5}, {"Colonna_TOTALE_DOCUMENTO", 5}});
  const QString uscita = orv::DocumentoToStampaXLS(a.doc(), scelta, a.interazione());
  ASSERT_FALSE(uscita.isEmpty()) << a.interazione().testi().join('\n').toStdString();
  EXPECT_EQ(nomeProposto, "~EXPORTDOCOV");
  EXPECT_EQ(a.interazione().fileMostrati, QStringList{uscita});
  QHash<int, QString> altezze;
  const QHash<QString, QString> c = Celle(uscita, &altezze);
  // Blocks of 13 rows: the header's style and height copied to rows 14 and 27, the foot's to
  // 26 and 39, the note below the block moved after the third one.
  EXPECT_EQ(c.value("B1"), "s=1|0");
  EXPECT_EQ(c.value("B14"), "s=1|0");
  EXPECT_EQ(c.value("B27"), "s=1|0");
  EXPECT_EQ(c.value("B39"), "s=1|1");
  EXPECT_EQ(c.value("B40"), "s=|2");
  EXPECT_EQ(altezze.value(27), "30");
  // The holder in the first block only.
  EXPECT_EQ(c.value("C2"), "s=|Verdi Srl");
  EXPECT_FALSE(c.contains("C15"));
  // The third block's row lines (29 to 38): rows 21 to 25, then five empty lines.
  EXPECT_EQ(c.value("B29"), "s=|Riga 21");
  EXPECT_EQ(c.value("B33"), "s=|Riga 25");
  EXPECT_EQ(c.value("F33"), "s=|25");
  EXPECT_FALSE(c.contains("B34"));
  EXPECT_EQ(c.value("E3"), "s=||=Round(C3*D3*(1-G3),2)");
  EXPECT_EQ(c.value("G3"), "s=|10,00%");
  // A row without quantity and price: number, description and unit only.
  EXPECT_EQ(c.value("B9"), "s=|Riga 7");
  EXPECT_FALSE(c.contains("E9"));
  EXPECT_FALSE(c.contains("C9"));
  // The total in the first foot row of the third block, from every row total.
  const QString totale = c.value("E39");
  EXPECT_TRUE(totale.startsWith("s=||=E3+E4+E5+E6+E7+E8+E10+")) << totale.toStdString();
  EXPECT_TRUE(totale.endsWith("+E32+E33")) << totale.toStdString();
  // Keys the layout lacks were asked once each; the answer 0 leaves them unset.
  EXPECT_TRUE(domande.contains("Impostare Riga_INDIRIZZO"));
  EXPECT_EQ(domande.count("Impostare Colonna_UM"), 1);
}

TEST_F(ModuloCliente, SenzaRigheDiTestataOperazioneAnnullata) {
  EXPECT_TRUE(orv::DocumentoToStampaXLS(a.doc(), scelta, a.interazione()).isEmpty());
  EXPECT_EQ(a.interazione().testi(), QStringList{"Operazione annullata."});
  EXPECT_FALSE(QFile::exists(QDir(a.cartella()).filePath("uscita.xlsx")));
  // The first use made the layout file, asking each key once.
  orv::IniFile ini(QDir(a.cartella()).filePath("Offerta.INI"));
  ASSERT_TRUE(ini.carica());
  EXPECT_EQ(ini.valore("GENERALE", "TIPOCODICE", ""), "-1");
  EXPECT_EQ(domande.count("Impostare NR_RIGHE_TESTATA"), 1);
}

TEST_F(ModuloCliente, UnaRispostaValidaVaNelFileDelLayout) {
  scelta.ChiediIntero = [](const QString& domanda) {
    return domanda == "Impostare NR_RIGHE_TESTATA" ? 3 : 0;
  };
  EXPECT_FALSE(orv::DocumentoToStampaXLS(a.doc(), scelta, a.interazione()).isEmpty());
  orv::IniFile ini(QDir(a.cartella()).filePath("Offerta.INI"));
  ASSERT_TRUE(ini.carica());
  EXPECT_EQ(ini.valore("GENERALE", "NR_RIGHE_TESTATA", ""), "3");
  EXPECT_EQ(ini.valore("GENERALE", "NR_RIGHE_DETTAGLIO", "assente"), "assente");
}

}  // namespace

namespace {

TEST_F(ModuloCliente, UnModuloXlsSiLeggePerValoriESiScriveXlsx) {
  modulo = QDir(a.cartella()).filePath("Offerta.xls");
  ASSERT_TRUE(QFile::copy(QDir::cleanPath(ORV_TEST_DATA "/../../platform/data/listino_biff8.xls"),
                          modulo));
  Layout({{"NR_RIGHE_TESTATA", 1}, {"NR_RIGHE_DETTAGLIO", 30}, {"NR_RIGHE_PIEDE", 1},
          {"Colonna_DESCRIZIONE", 2}});
  const QString uscita = orv::DocumentoToStampaXLS(a.doc(), scelta, a.interazione());
  ASSERT_FALSE(uscita.isEmpty());
  EXPECT_EQ(orv::riconosciFormatoExcelFile(uscita), orv::FormatoExcel::Xlsx);
  orv::CartellaExcel letta;
  ASSERT_TRUE(letta.apri(uscita));
  EXPECT_EQ(letta.foglio(1).cella(2, 2).toString(), "Riga 1");
  EXPECT_EQ(letta.foglio(1).cella(26, 2).toString(), "Riga 25");
}

}  // namespace
