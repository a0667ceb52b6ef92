// The quote import in bulk on a main database as the program creates it, forced writes off: a
// 5,000-line quote over 50 jobs (material, labour and every general cost) pre-imported and made
// into one quotation per job, beside the same rows saved through the document module from memory.
// Targets: the whole import at most 1.5x its baseline; the pre-import alone under 2 s.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "apps/Orvilant_RK/ServiziAvvio.h"
#include "bench/ModelloBench.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "einvoice/PreventivoXQ5.h"
#include "platform/IstruzioniFb.h"
#include "tests/einvoice/FixturePreventivo.h"

namespace {

namespace t = orv::test;

using orv::bench::esegui;

// The choice dialogs answered in order: job code, structure 1, split by amount.
class Scelte : public orv::IFinestreDM {
 public:
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  // Answers cycle by call count, so the import must ask its three questions in this same order
  // each time: calls 1, 2 and 3 get the job code, the structure and the split, and call 4 starts
  // again at the job code.
  int Dialogs(const orv::RichiestaDialogs&, QVariant& risultato) override {
    static const QList<QVariant> risposte{QStringLiteral("BENCH"), QVariantList{1}, QVariantList{1}};
    risultato = risposte.at(n_++ % 3);
    return 1;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}

 private:
  int n_ = 0;
};

double Secondi(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

}  // namespace

int main(int argc, char** argv) {
  // The platform is read when QApplication is constructed, so this has to come first. A platform
  // already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  orv::bench::AvvioSenzaFinestre avvio;
  orv::InterazioneRegistrata& silenziosa = avvio.silenziosa;
  const QString archivio = avvio.file("OVRK.FDB");
  // The full run is 50 jobs of 100 lines, 5,000 in all; the small one is 2 jobs of 10 lines.
  const int commesse = orv::bench::Dimensione(50, 2);
  const int perCommessa = orv::bench::Dimensione(100, 10);

  // Filled by prepara while the model database is being built and read again when SoggettoScelto
  // is registered, so that registration has to stay after preparaModello.
  qint64 cliente = 0;
  // Adds what the quotations need: the OFF document type, matched on its code so that an existing
  // row is updated rather than duplicated, and one customer with a key from the generator. False
  // if either statement fails.
  const auto prepara = [&cliente](QSqlDatabase& db) {
    cliente = orv::GetNuovoID("SP_GEN_SOGGETTI_ID", db);
    return esegui(db,
                  "update or insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, NUMERAZIONE) "
                  "values ('OFF', 'OFFERTA', 'OFF', 'OFF') matching (CODICE)") &&
           esegui(db,
                  "insert into SOGGETTI (PROGRESSIVO, IDENTIFICATIVO, TIPOSOGG, RAGSOC, IDPADRE, "
                  "CANCELLATO) values (?, 'VERDI', 'C', 'VERDI MARIO', 0, 'N')",
                  {cliente});
  };
  if (!avvio.pronto() ||
      !orv::bench::preparaModello(archivio, avvio.cartella.path(), prepara,
                                  {.scrittureForzate = false}))
    return 2;

  orv::TDM_RK dm(nullptr);
  dm.setInterazione(&silenziosa);
  if (!orv::bench::apri(dm.Connessione, archivio)) return 2;
  orv::RegistraServizi(dm);
  dm.registra<orv::IFinestreDM>(std::make_unique<Scelte>());
  dm.registra<orv::ISelezioneSoggetti>(std::make_unique<orv::SoggettoScelto>(dm, cliente));
  dm.CreaArticoliAutomatico = false;  // no price-list library here: materials become free rows

  // Per job: materials with their own codes and labour lines summed into one row.
  t::Testa testa;
  // Every fifth line below is one unit of labour, so the head's hours equal the labour lines: 5000
  // / 5 = 1000 in the full run, 20 / 5 = 4 in the small one.
  testa.ore = QString::number(commesse * perCommessa / 5);
  testa.trasporto_costo = "500";
  testa.trasporto_prezzo = "700";
  testa.km = "120";
  // The head is a fixed-column record. Each pair gives a column counted from 1 and the digits to
  // write there; exactly as many characters are replaced as are written, so later columns don't
  // shift. The pair 390, "300" overwrites indexes 389 to 391.
  QString riga = testa.Testo();
  for (const auto& [inizio, valore] :
       {std::pair{390, "300"}, {435, "200"}, {450, "150"}, {465, "90"}, {480, "80"}, {495, "70"},
        {540, "60"}, {570, "250"}, {585, "350"}, {600, "180"}, {615, "110"}})
    riga.replace(inizio - 1, int(qstrlen(valore)), QLatin1String(valore));
  QList<t::Linea> righe;
  for (int c = 0; c < commesse; ++c) {
    // One chapter per job: job 0 gives 1.1.01, job 12 gives 2.3.01 and job 49 gives 5.10.01. Two
    // jobs with the same chapter would break the count of one document per job checked after the
    // import.
    const QByteArray capitolo = QStringLiteral("%1.%2.01").arg(c / 10 + 1).arg(c % 10 + 1).toLatin1();
    for (int r = 0; r < perCommessa; ++r) {
      const QByteArray codice = QStringLiteral("ART%1").arg(c * perCommessa + r).toLatin1();
      righe << (r % 5 == 4 ? t::O(capitolo.constData(), "1")
                           : t::M(capitolo.constData(), "3", "12.50", "8.20", codice.constData()));
    }
  }
  const QString file = t::ScriviPreventivo(avvio.cartella.path(), "bench", testa, righe);
  {
    // The head with every general cost.
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QString testo = QString::fromUtf8(f.readAll());
    f.close();
    // Only the text before the first carriage return is swapped. The file is opened without text
    // mode both times, so the line ends of the other records come back as they were.
    testo.replace(0, testo.indexOf(u'\r'), riga);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(testo.toUtf8());
  }

  // The concrete class is needed because its row table, document list and item lookup are read
  // below. The cast gives null when no such importer is registered, and the run stops.
  auto* importazione = dynamic_cast<orv::ImportazionePreventivoXQ5*>(
      dm.registrato<orv::IImportazionePreventivi>());
  if (!importazione) return 2;
  // This timer runs on through both phases: preImport is a reading partway, and importa covers the
  // special items, the pre-import and the documents together.
  QElapsedTimer tempo;
  tempo.start();
  dm.CreaArticoliSpeciali();
  dm.PreImportXQ5(file);
  const double preImport = Secondi(tempo);
  const int righeDoc = importazione->DOC_XQ5.RecordCount();
  if (righeDoc == 0) {
    std::fprintf(stderr, "pre-import: %s\n", qPrintable(silenziosa.testi().join(" | ")));
    return 1;
  }
  dm.CreaDocumentiXQ5();
  const double importa = Secondi(tempo);
  // A missing or extra document would make the two timings cover different work, so the run fails
  // here instead of reporting a ratio.
  if (importazione->Documenti().size() != commesse) {
    std::fprintf(stderr, "documents: %lld of %d: %s\n",
                 static_cast<long long>(importazione->Documenti().size()), commesse,
                 qPrintable(silenziosa.testi().join(" | ")));
    return 1;
  }

  // The same rows, one document per job, saved through the document module from memory: the
  // labour and general costs on the same neutral items, the materials as free rows.
  struct Riga {
    double qta, prezzo, costo;
    qint64 articolo;
  };
  QList<QPair<QString, QList<Riga>>> perLavoro;
  for (bool ok = importazione->DOC_XQ5.First(); ok && !importazione->DOC_XQ5.Eof();
       ok = importazione->DOC_XQ5.Next()) {
    const QString ov = importazione->DOC_XQ5.Value("COMMESSA_OV").toString();
    // A new group starts whenever the job differs from the previous row's, so the rows of a job
    // must be adjacent: jobs 7, 7, 8 give two groups, while 7, 8, 7 would give three and so one
    // document too many.
    if (perLavoro.isEmpty() || perLavoro.last().first != ov) perLavoro.append({ov, {}});
    const int tipo = importazione->DOC_XQ5.Value("TIPO_INT").toInt();
    perLavoro.last().second.append({importazione->DOC_XQ5.Value("QTA").toDouble(),
                                    importazione->DOC_XQ5.Value("PRZUN").toDouble(),
                                    importazione->DOC_XQ5.Value("COSTOUN").toDouble(),
                                    tipo > 0 ? importazione->Articoli().GetArticoloSpeciale(tipo) : 0});
  }
  orv::CicloDocumento ciclo(dm);
  // Restarted only now, so that reading and grouping the imported rows isn't charged to the
  // baseline. The job code lookup, the new document and the save of each job are.
  tempo.restart();
  for (const auto& [ov, rr] : perLavoro) {
    QVariant codice;
    orv::PrimoValore(dm.Connessione, "select CODICECOMPLETO2 from CANTIERI where ID=?",
                     {ov.toLongLong()}, &codice);
    orv::TDMDocumento_RK doc(dm);
    if (!ciclo.NuovoDocumento(doc, "OFF", QString(), QString(), QString(), QString(), QString(),
                              QString(), codice.toString()))
      return 1;
    // Both references point into doc, which is made afresh for each job, so they can't be kept
    // beyond this pass of the loop.
    orv::MemTable& t = *doc.TMemTesta();
    orv::MemTable& d = *doc.TMemDett();
    for (const Riga& r : rr) {
      if (r.articolo <= 0) {
        doc.InserisciRigaManuale(t, d,
                                 QVariantList{0, "G", QStringLiteral("Riga"), r.qta, "PZ", r.prezzo,
                                              0.0, 0.0, 0.0, QVariant(), 0, r.costo, 0, 0, QString(),
                                              QString(), QString(), QString(), "N"},
                                 true);
        continue;
      }
      dm.InseArticoloPerCodice(r.articolo, t, d, r.qta, false, true, false, false);
      // The item may leave the detail row already in edit or back in browse state; only the second
      // needs Edit before values can be set. The quote's own price and cost are then written over
      // the row, so that it matches the imported one.
      if (d.State() == orv::StatoDataSet::Consultazione) d.Edit();
      d.SetValue("PREZZO", r.prezzo);
      d.SetValue("PREZZONETTO", r.prezzo);
      d.SetValue("COSTONETTOUNIT", r.costo);
      d.Post();
    }
    // The save is inside the timed loop, as it is in the import; a result of zero or less counts
    // as a failure.
    if (ciclo.SalvaDaFinestra(doc, {}) <= 0) return 1;
  }
  const double base = Secondi(tempo);

  // Below 1 the import is the faster one; 6 s against a baseline of 5 s gives 1.2.
  const double rapporto = importa / base;
  std::printf("load average: %s\n", qPrintable(orv::bench::carico()));
  std::printf("%d-line quote over %d jobs: pre-import %.2f s (ceiling 2 s), %d rows\n",
              commesse * perCommessa, commesse, preImport, righeDoc);
  std::printf("  pre-import and %d documents: %.2f s\n", commesse, importa);
  std::printf("  baseline, the same rows saved from memory: %.2f s; ratio %.2fx (target 1.5x)\n",
              base, rapporto);
  // With so few rows the times say little, so a small run passes once the checks on rows,
  // documents and saves above have passed.
  if (orv::bench::Piccolo()) return 0;
  return preImport < 2 && rapporto <= 1.5 ? 0 : 1;
}
