// The job tree's model on a real main database: which jobs make a job tree (5 is never 50 or
// 15), the state change, the refused deletions, the query with its counters, tasks and
// filters, the state definitions and the display code.
#include <gtest/gtest.h>

#include "jobs/DatiCommesse.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

// Runs DatiCommesse on a main database holding eight jobs, and checks it both by the values
// returned and by reading the tables back with SQL. Documents and counters refer to a job by
// CODICECOMPLETO2, the path of ids joined by dots, so similar ids such as 5, 50 and 15 must not be
// confused. The fixture inserts customers, then jobs, then a closing date, and the tests add the
// documents, tasks or counters they need. Expected ids are listed in order, so they fix the
// sorting as well as the selection.
struct CasoCodice2 {
  const char* codice;
  QDate aperta;
  const char* atteso;
};
class DisplayCodice2 : public ::testing::TestWithParam<CasoCodice2> {};
TEST_P(DisplayCodice2, CodiceAllineatoEAnno) {
  EXPECT_EQ(Codice2(GetParam().codice, GetParam().aperta), QString(GetParam().atteso));
}
// The code is trimmed and right-aligned to ten characters, so 12 gets eight blanks; a longer one
// is not cut. Without an opening date the result is empty.
INSTANTIATE_TEST_SUITE_P(Casi, DisplayCodice2,
                         ::testing::Values(CasoCodice2{"12", QDate(2024, 5, 1), "        12/2024"},
                                           CasoCodice2{" 7 ", QDate(2023, 1, 1), "         7/2023"},
                                           CasoCodice2{"ABCDEFGHIJKL", QDate(2024, 1, 1),
                                                       "ABCDEFGHIJKL/2024"},
                                           CasoCodice2{"12", QDate(), ""}));

// Roots 5, 50 (of Bianchi) and 15; 5 has 6 (open) and 7 (closed), 6 has 8; 50 has 51; 15 has
// 16. All but 50 are Rossi's.
class Albero : public ::testing::Test {
 protected:
  void SetUp() override {
    InserisciSoggetto(p, 1, "Rossi");
    InserisciSoggetto(p, 2, "Bianchi");
    for (const Commessa& c :
         {Commessa{5, 0, "5"}, Commessa{50, 0, "50", 2}, Commessa{15, 0, "15"},
          Commessa{6, 5, "A1"}, Commessa{7, 5, "A2", 1, "C"}, Commessa{8, 6, "X"},
          Commessa{51, 50, "B"}, Commessa{16, 15, "C"}})
      InserisciCommessa(p, c);
    // An old date on every job, so that today's date proves a change and 2020 proves none.
    p.sql("update CANTIERI set DATACHIU = '2020-02-02'");
  }
  // Id and state joined, such as 5A; the state is trimmed because a fixed-width column comes back
  // padded. Ordering is by id, so 15 follows 8.
  QStringList Stati() {
    QStringList s;
    QSqlQuery q(p.db());
    EXPECT_TRUE(q.exec("select ID, STATO from CANTIERI order by ID"));
    while (q.next()) s << q.value(0).toString() + q.value(1).toString().trimmed();
    return s;
  }
  static QList<qint64> Ids(const QVector<RigaCommessa>& righe) {
    QList<qint64> ids;
    for (const RigaCommessa& r : righe) ids << r.value("ID").toLongLong();
    return ids;
  }
  // Must precede dati, which takes its connection from it.
  ProgrammaDM p;
  DatiCommesse dati{p.db()};
};

TEST_F(Albero, CodiciCompletiDalDatabase) {
  EXPECT_EQ(p.valore("select CODICECOMPLETO2 from CANTIERI where ID = 8").toString(), "5.6.8");
  EXPECT_EQ(p.valore("select CODICECOMPLETO from CANTIERI where ID = 8").toString(), "5.A1.X");
}

struct CasoStato {
  qint64 id;
  const char* codice;
  QList<qint64> aggiornate;
  QStringList dopo;
};
class ImpostaStato : public Albero, public ::testing::WithParamInterface<CasoStato> {};
TEST_P(ImpostaStato, SiEstendeAlSottoalberoMaiAiChiusiNeAiCugini) {
  const CasoStato& c = GetParam();
  EXPECT_EQ(dati.ImpostaStato(c.id, c.codice), c.aggiornate);
  EXPECT_EQ(Stati(), c.dopo);
  // The date is written for state F as well as for C.
  for (qint64 id : c.aggiornate)
    EXPECT_EQ(p.valore("select DATACHIU from CANTIERI where ID = ?", {id}).toDate(),
              QDate::currentDate());
  // Job 7 was closed already, so neither its state nor its date may change when its parent does.
  EXPECT_EQ(p.valore("select DATACHIU from CANTIERI where ID = 7").toDate(), QDate(2020, 2, 2));
}
INSTANTIATE_TEST_SUITE_P(
    Casi, ImpostaStato,
    ::testing::Values(
        // Job 5: its open descendants, never 50, 15 or their sub-jobs; 7 stays closed.
        CasoStato{5, "F", {5, 6, 8}, {"5F", "6F", "7C", "8F", "15A", "16A", "50A", "51A"}},
        // "C" closes every open descendant.
        CasoStato{5, "C", {5, 6, 8}, {"5C", "6C", "7C", "8C", "15A", "16A", "50A", "51A"}},
        // A sub-job: itself and its own descendants.
        CasoStato{6, "F", {6, 8}, {"5A", "6F", "7C", "8F", "15A", "16A", "50A", "51A"}},
        CasoStato{50, "F", {50, 51}, {"5A", "6A", "7C", "8A", "15A", "16A", "50F", "51F"}}));

struct CasoElimina {
  const char* nome;
  qint64 id;
  // Written as a path of ids, like CODICECOMPLETO2.
  const char* documentoSu;  // COMMESSA of a document, or null
  const char* messaggio;    // null: deleted
};
// Lets GoogleTest show the case by name in a failure instead of dumping its bytes.
void PrintTo(const CasoElimina& c, std::ostream* os) { *os << c.nome; }
class Elimina : public Albero, public ::testing::WithParamInterface<CasoElimina> {};
TEST_P(Elimina, RifiutiConIMessaggi) {
  const CasoElimina& c = GetParam();
  if (c.documentoSu)
    p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, COMMESSA) values (900, 'BOL', ?)",
          {c.documentoSu});
  const int prima = p.valore("select count(*) from CANTIERI").toInt();
  QString messaggio;
  const bool eliminata = dati.Elimina(c.id, &messaggio);
  EXPECT_EQ(eliminata, c.messaggio == nullptr);
  EXPECT_EQ(messaggio, c.messaggio ? QString::fromUtf8(c.messaggio) : QString());
  // Exactly one row goes on success, so a deletion that took other jobs along would show.
  EXPECT_EQ(p.valore("select count(*) from CANTIERI").toInt(), eliminata ? prima - 1 : prima);
}
// 5.60 and 5.6.80 begin like paths of the tree without belonging to it, and must not block job 8;
// a document of parent 50 does not block child 51. Job 6 has both a sub-job and a document below
// it: the message about documents is the one expected.
INSTANTIATE_TEST_SUITE_P(
    Casi, Elimina,
    ::testing::Values(
        CasoElimina{"documenti di 50 non fermano 51", 51, "50", nullptr},
        CasoElimina{"foglia libera", 8, "5.60", nullptr},
        CasoElimina{"documenti di 5.6.80 non sono di 5.6.8", 8, "5.6.80", nullptr},
        CasoElimina{"documento sulla sottocommessa", 6, "5.6.8", MsgConDocumenti},
        CasoElimina{"documento proprio", 16, "15.16", MsgConDocumenti},
        CasoElimina{"sottocommesse", 15, nullptr, MsgConSottocommesse},
        CasoElimina{"commessa inesistente", 999, nullptr, MsgNessunaCommessa}));

TEST_F(Albero, InterrogaInOrdineDiAlberoConContatoriETask) {
  p.sql("insert into TASKS_ELENCO (ID, ORDINE, OGGETTO, DESCRIZIONE) values (3, 20, 1, 'Collaudo')");
  p.sql("insert into TASKS_ELENCO (ID, ORDINE, OGGETTO, DESCRIZIONE) values (4, 10, 2, 'Altro')");
  // Long enough to show a note cut short on the way.
  const QString nota(250, QChar('n'));
  p.sql("insert into TASKS_COMMESSA (ID, RIF_TASK, RIF_COMMESSA, STATO, NOTA_STATO) values "
        "(1, 3, 6, 'OK', ?)",
        {nota});
  // Counters of 5 in March and May 2024, of 6 in 2023.
  const QString c = "insert into CANTIERI_DOCS (CODICECOMPLETO2_CD, MESE, ANNO, FATTURAZIONE, "
                    "LAVORO) values (?, ?, ?, ?, ?)";
  p.sql(c, {"5", 3, 2024, 2, 1});
  // A null LAVORO must not turn the total null: 1 plus nothing is 1.
  p.sql(c, {"5", 5, 2024, 1, QVariant()});
  p.sql(c, {"5.6", 7, 2023, 4, 0});

  FiltroCommesse tutto;
  const QVector<RigaCommessa> righe = dati.Interroga(tutto);
  // Bianchi's 50 first (by customer name), then Rossi's roots by id, each followed by its tree.
  EXPECT_EQ(Ids(righe), (QList<qint64>{50, 51, 5, 6, 8, 7, 15, 16}));
  const RigaCommessa& cinque = righe[2];
  // 2 from March plus 1 from May. The 4 of sub-job 6 is not added to its parent.
  EXPECT_EQ(cinque.value("FATTURAZIONE").toInt(), 3);
  EXPECT_EQ(cinque.value("LAVORO").toInt(), 1);
  EXPECT_EQ(cinque.value("RAGSOC1").toString(), "Rossi");
  EXPECT_EQ(cinque.value("CODICE2").toString(), "         5/2024");
  EXPECT_EQ(cinque.value("NTASK_3").toString(), "NR");  // no row: not enabled
  EXPECT_FALSE(cinque.contains("NTASK_4"));             // a task of another object
  EXPECT_EQ(righe[3].value("NTASK_3").toString(), "OK");
  EXPECT_EQ(righe[3].value("NOTANTASK_3").toString(), nota);
  EXPECT_EQ(righe[3].value("FATTURAZIONE").toInt(), 4);

  FiltroCommesse marzo;
  marzo.periodo = "Marzo";
  marzo.anno = "2024";
  const QVector<RigaCommessa> m = dati.Interroga(marzo);
  // The period narrows the counters, not the list of jobs: row 2 is still job 5, now with March's
  // 2, and job 6, whose counter is of 2023, shows 0.
  EXPECT_EQ(m[2].value("FATTURAZIONE").toInt(), 2);
  EXPECT_EQ(m[3].value("FATTURAZIONE").toInt(), 0);
  FiltroCommesse anno;
  anno.periodo = "TUTTO L'ANNO";
  anno.anno = "2024";
  EXPECT_EQ(dati.Interroga(anno)[2].value("FATTURAZIONE").toInt(), 3);
}

struct CasoFiltro {
  const char* nome;
  FiltroCommesse filtro;
  QList<qint64> attese;
};
void PrintTo(const CasoFiltro& c, std::ostream* os) { *os << c.nome; }
class Filtro : public Albero, public ::testing::WithParamInterface<CasoFiltro> {};
TEST_P(Filtro, SelezioneEFiltro) {
  // Makes job 6 the one job with a BOLLETTAZIONE counter.
  p.sql("insert into CANTIERI_DOCS (CODICECOMPLETO2_CD, MESE, ANNO, BOLLETTAZIONE) values "
        "('5.6', 1, 2024, 1)");
  EXPECT_EQ(Ids(dati.Interroga(GetParam().filtro)), GetParam().attese);
}
// Builds a filter in one expression: the defaults, then the changes a case names.
FiltroCommesse F(std::function<void(FiltroCommesse&)> f) {
  FiltroCommesse x;
  f(x);
  return x;
}
// The parent filter leaves out the parent itself and job 50. Customer 2 gives 50 without its
// sub-job 51, which belongs to Rossi. Job 7 is listed alone even though its parent is filtered
// out.
INSTANTIATE_TEST_SUITE_P(
    Casi, Filtro,
    ::testing::Values(
        CasoFiltro{"solo chiuse", F([](auto& f) { f.stati = {"C"}; }), {7}},
        CasoFiltro{"aperte e chiuse", F([](auto& f) { f.stati = {"A", "C"}; }),
                   {50, 51, 5, 6, 8, 7, 15, 16}},
        CasoFiltro{"del soggetto", F([](auto& f) { f.soggetto = 2; }), {50}},
        CasoFiltro{"discendenti di 5", F([](auto& f) { f.padre = "5"; }), {6, 8, 7}},
        // Codes holding 15, the job 15 and the children of 15.
        CasoFiltro{"cerca 15", F([](auto& f) { f.cerca = "15"; }), {15, 16}},
        CasoFiltro{"cerca per codice", F([](auto& f) { f.cerca = "a1"; }), {6, 8}},
        CasoFiltro{"con bolle", F([](auto& f) { f.documenti = {"CON BOLLE"}; }), {6}},
        CasoFiltro{"senza bolle con padre", F([](auto& f) {
                     // Job 8 is kept although its parent 6 has the counter. With 6 gone it comes
                     // after 7, whereas in the full tree it comes before.
                     f.padre = "5";
                     f.documenti = {"SENZA BOLLE"};
                   }),
                   {7, 8}}));

TEST_F(Albero, FiltroDeiTask) {
  p.sql("insert into TASKS_ELENCO (ID, ORDINE, OGGETTO, DESCRIZIONE) values (3, 20, 1, 'Collaudo')");
  p.sql("insert into TASKS_COMMESSA (ID, RIF_TASK, RIF_COMMESSA, STATO) values (1, 3, 6, 'ER')");
  FiltroCommesse f;
  f.task.insert(3, {"ER"});
  EXPECT_EQ(Ids(dati.Interroga(f)), (QList<qint64>{6}));
  f.task.insert(3, {"NR"});
  // Job 50 has no row in TASKS_COMMESSA, so the missing row is what matches NR.
  f.soggetto = 2;
  EXPECT_EQ(Ids(dati.Interroga(f)), (QList<qint64>{50}));
}

TEST_F(Albero, DefinizioneDegliStati) {
  p.sql("insert into STATICOMMESSA (CODICE, DESCRIZIONE, SIMBOLO, ORDINE) values ('A', 'APERTA', 19, 10)");
  // One state at 10 gives a proposal of 20.
  EXPECT_EQ(dati.OrdineProposto(), 20);
  EXPECT_TRUE(dati.DefinisciStato({"F", "DA FATTURARE", 1, 20}, p.interazione));
  EXPECT_TRUE(p.interazione.messaggi.isEmpty());
  // An existing code: asked; "No" changes nothing, "Sì" overwrites.
  p.interazione.risposte = {PrimoPulsante + 1, PrimoPulsante};
  // Takes the first queued answer, the second button, which is No; the next call on this code
  // takes the other.
  EXPECT_FALSE(dati.DefinisciStato({"F", "ALTRO", 5, 25}, p.interazione));
  ASSERT_EQ(p.interazione.messaggi.size(), 1);
  EXPECT_EQ(p.interazione.messaggi[0].testo,
            "E' stato trovato uno stato già impostato con il codice inserito \"F\".Si desidera "
            "aggiornare sovrascrivendo le precedenti impostazioni?");
  EXPECT_EQ(p.valore("select DESCRIZIONE from STATICOMMESSA where CODICE = 'F'").toString(),
            "DA FATTURARE");
  EXPECT_TRUE(dati.DefinisciStato({"F", "ALTRO", 5, 25}, p.interazione));
  EXPECT_EQ(p.valore("select SIMBOLO from STATICOMMESSA where CODICE = 'F'").toInt(), 5);
  // The row is found by its current symbol, 5. The code X is not applied: the changed row is still
  // F.
  EXPECT_TRUE(dati.ModificaStato(5, {"X", "FATTURARE", 7, 30}));
  EXPECT_EQ(p.valore("select SIMBOLO || DESCRIZIONE from STATICOMMESSA where CODICE = 'F'").toString(),
            "7FATTURARE");
  // Symbol 19 of state A and symbol 7 of state F.
  EXPECT_EQ(dati.SimboliUsati().size(), 2);
}

}  // namespace
