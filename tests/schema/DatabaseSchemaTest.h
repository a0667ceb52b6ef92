#pragma once
// Fixture: a fresh copy of the current structure (as the upgrade leaves it), of the current
// archive (as a first start leaves it: the structure and the default records) or an empty
// database, in a temporary folder that also serves as the program's folder and the Desktop.
// With `server` set the copy is reached through that Firebird server instead of embedded.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>

#include "schema/TDMTracciati.h"
#include "tests/support/schema/StrutturaCorrente.h"
#include "tests/support/ServerFirebird.h"
#include "tests/support/TestSupport.h"

namespace orv::test {

class DatabaseSchema : public ::testing::Test {
 protected:
  void apriCorrente() { apri(copiaDatabaseCorrente(dir.path())); }
  void apriArchivio() { apri(copiaDatabaseCorrente(dir.path(), "OVRK.FDB", Modello::Archivio)); }
  void apriVuoto() { apri(creaDatabaseVuoto(dir.path(), "OVRK.FDB")); }

  void apri(const QString& percorso) {
    percorsoDb = server ? server->nome(percorso) : percorso;
    nome = QStringLiteral("schema_%1").arg(reinterpret_cast<quintptr>(this));
    db = apriDatabase(percorsoDb, nome);
    tracciati = std::make_unique<TDMTracciati>();
    configura(*tracciati);
  }

  void configura(TDMTracciati& t) {
    t.Connessione = db;
    t.TitoloApplicazione = TitoloProgrammaPrincipale;
    t.CartellaProgramma = dir.path();
    t.CartellaLog = dir.filePath("Desktop");
  }

  void creaMarker(const char* nomeFile) {
    QFile f(dir.filePath(nomeFile));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ZEZAZIZ\r\n");
  }

  int righeTracciati() { return valore(db, "SELECT COUNT(*) FROM TRACCIATI").toInt(); }

  void TearDown() override {
    tracciati.reset();
    if (db.isValid()) db.close();
    db = QSqlDatabase();
    if (!nome.isEmpty()) QSqlDatabase::removeDatabase(nome);
  }

  QTemporaryDir dir;
  const ServerFirebird* server = nullptr;  // not owned; its SYSDBA password is "masterkey"
  QString percorsoDb;  // as the client library takes it
  QString nome;
  QSqlDatabase db;
  std::unique_ptr<TDMTracciati> tracciati;
};

}  // namespace orv::test
