#include "tests/bridges/SupportoPonti.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/core/TDM.h"
#include "core/util/OggettiDB.h"
#include "schema/TDMTracciati.h"
#include "tests/support/TestSupport.h"

namespace orv::test {

QString CartellaBin() { return QStringLiteral(ORV_BIN_DIR); }

// Climbs from the program folder to its parent and enters tests/bridges/; an empty variant gives
// that folder itself, a name gives the subfolder so called.
QString CartellaSostitutoTarvessa(const QString& variante) {
  QDir d(QStringLiteral(ORV_BIN_DIR));
  d.cdUp();
  return d.filePath(QStringLiteral("tests/bridges/") + variante);
}

// Connection names are shared by the whole process in Qt, so a random part keeps two folders from
// taking each other's connection. The configuration already names LUDRAFIN.FDB, though the file
// appears only with creaContabilita().
CartellaProgramma::CartellaProgramma()
    : connessione_("contabilita_" + QUuid::createUuid().toString(QUuid::Id128)) {
  QFile f(fileConfigurazione());
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Generale]\r\nProtocol=Local\r\n[Ludrafin]\r\nDatabase=" +
          file("LUDRAFIN.FDB").toUtf8() + "\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\n");
  f.close();
  qputenv("ORV_REGISTRO_SOSTITUTI", QFile::encodeName(file("registro.txt")));
}

// The connection is closed and removed here, in the body, because the temporary folder with the
// database file is deleted afterwards, with the members. Passing false avoids reopening a
// connection just to close it, and the temporary handle is gone before removeDatabase runs.
CartellaProgramma::~CartellaProgramma() {
  if (QSqlDatabase::contains(connessione_)) {
    QSqlDatabase::database(connessione_, false).close();
    QSqlDatabase::removeDatabase(connessione_);
  }
}

QString CartellaProgramma::file(const QString& nome) const {
  return QDir(dir_.path()).filePath(nome);
}

void CartellaProgramma::collega(const QString& origine, const QString& nome) {
  EXPECT_TRUE(QFile::link(QDir(origine).filePath(nome), file(nome))) << nome.toStdString();
}

void CartellaProgramma::collegaTarvessa(const QString& variante) {
  // A copy, not a link: the library stays loaded until the process ends, and the loader takes a
  // file it already holds for the same library. Each folder's own file loads afresh, as in a
  // program just started, whichever tests of this process loaded the stand-in before.
  const QString nome = QStringLiteral("libTarvessa.so");
  EXPECT_TRUE(QFile::copy(QDir(CartellaSostitutoTarvessa(variante)).filePath(nome), file(nome)))
      << nome.toStdString();
}

void CartellaProgramma::collegaBridge(const char* nomeLibreria) {
  collega(CartellaBin(), QString::fromLatin1(nomeLibreria));
}

// Creation comes first and the data module's AfterCreate() works on the result; if creation fails,
// the assertion leaves the function before that step.
void CartellaProgramma::creaContabilita() {
  QString errore;
  ASSERT_TRUE(contabilita::StrutturaLudrafin::CreaDatabase(file("LUDRAFIN.FDB"), "SYSDBA",
                                                           "masterkey", &errore))
      << errore.toStdString();
  contabilita::TDM tdm(percorso());
  tdm.AfterCreate();
}

// The settings are loaded before the keys are written and saved once after the last. A failed
// connection ends the function with nothing written.
void CartellaProgramma::impostaContabilita(
    const QList<std::tuple<QString, QString, QString>>& valori) {
  contabilita::TDM tdm(percorso());
  ASSERT_TRUE(tdm.ConnettiDB(tdm.FileConfigurazione()));
  tdm.LoadIniFile();
  for (const auto& [sezione, chiave, valore] : valori)
    tdm.WriteStringIniFile(sezione, chiave, valore);
  tdm.SaveIniFile();
}

// Opened at the first request and reused later, so a test that never looks into the database holds
// no connection of its own on it.
QSqlDatabase CartellaProgramma::contabilita() {
  if (QSqlDatabase::contains(connessione_)) return QSqlDatabase::database(connessione_);
  return apriDatabase(file("LUDRAFIN.FDB"), connessione_);
}

QStringList CartellaProgramma::registro() const {
  QFile f(file("registro.txt"));
  // A missing file means that nothing has been logged yet, or that the log was just emptied, and
  // counts as an empty list rather than an error.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList CartellaProgramma::registro(const QString& base) const {
  QStringList r;
  // The space after the base makes the match exact: "DLL_KQ" does not pick up lines of a library
  // whose name merely starts that way.
  for (const QString& riga : registro())
    if (riga.startsWith(base + u' ')) r << riga;
  return r;
}

void CartellaProgramma::svuotaRegistro() const { QFile::remove(file("registro.txt")); }

// The interaction is passed on by address, so the caller must keep it alive longer than the module
// returned.
std::unique_ptr<TDM_RK> NuovoDM(const CartellaProgramma& c, Interazione& interazione) {
  auto dm = std::make_unique<TDM_RK>(nullptr, c.percorso(), c.file("utente"));
  dm->setInterazione(&interazione);
  return dm;
}

namespace {

// The result follows the order of the structure lists, not that of `nomi`. A name that is not
// found adds nothing, which the caller notices by comparing sizes.
QList<Tabella> tabelleScelte(const QStringList& nomi) {
  QList<Tabella> scelte;
  for (const QList<Tabella>* elenco :
       {&TabelleDaAlberoArticoliADocAperti(), &TabelleDocumenti(), &TabelleDaForzaVociARicarichi(),
        &TabelleDaScadenzeATraduzioni(), &TabelleManutenzioni()})
    for (const Tabella& t : *elenco)
      if (nomi.contains(QString::fromLatin1(t.nome))) scelte << t;
  return scelte;
}

}  // namespace

QSqlDatabase ArchivioConTabelle(const QString& percorso, const QStringList& tabelle,
                                const QString& nomeConnessione) {
  QSqlDatabase db = apriDatabase(
      creaDatabaseVuoto(QFileInfo(percorso).absolutePath(), QFileInfo(percorso).fileName()),
      nomeConnessione);
  // Domains come before the tables, whose columns are defined on them.
  EXPECT_TRUE(CreaDomini(db, false));
  TDMTracciati t;
  t.Connessione = db;
  const QList<Tabella> scelte = tabelleScelte(tabelle);
  // Catches a misspelt or removed table: with three names asked and two found, the sizes differ
  // and the test fails here rather than at a later query.
  EXPECT_EQ(scelte.size(), tabelle.size());
  t.ApplicaTabelle(scelte);
  EXPECT_TRUE(t.StringListErrori.isEmpty()) << t.StringListErrori.join('\n').toStdString();
  return db;
}

// Takes the complete list of import tables, so there is no choice of names and no size to compare.
QSqlDatabase ArchivioDocumentiImportati(const QString& percorso, const QString& nomeConnessione) {
  QSqlDatabase db = apriDatabase(
      creaDatabaseVuoto(QFileInfo(percorso).absolutePath(), QFileInfo(percorso).fileName()),
      nomeConnessione);
  EXPECT_TRUE(CreaDomini(db, false));
  TDMTracciati t;
  t.Connessione = db;
  t.ApplicaTabelle(TabelleImportazioneDocumenti());
  EXPECT_TRUE(t.StringListErrori.isEmpty()) << t.StringListErrori.join('\n').toStdString();
  return db;
}

bool Esegui(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db);
  bool ok = q.prepare(sql);
  for (const QVariant& v : valori) q.addBindValue(v);
  // A statement that failed to prepare is not executed, which keeps the text of the first error
  // for the message below.
  ok = ok && q.exec();
  EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return ok;
}

QVariant Valore(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db);
  q.prepare(sql);
  for (const QVariant& v : valori) q.addBindValue(v);
  if (!q.exec()) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return {};
  }
  // Gives the first column of the first row. An answer without rows gives an invalid QVariant,
  // whose toInt() is 0, so a count and an empty answer can look the same to a caller.
  return q.next() ? q.value(0) : QVariant();
}

}  // namespace orv::test
