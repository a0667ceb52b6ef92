// The administrator's code tools on a real archive beside a started price-list database: the
// prefix conversions between two lists (query checks, the prefixes loaded, the proposals from
// the conversion database, the same prefix and the producer's name, marks and the save in one
// transaction) and the move of items to the new codes of the MEF list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "core/config/DatabaseLocale.h"
#include "core/ui/ApriFinestre.h"
#include "masterdata/ui/RegistraPoliticaPrezzi.h"
#include "masterdata/ui/TWTabelleConversione.h"
#include "masterdata/pricelists/PassaggioCodiciMef.h"
#include "masterdata/pricelists/TabelleConversione.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "platform/SqlCipher.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace orv::test {
namespace {

// Helpers that fill the three databases involved: the main one with the saved conversions, the
// price lists with their prefixes, and the encrypted conversion file.
class SuCodici : public SuArticoli {
 protected:
  // Adds a prefix to the price-list database, not to the main one. It returns void because the
  // ASSERT macros need that.
  void Sigla(const QString& gruppo, const QString& sigla, const QString& denominazione) {
    QSqlQuery q(dm.ConneListini);
    ASSERT_TRUE(q.prepare("insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE) values (?, ?, ?)"));
    for (const QVariant& v : {QVariant(gruppo), QVariant(sigla), QVariant(denominazione)}) q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  // The conversion database with these PRECODICI rows (FORNITORE, SIGFORN, SIGMET); without the
  // table when `tabella` is false.
  void Precodici(const QList<QStringList>& righe, bool tabella = true) {
    const QString file = QDir(dir.path()).filePath("conv.db");
    {
      // The inner block closes this connection before the data module opens the same file below.
      SqlCipher c;
      ASSERT_TRUE(c.apri(file, "Tz4mWq9e", true));
      if (tabella) {
        // The table has SIGMET before SIGFORN, while the rows passed in have SIGFORN first; the
        // insert therefore takes r[2] before r[1].
        ASSERT_TRUE(c.eseguiScript("CREATE TABLE PRECODICI (FORNITORE TEXT, SIGMET TEXT, SIGFORN TEXT, DESCRIZIONE TEXT)"));
        for (const QStringList& r : righe)
          ASSERT_TRUE(c.esegui("INSERT INTO PRECODICI VALUES (?1, ?2, ?3, '')", {r[0], r[2], r[1]}));
      }
    }
    dm._DMSQLite = new TDM_SQLite(&dm);  // owned by the data module, as at start
    // Must use the same key the file was created with, or the content cannot be read.
    ASSERT_TRUE(dm._DMSQLite->ConnettiDBSQLite(file, false, "Tz4mWq9e"));
  }
  // Puts a saved conversion straight into the main database, as the starting state for Query.
  void Conversione(const QString& da, const QString& dasigla, const QString& a, const QString& asigla) {
    Esegui("insert into TABCONVERSIONI (ID, DALISTINO, DASIGLA, ALISTINO, ASIGLA) values "
           "(gen_id(GEN_TABCONVERSIONI_ID, 1), ?, ?, ?, ?)",
           {da, dasigla, a, asigla});
  }
  // Reads what is really stored, past the memory table, so it shows the effect of Salva and not
  // pending changes.
  QStringList Tabella() {
    QSqlQuery q(dm.Connessione);
    // Sorted by the second and fourth columns, the two prefixes, so that expected lists do not
    // depend on insertion order.
    EXPECT_TRUE(q.exec("select DALISTINO, DASIGLA, ALISTINO, ASIGLA from TABCONVERSIONI order by 2, 4"));
    QStringList l;
    while (q.next())
      l << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                            q.value(3).toString());
    return l;
  }
  // Each row of the memory table as "DASIGLA>ASIGLA".
  static QStringList Righe(MemTable& t) {
    // Leaves the cursor past the last row: a test that goes on to read or change a row must
    // position it again with Locate or First.
    QStringList l;
    for (bool ok = t.First(); ok && !t.Eof(); ok = t.Next())
      l << t.Value("DASIGLA").toString() + ">" + t.Value("ASIGLA").toString();
    return l;
  }
  // Opens the tool and sets the two lists, but runs no query; the test does that itself.
  TabelleConversione Aperta(const QString& da, const QString& a) {
    TabelleConversione c(dm);
    EXPECT_TRUE(c.Apri());
    c.CB1 = da;
    c.CB2 = a;
    return c;
  }
};

// The two lists chosen and the message expected; an empty message means that the query must go
// through.
struct CasoQuery {
  const char *nome, *cb1, *cb2, *messaggio;
};
class QueryConversioni : public SuCodici, public ::testing::WithParamInterface<CasoQuery> {};

TEST_P(QueryConversioni, ServonoDueListiniDiversi) {
  const CasoQuery& k = GetParam();
  TabelleConversione c(dm);
  ASSERT_TRUE(c.Apri());
  c.CB1 = k.cb1;
  c.CB2 = k.cb2;
  // Success is expected exactly when the message is empty.
  EXPECT_EQ(c.Query(), *k.messaggio == 0);
  EXPECT_EQ(interazione.testi(), *k.messaggio ? QStringList{QString::fromUtf8(k.messaggio)} : QStringList());
}

// The carriage returns are part of the text and are compared as they stand.
const char kDue[] = "E' necessario impostare almeno:\run LISTINO DI ORIGINE e \run LISTINO DI DESTINAZIONE.";
const char kDiversi[] = "E' necessario impostare LISTINO DI ORIGINE e LISTINO DI DESTINAZIONE diversi.";
// The lists are trimmed before the checks: a single space counts as not set, and " SON " equals
// "SON". The asterisk, which the window shows at first, does not count as a list.
INSTANTIATE_TEST_SUITE_P(TabelleConversione, QueryConversioni,
                         ::testing::Values(CasoQuery{"AsteriscoOrigine", "*", "REX", kDue},
                                           CasoQuery{"AsteriscoDestinazione", "SON", "*", kDue},
                                           CasoQuery{"Vuoto", " ", "REX", kDue},
                                           CasoQuery{"Uguali", "SON", " SON ", kDiversi},
                                           CasoQuery{"Buona", "SON", "REX", ""}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(SuCodici, SigleCaricateEAbbinate) {
  // The names decide the outcome. GEW exists in both lists, XYZ is paired only by the conversion
  // database, BTE only by the word BETA in the producer's name, and QQ by nothing.
  Sigla("SON", "ABB", "ABB SPA");
  Sigla("SON", "BTE", "BETA ELETTRICA SPA");
  Sigla("SON", "XYZ", "XY");
  Sigla("SON", "QQ", "AB CD");
  Sigla("SON", "GEW", "GEWISS");
  Sigla("REX", "GEW", "GEWISS SPA");
  Sigla("REX", "B01", "LA BETA SRL");
  Sigla("REX", "B02", "UTENSILI BETA SPA");
  Sigla("REX", "BTX", "BETAELETTRICA");
  // XYZ and XR meet through the common value MXY, so the proposal for XYZ does not need similar
  // names.
  Precodici({{"SON", "XYZ", "MXY"}, {"REX", "XR", "MXY"}});
  Conversione("SON", "ABB", "REX", "ZZZ");
  TabelleConversione c = Aperta("SON", "REX");
  ASSERT_TRUE(c.Query());
  EXPECT_EQ(Righe(c.TMemConve()), QStringList{"ABB>ZZZ"});
  // Five prefixes exist for SON, but ABB is already in the table with its conversion and is not
  // loaded again.
  EXPECT_EQ(c.CaricaSigle(), 4);
  EXPECT_TRUE(c.Modificato);
  EXPECT_EQ(c.TentaAbbinamento("GEW"), 1) << "only that prefix";
  EXPECT_EQ(Righe(c.TMemConve()), (QStringList{"ABB>ZZZ", "BTE>", "GEW>GEW", "QQ>", "XYZ>"}));
  // XYZ and BTE are matched now; GEW was done before and is not counted again. BETA is matched as
  // a whole word, so LA BETA SRL and UTENSILI BETA SPA are proposed while BETAELETTRICA is left
  // out. Several destinations are joined with commas.
  EXPECT_EQ(c.TentaAbbinamento(), 2);
  EXPECT_EQ(Righe(c.TMemConve()), (QStringList{"ABB>ZZZ", "BTE>B01,B02", "GEW>GEW", "QQ>", "XYZ>XR"}));
  MemTable& t = c.TMemConve();
  // Reading the rows moved the cursor to the end, so the row has to be located before its fields
  // are checked.
  ASSERT_TRUE(t.Locate("DASIGLA", "XYZ"));
  // _STATO_2 tells whether the row has a destination, _STATO_1 what the save will do with it.
  EXPECT_EQ(t.Value("_STATO_2").toString(), "ASSOCIATA");
  EXPECT_EQ(t.Value("_STATO_1").toString(), "NUOVO");
  EXPECT_EQ(t.Value("ALISTINO").toString(), "REX");
  ASSERT_TRUE(t.Locate("DASIGLA", "QQ"));
  EXPECT_EQ(t.Value("_STATO_2").toString(), "NON ASSOCIATA");
  // The row without a destination is not kept by the save.
  ASSERT_TRUE(c.Salva());
  EXPECT_EQ(Tabella(), (QStringList{"SON|ABB|REX|ZZZ", "SON|BTE|REX|B01,B02", "SON|GEW|REX|GEW", "SON|XYZ|REX|XR"}));
  EXPECT_FALSE(c.Modificato);
}

TEST_F(SuCodici, ConversioniIllegibiliPassanoAllaRegolaSeguente) {
  Sigla("SON", "ABB", "ABB SPA");
  Sigla("REX", "ABB", "ABB SPA");
  // The file opens, but the table is missing, so reading the conversions fails. The attempt must
  // go on and still find ABB by its equal prefix.
  Precodici({}, false);
  TabelleConversione c = Aperta("SON", "REX");
  ASSERT_TRUE(c.Query());
  ASSERT_EQ(c.CaricaSigle(), 1);
  EXPECT_EQ(c.TentaAbbinamento(), 1);
  EXPECT_EQ(Righe(c.TMemConve()), QStringList{"ABB>ABB"});
}

TEST_F(SuCodici, CancellataERecuperataSiSalvaComeModificata) {
  Conversione("SON", "AAA", "REX", "A1");
  Conversione("SON", "BBB", "REX", "B1");
  Conversione("SON", "CCC", "REX", "C1");
  TabelleConversione c = Aperta("SON", "REX");
  ASSERT_TRUE(c.Query());
  MemTable& t = c.TMemConve();
  ASSERT_TRUE(t.Locate("DASIGLA", "AAA"));
  // Works on the current row and switches it: the first call marks it for deletion, a second one
  // takes the mark away. Nothing reaches the database before Salva.
  ASSERT_TRUE(c.CancellaRecupera());
  EXPECT_EQ(t.Value("_STATO_1").toString(), "ELIMINATO");
  ASSERT_TRUE(t.Locate("DASIGLA", "BBB"));
  ASSERT_TRUE(c.CancellaRecupera());
  t.Edit();
  t.SetValue("ASIGLA", "B2");
  ASSERT_TRUE(t.Post());
  // Changing a row marked for deletion does not lift the mark.
  EXPECT_EQ(t.Value("_STATO_1").toString(), "ELIMINATO");
  ASSERT_TRUE(c.CancellaRecupera());
  // The recovered row does not return to its unchanged state, because B1 became B2 in the
  // meantime; otherwise the save would lose that change.
  EXPECT_EQ(t.Value("_STATO_1").toString(), "MODIFICATO");
  // Pending changes: no other query, no closing.
  EXPECT_FALSE(c.Query());
  EXPECT_FALSE(c.PuoChiudere());
  EXPECT_EQ(interazione.testi().value(0), "E' necessario salvare/annullare le modifiche alla scheda.");
  ASSERT_TRUE(c.Salva());
  // AAA is gone, BBB carries its new destination, and CCC, which was not touched, is as before.
  EXPECT_EQ(Tabella(), (QStringList{"SON|BBB|REX|B2", "SON|CCC|REX|C1"}));
  EXPECT_TRUE(c.PuoChiudere());
}

TEST_F(SuCodici, SigleTroppoLungheRifiutatePrimaDiSalvare) {
  Conversione("SON", "AAA", "REX", "A1");
  TabelleConversione c = Aperta("SON", "REX");
  ASSERT_TRUE(c.Query());
  // Seven prefixes of three characters and six commas make 27 characters, over the limit of 25.
  ASSERT_TRUE(c.Inserisci({{"DALISTINO", "SON"}, {"DASIGLA", "BBB"}, {"ASIGLA", "B01,B02,B03,B04,B05,B06,B07"}}));
  MemTable& t = c.TMemConve();
  ASSERT_TRUE(t.Locate("DASIGLA", "AAA"));
  // A pending deletion beside the invalid row: if the lengths were checked after writing had
  // begun, AAA would already be missing from the table.
  ASSERT_TRUE(c.CancellaRecupera());
  EXPECT_FALSE(c.Salva());
  EXPECT_TRUE(interazione.testi().value(0).contains("25 caratteri")) << interazione.testi().value(0).toStdString();
  EXPECT_EQ(Tabella(), QStringList{"SON|AAA|REX|A1"}) << "nothing written";
  // The changes stay pending after the refusal, so the row can be corrected and saved without
  // entering the rest again.
  EXPECT_TRUE(c.Modificato);
  ASSERT_TRUE(t.Locate("DASIGLA", "BBB"));
  t.Edit();
  t.SetValue("ASIGLA", "B01,B02");
  ASSERT_TRUE(t.Post());
  ASSERT_TRUE(c.Salva());
  // The second save carries out both changes: the deletion of AAA and the new row, now 7
  // characters long.
  EXPECT_EQ(Tabella(), QStringList{"SON|BBB|REX|B01,B02"});
}

TEST_F(SuCodici, SpunteTutteNessunaInvertite) {
  Conversione("SON", "AAA", "REX", "A1");
  Conversione("SON", "BBB", "REX", "B1");
  TabelleConversione c = Aperta("SON", "REX");
  ASSERT_TRUE(c.Query());
  MemTable& t = c.TMemConve();
  // Collects the ticks in row order, S or N, and leaves the cursor at the end of the table.
  const auto spunte = [&t] {
    QString s;
    for (bool ok = t.First(); ok && !t.Eof(); ok = t.Next()) s += t.Value("_SELEZIONATO").toString();
    return s;
  };
  // Spunta acts on the current row, so the cursor is put on the first one.
  t.First();
  ASSERT_TRUE(c.Spunta());
  EXPECT_EQ(spunte(), "SN");
  // 203 inverts the ticks, 201 sets them and 202 clears them, on the whole table.
  c.Seleziona(203);
  EXPECT_EQ(spunte(), "NS");
  c.Seleziona(201);
  EXPECT_EQ(spunte(), "SS");
  c.Seleziona(202);
  EXPECT_EQ(spunte(), "NN");
  EXPECT_FALSE(c.Modificato) << "ticks change no conversion";
}

TEST_F(SuCodici, FinestraCaricaSalvaERifiutaLaChiusuraConModifiche) {
  // Comes before the window is asked for by its number, 190.
  RegistraPoliticaPrezzi(dm);
  Sigla("SON", "ABB", "ABB SPA");
  Sigla("SON", "GEW", "GEWISS");
  Sigla("REX", "GEW", "GEWISS SPA");
  // Becomes null when the window is destroyed, which the last check relies on; a plain pointer
  // would dangle.
  QPointer<QWidget> w = ApriFinestre::di(dm).OperazioneSuFinestra(190);
  auto* f = qobject_cast<TWTabelleConversione*>(w.data());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->objectName(), "WTabelleConversioni");
  EXPECT_EQ(f->windowTitle(), "Finestra  di configurazione conversione codici articolo");
  EXPECT_EQ(ApriFinestre::di(dm).OperazioneSuFinestra(190), w.data()) << "found again";
  EXPECT_EQ(f->CB1()->currentText(), "*");
  // The asterisk and the two lists that have prefixes, SON and REX.
  EXPECT_EQ(f->CB1()->count(), 3);
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);
  // The first 30 characters end at "almeno", before the colon and the line breaks, so the
  // comparison does not depend on how these are shown.
  EXPECT_EQ(interazione.testi().value(0).left(30), QString(kDue).left(30));
  f->CB1()->setCurrentText("SON");
  f->CB2()->setCurrentText("REX");
  QTest::mouseClick(f->BQuery(), Qt::LeftButton);
  EXPECT_FALSE(f->BSalva()->isVisible());
  ASSERT_TRUE(f->Comando("Carica sigle per il listino di origine"));
  ASSERT_EQ(f->GView()->model()->rowCount(), 2);
  EXPECT_EQ(f->GView()->model()->headerData(4, Qt::Horizontal).toString(), "Sigla origine");
  ASSERT_TRUE(f->Comando("su tutte le sigle"));
  // The second row is GEW, with its destination two columns after the origin prefix. ABB, in the
  // first row, has no counterpart in REX.
  EXPECT_EQ(f->GView()->model()->index(1, 6).data().toString(), "GEW");
  // A child widget counts as visible only when its window is shown, so the button can be checked
  // only from here on.
  f->show();
  EXPECT_TRUE(f->BSalva()->isVisible());
  // Drops the message of the failed query, so that the list compared below holds just the one
  // about closing.
  interazione.messaggi.clear();
  f->close();
  EXPECT_TRUE(f->isVisible()) << "pending changes keep it open";
  EXPECT_EQ(interazione.testi(), QStringList{"E' necessario salvare/annullare le modifiche alla scheda."});
  QTest::mouseClick(f->BSalva(), Qt::LeftButton);
  // ABB has no destination and is left out of the save.
  EXPECT_EQ(Tabella(), QStringList{"SON|GEW|REX|GEW"});
  EXPECT_FALSE(f->BSalva()->isVisible());
  f->close();
  // The window is deleted through a deferred event. No event loop runs in the test to deliver it,
  // so it is sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull()) << "it frees itself";
}

// The key is the first word that can tell one producer from another: general trade words such as
// ILLUMINAZIONE or EURO are passed over, punctuation is removed, and the result is in upper case.
// A name made only of general words gives an empty key.
TEST(ParoleConversioni, ParolaChiaveDelProduttore) {
  const struct {
    const char *denominazione, *chiave;
  } casi[] = {{"BETA ELETTRICA SPA", "BETA"},
              {"AB CD EF", "AB"},
              {"ILLUMINAZIONE ROSSI & FIGLI", "ROSSI"},
              {"EURO VARIE SPESE", ""},
              {"L'ELETTRICA. SUD", "SUD"},
              {"gewiss% group", "GEWISS"}};
  for (const auto& k : casi)
    EXPECT_EQ(TabelleConversione::ParolaChiave(QString::fromUtf8(k.denominazione)).toStdString(), k.chiave)
        << k.denominazione;
}

// ---- MEF --------------------------------------------------------------------------------------

class SuMef : public SuCodici {
 protected:
  // The articles added by NuovoMef go into this list's tables, which must exist first.
  void SetUp() override { ASSERT_TRUE(listini->CreaTabellaListino("MEF")); }
  // A new MEF article: its prefix, new code and the old code it replaces.
  void NuovoMef(const QString& sigla, const QString& codice, const QString& vecchio) {
    QSqlQuery q(dm.ConneListini);
    // The table depends on list and prefix, and its name cannot be bound, so it is put into the
    // statement; FILLER receives the old code.
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into %1 (SIGLACODICE, SIGLA, CODICE, FILLER) values (?, ?, ?, ?)")
                              .arg(GetNomeTabella("MEF", sigla))));
    // The new code is bound twice, for SIGLACODICE and for CODICE.
    for (const QVariant& v : {QVariant(codice), QVariant(sigla), QVariant(codice), QVariant(vecchio)}) q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  // Adds a document line whose composite code is VECCHIO, so a later change is easy to see. The
  // context variable lasts for one transaction, so setting it and inserting the line are done in
  // one block.
  void Riga(qint64 articolo) {
    Esegui("execute block as declare variable R integer; begin R = rdb$set_context('USER_TRANSACTION', "
           "'bulkload', '1'); insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, ARTICOLO, CODCOMPOSTO) values "
           "(gen_id(GEN_DOCD_ID, 1), 1, 10, " + QString::number(articolo) + ", 'VECCHIO'); end");
  }
  // Leaves SIGLALIS and PROPRIETARIO unset, unlike the links that the move itself writes.
  void Collega(qint64 articolo, const QString& listino, const QString& codice) {
    Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, CODICELIS) values (gen_id(GEN_CONNESSIONI_ID, 1), ?, ?, ?)",
           {articolo, listino, codice});
  }
  // The coalesce calls are needed because joining a null in SQL makes the whole text null. Tests
  // that care only about family, category and code cut the result with left.
  QString Codici(qint64 articolo) {
    return Sql("select trim(FAMART) || '|' || CATART || '|' || CODART || '|' || coalesce(CODCOMPOSTO, '') || '|' || "
               "coalesce(CODFORNITORE, '') from ARTICOLI where PROGRESSIVO = ?",
               {articolo})
        .toString();
  }
  // Several links would come back separated by commas, so comparing with one value also proves
  // that there is no second one; no link reads as empty text.
  QString LinkMef(qint64 articolo) {
    return Sql("select list(CODICELIS || '/' || SIGLALIS || '/' || PROPRIETARIO) from CONNESSIONI where "
               "PROGRESSIVOART = ? and LISTINO = 'MEF'",
               {articolo})
        .toString();
  }
};

TEST_F(SuMef, ArticoliSpostatiSuiNuoviCodici) {
  // Each item stands for one rule of the move. This one has the plain case: family ART and a
  // single new code. The apostrophes in its description must not disturb the update.
  const qint64 mosso = Articolo("ART", "VEC", "OLD1", "DESCRIZIONE", {"presa 'bianca'"});
  // Family A is moved like ART and ends up in family ART, whereas ALTRO below is left alone.
  const qint64 a = Articolo("A", "VEC", "OLD2");
  const qint64 altraFamiglia = Articolo("ALTRO", "VEC", "OLD3");
  // OLD4 is replaced by two articles, one under ABB and one under GEW; with no way to choose, the
  // item and its document line stay as they are.
  const qint64 ambiguo = Articolo("ART", "VEC", "OLD4");
  // The new code equals the old one: nothing to move, and no link is added.
  const qint64 uguale = Articolo("ART", "VEC", "NEW5");
  const qint64 conAltro = Articolo("ART", "VEC", "OLD6");
  const qint64 proprietario = Articolo("ART", "X", "COPIA");
  NuovoMef("BTI", "BTINEW1", "OLD1");
  NuovoMef("ABB", "ABBNEW2", "OLD2");
  NuovoMef("ABB", "ABBNEW3", "OLD3");
  NuovoMef("ABB", "ABBNEW4", "OLD4");
  NuovoMef("GEW", "GEWNEW4", "OLD4");
  NuovoMef("ABB", "NEW5", "NEW5");
  NuovoMef("ABB", "ABBNEW6", "OLD6");
  // Another item already carries ABBNEW6 through a link to a different list. It receives the MEF
  // link, and the item with OLD6 is not moved, so two items do not end up with the same article.
  Collega(proprietario, "SON", "ABBNEW6");
  Riga(mosso);
  Riga(mosso);
  Riga(ambiguo);
  PassaggioCodiciMef m(dm);
  const PassaggioCodiciMef::Esito e = m.Esegui();
  EXPECT_TRUE(e.listini);
  EXPECT_EQ(e.errore.toStdString(), "");
  // The items with OLD1 and OLD2; the MEF link given to the owner of ABBNEW6 is counted apart.
  EXPECT_EQ(e.spostati, 2);
  EXPECT_EQ(e.collegatiAltri, 1);
  // Category and code come from the new article, the composite code follows, and the old code is
  // kept in CODFORNITORE.
  EXPECT_EQ(Codici(mosso).toStdString(), "ART|BTI|BTINEW1|ART.BTI.BTINEW1|OLD1");
  EXPECT_EQ(Codici(a).toStdString(), "ART|ABB|ABBNEW2|ART.ABB.ABBNEW2|OLD2");
  // Two lines refer to this item; the distinct list shrinks to one value only if both were
  // changed.
  EXPECT_EQ(Sql("select list(distinct CODCOMPOSTO) from DOCD where ARTICOLO = ?", {mosso}).toString().toStdString(),
            "ART.BTI.BTINEW1");
  EXPECT_EQ(LinkMef(mosso).toStdString(), "BTINEW1/BTI/MEFNEW");
  EXPECT_EQ(Codici(altraFamiglia).left(14).toStdString(), "ALTRO|VEC|OLD3");
  EXPECT_EQ(Codici(ambiguo).left(12).toStdString(), "ART|VEC|OLD4");
  EXPECT_EQ(Sql("select CODCOMPOSTO from DOCD where ARTICOLO = ?", {ambiguo}).toString().toStdString(), "VECCHIO");
  EXPECT_EQ(Codici(uguale).left(12).toStdString(), "ART|VEC|NEW5");
  EXPECT_EQ(LinkMef(uguale).toStdString(), "");
  EXPECT_EQ(Codici(conAltro).left(12).toStdString(), "ART|VEC|OLD6") << "another item carries the new code";
  EXPECT_EQ(LinkMef(conAltro).toStdString(), "");
  EXPECT_EQ(LinkMef(proprietario).toStdString(), "ABBNEW6/ABB/MEFNEW");
  // One progress display serves the whole run, not one per item.
  ASSERT_EQ(interazione.avanzamenti.size(), 1);
  EXPECT_EQ(interazione.avanzamenti[0]->richiesta.titolo, "Elaborazione anagrafica...");
  // Run again: nothing left to move, no link doubled.
  EXPECT_EQ(PassaggioCodiciMef(dm).Esegui().spostati, 0);
  // The two moved items and the owner of ABBNEW6 have one link each.
  EXPECT_EQ(Sql("select count(*) from CONNESSIONI where LISTINO = 'MEF'").toInt(), 3);
}

TEST_F(SuMef, DatabaseListiniIrraggiungibileNonCambiaNulla) {
  const qint64 mosso = Articolo("ART", "VEC", "OLD1");
  NuovoMef("BTI", "BTINEW1", "OLD1");
  dm.ConneListini.close();
  // Closing alone would not do, since the connection could be opened again: both the database path
  // and the configuration file now lead to a folder that does not exist.
  dm.ConneListini.setDatabaseName(QDir(dir.path()).filePath("manca/PEXORAL.FDB"));
  dm.FILE_CONFIGURAZIONE = QDir(dir.path()).filePath("manca/CFGDB.txt");
  const PassaggioCodiciMef::Esito e = PassaggioCodiciMef(dm).Esegui();
  EXPECT_EQ(e.spostati, 0);
  EXPECT_EQ(Codici(mosso).left(12).toStdString(), "ART|VEC|OLD1");
  // The user is told about the failure; the run does not just end with zero items moved.
  EXPECT_FALSE(interazione.testi().isEmpty());
}

}  // namespace
}  // namespace orv::test
