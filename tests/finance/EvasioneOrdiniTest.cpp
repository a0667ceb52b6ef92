// Order fulfilment on a real main database with its DOCD triggers: the availability shared by
// the rows of one item, the assignment rules, the fulfilling documents made from the assigned
// rows (one per key, a reference row per order, the order rows linked and their fulfilled
// quantities kept by the database), and the commands on single order rows.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "finance/evasione/EvasioneOrdini.h"
#include "tests/finance/SupportoDerivati.h"

namespace {

using namespace orv;
using orv::test::CampiDoc;
using orv::test::SupportoDerivati;

// Item 1 has a stock of 10, and that number decides the availability results in the tests below.
// The engine is built before the item is inserted, which works because the rows are read later, by
// Query.
class Evasione : public SupportoDerivati {
 protected:
  Evasione() {
    p.sql("insert into ARTICOLI (PROGRESSIVO, CODART, CODCOMPOSTO, DESCRIZIONE, GIAC) values "
          "(1, 'A1', 'A1', 'Cavo', 10)");
  }
  // An order of holder 500 with rows of item 1, one per quantity.
  void ordine(qint64 id, const QString& tipo, const QList<double>& qta, const CampiDoc& altri = {}) {
    CampiDoc campi = {{"FILIDESTDOC", 500}, {"NUMERAZIONE", QString::number(id)}, {"CAUSALE", "VEN"},
                      {"PAG", "RD"}, {"RAGSOC1", "ROSSI SPA"}};
    campi << altri;
    documento(id, tipo, QDate::currentDate(), campi);
    int n = 10;
    for (double q : qta) {
      // Row keys are the order's key followed by the row's position: the second row of order 201
      // has n = 20, so 2010 + 2 = 2012. An eleventh row would get 2021 and clash with the first
      // row of order 202.
      riga(id * 10 + n / 10, id, n, "A", "Cavo", q, 2,
           {{"ARTICOLO", 1}, {"LTIPODOC", tipo}, {tipo == "OAF" ? "OAF" : "ODC", "S"}, {"FIXEVASA", "N"}});
      n += 10;
    }
  }
  void apri(const QVariantList& parametri = {"500", "0", "0", ""}) {
    ASSERT_TRUE(ev.Inizializza(parametri));
    QString errore;
    ASSERT_TRUE(ev.Query(&errore)) << errore.toStdString();
  }
  // Besides reading, this moves the cursor to the row. Later calls that act on the current row,
  // such as RiordinaRiga, depend on where the last valore() left it.
  double valore(qint64 riga, const char* campo) {
    EXPECT_TRUE(ev.PosizionaSu(riga));
    return ev.TOrd.Value(campo).toDouble();
  }

  // p belongs to the base class and so is already built when this initialiser uses it.
  EvasioneOrdini ev{p.dm()};
};

TEST_F(Evasione, DisponibilitaCondivisaDalleRigheDelloStessoArticolo) {
  ordine(201, "ODC", {8, 8});
  apri();
  ASSERT_EQ(ev.TOrd.RecordCount(), 2);
  ASSERT_TRUE(ev.PosizionaSu(2011));
  ev.RiordinaRiga(1);
  // The first row takes its full 8 out of 10, and the 2 that remain show on both rows because they
  // share the item.
  EXPECT_DOUBLE_EQ(valore(2011, "_QTAASSEGNATA"), 8);
  EXPECT_DOUBLE_EQ(valore(2011, "_QTADISP"), 2);
  EXPECT_DOUBLE_EQ(valore(2012, "_QTADISP"), 2);
  // The cursor is on 2012 after the last valore(). The row asks for 8 but only 2 are left, so it
  // is assigned 2.
  ev.RiordinaRiga(1);
  EXPECT_DOUBLE_EQ(valore(2012, "_QTAASSEGNATA"), 2);
  EXPECT_EQ(ev.TOrd.Value("SELEZIONATO").toString(), "S");
  // Toggling clears it and gives the stock back to both rows.
  ev.RiordinaRiga(3);
  EXPECT_DOUBLE_EQ(valore(2012, "_QTAASSEGNATA"), 0);
  // Row 2011 keeps its 8, so only the 2 released by row 2012 become available again.
  EXPECT_DOUBLE_EQ(valore(2011, "_QTADISP"), 2);
  EXPECT_DOUBLE_EQ(valore(2012, "_QTADISP"), 2);
}

TEST_F(Evasione, RigaAnnotataRifiutaLAssegnazione) {
  ordine(201, "ODC", {8});
  p.sql("update DOCD set NOTA='attendere conferma' where PROGRESSIVO=2011");
  apri();
  ASSERT_TRUE(ev.PosizionaSu(2011));
  // 5 would fit both the 8 ordered and the 10 in stock, so the refusal can only come from the
  // note.
  ev.Assegna(5);
  EXPECT_DOUBLE_EQ(valore(2011, "_QTAASSEGNATA"), 0);
  EXPECT_EQ(ev.rifiutate, 1);
  EXPECT_EQ(ev.ColoreDisponibile().fondo, ColoreCella::Rosso);
}

TEST_F(Evasione, FiltriDellElenco) {
  ordine(201, "ODC", {8});
  ordine(202, "ODC", {4});
  // The whole quantity of 4 is fulfilled, which makes 2021 the one completed row of the three.
  p.sql("update DOCD set QTAEVASA=4 where PROGRESSIVO=2021");
  ordine(203, "OAF", {6});
  struct Caso {
    const char* nome;
    QVariantList parametri;
    std::function<void(EvasioneOrdini&)> cambia;
    QList<qint64> righe;
  };
  const QList<Caso> casi = {
      {"dal menu: ordini da cliente, senza gli evasi", {"0", "0", "0", ""}, {}, {2011}},
      {"dalla scheda cliente: anche fornitori ed evasi", {"500", "0", "0", ""}, {}, {2011, 2021, 2031}},
      {"senza inevasi", {"500", "0", "0", ""}, [](EvasioneOrdini& e) { e.inevasi = false; }, {2021}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    // A new engine per case keeps a changed filter from leaking into the next one. The change is
    // applied between Inizializza, which sets the starting filters, and Query, which uses them.
    EvasioneOrdini e(p.dm());
    ASSERT_TRUE(e.Inizializza(c.parametri));
    if (c.cambia) c.cambia(e);
    ASSERT_TRUE(e.Query());
    QList<qint64> righe;
    for (bool r = e.TOrd.First(); r; r = e.TOrd.Next()) righe << e.TOrd.Value("PROGRESSIVO").toLongLong();
    std::sort(righe.begin(), righe.end());
    EXPECT_EQ(righe, c.righe);
  }
  // A user filter that contains a second statement makes Query fail, with the setting named in the
  // error.
  utente("FILTRO_RIEPORD", "1=1; delete from DOCD");
  QString errore;
  EXPECT_FALSE(ev.Query(&errore));
  EXPECT_TRUE(errore.contains("FILTRO_RIEPORD")) << errore.toStdString();
}

TEST_F(Evasione, DueOrdiniConLaStessaChiaveInUnDocumento) {
  ordine(201, "ODC", {3});
  ordine(202, "ODC", {4});
  apri();
  for (qint64 r : {2011, 2021}) {
    ASSERT_TRUE(ev.PosizionaSu(r));
    // Order 201 is fulfilled in part, 2 of 3, and order 202 in full, 4 of 4; together they take 6
    // of the 10 in stock.
    ev.Assegna(r == 2011 ? 2 : 4);
  }
  ASSERT_EQ(ev.tipiDest.value(ev.tipoScelto), "DDT");
  EXPECT_TRUE(ev.CreaAbilitato());
  EXPECT_EQ(ev.CaptionCrea(), "CREA \"DOC. DI TRASPORTO\"\nPER ORDINATIVI CON QUANTITA' ASSEGNATA");
  const EsitoDerivati esito = ev.CreaDocumenti();
  ASSERT_EQ(esito.documenti.size(), 1) << esito.Riepilogo().toStdString();
  const qint64 ddt = esito.documenti.first();
  QSqlQuery q(p.db());
  q.prepare("select DESCRIZIONE, QTA, PROVENIENZA from DOCD where RIFTESTA=? order by NRIGA");
  q.addBindValue(ddt);
  ASSERT_TRUE(q.exec());
  QStringList righe;
  while (q.next())
    righe << QString("%1|%2|%3").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toLongLong());
  const QString oggi = QDate::currentDate().toString("dd/MM/yyyy");
  // Each order's reference row comes before its goods and has no quantity and no origin, while a
  // goods row carries the key of its order row in PROVENIENZA.
  EXPECT_EQ(righe, (QStringList{"Rif.to ORDINE DA CLIENTE  201  del  " + oggi + "|0|0", "Cavo|2|2011",
                                "Rif.to ORDINE DA CLIENTE  202  del  " + oggi + "|0|0", "Cavo|4|2021"}));
  // The database keeps the orders' fulfilled quantities from the links.
  EXPECT_DOUBLE_EQ(p.valore("select QTAEVASA from DOCD where PROGRESSIVO=2011").toDouble(), 2);
  EXPECT_DOUBLE_EQ(p.valore("select QTAEVASA from DOCD where PROGRESSIVO=2021").toDouble(), 4);
  // Once the document is saved the assignment is cleared, yet row 2011 is still listed because 1
  // of its 3 remains to be fulfilled.
  EXPECT_DOUBLE_EQ(valore(2011, "_QTAASSEGNATA"), 0);
}

TEST_F(Evasione, UnDocumentoNonSalvatoConservaLeAssegnazioni) {
  ordine(201, "ODC", {3});
  p.sql("update CAUSDOCEM set CODICE='XXX'");  // the target type's causal is gone: the save refuses
  apri();
  ASSERT_TRUE(ev.PosizionaSu(2011));
  ev.Assegna(2);
  const EsitoDerivati esito = ev.CreaDocumenti();
  EXPECT_TRUE(esito.documenti.isEmpty());
  EXPECT_EQ(esito.nonSalvati, 1);
  EXPECT_FALSE(esito.problemi.isEmpty());
  // The assigned 2 must survive a refused save, so the command can be repeated without entering
  // the quantities again.
  EXPECT_DOUBLE_EQ(valore(2011, "_QTAASSEGNATA"), 2);
}

TEST_F(Evasione, EvasionePerQuantitaEAnnotazioneTroppoLunga) {
  ordine(201, "ODT", {10});
  p.sql("update DOCD set QTAEVASA=2 where PROGRESSIVO=2011");
  ASSERT_TRUE(ev.Inizializza(QVariantList{"500", "0", "0", ""}));
  // apri() does not fit here, since the third order type has to be ticked after Inizializza and
  // before Query.
  ev.tipi[2].spuntato = true;
  ASSERT_TRUE(ev.Query());
  ASSERT_TRUE(ev.PosizionaSu(2011));
  EXPECT_TRUE(ev.PerQuantitaVisibile());
  // A reference that makes the note longer than the row holds: nothing is written.
  dialoghi->risposte = {{1, QVariantList{"NR", 3.0}}, {1, QVariantList{QString(51, 'x')}}};
  QString errore;
  EXPECT_FALSE(ev.PerQuantita(&errore));
  EXPECT_FALSE(errore.isEmpty());
  // Quantity and note are written together or not at all: the 3 accepted in the first dialog must
  // not be added when the note is refused.
  EXPECT_DOUBLE_EQ(p.valore("select QTAEVASA from DOCD where PROGRESSIVO=2011").toDouble(), 2);
  dialoghi->risposte = {{1, QVariantList{"NR", 3.0}}, {1, QVariantList{"bolla 7"}}};
  EXPECT_TRUE(ev.PerQuantita(&errore)) << errore.toStdString();
  // The entered 3 is added to the 2 already fulfilled and does not replace it.
  EXPECT_DOUBLE_EQ(p.valore("select QTAEVASA from DOCD where PROGRESSIVO=2011").toDouble(), 5);
  EXPECT_EQ(p.valore("select NOTA from DOCD where PROGRESSIVO=2011").toString(), "bolla 7");
  EXPECT_DOUBLE_EQ(valore(2011, "QTAEVASA"), 5);
}

TEST_F(Evasione, ForzaturaTogliendoLaRigaDallElenco) {
  ordine(201, "ODC", {8, 8});
  apri();
  ASSERT_TRUE(ev.PosizionaSu(2011));
  p.interazione.risposte = {100};
  EXPECT_TRUE(ev.Forza());
  // The forced state is stored on the order row itself, so it outlasts the list. Only row 2011
  // leaves the list; its sister row stays.
  EXPECT_EQ(p.valore("select FIXEVASA from DOCD where PROGRESSIVO=2011").toString().trimmed(), "S");
  EXPECT_FALSE(ev.PosizionaSu(2011));
  EXPECT_EQ(ev.TOrd.RecordCount(), 1);
}

}  // namespace
