// The contract card and the contract list on a started data module over the real main database
// and documents store: defaults, required fields, the invoicing deadline, a copy's plants and
// files, the list by mode and search, the state checklist and the cards the list opens.
#include <gtest/gtest.h>

#include "jobs/Contratti.h"
#include "masterdata/services/XMLRecord.h"
#include "platform/dataset/MemTable.h"
#include "tests/jobs/SupportoImpianti.h"

namespace {

using namespace orv;
using orv::test::ProgrammaDM;

// Fixture for the contract card and list. Customer 5 carries payment code R30, which the tests
// then expect on the contracts made for that customer, and "Verdi 7" has a digit in its name so
// that a search for "7" can match by customer name as well as by key or code.
class ContrattiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::GeneratoriOltreLeChiavi(p);
    // The description is needed too: the card shows it as _Pagamento beside the code in PAG.
    p.sql("insert into PAGAMENTI (CODICE, DESCR) values ('R30', 'Ri.Ba. 30 gg')");
    test::InserisciSoggetto(p, 5, "Rossi");
    // Runs after the insert of customer 5, because an update on a missing row would change nothing
    // and leave the card without R30.
    p.sql("update SOGGETTI set PAG = 'R30' where PROGRESSIVO = 5");
    test::InserisciSoggetto(p, 7, "Verdi 7");
  }
  qint64 Conta(const QString& sql, const QVariantList& v = {}) { return test::Conta(p, sql, v); }
  ProgrammaDM p;
};

// Checks the defaults of an empty card. PAG and RAGSOC1 come from the customer row, _Pagamento
// from PAGAMENTI, and the other values do not depend on the seeded data apart from the keys passed
// in.
TEST_F(ContrattiTest, UnNuovoContrattoDelCliente) {
  SchedaContratto s(p.dm(), {.id_cliente = 5, .id_indirizzo = 5});
  const RecordContratto r = s.Prepara();
  const QDate oggi = QDate::currentDate();
  const QVariantMap attesi = {
      {"PROGRESSIVO", 0},         {"STATO", "A"},           {"DATA_INIZIO", oggi},
      {"TIPORINNOVO", "TACITO"},  {"FREQUENZA_FATT", "1-1A"}, {"ORE_CONTRATTO", 9999},
      {"NCHIAM_INCLUSE", 9999},   {"IMPORTO_ORE_EXTRA", 25}, {"IMPORTO_CHIAM_EXTRA", 25},
      {"INCLUSA_MAN", "S"},       {"INCLUSE_CHIAM", "S"},   {"INCLUSE_PARTI", "S"},
      {"PROXFATT", oggi},         {"PAG", "R30"},           {"_Pagamento", "Ri.Ba. 30 gg"},
      {"CLIENTE", 5},             {"INDIRIZZO", 5},         {"RAGSOC1", "Rossi"},
      {"GIORNICOMPORTO", 0}};
  // Values are compared as text, so the integer type the record holds does not matter. A key
  // absent from the record reads as an empty string and fails, since no expected value here is
  // empty.
  for (auto it = attesi.begin(); it != attesi.end(); ++it)
    EXPECT_EQ(r.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
  // A template has no start date: the key itself is absent, not just null.
  SchedaContratto tipico(p.dm(), {.tipico = true});
  EXPECT_FALSE(tipico.Prepara().contains("DATA_INIZIO"));
}

// Required fields are reported one at a time, CODICE before DATA_FINE. A customer contract needs
// both, a template only CODICE.
TEST_F(ContrattiTest, CodiceEFineObbligatoriPerIlCliente) {
  SchedaContratto s(p.dm(), {.id_cliente = 5, .id_indirizzo = 5});
  RecordContratto r = s.Prepara();
  EXPECT_EQ(s.CampoMancante(r), QString("CODICE"));
  r.insert("CODICE", "M1");
  EXPECT_EQ(s.CampoMancante(r), QString("DATA_FINE"));
  // Salva makes the same check itself, so a caller that skips CampoMancante still gets ErroreDati.
  // The count after it shows that the refusal leaves no row behind.
  EXPECT_THROW(s.Salva(r), ErroreDati);
  EXPECT_EQ(Conta("select count(*) from CONTRATTI"), 0);
  r.insert("DATA_FINE", QDate(2030, 12, 31));
  // No value means that nothing is missing and the record can be saved.
  EXPECT_FALSE(s.CampoMancante(r));
  const EsitoContratto e = s.Salva(r);
  // The key given by the save; the deadline is looked up through it.
  EXPECT_GT(e.progressivo, 0);
  // The invoicing deadline from the record being posted.
  EXPECT_EQ(Conta("select count(*) from SCADMANUT where ID_CONTRATTO = ? and CATEG_SCAD = 'F'",
                  {e.progressivo}),
            1);
  // No customer and no DATA_FINE: the code alone is enough for a template to be saved.
  SchedaContratto tipico(p.dm(), {.tipico = true});
  RecordContratto t = tipico.Prepara();
  t.insert("CODICE", "T1");
  EXPECT_FALSE(tipico.CampoMancante(t));
  EXPECT_GT(tipico.Salva(t).progressivo, 0);
}

// Template contract 1 with head plants 10 (> 11) and 20, a part 11 linked by mistake, and two
// files; dropped on customer 5.
class CopiaContratto : public ContrattiTest {
 protected:
  // The base SetUp comes first because it creates the customers. Plant 11 is a child of 10 and is
  // also linked directly, so a copy that followed both the links and the tree would make it twice.
  void SetUp() override {
    ContrattiTest::SetUp();
    test::InserisciContratto(p, 1, 0, 0, "TIPO-A");
    for (const test::Impianto& i : {test::Impianto{.id = 10}, test::Impianto{.id = 11, .padre = 10},
                                    test::Impianto{.id = 20}})
      test::InserisciImpianto(p, i);
    // The link to 11 is the deliberate mistake; 10 and 20 are the proper head plants.
    for (qint64 id : {10, 11, 20}) test::Collega(p, 1, id);
    test::Allega(p, "CONTRATTI", 1, "condizioni.pdf", "condizioni");
    test::Allega(p, "CONTRATTI", 1, "listino.pdf", "listino");
  }
  // Prepares the card and fills the two required fields, CODICE and DATA_FINE. Nothing is saved
  // here, so each test can inspect the record first.
  RecordContratto Copia(SchedaContratto& s) {
    RecordContratto r = s.Prepara();
    r.insert("CODICE", "M-5");
    r.insert("DATA_FINE", QDate(2030, 12, 31));
    return r;
  }
};

// Follows one copy from the prepared card to the saved rows: the plants, the files in the
// documents store, then a second save that must add nothing.
TEST_F(CopiaContratto, PianteEFileCopiatiUnaVoltaSola) {
  SchedaContratto s(p.dm(), {.clone_di = 1, .id_cliente = 5, .id_indirizzo = 5});
  RecordContratto r = Copia(s);
  EXPECT_EQ(r.value("PROGRESSIVO").toLongLong(), 0);
  // A copy starts with no next invoicing date, whereas a plain new contract starts with today's.
  EXPECT_TRUE(r.value("PROXFATT").isNull());
  EXPECT_EQ(r.value("CLIENTE").toLongLong(), 5);
  EXPECT_EQ(r.value("PAG").toString(), "R30");
  const EsitoContratto e = s.Salva(r);
  // Only the copied heads are returned, those of 10 and 20. The copy of 11 exists in the database
  // but is not in this list.
  ASSERT_EQ(e.impianti.size(), 2);
  for (qint64 id : e.impianti) {
    EXPECT_EQ(p.valore("select CLIENTE from IMPIANTI where ID = ?", {id}).toLongLong(), 5);
    EXPECT_EQ(p.valore("select LIVELLO from IMPIANTI where ID = ?", {id}).toInt(), 0);
  }
  // The first head is the copy of 10. Two rows name it in CAPOFILAID: the head itself and the copy
  // of 11. With 11 copied twice the count would be 3.
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CAPOFILAID = ?", {e.impianti[0]}), 2);
  // Not linked: they are among the new contract's linkable plants.
  EXPECT_EQ(Conta("select count(*) from CONTRATTI_IMPIANTI where ID_CONTRATTO = ?", {e.progressivo}), 0);
  ASSERT_EQ(e.allegati.size(), 2);
  // The files are read on ConneDocExt, a different connection from the one the plants are read on,
  // and its CONTRATTI table holds the files by owner.
  QSqlQuery q(p.dm().ConneDocExt);
  // Ordering by owner puts the template's two files first, since the new key is greater than 1.
  // That lets the two halves be compared row by row below.
  ASSERT_TRUE(q.exec(QStringLiteral("select NOME_ORIGINALE, HASH_FK from CONTRATTI where "
                                    "PROPRIETARIO in (1, %1) order by PROPRIETARIO, ID")
                         .arg(e.progressivo)));
  QStringList righe;
  while (q.next()) righe << q.value(0).toString() + " " + q.value(1).toString();
  ASSERT_EQ(righe.size(), 4);
  EXPECT_EQ(righe.mid(2), righe.mid(0, 2));  // same content, new owner
  // A later save of the same card copies nothing again.
  r.insert("DESCRIZIONE", "Rinnovato");
  // Same card and same record as the first save. The copy belongs to the first save only, so both
  // lists come back empty.
  const EsitoContratto di_nuovo = s.Salva(r);
  EXPECT_TRUE(di_nuovo.impianti.isEmpty());
  EXPECT_TRUE(di_nuovo.allegati.isEmpty());
  // Still three plants: the copies of 10, 11 and 20.
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CLIENTE = 5"), 3);
  EXPECT_EQ(r.value("CODICE").toString(), "M-5");
}

// Contract, plants and deadline are written as one unit: an error on a late plant must undo the
// rows already inserted.
TEST_F(CopiaContratto, UnaCopiaFallitaNonLasciaNiente) {
  p.sql("create exception E_PROVA 'copia rifiutata'");
  // The trigger recognises the copy of plant 20 by its CLONEDI, the source plant's key. Plant 10
  // comes first in the copy order, so the failure arrives when part of the work is done.
  p.sql("create trigger PROVA_BI for IMPIANTI before insert position 5 as begin if (new.CLONEDI "
        "= 20) then exception E_PROVA; end");
  SchedaContratto s(p.dm(), {.clone_di = 1, .id_cliente = 5, .id_indirizzo = 5});
  RecordContratto r = Copia(s);
  EXPECT_THROW(s.Salva(r), ErroreDati);
  // Filtered by customer because the template, with customer 0, must still be there. The deadlines
  // are counted without a filter, since none existed before.
  EXPECT_EQ(Conta("select count(*) from CONTRATTI where CLIENTE = 5"), 0);
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CLIENTE = 5"), 0);
  EXPECT_EQ(Conta("select count(*) from SCADMANUT"), 0);
}

// The plants and files of contract 1 are copied only towards a customer. Here the same source
// gives a new template with empty lists and no customer.
TEST_F(CopiaContratto, UnTipicoCopiatoComeTipicoNonCopiaLePiante) {
  SchedaContratto s(p.dm(), {.clone_di = 1, .tipico = true});
  RecordContratto r = s.Prepara();
  r.insert("CODICE", "TIPO-B");
  const EsitoContratto e = s.Salva(r);
  EXPECT_TRUE(e.impianti.isEmpty());
  EXPECT_TRUE(e.allegati.isEmpty());
  EXPECT_EQ(p.valore("select CLIENTE from CONTRATTI where PROGRESSIVO = ?", {e.progressivo}).toLongLong(), 0);
}

TEST_F(ContrattiTest, ElencoPerModoERicerca) {
  test::InserisciContratto(p, 1, 0, 0, "TIPO");
  test::InserisciContratto(p, 7, 5, 5, "M-1");
  test::InserisciContratto(p, 8, 5, 5, "M-17");
  test::InserisciContratto(p, 9, 7, 7, "X");
  test::InserisciContratto(p, 12, 5, 5, "Y");
  test::InserisciImpianto(p, {.id = 30, .cliente = 5});
  // Only the parent, 30, is linked to contract 8. Asking for plant 31 must still find that
  // contract through the parent.
  test::InserisciImpianto(p, {.id = 31, .padre = 30, .cliente = 5});
  test::Collega(p, 8, 30);
  // Returns the keys in the order of the list, so the comparisons below check the sorting as well
  // as the selection. An empty search text filters nothing.
  const auto ids = [&](ContestoContratti m, qint64 v, const QString& cerca = {}) {
    QList<qint64> l;
    for (const RigaContratto& r : ElencoContratti(p.dm(), m, v, cerca))
      l << r.value("PROGRESSIVO").toLongLong();
    return l;
  };
  using M = ContestoContratti;
  // Contract 1 has no customer, so it is listed among the templates and left out of TuttiClienti.
  EXPECT_EQ(ids(M::Tipici, 0), QList<qint64>{1});
  EXPECT_EQ(ids(M::Cliente, 5), (QList<qint64>{7, 8, 12}));
  EXPECT_EQ(ids(M::Impianto, 31), QList<qint64>{8});
  EXPECT_EQ(ids(M::TuttiClienti, 0), (QList<qint64>{7, 8, 9, 12}));
  // "7": contract 7, code "M-17", customer "Verdi 7"; not 12.
  EXPECT_EQ(ids(M::TuttiClienti, 0, "7"), (QList<qint64>{7, 8, 9}));
  // The search ignores case and matches part of the code: "m-1" finds both M-1 and M-17.
  EXPECT_EQ(ids(M::TuttiClienti, 0, "m-1"), (QList<qint64>{7, 8}));
  test::Allega(p, "CONTRATTI", 8, "a.pdf", "a");
  const QVector<RigaContratto> righe = ElencoContratti(p.dm(), M::Impianto, 30, {});
  // The single file attached to contract 8 is counted. value(0) on an empty list gives an empty
  // row, so a missing contract fails the check instead of crashing.
  EXPECT_EQ(righe.value(0).value("DOC_COLLEGATI").toInt(), 1);
  EXPECT_EQ(righe.value(0).value("RAGSOC1").toString(), "Rossi");
}

// The checklist starts with the two commands TUTTI and NESSUNO, followed by each state present,
// once: A appears twice in the input and once in the entries.
TEST(StatiContratti, LaListaDiSpunta) {
  const QStringList voci = VociStati({{{"STATO", "A"}}, {{"STATO", "S"}}, {{"STATO", "A"}}});
  EXPECT_EQ(voci, QStringList({"TUTTI", "NESSUNO", "A", "S"}));
  struct Caso {
    QList<bool> prima;
    int voce;
    QList<bool> dopo;
    QString testo;
  };
  // In prima the clicked entry is already ticked. Clicking TUTTI (0) ticks A and S and unticks
  // itself; NESSUNO (1) clears everything, and an empty choice still reads "TUTTI"; clicking S (3)
  // clears both commands and leaves S alone.
  for (const Caso& c : {
           Caso{{true, false, false, false}, 0, {false, false, true, true}, "TUTTI"},
           Caso{{false, true, true, true}, 1, {false, false, false, false}, "TUTTI"},
           Caso{{true, true, false, true}, 3, {false, false, false, true}, "S"},
       }) {
    const QList<bool> dopo = SpuntaStato(voci, c.prima, c.voce);
    EXPECT_EQ(dopo, c.dopo) << c.voce;
    EXPECT_EQ(TestoStati(voci, dopo), c.testo);
  }
}

TEST_F(ContrattiTest, SchedeAperteDallElenco) {
  const RigaContratto riga{{"PROGRESSIVO", 7}, {"CODICE", "M-1"}, {"RAGSOC1", "Rossi"}, {"CLIENTE", 5}};
  using M = ContestoContratti;
  // Command 3 makes a new contract and needs no row, so a null pointer is accepted. Commands 4
  // (clone) and 5 (view) are given the selected row.
  const auto nuovo = CartaDaComando(3, M::Cliente, 5, nullptr);
  ASSERT_TRUE(nuovo);
  EXPECT_EQ(nuovo->nome, "Nuovo_Contratto_000");
  EXPECT_EQ(nuovo->ingressi.id_cliente, 5);
  EXPECT_TRUE(CartaDaComando(3, M::Tipici, 0, nullptr)->ingressi.tipico);
  const auto clone = CartaDaComando(4, M::Cliente, 5, &riga);
  EXPECT_EQ(clone->titolo, "Nuovo contratto (clone di \"M-1\")");
  EXPECT_EQ(clone->ingressi.clone_di, 7);
  const auto vedi = CartaDaComando(5, M::TuttiClienti, 0, &riga);
  EXPECT_EQ(vedi->nome, "Visualizza_Contratto_7");
  EXPECT_EQ(vedi->titolo, "Contratto: \"M-1\" (Rossi)");
  // The list was opened for all customers with value 0, so the 5 comes from the row's own CLIENTE.
  EXPECT_EQ(vedi->ingressi.id_cliente, 5);
  RigaContratto senza = riga;
  // Without a customer name the title drops the brackets altogether.
  senza.remove("RAGSOC1");
  EXPECT_EQ(CartaDaComando(5, M::Tipici, 0, &senza)->titolo, "Contratto: \"M-1\"");

  test::InserisciContratto(p, 1, 0, 0, "TIPO-A");
  MemTable t;
  t.AggiungiCampo("PROGRESSIVO", TipoDato::Intero64);
  t.Open();
  t.Append();
  t.SetValue("PROGRESSIVO", 1);
  t.Post();
  // The dragged XML holds only the key 1. The "TIPO-A" in the expected title must therefore be
  // read from the database, which is why the contract is inserted first.
  const QString xml = FromTabellaToXML(t, "CONTRATTI", 2, p.interazione);
  const auto trascinato = CartaDaTrascinamento(p.dm(), xml, 5);
  ASSERT_TRUE(trascinato);
  // The name joins the source contract and the receiving customer, 1 and 5.
  EXPECT_EQ(trascinato->nome, "Nuovo_Contratto_Clonato_1_5");
  EXPECT_EQ(trascinato->titolo, "Nuovo contratto (clone di \"TIPO-A\")");
  EXPECT_FALSE(trascinato->ingressi.tipico);
  // Text with another root gives no card and raises no error.
  EXPECT_FALSE(CartaDaTrascinamento(p.dm(), "<ALTRO/>", 5));
}

}  // namespace
