// Copying a job tree to another subject by a drop carrying the "ALBEROCOMMESSE" text, and the
// job made on the fly, on a real main database.
#include <gtest/gtest.h>

#include <QMimeData>

#include "jobs/CopiaCommesse.h"
#include "jobs/DatiCommesse.h"
#include "jobs/SchedaCommessa.h"
#include "jobs/ServiziCommesse.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

// Rossi (1) has root 5 (two sub-jobs 6 and 7, 6 with 8), 50 with 51, 15 with 16; Verdi (2) has
// root 30.
class Copia : public ::testing::Test {
 protected:
  // Parents are inserted before their children. The codes 5, 50 and 15 share the digit 5 to expose
  // a match on part of a code. Jobs 5 and 6 have states F and C and an old date, so a copy that
  // kept them would show, and Verdi's "4" is the LISTINO expected on the copies.
  void SetUp() override {
    RegistraServiziAnagrafiche(p.dm());
    InserisciSoggetto(p, 1, "Rossi", 0, "1");
    InserisciSoggetto(p, 2, "Verdi", 0, "4");
    for (const Commessa& c :
         {Commessa{5, 0, "5", 1, "F", QDate(2020, 1, 1), "Villa", "Note villa"},
          Commessa{6, 5, "A1", 1, "C", QDate(2020, 1, 1), "Bagno", "Note bagno"},
          Commessa{7, 5, "A2"}, Commessa{8, 6, "X", 1, "A", QDate(2020, 1, 1), "Doccia"},
          Commessa{50, 0, "50"}, Commessa{51, 50, "B"}, Commessa{15, 0, "15"},
          Commessa{16, 15, "C"}, Commessa{30, 0, "30", 2}})
      InserisciCommessa(p, c);
  }
  // The drag of the tree row of `id`, as the tree makes it.
  QList<CopiaCommessa> Trascina(qint64 id, qint64 soggetto, qint64 su = 0) {
    // The default filter is enough to find the row by its key, whichever subject owns it.
    FiltroCommesse f;
    for (const RigaCommessa& r : DatiCommesse(p.db()).Interroga(f))
      if (r.value("ID").toLongLong() == id) {
        QMimeData dati;
        dati.setText(XMLCommessa(r, DragAlberoCommesse, p.interazione));
        return AccettaDropCommesse(p.dm(), dati, soggetto, su);
      }
    // ADD_FAILURE does not stop the test: the empty list returned next makes the caller's size
    // check fail too.
    ADD_FAILURE() << "no row " << id;
    return {};
  }
  // One line per job of Verdi, sorted by full code: code, level, state, LISTINO, final customer,
  // description. An empty LISTINO leaves two spaces, as in "30 0 A  2 Lavori".
  QStringList DiVerdi() {
    QStringList c;
    QSqlQuery q(p.db());
    EXPECT_TRUE(q.exec("select CODICECOMPLETO, LIVELLO, STATO, LISTINO, CLIENTEFINALE, "
                       "DESCRIZIONE from CANTIERI where COMMITTENTE = 2 order by CODICECOMPLETO"));
    while (q.next())
      c << QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString().trimmed(),
                       q.value(3).toString().trimmed(), q.value(4).toString(), q.value(5).toString()})
               .join(' ');
    return c;
  }
  ProgrammaDM p;
};

// The whole tree of job 5 is copied: the result pairs old and new keys with the root first. In the
// copy the states F and C become A, and LISTINO and final customer are those of Verdi, not of
// Rossi.
TEST_F(Copia, AlberoRicreatoUnaVoltaSola) {
  const QList<CopiaCommessa> mappa = Trascina(5, 2);
  ASSERT_EQ(mappa.size(), 4);
  EXPECT_EQ(mappa[0].OLD_ID, 5);
  EXPECT_EQ(DiVerdi(), (QStringList{"30 0 A  2 Lavori", "5 0 A 4 2 Villa", "5.A1 1 A 4 2 Bagno",
                                    "5.A1.X 2 A 4 2 Doccia", "5.A2 1 A 4 2 Lavori"}));
  // The second pair is job 6, so the notes follow each job and not only the root.
  EXPECT_EQ(p.valore("select NOTE from CANTIERI where ID = ?", {mappa[1].NEW_ID}).toString(),
            "Note bagno");
  // The opening date is the day of the copy, not the source's 2020 date.
  EXPECT_EQ(p.valore("select DATAAPE from CANTIERI where ID = ?", {mappa[0].NEW_ID}).toDate(),
            QDate::currentDate());
  // Dropped again: the existing jobs are reused, nothing is added.
  const QList<CopiaCommessa> ancora = Trascina(5, 2);
  ASSERT_EQ(ancora.size(), 4);
  // Same keys in the same order, so the second drop found every job of the first one.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ancora[i].NEW_ID, mappa[i].NEW_ID);
  EXPECT_EQ(DiVerdi().size(), 5);
}

TEST_F(Copia, SottocommessaSuUnaCommessaDelSoggetto) {
  // A sub-job copies itself and its descendants only; dropped on job 30 it becomes its child.
  ASSERT_EQ(Trascina(6, 2, 30).size(), 2);
  EXPECT_EQ(DiVerdi(), (QStringList{"30 0 A  2 Lavori", "30.A1 1 A 4 2 Bagno",
                                    "30.A1.X 2 A 4 2 Doccia"}));
}

// Dragging 15 must take 15 and 16 only: roots 5, 50 and 55 share a digit with it but belong to
// other trees.
TEST_F(Copia, QuindiciNonPrendeCinqueNeCinquantacinque) {
  InserisciCommessa(p, Commessa{55, 0, "55"});
  ASSERT_EQ(Trascina(15, 2).size(), 2);
  EXPECT_EQ(DiVerdi(), (QStringList{"15 0 A 4 2 Lavori", "15.C 1 A 4 2 Lavori", "30 0 A  2 Lavori"}));
}

// Three drops that do nothing and raise no error: another root element with otherwise plausible
// rows, data with no text, and subject 0.
TEST_F(Copia, AltriTrascinamentiONessunSoggettoSonoIgnorati) {
  QMimeData altro;
  altro.setText("<ARTICOLI><RIGHE><RIGA><ID>5</ID><LIVELLO>0</LIVELLO></RIGA></RIGHE></ARTICOLI>");
  EXPECT_TRUE(AccettaDropCommesse(p.dm(), altro, 2, 0).isEmpty());
  QMimeData vuoto;
  EXPECT_TRUE(AccettaDropCommesse(p.dm(), vuoto, 2, 0).isEmpty());
  EXPECT_TRUE(Trascina(5, 0).isEmpty());
  // The one job is Verdi's own 30.
  EXPECT_EQ(DiVerdi().size(), 1);
}

TEST_F(Copia, UnErroreAMetaNonLasciaMezzoAlbero) {
  // The third insert fails in the database: the two before it go too.
  p.sql("create trigger ROTTO for CANTIERI before insert position 99 as begin "
        "if (new.DESCRIZIONE = 'Doccia') then new.LIVELLO = 1 / 0; end");
  EXPECT_THROW(Trascina(5, 2), ErroreDati);
  EXPECT_EQ(DiVerdi().size(), 1);
}

// Parent 0 and parent -1 both mean a root job. Asking again for code K9 returns the existing key
// even though the description differs.
TEST_F(Copia, CommessaAlVoloDalServizio) {
  ICommesseDM& s = p.dm().servizio<ICommesseDM>();
  const qint64 id = s.CreaCommessaAlVolo(0, 2, "K9", "Nuova", "n");
  EXPECT_EQ(s.CreaCommessaAlVolo(-1, 2, "K9", "altra", ""), id);
  // With an empty code the new job takes its own key as code.
  const qint64 figlio = s.CreaCommessaAlVolo(id, 2, "", "Figlio", "");
  // CODICECOMPLETO2 is the path made of keys, not of codes: parent 60 and child 61 would give
  // "60.61".
  EXPECT_EQ(p.valore("select CODICECOMPLETO2 from CANTIERI where ID = ?", {figlio}).toString(),
            QString::number(id) + "." + QString::number(figlio));
  EXPECT_EQ(p.valore("select CODICESTR from CANTIERI where ID = ?", {figlio}).toString().trimmed(),
            QString::number(figlio));
}

}  // namespace
