// The plant tree's load on 50,000 items (5,000 customers' trees of four levels: a head, three
// parts below it, three below those, three more) with 20,000 attachments in the documents
// store: mode TUTTICLIENTI and one customer's tree, each with the attachment count against the
// same select without it, measured in the same run. Target: within 2 times.
#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "bench/Misura.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/attachments/ServiziAllegati.h"
#include "jobs/AlberoImpianti.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"

namespace {

// The first number is the full run's size, the second the reduced run's: 5,000 customers or 20.
const int kClienti = orv::bench::Dimensione(5000, 20);
// Must equal the length of the parent table in `Riempi`, and stay at 100 or below because each
// customer's item ids take a block of 100.
constexpr int kVoci = 10;  // per customer
const int kAllegati = orv::bench::Dimensione(20000, 80);

// Writes the customers and their item trees in one transaction. A refused statement returns before
// the commit, so the caller has to give up on the database.
bool Riempi(QSqlDatabase db) {
  if (!db.transaction()) return false;
  QSqlQuery s(db), i(db);
  s.prepare("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (?, ?, 'C')");
  i.prepare("insert into IMPIANTI (ID, PARENTID, CLIENTE, INDIRIZZO, SETTORE, TIPOLOGIA, "
            "CODICESTR, MATRICOLA, DESCRIZIONE, VISIBILE, UM, QTA) values (?, ?, ?, ?, "
            "'ELETTRICO', 'IMPIANTO', ?, ?, 'Voce', 'S', 'NR', 1)");
  for (int k = 1; k <= kClienti; ++k) {
    s.bindValue(0, k);
    s.bindValue(1, QStringLiteral("Cliente %1").arg(k));
    if (!s.exec()) return false;
    // Ids follow from the customer number: customer 7 owns items 700 to 709. `Allegati` repeats
    // this arithmetic to find its owners, so the two must change together.
    const qint64 base = qint64(k) * 100;
    // head 0; parts 1-3 under it; 4-6 under 1; 7-9 under 4.
    const int padri[kVoci] = {-1, 0, 0, 0, 1, 1, 1, 4, 4, 4};
    // Each parent has a lower position than its children, so it is already inserted when they
    // refer to it.
    for (int v = 0; v < kVoci; ++v) {
      // The head gets PARENTID 0, the others an id in the same block: with base 700, position 4
      // hangs under 701 and position 7 under 704.
      const QVariantList valori{base + v, padri[v] < 0 ? 0 : base + padri[v], k, k,
                                QStringLiteral("C%1").arg(base + v),
                                QStringLiteral("M%1").arg(base + v)};
      for (int b = 0; b < valori.size(); ++b) i.bindValue(b, valori[b]);
      if (!i.exec()) return false;
    }
  }
  return db.commit();
}

// Fills the document store's own IMPIANTI table, whose PROPRIETARIO holds an item id of the main
// database.
bool Allegati(QSqlDatabase doc) {
  if (!doc.transaction()) return false;
  QSqlQuery q(doc);
  q.prepare("insert into IMPIANTI (ID, PROPRIETARIO, DESCRIZIONE_DOC, NOME_ORIGINALE, HASH_FK, "
            "ESTENSIONE, IS_COPERTINA, VER) values (?, ?, 'Foto', 'foto.pdf', ?, 'PDF', ?, '1.0')");
  for (int a = 1; a <= kAllegati; ++a) {
    // Spread over every item; one in ten is a cover, which is not counted.
    const qint64 proprietario = qint64(1 + a % kClienti) * 100 + (a / kClienti) % kVoci;
    q.bindValue(0, a);
    q.bindValue(1, proprietario);
    q.bindValue(2, QStringLiteral("H%1").arg(a % 97));
    q.bindValue(3, a % 10 == 0 ? QStringLiteral("S") : QStringLiteral("N"));
    if (!q.exec()) return false;
  }
  return doc.commit();
}

}  // namespace

// Exits with 2 when the set-up or a load fails, 1 for wrong row counts or a full run over target,
// 0 otherwise.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  const QString percorso = dir.filePath("OVRK.FDB"), percorsoDoc = dir.filePath("DOCEXT.FDB");
  if (!orv::bench::creaModello(percorso, dir.path()) || !orv::bench::creaDatabase(percorsoDoc))
    return 2;
  int esito = 0;
  {
    orv::TDM_RK dm(nullptr);
    orv::RegistraServiziAllegati(dm);
    // The chain stops at the first failure and its order matters: both connections are opened
    // first, and the store's table is adapted before `Allegati` inserts into it.
    if (!orv::bench::apri(dm.Connessione, percorso) || !orv::bench::apri(dm.ConneDocExt, percorsoDoc) ||
        !dm.AdeguaTracciatoTabellaPerDocExt(QStringLiteral("IMPIANTI")) || !Riempi(dm.Connessione) ||
        !Allegati(dm.ConneDocExt)) {
      std::printf("fill failed\n");
      return 2;
    }
    orv::AlberoImpianti albero(dm);
    const orv::PaginaAlberoImpianti tutti{orv::ContestoImpianti::TuttiClienti, 0, {}};
    // Customer 2500 in a full run, 10 in a reduced one, so always one that `Riempi` wrote.
    const orv::PaginaAlberoImpianti uno{orv::ContestoImpianti::Cliente, kClienti / 2, {}};
    int righeTutti = 0, righeUno = 0, contati = 0;
    try {
      albero.Interroga(tutti, {});  // warm the page cache once
      // The false argument leaves the attachment count out, giving the baseline for the next
      // measurement.
      const double nudoTutti = orv::bench::MedianaMs([&] { albero.Interroga(tutti, {}, false); });
      const double tuttiMs = orv::bench::MedianaMs([&] {
        const auto r = albero.Interroga(tutti, {});
        righeTutti = r.size();
        // The lambda runs repeatedly, so the sum restarts each time and ends as one load's total.
        contati = 0;
        for (const auto& x : r) contati += x.value("DOC_COLLEGATI").toInt();
      });
      const double nudoUno =
          orv::bench::MedianaMs([&] { albero.Interroga(uno, {}, false); }, 21);
      const double unoMs =
          orv::bench::MedianaMs([&] { righeUno = albero.Interroga(uno, {}).size(); }, 21);
      std::printf("carico: %s\n", qPrintable(orv::bench::carico()));
      std::printf("voci: %d, allegati: %d\n", kClienti * kVoci, kAllegati);
      std::printf("TUTTICLIENTI (%d righe, %d allegati contati): %.1f ms, senza conteggio %.1f ms "
                  "(%.2fx)\n",
                  righeTutti, contati, tuttiMs, nudoTutti, tuttiMs / nudoTutti);
      std::printf("un cliente (%d righe): %.2f ms, senza conteggio %.2f ms (%.2fx)\n", righeUno,
                  unoMs, nudoUno, unoMs / nudoUno);
      // The first mode must give one row per customer, the second a whole tree of ten; otherwise
      // the timings are not judged.
      if (righeTutti != kClienti || righeUno != kVoci) {
        std::printf("run failed\n");
        esito = 1;
      } else {
        const bool ok = tuttiMs <= 2 * nudoTutti && unoMs <= 2 * nudoUno;
        std::printf("%s\n", ok ? "OK" : "OLTRE");
        // Reads as (reduced run or within target) ? 0 : 1, so a small run can print OLTRE and
        // still succeed.
        esito = orv::bench::Piccolo() || ok ? 0 : 1;
      }
    } catch (const std::exception& e) {
      std::printf("load failed: %s\n", e.what());
      esito = 2;
    }
    dm.Connessione.close();
    dm.ConneDocExt.close();
  }
  return esito;
}
