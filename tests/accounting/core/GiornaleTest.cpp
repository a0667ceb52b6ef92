// Journal services on a real accounting database: the cached registration and its store, the
// row and VAT-line checks, the admission of a date, causal facts, codes and conversions.
#include <gtest/gtest.h>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetInCache.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// Gives each test its own accounting database, a TDM on it and three accounts that rows can be
// booked on. A registration is opened with CopiaALocale, gets its rows in the cache through riga,
// where Post checks them, and reaches the database only with CopiaDaLocale. The tests therefore
// look at both sides: TUnaReg and LocFatt for the cache, righe and direct queries for the tables.
// Messages meant for the user land in io, where they can be checked.
class Giornale : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    // Each account gets the sub-account 0001, so the rows name it as "1001-0001". A bare "1001" is
    // not in the plan until a test adds it.
    for (const char* c : {"1001", "2001", "3001"})
      EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, DESCR) VALUES (?, '0001', ?)",
                      {c, QStringLiteral("Conto %1").arg(c)});
  }

  // One row appended to the cached registration and posted.
  bool riga(qint64 nreg, const QDate& data, int nriga, const QString& csp, double dare, double avere,
            const QString& valuta = "EUR", const QString& descrizione = "Riga") {
    DataSetInCache& r = dm->TUnaReg();
    if (!r.Append()) return false;
    r.SetValue("NREG", nreg);
    r.SetValue("NRIGA", nriga);
    r.SetValue("DATA", data);
    r.SetValue("CONTOSOTTOCONTO", csp);
    r.SetValue("DESCRIZIONE", descrizione);
    r.SetValue("CAUSALE", 0);
    r.SetValue("VALUTA", valuta);
    r.SetValue("DARE", dare);
    r.SetValue("AVERE", avere);
    // The checks on account and currency run here. After a refusal the row is still open with its
    // values, so a test that goes on with the registration calls Cancel first.
    return r.Post();
  }

  // Counts rows in the database, not in the cache; dove is placed in the WHERE clause as it
  // stands.
  int righe(const QString& dove = "1=1") {
    return ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM REGISTRAZIONI WHERE " + dove).toInt();
  }

  InterazioneRegistrata io;
  // Has to follow io, which it refers to: members are built in this order and destroyed in the
  // reverse one.
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  // Declared last, so it is destroyed first, while the folder with its database file and the
  // recorder of messages still exist.
  std::unique_ptr<TDM> dm;
};

const QDate kData(2024, 3, 15);

// Follows a registration through its whole life: opened empty, filled, stored, opened again,
// changed and stored once more.
TEST_F(Giornale, DueRigheSonoUnaRegistrazioneScrittaInsieme) {
  // The number 0 asks for a new registration, so the cache opens with its fields and no rows.
  dm->CopiaALocale(0, kData);
  EXPECT_EQ(dm->TUnaReg().RecordCount(), 0);
  const qint64 n = dm->GetUltimaReg(2024);
  ASSERT_TRUE(riga(n, kData, 1, "1001-0001", 100, 0));
  ASSERT_TRUE(riga(n, kData, 2, "2001-0001", 0, 100));
  // Both amounts are zero, so this row can be added now and deleted later without upsetting the
  // balance.
  ASSERT_TRUE(riga(n, kData, 3, "3001-0001", 0, 0));
  EXPECT_EQ(righe(), 0) << "nothing reaches the database before the store";
  QString errore;
  ASSERT_TRUE(dm->CopiaDaLocale(n, kData, &errore)) << errore.toStdString();
  EXPECT_EQ(righe(QStringLiteral("NREG = %1").arg(n)), 3);
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT CONTO FROM REGISTRAZIONI WHERE NRIGA = 2").toString().trimmed(),
            "2001");
  // A successful store closes the cache; more work on the registration needs a new CopiaALocale.
  EXPECT_FALSE(dm->TUnaReg().Active());

  // Opened again, a changed amount and a deleted row are what the next store writes.
  // (The store takes balanced registrations only: both amounts change together.)
  dm->CopiaALocale(n, kData);
  ASSERT_EQ(dm->TUnaReg().RecordCount(), 3);
  dm->TUnaReg().Last();
  ASSERT_TRUE(dm->TUnaReg().Delete());
  for (auto [nriga, campo] : {std::pair{1, "DARE"}, std::pair{2, "AVERE"}}) {
    ASSERT_TRUE(dm->TUnaReg().Locate("NRIGA", nriga));
    ASSERT_TRUE(dm->TUnaReg().Edit());
    dm->TUnaReg().SetValue(campo, 55.5);
    ASSERT_TRUE(dm->TUnaReg().Post());
  }
  ASSERT_TRUE(dm->CopiaDaLocale(n, kData, &errore)) << errore.toStdString();
  EXPECT_EQ(righe(), 2);
  EXPECT_DOUBLE_EQ(ValoreContabile(dm->Conn(), "SELECT DARE FROM REGISTRAZIONI WHERE NRIGA = 1").toDouble(), 55.5);
}

// A store is all or nothing: the first row is good, yet it must not stay in the table when the
// second is refused. The cache keeps both rows, so correcting one of them is enough to store
// again.
TEST_F(Giornale, UnaRigaRifiutataDalDatabaseNonLasciaNullaEMantieneLeCache) {
  dm->CopiaALocale(0, kData);
  ASSERT_TRUE(riga(7, kData, 1, "1001-0001", 100, 0));
  // Post accepts the 101 characters; it is the database that refuses them, and only at the store.
  ASSERT_TRUE(riga(7, kData, 2, "2001-0001", 0, 100, "EUR", QString(101, 'x')));
  QString errore;
  EXPECT_FALSE(dm->CopiaDaLocale(7, kData, &errore));
  EXPECT_FALSE(errore.isEmpty()) << "the database's words come back";
  EXPECT_EQ(righe(), 0);
  EXPECT_EQ(dm->TUnaReg().RecordCount(), 2) << "the user can mend the row and store again";
  dm->TUnaReg().Last();
  ASSERT_TRUE(dm->TUnaReg().Edit());
  dm->TUnaReg().SetValue("DESCRIZIONE", "Corretta");
  ASSERT_TRUE(dm->TUnaReg().Post());
  ASSERT_TRUE(dm->CopiaDaLocale(7, kData, &errore)) << errore.toStdString();
  EXPECT_EQ(righe(), 2);
}

TEST_F(Giornale, ContoNonTrovatoRifiutaLaRiga) {
  dm->CopiaALocale(0, kData);
  EXPECT_FALSE(riga(1, kData, 1, "9999-0001", 10, 0));
  EXPECT_TRUE(io.testi().contains("Conto non trovato."));
  // The refused account is also wiped from the row, which leaves "--", the separators with nothing
  // between them.
  EXPECT_EQ(dm->TUnaReg().Value("CONTOSOTTOCONTO").toString(), "--");
  dm->TUnaReg().Cancel();
  // Now 1001 exists, but 1001-0001 lies below it, so the refusal has another reason and another
  // message than for an unknown account.
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, DESCR) VALUES ('1001', 'Mastro')");
  EXPECT_FALSE(riga(1, kData, 1, "1001", 10, 0)) << "an account with sub-accounts below";
  EXPECT_TRUE(io.testi().contains("Impossibile utilizzare questo conto."));
}

// A registration's checks share one read transaction: they still see what another desk commits
// meanwhile, a new account as much as a sub-ledger that makes an account unusable.
TEST_F(Giornale, ControlliVedonoIlPianoCambiatoDaUnAltraScrivania) {
  // A second TDM on the same folder has its own connection and plays the other desk.
  std::unique_ptr<TDM> altra = cartella_->apriTDM();
  dm->CopiaALocale(0, kData);
  const qint64 n = dm->GetUltimaReg(2024);
  // Posting a first row before the other desk writes means that the checks have already read the
  // plan once. A view frozen at that moment would miss the changes below.
  ASSERT_TRUE(riga(n, kData, 1, "1001-0001", 10, 0));
  EseguiContabile(altra->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, DESCR) VALUES ('4001', '0001', 'Nuovo')");
  EXPECT_TRUE(riga(n, kData, 2, "4001-0001", 0, 10));
  EXPECT_EQ(dm->TUnaReg().Value("LookConto").toString(), "Nuovo");
  // The new sub-ledger C1 lies below 1001-0001, so the account that row 1 could still use is
  // refused for row 3.
  EseguiContabile(altra->Conn(),
                  "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES ('1001', '0001', 'C1', 'P')");
  EXPECT_FALSE(riga(n, kData, 3, "1001-0001", 0, 0));
  EXPECT_TRUE(io.testi().contains("Impossibile utilizzare questo conto."));
  dm->TUnaReg().Cancel();
  QString errore;
  // Row 1 was posted while its account was still usable, and the store takes it together with row
  // 2.
  ASSERT_TRUE(dm->CopiaDaLocale(n, kData, &errore)) << errore.toStdString();
  EXPECT_EQ(righe(), 2);
}

TEST_F(Giornale, NuovaRegistrazioneSenzaRigheLetteNeppureConNumeroZero) {
  // A stored row that really has number 0: a query for NREG = 0 would bring it into the new
  // registration.
  EseguiContabile(dm->Conn(),
                  "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, CONTO, SOTTOCONTO, DARE, "
                  "AVERE) VALUES (0, 1, ?, '1001-0001', '1001', '0001', 0, 0)",
                  {kData});
  for (int volta = 0; volta < 2; ++volta) {
    dm->CopiaALocale(0, kData);
    EXPECT_EQ(dm->TUnaReg().RecordCount(), 0);
    // Although no rows are read, both caches must have their fields, or riga could not set
    // anything.
    EXPECT_GE(dm->TUnaReg().FindField("CONTOSOTTOCONTO"), 0);
    EXPECT_GE(dm->LocFatt().FindField("CODIVA"), 0);
    const qint64 n = dm->GetUltimaReg(2024);
    ASSERT_TRUE(riga(n, kData, 1, "1001-0001", 5, 0));
    ASSERT_TRUE(riga(n, kData, 2, "2001-0001", 0, 5));
    QString errore;
    ASSERT_TRUE(dm->CopiaDaLocale(n, kData, &errore)) << errore.toStdString();
  }
  EXPECT_EQ(righe("NREG = 0"), 1);
  // The old row with number 0 and two rows from each round: 1 + 2 + 2 = 5. The second round has
  // not replaced the first.
  EXPECT_EQ(righe(), 5);
}

// The read transaction ends before the connection is opened again: no attachment is left over.
TEST_F(Giornale, RiconnessioneDuranteUnaRegistrazioneNonLasciaAttacchi) {
  dm->CopiaALocale(0, kData);
  const qint64 n = dm->GetUltimaReg(2024);
  ASSERT_TRUE(riga(n, kData, 1, "1001-0001", 10, 0));
  // Reconnects in the middle of a registration. The cached row must survive, because the second
  // one is added afterwards and both are stored together.
  ASSERT_TRUE(dm->ConnettiDB(cartella_->fileConf()));
  // Firebird lists the open connections in MON$ATTACHMENTS. Leaving out this one and those of the
  // system, any other would be the old connection still held.
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                        "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")
                .toInt(),
            0);
  ASSERT_TRUE(riga(n, kData, 2, "2001-0001", 0, 10));
  QString errore;
  ASSERT_TRUE(dm->CopiaDaLocale(n, kData, &errore)) << errore.toStdString();
  EXPECT_EQ(righe(), 2);
}

TEST_F(Giornale, LireConvertiteUnaVoltaSola) {
  dm->CopiaALocale(0, QDate(2001, 5, 2));
  // 193627 / 1936.27 = 100, and the currency of the row becomes EUR along with the amount.
  ASSERT_TRUE(riga(1, QDate(2001, 5, 2), 1, "1001-0001", 193627, 0, "LIT"));
  EXPECT_DOUBLE_EQ(dm->TUnaReg().Value("DARE").toDouble(), 100.0);
  EXPECT_EQ(dm->TUnaReg().Value("VALUTA").toString(), "EUR");
  // Posting again with nothing changed must not convert again: a second division would turn 100
  // into about 0.05.
  ASSERT_TRUE(dm->TUnaReg().Edit());
  ASSERT_TRUE(dm->TUnaReg().Post());
  EXPECT_DOUBLE_EQ(dm->TUnaReg().Value("DARE").toDouble(), 100.0);
}

// InValuta tells a missing rate by an empty result and InValutaP by the text "0"; each call gives
// the message, hence 2. From EUR to LIT the result has no decimals, so 1936.27 becomes 1936.
TEST_F(Giornale, CambioMancanteFermaLaRiga) {
  EXPECT_FALSE(dm->InValuta("USD", "EUR", 1, "V", 1).has_value());
  EXPECT_EQ(dm->InValutaP("USD", "EUR", 1, "V", 1), "0");
  EXPECT_EQ(io.testi().count("Tasso di conversione non trovato."), 2);
  EXPECT_DOUBLE_EQ(*dm->InValuta("EUR", "LIT", 1, "V", 1), 1936);
  dm->CopiaALocale(0, kData);
  EXPECT_FALSE(riga(1, kData, 1, "1001-0001", 10, 0, "USD"));
}

struct CasoIva {
  const char* valuta;
  double imponibile, aliquota, iva;
};
class RigaIva : public Giornale, public ::testing::WithParamInterface<CasoIva> {};

// ImpostaCampoLocFatt does more than SetValue: setting the rate and then the taxable amount also
// fills IVA. The currency is set first because the rounding depends on it.
TEST_P(RigaIva, IvaDallImponibile) {
  const CasoIva& c = GetParam();
  dm->CopiaALocale(0, kData);
  DataSetInCache& f = dm->LocFatt();
  ASSERT_TRUE(f.Append());
  f.SetValue("VALUTA", c.valuta);
  ASSERT_TRUE(dm->ImpostaCampoLocFatt("IVA_PERC", c.aliquota));
  ASSERT_TRUE(dm->ImpostaCampoLocFatt("IMPONIBILE", c.imponibile));
  EXPECT_NEAR(f.Value("IVA").toDouble(), c.iva, 1e-9);
  EXPECT_FALSE(f.Post()) << "a line without VAT code is not stored";
  f.SetValue("CODIVA", "22");
  EXPECT_TRUE(f.Post());
  EXPECT_GT(f.Value("MASTER_ID").toLongLong(), 0);
}

// 22% of 100.01 is 22.0022: LIT goes up to 22.01, EUR to the nearest cent, 22.00. 10% of 10.05 is
// 1.005, which a double holds slightly below the half, and it must still give 1.01.
INSTANTIATE_TEST_SUITE_P(Tabella, RigaIva,
                         ::testing::Values(CasoIva{"EUR", 100.00, 22, 22.00},
                                           CasoIva{"LIT", 100.00, 22, 22.00},
                                           CasoIva{"LIT", 100.01, 22, 22.01},
                                           CasoIva{"EUR", 100.01, 22, 22.00},
                                           CasoIva{"EUR", 10.05, 10, 1.01}));

// One row already in the journal and the answer expected for a new registration. In segni the
// columns stand before the equals sign and their values after it, both separated by semicolons.
struct CasoAmmissione {
  const char* nome;
  const char* segni;  // columns set on the later row of book 10
  int causale;
  QDate dopo;
  bool protocolloAutomatico;
  int atteso;
};
class Ammissione : public Giornale, public ::testing::WithParamInterface<CasoAmmissione> {};

TEST_P(Ammissione, RegIsPossible) {
  const CasoAmmissione& c = GetParam();
  // "NREGBOL;IVAREG=5;3" becomes the columns "NREGBOL, IVAREG" and the values "5, 3". The values
  // go into the SQL as written, so a text needs its own quotes, as in NPROT='00001'.
  EseguiContabile(dm->Conn(),
                  QStringLiteral("INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, "
                                 "LIBROIVA, DARE, AVERE, %1) VALUES (1, 1, ?, '1001-0001', 10, 1, 0, %2)")
                      .arg(QString::fromLatin1(c.segni).section('=', 0, 0).replace(';', ','),
                           QString::fromLatin1(c.segni).section('=', 1).replace(';', ',')),
                  {c.dopo});
  if (c.protocolloAutomatico) dm->WriteStringIniFile("Conti", "Protocollo_Automatico", "S");
  EXPECT_EQ(dm->RegIsPossible(QDate(2024, 3, 1), c.causale), c.atteso);
}

// The date asked for is 1 March 2024. A later row with NREGBOL gives 2, even when IVAREG is set
// too. IVAREG alone gives 1, but only within the same year and for a causale with a VAT book,
// which 7 has not. NPROT gives 3 only with automatic protocols. A row of 1 February blocks
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Tabella, Ammissione,
    ::testing::Values(
        CasoAmmissione{"GiornaleDopo", "NREGBOL=5", 1, QDate(2024, 6, 1), false, 2},
        CasoAmmissione{"GiornaleERegistroDopo", "NREGBOL;IVAREG=5;3", 1, QDate(2024, 6, 1), false, 2},
        CasoAmmissione{"RegistroDopo", "IVAREG=3", 1, QDate(2024, 6, 1), false, 1},
        CasoAmmissione{"RegistroAnnoDopo", "IVAREG=3", 1, QDate(2025, 1, 2), false, 0},
        CasoAmmissione{"ProtocolliSenzaAutomatico", "NPROT='00001'", 1, QDate(2024, 6, 1), false, 0},
        CasoAmmissione{"ProtocolliAutomatici", "NPROT='00001'", 1, QDate(2024, 6, 1), true, 3},
        CasoAmmissione{"SenzaLibroRegistroDopo", "IVAREG=3", 7, QDate(2024, 6, 1), false, 0},
        CasoAmmissione{"SenzaLibroGiornaleDopo", "NREGBOL=3", 7, QDate(2024, 6, 1), false, 2},
        CasoAmmissione{"GiornalePrima", "NREGBOL=3", 1, QDate(2024, 2, 1), false, 0}),
    [](const auto& i) { return std::string(i.param.nome); });

// The causali come with the prepared database. An unknown one, 999, is no error: it answers with 0
// or an empty text.
TEST_F(Giornale, FattiDelleCausali) {
  EXPECT_EQ(dm->GetLibroIva(1), 10);
  EXPECT_EQ(dm->GetLibroIva(999), 0);
  EXPECT_EQ(dm->GetTipoLibro(3), "A");
  EXPECT_EQ(dm->GetSegno(5), -1);
  EXPECT_EQ(dm->GetSegno(7), 1) << "no VAT book";
  EXPECT_EQ(dm->GetSemplificata(8), "S");
  EXPECT_EQ(dm->GetSemplificata(999), "");
  EXPECT_EQ(dm->GetReverse(12), "S");
  EXPECT_EQ(dm->GetDescrCausale(1), "Fattura di VENDITA");
  EXPECT_EQ(dm->GetDescrCausale(999), "");
  EXPECT_TRUE(dm->GetIVASospesa(6));
  EXPECT_FALSE(dm->GetIVASospesa(7));
  EXPECT_TRUE(dm->GetIVASospesaStorno(7));
  EXPECT_FALSE(dm->GetWizard(1));
  // GetWizard depends on rows in the table CAUSALE, so the same causale answers false before this
  // insert and true after it.
  EseguiContabile(dm->Conn(), "INSERT INTO CAUSALE (MASTER_ID, CAUSALE, DARE, AVERE) VALUES (1, 1, '1001-0001', NULL)");
  EXPECT_TRUE(dm->GetWizard(1));
}

struct CasoCodice {
  const char* filtro;
  QStringList valori;
  const char* atteso;
};
class ProssimoCodiceCausale : public Giornale, public ::testing::WithParamInterface<CasoCodice> {};

// The codes are stored in the DARE column, each under its own MASTER_ID, and the next one is asked
// for with the filter.
TEST_P(ProssimoCodiceCausale, QueryProssimoCodice) {
  int id = 100;
  for (const QString& v : GetParam().valori)
    EseguiContabile(dm->Conn(), "INSERT INTO CAUSALE (MASTER_ID, CAUSALE, DARE) VALUES (?, 1, ?)", {id++, v});
  EXPECT_EQ(dm->QueryProssimoCodice("DARE", "CAUSALE", GetParam().filtro), GetParam().atteso);
}

// The highest matching code goes up by one and keeps its width: C0099 gives C0100, and 017/24
// gives 018/24 without regard to 999/23. With no match the fixed part of the filter comes back, or
// 1 if there is none. A filter without a wildcard gives 1 as well. A quote in the filter is
// ordinary text that matches nothing here.
INSTANTIATE_TEST_SUITE_P(Tabella, ProssimoCodiceCausale,
                         ::testing::Values(CasoCodice{"C%", {"C0007", "C0099", "D0500"}, "C0100"},
                                           CasoCodice{"%/24", {"017/24", "003/24", "999/23"}, "018/24"},
                                           CasoCodice{"A%", {"A0099"}, "A0100"},
                                           CasoCodice{"C%", {}, "C"},
                                           CasoCodice{"%", {}, "1"},
                                           CasoCodice{"C0001", {"C0001"}, "1"},
                                           CasoCodice{"C%' OR 1=1 --", {"C0099"}, "C"}));

// Table and column names become part of the statement itself, unlike the filter, so a name that is
// not a plain identifier raises an error before a code is looked for.
TEST_F(Giornale, NomiNonIdentificatoriRifiutati) {
  EXPECT_THROW(dm->QueryProssimoCodice("DARE", "CAUSALE; DROP TABLE PDC", "C%"), ErroreDatabase);
}

// Causale 8 is a simplified one: its invoice row also produces a VAT line in FATT. Both belong to
// one transaction, so a refused journal row must take the VAT line with it.
TEST_F(Giornale, SemplificataScrittaNellaStessaTransazione) {
  const QDate d(2024, 4, 10);
  dm->CopiaALocale(0, d);
  DataSetInCache& r = dm->TUnaReg();
  ASSERT_TRUE(r.Append());
  for (auto [campo, valore] : std::initializer_list<std::pair<const char*, QVariant>>{
           {"NREG", 3}, {"NRIGA", 1}, {"DATA", d}, {"CONTOSOTTOCONTO", "1001-0001"},
           {"CAUSALE", 8}, {"FATTURA", "S"}, {"DARE", 122.0}, {"AVERE", 0.0}, {"VALUTA", "EUR"}})
    r.SetValue(campo, valore);
  ASSERT_TRUE(r.Post());
  // Post fills TFATT from the amount of the row, since FATTURA is "S".
  EXPECT_DOUBLE_EQ(r.Value("TFATT").toDouble(), 122.0);
  ASSERT_TRUE(riga(3, d, 2, "2001-0001", 0, 122, "EUR", QString(101, 'x')));
  QString errore;
  EXPECT_FALSE(dm->CopiaDaLocale(3, d, &errore));
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM FATT").toInt(), 0)
      << "the VAT line goes with the refused registration";
  r.Last();
  ASSERT_TRUE(r.Edit());
  r.SetValue("DESCRIZIONE", "Ricavo");
  ASSERT_TRUE(r.Post());
  ASSERT_TRUE(dm->CopiaDaLocale(3, d, &errore)) << errore.toStdString();
  // The corrected store writes one VAT line. Blanks are removed because fixed-width columns come
  // back padded.
  EXPECT_EQ(ValoreContabile(dm->Conn(),
                            "SELECT CODIVA || '|' || ANNOREG || '|' || CAST(IMPONIBILE AS INTEGER) FROM FATT")
                .toString()
                .remove(' '),
            "FCI|2024|122");
}

TEST_F(Giornale, SplitPaymentEClonazione) {
  // ESIG 'S' is what marks a code as split payment; the second code has the same rate without it.
  EseguiContabile(dm->Conn(), "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA, ESIG) VALUES ('22SP', 'SPLIT', 22, 'S')");
  EseguiContabile(dm->Conn(), "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA) VALUES ('22', 'ORD', 22)");
  dm->CopiaALocale(0, kData);
  DataSetInCache& f = dm->LocFatt();
  for (const char* codice : {"22SP", "22"}) {
    ASSERT_TRUE(f.Append());
    f.SetValue("NREG", 9);
    f.SetValue("ANNOREG", "2024");
    f.SetValue("VALUTA", "EUR");
    // The rate is not set here: choosing the code has to bring 22 from the IVA table, so that the
    // taxable amount of 100 gives a tax of 22.
    ASSERT_TRUE(dm->ImpostaCampoLocFatt("CODIVA", codice));
    ASSERT_TRUE(dm->ImpostaCampoLocFatt("IMPONIBILE", 100.0));
    ASSERT_TRUE(f.Post());
  }
  // Both lines carry 22 of tax, but only the one with 22SP counts, so the sum is 22 and not 44.
  EXPECT_DOUBLE_EQ(dm->ImportoSplitPayLocale(), 22.0);
  // Copies the two cached lines to registration 10, still in the cache. The store for 9 then
  // writes all four, and the copies are the two with MASTER_ID_REF filled.
  dm->ClonaFatt(10, 2024);
  EXPECT_EQ(f.RecordCount(), 4);
  QString errore;
  ASSERT_TRUE(dm->CopiaDaLocale(9, kData, &errore)) << errore.toStdString();
  EXPECT_DOUBLE_EQ(dm->ImportoSplitPay(9, kData), 22.0);
  EXPECT_DOUBLE_EQ(dm->ImportoSplitPay(10, kData), 22.0);
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM FATT WHERE MASTER_ID_REF IS NOT NULL").toInt(), 2);
}

TEST_F(Giornale, ContiDelPiano) {
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR, PARTITAIVA, CEPP) "
                              "VALUES ('3001', '0001', 'C1', 'Cliente uno', '01234567890', 'E')");
  ContoEstratto c;
  EXPECT_TRUE(dm->EstraiContoSottoConto("3001-0001-C1", &c));
  EXPECT_EQ(c.RagSoc, "Cliente uno");
  EXPECT_EQ(c.PIVA, "01234567890");
  // The same c was filled by the call above: an account that is not found has to empty it, or the
  // caller would go on with the name and VAT number of another one.
  EXPECT_FALSE(dm->EstraiContoSottoConto("8888", &c));
  EXPECT_TRUE(c.Conto.isEmpty() && c.RagSoc.isEmpty() && c.PIVA.isEmpty());
  // True for an account that has sub-ledgers below it, not for the sub-ledger itself nor for an
  // account without them.
  EXPECT_TRUE(dm->IsPartitario("3001-0001"));
  EXPECT_FALSE(dm->IsPartitario("3001-0001-C1"));
  EXPECT_FALSE(dm->IsPartitario("1001-0001"));
  // The 'E' stands only on the row of C1, while the question is about 3001-0001 above it.
  EXPECT_TRUE(dm->IsContoEconomico("3001-0001"));
  EXPECT_FALSE(dm->IsContoEconomico("1001-0001"));
  EXPECT_FALSE(dm->HasRegRef(0, kData));
}

}  // namespace
}  // namespace orv::contabilita
