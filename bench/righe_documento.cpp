// The bulk row commands on a rows table of 50,000 rows: the selection inverted (SelezionaRighe
// 3) and the deletion mark flipped on the selected rows (CancellaRigheDocumento), beside one
// bare UPDATE DATASET of the same table in the same run. Target: each within 6x that update.
// Three rounds; the best of each is reported.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "bench/Misura.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/services/ServiziRighe.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace {

// The rows as a load puts them in: numbers in tens, every third selected, every fifth deleted.
bool Riempi(orv::MemTable& t, int n) {
  const int nriga = t.FindField("NRIGA"), sel = t.FindField("SELEZIONATO"),
            canc = t.FindField("CANCELLATO"), descr = t.FindField("DESCRIZIONE");
  QVector<QVector<QVariant>> righe;
  righe.reserve(n);
  QVector<int> dati;
  for (int i = 0; i < t.FieldCount(); ++i)
    if (!t.Field(i).Calcolato) dati << i;
  for (int r = 0; r < n; ++r) {
    QVector<QVariant> v(dati.size());
    for (int k = 0; k < dati.size(); ++k) {
      const int i = dati[k];
      if (i == nriga) v[k] = 10 * (r + 1);
      if (i == sel) v[k] = r % 3 == 0 ? "S" : "N";
      if (i == canc) v[k] = r % 5 == 0 ? "S" : "N";
      if (i == descr) v[k] = QStringLiteral("Riga %1").arg(r);
    }
    righe << v;
  }
  return t.AggiungiRighe(righe);
}

template <typename F>
double Tempo(F&& f) {
  QElapsedTimer t;
  t.start();
  f();
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  orv::InterazioneRegistrata interazione;
  orv::InterazioneTemporanea silenziosa(interazione);
  const int n = orv::bench::Dimensione(50000, 200);
  orv::TDM_RK dm(nullptr);
  orv::TDMDocumento_RK doc(dm);
  orv::MemTable& righe = *doc.TMemDett();
  if (!righe.Open() || !Riempi(righe, n) || righe.RecordCount() != n) {
    std::printf("rows not loaded\n");
    return 1;
  }
  orv::ServiziRighe servizi(dm);
  double nudo = 1e9, inverti = 1e9, cancella = 1e9;
  for (int giro = 0, giri = orv::bench::Dimensione(3, 1); giro < giri; ++giro) {
    bool ok = true;
    nudo = std::min(nudo, Tempo([&] {
      ok = righe.EseguiComandoLocale("UPDATE DATASET SET DESCRIZIONE = 'x'", {}, false);
    }));
    inverti = std::min(inverti, Tempo([&] {
      orv::ServiziRighe::SelezionaRighe(righe, QString(), 3, nullptr, QString(), QString());
    }));
    cancella = std::min(cancella, Tempo([&] { servizi.CancellaRigheDocumento(doc); }));
    if (!ok || righe.RecordCount() != n) {
      std::printf("round %d failed\n", giro + 1);
      return 1;
    }
  }
  std::printf("%d rows: bare UPDATE DATASET %.1f ms\n", n, nudo);
  std::printf("selection inverted: %.1f ms (%.2fx, target at most 6x)\n", inverti, inverti / nudo);
  std::printf("deletion flipped on the selected rows: %.1f ms (%.2fx, target at most 6x)\n",
              cancella, cancella / nudo);
  return orv::bench::Piccolo() || (inverti <= 6 * nudo && cancella <= 6 * nudo) ? 0 : 1;
}
