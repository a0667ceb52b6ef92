#pragma once
// What an open learns of its statement's columns: their fields and which are fixed-width CHAR.
// The driver answers each record() with one catalogue read per scaled numeric column, so an
// owner that opens the same statements again and again on one connection (the document data
// module's lookups and loads, dozens of times a document) keeps them here, by database and
// statement text (with the connection's name). Forget them after a change of structure on that
// connection.
#include <QString>
#include <QVector>
#include <map>

#include "platform/dataset/DataSet.h"

namespace orv {

class StruttureLetture {
 public:
  struct Struttura {
    QVector<CampoDataSet> campi;
    QVector<bool> charFisse;
  };
  const Struttura* Trova(const QString& chiave) const {
    const auto s = strutture_.find(chiave);
    return s == strutture_.end() ? nullptr : &s->second;
  }
  const Struttura& Metti(const QString& chiave, Struttura s) {
    return strutture_.insert_or_assign(chiave, std::move(s)).first->second;
  }
  void Dimentica() { strutture_.clear(); }

 private:
  std::map<QString, Struttura> strutture_;
};

}  // namespace orv
