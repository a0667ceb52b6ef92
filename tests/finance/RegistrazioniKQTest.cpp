// The postings to the accounting program from first-note rows, through the real bridge into a
// real accounting database: the posting text, the registration stored, the refusals.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QRegularExpression>

#include "finance/contabilita/RegistrazioniKQ.h"
#include "finance/contabilita/XMLRegistrazione.h"
#include "platform/dataset/DataSet.h"
#include "tests/finance/SupportoContabilizza.h"

namespace orv::test {
namespace {

// ---- The posting text --------------------------------------------------------------------------

TEST(XMLRegistrazione, FigliTrovatiPerNomeEValoriNellaLoroForma) {
  // Each setter takes a path below the root, makes the levels that are missing and reuses those
  // already there, so a second write to the same path replaces the value.
  XMLRegistrazione x;
  x.Importo("Registrazione/Riga1/Dare", 12);
  x.Importo("Registrazione/Riga1/Dare", 1234.5);  // found, not made twice
  // Rounds to zero at two decimals and must come out as "0.00", without the minus sign.
  x.Importo("Registrazione/Riga2/Avere", -0.004);
  x.Data("Global/Data", QDate(2024, 3, 5));
  // The 20 milliseconds must be padded to three digits (".020"), and the UTC time closes with "Z".
  x.DataOra("Global/Altro", QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 20), Qt::UTC));
  x.Intero("Global/LibroIva", -3);
  x.Booleano("Registrazione/Riga1/Fattura", true);
  x.Testo("Registrazione/Riga1/Descrizione", QStringLiteral("Caffè & <tè>"));
  // Only the lines under Registrazione count, here Riga1 and Riga2; the fields under Global do
  // not.
  EXPECT_EQ(x.RigheRegistrazione(), 2);
  QDomDocument d;
  // The text is parsed back instead of compared as a string, so the ampersand and angle brackets
  // prove to be escaped on writing and whole again on reading.
  ASSERT_TRUE(d.setContent(x.Testo()));
  EXPECT_TRUE(x.Testo().startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
  const QDomElement r1 = d.documentElement().firstChildElement("Registrazione").firstChildElement("Riga1");
  EXPECT_EQ(r1.elementsByTagName("Dare").count(), 1);
  EXPECT_EQ(r1.firstChildElement("Dare").text(), "1234.50");
  EXPECT_EQ(r1.firstChildElement("Descrizione").text(), QStringLiteral("Caffè & <tè>"));
  EXPECT_EQ(r1.firstChildElement("Fattura").text(), "true");
  const QDomElement g = d.documentElement().firstChildElement("Global");
  EXPECT_EQ(g.firstChildElement("Data").text(), "2024-03-05");
  EXPECT_EQ(g.firstChildElement("Altro").text(), "2024-03-05T09:07:03.020Z");
  EXPECT_EQ(g.firstChildElement("LibroIva").text(), "-3");
  EXPECT_EQ(d.documentElement().firstChildElement("Registrazione").firstChildElement("Riga2")
                .firstChildElement("Avere").text(),
            "0.00");
}

struct CasoPareggio {
  const char* righe;
  const char* motivo;  // a part of the reason; empty: it may go
};
class Pareggio : public ::testing::TestWithParam<CasoPareggio> {};
TEST_P(Pareggio, SoloUnTestoAPareggioPuoPartire) {
  // The smallest text the check can read: only the lines differ from case to case.
  const QString xml = QStringLiteral("<root><Registrazione>%1</Registrazione></root>").arg(GetParam().righe);
  const QString motivo = ControllaPareggio(xml);
  // The empty reason needs its own branch, because contains() with an empty string is true for
  // whatever text it is asked about.
  if (*GetParam().motivo == 0)
    EXPECT_TRUE(motivo.isEmpty()) << motivo.toStdString();
  else
    EXPECT_TRUE(motivo.contains(QString::fromUtf8(GetParam().motivo))) << motivo.toStdString();
}
// The checks on single lines come before the sum: the line without an account is reported as such,
// though 1.00 against nothing is also out of balance. A line must have exactly one side: 1.00 in
// both Dare and Avere would balance, and is still refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, Pareggio,
    ::testing::Values(
        CasoPareggio{"<Riga1><ContoSottoconto>A</ContoSottoconto><Dare>10.10</Dare></Riga1>"
                     "<Riga2><ContoSottoconto>B</ContoSottoconto><Avere>10.10</Avere></Riga2>",
                     ""},
        CasoPareggio{"<Riga1><ContoSottoconto>A</ContoSottoconto><Dare>10.10</Dare></Riga1>"
                     "<Riga2><ContoSottoconto>B</ContoSottoconto><Avere>10.00</Avere></Riga2>",
                     "non a pareggio: dare 10.10, avere 10.00"},
        CasoPareggio{"<Riga1><ContoSottoconto></ContoSottoconto><Dare>1.00</Dare></Riga1>",
                     "riga 1 della registrazione non ha un conto"},
        CasoPareggio{"<Riga1><ContoSottoconto>A</ContoSottoconto></Riga1>",
                     "non ha un importo"},
        CasoPareggio{"<Riga1><ContoSottoconto>A</ContoSottoconto><Dare>1.00</Dare><Avere>1.00</Avere></Riga1>",
                     "non ha un importo"},
        CasoPareggio{"", "non ha righe"}));

// ---- Postings through the bridge -------------------------------------------------------------

class Contabilizza : public ::testing::Test, public BaseContabilizza {
 protected:
  // The VEN invoice of the cases: taxable 1000.00, VAT 220.00, withholding 200.00.
  Documento fattura() {
    // The two revenue lines, 600 + 400, make up the taxable amount. The total is 1000 + 220 =
    // 1220, of which the customer pays 1220 - 200 = 1020.
    Documento d;
    d.codiva = {"22"};
    d.imponibile = {1000};
    d.iva = {220};
    d.ritacc = 200;
    d.righe = {{"4001-0001-0001", "22", 600}, {"4001-0002-0001", "22", 400}};
    return d;
  }
  // Reads one line of the last text sent. The name hides the base's riga(), which loads a
  // first-note row, so the tests have to write BaseContabilizza::riga() for that one.
  QDomElement riga(const QString& lista, int n) {
    QDomDocument d;
    d.setContent(kq().UltimoXML());
    // The copy is detached from the local document, which ends with this call. A list or line that
    // is missing gives a null element, and the loops over the lines stop on it.
    return d.documentElement().firstChildElement(lista).firstChildElement(XMLRegistrazione::Riga(n)).cloneNode().toElement();
  }
  // Side and amount of a line of the last text: "D 1020.00".
  QString importo(int n) {
    const QDomElement r = riga("Registrazione", n);
    // The presence of the element decides the side, not its value, so a line written with a zero
    // amount still shows its side.
    if (!r.firstChildElement("Dare").isNull()) return "D " + r.firstChildElement("Dare").text();
    if (!r.firstChildElement("Avere").isNull()) return "A " + r.firstChildElement("Avere").text();
    return "-";
  }
  QStringList importi() {
    QStringList l;
    // Relies on the lines being numbered from 1 without gaps: the first missing number ends the
    // list.
    for (int n = 1; !riga("Registrazione", n).isNull(); ++n)
      l << riga("Registrazione", n).firstChildElement("ContoSottoconto").text() + " " + importo(n);
    return l;
  }
  // Gives the journal's lines in the same form as importi(), so that the text sent and the rows
  // stored compare directly. A line with no debit is shown as a credit, even at 0.00.
  QStringList stored(qint64 nreg) {
    QStringList l;
    for (const RigaContabile& r : righe(nreg))
      l << r.conto + (r.dare != 0 ? QString(" D %1").arg(r.dare, 0, 'f', 2) : QString(" A %1").arg(r.avere, 0, 'f', 2));
    return l;
  }
};

TEST_F(Contabilizza, FatturaDiVenditaConRitenuta) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  documento(fattura());
  const qint64 pn = primaNota("DE", 500);
  // The row is loaded from PN by the number primaNota() returned; its document number, 500, leads
  // the posting to the invoice.
  const int nreg = kq().RegistraDocumento_KQ(*BaseContabilizza::riga(pn));
  ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
  // Debit 1020.00 + 200.00 and credit 220.00 + 600.00 + 400.00 both make 1220.00. The customer
  // owes only the net amount, while the part withheld goes to an account of its own.
  EXPECT_EQ(importi(), (QStringList{"1001-0001-0001 D 1020.00", "2002-0001-0001 D 200.00",
                                    "2001-0001-0001 A 220.00", "4001-0001-0001 A 600.00",
                                    "4001-0002-0001 A 400.00"}));
  // The document total stays gross at 1220.00, although the same line debits the customer 1020.00.
  // The withholding line has no total of its own and carries the fixed text "0.0".
  EXPECT_EQ(riga("Registrazione", 1).firstChildElement("TotaleFattura").text(), "1220.00");
  EXPECT_EQ(riga("Registrazione", 1).firstChildElement("CodiceInterno").text(), "2024FAT1");
  EXPECT_EQ(riga("Registrazione", 2).firstChildElement("TotaleFattura").text(), "0.0");
  EXPECT_TRUE(riga("Registrazione", 4).firstChildElement("Fattura").isNull());
  EXPECT_EQ(riga("RigheFattura", 1).firstChildElement("NonDec_Perc").text(), "0.00");
  // The same lines stored as one registration of the accounting journal.
  EXPECT_EQ(stored(nreg), importi());
  EXPECT_EQ(valoreContabile("SELECT CAUSALE FROM REGISTRAZIONI WHERE NREG=? AND NRIGA=1", {nreg}).toInt(), 1);
  EXPECT_EQ(valoreContabile("SELECT CAST(TFATT AS DOUBLE PRECISION) FROM REGISTRAZIONI WHERE NREG=? AND NRIGA=1", {nreg}).toDouble(), 1220.0);
  EXPECT_EQ(valoreContabile("SELECT COUNT(*) FROM FATT WHERE NREG=?", {nreg}).toInt(), 1);
  // Nothing was asked; the main database is untouched by the posting.
  EXPECT_TRUE(io().testi().isEmpty()) << io().testi().join(" | ").toStdString();
  // Posting only returns the registration number. Marking the first-note row as transferred is
  // left to the caller, as TrasferimentoAutomatico() does.
  EXPECT_EQ(p->valore("select trim(VALIDATO) from PN where PROGRESSIVO=?", {pn}).toString(), "N");
}

// The customer's line carries its ledger account's own fields, read from the chart: the VAT
// register names the customer from them.
TEST_F(Contabilizza, LaRigaDelClienteConIDatiDelSuoConto) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  documento(fattura());
  const int nreg = kq().RegistraDocumento_KQ(*BaseContabilizza::riga(primaNota("DE", 500)));
  ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
  const QDomElement cliente = riga("Registrazione", 1);
  QStringList campi;
  // The account is sent both whole and split into its three parts. The order of this list is the
  // order of the joined text expected below.
  for (const char* c : {"ContoSottoconto", "Conto", "Sottoconto", "Partitario", "RagioneSociale", "PartitaIva"})
    campi << cliente.firstChildElement(c).text();
  EXPECT_EQ(campi.join('|').toStdString(), "1001-0001-0001|1001|0001|0001|ROSSI SRL|01234567890");
  EXPECT_EQ(valoreContabile("SELECT RAGSOC FROM REGISTRAZIONI WHERE NREG=? AND NRIGA=1", {nreg}).toString().trimmed(),
            "ROSSI SRL");
}

TEST_F(Contabilizza, QuattroCodiciETrasportoSottoUnQuinto) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  Documento d;
  d.codiva = {"22", "10", "4", "ES"};
  d.imponibile = {100, 100, 100, 100};
  d.iva = {22, 10, 4, 0};
  // The transport has a VAT code that none of the four lines uses, so it needs a fifth VAT line.
  // The customer owes 400 + 50 taxable plus 22 + 10 + 4 + 0 + 11 = 47 of VAT, 497.00 in all.
  d.trasporto = 50;
  d.codivatrasp = "22P";
  d.ivatrasp = 11;
  d.righe = {{"4001-0001-0001", "22", 100}, {"4001-0001-0001", "10", 100},
             {"4001-0001-0001", "4", 100}, {"4001-0001-0001", "ES", 100}};
  documento(d);
  const int nreg = kq().RegistraDocumento_KQ(*BaseContabilizza::riga(primaNota("DE", 500)));
  ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
  QStringList codici;
  // The codes come in the document's order, with the transport's code last.
  for (int n = 1; !riga("RigheFattura", n).isNull(); ++n)
    codici << riga("RigheFattura", n).firstChildElement("CodIva").text();
  EXPECT_EQ(codici, (QStringList{"22", "10", "4", "ES", "22P"}));
  // An exempt code still gets its VAT line, with an amount of 0.00 rather than no amount.
  EXPECT_EQ(riga("RigheFattura", 4).firstChildElement("Iva").text(), "0.00");
  EXPECT_EQ(riga("RigheFattura", 5).firstChildElement("Imponibile").text(), "50.00");
  // "0.0" stands only as the document total of the lines that carry one.
  QDomDocument doc;
  doc.setContent(kq().UltimoXML());
  const QDomNodeList tutti = doc.elementsByTagName("*");
  for (int i = 0; i < tutti.count(); ++i) {
    const QDomElement e = tutti.item(i).toElement();
    // text() of an element joins the text of all that lies below it, so the child count leaves out
    // containers with several children.
    if (e.text() == "0.0" && e.childNodes().count() == 1) {
      EXPECT_EQ(e.tagName(), "TotaleFattura");
    }
  }
  // The transport's refund line, on its account, with the VAT its code does not deduct (60 % of
  // 11.00); the VAT line carries only the deductible part.
  EXPECT_EQ(importi(), (QStringList{"1001-0001-0001 D 497.00", "2001-0001-0001 A 40.40",
                                    "4001-0001-0001 A 100.00", "4001-0001-0001 A 100.00",
                                    "4001-0001-0001 A 100.00", "4001-0001-0001 A 100.00",
                                    "4002-0001-0001 A 56.60"}));
  // Of the transport's VAT 40 % is deductible, 4.40, hence 36.00 + 4.40 = 40.40 on the VAT line.
  // The transport line takes 50.00 + 6.60 = 56.60, and the credits add up to 497.00 again.
  EXPECT_EQ(stored(nreg), importi());
}

TEST_F(Contabilizza, AcquistoConIvaIndetraibile) {
  soggetto(9, "BIANCHI FORNITURE", "3001-0001-0001", "F");
  Documento d;
  d.tipo = "FAC";
  d.codiva = {"22P"};
  d.imponibile = {1000};
  d.iva = {220};
  d.righe = {{"5001-0001-0001", "22P", 1000}};
  documento(d);
  const int nreg = kq().RegistraDocumento_KQ(*BaseContabilizza::riga(primaNota("DR", 500)));
  ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
  // The code leaves 60 % of the 220.00 not deductible, 132.00. That part is added to the cost,
  // 1000.00 + 132.00 = 1132.00, and only 88.00 reaches the VAT account. The sides are those of a
  // purchase: supplier in credit, cost and VAT in debit.
  EXPECT_EQ(riga("RigheFattura", 1).firstChildElement("NonDec_Perc").text(), "60.00");
  EXPECT_EQ(importi(), (QStringList{"3001-0001-0001 A 1220.00", "2001-0002-0001 D 88.00",
                                    "5001-0001-0001 D 1132.00"}));
  EXPECT_EQ(stored(nreg), importi());
}

TEST_F(Contabilizza, TipoSenzaCausaleContabile) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  Documento d = fattura();
  d.tipo = "FNC";
  documento(d);
  // A document kind without a causal ends with 0 and one message, before anything reaches the
  // journal; a missing account gives -2 instead, as in the next test.
  EXPECT_EQ(kq().RegistraDocumento_KQ(*BaseContabilizza::riga(primaNota("DE", 500))), 0);
  EXPECT_EQ(io().testi(), (QStringList{"Documento: \"FNC\"\rImpossibile procedere: \"causale "
                                       "contabile NON impostata\"."}));
  EXPECT_EQ(registrazioni(), 0);
}

TEST_F(Contabilizza, ContoClienteRifiutatoAncheSenzaContoIva) {
  soggetto(9, "ROSSI SRL", "");
  // The second pass also empties the sales VAT account. The customer's account must still be the
  // first one complained of, so the order of the checks is fixed too.
  for (bool senzaIva : {false, true}) {
    SCOPED_TRACE(senzaIva);
    if (senzaIva) ruolo("IVA_Vendite", "");
    Documento d = fattura();
    // Both passes share one database, so the second needs a document number of its own.
    d.id = senzaIva ? 501 : 500;
    documento(d);
    // Clears the first pass's messages; otherwise first() below would read those again.
    io().messaggi.clear();
    io().risposte = {101, 101, 101};  // No to every question
    EXPECT_EQ(kq().RegistraDocumento_KQ(*BaseContabilizza::riga(primaNota("DE", d.id))), -2);
    EXPECT_TRUE(io().testi().first().startsWith("Il conto relativo a:\rMatro cliente/fornitore\rROSSI SRL"));
    EXPECT_EQ(kq().UltimoXML(), QString());
  }
  EXPECT_EQ(registrazioni(), 0);
}

TEST_F(Contabilizza, RigaSenzaDocumentoNonChiedeNulla) {
  // Number 0 stands for a row tied to no document and 4242 for one whose document is not there.
  // Both end with 0 in silence, so 0 alone does not tell the caller why nothing was posted.
  EXPECT_EQ(kq().RegistraDocumento_KQ(*BaseContabilizza::riga(primaNota("DE", 0))), 0);
  EXPECT_EQ(kq().RegistraDocumento_KQ(*BaseContabilizza::riga(primaNota("DE", 4242))), 0);
  EXPECT_EQ(kq().RegistraPagamento_KQ(*BaseContabilizza::riga(primaNota("PA", 4242))), 0);
  EXPECT_EQ(kq().RegistraPagamentoAccorpato_KQ(*BaseContabilizza::riga(primaNota("PAC", 4242))), 0);
  EXPECT_EQ(kq().RegistraPresentazioneRIBA_KQ(*BaseContabilizza::riga(primaNota("RB", 4242))), 0);
  EXPECT_TRUE(io().testi().isEmpty()) << io().testi().join(" | ").toStdString();
  EXPECT_TRUE(chiesti.isEmpty());
}

// Where the accounting numbers its VAT documents on entry, each invoice posted from the first note
// takes the next protocol of its causal's book on every line, as the accounting's own entry gives
// it (the VAT register refuses a document without one); otherwise it gets none.
struct CasoProtocollo {
  const char* nome;
  const char* automatico;
  QStringList attesi;  // the protocol of each invoice posted in turn
};

class Protocollo : public Contabilizza, public ::testing::WithParamInterface<CasoProtocollo> {};

TEST_P(Protocollo, DellaFatturaRegistrata) {
  // The setting has to be in place before the first posting, which reads it.
  ruolo("Protocollo_Automatico", GetParam().automatico);
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  QStringList protocolli;
  // Two invoices are needed to see the protocol advance from 00001 to 00002; each has its own id
  // and number.
  for (qint64 id : {500, 501}) {
    Documento d = fattura();
    d.id = id;
    d.numero = QString::number(id);
    documento(d);
    const int nreg = kq().RegistraDocumento_KQ(*BaseContabilizza::riga(primaNota("DE", id)));
    ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
    // COUNT(DISTINCT) skips NULLs, so without COALESCE a line lacking its protocol would go
    // unnoticed beside numbered ones, and the case without protocols would count 0 instead of 1.
    EXPECT_EQ(valoreContabile("SELECT COUNT(DISTINCT COALESCE(NPROT, '')) FROM REGISTRAZIONI WHERE NREG=?", {nreg}).toInt(), 1)
        << "every line of the registration carries one protocol";
    // Any line will do, as the check above has shown that they all carry the same protocol.
    protocolli << valoreContabile("SELECT FIRST 1 COALESCE(NPROT, '') FROM REGISTRAZIONI WHERE NREG=?", {nreg}).toString().trimmed();
  }
  EXPECT_EQ(protocolli.join(", ").toStdString(), GetParam().attesi.join(", ").toStdString());
}

INSTANTIATE_TEST_SUITE_P(Casi, Protocollo,
                         ::testing::Values(CasoProtocollo{"Automatico", "S", {"00001", "00002"}},
                                           CasoProtocollo{"AMano", "N", {"", ""}}),
                         [](const ::testing::TestParamInfo<CasoProtocollo>& i) { return std::string(i.param.nome); });

// ---- Payments ---------------------------------------------------------------------------------

TEST_F(Contabilizza, PagamentoAFornitoreConRitenutaESpese) {
  soggetto(9, "BIANCHI FORNITURE", "3001-0001-0001", "F");
  banca("BANCA1", "1101-0001-0001");
  scadenza(900, 9, "P", 1000);
  // The due of 1000 is settled by 800 paid and 200 withheld, with 1.50 of bank charges on top.
  pagamento(901, 900, "P", 800, 200, 1.5);
  const int nreg = kq().RegistraPagamento_KQ(*BaseContabilizza::riga(primaNota("PA", 901)));
  ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
  // The bank gives out 800.00 + 1.50 = 801.50 and the withholding becomes a debt of 200.00.
  // Against them stand the supplier's full 1000.00 and the charges, so both sides make 1001.50.
  EXPECT_EQ(importi(), (QStringList{"1101-0001-0001 A 801.50", "2003-0001-0001 A 200.00",
                                    "3001-0001-0001 D 1000.00", "5002-0001-0001 D 1.50"}));
  EXPECT_EQ(stored(nreg), importi());
}

TEST_F(Contabilizza, PagamentoRifiutatoSeIlContoFacoltativoManca) {
  soggetto(9, "BIANCHI FORNITURE", "3001-0001-0001", "F");
  banca("BANCA1", "1101-0001-0001");
  scadenza(900, 9, "P", 1000);
  pagamento(901, 900, "P", 800, 200, 1.5);
  ruolo("Ritenuta_Da_Versare", "");
  dm().Lancia_DLL_Ludrafin(QString(), "ConfigurazioneConti", QVariantList{}, nullptr);
  // Queued before the posting, which asks for the missing account while it builds the lines.
  io().risposte = {101};  // the withholding account is not wanted now
  const qint64 pn = primaNota("PA", 901);
  // Declining the account drops the 200.00 withholding line but not the rest, which leaves debit
  // 1001.50 against credit 801.50. The balance check then stops the posting, so a refusal here
  // never becomes a lopsided registration.
  EXPECT_EQ(kq().RegistraPagamento_KQ(*BaseContabilizza::riga(pn)), EsitoKQ::Rifiutata);
  // The first message is the question about the account, the second the refusal, which names the
  // row by number and date so that the user can find it.
  ASSERT_EQ(io().messaggi.size(), 2);
  EXPECT_TRUE(io().messaggi[1].testo.startsWith(QString("Prima nota n. %1 del 15/03/2024").arg(pn)))
      << io().messaggi[1].testo.toStdString();
  EXPECT_TRUE(io().messaggi[1].testo.contains("non a pareggio: dare 1001.50, avere 801.50"));
  // The last text is left empty after a refusal, so an empty UltimoXML() means that nothing was
  // sent.
  EXPECT_TRUE(kq().UltimoXML().isEmpty());
  EXPECT_EQ(registrazioni(), 0);
}

struct CasoPagamento {
  // Not just a label: it is also written as the text of the due, and a due whose text speaks of
  // withholding tax is posted differently.
  const char* nome;
  const char* prp;
  double importo, ritenuta, spese;
  const char* descr;
  const char* partitario;
  // A positive value only says that a registration is expected, whatever its number; zero or less
  // is compared exactly.
  int esito;  // > 0: posted
  QStringList righe;
};
class Pagamenti : public Contabilizza, public ::testing::WithParamInterface<CasoPagamento> {};
TEST_P(Pagamenti, RigheOppureRifiuto) {
  const CasoPagamento& c = GetParam();
  soggetto(9, "ROSSI SRL", c.partitario);
  banca("BANCA1", "1101-0001-0001");
  scadenza(900, 9, "A", 1000, 0, c.nome);
  pagamento(901, 900, c.prp, c.importo, c.ritenuta, c.spese, c.descr);
  const int r = kq().RegistraPagamento_KQ(*BaseContabilizza::riga(primaNota("PA", 901)));
  if (c.esito > 0) {
    ASSERT_GT(r, 0) << io().testi().join(" | ").toStdString();
    // The stored lines are compared, not the text sent, so the case covers the whole way into the
    // journal.
    EXPECT_EQ(stored(r), c.righe);
  } else {
    EXPECT_EQ(r, c.esito) << io().testi().join(" | ").toStdString();
    EXPECT_EQ(registrazioni(), 0);
  }
}
// A collection ignores its charges: with 2.50 of them, both sides stay at 100.00. An unpaid effect
// comes in as -500 and is posted as 500.00, debiting the customer again. The withholding payment
// goes to account 2003 instead of the customer's, though the payment itself names no withholding.
// An amount withheld on a customer's payment is refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, Pagamenti,
    ::testing::Values(
        CasoPagamento{"Incasso", "R", 100, 0, 2.5, "Incasso", "1001-0001-0001", 1,
                      {"1101-0001-0001 D 100.00", "1001-0001-0001 A 100.00"}},
        CasoPagamento{"Insoluto", "R", -500, 0, 0, "INSOLUTO RIBA", "1001-0001-0001", 1,
                      {"1001-0001-0001 D 500.00", "1104-0001-0001 A 500.00"}},
        // Matches "INSOLUTO" first: with a negative amount it is an unpaid effect.
        CasoPagamento{"StornoNegativo", "R", -500, 0, 0, "STORNO INSOLUTO", "1001-0001-0001", 1,
                      {"1001-0001-0001 D 500.00", "1104-0001-0001 A 500.00"}},
        // The reversal's lines are not settled: refused, nothing sent.
        CasoPagamento{"Storno", "R", 500, 0, 0, "STORNO INSOLUTO", "1001-0001-0001",
                      EsitoKQ::Rifiutata, {}},
        CasoPagamento{"RitenutaACliente", "P", 100, 20, 0, "Pagamento", "1001-0001-0001",
                      EsitoKQ::Rifiutata, {}},
        CasoPagamento{"RITENUTA D'ACCONTO F.1", "P", 200, 0, 0, "Versamento", "1001-0001-0001", 1,
                      {"1101-0001-0001 A 200.00", "2003-0001-0001 D 200.00"}},
        CasoPagamento{"SenzaMastro", "R", 100, 0, 0, "Incasso", "9999-0001-0001", -2, {}}),
    [](const auto& i) {
      QString n = QString::fromLatin1(i.param.nome);
      // Test names may hold only letters, digits and underscores, so the rest is stripped:
      // "RITENUTA D'ACCONTO F.1" becomes "RITENUTADACCONTOF".
      n.remove(QRegularExpression("[^A-Za-z]"));
      return n.toStdString();
    });

TEST_F(Contabilizza, PagamentiAccorpati) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  banca("BANCA1", "1101-0001-0001");
  for (qint64 s : {900, 902, 904}) scadenza(s, 9, "A", 1000);
  // A payment of 1000.00 with charges 3.00.
  pagamento(911, 900, "P", 1000, 0, 3, "Pagamento accorpato", -7);
  // A merged payment is found through its group: the first-note row carries 7, and the payments
  // that belong to it carry -7.
  int nreg = kq().RegistraPagamentoAccorpato_KQ(*BaseContabilizza::riga(primaNota("PAC", 7)));
  ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
  // A merged payment adds its charges to what leaves the bank, 1000.00 + 3.00 = 1003.00.
  EXPECT_EQ(stored(nreg), (QStringList{"1101-0001-0001 A 1003.00", "1001-0001-0001 D 1000.00",
                                       "5002-0001-0001 D 3.00"}));
  // 300.00 and 200.00 collected, 100.00 paid: a collection of 400.00, charges ignored.
  pagamento(921, 900, "R", 300, 0, 3, "Accorpato", -8);
  pagamento(922, 902, "R", 200, 0, 3, "Accorpato", -8);
  pagamento(923, 904, "P", 100, 0, 3, "Accorpato", -8);
  nreg = kq().RegistraPagamentoAccorpato_KQ(*BaseContabilizza::riga(primaNota("RAC", 8)));
  ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
  // Amounts are netted by direction, 300 + 200 - 100 = 400, and the result is one pair of lines
  // instead of one pair per payment.
  EXPECT_EQ(stored(nreg), (QStringList{"1101-0001-0001 D 400.00", "1001-0001-0001 A 400.00"}));
  // Several dues are settled at once, so no single invoice number is written on the line.
  EXPECT_TRUE(riga("Registrazione", 1).firstChildElement("NumeroFattura").isNull());
}

TEST_F(Contabilizza, AccorpatoConRigheDiverseOConRitenutaRifiutato) {
  soggetto(9, "ROSSI SRL", "1001-0001-0001");
  banca("BANCA1", "1101-0001-0001");
  // Both banks lead to the same ledger account, so the refusal below shows that the rows are
  // compared by bank and not by the account they post to.
  banca("BANCA2", "1101-0001-0001");
  scadenza(900, 9, "A", 1000);
  // The two rows agree in everything except the bank; one difference is enough to refuse the
  // group.
  pagamento(931, 900, "P", 100, 0, 0, "Accorpato", -9, "BANCA1");
  pagamento(932, 900, "P", 100, 0, 0, "Accorpato", -9, "BANCA2");
  EXPECT_EQ(kq().RegistraPagamentoAccorpato_KQ(*BaseContabilizza::riga(primaNota("PAC", 9))),
            EsitoKQ::Rifiutata);
  EXPECT_EQ(io().testi().last(), "Pagamento accorpato n. 9: le sue righe differiscono per data, "
                                 "descrizioni, conto o spese.\rImpossibile procedere.");
  // A group of one row cannot differ within itself, so here it is the withholding alone that
  // causes the refusal.
  pagamento(941, 900, "P", 800, 200, 0, "Con ritenuta", -10);
  EXPECT_EQ(kq().RegistraPagamentoAccorpato_KQ(*BaseContabilizza::riga(primaNota("PAC", 10))),
            EsitoKQ::Rifiutata);
  EXPECT_TRUE(io().testi().last().startsWith("Pagamento accorpato n. 10 con ritenuta d'acconto di 200.00."));
  EXPECT_EQ(registrazioni(), 0);
}

// ---- RiBa -------------------------------------------------------------------------------------

class Riba : public Contabilizza {
 protected:
  // ALFA SNC has no ledger account on purpose, for the refusal test. BANCA1 and INCASSO have
  // different accounts, so the lines posted tell which of the two banks was chosen.
  void SetUp() override {
    soggetto(9, "ROSSI SRL", "1001-0001-0001");
    soggetto(10, "VERDI SPA", "1001-0001-0002");
    soggetto(11, "ALFA SNC", "");
    banca("BANCA1", "1103-0001-0001");
    banca("INCASSO", "1101-0001-0001");
    // The batch is known in two ways: first-note rows refer to it by number, 77, while dues and
    // payments carry its code, 20240315_001.
    p->sql("insert into RIBAT (PROGRESSIVO, CODICEUNICO, DATACREAZ, DATAPRES, TIPORIBA, CCINTERESSATO, "
           "INSOLUTA, CCINCASSO) values (77, '20240315_001', ?, ?, 'SBF', 'BANCA1', 'N', 'INCASSO')",
           {QDate(2024, 3, 15), QDate(2024, 3, 15)});
  }
};

TEST_F(Riba, PresentazioneEIncasso) {
  // VERDI is entered before ROSSI, so lines in order of entry could not pass for lines in order of
  // name.
  scadenza(801, 10, "A", 250.5, 0, "Fatt. 2", "20240315_001", "VERDI SPA");
  scadenza(802, 9, "A", 100, 0, "Fatt. 1", "20240315_001", "ROSSI SRL");
  // Linked to the batch only through its payment row.
  scadenza(803, 9, "A", 49.5, 0, "Fatt. 3", "", "ROSSI SRL");
  pagamento(804, 803, "R", 49.5, 0, 0, "Riba", 0, "BANCA1");
  p->sql("update PAGRISC set PAGCONRIBA='20240315_001' where PROGRESSIVO=804");
  // The amount on the row, 400.00, equals the three effects together: 250.50 + 100.00 + 49.50.
  int nreg = kq().RegistraPresentazioneRIBA_KQ(
      *BaseContabilizza::riga(primaNota("RB", 77, QDate(2024, 3, 15), {{"IMPONIBILE", 400.0}})));
  ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
  QStringList righe = stored(nreg);
  ASSERT_EQ(righe.size(), 4);
  EXPECT_EQ(righe[0], "1103-0001-0001 D 400.00");
  EXPECT_EQ(righe[3], "1001-0001-0002 A 250.50");  // by customer name: ROSSI, ROSSI, VERDI
  // Two effects of the same customer have no fixed order between them, so they are looked for in
  // either place.
  EXPECT_TRUE(righe.mid(1, 2).contains("1001-0001-0001 A 100.00"));
  EXPECT_TRUE(righe.mid(1, 2).contains("1001-0001-0001 A 49.50"));
  // The local list hides the inherited method of the same name, hence this->.
  EXPECT_TRUE(this->righe(nreg)[3].descrizione.startsWith("Pres. RIBA  -  Fatt. 2\" - scad. 30/04/2024"))
      << this->righe(nreg)[3].descrizione.toStdString();
  // The collection: the row's own bank, else the batch's collection bank.
  nreg = kq().RegistraIncassoRiba_KQ(
      *BaseContabilizza::riga(primaNota("IN", 77, QDate(2024, 4, 30), {{"PFC", 400.0}, {"CCINTERESSATO", ""}})));
  ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
  // The row's bank was left empty, so the batch's INCASSO account is debited, and the credit
  // clears the 400.00 that the presentation had put on BANCA1's account.
  EXPECT_EQ(stored(nreg), (QStringList{"1101-0001-0001 D 400.00", "1103-0001-0001 A 400.00"}));
}

TEST_F(Riba, EffettiSenzaContoNominatiUnaVoltaENienteInviato) {
  // Two effects of the customer without an account, to show that the message names it once. The
  // ROSSI effect could be posted, but the batch goes as a whole or not at all.
  scadenza(801, 11, "A", 100, 0, "Fatt. 1", "20240315_001", "ALFA SNC");
  scadenza(802, 11, "A", 50, 0, "Fatt. 2", "20240315_001", "ALFA SNC");
  scadenza(803, 9, "A", 70, 0, "Fatt. 3", "20240315_001", "ROSSI SRL");
  EXPECT_EQ(kq().RegistraPresentazioneRIBA_KQ(
                *BaseContabilizza::riga(primaNota("RB", 77, QDate(2024, 3, 15), {{"IMPONIBILE", 220.0}}))),
            -1);
  // One message lists the customers at fault and no question is asked, so the accounts must be set
  // before trying again.
  EXPECT_EQ(io().testi(),
            (QStringList{"Clienti senza mastrino impostato: \rALFA SNC\rImpossibile procedere."}));
  EXPECT_TRUE(kq().UltimoXML().isEmpty());
  EXPECT_EQ(registrazioni(), 0);
}

TEST_F(Riba, SpeseDellInsoluto) {
  scadenza(801, 9, "A", 100, 0, "Fatt. 1", "20240315_001");
  // An unpaid effect is a collection with a negative amount. The first-note row points to this
  // payment, 805, and the batch is reached through the payment's code set below.
  pagamento(805, 801, "R", -100, 0, 0, "INSOLUTO", 0, "BANCA1");
  p->sql("update PAGRISC set PAGCONRIBA='20240315_001' where PROGRESSIVO=805");
  const int nreg = kq().RegistraInsoluto_KQ(
      *BaseContabilizza::riga(primaNota("IS", 805, QDate(2024, 5, 2), {{"ALTRIIMPORTI", 4.5}})), 1);
  ASSERT_GT(nreg, 0) << io().testi().join(" | ").toStdString();
  // Only the charges of 4.50 are posted, not the 100.00 that came back. They leave the account of
  // INCASSO, the batch's collection bank, although the payment itself is on BANCA1.
  EXPECT_EQ(stored(nreg), (QStringList{"5003-0001-0001 D 4.50", "1101-0001-0001 A 4.50"}));
  EXPECT_TRUE(righe(nreg)[0].descrizione.startsWith("SPESE PER Operazione IS"));
}

}  // namespace
}  // namespace orv::test
