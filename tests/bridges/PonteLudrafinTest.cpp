// The accounting bridge's binding against its stand-in on a real accounting database.
#include <gtest/gtest.h>

#include <QHash>
#include <QVariantList>

#include "accounting/books/entry/Causali.h"
#include "core/bindings/PonteLudrafin.h"
#include "core/bindings/RuoliConti.h"
#include "core/bindings/XMLToDataSet.h"
#include "platform/PontiAbi.h"
#include "platform/dataset/MemTable.h"
#include "tests/bridges/SupportoPonti.h"

namespace orv::test {
namespace {

// Builds a settings answer with one element per role in RuoliConti::Ruoli(), the value being the
// element name plus "-C": Cassa becomes <Cassa>Cassa-C</Cassa>. The names in `togli` are left out;
// a name that matches no role is ignored, so a misspelt one leaves the answer complete.
QString configurazione(const QStringList& togli, const QString& protocollo = QStringLiteral("S")) {
  QString conti;
  for (const RuoliConti::Ruolo& r : RuoliConti::Ruoli()) {
    const QString n = QString::fromLatin1(r.elemento);
    if (!togli.contains(n)) conti += QStringLiteral("<%1>%1-C</%1>").arg(n);
  }
  // Both texts go in with one arg() call, which fills %1 and %2 in a single pass and does not
  // search the inserted text for markers.
  return QStringLiteral(
             "<Risposta><Dati><Conti>%1<Protocollo_Automatico>%2</Protocollo_Automatico>"
             "</Conti></Dati></Risposta>")
      .arg(conti, protocollo);
}

TEST(ConfigurazioneConti, UnRuoloFacoltativoMancanteLasciaGliAltri) {
  RuoliConti r;
  ASSERT_TRUE(LeggiConfigurazioneConti(configurazione({"Banche"}), r));
  EXPECT_TRUE(r.Banche.isEmpty());
  EXPECT_EQ(r.Cassa, QStringLiteral("Cassa-C"));
  // The struct field ends in "Acquisto" while the XML element ends in "Acquisti". The expected
  // value follows the element, so this pins the pairing held in the Ruoli() table.
  EXPECT_EQ(r.Rimborsi_Spese_Acquisto, QStringLiteral("Rimborsi_Spese_Acquisti-C"));
  EXPECT_EQ(r.Protocollo_Automatico, QStringLiteral("S"));
}

TEST(ConfigurazioneConti, UnRuoloObbligatorioMancanteSvuotaTutto) {
  RuoliConti r;
  // Old values are put in first, so that the checks below can tell a cleared field from one that
  // was never written.
  r.Banche = QStringLiteral("vecchio");
  r.Protocollo_Automatico = QStringLiteral("S");
  EXPECT_FALSE(LeggiConfigurazioneConti(configurazione({"Cassa"}), r));
  // The loop goes through the pointers to members of the role table, so a role added there is
  // covered without a change here.
  for (const RuoliConti::Ruolo& ruolo : RuoliConti::Ruoli())
    EXPECT_TRUE((r.*ruolo.campo).isEmpty());
  // The cleared state of this flag is "N", not an empty string.
  EXPECT_EQ(r.Protocollo_Automatico, QStringLiteral("N"));
  EXPECT_FALSE(LeggiConfigurazioneConti(QStringLiteral("non xml"), r));
  EXPECT_FALSE(
      LeggiConfigurazioneConti(QStringLiteral("<Conti/>"), r));  // the root is not below itself
}

// The flag is compared whole and with its case: "s" and "SI" do not count as "S" and come out as
// "N", as does an empty element. The reading still succeeds in each case, since the flag is not a
// condition for the roles.
TEST(ConfigurazioneConti, IlProtocolloTieneSoloSeN) {
  RuoliConti r;
  for (const char* v : {"s", "SI", "", "N"}) {
    ASSERT_TRUE(LeggiConfigurazioneConti(configurazione({}, QString::fromLatin1(v)), r));
    EXPECT_EQ(r.Protocollo_Automatico, QStringLiteral("N")) << v;
  }
}

// Each apostrophe inside is doubled and the result is enclosed in quotes. The text ends with an
// apostrophe, so the literal ends with three: two for the character, one to close.
TEST(LetteraleSql, RaddoppiaGliApici) {
  EXPECT_EQ(LetteraleSql(QStringLiteral("L'ELETTRICA'")), QStringLiteral("'L''ELETTRICA'''"));
}

// Common ground of the tests with the bridge present: a program folder with the library and a new
// accounting database, and a data module on it. What a call answers in rows is read from the
// module's TMemLudrafinTemporanea.
class PonteLudrafin : public ::testing::Test {
 protected:
  // The library and the database are put in the folder before the module is created on it, so the
  // first call of a test finds both in place.
  void SetUp() override {
    cartella.collegaBridge(dllkq::NomeLibreria);
    cartella.creaContabilita();
    dm = NuovoDM(cartella, interazione);
  }
  void TearDown() override {
    // The flag is set while the module still exists; the module itself goes later, with the
    // fixture's members. The test on `dm` covers a set-up that ended before creating it.
    if (dm) dm->Logato = true;
  }
  // Passes the module's own temporary table as the target, so a later call that returns rows
  // replaces what an earlier one left there.
  QVariant chiama(const QString& quale, const QVariantList& par = {}) {
    return dm->Lancia_DLL_Ludrafin(QString(), quale, par, dm->TMemLudrafinTemporanea.get());
  }
  CartellaProgramma cartella;
  InterazioneRegistrata interazione;
  // Declared last and therefore destroyed first: the module was given the address of `interazione`
  // and works on the folder of `cartella`, so both have to outlive it.
  std::unique_ptr<TDM_RK> dm;
};

// Stands outside the fixture because nothing may be linked into the folder. The failure value
// comes back for known and unknown names alike, the table passed in is not opened and the handle
// stays 0.
TEST(PonteLudrafinAssente, OgniChiamataRisponde1000ENessunaTabellaCambia) {
  CartellaProgramma cartella;
  InterazioneRegistrata interazione;
  auto dm = NuovoDM(cartella, interazione);
  MemTable t;
  for (const char* f : {"ConfigurazioneConti", "EstraiSql", "Finalizza", "Altro"})
    EXPECT_EQ(
        dm->Lancia_DLL_Ludrafin(QString(), QString::fromLatin1(f),
                                QVariantList{QStringLiteral("SELECT 1 FROM RDB$DATABASE")}, &t),
        QVariant(EsitoLudrafinFallito));
  EXPECT_FALSE(t.Active());
  EXPECT_EQ(dm->_Handle_Ludrafin, 0u);
}

TEST_F(PonteLudrafin, InizializzaHandleUnaVoltaPrimaDellaPrimaFunzione) {
  chiama(QStringLiteral("ConfigurazioneConti"));
  chiama(QStringLiteral("ConfigurazioneConti"));
  // The first call leaves three lines (load, InitializzaHandle, the function) and the second adds
  // just its own, which shows that loading and initialising are not repeated.
  EXPECT_EQ(cartella.registro("DLL_KQ"),
            (QStringList{"DLL_KQ CARICAMENTO null", "DLL_KQ InizializzaHandle [0]",
                         "DLL_KQ ConfigurazioneConti []", "DLL_KQ ConfigurazioneConti []"}));
  // Function names of this bridge are matched with their case: the same name in lower case is
  // answered as a failure.
  EXPECT_EQ(chiama(QStringLiteral("configurazioneconti")), QVariant(EsitoLudrafinFallito));
}

TEST_F(PonteLudrafin, IRuoliVengonoDalleImpostazioniContabili) {
  QList<std::tuple<QString, QString, QString>> valori;
  // Banche is left out on purpose: it is optional, so the call must still answer 0 and leave that
  // one field empty.
  for (const RuoliConti::Ruolo& r : RuoliConti::Ruoli())
    if (QLatin1String(r.elemento) != QLatin1String("Banche"))
      valori << std::tuple{QStringLiteral("Conti"), QString::fromLatin1(r.elemento),
                           QStringLiteral("0101-0001")};
  valori << std::tuple{QStringLiteral("Conti"), QStringLiteral("Protocollo_Automatico"),
                       QStringLiteral("S")};
  cartella.impostaContabilita(valori);
  EXPECT_EQ(chiama(QStringLiteral("ConfigurazioneConti")), QVariant(0));
  EXPECT_EQ(dm->Cassa, QStringLiteral("0101-0001"));
  EXPECT_TRUE(dm->Banche.isEmpty());
  EXPECT_EQ(dm->Protocollo_Automatico, QStringLiteral("S"));
}

// The accounting program's own "Configurazione CONTI" window stores some roles under its own
// spelling ("Iva_Vendite", "Iva_Acquisti", "Iva_Differita"); its settings ignore case, so every
// role the window holds reaches the main program, each with its own account.
TEST_F(PonteLudrafin, IRuoliDellaConfigurazioneContiDelProgrammaContabile) {
  QList<std::tuple<QString, QString, QString>> valori;
  QHash<QString, QString> perChiave;
  for (const contabilita::ContoSpeciale& c : contabilita::ContiSpeciali()) {
    // Numbers the accounts by position: the first is 0101-0001, the second 0101-0002. With a
    // different account for each key, two roles exchanged by mistake would show up below.
    const QString conto = QStringLiteral("0101-%1").arg(valori.size() + 1, 4, 10, QChar(u'0'));
    valori << std::tuple{QString::fromLatin1(c.sezione), QString::fromLatin1(c.chiave), conto};
    // Keys are held in upper case and looked up the same way, which brings together the window's
    // spelling and the role's element name when they differ in case alone.
    perChiave.insert(QString::fromLatin1(c.chiave).toUpper(), conto);
  }
  cartella.impostaContabilita(valori);
  EXPECT_EQ(chiama(QStringLiteral("ConfigurazioneConti")).toInt(), 0);
  int letti = 0;
  for (const RuoliConti::Ruolo& r : RuoliConti::Ruoli()) {
    const QString chiave = QString::fromLatin1(r.elemento).toUpper();
    // A role that the window does not offer has no value here. It must be optional, because a
    // missing mandatory role makes the whole reading fail.
    if (!perChiave.contains(chiave)) {
      EXPECT_FALSE(r.obbligatorio) << r.elemento << " manca dalla finestra";
      continue;
    }
    EXPECT_EQ((*dm).*r.campo, perChiave.value(chiave)) << r.elemento;
    ++letti;
  }
  // Guards the loop above: if the two spellings stopped matching, optional roles would be skipped
  // without an error, and this count would fall below 16.
  EXPECT_EQ(letti, 16);
}

TEST_F(PonteLudrafin, EstraiSqlDaRigheModificabiliEUnaRispostaVuotaLasciaLaTabella) {
  // CSP is not among the inserted columns. The value read below, 0401-0001-0123, is made of the
  // three parts given here, joined by hyphens.
  Esegui(cartella.contabilita(),
         "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES "
         "('0401', '0001', '0123', 'ACME')");
  ASSERT_EQ(chiama(QStringLiteral("EstraiSql"), {"SELECT CSP, DESCR FROM PDC"}), QVariant(0));
  MemTable& t = *dm->TMemLudrafinTemporanea;
  ASSERT_EQ(t.RecordCount(), 1);
  // The table carries the description of its fields in this property, one map for each field. None
  // may be marked read-only, or the edit below would contradict it.
  for (const QVariant& c : t.property("DefinizioniCampi").toList())
    EXPECT_FALSE(c.toMap().value("readonly").toBool());
  t.First();
  EXPECT_EQ(t.Value("CSP").toString(), QStringLiteral("0401-0001-0123"));
  ASSERT_TRUE(t.Edit() && t.SetValue("DESCR", QStringLiteral("NUOVA")) && t.Post());
  // A statement that is not one read-only query gets no answer: -1000, the rows stay.
  for (const char* sql : {"DELETE FROM PDC", "SELECT 1 FROM RDB$DATABASE; DELETE FROM PDC",
                          "SELECT * FROM NONESISTE"})
    EXPECT_EQ(chiama(QStringLiteral("EstraiSql"), {QString::fromLatin1(sql)}),
              QVariant(EsitoLudrafinFallito))
        << sql;
  // Two separate facts: the memory table still holds the row of the earlier answer, and the count
  // taken on the test's own connection shows that neither DELETE reached PDC.
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(Valore(cartella.contabilita(), "SELECT COUNT(*) FROM PDC").toInt(), 1);
}

TEST_F(PonteLudrafin, UnSelectCheScriveVieneAnnullato) {
  // The row gives the procedure's DELETE something to remove; on an empty table the final count
  // could not tell an undone write from a kept one.
  Esegui(cartella.contabilita(),
         "INSERT INTO PDC (CONTO, SOTTOCONTO, DESCR) VALUES ('0401', '0001', 'A')");
  // A selectable procedure that writes: what it did goes back with its transaction.
  Esegui(cartella.contabilita(),
         "CREATE OR ALTER PROCEDURE SCRIVE RETURNS (N INTEGER) AS BEGIN DELETE FROM PDC; N = 1; "
         "SUSPEND; END");
  // To the bridge this is a valid query, so it answers 0. The protection is in the undone
  // transaction, not in a refusal of the statement.
  EXPECT_EQ(chiama(QStringLiteral("EstraiSql"), {"SELECT N FROM SCRIVE"}), QVariant(0));
  EXPECT_EQ(Valore(cartella.contabilita(), "SELECT COUNT(*) FROM PDC").toInt(), 1);
}

TEST_F(PonteLudrafin, EstraiMastriniEFinalizzaScarica) {
  Esegui(cartella.contabilita(),
         "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES "
         "('0401', '0001', '0123', 'ACME')");
  Esegui(cartella.contabilita(),
         "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES "
         "('0501', '0001', '0001', 'ALTRO')");
  // Two accounts exist and the code covers one of them, so a count of 1 shows that 0501-0001-0001
  // was filtered out.
  ASSERT_EQ(chiama(QStringLiteral("EstraiMastrini"), {"0401-0001"}), QVariant(0));
  ASSERT_EQ(dm->TMemLudrafinTemporanea->RecordCount(), 1);
  EXPECT_EQ(chiama(QStringLiteral("EseguiRegistrazione"), {"<x/>"}), QVariant(0));
  // The 0 passed here is the argument that appears in the log as "Finalizza [0]". After the call
  // the handle is back to 0, the same value as before any load.
  chiama(QStringLiteral("Finalizza"), {0});
  EXPECT_EQ(dm->_Handle_Ludrafin, 0u);
  EXPECT_TRUE(cartella.registro("DLL_KQ").contains("DLL_KQ Finalizza [0]"));
}

// "EstraiMastrini" on a code: the account of that code and the accounts under it, never an
// account that merely begins with the same digits.
TEST_F(PonteLudrafin, EstraiMastriniIlContoEIContiSottostanti) {
  // The row with a NULL PARTITARIO is the account 0401-0001 itself; the others with the same first
  // two parts lie under it.
  for (const char* r : {"('0401', '0001', '0123', 'ACME')", "('0401', '0001', '0124', 'BETA')",
                        "('0401', '0002', '0001', 'ALTRO')", "('0401', '0001', NULL, 'CLIENTI')"})
    Esegui(cartella.contabilita(), QStringLiteral("INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES ") + r);
  // Pairs of code and expected names. "0401-0001-012" is the beginning of two existing codes but a
  // whole account of neither, so it answers 0 with no rows.
  for (const auto& [codice, attesi] : {std::pair{"0401-0001-0123", "ACME"}, std::pair{"0401-0001", "CLIENTI ACME BETA"},
                                       std::pair{"0401-0001-012", ""}, std::pair{"0401", "CLIENTI ACME BETA ALTRO"}}) {
    ASSERT_EQ(chiama(QStringLiteral("EstraiMastrini"), {QString::fromLatin1(codice)}), QVariant(0)) << codice;
    QStringList nomi;
    MemTable& t = *dm->TMemLudrafinTemporanea;
    // On an empty table the loop body must not run, which gives the empty string expected for a
    // code without accounts.
    for (bool ok = t.First(); ok && !t.Eof(); ok = t.Next()) nomi << t.Value("DESCR").toString().trimmed();
    // Comparing the joined names checks the order too: the parent account CLIENTI comes before the
    // accounts under it.
    EXPECT_EQ(nomi.join(' ').toStdString(), attesi) << codice;
  }
}

// As the finance callers use the bridge: a role's account written with "IniWriteString" comes
// back with the next "ConfigurazioneConti", and the write has no result of its own.
TEST_F(PonteLudrafin, UnContoScrittoTornaConLaConfigurazioneSeguente) {
  QList<std::tuple<QString, QString, QString>> valori;
  // Just the mandatory roles get an account at first, the least with which "ConfigurazioneConti"
  // can answer 0 later.
  for (const RuoliConti::Ruolo& r : RuoliConti::Ruoli())
    if (r.obbligatorio)
      valori << std::tuple{QStringLiteral("Conti"), QString::fromLatin1(r.elemento),
                           QStringLiteral("0101-0001")};
  cartella.impostaContabilita(valori);
  // The failure value is what this function gives back even though the write takes place; the
  // proof of the write is the configuration read afterwards.
  EXPECT_EQ(chiama(QStringLiteral("IniWriteString"),
                   {QStringLiteral("Conti"), QStringLiteral("Ritenuta_Da_Versare"),
                    QStringLiteral("0301-0009")}),
            QVariant(EsitoLudrafinFallito));
  EXPECT_EQ(chiama(QStringLiteral("IniWriteString"),
                   {QStringLiteral("Conti"), QStringLiteral("Rimborsi_Spese_Acquisti"),
                    QStringLiteral("0602-0003")}),
            QVariant(EsitoLudrafinFallito));
  EXPECT_EQ(chiama(QStringLiteral("ConfigurazioneConti")), QVariant(0));
  EXPECT_EQ(dm->Ritenuta_Da_Versare, QStringLiteral("0301-0009"));
  EXPECT_EQ(dm->Rimborsi_Spese_Acquisto, QStringLiteral("0602-0003"));
  EXPECT_TRUE(interazione.testi().isEmpty());
}

// The accounting tables the finance side reads through "EstraiSql".
class EstraiSqlContabile : public PonteLudrafin,
                           public ::testing::WithParamInterface<const char*> {};

// Checks the answer and the presence of columns, not the number of rows. The statement's mixed
// case also shows that "Select" is accepted as well as "SELECT".
TEST_P(EstraiSqlContabile, RispondeZeroConLeColonneDellaTabella) {
  const QString tabella = QString::fromLatin1(GetParam());
  EXPECT_EQ(chiama(QStringLiteral("EstraiSql"), {"Select * from " + tabella}), QVariant(0));
  EXPECT_GT(dm->TMemLudrafinTemporanea->FieldCount(), 0);
  EXPECT_TRUE(interazione.testi().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Tabelle, EstraiSqlContabile,
                         ::testing::Values("TUTTECAUSALI", "REGISTRAZIONI", "FATT"));

// A posting the bridge cannot take: 0 or less, no message of the bridge's own.
TEST_F(PonteLudrafin, UnaRegistrazioneIlleggibileNonRegistraNulla) {
  // Compared with "not above 0" because the exact value is not fixed for unreadable text, whereas
  // the well-formed "<x/>" of an earlier test answers exactly 0.
  const QVariant r = chiama(QStringLiteral("EseguiRegistrazione"), {"non xml"});
  EXPECT_LE(r.toInt(), 0);
  EXPECT_TRUE(interazione.testi().isEmpty());
}

}  // namespace
}  // namespace orv::test
