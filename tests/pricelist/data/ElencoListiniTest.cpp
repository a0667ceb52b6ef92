// The list panels' rules on a real price-list database: the kinds' rows, ticks and filter, the
// importer's positions, the deletions with their follow-ups, the Metel brands stopped and
// activated, the sheet codes and their rename.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "platform/Interazione.h"
#include "pricelist/data/ElencoListini.h"
#include "pricelist/data/RegoleSchede.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::ElencoListini;
using orv::PrimoPulsante;
using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ValoreSql;

// Adds the registry row alone. No article tables are created, so a test that needs articles must
// also call CreaTabellaListino.
void Registra(QSqlDatabase& db, const QString& gruppo, const QString& sigla, const QString& nome) {
  EseguiSql(db,
            "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE, TIPO, ULTIMOAGGIORNAMENTO) values "
            "(?, ?, ?, 'FILE', '2024-03-01')",
            {gruppo, sigla, nome});
}

// `cartella` is declared before `dm` because dm's initializer uses it; members are destroyed in
// reverse, so the module goes before its folder. The module has already started when SetUp runs,
// so `interazione` records what the tests cause and not the start's own messages.
class Elenco : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm);
    dm->setInterazione(&interazione);
    // QSqlDatabase is a handle: this copy works on the module's own connection.
    db = dm->Connessione();
  }
  // The first value of the result as an int. It serves for single fields such as ATTIVATA as well
  // as for counts; a null value becomes 0.
  int conta(const QString& sql, const QVariantList& valori = {}) {
    return ValoreSql(db, sql, valori).toInt();
  }
  // One text for each visible row, as GRUPPO/SIGLA=SELEZIONATO, for example EDIL/ABB=N; rows
  // hidden by the filter are absent. Reading by row index must leave the current row where it was,
  // since a test asks for Sigla() afterwards.
  QStringList sigle(ElencoListini& e) {
    QStringList s;
    for (int r = 0; r < e.TLis.RecordCount(); ++r)
      s << e.TLis.ValoreRiga(r, e.TLis.FindField("GRUPPO")).toString() + '/' +
               e.TLis.ValoreRiga(r, e.TLis.FindField("SIGLA")).toString() + '=' +
               e.TLis.ValoreRiga(r, e.TLis.FindField("SELEZIONATO")).toString();
    return s;
  }
  orv::InterazioneRegistrata interazione;
  CartellaListini cartella;
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
  QSqlDatabase db;
};

// The number given to ElencoListini chooses the groups shown. Kinds 1, 2 and 4 each find their own
// group here, while EDIL, which is none of these, falls under 0.
TEST_F(Elenco, OgniTipoMostraISuoiGruppiSenzaBadareAlleMaiuscole) {
  Registra(db, "EDIL", "ABB", "ABB ITALIA");
  Registra(db, "DRAVONI", "DRV", "Dravoni upper");
  // The same group in another spelling: both rows belong to kind 1, and each is shown as it was
  // stored.
  Registra(db, "Dravoni", "DRX", "Dravoni come scritto");
  Registra(db, "LISTINI_METEL", "BTI", "BTICINO");
  Registra(db, "SULVANE_XQ5", "IDR", "Idraulica");
  struct Caso {
    int tipo;
    QStringList righe;
  };
  // Nothing is registered for kind 3: loading must still succeed and give an empty list.
  const Caso casi[] = {{0, {"EDIL/ABB=N"}},
                       {1, {"DRAVONI/DRV=N", "Dravoni/DRX=N"}},
                       {2, {"SULVANE_XQ5/IDR=N"}},
                       {3, {}},
                       {4, {"LISTINI_METEL/BTI=N"}}};
  for (const Caso& c : casi) {
    ElencoListini e(*dm, c.tipo);
    ASSERT_TRUE(e.CaricaElenco());
    EXPECT_EQ(sigle(e), c.righe) << "tipo " << c.tipo;
  }
  EXPECT_EQ(orv::elenco::TipoDelGruppo("Dravoni"), 1);
  EXPECT_EQ(orv::elenco::TipoDelGruppo("EDIL"), 0);
}

TEST_F(Elenco, InvertiSelezioneRestaNelGruppoEIlFiltroVuoleLeMaiuscole) {
  for (const char* s : {"A1", "A2", "A3"}) Registra(db, "EDIL", s, QStringLiteral("Marca %1").arg(s));
  Registra(db, "ALTRO", "B1", "ALTRA MARCA");
  ElencoListini e(*dm, 0);
  ASSERT_TRUE(e.CaricaElenco());
  ASSERT_TRUE(e.Posiziona("EDIL", "A1"));
  e.TLis.Edit();
  e.TLis.SetValue("SELEZIONATO", "S");
  e.TLis.Post();
  ASSERT_TRUE(e.Posiziona("ALTRO", "B1"));
  e.TLis.Edit();
  e.TLis.SetValue("SELEZIONATO", "S");
  e.TLis.Post();
  // The current row decides which group is inverted. In EDIL, A1 goes from S to N, A2 and A3 from
  // N to S; B1 of ALTRO keeps its S. Three are then ticked: B1, A2 and A3.
  ASSERT_TRUE(e.Posiziona("EDIL", "A2"));
  e.Seleziona(3);
  EXPECT_EQ(sigle(e), (QStringList{"ALTRO/B1=S", "EDIL/A1=N", "EDIL/A2=S", "EDIL/A3=S"}));
  EXPECT_EQ(e.Sigla(), "A2");  // the row stays current
  EXPECT_EQ(e.SigleSelezionate(), 3);
  // Clears the ticks of the current group alone, so B1 is the one left.
  e.Seleziona(2);
  EXPECT_EQ(e.SigleSelezionate(), 1);
  // The box upper-cases what is typed, and the comparison is exact.
  e.Filtra("marca a");
  // "MARCA A" does not match "Marca A1", which is partly in small letters, and "ALTRA MARCA" ends
  // right after MARCA, so no row remains.
  EXPECT_EQ(e.TLis.RecordCount(), 0);
  EXPECT_EQ(e.TestoFiltro(), "MARCA A");
  e.Filtra("a");
  EXPECT_EQ(sigle(e), (QStringList{"ALTRO/B1=S", "EDIL/A1=N", "EDIL/A2=N", "EDIL/A3=N"}));
  e.Filtra("altra");
  EXPECT_EQ(sigle(e), QStringList{"ALTRO/B1=S"});
  // Blanks alone mean no filter. All four rows coming back also shows that filtering hides rows
  // without removing them.
  e.Filtra("  ");
  EXPECT_EQ(e.TLis.RecordCount(), 4);
}

TEST_F(Elenco, LImportatoreHaSeiPosizioniEIlPercorsoConSpaziEUnoSolo) {
  QTemporaryDir d;
  const QString conSpazio = d.filePath("listino nuovo.txt");
  // The temporary object creates an empty file and closes it at the end of the statement.
  QFile(conSpazio).open(QIODevice::WriteOnly);
  QDir(d.path()).mkdir("cartella");
  ElencoListini e(*dm, 0);
  orv::AvvioImportatore a = e.Importatore(conSpazio);
  EXPECT_EQ(a.programma, QDir(cartella.cartella()).filePath("Molvrade"));
  // Each argument is a list element, so the path needs no quoting. The empty strings hold their
  // places: without them NO_GAUGE would move from sixth to third.
  EXPECT_EQ(a.argomenti, (QStringList{conSpazio, "NON_III", "", "", "", "NO_GAUGE"}));
  dm->ImmaginiArticoli = true;
  EXPECT_EQ(e.Importatore(conSpazio).argomenti.at(1), "III");
  struct Caso {
    QString percorso;
    bool importabile;
  };
  // An existing folder is accepted like a file when the name has no dot. "manca" has no dot
  // either, but it does not exist.
  const Caso casi[] = {{conSpazio, true},
                       {d.filePath("cartella"), true},
                       {d.filePath("manca.txt"), false},
                       {d.filePath("manca"), false},
                       {d.path() + "/cartella.x", false},  // a dot: must be a file
                       {"", false}};
  for (const Caso& c : casi)
    EXPECT_EQ(ElencoListini::PercorsoImportabile(c.percorso), c.importabile) << c.percorso.toStdString();
  // No importer in the program folder and no package to fetch: said, nothing started.
  EXPECT_FALSE(e.Importa(conSpazio));
  EXPECT_TRUE(interazione.testi().contains("Impossibile procedere.\rModulo di importazione non trovato"));
  // Emptied so that the next call is judged alone: a path that cannot be imported returns false
  // without a message, not even the one about the importer.
  interazione.messaggi.clear();
  EXPECT_FALSE(e.Importa(d.filePath("manca")));
  EXPECT_TRUE(interazione.messaggi.isEmpty());
}

// Adds a registered group EDIL with five articles. SIGLACODICE joins SIGLA and code, as in ABB1,
// and the first letter picks the table: the ABB rows are in EDIL_A, BTI1 is in EDIL_B. The ABB
// rows differ by date and list number, so that each kind of deletion has its own rows to pick.
class Cancellazioni : public Elenco {
 protected:
  void SetUp() override {
    Elenco::SetUp();
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    orv::test::InserisciArticoli(db, "EDIL",
                                 {{"ABB", "1", "A", "", "", "", 1},
                                  {"ABB", "2", "B", "", "", "", 2},
                                  {"ABB", "3", "C", "", "", "", 3},
                                  {"ABB", "4", "D", "", "", "", 4},
                                  {"BTI", "1", "E", "", "", "", 5}});
    EseguiSql(db, "update EDIL_A set ULTAGGIORNAMENTO='2009-12-31', NLISTINO='L1' where SIGLACODICE in ('ABB1','ABB2')");
    EseguiSql(db, "update EDIL_A set ULTAGGIORNAMENTO='2010-01-01', NLISTINO='L2' where SIGLACODICE='ABB3'");
    // One day after the limit used by kind 6 and without an NLISTINO: ABB4 must survive a deletion
    // up to 2010-01-01 and counts as outside list L1.
    EseguiSql(db, "update EDIL_A set ULTAGGIORNAMENTO='2010-01-02' where SIGLACODICE='ABB4'");
    Registra(db, "EDIL", "ABB", "ABB");
    Registra(db, "EDIL", "BTI", "BTI");
    EseguiSql(db, "insert into SCHEDESCONTO (ID, IDSCHEDA, LISTINO) values (gen_id(GEN_SCHEDESCONTO_ID,1), 'S1', 'EDIL')");
  }
  // Reads the tables directly, so it shows what is stored and not what a panel has loaded. Two
  // tables suffice because the articles begin with A or B.
  QStringList restano() {
    QStringList s;
    QSqlQuery q(db);
    q.exec("select SIGLACODICE from EDIL_A union all select SIGLACODICE from EDIL_B order by 1");
    while (q.next()) s << q.value(0).toString();
    return s;
  }
  // An active index may have null in RDB$INDEX_INACTIVE, hence the coalesce.
  int indiciSpenti() {
    return conta("select count(*) from RDB$INDICES where RDB$INDEX_NAME starting with 'EDIL_' and "
                 "coalesce(RDB$INDEX_INACTIVE,0)=1");
  }
};

TEST_F(Cancellazioni, OgniTipoCancellaLeSueRigheEGliIndiciTornanoAttivi) {
  struct Caso {
    int tipo;
    // The date or list number to answer with; an invalid QVariant means that none is supplied for
    // this kind.
    QVariant risposta;
    QStringList restano;
    int cancellati;
  };
  // Kind 1 removes the four rows of the SIGLA. Kind 6 removes up to the date included, ABB1 to
  // ABB3. Kind 7 removes list L1; kind 8 removes the SIGLA's rows outside it, ABB3 and ABB4. Kind
  // 2 empties the whole group, BTI1 included, although ABB is passed.
  const Caso casi[] = {
      {1, {}, {"BTI1"}, 4},
      {6, QDate(2010, 1, 1), {"ABB4", "BTI1"}, 3},
      {7, "L1", {"ABB3", "ABB4", "BTI1"}, 2},
      {8, "L1", {"ABB1", "ABB2", "BTI1"}, 2},  // a row without a number is not of the list kept
      {2, {}, {}, 5},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.tipo);
    // The case before has removed articles, so both tables are emptied and refilled: the numbers
    // above all start from five rows.
    EseguiSql(db, "delete from EDIL_A");
    EseguiSql(db, "delete from EDIL_B");
    orv::test::InserisciArticoli(db, "EDIL",
                                 {{"ABB", "1", "A", "", "", "", 1},
                                  {"ABB", "2", "B", "", "", "", 2},
                                  {"ABB", "3", "C", "", "", "", 3},
                                  {"ABB", "4", "D", "", "", "", 4},
                                  {"BTI", "1", "E", "", "", "", 5}});
    EseguiSql(db, "update EDIL_A set ULTAGGIORNAMENTO='2009-12-31', NLISTINO='L1' where SIGLACODICE in ('ABB1','ABB2')");
    EseguiSql(db, "update EDIL_A set ULTAGGIORNAMENTO='2010-01-01', NLISTINO='L2' where SIGLACODICE='ABB3'");
    EseguiSql(db, "update EDIL_A set ULTAGGIORNAMENTO='2010-01-02' where SIGLACODICE='ABB4'");
    // The first button confirms. Old values are cleared so that an answer left over from one kind
    // cannot reach the next.
    interazione.risposte = {PrimoPulsante};
    interazione.valori.clear();
    if (c.risposta.isValid()) interazione.valori << c.risposta;
    ElencoListini e(*dm, 0);
    int n = -1;
    ASSERT_TRUE(e.CancellaArticoli(c.tipo, "ABB", "EDIL", true, &n)) << e.UltimoErrore().toStdString();
    EXPECT_EQ(restano(), c.restano);
    EXPECT_EQ(n, c.cancellati);
    EXPECT_EQ(indiciSpenti(), 0);
    EXPECT_EQ(conta("select count(*) from ELENCOLIS"), 2);  // only kinds 3 and 4 touch the registry
  }
  // The list numbers offered, and a SIGLA without any.
  ElencoListini e(*dm, 0);
  EXPECT_EQ(e.NumeriListino("EDIL", "BTI"), QStringList{});
}

TEST_F(Cancellazioni, EliminaListinoConNoNonToccaNullaEConSiPortaViaTutto) {
  ElencoListini e(*dm, 0);
  ASSERT_TRUE(e.CaricaElenco());
  ASSERT_TRUE(e.Posiziona("EDIL", "ABB"));
  interazione.risposte = {PrimoPulsante + 1};  // No
  EXPECT_FALSE(e.CancellaPerSigla(5));
  EXPECT_TRUE(interazione.testi().contains(
      QStringLiteral("Si eliminare definitivamente il listino selezionato?\rEDIL\rL'operazione è irreversibile.")))
      << interazione.testi().join('|').toStdString();
  EXPECT_EQ(restano().size(), 5);
  EXPECT_EQ(conta("select count(*) from ELENCOLIS"), 2);
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where LISTINO='EDIL'"), 1);
  EXPECT_EQ(e.TLis.RecordCount(), 2);  // reloaded
  QStringList chiuse;
  // Collects the groups whose page is to be closed: one call for EDIL is expected, even though two
  // SIGLE go with it.
  e.ChiudiPagina = [&chiuse](const QString& g) { chiuse << g; };
  ASSERT_TRUE(e.Posiziona("EDIL", "ABB"));
  interazione.risposte = {PrimoPulsante};
  EXPECT_TRUE(e.CancellaPerSigla(5));
  EXPECT_EQ(chiuse, QStringList{"EDIL"});
  // Kind 5 works on the group and not on the chosen SIGLA: BTI's registry row goes with ABB's,
  // along with the sheets and the EDIL_ tables themselves.
  EXPECT_EQ(conta("select count(*) from ELENCOLIS"), 0);
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where LISTINO='EDIL'"), 0);
  EXPECT_EQ(conta("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME starting with 'EDIL_'"), 0);
  EXPECT_EQ(e.TLis.RecordCount(), 0);
}

TEST_F(Cancellazioni, UnaCancellazioneRifiutataNonLasciaNullaEGliIndiciSonoAttivi) {
  EseguiSql(db, "create exception NO_CANC 'cancellazione vietata'");
  // The trigger fires for each row, and BTI1 is the row in EDIL_B that sets it off. Rows of EDIL_A
  // may already be deleted by then, so the work must be undone as a whole.
  EseguiSql(db, "create trigger EDIL_B_NOCANC for EDIL_B before delete as begin exception NO_CANC; end");
  ElencoListini e(*dm, 0);
  ASSERT_TRUE(e.CaricaElenco());
  ASSERT_TRUE(e.Posiziona("EDIL", "ABB"));
  interazione.risposte = {PrimoPulsante};
  EXPECT_FALSE(e.CancellaPerSigla(3));  // every article of the group
  EXPECT_EQ(restano().size(), 5);  // EDIL_A's deletes went back too
  EXPECT_EQ(indiciSpenti(), 0);
  EXPECT_TRUE(interazione.testi().last().contains("cancellazione vietata")) << interazione.testi().last().toStdString();
}

TEST_F(Cancellazioni, EliminaSiglaMetelLevaLaMarcaMentreDisattivaLaTiene) {
  ASSERT_TRUE(dm->CreaTabellaListino("MET"));
  orv::test::InserisciArticoli(db, "LISTINI_METEL", {{"BTI", "1", "A", "", "", "", 1}, {"VIM", "1", "B", "", "", "", 1}});
  EseguiSql(db, "delete from AZIENDEMETEL");
  EseguiSql(db, "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('BTI', 'BTICINO', 1, 1)");
  EseguiSql(db, "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('VIM', 'VIMAR', 0, 1)");
  Registra(db, "LISTINI_METEL", "BTI", "BTICINO");
  Registra(db, "LISTINI_METEL", "VIM", "VIMAR");
  ElencoListini e(*dm, 4);
  ASSERT_TRUE(e.CaricaElenco());
  ASSERT_TRUE(e.Posiziona("LISTINI_METEL", "BTI"));
  interazione.risposte = {PrimoPulsante};
  // Kind 4 removes BTI from all three places: the brand's row, its article in MET_B and its
  // registry row. VIM's is the one row still listed.
  ASSERT_TRUE(e.CancellaPerSigla(4));
  EXPECT_EQ(conta("select count(*) from AZIENDEMETEL where SIGLA='BTI'"), 0);
  EXPECT_EQ(conta("select count(*) from MET_B"), 0);
  EXPECT_EQ(e.TLis.RecordCount(), 1);
  ASSERT_TRUE(e.Posiziona("LISTINI_METEL", "VIM"));
  interazione.risposte = {PrimoPulsante};
  // Deactivating removes the registry row and sets ATTIVATA to 0, while VIM keeps its brand row
  // and its article in MET_V.
  ASSERT_TRUE(e.DisattivaSigla());
  EXPECT_EQ(interazione.messaggi.last().testo,
            "Il listino relativo alla sigla selezionata (VIM) non sarà più gestito.\rSi desidera procedere con "
            "la disattivazione?");
  EXPECT_EQ(conta("select ATTIVATA from AZIENDEMETEL where SIGLA='VIM'"), 0);
  EXPECT_EQ(conta("select count(*) from MET_V"), 1);
  EXPECT_EQ(conta("select count(*) from ELENCOLIS where GRUPPO='LISTINI_METEL'"), 0);
  // All of them: the registry emptied, the brands kept but not managed.
  EseguiSql(db, "update AZIENDEMETEL set ATTIVATA=1");
  // Registered again because the step before removed it; BTI is gone, so this is the one row that
  // n counts.
  Registra(db, "LISTINI_METEL", "VIM", "VIMAR");
  interazione.risposte = {PrimoPulsante};
  int n = 0;
  ASSERT_TRUE(e.DisattivaTutte(&n));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(conta("select count(*) from AZIENDEMETEL where ATTIVATA<>0"), 0);
}

TEST_F(Cancellazioni, LAdeguamentoRiaccendeIndiciETriggerSpenti) {
  ASSERT_TRUE(dm->AttivaDisattivaIndiciTriggerListino("EDIL", false));
  // If nothing had been switched off here, the zero counts below would prove nothing.
  ASSERT_GT(indiciSpenti(), 0);
  ASSERT_TRUE(dm->AdeguaTabellaListino("EDIL"));
  EXPECT_EQ(indiciSpenti(), 0);
  EXPECT_EQ(conta("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'EDIL_' and "
                  "coalesce(RDB$TRIGGER_INACTIVE,0)=1"),
            0);
}

TEST_F(Elenco, LIniziale) {
  struct Caso {
    const char* ragsoc;
    const char* gruppo;
  };
  // Leading blanks are skipped and case is ignored, so " abb" gives A..C. Each letter label covers
  // three letters except V..Z, which takes the last five. Digits share 0..9; an empty name or
  // another first character, such as a quote, falls under the dots.
  const Caso casi[] = {{"3M ITALIA", "0..9"}, {" abb", "A..C"}, {"CEMBRE", "A..C"}, {"Dixell", "D..F"},
                       {"IDEAL", "G..I"},     {"LEGRAND", "J..L"}, {"ORTEA", "M..O"}, {"RELCO", "P..R"},
                       {"URMET", "S..U"},     {"VIMAR", "V..Z"},   {"ZUCCHINI", "V..Z"}, {"\"QUOTE\"", "...."},
                       {"", "...."}};
  for (const Caso& c : casi) EXPECT_EQ(orv::attivazione::Iniziale(c.ragsoc), c.gruppo) << c.ragsoc;
}

TEST_F(Elenco, AttivazioneDelleMarcheSpuntate) {
  EseguiSql(db, "delete from AZIENDEMETEL");
  EseguiSql(db, "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('BTI', 'BTICINO', 1, 0)");
  EseguiSql(db, "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('VIM', 'vimar', 0, 0)");
  // Already active, so Prepara leaves it out and offers the other two.
  EseguiSql(db, "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('ABB', 'ABB', 0, 1)");
  orv::MemTable t;
  ASSERT_TRUE(orv::attivazione::Prepara(*dm, t));
  ASSERT_EQ(t.RecordCount(), 2);
  orv::attivazione::Filtra(t, "vim");  // found in the SIGLA and the name alike
  ASSERT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.Value("INIZIALE").toString(), "V..Z");
  // Nothing ticked: nothing written, no message.
  EXPECT_EQ(orv::attivazione::Attiva(*dm, t), 0);
  EXPECT_TRUE(interazione.messaggi.isEmpty());
  ASSERT_TRUE(orv::attivazione::Prepara(*dm, t));
  orv::attivazione::Filtra(t, "bticino");
  t.Edit();
  t.SetValue("SELEZIONATO", "S");
  t.Post();
  QString messaggio;
  EXPECT_EQ(orv::attivazione::Attiva(*dm, t, &messaggio), 1);
  EXPECT_TRUE(messaggio.startsWith("Sono stati attivati nr. 1 nuovi listini.\r"));
  // Activation has two halves that must agree: a registry row, with RAGSOC as its DENOMINAZIONE,
  // and ATTIVATA set to 1. VIM was not ticked and stays at 0.
  EXPECT_EQ(conta("select count(*) from ELENCOLIS where GRUPPO='LISTINI_METEL' and SIGLA='BTI' and TIPO='ONLIN' "
                  "and ZIPPATO='.ZIP' and ESTENSIONEFILE='1' and DENOMINAZIONE='BTICINO'"),
            1);
  EXPECT_EQ(conta("select ATTIVATA from AZIENDEMETEL where SIGLA='BTI'"), 1);
  EXPECT_EQ(conta("select ATTIVATA from AZIENDEMETEL where SIGLA='VIM'"), 0);
}

TEST_F(Elenco, CodiciDiSchedaERinomina) {
  struct Caso {
    const char* codice;
    bool valido;
  };
  // Letters, digits and underscores, not beginning with a digit or with two underscores; a single
  // leading one is allowed. À is a letter too, but outside ASCII, and is refused.
  const Caso casi[] = {{"PROVA", true}, {"prova_1", true}, {"_A", true}, {"1ABC", false}, {"__TMP", false},
                       {"A-B", false},  {"A B", false},    {"", false},  {"À", false}};
  for (const Caso& c : casi) EXPECT_EQ(orv::schede::CodiceValido(QString::fromUtf8(c.codice)), c.valido) << c.codice;
  // Each record ends with | and each field with ;, beginning with sheet, group and SIGLA. VECCHIA
  // gets two rows and ALTRA one, so the rename below has rows to count and a name to collide with.
  ASSERT_EQ(dm->InserisciSchedaSconti("VECCHIA;EDIL;ABB;;;;1000;0;0;0;0;1000;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|"
                                      "VECCHIA;EDIL;BTI;;;;1000;0;0;0;0;1000;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|"
                                      "ALTRA;EDIL;BTI;;;;1000;0;0;0;0;1000;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|"),
            "OK");
  EXPECT_EQ(orv::schede::NuovoCodice(*dm, "nuova_1"), "NUOVA_1");
  QString m;
  // Capitals are applied before the search, so "altra" collides with ALTRA. A refusal is an empty
  // string, with the reason in the message.
  EXPECT_EQ(orv::schede::NuovoCodice(*dm, "altra", &m), "");
  EXPECT_EQ(m, "Scheda sconto già inserita. Codice non valido.");
  // A code carrying a quote reaches the statement as a value.
  EXPECT_EQ(orv::schede::NuovoCodice(*dm, "A'B", &m), "");
  EXPECT_EQ(m, "Codice contenente caratteri non validi.");
  QString errore;
  EXPECT_EQ(orv::schede::RinominaScheda(*dm, "VECCHIA", "altra", &errore), -1);
  EXPECT_EQ(errore, "Scheda sconto già inserita. Codice non valido.");
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='VECCHIA'"), 2);
  // A successful rename returns the number of rows changed, where the refusal above gave -1. The
  // new code is stored in capitals.
  EXPECT_EQ(orv::schede::RinominaScheda(*dm, "VECCHIA", "nuova", &errore), 2);
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='NUOVA'"), 2);
  // Calcola: the cascade; the markup group takes its first three values only.
  EXPECT_NEAR(orv::schede::Accorpato({50, 10, 0, 0, 0}), 55.0, 1e-9);
  EXPECT_DOUBLE_EQ(orv::schede::Accorpato({0, 0, 0, 0, 0}), 0.0);
  // The second argument limits how many values are used, so 10 stands alone. All five together
  // would give 77.5.
  EXPECT_NEAR(orv::schede::Accorpato({10, 0, 0, 50, 50}, 3), 10.0, 1e-9);
}

TEST_F(Elenco, TreArticoliTrascinatiDannoTreRegole) {
  // The rows carry a plain quantity, one that is not a number, and a list this test does not
  // register: ALTRO is taken as written.
  const QString xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ARTICOLI><RIGHE>"
      "<RIGA><SIGLACODICE>ABB1</SIGLACODICE><LISTINO_PROVENIENZA>EDIL</LISTINO_PROVENIENZA><NPEZZI>10</NPEZZI></RIGA>"
      "<RIGA><SIGLACODICE>ABB2</SIGLACODICE><LISTINO_PROVENIENZA>EDIL</LISTINO_PROVENIENZA><NPEZZI>x</NPEZZI></RIGA>"
      "<RIGA><SIGLACODICE>BTI9</SIGLACODICE><LISTINO_PROVENIENZA>ALTRO</LISTINO_PROVENIENZA><NPEZZI>2</NPEZZI></RIGA>"
      "</RIGHE></ARTICOLI>";
  const QList<orv::schede::RegolaArticolo> r = orv::schede::RegoleDaXml(*dm, xml);
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].articolo, "ABB1");
  EXPECT_EQ(r[0].pezzi, 10);
  EXPECT_EQ(r[1].pezzi, 1);  // not a number
  EXPECT_EQ(r[2].listino, "ALTRO");
  // Text that is not XML gives an empty list, so dropping it creates no rules.
  EXPECT_TRUE(orv::schede::RegoleDaXml(*dm, "testo qualsiasi").isEmpty());
}

}  // namespace
