// The rules of the item card's pages on a copy of the current database: price-list links and
// barcodes, the bill of materials and its roll-up, alternative and complementary items, and the
// classification tree.
#include <gtest/gtest.h>

#include "masterdata/items/AlberoArticoli.h"
#include "masterdata/items/AlternativiArticolo.h"
#include "masterdata/items/ConnessioniEBarcode.h"
#include "masterdata/items/DistintaArticolo.h"
#include "masterdata/items/SchedaArticolo.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace {

using orv::SchedaArticolo;

// Builds the text that a price list hands over when an article is dragged. The prefix is fixed to
// a lower-case abb and the producer is empty, so that the tests can see the brand derived from the
// prefix. The four values are replaced in a single pass.
QString ArticoloListino(const QString& listino, const QString& codice, const QString& ean,
                        const QString& eanConf) {
  return QStringLiteral("<ARTICOLI><RIGHE><RIGA><LISTINO_PROVENIENZA>%1</LISTINO_PROVENIENZA>"
                        "<SIGLA>abb</SIGLA><SIGLACODICE>%2</SIGLACODICE><DESCRIZIONE>Presa"
                        "</DESCRIZIONE><PRODUTTORE></PRODUTTORE><EAN>%3</EAN><EANCONFEZIONE>%4"
                        "</EANCONFEZIONE></RIGA></RIGHE></ARTICOLI>")
      .arg(listino, codice, ean, eanConf);
}

// The drag text of items of the item list: id, quantity picked, bill-of-materials rows.
QString Trascinati(const QList<std::tuple<QString, QString, int>>& voci) {
  // A row count above 0 marks an item that has a bill of materials of its own, which the component
  // list refuses.
  QString r = "<ARTICOLI_OV><RIGHE>";
  for (const auto& [id, qta, nd] : voci)
    r += QStringLiteral("<RIGA><PROGRESSIVO>%1</PROGRESSIVO><_QTASEL>%2</_QTASEL><NDISTINTA>%3"
                        "</NDISTINTA></RIGA>")
             .arg(id, qta)
             .arg(nd);
  return r + "</RIGHE></ARTICOLI_OV>";
}

// Fixture for the card's pages. Each page works on the record of an open card, so the tests keep
// the card alive for as long as its pages.
class Pagine : public orv::test::SuArticoli {
 protected:
  // Opens the card and, unless told otherwise, unlocks it for changes. With sblocca false the card
  // stays as opening left it, as the test of the user without rights needs.
  std::unique_ptr<SchedaArticolo> Apri(qint64 id, bool sblocca = true) {
    auto s = std::make_unique<SchedaArticolo>(dm, id, 0);
    EXPECT_TRUE(s->Mostra());
    if (sblocca) s->BloccaSblocca();
    return s;
  }
  // Reads the BARCODE table alone, sorted as text. The item's own code lives in
  // ARTICOLI.CODICEEAN13 and does not appear here, which the tests use to tell where a code was
  // stored.
  QStringList Barcode(qint64 id) {
    QStringList r;
    QSqlQuery q(dm.Connessione);
    q.exec(QStringLiteral("select CODICEABARRE from BARCODE where ARTICOLO=%1 order by 1").arg(id));
    while (q.next()) r << q.value(0).toString();
    return r;
  }
};

TEST_F(Pagine, LoStessoArticoloTrascinatoDueVolteDaUnaConnessione) {
  const qint64 id = Articolo("A", "B", "C");
  auto s = Apri(id);
  orv::ConnessioniEBarcode c(dm, s->Record());
  c.InitFrame();
  const QString x = ArticoloListino("sonepar", "abb123", "8001", "8002");
  ASSERT_TRUE(c.AccettatoreDragDrop(x));
  // The second drop is accepted too, but it finds the link and the barcodes already there, so
  // there is still one of each. List name and brand are stored in upper case although they arrive
  // in lower case.
  ASSERT_TRUE(c.AccettatoreDragDrop(x));
  EXPECT_EQ(Sql("select count(*) from CONNESSIONI where PROGRESSIVOART=?", {id}).toInt(), 1);
  EXPECT_EQ(c.QueryConnessioni().RecordCount(), 1);
  EXPECT_EQ(c.QueryConnessioni().Value("LISTINO").toString(), "SONEPAR");
  EXPECT_EQ(c.QueryConnessioni().Value("MARCA").toString(), "ABB");  // no producer: the prefix
  EXPECT_EQ(c.QueryConnessioni().Value("ULTDATA").toDate(), QDate::currentDate().addDays(-1));
  // Both dropped codes go to the BARCODE table, even though the item has no code of its own yet; a
  // code typed by hand behaves differently.
  EXPECT_EQ(Barcode(id), (QStringList{"8001", "8002"}));
  // Not an article text: ignored.
  EXPECT_FALSE(c.AccettatoreDragDrop("<SOGGETTI><RIGHE><RIGA/></RIGHE></SOGGETTI>"));
  EXPECT_FALSE(c.AccettatoreDragDrop("non è xml"));
}

TEST_F(Pagine, ArticoloMefPortaISuoiBarcodeUnaVoltaSola) {
  orv::test::EseguiSql(dm.ConneListini, "create table BARCODE_MEF (CODICE1 varchar(50), CODICE2 "
                                        "varchar(50), EAN varchar(50))");
  orv::test::EseguiSql(dm.ConneListini, "insert into BARCODE_MEF (CODICE1, EAN) values ('M1', '111')");
  orv::test::EseguiSql(dm.ConneListini, "insert into BARCODE_MEF (CODICE1, EAN) values ('M1', '222')");
  orv::test::EseguiSql(dm.ConneListini, "insert into BARCODE_MEF (CODICE1, EAN) values ('M2', '333')");
  const qint64 id = Articolo("A", "B", "C");
  auto s = Apri(id);
  orv::ConnessioniEBarcode c(dm, s->Record());
  c.InitFrame();
  // For this list the codes stored under M1 are added to those in the dragged text: 111 and 222
  // from the table, 444 from the text. 222 comes from both and is written once, and 333 belongs to
  // M2 and stays out.
  ASSERT_TRUE(c.AccettatoreDragDrop(ArticoloListino("MEF", "M1", "222", "444")));
  EXPECT_EQ(Barcode(id), (QStringList{"111", "222", "444"}));
  EXPECT_FALSE(dm.ConneListini.isOpen());  // the price-list database is let go afterwards
}

TEST_F(Pagine, UnBarcodeDiUnAltroArticoloNonSiScriveMai) {
  // The code 999 is held in the other item's own field, not in BARCODE, so the check for a code in
  // use must look there as well.
  const qint64 altro = Articolo("X", "Y", "Z", "CODICEEAN13", {"999"});
  const qint64 id = Articolo("A", "B", "C");
  auto s = Apri(id);
  orv::ConnessioniEBarcode c(dm, s->Record());
  c.InitFrame();
  dialoghi->risposte = {{1, QVariantList{"999"}}};
  // The question about the assigned barcode is answered with its second button, after which the
  // command reports failure and neither place that can hold a code is written.
  interazione.risposte = {orv::PrimoPulsante + 1};
  EXPECT_FALSE(c.ComandoBarcode(orv::ComandoBarcode::Nuovo, QString()));
  EXPECT_EQ(Messaggi(), QStringList{orv::DomandaBarcodeAssegnato});
  EXPECT_EQ(Sql("select coalesce(CODICEEAN13, '') from ARTICOLI where PROGRESSIVO=?", {id}).toString(), "");
  EXPECT_TRUE(Barcode(id).isEmpty());
  EXPECT_EQ(c.BarcodeAssegnato("999"), altro);
  // Dropped, it is not taken over either.
  c.AccettatoreDragDrop(ArticoloListino("SONEPAR", "K1", "999", ""));
  EXPECT_TRUE(Barcode(id).isEmpty());
}

TEST_F(Pagine, BarcodeProprioNuovoSostituitoECancellato) {
  const qint64 id = Articolo("A", "B", "C");
  auto s = Apri(id);
  orv::ConnessioniEBarcode c(dm, s->Record());
  c.InitFrame();
  // With no barcode at all, the first becomes the item's own.
  dialoghi->risposte = {{1, QVariantList{"100"}}, {1, QVariantList{"200"}}, {1, QVariantList{"300"}}};
  ASSERT_TRUE(c.ComandoBarcode(orv::ComandoBarcode::Nuovo, QString()));
  EXPECT_EQ(Sql("select CODICEEAN13 from ARTICOLI where PROGRESSIVO=?", {id}).toString(), "100");
  ASSERT_TRUE(c.ComandoBarcode(orv::ComandoBarcode::Nuovo, QString()));
  // Since 100 already fills the item's own field, the second code goes to the BARCODE table.
  EXPECT_EQ(Barcode(id), QStringList{"200"});
  // A new code while a BARCODE row is selected replaces that row's code.
  ASSERT_TRUE(c.ComandoBarcode(orv::ComandoBarcode::Nuovo, "200"));
  EXPECT_EQ(Barcode(id), QStringList{"300"});
  // The list shows two rows: the item's own code 100, as a pseudo-row read from the item, and 300
  // from BARCODE.
  EXPECT_EQ(c.QBarcode().RecordCount(), 2);
  // Deleting the pseudo-row clears the item's own code and no BARCODE row.
  interazione.risposte = {orv::PrimoPulsante};
  ASSERT_TRUE(c.ComandoBarcode(orv::ComandoBarcode::Cancella, "100"));
  EXPECT_EQ(Sql("select CODICEEAN13 from ARTICOLI where PROGRESSIVO=?", {id}).toString(), "");
  EXPECT_EQ(Barcode(id), QStringList{"300"});
}

TEST_F(Pagine, UtenteSenzaDirittoNonTrascinaNeUsaIlMenu) {
  // The right is taken away before the card and its pages are created, so that they start without
  // it.
  SolaLettura();
  const qint64 id = Articolo("A", "B", "C");
  auto s = Apri(id, false);
  orv::ConnessioniEBarcode c(dm, s->Record());
  c.InitFrame();
  EXPECT_FALSE(c.AccettatoreDragDrop(ArticoloListino("SONEPAR", "K1", "", "")));
  EXPECT_FALSE(c.Comando(orv::InserisciManuale));
  EXPECT_EQ(Sql("select count(*) from CONNESSIONI").toInt(), 0);
  orv::DistintaArticolo d(dm, s->Record(), {});
  // Asking for an editable page does not override the missing right: after InitFrame the page
  // still reports that it cannot be edited.
  d.SetEditabile(true);
  d.InitFrame();
  EXPECT_FALSE(d.Editabile());
  orv::AlternativiArticolo a(dm, s->Record());
  a.InitFrame();
  EXPECT_FALSE(a.Drop(Trascinati({{"5", "1", 0}}), u'A'));
}

TEST_F(Pagine, ComandiDelleConnessioniPerCaption) {
  // A command is found by a piece of its caption as long as that piece fits one command. When
  // several share it the result is -1, and the menu path joined by bars is needed to tell them
  // apart.
  EXPECT_EQ(orv::TagComandoConnessioni("Cancella connessione"), orv::CancellaConnessione);
  EXPECT_EQ(orv::TagComandoConnessioni("sulla connessione corrente"), orv::EliminaInfoCorrente);
  EXPECT_EQ(orv::TagComandoConnessioni("qualunque listino"), -1);  // three of them
  EXPECT_EQ(orv::TagComandoConnessioni("Ricalcola prezzi costi|basati sulla media dei prezzi di "
                                       "listino delle connessioni|qualunque listino"),
            orv::RicalcolaMediaTutti);
  const qint64 id = Articolo("A", "B", "C");
  auto s = Apri(id);
  orv::ConnessioniEBarcode c(dm, s->Record());
  c.InitFrame();
  // There is no link to start from yet, so the command fails with a message.
  EXPECT_FALSE(c.Comando(orv::TentaConnessione));
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgConnessionePartenza});
  // The manual insert leaves a new row open; its fields are filled in by the test and
  // PostaConnessione stores it. List and code are turned to upper case and the current user
  // becomes the owner.
  ASSERT_TRUE(c.Comando(orv::InserisciManuale));
  c.QueryConnessioni().SetValue("LISTINO", "cambielli");
  c.QueryConnessioni().SetValue("CODICELIS", "z9");
  ASSERT_TRUE(c.PostaConnessione());
  EXPECT_EQ(Sql("select LISTINO || '/' || CODICELIS || '/' || PROPRIETARIO from CONNESSIONI "
                "where PROGRESSIVOART=?", {id}).toString(),
            "CAMBIELLI/Z9/UTENTE");
  c.DoQuery();
  // The source is keyed by list and code in the upper-case form stored above. The price 1234,5 is
  // for 10 pieces, so the table must show 123,45 for one, as text with a decimal comma and five
  // decimals.
  fonte->testi.insert("CAMBIELLI|Z9",
                      "<ARTICOLI><RIGHE><RIGA><ULTAGGIORNAMENTO>01/02/2026</ULTAGGIORNAMENTO>"
                      "<NPEZZI>10</NPEZZI><PRZNETTISSIMO>1234,5</PRZNETTISSIMO></RIGA></RIGHE></ARTICOLI>");
  ASSERT_TRUE(c.Comando(orv::CaricaCosti));
  ASSERT_EQ(c.TMemPrezzi().RecordCount(), 1);
  EXPECT_EQ(c.TMemPrezzi().Value("NETTISSIMOLIS").toString(), "123,45000");
  EXPECT_EQ(c.TMemPrezzi().Value("DATALIS").toString(), "01/02/2026");
  ASSERT_TRUE(c.Comando(orv::CancellaConnessione));
  EXPECT_EQ(Sql("select count(*) from CONNESSIONI").toInt(), 0);
}

TEST_F(Pagine, DistintaTrascinataConILsuoKitInMezzo) {
  const qint64 a = Articolo("A", "B", "1", "PRZQTA, COSTOLORDO, COSTONETTO, COSTONETTISSIMO, PV1",
                            {100, 50, 50, 50, 10});
  const qint64 b = Articolo("A", "B", "2", "PRZQTA, COSTOLORDO, COSTONETTO, COSTONETTISSIMO, PV1",
                            {1, 2, 2, 1, 4});
  const qint64 conDistinta = Articolo("A", "B", "3");
  const qint64 kit = Articolo("A", "B", "KIT");
  auto s = Apri(kit);
  // The callback reloads the card after a roll-up writes to the item, which lets the card's record
  // show the new costs.
  orv::DistintaArticolo d(dm, s->Record(), [&s] { s->Ricarica(); });
  d.SetEditabile(true);
  d.InitFrame();
  EXPECT_TRUE(d.Flag());  // no component yet
  // The kit cannot contain itself and is skipped, yet it uses up position 2, so b lands at 3. The
  // item with four rows of its own is refused, which leaves two components.
  ASSERT_TRUE(d.Drop(Trascinati({{QString::number(a), "2", 0},
                                  {QString::number(kit), "1", 0},
                                  {QString::number(b), "3", 0},
                                  {QString::number(conDistinta), "1", 4}})));
  EXPECT_EQ(Sql("select ORDINAMENTO from DISTART where ART1=? and ART2=?", {kit, a}).toInt(), 1);
  EXPECT_EQ(Sql("select ORDINAMENTO from DISTART where ART1=? and ART2=?", {kit, b}).toInt(), 3);
  EXPECT_EQ(Sql("select count(*) from DISTART where ART1=?", {kit}).toInt(), 2);
  // 50 / 100 x 2 + 2 / 1 x 3; prices by quantity.
  EXPECT_DOUBLE_EQ(Sql("select COSTOLORDO from ARTICOLI where PROGRESSIVO=?", {kit}).toDouble(), 7);
  // The net cost is 50 / 100 x 2 + 1 / 1 x 3 = 4. The discount is derived from it and the gross
  // cost, 1 - 4 / 7 = 42.86%. Sale prices are not divided by PRZQTA: 10 x 2 + 4 x 3 = 32.
  EXPECT_DOUBLE_EQ(Sql("select COSTONETTISSIMO from ARTICOLI where PROGRESSIVO=?", {kit}).toDouble(), 4);
  EXPECT_DOUBLE_EQ(Sql("select SCONTOE1 from ARTICOLI where PROGRESSIVO=?", {kit}).toDouble(), 42.86);
  EXPECT_DOUBLE_EQ(Sql("select PV1 from ARTICOLI where PROGRESSIVO=?", {kit}).toDouble(), 32);
  EXPECT_DOUBLE_EQ(s->Record().Value("COSTOLORDO").toDouble(), 7);  // the card shows it
  // Dropped again: the new quantity at a new position.
  ASSERT_TRUE(d.Drop(Trascinati({{QString::number(a), "5", 0}})));
  EXPECT_EQ(Sql("select ORDINAMENTO || '/' || QTA from DISTART where ART1=? and ART2=?", {kit, a})
                .toString(),
            "4/5.00");
  // "Decrementa di  1" never goes below 1; the flag off writes 'N' and rolls nothing up.
  Esegui("update DISTART set QTA=1 where ART2=?", {b});
  // The quantity was changed directly in the table, so the page must read its rows again before
  // the next command works on them.
  d.Aggiorna();
  ASSERT_TRUE(d.ImpostaFlag(false));
  EXPECT_EQ(Sql("select count(*) from DISTART where ART1=? and FORZACOSTI='N'", {kit}).toInt(), 2);
  ASSERT_TRUE(d.Comando("Decrementa di  1", b));
  EXPECT_DOUBLE_EQ(Sql("select QTA from DISTART where ART2=?", {b}).toDouble(), 1);
  ASSERT_TRUE(d.Comando("Cancella voce", b));
  // The cost is still that of the last drop, 50 / 100 x 5 + 2 x 3 = 8.5. With the flag off,
  // neither the quantity set to 1 nor the removal of b has touched it.
  EXPECT_DOUBLE_EQ(Sql("select COSTOLORDO from ARTICOLI where PROGRESSIVO=?", {kit}).toDouble(), 8.5);
  // A locked card refuses drops.
  d.SetEditabile(false);
  EXPECT_FALSE(d.Drop(Trascinati({{QString::number(b), "1", 0}})));
  EXPECT_EQ(Messaggi().last(), orv::MsgSchedaBloccataDistinta);
}

TEST_F(Pagine, AlternativoReciprocoEComplementareProprio) {
  const qint64 x = Articolo("A", "B", "X", "GIAC", {4});
  const qint64 y = Articolo("A", "B", "Y");
  const qint64 z = Articolo("A", "B", "Z");
  auto sx = Apri(x);
  orv::AlternativiArticolo ax(dm, sx->Record());
  ax.InitFrame();
  // The letter names the list the items are dropped on: A for alternatives, C for complementary
  // items.
  ASSERT_TRUE(ax.Drop(Trascinati({{QString::number(y), "1", 0}, {QString::number(z), "1", 0}}), u'A'));
  EXPECT_EQ(ax.Lista(u'A').RecordCount(), 2);
  // X -> Y is listed in Y's card, showing X.
  auto sy = Apri(y);
  orv::AlternativiArticolo ay(dm, sy->Record());
  ay.InitFrame();
  // The link is stored once, with X first, and still shows in the card of Y. The item listed is
  // the other end of the link, and its availability is the stock of 4 given to X.
  ASSERT_EQ(ay.Lista(u'A').RecordCount(), 1);
  EXPECT_EQ(ay.Lista(u'A').Value("PROGRESSIVO").toLongLong(), x);
  EXPECT_DOUBLE_EQ(ay.Lista(u'A').Value("DISPO").toDouble(), 4);
  // One link per pair: dropped as complementary, Z's alternative link turns complementary.
  ASSERT_TRUE(ax.Drop(Trascinati({{QString::number(z), "1", 0}}), u'C'));
  EXPECT_EQ(Sql("select trim(TIPO) from ART_ALT_COMPL where ART1=? and ART2=?", {x, z}).toString(), "C");
  // List A is read again explicitly, because the drop was made on C and Z has to disappear from A.
  ax.Aggiorna(u'A');
  EXPECT_EQ(ax.Lista(u'A').RecordCount(), 1);
  EXPECT_EQ(ax.Lista(u'C').RecordCount(), 1);
  // Dropped again, Y moves to the end.
  ASSERT_TRUE(ax.Drop(Trascinati({{QString::number(y), "1", 0}}), u'A'));
  // With Z gone Y is the sole alternative, but it still receives position 2: the new place is not
  // renumbered from 1.
  EXPECT_EQ(Sql("select ORDINAMENTO from ART_ALT_COMPL where ART1=? and ART2=?", {x, y}).toInt(), 2);
  // The command clears the whole list of the given kind, whichever item is selected. The link seen
  // from the card of Y is the same row, so it goes too.
  ASSERT_TRUE(ax.Comando("Cancella elenco", u'A', y));
  EXPECT_EQ(Sql("select count(*) from ART_ALT_COMPL where TIPO='A'").toInt(), 0);
}

class NeutroRegistrato : public orv::IArticoloNeutroGruppo {
 public:
  explicit NeutroRegistrato(QList<qint64>& nodi) : nodi_(nodi) {}
  qint64 CreaArticoloNeutroGruppo(qint64 nodo) override {
    nodi_ << nodo;
    return 1;
  }
  QList<qint64>& nodi_;
};

TEST_F(Pagine, AlberoDeiGruppi) {
  orv::AlberoArticoli albero(dm, 0);
  const qint64 radice = albero.Nuovo(orv::ComeNuovo::Radice, 0, "IMPIANTI", "");
  ASSERT_GT(radice, 0);
  // Sotto places the new node under the given one, while Pari places it beside it under the same
  // parent, so IDRAULICI ends up under the root. The merge group "nessuno" is stored as 0.
  const qint64 figlio = albero.Nuovo(orv::ComeNuovo::Sotto, radice, "ELETTRICI", "nessuno");
  const qint64 nipote = albero.Nuovo(orv::ComeNuovo::Sotto, figlio, "CAVI", "");
  const qint64 pari = albero.Nuovo(orv::ComeNuovo::Pari, figlio, "IDRAULICI", "");
  EXPECT_EQ(Sql("select PARENTID from ALBEROARTICOLI where ID=?", {pari}).toLongLong(), radice);
  EXPECT_EQ(Sql("select ACCORPAINTO from ALBEROARTICOLI where ID=?", {figlio}).toLongLong(), 0);
  QList<orv::NodoAlbero> nodi;
  ASSERT_TRUE(albero.Figli(radice, nodi));
  // Figli returns the direct children, so CAVI is not among them; it shows just as haFigli on
  // ELETTRICI.
  ASSERT_EQ(nodi.size(), 2);
  EXPECT_EQ(nodi[0].descrizione, "ELETTRICI");
  EXPECT_TRUE(nodi[0].haFigli);
  EXPECT_FALSE(nodi[1].haFigli);
  // Renaming changes the parent code of the direct children only.
  ASSERT_TRUE(albero.Modifica(radice, "CIVILI", "", -1));
  EXPECT_EQ(Sql("select CODICESTRPARENT2 from ALBEROARTICOLI where ID=?", {figlio}).toString(), "CIVILI");
  EXPECT_EQ(Sql("select CODICESTRPARENT2 from ALBEROARTICOLI where ID=?", {nipote}).toString(), "ELETTRICI");
  // The full code holds the whole path, so renaming the root must reach the grandchild here,
  // although its parent code stays ELETTRICI.
  EXPECT_EQ(Sql("select CODICECOMPLETO from ALBEROARTICOLI where ID=?", {nipote}).toString(),
            "CIVILI.ELETTRICI.CAVI");
  // "SPESE" keeps its name but takes symbol and merge group.
  const qint64 spese = albero.Nuovo(orv::ComeNuovo::Radice, 0, "SPESE", "");
  // The new name ALTRO is dropped without failing the call, while 12 is stored as the merge group
  // and 7 as the symbol.
  ASSERT_TRUE(albero.Modifica(spese, "ALTRO", "12", 7)) << Messaggi().join('|').toStdString();
  EXPECT_EQ(Sql("select DESCRIZIONE || '/' || IMMAGINE || '/' || ACCORPAINTO from ALBEROARTICOLI "
                "where ID=?", {spese}).toString(),
            "SPESE/7/12");
  // "AUTOM." without the e-invoice service: the node is saved and the user told.
  const qint64 senza = albero.Nuovo(orv::ComeNuovo::Radice, 0, "NEUTRO", "AUTOM.");
  EXPECT_GT(senza, 0);
  EXPECT_TRUE(Messaggi().last().contains("CreaArticoloNeutroGruppo"));
  QList<qint64> chiesti;
  // Registered after the node was created, so the one request recorded is the one made by
  // Modifica, and it carries the id of the node itself.
  dm.registra<orv::IArticoloNeutroGruppo>(std::make_unique<NeutroRegistrato>(chiesti));
  ASSERT_TRUE(albero.Modifica(senza, "NEUTRO", "AUTOM.", -1));
  EXPECT_EQ(chiesti, QList<qint64>{senza});
}

}  // namespace
