/*
 * Checks an encrypted SQLite wrapper living in one process with Qt's own SQLite driver: neither
 * may replace the other, pages on disk must need the key, and a wrong key or a damaged file must
 * be refused on opening. Files live in temporary directories, and a writing connection goes out of
 * scope before its file is read again. Queries return optionals, empty on failure, and the
 * connection keeps the error text.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <ostream>

#include "platform/SqlCipher.h"

namespace {

using orv::SqlCipher;

QString versioneSqliteDiQt() {
  QString v;
  {
    // The inner scope destroys the connection handle and the query before removeDatabase, which
    // would otherwise warn that the connection is still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "versione_qt");
    db.setDatabaseName(":memory:");
    if (db.open()) {
      QSqlQuery q(db);
      if (q.exec("SELECT sqlite_version()") && q.next()) v = q.value(0).toString();
    }
  }
  QSqlDatabase::removeDatabase("versione_qt");
  return v;
}

// Returns the first 16 bytes, where an unencrypted SQLite file carries its fixed signature, or
// nothing if the file cannot be opened.
QByteArray intestazione(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}

TEST(SqlCipher, NonSostituisceLoSqliteDiQt) {
  const QString prima = versioneSqliteDiQt();
  SqlCipher c;
  ASSERT_TRUE(c.disponibile());
  ASSERT_TRUE(c.apri(":memory:", "k", false));
  const auto v = c.esegui("PRAGMA cipher_version");
  ASSERT_TRUE(v && !v->righe.isEmpty()) << c.ultimoErrore().toStdString();
  EXPECT_FALSE(v->righe[0][0].toString().isEmpty());
  // Asked again while the encrypted connection is still open, to show that Qt's driver keeps its
  // own library.
  EXPECT_EQ(versioneSqliteDiQt(), prima);
  EXPECT_FALSE(prima.isEmpty());
}

TEST(SqlCipher, PagineCifrateLeggibiliSoloConLaChiave) {
  QTemporaryDir dir;
  const QString file = dir.filePath("conv.db");
  {
    SqlCipher c;
    EXPECT_FALSE(c.apri(file, "segreta", false));  // missing and not to be created
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_TRUE(c.apri(file, "segreta", true));
    ASSERT_TRUE(c.eseguiScript("CREATE TABLE T (A TEXT, B INTEGER, C REAL, D BLOB, E TEXT)"));
    ASSERT_TRUE(c.esegui("INSERT INTO T VALUES (?, ?, ?, ?, ?)",
                         {QString::fromUtf8("perché €"), 42, 1.5, QByteArray("\x00\x01", 2),
                          QVariant()}));
  }
  EXPECT_NE(intestazione(file), QByteArray("SQLite format 3\0", 16));

  SqlCipher c;
  ASSERT_TRUE(c.apri(file, "segreta", false));
  const auto r = c.esegui("SELECT A, B, C, D, E FROM T WHERE B = ?1", {42});
  ASSERT_TRUE(r) << c.ultimoErrore().toStdString();
  EXPECT_EQ(r->colonne, (QStringList{"A", "B", "C", "D", "E"}));
  ASSERT_EQ(r->righe.size(), 1);
  EXPECT_EQ(r->righe[0][0].toString(), QString::fromUtf8("perché €"));
  EXPECT_EQ(r->righe[0][1].toLongLong(), 42);
  EXPECT_DOUBLE_EQ(r->righe[0][2].toDouble(), 1.5);
  EXPECT_EQ(r->righe[0][3].toByteArray(), QByteArray("\x00\x01", 2));
  EXPECT_TRUE(r->righe[0][4].isNull());
  // Text written by an outside program in the Windows code page still reads right.
  const auto ansi = c.esegui("SELECT CAST(x'5065726368E8' AS TEXT)");
  ASSERT_TRUE(ansi);
  // The bytes spell Perch followed by E8, which is not valid UTF-8 on its own but is è in
  // Windows-1252, so the reader has to fall back to that code page.
  EXPECT_EQ(ansi->righe[0][0].toString(), QString::fromUtf8("Perchè"));
  EXPECT_FALSE(c.esegui("SELECT * FROM MANCA"));
  EXPECT_FALSE(c.ultimoErrore().isEmpty());
  EXPECT_TRUE(c.aperto());  // a failed statement leaves the connection usable
}

struct CasoChiave {
  const char* nome;
  QByteArray chiave;
  const char* contenuto;  // "" a real database made under "giusta"
  bool apre;
};
void PrintTo(const CasoChiave& c, std::ostream* os) { *os << c.nome; }

class Chiave : public ::testing::TestWithParam<CasoChiave> {};

TEST_P(Chiave, FallisceGiaAllApertura) {
  const CasoChiave& c = GetParam();
  QTemporaryDir dir;
  const QString file = dir.filePath("x.db");
  if (*c.contenuto) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sixteen bytes repeated 300 times make 4800, so the damaged file is neither empty nor tiny.
    f.write(QByteArray(c.contenuto).repeated(300));
  } else {
    SqlCipher w;
    ASSERT_TRUE(w.apri(file, "giusta", true));
    ASSERT_TRUE(w.eseguiScript("CREATE TABLE T (A)"));
  }
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray prima = f.readAll();
  f.close();
  SqlCipher s;
  // SQLite reads pages lazily, and a wrong key would normally surface only at the first query;
  // apri must find it out by itself.
  EXPECT_EQ(s.apri(file, c.chiave, false), c.apre) << s.ultimoErrore().toStdString();
  EXPECT_EQ(s.aperto(), c.apre);
  // Every string contains the empty one, so the check would fail for a case without a key.
  if (!c.chiave.isEmpty()) {
    EXPECT_FALSE(s.ultimoErrore().contains(QString::fromUtf8(c.chiave)));  // never the key
  }
  // Closing comes before the second read so that anything written on close would show up in the
  // comparison.
  s.chiudi();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), prima);  // a failed opening leaves the file as it was
}

// FileDanneggiato uses the same key that opens the real database, so only the content can cause
// its refusal.
INSTANTIATE_TEST_SUITE_P(
    SqlCipher, Chiave,
    ::testing::Values(CasoChiave{"Giusta", "giusta", "", true},
                      CasoChiave{"Sbagliata", "sbagliata", "", false},
                      CasoChiave{"Nessuna", "", "", false},
                      CasoChiave{"FileDanneggiato", "giusta", "non un database ", false}));

}  // namespace
