#pragma once
// A dataset's grid model whose column headers are the captions the user sees instead of the
// field names; a field without a caption keeps its name.
#include <QHash>
#include <QString>

#include "platform/dataset/DataSetModel.h"

namespace orv {

class ModelloTitoli : public DataSetModel {
 public:
  ModelloTitoli(DataSet* dataset, QHash<QString, QString> titoli, QObject* parent = nullptr)
      : DataSetModel(dataset, parent), titoli_(std::move(titoli)) {}

  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override {
    const QVariant nome = DataSetModel::headerData(section, orientation, role);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return nome;
    return titoli_.value(nome.toString().toUpper(), nome.toString());
  }

 private:
  QHash<QString, QString> titoli_;
};

}  // namespace orv
