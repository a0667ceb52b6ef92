// The price-list library's binding against its recording stand-in: what loads when, what a
// missing or raising export answers, and the groups read right after loading.
#include <gtest/gtest.h>

#include <QVariantList>

#include "core/bindings/LetturaXML.h"
#include "core/bindings/LibreriaListini.h"
#include "tests/bridges/SupportoPonti.h"

namespace orv::test {
namespace {

const QString kCreate = QStringLiteral(
    "Tarvessa CREATELISTINI [\"XQ5TPG\",null,null,null,null,null,null,false,null,null,null,1,0,0]");

class LibreriaListini : public ::testing::Test {
 protected:
  // Closing the library resets the stand-in when the tests share one process.
  void TearDown() override {
    // The module closes the library on destruction only if Logato is set, and dm is destroyed
    // after TearDown. The check is needed because a test may already have reset dm.
    if (dm) dm->Logato = true;
  }
  // Passes dm's own handle, which goes from 0 to non-zero on the first call and back to 0 on
  // DESTROYLISTINI. The default argument is a one-element list, logged as [true].
  QVariant chiama(const QString& quale, const QVariant& par = QVariantList{true}) {
    return dm->Lancia_DLL_Listini(QString(), quale, par, dm->_Handle_Listini);
  }
  void prepara(const QString& variante = QString()) {
    cartella.collegaTarvessa(variante);
    dm = NuovoDM(cartella, interazione);
  }
  CartellaProgramma cartella;
  InterazioneRegistrata interazione;
  // Declared after the folder and the message recorder, so it is destroyed before them and can
  // still use both while closing the library.
  std::unique_ptr<TDM_RK> dm;
};

TEST_F(LibreriaListini, SenzaLibreriaOgniChiamataRisponde1000ENienteSiCarica) {
  dm = NuovoDM(cartella, interazione);
  for (const char* quale : {"HideShow", "CREATELISTINI", "GETELENCOLIS", "DESTROYLISTINI"})
    EXPECT_EQ(chiama(QString::fromLatin1(quale)), QVariant(CodiceListini::LibreriaAssente))
        << quale;
  EXPECT_EQ(dm->_Handle_Listini, 0u);
  EXPECT_TRUE(dm->ListaGrossistiLISTINI.isEmpty());
  EXPECT_TRUE(cartella.registro().isEmpty());
}

TEST_F(LibreriaListini, LaPrimaChiamataCaricaCreaLeggeIGruppiPoiEsegue) {
  prepara();
  chiama(QStringLiteral("HideShow"));
  // The order matters: graphics support comes first, then creation, then the groups, and the
  // requested export runs last. With the handle set, a second call goes straight to the export.
  EXPECT_EQ(cartella.registro(),
            (QStringList{"Tarvessa CARICAMENTO null", "Tarvessa dxInitializeGDIPlus null", kCreate,
                         "Tarvessa GETELENCOLIS null", "Tarvessa HIDESHOW [true]"}));
  EXPECT_NE(dm->_Handle_Listini, 0u);
  EXPECT_EQ(dm->ListaGrossistiLISTINI, (QStringList{"ACME", "MET"}));
  cartella.svuotaRegistro();
  chiama(QStringLiteral("HideShow"));
  EXPECT_EQ(cartella.registro(), QStringList{"Tarvessa HIDESHOW [true]"});
}

TEST_F(LibreriaListini, SenzaGDIPlusPrimaMeno3000PoiDirettamenteLEsportazione) {
  prepara(QStringLiteral("senza_gdiplus"));
  // The first call stops with the code, yet the library stays loaded and the handle is kept. The
  // next call therefore skips the startup steps and reaches the export.
  EXPECT_EQ(chiama(QStringLiteral("HideShow")), QVariant(CodiceListini::SenzaGDIPlus));
  EXPECT_NE(dm->_Handle_Listini, 0u);
  cartella.svuotaRegistro();
  chiama(QStringLiteral("HideShow"));
  EXPECT_EQ(cartella.registro(), QStringList{"Tarvessa HIDESHOW [true]"});
}

TEST_F(LibreriaListini, UnaFinestraZeroLasciaUnaVoceVuotaNeiGruppi) {
  prepara(QStringLiteral("finestra_zero"));
  chiama(QStringLiteral("HideShow"));
  // The list holds one empty string and is not an empty list, so code that counts groups sees 1
  // here. GETELENCOLIS is not called at all.
  EXPECT_EQ(dm->ListaGrossistiLISTINI, QStringList{QString()});
  EXPECT_FALSE(cartella.registro().contains("Tarvessa GETELENCOLIS null"));
}

TEST_F(LibreriaListini, UnCodiceDiErroreNonDiventaMaiUnGruppo) {
  prepara(QStringLiteral("solleva"));
  // GETELENCOLIS raises inside the first call: no "-4000" group; HIDESHOW raises too.
  EXPECT_EQ(chiama(QStringLiteral("HideShow")), QVariant(CodiceListini::Eccezione));
  EXPECT_TRUE(dm->ListaGrossistiLISTINI.isEmpty());
  // Each chiama raises again. CodiceErroreListini recognises the code, and RispostaListini turns
  // it into an invalid value so that it cannot pass for data.
  EXPECT_TRUE(CodiceErroreListini(chiama(QStringLiteral("HideShow"))));
  EXPECT_FALSE(RispostaListini(chiama(QStringLiteral("HideShow"))).isValid());
}

TEST_F(LibreriaListini, EsportazioneAssenteMeno200EHandleResta) {
  prepara();
  EXPECT_EQ(chiama(QStringLiteral("NonEsiste")), QVariant(CodiceListini::SenzaEsportazione));
  EXPECT_NE(dm->_Handle_Listini, 0u);
  // The handle left by the failed call is still usable. The name is given in small letters and the
  // export is still found, and its answer ends with a semicolon after the last item.
  EXPECT_EQ(RispostaListini(chiama(QStringLiteral("getelencoschedesco"), QVariantList{QString()})),
            QVariant(QStringLiteral("DEFAULT;PROMO;")));
}

TEST_F(LibreriaListini, SenzaCreateListiniMeno100AllaChiamataDiretta) {
  prepara(QStringLiteral("senza_createlistini"));
  EXPECT_EQ(chiama(QStringLiteral("CREATELISTINI"), QVariantList{}),
            QVariant(CodiceListini::SenzaCreateListini));
}

TEST_F(LibreriaListini, DestroyAzzeraLHandleEChiudeIlSupportoGraficoUnaVolta) {
  prepara();
  chiama(QStringLiteral("HideShow"));
  cartella.svuotaRegistro();
  chiama(QStringLiteral("DESTROYLISTINI"));
  EXPECT_EQ(dm->_Handle_Listini, 0u);
  // Comparing the whole log proves both the order, library first and graphics support second, and
  // that each call happens once.
  EXPECT_EQ(cartella.registro(),
            (QStringList{"Tarvessa DESTROYLISTINI null", "Tarvessa dxFinalizeGDIPlus null"}));
}

TEST_F(LibreriaListini, SenzaDestroyMeno1MaLHandleTornaAZero) {
  prepara(QStringLiteral("senza_destroylistini"));
  chiama(QStringLiteral("HideShow"));
  // The code reports the missing export, but the handle must still go to 0, or later calls would
  // take the library for loaded.
  EXPECT_EQ(chiama(QStringLiteral("DESTROYLISTINI")), QVariant(CodiceListini::SenzaDestroyListini));
  EXPECT_EQ(dm->_Handle_Listini, 0u);
}

TEST_F(LibreriaListini, LaFineDelModuloChiudeLaLibreriaSoloDopoUnAccesso) {
  prepara();
  chiama(QStringLiteral("HideShow"));
  dm.reset();  // nobody logged in: the library is left alone
  EXPECT_FALSE(cartella.registro().contains("Tarvessa DESTROYLISTINI null"));
  dm = NuovoDM(cartella, interazione);
  dm->Logato = true;
  chiama(QStringLiteral("HideShow"));
  // Clears the loading calls, so the comparison covers only what the destructor does.
  cartella.svuotaRegistro();
  dm.reset();
  EXPECT_EQ(cartella.registro(),
            (QStringList{"Tarvessa DESTROYLISTINI null", "Tarvessa dxFinalizeGDIPlus null"}));
}

TEST_F(LibreriaListini, LArticoloEstrattoSiLeggeConLeggiValore) {
  prepara();
  const QString xml = chiama(QStringLiteral("ESTRAIARTICOLO"),
                             QVariantList{QStringLiteral("ACME"), QString(), QStringLiteral("A1"),
                                          QStringLiteral("CODICE"), QStringLiteral("DEFAULT")})
                          .toString();
  // The expected text joins ACME and A1 from the request. It differs from the "-" default, so a
  // pass means the value was read from the XML.
  EXPECT_EQ(dm->LeggiValore(xml, QStringLiteral("ARTICOLI"), QStringLiteral("SIGLACODICE"), 0, "-"),
            QStringLiteral("ACMEA1"));
  EXPECT_EQ(dm->LeggiValore(xml, QStringLiteral("ARTICOLI"), QStringLiteral("NPEZZI"), 1, "1"),
            QStringLiteral("1"));
}

struct CasoXml {
  const char* nome;
  const char* tabella;
  const char* campo;
  // A variant and not a string, because the library can answer with a numeric error code where XML
  // is expected.
  QVariant xml;
  QStringList attesi;
};

class ValoriXml : public ::testing::TestWithParam<CasoXml> {};

TEST_P(ValoriXml, GetValoreCampiFromXML) {
  const CasoXml& c = GetParam();
  // The old entry shows that the list is replaced and not extended, even in the cases that find
  // nothing.
  QStringList risultati{"vecchio"};
  GetValoreCampiFromXML(QString::fromLatin1(c.tabella), QString::fromLatin1(c.campo), risultati,
                        c.xml);
  EXPECT_EQ(risultati, c.attesi);
}

// Only the first row has EAN. Asking for that field must give an empty list and not just "1", so a
// result never has fewer entries than there are rows.
const QString kDueRighe = QStringLiteral(
    "<ARTICOLI><RIGHE><RIGA><SIGLA>ACME</SIGLA><EAN>1</EAN></RIGA>"
    "<RIGA><SIGLA>MET</SIGLA></RIGA></RIGHE></ARTICOLI>");

INSTANTIATE_TEST_SUITE_P(
    Casi, ValoriXml,
    ::testing::Values(
        CasoXml{"DueRighe", "ARTICOLI", "SIGLA", kDueRighe, {"ACME", "MET"}},
        CasoXml{"NomeSenzaMaiuscole", "ARTICOLI", "sigla", kDueRighe, {"ACME", "MET"}},
        CasoXml{"CampoMancanteInUnaRiga", "ARTICOLI", "EAN", kDueRighe, {}},
        CasoXml{"RadiceDiversa", "DOCUMENTI", "SIGLA", kDueRighe, {}},
        CasoXml{
            "RigheVuote", "ARTICOLI", "SIGLA", QStringLiteral("<ARTICOLI><RIGHE/></ARTICOLI>"), {}},
        CasoXml{"NonXml", "ARTICOLI", "SIGLA", QStringLiteral("<ARTICOLI><RIGHE>"), {}},
        CasoXml{"CodiceDiErrore", "ARTICOLI", "SIGLA", QVariant(-1000), {}}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace orv::test
