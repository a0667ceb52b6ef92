// The subject card's rules without its window, on a copy of the current database: kinds and
// defaults of a new subject, the automatic code, the checks of the save, the duplicate VAT
// number, the credit list, the lookup choices, the ledger buttons, the addresses and the
// special conditions saved with the card.
#include <gtest/gtest.h>

#include <QDate>

#include "masterdata/services/CondizioniParticolari.h"
#include "masterdata/subjects/SchedaSoggetto.h"
#include "tests/masterdata/SupportoSoggetti.h"

namespace {

using orv::CondizioniParticolari;
using orv::SchedaSoggetto;

class SchedaSog : public orv::test::SuSoggetti {
 protected:
  // An id of 0 opens a new subject of the given kind. A failed Mostra is recorded but does not
  // stop the test, because ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<SchedaSoggetto> Apri(qint64 id, const QString& tipo = "CLIENTE") {
    auto s = std::make_unique<SchedaSoggetto>(dm, id, tipo);
    EXPECT_TRUE(s->Mostra());
    return s;
  }
};

struct CasoTipo {
  const char* tipo;
  const char* lettera;
};
// WithParamInterface adds only the parameter. TestWithParam would bring in a second googletest
// base class beside the one already inherited from SuSoggetti.
class TipoNuovo : public orv::test::SuSoggetti, public ::testing::WithParamInterface<CasoTipo> {};

// The caption keeps the kind as it was passed, while the saved row holds its one-letter code. The
// name typed in lower case comes back in capitals.
TEST_P(TipoNuovo, IlTipoDellaSchedaDiventaTIPOSOGG) {
  SchedaSoggetto s(dm, 0, GetParam().tipo);
  ASSERT_TRUE(s.Mostra());
  EXPECT_EQ(s.Caption(), QString("Nuovo ") + GetParam().tipo);
  ASSERT_TRUE(s.ImpostaCampo("RAGSOC", "prova"));
  ASSERT_TRUE(s.Salva()) << Messaggi().join("|").toStdString();
  EXPECT_EQ(Colonna(s.Soggetto(), "TIPOSOGG").toString(), GetParam().lettera);
  EXPECT_EQ(Colonna(s.Soggetto(), "RAGSOC").toString(), "PROVA");
}

// The last case passes the letter itself instead of the word and must get the same letter back.
INSTANTIATE_TEST_SUITE_P(Casi, TipoNuovo,
                         ::testing::Values(CasoTipo{"CORRIERE", "R"}, CasoTipo{"CLIENTE", "C"},
                                           CasoTipo{"FORNITORE", "F"}, CasoTipo{"AGENTE", "A"},
                                           CasoTipo{"LIQUIDATORE", "L"}, CasoTipo{"F", "F"}));

TEST(IdentificativoAutomatico, PrimiDieciCaratteriFiltratiEId) {
  // The cut comes before the filter. The first ten characters are "ROSSI MARI", and without the
  // space they leave nine, "ROSSIMARI". Filtering first would have kept the final O.
  EXPECT_EQ(orv::IdentificativoAutomatico("ROSSI MARIO SRL", 4071), "ROSSIMARI_4071");
  EXPECT_EQ(orv::IdentificativoAutomatico("", 4071), "_4071");
  // Spaces and punctuation use up places among the ten: two blanks, "A.B-C", a blank and "12" are
  // exactly ten characters, of which "ABC12" remains.
  EXPECT_EQ(orv::IdentificativoAutomatico("  A.B-C 12 ", 9), "ABC12_9");
}

TEST_F(SchedaSog, NuovoSoggettoConIPredefinitiEIlCodiceAutomatico) {
  // Takes the default flag from every delivery code first, so that XX, added next, is the only one
  // the new subject can pick up.
  Esegui("update CONSEGNA set PREDEF='N'");
  Esegui("update or insert into CONSEGNA (CODICE, DESCCONS, PREDEF) values ('XX', 'PORTO', 'S') matching (CODICE)");
  // The next id is then 4071, which lets the test write out the expected code and caption in full.
  Esegui("set generator GEN_SOGGETTI_ID to 4070");
  auto s = Apri(0);
  orv::DataSet& r = s->Record();
  EXPECT_EQ(r.State(), orv::StatoDataSet::Inserimento);
  EXPECT_TRUE(s->Sbloccata());
  // Until the save the field shows only this word. The real code needs the id, which a new subject
  // does not have yet, so it is built during the save.
  EXPECT_EQ(r.Value("IDENTIFICATIVO").toString(), "AUTOMATICO");
  EXPECT_EQ(r.Value("LISTINO").toString(), "1");
  EXPECT_EQ(r.Value("CONS").toString(), "XX");
  EXPECT_EQ(s->CampoFocus(), "IDENTIFICATIVO");
  ASSERT_TRUE(s->ImpostaCampo("RAGSOC", "Rossi Mario SRL"));
  ASSERT_TRUE(s->Salva());
  EXPECT_EQ(s->Soggetto(), 4071);
  EXPECT_EQ(Colonna(4071, "IDENTIFICATIVO").toString(), "ROSSIMARI_4071");
  EXPECT_EQ(s->Caption(), "CLIENTE:  (4071)  -  ROSSI MARIO SRL");
  // An empty name gives only the id; a code typed stays.
  auto vuoto = Apri(0);
  ASSERT_TRUE(vuoto->Salva());
  // The second card takes the next id, 4072, and with no name in front only the underscore and the
  // id are left.
  EXPECT_EQ(Colonna(vuoto->Soggetto(), "IDENTIFICATIVO").toString(), "_4072");
  auto scritto = Apri(0);
  ASSERT_TRUE(scritto->ImpostaCampo("IDENTIFICATIVO", "cod1"));
  ASSERT_TRUE(scritto->Salva());
  EXPECT_EQ(Colonna(scritto->Soggetto(), "IDENTIFICATIVO").toString(), "COD1");
}

TEST_F(SchedaSog, UnIdNonValidoDalGeneratoreRifiutaIlSalvataggio) {
  // One step from -5 gives -4, an id the card must not accept. The save is refused with a message,
  // no row is written and the subject stays in edit.
  Esegui("set generator GEN_SOGGETTI_ID to -5");
  auto s = Apri(0);
  ASSERT_TRUE(s->ImpostaCampo("RAGSOC", "X"));
  EXPECT_FALSE(s->Salva());
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgIdSoggettoNonOttenuto});
  EXPECT_EQ(Sql("select count(*) from SOGGETTI where RAGSOC='X'").toInt(), 0);
  EXPECT_TRUE(s->SoggettoInModifica());
}

// This refusal shows no message: the user is told only by the highlighted commission field, which
// gets the focus, and by the agent panel being opened so that the field can be seen.
TEST_F(SchedaSog, AgenteSenzaProvvigioneNonSalvaSenzaMessaggio) {
  const qint64 agente = Soggetto("A", "AGENTE UNO");
  auto s = Apri(0);
  ASSERT_TRUE(s->ImpostaCampo("RAGSOC", "CLIENTE"));
  ASSERT_TRUE(s->ImpostaCampo("AGENTE", agente));
  EXPECT_FALSE(s->Salva());
  EXPECT_TRUE(Messaggi().isEmpty());
  EXPECT_EQ(s->Evidenziati(), QStringList{"PROVVBASE"});
  EXPECT_EQ(s->CampoFocus(), "PROVVBASE");
  EXPECT_TRUE(s->PannelloAgenteEspanso());
  EXPECT_EQ(Sql("select count(*) from SOGGETTI where RAGSOC='CLIENTE'").toInt(), 0);
  // Typing a value removes the highlight at once, before any save. The comma is read as the
  // decimal mark, so 2.5 is stored.
  ASSERT_TRUE(s->Digita("PROVVBASE", "2,5"));
  EXPECT_TRUE(s->Evidenziati().isEmpty());
  ASSERT_TRUE(s->Salva());
  EXPECT_DOUBLE_EQ(Colonna(s->Soggetto(), "PROVVBASE").toDouble(), 2.5);
}

TEST_F(SchedaSog, IvaForzataCompletaIlPlafond) {
  struct Caso {
    const char* iva;
    QVariant operazioni, importo;
    int attesoOperazioni;
    double attesoImporto;
  };
  // With a forced VAT code, a missing limit is filled with a very high one: 0 operations become
  // 9999, and an amount of 0.5 becomes 9999999. A limit really given, 1000 or 5, is kept. Without
  // a VAT code, 0 and 0.5 are stored as they are.
  const Caso casi[] = {{"22", 0, 1000.0, 9999, 1000}, {"22", 5, 0.5, 5, 9999999}, {"", 0, 0.5, 0, 0.5}};
  for (const Caso& c : casi) {
    auto s = Apri(0);
    s->ImpostaCampo("RAGSOC", "IVA");
    s->ImpostaCampo("IVA", c.iva);
    s->ImpostaCampo("DI_NROPERAZIONI", c.operazioni);
    s->ImpostaCampo("DI_IMPORTO", c.importo);
    ASSERT_TRUE(s->Salva());
    EXPECT_EQ(Colonna(s->Soggetto(), "DI_NROPERAZIONI").toInt(), c.attesoOperazioni) << c.iva;
    EXPECT_DOUBLE_EQ(Colonna(s->Soggetto(), "DI_IMPORTO").toDouble(), c.attesoImporto) << c.iva;
  }
}

TEST_F(SchedaSog, PartitaIvaDoppiaSoloPerLoStessoTipoSulleSedi) {
  // Three numbers are prepared, one for each situation: on a customer, on an address below a
  // supplier, and on a supplier marked as deleted.
  Soggetto("C", "CLIENTE", 0, "PIVA", {"01234567897"});
  const qint64 padre = Soggetto("F", "FORNITORE");
  Soggetto("F", "INDIRIZZO", padre, "PIVA", {"11111111111"});
  const qint64 cancellato = Soggetto("F", "VECCHIO", 0, "PIVA", {"22222222222"});
  Esegui("update SOGGETTI set CANCELLATO='S' where PROGRESSIVO=?", {cancellato});
  struct Caso {
    const char* tipo;
    const char* piva;
    const char* atteso;  // a text the message holds, or null for no message
  };
  // Only the same kind counts, so a supplier may share a customer's number. A number found only on
  // an address raises nothing either. A deleted subject does count, but with a text of its own.
  const Caso casi[] = {{"CLIENTE", "01234567897", "risulta già in anagrafica.\r"},
                       {"FORNITORE", "01234567897", nullptr},
                       {"FORNITORE", "11111111111", nullptr},
                       {"FORNITORE", "22222222222", "ma è stato cancellato"}};
  for (const Caso& c : casi) {
    interazione.messaggi.clear();
    auto s = Apri(0, c.tipo);
    // The blanks around the number check that it is still matched when typed with stray spaces.
    ASSERT_TRUE(s->Digita("PIVA", QString(" ") + c.piva + " "));
    // The cases that expect silence end here, because the checks below read the first message and
    // need one to exist.
    if (!c.atteso) {
      EXPECT_TRUE(Messaggi().isEmpty()) << c.tipo << " " << c.piva;
      continue;
    }
    // Has to be ASSERT: calling first() on an empty list is not allowed, so the test must stop
    // when no message came.
    ASSERT_EQ(Messaggi().size(), 1) << c.piva;
    EXPECT_TRUE(Messaggi().first().startsWith("Attenzione! Conflitto PARTITA IVA\r"));
    EXPECT_TRUE(Messaggi().first().contains(QString::fromUtf8(c.atteso)));
    EXPECT_EQ(interazione.messaggi.first().pulsanti, (QStringList{"Sì", "No"}));
    EXPECT_TRUE(s->SoggettoInModifica());
  }
  // A saved subject never looks for duplicates.
  interazione.messaggi.clear();
  auto esistente = Apri(padre);
  esistente->BloccaSblocca();
  // The number belongs to the deleted supplier, which did raise the question on a new card, so the
  // silence here is due to the subject being already saved.
  ASSERT_TRUE(esistente->Digita("PIVA", "22222222222"));
  EXPECT_TRUE(Messaggi().isEmpty());
}

TEST_F(SchedaSog, AvvisiFiscaliDopoIlSalvataggioSoloInItalia) {
  struct Caso {
    const char* nazione;
    const char* piva;
    const char* cf;
    QStringList attesi;
  };
  // An empty country is treated as Italy, while FR skips both checks even with wrong values. An
  // empty tax code gives no warning, and neither does one equal to the VAT number: "123" in both
  // fields warns once, about the VAT number only.
  const Caso casi[] = {
      {"FR", "123", "ABC", {}},
      {"", "123", "", {orv::MsgPartitaIvaDubbia}},
      {"IT", "01234567897", "XYZ", {orv::MsgCodiceFiscaleDubbio}},
      {"IT", "123", "123", {orv::MsgPartitaIvaDubbia}},
  };
  for (const Caso& c : casi) {
    interazione.messaggi.clear();
    auto s = Apri(0);
    s->ImpostaCampo("NAZIONE", c.nazione);
    s->ImpostaCampo("PIVA", c.piva);
    s->ImpostaCampo("CFISC", c.cf);
    // The warnings never block: the save succeeds in each case and the doubtful number is stored
    // as typed.
    ASSERT_TRUE(s->Salva());
    EXPECT_EQ(Messaggi(), c.attesi) << c.nazione << c.piva;
    EXPECT_EQ(Colonna(s->Soggetto(), "PIVA").toString(), c.piva);
  }
}

TEST_F(SchedaSog, IlFidoPerdeITipiCancellatiEDAcquisto) {
  // One type that may appear in the credit list, one that is deleted and one for purchases. The
  // subject is then given all three codes, so the list has something to drop.
  Esegui("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, CANCELLATO) values ('F1', 'FATT', 'VEN', 'N') matching (CODICE)");
  Esegui("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, CANCELLATO) values ('Z9', 'VECCHIO', 'VEN', 'S') matching (CODICE)");
  Esegui("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, CANCELLATO) values ('Q1', 'ACQUISTO', 'ACQ', 'N') matching (CODICE)");
  // Each code stands between its own pair of bars, so two neighbouring codes show a double bar.
  const qint64 id = Soggetto("C", "FIDO", 0, "STRINGAFIDO", {"|Z9||F1||Q1|"});
  auto s = Apri(id);
  int f1 = -1;
  for (int i = 0; i < s->Fido().size(); ++i) {
    EXPECT_NE(s->Fido().at(i).codice, "Z9");
    EXPECT_NE(s->Fido().at(i).codice, "Q1");
    if (s->Fido().at(i).codice == "F1") f1 = i;
  }
  // Stops the test if F1 was not found, since -1 would otherwise be used as an index below.
  ASSERT_GE(f1, 0);
  EXPECT_TRUE(s->Fido().at(f1).spuntata);
  // Locked, a tick does nothing; unlocked it puts the subject in edit.
  EXPECT_FALSE(s->SpuntaFido(f1, false));
  s->BloccaSblocca();
  // The entry is already ticked, so nothing changes in the list, yet the call still puts the
  // subject in edit. The save then rewrites the whole string from the list, and that is how Z9 and
  // Q1 disappear from the stored value.
  ASSERT_TRUE(s->SpuntaFido(f1, true));
  EXPECT_TRUE(s->SoggettoInModifica());
  ASSERT_TRUE(s->Salva());
  EXPECT_EQ(Colonna(id, "STRINGAFIDO").toString(), "|F1|");
}

TEST_F(SchedaSog, SceltaDallaTabellaDeiPagamenti) {
  Esegui("update or insert into PAGAMENTI (CODICE, DESCR) values ('P9', 'RIBA 30') matching (CODICE)");
  const qint64 id = Soggetto("C", "PAGA");
  auto s = Apri(id);
  // Here 7 selects the payments table, whose choice is written to PAG. On a locked card the choice
  // is refused with a message and the stored code does not change.
  EXPECT_FALSE(s->SceltaDaTabella(7, "P9"));
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgSchedaBloccata});
  EXPECT_NE(Colonna(id, "PAG").toString(), "P9");
  s->BloccaSblocca();
  ASSERT_TRUE(s->SceltaDaTabella(7, "P9"));
  // With no edit open the choice is saved at once, so the card is not left in edit and the stored
  // row already has P9.
  EXPECT_FALSE(s->InModifica());
  EXPECT_EQ(Colonna(id, "PAG").toString(), "P9");
  EXPECT_EQ(s->Record().Value("_TIPO_PAGAMENTO").toString(), "RIBA 30");
  // Esc clears only while editing.
  EXPECT_FALSE(s->AzzeraDaTabella(7));
  // Clearing needs an edit already in progress. It does not start one by itself, unlike the choice
  // above, which saves on its own.
  ASSERT_TRUE(s->Modifica());
  EXPECT_TRUE(s->AzzeraDaTabella(7));
  EXPECT_TRUE(s->Record().Value("PAG").isNull());
}

// Each state has its own answer: a locked card does nothing and says nothing, an unlocked carrier
// is told that the ledger is for customers and suppliers only, and a new subject that it must be
// saved first.
TEST_F(SchedaSog, IPulsantiDelMastrinoSuUnCorriere) {
  const qint64 id = Soggetto("R", "CORRIERE");
  auto s = Apri(id);
  for (int pulsante = 0; pulsante < 4; ++pulsante) EXPECT_FALSE(s->Mastrino(pulsante));
  EXPECT_TRUE(Messaggi().isEmpty()) << "locked: nothing";
  s->BloccaSblocca();
  for (int pulsante = 0; pulsante < 4; ++pulsante) {
    interazione.messaggi.clear();
    EXPECT_FALSE(s->Mastrino(pulsante));
    EXPECT_EQ(Messaggi(), QStringList{orv::MsgMastrinoSoloCliFor}) << pulsante;
  }
  auto nuovo = Apri(0);
  interazione.messaggi.clear();
  EXPECT_FALSE(nuovo->Mastrino(3));
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgMastrinoNonSalvato});
}

TEST_F(SchedaSog, AzzeraIvaForzataSoloSbloccata) {
  const qint64 id = Soggetto("C", "IVA", 0, "IVA, ESENTEIVA1, DI_NROPERAZIONI", {"22", "ART. 8", 5});
  auto s = Apri(id);
  EXPECT_FALSE(s->AzzeraIVAForzata());
  s->BloccaSblocca();
  ASSERT_TRUE(s->AzzeraIVAForzata());
  // Clearing changes only the record being edited, so the stored columns are empty only after this
  // save.
  ASSERT_TRUE(s->Salva());
  EXPECT_TRUE(Colonna(id, "IVA").toString().isEmpty());
  EXPECT_TRUE(Colonna(id, "ESENTEIVA1").toString().isEmpty());
  // Checked with isNull because toInt would give 0 for a null too and could not tell a cleared
  // count from a zero.
  EXPECT_TRUE(Colonna(id, "DI_NROPERAZIONI").isNull());
}

// Follows one address through its whole life: created as a copy of the subject, changed, saved
// with the card's own save, deleted, restored and deleted again.
TEST_F(SchedaSog, NuovoIndirizzoCopiaIlSoggettoESiSalvaDaSolo) {
  Esegui("set generator GEN_SOGGETTI_ID to 500");
  const qint64 id = Soggetto("C", "ROSSI SPA", 0, "PIVA, CFISC, PAG, LISTINO", {"01234567897", "RSSMRA", "P1", "3"});
  auto s = Apri(id);
  EXPECT_FALSE(s->ComandoIndirizzo(0)) << "locked";
  s->BloccaSblocca();
  ASSERT_TRUE(s->ComandoIndirizzo(0));
  orv::DataSet& a = s->Indirizzi();
  EXPECT_EQ(s->TagBarra(), 1);
  EXPECT_EQ(a.Value("PIVA").toString(), "01234567897");
  EXPECT_EQ(a.Value("PAG").toString(), "P1");
  EXPECT_EQ(a.Value("LISTINO").toString(), "3");
  EXPECT_EQ(a.Value("IDPADRE").toLongLong(), id);
  EXPECT_EQ(a.Value("TIPOINDIRIZZO").toString(), "INDIRIZZO AGGIUNTIVO");
  // The address takes its name from the subject and cannot change it, while other copied fields,
  // such as the VAT number typed next, can differ.
  EXPECT_FALSE(s->ImpostaCampoIndirizzo("RAGSOC", "ALTRO")) << "the name is the subject's";
  ASSERT_TRUE(s->DigitaIndirizzo("PIVA", "99999999999"));
  ASSERT_TRUE(s->DigitaIndirizzo("INDIRIZZO", "via roma 1"));
  // Closing is refused while the address is unsaved.
  EXPECT_FALSE(s->PuoChiudere());
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgSchedaSalvaAnnulla});
  // While an address is unsaved even page 1 is closed, though it stays open when only the subject
  // is being edited.
  EXPECT_FALSE(s->PuoEntrarePagina(4));
  EXPECT_FALSE(s->PuoEntrarePagina(1));
  ASSERT_TRUE(s->Salva());
  EXPECT_EQ(Sql("select count(*) from SOGGETTI where IDPADRE=?", {id}).toInt(), 1);
  const qint64 indirizzo = Sql("select PROGRESSIVO from SOGGETTI where IDPADRE=?", {id}).toLongLong();
  // The automatic code works for addresses as well: "ROSSI SPA" is shorter than ten characters, so
  // it only loses its space, and the address's own id follows.
  EXPECT_EQ(Colonna(indirizzo, "IDENTIFICATIVO").toString(), QString("ROSSISPA_%1").arg(indirizzo));
  EXPECT_EQ(Colonna(indirizzo, "INDIRIZZO").toString(), "VIA ROMA 1");
  EXPECT_EQ(Colonna(indirizzo, "PIVA").toString(), "99999999999");
  // The number typed on the address must not reach the subject it was copied from.
  EXPECT_EQ(Colonna(id, "PIVA").toString(), "01234567897");
  EXPECT_TRUE(s->PuoChiudere());
  // Delete and restore; a deleted address stays in the grid until reloaded.
  ASSERT_TRUE(s->ComandoIndirizzo(2));
  EXPECT_EQ(Colonna(indirizzo, "CANCELLATO").toString(), "S");
  EXPECT_EQ(a.RecordCount(), 1);
  // The same command deletes and restores: it turns the flag from N to S and back. It works a
  // second time only because the deleted row is still in the grid.
  ASSERT_TRUE(s->ComandoIndirizzo(2));
  EXPECT_EQ(Colonna(indirizzo, "CANCELLATO").toString(), "N");
  ASSERT_TRUE(s->ComandoIndirizzo(2));
  // Reloading leaves out deleted addresses, so the grid is empty although the row still exists in
  // the table.
  s->CaricaIndirizzi();
  EXPECT_EQ(a.RecordCount(), 0);
  // Changing the option reloads the grid by itself, as the row is back without another call to
  // CaricaIndirizzi.
  s->ImpostaMostraCancellati(true);
  EXPECT_EQ(a.RecordCount(), 1);
}

// What blocks page 12 is the open edit, not the page itself: it can be entered before the note is
// typed and not after, while pages 1 and 3 stay open.
TEST_F(SchedaSog, PagineConSoggettoInModifica) {
  const qint64 id = Soggetto("C", "PAGINE");
  auto s = Apri(id);
  EXPECT_TRUE(s->PuoEntrarePagina(12));
  s->BloccaSblocca();
  ASSERT_TRUE(s->ImpostaCampo("NOTE", "x"));
  EXPECT_TRUE(s->PuoEntrarePagina(1));
  EXPECT_TRUE(s->PuoEntrarePagina(3));
  EXPECT_FALSE(s->PuoEntrarePagina(12));
  auto nuovo = Apri(0);
  EXPECT_FALSE(nuovo->PuoEntrarePagina(4));
}

class Condizioni : public orv::test::SuSoggetti {
 protected:
  // The two costs differ on purpose, 10.5 and 7.25, so a test can tell which of them ends up as
  // price and which as cost.
  void SetUp() override {
    cliente = Soggetto("C", "CLIENTE CONDIZIONI");
    articolo = Articolo("A", "B", "C", "COSTOLORDO, COSTONETTISSIMO, DESCRIZIONE, CODCOMPOSTO",
                        {10.5, 7.25, "VITE", "A.B.C"});
  }
  qint64 cliente = 0, articolo = 0;
  // Builds the text that a release of items from their list hands over. The quantity is written
  // with a decimal comma, so 3.5 becomes "3,5", and the reader has to understand that form.
  QString ArticoliXML(double qta) {
    return QString("<ARTICOLI_OV><RIGHE><RIGA><PROGRESSIVO>%1</PROGRESSIVO><_QTASEL>%2</_QTASEL></RIGA></RIGHE>"
                   "</ARTICOLI_OV>")
        .arg(articolo)
        .arg(QString::number(qta).replace('.', ','));
  }
};

TEST_F(Condizioni, PeriodoRovesciatoESalvataggioConLaScheda) {
  auto s = std::make_unique<SchedaSoggetto>(dm, cliente, "CLIENTE");
  ASSERT_TRUE(s->Mostra());
  // The reference belongs to the card and is used until the end of the test, across two saves, so
  // the card must not replace the object meanwhile.
  CondizioniParticolari& c = s->ApriCondizioni();
  EXPECT_FALSE(c.Aggiungi(CondizioniParticolari::Testi)) << "locked card";
  s->BloccaSblocca();
  ASSERT_TRUE(c.Aggiungi(CondizioniParticolari::Testi));
  ASSERT_TRUE(c.ImpostaCampo(CondizioniParticolari::Testi, "COMUNICAZIONE", "Consegna al mattino"));
  ASSERT_TRUE(c.ImpostaCampo(CondizioniParticolari::Testi, "DAL", "10/05/2024"));
  // The end comes before the start. The save does not refuse it but moves the end up to the start,
  // so 10 May is read back for AL. Dates are written day first.
  ASSERT_TRUE(c.ImpostaCampo(CondizioniParticolari::Testi, "AL", "01/05/2024"));
  ASSERT_TRUE(c.Posta(CondizioniParticolari::Testi));
  EXPECT_TRUE(c.Modificato());
  EXPECT_TRUE(s->SoggettoInModifica()) << "the card knows it has changes";
  ASSERT_TRUE(s->Salva());
  EXPECT_FALSE(c.Modificato());
  EXPECT_EQ(Sql("select AL from FORZAVOCI where CLIFOR=?", {cliente}).toDate(), QDate(2024, 5, 10));
  // Neither DOVE nor CANTIERE was set by the test: V and 0 are what a new text row gets when it
  // belongs to a customer and not to a job.
  EXPECT_EQ(Sql("select trim(DOVE) from FORZAVOCI where CLIFOR=?", {cliente}).toString(), "V");
  EXPECT_EQ(Sql("select CANTIERE from FORZAVOCI where CLIFOR=?", {cliente}).toLongLong(), 0);
  // Saved also when the save concerns an address.
  ASSERT_TRUE(c.Aggiungi(CondizioniParticolari::Testi));
  ASSERT_TRUE(c.ImpostaCampo(CondizioniParticolari::Testi, "COMUNICAZIONE", "Seconda"));
  ASSERT_TRUE(c.Posta(CondizioniParticolari::Testi));
  // Cancels the edit of the subject but not the pending condition. The second text is still there
  // and is written by the save of the address, which brings the count to 2.
  s->Annulla();
  ASSERT_TRUE(s->ComandoIndirizzo(0));
  ASSERT_TRUE(s->Salva());
  EXPECT_EQ(Sql("select count(*) from FORZAVOCI where CLIFOR=?", {cliente}).toInt(), 2);
}

TEST_F(Condizioni, RilasciDiArticoliERigheDiDocumento) {
  CondizioniParticolari c(dm);
  c.InitFrame(cliente, 0);
  // The same items go to both lists to show the difference: the automatic list keeps the quantity
  // of 3.5, while the fixed list always starts from 1.
  ASSERT_TRUE(c.Rilascia(CondizioniParticolari::Automatici, ArticoliXML(3.5)));
  ASSERT_TRUE(c.Rilascia(CondizioniParticolari::Fissi, ArticoliXML(3.5)));
  orv::MemTable& a = c.Tabella(CondizioniParticolari::Automatici);
  orv::MemTable& f = c.Tabella(CondizioniParticolari::Fissi);
  ASSERT_EQ(a.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(a.Value("QTA").toDouble(), 3.5);
  EXPECT_EQ(a.Value("TIPO").toString(), "A");
  EXPECT_DOUBLE_EQ(f.Value("QTA").toDouble(), 1);
  // For an item taken from its list, the price comes from COSTOLORDO and the cost from
  // COSTONETTISSIMO.
  EXPECT_DOUBLE_EQ(f.Value("PREZZO").toDouble(), 10.5);
  EXPECT_DOUBLE_EQ(f.Value("COSTO").toDouble(), 7.25);
  EXPECT_EQ(f.Value("LookCodiceArticolo").toString(), "A.B.C");
  // A text row of a document carries no item: nothing is added.
  EXPECT_FALSE(c.Rilascia(CondizioniParticolari::Fissi,
                          "<RIGHEDOCUMENTO><RIGHE><RIGA><ARTICOLO>0</ARTICOLO><DESCRIZIONE>nota</DESCRIZIONE>"
                          "</RIGA></RIGHE></RIGHEDOCUMENTO>"));
  // A document row brings its own price and first discount instead of those of the item. Its
  // quantity of 4 is ignored in the fixed list, and the cost "x", which is not a number, becomes
  // 0.
  ASSERT_TRUE(c.Rilascia(CondizioniParticolari::Fissi,
                         QString("<RIGHEDOCUMENTO><RIGHE><RIGA><ARTICOLO>%1</ARTICOLO><QTA>4</QTA><PREZZO>2,5</PREZZO>"
                                 "<SCONTO1>10</SCONTO1><COSTONETTOUNIT>x</COSTONETTOUNIT></RIGA></RIGHE>"
                                 "</RIGHEDOCUMENTO>")
                             .arg(articolo)));
  EXPECT_EQ(f.RecordCount(), 2);
  // Moves to the row just added by its price. Both rows are for the same item, so the item could
  // not tell them apart.
  ASSERT_TRUE(f.Locate("PREZZO", 2.5));
  EXPECT_DOUBLE_EQ(f.Value("QTA").toDouble(), 1);
  EXPECT_DOUBLE_EQ(f.Value("SCONTO").toDouble(), 10);
  EXPECT_DOUBLE_EQ(f.Value("COSTO").toDouble(), 0);
}

TEST_F(Condizioni, ComandiSulleRigheSelezionate) {
  auto d = dialoghi;
  CondizioniParticolari c(dm);
  c.InitFrame(cliente, 0);
  ASSERT_TRUE(c.Rilascia(CondizioniParticolari::Fissi, ArticoliXML(1)));
  orv::MemTable& f = c.Tabella(CondizioniParticolari::Fissi);
  const qint64 riga = f.Value("IDGLOBALE").toLongLong();
  // Commands on selected rows stay disabled until at least one row is ticked.
  EXPECT_FALSE(c.Abilitato(CondizioniParticolari::Fissi, "Imposta sconto (su articoli selezionati)"));
  ASSERT_TRUE(c.Spunta(CondizioniParticolari::Fissi, riga));
  d->risposte = {{1, QVariantList{12.5}}};
  ASSERT_TRUE(c.Comando(CondizioniParticolari::Fissi, "Imposta sconto (su articoli selezionati)"));
  EXPECT_DOUBLE_EQ(f.Value("SCONTO").toDouble(), 12.5);
  // An unknown document type is refused with a message, and the row keeps its "*".
  d->risposte = {{1, QVariantList{"XYZ"}}};
  EXPECT_FALSE(c.Comando(CondizioniParticolari::Fissi, "Imposta tipo documento (su articoli selezionati)"));
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgSiglaNonValida});
  EXPECT_EQ(f.Value("TIPODOC").toString(), "*");
  // Copied from the blocked list, pasted into the automatic one: new automatic rows.
  ASSERT_TRUE(c.Comando(CondizioniParticolari::Fissi, "Copia selezionati"));
  // Pasting adds rows to the target list instead of moving them. The copy takes the type of the
  // list it lands in, gets an IDGLOBALE of its own and arrives ticked, while the source list keeps
  // its row.
  ASSERT_TRUE(c.Comando(CondizioniParticolari::Automatici, "Incolla"));
  orv::MemTable& a = c.Tabella(CondizioniParticolari::Automatici);
  ASSERT_EQ(a.RecordCount(), 1);
  EXPECT_EQ(a.Value("TIPO").toString(), "A");
  EXPECT_EQ(a.Value("SELEZIONATO").toString(), "S");
  EXPECT_NE(a.Value("IDGLOBALE").toLongLong(), riga);
  EXPECT_EQ(f.RecordCount(), 1);
  ASSERT_TRUE(c.Salva());
  EXPECT_EQ(Sql("select count(*) from FORZAVOCI where CLIFOR=? and TIPO='A'", {cliente}).toInt(), 1);
  // A saved row marked for deletion stays until the save deletes it.
  f.First();
  // The id is read again from the row instead of reusing the one taken before the save, so the
  // test does not depend on ids staying the same across it.
  ASSERT_TRUE(c.Spunta(CondizioniParticolari::Fissi, f.Value("IDGLOBALE").toLongLong()));
  ASSERT_TRUE(c.Comando(CondizioniParticolari::Fissi, "Elimina articoli selezionati"));
  EXPECT_EQ(f.Value("CANCELLATO").toString(), "S");
  EXPECT_EQ(f.RecordCount(), 1);
  // Until this point the row is only marked with S and still counted. The save is what removes it
  // from the table.
  ASSERT_TRUE(c.Salva());
  EXPECT_EQ(Sql("select count(*) from FORZAVOCI where CLIFOR=? and TIPO='F'", {cliente}).toInt(), 0);
}

// The first row is good and the second cannot be written. That the table holds neither shows that
// the save is all or nothing, and both rows stay in memory, still marked as changed, so the user
// can correct and retry.
TEST_F(Condizioni, UnSalvataggioRifiutatoTieneListeEModifiche) {
  CondizioniParticolari c(dm);
  c.InitFrame(cliente, 0);
  ASSERT_TRUE(c.Aggiungi(CondizioniParticolari::Testi));
  c.ImpostaCampo(CondizioniParticolari::Testi, "COMUNICAZIONE", "buona");
  c.Posta(CondizioniParticolari::Testi);
  ASSERT_TRUE(c.Aggiungi(CondizioniParticolari::Testi));
  // A type code longer than the column holds: the engine refuses the row.
  c.ImpostaCampo(CondizioniParticolari::Testi, "TIPODOC", "TROPPO_LUNGO");
  c.Posta(CondizioniParticolari::Testi);
  QString errore;
  EXPECT_FALSE(c.Salva(&errore));
  EXPECT_FALSE(errore.isEmpty());
  EXPECT_TRUE(c.Modificato());
  EXPECT_EQ(c.Tabella(CondizioniParticolari::Testi).RecordCount(), 2);
  EXPECT_EQ(Sql("select count(*) from FORZAVOCI where CLIFOR=?", {cliente}).toInt(), 0);
}

TEST_F(Condizioni, UnaCommessaVedeSoloLeSue) {
  // One row belongs to the customer alone and one to job 77 of the same customer, so the two ways
  // of opening the lists can be compared.
  Esegui("insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, ARTICOLO, COMUNICAZIONE) values (0, ?, 0, 'F', 0, 'cli')",
         {cliente});
  Esegui("insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, ARTICOLO, COMUNICAZIONE) values (0, ?, 77, 'F', 0, 'job')",
         {cliente});
  CondizioniParticolari c(dm);
  c.InitFrame(cliente, 0);
  // Opened for the customer, the list shows both rows, the one of the job included. Opened for the
  // job, only its own.
  EXPECT_EQ(c.Tabella(CondizioniParticolari::Testi).RecordCount(), 2);
  // The same object is used again: a second InitFrame replaces the lists instead of adding to
  // them.
  c.InitFrame(0, 77);
  ASSERT_EQ(c.Tabella(CondizioniParticolari::Testi).RecordCount(), 1);
  EXPECT_EQ(c.Tabella(CondizioniParticolari::Testi).Value("COMUNICAZIONE").toString(), "job");
  // Filling the lists from the table must not count as a change, or a card just opened would ask
  // to be saved.
  EXPECT_FALSE(c.Modificato());
}

}  // namespace
