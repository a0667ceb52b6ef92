// Settings store: one INI text in row 1 of table INI, shared by every desk of the database.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/ImpostazioniIni.h"
#include "accounting/core/TDM.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// Section and key names match whatever their case. The caller's default answers only for a missing
// key: Vuota is present with no value, so it reads as "" and not as "x".
TEST(ImpostazioniIni, SezioniEChiaviSenzaBadareAlleMaiuscole) {
  ImpostazioniIni ini;
  ini.impostaTesto("[Conti]\r\nIVA_Differita=2001-0003\r\nVuota=\r\n[stampe]\r\nPagina_Giornale=12\r\n");
  EXPECT_EQ(ini.leggi("CONTI", "Iva_Differita", "x"), "2001-0003");
  EXPECT_EQ(ini.leggi("Conti", "Vuota", "x"), "");
  EXPECT_EQ(ini.leggi("Stampe", "PAGINA_GIORNALE", "0"), "12");
  EXPECT_EQ(ini.leggi("Stampe", "Pagina_LibroIVA_10", "0"), "0");
  // Writing under another spelling has to replace the existing entry, not add a second one: the
  // copy below must read 2001-0004, not the old 2001-0003.
  ini.scrivi("conti", "iva_differita", "2001-0004");
  ini.scrivi("Default", "Ragione", "Rossi & C. s.r.l. – città");
  const QString testo = ini.testo();
  EXPECT_TRUE(testo.contains("\r\n"));
  // The pattern finds a line feed preceded by anything but a carriage return, so one bare line
  // feed in the output fails the test.
  EXPECT_FALSE(testo.contains(QRegularExpression("[^\r]\n")));
  ImpostazioniIni copia;
  copia.impostaTesto(testo);
  EXPECT_EQ(copia.leggi("Conti", "Iva_Differita", ""), "2001-0004");
  EXPECT_EQ(copia.leggi("DEFAULT", "ragione", ""), "Rossi & C. s.r.l. – città");
  copia.svuota();
  EXPECT_EQ(copia.leggi("Conti", "Iva_Differita", "nulla"), "nulla");
}

TEST(Impostazioni, DatabaseVuotoDaiPredefinitiEFineLavoroInserisceLaRiga) {
  test::CartellaLudrafin cartella;
  {
    auto dm = cartella.apriTDM();
    // Opening the database writes no row by itself; until something is saved, reads fall back to
    // the default each caller passes.
    EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM INI").toInt(), 0);
    EXPECT_EQ(dm->ReadStringIniFile("Stampe", "Pagina_Giornale", "0"), "0");
    EXPECT_EQ(dm->ReadStringIniFile("LiquidazionePeriodicaTrimestrale", "FirmaDichiarazione", "1"), "1");
    // Nothing calls SaveIniFile here. The value reaches row 1 only through the destructor at the
    // end of this block, and the second TDM then finds it.
    dm->WriteStringIniFile("Conti", "IVA_Differita", "2001-0003");
  }  // the data module saves while still connected
  auto dm = cartella.apriTDM();
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM INI WHERE ID = 1").toInt(), 1);
  EXPECT_EQ(dm->ReadStringIniFile("Conti", "Iva_Differita", ""), "2001-0003");
}

TEST(Impostazioni, UltimoCheSalvaVince) {
  test::CartellaLudrafin cartella;
  auto a = cartella.apriTDM();
  // Both modules load the settings before either one writes, so each holds its own copy and b
  // never learns of a's Ragione.
  auto b = cartella.apriTDM();
  a->WriteStringIniFile("Default", "Ragione", "A");
  b->WriteStringIniFile("Default", "Citta", "B");
  a->SaveIniFile();
  b->SaveIniFile();
  // Reading does not go back to the table, so a must reload to see b's save. That save replaced
  // the whole text rather than merging keys, which is why Ragione falls back to "nessuna".
  a->LoadIniFile();
  EXPECT_EQ(a->ReadStringIniFile("Default", "Citta", ""), "B");
  EXPECT_EQ(a->ReadStringIniFile("Default", "Ragione", "nessuna"), "nessuna");
}

TEST(Impostazioni, SenzaConnessioneNonSalvaNulla) {
  test::CartellaLudrafin cartella;
  TDM dm(cartella.cartella());
  EXPECT_FALSE(dm.Connesso());
  dm.WriteStringIniFile("Default", "Ragione", "X");
  // An explicit save without a connection has to throw, so the caller learns that the value was
  // not stored.
  EXPECT_THROW(dm.SaveIniFile(), ErroreDatabase);
}

}  // namespace
}  // namespace orv::contabilita
