// The document card's heavy rules beside their bare floor, in the same run: merging 2,000 rows
// (AccorpaDocumento) beside a bare copy of the same rows into the scratch table, and opening a
// stored 500-row document in the card's rules beside the data module's own load of it.
// Targets: the merge at most 5x the copy; the card's opening at most 1.5x the load.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "documents/RegistraDocumenti.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "schema/defaults/RecordPredefiniti.h"

namespace {

// Builds a throwaway Firebird database with its default records and 20 items, then times pairs of
// operations on it: a rule-laden one and the bare work underneath. Prepara fills the in-memory
// tables of a document module; the same rows serve the copy, the merge and, after a save, the two
// ways of opening the stored document. The shortest round of each operation is kept, and the
// ratios are taken from those. The exit code is 2 when the setup fails, 1 when an operation gives
// a wrong result or misses its target, and 0 otherwise.
double Ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// A new invoice of `righe` rows of 20 items at three prices, in memory.
void Prepara(orv::TDMDocumento_RK& doc, int righe) {
  // The tables belong to the document module, so the caller's doc must outlive these references.
  // They are opened before the first Append.
  orv::MemTable& testa = *doc.TMemTesta();
  orv::MemTable& dett = *doc.TMemDett();
  testa.Open();
  dett.Open();
  doc.TMemFPA()->Open();
  testa.Append();
  for (const auto& [c, v] : QList<QPair<QString, QVariant>>{{"TIPODOC", "FAT"},
                                                           {"TIPODOC_FLAG", "VEN"},
                                                           {"REGPN", "N"},
                                                           {"CAUSALE", "VEN"},
                                                           {"DATAEMISS", QDate(2024, 5, 2)}})
    testa.SetValue(c, v);
  // Item and description repeat every 20 rows and the price every 3, so the combination repeats
  // every 60. Rows 0 and 60 are both item 1 at 2.5, with quantities 1 and 5: same item and price,
  // different quantity, which gives the merge something to add up.
  for (int i = 0; i < righe; ++i) {
    dett.Append();
    dett.SetValue("ARTICOLO", 1 + i % 20);
    dett.SetValue("TIPORIGA", "A");
    dett.SetValue("DESCRIZIONE", QStringLiteral("Voce %1").arg(i % 20));
    dett.SetValue("UM", "NR");
    dett.SetValue("QTA", 1 + i % 7);
    dett.SetValue("PREZZO", 2.5 + (i % 3));
    dett.SetValue("COSTONETTOUNIT", 1.5);
    dett.SetValue("CODIVAART", "022");
    dett.Post();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QApplication, which picks its platform plugin when constructed. A platform
  // already chosen in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  // Declared before the object that takes it, so it is destroyed after it.
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  const QString percorso = dir.filePath("SCHEDA.FDB");
  if (!orv::bench::creaDatabase(percorso)) return 2;
  // Brings the empty database up to the program's structure. The default records and the inserts
  // into ARTICOLI below need its tables.
  orv::bench::controlloTracciati(percorso, dir.path());
  orv::TDM_RK dm(nullptr);
  if (!orv::bench::apri(dm.Connessione, percorso) || !orv::DoRecordPredefiniti(dm.Connessione))
    return 2;
  orv::RegistraServiziAnagrafiche(dm);
  orv::RegistraServiziDocumenti(dm);
  {
    // PROGRESSIVO runs from 1 to 20, the same range as the 1 + i % 20 that Prepara writes into
    // ARTICOLO.
    QSqlQuery q(dm.Connessione);
    for (int a = 1; a <= 20; ++a)
      if (!q.exec(QStringLiteral("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values "
                                 "(%1, 'A%1', 'Articolo %1')")
                      .arg(a)))
        return 2;
  }

  // The merge beside the bare copy.
  const int righe = orv::bench::Dimensione(2000, 60);
  // A start far above any real time, so the first round replaces it through std::min.
  double accorpa = 1e9, copia = 1e9;
  for (int giro = 0, giri = orv::bench::Dimensione(3, 1); giro < giri; ++giro) {
    {
      // The copy gets a document of its own, gone before the merge builds another. The merge
      // rewrites its rows, so each round has to start from freshly prepared ones.
      orv::TDMDocumento_RK doc(dm);
      Prepara(doc, righe);
      orv::MemTable& dett = *doc.TMemDett();
      orv::MemTable& nuove = *doc.TMemDett2();
      nuove.Open();
      // Emptied before the clock starts, so the count checked below is that of the copied rows
      // alone.
      nuove.EmptyTable();
      QElapsedTimer t;
      t.start();
      for (bool r = dett.First(); r; r = dett.Next()) orv::CopiaRecord(nuove, dett, false, true, 0);
      copia = std::min(copia, Ms(t));
      if (nuove.RecordCount() != righe) {
        std::printf("bare copy: %d rows of %d\n", nuove.RecordCount(), righe);
        return 1;
      }
    }
    orv::TDMDocumento_RK doc(dm);
    Prepara(doc, righe);
    // Started after Prepara: filling the rows is not part of the merge's time.
    QElapsedTimer t;
    t.start();
    if (!doc.AccorpaDocumento({0, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0})) {
      std::printf("merge failed: %s\n", qPrintable(doc.UltimoErrore()));
      return 1;
    }
    accorpa = std::min(accorpa, Ms(t));
    // 20 items at 3 prices leave 60 distinct rows, whatever multiple of 60 or larger number went
    // in. A different count means the merge joined too much or too little, and its time would be
    // worthless.
    if (doc.TMemDett()->RecordCount() != 60) {
      std::printf("merge: %d rows, 60 expected\n", doc.TMemDett()->RecordCount());
      return 1;
    }
  }
  std::printf("merge of %d rows: %.1f ms; bare copy of them into the scratch table: %.1f ms; "
              "ratio %.2fx (target at most 5x)\n",
              righe, accorpa, copia, accorpa / copia);

  // Opening a stored document in the card's rules beside its bare load.
  const int righeDoc = orv::bench::Dimensione(500, 30);
  // Kept outside the block because the document that was saved goes away while both timed openings
  // need its id.
  qint64 id = 0;
  {
    orv::TDMDocumento_RK doc(dm);
    Prepara(doc, righeDoc);
    QString errore;
    // An id of zero or less is a refusal, with the reason in errore.
    id = orv::CicloDocumento(dm).SalvaDaFinestra(doc, {}, &errore);
    if (id <= 0) {
      std::printf("save refused: %s\n", qPrintable(errore));
      return 1;
    }
  }
  double carica = 1e9, scheda = 1e9;
  for (int giro = 0, giri = orv::bench::Dimensione(5, 1); giro < giri; ++giro) {
    {
      orv::TDMDocumento_RK doc(dm);
      QElapsedTimer t;
      t.start();
      // The row count is checked so that a partial load cannot pass for a fast one.
      if (!doc.CaricaDocumento(id) || doc.TMemDett()->RecordCount() != righeDoc) return 1;
      carica = std::min(carica, Ms(t));
    }
    // Constructed before the clock starts, as the data module is in the bare load, so the two
    // times compare only the opening.
    orv::SchedaDocumento s(dm, "VisualizzaDocumento_" + QString::number(id), id);
    QElapsedTimer t;
    t.start();
    s.Mostra();
    scheda = std::min(scheda, Ms(t));
    if (s.DBDoc().TMemDett()->RecordCount() != righeDoc) return 1;
    s.Chiudi();
  }
  std::printf("%d-row document opened in the card's rules: %.1f ms; its bare load: %.1f ms; "
              "ratio %.2fx (target at most 1.5x)\n",
              righeDoc, scheda, carica, scheda / carica);
  // In the small run the times are too short to judge, so the ratios are printed but not enforced.
  // At full size a copy of 10 ms allows a merge of 50 ms, and a load of 20 ms an opening of 30 ms.
  const bool ok = orv::bench::Piccolo() || (accorpa <= 5 * copia && scheda <= 1.5 * carica);
  return ok ? 0 : 1;
}
