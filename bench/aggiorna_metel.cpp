// A Metel brand's update at full size: a generated <SIGLA>_MET.txt of one million lines, zipped
// and served on 127.0.0.1, downloaded and unpacked (timed apart), then loaded by the update into
// an empty Metel partition and again over it.
//   bench_aggiorna_metel [lines]   (default 1000000; 2000 under CTest)
// The run switches the group's word index off and rebuilds it once at its end (timed apart).
// Target: each load at 70 % or more of the rate of a bare prepared UPDATE OR INSERT ... MATCHING
// (SIGLACODICE) loop of the same rows in one transaction, measured in this run on another empty
// partition (the bare loop's time is its statements' alone); afterwards the three-word search on
// the Metel group within 300 ms (median of five).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/ListiniBench.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"
#include "platform/RecordFissi.h"
#include "platform/TransazioneFb.h"
#include "platform/Zip.h"
#include "pricelist/data/AggiornaMetel.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/ServerHttpLocale.h"

namespace {

const char* const kParole[] = {"RACCORDO", "TUBO",   "VALVOLA", "SFERA",  "OTTONE",   "RAME",      "PVC",
                               "GOMITO",   "CAVO",   "PRESA",   "PLACCA", "BIANCO",   "NERO",      "GRIGIO",
                               "DOPPIO",   "SCATOLA", "INCASSO", "LAMPADA", "LED",    "FARETTO",   "PANNELLO",
                               "CALDAIA",  "POMPA",  "FILTRO",  "ZINCATO", "INOX",    "MISCELATORE", "SIFONE",
                               "COLLARE",  "STAFFA", "NASTRO",  "GUAINA", "MORSETTO", "QUADRO",    "SENSORE"};
constexpr int kParoleN = int(std::size(kParole));

QString descrizione(int i) {
  return QStringLiteral("%1 %2 %3 %4")
      .arg(kParole[i % kParoleN], kParole[(i / kParoleN) % kParoleN], kParole[(i / 7 + 3) % kParoleN])
      .arg(i % 97);
}

// One line up to the list price: the columns after it are left out, as a line cut short reads.
QByteArray riga(const orv::TracciatoFisso& t, int i) {
  QString r(251, u' ');
  auto metti = [&](const char* nome, const QString& v) {
    const orv::CampoFisso& c = t.campi()[t.indice(QString::fromLatin1(nome))];
    r.replace(c.inizio - 1, c.lunghezza, v.leftJustified(c.lunghezza, u' ', true));
  };
  const QString codice = QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0'));
  metti("SIGLACODICE", "ABB" + codice);
  metti("SIGLA", "ABB");
  metti("CODICE", codice);
  metti("CODICE2", "ABB" + codice);
  metti("EAN", QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0')));
  metti("DESCRIZIONE", descrizione(i));
  metti("UM", "PZ");
  metti("NPEZZI", "1");
  metti("PRZPUBBLICO", QStringLiteral("%1,%2").arg(1 + i % 5000).arg(i % 100, 2, 10, QLatin1Char('0')));
  return r.toLatin1() + "\r\n";
}

QString colonne() {
  QStringList c;
  for (const orv::listino::Colonna& x : orv::listino::Colonne()) c << QString::fromLatin1(x.nome);
  return c.join(", ");
}

// The bare loop: the file's rows into `tabella`, one prepared statement in one transaction; the
// seconds its statements took (reading the file and making the values not counted).
double nudo(QSqlDatabase& db, const QString& tabella, const QString& file, QString* errore) {
  orv::TransazioneFb t(db);
  QSqlQuery q(db);
  QStringList segni;
  for (int i = 0; i < 52; ++i) segni << "?";
  if (!q.prepare(QStringLiteral("update or insert into %1 (%2) values (%3) matching (SIGLACODICE)")
                     .arg(tabella, colonne(), segni.join(", ")))) {
    *errore = q.lastError().databaseText();
    return -1;
  }
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  f.readLine();
  const QDate oggi = QDate::currentDate();
  qint64 ns = 0;
  QElapsedTimer tempo;
  while (!f.atEnd()) {
    const QString linea = QString::fromLatin1(f.readLine()).trimmed();
    if (linea.isEmpty()) continue;
    const QVariantList v = orv::AggiornaMetel::Articolo(linea, oggi);
    tempo.start();
    for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
    if (!q.exec()) {
      *errore = q.lastError().databaseText();
      return -1;
    }
    ns += tempo.nsecsElapsed();
  }
  q.finish();
  tempo.start();
  if (!t.conferma(errore)) return -1;
  ns += tempo.nsecsElapsed();
  return double(ns) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int righe = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : orv::bench::Dimensione(1000000, 2000);
  if (orv::preparaFirebirdCarichi().isEmpty()) {
    std::fprintf(stderr, "motore Firebird non disponibile\n");
    return 1;
  }
  QTemporaryDir dir;
  const QString programma = QDir(dir.path()).filePath("programma");
  QDir().mkpath(programma);
  if (orv::bench::cartellaListini(programma).isEmpty()) return 1;
  orv::InterazioneRegistrata interazione;
  orv::TDMPexoral dm(orv::AvvioListini{programma, QString(), QString()});
  dm.setInterazione(&interazione);
  if (!dm.DataModuleCreate()) {
    std::fprintf(stderr, "avvio: %s\n", qPrintable(dm.UltimoErrore()));
    return 1;
  }
  dm.CartellaTemporanea = QDir(dir.path()).filePath("tmp");

  // The file, zipped and served.
  const QString sorgente = QDir(dir.path()).filePath("ABB_MET.txt");
  {
    QFile f(sorgente);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write("METEL INTESTAZIONE\r\n");
    const orv::TracciatoFisso& t = orv::AggiornaMetel::Tracciato();
    for (int i = 0; i < righe; ++i) f.write(riga(t, i));
  }
  const QString archivio = QDir(dir.path()).filePath("ABBZIP.zip");
  if (!orv::creaZip(archivio, {sorgente})) return 1;
  QByteArray zip;
  {
    QFile z(archivio);
    if (!z.open(QIODevice::ReadOnly)) return 1;
    zip = z.readAll();
  }
  QFile::remove(archivio);
  orv::test::ServerHttpLocale server;
  server.pubblica("/metel/ABBZIP.zip", zip);
  const qint64 byteZip = zip.size();
  zip.clear();
  dm.Metel_Ver2 = server.url("/metel/");

  // Download and unpacking alone, as the update does them.
  QDir().mkpath(dm.CartellaTemporanea);
  const QString scaricato = QDir(dm.CartellaTemporanea).filePath("ABBaa.zip");
  QElapsedTimer t;
  t.start();
  if (!dm.DoDownload(dm.Metel_Ver2 + "ABBZIP.zip", scaricato)) return 1;
  const double tScarico = t.nsecsElapsed() / 1e9;
  t.start();
  if (!orv::estraiZip(scaricato, dm.CartellaTemporanea)) return 1;
  const double tEstrazione = t.nsecsElapsed() / 1e9;
  const QString file = QDir(dm.CartellaTemporanea).filePath("ABB_MET.txt");
  QFile::remove(sorgente);

  // As a run of the window: the group's word index off during the loads, rebuilt once after
  // them; the bare loop runs in the same state.
  orv::AggiornaMetel a(dm);
  a.InizioCorsa();

  // The bare loop, empty and over, on another partition; emptied afterwards.
  QString errore;
  const double nudoVuoto = nudo(dm.Connessione(), "MET_B", file, &errore);
  const double nudoSopra = nudoVuoto < 0 ? -1 : nudo(dm.Connessione(), "MET_B", file, &errore);
  if (nudoVuoto < 0 || nudoSopra < 0) {
    std::fprintf(stderr, "ciclo nudo: %s\n", qPrintable(errore));
    return 1;
  }
  {
    QSqlQuery q(dm.Connessione());
    q.exec("delete from MET_B");
  }

  t.start();
  const orv::EsitoListino primo = a.CaricaFile("ABB", file);
  const double tPrimo = t.nsecsElapsed() / 1e9;
  t.start();
  const orv::EsitoListino secondo = a.CaricaFile("ABB", file);
  const double tSecondo = t.nsecsElapsed() / 1e9;
  if (!primo.ok || !secondo.ok || primo.righe != righe || secondo.righe != righe) {
    std::fprintf(stderr, "caricamento: %s %s (%d, %d righe)\n", qPrintable(primo.motivo), qPrintable(secondo.motivo),
                 primo.righe, secondo.righe);
    return 1;
  }
  QFile::remove(file);
  QFile::remove(scaricato);
  t.start();
  a.DopoCorsa(false);
  const double tParoleIndice = t.nsecsElapsed() / 1e9;

  const QString parole = descrizione(righe / 2).split(' ').mid(0, 3).join(" + ");
  int trovate = 0;
  orv::QueryListino q;
  const double tParole = orv::bench::MedianaMs([&] {
    dm.PreparaQuery(q, "", orv::listino::Metel, "", parole, false, 0, false);
    trovate = 0;
    while (q.query.next()) ++trovate;
  });

  const auto percento = [](double carico, double nudo) { return 100.0 * nudo / carico; };
  std::printf("righe: %d (carico %s)\n", righe, qPrintable(orv::bench::carico()));
  std::printf("scaricamento da 127.0.0.1: %.2f s (%lld byte); estrazione %.2f s\n", tScarico,
              static_cast<long long>(byteZip), tEstrazione);
  std::printf("ciclo nudo, tabella vuota: %.1f s, %.0f righe/s; sopra: %.1f s, %.0f righe/s\n", nudoVuoto,
              righe / nudoVuoto, nudoSopra, righe / nudoSopra);
  std::printf("aggiornamento, tabella vuota: %.1f s, %.0f righe/s (%.0f %% del nudo, obiettivo >= 70 %%)\n", tPrimo,
              righe / tPrimo, percento(tPrimo, nudoVuoto));
  std::printf("aggiornamento, sopra: %.1f s, %.0f righe/s (%.0f %% del nudo, obiettivo >= 70 %%)\n", tSecondo,
              righe / tSecondo, percento(tSecondo, nudoSopra));
  std::printf("ricostruzione dell'indice delle parole dopo la corsa: %.1f s\n", tParoleIndice);
  std::printf("ricerca di tre parole '%s': %.1f ms, %d righe (obiettivo <= 300 ms)\n", qPrintable(parole), tParole,
              trovate);
  if (trovate < 1) {
    std::fprintf(stderr, "la ricerca non ha trovato l'articolo scelto\n");
    return 1;
  }
  return 0;
}
