// The plant tree on a started data module over the real main database and documents store:
// rows by mode and search, counters, clone commands, drops beside a node, the templates
// page's drag menu and move, deletion, visibility, contract links and unlinks, marks.
#include <gtest/gtest.h>

#include "jobs/AlberoImpianti.h"
#include "jobs/ServiziImpianti.h"
#include "tests/jobs/SupportoImpianti.h"

namespace {

using namespace orv;
using orv::test::ProgrammaDM;

// Templates 10 > 11 > 12 (ELETTRICO) and 20 > 21 (TERMOIDRAULICO); customer 5 (destination
// 50) with 30 > 31 > 32 linked to contract 100; customer 6 with 40. Template 10 and plant 30
// have an attachment and a cover; plant 31 has an operation.
class AlberoImpiantiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::GeneratoriOltreLeChiavi(p);
    test::InserisciSoggetto(p, 5, "Rossi");
    test::InserisciSoggetto(p, 50, "Rossi cantiere", 5);
    test::InserisciSoggetto(p, 6, "Bianchi");
    using test::Impianto;
    // Fields left out of an initializer keep the defaults of Impianto. The plants without .cliente
    // are the templates, and the rows without .padre are the heads of their trees.
    for (const Impianto& i : {
             Impianto{.id = 10, .matricola = "M-12X"},
             Impianto{.id = 11, .padre = 10, .matricola = "AX10", .tipologia = "APPARECCHIO"},
             Impianto{.id = 12, .padre = 11, .codice = "QD"},
             Impianto{.id = 20, .settore = "TERMOIDRAULICO", .barcode = "8012"},
             Impianto{.id = 21, .padre = 20, .settore = "TERMOIDRAULICO", .descrizione = "Caldaia 12"},
             Impianto{.id = 30, .cliente = 5},
             Impianto{.id = 31, .padre = 30, .cliente = 5},
             Impianto{.id = 32, .padre = 31, .cliente = 5},
             Impianto{.id = 40, .cliente = 6},
         })
      test::InserisciImpianto(p, i);
    test::InserisciContratto(p, 100, 5);
    // 101 carries destination 50 and starts with no plant linked, while 100 names no destination
    // and has 30. The contract tests rely on that difference: linking 30 to 100 keeps the plant,
    // linking it to 101 makes a copy.
    test::InserisciContratto(p, 101, 5, 50);
    test::Collega(p, 100, 30);
    // The operation sits on the part 31 and not on its head, so the two operation counters must
    // differ on both rows.
    p.sql("insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, DESCRIZIONE) values (900, 31, "
          "'Verifica')");
    test::Allega(p, "IMPIANTI", 10, "schema.pdf", "schema");
    test::Allega(p, "IMPIANTI", 30, "foto.pdf", "foto");
    test::Allega(p, "IMPIANTI", 30, "copertina.png", "png", true);
  }
  // Keeps the order of the rows, so comparing with a list checks the sort order as well as which
  // plants came back.
  QList<qint64> Ids(const QVector<RigaImpianto>& righe) {
    QList<qint64> ids;
    for (const RigaImpianto& r : righe) ids << r.value("ID").toLongLong();
    return ids;
  }
  QList<qint64> Pagina(ContestoImpianti c, qint64 valore, const QString& settore = {},
                       const QString& cerca = {}) {
    return Ids(albero.Interroga({c, valore, settore}, cerca));
  }
  // An id missing from the page gives an empty row, whose values read as 0 or empty text. An
  // expected 0 therefore proves something only beside a non-zero value expected on the same row.
  RigaImpianto Riga(ContestoImpianti c, qint64 valore, qint64 id) {
    for (const RigaImpianto& r : albero.Interroga({c, valore, {}}, {}))
      if (r.value("ID").toLongLong() == id) return r;
    return {};
  }
  qint64 Conta(const QString& sql, const QVariantList& v = {}) { return test::Conta(p, sql, v); }

  // Must stay declared before albero: members are built in declaration order and destroyed in
  // reverse, and albero is constructed from p.dm().
  ProgrammaDM p;
  AlberoImpianti albero{p.dm()};
};

TEST_F(AlberoImpiantiTest, RigheDiOgniModoInOrdineDiAlbero) {
  using C = ContestoImpianti;
  struct Caso {
    C modo;
    qint64 valore;
    QString settore;
    QList<qint64> attesi;
  };
  // The value means something different in each mode. In Impianto it may be any node: 32 is the
  // deepest part, yet the whole tree from 30 comes back. In Contratto the link is on 30 alone and
  // its parts follow. TuttiClienti lists heads, so 31 and 32 are absent.
  for (const Caso& c : {
           Caso{C::Tipici, 0, {}, {10, 11, 12, 20, 21}},
           Caso{C::Tipici, 0, "TERMOIDRAULICO", {20, 21}},
           Caso{C::Cliente, 5, {}, {30, 31, 32}},
           Caso{C::Impianto, 32, {}, {30, 31, 32}},
           Caso{C::Contratto, 100, {}, {30, 31, 32}},
           Caso{C::Contratto, 101, {}, {}},
           Caso{C::TuttiClienti, 0, {}, {30, 40}},
       })
    EXPECT_EQ(Pagina(c.modo, c.valore, c.settore), c.attesi)
        << static_cast<int>(c.modo) << " " << c.valore;
}

// Matches come back without their ancestors or children: "12" returns 12 but not its parent 11,
// and "X1" finds 11 through the serial "AX10" without 10 or 12.
TEST_F(AlberoImpiantiTest, LaRicercaGuardaIdSoloPerUnNumero) {
  struct Caso {
    const char* cerca;
    QList<qint64> attesi;
  };
  // "12": id 12, serial "M-12X", barcode "8012"; "Caldaia 12" is a description, not searched.
  for (const Caso& c : {Caso{"12", {10, 12, 20}}, Caso{"X1", {11}}, Caso{"QD", {12}}})
    EXPECT_EQ(Pagina(ContestoImpianti::Tipici, 0, {}, c.cerca), c.attesi) << c.cerca;
}

TEST_F(AlberoImpiantiTest, ContatoriDiOperazioniContrattiEAllegati) {
  const RigaImpianto testa = Riga(ContestoImpianti::Cliente, 5, 30);
  EXPECT_EQ(testa.value("CONTA_OPERAZ").toInt(), 0);
  // CONTA_OPERAZ counts the operations of the row itself and CONTA_OPERAZ2 those below it.
  // Operation 900 is on 31, so head 30 reads 0 and 1, while 31 reads 1 and 0.
  EXPECT_EQ(testa.value("CONTA_OPERAZ2").toInt(), 1);
  EXPECT_EQ(testa.value("CONTA_CONTRATTI").toInt(), 1);
  EXPECT_EQ(testa.value("DOC_COLLEGATI").toInt(), 1);  // the cover is not counted
  const RigaImpianto parte = Riga(ContestoImpianti::Cliente, 5, 31);
  EXPECT_EQ(parte.value("CONTA_OPERAZ").toInt(), 1);
  EXPECT_EQ(parte.value("CONTA_OPERAZ2").toInt(), 0);
  EXPECT_EQ(parte.value("CONTA_CONTRATTI").toInt(), 1);  // its head's link
  EXPECT_EQ(parte.value("RAGSOC1").toString(), "Rossi");
}

TEST(ContaAllegati, ElencoBreveELetturaRaggruppataDannoGliStessiConteggi) {
  ProgrammaDM p;
  test::Allega(p, "IMPIANTI", 7, "a.pdf", "a");
  test::Allega(p, "IMPIANTI", 7, "b.pdf", "b");
  test::Allega(p, "IMPIANTI", 7, "c.png", "c", true);
  test::Allega(p, "IMPIANTI", 900, "d.pdf", "d");
  const QHash<qint64, int> breve = ContaAllegati(p.dm().ConneDocExt, "IMPIANTI", {7, 8, 900});
  QList<qint64> molti;
  // The ids 1 to 1000 include 7 and 900, so the long list must give the same hash as the short
  // one. Ids without documents must not add entries.
  for (qint64 i = 1; i <= 1000; ++i) molti << i;
  const QHash<qint64, int> lunga = ContaAllegati(p.dm().ConneDocExt, "IMPIANTI", molti);
  // 7 has two documents and a cover, and the cover is left out. 8 has nothing and is absent from
  // the hash rather than present with 0, so callers must read a missing key as zero.
  EXPECT_EQ(breve, (QHash<qint64, int>{{7, 2}, {900, 1}}));
  EXPECT_EQ(lunga, breve);
  EXPECT_TRUE(ContaAllegati(p.dm().ConneDocExt, "IMPIANTI", {8}).isEmpty());
}

TEST_F(AlberoImpiantiTest, UnTipicoTrascinatoSulClienteDiventaUnSuoAlbero) {
  // The 0 is the node under the drop, here none, so the copy becomes a head. Without a command a
  // customer page still copies; on the templates page the same nullopt means that nothing is done.
  const qint64 nuovo = albero.Trascina(10, {ContestoImpianti::Cliente, 5, {}}, 0, std::nullopt);
  ASSERT_GT(nuovo, 0);
  QSqlQuery q(p.db());
  // A head carries its own id in CAPOFILAID, so this reads the new head together with its parts.
  // The source is a simple chain with one node per level, so ordering by LIVELLO makes the CLONEDI
  // values come out as 10, 11, 12.
  ASSERT_TRUE(q.exec(QStringLiteral("select ID, CLONEDI, CODICESTR, MATRICOLA, DATAULT, CLIENTE, "
                                    "INDIRIZZO, LIVELLO from IMPIANTI where CAPOFILAID = %1 "
                                    "order by LIVELLO")
                         .arg(nuovo)));
  QList<qint64> sorgenti;
  while (q.next()) {
    const qint64 id = q.value(0).toLongLong();
    sorgenti << q.value(1).toLongLong();
    // The code is rebuilt from the customer and the new row's own id. The serial is emptied
    // instead of being taken from the template, where 10 has "M-12X" and 11 has "AX10".
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("IMP_5_%1").arg(id));
    EXPECT_TRUE(q.value(3).toString().isEmpty());
    EXPECT_EQ(q.value(4).toDate(), QDate(2000, 1, 1));
    EXPECT_EQ(q.value(5).toLongLong(), 5);
    // With no destination given, the address is the customer's own subject row, 5.
    EXPECT_EQ(q.value(6).toLongLong(), 5);
  }
  EXPECT_EQ(sorgenti, (QList<qint64>{10, 11, 12}));
  // The template's document comes along with the copy.
  EXPECT_EQ(Riga(ContestoImpianti::Cliente, 5, nuovo).value("DOC_COLLEGATI").toInt(), 1);
  EXPECT_EQ(Conta("select count(*) from CONTRATTI_IMPIANTI where ID_IMPIANTO = ?", {nuovo}), 0);
}

TEST_F(AlberoImpiantiTest, LaCopiaCadeAccantoAlNodoDelRilascio) {
  struct Caso {
    qint64 su, padre;
  };
  // The copy becomes a sibling of the node it is dropped on, not its child. Dropped on 32 it goes
  // under 31, on 31 under 30, and on head 30 it becomes another head, just as when dropped on no
  // node.
  for (const Caso& c : {Caso{0, 0}, Caso{30, 0}, Caso{32, 31}, Caso{31, 30}}) {
    const qint64 nuovo = albero.Trascina(20, {ContestoImpianti::Cliente, 5, {}}, c.su, std::nullopt);
    ASSERT_GT(nuovo, 0) << c.su;
    EXPECT_EQ(p.valore("select PARENTID from IMPIANTI where ID = ?", {nuovo}).toLongLong(), c.padre)
        << c.su;
    EXPECT_EQ(p.valore("select CLIENTE from IMPIANTI where ID = ?", {nuovo}).toLongLong(), 5);
  }
}

TEST_F(AlberoImpiantiTest, MenuDiTrascinamentoDeiTipici) {
  const PaginaAlberoImpianti tipici{ContestoImpianti::Tipici, 0, "ELETTRICO"};
  EXPECT_EQ(albero.Trascina(10, tipici, 21, std::nullopt), 0);  // the menu dismissed
  // Dropped on 21, the copy goes under 20, whose tree then counts 20, 21 and the copy. The parts
  // of 10 stay behind, and the sector is ELETTRICO although the neighbours are TERMOIDRAULICO.
  const qint64 singolo = albero.Trascina(10, tipici, 21, ComandoTrascina::Singolo);
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CAPOFILAID = ?", {20}), 3);
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where PARENTID = ?", {singolo}), 0);
  EXPECT_EQ(p.valore("select SETTORE from IMPIANTI where ID = ?", {singolo}).toString(), "ELETTRICO");
  // Dropped on no node, the copy heads a new tree of three rows, for 10, 11 and 12, and remains a
  // template with customer 0.
  const qint64 sottovoci = albero.Trascina(10, tipici, 0, ComandoTrascina::ConSottovoci);
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CAPOFILAID = ?", {sottovoci}), 3);
  EXPECT_EQ(p.valore("select CLIENTE from IMPIANTI where ID = ?", {sottovoci}).toLongLong(), 0);

  // "Sposta" beside 11: under 10; the moved tree follows and takes the page's sector.
  EXPECT_EQ(albero.Trascina(20, tipici, 11, ComandoTrascina::Sposta), 20);
  EXPECT_EQ(p.valore("select PARENTID from IMPIANTI where ID = 20").toLongLong(), 10);
  // Level and head must be recomputed for the whole moved branch, not just for its top. 20 now
  // sits at level 1 under 10, so its child 21 goes from level 1 to level 2.
  EXPECT_EQ(p.valore("select LIVELLO from IMPIANTI where ID = 21").toInt(), 2);
  EXPECT_EQ(p.valore("select CAPOFILAID from IMPIANTI where ID = 21").toLongLong(), 10);
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CAPOFILAID = 10 and SETTORE <> 'ELETTRICO'"), 0);
}

TEST_F(AlberoImpiantiTest, NonSiSpostaSottoSeStessoOUnaSuaParte) {
  const PaginaAlberoImpianti tipici{ContestoImpianti::Tipici, 0, {}};
  // 10 is the node itself and 12 is two levels below it. Accepting either would make 10 its own
  // ancestor, so the move returns false, fills the message and leaves the parent as it was.
  for (qint64 destinazione : {10, 12}) {
    QString messaggio;
    EXPECT_FALSE(albero.SpostaNodo(10, destinazione, tipici, &messaggio));
    EXPECT_FALSE(messaggio.isEmpty());
  }
  EXPECT_EQ(p.valore("select PARENTID from IMPIANTI where ID = 10").toLongLong(), 0);
  // Destination 0 detaches the node and makes it a head, so its CAPOFILAID becomes its own id. The
  // message pointer may be left out.
  EXPECT_TRUE(albero.SpostaNodo(12, 0, tipici));
  EXPECT_EQ(p.valore("select CAPOFILAID from IMPIANTI where ID = 12").toLongLong(), 12);
}

TEST_F(AlberoImpiantiTest, ComandiDiClonazione) {
  const PaginaAlberoImpianti cliente{ContestoImpianti::Cliente, 5, {}};
  struct Caso {
    int comando;
    qint64 padre;
    int voci;
  };
  // The source 31 has one part, 32: a copy with details makes two rows, one without makes one. The
  // same-level commands keep parent 30, the level 0 commands make a head.
  for (const Caso& c : {Caso{ClonaPariLivello, 30, 2}, Caso{ClonaPariLivelloSenzaDettagli, 30, 1},
                        Caso{ClonaLivello0, 0, 2}, Caso{ClonaLivello0SenzaDettagli, 0, 1}}) {
    const qint64 nuovo = albero.Clona(c.comando, 31, cliente);
    ASSERT_GT(nuovo, 0) << c.comando;
    EXPECT_EQ(p.valore("select PARENTID from IMPIANTI where ID = ?", {nuovo}).toLongLong(), c.padre);
    EXPECT_EQ(p.valore("select CLIENTE from IMPIANTI where ID = ?", {nuovo}).toLongLong(), 5);
    // Counts the copy and what hangs below it by its path. CAPOFILAID would not do, since a copy
    // beside 31 shares the head 30 with the whole tree. The dot added to the prefix matters:
    // without it a path ending in 31 would also match one ending in 310.
    EXPECT_EQ(Conta("select count(*) from IMPIANTI where CODICECOMPLETO2 = ? or CODICECOMPLETO2 "
                    "starting with ?",
                    {p.valore("select CODICECOMPLETO2 from IMPIANTI where ID = ?", {nuovo}),
                     p.valore("select CODICECOMPLETO2 from IMPIANTI where ID = ?", {nuovo})
                             .toString() +
                         "."}),
              c.voci)
        << c.comando;
  }
  // A customer's head copied beside itself stays the customer's.
  const qint64 testa = albero.Clona(ClonaPariLivello, 30, cliente);
  EXPECT_EQ(p.valore("select CLIENTE from IMPIANTI where ID = ?", {testa}).toLongLong(), 5);
  EXPECT_TRUE(Pagina(ContestoImpianti::Cliente, 5).contains(testa));
}

TEST_F(AlberoImpiantiTest, CollegamentiAlContratto) {
  IImpiantiDM& s = p.dm().servizio<IImpiantiDM>();
  // A template: a copy for the contract's customer and destination is linked, not the template.
  const qint64 copia = s.AssociaImpiantoAContratto(101, 10);
  ASSERT_GT(copia, 0);
  EXPECT_NE(copia, 10);
  EXPECT_EQ(p.valore("select CLIENTE from IMPIANTI where ID = ?", {copia}).toLongLong(), 5);
  EXPECT_EQ(p.valore("select INDIRIZZO from IMPIANTI where ID = ?", {copia}).toLongLong(), 50);
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CAPOFILAID = ?", {copia}), 3);
  EXPECT_EQ(Conta("select count(*) from CONTRATTI_IMPIANTI where ID_IMPIANTO = 10"), 0);
  // The same customer's plant twice: one row.
  EXPECT_EQ(s.AssociaImpiantoAContratto(100, 30), 30);
  // SetUp had already linked 30 to 100, so linking it again returns 30 and adds no second row.
  EXPECT_EQ(Conta("select count(*) from CONTRATTI_IMPIANTI where ID_CONTRATTO = 100"), 1);
  // The right customer at another destination: a copy at the contract's destination.
  const qint64 altrove = s.AssociaImpiantoAContratto(101, 30);
  EXPECT_NE(altrove, 30);
  EXPECT_EQ(p.valore("select INDIRIZZO from IMPIANTI where ID = ?", {altrove}).toLongLong(), 50);
  // A sub-item or an unknown plant: the message and nothing else.
  const qint64 righe = Conta("select count(*) from CONTRATTI_IMPIANTI");
  const qint64 impianti = Conta("select count(*) from IMPIANTI");
  for (qint64 rifiutato : {31, 999}) {
    // Cleared on each turn so that the comparison finds exactly one message, the one from this
    // refusal.
    p.interazione.messaggi.clear();
    EXPECT_EQ(s.AssociaImpiantoAContratto(100, rifiutato), 0);
    EXPECT_EQ(p.interazione.testi(), QStringList{QString::fromUtf8(MsgSoloCapofila)});
  }
  EXPECT_EQ(Conta("select count(*) from CONTRATTI_IMPIANTI"), righe);
  EXPECT_EQ(Conta("select count(*) from IMPIANTI"), impianti);
  EXPECT_EQ(s.ClonaImpiantoSuCliente(0, 0, 5, 5, {}), 0);
  EXPECT_EQ(Conta("select count(*) from IMPIANTI"), impianti);
}

TEST_F(AlberoImpiantiTest, IlContrattoOffreLeTesteDelClienteSenzaCollegamenti) {
  // 33 is the one plant that qualifies: 30 is already linked to contract 100, 31 and 32 are parts,
  // and 40 belongs to another customer.
  test::InserisciImpianto(p, {.id = 33, .cliente = 5, .codice = "B", .descrizione = "Pompa"});
  const QVector<RigaImpianto> voci = albero.ImpiantiAssociabili(100);
  ASSERT_EQ(voci.size(), 1);
  EXPECT_EQ(voci[0].value("voce").toString(), "Pompa  (B)");
  // A contract with customer 0 must offer nothing. Templates also have customer 0, so matching on
  // the customer alone would list them here.
  test::InserisciContratto(p, 102, 0);
  EXPECT_TRUE(albero.ImpiantiAssociabili(102).isEmpty());
}

TEST_F(AlberoImpiantiTest, ScollegareUnaTestaTogliePureIColllegamentiDelleSueParti) {
  test::Collega(p, 100, 31);  // a stray link of a part
  test::Collega(p, 101, 30);
  // The answers are set before the call that asks the question. 101 declines and must leave both
  // links of contract 100, the head's and the stray one on 31; 100 accepts.
  p.interazione.risposte = {101};  // No
  EXPECT_FALSE(albero.Disassocia(100, 30));
  EXPECT_EQ(Conta("select count(*) from CONTRATTI_IMPIANTI where ID_CONTRATTO = 100"), 2);
  p.interazione.risposte = {100};
  EXPECT_TRUE(albero.Disassocia(100, 30));
  EXPECT_EQ(p.interazione.messaggi.last().testo, QString::fromUtf8(MsgDisassocia));
  EXPECT_EQ(Conta("select count(*) from CONTRATTI_IMPIANTI where ID_CONTRATTO = 100"), 0);
  // The removal is limited to the contract given: the same head stays linked to 101.
  EXPECT_EQ(Conta("select count(*) from CONTRATTI_IMPIANTI where ID_CONTRATTO = 101"), 1);
}

TEST_F(AlberoImpiantiTest, NascondereCambiaSoloQuellaRiga) {
  p.interazione.risposte = {100};
  EXPECT_TRUE(albero.ImpostaVisibile(31, false));
  EXPECT_EQ(p.interazione.messaggi.last().testo,
            "Impostazione dello stato di \"Nascosto\" su \r\"IMPIANTO\"\r\"31\"\rSi desidera "
            "procedere?");
  EXPECT_EQ(p.valore("select VISIBILE from IMPIANTI where ID = 32").toString().trimmed(), "S");
  const QVector<RigaImpianto> righe = albero.Interroga({ContestoImpianti::Cliente, 5, {}}, {});
  // The query still returns hidden rows; leaving them out is a separate step over the rows already
  // read.
  EXPECT_EQ(Ids(righe), (QList<qint64>{30, 31, 32}));
  // 32 goes too, although its own flag is still "S", because its parent 31 is hidden. Visibility
  // is inherited when filtering and is not written down the tree.
  EXPECT_EQ(Ids(AlberoImpianti::SoloVisibili(righe)), QList<qint64>{30});
}

TEST_F(AlberoImpiantiTest, EliminareChiedeEPortaViaLeSottovoci) {
  p.interazione.risposte = {101};
  EXPECT_FALSE(albero.Elimina(11));
  EXPECT_EQ(p.interazione.messaggi.last().testo,
            "La cancellazione di: \r\"APPARECCHIO\"\r\"TIPICO_0000000011\"\re degli "
            "impianti/oggetti collegati è definitiva.\rSi desidera procedere?");
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where ID in (11, 12)"), 2);
  p.interazione.risposte = {100};
  EXPECT_TRUE(albero.Elimina(11));
  // Deleting 11 also removes its part 12, which is why the question mentions the connected items.
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where ID in (11, 12)"), 0);
  // With false the text drops the clause about connected items. Split at the carriage returns,
  // piece 0 is the opening, 1 the kind, 2 the name and 3 the ending.
  EXPECT_EQ(AlberoImpianti::TestoElimina("IMPIANTO", "X", false).split('\r')[3], "è definitiva.");
}

TEST_F(AlberoImpiantiTest, ContrattiCollegatiAllaTesta) {
  test::Collega(p, 101, 30);
  // Asked for the part 32, the list is that of its head 30: contract 100 from SetUp, then 101.
  const auto l = albero.ContrattiCollegati(32);
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0].id, 100);
  EXPECT_EQ(l[0].ragsoc, "Rossi");
}

TEST(SegniDiSelezione, FigliEPadri) {
  // 1 > 2 > 3, 1 > 4
  QVector<RigaImpianto> righe;
  // Parents come before their children, as in the rows read from the database. The marking
  // functions work on these rows alone and need no data module.
  for (auto [id, padre] : QList<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}, {4, 1}})
    righe << RigaImpianto{{"ID", id}, {"PARENTID", padre}, {"SELEZIONATO", "N"}};
  const auto segnati = [&] {
    QList<int> s;
    for (const RigaImpianto& r : righe)
      if (r.value("SELEZIONATO").toString() == "S") s << r.value("ID").toInt();
    return s;
  };
  CommutaSelezione(righe, 1);
  // Toggling marks the node and its direct children. 3 stays unmarked because its parent 2 was not
  // marked when it was reached.
  EXPECT_EQ(segnati(), (QList<int>{1, 2, 4}));
  CommutaSelezione(righe, 1);
  // The second toggle clears the node itself and leaves its children marked.
  EXPECT_EQ(segnati(), (QList<int>{2, 4}));
  FlaggaFigli(righe, 1);  // 2 already marked: its children too
  // A child that is already marked is descended into, so 3 is reached through 2. The starting node
  // 1 is not marked.
  EXPECT_EQ(segnati(), (QList<int>{2, 3, 4}));
  DeFlaggaFigli(righe, 1);
  EXPECT_EQ(segnati(), QList<int>{});
  FlaggaPadre(righe, 3);
  // Climbs from 3 through 2 to 1 and marks the ancestors, not the starting node.
  EXPECT_EQ(segnati(), (QList<int>{1, 2}));
}

TEST(ColonneImpianti, PerModo) {
  // Returns visible and editable, in that order. A column that the mode does not have reads as two
  // false values, the same as one that is hidden and read-only.
  const auto colonna = [](ContestoImpianti c, const char* campo, bool settore = false) {
    for (const ColonnaImpianti& k : AlberoImpianti::Colonne(c, settore, false))
      if (k.campo == campo) return std::pair{k.visibile, k.modificabile};
    return std::pair{false, false};
  };
  using C = ContestoImpianti;
  EXPECT_EQ(colonna(C::Tipici, "TIPOINDIRIZZO"), std::pair(false, false));
  EXPECT_EQ(colonna(C::Cliente, "TIPOINDIRIZZO"), std::pair(true, false));
  EXPECT_EQ(colonna(C::TuttiClienti, "RAGSOC1"), std::pair(true, true));
  // The two flags are independent: a column can be hidden and still be editable.
  EXPECT_EQ(colonna(C::TuttiClienti, "QTA"), std::pair(false, true));
  // When the page is already tied to a sector the column is hidden and locked; without one it is
  // shown and can be changed.
  EXPECT_EQ(colonna(C::Tipici, "SETTORE", true), std::pair(false, false));
  EXPECT_EQ(colonna(C::Tipici, "SETTORE", false), std::pair(true, true));
}

TEST_F(AlberoImpiantiTest, UnaRigaDellElencoScriveSoloICampiCambiati) {
  // The list holds only the first 25 characters of this 30-character serial. Writing the whole row
  // back would cut the stored text, so ApplicaModifiche must compare the rows before and after and
  // write the fields that differ.
  const QString lunga = "SERIALE-DI-TRENTA-CARATTERI-XY";
  p.sql("update IMPIANTI set MATRICOLA = ?, FREQUENZA = 'SEMESTRALE-DI-OLTRE-25-CARATT' where ID = 31",
        {lunga});
  const RigaImpianto prima = Riga(ContestoImpianti::Cliente, 5, 31);
  ASSERT_EQ(prima.value("MATRICOLA").toString(), lunga.left(25));
  RigaImpianto dopo = prima;
  dopo.insert("DESCRIZIONE", "Quadro");
  dopo.insert("VISIBILE", "");
  dopo.insert("SELEZIONATO", "X");
  ASSERT_TRUE(albero.ApplicaModifiche(prima, dopo));
  EXPECT_EQ(p.valore("select DESCRIZIONE from IMPIANTI where ID = 31").toString(), "Quadro");
  EXPECT_EQ(p.valore("select MATRICOLA from IMPIANTI where ID = 31").toString(), lunga);
  EXPECT_EQ(p.valore("select FREQUENZA from IMPIANTI where ID = 31").toString(),
            "SEMESTRALE-DI-OLTRE-25-CARATT");
  // The row after the edit is also corrected in place: an empty VISIBILE becomes "S" and the
  // unknown mark "X" becomes "N". The caller can go on using it without reading it again.
  EXPECT_EQ(dopo.value("VISIBILE").toString(), "S");
  EXPECT_EQ(dopo.value("SELEZIONATO").toString(), "N");
  // The kind icon of the sector table's row; -1 for a kind it does not list.
  p.sql("update or insert into SETTORI_OGGETTI (SETTORE, OGGETTO, ICONA, ORDINE, ICONA2, "
        "TAGMENU) values ('ELETTRICO', 'IMPIANTO', 1, 1, 7, 140) matching (SETTORE, OGGETTO)");
  struct Caso {
    QString tipologia;
    int icona;
  };
  for (const Caso& c : {Caso{"IMPIANTO", 7}, Caso{"SCONOSCIUTO", -1}}) {
    RigaImpianto r = prima;
    r.insert("TIPOLOGIA", c.tipologia);
    albero.PreparaRigaLista(r);
    // The icon comes from ICONA2, set to 7 above, and not from ICONA, which is 1.
    EXPECT_EQ(r.value("TIPO_ICONA").toInt(), c.icona) << c.tipologia.toStdString();
  }
  // A row deleted meanwhile: nothing written.
  p.sql("delete from IMPIANTI where ID = 32");
  // 32 can no longer be read, so its row is made from that of 30 with the id replaced. Both
  // versions carry 32, which leaves DESCRIZIONE as the one difference to write.
  RigaImpianto via = Riga(ContestoImpianti::Cliente, 5, 30);
  via.insert("ID", 32);
  RigaImpianto viaDopo = via;
  viaDopo.insert("DESCRIZIONE", "X");
  EXPECT_FALSE(albero.ApplicaModifiche(via, viaDopo));
}

}  // namespace
