// The job windows driven as a user drives them, offscreen on a real main database: the tree's
// filters, menu, deletion refusals, drop and modal pick; the card's checks, save, lock, pages and
// to-do menu; the batch labour window from the tree's labour entries to its documents.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "documents/RegistraDocumenti.h"
#include "finance/derivati/RilascioElenco.h"
#include "finance/ui/TFrameElencoDocumenti_RK.h"
#include "jobs/ManodoperaBatch.h"
#include "jobs/SchedaCommessa.h"
#include "jobs/ServiziCommesse.h"
#include "jobs/ui/TFrameAlberoCantieri_RK.h"
#include "jobs/ui/TWCantiere_RK.h"
#include "jobs/ui/TWManodoperaBatch.h"
#include "masterdata/services/CondizioniParticolari.h"
#include "masterdata/ui/TFrameCondizioniParticolariCliente_RK.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "tests/jobs/SupportoCommesse.h"
#include "tests/support/Rilascio.h"

namespace {

using namespace orv;
using namespace orv::test;

QAction* Voce(QMenu* menu, const QString& inizio) {
  for (QAction* a : menu->actions()) {
    if (a->text().startsWith(inizio)) return a;
    if (a->menu())
      if (QAction* b = Voce(a->menu(), inizio)) return b;
  }
  return nullptr;
}

template <class W>
W* Finestra(const QString& nome) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<W*>(w); f && f->objectName() == nome && f->isVisible()) return f;
  return nullptr;
}

class Finestre : public ::testing::Test {
 protected:
  void SetUp() override {
    RegistraServiziAnagrafiche(p.dm());
    RegistraServiziDocumenti(p.dm());
    RegistraFinestreCommesse(p.dm());
    InserisciSoggetto(p, 1, "Rossi");
    InserisciSoggetto(p, 2, "Verdi");
    for (const char* s :
         {"insert into STATICOMMESSA (CODICE, DESCRIZIONE, SIMBOLO, ORDINE) values ('A', 'APERTA', 19, 10)",
          "insert into STATICOMMESSA (CODICE, DESCRIZIONE, SIMBOLO, ORDINE) values ('F', 'DA FATTURARE', 1, 20)",
          "insert into STATICOMMESSA (CODICE, DESCRIZIONE, SIMBOLO, ORDINE) values ('C', 'CHIUSA', 3, 30)"})
      p.sql(s);
    for (const Commessa& c : {Commessa{5, 0, "5", 1, "A", QDate(2024, 3, 1), "Villa"},
                              Commessa{6, 5, "A1", 1, "A", QDate(2024, 3, 1), "Bagno"},
                              Commessa{7, 5, "A2", 1, "C"}, Commessa{50, 0, "50"}})
      InserisciCommessa(p, c);
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* c = qobject_cast<TWCantiere_RK*>(w)) {
        if (c->InModifica()) c->BSalvaClick(false);
        c->close();
      }
      if (auto* b = qobject_cast<TWManodoperaBatch*>(w)) b->close();
    }
    QApplication::processEvents();
  }
  static QList<qint64> Visibili(TFrameAlberoCantieri_RK& f) {
    QList<qint64> ids;
    for (const RigaCommessa& r : f.Righe()) ids << r.value("ID").toLongLong();
    return ids;
  }
  // A drag entering the tree's empty space and dropped there, as the window system delivers it.
  static void Trascina(TFrameAlberoCantieri_RK& f, QMimeData& dati) {
    QWidget* v = f.GrigliaCantieri()->viewport();
    Rilascia(v, dati, QPoint(20, v->height() - 10));
  }
  std::unique_ptr<TFrameAlberoCantieri_RK> Albero(const QVariantList& parametri) {
    auto f = std::make_unique<TFrameAlberoCantieri_RK>(p.dm());
    f->resize(1024, 500);
    f->show();
    f->InitFrameAlberoCantieri(parametri);
    return f;
  }
  ProgrammaDM p;
};

TEST_F(Finestre, AlberoFiltriStatoEliminazione) {
  auto f = Albero({"0", "0", "-1", "", "", "", "", true});
  // The closed job's box starts cleared: 7 is not shown.
  ASSERT_TRUE(f->CasellaStato("C"));
  EXPECT_FALSE(f->CasellaStato("C")->isChecked());
  EXPECT_EQ(f->CasellaStato("F")->text(), "DA &FATTURARE");
  EXPECT_EQ(Visibili(*f), (QList<qint64>{5, 6, 50}));
  QTest::mouseClick(f->CasellaStato("C"), Qt::LeftButton);
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  EXPECT_EQ(Visibili(*f), (QList<qint64>{5, 6, 7, 50}));
  EXPECT_EQ(f->Piede()->text(), "1 di 4");

  // "DA FATTURARE" on 5: its open sub-job follows, the closed one and 50 do not.
  ASSERT_TRUE(f->SelezionaCommessa(5));
  f->PopGrigliaPopup();
  QAction* stato = Voce(f->PopGriglia(), "DA FATTURARE  (F)");
  ASSERT_TRUE(stato);
  stato->trigger();
  EXPECT_EQ(p.valore("select list(ID || STATO, ' ') from (select ID, trim(STATO) STATO from "
                     "CANTIERI order by ID)")
                .toString(),
            "5F 6F 7C 50A");
  EXPECT_TRUE(f->Dettagli()->text().contains("CODICE ESTESO: 5"));

  // Deletion refused with sub-jobs; a job of its own goes.
  f->PopGrigliaPopup();
  Voce(f->PopGriglia(), "Elimina commessa/sottocommessa")->trigger();
  EXPECT_EQ(p.interazione.messaggi.last().testo, MsgConSottocommesse);
  ASSERT_TRUE(f->SelezionaCommessa(50));
  f->PopGrigliaPopup();
  Voce(f->PopGriglia(), "Elimina commessa/sottocommessa")->trigger();
  EXPECT_EQ(p.valore("select count(*) from CANTIERI where ID = 50").toInt(), 0);
  EXPECT_EQ(Visibili(*f), (QList<qint64>{5, 6, 7}));

  // Counters of last year: none in this year's count; a double click on the year box empties
  // it, and every row counts.
  p.sql("insert into CANTIERI_DOCS (CODICECOMPLETO2_CD, MESE, ANNO, FATTURAZIONE) values ('5', 1, ?, 2)",
        {QDate::currentDate().year() - 1});
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  EXPECT_EQ(f->Righe()[0].value("FATTURAZIONE").toInt(), 0);
  QTest::mouseDClick(f->Anno()->lineEdit(), Qt::LeftButton);
  EXPECT_EQ(f->Anno()->currentText(), "");
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  EXPECT_EQ(f->Righe()[0].value("FATTURAZIONE").toInt(), 2);

  // The search text, typed.
  QTest::keyClicks(f->Cerca(), "a2");
  QTest::keyClick(f->Cerca(), Qt::Key_Return);
  EXPECT_EQ(Visibili(*f), (QList<qint64>{7}));
}

TEST_F(Finestre, TrascinamentoSuUnAltroSoggettoEScelta) {
  auto sorgente = Albero({"1", "0", "-1", "", "", "", "", true});
  ASSERT_TRUE(sorgente->SelezionaCommessa(5));
  QMimeData dati;
  dati.setText(sorgente->TestoTrascinamento());
  auto destinazione = Albero({"2", "0", "-1", "", "C", "Verdi", "", true});
  EXPECT_TRUE(Visibili(*destinazione).isEmpty());
  // Dropped on the empty space of Verdi's tree: a new root job with its sub-jobs.
  Trascina(*destinazione, dati);
  // 5 with both its sub-jobs (the closed one too: the copy reads the jobs, not the tree).
  EXPECT_EQ(p.valore("select count(*) from CANTIERI where COMMITTENTE = 2").toInt(), 3);
  // Another kind of text is ignored.
  QMimeData altro;
  altro.setText("<ARTICOLI><RIGHE><RIGA><ID>5</ID></RIGA></RIGHE></ARTICOLI>");
  Trascina(*destinazione, altro);
  EXPECT_EQ(p.valore("select count(*) from CANTIERI").toInt(), 7);

  // The modal pick: a double click picks the job as a "CANTIERE" text.
  auto scelta = Albero({"1", "0", "-1", "", "", "", "S", true});
  QSignalSpy modale(scelta.get(), &TFrameAlberoCantieri_RK::Modale);
  ASSERT_TRUE(scelta->SelezionaCommessa(6));
  scelta->GrigliaCantieriDblClick();
  ASSERT_EQ(modale.count(), 1);
  EXPECT_EQ(modale[0][0].toInt(), 6);
  EXPECT_TRUE(p.dm().RisultatoModale.toString().contains("<CANTIERE>"));
  EXPECT_TRUE(p.dm().RisultatoModale.toString().contains("<CODICECOMPLETO2>5.6</CODICECOMPLETO2>"));
}

TEST_F(Finestre, SchedaNuovaControlliSalvataggioEPagine) {
  p.sql("insert into TASKS_ELENCO (ID, ORDINE, OGGETTO, DESCRIZIONE) values (1, 10, 1, 'Collaudo')");
  auto f = Albero({"1", "0", "-1", "", "", "", "", true});
  f->PopGrigliaPopup();
  Voce(f->PopGriglia(), "Nuova commessa")->trigger();
  auto* c = Finestra<TWCantiere_RK>("Nuova_Commessa_000");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->windowTitle(), "Nuova commessa");
  EXPECT_TRUE(c->InModifica());
  EXPECT_TRUE(c->BSalva()->isVisible());
  EXPECT_FALSE(c->BBlocca()->isVisible());
  QLineEdit* codice = c->Campo("CODICESTR");
  EXPECT_EQ(codice->text(), "1");
  EXPECT_EQ(c->Campo("RAGSOC1")->text(), "Rossi");
  // "A.1" disables "Salva" on leaving the code; "A1" enables it.
  codice->selectAll();
  QTest::keyClicks(codice, "A.1");
  QTest::keyClicks(c->Campo("DESCRIZIONE"), "Villa nuova");
  emit codice->editingFinished();
  EXPECT_FALSE(c->BSalva()->isEnabled());
  codice->selectAll();
  QTest::keyClicks(codice, "A1");
  emit codice->editingFinished();
  EXPECT_TRUE(c->BSalva()->isEnabled());
  EXPECT_FALSE(c->SceltaPaginaClick(2));  // no page change while editing
  QTest::mouseClick(c->BSalva(), Qt::LeftButton);
  EXPECT_FALSE(c->InModifica());
  const qint64 id = c->Riga().value("ID").toLongLong();
  ASSERT_GT(id, 0);
  EXPECT_EQ(p.valore("select CODICESTR || '/' || DESCRIZIONE from CANTIERI where ID = ?", {id}).toString(),
            "A1/Villa nuova");
  EXPECT_EQ(c->Campo("CODICE2")->text(), "        A1/" + QString::number(QDate::currentDate().year()));
  // Saved and locked: the code cannot be typed in.
  EXPECT_TRUE(c->Bloccata());
  EXPECT_TRUE(codice->isReadOnly());

  // The to-do list: the job's row made, its menu enables the task.
  ASSERT_TRUE(c->Todo()->isVisibleTo(c));
  const qint64 riga = p.valore("select ID from TASKS_COMMESSA where RIF_COMMESSA = ?", {id}).toLongLong();
  ASSERT_TRUE(c->CasellaTask(riga));
  EXPECT_EQ(c->CasellaTask(riga)->checkState(), Qt::PartiallyChecked);
  // Locked card: every entry disabled.
  for (QAction* a : c->PopTaskPopup(riga)->actions())
    if (!a->isSeparator()) {
      EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
  QTest::mouseClick(c->BBlocca(), Qt::LeftButton);
  QAction* abilita = Voce(c->PopTaskPopup(riga), "Abilita task");
  ASSERT_TRUE(abilita && abilita->isEnabled());
  abilita->trigger();
  EXPECT_EQ(p.valore("select trim(STATO) from TASKS_COMMESSA where ID = ?", {riga}).toString(), "NO");
  EXPECT_EQ(c->CasellaTask(riga)->checkState(), Qt::Unchecked);

  // Pages: the sub-jobs' tree, made once; the change of customer offered on a root job only.
  EXPECT_TRUE(c->SceltaPaginaClick(2));
  EXPECT_EQ(c->RaccoglitorePagine()->count(), 2);
  EXPECT_TRUE(c->Pagina(2)->findChild<TFrameAlberoCantieri_RK*>("FrameSottocommesse"));
  EXPECT_TRUE(c->SceltaPaginaClick(2));
  EXPECT_EQ(c->RaccoglitorePagine()->count(), 2);
  EXPECT_TRUE(c->SceltaPaginaClick(4));  // the job's quotes
  EXPECT_TRUE(c->MenuCambio(1)->actions().first()->isEnabled());

  // Editing again, the card refuses to close.
  QTest::keyClicks(c->Campo("RIFORDINE"), "ORD-1");
  EXPECT_TRUE(c->InModifica());
  EXPECT_FALSE(c->close());
  EXPECT_EQ(p.interazione.messaggi.last().testo, MsgSchedaSalvaAnnulla);
  // A new document needs the saved card.
  c->Mandatino1Click(0);
  EXPECT_EQ(p.interazione.messaggi.last().testo, MsgSalvaPrima);
  QTest::mouseClick(c->BAnnulla(), Qt::LeftButton);
  EXPECT_EQ(c->Campo("RIFORDINE")->text(), "");
}

// The document pages of the card list the job's documents; a job sheet dropped on a list's job
// picture is noted on the card's job, saved by the card, unless the card is locked.
TEST_F(Finestre, SchedaStampoSullaPaginaDocumentiAnnotaLaCommessa) {
  p.sql("update CANTIERI set NOTE='Consegna a marzo' where ID=5");
  auto* c = TWCantiere_RK::Apri(p.dm(), "Commessa_5", "Villa", 5, 0, 1, -1, -1);
  ASSERT_TRUE(c);
  for (const auto& [tag, nome] : QList<QPair<int, QString>>{
           {4, "FramePreventivi"}, {5, "FrameRapportini"}, {6, "FrameVerbali"}, {7, "FrameAltriDoc"}}) {
    ASSERT_TRUE(c->SceltaPaginaClick(tag));
    auto* f = c->Pagina(tag)->findChild<TFrameElencoDocumenti_RK*>(nome);
    ASSERT_TRUE(f) << nome.toStdString();
    EXPECT_EQ(f->DatasourceCommessa, c->DatasourceCommessa());
  }
  auto* f = c->Pagina(7)->findChild<TFrameElencoDocumenti_RK*>("FrameAltriDoc");
  const QString scheda =
      "<MOLA><RIGHE><RIGA><IDCOMMESSA>4</IDCOMMESSA><CODICECOMMESSA>S1</CODICECOMMESSA></RIGA></RIGHE></MOLA>";
  const auto rilascia = [&] {
    QMimeData dati;
    dati.setText(scheda);
    const QPoint punto = f->immagineCommessa()->rect().center();
    QDragEnterEvent entra(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->immagineCommessa(), &entra);
    QDropEvent rilascio(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->immagineCommessa(), &rilascio);
  };
  if (!c->Bloccata()) QTest::mouseClick(c->BBlocca(), Qt::LeftButton);
  ASSERT_TRUE(c->Bloccata());
  rilascia();
  EXPECT_EQ(p.interazione.messaggi.last().testo, MsgSchedaBloccata);
  EXPECT_EQ(p.valore("select NOTE from CANTIERI where ID=5").toString(), "Consegna a marzo");
  QTest::mouseClick(c->BBlocca(), Qt::LeftButton);
  rilascia();
  const QString attesa = "Consegna a marzo\r--------\r" + NotaSchedaMola(scheda, QDate::currentDate());
  EXPECT_EQ(p.valore("select NOTE from CANTIERI where ID=5").toString(), attesa);
  // The card shows it (the editor keeps lines, not the last line's blanks).
  EXPECT_EQ(c->Note()->toPlainText().trimmed(), QString(attesa).replace('\r', '\n').trimmed());
  EXPECT_FALSE(c->InModifica());
}

TEST_F(Finestre, SottocommessaDallAlberoEredita) {
  auto f = Albero({"0", "0", "-1", "", "", "", "", true});
  ASSERT_TRUE(f->SelezionaCommessa(5));
  f->PopGrigliaPopup();
  QAction* nuova = Voce(f->PopGriglia(), "Nuova sottocommessa di: 5  (liv. 1)");
  ASSERT_TRUE(nuova);
  nuova->trigger();
  auto* c = Finestra<TWCantiere_RK>("Nuova_Commessa_5");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->windowTitle(), "Nuova sottocommessa di \"5\"");
  EXPECT_EQ(c->Campo("RAGSOC2")->text(), "Rossi");
  EXPECT_FALSE(c->MenuCambio(1)->actions().first()->isEnabled());
  // The same entry again brings the same card forward.
  f->PopGrigliaPopup();
  Voce(f->PopGriglia(), "Nuova sottocommessa di: 5")->trigger();
  int carte = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TWCantiere_RK*>(w) && w->isVisible()) ++carte;
  EXPECT_EQ(carte, 1);
  // The open job's card: locked, its sub-job closed from the card alone.
  ASSERT_TRUE(f->SelezionaCommessa(6));
  f->GrigliaCantieriDblClick();
  auto* v = Finestra<TWCantiere_RK>("Visualizza_Commessa_6");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->windowTitle(), "Sottocommessa \"5.A1\"");
  EXPECT_TRUE(v->Bloccata());
  v->Chiudilacommessasottocommessa1Click(true);
  EXPECT_EQ(p.valore("select trim(STATO) from CANTIERI where ID = 6").toString(), "C");
  EXPECT_EQ(p.valore("select trim(STATO) from CANTIERI where ID = 5").toString(), "A");
}

TEST_F(Finestre, ManodoperaDalMenuAiDocumenti) {
  p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA) values ('VER', 'Verbale', 'LAVORO')");
  const QString articolo = "insert into ARTICOLI (PROGRESSIVO, CODART, FAMART, DESCRIZIONE, "
                           "DESCR3, CATART, GESTITO, UM) values (?, ?, ?, ?, ?, ?, 'S', 'H')";
  p.sql(articolo, {501, "ROSSI", "TEC", "Ore Rossi", "Mario Rossi", "STD"});
  p.sql(articolo, {502, "ROSSI-S", "TEC", "Straord. Rossi", "Mario Rossi", "STR"});
  auto f = Albero({"0", "0", "-1", "", "", "", "", true});
  ASSERT_TRUE(f->SelezionaCommessa(6));
  for (int volte = 0; volte < 2; ++volte) {
    f->PopGrigliaPopup();
    QAction* ore = Voce(f->PopGriglia(), "Mario Rossi (ROSSI)");
    ASSERT_TRUE(ore);
    ore->trigger();
  }
  auto* b = Finestra<TWManodoperaBatch>("WManodoperaBatch");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->windowTitle(), "Creazione documenti di sola mandopera");
  EXPECT_EQ(b->Griglia()->model()->rowCount(), 2);
  EXPECT_EQ(b->Tipo()->currentData().toString(), "VER");
  EXPECT_TRUE(b->Piede()->text().endsWith(" di 2"));
  // The hours panel on the second row: 1 h 20.
  b->Griglia()->selectRow(1);
  EXPECT_EQ(b->Ore()->value(), 1);
  b->Ore()->setValue(1);
  b->Minuti()->setValue(20);
  b->GViewORESTRINGPropertiesCloseUp();
  QAbstractItemModel* m = b->Griglia()->model();
  int colonnaOre = -1;
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->headerData(c, Qt::Horizontal).toString() == "Ore lavoro") colonnaOre = c;
  ASSERT_GE(colonnaOre, 0);
  EXPECT_EQ(m->index(1, colonnaOre).data().toString(), "01:20");
  QTest::mouseClick(b->BCreaDocumenti(), Qt::LeftButton);
  EXPECT_EQ(p.valore("select count(*) from DOCT").toInt(), 1);
  EXPECT_EQ(p.valore("select list(QTA, ' ') from (select QTA from DOCD order by NRIGA)").toString(),
            "1.00 1.33");
  EXPECT_EQ(m->rowCount(), 2);  // the queue keeps its rows
  // No type chosen: nothing made.
  b->Tipo()->setCurrentIndex(-1);
  QTest::mouseClick(b->BCreaDocumenti(), Qt::LeftButton);
  EXPECT_EQ(p.interazione.messaggi.last().testo, MsgScegliTipo);
  EXPECT_EQ(p.valore("select count(*) from DOCT").toInt(), 1);
  b->MenuGriglia()->actions().last()->trigger();  // "Rimuovi tutto"
  EXPECT_EQ(m->rowCount(), 0);
}

TEST_F(Finestre, CondizioniSvuotateESchedaBloccata) {
  p.sql("insert into RESA (CODICE, DESCRESA) values ('R1', 'Franco destino')");
  p.sql("update CANTIERI set RESA = 'R1' where ID = 5");
  auto f = Albero({"0", "0", "-1", "", "", "", "", true});
  ASSERT_TRUE(f->SelezionaCommessa(5));
  f->GrigliaCantieriDblClick();
  auto* c = Finestra<TWCantiere_RK>("Visualizza_Commessa_5");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Campo("DESCRIZIONE_RESA")->text(), "Franco destino");
  // Locked: the address chooser refuses, the delivery-term buttons do nothing.
  QTest::mouseClick(c->findChild<QToolButton*>("ScegliINDIRIZZOCOMMITTENTE"), Qt::LeftButton);
  EXPECT_EQ(p.interazione.messaggi.last().testo, MsgSchedaBloccata);
  QTest::mouseClick(c->findChild<QToolButton*>("Condizione1_2"), Qt::LeftButton);
  EXPECT_EQ(c->Campo("DESCRIZIONE_RESA")->text(), "Franco destino");
  EXPECT_FALSE(c->InModifica());
  // Unlocked: "RESA" emptied and saved leaves neither code nor description.
  QTest::mouseClick(c->BBlocca(), Qt::LeftButton);
  QTest::mouseClick(c->findChild<QToolButton*>("Condizione1_2"), Qt::LeftButton);
  EXPECT_TRUE(c->InModifica());
  QTest::mouseClick(c->BSalva(), Qt::LeftButton);
  EXPECT_FALSE(c->InModifica());
  EXPECT_EQ(p.valore("select coalesce(trim(RESA), '') from CANTIERI where ID = 5").toString(), "");
  EXPECT_EQ(c->Campo("DESCRIZIONE_RESA")->text(), "");
}

// The job's own conditions on its page: the customer's stay out, a change puts the card in edit
// and "Salva" writes it with the job.
TEST_F(Finestre, PaginaCondizioniDellaCommessa) {
  for (const char* s :
       {"insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, DOVE, TIPODOC, ARTICOLO, COMUNICAZIONE, DAL, AL) "
        "values (gen_id(GEN_FORZAVOCI_ID, 1), 1, 0, 'F', 'V', '*', 0, 'Del cliente', date '2000-01-01', date '2050-12-31')",
        "insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, DOVE, TIPODOC, ARTICOLO, COMUNICAZIONE, DAL, AL) "
        "values (gen_id(GEN_FORZAVOCI_ID, 1), 1, 5, 'F', 'V', '*', 0, 'Della commessa', date '2000-01-01', date '2050-12-31')"})
    p.sql(s);
  auto f = Albero({"0", "0", "-1", "", "", "", "", true});
  ASSERT_TRUE(f->SelezionaCommessa(5));
  f->GrigliaCantieriDblClick();
  auto* c = Finestra<TWCantiere_RK>("Visualizza_Commessa_5");
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->SceltaPaginaClick(3));
  EXPECT_EQ(c->RaccoglitorePagine()->tabText(c->RaccoglitorePagine()->currentIndex()), "CONDIZIONI PARTICOLARI");
  TFrameCondizioniParticolariCliente_RK* fc = c->FCondizioni();
  ASSERT_TRUE(fc);
  EXPECT_EQ(fc->objectName(), "FrameCondizioni");
  EXPECT_EQ(fc->parentWidget(), c->Pagina(3));
  QAbstractItemModel* testi = fc->Griglia(CondizioniParticolari::Testi)->model();
  ASSERT_EQ(testi->rowCount(), 1);
  EXPECT_TRUE(testi->match(testi->index(0, 0), Qt::DisplayRole, "Della commessa", 1, Qt::MatchExactly).size() +
                  testi->match(testi->index(0, 3), Qt::DisplayRole, "Della commessa", 1, Qt::MatchExactly).size() >
              0);
  const auto voce = [&](const QString& caption) -> QAction* {
    for (QAction* a : fc->Menu(CondizioniParticolari::Testi)->actions())
      if (a->text() == caption) return a;
    return nullptr;
  };
  ASSERT_TRUE(voce("Inserisci una nuova voce"));
  EXPECT_FALSE(voce("Inserisci una nuova voce")->isEnabled()) << "a locked card edits no condition";
  QTest::mouseClick(c->BBlocca(), Qt::LeftButton);
  ASSERT_TRUE(voce("Inserisci una nuova voce")->isEnabled());
  voce("Inserisci una nuova voce")->trigger();
  // The new row shows at once with its text box open: the text typed is posted on Enter.
  ASSERT_EQ(testi->rowCount(), 2);
  EXPECT_TRUE(c->InModifica());
  QWidget* editore = QApplication::focusWidget();
  ASSERT_TRUE(qobject_cast<QLineEdit*>(editore));
  QTest::keyClicks(editore, "Chiamare il capocantiere");
  QTest::keyClick(editore, Qt::Key_Return);
  EXPECT_TRUE(c->BSalva()->isVisible());
  QTest::mouseClick(c->BSalva(), Qt::LeftButton);
  EXPECT_FALSE(c->InModifica());
  EXPECT_EQ(p.valore("select count(*) from FORZAVOCI where CANTIERE = 5 and CLIFOR = 0").toInt(), 1);
  EXPECT_EQ(p.valore("select COMUNICAZIONE from FORZAVOCI where CANTIERE = 5 and CLIFOR = 0").toString(),
            "Chiamare il capocantiere");
  EXPECT_EQ(testi->rowCount(), 2);
}

}  // namespace
