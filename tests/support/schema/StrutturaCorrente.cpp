/*
 * Supplies the current main database as template files and hands out copies. A template comes from
 * the fixture, its outcome read from the text beside it, or is built here by running the upgrade
 * on an empty database; the archive is a copy of that structure completed with the default
 * records. Both are kept in function statics, so each is resolved at most once per process. The
 * SQL helpers at the end report a failed statement as a test failure, except campiTabella.
 */
#include "tests/support/schema/StrutturaCorrente.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/IstruzioniFb.h"
#include "schema/StrutturaDatabase.h"
#include "schema/TDMTracciati.h"
#include "tests/support/Modelli.h"
#include "tests/support/TestSupport.h"

namespace orv::test {
namespace {

constexpr char kStrumento[] = "orv_aggiorna_struttura";

// What the tool printed while building a template: the failed statements, then its verdict.
ModelloStruttura DallaFixture(const QString& percorso) {
  ModelloStruttura m;
  m.percorso = percorso;
  QFile registro(percorso + ".txt");
  if (registro.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QStringList righe = QString::fromUtf8(registro.readAll()).split('\n', Qt::SkipEmptyParts);
    // The verdict is the last non-empty line; taking it off leaves the failed statements. Lines A,
    // B and "Struttura adeguata da ..." give eseguito true and errori A, B.
    const QString esito = righe.isEmpty() ? QString() : righe.takeLast();
    // A run that ended with errors counts too: eseguito says the steps ran, and errori says how
    // they went.
    m.eseguito = esito.startsWith("Struttura adeguata da ") ||
                 esito.startsWith("Adeguamento con errori");
    m.errori = righe;
  } else {
    // Without the register eseguito stays false and the reason lands in errori, though percorso is
    // set all the same.
    m.errori << "registro mancante: " + registro.fileName();
  }
  return m;
}

// Made on first use, so a run served wholly by the fixture creates no folder.
QTemporaryDir& CartellaPropria() {
  static QTemporaryDir cartella;  // lives for the whole run
  return cartella;
}

// The same two templates as the fixture's, built by this process.
ModelloStruttura CostruisciStruttura() {
  ModelloStruttura m;
  const QString cartella = CartellaPropria().path();
  m.percorso = creaDatabaseVuoto(cartella, "STRUTTURA.FDB");
  {
    // The block ends the handle and the module's copy of it before removeDatabase, which otherwise
    // warns that the connection is still in use.
    QSqlDatabase db = apriDatabase(m.percorso, "modello_struttura");
    TDMTracciati t;
    t.Connessione = db;
    t.TitoloApplicazione = TitoloProgrammaPrincipale;
    t.CartellaProgramma = cartella;
    t.CartellaLog = cartella;
    m.eseguito = t.ControlloTracciati();
    m.errori = t.StringListErrori;
    db.close();
  }
  QSqlDatabase::removeDatabase("modello_struttura");
  return m;
}

ModelloStruttura CostruisciArchivio(const ModelloStruttura& struttura) {
  ModelloStruttura m;
  m.percorso = QDir(CartellaPropria().path()).filePath("ARCHIVIO.FDB");
  // QFile::copy refuses to overwrite, so any earlier file has to go first.
  QFile::remove(m.percorso);
  EXPECT_TRUE(QFile::copy(struttura.percorso, m.percorso));
  {
    QSqlDatabase db = apriDatabase(m.percorso, "modello_archivio");
    StrutturaDatabase s(CartellaPropria().path());
    s.tracciati().TitoloApplicazione = TitoloProgrammaPrincipale;
    m.eseguito = s.ControlloTracciati(db, VersioneArchiviCorrente);
    if (s.RecordPredefinitiDaCompletare(db)) s.DoRecordPredefiniti(db, &m.errori);
    // Refused default records fail the test at once, while building the structure only lists its
    // errors for the caller.
    EXPECT_TRUE(m.errori.isEmpty()) << m.errori.join('\n').toStdString();
    db.close();
  }
  QSqlDatabase::removeDatabase("modello_archivio");
  return m;
}

}  // namespace

const ModelloStruttura& modelloStrutturaCorrente(Modello modello) {
  static const ModelloStruttura struttura = [] {
    const QString f = modelloDellaFixture("STRUTTURA.FDB", kStrumento);
    return f.isEmpty() ? CostruisciStruttura() : DallaFixture(f);
  }();
  // Returns before the archive's static is reached, so tests that need only the structure do not
  // pay for the archive.
  if (modello == Modello::Struttura) return struttura;
  static const ModelloStruttura archivio = [] {
    const QString f = modelloDellaFixture("ARCHIVIO.FDB", kStrumento);
    // This call comes back into the function while archivio is being initialised. It is sound
    // because the request for Struttura returns above; entering the same initialiser again would
    // be undefined behaviour.
    return f.isEmpty() ? CostruisciArchivio(modelloStrutturaCorrente(Modello::Struttura))
                       : DallaFixture(f);
  }();
  return archivio;
}

QString copiaDatabaseCorrente(const QString& cartella, const QString& nome, Modello modello) {
  return copiaModello(modelloStrutturaCorrente(modello).percorso, cartella, nome);
}

namespace {
// Binds by position; on false the reason is in q.lastError().
bool prepara(QSqlQuery& q, const QString& sql, const QVariantList& parametri) {
  if (!q.prepare(sql)) return false;
  for (const QVariant& p : parametri) q.addBindValue(p);
  return q.exec();
}
}  // namespace

QVariant valore(QSqlDatabase& db, const QString& sql, const QVariantList& parametri) {
  QSqlQuery q(db);
  if (!prepara(q, sql, parametri)) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    // The same empty value as for a query with no rows; only the recorded failure tells them
    // apart.
    return {};
  }
  return q.next() ? q.value(0) : QVariant();
}

QStringList campiTabella(QSqlDatabase& db, const QString& tabella) {
  QSqlQuery q(db);
  QStringList campi;
  // The name must match the catalogue's spelling, upper case for unquoted names. TRIM removes the
  // padding of the system column. An unknown table and a failed query both give an empty list.
  if (prepara(q,
              "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
              "ORDER BY RDB$FIELD_POSITION",
              {tabella}))
    while (q.next()) campi << q.value(0).toString();
  return campi;
}

bool eseguiSql(QSqlDatabase& db, const QString& sql, const QVariantList& parametri) {
  // Structure statements through the upgrade's runner: the driver hides a failed commit.
  static const QRegularExpression ddl("^\\s*(CREATE|ALTER|DROP|RECREATE)\\b",
                                      QRegularExpression::CaseInsensitiveOption);
  // Only the first word decides, in either case: "alter table ..." takes this path, "insert ..."
  // does not. A statement with parameters goes through the ordinary query below, as the runner
  // takes only text.
  if (parametri.isEmpty() && ddl.match(sql).hasMatch()) {
    const bool ok = EseguiControllato(db, sql);
    if (!ok) ADD_FAILURE() << sql.toStdString();
    return ok;
  }
  QSqlQuery q(db);
  const bool ok = prepara(q, sql, parametri);
  if (!ok) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return ok;
}

}  // namespace orv::test
