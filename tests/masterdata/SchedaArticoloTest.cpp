// The item card's rules without its window: the cost chain as a table of cases, then the card
// on a copy of the current database: defaults, code-part checks, the checked save with its
// location, copies, the lock, typed amounts, labour variants and translations.
#include <gtest/gtest.h>

#include "masterdata/items/CatenaCosti.h"
#include "masterdata/items/SchedaArticolo.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace {

using orv::CostiArticolo;
using orv::SchedaArticolo;

// One row of the cost table: the costs before the call, the position number handed to CatenaCosti
// as the control just left, and the costs expected afterwards. The name serves only to identify a
// case in the output.
struct CasoCatena {
  const char* nome;
  int posizione;
  CostiArticolo prima, dopo;
};
// googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// CasoCatena. Without it a failed case would be shown as raw bytes instead of its name.
void PrintTo(const CasoCatena& c, std::ostream* os) { *os << c.nome; }

class Catena : public ::testing::TestWithParam<CasoCatena> {};

// Compares every cost and all ten discounts, not only the one a case is about, so a rule that
// touches a neighbouring field by mistake also fails. Discounts left out of a braced list are
// zero: {10, 10} stands for 10, 10, 0, 0, 0.
TEST_P(Catena, ICostiSeguonoIlControlloLasciato) {
  const CasoCatena& c = GetParam();
  const CostiArticolo r = orv::CatenaCosti(c.prima, c.posizione);
  EXPECT_DOUBLE_EQ(r.listino, c.dopo.listino);
  EXPECT_DOUBLE_EQ(r.netto, c.dopo.netto);
  EXPECT_DOUBLE_EQ(r.nettissimo, c.dopo.nettissimo);
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(r.base[i], c.dopo.base[i]) << "SCONTOF" << i + 1;
    EXPECT_DOUBLE_EQ(r.extra[i], c.dopo.extra[i]) << "SCONTOE" << i + 1;
  }
}

// Discounts apply one after the other, not as a sum: 100 less 10% is 90, less 10% is 81, less the
// extra 5% is 76.95. Backwards, a net of 90 under a list of 100 gives a base discount of 10, and
// 80 under 90 gives (90 - 80) / 90, expected as 11.11 and so rounded to two decimals. A cost typed
// above the one it derives from lifts that one and clears the discounts. Position 13 must return
// its input untouched, even with costs that do not agree with each other.
INSTANTIATE_TEST_SUITE_P(
    Casi, Catena,
    ::testing::Values(
        CasoCatena{"ListinoConDueScontiBaseEUnoExtra", 0, {100, 0, 0, {10, 10}, {5}},
                   {100, 81, 76.95, {10, 10}, {5}}},
        CasoCatena{"NettoSopraIlListinoLoAlzaEAzzeraLaBase", 6, {100, 120, 0, {10, 10}, {}},
                   {120, 120, 120, {}, {}}},
        CasoCatena{"NettissimoSottoIlNettoDiventaScontoExtra", 12, {100, 100, 90, {}, {}},
                   {100, 100, 90, {}, {10}}},
        CasoCatena{"NettissimoSuNettoSottoListino", 12, {100, 90, 80, {}, {}},
                   {100, 90, 80, {10}, {11.11}}},
        CasoCatena{"NettissimoSopraIlNettoAlzaTuttoEAzzeraGliSconti", 12,
                   {100, 90, 110, {10}, {3}}, {110, 110, 110, {}, {}}},
        CasoCatena{"ScontiBaseTenutiQuandoListinoENettoDifferiscono", 12,
                   {100, 90, 90, {10}, {}}, {100, 90, 90, {10}, {}}},
        CasoCatena{"AltraPosizioneNonCambiaNulla", 13, {100, 1, 2, {3}, {4}},
                   {100, 1, 2, {3}, {4}}}));

class Scheda : public orv::test::SuArticoli {
 protected:
  // An id of 0 opens a new item, and a clone id fills that new item from an existing one. The
  // check is EXPECT because ASSERT cannot be used in a function that returns a value, so after a
  // failed Mostra the test still goes on with the card.
  std::unique_ptr<SchedaArticolo> Apri(qint64 id, qint64 clone = 0) {
    auto s = std::make_unique<SchedaArticolo>(dm, id, clone);
    EXPECT_TRUE(s->Mostra());
    return s;
  }
  // Sets the three parts and then leaves the family control by hand, as there is no window to
  // raise that event. The tests read the composed code and the marks only after this call. An
  // ASSERT failing here leaves this helper only, and the calling test continues.
  void Parti(SchedaArticolo& s, const QString& f, const QString& c, const QString& a) {
    ASSERT_TRUE(s.ImpostaCampo("FAMART", f));
    ASSERT_TRUE(s.ImpostaCampo("CATART", c));
    ASSERT_TRUE(s.ImpostaCampo("CODART", a));
    s.CBFamExit();
  }
  // The table name is joined into the text because SQL takes no parameter in that place, so pass
  // only fixed names.
  int Conta(const QString& tabella) {
    return Sql("select count(*) from " + tabella).toInt();
  }
};

TEST_F(Scheda, NuovoArticoloConIPredefinitiDelloSchemaGeneraleEDellIva) {
  // The table is emptied so that the row inserted next is the only scheme that can supply
  // defaults. Its '*' and 0 keys make it the general one, and the 30, 80 and 5 read back below can
  // come from nowhere else.
  Esegui("delete from RICARICHI");
  Esegui("insert into RICARICHI (ID, CLIENTE, CANTIERE, FAMIGLIA, CATEGORIA, FAMSCO, FAMSTAT, "
         "GRUPPOMERC, PARTIDA, RIC1, RIC8, CANEXCEED, RICMIN) values (1, 0, 0, '*', '*', '*', "
         "'*', '*', 'N', 30, 80, 'N', 5)");
  // Opened only after the scheme is in place, since the record is already in insert with its
  // defaults once the card is shown.
  auto s = Apri(0);
  orv::DataSet& r = s->Record();
  EXPECT_EQ(s->Caption(), "Nuovo Articolo");
  EXPECT_EQ(r.State(), orv::StatoDataSet::Inserimento);
  EXPECT_EQ(r.Value("UM").toString(), "Pz");
  EXPECT_EQ(r.Value("PRZQTA").toInt(), 1);
  EXPECT_EQ(r.Value("PARTIDA").toString(), "N");
  EXPECT_EQ(r.Value("ECCEDILIS").toString(), "N");
  EXPECT_DOUBLE_EQ(r.Value("RICARICO1").toDouble(), 30);
  EXPECT_DOUBLE_EQ(r.Value("RICARICO8").toDouble(), 80);
  EXPECT_DOUBLE_EQ(r.Value("RICMIN").toDouble(), 5);
  // The expected code is read from the database rather than written here, so the test holds
  // whichever VAT code the copied data marks as default.
  EXPECT_EQ(r.Value("CATIVA").toString(),
            Sql("select trim(CODICE) from ALIVA where PREDEF='S'").toString());
  EXPECT_EQ(r.Value("SCOLLEGA").toString(), "N");
  EXPECT_EQ(r.Value("AGG_COSTI_CON_DOC").toString(), "N");
  EXPECT_TRUE(s->SalvaVisibile());
  EXPECT_FALSE(s->BloccoVisibile());
  // A never-saved item has no attachments page.
  EXPECT_FALSE(s->PuoEntrarePagina(2));
}

// An empty middle part keeps its separator, so A, nothing and X compose to "A..X", and the marks
// {0, 1, 0} follow the order family, category, code. The refused save must leave the table empty.
TEST_F(Scheda, PartiDiCodiceVuoteMarcateESalvataggioRifiutatoSullaPrima) {
  auto s = Apri(0);
  Parti(*s, "A", "", "X");
  EXPECT_EQ(s->Record().Value("CODCOMPOSTO").toString(), "A..X");
  EXPECT_EQ(s->Marcati(), (std::array<int, 3>{0, 1, 0}));
  EXPECT_EQ(s->MarcaCompleto(), 1);
  EXPECT_FALSE(s->BSalvaClick());
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgCodiceNonValorizzato});
  EXPECT_EQ(s->CampoFocus(), "CATART");
  // With all three parts empty the focus goes to CODART, the last part of the code, and not to the
  // first one.
  Parti(*s, "", "", "");
  EXPECT_FALSE(s->BSalvaClick());
  EXPECT_EQ(s->CampoFocus(), "CODART");
  EXPECT_EQ(Conta("ARTICOLI"), 0);
}

// The code part is typed as "op1" and expected as "OP1", both in the caption and in the stored
// row.
TEST_F(Scheda, PrimoSalvataggioDaIlProgressivoEScriveLaCollocazione) {
  auto s = Apri(0);
  Parti(*s, "TEC", "STD", "op1");
  // The location is typed while the item has no id yet. The save has to write it under the id that
  // the item receives, which the query on COLLOCAZIONI below confirms.
  ASSERT_TRUE(s->ImpostaPosizione("POSIZIONE1", "SCAFFALE 3"));
  ASSERT_TRUE(s->BSalvaClick()) << Messaggi().join('|').toStdString();
  // A step of 0 reads the generator without advancing it. Straight after the save, its current
  // value is the id this item was given.
  const qint64 id = Sql("select gen_id(GEN_ARTICOLI_ID, 0) from RDB$DATABASE").toLongLong();
  EXPECT_EQ(s->Articolo(), id);
  EXPECT_EQ(s->Caption(), QStringLiteral("Articolo: (%1)  -  TEC.STD.OP1").arg(id));
  EXPECT_EQ(Sql("select CODCOMPOSTO from ARTICOLI where PROGRESSIVO=?", {id}).toString(),
            "TEC.STD.OP1");
  EXPECT_EQ(Sql("select POSIZIONE1 from COLLOCAZIONI where ARTICOLO=?", {id}).toString(),
            "SCAFFALE 3");
  // Saved, it behaves as an existing item and stays unlocked.
  EXPECT_TRUE(s->Sbloccata());
  EXPECT_FALSE(s->InModifica());
  EXPECT_TRUE(s->PuoEntrarePagina(2));
}

TEST_F(Scheda, ProgressivoNonOttenutoRifiutaIlSalvataggio) {
  // Replaces the procedure that hands out ids with one that returns -1, the only way here to make
  // the id request fail. The card must then refuse the save, write no row and stay in edit.
  Esegui("create or alter procedure SP_GEN_ARTICOLI_ID returns (ID bigint) as begin ID = -1; "
         "suspend; end");
  auto s = Apri(0);
  Parti(*s, "A", "B", "C");
  EXPECT_FALSE(s->BSalvaClick());
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgIdNonOttenuto});
  EXPECT_TRUE(s->InModifica());
  EXPECT_EQ(Conta("ARTICOLI"), 0);
}

// Item and location stand or fall together: when the engine refuses the item, no location row may
// be left behind for an item that does not exist.
TEST_F(Scheda, ScritturaRifiutataLasciaInModificaEDNessunaCollocazione) {
  auto s = Apri(0);
  Parti(*s, "A", "B", "C");
  ASSERT_TRUE(s->ImpostaCampo("DESCR3", QString(150, u'X')));  // longer than the column
  ASSERT_TRUE(s->ImpostaPosizione("POSIZIONE1", "P1"));
  EXPECT_FALSE(s->BSalvaClick());
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgErroreSalvataggio});
  EXPECT_TRUE(s->ArticoloInModifica());
  EXPECT_EQ(Conta("ARTICOLI"), 0);
  EXPECT_EQ(Conta("COLLOCAZIONI"), 0);
  // Corrected, the same card saves.
  ASSERT_TRUE(s->ImpostaCampo("DESCR3", "BREVE"));
  EXPECT_TRUE(s->BSalvaClick());
  EXPECT_EQ(Conta("COLLOCAZIONI"), 1);
}

TEST_F(Scheda, GruppoMerceologicoMancanteSecondoLaConfigurazione) {
  struct Caso {
    const char* riga;
    bool salvato;
    QStringList messaggi;
  };
  // The same missing group has three outcomes: O refuses the save with a message, W warns and
  // saves, and another letter, here X, saves without a word.
  const Caso casi[] = {
      {"GRUPPOMERC_ARTICOLI=O", false, {orv::MsgGruppoRifiuto}},
      {"GRUPPOMERC_ARTICOLI=W", true, {orv::MsgGruppoAvviso}},
      {"GRUPPOMERC_ARTICOLI=X", true, {}},
  };
  for (const Caso& c : casi) {
    Configura(c.riga);
    // The recorded messages are shared by all the rounds of the loop, so they are cleared or the
    // next case would also see those of the one before.
    interazione.messaggi.clear();
    auto s = Apri(0);
    // The configuration row doubles as the code part, so the items saved by the W and X rounds do
    // not end up with the same code.
    Parti(*s, "A", "B", c.riga);
    EXPECT_EQ(s->BSalvaClick(), c.salvato) << c.riga;
    EXPECT_EQ(Messaggi(), c.messaggi) << c.riga;
  }
}

TEST_F(Scheda, CopiaDiUnArticolo) {
  // Each field that the copy must clear starts with a value other than zero or empty, otherwise
  // the checks below would pass even if nothing were cleared. Price and cost are set too, to show
  // that they are carried over.
  const qint64 base = Articolo("TEC", "STD", "OP1", "CODICEEAN13, GIAC, QTAODC, QTAOAF, SCMIN, "
                                                    "GRUPPOMERC, PV1, COSTOLORDO, NDISTINTA",
                               {"8001", 7, 2, 3, 1, "OPERAI", 44.5, 30, 2});
  Esegui("insert into COLLOCAZIONI values (?, 'A', 'B')", {base});
  auto s = Apri(0, base);
  orv::DataSet& r = s->Record();
  EXPECT_EQ(s->Caption(), "Nuovo Articolo");
  EXPECT_EQ(r.Value("CODART").toString(), "OP1 -bis");
  EXPECT_EQ(r.Value("CODCOMPOSTO").toString(), "TEC.STD.OP1 -bis");
  EXPECT_EQ(r.Value("PROGRESSIVO").toLongLong(), 0);
  EXPECT_EQ(r.Value("CODICEEAN13").toString(), "");
  EXPECT_EQ(r.Value("GRUPPOMERC").toString(), "");
  for (const char* c : {"GIAC", "QTAODC", "QTAOAF", "SCMIN", "NDISTINTA"})
    EXPECT_EQ(r.Value(c).toDouble(), 0) << c;
  EXPECT_DOUBLE_EQ(r.Value("PV1").toDouble(), 44.5);
  EXPECT_DOUBLE_EQ(r.Value("COSTOLORDO").toDouble(), 30);
  EXPECT_EQ(s->Collocazione().Value("POSIZIONE1").toString(), "A");
  EXPECT_EQ(s->Collocazione().Value("POSIZIONE2").toString(), "B");
  // Saved without typing anything: the copy already has a complete code and its location, and the
  // query below finds the copied location under the new id, not under the original's.
  ASSERT_TRUE(s->BSalvaClick());
  EXPECT_EQ(Sql("select POSIZIONE2 from COLLOCAZIONI where ARTICOLO=?", {s->Articolo()}).toString(), "B");
}

TEST_F(Scheda, UnArticoloEsistenteSiApreBloccato) {
  const qint64 id = Articolo("A", "B", "C", "GIAC, QTAOAF, QTAODC", {10, 5, 3});
  auto s = Apri(id);
  EXPECT_FALSE(s->Sbloccata());
  // The available quantity is worked out as 10 + 5 - 3 = 12, so GIAC and QTAOAF add and QTAODC
  // subtracts.
  EXPECT_DOUBLE_EQ(s->Record().Value("DISPO").toDouble(), 12);
  EXPECT_FALSE(s->ImpostaCampo("DESCRIZIONE", "NO"));
  EXPECT_FALSE(s->Digita("COSTOLORDO", "5"));
  EXPECT_FALSE(s->InModifica());
  EXPECT_TRUE(s->BloccaSblocca());
  EXPECT_TRUE(s->ImpostaCampo("DESCRIZIONE", "SI"));
  // Item and location are edited together.
  EXPECT_TRUE(s->ArticoloInModifica());
  EXPECT_EQ(s->Collocazione().State(), orv::StatoDataSet::Modifica);
  EXPECT_FALSE(s->PuoChiudere());
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgSchedaSalvaAnnulla});
  // Cancelling on a saved item drops the typed description and leaves the card open, after which
  // closing is allowed again. On a new item the same call closes the card.
  EXPECT_TRUE(s->BAnnullaClick());
  EXPECT_FALSE(s->Chiusa());
  EXPECT_EQ(s->Record().Value("DESCRIZIONE").toString(), "");
  EXPECT_TRUE(s->PuoChiudere());
}

TEST_F(Scheda, CodiceIvaSceltoDallaTabella) {
  const qint64 id = Articolo("A", "B", "C", "CATIVA", {"10"});
  Esegui("insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA) values ('22X', 'IVA 22', 22)");
  auto s = Apri(id);
  // Locked: unchanged.
  EXPECT_FALSE(s->ImpostaIva("22X"));
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgSchedaBloccata});
  EXPECT_EQ(s->Record().Value("CATIVA").toString().trimmed(), "10");
  // Unlocked and not being edited: stored and saved at once.
  s->BloccaSblocca();
  // With no edit in progress the choice does not wait for a save: the card is out of edit straight
  // afterwards and the query already finds the new code.
  EXPECT_TRUE(s->ImpostaIva("22X"));
  EXPECT_FALSE(s->InModifica());
  EXPECT_EQ(Sql("select trim(CATIVA) from ARTICOLI where PROGRESSIVO=?", {id}).toString(), "22X");
  EXPECT_EQ(s->Record().Value("_IVA").toString(), "IVA 22");
  EXPECT_TRUE(s->Proposte("CATIVA").contains("22X"));
}

TEST_F(Scheda, UnUtenteSenzaDirittoNonSbloccaMai) {
  SolaLettura();
  const qint64 id = Articolo("A", "B", "C");
  auto s = Apri(id);
  // Called twice because the method toggles. A card that merely flipped its state would answer
  // differently the second time.
  EXPECT_FALSE(s->BloccaSblocca());
  EXPECT_FALSE(s->BloccaSblocca());
  EXPECT_FALSE(s->ImpostaCampo("DESCRIZIONE", "NO"));
}

TEST_F(Scheda, AnnullareUnNuovoArticoloChiudeLaScheda) {
  auto s = Apri(0);
  EXPECT_TRUE(s->BAnnullaClick());
  EXPECT_TRUE(s->Chiusa());
}

TEST_F(Scheda, SvuotareLaCollocazioneLaSvuotaAncheInArchivio) {
  const qint64 id = Articolo("A", "B", "C");
  Esegui("insert into COLLOCAZIONI values (?, 'A', 'B')", {id});
  auto s = Apri(id);
  s->BloccaSblocca();
  ASSERT_TRUE(s->ImpostaPosizione("POSIZIONE1", ""));
  ASSERT_TRUE(s->ImpostaPosizione("POSIZIONE2", ""));
  ASSERT_TRUE(s->BSalvaClick());
  // In SQL, joining a null gives null, so a result of "|" proves that the row is still there and
  // that both positions are empty text rather than null.
  EXPECT_EQ(Sql("select POSIZIONE1 || '|' || POSIZIONE2 from COLLOCAZIONI where ARTICOLO=?", {id})
                .toString(),
            "|");
}

TEST_F(Scheda, ImportiDigitatiComeLiScriviamo) {
  const qint64 id = Articolo("A", "B", "C");
  auto s = Apri(id);
  s->BloccaSblocca();
  // A comma is always the decimal mark in these cases. A lone dot depends on what follows: one
  // digit in "12.5" makes it a decimal point, three digits in "1.250" make it a thousands
  // separator.
  const QPair<const char*, double> casi[] = {{"1.250,75", 1250.75}, {"12,5", 12.5},
                                             {"12.5", 12.5}, {"1.250", 1250}};
  for (const auto& [testo, atteso] : casi) {
    ASSERT_TRUE(s->Digita("COSTOLORDO", testo)) << testo;
    EXPECT_DOUBLE_EQ(s->Record().Value("COSTOLORDO").toDouble(), atteso) << testo;
    // The item has no discounts, so the last cost of the chain must equal the list cost just
    // typed.
    EXPECT_DOUBLE_EQ(s->Record().Value("COSTONETTISSIMO").toDouble(), atteso) << testo;
  }
  // Text that is not a number is refused and the field keeps the last good amount, 1250 from the
  // final case above.
  EXPECT_FALSE(s->Digita("COSTOLORDO", "dodici"));
  EXPECT_DOUBLE_EQ(s->Record().Value("COSTOLORDO").toDouble(), 1250);
  // Typed in the card, the chain of the list cost: 100, 10 and 10, extra 5.
  ASSERT_TRUE(s->Digita("COSTOLORDO", "100"));
  ASSERT_TRUE(s->Digita("SCONTOF1", "10"));
  ASSERT_TRUE(s->Digita("SCONTOF2", "10"));
  ASSERT_TRUE(s->Digita("SCONTOE1", "5"));
  EXPECT_DOUBLE_EQ(s->Record().Value("COSTONETTO").toDouble(), 81);
  EXPECT_DOUBLE_EQ(s->Record().Value("COSTONETTISSIMO").toDouble(), 76.95);
}

TEST_F(Scheda, VariantiDiManodoperaFatteDueVolteAggiornanoLeStesse) {
  const qint64 base = Articolo("TEC", "STD", "OP1", "GRUPPOMERC, COSTOLORDO, COSTONETTO, "
                                                    "COSTONETTISSIMO, PRZQTA",
                               {"OPERAI/TECNICI", 20, 20, 20, 1});
  auto s = Apri(base);
  ASSERT_TRUE(s->ManodoperaVisibile());
  // The second round must find the five variants of the first and update them. The count below is
  // therefore 6, the base item plus five, and not 11.
  for (int volta = 0; volta < 2; ++volta) {
    interazione.risposte = {orv::PrimoPulsante};
    for (int i = 0; i < 5; ++i) {
      // Each variant asks two dialogs, first a percentage and then a pair of values, so the queue
      // must hold the answers in this order. Only the first variant gets 50.
      dialoghi->risposte << qMakePair(1, QVariant(QVariantList{i == 0 ? 50 : 0}));
      dialoghi->risposte << qMakePair(1, QVariant(QVariantList{"v", 2}));
    }
    EXPECT_EQ(s->BManodoperaClick(), 5);
  }
  EXPECT_EQ(Sql("select count(*) from ARTICOLI where FAMART='TEC' and CODART='OP1'").toInt(), 6);
  // The base cost of 20 raised by 50% gives 30. After two rounds it is still 30 and not 45, so the
  // increase is computed from the base item and not from the variant's own cost.
  EXPECT_DOUBLE_EQ(Sql("select COSTOLORDO from ARTICOLI where CATART='STR'").toDouble(), 30);
  EXPECT_EQ(Sql("select CODCOMPOSTO from ARTICOLI where CATART='VIA'").toString(), "TEC.VIA.OP1");
  // "No" creates nothing; a cancelled dialog skips its variant only.
  interazione.risposte = {orv::PrimoPulsante + 1};
  EXPECT_EQ(s->BManodoperaClick(), 0);
}

TEST_F(Scheda, TraduzioniPerPaeseScrittoComeIClienti) {
  const qint64 id = Articolo("A", "B", "C");
  // The country is written in mixed case with a space on purpose. The menu shows it as "REGNO
  // UNITO", while the entry's name and the stored key drop the space: "REGNOUNITO".
  Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC, NAZIONE) values (900, 'UK LTD', 'Regno Unito')");
  Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC, NAZIONE) values (901, 'FR SA', 'FRANCIA')");
  auto s = Apri(id);
  QList<orv::VoceTraduzione> voci;
  EXPECT_FALSE(s->MenuTraduzioni(voci));
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgSchedaBloccata});
  s->BloccaSblocca();
  ASSERT_TRUE(s->MenuTraduzioni(voci));
  ASSERT_EQ(voci.size(), 2);
  EXPECT_EQ(voci[1].nome, "MENUTRAD_REGNOUNITO");
  EXPECT_EQ(voci[1].caption, "REGNO UNITO");
  EXPECT_FALSE(voci[1].spuntata);
  dialoghi->risposte = {{1, QString("Switch")}};
  ASSERT_TRUE(s->ImpostaTraduzione(voci[1].nome));
  EXPECT_EQ(Sql("select PAESE from TRADUZIONI where ARTICOLO=?", {id}).toString(), "REGNOUNITO");
  EXPECT_EQ(dialoghi->chiesti.last().capt, "Inserisci/Modifica traduzione per (REGNOUNITO)");
  ASSERT_TRUE(s->MenuTraduzioni(voci));
  EXPECT_TRUE(voci[1].spuntata);
  // An empty answer stores nothing where there is none, and deletes one that exists.
  dialoghi->risposte = {{1, QString("  ")}, {1, QString()}};
  // The answers are used in order: the blanks go to the entry without a translation, where the
  // count stays 1, and the null goes to the translated one, where the count falls to 0. Blanks
  // alone thus count as empty.
  ASSERT_TRUE(s->ImpostaTraduzione(voci[0].nome));
  EXPECT_EQ(Sql("select count(*) from TRADUZIONI where ARTICOLO=?", {id}).toInt(), 1);
  ASSERT_TRUE(s->ImpostaTraduzione(voci[1].nome));
  EXPECT_EQ(Sql("select count(*) from TRADUZIONI where ARTICOLO=?", {id}).toInt(), 0);
}

}  // namespace
