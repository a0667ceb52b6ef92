// The plant card and the operations of a plant on a started data module over the real main
// database and documents store: defaults, CALCOLATO, the save, the cover picture, operation
// numbers, durations, drag copies and attachment counts.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "core/util/DatePeriodi.h"
#include "jobs/OperazioniImpianto.h"
#include "jobs/SchedaImpianto.h"
#include "tests/jobs/SupportoImpianti.h"

namespace {

using namespace orv;
using orv::test::ProgrammaDM;

// Exercises SchedaImpianto and OperazioniImpianto from a fresh ProgrammaDM in each database test.
// NuovoElemento or NuovaRiga proposes a record, and Salva then fills it in place with ids, codes
// and computed values, which is why the tests go on reading the object they passed. Lists loaded
// earlier are not refreshed by a save and have to be loaded again. The pictures made here are tiny
// and of one colour, so a single pixel tells which cover is stored, and PNG is lossless, so the
// colour can be compared exactly.
QByteArray Png(QColor colore) {
  QImage i(4, 4, QImage::Format_RGB32);
  i.fill(colore);
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  i.save(&buf, "PNG");
  return b;
}

TEST(SchedaImpianto, UnNuovoImpiantoDelClienteAlLivelloZero) {
  ProgrammaDM p;
  test::InserisciSoggetto(p, 5, "Rossi");
  // Only the named options are set and the others keep their defaults; with no parent plant the
  // new element is at level 0.
  SchedaImpianto s(p.dm(), {.idcliente = 5, .settore = "ELETTRICO", .tipo = "IMPIANTO"});
  RecordImpianto r = s.NuovoElemento();
  // A placeholder: the final code contains the id, which exists only once the record is saved.
  EXPECT_EQ(r.value("CODICESTR").toString(), "AUTOMATICO");
  EXPECT_EQ(r.value("LIVELLO").toInt(), 0);
  EXPECT_EQ(r.value("RAGSOC1").toString(), "Rossi");
  EXPECT_EQ(r.value("UM").toString(), "NR");
  QVector<Caratteristica> car;
  // Both arguments are changed in place; an empty list of characteristics is accepted.
  s.Salva(r, car);
  const qint64 id = r.value("ID").toLongLong();
  ASSERT_GT(id, 0);
  EXPECT_EQ(r.value("CLIENTE").toLongLong(), 5);
  // No address was given, so the customer's own id is used for it.
  EXPECT_EQ(r.value("INDIRIZZO").toLongLong(), 5);
  // A plant without a parent is its own head, which again needs the new id.
  EXPECT_EQ(r.value("CAPOFILAID").toLongLong(), id);
  EXPECT_EQ(r.value("CODICESTR").toString(), QStringLiteral("IMP_5_%1").arg(id));
  EXPECT_EQ(SchedaImpianto::Titolo(r), QStringLiteral("IMPIANTO \"IMP_5_%1\"").arg(id));
}

TEST(SchedaImpianto, UnaSottovoceSenzaSettorePrendeQuelloDelPadre) {
  ProgrammaDM p;
  test::GeneratoriOltreLeChiavi(p);
  test::InserisciImpianto(p, {.id = 10, .settore = "TERMOIDRAULICO", .codice = "CALD"});
  p.sql("update IMPIANTI set FREQUENZA = '2-6M' where ID = 10");
  // The sector is left out on purpose, so that it must come from plant 10.
  SchedaImpianto s(p.dm(), {.idimpiantopadre = 10, .tipo = "APPARECCHIO"});
  RecordImpianto r = s.NuovoElemento();
  EXPECT_EQ(r.value("SETTORE").toString(), "TERMOIDRAULICO");
  EXPECT_EQ(r.value("FREQUENZA").toString(), "2-6M");
  EXPECT_EQ(r.value("CODICESTRPARENT").toString(), "CALD");
  // The parent is itself the head of its tree, so parent and head are the same id here.
  EXPECT_EQ(r.value("CAPOFILAID").toLongLong(), 10);
  EXPECT_EQ(r.value("LIVELLO").toInt(), 1);
  QVector<Caratteristica> car;
  s.Salva(r, car);
  // The id is padded with zeros to ten digits: id 12 gives "CALD.TIPICO_0000000012", the parent's
  // code coming first.
  EXPECT_EQ(r.value("CODICECOMPLETO").toString(),
            QStringLiteral("CALD.TIPICO_%1").arg(r.value("ID").toLongLong(), 10, 10, QChar('0')));
}

TEST(Caratteristiche, CalcolatoPerTipo) {
  struct Caso {
    Caratteristica c;
    QString atteso;
  };
  // Kind T shows the text, M the unit and one value, R both ends, and an unknown kind such as X
  // gives an empty text. For M, 1234.5 kW becomes "kW 1.234,50", with a dot for thousands and a
  // comma before two decimals, and VALOREA 9 is ignored.
  for (const Caso& c : {
           Caso{{{"MIS_RANGE_NULLA", "T"}, {"VALORESTR", "Rame"}, {"VALOREDA", 3}}, "Rame"},
           Caso{{{"MIS_RANGE_NULLA", "M"}, {"UM", "kW"}, {"VALOREDA", 1234.5}, {"VALOREA", 9}},
                "kW 1.234,50"},
           // A range with only "from": "to" takes it.
           Caso{{{"MIS_RANGE_NULLA", "R"}, {"UM", "V"}, {"VALOREDA", 220}}, "da: V 220,00 a: V 220,00"},
           Caso{{{"MIS_RANGE_NULLA", "R"}, {"UM", "V"}, {"VALOREDA", 5}, {"VALOREA", 12}},
                "da: V 5,00 a: V 12,00"},
           Caso{{{"MIS_RANGE_NULLA", "X"}, {"UM", "V"}, {"VALORESTR", "a"}}, ""},
       }) {
    // Works on a copy, because the function edits its argument and the cases are const.
    Caratteristica r = c.c;
    PreparaCaratteristica(r);
    EXPECT_EQ(r.value("CALCOLATO").toString(), c.atteso);
    EXPECT_EQ(r.value("SELEZIONATO").toString(), "N");
  }
  Caratteristica t{{"MIS_RANGE_NULLA", "T"}, {"VALORESTR", "Rame"}, {"VALOREDA", 3}};
  PreparaCaratteristica(t);
  // A text characteristic loses any number left in it, so the 3 given here does not survive.
  EXPECT_TRUE(t.value("VALOREDA").isNull());
  EXPECT_EQ(ProssimoOrdinamento({}), 10);
  // The next number is the highest plus ten, wherever it stands in the list: 35 gives 45, not 30
  // from the last row nor a rounded 50.
  EXPECT_EQ(ProssimoOrdinamento({{{"ORDINAMENTO", 35}}, {{"ORDINAMENTO", 20}}}), 45);
  // Durations are decimal hours: 1 + 30/60 = 1.5, which OreToStr turns back into "01:30".
  EXPECT_DOUBLE_EQ(DurataDaOreMinuti(1, 30), 1.5);
  EXPECT_EQ(OreToStr(DurataDaOreMinuti(1, 30)), "01:30");
}

TEST(SchedaImpianto, SalvaECancellaCaratteristiche) {
  ProgrammaDM p;
  test::InserisciImpianto(p, {.id = 10});
  SchedaImpianto s(p.dm(), {.idimpianto = 10, .is_tipo = true});
  RecordImpianto r = s.Carica(10);
  // ID 0 stands for a row not stored yet. The first one has only VALOREDA, to follow the missing
  // end of the range down to the table.
  QVector<Caratteristica> car = {
      {{"ID", 0}, {"ORDINAMENTO", 10}, {"DESCRIZIONE", "Tensione"}, {"MIS_RANGE_NULLA", "R"},
       {"UM", "V"}, {"VALOREDA", 220}},
      {{"ID", 0}, {"ORDINAMENTO", 20}, {"DESCRIZIONE", "Colore"}, {"MIS_RANGE_NULLA", "T"},
       {"VALORESTR", "Grigio"}}};
  s.Salva(r, car);
  ASSERT_EQ(car.size(), 2);
  EXPECT_EQ(car[0].value("CALCOLATO").toString(), "da: V 220,00 a: V 220,00");
  // The upper end is really stored as 220, not just shown in the computed text.
  EXPECT_DOUBLE_EQ(p.valore("select VALOREA from CARATT_IMPIANTO where DESCRIZIONE = 'Tensione'")
                       .toDouble(),
                   220);
  // Deletion is a mark on the row: the next Salva removes it from the table and also drops it from
  // the vector.
  car[1].insert("CANCELLATO", "S");
  s.Salva(r, car);
  EXPECT_EQ(car.size(), 1);
  // The same vector was saved twice, so this also shows that the remaining row was not inserted a
  // second time.
  EXPECT_EQ(test::Conta(p, "select count(*) from CARATT_IMPIANTO where ID_IMP_APP = 10"), 1);
}

TEST(SchedaImpianto, UnaNuovaCaratteristicaPrendeTipoEUnitaDaQuelleGiaUsate) {
  ProgrammaDM p;
  test::InserisciImpianto(p, {.id = 10});
  p.sql("insert into CARATT_IMPIANTO (ID, ID_IMP_APP, DESCRIZIONE, MIS_RANGE_NULLA, UM, VALOREDA) "
        "values (1, 10, 'Tensione', 'R', 'V', 220)");
  p.sql("insert into CARATT_IMPIANTO (ID, ID_IMP_APP, DESCRIZIONE, MIS_RANGE_NULLA, VALORESTR) "
        "values (2, 10, 'Colore quadro', 'T', 'Grigio')");
  SchedaImpianto s(p.dm(), {.idimpianto = 10});
  Caratteristica nuova{{"DESCRIZIONE", "Tensione"}};
  // Looks for a characteristic already stored with this description and copies its kind and unit
  // into the argument.
  s.TipoDaDescrizione(nuova);
  EXPECT_EQ(nuova.value("MIS_RANGE_NULLA").toString().trimmed(), "R");
  EXPECT_EQ(nuova.value("UM").toString().trimmed(), "V");
  Caratteristica scelta{{"DESCRIZIONE", "Tensione"}, {"MIS_RANGE_NULLA", "M"}};
  s.TipoDaDescrizione(scelta);  // a kind already chosen stays
  EXPECT_EQ(scelta.value("MIS_RANGE_NULLA").toString(), "M");
  // The search ignores case and accepts part of the description: "colore" finds "Colore quadro".
  EXPECT_EQ(s.ValoriTesto("colore"), QStringList{"Grigio"});
}

TEST(SchedaImpianto, LaCopertinaSostituitaSoloSuQuellImpianto) {
  ProgrammaDM p;
  test::InserisciImpianto(p, {.id = 10});
  // A second plant with its own cover shows that replacing one leaves the other alone.
  test::InserisciImpianto(p, {.id = 11});
  SchedaImpianto a(p.dm(), {.idimpianto = 10});
  SchedaImpianto b(p.dm(), {.idimpianto = 11});
  ASSERT_TRUE(a.AssegnaCopertina({p.file("rossa.png", Png(Qt::red))}));
  ASSERT_TRUE(b.AssegnaCopertina({p.file("blu.png", Png(Qt::blue))}));
  // The upper-case extension is accepted as well, and this call replaces the red cover.
  ASSERT_TRUE(a.AssegnaCopertina({p.file("verde.PNG", Png(Qt::green))}));
  EXPECT_EQ(QImage::fromData(a.CaricaCopertina()).pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(QImage::fromData(b.CaricaCopertina()).pixelColor(0, 0), QColor(Qt::blue));
  // This IMPIANTI table is the one in the documents store, reached over its own connection;
  // PROPRIETARIO holds the plant's id.
  QSqlQuery q(p.dm().ConneDocExt);
  ASSERT_TRUE(q.exec("select PROPRIETARIO, DESCRIZIONE_DOC from IMPIANTI where IS_COPERTINA = 'S' "
                     "order by PROPRIETARIO"));
  QStringList righe;
  while (q.next()) righe << q.value(0).toString() + " " + q.value(1).toString();
  // One cover row for each plant: the replaced picture leaves no second row behind.
  EXPECT_EQ(righe, QStringList({"10 COPERTINA", "11 COPERTINA"}));
}

TEST(SchedaImpianto, FileNonAdattiNonCambianoLaCopertina) {
  ProgrammaDM p;
  test::InserisciImpianto(p, {.id = 10});
  SchedaImpianto s(p.dm(), {.idimpianto = 10});
  // A first cover is needed, so that a refused file has something it could wrongly replace.
  ASSERT_TRUE(s.AssegnaCopertina({p.file("prima.png", Png(Qt::red))}));
  const QString png = p.file("seconda.png", Png(Qt::blue));
  // In order: more than one file, a file that is no picture, a path that does not exist, and no
  // file at all.
  for (const QStringList& f : {QStringList{png, png}, QStringList{p.file("nota.txt", "x")},
                               QStringList{p.cartella() + "/manca.png"}, QStringList{}})
    EXPECT_FALSE(s.AssegnaCopertina(f));
  // A card opened without a plant id has no owner for the picture, so even a good file is refused.
  SchedaImpianto nuovo(p.dm(), {});
  EXPECT_FALSE(nuovo.AssegnaCopertina({png}));
  EXPECT_EQ(QImage::fromData(s.CaricaCopertina()).pixelColor(0, 0), QColor(Qt::red));
  // Unfit files are refused silently; a message appears only when storing fails, as in the next
  // test.
  EXPECT_TRUE(p.interazione.messaggi.isEmpty());
}

TEST(SchedaImpianto, UnaCopertinaNonMemorizzataLoDiceETieneLaPrecedente) {
  ProgrammaDM p;
  test::InserisciImpianto(p, {.id = 10});
  SchedaImpianto s(p.dm(), {.idimpianto = 10});
  ASSERT_TRUE(s.AssegnaCopertina({p.file("prima.png", Png(Qt::red))}));
  // The store refuses every new content.
  QSqlQuery q(p.dm().ConneDocExt);
  // The exception has to exist before the trigger that raises it can be created.
  ASSERT_TRUE(q.exec("create exception E_PROVA 'contenuto rifiutato'"));
  // Makes each insert into DOCS fail, so a perfectly good picture gets as far as the store and is
  // rejected there.
  ASSERT_TRUE(q.exec("create trigger PROVA_DOCS for DOCS before insert as begin exception "
                     "E_PROVA; end"));
  EXPECT_FALSE(s.AssegnaCopertina({p.file("seconda.png", Png(Qt::blue))}));
  EXPECT_EQ(p.interazione.testi(), QStringList{"Impossibile memorizzare il documento allegato."});
  // The old cover must still be readable after the failure, so a change to the save order must not
  // lose it before the new content is stored.
  EXPECT_EQ(QImage::fromData(s.CaricaCopertina()).pixelColor(0, 0), QColor(Qt::red));
}

// Plant 10 (key "10") with sub-plant 11 ("10.11").
class Operazioni : public ::testing::Test {
 protected:
  void SetUp() override {
    test::GeneratoriOltreLeChiavi(p);
    test::InserisciImpianto(p, {.id = 10, .cliente = 0});
    test::InserisciImpianto(p, {.id = 11, .padre = 10});
  }
  // Builds the operations of one plant with the key read from the database. The head is fixed at
  // 10 because both plants belong to that tree, and the last value is the frequency that new rows
  // take.
  OperazioniImpianto Di(qint64 impianto) {
    const QString chiave = p.valore("select CODICECOMPLETO2 from IMPIANTI where ID = ?", {impianto})
                               .toString();
    return OperazioniImpianto(p.dm(), {impianto, 10, true, true, chiave, "2-1A"});
  }
  ProgrammaDM p;
};

TEST_F(Operazioni, NumeriDiDieciInDieci) {
  OperazioniImpianto o = Di(10);
  QVector<RigaOperazione> elenco = o.CaricaElenco(false);
  // The number is worked out from the list passed in, and nothing is written until Salva.
  RigaOperazione prima = o.NuovaRiga(elenco);
  EXPECT_EQ(prima.value("ORDINAMENTO").toInt(), 10);
  EXPECT_EQ(prima.value("FREQUENZA").toString(), "2-1A");
  EXPECT_EQ(prima.value("ORD_STRAORD").toString(), "ORDINARIA");
  prima.insert("DESCRIZIONE", "pulizia filtri");
  prima.insert("DURATA", DurataDaOreMinuti(1, 30));
  // Saving changes the row in place: it gets its id, an upper-case description and the plant's
  // key.
  o.Salva(prima);
  EXPECT_GT(prima.value("PROGRESSIVO").toLongLong(), 0);
  EXPECT_EQ(prima.value("DESCRIZIONE").toString(), "PULIZIA FILTRI");
  EXPECT_EQ(prima.value("CHIAVE_IA").toString(), "10");
  // The earlier list does not contain the saved row; without this reload the next number would be
  // 10 again.
  elenco = o.CaricaElenco(false);
  EXPECT_EQ(o.NuovaRiga(elenco).value("ORDINAMENTO").toInt(), 20);
  EXPECT_EQ(OreToStr(elenco[0].value("DURATA").toDouble()), "01:30");
  // An uneven number shows that the step is the maximum plus ten, 45, and not the next multiple of
  // ten.
  p.sql("update OPERAZIONI_IMPIANTI set ORDINAMENTO = 35");
  EXPECT_EQ(o.NuovaRiga(o.CaricaElenco(false)).value("ORDINAMENTO").toInt(), 45);
}

TEST_F(Operazioni, CopiaTrascinataDaUnAltroImpiantoNonDaSeStesso) {
  // The source row has values unlike the defaults, so that kept and reset fields can be told apart
  // in the copy.
  p.sql("insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, ID_CAPOFILA_IA, DESCRIZIONE, "
        "FREQUENZA, DURATA, ORDINAMENTO, IMPORTO, ORD_STRAORD, DATAULT) values (500, 11, 10, 'A', "
        "'2-6M', 2, 30, 15, 'STRAORDINARIA', '2024-05-01')");
  OperazioniImpianto da = Di(11), a = Di(10);
  const QString xml = da.TestoTrascinamento(da.CaricaElenco(false));
  // Dropping the rows on the plant they came from copies nothing.
  EXPECT_TRUE(da.CopiaTrascinate(xml).isEmpty());
  // The row id is valid but the root element is not the expected one, so the text is ignored.
  EXPECT_TRUE(a.CopiaTrascinate("<ALTRO><RIGHE><RIGA><PROGRESSIVO>500</PROGRESSIVO></RIGA></RIGHE></ALTRO>").isEmpty());
  const QList<qint64> nuove = a.CopiaTrascinate(xml);
  ASSERT_EQ(nuove.size(), 1);
  const QVector<RigaOperazione> elenco = a.CaricaElenco(false);
  ASSERT_EQ(elenco.size(), 1);
  EXPECT_EQ(elenco[0].value("ORD_STRAORD").toString(), "STRAORDINARIA");
  // The source's number is kept; numbering afresh in this empty plant would have given 10.
  EXPECT_EQ(elenco[0].value("ORDINAMENTO").toInt(), 30);
  // The date of the last execution is not carried over: 1 May 2024 goes back to the fixed start
  // date.
  EXPECT_EQ(elenco[0].value("DATAULT").toDate(), QDate(2000, 1, 1));
  EXPECT_EQ(elenco[0].value("CHIAVE_IA").toString(), "10");
  // With the sub-objects: the sub-plant's own operation too, with its code.
  const QVector<RigaOperazione> tutte = a.CaricaElenco(true);
  // The copy on plant 10 and the original still on plant 11: dragging copies, it does not move.
  ASSERT_EQ(tutte.size(), 2);
  // Sub-objects are searched downwards only, so plant 11 does not see the copy on its parent.
  EXPECT_EQ(Di(11).CaricaElenco(true).size(), 1);
}

TEST_F(Operazioni, AllegatiSenzaLaCopertina) {
  p.sql("insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, DESCRIZIONE) values (500, 10, 'A')");
  test::Allega(p, "OPERAZIONI", 500, "scheda.pdf", "s");
  // The last argument marks this attachment as the cover.
  test::Allega(p, "OPERAZIONI", 500, "foto.png", "f", true);
  OperazioniImpianto o = Di(10);
  // Only the PDF is counted, so NIMMAGINI covers attachments that are not pictures and leaves out
  // the cover.
  EXPECT_EQ(o.CaricaElenco(false).value(0).value("NIMMAGINI").toInt(), 1);
}

TEST_F(Operazioni, EliminaDopoLaDomanda) {
  p.sql("insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, DESCRIZIONE) values (500, 10, 'LAVAGGIO')");
  OperazioniImpianto o = Di(10);
  const RigaOperazione r = o.CaricaElenco(false).value(0);
  // Answers are prepared before the call that asks: with 101 the operation stays, with 100 it is
  // deleted.
  p.interazione.risposte = {101};
  EXPECT_FALSE(o.Elimina(r));
  EXPECT_EQ(p.interazione.testi(), QStringList{"Eliminare \"LAVAGGIO\"?"});
  p.interazione.risposte = {100};
  EXPECT_TRUE(o.Elimina(r));
  EXPECT_TRUE(o.CaricaElenco(false).isEmpty());
}

}  // namespace
