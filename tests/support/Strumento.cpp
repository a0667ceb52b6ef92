/*
 * Runs a command-line tool to its end and collects its exit code and output, and runs single SQL
 * statements on a database file in between. Both report failures through non-fatal expectations,
 * so the caller still gets a result.
 */
#include "tests/support/Strumento.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include "tests/support/TestSupport.h"

namespace orv::test {

EsitoStrumento eseguiStrumento(const QString& programma, const QStringList& argomenti,
                               const AvvioStrumento& avvio) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FIREBIRD", cartellaFirebird());
  if (!avvio.utente.isEmpty()) env.insert("XDG_DATA_HOME", avvio.utente);
  // Removals come before additions, so a variable named in both lists ends up set. Either list can
  // also override the FIREBIRD folder set above.
  for (const QString& v : avvio.senza) env.remove(v);
  for (const auto& [nome, valore] : avvio.con) env.insert(nome, valore);
  p.setProcessEnvironment(env);
  p.start(programma, argomenti);
  p.write(avvio.ingresso);
  p.closeWriteChannel();
  EsitoStrumento e;
  const bool finito = p.waitForFinished(avvio.attesa);
  EXPECT_TRUE(finito) << programma.toStdString() << " " << argomenti.join(' ').toStdString();
  if (!finito) {
    p.kill();
    p.waitForFinished(5000);
  }
  // A tool that never started gives -1 too, since the wait fails for it.
  e.codice = finito && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  e.uscita = p.readAllStandardOutput();
  e.documento = QJsonDocument::fromJson(e.uscita);
  // Output that is a JSON array leaves this empty; the document still holds it.
  e.json = e.documento.object();
  e.errori = QString::fromUtf8(p.readAllStandardError());
  return e;
}

QVariant sqlSuFile(const QString& percorso, const QString& testo, const QVariantList& valori) {
  QVariant v;
  {
    // The query and the connection object must be gone before removeDatabase, hence the block.
    QSqlDatabase db = apriDatabase(percorso, "sql_su_file");
    QSqlQuery q(db);
    bool ok = q.prepare(testo);
    for (const QVariant& x : valori) q.addBindValue(x);
    ok = ok && q.exec();
    EXPECT_TRUE(ok) << testo.toStdString() << ": " << q.lastError().text().toStdString();
    // A select without rows leaves the result null.
    if (ok && q.isSelect() && q.next()) v = q.value(0);
  }
  QSqlDatabase::removeDatabase("sql_su_file");
  return v;
}

}  // namespace orv::test
