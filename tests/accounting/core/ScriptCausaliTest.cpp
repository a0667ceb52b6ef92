// The causals' scripts on QJSEngine: what they reach, what they change, and their errors.
#include <gtest/gtest.h>

#include <QJSEngine>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/ScriptCausali.h"
#include "accounting/core/TDM.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetInCache.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

const QDate kData(2024, 5, 20);

class Script : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    // The two accounts, 1001-0001 and 2001-0001, that the rows built by registrazione post to.
    for (const char* c : {"1001", "2001"})
      EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, DESCR) VALUES (?, '0001', 'x')", {c});
  }
  // The script lives in the COMPLETA column of its causal. This is an UPDATE, so the causal must
  // already exist; for an unknown number it would change nothing.
  void sorgente(int causale, const QString& testo) {
    EseguiContabile(dm->Conn(), "UPDATE TUTTECAUSALI SET COMPLETA = ? WHERE CAUSALE = ?", {testo, causale});
  }
  // A registration of causal `causale` in the cache, two rows.
  void registrazione(int causale) {
    // The rows go into the local cache only. REGISTRAZIONI stays empty until ConfermaRegistrazione
    // writes them, which lets the tests tell a refused registration from a stored one.
    dm->CopiaALocale(0, kData);
    DataSetInCache& r = dm->TUnaReg();
    for (int i = 1; i <= 2; ++i) {
      // A failed ASSERT leaves only this helper, not the test that called it.
      ASSERT_TRUE(r.Append());
      r.SetValue("NREG", 5);
      r.SetValue("NRIGA", i);
      r.SetValue("DATA", kData);
      r.SetValue("CAUSALE", causale);
      r.SetValue("CONTOSOTTOCONTO", i == 1 ? "1001-0001" : "2001-0001");
      // Row 1 debits 50 and row 2 credits 50, so the registration balances.
      r.SetValue(i == 1 ? "DARE" : "AVERE", 50.0);
      r.SetValue("DESCRIZIONE", "Originale");
      ASSERT_TRUE(r.Post());
    }
  }
  // Reads the table and not the cache, so an empty list means that nothing was stored.
  QStringList descrizioni() {
    QStringList d;
    QSqlQuery q = ApriContabile(dm->Conn(), "SELECT DESCRIZIONE FROM REGISTRAZIONI ORDER BY NRIGA");
    while (q.next()) d << q.value(0).toString();
    return d;
  }
  // Wraps the body in a function, loads it and calls it without any registration being confirmed.
  // A loading error is returned as it is, so callers check one Esito for both stages.
  ScriptCausali::Esito valuta(const QString& corpo) {
    ScriptCausali& s = dm->Script();
    ScriptCausali::Esito e = s.Carica("function Prova() { " + corpo + " }");
    return e.ok ? s.Chiama("Prova", {}) : e;
  }

  // The same order as any fixture holding a TDM: the module is destroyed before the folder and the
  // interaction it relies on.
  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  std::unique_ptr<TDM> dm;
};

TEST_F(Script, CompletaRegistrazioneCambiaLeRigheScritte) {
  // The first routine runs before the rows are written and must bracket each change with Edit and
  // Post. DataReg arrives as a JavaScript Date, hence getDate() giving 20. The second routine
  // leaves its trace in the settings, where the test can read it.
  sorgente(3, R"(function CompletaRegistrazione(NReg, DataReg, Causale) {
  TUnaReg.First();
  while (!TUnaReg.Eof) {
    TUnaReg.Edit();
    TUnaReg.FieldByName("DESCRIZIONE").AsString = "Causale " + Causale + " n. " + NReg + " del " + DataReg.getDate();
    TUnaReg.Post();
    TUnaReg.Next();
  }
}
function AfterCompletaRegistrazione(NReg, DataReg, Causale) {
  DM.WriteStringIniFile("Prova", "Dopo", String(DM.GetSegno(Causale)));
})");
  registrazione(3);
  QString errore;
  ASSERT_TRUE(dm->ConfermaRegistrazione(5, kData, 3, &errore)) << errore.toStdString();
  EXPECT_EQ(descrizioni(), QStringList({"Causale 3 n. 5 del 20", "Causale 3 n. 5 del 20"}));
  // The trace proves that the second routine ran and could use DM; 1 is the sign of causal 3
  // turned into text.
  EXPECT_EQ(dm->ReadStringIniFile("Prova", "Dopo", ""), "1");
}

TEST_F(Script, SenzaScriptRigheInvariate) {
  registrazione(1);
  // A causal without a script is no error: the rows are stored as they stand and the user is asked
  // nothing.
  ASSERT_TRUE(dm->ConfermaRegistrazione(5, kData, 1));
  EXPECT_EQ(descrizioni(), QStringList({"Originale", "Originale"}));
  EXPECT_TRUE(io.messaggi.isEmpty());
}

TEST_F(Script, UnEccezioneVietaLaRegistrazione) {
  sorgente(3, "function CompletaRegistrazione(n, d, c) {\n  throw new Error('Manca il centro di costo');\n}");
  registrazione(3);
  QString errore;
  EXPECT_FALSE(dm->ConfermaRegistrazione(5, kData, 3, &errore));
  // An exception in the script vetoes the whole registration, so not even the first row may reach
  // the table.
  EXPECT_EQ(descrizioni(), QStringList());
  ASSERT_EQ(io.messaggi.size(), 1);
  EXPECT_TRUE(io.messaggi[0].testo.contains("causale 3")) << io.messaggi[0].testo.toStdString();
  EXPECT_TRUE(io.messaggi[0].testo.contains("riga 2"));
  EXPECT_TRUE(io.messaggi[0].testo.contains("Manca il centro di costo"));
}

TEST_F(Script, ScriptNonCompilatoRegistraSoloSeConfermato) {
  // The syntax error shows up on loading, before any routine can run. Unlike an exception, which
  // forbids the registration, it leaves the choice to the user.
  sorgente(3, "function CompletaRegistrazione(n, d, c) {\n  var x = ;\n}");
  registrazione(3);
  // The second button declines to register without the script.
  io.risposte = {PrimoPulsante + 1};
  EXPECT_FALSE(dm->ConfermaRegistrazione(5, kData, 3));
  EXPECT_EQ(descrizioni(), QStringList());
  ASSERT_EQ(io.messaggi.size(), 1);
  EXPECT_TRUE(io.messaggi[0].testo.contains("causale 3"));
  EXPECT_TRUE(io.messaggi[0].testo.contains("riga 2"));
  EXPECT_TRUE(io.messaggi[0].testo.contains("SyntaxError"));
  // The cached rows survive the refusal, so the same registration can be confirmed again and is
  // now stored with both rows.
  io.risposte = {PrimoPulsante};
  EXPECT_TRUE(dm->ConfermaRegistrazione(5, kData, 3));
  EXPECT_EQ(descrizioni().size(), 2);
}

struct CasoRecinto {
  const char* nome;
  const char* corpo;
  const char* atteso;  // the routine's result as text
};
// Script already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in Test a second time.
class Recinto : public Script, public ::testing::WithParamInterface<CasoRecinto> {};

TEST_P(Recinto, SoloDMETUnaReg) {
  const ScriptCausali::Esito e = valuta(QString::fromUtf8(GetParam().corpo));
  // The forbidden assignments in the table must have no effect and raise no error either, since a
  // thrown one would already fail here.
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  EXPECT_EQ(e.valore.toString(), GetParam().atteso);
}

// typeof yields "undefined" for an unknown name instead of throwing, so two absent names give
// "undefinedundefined". ContoMancante needs the output fields set to empty text; left unset they
// would read "undefined". One euro is 1936.27 lire, expected here without decimals. JavaScript
// months count from 0, so Date(2002, 0, 1) is 1 January.
INSTANTIATE_TEST_SUITE_P(
    Tabella, Recinto,
    ::testing::Values(
        CasoRecinto{"NienteRete", "return typeof XMLHttpRequest + typeof fetch;", "undefinedundefined"},
        CasoRecinto{"NienteQt", "return typeof Qt + typeof require + typeof process;", "undefinedundefinedundefined"},
        CasoRecinto{"DMNonSostituibile", "DM = null; return typeof DM.GetSegno;", "function"},
        CasoRecinto{"DMNonModificabile", "DM.GetSegno = null; return typeof DM.GetSegno;", "function"},
        CasoRecinto{"NienteOggettoNativo", "return typeof DM.deleteLater + typeof DM.chiama;", "undefinedundefined"},
        CasoRecinto{"ContoMancante",
                    "var u = {}; var ok = DM.EstraiContoSottoConto('8888', u); return ok + '|' + u.Conto + '|' + u.RagSoc;",
                    "false||"},
        CasoRecinto{"ConfigurazioneAltrui", "return DM.ConnettiDB('/etc/passwd');", "false"},
        CasoRecinto{"Conversione", "return DM.InValuta('EUR', 'LIT', 1, 'V', 1);", "1936"},
        CasoRecinto{"DataComeNumero", "return DM.IfEuro(37257, new Date(2002, 0, 1));", "true"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Script, ErroriDelDatabaseDiventanoEccezioni) {
  // The C++ exception has to become a script error, keeping the name of the missing table in its
  // text; the return after the call is never reached.
  const ScriptCausali::Esito e = valuta("DM.ExecSql('SELECT * FROM NESSUNA'); return 1;");
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.errore.contains("NESSUNA")) << e.errore.toStdString();
}

TEST_F(Script, ScrivereFuoriModificaEUnErrore) {
  registrazione(1);
  // Edit is missing on purpose: outside edit mode the assignment must raise an error, because a
  // silent failure would lose the script's change unnoticed.
  const ScriptCausali::Esito e = valuta("TUnaReg.First(); TUnaReg.FieldByName('DESCRIZIONE').Value = 'x';");
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.errore.contains("Campo non scrivibile"));
}

}  // namespace
}  // namespace orv::contabilita
