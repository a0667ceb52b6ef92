// The e-invoicing bridge, loaded and unloaded around every call, and the contacts library,
// loaded once and kept, against their recording stand-ins.
#include <gtest/gtest.h>

#include <QVariantList>

#include "core/bindings/ContattiGoogle.h"
#include "platform/PontiAbi.h"
#include "platform/dataset/MemTable.h"
#include "tests/bridges/SupportoPonti.h"
#include "tests/support/ServerHttpLocale.h"

namespace orv::test {
namespace {

// Has no SetUp: each test first links the libraries it needs, or none, and then creates the
// module, because a missing library is itself one of the cases.
class Ponti : public ::testing::Test {
 protected:
  void TearDown() override {
    // Does for tests that leave the module alive what others do by hand before dm.reset(): the
    // flag comes first, then the destruction.
    if (dm) dm->Logato = true;
  }
  CartellaProgramma cartella;
  InterazioneRegistrata interazione;
  std::unique_ptr<TDM_RK> dm;
  // The bridge's service on the loopback: an invoice posted gets its serial.
  ServerHttpLocale fe;
  // The three leading arguments of the service calls. It must stay below `fe`, since members are
  // initialised in order of declaration and the address is asked of the server.
  const QVariantList servizio{fe.url(QString()), QStringLiteral("utente"),
                              QStringLiteral("segreto")};
};

TEST_F(Ponti, SenzaPonteFEOgniChiamataRispondeDllNonRegistrata) {
  dm = NuovoDM(cartella, interazione);
  EXPECT_EQ(dm->Lancia_DLL_FE(QString(), QStringLiteral("FTPASENDDOCUMENT"), servizio),
            QVariant(QStringLiteral("ERRORE: DLL non registrata")));
}

TEST_F(Ponti, IlPonteFESiCaricaEScaricaAOgniChiamata) {
  cartella.collegaBridge(ufeov::NomeLibreria);
  fe.pubblica(QStringLiteral("/fatture"), "40817\n");
  dm = NuovoDM(cartella, interazione);
  // The name is given in lower case and the log shows it in upper case: unlike the accounting
  // bridge, this one does not depend on the case of the name.
  const QString risposta =
      dm->Lancia_DLL_FE(QString(), QStringLiteral("ftpasenddocument"),
                        servizio + QVariantList{QStringLiteral("<FatturaElettronica/>")})
          .toString();
  EXPECT_TRUE(risposta.contains(QStringLiteral("<codice>OK</codice>"))) << risposta.toStdString();
  // The service body is "40817" with a line end; the serial in the answer comes without it.
  EXPECT_TRUE(risposta.contains(QStringLiteral("<seriale>40817</seriale>")));
  // The library loads but lacks the function, which gives a different message from a missing
  // library, with the name in upper case.
  EXPECT_EQ(dm->Lancia_DLL_FE(QString(), QStringLiteral("Manca"), servizio),
            QVariant(QStringLiteral("ERRORE: Funzione MANCA non disponibile")));
  EXPECT_EQ(
      dm->Lancia_DLL_FE(QString(), QStringLiteral("FTPAREADACTIVEDOCUMENT"), QStringLiteral("x")),
      QVariant(QStringLiteral("ERRORE: esecuzione FTPAREADACTIVEDOCUMENT fallita")));
  // Three calls give three pairs of load and unload. The second pair has nothing between its lines
  // because "Manca" was never run; the third shows a failed function, whose library is unloaded
  // all the same. The plain string argument is logged as "x", not as a list.
  EXPECT_EQ(cartella.registro("UFEOV"),
            (QStringList{"UFEOV CARICAMENTO null",
                         "UFEOV FTPASENDDOCUMENT [\"" + fe.url(QString()) +
                             "\",\"utente\",\"segreto\",\"<FatturaElettronica/>\"]",
                         "UFEOV SCARICAMENTO null", "UFEOV CARICAMENTO null",
                         "UFEOV SCARICAMENTO null", "UFEOV CARICAMENTO null",
                         "UFEOV FTPAREADACTIVEDOCUMENT \"x\"", "UFEOV SCARICAMENTO null"}));
}

TEST_F(Ponti, SenzaLibreriaContattiNessunaTabellaCreata) {
  dm = NuovoDM(cartella, interazione);
  EXPECT_EQ(dm->Lancia_DLL_GoogleContacts(QString(), QStringLiteral("GETETICHETTE"), {}, {}, {}),
            QVariant(QStringLiteral("DLL NON TROVATA")));
  // The tables are prepared for a library that was found; without it both pointers stay null, so
  // code using them has to check.
  EXPECT_FALSE(dm->TMemEtichetteGoogle);
  EXPECT_FALSE(dm->TMemContattiGoogle);
  EXPECT_TRUE(dm->v_fiels_gcontacts.isEmpty());
}

TEST_F(Ponti, LaPrimaChiamataPreparaTabelleECaricaEInizializzaUnaVolta) {
  cartella.collegaBridge(gcontacts::NomeLibreria);
  dm = NuovoDM(cartella, interazione);
  const QVariantList seleziona{QStringLiteral("SELECT")};
  EXPECT_EQ(dm->Lancia_DLL_GoogleContacts(QString(), QStringLiteral("connettiARubrica"), seleziona,
                                          {}, {}),
            QVariant(QStringLiteral("Rubrica Orvilant")));
  ASSERT_TRUE(dm->TMemEtichetteGoogle && dm->TMemContattiGoogle);
  EXPECT_EQ(dm->TMemContattiGoogle->FieldCount(), NumeroCampiContatto);
  // Column 76 is UPLOAD_DATE in the table, while the list of names below has UPDLOAD_DATE at the
  // same position. The two spellings are checked separately and a change to one must not be
  // carried over to the other.
  EXPECT_EQ(dm->TMemContattiGoogle->Field(76).Nome, QStringLiteral("UPLOAD_DATE"));
  EXPECT_EQ(dm->TMemContattiGoogle->Field(3).Dimensione, 500);
  ASSERT_EQ(dm->v_fiels_gcontacts.size(), 84);
  EXPECT_EQ(dm->v_fiels_gcontacts.at(76).toString(), QStringLiteral("UPDLOAD_DATE"));
  EXPECT_EQ(dm->v_fiels_gcontacts.at(83).toString(), QStringLiteral("CANCELLATO"));
  // One value more than the 84 names, so the two lists cannot be walked with a single shared
  // bound.
  EXPECT_EQ(dm->v_values_gcontacts.size(), 85);
  EXPECT_EQ(dm->Lancia_DLL_GoogleContacts(QString(), QStringLiteral("NonCe"), {}, {}, {}),
            QVariant(QStringLiteral("ERRORE: FUNZIONE \"NONCE\" NON CARICATA")));
  EXPECT_NE(dm->Handle_GoogleContacts, 0u);
  // The first call's arguments also go to the initialisation, wrapped in a further list:
  // [["SELECT"]]. The unknown "NonCe" adds no line and, as the single load line shows, does not
  // cause a reload.
  EXPECT_EQ(cartella.registro("DLLGoogleContacts"),
            (QStringList{"DLLGoogleContacts CARICAMENTO null",
                         "DLLGoogleContacts INIZIALIZZADLLGOOGLECONTACTS [[\"SELECT\"]]",
                         "DLLGoogleContacts CONNETTIARUBRICA [[\"SELECT\"],null,null]"}));
  // Emptied here so that the next comparison sees nothing but the closing of the module.
  cartella.svuotaRegistro();
  dm->Logato = true;
  dm.reset();
  // TERMINATE has to run while the library is still loaded, hence before the unload line. The
  // unfiltered log also shows that no other library was touched.
  EXPECT_EQ(cartella.registro(), (QStringList{"DLLGoogleContacts TERMINATE [\"\",\"\",\"\"]",
                                              "DLLGoogleContacts SCARICAMENTO null"}));
}

TEST_F(Ponti, LaFineDelModuloChiudeTutteLeLibrerieCaricate) {
  cartella.collegaTarvessa();
  cartella.collegaBridge(dllkq::NomeLibreria);
  cartella.creaContabilita();
  dm = NuovoDM(cartella, interazione);
  // One call to each library is enough to have both loaded, which is what makes the module close
  // them at its end.
  dm->Lancia_DLL_Listini(QString(), QStringLiteral("HideShow"), QVariantList{true},
                         dm->_Handle_Listini);
  dm->Lancia_DLL_Ludrafin(QString(), QStringLiteral("ConfigurazioneConti"), QVariantList{},
                          nullptr);
  cartella.svuotaRegistro();
  dm->Logato = true;
  dm.reset();
  const QStringList r = cartella.registro();
  ASSERT_GE(r.size(), 3);
  // The order is fixed for the first three lines: the price-list library is closed before the
  // accounting one. Lines that follow are left free.
  EXPECT_EQ(r.mid(0, 3), (QStringList{"Tarvessa DESTROYLISTINI null",
                                      "Tarvessa dxFinalizeGDIPlus null", "DLL_KQ Finalizza [0]"}));
}

}  // namespace
}  // namespace orv::test
