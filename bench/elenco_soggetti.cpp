// The subject list on a large register: 20,000 subjects and 30,000 addresses loaded by the
// list's query (both statements, the posting rules and the two memory tables) beside a bare
// transfer of the same two statements into memory tables of the same columns, and the bulk
// VAT number and fiscal code check over the loaded subjects. Targets: the load at most twice
// the bare transfer; the check under 2 s (best of three each, same run).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/ModelloBench.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/subjects/ElencoSoggetti.h"
#include "platform/Interazione.h"

namespace {

const char* const kCitta[] = {"TREVISO", "PADOVA", "VENEZIA", "VERONA", "VICENZA", "ROVIGO", "BELLUNO"};

bool Prepara(QSqlDatabase& db, int soggetti, int indirizzi) {
  db.transaction();
  QSqlQuery q(db);
  bool ok = q.prepare(
      "insert into SOGGETTI (PROGRESSIVO, IDPADRE, TIPOSOGG, TIPOINDIRIZZO, IDENTIFICATIVO, RAGSOC, INDIRIZZO, "
      "CAP, CITTA, PROV, NAZIONE, PIVA, CFISC, TELEF, EMAIL, CANCELLATO) values (?, ?, ?, ?, ?, ?, ?, '31100', ?, "
      "'TV', ?, ?, ?, ?, ?, 'N')");
  for (int id = 1; ok && id <= soggetti + indirizzi; ++id) {
    const bool indirizzo = id > soggetti;
    const int padre = indirizzo ? 1 + (id - soggetti) % soggetti : 0;
    q.addBindValue(id);
    q.addBindValue(padre);
    q.addBindValue(id % 3 == 0 ? "F" : "C");
    q.addBindValue(indirizzo ? "INDIRIZZO AGGIUNTIVO" : "SEDE");
    q.addBindValue(QStringLiteral("COD_%1").arg(id));
    q.addBindValue(QStringLiteral("SOGGETTO DI PROVA %1 SRL").arg(id));
    q.addBindValue(QStringLiteral("VIA ROMA %1").arg(id % 200));
    q.addBindValue(kCitta[id % 7]);
    q.addBindValue(id % 50 == 0 ? "DE" : "IT");
    // One VAT number in ten has a wrong check digit.
    q.addBindValue(QStringLiteral("%1").arg(id, 11, 10, QChar(u'0')));
    q.addBindValue(id % 4 == 0 ? QStringLiteral("RSSMRA80A01H501U") : QString());
    q.addBindValue(QStringLiteral("0422 %1").arg(id));
    q.addBindValue(QStringLiteral("info%1@esempio.it").arg(id));
    ok = q.exec();
  }
  if (!ok) std::fprintf(stderr, "subjects: %s\n", qPrintable(q.lastError().text()));
  return ok && db.commit();
}

// The statement read into a memory table of the same columns, with no rules.
bool Nudo(orv::TDM_RK& dm, const orv::IstruzioneSoggetti& i, bool conIpa, int& righe) {
  orv::MemTable t;
  orv::StrutturaTabellaSoggetti(t, conIpa);
  t.Open();
  righe = orv::bench::letturaNuda(dm.Connessione, t, i.sql, i.valori);
  return righe >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int soggetti = orv::bench::Dimensione(20000, 200);
  const int indirizzi = orv::bench::Dimensione(30000, 300);
  QTemporaryDir dir;
  const QString percorso = dir.filePath("SOGGETTI.FDB");
  if (!orv::bench::creaModello(percorso, dir.path())) return 2;
  double caricato = 1e9, nudo = 1e9, controllo = 1e9;
  int righe = 0, righeIndirizzi = 0, selezionati = 0;
  {
    orv::InterazioneRegistrata interazione;
    orv::InterazioneTemporanea attiva(interazione);
    orv::TDM_RK dm(nullptr);
    dm.setInterazione(&interazione);
    dm.Connessione = orv::bench::apriDatabase(percorso, "bench_soggetti");
    if (!dm.Connessione.isOpen() || !Prepara(dm.Connessione, soggetti, indirizzi)) return 2;
    for (int giro = 0; giro < 3; ++giro) {
      orv::ElencoSoggetti e(dm);
      QElapsedTimer t;
      t.start();
      if (!e.BQueryClick()) return 1;
      caricato = qMin(caricato, t.nsecsElapsed() / 1e6);
      righe = e.TMemSoggetti().RecordCount();
      righeIndirizzi = e.TMemIndi().RecordCount();
      if (righe != soggetti || righeIndirizzi != indirizzi) {
        std::fprintf(stderr, "loaded %d subjects and %d addresses\n", righe, righeIndirizzi);
        return 1;
      }
      int n1 = 0, n2 = 0;
      t.restart();
      if (!Nudo(dm, orv::QuerySoggetti(e.filtri, QString(), false, true, false), true, n1) ||
          !Nudo(dm, orv::QuerySoggetti(e.filtri, QString(), false, true, true), false, n2) || n1 != righe ||
          n2 != righeIndirizzi)
        return 1;
      nudo = qMin(nudo, t.nsecsElapsed() / 1e6);
      interazione.risposte = {orv::PrimoPulsante};
      t.restart();
      if (!e.ControlloMassivo()) return 1;
      controllo = qMin(controllo, t.nsecsElapsed() / 1e6);
      selezionati = e.NumeroSelezionati();
      if (selezionati == 0) return 1;
    }
    dm.Connessione.close();
  }
  QSqlDatabase::removeDatabase("bench_soggetti");
  std::printf("%d subjects and %d addresses: list query %.0f ms, bare transfer of the two statements %.0f ms "
              "(%.2fx, target <= 2x); VAT/fiscal-code check %.0f ms, %d selected (target < 2000 ms); load %s\n",
              righe, righeIndirizzi, caricato, nudo, caricato / nudo, controllo, selezionati,
              qPrintable(orv::bench::carico()));
  return 0;
}
