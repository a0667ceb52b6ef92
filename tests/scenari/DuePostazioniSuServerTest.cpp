// Two desks of one office on the Firebird server, each with its own program folder: both
// start on a new server together, each makes its own invoices while the other makes its own,
// and each posts its invoices' first-note rows to the one accounting database. The invoices'
// numbers stay unique and consecutive in their series, none is lost, every first-note row is
// marked with its registration, and the journal holds every registration once, balanced, with
// its own protocol.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <memory>

#include "tests/scenari/Installazione.h"
#include "tests/support/ServerFirebird.h"

namespace {

using namespace orv;
using orv::test::Esecuzione;
using orv::test::PrimoValore;

constexpr int kFatturePerPostazione = 4;
constexpr qint64 kClienti[] = {9001, 9002};  // desk A's customer and desk B's

// Every database of the folder on the server: the same files for both desks.
QByteArray Configurazione(const test::ServerFirebird& server) {
  QByteArray c = server.generale();
  for (const auto& [sezione, file] :
       {std::pair{"ARCHIVIO", "OVRK.FDB"}, std::pair{"DOCEXTOV", "DOCEXT.FDB"},
        std::pair{"LUDRAFIN", "LUDRAFIN.FDB"}, std::pair{"DOCUMENTI_IMPORTATI", "IMPORTATI.FDB"}})
    c += "[" + QByteArray(sezione) + "]\nDatabase=" +
         QFile::encodeName(QDir(server.cartellaDati()).filePath(file)) + "\n";
  return c;
}

// The desk's programs run one after another while the other desk's run too: each desk keeps
// one running and starts its next when it ends. Every run's end, in order, by desk.
struct Postazione {
  test::Installazione* inst;
  QString programma;
  QList<QStringList> argomenti = {};
  std::unique_ptr<QProcess> corrente = {};
  QList<Esecuzione> finiti = {};
  QByteArray uscita = {}, errori = {};
};

void InParallelo(QList<Postazione*> postazioni, int ms) {
  const auto prossimo = [](Postazione& p) {
    p.uscita.clear();
    p.errori.clear();
    p.corrente = p.inst->avvia(p.programma, p.argomenti.takeFirst());
  };
  for (Postazione* p : postazioni)
    if (!p->argomenti.isEmpty()) prossimo(*p);
  const bool finiti = QTest::qWaitFor(
      [&] {
        bool tutti = true;
        for (Postazione* p : postazioni) {
          if (!p->corrente) continue;
          p->corrente->waitForFinished(10);
          p->uscita += p->corrente->readAllStandardOutput();
          p->errori += p->corrente->readAllStandardError();
          if (p->corrente->state() == QProcess::NotRunning) {
            Esecuzione e;
            e.codice = p->corrente->exitStatus() == QProcess::NormalExit ? p->corrente->exitCode() : -1;
            e.uscita = p->uscita;
            e.errori = p->errori;
            p->finiti << e;
            p->corrente.reset();
            if (!p->argomenti.isEmpty()) prossimo(*p);
          }
          tutti = tutti && !p->corrente;
        }
        return tutti;
      },
      ms);
  EXPECT_TRUE(finiti) << "le postazioni non hanno finito in " << ms / 1000 << " s";
  for (Postazione* p : postazioni)
    if (p->corrente) {
      p->corrente->kill();
      p->corrente->waitForFinished(5000);
    }
}

// What each run of the desks printed, desk A's first; a run that failed, or a desk that did
// not make all of its runs, is a failure naming the desk.
QList<QJsonObject> Uscite(const QList<Postazione*>& postazioni) {
  QList<QJsonObject> uscite;
  for (int d = 0; d < postazioni.size(); ++d) {
    const char desk = char('A' + d);
    EXPECT_EQ(postazioni[d]->finiti.size(), kFatturePerPostazione) << "postazione " << desk;
    for (const Esecuzione& e : postazioni[d]->finiti) {
      EXPECT_EQ(e.codice, 0) << "postazione " << desk << ": " << e.descrizione();
      if (e.codice == 0) uscite << e.json();
    }
  }
  return uscite;
}

TEST(Scenario, DuePostazioniSuServer) {
  if (!test::ServerFirebird::installato()) GTEST_SKIP() << "/usr/sbin/firebird missing";
  test::ServerFirebird server(QStringLiteral("masterkey"));
  QString errore;
  ASSERT_TRUE(server.avvia(&errore)) << errore.toStdString();
  const QByteArray configurazione = Configurazione(server);
  test::Installazione a(configurazione), b(configurazione);

  // Both desks start the main program on the new server at once.
  {
    auto pa = a.avvia("Orvilant_RK", {});
    auto pb = b.avvia("Orvilant_RK", {});
    QByteArray ea, eb;
    const bool partite = QTest::qWaitFor(
        [&] {
          pa->waitForReadyRead(10);
          pb->waitForReadyRead(10);
          ea += pa->readAllStandardError();
          eb += pb->readAllStandardError();
          const auto finito = [](QProcess& p, const QByteArray& e) {
            return e.contains("Orvilant_RK avviato") || p.state() == QProcess::NotRunning;
          };
          return finito(*pa, ea) && finito(*pb, eb);
        },
        120000);
    EXPECT_TRUE(partite) << "le postazioni non sono partite entro 120 s";
    for (QProcess* p : {pa.get(), pb.get()}) {
      p->terminate();
      p->waitForFinished(15000);
    }
    ASSERT_TRUE(ea.contains("Orvilant_RK avviato")) << "postazione A: " << ea.toStdString();
    ASSERT_TRUE(eb.contains("Orvilant_RK avviato")) << "postazione B: " << eb.toStdString();
  }
  const Esecuzione contabilita = a.esegui("LudrafinRK", {"--crea-aggiorna", a.cartella()});
  ASSERT_EQ(contabilita.codice, 0) << contabilita.descrizione();

  const QString archivio = QDir(server.cartellaDati()).filePath("OVRK.FDB");
  const QString ludrafin = QDir(server.cartellaDati()).filePath("LUDRAFIN.FDB");
  QSqlDatabase db = test::apriDestinazione(server.destinazione(archivio), "due_postazioni");
  ASSERT_TRUE(db.isOpen());
  const auto valore = [&db](const QString& sql) {
    QString e;
    const QVariant v = PrimoValore(db, sql, {}, &e);
    EXPECT_TRUE(v.isValid()) << sql.toStdString() << ": " << e.toStdString();
    return v;
  };
  // The office's two customers, one for each desk's invoices, each with its ledger account; the
  // invoices' accounting causal.
  {
    QSqlQuery q(db);
    for (int i = 0; i < 2; ++i)
      ASSERT_TRUE(q.exec(QStringLiteral("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG, PIVA, PARTITARIO) "
                                        "values (%1, 'CLIENTE DELLA POSTAZIONE %2', 'C', '0456789012%3', '1001-000%4')")
                             .arg(kClienti[i])
                             .arg(QChar('A' + i))
                             .arg(i == 0 ? 6 : 7)
                             .arg(i + 1)))
          << q.lastError().databaseText().toStdString();
    ASSERT_TRUE(q.exec("update TIPODOCEM set CAUSALECONTABILE = 1 where CODICE = 'FAT'"))
        << q.lastError().databaseText().toStdString();
  }
  // The accounting's chart of the two customers.
  test::PianoDeiContiVendite(a.cartella(), {{"1001", "0001", "P", "CLIENTE DELLA POSTAZIONE A"},
                                            {"1001", "0002", "P", "CLIENTE DELLA POSTAZIONE B"}});
  test::ConfiguraContiUfficio(a.cartella());

  // Each desk makes its invoices while the other makes its own.
  const QString oggi = QDate::currentDate().toString(Qt::ISODate);
  Postazione pa{&a, "orv_documento"}, pb{&b, "orv_documento"};
  for (int d = 0; d < 2; ++d) {
    Postazione& p = d == 0 ? pa : pb;
    for (int i = 0; i < kFatturePerPostazione; ++i)
      p.argomenti << QStringList{
          "--server", server.server(), "--cartella-programma", p.inst->cartella(), archivio, "salva",
          QStringLiteral(R"({"tipo": "FAT", "cliente": "%1", "testa": {"DATAEMISS": "%2"},)"
                         R"("righe": [{"DESCRIZIONE": "POSA %3-%4", "QTA": 1, "PREZZO": %5, "CODIVAART": "022",)"
                         R"("CONTABILITA": "4001-0001"}],)"
                         R"("numera": {}})")
              .arg(kClienti[d])
              .arg(oggi)
              .arg(QChar('A' + d))
              .arg(i + 1)
              .arg(100 + 10 * d + i)};
  }
  InParallelo({&pa, &pb}, 240000);
  QList<int> numeri;
  for (const QJsonObject& o : Uscite({&pa, &pb})) numeri << o.value("testa").toObject().value("NUMERO").toInt();
  ASSERT_EQ(numeri.size(), 2 * kFatturePerPostazione);
  std::sort(numeri.begin(), numeri.end());
  QList<int> attesi;
  for (int n = 1; n <= 2 * kFatturePerPostazione; ++n) attesi << n;
  EXPECT_EQ(numeri, attesi) << "numeri delle fatture delle due postazioni";
  EXPECT_EQ(valore("select count(*) from DOCT where TIPODOC = 'FAT'").toInt(), 2 * kFatturePerPostazione);
  EXPECT_EQ(valore("select count(distinct NUMERO) from DOCT where TIPODOC = 'FAT'").toInt(),
            2 * kFatturePerPostazione);
  for (int d = 0; d < 2; ++d)
    EXPECT_EQ(valore(QStringLiteral("select count(*) from DOCD R join DOCT T on T.PROGRESSIVO = R.RIFTESTA "
                                    "where T.FILIDESTDOC = %1 and R.DESCRIZIONE starting with 'POSA %2-'")
                         .arg(kClienti[d])
                         .arg(QChar('A' + d)))
                  .toInt(),
              kFatturePerPostazione)
        << "righe delle fatture della postazione " << char('A' + d);

  // Each desk posts its own invoices from the first note, both at once: the row that each
  // invoice's save wrote, "Lancia trasferimento automatico" on it.
  Postazione ca{&a, "orv_pagamenti"}, cb{&b, "orv_pagamenti"};
  QList<qint64> righePN;
  for (int d = 0; d < 2; ++d) {
    Postazione& c = d == 0 ? ca : cb;
    for (const Esecuzione& e : (d == 0 ? pa : pb).finiti) {
      const qint64 documento = e.json().value("testa").toObject().value("PROGRESSIVO").toInteger();
      const QVariant riga = PrimoValore(db, "select PROGRESSIVO from PN where TIPODOC = 'DE' and RIFDOC = ?", {documento});
      ASSERT_TRUE(riga.isValid()) << "la fattura " << documento << " della postazione " << char('A' + d)
                                  << " non e' in prima nota";
      righePN << riga.toLongLong();
      c.argomenti << QStringList{"--server", server.server(), "--cartella-programma", c.inst->cartella(), archivio,
                                 "contabilizza", QStringLiteral(R"({"righe":[%1]})").arg(riga.toLongLong())};
    }
  }
  InParallelo({&ca, &cb}, 240000);
  QSet<int> registrazioni;
  for (const QJsonObject& o : Uscite({&ca, &cb})) {
    const QJsonArray r = o.value("registrazioni").toArray();
    const int nreg = r.size() == 1 ? r.first().toObject().value("risultato").toInt() : 0;
    EXPECT_GT(nreg, 0) << "la prima nota non ha registrato: " << QJsonDocument(o).toJson().toStdString();
    if (nreg > 0) registrazioni.insert(nreg);
  }
  // Every first-note row marked with its own registration.
  for (qint64 id : righePN) {
    QString e;
    const QVariant rif = PrimoValore(db, "select trim(VALIDATO) || ' ' || trim(RIFCONTABILITA) from PN where PROGRESSIVO = ?",
                                     {id}, &e);
    const QStringList parti = rif.toString().split(' ');
    EXPECT_EQ(parti.value(0), "S") << "riga di prima nota " << id << ": " << rif.toString().toStdString() << e.toStdString();
    EXPECT_TRUE(registrazioni.contains(parti.value(1).toInt())) << "riga di prima nota " << id << ": "
                                                                << rif.toString().toStdString();
  }
  EXPECT_EQ(registrazioni.size(), 2 * kFatturePerPostazione) << "numeri di registrazione distinti";
  QSqlDatabase contabile = test::apriDestinazione(server.destinazione(ludrafin), "due_postazioni_ludrafin");
  ASSERT_TRUE(contabile.isOpen());
  QSqlQuery q(contabile);
  ASSERT_TRUE(q.exec("select NREG, sum(DARE) - sum(AVERE), count(*) from REGISTRAZIONI group by NREG"));
  int lette = 0;
  while (q.next()) {
    ++lette;
    EXPECT_NEAR(q.value(1).toDouble(), 0, 0.001) << "registrazione " << q.value(0).toInt() << " non quadra";
    EXPECT_EQ(q.value(2).toInt(), 3) << "registrazione " << q.value(0).toInt();
  }
  EXPECT_EQ(lette, 2 * kFatturePerPostazione);
  ASSERT_TRUE(q.exec("select NREG, min(NPROT), max(NPROT) from REGISTRAZIONI where FATTURA = 'S' group by NREG"));
  QList<int> protocolli;
  while (q.next()) {
    EXPECT_EQ(q.value(1), q.value(2)) << "registrazione " << q.value(0).toInt() << " con due protocolli";
    protocolli << q.value(1).toString().trimmed().toInt();
  }
  std::sort(protocolli.begin(), protocolli.end());
  EXPECT_EQ(protocolli, attesi) << "protocolli IVA delle fatture delle due postazioni";
  q = QSqlQuery();
  contabile.close();
  contabile = QSqlDatabase();
  QSqlDatabase::removeDatabase("due_postazioni_ludrafin");
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase("due_postazioni");
}

}  // namespace
