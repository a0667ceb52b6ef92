// Grid on 50,000 rows: grouping, summaries, sorting, filtering and a change in a summed
// column, each timed on the real widget (offscreen).
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/Misura.h"
#include "core/ui/LayoutGriglie.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/griglia/ModelloRaggruppato.h"

namespace {

// Rows held in plain vectors, as a dataset model would hold them.
class Ordini : public QAbstractTableModel {
 public:
  // The values depend on r alone, so two runs time the same data. For r = 300 the customer is 300
  // % 250 = 50, written "Cliente 050", the year is 2015, the amount is 300 * 37 % 10007 = 1093, so
  // 10.93, and the quantity is 300 % 17 = 11.
  explicit Ordini(int righe) {
    for (int r = 0; r < righe; ++r) {
      clienti_.push_back(QStringLiteral("Cliente %1").arg(r % 250, 3, 10, QChar('0')));
      anni_.push_back(2015 + r % 10);
      importi_.push_back((r * 37 % 10007) / 100.0);
      quantita_.push_back(r % 17);
    }
  }
  int rowCount(const QModelIndex& p = {}) const override {
    return p.isValid() ? 0 : static_cast<int>(anni_.size());
  }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 4; }
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (ruolo != Qt::DisplayRole && ruolo != Qt::EditRole) return {};
    const auto r = static_cast<size_t>(i.row());
    switch (i.column()) {
      case 0: return clienti_[r];
      case 1: return anni_[r];
      case 2: return importi_[r];
      default: return quantita_[r];
    }
  }
  // Editing works on QTA alone; another column answers false and no signal goes out. The value is
  // stored before dataChanged is emitted, because whoever reacts to the signal reads it back
  // through data(). The row is used as it comes, so i must be a valid index of this model.
  bool setData(const QModelIndex& i, const QVariant& v, int) override {
    if (i.column() != 3) return false;
    quantita_[static_cast<size_t>(i.row())] = v.toInt();
    emit dataChanged(i, i);
    return true;
  }
  QVariant headerData(int s, Qt::Orientation o, int ruolo) const override {
    static const char* nomi[] = {"CLIENTE", "ANNO", "IMPORTO", "QTA"};
    if (o != Qt::Horizontal || ruolo != Qt::DisplayRole || s < 0 || s > 3) return {};
    return QString::fromLatin1(nomi[s]);
  }

 private:
  // Four parallel columns: the same index in each vector is one row. The constructor fills them
  // together and nothing resizes them later.
  std::vector<QString> clienti_;
  std::vector<int> anni_;
  std::vector<double> importi_;
  std::vector<int> quantita_;
};

// The event loop runs before the clock is read, so repaints and other events that f leaves queued
// count in its time.
void misura(const char* cosa, const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  QCoreApplication::processEvents();
  std::printf("%-52s %8.1f ms\n", cosa, static_cast<double>(t.nsecsElapsed()) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt chooses its platform plugin while QApplication is built, so the variable has to be set
  // before that. A value already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int kRighe = orv::bench::Dimensione(50000, 500);
  // Declared before the grid, so the model is destroyed after the widget that shows it.
  Ordini modello(kRighe);
  orv::GrigliaOrv g;
  g.resize(1200, 800);
  g.show();
  std::printf("%d rows, 250 customers x 10 years\n", kRighe);
  // The steps share one grid and each starts from the state the previous one left: the sums are
  // already in place when the grouping is timed, and sorting and filtering run on the grouped,
  // expanded grid. Moving a step changes what the later figures mean.
  misura("model set and shown", [&] { g.setModel(&modello); });
  misura("sum of IMPORTO and QTA (footer)", [&] {
    g.setRiepilogo(2, orv::Riepilogo::Somma);
    g.setRiepilogo(3, orv::Riepilogo::Somma);
  });
  misura("grouped by CLIENTE", [&] { g.setRaggruppamento({0}); });
  misura("grouped by CLIENTE, ANNO", [&] { g.setRaggruppamento({0, 1}); });
  misura("expand all", [&] { g.espandiTutto(); });
  misura("GrigliaIsEspansa", [&] { std::printf("  -> %d\n", orv::GrigliaIsEspansa(&g)); });
  misura("sorted by IMPORTO descending", [&] { g.ordina(2, Qt::DescendingOrder); });
  misura("filter: text \"01\" in CLIENTE", [&] { g.setFiltroTesto(0, "01"); });
  misura("filter removed", [&] { g.rimuoviFiltri(); });
  // Row 123 starts with quantity 123 % 17 = 4, so this edit raises the true QTA total by 95.
  misura("one QTA changed (summed column: rebuild)", [&] { modello.setData(modello.index(123, 3), 99, Qt::EditRole); });
  misura("scroll to the last row", [&] { g.vista()->scrollToBottom(); });
  misura("ungrouped", [&] { g.setRaggruppamento({}); });
  std::printf("footer IMPORTO %s, QTA %s\n", qPrintable(g.testoPiede(2)), qPrintable(g.testoPiede(3)));
  return 0;
}
