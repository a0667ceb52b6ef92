// Attachment rows of the main data module's memory table written to the external-documents
// store as each is posted.
#include "documents/attachments/ServiziAllegati.h"
#include "platform/dataset/MemTable.h"
#include "tests/masterdata/SupportoAnagrafiche.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::MemTable;

// Each test starts with the main data module connected to a new, empty DOCEXT database. Riga posts
// rows to the memory table, and DocExt then queries the store itself, so the checks see what a
// post really wrote.
class AllegatiInMemoria : public orv::test::SuDatabase {
 protected:
  void SetUp() override {
    dm.ConneDocExt.setDatabaseName(orv::test::creaDatabaseVuoto(dir.path(), "DOCEXT.FDB"));
    dm.ConneDocExt.setUserName("SYSDBA");
    dm.ConneDocExt.setPassword("masterkey");
    dm.ConneDocExt.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    ASSERT_TRUE(dm.ConneDocExt.open());
    orv::RegistraServiziAllegati(dm);
    ASSERT_TRUE(dm.AdeguaTracciatoTabellaPerDocExt("ARTICOLI"));
    dm.CreaStoredProcedurePerCancellazionePerDocExt(1);
  }
  QVariant DocExt(const QString& sql) {
    QSqlQuery q(dm.ConneDocExt);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  // Each call uses the same ID 41 and the same digest ABC; only the table name, description and
  // content vary. Two calls therefore aim at the same owner row and the same content row.
  void Riga(const QString& tabella, const QString& descrizione, const QByteArray& contenuto) {
    MemTable& t = *dm.TMemDocSuDB;
    if (!t.Active()) t.Open();
    t.Append();
    t.SetValue("ID", 41);
    t.SetValue("PROPRIETARIO", 5);
    t.SetValue("DESCRIZIONE_DOC", descrizione);
    t.SetValue("NOME_ORIGINALE", "a.pdf");
    t.SetValue("VER", "1.0");
    t.SetValue("HASH_FK", "ABC");
    t.SetValue("DOCUMENTO", contenuto);
    t.SetValue("NOMETABELLA", tabella);
    t.Post();
  }
};

TEST_F(AllegatiInMemoria, DuePostAggiornanoLeStesseRighe) {
  Riga("articoli", "prima", "uno");
  // The upper-case name reaches the same table as the lower-case one before it. Both rows are
  // overwritten, the content too, because its key ABC has not changed.
  Riga("ARTICOLI", "seconda", "due");
  EXPECT_EQ(DocExt("select count(*) from ARTICOLI").toInt(), 1);
  EXPECT_EQ(DocExt("select DESCRIZIONE_DOC from ARTICOLI where ID=41").toString(), "seconda");
  EXPECT_EQ(DocExt("select count(*) from DOCS").toInt(), 1);
  EXPECT_EQ(DocExt("select DOCUMENTO from DOCS where HASH_PK='ABC'").toByteArray(),
            QByteArray("due"));
}

TEST_F(AllegatiInMemoria, TabellaNonDegliAllegatiRifiutata) {
  for (const char* nome : {"DOCS", "ARTICOLI; DROP TABLE DOCS", "NESSUNA", "RDB$RELATIONS"})
    Riga(nome, "x", "y");
  EXPECT_EQ(DocExt("select count(*) from ARTICOLI").toInt(), 0);
  EXPECT_EQ(DocExt("select count(*) from DOCS").toInt(), 0);
  QString errore;
  dm.TMemDocSuDB->Last();
  // Post gives Riga no result to check, so the last refused row is written again by a direct call
  // that returns the outcome and the message.
  EXPECT_FALSE(dm.ScriviRigaDocExt(*dm.TMemDocSuDB, &errore));
  EXPECT_FALSE(errore.isEmpty());
}

}  // namespace
