// The visit schedule and the visit card driven as a user drives them, offscreen on a real main
// database: the search, a row dropped on a planner cell, the appointment popup, the arrows and
// "N. GIORNI", the recomputation question, and the card's editors and save.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "jobs/ServiziManutenzioni.h"
#include "jobs/ui/TFrameScadManut.h"
#include "jobs/ui/TWScadenzaManutenzione.h"
#include "platform/dataset/MemTable.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/planner/PlannerOrv.h"
#include "schema/defaults/RecordPredefiniti.h"
#include "tests/jobs/SupportoCommesse.h"
#include "tests/support/Rilascio.h"

namespace {

using namespace orv;
using namespace orv::test;

QAction* Voce(QMenu* menu, const QString& testo) {
  for (QAction* a : menu->actions())
    if (a->text() == testo) return a;
  return nullptr;
}

template <class W>
W* Finestra() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<W*>(w); f && f->isVisible()) return f;
  return nullptr;
}

class FinestreManutenzioni : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DoRecordPredefiniti(p.db()));
    RegistraFinestreManutenzioni(p.dm());
    InserisciSoggetto(p, 1, "Rossi");
    p.sql("insert into IMPIANTI (ID, CAPOFILAID, CODICESTR, MATRICOLA, DESCRIZIONE, CLIENTE, "
          "INDIRIZZO) values (100, 100, 'CALD', 'MX1', 'Caldaia', 1, 1)");
    p.sql("insert into IMPIANTI (ID, PARENTID, CAPOFILAID, CODICESTR, DESCRIZIONE, CLIENTE, "
          "INDIRIZZO) values (101, 100, 100, 'BRUC', 'Bruciatore', 1, 1)");
    p.sql("insert into RISORSE (ID, CODICE, DESCRIZIONE, GESTITA) values (7, 'MARIO', 'Mario', 'S')");
    const QDate oggi = QDate::currentDate();
    lunedi = oggi.addDays(1 - oggi.dayOfWeek());
    Visita(1, giorno(3), 1.5, 100, "M");
    Visita(2, giorno(3), 0.75, 101, "M");
    Visita(3, giorno(4), 0, 100, "T");
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* c = qobject_cast<TWScadenzaManutenzione*>(w)) {
        if (c->Scheda().InModifica()) c->Scheda().Annulla();
        c->close();
      }
    QApplication::processEvents();
  }
  void Visita(qint64 id, QDate d, double ore, qint64 impianto, const QString& categ) {
    p.sql("insert into SCADMANUT (ID, ID_IMPIANTO, ID_CAPOIMPIANTO, ID_CLIENTE, ID_INDIRIZZO, "
          "DATA_PREVISTA, DATA_MAX, DURATA_PREV, STATO, CATEG_SCAD, CATEGDESCR_SCAD) values (?, ?, "
          "100, 1, 1, ?, ?, ?, 'I', ?, ?)",
          {id, impianto, d, d.addDays(10), ore, categ,
           categ == "M" ? "MANUTENZIONE ORDINARIA" : "APERTURA TICKET SU GUASTO"});
  }
  std::unique_ptr<TFrameScadManut> Frame() {
    auto f = std::make_unique<TFrameScadManut>(p.dm());
    f->resize(1100, 760);
    f->InitFrameScadManut(QVariantList{0, 0, QString()});
    f->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    return f;
  }
  // The list's current row dragged onto the planner's cell, as the window system delivers it.
  static void Rilascia(TFrameScadManut& f, const QDate& giorno, const QTime& ora) {
    PlannerOrv* pl = f.Planner();
    const QPoint punto = pl->rettangoloCella(giorno, 7, ora).center();
    ASSERT_FALSE(punto.isNull());
    const std::unique_ptr<QMimeData> dati = f.DatiTrascinamento();
    orv::test::Rilascia(pl, *dati, punto);
  }
  // Selects the list row of that date with a click, as the user picks it.
  static void Scegli(TFrameScadManut& f, const QDate& d) {
    QTreeView* v = f.Griglia()->vista();
    for (int r = 0; r < v->model()->rowCount(); ++r) {
      const QModelIndex i = v->model()->index(r, f.Lista().FindField("DATA_PREVISTA"));
      f.Lista().MoveTo(r);
      if (f.Lista().Value("DATA_PREVISTA").toDate() == d) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
        return;
      }
    }
    ADD_FAILURE() << "no row of " << d.toString(Qt::ISODate).toStdString();
  }
  // The visits' days, a few days from today; in the year's last days a week earlier, since the
  // list shows the current year.
  static QDate giorno(int n) {
    const QDate oggi = QDate::currentDate();
    const QDate base = oggi.addDays(4).year() == oggi.year() ? oggi : oggi.addDays(-7);
    return base.addDays(n);
  }
  ProgrammaDM p;
  QDate lunedi;
};

TEST_F(FinestreManutenzioni, RicercaERilascioSulPlanner) {
  auto f = Frame();
  // A technician is shown: the planner with one resource, from this week's Monday.
  EXPECT_TRUE(f->Planner()->isVisible());
  ASSERT_EQ(f->Planner()->risorse().size(), 1);
  EXPECT_EQ(f->Partenza()->date(), lunedi);
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  ASSERT_EQ(f->Lista().RecordCount(), 2);
  Scegli(*f, giorno(3));
  EXPECT_EQ(f->FromEventoToListaScadManut(), "1+2");
  // 1.5 + 0.75 hours at 09:00 on Monday: 09:00-11:15, both visits assigned.
  Rilascia(*f, lunedi, QTime(9, 0));
  ASSERT_EQ(f->Planner()->elementi().size(), 1);
  const ElementoPlanner e = f->Planner()->elementi()[0];
  EXPECT_EQ(e.inizio, QDateTime(lunedi, QTime(9, 0)));
  EXPECT_EQ(e.fine, QDateTime(lunedi, QTime(11, 15)));
  EXPECT_TRUE(e.icone.isEmpty());
  EXPECT_EQ(p.valore("select count(*) from SCADMANUT where ID_INCARICO = ?", {e.chiave}).toInt(), 2);
  EXPECT_EQ(f->Lista().RecordCount(), 1);
  // The ticket dropped on the occupied 10:00: nothing; at 14:00 a 30-minute one with its icon.
  Scegli(*f, giorno(4));
  Rilascia(*f, lunedi, QTime(10, 0));
  EXPECT_EQ(f->Planner()->elementi().size(), 1);
  Rilascia(*f, lunedi, QTime(14, 0));
  ASSERT_EQ(f->Planner()->elementi().size(), 2);
  const ElementoPlanner* t = nullptr;
  for (const ElementoPlanner& x : f->Planner()->elementi())
    if (x.inizio.time() == QTime(14, 0)) t = &x;
  ASSERT_TRUE(t);
  EXPECT_EQ(t->fine.time(), QTime(14, 30));
  EXPECT_TRUE(t->icone.contains(5));
  // "Elimina e riprogramma" from the appointment's popup: its visits come back at the search.
  const QRect r = f->Planner()->rettangoloElemento(e.chiave);
  QTest::mouseClick(f->Planner(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(f->Planner()->selezionato(), e.chiave);
  Voce(f->MenuAppuntamento(), "Elimina e riprogramma")->trigger();
  EXPECT_EQ(f->Planner()->elementi().size(), 1);
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  EXPECT_EQ(f->Lista().RecordCount(), 1);
  Scegli(*f, giorno(3));
  EXPECT_EQ(f->FromEventoToListaScadManut(), "1+2");
}

TEST_F(FinestreManutenzioni, FreccieGiorniECercaConPiu) {
  auto f = Frame();
  // "N. GIORNI" stepped down from 5 gives 1, up from 1 gives 5; 6 is reached from 5.
  QSpinBox* g = f->NGiorni();
  EXPECT_EQ(g->value(), 5);
  g->setFocus();
  QTest::keyClick(g, Qt::Key_Down);
  EXPECT_EQ(g->value(), 1);
  EXPECT_EQ(f->Planner()->giorni(), 1);
  // With one day the arrows move by one day.
  f->Successivo();
  EXPECT_EQ(f->Partenza()->date(), lunedi.addDays(1));
  QTest::keyClick(g, Qt::Key_Up);
  EXPECT_EQ(g->value(), 5);
  QTest::keyClick(g, Qt::Key_Up);
  EXPECT_EQ(g->value(), 6);
  QTest::keyClick(g, Qt::Key_Down);
  // With more days they move to the Monday of the next or previous week.
  f->Successivo();
  EXPECT_EQ(f->Partenza()->date(), lunedi.addDays(7));
  f->Precedente();
  f->Precedente();
  EXPECT_EQ(f->Partenza()->date(), lunedi.addDays(-7));
  // Saved in the settings: a new frame starts with 5 days.
  auto altro = Frame();
  EXPECT_EQ(altro->NGiorni()->value(), 5);
  // The search with two terms.
  QTest::keyClicks(f->Cerca(), "CALD+MX");
  QTest::keyClick(f->Cerca(), Qt::Key_Return);
  EXPECT_EQ(f->Lista().RecordCount(), 2);
  f->Cerca()->clear();
  QTest::keyClicks(f->Cerca(), "CALD+ZZ");
  QTest::keyClick(f->Cerca(), Qt::Key_Return);
  EXPECT_EQ(f->Lista().RecordCount(), 0);
}

TEST_F(FinestreManutenzioni, SenzaTecniciIlPlannerENascosto) {
  p.sql("update RISORSE set GESTITA = 'N'");
  auto f = Frame();
  EXPECT_FALSE(f->Planner()->isVisible());
  EXPECT_TRUE(f->PannelloTecnici()->isVisible());
  // The recomputation asks first; "No" runs nothing.
  p.interazione.risposte = {PrimoPulsante + 1};
  f->BCalcolaScadenzeManutenzioneClick();
  ASSERT_FALSE(p.interazione.messaggi.isEmpty());
  EXPECT_TRUE(p.interazione.messaggi.last().testo.startsWith("Questa procedura ricalcola"));
  EXPECT_TRUE(p.interazione.avanzamenti.isEmpty());
}

TEST_F(FinestreManutenzioni, CancellaChiedeEPoiTogliIlGruppo) {
  auto f = Frame();
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  Scegli(*f, giorno(3));
  p.interazione.risposte = {PrimoPulsante};
  Voce(f->MenuLista(), "Cancella")->trigger();
  EXPECT_TRUE(p.interazione.messaggi.last().testo.startsWith("Si è certi di voler cancellare"));
  EXPECT_EQ(p.valore("select count(*) from SCADMANUT").toInt(), 1);
  EXPECT_EQ(f->Lista().RecordCount(), 1);
}

TEST_F(FinestreManutenzioni, SchedaDellaVisitaDallaLista) {
  auto f = Frame();
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  Scegli(*f, giorno(3));
  Voce(f->MenuLista(), "Visualizza dettagli impegno/Aggiungi note")->trigger();
  auto* s = Finestra<TWScadenzaManutenzione>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->objectName(), "SM12");
  EXPECT_TRUE(s->Dettaglio()->isVisible());
  // The same group again: the card comes forward, none is made.
  Voce(f->MenuLista(), "Visualizza dettagli impegno/Aggiungi note")->trigger();
  int carte = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) carte += qobject_cast<TWScadenzaManutenzione*>(w) != nullptr;
  EXPECT_EQ(carte, 1);
  // Visit 1 picked in the grid: 1:30 plus one step of minutes, notes typed, "Salva".
  int riga = 0;
  while (s->Scheda().Righe().ValoreRiga(riga, 0).toLongLong() != 1) ++riga;
  QTableView* g = s->Dettaglio();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(riga, s->Scheda().Righe().FindField("DATA_PREVISTA"))).center());
  EXPECT_EQ(s->Ore()->value(), 1);
  EXPECT_EQ(s->Minuti()->value(), 30);
  s->Minuti()->setFocus();
  QTest::keyClick(s->Minuti(), Qt::Key_Up);
  EXPECT_EQ(s->Minuti()->value(), 45);
  QTest::keyClicks(s->Note(), "Portare scala");
  EXPECT_TRUE(s->Salva()->isVisible());
  // Closing while editing is refused.
  s->close();
  EXPECT_TRUE(s->isVisible());
  QTest::mouseClick(s->Salva(), Qt::LeftButton);
  EXPECT_FALSE(s->Salva()->isVisible());
  EXPECT_TRUE(s->Blocca()->isVisible());
  EXPECT_DOUBLE_EQ(p.valore("select DURATA_PREV from SCADMANUT where ID = 1").toDouble(), 1.75);
  EXPECT_EQ(p.valore("select NOTE from SCADMANUT where ID = 1").toString(), "Portare scala");
  EXPECT_EQ(p.valore("select STATO from SCADMANUT where ID = 1").toString().trimmed(), "M");
  EXPECT_EQ(p.valore("select PERIODO from SCADMANUT where ID = 2").toInt(), 0);
}

TEST_F(FinestreManutenzioni, NuovaRichiestaDaMenuEUrgenza) {
  p.dm().servizio<IManutenzioniDM>().ApriScadManut("NUOVOTICKET");
  auto* s = Finestra<TWScadenzaManutenzione>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->objectName(), "SMNUOVOTICKET");
  EXPECT_FALSE(s->Dettaglio()->isVisible());
  EXPECT_EQ(s->Categoria()->currentText(), "APERTURA TICKET SU GUASTO");
  s->DataPrevista()->setDate(QDate(2025, 6, 10));
  // The level "04" (2 days): the latest date follows.
  const int i = s->Urgenza()->findData("04");
  ASSERT_GE(i, 0);
  s->Urgenza()->setCurrentIndex(i);
  emit s->Urgenza()->activated(i);
  EXPECT_EQ(s->DataMax()->date(), QDate(2025, 6, 12));
  QTest::mouseClick(s->Salva(), Qt::LeftButton);
  EXPECT_EQ(p.valore("select count(*) from SCADMANUT where DATA_MAX = '2025-06-12' and PERIODO = 1").toInt(), 1);
  // An appointment whose visits are gone opens an empty new request.
  p.sql("insert into PLANNERMANUT (DBKEY, STARTTIME, ENDTIME, ID_RISORSA) values ('K9', "
        "'2025-06-10 09:00', '2025-06-10 10:00', 7)");
  p.dm().servizio<IManutenzioniDM>().ApriPlannerItem("K9");
  TWScadenzaManutenzione* n = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<TWScadenzaManutenzione*>(w); c && c->objectName() == "K9") n = c;
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->Scheda().NuovaRichiesta());
}

}  // namespace
