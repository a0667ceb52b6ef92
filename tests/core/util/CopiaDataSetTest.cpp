/*
 * Tests how rows travel between in-memory tables and the database: saving, writing and deleting by
 * key, reloading a record and loading a query result, as well as copying and filtering from one
 * in-memory table to another. The SalvaSuDB fixture creates RIGHE with rows 3 and 4, fills
 * in-memory rows and reads the table back as texts. An in-memory row carries its own state: OLD_ID
 * is the key it had in the database, and a flag column holding "S" marks it for deletion. Progress
 * windows are observed through a recording object.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QSqlQuery>

#include "core/util/CopiaDataSet.h"
#include "core/util/Query.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "platform/dataset/StruttureLetture.h"
#include "tests/support/DatabaseVuotoTest.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;

class SalvaSuDB : public test::DatabaseVuotoTest {
 protected:
  void SetUp() override {
    DatabaseVuotoTest::SetUp();
    if (HasFatalFailure()) return;
    // The columns serve the tests: CODICE has a default and a short length that can be exceeded,
    // and NOTE is absent from the rows Memoria builds, so its old text shows whether a row was
    // updated or replaced.
    ASSERT_TRUE(EseguiSQL("create table RIGHE (ID integer not null primary key, "
                          "CODICE varchar(5) default 'ND', PREZZO numeric(15,5), NOTE varchar(20))",
                          db_));
    ASSERT_TRUE(EseguiSQL("insert into RIGHE values (3, 'TRE', 3.5, 'nota 3')", db_));
    ASSERT_TRUE(EseguiSQL("insert into RIGHE values (4, 'QUA', 4.5, 'nota 4')", db_));
  }
  // The table's rows as "ID:CODICE:PREZZO:NOTE", by ID.
  QStringList Contenuto() {
    QStringList out;
    QSqlQuery q(db_);
    // Ordering by ID makes the lists comparable. A null column reads as an empty text, and ten
    // significant digits keep binary noise out of the price.
    q.exec("select ID, CODICE, PREZZO, NOTE from RIGHE order by ID");
    while (q.next())
      out << QStringLiteral("%1:%2:%3:%4")
                 .arg(q.value(0).toInt())
                 .arg(q.value(1).toString(), QString::number(q.value(2).toDouble(), 'g', 10),
                      q.value(3).toString());
    return out;
  }
  // Defines the fields and opens the table; an empty flag name leaves the deletion column out. The
  // function returns void because ASSERT_TRUE needs it, and a failure here ends only this helper,
  // not the calling test.
  void Memoria(MemTable& t, const QString& flag = "CANCELLATO") {
    t.AggiungiCampo("ID", TipoDato::Intero);
    t.AggiungiCampo("OLD_ID", TipoDato::Intero);
    t.AggiungiCampo("CODICE", TipoDato::Testo, 5);
    t.AggiungiCampo("PREZZO", TipoDato::Decimale, 15, 5);
    if (!flag.isEmpty()) t.AggiungiCampo(flag, TipoDato::Testo, 1);
    ASSERT_TRUE(t.Open());
  }
  // Appends one row. A null oldId describes a row the database does not have yet.
  void Riga(MemTable& t, QVariant id, QVariant oldId, const QString& codice, double prezzo,
            const QString& flag, const QString& nomeFlag = "CANCELLATO") {
    ASSERT_TRUE(t.Append());
    t.SetValue("ID", id);
    t.SetValue("OLD_ID", oldId);
    t.SetValue("CODICE", codice);
    t.SetValue("PREZZO", prezzo);
    t.SetValue(nomeFlag, flag);
    ASSERT_TRUE(t.Post());
  }
};

struct CasoSalva {
  const char* nome;
  const char* campoFlag;
  const char* flag;
  QStringList atteso;
};
void PrintTo(const CasoSalva& c, std::ostream* os) { *os << c.nome; }

class SalvaChiavi : public SalvaSuDB, public ::testing::WithParamInterface<CasoSalva> {};

TEST_P(SalvaChiavi, ChiaveVecchiaEFlagCancellato) {
  const CasoSalva& c = GetParam();
  MemTable t;
  Memoria(t, c.campoFlag);
  // The key changes from 3 to 5: OLD_ID finds the stored row and ID is the value to write. NOTE is
  // not among the in-memory fields, so a moved row still says nota 3, while a delete and insert
  // would lose it.
  Riga(t, 5, 3, "CIN", 1.23457, c.flag, c.campoFlag);
  QString errore;
  ASSERT_TRUE(SalvaDataSetSuDB(t, "RIGHE", db_, {"ID"}, &errore)) << errore.toStdString();
  EXPECT_EQ(Contenuto(), c.atteso);
}

// Only an upper-case "S" deletes, under either name of the flag column; "s" or "N" saves the row.
// Deletion goes by the old key too: row 3 disappears and no row 5 is written.
INSTANTIATE_TEST_SUITE_P(
    Casi, SalvaChiavi,
    ::testing::Values(
        CasoSalva{"NonCancellataSpostaLaRiga", "CANCELLATO", "N",
                  {"4:QUA:4.5:nota 4", "5:CIN:1.23457:nota 3"}},
        CasoSalva{"CancellataTogliLaRiga", "CANCELLATO", "S", {"4:QUA:4.5:nota 4"}},
        CasoSalva{"MinuscolaNonCancella", "CANCELLATO", "s",
                  {"4:QUA:4.5:nota 4", "5:CIN:1.23457:nota 3"}},
        CasoSalva{"FlagConTrattino", "_CANCELLATO", "S", {"4:QUA:4.5:nota 4"}},
        CasoSalva{"SenzaFlagScrive", "", "",
                  {"4:QUA:4.5:nota 4", "5:CIN:1.23457:nota 3"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(SalvaSuDB, RigaNuovaInseritaConIPredefiniti) {
  MemTable t;
  // The V_ prefix is dropped to find the column, so this field supplies both the value and the key
  // of ID.
  t.AggiungiCampo("V_ID", TipoDato::Intero);
  t.AggiungiCampo("PREZZO", TipoDato::Reale);
  ASSERT_TRUE(t.Open());
  t.Append();
  t.SetValue("V_ID", 9);
  t.SetValue("PREZZO", 0.5);
  t.Post();
  ASSERT_TRUE(SalvaDataSetSuDB(t, "RIGHE", db_, {"ID"}));
  // CODICE takes its default ND because a column the in-memory table lacks is left out of the
  // insert; sending it as null would have stored null. NOTE has no default and stays null.
  EXPECT_EQ(Contenuto().last(), "9:ND:0.5:");
}

TEST_F(SalvaSuDB, ErroreAMetaLasciaLaTabellaComEra) {
  MemTable t;
  Memoria(t);
  // The valid update and deletion come before the failing row, so unchanged contents show that
  // work already carried out was undone. Row 8 shows that nothing after the error is kept either.
  Riga(t, 4, 4, "Q2", 44, "N");
  Riga(t, 3, 3, "", 0, "S");
  Riga(t, 7, QVariant(), "TROPPO_LUNGO", 7, "N");  // longer than the column
  Riga(t, 8, QVariant(), "OTTO", 8, "N");
  const QStringList prima = Contenuto();
  QString errore;
  EXPECT_FALSE(SalvaDataSetSuDB(t, "RIGHE", db_, {"ID"}, &errore));
  EXPECT_FALSE(errore.isEmpty());
  EXPECT_EQ(Contenuto(), prima);
  // The table name has to be a plain name; this text is refused and RIGHE keeps its rows.
  EXPECT_FALSE(SalvaDataSetSuDB(t, "RIGHE; drop table RIGHE", db_, {"ID"}, &errore));
  EXPECT_EQ(Contenuto(), prima);
}

// A save keeps the table's columns it learnt for the connection; a change of structure made
// through the structure statements meanwhile (a column added, then dropped) is followed at the
// next save.
TEST_F(SalvaSuDB, LeColonneImparateSeguonoLaStruttura) {
  // Handed to each save below, this object keeps the learnt columns from one save to the next; a
  // new one each time would have nothing stale to test.
  StruttureLetture strutture;
  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  t.AggiungiCampo("CODICE", TipoDato::Testo, 5);
  t.AggiungiCampo("EXTRA", TipoDato::Testo, 10);
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(t.Append());
  t.SetValue("ID", 3);
  t.SetValue("CODICE", "UNO");
  t.SetValue("EXTRA", "primo");
  ASSERT_TRUE(t.Post());
  // Changes CODICE on the first row and saves it, so each call leaves its own mark in the table.
  const auto salva = [&](const QString& codice) {
    t.First();
    EXPECT_TRUE(t.Edit());
    t.SetValue("CODICE", codice);
    EXPECT_TRUE(t.Post());
    QString errore;
    EXPECT_TRUE(SalvaDataSetSuDB(t, "RIGHE", db_, {"ID"}, &errore, &strutture))
        << errore.toStdString();
  };
  // EXTRA has no column yet: the save leaves the field out and still succeeds.
  salva("UNO");
  salva("DUE");
  EXPECT_EQ(Contenuto().first(), "3:DUE:3.5:nota 3");
  ASSERT_TRUE(EseguiControllato(db_, "alter table RIGHE add EXTRA varchar(10)"));
  // The column exists now, so the value held in memory since the start must arrive. Working from
  // the old column list would leave it null.
  salva("TRE");
  QVariant extra;
  ASSERT_TRUE(PrimoValore(db_, "select EXTRA from RIGHE where ID=3", {}, &extra));
  EXPECT_EQ(extra.toString(), "primo");
  ASSERT_TRUE(EseguiControllato(db_, "alter table RIGHE drop EXTRA"));
  // With the column gone again, a statement built from the previous list would name EXTRA and
  // fail.
  salva("QUA");
  EXPECT_EQ(Contenuto().first(), "3:QUA:3.5:nota 3");
}

TEST_F(SalvaSuDB, RigheNascosteDalFiltroSonoCancellateEIlFiltroTorna) {
  MemTable t;
  Memoria(t);
  Riga(t, 3, 3, "TRE", 3.5, "S");
  Riga(t, 4, 4, "Q", 4.25, "N");
  // The filter hides exactly the rows marked for deletion, so a save that followed it would never
  // see row 3. It has to look past the filter and then put it back, as the checks after the save
  // confirm.
  t.SetFilter("CANCELLATO<>'S'");
  t.SetFiltered(true);
  ASSERT_EQ(t.RecordCount(), 1);
  ASSERT_TRUE(SalvaDataSetSuDB(t, "RIGHE", db_, {"ID"}));
  EXPECT_EQ(Contenuto(), QStringList({"4:Q:4.25:nota 4"}));
  EXPECT_TRUE(t.Filtered());
  EXPECT_EQ(t.RecordCount(), 1);
  // Every visible row deleted: the hidden ones are still saved.
  t.First();
  t.Edit();
  // Marking the last visible row makes it fail the filter as soon as it is posted, which is why
  // the count drops to 0.
  t.SetValue("CANCELLATO", "S");
  t.Post();
  ASSERT_EQ(t.RecordCount(), 0);
  ASSERT_TRUE(SalvaDataSetSuDB(t, "RIGHE", db_, {"ID"}));
  EXPECT_TRUE(Contenuto().isEmpty());
}

// A view is written as its table: the rows it has updated, the others added, the deleted gone.
TEST_F(SalvaSuDB, SuUnaVistaComeSullaTabella) {
  // The view takes plain columns from a single table, which is what lets Firebird write through it
  // without triggers.
  ASSERT_TRUE(EseguiSQL("create view V_RIGHE (ID, CODICE, PREZZO, NOTE) as "
                        "select ID, CODICE, PREZZO, NOTE from RIGHE",
                        db_));
  MemTable t;
  Memoria(t);
  Riga(t, 4, 4, "Q4", 44, "N");
  Riga(t, 9, QVariant(), "NOVE", 9, "N");
  Riga(t, 3, 3, "", 0, "S");
  QString errore;
  ASSERT_TRUE(SalvaDataSetSuDB(t, "V_RIGHE", db_, {"ID"}, &errore)) << errore.toStdString();
  EXPECT_EQ(Contenuto(), QStringList({"4:Q4:44:nota 4", "9:NOVE:9:"}));
}

TEST_F(SalvaSuDB, CancellaEScriviPerChiave) {
  // Without key columns there would be no condition to limit the deletion, so the call does
  // nothing and still reports success.
  EXPECT_TRUE(CancellaPerChiave("RIGHE", db_, {}, {}));
  EXPECT_EQ(Contenuto().size(), 2) << "no key deletes nothing";
  // All key columns must match: ID 3 exists but with another code, so no row goes. Finding nothing
  // to delete is not an error, whereas a table that does not exist is.
  EXPECT_TRUE(CancellaPerChiave("RIGHE", db_, {"ID", "CODICE"}, {3, "ALTRO"}));
  EXPECT_EQ(Contenuto().size(), 2);
  EXPECT_TRUE(CancellaPerChiave("RIGHE", db_, {"ID", "CODICE"}, {3, "TRE"}));
  EXPECT_EQ(Contenuto(), QStringList({"4:QUA:4.5:nota 4"}));
  QString errore;
  EXPECT_FALSE(CancellaPerChiave("NONCE", db_, {"ID"}, {1}, &errore));
  EXPECT_FALSE(errore.isEmpty());

  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  t.AggiungiCampo("NOTE", TipoDato::Testo);
  ASSERT_TRUE(t.Open());
  t.Append();
  t.SetValue("ID", 4);
  t.SetValue("NOTE", "cambiata");
  t.Post();
  ASSERT_TRUE(ScriviPerChiave(t, "RIGHE", db_, {"ID"}, {4}, 0));
  EXPECT_EQ(Contenuto(), QStringList({"4:QUA:4.5:cambiata"})) << "columns it lacks keep their value";
  // From the first field on: the key column before it is not written.
  t.Edit();
  // The stored row is found through the value passed apart, 4, and not through the 40 the
  // in-memory row now holds.
  t.SetValue("ID", 40);
  t.SetValue("NOTE", "solo note");
  t.Post();
  ASSERT_TRUE(ScriviPerChiave(t, "RIGHE", db_, {"ID"}, {4}, 1));
  EXPECT_EQ(Contenuto(), QStringList({"4:QUA:4.5:solo note"}));
}

// Rows carrying their own key take one statement; the result must stay what the update and the
// insert gave: every row with the key updated, a new key inserted, a null key never matched.
TEST_F(SalvaSuDB, ChiaveRipetutaONullaComeUpdateEInsert) {
  // No primary key here, so the same key can occur twice and a null key is allowed.
  ASSERT_TRUE(EseguiSQL("create table DOPPI (K integer, V varchar(5))", db_));
  ASSERT_TRUE(EseguiSQL("insert into DOPPI values (1, 'a')", db_));
  ASSERT_TRUE(EseguiSQL("insert into DOPPI values (1, 'b')", db_));
  MemTable t;
  t.AggiungiCampo("K", TipoDato::Intero);
  t.AggiungiCampo("V", TipoDato::Testo, 5);
  ASSERT_TRUE(t.Open());
  // Key 1 updates both stored rows, so a and b each become x; key 2 is inserted. The two null keys
  // give two new rows, since a match on null would have let the second overwrite the first.
  for (const auto& [k, v] : QList<QPair<QVariant, QString>>{
           {1, "x"}, {2, "y"}, {QVariant(), "n"}, {QVariant(), "m"}}) {
    ASSERT_TRUE(t.Append());
    t.SetValue("K", k);
    t.SetValue("V", v);
    ASSERT_TRUE(t.Post());
  }
  QString errore;
  ASSERT_TRUE(SalvaDataSetSuDB(t, "DOPPI", db_, {"K"}, &errore)) << errore.toStdString();
  QStringList righe;
  QSqlQuery q(db_);
  // Shows a null key as 0, and sorts on both columns so that rows with equal keys come in a fixed
  // order.
  q.exec("select coalesce(K, 0), V from DOPPI order by 1, 2");
  while (q.next()) righe << q.value(0).toString() + ":" + q.value(1).toString();
  EXPECT_EQ(righe, QStringList({"0:m", "0:n", "1:x", "1:x", "2:y"}));
}

TEST_F(SalvaSuDB, RicaricaRecordDaDB) {
  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  t.AggiungiCampo("CODICE", TipoDato::Testo);
  t.AggiungiCampo("PREZZO", TipoDato::Decimale);
  t.AggiungiCampo("EXTRA", TipoDato::Testo);
  ASSERT_TRUE(t.Open());
  t.Append();
  t.SetValue("ID", 3);
  t.SetValue("CODICE", "old");
  t.SetValue("EXTRA", "mio");
  t.Post();
  // Row 3 is in memory already and is refreshed in place, EXTRA keeping its value because the
  // database has no such column. Row 4 is not, so it is appended. Key 99 is in neither place: the
  // call succeeds and adds nothing, which leaves two rows.
  ASSERT_TRUE(RicaricaRecordDaDB(t, "RIGHE", db_, "ID", 3));
  ASSERT_TRUE(RicaricaRecordDaDB(t, "RIGHE", db_, "ID", 4));
  ASSERT_TRUE(RicaricaRecordDaDB(t, "RIGHE", db_, "ID", 99));
  EXPECT_EQ(t.RecordCount(), 2);
  ASSERT_TRUE(t.Locate("ID", 3));
  EXPECT_EQ(t.Value("CODICE").toString(), "TRE");
  EXPECT_EQ(t.Value("EXTRA").toString(), "mio");
  ASSERT_TRUE(t.Locate("ID", 4));
  EXPECT_DOUBLE_EQ(t.Value("PREZZO").toDouble(), 4.5);
  EXPECT_FALSE(RicaricaRecordDaDB(t, "NONCE", db_, "ID", 3));
}

TEST_F(SalvaSuDB, TrasferisciQueryLimiteEPosizione) {
  // Adds 25 rows, IDs 10 to 34; the condition in the query below keeps out the two the fixture
  // made.
  for (int i = 10; i < 35; ++i)
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into RIGHE (ID, CODICE) values (%1, 'C%1')").arg(i), db_));
  struct Caso {
    // Largest number of rows to copy; -1 sets no limit.
    int massimo;
    // Row to stand on afterwards: the first, the last, or with an empty text the last one copied.
    // With a limit of 5 that is ID 14.
    const char* posizione;
    int righe;
    int idCorrente;
  };
  for (const Caso& c : {Caso{10, "FIRST", 10, 10}, Caso{-1, "LAST", 25, 34}, Caso{5, "", 5, 14}}) {
    SCOPED_TRACE(c.massimo);
    // Not opened here, so the transfer has to open the table itself. NRIGA is not in the query and
    // must not disturb it.
    MemTable t;
    t.AggiungiCampo("ID", TipoDato::Intero);
    t.AggiungiCampo("NRIGA", TipoDato::Intero);
    InterazioneRegistrata interazione;
    const std::unique_ptr<Avanzamento> barra = interazione.ApriAvanzamento({});
    EXPECT_EQ(TrasferisciQueryInDataSet("select * from RIGHE where ID >= :P0 order by ID", db_, t,
                                        c.posizione, QVariantList{10},
                                        QVariantList{TipoParametro::Intero}, "", barra.get(),
                                        c.massimo),
              "OK");
    EXPECT_EQ(t.RecordCount(), c.righe);
    EXPECT_EQ(t.Value("ID").toInt(), c.idCorrente);
    EXPECT_EQ(barra->Posizione(), c.righe);
    // The maximum follows the limit, not the size of the result: with 25 rows found and a limit of
    // 10, both position and maximum end at 10.
    EXPECT_EQ(barra->Massimo(), c.righe);
  }
  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  // The result is a text, and whatever differs from OK is a failure; no exception or separate flag
  // is involved.
  EXPECT_NE(TrasferisciQueryInDataSet("select * from NONCE", db_, t, "", 1, 1, "NESSUNA_BARRA",
                                      nullptr, -1),
            "OK");
}

TEST(CopiaCampi, CalcolatiVPrefissoE64Bit) {
  MemTable origine;
  origine.AggiungiCampo("V_DESCR", TipoDato::Testo);
  origine.AggiungiCampo("CALC", TipoDato::Testo);
  origine.AggiungiCampo("GRANDE", TipoDato::Intero64);
  origine.AggiungiCampo("ID", TipoDato::Intero);
  ASSERT_TRUE(origine.Open());
  origine.Append();
  origine.SetValue("V_DESCR", "da V_");
  origine.SetValue("CALC", "sorgente");
  // Thirty-three one bits, more than an Intero holds. The target keeps the low 32, all ones, which
  // read as a signed number is -1.
  origine.SetValue("GRANDE", qint64(0x1FFFFFFFFLL));
  origine.SetValue("ID", 3);
  origine.Post();

  MemTable dest;
  // Lower case and without the prefix, this field must still receive V_DESCR: names are matched
  // ignoring case and a leading V_.
  dest.AggiungiCampo("descr", TipoDato::Testo);
  // The last argument makes the field calculated, so the copy skips it although the source has a
  // value of the same name; it stays null.
  dest.AggiungiCampo("CALC", TipoDato::Testo, 0, 0, true);
  dest.AggiungiCampo("GRANDE", TipoDato::Intero);
  dest.AggiungiCampo("NRIGA", TipoDato::Intero);
  dest.AggiungiCampo("ID", TipoDato::Intero);
  // With false the source row stays, which the second copy below relies on. A row number of 0
  // leaves NRIGA unset, while 7 there is written.
  ASSERT_TRUE(CopiaRecord(dest, origine, false, true, 0));
  EXPECT_EQ(dest.Value("DESCR").toString(), "da V_");
  EXPECT_TRUE(dest.Value("CALC").isNull());
  EXPECT_EQ(dest.Value("GRANDE").toInt(), -1) << "low 32 bits";
  EXPECT_TRUE(dest.Value("NRIGA").isNull());
  ASSERT_TRUE(CopiaRecord(dest, origine, true, true, 7));
  EXPECT_EQ(dest.Value("NRIGA").toInt(), 7);
  EXPECT_EQ(dest.RecordCount(), 2);
  EXPECT_EQ(origine.RecordCount(), 0) << "source row deleted";

  // A target without NRIGA copies and succeeds.
  MemTable senza;
  senza.AggiungiCampo("ID", TipoDato::Intero);
  origine.Append();
  origine.SetValue("ID", 8);
  origine.Post();
  EXPECT_TRUE(CopiaRecord(senza, origine, false, true, 7));
  EXPECT_EQ(senza.Value("ID").toInt(), 8);
}

TEST(CopiaTabelle, CopiaDataSetEFiltraMemTable) {
  MemTable origine;
  origine.AggiungiCampo("ID", TipoDato::Intero);
  origine.AggiungiCampo("DATA", TipoDato::Data);
  origine.AggiungiCampo("SEL", TipoDato::Testo);
  ASSERT_TRUE(origine.Open());
  for (int i = 1; i <= 6; ++i) {
    origine.Append();
    origine.SetValue("ID", i);
    origine.SetValue("DATA", QDate(2024, 6, i));
    origine.SetValue("SEL", i % 2 ? "S" : "N");
    origine.Post();
  }
  // Positions count from zero, so this is the row with ID 3, where the source must stand again
  // after the copy.
  origine.MoveTo(2);
  MemTable copia;
  copia.CopiaStruttura(origine);
  CopiaDataSet(copia, origine, "NOGAUGE", false);
  EXPECT_EQ(copia.RecordCount(), 6);
  EXPECT_EQ(origine.Value("ID").toInt(), 3) << "the source goes back to its row";
  // With a progress window shown, every row is copied as well.
  CopiaDataSet(copia, origine, "", true);
  EXPECT_EQ(copia.RecordCount(), 12);

  MemTable filtrata;
  filtrata.CopiaStruttura(origine);
  // The odd IDs 1, 3 and 5 carry S, and in descending order 5 comes first. The final argument
  // decides whether the target is emptied: with true it ends at 3 rows, with false 3 more are
  // added to those present.
  FiltraMemTable(origine, filtrata, "select * from DATASET where SEL='S' order by ID desc", true);
  ASSERT_EQ(filtrata.RecordCount(), 3);
  filtrata.First();
  EXPECT_EQ(filtrata.Value("ID").toInt(), 5);
  EXPECT_EQ(filtrata.Value("DATA").toDate(), QDate(2024, 6, 5));
  FiltraMemTable(origine, filtrata, "select * from DATASET where SEL='S'", false);
  EXPECT_EQ(filtrata.RecordCount(), 6);
  FiltraMemTable(origine, filtrata, "select * from DATASET where SEL='S'", true);
  EXPECT_EQ(filtrata.RecordCount(), 3);
  // The target is emptied even though the query cannot run, so no rows of the earlier result
  // remain.
  FiltraMemTable(origine, filtrata, "select errata", true);
  EXPECT_EQ(filtrata.RecordCount(), 0);
}

TEST(StatoDataSet, DataSetInModificaETipoCampo) {
  MemTable t;
  t.AggiungiCampo("I", TipoDato::Intero64);
  t.AggiungiCampo("D", TipoDato::Decimale);
  t.AggiungiCampo("S", TipoDato::Memo);
  t.AggiungiCampo("DT", TipoDato::DataOra);
  t.AggiungiCampo("R", TipoDato::Reale);
  // A table that is not open counts as not in edit-ready state. The function answers true when
  // rows are being browsed and the field named, if there is one, is not null.
  EXPECT_FALSE(DataSetInModifica(t, ""));
  ASSERT_TRUE(t.Open());
  t.Append();
  t.SetValue("I", 1);
  EXPECT_FALSE(DataSetInModifica(t, "")) << "inserting";
  t.Post();
  EXPECT_TRUE(DataSetInModifica(t, ""));
  EXPECT_TRUE(DataSetInModifica(t, "I"));
  EXPECT_FALSE(DataSetInModifica(t, "S")) << "the named field is null";
  t.Edit();
  EXPECT_FALSE(DataSetInModifica(t, "I")) << "editing";
  // One code per field in the order they were added: 0 for the 64-bit integer, 1 for the decimal,
  // 2 for the memo, 3 for date and time. Reale has no code and gives -1, the same as an index out
  // of range.
  const int attesi[] = {0, 1, 2, 3, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TipoCampo(t, i), attesi[i]) << i;
  EXPECT_EQ(TipoCampo(t, 9), -1);
}

}  // namespace

namespace {

using namespace orv;

struct CasoFinestra {
  const char* nome;
  int righe;
  const char* caption;
  const char* titoloAtteso;  // nullptr: no progress window while copying
};
void PrintTo(const CasoFinestra& c, std::ostream* os) { *os << c.nome; }

class FinestraTrasferimento : public SalvaSuDB, public ::testing::WithParamInterface<CasoFinestra> {};

TEST_P(FinestraTrasferimento, MostrataSoloQuandoServe) {
  const CasoFinestra& c = GetParam();
  // One transaction around the whole loop saves a commit for each of up to 150 rows.
  ASSERT_TRUE(db_.transaction());
  QSqlQuery q(db_);
  ASSERT_TRUE(q.prepare("insert into RIGHE (ID) values (?)"));
  for (int i = 100; i < 100 + c.righe; ++i) {
    q.bindValue(0, i);
    ASSERT_TRUE(q.exec());
  }
  ASSERT_TRUE(db_.commit());
  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  InterazioneRegistrata interazione;
  // Makes the recorder the current interaction while the test runs. It is declared after the
  // recorder and is therefore destroyed first, so it does not outlive the object it refers to.
  const InterazioneTemporanea attiva(interazione);
  EXPECT_EQ(TrasferisciQueryInDataSet("select ID from RIGHE where ID >= 100", db_, t, "FIRST", 1, 1,
                                      c.caption, nullptr, -1),
            "OK");
  EXPECT_EQ(t.RecordCount(), c.righe);
  QStringList titoli;
  for (const auto& a : interazione.avanzamenti) {
    titoli << a->richiesta.titolo;
    EXPECT_TRUE(a->chiuso);  // gone once the routine returns
    // The window ends on the zero-based index of the last row, 149 for 150 rows. A progress object
    // supplied by the caller ends on the row count instead, as TrasferisciQueryLimiteEPosizione
    // checks.
    EXPECT_EQ(a->posizione, c.righe - 1);
  }
  if (c.titoloAtteso)
    EXPECT_EQ(titoli, QStringList({QString::fromUtf8(c.titoloAtteso)}));
  else
    EXPECT_TRUE(titoli.isEmpty()) << titoli.join(',').toStdString();
}

// Without a caption the window depends on the amount of work: 50 rows show none and 150 show one
// with the default title. A caption of its own brings the window up even for 5 rows, and
// NESSUNA_BARRA suppresses it whatever the count.
INSTANTIATE_TEST_SUITE_P(
    Casi, FinestraTrasferimento,
    ::testing::Values(CasoFinestra{"PocheRigheSenzaCaption", 50, "", nullptr},
                      CasoFinestra{"MolteRigheCaptionPredefinita", 150, "",
                                   "Trasferimento in corso..."},
                      CasoFinestra{"CaptionDataAncheConPocheRighe", 5, "Listini", "Listini"},
                      CasoFinestra{"NessunaBarraMai", 150, "NESSUNA_BARRA", nullptr}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
