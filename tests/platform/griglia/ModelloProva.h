#pragma once
// A small orders table for the grid tests: CLIENTE (text), ANNO (integer), IMPORTO (decimal,
// one missing), QTA (integer).
#include <QStandardItemModel>
#include <QVariant>
#include <memory>

namespace orv::test {

inline std::unique_ptr<QStandardItemModel> modelloOrdini() {
  struct Riga {
    const char* cliente;
    int anno;
    QVariant importo;
    int qta;
  };
  const Riga righe[] = {
      {"Rossi", 2024, 100.5, 2},  {"Bianchi", 2024, 50.0, 1}, {"Rossi", 2025, 20.25, 3},
      {"Verdi", 2025, 10.0, 5},   {"Bianchi", 2025, 30.0, 4}, {"Rossi", 2024, 9.25, 1},
      {"Verdi", 2024, QVariant(), 2},
  };
  auto m = std::make_unique<QStandardItemModel>(0, 4);
  m->setHorizontalHeaderLabels({"CLIENTE", "ANNO", "IMPORTO", "QTA"});
  for (const Riga& r : righe) {
    QList<QStandardItem*> celle;
    for (const QVariant& v : {QVariant(QString::fromUtf8(r.cliente)), QVariant(r.anno), r.importo,
                              QVariant(r.qta)}) {
      auto* it = new QStandardItem;  // owned by the model once appended
      if (v.isValid()) it->setData(v, Qt::EditRole);
      celle << it;
    }
    m->appendRow(celle);
  }
  return m;
}

}  // namespace orv::test
