// The external-documents store on a real DOCEXT database: contents kept once by digest,
// versions, covers, the delete trigger, the transaction of a store, and the files it writes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "core/util/Query.h"
#include "documents/attachments/DocSuDB.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "tests/support/DatabaseVuotoTest.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::DocSuDB;

// Compresses with zlib directly at level 1, so the tests get their expected bytes and digests
// without going through the store's own compression.
QByteArray Zlib1(const QByteArray& dati) {
  uLongf n = compressBound(static_cast<uLong>(dati.size()));
  QByteArray out(static_cast<qsizetype>(n), '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n,
                      reinterpret_cast<const Bytef*>(dati.constData()),
                      static_cast<uLong>(dati.size()), 1),
            Z_OK);
  // compress2 has replaced n, the worst-case size, with the length really written. Without this
  // cut the spare zero bytes would enter each digest and comparison made from the result.
  out.resize(static_cast<qsizetype>(n));
  return out;
}

// The tests write through a DocSuDB from store() and check with valore() and righe(), which query
// the tables directly. A fault in the store's own list therefore cannot hide what is in the
// database.
class Archivio : public orv::test::DatabaseVuotoTest {
 protected:
  Archivio() : DatabaseVuotoTest(QStringLiteral("DOCEXT.FDB")) {}

  // The QFile is closed, and so flushed, when the method returns; the caller can hand the path to
  // the store at once.
  QString file(const QString& n, const QByteArray& contenuto) {
    const QString p = QDir(dir_.path()).filePath(n);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
    return p;
  }
  // The set-up needs only the table name, so the owner is given after it. Set _ID_OBJECT before
  // any insert: it is the number that ends up in PROPRIETARIO.
  std::unique_ptr<DocSuDB> store(const QString& tabella, qint64 proprietario) {
    auto s = std::make_unique<DocSuDB>(db_, tabella, dir_.filePath("utente"));
    EXPECT_TRUE(s->InitFrameDocSuDBSilenzioso());
    s->_ID_OBJECT = proprietario;
    return s;
  }
  // Values are bound to the question marks in order. A query without rows gives an invalid
  // QVariant, which toInt reads as 0 and toString as an empty text.
  QVariant valore(const QString& sql, const QVariantList& par = {}) {
    QSqlQuery q(db_);
    EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
    for (const QVariant& v : par) q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  int righe(const QString& tabella) {
    return valore("select count(*) from " + tabella).toInt();
  }
  // Deleted from another attachment, as another desk would: the trigger must be in the
  // database, not only in the attachment that made it.
  void elimina(const QString& tabella, qint64 id) {
    {
      // This handle must be gone before removeDatabase runs, hence the inner block: Qt warns that
      // the connection is still in use when a copy of it is alive at that point.
      QSqlDatabase altra = orv::test::apriDatabase(db_.databaseName(), nome_ + "_altra");
      ASSERT_TRUE(orv::EseguiSQL("delete from " + tabella + " where ID = :P0", altra,
                                 QVariantList{id}, QVariantList{orv::TipoParametro::Intero}));
    }
    QSqlDatabase::removeDatabase(nome_ + "_altra");
  }

};

TEST_F(Archivio, LoStessoFileDueVolteDueVersioniUnSoloContenuto) {
  const QByteArray contenuto = QByteArray("%PDF-1.4 schema elettrico ").repeated(4000);
  const QString pdf = file("schema.pdf", contenuto);
  auto impianti = store("IMPIANTI", 7);
  orv::RigaDocExt prima, seconda;
  ASSERT_TRUE(impianti->InserisciDocumento(pdf, {}, &prima));
  ASSERT_TRUE(impianti->InserisciDocumento(pdf, {}, &seconda));
  EXPECT_EQ(prima.VER, "1.0");
  EXPECT_EQ(seconda.VER, "2.0");
  EXPECT_EQ(prima.ESTENSIONE, "PDF");
  // The key is the upper-case hex MD5 of the compressed bytes, not of the file. Another
  // compression level would give the same file another key, and a content already stored would no
  // longer be recognised.
  const QString atteso = QString::fromLatin1(
      QCryptographicHash::hash(Zlib1(contenuto), QCryptographicHash::Md5).toHex().toUpper());
  EXPECT_EQ(prima.HASH_FK, atteso);
  EXPECT_EQ(seconda.HASH_FK, atteso);
  EXPECT_EQ(righe("DOCS"), 1);
  EXPECT_EQ(valore("select HASH_PK from DOCS").toString(), atteso);
  EXPECT_EQ(valore("select DOCUMENTO from DOCS").toByteArray(), Zlib1(contenuto));
  EXPECT_EQ(valore("select PROPRIETARIO from IMPIANTI where ID = ?", {prima.ID}).toLongLong(), 7);
  EXPECT_EQ(valore("select NOME_ORIGINALE from IMPIANTI where ID = ?", {seconda.ID}).toString(),
            "schema.pdf");

  // The second version still refers to the digest after this delete, so the content must stay. The
  // next delete removes the last reference and the content goes with it.
  elimina("IMPIANTI", prima.ID);
  EXPECT_EQ(righe("DOCS"), 1);
  elimina("IMPIANTI", seconda.ID);
  EXPECT_EQ(righe("DOCS"), 0);
}

// The owner number is 12 in both tables, yet each table starts its own versions at 1.0 while the
// content is shared. The check made on delete must therefore look for the digest across the
// tables, not just in the one that lost a row.
TEST_F(Archivio, UnContenutoPerDueProprietariRestaFinoAllUltimo) {
  const QString foto = file("foto.jpeg", QByteArray(5000, 'x'));
  auto documenti = store("documenti", 12);
  auto impianti = store("IMPIANTI", 12);
  orv::RigaDocExt doc, imp;
  ASSERT_TRUE(documenti->InserisciDocumento(foto, {}, &doc));
  ASSERT_TRUE(impianti->InserisciDocumento(foto, {}, &imp));
  EXPECT_EQ(doc.ESTENSIONE, "JPEG");
  EXPECT_EQ(doc.VER, "1.0");
  EXPECT_EQ(imp.VER, "1.0");
  EXPECT_EQ(righe("DOCS"), 1);
  elimina("DOCUMENTI", doc.ID);
  EXPECT_EQ(righe("DOCS"), 1);
  elimina("IMPIANTI", imp.ID);
  EXPECT_EQ(righe("DOCS"), 0);
}

TEST_F(Archivio, DopoLaNonaVersioneLaDecimaELUndicesima) {
  // The name holds an apostrophe: it is bound, never spliced into a statement.
  const QString f = file("l'impianto.pdf", "contenuto");
  auto s = store("IMPIANTI", 3);
  QStringList versioni;
  for (int i = 0; i < 11; ++i) {
    orv::RigaDocExt r;
    ASSERT_TRUE(s->InserisciDocumento(f, {}, &r));
    versioni << r.VER;
  }
  // The last three versions show that the maximum is taken as a number. Compared as text, 9.0
  // would still beat 10.0 and the eleventh insert would get 10.0 again.
  EXPECT_EQ(versioni.mid(8), QStringList({"9.0", "10.0", "11.0"}));
  EXPECT_EQ(righe("DOCS"), 1);
}

TEST_F(Archivio, LaCopertinaEVersioneUnoENonSiElenca) {
  const QString foto = file("foto.jpg", "pixel");
  auto s = store("IMPIANTI", 5);
  // The given texts take the place of the file's own name in the row, so foto.jpg is stored as
  // COPERTINA.
  DocSuDB::Inserimento copertina{"COPERTINA", "COPERTINA", true};
  orv::RigaDocExt a, b, c;
  ASSERT_TRUE(s->InserisciDocumento(foto, copertina, &a));
  ASSERT_TRUE(s->InserisciDocumento(foto, copertina, &b));
  // The version goes by the file's name, which no cover row carries.
  EXPECT_EQ(a.VER, "1.0");
  EXPECT_EQ(b.VER, "1.0");
  EXPECT_EQ(a.NOME_ORIGINALE, "COPERTINA");
  EXPECT_EQ(valore("select trim(IS_COPERTINA) from IMPIANTI where ID = ?", {a.ID}).toString(),
            "S");
  ASSERT_TRUE(s->InserisciDocumento(foto, {}, &c));
  EXPECT_EQ(c.VER, "1.0");
  // Owner 5 now has three rows, but the two covers are left out of the list and only the plain
  // attachment remains.
  ASSERT_TRUE(s->Carica());
  EXPECT_EQ(s->TMem().RecordCount(), 1);
  EXPECT_EQ(s->TMem().Value("ID").toLongLong(), c.ID);
  EXPECT_EQ(s->TMem().Value("NOME_ORIGINALE").toString(), "foto.jpg");
}

TEST_F(Archivio, UnFileIlleggibileNonAllegaNulla) {
  auto s = store("IMPIANTI", 7);
  QString errore;
  // The row to fill is optional, so nullptr is passed here. The failure is reported by the result
  // and the message, and neither table gains a row.
  EXPECT_FALSE(s->InserisciDocumento(dir_.filePath("manca.pdf"), {}, nullptr, &errore));
  EXPECT_FALSE(errore.isEmpty());
  EXPECT_EQ(righe("IMPIANTI"), 0);
  EXPECT_EQ(righe("DOCS"), 0);
}

TEST_F(Archivio, UnContenutoRifiutatoAnnullaAncheLaRigaDelProprietario) {
  // A content table whose key is too short for a digest: the second write of the store fails.
  ASSERT_TRUE(orv::EseguiSQL("create table DOCS (HASH_PK varchar(5) not null primary key, "
                             "DOCUMENTO blob sub_type 0)",
                             db_));
  // The short-keyed DOCS has to exist before this call, because the set-up creates the table when
  // it is absent and keeps it when present. An MD5 digest takes 32 characters, against the 5 that
  // fit the key.
  auto s = store("IMPIANTI", 7);
  QString errore;
  EXPECT_FALSE(s->InserisciDocumento(file("a.txt", "abc"), {}, nullptr, &errore));
  EXPECT_FALSE(errore.isEmpty());
  // Both writes of a store share one transaction. Without the rollback, the owner's row would
  // remain with a digest that no content carries.
  EXPECT_EQ(righe("IMPIANTI"), 0);
  // The connection is usable again afterwards.
  EXPECT_EQ(righe("DOCS"), 0);
}

// The table is made by hand with all the columns the set-up looks for. The set-up must then
// succeed without adding its trigger or its procedures, unlike for a table it has to create.
TEST_F(Archivio, UnaTabellaGiaCompletaNonSiTocca) {
  QString colonne;
  for (const char* c : {"ID BIGINT NOT NULL", "PROPRIETARIO BIGINT", "DESCRIZIONE_DOC VARCHAR(250)",
                        "NOME_ORIGINALE VARCHAR(250)", "HASH_FK VARCHAR(70)", "ESTENSIONE VARCHAR(5)",
                        "STAMPA1 CHAR(1)", "STAMPA2 CHAR(1)", "STAMPA3 CHAR(1)", "STAMPA4 CHAR(1)",
                        "DATA_INSE DATE", "VER VARCHAR(5)", "IS_COPERTINA CHAR(1)"})
    colonne += (colonne.isEmpty() ? "" : ", ") + QString::fromLatin1(c);
  ASSERT_TRUE(orv::EseguiSQL("create table CONTRATTI (" + colonne + ")", db_));
  DocSuDB s(db_, "CONTRATTI", dir_.path());
  EXPECT_TRUE(s.InitFrameDocSuDBSilenzioso());
  // Firebird keeps unquoted names in upper case in its system tables, so the name must be searched
  // in that form.
  EXPECT_EQ(valore("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME = 'CONTRATTI'")
                .toInt(),
            0);
  EXPECT_EQ(valore("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'CONTA_HASH'")
                .toInt(),
            0);
}

TEST_F(Archivio, ApreIlContenutoDecompressoSoloNellaCartellaTemporanea) {
  QByteArray contenuto;
  // The pattern runs through each value from 0 to 250, zero bytes included, so a content treated
  // as text or cut short would differ in the comparison below.
  for (int i = 0; i < 70000; ++i) contenuto += char(i * 7 % 251);
  auto s = store("OPERAZIONI", 9);
  orv::RigaDocExt r;
  ASSERT_TRUE(s->InserisciDocumento(file("misura.bin", contenuto), {}, &r));
  // A stored name with folders must not reach outside the temporary folder.
  ASSERT_TRUE(orv::EseguiSQL("update OPERAZIONI set NOME_ORIGINALE = '../../fuori.bin'", db_));
  orv::InterazioneRegistrata interazione;
  const QString scritto = s->VisualizzaDocumento(r.ID, 1, interazione);
  EXPECT_EQ(scritto, QDir(dir_.filePath("utente/Temp")).filePath("fuori.bin"));
  EXPECT_EQ(interazione.fileMostrati, QStringList{scritto});
  QFile f(scritto);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), contenuto);
  // From utente/Temp, the stored name ../../fuori.bin would lead exactly to this path. Its absence
  // shows that the folders were dropped before writing.
  EXPECT_FALSE(QFile::exists(dir_.filePath("fuori.bin")));
}

TEST_F(Archivio, UnaDescrizioneModificataSiScriveEIFlagSonoSoloSN) {
  auto s = store("DOCUMENTI", 4);
  orv::RigaDocExt r;
  ASSERT_TRUE(s->InserisciDocumento(file("offerta.pdf", "x"), {}, &r));
  ASSERT_TRUE(s->Carica());
  orv::MemTable& m = s->TMem();
  // Changes to the list reach the database through Post on the memory table; the test calls no
  // separate save.
  ASSERT_TRUE(m.Edit());
  m.SetValue("DESCRIZIONE_DOC", "Offerta firmata");
  m.SetValue("STAMPA1", "X");
  m.SetValue("STAMPA2", "S");
  ASSERT_TRUE(m.Post());
  EXPECT_EQ(valore("select DESCRIZIONE_DOC from DOCUMENTI where ID = ?", {r.ID}).toString(),
            "Offerta firmata");
  // X is not an allowed flag and is written as N, while S is kept, so the two columns joined read
  // NS.
  EXPECT_EQ(valore("select STAMPA1 || STAMPA2 from DOCUMENTI where ID = ?", {r.ID}).toString(),
            "NS");
  EXPECT_EQ(righe("DOCS"), 1);
}

// --- rules without a database -------------------------------------------------------------

struct CasoVersione {
  QStringList presenti;
  const char* attesa;
};
class ProssimaVersione : public ::testing::TestWithParam<CasoVersione> {};
// Only the whole part of a version counts and the order of the list does not: 3.5 and 2.0 give
// 4.0. Texts that are not numbers are skipped, so bozza and x.0 give 1.0, as an empty list does.
TEST_P(ProssimaVersione, InteroMassimoPiuUno) {
  EXPECT_EQ(orv::ProssimaVersione(GetParam().presenti), GetParam().attesa);
}
INSTANTIATE_TEST_SUITE_P(
    Casi, ProssimaVersione,
    ::testing::Values(CasoVersione{{}, "1.0"}, CasoVersione{{"1.0"}, "2.0"},
                      CasoVersione{{"1.0", "10.0", "2.0", "9.0"}, "11.0"},
                      CasoVersione{{"bozza", "x.0"}, "1.0"}, CasoVersione{{"3.5", "2.0"}, "4.0"}));

struct CasoNome {
  const char* nome;
  const char* atteso;
};
class NomeTabella : public ::testing::TestWithParam<CasoNome> {};
// A table name cannot be bound as a parameter, so it has to be checked before it is joined into a
// statement. Outer blanks are trimmed and letters raised; an empty result means refused. A name of
// 21 characters passes and one of 22 does not, nor does one with a leading digit, a hyphen, quotes
// or a semicolon.
TEST_P(NomeTabella, SoloNomiCheStannoNelleDDL) {
  EXPECT_EQ(orv::NomeTabellaDocExt(GetParam().nome), GetParam().atteso);
}
INSTANTIATE_TEST_SUITE_P(
    Casi, NomeTabella,
    ::testing::Values(CasoNome{"impianti", "IMPIANTI"}, CasoNome{" CONTRATTI ", "CONTRATTI"},
                      CasoNome{"A23456789012345678901", "A23456789012345678901"},
                      CasoNome{"A234567890123456789012", ""}, CasoNome{"1ABC", ""},
                      CasoNome{"DOCS; DROP TABLE DOCS", ""}, CasoNome{"A-B", ""},
                      CasoNome{"\"X\"", ""}, CasoNome{"", ""}));

struct CasoFile {
  const char* nome;
  const char* estensione;
  const char* semplice;
};
class NomiFile : public ::testing::TestWithParam<CasoFile> {};
// The extension is what follows the last dot of the plain name, in upper case and cut to five
// characters: backup becomes BACKU, which fits the VARCHAR(5) column. Both slash and backslash end
// a folder, and dots in folder names do not count. A name of dots alone gives nothing.
TEST_P(NomiFile, EstensioneENomeSemplice) {
  EXPECT_EQ(orv::EstensioneDocumento(GetParam().nome), GetParam().estensione);
  EXPECT_EQ(orv::NomeFileSemplice(GetParam().nome), GetParam().semplice);
}
INSTANTIATE_TEST_SUITE_P(
    Casi, NomiFile,
    ::testing::Values(CasoFile{"photo.jpeg", "JPEG", "photo.jpeg"},
                      CasoFile{"archive.backup", "BACKU", "archive.backup"},
                      CasoFile{"LEGGIMI", "", "LEGGIMI"},
                      CasoFile{"c:\\dati\\a.tar.gz", "GZ", "a.tar.gz"},
                      CasoFile{"../../etc/passwd", "", "passwd"}, CasoFile{"..", "", ""},
                      CasoFile{"cartella/", "", ""}));

TEST(ContenutoCompresso, StessiByteDiCompress2LivelloUnoEIndietro) {
  const QByteArray dati = QByteArray("riga di testo\r\n").repeated(1000);
  QByteArray compresso;
  ASSERT_TRUE(orv::ComprimiBytes(dati, compresso));
  // Equality byte for byte matters here, since the digest that identifies a content is computed
  // from these bytes.
  EXPECT_EQ(compresso, Zlib1(dati));
  QTemporaryDir dir_;
  const QString p = dir_.filePath("x.txt");
  ASSERT_TRUE(orv::DecomprimiInFile(compresso, p));
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), dati);
  // A cut content leaves no file behind.
  const QString q = dir_.filePath("y.txt");
  // Half of the stream never reaches zlib's end mark, so the call must fail even though the bytes
  // it did read are valid.
  EXPECT_FALSE(orv::DecomprimiInFile(compresso.left(compresso.size() / 2), q));
  EXPECT_FALSE(QFile::exists(q));
}

}  // namespace
