// A job's to-do list on a real main database: rows made once and lazily with their EAN-13,
// the menu by state, the transitions dated today with the user, the note that blocks
// disabling.
#include <gtest/gtest.h>

#include <QSqlField>
#include <QSqlRecord>

#include "jobs/ServiziVari.h"
#include "jobs/TodoCommessa.h"
#include "jobs/ServiziCommesse.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

// The first three fields are the input of MenuTask, the others the expected entries: caption, icon
// and enabled flag for A and B, the flag alone for C and D.
struct CasoMenu {
  const char* stato;
  const char* nota;
  bool bloccata;
  const char* captionA;
  int iconaA;
  bool a;
  const char* captionB;
  int iconaB;
  bool b, c, d;
};
class Menu : public ::testing::TestWithParam<CasoMenu> {};
TEST_P(Menu, VociPerStato) {
  const CasoMenu& x = GetParam();
  const VociTask v = MenuTask(x.stato, x.nota, x.bloccata);
  EXPECT_EQ(v.captionA, QString::fromUtf8(x.captionA));
  EXPECT_EQ(v.iconaA, x.iconaA);
  EXPECT_EQ(v.abilitaA, x.a);
  EXPECT_EQ(v.captionB, QString::fromUtf8(x.captionB));
  EXPECT_EQ(v.iconaB, x.iconaB);
  EXPECT_EQ(v.abilitaB, x.b);
  EXPECT_EQ(v.abilitaC, x.c);
  EXPECT_EQ(v.abilitaD, x.d);
}
constexpr char kEseguito[] = "Imposta come \"ESEGUITO\"";
constexpr char kNonEseguito[] = "Imposta come \"NON ESEGUITO\"";
// A task in NR can just be enabled. A note of spaces counts as empty, while "vedi" switches B off
// and puts the reason in its caption. In ER the entry D is off, and the blocked case turns all
// four off but keeps the captions of its state.
INSTANTIATE_TEST_SUITE_P(
    Casi, Menu,
    ::testing::Values(
        CasoMenu{"NR", "", false, kEseguito, 228, false, "Abilita task", 28, true, false, false},
        CasoMenu{"OK", "", false, kNonEseguito, 227, true, "Disabilita task", 30, true, true, true},
        CasoMenu{"NO", " ", false, kEseguito, 228, true, "Disabilita task", 30, true, true, true},
        CasoMenu{"NO", "vedi", false, kEseguito, 228, true,
                 "Disabilita task (impossibile - vedi NOTE)", 30, false, true, true},
        CasoMenu{"ER", "", false, kEseguito, 228, true, "Disabilita task", 30, true, true, false},
        CasoMenu{"OK", "", true, kNonEseguito, 227, false, "Disabilita task", 30, false, false,
                 false}));

// Job 5 and three task definitions, of which the two with OGGETTO 1 belong to jobs. Their ORDINE
// runs against their ids, so a list sorted by id would be noticed.
class Todo : public ::testing::Test {
 protected:
  void SetUp() override {
    InserisciCommessa(p, Commessa{5, 0, "5"});
    p.sql("insert into TASKS_ELENCO (ID, ORDINE, OGGETTO, DESCRIZIONE) values (1, 20, 1, 'Collaudo')");
    p.sql("insert into TASKS_ELENCO (ID, ORDINE, OGGETTO, DESCRIZIONE) values (2, 10, 1, 'Progetto')");
    p.sql("insert into TASKS_ELENCO (ID, ORDINE, OGGETTO, DESCRIZIONE) values (3, 5, 2, 'Impianto')");
    // A user record with the one field these tests need; the transitions must write its name into
    // the task.
    QSqlRecord utente;
    utente.append(QSqlField("UTENTE", QMetaType(QMetaType::QString)));
    utente.setValue(0, "MARIO");
    p.dm().QUtente = utente;
  }
  // Loads the list afresh on each call, so the tests see what the database holds, and creates
  // missing rows on the way. An unknown task records a failure and gives a default row.
  TaskDiCommessa Riga(qint64 rif) {
    for (const TaskDiCommessa& t : todo.Carica(5))
      if (t.rif_task == rif) return t;
    ADD_FAILURE() << "task " << rif;
    return {};
  }
  ProgrammaDM p;
  TodoCommessa todo{p.dm()};
};

TEST_F(Todo, RigheCreateUnaVoltaConEan13) {
  // Job 0 stands for no job and gives an empty list.
  EXPECT_TRUE(todo.Carica(0).isEmpty());
  const QList<TaskDiCommessa> righe = todo.Carica(5);
  ASSERT_EQ(righe.size(), 2);  // the jobs' tasks only, by order
  EXPECT_EQ(righe[0].descrizione, "Progetto");
  EXPECT_EQ(righe[0].stato, "NR");
  for (const TaskDiCommessa& t : righe) {
    // EAN13Valido gets the row's id as text and supplies the check digit; codice and cifra
    // together must equal the stored barcode, 13 characters long.
    QString codice = QString::number(t.id), cifra;
    ASSERT_TRUE(EAN13Valido(codice, cifra, "crea"));
    EXPECT_EQ(t.codicebarre, codice + cifra);
    EXPECT_EQ(t.codicebarre.size(), 13);
  }
  EXPECT_EQ(todo.Carica(5).size(), 2);
  EXPECT_EQ(p.valore("select count(*) from TASKS_COMMESSA").toInt(), 2);
  // A task defined later gets its row the next time.
  p.sql("insert into TASKS_ELENCO (ID, ORDINE, OGGETTO, DESCRIZIONE) values (4, 30, 1, 'Fine')");
  EXPECT_EQ(todo.Carica(5).size(), 3);
  EXPECT_EQ(Riga(4).stato, "NR");
}

// One action, whether Cambia must accept it, and the state expected afterwards, which for a
// refused action is the one before.
struct Passo {
  AzioneTask azione;
  bool offerta;
  const char* dopo;
};
struct CasoTransizioni {
  const char* nome;
  QList<Passo> passi;
};
void PrintTo(const CasoTransizioni& c, std::ostream* os) { *os << c.nome; }
class Transizioni : public Todo, public ::testing::WithParamInterface<CasoTransizioni> {};
TEST_P(Transizioni, StatoDataEUtente) {
  // Riga comes first because loading creates the rows; the update below would otherwise find none.
  // The old date it sets makes today's date proof that Cambia wrote it.
  const qint64 riga = Riga(1).id;
  p.sql("update TASKS_COMMESSA set QUANDO = '2020-01-01'");
  for (const Passo& passo : GetParam().passi) {
    QString motivo;
    EXPECT_EQ(todo.Cambia(riga, passo.azione, &motivo), passo.offerta) << motivo.toStdString();
    const TaskDiCommessa t = Riga(1);
    EXPECT_EQ(t.stato, passo.dopo);
    if (passo.offerta) {
      EXPECT_EQ(t.quando, QDate::currentDate());
      EXPECT_EQ(t.chi, "MARIO");
    }
  }
}
// Each case starts from a new database, with the task in NR. Eseguito is refused in NR and again
// in OK, where the way back is NonEseguito; from ER the task can go straight to OK.
INSTANTIATE_TEST_SUITE_P(
    Casi, Transizioni,
    ::testing::Values(
        CasoTransizioni{"abilitare rende non completato",
                        {{AzioneTask::Eseguito, false, "NR"}, {AzioneTask::Abilita, true, "NO"}}},
        CasoTransizioni{"eseguito e ritorno",
                        {{AzioneTask::Abilita, true, "NO"},
                         {AzioneTask::Eseguito, true, "OK"},
                         {AzioneTask::Eseguito, false, "OK"},
                         {AzioneTask::NonEseguito, true, "NO"},
                         {AzioneTask::Disabilita, true, "NR"}}},
        CasoTransizioni{"errore",
                        {{AzioneTask::Errore, false, "NR"},
                         {AzioneTask::Abilita, true, "NO"},
                         {AzioneTask::Errore, true, "ER"},
                         {AzioneTask::Eseguito, true, "OK"}}}));

TEST_F(Todo, LaNotaImpedisceDiDisabilitare) {
  const qint64 riga = Riga(2).id;
  ASSERT_TRUE(todo.Cambia(riga, AzioneTask::Abilita, nullptr));
  todo.Nota(riga, "Manca il certificato");
  // Written after Abilita, which has already set today's date and MARIO: the old values show later
  // whether Nota touches them.
  p.sql("update TASKS_COMMESSA set QUANDO = '2020-01-01', CHI = 'ALTRO'");
  QString motivo;
  EXPECT_FALSE(todo.Cambia(riga, AzioneTask::Disabilita, &motivo));
  // The reason for the refusal is the caption of the disabled menu entry, so the user reads the
  // same words in both places.
  EXPECT_EQ(motivo, "Disabilita task (impossibile - vedi NOTE)");
  const TaskDiCommessa t = Riga(2);
  EXPECT_EQ(t.stato, "NO");
  EXPECT_EQ(t.nota, "Manca il certificato");
  // The note keeps state, date and user.
  todo.Nota(riga, "Arrivato");
  EXPECT_EQ(Riga(2).quando, QDate(2020, 1, 1));
  EXPECT_EQ(Riga(2).chi, "ALTRO");
}

}  // namespace
