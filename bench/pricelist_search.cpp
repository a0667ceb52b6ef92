// Search times over one large price list spread over its 27 tables, and the bulk-load rate.
//   bench_pricelist_search [articles]   (default 1000000; 2000 under CTest)
// Targets: code prefix under 50 ms, barcode under 50 ms, three description words under 300 ms
// (medians of five). Then the user's path: the same articles as a wholesaler's list imported by
// the real Molvrade (headless) into the same database, and the three searches at once on the
// group it wrote, with the word index as the import leaves it; that word table must be the one
// a full rebuild then writes.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/DatabaseBench.h"
#include "bench/ListiniBench.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"
#include "pricelist/data/IndiceParole.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace {

const char* const kParole[] = {
    "RACCORDO", "TUBO",     "VALVOLA",  "SFERA",    "OTTONE",    "RAME",     "PVC",
    "GOMITO",   "MANICOTTO", "RIDOTTO", "FEMMINA",  "MASCHIO",   "CAVO",     "INTERRUTTORE",
    "PRESA",    "PLACCA",   "BIANCO",   "NERO",     "GRIGIO",    "DOPPIO",   "SINGOLO",
    "SCATOLA",  "INCASSO",  "ESTERNO",  "LAMPADA",  "LED",       "FARETTO",  "PANNELLO",
    "CALDAIA",  "RADIATORE", "TERMOSTATO", "POMPA", "FILTRO",    "GUARNIZIONE", "FLANGIA",
    "ZINCATO",  "INOX",     "ACCIAIO",  "CROMATO",  "MISCELATORE", "LAVABO", "BIDET",
    "DOCCIA",   "SIFONE",   "SCARICO",  "COLLARE",  "STAFFA",    "VITE",     "DADO",
    "ROSETTA",  "NASTRO",   "ISOLANTE", "CORRUGATO", "GUAINA",   "MORSETTO", "FUSIBILE",
    "QUADRO",   "CENTRALINO", "DIFFERENZIALE", "MAGNETOTERMICO", "BIPOLARE", "TRIPOLARE",
    "UNIPOLARE", "SENSORE", "RELE",     "TIMER",    "CONTATORE", "BOILER",   "SOLARE",
    "CAMINO",   "CANNA",    "FUMARIA",  "CONDIZIONATORE", "SPLIT", "UNITA", "INTERNA"};
constexpr int kNumeroParole = int(std::size(kParole));

struct Articolo {
  QString sigla, codice, ean, descrizione;
};

// Manufacturer codes spread over the 27 partitions.
QString sigla(QRandomGenerator& g) {
  static const QString primi = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  QString s;
  s += primi.at(int(g.bounded(10 + 26)));
  for (int i = 0; i < 2; ++i) s += primi.at(10 + int(g.bounded(26)));
  return s;
}

// The word table's content as a digest that neither the order of its rows nor the batches a
// long list's rebuild writes a word in can change: the number of distinct words, the sum of
// their counts, and a sum of one hash per (word, partition letter, code) entry. -1 words when
// it could not be read.
struct ContenutoParole {
  qint64 parole = -1, occorrenze = 0;
  quint64 impronta = 0;
  bool operator==(const ContenutoParole&) const = default;
};

ContenutoParole contenutoParole(QSqlDatabase& db, const QString& prefisso) {
  ContenutoParole c;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("select PAROLA, NUMERO, CODICI from %1").arg(orv::parole::TabellaParole(prefisso))))
    return c;
  QSet<QByteArray> parole;
  while (q.next()) {
    const QByteArray parola = q.value(0).toString().toUtf8();
    parole.insert(parola);
    c.occorrenze += q.value(1).toLongLong();
    // Each entry: the partition letter, the code's length, the code.
    const QByteArray codici = q.value(2).toByteArray();
    for (qsizetype i = 0; i + 2 <= codici.size();) {
      const qsizetype lunga = 2 + quint8(codici[i + 1]);
      c.impronta += qHash(parola + '\0' + codici.mid(i, lunga), size_t(20261228));
      i += lunga;
    }
  }
  c.parole = q.lastError().isValid() ? -1 : parole.size();
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int articoli = orv::bench::Dimensione(1000000, 2000);
  if (argc > 1) articoli = std::max(1000, QString::fromLocal8Bit(argv[1]).toInt());
  QTemporaryDir dir;
  if (orv::preparaFirebirdEmbedded(QDir(dir.path()).filePath("firebird")).isEmpty()) return 2;

  // The tiny run starts on an empty file of its own, with forced writes off.
  if (orv::bench::Piccolo() && !orv::bench::creaDatabase(QDir(dir.path()).filePath("Pexoral.FDB")))
    return 2;
  orv::TDMPexoral dm(orv::AvvioListini{dir.path(), {}, {}});
  // Warnings reach the error stream through the process's headless interaction.
  if (!dm.DataModuleCreate()) return 1;
  QSqlDatabase& db = dm.Connessione();
  if (!dm.CreaTabellaListino("BENCH")) return 1;

  QRandomGenerator g(20261219);
  std::vector<Articolo> dati;
  dati.reserve(articoli);
  for (int i = 0; i < articoli; ++i) {
    Articolo a;
    a.sigla = sigla(g);
    a.codice = QString::number(100000000 + i);
    a.ean = QString::number(8000000000000LL + i);
    QStringList parole;
    for (int w = 0; w < 5; ++w) parole << kParole[g.bounded(kNumeroParole)];
    a.descrizione = parole.join(' ');
    dati.push_back(a);
  }

  // Bulk load as the loaders do it: trigger and indexes off, one transaction, then on again
  // (which rebuilds the indexes).
  QElapsedTimer t;
  t.start();
  dm.AttivaDisattivaIndiciTriggerListino("BENCH", false);
  db.transaction();
  {
    QHash<QString, QSqlQuery> preparate;
    for (const Articolo& a : dati) {
      const QString tabella = orv::GetNomeTabella("BENCH", a.sigla);
      auto it = preparate.find(tabella);
      if (it == preparate.end()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into %1 (SIGLACODICE, SIGLA, CODICE, EAN, DESCRIZIONE, "
                                 "PRZPUBBLICO, SC1) values (?, ?, ?, ?, ?, ?, ?)")
                      .arg(tabella));
        it = preparate.insert(tabella, q);
      }
      it->addBindValue(a.sigla + a.codice);
      it->addBindValue(a.sigla);
      it->addBindValue(a.codice);
      it->addBindValue(a.ean);
      it->addBindValue(a.descrizione);
      it->addBindValue(12.5);
      it->addBindValue(30.0);
      if (!it->exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(it->lastError().text()));
        return 1;
      }
    }
  }
  db.commit();
  const double caricamento = double(t.nsecsElapsed()) / 1e9;
  t.restart();
  dm.AttivaDisattivaIndiciTriggerListino("BENCH", true);
  const double indicizzazione = double(t.nsecsElapsed()) / 1e9;

  // The same rows through a bare prepared insert into one plain table.
  const int campione = std::min(articoli, 200000);
  QSqlQuery crea(db);
  crea.exec("create table NUDA (SIGLACODICE VARCHAR(50), SIGLA VARCHAR(5), CODICE VARCHAR(25), "
            "EAN VARCHAR(50), DESCRIZIONE VARCHAR(100), PRZPUBBLICO DECIMAL(18,5), "
            "SC1 DOUBLE PRECISION)");
  t.restart();
  db.transaction();
  {
    QSqlQuery q(db);
    q.prepare("insert into NUDA values (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < campione; ++i) {
      const Articolo& a = dati[i];
      q.addBindValue(a.sigla + a.codice);
      q.addBindValue(a.sigla);
      q.addBindValue(a.codice);
      q.addBindValue(a.ean);
      q.addBindValue(a.descrizione);
      q.addBindValue(12.5);
      q.addBindValue(30.0);
      q.exec();
    }
  }
  db.commit();
  const double nuda = double(t.nsecsElapsed()) / 1e9;

  // Searches: results read to the end, as a grid that shows them would.
  auto leggi = [](orv::QueryListino& q) {
    int n = 0;
    while (q.query.next()) ++n;
    return n;
  };
  const Articolo& scelto = dati[dati.size() / 2];
  const QString prefisso = (scelto.sigla + scelto.codice).left(scelto.sigla.size() + 6);
  int righePrefisso = 0, righeEan = 0, righeParole = 0;
  orv::QueryListino q;
  const double tPrefisso = orv::bench::MedianaMs([&] {
    dm.PreparaQuery(q, "", "BENCH", prefisso, "", false, 0, false);
    righePrefisso = leggi(q);
  });
  const double tEan = orv::bench::MedianaMs([&] {
    dm.PreparaQuery(q, "", "BENCH", scelto.ean, "", false, 0, false);
    righeEan = leggi(q);
  });
  const QStringList tre = scelto.descrizione.split(' ').mid(0, 3);
  const QString parole = tre.join(" + ");
  const double tParole = orv::bench::MedianaMs([&] {
    dm.PreparaQuery(q, "", "BENCH", "", parole, false, 0, false);
    righeParole = leggi(q);
  });
  // The engine's floor for the words: the count alone, one pass over every partition with the
  // same conditions. The search makes two such passes (count, then rows), as it must.
  orv::QueryListino testo;
  dm.TestoRicerca(testo, "BENCH", "", parole, false, false);
  QString conteggio = testo.sql;
  conteggio.replace('*', QStringLiteral("count(SIGLACODICE) as TTT"));
  conteggio.replace(QStringLiteral(" union "), QStringLiteral(" union all "));
  conteggio = QStringLiteral("Select sum(TTT) from (") + conteggio + ')';
  const double tPassata = orv::bench::MedianaMs([&] {
    QSqlQuery c(db);
    c.setForwardOnly(true);
    c.prepare(conteggio);
    for (const QVariant& v : testo.valori) c.addBindValue(v);
    c.exec();
    c.next();
  });

  std::printf("articoli: %d su 27 tabelle (carico %s)\n", articoli, qPrintable(orv::bench::carico()));
  std::printf("caricamento (trigger e indici spenti): %.1f s, %.0f righe/s; riattivazione indici %.1f s\n",
              caricamento, articoli / caricamento, indicizzazione);
  std::printf("  di cui ricostruzione dell'indice delle parole: %.1f s\n",
              dm.SecondiRicostruzioneParole());
  std::printf("insert preparata nuda (%d righe, tabella senza indici): %.1f s, %.0f righe/s\n",
              campione, nuda, campione / nuda);
  std::printf("ricerca per prefisso di codice '%s': %.1f ms, %d righe (obiettivo < 50 ms)\n",
              qPrintable(prefisso), tPrefisso, righePrefisso);
  std::printf("ricerca per EAN %s: %.1f ms, %d righe (obiettivo < 50 ms)\n", qPrintable(scelto.ean),
              tEan, righeEan);
  std::printf("ricerca di tre parole '%s': %.1f ms, %d righe (obiettivo < 300 ms)\n",
              qPrintable(parole), tParole, righeParole);
  std::printf("  di cui una passata sulle 27 tabelle (solo conteggio): %.1f ms\n", tPassata);
  // The chosen article answers each of its own searches.
  if (righePrefisso < 1 || righeEan < 1 || righeParole < 1) {
    std::fprintf(stderr, "una ricerca non ha trovato l'articolo scelto\n");
    return 1;
  }

  // The user's path: the articles as an ElettroVeneta list (descriptions cut to the record's
  // 45 characters, which keeps the three words searched), imported by Molvrade from its start
  // to its end, then searched at once.
  const QString programma = dir.path();
  if (orv::bench::cartellaListini(programma).isEmpty()) return 1;
  const QString file = QDir(programma).filePath("dati/LISTINO.TXT");
  QDir().mkpath(QFileInfo(file).absolutePath());
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    for (int i = 0; i < articoli; ++i) {
      const Articolo& a = dati[size_t(i)];
      const QByteArray r = orv::bench::rigaElettroVeneta(a.sigla, a.codice, a.descrizione.left(45).trimmed(), a.ean, i);
      if (r.isEmpty()) return 1;
      f.write(r + "\r\n");
    }
  }
  QTemporaryDir casa;
  const QString caricoImportazione = orv::bench::carico();
  const orv::bench::EsecuzioneMolvrade importata = orv::bench::eseguiMolvrade(programma, file, casa.path());
  QFile::remove(file);
  if (!importata.ok) {
    std::fprintf(stderr, "Molvrade non riuscito\n");
    return 1;
  }
  const QString gruppo = QStringLiteral("ELETTROVENETA");
  int dopoPrefisso = 0, dopoEan = 0, dopoParole = 0;
  const double tDopoPrefisso = orv::bench::MedianaMs([&] {
    dm.PreparaQuery(q, "", gruppo, prefisso, "", false, 0, false);
    dopoPrefisso = leggi(q);
  });
  const double tDopoEan = orv::bench::MedianaMs([&] {
    dm.PreparaQuery(q, "", gruppo, scelto.ean, "", false, 0, false);
    dopoEan = leggi(q);
  });
  const double tDopoParole = orv::bench::MedianaMs([&] {
    dm.PreparaQuery(q, "", gruppo, "", parole, false, 0, false);
    dopoParole = leggi(q);
  });
  QSqlQuery nuove(db);
  const int righeNuove =
      nuove.exec(QStringLiteral("select count(*) from %1").arg(orv::parole::TabellaNuove(orv::listino::PrefissoGruppo(gruppo)))) && nuove.next()
          ? nuove.value(0).toInt()
          : -1;
  std::printf("\nMolvrade --senza-finestra, %d righe ElettroVeneta (carico %s): %.1f s, %.0f righe/s\n",
              articoli, qPrintable(caricoImportazione), importata.secondi, articoli / importata.secondi);
  std::printf("  righe in attesa nell'indice delle parole: %d\n", righeNuove);
  std::printf("  subito dopo (carico %s): prefisso di codice %.1f ms (%d righe), EAN %.1f ms (%d righe), "
              "tre parole %.1f ms (%d righe, obiettivo < 300 ms)\n",
              qPrintable(orv::bench::carico()), tDopoPrefisso, dopoPrefisso, tDopoEan, dopoEan,
              tDopoParole, dopoParole);
  if (dopoPrefisso < 1 || dopoEan < 1 || dopoParole < 1) {
    std::fprintf(stderr, "dopo l'importazione una ricerca non ha trovato l'articolo scelto\n");
    return 1;
  }
  // The word table the import left against the one a full rebuild writes from the partitions.
  const QString prefissoGruppo = orv::listino::PrefissoGruppo(gruppo);
  const ContenutoParole lasciato = contenutoParole(db, prefissoGruppo);
  if (!dm.RicostruisciIndiceParole(prefissoGruppo)) {
    std::fprintf(stderr, "ricostruzione dell'indice delle parole: %s\n", qPrintable(dm.UltimoErrore()));
    return 1;
  }
  const ContenutoParole ricostruito = contenutoParole(db, prefissoGruppo);
  std::printf("  tabella delle parole dopo l'importazione: %lld parole, %lld presenze; dopo una "
              "ricostruzione completa (%.1f s): %lld parole, %lld presenze  %s\n",
              lasciato.parole, lasciato.occorrenze, dm.SecondiRicostruzioneParole(), ricostruito.parole,
              ricostruito.occorrenze, lasciato == ricostruito ? "uguali" : "DIVERSE");
  if (lasciato.parole <= 0 || !(lasciato == ricostruito)) {
    std::fprintf(stderr, "la tabella delle parole dopo l'importazione non e' quella di una ricostruzione\n");
    return 1;
  }
  return 0;
}

// Closing note: the word search.
// A description search used to be a `DESCRIZIONE CONTAINING ?` per word on every row of the 27
// partitions, which no index serves. Each list now keeps a word index beside its partitions
// (their 52 columns untouched): <prefix>_PAROLE holds, per word of the descriptions, how many
// rows carry it and, packed in a blob, their partition letters and codes; <prefix>_PAROLE_NUOVE
// receives, from an AFTER trigger on each partition, every row written or re-described since
// the last rebuild. A search reads the entries of the rarest term's words (a word containing
// the term counts, so a term inside a longer word is found), intersects the commoner ones while
// they are cheap, adds the new rows that meet the search's own word conditions, and then runs
// the search's own conditions on those rows only, partition by partition through the
// PAROLE_CANDIDATI procedure: whatever the index cannot decide (accents, punctuation, blanks
// inside a term, deleted or changed rows) the same condition settles, so the rows are the
// scan's. With too many candidates, an index made invalid by a load with the triggers off, or a
// word trigger switched off, the search scans as before. AttivaDisattivaIndiciTriggerListino
// rebuilds the index when it turns a list back on.
// Figures on 1,000,000 articles (this machine, other builds running): load 59.1 s, index
// reactivation 31.7 s of which 5.2 s the word-index rebuild; the three-word search 61.4 ms
// (132 rows) against 1832.5 ms for one counting pass over the 27 tables; code prefix 2.0 ms,
// barcode 14.8 ms.
// The user's path, same run (load 10-19): Molvrade --senza-finestra imports the 1,000,000
// articles as an ElettroVeneta list in 136.3 s on the database as the program creates it
// (forced writes on), the word index rebuilt once after its commit, nothing left among the new
// rows; right after it the three-word search takes 80.8 ms (130 rows: the record's 45
// characters cut some descriptions), code prefix 3.3 ms, barcode 17.2 ms; the word table it left
// is the one a full rebuild (5.4 s) writes.
