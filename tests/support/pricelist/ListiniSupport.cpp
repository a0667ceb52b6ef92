/*
 * Gives price-list tests a started database to work on, plus the means to feed and inspect it. A
 * template for each edition comes from the fixture or from one real start-up in this process;
 * CartellaListini copies it into a folder of its own, writes the settings that name the copy, and
 * avvia starts a module there. The free functions make input (fixed-width lines, zip bytes,
 * article rows) and read results back as single values or as a summary of the structure.
 */
#include "tests/support/pricelist/ListiniSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "pricelist/data/StrutturaListino.h"
#include "tests/support/Modelli.h"

namespace orv::test {
namespace {

// The started database of the general edition and of a wholesaler one: the fixture's, or one
// made by this process through a real start-up.
QString modello(const QString& progetto) {
  // The general edition has an empty name, so it needs a folder name of its own.
  const QString sotto = progetto.isEmpty() ? QStringLiteral("generale") : progetto;
  const QString fixture =
      modelloDellaFixture(QStringLiteral("listini/%1/Pexoral.FDB").arg(sotto), "orv_listini_db");
  if (!fixture.isEmpty()) return fixture;
  static QTemporaryDir radice;  // lives for the whole run
  const QString cartella = QDir(radice.path()).filePath(sotto);
  const QString file = QDir(cartella).filePath("Pexoral.FDB");
  // The file itself marks the template as made: later calls for the same edition stop here.
  if (QFile::exists(file)) return file;
  QDir().mkpath(cartella);
  {
    // The inner block destroys the module before the path is returned, so the file is copied only
    // after the module is gone. The interaction is declared first to outlive it.
    InterazioneRegistrata interazione;
    // A message during this start-up counts as a test failure.
    interazione.eco = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
    TDMPexoral dm(AvvioListini{cartella, progetto, QString()});
    dm.setInterazione(&interazione);
    EXPECT_TRUE(dm.DataModuleCreate()) << dm.UltimoErrore().toStdString();
    dm.AfterCreate();  // the images database beside it, as the tool makes it
  }
  return file;
}

// The images database made with the started one, beside it.
QString modelloImmagini(const QString& progetto) {
  // Calling modello() also makes the template when it is not there yet; the images file is then
  // its neighbour, as generale/PEXORAL_I.FDB beside generale/Pexoral.FDB.
  return QDir(QFileInfo(modello(progetto)).absolutePath()).filePath("PEXORAL_I.FDB");
}

}  // namespace

CartellaListini::CartellaListini(const QString& progetto, bool immagini) : progetto_(progetto) {
  copiaModello(modello(progetto), dir_.path(), "Pexoral.FDB");
  if (immagini) copiaModello(modelloImmagini(progetto), dir_.path(), "PEXORAL_I.FDB");
  IniFile ini(QDir(dir_.path()).filePath("CFGDB.txt"));
  ini.impostaValore("Generale", "Protocol", "Local");
  ini.impostaValore("Listini", "Database", database());
  EXPECT_TRUE(ini.salva());
}

QString CartellaListini::database() const { return QDir(dir_.path()).filePath("Pexoral.FDB"); }

// The module is given a pointer to interazione_, whose callback captures this object, so the
// CartellaListini must outlive what is returned. Only DataModuleCreate runs here; AfterCreate is
// left to the caller.
std::unique_ptr<TDMPexoral> CartellaListini::avvia(bool* ok) {
  auto dm = std::make_unique<TDMPexoral>(AvvioListini{dir_.path(), progetto_, QString()});
  interazione_.eco = [this](const QString& t) { avvisi << t; };
  dm->setInterazione(&interazione_);
  const bool riuscito = dm->DataModuleCreate();
  // A caller that passes ok expects a possible refusal and judges it itself; otherwise a refusal
  // fails the test. The module is returned in both cases, so UltimoErrore can still be read.
  if (ok)
    *ok = riuscito;
  else
    EXPECT_TRUE(riuscito) << dm->UltimoErrore().toStdString();
  return dm;
}

// Positions in the layout count from 1, and each value is padded or cut to its width, so the
// record length never shifts. With start 3 and width 4, "AB" fills columns 3 to 6 as "AB" and two
// blanks, and "ABCDE" becomes "ABCD". Names the layout lacks are ignored. Latin-1 keeps one byte
// per character.
QByteArray RigaFissa(const TracciatoFisso& t, const QHash<QString, QString>& campi) {
  QString r(t.lunghezzaRecord(), u' ');
  for (const CampoFisso& c : t.campi())
    if (campi.contains(c.nome)) r.replace(c.inizio - 1, c.lunghezza, campi[c.nome].leftJustified(c.lunghezza, u' ', true));
  return r.toLatin1() + "\r\n";
}

QByteArray ZipDi(const QString& cartella, const QList<std::pair<QString, QByteArray>>& file) {
  const QString dir = QDir(cartella).filePath(QStringLiteral("zip_fatti"));
  // Cleared before and after, so files of an earlier call cannot mix in. Names must be plain,
  // since no subfolders are made, and archivio.zip is taken by the archive itself.
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  QStringList nomi;
  for (const auto& [nome, dati] : file) {
    QFile f(QDir(dir).filePath(nome));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dati);
    nomi << f.fileName();
  }
  const QString archivio = QDir(dir).filePath(QStringLiteral("archivio.zip"));
  EXPECT_TRUE(creaZip(archivio, nomi));
  QFile a(archivio);
  const QByteArray r = a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray();
  a.close();
  QDir(dir).removeRecursively();
  return r;
}

// ASSERT_ macros leave the function at once, which is why it returns void. All rows go in one
// transaction.
void InserisciArticoli(QSqlDatabase& db, const QString& prefisso, const QList<Articolo>& articoli) {
  ASSERT_TRUE(db.transaction());
  QHash<QString, QSqlQuery> preparate;
  for (const Articolo& a : articoli) {
    const QString tabella = GetNomeTabella(prefisso, a.sigla);
    // The sigla chooses the table, so one list may span several; each table's insert is prepared
    // once and reused for its later rows.
    if (!preparate.contains(tabella)) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.prepare(QStringLiteral("insert into %1 (SIGLACODICE, SIGLA, CODICE, "
                                           "DESCRIZIONE, EAN, EANCONFEZIONE, CODICE2, PRZPUBBLICO) "
                                           "values (?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(tabella)))
          << q.lastError().text().toStdString();
      preparate.insert(tabella, q);
    }
    QSqlQuery& q = preparate[tabella];
    // Values are bound by position, in the order of the column list. The first joins two fields:
    // sigla "ABC" and codice "123" give "ABC123".
    q.addBindValue(a.sigla + a.codice);
    q.addBindValue(a.sigla);
    q.addBindValue(a.codice);
    q.addBindValue(a.descrizione);
    q.addBindValue(a.ean);
    q.addBindValue(a.eanConf);
    q.addBindValue(a.codice2);
    q.addBindValue(a.prezzo);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  // Releases the prepared statements before the transaction ends.
  preparate.clear();
  ASSERT_TRUE(db.commit());
}

QVariant ValoreSql(QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  for (const QVariant& v : valori) q.addBindValue(v);
  EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  // A statement without rows gives an invalid QVariant and is not a failure.
  return q.next() ? q.value(0) : QVariant();
}

void EseguiSql(QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  for (const QVariant& v : valori) q.addBindValue(v);
  EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QString FotografiaStruttura(QSqlDatabase& db) {
  QStringList parti;
  // The order fixes each value's place in the text. These are counts, not names, so a renamed
  // column leaves the text unchanged. Firebird adds a row to RDB$FORMATS when a table's layout
  // changes, so an alteration shows there even if the column count ends up equal.
  for (const char* s :
       {"select count(*) from RDB$RELATION_FIELDS where RDB$SYSTEM_FLAG = 0",
        "select count(*) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
        "select count(*) from RDB$RELATION_CONSTRAINTS",
        "select count(*) from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
        "select count(*) from RDB$FORMATS",
        "select count(*) from RDB$FIELDS where RDB$FIELD_NAME not starting with 'RDB$'",
        "select count(*) from TRACCIATO", "select max(VERSIONE_PRG) from TRACCIATO",
        "select count(*) from SCHEDESCONTO"})
    parti << ValoreSql(db, QString::fromLatin1(s)).toString();
  return parti.join('|');
}

}  // namespace orv::test
