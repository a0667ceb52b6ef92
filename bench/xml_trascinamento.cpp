// The drag text of 10,000 item rows: written from a memory table of item fields, then read
// back into a second memory table. Target: under 1 s each way.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

#include "bench/Misura.h"
#include "masterdata/services/XMLRecord.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace {

// Measures item rows turned into drag text and back. Campi gives two memory tables the same
// fields, Riempi fills only the source, and main writes the source as text and reads that text
// into the destination, three times over. A failed setup or a wrong row count exits with 2, a
// missed target with 1.
const int kRighe = orv::bench::Dimensione(10000, 200);

// Fields are declared before Open. Source and destination both go through here, so that the text
// finds the same field names and types on its way back.
bool Campi(orv::MemTable& t) {
  using orv::TipoDato;
  t.AggiungiCampo("PROGRESSIVO", TipoDato::Intero64);
  t.AggiungiCampo("CODCOMPOSTO", TipoDato::Testo, 40);
  t.AggiungiCampo("DESCRIZIONE", TipoDato::Testo, 250);
  t.AggiungiCampo("UM", TipoDato::Testo, 5);
  t.AggiungiCampo("GRUPPOMERC", TipoDato::Testo, 100);
  t.AggiungiCampo("COSTOLORDO", TipoDato::Reale);
  t.AggiungiCampo("COSTONETTISSIMO", TipoDato::Reale);
  t.AggiungiCampo("PRZQTA", TipoDato::Reale);
  for (int k = 1; k <= 8; ++k) t.AggiungiCampo(QStringLiteral("PV%1").arg(k), TipoDato::Reale);
  t.AggiungiCampo("DATAVAR", TipoDato::Data);
  t.AggiungiCampo("NOTE", TipoDato::Memo);
  t.AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
  return t.Open();
}

bool Riempi(orv::MemTable& t) {
  for (int r = 0; r < kRighe; ++r) {
    if (!t.Append()) return false;
    t.SetValue("PROGRESSIVO", r + 1);
    t.SetValue("CODCOMPOSTO", QStringLiteral("ART%1").arg(r, 6, 10, QChar(u'0')));
    // Angle brackets, quotes and ampersand make the writer escape and the reader restore them in
    // each row.
    t.SetValue("DESCRIZIONE", QStringLiteral("Articolo %1 <con> \"virgolette\" & segni").arg(r));
    t.SetValue("UM", "PZ");
    t.SetValue("GRUPPOMERC", "MATERIALE.ELETTRICO");
    t.SetValue("COSTOLORDO", 10.0 + r % 100);
    t.SetValue("COSTONETTISSIMO", 7.5 + r % 100);
    t.SetValue("PRZQTA", 1.0);
    for (int k = 1; k <= 8; ++k) t.SetValue(QStringLiteral("PV%1").arg(k), 12.345 + k + r % 10);
    // Days stop at 28, so each month from 1 to 12 gets a valid date: row 30 is 2024-07-03.
    t.SetValue("DATAVAR", QDate(2024, 1 + r % 12, 1 + r % 28));
    // One row in three has no note, so the text also carries unset fields; the others hold a line
    // break.
    if (r % 3) t.SetValue("NOTE", QStringLiteral("Nota\nsu due righe"));
    t.SetValue("SELEZIONATO", "S");
    if (!t.Post()) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  orv::MemTable sorgente, destinazione;
  if (!Campi(sorgente) || !Riempi(sorgente) || !Campi(destinazione)) return 2;
  orv::InterazioneRegistrata interazione;
  QElapsedTimer timer;
  double scrittura = 1e9, lettura = 1e9;
  QString testo;
  // Best of three, so that a busy machine weighs less.
  for (int giro = 0; giro < 3; ++giro) {
    timer.start();
    testo = orv::FromTabellaToXML(sorgente, QStringLiteral("ARTICOLI"), 2, interazione);
    scrittura = std::min(scrittura, timer.nsecsElapsed() / 1e9);
    timer.start();
    // The destination is not emptied between rounds: the row count below matches only if reading
    // replaces what the table held.
    orv::FromXMLToTabella(destinazione, testo);
    lettura = std::min(lettura, timer.nsecsElapsed() / 1e9);
    if (testo.isEmpty() || destinazione.RecordCount() != kRighe) return 2;
  }
  // QString keeps two bytes per UTF-16 unit, hence the doubling.
  std::printf("Testo: %d righe, %.1f MB\n", kRighe, testo.size() * 2 / 1048576.0);
  std::printf("FromTabellaToXML: %.3f s (obiettivo < 1 s)\n", scrittura);
  std::printf("FromXMLToTabella: %.3f s (obiettivo < 1 s)\n", lettura);
  const bool ok = scrittura < 1.0 && lettura < 1.0;
  std::printf("%s\n", ok ? "OK" : "OLTRE");
  // The condition is (Piccolo() || ok): a small run passes whatever its times.
  return orv::bench::Piccolo() || ok ? 0 : 1;
}
