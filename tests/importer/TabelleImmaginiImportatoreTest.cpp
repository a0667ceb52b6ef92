// The partition tables and the picture flags kept by the importer, on its own connections to a
// copy of a started price-list database.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "importer/UDMMolvrade.h"
#include "pricelist/data/StrutturaListino.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::EseguiSql;
using orv::test::ValoreSql;

// Runs the importer's data module against a copy of a price-list database and reads the results
// straight from the tables. The schema tests compare a five-number summary, taken from Firebird's
// system tables, before and after a group's partitions are created. The picture tests add articles
// and rows of the picture database, let AssegnaFlagImmaginiAListino turn these into the IMMAGINI
// column of the partitions, then check column and summary. SetUp must connect before any of this,
// so the derived fixture runs the base one first.
class TabelleImportatore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false));
  }
  int conta(const QString& sql, const QVariantList& valori = {}) {
    return ValoreSql(dm.Connessione(), sql, valori).toInt();
  }
  // Tables, columns, active indexes and active triggers of the partitions named `prefisso`_x
  // (one character after the underscore: the list's word-index tables are not partitions).
  std::string struttura(const QString& prefisso) {
    // The escaped underscore is literal and the second stands for one character: EDIL_A matches,
    // EDIL_AB does not. The trim in the queries is needed because system names are padded with
    // blanks.
    const QVariantList p{prefisso + "\\__"};
    // The fifth number counts primary keys.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(conta("select count(*) from RDB$RELATIONS where trim(RDB$RELATION_NAME) like ? escape '\\'", p))
        .arg(conta("select count(*) from RDB$RELATION_FIELDS where trim(RDB$RELATION_NAME) like ? escape '\\'", p))
        .arg(conta("select count(*) from RDB$INDICES where trim(RDB$RELATION_NAME) like ? escape '\\' and "
                   "coalesce(RDB$INDEX_INACTIVE, 0) = 0 and RDB$INDEX_NAME not starting with 'RDB$'", p))
        .arg(conta("select count(*) from RDB$TRIGGERS where trim(RDB$RELATION_NAME) like ? escape '\\' and "
                   "trim(RDB$TRIGGER_NAME) like '%\\_CFIELDS' escape '\\' and RDB$TRIGGER_INACTIVE = 0", p))
        .arg(conta("select count(*) from RDB$RELATION_CONSTRAINTS where trim(RDB$RELATION_NAME) like ? "
                   "escape '\\' and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'", p))
        .toStdString();
  }
  // Declared before dm, which is built on its folder and is destroyed first.
  orv::test::CartellaListini cartella;
  orv::TDMMolvrade dm{cartella.cartella()};
};

TEST_F(TabelleImportatore, GruppoNuovoVentisettePartizioniSenzaChiavePoiNullaDiNuovo) {
  EXPECT_EQ(struttura("EDIL"), "0 0 0 0 0");
  ASSERT_TRUE(dm.CreaTabellaListino("Edil"));
  // Per table that makes 52 columns (1404 / 27), 9 indexes (243 / 27) and one trigger.
  EXPECT_EQ(struttura("EDIL"), "27 1404 243 27 0");
  const int oggetti = conta("select count(*) from RDB$RELATIONS");
  // The same group in another case: nothing is created again, so the total stays.
  ASSERT_TRUE(dm.CreaTabellaListino("EDIL"));
  EXPECT_EQ(conta("select count(*) from RDB$RELATIONS"), oggetti);
  // Only the Metel partitions carry a key, one per table.
  EXPECT_EQ(struttura("MET"), "27 1404 270 27 27");
  EXPECT_EQ(conta("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = 'PK_MET_Q'"), 1);
}

TEST_F(TabelleImportatore, GruppoRifiutatoSoloIlMessaggioNessunaIstruzione) {
  const int oggetti = conta("select count(*) from RDB$RELATIONS");
  // Counting all relations shows a table created as well as one dropped.
  EXPECT_FALSE(dm.CreaTabellaListino("X; drop table ELENCOLIS"));
  EXPECT_TRUE(dm.UltimoErrore().startsWith("Nome del listino non valido"));
  EXPECT_EQ(conta("select count(*) from RDB$RELATIONS"), oggetti);
}

class ImmaginiImportatore : public TabelleImportatore {
 protected:
  void SetUp() override {
    TabelleImportatore::SetUp();
    ASSERT_TRUE(dm.ApriDatabaseImmagini());
    ASSERT_TRUE(dm.CreaTabellaListino("EDIL"));
    // ABB1 is the start of ABB12, to catch a match by prefix; two articles carry a barcode, each
    // in a different field.
    QList<orv::test::Articolo> articoli{{"ABB", "1", "A", "", "", ""},
                                        {"ABB", "12", "B", "", "", ""},
                                        {"ABB", "2", "C", "", "", ""},
                                        {"3M", "7", "D", "8001234567890", "", ""},
                                        {"ZET", "4", "E", "", "8009999999990", ""}};
    orv::test::InserisciArticoli(dm.Connessione(), "EDIL", articoli);
  }
  void allega(const QString& codice, const QString& estensione) {
    EseguiSql(dm.Connessione_Immagini(),
              "insert into IMMAGINI (ID, LISTINO, CODICE, ESTENSIONE) values (0, 'EDIL', ?, ?)",
              {codice, estensione});
  }
  // The partition depends on the code, so GetNomeTabella picks the table to read.
  int flag(const QString& codice) {
    return conta(QStringLiteral("select IMMAGINI from %1 where SIGLACODICE = ?")
                     .arg(orv::GetNomeTabella("EDIL", codice)),
                 {codice});
  }
};

TEST_F(ImmaginiImportatore, FotoEPdfTreDueFotoUnoCodiceABarreVuotoNiente) {
  allega("ABB1", "PDF");
  allega("ABB1", "JPG");
  allega("ABB2", "JPG");
  allega("ABB2", "PNG");
  allega("8001234567890", "JPG");  // 13 digits: the barcode, in whatever partition
  allega("8009999999990", "pdf");  // the package barcode
  allega("", "JPG");               // an empty code marks nothing
  ASSERT_TRUE(dm.AssegnaFlagImmaginiAListino("EDIL", nullptr, false)) << dm.UltimoErrore().toStdString();
  // A photo counts 1 and a PDF 2: PDF and JPG give 3, while JPG and PNG give 1, not 2, as the
  // kinds are combined and not the files added up.
  EXPECT_EQ(flag("ABB1"), 3);
  EXPECT_EQ(flag("ABB12"), 0);  // the code is matched exactly, not as a prefix
  EXPECT_EQ(flag("ABB2"), 1);
  EXPECT_EQ(flag("3M7"), 1);
  EXPECT_EQ(flag("ZET4"), 2);
  // Trigger and indexes are active again after the reset.
  EXPECT_EQ(struttura("EDIL"), "27 1404 243 27 0");
}

// A partition the reset cannot update: nothing changes and trigger and indexes are back on.
TEST_F(ImmaginiImportatore, AzzeramentoFallitoRiattivaTuttoENonCambiaNulla) {
  allega("ABB1", "JPG");
  // A flag set beforehand: if a reset of EDIL_A outlived the failure on EDIL_Z, this 2 would be
  // gone.
  EseguiSql(dm.Connessione(), "update EDIL_A set IMMAGINI = 2 where SIGLACODICE = 'ABB2'");
  EseguiSql(dm.Connessione(), "alter table EDIL_Z drop IMMAGINI");
  EXPECT_FALSE(dm.AssegnaFlagImmaginiAListino("EDIL", nullptr, false));
  EXPECT_FALSE(dm.UltimoErrore().isEmpty());
  EXPECT_EQ(flag("ABB2"), 2);
  EXPECT_EQ(flag("ABB1"), 0);
  // One column fewer than 1404, the one dropped above; the active indexes and triggers are as many
  // as before.
  EXPECT_EQ(struttura("EDIL"), "27 1403 243 27 0");
}

TEST_F(ImmaginiImportatore, RicercaEsattaOBarcodeSenzaToccareIlCatalogo) {
  EseguiSql(dm.Connessione(),
            "insert into ELENCOLIS (GRUPPO, SIGLA) values ('COMET', 'BNN')");
  EseguiSql(dm.Connessione(),
            "insert into ELENCOLIS (GRUPPO, SIGLA) values ('COMET', 'ASS')");
  struct Caso {
    QString codice;
    int righe;
    QString primo;
  };
  // Case and outer blanks do not count, a prefix finds nothing, and a quote in the code is matched
  // as text rather than ending the literal.
  for (const Caso& c : {Caso{"abb1", 1, "ABB1"}, Caso{"ABB", 0, ""},
                        Caso{"8001234567890", 1, "3M7"}, Caso{" 8009999999990 ", 1, "ZET4"},
                        Caso{"", 0, ""}, Caso{"ABB1' or '1'='1", 0, ""}}) {
    orv::QueryListino q;
    EXPECT_EQ(dm.PreparaQuery(q, {}, "EDIL", c.codice), c.righe) << c.codice.toStdString();
    EXPECT_EQ(q.tag, c.righe);
    // The query must be left before its first row, or next() would skip the one result.
    EXPECT_EQ(q.query.next() ? q.query.value("SIGLACODICE").toString() : QString(), c.primo);
  }
  EXPECT_EQ(conta("select count(*) from ELENCOLIS where GRUPPO = 'COMET'"), 2);
}

}  // namespace
