// The FatturaPA writer on stored documents of a real main database: each kind of document gives
// a text the official schema accepts (checked by our validation and by xmllint), the elements
// the rules ask for, and the anomalies and database changes of the edge cases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "documents/datamodule/UDMDocumento_RK.h"
#include "einvoice/SchemaFatturaPA.h"
#include "einvoice/ScritturaFatturaPA.h"
#include "einvoice/ServiziFatturaElettronica.h"
#include "platform/TransazioneFb.h"
#include "platform/IniFile.h"
#include "platform/IstruzioniFb.h"
#include "tests/einvoice/SupportoFatturaPA.h"

namespace orv::test {
namespace {

TEST(ValoreElementoFPA, FiltroDelleLettereEDeiSegni) {
  struct Caso {
    const char* valore;
    // 0 means no limit; otherwise the result is cut to this many characters, as abcdef with 3
    // gives ABC.
    int massimo;
    const char* atteso;
  };
  // The result is in capitals and plain letters: an accented letter becomes the letter and an
  // apostrophe, ç becomes C', and the degree sign an apostrophe. Ø is dropped without closing the
  // gap, which leaves two blanks. The signs < and > become MIN and MAGG in the first row but stay
  // in the second.
  const Caso casi[] = {
      {"Tubo Ø 20 < 30 > 5 & raccordo è", 1000, "TUBO  20 MIN 30 MAGG 5 E RACCORDO E'"},
      {"Rossi <S.r.l.>", 0, "ROSSI <S.R.L.>"},
      {"  città più ç à ò é 10° ", 0, "CITTA' PIU' C' A' O' E' 10'"},
      {"a+b*c#d{e}", 0, "ABCDE"},
      {"", 0, ""},
      {"abcdef", 3, "ABC"},
  };
  for (const Caso& c : casi)
    EXPECT_EQ(ValoreElementoFPA(QString::fromUtf8(c.valore), c.massimo), QString::fromUtf8(c.atteso))
        << c.valore;
}

TEST(ValoreElementoFPA, NumeriNomiECausali) {
  // 2.675 is stored as a double slightly below its written value, so plain rounding would give
  // 2.67; the expected 2.68 is the rounding of the decimal number.
  EXPECT_EQ(NumeroXML(2, 2.675), "2.68");
  // A negative value that rounds to zero must not keep its minus sign.
  EXPECT_EQ(NumeroXML(2, -0.004), "0.00");
  EXPECT_EQ(NumeroXML(5, -12.5), "-12.50000");
  // The number is written in base 36 on five places: 1295 = 35*36 + 35, which is ZZ.
  EXPECT_EQ(NomeFileFatturaPA("01234567890", 1295), "IT01234567890_000ZZ.xml");
  EXPECT_EQ(NomeFileFatturaPA("01234567890", 1), "IT01234567890_00001.xml");
  // The schema allows 200 characters in a Causale, so 450 are cut into 200, 200 and 50.
  const QStringList pezzi = PezziCausale(QString(450, u'a'));
  ASSERT_EQ(pezzi.size(), 3);
  EXPECT_EQ(pezzi[0].size(), 200);
  EXPECT_EQ(pezzi[2].size(), 50);
}

// One kind of document: what is changed on the plain invoice, what the text must hold.
struct Genere {
  const char* nome;
  // Runs on the plain invoice already stored, whose id it receives, and before the text is
  // written.
  std::function<void(Archivio&, qint64 id)> prepara;
  QStringList attesi;
  // Mostly bare element names without brackets, so neither an opening nor a closing tag may
  // appear.
  QStringList assenti;
  // Button codes for the questions asked during writing; empty for the kinds that ask nothing.
  QList<int> risposte = {};
};

// The parameter is an index into TuttiIGeneri, not the kind itself.
class Generi : public ::testing::TestWithParam<int> {};

// The list is a static inside a function, so it is built on first use and is ready when the
// suite's instantiation asks for its size before main starts. A new kind added here is tested
// without touching the range.
const QList<Genere>& TuttiIGeneri() {
  static const QList<Genere> generi = {
      {"privato",
       [](Archivio&, qint64) {},
       {"versione=\"FPR12\"", "<CodiceDestinatario>0000000</CodiceDestinatario>",
        "<PECDestinatario>ROSSI@PEC.IT</PECDestinatario>", "<TipoDocumento>TD01</TipoDocumento>",
        "<CondizioniPagamento>TP02</CondizioniPagamento>", "<ModalitaPagamento>MP05</ModalitaPagamento>",
        "<IBAN>IT60X0542811101000000123456</IBAN>", "<ImportoTotaleDocumento>244.00</ImportoTotaleDocumento>",
        "<CodiceValore>ART.001</CodiceValore>", "<Tipo>SC</Tipo>", "<Percentuale>10.00</Percentuale>"},
       {"SoggettoEmittente", "DatiRitenuta", "DatiBollo"}},
      {"pubblica amministrazione",
       [](Archivio& a, qint64) { a.sql("update SOGGETTI set IPA='UFXYZ1' where PROGRESSIVO=5"); },
       {"versione=\"FPA12\"", "<FormatoTrasmissione>FPA12</FormatoTrasmissione>",
        "<CodiceDestinatario>UFXYZ1</CodiceDestinatario>"},
       {"PECDestinatario"}},
      {"codice 0000000 con PEC",
       [](Archivio& a, qint64) { a.sql("update SOGGETTI set IPA='0000000' where PROGRESSIVO=5"); },
       {"versione=\"FPR12\"", "<CodiceDestinatario>0000000</CodiceDestinatario>",
        "<PECDestinatario>ROSSI@PEC.IT</PECDestinatario>"},
       {}},
      {"nota di credito",
       [](Archivio& a, qint64 id) { a.sql("update DOCT set TIPODOC='NAC' where PROGRESSIVO=?", {id}); },
       {"<TipoDocumento>TD04</TipoDocumento>"},
       {}},
      {"scissione dei pagamenti",
       [](Archivio& a, qint64 id) {
         // The split-payment code goes on the document's VAT slot and on its rows alike, so that
         // both lead to the same summary.
         a.sql("update DOCT set CODIVA1='02S' where PROGRESSIVO=?", {id});
         a.sql("update DOCD set CODIVAART='02S' where RIFTESTA=?", {id});
       },
       {"<EsigibilitaIVA>S</EsigibilitaIVA>"},
       {}},
      {"ritenuta d'acconto",
       [](Archivio& a, qint64 id) {
         // RT01-A carries both the type and the reason: RT01 becomes TipoRitenuta and A becomes
         // CausalePagamento.
         a.sql("update DOCT set RITACC=40, PERCENTRITENUTA=20, DESCRIZIONERITENUTA='RT01-A', "
               "TOTALEALORDORITENUTA=244 where PROGRESSIVO=?",
               {id});
       },
       {"<TipoRitenuta>RT01</TipoRitenuta>", "<ImportoRitenuta>40.00</ImportoRitenuta>",
        "<AliquotaRitenuta>20.00</AliquotaRitenuta>", "<CausalePagamento>A</CausalePagamento>",
        "<Ritenuta>SI</Ritenuta>"},
       {}},
      {"ritenuta chiesta all'utente",
       [](Archivio& a, qint64 id) {
         // Here the description is only the reason, A, without a type, so the type has to come
         // from the user's choice.
         a.sql("update DOCT set RITACC=40, PERCENTRITENUTA=20, DESCRIZIONERITENUTA='A' "
               "where PROGRESSIVO=?",
               {id});
         a.scelte = {1};  // RT02, the legal person's
       },
       {"<TipoRitenuta>RT02</TipoRitenuta>", "<CausalePagamento>A</CausalePagamento>"},
       {},
       {101}},
      {"esente con natura",
       [](Archivio& a, qint64 id) {
         // With the VAT at 0 the stored total must fall too, from 244 to the taxable 200, or the
         // document would contradict itself.
         a.sql("update DOCT set CODIVA1='N15', ALIVA1=0, IVA1=0, TOTALEALORDORITENUTA=200 "
               "where PROGRESSIVO=?",
               {id});
         a.sql("update DOCD set CODIVAART='N15' where RIFTESTA=?", {id});
       },
       {"<AliquotaIVA>0.00</AliquotaIVA>", "<Natura>N3.1</Natura>",
        "<RiferimentoNormativo>ART. 8 DPR 633/72</RiferimentoNormativo>"},
       {}},
      {"bollo virtuale",
       [](Archivio& a, qint64 id) { a.sql("update DOCT set SPESEBOLLI=2 where PROGRESSIVO=?", {id}); },
       {"<BolloVirtuale>SI</BolloVirtuale>", "<ImportoBollo>2.00</ImportoBollo>"},
       {}},
      {"trasporto in uno slot",
       [](Archivio& a, qint64 id) {
         // Carriage has the same code as the goods, so it joins their summary: 200 + 10 = 210
         // taxable, 44 + 2.20 = 46.20 tax. It also becomes a line of its own, number 30.
         a.sql("update DOCT set TRASPORTO=10, CODIVATRASP='022', ALIVATRASP=22, IVATRASP=2.2 "
               "where PROGRESSIVO=?",
               {id});
       },
       {"<Descrizione>SPESE DI TRASPORTO</Descrizione>", "<NumeroLinea>30</NumeroLinea>",
        "<ImponibileImporto>210.00</ImponibileImporto>", "<Imposta>46.20</Imposta>"},
       {}},
      {"trasporto a parte",
       [](Archivio& a, qint64 id) {
         // At 10% the carriage does not match the goods' VAT, so it gets a separate summary of
         // 10.00 and the goods stay at 200.00.
         a.sql("update DOCT set TRASPORTO=10, CODIVATRASP='010', ALIVATRASP=10, IVATRASP=1 "
               "where PROGRESSIVO=?",
               {id});
       },
       {"<ImponibileImporto>200.00</ImponibileImporto>", "<ImponibileImporto>10.00</ImponibileImporto>",
        "<AliquotaIVA>10.00</AliquotaIVA>"},
       {}},
      {"righe di nota",
       [](Archivio& a, qint64 id) {
         a.sql("update DOCT set TRASPORTO=10, CODIVATRASP='022', ALIVATRASP=22, IVATRASP=2.2, "
               "ALLEGATI=? where PROGRESSIVO=?",
               {QStringLiteral("Consegna al piano\r\nRitiro usato[acapo]Grazie"), id});
       },
       {"<NumeroLinea>30</NumeroLinea>", "<NumeroLinea>40</NumeroLinea>",
        "<Descrizione>CONSEGNA AL PIANO</Descrizione>", "<NumeroLinea>60</NumeroLinea>",
        "<Descrizione>GRAZIE</Descrizione>"},
       {}},
      {"dichiarazione di intento",
       [](Archivio& a, qint64 id) {
         // The document holds only the forced VAT code; protocol and dates are on the subject.
         // RiferimentoData is the receipt date, 2024-01-10, not the start of the period.
         a.sql("update DOCT set FORZAIVA='N15' where PROGRESSIVO=?", {id});
         a.sql("update SOGGETTI set IVA='N15', DI_DAL='2024-01-01', DI_AL='2024-12-31', "
               "DI_PROTOCOLLO='24010112345678-000001', DI_DATARIC='2024-01-10' where PROGRESSIVO=5");
       },
       {"<TipoDato>INTENTO</TipoDato>", "<RiferimentoTesto>24010112345678-000001</RiferimentoTesto>",
        "<RiferimentoData>2024-01-10</RiferimentoData>"},
       {},
       {100}},
      {"documenti collegati",
       [](Archivio& a, qint64 id) {
         // SEZIONE decides the block: 2.1.2 gives DatiOrdineAcquisto and 2.1.8 gives DatiDDT,
         // which reads its own columns for number, date and line.
         a.sql("insert into DOCPA (PROGRESSIVO, SEZIONE, RIFTESTA, RIFTOLINEA, IDDOCUMENTO, "
               "DATADOC, CIG) values (1, '2.1.2', ?, 10, 'ORD 15', '2024-02-01', 'Z1234567AB')",
               {id});
         a.sql("insert into DOCPA (PROGRESSIVO, SEZIONE, RIFTESTA, NR_DDT, DATA_DDT, "
               "RIFTOLINEA_DDT) values (2, '2.1.8', ?, '77', '2024-02-20', 20)",
               {id});
       },
       {"<DatiOrdineAcquisto>", "<IdDocumento>ORD 15</IdDocumento>", "<CodiceCIG>Z1234567AB</CodiceCIG>",
        "<DatiDDT>", "<NumeroDDT>77</NumeroDDT>", "<DataDDT>2024-02-20</DataDDT>"},
       {}},
      {"autofattura",
       [](Archivio& a, qint64 id) {
         // Type AUF becomes TD17, issued by the customer (CC), and must carry neither payment data
         // nor the transmitter's contacts.
         a.sql("update DOCT set TIPODOC='AUF' where PROGRESSIVO=?", {id});
         a.sql("update SOGGETTI set REGFISC='RF01' where PROGRESSIVO=5");
       },
       {"<TipoDocumento>TD17</TipoDocumento>", "<SoggettoEmittente>CC</SoggettoEmittente>",
        "<Denominazione>IDRAULICA ROSSI SRL</Denominazione>"},
       {"DatiPagamento", "ContattiTrasmittente"}},
  };
  return generi;
}

// Each kind has its own database, so the first number handed out is 8 for all of them. The invoice
// is stored first because prepara changes it by id, and the answers are set before Scrivi because
// the questions come while it writes.
TEST_P(Generi, TestoValidoConGliElementiDelGenere) {
  const Genere& g = TuttiIGeneri().at(GetParam());
  SCOPED_TRACE(g.nome);
  Archivio a;
  const qint64 id = a.Fattura();
  g.prepara(a, id);
  a.p.interazione.risposte = g.risposte;
  const Scritta s = a.Scrivi(id);
  // The anomalies are joined into one string so that a failure prints them, together with the
  // text.
  EXPECT_EQ(s.anomalie.join("\n").toStdString(), "") << s.xml.toStdString();
  EXPECT_EQ(s.nome, "IT01234567890_00008.xml");
  EXPECT_EQ(s.progressivo, 8);
  for (const QString& atteso : g.attesi) EXPECT_TRUE(s.xml.contains(atteso)) << atteso.toStdString();
  for (const QString& assente : g.assenti)
    EXPECT_FALSE(s.xml.contains(assente)) << assente.toStdString();
  EXPECT_TRUE(s.xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  // A check by an outside program, independent of our own validation; an empty answer means valid.
  EXPECT_EQ(XmlLint(s.xml.toUtf8()), QString()) << s.xml.toStdString();
}

INSTANTIATE_TEST_SUITE_P(FatturaPA, Generi, ::testing::Range(0, int(TuttiIGeneri().size())));

TEST(FatturaPA, OgniChiamataConsumaUnProgressivoAncheConAnomalie) {
  Archivio a;
  const qint64 id = a.Fattura();
  // Without the tax regime the text has an anomaly, which must not give the number back.
  a.sql("update PARAMETRI set ALBO_REGFISC=null");
  const Scritta prima = a.Scrivi(id);
  EXPECT_TRUE(prima.anomalie.contains(
      "CedentePrestatore-->Regime fiscale  ASSENTE (inserire sigla in parametri)  "));
  const Scritta seconda = a.Scrivi(id);
  EXPECT_EQ(seconda.progressivo, prima.progressivo + 1);
  // The parameter keeps the last number used: 8 for the first call, 9 for the second.
  EXPECT_EQ(a.p.valore("select FPA_PROGR from PARAMETRI").toInt(), 9);
}

TEST(FatturaPA, SenzaProgressivoNessunTestoENessunNome) {
  Archivio a;
  const qint64 id = a.Fattura();
  // Without the parameters row there is no number to take, so the writing ends with this single
  // anomaly and no text, rather than a file without a valid name.
  a.sql("delete from PARAMETRI");
  const Scritta s = a.Scrivi(id);
  EXPECT_EQ(s.anomalie, QStringList{"Impossibile ottenere il progressivo di invio"});
  EXPECT_TRUE(s.xml.isEmpty());
  EXPECT_TRUE(s.nome.isEmpty());
}

TEST(FatturaPA, ErroriDelloSchemaSonoAnomalieConLaRiga) {
  Archivio a;
  const qint64 id = a.Fattura();
  // The writer lets the postal code through and only the schema, which wants five digits, refuses
  // it. The schema's errors therefore have to reach the same list of anomalies.
  a.sql("update DOCT set CAP1='ABC' where PROGRESSIVO=?", {id});
  const Scritta s = a.Scrivi(id);
  ASSERT_EQ(s.anomalie.size(), 1) << s.anomalie.join("\n").toStdString();
  EXPECT_TRUE(s.anomalie[0].startsWith("Schema FatturaPA: Element 'CAP': "));
  EXPECT_TRUE(s.anomalie[0].contains(QRegularExpression("\\(riga \\d+\\)$"))) << s.anomalie[0].toStdString();
}

TEST(FatturaPA, CausaleLungaInPiuElementiENomiConSegniEscapati) {
  Archivio a;
  const qint64 id = a.Fattura();
  // The setting is read from the file, so it must be saved before Scrivi. It sends rows that begin
  // with "Causale:" to the Causale elements.
  IniFile cfg(a.p.dm().FILE_CONFIGURAZIONE);
  cfg.carica();
  cfg.impostaValore("Generale", "RIGA_SU_CAUSALE", "Causale:");
  ASSERT_TRUE(cfg.salva());
  // 250 characters go over the limit of 200 for one element, so two are expected.
  a.sql("update DOCD set DESCRIZIONE=? where PROGRESSIVO=1002",
        {QStringLiteral("Causale: ") + QString(250, u'x')});
  // The & is turned into E by the letter filter, while < and > stay and are escaped as entities
  // when the XML is written.
  a.sql("update PARAMETRI set RAGSOC='ALFA <&> BETA'");
  const Scritta s = a.Scrivi(id);
  EXPECT_EQ(s.anomalie.join("\n").toStdString(), "");
  EXPECT_EQ(s.xml.count("<Causale>"), 2);
  EXPECT_TRUE(s.xml.contains("<Denominazione>ALFA &lt;E&gt; BETA</Denominazione>"));
}

TEST(FatturaPA, BolloAppostoSuRispostaUno) {
  Archivio a;
  const qint64 id = a.Fattura();
  // The VAT code now expects a stamp of 2 while the document has none: this mismatch raises the
  // question.
  a.sql("update ALIVA set BOLLOVIRTUALE=2 where CODICE='022'");
  // 100 is the first button, "1", which applies the stamp.
  a.p.interazione.risposte = {100};
  const Scritta s = a.Scrivi(id);
  ASSERT_FALSE(a.p.interazione.messaggi.isEmpty());
  EXPECT_TRUE(a.p.interazione.messaggi[0].testo.startsWith(
      "Attenzione! Possibile importo BOLLO VIRTUALE non coerente."));
  EXPECT_EQ(a.p.interazione.messaggi[0].pulsanti, QStringList({"1", "2"}));
  // The stamp is stored in the document as well as written in the text, so the two agree.
  EXPECT_EQ(a.p.valore("select SPESEBOLLI from DOCT where PROGRESSIVO=?", {id}).toDouble(), 2.0);
  EXPECT_TRUE(s.xml.contains("<ImportoBollo>2.00</ImportoBollo>"));
  EXPECT_EQ(s.anomalie.join("\n").toStdString(), "");
}

TEST(FatturaPA, CampioniUfficialiEFileRotti) {
  const QDir cartella(QStringLiteral(ORV_REFDATA "/fatturapa/samples/official"));
  for (const QString& nome : cartella.entryList({"*.xml"})) {
    QFile f(cartella.filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray testo = f.readAll();
    const QList<ErroreXML> errori = ValidaFatturaPA(testo);
    // The samples with FPR02 in their name are expected to fail, on ContattiTrasmittente; the
    // others must pass without errors.
    if (nome.contains("FPR02")) {
      ASSERT_FALSE(errori.isEmpty());
      EXPECT_TRUE(errori[0].messaggio.contains("ContattiTrasmittente")) << errori[0].messaggio.toStdString();
      EXPECT_GT(errori[0].riga, 0);
    } else {
      EXPECT_TRUE(errori.isEmpty()) << nome.toStdString() << ": "
                                    << (errori.isEmpty() ? "" : TestoErroreXML(errori[0]).toStdString());
    }
    // Half of the file is no longer well-formed XML: exactly one error with its line, not a list
    // of schema errors following from the cut.
    const QList<ErroreXML> troncato = ValidaFatturaPA(testo.left(testo.size() / 2));
    ASSERT_EQ(troncato.size(), 1);
    EXPECT_GT(troncato[0].riga, 0);
  }
  // Well-formed XML with a foreign root: the one error names the root that was expected.
  const QList<ErroreXML> altro = ValidaFatturaPA("<?xml version=\"1.0\"?><Ordine/>");
  ASSERT_EQ(altro.size(), 1);
  EXPECT_TRUE(altro[0].messaggio.contains("FatturaElettronica"));
}

}  // namespace
}  // namespace orv::test
