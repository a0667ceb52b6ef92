// The entry rules on a real accounting database: VAT documents, the single registration's
// proposed row, guided lines, the deferred-VAT reversal, the store's balance guarantee and the
// journal maintenance.
#include <gtest/gtest.h>

#include <QThread>
#include <thread>

#include "accounting/books/entry/RegoleRegistrazione.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/DataSetInCache.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// The registration date shared by the tests. It lies in 2024, so the numbers come from that year's
// generator.
const QDate kData(2024, 3, 15);

// A registration is built in the cache that dm->TUnaReg() gives and reaches REGISTRAZIONI only
// when it is stored. The usual order is CopiaALocale to start, the rules to add rows, then
// CopiaDaLocale or ConfermaRegistrazione. The head t is shared by the rule objects, and the tests
// read the assigned registration number from it.
class Registrazioni : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    PreparaPiano(*dm);
    t.Dataregistrazione = kData;
    t.Anno = "2024";
  }

 public:
  // Public and static because the function at the end of the file calls it from outside the
  // fixture, on a database of its own.
  static void PreparaPiano(TDM& dm) {
    // Account, sub-account, sub-ledger, CEPP, description and VAT number. Account 1201-0001
    // appears both alone and with sub-ledger C1, which makes it an account that cannot be posted
    // to directly; the guided entry test needs this.
    const QList<QStringList> conti{
        {"1001", "0001", "", "P", "Cliente uno", "01234567890"},
        {"1101", "0001", "", "P", "Banca", ""},
        {"2001", "0001", "", "P", "IVA vendite", ""},
        {"2001", "0002", "", "P", "IVA acquisti", ""},
        {"2001", "0003", "", "P", "IVA differita", ""},
        {"3001", "0001", "", "P", "Fornitore uno", "09876543210"},
        {"4001", "0001", "", "E", "Ricavi", ""},
        {"5001", "0001", "", "E", "Costi", ""},
        {"5002", "0001", "", "E", "Spese bancarie", ""},
        {"1201", "0001", "", "P", "Clienti diversi", ""},
        {"1201", "0001", "C1", "P", "Cliente C1", ""},
    };
    for (const QStringList& c : conti)
      EseguiContabile(dm.Conn(),
                      "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, CEPP, DESCR, PARTITAIVA) "
                      "VALUES (?, ?, NULLIF(?, ''), ?, ?, NULLIF(?, ''))",
                      {c[0], c[1], c[2], c[3], c[4], c[5]});
    EseguiContabile(dm.Conn(), "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA) VALUES ('22', 'Iva 22', 22)");
    // The rules find the VAT accounts through these settings, so each must name an entry of the
    // chart above.
    dm.WriteStringIniFile("Conti", "Iva_Vendite", "2001-0001");
    dm.WriteStringIniFile("Conti", "Iva_Acquisti", "2001-0002");
    dm.WriteStringIniFile("Conti", "IVA_Differita", "2001-0003");
  }

 protected:
  // Counts rows in the database, not in the cache, so 0 means that nothing has been stored yet.
  // The condition is pasted into the SQL as it stands.
  int righe(const QString& dove = "1=1") {
    return ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM REGISTRAZIONI WHERE " + dove).toInt();
  }
  double valore(const QString& sql) { return ValoreContabile(dm->Conn(), sql).toDouble(); }

  // A VAT document through its rules; the refusal when there is one.
  std::optional<Rifiuto> documento(int causale, const QString& conto, double imponibile,
                                   std::optional<double> nonded = std::nullopt,
                                   const QString& numero = "12") {
    // Makes the causal and its VAT book part of the head before the document is built. The steps
    // then follow the entry: empty cache, new document, one VAT line, completion from the account,
    // confirmation.
    t.Causale = causale;
    t.CodiceRegistro = dm->GetLibroIva(causale);
    // Registration 0 stands for a new one, so the cache starts without rows.
    dm->CopiaALocale(0, kData);
    DocumentoIva doc(*dm, t);
    EXPECT_TRUE(doc.ApriNuovo());
    // Only the VAT code and the taxable amount are given. The tax follows from the code's rate:
    // 1000 at 22% gives 220.
    EXPECT_TRUE(doc.AggiungiRiga({"22", imponibile, std::nullopt, std::nullopt, nonded}));
    TestaDocumento d{conto, "", "", "", QDate(2024, 3, 10), numero, ""};
    doc.CompletaDaConto(d);
    // Confirmation writes the rows into the cache, not into the database. An empty result means
    // the document was accepted.
    return doc.Conferma(d);
  }

  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  std::unique_ptr<TDM> dm;
  TestaRegistrazione t;
};

// One causal with the rows it must produce. The side members hold the field names DARE or AVERE
// and are passed directly to Value.
struct CasoDocumento {
  int causale;
  const char* controparte;
  std::optional<double> nonded;
  const char* latoControparte;
  const char* contoIva;
  const char* latoIva;
  double iva;
  const char* latoProposto;
  double proposto;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class DocumentoDiCausale : public Registrazioni, public ::testing::WithParamInterface<CasoDocumento> {};

TEST_P(DocumentoDiCausale, LatiImportiERigaProposta) {
  const CasoDocumento& c = GetParam();
  ASSERT_FALSE(documento(c.causale, c.controparte, 1000.0, c.nonded).has_value());
  DataSetInCache& r = dm->TUnaReg();
  // The document writes the counterparty row and the VAT row. The revenue or cost row is still
  // missing, so the registration does not balance yet.
  ASSERT_EQ(r.RecordCount(), 2);
  r.First();
  EXPECT_EQ(r.Value("CONTOSOTTOCONTO").toString(), c.controparte);
  EXPECT_DOUBLE_EQ(r.Value(c.latoControparte).toDouble(), 1220.0);
  EXPECT_DOUBLE_EQ(r.Value("TFATT").toDouble(), 1220.0);
  EXPECT_EQ(r.Value("FATTURA").toString(), "S");
  r.Next();
  EXPECT_EQ(r.Value("CONTOSOTTOCONTO").toString(), c.contoIva);
  EXPECT_DOUBLE_EQ(r.Value(c.latoIva).toDouble(), c.iva);

  // Opening the existing rows finds the difference and proposes a third row with it. A sale has
  // 1220 in debit and 220 in credit, so 1000 is proposed in credit.
  SingolaRegistrazione sr(*dm, t);
  ASSERT_TRUE(sr.ApriEsistente());
  ASSERT_EQ(r.State(), StatoDataSet::Inserimento) << "the rest of the double entry is proposed";
  EXPECT_DOUBLE_EQ(r.Value(c.latoProposto).toDouble(), c.proposto);
  EXPECT_EQ(r.Value("NRIGA").toInt(), 3);
  // The member is a plain character pointer; putting a QString on the other side makes this a
  // comparison of text and not of addresses.
  r.SetValue("CONTOSOTTOCONTO", c.latoProposto == QString("AVERE") ? "4001-0001" : "5001-0001");
  // The row is checked while it is still being inserted, before Post puts it in the cache.
  ASSERT_FALSE(sr.ControllaRiga().has_value());
  ASSERT_TRUE(r.Post());
  const qint64 nreg = t.Registrazione;
  QString errore;
  ASSERT_TRUE(dm->ConfermaRegistrazione(nreg, kData, c.causale, &errore)) << errore.toStdString();
  EXPECT_EQ(righe(QStringLiteral("NREG = %1").arg(nreg)), 3);
  // An increment of 0 reads the generator without moving it.
  EXPECT_EQ(valore("SELECT GEN_ID(GEN_REG_2024, 0) FROM RDB$DATABASE"), nreg)
      << "the number is the year generator's";
  EXPECT_EQ(valore("SELECT COUNT(*) FROM FATT"), 1);
}

// Causal 5 uses the sale's accounts with the sides swapped. Causal 3 is a purchase with 40% of the
// VAT not deductible: 220 x 60% = 132 goes to VAT, and the other 88 join the cost, which becomes
// 1088. Causal 6 posts like a sale but to the deferred VAT account.
INSTANTIATE_TEST_SUITE_P(
    Casi, DocumentoDiCausale,
    ::testing::Values(
        CasoDocumento{1, "1001-0001", std::nullopt, "DARE", "2001-0001", "AVERE", 220.0, "AVERE", 1000.0},
        CasoDocumento{5, "1001-0001", std::nullopt, "AVERE", "2001-0001", "DARE", 220.0, "DARE", 1000.0},
        CasoDocumento{3, "3001-0001", 40.0, "AVERE", "2001-0002", "DARE", 132.0, "DARE", 1088.0},
        CasoDocumento{6, "1001-0001", std::nullopt, "DARE", "2001-0003", "AVERE", 220.0, "AVERE", 1000.0}));

TEST_F(Registrazioni, DocumentoGiaEsistenteRifiutatoPrimaDiScrivereRighe) {
  // The duplicate is looked for among stored registrations, so the first document must be balanced
  // and stored before the second attempt.
  ASSERT_FALSE(documento(1, "1001-0001", 100.0).has_value());
  SingolaRegistrazione sr(*dm, t);
  ASSERT_TRUE(sr.ApriEsistente());
  // The proposed row already has its amount; only the account has to be filled in.
  dm->TUnaReg().SetValue("CONTOSOTTOCONTO", "4001-0001");
  ASSERT_TRUE(dm->TUnaReg().Post());
  QString errore;
  ASSERT_TRUE(dm->CopiaDaLocale(0, {}, &errore)) << errore.toStdString();

  // Same causal, account, document number and document date as the stored one.
  const std::optional<Rifiuto> r = documento(1, "1001-0001", 100.0);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->messaggio, "Documento già esistente!!!");
  EXPECT_EQ(dm->TUnaReg().RecordCount(), 0) << "no row was written into the cache";
  EXPECT_EQ(dm->TUnaReg().State(), StatoDataSet::Inserimento);
  EXPECT_FALSE(documento(1, "1001-0001", 100.0, std::nullopt, "13").has_value())
      << "another number is another document";
}

// The input of a document and the message it must be refused with. When senzaDettaglio is set, the
// taxable amount is 0.
struct CasoRifiuto {
  const char* conto;
  const char* numero;
  bool senzaDettaglio;
  const char* messaggio;
};
class DocumentoRifiutato : public Registrazioni, public ::testing::WithParamInterface<CasoRifiuto> {};

TEST_P(DocumentoRifiutato, MessaggioENienteScritto) {
  const CasoRifiuto& c = GetParam();
  // A line with amount 0 counts as no detail, although the line itself has been added.
  const std::optional<Rifiuto> r = documento(1, c.conto, c.senzaDettaglio ? 0.0 : 100.0, std::nullopt, c.numero);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->messaggio, c.messaggio);
  EXPECT_EQ(dm->TUnaReg().RecordCount(), 0);
  // The refusal leaves both places untouched: no row in the cache and none in the database.
  EXPECT_EQ(righe(), 0);
}

// Each case breaks a single condition and leaves the others valid, so the message shows which
// check refused the document.
INSTANTIATE_TEST_SUITE_P(
    Casi, DocumentoRifiutato,
    ::testing::Values(CasoRifiuto{"9999-0001", "1", false, "Sottoconto non trovato!!!"},
                      CasoRifiuto{"1001-0001", "", false,
                                  "Il campo numero documento deve contenere un numero valido."},
                      CasoRifiuto{"1001-0001", "1", true, "Non è stato inserito il dettaglio del documento."}));

TEST_F(Registrazioni, LoStoreRifiutaUnaRegistrazioneNonAPareggio) {
  dm->CopiaALocale(0, kData);
  SingolaRegistrazione sr(*dm, t);
  // The first row has nothing to balance, so account and amount are set by hand. NuovaRiga then
  // proposes the 100 missing in credit.
  ASSERT_TRUE(sr.PrimaRiga());
  DataSetInCache& r = dm->TUnaReg();
  r.SetValue("CONTOSOTTOCONTO", "1101-0001");
  r.SetValue("DARE", 100.0);
  ASSERT_TRUE(r.Post());
  ASSERT_TRUE(sr.NuovaRiga());
  EXPECT_DOUBLE_EQ(r.Value("AVERE").toDouble(), 100.0);
  r.SetValue("CONTOSOTTOCONTO", "4001-0001");
  // One cent less than the proposal, the smallest difference that must be refused.
  r.SetValue("AVERE", 99.99);
  ASSERT_TRUE(r.Post());
  QString errore;
  // The balance is checked by the store itself, whatever the entry rules did before. After a
  // refusal the cache still has both rows, so the entry can be corrected and stored again.
  EXPECT_FALSE(dm->CopiaDaLocale(0, kData, &errore));
  EXPECT_TRUE(errore.contains("non a pareggio")) << errore.toStdString();
  EXPECT_EQ(righe(), 0);
  EXPECT_EQ(r.RecordCount(), 2) << "the entry keeps its rows";
  // Differences below the cent are no difference.
  ASSERT_TRUE(r.Edit());
  // The cursor must still be on the credit row after the refused store, because this value is
  // meant for it. A difference of 0.004 is below the cent and is accepted.
  r.SetValue("AVERE", 100.004);
  ASSERT_TRUE(r.Post());
  EXPECT_TRUE(dm->CopiaDaLocale(0, kData, &errore)) << errore.toStdString();
  EXPECT_EQ(righe(), 2);
}

TEST_F(Registrazioni, GuidataTotaliTRigheAZeroESenzaNumero) {
  EseguiContabile(dm->Conn(), "INSERT INTO TUTTECAUSALI (CAUSALE, DESCR, IVA, SOSPESA, SEMPLIFICATA) "
                              "VALUES (30, 'Incasso', 'N', 'N', 'N')");
  // Four lines for the causal: two debit accounts, a credit account with flag T, and a further
  // debit account that will get no amount. Empty accounts become NULL.
  for (auto [dare, avere, flag] : {std::tuple{"1001-0001", "", "+"}, std::tuple{"5002-0001", "", "+"},
                                   std::tuple{"", "1101-0001", "T"}, std::tuple{"5001-0001", "", "+"}})
    EseguiContabile(dm->Conn(), "INSERT INTO CAUSALE (MASTER_ID, CAUSALE, DARE, AVERE, FLAG) VALUES "
                                "(GEN_ID(GEN_MASTER_ID, 1), 30, NULLIF(?, ''), NULLIF(?, ''), ?)",
                    {dare, avere, flag});
  EXPECT_EQ(PercorsoPerCausale(*dm, 30), Percorso::Guidata);
  t.Causale = 30;
  dm->CopiaALocale(0, kData);
  ScritturaGuidata g(*dm, t);
  // No account in these lines has sub-ledgers, so the picker may return nothing and the messages
  // can be dropped.
  ASSERT_TRUE(g.Prepara([](Selettore, const QString&) { return std::nullopt; }, [](const QString&) {}));
  ASSERT_EQ(g.Righe().size(), 4);
  EXPECT_TRUE(g.Righe()[2].DareRO);
  // The first argument is the line's position from 0, and true means the debit side.
  ASSERT_TRUE(g.ImpostaImporto(0, true, 100.0));
  ASSERT_TRUE(g.ImpostaImporto(1, true, 2.5));
  EXPECT_FALSE(g.ImpostaImporto(2, true, 1.0)) << "a read-only cell";
  // The T line collects the other side: 100 + 2.5 = 102.5. It follows the amounts typed in the
  // other lines and is not typed itself.
  EXPECT_DOUBLE_EQ(g.Righe()[2].Avere.toDouble(), 102.5);
  ASSERT_TRUE(g.Fine("Incasso fattura"));
  DataSetInCache& r = dm->TUnaReg();
  ASSERT_EQ(r.RecordCount(), 3) << "the line left at 0 writes no row";
  r.Last();
  // Rows are numbered by what is written, so skipping the empty line leaves no gap in NRIGA.
  EXPECT_EQ(r.Value("NRIGA").toInt(), 3);
  // No document was given: the number is stored as sn, and the document date falls back to the
  // registration date.
  EXPECT_EQ(r.Value("NFATT").toString(), "sn");
  EXPECT_EQ(r.Value("DFATT").toDate(), kData);
  EXPECT_EQ(r.Value("DESCRIZIONE").toString(), "Incasso fattura");
  ASSERT_TRUE(dm->CopiaDaLocale());
  EXPECT_DOUBLE_EQ(valore("SELECT SUM(DARE) - SUM(AVERE) FROM REGISTRAZIONI"), 0.0);
}

TEST_F(Registrazioni, GuidataImponeUnPartitario) {
  EseguiContabile(dm->Conn(), "INSERT INTO TUTTECAUSALI (CAUSALE, DESCR) VALUES (31, 'Partitari')");
  // The only line names 1201-0001, which has sub-ledgers, so Prepara must ask for one.
  EseguiContabile(dm->Conn(), "INSERT INTO CAUSALE (MASTER_ID, CAUSALE, DARE, FLAG) VALUES "
                              "(GEN_ID(GEN_MASTER_ID, 1), 31, '1201-0001', '+')");
  t.Causale = 31;
  dm->CopiaALocale(0, kData);
  ScritturaGuidata g(*dm, t);
  // The first proposal belongs to another account. The second starts with the same characters but
  // has no dash after the account code, so it is not below it. Only the third is a sub-ledger of
  // 1201-0001.
  QStringList proposte{"1101-0001", "1201-00011", "1201-0001-C1"};
  QStringList avvisi;
  ASSERT_TRUE(g.Prepara(
      [&](Selettore s, const QString& base) -> std::optional<QString> {
        EXPECT_EQ(s, Selettore::Partitario);
        EXPECT_EQ(base, "1201-0001");
        // Each request uses up one proposal; Prepara keeps asking until it gets one it can take.
        return proposte.takeFirst();
      },
      [&](const QString& m) { avvisi << m; }));
  EXPECT_EQ(g.Righe()[0].CSP, "1201-0001-C1") << "only the account's own sub-ledgers are taken";
  EXPECT_EQ(avvisi.size(), 3);
  EXPECT_EQ(avvisi[0], "Il CONTO 1201-0001 è un conto che contiene partitari. Selezionare il partitario.");
}

TEST_F(Registrazioni, StornoIvaSospesa) {
  EXPECT_EQ(PercorsoPerCausale(*dm, 7), Percorso::Storno);
  dm->CopiaALocale(0, kData);
  // The first answer is not a number, so an error is shown and the question comes back. The second
  // uses a decimal comma, which is accepted as 122.5.
  io.valori = {QStringLiteral("abc"), QStringLiteral("122,5")};
  // Filled in by the call with the number of the new registration.
  qint64 reg = -1;
  ASSERT_TRUE(ScritturaStornoIVASospesa(*dm, 122.5, kData, QDate(2024, 3, 1), "7", "", "EUR", reg));
  EXPECT_GT(reg, 0);
  ASSERT_EQ(io.domande.size(), 2);
  // The amount passed in is offered as the initial value, written with a point.
  EXPECT_EQ(io.domande[0].iniziale.toString(), "122.5");
  EXPECT_TRUE(io.testi().contains("Errore di inserimento."));
  DataSetInCache& r = dm->TUnaReg();
  ASSERT_EQ(r.RecordCount(), 2);
  r.First();
  // The reversal takes the amount out of the deferred VAT account in debit and puts it in the
  // sales VAT account in credit, so the two rows balance.
  EXPECT_EQ(r.Value("CONTOSOTTOCONTO").toString(), "2001-0003");
  EXPECT_DOUBLE_EQ(r.Value("DARE").toDouble(), 122.5);
  EXPECT_EQ(r.Value("DESCRIZIONE").toString(), "Storno a IVA ns debito");
  r.Next();
  EXPECT_EQ(r.Value("CONTOSOTTOCONTO").toString(), "2001-0001");
  EXPECT_DOUBLE_EQ(r.Value("AVERE").toDouble(), 122.5);
  EXPECT_EQ(r.Value("NREG").toLongLong(), reg);

  // A zero amount writes nothing; a missing account is named.
  dm->CopiaALocale(0, kData);
  // An answer of 0 ends the entry with false.
  io.valori = {QStringLiteral("0")};
  EXPECT_FALSE(ScritturaStornoIVASospesa(*dm, 0, kData, {}, "", "", "EUR", reg));
  EXPECT_EQ(dm->TUnaReg().RecordCount(), 0);
  // An empty setting leaves the reversal without one of its accounts. This raises an exception
  // instead of returning false.
  dm->WriteStringIniFile("Conti", "IVA_Differita", "");
  EXPECT_THROW(ScritturaStornoIVASospesa(*dm, 0, kData, {}, "", "", "EUR", reg), ErroreDatabase);
}

TEST_F(Registrazioni, ProtocolloPropostoNellAnno) {
  // With no earlier row in the book the numbering starts at 1, padded to five digits.
  EXPECT_EQ(ProtocolloProposto(*dm, 1, 2024), "00001");
  EseguiContabile(dm->Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, LIBROIVA, NPROT, DARE) "
                              "VALUES (5, 1, '2024-02-01', 10, '00041', 0)");
  // As text '9' sorts after '00041', so comparing texts would propose 10. Compared as numbers the
  // highest is 41, and the next is 42.
  EseguiContabile(dm->Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, LIBROIVA, NPROT, DARE) "
                              "VALUES (6, 1, '2024-02-02', 10, '9', 0)");
  // A higher protocol in the year before must not affect 2024; it only sets the next number for
  // 2023.
  EseguiContabile(dm->Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, LIBROIVA, NPROT, DARE) "
                              "VALUES (7, 1, '2023-02-02', 10, '00077', 0)");
  EXPECT_EQ(ProtocolloProposto(*dm, 1, 2024), "00042") << "numbers, not texts, are compared";
  EXPECT_EQ(ProtocolloProposto(*dm, 1, 2023), "00078");
  EXPECT_EQ(ProtocolloProposto(*dm, 7, 2024), "") << "a causal without VAT book";
}

// One desk's posting of a VAT document of book 10: a row with the protocol its lock gives.
QString registraConProtocollo(TDM& banco, qint64 nreg, const std::function<void()>& primaDelProtocollo = {}) {
  QString nprot;
  QString errore;
  // The function passed in may run more than once, since a rolled back attempt is repeated. It
  // therefore inserts its row again each time, and nprot ends with the value of the last run.
  // Returning true lets the transaction commit.
  EXPECT_TRUE(RegistraInTransazione(banco, [&] {
    EseguiContabile(banco.Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, LIBROIVA, DARE) "
                                  "VALUES (?, 1, '2024-03-15', 10, 0)", {nreg});
    // The hook runs after the transaction has written its row and before it asks for the protocol,
    // the point where another desk can slip in.
    if (primaDelProtocollo) primaDelProtocollo();
    // The number must be reserved inside the same transaction that stores it, so that no other
    // desk can take it before the commit.
    nprot = ProtocolloRiservato(banco, 1, 2024);
    EseguiContabile(banco.Conn(), "UPDATE REGISTRAZIONI SET NPROT = ? WHERE NREG = ?", {nprot, nreg});
    return true;
  }, &errore)) << errore.toStdString();
  return nprot;
}

// Two desks posting in one VAT book at the same moment: the one that read first and finds the
// other committed in between is rolled back and runs again, and each document ends with its own
// protocol, one after the other, with no row of the attempt that was undone.
TEST_F(Registrazioni, ProtocolloDiDueBanchiNelloStessoLibro) {
  // A second connection to the same accounting folder, playing the other desk.
  auto altro = cartella_->apriTDM();
  int tentativi = 0;
  QString dellAltro;
  const QString mio = registraConProtocollo(*dm, 101, [&] {
    // The other desk posts only during the first attempt. The repeated attempt must find no new
    // competitor, and registration 102 must not be inserted twice.
    if (++tentativi == 1) dellAltro = registraConProtocollo(*altro, 102);
  });
  // The first attempt is undone because registration 102 was committed in between. The second sees
  // protocol 00001 in use and gets 00002.
  EXPECT_EQ(tentativi, 2);
  EXPECT_EQ(dellAltro, "00001");
  EXPECT_EQ(mio, "00002");
  EXPECT_EQ(righe("NREG = 101"), 1) << "the undone attempt left nothing";
  EXPECT_EQ(righe("NPROT IS NULL"), 0);
  EXPECT_EQ(ProtocolloProposto(*dm, 1, 2024), "00003");
}

// The desk that comes second while the first holds the book waits for it, then gets the next
// protocol.
TEST_F(Registrazioni, ProtocolloAttendeIlBancoCheTieneIlLibro) {
  // An explicit transaction on the first desk's connection. It keeps the book reserved until
  // conferma is called further down.
  TransazioneFb primo(dm->Conn());
  ASSERT_TRUE(primo.aperta());
  EXPECT_EQ(ProtocolloRiservato(*dm, 1, 2024), "00001");
  // The reserved number has to be on a row before the commit, since the next protocol is worked
  // out from the stored rows.
  EseguiContabile(dm->Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, LIBROIVA, NPROT, DARE) "
                              "VALUES (201, 1, '2024-03-15', 10, '00001', 0)");
  // Read here while the other thread may be writing it, so it is atomic. The text secondo needs no
  // such care because it is read only after the join.
  std::atomic<bool> finito = false;
  QString secondo;
  std::thread banco([&] {
    // The second desk opens its own connection, in the thread that uses it.
    auto altro = cartella_->apriTDM();
    secondo = registraConProtocollo(*altro, 202);
    finito = true;
  });
  // Gives the second desk time to connect and reach the book before its state is checked.
  QThread::msleep(700);
  EXPECT_FALSE(finito) << "the second desk waits for the book";
  QString errore;
  // The commit must come before the join: the second desk waits for the book, so joining first
  // would leave both waiting for each other.
  EXPECT_TRUE(primo.conferma(&errore)) << errore.toStdString();
  banco.join();
  EXPECT_EQ(secondo, "00002");
  EXPECT_EQ(righe("NREG IN (201, 202)"), 2);
}

// One of the three operations on a stamped registration, with the message it must be refused with.
struct CasoBollato {
  int operazione;  // 0 change, 1 delete, 2 zero
  const char* messaggio;
};
class Bollato : public Registrazioni, public ::testing::WithParamInterface<CasoBollato> {};

TEST_P(Bollato, RifiutatoSenzaToccareNulla) {
  // A number in NREGBOL is what marks the row as printed in the official book.
  EseguiContabile(dm->Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DARE, NREGBOL) "
                              "VALUES (4, 1, '2024-03-15', '1101-0001', 10, 12)");
  std::optional<QString> rifiuto;
  // The change returns the refusal directly, the other two inside their outcome. All three end up
  // in the same variable for the checks below.
  switch (GetParam().operazione) {
    case 0: rifiuto = ModificaRifiutata(*dm, 4, kData); break;
    case 1: rifiuto = CancellaRegistrazioneDaGiornale(*dm, 4, kData).messaggio; break;
    default: rifiuto = AzzeraRegistrazione(*dm, 4, kData).messaggio; break;
  }
  ASSERT_TRUE(rifiuto.has_value());
  EXPECT_EQ(*rifiuto, GetParam().messaggio);
  EXPECT_TRUE(io.messaggi.isEmpty()) << "nothing is asked";
  EXPECT_DOUBLE_EQ(valore("SELECT DARE FROM REGISTRAZIONI"), 10.0);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Bollato,
    ::testing::Values(CasoBollato{0, "Impossibile modificare la registrazione in quanto stampata sul bollato."},
                      CasoBollato{1, "Impossibile cancellare la registrazione in quanto stampata sul bollato."},
                      CasoBollato{2, "Impossibile azzerare la registrazione in quanto stampata sul bollato."}));

TEST_F(Registrazioni, AzzeraECancellaUnDocumentoIva) {
  ASSERT_FALSE(documento(1, "1001-0001", 1000.0).has_value());
  SingolaRegistrazione sr(*dm, t);
  ASSERT_TRUE(sr.ApriEsistente());
  dm->TUnaReg().SetValue("CONTOSOTTOCONTO", "4001-0001");
  ASSERT_TRUE(dm->TUnaReg().Post());
  // Kept aside because the database steps below address the registration by number and date.
  const qint64 n = t.Registrazione;
  ASSERT_TRUE(dm->CopiaDaLocale());

  io.risposte = {PrimoPulsante};
  // Zeroing keeps the registration and its rows and sets the amounts to 0, in the journal as well
  // as in FATT.
  const EsitoAzione z = AzzeraRegistrazione(*dm, n, kData);
  ASSERT_TRUE(z.ok) << z.messaggio.toStdString();
  EXPECT_EQ(io.messaggi.last().testo, QStringLiteral("Vuoi veramente azzerare la registrazione numero %1?").arg(n));
  EXPECT_DOUBLE_EQ(valore("SELECT SUM(IMPONIBILE) + SUM(IVA) FROM FATT"), 0.0);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM FATT WHERE CODIVA = '22'"), 1) << "the code stays";
  // The head row is the one with the document total. It gets FORCE_TFATT 'S' together with the 0.
  EXPECT_EQ(righe("FORCE_TFATT = 'S' AND TFATT = 0"), 1);
  EXPECT_EQ(righe("DARE <> 0 OR AVERE <> 0"), 0);

  io.risposte = {PrimoPulsante + 1};
  // The second button means No: all three rows remain.
  EXPECT_FALSE(CancellaRegistrazioneDaGiornale(*dm, n, kData).ok) << "No keeps it";
  EXPECT_EQ(righe(), 3);
  io.risposte = {PrimoPulsante};
  // Unlike zeroing, deletion removes the journal rows and the VAT detail together.
  ASSERT_TRUE(CancellaRegistrazioneDaGiornale(*dm, n, kData).ok);
  EXPECT_EQ(io.messaggi.last().testo, QStringLiteral("Vuoi veramente cancellare la registrazione numero %1?").arg(n));
  EXPECT_EQ(righe(), 0);
  EXPECT_EQ(valore("SELECT COUNT(*) FROM FATT"), 0);
  // The registration no longer exists, and the operation says so in its result.
  EXPECT_EQ(AzzeraRegistrazione(*dm, n, kData).messaggio, "Registrazione non trovata.");
}

TEST_F(Registrazioni, CancellareUnaDerivataCancellaQuellaDaCuiViene) {
  // Registration 4 is the origin, and 5 and 6 point back to it. A reference of 0 is stored as NULL
  // in both NREG_REF and DATA_REF, which is why ref is bound twice.
  for (auto [nreg, ref] : {std::pair{4, 0}, std::pair{5, 4}, std::pair{6, 4}})
    EseguiContabile(dm->Conn(),
                    "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DARE, AVERE, NREG_REF, DATA_REF) "
                    "VALUES (?, 1, '2024-03-15', '1101-0001', 0, 0, NULLIF(?, 0), IIF(? = 0, NULL, DATE '2024-03-15'))",
                    {nreg, ref, ref});
  io.risposte = {PrimoPulsante};
  // The call names 6, but the deletion goes back to the registration it derives from. The question
  // names 4 as the one to delete and lists 5 and 6 as its derived ones.
  ASSERT_TRUE(CancellaRegistrazioneDaGiornale(*dm, 6, kData).ok);
  EXPECT_EQ(io.messaggi.last().testo,
            "Vuoi veramente cancellare la registrazione numero 4 e le registrazioni derivate numero 5, 6?");
  EXPECT_EQ(righe("NREG = 4"), 0);
}

TEST_F(Registrazioni, ConsensiDelleProcedureSuiBollati) {
  // Consenso asks two questions, and a No to the second is enough to refuse.
  io.risposte = {PrimoPulsante, PrimoPulsante + 1};
  EXPECT_FALSE(Consenso());
  io.risposte = {PrimoPulsante, PrimoPulsante};
  EXPECT_TRUE(Consenso());
  // ConsensoBollato asks one question, which uses up the only queued answer. The second call finds
  // no answer waiting and counts as not agreed.
  io.risposte = {PrimoPulsante};
  EXPECT_TRUE(ConsensoBollato());
  EXPECT_FALSE(ConsensoBollato());
}

}  // namespace

// Shared with the program's tests of the headless switches.
void PreparaPianoDiProva(TDM& dm) { Registrazioni::PreparaPiano(dm); }

}  // namespace orv::contabilita
